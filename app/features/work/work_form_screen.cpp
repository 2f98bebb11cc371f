/*
 * Runs the form that creates a work item or edits an existing one. Choices live in members such as
 * the assignee, case, kind and dates; handlers write the member, and refreshChoices or the fill
 * methods redraw the widgets from it, so a widget rebuilt after a reload does not lose a choice.
 * Title, description and estimate are held by their own fields until submit reads them. Providers
 * for people, cases and, when editing, the item itself call back into the screen, and the first
 * loaded item is copied in by prefill. Saving goes through startSubmit, submit and saveWork, then
 * on to the router.
 */
#include "app/features/work/work_form_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/core/ui/themed_style.h"
#include "app/data/case_providers.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/features/work/work_style.h"
#include "app/routing/router.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/offline_banner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

// Submit sends the result as it is, so a text that gives none is saved as no estimate. Spaces at
// the ends are dropped first: " 90 " gives 90.
std::optional<qint64> parseEstimateMinutes(const QString &text)
{
    const QString t = text.trimmed();
    // Nine digits give at most 999999999, which fits a qint64 with room to spare, so the
    // conversion at the end cannot overflow and needs no check of its own.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    // Compared with the ASCII digits on purpose: QChar::isDigit would also accept digits of other
    // scripts, and a sign, comma or dot has to fail here too.
    for (QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    return t.toLongLong();
}

// ---- WorkDateField --------------------------------------------------------------------------

WorkDateField::WorkDateField(const QString &name, const QString &label, std::optional<QString> note,
                             std::function<void()> onPick, std::function<void()> onClear, QWidget *parent)
    : Tappable(parent)
{
    // The name is also the stem for the parts inside: "workForm.due" gives "workForm.due.value"
    // and "workForm.due.clear", and "workForm.due.note" when there is a note.
    setObjectName(name);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setOnTap(std::move(onPick));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *icon = new KitIcon(WorkIcons::event, 20, AppColors::muted);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *caption = new KitText(label, AppText::caption);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(caption);
    m_value = new KitText(u"Seçilmedi"_s, AppText::body.withColor(AppColors::faint));
    m_value->setObjectName(name + u".value"_s);
    m_value->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
    auto *clear = new KitIconButton(WorkIcons::close, 18, u"Temizle"_s, std::move(onClear));
    clear->setObjectName(name + u".clear"_s);
    m_clear = clear;
    row->addWidget(clear);
    auto *card = new AppCard(inner, AppCardOptions{.padding = {14, 8, 8, 8}, .borderColor = AppColors::line,
                                                   .color = AppColors::surface, .radius = 14});
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(card);
    if (note) {
        auto *n = new KitText(*note, AppText::caption);
        n->setContentsMargins(4, 0, 4, 0);
        n->setObjectName(name + u".note"_s);
        column->addWidget(n);
    }
    // Has to come last, because setValue writes to the value text and the clear button made above.
    // It puts the field in its empty state, with the clear button hidden.
    setValue(std::nullopt);
}

// Changes only what is shown. The date itself belongs to the form, which calls this from
// refreshChoices after every change; neither onPick nor onClear is triggered by it.
void WorkDateField::setValue(const std::optional<QDateTime> &value)
{
    if (value) {
        m_value->setText(Fmt::dateTime(*value));
        m_value->setStyle(AppText::body.withWeight(600));
    } else {
        m_value->setText(u"Seçilmedi"_s);
        m_value->setStyle(AppText::body.withColor(AppColors::faint));
    }
    m_clear->setVisible(value.has_value());
}

QString WorkDateField::valueText() const { return m_value->text(); }

// ---- WorkFormScreen -------------------------------------------------------------------------

namespace {

// A caption above a control and, when asked, the message of a failed check below it.
QWidget *labelled(const QString &caption, QWidget *control, KitText **errorOut = nullptr)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(7);
    auto *title = new KitText(Fmt::upperTr(caption), AppText::overline.withColor(AppColors::muted));
    title->setSingleLine(true);
    column->addWidget(title);
    column->addWidget(control);
    // The message starts empty and hidden, and no space is set aside for it. The caller receives
    // the pointer and is in charge of its text and visibility, as validate does for the assignee.
    if (errorOut) {
        auto *error = new KitText(QString(), AppText::caption.withColor(AppColors::danger));
        error->setContentsMargins(4, 0, 4, 0);
        error->hide();
        column->addWidget(error);
        *errorOut = error;
    }
    return box;
}

// All parameters are taken by value, so the coroutine's own frame keeps them for as long as the
// request runs, whatever happens to the form. The new id travels out through savedId because the
// task itself returns nothing. If the repository call throws, neither savedId nor the invalidation
// is reached.
QCoro::Task<> saveWork(ContainerLink link, std::shared_ptr<WorkRepository> repo, std::optional<qint64> id,
                       WorkItemInput input, std::shared_ptr<qint64> savedId)
{
    // One co_await per statement: g++ 12 mishandles two awaits in one conditional expression.
    std::optional<WorkItemDetail> saved;
    // An id means an existing item is updated; without one a new item is created. Both give back
    // the saved detail, and the lines below use its id and case rather than those of the form.
    if (id)
        saved = co_await repo->update(*id, std::move(input));
    else
        saved = co_await repo->create(std::move(input));
    *savedId = saved->id;
    // The container is looked up only after the wait and checked for null, since it may have gone
    // in the meantime. The save still counts then; only the invalidation is skipped.
    if (ProviderContainer *c = link.get())
        invalidateWorkData(*c, saved->caseId, saved->id);
}

} // namespace

