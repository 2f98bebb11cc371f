// The browser as a helper process, against a stand-in helper: scripts and their answers over the
// pipe, a helper that crashes or exits mid-script, never starts or never says it is ready, a
// broken stream, closing (a helper that ignores the request to end is killed), and the portal
// screen showing a crashed helper's failure and starting it again.

#include "app/features/courtsync/process_browser.h"
#include "app/features/courtsync/tarayici/browser_protocol.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

// Named, not anonymous: the unity build puts this file beside others with helpers of their own.
namespace process_browser_test {

const QString kFakeHelper = QString::fromUtf8(FAKE_BROWSER_HELPER);

// Exactly one side is filled after a run: the answer when the script gave one, otherwise the text
// of the BrowserError.
struct ScriptOutcome {
    std::optional<QString> answer;
    QString error;
};

// Runs one script to its end. The 30 seconds here are longer than the 20 that fake() allows a
// script, so the browser's own deadline is met first and gives its own error. Other exception
// types are not caught and fail the test.
ScriptOutcome runScript(GomuluTarayici &browser, const QString &script)
{
    ScriptOutcome out;
    try {
        out.answer = runTask(browser.metin(script), std::chrono::seconds(30));
    } catch (const BrowserError &e) {
        out.error = e.metin();
    }
    return out;
}

// A process that has ended but was not yet waited for still has its /proc entry, so this also
// requires that the helper was reaped. A pid of 0 never counts as gone.
bool processGone(qint64 pid) { return pid > 0 && !QFileInfo::exists(u"/proc/%1"_s.arg(pid)); }

struct Watched {
    std::shared_ptr<ProcessBrowser> browser;
    QStringList failures;
};

// The listener is set before kur(), so a failure during the start is recorded too.
Watched started(ProcessBrowser::Options options)
{
    Watched w;
    w.browser = std::make_shared<ProcessBrowser>(std::move(options));
    auto *failures = &w.failures;
    w.browser->setFailureListener([failures](const QString &neden) { *failures << neden; });
    w.browser->kur();
    return w;
}

ProcessBrowser::Options fake(const QString &mode = {})
{
    ProcessBrowser::Options o;
    o.program = kFakeHelper;
    if (!mode.isEmpty())
        o.arguments = {mode};
    o.readyWithin = std::chrono::seconds(20);
    o.scriptWithin = std::chrono::seconds(20);
    o.killAfter = std::chrono::milliseconds(100);
    return o;
}

} // namespace process_browser_test

using namespace process_browser_test;

// Each row runs one script against a fresh helper, then checks which of two states the browser is
// left in: still serving the same process, or failed with the process gone.
TEST(ProcessBrowser, ScriptsAndTheirEndsTable)
{
    struct Case {
        const char *name;
        QString mode;
        QString script;
        std::optional<QString> answer;
        QString error;   // when no answer
        QString failure; // reported to the listener; empty: none
        std::chrono::milliseconds readyWithin = std::chrono::seconds(20);
        std::chrono::milliseconds scriptWithin = std::chrono::seconds(20);
    };
    const Case cases[] = {
        {"answers", {}, u"document.title"_s, u"yanıt:document.title"_s, {}, {}},
        {"the page's error as it was given", {}, u"hata:Betik bir sonuç vermedi (null ya da undefined)."_s, {},
         u"Betik bir sonuç vermedi (null ya da undefined)."_s, {}},
        {"crashes mid-script", {}, u"çök"_s, {}, u"Tarayıcı kapandı."_s, u"Tarayıcı beklenmedik biçimde kapandı (çöktü)."_s},
        {"exits mid-script", {}, u"çık"_s, {}, u"Tarayıcı kapandı."_s,
         u"Tarayıcı beklenmedik biçimde kapandı (çıkış kodu 3)."_s},
        {"never answers", {}, u"sessiz"_s, {}, u"Sayfa betiğe yanıt vermedi."_s, {}, std::chrono::seconds(20),
         std::chrono::milliseconds(200)},
        {"exits before it is ready", u"exit-early"_s, u"document.title"_s, {}, u"Tarayıcı kapandı."_s,
         u"Tarayıcı beklenmedik biçimde kapandı (çıkış kodu 1)."_s},
        {"never says it is ready", u"never-ready"_s, u"document.title"_s, {}, u"Tarayıcı kapandı."_s,
         u"Tarayıcı zamanında açılmadı."_s, std::chrono::milliseconds(200)},
        {"writes a broken stream", u"garbage"_s, u"document.title"_s, {}, u"Tarayıcı kapandı."_s,
         u"Tarayıcıyla bağlantı bozuldu."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProcessBrowser::Options options = fake(c.mode);
        options.readyWithin = c.readyWithin;
        options.scriptWithin = c.scriptWithin;
        Watched w = started(options);
        // Kept now because processId() gives 0 once the helper has failed, and the check that the
        // process is gone needs the old number.
        const qint64 pid = w.browser->processId();
        ASSERT_GT(pid, 0);
        const ScriptOutcome out = runScript(*w.browser, c.script);
        EXPECT_EQ(out.answer, c.answer);
        EXPECT_EQ(out.error, c.error);
        // An error from the page or a script that runs out of time concerns that script alone: the
        // listener hears nothing and the same process stays.
        if (c.failure.isEmpty()) {
            EXPECT_TRUE(w.failures.isEmpty()) << w.failures.join(u" / "_s).toStdString();
            EXPECT_EQ(w.browser->processId(), pid);
            if (c.scriptWithin >= std::chrono::seconds(20)) {
                EXPECT_EQ(runScript(*w.browser, u"sonra"_s).answer, u"yanıt:sonra"_s); // still serves
            } else {
                // A deadline short enough to test would also cut off a slow machine's answer to
                // the next script: the kept helper shows it still talks by following a page.
                QString adres;
                const int dinleyici = w.browser->dinle([&adres](const QString &a) { adres = a; });
                w.browser->ac(QUrl(u"https://uyap.test/sonra"_s));
                EXPECT_TRUE(waitUntil([&] { return adres == u"https://uyap.test/sonra"_s; }));
                // The listener writes to adres by reference, so it is released before adres goes
                // out of scope.
                w.browser->birak(dinleyici);
            }
        } else {
            // Comparing the whole list also shows that the failure was reported only once, even
            // where the browser has to end the helper itself afterwards.
            EXPECT_EQ(w.failures, QStringList{c.failure});
            EXPECT_EQ(w.browser->processId(), 0);
            // After "garbage" the helper sleeps in pause() and would not notice a closed pipe, so
            // it goes only if the browser ends it with a signal.
            EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, 15000));
            // A failed browser refuses scripts with this text; one closed by kapat() answers
            // "Tarayıcı kapandı." instead.
            EXPECT_EQ(runScript(*w.browser, u"sonra"_s).error, u"Sayfa hazır değil."_s);
        }
        w.browser->kapat();
    }
}

