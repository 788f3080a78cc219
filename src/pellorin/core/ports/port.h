#pragma once

// Ports: what a feature needs from outside itself (another feature's screen, a platform picker, a
// builder that lives elsewhere), declared where it is read and bound in the one composition root
// (app/app_composition.h) on the app's provider container.
//
//     inline const Port<DrawingFilePicker> drawingFilePickerPort = declarePort<DrawingFilePicker>("drawingFilePickerPort");
//
//     bindPort(container, drawingFilePickerPort, DrawingFilePicker(chooseDrawingFile)); // the root
//     const DrawingFilePicker pick = portOf(widget, drawingFilePickerPort);            // a screen
//     const auto pick = ref.watch(drawingFilePickerPort);                               // a provider
//
// A port has no default: reading one the container does not bind throws UnboundPortError naming it,
// and the composition test checks that the root binds every declared port. Tests bind fakes on
// their own container the same way (bindPort replaces an earlier binding until the port is read).

#include "core/ports/port_registry.h"
#include "state/container.h"
#include "state/provider.h"
#include "state/provider_scope.h"
#include "state/ref.h"

#include <QObject>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

namespace pellorin {

// A port read where nothing binds it: a programming error (a binding missing from the composition
// root, or a read from outside the app's provider scope), never the user's.
class UnboundPortError : public std::logic_error {
public:
    explicit UnboundPortError(const QString &port, const QString &why = QStringLiteral("is not bound"));
    const QString &port() const { return m_port; }

private:
    QString m_port;
};

template<typename T>
using Port = state::Provider<T>;

// A new port named `name` (the name of its C++ variable), listed in declaredPorts().
template<typename T>
Port<T> declarePort(const char *name) {
    const QString portName = QString::fromLatin1(name);
    Port<T> port([portName](state::Ref &) -> T { throw UnboundPortError(portName); }, state::Lifetime::KeepAlive,
                 portName);
    detail::registerDeclaredPort(portName, port.key());
    return port;
}

// Binds `port` in `container` to `value`, before anything reads it there.
template<typename T>
void bindPort(state::ProviderContainer &container, const Port<T> &port, T value) {
    container.overrideProvider(port, Port<T>([value = std::move(value)](state::Ref &) { return value; },
                                             state::Lifetime::KeepAlive, port.name()));
}

// Binds `port` to what `make` builds from the container's other providers, on its first read.
template<typename T, typename Make>
void bindPortWith(state::ProviderContainer &container, const Port<T> &port, Make make) {
    container.overrideProvider(
        port, Port<T>(std::function<T(state::Ref &)>(std::move(make)), state::Lifetime::KeepAlive, port.name()));
}

// The binding of `port` in the provider container above `context` (state::providerContainerOf).
// Throws UnboundPortError when the container does not bind it or `context` has no container.
template<typename T>
T portOf(const QObject *context, const Port<T> &port) {
    state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr;
    if (!container) {
        throw UnboundPortError(port.name(), QStringLiteral("was read outside any provider container"));
    }
    return container->read(port);
}

// The binding of `port`, none when `container` does not bind it: for the few callers that must
// refuse before they start work that the port would finish.
template<typename T>
std::optional<T> boundPort(state::ProviderContainer &container, const Port<T> &port) {
    if (!container.hasOverride(port)) {
        return std::nullopt;
    }
    return container.read(port);
}

} // namespace pellorin
