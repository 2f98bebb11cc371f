/*
 * Builds the home page's cards about court freshness, lawyers and workload, and holds the plain
 * rules behind them. The court and lawyers' cards read their providers through the container and
 * render again from their watch callbacks, while texts, order and scale come from free functions
 * that work on the values passed in. The court strip and the court banner share panoCourtView for
 * their data and openCourtPage for their taps. dashboardOfficeSection joins the lawyers' and
 * workload cards into pairs of title and card, and a tap on a workload row sets
 * workFilterProvider.
 */
#include "app/features/dashboard/dashboard_cards.h"

#include "app/core/ui/app_layout.h"
#include "app/data/auth_controller.h"
#include "app/data/court_sync_providers.h"
#include "app/data/home_providers.h"
#include "app/data/work_providers.h"
#include "app/features/home/home_screen.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/kit_labels.h"
#include "app/widgets/kit_rows.h"
#include "app/widgets/ogretici_hedefi.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

constexpr AppIcon kPanoCourt{0xe84f, "account_balance"};
constexpr AppIcon kPanoSyncProblem{0xe629, "sync_problem"};
constexpr AppIcon kPanoChevron{0xe5cc, "chevron_right"};

// The court state and its unseen count as the cards read them: nothing while not loaded or
// failed (the count comes from the same answer, so it is 0 then too).
struct DashboardCourtView {
    std::optional<CourtSyncState> state;
    qint64 unseen = 0;
};

// The count is taken over only once a state was accepted, so callers never get unseen events
// beside an empty state. Both court cards go through here and therefore agree on what counts as
// loaded.
DashboardCourtView panoCourtView(ProviderContainer &c)
{
    DashboardCourtView v;
    const auto state = c.read(courtSyncStatusProvider);
    if (state.hasData() && !state.isError())
        v.state = state.value();
    const auto unseen = c.read(courtUnseenCountProvider);
    if (v.state && unseen.hasData() && !unseen.isError())
        v.unseen = unseen.value();
    return v;
}

// The small rounded "Güncelle" button of the strip.
class DashboardPill : public Tappable {
public:
    DashboardPill(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr) : Tappable(parent), m_text(text)
    {
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(text);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        // 14 px on each side of the text, so a text 52 px wide asks for 80 x 32. The measure uses
        // the widget's own font, which showEvent sets.
        return {fm.horizontalAdvance(m_text) + 28, 32};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::primary.resolved());
        kit::drawRoundedRect(p, r, r.height() / 2);
        paintInteraction(p, r, r.height() / 2, AppColors::onPrimary.resolved());
        p.setPen(AppColors::onPrimary.resolved());
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, m_text);
        if (showsFocusRing())
            kit::paintFocusRing(p, r, r.height() / 2);
    }
    void changeEvent(QEvent *e) override
    {
        Tappable::changeEvent(e);
        // sizeHint depends on the font, so the layout must ask again when the font changes;
        // otherwise the pill would keep a width measured for the earlier one.
        if (e->type() == QEvent::PolishRequest || e->type() == QEvent::FontChange)
            updateGeometry();
    }
    void showEvent(QShowEvent *e) override
    {
        // Setting a different font raises FontChange, which brings changeEvent to updateGeometry,
        // so the pill gets its proper width as it is shown.
        setFont(kit::styleFont(AppText::button, 13, 700));
        Tappable::showEvent(e);
    }

private:
    QString m_text;
};

