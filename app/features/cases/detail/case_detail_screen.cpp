/*
 * Draws the page of one case and keeps it in step with its data. The watched providers call
 * scheduleRender(), which gathers a burst of changes into one render() on a later event loop turn.
 * render() reads everything again through data(), leaves the page alone if nothing it shows has
 * changed, and otherwise clears the layout and builds it anew, wide or narrow. A chosen tab or a
 * change of layout calls render() directly. The assistant controls survive such rebuilds, so they
 * are taken out before the old layout is cleared. Refreshing only invalidates providers; their
 * answers come back through the watches.
 */
#include "app/features/cases/detail/case_detail_screen.h"

#include "app/core/async.h"
#include "app/core/container_link.h"
#include "app/core/ui/themed_style.h"
#include "app/core/ui/app_layout.h"
#include "app/data/ai_providers.h"
#include "app/data/case_providers.h"
#include "app/data/court_sync_providers.h"
#include "app/data/document_providers.h"
#include "app/data/session_providers.h"
#include "app/features/cases/case_tile.h"
#include "app/features/cases/case_timeline.h"
#include "app/features/cases/detail/case_ai_slots.h"
#include "app/features/cases/detail/case_overview.h"
#include "app/features/documents/document_section.h"
#include "app/features/documents/upload/document_actions.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/page_frames.h"
#include "app/features/work/work_board.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/illustrations.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_box.h"
#include "app/widgets/kit_chips.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_menu.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/kit_selectors.h"
#include "app/widgets/offline_banner.h"
#include "app/widgets/screen_refresh.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QtMath>
#include <algorithm>

