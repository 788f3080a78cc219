/*
 * Collects ports as they are declared and lists those a container has no override for.
 */
#include "core/ports/port_registry.h"

#include <algorithm>

namespace pellorin {

namespace {

// Built on first use, so ports declared by static objects in other source files can register
// whatever order those files are initialised in.
QList<DeclaredPort> &portRegistry() {
    static QList<DeclaredPort> ports;
    return ports;
}

} // namespace

QList<DeclaredPort> declaredPorts() { return portRegistry(); }

QStringList unboundPorts(const state::ProviderContainer &container) {
    QStringList names;
    for (const DeclaredPort &port : portRegistry()) {
        if (!container.hasOverride(port.key)) {
            names.append(port.name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace detail {

void registerDeclaredPort(QString name, state::detail::ProviderKey key) {
    portRegistry().append(DeclaredPort{std::move(name), std::move(key)});
}

} // namespace detail

} // namespace pellorin
