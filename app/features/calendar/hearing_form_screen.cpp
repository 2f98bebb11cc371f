/*
 * Creates, edits and deletes a court hearing. The chosen case, lawyer, time and status live in
 * members and the widgets merely show them, so a choice survives when its list is still loading or
 * does not contain it; the texts are read from their fields on saving. Saving goes from
 * startSubmit() through validate() and input() to a detached coroutine that calls the repository
 * and invalidates the calendar and the case. m_saving keeps a save from overlapping with a second
 * one or with a deletion. After each wait the form checks that it still exists before touching its
 * members.
 */
#include "app/features/calendar/hearing_form_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/team_providers.h"
#include "app/features/calendar/calendar_form_parts.h"
#include "app/features/calendar/calendar_logic.h"
#include "app/routing/router.h"
#include "app/widgets/kit_fields.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_rows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// Background of the notice while the record still follows the portal; an edited record gets the
// neutral surface colour.
constexpr AdaptiveColor kSyncedTint{0xFFE6EBF8, 0xFF1D2748};

// What the form tells about a hearing that came from the court portal.
QWidget *syncNotice(const Hearing &h)
{
    // One flag selects the icon, the title, the explanation and the background, so the notice
    // cannot mix the two states.
    const bool edited = h.isManuallyEdited;
    auto *box = new QWidget;
    box->setObjectName(u"hearingForm.syncNotice"_s);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new KitIcon(edited ? CalendarIcons::pencil : CalendarIcons::sync, 20,
                               edited ? AppColors::faint : kCalendarAccent, box),
                   0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *first = new KitText(edited ? u"Bu kayıt elle düzeltilmiş"_s : u"Bu kayıt UYAP'tan geldi"_s, AppText::title, box);
    first->setObjectName(u"hearingForm.syncNotice.title"_s);
    texts->addWidget(first);
    auto *why = new KitText(edited ? u"UYAP senkronu bu duruşmanın üstüne yazmıyor. Yeniden UYAP'a bırakmak isterseniz "
                                     u"kaydı silin; sonraki aktarımda UYAP'taki haliyle tekrar oluşur."_s
                                   : u"Şu an UYAP değiştikçe kendiliğinden güncelleniyor. Kaydettiğiniz anda \"elle "
                                     u"düzeltildi\" sayılır ve senkron bir daha üstüne yazmaz."_s,
                            AppText::small, box);
    why->setMaxLines(6);
    texts->addWidget(why);
    if (h.lastSyncedAt) {
        auto *when = new KitText(u"Son senkron: "_s + Fmt::dateTime(*h.lastSyncedAt), AppText::caption, box);
        when->setObjectName(u"hearingForm.syncNotice.lastSync"_s);
        texts->addWidget(when);
    }
    row->addLayout(texts, 1);
    return new AppCard(box, AppCardOptions{QMargins(14, 12, 14, 12), {}, AppColors::line,
                                           edited ? AppColors::surfaceHigh : kSyncedTint, 14});
}

// The width follows a minimum of 12 characters and not the longest entry, so a long client name
// cannot stretch the form. The fill methods put the full text into a tooltip for entries that get
// cut off.
QComboBox *formCombo()
{
    auto *combo = new QComboBox;
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setMinimumContentsLength(12);
    return combo;
}

// An id means update, no id means create. The case id is read before the input is moved away. The
// input and the repository are held by value, so the request can finish after the form has closed;
// the container is looked up afterwards and may be gone. A failed request throws past the
// invalidation.
QCoro::Task<> saveHearing(ContainerLink link, std::shared_ptr<HearingRepository> repo, std::optional<qint64> id,
                          HearingInput input)
{
    const qint64 caseId = input.caseId;
    if (id)
        co_await repo->update(*id, std::move(input));
    else
        co_await repo->create(std::move(input));
    ProviderContainer *c = link.get();
    if (!c)
        co_return;
    invalidateCalendar(*c);
    c->invalidate(caseDetailProvider(caseId));
}

QCoro::Task<> removeHearing(ContainerLink link, std::shared_ptr<HearingRepository> repo, qint64 id, qint64 caseId)
{
    co_await repo->delete_(id);
    ProviderContainer *c = link.get();
    if (!c)
        co_return;
    invalidateCalendar(*c);
    // A case id of 0 stands for a hearing without a case, which has no case page to reload.
    if (caseId)
        c->invalidate(caseDetailProvider(caseId));
}

} // namespace

