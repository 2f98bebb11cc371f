#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>
#include <utility>

namespace kovnel {

// Desktop notifications, whatever the desktop offers them through (the host program gives the
// implementation). A click on a notification hands its payload (an in-app route) to `dokunulan`.
// Every call fails fast when the desktop cannot show notifications; none of them can hang.
class LocalNotifications : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual QCoro::Task<> hazirla() = 0;
    virtual QCoro::Task<> goster(qint64 id, QString title, QString body, QString payload) = 0;
    // True when notifications can be shown; there may be no prompt to ask through.
    virtual QCoro::Task<bool> izinIste() = 0;
    virtual QCoro::Task<> hepsiniKaldir() = 0;

    // The payload of the last clicked notification until the program consumes it.
    std::optional<QString> dokunulan() const { return m_dokunulan; }
    void setDokunulan(std::optional<QString> payload);

    // True for the first failed display after a good one (or since the start): a desktop without
    // the service fails every time, and the log needs to hear it once.
    bool firstFailureSinceShown() { return !std::exchange(m_failureReported, true); }

Q_SIGNALS:
    void dokunulanChanged();

protected:
    // An implementation calls this after each notification it showed.
    void markShown() { m_failureReported = false; }

private:
    std::optional<QString> m_dokunulan;
    bool m_failureReported = false;
};

} // namespace kovnel
