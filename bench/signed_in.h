#pragma once

// The benchmarks' start: the program's container signed in to a running fake office server as the
// given user, the way a restored session starts.

#include "app/core/async.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QTest>
#include <memory>

namespace kovnel::bench {

// False when the session could not be restored within ten seconds.
inline bool signIn(fake::FakeOfficeServer &server, ProviderContainer &container, long long user = 1)
{
    using namespace Qt::StringLiterals;
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    auto secrets = std::make_shared<test::MemorySecretStore>();
    auto prefs = std::make_shared<test::MemoryPreferenceStore>();
    const auto [access, refresh] = server.issueTokens(user);
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    container.overrideWith(sessionStoreProvider, std::make_shared<SessionStore>(secrets, prefs));
    container.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
    bool restored = false;
    auto restore = [](std::shared_ptr<AuthController> auth, bool *done) -> QCoro::Task<> {
        co_await auth->restore();
        *done = true;
    };
    startDetached(restore(container.read(authControllerProvider), &restored), u"Oturum açılamadı: "_s);
    return QTest::qWaitFor([&] { return restored; }, 10000);
}

} // namespace kovnel::bench
