#pragma once

#include "state/container.h"

#include <functional>

class QWidget;

namespace pellorin {

// Runs `attach` once with the provider container above `widget`: at once when the widget already
// sits under one, else when it is first shown under one (pages and panels are often made before
// they are placed in the app). Nothing runs when the widget goes away first.
void attachToProviderScope(QWidget *widget, std::function<void(state::ProviderContainer &)> attach);

} // namespace pellorin
