/*
 * Names the project week so that the count steps from -1 straight to 1.
 */
#include "model/commercial/domain/project_week.h"

#include "core/values/calendar.h"

namespace pellorin::commercial {

QString projectWeekLabel(const Project &project, const QDateTime &now) {
    if (!project.projectStartDate || !project.projectStartDate->isValid()) {
        return QStringLiteral("Not set");
    }
    const qint64 days = calendarDaysBetween(*project.projectStartDate, now.toLocalTime().date());
    if (days >= 0) {
        return QStringLiteral("Week ") + QString::number(days / 7 + 1);
    }
    // Day 1 before the start gives 0 / 7 + 1 = 1, day 7 still 1, day 8 gives 2.
    return QStringLiteral("Week -") + QString::number((-days - 1) / 7 + 1);
}

} // namespace pellorin::commercial
