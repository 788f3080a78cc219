#pragma once

// A dependency-tracked state container.
//
// Providers are declared once, usually as `inline const` globals, and hold no state themselves;
// a ProviderContainer holds the state of every provider it has been asked about (one container
// per app view). A provider computes its value from a Ref, through which it watches other
// providers: when one of them changes, the provider recomputes (once per change, after the
// current event-loop turn, upstream providers first) and tells its own watchers and listeners.
//
//     inline const StateProvider<int> pulseProvider{[](Ref &) { return 0; }};
//     inline const FutureProvider<Workspace> workspaceProvider{
//         [](Ref &ref) -> QCoro::Task<Workspace> {
//             ref.watch(pulseProvider);
//             co_return co_await loadWorkspace();
//         }};
//     inline const FutureProviderFamily<QList<Member>, QString> membersProvider{
//         [](Ref &ref, QString workspaceId) -> QCoro::Task<QList<Member>> { ... },
//         Lifetime::AutoDispose};
//
//     container.listen(membersProvider(id), this, [this](const AsyncValue<QList<Member>> &members) {...});
//
// Kinds: Provider<T> (computed), StateProvider<T> (set from outside), FutureProvider<T> (a
// QCoro::Task computation seen as AsyncValue<T>), StreamProvider<T> (values pushed through a
// StreamSink), NotifierProvider<N> / AsyncNotifierProvider<N> (a Notifier<T> / AsyncNotifier<T>
// object with methods that set its state), and a family of each (`XFamily<T, Arg>`), one provider
// per argument; arguments need == and qHash.
//
// Operations: container.read / listen / invalidate / invalidateFamily / future; the free
// functions setState(container, p, v), updateState(container, p, fn) for state providers and
// notifierOf(container, p) for notifiers; inside a provider, the same through its Ref (watch,
// read, listen, watchFuture, invalidate, invalidateSelf, onDispose, onCancel, onResume,
// keepAlive, isLoading). Tests replace providers per container with overrideProvider() /
// overrideFamily(). Everything runs on the thread of the container (the UI thread).
//
// Lifetimes: KeepAlive providers stay until the container goes. AutoDispose providers are disposed
// once nothing watches or listens to them and no keepAlive() link holds them, checked after the
// current event-loop turn; their value is then gone.
//
// Coroutines: a FutureProvider's computation receives `Ref &`; the container keeps that Ref and
// the computation's function alive until the task ends, even when the provider is rebuilt or
// disposed in the meantime (its late result is then discarded). Take every other parameter by
// value, and never co_await an expression that builds temporaries (name the family member first:
// `const auto members = membersProvider(id); co_await ref.watchFuture(members);`).

#include "state/async_value.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <concepts>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pellorin::state {

class ProviderContainer;
class Ref;
template<typename T> class FutureProvider;
template<typename P, typename A> class Family;

enum class Lifetime { KeepAlive, AutoDispose };

// A provider watched itself, directly or through others.
class CircularDependencyError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The provider (or its container) was disposed while someone waited for it.
class ProviderDisposedError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace detail {

class ElementBase;

struct ArgBase {
    virtual ~ArgBase() = default;
    virtual bool equals(const ArgBase &other) const = 0;
    virtual size_t hash() const = 0;
};

template<typename A>
struct Arg final : ArgBase {
    explicit Arg(A v) : value(std::move(v)) {}
    bool equals(const ArgBase &other) const override {
        const auto *o = dynamic_cast<const Arg *>(&other);
        return o && o->value == value;
    }
    size_t hash() const override { return size_t(qHash(value)); }
    A value;
};

// Identity of a provider: the declaration it comes from, plus the argument for family members.
struct ProviderKey {
    const void *origin = nullptr;
    std::shared_ptr<const ArgBase> arg;

    bool operator==(const ProviderKey &other) const {
        if (origin != other.origin) {
            return false;
        }
        if (arg == other.arg) {
            return true;
        }
        return arg && other.arg && arg->equals(*other.arg);
    }
};

struct ProviderKeyHash {
    size_t operator()(const ProviderKey &key) const {
        return std::hash<const void *>()(key.origin) ^ (key.arg ? key.arg->hash() * 0x9E3779B97F4A7C15ull : 0);
    }
};

// What every provider kind shares: identity, lifetime and a debugging name.
class ProviderHandleBase {
public:
    const ProviderKey &key() const { return m_key; }
    Lifetime lifetime() const { return m_lifetime; }
    const QString &name() const { return m_name; }

    // Internal (overrides): this provider's computation under another provider's identity.
    void rekeyForOverride(ProviderKey key) { m_key = std::move(key); }

protected:
    ProviderHandleBase(Lifetime lifetime, QString name, ProviderKey key)
        : m_lifetime(lifetime), m_name(std::move(name)), m_key(std::move(key)) {
        if (!m_key.origin) {
            m_identity = std::make_shared<const int>(0);
            m_key.origin = m_identity.get();
        }
    }

private:
    std::shared_ptr<const int> m_identity; // copies of a provider share it, so they are the same provider
    Lifetime m_lifetime;
    QString m_name;
    ProviderKey m_key;
};

// The container's record of one provider: its current build, its edges in the dependency graph,
// its listeners and hold counts.
class ElementBase {
public:
    ElementBase(ProviderContainer &container, ProviderKey key, Lifetime lifetime, QString name);
    virtual ~ElementBase();
    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    ProviderContainer &container() const { return m_container; }
    const ProviderKey &key() const { return m_key; }
    const QString &name() const { return m_name; }
    quint64 generation() const { return m_generation; }
    std::weak_ptr<void> aliveToken() const { return m_alive; }
    bool disposed() const { return m_disposed; }
    bool isDirty() const { return m_dirty; }
    int depth() const { return m_depth; }

