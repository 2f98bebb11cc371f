#include "app/data/session_providers.h"
#include "tests/data/api_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class OfflineSyncTest : public ApiFixture {
protected:
    void SetUp() override
    {
        // The outbox replays against these: "ret" refuses, everything else is taken.
        server.route("POST", "/api/test/kuyruk/.*", [this](const httplib::Request &req, httplib::Response &res) {
            if (!server.authorize(req, res))
                return;
            if (req.path.find("/ret") != std::string::npos) {
                res.status = 422;
                res.set_content(R"({"title":"İş kapatılmış."})", "application/json");
                return;
            }
            res.set_content("{}", "application/json");
        });
        server.route("PUT", "/api/test/kuyruk/.*", [](const httplib::Request &, httplib::Response &res) {
            res.set_content("{}", "application/json");
        });
        server.route("DELETE", "/api/test/kuyruk/.*", [](const httplib::Request &, httplib::Response &res) {
            res.status = 204;
        });
        ApiFixture::SetUp();
        signIn();
        container.overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
        container.overrideWith(apiClientProvider, client);
    }
    OutboxEntry queue(const QString &path, const QString &method = u"POST"_s)
    {
        return runTask(offline->enqueue(u"{\"metin\":\"x\"}"_s, u"Yorum: x"_s, method, path));
    }
    ProviderContainer container;
};

TEST_F(OfflineSyncTest, RefusedEntriesAreCountedAndGivenUpAtTheFifthRefusal)
{
    queue(u"/api/test/kuyruk/1"_s);
    const auto refused = queue(u"/api/test/kuyruk/ret"_s);
    queue(u"/api/test/kuyruk/3"_s, u"PUT"_s);
    const auto worn = queue(u"/api/test/kuyruk/ret-eski"_s);
    for (int i = 0; i < 4; ++i)
        runTask(offline->markFailed(worn.id, u"eski"_s));
    queue(u"/api/test/kuyruk/5"_s, u"DELETE"_s);

    auto sync = container.read(offlineSyncProvider);
    const SyncResult r = runTask(sync->flush());
    EXPECT_EQ(r, (SyncResult{3, 2, 1, false}));
    const auto left = runTask(offline->pending());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, refused.id);
    EXPECT_EQ(left[0].deneme, 1);
    // methods as queued, in order
    std::vector<std::string> order;
    for (const auto &req : server.requests())
        if (req.path.rfind("/api/test/kuyruk/", 0) == 0)
            order.push_back(req.method + " " + req.path);
    EXPECT_EQ(order, (std::vector<std::string>{"POST /api/test/kuyruk/1", "POST /api/test/kuyruk/ret",
                                                "PUT /api/test/kuyruk/3", "POST /api/test/kuyruk/ret-eski",
                                                "DELETE /api/test/kuyruk/5"}));
}

TEST_F(OfflineSyncTest, ConnectionFailureStopsTheReplayAndTheStateGoesOffline)
{
    queue(u"/api/test/kuyruk/1"_s);
    queue(u"/api/test/kuyruk/2"_s);
    auto controller = container.read(offlineProvider);
    controller->reportConnection(false);
    EXPECT_FALSE(controller->state().isOnline);
    EXPECT_FALSE(controller->state().lastOnlineAt.has_value());
    server.goOffline();
    const SyncResult r = runTask(controller->sync());
    EXPECT_EQ(r, (SyncResult{0, 0, 2, true}));
    EXPECT_FALSE(controller->state().isOnline);
    EXPECT_FALSE(controller->state().isSyncing);
    EXPECT_EQ(controller->state().pendingCount, 2);
    EXPECT_FALSE(controller->state().lastOnlineAt.has_value());
    EXPECT_TRUE(controller->state().needsBanner());
}

TEST_F(OfflineSyncTest, AnEmptyOutboxAsksTheServerWhetherItIsBack)
{
    // Started offline, "Dene" with nothing queued: the server is still down, so the state stays
    // offline (the banner then says "Sunucuya hâlâ ulaşılamıyor.").
    auto controller = container.read(offlineProvider);
    controller->reportConnection(false);
    server.goOffline();
    EXPECT_EQ(runTask(controller->sync()), (SyncResult{0, 0, 0, true}));
    EXPECT_FALSE(controller->state().isOnline);
    EXPECT_TRUE(controller->state().needsBanner());

    server.goOnline();
    EXPECT_EQ(runTask(controller->sync()), (SyncResult{0, 0, 0, false}));
    EXPECT_TRUE(controller->state().isOnline);
    EXPECT_FALSE(controller->state().needsBanner());
}

TEST_F(OfflineSyncTest, ComingBackOnlineReplaysOnceByItself)
{
    queue(u"/api/test/kuyruk/1"_s);
    auto controller = container.read(offlineProvider);
    runTask(controller->refreshPendingCount());
    EXPECT_EQ(controller->state().pendingCount, 1);

    // already online: nothing happens
    controller->reportConnection(true);
    EXPECT_EQ(runTask(offline->pendingCount()), 1);

    controller->reportConnection(false);
    controller->reportConnection(true);
    controller->reportConnection(true);
    ASSERT_TRUE(waitUntil([&] { return !controller->state().isSyncing && controller->state().pendingCount == 0; }));
    EXPECT_TRUE(controller->state().isOnline);
    EXPECT_TRUE(controller->state().lastOnlineAt.has_value());
    EXPECT_EQ(server.requestsTo("/api/test/kuyruk/1").size(), 1u);
    EXPECT_FALSE(controller->state().needsBanner());

    runTask(offline->saveResponse(u"k"_s, u"{}"_s));
    queue(u"/api/test/kuyruk/2"_s);
    runTask(controller->clear());
    EXPECT_EQ(controller->state(), OfflineState{});
    EXPECT_EQ(runTask(offline->pendingCount()), 0);
    EXPECT_FALSE(runTask(offline->readResponse(u"k"_s)).has_value());
}

TEST_F(OfflineSyncTest, ClientReportsReachToTheController)
{
    auto shared = container.read(apiClientProvider);
    ProviderContainer wired;
    wired.overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
    wired.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    auto api = wired.read(apiClientProvider);
    EXPECT_NE(api, shared);
    auto controller = wired.read(offlineProvider);
    server.goOffline();
    EXPECT_THROW(runTask(api->get(u"/api/cases"_s)), ApiException);
    EXPECT_FALSE(controller->state().isOnline);
    // a rebuilt client retires the old one
    wired.invalidate(apiClientProvider);
    EXPECT_TRUE(api->isRetired());
    EXPECT_NE(wired.read(apiClientProvider), api);
}

} // namespace
