/*
 * Checks how a file is handed to the desktop: opened by its own program or, when the opener fails,
 * copied into Downloads with a message to the user and the folder shown. The fixture builds
 * temporary folders and puts a shell script in place of xdg-open; tests steer it through
 * FAKE_OPENER_* variables and read its arguments back from a log. ScriptedDialogs records the
 * messages. The tests after the fixture's own catch a link inside the process and, in a second
 * copy of this binary, a call on a private session bus.
 */
#include "app/core/app_error.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/files.h"
#include "tests/support/run_task.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace Qt::StringLiterals;
using Msg = ScriptedDialogs::Message;

namespace {

// A desktop without a session bus, a Downloads folder of its own and a fake "xdg-open" first on
// PATH that logs each call's arguments one per line and exits with FAKE_OPENER_EXIT.
class FilesTest : public ::testing::Test {
protected:
    // All variables are saved before the first is changed, so TearDown can put each back.
    // Downloads is only named here, not made; a test that wants something in it beforehand creates
    // it.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        saveEnv("PATH");
        saveEnv("XDG_CONFIG_HOME");
        saveEnv("DBUS_SESSION_BUS_ADDRESS");
        saveEnv("FAKE_OPENER_EXIT");
        saveEnv("FAKE_OPENER_SLEEP");
        saveEnv("FAKE_OPENER_LOG");
        saveEnv("FAKE_OPENER_RELEASE");
        saveEnv("FAKE_OPENER_DIR_EXIT");
        // A value inherited from outside could hold a folder call in the script's loop for 3000
        // turns of 0.02 s, about a minute.
        qunsetenv("FAKE_OPENER_RELEASE");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");

        QDir(m_root.path()).mkpath(u"bin"_s);
        QDir(m_root.path()).mkpath(u"config"_s);
        QDir(m_root.path()).mkpath(u"belgeler"_s);
        downloads = m_root.filePath(u"İndirilenler"_s);
        log = m_root.filePath(u"opener.log"_s);
        // The Downloads location is looked up in user-dirs.dirs under XDG_CONFIG_HOME, set below;
        // without this entry copies could land outside the temporary folder.
        writeFile(m_root.filePath(u"config/user-dirs.dirs"_s),
                  (u"XDG_DOWNLOAD_DIR=\""_s + downloads + u"\"\n"_s).toUtf8());
        const QString opener = m_root.filePath(u"bin/xdg-open"_s);
        // A folder is opened only once FAKE_OPENER_RELEASE exists, when that is set.
        writeFile(opener, "#!/bin/sh\n"
                          "{ echo \"argc=$#\"; for a in \"$@\"; do printf 'arg=%s\\n' \"$a\"; done; } >> \"$FAKE_OPENER_LOG\"\n"
                          "sleep \"${FAKE_OPENER_SLEEP:-0}\"\n"
                          "if [ -d \"$1\" ] && [ -n \"$FAKE_OPENER_RELEASE\" ]; then\n"
                          "  n=0; while [ ! -e \"$FAKE_OPENER_RELEASE\" ] && [ $n -lt 3000 ]; do sleep 0.02; n=$((n+1)); done\n"
                          "  exit \"${FAKE_OPENER_DIR_EXIT:-0}\"\n"
                          "fi\n"
                          "exit \"${FAKE_OPENER_EXIT:-0}\"\n");
        // Without the execute bit the search along PATH would pass over the script and could reach
        // a real opener in /usr/bin.
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", (m_root.filePath(u"bin"_s) + u":/usr/bin:/bin"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_root.filePath(u"config"_s).toUtf8());
        qputenv("FAKE_OPENER_LOG", log.toUtf8());
        qputenv("FAKE_OPENER_EXIT", "0");
    }

    void TearDown() override
    {
        for (auto it = m_saved.cbegin(); it != m_saved.cend(); ++it) {
            if (it.value())
                qputenv(it.key().constData(), *it.value());
            else
                qunsetenv(it.key().constData());
        }
    }

    // Writes a source file outside Downloads. A repeated name overwrites the earlier file, which
    // lets a test offer different contents under one name.
    QString document(const QString &name, const QByteArray &content = "%PDF-1.4 dilekçe")
    {
        const QString path = m_root.filePath(u"belgeler/"_s + name);
        writeFile(path, content);
        return path;
    }

