#pragma once

namespace pellorin {

namespace state {
class ProviderContainer;
}

// The one composition root: binds every port of the app (core/ports/port.h) in `container`, each to
// its real implementation. PellorinApp calls it on its container before anything reads from it,
// and so does the client review view; tests call it and then bind fakes over chosen ports (before
// those ports are first read).
//
// Ports whose implementation is still to come are left unbound on purpose, so that reading them is
// an error and the screens that reach them say they are not set up yet: the site notes' pending
// variation step, the site visit notes PDF, the site home's team plan notice, and the report pack's
// snag list groups and client pack store. The composition test names them in its allow-list.
void composeApp(state::ProviderContainer &container);

} // namespace pellorin
