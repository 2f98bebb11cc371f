/*
 * Sorts work items into due-date groups and shows them as a filterable list of tiles with quick
 * actions. The board watches the session, the filter and the list providers; its controls write a
 * new filter to the provider, and the watchers then redraw the top or the list. Rows go through
 * WorkGroupList, which places each item in its group and can take further pages without making the
 * existing tiles again. A tile measures and paints itself from one cached layout, and tells a tap
 * from a long press by a flag shared between its mouse handlers and its tap callback.
 */
#include "app/features/work/work_board.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/data/session_providers.h"
#include "app/features/work/work_filters.h"
#include "app/features/work/work_style.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

// ---- grouping -------------------------------------------------------------------------------

const QStringList &workGroupNames()
{
    // The order here is the order on the screen. Whatever groupWith returns must stand in this
    // list, since groupWorkByDue uses its position as an index without checking for -1.
    static const QStringList names{u"Geciken"_s, u"Bugün"_s, u"Bu hafta"_s, u"Daha sonra"_s, u"Tarihsiz"_s,
                                   u"Tamamlanan"_s};
    return names;
}

namespace {

// Local midnight at the start of a day.
QDateTime startOfLocalDay(const QDate &day) { return day.startOfDay(); }

// Exclusive upper bounds of the "today" and "this week" groups. They are worked out once for a
// batch, so its items are all measured against the same midnights.
struct DueEdges {
    QDateTime tomorrow;
    QDateTime weekEnd;
};

DueEdges edgesAt(const QDateTime &now)
{
    // The day is taken in local time, so a UTC `now` gives the user's own date. At 14:00 on a
    // Wednesday, tomorrow is Thursday 00:00 and weekEnd is the next Wednesday 00:00: the week is
    // seven days from today, not a calendar week.
    const QDate today = now.toLocalTime().date();
    return {startOfLocalDay(today.addDays(1)), startOfLocalDay(today.addDays(7))};
}

// The order of the tests decides: a closed item counts as completed even when it is overdue or has
// no date, and an overdue one does not reach the date tests.
QString groupWith(const WorkItem &item, const DueEdges &edges)
{
    if (isClosedStatus(item.status))
        return u"Tamamlanan"_s;
    if (item.isOverdue)
        return u"Geciken"_s;
    if (!item.dueAt)
        return u"Tarihsiz"_s;
    // There is no lower bound, so an item whose time has passed but which isn't flagged overdue
    // still lands in today's group.
    if (*item.dueAt < edges.tomorrow)
        return u"Bugün"_s;
    if (*item.dueAt < edges.weekEnd)
        return u"Bu hafta"_s;
    return u"Daha sonra"_s;
}

} // namespace

QString workGroupOf(const WorkItem &item, const QDateTime &now) { return groupWith(item, edgesAt(now)); }

// Starts with one slot for each name, fills them in a single pass and drops the empty ones at the
// end. Items keep their incoming order within a group.
std::vector<WorkGroup> groupWorkByDue(const std::vector<WorkItem> &items, const QDateTime &now)
{
    const DueEdges edges = edgesAt(now);
    const QStringList &names = workGroupNames();
    std::vector<WorkGroup> groups(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i)
        groups[size_t(i)].name = names[i];
    for (const WorkItem &item : items)
        groups[size_t(names.indexOf(groupWith(item, edges)))].items.push_back(item);
    std::erase_if(groups, [](const WorkGroup &g) { return g.items.empty(); });
    return groups;
}

// ---- scopes and messages --------------------------------------------------------------------

const QList<WorkScopeOption> &workScopeOptions()
{
    static const QList<WorkScopeOption> options{
        {u"Bana verilen"_s, u"mine"_s}, {u"Verdiğim"_s, u"byme"_s}, {u"Tüm ofis"_s, u"all"_s}};
    return options;
}

QList<WorkScopeOption> offeredWorkScopes(const AuthState &auth)
{
    QList<WorkScopeOption> out;
    // Only the whole-office scope needs a permission; the other two are offered to everyone.
    for (const WorkScopeOption &o : workScopeOptions())
        if (o.value != u"all" || auth.has(u"work.readAll"_s))
            out << o;
    return out;
}

