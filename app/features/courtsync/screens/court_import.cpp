/*
 * Takes a court export from the file picker to the server and shows the counts that come back.
 * importCourtExport runs the steps in order: pick, check the size, open the progress dialog,
 * upload, close that dialog, then show either the failure or the result. The upload callback and
 * the import share one ImportProgress, through which the dialog is updated and later detached. The
 * page, the container and the dialogs can disappear during a wait, so they are held by guarded
 * pointers or a link and checked again after it.
 */
#include "app/features/courtsync/screens/court_import.h"

#include "app/core/app_error.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/file_dialogs.h"
#include "app/data/api/api_client.h"
#include "app/data/court_sync_providers.h"
#include "app/features/courtsync/screens/court_dialogs.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_scroll.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// What the upload's progress callback writes and the dialog shows; lives for one import.
struct ImportProgress {
    // None while the total is unknown, which the dialog shows as a bar running without a value.
    std::optional<double> fraction;
    QPointer<CourtImportProgress> dialog;
};

// The parameters are taken by value because they must live in the coroutine's frame across the
// wait; a reference could outlive what it refers to.
QCoro::Task<CourtSyncResult> uploadCourtExport(std::shared_ptr<CourtSyncRepository> repo, QString path, QString name,
                                               std::shared_ptr<ImportProgress> progress)
{
    Progress onProgress = [progress](qint64 sent, qint64 total) {
        // A total of 0 or less means the size is not known, and the test also keeps the division
        // away from zero. With 8 of 32 MiB sent the fraction is 0.25.
        progress->fraction = total < 1 ? std::nullopt : std::optional<double>(double(sent) / double(total));
        if (progress->dialog)
            progress->dialog->setFraction(progress->fraction);
    };
    co_return co_await repo->import_(path, std::nullopt, name, onProgress);
}

// The row is made without a parent; the layout it is added to gives it one and with that its
// owner.
QWidget *resultRow(const QString &labelText, qint64 value, const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 3, 0, 3);
    auto *l = new QLabel(labelText, row);
    l->setTextFormat(Qt::PlainText);
    AppText::body.applyTo(l);
    h->addWidget(l, 1);
    auto *v = new QLabel(QString::number(value), row);
    v->setObjectName(u"value"_s);
    v->setTextFormat(Qt::PlainText);
    AppText::body.withWeight(800).applyTo(v);
    h->addWidget(v);
    return row;
}

QLabel *plainLabel(const QString &text, const TextStyle &style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // File names, warnings and messages come from outside, so plain text is forced: a label left
    // to guess could read "<b>" in them as markup.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    style.applyTo(l);
    return l;
}

} // namespace

// ---- progress -------------------------------------------------------------------------------

CourtImportProgress::CourtImportProgress(QWidget *parent, const QString &fileName)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The window flags ask for a title but no close button, and the empty reject() makes Escape do
    // nothing. That leaves done(), which importCourtExport calls when the upload has ended.
    setObjectName(u"courtImportProgress"_s);
    setWindowTitle(u"Döküm aktarılıyor"_s);
    setMinimumWidth(380);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    auto *title = plainLabel(u"Döküm aktarılıyor"_s, AppText::heading, this);
    layout->addWidget(title);
    layout->addSpacing(12);
    auto *name = new KitText(fileName, AppText::body.withColor(AppColors::muted), this);
    name->setObjectName(u"courtImportFile"_s);
    name->setMaxLines(2);
    layout->addWidget(name);
    layout->addSpacing(16);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(u"courtImportBar"_s);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    setThemedStyleSheet(m_bar, [] {
        return u"QProgressBar { background: %1; border: none; border-radius: 3px; }"
                             " QProgressBar::chunk { background: %2; border-radius: 3px; }"_s
                                 .arg(cssColor(AppColors::surfaceHigh), cssColor(AppColors::accent));
    });
    layout->addWidget(m_bar);
    // Until the first progress call there is no fraction, so the bar starts in its running state.
    setFraction(std::nullopt);
}

void CourtImportProgress::setFraction(std::optional<double> fraction)
{
    if (!fraction) {
        m_bar->setRange(0, 0); // runs without a value
        return;
    }
    // The range comes before the value because the bar may still be at 0..0 from the running
    // state, where a value would be ignored. A fraction of 0.25 becomes 250 of 1000, and one above
    // 1 is held at 1000.
    m_bar->setRange(0, 1000);
    m_bar->setValue(int(std::clamp(*fraction, 0.0, 1.0) * 1000));
}

// ---- result ---------------------------------------------------------------------------------