    // Watched or listened to by anyone.
    bool isActive() const { return m_listenerCount > 0 || !m_dependents.empty(); }
    bool mayDispose() const { return m_lifetime == Lifetime::AutoDispose && !isActive() && m_keepAlive == 0; }

    // Builds on first use and again when marked dirty.
    void ensureFresh();
    void addDependency(ElementBase *target);
    void markDependentsDirty();

    virtual void removeListener(quint64 id) = 0;
    // An asynchronous computation of the current build has not settled yet.
    virtual bool isLoading() const { return false; }

    // Hold counts (keepAlive links; the container's own wait in future()).
    void acquireKeepAlive() { ++m_keepAlive; }
    void releaseKeepAlive(quint64 generation);

    void addOnDispose(std::function<void()> fn) { m_onDispose.push_back(std::move(fn)); }
    void addOnCancel(std::function<void()> fn) { m_onCancel.push_back(std::move(fn)); }
    void addOnResume(std::function<void()> fn) { m_onResume.push_back(std::move(fn)); }
    void addRefSubscription(std::function<void()> close) { m_refSubscriptions.push_back(std::move(close)); }
    void addWaiter(std::coroutine_handle<> handle) { m_waiters.push_back(handle); }

protected:
    // Computes the value; returns whether it changed (watchers are then told, after the build).
    virtual bool performBuild(Ref &ref, bool firstBuild) = 0;
    virtual void publishChange() = 0;
    void listenerAdded();
    void listenerRemoved();
    void resumeWaiters();
    std::shared_ptr<Ref> currentRef() const { return m_ref; }

private:
    friend class pellorin::state::ProviderContainer;
    void rebuild();
    void teardownBuild();
    void dispose();
    void addDependent(ElementBase *dependent);
    void removeDependent(ElementBase *dependent);
    void activityChanged(bool wasActive);

    ProviderContainer &m_container;
    ProviderKey m_key;
    Lifetime m_lifetime;
    QString m_name;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    quint64 m_generation = 0;
    bool m_built = false;
    bool m_dirty = false;
    bool m_building = false;
    bool m_disposed = false;
    bool m_cancelled = false;
    int m_depth = 0;
    int m_listenerCount = 0;
    int m_keepAlive = 0;
    std::vector<ElementBase *> m_dependencies;
    std::vector<ElementBase *> m_dependents;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<std::function<void()>> m_onCancel;
    std::vector<std::function<void()>> m_onResume;
    std::vector<std::function<void()>> m_refSubscriptions;
    std::vector<std::coroutine_handle<>> m_waiters;
    std::shared_ptr<Ref> m_ref;
};

// An element whose value has type V, with typed listeners.
template<typename V>
class TypedElement : public ElementBase {
public:
    using ElementBase::ElementBase;

    // The current value, built first if needed; a synchronous provider's error is thrown again.
    V value() {
        ensureFresh();
        return currentValue();
    }

    quint64 addListener(std::function<void(const V &)> callback) {
        const quint64 id = ++m_nextListenerId;
        m_listeners.emplace_back(id, std::move(callback));
        listenerAdded();
        return id;
    }

    void removeListener(quint64 id) override {
        for (auto it = m_listeners.begin(); it != m_listeners.end(); ++it) {
            if (it->first == id) {
                m_listeners.erase(it);
                listenerRemoved();
                return;
            }
        }
    }

protected:
    virtual V currentValue() const = 0;
    virtual bool hasNotifiableValue() const { return true; }
    void publishChange() override { publish(); }

    // After a change: dependents recompute (after this turn), listeners hear of it now.
    void publish() {
        markDependentsDirty();
        if (!hasNotifiableValue() || m_listeners.empty()) {
            return;
        }
        const V current = currentValue();
        const auto listeners = m_listeners;
        const std::weak_ptr<void> alive = aliveToken();
        for (const auto &[id, callback] : listeners) {
            if (alive.expired()) {
                return;
            }
            const bool stillListening = std::any_of(m_listeners.begin(), m_listeners.end(),
                                                    [id = id](const auto &l) { return l.first == id; });
            if (!stillListening) {
                continue;
            }
            try {
                callback(current);
            } catch (...) {
                reportListenerError(std::current_exception());
            }
        }
    }

private:
    static void reportListenerError(std::exception_ptr error);

    std::vector<std::pair<quint64, std::function<void(const V &)>>> m_listeners;
    quint64 m_nextListenerId = 0;
};

void logListenerError(const QString &message);

template<typename V>
void TypedElement<V>::reportListenerError(std::exception_ptr error) {
    logListenerError(errorMessageOf(error));
}

// Waits until a future element settles (or is disposed).
struct SettleAwaiter {
    ElementBase *element;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { element->addWaiter(handle); }
    void await_resume() const noexcept {}
};

} // namespace detail

