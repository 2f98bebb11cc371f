/*
 * Drives the auth controller against the fake office server: sign-in by password, code and
 * registration link, restoring a stored session, expiry and sign-out. Tests prepare the shared
 * server, keychain, preferences or offline store, run one controller call to its end, then check
 * the controller's state beside what was sent and stored. Steps within a test build on each other,
 * since the signed-in user, the stored tokens and the server's faults carry over from one call to
 * the next.
 */
#include "tests/data/program_fixture.h"

using namespace kovnel;
using namespace kovnel::test;
using namespace Qt::StringLiterals;

namespace {

class AuthTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // Must come first: the next line reads the controller out of the container the base
        // fixture provides.
        ProgramFixture::SetUp();
        auth = container->read(authControllerProvider);
    }

    AuthStatus status() const { return auth->state().status; }

    std::shared_ptr<AuthController> auth;
};

TEST_F(AuthTest, PasswordSignInTrimsTheAddressOnlyAndKeepsTheProfile)
{
    runTask(auth->signIn(u"  selin@kovnel.test "_s, u"Kovnel2026!"_s));
    EXPECT_EQ(status(), AuthStatus::signedIn);
    EXPECT_EQ(auth->state().user->fullName, u"Av. Selin Aydın");
    EXPECT_TRUE(auth->state().has(u"users.manage"_s));
    // Permissions match as whole, case-sensitive keys: neither a prefix of a granted key nor its
    // upper-case form counts.
    EXPECT_FALSE(auth->state().has(u"users.man"_s));
    EXPECT_FALSE(auth->state().has(u"USERS.MANAGE"_s));
    // Compared as text, so the key order counts too, and the spaces around the typed address must
    // be gone.
    EXPECT_EQ(sentLog.nextBody("/api/auth/login"),
              R"({"email":"selin@kovnel.test","password":"Kovnel2026!","deviceInfo":"Linux"})");
    EXPECT_TRUE(secrets->items.contains(SessionStore::kAccessToken));
    // The profile may not be stored yet when signIn finishes, hence the wait. ASSERT stops the
    // test before the next line dereferences an empty optional.
    ASSERT_TRUE(waitUntil([&] { return session->cachedProfile().has_value(); }));
    EXPECT_EQ((*session->cachedProfile())["permissions"].size(), 18u);
    // written like every other body: the records' key order, not sorted
    const QString stored = prefs->string(SessionStore::kCachedProfile).value_or(QString());
    EXPECT_TRUE(stored.startsWith(u"{\"user\":{\"id\":1,\"fullName\":\"Av. Selin Aydın\",\"email\":"_s))
        << stored.toStdString();
    // Sorted keys would put "permissions" ahead of both "user" and "platformSahibi", so this order
    // shows that no sorting took place.
    EXPECT_GT(stored.indexOf(u"\"permissions\":"_s), stored.indexOf(u"\"platformSahibi\":"_s));
    // An ordinary sign-in leaves no password in memory; one is held just for a forced change.
    EXPECT_FALSE(auth->heldPassword().has_value());

    // a wrong password: the server's message, no renewal, nobody signed out
    auto e = expectApiError(auth->signIn(u"selin@kovnel.test"_s, u" Kovnel2026!"_s));
    // The leading space alone makes this password wrong. Were it trimmed like the address, the
    // sign-in would succeed.
    EXPECT_EQ(e.message(), u"E-posta adresi veya şifre hatalı.");
    EXPECT_EQ(status(), AuthStatus::signedIn);
}

TEST_F(AuthTest, ForcedPasswordChangeHoldsThePasswordUntilChanged)
{
    runTask(auth->signIn(u"can@kovnel.test"_s, u"Gecici123"_s));
    EXPECT_TRUE(auth->state().user->mustChangePassword);
    EXPECT_EQ(auth->heldPassword(), u"Gecici123"_s);
    // The held password serves as the current one, so the user need not type it again. Once the
    // change succeeds, it is dropped.
    runTask(auth->changePassword(*auth->heldPassword(), u"YeniSifre2026"_s));
    EXPECT_FALSE(auth->state().user->mustChangePassword);
    EXPECT_FALSE(auth->heldPassword().has_value());
    EXPECT_EQ(Json::parse(sentLog.nextBody("/api/auth/change-password"))["deviceInfo"], "Linux");
}