// The two bad programs fail by different routes: a missing file makes kur() throw at once, while a
// file the system cannot run is reported later through the listener.
TEST(ProcessBrowser, AHelperThatCannotStartIsReported)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(u"yok"_s);
    ProcessBrowser::Options options = fake();
    options.program = missing;
    ProcessBrowser absent(options);
    try {
        absent.kur();
        ADD_FAILURE() << "a missing program started";
    } catch (const BrowserError &e) {
        EXPECT_EQ(e.metin(), u"Web tarayıcı bileşeni bulunamadı: "_s + missing);
    }

    // Executable, but nothing the system can run.
    const QString broken = dir.filePath(u"bozuk"_s);
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The literal is split because a hex escape takes every hex digit that follows: joined, the E
    // of ELF would be read as part of \x7f.
    f.write("\x7f" "ELF not really");
    f.close();
    // With the execute permission set, the start gets as far as the system's attempt to run the
    // file.
    ASSERT_EQ(::chmod(QFile::encodeName(broken).constData(), 0700), 0);
    options.program = broken;
    Watched w = started(options);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.failures.isEmpty(); }, 15000));
    // Only the beginning is compared; what follows the colon is left open.
    EXPECT_TRUE(w.failures.front().startsWith(u"Tarayıcı başlatılamadı: "_s)) << w.failures.front().toStdString();
    EXPECT_EQ(w.failures.size(), 1);
}

TEST(ProcessBrowser, AddressesAndLargeAnswersCrossThePipe)
{
    Watched w = started(fake());
    QStringList addresses;
    w.browser->dinle([&](const QString &a) { addresses << a; });
    w.browser->ac(QUrl(u"https://avukat.uyap.gov.tr/giris?x=ş"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !addresses.isEmpty(); }, 15000));
    // The helper sends back the address text it was given, so the expected value goes through QUrl
    // as well to get the same spelling of the ş.
    EXPECT_EQ(addresses, QStringList{QUrl(u"https://avukat.uyap.gov.tr/giris?x=ş"_s).toString()});
    // 3 MB of UTF-8: the answer arrives in many reads.
    const ScriptOutcome big = runScript(*w.browser, u"büyük:1500000"_s);
    ASSERT_TRUE(big.answer);
    // Each ş takes two bytes, so a read can end in the middle of one; comparing the full string
    // would show a letter damaged at such a seam.
    EXPECT_EQ(*big.answer, QString(1500000, u'ş'));
    // Several at once are matched to their own answers.
    std::vector<QCoro::Task<QString>> tasks;
    // All five scripts are handed over before the first answer is awaited. The helper repeats each
    // request's id in its answer, which is what ties the two together.
    for (int i = 0; i < 5; ++i)
        tasks.push_back(w.browser->metin(u"betik %1"_s.arg(i)));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(runTask(std::move(tasks[i])), u"yanıt:betik %1"_s.arg(i));
    w.browser->kapat();
}

