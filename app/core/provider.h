#pragma once

#include "app/core/app_error.h"
#include "app/core/async_value.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

// The one container of shared objects and server data. Providers are constant descriptors
// (a name and a builder); every value lives in the container, created on first use and kept
// until it is invalidated or the container ends. A provider's builder that watches another
// provider is rebuilt when that one changes. Everything here runs on the UI thread.

namespace kovnel {

class ProviderContainer;
class Ref;

// Whether a provider's value is data fetched from the office server. A screen's refresh fetches
// such values again, and a screen shown again fetches those older than a minute
// (app/widgets/screen_refresh.h); the container notes when each was fetched.
enum class Freshness {
    kept,    // not from the server (services, choices, local state), or fetched once for the run
    fetched, // the server's data as it was when fetched
};

namespace detail {

struct Core;

struct Node {
    explicit Node(const char *n) : name(n) {}
    static constexpr bool isController = false;
    virtual ~Node() = default;
    Node(const Node &) = delete;
    Node &operator=(const Node &) = delete;

    // Computes the value afresh; called with dirty already cleared.
    virtual void build(Core &core) = 0;
    // Drops the value's hooks before a rebuild (controllers stop notifying).
    virtual void detachValue() {}
    // Drops the value itself, so that the next build starts as if there had never been one.
    virtual void forgetValue() = 0;

    const char *name;
    Freshness freshness = Freshness::kept;
    // When the value was last fetched (built, or a controller's list loaded again from its first
    // page), by the container's clock; only for fetched values.
    QDateTime fetchedAt;
    bool dirty = true;
    bool building = false;
    bool everBuilt = false;
    quint64 generation = 0;
    std::set<Node *> dependencies;
    std::set<Node *> dependents;
    std::vector<std::function<void()>> disposers;
    struct Watcher {
        quint64 id;
        QPointer<QObject> context;
        std::function<void()> notify;
    };
    std::vector<Watcher> watchers;
};

struct FamilyBase {
    virtual ~FamilyBase() = default;
    virtual std::vector<Node *> members() = 0;
};

struct Core {
    ~Core();
    std::unordered_map<const void *, std::unique_ptr<Node>> nodes;
    std::unordered_map<const void *, std::unique_ptr<FamilyBase>> families;
    std::weak_ptr<Core> self;
    quint64 nextWatcherId = 1;
    ProviderContainer *container = nullptr;

    void ensureBuilt(Node *n);
    void rebuild(Node *n);
    void dispose(Node *n);
    void invalidate(Node *n);
    void resetDependents(Node *root, bool notify);
    void changed(Node *n);
    bool observed(const Node *n) const;
    void addDependency(Node *dependent, Node *dependency);
    quint64 addWatcher(Node *n, QObject *context, std::function<void()> notify);
    void removeWatcher(Node *n, quint64 id);
    QDateTime now();
    void stampFetch(Node *n);
    // The fetched values that a watcher whose context is `root` or lies under it follows, with
    // the fetched values they are built from; what a value is built from comes before it.
    std::vector<Node *> fetchedUnder(const QObject *root);
};

// Writes a failure that no caller can receive (one raised while a fetch that nobody awaits
// tells its dependents and watchers) to the log, naming the provider.
void logLostFailure(const Node *n, std::exception_ptr error);

} // namespace detail

// A controller's observable state. The container tells watchers of the controller's provider
// whenever setState runs.
template<typename S>
class Notifier {
public:
    using State = S;
    virtual ~Notifier() = default;
    const S &state() const { return m_state; }