// The lawyers' figures, by the state of their provider.
class DashboardLawyersCard : public QWidget {
public:
    DashboardLawyersCard(ProviderContainer &container, QWidget *parent = nullptr) : QWidget(parent), m_container(container)
    {
        setObjectName(u"pano.avukatlar"_s);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        // The constructor adds no card itself: what the column holds comes from this callback
        // alone.
        container.watch(lawyerOverviewProvider, this, [this](const auto &) { render(); });
    }

private:
    // Rebuilds the column from the provider's present state. Neither data nor error gives a
    // skeleton, an error gives its message, an empty list gives a short note, and otherwise there
    // is one row per lawyer.
    void render()
    {
        // The column is emptied first, so that the skeleton, the message and the rows replace each
        // other instead of piling up.
        clearLayout(m_column);
        const auto v = m_container.read(lawyerOverviewProvider);
        if (!v.hasData() && !v.hasError()) {
            m_column->addWidget(new SkeletonCard(2));
            return;
        }
        // An error that arrives beside data, without isError() being true, passes this test, and
        // the figures are still drawn.
        if (v.isError() || (!v.hasData() && v.hasError())) {
            auto *text = new KitText(u"Avukat görünümü okunamadı: "_s + v.errorMessage(), AppText::small.withColor(AppColors::alert));
            text->setMaxLines(3);
            text->setObjectName(u"pano.avukatlar.hata"_s);
            m_column->addWidget(new AppCard(text));
            return;
        }
        // Cut to four at most, with the lawyers who need attention in front.
        const std::vector<LawyerOverview> shown = lawyersToShow(v.value());
        if (shown.empty()) {
            auto *text = new KitText(u"Dosya sorumlusu avukat yok."_s, AppText::small);
            text->setObjectName(u"pano.avukatlar.bos"_s);
            m_column->addWidget(new AppCard(text));
            return;
        }
        QList<QWidget *> rows;
        for (const LawyerOverview &l : shown) {
            AppRow::Options o;
            o.leading = new InitialsBox(l.lawyer.initials(), 34, roleColor(l.lawyer.role), AppColors::surfaceHigh);
            o.subtitle = QString::number(l.activeCaseCount) + u" aktif dosya · "_s + QString::number(l.openWorkCount) +
                         u" açık iş"_s;
            if (l.overdueWorkCount >= 1) {
                auto *tag = new AppTag(QString::number(l.overdueWorkCount) + u" geciken"_s, AppColors::alert,
                                       AppColors::dangerSoft);
                tag->setObjectName(u"pano.avukat.geciken:"_s + QString::number(l.lawyer.id));
                o.trailing = tag;
            }
            // The tap comes after this loop and the local list are gone, so the handler keeps its
            // own copy of the id, not a reference to l.
            const qint64 id = l.lawyer.id;
            o.onTap = [this, id] {
                // The router is looked up at the time of the tap; without one the tap does
                // nothing.
                if (Router *router = Router::of(this))
                    router->push(u"/cases/avukat/"_s + QString::number(id));
            };
            auto *row = new AppRow(l.lawyer.fullName, o);
            row->setObjectName(u"pano.avukat:"_s + QString::number(id));
            rows << row;
        }
        m_column->addWidget(new AppRowGroup(rows));
    }

    ProviderContainer &m_container;
    QVBoxLayout *m_column;
};

// The 6 px bar of one member's share of the largest open count.
class DashboardLoadBar : public QWidget {
public:
    // The share is clamped here, so paintEvent can rely on 0 to 1 and the bar never runs past its
    // track: 1.4 is kept as 1.
    DashboardLoadBar(qreal share, QWidget *parent = nullptr) : QWidget(parent), m_share(std::clamp(share, 0.0, 1.0))
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    qreal share() const { return m_share; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QRectF r = rect();
        p.setBrush(AppColors::surfaceHigh.resolved());
        kit::drawRoundedRect(p, r, 3);
        // A share of zero leaves just the empty track.
        if (m_share <= 0)
            return;
        p.setBrush(AppColors::accent.resolved());
        // At least 6 px wide, as much as the bar is high, so that a tiny share still shows as a
        // full dot: 0.01 of 200 px would be 2 px and is drawn as 6.
        kit::drawRoundedRect(p, QRectF(r.x(), r.y(), std::max(6.0, r.width() * m_share), r.height()), 3);
    }

private:
    qreal m_share;
};

