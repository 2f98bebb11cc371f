#include "app/features/home/page_frames.h"

#include "app/core/ui/app_layout.h"
#include "app/data/session_providers.h"
#include "app/features/home/ai_history_list.h"
#include "app/features/home/sidebar.h"
#include "app/routing/router.h"
#include "app/widgets/kit_bars.h"
#include "app/widgets/kit_base.h"
#include "app/widgets/screen_refresh.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {
// A page made already, moved into the frame's place for it.
PageMaker moved(QWidget *page)
{
    return [page](QWidget *parent) {
        page->setParent(parent);
        return page;
    };
}
} // namespace

// ---- SidebarStand --------------------------------------------------------------------------

// The sidebar of a page stack's framed pages, made once for all of them and never moved: a
// styled widget moved to another parent is styled again whole, as one made anew would be.
class SidebarStand : public QObject {
public:
    // The stack's stand, made with the first framed page that asks.
    static SidebarStand *in(QStackedWidget *stack, ProviderContainer &container)
    {
        for (QObject *child : stack->children())
            if (auto *stand = dynamic_cast<SidebarStand *>(child))
                return stand;
        return new SidebarStand(stack, container);
    }

    Sidebar *sidebar() const { return m_sidebar; }

    // The sidebar, made now for a page that highlights `selected` when there is none yet.
    Sidebar *make(const QString &selected)
    {
        if (m_sidebar)
            return m_sidebar;
        const AuthState auth = m_container.read(authControllerProvider)->state();
        m_user = auth.user ? std::optional<qint64>(auth.user->id) : std::nullopt;
        ProviderContainer *c = &m_container;
        m_sidebar = new Sidebar(
            m_container, destinationsFor(auth, true), selected,
            [this, c](const QString &key) {
                Router *router = m_sidebar ? Router::of(m_sidebar) : nullptr;
                if (!router) {
                    selectHomeTab(*c, key);
                    return;
                }
                // The tab changes only once the pages above the home shell may go.
                router->go(u"/"_s, {}, [c, key] { selectHomeTab(*c, key); });
            },
            m_stack);
        m_sidebar->hide();
        // Placed before it is laid out, so that it arranges its history once, for its height.
        if (m_stack->testAttribute(Qt::WA_Resized))
            m_sidebar->setGeometry(place());
        return m_sidebar;
    }

    // Shown over the page the stack shows when that is a framed page on a wide window, with the
    // page's entry highlighted; hidden otherwise.
    void follow()
    {
        WideShellFrame *frame = frameOf(m_stack->currentWidget());
        // (a frame that made its own before it came into the stack keeps to it)
        if (!frame || frame->m_sidebar || !frame->isWide()) {
            if (m_sidebar && !m_sidebar->isHidden())
                m_sidebar->hide();
            return;
        }
        if (!m_sidebar) {
            make(frame->selected());
            // made after the page: its rows still come before the page's when tabbing
            tabBefore(m_sidebar, frame->child());
        }
        m_sidebar->setGeometry(place());
        m_sidebar->raise();
        if (m_sidebar->selected() != frame->selected()) {
            // Its rows are made again out of sight and shown with it, laid out, as a sidebar
            // made with the page would be: shown one by one before their layout places them,
            // the row under the pointer would not know it is there.
            m_sidebar->hide();
            m_sidebar->setSelected(frame->selected());
            // rows made again go to the end of the tab chain, after the pages
            tabBefore(m_sidebar, frame->child());
        }
        if (m_shownFor != frame) {
            // Beside another page than before: its history tells the times of now, as a
            // sidebar made with the page would.
            m_shownFor = frame;
            if (m_sidebar->history() && m_sidebar->history()->list())
                m_sidebar->history()->list()->refreshTimes();
        }
        if (m_sidebar->isHidden())
            m_sidebar->show();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_stack && e->type() == QEvent::Resize)
            follow();
        return false;
    }

