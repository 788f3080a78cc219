#pragma once

#include "model/records/domain/project_action_item.h"

namespace pellorin {

// Lays the local user's changes (told apart by `local`'s edit baseline) onto `latest`, the record
// as just read from the server: changed columns take the local value, every other column keeps the
// server's. The photo and tag lists keep the server's items without those the local user removed,
// followed by the local additions; the journal keeps the server's history followed by local
// entries it lacks, and merges meta entries key by key. The result's baseline is the server copy,
// so the save that follows is guarded by the server's update time.
ProjectActionItem rebaseActionChanges(const ProjectActionItem &latest, const ProjectActionItem &local);

// True when the two records' database rows are equal in the canonical encoding (id, times and
// baseline play no part; an integer and a real of the same value differ).
bool sameActionContent(const ProjectActionItem &a, const ProjectActionItem &b);

} // namespace pellorin
