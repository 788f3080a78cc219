#pragma once

#include "core/session/access_records.h"
#include "model/programme/domain/programme_task.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace pellorin {

// A dated stretch, both days included, in which a project in its defects period needs people.
struct TeamPlanWindow {
    QDate start;
    QDate end;
    bool overlaps(const QDate &from, const QDate &to) const { return !(start > to) && !(end < from); }
    bool operator==(const TeamPlanWindow &) const = default;
};

// The last progress report of a project, percentages already clamped to 0..100.
struct MasterProgrammeReportSnapshot {
    int plannedPercent = 0;
    int actualPercent = 0;
    std::optional<QDateTime> reportedAt;
};

// One project as the company master programme, the resource plan and the team sheet show it.
// Built only by `masterProgrammeRow`, so `finish` is never before `start`.
struct MasterProgrammeProjectRow {
    Project project;
    QDate start;
    QDate finish;
    std::optional<int> plannedProgress; // none for a project in its defects period
    std::optional<int> actualProgress;  // none when unknown and in the defects period
    std::optional<QDateTime> lastReportDate;
    std::optional<QString> allocatedManager; // may be empty text
    QList<SiteManagerCoverPeriod> siteManagerCoverPeriods;
    bool hasProgramme = false;
    // Only on team-plan rows of defects-period projects; an empty list is still a list.
    std::optional<QList<TeamPlanWindow>> teamPlanWindows;

    // By the windows when the row has a list, else by the bar.
    bool isScheduledBetween(const QDate &from, const QDate &to) const;
};

struct MasterProgrammeRowInputs {
    QList<SiteManagerCoverPeriod> coverPeriods;
    QList<ProgrammeTask> tasks;
    std::optional<QString> allocatedManager;
    std::optional<MasterProgrammeReportSnapshot> reportSnapshot;
    bool teamPlanning = false;
};

// The row of one project as of `now` (its local date is "today").
MasterProgrammeProjectRow masterProgrammeRow(const Project &project, const MasterProgrammeRowInputs &inputs,
                                             const QDateTime &now = QDateTime::currentDateTime());

// The defects-period windows of the team plan: the first 56 days from the defects start (else the
// forecast, else the proposed handover), and from 21 days before the defects end to the later of
// that end and today. Sorted by start.
QList<TeamPlanWindow> defectsTeamPlanWindows(const Project &project, const QDate &today = QDate::currentDate());
// Where the master programme shows a defects-period project today, if it is due at all.
std::optional<std::pair<QDate, QDate>> defectsMasterProgrammeWindow(const Project &project,
                                                                    const QDate &today = QDate::currentDate());
inline bool isDefectsMasterProgrammeDue(const Project &project, const QDate &today = QDate::currentDate()) {
    return defectsMasterProgrammeWindow(project, today).has_value();
}

// Elapsed share of start..finish by calendar days as of the date, rounded halves away from zero.
int projectedProjectProgress(const QDate &asOf, const QDate &finish, const QDate &start);
// Today's planned progress carried by the lead or lag of the last report, clamped to 0..100.
int actualProgressFromProgrammeVariance(int reportedActual, int reportedPlanned, int plannedNow);

// Project id -> the first named live manager: primary before shared, newest assignment first
// within each; empty text when no member is found. Projects without manager assignments are absent.
QHash<QString, QString> allocatedManagersByProject(const QList<ProjectAssignment> &assignments,
                                                   const QList<WorkspaceMember> &members);

// The tasks a saved programme state holds, read tolerantly; none for blank, unreadable or
// wrongly shaped text. Entries without id, dates or name are skipped.
QList<ProgrammeTask> programmeTasksFromSavedState(const Project &project, const std::optional<QString> &stateJson);

std::optional<QDate> minimumDate(const QList<QDate> &dates);
std::optional<QDate> maximumDate(const QList<QDate> &dates);

// By start, then by the lower-cased project name.
void sortMasterProgrammeRows(QList<MasterProgrammeProjectRow> &rows);

} // namespace pellorin
