#include "host/platform/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

const QByteArray kInstanceAsk = "goster\n";
const QByteArray kInstanceAnswer = "tamam\n";

QString instanceSocketName(const QString &dataFolder)
{
    // The folder names the profile: another XDG_DATA_HOME is another profile. Hashed, since a
    // socket's path must stay short.
    const QString absolute = QFileInfo(dataFolder).absoluteFilePath();
    const QByteArray digest = QCryptographicHash::hash(QFile::encodeName(absolute), QCryptographicHash::Sha256);
    return u"kovnel-"_s + QString::fromLatin1(digest.toHex().left(20));
}

int remainingMs(const QDeadlineTimer &deadline, std::chrono::milliseconds cap)
{
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, cap.count()));
}

} // namespace

SingleInstance::SingleInstance(QString dataFolder, QString runtimeFolder, QObject *parent) : QObject(parent)
{
    if (runtimeFolder.isEmpty())
        runtimeFolder = QDir::tempPath();
    m_lockPath = dataFolder + u"/kovnel.kilit"_s;
    m_socketPath = runtimeFolder + u'/' + instanceSocketName(dataFolder);
    if (QDir().mkpath(dataFolder)) {
        // the office's data lives here: no other local user looks in
        const QByteArray folder = QFile::encodeName(dataFolder);
        struct stat st;
        if (::stat(folder.constData(), &st) == 0 && (st.st_mode & 077) != 0)
            ::chmod(folder.constData(), st.st_mode & 0700);
    }
    // Close-on-exec: a child that outlives the program (the updater's script, the portal's
    // browser) must not keep the profile locked.
    m_lockFd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

bool SingleInstance::tryLock() { return m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0; }

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // Whoever holds the lock owns the name: a file found there is a killed first start's.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        qWarning().noquote() << u"Tek pencere denetimi başlatılamadı: "_s + m_server->errorString();
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            QPointer<QLocalSocket> guard(peer);
            auto read = [this, guard] {
                if (!guard || !guard->canReadLine())
                    return;
                const QByteArray line = guard->readLine(64);
                if (line == kInstanceAsk) {
                    Q_EMIT activationRequested();
                    if (guard)
                        guard->write(kInstanceAnswer);
                }
                if (guard)
                    guard->disconnectFromServer();
            };
            connect(peer, &QLocalSocket::readyRead, this, read);
            read();
        }
    });
}

bool SingleInstance::askFirst(std::chrono::milliseconds wait) const
{
    const QDeadlineTimer deadline(wait);
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(remainingMs(deadline, wait)))
        return false;
    socket.write(kInstanceAsk);
    if (!socket.waitForBytesWritten(remainingMs(deadline, wait)))
        return false;
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < 64 && !deadline.hasExpired()) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(remainingMs(deadline, wait)))
            break;
        answer += socket.readAll();
    }
    return answer == kInstanceAnswer;
}

SingleInstance::Outcome SingleInstance::claim(std::chrono::milliseconds patience)
{
    using namespace std::chrono_literals;
    const QDeadlineTimer deadline(patience);
    if (m_lockFd < 0) {
        // No lock file (a data folder that cannot be written: the program then runs on its memory
        // store, where a second copy doubles nothing): the socket alone decides.
        if (askFirst(std::min<std::chrono::milliseconds>(patience, 2s)))
            return Outcome::HandedOver;
        listen();
        return Outcome::First;
    }
    for (;;) {
        if (tryLock()) {
            listen();
            return Outcome::First;
        }
        // The first start may still be on its way to its event loop, or on its way out.
        if (askFirst(std::chrono::milliseconds(remainingMs(deadline, 2s))))
            return Outcome::HandedOver;
        if (deadline.hasExpired())
            return Outcome::NoAnswer;
        QThread::msleep(100);
    }
}

QString SingleInstance::noAnswerMessage()
{
    return u"Kovnel bu kullanıcı profilinde zaten açık, ancak yanıt vermiyor. Değişikliklerin iki kez "
           "gönderilmemesi için ikinci bir Kovnel açılmadı. Açık olan Kovnel'i kapatıp yeniden deneyin."_s;
}

void SingleInstance::bringForward(QWidget &window)
{
    window.show();
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
}

} // namespace kovnel
