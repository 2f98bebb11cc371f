/*
 * Declares the account calls and the values their answers are decoded into. Registration takes two
 * steps: the KayitBeklemesi from registerLink is handed to registerLinkStatus, whose SignUpState
 * tells whether it is finished. The repository holds nothing but the shared client.
 */
#pragma once

#include "app/data/api/api_client.h"
#include "app/data/models/app_user.h"
#include "app/data/models/notification_records.h"

#include <QStringList>
#include <memory>

namespace kovnel {

// The answer of every sign-in.
struct AuthResult {
    QString accessToken;
    QString refreshToken;
    AppUser user;
    QStringList permissions;

    static AuthResult fromJson(const Json &json);
};

// A registration link waiting for the user to confirm it by e-mail.
struct KayitBeklemesi {
    qint64 kayitId = 0;
    QString anahtar;
    bool operator==(const KayitBeklemesi &) const = default;
};

// If oturum is set, tamamlandi is true as well and the user can be signed in directly. With
// tamamlandi true and no oturum, registration is finished but brings no session. The default value
// means still waiting.
struct SignUpState {
    std::optional<QString> eposta;
    std::optional<AuthResult> oturum;
    bool tamamlandi = false;
};

struct MeAnswer {
    AppUser user;
    QStringList permissions;
};

// What the program tells the server it runs on.
QString deviceInfo();

// The server's "/api/auth/" endpoints.
class AuthRepository {
public:
    explicit AuthRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    QCoro::Task<AuthResult> login(QString email, QString password, QString device);
    QCoro::Task<AuthResult> loginWithCode(QString email, QString code, std::optional<QString> newPassword,
                                          QString device);
    QCoro::Task<> passwordCode(QString email);
    QCoro::Task<AuthResult> passwordReset(QString email, QString code, QString newPassword, QString device);
    QCoro::Task<KayitBeklemesi> registerLink(QString fullName, QString email);
    QCoro::Task<SignUpState> registerLinkStatus(KayitBeklemesi link, QString device);
    QCoro::Task<MeAnswer> me();
    QCoro::Task<> logout(std::optional<QString> refreshToken);
    QCoro::Task<AuthResult> changePassword(QString current, QString newPassword, QString device);
    QCoro::Task<AppUser> yapayZekaRizasi(bool verildi);
    QCoro::Task<HesapSilmeBilgisi> hesapSilmeBilgisi();
    QCoro::Task<> hesabiSil(std::optional<QString> buroAdi, QString sifre);

    // Returns a reference to the member, so a caller that may outlive the repository has to copy
    // the pointer.
    const std::shared_ptr<ApiClient> &client() const { return m_client; }

private:
    // For endpoints that must answer with a session; an answer that is not an object throws
    // DecodeError.
    QCoro::Task<AuthResult> authPost(QString path, OrderedJson body);
    std::shared_ptr<ApiClient> m_client;
};

} // namespace kovnel
