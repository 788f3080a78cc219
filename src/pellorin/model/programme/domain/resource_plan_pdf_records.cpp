/*
 * Turns the on-screen loads into PDF records by walking people, then their weeks, and making one
 * cell per week in the order given. The exported function at the end delegates each week to the
 * helper above it, which takes leave, clash and concurrency from the week itself.
 */
#include "model/programme/domain/resource_plan_pdf_records.h"

namespace pellorin {

namespace {

ResourcePlanPdfCell resourcePlanPdfCell(const ResourceWeekLoad &week, ResourceRole role) {
    ResourcePlanPdfCell cell;
    const QString count = QString::number(week.rows.size());
    cell.onLeave = week.onLeave();
    if (!cell.onLeave) {
        cell.label = count;
    } else if (week.leaveClash()) {
        cell.label = QStringLiteral("AL!");
    } else if (!week.rows.isEmpty()) {
        cell.label = QStringLiteral("AL - ") + count;
    } else {
        cell.label = QStringLiteral("AL");
    }
    // The week's rows are already by start.
    for (const MasterProgrammeProjectRow &row : week.rows) {
        cell.projectNames.append(row.project.projectName);
    }
    // The week counts concurrent projects for whatever role it has, so the role test keeps two
    // overlapping projects from marking, say, a quantity surveyor's cell.
    cell.clash = role == ResourceRole::siteManager && week.hasDateClash();
    for (const ResourceLeavePeriod &period : week.leave) {
        // Periods without a cover name add nothing; repeats are matched by exact text, case
        // included.
        if (period.coverPersonName && !cell.coverNames.contains(*period.coverPersonName)) {
            cell.coverNames.append(*period.coverPersonName);
        }
    }
    return cell;
}

} // namespace

QList<ResourcePlanPdfRow> resourcePlanPdfRows(const QList<ResourcePersonLoad> &loads, ResourceRole role) {
    QList<ResourcePlanPdfRow> rows;
    rows.reserve(loads.size());
    for (const ResourcePersonLoad &load : loads) {
        ResourcePlanPdfRow row{load.name, {}};
        for (const ResourceWeekLoad &week : load.weeks) {
            row.cells.append(resourcePlanPdfCell(week, role));
        }
        rows.append(std::move(row));
    }
    return rows;
}

} // namespace pellorin
