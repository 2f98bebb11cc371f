/*
 * Builds the controls that edit a shared work filter, and the short list of moves offered for a
 * single work item. A filter is handled as a value: the button passes its copy to the sheet, the
 * sheet edits a draft and gives it back when the user applies or clears, and the button hands the
 * result to a callback. The strip of active filters takes a shorter path, since each of its chips
 * carries the complete filter that remains once that chip is removed. Quick actions turn an item's
 * status into rows, then run the chosen move through the repository and invalidate the work data.
 * The asynchronous steps expect widgets and the container to vanish while they wait, so they keep
 * copies or check again before going on.
 */
#include "app/features/work/work_filters.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/ui/dialogs.h"
#include "app/data/offline_controller.h"
#include "app/data/session_providers.h"
#include "app/data/team_providers.h"
#include "app/data/work_providers.h"
#include "app/features/work/work_style.h"
#include "app/routing/router.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

// The list is built once, on the first call, and lives until the program ends, so callers may hold
// the reference. Its order is the order of the sorting chips in the sheet, and a key is what gets
// stored in the filter's sort field.
const QList<WorkSortOption> &workSortOptions()
{
    static const QList<WorkSortOption> options{{u"due"_s, u"Teslim tarihi"_s},
                                               {u"priority"_s, u"Öncelik"_s},
                                               {u"updated"_s, u"Son hareket"_s},
                                               {u"created"_s, u"Yeni eklenen"_s}};
    return options;
}

// Starts from a default filter and carries over only scope and search, so the sort key and the
// closed-items switch also fall back to their defaults. A field added to the filter later is reset
// here unless it is copied explicitly.
WorkFilter clearedWorkFilter(const WorkFilter &filter)
{
    WorkFilter f;
    f.scope = filter.scope;
    f.search = filter.search;
    return f;
}

// Gives one chip for each narrowing field that is set, in a fixed order. Scope and sort produce
// none. Each chip stores the whole filter without its own condition, computed now from f: with a
// status and a priority set, the status chip's filter still has the priority, and the other way
// round.
std::vector<ActiveFilterChip> activeFilterChips(const WorkFilter &f)
{
    std::vector<ActiveFilterChip> out;
    if (f.status)
        out.push_back({u"status"_s, label(*f.status), statusTone(*f.status), f.copyWith({.clearStatus = true})});
    if (f.kind)
        out.push_back({u"kind"_s, label(*f.kind), WorkTones::accentInk, f.copyWith({.clearKind = true})});
    if (f.priority)
        out.push_back({u"priority"_s, label(*f.priority), priorityTone(*f.priority), f.copyWith({.clearPriority = true})});
    // The flags are optional, so the comparison with true leaves out both unset and an explicit
    // false. The sheet writes them as a pair, one true and the other false, which is why this chip
    // and the next one share clearFlags.
    if (f.overdue == true)
        out.push_back({u"overdue"_s, u"Gecikenler"_s, AppColors::danger, f.copyWith({.clearFlags = true})});
    if (f.dueToday == true)
        out.push_back({u"dueToday"_s, u"Bugün teslim"_s, WorkTones::accentInk, f.copyWith({.clearFlags = true})});
    if (f.assignedToId)
        out.push_back({u"assignee"_s, u"Kişi filtresi"_s, WorkTones::accentInk, f.copyWith({.clearAssignee = true})});
    if (f.includeClosed)
        out.push_back({u"closed"_s, u"Kapananlar dahil"_s, AppColors::faint, f.copyWith({.includeClosed = false})});
    // Removing the search stores an empty string instead of unsetting the field. The test here
    // treats unset and empty alike, so the chip is gone either way.
    if (f.search && !f.search->isEmpty())
        out.push_back({u"search"_s, u"\""_s + *f.search + u"\""_s, AppColors::faint, f.copyWith({.search = QString()})});
    return out;
}

// ---- WorkFilterButton -----------------------------------------------------------------------

