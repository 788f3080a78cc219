#pragma once

#include "core/session/access_records.h"

#include <QDate>
#include <QString>

#include <optional>

namespace pellorin::team_plan {

// The Monday the team sheet opens on: that of the date the address names when it names one that
// reads as a date, else that of today.
QDate teamSheetOpeningWeek(const std::optional<QString> &weekParameter, const QDate &today);

// The Monday `weeks` weeks after (or before) the Monday of `weekStart`, counted in calendar days so
// that a clock change between them moves nothing.
QDate teamSheetWeekMovedBy(const QDate &weekStart, int weeks);

// Where the team sheet's back control leads, and what its tooltip says.
struct TeamSheetBackTarget {
    QString location;
    QString tooltip;
    bool operator==(const TeamSheetBackTarget &) const = default;
};
TeamSheetBackTarget teamSheetBackTarget(const std::optional<QString> &from);

// Company managers and administrators plan the team sheet; everyone else, and nobody without a
// membership, only reads it.
bool isTeamSheetEditor(const std::optional<WorkspaceMember> &member);

} // namespace pellorin::team_plan
