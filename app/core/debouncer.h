#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace kovnel {

// The one-shot timer a Debouncer waits on: a QTimer in the program; tests give one whose time
// they move by hand, so that a stalled machine cannot change what they see.
class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;
    // Calls onTimeout once, delay from now; a second start replaces the first.
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

class QtDebounceTimer final : public DebounceTimer {
public:
    QtDebounceTimer();
    void start(std::chrono::milliseconds delay, std::function<void()> onTimeout) override;
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_onTimeout;
};

// Delays an action until calls pause: only the action of the last run() within the delay runs,
// the delay after that call. Belongs to one screen; UI thread only.
class Debouncer {
public:
    static constexpr std::chrono::milliseconds defaultDelay{350};

    explicit Debouncer(std::chrono::milliseconds delay = defaultDelay, std::unique_ptr<DebounceTimer> timer = nullptr);
    ~Debouncer();
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    void run(std::function<void()> action);
    // Drops the pending action, if any; harmless when nothing is pending.
    void cancel();
    bool isPending() const { return m_timer->isActive(); }
    std::chrono::milliseconds delay() const { return m_delay; }

private:
    void fire();

    std::chrono::milliseconds m_delay;
    std::unique_ptr<DebounceTimer> m_timer;
    std::function<void()> m_action;
};

} // namespace kovnel
