#pragma once

#include "model/labour/domain/project_labour_model.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin::labour {

// "<statement>:<week start as stored, yyyy-MM-dd>:<project>:<operative>": the key an entry made from
// an assignment carries, and that a deleted one leaves among the excluded keys. The week start is
// the team sheet's own week key of the stored date, not moved to its Monday: stored keys depend on
// the date as the team sheet wrote it.
QString labourTeamSheetSourceKey(const QString &statementId, const TeamSheetAssignment &assignment);

// Turns the project's team-sheet assignments up to the week of `throughWeek` into actual entries of
// the statement, once per assignment: each is booked with 0 hours to the first role whose trade
// matches the job description, at the role's rate for the statement. Assignments with no days, of
// agency operatives, without a matching role, or whose key is already an entry or excluded are
// left. Appends to the model's entries; true when it added any.
bool syncTeamSheetToLabourActualsThroughWeek(const QList<TeamSheetAssignment> &assignments, const QDate &throughWeek,
                                             ProjectLabourModel &model, const QList<TeamSheetOperative> &operatives,
                                             const QString &projectId, const QString &statementId);

} // namespace pellorin::labour