namespace kovnel {

using namespace Qt::StringLiterals;

// ---- CaseData ------------------------------------------------------------------------------

namespace {

// Open means neither completed nor cancelled, so any other status counts as open. openWorkCount()
// and nextWork() share this test and so agree on what is left to do.
bool isOpenWork(const WorkItem &w) { return w.status != WorkStatus::tamamlandi && w.status != WorkStatus::iptal; }

} // namespace

int CaseData::openWorkCount() const
{
    return int(std::count_if(detail.workItems.begin(), detail.workItems.end(), isOpenWork));
}

// Walks the list once and keeps the best open item so far; nullopt means that none is open. With
// an undated A, a B due on 12 May and a C due on 3 May, A is taken first, B replaces it because A
// has no date, and C replaces B as the earlier one. Of two equal dates the first in the list
// stays. Dates in the past are not left out, so an overdue item wins over a coming one.
std::optional<WorkItem> CaseData::nextWork() const
{
    const WorkItem *best = nullptr;
    for (const WorkItem &w : detail.workItems) {
        if (!isOpenWork(w))
            continue;
        if (!best) {
            best = &w;
            continue;
        }
        // Dated items come first; among them the earliest; undated ones keep list order.
        if (w.dueAt && (!best->dueAt || *w.dueAt < *best->dueAt))
            best = &w;
    }
    if (!best)
        return std::nullopt;
    return *best;
}

// Only planned hearings strictly later than now count: at 10:00, with hearings planned for 10:00
// and 14:00, the one at 14:00 is returned. The result is nullopt if none is ahead, and of two at
// the same time the first in the list is kept.
std::optional<Hearing> CaseData::nextHearing(const QDateTime &now) const
{
    const Hearing *best = nullptr;
    for (const Hearing &h : detail.hearings)
        if (h.status == HearingStatus::planlandi && h.scheduledAt > now && (!best || h.scheduledAt < best->scheduledAt))
            best = &h;
    if (!best)
        return std::nullopt;
    return *best;
}

// The position of a label is the tab index that shownTab() and tabContent() work with, so a new
// tab has to be added in all three. With counts, the work number appears only above zero, but the
// document number appears as soon as the list is known: three open items and an empty list give
// "İşler · 3" and "Belgeler · 0".
QStringList CaseData::tabLabels(bool counts, bool ai) const
{
    QStringList out{u"Özet"_s};
    const int open = openWorkCount();
    out << (counts && open > 0 ? u"İşler · "_s + QString::number(open) : u"İşler"_s);
    out << (counts && documents ? u"Belgeler · "_s + QString::number(documents->size()) : u"Belgeler"_s);
    out << u"Hareketler"_s;
    if (ai)
        out << u"AI"_s;
    return out;
}

// ---- parts of the page ---------------------------------------------------------------------

namespace {

constexpr AppIcon kDetailUploadIcon{0xe9fc, "upload_file"};

// The header's colour by status (the header keeps its own dark colours in both appearances).
const AdaptiveColor &headerColor(CaseStatus s)
{
    // Static because references to these are returned and then kept by the header and its buttons
    // for as long as they live.
    static constexpr AdaptiveColor active{0xFF2B4AAE, 0xFF1E2F6B};
    static constexpr AdaptiveColor suspended{0xFF3A2E86, 0xFF261E5C};
    static constexpr AdaptiveColor closed{0xFF14161C, 0xFF151822};
    switch (s) {
    case CaseStatus::aktif: return active;
    case CaseStatus::askida: return suspended;
    default: return closed;
    }
}

AppTag *statusTag(CaseStatus s, QWidget *parent)
{
    AppTag *tag = nullptr;
    switch (s) {
    case CaseStatus::aktif: tag = new AppTag(label(s), AppColors::success, AppColors::successSoft, true, parent); break;
    case CaseStatus::askida: tag = new AppTag(label(s), AppColors::violet, AppColors::violetSoft, true, parent); break;
    default: tag = new AppTag(label(s), AppColors::slate, AppColors::surfaceHigh, true, parent); break;
    }
    tag->setObjectName(u"caseStatusTag"_s);
    return tag;
}

// The Ignored width policy keeps a long text from widening the layout around it: it takes the
// width it is given and wraps into at most maxLines lines.
KitText *detailText(const QString &text, const TextStyle &style, int maxLines, const QString &name, QWidget *parent)
{
    auto *t = new KitText(text, style, parent);
    t->setMaxLines(maxLines);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    if (!name.isEmpty())
        t->setObjectName(name);
    return t;
}

// The head of the summary card and the next hearing: side by side from 480 px, stacked below.
class SummaryHead : public KitBox {
public:
    explicit SummaryHead(QWidget *parent) : KitBox(parent)
    {
        m_box = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_box->setContentsMargins(0, 0, 0, 0);
        m_box->setSpacing(16);
    }
    // The two parts, made on it.
    void place(QWidget *head, QWidget *hearing)
    {
        // May be null when no hearing is ahead; resizeEvent() then has nothing to rearrange.
        m_hearing = hearing;
        m_box->addWidget(head, 1);
        if (hearing)
            m_box->addWidget(hearing, 0, Qt::AlignRight | Qt::AlignTop);
    }

protected:
    void resizeEvent(QResizeEvent *e) override
    {
        KitBox::resizeEvent(e);
        if (!m_hearing)
            return;
        // At exactly 480 the two still stand side by side. Going from 500 to 470 turns the box
        // once; from 470 to 460 the direction already fits and the method returns, so an ordinary
        // resize does not touch the layout. The constructor and place() start out in the side by
        // side form, which is what that early return relies on.
        const bool stacked = width() < 480;
        const auto dir = stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        if (m_box->direction() == dir)
            return;
        m_box->setDirection(dir);
        const Qt::Alignment side = stacked ? Qt::AlignLeft : Qt::AlignRight;
        m_box->setAlignment(m_hearing, side | Qt::AlignTop);
        m_box->setSpacing(stacked ? 10 : 16);
        // Its lines follow the side it stands on.
        if (QLayout *lines = m_hearing->layout())
            for (int i = 0; i < lines->count(); ++i)
                if (QWidget *w = lines->itemAt(i)->widget())
                    lines->setAlignment(w, side);
    }

private:
    QBoxLayout *m_box;
    QWidget *m_hearing = nullptr;
};

QWidget *summaryFact(const QString &key, const QString &value, std::function<void()> onTap, QWidget *parent)
{
    auto *fact = new Tappable(parent);
    fact->setObjectName(u"caseFact:"_s + key);
    fact->setAccessibleName(key + u": "_s + value);
    // The action has to be set before the value text is made, as its weight and colour are chosen
    // by isTappable(). A fact given an empty function stays plain text in ink.
    fact->setOnTap(std::move(onTap));
    auto *column = new QVBoxLayout(fact);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *k = new KitText(key, AppText::caption, fact);
    k->setSingleLine(true);
    column->addWidget(k);
    auto *v = new KitText(value, AppText::body.withWeight(fact->isTappable() ? 700 : 600)
                                     .withColor(fact->isTappable() ? AppColors::accent : AppColors::ink),
                          fact);
    v->setObjectName(u"caseFactValue"_s);
    v->setSingleLine(true);
    column->addWidget(v);
    if (fact->isTappable())
        fact->setCursor(Qt::PointingHandCursor);
    return fact;
}

// The narrow header's round buttons: a white face with the status colour, or a translucent one.
class HeaderButton : public Tappable {
public:
    HeaderButton(const AppIcon &icon, const QString &tip, bool solid, const AdaptiveColor &statusColor,
                 std::function<void()> onTap)
        : m_icon(icon), m_solid(solid), m_statusColor(statusColor)
    {
        setFixedSize(44, 44);
        setToolTip(tip);
        setAccessibleName(tip);
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        QColor face = Qt::white;
        // Pressed is tested before hovered, because a button pressed with the mouse is normally
        // hovered as well and would never show its pressed face the other way round.
        if (!m_solid)
            face.setAlphaF(isPressed() ? 0.3 : isHovered() ? 0.24 : 0.18);
        else if (isPressed() || isHovered())
            face = QColor(0xF0, 0xF2, 0xF6);
        p.setBrush(face);
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        kit::paintIcon(p, m_icon, QRectF(rect()), 21, m_solid ? m_statusColor.resolved() : QColor(Qt::white));
        if (showsFocusRing())
            kit::paintFocusRing(p, QRectF(rect()), 22);
    }

private:
    AppIcon m_icon;
    bool m_solid;
    // Held by reference, so the colour has to outlive the button. The callers pass the statics of
    // headerColor() or a colour of AppColors; a temporary would dangle.
    const AdaptiveColor &m_statusColor;
};

// The coloured head of narrow pages, rounded at the bottom, with the scales drawn behind.
class NarrowHeaderBox : public QWidget {
public:
    NarrowHeaderBox(const AdaptiveColor &color, QWidget *parent) : QWidget(parent), m_color(color)
    {
        // The corners outside the rounded bottom are never painted here, so whatever lies behind
        // the header has to be drawn under them.
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The scales' strokes cost as much as the rest of the page's paint: the picture is drawn
        // once for a size, a colour and a pixel ratio and kept (the last one, for every page), so
        // that the case opened again, or the head repainted around a button, puts it back whole.
        struct Picture {
            QPixmap pixmap;
            QSize size;
            QRgb colour = 0;
            qreal ratio = 0;
        };
        // One picture is shared by all headers and replaced whenever a size, colour or pixel ratio
        // differs. The colour is compared after it is resolved, so a switch between light and dark
        // appearance also draws it anew.
        static Picture last;
        const QColor colour = m_color.resolved();
        const qreal ratio = devicePixelRatioF();
        if (last.pixmap.isNull() || last.size != size() || last.colour != colour.rgba() || last.ratio != ratio) {
            // Rounded up so that a fractional last pixel is covered: 393 wide at a ratio of 1.5 is
            // 589.5, which gives a pixmap of 590.
            QPixmap pixmap(qCeil(width() * ratio), qCeil(height() * ratio));
            pixmap.setDevicePixelRatio(ratio);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            draw(p, colour);
            // The painter has to let go of the pixmap before it is copied into the cache.
            p.end();
            last = {pixmap, size(), colour.rgba(), ratio};
        }
        QPainter p(this);
        p.drawPixmap(0, 0, last.pixmap);
    }

private:
    void draw(QPainter &p, const QColor &colour) const
    {
        p.setRenderHint(QPainter::Antialiasing);
        // The outline runs clockwise from the top left: square corners at the top, and two curves
        // at the bottom that begin 34 before each corner.
        QPainterPath path;
        const QRectF r(rect());
        const qreal radius = 34;
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.right(), r.bottom() - radius);
        path.quadTo(r.bottomRight(), QPointF(r.right() - radius, r.bottom()));
        path.lineTo(r.left() + radius, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - radius));
        path.closeSubpath();
        p.fillPath(path, colour);
        // The clip keeps the scales inside the rounded shape; without it their strokes could show
        // in the open corners.
        p.setClipPath(path);
        ScalesArt::paint(p, size(), 0);
    }

    const AdaptiveColor &m_color;
};

// A narrow strip scrolls; the chosen tab must not be the one scrolled out of sight.
void keepSelectedTabInView(LineTabs *tabs, int index)
{
    // The strip was only just made and has no geometry yet, so scrolling waits for the next event
    // loop turn. By then the page may have been rebuilt, hence the guard. The index is checked
    // against the items before one is taken.
    QPointer<LineTabs> guard(tabs);
    QTimer::singleShot(0, tabs, [guard, index] {
        auto *scroll = guard ? guard->findChild<QScrollArea *>() : nullptr;
        if (scroll && index >= 0 && index < guard->items().size())
            scroll->ensureWidgetVisible(guard->items()[index], 16, 0);
    });
}

