// The portal screen on an X server, with and without a window manager, checked from outside
// the program: the page's window in the server's window tree (mapped, inside the program's
// window, never a window of its own) and the fake portal's page on the server's screen, through
// resizes, a reload, the page's window made anew, closing and opening again; the keyboard in
// the page and back; and what the screen offers when the helper's window never shows.

#include "app/data/court_sync_providers.h"
#include "app/data/session_providers.h"
#include "app/features/courtsync/portal/uyap_tempo_provider.h"
#include "app/features/courtsync/process_browser.h"
#include "app/features/courtsync/uyap_giris_ekrani.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_labels.h"
#include "testserver/fake_uyap_portal.h"
#include "tests/courtsync/x11/x11_session.h"
#include "tests/data/api_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <csignal>
#include <set>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

constexpr int kWait = 90000; // for the web engine's start on a loaded machine

const QColor kPortalHeader(0x8b, 0x1c, 0x24); // the fake portal's header band
const QColor kFakePage(0x2e, 0x7d, 0x5a);     // the stand-in helper's page window

bool near(QRgb a, const QColor &b)
{
    return std::abs(qRed(a) - b.red()) <= 3 && std::abs(qGreen(a) - b.green()) <= 3 && std::abs(qBlue(a) - b.blue()) <= 3;
}

// The share of a row of `image` in colour `c`.
double rowShare(const QImage &image, int y, const QColor &c)
{
    if (image.isNull() || y < 0 || y >= image.height())
        return 0;
    int hits = 0;
    for (int x = 0; x < image.width(); ++x)
        hits += near(image.pixel(x, y), c);
    return double(hits) / image.width();
}

// The test's children that run `program` (by the name of their executable).
std::vector<pid_t> childrenRunning(const QString &program)
{
    std::vector<pid_t> found;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (comm) state ppid ...: comm may hold spaces, the last ')' ends it
        const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (rest.size() < 2 || rest[1].toLongLong() != ::getpid())
            continue;
        if (QFileInfo(QFile::symLinkTarget(u"/proc/%1/exe"_s.arg(pid))).fileName() == program)
            found.push_back(pid);
    }
    return found;
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Where the page's window stands, seen from outside the program.
struct PageLook {
    bool shown = false;
    QString why; // what is not right yet
    quint32 window = 0;
};

class PortalOnX11 : public ApiFixture {
protected:
    void SetUp() override
    {
        ApiFixture::SetUp();
        ASSERT_TRUE(probe.connected());
        probe.watchRoot();
        signIn();
        container.overrideWith(sessionStoreProvider, session);
        container.overrideWith(courtSyncRepositoryProvider, std::make_shared<CourtSyncRepository>(client));
        tempo = UyapTempo::create(std::make_shared<TercihTempoKaydi>(prefs));
        container.overrideWith(uyapTempoProvider, tempo);
        server.withOffice([this](fake::DemoOffice &o) { portal.seedFrom(o); });
        ASSERT_GT(portal.start(), 0);
    }
    void TearDown() override
    {
        frame.reset();
        wm.stop();
        ApiFixture::TearDown();
    }

    void startWindowManager()
    {
        ASSERT_TRUE(wm.start(QDir::temp().filePath(u"kovnel-test-openbox-%1.log"_s.arg(::getpid()))))
            << "openbox did not start (is it installed?)";
    }