WorkFormScreen::WorkFormScreen(ProviderContainer &container, std::optional<qint64> id, std::optional<qint64> caseId,
                               std::optional<qint64> assignedToId, QWidget *parent)
    : QWidget(parent), m_container(container), m_id(id)
{
    setObjectName(u"workFormScreen"_s);
    // The preset case and assignee count only for a new item. When editing they are ignored, and
    // prefill takes both from the loaded item.
    if (!id) {
        m_caseId = caseId;
        m_assignedToId = assignedToId;
    }
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    m_form = buildForm();
    m_root->addWidget(m_form);
    m_states.emplace(m_root, m_form, u"workForm"_s);
    m_changes = new UnsavedChanges(this, [this] {
        return QVariantList{m_caseId.value_or(0), m_assignedToId.value_or(0), int(m_kind), int(m_priority),
                            m_dueAt.value_or(QDateTime()), m_reminderAt.value_or(QDateTime()),
                            m_requiresApproval ? int(*m_requiresApproval) : -1};
    });
    // A new form is clean from the start, presets included. An edited one gets its baseline at the
    // end of prefill, once the item's values are in.
    if (!id)
        m_changes->markClean();
    // The watches are set up after buildForm because their callbacks fill combo boxes and slots
    // that are created there.
    container.watch(assignableUsersProvider, this, [this](const auto &) { fillAssignees(); });
    container.watch(caseOptionsProvider, this, [this](const auto &) { fillCases(); });
    if (id)
        container.watch(workDetailProvider(*id), this, [this](const auto &) { showState(); });
    else
        showState();
}

