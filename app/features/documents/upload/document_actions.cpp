/*
 * Takes files from the user's disk to the server and brings stored documents back for viewing. A
 * single upload fetches the limits, checks the picked file against them, lets the user confirm the
 * details and then sends it; the chat's batch checks its files together and sends them one by one
 * without that sheet. Opening splits by extension: udf goes to the built-in viewer as bytes, the
 * rest through a local path. Transfers run behind a progress window that is closed on success and
 * failure alike. After the waits a QPointer to the calling widget decides whether messages may
 * still be shown, and finished transfers invalidate the cached data they affect.
 */
#include "app/features/documents/upload/document_actions.h"

#include "app/core/async.h"
#include "app/core/provider.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/file_dialogs.h"
#include "app/core/ui/files.h"
#include "app/core/ui/sheet.h"
#include "app/data/document_providers.h"
#include "app/features/documents/upload/document_dialogs.h"
#include "app/features/udf/viewer/udf_ekrani.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace kovnel {

namespace {

// Limits and displayed sizes both count in units of 1,048,576 bytes, so a limit of 10 MB means
// 10,485,760 bytes.
constexpr qint64 kBytesPerMb = 1024 * 1024;

// A file the user chose, ready for upload. The pickers here always give a local path, so the
// bytes are never read into memory ahead of the upload.
struct PickedFile {
    QString path;
    QString name;
    // Worded at picking time from the size that was checked, so the details sheet need not look at
    // the file again.
    QString sizeText;
};

// The text after the last "." of a name, lower-cased without the Turkish rule; empty without a dot.
QString extensionOfName(const QString &name)
{
    // "Karar.PDF" gives "pdf" and "ek.tar.gz" gives "gz". A name that ends in a dot gives an empty
    // text, just like one without a dot.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

QString failureText(std::exception_ptr error) { return describeException(std::move(error)); }

// Null once the context is gone; the dialog made with it then simply has no parent.
QWidget *windowOf(QWidget *context) { return context ? context->window() : nullptr; }

// Does nothing when the dialog has already been destroyed with its window, so callers need no
// check of their own.
void closeTransfer(const QPointer<TransferDialog> &dialog)
{
    if (dialog) {
        dialog->finish();
        dialog->deleteLater();
    }
}

// The limits are fetched once and kept; a failed fetch is dropped so the next attempt asks again.
QCoro::Task<std::optional<DocumentLimits>> uploadLimits(QPointer<QWidget> guard, ProviderContainer *container)
{
    // Success returns from inside the try, so the code after the catch blocks runs only with a
    // failure text set. That is why it can be read there without a test.
    std::optional<QString> failure;
    try {
        co_return co_await container->future(documentLimitsProvider);
    } catch (const AppError &e) {
        failure = e.message();
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    container->invalidate(documentLimitsProvider);
    if (guard)
        showMessage(guard, *failure, true);
    co_return std::nullopt;
}

// One file within the limits, or none (cancelled, refused with a message, or failed with one).
QCoro::Task<std::optional<PickedFile>> pickFile(QPointer<QWidget> guard, DocumentLimits limits)
{
    // The same list filters the picker. The type is not checked again after the choice, only the
    // file's presence and size are.
    const QStringList extensions = limits.pickerExtensions();
    if (extensions.isEmpty()) {
        // An unfiltered picker would only lead to a refusal after the upload.
        showMessage(guard, u"Sunucu şu anda hiçbir dosya türünün yüklenmesine izin vermiyor."_s, true);
        co_return std::nullopt;
    }
    std::optional<QString> path;
    std::optional<QString> failure;
    try {
        path = co_await dosyaSec(guard, extensions);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    // Without the context there is nobody to tell, so this comes before both the failure message
    // and the checks of the file.
    if (!guard)
        co_return std::nullopt;
    if (failure) {
        showMessage(guard, u"Dosya seçilemedi: "_s + *failure, true);
        co_return std::nullopt;
    }
    // A cancelled picker gives no path and ends without a message.
    if (!path)
        co_return std::nullopt;
    const QFileInfo info(*path);
    const QString name = info.fileName();
    if (name.isEmpty())
        co_return std::nullopt;
    // A path can point to a folder, or to a file removed or locked since the picker listed it.
    // Catching that here spares the user the details sheet.
    if (!info.exists() || !info.isFile() || !info.isReadable()) {
        showMessage(guard, u"Dosya seçilemedi: "_s + name + u" okunamıyor ya da artık yerinde değil."_s, true);
        co_return std::nullopt;
    }
    // Only the size is read here: a file far over the limit never comes into memory.
    const qint64 size = info.size();
    // A file of exactly the limit passes: with 10 MB, 10,485,760 bytes are accepted and 10,485,761
    // are refused.
    if (size > limits.maxFileSizeMb * kBytesPerMb) {
        showMessage(guard,
                    u"Dosya "_s + documentSizeText(size) + u" — en fazla "_s + QString::number(limits.maxFileSizeMb) +
                        u" MB yüklenebilir."_s,
                    true);
        co_return std::nullopt;
    }
    co_return PickedFile{*path, name, documentSizeText(size)};
}

// A file that went away between picking and sending is named plainly rather than through the
// network layer's words.
void checkStillThere(const DocumentUpload &upload)
{
    // Only an upload that relies on its path is checked; one that carries its bytes does not need
    // the file any more. The exception is thrown inside the callers' try blocks, so it ends as an
    // ordinary upload failure with the progress window closed.
    if (upload.path && !upload.bytes && !QFileInfo(*upload.path).isFile())
        throw AppError(u"\u201C"_s + upload.fileName + u"\u201D bulunamadı; seçildikten sonra taşınmış ya da silinmiş olabilir."_s);
}

QCoro::Task<bool> uploadOne(QPointer<QWidget> guard, ProviderContainer *container, DocumentUpload upload,
                            DocumentTarget target)
{
    const std::shared_ptr<DocumentRepository> repository = container->read(documentRepositoryProvider);
    QPointer<TransferDialog> dialog =
        new TransferDialog(windowOf(guard), TransferDialog::Kind::upload, u"Belge yükleniyor"_s, upload.fileName);
    dialog->open();
    // The callback holds a QPointer, so a report that comes after the window was destroyed is
    // dropped.
    Progress progress = [dialog](qint64 done, qint64 total) {
        if (dialog)
            dialog->report(done, total);
    };
    std::optional<QString> failure;
    try {
        checkStillThere(upload);
        co_await repository->upload(upload, progress);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        failure = u"Belge yüklenemedi: "_s + failureText(std::current_exception());
    }
    progress = {};
    // The window would otherwise stay over whatever the user went on to.
    closeTransfer(dialog);
    if (failure) {
        if (guard)
            showMessage(guard, *failure, true);
        // A failed upload leaves the cached lists alone, since nothing was added.
        co_return false;
    }
    // Lists elsewhere show the new document even when the screen that started it is gone.
    invalidateDocumentData(*container, target.caseId, target.clientId, std::nullopt, target.workItemId);
    if (guard)
        showMessage(guard, u"Belge eklendi."_s);
    // The answer speaks of the server, not of the screen: it is true even when the context went
    // away during the transfer.
    co_return true;
}

QCoro::Task<std::optional<DocumentUpload>> askUploadDetails(QPointer<QWidget> guard, ProviderContainer *container,
                                                            DocumentUpload upload, QString sizeText)
{
    // The sheet gets the guessed values to start from and hands back its own version of the
    // upload, which is the one that is sent.
    QPointer<UploadSheet> sheet = new UploadSheet(windowOf(guard), *container, std::move(upload), sizeText);
    // The sheet belongs to the screen, not to the window it is shown over.
    QObject::connect(guard, &QObject::destroyed, sheet, &QDialog::reject);
    // If the context is destroyed meanwhile, the connection above rejects the sheet, so this wait
    // ends and the result is none.
    const int result = co_await openAndWait(sheet);
    std::optional<DocumentUpload> out;
    if (sheet) {
        // The result is copied out while the sheet still exists; it is read only after an
        // acceptance.
        if (result == QDialog::Accepted)
            out = sheet->result();
        sheet->deleteLater();
    }
    co_return out;
}

// Fetches a document behind the "Belge açılıyor" progress window, which closes on every road.
// None when the fetch failed (told to the user while the context is shown) or the context is gone.
template<typename T, typename Fetch>
QCoro::Task<std::optional<T>> fetchBehindDialog(QPointer<QWidget> guard, QString fileName, Fetch fetch)
{
    QPointer<TransferDialog> dialog =
        new TransferDialog(windowOf(guard), TransferDialog::Kind::download, u"Belge açılıyor"_s, fileName);
    dialog->open();
    Progress progress = [dialog](qint64 done, qint64 total) {
        if (dialog)
            dialog->report(done, total);
    };
    std::optional<QString> failure;
    std::optional<T> result;
    try {
        // The callback lives in this coroutine's frame until the wait is over, so the fetch may
        // keep using the reference it was given.
        result = co_await fetch(progress);
    } catch (const ApiException &e) {
        failure = e.message();
    } catch (...) {
        failure = u"Belge indirilemedi: "_s + failureText(std::current_exception());
    }
    progress = {};
    // Comes before the test of the guard, otherwise the progress window would stay open when the
    // screen had gone.
    closeTransfer(dialog);
    if (!guard)
        co_return std::nullopt;
    if (failure) {
        showMessage(guard, *failure, true);
        co_return std::nullopt;
    }
    // An empty file is still a result: the optional then holds empty bytes and differs from the
    // none of a failure.
    co_return result;
}

// Opens the bytes in the viewer; the copy never touches the disk.
QCoro::Task<> openUdf(QPointer<QWidget> guard, ProviderContainer *container, DocumentItem document)
{
    const std::shared_ptr<DocumentRepository> repository = container->read(documentRepositoryProvider);
    const auto fetch = [repository, document](const Progress &p) { return repository->downloadBytes(document, p); };
    const std::optional<QByteArray> bytes = co_await fetchBehindDialog<QByteArray>(guard, document.fileName, fetch);
    if (!bytes)
        co_return;
    // Marked stale as soon as the bytes have arrived, so the refresh does not depend on how the
    // viewer ends.
    container->invalidate(documentInboxCountProvider);
    container->invalidate(documentTeamActivityProvider);
    co_await udfGoster(guard, document.fileName, *bytes);
}

} // namespace

// Sizes under 1024 are exact, those under a megabyte are whole KB, larger ones have one decimal.
QString documentSizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + u" B"_s;
    // Adding half of 1024 rounds to the nearest KB: 1400 bytes give 1 KB and 1536 bytes give 2 KB.
    if (bytes < kBytesPerMb)
        return QString::number((bytes + 512) / 1024) + u" KB"_s;
    // QString::number ignores the system's language, so the decimal mark is a point: 2,621,440
    // bytes give "2.5 MB".
    return QString::number(double(bytes) / double(kBytesPerMb), 'f', 1) + u" MB"_s;
}

// Words in the name count before the extension, so "karar.jpg" is a karar and not a photo.
// addDocument offers the guess in the details sheet; the chat's batch sends it as it is.
DocumentKind guessDocumentKind(const QString &fileName)
{
    // Plain lower-casing turns "DILEKCE" into "dilekce", which the table holds; the Turkish rule
    // would give a dotless ı and miss it.
    const QString name = fileName.toLower();
    struct Words {
        // Rows with fewer than three words are filled up with null, which the search skips. A
        // fourth word needs a larger array.
        std::array<const char16_t *, 3> words;
        DocumentKind kind;
    };
    // The first row that matches wins, so the order matters: "icra_karari.pdf" contains both
    // "icra" and "karar" and becomes a karar, because that row stands higher.
    static const Words table[] = {
        {{u"dilekce", u"dilekçe", u"layiha"}, DocumentKind::dilekce},
        {{u"karar", u"gerekceli", nullptr}, DocumentKind::karar},
        {{u"tebligat", u"teblig", nullptr}, DocumentKind::tebligat},
        {{u"vekalet", nullptr, nullptr}, DocumentKind::vekaletname},
        {{u"sozlesme", u"sözleşme", nullptr}, DocumentKind::sozlesme},
        {{u"bilirkisi", u"bilirkişi", nullptr}, DocumentKind::bilirkisi},
        {{u"makbuz", u"fatura", nullptr}, DocumentKind::makbuz},
        {{u"icra", u"haciz", nullptr}, DocumentKind::icra},
    };
    for (const Words &row : table)
        for (const char16_t *w : row.words)
            if (w && name.contains(QStringView(w)))
                return row.kind;
    // Reached only when no word matched. A name without an extension fits none of the lists and
    // ends as diger.
    const QString ext = extensionOfName(fileName);
    const auto in = [&ext](std::initializer_list<const char16_t *> list) {
        return std::any_of(list.begin(), list.end(), [&ext](const char16_t *e) { return ext == QStringView(e); });
    };
    if (in({u"jpg", u"jpeg", u"png", u"heic", u"heif", u"webp"}))
        return DocumentKind::fotograf;
    if (in({u"xls", u"xlsx", u"csv", u"ods"}))
        return DocumentKind::tablo;
    if (in({u"mp3", u"m4a", u"wav", u"ogg"}))
        return DocumentKind::kayit;
    if (in({u"udf", u"eyp"}))
        return DocumentKind::dilekce;
    return DocumentKind::diger;
}

// The container is taken by reference and used after several waits, so it must outlive the whole
// flow. False covers a cancel at any step as well as a failure.
QCoro::Task<bool> addDocument(QWidget *context, ProviderContainer &container, DocumentTarget target)
{
    QPointer<QWidget> guard(context);
    ProviderContainer *c = &container;
    // The only source on this computer is a file from disk (never the camera).
    const std::optional<DocumentLimits> limits = co_await uploadLimits(guard, c);
    if (!limits || !guard)
        co_return false;
    const std::optional<PickedFile> picked = co_await pickFile(guard, *limits);
    if (!picked || !guard)
        co_return false;
    DocumentUpload upload;
    upload.path = picked->path;
    upload.fileName = picked->name;
    upload.kind = guessDocumentKind(picked->name);
    upload.caseId = target.caseId;
    upload.workItemId = target.workItemId;
    upload.clientId = target.clientId;
    upload.fromCamera = false;
    const std::optional<DocumentUpload> confirmed = co_await askUploadDetails(guard, c, upload, picked->sizeText);
    if (!confirmed || !guard)
        co_return false;
    // The target goes along beside the confirmed upload because it names the case, client and work
    // item whose cached data is invalidated afterwards.
    co_return co_await uploadOne(guard, c, *confirmed, target);
}

// Returns the documents that reached the server, which may be fewer than were picked. The cut to
// enFazla comes before the checks: of 7 picked files with a limit of 5 the first five remain, and
// if one of them is refused, four are sent. A negative limit counts as zero.
QCoro::Task<std::vector<DocumentItem>> sohbeteBelgeYukle(QWidget *context, ProviderContainer &container,
                                                         std::optional<qint64> caseId, int enFazla)
{
    QPointer<QWidget> guard(context);
    ProviderContainer *c = &container;
    const std::optional<DocumentLimits> limits = co_await uploadLimits(guard, c);
    if (!limits || !guard)
        co_return {};
    const QStringList allowed = limits->pickerExtensions();
    const qint64 maxBytes = limits->maxFileSizeMb * kBytesPerMb;

    QStringList paths;
    std::optional<QString> failure;
    try {
        // An empty list leaves the picker unfiltered, so the type has to be checked for each file
        // further down.
        const QStringList anyType;
        paths = co_await dosyalarSec(guard, anyType);
    } catch (...) {
        failure = failureText(std::current_exception());
    }
    if (!guard)
        co_return {};
    if (failure) {
        showMessage(guard, u"Dosya seçilemedi: "_s + *failure, true);
        co_return {};
    }
    // The first ones in the picker's order; the rest are left without a word.
    if (paths.size() > std::max(enFazla, 0))
        paths = paths.mid(0, std::max(enFazla, 0));

    std::vector<PickedFile> accepted;
    QStringList rejected;
    for (const QString &path : std::as_const(paths)) {
        const QFileInfo info(path);
        const QString name = info.fileName();
        // A file that has vanished counts as 0 bytes and passes the size test; checkStillThere
        // then reports it by name when its turn comes.
        const qint64 size = info.exists() ? info.size() : 0;
        // The extension is compared in lower case and without its dot, so the allowed list has to
        // be written that way. Refused names are collected for a single message, and the others
        // still go on.
        if (allowed.contains(extensionOfName(name)) && size <= maxBytes)
            accepted.push_back({path, name, documentSizeText(size)});
        else
            rejected << name;
    }
    if (!rejected.isEmpty())
        showMessage(guard,
                    rejected.join(u", "_s) + u": bu tür ya da "_s + QString::number(limits->maxFileSizeMb) +
                        u" MB üstü dosya eklenemez."_s,
                    true);
    // With every file refused, or none picked, no progress window is opened.
    if (accepted.empty())
        co_return {};

    const std::shared_ptr<DocumentRepository> repository = c->read(documentRepositoryProvider);
    const QString title = accepted.size() == 1 ? u"Belge yükleniyor"_s
                                               : QString::number(accepted.size()) + u" belge yükleniyor"_s;
    QPointer<TransferDialog> dialog =
        new TransferDialog(windowOf(guard), TransferDialog::Kind::batch, title, accepted.front().name);
    dialog->open();
    Progress progress = [dialog](qint64 done, qint64 total) {
        if (dialog)
            dialog->report(done, total);
    };
    std::vector<DocumentItem> uploaded;
    std::optional<QString> lastFailure;
    // One after the other, to the end, whether or not the chat is still there.
    for (const PickedFile &file : accepted) {
        if (dialog) {
            dialog->setFileName(file.name);
            // Clears the fraction of the file before, which would otherwise stand beside the new
            // name until the first report.
            dialog->setFraction(std::nullopt);
        }
        DocumentUpload upload;
        upload.path = file.path;
        upload.fileName = file.name;
        upload.kind = guessDocumentKind(file.name);
        upload.caseId = caseId;
        upload.fromCamera = false;
        // The try is inside the loop, so one failed file does not stop those after it.
        try {
            checkStillThere(upload);
            const DocumentDetail detail = co_await repository->upload(upload, progress);
            uploaded.push_back(detail.document);
        } catch (const ApiException &e) {
            // A later failure replaces an earlier one: if the first and third of three files fail,
            // the message names only the third.
            lastFailure = file.name + u": "_s + e.message();
        } catch (...) {
            lastFailure = file.name + u" yüklenemedi: "_s + failureText(std::current_exception());
        }
    }
    progress = {};
    closeTransfer(dialog);
    if (guard && lastFailure)
        showMessage(guard, *lastFailure, true);
    // One success is enough to make the case's data stale; if all failed, nothing changed on the
    // server.
    if (!uploaded.empty())
        invalidateDocumentData(*c, caseId);
    co_return uploaded;
}

QCoro::Task<> openDocument(QWidget *context, ProviderContainer &container, DocumentItem document)
{
    QPointer<QWidget> guard(context);
    ProviderContainer *c = &container;
    // Brought to one form before the comparison: ".UDF" becomes "udf". An empty extension, or a
    // lone dot, is replaced by the one in the file name.
    QString extension = document.extension;
    if (extension.startsWith(u'.'))
        extension.remove(0, 1);
    if (extension.isEmpty())
        extension = extensionOfName(document.fileName);
    extension = extension.toLower();
    if (extension == u"udf") {
        // openUdf does its own fetching and refreshing, so this branch must return here; going on
        // would download the document a second time.
        co_await openUdf(guard, c, std::move(document));
        co_return;
    }

    const std::shared_ptr<DocumentRepository> repository = c->read(documentRepositoryProvider);
    const auto fetch = [repository, document](const Progress &p) { return repository->download(document, p); };
    const std::optional<QString> path = co_await fetchBehindDialog<QString>(guard, document.fileName, fetch);
    if (!path)
        co_return;
    try {
        // Opening can fail after a good download, for instance when nothing on the computer
        // handles the type. The user is told, and the flow carries on to the refresh.
        co_await dosyayiAc(guard, *path, extension.toUpper());
    } catch (...) {
        if (guard)
            showMessage(guard, failureText(std::current_exception()), true);
    }
    // Runs whether or not the file could be opened, because the download itself succeeded; a
    // failed download has returned above.
    c->invalidate(documentInboxCountProvider);
    c->invalidate(documentTeamActivityProvider);
}

} // namespace kovnel
