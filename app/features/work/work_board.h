#pragma once

// The work board: the office's to-do list of work items, grouped by how urgent their due date is.

#include "app/core/provider.h"
#include "app/data/auth_controller.h"
#include "app/data/work_providers.h"
#include "app/widgets/kit_base.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <vector>

class QVBoxLayout;

namespace kovnel {

class KitText;

// One due group: its name and its items in the server's order.
struct WorkGroup {
    QString name;
    std::vector<WorkItem> items;
    bool operator==(const WorkGroup &) const = default;
};

// The six group names in their fixed order.
const QStringList &workGroupNames();
// The group an item belongs to at the local time `now`. Days are local calendar days, so a day
// that is 23 or 25 hours long (a clock change) still ends at its own midnight.
QString workGroupOf(const WorkItem &item, const QDateTime &now);
// The non-empty groups, in the fixed order; items keep their order within a group.
std::vector<WorkGroup> groupWorkByDue(const std::vector<WorkItem> &items, const QDateTime &now);

struct WorkScopeOption {
    QString label;
    QString value;
};
// "Bana verilen" (mine), "Verdiğim" (byme), "Tüm ofis" (all).
const QList<WorkScopeOption> &workScopeOptions();
// The scopes a user is offered: "Tüm ofis" only with "work.readAll".
QList<WorkScopeOption> offeredWorkScopes(const AuthState &auth);
// The tab shown selected: the filter's scope when offered, else "mine" (the filter is left as it is).
QString shownWorkScope(const WorkFilter &filter, const QList<WorkScopeOption> &offered);
// The message of an empty board.
QString emptyWorkBoardMessage(const WorkFilter &filter);

// One work row: state mark, title, case line, due text, tags and, when asked, the assignee.
// Painted as one control (a board holds thousands of rows). A tap runs onTap; a long press, the
// context menu or the menu key runs onLongPress.
class WorkTile : public Tappable {
    Q_OBJECT
public:
    static constexpr int longPressMs = 550;
    WorkTile(const WorkItem &item, bool showAssignee, bool showCaseLine, QWidget *parent = nullptr);
    const WorkItem &item() const { return m_item; }
    void setActions(std::function<void()> onTap, std::function<void()> onLongPress)
    {
        m_onTap = std::move(onTap);
        m_onLongPress = std::move(onLongPress);
    }
    // A closed item is drawn at 65 % opacity; a completed one's title is struck through.
    bool isDimmed() const;
    bool isStruck() const { return m_item.status == WorkStatus::tamamlandi; }
    QString caseLine() const { return m_caseLine; }
    // The small items under the title, in order: the due text, the tags, the assignee.
    QStringList metaTexts() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }
    QSize minimumSizeHint() const override { return {120, heightForWidth(120)}; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    struct Chunk {
        QString text;
        enum Kind { due, tag, assignee } kind;
        const AdaptiveColor *tone;
        QRectF rect;
    };
    struct Layout {
        int width = -1;
        QStringList title;
        QRectF titleRect;
        QRectF caseRect;
        std::vector<Chunk> chunks;
        int height = 0;
    };
    const Layout &layoutFor(int width) const;
    void longPress();

    WorkItem m_item;
    QString m_caseLine;
    bool m_showAssignee;
    std::function<void()> m_onTap;
    std::function<void()> m_onLongPress;
    QTimer *m_hold = nullptr; // made at the first press: most rows are never pressed
    bool m_longPressed = false;
    // Layouts of the last few widths asked for: a layout pass asks for more than one (with and
    // without the scroll bar) and must not redo the text of thousands of rows each time.
    mutable std::array<Layout, 3> m_layouts;
    mutable int m_nextLayout = 0;
};

// The grouped list: a header per group (its name in capitals and its count) over the group's
// rows on one surface. Rows open the item; a long press opens its quick actions.
class WorkGroupList : public QWidget {
    Q_OBJECT
public:
    WorkGroupList(ProviderContainer &container, const std::vector<WorkItem> &items, bool showAssignee,
                  bool showCaseLine, QWidget *parent = nullptr);
    ~WorkGroupList() override;
    // Shows a longer list of which the shown items are the beginning (the next page arrived):
    // only the new rows are built. False when `items` does not begin with the shown ones.
    bool extend(const std::vector<WorkItem> &items);
    int rowCount() const { return int(m_shown.size()); }
    QStringList groupHeadings() const;

private:
    struct Group;
    Group &groupFor(const QString &name);
    void addRow(const WorkItem &item);

    ProviderContainer &m_container;
    bool m_showAssignee;
    bool m_showCaseLine;
    // The group edges, taken once when the list is made.
    QDateTime m_now;
    QDateTime m_tomorrow;
    QDateTime m_weekEnd;
    std::vector<WorkItem> m_shown;
    QVBoxLayout *m_column;
    std::map<QString, Group *> m_groups;
};

// The board: title, filter button and "Yeni iş ata", scope tabs, active filter chips and the
// grouped list with its paging. It keeps no state: everything comes from the shared work
// filter and list. It lays all rows out at full height; the page around it scrolls.
class WorkBoard : public QWidget {
    Q_OBJECT
public:
    explicit WorkBoard(ProviderContainer &container, QWidget *parent = nullptr);
    WorkGroupList *groupList() const { return m_list; }

private:
    void renderTop();
    void renderList();
    void setFilter(const WorkFilter &filter);

    ProviderContainer &m_container;
    QVBoxLayout *m_top = nullptr;
    QVBoxLayout *m_body = nullptr;
    QVBoxLayout *m_more = nullptr;
    QPointer<WorkGroupList> m_list;
    QPointer<QWidget> m_placeholder;
    // The filter of the rows shown: a reload of the same query keeps them until it answers.
    std::optional<WorkFilter> m_shownFilter;
    QString m_rightsKey;
};

// The board on a page of its own that scrolls.
class WorkBoardPage : public QWidget {
    Q_OBJECT
public:
    explicit WorkBoardPage(ProviderContainer &container, QWidget *parent = nullptr);
    WorkBoard *board() const { return m_board; }

private:
    WorkBoard *m_board;
};

} // namespace kovnel