// Creates every widget once; m_id must already be set, as it decides on the title, the assignee
// part and the button text. Loaded data comes later through the fill methods and prefill.
QWidget *WorkFormScreen::buildForm()
{
    auto *page = new QWidget;
    page->setObjectName(u"workForm"_s);
    QVBoxLayout *column = openedPageColumn(page, m_id ? u"İşi düzenle"_s : u"Yeni iş ver"_s);
    column->setSpacing(16);
    QWidget *body = column->parentWidget();

    m_title = new FormField(u"workForm.title"_s, u"İş başlığı *"_s, std::nullopt, body);
    m_title->edit()->setPlaceholderText(u"Örn. Bilirkişi raporuna itiraz dilekçesi yaz"_s);
    column->addWidget(m_title);

    m_description = new QPlainTextEdit;
    m_description->setObjectName(u"workForm.description"_s);
    m_description->setPlaceholderText(u"Yapılacak işin ayrıntısı, dikkat edilmesi gerekenler…"_s);
    m_description->setTabChangesFocus(true);
    // Between two and four text lines high, plus 24 pixels: with a line spacing of 18 that is 60
    // to 96 pixels.
    const int line = m_description->fontMetrics().lineSpacing();
    m_description->setMinimumHeight(2 * line + 24);
    m_description->setMaximumHeight(4 * line + 24);
    column->addWidget(labelled(u"Açıklama"_s, m_description));

    auto *assigneeHolder = new QWidget(body);
    m_assigneeSlot = new QVBoxLayout(assigneeHolder);
    m_assigneeSlot->setContentsMargins(0, 0, 0, 0);
    m_assigneeSlot->setSpacing(8);
    // Only a new item gets the combo box, its error and the intern note. When editing, these three
    // pointers stay null, so code that touches them must check the pointer or m_id first; the slot
    // stays empty until prefill puts the assignee's card in it.
    if (!m_id) {
        m_assigneeBox = new QComboBox;
        m_assigneeBox->setObjectName(u"workForm.assignee"_s);
        m_assigneeBox->setPlaceholderText(u"Kişi seçin"_s);
        m_assigneeBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_assigneeBox->setMinimumContentsLength(12);
        m_assigneeBox->setAccessibleName(u"Kime verilecek?"_s);
        // The activated signal comes from the user's choice only, not from setCurrentIndex, so
        // refilling the box never overwrites m_assignedToId. The refresh at the end is needed
        // because another person's role can change the approval default and the intern note.
        connect(m_assigneeBox, &QComboBox::activated, this, [this](int index) {
            const QVariant v = m_assigneeBox->itemData(index);
            m_assignedToId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
            m_assigneeError->hide();
            refreshChoices();
        });
        auto *holder = new QWidget;
        auto *inner = new QHBoxLayout(holder);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(new KitIcon(WorkIcons::person, 20, AppColors::muted));
        inner->addWidget(m_assigneeBox, 1);
        m_assigneeSlot->addWidget(labelled(u"Kime verilecek? *"_s, holder, &m_assigneeError));
        m_assigneeError->setObjectName(u"workForm.assignee.error"_s);
        m_internNote = new KitText(u"Stajyer işleri varsayılan olarak sizin onayınızla kapanır."_s,
                                   AppText::small.withColor(AppColors::accent));
        m_internNote->setObjectName(u"workForm.internNote"_s);
        m_internNote->hide();
        m_assigneeSlot->addWidget(m_internNote);
    }
    column->addWidget(assigneeHolder);

    m_caseBox = new QComboBox;
    m_caseBox->setObjectName(u"workForm.case"_s);
    m_caseBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_caseBox->setMinimumContentsLength(12);
    m_caseBox->setAccessibleName(u"Dosya"_s);
    // The "Dosyasız iş" row carries no data, so its QVariant is invalid and choosing it clears the
    // case.
    connect(m_caseBox, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_caseBox->itemData(index);
        m_caseId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    });
    auto *caseHolder = new QWidget;
    auto *caseRow = new QHBoxLayout(caseHolder);
    caseRow->setContentsMargins(0, 0, 0, 0);
    caseRow->addWidget(new KitIcon(WorkIcons::folder, 20, AppColors::muted));
    caseRow->addWidget(m_caseBox, 1);
    column->addWidget(labelled(u"Dosya (ofis işleri için boş bırakın)"_s, caseHolder));

    m_kindBox = new QComboBox;
    m_kindBox->setObjectName(u"workForm.kind"_s);
    m_kindBox->setAccessibleName(u"İş türü"_s);
    // The kind is stored as an int in the row's data: refreshChoices finds the row by that same
    // int, and the handler below casts it back. Both sides must keep to the same type.
    for (WorkKind k : enumMembers<WorkKind>)
        m_kindBox->addItem(themedIcon(kindIcon(k), AppColors::muted, 18), label(k),
                           QVariant::fromValue(int(k)));
    connect(m_kindBox, &QComboBox::activated, this,
            [this](int index) { m_kind = WorkKind(m_kindBox->itemData(index).toInt()); });
    column->addWidget(labelled(u"İş türü"_s, m_kindBox));

    auto *priorities = new QWidget;
    priorities->setObjectName(u"workForm.priorities"_s);
    m_prioritySlot = new QHBoxLayout(priorities);
    m_prioritySlot->setContentsMargins(0, 0, 0, 0);
    m_prioritySlot->setSpacing(8);
    column->addWidget(labelled(u"Öncelik"_s, priorities));

    m_due = new WorkDateField(u"workForm.due"_s, u"Teslim tarihi"_s, std::nullopt,
                              [this] { startDetached(pickDue(), u"Tarih seçilemedi: "_s); },
                              [this] {
                                  m_dueAt.reset();
                                  refreshChoices();
                              });
    column->addWidget(m_due);
    m_reminder = new WorkDateField(u"workForm.reminder"_s, u"Hatırlatma"_s, u"Boşsa teslimden 24 saat önce hatırlatılır"_s,
                                   [this] { startDetached(pickReminder(), u"Tarih seçilemedi: "_s); },
                                   [this] {
                                       m_reminderAt.reset();
                                       refreshChoices();
                                   });
    column->addWidget(m_reminder);

    m_estimate = new FormField(u"workForm.estimate"_s, u"Tahmini süre (dakika)"_s, WorkIcons::timer, body);
    m_estimate->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(m_estimate);

    auto *approvalBox = new QWidget;
    auto *approvalColumn = new QVBoxLayout(approvalBox);
    approvalColumn->setContentsMargins(0, 0, 0, 0);
    approvalColumn->setSpacing(2);
    m_approval = new QCheckBox(u"Bitince onayımdan geçsin"_s);
    m_approval->setObjectName(u"workForm.approval"_s);
    // From the first toggle on, m_requiresApproval holds the user's own decision and no longer
    // follows the assignee. The toggled signal also fires when code changes the box, which is why
    // refreshChoices blocks it.
    connect(m_approval, &QCheckBox::toggled, this, [this](bool on) { m_requiresApproval = on; });
    approvalColumn->addWidget(m_approval);
    auto *approvalNote = new KitText(u"İş \"onay bekliyor\" durumuna düşer, siz onaylayınca kapanır."_s, AppText::caption);
    approvalNote->setContentsMargins(26, 0, 0, 0);
    approvalColumn->addWidget(approvalNote);
    column->addWidget(approvalBox);

    column->addSpacing(6);
    m_submit = new BusyButton(m_id ? u"Değişiklikleri kaydet"_s : u"İşi oluştur ve ata"_s, false, body);
    m_submit->setObjectName(u"workForm.submit"_s);
    connect(m_submit, &QPushButton::clicked, this, &WorkFormScreen::startSubmit);
    column->addWidget(m_submit);
    column->addStretch(1);
    connect(m_title->edit(), &QLineEdit::returnPressed, this, &WorkFormScreen::startSubmit);
    connect(m_estimate->edit(), &QLineEdit::returnPressed, this, &WorkFormScreen::startSubmit);
    // Draws the starting state. It touches the priority slot, the kind box, both date fields and
    // the approval box, so all of them must exist by now.
    refreshChoices();
    return page;
}

