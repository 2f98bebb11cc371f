/*
 * Drives the sign-in, registration and password screens through their widgets, found by object
 * name, and compares texts, field errors, routes and the fake server's request log with what is
 * expected. Local field checks show right after a click and are read without waiting; whatever
 * depends on an answer from the server or a change of route is awaited first. Tests that begin
 * with a stored session call signIn before start, the others reach the login page by starting
 * signed out. Where the outcome depends on something outside the window, such as a followed e-mail
 * link, the test changes the server's state through withAuth and lets the page's polling find it.
 */
#include "app/core/fmt.h"
#include "app/features/auth/password_screens.h"
#include "app/features/home/home_screen.h"
#include "app/widgets/kit_base.h"
#include "tests/shell/shell_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

// Adds nothing to the fixture; the subclass gives these tests their own suite name.
class LoginFlow : public ShellFixture {};

TEST_F(LoginFlow, PasswordSignInLandsOnTheHomeShell)
{
    // No session is stored before this, so the program has to end up on the login page by itself.
    start();
    ASSERT_TRUE(waitFor(u"/login"_s));
    EXPECT_EQ(textOf(u"loginTitle"_s), u"Giriş yapın");
    EXPECT_EQ(textOf(u"loginSubtitle"_s), u"Ofis hesabınızla devam edin.");

    // empty fields: both messages under their fields, nothing sent
    click(u"submitButton"_s);
    // Read straight after the click: the empty-field check runs in the click itself, so there is
    // nothing to wait for.
    EXPECT_EQ(errorOf(u"emailField"_s), u"E-posta girin.");
    EXPECT_EQ(errorOf(u"passwordField"_s), u"Şifre girin.");
    EXPECT_TRUE(server.requestsTo("/api/auth/login").empty());

    // a wrong password: the server's message, still on the page
    type(u"emailField"_s, u" selin@kovnel.test "_s);
    // The spaces around the address stay in the field for the rest of the test, so the successful
    // sign-in further down also shows that they do no harm. type() replaces what a field held
    // rather than adding to it.
    type(u"passwordField"_s, u"yanlis"_s);
    click(u"submitButton"_s);
    // Has to be an ASSERT: the lines below take last() of the list, which needs at least one
    // entry.
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_EQ(messages().last(), u"E-posta adresi veya şifre hatalı.");
    // messages() gives the texts alone; whether a message was shown as an error is kept in the
    // dialogs record.
    EXPECT_EQ(dialogs->messages.last().isError, true);
    EXPECT_EQ(router->location(), u"/login");

    // Enter in the password field submits
    type(u"passwordField"_s, u"Kovnel2026!"_s);
    // The key goes to the field itself, so this covers the Enter handling and not the button.
    QTest::keyClick(field(u"passwordField"_s), Qt::Key_Return);
    ASSERT_TRUE(waitFor(u"/"_s));
    // The route alone would not show which page was built for it, hence the cast.
    EXPECT_NE(qobject_cast<HomeScreen *>(router->currentPage()), nullptr);
    EXPECT_EQ(status(), AuthStatus::signedIn);
}

