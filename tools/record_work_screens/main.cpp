// Shows the work screens in the real home shell against the demo office and saves what they look
// like, as the partner and as the intern: the board at 1280 and 700 px, a work item with every
// section filled, each action's dialog and sheet, the filter sheet, the form with a failed check,
// in the light and the dark appearance.
// Usage: kovnel-record-work-screens OUTDIR   (under Xvfb or with QT_QPA_PLATFORM=offscreen)
#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/form_manners.h"
#include "app/data/api/session_store.h"
#include "app/data/home_providers.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/data/work_providers.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/features/work/work_detail_screen.h"
#include "app/features/work/work_filters.h"
#include "app/features/work/work_routes.h"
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

// QTest::qWaitFor() keeps processing events between checks, so the detached tasks, timers and
// network replies that the condition depends on can go on. It gives false when ms runs out, after
// 8 seconds unless the caller asks for another limit.
bool waitFor(const std::function<bool()> &pred, int ms = 8000) { return QTest::qWaitFor(pred, ms); }

// Turns the end of a coroutine into a flag that waitFor() can poll. The controller is taken as a
// shared_ptr by value, so the coroutine's frame keeps it alive. If auth->restore() throws, the
// flag stays false and the caller's wait runs out.
QCoro::Task<> restore(std::shared_ptr<AuthController> auth, bool *done)
{
    co_await auth->restore();
    *done = true;
}

