#pragma once

#include "state/container.h"
#include "state/family.h"
#include "state/provider.h"
#include "state/ref.h"

#include <functional>
#include <memory>
#include <utility>

namespace pellorin::state {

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
    NotifierElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name,
                    std::shared_ptr<const Factory> factory)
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
class NotifierProvider
    : public detail::ProviderHandle<detail::NotifierElement<N>, std::function<std::unique_ptr<N>()>> {
    using Base = detail::ProviderHandle<detail::NotifierElement<N>, std::function<std::unique_ptr<N>()>>;

public:
    using Value = typename N::StateType;
    using typename Base::Create;
    using typename Base::Element;
    template<typename A>
    using FamilyCreate = std::function<std::unique_ptr<N>(A)>;

    explicit NotifierProvider(
        Create create = [] { return std::make_unique<N>(); }, Lifetime lifetime = Lifetime::KeepAlive,
        QString name = {}, detail::ProviderKey key = {})
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) { }

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        return [create = std::move(create), arg = std::move(arg)]() { return create(arg); };
    }
};

template<typename N, typename A>
using NotifierProviderFamily = Family<NotifierProvider<N>, A>;

// The notifier object of a notifier provider (built first if needed).
template<typename N>
N &notifierOf(ProviderContainer &container, const NotifierProvider<N> &provider) {
    return container.elementFor(provider).notifier();
}

} // namespace pellorin::state
