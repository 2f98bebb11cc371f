// The portal screen over a scripted page: when its check starts a run, what its status strip
// says, stopping, saving the page, a failed set-up, and leaving while a run waits for its turn.

#include "app/core/ui/dialogs.h"
#include "app/core/ui/files.h"
#include "app/data/court_sync_providers.h"
#include "app/data/session_providers.h"
#include "app/features/courtsync/portal/uyap_tempo_provider.h"
#include "app/features/courtsync/process_browser.h"
#include "app/features/courtsync/uyap_giris_ekrani.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "tests/courtsync/fake_portal.h"
#include "tests/data/api_fixture.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// A page that answers the screen's scripts from fields: the activity probe, the read of a
// request slot (signed out unless told otherwise) and the page's HTML.
class ScriptedPage final : public GomuluTarayici {
public:
    // While true, kur() throws after counting the attempt. A test that clears it lets the next
    // attempt succeed on the same page object.
    bool failSetUp = false;
    int setUps = 0;
    // Addresses the screen itself asked for through ac(). Moves made with go() are not listed, so
    // a test can change the address and still compare this list.
    QList<QUrl> opened;
    std::optional<QString> probe = u"{\"son\":0,\"ajx\":false}"_s; // none: the probe fails
    QString slot = u"__yok__"_s;
    QString html = u"<html><body>Ayşe Yılmaz 123******45</body></html>"_s;
    QStringList scripts;

    // The count goes up before the throw, so failed attempts are counted too. The widget is made
    // on the first success and reused by later set-ups while it still exists.
    void kur() override
    {
        ++setUps;
        if (failSetUp)
            throw BrowserError(u"Web tarayıcı bileşeni yüklenemedi: deneme"_s);
        if (!m_view)
            m_view = new QWidget;
    }
    void ac(const QUrl &url) override
    {
        opened << url;
        go(url.toString());
    }
    // Publishes an address as if the page had moved there by itself: the screen hears of the
    // change, but nothing is added to `opened`.
    void go(const QString &url) { adresYayinla(url); }
    // Picks the answer by what the script contains. The order counts: the activity probe is
    // matched first, then the slot read, then the save script by exact equality; any other script
    // gets "ok".
    QCoro::Task<QString> metin(QString script) override
    {
        // A closed page fails each script it is given, so work still under way after the screen
        // has closed the page gets a BrowserError, not an answer.
        if (kapali())
            throw BrowserError(u"Tarayıcı kapandı."_s);
        scripts << script;
        // Suspends for a moment so that the answer comes through the event loop. Without it the
        // caller would get its result without ever having waited.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (script.contains(u"__kovnelAg"_s)) {
            if (!probe)
                throw BrowserError(u"Sayfa hazır değil."_s);
            const QString answer = *probe;
            co_return answer;
        }
        // Copies: g++ 12 moves from a member named in co_return.
        if (script.contains(u"'__yok__'"_s)) {
            const QString answer = slot;
            co_return answer;
        }
        if (script == sayfa_betikleri::kKaydet) {
            const QString answer = html;
            co_return answer;
        }
        co_return u"ok"_s;
    }
    void yenile() override {}
    QWidget *gorunum() override { return m_view; }

    // Builds the probe's JSON: `son` is the last activity in milliseconds since the epoch, 0 when
    // there is none, and `ajx` tells whether portal traffic was seen. With true and no time the
    // answer is {"son":0,"ajx":true}.
    void setActivity(bool portal, std::optional<QDateTime> son)
    {
        probe = u"{\"son\":%1,\"ajx\":%2}"_s.arg(son ? son->toMSecsSinceEpoch() : 0).arg(portal ? u"true"_s : u"false"_s);
    }

private:
    // A guarded pointer: if the widget is deleted elsewhere it becomes null, and the next kur()
    // makes a new one.
    QPointer<QWidget> m_view;
};

