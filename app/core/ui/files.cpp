#include "app/core/ui/files.h"

#include "app/core/app_error.h"
#include "app/core/async.h"
#include "app/core/ui/dialogs.h"

#include <QCoreApplication>
#include <QCoroDBusPendingCall>
#include <QCoroFuture>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QPromise>
#include <QTimer>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

const QString kOpener = u"xdg-open"_s;
// The opener comes with xdg-utils, which the set-up installs.
const QString kOpenerMissing = u"Dosya açılamadı: dosya açıcı (xdg-utils) kurulu değil."_s;

FileOpenerSeam &aciciSeam()
{
    static FileOpenerSeam seam;
    return seam;
}

enum class OpenResult { opened, failed, notStarted };

// How long the opener may take to say whether it opened the file. Without a desktop's own file
// association xdg-open tries every browser it knows before it answers "no method available": a
// few seconds, and 15 to 20 on a busy computer. Opening with a program of its own finding it
// waits for that program to end, so an opener still running after this long has opened it.
constexpr auto kOpenerPatience = std::chrono::minutes(2);

// Runs the desktop's opener with one argument and waits for it to end; its exit code says
// whether it opened the file. One still running after kOpenerPatience is left running on its own.
QCoro::Task<OpenResult> runOpener(QString argument)
{
    constexpr int notStarted = -1000;
    constexpr int crashed = -1001;
    constexpr int stillRunning = -1002;
    auto *process = new QProcess;
    process->setProgram(kOpener);
    process->setArguments({argument});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);

    const FirstOutcome<int> settle;
    QFuture<int> future = settle.future();
    // Our own wiring rather than awaiting started(): a program that cannot be started only ever
    // reports errorOccurred.
    QObject::connect(process, &QProcess::errorOccurred, process, [settle](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            settle(notStarted);
    });
    QObject::connect(process, &QProcess::finished, process, [settle](int code, QProcess::ExitStatus status) {
        settle(status == QProcess::NormalExit ? code : crashed);
    });
    QTimer::singleShot(kOpenerPatience, process, [settle] { settle(stillRunning); });
    process->start();
    const int result = co_await future;
    if (result == stillRunning) {
        process->setParent(QCoreApplication::instance());
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        co_return OpenResult::opened;
    }
    process->deleteLater();
    if (result == notStarted)
        co_return OpenResult::notStarted;
    co_return result == 0 ? OpenResult::opened : OpenResult::failed;
}

bool sameContent(const QString &a, const QString &b)
{
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    while (!fa.atEnd()) {
        if (fa.read(1 << 16) != fb.read(1 << 16))
            return false;
    }
    return true;
}

// Copies the file into Downloads and gives the copy's path; the given path when it already lies
// there or the copy fails. A file of the same name is never replaced: the copy takes the first
// free name of "ad.pdf", "ad (1).pdf", "ad (2).pdf", ..., unless one of those before it already
// holds the same bytes (the same document opened again), which is then reused.
QString copyIntoDownloads(const QString &path)
{
    const QDir downloads(indirilenlerKlasoru());
    const QFileInfo source(path);
    if (QDir(source.absolutePath()).absolutePath() == downloads.absolutePath())
        return path;
    const QString fileName = source.fileName();
    const QString suffix = source.suffix();
    const QString stem = suffix.isEmpty() ? fileName : fileName.left(fileName.size() - suffix.size() - 1);
    for (int n = 0;; ++n) {
        const QString name = n == 0 ? fileName
                                    : stem + u" ("_s + QString::number(n) + u')'
                                          + (suffix.isEmpty() ? QString() : u'.' + suffix);
        const QString candidate = downloads.filePath(name);
        if (!QFileInfo::exists(candidate))
            return QFile::copy(path, candidate) ? candidate : path;
        if (sameContent(path, candidate))
            return candidate;
    }
}

QCoro::Task<QString> indirilenlereKoy(QString path)
{
    co_return co_await QtConcurrent::run(copyIntoDownloads, path);
}

} // namespace

QString indirilenlerKlasoru()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        return QDir::tempPath();
    QDir().mkpath(folder);
    return folder;
}

QString savedFileText(const QString &path)
{
    const QFileInfo file(path);
    return file.fileName() + u" ("_s + QDir::toNativeSeparators(file.absolutePath()) + u')';
}

void setDosyaAciciSeam(FileOpenerSeam seam)
{
    aciciSeam() = std::move(seam);
}

QCoro::Task<> dosyayiAc(QWidget *context, QString path, QString typeLabel)
{
    if (aciciSeam()) {
        aciciSeam()(path, typeLabel);
        co_return;
    }
    QPointer<QWidget> guard(context);
    const OpenResult result = co_await runOpener(path);
    if (result == OpenResult::notStarted)
        throw AppError(kOpenerMissing);
    if (result == OpenResult::opened || !guard)
        co_return;
    const QString copy = co_await indirilenlereKoy(path);
    if (!guard)
        co_return;
    // Said before the folder is shown: without a file manager on the bus, opening the folder is
    // another run of the opener, as slow to answer as the one that failed.
    showMessage(guard, u"Bu bilgisayarda "_s + typeLabel
                           + u" dosyasını açacak bir program yok. Dosya İndirilenler klasörüne kaydedildi."_s);
    co_await klasordeGoster(copy);
}

QCoro::Task<bool> revealInFolder(QString path)
{
    try {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_s,
                                                               u"/org/freedesktop/FileManager1"_s,
                                                               u"org.freedesktop.FileManager1"_s, u"ShowItems"_s);
            call << QStringList{QUrl::fromLocalFile(absolute).toString()} << QString();
            const QDBusMessage reply = co_await bus.asyncCall(call, 5000);
            if (reply.type() == QDBusMessage::ReplyMessage)
                co_return true;
        }
        co_return co_await runOpener(QFileInfo(absolute).absolutePath()) == OpenResult::opened;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> klasordeGoster(QString path)
{
    // Showing the folder is a courtesy here; nothing to tell the user when it does not work.
    co_await revealInFolder(std::move(path));
}

QString AppLinks::privacyUrl()
{
    QString site = qEnvironmentVariable("KOVNEL_WEBSITE_URL", QStringLiteral(KOVNEL_WEBSITE_URL));
    while (site.endsWith(u'/'))
        site.chop(1);
    return site + u"/hukuk/gizlilik/"_s;
}

void AppLinks::ac(QWidget *context)
{
    QPointer<QWidget> guard(context);
    const bool opened = QDesktopServices::openUrl(QUrl(privacyUrl()));
    if (!opened && guard)
        showMessage(guard, u"Bağlantı açılamadı."_s, true);
}

} // namespace kovnel
