#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin::cvr {

// The small shared rules of the CVR page: its money text, its amount reader, the key that names a
// period and the calendar of periods and labour weeks. Pure; no clock is read unless passed in.

// "£1,234.50", "-£1,234.50", "£0.00": the amount held to whole pence first.
QString cvrMoney(double pounds);
// The typed amount in pounds, held to whole pence (halves away from zero); commas and stray
// characters are ignored, unreadable text is 0.
double cvrParse(const QString &text);
// "live" for an open record; "closed:" + period ending + ":" + closed time (ISO-8601) for a closed one.
QString cvrPeriodKey(const CvrRecord &record);
// The reporting date of the period after the one ending on `date`: the same day of the next month,
// held to that month's length; a month end stays a month end.
QDate nextCvrPeriodEnding(const QDate &date);
// The Mondays labour sources are summed over: from the week of the project's start (or of `today`)
// to the week of its proposed hand-over (or 12 weeks on), at least one and at most 156. Worked in
// calendar days, so a clock change never moves a week onto another Monday.
QList<QDate> cvrLabourWeeks(const Project &project, const QDate &today);

inline constexpr int cvrLabourWeeksCap = 156;

} // namespace pellorin::cvr
