#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/home_providers.h"
#include "app/data/work_providers.h"
#include "app/data/session_providers.h"
#include "app/features/home/sidebar.h"
#include "app/widgets/kit_base.h"
#include "tests/shell/shell_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class SessionSwitch : public ShellFixture {
protected:
    // Texts shown in the window (what a user can read).
    bool showing(const QString &text) const
    {
        for (KitText *t : window->findChildren<KitText *>())
            if (t->isVisible() && t->text() == text)
                return true;
        return false;
    }
    size_t aiListRequests() const { return server.requestsTo("/api/ai/conversations").size(); }
};

// One user signs out and another signs in on the same program: a case page, a paged list and
// the sidebar's AI history must show nothing of the first, and nothing may be fetched in between.
TEST_F(SessionSwitch, NothingOfOneUserReachesTheNext)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    ASSERT_TRUE(waitUntil([&] { return showing(u"Kira artış oranı sorusu"_s); }));

    // User 1 has a case page and the case list open.
    auto firstPage = std::make_unique<QObject>();
    int firstPageTold = 0;
    container->watch(caseDetailProvider(1001), firstPage.get(), [&](const AsyncValue<CaseDetail> &) { ++firstPageTold; });
    container->watch(caseListProvider, firstPage.get(), [&](const AsyncValue<Paged<CaseListItem>> &) { ++firstPageTold; });
    ASSERT_TRUE(waitUntil([&] {
        return container->read(caseDetailProvider(1001)).isData() && container->read(caseListProvider).isData();
    }));

    // Signing out: the pages still exist while they are taken down, but nothing is fetched
    // without a session and nothing they hold is told to them again.
    const int toldBefore = firstPageTold;
    const size_t casesBefore = server.requestsTo("/api/cases/1001").size();
    const size_t aiBefore = aiListRequests();
    runTask(container->read(authControllerProvider)->signOut());
    ASSERT_TRUE(waitFor(u"/login"_s));
    // Nothing may arrive now: give a stray request the time to reach the server before counting.
    flushEvents();
    QTest::qWait(100);
    EXPECT_EQ(firstPageTold, toldBefore);
    EXPECT_EQ(server.requestsTo("/api/cases/1001").size(), casesBefore);
    EXPECT_EQ(aiListRequests(), aiBefore);
    firstPage.reset();

    // User 2 signs in and opens the same case and list: they load from nothing.
    runTask(container->read(authControllerProvider)->signIn(u"mehmet@kovnel.test"_s, u"Kovnel2026!"_s));
    ASSERT_TRUE(waitFor(u"/"_s));
    auto secondPage = std::make_unique<QObject>();
    std::vector<AsyncValue<CaseDetail>> details;
    std::vector<AsyncValue<Paged<CaseListItem>>> lists;
    container->watch(caseDetailProvider(1001), secondPage.get(), [&](const AsyncValue<CaseDetail> &v) { details.push_back(v); });
    container->watch(caseListProvider, secondPage.get(),
                     [&](const AsyncValue<Paged<CaseListItem>> &v) { lists.push_back(v); });
    ASSERT_FALSE(details.empty());
    ASSERT_FALSE(lists.empty());
    EXPECT_FALSE(details.front().hasData()) << "the first user's case shown as earlier data";
    EXPECT_FALSE(lists.front().hasData()) << "the first user's list shown as earlier data";
    ASSERT_TRUE(waitUntil([&] { return !details.empty() && !details.back().isLoading(); }));
    ASSERT_TRUE(waitUntil([&] { return !lists.empty() && lists.back().isData(); }));

    // The sidebar shows user 2's own conversations, not the failure of a fetch without a session.
    EXPECT_TRUE(waitUntil([&] { return showing(u"Tüketici hakem heyeti başvurusu"_s); }));
    EXPECT_FALSE(showing(u"Oturum süresi doldu, tekrar giriş yapın."_s));
    EXPECT_FALSE(showing(u"Kira artış oranı sorusu"_s));
}

