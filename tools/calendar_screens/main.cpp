// Shows the calendar pages against the demo office in the home shell's frames and saves what
// they look like: the busy month at 1280 and 700 px, a selected day, a colleague's calendar, a
// failed month, each form (with failed checks) and the sharing page with its sheets, in the light
// and the dark appearance.
// Usage: kovnel-calendar-screens OUTDIR [HEIGHT] [USER]   (under Xvfb or with QT_QPA_PLATFORM=offscreen;
// USER is the demo office's user id, 1 by default)
#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/form_manners.h"
#include "app/data/api/session_store.h"
#include "app/data/calendar_providers.h"
#include "app/data/home_providers.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/calendar/calendar_routes.h"
#include "app/features/calendar/unified_calendar_screen.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/routing/route_registry.h"
#include "app/routing/router.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Signs one demo user in against a fake office server, then drives the calendar pages through a
// fixed tour and saves a PNG at each stop. The tour runs twice, light then dark: the page lambda
// navigates, waitFor runs the event loop until the providers have settled, and shot resizes and
// grabs the window. Both passes share one server, container, router and window, so a stop that
// changes the calendar's owner, plants a server fault or opens a sheet has to undo it before the
// next. The exit status is 1 when setup fails, otherwise the number of pictures that could not be
// saved.
bool waitFor(const std::function<bool()> &pred, int ms = 8000) { return QTest::qWaitFor(pred, ms); }

// Taking the shared pointer by value keeps the controller alive while the coroutine is suspended.
// The flag is set only after the await returns, so if restore() throws it stays false and main
// gives up when its 8 second wait runs out. The flag must outlive the coroutine.
QCoro::Task<> restore(std::shared_ptr<AuthController> auth, bool *done)
{
    co_await auth->restore();
    *done = true;
}