// A listener registration. Copies refer to the same registration; close() is idempotent and
// harmless after the provider or the container is gone. Nothing closes it on destruction: a
// subscription ends by close(), with its context object, or with the container.
class Subscription {
public:
    Subscription() = default;
    void close();
    bool isActive() const;

private:
    friend class ProviderContainer;
    friend class Ref;
    Subscription(std::weak_ptr<void> alive, detail::ElementBase *element, quint64 id)
        : m_state(std::make_shared<State>(State{std::move(alive), element, id})) {}
    struct State {
        std::weak_ptr<void> alive;
        detail::ElementBase *element;
        quint64 id;
        bool closed = false;
    };
    std::shared_ptr<State> m_state;
};

// A hold on a provider taken with Ref::keepAlive(): while open, the provider is not auto-disposed.
// It ends with close() or when the provider rebuilds.
class KeepAliveLink {
public:
    KeepAliveLink() = default;
    void close();

private:
    friend class Ref;
    friend class ProviderContainer;
    KeepAliveLink(std::weak_ptr<void> alive, detail::ElementBase *element, quint64 generation)
        : m_state(std::make_shared<State>(State{std::move(alive), element, generation})) {}
    struct State {
        std::weak_ptr<void> alive;
        detail::ElementBase *element;
        quint64 generation;
        bool closed = false;
    };
    std::shared_ptr<State> m_state;
};

// A provider's handle on the container during one build. After the provider rebuilds or is
// disposed, the Ref is stale: read() still works while the container lives, watch() no longer
// records a dependency, onDispose() callbacks run at once, keepAlive() returns an inert link.
class Ref {
public:
    Ref(detail::ElementBase *element, quint64 generation);

    // The value, and a dependency: when `provider` changes, this provider recomputes.
    template<typename P>
    typename P::Value watch(const P &provider);
    // The value, without a dependency.
    template<typename P>
    typename P::Value read(const P &provider);
    // Calls `callback` with each new value while this build is current; keeps `provider` alive.
    template<typename P>
    Subscription listen(const P &provider, std::function<void(const typename P::Value &)> callback,
                        bool fireImmediately = false);
    // Awaits a future provider's (or async notifier's) result, watching it.
    template<typename P>
    QCoro::Task<typename P::Value::ValueType> watchFuture(const P &provider);

    template<typename P>
    void invalidate(const P &provider);
    void invalidateSelf();

    // Runs when this build ends: before a rebuild and on disposal.
    void onDispose(std::function<void()> fn);
    // Runs when the last watcher or listener leaves / when one comes back after that.
    void onCancel(std::function<void()> fn);
    void onResume(std::function<void()> fn);
    KeepAliveLink keepAlive();

    ProviderContainer &container() const;
    // True while this is the provider's current build.
    bool mounted() const;
    // True while this provider's own asynchronous computation has not settled (always false for
    // synchronous providers): "refetch on the pulse unless a fetch is running".
    bool isLoading() const;

private:
    detail::ElementBase *m_element;
    std::weak_ptr<void> m_alive;
    quint64 m_generation;
    QPointer<ProviderContainer> m_container;
};

// Holds the state of every provider used through it. Destroying it disposes every provider.
class ProviderContainer : public QObject {
    Q_OBJECT
public:
    explicit ProviderContainer(QObject *parent = nullptr);
    ~ProviderContainer() override;

    // The value without listening (an auto-dispose provider read this way goes after this turn).
    template<typename P>
    typename P::Value read(const P &provider) {
        return elementFor(provider).value();
    }

    // Calls `callback` with each new value until `context` is destroyed (or the subscription is
    // closed). With fireImmediately, the current value is delivered at once too.
    template<typename P>
    Subscription listen(const P &provider, QObject *context, std::function<void(const typename P::Value &)> callback,
                        bool fireImmediately = false);
    // Same without a context object: close the subscription yourself.
    template<typename P>
    Subscription listen(const P &provider, std::function<void(const typename P::Value &)> callback,
                        bool fireImmediately = false) {
        return listen(provider, nullptr, std::move(callback), fireImmediately);
    }

    // A watched provider recomputes after this turn; an unwatched one loses its value (its state
    // is disposed and built again on the next read). A provider never used does nothing.
    template<typename P>
    void invalidate(const P &provider) {
        if (auto *element = find(provider.key())) {
            invalidateElement(element);
        }
    }
    // Every member of a family.
    template<typename F>
    void invalidateFamily(const F &family) {
        invalidateOrigin(family.identity());
    }

    // Whether the container currently holds state for `provider`.
    template<typename P>
    bool contains(const P &provider) const {
        return find(provider.key()) != nullptr;
    }

    // A future provider's (or async notifier's) result: waits while it loads (following
    // reloads), rethrows its error.
    template<typename P>
    QCoro::Task<typename P::Value::ValueType> future(P provider);

