#include "app/features/work/work_board.h"

#include "app/core/async.h"
#include "app/core/fmt.h"
#include "app/data/session_providers.h"
#include "app/features/work/work_filters.h"
#include "app/features/work/work_style.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QContextMenuEvent>
#include <QGraphicsOpacityEffect>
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
    static const QStringList names{u"Geciken"_s, u"Bugün"_s, u"Bu hafta"_s, u"Daha sonra"_s, u"Tarihsiz"_s,
                                   u"Tamamlanan"_s};
    return names;
}

namespace {

// Local midnight at the start of a day.
QDateTime startOfLocalDay(const QDate &day) { return day.startOfDay(); }

struct DueEdges {
    QDateTime tomorrow;
    QDateTime weekEnd;
};

DueEdges edgesAt(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    return {startOfLocalDay(today.addDays(1)), startOfLocalDay(today.addDays(7))};
}

QString groupWith(const WorkItem &item, const DueEdges &edges)
{
    if (isClosedStatus(item.status))
        return u"Tamamlanan"_s;
    if (item.isOverdue)
        return u"Geciken"_s;
    if (!item.dueAt)
        return u"Tarihsiz"_s;
    if (*item.dueAt < edges.tomorrow)
        return u"Bugün"_s;
    if (*item.dueAt < edges.weekEnd)
        return u"Bu hafta"_s;
    return u"Daha sonra"_s;
}

} // namespace

QString workGroupOf(const WorkItem &item, const QDateTime &now) { return groupWith(item, edgesAt(now)); }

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
    for (const WorkScopeOption &o : workScopeOptions())
        if (o.value != u"all" || auth.has(u"work.readAll"_s))
            out << o;
    return out;
}

QString shownWorkScope(const WorkFilter &filter, const QList<WorkScopeOption> &offered)
{
    for (const WorkScopeOption &o : offered)
        if (o.value == filter.scope)
            return o.value;
    return u"mine"_s;
}

