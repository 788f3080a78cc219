#pragma once

#include "features/labour/domain/project_labour_model.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin {

// What the labour actuals take from one team-sheet assignment: one operative's week on one project.
struct LabourTeamSheetAssignment {
    QDate weekStart; // as stored on the team sheet, normally a Monday
    QString projectId;
    QString operativeId;
    QString operativeName;
    QString jobDescription;
    QList<int> days; // weekday numbers, 1 Monday .. 7 Sunday
    QString comments;
};

// What the labour actuals take from one team-sheet operative.
struct LabourTeamSheetOperative {
    QString id;
    QString resourceType; // "site_operative", "site_manager" or "agency_labour"
    QString agencyName;
};

// "<statement>:<week start as stored, yyyy-MM-dd>:<project>:<operative>": the key an entry made from
// an assignment carries, and that a deleted one leaves among the excluded keys. The week start is
// not moved to its Monday: stored keys depend on the date as the team sheet wrote it.
QString labourTeamSheetSourceKey(const QString &statementId, const LabourTeamSheetAssignment &assignment);

// Turns the project's team-sheet assignments up to the week of `throughWeek` into actual entries of
// the statement, once per assignment: each is booked with 0 hours to the first role whose trade
// matches the job description, at the role's rate for the statement. Assignments with no days, of
// agency operatives, without a matching role, or whose key is already an entry or excluded are
// left. Appends to the model's entries; true when it added any.
bool syncTeamSheetToLabourActualsThroughWeek(const QList<LabourTeamSheetAssignment> &assignments,
                                             const QDate &throughWeek, ProjectLabourModel &model,
                                             const QList<LabourTeamSheetOperative> &operatives,
                                             const QString &projectId, const QString &statementId);

} // namespace pellorin