    // Test and set-up seams: make `provider` compute as `replacement` does in this container
    // (a fake repository, a fixed user). Register before the provider is first used; throws
    // std::logic_error otherwise.
    template<typename P>
    void overrideProvider(const P &provider, P replacement);
    // The same for every member of a family.
    template<typename P, typename A>
    void overrideFamily(const Family<P, A> &family, Family<P, A> replacement);

    // Internal: the element of a provider, created and built on first use.
    template<typename P>
    typename P::Element &elementFor(const P &provider);
    detail::ElementBase *find(const detail::ProviderKey &key) const;
    void markDirty(detail::ElementBase *element);
    void scheduleDisposeCheck(detail::ElementBase *element);
    void invalidateElement(detail::ElementBase *element);

private:
    using ElementFactory =
        std::function<std::unique_ptr<detail::ElementBase>(ProviderContainer &, const detail::ProviderKey &)>;
    const ElementFactory *overrideFor(const detail::ProviderKey &key) const;
    void addOverride(const detail::ProviderKey &key, ElementFactory factory);
    void addFamilyOverride(const void *origin, ElementFactory factory);

    void invalidateOrigin(const void *origin);
    void adopt(detail::ProviderKey key, std::unique_ptr<detail::ElementBase> element);
    void disposeElement(detail::ElementBase *element);
    void scheduleFlush();
    void flush();
    void runDisposeChecks();

    std::unordered_map<detail::ProviderKey, std::unique_ptr<detail::ElementBase>, detail::ProviderKeyHash> m_elements;
    std::vector<std::pair<std::weak_ptr<void>, detail::ElementBase *>> m_dirty;
    std::vector<std::pair<std::weak_ptr<void>, detail::ElementBase *>> m_disposeCandidates;
    std::vector<std::unique_ptr<detail::ElementBase>> m_graveyard;
    std::unordered_map<detail::ProviderKey, ElementFactory, detail::ProviderKeyHash> m_overrides;
    std::unordered_map<const void *, ElementFactory> m_familyOverrides;
    bool m_flushScheduled = false;
    bool m_disposeScheduled = false;
    bool m_destroying = false;
};

// ---------------------------------------------------------------------------------------------
// Provider kinds

namespace detail {

// Element of Provider, StateProvider and NotifierProvider: a synchronously computed value.
template<typename T>
class ValueElement : public TypedElement<T> {
public:
    using Create = std::function<T(Ref &)>;
    ValueElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name, std::shared_ptr<const Create> create)
        : TypedElement<T>(c, std::move(key), lifetime, std::move(name)), m_create(std::move(create)) {}

    // Sets the value from outside (state providers and notifiers); equal values change nothing.
    void setValue(T value) {
        this->ensureFresh();
        if constexpr (std::equality_comparable<T>) {
            if (!m_error && m_value && *m_value == value) {
                return;
            }
        }
        m_value.emplace(std::move(value));
        m_error = nullptr;
        this->publish();
    }
    const std::optional<T> &storedValue() const { return m_value; }

protected:
    T currentValue() const override {
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        return *m_value;
    }
    bool hasNotifiableValue() const override { return !m_error && m_value; }

    bool performBuild(Ref &ref, bool) override {
        std::optional<T> next;
        std::exception_ptr error;
        try {
            next.emplace(compute(ref));
        } catch (...) {
            error = std::current_exception();
        }
        bool changed = true;
        if constexpr (std::equality_comparable<T>) {
            changed = error || m_error || !m_value || !(*next == *m_value);
        }
        m_value = std::move(next);
        m_error = error;
        return changed;
    }
    virtual T compute(Ref &ref) { return (*m_create)(ref); }

private:
    std::shared_ptr<const Create> m_create;
    std::optional<T> m_value;
    std::exception_ptr m_error;
};

template<typename T>
class FutureElement;

template<typename T>
QCoro::Task<> driveFuture(QCoro::Task<T> task, std::weak_ptr<void> alive, FutureElement<T> *element, quint64 generation,
                          std::shared_ptr<Ref> ref, std::shared_ptr<const std::function<QCoro::Task<T>(Ref &)>> keep);

template<typename T>
class FutureElement : public TypedElement<AsyncValue<T>> {
public:
    using Create = std::function<QCoro::Task<T>(Ref &)>;
    FutureElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name, std::shared_ptr<const Create> create)
        : TypedElement<AsyncValue<T>>(c, std::move(key), lifetime, std::move(name)), m_create(std::move(create)) {}

    const AsyncValue<T> &state() const { return m_state; }
    bool isLoading() const override { return m_state.isLoading(); }

    void settle(quint64 generation, AsyncValue<T> next) {
        if (generation != this->generation() || this->disposed()) {
            return; // a superseded computation: its result is discarded
        }
        m_state = next.hasError() ? next.withPreviousData(m_state) : std::move(next);
        if (!m_inBuild) {
            this->publish();
        }
        this->resumeWaiters();
    }

    // A state set by an async notifier's method: watchers and waiters hear of it at once.
    void assign(AsyncValue<T> next) {
        this->ensureFresh();
        m_state = next.hasError() ? next.withPreviousData(m_state) : std::move(next);
        this->publish();
        if (!m_state.isLoading()) {
            this->resumeWaiters();
        }
    }