WorkFilterButton::WorkFilterButton(ProviderContainer &container, WorkFilter filter, WorkFilterChanged onChanged,
                                   QWidget *parent)
    : Tappable(parent), m_container(container), m_filter(std::move(filter)), m_onChanged(std::move(onChanged))
{
    setObjectName(u"workFilterButton"_s);
    setToolTip(u"Filtreler"_s);
    const int n = badgeCount();
    setAccessibleName(n > 0 ? u"Filtreler (%1 etkin)"_s.arg(n) : u"Filtreler"_s);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setOnTap([this] { startDetached(openSheet(), u"Filtreler açılamadı: "_s); });
}

// Waits for the sheet and reports a filter only if one was chosen; a dismissed sheet leaves
// everything as it was.
QCoro::Task<> WorkFilterButton::openSheet()
{
    QPointer<WorkFilterButton> guard(this);
    ProviderContainer *c = &m_container;
    // Copied into the coroutine before it suspends, because this button may be gone when the sheet
    // closes. Nothing after the co_await may touch a member.
    const WorkFilterChanged onChanged = m_onChanged;
    const std::optional<WorkFilter> chosen = co_await openWorkFilterSheet(this, c, m_filter);
    // The board may have been rebuilt meanwhile; the callback replaces the shared filter, which
    // outlives this button.
    Q_UNUSED(guard);
    if (chosen && onChanged)
        onChanged(*chosen);
}

void WorkFilterButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box starts at (2, 4) so that the badge, drawn from the top edge, can overlap its upper
    // right corner without being cut off.
    const QRectF box = QRectF(2, 4, 38, 38);
    p.setPen(QPen(AppColors::line.resolved(), 1));
    p.setBrush(AppColors::surface.resolved());
    // Half a pixel inwards on each side puts the 1 px border on whole pixels: the left edge moves
    // from 2 to 2.5, so the line covers 2 to 3 instead of straddling two columns.
    kit::drawRoundedRect(p, box.adjusted(0.5, 0.5, -0.5, -0.5), 12);
    paintInteraction(p, box, 12, AppColors::ink.resolved());
    kit::paintIcon(p, WorkIcons::tune, box, 20, AppColors::ink.resolved());
    if (const int n = badgeCount(); n > 0) {
        const QRectF badge(width() - 20, 0, 18, 18);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::accent.resolved());
        p.drawEllipse(badge);
        p.setPen(AppColors::onPrimary.resolved());
        p.setFont(kit::styleFont(AppText::caption, 10.5, 800));
        p.drawText(badge, Qt::AlignCenter, QString::number(n));
    }
    if (showsFocusRing())
        kit::paintFocusRing(p, box, 12);
}

// ---- WorkFilterSheet ------------------------------------------------------------------------

namespace {

KitText *sheetSectionTitle(const QString &text)
{
    auto *t = new KitText(text, AppText::title);
    t->setContentsMargins(0, 0, 0, 0);
    return t;
}

QWidget *wrapOf(const QList<QWidget *> &chips, const QString &name)
{
    auto *box = new QWidget;
    box->setObjectName(name);
    auto *wrap = new WrapLayout(box, 8, 8);
    for (QWidget *c : chips)
        wrap->addWidget(c);
    return box;
}

QString userChoiceText(const UserSummary &u) { return u.fullName + u" · "_s + label(u.role); }

} // namespace

// The sheet works on its own draft, so nothing outside changes until it is accepted. It is rebuilt
// when the session changes, because the permission decides whether the person section exists.
WorkFilterSheet::WorkFilterSheet(ProviderContainer &container, WorkFilter initial, QWidget *context)
    : BottomSheet(context, u"workFilterSheet"_s), m_container(container), m_draft(std::move(initial))
{
    setWindowTitle(u"Filtreler"_s);
    container.watch(authControllerProvider, this, [this](const AuthState &) { rebuild(); });
    // The people are watched only when the user has the permission as the sheet opens; rebuild()
    // tests the same permission before it reads them. When the list arrives, the rebuild adds the
    // person section.
    if (container.read(authControllerProvider)->state().has(u"work.readAll"_s))
        container.watch(assignableUsersProvider, this, [this](const auto &) { rebuild(); });
}