TEST_F(LoginFlow, TooManyAttemptsLeadToTheCodeSignIn)
{
    start();
    ASSERT_TRUE(waitFor(u"/login"_s));
    type(u"emailField"_s, u" deniz@kovnel.test"_s);
    type(u"passwordField"_s, u"Kovnel2026!"_s);
    click(u"submitButton"_s);
    // 428: the code page with the address, encoded, and no message
    ASSERT_TRUE(waitFor(u"/kod?e=deniz%40kovnel.test"_s));
    // The answer leads to another step of signing in and is not reported as a failure.
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(textOf(u"loginTitle"_s), u"E-postanızdaki kodla girin");
    EXPECT_EQ(textOf(u"loginSubtitle"_s),
              u"Çok sayıda hatalı deneme yapıldığı için giriş kodunu deniz@kovnel.test adresine gönderdik.");
    EXPECT_FALSE(visible(u"emailField"_s));
    EXPECT_TRUE(visible(u"codeField"_s));
    EXPECT_TRUE(visible(u"resendCode"_s));
    // The forgotten-password flow offers this control at its code step; here the address was
    // settled at sign-in and cannot be changed.
    EXPECT_FALSE(visible(u"changeAddress"_s));

    // the code field takes six digits only; five fail; a short new password fails
    type(u"codeField"_s, u"12a34567"_s);
    // From "12a34567" the letter is dropped, which leaves 1234567, and the seventh digit no longer
    // fits: 123456.
    EXPECT_EQ(field(u"codeField"_s)->text(), u"123456");
    type(u"codeField"_s, u"24681"_s);
    type(u"passwordField"_s, u"kisa1"_s);
    click(u"submitButton"_s);
    EXPECT_EQ(errorOf(u"codeField"_s), u"E-postadaki 6 haneli kodu girin.");
    // The expected text comes from the program's own password check, so it follows any change of
    // wording. value() needs that check to refuse "kisa1"; a rule that accepted it would break
    // this line.
    EXPECT_EQ(errorOf(u"passwordField"_s), sifreHatasi(u"kisa1"_s).value());

    // resend twice: two requests, one after the other
    click(u"resendCode"_s);
    ASSERT_TRUE(waitUntil([&] { return messages().contains(u"Yeni kodu e-postanıza gönderdik."_s); }));
    // A click on a disabled button does nothing, so the second resend has to wait until the button
    // can be pressed again.
    ASSERT_TRUE(waitUntil([&] { return find<QPushButton>(u"resendCode"_s)->isEnabled(); }));
    click(u"resendCode"_s);
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/auth/password/code").size() == 2; }));
    // the form takes no submit while the second code is on its way
    ASSERT_TRUE(waitUntil([&] { return messages().count(u"Yeni kodu e-postanıza gönderdik."_s) == 2; }));

    // an empty new password is allowed: the code alone signs in
    type(u"codeField"_s, u"246810"_s);
    // The refused "kisa1" is still in the field and would stop the submit again; empty and too
    // short are different cases here.
    field(u"passwordField"_s)->clear();
    click(u"submitButton"_s);
    ASSERT_TRUE(waitFor(u"/"_s));
    // An empty field is sent as JSON null and not as an empty string. back() takes the latest
    // request to this path.
    EXPECT_NE(server.requestsTo("/api/auth/login/code").back().body.find("\"newPassword\":null"), std::string::npos);
}