// Puts a real UyapGirisEkrani over the scripted page, with a signed-in session, a hand-moved clock
// and a temporary folder for saved pages. Tests set `page` or `browserMaker` first, then call
// makeScreen() and usually loaded().
class PortalScreenTest : public ApiFixture {
protected:
    // The base set-up and the sign-in come first. The overrides then replace the providers before
    // any screen is built from the container.
    void SetUp() override
    {
        ApiFixture::SetUp();
        signIn();
        container.overrideWith(sessionStoreProvider, session);
        container.overrideWith(courtSyncRepositoryProvider, std::make_shared<CourtSyncRepository>(client));
        page = std::make_shared<ScriptedPage>();
        folder = std::make_unique<QTemporaryDir>();
    }
    void TearDown() override
    {
        // The screen goes first, while the page, the container and what the base fixture set up
        // still exist.
        screen.reset();
        ApiFixture::TearDown();
    }

    // The pacer on the test clock. With `waitForever`, the next allowed request lies 30 s ahead
    // and the pacer's sleeps do not move the clock, so a run waits for its turn until stopped.
    void makeScreen(bool waitForever = false, int width = 1000)
    {
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep = clockSleep(clock);
        if (waitForever) {
            // Stored before the pacer is created on the same prefs, so the wait is already in
            // place when the run asks for its first turn. From 09:00:00 the next request is
            // allowed at 09:00:30.
            prefs->values[TercihTempoKaydi::kAnahtar] = clock->now().addSecs(30).toMSecsSinceEpoch();
            // Sleeps 5 ms of real time and leaves the manual clock alone. The event loop keeps
            // running, so a stop can be noticed, but the 30 s pass only if the test advances the
            // clock.
            sleep = [](std::chrono::milliseconds) { return QCoro::sleepFor(std::chrono::milliseconds(5)); };
        }
        // The last function returns 0 whatever it is given, which keeps the pacer's waits the same
        // in each run and lets tests expect exact countdown numbers.
        tempo = UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs), {clock, sleep, [](qint64) { return qint64(0); }});
        container.overrideWith(uyapTempoProvider, tempo);
        UyapGirisEkrani::Seams seams;
        // Without a browserMaker the screen gets the fixture's own page, shared and not copied, so
        // what a test changes on `page` takes effect on the running screen.
        seams.tarayiciYap = browserMaker ? browserMaker : [this] { return std::static_pointer_cast<GomuluTarayici>(page); };
        seams.yoklamaAraligi = std::chrono::hours(1); // the tests run the check themselves
        // Short, so that a countdown redrawn by the timer shows up well within the tests' waits.
        seams.seritYenileme = std::chrono::milliseconds(20);
        seams.clock = clock;
        seams.kanal.yoklama = std::chrono::milliseconds(5);
        // Saved pages land in the temporary folder and are removed with it.
        seams.kayitKlasoru = folder->path();
        seams.baslangic = QUrl(u"https://avukat.uyap.gov.tr/"_s);
        screen = std::make_unique<UyapGirisEkrani>(container, seams);
        // Sized before it is shown, so the first visible layout already has the width under test.
        screen->resize(width, 700);
        screen->show();
    }
    // A failed ASSERT in this helper leaves only the helper. The failure is recorded, but the
    // calling test goes on with its next line.
    void loaded() { ASSERT_TRUE(QTest::qWaitFor([&] { return screen->yuklendi(); }, 15000)); }

    UyapSenkronDurumu durum() const { return screen->senkron()->durum(); }
    // Returns when the check itself is done. A run started by the check may still be going, which
    // is why tests that need its outcome use checkAndSettle().
    void check() { runTask(screen->yokla()); }
    // Runs the check and waits for any run it started to end.
    void checkAndSettle()
    {
        check();
        // If the check started nothing, the state is not `calisiyor` and the wait ends at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return durum() != UyapSenkronDurumu::calisiyor; }, 15000));
    }
    // Null when the screen has no button of that object name, so callers that need it assert on it
    // first.
    QPushButton *button(const char *name) const { return screen->findChild<QPushButton *>(QString::fromLatin1(name)); }

    // Starts at a fixed local time and moves only when a test advances it or the pacer's sleep
    // does, never with real time.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
    std::shared_ptr<UyapTempo> tempo;
    ProviderContainer container;
    std::shared_ptr<ScriptedPage> page;
    std::function<std::shared_ptr<GomuluTarayici>()> browserMaker; // instead of the page
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<UyapGirisEkrani> screen;
};

