/*
 * Words a project's retention percentage and works out the money held back, taking that percentage
 * of the best available agreed value for the row.
 */
#include "features/dashboard/domain/defects_retention.h"

#include "core/values/en_gb_format.h"

#include <cmath>

namespace pellorin::dashboard {

QString retentionLabel(const Project &project) {
    if (!project.retentionPercentage) {
        return QStringLiteral("Not set");
    }
    const double percentage = *project.retentionPercentage;
    // Infinity equals its own rounding, so the finite test keeps it out of the integer cast; 5.0
    // prints as "5%".
    const bool whole = std::isfinite(percentage) && percentage == std::round(percentage);
    return (whole ? QString::number(qint64(percentage)) : formatDecimal(percentage, 2, false)) + QLatin1Char('%');
}

double defectsFinalAgreedValue(const DashboardFeatureProjectRow &row) {
    if (row.variationSummary && row.variationSummary->revisedContractSum > 0) {
        return row.variationSummary->revisedContractSum;
    }
    const Project &project = row.project;
    // Not the order of the contract total: the order value wins here.
    for (const std::optional<double> &value :
         {project.purchaseOrderValue, project.originalTenderSum, project.contractValue}) {
        // Presence decides, not size: a stored 0 is returned and stops the search, which then
        // leaves no retention owed.
        if (value) {
            return *value;
        }
    }
    return 0;
}

std::optional<double> defectsRetentionOwed(const DashboardFeatureProjectRow &row) {
    const std::optional<double> percentage = row.project.retentionPercentage;
    if (!percentage || *percentage <= 0) {
        return std::nullopt;
    }
    const double value = defectsFinalAgreedValue(row);
    if (value <= 0) {
        return std::nullopt;
    }
    // The percentage is in whole points: 200000 at 2.5 gives 5000.
    return value * *percentage / 100;
}

} // namespace pellorin::dashboard
