// kovnel-browser: the portal screen's browser in a process of its own, so that the web engine
// and everything it holds go away with it when the screen closes. It shows the page in a window
// the program embeds and answers the program's messages (browser_protocol.h) on its standard
// input and output. It takes nothing from its command line: addresses and scripts, and with them
// anything private, come only over the pipe.

#include "app/features/courtsync/tarayici/browser_protocol.h"
#include "app/features/courtsync/tarayici/webengine_browser.h"

#include <QApplication>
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

void sendWindow(QWidget *view)
{
    send({{u"type"_s, u"window"_s}, {u"window"_s, QString::number(view->winId())}});
}

// A click into the page takes the keyboard: the program's window does not hand it over, the
// page's window is another process's child inside it; the program is told, so that its own
// controls stop showing the keyboard's focus. The window is made again when the page
// first draws (for its GL surface): the program is told its new id.
class ViewWatch final : public QObject {
public:
    explicit ViewWatch(QWidget *view) : m_view(view) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress && m_view->windowHandle() && !m_view->isActiveWindow())
            m_view->windowHandle()->requestActivate();
        else if (event->type() == QEvent::WinIdChange && watched == m_view && m_view->testAttribute(Qt::WA_WState_Created))
            sendWindow(m_view);
        else if (event->type() == QEvent::WindowActivate && watched == m_view)
            send({{u"type"_s, u"focus"_s}});
        return false;
    }

private:
    QWidget *m_view;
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
    // Out of sight until the program places it in its window.
    view->setGeometry(-20000, -20000, 800, 600);
    ViewWatch watch(view);
    app.installEventFilter(&watch);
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
            }
        }
        if (reader.broken())
            QCoreApplication::exit(3);
    });

    view->show();
    send({{u"type"_s, u"ready"_s}});
    sendWindow(view);
    const int rc = app.exec();
    browser.kapat();
    return rc;
}