// Walks one screen through a sequence of checks. The steps build on each other: clock, address and
// the end of the last run carry over, so their order matters.
TEST_F(PortalScreenTest, CheckStartsARunOnlyOnThePortalAfterPortalTraffic)
{
    makeScreen();
    loaded();
    EXPECT_EQ(page->opened, QList<QUrl>{QUrl(u"https://avukat.uyap.gov.tr/"_s)});
    EXPECT_EQ(screen->sayfaAdresi(), u"https://avukat.uyap.gov.tr/"_s);
    const QDateTime quiet = clock->now().addSecs(-60);

    struct Step {
        const char *name;
        QString address;
        bool portalTraffic;
        // None means "relative to the end of the last run"; the loop fills it in, since that time
        // is not known when the table is written.
        std::optional<QDateTime> activity;
        qint64 secondsLater; // moved before the check
        bool starts;
    };
    // A run that starts meets a page that is not signed in and ends waiting for the sign-in.
    const std::vector<Step> steps = {
        {"portal page, nothing of the portal loaded", u"https://avukat.uyap.gov.tr/giris"_s, false, quiet, 0, false},
        {"another host, busy", u"https://www.turkiye.gov.tr/"_s, true, quiet, 0, false},
        {"same host, another port", u"https://avukat.uyap.gov.tr:8443/"_s, true, quiet, 0, false},
        {"unparsable address", u"http://[::1"_s, true, quiet, 0, false},
        {"portal traffic: the first run starts before sign-in", u"https://avukat.uyap.gov.tr/"_s, true, quiet, 0, true},
        {"30 s after it ended, page busy", u"https://avukat.uyap.gov.tr/"_s, true, std::nullopt, 30, false},
        {"70 s after, activity only 1 s after its end", u"https://avukat.uyap.gov.tr/"_s, true, std::nullopt, 40, false},
        {"70 s after, page used since", u"https://avukat.uyap.gov.tr/"_s, true, std::nullopt, 0, true},
    };
    int runs = 0;
    // Empty until the first run ends, which matches the screen's own missing end time, so the
    // first four steps compare equal and count as not started.
    std::optional<QDateTime> lastEnd;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step &s = steps[i];
        SCOPED_TRACE(s.name);
        clock->advance(s.secondsLater * 1000);
        page->go(s.address);
        std::optional<QDateTime> activity = s.activity;
        // Step 6 puts the activity 1 s after the last end, too close to count as new use; the
        // others put it 5 s after. The index is tied to the table, so a row added before it must
        // move this number too.
        if (!activity && lastEnd)
            activity = i == 6 ? lastEnd->addSecs(1) : lastEnd->addSecs(5);
        page->setActivity(s.portalTraffic, activity);
        checkAndSettle();
        // A run is recognised by its new end time. That works because checkAndSettle() has already
        // waited for the run to end; a state comparison would miss a second run ending in the same
        // state.
        const bool started = screen->senkron()->bitis() != lastEnd;
        EXPECT_EQ(started, s.starts);
        if (started) {
            ++runs;
            lastEnd = screen->senkron()->bitis();
            EXPECT_EQ(durum(), UyapSenkronDurumu::girisBekleniyor);
            EXPECT_TRUE(screen->serit()->metin().isEmpty()); // nothing shown for a missing sign-in
        }
    }
    EXPECT_EQ(runs, 2);

    // A probe that fails starts nothing and leaves the check ready for the next time.
    clock->advance(120 * 1000);
    // With no answer set, metin() throws for the probe script.
    page->probe.reset();
    checkAndSettle();
    EXPECT_EQ(screen->senkron()->bitis(), lastEnd);
    // Activity 20 s ago is enough for a start here, so what held back the step 30 s after a run
    // was the short time since its end, not activity 25 s old.
    page->setActivity(true, clock->now().addSecs(-20));
    checkAndSettle();
    EXPECT_NE(screen->senkron()->bitis(), lastEnd);
}

