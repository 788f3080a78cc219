#pragma once

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin {

// Binds, in the app's container, the ports through which a feature reaches one above it (a project
// form saved at a pipeline stage goes to preconstruction's store; the records register's photo log
// is the site visit's document).
void bindFeaturePorts(state::ProviderContainer &container);

} // namespace pellorin
