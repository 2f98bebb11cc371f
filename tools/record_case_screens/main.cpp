// Shows a case's page in the real home frame against the demo office and saves what it looks
// like, as the partner: a full case on every tab at 1280 and 700 px, a case with little on
// record, and the error view, in the light and the dark appearance.
// Usage: kovnel-record-case-screens OUTDIR [full|bare|assistant|error [WIDTH]]
//        (under Xvfb or with QT_QPA_PLATFORM=offscreen)
#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/cases/assistant/case_assistant.h"
#include "app/features/ai/ai_chat_view.h"
#include "app/features/cases/detail/case_detail_routes.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/routing/route_registry.h"
#include "app/routing/router.h"
#include "app/widgets/kit_selectors.h"
#include "testserver/demo_ai.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// Keeps the event loop running until the condition holds or the time is up, and returns false in
// the second case. Sign-in ends the program on false; the wait for the assistant's chat ignores
// it, so a slow chat is still pictured.
bool waitFor(const std::function<bool()> &pred, int ms = 8000) { return QTest::qWaitFor(pred, ms); }

// Holds the controller by shared pointer until restore() is done. The flag is raised last, so an
// exception leaves it false and main gives up after its wait.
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
    // Empty means that all four parts run. A word that names none of them matches no block below,
    // so the run saves nothing and still returns 0.
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QDir().mkpath(out);

    fake::FakeOfficeServer server;
    if (server.start() <= 0)
        return 1;
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    fake::Fault fault;
    fault.status = 500;
    fault.body = R"({"title":"Sunucuda beklenmeyen bir hata oluştu."})";
    // This fault stays for the whole run, so case 1002 fails at both widths and in both
    // appearances. The other parts open cases 1000, 1059 and 1001, which it does not touch.
    server.setFault("GET", "/api/cases/1002", fault);
    int failures = 0;

    auto secrets = std::make_shared<test::MemorySecretStore>();
    const auto [access, refresh] = server.issueTokens(1);
    // The tokens must be in the store before restore() runs, because the session is taken from
    // there.
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    ProviderContainer c;
    // Overriding before the first read makes the controller use the in-memory stores.
    c.overrideWith(sessionStoreProvider,
                   std::make_shared<SessionStore>(secrets, std::make_shared<test::MemoryPreferenceStore>()));
    c.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
    bool restored = false;
    startDetached(restore(c.read(authControllerProvider), &restored), u"Oturum açılamadı: "_s);
    if (!waitFor([&] { return restored; }))
        return 1;
    ProviderContainer *pc = &c;
    RouteRegistry registry(c, homePageFrames(c));
    registerCaseDetailRoutes(registry);
    // The capture takes the tabs as they are now, so routes that bring tabs have to be registered
    // above this line.
    registry.add(u"/"_s, [pc, tabs = registry.tabs()](const RouteState &) -> QWidget * { return new HomeScreen(*pc, tabs); });
    const std::vector<RouteDef> routes = registry.routes();
    // For a location without a route the label names the path, so a mistyped address can be read
    // off the picture.
    Router router(routes, [pc] { return pc->read(authControllerProvider)->state(); },
                  [](const RouteState &s) { return new QLabel(u"yok: "_s + s.path); });
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(router.view());
    window.show();

    auto save = [&](const QString &name) {
        const QString file = QDir(out).filePath(name + u".png"_s);
        // A picture that cannot be written is counted and the run goes on; the count is the exit
        // status.
        if (!window.grab().save(file))
            ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(file));
    };
    // Twice: the wide page's minimum width holds the first step above a narrow width.
    auto settle = [&](int width) {
        // Going from 1280 to 700, the first resize may stop at the wide page's minimum. The pause
        // lets the page change to its narrow form, and the second resize can then reach 700.
        window.resize(width, 860);
        QTest::qWait(300);
        window.resize(width, 860);
        QTest::qWait(500);
    };
    // Looks for a visible tab bar because the window may also hold bars of hidden pages with the
    // same name. The first one with enough tabs is tapped and the search stops. If the index is
    // too high, nothing is tapped and the shown tab stays.
    auto pickTab = [&](int index) {
        for (auto *tabs : window.findChildren<LineTabs *>(u"caseTabs"_s))
            if (tabs->isVisible() && index < tabs->items().size()) {
                tabs->items()[index]->tap();
                break;
            }
        QTest::qWait(600);
    };
    // Sets the bar to its maximum as it is at this moment, so the page must already have its final
    // size and content: call it after settle() and pickTab().
    auto scrollDown = [&] {
        for (auto *s : window.findChildren<QScrollArea *>(u"caseScroll"_s))
            if (s->isVisible())
                s->verticalScrollBar()->setValue(s->verticalScrollBar()->maximum());
        QTest::qWait(300);
    };

    for (const bool dark : {false, true}) {
        AppTheme::applyMode(app, dark);
        const QString mode = dark ? u"-dark"_s : u"-light"_s;
        // A third argument picks one width (the narrowest wide window is 1000).
        const QList<int> widths = argc > 3 ? QList<int>{QString::fromLocal8Bit(argv[3]).toInt()} : QList<int>{1280, 700};
        for (const int width : widths) {
            const QString w = QString::number(width);
            if (only.isEmpty() || only == u"full"_s) {
                router.go(u"/"_s);
                router.push(u"/cases/1000"_s);
                settle(width);
                const QStringList names{u"ozet"_s, u"isler"_s, u"belgeler"_s, u"hareketler"_s, u"ai"_s};
                // From 1000 px up the loop stops before index 4, "ai"; the assistant has its own
                // part below for those widths. So 1280 gives tabs 0 to 3 and 700 gives 0 to 4.
                // With the extra picture of the first tab's bottom, that makes five files at 1280
                // and six at 700 for one appearance.
                for (int tab = 0; tab < (width >= 1000 ? 4 : 5); ++tab) {
                    pickTab(tab);
                    save(u"full-"_s + names[tab] + u"-"_s + w + mode);
                    if (tab == 0) {
                        scrollDown();
                        save(u"full-ozet-bottom-"_s + w + mode);
                    }
                }
            }
            if (only.isEmpty() || only == u"bare"_s) {
                router.go(u"/"_s);
                router.push(u"/cases/1059"_s);
                settle(width);
                // Indexes follow the names list above: 0 is "ozet" and 3 is "hareketler".
                pickTab(0);
                save(u"bare-ozet-"_s + w + mode);
                pickTab(3);
                save(u"bare-hareketler-"_s + w + mode);
            }
            // Skipped below 1000 px even when asked for by name, so "assistant 700" saves nothing.
            if ((only.isEmpty() || only == u"assistant"_s) && width >= 1000) {
                router.go(u"/"_s);
                router.push(u"/cases/1001"_s);
                settle(width);
                save(u"assistant-history-"_s + w + mode);
                // Zero stands for "not found yet". The !id test keeps the first conversation that
                // user 1 has on case 1001 and passes over later matches.
                qint64 id = 0;
                server.withOffice([&](fake::DemoOffice &o) {
                    for (const auto &conv : o.ai->conversations)
                        if (conv.ownerId == 1 && conv.json["caseId"] == 1001 && !id)
                            id = conv.json["id"].get<qint64>();
                });
                // Without a panel or a matching conversation the chat picture is left out, and
                // this does not count as a failure.
                if (auto *panel = window.findChild<CaseAssistantPanel *>(); panel && id) {
                    AiLaunch launch;
                    launch.conversationId = id;
                    panel->open(launch);
                    // The order of the tests matters: the chat may not exist right after open(),
                    // and its conversation may come later still. The fixed wait after this gives
                    // the messages time to be drawn.
                    waitFor([&] { return panel->chat() && panel->chat()->conversation().has_value() && !panel->chat()->loading(); });
                    QTest::qWait(1500);
                    save(u"assistant-chat-"_s + w + mode);
                }
            }
            if (only.isEmpty() || only == u"error"_s) {
                router.go(u"/"_s);
                router.push(u"/cases/1002"_s);
                settle(width);
                save(u"error-"_s + w + mode);
            }
        }
    }
    server.stop();
    return failures;
}
