#pragma once

#include "model/projects/domain/defects_workflow.h"

#include <QString>

// What the hand-over document log shows of a project's documents.
namespace pellorin::reports::handover_documents {

// "0 documents", "1 document", "2 documents".
QString documentCount(qsizetype count);
// The reference, the document date as "dd/MM/yyyy" and the file name, blank parts left out, joined
// by "  •  ".
QString rowText(const ProjectCompletionEvidence &document);
// The workflow with `document` added last and its update time set; the stage and the scheduled date
// as they were.
DefectsWorkflowState withDocument(const DefectsWorkflowState &state, ProjectCompletionEvidence document,
                                  const QDateTime &now);

inline constexpr auto openFailedMessage = "The document could not be opened. Check the connection and try again.";

} // namespace pellorin::reports::handover_documents
