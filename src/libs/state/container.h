#pragma once

#include "state/element.h"
#include "state/provider_errors.h"
#include "state/provider_key.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pellorin::state {

template<typename P, typename A>
class Family;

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
    // Whether an override (of the provider itself or of its family) is registered for `provider`.
    template<typename P>
    bool hasOverride(const P &provider) const {
        return hasOverride(provider.key());
    }
    bool hasOverride(const detail::ProviderKey &key) const { return overrideFor(key) != nullptr; }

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
void ProviderContainer::overrideProvider(const P &provider, P replacement) {
    addOverride(provider.key(),
                [replacement = std::move(replacement)](ProviderContainer &container, const detail::ProviderKey &key) {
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
