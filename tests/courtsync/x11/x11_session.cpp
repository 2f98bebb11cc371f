/*
 * Runs an X server (Xvfb) and a window manager (openbox) as child processes for tests, and
 * inspects the resulting windows over a plain xcb connection. Both programs go through the same
 * fork, poll and stop code, which keeps at most one child for each object. The server has to be
 * started first: on success it puts its display into DISPLAY, and from there both openbox and the
 * probe's connection find it. Starting the window manager uses a probe of its own to wait until a
 * fresh window really gets a frame. The probe's questions are blocking round trips, so a window
 * may vanish between two of them, and a missing reply is treated as a window that has gone.
 */
#include "tests/courtsync/x11/x11_session.h"

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace kovnel::test {

namespace {

// xcb hands out replies and events as malloc'ed blocks that the caller must release with free, not
// delete.
template<typename T>
struct FreeReply {
    void operator()(T *p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// Waits for the server's answer. The 0 asks for the atom to be created when no client has used the
// name yet, so NONE comes back only when there is no reply.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    const Reply<xcb_intern_atom_reply_t> r{xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr)};
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

} // namespace

// ---- ChildProcess ----------------------------------------------------------------------------

bool ChildProcess::start(const std::vector<QString> &argv, const QString &log, int extraFd)
{
    // A child from an earlier start is ended first, since m_pid can hold only one. argv must not
    // be empty, as its first entry names the program.
    stop();
    const QString program = QStandardPaths::findExecutable(argv.front());
    if (program.isEmpty())
        return false;
    // Everything the child needs is made before the fork: after it, only calls that are safe in
    // the copy of a process with threads.
    const QByteArray path = QFile::encodeName(program);
    const QByteArray logName = QFile::encodeName(log);
    std::vector<QByteArray> args;
    for (const QString &a : argv)
        args.push_back(a.toLocal8Bit());
    // These pointers lead into the buffers owned by args, so args must stay unchanged until the
    // exec. execv needs the null entry at the end.
    std::vector<char *> raw;
    for (QByteArray &a : args)
        raw.push_back(a.data());
    raw.push_back(nullptr);

    const pid_t pid = ::fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test
        const int out = ::open(logName.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || in < 0)
            ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(out, 2);
        // The child finds the extra descriptor at number 3. dup2 gives a copy without the
        // close-on-exec flag, but does nothing useful when the descriptor is 3 already, so the
        // flag is cleared explicitly for that case.
        if (extraFd >= 0) {
            if (extraFd != 3)
                ::dup2(extraFd, 3);
            ::fcntl(3, F_SETFD, 0);
        }
        // Not the test's X connection, its servers' sockets or its pipes.
        ::syscall(SYS_close_range, extraFd >= 0 ? 4u : 3u, ~0u, 0u);
        ::execv(path.constData(), raw.data());
        ::_exit(127);
    }
    // True means that the fork worked. A failed exec shows only later, when the child has ended
    // with status 127 and running() turns false.
    m_pid = pid;
    return true;
}

// Also collects the child once it has ended, so that no zombie remains. m_pid is then cleared,
// because the system may give the number to another process, which stop() must not signal.
bool ChildProcess::running()
{
    if (!m_pid)
        return false;
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_pid = 0;
        return false;
    }
    return true;
}

void ChildProcess::stop()
{
    if (!m_pid)
        return;
    ::kill(m_pid, SIGTERM);
    // Until it has gone, then a kill for one that does not go. Polled without an event loop:
    // this also runs after the application object has gone.
    bool ended = false;
    // 500 rounds of 10 ms give the child about 5 seconds to end after SIGTERM. running() collects
    // it on the way, so the SIGKILL below goes only to a child that is still there.
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = !running();
        if (!ended)
            ::usleep(10 * 1000);
    }
    if (!ended && m_pid) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    m_pid = 0;
}

// ---- XServer ---------------------------------------------------------------------------------

