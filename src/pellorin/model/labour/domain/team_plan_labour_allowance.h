#pragma once

#include "model/labour/domain/project_labour_model.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <utility>

namespace pellorin {

// A trade's labour allowance from the labour model beside the people the team sheet allocates to
// it, day by day. All counts are person-days.
struct TeamPlanLabourAllowance {
    QDate asOf;
    QMap<QDate, int> allowanceByDate;
    QMap<QDate, QSet<QString>> allocatedByDate; // person keys

    int totalAllowance() const;
    int allowanceToDate() const;
    int allocatedToDate() const;
    // Allocated to date, plus for each later date with an allowance or an allocation the larger of the two.
    int projectedDays() const;
    int allowanceForWeek(const QDate &weekStart) const;
    int allocatedForWeek(const QDate &weekStart) const;
    // Weekday numbers 1..7 of the week's dates that carry an allowance.
    TeamSheetDaySet allowanceDaysForWeek(const QDate &weekStart) const;
};

// Trade key -> allowance: the model's roles' trades first, in role order, then trades found only on
// the sheet. Keys are normaliseLabourTrade of the team-plan trade name, so "Site Manager", "site
// managers" and "Site Management" share one.
QList<std::pair<QString, TeamPlanLabourAllowance>>
teamPlanLabourAllowances(const QList<TeamSheetAssignment> &assignments, const ProjectLabourModel &labourModel,
                         const QDate &asOf);

} // namespace pellorin