protected:
    AsyncValue<T> currentValue() const override { return m_state; }

    bool performBuild(Ref &ref, bool) override {
        m_state = m_state.reloading();
        m_inBuild = true;
        const quint64 generation = this->generation();
        try {
            QCoro::Task<T> task = (*m_create)(ref);
            driveFuture<T>(std::move(task), this->aliveToken(), this, generation, this->currentRef(), m_create);
        } catch (...) {
            settle(generation, AsyncValue<T>::error(std::current_exception()));
        }
        m_inBuild = false;
        return true;
    }

private:
    std::shared_ptr<const Create> m_create;
    AsyncValue<T> m_state;
    bool m_inBuild = false;
};

template<typename T>
QCoro::Task<> driveFuture(QCoro::Task<T> task, std::weak_ptr<void> alive, FutureElement<T> *element, quint64 generation,
                          std::shared_ptr<Ref> ref, std::shared_ptr<const std::function<QCoro::Task<T>(Ref &)>> keep) {
    // `ref` and `keep` stay alive until the computation ends: it may use both after suspending.
    std::optional<AsyncValue<T>> outcome;
    try {
        T value = co_await std::move(task);
        outcome.emplace(AsyncValue<T>::data(std::move(value)));
    } catch (...) {
        outcome.emplace(AsyncValue<T>::error(std::current_exception()));
    }
    if (!alive.expired()) {
        try {
            element->settle(generation, std::move(*outcome));
        } catch (...) {
            logListenerError(errorMessageOf(std::current_exception()));
        }
    }
    ref.reset();
    keep.reset();
}

template<typename T>
class StreamElement;

} // namespace detail

// Where a StreamProvider's source delivers values. Deliveries after the provider rebuilt or was
// disposed are ignored, so a source may keep its sink without further checks.
template<typename T>
class StreamSink {
public:
    void add(T value) const;
    void addError(std::exception_ptr error) const;
    bool isCurrent() const;

private:
    friend class detail::StreamElement<T>;
    StreamSink(std::weak_ptr<void> alive, detail::StreamElement<T> *element, quint64 generation)
        : m_alive(std::move(alive)), m_element(element), m_generation(generation) {}
    std::weak_ptr<void> m_alive;
    detail::StreamElement<T> *m_element;
    quint64 m_generation;
};

namespace detail {

template<typename T>
class StreamElement : public TypedElement<AsyncValue<T>> {
public:
    using Create = std::function<void(Ref &, StreamSink<T>)>;
    StreamElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name, std::shared_ptr<const Create> create)
        : TypedElement<AsyncValue<T>>(c, std::move(key), lifetime, std::move(name)), m_create(std::move(create)) {}

    void deliver(quint64 generation, AsyncValue<T> next) {
        if (generation != this->generation() || this->disposed()) {
            return;
        }
        m_state = next.hasError() ? next.withPreviousData(m_state) : std::move(next);
        if (!m_inBuild) {
            this->publish();
        }
    }

protected:
    AsyncValue<T> currentValue() const override { return m_state; }

    bool performBuild(Ref &ref, bool) override {
        m_state = m_state.reloading();
        m_inBuild = true;
        const quint64 generation = this->generation();
        try {
            (*m_create)(ref, StreamSink<T>(this->aliveToken(), this, generation));
        } catch (...) {
            deliver(generation, AsyncValue<T>::error(std::current_exception()));
        }
        m_inBuild = false;
        return true;
    }

private:
    std::shared_ptr<const Create> m_create;
    AsyncValue<T> m_state;
    bool m_inBuild = false;
};

} // namespace detail

template<typename T>
void StreamSink<T>::add(T value) const {
    if (!m_alive.expired()) {
        m_element->deliver(m_generation, AsyncValue<T>::data(std::move(value)));
    }
}

template<typename T>
void StreamSink<T>::addError(std::exception_ptr error) const {
    if (!m_alive.expired()) {
        m_element->deliver(m_generation, AsyncValue<T>::error(error));
    }
}

template<typename T>
bool StreamSink<T>::isCurrent() const {
    return !m_alive.expired() && m_element->generation() == m_generation && !m_element->disposed();
}

namespace detail {
// What every kind of provider holds: its identity and its computation, shared by the elements the
// containers build from it.
template<typename ElementT, typename CreateT>
class ProviderHandle : public ProviderHandleBase {
public:
    using Element = ElementT;
    using Create = CreateT;

    std::unique_ptr<Element> createElement(ProviderContainer &container) const {
        return std::make_unique<Element>(container, key(), lifetime(), name(), m_create);
    }

protected:
    ProviderHandle(Create create, Lifetime lifetime, QString name, ProviderKey key)
        : ProviderHandleBase(lifetime, std::move(name), std::move(key)),
          m_create(std::make_shared<const Create>(std::move(create))) {}

private:
    std::shared_ptr<const Create> m_create;
};
} // namespace detail

// A synchronously computed value. Recomputes when something it watches changes; watchers are told
// only when the new value differs (for types with ==). A thrown error is thrown again on read.
template<typename T>
class Provider : public detail::ProviderHandle<detail::ValueElement<T>, std::function<T(Ref &)>> {
    using Base = detail::ProviderHandle<detail::ValueElement<T>, std::function<T(Ref &)>>;

public:
    using Value = T;
    using typename Base::Create;
    using typename Base::Element;
    template<typename A>
    using FamilyCreate = std::function<T(Ref &, A)>;