HearingFormScreen::HearingFormScreen(ProviderContainer &container, std::optional<Hearing> hearing,
                                     std::optional<qint64> presetCaseId, QWidget *parent)
    : QWidget(parent), m_container(container), m_hearing(std::move(hearing))
{
    setObjectName(u"hearingFormScreen"_s);
    if (m_hearing) {
        // The record uses 0 for no case while the form uses an empty optional, so validate() can
        // ask for a case in both modes.
        m_caseId = m_hearing->caseId ? std::optional<qint64>(m_hearing->caseId) : std::nullopt;
        m_lawyerId = m_hearing->attendingLawyer ? std::optional<qint64>(m_hearing->attendingLawyer->id) : std::nullopt;
        // Converted to local time, since the form shows and picks wall clock times.
        m_scheduledAt = m_hearing->scheduledAt.toLocalTime();
        m_status = m_hearing->status;
    } else {
        m_caseId = presetCaseId;
        // A new hearing starts on the next day at 09:30 local time: a form opened on the 14th
        // offers the 15th.
        m_scheduledAt = QDateTime(QDate::currentDate().addDays(1), QTime(9, 30), Qt::LocalTime);
    }
    const bool editing = m_hearing.has_value();

    QList<QWidget *> actions;
    if (editing) {
        m_delete = new KitIconButton(CalendarIcons::bin, 20, u"Sil"_s,
                                     [this] { startDetached(deleteHearing(), u"Duruşma silinemedi: "_s); });
        m_delete->setObjectName(u"hearingForm.delete"_s);
        actions << m_delete;
    }
    QVBoxLayout *column = calendarFormColumn(this, editing ? u"Duruşmayı düzenle"_s : u"Yeni duruşma"_s, actions);
    QWidget *body = column->parentWidget();

    if (editing && m_hearing->source == HearingSource::uyapAktarim) {
        column->addWidget(syncNotice(*m_hearing));
        column->addSpacing(4);
    }

    m_case = formCombo();
    m_case->setPlaceholderText(u"Dosya seçin"_s);
    // The activated signal comes from the user's choice and not from setting the index in code, so
    // filling the list does not overwrite m_caseId.
    connect(m_case, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_case->itemData(index);
        m_caseId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    });
    m_caseBox = new CalendarLabelled(u"hearingForm.case"_s, u"Dosya *"_s, CalendarIcons::folder, m_case, body);
    column->addWidget(m_caseBox);

    m_title = new FormField(u"hearingForm.title"_s, u"Konu *"_s, std::nullopt, body);
    m_title->edit()->setPlaceholderText(u"Örn. Ön inceleme duruşması"_s);
    column->addWidget(m_title);

    m_date = new CalendarPickerField(u"hearingForm.date"_s, CalendarIcons::calendar,
                                     [this] { startDetached(pickDate(), u"Tarih seçilemedi: "_s); });
    column->addWidget(new CalendarLabelled(u"hearingForm.dateBox"_s, u"Tarih ve saat *"_s, std::nullopt, m_date, body));
    m_date->setObjectName(u"hearingForm.date"_s);

    m_location = new FormField(u"hearingForm.location"_s, u"Yer / salon"_s, CalendarIcons::place, body);
    m_location->edit()->setPlaceholderText(u"İstanbul Adalet Sarayı, Salon 214"_s);
    column->addWidget(m_location);

    m_lawyer = formCombo();
    connect(m_lawyer, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_lawyer->itemData(index);
        // The first entry carries no data, so picking it yields an invalid variant and clears the
        // lawyer.
        m_lawyerId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    });
    column->addWidget(
        new CalendarLabelled(u"hearingForm.lawyer"_s, u"Duruşmaya girecek"_s, CalendarIcons::person, m_lawyer, body));

    m_statusBox = formCombo();
    // The status is stored as an int in the entries. The lookup below and the cast in the handler
    // depend on the same form.
    for (HearingStatus s : enumMembers<HearingStatus>)
        m_statusBox->addItem(label(s), QVariant::fromValue(int(s)));
    m_statusBox->setCurrentIndex(m_statusBox->findData(QVariant::fromValue(int(m_status))));
    connect(m_statusBox, &QComboBox::activated, this,
            [this](int index) { m_status = HearingStatus(m_statusBox->itemData(index).toInt()); });
    column->addWidget(new CalendarLabelled(u"hearingForm.status"_s, u"Durum"_s, std::nullopt, m_statusBox, body));

    m_notes = new QPlainTextEdit;
    m_notes->setTabChangesFocus(true);
    const int line = m_notes->fontMetrics().lineSpacing();
    // The box is between two and four lines high, with 24 pixels for frame and margins: a line
    // spacing of 16 gives 56 to 88 pixels. Longer notes scroll.
    m_notes->setMinimumHeight(2 * line + 24);
    m_notes->setMaximumHeight(4 * line + 24);
    column->addWidget(new CalendarLabelled(u"hearingForm.notes"_s, u"Notlar / ara karar"_s, std::nullopt, m_notes, body));

    column->addSpacing(8);
    m_submit = new BusyButton(editing ? u"Değişiklikleri kaydet"_s : u"Duruşmayı ekle"_s, false, body);
    m_submit->setObjectName(u"hearingForm.submit"_s);
    connect(m_submit, &QPushButton::clicked, this, &HearingFormScreen::startSubmit);
    column->addWidget(m_submit);
    column->addStretch(1);

    if (editing) {
        m_title->setText(m_hearing->title);
        m_location->setText(m_hearing->location.value_or(QString()));
        kit::setFieldText(m_notes, m_hearing->notes.value_or(QString()));
    }
    showDate();
    container.watch(caseOptionsProvider, this, [this](const auto &) { fillCases(); });
    container.watch(assignableUsersProvider, this, [this](const auto &) { fillLawyers(); });
    // Supplies the values that live in members, with 0 for a missing case or lawyer. A new member
    // the user can change has to be added here, or a change to it goes unnoticed. The clean mark
    // follows once the stored texts are in their fields, so loading a record does not count as an
    // edit.
    m_changes = new UnsavedChanges(this, [this] {
        return QVariantList{m_caseId.value_or(0), m_lawyerId.value_or(0), m_scheduledAt, int(m_status)};
    });
    m_changes->markClean();
}