// Picks what the screen shows from the state of the item's provider: the form, a loading view or
// an error page. A new item has nothing to load and always shows the form. Runs again on each
// change of the provider.
void WorkFormScreen::showState()
{
    if (!m_id) {
        m_form->show();
        return;
    }
    const auto detail = m_container.read(workDetailProvider(*m_id));
    if (detail.hasData() && !detail.isError()) {
        // Copied once: a later reload of the item leaves what the user typed alone.
        if (!m_prefilled)
            prefill(detail.value());
        m_states->showForm();
        return;
    }
    // Reached only without usable data.
    if (m_prefilled) // a failed refresh after the form was filled keeps the form
        return;
    if (!detail.isError()) {
        m_states->showLoading();
        return;
    }
    auto *page = new QWidget;
    QVBoxLayout *column = openedPageColumn(page, u"İşi düzenle"_s);
    // The retry invalidates the provider, and the watch from the constructor then leads back here
    // with the new state.
    const qint64 id = *m_id;
    column->addWidget(new ErrorView(detail.errorMessage(), [this, id] { m_container.invalidate(workDetailProvider(id)); }), 1);
    m_states->showError(page);
}

// Moves the loaded item into fields and members. The order matters: the members come first, then
// fillCases and refreshChoices draw from them, and markClean comes last so that the loaded values
// are the baseline and not an edit.
void WorkFormScreen::prefill(const WorkItemDetail &d)
{
    m_prefilled = true;
    m_title->setText(d.title);
    kit::setFieldText(m_description, d.description.value_or(QString()));
    m_estimate->setText(d.estimatedMinutes ? QString::number(*d.estimatedMinutes) : QString());
    m_kind = d.kind;
    m_priority = d.priority;
    m_dueAt = d.dueAt;
    m_reminderAt = d.reminderAt;
    m_requiresApproval = d.requiresApproval;
    m_assignedToId = d.assignedTo.id;
    m_assignee = d.assignedTo;
    m_caseId = d.caseId;

    // The assignee is changed only by handing the item over from its page.
    clearLayout(m_assigneeSlot);
    AppRow::Options o;
    o.subtitle = u"İşi yapan kişi (değiştirmek için \"Devret\")"_s;
    o.leading = new UserAvatar(d.assignedTo, 17);
    auto *row = new AppRow(d.assignedTo.fullName, o);
    row->setObjectName(u"workForm.assigneeCard"_s);
    m_assigneeSlot->addWidget(new AppRowGroup({row}));
    // Needed although the case list may have been filled before: at that time m_caseId was not yet
    // set, so the box stood on "Dosyasız iş".
    fillCases();
    refreshChoices();
    m_changes->markClean();
}

