#pragma once

// The end of a frame, not its start: a paint event is sent while the window's frame is being
// drawn, and the frame is done (drawn whole and handed to the window system) only once the event
// that drew it has been dealt with.
#include "bench/startup/first_paint_clock.h"

#include <QApplication>
#include <functional>
#include <utility>
#include <vector>

namespace kovnel::bench {

class FrameEndApplication : public QApplication {
public:
    using QApplication::QApplication;

    // Calls `done` with the monotonic time once the outermost event being dealt with now (the
    // expose or update request that drew the frame this paint belongs to) has returned.
    void whenFrameEnds(std::function<void(long long ns)> done) { m_pending.push_back(std::move(done)); }

    bool notify(QObject *receiver, QEvent *event) override
    {
        ++m_depth;
        const bool result = QApplication::notify(receiver, event);
        --m_depth;
        if (m_depth == 0 && !m_pending.empty()) {
            const long long now = monotonicNanoseconds();
            for (auto &done : std::exchange(m_pending, {}))
                done(now);
        }
        return result;
    }

private:
    int m_depth = 0;
    std::vector<std::function<void(long long)>> m_pending;
};

} // namespace kovnel::bench