TEST(ProcessBrowser, ClosingEndsTheHelperAndItsWaitingScripts)
{
    for (const QString &mode : {QString(), u"ignore-term"_s}) {
        SCOPED_TRACE(mode.toStdString());
        Watched w = started(fake(mode));
        const qint64 pid = w.browser->processId();
        ASSERT_GT(pid, 0);
        // The helper never answers this script, so it is still waiting when the browser is closed.
        QCoro::Task<QString> waiting = w.browser->metin(u"sessiz"_s);
        // The helper handles messages in order, so this answer proves it has already read the
        // silent script. It also proves that "ignore-term" is in force, since the helper sets that
        // before it says it is ready.
        ASSERT_EQ(runScript(*w.browser, u"hazır mı"_s).answer, u"yanıt:hazır mı"_s);
        w.browser->kapat();
        try {
            runTask(std::move(waiting));
            ADD_FAILURE() << "a script outlived its browser";
        } catch (const BrowserError &e) {
            EXPECT_EQ(e.metin(), u"Tarayıcı kapandı."_s);
        }
        // In "ignore-term" mode the helper survives both SIGTERM and the end of its input, so it
        // disappears only through the kill that follows killAfter.
        EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, 15000));
        EXPECT_TRUE(w.failures.isEmpty()); // closing is no failure
        EXPECT_EQ(runScript(*w.browser, u"sonra"_s).error, u"Tarayıcı kapandı."_s);
    }
}

TEST(ProcessBrowser, StartsAgainAfterACrash)
{
    Watched w = started(fake());
    const qint64 first = w.browser->processId();
    ::kill(pid_t(first), SIGKILL);
    // The crash is noticed only while the event loop runs, so kur() must wait until the failure
    // has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.failures.isEmpty(); }, 15000));
    EXPECT_EQ(w.failures, QStringList{u"Tarayıcı beklenmedik biçimde kapandı (çöktü)."_s});
    // The same object is started a second time; a new process id and a normal answer show that
    // nothing of the failed state remains.
    w.browser->kur();
    EXPECT_NE(w.browser->processId(), first);
    EXPECT_EQ(runScript(*w.browser, u"yine"_s).answer, u"yanıt:yine"_s);
    w.browser->kapat();
}

TEST(BrowserProtocol, FramesTable)
{
    const QByteArray one = browser_protocol::frame({{u"type"_s, u"result"_s}, {u"text"_s, u"İş ğ"_s}});
    const QByteArray two = browser_protocol::frame({{u"type"_s, u"address"_s}});
    // A frame starts with its length as four big-endian bytes. This one announces one byte more
    // than the limit, and the header alone must break the stream.
    QByteArray oversize(4, '\0');
    qToBigEndian<quint32>(browser_protocol::kMaxMessage + 1, oversize.data());
    QByteArray notObject(4, '\0');
    // The length 2 is correct for the body "[]", so the frame itself is well formed and only the
    // kind of JSON value is wrong.
    qToBigEndian<quint32>(2, notObject.data());
    notObject += "[]";
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        int messages;
        bool broken;
    };
    // The half message is the four length bytes of the second frame plus one byte of its body: it
    // gives nothing yet and is no error. In the last row the first message was delivered before
    // the break, while the intact one after it is not.
    const Case cases[] = {
        {"two in one read", {one + two}, 2, false},
        {"byte by byte", [&] {
             QList<QByteArray> bytes;
             const QByteArray both = one + two;
             for (char c : both)
                 bytes << QByteArray(1, c);
             return bytes;
         }(), 2, false},
        {"a half message waits", {one + two.left(5)}, 1, false},
        {"a length past the limit", {oversize + one}, 0, true},
        {"a body that is no object", {notObject + one}, 0, true},
        {"nothing after a break", {one, notObject, two}, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        browser_protocol::FrameReader reader;
        QList<QJsonObject> got;
        for (const QByteArray &piece : c.pieces) {
            reader.feed(piece);
            // One piece can complete several messages, so the reader is emptied after each feed;
            // taking a single message would leave the second of "two in one read" behind.
            while (const auto m = reader.next())
                got << *m;
        }
        EXPECT_EQ(got.size(), c.messages);
        EXPECT_EQ(reader.broken(), c.broken);
        if (!got.isEmpty()) {
            // Wherever a message arrives, the first is the one with this text. Fed byte by byte,
            // its Turkish letters are cut apart and must come out whole.
            EXPECT_EQ(got.front().value(u"text"_s).toString(), u"İş ğ"_s);
        }
    }
}
