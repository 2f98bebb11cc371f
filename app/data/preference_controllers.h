#pragma once

#include "app/core/local_notifications.h"
#include "app/core/provider.h"

#include <memory>

namespace kovnel {

enum class ThemeMode { system, light, dark };

// The appearance, kept in memory for the screens and in the preferences for later runs.
class ThemeModeController : public Notifier<ThemeMode>, public std::enable_shared_from_this<ThemeModeController> {
public:
    explicit ThemeModeController(Ref ref);
    QCoro::Task<> set(ThemeMode mode);
    static ThemeMode fromName(const QString &name);
    static QString name(ThemeMode mode);

private:
    Ref m_ref;
};

// The desktop-notification switch.
class PushEnabledController : public Notifier<bool>, public std::enable_shared_from_this<PushEnabledController> {
public:
    explicit PushEnabledController(Ref ref);
    QCoro::Task<> set(bool enabled);

private:
    Ref m_ref;
};

} // namespace kovnel
