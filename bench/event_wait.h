#pragma once

// Waiting in benchmarks. Not QTest::qWaitFor: it sleeps 10 ms between its turns of the event
// loop, and a sleep falling between an answer and the paint it queues is counted as the screen's.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <functional>

namespace kovnel::bench {

// Runs the event loop until `done` holds (true) or `ms` have passed (false).
inline bool waitFor(const std::function<bool()> &done, int ms = 20000)
{
    if (done())
        return true;
    QEventLoop loop;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || waited.elapsed() > ms)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done();
}

} // namespace kovnel::bench
