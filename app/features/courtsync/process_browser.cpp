#include "app/features/courtsync/process_browser.h"

#include <QCoroFuture>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonObject>
#include <QProcess>
#include <QPromise>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

namespace kovnel {

using namespace Qt::StringLiterals;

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
    start();
}

void ProcessBrowser::start()
{
    m_context = std::make_unique<QObject>();
    m_stoppedContext.reset();
    m_reader = {};
    m_ready = false;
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
    process->start();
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
    } else if (type == u"window"_s) {
        embed(message.value(u"window"_s).toString().toULongLong());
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

void ProcessBrowser::embed(quint64 window)
{
    // Only a display that can hold another process's window; elsewhere the page runs unseen.
    if (!window || window == m_window || !m_host || QGuiApplication::platformName() != u"xcb"_s)
        return;
    QWindow *foreign = QWindow::fromWinId(WId(window));
    if (!foreign)
        return;
    delete m_container.data();
    m_window = window;
    m_container = QWidget::createWindowContainer(foreign, m_host);
    m_container->setObjectName(u"uyap.sayfa.pencere"_s);
    m_host->layout()->addWidget(m_container);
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
    // The window first, so that nothing is drawn into a window whose owner is gone.
    delete m_container.data();
    m_window = 0;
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
