/*
 * Works out how far programme rows should be by a given day, compares that with actual progress,
 * and moves the dates of stored rows. A state row is first parsed into dates, bars, a milestone
 * flag and an override, which then go to the same calculation that typed callers can use directly.
 * What counts as a working day is decided by a test the caller passes in. Nothing is kept between
 * calls, and only the date move changes its input.
 */
#include "model/programme/domain/programme_progress.h"

#include "core/values/calendar.h"
#include "core/values/row_reader.h"
#include "model/programme/domain/programme_calendar_days.h"
#include "model/programme/domain/programme_state_values.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

std::optional<QDate> stateRowDate(const QJsonValue &value) {
    return parseDateOnly(rows::textForm(value).value_or(QString()));
}

qint64 rangeWorkingDays(const ProgrammeDateRange &range, const ProgrammeWorkingDayTest &isWorkingDay) {
    qint64 count = 0;
    for (const QDate &date : programmeCalendarDates(range.start, range.finish)) {
        if (isWorkingDay(date)) {
            ++count;
        }
    }
    return count;
}

} // namespace

QString programmeProgressBandText(ProgrammeProgressBand band) {
    switch (band) {
    case ProgrammeProgressBand::onOrAhead: return QStringLiteral("ProgrammeProgressBand.onOrAhead");
    case ProgrammeProgressBand::withinFivePointsBehind:
        return QStringLiteral("ProgrammeProgressBand.withinFivePointsBehind");
    case ProgrammeProgressBand::behind: return QStringLiteral("ProgrammeProgressBand.behind");
    }
    // Reached only by a value outside the enumerators. The switch has no default, which lets
    // compilers warn when a new band is not handled.
    return {};
}

int roundedPercentage(double value) { return static_cast<int>(std::clamp(std::round(value), 0.0, 100.0)); }

int calculateProgrammePlannedProgress(const QDate &asOf, const std::optional<QDate> &start,
                                      const std::optional<QDate> &finish, const QList<ProgrammeDateRange> &segments,
                                      bool milestone, const ProgrammeWorkingDayTest &isWorkingDay,
                                      std::optional<int> override) {
    // The order of these tests matters. An override counts even for a row without dates, and a
    // milestone needs both dates and a day that has reached its start before it gives 100.
    if (override) {
        return std::clamp(*override, 0, 100);
    }
    if (!start || !finish) {
        return 0;
    }
    if (asOf < *start) {
        return 0;
    }
    if (milestone || asOf > *finish) {
        return 100;
    }
    qint64 total = 0;
    qint64 elapsed = 0;
    // Adds to the same two totals for every bar, so each working day weighs the same however the
    // row is split. With bars of 2 and 8 working days and only the first one over, the result is 2
    // of 10, or 20, not 50.
    const auto countRange = [&](const QDate &from, const QDate &to) {
        for (const QDate &date : programmeCalendarDates(from, to)) {
            if (!isWorkingDay(date)) {
                continue;
            }
            ++total;
            if (date <= asOf) {
                ++elapsed;
            }
        }
    };
    // An unsplit row is one bar from its start to its finish; no list is made for it.
    if (segments.isEmpty()) {
        countRange(*start, *finish);
    }
    for (const ProgrammeDateRange &range : segments) {
        countRange(range.start, range.finish);
    }
    // Bars without a working day would otherwise lead to a division by zero.
    if (total == 0) {
        return 0;
    }
    return roundedPercentage(double(elapsed) / double(total) * 100.0);
}

ProgrammeProgressPosition programmeProgressPosition(const QList<ProgrammeTask> &tasks, const QDateTime &asOf) {
    qint64 planned = 0;
    qint64 actual = 0;
    qint64 count = 0;
    for (const ProgrammeTask &task : tasks) {
        // Section rows are left out of both sums and of the count, so they don't pull the means.
        if (task.taskType.trimmed().toLower() == QLatin1String("section")) {
            continue;
        }
        planned += task.plannedProgressAsOf(asOf);
        actual += task.progressPercentage;
        ++count;
    }
    if (count == 0) {
        return {};
    }
    // Each row weighs the same, whatever its length. Planned values of 10, 20 and 25 sum to 55,
    // and 55 / 3 = 18.33 gives 18. Rounding happens once, after the division.
    return ProgrammeProgressPosition{static_cast<int>(std::round(double(planned) / double(count))),
                                     static_cast<int>(std::round(double(actual) / double(count)))};
}

