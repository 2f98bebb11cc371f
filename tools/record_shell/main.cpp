// Shows the whole program as the demo intern (user 3) sees it and saves what every tab of the
// home shell looks like: filled at 1280 and 700 px, then each tab first opened while the server
// is away, while its requests fail with 403 and with 500, and again once the server answers
// (after "Tekrar dene" when the tab offers it); last, every tab after switching through them
// while slow answers are on the way. Light and dark.
// Usage: kovnel-record-shell OUTDIR [TAB...]   (under Xvfb or with QT_QPA_PLATFORM=offscreen)
#include "app/core/async.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/data/api/session_store.h"
#include "app/data/home_providers.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/session_providers.h"
#include "app/features/home/home_screen.h"
#include "app/router_provider.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/offline_banner.h"
#include "testserver/fake_office_server.h"
#include "tests/support/fakes.h"
#include "tests/support/no_desktop_speech.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <cstdio>
#include <set>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<> restore(std::shared_ptr<AuthController> auth, bool *done)
{
    co_await auth->restore();
    *done = true;
}

// One signed-in program over the server, its router's view in a window.
struct Program {
    std::unique_ptr<ProviderContainer> c = std::make_unique<ProviderContainer>();
    std::unique_ptr<ScriptedDialogs> dialogs = std::make_unique<ScriptedDialogs>();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    std::shared_ptr<Router> router;

