#include "host/platform/terminate_signal.h"
#include "tests/support/hang_guard.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSemaphore>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using namespace kovnel;

namespace {

// A window that asks before it closes, as the main window does over unsaved text: it refuses.
class AskingWindow : public QWidget {
protected:
    void closeEvent(QCloseEvent *e) override { e->ignore(); }
};

// The signal handlers of this test go with it: the rest of the program ends as usual.
struct DefaultSignalsAfter {
    ~DefaultSignalsAfter()
    {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
    }
};

} // namespace

// A session that ends sends SIGTERM: the program ends even while its window would ask a
// question first, and only once it may (not in the middle of its start).
TEST(EndOnTerminate, ASignalEndsTheLoopThoughTheWindowWouldAsk)
{
    DefaultSignalsAfter restore;
    AskingWindow window;
    window.show();
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QObject listening;
        int asked = 0;
        // The first signal comes while the program starts: it is kept for later, and the loop
        // goes on until the next one.
        endOnTerminate(&listening, [&asked, sig] {
            if (++asked > 1)
                return true;
            QTimer::singleShot(0, [sig] { std::raise(sig); });
            return false;
        });
        QTimer::singleShot(0, [sig] { std::raise(sig); });
        // Only a program that never ends gets here: the test fails rather than hangs.
        QTimer hang;
        hang.setSingleShot(true);
        QObject::connect(&hang, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        hang.start(20000);
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_EQ(asked, 2);
        EXPECT_TRUE(window.isVisible());
    }
}

namespace {

// Blocks the calling thread for good, as the way out did when it waited for a speech service
// that never answered. Should nothing end the process, the guard does, with another code than
// the one expected, after half a minute: the test fails instead of hanging.
[[noreturn]] void waitForEver()
{
    HangGuard guard("the process (nothing ended it)", std::chrono::seconds(30));
    QSemaphore never;
    for (;;)
        never.acquire();
}

void terminateFromAnotherThread(int sig)
{
    std::thread([sig] { ::kill(::getpid(), sig); }).detach();
}

} // namespace

// The event loop has ended and the way out is stuck in a wait: a signal ends the process at
// once, with the code the loop ended with.
TEST(EndOnTerminateDeathTest, ASignalDuringAStuckWayOutEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        EXPECT_EXIT(
            {
                QObject listening;
                endOnTerminate(&listening, [] { return true; });
                // A limit of its own far beyond the test's: only the signal can end it.
                endWithinAfterLoop(5, std::chrono::hours(1));
                terminateFromAnotherThread(sig);
                waitForEver();
            },
            ::testing::ExitedWithCode(5), "");
    }
}

// Nobody signals: the way out still ends, when its limit has passed.
TEST(EndOnTerminateDeathTest, AWayOutLongerThanItsLimitEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            endWithinAfterLoop(6, std::chrono::milliseconds(100));
            waitForEver();
        },
        ::testing::ExitedWithCode(6), "kapanış süresinde bitmedi");
}

// The window's thread is stuck (it never reads the signal): the process ends all the same.
TEST(EndOnTerminateDeathTest, ASignalTheStuckWindowNeverAnswersEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            QObject listening;
            endOnTerminate(&listening, [] { return true; }, std::chrono::milliseconds(100));
            terminateFromAnotherThread(SIGTERM);
            waitForEver();
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "sonlandırma isteğine süresinde yanıt verilmedi");
}