    // The screen in a window of its own, under a field of the program's own.
    void openScreen(UyapGirisEkrani::Seams seams = {}, QSize size = {1280, 800})
    {
        seams.yoklamaAraligi = std::chrono::hours(1); // no run: this is about the page's window
        seams.baslangic = QUrl(QString::fromStdString(portal.baseUrl()) + u"/"_s);
        seams.kayitKlasoru = folder.path();
        frame = std::make_unique<QWidget>();
        frame->setWindowTitle(u"Kovnel"_s);
        auto *column = new QVBoxLayout(frame.get());
        column->setContentsMargins(0, 0, 0, 0);
        field = new QLineEdit(frame.get());
        field->setObjectName(u"test.alan"_s);
        column->addWidget(field);
        screen = new UyapGirisEkrani(container, seams, frame.get());
        column->addWidget(screen, 1);
        frame->resize(size);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get(), kWait));
    }

    QWidget *paneWidget() const { return ownPane ? ownPane.data() : screen ? screen->tarayici()->gorunum() : nullptr; }
    QRect paneOnScreen() const
    {
        QWidget *pane = paneWidget();
        if (!pane || !pane->isVisible())
            return {};
        return QRect(pane->mapToGlobal(QPoint(0, 0)), pane->size());
    }

    // The page's window of `pid` as the server has it, and what the screen shows in the pane.
    PageLook look(pid_t pid, const QColor &page)
    {
        PageLook l;
        const QRect pane = paneOnScreen();
        if (pane.isEmpty()) {
            l.why = u"the pane is not shown"_s;
            return l;
        }
        const quint32 top = quint32(frame->winId());
        int inside = 0;
        for (const XWindowInfo &w : probe.windows()) {
            if (w.pid != pid || w.overrideRedirect || !w.mapped)
                continue;
            // A mapped window of the helper anywhere but inside the program's window would be a
            // window of its own on the desktop (or one a window manager has framed).
            if (!probe.within(w.id, top)) {
                l.why = u"a window of the helper outside the program's window: %1 at %2,%3"_s.arg(w.id).arg(w.onRoot.x()).arg(w.onRoot.y());
                return l;
            }
            if (!w.viewable)
                continue;
            ++inside;
            l.window = w.id;
            if (w.onRoot != pane) {
                l.why = u"the page's window stands at %1,%2 %3x%4, the pane at %5,%6 %7x%8"_s.arg(w.onRoot.x())
                            .arg(w.onRoot.y())
                            .arg(w.onRoot.width())
                            .arg(w.onRoot.height())
                            .arg(pane.x())
                            .arg(pane.y())
                            .arg(pane.width())
                            .arg(pane.height());
                return l;
            }
        }
        if (inside != 1) {
            l.why = u"%1 viewable page windows in the program's window"_s.arg(inside);
            return l;
        }
        // The page's top rows, edge to edge of the pane.
        const QImage shot = probe.grab(pane);
        const double share = rowShare(shot, 4, page);
        if (share < 0.97) {
            l.why = u"the pane's top row is %1% the page's colour (first pixel %2)"_s.arg(int(share * 100)).arg(
                shot.isNull() ? u"none"_s : QColor(shot.pixel(0, 4)).name());
            return l;
        }
        l.shown = true;
        return l;
    }

    // Every time a window of `pid` was a window of its own on the desktop: mapped on the root
    // window, or moved from it anywhere but into a window of this program (a window manager's
    // frame). Its page window may only ever go from the root window into the program's.
    QString outside(pid_t pid)
    {
        QStringList seen;
        for (const RootChange &c : probe.rootChanges()) {
            if (c.pid != pid || c.overrideRedirect)
                continue;
            if (!c.reparented)
                seen << u"window %1 mapped on the root window"_s.arg(c.window);
            else if (c.parentPid != ::getpid())
                seen << u"window %1 moved into window %2 (not the program's)"_s.arg(c.window).arg(c.parent);
        }
        return seen.join(u"; "_s);
    }

    // The windows of other programs moved from the root window into one of this program's.
    std::set<quint32> movedIntoTheProgram()
    {
        std::set<quint32> moved;
        for (const RootChange &c : probe.rootChanges())
            if (c.reparented && c.parentPid == ::getpid() && c.pid != ::getpid())
                moved.insert(c.window);
        return moved;
    }

    // Waits until the page shows; the reason when it does not.
    ::testing::AssertionResult pageShows(pid_t pid, const QColor &page = kPortalHeader)
    {
        PageLook l;
        const bool shown = QTest::qWaitFor(
            [&] {
                l = look(pid, page);
                return l.shown;
            },
            kWait);
        if (shown)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << l.why.toStdString();
    }

    pid_t helper()
    {
        std::vector<pid_t> running;
        (void)QTest::qWaitFor(
            [&] {
                running = childrenRunning(u"kovnel-browser"_s);
                return !running.empty();
            },
            kWait);
        return running.size() == 1 ? running.front() : 0;
    }

    // Closing the screen ends the helper, and its windows with it.
    void closeAndExpectTheHelperGone(pid_t pid)
    {
        EXPECT_EQ(outside(pid), QString());
        frame.reset();
        screen = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, kWait)) << "the helper still runs";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (const XWindowInfo &w : probe.windows())
                    if (w.pid == pid)
                        return false;
                return true;
            },
            kWait))
            << "a window of the helper is left";
    }

    QString pageText(const QString &script)
    {
        try {
            return runTask(screen->tarayici()->metin(script));
        } catch (const std::exception &) {
            return {};
        }
    }

    XProbe probe;
    WindowManager wm;
    fake::FakeUyapPortal portal;
    std::shared_ptr<UyapTempo> tempo;
    ProviderContainer container;
    QTemporaryDir folder;
    std::unique_ptr<QWidget> frame;
    QLineEdit *field = nullptr;
    UyapGirisEkrani *screen = nullptr;
    QPointer<QWidget> ownPane; // instead of the screen's
};