// Rebuilds the list whenever the assignable people change. While they are loading or have failed,
// the box is empty and shows its placeholder, but m_assignedToId is kept and selected again once
// the list arrives.
void WorkFormScreen::fillAssignees()
{
    if (!m_assigneeBox)
        return;
    const auto users = m_container.read(assignableUsersProvider);
    QSignalBlocker block(m_assigneeBox);
    m_assigneeBox->clear();
    bool listed = false;
    if (users.isData())
        for (const UserSummary &u : users.value()) {
            m_assigneeBox->addItem(u.fullName + u" · "_s + label(u.role), QVariant::fromValue(u.id));
            listed = listed || (m_assignedToId && *m_assignedToId == u.id);
        }
    // A preset person who is not among the assignable people stays chosen; the server judges.
    if (m_assignedToId && !listed && users.isData())
        m_assigneeBox->addItem(u"Kişi "_s + QString::number(*m_assignedToId), QVariant::fromValue(*m_assignedToId));
    m_assigneeBox->setCurrentIndex(m_assignedToId ? m_assigneeBox->findData(QVariant::fromValue(*m_assignedToId)) : -1);
    // The roles may only now be known, so the intern note and the approval default have to be
    // worked out again.
    refreshChoices();
}

// Rebuilds the case box around m_caseId, which it never changes. Unlike the assignee, a chosen
// case missing from the list gets a row even while the list is still loading.
void WorkFormScreen::fillCases()
{
    const auto cases = m_container.read(caseOptionsProvider);
    QSignalBlocker block(m_caseBox);
    m_caseBox->clear();
    m_caseBox->addItem(u"Dosyasız iş"_s);
    bool listed = false;
    if (cases.isData())
        for (const CaseListItem &k : cases.value()) {
            m_caseBox->addItem(k.fileNumber + u" · "_s + k.clientName, QVariant::fromValue(k.id));
            listed = listed || (m_caseId && *m_caseId == k.id);
        }
    // A case beyond the first 200 (or one the list does not hold) stays chosen under its number.
    if (m_caseId && !listed) {
        // The edited item's detail can supply the file number and client name. Without them, as on
        // a new form, only the id is left: case 57 shows as "Dosya 57".
        const auto detail = m_id ? m_container.read(workDetailProvider(*m_id)) : AsyncValue<WorkItemDetail>::loading();
        const QString name = detail.hasData() && detail.value().caseFileNumber
                                 ? QString(*detail.value().caseFileNumber + u" · "_s + detail.value().clientName.value_or(QString()))
                                 : QString(u"Dosya "_s + QString::number(*m_caseId));
        m_caseBox->addItem(name, QVariant::fromValue(*m_caseId));
    }
    // Row 0 is "Dosyasız iş", the right one when no case is chosen. The lower bound keeps a failed
    // search, which gives -1, from leaving the box without a row.
    const int index = m_caseId ? m_caseBox->findData(QVariant::fromValue(*m_caseId)) : 0;
    m_caseBox->setCurrentIndex(std::max(index, 0));
    // The box asks for a width of only about twelve characters, so long entries can be cut off;
    // the tooltip carries the full text.
    for (int i = 0; i < m_caseBox->count(); ++i)
        m_caseBox->setItemData(i, m_caseBox->itemText(i), Qt::ToolTipRole);
}

