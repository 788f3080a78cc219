#pragma once

#include "features/project_events/domain/delay_eot_state.h"
#include "model/records/domain/project_action_item.h"

#include <QList>

namespace pellorin::project_events {

// The journal entry type the potential-event dialog writes for each uploaded PDF.
inline constexpr auto projectEventCorrespondenceEntryType = "project-event-correspondence";

// The correspondence PDFs of a potential event, from its journal in journal order: one per entry
// of the correspondence type with a storage path ("file_name" trimmed, "Correspondence.pdf" when
// blank; "uploaded_at" read as a time, `now` when missing or unreadable). Entries of other types
// and entries without a path are left out.
QList<ProjectEventAttachment> potentialEventAttachments(const ProjectActionItem &record,
                                                        const Instant &now = Instant::now());

} // namespace pellorin::project_events