// Rebuilds the list whenever the provider reports and then looks up m_caseId in it; the member
// itself is never changed here. While the list is loading or has failed it is empty, and the
// placeholder names the chosen case.
void HearingFormScreen::fillCases()
{
    const auto options = m_container.read(caseOptionsProvider);
    QSignalBlocker block(m_case);
    m_case->clear();
    if (options.isData())
        for (const CaseListItem &c : options.value()) {
            const QString text = c.clientName.isEmpty() ? c.fileNumber : c.fileNumber + u" · "_s + c.clientName;
            m_case->addItem(text, QVariant::fromValue(c.id));
            m_case->setItemData(m_case->count() - 1, text, Qt::ToolTipRole);
        }
    // If case 42 is not in the list the index is -1. The box then shows the file number when the
    // edited hearing belongs to 42, and otherwise the text with the bare number 42.
    const int index = m_caseId ? m_case->findData(QVariant::fromValue(*m_caseId)) : -1;
    m_case->setCurrentIndex(index);
    // A case beyond the offered ones stays chosen; the box names it without offering it.
    if (m_caseId && index < 0 && m_hearing && m_hearing->caseId == *m_caseId && !m_hearing->caseFileNumber.isEmpty())
        m_case->setPlaceholderText(m_hearing->caseFileNumber);
    else if (m_caseId && index < 0)
        m_case->setPlaceholderText(u"Dosya "_s + QString::number(*m_caseId));
    else
        m_case->setPlaceholderText(u"Dosya seçin"_s);
}

void HearingFormScreen::fillLawyers()
{
    const auto users = m_container.read(assignableUsersProvider);
    QSignalBlocker block(m_lawyer);
    m_lawyer->clear();
    m_lawyer->addItem(u"Belirtilmedi"_s);
    if (users.isData())
        for (const UserSummary &u : users.value()) {
            // Partners, lawyers and trainees are offered; users with another role are passed over.
            if (u.role != UserRole::ortak && u.role != UserRole::avukat && u.role != UserRole::stajyer)
                continue;
            const QString text = u.fullName + u" · "_s + label(u.role);
            m_lawyer->addItem(text, QVariant::fromValue(u.id));
            m_lawyer->setItemData(m_lawyer->count() - 1, text, Qt::ToolTipRole);
        }
    // Without a lawyer the index is 0, the unspecified entry. It is negative only when m_lawyerId
    // holds an id that was not found, which is why the test below can dereference it.
    const int index = m_lawyerId ? m_lawyer->findData(QVariant::fromValue(*m_lawyerId)) : 0;
    // A lawyer the list cannot offer (another role, no longer assignable) stays chosen and is
    // sent unchanged; the box shows the name without offering it.
    if (index < 0 && m_hearing && m_hearing->attendingLawyer && m_hearing->attendingLawyer->id == *m_lawyerId)
        m_lawyer->setPlaceholderText(m_hearing->attendingLawyer->fullName);
    m_lawyer->setCurrentIndex(index);
}