// Every edit in the sheet goes through here: the draft is replaced as a whole and the controls are
// made anew from it, so no control has to be kept in step with another.
void WorkFilterSheet::change(WorkFilter next)
{
    m_draft = std::move(next);
    rebuild();
}

void WorkFilterSheet::finishWith(WorkFilter filter)
{
    // Must be stored before accept(), since the waiting opener reads chosen() once the dialog
    // reports Accepted.
    m_chosen = std::move(filter);
    accept();
}

// Discards all controls and creates them again from m_draft, so the draft is the only state that
// survives. Widget pointers from an earlier run must not be kept.
void WorkFilterSheet::rebuild()
{
    auto *scroll = findChild<QScrollArea *>(u"bottomSheetScroll"_s);
    // Remembered before the layout is emptied, because the shrinking content would pull the scroll
    // bar back towards the top.
    const int keep = scroll ? scroll->verticalScrollBar()->value() : 0;
    QVBoxLayout *col = body();
    clearLayout(col);

    auto *title = new KitText(u"Filtreler"_s, AppText::heading);
    col->addWidget(title);
    col->addSpacing(16);

    // Statuses.
    col->addWidget(sheetSectionTitle(u"Durum"_s));
    col->addSpacing(8);
    QList<QWidget *> chips;
    for (WorkStatus s : enumMembers<WorkStatus>) {
        // The handler captures whether the chip was chosen when it was built. Tapping a chosen
        // chip clears the field, and tapping another replaces the value, so at most one status is
        // set.
        const bool on = m_draft.status == s;
        auto *chip = new ToneChip(label(s), statusTone(s), ToneChip::Look::choice, on, std::nullopt, [this, s, on] {
            change(on ? m_draft.copyWith({.clearStatus = true}) : m_draft.copyWith({.status = s}));
        });
        chip->setObjectName(u"filter.status:"_s + toApi(s));
        chips << chip;
    }
    col->addWidget(wrapOf(chips, u"filter.statuses"_s));
    col->addSpacing(16);

    // Priorities.
    col->addWidget(sheetSectionTitle(u"Öncelik"_s));
    col->addSpacing(8);
    chips.clear();
    for (WorkPriority p : enumMembers<WorkPriority>) {
        const bool on = m_draft.priority == p;
        auto *chip = new ToneChip(label(p), priorityTone(p), ToneChip::Look::choice, on, std::nullopt, [this, p, on] {
            change(on ? m_draft.copyWith({.clearPriority = true}) : m_draft.copyWith({.priority = p}));
        });
        chip->setObjectName(u"filter.priority:"_s + toApi(p));
        chips << chip;
    }
    col->addWidget(wrapOf(chips, u"filter.priorities"_s));
    col->addSpacing(16);

    // Kinds, each with its icon and no tone of its own.
    col->addWidget(sheetSectionTitle(u"İş türü"_s));
    col->addSpacing(8);
    chips.clear();
    for (WorkKind k : enumMembers<WorkKind>) {
        const bool on = m_draft.kind == k;
        auto *chip = new ToneChip(label(k), WorkTones::accentInk, ToneChip::Look::choice, on, kindIcon(k), [this, k, on] {
            change(on ? m_draft.copyWith({.clearKind = true}) : m_draft.copyWith({.kind = k}));
        });
        chip->setObjectName(u"filter.kind:"_s + toApi(k));
        chips << chip;
    }
    col->addWidget(wrapOf(chips, u"filter.kinds"_s));
    col->addSpacing(16);

    // The person, only for those who see the whole office and once the people are known.
    const AuthState auth = m_container.read(authControllerProvider)->state();
    // The permission is read afresh on each rebuild, so the section disappears if a session change
    // takes the permission away.
    if (auth.has(u"work.readAll"_s)) {
        const auto users = m_container.read(assignableUsersProvider);
        if (users.isData() && !users.value().empty()) {
            col->addWidget(sheetSectionTitle(u"Kişi"_s));
            col->addSpacing(8);
            auto *box = new QComboBox;
            box->setObjectName(u"filter.assignee"_s);
            box->addItem(u"Herkes"_s);
            for (const UserSummary &u : users.value())
                box->addItem(userChoiceText(u), QVariant::fromValue(u.id));
            // Index 0 is the entry for everyone, which has no data. With three people the entries
            // are 0 to 3: no assignee gives 0, the second person gives 2, and an id that is not
            // listed gives -1. In that last case a fifth entry is added and selected at index 4,
            // so the active restriction stays visible.
            const int index = m_draft.assignedToId ? box->findData(QVariant::fromValue(*m_draft.assignedToId)) : 0;
            if (index < 0 && m_draft.assignedToId) {
                // Someone set by another screen who is not among the assignable people.
                box->addItem(u"Kişi "_s + QString::number(*m_draft.assignedToId), QVariant::fromValue(*m_draft.assignedToId));
                box->setCurrentIndex(box->count() - 1);
            } else {
                box->setCurrentIndex(std::max(index, 0));
            }
            // The activated signal comes only from the user's choice, not from setCurrentIndex, so
            // selecting the entry during a rebuild cannot start another one.
            connect(box, &QComboBox::activated, this, [this, box](int i) {
                // The entry for everyone was added without data, so its QVariant is invalid, and
                // that means no assignee.
                const QVariant v = box->itemData(i);
                change(v.isValid() ? m_draft.copyWith({.assignedToId = v.toLongLong()})
                                   : m_draft.copyWith({.clearAssignee = true}));
            });
            col->addWidget(box);
            col->addSpacing(16);
        }
    }

    // The three switches.
    auto addSwitch = [this, col](const QString &text, const QString &name, bool on, std::function<void(bool)> onChange) {
        auto *box = new QCheckBox(text);
        box->setObjectName(name);
        // Set before the signal is connected. In the other order, restoring a checked box would
        // emit toggled, change the draft and rebuild the sheet from within its own rebuild.
        box->setChecked(on);
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &QCheckBox::toggled, this, [onChange](bool v) { onChange(v); });
        col->addWidget(box);
        col->addSpacing(6);
    };
    // The two date switches exclude each other. With overdue on, switching on the second one
    // writes overdue false and dueToday true, and the rebuild then shows the first box unchecked.
    // Switching off the active one clears the flags instead of storing false.
    addSwitch(u"Sadece gecikenler"_s, u"filter.overdue"_s, m_draft.overdue == true, [this](bool v) {
        change(v ? m_draft.copyWith({.overdue = true, .dueToday = false}) : m_draft.copyWith({.clearFlags = true}));
    });
    addSwitch(u"Bugün teslim edilecekler"_s, u"filter.dueToday"_s, m_draft.dueToday == true, [this](bool v) {
        change(v ? m_draft.copyWith({.overdue = false, .dueToday = true}) : m_draft.copyWith({.clearFlags = true}));
    });
    addSwitch(u"Kapanan işleri de göster"_s, u"filter.includeClosed"_s, m_draft.includeClosed,
              [this](bool v) { change(m_draft.copyWith({.includeClosed = v})); });
    col->addSpacing(10);

    // Sorting: tapping the chosen key keeps it chosen.
    col->addWidget(sheetSectionTitle(u"Sıralama"_s));
    col->addSpacing(8);
    chips.clear();
    for (const WorkSortOption &o : workSortOptions()) {
        const QString key = o.key;
        auto *chip = new ToneChip(o.label, WorkTones::accentInk, ToneChip::Look::choice, m_draft.sort == key, std::nullopt,
                                  [this, key] { change(m_draft.copyWith({.sort = key})); });
        chip->setObjectName(u"filter.sort:"_s + key);
        chips << chip;
    }
    col->addWidget(wrapOf(chips, u"filter.sorts"_s));
    col->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    auto *clear = new QPushButton(u"Temizle"_s);
    clear->setObjectName(u"filter.clear"_s);
    clear->setProperty("kind", u"outlined"_s);
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter could press this
    // one and drop the user's choices. The apply button is set the same way.
    clear->setAutoDefault(false);
    // Clearing also closes the sheet and counts as a choice: the caller receives a filter holding
    // only the draft's scope and search.
    connect(clear, &QPushButton::clicked, this, [this] { finishWith(clearedWorkFilter(m_draft)); });
    auto *apply = new QPushButton(u"Uygula"_s);
    apply->setObjectName(u"filter.apply"_s);
    apply->setAutoDefault(false);
    connect(apply, &QPushButton::clicked, this, [this] { finishWith(m_draft); });
    buttons->addWidget(clear, 1);
    buttons->addWidget(apply, 1);
    col->addLayout(buttons);

    // The restore is queued because the scroll range follows the new content only after the layout
    // has run; set right away, the value could be clamped to the old, shorter range. Using scroll
    // as the context object drops the call if it is destroyed first.
    if (scroll)
        QMetaObject::invokeMethod(
            scroll, [scroll, keep] { scroll->verticalScrollBar()->setValue(keep); }, Qt::QueuedConnection);
}

