#pragma once

// Every wait for a worker thread has a limit. A worker can be stuck in a call that never returns
// (a speech server that stops answering, a model read from a disk that hangs); a quit that waited
// for it would never end. Such a thread is left behind: it keeps what it uses, is never freed
// under itself, and the process ends around it.
//
// Header-only: the libraries the program loads on first use (audio) use it too, and they link
// none of the program's own libraries.

#include <QDeadlineTimer>
#include <QObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace kovnel {

// How long an owner waits for its worker thread to end before it leaves it behind. Ending takes
// milliseconds when the worker answers at all.
inline constexpr std::chrono::milliseconds kThreadEndLimit{2000};

// A std::thread whose end can be waited for with a limit (std::thread::join has none).
class LimitedThread {
public:
    LimitedThread() = default;
    template<typename Fn>
    explicit LimitedThread(Fn fn) : m_ended(std::make_shared<Ended>())
    {
        m_thread = std::thread(
            [ended = m_ended](Fn given) {
                {
                    // What the function holds is let go before the owner hears of the end.
                    Fn run = std::move(given);
                    run();
                }
                std::lock_guard lock(ended->mutex);
                ended->ended = true;
                ended->changed.notify_all();
            },
            std::move(fn));
    }
    LimitedThread(LimitedThread &&) = default;
    LimitedThread &operator=(LimitedThread &&other)
    {
        endWithin(kThreadEndLimit);
        m_thread = std::move(other.m_thread);
        m_ended = std::move(other.m_ended);
        return *this;
    }
    LimitedThread(const LimitedThread &) = delete;
    LimitedThread &operator=(const LimitedThread &) = delete;
    // The owner has asked the function to return first; this only waits, within the limit.
    ~LimitedThread() { endWithin(kThreadEndLimit); }

    bool running() const { return m_thread.joinable(); }

    // Waits at most `limit` for the function to return. True when it has (the thread is joined,
    // or there was none); false when it is still inside it: the thread is then detached and left
    // to itself.
    bool endWithin(std::chrono::milliseconds limit)
    {
        if (!m_thread.joinable())
            return true;
        bool ended = false;
        {
            std::unique_lock lock(m_ended->mutex);
            ended = m_ended->changed.wait_for(lock, limit, [this] { return m_ended->ended; });
        }
        if (ended)
            m_thread.join();
        else
            m_thread.detach();
        return ended;
    }

private:
    struct Ended {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
    std::shared_ptr<Ended> m_ended;
    std::thread m_thread;
};

// Ends a QThread whose event loop serves `worker`: the worker is deleted on that thread once the
// call it is in returns, then the thread ends. Waits at most `limit`. True when the thread has
// ended: the caller deletes it. False when it is still inside a call: the thread and the worker
// are left behind (the caller must not delete either), and the thread deletes itself should the
// call ever return.
inline bool endWorkerThreadWithin(QThread *thread, QObject *worker, std::chrono::milliseconds limit)
{
    // A worker deleted when the thread finishes is deleted on that thread (its deferred delete
    // is the last thing the thread does), so whatever it opened is closed where it was opened.
    worker->deleteLater();
    thread->quit();
    if (thread->wait(QDeadlineTimer(limit)))
        return true;
    const auto conn = QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The end may have come between the wait and the connection: the caller deletes the thread
    // then, and a delete already posted goes with it.
    if (thread->isFinished()) {
        QObject::disconnect(conn);
        return true;
    }
    return false;
}

} // namespace kovnel
