#include "app/core/provider.h"

#include "app/core/clock.h"

#include <QDebug>

#include <algorithm>
#include <functional>

namespace kovnel {

const Provider<std::shared_ptr<const Clock>> clockProvider{
    "clock", [](Ref) -> std::shared_ptr<const Clock> { return std::make_shared<SystemClock>(); }};

namespace detail {

Core::~Core()
{
    for (auto &[key, n] : nodes)
        dispose(n.get());
    for (auto &[key, f] : families)
        for (Node *n : f->members())
            dispose(n);
}

void Core::dispose(Node *n)
{
    n->detachValue();
    auto disposers = std::move(n->disposers);
    n->disposers.clear();
    for (auto &fn : disposers)
        fn();
}

void Core::ensureBuilt(Node *n)
{
    if (!n->dirty)
        return;
    if (n->building)
        throw AppError(QStringLiteral("Döngüsel sağlayıcı bağımlılığı: ") + QString::fromUtf8(n->name));
    rebuild(n);
}

void Core::rebuild(Node *n)
{
    dispose(n);
    for (Node *dep : n->dependencies)
        dep->dependents.erase(n);
    n->dependencies.clear();
    ++n->generation;
    n->dirty = false;
    if (n->freshness == Freshness::fetched)
        stampFetch(n);
    n->building = true;
    try {
        n->build(*this);
    } catch (...) {
        n->building = false;
        n->dirty = true; // a failed value build is tried again on the next read
        throw;
    }
    n->building = false;
    n->everBuilt = true;
}

bool Core::observed(const Node *n) const
{
    for (const auto &w : n->watchers)
        if (w.context)
            return true;
    for (const Node *d : n->dependents)
        if (observed(d))
            return true;
    return false;
}

void Core::invalidate(Node *n)
{
    if (!n->everBuilt || n->building)
        return;
    if (observed(n)) {
        rebuild(n);
        changed(n);
        return;
    }
    // Nobody looks: release what the build holds now and build again on the next read; the old
    // value stays, as the previous data that the next read shows while it reloads.
    if (n->dirty)
        return;
    dispose(n);
    n->dirty = true;
    const auto dependents = n->dependents;
    for (Node *d : dependents)
        invalidate(d);
}

void Core::resetDependents(Node *root, bool notify)
{
    std::vector<Node *> order;
    std::set<Node *> seen;
    std::function<void(Node *)> visit = [&](Node *d) {
        if (!seen.insert(d).second)
            return;
        order.push_back(d);
        const auto next = d->dependents;
        for (Node *dd : next)
            visit(dd);
    };
    const auto direct = root->dependents;
    for (Node *d : direct)
        visit(d);
    std::vector<Node *> told;
    if (notify)
        for (Node *d : order)
            if (observed(d))
                told.push_back(d);
    for (Node *d : order) {
        if (d->building)
            continue;
        dispose(d);
        d->forgetValue();
        for (Node *dep : d->dependencies)
            dep->dependents.erase(d);
        d->dependencies.clear();
        ++d->generation;
        d->dirty = true;
        d->everBuilt = false;
    }
    for (Node *d : told) {
        ensureBuilt(d);
        const auto watchers = d->watchers;
        for (const auto &w : watchers)
            if (w.context)
                w.notify();
    }
}

void Core::changed(Node *n)
{
    const auto watchers = n->watchers;
    for (const auto &w : watchers)
        if (w.context)
            w.notify();
    // Dependents are brought up to date dependencies first. Otherwise one that also depends on
    // another dependent of n (a list on a filter and on a page that the filter resets) would be
    // built once with that other dependent's old value and again with its new one.
    std::vector<Node *> order;
    std::set<Node *> seen;
    std::function<void(Node *)> visit = [&](Node *d) {
        if (!seen.insert(d).second)
            return;
        const auto next = d->dependents;
        for (Node *dd : next)
            visit(dd);
        order.push_back(d);
    };
    const auto dependents = n->dependents;
    for (Node *d : dependents)
        visit(d);
    std::reverse(order.begin(), order.end());
    // Every dependent is stale before any is built again, so that one which comes to read
    // another on its new build (a dependency it did not have before) builds that one afresh.
    std::vector<Node *> stale;
    for (Node *d : order) {
        if (!d->everBuilt || d->building)
            continue;
        if (observed(d)) {
            d->dirty = true;
            stale.push_back(d);
        } else if (!d->dirty) {
            // Nobody looks: release what the build holds and build again on the next read (the
            // old value stays as the previous data of that reload).
            dispose(d);
            d->dirty = true;
        }
    }
    for (Node *d : stale) {
        // already built again when an earlier one read it
        if (d->dirty)
            rebuild(d);
        const auto dw = d->watchers;
        for (const auto &w : dw)
            if (w.context)
                w.notify();
    }
}

void Core::addDependency(Node *dependent, Node *dependency)
{
    if (dependent == dependency)
        return;
    dependent->dependencies.insert(dependency);
    dependency->dependents.insert(dependent);
}

quint64 Core::addWatcher(Node *n, QObject *context, std::function<void()> notify)
{
    const quint64 id = nextWatcherId++;
    n->watchers.push_back({id, QPointer<QObject>(context), std::move(notify)});
    std::weak_ptr<Core> weak = self;
    QObject::connect(context, &QObject::destroyed, [weak, n, id] {
        if (auto core = weak.lock())
            core->removeWatcher(n, id);
    });
    return id;
}

void Core::removeWatcher(Node *n, quint64 id)
{
    std::erase_if(n->watchers, [id](const Node::Watcher &w) { return w.id == id; });
}

QDateTime Core::now()
{
    if (!container)
        return QDateTime::currentDateTime();
    const std::shared_ptr<const Clock> clock = container->read(clockProvider);
    return clock ? clock->now() : QDateTime::currentDateTime();
}

void Core::stampFetch(Node *n) { n->fetchedAt = now(); }

std::vector<Node *> Core::fetchedUnder(const QObject *root)
{
    const auto inside = [root](const QObject *o) {
        for (; o; o = o->parent())
            if (o == root)
                return true;
        return false;
    };
    std::vector<Node *> all;
    for (auto &[key, n] : nodes)
        all.push_back(n.get());
    for (auto &[key, f] : families)
        for (Node *n : f->members())
            all.push_back(n);
    std::set<Node *> seen;
    std::vector<Node *> out;
    std::function<void(Node *)> visit = [&](Node *n) {
        if (!seen.insert(n).second)
            return;
        // what a value is built from first: fetched again, it brings the value along
        for (Node *dep : n->dependencies)
            visit(dep);
        if (n->freshness == Freshness::fetched && n->everBuilt)
            out.push_back(n);
    };
    for (Node *n : all)
        if (std::any_of(n->watchers.begin(), n->watchers.end(),
                        [&](const Node::Watcher &w) { return w.context && inside(w.context); }))
            visit(n);
    return out;
}

void logLostFailure(const Node *n, std::exception_ptr error)
{
    qWarning().noquote() << QStringLiteral("Sağlayıcı güncellenemedi (") + QString::fromUtf8(n->name) +
                                QStringLiteral("): ") + describeExceptionDetail(error);
}

} // namespace detail

ProviderContainer::ProviderContainer() : m_core(std::make_shared<detail::Core>())
{
    m_core->self = m_core;
    m_core->container = this;
}

QDateTime ProviderContainer::now() { return m_core->now(); }

QDateTime ProviderContainer::oldestFetchUnder(const QObject *root)
{
    QDateTime oldest;
    for (const detail::Node *n : m_core->fetchedUnder(root))
        if (n->fetchedAt.isValid() && (!oldest.isValid() || n->fetchedAt < oldest))
            oldest = n->fetchedAt;
    return oldest;
}

int ProviderContainer::refetchUnder(const QObject *root, const QDateTime &before)
{
    int count = 0;
    // Looked at one by one: fetching one again rebuilds (and so stamps) what is built on it.
    for (detail::Node *n : m_core->fetchedUnder(root))
        if (n->everBuilt && !n->building && n->fetchedAt < before) {
            m_core->invalidate(n);
            ++count;
        }
    return count;
}

ProviderContainer::~ProviderContainer()
{
    m_core->container = nullptr;
    m_core.reset();
}

std::shared_ptr<detail::Core> Ref::lock() const
{
    auto core = m_core.lock();
    if (core && !core->container)
        return nullptr;
    return core;
}

void Ref::onDispose(std::function<void()> fn) const
{
    if (auto core = lock(); core && current())
        m_node->disposers.push_back(std::move(fn));
}

ProviderContainer *Ref::container() const
{
    auto core = lock();
    return core ? core->container : nullptr;
}

bool Ref::current() const
{
    auto core = m_core.lock();
    return core && core->container && m_node->generation == m_generation;
}

} // namespace kovnel
