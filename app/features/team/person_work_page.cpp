#include "app/features/team/person_work_page.h"

#include "app/core/provider.h"
#include "app/data/work_providers.h"
#include "app/features/work/work_board.h"
#include "app/routing/router.h"
#include "app/widgets/common_views.h"
#include "app/widgets/kit_bars.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

KisiIsleriSayfasi::KisiIsleriSayfasi(ProviderContainer &container, qint64 userId, QString name, QWidget *parent)
    : QWidget(parent), m_suzgec(container.core().self), m_onceki(container.read(workFilterProvider)), m_userId(userId),
      m_name(std::move(name))
{
    setObjectName(u"kisiIsleri"_s);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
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
    // closed before then swaps nothing.
    QTimer::singleShot(0, this, [this] { putQueryInPlace(); });
}

KisiIsleriSayfasi::~KisiIsleriSayfasi()
{
    // Not now: the boards watching the filter (this page's among them) would redraw while the
    // page is being taken down.
    QTimer::singleShot(0, QCoreApplication::instance(), [core = m_suzgec, before = m_onceki] {
        if (auto c = core.lock(); c && c->container)
            c->container->set(workFilterProvider, before);
    });
}

KisiIsleriSayfasi *KisiIsleriSayfasi::fromRoute(ProviderContainer &container, const RouteState &state)
{
    QString name = state.queryText(u"ad"_s).value_or(QString()).trimmed();
    if (name.isEmpty())
        name = u"Çalışan"_s;
    return new KisiIsleriSayfasi(container, state.pathId(), name);
}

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

QString KisiIsleriSayfasi::title() const { return m_name + u" — işler"_s; }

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
    core->container->set(workFilterProvider, queryFor(m_userId));
    m_ready = true;
    delete m_placeholders;
    m_board = new WorkBoard(*core->container);
    m_column->insertWidget(0, m_board);
}

} // namespace kovnel
