#include "app/features/courtsync/process_browser.h"

#include "app/core/ui/adaptive_color.h"
#include "app/features/courtsync/x11_embed_socket.h"

#include <QCoroFuture>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QProcess>
#include <QPromise>
#include <QRasterWindow>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// The program's window that the page's window is created in. Until that shows, it shows the
// page's surface with a turning arc, like the screen's own progress sign; drawing into it never
// covers the page's window, which is its child.
class SocketWindow final : public QRasterWindow {
public:
    explicit SocketWindow(std::function<void()> created) : m_created(std::move(created))
    {
        m_spin.setStartValue(0.0);
        m_spin.setEndValue(360.0);
        m_spin.setDuration(1000);
        m_spin.setLoopCount(-1);
        QObject::connect(&m_spin, &QVariantAnimation::valueChanged, this, [this] { update(); });
        m_spin.start();
    }

    void setWaiting(bool waiting)
    {
        if (waiting)
            m_spin.start();
        else
            m_spin.stop();
        update();
    }

protected:
    bool event(QEvent *e) override
    {
        // Its id changes when it is made anew; the helper has to be told each time.
        if (e->type() == QEvent::PlatformSurface &&
            static_cast<QPlatformSurfaceEvent *>(e)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated)
            QMetaObject::invokeMethod(this, [this] { m_created(); }, Qt::QueuedConnection);
        return QRasterWindow::event(e);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(QRect(QPoint(), size()), AppColors::surface.resolved());
        if (m_spin.state() != QAbstractAnimation::Running)
            return;
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(AppColors::accent.resolved(), 3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        const QRectF arc(width() / 2.0 - 12.5, height() / 2.0 - 12.5, 25, 25);
        p.drawArc(arc, int(-m_spin.currentValue().toReal() * 16), 270 * 16);
    }

private:
    std::function<void()> m_created;
    QVariantAnimation m_spin;
};

} // namespace

// One script waiting for the helper: settled once, by its answer or by the helper going away.
struct ProcessBrowser::Call {
    QPromise<std::pair<bool, QString>> outcome; // answered, and the text or why not
    bool settled = false;

    void settle(bool answered, const QString &text)
    {
        if (settled)
            return;
        settled = true;
        outcome.addResult(std::pair(answered, text));
        outcome.finish();
    }
};

ProcessBrowser::ProcessBrowser(Options options) : m_options(std::move(options)) {}

ProcessBrowser::~ProcessBrowser()
{
    stop();
    if (m_host && !m_host->parent())
        delete m_host.data();
}

