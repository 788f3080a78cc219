#pragma once

#include "features/cvr/presentation/cvr_page/cvr_page_ports.h"

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::cvr {

// The store over the storages the container provides; a save tells the commercial document's readers
// (the portfolio figures and every project's action summary among them).
CvrPageStore cvrPageStoreOf(state::ProviderContainer &container,
                            std::function<QCoro::Task<ProjectLabourModel>(QString projectId)> loadLabourModel);

} // namespace pellorin::cvr