// Returns the chosen filter, or nothing when the sheet was dismissed or destroyed while open.
QCoro::Task<std::optional<WorkFilter>> openWorkFilterSheet(QWidget *context, ProviderContainer *container,
                                                           WorkFilter initial)
{
    // A guarded pointer, since the sheet can be deleted during the wait, for instance together
    // with its parent. It is tested before the result is read.
    QPointer<WorkFilterSheet> sheet = new WorkFilterSheet(*container, std::move(initial), context);
    const int result = co_await openAndWait(sheet);
    std::optional<WorkFilter> chosen;
    if (sheet) {
        if (result == QDialog::Accepted)
            chosen = sheet->chosen();
        // Deletion is left to the event loop, so the sheet is not destroyed underneath code of its
        // own that may still be running.
        sheet->deleteLater();
    }
    co_return chosen;
}

// ---- WorkActiveFilters ----------------------------------------------------------------------

WorkActiveFilters::WorkActiveFilters(WorkFilter filter, WorkFilterChanged onChanged, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"workActiveFilters"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto chips = activeFilterChips(filter);
    if (chips.empty()) {
        // With no active filters the widget stays as an 8 px gap.
        setFixedHeight(8);
        return;
    }
    QList<QWidget *> widgets;
    for (const ActiveFilterChip &c : chips) {
        // Copied because the chip list is local to this constructor, while the tap handler lives
        // as long as the chip.
        const WorkFilter next = c.whenRemoved;
        auto *chip = new ToneChip(c.text, c.tone, ToneChip::Look::removable, false, std::nullopt,
                                  [onChanged, next] { onChanged(next); });
        chip->setObjectName(u"activeFilter:"_s + c.key);
        chip->setToolTip(u"Filtreyi kaldır"_s);
        widgets << chip;
    }
    auto *strip = new ChipStrip(widgets);
    layout->addWidget(strip);
}

