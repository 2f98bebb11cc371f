#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <chrono>
#include <optional>
#include <utility>

namespace kovnel {

// Desktop notifications through the freedesktop notification service on the session bus.
// There is no permission prompt on this desktop: "allowed" means the service answers.
// A click on a notification hands its payload (an in-app route) to `dokunulan`.
// Every call fails fast when there is no bus or no service; none of them can hang.
class LocalNotifications : public QObject {
    Q_OBJECT
public:
    explicit LocalNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                std::chrono::milliseconds callTimeout = std::chrono::seconds(3),
                                QObject *parent = nullptr);

    QCoro::Task<> hazirla();
    QCoro::Task<> goster(qint64 id, QString title, QString body, QString payload);
    QCoro::Task<bool> izinIste();
    QCoro::Task<> hepsiniKaldir();

    // The payload of the last clicked notification until the program consumes it.
    std::optional<QString> dokunulan() const { return m_dokunulan; }
    void setDokunulan(std::optional<QString> payload);

    // True for the first failed display after a good one (or since the start): a desktop without
    // the service fails every time, and the log needs to hear it once.
    bool firstFailureSinceShown() { return !std::exchange(m_failureReported, true); }

    bool isPrepared() const { return m_prepared; }
    int preparations() const { return m_preparations; }

Q_SIGNALS:
    void dokunulanChanged();

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
    bool m_prepared = false;
    bool m_connected = false;
    bool m_failureReported = false;
    int m_preparations = 0;
    std::optional<QString> m_dokunulan;
    QHash<uint, QString> m_payloadByServiceId; // the service's id -> route
    QHash<qint64, uint> m_serviceIdByOwnId;    // our id -> the service's id, to replace rather than stack
};

} // namespace kovnel
