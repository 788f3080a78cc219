/*
 * Small pure rules for the week the sheet opens on, moving between weeks, the back target and who
 * may edit.
 */
#include "features/team_plan/domain/team_sheet_week.h"

#include "core/values/calendar.h"
#include "model/programme/domain/team_sheet_assignment.h"

namespace pellorin::team_plan {

QDate teamSheetOpeningWeek(const std::optional<QString> &weekParameter, const QDate &today) {
    std::optional<QDate> named;
    if (weekParameter) {
        named = parseDateOnly(weekParameter->trimmed());
    }
    // Text that does not parse, or parses to an invalid date, falls back to today just as an
    // absent parameter does.
    const QDate day = named && named->isValid() ? *named : today;
    return team_plan::mondayOf(day);
}

QDate teamSheetWeekMovedBy(const QDate &weekStart, int weeks) {
    // Widened before multiplying, so a large count cannot overflow an int; -1 gives the Monday
    // seven days earlier.
    return team_plan::mondayOf(weekStart).addDays(qint64(weeks) * 7);
}

TeamSheetBackTarget teamSheetBackTarget(const std::optional<QString> &from) {
    if (from && *from == QLatin1String("dashboard")) {
        return {QStringLiteral("/dashboard"), QStringLiteral("Back to Dashboard")};
    }
    return {QStringLiteral("/master-programme"), QStringLiteral("Back to Master Programme")};
}

bool isTeamSheetEditor(const std::optional<WorkspaceMember> &member) {
    return member && (member->companyRole == CompanyRole::manager || member->isCompanyAdmin());
}

} // namespace pellorin::team_plan
