#include "app/core/debouncer.h"

namespace kovnel {

Debouncer::Debouncer(std::chrono::milliseconds delay) : m_delay(delay)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // Moved out first: the action may call run() again.
        auto action = std::move(m_action);
        m_action = nullptr;
        if (action)
            action();
    });
}

Debouncer::~Debouncer() = default;

void Debouncer::run(std::function<void()> action)
{
    m_action = std::move(action);
    m_timer.start(m_delay);
}

void Debouncer::cancel()
{
    m_timer.stop();
    m_action = nullptr;
}

} // namespace kovnel