// The AI column's place on a page just drawn: its frame, as the assistant draws it, until the
// assistant is made, once the page has been painted. A new chat is a tenth of the page's widgets
// and a quarter of what making it costs; made with the page, it held back the page's first frame.
class AssistantStand : public KitBox {
public:
    AssistantStand(std::function<void()> make, QWidget *parent) : KitBox(parent), m_make(std::move(make))
    {
        setObjectName(u"caseAssistantStand"_s);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // A page that is not painted (a window not shown) has its column made all the same.
        // Queued behind the window's request to paint a page shown meanwhile, this finds
        // the stand painted already.
        QCoreApplication::postEvent(this, new QEvent(makeEvent()), Qt::LowEventPriority);
    }

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == makeEvent()) {
            // A visible stand is left to its paintEvent(), so that the first frame comes before
            // the assistant; only one that is not visible is handled here.
            if (!isVisible())
                make();
            return true;
        }
        return KitBox::event(e);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(AppColors::line.resolved(), 1));
        p.setBrush(AppColors::canvas.resolved());
        kit::drawRoundedRect(p, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14);
        // made on the next turn, once this frame is on screen
        if (m_make)
            QMetaObject::invokeMethod(this, [this] { make(); }, Qt::QueuedConnection);
    }

private:
    static QEvent::Type makeEvent()
    {
        // Registered once per program run and shared by all stands, as each call of
        // registerEventType() uses up another number.
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    void make()
    {
        // The function is moved into a local before it runs. The call ends in makeAssistant(),
        // which deletes this stand; run from the member, the function would be destroyed while it
        // was still executing. The emptied member also makes a second call do nothing.
        if (auto make = std::exchange(m_make, {}))
            make();
    }
    std::function<void()> m_make;
};

QCoro::Task<> uploadToCase(QWidget *context, ProviderContainer *container, qint64 caseId)
{
    // The target is what ties the new document to the case. It lives in the coroutine's frame, so
    // it is still there when addDocument() goes on after a wait.
    DocumentTarget target;
    target.caseId = caseId;
    co_await addDocument(context, *container, target);
}

} // namespace

// ---- CaseDetailScreen ----------------------------------------------------------------------

CaseDetailScreen::CaseDetailScreen(ProviderContainer &container, qint64 caseId, QWidget *parent, const Clock &clock)
    : QWidget(parent), m_container(container), m_caseId(caseId), m_clock(&clock)
{
    setObjectName(u"caseDetailScreen"_s);
    setFocusPolicy(Qt::ClickFocus);
    m_root = new QVBoxLayout(this);
    m_root->setContentsMargins(0, 0, 0, 0);
    m_root->setSpacing(0);
    // The layout that render() compares with. For a page without a parent this is only a first
    // guess, which the first render() corrects.
    m_wide = AppLayout::hasSidebar(this);
    m_refresh = new ScreenRefresh(container, this, [this] { return refresh(); }, u"Dosya yenilenemedi: "_s);
    m_refresh->followAge(u"case:"_s + QString::number(caseId));

    // The watches are brought in line with the rights before the redraw is queued, so that the
    // lists data() will read are already followed.
    container.watch(authControllerProvider, this, [this](const AuthState &s) {
        followRights(s);
        scheduleRender();
    });
    container.watch(caseDetailProvider(caseId), this, [this](const auto &) { scheduleRender(); });
    container.watch(aiStatusProvider, this, [this](const auto &) { scheduleRender(); });
    // A watch that called back while it was being set up has queued a redraw. Clearing the flag
    // turns that timer into a no-op, and the lines below alone decide when the first drawing
    // happens.
    m_renderPending = false;
    // A page made before it has its place (the router's way) cannot tell the wide layout from
    // the narrow one yet: built now, a kept case would be built twice, narrow and then wide.
    if (parentWidget())
        render();
    else
        scheduleRender();
}

// Follows the court events and the documents only as far as the rights allow. The key is one digit
// for each right, so "10" means events without documents. While it stays the same the watches are
// kept; a change of some other right then costs no new subscriptions. On the first call m_watches
// is null, so they are set up whatever the key is.
void CaseDetailScreen::followRights(const AuthState &auth)
{
    const bool events = auth.has(u"courtSync.read"_s);
    const bool documents = auth.has(u"documents.read"_s);
    const QString key = QString::number(int(events)) + QString::number(int(documents));
    if (m_watches && key == m_rightsKey)
        return;
    m_rightsKey = key;
    // Both watches hang on this object, so deleting it drops them together before new ones are
    // made for the changed rights.
    delete m_watches;
    m_watches = new QObject(this);
    if (events) {
        // This filter and the one in data() have to stay equal. If they differed, the page would
        // read one list and be told about changes of another. Only the first page of 50 events is
        // asked for, so the timeline shows no more court events than that.
        CourtEventFilter filter;
        filter.caseId = m_caseId;
        filter.page = 1;
        filter.pageSize = 50;
        m_container.watch(courtEventsProvider(filter), m_watches, [this](const auto &) { scheduleRender(); });
    }
    if (documents) {
        DocumentTarget target;
        target.caseId = m_caseId;
        m_container.watch(linkedDocumentsProvider(target.toFilter()), m_watches, [this](const auto &) { scheduleRender(); });
    }
}

// Collects what the page shows from the providers' present state without waiting for anything.
// Nullopt means that the case itself failed or has not come yet, and leads to the error view or
// the spinner. A failed list or AI status does not stop the page: the list is left out, and the AI
// counts as off.
std::optional<CaseData> CaseDetailScreen::data() const
{
    const auto detail = m_container.read(caseDetailProvider(m_caseId));
    if (detail.isError() || !detail.hasData())
        return std::nullopt;
    CaseData d;
    d.detail = detail.value();
    d.auth = m_container.read(authControllerProvider)->state();
    if (d.auth.has(u"courtSync.read"_s)) {
        CourtEventFilter filter;
        filter.caseId = m_caseId;
        filter.page = 1;
        filter.pageSize = 50;
        const auto events = m_container.read(courtEventsProvider(filter));
        if (!events.hasError() && events.hasData())
            d.courtEvents = events.value();
    }
    // documents stays empty as an optional without the right, after a failure or before the first
    // answer. That differs from a known list of zero documents, which is shown as a count of 0.
    if (d.auth.has(u"documents.read"_s)) {
        DocumentTarget target;
        target.caseId = m_caseId;
        const auto documents = m_container.read(linkedDocumentsProvider(target.toFilter()));
        if (!documents.hasError() && documents.hasData())
            d.documents = documents.value();
    }
    const auto ai = m_container.read(aiStatusProvider);
    d.aiEnabled = !ai.hasError() && ai.hasData() && ai.value().enabled;
    return d;
}

