// The outbox replay in real processes (kovnel-outbox-replayer) against a recording server: what
// the lawyer queued arrives once, however many processes replay it and however full the disk.
#include "testserver/fake_office_server.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <condition_variable>
#include <csignal>
#include <map>
#include <memory>
#include <mutex>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

const QString kReplayer = QStringLiteral(KOVNEL_OUTBOX_REPLAYER);

class OutboxProcesses : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.route("POST", R"(/api/test/kuyruk/(\d+))", [this](const httplib::Request &req, httplib::Response &res) {
            const int entry = std::stoi(req.matches[1]);
            std::unique_lock lock(mutex);
            ++arrivals[entry];
            // taken, but the answer waits: the moment a kill makes a resend unavoidable
            if (entry == holdAt)
                letGo.wait(lock, [this] { return released; });
            res.set_content("{}", "application/json");
        });
        ASSERT_GT(server.start(), 0);
        token = QString::fromStdString(server.issueTokens(1).first);
    }

    void TearDown() override { release(); }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        letGo.notify_all();
    }

    QStringList replayArgs(const QString &folder) const
    {
        return {folder, u"replay"_s, QString::fromStdString(server.baseUrl()), token};
    }
    void fill(const QString &folder, int n)
    {
        ASSERT_EQ(QProcess::execute(kReplayer, {folder, u"fill"_s, QString::number(n)}), 0);
    }
    std::map<int, int> received()
    {
        std::lock_guard lock(mutex);
        return arrivals;
    }

    fake::FakeOfficeServer server;
    QString token;
    std::mutex mutex;
    std::map<int, int> arrivals; // entry -> times the server took it
    int holdAt = 0;               // the entry whose answer waits for release()
    bool released = false;
    std::condition_variable letGo;
};

bool finished(const QProcess &p) { return p.state() == QProcess::NotRunning; }

} // namespace

// Two copies of the program on one profile used to replay the same outbox side by side and send
// most entries twice. The second one now cannot open the store; everything arrives once.
TEST_F(OutboxProcesses, TwoProcessesReplayingOneStoreSendEachEntryOnce)
{
    QTemporaryDir dir;
    const int entries = 60;
    fill(dir.path(), entries);
    QProcess first, second;
    first.start(kReplayer, replayArgs(dir.path()));
    second.start(kReplayer, replayArgs(dir.path()));
    ASSERT_TRUE(waitUntil([&] { return finished(first) && finished(second); }, std::chrono::minutes(2)));
    for (QProcess *p : {&first, &second}) {
        // 0: replayed; 3: the store was taken by the other one
        EXPECT_TRUE(p->exitCode() == 0 || p->exitCode() == 3) << p->readAllStandardError().toStdString();
    }
    // whatever one of them left (none should) goes out with a later replay
    ASSERT_EQ(QProcess::execute(kReplayer, replayArgs(dir.path())), 0);
    const std::map<int, int> got = received();
    EXPECT_EQ(int(got.size()), entries);
    for (const auto &[entry, times] : got)
        EXPECT_EQ(times, 1) << "entry " << entry;
}

// kill -9 in the middle of a replay: the store's lock goes with the process, so the next replay
// opens the store and sends the rest. Only the entry the server had taken but whose answer the
// killed process never saw goes out twice: nothing on this side can know it arrived.
TEST_F(OutboxProcesses, AReplayKilledMidwayLeavesNoLockAndResendsAtMostTheEntryInFlight)
{
    QTemporaryDir dir;
    const int entries = 10;
    fill(dir.path(), entries);
    holdAt = 4;
    QProcess killed;
    killed.start(kReplayer, replayArgs(dir.path()));
    ASSERT_TRUE(waitUntil([&] { return received().count(4) == 1 || finished(killed); }));
    ASSERT_FALSE(finished(killed));
    ::kill(pid_t(killed.processId()), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return finished(killed); }));
    release();

    QProcess next;
    next.start(kReplayer, replayArgs(dir.path()));
    ASSERT_TRUE(waitUntil([&] { return finished(next); }, std::chrono::minutes(2)));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    EXPECT_TRUE(next.readAllStandardOutput().contains("kalan=0"));
    const std::map<int, int> got = received();
    EXPECT_EQ(int(got.size()), entries);
    for (const auto &[entry, times] : got)
        EXPECT_EQ(times, entry == 4 ? 2 : 1) << "entry " << entry;
}

// A full disk across restarts: the server took an entry, its row could not be deleted, and each
// later start sent it again. A real small disk (tmpfs in a mount namespace of its own, so root
// only), filled to different amounts of room; three starts on each, then room comes back.
TEST_F(OutboxProcesses, AFullDiskSendsNoEntryTwiceAcrossRestarts)
{
    if (::geteuid() != 0 || QStandardPaths::findExecutable(u"unshare"_s).isEmpty() ||
        QProcess::execute(u"unshare"_s, {u"-m"_s, u"true"_s}) != 0)
        GTEST_SKIP() << "needs root and unshare for a tmpfs of its own";
    const int entries = 3;
    // Less room and the store does not open (nothing is sent); more, and the deletions fit. The
    // amounts between are where the server takes an entry whose row then stays.
    int stoppedAfterSending = 0;
    for (int room = 36; room <= 60; room += 4) {
        SCOPED_TRACE(room);
        {
            std::lock_guard lock(mutex);
            arrivals.clear();
        }
        QTemporaryDir dir;
        const QString mount = dir.filePath(u"disk"_s);
        QDir().mkpath(mount);
        const QString script =
            uR"(set -e; mount -t tmpfs -o size=2m tmpfs "$M"; "$R" "$M" fill %1
[ %2 -eq 0 ] || dd if=/dev/zero of="$M/yer" bs=1k count=%2 2>/dev/null
dd if=/dev/zero of="$M/dolu" bs=4k 2>/dev/null || true; rm -f "$M/yer"; set +e
for i in 1 2 3; do "$R" "$M" replay "$U" "$T" 2>/dev/null | sed 's/^/dolu: /'; done
rm -f "$M/dolu"; "$R" "$M" replay "$U" "$T" >/dev/null 2>&1; "$R" "$M" replay "$U" "$T")"_s.arg(entries).arg(room);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"M"_s, mount);
        env.insert(u"R"_s, kReplayer);
        env.insert(u"U"_s, QString::fromStdString(server.baseUrl()));
        env.insert(u"T"_s, token);
        p.setProcessEnvironment(env);
        p.start(u"unshare"_s, {u"-m"_s, u"sh"_s, u"-c"_s, script});
        ASSERT_TRUE(waitUntil([&] { return finished(p); }, std::chrono::minutes(2)));
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
        const QString last = lines.value(lines.size() - 1);
        for (const QString &line : lines)
            if (line.startsWith(u"dolu: "_s) && !line.contains(u"gonderilen=0"_s) && line.contains(u"sorun=1"_s))
                ++stoppedAfterSending;
        // once there is room again the outbox is empty and every entry arrived exactly once
        EXPECT_TRUE(last.contains(u"kalan=0"_s)) << last.toStdString() << p.readAllStandardError().toStdString();
        const std::map<int, int> got = received();
        EXPECT_EQ(int(got.size()), entries);
        for (const auto &[entry, times] : got)
            EXPECT_EQ(times, 1) << "entry " << entry;
    }
    // the case this is about was met: a start sent an entry and could not delete its row
    EXPECT_GT(stoppedAfterSending, 0);
}