// Checks seritGorunumu() alone: the text and the two buttons follow from its arguments, so no
// screen is built and `now` is passed in.
TEST_F(PortalScreenTest, StripTextsAndCountdown)
{
    const QDateTime now(QDate(2025, 3, 10), QTime(9, 0));
    using S = UyapSenkronDurumu;
    struct Case {
        S durum;
        std::optional<QString> mesaj;
        // Files handled and files open. With both at 0 the strip names the file list; with 3 and 7
        // it shows "3/7 dosya".
        int islenen, acik;
        std::optional<qint64> nextMs; // from now
        QString text;
        bool stop, retry;
    };
    // The countdown is cut to whole seconds and left out below one: 12700 ms gives "12 sn", 1000
    // ms gives "1 sn", while 500 and -4000 ms add nothing. Idle and waiting for sign-in stay empty
    // even with a message or a next time.
    const std::vector<Case> cases = {
        {S::calisiyor, std::nullopt, 0, 0, std::nullopt, u"UYAP'tan alınıyor · dosya listesi"_s, true, false},
        {S::calisiyor, std::nullopt, 0, 0, 12700, u"UYAP'tan alınıyor · dosya listesi · sıradaki istek 12 sn"_s, true, false},
        {S::calisiyor, std::nullopt, 3, 7, 500, u"UYAP'tan alınıyor · 3/7 dosya"_s, true, false},
        {S::calisiyor, std::nullopt, 3, 7, -4000, u"UYAP'tan alınıyor · 3/7 dosya"_s, true, false},
        {S::calisiyor, std::nullopt, 7, 7, 1000, u"UYAP'tan alınıyor · 7/7 dosya · sıradaki istek 1 sn"_s, true, false},
        {S::bitti, u"23 açık dosya · 46 yeni hareket"_s, 23, 23, std::nullopt,
         u"UYAP dosyalarınız alındı · 23 açık dosya · 46 yeni hareket"_s, false, false},
        {S::durdu, u"Durduruldu."_s, 0, 0, std::nullopt, u"Durduruldu."_s, false, true},
        {S::durdu, std::nullopt, 0, 0, std::nullopt, u"UYAP senkronu durdu."_s, false, true},
        {S::kapali, u"UYAP aktarımı şu an kapalı."_s, 0, 0, std::nullopt, u"UYAP aktarımı şu an kapalı."_s, false, false},
        {S::kapali, std::nullopt, 0, 0, std::nullopt, QString(), false, false},
        {S::bosta, std::nullopt, 0, 0, 5000, QString(), false, false},
        {S::girisBekleniyor, u"x"_s, 0, 0, 5000, QString(), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const std::optional<QDateTime> next = c.nextMs ? std::optional(now.addMSecs(*c.nextMs)) : std::nullopt;
        const StripView g = seritGorunumu(c.durum, c.mesaj, c.islenen, c.acik, next, now);
        EXPECT_EQ(g.metin, c.text);
        EXPECT_EQ(g.durdur, c.stop);
        EXPECT_EQ(g.yenidenDene, c.retry);
    }
}

// Uses the pacer that waits until stopped, so the run stays in `calisiyor` long enough to look at
// the strip and press its buttons.
TEST_F(PortalScreenTest, RunningStripCountsDownAndStopEndsTheRun)
{
    makeScreen(true);
    loaded();
    EXPECT_TRUE(screen->serit()->isHidden());
    page->setActivity(true, clock->now().addSecs(-60));
    check();
    // Waits for the countdown and not just for the running state, because the strip can show the
    // running text before a next request time is known.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->serit()->metin().endsWith(u" sn"_s); }, 15000));
    EXPECT_EQ(durum(), UyapSenkronDurumu::calisiyor);
    EXPECT_EQ(screen->serit()->metin(), u"UYAP'tan alınıyor · dosya listesi · sıradaki istek 30 sn"_s);
    EXPECT_TRUE(screen->serit()->sayacCalisiyor());
    ASSERT_TRUE(button("uyap.durdur") && button("uyap.durdur")->isVisible());
    EXPECT_FALSE(button("uyap.yenidenDene")->isVisible());

    // The one-second refresh moves the countdown without any news from the run.
    clock->advance(12700);
    // 30000 - 12700 leaves 17300 ms, shown as 17 whole seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->serit()->metin().endsWith(u"istek 17 sn"_s); }, 15000))
        << screen->serit()->metin().toStdString();

    QTest::mouseClick(button("uyap.durdur"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return durum() == UyapSenkronDurumu::durdu; }, 15000));
    EXPECT_EQ(screen->serit()->metin(), u"Durduruldu."_s);
    EXPECT_FALSE(screen->serit()->sayacCalisiyor());
    EXPECT_FALSE(button("uyap.durdur")->isVisible());
    ASSERT_TRUE(button("uyap.yenidenDene")->isVisible());
    // A stopped run is not started again by the check.
    clock->advance(300 * 1000);
    page->setActivity(true, clock->now());
    checkAndSettle();
    EXPECT_EQ(durum(), UyapSenkronDurumu::durdu);
    // "Yeniden dene" starts it again.
    QTest::mouseClick(button("uyap.yenidenDene"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return durum() == UyapSenkronDurumu::calisiyor; }, 15000));
    // Stops the new run as well, so that none is under way when the fixture is torn down.
    screen->senkron()->durdur();
    EXPECT_TRUE(QTest::qWaitFor([&] { return durum() == UyapSenkronDurumu::durdu; }, 15000));
}

