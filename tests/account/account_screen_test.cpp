/*
 * Tests the account page: which rows a user sees, where they lead, and what the appearance,
 * licence and sign-out rows do. The fixture signs a demo user in and opens the page; clicks go to
 * rows by object name, and outcomes are read from the router, the providers, the session store and
 * the scripted dialogs. The rule that decides who counts as an office manager is tested apart, on
 * a bare AuthState without server or window.
 */
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "tests/account/account_fixture.h"

#include <QApplication>
#include <QListWidget>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class AccountPage : public AccountFixture {};

TEST(AccountRules, OfficeManagerNeedsOneOfTheHubsMainRights)
{
    // Reading rights for court sync, documents and cases do not add up to a manager, even
    // together, while each of the last four rights is enough alone.
    const struct {
        QStringList rights;
        bool manager;
    } cases[] = {
        {{}, false},
        {{u"courtSync.read"_s}, false},
        {{u"documents.read"_s}, false},
        {{u"courtSync.read"_s, u"documents.read"_s, u"cases.read"_s}, false},
        {{u"courtSync.manage"_s}, true},
        {{u"users.read"_s}, true},
        {{u"oversight.read"_s}, true},
        {{u"reports.read"_s}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rights.join(u',').toStdString());
        AuthState s;
        s.permissions = c.rights;
        EXPECT_EQ(isOfficeManager(s), c.manager);
    }
}

// Which entries each demo user gets: the partner who also runs the platform, a lawyer, an intern,
// an assistant, and a user holding only the right to manage court synchronisation.
TEST_F(AccountPage, RowsFollowTheRightsAndThePlatformFlag)
{
    // Order matters: changed rights stay on the server for the rest of the loop, so users 3 and 4
    // are checked with their own rights before the cases that replace them. The replacement drops
    // the former rights, which is why calendar sharing disappears there.
    const struct {
        long long user;
        std::vector<std::string> rights; // empty: the demo's own
        bool office, platform, calendar;
    } cases[] = {
        {1, {}, true, true, true},
        {2, {}, true, false, true},
        {3, {}, false, false, true},
        {4, {}, false, false, true},
        {4, {"courtSync.manage"}, true, false, false},
        {3, {"courtSync.read", "documents.read"}, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        if (!c.rights.empty())
            setRights(c.user, c.rights);
        open(c.user, u"/hesap"_s);
        ASSERT_TRUE(waitVisible(u"hesap.satirlar"_s));
        EXPECT_TRUE(visible(u"hesap.kullanici"_s));
        EXPECT_EQ(visible(u"hesap.ofis"_s), c.office);
        EXPECT_EQ(visible(u"hesap.platform"_s), c.platform);
        EXPECT_EQ(visible(u"hesap.takvim"_s), c.calendar);
        // The update row follows the voice row directly when there is no calendar sharing.
        const QStringList rows = rowsOf(u"hesap.satirlar"_s, QString());
        // An empty prefix returns the visible named rows in order, so the checks below compare
        // neighbours by index.
        const qsizetype voice = rows.indexOf(u"hesap.okumaSesi"_s);
        // Stops on a missing voice row: indexOf would give -1, and voice + 1 would then quietly
        // compare the first row.
        ASSERT_GE(voice, 0);
        EXPECT_EQ(rows.value(voice + 1), c.calendar ? u"hesap.takvim"_s : u"guncellemeSatiri"_s);
        EXPECT_EQ(rows.value(rows.indexOf(u"guncellemeSatiri"_s) + 1), u"hesap.ogretici"_s);
        EXPECT_EQ(rows.first(), u"hesap.bildirimler"_s);
        EXPECT_EQ(rows.last(), u"hesap.sil"_s);
        // The window goes first and the container last, since the screens were built with a
        // reference to that container. The new container needs its overrides again; the session
        // and offline stores themselves are carried over.
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    }
}

TEST_F(AccountPage, CardNamesTheUserAndRowsOpenTheirPages)
{
    open(1, u"/hesap"_s);
    ASSERT_TRUE(waitVisible(u"hesap.kullanici"_s));
    EXPECT_EQ(textOf(u"hesap.kullanici.ad"_s), u"Av. Selin Aydın");
    EXPECT_EQ(textOf(u"hesap.kullanici.rol"_s), u"Ortak");
    const struct {
        const char16_t *row;
        const char16_t *page;
    } taps[] = {{u"hesap.kullanici", u"/profile"},      {u"hesap.profil", u"/profile"},
                {u"hesap.ofis", u"/ofis"},              {u"hesap.platform", u"/platform"},
                {u"hesap.bildirimler", u"/notifications"}, {u"hesap.sifre", u"/password"},
                {u"hesap.takvim", u"/takvim/paylasim"}, {u"hesap.sil", u"/hesap-sil"}};
    // The pop after each tap brings the account page back, so the next row can be clicked without
    // opening it anew.
    for (const auto &t : taps) {
        SCOPED_TRACE(QString::fromUtf16(t.row).toStdString());
        click(QString::fromUtf16(t.row));
        EXPECT_EQ(router->location(), QString::fromUtf16(t.page));
        router->pop();
        settle();
    }
    // The tour row runs a callback instead of opening a page, so the fixture's counter is checked
    // and not the location.
    click(u"hesap.ogretici"_s);
    EXPECT_EQ(toursStarted, 1);

    // the licence notices the program carries, one per component, Qt among them
    click(u"hesap.lisanslar"_s);
    // The notices open in a window of their own, outside the page's widget tree, so the search
    // goes through the application's top-level widgets until the list turns up.
    QListWidget *names = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == u"lisanslar" && w->isVisible())
                names = w->findChild<QListWidget *>(u"lisanslar.liste"_s);
        return names != nullptr;
    }));
    EXPECT_FALSE(names->findItems(u"Qt"_s, Qt::MatchExactly).isEmpty());
    EXPECT_GE(names->count(), 2);
    // Closed here so that the separate window does not stay open behind the test.
    names->window()->close();
}