// Maps the user's choice to a tab the present layout has, without changing the choice. With the AI
// tab chosen (4), a widened page shows 3, since the wide layout has the assistant in a column
// instead; made narrow again, it goes back to 4. Until a tab is chosen, each layout uses its own
// default.
int CaseDetailScreen::shownTab() const
{
    if (m_wide)
        return std::clamp(m_tab.value_or(wideDefaultTab), 0, 3);
    const int tab = m_tab.value_or(narrowDefaultTab);
    // Without the AI there is no fifth tab to show.
    if (tab > 3 && !m_aiOn)
        return narrowDefaultTab;
    return tab;
}

void CaseDetailScreen::scheduleRender()
{
    // Several providers often answer in the same turn; the first one queues the redraw and the
    // others find it pending.
    if (m_renderPending)
        return;
    m_renderPending = true;
    QTimer::singleShot(0, this, [this] {
        // Asked again because a direct render(), from a resize or a tab choice, may have run in
        // between. It has cleared the flag and already read the new data.
        if (m_renderPending)
            render();
    });
}

void CaseDetailScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // m_wide is the layout last drawn, so only a resize that crosses the limit causes a rebuild;
    // all others are left to the Qt layouts.
    if (AppLayout::hasSidebar(this) != m_wide)
        render();
}

void CaseDetailScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Catches a page whose layout no longer fits when it is shown, even if no resize of its own
    // came with it.
    if (AppLayout::hasSidebar(this) != m_wide)
        render();
}

// The order of steps matters here: the assistant controls leave their layouts, the old layout is
// cleared, the new one is built, and only then is the draft carried over and the old control
// deleted. Any other order would lose either the control or the question being written in it.
void CaseDetailScreen::render()
{
    m_renderPending = false;
    const bool wide = AppLayout::hasSidebar(this);
    std::optional<CaseData> fresh = data();
    // Drawn again, the same data would give the same page at the cost of a whole new one: a
    // refresh that found nothing new, or a list the page reads answering again. The day and the
    // next hearing follow the clock, so a page drawn in another minute is drawn anew.
    const QDateTime now = m_clock->now();
    // Whole minutes, so two moments in the same minute compare equal: 119 s gives 1, while 120 s
    // and 179 s both give 2.
    const qint64 minute = now.toSecsSinceEpoch() / 60;
    if (fresh && m_shown && wide == m_wide && m_shown->tab == m_tab && m_shown->minute == minute && m_shown->data == *fresh)
        return;
    // Without data there is nothing to compare with next time, so the loading and error pages are
    // drawn at every call.
    if (fresh)
        m_shown = Shown{*fresh, m_tab, minute};
    else
        m_shown.reset();
    ++m_redraws;
    // A change of layout takes the assistant's controls with it (an answer still coming in to the
    // column goes on on the conversation's own page). The box of the layout that goes stays until
    // the new layout has made its own, which takes the question being written.
    QPointer<QWidget> leaving;
    if (wide != m_wide) {
        leaving = m_wide ? m_assistant.data() : m_dock.data();
        // Each layout has only its own box; another one left over goes now.
        delete (m_wide ? m_dock.data() : m_assistant.data());
        // Cleared but not deleted: leaving still holds the old box, and the empty pointers make
        // the new layout create its own control.
        m_assistant = nullptr;
        m_dock = nullptr;
        m_wide = wide;
    }
    // A page drawn while its case is asked for again makes the column at once: the answer may
    // come in the next frame, which would carry the column as well. A page drawn from its answer
    // makes it after its first paint, in a frame of its own.
    m_assistantNow = leaving != nullptr || m_container.read(caseDetailProvider(m_caseId)).isLoading();
    if (leaving) {
        // The box may stand in the wide row or in the page's column, so it is taken out of both.
        // Left in one, it would go with the old layout before its draft was carried over.
        if (m_wideRow)
            m_wideRow->removeWidget(leaving);
        m_root->removeWidget(leaving);
        if (leaving->parentWidget() != this)
            leaving->setParent(this);
        leaving->hide();
    }
    const std::optional<CaseData> d = std::move(fresh);
    // Has to be set before shownTab() is asked below, which uses it to decide whether the AI tab
    // exists. A page without data counts as one without the AI, so its controls are removed as
    // well.
    m_aiOn = d && d->aiEnabled;
    if (!m_aiOn) {
        delete m_assistant;
        delete m_dock;
    }

    // The content keeps its place when only the data changed.
    const int key = d ? (m_wide ? 100 : 0) + shownTab() : -1;
    // The key is the tab for narrow pages, 100 plus the tab for wide ones and -1 without data. A
    // wide documents tab redrawn after a refresh is 102 both times and keeps its position; a
    // changed tab or layout gives another key and starts at the top.
    int keepScroll = -1;
    if (m_scroll && key == m_shownKey)
        keepScroll = m_scroll->verticalScrollBar()->value();
    m_shownKey = key;

    // The AI controls are taken out before the old page goes. The wide column already stands
    // on the page itself and only leaves its row: it keeps its parent, so it is not restyled.
    if (m_assistant) {
        if (m_wideRow)
            m_wideRow->removeWidget(m_assistant);
        if (m_assistant->parentWidget() != this)
            m_assistant->setParent(this);
    }
    // The narrow page's dock stands on the page itself, under the scrolling page: it only
    // leaves the page's column and is never moved (moving restyles all inside it).
    if (m_dock) {
        m_root->removeWidget(m_dock);
        if (m_dock->parentWidget() != this)
            m_dock->setParent(this);
    }
    // The stand goes with the row that is cleared next. Forgotten here, it cannot be swapped for
    // the assistant by a late makeAssistant().
    m_assistantStand = nullptr;
    clearLayout(m_root);
    // The scroll area went with the old page. renderWide() and renderNarrow() set a new one only
    // when there is data, so after a loading or error page the step that restores the position is
    // skipped.
    m_scroll = nullptr;
    if (m_wide)
        renderWide(d);
    else
        renderNarrow(d);
    if (leaving) {
        carryCaseAiDraft(leaving, m_wide ? m_assistant.data() : m_dock.data());
        delete leaving.data();
    }

    if (m_scroll && keepScroll > 0) {
        // A new scroll bar has no range until its content is laid out, so a value set now would be
        // cut to 0. The position is set as the range grows instead: for 600, a first maximum of
        // 250 gives 250 and a later one of 900 gives 600. The connection is dropped then, so that
        // it does not pull back a user who scrolls on.
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // The lambda needs the handle of its own connection, which exists only once connect() has
        // returned; the shared pointer is filled by that assignment and read later.
        auto done = std::make_shared<QMetaObject::Connection>();
        *done = connect(bar, &QScrollBar::rangeChanged, bar, [bar, keepScroll, done](int, int max) {
            bar->setValue(std::min(keepScroll, max));
            if (max >= keepScroll)
                disconnect(*done);
        });
    }
}