// Taps the save control twice with the clock standing still: the first save must succeed, and the
// second must fail without harming the first file.
TEST_F(PortalScreenTest, SavingThePageWritesAPrivateFile)
{
    ScriptedDialogs dialogs;
    QStringList openedFiles;
    // Records what would be opened, two entries per call: the path and the kind. No outside
    // program is started.
    setDosyaAciciSeam([&](const QString &path, const QString &kind) { openedFiles << path << kind; });
    // The seam outlives this test while its function refers to a local list, so it must be cleared
    // on each way out, a failed ASSERT included.
    const auto unset = qScopeGuard([] { setDosyaAciciSeam({}); });
    makeScreen();
    auto *save = screen->findChild<BarButton *>(u"uyap.kaydet"_s);
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isEnabled()); // not before the page was asked for
    loaded();
    ASSERT_TRUE(save->isEnabled());
    save->tap();
    // Waits for the message and for the end of saving. With the message alone, the next tap could
    // come while the first save is still busy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty() && !screen->kaydediliyor(); }, 15000));

    // The name is built from the clock's milliseconds. As nothing advances the clock, the second
    // save arrives at the same name.
    const QString path = folder->filePath(u"uyap-sayfa-%1.html"_s.arg(clock->now().toMSecsSinceEpoch()));
    EXPECT_EQ(dialogs.messages.first().text,
              u"Kaydedildi: "_s + path + u"\nPaylaşmadan önce müvekkil adı / TC kimlik no gibi kişisel bilgileri kontrol edin."_s);
    EXPECT_FALSE(dialogs.messages.first().isError);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), page->html);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(openedFiles, (QStringList{path, u"HTML"_s}));

    // A second save in the same millisecond does not overwrite the first; a folder that cannot
    // be made is reported.
    dialogs.messages.clear();
    save->tap();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.messages.isEmpty() && !screen->kaydediliyor(); }, 15000));
    EXPECT_TRUE(dialogs.messages.first().isError);
    EXPECT_TRUE(dialogs.messages.first().text.startsWith(u"Kaydedilemedi: "_s));
    // Closed and opened again so that the content is read from the start as it now is on disk.
    file.close();
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), page->html);
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(PortalScreenTest, SaveControlFollowsTheWindowWidth)
{
    // The switch is at 600 pixels: 599 shows the icon alone, 600 already shows the labelled
    // button. Both exist at each width, and exactly one is visible.
    for (const auto &[width, labelled] : std::vector<std::pair<int, bool>>{{599, false}, {600, true}, {1280, true}}) {
        SCOPED_TRACE(width);
        makeScreen(false, width);
        loaded();
        auto *wide = screen->findChild<BarButton *>(u"uyap.kaydet"_s);
        auto *icon = screen->findChild<KitIconButton *>(u"uyap.kaydetSimge"_s);
        EXPECT_EQ(wide->isVisible(), labelled);
        EXPECT_EQ(icon->isVisible(), !labelled);
        EXPECT_EQ(icon->toolTip(), u"Bu sayfayı kaydet"_s);
        // Ends this screen before the next is built. Assigning over it would build the new one
        // first, and two screens would share one page for a moment.
        screen.reset();
    }
}

