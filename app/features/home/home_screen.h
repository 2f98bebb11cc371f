#pragma once

#include "app/core/app_icon.h"
#include "app/core/provider.h"
#include "app/data/auth_controller.h"
#include "app/routing/route_registry.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QStackedWidget;
class QHBoxLayout;

namespace kovnel {

class Sidebar;
class BottomBar;

// One tab of the home shell.
struct HomeDestination {
    QString key;   // identity: kept in homeTabProvider, tour target "nav." + key
    QString title; // sidebar, bottom bar (selected item), tooltip, top bar of a framed tab
    AppIcon icon;
    QString group; // sidebar group; empty: the unnamed group
    bool framed = false;
    // The page that shows the same screen on narrow windows, for the tabs only wide windows
    // have ("/takvim", "/uyap", "/belgeler", "/ekip"); empty for the others.
    QString narrowRoute;
};

// The tabs a user sees: "Ana Sayfa", "Dosyalar" (cases.read), "AI", "Müvekkiller"
// (clients.read), then on wide layouts only the secondary tabs.
std::vector<HomeDestination> destinationsFor(const AuthState &state, bool wide);
// "Takvim" (hearings.read), "UYAP" (courtSync.read), "Belgeler" (documents.read), "Ekip" (users.read).
std::vector<HomeDestination> secondaryDestinations(const AuthState &state);

// Shows a tab of the home shell from anywhere; gives the key back.
QString goToHomeTab(ProviderContainer &container, const QString &key);
// What the sidebar and the bottom bar call when a tab is picked.
void selectHomeTab(ProviderContainer &container, const QString &key);
// Opens a page (a path without a query) unless it is open already: brings the open one to the
// top by popping the pages above it, or pushes it when the stack does not hold it.
void openPageOnce(QWidget *context, const QString &location);

// The page at "/": the signed-in user's tabs, with the sidebar on wide windows (>= 1000 px)
// and the floating bottom bar on narrow ones, and the offline banner above the tab body.
// Every tab body is built when the page opens and keeps its state while another tab shows.
// The bodies belong to the features (RouteRegistry::addTab).
// Narrowing or widening the window keeps the page the user is on: a tab of both layouts stays;
// a tab that only wide windows have gives way, on narrowing, to its own page opened above the
// home page (the home page under it shows "Ana Sayfa"), so that the user stays on it. The home
// page shown narrow makes the tab it shows the selected one, so that widening it later does
// not bring back a tab left before.
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(ProviderContainer &container, std::map<QString, TabBuilder> tabs = {}, QWidget *parent = nullptr);

    bool isWide() const { return m_wide; }
    // The key of the highlighted destination (the shown tab).
    QString selectedKey() const;
    std::vector<HomeDestination> destinations() const { return m_destinations; }
    QWidget *currentBody() const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    // showing: the page is being shown (first or again), so what it shows is what the user
    // is on.
    void refresh(bool showing = false);
    // The page the user is on is this one (no page lies above it).
    bool isShownPage() const;
    // Whether `key` is a tab that narrow windows do not have.
    bool onlyWide(const QString &key) const;
    void rebuildBodies();
    void rebuildNavigation();
    QWidget *buildBody(const HomeDestination &d);
    void showSelectedBody();

    ProviderContainer &m_container;
    std::map<QString, TabBuilder> m_tabs;
    bool m_wide = false;
    bool m_built = false;
    std::vector<HomeDestination> m_destinations;
    std::map<QString, QPointer<QWidget>> m_bodies;
    // Tabs not chosen yet hold an empty stand-in; the body is built when first shown.
    std::set<QString> m_unbuilt;
    int m_index = 0;
    // Set while the shell itself changes the selected tab (its watcher then builds nothing).
    bool m_settingTab = false;
    QHBoxLayout *m_row = nullptr;
    QWidget *m_column = nullptr;
    QStackedWidget *m_stack = nullptr;
    Sidebar *m_sidebar = nullptr;
    BottomBar *m_bottomBar = nullptr;
};

} // namespace kovnel
