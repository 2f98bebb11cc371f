/*
 * Turns SIGTERM and SIGINT into an ordinary end of the event loop, with a detached thread behind
 * it that ends the process when this takes too long. The handler sends one byte to the UI thread
 * and one to the watchdog; a notifier on the UI thread then asks the caller's callback and leaves
 * the loop, which cancels the answer deadline. Once the loop has returned, endWithinAfterLoop arms
 * a second deadline for the tear-down. The three sides meet through two socket pairs and a few
 * atomics.
 */
#include "host/platform/terminate_signal.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace kovnel {

namespace {

// The handler to the UI thread.
int g_signalPipe[2] = {-1, -1};
// The handler and the UI thread to the watchdog, a thread that only counts time: whatever the
// UI thread is stuck in, it ends the process when a deadline passes.
int g_watchPipe[2] = {-1, -1};
std::once_flag g_watching;

// Atomics and not a mutex, since the signal handler touches them: it could interrupt the thread
// holding the lock and wait for it forever.
std::atomic<bool> g_tearingDown{false};
std::atomic<int> g_exitCode{0};
std::atomic<int> g_lastSignal{SIGTERM};
std::atomic<long long> g_answerLimitMs{kTerminateAnswerLimit.count()};
std::atomic<long long> g_tearDownLimitMs{kTearDownLimit.count()};

constexpr char kSignalled = 's';
constexpr char kAnswered = 'a';
constexpr char kTearingDown = 't';

// Runs inside the signal handler too, so it may use only async-signal-safe calls such as write.
// Without a watchdog socket it does nothing.
void tellWatchdog(char what)
{
    if (g_watchPipe[1] >= 0) {
        [[maybe_unused]] const auto n = ::write(g_watchPipe[1], &what, 1);
    }
}

// Skips destructors and atexit handlers, which could block on whatever the stuck thread holds. The
// length is passed in without the closing NUL.
[[noreturn]] void endNow(int code, const char *why, size_t length)
{
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, why, length);
    ::_exit(code);
}

void watch()
{
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> answerBy;
    std::optional<Clock::time_point> tearDownBy;
    for (;;) {
        // The earlier deadline decides how long to sleep; with neither set the timeout stays -1
        // and poll waits for a byte.
        std::optional<Clock::time_point> deadline = answerBy;
        if (tearDownBy && (!deadline || *tearDownBy < *deadline))
            deadline = tearDownBy;
        int timeout = -1;
        if (deadline) {
            // Rounded up, so 0.4 ms left sleeps 1 ms instead of spinning on a zero timeout. A
            // deadline already past gives 0, and the one-day cap keeps the value within an int.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            timeout = int(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
        }
        pollfd p{g_watchPipe[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        const auto now = Clock::now();
        if (ready == 0) {
            // Checked before the answer deadline: when both have passed, the program's own exit
            // code wins over 128 + the signal.
            if (tearDownBy && now >= *tearDownBy) {
                static constexpr char why[] = "Kovnel: kapanış süresinde bitmedi (yanıt vermeyen bir iş bekleniyordu); "
                                              "program beklemeden sonlandırıldı.\n";
                endNow(g_exitCode.load(), why, sizeof why - 1);
            }
            if (answerBy && now >= *answerBy) {
                static constexpr char why[] = "Kovnel: sonlandırma isteğine süresinde yanıt verilmedi; "
                                              "program beklemeden sonlandırıldı.\n";
                endNow(128 + g_lastSignal.load(), why, sizeof why - 1);
            }
            continue;
        }
        char what = 0;
        if (::read(g_watchPipe[0], &what, 1) != 1)
            continue;
        switch (what) {
        case kSignalled:
            // Repeated signals do not extend the wait: with a 10 s limit, signals at 0 s and 6 s
            // still end the process at 10 s.
            if (!answerBy)
                answerBy = now + std::chrono::milliseconds(g_answerLimitMs.load());
            break;
        case kAnswered:
            answerBy.reset();
            break;
        case kTearingDown:
            answerBy.reset();
            tearDownBy = now + std::chrono::milliseconds(g_tearDownLimitMs.load());
            break;
        default:
            break;
        }
    }
}

void startWatching()
{
    // Runs once per process, and a failed socketpair is not tried again: the -1 ends turn
    // tellWatchdog into a no-op. The thread is detached because watch() has no return.
    std::call_once(g_watching, [] {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_watchPipe) != 0) {
            g_watchPipe[0] = g_watchPipe[1] = -1;
            return;
        }
        std::thread(watch).detach();
    });
}

void onTerminate(int sig)
{
    // On the way out nothing is left to answer the signal: whatever the way out waits for, the
    // process ends now.
    if (g_tearingDown.load())
        ::_exit(g_exitCode.load());
    // The handler may interrupt code between a failed call and its look at errno, which the writes
    // below could overwrite.
    const int savedErrno = errno;
    // Stored before the watchdog hears of the signal, as its exit code is built from it: SIGINT
    // (2) gives 130, SIGTERM (15) gives 143.
    g_lastSignal.store(sig);
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &byte, 1);
    tellWatchdog(kSignalled);
    errno = savedErrno;
}

} // namespace

void endOnTerminate(QObject *context, std::function<bool()> mayEndNow, std::chrono::milliseconds answerLimit)
{
    if (g_signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    g_answerLimitMs.store(answerLimit.count());
    startWatching();
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [mayEndNow = std::move(mayEndNow)] {
        char byte = 0;
        // Takes one byte per activation; bytes left by further signals fire the notifier again, so
        // the callback is asked once more.
        [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &byte, 1);
        // An empty callback counts as yes. On a no the watchdog is not told, so the answer
        // deadline keeps running until endEventLoop() is called.
        if (!mayEndNow || mayEndNow())
            endEventLoop();
    });
    // Installed last, when both sockets, the limit and the notifier are in place for the first
    // signal.
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    // Restarts many interrupted system calls, but not poll, which is why watch() handles EINTR
    // itself.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void endEventLoop()
{
    tellWatchdog(kAnswered);
    QCoreApplication::exit(0);
}

void endWithinAfterLoop(int code, std::chrono::milliseconds limit)
{
    startWatching();
    // The code and limit are stored before the flag and the byte: a handler that sees the flag
    // exits with this code, and the watchdog reads this limit when the byte arrives.
    g_exitCode.store(code);
    g_tearDownLimitMs.store(limit.count());
    g_tearingDown.store(true);
    tellWatchdog(kTearingDown);
}

} // namespace kovnel
