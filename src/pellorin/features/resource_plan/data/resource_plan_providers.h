/*
 * Supplies the resource plan's writer, built from the watched project and permission repositories
 * and the cover and leave stores, and kept alive rather than tied to one screen.
 */
#pragma once

#include "model/members/data/permissions_providers.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "features/resource_plan/data/resource_plan_allocations.h"
#include "model/projects/data/projects_providers.h"
#include "state/provider.h"

#include <memory>

namespace pellorin::resource_plan {

// The writes of the weekly resource plan over the app's repositories and stores.
inline const state::Provider<std::shared_ptr<ResourcePlanWriter>> resourcePlanWriterProvider{
    [](state::Ref &ref) {
        // The last argument fills the `tentative` parameter, so a change to a tentative manager is
        // announced through resourcePlanChanged.
        return repositoryResourcePlanWriter(ref.watch(projectsRepositoryProvider),
                                            ref.watch(permissionsRepositoryProvider),
                                            ref.watch(siteManagerCoverStorageProvider),
                                            ref.watch(resourceLeaveStorageProvider), resourcePlanChanged.notifier(ref));
    },
    state::Lifetime::KeepAlive, QStringLiteral("resourcePlanWriterProvider")};

} // namespace pellorin::resource_plan