TEST_F(LoginFlow, ForgottenPasswordAsksForACodeThenSetsIt)
{
    start();
    ASSERT_TRUE(waitFor(u"/login"_s));
    // with the field empty: plain "/sifre"; with an address between spaces: the trimmed address
    click(u"forgotPassword"_s);
    ASSERT_TRUE(waitFor(u"/sifre"_s));
    // Going back and forth gives both forms of the link in one test: without an address the route
    // has no query at all, with one it carries e.
    click(u"backToLogin"_s);
    ASSERT_TRUE(waitFor(u"/login"_s));
    type(u"emailField"_s, u"  zeynep@kovnel.test "_s);
    click(u"forgotPassword"_s);
    ASSERT_TRUE(waitFor(u"/sifre?e=zeynep%40kovnel.test"_s));
    EXPECT_EQ(field(u"emailField"_s)->text(), u"zeynep@kovnel.test");
    EXPECT_EQ(textOf(u"loginTitle"_s), u"Şifremi unuttum");

    // outside the password sign-in the address must look like one
    type(u"emailField"_s, u"zeynep"_s);
    // The same kind of text passes the address check on the login page, as the first row of
    // FieldChecksByMode shows; here it is refused before a code is asked for.
    click(u"submitButton"_s);
    EXPECT_EQ(errorOf(u"emailField"_s), u"Geçerli bir e-posta girin.");
    type(u"emailField"_s, u"zeynep@kovnel.test"_s);
    QTest::keyClick(field(u"emailField"_s), Qt::Key_Return); // Enter submits here
    // The code step opens on the page already shown, so the test waits for the field and not for a
    // route.
    ASSERT_TRUE(waitUntil([&] { return visible(u"codeField"_s); }));
    EXPECT_TRUE(messages().contains(u"Kodu e-postanıza gönderdik."_s));
    EXPECT_EQ(textOf(u"loginTitle"_s), u"Yeni şifrenizi belirleyin");
    EXPECT_EQ(textOf(u"submitButton"_s), u"Şifreyi belirle");
    EXPECT_TRUE(field(u"codeField"_s)->text().isEmpty());
    EXPECT_TRUE(field(u"passwordField"_s)->text().isEmpty());
    EXPECT_FALSE(visible(u"emailField"_s));

    // "Adresi değiştir" brings the address back with its text
    click(u"changeAddress"_s);
    EXPECT_TRUE(visible(u"emailField"_s));
    EXPECT_EQ(field(u"emailField"_s)->text(), u"zeynep@kovnel.test");
    // Submitting the unchanged address again leads back to the code step, so changing one's mind
    // is no dead end.
    click(u"submitButton"_s);
    ASSERT_TRUE(waitUntil([&] { return visible(u"codeField"_s); }));

    // a wrong code: the server's message; the right one signs in
    type(u"codeField"_s, u"000000"_s);
    // Six digits satisfy the field's own check, so the refusal has to come from the server.
    type(u"passwordField"_s, u"Yeni-2026a"_s);
    click(u"submitButton"_s);
    ASSERT_TRUE(waitUntil([&] { return messages().contains(u"Kod hatalı ya da süresi dolmuş."_s); }));
    // Only the code is typed again: after a refused code the form must be usable without entering
    // the password anew.
    type(u"codeField"_s, u"246810"_s);
    click(u"submitButton"_s);
    ASSERT_TRUE(waitFor(u"/"_s));
}

TEST_F(LoginFlow, FieldChecksByMode)
{
    // One submit and the field to look at afterwards. A null name means that the name field is not
    // touched, as on the login page, which has none to fill; an empty message means that the field
    // must show no error.
    struct Case {
        QString route, name, email, field, message;
    };
    // The two name rows are both five characters long as typed: "  Ec " leaves two letters once
    // trimmed and is refused, " Ece " leaves three and passes. The outcome therefore depends on
    // the trimmed length. The last row looks at the name field alone and says nothing about its
    // address.
    const std::vector<Case> cases{
        {u"/login"_s, {}, u"ornek"_s, u"emailField"_s, {}}, // only emptiness counts here
        {u"/kayit"_s, u"Ece Tan"_s, u"ornek"_s, u"emailField"_s, u"Geçerli bir e-posta girin."_s},
        {u"/kayit"_s, u"  Ec "_s, u"ece@ornek.test"_s, u"nameField"_s, u"Adınızı ve soyadınızı girin."_s},
        {u"/kayit"_s, u" Ece "_s, u"ece@ornek"_s, u"nameField"_s, {}},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route.toStdString() + " " + c.field.toStdString());
        router->go(c.route);
        // Several rows in a row open /kayit. Each types its own name and address, so none depends
        // on the form being blank when it begins.
        ASSERT_TRUE(waitForPage(c.route));
        if (!c.name.isNull())
            type(u"nameField"_s, c.name);
        type(u"emailField"_s, c.email);
        click(u"submitButton"_s);
        // A null QString compares equal to an empty one, so rows without a message need no branch
        // of their own.
        EXPECT_EQ(errorOf(c.field), c.message);
    }
}

