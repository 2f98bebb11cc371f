#include "app/features/home/home_screen.h"

#include "app/core/ui/app_layout.h"
#include "app/data/ai_providers.h"
#include "app/data/home_providers.h"
#include "app/data/session_providers.h"
#include "app/features/home/page_frames.h"
#include "app/features/home/shell_icons.h"
#include "app/features/home/sidebar.h"
#include "app/routing/router.h"
#include "app/widgets/offline_banner.h"

#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kovnel {

using namespace Qt::StringLiterals;

namespace {

HomeDestination destination(const QString &key)
{
    if (key == u"Ana Sayfa")
        return {key, key, ShellIcons::home, QString(), false};
    if (key == u"Dosyalar")
        return {key, key, ShellIcons::folder, u"Çalışma"_s, false};
    if (key == u"AI")
        return {key, u"AI asistanım"_s, ShellIcons::chatBubble, u"Çalışma"_s, false};
    if (key == u"Müvekkiller")
        return {key, key, ShellIcons::handshake, u"Ofis"_s, false};
    if (key == u"Takvim")
        return {key, key, ShellIcons::today, u"Ofis"_s, true, u"/takvim"_s};
    if (key == u"UYAP")
        return {key, u"UYAP ve e-Tebligat"_s, ShellIcons::accountBalance, u"Ofis"_s, true, u"/uyap"_s};
    if (key == u"Belgeler")
        return {key, u"Belge arşivi"_s, ShellIcons::description, u"Ofis"_s, true, u"/belgeler"_s};
    return {key, key, ShellIcons::groups, u"Ofis"_s, true, u"/ekip"_s}; // "Ekip"
}

} // namespace

std::vector<HomeDestination> secondaryDestinations(const AuthState &state)
{
    std::vector<HomeDestination> out;
    if (state.has(u"hearings.read"_s))
        out.push_back(destination(u"Takvim"_s));
    if (state.has(u"courtSync.read"_s))
        out.push_back(destination(u"UYAP"_s));
    if (state.has(u"documents.read"_s))
        out.push_back(destination(u"Belgeler"_s));
    if (state.has(u"users.read"_s))
        out.push_back(destination(u"Ekip"_s));
    return out;
}

std::vector<HomeDestination> destinationsFor(const AuthState &state, bool wide)
{
    std::vector<HomeDestination> out{destination(u"Ana Sayfa"_s)};
    if (state.has(u"cases.read"_s))
        out.push_back(destination(u"Dosyalar"_s));
    out.push_back(destination(u"AI"_s));
    if (state.has(u"clients.read"_s))
        out.push_back(destination(u"Müvekkiller"_s));
    if (wide)
        for (auto &d : secondaryDestinations(state))
            out.push_back(std::move(d));
    return out;
}

QString goToHomeTab(ProviderContainer &container, const QString &key)
{
    container.set(homeTabProvider, key);
    return key;
}

void selectHomeTab(ProviderContainer &container, const QString &key)
{
    // Choosing the AI tab again returns it to the AI home.
    if (key == u"AI" && container.read(homeTabProvider) == u"AI")
        container.set(aiSelectionProvider, std::optional<AiLaunch>());
    goToHomeTab(container, key);
}

void openPageOnce(QWidget *context, const QString &location)
{
    Router *router = Router::of(context);
    if (!router)
        return;
    const QStringList stack = router->locations();
    int found = -1;
    for (int i = int(stack.size()) - 1; i >= 0; --i)
        if (QUrl(stack[i]).path() == location) {
            found = i;
            break;
        }
    if (found == int(stack.size()) - 1)
        return;
    if (found < 0) {
        router->push(location);
        return;
    }
    // One question for every page above it, however many there are.
    router->popTo(found + 1);
}

// ---- HomeScreen ----------------------------------------------------------------------------

HomeScreen::HomeScreen(ProviderContainer &container, std::map<QString, TabBuilder> tabs, QWidget *parent)
    : QWidget(parent), m_container(container), m_tabs(std::move(tabs))
{
    setObjectName(u"homeScreen"_s);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_column = new QWidget(this);
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new OfflineBanner(container, m_column));
    m_stack = new QStackedWidget(m_column);
    m_stack->setObjectName(u"homeTabs"_s);
    column->addWidget(m_stack, 1);
    m_row->addWidget(m_column, 1);

    m_wide = AppLayout::hasSidebar(this);
    container.watch(authControllerProvider, this, [this](const AuthState &) { refresh(); });
    container.watch(homeTabProvider, this, [this](const QString &) {
        if (!m_settingTab)
            refresh();
    });
}

QString HomeScreen::selectedKey() const
{
    if (m_destinations.empty())
        return QString();
    return m_destinations[size_t(m_index)].key;
}

QWidget *HomeScreen::currentBody() const { return m_stack->currentWidget(); }

void HomeScreen::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    if (AppLayout::hasSidebar(this) != m_wide)
        refresh();
}

void HomeScreen::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Shown narrow while a tab of the wide layout is selected (made narrow over a choice of a
    // wide window, as after a new sign-in): the tab shown is the one selected from now on.
    if (AppLayout::hasSidebar(this) != m_wide || (!m_wide && onlyWide(m_container.read(homeTabProvider))))
        refresh(true);
}

bool HomeScreen::isShownPage() const
{
    const Router *router = Router::of(this);
    return router && isVisible() && router->currentPage() == Router::pageOf(const_cast<HomeScreen *>(this));
}

bool HomeScreen::onlyWide(const QString &key) const
{
    const AuthState auth = m_container.read(authControllerProvider)->state();
    for (const auto &d : secondaryDestinations(auth))
        if (d.key == key)
            return true;
    return false;
}

