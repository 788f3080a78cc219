#pragma once

#include "state/container.h"

class QWidget;

namespace pellorin {

// The provider container of the view a widget belongs to: the one attached to the nearest ancestor
// (the app view attaches its own). Null when none is attached above the widget.
state::ProviderContainer *providerContainerOf(const QWidget *widget);
void attachProviderContainer(QWidget *root, state::ProviderContainer *container);

} // namespace pellorin