TEST_F(AuthTest, CodeSignInsAndPasswordReset)
{
    auto e = expectApiError(auth->signIn(u"deniz@kovnel.test"_s, u"Kovnel2026!"_s));
    // This account's password sign-in is refused with 428, and the code sign-in below gets it in
    // instead.
    EXPECT_EQ(e.statusCode(), 428);
    runTask(auth->sifreKoduIste(u" deniz@kovnel.test"_s));
    EXPECT_EQ(sentLog.nextBody("/api/auth/password/code"), R"({"email":"deniz@kovnel.test"})");
    // The code is trimmed like the address, and an empty new password is sent as null, not as an
    // empty string.
    runTask(auth->kodlaGiris(u"deniz@kovnel.test"_s, u" 246810 "_s, QString()));
    EXPECT_EQ(status(), AuthStatus::signedIn);
    EXPECT_EQ(sentLog.nextBody("/api/auth/login/code"),
              R"({"email":"deniz@kovnel.test","code":"246810","newPassword":null,"deviceInfo":"Linux"})");

    runTask(auth->signOut());
    e = expectApiError(auth->sifreyiKodlaBelirle(u"zeynep@kovnel.test"_s, u"000000"_s, u"Yeni-2026"_s));
    EXPECT_EQ(e.message(), u"Kod hatalı ya da süresi dolmuş.");
    // Setting a password by code also signs in. The sign-out above ensures that the user seen
    // below comes from this call.
    runTask(auth->sifreyiKodlaBelirle(u"zeynep@kovnel.test"_s, u"246810"_s, u"Yeni-2026"_s));
    EXPECT_EQ(auth->state().user->email, u"zeynep@kovnel.test");
}

TEST_F(AuthTest, RegistrationLinkCompletesWithASessionWithAnAddressOrExpires)
{
    const KayitBeklemesi link = runTask(auth->kayitBaglantisiIste(u" Ece Tan "_s, u"ece@ornek.test "_s));
    EXPECT_EQ(sentLog.nextBody("/api/auth/register/link"), R"({"fullName":"Ece Tan","email":"ece@ornek.test"})");
    // Polling before the link is confirmed is no error: it returns normally with tamamlandi false,
    // so the caller can ask again.
    EXPECT_FALSE(runTask(auth->kayitBaglantisiniYokla(link)).tamamlandi);
    server.confirmRegistration(link.kayitId, true);
    const auto done = runTask(auth->kayitBaglantisiniYokla(link));
    EXPECT_TRUE(done.tamamlandi);
    // Completion takes one of two forms: a session, with eposta empty, or an address alone, with
    // nobody signed in. The flag given to confirmRegistration picks which.
    EXPECT_FALSE(done.eposta.has_value());
    EXPECT_EQ(status(), AuthStatus::signedIn);
    EXPECT_EQ(auth->state().user->fullName, u"Ece Tan");

    runTask(auth->signOut());
    const KayitBeklemesi second = runTask(auth->kayitBaglantisiIste(u"Mehmet"_s, u"mehmet@kovnel.test"_s));
    server.confirmRegistration(second.kayitId, false);
    const auto emailOnly = runTask(auth->kayitBaglantisiniYokla(second));
    EXPECT_TRUE(emailOnly.tamamlandi);
    EXPECT_EQ(emailOnly.eposta, u"mehmet@kovnel.test"_s);
    EXPECT_EQ(status(), AuthStatus::signedOut);

    const KayitBeklemesi third = runTask(auth->kayitBaglantisiIste(u"X"_s, u"x@ornek.test"_s));
    server.expireRegistration(third.kayitId);
    // Unlike a link still waiting, an expired one throws, so a polling loop ends here.
    EXPECT_EQ(expectApiError(auth->kayitBaglantisiniYokla(third)).statusCode(), 410);
}

TEST_F(AuthTest, RestoreDecidesFromTheStoredSession)
{
    // nothing stored
    runTask(auth->restore());
    EXPECT_EQ(status(), AuthStatus::signedOut);

    // a valid session
    signIn(2);
    runTask(auth->restore());
    EXPECT_EQ(status(), AuthStatus::signedIn);
    EXPECT_EQ(auth->state().user->id, 2);

    // the server refuses it: tokens go, and so does what the offline store held for it
    runTask(offline->enqueue(u"{}"_s, u"Yorum: x"_s, u"POST"_s, u"/api/work/1/comments"_s));
    // Both tokens are replaced, because a refresh token that still worked could renew the session
    // and hide the refusal.
    secrets->items.insert(SessionStore::kAccessToken, u"bayat"_s);
    secrets->items.insert(SessionStore::kRefreshToken, u"bayat"_s);
    runTask(auth->restore());
    EXPECT_EQ(status(), AuthStatus::signedOut);
    EXPECT_FALSE(secrets->items.contains(SessionStore::kAccessToken));
    EXPECT_EQ(runTask(offline->pendingCount()), 0);
}

