#include "app/data/auth_controller.h"

#include "app/core/async.h"
#include "app/data/anlik_bildirim.h"
#include "app/data/document_repository.h"
#include "app/data/session_providers.h"
#include "app/data/session_scope.h"

namespace kovnel {

AuthController::AuthController(Ref ref) : Notifier<AuthState>(AuthState{}), m_ref(std::move(ref)) {}

std::shared_ptr<AuthRepository> AuthController::repository() const { return m_ref.read(authRepositoryProvider); }

QCoro::Task<> AuthController::forgetOtherUsersData(qint64 userId)
{
    auto store = m_ref.read(sessionStoreProvider);
    const auto owner = store->offlineOwner();
    if (owner == userId)
        co_return;
    // Another user's cached answers and queued writes must never reach this one, nor be sent
    // under this one's session.
    if (owner)
        co_await m_ref.read(offlineProvider)->clear();
    clearDocumentCopies();
    store->setOfflineOwner(userId);
}

QCoro::Task<> AuthController::enterSignedIn(AppUser user, QStringList permissions, bool writeProfile)
{
    auto self = shared_from_this();
    co_await forgetOtherUsersData(user.id);
    // A new session (not the same user's profile brought up to date): nothing of the last one's
    // server data may show, not even as earlier data while reloading.
    if (state().status != AuthStatus::signedIn || !state().user || state().user->id != user.id)
        resetSessionScope(m_ref.container(), true);
    AuthState s;
    s.status = AuthStatus::signedIn;
    s.user = user;
    s.permissions = permissions;
    setState(s);
    if (writeProfile) {
        OrderedJson profile = OrderedJson::object();
        profile["user"] = user.toJson();
        OrderedJson list = OrderedJson::array();
        for (const QString &p : permissions)
            list.push_back(ss(p));
        profile["permissions"] = list;
        startDetached(m_ref.read(sessionStoreProvider)->saveProfile(profile),
                      QStringLiteral("Profil kaydedilemedi: "));
    }
}

QCoro::Task<> AuthController::openSession(AuthResult result)
{
    auto self = shared_from_this();
    co_await m_ref.read(sessionStoreProvider)->saveTokens(result.accessToken, result.refreshToken);
    m_heldPassword.reset();
    co_await enterSignedIn(result.user, result.permissions, true);
}

QCoro::Task<> AuthController::becomeSignedOut()
{
    m_heldPassword.reset();
    const bool wasSignedIn = state().status == AuthStatus::signedIn;
    AuthState s;
    s.status = AuthStatus::signedOut;
    setState(s);
    // Only now, once every page of the session has heard of the sign-out: the router has left
    // them and they have drawn themselves again from what they already hold. Dropped earlier, a
    // page still being taken down would fetch what it shows without a session. The reset is
    // quiet for the same reason, and the pages are gone before anything reads the scope again.
    if (auto *container = m_ref.container(); wasSignedIn && container)
        forgetServerData(*container);
    co_return;
}

QCoro::Task<> AuthController::restore()
{
    auto self = shared_from_this();
    auto store = m_ref.read(sessionStoreProvider);
    std::optional<QString> token;
    try {
        token = co_await store->readAccessToken();
    } catch (const AppError &e) {
        // A keychain that cannot be read must not leave the program on the splash screen:
        // the splash shows the message with its retry.
        AuthState s;
        s.message = e.message();
        setState(s);
        co_return;
    }
    if (!token) {
        co_await becomeSignedOut();
        co_return;
    }
    if (state().message)
        setState(AuthState{});

    std::optional<ApiException> failure;
    try {
        const MeAnswer me = co_await repository()->me();
        co_await enterSignedIn(me.user, me.permissions, true);
        co_return;
    } catch (const ApiException &e) {
        failure = e;
    }
    if (failure->statusCode() == 401) {
        co_await store->clearTokens();
        // The refused session's cached answers and queued writes go with it.
        co_await m_ref.read(offlineProvider)->clear();
        clearDocumentCopies();
        store->setOfflineOwner(std::nullopt);
        co_await becomeSignedOut();
        co_return;
    }
    const auto profile = store->cachedProfile();
    if (profile) {
        JsonReader r(*profile, "Profil");
        const AppUser user = r.requiredObject("user", [](const Json &j) { return AppUser::fromJson(j); });
        co_await enterSignedIn(user, r.stringList("permissions"), false);
        co_return;
    }
    AuthState s;
    s.message = failure->message();
    setState(s);
}

QCoro::Task<> AuthController::signIn(QString email, QString password)
{
    auto self = shared_from_this();
    const AuthResult result = co_await repository()->login(email.trimmed(), password, deviceInfo());
    co_await m_ref.read(sessionStoreProvider)->saveTokens(result.accessToken, result.refreshToken);
    m_heldPassword = result.user.mustChangePassword ? std::optional<QString>(password) : std::nullopt;
    co_await enterSignedIn(result.user, result.permissions, true);
}

QCoro::Task<> AuthController::kodlaGiris(QString email, QString code, QString newPassword)
{
    auto self = shared_from_this();
    const std::optional<QString> np = newPassword.isEmpty() ? std::nullopt : std::optional<QString>(newPassword);
    const AuthResult result = co_await repository()->loginWithCode(email.trimmed(), code.trimmed(), np, deviceInfo());
    co_await openSession(result);
}

QCoro::Task<> AuthController::sifreyiKodlaBelirle(QString email, QString code, QString newPassword)
{
    auto self = shared_from_this();
    const AuthResult result =
        co_await repository()->passwordReset(email.trimmed(), code.trimmed(), newPassword, deviceInfo());
    co_await openSession(result);
}

QCoro::Task<> AuthController::sifreKoduIste(QString email)
{
    auto self = shared_from_this();
    co_await repository()->passwordCode(email.trimmed());
}

QCoro::Task<KayitBeklemesi> AuthController::kayitBaglantisiIste(QString fullName, QString email)
{
    auto self = shared_from_this();
    co_return co_await repository()->registerLink(fullName.trimmed(), email.trimmed());
}

QCoro::Task<AuthController::SignUpResult> AuthController::kayitBaglantisiniYokla(KayitBeklemesi link)
{
    auto self = shared_from_this();
    const SignUpState d = co_await repository()->registerLinkStatus(link, deviceInfo());
    if (!d.tamamlandi)
        co_return SignUpResult{};
    if (d.oturum)
        co_await openSession(*d.oturum);
    co_return SignUpResult{d.eposta, true};
}

QCoro::Task<> AuthController::changePassword(QString current, QString newPassword)
{
    auto self = shared_from_this();
    const AuthResult result = co_await repository()->changePassword(current, newPassword, deviceInfo());
    co_await m_ref.read(sessionStoreProvider)->saveTokens(result.accessToken, result.refreshToken);
    m_heldPassword.reset();
    co_await enterSignedIn(result.user, result.permissions, true);
}

QCoro::Task<> AuthController::changeServerUrl(QString url)
{
    auto self = shared_from_this();
    co_await m_ref.read(sessionStoreProvider)->setServerUrl(url);
    m_ref.invalidate(apiClientProvider);
}

QCoro::Task<> AuthController::yapayZekaRizasi(bool verildi)
{
    auto self = shared_from_this();
    const AppUser user = co_await repository()->yapayZekaRizasi(verildi);
    co_await enterSignedIn(user, state().permissions, true);
}

QCoro::Task<> AuthController::signOut()
{
    auto self = shared_from_this();
    auto store = m_ref.read(sessionStoreProvider);
    const auto refreshToken = co_await store->readRefreshToken();
    auto client = m_ref.read(apiClientProvider);
    co_await AnlikBildirim::sil(client);
    try {
        co_await repository()->logout(refreshToken);
    } catch (const ApiException &) {
        // Signing out works without the server.
    }
    co_await store->clearTokens();
    co_await becomeSignedOut();
}

QCoro::Task<> AuthController::handleExpiredSession()
{
    auto self = shared_from_this();
    co_await m_ref.read(sessionStoreProvider)->clearTokens();
    co_await becomeSignedOut();
}

} // namespace kovnel
