#pragma once

// An X server of the test's own (Xvfb on a free display), an optional window manager on it
// (openbox), and a look at both from outside the program: the server's window tree and what is
// on its screen.

#include <QImage>
#include <QRect>
#include <QString>
#include <optional>
#include <sys/types.h>
#include <vector>

struct xcb_connection_t;

namespace kovnel::test {

// A process the test started and ends (SIGTERM, then SIGKILL), by its id.
class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // argv[0] is looked up in PATH; `extraFd`, when not -1, becomes the child's fd 3. Output goes
    // to `log` (appended).
    bool start(const std::vector<QString> &argv, const QString &log, int extraFd = -1);
    void stop();
    bool running();
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
};

// Xvfb on the first free display from a number that differs between test processes. Its
// screen is 1400x900 at 24 bits.
class XServer {
public:
    // Starts it and sets DISPLAY; false (with the reason in error()) when none would start.
    bool start();
    QString display() const { return m_display; }
    QString error() const { return m_error; }
    QString log() const { return m_log; }

private:
    ChildProcess m_process;
    QString m_display;
    QString m_error;
    QString m_log;
};

// openbox on the test's display.
class WindowManager {
public:
    // Starts it and waits until it manages the screen (announces itself on the root window).
    bool start(const QString &log);
    void stop() { m_process.stop(); }

private:
    ChildProcess m_process;
};

// One window as the X server knows it.
struct XWindowInfo {
    quint32 id = 0;
    quint32 parent = 0;
    bool mapped = false;   // its own map state
    bool viewable = false; // mapped with every ancestor
    bool overrideRedirect = false;
    QRect onRoot; // its place on the screen
    qint64 pid = 0; // _NET_WM_PID, 0 when it has none
};

// A window mapped on the root window, or moved from it into another window, as the probe saw it.
struct RootChange {
    bool reparented = false; // else mapped as a top-level window
    quint32 window = 0;
    qint64 pid = 0;          // the window's _NET_WM_PID when it was seen
    bool overrideRedirect = false;
    quint32 parent = 0;      // where it was moved
    qint64 parentPid = 0;    // that window's _NET_WM_PID (0 for a window manager's frame)
};

// A client of its own on the test's display, to look at the program from outside.
class XProbe {
public:
    XProbe();
    ~XProbe();
    XProbe(const XProbe &) = delete;
    XProbe &operator=(const XProbe &) = delete;

    bool connected() const;
    quint32 root() const { return m_root; }
    // Every window of the screen, the root's children first.
    std::vector<XWindowInfo> windows();
    // Whether `ancestor` is `window` or one of its ancestors.
    bool within(quint32 window, quint32 ancestor);
    // What is on the screen in `rect` (screen coordinates), as the server shows it.
    QImage grab(const QRect &rect);
    // Whether a window manager announces itself on the root window.
    bool windowManagerRuns();
    // A small window of the probe's own on the root window, mapped; 0 when it cannot be made.
    quint32 mapWindow();
    void destroyWindow(quint32 window);
    // Changes a property of the root window: an event for whoever watches it.
    void nudge();
    std::optional<quint32> parentOf(quint32 window);
    // From now on, every window mapped on the root window and every window moved from it is
    // kept, to be read with rootChanges().
    void watchRoot();
    // What watchRoot() has seen so far.
    const std::vector<RootChange> &rootChanges();

private:
    qint64 pidOf(quint32 window);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_pidAtom = 0;
    quint32 m_nudges = 0;
    std::vector<RootChange> m_changes;
};

} // namespace kovnel::test
