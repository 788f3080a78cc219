#pragma once

#include "model/projects/data/projects_providers.h"
#include "state/async_value.h"
#include "state/future_provider.h"
#include "state/provider.h"

namespace pellorin::site {

// The projects the site app lists: the register's delivery projects joined with
// the member's tender projects (one entry per id, a tender's record in the
// delivery project's place). Signed out, the delivery list alone. Either source
// failing fails the list.
extern const state::FutureProvider<QList<Project>> mobileCombinedProjectsProvider;

// The site app's list as it should be shown: whenever the joined list holds
// projects (loaded, or the earlier list while it reloads or after a failed
// reload) those projects, kept as the signed-in user's copy in the app settings
// (written only when it changed); with nothing loaded yet, that user's copy, so
// a site without network opens on the last list. Archived projects in a copy,
// and a damaged copy, are never shown.
extern const state::Provider<state::AsyncValue<QList<Project>>> mobileProjectsProvider;

} // namespace pellorin::site