// False also means "not known": nobody chosen, the people not loaded, or the chosen person not
// among them. The answer can therefore change when the list arrives.
bool WorkFormScreen::assigneeIsIntern() const
{
    if (!m_assignedToId)
        return false;
    const auto users = m_container.read(assignableUsersProvider);
    if (!users.isData())
        return false;
    for (const UserSummary &u : users.value())
        if (u.id == *m_assignedToId)
            return u.role == UserRole::stajyer;
    return false;
}

// The user's own decision wins; until there is one, the box follows the assignee. Choosing an
// intern shows it ticked, and changing to a colleague with another role unticks it, but after a
// manual toggle it stays as set for either.
bool WorkFormScreen::approvalShownOn() const { return m_requiresApproval.value_or(assigneeIsIntern()); }

// Redraws the choices from the members. Code that changes the priority, a date or the assignee
// calls this afterwards instead of touching the widgets itself.
void WorkFormScreen::refreshChoices()
{
    clearLayout(m_prioritySlot);
    for (WorkPriority p : enumMembers<WorkPriority>) {
        auto *chip = new ToneChip(label(p), priorityTone(p), ToneChip::Look::choice, m_priority == p, std::nullopt, [this, p] {
            m_priority = p;
            refreshChoices();
        });
        chip->setObjectName(u"workForm.priority:"_s + toApi(p));
        m_prioritySlot->addWidget(chip);
    }
    m_prioritySlot->addStretch(1);
    const int kindIndex = m_kindBox->findData(QVariant::fromValue(int(m_kind)));
    m_kindBox->setCurrentIndex(std::max(kindIndex, 0));
    m_due->setValue(m_dueAt);
    m_reminder->setValue(m_reminderAt);
    if (m_internNote)
        m_internNote->setVisible(!m_id && assigneeIsIntern());
    // Without the block, setChecked would fire toggled and store the shown default as the user's
    // decision, and the box would stop following the assignee.
    QSignalBlocker block(m_approval);
    m_approval->setChecked(approvalShownOn());
}

QCoro::Task<> WorkFormScreen::pickDue()
{
    // The screen can be destroyed while the picker is open. After the wait the guard is checked
    // before any member is touched; a picker that gives no date leaves the old one as it was.
    QPointer<WorkFormScreen> guard(this);
    const auto chosen = co_await pickDateTime(this, m_dueAt, true);
    if (!guard || !chosen)
        co_return;
    m_dueAt = *chosen;
    refreshChoices();
}