// Picks the tab to mark as selected. A stored scope that isn't offered, such as "all" without the
// permission, shows as "mine"; the filter itself isn't changed here.
QString shownWorkScope(const WorkFilter &filter, const QList<WorkScopeOption> &offered)
{
    for (const WorkScopeOption &o : offered)
        if (o.value == filter.scope)
            return o.value;
    return u"mine"_s;
}

QString emptyWorkBoardMessage(const WorkFilter &filter)
{
    // Filters and search text come before the scope, because then the empty list may be due to
    // them and "no open work" could be untrue.
    if (filter.activeFilterCount() >= 1 || (filter.search && !filter.search->isEmpty()))
        return u"Bu filtrelere uyan iş yok."_s;
    if (filter.scope == u"byme")
        return u"Kimseye açık iş vermediniz."_s;
    if (filter.scope == u"all")
        return u"Ofiste açık iş yok."_s;
    return u"Açık işiniz yok."_s;
}

// ---- WorkTile -------------------------------------------------------------------------------

namespace {

constexpr int kTilePadX = 15;
constexpr int kTilePadY = 13;
constexpr int kTileMark = 22;
constexpr int kTileGap = 12;

QFont tileTitleFont(bool struck)
{
    QFont f = kit::styleFont(AppText::title, 14.5, 700);
    f.setStrikeOut(struck);
    return f;
}
// Layout and painting take their fonts from these same functions, so text measured in layoutFor
// fits the rectangle it is later drawn in.
const QFont &tileCaseFont()
{
    static const QFont f = AppText::small.font();
    return f;
}
const QFont &tileDueFont()
{
    static const QFont f = kit::styleFont(AppText::caption, std::nullopt, 800);
    return f;
}
const QFont &tileTagFont()
{
    static const QFont f = AppText::tag.font();
    return f;
}
const QFont &tileWhoFont()
{
    static const QFont f = AppText::caption.font();
    return f;
}

// At most two lines; the second takes the rest of the text, cut with an ellipsis.
QStringList titleLines(const QString &text, const QFont &font, int width)
{
    QStringList out;
    // Without room there is nothing to wrap to, so the text comes back whole as a single line.
    if (width <= 0)
        return {text};
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // One line is already stored, so this is the second: it takes everything from its start to
        // the end of the text, with line breaks and runs of spaces turned into single spaces, and
        // the loop stops.
        if (out.size() == 1) {
            out << kit::elided(text.mid(line.textStart()).simplified(), font, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // At least one line is returned, so an empty title still takes up a line's height.
    if (out.isEmpty())
        out << QString();
    return out;
}

} // namespace

WorkTile::WorkTile(const WorkItem &item, bool showAssignee, bool showCaseLine, QWidget *parent)
    : Tappable(parent), m_item(item), m_showAssignee(showAssignee)
{
    setObjectName(u"workTile:"_s + QString::number(item.id));
    setAccessibleName(item.title);
    setCursor(Qt::PointingHandCursor);
    setToolTip(u"Açmak için tıklayın; hızlı işlemler için basılı tutun veya sağ tıklayın."_s);
    // The height follows from the width because the title and the small items wrap; the parent
    // layout asks heightForWidth for it.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Joins the parts that are present. With neither, m_caseLine stays empty and the layout
    // reserves no space for it.
    if (showCaseLine) {
        QStringList parts;
        if (item.caseFileNumber && !item.caseFileNumber->isEmpty())
            parts << *item.caseFileNumber;
        if (item.clientName && !item.clientName->isEmpty())
            parts << *item.clientName;
        m_caseLine = parts.join(u" · "_s);
    }
    // Letting go after a long press may also count as a tap. The flag set by longPress swallows
    // that tap, so the item doesn't open behind the quick actions.
    setOnTap([this] {
        if (m_longPressed) {
            m_longPressed = false;
            return;
        }
        if (m_onTap) {
            // Calls a copy, so the callable lives until it returns even if the call replaces the
            // actions or deletes the tile.
            const auto action = m_onTap;
            action();
        }
    });
}

bool WorkTile::isDimmed() const { return isClosedStatus(m_item.status); }

QStringList WorkTile::metaTexts() const
{
    QStringList out;
    // The lower limit of 200 lets a tile that has no real width yet answer too; the width affects
    // where the chunks stand, not their texts.
    for (const Chunk &c : layoutFor(std::max(width(), 200)).chunks)
        out << c.text;
    return out;
}

// Gives the measured layout for a width, from a small cache keyed by that width. Both sizing and
// painting use it, so they agree. The reference points into a cache slot that later misses can
// overwrite, so use it at once and don't keep it.
const WorkTile::Layout &WorkTile::layoutFor(int width) const
{
    for (const Layout &cached : m_layouts)
        if (cached.width == width)
            return cached;
    Layout l;
    l.width = width;
    const int x = kTilePadX + kTileMark + kTileGap;
    // The text starts at 15 + 22 + 12 = 49, right of the mark. A tile 360 wide leaves 360 - 49 -
    // 15 = 296 for it; the floor of 40 keeps the width positive on a very narrow tile.
    const int textWidth = std::max(40, width - x - kTilePadX);
    const QFont titleFont = tileTitleFont(isStruck());
    const qreal titleLine = QFontMetricsF(titleFont).height() * 1.12;
    l.title = titleLines(m_item.title, titleFont, textWidth);
    qreal y = kTilePadY;
    l.titleRect = QRectF(x, y, textWidth, titleLine * l.title.size());
    y += l.titleRect.height();
    if (!m_caseLine.isEmpty()) {
        y += 3;
        const qreal h = QFontMetricsF(tileCaseFont()).height() * 1.15;
        l.caseRect = QRectF(x, y, textWidth, h);
        y += h;
    }
    y += 6;

    // The wrapping line of small items.
    std::vector<Chunk> chunks;
    // The due text is added without a condition, so the line has at least one chunk. Tones are
    // kept as pointers and resolved at painting, so the cached layout holds no fixed colour. The
    // rectangles are filled in below.
    chunks.push_back({Fmt::relativeDue(m_item.dueAt), Chunk::due, m_item.isOverdue ? &AppColors::danger : &AppColors::muted, {}});
    if (m_item.priority == WorkPriority::acil)
        chunks.push_back({Fmt::upperTr(u"Acil"_s), Chunk::tag, &WorkTones::red, {}});
    else if (m_item.priority == WorkPriority::yuksek)
        chunks.push_back({Fmt::upperTr(u"Yüksek"_s), Chunk::tag, &WorkTones::violet, {}});
    if (m_item.status == WorkStatus::incelemede)
        chunks.push_back({Fmt::upperTr(u"Onayda"_s), Chunk::tag, &WorkTones::blue, {}});
    else if (m_item.status == WorkStatus::beklemede)
        chunks.push_back({Fmt::upperTr(u"Beklemede"_s), Chunk::tag, &WorkTones::violet, {}});
    if (m_showAssignee && !m_item.assignedTo.fullName.isEmpty())
        chunks.push_back({m_item.assignedTo.fullName, Chunk::assignee, &AppColors::muted, {}});
    // A tag is its text line plus 6 of padding. Tags and plain texts share the taller of the two
    // heights, so a row stays even whatever it holds.
    const qreal tagHeight = std::ceil(AppText::tag.lineHeightPixels()) + 6;
    const qreal lineHeight = std::max(tagHeight, QFontMetricsF(tileDueFont()).height());
    qreal cx = x;
    for (Chunk &c : chunks) {
        const QFont &font = c.kind == Chunk::due ? tileDueFont() : c.kind == Chunk::tag ? tileTagFont() : tileWhoFont();
        // The 16 is the tag's inner padding, 8 on either side, and must match the inset used when
        // the tag's text is painted. Plain texts get 1 spare pixel, because painting elides them
        // to this width.
        qreal w = QFontMetricsF(font).horizontalAdvance(c.text) + (c.kind == Chunk::tag ? 16 : 1);
        w = std::min<qreal>(w, textWidth);
        // Wraps when the chunk would pass the right edge. With x 49 and a text width of 296 the
        // edge is 345, so a chunk of 60 at 300 moves down. The first chunk of a row never wraps,
        // or one as wide as the row would leave an empty row above it.
        if (cx > x && cx + w > x + textWidth) {
            cx = x;
            y += lineHeight + 4;
        }
        c.rect = QRectF(cx, y, w, lineHeight);
        cx += w + 8;
    }
    y += lineHeight;
    l.chunks = std::move(chunks);
    l.height = int(std::ceil(y)) + kTilePadY;
    // The slots are reused in turn, so a new width replaces the layout stored longest ago.
    Layout &slot = m_layouts[size_t(m_nextLayout)];
    m_nextLayout = (m_nextLayout + 1) % int(m_layouts.size());
    slot = std::move(l);
    return slot;
}

int WorkTile::heightForWidth(int width) const { return layoutFor(width).height; }

// Runs when the hold timer fires. The flag is set before the action, so a release that arrives
// while the action is running already finds it.
void WorkTile::longPress()
{
    if (m_hold)
        m_hold->stop();
    m_longPressed = true;
    if (m_onLongPress) {
        const auto action = m_onLongPress;
        action();
    }
}

void WorkTile::mousePressEvent(QMouseEvent *e)
{
    // Every new press starts clean, so a flag left by an earlier long press can't swallow this
    // tap.
    m_longPressed = false;
    // The timer is made at the first press that needs it and then kept. Without a long-press
    // action or with another button no hold is timed.
    if (e->button() == Qt::LeftButton && m_onLongPress) {
        if (!m_hold) {
            m_hold = new QTimer(this);
            m_hold->setSingleShot(true);
            m_hold->setInterval(longPressMs);
            connect(m_hold, &QTimer::timeout, this, &WorkTile::longPress);
        }
        m_hold->start();
    }
    Tappable::mousePressEvent(e);
}

void WorkTile::mouseReleaseEvent(QMouseEvent *e)
{
    // A release before the interval ends is an ordinary tap, so the timer must stop before it can
    // open the quick actions.
    if (m_hold)
        m_hold->stop();
    // The base class goes first: a tap it reports from this release still has to see the flag,
    // which is cleared only afterwards.
    Tappable::mouseReleaseEvent(e);
    m_longPressed = false;
}

// Opens the quick actions at once. The hold timer is stopped so they don't open a second time, and
// m_longPressed is left alone because no tap has to be swallowed here.
void WorkTile::contextMenuEvent(QContextMenuEvent *e)
{
    if (m_hold)
        m_hold->stop();
    e->accept();
    if (m_onLongPress) {
        const auto action = m_onLongPress;
        action();
    }
}

void WorkTile::keyPressEvent(QKeyEvent *e)
{
    // The menu key and Shift+F10 open the quick actions, as a right click would.
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && (e->modifiers() & Qt::ShiftModifier))) {
        // The key is taken even when there is no action, so it doesn't travel on to the parent
        // widget.
        e->accept();
        if (m_onLongPress) {
            const auto action = m_onLongPress;
            action();
        }
        return;
    }
    Tappable::keyPressEvent(e);
}

void WorkTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintInteraction(p, rect(), 0, AppColors::ink.resolved());
    // Fades what is drawn from here on; the hover and press feedback above keeps its full
    // strength.
    if (isDimmed())
        p.setOpacity(0.65);
    const Layout &l = layoutFor(width());
    const bool closed = isClosedStatus(m_item.status);
    const QRectF mark(kTilePadX, kTilePadY, kTileMark, kTileMark);
    if (closed)
        kit::paintIcon(p, WorkIcons::checkCircle, mark, kTileMark, WorkTones::green.resolved());
    else
        kit::paintIcon(p, WorkIcons::openCircle, mark, kTileMark,
                       (m_item.isOverdue ? AppColors::danger : AppColors::faint).resolved());

    const QFont titleFont = tileTitleFont(isStruck());
    p.setFont(titleFont);
    p.setPen((closed ? AppColors::faint : AppColors::ink).resolved());
    // titleRect covers all title lines together, so its height is divided back into equal lines.
    const qreal lineH = l.title.isEmpty() ? 0 : l.titleRect.height() / l.title.size();
    for (int i = 0; i < l.title.size(); ++i)
        p.drawText(QRectF(l.titleRect.x(), l.titleRect.y() + i * lineH, l.titleRect.width(), lineH),
                   Qt::AlignLeft | Qt::AlignVCenter, l.title[i]);
    if (!m_caseLine.isEmpty()) {
        p.setFont(tileCaseFont());
        p.setPen(AppColors::muted.resolved());
        p.drawText(l.caseRect, Qt::AlignLeft | Qt::AlignVCenter, kit::elided(m_caseLine, tileCaseFont(), l.caseRect.width()));
    }
    for (const Chunk &c : l.chunks) {
        if (c.kind == Chunk::tag) {
            // Centres the tag in its row: in a row of 24 a tag of 20 starts 2 lower.
            const QRectF box = c.rect.adjusted(0, (c.rect.height() - (std::ceil(AppText::tag.lineHeightPixels()) + 6)) / 2, 0, 0);
            const QRectF tag(box.x(), box.y(), box.width(), std::ceil(AppText::tag.lineHeightPixels()) + 6);
            p.setPen(Qt::NoPen);
            p.setBrush(c.tone->withOpacity(0.12));
            kit::drawRoundedRect(p, tag, 6);
            p.setFont(tileTagFont());
            p.setPen(c.tone->resolved());
            p.drawText(tag.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, c.text);
            continue;
        }
        const QFont &font = c.kind == Chunk::due ? tileDueFont() : tileWhoFont();
        p.setFont(font);
        p.setPen(c.tone->resolved());
        p.drawText(c.rect, Qt::AlignLeft | Qt::AlignVCenter, kit::elided(c.text, font, c.rect.width()));
    }
    // Back to full opacity, so the focus ring is as clear on a faded tile as on any other.
    p.setOpacity(1);
    if (showsFocusRing())
        kit::paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), 12);
}