TEST_F(PortalScreenTest, PadlockClosedOnlyForAnEncryptedAddress)
{
    makeScreen();
    loaded();
    auto *closed = screen->findChild<QWidget *>(u"uyap.kilit"_s);
    auto *open = screen->findChild<QWidget *>(u"uyap.acikKilit"_s);
    ASSERT_TRUE(closed && open);
    struct Case {
        QString address;
        bool closedShown;
        bool openShown;
    };
    // The screen opens on an https address, so the first case has to change both signs. The last
    // shows that a scheme in capitals is also recognised as unencrypted.
    const Case cases[] = {{u"http://avukat.uyap.gov.tr/giris"_s, false, true},
                          {u"https://avukat.uyap.gov.tr/giris"_s, true, false},
                          {u"HTTP://ornek.gov.tr/"_s, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        page->go(c.address);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed->isVisible() == c.closedShown; }));
        EXPECT_EQ(open->isVisible(), c.openShown);
    }
}

// Starting the browser holds the program for a while the first time: the page's bar and its
// progress sign are on the screen before it starts, not a window left black or half drawn.
TEST_F(PortalScreenTest, ShowsItsFrameAndProgressBeforeTheBrowserStarts)
{
    // Installed on the application, it sees the events of every widget and notes each object name
    // at its first paint. Returning false lets the event go on to its widget.
    struct Painted : QObject {
        QStringList seen;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && !seen.contains(o->objectName()))
                seen << o->objectName();
            return false;
        }
    } painted;
    QStringList atStart;
    qApp->installEventFilter(&painted);
    // Declared after `painted`, so it runs first on the way out and the application is not left
    // with a filter that no longer exists.
    const auto remove = qScopeGuard([&] { qApp->removeEventFilter(&painted); });
    tempo = UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs), {clock, clockSleep(clock), [](qint64) { return qint64(0); }});
    container.overrideWith(uyapTempoProvider, tempo);
    UyapGirisEkrani::Seams seams;
    seams.tarayiciYap = [this, &atStart, &painted] {
        // Copies the names at the moment the browser is asked for. Anything painted later is
        // missing from the copy, which is what proves the order.
        atStart = painted.seen;
        return std::static_pointer_cast<GomuluTarayici>(page);
    };
    seams.clock = clock;
    seams.kayitKlasoru = folder->path();
    seams.baslangic = QUrl(u"https://avukat.uyap.gov.tr/"_s);
    screen = std::make_unique<UyapGirisEkrani>(container, seams);
    screen->resize(1000, 700);
    screen->show();
    loaded();
    for (const char *name : {"uyap.cubuk", "uyap.adres", "uyap.yukleniyor"})
        EXPECT_TRUE(atStart.contains(QString::fromLatin1(name))) << name << " in " << atStart.join(u", "_s).toStdString();
}

