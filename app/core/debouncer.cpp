/*
 * Each run() stores its action and restarts the one-shot timer, so a burst of calls ends in one
 * fire() that runs the last action.
 */
#include "app/core/debouncer.h"

namespace kovnel {

QtDebounceTimer::QtDebounceTimer()
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_onTimeout)
            m_onTimeout();
    });
}

void QtDebounceTimer::start(std::chrono::milliseconds delay, std::function<void()> onTimeout)
{
    m_onTimeout = std::move(onTimeout);
    m_timer.start(delay);
}

// A null timer argument selects a QtDebounceTimer, so m_timer is set either way.
Debouncer::Debouncer(std::chrono::milliseconds delay, std::unique_ptr<DebounceTimer> timer)
    : m_delay(delay), m_timer(timer ? std::move(timer) : std::make_unique<QtDebounceTimer>())
{
}

Debouncer::~Debouncer() = default;

void Debouncer::run(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer->start(m_delay, [this] { fire(); });
}

void Debouncer::cancel()
{
    m_timer->stop();
    // Releases what the action captured as well.
    m_action = nullptr;
}

void Debouncer::fire()
{
    // Moved out first: the action may call run() again.
    auto action = std::move(m_action);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly.
    m_action = nullptr;
    if (action)
        action();
}

} // namespace kovnel
