// Shows the case and client screens of the home shell against the demo office and saves what
// they look like: both tabs at 1280 and 700 px, a client's page (full, without cases, failed), the
// two forms with a failed check, the case form's client picker, an empty and a failed list, in the
// light and the dark appearance.
// Usage: kovnel-record-screens OUTDIR   (under Xvfb or with QT_QPA_PLATFORM=offscreen)
#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/form_manners.h"
#include "app/widgets/kit_base.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/cases/case_routes.h"
#include "app/features/clients/client_routes.h"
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
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Keeps the event loop running while it waits, so requests and coroutines get on. It returns false
// when the time is up; after sign-in the result is ignored, and a late page is pictured as it
// stands.
bool waitFor(const std::function<bool()> &pred, int ms = 8000) { return QTest::qWaitFor(pred, ms); }

// The shared pointer keeps the controller alive while restore() is suspended. The flag is raised
// after it, so a failed restore shows up in main as a timeout.
QCoro::Task<> restore(std::shared_ptr<AuthController> auth, bool *done)
{
    co_await auth->restore();
    *done = true;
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
    // Comes after start(), which gives the server its address, and before the container that the
    // program's objects are read from.
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    auto secrets = std::make_shared<test::MemorySecretStore>();
    const auto [access, refresh] = server.issueTokens(1);
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    ProviderContainer c;
    // Both overrides have to stand before the controller is first read, or it would be built over
    // the default stores.
    c.overrideWith(sessionStoreProvider,
                   std::make_shared<SessionStore>(secrets, std::make_shared<test::MemoryPreferenceStore>()));
    c.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
    bool restored = false;
    startDetached(restore(c.read(authControllerProvider), &restored), u"Oturum açılamadı: "_s);
    if (!waitFor([&] { return restored; }))
        return 1;

    // The program's own pages of the two features, in the home shell's frames.
    ProviderContainer *pc = &c;
    RouteRegistry registry(c, homePageFrames(c));
    registerCaseRoutes(registry);
    registerClientRoutes(registry);
    // Registered after the feature routes because the tabs are copied into the lambda here; later
    // additions would not reach the home screen.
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
    // The name "cases-1280-light" becomes cases-1280-light.png. A failed save adds to the count
    // that main returns, and the run goes on.
    auto shot = [&](const QString &name, int width) {
        window.resize(width, 860);
        QTest::qWait(400);
        const QString file = QDir(out).filePath(name + u".png"_s);
        if (!window.grab().save(file))
            ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(file));
    };
    // Returns to the home route first, since a client page or form from the round before may still
    // be on top, and then picks the tab by its key.
    auto tab = [&](const QString &key) {
        router.go(u"/"_s);
        c.set(homeTabProvider, key);
    };
    for (const bool dark : {false, true}) {
        AppTheme::applyMode(app, dark);
        const QString mode = dark ? u"-dark"_s : u"-light"_s;
        // Both searches are cleared so that the lists start unfiltered in either appearance.
        c.set(caseSearchProvider, QString());
        c.set(clientSearchProvider, QString());
        tab(u"Dosyalar"_s);
        // The counts are read apart from the list, so both must have arrived for a full picture.
        waitFor([&] { return c.read(caseListProvider).isData() && c.read(caseCountsProvider).isData(); });
        shot(u"cases-1280"_s + mode, 1280);
        shot(u"cases-1100"_s + mode, 1100);
        shot(u"cases-700"_s + mode, 700);
        // The empty list is reached through a search text, with the server answering normally.
        c.set(caseSearchProvider, u"bulunmayan dosya"_s);
        waitFor([&] { return c.read(caseListProvider).isData(); });
        shot(u"cases-empty-1280"_s + mode, 1280);
        // The fault comes first and the invalidate second: dropping the loaded list makes it load
        // again, and that request then meets the 503.
        server.setFault("GET", "/api/cases", {.status = 503, .body = R"({"title":"Sunucu şu an yanıt veremiyor."})"});
        c.invalidate(caseListProvider);
        waitFor([&] { return c.read(caseListProvider).isError(); });
        shot(u"cases-error-1280"_s + mode, 1280);
        // Faults are cleared before the search is reset, so the list that the reset asks for gets
        // a normal answer.
        server.clearFaults();
        c.set(caseSearchProvider, QString());

        tab(u"Müvekkiller"_s);
        waitFor([&] { return c.read(clientListProvider).isData(); });
        shot(u"clients-1280"_s + mode, 1280);
        shot(u"clients-1100"_s + mode, 1100);
        shot(u"clients-700"_s + mode, 700);

        // a client's page: one with many cases and documents (top and bottom), one with none, a failure
        auto clientPage = [&](const QString &id, const QString &name, bool bottom) {
            router.go(u"/clients/"_s + id);
            // The same id makes the path and the provider's key, so the wait follows the data of
            // the page just opened. An error also ends the wait; otherwise the failing client
            // would use up the full 8 seconds.
            const auto detail = clientDetailProvider(id.toLongLong());
            waitFor([&] { return c.read(detail).isData() || c.read(detail).isError(); });
            for (const int width : {1280, 700}) {
                shot(name + u"-"_s + QString::number(width) + mode, width);
                // Looked up again for each width, as the page may have been rebuilt by the resize.
                // It can be null, for instance when an error is shown in place of the content.
                auto *scroll = router.currentPage()->findChild<QScrollArea *>(u"clientScroll"_s);
                if (bottom && scroll) {
                    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                    shot(name + u"-end-"_s + QString::number(width) + mode, width);
                    // Back to the top, or the 700 px picture would start where the 1280 px one
                    // ended. With bottom set, one call saves four files, such as
                    // client-page-1280-light and client-page-end-1280-light.
                    scroll->verticalScrollBar()->setValue(0);
                }
            }
        };
        clientPage(u"114"_s, u"client-page"_s, true);
        clientPage(u"116"_s, u"client-page-none"_s, false);
        server.setFault("GET", "/api/clients/103", {.status = 404, .body = R"({"title":"Müvekkil bulunamadı."})"});
        // Drops any answer already held for client 103, so that opening the page asks the server
        // again and gets the 404.
        c.invalidate(clientDetailProvider(103));
        clientPage(u"103"_s, u"client-page-error"_s, false);
        server.clearFaults();

        router.push(u"/cases/new"_s);
        QTest::qWait(300);
        // The title gets two letters and the other fields stay as the form opened them. The click
        // then runs the form's checks, so their messages are in both pictures.
        if (auto *title = router.currentPage()->findChild<QLineEdit *>(u"caseForm.title"_s))
            title->setText(u"ab"_s);
        if (auto *submit = router.currentPage()->findChild<QPushButton *>(u"caseForm.submit"_s))
            submit->click();
        shot(u"case-form-1280"_s + mode, 1280);
        shot(u"case-form-700"_s + mode, 700);
        // The client picker over the form, at both widths.
        for (const int width : {1280, 700}) {
            // The window gets its width before the picker opens, so the picker is laid out for
            // that width.
            window.resize(width, 860);
            QTest::qWait(200);
            // This tap has to return while the picker is still open, because the code that finds,
            // pictures and closes it comes after. A picker run with a blocking exec() would hold
            // the program here.
            if (auto *field = router.currentPage()->findChild<Tappable *>(u"caseForm.client"_s))
                field->tap();
            // Filled in by the wait's condition, which assigns and tests in one step. It is still
            // null if no modal window opens within 5 seconds.
            QWidget *picker = nullptr;
            (void)QTest::qWaitFor([&] { return (picker = QApplication::activeModalWidget()) != nullptr; }, 5000);
            QTest::qWait(700);
            if (picker) {
                // The picker is a window of its own, so it is grabbed itself and shot() cannot be
                // used. At 1280 in light this gives client-picker-1280-light.png.
                const QString file = QDir(out).filePath(u"client-picker-%1"_s.arg(width) + mode + u".png"_s);
                if (!picker->grab().save(file))
                    ++failures;
                std::fprintf(stderr, "%s\n", qPrintable(file));
                // Closed before the next width, or the next search would find this same dialog and
                // the form below would stay blocked.
                if (auto *dialog = qobject_cast<QDialog *>(picker))
                    dialog->reject();
                QTest::qWait(200);
            } else {
                // A picker that never opened counts like a picture that could not be saved.
                ++failures;
            }
        }
        router.push(u"/clients/new"_s);
        QTest::qWait(300);
        // Submitted untouched, so the pictures show what the form says about missing input.
        if (auto *submit = router.currentPage()->findChild<QPushButton *>(u"clientForm.submit"_s))
            submit->click();
        shot(u"client-form-1280"_s + mode, 1280);
        shot(u"client-form-700"_s + mode, 700);
        // What the forms were given for their pictures is not kept: leave them without asking.
        for (auto *changes : router.view()->findChildren<UnsavedChanges *>())
            changes->release();
    }
    server.stop();
    // Zero means that no save failed and the picker opened each time it was tried.
    return failures;
}