void ProcessBrowser::kur()
{
    if (kapali())
        throw BrowserError(u"Tarayıcı kapandı."_s);
    if (m_process)
        return;
    const QFileInfo program(m_options.program);
    if (m_options.program.isEmpty() || !program.isFile() || !program.isExecutable())
        throw BrowserError(u"Web tarayıcı bileşeni bulunamadı: "_s + m_options.program);
    if (!m_host) {
        m_host = new QWidget;
        m_host->setObjectName(u"uyap.sayfa"_s);
        auto *layout = new QVBoxLayout(m_host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    makeSocket();
    start();
}

void ProcessBrowser::makeSocket()
{
    // Only a display that can hold another process's window; elsewhere the page runs unseen.
    if (m_container || QGuiApplication::platformName() != u"xcb"_s)
        return;
    auto *socket = new SocketWindow([this] { embed(); });
    m_socket = socket;
    m_container = QWidget::createWindowContainer(socket, m_host);
    m_container->setObjectName(u"uyap.sayfa.pencere"_s);
    m_host->layout()->addWidget(m_container);
}

void ProcessBrowser::embed()
{
    if (!m_process || !m_socket || !m_socket->handle())
        return;
    if (!m_embedder) {
        m_embedder = X11EmbedSocket::open();
        if (!m_embedder) {
            ended(u"Ekrana bağlanılamadı."_s);
            return;
        }
        m_embedder->setMappedListener([this](bool shown) { shownChanged(shown); });
    }
    const quint64 socket = m_socket->winId();
    if (socket == m_embeddedIn)
        return;
    m_embeddedIn = socket;
    m_embedder->watch(quint32(socket));
    send({{u"type"_s, u"embed"_s},
          {u"window"_s, QString::number(socket)},
          {u"width"_s, m_socket->width()},
          {u"height"_s, m_socket->height()}});
    armShowDeadline();
}

void ProcessBrowser::shownChanged(bool shown)
{
    m_shown = shown;
    if (auto *socket = static_cast<SocketWindow *>(m_socket.data()))
        socket->setWaiting(!shown);
    if (shown) {
        if (m_showDeadline)
            m_showDeadline->stop();
    } else {
        armShowDeadline();
    }
}

void ProcessBrowser::armShowDeadline()
{
    // Counted from the moment the helper can act on the socket: it reads it once it is ready.
    if (!m_showDeadline || m_shown || !m_ready || !m_embeddedIn || m_showDeadline->isActive())
        return;
    m_showDeadline->start();
}

void ProcessBrowser::start()
{
    m_context = std::make_unique<QObject>();
    m_stoppedContext.reset();
    m_reader = {};
    m_ready = false;
    m_shown = false;
    m_embeddedIn = 0;
    m_process = new QProcess;
    QProcess *process = m_process;
    process->setProgram(m_options.program);
    process->setArguments(m_options.arguments);
    // Its messages to the user's terminal are the web engine's, as they were in the program.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject *context = m_context.get();
    // Every handler checks that its helper is still the current one: one that has been stopped
    // keeps its handlers until the next stop, and a new helper may run meanwhile.
    QObject::connect(process, &QProcess::readyReadStandardOutput, context, [this, process] {
        if (m_process != process)
            return;
        m_reader.feed(process->readAllStandardOutput());
        while (m_process == process) {
            const std::optional<QJsonObject> message = m_reader.next();
            if (!message)
                break;
            received(*message);
        }
        if (m_process == process && m_reader.broken())
            ended(u"Tarayıcıyla bağlantı bozuldu."_s);
    });
    QObject::connect(process, &QProcess::finished, context, [this, process](int code, QProcess::ExitStatus status) {
        if (m_process != process)
            return;
        ended(status == QProcess::CrashExit || code != 0
                  ? u"Tarayıcı beklenmedik biçimde kapandı (%1)."_s.arg(status == QProcess::CrashExit ? u"çöktü"_s
                                                                                                   : u"çıkış kodu "_s + QString::number(code))
                  : u"Tarayıcı kapandı."_s);
    });
    QObject::connect(process, &QProcess::errorOccurred, context, [this, process](QProcess::ProcessError error) {
        if (m_process != process || error != QProcess::FailedToStart)
            return; // an end is reported by finished()
        const QString neden = u"Tarayıcı başlatılamadı: "_s + process->errorString();
        // Not from inside start(): the caller is still setting the page up.
        QMetaObject::invokeMethod(
            m_context.get(),
            [this, process, neden] {
                if (m_process == process)
                    ended(neden);
            },
            Qt::QueuedConnection);
    });
    // The helper would end with the program anyway (it watches its parent and its input); this
    // ends it while the program can still wait for it.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, context, [this, process] {
        if (m_process == process)
            stop();
    });
    QTimer::singleShot(m_options.readyWithin, context, [this, process] {
        if (m_process == process && !m_ready)
            ended(u"Tarayıcı zamanında açılmadı."_s);
    });
    m_showDeadline = new QTimer(context);
    m_showDeadline->setSingleShot(true);
    m_showDeadline->setInterval(m_options.showWithin);
    QObject::connect(m_showDeadline, &QTimer::timeout, context, [this, process] {
        if (m_process == process && !m_shown)
            ended(u"Sayfanın penceresi zamanında gösterilemedi."_s);
    });
    process->start();
    // A socket that exists already is handed over at once, a new one once it is made.
    embed();
}

void ProcessBrowser::send(const QJsonObject &message)
{
    if (m_process)
        m_process->write(browser_protocol::frame(message));
}