TEST_F(LoginFlow, RegistrationLinkCompletesWithTheAddress)
{
    start();
    ASSERT_TRUE(waitFor(u"/login"_s));
    click(u"createAccount"_s);
    ASSERT_TRUE(waitFor(u"/kayit"_s));
    EXPECT_EQ(textOf(u"loginTitle"_s), u"Hesap oluşturun");
    type(u"nameField"_s, u"Ece Tan"_s);
    type(u"emailField"_s, u"ece@ornek.test"_s);
    click(u"submitButton"_s);
    // The waiting state belongs to the registration page and has no route of its own; the row that
    // appears is the sign of it.
    ASSERT_TRUE(waitUntil([&] { return visible(u"waitingRow"_s); }));
    EXPECT_EQ(textOf(u"loginTitle"_s), u"E-postanızı kontrol edin");
    EXPECT_TRUE(textOf(u"loginSubtitle"_s).startsWith(u"ece@ornek.test adresine gönderdiğimiz bağlantıyla"_s));
    EXPECT_FALSE(visible(u"submitButton"_s));
    EXPECT_FALSE(visible(u"nameField"_s));
    // polls go on while the link waits
    ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/api/auth/register/link/status").size() >= 2; }));

    // At least two status polls are logged by now, yet a single registration was sent: polling
    // asks for the state and does not register again. The count also relies on requestsTo not
    // taking in the longer status path.
    ASSERT_EQ(server.requestsTo("/api/auth/register/link").size(), 1u);
    // Plays the part of the user following the link. The page learns of it at a later poll; with
    // emailOnly it goes to the sign-in page, while withSession, used in the next test, signs the
    // user in at once.
    server.withAuth([](fake::AuthDemo &a, fake::DemoOffice &) {
        for (auto &[key, r] : a.registrations)
            r.state = fake::AuthDemo::Registration::State::emailOnly;
    });
    // No click leads here: the poll's answer moves the router. The address is handed on in e, and
    // k=1 selects the "account created" texts checked below.
    ASSERT_TRUE(waitFor(u"/login?e=ece%40ornek.test&k=1"_s));
    EXPECT_EQ(textOf(u"loginTitle"_s), u"Hesabınız oluşturuldu");
    EXPECT_EQ(textOf(u"loginSubtitle"_s), u"Belirlediğiniz şifreyle giriş yapın.");
    EXPECT_EQ(field(u"emailField"_s)->text(), u"ece@ornek.test");

    // "k" other than "1" is the plain sign-in
    router->go(u"/login?e=ece%40ornek.test&k=2"_s);
    // The page was already on /login, so the title is awaited rather than the route; on failure
    // the title last shown is printed.
    EXPECT_TRUE(waitUntil([&] { return textOf(u"loginTitle"_s) == u"Giriş yapın"; })) << textOf(u"loginTitle"_s).toStdString();
}

