#pragma once

#include "app/core/provider.h"
#include "app/data/api/session_store.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

class QApplication;

namespace kovnel {

class Router;

// The application object: follows the sign-in state (poll, notifications, offline store),
// the foreground state, the appearance and notification clicks for the whole run.
class PelvoroApp : public QObject {
    Q_OBJECT
public:
    using Poller = std::function<QCoro::Task<int>(std::shared_ptr<SessionStore>)>;
    struct Options {
        std::chrono::milliseconds pollInterval{45000};
        // One notification poll; answers how many notifications it showed.
        Poller poll;
    };

    PelvoroApp(ProviderContainer &container, QApplication *app, Options options, QObject *parent = nullptr);

    // Starts listening and schedules the first restore of the stored session.
    void start();

    // The system's colour scheme (from the desktop's settings portal); light when unknown.
    void setSystemDark(bool dark);
    bool isDark() const { return m_dark.value_or(false); }

    void applicationStateChanged(Qt::ApplicationState state);

    bool pollTimerActive() const { return m_pollTimer.isActive(); }
    // Its ticks can be counted (tests: a tick that would have started a poll).
    const QTimer &pollTimer() const { return m_pollTimer; }
    int pollsStarted() const { return m_pollsStarted; }

private:
    void onAuthChanged(bool wasSignedIn, bool signedIn);
    void restartPollTimer();
    void startPoll();
    static QCoro::Task<> poll(QPointer<PelvoroApp> self);
    void applyAppearance();
    void onTapped();

    ProviderContainer &m_container;
    QApplication *m_app;
    Options m_options;
    QTimer m_pollTimer;
    int m_pollsStarted = 0;
    // A poll is open until its answers are in; a server that answers slowly must not collect
    // one open poll per interval.
    bool m_pollOpen = false;
    bool m_systemDark = false;
    std::optional<bool> m_dark;
};

} // namespace kovnel