// What one user chose on the screens (a search text is often a client's name) is not where the
// next user starts; within a session the choices stay.
TEST_F(SessionSwitch, TheScreensChoicesStartAfreshForTheNextUser)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    container->set(caseSearchProvider, u"Yılmaz"_s);
    container->set(clientSearchProvider, u"Demir İnşaat"_s);
    container->set(selectedClientIdProvider, std::optional<qint64>(2001));
    container->set(calendarOwnerProvider, std::optional<qint64>(2));
    container->set(homeTabProvider, u"Takvim"_s);
    WorkFilter all;
    all.scope = u"all"_s;
    container->set(workFilterProvider, all);
    flushEvents();
    EXPECT_EQ(container->read(caseSearchProvider), u"Yılmaz"_s) << "a choice outlives nothing but the session";
    EXPECT_EQ(container->read(homeTabProvider), u"Takvim"_s);

    runTask(container->read(authControllerProvider)->signOut());
    ASSERT_TRUE(waitFor(u"/login"_s));
    runTask(container->read(authControllerProvider)->signIn(u"mehmet@kovnel.test"_s, u"Kovnel2026!"_s));
    ASSERT_TRUE(waitFor(u"/"_s));
    EXPECT_EQ(container->read(caseSearchProvider), QString());
    EXPECT_EQ(container->read(clientSearchProvider), QString());
    EXPECT_EQ(container->read(selectedClientIdProvider), std::nullopt);
    EXPECT_EQ(container->read(calendarOwnerProvider), std::nullopt);
    EXPECT_EQ(container->read(homeTabProvider), u"Ana Sayfa"_s);
    EXPECT_EQ(container->read(workFilterProvider).scope, u"mine"_s);
}

// The pages opened over the home shell share one sidebar, which outlives them: what one user
// typed in its history search, and the account it names, are not what the next user finds there.
TEST_F(SessionSwitch, TheSidebarOfOpenedPagesStartsAfreshForTheNextUser)
{
    signIn(1);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    router->push(u"/takvim"_s);
    ASSERT_TRUE(waitForPage(u"/takvim"_s));
    ASSERT_TRUE(waitUntil([&] { return placed(u"ai.gecmis.ara"_s) && placed(u"accountName"_s); }));
    const QString firstName = find<KitText>(u"accountName"_s)->text();
    type(u"ai.gecmis.ara"_s, u"Kira"_s);
    ASSERT_TRUE(waitUntil([&] { return showing(u"Kira artış oranı sorusu"_s); }));

    runTask(container->read(authControllerProvider)->signOut());
    ASSERT_TRUE(waitFor(u"/login"_s));
    runTask(container->read(authControllerProvider)->signIn(u"mehmet@kovnel.test"_s, u"Kovnel2026!"_s));
    ASSERT_TRUE(waitFor(u"/"_s));
    router->push(u"/takvim"_s);
    ASSERT_TRUE(waitForPage(u"/takvim"_s));
    ASSERT_TRUE(waitUntil([&] { return placed(u"ai.gecmis.ara"_s) && placed(u"accountName"_s); }));
    EXPECT_EQ(field(u"ai.gecmis.ara"_s)->text(), QString());
    EXPECT_NE(find<KitText>(u"accountName"_s)->text(), firstName);
    EXPECT_TRUE(waitUntil([&] { return showing(u"Tüketici hakem heyeti başvurusu"_s); }));
    EXPECT_FALSE(showing(u"Kira artış oranı sorusu"_s));
}

} // namespace

namespace {

TEST_F(SessionSwitch, TheAccountPageSignsOutAfterAConfirmation)
{
    signIn(2);
    start(1200);
    ASSERT_TRUE(waitFor(u"/"_s));
    router->push(u"/hesap"_s);
    ASSERT_TRUE(waitFor(u"/hesap"_s));
    EXPECT_EQ(textOf(u"pageTitle"_s), u"Hesabım");

    // Cancelled: still signed in, still on the page.
    dialogs->answer(false);
    click(u"hesap.cikis"_s);
    ASSERT_TRUE(waitUntil([&] { return dialogs->requests.size() == 1; }));
    const DialogRequest asked = dialogs->requests.front();
    EXPECT_EQ(asked.kind, DialogRequest::Kind::confirm);
    EXPECT_EQ(asked.title, u"Çıkış yap");
    EXPECT_EQ(asked.message, u"Oturumunuz bu bilgisayarda kapatılacak. Tekrar girerken şifreniz sorulur.");
    EXPECT_EQ(asked.confirmLabel, u"Çıkış yap");
    EXPECT_EQ(asked.cancelLabel, u"Vazgeç");
    EXPECT_FALSE(asked.destructive);
    flushEvents();
    EXPECT_EQ(container->read(authControllerProvider)->state().status, AuthStatus::signedIn);
    EXPECT_EQ(router->location(), u"/hesap");

    // Confirmed: signed out, on the sign-in page, with the session gone from the keychain.
    dialogs->answer(true);
    click(u"hesap.cikis"_s);
    ASSERT_TRUE(waitFor(u"/login"_s));
    EXPECT_EQ(container->read(authControllerProvider)->state().status, AuthStatus::signedOut);
    EXPECT_FALSE(secrets->items.contains(SessionStore::kAccessToken));
}

} // namespace