// Used when data() returned nothing. A failed case gets its message with a retry that asks for the
// data again; anything else means the answer is still to come. The box has no parent yet, so the
// caller has to place it.
QWidget *CaseDetailScreen::loadingOrError()
{
    const auto detail = m_container.read(caseDetailProvider(m_caseId));
    auto *box = new KitBox;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 24, 24, 24);
    if (detail.isError()) {
        auto *error = new ErrorView(detail.errorMessage(), [this] { refreshData(); });
        error->setObjectName(u"caseError"_s);
        column->addWidget(error, 1);
    } else {
        auto *spinner = new KitSpinner(28, 3);
        spinner->setObjectName(u"caseLoading"_s);
        column->addStretch(1);
        column->addWidget(spinner, 0, Qt::AlignCenter);
        column->addStretch(1);
    }
    return box;
}

// Builds the top bar, then a row with the summary and the tabs on the left and the assistant
// column on the right. Without data only the bar and the loading or error view are made, and no
// scroll area.
void CaseDetailScreen::renderWide(const std::optional<CaseData> &d)
{
    // The refresh button is there even without data, so a page that failed to load can be asked
    // for again. The other actions depend on the user's rights, which are read together with the
    // case.
    QList<QWidget *> actions{m_refresh->createButton(u"caseRefresh"_s)};
    QString title = u"Dosya"_s;
    if (d) {
        title = d->detail.fileNumber + u" — "_s + d->detail.clientName;
        if (d->auth.has(u"documents.write"_s)) {
            auto *b = new BarButton(u"Belge yükle"_s, kDetailUploadIcon, [this] { uploadDocument(); });
            b->setObjectName(u"caseUpload"_s);
            actions << b;
        }
        if (d->auth.has(u"cases.write"_s)) {
            auto *b = new BarButton(u"Dosyayı düzenle"_s, AppIcons::edit,
                                    [this] { push(u"/cases/"_s + QString::number(m_caseId) + u"/edit"_s); });
            b->setObjectName(u"caseEdit"_s);
            actions << b;
        }
        if (d->auth.has(u"work.create"_s)) {
            auto *b = new BarButton(u"Yeni iş ata"_s, AppIcons::add,
                                    [this] { push(u"/work/new?caseId="_s + QString::number(m_caseId)); }, true);
            b->setObjectName(u"caseAddWork"_s);
            actions << b;
        }
    }
    auto *bar = new WideTopBar(title, u"Dosyalar"_s, [this] { goToCases(); }, [this] { goBack(); }, actions);
    bar->setObjectName(u"caseTopBar"_s);
    bar->titleText()->setObjectName(u"pageTitle"_s);
    if (bar->backButton())
        bar->backButton()->setObjectName(u"caseBack"_s);
    m_root->addWidget(bar);
    if (!d) {
        m_root->addWidget(loadingOrError(), 1);
        return;
    }

    // The page is built in its place, from the outside in. With the program's style sheet every
    // widget that changes parent restyles all inside it, polished ones anew: a part built apart
    // and put in afterwards was restyled once for each level it passed through.
    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 20, 24, 24);
    row->setSpacing(16);
    m_root->addLayout(row, 1);
    // Remembered because render() takes the assistant out of this row and makeAssistant() swaps
    // the stand for it there.
    m_wideRow = row;
    auto *body = new KitBox(this);
    body->setObjectName(u"caseWideBody"_s);
    row->addWidget(body, 1);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(summaryCard(*d, body));

    const int tab = shownTab();
    // The card around the tabs is put in place before its content is made.
    AppCard::Options options;
    options.padding = QMargins(0, 0, 0, 0);
    options.borderColor = AppColors::line;
    auto *tabsBox = new KitBox;
    auto *tabsCard = new AppCard(tabsBox, options, body);
    tabsCard->setObjectName(u"caseTabsCard"_s);
    column->addWidget(tabsCard, 1);
    auto *tabsColumn = new QVBoxLayout(tabsBox);
    tabsColumn->setContentsMargins(0, 0, 0, 14);
    tabsColumn->setSpacing(0);
    // The wide page has counts in its labels and no AI tab, as the assistant has its own column.
    // This goes with shownTab(), which never returns more than 3 here.
    auto *tabs = new LineTabs(d->tabLabels(true), tab, [this](int i) { selectTab(i); }, QMargins(16, 12, 16, 4), tabsBox);
    tabs->setObjectName(u"caseTabs"_s);
    keepSelectedTabInView(tabs, tab);
    tabsColumn->addWidget(tabs);
    tabsColumn->addWidget(new KitDivider(Qt::Horizontal, tabsBox));
    m_scroll = new KitScrollArea(tabsBox);
    m_scroll->setObjectName(u"caseScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Only the tab's content scrolls; the summary, the tab strip and the divider stay in place
    // above it.
    tabsColumn->addWidget(m_scroll, 1);
    auto *content = new KitBox;
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on; the page's own background shows
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(20, 18, 20, 16);
    contentColumn->addWidget(tabContent(*d, tab, content));
    contentColumn->addStretch(1);

    if (d->aiEnabled) {
        // The stand has the width of the real column, so nothing on the page moves when one
        // replaces the other. If the column exists already, or is wanted at once, the stand is
        // passed over.
        if (!m_assistant && !m_assistantNow) {
            auto *stand = new AssistantStand([this] { makeAssistant(); }, this);
            stand->setFixedWidth(assistantWidth);
            row->addWidget(stand);
            m_assistantStand = stand;
            return;
        }
        if (!m_assistant)
            m_assistant = makeCaseAssistantPanel(m_container, m_caseId, this);
        m_assistant->setFixedWidth(assistantWidth);
        row->addWidget(m_assistant);
        // A widget made on a page that is already visible stays hidden until it is shown; one
        // carried over from the last drawing is simply still there.
        m_assistant->show();
    }
}