    // Container use only.
    void setChangeHook(std::function<void()> hook) { m_hook = std::move(hook); }

protected:
    explicit Notifier(S initial) : m_state(std::move(initial)) {}
    void setState(S s)
    {
        m_state = std::move(s);
        if (m_hook)
            m_hook();
    }

private:
    S m_state;
    std::function<void()> m_hook;
};

// ---- provider descriptors ----------------------------------------------------------------

namespace detail {

// What every descriptor is: a name for messages, the body that builds its value, and its own
// address as its identity (so descriptors are never copied).
template<typename B>
class Descriptor {
public:
    using Builder = B;
    Descriptor(const char *name, Builder build, Freshness freshness = Freshness::kept)
        : m_name(name), m_build(std::move(build)), m_freshness(freshness)
    {
    }
    Descriptor(const Descriptor &) = delete;
    const char *name() const { return m_name; }
    const Builder &builder() const { return m_build; }
    Freshness freshness() const { return m_freshness; }
    const void *key() const { return this; }

private:
    const char *m_name;
    Builder m_build;
    Freshness m_freshness;
};

} // namespace detail

// value: one object built by the body
template<typename T>
class Provider : public detail::Descriptor<std::function<T(Ref)>> {
public:
    using WatchValue = T;
    using detail::Descriptor<std::function<T(Ref)>>::Descriptor;
};

// state: a value screens replace; the body gives the initial value (and may watch)
template<typename T>
class StateProvider : public detail::Descriptor<std::function<T(Ref)>> {
public:
    using WatchValue = T;
    using detail::Descriptor<std::function<T(Ref)>>::Descriptor;
};

// future: the state of one asynchronous fetch; the server's data unless said otherwise
template<typename T>
class FutureProvider : public detail::Descriptor<QCoro::Task<T> (*)(Ref)> {
public:
    using WatchValue = AsyncValue<T>;
    using Data = T;
    using Builder = QCoro::Task<T> (*)(Ref);
    FutureProvider(const char *name, Builder build, Freshness freshness = Freshness::fetched)
        : detail::Descriptor<Builder>(name, build, freshness)
    {
    }
};

template<typename T, typename Arg>
class FutureFamily;

// one member of a future family: the family and the argument
template<typename T, typename Arg>
struct FamilyMember {
    using WatchValue = AsyncValue<T>;
    using Data = T;
    const FutureFamily<T, Arg> *family;
    Arg arg;
};

// future family: one future per argument value, compared with ==
template<typename T, typename Arg>
class FutureFamily : public detail::Descriptor<QCoro::Task<T> (*)(Ref, Arg)> {
public:
    using Builder = QCoro::Task<T> (*)(Ref, Arg);
    FutureFamily(const char *name, Builder build, Freshness freshness = Freshness::fetched)
        : detail::Descriptor<Builder>(name, build, freshness)
    {
    }
    FamilyMember<T, Arg> operator()(Arg arg) const { return {this, std::move(arg)}; }
};

// controller: an object with observable state; read gives the object, watch its state. A
// controller of fetched data is stamped again whenever its state turns to loading (a refresh).
template<typename C>
class ControllerProvider : public detail::Descriptor<std::function<std::shared_ptr<C>(Ref)>> {
public:
    using WatchValue = typename C::State;
    using detail::Descriptor<std::function<std::shared_ptr<C>(Ref)>>::Descriptor;
};

namespace detail {

// What a coroutine keeps of a provider across suspensions: the address of a descriptor, or a
// family member by value.
template<typename P>
struct Handle {
    const P *p;
    const P &get() const { return *p; }
};
template<typename T, typename Arg>
struct Handle<FamilyMember<T, Arg>> {
    FamilyMember<T, Arg> m;
    const FamilyMember<T, Arg> &get() const { return m; }
};
template<typename P>
Handle<P> handleOf(const P &p)
{
    if constexpr (requires { p.family; })
        return Handle<P>{p};
    else
        return Handle<P>{&p};
}

// The value of a plain or a state provider (a state's is replaced by set).
template<typename T>
struct ValueNode : Node {
    using Node::Node;
    std::function<T(Ref)> body;
    std::optional<T> value;
    void build(Core &core) override;
    void forgetValue() override { value.reset(); }
    const T &watchValue() const { return *value; }
};

template<typename T>
struct FutureNode : Node {
    using Node::Node;
    std::function<QCoro::Task<T>(Ref)> body;
    AsyncValue<T> value;
    std::shared_ptr<QPromise<void>> settled;
    void build(Core &core) override;
    // A fetch still under way is superseded (the generation moves on) and its waiters wait for
    // the next build.
    void forgetValue() override { value = AsyncValue<T>::loading(); }
    const AsyncValue<T> &watchValue() const { return value; }
    void settle()
    {
        if (settled) {
            settled->finish();
            settled.reset();
        }
    }
};

template<typename C>
struct ControllerNode : Node {
    using Node::Node;
    static constexpr bool isController = true;
    std::function<std::shared_ptr<C>(Ref)> body;
    std::shared_ptr<C> value;
    void build(Core &core) override;
    void detachValue() override
    {
        if (value)
            value->setChangeHook({});
    }
    void forgetValue() override { value.reset(); }
    const typename C::State &watchValue() const { return value->state(); }
};

template<typename T, typename Arg>
struct Family : FamilyBase {
    std::vector<std::pair<Arg, std::unique_ptr<FutureNode<T>>>> entries;
    std::vector<Node *> members() override
    {
        std::vector<Node *> out;
        for (auto &e : entries)
            out.push_back(e.second.get());
        return out;
    }
};

} // namespace detail

// The handle a builder gets, by value. It stays safe to hold across suspensions: once the
// container is gone or the provider was rebuilt, watch no longer records anything.
class Ref {
public:
    Ref(std::weak_ptr<detail::Core> core, detail::Node *node, quint64 generation)
        : m_core(std::move(core)), m_node(node), m_generation(generation)
    {
    }

