#pragma once

#include "app/core/provider.h"

#include <memory>

namespace kovnel {

// An answer may come after the window that asked for it, and the container behind it, are gone
// (a sign-out, the program closing): what the answer would refresh is gone with them. A
// coroutine holds this instead of a `ProviderContainer *` or `&` across `co_await`; it holds on
// to the container without keeping it. Made from a container, implicitly, so that functions
// taking one accept a container as they always did.
class ContainerLink {
public:
    ContainerLink(ProviderContainer &container) : m_core(container.core().self) {} // NOLINT(google-explicit-constructor)

    // The container, or nullptr once it has ended. Valid until the next suspension.
    ProviderContainer *get() const
    {
        const auto core = m_core.lock();
        return core ? core->container : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }

private:
    std::weak_ptr<detail::Core> m_core;
};

} // namespace kovnel