TEST_F(LoginFlow, RegistrationLinkExpiresAndIsSentAgain)
{
    start();
    router->go(u"/kayit"_s);
    ASSERT_TRUE(waitForPage(u"/kayit"_s));
    type(u"nameField"_s, u"Ece Tan"_s);
    type(u"emailField"_s, u"ece@ornek.test"_s);
    click(u"submitButton"_s);
    ASSERT_TRUE(waitUntil([&] { return visible(u"waitingRow"_s); }));
    server.withAuth([](fake::AuthDemo &a, fake::DemoOffice &) {
        for (auto &[key, r] : a.registrations)
            r.state = fake::AuthDemo::Registration::State::expired;
    });
    // Registration is drawn by the same LoginScreen as signing in. The pointer is taken while the
    // page waits and used as long as the page stays.
    auto *screen = qobject_cast<LoginScreen *>(router->currentPage());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->linkExpired(); }));
    EXPECT_FALSE(screen->isPolling());
    EXPECT_EQ(textOf(u"loginTitle"_s), u"Bağlantının süresi doldu");
    EXPECT_EQ(textOf(u"loginSubtitle"_s), u"ece@ornek.test adresine yeni bağlantı gönderebilirsiniz.");
    EXPECT_EQ(textOf(u"submitButton"_s), u"Yeni bağlantı gönder");
    EXPECT_FALSE(visible(u"waitingRow"_s));
    EXPECT_FALSE(visible(u"resendLink"_s));
    EXPECT_TRUE(visible(u"editDetails"_s));
    // isPolling is the page's own word; the server's log is the second witness. The count must be
    // the same after the pause below, which gives a leftover poll time to arrive.
    const auto pollsBefore = server.requestsTo("/api/auth/register/link/status").size();
    QTest::qWait(150);
    EXPECT_EQ(server.requestsTo("/api/auth/register/link/status").size(), pollsBefore);

    // a new link: waiting again, and a session opened by the link leaves the page
    click(u"submitButton"_s);
    // The submit button has changed its role and now sends the link again with the details given
    // before, so no field is typed into.
    ASSERT_TRUE(waitUntil([&] { return visible(u"waitingRow"_s); }));
    EXPECT_TRUE(messages().contains(u"Yeni bağlantıyı e-postanıza gönderdik."_s));
    // One request for the first link and one for the new one; neither the polls nor the expiry
    // added any.
    EXPECT_EQ(server.requestsTo("/api/auth/register/link").size(), 2u);
    // The state is checked first because the earlier registration may still be listed as expired;
    // only a link that is waiting is turned into a session.
    server.withAuth([](fake::AuthDemo &a, fake::DemoOffice &) {
        for (auto &[key, r] : a.registrations)
            if (r.state == fake::AuthDemo::Registration::State::pending)
                r.state = fake::AuthDemo::Registration::State::withSession;
    });
    ASSERT_TRUE(waitFor(u"/"_s));
    EXPECT_EQ(status(), AuthStatus::signedIn);
}

TEST_F(LoginFlow, EditingTheDetailsStopsWaiting)
{
    start();
    router->go(u"/kayit"_s);
    ASSERT_TRUE(waitForPage(u"/kayit"_s));
    type(u"nameField"_s, u"Ece Tan"_s);
    type(u"emailField"_s, u"ece@ornek.test"_s);
    click(u"submitButton"_s);
    // The control is there while the page waits for the link, not only after it has expired.
    ASSERT_TRUE(waitUntil([&] { return visible(u"editDetails"_s); }));
    click(u"editDetails"_s);
    auto *screen = qobject_cast<LoginScreen *>(router->currentPage());
    // Going back to the form has to stop the polling as well, or an answer could still take the
    // user away while the details are being edited.
    EXPECT_FALSE(screen->isPolling());
    EXPECT_TRUE(visible(u"nameField"_s));
    EXPECT_EQ(field(u"nameField"_s)->text(), u"Ece Tan");
    EXPECT_EQ(textOf(u"submitButton"_s), u"Hesap oluştur");
}

