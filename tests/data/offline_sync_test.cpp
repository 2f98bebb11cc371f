#include "app/data/session_providers.h"
#include "app/data/offline/sqlite_offline_store.h"
#include "tests/data/api_fixture.h"
#include "tests/support/file_size_limit.h"

#include <QDir>
#include <QTemporaryDir>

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

// The server applied an entry and the disk is full, so its row cannot be deleted: it is never
// sent again (each tap on "Gönder" used to send it once more), the replay stops with a message,
// and once there is room the rest goes out, each entry exactly once.
TEST_F(OfflineSyncTest, AnEntryTheServerTookIsNeverSentAgainWhenTheDiskIsFull)
{
    QTemporaryDir dir;
    auto sqlite = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path());
    runTask(sqlite->open());
    container.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(sqlite));
    for (const char *path : {"/api/test/kuyruk/1", "/api/test/kuyruk/2", "/api/test/kuyruk/3"})
        runTask(sqlite->enqueue(u"{\"metin\":\"x\"}"_s, u"Yorum: x"_s, u"POST"_s, QString::fromLatin1(path)));
    runTask(sqlite->clearResponses()); // the log starts empty, as after a checkpoint
    auto controller = container.read(offlineProvider);
    const auto sentTimes = [&](const char *path) { return server.requestsTo(path).size(); };
    {
        FileSizeLimit full(0);
        for (int tap = 1; tap <= 3; ++tap) {
            SCOPED_TRACE(tap);
            const SyncResult r = runTask(controller->sync());
            // each tap sends the next entry once, then stops: its removal fails as well
            EXPECT_EQ(r.sent, 1);
            EXPECT_FALSE(r.offline);
            EXPECT_TRUE(r.storeProblem.has_value());
            EXPECT_EQ(r.remaining, 3 - tap);
            EXPECT_EQ(controller->state().pendingCount, r.remaining);
        }
        EXPECT_TRUE(controller->state().storeProblem.has_value());
        EXPECT_TRUE(controller->state().needsBanner());
    }
    EXPECT_EQ(sentTimes("/api/test/kuyruk/1"), 1u);
    EXPECT_EQ(sentTimes("/api/test/kuyruk/2"), 1u);
    EXPECT_EQ(sentTimes("/api/test/kuyruk/3"), 1u);

    // room again
    EXPECT_EQ(runTask(controller->sync()), (SyncResult{0, 0, 0, false}));
    EXPECT_FALSE(controller->state().storeProblem.has_value());
    EXPECT_FALSE(controller->state().needsBanner());
    for (const char *path : {"/api/test/kuyruk/1", "/api/test/kuyruk/2", "/api/test/kuyruk/3"})
        EXPECT_EQ(sentTimes(path), 1u) << path;
}

// The same across restarts: each start used to send the entry whose row the full disk kept once
// more. Each start here opens the store while its file may still grow (as a start finds a disk
// with a little room), then the disk is full for the replay; at the end there is room again.
TEST_F(OfflineSyncTest, AnEntryTheServerTookIsNotSentAgainAfterARestartOnAFullDisk)
{
    QTemporaryDir dir;
    const auto start = [&] {
        auto sqlite = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path());
        runTask(sqlite->open());
        return sqlite;
    };
    {
        auto first = start();
        for (const char *path : {"/api/test/kuyruk/1", "/api/test/kuyruk/2", "/api/test/kuyruk/3"})
            runTask(first->enqueue(u"{\"metin\":\"x\"}"_s, u"Yorum: x"_s, u"POST"_s, QString::fromLatin1(path)));
    }
    const auto sentTimes = [&](const char *path) { return server.requestsTo(path).size(); };
    for (int run = 1; run <= 3; ++run) {
        SCOPED_TRACE(run);
        auto store = start();
        auto sync = std::make_shared<OfflineSync>(store, client);
        // Nothing is written past the first 4 KiB of a file: the log cannot take the deletion,
        // while the sent-file (4 KiB, made when there was room) can be overwritten as on a real
        // full disk.
        FileSizeLimit full(SqliteOfflineStore::kSentSlots * 16);
        const SyncResult r = runTask(sync->flush());
        EXPECT_EQ(r.sent, 1);
        EXPECT_TRUE(r.storeProblem.has_value());
        EXPECT_EQ(r.remaining, 3 - run);
    }
    for (const char *path : {"/api/test/kuyruk/1", "/api/test/kuyruk/2", "/api/test/kuyruk/3"})
        EXPECT_EQ(sentTimes(path), 1u) << path;

    // room again: the rows go, nothing is sent again
    auto store = start();
    auto sync = std::make_shared<OfflineSync>(store, client);
    EXPECT_EQ(runTask(sync->flush()), (SyncResult{0, 0, 0, false}));
    EXPECT_EQ(runTask(store->pendingCount()), 0);
    for (const char *path : {"/api/test/kuyruk/1", "/api/test/kuyruk/2", "/api/test/kuyruk/3"})
        EXPECT_EQ(sentTimes(path), 1u) << path;
}

// Where what the server takes could not be recorded (the file that keeps it cannot be made),
// nothing is sent: the replay says so and everything waits.
TEST_F(OfflineSyncTest, NothingIsSentWhereWhatIsSentCouldNotBeRecorded)
{
    QTemporaryDir dir;
    // in the way of the file the store would make
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"ofis_cevrimdisi.db-gonderildi"_s));
    auto sqlite = std::make_shared<SqliteOfflineStore>(u"ofis_cevrimdisi.db"_s, dir.path());
    runTask(sqlite->open());
    container.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(sqlite));
    runTask(sqlite->enqueue(u"{}"_s, u"Yorum: x"_s, u"POST"_s, u"/api/test/kuyruk/1"_s));
    auto controller = container.read(offlineProvider);
    const SyncResult r = runTask(controller->sync());
    EXPECT_EQ(r.sent, 0);
    EXPECT_EQ(r.remaining, 1);
    ASSERT_TRUE(r.storeProblem.has_value());
    EXPECT_EQ(*r.storeProblem, u"Diskte yer kalmadığı için bekleyen değişiklikler gönderilmedi. Diskte yer açıp "
                               "yeniden deneyin."_s);
    EXPECT_EQ(controller->state().storeProblem, r.storeProblem);
    EXPECT_TRUE(server.requestsTo("/api/test/kuyruk/1").empty());
}

// Writes queued in an earlier run go out at sign-in once the server answers, without a tap.
TEST_F(OfflineSyncTest, WhatAnEarlierRunQueuedIsSentAtStart)
{
    queue(u"/api/test/kuyruk/1"_s);
    queue(u"/api/test/kuyruk/2"_s);
    auto controller = container.read(offlineProvider);
    server.goOffline();
    runTask(controller->resumePending());
    EXPECT_EQ(controller->state().pendingCount, 2);
    EXPECT_FALSE(controller->state().isOnline);
    // the first answer of the server replays by itself
    server.goOnline();
    controller->reportConnection(true); // what the client says after its next answer
    ASSERT_TRUE(waitUntil([&] { return !controller->state().isSyncing && controller->state().pendingCount == 0; }));
    EXPECT_EQ(server.requestsTo("/api/test/kuyruk/1").size(), 1u);
    EXPECT_EQ(server.requestsTo("/api/test/kuyruk/2").size(), 1u);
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