// One member of "Kimde ne var": name, overdue tag, open count and the bar under them.
class DashboardLoadRow : public Tappable {
public:
    // The scale divides the open count and must not be zero; workloadScale, which supplies it,
    // never returns less than 1. The member's id goes into the object names of the tag, count and
    // bar, so each can be found for one person.
    DashboardLoadRow(const TeamWorkload &m, qint64 scale, std::function<void()> onTap, QWidget *parent = nullptr)
        : Tappable(parent)
    {
        setOnTap(std::move(onTap));
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(m.user.fullName + u", "_s + QString::number(m.openCount) + u" iş"_s);
        const QString id = QString::number(m.user.id);
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(15, 12, 15, 13);
        col->setSpacing(8);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        auto *name = new KitText(m.user.fullName, AppText::title.withSize(13.5));
        name->setMaxLines(1);
        line->addWidget(name, 1);
        if (m.overdueCount > 0) {
            auto *tag = new AppTag(QString::number(m.overdueCount) + u" geç"_s, AppColors::alert, AppColors::dangerSoft);
            tag->setObjectName(u"pano.yuk.gec:"_s + id);
            line->addWidget(tag, 0, Qt::AlignVCenter);
        }
        auto *count = new KitText(QString::number(m.openCount) + u" iş"_s, AppText::small.withWeight(700));
        count->setSingleLine(true);
        count->setObjectName(u"pano.yuk.sayi:"_s + id);
        line->addWidget(count, 0, Qt::AlignVCenter);
        col->addLayout(line);
        // For example, 3 open items on a scale of 12 give 0.25, a bar over a quarter of the track.
        const qreal share = qreal(m.openCount) / qreal(scale);
        auto *bar = new DashboardLoadBar(share);
        bar->setObjectName(u"pano.yuk.cubuk:"_s + id);
        // Holds the share as calculated, before the bar's own clamp.
        bar->setProperty("oran", share);
        col->addWidget(bar);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintInteraction(p, rect(), 0, AppColors::ink.resolved());
        if (showsFocusRing())
            kit::paintFocusRing(p, QRectF(rect()).adjusted(2, 2, -2, -2), 8);
    }
};

} // namespace

// A tap on a row shows that member's open work on the board.
QWidget *dashboardWorkloadCard(ProviderContainer &container, const std::vector<TeamWorkload> &members)
{
    // The scale comes from the same members that are listed, so the busiest one fills the bar:
    // open counts of 8, 4 and 2 give shares of 1, 0.5 and 0.25.
    const qint64 scale = workloadScale(members);
    QList<QWidget *> rows;
    for (const TeamWorkload &m : members) {
        const qint64 id = m.user.id;
        ProviderContainer *c = &container;
        // The handler keeps the container's address and a copy of the id, so the container must
        // outlive the row while the members' vector need not. Setting the filter replaces the
        // whole of it, whatever was chosen before.
        auto *row = new DashboardLoadRow(m, scale, [c, id] { c->set(workFilterProvider, memberWorkFilter(id)); });
        row->setObjectName(u"pano.yuk:"_s + QString::number(id));
        rows << row;
    }
    auto *group = new DashboardRowSurface(rows);
    group->setObjectName(u"pano.kimdeNeVar"_s);
    return group;
}

// Counts calendar days, not spans of 24 hours: an update at 23:50 read at 00:10 is one day old and
// gives "Dün güncellendi". A time after now gives a negative count and reads as today; an invalid
// time is treated like a missing one.
QString courtLastUpdateText(const std::optional<QDateTime> &lastSyncAt, const QDateTime &now)
{
    if (!lastSyncAt || !lastSyncAt->isValid())
        return u"Henüz güncellenmedi"_s;
    const qint64 days = lastSyncAt->toLocalTime().date().daysTo(now.toLocalTime().date());
    if (days <= 0)
        return u"Bugün güncellendi"_s;
    if (days == 1)
        return u"Dün güncellendi"_s;
    return QString::number(days) + u" gün önce güncellendi"_s;
}

