#include "app/features/team/person_work_page.h"

#include "app/core/provider.h"
#include "app/data/work_providers.h"
#include "app/features/work/work_board.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_scroll.h"
#include "app/widgets/screen_refresh.h"

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace kovnel {

using namespace Qt::StringLiterals;

KisiIsleriSayfasi::KisiIsleriSayfasi(ProviderContainer &container, qint64 userId, QString name, QWidget *parent)
    : QWidget(parent), m_suzgec(container.core().self), m_userId(userId), m_name(std::move(name))
{
    setObjectName(u"kisiIsleri"_s);
    new ScreenRefresh(container, this, [this] { return refresh(); }, u"İşler yenilenemedi: "_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new KitScrollArea;
    scroll->setObjectName(u"kisiIsleriScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(scroll);
    auto *column = new QWidget;
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(24, 22, 24, 96);
    m_column->setSpacing(8);

    auto *placeholders = new QWidget;
    placeholders->setObjectName(u"kisiIsleriYukleniyor"_s);
    auto *cards = new QVBoxLayout(placeholders);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(8);
    for (int i = 0; i < 4; ++i)
        cards->addWidget(new SkeletonCard(1));
    m_placeholders = placeholders;
    m_column->addWidget(placeholders);
    m_column->addStretch(1);
    scroll->setWidget(new ContentWidth(column, 900));

    // The board comes only after the swap, so it never asks for the earlier query; a page
    // closed before then swaps nothing and so has nothing to put back.
    QTimer::singleShot(0, this, [this] { putQueryInPlace(); });
}

namespace {

// The pages that hold the shared query, in the order they took it over. The router deletes a
// dropped page on a later turn of the event loop, which may come after the next page (opened
// at once) has taken over: a page that goes then hands what it would put back to the page
// that took over after it instead of overwriting that page's query. One list per container.
using PersonWorkPages = std::vector<KisiIsleriSayfasi *>;
const Provider<std::shared_ptr<PersonWorkPages>> personWorkPagesProvider{
    "personWorkPages", [](Ref) { return std::make_shared<PersonWorkPages>(); }};

} // namespace

KisiIsleriSayfasi::~KisiIsleriSayfasi()
{
    const auto core = m_suzgec.lock();
    if (!core || !core->container)
        return; // the container, and the list with it, is gone
    PersonWorkPages &pages = *core->container->read(personWorkPagesProvider);
    const auto me = std::find(pages.begin(), pages.end(), this);
    if (me == pages.end())
        return; // never took over: nothing to put back
    const auto next = std::find_if(me + 1, pages.end(), [&](KisiIsleriSayfasi *p) { return p->m_suzgec.lock() == core; });
    const bool handedOn = next != pages.end();
    if (handedOn)
        (*next)->m_onceki = m_onceki;
    pages.erase(me);
    if (handedOn)
        return;
    // Outside any layout or paint (the page is deleted on a later turn); the board goes first so
    // that it does not redraw for a page being taken down.
    delete m_board;
    core->container->set(workFilterProvider, *m_onceki);
}

QCoro::Task<> KisiIsleriSayfasi::refresh()
{
    // The board keeps its rows while the same query loads again.
    if (const auto core = m_suzgec.lock(); core && core->container && m_ready)
        core->container->invalidate(workListProvider);
    co_return;
}

KisiIsleriSayfasi *KisiIsleriSayfasi::fromRoute(ProviderContainer &container, const RouteState &state)
{
    return new KisiIsleriSayfasi(container, state.pathId(), nameFromRoute(state));
}

QString KisiIsleriSayfasi::nameFromRoute(const RouteState &state)
{
    const QString name = state.queryText(u"ad"_s).value_or(QString()).trimmed();
    return name.isEmpty() ? u"Çalışan"_s : name;
}

QString KisiIsleriSayfasi::titleFor(const QString &name) { return name + u" — işler"_s; }

WorkFilter KisiIsleriSayfasi::queryFor(qint64 userId)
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

QString KisiIsleriSayfasi::title() const { return titleFor(m_name); }

WorkBoard *KisiIsleriSayfasi::board() const { return m_board; }

void KisiIsleriSayfasi::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_swapWhenShown && !m_ready)
        putQueryInPlace();
}

void KisiIsleriSayfasi::putQueryInPlace()
{
    // A page closed already is hidden until it is deleted and must not swap; one built before
    // its window was shown swaps when it shows.
    if (!isVisible()) {
        m_swapWhenShown = true;
        return;
    }
    auto core = m_suzgec.lock();
    if (!core || !core->container)
        return;
    m_onceki = core->container->read(workFilterProvider);
    core->container->read(personWorkPagesProvider)->push_back(this);
    core->container->set(workFilterProvider, queryFor(m_userId));
    m_ready = true;
    delete m_placeholders;
    m_board = new WorkBoard(*core->container);
    m_column->insertWidget(0, m_board);
}

} // namespace kovnel
