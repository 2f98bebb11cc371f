/*
 * Builds the forms for changing, sending and removing one document and carries the user's answer
 * to the server. The three operations take the same road: ask the user, stop unless the answer is
 * yes and the calling widget still exists, run the request through runGuarded, and after a success
 * invalidate the cached document data. Each step is awaited, so widgets are held by QPointer and
 * the container is looked up again through its link after the waits instead of being kept. What
 * the user picks by chip lives in shared pointers, which do not depend on the sheet's widgets.
 */
#include "app/features/documents/document_sheets.h"

#include "app/core/async.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/app_fonts.h"
#include "app/core/ui/app_theme.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/sheet.h"
#include "app/data/document_providers.h"
#include "app/data/team_providers.h"
#include "app/features/documents/document_section.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_fields.h"

#include <QButtonGroup>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/features/ai/ai_widgets.h"

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kSheetSend{0xe163, "send"};

// The order in which the edit sheet shows its chips. A kind that is not listed here gets no chip,
// so a new kind must be added to this table before a user can choose it.
constexpr DocumentKind kSheetKindOrder[] = {
    DocumentKind::dilekce,  DocumentKind::karar,    DocumentKind::tebligat, DocumentKind::sozlesme, DocumentKind::vekaletname,
    DocumentKind::kimlik,   DocumentKind::bilirkisi, DocumentKind::fotograf, DocumentKind::tablo,    DocumentKind::makbuz,
    DocumentKind::kayit,    DocumentKind::icra,     DocumentKind::diger};

QWidget *sheetTitle(const QString &text)
{
    auto *t = new KitText(text, AppText::heading.withSize(18));
    t->setObjectName(u"sheetTitle"_s);
    t->setMaxLines(2);
    return t;
}

QWidget *sheetLabel(const QString &text)
{
    auto *t = new KitText(text, AppText::overline.withColor(AppColors::muted));
    t->setSingleLine(true);
    return t;
}

QPushButton *sheetChip(const QString &text, bool checked)
{
    auto *b = new QPushButton(text);
    b->setProperty("kind", u"chip"_s);
    b->setCheckable(true);
    b->setChecked(checked);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// Two to three lines of text, sentences starting in upper case as the user types them.
QPlainTextEdit *sheetTextArea(const QString &placeholder, int lines)
{
    auto *e = new QPlainTextEdit;
    e->setPlaceholderText(placeholder);
    // Tab moves to the next field instead of typing a tab character into the text.
    e->setTabChangesFocus(true);
    // The height follows the font in use: with a line spacing of 18 and 3 lines the field is 18 *
    // 3 + 22 = 76 high, and longer text scrolls inside it.
    const int line = e->fontMetrics().lineSpacing();
    e->setFixedHeight(line * lines + 22);
    return e;
}

// The request is a coroutine of its own with parameters by value, so they live in its frame until
// the server answers. The lambdas that call it only return the task; if they were coroutines
// themselves, their captures would be gone once the function object was destroyed.
QCoro::Task<> updateDocumentCall(std::shared_ptr<DocumentRepository> repo, qint64 id, DocumentKind kind,
                                 std::optional<QString> description)
{
    co_await repo->update(id, kind, description);
}

// Takes the ids and the note by value for the same reason as updateDocumentCall.
QCoro::Task<> shareDocumentCall(std::shared_ptr<DocumentRepository> repo, qint64 id, std::vector<qint64> ids,
                                QString note)
{
    co_await repo->share(id, ids, note);
}

QCoro::Task<> deleteDocumentCall(std::shared_ptr<DocumentRepository> repo, qint64 id) { co_await repo->delete_(id); }

} // namespace

// The caller hands over content and finds its own widgets in it again by QPointer, as the sheet
// may be destroyed while this waits.
QCoro::Task<int> showDocumentSheet(QWidget *context, QString objectName, QWidget *content)
{
    Sheet::Options options;
    options.closeButton = true; // the document sheets have no cancel button
    // The window below can take the dialog with it while it is open, so the pointer has to notice
    // that before it is used again after the wait.
    QPointer<Sheet> dialog = new Sheet(context, objectName, options);
    dialog->column()->setContentsMargins(20, 14, 20, 18);
    content->setAttribute(Qt::WA_TranslucentBackground);
    dialog->column()->addWidget(dialog->scrollFor(content));
    const int result = co_await openAndWait(dialog);
    // Deletion waits for the event loop. The caller resumes before that and can still read the
    // text fields inside content.
    if (dialog)
        dialog->deleteLater();
    co_return result;
}

// Climbs from the widget itself to the nearest dialog and ends that one with the code. Buttons can
// be wired to it before they are in a sheet, because the parents are looked up at the click.
// Outside a dialog it does nothing.
void closeDocumentSheet(QWidget *inside, int code)
{
    for (QWidget *w = inside; w; w = w->parentWidget())
        if (auto *d = qobject_cast<QDialog *>(w)) {
            d->done(code);
            return;
        }
}