class PortalPageOnX11 : public PortalOnX11, public ::testing::WithParamInterface<bool> {};

// The whole life of the page with the real helper: it shows inside the pane, follows the
// pane's size, survives a reload, takes the keyboard and gives it back, and goes with the
// screen; a second screen shows it again.
TEST_P(PortalPageOnX11, ShowsFollowsTheScreenAndEndsWithIt)
{
    if (GetParam())
        startWindowManager();
    openScreen();
    pid_t pid = helper();
    ASSERT_NE(pid, 0);
    ASSERT_TRUE(pageShows(pid));

    {
        SCOPED_TRACE("narrower and shorter");
        frame->resize(700, 620);
        EXPECT_TRUE(pageShows(pid));
    }
    {
        SCOPED_TRACE("reloaded");
        const size_t before = portal.requestsTo("/").size();
        QTest::mouseClick(screen->findChild<QWidget *>(u"uyap.yenile"_s), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return portal.requestsTo("/").size() > before; }, kWait));
        EXPECT_TRUE(pageShows(pid));
    }
    {
        SCOPED_TRACE("the keyboard in the page and back in the program");
        frame->resize(1280, 800);
        ASSERT_TRUE(pageShows(pid));
        const QStringList box = pageText(u"(function(){var r=document.getElementById('tckn').getBoundingClientRect();"
                                         "return [Math.round(r.left+r.width/2),Math.round(r.top+r.height/2)].join(',');})()"_s)
                                    .split(u',');
        ASSERT_EQ(box.size(), 2);
        const QPoint at = paneOnScreen().topLeft() + QPoint(box[0].toInt(), box[1].toInt());
        ASSERT_EQ(QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(at.x()), QString::number(at.y()),
                                                   u"click"_s, u"1"_s}),
                  0);
        // Typed keys go where the keyboard is; the page's field fills only once it has it.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QProcess::execute(u"xdotool"_s, {u"type"_s, u"1"_s});
                return pageText(u"document.getElementById('tckn').value"_s).startsWith(u"1"_s);
            },
            kWait));
        const QPoint fieldAt = field->mapToGlobal(field->rect().center());
        ASSERT_EQ(QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--sync"_s, QString::number(fieldAt.x()),
                                                   QString::number(fieldAt.y()), u"click"_s, u"1"_s}),
                  0);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                QProcess::execute(u"xdotool"_s, {u"type"_s, u"a"_s});
                return field->text().contains(u'a');
            },
            kWait));
    }

    closeAndExpectTheHelperGone(pid);

    SCOPED_TRACE("opened again");
    openScreen();
    pid = helper();
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(pageShows(pid));
    closeAndExpectTheHelperGone(pid);
}

// The page's window as the page first draws: the helper has the socket before it has a page, so
// its window exists before the page's first GL frame, for which it is made anew under a new id
// (as a top-level window, by Qt). The new one is inside the program's window as the old one was.
TEST_F(PortalOnX11, PageWindowMadeAnewStaysInside)
{
    startWindowManager();
    ProcessBrowser::Options options;
    options.program = browserHelperIn(QCoreApplication::applicationDirPath());
    ASSERT_FALSE(options.program.isEmpty());
    auto browser = std::make_shared<ProcessBrowser>(options);
    browser->kur();
    frame = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(frame.get());
    column->setContentsMargins(0, 0, 0, 0);
    ownPane = browser->gorunum();
    column->addWidget(ownPane);
    frame->resize(1000, 700);
    frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser->pageWindowShown(); }, kWait));
    const pid_t pid = pid_t(browser->processId());

    browser->ac(QUrl(QString::fromStdString(portal.baseUrl()) + u"/"_s));
    PageLook l;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            l = look(pid, kPortalHeader);
            return l.shown;
        },
        kWait))
        << l.why.toStdString();
    // Each page window went from the root window into the program's as soon as it was made (the
    // server told the probe of each move, whenever the probe looked): the first, made for the
    // socket, and the one made for the page's first frame.
    const std::set<quint32> moved = movedIntoTheProgram();
    EXPECT_GE(moved.size(), 2u) << "the page's window was not made anew; this case is not tried";
    EXPECT_EQ(moved.count(l.window), 1u);
    EXPECT_EQ(outside(pid), QString());
    browser->kapat();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, kWait));
}