QCoro::Task<> WorkFormScreen::pickReminder()
{
    QPointer<WorkFormScreen> guard(this);
    // Starts from the current reminder, or from the due date when there is none, so a first
    // reminder is chosen relative to the deadline. With neither set, the picker gets no starting
    // value.
    const auto chosen = co_await pickDateTime(this, m_reminderAt ? m_reminderAt : m_dueAt, true);
    if (!guard || !chosen)
        co_return;
    m_reminderAt = *chosen;
    refreshChoices();
}

// Both checks run before the result is formed, so a short title and a missing person are reported
// together. Spaces around the title do not count: "  ab " has two characters and fails. The
// assignee is checked only for a new item, since an edit cannot change it.
bool WorkFormScreen::validate()
{
    const bool titleOk = m_title->text().trimmed().size() >= 3;
    m_title->setError(titleOk ? std::nullopt : std::optional<QString>(u"Başlık en az 3 karakter olmalı."_s));
    bool assigneeOk = true;
    if (!m_id) {
        assigneeOk = m_assignedToId.has_value();
        m_assigneeError->setText(u"Bir kişi seçin."_s);
        m_assigneeError->setVisible(!assigneeOk);
    }
    return titleOk && assigneeOk;
}

// The button and the Enter key in the title and estimate fields all lead here; while a save is
// running, further triggers are ignored, so one item is not sent twice.
void WorkFormScreen::startSubmit()
{
    if (m_saving)
        return;
    startDetached(submit(), u"İş kaydedilemedi: "_s);
}

QCoro::Task<> WorkFormScreen::submit()
{
    if (m_saving || !validate())
        co_return;
    // Everything is collected before the first wait, so typing during the save does not change
    // what is sent.
    WorkItemInput input;
    input.title = m_title->text().trimmed();
    const QString description = kit::fieldText(m_description).trimmed();
    input.description = description.isEmpty() ? std::nullopt : std::optional<QString>(description);
    input.kind = m_kind;
    input.priority = m_priority;
    input.caseId = m_caseId;
    // An edit sends no assignee, although m_assignedToId holds the item's person by then.
    input.assignedToId = m_id ? std::nullopt : m_assignedToId;
    input.dueAt = m_dueAt;
    input.reminderAt = m_reminderAt;
    input.estimatedMinutes = parseEstimateMinutes(m_estimate->text());
    // Stays unset on a new item whose approval box was never toggled, even if the box is shown
    // ticked for an intern.
    input.requiresApproval = m_requiresApproval;

    QPointer<WorkFormScreen> guard(this);
    m_saving = true;
    m_submit->setBusy(true);
    ProviderContainer *c = &m_container;
    auto repo = c->read(workRepositoryProvider);
    const std::optional<qint64> id = m_id;
    // Shared between this coroutine and saveWork, so the place the id is written to exists even if
    // the screen has gone by then.
    auto savedId = std::make_shared<qint64>(0);
    // Captures copies and not the screen, so the save does not depend on the form staying alive.
    // The lambda is no coroutine itself: it hands its values to saveWork, which keeps its own
    // copies.
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, id, input, savedId] {
        return saveWork(link, repo, id, input, savedId);
    };
    const bool ok = co_await runGuarded(this, action, id ? u"İş güncellendi."_s : u"İş oluşturuldu ve atandı."_s);
    if (!guard)
        co_return;
    // Reset before the result is looked at, so that after a failed save the form, still filled in,
    // can be sent again.
    m_saving = false;
    m_submit->setBusy(false);
    if (!ok)
        co_return;
    // Done only after a successful save and before navigating, since the form's content no longer
    // counts as unsaved when the router leaves it.
    m_changes->release();
    Router *router = Router::of(this);
    if (!router)
        co_return;
    // An edit returns to the page it was opened from; with nothing to go back to, the form stays.
    // A new item with id 42 opens "/work/42".
    if (id) {
        if (router->canPop())
            router->pop();
    } else {
        // The new item takes the form's place, so going back skips the form.
        router->replace(u"/work/"_s + QString::number(*savedId));
    }
}

} // namespace kovnel