void HearingFormScreen::showDate() { m_date->setValue(Fmt::dateTime(m_scheduledAt), false); }

QCoro::Task<> HearingFormScreen::pickDate()
{
    QPointer<HearingFormScreen> guard(this);
    // The picker starts from the current value. An empty answer means it was cancelled, and the
    // time stays as it was.
    const auto chosen = co_await pickDateTime(this, m_scheduledAt, true);
    if (!guard || !chosen)
        co_return;
    m_scheduledAt = *chosen;
    showDate();
}

HearingInput HearingFormScreen::input() const
{
    HearingInput in;
    // The 0 is a filler for a missing case; submit() calls validate() first, so it does not reach
    // the repository from there.
    in.caseId = m_caseId.value_or(0);
    in.title = m_title->text().trimmed();
    in.scheduledAt = m_scheduledAt;
    in.status = m_status;
    in.location = blankToNull(m_location->text());
    in.attendingLawyerId = m_lawyerId;
    in.notes = blankToNull(kit::fieldText(m_notes));
    return in;
}

// Both fields are checked before the result is formed, so the user sees both errors at once.
// Passing an empty error clears an earlier one. The title counts without surrounding spaces: "ab "
// has two characters and fails, "abc" passes.
bool HearingFormScreen::validate()
{
    const bool caseOk = m_caseId.has_value();
    m_caseBox->setError(caseOk ? std::nullopt : std::optional<QString>(u"Dosya seçin."_s));
    const bool titleOk = m_title->text().trimmed().size() >= 3;
    m_title->setError(titleOk ? std::nullopt : std::optional<QString>(u"Konu girin."_s));
    return caseOk && titleOk;
}

void HearingFormScreen::startSubmit()
{
    // Stops a second click from starting another coroutine while a save is running.
    if (m_saving)
        return;
    startDetached(submit(), u"Duruşma kaydedilemedi: "_s);
}

// Validates, locks the form, saves and leaves the page on success. The flag is set before the
// first wait, so no second save can slip in between. After a failure the form is unlocked with its
// content intact, so the user can try again.
QCoro::Task<> HearingFormScreen::submit()
{
    if (m_saving)
        co_return;
    if (!validate()) {
        if (!m_caseId)
            showMessage(this, u"Dosya seçin."_s, true);
        co_return;
    }
    const HearingInput in = input();
    QPointer<HearingFormScreen> guard(this);
    m_saving = true;
    m_submit->setBusy(true);
    // Deleting while the save is on its way could bring the hearing back: not both at once.
    if (m_delete)
        m_delete->setEnabled(false);
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(hearingRepositoryProvider);
    const std::optional<qint64> id = m_hearing ? std::optional<qint64>(m_hearing->id) : std::nullopt;
    // Captures copies and not the form, so the request does not depend on the page staying open.
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, id, in] {
        return saveHearing(link, repo, id, in);
    };
    const bool ok = co_await runGuarded(this, action, id ? u"Duruşma güncellendi."_s : u"Duruşma eklendi."_s);
    if (!guard)
        co_return;
    m_saving = false;
    m_submit->setBusy(false);
    if (m_delete)
        m_delete->setEnabled(true);
    if (!ok)
        co_return;
    // The changes are let go before the page is left, because they are saved now and should not
    // count as pending. Without a page below, the form stays where it is.
    m_changes->release();
    if (Router *router = Router::of(this); router && router->canPop())
        router->pop();
}

QCoro::Task<> HearingFormScreen::deleteHearing()
{
    if (!m_hearing || m_saving)
        co_return;
    QPointer<HearingFormScreen> guard(this);
    const bool sure = co_await confirm(this, u"Duruşmayı sil"_s, u"Bu duruşma kaydı silinecek."_s, u"Sil"_s,
                                       u"Vazgeç"_s, true);
    // The saving flag is tested again because the state may have changed while the question was
    // open.
    if (!guard || !sure || m_saving)
        co_return;
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(hearingRepositoryProvider);
    const qint64 id = m_hearing->id;
    const qint64 caseId = m_hearing->caseId;
    // Keeps the button from starting a save while the record is being removed; it is enabled again
    // if the form is still there afterwards.
    m_submit->setEnabled(false);
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, id, caseId] {
        return removeHearing(link, repo, id, caseId);
    };
    const bool ok = co_await runGuarded(this, action, u"Duruşma silindi."_s);
    if (!guard)
        co_return;
    m_submit->setEnabled(true);
    if (!ok)
        co_return;
    m_changes->release();
    if (Router *router = Router::of(this); router && router->canPop())
        router->pop();
}

} // namespace kovnel