    template<typename P>
    auto watch(const P &p) const;
    template<typename P>
    auto read(const P &p) const;
    // Waits until a future provider has settled and gives its data (throws its error);
    // records the dependency like watch.
    template<typename P>
    QCoro::Task<typename P::Data> future(const P &p) const
    {
        return futureOf(detail::handleOf(p));
    }

    template<typename P>
    void invalidate(const P &p) const;
    void onDispose(std::function<void()> fn) const;

    // The container, or nullptr when it has ended.
    ProviderContainer *container() const;
    // False once the provider was rebuilt or the container ended.
    bool current() const;

private:
    template<typename P>
    QCoro::Task<typename P::Data> futureOf(detail::Handle<P> h) const;
    std::shared_ptr<detail::Core> lock() const;
    std::weak_ptr<detail::Core> m_core;
    detail::Node *m_node;
    quint64 m_generation;
};

class ProviderContainer {
public:
    ProviderContainer();
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer &) = delete;
    ProviderContainer &operator=(const ProviderContainer &) = delete;

    // Gives a provider a fixed value (start-up, tests). A provider already in use keeps its
    // place in the graph and is built again from the new body.
    template<typename T>
    void overrideWith(const Provider<T> &p, T value)
    {
        replaceBody(node(p), [value](Ref) { return value; });
    }
    template<typename C>
    void overrideWith(const ControllerProvider<C> &p, std::shared_ptr<C> value)
    {
        replaceBody(node(p), [value](Ref) { return value; });
    }
    template<typename T>
    void overrideWith(const FutureProvider<T> &p, typename FutureProvider<T>::Builder build)
    {
        replaceBody(node(p), build);
    }

    // value and state: the value; future: its AsyncValue; controller: the controller object.
    template<typename P>
    auto read(const P &p);

    // Calls the callback now and after every change, until the context object is destroyed.
    template<typename P, typename F>
    void watch(const P &p, QObject *context, F callback);
    template<typename P, typename Obj, typename Ret, typename Arg>
    void watch(const P &p, Obj *context, Ret (Obj::*method)(Arg))
    {
        watch(p, context, [context, method](const typename P::WatchValue &v) { (context->*method)(v); });
    }

    // Calls the callback with the previous and the new value after every change.
    template<typename P, typename F>
    void listen(const P &p, QObject *context, F callback);

    template<typename T>
    void set(const StateProvider<T> &p, T value);

    template<typename P>
    void invalidate(const P &p);
    template<typename T, typename Arg>
    void invalidate(const FutureFamily<T, Arg> &family);

    // Drops the values of every provider built on `root` (directly or through others) as if
    // they had never been built: nothing of them is shown as earlier data on their next build,
    // and a fetch under way is discarded when it ends. Watchers are told (and so read afresh)
    // only when `notify`; otherwise each builds again on its next read. `root` keeps its value.
    template<typename P>
    void resetDependents(const P &root, bool notify)
    {
        m_core->resetDependents(node(root), notify);
    }

    // Now by the container's clock (clockProvider, app/core/clock.h).
    QDateTime now();
    // When the oldest of the fetched values that watchers inside `root` (the object and its
    // descendants) follow was fetched, counting the fetched values they are built from;
    // invalid when they follow none.
    QDateTime oldestFetchUnder(const QObject *root);
    // Fetches again each of those values that was last fetched before `before`; answers how
    // many. A value built from another one fetched again meanwhile is not fetched twice.
    int refetchUnder(const QObject *root, const QDateTime &before);

