/*
 * Shows, replaces and closes desktop notifications through asynchronous D-Bus calls, and turns a
 * click on one into its stored route. The other operations first await hazirla(), which checks
 * that the service answers and subscribes to its signals. Two maps tie the caller's ids, the
 * service's ids and the routes together; they are filled after a successful show and emptied on
 * close. The object may be destroyed during any wait, so each coroutine holds a QPointer and tests
 * it before touching members again.
 */
#include "host/platform/dbus_local_notifications.h"

#include "app/core/app_error.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace kovnel {

namespace {

const QString kNotifyService = QStringLiteral("org.freedesktop.Notifications");
const QString kNotifyPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kNotifyInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString &method) { return QDBusMessage::createMethodCall(kNotifyService, kNotifyPath, kNotifyInterface, method); }

// Services may render a small markup language in the body; server text must stay text.
QString escapeBody(const QString &body) { return body.toHtmlEscaped(); }

} // namespace

DbusLocalNotifications::DbusLocalNotifications(QDBusConnection bus, std::chrono::milliseconds callTimeout, QObject *parent)
    : LocalNotifications(parent), m_bus(std::move(bus)), m_timeoutMs(int(callTimeout.count()))
{
}

QCoro::Task<> DbusLocalNotifications::hazirla()
{
    if (m_prepared)
        co_return;
    if (!m_bus.isConnected())
        throw AppError(QStringLiteral("Oturum veri yoluna bağlanılamadı: ") + m_bus.lastError().message());
    // Counted before the service answers, so failed attempts are included.
    ++m_preparations;
    QPointer<DbusLocalNotifications> guard(this);
    QDBusPendingCall pending = m_bus.asyncCall(call(QStringLiteral("GetServerInformation")), m_timeoutMs);
    co_await pending;
    if (!guard)
        co_return;
    if (pending.isError())
        throw AppError(QStringLiteral("Bildirim servisi yanıt vermedi: ") + pending.error().message());
    // Two callers can both be waiting above before either has finished. The second to resume must
    // not connect again, or one click would reach the slot twice.
    if (!m_connected) {
        // A click on one of our notifications; a program started from a notification
        // has no such launch details on this desktop.
        m_bus.connect(kNotifyService, kNotifyPath, kNotifyInterface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        m_bus.connect(kNotifyService, kNotifyPath, kNotifyInterface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onClosed(uint, uint)));
        m_connected = true;
    }
    // Set only on success, so after an error the next call tries again.
    m_prepared = true;
}

QCoro::Task<> DbusLocalNotifications::goster(qint64 id, QString title, QString body, QString payload)
{
    // Taken before hazirla(), which returns normally even when the object has gone; the caller has
    // to find that out for itself.
    QPointer<DbusLocalNotifications> guard(this);
    co_await hazirla();
    if (!guard)
        co_return;
    QDBusMessage msg = call(QStringLiteral("Notify"));
    QVariantMap hints;
    // The notification specification wants urgency as a byte, hence uchar; 1 is normal.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(1)));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("kovnel"));
    // The second argument is the id to replace, and 0 asks for a new notification. If own id 7 was
    // shown as 42, the next goster(7) sends 42 and takes its place. The "default" action is the
    // one a click on the body invokes, and -1 leaves the expiry time to the service.
    msg << QStringLiteral("Kovnel") << m_serviceIdByOwnId.value(id, 0u) << QString() << title << escapeBody(body)
        << QStringList{QStringLiteral("default"), QStringLiteral("Aç")} << hints << qint32(-1);
    QDBusPendingCall pending = m_bus.asyncCall(msg, m_timeoutMs);
    co_await pending;
    if (!guard)
        co_return;
    QDBusPendingReply<uint> reply = pending;
    if (reply.isError())
        throw AppError(QStringLiteral("Bildirim gösterilemedi: ") + reply.error().message());
    const uint serviceId = reply.value();
    markShown();
    m_serviceIdByOwnId.insert(id, serviceId);
    m_payloadByServiceId.insert(serviceId, payload);
}

QCoro::Task<bool> DbusLocalNotifications::izinIste()
{
    QPointer<DbusLocalNotifications> guard(this);
    try {
        co_await hazirla();
    } catch (const AppError &) {
        co_return false;
    }
    // The guard comes first so that m_prepared is not read from a destroyed object.
    co_return guard && m_prepared;
}

QCoro::Task<> DbusLocalNotifications::hepsiniKaldir()
{
    QPointer<DbusLocalNotifications> guard(this);
    co_await hazirla();
    if (!guard)
        co_return;
    // The ids are copied and both maps emptied before the first wait, so a notification shown
    // while the loop is waiting keeps its entries. Close errors are not examined, and one failure
    // does not stop the rest.
    const auto ids = m_payloadByServiceId.keys();
    m_payloadByServiceId.clear();
    m_serviceIdByOwnId.clear();
    for (uint serviceId : ids) {
        QDBusMessage msg = call(QStringLiteral("CloseNotification"));
        msg << serviceId;
        QDBusPendingCall pending = m_bus.asyncCall(msg, m_timeoutMs);
        co_await pending;
        if (!guard)
            co_return;
    }
}

void DbusLocalNotifications::onActionInvoked(uint id, const QString &actionKey)
{
    Q_UNUSED(actionKey); // the body and the "Aç" button both open the route
    // The signal can also concern notifications of other programs; those ids are not in the map.
    // An empty payload means there is no route to open.
    const auto it = m_payloadByServiceId.constFind(id);
    if (it == m_payloadByServiceId.constEnd() || it->isEmpty())
        return;
    setDokunulan(*it);
}

void DbusLocalNotifications::onClosed(uint id, uint reason)
{
    Q_UNUSED(reason);
    // The service forgets closed notifications, and so do we; a later click cannot come.
    m_payloadByServiceId.remove(id);
    // This map is keyed by our own id, so the service's id has to be searched for by value.
    // Without the removal, the next goster() would ask to replace a closed notification instead of
    // sending 0.
    for (auto it = m_serviceIdByOwnId.begin(); it != m_serviceIdByOwnId.end();) {
        if (*it == id)
            it = m_serviceIdByOwnId.erase(it);
        else
            ++it;
    }
}

} // namespace kovnel