// ---- WorkGroupList --------------------------------------------------------------------------

namespace {

// The rounded surface of a group's rows, with a divider between each two; rows can be added.
class TileSurface final : public QWidget {
public:
    explicit TileSurface(QWidget *parent = nullptr) : QWidget(parent)
    {
        m_rows = new QVBoxLayout(this);
        // Keeps the rows inside the room for the shadow and 1 further in, clear of the edge line.
        // The spacing of 1 between rows is the gap the dividers are painted in.
        m_rows->setContentsMargins(kit::shadowRoom.left() + 1, kit::shadowRoom.top() + 1, kit::shadowRoom.right() + 1,
                                   kit::shadowRoom.bottom() + 1);
        m_rows->setSpacing(1);
    }
    void add(QWidget *row) { m_rows->addWidget(row); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF surface = QRectF(rect()).marginsRemoved(QMarginsF(kit::shadowRoom));
        kit::paintSoftShadow(p, surface, 20, AppColors::surface.resolved().alpha() == 255);
        p.setPen(AppColors::cardEdge.alpha() ? QPen(AppColors::cardEdge.resolved(), 1) : Qt::NoPen);
        p.setBrush(AppColors::surface.resolved());
        // The half-pixel inset puts the 1-pixel edge line on whole pixels, so it isn't smeared
        // over two.
        kit::drawRoundedRect(p, surface.adjusted(0.5, 0.5, -0.5, -0.5), 20);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::divider.resolved());
        // Stops before the last row, which has no divider below it. New rows need no extra work,
        // as the dividers are found from the layout at each painting.
        for (int i = 0; i + 1 < m_rows->count(); ++i) {
            const QWidget *w = m_rows->itemAt(i)->widget();
            if (!w)
                continue;
            // bottom() is the row's last pixel, so bottom() + 1 is the gap below it. The line
            // starts 15 in from the left and runs to the right edge.
            p.drawRect(QRect(int(surface.left()) + 15, w->geometry().bottom() + 1, int(surface.width()) - 15, 1));
        }
    }

private:
    QVBoxLayout *m_rows;
};

} // namespace