// Sheets are top-level windows, so they are searched for among the application's widgets rather
// than under the main window. Hidden dialogs are skipped, and the result is null when none is
// showing.
QDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    fake::FakeOfficeServer server;
    if (server.start() <= 0)
        return 1;
    // Set before any provider is read, so code that looks the address up later finds the demo
    // server.
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    auto secrets = std::make_shared<test::MemorySecretStore>();
    const long long user = argc > 3 ? QString::fromLocal8Bit(argv[3]).toLongLong() : 1;
    // The tokens go into the store before the session is restored, which is what lets the run
    // start signed in without a login page.
    const auto [access, refresh] = server.issueTokens(user);
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    ProviderContainer c;
    c.overrideWith(sessionStoreProvider,
                   std::make_shared<SessionStore>(secrets, std::make_shared<test::MemoryPreferenceStore>()));
    c.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
    bool restored = false;
    // The detached restore needs a running event loop to finish; the waitFor below supplies it.
    startDetached(restore(c.read(authControllerProvider), &restored), u"Oturum açılamadı: "_s);
    if (!waitFor([&] { return restored; }))
        return 1;

    // The lambdas below capture this pointer by value. The container is declared before the
    // registry and the router, so it is destroyed after them.
    ProviderContainer *pc = &c;
    RouteRegistry registry(c, homePageFrames(c));
    registerCalendarRoutes(registry);
    // The tab list is copied into the lambda here, after the calendar routes were registered, so
    // later additions to the registry would not reach the home screen.
    registry.add(u"/"_s, [pc, tabs = registry.tabs()](const RouteState &) -> QWidget * { return new HomeScreen(*pc, tabs); });
    const std::vector<RouteDef> routes = registry.routes();
    Router router(routes, [pc] { return pc->read(authControllerProvider)->state(); },
                  [](const RouteState &) { return new QLabel(u"yok"_s); });
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(router.view());
    window.show();

    int failures = 0;
    const int height = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 900;
    // The wait after the resize gives layouts and transitions time to settle before the grab. A
    // failed save is counted and the tour goes on.
    auto shot = [&](const QString &name, int width) {
        window.resize(width, height);
        QTest::qWait(450);
        const QString file = QDir(out).filePath(name + u".png"_s);
        QPixmap pixmap = window.grab();
        if (QDialog *d = openDialog()) { // a sheet over the page, drawn where it stands
            QPainter p(&pixmap);
            p.fillRect(pixmap.rect(), QColor(0, 0, 0, 90));
            // grab() draws only the window's own widgets, so the sheet is painted in by hand. Its
            // position is on the screen and has to be mapped: with the window at (100, 50), a
            // sheet at (300, 200) is drawn at (200, 150).
            p.drawPixmap(window.mapFromGlobal(d->pos()), d->grab());
        }
        if (!pixmap.save(file))
            ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(file));
    };
    auto page = [&](const QString &location, std::any extra = {}) {
        // What the forms were given for their pictures is not kept: leave them without asking.
        for (auto *changes : router.view()->findChildren<UnsavedChanges *>())
            changes->release();
        // Each stop starts from the calendar and pushes its page on top, so pages do not pile up
        // from one stop to the next.
        router.go(u"/takvim"_s);
        if (location != u"/takvim")
            router.push(location, std::move(extra));
        QTest::qWait(300);
    };
    // The name may belong to a push button or to a Tappable; when neither is on the current page,
    // only the wait happens.
    auto click = [&](const QString &name) {
        if (auto *b = router.currentPage()->findChild<QPushButton *>(name))
            b->click();
        else if (auto *t = router.currentPage()->findChild<Tappable *>(name))
            t->tap();
        QTest::qWait(200);
    };

    for (const bool dark : {false, true}) {
        AppTheme::applyMode(app, dark);
        const QString mode = dark ? u"-dark"_s : u"-light"_s;
        c.set(calendarOwnerProvider, std::optional<qint64>());
        router.go(u"/"_s); // the home shell's own "Takvim" tab
        c.set(homeTabProvider, u"Takvim"_s);
        waitFor([&] { return c.read(calendarViewProvider).isData(); });
        shot(u"home-tab-1280"_s + mode, 1280);
        page(u"/takvim"_s);
        waitFor([&] { return c.read(calendarViewProvider).isData(); });
        shot(u"calendar-1280"_s + mode, 1280);
        shot(u"calendar-700"_s + mode, 700);
        if (auto *screen = router.currentPage()->findChild<UnifiedCalendarScreen *>())
            screen->tapDay(QDate::currentDate().addDays(2));
        shot(u"calendar-day-1280"_s + mode, 1280);

        c.set(calendarOwnerProvider, std::optional<qint64>(2));
        page(u"/takvim"_s);
        waitFor([&] { return c.read(calendarViewProvider).isData(); });
        shot(u"calendar-colleague-1280"_s + mode, 1280);
        shot(u"calendar-colleague-700"_s + mode, 700);
        page(u"/takvim/randevu/yeni"_s);
        shot(u"entry-colleague-1280"_s + mode, 1280);
        shot(u"entry-colleague-700"_s + mode, 700);
        c.set(calendarOwnerProvider, std::optional<qint64>());

        // The fault has to stand before the provider is invalidated, so that the reload meets the
        // 503. Afterwards the fault is cleared and the provider invalidated again, or the later
        // stops would still show the error.
        server.setFault("GET", "/api/calendar", {.status = 503, .body = R"({"title":"Sunucu şu an yanıt veremiyor."})"});
        c.invalidate(calendarViewProvider);
        page(u"/takvim"_s);
        waitFor([&] { return c.read(calendarViewProvider).isError(); });
        shot(u"calendar-error-700"_s + mode, 700);
        server.clearFaults();
        c.invalidate(calendarViewProvider);

        page(u"/takvim"_s);
        waitFor([&] { return c.read(calendarViewProvider).isData(); });
        click(u"calendar.add"_s);
        shot(u"calendar-addsheet-700"_s + mode, 700);
        // A sheet left open would be painted over the pictures that follow.
        if (QDialog *d = openDialog())
            d->reject();

        page(u"/hearings/new"_s);
        if (auto *title = router.currentPage()->findChild<QLineEdit *>(u"hearingForm.title"_s))
            title->setText(u"ab"_s);
        click(u"hearingForm.submit"_s);
        shot(u"hearing-new-1280"_s + mode, 1280);
        shot(u"hearing-new-700"_s + mode, 700);
        Hearing h;
        // Takes the first hearing with this source; without one, the edit form gets a default
        // Hearing.
        server.withOffice([&](fake::DemoOffice &o) {
            for (const auto &j : o.hearings)
                if (j["source"] == "UyapAktarim") {
                    h = Hearing::fromJson(Json::parse(j.dump()));
                    break;
                }
        });
        page(u"/hearings/edit"_s, h);
        shot(u"hearing-edit-1280"_s + mode, 1280);
        shot(u"hearing-edit-700"_s + mode, 700);

        // The day is passed as ISO text at midnight, three days ahead: on 10 March 2025 it is
        // 2025-03-13T00:00:00.
        page(u"/takvim/randevu/yeni?gun="_s + QDateTime(QDate::currentDate().addDays(3), QTime(0, 0)).toString(Qt::ISODate));
        click(u"entryForm.submit"_s);
        shot(u"entry-new-1280"_s + mode, 1280);
        shot(u"entry-new-700"_s + mode, 700);
        CalendarEvent e;
        // Named: the loop would otherwise walk the events of a value already gone.
        const auto view = c.read(calendarViewProvider);
        for (const auto &ev : view.value().events)
            if (ev.source == CalendarEventSource::randevu && ev.caseId) {
                e = ev;
                break;
            }
        page(u"/takvim/randevu/"_s + QString::number(e.sourceId), e);
        shot(u"entry-readonly-700"_s + mode, 700);

        page(u"/takvim/paylasim"_s);
        // The page draws from two providers, and both must have data before the picture.
        waitFor([&] { return c.read(calendarSharingProvider).isData() && c.read(calendarFeedProvider).isData(); });
        shot(u"sharing-1280"_s + mode, 1280);
        shot(u"sharing-700"_s + mode, 700);
        click(u"sharing.add"_s);
        waitFor([&] { return openDialog() != nullptr; });
        shot(u"sharing-sheet-700"_s + mode, 700);
        if (QDialog *d = openDialog())
            d->reject();
        // Gives the closed sheet time to go before the next appearance begins.
        QTest::qWait(200);
    }
    server.stop();
    return failures;
}