// The program's side with a stand-in helper whose page window is a plain one: fitted to the pane
// as the pane changes, followed when it is made anew, and not counted as shown while unmapped.
TEST_F(PortalOnX11, PageWindowIsFittedAndFollowedWhenMadeAnew)
{
    startWindowManager();
    ProcessBrowser::Options options;
    options.program = QString::fromUtf8(FAKE_BROWSER_HELPER);
    auto browser = std::make_shared<ProcessBrowser>(options);
    browser->kur();
    frame = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(frame.get());
    column->setContentsMargins(0, 0, 0, 0);
    ownPane = browser->gorunum();
    column->addWidget(ownPane);
    frame->resize(900, 600);
    frame->show();
    const pid_t pid = pid_t(browser->processId());
    ASSERT_TRUE(pageShows(pid, kFakePage));
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->pageWindowShown(); }, kWait)); // told on its own connection
    const quint32 before = look(pid, kFakePage).window;

    frame->resize(640, 480);
    EXPECT_TRUE(pageShows(pid, kFakePage));
    frame->resize(1100, 700);
    EXPECT_TRUE(pageShows(pid, kFakePage));

    EXPECT_EQ(runTask(browser->metin(u"pencere:yeniden"_s)), u"yanıt:pencere:yeniden"_s);
    PageLook l;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            l = look(pid, kFakePage);
            return l.shown && l.window != before;
        },
        kWait))
        << l.why.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser->pageWindowShown(); }, kWait));
    frame->resize(700, 500);
    EXPECT_TRUE(pageShows(pid, kFakePage));
    EXPECT_EQ(outside(pid), QString());
}

// A helper whose page window does not show in time is a helper that failed: it is ended and
// its failure is told, as for one that ended by itself.
TEST_F(PortalOnX11, PageWindowThatDoesNotShowIsAFailure)
{
    struct Case {
        const char *name;
        QStringList arguments;
        QString script; // run once the window has shown
    };
    const std::vector<Case> cases = {
        {"made but never mapped", {u"never-map"_s}, {}},
        {"unmapped for good after it showed", {}, u"pencere:gizle"_s},
    };
    startWindowManager();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProcessBrowser::Options options;
        options.program = QString::fromUtf8(FAKE_BROWSER_HELPER);
        options.arguments = c.arguments;
        options.showWithin = std::chrono::milliseconds(300);
        auto browser = std::make_shared<ProcessBrowser>(options);
        std::optional<QString> failure;
        browser->setFailureListener([&](const QString &why) { failure = why; });
        browser->kur();
        frame = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(frame.get());
        column->setContentsMargins(0, 0, 0, 0);
        ownPane = browser->gorunum();
        column->addWidget(ownPane);
        frame->resize(800, 600);
        frame->show();
        const pid_t pid = pid_t(browser->processId());
        if (!c.script.isEmpty()) {
            ASSERT_TRUE(pageShows(pid, kFakePage));
            EXPECT_FALSE(failure);
            runTask(browser->metin(c.script));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return failure.has_value(); }, kWait));
        EXPECT_EQ(*failure, u"Sayfanın penceresi zamanında gösterilemedi."_s);
        EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, kWait)) << "the helper still runs";
        frame.reset();
    }
}

