/*
 * Reads the desktop's colour scheme from the settings portal over D-Bus and reduces it to a dark
 * or not dark flag. There are two independent routes, a single asynchronous query and a
 * subscription to later changes, and both decode the value with the same helper. The changed
 * signal is emitted only once watch() has subscribed.
 */
#include "host/platform/color_scheme.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusVariant>

namespace kovnel {

namespace {
const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kSettings = QStringLiteral("org.freedesktop.portal.Settings");

// "color-scheme": 0 no preference, 1 dark, 2 light.
bool isDark(const QVariant &v)
{
    QVariant inner = v;
    // A reply may hold a variant inside another variant, so unwrap until a plain value is left. A
    // value that is not a number converts to 0 and counts as not dark.
    while (inner.canConvert<QDBusVariant>() && inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    return inner.toUInt() == 1;
}
} // namespace

ColorSchemeWatcher::ColorSchemeWatcher(QDBusConnection bus, QObject *parent) : QObject(parent), m_bus(std::move(bus)) {}

QCoro::Task<std::optional<bool>> ColorSchemeWatcher::prefersDark()
{
    if (!m_bus.isConnected())
        co_return std::nullopt;
    QDBusMessage msg = QDBusMessage::createMethodCall(kPortal, kPath, kSettings, QStringLiteral("Read"));
    msg << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    QDBusPendingCall call = m_bus.asyncCall(msg, 1500);
    // Only locals are used from here on, so resuming does not touch the watcher.
    co_await call;
    const QDBusMessage reply = call.reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    co_return isDark(reply.arguments().constFirst());
}

void ColorSchemeWatcher::watch()
{
    m_bus.connect(kPortal, kPath, kSettings, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QString, QString, QDBusVariant)));
}

void ColorSchemeWatcher::onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value)
{
    // The portal sends this signal for other settings too.
    if (ns == u"org.freedesktop.appearance" && key == u"color-scheme")
        Q_EMIT changed(isDark(value.variant()));
}

} // namespace kovnel
