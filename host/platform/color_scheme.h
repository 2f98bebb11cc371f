#pragma once

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <optional>

namespace kovnel {

// The desktop's preferred colour scheme through the settings portal; nullopt (light) when no
// portal answers.
class ColorSchemeWatcher : public QObject {
    Q_OBJECT
public:
    explicit ColorSchemeWatcher(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);
    QCoro::Task<std::optional<bool>> prefersDark();
    void watch();

Q_SIGNALS:
    void changed(bool dark);

private Q_SLOTS:
    void onSettingChanged(const QString &ns, const QString &key, const QDBusVariant &value);

private:
    QDBusConnection m_bus;
};

} // namespace kovnel