// What the list keeps for a group already on the screen. The widgets belong to their Qt parents;
// the struct itself belongs to WorkGroupList, which deletes it.
struct WorkGroupList::Group {
    QWidget *box = nullptr;
    KitText *count = nullptr;
    TileSurface *surface = nullptr;
    int size = 0;
};

WorkGroupList::WorkGroupList(ProviderContainer &container, const std::vector<WorkItem> &items, bool showAssignee,
                             bool showCaseLine, QWidget *parent)
    : QWidget(parent), m_container(container), m_showAssignee(showAssignee), m_showCaseLine(showCaseLine),
      m_now(QDateTime::currentDateTime())
{
    setObjectName(u"workGroupList"_s);
    // The day edges are fixed when the list is made. Rows added later by extend are grouped by the
    // same edges, even if midnight has passed in between.
    const DueEdges edges = edgesAt(m_now);
    m_tomorrow = edges.tomorrow;
    m_weekEnd = edges.weekEnd;
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(18);
    m_shown.reserve(items.size());
    for (const WorkItem &item : items)
        addRow(item);
}

WorkGroupList::~WorkGroupList()
{
    // Frees only the records; the boxes are child widgets and go with the list.
    for (auto &[name, g] : m_groups)
        delete g;
}

// Walks the column rather than the map, so the headings come in the order shown. Each is the
// upper-case name, a space and the number of rows.
QStringList WorkGroupList::groupHeadings() const
{
    QStringList out;
    for (int i = 0; i < m_column->count(); ++i)
        if (QWidget *w = m_column->itemAt(i)->widget())
            for (const auto &[name, g] : m_groups)
                if (g->box == w)
                    out << Fmt::upperTr(name) + u' ' + QString::number(g->size);
    return out;
}