TEST_F(LoginFlow, ForcedPasswordChangeBeforeTheHomeShell)
{
    start();
    ASSERT_TRUE(waitFor(u"/login"_s));
    type(u"emailField"_s, u"can@kovnel.test"_s);
    // This account signs in with a password it was given, so a correct sign-in leads to the page
    // for choosing a new one and not to the home page.
    type(u"passwordField"_s, u"Gecici123"_s);
    click(u"submitButton"_s);
    ASSERT_TRUE(waitFor(u"/sifre-belirle"_s));
    auto *screen = qobject_cast<SetPasswordScreen *>(router->currentPage());
    ASSERT_NE(screen, nullptr);
    // the password typed at sign-in is the current one: no one-time field
    EXPECT_FALSE(visible(u"oneTimeField"_s));
    EXPECT_EQ(textOf(u"explanation"_s), u"Size verilen tek kullanımlık şifreyle giriş yaptınız. Devam edebilmek için "
                                        "kendi şifrenizi oluşturmanız gerekiyor.");

    // the new password equal to the given one is refused
    type(u"newField"_s, u"Gecici123"_s);
    type(u"repeatField"_s, u"Gecici123"_s);
    // The third rule compares the new password with the given one. It is worked out from the
    // fields as they stand, so it is already unmet before the submit.
    EXPECT_FALSE(screen->rules()[2].second);
    click(u"submitButton"_s);
    EXPECT_EQ(errorOf(u"newField"_s), u"Size verilen şifreden farklı bir şifre seçin.");

    type(u"newField"_s, u"YeniSifre2026"_s);
    type(u"repeatField"_s, u"YeniSifre2027"_s);
    click(u"submitButton"_s);
    // The two differ in the last digit only, 2026 against 2027; the new password itself is
    // acceptable, so the error belongs to the repeat field.
    EXPECT_EQ(errorOf(u"repeatField"_s), u"İki şifre aynı değil.");
    type(u"repeatField"_s, u"YeniSifre2026"_s);
    QTest::keyClick(field(u"repeatField"_s), Qt::Key_Return);
    ASSERT_TRUE(waitFor(u"/"_s));
    EXPECT_TRUE(messages().contains(u"Şifreniz belirlendi."_s));
    // Looks at the signed-in user in the controller's state: leaving the page is not enough, the
    // flag that forced it must be gone too.
    EXPECT_FALSE(container->read(authControllerProvider)->state().user->mustChangePassword);
}

TEST_F(LoginFlow, SetPasswordChecklistAndSignOut)
{
    // a stored session of a user who must change the password: after a restart the one-time
    // password has to be typed again
    signIn(5);
    // The session has to be stored before the program starts, since starting is what picks it up.
    start();
    ASSERT_TRUE(waitFor(u"/sifre-belirle"_s));
    auto *screen = qobject_cast<SetPasswordScreen *>(router->currentPage());
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(visible(u"oneTimeField"_s));

    // What is typed in the two fields and, for each rule in the order of rules(), whether it must
    // be met.
    struct Case {
        QString fresh, repeat;
        std::vector<bool> met;
    };
    // Two empty fields meet nothing, not even the rule that they be equal. "abcdefgh" with
    // "abcdefg" meets the first rule with its eight characters and fails the last, as the repeat
    // lacks a letter. "Gecici123" fails the third alone, because it equals the one-time password
    // typed below.
    const std::vector<Case> cases{
        {u""_s, u""_s, {false, false, false, false}},
        {u"abcd1234"_s, u"abcd1234"_s, {true, true, true, true}},
        {u"ab12"_s, u""_s, {false, false, true, false}},
        {u"abcdefgh"_s, u"abcdefg"_s, {true, false, true, false}},
        {u"Gecici123"_s, u"Gecici123"_s, {true, true, false, true}},
    };
    // Must come before the loop: the third rule compares with this field, and the last row counts
    // on finding the same text here.
    type(u"oneTimeField"_s, u"Gecici123"_s);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fresh.toStdString());
        type(u"newField"_s, c.fresh);
        type(u"repeatField"_s, c.repeat);
        const auto rules = screen->rules();
        // An ASSERT, since the loop below indexes four entries. The rules are read right after
        // typing, with no submit between.
        ASSERT_EQ(rules.size(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(rules[i].second, c.met[size_t(i)]) << rules[i].first.toStdString();
        // The second rule's widget carries its state in its object name, "rule1:met" or
        // "rule1:open", so finding it shows that the drawn list follows rules() and not just the
        // data behind it.
        EXPECT_NE(find(u"rule"_s + QString::number(1) + (c.met[1] ? u":met"_s : u":open"_s)), nullptr);
    }

    // the eye shows all three fields
    EXPECT_EQ(field(u"oneTimeField"_s)->echoMode(), QLineEdit::Password);
    // The eye is the last action of the new password's field. It is triggered once, and that must
    // change the other two fields as well.
    find<QLineEdit>(u"newField"_s)->actions().last()->trigger();
    for (const auto &name : {u"oneTimeField"_s, u"newField"_s, u"repeatField"_s})
        EXPECT_EQ(field(name)->echoMode(), QLineEdit::Normal);

    // an empty one-time field is refused
    field(u"oneTimeField"_s)->clear();
    // Both new fields hold a password that meets its rules, so the missing one-time password is
    // the only thing left to refuse.
    type(u"newField"_s, u"abcd1234"_s);
    type(u"repeatField"_s, u"abcd1234"_s);
    click(u"submitButton"_s);
    EXPECT_EQ(errorOf(u"oneTimeField"_s), u"Size verilen şifreyi yazın.");

    // A user who cannot choose a password now can still leave the forced page by signing out.
    click(u"signOutButton"_s);
    ASSERT_TRUE(waitFor(u"/login"_s));
}