bool XServer::start()
{
    m_log = QStringLiteral("/tmp/kovnel-test-xvfb-%1.log").arg(::getpid());
    QFile::remove(m_log);
    // Spread over 100-899 by process, so that test programs running at once rarely try the
    // same number; a number taken meanwhile makes Xvfb give up, and the next one is tried.
    const int offset = int(::getpid() % 800);
    for (int i = 0; i < 200; ++i) {
        // For example, process 12345 gets offset 345 and tries :445 first. The remainder wraps the
        // search round: with offset 790, i = 10 gives :100.
        const int n = 100 + (offset + i) % 800;
        if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            continue;
        // Both ends are close-on-exec; the child gets the write end as descriptor 3 through
        // extraFd, which matches the 3 after -displayfd.
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            m_error = QStringLiteral("pipe: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        // -displayfd: Xvfb writes the display's number once it takes connections, and exits
        // when the number is taken.
        const bool started = m_process.start({QStringLiteral("Xvfb"), QStringLiteral(":%1").arg(n), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1400x900x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-displayfd"),
                                              QStringLiteral("3")},
                                             m_log, ready[1]);
        ::close(ready[1]);
        if (!started) {
            ::close(ready[0]);
            m_error = QStringLiteral("Xvfb could not be started (is it installed?)");
            return false;
        }
        // The read blocks until Xvfb reports a line or exits. The write end was closed here above,
        // so an exit without a report gives end of file instead of waiting forever.
        QByteArray said;
        char c = 0;
        for (;;) {
            const ssize_t r = ::read(ready[0], &c, 1);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0 || c == '\n')
                break;
            said += c;
        }
        ::close(ready[0]);
        // Only the number asked for counts as success, for example "445" for :445. An empty answer
        // means that the server gave up.
        if (said.trimmed() == QByteArray::number(n)) {
            m_display = QStringLiteral(":%1").arg(n);
            // Children started later inherit this, and xcb_connect with a null name reads it.
            qputenv("DISPLAY", m_display.toLocal8Bit());
            return true;
        }
        // Collects the failed server before the next number is tried.
        m_process.stop();
    }
    m_error = QStringLiteral("no free display between 100 and 899");
    return false;
}

// ---- WindowManager ---------------------------------------------------------------------------

bool WindowManager::start(const QString &log)
{
    if (!m_process.start({QStringLiteral("openbox"), QStringLiteral("--sm-disable")}, log))
        return false;
    XProbe probe;
    // The wait also ends when openbox exits, so that a crash does not cost the whole minute; the
    // second running() tells the two outcomes apart.
    if (!probe.connected() || !QTest::qWaitFor([&] { return !m_process.running() || probe.windowManagerRuns(); }, 60000) ||
        !m_process.running())
        return false;
    // It announces itself before it handles the windows mapped meanwhile, and a request that
    // reached it during its start waits in its queue for the next event to wake it. Running
    // means that a window mapped now is taken into a frame of its own; a property changed on
    // the root window wakes it until then.
    const quint32 window = probe.mapWindow();
    // The callback also returns true when openbox has ended, hence the last running() check in the
    // return. While the parent is still the root, or no reply came, it nudges and goes on waiting.
    const bool framed = window && QTest::qWaitFor(
                                      [&] {
                                          const std::optional<quint32> parent = probe.parentOf(window);
                                          if (!m_process.running() || (parent && *parent != probe.root()))
                                              return true;
                                          probe.nudge();
                                          return false;
                                      },
                                      60000);
    // Done on failure too; destroyWindow ignores a window of 0.
    probe.destroyWindow(window);
    return framed && m_process.running();
}

// ---- XProbe ----------------------------------------------------------------------------------

XProbe::XProbe()
{
    int screen = 0;
    // xcb_connect returns a connection object even on failure. The error is asked for separately,
    // and the destructor must release the object in either case.
    m_connection = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Steps to the screen that the display name selects.
    for (int i = 0; i < screen && it.rem; ++i)
        xcb_screen_next(&it);
    m_root = it.data->root;
    m_pidAtom = atom(m_connection, "_NET_WM_PID");
}