QString emptyWorkBoardMessage(const WorkFilter &filter)
{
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

// The row's title: at most two lines, the last cut with an ellipsis, struck through when asked.
class TileTitle final : public QWidget {
public:
    TileTitle(const QString &text, const AdaptiveColor &color, bool struck, QWidget *parent = nullptr)
        : QWidget(parent), m_text(text), m_color(color), m_font(kit::styleFont(AppText::title, 14.5, 700))
    {
        m_font.setStrikeOut(struck);
        setObjectName(u"workTileTitle"_s);
        setAccessibleName(text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    QString text() const { return m_text; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qCeil(lineHeight() * linesFor(width).size()); }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    QSize minimumSizeHint() const override { return {40, qCeil(lineHeight())}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(m_font);
        p.setPen(m_color.resolved());
        const QStringList lines = linesFor(width());
        const qreal h = lineHeight();
        for (int i = 0; i < lines.size(); ++i)
            p.drawText(QRectF(0, i * h, width(), h), Qt::AlignLeft | Qt::AlignVCenter, lines[i]);
    }

private:
    qreal lineHeight() const { return QFontMetricsF(m_font).height() * 1.12; }
    QStringList linesFor(int width) const
    {
        QStringList out;
        if (width <= 0)
            return {m_text};
        QTextLayout layout(m_text, m_font);
        layout.beginLayout();
        int start = 0;
        while (true) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            if (out.size() == 1) {
                // The second line takes the rest of the text, cut to fit.
                out << kit::elided(m_text.mid(line.textStart()).simplified(), m_font, width);
                break;
            }
            out << m_text.mid(line.textStart(), line.textLength()).trimmed();
            start = line.textStart() + line.textLength();
        }
        layout.endLayout();
        Q_UNUSED(start);
        if (out.isEmpty())
            out << QString();
        return out;
    }
    QString m_text;
    const AdaptiveColor &m_color;
    QFont m_font;
};

} // namespace

WorkTile::WorkTile(const WorkItem &item, std::function<void()> onTap, std::function<void()> onLongPress,
                   bool showAssignee, bool showCaseLine, const QDateTime &now, QWidget *parent)
    : Tappable(parent), m_item(item), m_onTap(std::move(onTap)), m_onLongPress(std::move(onLongPress))
{
    setObjectName(u"workTile:"_s + QString::number(item.id));
    setAccessibleName(item.title);
    setCursor(Qt::PointingHandCursor);
    setToolTip(u"Açmak için tıklayın; hızlı işlemler için basılı tutun veya sağ tıklayın."_s);
    const bool closed = isClosedStatus(item.status);
    setOnTap([this] {
        if (m_longPressed) {
            m_longPressed = false;
            return;
        }
        if (m_onTap)
            m_onTap();
    });
    m_hold.setSingleShot(true);
    m_hold.setInterval(longPressMs);
    connect(&m_hold, &QTimer::timeout, this, &WorkTile::longPress);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(15, 13, 15, 13);
    row->setSpacing(12);
    KitIcon *mark = closed ? new KitIcon(WorkIcons::checkCircle, 22, WorkTones::green)
                           : new KitIcon(WorkIcons::openCircle, 22, item.isOverdue ? AppColors::danger : AppColors::faint);
    mark->setObjectName(u"workTileMark"_s);
    kit::markDecorative(mark);
    row->addWidget(mark, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new TileTitle(item.title, closed ? AppColors::faint : AppColors::ink,
                                    item.status == WorkStatus::tamamlandi));
    if (showCaseLine) {
        QStringList parts;
        if (item.caseFileNumber && !item.caseFileNumber->isEmpty())
            parts << *item.caseFileNumber;
        if (item.clientName && !item.clientName->isEmpty())
            parts << *item.clientName;
        if (!parts.isEmpty()) {
            auto *caseLine = new KitText(parts.join(u" · "_s), AppText::small);
            caseLine->setObjectName(u"workTileCase"_s);
            caseLine->setMaxLines(1);
            column->addWidget(caseLine);
        }
    }
    auto *meta = new QWidget;
    meta->setObjectName(u"workTileMeta"_s);
    auto *wrap = new WrapLayout(meta, 8, 4);
    auto *due = new KitText(Fmt::relativeDue(item.dueAt),
                            AppText::caption.withWeight(800).withColor(item.isOverdue ? AppColors::danger : AppColors::muted));
    due->setObjectName(u"workTileDue"_s);
    due->setSingleLine(true);
    wrap->addWidget(due);
    auto tag = [wrap](const QString &text, const AdaptiveColor &tone, const QString &name) {
        auto *t = new AppTag(text, tone, tone.withOpacity(0.12), true);
        t->setObjectName(name);
        wrap->addWidget(t);
    };
    if (item.priority == WorkPriority::acil)
        tag(u"Acil"_s, WorkTones::red, u"workTileTag:acil"_s);
    else if (item.priority == WorkPriority::yuksek)
        tag(u"Yüksek"_s, WorkTones::violet, u"workTileTag:yuksek"_s);
    if (item.status == WorkStatus::incelemede)
        tag(u"Onayda"_s, WorkTones::blue, u"workTileTag:onayda"_s);
    else if (item.status == WorkStatus::beklemede)
        tag(u"Beklemede"_s, WorkTones::violet, u"workTileTag:beklemede"_s);
    if (showAssignee) {
        auto *who = new KitText(item.assignedTo.fullName, AppText::caption.withColor(AppColors::muted));
        who->setObjectName(u"workTileAssignee"_s);
        who->setSingleLine(true);
        wrap->addWidget(who);
    }
    column->addWidget(meta);
    row->addLayout(column, 1);
    Q_UNUSED(now);

    if (closed) {
        auto *fade = new QGraphicsOpacityEffect(this);
        fade->setOpacity(0.65);
        setGraphicsEffect(fade);
    }
}

bool WorkTile::isDimmed() const
{
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(graphicsEffect());
    return fade && fade->opacity() < 1;
}

void WorkTile::longPress()
{
    m_hold.stop();
    m_longPressed = true;
    if (m_onLongPress) {
        const auto action = m_onLongPress;
        action();
    }
}

void WorkTile::mousePressEvent(QMouseEvent *e)
{
    m_longPressed = false;
    if (e->button() == Qt::LeftButton)
        m_hold.start();
    Tappable::mousePressEvent(e);
}

void WorkTile::mouseReleaseEvent(QMouseEvent *e)
{
    m_hold.stop();
    Tappable::mouseReleaseEvent(e);
    m_longPressed = false;
}

void WorkTile::contextMenuEvent(QContextMenuEvent *e)
{
    m_hold.stop();
    e->accept();
    if (m_onLongPress) {
        const auto action = m_onLongPress;
        action();
    }
}

void WorkTile::keyPressEvent(QKeyEvent *e)
{
    // The menu key and Shift+F10 open the quick actions, as a right click would.
    if (e->key() == Qt::Key_Menu || (e->key() == Qt::Key_F10 && e->modifiers() & Qt::ShiftModifier)) {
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
        kit::paintSoftShadow(p, surface, 20);
        p.setPen(AppColors::cardEdge.alpha() ? QPen(AppColors::cardEdge.resolved(), 1) : Qt::NoPen);
        p.setBrush(AppColors::surface.resolved());
        p.drawRoundedRect(surface.adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::divider.resolved());
        for (int i = 0; i + 1 < m_rows->count(); ++i) {
            const QWidget *w = m_rows->itemAt(i)->widget();
            if (!w)
                continue;
            p.drawRect(QRect(int(surface.left()) + 15, w->geometry().bottom() + 1, int(surface.width()) - 15, 1));
        }
    }

private:
    QVBoxLayout *m_rows;
};

} // namespace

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
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(18);
    m_shown.reserve(items.size());
    for (const WorkItem &item : items)
        addRow(item);
}

