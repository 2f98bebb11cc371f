// The program's main screens against an office server that signs in correctly and then
// answers everything with broken or hostile answers: nothing crashes or hangs, every screen
// settles, and what the user reads is a Turkish sentence of a sensible length.

#include "app/core/ui/dialogs.h"
#include "app/data/api/api_client.h"
#include "app/data/auth_controller.h"
#include "app/data/offline/memory_offline_store.h"
#include "app/data/offline_controller.h"
#include "app/data/session_providers.h"
#include "app/router_provider.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/offline_banner.h"
#include "testserver/hostile_office_server.h"
#include "tests/support/no_desktop_speech.h"
#include "tests/support/fakes.h"
#include "tests/support/run_task.h"

#include <QAbstractButton>
#include <QLabel>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// The pages a lawyer opens first, each reading several areas of the office.
const QStringList kPages{
    u"/"_s,             u"/notifications"_s, u"/takvim"_s, u"/belgeler"_s, u"/ekip"_s,
    u"/cases/3"_s,      u"/clients/2"_s,     u"/work/4"_s, u"/ai"_s,       u"/raporlar"_s,
};

QCoro::Task<> expire(ProviderContainer *container)
{
    co_await container->read(authControllerProvider)->handleExpiredSession();
}

class HostileScreens : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GT(hostile.start(), 0);
        hostile.setDripInterval(200ms);
        secrets = std::make_shared<MemorySecretStore>();
        session = std::make_shared<SessionStore>(secrets, std::make_shared<MemoryPreferenceStore>());
        offline = std::make_shared<MemoryOfflineStore>();
        const auto [access, refresh] = hostile.office().issueTokens(1);
        secrets->items.insert(SessionStore::kAccessToken, QString::fromStdString(access));
        secrets->items.insert(SessionStore::kRefreshToken, QString::fromStdString(refresh));
        for (qint64 id = 1; id <= 6; ++id)
            runTask(session->setOgreticiGoruldu(id));
        qputenv("KOVNEL_SERVER_URL", hostile.baseUrl().c_str());
        container = std::make_unique<ProviderContainer>();
        withoutDesktopSpeech(*container);
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
        // Short time-outs keep a drip to seven seconds (the deadline is their sum), long enough
        // for the sign-in under load; a byte every 200 ms never trips the inactivity ones.
        ApiClientOptions options;
        options.offline = offline;
        options.connectTimeout = 3000ms;
        options.sendTimeout = 1000ms;
        options.receiveTimeout = 3000ms;
        ProviderContainer *c = container.get();
        options.onConnectionChanged = [c](bool up) { c->read(offlineProvider)->reportConnection(up); };
        client = std::make_shared<ApiClient>(session, [c] { return expire(c); }, options);
        container->overrideWith(apiClientProvider, client);
        dialogs = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        // A request still open keeps the client alive: it must not call into the container
        // once that is gone (the program's own client provider does the same).
        client->retire();
        window.reset();
        container.reset();
        hostile.stop();
        qunsetenv("KOVNEL_SERVER_URL");
    }

    void start()
    {
        window = std::make_unique<QWidget>();
        auto *l = new QVBoxLayout(window.get());
        l->setContentsMargins(0, 0, 0, 0);
        router = container->read(routerProvider);
        l->addWidget(router->view());
        window->resize(1280, 820);
        window->show();
        runTask(container->read(authControllerProvider)->restore());
        ASSERT_TRUE(waitUntil([&] { return router->location() == u"/"; })) << router->location().toStdString();
    }

    // Every text the window shows, and the messages the screens raised.
    QStringList shownTexts() const
    {
        QStringList out;
        for (KitText *t : window->findChildren<KitText *>())
            if (t->isVisible())
                out << t->text();
        for (QLabel *l : window->findChildren<QLabel *>())
            if (l->isVisible())
                out << l->text();
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (b->isVisible())
                out << b->text();
        for (const auto &m : dialogs->messages)
            out << m.text;
        return out;
    }
    bool loading() const
    {
        for (QWidget *w : window->findChildren<QWidget *>())
            if (w->isVisible() && (qobject_cast<Skeleton *>(w) || qobject_cast<SkeletonCard *>(w) ||
                                   qobject_cast<SkeletonList *>(w) || qobject_cast<KitSpinner *>(w)))
                return true;
        return false;
    }
    bool showsAnError() const
    {
        for (ErrorView *e : window->findChildren<ErrorView *>())
            if (e->isVisible())
                return true;
        for (const QString &text : shownTexts())
            for (const char16_t *sign : {u"beklenmeyen", u"zaman aşımı", u"Çok uzun bir sunucu metni", u"yüklenemedi",
                                         u"alınamadı", u"ulaşılamadı", u"ulaşılamıyor", u"tamamlanamadı"})
                if (text.contains(QString::fromUtf16(sign)))
                    return true;
        return false;
    }

    // Opens a page and waits until it settled: no skeleton or spinner left, every request
    // answered or given up. Then checks what the user reads.
    void visit(const QString &location, bool expectError)
    {
        SCOPED_TRACE(location.toStdString());
        router->go(location);
        ASSERT_TRUE(waitUntil([&] {
            QWidget *page = router->currentPage();
            return page && page->isVisible();
        }));
        // A drip ends at the request's deadline (7 s); pages start a few requests in turn, and an
        // unoptimised build on a busy machine takes a while over answers of several 10 MB texts.
        // A page that must fail has settled once it shows the failure.
        const bool settled = waitUntil([&] { return !loading() && (!expectError || showsAnError()); }, 120s);
        EXPECT_TRUE(settled) << (loading() ? "still loading: " : "no error shown: ")
                             << shownTexts().join(u" | "_s).left(2000).toStdString();
        for (const QString &text : shownTexts()) {
            EXPECT_LE(text.size(), kit::maxTextChars) << text.left(80).toStdString();
            for (const char16_t *bad : {u"hata kodu 2", u"Paged", u"fromJson", u"JSON", u"<html", u"Bad Gateway",
                                        u"çözümlenemedi", u"WorkItem.", u"AppNotification", u"CaseDetail",
                                        u"json.exception", u"type_error"})
                EXPECT_FALSE(text.contains(QString::fromUtf16(bad))) << text.left(200).toStdString();
        }
    }

    fake::HostileOfficeServer hostile;
    std::shared_ptr<MemorySecretStore> secrets;
    std::shared_ptr<SessionStore> session;
    std::shared_ptr<MemoryOfflineStore> offline;
    std::shared_ptr<ApiClient> client;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::shared_ptr<Router> router;
    std::unique_ptr<QWidget> window;
};