// ---- quick actions --------------------------------------------------------------------------

std::vector<QuickMove> quickMovesFor(const WorkItem &item)
{
    std::vector<QuickMove> out;
    const WorkStatus s = item.status;
    if (s == WorkStatus::yeni || s == WorkStatus::beklemede)
        out.push_back({WorkIcons::play, u"İşe başla"_s, WorkStatus::devamEdiyor});
    if (s == WorkStatus::devamEdiyor)
        out.push_back({WorkIcons::pause, u"Beklemeye al"_s, WorkStatus::beklemede});
    // Approval changes only the wording. The requested target is the done status in both cases.
    if (s != WorkStatus::tamamlandi && s != WorkStatus::iptal && s != WorkStatus::incelemede)
        out.push_back({WorkIcons::check, item.requiresApproval ? u"Bitirdim, onaya gönder"_s : u"Bitirdim"_s,
                       WorkStatus::tamamlandi});
    return out;
}

namespace {

QWidget *quickHeader(const WorkItem &item)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new KitText(item.title, AppText::title.withSize(16));
    title->setMaxLines(2);
    title->setObjectName(u"quickTitle"_s);
    column->addWidget(title);
    auto *chip = new StatusChip(label(item.status), statusTone(item.status));
    column->addWidget(chip, 0, Qt::AlignLeft);
    return box;
}