TEST_F(AccountPage, UnreadCountShowsAsAnUpperCaseTag)
{
    open(1, u"/hesap"_s);
    // Waits for the count to load, as value() is read from the provider right after.
    ASSERT_TRUE(waitUntil([&] { return container->read(unreadNotificationCountProvider).isData(); }));
    settle();
    const qint64 unread = container->read(unreadNotificationCountProvider).value();
    // The expected tag follows from the loaded count: 0 means no tag widget at all, 3 would read
    // "3 YENİ".
    if (unread == 0) {
        EXPECT_EQ(find(u"hesap.bildirimler.etiket"_s), nullptr);
    } else {
        auto *tag = find<AppTag>(u"hesap.bildirimler.etiket"_s);
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->shownText(), QString::number(unread) + u" YENİ"_s);
    }
}

TEST_F(AccountPage, AppearanceAppliesAtOnceAndIsStoredOnlyWhenChanged)
{
    open(2, u"/hesap"_s);
    ASSERT_TRUE(waitVisible(u"hesap.gorunum"_s));
    EXPECT_EQ(textOf(u"hesap.gorunum.deger"_s), u"Otomatik");
    // dismissed, then the mode already in force: nothing changes
    dialogs->dismiss();
    click(u"hesap.gorunum"_s);
    dialogs->answer(0);
    click(u"hesap.gorunum"_s);
    settle();
    EXPECT_EQ(container->read(themeModeProvider)->state(), ThemeMode::system);
    // Both an unset value and "system" are accepted, since either means the system mode.
    EXPECT_TRUE(session->themeMode().isEmpty() || session->themeMode() == u"system");
    ASSERT_EQ(dialogs->requests.size(), 2);
    EXPECT_EQ(dialogs->requests.at(1).title, u"Görünüm");
    // The ticks show the order of the options: the first is the system mode, and index 2, chosen
    // below, is dark.
    EXPECT_EQ(dialogs->requests.at(1).checked, (QList<bool>{true, false, false}));

    dialogs->answer(2);
    click(u"hesap.gorunum"_s);
    // The stored value is waited for, and by then the provider and the row's text must show the
    // new mode too.
    ASSERT_TRUE(waitUntil([&] { return session->themeMode() == u"dark"; }));
    EXPECT_EQ(container->read(themeModeProvider)->state(), ThemeMode::dark);
    EXPECT_EQ(textOf(u"hesap.gorunum.deger"_s), u"Koyu");
}

// Refuses first and then accepts on the same page; the question must not carry the destructive
// style that the deletion dialog uses.
TEST_F(AccountPage, SignOutAsksInTheOrdinaryStyle)
{
    open(3, u"/hesap"_s);
    dialogs->answer(false);
    click(u"hesap.cikis"_s);
    settle();
    EXPECT_TRUE(signedIn());
    // An assertion that stops the test, because first() on an empty list would be invalid.
    ASSERT_EQ(dialogs->requests.size(), 1);
    EXPECT_FALSE(dialogs->requests.first().destructive);
    EXPECT_EQ(dialogs->requests.first().message,
              u"Oturumunuz bu bilgisayarda kapatılacak. Tekrar girerken şifreniz sorulur.");
    dialogs->answer(true);
    click(u"hesap.cikis"_s);
    ASSERT_TRUE(waitUntil([&] { return !signedIn(); }));
}

} // namespace