    // Each call leaves one argc entry and one entry per argument, so a call with one argument
    // counts as two and a size of 4 means two calls. A missing log gives an empty list.
    QStringList openerCalls() const
    {
        QFile f(log);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString downloads;
    QString log;
    QTemporaryDir m_emptyDir;

private:
    void saveEnv(const char *name)
    {
        // Must run before the variable is changed, as a later insert would replace the saved
        // value. nullopt marks one that was unset, which TearDown removes again.
        m_saved.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }
    QTemporaryDir m_root;
    QHash<QByteArray, std::optional<QByteArray>> m_saved;
};

TEST_F(FilesTest, OpensWithOneArgumentAndNoShell)
{
    ScriptedDialogs dialogs;
    QWidget screen;
    // A shell would split this name at its spaces and semicolon, expand $HOME and run `id`; one
    // argument equal to the path rules that out.
    const QString path = document(u"dilekçe $HOME; rm -rf x `id` (1).pdf"_s);
    test::runTask(dosyayiAc(&screen, path, u"PDF"_s));
    EXPECT_EQ(openerCalls(), (QStringList{u"argc=1"_s, u"arg="_s + path}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_FALSE(QDir(downloads).exists(QFileInfo(path).fileName()));
}

TEST_F(FilesTest, NoProgramCopiesIntoDownloadsRevealsAndTells)
{
    ScriptedDialogs dialogs;
    QWidget screen;
    // The code applies to both calls: the document's, which leads to the copy and the message, and
    // the folder's, whose failure adds no second message.
    qputenv("FAKE_OPENER_EXIT", "3");
    const QString path = document(u"bilirkişi raporu.udf"_s, "UDF içerik");
    test::runTask(dosyayiAc(&screen, path, u"UDF"_s));
    const QString copy = QDir(downloads).filePath(u"bilirkişi raporu.udf"_s);
    EXPECT_EQ(readFile(copy), QByteArray("UDF içerik"));
    // Without a file manager on the bus the folder itself is opened.
    EXPECT_EQ(openerCalls(), (QStringList{u"argc=1"_s, u"arg="_s + path, u"argc=1"_s, u"arg="_s + downloads}));
    EXPECT_EQ(dialogs.messages,
              (QList<Msg>{{u"Bu bilgisayarda UDF dosyasını açacak bir program yok. Dosya İndirilenler klasörüne kaydedildi."_s,
                           false}}));
}

// path is taken by value because the coroutine can still be suspended when the caller's temporary
// string is gone; screen and done are plain pointers and must outlive the task.
QCoro::Task<> openAndMark(QWidget *screen, QString path, bool *done)
{
    co_await dosyayiAc(screen, path, u"PDF"_s);
    *done = true;
}

// The user hears at once that nothing opened the file: showing the folder afterwards may take
// the opener as long again, and the message does not wait for it.
TEST_F(FilesTest, TheMessageDoesNotWaitForTheFolderToBeShown)
{
    ScriptedDialogs dialogs;
    QWidget screen;
    qputenv("FAKE_OPENER_EXIT", "3");
    const QString release = QFileInfo(log).dir().filePath(u"serbest"_s);
    // The release file does not exist yet. The document is no directory, so its call skips the
    // wait and ends with 3; the call for the Downloads folder keeps polling.
    qputenv("FAKE_OPENER_RELEASE", release.toUtf8());
    bool done = false;
    QCoro::Task<> running = openAndMark(&screen, document(u"karar.pdf"_s), &done);
    ASSERT_TRUE(test::waitUntil([&] { return !dialogs.messages.isEmpty(); }));
    // the folder's opener has started and is still waiting
    EXPECT_TRUE(test::waitUntil([&] { return openerCalls().size() == 4; })) << openerCalls().join(u" "_s).toStdString();
    EXPECT_FALSE(done);
    EXPECT_EQ(dialogs.messages,
              (QList<Msg>{{u"Bu bilgisayarda PDF dosyasını açacak bir program yok. Dosya İndirilenler klasörüne kaydedildi."_s,
                           false}}));
    // Creating the file ends the script's loop, and the task then runs to its end while screen and
    // dialogs still exist.
    writeFile(release, "");
    test::runTask(std::move(running));
    EXPECT_TRUE(done);
}

// Whether the folder could be shown is known to those who ask (the reports' "Klasörde göster").
TEST_F(FilesTest, RevealingTellsWhetherTheFolderOpened)
{
    const QString path = document(u"rapor.pdf"_s);
    struct Case {
        const char *exit;
        bool shown;
    };
    // With no release file named, the script ends a folder call with this code too: 0 must read as
    // shown, 3 and 4 as not shown.
    for (const Case &c : {Case{"0", true}, Case{"3", false}, Case{"4", false}}) {
        SCOPED_TRACE(c.exit);
        qputenv("FAKE_OPENER_EXIT", c.exit);
        EXPECT_EQ(test::runTask(revealInFolder(path)), c.shown);
    }
    // An opener that cannot be found gives false here, where dosyayiAc throws for the same cause.
    qputenv("PATH", m_emptyDir.path().toUtf8());
    EXPECT_FALSE(test::runTask(revealInFolder(path)));
}

TEST_F(FilesTest, CopyNeverReplacesAnUnrelatedFileOfTheSameName)
{
    ScriptedDialogs dialogs;
    QWidget screen;
    qputenv("FAKE_OPENER_EXIT", "4");
    QDir().mkpath(downloads);
    writeFile(QDir(downloads).filePath(u"karar.pdf"_s), "başka bir dosya");
    // The taken name sends "birinci" to karar (1).pdf. "ikinci" matches neither file and becomes
    // karar (2).pdf; its repeat finds the same bytes there, so no (3) appears. The number goes
    // before the extension. The name arsiv is free and stays as it is.
    test::runTask(dosyayiAc(&screen, document(u"karar.pdf"_s, "birinci"), u"PDF"_s));
    test::runTask(dosyayiAc(&screen, document(u"karar.pdf"_s, "ikinci"), u"PDF"_s));
    test::runTask(dosyayiAc(&screen, document(u"karar.pdf"_s, "ikinci"), u"PDF"_s)); // same bytes: reused
    test::runTask(dosyayiAc(&screen, document(u"arsiv"_s, "uzantısız"), u"DOSYA"_s));
    const QDir d(downloads);
    EXPECT_EQ(readFile(d.filePath(u"karar.pdf"_s)), QByteArray("başka bir dosya"));
    EXPECT_EQ(readFile(d.filePath(u"karar (1).pdf"_s)), QByteArray("birinci"));
    EXPECT_EQ(readFile(d.filePath(u"karar (2).pdf"_s)), QByteArray("ikinci"));
    EXPECT_FALSE(d.exists(u"karar (3).pdf"_s));
    EXPECT_EQ(readFile(d.filePath(u"arsiv"_s)), QByteArray("uzantısız"));
    EXPECT_EQ(dialogs.messages.size(), 4);
}

TEST_F(FilesTest, FileAlreadyInDownloadsIsNotCopied)
{
    ScriptedDialogs dialogs;
    QWidget screen;
    qputenv("FAKE_OPENER_EXIT", "1");
    QDir().mkpath(downloads);
    // The document lies in Downloads from the start, so the failed opening goes on to the folder
    // and the message with no second copy beside it.
    const QString path = QDir(downloads).filePath(u"tebligat.eml"_s);
    writeFile(path, "mail");
    test::runTask(dosyayiAc(&screen, path, u"EML"_s));
    EXPECT_EQ(QDir(downloads).entryList(QDir::Files), QStringList{u"tebligat.eml"_s});
    EXPECT_EQ(openerCalls(), (QStringList{u"argc=1"_s, u"arg="_s + path, u"argc=1"_s, u"arg="_s + downloads}));
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(FilesTest, ScreenClosedBeforeTheAnswerDoesNothingMore)
{
    ScriptedDialogs dialogs;
    qputenv("FAKE_OPENER_EXIT", "1");
    // The opener answers after 0.3 s but the screen is deleted after 50 ms, so the failure arrives
    // with the screen gone. No copy, folder call or message may follow.
    qputenv("FAKE_OPENER_SLEEP", "0.3");
    auto *screen = new QWidget;
    QTimer::singleShot(50, screen, [screen] { delete screen; });
    test::runTask(dosyayiAc(screen, document(u"karar.pdf"_s), u"PDF"_s));
    EXPECT_EQ(openerCalls().size(), 2); // only the first call
    EXPECT_FALSE(QDir(downloads).exists(u"karar.pdf"_s));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(FilesTest, MissingOpenerReachesTheCaller)
{
    ScriptedDialogs dialogs;
    QWidget screen;
    qputenv("PATH", m_emptyDir.path().toUtf8());
    // An absent opener is an error for the caller, unlike one that runs and fails, which ends in a
    // copy and a message.
    EXPECT_THROW(test::runTask(dosyayiAc(&screen, document(u"karar.pdf"_s), u"PDF"_s)), AppError);
    // Revealing never fails, opener or not.
    EXPECT_NO_THROW(test::runTask(klasordeGoster(document(u"karar.pdf"_s))));
}

TEST_F(FilesTest, DownloadsFolderIsCreatedAgain)
{
    EXPECT_EQ(indirilenlerKlasoru(), downloads);
    EXPECT_TRUE(QDir(downloads).exists());
    ASSERT_TRUE(QDir(downloads).removeRecursively());
    EXPECT_EQ(indirilenlerKlasoru(), downloads);
    EXPECT_TRUE(QDir(downloads).exists());
}

// Receives links in place of the browser. QDesktopServices calls the handler by its name, so open
// has to stay a slot taking one QUrl.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

TEST(AppLinks, OpensThePrivacyPageOrSaysItCouldNot)
{
    ScriptedDialogs dialogs;
    QWidget screen;
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(u"https"_s, &recorder, "open");
    AppLinks::ac(&screen);
    // Removed before the checks, so a failing ASSERT cannot leave the handler registered beyond
    // the recorder's life.
    QDesktopServices::unsetUrlHandler(u"https"_s);
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_TRUE(recorder.urls.first().toString().endsWith(u"/hukuk/gizlilik/"_s));
    EXPECT_EQ(recorder.urls.first().scheme(), u"https"_s);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The file manager of the desktop, as seen on the session bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;
public Q_SLOTS:
    // The slot's name and argument types form the D-Bus method, so startupId has to stay in the
    // signature although it is not used.
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown.append(uris);
    }
};

// The session bus connection is made once per process, so the bus case runs in a child copy
// of this test binary on a private dbus-daemon.
TEST(FileManagerBus, ShowItemsReachesTheFileManagerElseTheFolderOpens)
{
    // The first run takes this branch and only starts the daemon and the child. The variable set
    // for the child makes that run skip it and do the real test below.
    if (!qEnvironmentVariableIsSet("KOVNEL_FILE_MANAGER_CHILD")) {
        if (QStandardPaths::findExecutable(u"dbus-daemon"_s).isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed";
        QProcess daemon;
        // The address is printed to standard output, the pipe read below. --nofork keeps the
        // daemon a direct child of this QProcess, so terminate() reaches it.
        daemon.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        ASSERT_TRUE(daemon.waitForStarted());
        ASSERT_TRUE(test::waitUntil([&] { return daemon.canReadLine(); }));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, address);
        env.insert(u"KOVNEL_FILE_MANAGER_CHILD"_s, u"1"_s);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {u"--gtest_filter=FileManagerBus.ShowItemsReachesTheFileManagerElseTheFolderOpens"_s});
        const bool finished = child.waitForFinished(60000);
        const QString output = QString::fromUtf8(child.readAll());
        daemon.terminate();
        daemon.waitForFinished();
        ASSERT_TRUE(finished);
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        // Exit code 0 alone proves little: a filter that matches no test, say after a rename, also
        // ends with 0.
        EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test"_s)) << output.toStdString();
        return;
    }

    QTemporaryDir dir;
    const QString opened = dir.filePath(u"opened.log"_s);
    const QString opener = dir.filePath(u"xdg-open"_s);
    {
        QFile f(opener);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$OPENED_LOG\"\n");
    }
    QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Nothing is restored afterwards, because this process was started for this one test and ends
    // with it.
    qputenv("PATH", (dir.path() + u":/usr/bin:/bin"_s).toUtf8());
    qputenv("OPENED_LOG", opened.toUtf8());
    // A bare # would begin a URL's fragment and cut the name short, so the URI sent on the bus has
    // to carry it escaped.
    const QString file = dir.filePath(u"tebliğ #1; $x.pdf"_s);
    QFile(file).open(QIODevice::WriteOnly);

    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(bus.registerService(u"org.freedesktop.FileManager1"_s));
    ASSERT_TRUE(bus.registerObject(u"/org/freedesktop/FileManager1"_s, &manager, QDBusConnection::ExportAllSlots));
    test::runTask(klasordeGoster(file));
    ASSERT_EQ(manager.shown.size(), 1);
    EXPECT_EQ(manager.shown.first(), QStringList{QUrl::fromLocalFile(file).toString()});
    EXPECT_FALSE(QFile::exists(opened));

    // No file manager on the bus: the folder opens instead.
    bus.unregisterObject(u"/org/freedesktop/FileManager1"_s);
    ASSERT_TRUE(bus.unregisterService(u"org.freedesktop.FileManager1"_s));
    test::runTask(klasordeGoster(file));
    EXPECT_EQ(manager.shown.size(), 1);
    QFile log(opened);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Exactly one line: the opener ran once, with the folder and not the file.
    EXPECT_EQ(QString::fromUtf8(log.readAll()), dir.path() + u"\n"_s);
}

} // namespace

#include "files_test.moc"