    // Waits for a future provider's data (throws its error).
    template<typename P>
    QCoro::Task<typename P::Data> future(const P &p)
    {
        return futureOf(detail::handleOf(p));
    }
    template<typename P>
    QCoro::Task<typename P::Data> futureOf(detail::Handle<P> h);

    // internal
    template<typename P>
    auto *node(const P &p);
    template<typename N, typename B>
    void replaceBody(N *n, B body)
    {
        n->body = std::move(body);
        if (n->everBuilt)
            m_core->invalidate(n);
        n->dirty = true;
    }
    detail::Core &core() { return *m_core; }

private:
    std::shared_ptr<detail::Core> m_core;
};

// ---- implementation --------------------------------------------------------------------

namespace detail {

template<typename T>
void ValueNode<T>::build(Core &core)
{
    value.reset();
    value.emplace(body(Ref(core.self, this, generation)));
}

template<typename T>
QCoro::Task<> runFuture(QCoro::Task<T> task, std::weak_ptr<Core> weakCore, FutureNode<T> *node, quint64 generation)
{
    std::optional<T> data;
    std::exception_ptr error;
    try {
        data.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    auto core = weakCore.lock();
    if (!core || node->generation != generation)
        co_return; // superseded: a newer build owns the node
    node->value = data ? AsyncValue<T>::data(std::move(*data)) : AsyncValue<T>::error(error);
    node->settle();
    // Nobody awaits this task, so what escapes here (a dependent whose build throws, a watcher
    // that throws) would vanish with it.
    try {
        core->changed(node);
    } catch (...) {
        logLostFailure(node, std::current_exception());
    }
}

template<typename T>
void FutureNode<T>::build(Core &core)
{
    value = everBuilt ? value.reloading() : AsyncValue<T>::loading();
    if (!settled) {
        settled = std::make_shared<QPromise<void>>();
        settled->start();
    }
    try {
        QCoro::Task<T> task = body(Ref(core.self, this, generation));
        runFuture<T>(std::move(task), core.self, this, generation);
    } catch (...) {
        value = AsyncValue<T>::error(std::current_exception());
        settle();
    }
}

template<typename C>
void ControllerNode<C>::build(Core &core)
{
    value = body(Ref(core.self, this, generation));
    std::weak_ptr<Core> weak = core.self;
    ControllerNode *self = this;
    value->setChangeHook([weak, self] {
        auto c = weak.lock();
        if (!c)
            return;
        if constexpr (requires { self->value->state().isLoading(); }) {
            if (self->freshness == Freshness::fetched && self->value->state().isLoading())
                c->stampFetch(self);
        }
        c->changed(self);
    });
}

} // namespace detail

template<typename P>
auto *ProviderContainer::node(const P &p)
{
    auto &core = *m_core;
    if constexpr (requires { p.family; }) {
        using T = typename P::Data;
        using Arg = std::decay_t<decltype(p.arg)>;
        auto &slot = core.families[p.family->key()];
        if (!slot)
            slot = std::make_unique<detail::Family<T, Arg>>();
        auto *fam = static_cast<detail::Family<T, Arg> *>(slot.get());
        for (auto &e : fam->entries)
            if (e.first == p.arg)
                return e.second.get();
        auto n = std::make_unique<detail::FutureNode<T>>(p.family->name());
        n->freshness = p.family->freshness();
        auto build = p.family->builder();
        Arg arg = p.arg;
        n->body = [build, arg](Ref ref) { return build(ref, arg); };
        auto *raw = n.get();
        fam->entries.emplace_back(p.arg, std::move(n));
        return raw;
    } else {
        using NodeType = std::conditional_t<std::is_same_v<P, Provider<typename P::WatchValue>> ||
                                                std::is_same_v<P, StateProvider<typename P::WatchValue>>,
                                            detail::ValueNode<typename P::WatchValue>, void>;
        if constexpr (requires { typename P::Data; }) {
            using N = detail::FutureNode<typename P::Data>;
            auto &slot = core.nodes[p.key()];
            if (!slot) {
                auto n = std::make_unique<N>(p.name());
                n->body = p.builder();
                n->freshness = p.freshness();
                slot = std::move(n);
            }
            return static_cast<N *>(slot.get());
        } else if constexpr (!std::is_void_v<NodeType>) {
            auto &slot = core.nodes[p.key()];
            if (!slot) {
                auto n = std::make_unique<NodeType>(p.name());
                n->body = p.builder();
                slot = std::move(n);
            }
            return static_cast<NodeType *>(slot.get());
        } else {
            using C = typename std::remove_cvref_t<decltype(*p.builder()(std::declval<Ref>()))>;
            using N = detail::ControllerNode<C>;
            auto &slot = core.nodes[p.key()];
            if (!slot) {
                auto n = std::make_unique<N>(p.name());
                n->body = p.builder();
                n->freshness = p.freshness();
                slot = std::move(n);
            }
            return static_cast<N *>(slot.get());
        }
    }
}

template<typename P>
auto ProviderContainer::read(const P &p)
{
    auto *n = node(p);
    m_core->ensureBuilt(n);
    using N = std::remove_pointer_t<decltype(n)>;
    if constexpr (N::isController)
        return n->value;
    else
        return std::decay_t<decltype(n->watchValue())>(n->watchValue());
}

template<typename P, typename F>
void ProviderContainer::watch(const P &p, QObject *context, F callback)
{
    auto *n = node(p);
    m_core->ensureBuilt(n);
    std::weak_ptr<detail::Core> weak = m_core;
    m_core->addWatcher(n, context, [n, callback]() { callback(n->watchValue()); });
    callback(n->watchValue());
}

template<typename P, typename F>
void ProviderContainer::listen(const P &p, QObject *context, F callback)
{
    auto *n = node(p);
    m_core->ensureBuilt(n);
    using V = std::decay_t<decltype(n->watchValue())>;
    auto previous = std::make_shared<V>(n->watchValue());
    m_core->addWatcher(n, context, [n, callback, previous]() {
        V next = n->watchValue();
        V prev = *previous;
        *previous = next;
        callback(prev, next);
    });
}

template<typename T>
void ProviderContainer::set(const StateProvider<T> &p, T value)
{
    auto *n = node(p);
    m_core->ensureBuilt(n);
    if constexpr (std::equality_comparable<T>) {
        if (n->value && *n->value == value)
            return;
    }
    n->value = std::move(value);
    m_core->changed(n);
}

template<typename P>
void ProviderContainer::invalidate(const P &p)
{
    m_core->invalidate(node(p));
}

template<typename T, typename Arg>
void ProviderContainer::invalidate(const FutureFamily<T, Arg> &family)
{
    auto it = m_core->families.find(family.key());
    if (it == m_core->families.end())
        return;
    for (detail::Node *n : it->second->members())
        m_core->invalidate(n);
}

template<typename P>
QCoro::Task<typename P::Data> ProviderContainer::futureOf(detail::Handle<P> h)
{
    std::weak_ptr<detail::Core> weak = m_core;
    for (;;) {
        auto core = weak.lock();
        if (!core || !core->container)
            throw AppError(QStringLiteral("Uygulama kapanıyor."));
        auto *n = core->container->node(h.get());
        core->ensureBuilt(n);
        if (!n->value.isLoading())
            co_return n->value.requireValue();
        QFuture<void> settled = n->settled->future();
        core.reset();
        co_await settled;
    }
}

template<typename P>
auto Ref::watch(const P &p) const
{
    auto core = lock();
    if (!core)
        throw AppError(QStringLiteral("Uygulama kapanıyor."));
    auto *n = core->container->node(p);
    if (current())
        core->addDependency(m_node, n);
    core->ensureBuilt(n);
    return std::decay_t<decltype(n->watchValue())>(n->watchValue());
}

template<typename P>
auto Ref::read(const P &p) const
{
    auto core = lock();
    if (!core)
        throw AppError(QStringLiteral("Uygulama kapanıyor."));
    return core->container->read(p);
}

template<typename P>
QCoro::Task<typename P::Data> Ref::futureOf(detail::Handle<P> h) const
{
    auto core = lock();
    if (!core)
        throw AppError(QStringLiteral("Uygulama kapanıyor."));
    auto *n = core->container->node(h.get());
    if (current())
        core->addDependency(m_node, n);
    ProviderContainer *c = core->container;
    core.reset();
    co_return co_await c->futureOf(h);
}

template<typename P>
void Ref::invalidate(const P &p) const
{
    if (auto core = lock())
        core->container->invalidate(p);
}

} // namespace kovnel