XProbe::~XProbe()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

bool XProbe::connected() const { return m_connection && !xcb_connection_has_error(m_connection) && m_root; }

// Walks the tree with a stack instead of recursion and leaves out the root itself. With A and B on
// the root, the result is A, B, then B's children, then A's. A window that goes away during the
// queries is skipped, together with whatever was below it.
std::vector<XWindowInfo> XProbe::windows()
{
    std::vector<XWindowInfo> all;
    if (!connected())
        return all;
    std::vector<quint32> parents{m_root};
    while (!parents.empty()) {
        const quint32 parent = parents.back();
        parents.pop_back();
        const Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, parent), nullptr)};
        if (!tree)
            continue; // gone meanwhile
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const xcb_window_t w = children[i];
            const Reply<xcb_get_window_attributes_reply_t> a{
                xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, w), nullptr)};
            const Reply<xcb_get_geometry_reply_t> g{xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, w), nullptr)};
            // Geometry gives a position relative to the parent, which is a frame for managed
            // windows. Translating the window's own 0,0 gives its place on the root.
            const Reply<xcb_translate_coordinates_reply_t> t{
                xcb_translate_coordinates_reply(m_connection, xcb_translate_coordinates(m_connection, w, m_root, 0, 0), nullptr)};
            if (!a || !g || !t)
                continue;
            XWindowInfo info;
            info.id = w;
            info.parent = parent;
            // A window can be mapped without being viewable, when one of its ancestors is
            // unmapped.
            info.mapped = a->map_state != XCB_MAP_STATE_UNMAPPED;
            info.viewable = a->map_state == XCB_MAP_STATE_VIEWABLE;
            info.overrideRedirect = a->override_redirect;
            info.onRoot = QRect(t->dst_x, t->dst_y, g->width, g->height);
            info.pid = pidOf(w);
            all.push_back(info);
            parents.push_back(w);
        }
    }
    return all;
}

// Reads what the window's client has declared about itself. 0 stands for no usable value: no
// reply, no such property, or one that is not a single 32-bit CARDINAL.
qint64 XProbe::pidOf(quint32 window)
{
    const Reply<xcb_get_property_reply_t> p{
        xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr)};
    if (p && p->format == 32 && xcb_get_property_value_length(p.get()) == 4)
        return *static_cast<const uint32_t *>(xcb_get_property_value(p.get()));
    return 0;
}

void XProbe::watchRoot()
{
    if (!connected())
        return;
    // Asks for events about the root's direct children. Nothing is recorded for rootChanges()
    // before this call, so it belongs before the action under test.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

// Adds the events that have arrived since the last call to m_changes and returns the whole
// history, in order of arrival. It does not wait for events still to come.
const std::vector<RootChange> &XProbe::rootChanges()
{
    if (!connected())
        return m_changes;
    // Events wait in the connection, also behind the replies of other requests.
    std::vector<std::unique_ptr<xcb_generic_event_t, FreeReply<xcb_generic_event_t>>> events;
    // The queue is emptied before any pidOf() call, since waiting for a reply can bring in more
    // events; those are left for the next call.
    while (xcb_generic_event_t *e = xcb_poll_for_event(m_connection))
        events.emplace_back(e);
    for (const auto &e : events) {
        RootChange c;
        // The top bit only marks events sent by another client. Errors of unchecked requests
        // arrive here too, with type 0, and are dropped by the default case.
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY: {
            const auto *m = reinterpret_cast<const xcb_map_notify_event_t *>(e.get());
            if (m->event != m_root)
                continue;
            c.window = m->window;
            c.overrideRedirect = m->override_redirect;
            break;
        }
        case XCB_REPARENT_NOTIFY: {
            const auto *r = reinterpret_cast<const xcb_reparent_notify_event_t *>(e.get());
            // Only a move away from the root is recorded, as when a window manager puts a window
            // into its frame. A window given back to the root is left out.
            if (r->event != m_root || r->parent == m_root)
                continue;
            c.reparented = true;
            c.window = r->window;
            c.overrideRedirect = r->override_redirect;
            c.parent = r->parent;
            c.parentPid = pidOf(r->parent);
            break;
        }
        default:
            continue;
        }
        // Asked now, not when the event happened, so a window destroyed since then gives 0.
        c.pid = pidOf(c.window);
        m_changes.push_back(c);
    }
    return m_changes;
}