    explicit Provider(Create create, Lifetime lifetime = Lifetime::KeepAlive, QString name = {},
                      detail::ProviderKey key = {})
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) {}

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        return [create = std::move(create), arg = std::move(arg)](Ref &ref) { return create(ref, arg); };
    }
};

// A value set from outside (ProviderContainer::setState); `create` gives the initial value, and
// invalidation resets to it.
template<typename T>
class StateProvider : public Provider<T> {
public:
    using Provider<T>::Provider;
};

// A QCoro::Task computation, seen as AsyncValue<T>. Each rebuild starts a new computation and
// discards the result of any earlier one still running; an error (thrown before or after the
// first suspension) becomes the AsyncValue's error and never reaches the event loop.
template<typename T>
class FutureProvider : public detail::ProviderHandle<detail::FutureElement<T>, std::function<QCoro::Task<T>(Ref &)>> {
    using Base = detail::ProviderHandle<detail::FutureElement<T>, std::function<QCoro::Task<T>(Ref &)>>;

public:
    using Value = AsyncValue<T>;
    using typename Base::Create;
    using typename Base::Element;
    template<typename A>
    using FamilyCreate = std::function<QCoro::Task<T>(Ref &, A)>;

    explicit FutureProvider(Create create, Lifetime lifetime = Lifetime::KeepAlive, QString name = {},
                            detail::ProviderKey key = {})
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) {}

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        return [create = std::move(create), arg = std::move(arg)](Ref &ref) { return create(ref, arg); };
    }
};

// A source of values (realtime snapshots, auth events): `create` connects the source to the sink
// and registers its teardown with ref.onDispose. Loading until the first value.
template<typename T>
class StreamProvider : public detail::ProviderHandle<detail::StreamElement<T>, std::function<void(Ref &, StreamSink<T>)>> {
    using Base = detail::ProviderHandle<detail::StreamElement<T>, std::function<void(Ref &, StreamSink<T>)>>;

public:
    using Value = AsyncValue<T>;
    using typename Base::Create;
    using typename Base::Element;
    template<typename A>
    using FamilyCreate = std::function<void(Ref &, StreamSink<T>, A)>;

    explicit StreamProvider(Create create, Lifetime lifetime = Lifetime::KeepAlive, QString name = {},
                            detail::ProviderKey key = {})
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) {}

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        return [create = std::move(create), arg = std::move(arg)](Ref &ref, StreamSink<T> sink) {
            create(ref, std::move(sink), arg);
        };
    }
};

namespace detail {
template<typename N>
class NotifierElement;
}

// State with methods: subclass Notifier<T>, compute the first state in build() (watching what it
// needs), and change it in methods with setState(). The object lives as long as the provider's
// state; build() runs again when a watched provider changes.
template<typename T>
class Notifier {
public:
    using StateType = T;
    virtual ~Notifier() = default;
    virtual T build(Ref &ref) = 0;

    // The current state (valid once build() has returned).
    const T &state() const { return m_element->storedValue().value(); }

protected:
    void setState(T value) { m_element->setValue(std::move(value)); }
    // The Ref of the current build.
    Ref &ref() const { return *m_ref; }

private:
    template<typename N>
    friend class detail::NotifierElement;
    detail::ValueElement<T> *m_element = nullptr;
    Ref *m_ref = nullptr;
};

namespace detail {

template<typename N>
class NotifierElement : public ValueElement<typename N::StateType> {
public:
    using T = typename N::StateType;
    using Factory = std::function<std::unique_ptr<N>()>;
    NotifierElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name, std::shared_ptr<const Factory> factory)
        : ValueElement<T>(c, std::move(key), lifetime, std::move(name), nullptr), m_notifier((*factory)()) {
        m_notifier->m_element = this;
    }
    N &notifier() {
        this->ensureFresh();
        return *m_notifier;
    }

protected:
    T compute(Ref &ref) override {
        m_notifier->m_ref = &ref;
        return m_notifier->build(ref);
    }

private:
    std::unique_ptr<N> m_notifier;
};

} // namespace detail

template<typename N>
class NotifierProvider : public detail::ProviderHandle<detail::NotifierElement<N>, std::function<std::unique_ptr<N>()>> {
    using Base = detail::ProviderHandle<detail::NotifierElement<N>, std::function<std::unique_ptr<N>()>>;

public:
    using Value = typename N::StateType;
    using typename Base::Create;
    using typename Base::Element;
    template<typename A>
    using FamilyCreate = std::function<std::unique_ptr<N>(A)>;

    explicit NotifierProvider(Create create = [] { return std::make_unique<N>(); },
                              Lifetime lifetime = Lifetime::KeepAlive, QString name = {}, detail::ProviderKey key = {})
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) {}

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        return [create = std::move(create), arg = std::move(arg)]() { return create(arg); };
    }
};

namespace detail {
template<typename N>
class AsyncNotifierElement;
}

