#pragma once

#include "state/async_value.h"
#include "state/lifetime.h"
#include "state/provider_key.h"

#include <QString>

#include <algorithm>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pellorin::state {

class ProviderContainer;
class Ref;

namespace detail {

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
    // While a rebuild may still settle on the value the dependents already have, they are left
    // alone; only those that start watching meanwhile are noted, and markLateDependentsDirty()
    // brings them up to date when the value has settled (they may have seen it loading).
    void noteLateDependents();
    void markLateDependentsDirty();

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
    std::vector<ElementBase *> m_lateDependents;
    bool m_notingLateDependents = false;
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
    // `toDependents` false tells the listeners alone.
    void publish(bool toDependents = true) {
        if (toDependents) {
            markDependentsDirty();
        }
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
            const bool stillListening =
                std::any_of(m_listeners.begin(), m_listeners.end(), [id = id](const auto &l) { return l.first == id; });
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
    void await_resume() const noexcept { }
};

} // namespace detail

} // namespace pellorin::state
