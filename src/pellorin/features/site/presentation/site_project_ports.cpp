/*
 * Reads the site project ports from a container, or gives default-constructed ones for null.
 */
#include "features/site/presentation/site_project_ports.h"

#include "state/container.h"

namespace pellorin::site {

SiteProjectPorts siteProjectPortsOf(state::ProviderContainer *container) {
    return container ? container->read(siteProjectPort) : SiteProjectPorts{};
}

} // namespace pellorin::site
