/*
 * Asks the user for file paths and, for a save, writes the bytes to the chosen one. The three
 * coroutines at the end each build a FileDialogRequest and await askFiles, which takes the answer
 * from the installed seam or else shows the dialog made by newFileDialog. A cancelled dialog comes
 * back as an empty list, which the single-path calls turn into none. The seam pointer is the state
 * they share; ScriptedFileDialogs sets it when built and puts the former one back when destroyed.
 */
#include "app/core/ui/file_dialogs.h"
#include "app/core/ui/sheet.h"

#include "app/core/app_error.h"
#include "app/core/async.h"

#include <QCoroFuture>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTreeView>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// Not owned: whoever installs a seam keeps it alive until it is replaced. Null means real dialogs
// are shown.
FileDialogSeam *g_fileDialogSeam = nullptr;

// Lists each extension in both cases, so a case-sensitive match still finds SCAN.PDF: pdf and jpg
// give "Belgeler (*.pdf *.PDF *.jpg *.JPG)". No extensions give an empty string, and newFileDialog
// then sets no filter.
QString fileNameFilter(const QStringList &extensions)
{
    if (extensions.isEmpty())
        return {};
    QStringList patterns;
    for (const QString &e : extensions)
        patterns << u"*."_s + e << u"*."_s + e.toUpper();
    return u"Belgeler ("_s + patterns.join(u' ') + u')';
}

// The user's own folders, not the folder the program happened to be started from.
QString startFolder()
{
    const QStandardPaths::StandardLocation order[] = {QStandardPaths::DocumentsLocation,
                                                      QStandardPaths::DownloadLocation, QStandardPaths::HomeLocation};
    // A standard location can have a path without existing on disk, so the first that really is a
    // folder wins.
    for (const auto location : order) {
        const QString path = QStandardPaths::writableLocation(location);
        if (!path.isEmpty() && QFileInfo(path).isDir())
            return path;
    }
    return QDir::homePath();
}

// Qt's own dialog (used where the desktop offers none) writes its size, kind and date columns
// in the system's locale and with words Debian's Turkish catalogue lacks ("3 bytes", "Folder",
// "16 Dec 2026 10:00:00"); these three columns are written in Turkish here. A native dialog
// does not use the proxy and speaks the desktop's own language.
class TurkishFileColumns final : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // Only the display text of columns 1 to 3 is replaced; the name column, other roles such
        // as icons, and a source model of another type pass through unchanged.
        if (role != Qt::DisplayRole || !files || index.column() < 1 || index.column() > 3)
            return QIdentityProxyModel::data(index, role);
        // The file model understands only its own indexes, so the proxy's index is mapped before
        // asking it for size or date.
        const QModelIndex source = mapToSource(index);
        const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        const bool folder = files->isDir(source);
        switch (index.column()) {
        case 1:
            // Units step by 1024 with one decimal, so 1536 bytes reads as 1,5 kilobytes.
            return folder ? QString() : turkish.formattedDataSize(files->size(source), 1, QLocale::DataSizeTraditionalFormat);
        case 2:
            return folder ? u"Klasör"_s : QIdentityProxyModel::data(index, role);
        default: {
            const QDateTime modified = files->lastModified(source);
            return modified.isValid() ? turkish.toString(modified, u"d MMM yyyy HH:mm") : QString();
        }
        }
    }
};

} // namespace