void ProcessBrowser::received(const QJsonObject &message)
{
    const QString type = message.value(u"type"_s).toString();
    if (type == u"ready"_s) {
        m_ready = true;
        armShowDeadline();
    } else if (type == u"focus"_s) {
        // The page has the keyboard: the program's focus moves to its frame, so that no control
        // of the program shows a focus it does not have.
        if (m_container && !m_container->hasFocus())
            m_container->setFocus(Qt::MouseFocusReason);
    } else if (type == u"address"_s) {
        adresYayinla(message.value(u"url"_s).toString());
    } else if (type == u"result"_s || type == u"error"_s) {
        const auto call = m_calls.find(message.value(u"id"_s).toInteger());
        if (call == m_calls.end())
            return;
        const std::shared_ptr<Call> c = call->second;
        m_calls.erase(call);
        c->settle(type == u"result"_s, message.value(u"text"_s).toString());
    }
}

void ProcessBrowser::ended(const QString &neden)
{
    if (!m_process)
        return;
    stop();
    reportFailure(neden);
}

void ProcessBrowser::stop()
{
    // The socket goes with the helper: the helper's windows in it go with either. Its watch is
    // deleted later, as this may run inside one of its handlers.
    if (m_embedder) {
        m_embedder->setMappedListener({});
        m_embedder.release()->deleteLater();
    }
    delete m_container.data();
    m_embeddedIn = 0;
    m_shown = false;
    if (m_showDeadline) {
        m_showDeadline->stop();
        m_showDeadline = nullptr; // owned by the context
    }
    // Kept, not deleted: this may run inside one of its handlers.
    if (m_context)
        m_stoppedContext = std::move(m_context);
    m_ready = false;
    const auto calls = std::exchange(m_calls, {});
    for (const auto &call : calls)
        call.second->settle(false, u"Tarayıcı kapandı."_s);
    QProcess *process = std::exchange(m_process, nullptr);
    if (!process)
        return;
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::disconnect(process, nullptr, m_stoppedContext.get(), nullptr);
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->closeWriteChannel(); // the helper ends when its input does
    process->terminate();
    QTimer::singleShot(m_options.killAfter, process, [process] { process->kill(); });
}

void ProcessBrowser::ac(const QUrl &adres)
{
    if (!m_process)
        throw BrowserError(u"Sayfa hazır değil."_s);
    send({{u"type"_s, u"open"_s}, {u"url"_s, adres.toString()}});
}

void ProcessBrowser::yenile() { send({{u"type"_s, u"reload"_s}}); }

void ProcessBrowser::kapat()
{
    GomuluTarayici::kapat();
    stop();
}

QWidget *ProcessBrowser::gorunum() { return m_host; }

qint64 ProcessBrowser::processId() const { return m_process ? m_process->processId() : 0; }

QCoro::Task<QString> ProcessBrowser::metin(QString betik)
{
    if (kapali())
        throw BrowserError(u"Tarayıcı kapandı."_s);
    if (!m_process)
        throw BrowserError(u"Sayfa hazır değil."_s);
    const qint64 id = ++m_lastCall;
    auto call = std::make_shared<Call>();
    call->outcome.start();
    m_calls.emplace(id, call);
    QFuture<std::pair<bool, QString>> outcome = call->outcome.future();
    send({{u"type"_s, u"run"_s}, {u"id"_s, id}, {u"script"_s, betik}});
    // A helper that hangs must not hold its caller for ever.
    QTimer::singleShot(m_options.scriptWithin, m_context.get(), [this, id] {
        // the call is gone by the time a stopped helper's deadline comes
        const auto it = m_calls.find(id);
        if (it == m_calls.end())
            return;
        const std::shared_ptr<Call> c = it->second;
        m_calls.erase(it);
        c->settle(false, u"Sayfa betiğe yanıt vermedi."_s);
    });
    const std::pair<bool, QString> result = co_await outcome;
    if (!result.first)
        throw BrowserError(result.second);
    co_return result.second;
}

} // namespace kovnel