void CaseDetailScreen::makeAssistant()
{
    QWidget *stand = m_assistantStand;
    // The call comes from the stand, often a turn after it was painted, and the page may have been
    // rebuilt since. Without a stand, or with an assistant already there, nothing is left to do.
    if (!stand || m_assistant || !m_wideRow)
        return;
    m_assistant = makeCaseAssistantPanel(m_container, m_caseId, this);
    m_assistant->setFixedWidth(assistantWidth);
    // replaceWidget() hands back the layout item of the widget it took out, and the caller owns
    // that item. The stand itself is not deleted by it and goes separately two lines below.
    delete m_wideRow->replaceWidget(stand, m_assistant);
    m_assistantStand = nullptr;
    delete stand;
    m_assistant->show();
}

QWidget *CaseDetailScreen::summaryCard(const CaseData &d, QWidget *parent)
{
    const CaseDetail &k = d.detail;
    AppCard::Options options;
    options.padding = QMargins(20, 18, 20, 18);
    options.borderColor = AppColors::line;
    auto *inner = new KitBox;
    auto *card = new AppCard(inner, options, parent);
    card->setObjectName(u"caseSummaryCard"_s);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *summaryHead = new SummaryHead(inner);
    auto *head = new KitBox(summaryHead);
    auto *headColumn = new QVBoxLayout(head);
    headColumn->setContentsMargins(0, 0, 0, 0);
    headColumn->setSpacing(6);
    auto *tagsBox = new KitBox(head);
    auto *tags = new WrapLayout(tagsBox, 8, 6);
    auto *number = new KitText(k.fileNumber, AppText::title.withSize(15).withWeight(800).withColor(AppColors::accent),
                               tagsBox);
    number->setObjectName(u"caseFileNumber"_s);
    number->setSingleLine(true);
    tags->addWidget(number);
    tags->addWidget(statusTag(k.status, tagsBox));
    auto *category = new AppTag(label(k.category), AppColors::slate, AppColors::surfaceHigh, true, tagsBox);
    category->setObjectName(u"caseCategoryTag"_s);
    tags->addWidget(category);
    headColumn->addWidget(tagsBox);
    headColumn->addWidget(detailText(Fmt::caseTitle(k.clientName, k.title), AppText::heading, 3, u"caseSummaryTitle"_s, head));

    QWidget *hearingBlock = nullptr;
    // Depends on the clock and not only on the data: a hearing drops out once its time has come,
    // which is one reason why render() also compares the minute.
    if (const auto next = d.nextHearing(m_clock->now())) {
        hearingBlock = new KitBox(summaryHead);
        hearingBlock->setObjectName(u"caseNextHearing"_s);
        auto *h = new QVBoxLayout(hearingBlock);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(2);
        auto *caption = new KitText(u"Sıradaki duruşma"_s, AppText::caption, hearingBlock);
        caption->setSingleLine(true);
        auto *when = new KitText(Fmt::dayMonth(next->scheduledAt) + u" · "_s + Fmt::time(next->scheduledAt),
                                 AppText::title.withSize(15).withWeight(800).withColor(AppColors::alert), hearingBlock);
        when->setObjectName(u"caseNextHearingWhen"_s);
        when->setSingleLine(true);
        h->addWidget(caption, 0, Qt::AlignRight);
        h->addWidget(when, 0, Qt::AlignRight);
    }
    // The hearing block is null when no hearing is ahead, and the head then has the whole width.
    summaryHead->place(head, hearingBlock);
    column->addWidget(summaryHead);
    column->addWidget(new KitDivider(Qt::Horizontal, inner));

    auto *factsBox = new KitBox(inner);
    factsBox->setObjectName(u"caseFacts"_s);
    auto *facts = new WrapLayout(factsBox, 28, 10);
    if (k.courtName)
        facts->addWidget(summaryFact(u"Mahkeme"_s, *k.courtName, {}, factsBox));
    // The only fact with an action. The client's id is copied into the lambda, because d refers to
    // data that does not last as long as the widget.
    facts->addWidget(summaryFact(u"Müvekkil"_s, k.clientName,
                                 [this, id = k.clientId] { push(u"/clients/"_s + QString::number(id)); }, factsBox));
    if (k.opposingParty)
        facts->addWidget(summaryFact(u"Karşı taraf"_s, *k.opposingParty, {}, factsBox));
    if (k.responsibleLawyer)
        facts->addWidget(summaryFact(u"Sorumlu"_s, k.responsibleLawyer->fullName, {}, factsBox));
    // Shown even at 0, whereas the document count below appears only when the list is known, so a
    // list that failed or is not permitted does not read as zero documents.
    facts->addWidget(summaryFact(u"Açık iş"_s, QString::number(d.openWorkCount()), {}, factsBox));
    if (d.documents)
        facts->addWidget(summaryFact(u"Belge"_s, QString::number(d.documents->size()), {}, factsBox));
    column->addWidget(factsBox);
    return card;
}

// Builds one scrolling column of header, tabs and tab content, with the assistant's dock fixed
// beneath it. Unlike on the wide page, the header and the tab strip scroll away with the content.
void CaseDetailScreen::renderNarrow(const std::optional<CaseData> &d)
{
    if (!d) {
        auto *page = new TitledPage(u"Dosya"_s, loadingOrError(), true);
        page->setObjectName(u"caseNarrowPlain"_s);
        m_root->addWidget(page, 1);
        return;
    }
    // Built in its place, from the outside in, as the wide page is.
    auto *texture = new DotTexture(nullptr, this);
    texture->setObjectName(u"caseNarrowPage"_s);
    m_root->addWidget(texture, 1);
    auto *page = new KitBox(texture);
    texture->layout()->addWidget(page);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);

    m_scroll = new KitScrollArea(page);
    m_scroll->setObjectName(u"caseScroll"_s);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    pageColumn->addWidget(m_scroll, 1);
    auto *content = new KitBox;
    m_scroll->setWidget(content);
    content->setAutoFillBackground(false); // setWidget turned it on; the page's own background shows
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(narrowHeader(*d, content));

    const int tab = shownTab();
    // The narrow strip leaves out the counts and gets the AI label only when the AI is on, as tab
    // 4 is a choice only then.
    auto *tabs = new LineTabs(d->tabLabels(false, d->aiEnabled), tab, [this](int i) { selectTab(i); }, QMargins(16, 14, 16, 2),
                              content);
    tabs->setObjectName(u"caseTabs"_s);
    keepSelectedTabInView(tabs, tab);
    column->addWidget(tabs);
    // The AI tab scrolls by itself, keeps its own margins and takes the rest of the page.
    const bool ownScrolling = tab > 3;
    auto *body = new KitBox(content);
    // With a stretch of 1 the AI tab fills what the header and the tabs leave. The other tabs take
    // their natural height, and the stretch added below them holds them at the top.
    column->addWidget(body, ownScrolling ? 1 : 0);
    if (!ownScrolling)
        column->addStretch(1);
    auto *bodyColumn = new QVBoxLayout(body);
    if (ownScrolling)
        bodyColumn->setContentsMargins(0, 0, 0, 0);
    else
        bodyColumn->setContentsMargins(16, 14, 16, 24);
    bodyColumn->addWidget(tabContent(*d, tab, body));

    if (d->aiEnabled) {
        // Made on the page, where it stays: a dock made apart and moved in was styled twice.
        if (!m_dock)
            m_dock = makeCaseAiDock(m_container, m_caseId, this);
        // Opaque and edge to edge, it looks the same under the dotted page as on it.
        m_root->addWidget(m_dock);
        // It is made once and kept across redraws, so the text being typed survives a refresh;
        // each drawing only puts it back under the new page.
        m_dock->show();
    }
}

