#pragma once

#include <QtGlobal>

#include <memory>

namespace pellorin::state {

class ProviderContainer;
class Ref;

namespace detail {
class ElementBase;
}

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
        : m_state(std::make_shared<State>(State{std::move(alive), element, id})) { }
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
        : m_state(std::make_shared<State>(State{std::move(alive), element, generation})) { }
    struct State {
        std::weak_ptr<void> alive;
        detail::ElementBase *element;
        quint64 generation;
        bool closed = false;
    };
    std::shared_ptr<State> m_state;
};

} // namespace pellorin::state
