#pragma once

#include "features/commercial/presentation/commercial_page_state.h"

#include <QString>

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::commercial {

// The statement page state's ports in the app: the commercial storage, the project repository's
// valuation write, the workspace's title defaults, the project providers to refresh, and the page's
// route (`routePath`, "/projects/<id>/commercial") for the topmost test. The container must outlive
// the state.
CommercialPagePorts commercialPagePorts(state::ProviderContainer &container, const QString &routePath);

} // namespace pellorin::commercial
