#pragma once

#include "model/labour/domain/project_labour_model.h"
#include "model/projects/domain/project.h"
#include "features/reports/domain/lessons_analysis.h"

#include <QList>
#include <QString>

#include <optional>

// The two figures the Project Close-Out Review derives from the project's own documents: planned
// against recorded labour per labour type, and the commercial close-out position.
namespace pellorin::reports::close_out_figures {

// One row per labour type met in the model's roles and recorded entries, keyed by the trade form
// of its label (so "Site Manager" and "Site management" share the row of the label met first).
// Planned days are the roles' operative days; planned hours and cost come from each statement's
// costing (8 hours a day without costings); recorded hours become days at the costing's hours per
// day (8 without a role), and add no days at 0 hours per day. Costs are taken to the penny before
// they are added. Rows with nothing planned or recorded are left out; sorted by label, upper-case
// letters before lower-case.
QList<LessonsLabourComparison> labourComparison(const ProjectLabourModel &model);

// The close-out position of the commercial document: the contract sum and movements of its summary,
// the budgets and costs summed over the CVR records that describe the project's cost position now,
// and the project's valuation figures. None when there is no document, it does not read, it has no
// such CVR record, or reading any of it fails.
std::optional<LessonsFinancialPosition> financialPosition(const Project &project,
                                                          const std::optional<QString> &commercialText);

} // namespace pellorin::reports::close_out_figures