private:
    SidebarStand(QStackedWidget *stack, ProviderContainer &container)
        : QObject(stack), m_stack(stack), m_container(container)
    {
        stack->installEventFilter(this);
        connect(stack, &QStackedWidget::currentChanged, this, [this] { follow(); });
        m_container.listen(authControllerProvider, this, [this](const AuthState &, const AuthState &s) {
            if (!m_sidebar)
                return;
            const std::optional<qint64> user = s.user ? std::optional<qint64>(s.user->id) : std::nullopt;
            if (user && user == m_user) {
                // Made with the destinations of then: only a change builds its rows again.
                m_sidebar->setDestinations(destinationsFor(s, true));
                return;
            }
            // Another user (or none): the next one's pages get a sidebar without what was typed
            // or scrolled in this one.
            Sidebar *old = m_sidebar;
            m_sidebar = nullptr;
            old->hide();
            old->deleteLater();
            follow();
        });
    }

    // The pages fill the stack, and their frames the pages: the sidebar takes the left of it.
    QRect place() const
    {
        const QRect r = m_stack->contentsRect();
        return QRect(r.topLeft(), QSize(272, r.height()));
    }

    static WideShellFrame *frameOf(QWidget *page)
    {
        if (!page)
            return nullptr;
        if (auto *frame = qobject_cast<WideShellFrame *>(page))
            return frame;
        if (auto *card = qobject_cast<WidePageFrame *>(page))
            return card->shell();
        if (auto *secondary = qobject_cast<SecondaryPage *>(page))
            return secondary->shell();
        return nullptr;
    }

    QStackedWidget *m_stack;
    ProviderContainer &m_container;
    QPointer<Sidebar> m_sidebar;
    QPointer<WideShellFrame> m_shownFor;
    std::optional<qint64> m_user;
};

// ---- WideShellFrame ------------------------------------------------------------------------

WideShellFrame::WideShellFrame(ProviderContainer &container, QString selected, QWidget *child, QWidget *parent)
    : WideShellFrame(container, std::move(selected), moved(child), parent)
{
}

WideShellFrame::WideShellFrame(ProviderContainer &container, QString selected, const PageMaker &make, QWidget *parent)
    : QWidget(parent), m_container(container), m_selected(std::move(selected))
{
    setObjectName(u"wideShellFrame"_s);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Made before the page when the window is wide already, so that it comes first when tabbing.
    if (AppLayout::hasSidebar(this))
        makeSidebar();
    m_child = make(this);
    row->addWidget(m_child, 1);
    follow();
}

SidebarStand *WideShellFrame::stand()
{
    // A frame that made its own sidebar keeps it.
    if (m_stand || m_sidebar)
        return m_stand;
    // The page the frame makes up: the frame itself, or the card or titled page around it.
    QWidget *page = this;
    if (QWidget *p = parentWidget(); qobject_cast<WidePageFrame *>(p) || qobject_cast<SecondaryPage *>(p))
        page = p;
    if (auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget()))
        m_stand = SidebarStand::in(stack, m_container);
    return m_stand;
}

Sidebar *WideShellFrame::sidebar() const
{
    if (m_sidebar)
        return m_sidebar;
    return m_stand ? m_stand->sidebar() : nullptr;
}

void WideShellFrame::makeSidebar()
{
    if (SidebarStand *shared = stand()) {
        shared->make(m_selected);
        return;
    }
    // Made with the rows it shows, so that it places them once, for their height.
    m_sidebar = new Sidebar(
        m_container, destinationsFor(m_container.read(authControllerProvider)->state(), true), m_selected,
        [this](const QString &key) {
            Router *router = Router::of(this);
            if (!router) {
                selectHomeTab(m_container, key);
                return;
            }
            // The tab changes only once the pages above the home shell may go.
            ProviderContainer *c = &m_container;
            router->go(u"/"_s, {}, [c, key] { selectHomeTab(*c, key); });
        },
        this);
    m_sidebar->hide();
    static_cast<QHBoxLayout *>(layout())->insertWidget(0, m_sidebar);
    // Made with the destinations of now: only a later change builds its rows again.
    m_container.listen(authControllerProvider, m_sidebar, [this](const AuthState &, const AuthState &s) {
        m_sidebar->setDestinations(destinationsFor(s, true));
    });
}

