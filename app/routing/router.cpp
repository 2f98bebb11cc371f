/*
 * Turns locations into pages: a location is resolved through authRedirect, matched against the
 * route table, built into a widget and put on the stack whose top the view shows. go, pop, popTo
 * and replace look for unsaved changes first and leave the work to a private Now method, run at
 * once or after the user agrees. Questions are coroutines, so the stack or the router itself can
 * change before the answer comes; popNow and popToNow therefore check the depth again. A window
 * event filter puts the same question before closing.
 */
#include "app/routing/router.h"

#include "app/routing/auth_redirect.h"

#include "app/core/async.h"
#include "app/core/ui/form_manners.h"

#include <QCloseEvent>
#include <QUrlQuery>
#include <QWidget>
#include <algorithm>

namespace kovnel {

namespace {
// Pages find their router through the view that shows them.
constexpr char routerProperty[] = "kovnelRouter";
} // namespace

// Throws for a missing id too, since an empty string does not convert. build() catches the error
// and shows the not-found page, so a page builder can call this without a check of its own.
qint64 RouteState::pathId() const
{
    bool ok = false;
    const qint64 id = params.value(QStringLiteral("id")).toLongLong(&ok);
    if (!ok)
        throw AppError(QStringLiteral("Geçersiz kayıt numarası: ") + params.value(QStringLiteral("id")));
    return id;
}

std::optional<qint64> RouteState::queryId(const QString &name) const
{
    const auto text = queryText(name);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const qint64 id = text->toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

std::optional<QString> RouteState::queryText(const QString &name) const
{
    const QUrlQuery q(uri);
    if (!q.hasQueryItem(name))
        return std::nullopt;
    return q.queryItemValue(name, QUrl::FullyDecoded);
}

Router::Router(std::vector<RouteDef> routes, std::function<AuthState()> authState,
               std::function<QWidget *(const RouteState &)> notFound, QObject *parent)
    : QObject(parent),
      m_routes(std::move(routes)),
      m_authState(std::move(authState)),
      m_notFound(std::move(notFound)),
      m_view(new QStackedWidget)
{
    m_view->setObjectName(QStringLiteral("routerView"));
    // Stored as a QObject pointer because of() reads that type back before casting it to Router.
    m_view->setProperty(routerProperty, QVariant::fromValue<QObject *>(this));
}

QStringList Router::locations() const
{
    QStringList out;
    for (const auto &e : m_stack)
        out << e.location;
    return out;
}

Router *Router::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(routerProperty);
        if (v.isValid())
            return qobject_cast<Router *>(v.value<QObject *>());
    }
    return nullptr;
}

QWidget *Router::pageOf(QWidget *widget)
{
    // A stacked widget's pages are its direct children, so the widget whose parent carries the
    // property is the page.
    for (QWidget *w = widget; w; w = w->parentWidget())
        if (const QWidget *view = w->parentWidget(); view && view->property(routerProperty).isValid())
            return w;
    return nullptr;
}

Router::~Router()
{
    // A view that was placed in a window belongs to its parent; only one that was never placed is
    // deleted here.
    if (m_view && !m_view->parent())
        delete m_view;
}

int Router::match(const QString &path, QHash<QString, QString> *params) const
{
    const QStringList segments = path.split(u'/');
    for (size_t i = 0; i < m_routes.size(); ++i) {
        const QStringList pattern = m_routes[i].pattern.split(u'/');
        if (pattern.size() != segments.size())
            continue;
        QHash<QString, QString> found;
        bool ok = true;
        for (qsizetype s = 0; s < pattern.size() && ok; ++s) {
            if (pattern[s].startsWith(u':')) {
                // An empty segment is no value: "/cases/" splits into "", "cases" and "", and must
                // not match "/cases/:id" with an empty id.
                if (segments[s].isEmpty())
                    ok = false;
                else
                    found.insert(pattern[s].mid(1), segments[s]);
            } else if (pattern[s] != segments[s]) {
                ok = false;
            }
        }
        if (ok) {
            if (params)
                *params = found;
            return int(i);
        }
    }
    return -1;
}