bool decodes(fake::HostileAnswer kind)
{
    // Odd ids and long texts are still answers of the right shape: the page shows them.
    return kind == fake::HostileAnswer::oddIds || kind == fake::HostileAnswer::hugeStrings;
}

// One kind of answer from the first request after sign-in, so that no page has data from
// before to show instead.
class HostileScreensOfOneKind : public HostileScreens, public ::testing::WithParamInterface<fake::HostileAnswer> {};

TEST_P(HostileScreensOfOneKind, TheMainPagesSettleWithATurkishMessage)
{
    const fake::HostileAnswer kind = GetParam();
    hostile.answerWith(kind);
    start();
    // A drip costs seconds per page, and megabytes cost the server and the parser: a few pages
    // show them as well as ten.
    const bool slow = kind == fake::HostileAnswer::drip || kind == fake::HostileAnswer::hugeStrings ||
                      kind == fake::HostileAnswer::hugeErrorTitle;
    const qsizetype pages = kind == fake::HostileAnswer::drip ? 2 : slow ? 4 : kPages.size();
    for (qsizetype i = 0; i < pages; ++i)
        visit(kPages[i], !decodes(kind));
    EXPECT_GT(hostile.hostileAnswers(), 0);
    // still signed in: the sign-in answers were never bent
    EXPECT_EQ(container->read(authControllerProvider)->state().status, AuthStatus::signedIn);
}

INSTANTIATE_TEST_SUITE_P(Kinds, HostileScreensOfOneKind, ::testing::ValuesIn(fake::HostileOfficeServer::all()),
                         [](const auto &p) { return std::string(fake::HostileOfficeServer::name(p.param)); });

TEST_F(HostileScreens, EveryKindInTurn)
{
    hostile.answerInTurn();
    start();
    for (const QString &location : kPages)
        visit(location, false);
    for (const QString &location : kPages)
        visit(location, false);
    EXPECT_EQ(container->read(authControllerProvider)->state().status, AuthStatus::signedIn);
}

} // namespace