// Returns the group's record and builds its box on first use, so a group without items has no
// heading.
WorkGroupList::Group &WorkGroupList::groupFor(const QString &name)
{
    if (auto it = m_groups.find(name); it != m_groups.end())
        return *it->second;
    auto *g = new Group;
    g->box = new QWidget;
    // This name is read back below to place later groups. The prefix has 10 characters, which is
    // what mid(10) cuts off, so change the two together.
    g->box->setObjectName(u"workGroup:"_s + name);
    auto *column = new QVBoxLayout(g->box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(4, 0, 4, 0);
    heading->setSpacing(8);
    const AdaptiveColor &tone = name == u"Geciken" ? AppColors::alert : AppColors::faint;
    auto *title = new KitText(Fmt::upperTr(name), AppText::overline.withColor(tone));
    title->setSingleLine(true);
    title->setObjectName(u"workGroupTitle"_s);
    heading->addWidget(title);
    g->count = new KitText(QStringLiteral("0"), AppText::overline.withColor(tone));
    g->count->setSingleLine(true);
    g->count->setObjectName(u"workGroupCount"_s);
    heading->addWidget(g->count);
    heading->addStretch(1);
    column->addLayout(heading);
    g->surface = new TileSurface;
    column->addWidget(g->surface);

    // Groups stand in their fixed order whatever order they appear in.
    const QStringList &order = workGroupNames();
    // The new box goes after the last one whose name comes earlier in the order. With "Geciken"
    // (0) and "Tarihsiz" (4) on the screen, "Bugün" (1) passes the first, stops short of the
    // second and goes in at 1.
    int at = 0;
    for (int i = 0; i < m_column->count(); ++i) {
        QWidget *w = m_column->itemAt(i)->widget();
        const QString other = w ? w->objectName().mid(10) : QString();
        if (order.indexOf(other) < order.indexOf(name))
            at = i + 1;
    }
    m_column->insertWidget(at, g->box);
    m_groups[name] = g;
    return *g;
}

void WorkGroupList::addRow(const WorkItem &item)
{
    Group &g = groupFor(groupWith(item, DueEdges{m_tomorrow, m_weekEnd}));
    ProviderContainer *c = &m_container;
    const qint64 id = item.id;
    auto *tile = new WorkTile(item, m_showAssignee, m_showCaseLine);
    // The callbacks can outlive the tile, as fresh data may replace the rows. The guarded pointer
    // turns null then, and both check it before use.
    QPointer<WorkTile> guard(tile);
    auto open = [guard, id] {
        if (Router *router = guard ? Router::of(guard) : nullptr)
            router->push(u"/work/"_s + QString::number(id));
    };
    auto quick = [guard, c, item] {
        if (!guard)
            return;
        // The sheet answers for the page, not the tile: fresh data may make the rows again
        // while it is open, and the move chosen still goes to this item.
        QWidget *page = Router::pageOf(guard);
        startDetached(showWorkQuickActions(page ? page : guard.data(), *c, item), u"Hızlı işlem yapılamadı: "_s);
    };
    tile->setActions(open, quick);
    g.surface->add(tile);
    ++g.size;
    g.count->setText(QString::number(g.size));
    // Keeps a copy of the item as shown; extend compares the next list with these copies.
    m_shown.push_back(item);
}

// Adds the new rows when the list starts with exactly the items shown, and otherwise changes
// nothing and returns false. With A, B shown, A, B, C adds C; B, C or a changed A makes the caller
// rebuild. The size is tested first because std::equal would read past the end of a shorter list.
bool WorkGroupList::extend(const std::vector<WorkItem> &items)
{
    if (items.size() < m_shown.size() || !std::equal(m_shown.begin(), m_shown.end(), items.begin()))
        return false;
    // Painting is held back while rows are added, so a whole page appears at once and not tile by
    // tile.
    setUpdatesEnabled(false);
    for (size_t i = m_shown.size(); i < items.size(); ++i)
        addRow(items[i]);
    setUpdatesEnabled(true);
    return true;
}

// ---- WorkBoard ------------------------------------------------------------------------------

WorkBoard::WorkBoard(ProviderContainer &container, QWidget *parent) : QWidget(parent), m_container(container)
{
    setObjectName(u"workBoard"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The top, the rows and the "more" line each have their own layout, so one can be cleared and
    // refilled without touching the others.
    m_top = new QVBoxLayout;
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(0);
    root->addLayout(m_top);
    root->addSpacing(10);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_body);
    m_more = new QVBoxLayout;
    m_more->setContentsMargins(0, 10, 0, 0);
    root->addLayout(m_more);

    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        // Condenses what the top needs from the session into a key: may create, may not read all,
        // user 42 gives "1042". Other session changes leave the key equal and don't rebuild the
        // controls.
        const QString key = QString::number(s.has(u"work.create"_s)) + QString::number(s.has(u"work.readAll"_s)) +
                            QString::number(s.user ? s.user->id : 0);
        if (key == m_rightsKey)
            return;
        m_rightsKey = key;
        renderTop();
    });
    // Redraws the controls alone; the rows follow through the watch on the list provider.
    container.watch(workFilterProvider, this, [this](const WorkFilter &) { renderTop(); });
    container.watch(workListProvider, this, [this](const auto &) { renderList(); });
}

