/*
 * Keeps the session in two places: the tokens go through awaited calls on the secret store,
 * everything else through direct calls on the preference store. The preference setters return a
 * task but never suspend, and since QCoro tasks start at once, the setting has been handed over by
 * the time the call returns. The readers turn a missing value into a default or into nullopt.
 */
#include "app/data/api/session_store.h"

namespace kovnel {

SessionStore::SessionStore(std::shared_ptr<SecretStore> secrets, std::shared_ptr<PreferenceStore> preferences)
    : m_secrets(std::move(secrets)), m_prefs(std::move(preferences))
{
}

QCoro::Task<> SessionStore::saveTokens(QString accessToken, QString refreshToken)
{
    co_await m_secrets->write(kAccessToken, accessToken);
    co_await m_secrets->write(kRefreshToken, refreshToken);
}

QCoro::Task<std::optional<QString>> SessionStore::readAccessToken() { co_return co_await m_secrets->read(kAccessToken); }

QCoro::Task<std::optional<QString>> SessionStore::readRefreshToken() { co_return co_await m_secrets->read(kRefreshToken); }

QCoro::Task<> SessionStore::clearTokens()
{
    co_await m_secrets->remove(kAccessToken);
    co_await m_secrets->remove(kRefreshToken);
    // The profile belongs to the session and goes with its tokens. The offline owner stays,
    // because AuthController compares it with the next user who signs in.
    m_prefs->remove(kCachedProfile);
}

QCoro::Task<> SessionStore::saveProfile(OrderedJson profile)
{
    m_prefs->setValue(kCachedProfile, QString::fromUtf8(dumpJson(profile)));
    co_return;
}

QCoro::Task<> SessionStore::setLastNotificationId(qint64 id)
{
    // The stored id only rises: with 40 stored, 35 and 40 change nothing and 41 is written. A
    // missing id counts as 0.
    if (id > lastNotificationId())
        m_prefs->setValue(kLastNotificationId, id);
    co_return;
}

QCoro::Task<> SessionStore::setPushEnabled(bool enabled)
{
    m_prefs->setValue(kPushEnabled, enabled);
    co_return;
}

QCoro::Task<> SessionStore::setThemeMode(QString mode)
{
    m_prefs->setValue(kThemeMode, mode);
    co_return;
}

QCoro::Task<> SessionStore::setOkumaSesi(QString voice)
{
    m_prefs->setValue(kOkumaSesi, voice);
    co_return;
}

QCoro::Task<> SessionStore::setOgreticiGoruldu(qint64 userId)
{
    // One key for each user, so user 7 gets "ogretici_goruldu_v1_7" and other users of the machine
    // are not affected.
    m_prefs->setValue(kOgreticiPrefix + QString::number(userId), true);
    co_return;
}

QString SessionStore::normalizeServerUrl(QString url)
{
    url = url.trimmed();
    // Trimming comes first, because a space at the end would hide the slash: " a.b// " becomes
    // "a.b". A text of slashes alone ends up empty.
    while (url.endsWith(u'/'))
        url.chop(1);
    return url;
}

QCoro::Task<> SessionStore::setServerUrl(QString url)
{
    m_prefs->setValue(kServerUrl, normalizeServerUrl(url));
    co_return;
}

QCoro::Task<> SessionStore::tazele()
{
    m_prefs->reload();
    co_return;
}

bool SessionStore::pushEnabled() const { return m_prefs->flag(kPushEnabled).value_or(true); }

qint64 SessionStore::lastNotificationId() const { return m_prefs->integer(kLastNotificationId).value_or(0); }

std::optional<Json> SessionStore::cachedProfile() const
{
    auto text = m_prefs->string(kCachedProfile);
    if (!text)
        return std::nullopt;
    // Text that raises a DecodeError, or JSON that is not an object such as [], counts as no
    // profile. AuthController::restore then shows the failed request's message instead of signing
    // in from the cache.
    try {
        Json j = parseJson(text->toUtf8());
        if (!j.is_object())
            return std::nullopt;
        return j;
    } catch (const DecodeError &) {
        return std::nullopt;
    }
}

QString SessionStore::themeMode() const { return m_prefs->string(kThemeMode).value_or(QStringLiteral("system")); }

std::optional<QString> SessionStore::okumaSesi() const { return m_prefs->string(kOkumaSesi); }

bool SessionStore::ogreticiGoruldu(qint64 userId) const
{
    return m_prefs->flag(kOgreticiPrefix + QString::number(userId)).value_or(false);
}

std::optional<QString> SessionStore::serverUrl() const { return m_prefs->string(kServerUrl); }

} // namespace kovnel

namespace kovnel {

std::optional<qint64> SessionStore::offlineOwner() const { return m_prefs->integer(kOfflineOwner); }

void SessionStore::setOfflineOwner(std::optional<qint64> userId)
{
    // No owner is stored as a missing key, so offlineOwner() gives nullopt again and the next
    // sign-in finds no other user's store to clear.
    if (userId)
        m_prefs->setValue(kOfflineOwner, *userId);
    else
        m_prefs->remove(kOfflineOwner);
}

} // namespace kovnel