void WideShellFrame::follow()
{
    const bool wide = AppLayout::hasSidebar(this);
    if (!m_decided || wide != m_wide) {
        m_decided = true;
        m_wide = wide;
        if (stand()) {
            // the stack's sidebar lies over the room kept for it
            layout()->setContentsMargins(wide ? 272 : 0, 0, 0, 0);
        } else {
            // A page opened on a narrow window makes its sidebar only once the window is widened.
            if (wide && !m_sidebar) {
                makeSidebar();
                tabBefore(m_sidebar, m_child);
            }
            if (m_sidebar)
                m_sidebar->setVisible(wide);
        }
    }
    // Only the page the stack shows places the stack's sidebar.
    if (m_stand && isVisible())
        m_stand->follow();
}

void WideShellFrame::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    follow();
}

void WideShellFrame::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    follow();
}

// ---- WidePageFrame -------------------------------------------------------------------------

namespace {
constexpr AdaptiveColor cardBorder{0xFFDCDFE5, 0xFF2A2F3D};
} // namespace

// The page background with the page on a card, or the page alone on narrow windows.
class CardArea : public QWidget {
public:
    CardArea(const PageMaker &make, qreal maxWidth, QWidget *parent) : QWidget(parent), m_maxWidth(maxWidth)
    {
        m_child = make(this);
        // Empty widgets over the card's corners, where the page is cut away. A scroll area
        // in the page moves what is on screen instead of drawing it again, corners included
        // (the cut does not stop it), and so left pieces of the card's corner along its edge
        // when scrolled. Qt draws again what lies under a widget above the one scrolled.
        for (QWidget *&corner : m_corners) {
            corner = new QWidget(this);
            corner->setAttribute(Qt::WA_TransparentForMouseEvents);
            corner->setFocusPolicy(Qt::NoFocus);
        }
    }
    QRect card() const
    {
        if (!AppLayout::hasSidebar(this))
            return {};
        const int box = int(std::min<qreal>(m_maxWidth, width()));
        const int x = (width() - box) / 2 + 24;
        return QRect(x, 24, std::max(box - 48, 0), std::max(height() - 48, 0));
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    void showEvent(QShowEvent *) override { place(); }
    void paintEvent(QPaintEvent *) override
    {
        const QRect c = card();
        if (c.isEmpty())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), AppColors::canvas.resolved());
        if (!AdaptiveColor::darkMode)
            kit::paintSoftShadow(p, QRectF(c), 20, AppColors::surface.resolved().alpha() == 255);
        p.setPen(QPen(cardBorder.resolved(), 1));
        p.setBrush(AppColors::surface.resolved());
        kit::drawRoundedRect(p, QRectF(c).adjusted(0.5, 0.5, -0.5, -0.5), 20);
    }

private:
    void place()
    {
        const QRect c = card();
        if (c.isEmpty()) {
            m_child->setGeometry(rect());
            m_child->clearMask();
            for (QWidget *corner : m_corners)
                corner->hide();
            return;
        }
        const QRect inner = c.adjusted(1, 1, -1, -1);
        m_child->setGeometry(inner);
        // The page is clipped to the card's rounded corners.
        QPainterPath path;
        path.addRoundedRect(QRectF(0, 0, inner.width(), inner.height()), kInnerRadius, kInnerRadius);
        m_child->setMask(QRegion(path.toFillPolygon().toPolygon()));
        const QSize corner(kInnerRadius + 1, kInnerRadius + 1);
        const QPoint far(inner.right() - corner.width() + 1, inner.bottom() - corner.height() + 1);
        const QPoint places[] = {inner.topLeft(), {far.x(), inner.top()}, {inner.left(), far.y()}, far};
        for (int i = 0; i < 4; ++i) {
            m_corners[i]->setGeometry(QRect(places[i], corner));
            m_corners[i]->show();
            m_corners[i]->raise();
        }
        update();
    }

    static constexpr int kInnerRadius = 19;
    QWidget *m_child;
    qreal m_maxWidth;
    QWidget *m_corners[4] = {};
};

