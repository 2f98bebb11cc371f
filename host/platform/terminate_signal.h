#pragma once

#include <functional>

class QObject;

namespace kovnel {

// SIGTERM (a session that ends, systemd, kill) and SIGINT end the event loop, so the database is
// closed and its log folded in instead of the process dying mid-write. The handler only writes a
// byte; on the UI thread `mayEndNow` is asked first: when it says no (the program is still
// starting), the caller ends the loop itself later with endEventLoop(). Listens while `context`
// lives; one per process.
void endOnTerminate(QObject *context, std::function<bool()> mayEndNow);

// Leaves the event loop at once with code 0. Not a quit: Qt lets a window refuse a quit, and the
// main window refuses while it asks about unsaved text or changes not yet sent, a question nobody
// answers once the session has ended.
void endEventLoop();

} // namespace kovnel