QWidget *CaseDetailScreen::narrowHeader(const CaseData &d, QWidget *parent)
{
    const CaseDetail &k = d.detail;
    const AdaptiveColor &color = headerColor(k.status);
    auto *header = new NarrowHeaderBox(color, parent);
    header->setObjectName(u"caseHeader"_s);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 10, 16, 24);
    column->setSpacing(0);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto *back = new HeaderButton(AppIcons::arrowBack, u"Geri"_s, true, color, [this] { goBack(); });
    back->setObjectName(u"caseBack"_s);
    buttons->addWidget(back);
    buttons->addStretch(1);
    // Goes through ScreenRefresh and not straight to refreshData(), so a failed refresh is
    // reported with the text given to it in the constructor.
    auto *reload = new HeaderButton(AppIcons::refresh, u"Yenile"_s, false, color, [this] { m_refresh->trigger(); });
    reload->setObjectName(u"caseRefresh"_s);
    buttons->addWidget(reload);
    if (d.auth.has(u"cases.write"_s)) {
        auto *edit = new HeaderButton(AppIcons::edit, u"Dosyayı düzenle"_s, false, color,
                                      [this] { push(u"/cases/"_s + QString::number(m_caseId) + u"/edit"_s); });
        edit->setObjectName(u"caseEdit"_s);
        buttons->addWidget(edit);
    }
    // Null when the user has none of the rights the menu needs; the header then shows no menu
    // button at all.
    if (QWidget *more = moreMenuButton(d.auth, true))
        buttons->addWidget(more);
    column->addLayout(buttons);
    column->addSpacing(18);

    QColor soft = Qt::white;
    soft.setAlphaF(0.86);
    auto *numberRow = new QHBoxLayout;
    numberRow->setSpacing(10);
    auto *number = new KitText(k.fileNumber, AppText::title.withWeight(700));
    number->setColor(soft);
    number->setSingleLine(true);
    number->setObjectName(u"caseFileNumber"_s);
    numberRow->addWidget(number);
    auto *pill = new AppTag(Fmt::upperTr(label(k.status)), color, QColor(Qt::white), false);
    pill->setObjectName(u"caseStatusTag"_s);
    numberRow->addWidget(pill);
    numberRow->addStretch(1);
    column->addLayout(numberRow);
    column->addSpacing(8);

    auto *title = new KitText(Fmt::caseTitle(k.clientName, k.title, u"\n"_s), AppText::display.withSize(24));
    title->setColor(QColor(Qt::white));
    title->setMaxLines(5);
    title->setMaximumWidth(330);
    title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    title->setObjectName(u"caseSummaryTitle"_s);
    column->addWidget(title);

    // Absent and empty parts are both skipped, so the line has no stray separator: a court "X"
    // with number "2024/12" gives "X · Esas 2024/12", the number alone gives "Esas 2024/12", and
    // with neither the line is not made.
    QStringList court;
    if (k.courtName && !k.courtName->isEmpty())
        court << *k.courtName;
    if (k.courtFileNumber && !k.courtFileNumber->isEmpty())
        court << u"Esas "_s + *k.courtFileNumber;
    if (!court.isEmpty()) {
        column->addSpacing(10);
        auto *line = new KitText(court.join(u" · "_s), AppText::small.withWeight(600));
        line->setColor(soft);
        line->setMaxLines(2);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->setObjectName(u"caseCourtLine"_s);
        column->addWidget(line);
    }
    return header;
}

QWidget *CaseDetailScreen::moreMenuButton(const AuthState &auth, bool onHeader)
{
    // Pairs of a key and the text shown for it. The keys are compared literally in runMenuEntry(),
    // so a new entry needs a branch there too.
    QList<std::pair<QString, QString>> entries;
    if (auth.has(u"documents.write"_s))
        entries.append({u"document"_s, u"Belge yükle"_s});
    if (auth.has(u"work.create"_s))
        entries.append({u"work"_s, u"Yeni iş ata"_s});
    if (auth.has(u"hearings.write"_s))
        entries.append({u"hearing"_s, u"Duruşma ekle"_s});
    if (entries.isEmpty())
        return nullptr;
    Q_UNUSED(onHeader);
    auto *button = new HeaderButton(AppIcons::moreVert, u"Diğer işlemler"_s, false, AppColors::alwaysWhite, {});
    button->setObjectName(u"caseMore"_s);
    QPointer<HeaderButton> guard(button);
    // Set after the button is made because the action needs the button itself as the menu's
    // anchor. The entries are copied in, as the local list is gone when the tap comes.
    button->setOnTap([this, guard, entries] {
        if (!guard)
            return;
        // The header is made again when the case's data arrives or changes.
        popScreenMenu(this, guard, u"caseMoreMenu"_s, [this, &entries](QMenu *menu) {
            for (const auto &[key, text] : entries) {
                QAction *a = menu->addAction(text);
                a->setObjectName(u"caseMenu:"_s + key);
                // The key is copied into the lambda, since the action may be triggered after the
                // loop and its list are gone. The receiver is the screen and not the button, so a
                // choice still works after the header has been rebuilt.
                connect(a, &QAction::triggered, this, [this, key = key] { runMenuEntry(key); });
            }
        });
    });
    return button;
}

// A key that matches no branch does nothing.
void CaseDetailScreen::runMenuEntry(const QString &key)
{
    if (key == u"document"_s)
        uploadDocument();
    else if (key == u"work"_s)
        push(u"/work/new?caseId="_s + QString::number(m_caseId));
    else if (key == u"hearing"_s)
        push(u"/hearings/new?caseId="_s + QString::number(m_caseId));
}