// Asynchronous state with methods: build() loads the first state (a coroutine, watching what it
// needs); methods change it with setState(AsyncValue<T>::data(...)) or setState(loading/error).
// A build still running when a method sets the state replaces that state when it ends.
// The object stays alive while its build() runs, even past the provider's disposal; setState()
// after disposal does nothing.
template<typename T>
class AsyncNotifier {
public:
    using StateType = T;
    virtual ~AsyncNotifier() = default;
    virtual QCoro::Task<T> build(Ref &ref) = 0;

    // The current state; loading before the provider was first built and after disposal.
    AsyncValue<T> state() const {
        return m_alive.expired() ? AsyncValue<T>() : m_element->state();
    }

protected:
    void setState(AsyncValue<T> value) {
        if (!m_alive.expired()) {
            m_element->assign(std::move(value));
        }
    }
    // The Ref of the current build (only while the provider lives).
    Ref &ref() const { return *m_ref; }

private:
    template<typename N>
    friend class detail::AsyncNotifierElement;
    detail::FutureElement<T> *m_element = nullptr;
    std::weak_ptr<void> m_alive;
    Ref *m_ref = nullptr;
};

namespace detail {

template<typename N>
class AsyncNotifierElement : public FutureElement<typename N::StateType> {
public:
    using T = typename N::StateType;
    using Factory = std::function<std::unique_ptr<N>()>;
    AsyncNotifierElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name,
                         std::shared_ptr<const Factory> factory)
        : AsyncNotifierElement(c, std::move(key), lifetime, std::move(name), std::shared_ptr<N>((*factory)())) {}

    N &notifier() {
        this->ensureFresh();
        return *m_notifier;
    }

private:
    AsyncNotifierElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name, std::shared_ptr<N> notifier)
        : FutureElement<T>(c, std::move(key), lifetime, std::move(name), makeCreate(notifier)), m_notifier(notifier) {
        m_notifier->m_element = this;
        m_notifier->m_alive = this->aliveToken();
    }
    static std::shared_ptr<const typename FutureElement<T>::Create> makeCreate(std::shared_ptr<N> notifier) {
        // The computation holds the notifier, so a build still running after disposal stays valid.
        return std::make_shared<const typename FutureElement<T>::Create>([notifier](Ref &ref) {
            notifier->m_ref = &ref;
            return notifier->build(ref);
        });
    }

    std::shared_ptr<N> m_notifier;
};

} // namespace detail

template<typename N>
class AsyncNotifierProvider : public detail::ProviderHandle<detail::AsyncNotifierElement<N>, std::function<std::unique_ptr<N>()>> {
    using Base = detail::ProviderHandle<detail::AsyncNotifierElement<N>, std::function<std::unique_ptr<N>()>>;

public:
    using Value = AsyncValue<typename N::StateType>;
    using typename Base::Create;
    using typename Base::Element;
    template<typename A>
    using FamilyCreate = std::function<std::unique_ptr<N>(A)>;

    explicit AsyncNotifierProvider(Create create = [] { return std::make_unique<N>(); },
                                   Lifetime lifetime = Lifetime::KeepAlive, QString name = {}, detail::ProviderKey key = {})
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) {}

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        return [create = std::move(create), arg = std::move(arg)]() { return create(arg); };
    }
};

// One provider per argument: `family(arg)` gives the member provider for `arg`. Members are
// independent (invalidating one touches no other); ProviderContainer::invalidateFamily reaches all.
template<typename P, typename A>
class Family {
public:
    using Create = typename P::template FamilyCreate<A>;

    explicit Family(Create create, Lifetime lifetime = Lifetime::KeepAlive, QString name = {})
        : m_create(std::move(create)), m_lifetime(lifetime), m_name(std::move(name)),
          m_identity(std::make_shared<const int>(0)) {}

    P operator()(A arg) const {
        detail::ProviderKey key{m_identity.get(), std::make_shared<const detail::Arg<A>>(arg)};
        return P(P::template bind<A>(m_create, std::move(arg)), m_lifetime, m_name, std::move(key));
    }
    const void *identity() const { return m_identity.get(); }

private:
    Create m_create;
    Lifetime m_lifetime;
    QString m_name;
    std::shared_ptr<const int> m_identity;
};

template<typename T, typename A>
using ProviderFamily = Family<Provider<T>, A>;
template<typename T, typename A>
using StateProviderFamily = Family<StateProvider<T>, A>;
template<typename T, typename A>
using FutureProviderFamily = Family<FutureProvider<T>, A>;
template<typename T, typename A>
using StreamProviderFamily = Family<StreamProvider<T>, A>;
template<typename N, typename A>
using NotifierProviderFamily = Family<NotifierProvider<N>, A>;
template<typename N, typename A>
using AsyncNotifierProviderFamily = Family<AsyncNotifierProvider<N>, A>;

// ---------------------------------------------------------------------------------------------
// Operations on particular kinds

// Sets a state provider's value; watchers recompute and listeners hear of it when it differs.
template<typename T>
void setState(ProviderContainer &container, const StateProvider<T> &provider, T value) {
    container.elementFor(provider).setValue(std::move(value));
}

// Replaces a state provider's value with `update(current)`.
template<typename T, typename F>
void updateState(ProviderContainer &container, const StateProvider<T> &provider, F update) {
    auto &element = container.elementFor(provider);
    element.setValue(update(element.value()));
}