// A work item with every section filled, given by the partner to the intern.
long long seedFilledItem(fake::FakeOfficeServer &server)
{
    // The copy starts from the second demo item, so the office needs at least two. A field that is
    // not assigned below keeps the value of that item.
    return server.withOffice([](fake::DemoOffice &o) {
        fake::OJson w = o.workItems[1];
        // The time entries and comments further down take their ids from the same counter, so no
        // two records made here share one.
        const long long id = o.nextId++;
        w["id"] = id;
        w["code"] = "İŞ-" + std::to_string(id);
        w["title"] = "Bilirkişi raporuna itiraz dilekçesi yazılacak ve müvekkile onaya gönderilecek";
        w["description"] = "Rapordaki hesaplama hataları tek tek gösterilsin; ek bilirkişi incelemesi talep edilsin. "
                           "Dilekçe Cuma 17:00'ye kadar UYAP'tan gönderilmeli.";
        w["status"] = "DevamEdiyor";
        w["priority"] = "Acil";
        w["assignedTo"] = o.userSummary(3);
        w["assignedBy"] = o.userSummary(1);
        w["approvedBy"] = o.userSummary(2);
        w["requiresApproval"] = true;
        w["estimatedMinutes"] = 180;
        // Times are written relative to now, so the due date lies ahead and the start lies behind
        // on whatever day the tool is run.
        w["dueAt"] = fake::isoFromNow(60 * 26);
        w["startedAt"] = fake::isoFromNow(-60 * 30);
        fake::OJson t1, t2;
        t1["id"] = o.nextId++;
        t1["user"] = o.userSummary(3);
        t1["minutes"] = 95;
        t1["workDate"] = fake::isoFromNow(-60 * 24);
        t1["note"] = "Rapor incelemesi";
        // The copy keeps the user and the work date. The note then becomes null, so the list shows
        // one entry with a note and one without.
        t2 = t1;
        t2["id"] = o.nextId++;
        t2["minutes"] = 40;
        t2["note"] = nullptr;
        w["timeEntries"] = fake::OJson::array({t1, t2});
        // The sum is written by hand and must follow the entries above: 95 + 40 = 135, which is 45
        // below the estimate of 180.
        w["spentMinutes"] = 135;
        fake::OJson c1, c2;
        c1["id"] = o.nextId++;
        c1["author"] = o.userSummary(1);
        c1["body"] = "Hesap tablosunu da eklemeyi unutmayalım.";
        c1["createdAt"] = fake::isoFromNow(-180);
        c2 = c1;
        c2["id"] = o.nextId++;
        c2["author"] = o.userSummary(3);
        c2["body"] = "Tabloyu ekledim, taslak hazır. Yarın sabah son okumayı yapacağım.";
        c2["createdAt"] = fake::isoFromNow(-20);
        w["comments"] = fake::OJson::array({c1, c2});
        o.workItems.push_back(w);
        return id;
    });
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    fake::FakeOfficeServer server;
    // A result of zero or less counts as a failed start and ends the run before any window is
    // made.
    if (server.start() <= 0)
        return 1;
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    // Seeded once, before the loop over the users, so that partner and intern open the same item
    // under the same id.
    const long long filled = seedFilledItem(server);
    int failures = 0;

    // Each user gets a new secret store, container, router and window, so no session or filter
    // passes from one to the other. The server and its data are shared by both passes.
    for (const long long user : {1LL, 3LL}) {
        auto secrets = std::make_shared<test::MemorySecretStore>();
        // The tokens go straight into the secret store, where the session store looks for them, so
        // restore() can sign the user in without the sign-in form.
        const auto [access, refresh] = server.issueTokens(user);
        secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
        secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
        ProviderContainer c;
        c.overrideWith(sessionStoreProvider,
                       std::make_shared<SessionStore>(secrets, std::make_shared<test::MemoryPreferenceStore>()));
        c.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
        bool restored = false;
        startDetached(restore(c.read(authControllerProvider), &restored), u"Oturum açılamadı: "_s);
        if (!waitFor([&] { return restored; }))
            return 1;
        // The lambdas below hold this pointer, so the container must outlive them. It is declared
        // before the registry, the router and the window, and locals are destroyed in reverse
        // order, so it goes last.
        ProviderContainer *pc = &c;
        RouteRegistry registry(c, homePageFrames(c));
        registerWorkRoutes(registry);
        // The tabs are captured when this lambda is made, so this line has to come after
        // registerWorkRoutes(). The routes are then read from the registry once "/" is among them.
        registry.add(u"/"_s, [pc, tabs = registry.tabs()](const RouteState &) -> QWidget * { return new HomeScreen(*pc, tabs); });
        const std::vector<RouteDef> routes = registry.routes();
        Router router(routes, [pc] { return pc->read(authControllerProvider)->state(); },
                      [](const RouteState &s) { return new QLabel(u"yok: "_s + s.path); });
        QWidget window;
        auto *l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(router.view());
        window.show();
        const QString who = user == 1 ? u"partner"_s : u"intern"_s;

        // File names join user, picture, width and appearance, as in partner-board-1280-light.png.
        // A missing widget counts as a failure just as an unwritable file does, and the run goes
        // on to the next picture.
        auto save = [&](QWidget *w, const QString &name) {
            const QString file = QDir(out).filePath(who + u"-"_s + name + u".png"_s);
            if (!w || !w->grab().save(file))
                ++failures;
            std::fprintf(stderr, "%s\n", qPrintable(file));
        };
        // The wait runs the event loop after the resize, so the layout for the new width is done
        // before the window is grabbed.
        auto shot = [&](const QString &name, int width) {
            window.resize(width, 860);
            QTest::qWait(400);
            save(&window, name);
        };
        // Opens what `open` starts, saves the dialog or sheet it shows, and closes it.
        auto dialogShot = [&](const QString &name, const std::function<void()> &open) {
            // The action has to return while its dialog is still open, because the search for the
            // modal widget starts only afterwards. If none appears within the limit, d stays null:
            // save() counts a failure and the cast below gives null, so nothing is rejected.
            open();
            QWidget *d = nullptr;
            waitFor([&] {
                d = QApplication::activeModalWidget();
                return d != nullptr;
            });
            QTest::qWait(300);
            save(d, name);
            // Rejecting answers the waiting action as a cancel would. The pause after it lets that
            // action finish before the next one opens its own dialog.
            if (auto *dialog = qobject_cast<QDialog *>(d))
                dialog->reject();
            QTest::qWait(200);
        };

        for (const bool dark : {false, true}) {
            AppTheme::applyMode(app, dark);
            const QString mode = dark ? u"-dark"_s : u"-light"_s;
            router.go(u"/"_s);
            c.set(homeTabProvider, u"Ana Sayfa"_s);
            // Both appearances start from the same filter: the partner sees all work, the intern
            // their own, and the overdue condition is cleared.
            WorkFilter f = c.read(workFilterProvider);
            f.scope = user == 1 ? u"all"_s : u"mine"_s;
            f.overdue.reset();
            c.set(workFilterProvider, f);
            waitFor([&] { return c.read(workListProvider)->state().isData(); });
            shot(u"board-1280"_s + mode, 1280);
            shot(u"board-700"_s + mode, 700);
            // copyWith() gives a changed filter and leaves f as it was, so f can put the plain
            // board back after the filter sheet is saved.
            c.set(workFilterProvider, f.copyWith({.status = WorkStatus::beklemede, .overdue = true, .includeClosed = true,
                                                  .search = u"dilekçe"_s}));
            waitFor([&] { return c.read(workListProvider)->state().isData(); });
            shot(u"board-filtered-1280"_s + mode, 1280);
            dialogShot(u"filter-sheet"_s + mode, [&] {
                if (auto *b = window.findChild<WorkFilterButton *>(u"workFilterButton"_s))
                    b->tap();
            });
            c.set(workFilterProvider, f);
            waitFor([&] { return c.read(workListProvider)->state().isData(); });
            // The tiles are looked up by object name in the next step, so the board gets time to
            // build them from the reloaded list.
            QTest::qWait(400);
            dialogShot(u"quick-actions"_s + mode, [&] {
                // Takes the first tile that is visible and stops there, since one event must open
                // one sheet. Tiles on hidden pages are passed over.
                const auto tiles = window.findChildren<QWidget *>(QRegularExpression(u"^workTile:"_s));
                for (QWidget *t : tiles)
                    if (t->isVisible()) {
                        // Stands in for the menu key on the tile. sendEvent() delivers at once, so
                        // the event can live on the stack.
                        QContextMenuEvent e(QContextMenuEvent::Keyboard, QPoint(5, 5), t->mapToGlobal(QPoint(5, 5)));
                        QApplication::sendEvent(t, &e);
                        break;
                    }
            });

            router.push(u"/work/"_s + QString::number(filled));
            waitFor([&] { return window.findChild<QWidget *>(u"workHeader"_s) != nullptr; });
            shot(u"detail-1280"_s + mode, 1280);
            if (auto *scroll = window.findChild<QScrollArea *>(u"workDetailScroll"_s)) {
                // The history is opened before scrolling because it makes the page longer. The
                // wait lets the scroll bar take its new maximum, otherwise the next line would
                // stop short of the real end.
                if (auto *toggle = window.findChild<QPushButton *>(u"historyToggle"_s))
                    toggle->click();
                QTest::qWait(200);
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                shot(u"detail-bottom-1280"_s + mode, 1280);
                scroll->verticalScrollBar()->setValue(0);
            }
            shot(u"detail-700"_s + mode, 700);
            // The last picture left the window at 700 px, and the dialogs are to be opened over
            // the wide page.
            window.resize(1280, 860);
            auto *page = window.findChild<WorkDetailScreen *>();
            if (page) {
                // Starts the action without waiting for it. Waiting here would never end, because
                // the action itself waits for the dialog that dialogShot() has yet to find and
                // close.
                const auto run = [](QCoro::Task<> t) { startDetached(std::move(t), u"kayıt: "_s); };
                // The item is assigned to user 3 by user 1, so the intern is shown the actions of
                // the one who does the work and the partner those of the one who gave it.
                if (user == 3) {
                    dialogShot(u"hold"_s + mode, [&] { run(page->hold()); });
                    dialogShot(u"finish"_s + mode, [&] { run(page->finish()); });
                    dialogShot(u"log-time"_s + mode, [&] { run(page->logTime()); });
                } else {
                    dialogShot(u"send-back"_s + mode, [&] { run(page->sendBack()); });
                    dialogShot(u"cancel"_s + mode, [&] { run(page->cancelItem()); });
                    dialogShot(u"hand-over"_s + mode, [&] { run(page->reassign()); });
                    dialogShot(u"delete"_s + mode, [&] { run(page->deleteItem()); });
                }
            }
            router.go(u"/"_s);
            router.push(u"/work/new"_s);
            QTest::qWait(300);
            // The title is too short on purpose, so submitting leaves the form open with its
            // message. The steps after this rely on the form still being the current page.
            if (auto *title = router.currentPage()->findChild<QLineEdit *>(u"workForm.title"_s))
                title->setText(u"ab"_s);
            if (auto *submit = router.currentPage()->findChild<QPushButton *>(u"workForm.submit"_s))
                submit->click();
            shot(u"form-1280"_s + mode, 1280);
            shot(u"form-700"_s + mode, 700);
            // Left without asking: the typed title is not meant to be kept.
            for (auto *changes : router.currentPage()->findChildren<UnsavedChanges *>())
                changes->release();
            router.go(u"/"_s);
        }
    }
    server.stop();
    // The exit code is the number of pictures that could not be saved, so 0 means that all were
    // written.
    return failures;
}
