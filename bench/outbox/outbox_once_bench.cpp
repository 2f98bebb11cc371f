// How often a change the lawyer queued reaches the office twice, measured from outside with the
// program's own replay in processes of its own (kovnel-outbox-replayer) and a recording server
// that takes 0-40 ms per request:
//
//   bench_outbox_once kill [ROUNDS]  kill -9 at a random moment of a replay, then replay again
//   bench_outbox_once two [ROUNDS]   two processes replay one store at once
//   bench_outbox_once full           full disk (a small tmpfs in a mount namespace of its own;
//                                    needs root): three starts for each amount of room left
//
// Prints the figures; exit code 0 unless a process could not be started.
#include "testserver/fake_office_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <map>
#include <mutex>

namespace {

const QString kReplayer = QStringLiteral(KOVNEL_OUTBOX_REPLAYER);

struct Recorder {
    std::mutex mutex;
    std::map<int, int> arrivals; // entry -> times the server applied it
    void clear()
    {
        std::lock_guard lock(mutex);
        arrivals.clear();
    }
    // extra sends: every arrival past the first of an entry
    int extra()
    {
        std::lock_guard lock(mutex);
        int n = 0;
        for (const auto &[k, times] : arrivals)
            n += times > 1 ? times - 1 : 0;
        return n;
    }
    int distinct()
    {
        std::lock_guard lock(mutex);
        return int(arrivals.size());
    }
};

struct Bench {
    kovnel::fake::FakeOfficeServer server;
    Recorder recorder;
    QString token;

    bool start()
    {
        server.route("POST", R"(/api/test/kuyruk/(\d+))", [this](const httplib::Request &req, httplib::Response &res) {
            // the server's own work, then it applies the change and answers
            QThread::msleep(QRandomGenerator::global()->bounded(41));
            {
                std::lock_guard lock(recorder.mutex);
                ++recorder.arrivals[std::stoi(req.matches[1])];
            }
            res.set_content("{}", "application/json");
        });
        if (server.start() <= 0)
            return false;
        token = QString::fromStdString(server.issueTokens(1).first);
        return true;
    }
    QStringList replayArgs(const QString &folder) const
    {
        return {folder, QStringLiteral("replay"), QString::fromStdString(server.baseUrl()), token};
    }
    bool fill(const QString &folder, int n)
    {
        return QProcess::execute(kReplayer, {folder, QStringLiteral("fill"), QString::number(n)}) == 0;
    }
    // replays until the outbox is empty (a process that finds it busy sends nothing)
    void drain(const QString &folder)
    {
        QProcess p;
        p.start(kReplayer, replayArgs(folder));
        p.waitForFinished(-1);
    }
};

int killRounds(Bench &b, int rounds)
{
    int kills = 0, extra = 0, missing = 0;
    const int entries = 20;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        b.recorder.clear();
        if (!b.fill(dir.path(), entries))
            return 1;
        QProcess p;
        p.start(kReplayer, b.replayArgs(dir.path()));
        if (!p.waitForStarted())
            return 1;
        // somewhere inside the replay of 20 entries of 0-40 ms each
        QThread::msleep(50 + QRandomGenerator::global()->bounded(400));
        if (p.state() == QProcess::Running) {
            ::kill(pid_t(p.processId()), SIGKILL);
            ++kills;
        }
        p.waitForFinished();
        b.drain(dir.path());
        extra += b.recorder.extra();
        missing += entries - b.recorder.distinct();
    }
    std::printf("kill -9 while replaying: %d kills, %d extra sends (%.2f per kill), %d entries never arrived\n", kills,
                extra, kills ? double(extra) / kills : 0.0, missing);
    return 0;
}

int twoProcesses(Bench &b, int rounds)
{
    int extra = 0, missing = 0, total = 0;
    const int entries = 20;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir dir;
        b.recorder.clear();
        if (!b.fill(dir.path(), entries))
            return 1;
        QProcess first, second;
        first.start(kReplayer, b.replayArgs(dir.path()));
        second.start(kReplayer, b.replayArgs(dir.path()));
        first.waitForFinished(-1);
        second.waitForFinished(-1);
        b.drain(dir.path());
        extra += b.recorder.extra();
        missing += entries - b.recorder.distinct();
        total += entries;
    }
    std::printf("two processes on one store: %d entries, %d extra sends, %d never arrived\n", total, extra, missing);
    return 0;
}

int fullDisk(Bench &b)
{
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) {
        std::printf("full disk: unshare missing\n");
        return 1;
    }
    int extra = 0, doubledSweeps = 0, stuck = 0;
    const int entries = 3, startCount = 3;
    // room left on the disk after filling, in KiB
    for (int room = 0; room <= 96; room += 4) {
        QTemporaryDir dir;
        b.recorder.clear();
        const QString mount = dir.path() + QStringLiteral("/disk");
        QDir().mkpath(mount);
        QString script = QStringLiteral(
            "set -e; mount -t tmpfs -o size=2m tmpfs \"$M\"; \"$R\" \"$M\" fill %1; "
            "[ %2 -eq 0 ] || dd if=/dev/zero of=\"$M/yer\" bs=1k count=%2 2>/dev/null; "
            "dd if=/dev/zero of=\"$M/dolu\" bs=4k 2>/dev/null || true; rm -f \"$M/yer\"; set +e; "
            "for i in $(seq %3); do \"$R\" \"$M\" replay \"$U\" \"$T\" 2>/dev/null | sed 's/^/basla: /'; done; "
            "rm -f \"$M/dolu\"; \"$R\" \"$M\" replay \"$U\" \"$T\" >/dev/null 2>&1; "
            "\"$R\" \"$M\" replay \"$U\" \"$T\"")
                                 .arg(entries)
                                 .arg(room)
                                 .arg(startCount);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("M"), mount);
        env.insert(QStringLiteral("R"), kReplayer);
        env.insert(QStringLiteral("U"), QString::fromStdString(b.server.baseUrl()));
        env.insert(QStringLiteral("T"), b.token);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script});
        p.waitForFinished(-1);
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
        const QString last = lines.value(lines.size() - 1);
        QStringList starts;
        for (const QString &l : lines)
            if (l.startsWith(u"basla: "))
                starts << l.mid(7).section(u' ', 0, 0) + (l.contains(u"sorun=1") ? QStringLiteral("!") : QString());
        const int e = b.recorder.extra();
        extra += e;
        doubledSweeps += e > 0 ? 1 : 0;
        const bool emptied = last.contains(QStringLiteral("kalan=0"));
        stuck += emptied ? 0 : 1;
        std::printf("  room %3d KiB: %d extra sends, %d of %d arrived; starts on the full disk: %s; after room came "
                    "back: %s\n",
                    room, e, b.recorder.distinct(), entries,
                    qPrintable(starts.isEmpty() ? QStringLiteral("store not opened") : starts.join(u", ")),
                    qPrintable(last.isEmpty() ? QStringLiteral("-") : last));
    }
    std::printf("full disk, %d starts each: %d extra sends in %d of 25 amounts of room; %d ended with entries left\n",
                startCount, extra, doubledSweeps, stuck);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.value(1, QStringLiteral("kill"));
    const int rounds = args.value(2, QStringLiteral("20")).toInt();
    Bench b;
    if (!b.start())
        return 1;
    if (what == u"kill")
        return killRounds(b, rounds);
    if (what == u"two")
        return twoProcesses(b, rounds);
    if (what == u"full")
        return fullDisk(b);
    return 2;
}