// The notifier object of a notifier provider (built first if needed).
template<typename N>
N &notifierOf(ProviderContainer &container, const NotifierProvider<N> &provider) {
    return container.elementFor(provider).notifier();
}
template<typename N>
N &notifierOf(ProviderContainer &container, const AsyncNotifierProvider<N> &provider) {
    return container.elementFor(provider).notifier();
}

// ---------------------------------------------------------------------------------------------
// Template definitions

template<typename P>
typename P::Element &ProviderContainer::elementFor(const P &provider) {
    if (auto *found = find(provider.key())) {
        return static_cast<typename P::Element &>(*found);
    }
    std::unique_ptr<typename P::Element> element;
    if (const ElementFactory *factory = overrideFor(provider.key())) {
        element.reset(static_cast<typename P::Element *>((*factory)(*this, provider.key()).release()));
    } else {
        element = provider.createElement(*this);
    }
    auto *raw = element.get();
    adopt(provider.key(), std::move(element));
    raw->ensureFresh();
    scheduleDisposeCheck(raw);
    return *raw;
}

template<typename P>
Subscription ProviderContainer::listen(const P &provider, QObject *context,
                                       std::function<void(const typename P::Value &)> callback, bool fireImmediately) {
    auto &element = elementFor(provider);
    std::function<void(const typename P::Value &)> copy = callback;
    const quint64 id = element.addListener(std::move(callback));
    Subscription subscription(element.aliveToken(), &element, id);
    if (context) {
        connect(context, &QObject::destroyed, this, [subscription]() mutable { subscription.close(); });
    }
    if (fireImmediately) {
        copy(element.value());
    }
    return subscription;
}

template<typename P>
QCoro::Task<typename P::Value::ValueType> ProviderContainer::future(P provider) {
    QPointer<ProviderContainer> self(this);
    // Held while waiting, so an auto-dispose provider nobody listens to is not disposed meanwhile.
    struct Hold {
        std::weak_ptr<void> alive;
        detail::ElementBase *element = nullptr;
        quint64 generation = 0;
        void take(detail::ElementBase *e) {
            release();
            alive = e->aliveToken();
            element = e;
            generation = e->generation();
            e->acquireKeepAlive();
        }
        void release() {
            if (element && !alive.expired()) {
                element->releaseKeepAlive(generation);
            }
            element = nullptr;
        }
        ~Hold() { release(); }
    } hold;
    while (true) {
        if (!self) {
            throw ProviderDisposedError("The provider container was closed while waiting for a value.");
        }
        auto *element = &self->elementFor(provider);
        element->ensureFresh();
        if (hold.element != element || hold.generation != element->generation() || hold.alive.expired()) {
            hold.take(element);
        }
        const auto &state = element->state();
        if (!state.isLoading()) {
            if (state.hasError()) {
                std::rethrow_exception(state.error());
            }
            co_return state.value();
        }
        detail::SettleAwaiter waiter{element};
        co_await waiter;
    }
}

template<typename P>
typename P::Value Ref::watch(const P &provider) {
    auto &target = container().elementFor(provider);
    target.ensureFresh();
    if (mounted()) {
        m_element->addDependency(&target);
    }
    return target.value();
}

template<typename P>
typename P::Value Ref::read(const P &provider) {
    return container().read(provider);
}

template<typename P>
Subscription Ref::listen(const P &provider, std::function<void(const typename P::Value &)> callback, bool fireImmediately) {
    if (!mounted()) {
        return {};
    }
    const std::weak_ptr<void> alive = m_alive;
    detail::ElementBase *element = m_element;
    const quint64 generation = m_generation;
    auto guarded = [alive, element, generation, callback = std::move(callback)](const typename P::Value &value) {
        if (!alive.expired() && element->generation() == generation && !element->disposed()) {
            callback(value);
        }
    };
    Subscription subscription = container().listen(provider, nullptr, std::move(guarded), fireImmediately);
    m_element->addRefSubscription([subscription]() mutable { subscription.close(); });
    return subscription;
}

template<typename P>
QCoro::Task<typename P::Value::ValueType> Ref::watchFuture(const P &provider) {
    watch(provider);
    return container().future(provider);
}

template<typename P>
void Ref::invalidate(const P &provider) {
    container().invalidate(provider);
}

template<typename P>
void ProviderContainer::overrideProvider(const P &provider, P replacement) {
    addOverride(provider.key(), [replacement = std::move(replacement)](ProviderContainer &container,
                                                                      const detail::ProviderKey &key) {
        P copy = replacement;
        copy.rekeyForOverride(key);
        return std::unique_ptr<detail::ElementBase>(copy.createElement(container));
    });
}

template<typename P, typename A>
void ProviderContainer::overrideFamily(const Family<P, A> &family, Family<P, A> replacement) {
    addFamilyOverride(family.identity(), [replacement = std::move(replacement)](ProviderContainer &container,
                                                                               const detail::ProviderKey &key) {
        const A &arg = static_cast<const detail::Arg<A> &>(*key.arg).value;
        P member = replacement(arg);
        member.rekeyForOverride(key);
        return std::unique_ptr<detail::ElementBase>(member.createElement(container));
    });
}

} // namespace pellorin::state
