#include "app/routing/route_registry.h"

#include <QDebug>
#include <QStringList>
#include <algorithm>

namespace kovnel {

RouteRegistry::RouteRegistry(ProviderContainer &container, PageFrames frames)
    : m_container(&container), m_frames(std::move(frames))
{
}

void RouteRegistry::add(const QString &pattern, PageBuilder build)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.pattern == pattern; });
    if (it != m_entries.end()) {
        qWarning() << "Aynı yol iki kez kaydedildi:" << pattern;
        Q_ASSERT_X(false, "RouteRegistry::add", "a pattern added twice");
        return;
    }
    m_entries.push_back(Entry{pattern, std::move(build)});
}

void RouteRegistry::addTab(const QString &key, TabBuilder build)
{
    if (m_tabs.count(key)) {
        qWarning() << "Aynı sekme iki kez kaydedildi:" << key;
        Q_ASSERT_X(false, "RouteRegistry::addTab", "a tab added twice");
        return;
    }
    m_tabs.emplace(key, std::move(build));
}

bool RouteRegistry::owns(const QString &pattern) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.pattern == pattern; });
}

std::vector<RouteDef> RouteRegistry::routes() const
{
    // The router takes the first match; of two patterns that can match one path, the one with
    // a literal segment where the other has a parameter comes first ("/cases/new" before
    // "/cases/:id"). Patterns of other lengths never compete.
    auto shape = [](const QString &pattern) {
        std::vector<bool> params;
        for (const QString &segment : pattern.split(u'/'))
            params.push_back(segment.startsWith(u':'));
        return params;
    };
    std::vector<std::pair<std::vector<bool>, const Entry *>> keyed;
    keyed.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        keyed.emplace_back(shape(e.pattern), &e);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<RouteDef> out;
    out.reserve(keyed.size());
    for (const auto &[params, e] : keyed)
        out.push_back(RouteDef{e->pattern, e->build});
    return out;
}

} // namespace kovnel
