#pragma once

#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

namespace pellorin {

// The person-days allocated to one trade of a project. A person-day key is the person key (see
// teamPlanPersonKey), ":" and the date "yyyy-MM-dd", so a person counts once a day in a trade
// however many rows claim it.
struct TeamPlanTradeTotal {
    QString trade;            // "Site Management" for site managers; "Other allocated labour" for a blank trade
    QSet<QString> daysToDate; // on or before the as-of date
    QSet<QString> daysAhead;  // after it, before the horizon
    bool operator==(const TeamPlanTradeTotal &) const = default;
};

// The project's rows counted per trade up to (not including) the Monday two weeks after the as-of
// date's Monday, with no lower limit. "Site Management" first, the rest by trade in lower case.
QList<TeamPlanTradeTotal> teamPlanAllocatedTotals(const QList<TeamSheetAssignment> &assignments,
                                                  const QString &projectId, const QDate &asOf);

} // namespace pellorin