TEST_F(PortalScreenTest, FailedSetUpShowsTheErrorAndRetries)
{
    page->failSetUp = true;
    makeScreen();
    ErrorView *error = nullptr;
    // The view is looked up on each turn because it may not exist yet. The lambda also leaves the
    // found pointer in `error` for the lines below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (error = screen->findChild<ErrorView *>(u"uyap.hata"_s)) && error->isVisible(); }, 15000));
    EXPECT_EQ(screen->baslangicHatasi(), u"Web tarayıcı bileşeni yüklenemedi: deneme"_s);
    EXPECT_FALSE(screen->yuklendi());
    const auto texts = error->findChildren<KitText *>();
    const bool shown = std::any_of(texts.begin(), texts.end(), [](KitText *t) {
        return t->text() == u"UYAP sayfası açılamadı.\n\nTeknik ayrıntı: Web tarayıcı bileşeni yüklenemedi: deneme"_s;
    });
    EXPECT_TRUE(shown);

    // Cleared before the click, since the retry calls kur() on this same page again.
    page->failSetUp = false;
    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->yuklendi(); }, 15000));
    EXPECT_FALSE(screen->baslangicHatasi().has_value());
    // One failed attempt and one retry. The address was opened once, because the failed set-up
    // never got as far as opening it.
    EXPECT_EQ(page->setUps, 2);
    EXPECT_EQ(page->opened.size(), 1);
    EXPECT_TRUE(page->gorunum()->isVisible());
}

// Uses the real ProcessBrowser with a helper program in place of the scripted page, so the process
// can be killed from outside.
TEST_F(PortalScreenTest, ABrowserProcessThatEndsShowsTheFailureAndStartsAgain)
{
    // Keeps each browser made, which shows whether a retry asks for another one and gives access
    // to the process ids.
    std::vector<std::shared_ptr<ProcessBrowser>> made;
    browserMaker = [&made] {
        ProcessBrowser::Options options;
        options.program = QString::fromUtf8(FAKE_BROWSER_HELPER);
        made.push_back(std::make_shared<ProcessBrowser>(options));
        return std::static_pointer_cast<GomuluTarayici>(made.back());
    };
    makeScreen();
    loaded();
    ASSERT_EQ(made.size(), 1u);
    const qint64 first = made[0]->processId();
    ASSERT_GT(first, 0);
    ::kill(pid_t(first), SIGKILL);
    ErrorView *error = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (error = screen->findChild<ErrorView *>(u"uyap.hata"_s)) && error->isVisible(); }, 15000));
    EXPECT_FALSE(screen->yuklendi());
    const auto texts = error->findChildren<KitText *>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](KitText *t) {
        return t->text() == u"UYAP sayfası açılamadı.\n\nTeknik ayrıntı: Tarayıcı beklenmedik biçimde kapandı (çöktü)."_s;
    }));

    QTest::mouseClick(error->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->yuklendi(); }, 15000));
    EXPECT_EQ(made.size(), 1u); // the same browser, a new process
    EXPECT_GT(made[0]->processId(), 0);
    EXPECT_NE(made[0]->processId(), first);
    EXPECT_TRUE(screen->tarayici()->gorunum()->isVisible());
    const qint64 second = made[0]->processId();
    // `made` still holds the browser, so the process must end because the screen closes it, not
    // because the last reference is gone. Its /proc entry disappears only once the process has
    // ended and been reaped.
    screen.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(u"/proc/%1"_s.arg(second)); }, 15000));
}

TEST_F(PortalScreenTest, LeavingWhileARunWaitsEndsItQuietly)
{
    makeScreen(true);
    loaded();
    page->setActivity(true, clock->now().addSecs(-60));
    check();
    ASSERT_TRUE(QTest::qWaitFor([&] { return durum() == UyapSenkronDurumu::calisiyor; }, 15000));
    // Keeps the run alive past the screen, so that its state can still be read afterwards.
    const std::shared_ptr<UyapPortalSenkronu> run = screen->senkron();
    screen.reset();
    EXPECT_TRUE(page->kapali());
    // The run notices at its next turn of the pacer and ends without calling the gone screen.
    EXPECT_TRUE(QTest::qWaitFor([&] { return run->durum() != UyapSenkronDurumu::calisiyor; }, 15000));
    EXPECT_EQ(run->addListener([] {}), 0); // disposed: takes no listeners any more
    page->go(u"https://avukat.uyap.gov.tr/sonra"_s); // an address after closing goes nowhere
    // Gives late events time to arrive while the test is still running, so a call into the
    // destroyed screen would show up here.
    QTest::qWait(30);
}

} // namespace
