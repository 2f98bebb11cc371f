/*
 * Shows a calendar entry form in one of two modes, fixed at construction: a new entry to fill in,
 * or an existing event for viewing only. Kind, start, end, all-day and case live in members that
 * the pickers, chips and switch change; showTimes(), renderKinds() and fillCases() bring the
 * widgets in line with them. Title, location and note stay in their fields until input() gathers
 * everything for submit(). That sends the entry through addEntry(), which refreshes the calendar,
 * and closes the page on success.
 */
#include "app/features/calendar/calendar_entry_form_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/fmt.h"
#include "app/core/ui/dialogs.h"
#include "app/core/ui/form_manners.h"
#include "app/data/calendar_providers.h"
#include "app/data/case_providers.h"
#include "app/data/session_providers.h"
#include "app/features/calendar/calendar_form_parts.h"
#include "app/features/calendar/calendar_logic.h"
#include "app/routing/router.h"
#include "app/widgets/kit_form.h"
#include "app/widgets/kit_selectors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

// A free coroutine that takes its arguments by value, so it depends on nothing owned by the form
// and can finish after the form is gone. The calendar is invalidated only after the entry was
// created: an exception from createEntry() skips it. The link is asked after the await, because
// the container may have disappeared by then.
QCoro::Task<> addEntry(ContainerLink link, std::shared_ptr<CalendarRepository> repo, CalendarEntryInput input)
{
    co_await repo->createEntry(std::move(input));
    if (ProviderContainer *c = link.get())
        invalidateCalendar(*c);
}

// For example "12/3" with client "A" gives "12/3 · A"; without a client the file number stands
// alone, with no trailing separator.
QString caseText(const QString &fileNumber, const QString &clientName)
{
    return clientName.isEmpty() ? fileNumber : fileNumber + u" · "_s + clientName;
}

} // namespace

