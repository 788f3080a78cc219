#pragma once

#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"

#include <QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace pellorin::commercial {

// Asks the site team for a variation's labour, materials and plant: the QS note trimmed (possibly
// empty), or none when cancelled.
QCoro::Task<std::optional<QString>> showRequestResourceBreakdownDialog(QWidget *parent, ProjectActionItem record);

// The site team's internal estimate of a variation, never shown to the client: true when the QS
// chose to copy it into the line's draft breakdown.
QCoro::Task<bool> showInternalEstimateDialog(QWidget *parent, VariationResourceEstimate estimate);

} // namespace pellorin::commercial