TEST_F(LoginFlow, ChangePasswordClosesAfterSuccessOnly)
{
    signIn(2);
    start();
    ASSERT_TRUE(waitFor(u"/"_s));
    // Pushed rather than opened with go, so the home page stays beneath it: depth 2 here, and 1
    // again once the page has closed itself.
    router->push(u"/password"_s);
    ASSERT_TRUE(waitForPage(u"/password"_s));
    ASSERT_EQ(router->depth(), 2);
    click(u"submitButton"_s);
    EXPECT_EQ(errorOf(u"currentField"_s), u"Mevcut şifrenizi girin.");
    type(u"currentField"_s, u"yanlis-sifre"_s);
    type(u"newField"_s, u"YeniSifre2026"_s);
    type(u"repeatField"_s, u"YeniSifre2026"_s);
    click(u"submitButton"_s);
    // The wrong current password passes the page's own checks, so its refusal arrives as the
    // server's message. The page must stay open afterwards.
    ASSERT_TRUE(waitUntil([&] { return !messages().isEmpty(); }));
    EXPECT_TRUE(dialogs->messages.last().isError);
    EXPECT_EQ(router->location(), u"/password");
    // The two new fields are not typed again; the refused try has to leave them filled.
    type(u"currentField"_s, u"Kovnel2026!"_s);
    click(u"submitButton"_s);
    ASSERT_TRUE(waitFor(u"/"_s));
    EXPECT_EQ(messages().last(), u"Şifreniz değiştirildi.");
    EXPECT_EQ(router->depth(), 1);
}

// The headline's two lines sit one under the other at every width the window is given, whether
// the narrow band was built first or after the wide one.
TEST_F(LoginFlow, HeadlineLinesStayTogetherAcrossWidths)
{
    start(700);
    ASSERT_TRUE(waitForPage(u"/login"_s));
    // The list goes from narrow to wide and back more than once, so a width is also reached after
    // the other layout has been shown.
    for (const int width : {700, 1280, 700, 480, 1280, 1000, 899}) {
        SCOPED_TRACE(width);
        resize(width);
        QWidget *hero = nullptr;
        // Looked up anew at each width: a change of layout may put another widget in place, and a
        // pointer from the previous round could be stale.
        ASSERT_TRUE(waitUntil([&] { return (hero = find(u"loginHero"_s)) && hero->isVisible(); }));
        flushEvents();
        KitText *first = nullptr;
        KitText *second = nullptr;
        for (auto *t : hero->findChildren<KitText *>()) {
            if (t->text() == u"Dosyanız, işiniz ve")
                first = t;
            else if (t->text() == u"duruşmanız tek ekranda.")
                second = t;
        }
        ASSERT_TRUE(first && second);
        // Each line must be exactly as tall as its text needs at its width. A taller one would
        // hold spare room and look like a gap even if the two widgets touched.
        EXPECT_EQ(first->height(), first->heightForWidth(first->width()));
        EXPECT_EQ(second->height(), second->heightForWidth(second->width()));
        // QRect::bottom() is y + height - 1, so the next free row is one further: a first line at
        // y 40 with height 30 has its bottom at 69, and the second must start at 70.
        EXPECT_EQ(second->y(), first->geometry().bottom() + 1);
    }
}

} // namespace
