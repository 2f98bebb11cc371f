#pragma once

#include "app/core/provider.h"
#include "app/routing/router.h"

#include <QString>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

namespace kovnel {

using PageBuilder = std::function<QWidget *(const RouteState &)>;
// Makes a page with the given parent (null: without one).
using PageMaker = std::function<QWidget *(QWidget *parent)>;

// Makes the body of a home tab; the shell passes the widget the body will live in. A builder
// that takes only the container makes its body without a parent.
class TabBuilder {
public:
    TabBuilder() = default;
    template<typename F>
        requires std::is_invocable_r_v<QWidget *, F &, ProviderContainer &, QWidget *>
    TabBuilder(F build) : m_build(std::move(build))
    {
    }
    template<typename F>
        requires(std::is_invocable_r_v<QWidget *, F &, ProviderContainer &>
                 && !std::is_invocable_r_v<QWidget *, F &, ProviderContainer &, QWidget *>)
    TabBuilder(F build)
        : m_build([build = std::move(build)](ProviderContainer &container, QWidget *) mutable { return build(container); })
    {
    }
    QWidget *operator()(ProviderContainer &container, QWidget *parent = nullptr) const
    {
        return m_build(container, parent);
    }
    explicit operator bool() const { return bool(m_build); }

private:
    std::function<QWidget *(ProviderContainer &, QWidget *)> m_build;
};

// The frames that keep the home sidebar beside a page, given by the home shell so that a
// feature can frame its pages without linking the shell. `key` is the sidebar entry the page
// belongs to ("" highlights none).
struct PageFrames {
    // A card of at most maxWidth on the page background.
    std::function<QWidget *(const QString &key, qreal maxWidth, QWidget *page)> card;
    // A page under a top bar with its title (and the way back).
    std::function<QWidget *(const QString &key, const QString &title, QWidget *page)> secondary;
    // The page as it is, for screens that lay out their own bars.
    std::function<QWidget *(const QString &key, QWidget *page)> shell;

    // The same frames made on `host` first, the page then made in its place inside them: a
    // polished widget moved to another parent is restyled whole, a page made in place never is.
    std::function<QWidget *(QWidget *host, const QString &key, qreal maxWidth, const PageMaker &make)> cardIn;
    std::function<QWidget *(QWidget *host, const QString &key, const QString &title, const PageMaker &make)> secondaryIn;
    std::function<QWidget *(QWidget *host, const QString &key, const PageMaker &make)> shellIn;

    // What routes call: the frame on the route's host with the page made inside it, or, for
    // frames given without the in-place form, the page made alone and handed to the frame.
    QWidget *cardOn(const RouteState &s, const QString &key, qreal maxWidth, const PageMaker &make) const
    {
        return cardIn ? cardIn(s.host, key, maxWidth, make) : card(key, maxWidth, make(nullptr));
    }
    QWidget *secondaryOn(const RouteState &s, const QString &key, const QString &title, const PageMaker &make) const
    {
        return secondaryIn ? secondaryIn(s.host, key, title, make) : secondary(key, title, make(nullptr));
    }
    QWidget *shellOn(const RouteState &s, const QString &key, const PageMaker &make) const
    {
        return shellIn ? shellIn(s.host, key, make) : shell(key, make(nullptr));
    }
};

// Where every feature adds its pages and home tab bodies. The composition root makes one per
// router and calls each feature's registration function. The order of registration does not
// matter: a literal path segment is matched before a ":name" one.
class RouteRegistry {
public:
    RouteRegistry(ProviderContainer &container, PageFrames frames);

    ProviderContainer &container() const { return *m_container; }
    const PageFrames &frames() const { return m_frames; }

    // A feature's page. Two pages for one pattern are a programming error: the first stays.
    void add(const QString &pattern, PageBuilder build);
    // The body of the home shell's tab `key` (its sidebar key, e.g. "Dosyalar").
    void addTab(const QString &key, TabBuilder build);

    bool owns(const QString &pattern) const;
    // The routes for the router, most specific first.
    std::vector<RouteDef> routes() const;
    // The tab bodies added, by key.
    const std::map<QString, TabBuilder> &tabs() const { return m_tabs; }

private:
    struct Entry {
        QString pattern;
        PageBuilder build;
    };
    ProviderContainer *m_container;
    PageFrames m_frames;
    std::vector<Entry> m_entries;
    std::map<QString, TabBuilder> m_tabs;
};

} // namespace kovnel