void WorkBoard::setFilter(const WorkFilter &filter) { m_container.set(workFilterProvider, filter); }

// Builds the header, the scope tabs and the active filters anew from the current session and
// filter, so no control has to be updated in place.
void WorkBoard::renderTop()
{
    clearLayout(m_top);
    const AuthState auth = m_container.read(authControllerProvider)->state();
    const WorkFilter filter = m_container.read(workFilterProvider);
    auto onChanged = [this](const WorkFilter &f) { setFilter(f); };

    auto *header = new QWidget;
    header->setObjectName(u"workBoardHeader"_s);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *title = new KitText(u"İşler"_s, AppText::heading);
    title->setSingleLine(true);
    row->addWidget(title, 1);
    row->addWidget(new WorkFilterButton(m_container, filter, onChanged));
    if (auth.has(u"work.create"_s)) {
        auto *add = new AddButton(u"Yeni iş ata"_s, [this] {
            if (Router *router = Router::of(this))
                router->push(u"/work/new"_s);
        });
        add->setObjectName(u"workNew"_s);
        row->addWidget(add);
    }
    OgreticiHedefi::isaretle(header, u"ana.isler"_s);
    m_top->addWidget(header);
    m_top->addSpacing(12);

    const QList<WorkScopeOption> offered = offeredWorkScopes(auth);
    QList<SegmentItem<QString>> segments;
    for (const WorkScopeOption &o : offered)
        segments << SegmentItem<QString>{std::nullopt, o.label, o.value};
    auto *tabs = new SegmentTabs<QString>(segments, shownWorkScope(filter, offered), [this](const QString &scope) {
        // The filter is read again at the moment of the tap, so the new scope is set on the
        // current filter and not on the one these tabs were built with.
        const WorkFilter current = m_container.read(workFilterProvider);
        if (scope != current.scope)
            setFilter(current.copyWith({.scope = scope}));
    });
    tabs->setObjectName(u"workScopeTabs"_s);
    // The segments were made from `offered` in the same order, so an index fits both lists.
    for (int i = 0; i < tabs->items().size(); ++i)
        tabs->items()[i]->setObjectName(u"workScope:"_s + offered[i].value);
    m_top->addWidget(tabs);
    m_top->addSpacing(10);
    m_top->addWidget(new WorkActiveFilters(filter, onChanged));
}

