/*
 * Plain functions that turn amounts, period records and dates into the text, keys and week lists
 * the CVR page shows and compares, each working from its arguments alone.
 */
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"

#include "core/values/en_gb_format.h"
#include "core/values/money.h"
#include "model/labour/domain/project_labour_model.h"

#include <algorithm>

namespace pellorin::cvr {

QString cvrMoney(double pounds) { return formatPence(penceOf(pounds)); }

double cvrParse(const QString &text) { return double(penceOfText(text)) / 100; }

QString cvrPeriodKey(const CvrRecord &record) {
    if (!record.isClosed()) {
        return QStringLiteral("live");
    }
    // The closed time tells apart two periods closed for the same ending; an invalid one leaves
    // the part after the last colon empty.
    const QString closed = record.closedAt->isValid() ? record.closedAt->toIsoText() : QString();
    return QStringLiteral("closed:") + record.periodEnding.toString(Qt::ISODate) + QLatin1Char(':') + closed;
}

QDate nextCvrPeriodEnding(const QDate &date) {
    const QDate firstOfNext = QDate(date.year(), date.month(), 1).addMonths(1);
    const int nextLength = firstOfNext.daysInMonth();
    // 30 January 2025 gives 28 February; that is a month end, so the next step gives 31 March, not
    // 28 March.
    const int day = date.day() == date.daysInMonth() ? nextLength : std::min(date.day(), nextLength);
    return QDate(firstOfNext.year(), firstOfNext.month(), day);
}

QList<QDate> cvrLabourWeeks(const Project &project, const QDate &today) {
    const QDate start = labourMondayOf(project.projectStartDate.value_or(today));
    // Without a hand-over date the end lies 84 days on, which yields 13 Mondays because both ends
    // count.
    QDate end = project.proposedHandoverDate ? labourMondayOf(*project.proposedHandoverDate) : start.addDays(12 * 7);
    if (end < start) {
        end = start;
    }
    QList<QDate> weeks;
    for (QDate monday = start; monday <= end && weeks.size() < cvrLabourWeeksCap; monday = monday.addDays(7)) {
        weeks.append(monday);
    }
    return weeks;
}

} // namespace pellorin::cvr