TEST_F(AuthTest, RestoreWithoutTheServer)
{
    signIn(3);
    runTask(session->saveProfile(OrderedJson::parse(
        R"({"user":{"id":3,"fullName":"Zeynep Demir","role":"Stajyer"},"permissions":["cases.read"]})")));
    // Only the profile request fails here; the tokens stay stored, and restore falls back on the
    // profile saved above.
    server.setFault("GET", "/api/auth/me", {.status = 503});
    runTask(auth->restore());
    EXPECT_EQ(status(), AuthStatus::signedIn);
    EXPECT_EQ(auth->state().user->fullName, u"Zeynep Demir");
    EXPECT_FALSE(auth->state().message.has_value());

    // unreachable, no cached answer and no profile: unknown with the message, retry clears it
    prefs->values.clear();
    server.goOffline();
    runTask(auth->restore());
    // The tokens are still in the keychain, so this is not signedOut, which is the result when
    // nothing is stored.
    EXPECT_EQ(status(), AuthStatus::unknown);
    EXPECT_EQ(auth->state().message, u"Sunucuya bağlanılamadı. İnternet bağlantınızı kontrol edin."_s);
    std::vector<AuthState> seen;
    QObject watcher;
    // Added after the failed restore, so seen[0] is the first state the retry sets.
    container->listen(authControllerProvider, &watcher, [&seen](const AuthState &, const AuthState &next) {
        seen.push_back(next);
    });
    server.goOnline();
    // The 503 on /api/auth/me is still set from the first part. Left in place, it would fail the
    // retry, as the saved profile is gone.
    server.clearFaults();
    runTask(auth->restore());
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], AuthState{}); // plain unknown first: the splash shows its progress again
    EXPECT_EQ(status(), AuthStatus::signedIn);
}

TEST_F(AuthTest, UnreadableKeychainEndsOnTheSplashWithAMessage)
{
    secrets->failReads = true;
    runTask(auth->restore());
    // A keychain that can't be read is kept apart from an empty one, which would give signedOut.
    EXPECT_EQ(status(), AuthStatus::unknown);
    EXPECT_EQ(auth->state().message, u"Anahtar zinciri okunamadı."_s);
}

TEST_F(AuthTest, ExpiredSessionMidUseSignsOut)
{
    runTask(auth->signIn(u"mehmet@kovnel.test"_s, u"Kovnel2026!"_s));
    server.expireAccessTokens();
    // With the access tokens expired, the client needs this token to renew. Making it invalid too
    // turns an ordinary request into the end of the session.
    secrets->items.insert(SessionStore::kRefreshToken, u"gecersiz"_s);
    auto api = container->read(apiClientProvider);
    auto e = expectApiError(api->get(u"/api/cases"_s));
    EXPECT_EQ(e.message(), u"Oturum süresi doldu, tekrar giriş yapın.");
    // No auth method was called: the failed request alone brought the controller here.
    EXPECT_EQ(status(), AuthStatus::signedOut);
    EXPECT_FALSE(secrets->items.contains(SessionStore::kAccessToken));
}

TEST_F(AuthTest, SignOutWorksWithoutTheServerAndWithoutARefreshToken)
{
    runTask(auth->signIn(u"mehmet@kovnel.test"_s, u"Kovnel2026!"_s));
    // Held across the sign-out, so the old client can still be asked whether it is retired and
    // compared with its successor.
    auto before = container->read(apiClientProvider);
    secrets->items.remove(SessionStore::kRefreshToken);
    runTask(auth->signOut());
    // A missing refresh token doesn't stop the request; it goes out as null.
    EXPECT_EQ(sentLog.nextBody("/api/auth/logout"), R"({"refreshToken":null})");
    EXPECT_EQ(status(), AuthStatus::signedOut);
    EXPECT_TRUE(before->isRetired());
    EXPECT_NE(container->read(apiClientProvider), before);

    runTask(auth->signIn(u"mehmet@kovnel.test"_s, u"Kovnel2026!"_s));
    server.goOffline();
    runTask(auth->signOut());
    EXPECT_EQ(status(), AuthStatus::signedOut);
}

TEST_F(AuthTest, AnotherUsersOfflineDataIsDroppedBeforeTheyCanSeeOrSendIt)
{
    runTask(auth->signIn(u"mehmet@kovnel.test"_s, u"Kovnel2026!"_s));
    runTask(offline->enqueue(u"{}"_s, u"Yorum: Mehmet'in yorumu"_s, u"POST"_s, u"/api/work/1/comments"_s));
    runTask(offline->saveResponse(u"anahtar"_s, u"{}"_s));
    // the same user again keeps them
    runTask(auth->signIn(u"mehmet@kovnel.test"_s, u"Kovnel2026!"_s));
    EXPECT_EQ(runTask(offline->pendingCount()), 1);
    // another user does not
    runTask(auth->signIn(u"zeynep@kovnel.test"_s, u"Kovnel2026!"_s));
    // No sign-out came between, so the change of user alone empties both the queue and the saved
    // answers.
    EXPECT_EQ(runTask(offline->pendingCount()), 0);
    EXPECT_FALSE(runTask(offline->readResponse(u"anahtar"_s)).has_value());
    // The store now belongs to user 3, the one just signed in, and the next sign-in is judged
    // against that.
    EXPECT_EQ(session->offlineOwner(), 3);
}

} // namespace