// Shows one of four states: error, placeholders, empty message or rows. The "more" line is cleared
// before any of them and comes back only below rows.
void WorkBoard::renderList()
{
    auto controller = m_container.read(workListProvider);
    const auto state = controller->state();
    const WorkFilter filter = m_container.read(workFilterProvider);
    clearLayout(m_more);

    // The pointers are reset along with the widgets, because a set m_list is taken below to mean
    // that rows are on the screen.
    auto clearBody = [this] {
        clearLayout(m_body);
        m_list = nullptr;
        m_placeholder = nullptr;
    };
    if (state.isError()) {
        clearBody();
        // Forgets the filter of the removed rows, so that m_shownFilter doesn't stand for rows
        // that are gone.
        m_shownFilter.reset();
        auto *error = new ErrorView(state.errorMessage(), [this] { m_container.invalidate(workListProvider); });
        error->setObjectName(u"workError"_s);
        m_body->addWidget(error);
        return;
    }
    if (!state.hasData()) {
        // A reload of the same query keeps the rows until it answers; a new query shows placeholders.
        if (m_list && m_shownFilter == filter)
            return;
        clearBody();
        m_shownFilter.reset();
        auto *skeletons = new QWidget;
        skeletons->setObjectName(u"workSkeletons"_s);
        auto *column = new QVBoxLayout(skeletons);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        for (int i = 0; i < 4; ++i)
            column->addWidget(new SkeletonCard(1));
        m_placeholder = skeletons;
        m_body->addWidget(skeletons);
        return;
    }
    const ListState<WorkItem> &list = state.value();
    if (list.items.empty()) {
        clearBody();
        m_shownFilter = filter;
        auto *text = new KitText(emptyWorkBoardMessage(filter), AppText::body.withColor(AppColors::muted));
        text->setAlignment(Qt::AlignHCenter);
        text->setMaxLines(3);
        text->setObjectName(u"workEmptyText"_s);
        auto *card = new AppCard(text, AppCardOptions{.padding = {20, 28, 20, 28}});
        card->setObjectName(u"workEmpty"_s);
        m_placeholder = card;
        m_body->addWidget(card);
        return;
    }
    // In the user's own scope the assignee would be the same on each tile, so it is left out.
    const bool showAssignee = filter.scope != u"mine";
    // Keeps the tiles when the filter is unchanged and the new list continues the one shown, as
    // after loading a page. The tests run left to right, so extend is called only on an existing
    // list with the same filter; in any other case the list is made anew.
    if (!(m_list && m_shownFilter == filter && m_list->extend(list.items))) {
        clearBody();
        m_list = new WorkGroupList(m_container, list.items, showAssignee, true);
        m_body->addWidget(m_list);
    }
    m_shownFilter = filter;
    if (list.loadingMore) {
        auto *spinner = new KitSpinner(22, 2.5);
        spinner->setObjectName(u"workLoadingMore"_s);
        m_more->addWidget(spinner, 0, Qt::AlignHCenter);
    } else if (list.hasNextPage) {
        // With 120 in total and 50 loaded the button says 70. The count can fall behind the loaded
        // rows, and a negative difference is shown as 0.
        const qint64 left = list.totalCount - qint64(list.items.size());
        auto *more = new QPushButton(u"Daha fazla göster ("_s + QString::number(std::max<qint64>(left, 0)) + u")"_s);
        more->setObjectName(u"workMore"_s);
        more->setProperty("kind", u"text"_s);
        more->setCursor(Qt::PointingHandCursor);
        // The button holds the controller weakly: it doesn't keep it alive, and a click after the
        // controller is gone does nothing.
        std::weak_ptr<WorkListController> weak = controller;
        connect(more, &QPushButton::clicked, this, [weak] {
            if (auto c = weak.lock())
                startDetached(c->loadMore(), u"Daha fazla iş yüklenemedi: "_s);
        });
        m_more->addWidget(more, 0, Qt::AlignHCenter);
    }
}

// ---- WorkBoardPage --------------------------------------------------------------------------

WorkBoardPage::WorkBoardPage(ProviderContainer &container, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"workBoardPage"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KitScrollArea;
    scroll->setObjectName(u"workBoardScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scrolled widget is resized with the viewport, so the text wraps to the width at hand
    // instead of scrolling sideways.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(scroll);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(24, 22, 24, 96);
    m_board = new WorkBoard(container);
    col->addWidget(m_board);
    // Takes up the spare height, so a short list stays at the top of the page.
    col->addStretch(1);
    scroll->setWidget(new ContentWidth(column, 900));
}

} // namespace kovnel