// A null state just leaves out the first part. With an update three days ago and two unseen events
// the result is "3 gün önce güncellendi · 2 yeni hareket".
QString courtStripSubtitle(const CourtSyncState *state, qint64 unseen, const QDateTime &now)
{
    QStringList parts;
    if (state)
        parts << courtLastUpdateText(state->lastSyncAt, now);
    if (unseen > 0)
        parts << QString::number(unseen) + u" yeni hareket"_s;
    return parts.join(u" · "_s);
}

// Staleness wins over new events: a stale state with five unseen events gives the stale message
// alone. A null state is never stale, so then the count decides.
std::optional<QString> courtBannerText(const CourtSyncState *state, qint64 unseen, const QDateTime &now)
{
    const bool stale = state && state->isStale(now);
    if (stale)
        return state->staleMessage(now);
    if (unseen <= 0)
        return std::nullopt;
    return u"UYAP'tan "_s + QString::number(unseen) + u" yeni hareket"_s;
}

// Works on its own copy, so the caller's list keeps its order. Without attention A has 10 cases,
// with it B has 2 and C has 5: the result is C, B, A. Lawyers equal in both respects stay in the
// order they came, because the sort is stable.
std::vector<LawyerOverview> lawyersToShow(std::vector<LawyerOverview> lawyers)
{
    const auto attention = [](const LawyerOverview &l) { return l.overdueWorkCount > 0 || l.unseenCourtEventCount > 0; };
    std::stable_sort(lawyers.begin(), lawyers.end(), [&](const LawyerOverview &a, const LawyerOverview &b) {
        if (attention(a) != attention(b))
            return attention(a);
        return a.activeCaseCount > b.activeCaseCount;
    });
    // The size test matters, since resize would fill a shorter list up with empty entries.
    if (lawyers.size() > 4)
        lawyers.resize(4);
    return lawyers;
}

// Overdue work is tested by itself, so a member with no open count but something overdue is kept.
// The dashboard screen uses the same rule to decide whether the workload section exists at all.
std::vector<TeamWorkload> busyMembers(const std::vector<TeamWorkload> &team)
{
    std::vector<TeamWorkload> out;
    for (const TeamWorkload &t : team)
        if (t.openCount > 0 || t.overdueCount > 0)
            out.push_back(t);
    return out;
}

// Starts from a fresh filter and sets the first page, so nothing from an earlier choice on the
// board carries over.
WorkFilter memberWorkFilter(qint64 userId)
{
    WorkFilter f;
    f.scope = u"all"_s;
    f.assignedToId = userId;
    f.includeClosed = false;
    f.sort = u"due"_s;
    f.page = 1;
    f.pageSize = 25;
    return f;
}

// Starting at 1 keeps the division in DashboardLoadRow valid when the list is empty or every open
// count is zero.
qint64 workloadScale(const std::vector<TeamWorkload> &members)
{
    qint64 scale = 1;
    for (const TeamWorkload &m : members)
        scale = std::max(scale, m.openCount);
    return scale;
}

void openCourtPage(QWidget *context, ProviderContainer &container)
{
    if (AppLayout::hasSidebar(context)) {
        goToHomeTab(container, u"UYAP"_s);
        return;
    }
    // Without a router above the context nothing is opened.
    if (Router *router = Router::of(context))
        router->push(u"/uyap"_s);
}

// ---- row surface ------------------------------------------------------------------------------

DashboardRowSurface::DashboardRowSurface(const QList<QWidget *> &rows, QWidget *parent) : QWidget(parent)
{
    m_rows = new QVBoxLayout(this);
    // The shadow is painted inside this widget, so the rows must leave shadowRoom free, and one
    // more pixel for the card's edge. The spacing of 1 below is the gap in which paintEvent draws
    // the dividers.
    m_rows->setContentsMargins(kit::shadowRoom + QMargins(1, 1, 1, 1));
    m_rows->setSpacing(1);
    for (QWidget *row : rows)
        m_rows->addWidget(row);
}

