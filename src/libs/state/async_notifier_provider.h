#pragma once

#include "state/async_value.h"
#include "state/container.h"
#include "state/family.h"
#include "state/future_provider.h"
#include "state/ref.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <utility>

namespace pellorin::state {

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
    AsyncValue<T> state() const { return m_alive.expired() ? AsyncValue<T>() : m_element->state(); }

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
        : AsyncNotifierElement(c, std::move(key), lifetime, std::move(name), std::shared_ptr<N>((*factory)())) { }

    N &notifier() {
        this->ensureFresh();
        return *m_notifier;
    }

private:
    AsyncNotifierElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name,
                         std::shared_ptr<N> notifier)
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
class AsyncNotifierProvider
    : public detail::ProviderHandle<detail::AsyncNotifierElement<N>, std::function<std::unique_ptr<N>()>> {
    using Base = detail::ProviderHandle<detail::AsyncNotifierElement<N>, std::function<std::unique_ptr<N>()>>;

public:
    using Value = AsyncValue<typename N::StateType>;
    using typename Base::Create;
    using typename Base::Element;
    template<typename A>
    using FamilyCreate = std::function<std::unique_ptr<N>(A)>;

    explicit AsyncNotifierProvider(
        Create create = [] { return std::make_unique<N>(); }, Lifetime lifetime = Lifetime::KeepAlive,
        QString name = {}, detail::ProviderKey key = {})
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) { }

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        return [create = std::move(create), arg = std::move(arg)]() { return create(arg); };
    }
};

template<typename N, typename A>
using AsyncNotifierProviderFamily = Family<AsyncNotifierProvider<N>, A>;

// The notifier object of an async notifier provider (built first if needed).
template<typename N>
N &notifierOf(ProviderContainer &container, const AsyncNotifierProvider<N> &provider) {
    return container.elementFor(provider).notifier();
}

} // namespace pellorin::state
