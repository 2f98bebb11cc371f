/*
 * Gives a test its own D-Bus daemon and a recording notification service to put on it. The
 * constructor writes a configuration, starts the daemon and reads back the address it prints;
 * connect() then uses that address. A step that fails returns early and leaves the address empty.
 */
#include "tests/support/private_bus.h"

#include <QFile>

namespace kovnel::test {

PrivateBus::PrivateBus()
{
    const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                .arg(m_dir.path())
                .toUtf8());
    // Closing flushes the text to disk before the daemon reads it.
    f.close();
    // With --nofork the daemon stays this object's child, so the destructor's kill() reaches it;
    // --print-address=1 sends the address to standard output, read below.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                                     QStringLiteral("--config-file=") + config});
    if (!m_daemon.waitForStarted(5000))
        return;
    // Waits at most about 5 s (100 rounds of 50 ms) and stops at the first text that arrives.
    for (int i = 0; i < 100 && m_address.isEmpty(); ++i) {
        m_daemon.waitForReadyRead(50);
        m_address = QString::fromUtf8(m_daemon.readAllStandardOutput()).trimmed().split(u'\n').value(0);
    }
}

PrivateBus::~PrivateBus()
{
    m_daemon.kill();
    m_daemon.waitForFinished(2000);
}

QDBusConnection PrivateBus::connect(const QString &name) const
{
    // Connection names are process-wide: tie them to this daemon so a later test's bus is not
    // answered by an earlier test's connection.
    return QDBusConnection::connectToBus(m_address, name + u'@' + m_address);
}

uint FakeNotifications::Notify(const QString &app, uint replacesId, const QString &, const QString &summary,
                               const QString &body, const QStringList &actions, const QVariantMap &, int)
{
    sent.append({app, summary, body, replacesId, actions});
    // Zero means a new notification: the first gets 1, the next 2. A call replacing 1 returns 1
    // again and uses up no id.
    return replacesId ? replacesId : nextId++;
}

QStringList FakeNotifications::GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

QString FakeNotifications::GetServerInformation(QString &vendor, QString &version, QString &specVersion)
{
    vendor = QStringLiteral("test");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake-notifications");
}

void FakeNotifications::CloseNotification(uint id)
{
    closed.append(id);
    // In the notification specification, reason 3 means closed by a CloseNotification call.
    Q_EMIT NotificationClosed(id, 3);
}

bool registerFakeNotifications(QDBusConnection &connection, FakeNotifications *fake)
{
    // The object goes up before the name is claimed, so a client that sees the service finds it
    // ready to answer; if the object fails, the name is not requested.
    return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), fake,
                                     QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

} // namespace kovnel::test