int programmePlannedProgressFromStateRow(const QJsonObject &row, const QDate &asOf,
                                         const ProgrammeWorkingDayTest &isWorkingDay) {
    const auto start = stateRowDate(row.value(QStringLiteral("startDate")));
    const auto finish = stateRowDate(row.value(QStringLiteral("endDate")));
    const std::optional<int> override =
        ProgrammeStateValue(row.value(QStringLiteral("plannedOverride"))).exactWholeNumber();
    // The type must match "milestone" exactly, while the trade matches in any letter case.
    const bool milestone =
        row.value(QStringLiteral("type")).toString() == QLatin1String("milestone") ||
        rows::textForm(row.value(QStringLiteral("trade"))).value_or(QString()).toLower() == QLatin1String("milestone");
    QList<ProgrammeDateRange> ranges;
    for (const auto entries = row.value(QStringLiteral("segments")).toArray(); const QJsonValue &entry : entries) {
        if (!entry.isObject()) {
            continue;
        }
        const auto segmentStart = stateRowDate(entry.toObject().value(QStringLiteral("startDate")));
        const auto segmentFinish = stateRowDate(entry.toObject().value(QStringLiteral("endDate")));
        // A segment lacking either date is left out. If none remain, the list is empty and the row
        // is counted as one bar from start to finish.
        if (segmentStart && segmentFinish) {
            ranges << ProgrammeDateRange{*segmentStart, *segmentFinish};
        }
    }
    return calculateProgrammePlannedProgress(asOf, start, finish, ranges, milestone, isWorkingDay, override);
}

int programmeWorkingDuration(const ProgrammeWorkingDayTest &isWorkingDay, const QDate &start, const QDate &finish,
                             const QList<ProgrammeDateRange> &segments) {
    const QList<ProgrammeDateRange> ranges =
        segments.isEmpty() ? QList<ProgrammeDateRange>{ProgrammeDateRange{start, finish}} : segments;
    qint64 count = 0;
    for (const ProgrammeDateRange &range : ranges) {
        count += rangeWorkingDays(range, isWorkingDay);
    }
    // A row whose bars hold no working day, such as one planned wholly on days off, still lasts 1
    // day.
    return count == 0 ? 1 : static_cast<int>(count);
}

void moveProgrammeStateRowDates(QJsonObject &row, const QDate &newStart, const QDate &newEnd) {
    const auto currentStart = stateRowDate(row.value(QStringLiteral("startDate")));
    const auto currentEnd = stateRowDate(row.value(QStringLiteral("endDate")));
    // This is a copy: changes to it reach the row only through the insert after the loop. The
    // check on the shifts comes before any write, so a throw leaves the row as it was.
    QJsonArray segments = row.value(QStringLiteral("segments")).toArray();
    bool hasSegments = false;
    for (const QJsonValue &entry : segments) {
        hasSegments = hasSegments || entry.isObject();
    }
    if (hasSegments && currentStart && currentEnd) {
        const qint64 startShift = programmeCalendarDayDifference(newStart, *currentStart);
        const qint64 finishShift = programmeCalendarDayDifference(newEnd, *currentEnd);
        // Bars keep their lengths, so one shift has to fit both ends. A row of 3 to 10 March moved
        // to 5 to 12 March shifts by 2 and 2, and a bar of 3 to 5 March becomes 5 to 7. Moved to 5
        // to 13 March it shifts by 2 and 3 and is refused.
        if (startShift != finishShift) {
            throw AppError(QStringLiteral("Move split bars together using the same start and finish "
                                          "shift. Edit individual bar lengths on desktop."));
        }
        for (qsizetype i = 0; i < segments.size(); ++i) {
            if (!segments.at(i).isObject()) {
                continue;
            }
            QJsonObject segment = segments.at(i).toObject();
            for (const QString &key : {QStringLiteral("startDate"), QStringLiteral("endDate")}) {
                // A segment date that can't be parsed is left as stored, while the segment's other
                // date still moves.
                if (const auto parsed = stateRowDate(segment.value(key))) {
                    segment.insert(key, programmeStateDateText(addProgrammeCalendarDays(*parsed, startShift)));
                }
            }
            segments[i] = segment;
        }
        row.insert(QStringLiteral("segments"), segments);
    }
    row.insert(QStringLiteral("startDate"), programmeStateDateText(newStart));
    row.insert(QStringLiteral("endDate"), programmeStateDateText(newEnd));
}

ProgrammeProgressBand programmeProgressBandFor(double planned, double actual) {
    const double gap = planned - actual;
    // The small margin absorbs floating-point error, so a gap of 5 that comes out a hair above it
    // stays in the middle band. Progress ahead of plan gives a negative gap and lands in the first
    // band.
    if (gap <= 0.000000001) {
        return ProgrammeProgressBand::onOrAhead;
    }
    if (gap <= 5.000000001) {
        return ProgrammeProgressBand::withinFivePointsBehind;
    }
    return ProgrammeProgressBand::behind;
}

QString programmeStateDateText(const QDate &date) {
    // The time is appended as fixed text instead of being formatted from a date-time, so no time
    // zone can shift the day.
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

} // namespace pellorin
