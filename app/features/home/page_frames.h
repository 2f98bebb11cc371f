#pragma once

#include "app/core/provider.h"
#include "app/routing/route_registry.h"

#include <QPointer>
#include <QWidget>

namespace kovnel {

class Sidebar;
class SidebarStand;

// The frames that keep the home sidebar beside a page on wide windows (>= 1000 px), with the
// entry the page belongs to highlighted ("" highlights none). On narrow windows the page stands
// alone, and the sidebar is not made until the window is widened. Picking a tab in the sidebar
// replaces the page stack with the home shell on that tab.
// The framed pages of one page stack (the router's view, a QStackedWidget) share one sidebar: it
// lies over the left of whichever of them shows, so that opening or leaving a page makes,
// styles, lays out and deletes none. A frame that stands in no stack makes its own.
class WideShellFrame : public QWidget {
    Q_OBJECT
public:
    WideShellFrame(ProviderContainer &container, QString selected, QWidget *child, QWidget *parent = nullptr);
    // The page made in its place, after the sidebar.
    WideShellFrame(ProviderContainer &container, QString selected, const PageMaker &make, QWidget *parent = nullptr);
    bool isWide() const { return m_wide; }
    // The entry the page belongs to.
    QString selected() const { return m_selected; }
    // The sidebar beside the page (the stack's, shown only while this page is the one shown);
    // null until a frame in the stack is first shown on a wide window.
    Sidebar *sidebar() const;
    QWidget *child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    friend class SidebarStand;
    void makeSidebar();
    void follow();
    SidebarStand *stand();

    ProviderContainer &m_container;
    QString m_selected;
    QWidget *m_child = nullptr;
    // Only when the frame stands in no stack.
    Sidebar *m_sidebar = nullptr;
    QPointer<SidebarStand> m_stand;
    bool m_wide = false;
    bool m_decided = false;
};

// A page shown as a card of at most maxWidth (less 24 on every side) on the page background,
// beside the sidebar; on narrow windows the page alone, without the card.
class WidePageFrame : public QWidget {
    Q_OBJECT
public:
    WidePageFrame(ProviderContainer &container, QString selected, QWidget *child, qreal maxWidth,
                  QWidget *parent = nullptr);
    WidePageFrame(ProviderContainer &container, QString selected, const PageMaker &make, qreal maxWidth,
                  QWidget *parent = nullptr);
    WideShellFrame *shell() const { return m_shell; }
    // Where the card is drawn in the frame's coordinates; empty on narrow windows.
    QRect cardRect() const;

private:
    WideShellFrame *m_shell;
    class CardArea *m_area = nullptr;
};

// A page with a top bar that carries its title (and a back arrow when a page lies below it).
class TitledPage : public QWidget {
    Q_OBJECT
public:
    TitledPage(const QString &title, QWidget *child, bool withBack, QWidget *parent = nullptr);
    TitledPage(const QString &title, const PageMaker &make, bool withBack, QWidget *parent = nullptr);

private:
    QWidget *m_child = nullptr;
};

// A secondary page: a titled page inside the shell frame.
class SecondaryPage : public QWidget {
    Q_OBJECT
public:
    SecondaryPage(ProviderContainer &container, QString selected, const QString &title, QWidget *child,
                  QWidget *parent = nullptr);
    SecondaryPage(ProviderContainer &container, QString selected, const QString &title, const PageMaker &make,
                  QWidget *parent = nullptr);
    WideShellFrame *shell() const { return m_shell; }

private:
    WideShellFrame *m_shell;
};

// The frames above as the route registry hands them to the features.
PageFrames homePageFrames(ProviderContainer &container);

} // namespace kovnel