QString Router::resolve(const QString &location) const
{
    QString current = location;
    // Read once, so every hop judges by the same state. Signed out, "/server" leads to "/", then
    // to "/login", where authRedirect answers nullopt and the loop ends.
    const AuthState state = m_authState();
    // Each hop is final for its own location; a chain ends within a few.
    for (int hop = 0; hop < 8; ++hop) {
        const auto next = authRedirect(state, current);
        if (!next || *next == current)
            break;
        current = *next;
    }
    return current;
}

QWidget *Router::build(const QString &location, std::any extra)
{
    RouteState st;
    st.uri = QUrl(location);
    st.path = st.uri.path();
    st.extra = std::move(extra);
    st.host = m_view;
    const int index = match(st.path, &st.params);
    if (index >= 0) {
        // What a builder made on the view before it gave up goes with it.
        const QObjectList before = m_view ? m_view->children() : QObjectList();
        // Only an AppError counts as "no such page"; other exceptions go on to the caller.
        try {
            return m_routes[size_t(index)].build(st);
        } catch (const AppError &) {
            // a path whose id is not a number: no such page
            if (m_view)
                for (QObject *child : m_view->children())
                    if (child->isWidgetType() && !before.contains(child))
                        delete child;
        }
    }
    return m_notFound(st);
}

bool Router::dropsChanges(bool wholeStack) const
{
    if (m_stack.empty())
        return false;
    // pop and replace drop just the top page, so changes in the pages below it are no reason to
    // ask.
    if (!wholeStack)
        return UnsavedChanges::pageHasChanges(m_stack.back().page);
    return hasUnsavedChanges();
}

bool Router::hasUnsavedChanges() const
{
    return std::any_of(m_stack.begin(), m_stack.end(),
                       [](const Entry &e) { return UnsavedChanges::pageHasChanges(e.page); });
}

QCoro::Task<bool> Router::confirmLeave()
{
    // If the router is destroyed while the question is open, the answer counts as no.
    QPointer<Router> guard(this);
    if (!hasUnsavedChanges())
        co_return true;
    const bool leave = co_await confirmDiscard(m_view);
    co_return leave && guard;
}

QCoro::Task<> Router::askThen(std::function<void()> step)
{
    // One question at a time: a second click on the sidebar while it is open changes nothing.
    if (m_asking)
        co_return;
    QPointer<Router> guard(this);
    m_asking = true;
    const bool leave = co_await confirmDiscard(m_view);
    // The members are gone with the router, so this check comes before m_asking is touched.
    if (!guard)
        co_return;
    m_asking = false;
    if (leave)
        step();
}

void Router::go(const QString &location, std::any extra) { go(location, std::move(extra), {}); }

void Router::go(const QString &location, std::any extra, std::function<void()> first)
{
    // The navigation is packed with its own copies of location and extra, because after a question
    // it runs when the caller has long returned.
    const std::function<void()> step = [this, location, extra = std::move(extra), first = std::move(first)] {
        if (first)
            first();
        goNow(location, extra);
    };
    if (dropsChanges(true)) {
        startDetached(askThen(step), QStringLiteral("Sayfa açılamadı: "));
        return;
    }
    step();
}

void Router::goNow(const QString &location, std::any extra)
{
    const QString target = resolve(location);
    // deleteLater, because the click that led here may come from a widget inside one of these
    // pages, which must survive until its handler is done.
    for (auto &e : m_stack)
        if (e.page)
            e.page->deleteLater();
    m_stack.clear();
    m_stack.push_back({target, build(target, std::move(extra))});
    show();
}

// Drops nothing, so it never asks.
void Router::push(const QString &location, std::any extra)
{
    const QString target = resolve(location);
    m_stack.push_back({target, build(target, std::move(extra))});
    show();
}

void Router::pop()
{
    if (!canPop())
        return;
    if (dropsChanges(false)) {
        startDetached(askThen([this] { popNow(); }), QStringLiteral("Sayfa kapatılamadı: "));
        return;
    }
    popNow();
}

void Router::popNow()
{
    // Checked again: the stack may have shrunk while pop's question was open.
    if (!canPop())
        return;
    if (m_stack.back().page)
        m_stack.back().page->deleteLater();
    m_stack.pop_back();
    show();
}

