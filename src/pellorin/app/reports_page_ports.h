#pragma once

#include "state/container.h"

namespace pellorin {

// Binds what a project's reports page reads and issues through, the delay documents included.
void bindReportsPagePorts(state::ProviderContainer &container);

} // namespace pellorin