QFileDialog *newFileDialog(QWidget *parent, const FileDialogRequest &request)
{
    auto *dialog = new QFileDialog(parent);
    // askFiles reads the selected files after the dialog has closed, so closing must not delete
    // it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setOption(QFileDialog::DontUseNativeDialog, false);
    dialog->setProxyModel(new TurkishFileColumns(dialog));
    dialog->setDirectory(startFolder());
    // Qt's own narrow columns would cut the Turkish dates and kinds short.
    if (auto *details = dialog->findChild<QTreeView *>(u"treeView"_s)) {
        // Each width is that of a long sample text in the view's own font plus 24 pixels of room.
        // The section numbers are the columns TurkishFileColumns rewrites and must stay in step
        // with it.
        const QFontMetrics metrics(details->font());
        details->header()->resizeSection(1, metrics.horizontalAdvance(u"000,0 MB"_s) + 24);
        details->header()->resizeSection(2, metrics.horizontalAdvance(u"düz metin belgesi"_s) + 24);
        details->header()->resizeSection(3, metrics.horizontalAdvance(u"00 Ara 0000 00:00"_s) + 24);
    }
    const QString filter = fileNameFilter(request.extensions);
    if (!filter.isEmpty())
        dialog->setNameFilter(filter);
    switch (request.kind) {
    case FileDialogRequest::Kind::open:
        dialog->setFileMode(QFileDialog::ExistingFile);
        dialog->setWindowTitle(u"Dosya seçin"_s);
        break;
    case FileDialogRequest::Kind::openMany:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->setWindowTitle(u"Dosyaları seçin"_s);
        break;
    case FileDialogRequest::Kind::save:
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setWindowTitle(u"Kaydet"_s);
        dialog->selectFile(request.suggestedName);
        // A name typed without a suffix gets the first extension: with pdf and docx, "rapor" is
        // saved as "rapor.pdf".
        if (!request.extensions.isEmpty())
            dialog->setDefaultSuffix(request.extensions.first());
        break;
    }
    return dialog;
}

namespace {

QCoro::Task<QStringList> askFiles(QWidget *context, FileDialogRequest request)
{
    if (g_fileDialogSeam)
        co_return g_fileDialogSeam->answer(request);
    QFileDialog *dialog = newFileDialog(context ? context->window() : nullptr, request);
    // The parent window may be destroyed while the dialog is open and takes the dialog with it.
    // The guard is then null and the answer stays empty, as if cancelled.
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await openAndWait(dialog);
    QStringList chosen;
    if (guard) {
        if (result == QDialog::Accepted)
            chosen = guard->selectedFiles();
        // Deleted from the event loop, since this coroutine may be resumed from within one of the
        // dialog's own signals.
        guard->deleteLater();
    }
    co_return chosen;
}

} // namespace

void setFileDialogSeam(FileDialogSeam *seam)
{
    g_fileDialogSeam = seam;
}

// Keeps the seam that was active before, so scripted dialogs can nest; they must be destroyed in
// reverse order for the right one to return.
ScriptedFileDialogs::ScriptedFileDialogs() : m_previous(g_fileDialogSeam)
{
    g_fileDialogSeam = this;
}

ScriptedFileDialogs::~ScriptedFileDialogs()
{
    g_fileDialogSeam = m_previous;
}

ScriptedFileDialogs &ScriptedFileDialogs::answer(QStringList paths, std::function<void()> before)
{
    m_pending.append({std::move(paths), std::move(before)});
    return *this;
}

QStringList ScriptedFileDialogs::answer(const FileDialogRequest &request)
{
    requests.append(request);
    if (m_pending.isEmpty())
        return {};
    // Taken off the queue before its step runs, so a picker opened by that step gets the next
    // answer, not this one again.
    Answer a = m_pending.takeFirst();
    if (a.before)
        a.before();
    return a.paths;
}

QCoro::Task<std::optional<QString>> dosyaSec(QWidget *context, QStringList extensions)
{
    // Named first: g++ 12 destroys a braced temporary inside co_await twice.
    const FileDialogRequest request{FileDialogRequest::Kind::open, std::move(extensions), {}};
    const QStringList chosen = co_await askFiles(context, request);
    // An empty path counts as cancelled too, so callers never receive an empty string.
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}

QCoro::Task<QStringList> dosyalarSec(QWidget *context, QStringList extensions)
{
    const FileDialogRequest request{FileDialogRequest::Kind::openMany, std::move(extensions), {}};
    co_return co_await askFiles(context, request);
}

QCoro::Task<std::optional<QString>> dosyaKaydet(QWidget *context, QString suggestedName, QStringList extensions,
                                                QByteArray bytes)
{
    const FileDialogRequest request{FileDialogRequest::Kind::save, std::move(extensions), std::move(suggestedName)};
    const QStringList chosen = co_await askFiles(context, request);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        co_return std::nullopt;
    const QString path = chosen.first();
    QSaveFile file(path);
    // The order matters: the target keeps its old content until commit succeeds, and a short write
    // counts as a failure. When this throws, the QSaveFile is destroyed uncommitted and drops its
    // temporary file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(u"Dosya yazılamadı: "_s + QDir::toNativeSeparators(path) + u" ("_s + file.errorString() + u')');
    co_return path;
}

} // namespace kovnel
