/*
 * Opens the office page and the profile page as different demo users and checks which rows each of
 * them gets. A table of users is walked in one test, so window, router and provider container are
 * built anew between two users, while the fixture's session and offline stores are handed on to
 * the next container. Other tests click through the rows, or change an account on the fake server
 * before its page opens.
 */
#include "app/data/court_sync_providers.h"
#include "app/data/session_providers.h"
#include "tests/account/account_fixture.h"

#include <QCheckBox>

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class OfficeHub : public AccountFixture {};
class Profile : public AccountFixture {};

TEST_F(OfficeHub, EachRowNeedsItsOwnRight)
{
    // Empty `rights` means setRights is not called, so users 1 and 2 are shown with what their
    // demo accounts hold. With courtSync.manage alone, user 3 gets the import row and nothing
    // else.
    const struct {
        long long user;
        std::vector<std::string> rights;
        QStringList rows;
    } cases[] = {
        {1, {}, {u"ofis.ekip"_s, u"ofis.avukatlar"_s, u"ofis.uyap"_s, u"ofis.uyapYukle"_s, u"ofis.belgeler"_s, u"ofis.raporlar"_s}},
        {2, {}, {u"ofis.uyap"_s, u"ofis.belgeler"_s, u"ofis.raporlar"_s}},
        {3, {"courtSync.manage"}, {u"ofis.uyapYukle"_s}},
        {4, {"cases.read"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        if (!c.rights.empty())
            setRights(c.user, c.rights);
        open(c.user, u"/ofis"_s);
        // Waits for the list and not for a row: user 4 is expected to have none, so a wait for a
        // row would run out.
        ASSERT_TRUE(waitUntil([&] { return find(u"ofis.satirlar"_s) != nullptr; }));
        settle();
        EXPECT_EQ(rowsOf(u"ofis.satirlar"_s, u"ofis."_s), c.rows);
        // The window goes before the router, and the old container last, replaced by the
        // assignment. The new container has none of the overrides, so both stores are put in again
        // before the next user.
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    }
}

TEST_F(OfficeHub, RowsOpenTheirPagesAndTheImportStarts)
{
    open(1, u"/ofis"_s);
    ASSERT_TRUE(waitVisible(u"ofis.ekip"_s));
    for (const auto &[row, page] : {std::pair{u"ofis.ekip"_s, u"/ekip"_s}, std::pair{u"ofis.avukatlar"_s, u"/avukatlar"_s},
                                    std::pair{u"ofis.belgeler"_s, u"/belgeler"_s}, std::pair{u"ofis.raporlar"_s, u"/raporlar"_s}}) {
        click(row);
        EXPECT_EQ(router->location(), page);
        router->pop();
        settle();
    }
    click(u"ofis.uyapYukle"_s);
    EXPECT_EQ(imports, 1);
    // the court row reads the office's state: a stale office says so, otherwise the unseen count
    ASSERT_TRUE(waitUntil([&] { return container->read(courtSyncStatusProvider).isData(); }));
    settle();
    auto *row = find<AppRow>(u"ofis.uyap"_s);
    ASSERT_NE(row, nullptr);
    // The expected text is chosen from the same state the row reads, so the check fits a stale
    // office and a fresh one alike.
    const bool stale = container->read(courtSyncStatusProvider).value().isStale();
    EXPECT_EQ(row->subtitleText()->text(),
              stale ? u"Verinizi güncelleyin"_s : u"Otomatik aktarım, gelen hareketler"_s);
    if (stale) {
        EXPECT_EQ(find<AppTag>(u"ofis.uyap.etiket"_s)->shownText(), u"GÜNCELLEYİN");
    }
}

TEST_F(Profile, CardsFollowTheUserAndTheRights)
{
    const struct {
        long long user;
        QStringList details;
        QStringList settings;
        bool title;
    } cases[] = {
        {1, {u"profil.telefon"_s, u"profil.baro"_s, u"profil.sonGiris"_s},
         {u"profil.bildirimSatiri"_s, u"profil.takvim"_s, u"profil.raporlar"_s, u"profil.sifre"_s}, true},
        {4, {u"profil.telefon"_s, u"profil.sonGiris"_s}, {u"profil.bildirimSatiri"_s, u"profil.takvim"_s, u"profil.sifre"_s},
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        open(c.user, u"/profile"_s);
        ASSERT_TRUE(waitVisible(u"profil.kimlik"_s));
        EXPECT_EQ(rowsOf(u"profil.ayrintilar"_s, u"profil."_s), c.details);
        EXPECT_EQ(rowsOf(u"profil.ayarlar"_s, u"profil."_s), c.settings);
        EXPECT_EQ(find(u"profil.unvan"_s) != nullptr, c.title);
        EXPECT_TRUE(textOf(u"profil.surum"_s).startsWith(u"Kovnel"));
        window.reset();
        router.reset();
        container = std::make_unique<ProviderContainer>();
        container->overrideWith(sessionStoreProvider, std::static_pointer_cast<SessionStore>(session));
        container->overrideWith(offlineStoreProvider, std::static_pointer_cast<OfflineStore>(offline));
    }
}

TEST_F(Profile, EmptyDetailsCardStaysAndTheSwitchTurnsOffAtOnce)
{
    server.withOffice([](fake::DemoOffice &o) {
        fake::Account *a = o.accountById(3);
        a->user["phone"] = nullptr;
        a->user["barNumber"] = nullptr;
        a->user["lastLoginAt"] = nullptr;
    });
    setRights(3, {"cases.read"});
    open(3, u"/profile"_s);
    ASSERT_TRUE(waitVisible(u"profil.ayrintilar"_s));
    // The card itself was waited for above; only its rows may be missing.
    EXPECT_TRUE(rowsOf(u"profil.ayrintilar"_s, u"profil."_s).isEmpty());
    EXPECT_EQ(rowsOf(u"profil.ayarlar"_s, u"profil."_s), (QStringList{u"profil.bildirimSatiri"_s, u"profil.sifre"_s}));
    auto *box = find<QCheckBox>(u"profil.bildirim"_s);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isChecked());
    box->setChecked(false);
    // Read with no wait in between: the provider must have changed by the time setChecked returns.
    EXPECT_FALSE(container->read(pushEnabledProvider)->state());

    // The answer is scripted before the click that asks. Refused, the session still stands right
    // after; accepted, signing out takes some turns of the event loop, hence the wait.
    dialogs->answer(false);
    click(u"profil.cikis"_s);
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(dialogs->requests.last().message, u"Oturumunuz bu bilgisayarda kapatılacak.");
    dialogs->answer(true);
    click(u"profil.cikis"_s);
    ASSERT_TRUE(waitUntil([&] { return !signedIn(); }));
}

} // namespace
