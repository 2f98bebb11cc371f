#include "host/platform/single_instance.h"
#include "tests/support/run_task.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A profile of its own for the real program: its data, settings, cache and runtime folders in a
// temporary folder, no desktop session, and a server address where nothing answers.
class Profile {
public:
    Profile()
    {
        for (const char *sub : {"home", "data", "config", "cache"})
            QDir().mkpath(m_root.filePath(QString::fromLatin1(sub)));
        QDir().mkpath(m_root.filePath(u"run"_s));
        QFile::setPermissions(m_root.filePath(u"run"_s), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                              QFileDevice::ExeOwner);
    }
    QString dataFolder() const { return m_root.filePath(u"data/Kovnel/Kovnel"_s); }
    QString runtimeFolder() const { return m_root.filePath(u"run"_s); }
    QString database() const { return dataFolder() + u"/ofis_cevrimdisi.db"_s; }

    std::unique_ptr<QProcess> start() const
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(u"DISPLAY"_s);
        env.remove(u"WAYLAND_DISPLAY"_s);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/kovnel-bus"_s);
        env.insert(u"HOME"_s, m_root.filePath(u"home"_s));
        env.insert(u"XDG_DATA_HOME"_s, m_root.filePath(u"data"_s));
        env.insert(u"XDG_CONFIG_HOME"_s, m_root.filePath(u"config"_s));
        env.insert(u"XDG_CACHE_HOME"_s, m_root.filePath(u"cache"_s));
        env.insert(u"XDG_RUNTIME_DIR"_s, runtimeFolder());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"KOVNEL_SERVER_URL"_s, u"http://127.0.0.1:9"_s);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(KOVNEL_PROGRAM), {});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }

    // Whether a running program owns this profile and answers: asked the way a second start asks.
    bool answers() const
    {
        SingleInstance probe(dataFolder(), runtimeFolder());
        const auto outcome = probe.claim(std::chrono::seconds(2));
        return outcome == SingleInstance::Outcome::HandedOver;
    }

private:
    QTemporaryDir m_root;
};

bool finished(const QProcess &p) { return p.state() == QProcess::NotRunning; }

// Waits for the program to end by itself (ctest's time-out ends a test whose program never does).
int exitCode(QProcess &p)
{
    EXPECT_TRUE(waitUntil([&] { return finished(p); }, std::chrono::seconds(60)));
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

int endWithSigterm(QProcess &p)
{
    ::kill(pid_t(p.processId()), SIGTERM);
    return exitCode(p);
}

} // namespace

// A second start on one profile hands over to the first and ends: the first brings its window
// forward, and the second never opens the offline store.
TEST(SingleInstance, ASecondStartBringsTheFirstForwardAndEnds)
{
    Profile profile;
    SingleInstance first(profile.dataFolder(), profile.runtimeFolder());
    ASSERT_EQ(first.claim(), SingleInstance::Outcome::First);
    QWidget window;
    window.showMinimized();
    int asked = 0;
    QObject::connect(&first, &SingleInstance::activationRequested, &window, [&] {
        ++asked;
        SingleInstance::bringForward(window);
    });

    auto second = profile.start();
    EXPECT_EQ(exitCode(*second), 0) << second->readAll().toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_FALSE(QFileInfo::exists(profile.database()));
}

// kill -9 leaves the socket file behind; the kernel has dropped the lock with the process, so
// the next start owns the profile, and the one after it hands over to that one.
TEST(SingleInstance, AKilledFirstStartKeepsNoLaterStartOut)
{
    Profile profile;
    auto first = profile.start();
    ASSERT_TRUE(waitUntil([&] { return profile.answers() || finished(*first); }, std::chrono::seconds(60)));
    ASSERT_FALSE(finished(*first)) << first->readAll().toStdString();
    const QString socket = SingleInstance(profile.dataFolder(), profile.runtimeFolder()).socketPath();
    ::kill(pid_t(first->processId()), SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return finished(*first); }));
    EXPECT_TRUE(QFileInfo::exists(socket)) << "a killed program leaves its socket file";

    auto next = profile.start();
    ASSERT_TRUE(waitUntil([&] { return profile.answers() || finished(*next); }, std::chrono::seconds(60)));
    ASSERT_FALSE(finished(*next)) << next->readAll().toStdString();
    auto third = profile.start();
    EXPECT_EQ(exitCode(*third), 0) << third->readAll().toStdString();
    EXPECT_FALSE(finished(*next));
    EXPECT_EQ(endWithSigterm(*next), 0);
}

// Two starts at the same moment on a fresh profile: one stays and owns it, the other ends.
TEST(SingleInstance, TwoStartsAtOnceLeaveOneProgram)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Profile profile;
        auto a = profile.start();
        auto b = profile.start();
        ASSERT_TRUE(waitUntil([&] { return finished(*a) || finished(*b); }, std::chrono::seconds(60)));
        QProcess &ended = finished(*a) ? *a : *b;
        QProcess &staying = finished(*a) ? *b : *a;
        EXPECT_EQ(exitCode(ended), 0) << ended.readAll().toStdString();
        EXPECT_TRUE(profile.answers());
        EXPECT_FALSE(finished(staying));
        EXPECT_EQ(endWithSigterm(staying), 0);
    }
}

// A first program that holds the profile but does not answer (hung): the second says so in
// Turkish and does not open the store beside it.
TEST(SingleInstance, AFirstThatDoesNotAnswerIsSaidAndNoSecondCopyRuns)
{
    Profile profile;
    const SingleInstance names(profile.dataFolder(), profile.runtimeFolder());
    const int held = ::open(QFile::encodeName(names.lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    auto second = profile.start();
    QByteArray said;
    const QByteArray expected = SingleInstance::noAnswerMessage().toUtf8();
    EXPECT_TRUE(waitUntil(
        [&] {
            said += second->readAll();
            return said.contains(expected) || finished(*second);
        },
        std::chrono::seconds(60)))
        << said.toStdString();
    EXPECT_TRUE(said.contains(expected)) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(profile.database()));
    // it waits for its message box to be read
    if (!finished(*second)) {
        ::kill(pid_t(second->processId()), SIGKILL);
        waitUntil([&] { return finished(*second); });
    }
    ::close(held);
}