// Makes the content of one tab, numbered as in tabLabels(). Tabs 0 to 3 exist in both layouts; the
// default branch is the AI tab, which shownTab() allows only on the narrow page.
QWidget *CaseDetailScreen::tabContent(const CaseData &d, int tab, QWidget *parent)
{
    switch (tab) {
    case 0: {
        // The overview's callbacks may be called when the screen is already gone, so they ask a
        // guarded pointer first instead of capturing this.
        QPointer<CaseDetailScreen> guard(this);
        CaseOverviewActions actions;
        actions.push = [guard](const QString &location, std::any extra) {
            if (guard)
                if (Router *router = Router::of(guard))
                    router->push(location, std::move(extra));
        };
        actions.markSeen = [guard](qint64 id) {
            if (guard)
                startDetached(guard->markEventSeen(id), u"Hareket işaretlenemedi: "_s);
        };
        QWidget *overview = buildCaseOverview(d, *m_clock, std::move(actions));
        // buildCaseOverview() takes no parent, so the overview joins the page only here.
        overview->setParent(parent);
        return overview;
    }
    case 1: return workTab(d, parent);
    case 2: {
        DocumentTarget target;
        target.caseId = m_caseId;
        auto *section =
            new DocumentSection(m_container, target, u"Dosyadaki belgeler"_s, u"Bu dosyaya belge eklenmedi."_s, parent);
        section->setObjectName(u"caseDocuments"_s);
        return section;
    }
    case 3: {
        QPointer<CaseDetailScreen> guard(this);
        // The timeline gets lists of its own, built from d. An unknown document list counts as
        // empty: the court events still appear, but without file names and thus without
        // attachments.
        auto *timeline = new CaseTimeline(
            buildTimeline(d.courtEvents, d.documents.value_or(std::vector<DocumentItem>{}), d.detail),
            [guard](qint64 id) {
                if (guard)
                    guard->push(u"/documents/"_s + QString::number(id));
            },
            parent, *m_clock);
        timeline->setObjectName(u"caseTimeline"_s);
        return timeline;
    }
    default: {
        QWidget *ai = makeCaseAiTab(m_container, m_caseId);
        ai->setParent(parent);
        return ai;
    }
    }
}

QWidget *CaseDetailScreen::workTab(const CaseData &d, QWidget *parent)
{
    auto *box = new KitBox(parent);
    box->setObjectName(u"caseWork"_s);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    // Tells "no work at all" from "nothing open": without items the text says so and no list
    // follows, while a case whose items are all done shows "0 açık iş" and still lists them.
    const bool any = !d.detail.workItems.empty();
    auto *count = new KitText(any ? QString::number(d.openWorkCount()) + u" açık iş"_s : u"Bu dosyada iş yok."_s,
                              any ? AppText::title : AppText::body.withColor(AppColors::muted));
    count->setObjectName(u"caseWorkCount"_s);
    count->setSingleLine(true);
    head->addWidget(count, 0, Qt::AlignVCenter);
    head->addStretch(1);
    if (d.auth.has(u"work.create"_s)) {
        auto *add = new QPushButton(u"Yeni iş ata"_s);
        add->setObjectName(u"caseWorkAdd"_s);
        add->setProperty("kind", u"text"_s);
        add->setCursor(Qt::PointingHandCursor);
        setThemedIcon(add, [] { return documentButtonIcon(AppIcons::add, AppColors::accent.resolved(), 18); });
        add->setIconSize(iconSizeWithGap(18));
        connect(add, &QPushButton::clicked, this, [this] { push(u"/work/new?caseId="_s + QString::number(m_caseId)); });
        head->addWidget(add);
    }
    column->addLayout(head);
    if (any) {
        auto *list = new WorkGroupList(m_container, d.detail.workItems, true, false);
        list->setObjectName(u"caseWorkList"_s);
        column->addWidget(list);
    }
    return box;
}

// Compares the stored choice as well as the tab on screen. Pressing the tab that is shown only by
// default therefore still stores it, and from then on it holds in the other layout too. The stored
// choice is part of what render() compares, so a new one leads to a rebuild.
void CaseDetailScreen::selectTab(int index)
{
    if (m_tab == index && shownTab() == index)
        return;
    m_tab = index;
    render();
}

void CaseDetailScreen::push(const QString &location)
{
    // A page that stands in no router, such as one not placed yet, ignores the request.
    if (Router *router = Router::of(this))
        router->push(location);
}

void CaseDetailScreen::goBack()
{
    Router *router = Router::of(this);
    if (!router)
        return;
    // Goes back to where the user came from if there is such a page. Opened directly, the page has
    // nothing to return to and leads home instead; the wide layout first chooses the "Dosyalar"
    // tab there.
    if (router->canPop()) {
        router->pop();
        return;
    }
    if (m_wide)
        goToHomeTab(m_container, u"Dosyalar"_s);
    router->go(u"/"_s);
}

// Unlike goBack() this ignores the pages below and always leads to the case list, by choosing its
// tab before the home page is opened.
void CaseDetailScreen::goToCases()
{
    goToHomeTab(m_container, u"Dosyalar"_s);
    if (Router *router = Router::of(this))
        router->go(u"/"_s);
}

// Runs detached, since a tap cannot wait for the upload; a failure is reported with the given text
// in front.
void CaseDetailScreen::uploadDocument() { startDetached(uploadToCase(this, &m_container, m_caseId), u"Belge yüklenemedi: "_s); }

// Asks for the case anew and, without a filter, for the court events and linked documents of every
// case, so other open lists are renewed as well. Nothing is drawn here: the answers arrive through
// the watches.
void CaseDetailScreen::refreshData()
{
    m_container.invalidate(caseDetailProvider(m_caseId));
    m_container.invalidate(courtEventsProvider);
    m_container.invalidate(linkedDocumentsProvider);
}

// Finishes when the case itself has answered; the lists may still be on their way and redraw the
// page when they come. Container and id are copied first, so nothing of the screen is read after
// the wait.
QCoro::Task<> CaseDetailScreen::refresh()
{
    ProviderContainer *c = &m_container;
    const qint64 id = m_caseId;
    refreshData();
    try {
        co_await c->future(caseDetailProvider(id));
    } catch (...) {
        // The page shows the failure itself.
    }
}

QCoro::Task<> CaseDetailScreen::markEventSeen(qint64 eventId)
{
    // The page can be closed while the server is asked, so all that is needed afterwards is taken
    // now: the link, the case id and the repository. After the wait no member is touched, and
    // link.get() gives null if the container has gone in the meantime.
    const ContainerLink link(m_container);
    const qint64 id = m_caseId;
    auto repo = m_container.read(courtSyncRepositoryProvider);
    try {
        co_await repo->markSeen(eventId);
    } catch (...) {
        // The event stays as it was; the next visit offers it again.
        co_return;
    }
    // The server changed, so the shared lists follow whether or not the page is still open.
    if (ProviderContainer *c = link.get())
        invalidateCourtSyncData(*c, id);
}

} // namespace kovnel
