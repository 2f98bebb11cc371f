#pragma once

// The companions of the work board that narrow and act on the shared work list without opening
// an item: the filter button and its sheet, the chips of the active filters, and the quick
// status moves of a row.

#include "app/core/app_icon.h"
#include "app/core/container_link.h"
#include "app/core/provider.h"
#include "app/data/work_repository.h"
#include "app/features/work/work_sheet.h"
#include "app/widgets/kit_base.h"

#include <QCoroTask>
#include <QList>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QCheckBox;

namespace kovnel {

using WorkFilterChanged = std::function<void(const WorkFilter &)>;

struct WorkSortOption {
    QString key;
    QString label;
};
// "due", "priority", "updated", "created" with their chip texts, in the order shown.
const QList<WorkSortOption> &workSortOptions();

// What "Temizle" leaves of a filter: its scope and search, nothing else.
WorkFilter clearedWorkFilter(const WorkFilter &filter);

// One chip of the active filters: its text, its tone and the filter a tap on it gives.
struct ActiveFilterChip {
    QString key; // "status", "kind", "priority", "overdue", "dueToday", "assignee", "closed", "search"
    QString text;
    KitColor tone;
    WorkFilter whenRemoved;
};
std::vector<ActiveFilterChip> activeFilterChips(const WorkFilter &filter);

// The small square button with the count of active filters; it opens the filter sheet and hands
// the applied or cleared filter to onChanged (nothing when the sheet is dismissed).
class WorkFilterButton : public Tappable {
    Q_OBJECT
public:
    WorkFilterButton(ProviderContainer &container, WorkFilter filter, WorkFilterChanged onChanged,
                     QWidget *parent = nullptr);
    int badgeCount() const { return m_filter.activeFilterCount(); }
    QSize sizeHint() const override { return {44, 44}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<> openSheet();
    ProviderContainer &m_container;
    WorkFilter m_filter;
    WorkFilterChanged m_onChanged;
};

// The filter sheet: edits a working copy of the filter; closes with a filter ("Uygula",
// "Temizle") or with none (dismissed).
class WorkFilterSheet : public BottomSheet {
    Q_OBJECT
public:
    WorkFilterSheet(ProviderContainer &container, WorkFilter initial, QWidget *context);
    const WorkFilter &draft() const { return m_draft; }
    // The filter the sheet closed with; none while open or when dismissed.
    const std::optional<WorkFilter> &chosen() const { return m_chosen; }

private:
    void rebuild();
    void change(WorkFilter next);
    void finishWith(WorkFilter filter);

    ProviderContainer &m_container;
    WorkFilter m_draft;
    std::optional<WorkFilter> m_chosen;
};

// Opens the filter sheet over the context's window; the filter it closed with, or none.
QCoro::Task<std::optional<WorkFilter>> openWorkFilterSheet(QWidget *context, ProviderContainer *container,
                                                           WorkFilter initial);

// The row of removable chips for the active parts of a filter; an 8 px gap without any.
class WorkActiveFilters : public QWidget {
    Q_OBJECT
public:
    WorkActiveFilters(WorkFilter filter, WorkFilterChanged onChanged, QWidget *parent = nullptr);
};

// A status move offered on a row: its icon, its text and the status it moves to.
struct QuickMove {
    AppIcon icon;
    QString label;
    WorkStatus target;
};
// By the row's status alone (a row carries no abilities; the server judges the move).
std::vector<QuickMove> quickMovesFor(const WorkItem &item);

// The quick-action sheet of a row; carries out the chosen move as a queueable change. Returns
// when the sheet is closed and the move, if any, has finished.
QCoro::Task<> showWorkQuickActions(QWidget *context, ContainerLink container, WorkItem item);

} // namespace kovnel
