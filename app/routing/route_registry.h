#pragma once

#include "app/core/provider.h"
#include "app/routing/router.h"

#include <QString>
#include <functional>
#include <map>
#include <vector>

namespace kovnel {

using PageBuilder = std::function<QWidget *(const RouteState &)>;
using TabBuilder = std::function<QWidget *(ProviderContainer &)>;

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
