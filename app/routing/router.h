#pragma once

#include "app/data/auth_controller.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QStringList>
#include <QUrl>
#include <any>
#include <functional>
#include <optional>
#include <vector>

namespace kovnel {

// What a page builder gets of the navigation.
struct RouteState {
    QUrl uri;        // the whole location
    QString path;    // the location without its query
    QHash<QString, QString> params;
    std::any extra;  // an object handed over with go or push
    // The widget the page will live in (the router's view), or null. A page made with it as its
    // parent is not moved afterwards: moving a polished page restyles every widget it holds.
    QWidget *host = nullptr;

    // The path parameter "id" as a decimal integer; throws when it is not one.
    qint64 pathId() const;
    // A query parameter as a decimal integer, nullopt when absent or not an integer.
    std::optional<qint64> queryId(const QString &name) const;
    std::optional<QString> queryText(const QString &name) const;
    template<typename T>
    const T *extraAs() const
    {
        return std::any_cast<T>(&extra);
    }
};

// Route paths are matched segment by segment, case-sensitively; ":name" takes one segment.
struct RouteDef {
    QString pattern;
    std::function<QWidget *(const RouteState &)> build;
};

// The one router: a flat table of routes, the sign-in redirect, and the page stack shown in
// its view. Going to a location replaces the stack; pushing adds a page on top. A step that
// would drop a page holding typed changes (go, pop, replace) first asks whether to discard
// them and happens only on "Çık"; a redirect of the sign-in state never asks.
class Router : public QObject {
    Q_OBJECT
public:
    Router(std::vector<RouteDef> routes, std::function<AuthState()> authState,
           std::function<QWidget *(const RouteState &)> notFound, QObject *parent = nullptr);
    ~Router() override;

    // The widget that shows the top page; owned by whoever places it (the main window).
    QStackedWidget *view() const { return m_view; }

    void go(const QString &location, std::any extra = {});
    // As go, with `first` run just before the stack is replaced, and not at all when the user
    // keeps pages that hold typed changes: a choice made for the new location (a home tab) must
    // not change what lies under the kept pages.
    void go(const QString &location, std::any extra, std::function<void()> first);
    void push(const QString &location, std::any extra = {});
    bool canPop() const { return m_stack.size() > 1; }
    void pop();
    // Drops every page above the first `depth` ones, asking once when any of them holds typed
    // changes; nothing happens for a depth outside 1 .. depth() - 1.
    void popTo(int depth);
    // Swaps the top page for the location's page (a push when the stack is empty).
    void replace(const QString &location, std::any extra = {});

    // Runs the redirect on the current location again (the sign-in state changed in a way
    // that matters).
    void refresh();

    QString location() const { return m_stack.empty() ? QString() : m_stack.back().location; }
    // True when a page of the stack holds typed changes that were not saved.
    bool hasUnsavedChanges() const;
    // Asks about unsaved changes of the stack (when there are any): true when the pages may go.
    QCoro::Task<bool> confirmLeave();

    // The locations of the page stack, the top page last.
    QStringList locations() const;
    // The router whose view holds the widget, or nullptr when it is not shown by one.
    static Router *of(const QWidget *widget);
    // The page of a router's stack that holds the widget (the widget itself when it is one), or
    // nullptr when no router shows it.
    static QWidget *pageOf(QWidget *widget);
    int depth() const { return int(m_stack.size()); }
    QWidget *currentPage() const { return m_stack.empty() ? nullptr : m_stack.back().page.data(); }

    // The location after the redirect chain (at most a few hops).
    QString resolve(const QString &location) const;
    // Matching without building: the index of the route, or -1.
    int match(const QString &path, QHash<QString, QString> *params = nullptr) const;

Q_SIGNALS:
    void locationChanged(const QString &location);

private:
    struct Entry {
        QString location;
        QPointer<QWidget> page;
    };
    QWidget *build(const QString &location, std::any extra);
    void show();
    void goNow(const QString &location, std::any extra);
    void popNow();
    void popToNow(int depth);
    void replaceNow(const QString &location, std::any extra);
    bool dropsChanges(bool wholeStack) const;
    QCoro::Task<> askThen(std::function<void()> step);

    std::vector<RouteDef> m_routes;
    std::function<AuthState()> m_authState;
    std::function<QWidget *(const RouteState &)> m_notFound;
    QPointer<QStackedWidget> m_view;
    std::vector<Entry> m_stack;
    bool m_asking = false;
};

// Closing `window` while the router's pages hold unsaved changes asks first; the window closes
// only on "Çık". The guard lives as long as the window.
void guardWindowClose(QWidget *window, Router *router);

} // namespace kovnel
