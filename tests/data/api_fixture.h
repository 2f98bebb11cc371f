#pragma once

#include "app/data/api/api_client.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/api/session_store.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"
#include "tests/support/sent_requests.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

namespace kovnel::test {

// A fake office server on loopback, an in-memory keychain and preferences, an in-memory
// offline store, and a client wired to them, counting its callbacks.
class ApiFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(server.start(), 0);
        secrets = std::make_shared<MemorySecretStore>();
        prefs = std::make_shared<MemoryPreferenceStore>();
        session = std::make_shared<SessionStore>(secrets, prefs);
        offline = std::make_shared<MemoryOfflineStore>();
        client = makeClient();
    }

    std::shared_ptr<ApiClient> makeClient(bool withOffline = true, ApiClientOptions options = {})
    {
        if (withOffline)
            options.offline = offline;
        options.baseUrl = QString::fromStdString(server.baseUrl());
        options.onConnectionChanged = [this](bool up) { connection.push_back(up); };
        return std::make_shared<ApiClient>(session, [this] { return onExpired(); }, options);
    }

    QCoro::Task<> onExpired()
    {
        ++expiredCalls;
        co_return;
    }

    // A signed-in session for the demo partner (all permissions).
    void signIn(long long userId = 1)
    {
        const auto [access, refresh] = server.issueTokens(userId);
        secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
        secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    }

    QString base() const { return QString::fromStdString(server.baseUrl()); }

    fake::FakeOfficeServer server;
    // What the program sends, one complete request at a time.
    SentRequests sentLog{server};
    std::shared_ptr<MemorySecretStore> secrets;
    std::shared_ptr<MemoryPreferenceStore> prefs;
    std::shared_ptr<SessionStore> session;
    std::shared_ptr<MemoryOfflineStore> offline;
    std::shared_ptr<ApiClient> client;
    int expiredCalls = 0;
    std::vector<bool> connection;
};

// Runs a task that must fail with ApiException and returns the exception.
template<typename T>
ApiException expectApiError(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    ADD_FAILURE() << "expected ApiException";
    return ApiException(QString(), std::nullopt, false);
}

} // namespace kovnel::test