void DashboardRowSurface::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF surface = QRectF(rect()).marginsRemoved(QMarginsF(kit::shadowRoom));
    kit::paintSoftShadow(p, surface, 20, AppColors::surface.resolved().alpha() == 255);
    p.setPen(AppColors::cardEdge.alpha() ? QPen(AppColors::cardEdge.resolved(), 1) : Qt::NoPen);
    p.setBrush(AppColors::surface.resolved());
    kit::drawRoundedRect(p, surface.adjusted(0.5, 0.5, -0.5, -0.5), 20);
    // Smoothing is off for the dividers, so that a line of one pixel stays sharp.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(AppColors::divider.resolved());
    // Stops before the last row, so three rows get two lines. QRect::bottom() is the last pixel
    // inside the row: a row at y 10 with height 40 ends at 49, the line is drawn at 50 and the
    // next row starts at 51.
    for (int i = 0; i + 1 < m_rows->count(); ++i)
        if (const QWidget *w = m_rows->itemAt(i)->widget())
            p.drawRect(QRect(int(surface.left()) + 15, w->geometry().bottom() + 1, int(surface.width()) - 15, 1));
}

// ---- court strip ------------------------------------------------------------------------------

DashboardCourtStrip::DashboardCourtStrip(ProviderContainer &container, QWidget *parent)
    : Tappable(parent), m_container(container)
{
    setObjectName(u"pano.uyap"_s);
    setAccessibleName(u"UYAP"_s);
    setCursor(Qt::PointingHandCursor);
    setOnTap([this] { openCourtPage(this, m_container); });
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kit::shadowRoom + QMargins(14, 12, 14, 12));
    row->setSpacing(12);
    row->addWidget(new TintIcon(kPanoCourt, AppColors::accent, AppColors::accentSoft, 40), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new KitText(u"UYAP"_s, AppText::title);
    texts->addWidget(title);
    m_subtitle = new KitText(QString(), AppText::small);
    m_subtitle->setObjectName(u"pano.uyap.altyazi"_s);
    m_subtitle->setMaxLines(2);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    // The button does the same as a tap on the strip: it opens the court page and starts no update
    // from here.
    auto *update = new DashboardPill(u"Güncelle"_s, [this] { openCourtPage(this, m_container); });
    update->setObjectName(u"pano.uyap.guncelle"_s);
    row->addWidget(update, 0, Qt::AlignVCenter);
    OgreticiHedefi::isaretle(this, u"ana.uyap"_s);
    // Both providers lead to the same full render, because the subtitle mixes the state with the
    // count and either may change first.
    container.watch(courtSyncStatusProvider, this, [this](const auto &) { render(); });
    container.watch(courtUnseenCountProvider, this, [this](const auto &) { render(); });
}

void DashboardCourtStrip::render()
{
    const DashboardCourtView v = panoCourtView(m_container);
    // One time is used for the text and for the stale test, so the wording and the alert colour
    // cannot fall on different sides of midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString text = courtStripSubtitle(v.state ? &*v.state : nullptr, v.unseen, now);
    m_alert = v.state && v.state->isStale(now);
    m_subtitle->setText(text);
    m_subtitle->setColor(m_alert ? AppColors::alert : AppColors::muted);
    m_subtitle->setVisible(!text.isEmpty());
    update();
}

void DashboardCourtStrip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).marginsRemoved(QMarginsF(kit::shadowRoom));
    kit::paintSoftShadow(p, r, 18, AppColors::surface.resolved().alpha() == 255);
    p.setPen(AppColors::cardEdge.resolved());
    p.setBrush(AppColors::surface.resolved());
    kit::drawRoundedRect(p, r, 18);
    paintInteraction(p, r, 18, AppColors::ink.resolved());
    if (showsFocusRing())
        kit::paintFocusRing(p, r, 18);
}

// ---- court banner -----------------------------------------------------------------------------

