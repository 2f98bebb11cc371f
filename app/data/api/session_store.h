#pragma once

#include "app/core/json.h"
#include "app/core/preference_store.h"
#include "app/core/secret_store.h"

#include <memory>

namespace kovnel {

// The session tokens (keychain) and the program's small settings (preference store).
// It keeps nothing itself, so two instances over the same stores see the same values.
class SessionStore {
public:
    SessionStore(std::shared_ptr<SecretStore> secrets, std::shared_ptr<PreferenceStore> preferences);

    QCoro::Task<> saveTokens(QString accessToken, QString refreshToken);
    QCoro::Task<std::optional<QString>> readAccessToken();
    QCoro::Task<std::optional<QString>> readRefreshToken();
    QCoro::Task<> clearTokens();

    QCoro::Task<> saveProfile(OrderedJson profile);
    QCoro::Task<> setLastNotificationId(qint64 id);
    QCoro::Task<> setPushEnabled(bool enabled);
    QCoro::Task<> setThemeMode(QString mode);
    QCoro::Task<> setOkumaSesi(QString voice);
    QCoro::Task<> setOgreticiGoruldu(qint64 userId);
    QCoro::Task<> setServerUrl(QString url);
    QCoro::Task<> tazele();

    bool pushEnabled() const;
    qint64 lastNotificationId() const;
    std::optional<Json> cachedProfile() const;
    QString themeMode() const;
    std::optional<QString> okumaSesi() const;
    bool ogreticiGoruldu(qint64 userId) const;
    std::optional<QString> serverUrl() const;

    // The user whose answers and queued writes the offline store holds, so that another user
    // signing in on the same machine never sees them or sends them.
    std::optional<qint64> offlineOwner() const;
    void setOfflineOwner(std::optional<qint64> userId);

    // The preference store behind the small settings, for other per-machine records (the
    // portal's read times, for one).
    std::shared_ptr<PreferenceStore> preferences() const { return m_prefs; }

    static QString normalizeServerUrl(QString url);

    static inline const QString kAccessToken = QStringLiteral("access_token");
    static inline const QString kRefreshToken = QStringLiteral("refresh_token");
    static inline const QString kPushEnabled = QStringLiteral("push_enabled");
    static inline const QString kLastNotificationId = QStringLiteral("last_notification_id");
    static inline const QString kCachedProfile = QStringLiteral("cached_profile");
    static inline const QString kThemeMode = QStringLiteral("theme_mode");
    static inline const QString kOkumaSesi = QStringLiteral("okuma_sesi");
    static inline const QString kOgreticiPrefix = QStringLiteral("ogretici_goruldu_v1_");
    static inline const QString kServerUrl = QStringLiteral("server_url");
    static inline const QString kOfflineOwner = QStringLiteral("cevrimdisi_sahibi");

private:
    std::shared_ptr<SecretStore> m_secrets;
    std::shared_ptr<PreferenceStore> m_prefs;
};

} // namespace kovnel