// Reads an ISO date or date-time. Empty or unreadable text gives no value, and the constructor
// then falls back to its default day.
std::optional<QDateTime> CalendarEntryFormScreen::startDayFromQuery(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// An existing event switches the form to read-only. The kind chips, end, note, submit button and
// change tracking are then not created, so code that runs in both modes must test for them first.
CalendarEntryFormScreen::CalendarEntryFormScreen(ProviderContainer &container, std::optional<QDateTime> startDay,
                                                 std::optional<CalendarEvent> existing, QWidget *parent)
    : QWidget(parent), m_container(container), m_existing(std::move(existing))
{
    setObjectName(u"calendarEntryFormScreen"_s);
    const bool readOnly = m_existing.has_value();
    if (readOnly) {
        m_start = m_existing->startsAt.toLocalTime();
        m_allDay = m_existing->isAllDay;
        m_caseId = m_existing->caseId;
    } else {
        // The given moment is turned into local time before its date is taken: 22:30 UTC is
        // already the next day at UTC+3. Without one, the day 24 hours from now is used. Only the
        // day counts, the time is set to 10:00: opened on 4 March at 15:00, the form proposes 5
        // March, 10:00.
        const QDate day = startDay ? startDay->toLocalTime().date()
                                   : QDateTime::currentDateTime().addSecs(24 * 3600).date();
        m_start = QDateTime(day, QTime(10, 0), Qt::LocalTime);
    }

    QVBoxLayout *column = calendarFormColumn(this, readOnly ? u"Randevu"_s : u"Takvime ekle"_s);
    QWidget *body = column->parentWidget();

    if (readOnly) {
        auto *notice = new KitText(u"Takvimdeki bu kayıt burada yalnızca görüntülenir; değiştirilemez."_s,
                                   AppText::small, body);
        notice->setObjectName(u"entryForm.readOnlyNotice"_s);
        column->addWidget(notice);
    } else {
        auto *kinds = new QWidget(body);
        auto *kindColumn = new QVBoxLayout(kinds);
        kindColumn->setContentsMargins(0, 0, 0, 0);
        kindColumn->setSpacing(7);
        auto *caption = new KitText(Fmt::upperTr(u"Tür"_s), AppText::overline.withColor(AppColors::muted), kinds);
        caption->setSingleLine(true);
        kindColumn->addWidget(caption);
        auto *wrap = new CalendarChipWrap(8, kinds);
        wrap->setObjectName(u"entryForm.kinds"_s);
        kindColumn->addWidget(wrap);
        column->addWidget(kinds);

        // An entry made while a colleague's calendar is shown belongs to that calendar; the
        // server refuses it when the colleague's share does not allow adding entries.
        const std::optional<qint64> owner = container.read(calendarOwnerProvider);
        const auto auth = container.read(authControllerProvider)->state();
        // The owner is recorded only when the calendar is not the signed-in user's own; otherwise
        // m_ownerId stays unset and no note is shown.
        if (owner && !(auth.user && auth.user->id == *owner)) {
            m_ownerId = owner;
            QString name;
            const auto &view = container.read(calendarViewProvider);
            // The loaded view may be absent or belong to another owner. The name is taken only
            // when the ids match, so the note cannot name the wrong person; otherwise the general
            // sentence is used.
            if (view.hasData() && view.value().owner && view.value().owner->id == *owner)
                name = view.value().owner->fullName;
            auto *whose = new KitText(name.isEmpty() ? u"Kayıt, bakmakta olduğunuz çalışanın takvimine eklenecek."_s
                                                     : u"Kayıt, "_s + name + u" takvimine eklenecek."_s,
                                      AppText::small, body);
            whose->setObjectName(u"entryForm.ownerNote"_s);
            column->addWidget(whose);
        }
    }

    m_title = new FormField(u"entryForm.title"_s, u"Başlık *"_s, std::nullopt, body);
    m_title->edit()->setPlaceholderText(u"Örn. Müvekkille dosya değerlendirmesi"_s);
    column->addWidget(m_title);

    m_allDaySwitch = new CalendarSwitchRow(u"entryForm.allDay"_s, u"Tüm gün"_s, u"İzin gibi saat gerektirmeyen kayıtlar"_s,
                                           m_allDay, [this](bool on) {
                                               m_allDay = on;
                                               showTimes();
                                           },
                                           body);
    column->addWidget(m_allDaySwitch);

    m_startField = new CalendarPickerField(u"entryForm.start"_s, CalendarIcons::calendar,
                                           [this] { startDetached(pickStart(), u"Tarih seçilemedi: "_s); });
    column->addWidget(new CalendarLabelled(u"entryForm.startBox"_s, u"Başlangıç *"_s, std::nullopt, m_startField, body));
    m_startField->setObjectName(u"entryForm.start"_s);

    if (!readOnly) {
        // The calendar's item carries no end: the end is asked only of a new entry.
        m_endField = new CalendarPickerField(u"entryForm.end"_s, CalendarIcons::clock,
                                             [this] { startDetached(pickEnd(), u"Tarih seçilemedi: "_s); });
        column->addWidget(new CalendarLabelled(u"entryForm.endBox"_s, u"Bitiş"_s, std::nullopt, m_endField, body));
        m_endField->setObjectName(u"entryForm.end"_s);
    }

    m_location = new FormField(u"entryForm.location"_s, u"Yer"_s, CalendarIcons::place, body);
    m_location->edit()->setPlaceholderText(u"Ofis, adliye, müvekkilin işyeri…"_s);
    column->addWidget(m_location);

    m_case = new QComboBox;
    // The width follows the 12 characters set below rather than the longest entry, so a long
    // client name cannot widen the form.
    m_case->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_case->setMinimumContentsLength(12);
    // activated is emitted for a choice by the user, not when fillCases() sets the index. The
    // first entry has no data, so choosing it gives an invalid QVariant and clears the case.
    connect(m_case, &QComboBox::activated, this, [this](int index) {
        const QVariant v = m_case->itemData(index);
        m_caseId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    });
    column->addWidget(new CalendarLabelled(u"entryForm.case"_s, u"İlgili dosya"_s, CalendarIcons::folder, m_case, body));

    if (!readOnly) {
        m_note = new QPlainTextEdit;
        // Tab moves on to the next field instead of inserting a tab character into the note.
        m_note->setTabChangesFocus(true);
        // The note is between two and four lines high plus 24 px: with a line spacing of 20 that
        // is 64 to 104 px.
        const int line = m_note->fontMetrics().lineSpacing();
        m_note->setMinimumHeight(2 * line + 24);
        m_note->setMaximumHeight(4 * line + 24);
        column->addWidget(new CalendarLabelled(u"entryForm.note"_s, u"Not"_s, std::nullopt, m_note, body));

        column->addSpacing(8);
        m_submit = new BusyButton(u"Takvime ekle"_s, false, body);
        m_submit->setObjectName(u"entryForm.submit"_s);
        connect(m_submit, &QPushButton::clicked, this, &CalendarEntryFormScreen::startSubmit);
        column->addWidget(m_submit);
        connect(m_title->edit(), &QLineEdit::returnPressed, this, &CalendarEntryFormScreen::startSubmit);
        connect(m_location->edit(), &QLineEdit::returnPressed, this, &CalendarEntryFormScreen::startSubmit);
    }
    column->addStretch(1);

    if (readOnly) {
        m_title->setText(m_existing->title);
        m_title->edit()->setReadOnly(true);
        m_location->setText(m_existing->location.value_or(QString()));
        m_location->edit()->setReadOnly(true);
        m_location->edit()->setPlaceholderText(QString());
        m_allDaySwitch->setEnabled(false);
        m_startField->setEnabled(false);
        m_case->setEnabled(false);
        // The box gets a single entry built from the event's own data, so viewing does not depend
        // on the list of cases being loaded.
        m_case->addItem(m_existing->caseFileNumber ? caseText(*m_existing->caseFileNumber,
                                                              m_existing->clientName.value_or(QString()))
                                                   : u"Dosyaya bağlı değil"_s);
    } else {
        renderKinds();
        // The entries are filled again whenever the provider reports a change, so a list that
        // arrives late still reaches the open form.
        container.watch(caseOptionsProvider, this, [this](const auto &) { fillCases(); });
    }
    // Needs the start field and, for a new entry, the end field to exist already.
    showTimes();
    if (!readOnly) {
        // The callback supplies the choices kept in members rather than in text fields. A missing
        // end is given as an invalid date-time and a missing case as 0, so the list keeps its
        // length and order. markClean() comes after the defaults are set, so the proposed day and
        // time do not count as changes.
        m_changes = new UnsavedChanges(this, [this] {
            return QVariantList{int(m_kind), m_start, m_end.value_or(QDateTime()), m_allDay, m_caseId.value_or(0)};
        });
        m_changes->markClean();
    }
}

// Builds the whole set of chips anew from m_kind instead of updating them. In read-only mode the
// wrap does not exist and nothing happens.
void CalendarEntryFormScreen::renderKinds()
{
    auto *wrap = findChild<CalendarChipWrap *>(u"entryForm.kinds"_s);
    if (!wrap)
        return;
    QList<QWidget *> chips;
    for (CalendarEntryKind k : enumMembers<CalendarEntryKind>) {
        auto *chip = new SelectorItem(SelectorItem::Shape::pill, label(k), k == m_kind, std::nullopt, 0);
        chip->setObjectName(u"entryForm.kind."_s + toApi(k));
        chip->setSelectable(true);
        chip->setOnTap([this, k] {
            // Tapping the chosen kind does nothing. Otherwise m_kind is set before the rebuild,
            // since the new chips take their selected state from it.
            if (k == m_kind)
                return;
            m_kind = k;
            renderKinds();
        });
        chips << chip;
    }
    wrap->setChips(chips);
}

void CalendarEntryFormScreen::showTimes()
{
    // All-day only leaves the time out of the display. m_start keeps it, so turning the switch off
    // again brings back the same hour.
    m_startField->setValue(m_allDay ? Fmt::date(m_start) : Fmt::dateTime(m_start), false);
    if (!m_endField)
        return;
    // A chosen end comes with an action that removes it; that resets m_end and calls this method
    // again, which then shows the text for an unset end.
    if (m_end)
        m_endField->setValue(Fmt::dateTime(*m_end), false, [this] {
            m_end.reset();
            showTimes();
        });
    else
        m_endField->setValue(u"Belirtilmedi (bir saat sayılır)"_s, true);
}

// Replaces the entries while keeping the chosen case where possible. The entry without a case is
// always at index 0. The case id is looked up in the item data; if it is missing, findData() gives
// -1 and the box goes to 0.
void CalendarEntryFormScreen::fillCases()
{
    const auto options = m_container.read(caseOptionsProvider);
    // Keeps the box from reporting the passing states between clear() and the final index.
    QSignalBlocker block(m_case);
    m_case->clear();
    m_case->addItem(u"Dosyaya bağlı değil"_s);
    if (options.isData())
        for (const CaseListItem &c : options.value()) {
            const QString text = caseText(c.fileNumber, c.clientName);
            m_case->addItem(text, QVariant::fromValue(c.id));
            // The box may be too narrow for the full text, so the tooltip repeats it.
            m_case->setItemData(m_case->count() - 1, text, Qt::ToolTipRole);
        }
    const int index = m_caseId ? m_case->findData(QVariant::fromValue(*m_caseId)) : 0;
    if (index < 0)
        m_caseId.reset(); // the list was replaced and no longer holds the case: none is chosen
    m_case->setCurrentIndex(std::max(index, 0));
}

QCoro::Task<> CalendarEntryFormScreen::pickStart()
{
    QPointer<CalendarEntryFormScreen> guard(this);
    const auto chosen = co_await pickDateTime(this, m_start, true);
    // No value means nothing was picked; the start then stays as it was.
    if (!guard || !chosen)
        co_return;
    m_start = *chosen;
    showTimes();
}

QCoro::Task<> CalendarEntryFormScreen::pickEnd()
{
    QPointer<CalendarEntryFormScreen> guard(this);
    // Without an end the picker opens one hour after the start, for example 11:00 for a start at
    // 10:00. This is only a proposal: m_end stays unset unless the user confirms.
    const QDateTime from = m_end ? *m_end : m_start.addSecs(3600);
    const auto chosen = co_await pickDateTime(this, from, true);
    if (!guard || !chosen)
        co_return;
    m_end = *chosen;
    showTimes();
}

// Takes a copy of the form as it stands. The title is trimmed, and blank location and note texts
// become null rather than empty strings. The start is passed with its time even for an all-day
// entry. No client is sent, as the form does not ask for one.
CalendarEntryInput CalendarEntryFormScreen::input() const
{
    CalendarEntryInput in;
    in.title = m_title->text().trimmed();
    in.description = m_note ? blankToNull(m_note->toPlainText()) : std::nullopt;
    in.kind = m_kind;
    in.ownerId = m_ownerId;
    in.startsAt = m_start;
    in.endsAt = m_end;
    in.isAllDay = m_allDay;
    in.location = blankToNull(m_location->text());
    in.caseId = m_caseId;
    in.clientId = std::nullopt;
    return in;
}

bool CalendarEntryFormScreen::validate()
{
    // Counted after trimming: " ab " has 2 characters and is refused, "abc" passes.
    const bool ok = m_title->text().trimmed().size() >= 3;
    m_title->setError(ok ? std::nullopt : std::optional<QString>(u"Başlık girin."_s));
    return ok;
}

// The common way in for the button and for Enter in the title and location fields. Enter does not
// go through the button, so the saving flag has to be tested here and not left to the button's
// busy state.
void CalendarEntryFormScreen::startSubmit()
{
    if (m_saving || isReadOnly())
        return;
    startDetached(submit(), u"Takvime eklenemedi: "_s);
}

QCoro::Task<> CalendarEntryFormScreen::submit()
{
    if (m_saving || isReadOnly() || !validate())
        co_return;
    QPointer<CalendarEntryFormScreen> guard(this);
    // Set before the first await, so an Enter handled while the request is running already finds
    // it.
    m_saving = true;
    m_submit->setBusy(true);
    ProviderContainer *c = &m_container;
    auto repo = m_container.read(calendarRepositoryProvider);
    // The form's values are fixed here; edits made during the request do not reach the entry being
    // sent.
    const CalendarEntryInput in = input();
    // The action carries a ContainerLink instead of a plain reference, because the request may
    // outlast the container.
    std::function<QCoro::Task<>()> action = [link = ContainerLink(*c), repo, in] { return addEntry(link, repo, in); };
    const bool ok = co_await runGuarded(this, action, u"Takvime eklendi."_s);
    if (!guard)
        co_return;
    // Done for success and failure alike. After a failure the form is usable again with its
    // contents unchanged.
    m_saving = false;
    m_submit->setBusy(false);
    if (!ok)
        co_return;
    // The form still holds the data that was just sent, so the tracker is released before the page
    // is left.
    m_changes->release();
    if (Router *router = Router::of(this); router && router->canPop())
        router->pop();
}

} // namespace kovnel
