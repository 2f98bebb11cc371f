/*
 * Checks the account deletion page from its wording to the request it sends and the sign-out that
 * follows. The page has two forms, chosen by who is signed in: demo user 1, the sole partner,
 * closes the whole office and must type its name, while user 2 deletes just the own account. Tests
 * script the dialog's answer first, then click, then wait for the session to end or a message to
 * appear. Server faults are set before the step that is to meet them.
 */
#include "app/data/session_providers.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_form.h"
#include "tests/account/account_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class Deletion : public AccountFixture {
protected:
    bool buttonEnabled() { return find<QPushButton>(u"hesapSil.dugme"_s)->isEnabled(); }
};

TEST(DeletionText, OfficeTextCountsTheOthersOnlyWhenThereAreAny)
{
    // The first value picks the office or the account wording, the last is the number of other
    // users. With 0 the phrase about them is left out; with false the 4 plays no part.
    EXPECT_EQ(hesapSilmeAciklamasi({true, u"Aydın Hukuk Bürosu"_s, 0}),
              u"Büronun tek ortağısınız. Hesabınızla birlikte \"Aydın Hukuk Bürosu\" kapanır: herkesin girişi hemen "
              u"kapanır; dosyalar, müvekkiller, belgeler ve büronun bütün kayıtları en geç 30 gün içinde kalıcı olarak "
              u"silinir.");
    EXPECT_TRUE(hesapSilmeAciklamasi({true, u"B"_s, 4})
                    .contains(u"\"B\" kapanır: büronun 4 kullanıcısı dahil herkesin girişi"));
    EXPECT_TRUE(hesapSilmeAciklamasi({false, u"B"_s, 4}).startsWith(u"Adınız, e-postanız ve telefonunuz hemen silinir"));
}

TEST_F(Deletion, ButtonNeedsThePasswordAndTheTrimmedOfficeName)
{
    open(1, u"/hesap-sil"_s);
    ASSERT_TRUE(waitVisible(u"hesapSil.dugme"_s));
    EXPECT_EQ(find<BusyButton>(u"hesapSil.dugme"_s)->label(), u"Büroyu kalıcı olarak kapat");
    EXPECT_TRUE(textOf(u"hesapSil.aciklama"_s).contains(u"büronun 5 kullanıcısı dahil herkesin girişi"));
    EXPECT_EQ(find<QLineEdit>(u"hesapSil.buroAdi"_s)->placeholderText(), u"Aydın Hukuk Bürosu");
    // Three spaces count as an empty office name but as a filled password. The name is not
    // compared on the page: "x" and "Aydın" enable the button although the office is called "Aydın
    // Hukuk Bürosu".
    const struct {
        const char16_t *office, *password;
        bool enabled;
    } cases[] = {
        {u"", u"", false}, {u"Aydın", u"", false}, {u"   ", u"x", false}, {u"", u"x", false},
        {u"x", u"   ", true}, {u"Aydın", u"Kovnel2026!", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.office).toStdString() + "|" + QString::fromUtf16(c.password).toStdString());
        type(u"hesapSil.buroAdi"_s, QString::fromUtf16(c.office));
        type(u"hesapSil.sifre"_s, QString::fromUtf16(c.password));
        EXPECT_EQ(buttonEnabled(), c.enabled);
    }
}

