#pragma once

#include "state/container.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>

namespace pellorin::state {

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
Subscription Ref::listen(const P &provider, std::function<void(const typename P::Value &)> callback,
                         bool fireImmediately) {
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

} // namespace pellorin::state
