#pragma once

#include "features/dashboard/domain/feature_rows.h"
#include "model/projects/domain/project.h"

#include <QString>

#include <optional>

// The retention figures of a project in its defects period, shared by every dashboard panel that
// shows them.
namespace pellorin::dashboard {

// The retention percentage with no decimals when whole and two otherwise, then "%"; "Not set"
// without one.
QString retentionLabel(const Project &project);

// The sum retention is held against at the end of the works: the revised contract sum of the
// project's variations when above 0, otherwise the first present of its purchase order value,
// original tender sum and contract value, else 0.
double defectsFinalAgreedValue(const DashboardFeatureProjectRow &row);

// The retention still owed on the final agreed value, in pounds; none without a retention
// percentage above 0 or a final agreed value above 0.
std::optional<double> defectsRetentionOwed(const DashboardFeatureProjectRow &row);

} // namespace pellorin::dashboard
