#pragma once

#include "state/container.h"
#include "state/element.h"
#include "state/family.h"
#include "state/provider_handle.h"
#include "state/ref.h"

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace pellorin::state {

namespace detail {

// Element of Provider, StateProvider and NotifierProvider: a synchronously computed value.
template<typename T>
class ValueElement : public TypedElement<T> {
public:
    using Create = std::function<T(Ref &)>;
    ValueElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name,
                 std::shared_ptr<const Create> create)
        : TypedElement<T>(c, std::move(key), lifetime, std::move(name)), m_create(std::move(create)) { }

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
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) { }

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

template<typename T, typename A>
using ProviderFamily = Family<Provider<T>, A>;
template<typename T, typename A>
using StateProviderFamily = Family<StateProvider<T>, A>;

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

} // namespace pellorin::state
