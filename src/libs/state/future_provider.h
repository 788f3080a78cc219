#pragma once

#include "state/async_value.h"
#include "state/element.h"
#include "state/family.h"
#include "state/provider_handle.h"
#include "state/ref.h"

#include <QCoroTask>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pellorin::state {

namespace detail {

template<typename T>
class FutureElement;

template<typename T>
QCoro::Task<> driveFuture(QCoro::Task<T> task, std::weak_ptr<void> alive, FutureElement<T> *element, quint64 generation,
                          std::shared_ptr<Ref> ref, std::shared_ptr<const std::function<QCoro::Task<T>(Ref &)>> keep);

template<typename T>
class FutureElement : public TypedElement<AsyncValue<T>> {
public:
    using Create = std::function<QCoro::Task<T>(Ref &)>;
    FutureElement(ProviderContainer &c, ProviderKey key, Lifetime lifetime, QString name,
                  std::shared_ptr<const Create> create)
        : TypedElement<AsyncValue<T>>(c, std::move(key), lifetime, std::move(name)), m_create(std::move(create)) { }

    const AsyncValue<T> &state() const { return m_state; }
    bool isLoading() const override { return m_state.isLoading(); }

    void settle(quint64 generation, AsyncValue<T> next) {
        if (generation != this->generation() || this->disposed()) {
            return; // a superseded computation: its result is discarded
        }
        m_quiet = m_quiet && holdsSameData(next);
        m_state = next.hasError() ? next.withPreviousData(m_state) : std::move(next);
        if (!m_inBuild) {
            publishState();
        }
        this->resumeWaiters();
    }

    // A state set by an async notifier's method: watchers and waiters hear of it at once.
    void assign(AsyncValue<T> next) {
        this->ensureFresh();
        m_state = next.hasError() ? next.withPreviousData(m_state) : std::move(next);
        m_quiet = false;
        this->markLateDependentsDirty();
        this->publish();
        if (!m_state.isLoading()) {
            this->resumeWaiters();
        }
    }

protected:
    AsyncValue<T> currentValue() const override { return m_state; }
    void publishChange() override { publishState(); }

    bool performBuild(Ref &ref, bool) override {
        // Reloading over data that compares equal: dependents keep what they have unless the
        // new value differs (a refresh that reads the same rows rebuilds nothing downstream).
        // Listeners still hear the reload and its end.
        if constexpr (std::equality_comparable<T>) {
            const bool quiet = m_state.hasValue() && !m_state.hasError() && (!m_state.isLoading() || m_quiet);
            if (quiet && !m_quiet) {
                this->noteLateDependents();
            }
            m_quiet = quiet;
        }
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
    bool holdsSameData(const AsyncValue<T> &next) const {
        if constexpr (std::equality_comparable<T>) {
            return !next.hasError() && next.hasValue() && m_state.hasValue() && next.value() == m_state.value();
        } else {
            return false;
        }
    }

    // Tells of the current state: to every dependent, or while a quiet reload lasts only to
    // those that came during it; a settled state ends the quiet reload.
    void publishState() {
        const bool quiet = m_quiet;
        const bool settled = !m_state.isLoading();
        if (settled) {
            m_quiet = false;
        }
        if (!quiet || settled) {
            this->markLateDependentsDirty();
        }
        this->publish(!quiet);
    }

    std::shared_ptr<const Create> m_create;
    AsyncValue<T> m_state;
    bool m_inBuild = false;
    // A reload over data that has not yet shown to differ.
    bool m_quiet = false;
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

} // namespace detail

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
        : Base(std::move(create), lifetime, std::move(name), std::move(key)) { }

    template<typename A>
    static Create bind(FamilyCreate<A> create, A arg) {
        return [create = std::move(create), arg = std::move(arg)](Ref &ref) { return create(ref, arg); };
    }
};

template<typename T, typename A>
using FutureProviderFamily = Family<FutureProvider<T>, A>;

} // namespace pellorin::state
