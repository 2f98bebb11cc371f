// A stand-in for kovnel-browser that speaks its protocol without a web engine. What it does
// with a script is told by the script:
//   "hata:TEXT"  answers with the error TEXT       "çök"   is killed (a crash)
//   "çık"        exits with code 3                 "sessiz" never answers
//   "büyük:N"    answers N bytes of "ş…"           anything else answers "yanıt:" + the script
// and the first argument picks a start: "never-ready" (runs, never says so), "exit-early" (exits
// with code 1 at once), "garbage" (writes a broken stream), "ignore-term" (survives SIGTERM),
// "never-map" (makes its page window in the program's socket but never maps it).
//
// On X11 it makes its page window as the real helper does, inside the socket the program names
// ("embed"), a plain window in kPageColour; the scripts "pencere:yeniden" (the window made anew,
// under a new id, as the real page's is for its first GL frame) and "pencere:gizle" (the window
// unmapped for good) act on it.
#include "app/features/courtsync/tarayici/browser_protocol.h"

#include <QJsonObject>
#include <QString>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

void writeAll(const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            std::_Exit(0);
        written += n;
    }
}

void send(const QJsonObject &message) { writeAll(browser_protocol::frame(message)); }

constexpr uint32_t kPageColour = 0x2e7d5a; // the tests look for it on the screen

// The page's window in the program's socket.
class PageWindow {
public:
    ~PageWindow()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    void embed(xcb_window_t socket, int width, int height, bool map)
    {
        if (!m_connection) {
            m_connection = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(m_connection))
                return;
        }
        m_socket = socket;
        m_map = map;
        m_width = width > 0 ? width : 1;
        m_height = height > 0 ? height : 1;
        make();
    }
    void remake()
    {
        if (!m_window)
            return;
        const xcb_window_t old = m_window;
        make();
        xcb_destroy_window(m_connection, old);
        xcb_flush(m_connection);
    }
    void unmap()
    {
        if (!m_window)
            return;
        xcb_unmap_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

private:
    void make()
    {
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {kPageColour};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, m_socket, 0, 0, uint16_t(m_width),
                          uint16_t(m_height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL,
                          values);
        const uint32_t pid = uint32_t(::getpid());
        const xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 11, "_NET_WM_PID"), nullptr);
        if (atom) {
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
            std::free(const_cast<xcb_intern_atom_reply_t *>(atom));
        }
        if (m_map)
            xcb_map_window(m_connection, m_window);
        xcb_flush(m_connection);
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_socket = 0;
    xcb_window_t m_window = 0;
    int m_width = 1, m_height = 1;
    bool m_map = true;
};

} // namespace

int main(int argc, char **argv)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a test that failed to end it
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "exit-early")
        return 1;
    if (mode == "garbage") {
        writeAll(QByteArray("\xff\xff\xff\xffnot a message", 17));
        ::pause();
        return 0;
    }
    if (mode == "ignore-term")
        std::signal(SIGTERM, SIG_IGN);
    if (mode != "never-ready")
        send({{u"type"_s, u"ready"_s}});

    PageWindow page;
    browser_protocol::FrameReader reader;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (mode == "ignore-term")
                ::pause(); // only a kill ends it
            return 0;
        }
        reader.feed(QByteArray(buffer, n));
        if (mode == "never-ready")
            continue; // hears, never answers
        while (const std::optional<QJsonObject> message = reader.next()) {
            const QString type = message->value(u"type"_s).toString();
            if (type == u"open"_s) {
                send({{u"type"_s, u"address"_s}, {u"url"_s, message->value(u"url"_s)}});
                continue;
            }
            if (type == u"embed"_s) {
                page.embed(xcb_window_t(message->value(u"window"_s).toString().toULongLong()),
                           message->value(u"width"_s).toInt(), message->value(u"height"_s).toInt(), mode != "never-map");
                continue;
            }
            if (type != u"run"_s)
                continue;
            const QString script = message->value(u"script"_s).toString();
            const QJsonValue id = message->value(u"id"_s);
            if (script == u"çök"_s)
                ::kill(::getpid(), SIGKILL); // a crash, without a core file
            if (script == u"çık"_s)
                std::_Exit(3);
            if (script == u"sessiz"_s)
                continue;
            if (script == u"pencere:yeniden"_s)
                page.remake();
            if (script == u"pencere:gizle"_s)
                page.unmap();
            if (script.startsWith(u"hata:"_s))
                send({{u"type"_s, u"error"_s}, {u"id"_s, id}, {u"text"_s, script.mid(5)}});
            else if (script.startsWith(u"büyük:"_s))
                send({{u"type"_s, u"result"_s}, {u"id"_s, id}, {u"text"_s, QString(script.mid(6).toInt(), u'ş')}});
            else
                send({{u"type"_s, u"result"_s}, {u"id"_s, id}, {u"text"_s, QString(u"yanıt:"_s + script)}});
        }
        if (reader.broken())
            return 4;
    }
}
