// Shows the account, office, team (with a person's work) and platform pages against the demo
// office, signed in as one demo user, and saves what they look like at 1280 and 700 px, light and dark.
// Usage: kovnel-record-account OUTDIR USER_ID   (under Xvfb or with QT_QPA_PLATFORM=offscreen)
#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/data/api/session_store.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/account/account_routes.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/features/platform/platform_routes.h"
#include "app/features/team/team_routes.h"
#include "app/routing/route_registry.h"
#include "app/routing/router.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

// The controller comes in as a shared pointer by value, so the coroutine keeps it alive across the
// co_await. The flag is set after restore() has finished; if that throws, it stays false and the
// wait in main runs out.
QCoro::Task<> recordRestore(std::shared_ptr<AuthController> auth, bool *done)
{
    co_await auth->restore();
    *done = true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Without a second argument the pictures are user 1's. atoll turns text that is no number into
    // 0, and that 0 goes on to issueTokens and the file names.
    const long long user = argc > 2 ? std::atoll(argv[2]) : 1;
    QDir().mkpath(out);

    fake::FakeOfficeServer server;
    if (server.start() <= 0)
        return 1;
    // Set after start(), when the server has its address, and before the container exists, so
    // nothing built from the container reads another address.
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());
    auto secrets = std::make_shared<test::MemorySecretStore>();
    const auto [access, refresh] = server.issueTokens(user);
    // Both tokens are stored before the controller is first read, so restore() finds a session and
    // no sign-in page has to be filled in.
    secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
    secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
    ProviderContainer c;
    // The overrides come before the first read, so the controller is built over these in-memory
    // stores.
    c.overrideWith(sessionStoreProvider,
                   std::make_shared<SessionStore>(secrets, std::make_shared<test::MemoryPreferenceStore>()));
    c.overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
    bool restored = false;
    startDetached(recordRestore(c.read(authControllerProvider), &restored), u"Oturum açılamadı: "_s);
    // qWaitFor runs the event loop, which the detached coroutine needs to get on. After 8 seconds
    // without a session the program ends with 1 and no pictures.
    if (!QTest::qWaitFor([&] { return restored; }, 8000))
        return 1;

    // The lambdas below copy this pointer. The container is declared before the registry and the
    // router, so it outlives both.
    ProviderContainer *pc = &c;
    RouteRegistry registry(c, homePageFrames(c));
    registerAccountRoutes(registry, {{[] {}, {}}, {}});
    registerTeamRoutes(registry);
    registerPlatformRoutes(registry);
    // The tabs are copied when this lambda is made, so the line has to stay below the register
    // calls; a tab registered later would be missing from the home screen.
    registry.add(u"/"_s, [pc, tabs = registry.tabs()](const RouteState &) -> QWidget * { return new HomeScreen(*pc, tabs); });
    const std::vector<RouteDef> routes = registry.routes();
    Router router(routes, [pc] { return pc->read(authControllerProvider)->state(); },
                  [](const RouteState &) { return new QLabel(u"yok"_s); });
    QWidget window;
    auto *l = new QVBoxLayout(&window);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(router.view());
    window.show();

    // Counts pictures that could not be saved. A failed save does not stop the run, and the sum
    // becomes the exit status, with 0 for none.
    int failures = 0;
    const QString who = u"u"_s + QString::number(user) + u"-"_s;
    // For user 1 the name "hesap-1280-light" gives u1-hesap-1280-light.png. The wait lets layout
    // and painting catch up with the new size before the grab.
    auto shot = [&](const QString &name, int width) {
        window.resize(width, 860);
        QTest::qWait(500);
        const QString file = QDir(out).filePath(who + name + u".png"_s);
        if (!window.grab().save(file))
            ++failures;
        std::fprintf(stderr, "%s\n", qPrintable(file));
    };
    // Passes through the home route first, so a page opens over home and not over the one pictured
    // before it.
    auto page = [&](const QString &location) {
        router.go(u"/"_s);
        router.push(location);
        QTest::qWait(900);
    };
    for (const bool dark : {false, true}) {
        AppTheme::applyMode(app, dark);
        const QString mode = dark ? u"-dark"_s : u"-light"_s;
        // File names are given apart from locations because a location can hold slashes and a
        // query: /platform/sohbet/902 is saved as "sohbet".
        for (const auto &[location, name] :
             {std::pair{u"/hesap"_s, u"hesap"_s}, std::pair{u"/ofis"_s, u"ofis"_s}, std::pair{u"/profile"_s, u"profil"_s},
              std::pair{u"/hesap-sil"_s, u"hesap-sil"_s}, std::pair{u"/ekip"_s, u"ekip"_s},
              std::pair{u"/platform"_s, u"platform"_s}, std::pair{u"/platform/sohbet/902"_s, u"sohbet"_s},
              std::pair{u"/ekip/isler/2?ad=Av.%20Mehmet%20Kaya"_s, u"isler"_s}, std::pair{u"/ekip/isler/99"_s, u"isler-bos"_s}}) {
            page(location);
            shot(name + u"-1280"_s + mode, 1280);
            shot(name + u"-700"_s + mode, 700);
        }
        page(u"/team/new"_s);
        // Saving the untouched form brings up its answer to missing input, which both pictures
        // then show.
        if (auto *submit = router.currentPage()->findChild<QPushButton *>(u"kullanici.kaydet"_s))
            submit->click();
        shot(u"kullanici-1280"_s + mode, 1280);
        shot(u"kullanici-700"_s + mode, 700);
        // The faults have to stand before the page opens, or its requests would get normal
        // answers.
        server.setFault("GET", "/api/users/workload", {.status = 503, .body = R"({"title":"Sunucu şu an yanıt veremiyor."})"});
        server.setFault("GET", "/api/users", {.status = 503, .body = R"({"title":"Sunucu şu an yanıt veremiyor."})"});
        page(u"/ekip"_s);
        shot(u"ekip-hata-1280"_s + mode, 1280);
        // Left in place, the faults would also reach the dark round.
        server.clearFaults();
    }
    server.stop();
    return failures;
}
