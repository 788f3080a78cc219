#pragma once

// The app's composition for tests: a provider container bound by the real composition root
// (composeApp), with the ports a test cares about bound again to fakes.

#include "app/app_composition.h"
#include "core/ports/port.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include <QSize>
#include <QVBoxLayout>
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

// The app as a user has it: a window holding the app's view, with the composed container attached
// to the view rather than the window (as the app attaches its own). Windows opened over a screen are
// parented to the screen's window, above the container, so a task inside them that reads a port
// where they stand, not where their screen stands, fails here as it fails in the app.
class ComposedAppView {
public:
    explicit ComposedAppView(QSize size = QSize(390, 844))
        : m_container(composedContainer()), m_window(std::make_unique<QWidget>()) {
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new QWidget;
        new QVBoxLayout(m_view);
        m_view->layout()->setContentsMargins(0, 0, 0, 0);
        state::attachProviderContainer(m_view, m_container.get());
        layout->addWidget(m_view);
        m_window->resize(size);
    }
    ComposedAppView(const ComposedAppView &) = delete;
    ComposedAppView &operator=(const ComposedAppView &) = delete;

    template<typename T>
    void bind(const Port<T> &port, T value) {
        bindPort(*m_container, port, std::move(value));
    }
    // Places `screen` in the app's view and shows the window.
    template<typename W>
    W *show(W *screen) {
        m_view->layout()->addWidget(screen);
        m_window->show();
        return screen;
    }

    state::ProviderContainer &container() const { return *m_container; }
    QWidget *window() const { return m_window.get(); }
    QWidget *view() const { return m_view; }

private:
    std::unique_ptr<state::ProviderContainer> m_container;
    std::unique_ptr<QWidget> m_window;
    QWidget *m_view;
};

} // namespace pellorin::testing
