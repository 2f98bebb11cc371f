#pragma once

#include "app/core/provider.h"

#include <memory>

namespace kovnel {

// A move's answer may come after the window that asked for it, and the container behind it,
// are gone (a sign-out, the program closing): the move then has nothing left to refresh. This
// holds on to the container without keeping it.
class WorkContainerLink {
public:
    explicit WorkContainerLink(ProviderContainer &container) : m_core(container.core().self) {}

    // The container, or nullptr once it has ended.
    ProviderContainer *get() const
    {
        const auto core = m_core.lock();
        return core ? core->container : nullptr;
    }

private:
    std::weak_ptr<detail::Core> m_core;
};

} // namespace kovnel
