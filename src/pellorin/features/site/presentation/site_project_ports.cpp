#include "features/site/presentation/site_project_ports.h"

namespace pellorin {

namespace {

SiteProjectPorts &boundSiteProjectPorts() {
    static SiteProjectPorts ports;
    return ports;
}

} // namespace

void setSiteProjectPorts(SiteProjectPorts ports) { boundSiteProjectPorts() = std::move(ports); }

const SiteProjectPorts &siteProjectPorts() { return boundSiteProjectPorts(); }

} // namespace pellorin