// Only a count of exactly 1 gets the wording without a number; 3 gives "3 kişiye gönderildi.".
// shareDocument does not call it with 0, since an empty choice ends there earlier.
QString shareSuccessMessage(int recipients)
{
    return recipients == 1 ? u"Belge gönderildi."_s : QString::number(recipients) + u" kişiye gönderildi."_s;
}

// ---- editDocument -------------------------------------------------------------------------

QCoro::Task<bool> editDocument(QWidget *context, ContainerLink link, DocumentItem document)
{
    // The context may be destroyed while the sheet is open; the guard tells so before context is
    // used for the request.
    QPointer<QWidget> guard(context);
    auto *content = new QWidget;
    content->setObjectName(u"documentEditSheet"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sheetTitle(u"Belgeyi düzenle"_s));
    // Starts with the document's present kind, so saving without touching a chip sends the same
    // kind again. The chips and this coroutine share the value, which is therefore still readable
    // when the chips are gone.
    auto chosen = std::make_shared<DocumentKind>(document.kind);
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, 8, Qt::AlignLeft);
    auto *group = new QButtonGroup(chipBox);
    group->setExclusive(true); // one kind, always; tapping the chosen one keeps it
    for (DocumentKind k : kSheetKindOrder) {
        QPushButton *chip = sheetChip(label(k), k == document.kind);
        chip->setObjectName(u"editKind:"_s + toApi(k));
        group->addButton(chip);
        QObject::connect(chip, &QPushButton::clicked, chip, [chosen, k] { *chosen = k; });
        chips->addWidget(chip);
    }
    column->addWidget(chipBox);
    column->addWidget(sheetLabel(u"Açıklama"_s));
    QPlainTextEdit *description = sheetTextArea(QString(), 3);
    description->setObjectName(u"editDescription"_s);
    kit::setFieldText(description, document.description.value_or(QString()));
    column->addWidget(description);
    auto *save = new QPushButton(u"Kaydet"_s);
    save->setObjectName(u"editSave"_s);
    save->setCursor(Qt::PointingHandCursor);
    // Accepted is the only code that leads to a request below; closing the sheet in another way
    // changes nothing.
    QObject::connect(save, &QPushButton::clicked, save, [save] { closeDocumentSheet(save, QDialog::Accepted); });
    column->addSpacing(4);
    column->addWidget(save);

    QPointer<QPlainTextEdit> field(description);
    const int code = co_await showDocumentSheet(context, u"documentEditDialog"_s, content);
    if (code != QDialog::Accepted || !guard)
        co_return false;
    // Spaces and line breaks at the ends are dropped. A field left empty, or holding only blanks,
    // goes out as no description at all rather than as an empty string.
    const QString typed = field ? kit::fieldText(field).trimmed() : QString();
    const std::optional<QString> text = typed.isEmpty() ? std::nullopt : std::optional<QString>(typed);
    const DocumentKind kind = *chosen;
    // Fetched only now, since the container may have gone while the sheet was open; without it
    // there is no repository to ask.
    ProviderContainer *container = link.get();
    if (!container)
        co_return false;
    auto repo = container->read(documentRepositoryProvider);
    const qint64 id = document.id;
    std::function<QCoro::Task<>()> action = [repo, id, kind, text] { return updateDocumentCall(repo, id, kind, text); };
    const bool ok = co_await runGuarded(context, action, u"Belge güncellendi."_s);
    // Looked up once more because the request was another wait. The change on the server stands
    // even if the container is gone, so the result stays true and only the refresh is skipped.
    container = link.get();
    if (ok && container)
        invalidateDocumentData(*container, std::nullopt, std::nullopt, id);
    co_return ok;
}

// ---- shareDocument ------------------------------------------------------------------------

