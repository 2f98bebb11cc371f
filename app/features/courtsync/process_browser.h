#pragma once

#include "app/features/courtsync/tarayici/browser_protocol.h"
#include "app/features/courtsync/tarayici/gomulu_tarayici.h"

#include <QPointer>
#include <QStringList>
#include <chrono>
#include <map>
#include <memory>

class QObject;
class QProcess;
class QTimer;
class QWindow;

namespace kovnel {

class X11EmbedSocket;

// The browser as a helper process (kovnel-browser) whose window the view embeds. Closing it
// ends the process, and with it the web engine and the page's cookies; a helper that ends on its
// own fails the scripts waiting on it and is reported to the failure listener.
//
// On X11 the view holds a window of the program's own (the socket) and hands its id to the
// helper, which creates the page's window inside it. The page's window is thus never a top-level
// window: a window manager never maps, frames, moves or unmaps it, also when the helper makes it
// anew. A helper whose page window is not mapped in time counts as failed like one that ended.
class ProcessBrowser final : public GomuluTarayici {
public:
    struct Options {
        QString program;
        QStringList arguments; // the helper itself takes none
        std::chrono::milliseconds readyWithin{std::chrono::seconds(30)};
        std::chrono::milliseconds scriptWithin{std::chrono::seconds(60)};
        // from the moment the helper is ready and has the socket, until its page's window shows
        // (again, after it went away)
        std::chrono::milliseconds showWithin{std::chrono::seconds(15)};
        // after the polite request to end, until the process is killed
        std::chrono::milliseconds killAfter{std::chrono::seconds(2)};
    };

    explicit ProcessBrowser(Options options);
    ~ProcessBrowser() override;
    ProcessBrowser(const ProcessBrowser &) = delete;
    ProcessBrowser &operator=(const ProcessBrowser &) = delete;

    // Starts the helper unless it runs; throws BrowserError when there is no program to start.
    void kur() override;
    void ac(const QUrl &adres) override;
    QCoro::Task<QString> metin(QString betik) override;
    void yenile() override;
    void kapat() override;
    QWidget *gorunum() override;

    // The helper's process id while one runs, else 0.
    qint64 processId() const;
    // The helper has said it is ready.
    bool ready() const { return m_ready; }
    // A window of the helper is mapped in the socket (X11 only).
    bool pageWindowShown() const { return m_shown; }

private:
    struct Call;
    void start();
    void send(const QJsonObject &message);
    void received(const QJsonObject &message);
    void ended(const QString &neden);
    void stop();
    void makeSocket();
    void embed();
    void shownChanged(bool shown);
    void armShowDeadline();

    Options m_options;
    std::unique_ptr<QObject> m_context;        // the connections of the running helper
    std::unique_ptr<QObject> m_stoppedContext; // those of the last stopped one
    QProcess *m_process = nullptr;
    browser_protocol::FrameReader m_reader;
    bool m_ready = false;
    QPointer<QWidget> m_host;
    QPointer<QWidget> m_container; // holds m_socket
    QPointer<QWindow> m_socket;
    std::unique_ptr<X11EmbedSocket> m_embedder; // follows m_socket's children
    quint64 m_embeddedIn = 0;                   // the socket the running helper was given
    bool m_shown = false;
    QTimer *m_showDeadline = nullptr; // in m_context
    std::map<qint64, std::shared_ptr<Call>> m_calls;
    qint64 m_lastCall = 0;
};

} // namespace kovnel