DashboardCourtBanner::DashboardCourtBanner(ProviderContainer &container, QWidget *parent)
    : Tappable(parent), m_container(container)
{
    setObjectName(u"pano.uyapBandi"_s);
    setCursor(Qt::PointingHandCursor);
    setOnTap([this] { openCourtPage(this, m_container); });
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(14, 11, 10, 11);
    m_row->setSpacing(10);
    m_text = new KitText(QString(), AppText::title.withSize(13));
    m_text->setObjectName(u"pano.uyapBandi.metin"_s);
    m_text->setMaxLines(3);
    m_row->addWidget(m_text, 1);
    m_row->addWidget(new KitIcon(kPanoChevron, 20, AppColors::faint), 0, Qt::AlignVCenter);
    // Starts hidden, so the banner takes no room until render finds something to say.
    hide();
    container.watch(courtSyncStatusProvider, this, [this](const auto &) { render(); });
    container.watch(courtUnseenCountProvider, this, [this](const auto &) { render(); });
}

void DashboardCourtBanner::render()
{
    const DashboardCourtView v = panoCourtView(m_container);
    const QDateTime now = QDateTime::currentDateTime();
    const auto text = courtBannerText(v.state ? &*v.state : nullptr, v.unseen, now);
    if (!text) {
        hide();
        return;
    }
    m_alert = v.state && v.state->isStale(now);
    // The glyph, colour and object name all depend on the alert state, so the icon is made anew.
    // It is null on the first render, and the old one is freed later by the event loop.
    if (m_icon)
        m_icon->deleteLater();
    m_icon = new KitIcon(m_alert ? kPanoSyncProblem : kPanoCourt, 20, m_alert ? AppColors::alert : AppColors::accent);
    m_icon->setObjectName(m_alert ? u"pano.uyapBandi.sorun"_s : u"pano.uyapBandi.mahkeme"_s);
    // Position 0 keeps the icon in front of the text, which has been in the row since the
    // constructor.
    m_row->insertWidget(0, m_icon, 0, Qt::AlignVCenter);
    m_text->setText(*text);
    m_text->setColor(m_alert ? AppColors::alert : AppColors::accentDeep);
    setAccessibleName(*text);
    // Showing and hiding here also steers the gap under the banner in the wide layout, which
    // follows this widget's show and hide events.
    show();
    update();
}

void DashboardCourtBanner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const KitColor tone = m_alert ? KitColor(AppColors::alert) : KitColor(AppColors::accent);
    p.setPen(QPen(tone.withAlphaF(0.28), 1));
    p.setBrush(m_alert ? AppColors::dangerSoft.resolved() : AppColors::accentSoft.resolved());
    kit::drawRoundedRect(p, r, 16);
    paintInteraction(p, r, 16, tone.resolved());
    if (showsFocusRing())
        kit::paintFocusRing(p, r, 16);
}

// ---- office section ---------------------------------------------------------------------------

QList<QWidget *> dashboardOfficeSection(ProviderContainer &container, const AuthState &auth, const OfficeSummary &office)
{
    // The result is empty or made of pairs, a title and then its card, so cards stand at odd
    // positions. DashboardScreen::buildWide sets its gaps by that, so a new section must add
    // exactly two widgets too.
    QList<QWidget *> out;
    if (auth.has(u"oversight.read"_s)) {
        // The title gets an empty handler first, because the real one needs the link widget to
        // find the router and the link exists only once the title is built.
        auto *title = new SectionTitle(u"Avukatlar ve dosyaları"_s, u"Tümü"_s, {});
        title->setObjectName(u"pano.avukatlar.baslik"_s);
        if (Tappable *link = title->action()) {
            link->setObjectName(u"pano.avukatlar.tumu"_s);
            link->setOnTap([link] {
                if (Router *router = Router::of(link))
                    router->push(u"/avukatlar"_s);
            });
        }
        out << title << new DashboardLawyersCard(container);
    }
    // Filtered before the title is made, so that no heading stands over an empty card.
    const std::vector<TeamWorkload> busy = busyMembers(office.teamWorkload);
    if (!busy.empty()) {
        auto *title = new SectionTitle(u"Kimde ne var"_s);
        title->setObjectName(u"pano.kimdeNeVar.baslik"_s);
        out << title << dashboardWorkloadCard(container, busy);
    }
    return out;
}

} // namespace kovnel