void Router::popTo(int depth)
{
    if (depth < 1 || depth >= int(m_stack.size()))
        return;
    // Looks only at the pages that would go: with three pages and depth 1, those at index 1 and 2.
    const bool changes = std::any_of(m_stack.begin() + depth, m_stack.end(),
                                     [](const Entry &e) { return UnsavedChanges::pageHasChanges(e.page); });
    if (changes) {
        // The pages kept are named by where they lead: another step may have changed the stack
        // while the question was open.
        const QStringList kept = locations().mid(0, depth);
        startDetached(askThen([this, depth, kept] {
                          if (locations().mid(0, depth) == kept)
                              popToNow(depth);
                      }),
                      QStringLiteral("Sayfa kapatılamadı: "));
        return;
    }
    popToNow(depth);
}

void Router::popToNow(int depth)
{
    // The kept locations can still be the same although the pages above them are already gone, and
    // then there is nothing left to drop.
    if (depth < 1 || depth >= int(m_stack.size()))
        return;
    while (int(m_stack.size()) > depth) {
        if (m_stack.back().page)
            m_stack.back().page->deleteLater();
        m_stack.pop_back();
    }
    show();
}

void Router::replace(const QString &location, std::any extra)
{
    if (dropsChanges(false)) {
        startDetached(askThen([this, location, extra] { replaceNow(location, extra); }),
                      QStringLiteral("Sayfa açılamadı: "));
        return;
    }
    replaceNow(location, std::move(extra));
}

void Router::replaceNow(const QString &location, std::any extra)
{
    const QString target = resolve(location);
    if (!m_stack.empty()) {
        if (m_stack.back().page)
            m_stack.back().page->deleteLater();
        m_stack.pop_back();
    }
    m_stack.push_back({target, build(target, std::move(extra))});
    show();
}

void Router::refresh()
{
    const QString current = location();
    if (current.isEmpty())
        return;
    // This moves the splash page on: "/splash?next=%2Fcases" resolves to "/cases" once a user is
    // signed in with no password change due.
    const QString target = resolve(current);
    // The session decides here; what the page held is not the user's to keep any more.
    if (target != current)
        goNow(target, {});
}

void Router::show()
{
    if (!m_view)
        return;
    // Pages already in the view are skipped, so uncovering a lower page shows the same widget with
    // its state kept.
    for (auto &e : m_stack)
        if (e.page && m_view->indexOf(e.page) < 0)
            m_view->addWidget(e.page);
    if (QWidget *top = currentPage())
        m_view->setCurrentWidget(top);
    // Sent after the switch, so listeners find the new page already current in the view.
    Q_EMIT locationChanged(location());
}

namespace {

// An event filter cannot wait for an answer, so it refuses the close first, asks afterwards, and
// on a yes closes the window itself. m_closing lets that second close through.
class CloseGuard final : public QObject {
public:
    CloseGuard(QWidget *window, Router *router) : QObject(window), m_window(window), m_router(router) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Close && !m_closing && m_router
            && m_router->hasUnsavedChanges()) {
            event->ignore();
            startDetached(ask(), QStringLiteral("Pencere kapatılamadı: "));
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QCoro::Task<> ask()
    {
        QPointer<CloseGuard> guard(this);
        // A further close during the question is still refused by the filter, but opens no second
        // question.
        if (m_asking || !m_router)
            co_return;
        m_asking = true;
        const bool leave = co_await m_router->confirmLeave();
        if (!guard)
            co_return;
        m_asking = false;
        if (!leave || !m_window)
            co_return;
        m_closing = true;
        // Queued: an answer given at once arrives inside the close being refused, which
        // would ignore a nested close.
        QMetaObject::invokeMethod(m_window, &QWidget::close, Qt::QueuedConnection);
    }

    QPointer<QWidget> m_window;
    QPointer<Router> m_router;
    bool m_asking = false;
    bool m_closing = false;
};

} // namespace

void guardWindowClose(QWidget *window, Router *router)
{
    // The window becomes the guard's parent and deletes it. With a null router the guard refuses
    // nothing.
    if (window)
        window->installEventFilter(new CloseGuard(window, router));
}

} // namespace kovnel
