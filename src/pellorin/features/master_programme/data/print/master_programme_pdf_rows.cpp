/*
 * Turns the programme lines a page shows into flat rows for the PDF and lists the names of the
 * custom columns. The lines are sorted first, then one pass joins values of the project, the
 * programme line and the resource data into a row. Custom values are filed under the column's
 * name, so the names from masterProgrammePdfColumns are also the keys for reading them back from a
 * row.
 */
#include "features/master_programme/data/print/master_programme_pdf_rows.h"

#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/site_manager_cover.h"

#include <algorithm>

namespace pellorin::master_programme {

QList<MasterProgrammePdfRow> masterProgrammePdfRows(QList<MasterProgrammeProjectRow> shown,
                                                    const QList<ResourceLeavePeriod> &leave,
                                                    const MasterProgrammeResourceData &resources) {
    // The list arrives by value, so sorting it leaves the caller's order alone. Starts of 6 Jan, 3
    // Jan and 6 Jan come out as 3 Jan followed by the two of 6 Jan in their given order.
    std::stable_sort(
        shown.begin(), shown.end(),
        [](const MasterProgrammeProjectRow &a, const MasterProgrammeProjectRow &b) { return a.start < b.start; });
    QList<MasterProgrammePdfRow> rows;
    rows.reserve(shown.size());
    for (const MasterProgrammeProjectRow &line : shown) {
        const Project &project = line.project;
        MasterProgrammePdfRow row;
        row.projectName = project.projectName;
        row.jobNumber = project.jobNumber.value_or(QString());
        row.poStatus = purchaseOrderStatusLabel(purchaseOrderStatusFromStored(project.purchaseOrderReference));
        row.accountManager = externalProjectTeamValue(line.allocatedManager);
        row.projectManager = externalProjectTeamValue(project.projectManagerName);
        row.quantitySurveyor = externalProjectTeamValue(project.quantitySurveyorName);
        for (const SiteManagerCoverPeriod &period : effectiveSiteManagerCoverPeriods(line, leave)) {
            // An unconfirmed manager drops the whole period with its dates, so a project without
            // confirmed cover still gets a row, with no cover periods.
            if (isUnconfirmedProjectTeamValue(period.managerName)) {
                continue;
            }
            row.coverPeriods.append(MasterProgrammePdfPeriod{externalProjectTeamValue(period.managerName),
                                                             period.startDate, period.endDate});
        }
        row.startDate = line.start;
        row.completionDate = line.finish;
        row.plannedPercent = line.plannedProgress;
        row.actualPercent = line.actualProgress;
        for (const MasterProgrammeResourceColumn &column : resources.columns) {
            // Looked up by the ids of column and project, but stored by name.
            row.resourceValues.insert(column.name, resources.valueFor(column.id, project.id));
        }
        rows.append(row);
    }
    return rows;
}

QStringList masterProgrammePdfColumns(const MasterProgrammeResourceData &resources) {
    QStringList names;
    for (const MasterProgrammeResourceColumn &column : resources.columns) {
        names << column.name;
    }
    return names;
}

} // namespace pellorin::master_programme
