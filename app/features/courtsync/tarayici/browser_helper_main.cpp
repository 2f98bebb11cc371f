// kovnel-browser: the portal screen's browser in a process of its own, so that the web engine
// and everything it holds go away with it when the screen closes. It shows the page in a window
// inside the program's (X11 only) and answers the program's messages (browser_protocol.h) on its standard
// input and output. It takes nothing from its command line: addresses and scripts, and with them
// anything private, come only over the pipe.

#include "app/features/courtsync/tarayici/browser_protocol.h"
#include "app/features/courtsync/tarayici/webengine_browser.h"

#include <QApplication>
#include <QGuiApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QSocketNotifier>
#include <QUrl>
#include <QWidget>
#include <QWindow>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace kovnel;
using namespace Qt::StringLiterals;

namespace {

int g_out = -1; // the program's end of the pipe; standard output itself goes to standard error

void send(const QJsonObject &message)
{
    const QByteArray bytes = browser_protocol::frame(message);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(g_out, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // the program is gone
            ::_exit(0);
        written += n;
    }
}

QCoro::Task<> answer(WebEngineBrowser *browser, qint64 id, QString script)
{
    QJsonObject reply{{u"id"_s, id}};
    try {
        auto run = browser->metin(std::move(script));
        const QString text = co_await std::move(run);
        reply.insert(u"type"_s, u"result"_s);
        reply.insert(u"text"_s, text);
    } catch (const BrowserError &e) {
        reply.insert(u"type"_s, u"error"_s);
        reply.insert(u"text"_s, e.metin());
    }
    send(reply);
}

// The page's window inside the program's window (the socket): made as the socket's child, so
// that it is never a top-level window, which a window manager would take over (map, frame,
// move) and, once the program had taken it back, unmap. For the page's first GL frame Qt makes
// the window anew as a top-level one, under a new id; it is moved into the socket as soon as it
// exists, before Qt shows it.
//
// A click into the page takes the keyboard: the program's window does not hand it over, and Qt
// never activates a window embedded in another program's, so the page's window takes the X
// input focus itself. The program is told, so that its own controls stop showing a keyboard
// focus they do not have.
class Embedding final : public QObject {
public:
    explicit Embedding(QWidget *view) : m_view(view) {}

    void into(WId socket, const QSize &size)
    {
        QWindow *parent = QWindow::fromWinId(socket);
        if (!parent)
            return;
        const std::unique_ptr<QWindow> previous(std::exchange(m_parent, parent));
        m_view->winId(); // made unmapped at first, then moved into the socket before it is shown
        m_view->windowHandle()->setParent(m_parent);
        if (size.isValid() && !size.isEmpty())
            m_view->setGeometry(QRect(QPoint(0, 0), size));
        else
            m_view->move(0, 0);
        m_view->show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && m_parent && !m_view->isActiveWindow())
            takeKeyboard();
        else if (event->type() == QEvent::WinIdChange && watched == m_view && m_parent && m_view->windowHandle() &&
                 m_view->windowHandle()->parent() != m_parent)
            m_view->windowHandle()->setParent(m_parent);
        else if (event->type() == QEvent::WindowActivate && watched == m_view)
            send({{u"type"_s, u"focus"_s}});
        return false;
    }

private:
    void takeKeyboard()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11 || !x11->connection() || !m_view->internalWinId())
            return;
        xcb_set_input_focus(x11->connection(), XCB_INPUT_FOCUS_PARENT, xcb_window_t(m_view->internalWinId()),
                            XCB_CURRENT_TIME);
        xcb_flush(x11->connection());
    }

    QWidget *m_view;
    QWindow *m_parent = nullptr; // the socket, a foreign window
};

} // namespace

int main(int argc, char **argv)
{
    g_out = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (g_out < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 2;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() == 1)
        return 0;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);

    WebEngineBrowser browser;
    browser.kur();
    QWidget *view = browser.gorunum();
    view->setWindowFlags(Qt::FramelessWindowHint);
    Embedding embedding(view);
    app.installEventFilter(&embedding);
    browser.dinle([](const QString &url) { send({{u"type"_s, u"address"_s}, {u"url"_s, url}}); });

    browser_protocol::FrameReader reader;
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            if (n <= 0) { // the program closed its end: it is gone or done with the page
                input.setEnabled(false);
                QCoreApplication::quit();
                return;
            }
            reader.feed(QByteArray(buffer, n));
        }
        while (const std::optional<QJsonObject> message = reader.next()) {
            const QString type = message->value(u"type"_s).toString();
            if (type == u"open"_s) {
                browser.ac(QUrl(message->value(u"url"_s).toString()));
            } else if (type == u"run"_s) {
                answer(&browser, message->value(u"id"_s).toInteger(), message->value(u"script"_s).toString());
            } else if (type == u"reload"_s) {
                browser.yenile();
            } else if (type == u"embed"_s) {
                embedding.into(WId(message->value(u"window"_s).toString().toULongLong()),
                               QSize(message->value(u"width"_s).toInt(), message->value(u"height"_s).toInt()));
            }
        }
        if (reader.broken())
            QCoreApplication::exit(3);
    });

    send({{u"type"_s, u"ready"_s}});
    const int rc = app.exec();
    browser.kapat();
    return rc;
}