// The move itself; the result tells whether the server answered (false: queued).
QCoro::Task<> quickMove(ContainerLink link, std::shared_ptr<WorkRepository> repo, WorkItem item, WorkStatus target,
                        std::shared_ptr<bool> sent)
{
    // If this throws, the steps below are skipped, so nothing is invalidated for a change that was
    // neither answered nor queued.
    const std::optional<WorkItemDetail> answer = co_await repo->changeStatus(item.id, target);
    *sent = answer.has_value();
    // Asked for again after the wait, because the container may be gone by then; the change itself
    // has already been made or queued.
    if (ProviderContainer *c = link.get()) {
        invalidateWorkData(*c, item.caseId, item.id);
        // Runs for queued changes too, so that the pending count takes in the one just added.
        co_await c->read(offlineProvider)->refreshPendingCount();
    }
}

} // namespace

// Offers the item's moves in a sheet, then runs the chosen one or opens the item. The item is
// taken by value because the coroutine outlives the call that started it.
QCoro::Task<> showWorkQuickActions(QWidget *context, ContainerLink link, WorkItem item)
{
    QPointer<QWidget> guard(context);
    const std::vector<QuickMove> moves = quickMovesFor(item);
    QList<SheetRow> rows;
    for (const QuickMove &m : moves)
        rows << SheetRow{m.label, std::nullopt, m.icon, KitColor(statusTone(m.target)), nullptr,
                         u"quick:"_s + toApi(m.target)};
    // Added last, so its index equals the number of moves. A new item has two moves at 0 and 1 and
    // this row at 2; a finished item has no moves, and this row is 0.
    rows << SheetRow{u"Detayı aç"_s, std::nullopt, WorkIcons::openInNew, std::nullopt, nullptr, u"quick:open"_s};
    const std::optional<int> chosen =
        co_await chooseFromSheet(context, item.title, quickHeader(item), rows, u"workQuickActions"_s);
    // Ends quietly if the sheet was dismissed or the widget that opened it has gone, as there is
    // then nowhere to navigate or show a message.
    if (!chosen || !guard)
        co_return;
    if (size_t(*chosen) == moves.size()) {
        if (Router *router = Router::of(guard))
            router->push(u"/work/"_s + QString::number(item.id));
        co_return;
    }
    ProviderContainer *container = link.get();
    if (!container)
        co_return;
    const QuickMove move = moves[size_t(*chosen)];
    auto repo = container->read(workRepositoryProvider);
    // Read before the move starts, since the container may not exist afterwards. It only selects
    // the wording of the message for a queued change.
    const bool persistent = container->read(offlineStorePersistentProvider);
    // The task returns no value, so this shared flag carries the outcome back. Shared ownership
    // keeps it valid for whichever side finishes last.
    auto sent = std::make_shared<bool>(false);
    const WorkStatus target = move.target;
    // The lambda is not a coroutine itself. It passes its captures by value to quickMove, whose
    // frame keeps them, so the running task does not depend on the lambda staying alive.
    std::function<QCoro::Task<>()> action = [link, repo, item, target, sent] {
        return quickMove(link, repo, item, target, sent);
    };
    const bool ok = co_await runGuarded(guard, action);
    // The success message needs both a completed move and a living widget. It then separates a
    // change the server confirmed from one waiting in the queue.
    if (ok && guard)
        showMessage(guard, *sent ? u"Durum güncellendi."_s : queuedChangeMessage(persistent));
}

} // namespace kovnel
