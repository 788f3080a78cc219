#pragma once

// The app's composition for tests: a provider container bound by the real composition root
// (composeApp), with the ports a test cares about bound again to fakes.

#include "app/app_composition.h"
#include "core/ports/port.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QWidget>

#include <memory>
#include <utility>

namespace pellorin::testing {

// A provider container bound as the app binds it from the start; a test overrides providers and
// binds fakes over ports on it as on any container.
class AppContainer : public state::ProviderContainer {
public:
    explicit AppContainer(QObject *parent = nullptr) : state::ProviderContainer(parent) { composeApp(*this); }
};

// A container bound as the app binds it.
inline std::unique_ptr<state::ProviderContainer> composedContainer() {
    auto container = std::make_unique<state::ProviderContainer>();
    composeApp(*container);
    return container;
}

// A window over a composed container: widgets made as its children (or shown inside it) read the
// app's ports from it. bind() puts a fake in place of a port, before anything reads the port.
class ComposedHost {
public:
    ComposedHost() : m_container(composedContainer()), m_window(std::make_unique<QWidget>()) {
        state::attachProviderContainer(m_window.get(), m_container.get());
    }
    ComposedHost(const ComposedHost &) = delete;
    ComposedHost &operator=(const ComposedHost &) = delete;

    template<typename T>
    void bind(const Port<T> &port, T value) {
        bindPort(*m_container, port, std::move(value));
    }

    state::ProviderContainer &container() const { return *m_container; }
    QWidget *window() const { return m_window.get(); }

private:
    // The window, and the widgets in it, go before the container they read from.
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<QWidget> m_window;
};

} // namespace pellorin::testing