// One open page goes through a cancelled dialog, a refused password and a success, so each step
// also shows that the one before left the form usable.
TEST_F(Deletion, RefusalKeepsTheTextsAndSuccessClosesTheOffice)
{
    open(1, u"/hesap-sil"_s);
    ASSERT_TRUE(waitVisible(u"hesapSil.dugme"_s));
    type(u"hesapSil.buroAdi"_s, u"  Aydın Hukuk Bürosu "_s);
    type(u"hesapSil.sifre"_s, u"yanlis"_s);
    // cancelling sends nothing
    dialogs->answer(false);
    click(u"hesapSil.dugme"_s);
    EXPECT_FALSE(server.requestAfter(0, "/api/auth/hesap-silme", "POST"));
    EXPECT_TRUE(dialogs->requests.last().destructive);
    EXPECT_EQ(dialogs->requests.last().title, u"Büro kapatılsın mı?");
    EXPECT_TRUE(buttonEnabled());

    // The answer is scripted before the click, since the click is what brings up the confirmation.
    dialogs->answer(true);
    click(u"hesapSil.dugme"_s);
    ASSERT_TRUE(waitUntil([&] { return !dialogs->messages.isEmpty(); }));
    EXPECT_EQ(dialogs->messages.last(), (ScriptedDialogs::Message{u"Şifre hatalı."_s, true}));
    EXPECT_TRUE(buttonEnabled());
    // After a refusal the typed password and the session both stay, so the user can correct the
    // text and try again.
    EXPECT_EQ(find<QLineEdit>(u"hesapSil.sifre"_s)->text(), u"yanlis");
    EXPECT_TRUE(signedIn());
    EXPECT_EQ(sentLog.nextBody("/api/auth/hesap-silme", "POST"), R"({"sifre":"yanlis","buroAdi":"  Aydın Hukuk Bürosu "})");

    type(u"hesapSil.sifre"_s, u"Kovnel2026!"_s);
    dialogs->answer(true);
    click(u"hesapSil.dugme"_s);
    ASSERT_TRUE(waitUntil([&] { return !signedIn(); }));
    EXPECT_EQ(dialogs->messages.last(), (ScriptedDialogs::Message{u"Büro kapatıldı."_s, false}));
    // the office name as typed, the password untrimmed
    EXPECT_EQ(sentLog.nextBody("/api/auth/hesap-silme", "POST"), R"({"sifre":"Kovnel2026!","buroAdi":"  Aydın Hukuk Bürosu "})");
    // The stored token has to go as well as the signed-in state, or it would outlast the closed
    // office.
    EXPECT_TRUE(secrets->items.value(SessionStore::kAccessToken).isEmpty());
}

TEST_F(Deletion, AccountOnlySendsNoOfficeName)
{
    open(2, u"/hesap-sil"_s);
    ASSERT_TRUE(waitVisible(u"hesapSil.dugme"_s));
    // Without an office to close the name field is not built at all, rather than hidden; the
    // request still carries buroAdi, as null.
    EXPECT_EQ(find(u"hesapSil.buroAdi"_s), nullptr);
    EXPECT_TRUE(textOf(u"hesapSil.aciklama"_s).startsWith(u"Adınız, e-postanız"));
    EXPECT_EQ(find<BusyButton>(u"hesapSil.dugme"_s)->label(), u"Hesabı kalıcı olarak sil");
    type(u"hesapSil.sifre"_s, u"Kovnel2026!"_s);
    dialogs->answer(true);
    click(u"hesapSil.dugme"_s);
    ASSERT_TRUE(waitUntil([&] { return !signedIn(); }));
    EXPECT_EQ(dialogs->requests.last().title, u"Hesap silinsin mi?");
    EXPECT_EQ(dialogs->messages.last().text, u"Hesabınız silindi.");
    EXPECT_EQ(sentLog.nextBody("/api/auth/hesap-silme", "POST"), R"({"sifre":"Kovnel2026!","buroAdi":null})");
}

// The server deleted the account while the page was gone: no message, but the session still
// ends, or the deleted account's tokens would stay and the program signed in.
TEST_F(Deletion, ClosingThePageMidRequestStillSignsOut)
{
    open(2, u"/hesap-sil"_s);
    ASSERT_TRUE(waitVisible(u"hesapSil.dugme"_s));
    // The 400 ms delay keeps the reply outstanding while the page is popped; without it the answer
    // could arrive first and the test would prove nothing about a closed page.
    server.setFault("POST", "/api/auth/hesap-silme", {.delayMs = 400});
    type(u"hesapSil.sifre"_s, u"Kovnel2026!"_s);
    dialogs->answer(true);
    click(u"hesapSil.dugme"_s);
    // A disabled button shows that the request is under way before the page goes.
    EXPECT_FALSE(buttonEnabled());
    router->pop();
    ASSERT_TRUE(waitUntil([&] { return !signedIn(); }));
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(Deletion, FactsThatCannotBeFetchedOfferARetry)
{
    // The fault is spent after one GET, so the first load fails and the retry gets the real facts.
    server.setFault("GET", "/api/auth/hesap-silme", {.status = 500, .body = R"({"title":"Sunucu hatası."})", .times = 1});
    open(2, u"/hesap-sil"_s);
    ASSERT_TRUE(waitVisible(u"hesapSil.hata"_s));
    // The button is absent until the facts are known, as its label and the office field depend on
    // them.
    EXPECT_EQ(find(u"hesapSil.dugme"_s), nullptr);
    auto *retry = find<ErrorView>(u"hesapSil.hata"_s)->retryButton();
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(waitVisible(u"hesapSil.dugme"_s));
}

} // namespace
