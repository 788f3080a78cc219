/*
 * Turns values pushed by an outside source into a provider's state. Each build hands the create
 * function a sink stamped with the current generation. What the sink receives goes through
 * deliver(), which drops it if stale, stores it otherwise, and publishes it unless a build is
 * running. The sink holds a raw element pointer, so it tests the liveness token before each use.
 */
#pragma once

#include "state/async_value.h"
#include "state/element.h"
#include "state/family.h"
#include "state/provider_handle.h"
#include "state/ref.h"

#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace pellorin::state {

namespace detail {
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
        : m_alive(std::move(alive)), m_element(element), m_generation(generation) { }
    std::weak_ptr<void> m_alive;
    detail::StreamElement<T> *m_element;
    quint64 m_generation;
};

namespace detail {

template<typename T>
class StreamElement : public TypedElement<AsyncValue<T>> {
public:
    using Create = std::function<void(Ref &, StreamSink<T>)>;
    StreamElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name,
                  std::shared_ptr<const Create> create)
        : TypedElement<AsyncValue<T>>(c, std::move(key), lifetime, std::move(name)), m_create(std::move(create)) { }

    void deliver(quint64 generation, AsyncValue<T> next) {
        // A sink made in generation 3 that delivers once the element is at generation 4 fails this
        // test, so an old source cannot overwrite the new build's state.
        if (generation != this->generation() || this->disposed()) {
            return;
        }
        // An error is combined with the state before it, so data already received can stay visible
        // beside the error; a value replaces the state outright.
        m_state = next.hasError() ? next.withPreviousData(m_state) : std::move(next);
        // A source may deliver synchronously while create is still running. The value is then only
        // stored, as part of the build's own result, and not published halfway through it.
        if (!m_inBuild) {
            this->publish();
        }
    }

protected:
    AsyncValue<T> currentValue() const override { return m_state; }

    bool performBuild(Ref &ref, bool) override {
        // This must come before create runs: a value delivered synchronously would otherwise be
        // overwritten by the reloading state.
        m_state = m_state.reloading();
        m_inBuild = true;
        const quint64 generation = this->generation();
        try {
            (*m_create)(ref, StreamSink<T>(this->aliveToken(), this, generation));
        } catch (...) {
            // A throw from create becomes an error state instead of leaving the build. If create
            // had added 5 before throwing, m_state already holds 5 and is passed on as the error's
            // previous data. m_inBuild is still true here, so nothing is published.
            deliver(generation, AsyncValue<T>::error(std::current_exception()));
        }
        // Reached after a throw too, since the handler above catches everything; later deliveries
        // publish again.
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

// A source of values (realtime snapshots, auth events): `create` connects the source to the sink
// and registers its teardown with ref.onDispose. Loading until the first value.
template<typename T>
class StreamProvider
    : public detail::ProviderHandle<detail::StreamElement<T>, std::function<void(Ref &, StreamSink<T>)>> {
    using Base = detail::ProviderHandle<detail::StreamElement<T>, std::function<void(Ref &, StreamSink<T>)>>;

public:
    using Value = AsyncValue<T>;
    using typename Base::Create;
    using typename Base::Element;
    template<typename A>
    using FamilyCreate = std::function<void(Ref &, StreamSink<T>, A)>;

    explicit StreamProvider(Create create, Lifetime lifetime = Lifetime::KeepAlive, QString name = {},
                            detail::ProviderKey key = {})
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) { }

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        // The argument is captured by value and the lambda is not mutable, so each rebuild passes
        // create a fresh copy of the same argument.
        return [create = std::move(create), arg = std::move(arg)](Ref &ref, StreamSink<T> sink) {
            create(ref, std::move(sink), arg);
        };
    }
};

template<typename T, typename A>
using StreamProviderFamily = Family<StreamProvider<T>, A>;

} // namespace pellorin::state
