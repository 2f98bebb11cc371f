#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace kovnel {

// Delays an action until calls pause: only the action of the last run() within the delay runs,
// the delay after that call. Belongs to one screen; UI thread only.
class Debouncer {
public:
    static constexpr std::chrono::milliseconds defaultDelay{350};

    explicit Debouncer(std::chrono::milliseconds delay = defaultDelay);
    ~Debouncer();
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    void run(std::function<void()> action);
    // Drops the pending action, if any; harmless when nothing is pending.
    void cancel();
    bool isPending() const { return m_timer.isActive(); }
    std::chrono::milliseconds delay() const { return m_delay; }

private:
    std::chrono::milliseconds m_delay;
    QTimer m_timer;
    std::function<void()> m_action;
};

} // namespace kovnel
