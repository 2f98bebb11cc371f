/*
 * Keeps the appearance and the notification switch. Each controller takes its first value from the
 * session store, and set() changes the state before it awaits the store, so watchers see the
 * choice without waiting for the write.
 */
#include "app/data/preference_controllers.h"

#include "app/data/anlik_bildirim.h"
#include "app/data/session_providers.h"

namespace kovnel {

ThemeMode ThemeModeController::fromName(const QString &name)
{
    if (name == u"light")
        return ThemeMode::light;
    if (name == u"dark")
        return ThemeMode::dark;
    // Any other text falls back to system, so an unknown stored value cannot make the constructor
    // fail.
    return ThemeMode::system;
}

QString ThemeModeController::name(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::light:
        return QStringLiteral("light");
    case ThemeMode::dark:
        return QStringLiteral("dark");
    case ThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

ThemeModeController::ThemeModeController(Ref ref)
    : Notifier<ThemeMode>(fromName(ref.read(sessionStoreProvider)->themeMode())), m_ref(ref)
{
}

QCoro::Task<> ThemeModeController::set(ThemeMode mode)
{
    auto self = shared_from_this();
    setState(mode);
    co_await m_ref.read(sessionStoreProvider)->setThemeMode(name(mode));
}

PushEnabledController::PushEnabledController(Ref ref)
    : Notifier<bool>(ref.read(sessionStoreProvider)->pushEnabled()), m_ref(ref)
{
}

QCoro::Task<> PushEnabledController::set(bool enabled)
{
    auto self = shared_from_this();
    setState(enabled);
    // Stored before the notification and server calls below, so the choice is already saved if one
    // of them throws.
    co_await m_ref.read(sessionStoreProvider)->setPushEnabled(enabled);
    auto notifications = m_ref.read(localNotificationsProvider);
    auto client = m_ref.read(apiClientProvider);
    if (enabled) {
        co_await notifications->izinIste();
        co_await AnlikBildirim::kaydet(client);
    } else {
        co_await notifications->hepsiniKaldir();
        co_await AnlikBildirim::sil(client);
    }
}

} // namespace kovnel