void HomeScreen::refresh(bool showing)
{
    const AuthState auth = m_container.read(authControllerProvider)->state();
    const bool wide = AppLayout::hasSidebar(this);
    auto destinations = destinationsFor(auth, wide);
    auto keysOf = [](const std::vector<HomeDestination> &list) {
        QStringList keys;
        for (const auto &d : list)
            keys << d.key;
        return keys;
    };
    const bool changed = !m_built || wide != m_wide || keysOf(destinations) != keysOf(m_destinations);
    const bool narrowed = m_built && m_wide && !wide;
    m_wide = wide;
    m_destinations = std::move(destinations);

    // An unknown or hidden tab shows "Ana Sayfa"; the provider keeps what it holds, unless the
    // hidden tab is one of the wide layout that the user was on or leaves now.
    QString wanted = m_container.read(homeTabProvider);
    if (!wide && onlyWide(wanted) && (narrowed || showing)) {
        if (narrowed) {
            // The user stays on the tab's screen: its own page, opened once this change is over
            // when the home page is the one shown (a page above it is narrowed only once it
            // shows again: its way back leads there too) and the window is still narrow.
            QString route;
            for (const auto &d : secondaryDestinations(auth))
                if (d.key == wanted)
                    route = d.narrowRoute;
            QMetaObject::invokeMethod(
                this,
                [this, route] {
                    if (Router *router = Router::of(this); router && !m_wide && isShownPage())
                        router->push(route);
                },
                Qt::QueuedConnection);
        }
        wanted = u"Ana Sayfa"_s;
        const QScopedValueRollback setting(m_settingTab, true);
        goToHomeTab(m_container, wanted);
    }
    m_index = 0;
    for (size_t i = 0; i < m_destinations.size(); ++i)
        if (m_destinations[i].key == wanted) {
            m_index = int(i);
            break;
        }

    if (changed) {
        rebuildBodies();
        rebuildNavigation();
        m_built = true;
    } else if (m_sidebar) {
        m_sidebar->setSelected(selectedKey());
    } else if (m_bottomBar) {
        rebuildNavigation();
    }
    showSelectedBody();
}

QWidget *HomeScreen::buildBody(const HomeDestination &d)
{
    auto tab = m_tabs.find(d.key);
    // Every destination has its feature's body; a shell built without one stays usable. The
    // body is made in the stack that shows it, inside its frame when it has one.
    const auto make = [this, tab](QWidget *parent) -> QWidget * {
        return tab != m_tabs.end() && tab->second ? tab->second(m_container, parent) : new QWidget(parent);
    };
    QWidget *body = d.framed ? new TitledPage(d.title, make, false, m_stack) : make(m_stack);
    body->setProperty("homeTab", d.key);
    return body;
}

void HomeScreen::showSelectedBody()
{
    const QString key = selectedKey();
    auto it = m_bodies.find(key);
    if (it == m_bodies.end() || !it->second)
        return;
    if (m_unbuilt.erase(key)) {
        // The stand-in gives its place in the stack to the real body.
        QWidget *standIn = it->second;
        for (const auto &d : m_destinations)
            if (d.key == key) {
                it->second = buildBody(d);
                break;
            }
        m_stack->insertWidget(m_stack->indexOf(standIn), it->second);
        m_stack->removeWidget(standIn);
        standIn->deleteLater();
    }
    m_stack->setCurrentWidget(it->second);
}

void HomeScreen::rebuildBodies()
{
    // Only the shown tab's body is built now: each body watches its own server data, and the
    // ones nobody has opened would fetch, build and hold it for nothing.
    std::map<QString, QPointer<QWidget>> next;
    std::set<QString> unbuilt;
    const QString shown = selectedKey();
    for (const auto &d : m_destinations) {
        auto it = m_bodies.find(d.key);
        if (it != m_bodies.end() && it->second) {
            next[d.key] = it->second;
            if (m_unbuilt.count(d.key))
                unbuilt.insert(d.key);
            continue;
        }
        if (d.key == shown) {
            next[d.key] = buildBody(d);
            continue;
        }
        auto *standIn = new QWidget(m_stack);
        standIn->setProperty("homeTab", d.key);
        next[d.key] = standIn;
        unbuilt.insert(d.key);
    }
    for (auto &[key, body] : m_bodies)
        if (body && !next.count(key)) {
            m_stack->removeWidget(body);
            body->deleteLater();
        }
    m_bodies = std::move(next);
    m_unbuilt = std::move(unbuilt);
    // Keep the stack in tab order.
    for (const auto &d : m_destinations)
        m_stack->removeWidget(m_bodies[d.key]);
    for (const auto &d : m_destinations)
        m_stack->addWidget(m_bodies[d.key]);
}

void HomeScreen::rebuildNavigation()
{
    auto dispose = [](QWidget *w) {
        if (!w)
            return;
        // The old bar may be handling the tap that brought us here.
        w->hide();
        w->setParent(nullptr);
        w->deleteLater();
    };
    auto onSelect = [this](const QString &key) { selectHomeTab(m_container, key); };
    if (m_wide) {
        dispose(m_bottomBar);
        m_bottomBar = nullptr;
        if (!m_sidebar) {
            m_sidebar = new Sidebar(m_container, m_destinations, selectedKey(), onSelect, this);
            m_row->insertWidget(0, m_sidebar);
        } else {
            m_sidebar->setDestinations(m_destinations);
            m_sidebar->setSelected(selectedKey());
        }
        return;
    }
    dispose(m_sidebar);
    m_sidebar = nullptr;
    dispose(m_bottomBar);
    m_bottomBar = new BottomBar(m_destinations, selectedKey(), onSelect, m_column);
    static_cast<QVBoxLayout *>(m_column->layout())->addWidget(m_bottomBar);
}

} // namespace kovnel