QCoro::Task<bool> shareDocument(QWidget *context, ContainerLink link, DocumentItem document)
{
    // The colleagues are fetched before any widget is made: the sheet opens with its chips in
    // place, and a failed fetch opens no sheet. The context can disappear during this wait too.
    QPointer<QWidget> guard(context);
    std::vector<UserSummary> colleagues;
    try {
        colleagues = co_await link.get()->future(assignableUsersProvider);
    } catch (...) {
        // Without the list there is nobody to choose; the failure is said once here.
        if (guard)
            showMessage(context, u"Meslektaş listesi alınamadı."_s, true);
        co_return false;
    }
    if (!guard)
        co_return false;

    auto *content = new QWidget;
    content->setObjectName(u"documentShareSheet"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(sheetTitle(u"Belgeyi gönder"_s));
    auto *name = new KitText(document.fileName, AppText::small.withColor(AppColors::muted));
    name->setObjectName(u"shareFileName"_s);
    name->setSingleLine(true);
    // With an ignored width a long file name cannot push the sheet wider; it takes the room that
    // is there.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name);

    auto selected = std::make_shared<std::vector<qint64>>(); // in the order chosen
    auto *send = new QPushButton;
    send->setObjectName(u"shareSend"_s);
    send->setCursor(Qt::PointingHandCursor);
    // The colour is resolved inside the function, at each call, and not once while the sheet is
    // being built.
    setThemedIcon(send, [] { return documentButtonIcon(kSheetSend, AppColors::onPrimary.resolved(), 18); });
    send->setIconSize(iconSizeWithGap(18));
    // Keeps the button in step with the choice: disabled and asking for a person at 0, "2 kişiye
    // gönder" at 2. It runs after each toggle and once before the sheet opens.
    const auto follow = [send, selected] {
        const int n = int(selected->size());
        send->setEnabled(n > 0);
        send->setText(n == 0 ? u"Kişi seçin"_s : QString::number(n) + u" kişiye gönder"_s);
    };
    auto *chipBox = new QWidget;
    auto *chips = new FlowLayout(chipBox, 8, Qt::AlignLeft);
    for (const UserSummary &u : colleagues) {
        // A button reads "&" as a shortcut mark; a name shows it as written.
        QPushButton *chip = sheetChip(QString(u.fullName).replace(u'&', u"&&"_s), false);
        chip->setObjectName(u"shareUser:"_s + QString::number(u.id));
        // The avatar widget is never shown; it is drawn once into a picture for the chip and dies
        // at the end of the loop step. No layout sizes it, so it has to be resized by hand before
        // the grab.
        UserAvatar avatar(u, 10);
        avatar.resize(avatar.sizeHint());
        chip->setIcon(QIcon(avatar.grab()));
        const qint64 id = u.id;
        QObject::connect(chip, &QPushButton::toggled, chip, [selected, id, follow](bool on) {
            // The id is removed first in both directions, so it can stand in the list only once.
            // Choosing 4 and 7, then clearing and choosing 4 again, gives 7, 4.
            std::erase(*selected, id);
            if (on)
                selected->push_back(id);
            follow();
        });
        chips->addWidget(chip);
    }
    column->addWidget(chipBox);
    column->addWidget(sheetLabel(u"Not (isteğe bağlı)"_s));
    QPlainTextEdit *note = sheetTextArea(u"Örn. imzalayıp geri gönder"_s, 2);
    note->setObjectName(u"shareNote"_s);
    column->addWidget(note);
    // No chip has been toggled yet, so this first call gives the button its text and disables it.
    follow();
    QObject::connect(send, &QPushButton::clicked, send, [send] { closeDocumentSheet(send, QDialog::Accepted); });
    column->addSpacing(4);
    column->addWidget(send);

    QPointer<QPlainTextEdit> noteField(note);
    const int code = co_await showDocumentSheet(context, u"documentShareDialog"_s, content);
    // An accepted sheet with nobody chosen counts as a cancel, so the server never gets an empty
    // list of recipients from here.
    if (code != QDialog::Accepted || selected->empty() || !guard)
        co_return false;
    // Unlike the description in editDocument, an empty note is sent as an empty string.
    const QString typed = noteField ? noteField->toPlainText().trimmed() : QString();
    const std::vector<qint64> ids = *selected;
    ProviderContainer *container = link.get();
    if (!container)
        co_return false;
    auto repo = container->read(documentRepositoryProvider);
    const qint64 id = document.id;
    std::function<QCoro::Task<>()> action = [repo, id, ids, typed] { return shareDocumentCall(repo, id, ids, typed); };
    const bool ok = co_await runGuarded(context, action, shareSuccessMessage(int(ids.size())));
    container = link.get();
    // The case, client and work item of the document are passed along with its id, so the data
    // kept for them is covered as well.
    if (ok && container)
        invalidateDocumentData(*container, document.caseId, document.clientId, id, document.workItemId);
    co_return ok;
}

// ---- deleteDocument -----------------------------------------------------------------------

QCoro::Task<bool> deleteDocument(QWidget *context, ContainerLink link, DocumentItem document)
{
    // A refusal, or a context that went away while the question was open, ends here before any
    // request is made.
    QPointer<QWidget> guard(context);
    const bool yes = co_await confirm(context, u"Belgeyi kaldır"_s,
                                      u"\""_s + document.fileName
                                          + u"\" listelerden kaldırılacak. Dosya sunucuda saklanmaya devam eder ve kim "
                                            "eriştiği kaydı silinmez."_s,
                                      u"Kaldır"_s, u"Vazgeç"_s, true);
    if (!yes || !guard)
        co_return false;
    ProviderContainer *container = link.get();
    if (!container)
        co_return false;
    auto repo = container->read(documentRepositoryProvider);
    const qint64 id = document.id;
    std::function<QCoro::Task<>()> action = [repo, id] { return deleteDocumentCall(repo, id); };
    const bool ok = co_await runGuarded(context, action, u"Belge kaldırıldı."_s);
    // As in the other two operations, a container lost during the request only costs the refresh,
    // not the answer true.
    container = link.get();
    if (ok && container)
        invalidateDocumentData(*container, document.caseId, document.clientId, id, document.workItemId);
    co_return ok;
}

} // namespace kovnel