// No value means that the window has gone; 0 means that it is the root, which has no parent.
std::optional<quint32> XProbe::parentOf(quint32 window)
{
    const Reply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr)};
    if (!tree)
        return std::nullopt;
    return tree->parent;
}

// Climbs from the window towards the root. A window counts as within itself, and the climb ends
// with false after the root or at a window that has gone.
bool XProbe::within(quint32 window, quint32 ancestor)
{
    for (std::optional<quint32> w = window; w && *w; w = parentOf(*w))
        if (*w == ancestor)
            return true;
    return false;
}

// Copies the root's pixels, including the windows shown there. The result is a null image when the
// rectangle is empty, the server refuses it, or the pixel layout is another one.
QImage XProbe::grab(const QRect &rect)
{
    if (!connected() || rect.isEmpty())
        return {};
    const Reply<xcb_get_image_reply_t> image{xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, int16_t(rect.x()), int16_t(rect.y()),
                      uint16_t(rect.width()), uint16_t(rect.height()), ~0u),
        nullptr)};
    // The test's server: 24 bits deep, 32 bits a pixel, least significant byte first.
    if (!image || image->depth != 24 || xcb_get_image_data_length(image.get()) != rect.width() * rect.height() * 4)
        return {};
    // Rows of 4-byte pixels carry no padding in the reply: a 10 by 5 grab is 200 bytes, and row 2
    // starts at byte 80. The image's own rows are reached through scanLine.
    QImage out(rect.size(), QImage::Format_RGB32);
    const uint8_t *data = xcb_get_image_data(image.get());
    for (int y = 0; y < rect.height(); ++y)
        memcpy(out.scanLine(y), data + qsizetype(y) * rect.width() * 4, size_t(rect.width()) * 4);
    return out;
}

// Override-redirect is left at its default, off, so a window manager may take the window into a
// frame. The id is returned without waiting for the server, and the caller destroys the window.
quint32 XProbe::mapWindow()
{
    if (!connected())
        return 0;
    const xcb_window_t w = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, w, m_root, 10, 10, 20, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(m_connection, w);
    xcb_flush(m_connection);
    return w;
}

void XProbe::nudge()
{
    if (!connected())
        return;
    static const char name[] = "KOVNEL_TEST_NUDGE";
    const xcb_atom_t a = atom(m_connection, name);
    // One property is replaced each time, so repeated nudges do not pile up data on the root.
    const uint32_t value = ++m_nudges;
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_root, a, XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(m_connection);
}

void XProbe::destroyWindow(quint32 window)
{
    if (!connected() || !window)
        return;
    // The window may have gone already; the server's error then reaches the event queue, where
    // rootChanges() drops it.
    xcb_destroy_window(m_connection, window);
    xcb_flush(m_connection);
}

// Tells only that the property is on the root in the right shape; the window it names is not
// looked at. It is therefore the first of the two waits in WindowManager::start, not the proof
// that windows get framed.
bool XProbe::windowManagerRuns()
{
    if (!connected())
        return false;
    const xcb_atom_t check = atom(m_connection, "_NET_SUPPORTING_WM_CHECK");
    const Reply<xcb_get_property_reply_t> p{
        xcb_get_property_reply(m_connection, xcb_get_property(m_connection, 0, m_root, check, XCB_ATOM_WINDOW, 0, 1), nullptr)};
    return p && p->format == 32 && xcb_get_property_value_length(p.get()) == 4;
}

} // namespace kovnel::test
