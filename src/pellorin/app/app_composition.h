#pragma once

namespace pellorin {

namespace state {
class ProviderContainer;
}

// The one composition root: binds every port of the app (core/ports/port.h) in `container`, each to
// its real implementation. PellorinApp calls it on its container before anything reads from it,
// and so does the client review view; tests call it and then bind fakes over chosen ports (before
// those ports are first read). Every declared port is bound here; the composition test checks it.
void composeApp(state::ProviderContainer &container);

} // namespace pellorin
