#pragma once

#include "app/data/session_providers.h"
#include "tests/data/api_fixture.h"

#include <chrono>
#include <memory>

namespace kovnel::test {

// The program's provider container over the fake office server, the in-memory keychain and the
// in-memory offline store. Sign-in codes are confirmed only when a test says so.
class ProgramFixture : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        server.withAuth([](fake::AuthDemo &a, fake::DemoOffice &) { a.autoConfirm = std::chrono::milliseconds(-1); });
        qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    }
    void TearDown() override { qunsetenv("KOVNEL_SERVER_URL"); }

    std::unique_ptr<ProviderContainer> container;
};

} // namespace kovnel::test