WidePageFrame::WidePageFrame(ProviderContainer &container, QString selected, QWidget *child, qreal maxWidth,
                             QWidget *parent)
    : WidePageFrame(container, std::move(selected), moved(child), maxWidth, parent)
{
}

WidePageFrame::WidePageFrame(ProviderContainer &container, QString selected, const PageMaker &make, qreal maxWidth,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"widePageFrame"_s);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_shell = new WideShellFrame(
        container, std::move(selected),
        [&](QWidget *shell) {
            m_area = new CardArea(make, maxWidth, shell);
            return m_area;
        },
        this);
    l->addWidget(m_shell);
}

QRect WidePageFrame::cardRect() const
{
    const QRect c = m_area->card();
    return c.isEmpty() ? c : c.translated(m_area->mapTo(this, QPoint(0, 0)));
}

// ---- TitledPage / SecondaryPage ------------------------------------------------------------

TitledPage::TitledPage(const QString &title, QWidget *child, bool withBack, QWidget *parent)
    : TitledPage(title, moved(child), withBack, parent)
{
}

TitledPage::TitledPage(const QString &title, const PageMaker &make, bool withBack, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    std::function<void()> back;
    if (withBack)
        back = [this] {
            if (Router *router = Router::of(this); router && router->canPop())
                router->pop();
        };
    auto *bar = new WideTopBar(title, std::nullopt, {}, back, {}, this);
    bar->setObjectName(u"topBar"_s);
    bar->titleText()->setObjectName(u"pageTitle"_s);
    // The page's refresh control, made before the page so that it comes before the page's
    // fields when tabbing; it takes its place in the bar only if the page carries a refresh.
    KitIconButton *refresh = ScreenRefresh::createButtonFor([this] { return m_child; }, u"pageRefresh"_s, bar);
    column->addWidget(bar);
    m_child = make(this);
    column->addWidget(m_child, 1);
    if (ScreenRefresh::of(m_child))
        bar->addAction(refresh);
    else
        delete refresh;
    if (withBack && bar->backButton()) {
        // The arrow only makes sense when there is a page below this one.
        bar->backButton()->setVisible(false);
        QMetaObject::invokeMethod(
            this,
            [this, bar] {
                if (Router *router = Router::of(this); router && router->canPop() && bar->backButton())
                    bar->backButton()->setVisible(true);
            },
            Qt::QueuedConnection);
    }
}

SecondaryPage::SecondaryPage(ProviderContainer &container, QString selected, const QString &title, QWidget *child,
                             QWidget *parent)
    : SecondaryPage(container, std::move(selected), title, moved(child), parent)
{
}

SecondaryPage::SecondaryPage(ProviderContainer &container, QString selected, const QString &title, const PageMaker &make,
                             QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"secondaryPage"_s);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_shell = new WideShellFrame(
        container, std::move(selected), [&](QWidget *shell) { return new TitledPage(title, make, true, shell); }, this);
    l->addWidget(m_shell);
}

PageFrames homePageFrames(ProviderContainer &container)
{
    ProviderContainer *c = &container;
    PageFrames frames;
    frames.card = [c](const QString &key, qreal maxWidth, QWidget *page) -> QWidget * {
        return new WidePageFrame(*c, key, page, maxWidth);
    };
    frames.secondary = [c](const QString &key, const QString &title, QWidget *page) -> QWidget * {
        return new SecondaryPage(*c, key, title, page);
    };
    frames.shell = [c](const QString &key, QWidget *page) -> QWidget * { return new WideShellFrame(*c, key, page); };
    frames.cardIn = [c](QWidget *host, const QString &key, qreal maxWidth, const PageMaker &make) -> QWidget * {
        return new WidePageFrame(*c, key, make, maxWidth, host);
    };
    frames.secondaryIn = [c](QWidget *host, const QString &key, const QString &title, const PageMaker &make) -> QWidget * {
        return new SecondaryPage(*c, key, title, make, host);
    };
    frames.shellIn = [c](QWidget *host, const QString &key, const PageMaker &make) -> QWidget * {
        return new WideShellFrame(*c, key, make, host);
    };
    return frames;
}

} // namespace kovnel
