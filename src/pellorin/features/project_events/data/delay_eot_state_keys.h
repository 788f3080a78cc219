#pragma once

#include "core/sync/shared_project_state.h"

#include <QString>

namespace pellorin::project_events {

// The app-settings prefix of a project's cached delay and extension-of-time document; the
// project's id follows.
inline const QString delayEotStateCachePrefix = QStringLiteral("pellorin.delayEotState.v1.");

// The delay and extension-of-time document as the shared project-state sync knows it: column
// "state_json" of the project's row in "delay_eot_states", pending under the name "delay", merged
// three ways.
const SharedProjectDocument &delayEotStateDocument();

} // namespace pellorin::project_events
