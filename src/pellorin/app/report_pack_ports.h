#pragma once

#include "state/container.h"

namespace pellorin {

// Binds the client report pack store over the app's backend client, for every screen that hands a
// client a pack link.
void bindReportPackPorts(state::ProviderContainer &container);

} // namespace pellorin
