#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace kovnel {

// How long a terminating signal may go unanswered (the window's thread busy or stuck) before the
// process ends without it.
inline constexpr std::chrono::milliseconds kTerminateAnswerLimit{10000};
// How long the program's way out may take once its event loop has ended: a wait stuck on a
// service that never answers ends the process after this.
inline constexpr std::chrono::milliseconds kTearDownLimit{8000};

// SIGTERM (a session that ends, systemd, kill) and SIGINT end the event loop, so the database is
// closed and its log folded in instead of the process dying mid-write. The handler only writes a
// byte; on the UI thread `mayEndNow` is asked first: when it says no (the program is still
// starting), the caller ends the loop itself later with endEventLoop(). Listens while `context`
// lives; one per process. A signal that the loop has not ended after `answerLimit` ends the
// process with 128 + the signal's number.
void endOnTerminate(QObject *context, std::function<bool()> mayEndNow,
                    std::chrono::milliseconds answerLimit = kTerminateAnswerLimit);

// Leaves the event loop at once with code 0. Not a quit: Qt lets a window refuse a quit, and the
// main window refuses while it asks about unsaved text or changes not yet sent, a question nobody
// answers once the session has ended.
void endEventLoop();

// Called once the event loop has returned with `code`: from here on a terminating signal ends
// the process at once with `code` (whatever the way out is waiting for), and so does the way out
// taking longer than `limit`. The process's normal end comes first whenever it can.
void endWithinAfterLoop(int code, std::chrono::milliseconds limit = kTearDownLimit);

} // namespace kovnel