QDialog *makeCourtImportResultDialog(QWidget *context, const CourtSyncResult &r)
{
    QVBoxLayout *layout = nullptr;
    QDialog *dialog = makeCourtDialog(context, u"courtImportResult"_s, u"Aktarım tamamlandı"_s, &layout, 480);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Files read and new events are shown even when they are 0, so an import that changed nothing
    // still gives an answer. The rows below appear only for counts above 0.
    column->addWidget(resultRow(u"Okunan dosya"_s, r.filesSeen, u"result:filesSeen"_s));
    column->addWidget(resultRow(u"Yeni hareket"_s, r.eventsCreated, u"result:eventsCreated"_s));
    if (r.eventsUpdated > 0)
        column->addWidget(resultRow(u"Güncellenen hareket"_s, r.eventsUpdated, u"result:eventsUpdated"_s));
    if (r.hearingsCreated > 0)
        column->addWidget(resultRow(u"Takvime eklenen duruşma"_s, r.hearingsCreated, u"result:hearingsCreated"_s));
    if (r.hearingsUpdated > 0)
        column->addWidget(resultRow(u"Güncellenen duruşma"_s, r.hearingsUpdated, u"result:hearingsUpdated"_s));
    if (r.unmatchedFiles > 0) {
        column->addSpacing(12);
        auto *box = new QFrame(content);
        box->setObjectName(u"resultUnmatched"_s);
        setThemedStyleSheet(box, [] {
            return u"QFrame#resultUnmatched { background: %1; border-radius: 8px; }"_s.arg(
                cssColor(AppColors::dangerSoft.withOpacity(0.4)));
        });
        auto *b = new QVBoxLayout(box);
        b->setContentsMargins(12, 10, 12, 10);
        b->addWidget(plainLabel(QString::number(r.unmatchedFiles)
                                    + u" UYAP dosyası ofisteki bir dosyayla eşleştirilemedi. Eşleşmeyenler sekmesinden elle bağlayabilirsiniz.\n\n"_s
                                    + u"İpucu: ofis dosyalarının \"Esas no\" alanı doluysa eşleşme kendiliğinden kurulur."_s,
                                AppText::small.withColor(AppColors::ink), box));
        column->addWidget(box);
    }
    if (!r.warnings.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(plainLabel(u"Uyarılar"_s, AppText::title, content));
        column->addSpacing(4);
        for (const QString &w : r.warnings) {
            auto *line = plainLabel(u"• "_s + w, AppText::small.withSize(12), content);
            line->setObjectName(u"resultWarning"_s);
            column->addWidget(line);
        }
    }
    column->addStretch(1);
    auto *scroll = new KitScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_s);
    scroll->setWidget(content);
    // The list may take 60 % of the window's height, or 480 without a window. In a window 900 high
    // that is 540: content of 300 gets a minimum of 300, while content of 800 gets 540 and
    // scrolls.
    const int room = context && context->window() ? int(context->window()->height() * 0.6) : 480;
    scroll->setMinimumHeight(std::min(content->sizeHint().height(), room));
    scroll->setMaximumHeight(room);
    layout->addWidget(scroll);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *ok = new QPushButton(u"Tamam"_s, dialog);
    ok->setObjectName(u"resultOk"_s);
    ok->setProperty("kind", u"text"_s);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    fitCourtDialog(dialog, 480);
    return dialog;
}

// ---- the import -----------------------------------------------------------------------------

QCoro::Task<bool> importCourtExport(QWidget *context, ContainerLink link)
{
    QPointer<QWidget> guard(context);
    std::optional<QString> picked;
    const QStringList extensions{u"csv"_s, u"json"_s, u"txt"_s};
    try {
        picked = co_await dosyaSec(guard, extensions);
    } catch (...) {
        if (guard)
            showMessage(guard, u"Dosya seçilemedi: "_s + describeException(std::current_exception()), true);
        co_return false;
    }
    if (!picked)
        co_return false;
    const QString path = *picked;
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The size the file system reports, checked before anything is read.
    const qint64 size = info.exists() ? info.size() : 0;
    // A file of exactly 33,554,432 bytes still passes; one byte more is refused before the
    // progress dialog opens.
    if (size > courtExportMaxBytes) {
        if (guard)
            showMessage(guard, u"Döküm dosyası en fazla 32 MB olabilir."_s, true);
        co_return false;
    }
    // The link is read only now, after the picker's wait, since the page or the container may have
    // gone while the user was choosing.
    ProviderContainer *container = link.get();
    if (!guard || !container)
        co_return false;

    auto progress = std::make_shared<ImportProgress>();
    QPointer<CourtImportProgress> dialog = new CourtImportProgress(guard->window(), name);
    progress->dialog = dialog;
    dialog->open();

    auto repo = container->read(courtSyncRepositoryProvider);
    std::optional<CourtSyncResult> result;
    std::optional<QString> failure;
    try {
        result = co_await uploadCourtExport(repo, path, name, progress);
    } catch (const ApiException &e) {
        // The failure is only noted here and shown further down, so the progress dialog is closed
        // before the message appears, whichever way the upload ended.
        failure = e.message();
    } catch (...) {
        failure = u"Aktarım başarısız: "_s + describeException(std::current_exception());
    }
    // Detached before closing, so a late progress call finds no dialog and changes nothing but the
    // fraction.
    progress->dialog = nullptr;
    if (dialog) {
        // done() ends the dialog directly; reject() would not, as the class overrides it with an
        // empty body.
        dialog->done(QDialog::Accepted);
        dialog->deleteLater();
    }
    if (failure) {
        if (guard)
            showMessage(guard, *failure, true);
        co_return false;
    }
    // Read again after the upload. If the page or container has gone, the result dialog is skipped
    // but the answer is still true, because the server has accepted the file.
    container = link.get();
    if (!guard || !container)
        co_return true;
    invalidateCourtSyncData(*container);
    // Guarded because the dialog may be destroyed while it is open; deleteLater is called only if
    // it still exists after the wait.
    QPointer<QDialog> shown = makeCourtImportResultDialog(guard, *result);
    co_await openAndWait(shown);
    if (shown)
        shown->deleteLater();
    co_return true;
}

} // namespace kovnel
