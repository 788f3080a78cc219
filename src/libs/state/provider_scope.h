#pragma once

#include "state/container.h"

class QObject;

namespace pellorin::state {

// The provider container of the view an object belongs to: the one attached to the nearest ancestor
// (the app view attaches its own). Null when none is attached above the object.
ProviderContainer *providerContainerOf(const QObject *object);
void attachProviderContainer(QObject *root, ProviderContainer *container);

} // namespace pellorin::state
