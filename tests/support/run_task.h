#pragma once

#include "tests/support/printers.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace kovnel::test {

struct TaskTimeout : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Runs a task to completion on a nested event loop and rethrows what it threw.
// (QCoro::waitFor hangs for ever when the task throws.)
template<typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds timeout = std::chrono::seconds(20))
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;
    struct State {
        QEventLoop loop;
        std::optional<Stored> value;
        std::exception_ptr error;
        bool done = false;
    };
    auto st = std::make_shared<State>();
    auto wrapper = [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                s->value = true;
            } else {
                s->value.emplace(co_await std::move(t));
            }
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
        s->loop.quit();
    };
    auto running = wrapper(std::move(task), st);
    if (!st->done) {
        QTimer::singleShot(timeout, &st->loop, [st] { st->loop.exit(1); });
        if (st->loop.exec() != 0 && !st->done)
            throw TaskTimeout("task did not finish in time");
    }
    if (st->error)
        std::rethrow_exception(st->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*st->value);
}

// Spins the event loop until pred() holds or the time runs out; returns pred().
template<typename Pred>
bool waitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    return QTest::qWaitFor(pred, int(timeout.count()));
}

// Delivers what is already queued (posted events such as layout requests, deferred deletions,
// zero-time timers) without waiting for anything more: what a click or a change set going in
// the program itself is done. An answer from a server is waited for by what it changes.
inline void flushQueued()
{
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The layout passes already asked for, run at once: what a busy machine may do before the widgets
// a change put into a shown layout are shown (Qt shows them on a later turn of the event loop).
// Called just after a change, it measures the page as the change left it at that moment.
inline void layOutAtOnce()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// For "nothing happens before the pause ends" checks: spins the event loop until `until` has
// passed since `since`, checking pred() all along; false only when it failed at a moment surely
// inside the pause. A loaded machine may let the pause run out before a check: such a check
// tells nothing and is not counted, so load can weaken the check but never break it.
template<typename Pred>
bool heldUntil(const QElapsedTimer &since, std::chrono::milliseconds until, Pred pred)
{
    bool broken = false;
    (void)QTest::qWaitFor(
        [&] {
            const bool held = pred();
            if (since.elapsed() >= until.count())
                return true;
            broken = !held;
            return broken;
        },
        int(until.count()) + 1000);
    return !broken;
}

// Like waitUntil, but waits in the event dispatcher instead of sleeping 10 ms between rounds as
// QTest::qWaitFor does: a large upload moves one socket buffer per round, so a 32 MiB file would
// take twenty seconds to leave. Deferred deletions are not sent while it waits.
template<typename Pred>
bool waitInLoop(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    if (pred())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setInterval(2);
    QDeadlineTimer deadline(timeout);
    bool held = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        held = pred();
        if (held || deadline.hasExpired())
            loop.quit();
    });
    check.start();
    loop.exec();
    return held || pred();
}

} // namespace kovnel::test