    Program(fake::FakeOfficeServer &server, int width)
    {
        auto secrets = std::make_shared<test::MemorySecretStore>();
        const auto [access, refresh] = server.issueTokens(3);
        secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
        secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
        auto session = std::make_shared<SessionStore>(secrets, std::make_shared<test::MemoryPreferenceStore>());
        c->overrideWith(sessionStoreProvider, session);
        c->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(std::make_shared<MemoryOfflineStore>()));
        test::withoutDesktopSpeech(*c);
        bool seen = false;
        startDetached([](std::shared_ptr<SessionStore> s, bool *d) -> QCoro::Task<> {
            co_await s->setOgreticiGoruldu(3);
            *d = true;
        }(session, &seen), u"tour"_s);
        (void)QTest::qWaitFor([&] { return seen; }, 5000);
        bool restored = false;
        startDetached(restore(c->read(authControllerProvider), &restored), u"Oturum açılamadı: "_s);
        (void)QTest::qWaitFor([&] { return restored; }, 8000);
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        router = c->read(routerProvider);
        l->addWidget(router->view());
        window->resize(width, 860);
        window->show();
        (void)QTest::qWaitFor([&] { return home() && home()->isVisible(); }, 8000);
    }
    ~Program()
    {
        window.reset();
        router.reset();
        c.reset();
    }
    HomeScreen *home() const { return router ? qobject_cast<HomeScreen *>(router->currentPage()) : nullptr; }
    QWidget *body() const { return home() ? home()->currentBody() : nullptr; }
    // Nothing in the shown tab pulses or spins any more.
    bool settled() const
    {
        QWidget *b = body();
        if (!b)
            return false;
        for (auto *s : b->findChildren<Skeleton *>())
            if (s->isVisible())
                return false;
        for (auto *s : b->findChildren<KitSpinner *>())
            if (s->isVisible())
                return false;
        return true;
    }
    void settle()
    {
        (void)QTest::qWaitFor([&] { return settled(); }, 6000);
        QTest::qWait(300);
    }
    ErrorView *errorView() const
    {
        QWidget *b = body();
        if (!b)
            return nullptr;
        for (auto *e : b->findChildren<ErrorView *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
};

QString slug(const QString &key)
{
    QString s = key.toLower();
    s.replace(u' ', u'-');
    s.replace(u'ı', u'i');
    s.replace(u'ü', u'u');
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    QStringList only;
    for (int i = 2; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);

    fake::FakeOfficeServer server;
    if (server.start() <= 0)
        return 1;
    qputenv("KOVNEL_SERVER_URL", server.baseUrl().c_str());

    int failures = 0;
    auto shot = [&](Program &p, const QString &name) {
        const QString file = QDir(out).filePath(name + u".png"_s);
        if (!p.window->grab().save(file))
            ++failures;
        std::fprintf(stderr, "%s  [%s]\n", qPrintable(file), p.errorView() ? "error view" : (p.settled() ? "settled" : "busy"));
    };

    // The paths each tab asks for when it is first shown.
    std::map<QString, std::set<std::string>> paths;
    QStringList keys;
    {
        server.clearLog();
        Program p(server, 1280);
        p.settle();
        // The first tab is built with the shell, with what the shell itself asks for.
        for (const auto &r : server.requests())
            if (r.path.rfind("/api/auth/", 0) != 0)
            {
                paths[u"Ana Sayfa"_s].insert(r.path);
                if (r.path.rfind("/api/ai/", 0) == 0)
                    paths[u"AI"_s].insert(r.path);
            }
        for (const auto &d : p.home()->destinations())
            keys << d.key;
        for (const QString &key : keys) {
            if (key == u"Ana Sayfa")
                continue;
            server.clearLog();
            p.c->set(homeTabProvider, key);
            p.settle();
            for (const auto &r : server.requests())
                paths[key].insert(r.path);
        }
        for (const QString &key : keys) {
            std::fprintf(stderr, "%s:", qPrintable(key));
            for (const auto &path : paths[key])
                std::fprintf(stderr, " %s", path.c_str());
            std::fprintf(stderr, "\n");
        }
    }
    if (!only.isEmpty())
        keys = only;

    for (const bool dark : {false, true}) {
        AppTheme::applyMode(app, dark);
        const QString mode = dark ? u"-dark"_s : u"-light"_s;
        for (const int width : {1280, 700}) {
            Program p(server, width);
            for (const auto &d : p.home()->destinations()) {
                p.c->set(homeTabProvider, d.key);
                p.settle();
                shot(p, u"%1-%2%3"_s.arg(slug(d.key)).arg(width).arg(mode));
            }
        }
        // Each tab first opened while its answers fail, then once they come.
        enum class Failure { offline, forbidden, serverError };
        for (const int width : {1280, 700})
        for (const QString &key : keys) {
            // the narrow shell has the four first tabs only
            if (width < 1000 && (key == u"Takvim" || key == u"Belgeler" || key == u"Ekip" || key == u"UYAP"))
                continue;
            for (const Failure f : {Failure::offline, Failure::forbidden, Failure::serverError}) {
                const QString name = slug(key) + (f == Failure::offline ? u"-offline"_s
                                                  : f == Failure::forbidden ? u"-403"_s : u"-500"_s)
                                     + (width < 1000 ? u"-700"_s : QString());
                auto fail = [&] {
                    if (f == Failure::offline) {
                        server.goOffline();
                        return;
                    }
                    for (const auto &path : paths[key])
                        if (path != "/api/auth/me" && path.rfind("/api/auth/", 0) != 0)
                            server.setFault("GET", path, f == Failure::forbidden
                                ? fake::Fault{.status = 403, .body = R"({"title":"Bu bilgiyi görme yetkiniz yok."})"}
                                : fake::Fault{.status = 500, .body = R"({"title":"Sunucuda beklenmeyen bir hata oluştu."})"});
                };
                // The first tab and the AI tab ask for their data with the shell.
                const bool withShell = key == u"Ana Sayfa" || key == u"AI";
                if (withShell)
                    fail();
                auto p = std::make_unique<Program>(server, width);
                if (!withShell)
                    fail();
                p->c->set(homeTabProvider, key);
                p->settle();
                shot(*p, name + mode);
                server.clearFaults();
                if (f == Failure::offline)
                    server.goOnline();
                if (ErrorView *e = p->errorView())
                    QTest::mouseClick(e->retryButton(), Qt::LeftButton);
                else if (auto *banner = p->window->findChild<OfflineBanner *>(); banner && banner->isVisible())
                    QTest::mouseClick(banner, Qt::LeftButton);
                else {
                    // no retry on the tab: the user comes back to it from another one
                    p->c->set(homeTabProvider, key == u"Dosyalar" ? u"Ana Sayfa"_s : u"Dosyalar"_s);
                    p->settle();
                    p->c->set(homeTabProvider, key);
                }
                QTest::qWait(500);
                p->settle();
                shot(*p, name + u"-after"_s + mode);
            }
        }
        // Quick switching while the answers are slow: every tab once, then the pictures.
        {
            Program p(server, 1280);
            for (const QString &key : keys)
                for (const auto &path : paths[key])
                    if (path.rfind("/api/auth/", 0) != 0)
                        server.setFault("GET", path, fake::Fault{.delayMs = 700});
            for (const QString &key : keys) {
                p.c->set(homeTabProvider, key);
                QTest::qWait(60);
            }
            for (const QString &key : keys) {
                p.c->set(homeTabProvider, key);
                p.settle();
                shot(p, slug(key) + u"-switched"_s + mode);
            }
            server.clearFaults();
        }
    }
    server.stop();
    return failures;
}