// When the helper cannot show the page, the screen says so and offers the browser inside the
// program, which then shows the portal's page in the pane; the helper is gone by then.
TEST_F(PortalOnX11, HelperThatCannotShowOffersTheBrowserInsideTheProgram)
{
    startWindowManager();
    UyapGirisEkrani::Seams seams;
    seams.tarayiciYap = [] {
        ProcessBrowser::Options options;
        options.program = QString::fromUtf8(FAKE_BROWSER_HELPER);
        options.arguments = {u"never-map"_s};
        options.showWithin = std::chrono::milliseconds(300);
        return std::make_shared<ProcessBrowser>(options);
    };
    seams.icTarayiciYap = [] { return webTarayiciKutuphanedenYukle(); };
    openScreen(seams);
    std::vector<pid_t> stand;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            stand = childrenRunning(QFileInfo(QString::fromUtf8(FAKE_BROWSER_HELPER)).fileName());
            return !stand.empty();
        },
        kWait));

    QWidget *error = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            error = screen->findChild<QWidget *>(u"uyap.hata"_s);
            return error && error->isVisible();
        },
        kWait));
    QStringList texts;
    for (const KitText *t : error->findChildren<KitText *>())
        texts << t->text();
    EXPECT_TRUE(texts.join(u'\n').contains(u"UYAP sayfası açılamadı.\n\nTeknik ayrıntı: Sayfanın penceresi zamanında gösterilemedi."_s))
        << texts.join(u" | "_s).toStdString();
    EXPECT_TRUE(texts.join(u'\n').contains(u"Sayfayı programın içindeki tarayıcıyla açabilirsiniz."_s));
    auto *inside = screen->findChild<QPushButton *>(u"uyap.programIcinde"_s);
    ASSERT_TRUE(inside && inside->isVisible());
    EXPECT_EQ(inside->text(), u"Program içinde aç"_s);
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(stand.front()); }, kWait));

    QTest::mouseClick(inside, Qt::LeftButton);
    // The page now draws in the program's own window: seen on the screen inside the pane.
    QString why;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QRect pane = paneOnScreen();
            if (pane.isEmpty() || !screen->yuklendi()) {
                why = u"no pane"_s;
                return false;
            }
            const double share = rowShare(probe.grab(pane), 4, kPortalHeader);
            why = u"top row %1% the page's colour"_s.arg(int(share * 100));
            return share >= 0.97;
        },
        kWait))
        << why.toStdString();
    EXPECT_EQ(screen->sayfaAdresi(), QString::fromStdString(portal.baseUrl()) + u"/"_s);
    EXPECT_TRUE(childrenRunning(QFileInfo(QString::fromUtf8(FAKE_BROWSER_HELPER)).fileName()).empty());
    EXPECT_FALSE(screen->findChild<QPushButton *>(u"uyap.programIcinde"_s) &&
                 screen->findChild<QPushButton *>(u"uyap.programIcinde"_s)->isVisible());
}

// The offer comes with every way the helper can fail, and only where there is a browser inside
// the program to offer.
TEST_F(PortalOnX11, OfferFollowsTheHelpersFailure)
{
    struct Case {
        const char *name;
        QStringList arguments;
        QString program; // empty: the stand-in
        bool inside;     // a browser inside the program exists
        QString detail;
        std::chrono::milliseconds readyWithin{std::chrono::seconds(60)};
    };
    const std::vector<Case> cases = {
        {"ends at once", {u"exit-early"_s}, {}, true, u"Tarayıcı beklenmedik biçimde kapandı (çıkış kodu 1)."_s},
        {"never ready", {u"never-ready"_s}, {}, true, u"Tarayıcı zamanında açılmadı."_s, std::chrono::milliseconds(300)},
        {"cannot be started", {}, u"/bin/sh-olmayan-program"_s, true, u"Web tarayıcı bileşeni bulunamadı: /bin/sh-olmayan-program"_s},
        {"page window never shows, nothing to offer", {u"never-map"_s}, {}, false, u"Sayfanın penceresi zamanında gösterilemedi."_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UyapGirisEkrani::Seams seams;
        seams.tarayiciYap = [c] {
            ProcessBrowser::Options options;
            options.program = c.program.isEmpty() ? QString::fromUtf8(FAKE_BROWSER_HELPER) : c.program;
            options.arguments = c.arguments;
            options.readyWithin = c.readyWithin;
            options.showWithin = std::chrono::milliseconds(300);
            return std::make_shared<ProcessBrowser>(options);
        };
        if (c.inside)
            seams.icTarayiciYap = [] { return std::shared_ptr<GomuluTarayici>(); };
        openScreen(seams, {900, 700});
        QWidget *error = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                error = screen->findChild<QWidget *>(u"uyap.hata"_s);
                return error && error->isVisible();
            },
            kWait));
        QStringList texts;
        for (const KitText *t : error->findChildren<KitText *>())
            texts << t->text();
        EXPECT_TRUE(texts.join(u'\n').contains(u"Teknik ayrıntı: "_s + c.detail)) << texts.join(u" | "_s).toStdString();
        auto *inside = screen->findChild<QPushButton *>(u"uyap.programIcinde"_s);
        EXPECT_EQ(inside != nullptr && inside->isVisible(), c.inside);
        EXPECT_TRUE(screen->findChild<QPushButton *>(u"retry"_s) != nullptr);
        frame.reset();
        screen = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowManager, PortalPageOnX11, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &p) { return p.param ? "Openbox" : "None"; });

} // namespace
