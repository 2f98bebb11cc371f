/*
 * Checks that ending a thread returns within its limit whether or not the code on it answers, and
 * what becomes of worker and thread afterwards. The stuck code waits on a semaphore in a shared
 * block; the test first makes sure that it is inside, then asks for the end under a HangGuard.
 * Releasing the semaphore afterwards lets the late clean-up be observed and leaves no parked
 * thread behind the test.
 */
#include "app/core/thread_end.h"
#include "tests/support/hang_guard.h"

#include <QPointer>
#include <QSemaphore>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using namespace kovnel;
using namespace kovnel::test;
using namespace std::chrono_literals;

namespace {

// What a worker shares with the test: it says when it is inside its call, and stays there until
// released; its destruction is seen with the thread it happened on.
struct Holding {
    QSemaphore inside;
    QSemaphore release;
    std::atomic<bool> deleted{false};
    // Atomic like the flag above, since the worker's thread writes them and the test's thread
    // reads them.
    std::atomic<quintptr> deletedOn{0};
};

class HeldWorker : public QObject {
public:
    explicit HeldWorker(std::shared_ptr<Holding> h) : m_h(std::move(h)) {}
    ~HeldWorker() override
    {
        // Stored before the flag, so whoever sees deleted as true also finds the thread it
        // happened on.
        m_h->deletedOn = quintptr(QThread::currentThread());
        m_h->deleted = true;
    }
    void hold()
    {
        m_h->inside.release();
        m_h->release.acquire();
    }

private:
    std::shared_ptr<Holding> m_h;
};

} // namespace

TEST(ThreadEnd, AWorkerThreadEndsOnItsOwnThreadOrIsLeftBehindWhileStuck)
{
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "stuck in a call" : "answering");
        auto h = std::make_shared<Holding>();
        auto *thread = new QThread;
        // The address is kept as a number, because the thread object is already gone when it is
        // compared at the end.
        const quintptr threadId = quintptr(thread);
        auto *worker = new HeldWorker(h);
        worker->moveToThread(thread);
        thread->start();
        if (stuck) {
            // Queued, so that hold() blocks the worker's thread and not the test's.
            QMetaObject::invokeMethod(worker, [worker] { worker->hold(); }, Qt::QueuedConnection);
            h->inside.acquire();
        }
        QPointer<QThread> watched(thread);
        bool ended = false;
        {
            HangGuard guard("endWorkerThreadWithin");
            // An answering worker gets all the time it needs: only a stuck one meets the limit.
            ended = endWorkerThreadWithin(thread, worker, stuck ? 50ms : 120000ms);
        }
        EXPECT_EQ(ended, !stuck);
        if (ended) {
            EXPECT_TRUE(h->deleted);
            // After a successful end the thread object is still the caller's to delete; one left
            // behind has to go by itself.
            delete thread;
        } else {
            EXPECT_FALSE(h->deleted) << "a worker inside a call is not deleted under it";
            EXPECT_FALSE(watched.isNull()) << "nor is its thread";
            // Should the call return after all, the worker and then the thread go.
            h->release.release();
            // qWaitFor keeps this thread's event loop running, so deferred deletions can take
            // place during the wait.
            EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 60000));
            EXPECT_TRUE(h->deleted);
        }
        EXPECT_EQ(h->deletedOn.load(), threadId) << "deleted on its own thread";
    }
}

TEST(ThreadEnd, ALimitedThreadIsJoinedOrLeftToItselfWhileStuck)
{
    for (const bool stuck : {false, true}) {
        SCOPED_TRACE(stuck ? "stuck in a call" : "returning");
        auto h = std::make_shared<Holding>();
        auto returned = std::make_shared<std::atomic<bool>>(false);
        // The function owns its share of both blocks, as it may outlive the LimitedThread once it
        // is detached.
        LimitedThread t([h, returned, stuck] {
            h->inside.release();
            if (stuck)
                h->release.acquire();
            *returned = true;
        });
        h->inside.acquire();
        bool ended = false;
        {
            HangGuard guard("LimitedThread::endWithin");
            ended = t.endWithin(stuck ? 50ms : 120000ms);
        }
        EXPECT_EQ(ended, !stuck);
        EXPECT_FALSE(t.running()) << "joined or detached: nothing left to wait for";
        EXPECT_EQ(returned->load(), !stuck);
        if (stuck) {
            h->release.release();
            EXPECT_TRUE(QTest::qWaitFor([&] { return returned->load(); }, 60000));
        }
    }
}

// The owner's destructor is where a quit used to wait for ever.
TEST(ThreadEnd, ALimitedThreadsDestructorReturnsWhileItsFunctionIsStuck)
{
    auto h = std::make_shared<Holding>();
    auto returned = std::make_shared<std::atomic<bool>>(false);
    {
        HangGuard guard("~LimitedThread");
        // Declared after the guard and so destroyed before it: the guard is still in place while
        // the destructor runs.
        LimitedThread t([h, returned] {
            h->inside.release();
            h->release.acquire();
            *returned = true;
        });
        h->inside.acquire();
    }
    EXPECT_FALSE(returned->load());
    h->release.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned->load(); }, 60000));
}
