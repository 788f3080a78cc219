#pragma once

#include "state/container.h"
#include "state/provider_key.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace pellorin {

// One port of the program: its name and the identity of its provider.
struct DeclaredPort {
    QString name;
    state::detail::ProviderKey key;
};

// Every port declared in the program (see declarePort), in the order they were declared. The list
// is filled while the program's static objects are made, so it is complete once main runs.
QList<DeclaredPort> declaredPorts();

// The names of the declared ports that `container` does not bind, sorted.
QStringList unboundPorts(const state::ProviderContainer &container);

namespace detail {
void registerDeclaredPort(QString name, state::detail::ProviderKey key);
} // namespace detail

} // namespace pellorin
