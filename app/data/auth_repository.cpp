/*
 * Turns each account action into a JSON body, sends it through the shared ApiClient and decodes
 * the answer into the types of the header. Nothing is remembered between calls: saving the tokens
 * and changing the sign-in state is left to AuthController. The sign-in, code and registration
 * calls pass true as the third argument of post, while the calls made for a user already signed in
 * leave it out. Exceptions are not caught here, so they reach the caller.
 */
#include "app/data/auth_repository.h"

namespace kovnel {

// Chosen when the program is built: a build for neither macOS nor Windows reports Linux.
QString deviceInfo()
{
#ifdef Q_OS_MACOS
    return QStringLiteral("macOS");
#elif defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#else
    return QStringLiteral("Linux");
#endif
}

AuthResult AuthResult::fromJson(const Json &json)
{
    JsonReader r(json, "AuthResult");
    AuthResult a;
    a.accessToken = r.requiredString("accessToken");
    a.refreshToken = r.requiredString("refreshToken");
    a.user = r.requiredObject("user", [](const Json &j) { return AppUser::fromJson(j); });
    a.permissions = r.stringList("permissions");
    return a;
}

QCoro::Task<AuthResult> AuthRepository::authPost(QString path, OrderedJson body)
{
    const Json answer = co_await m_client->post(path, body, true);
    // Checked before fromJson, so that an array, a string or null ends in this message about the
    // missing session information.
    if (!answer.is_object())
        throw DecodeError(QStringLiteral("Yanıt çözümlenemedi: oturum bilgisi bekleniyordu."));
    co_return AuthResult::fromJson(answer);
}

QCoro::Task<AuthResult> AuthRepository::login(QString email, QString password, QString device)
{
    OrderedJson body;
    body["email"] = ss(email);
    body["password"] = ss(password);
    body["deviceInfo"] = ss(device);
    co_return co_await authPost(QStringLiteral("/api/auth/login"), body);
}

QCoro::Task<AuthResult> AuthRepository::loginWithCode(QString email, QString code, std::optional<QString> newPassword,
                                                      QString device)
{
    OrderedJson body;
    body["email"] = ss(email);
    body["code"] = ss(code);
    // The key is part of the body even without a new password. AuthController::kodlaGiris has
    // already turned an empty text into nullopt.
    body["newPassword"] = toJsonValue(newPassword);
    body["deviceInfo"] = ss(device);
    co_return co_await authPost(QStringLiteral("/api/auth/login/code"), body);
}

QCoro::Task<> AuthRepository::passwordCode(QString email)
{
    OrderedJson body;
    body["email"] = ss(email);
    // The answer's content is not used; a request that fails shows itself only by its exception.
    co_await m_client->post(QStringLiteral("/api/auth/password/code"), body, true);
}

QCoro::Task<AuthResult> AuthRepository::passwordReset(QString email, QString code, QString newPassword, QString device)
{
    OrderedJson body;
    body["email"] = ss(email);
    body["code"] = ss(code);
    body["newPassword"] = ss(newPassword);
    body["deviceInfo"] = ss(device);
    co_return co_await authPost(QStringLiteral("/api/auth/password/reset"), body);
}

QCoro::Task<KayitBeklemesi> AuthRepository::registerLink(QString fullName, QString email)
{
    OrderedJson body;
    body["fullName"] = ss(fullName);
    body["email"] = ss(email);
    const Json answer = co_await m_client->post(QStringLiteral("/api/auth/register/link"), body, true);
    JsonReader r(answer, "KayitBeklemesi");
    KayitBeklemesi k;
    // Both values are kept because registerLinkStatus must send them back to ask about this same
    // registration.
    k.kayitId = r.requiredInt("kayitId");
    k.anahtar = r.requiredString("anahtar");
    r.optInt("gecerlilikSaniye");
    co_return k;
}

QCoro::Task<SignUpState> AuthRepository::registerLinkStatus(KayitBeklemesi link, QString device)
{
    OrderedJson body;
    body["kayitId"] = link.kayitId;
    body["anahtar"] = ss(link.anahtar);
    body["deviceInfo"] = ss(device);
    const Json answer = co_await m_client->post(QStringLiteral("/api/auth/register/link/status"), body, true);
    SignUpState d;
    // An answer that is not an object is no error here: the default state reads as not finished,
    // and the caller gets an empty SignUpResult.
    if (!answer.is_object())
        co_return d;
    // An access token means that the answer is a whole session. The state is then finished by
    // definition, the "tamamlandi" key is not looked at and eposta stays empty.
    if (jsonString(answer, "accessToken")) {
        d.oturum = AuthResult::fromJson(answer);
        d.tamamlandi = true;
        co_return d;
    }
    auto done = answer.find("tamamlandi");
    // The order of the tests matters: the iterator may be used only after the comparison with
    // end(), and get<bool>() only on a boolean. A missing key, 1 or "true" therefore all count as
    // not finished.
    d.tamamlandi = done != answer.end() && done->is_boolean() && done->get<bool>();
    d.eposta = jsonString(answer, "email");
    co_return d;
}

// AuthController::restore tries a stored token with this call. An ApiException with status 401
// makes it drop the session; with another status it falls back to the cached profile, if there is
// one.
QCoro::Task<MeAnswer> AuthRepository::me()
{
    // Captures nothing, so the decoder depends on no local of this coroutine while the client
    // works with it.
    const auto decode = [](const Json &answer) {
        JsonReader r(answer, "Me");
        MeAnswer m;
        m.permissions = r.stringList("permissions");
        m.user = r.requiredObject("user", [](const Json &j) { return AppUser::fromJson(j); });
        return m;
    };
    auto call = m_client->getDecoded(QStringLiteral("/api/auth/me"), {}, decode);
    co_return co_await std::move(call);
}

QCoro::Task<> AuthRepository::logout(std::optional<QString> refreshToken)
{
    OrderedJson body;
    // A missing refresh token does not stop the request. AuthController::signOut calls this before
    // it clears the tokens, and carries on after an ApiException.
    body["refreshToken"] = toJsonValue(refreshToken);
    co_await m_client->post(QStringLiteral("/api/auth/logout"), body);
}

QCoro::Task<AuthResult> AuthRepository::changePassword(QString current, QString newPassword, QString device)
{
    OrderedJson body;
    body["currentPassword"] = ss(current);
    body["newPassword"] = ss(newPassword);
    body["deviceInfo"] = ss(device);
    // Does not go through authPost, which would pass true as the third argument. The answer is a
    // full session whose two tokens AuthController saves over the old ones.
    const Json answer = co_await m_client->post(QStringLiteral("/api/auth/change-password"), body);
    co_return AuthResult::fromJson(answer);
}

QCoro::Task<AppUser> AuthRepository::yapayZekaRizasi(bool verildi)
{
    OrderedJson body;
    body["verildi"] = verildi;
    const Json answer = co_await m_client->post(QStringLiteral("/api/auth/yapay-zeka-rizasi"), body);
    // The answer is the user itself, not an object with a "user" key, and brings no permissions;
    // AuthController keeps those it already has.
    co_return AppUser::fromJson(answer);
}

QCoro::Task<HesapSilmeBilgisi> AuthRepository::hesapSilmeBilgisi()
{
    const Json answer = co_await m_client->get(QStringLiteral("/api/auth/hesap-silme"), {}, false);
    co_return HesapSilmeBilgisi::fromJson(answer);
}

QCoro::Task<> AuthRepository::hesabiSil(std::optional<QString> buroAdi, QString sifre)
{
    OrderedJson body;
    body["sifre"] = ss(sifre);
    body["buroAdi"] = toJsonValue(buroAdi);
    // Only sends the request; this method leaves the stored tokens and the sign-in state as they
    // are.
    co_await m_client->post(QStringLiteral("/api/auth/hesap-silme"), body);
}

} // namespace kovnel
