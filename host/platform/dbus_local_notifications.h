#pragma once

#include "app/core/local_notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <chrono>

namespace kovnel {

// Desktop notifications through the freedesktop notification service on the session bus.
// There is no permission prompt on this desktop: "allowed" means the service answers.
class DbusLocalNotifications : public LocalNotifications {
    Q_OBJECT
public:
    explicit DbusLocalNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                    std::chrono::milliseconds callTimeout = std::chrono::seconds(3),
                                    QObject *parent = nullptr);

    QCoro::Task<> hazirla() override;
    QCoro::Task<> goster(qint64 id, QString title, QString body, QString payload) override;
    QCoro::Task<bool> izinIste() override;
    QCoro::Task<> hepsiniKaldir() override;

    bool isPrepared() const { return m_prepared; }
    int preparations() const { return m_preparations; }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    bool m_prepared = false;
    bool m_connected = false;
    int m_preparations = 0;
    QHash<uint, QString> m_payloadByServiceId; // the service's id -> route
    QHash<qint64, uint> m_serviceIdByOwnId;    // our id -> the service's id, to replace rather than stack
};

} // namespace kovnel
