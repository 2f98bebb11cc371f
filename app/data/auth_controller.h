#pragma once

#include "app/core/provider.h"
#include "app/data/auth_repository.h"
#include "app/data/models/app_user.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace kovnel {

enum class AuthStatus { unknown, signedIn, signedOut };

struct AuthState {
    AuthStatus status = AuthStatus::unknown;
    std::optional<AppUser> user;
    QStringList permissions;
    std::optional<QString> message;

    // The one test of a right: exact text, no prefixes, case as given.
    bool has(const QString &permission) const { return permissions.contains(permission); }
    bool operator==(const AuthState &) const = default;
};

// The sign-in state and every change of it.
class AuthController : public Notifier<AuthState>, public std::enable_shared_from_this<AuthController> {
public:
    explicit AuthController(Ref ref);

    QCoro::Task<> restore();
    QCoro::Task<> signIn(QString email, QString password);
    QCoro::Task<> kodlaGiris(QString email, QString code, QString newPassword);
    QCoro::Task<> sifreyiKodlaBelirle(QString email, QString code, QString newPassword);
    QCoro::Task<> sifreKoduIste(QString email);
    QCoro::Task<KayitBeklemesi> kayitBaglantisiIste(QString fullName, QString email);
    struct SignUpResult {
        std::optional<QString> eposta;
        bool tamamlandi = false;
    };
    QCoro::Task<SignUpResult> kayitBaglantisiniYokla(KayitBeklemesi link);
    QCoro::Task<> changePassword(QString current, QString newPassword);
    QCoro::Task<> changeServerUrl(QString url);
    QCoro::Task<> yapayZekaRizasi(bool verildi);
    QCoro::Task<> signOut();
    QCoro::Task<> handleExpiredSession();

    // The password typed at a password sign-in, kept in memory only while the user must
    // still change it (the forced password page uses it as the current password).
    std::optional<QString> heldPassword() const { return m_heldPassword; }

private:
    QCoro::Task<> enterSignedIn(AppUser user, QStringList permissions, bool writeProfile);
    QCoro::Task<> openSession(AuthResult result);
    QCoro::Task<> becomeSignedOut();
    QCoro::Task<> forgetOtherUsersData(qint64 userId);
    std::shared_ptr<AuthRepository> repository() const;

    Ref m_ref;
    std::optional<QString> m_heldPassword;
};

} // namespace kovnel