WorkGroupList::~WorkGroupList()
{
    for (auto &[name, g] : m_groups)
        delete g;
}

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

WorkGroupList::Group &WorkGroupList::groupFor(const QString &name)
{
    if (auto it = m_groups.find(name); it != m_groups.end())
        return *it->second;
    auto *g = new Group;
    g->box = new QWidget;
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
    Group &g = groupFor(groupWith(item, edgesAt(m_now)));
    ProviderContainer *c = &m_container;
    const qint64 id = item.id;
    auto *tile = new WorkTile(
        item, nullptr, nullptr, m_showAssignee, m_showCaseLine, m_now);
    QPointer<WorkTile> guard(tile);
    auto open = [guard, id] {
        if (Router *router = guard ? Router::of(guard) : nullptr)
            router->push(u"/work/"_s + QString::number(id));
    };
    auto quick = [guard, c, item] {
        if (guard)
            startDetached(showWorkQuickActions(guard, c, item), u"Hızlı işlem yapılamadı: "_s);
    };
    tile->setActions(open, quick);
    g.surface->add(tile);
    ++g.size;
    g.count->setText(QString::number(g.size));
    m_shown.push_back(item);
}

bool WorkGroupList::extend(const std::vector<WorkItem> &items)
{
    if (items.size() < m_shown.size() || !std::equal(m_shown.begin(), m_shown.end(), items.begin()))
        return false;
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
    m_top = new QVBoxLayout;
    m_top->setContentsMargins(0, 0, 0, 0);
    m_top->setSpacing(0);
    root->addLayout(m_top);
    root->addSpacing(8);
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_body);
    m_more = new QVBoxLayout;
    m_more->setContentsMargins(0, 10, 0, 0);
    root->addLayout(m_more);

    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        const QString key = QString::number(s.has(u"work.create"_s)) + QString::number(s.has(u"work.readAll"_s)) +
                            QString::number(s.user ? s.user->id : 0);
        if (key == m_rightsKey)
            return;
        m_rightsKey = key;
        renderTop();
    });
    container.watch(workFilterProvider, this, [this](const WorkFilter &) { renderTop(); });
    container.watch(workListProvider, this, [this](const auto &) { renderList(); });
}

void WorkBoard::setFilter(const WorkFilter &filter) { m_container.set(workFilterProvider, filter); }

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
        const WorkFilter current = m_container.read(workFilterProvider);
        if (scope != current.scope)
            setFilter(current.copyWith({.scope = scope}));
    });
    tabs->setObjectName(u"workScopeTabs"_s);
    for (int i = 0; i < tabs->items().size(); ++i)
        tabs->items()[i]->setObjectName(u"workScope:"_s + offered[i].value);
    m_top->addWidget(tabs);
    m_top->addSpacing(10);
    m_top->addWidget(new WorkActiveFilters(filter, onChanged));
}

void WorkBoard::renderList()
{
    auto controller = m_container.read(workListProvider);
    const auto state = controller->state();
    const WorkFilter filter = m_container.read(workFilterProvider);
    clearLayout(m_more);

    auto clearBody = [this] {
        clearLayout(m_body);
        m_list = nullptr;
        m_placeholder = nullptr;
    };
    if (state.isError()) {
        clearBody();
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
    const bool showAssignee = filter.scope != u"mine";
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
        const qint64 left = list.totalCount - qint64(list.items.size());
        auto *more = new QPushButton(u"Daha fazla göster ("_s + QString::number(std::max<qint64>(left, 0)) + u")"_s);
        more->setObjectName(u"workMore"_s);
        more->setProperty("kind", u"text"_s);
        more->setCursor(Qt::PointingHandCursor);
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
    auto *scroll = new QScrollArea;
    scroll->setObjectName(u"workBoardScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(scroll);
    auto *column = new QWidget;
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(24, 22, 24, 96);
    m_board = new WorkBoard(container);
    col->addWidget(m_board);
    col->addStretch(1);
    scroll->setWidget(new ContentWidth(column, 900));
}

} // namespace kovnel
