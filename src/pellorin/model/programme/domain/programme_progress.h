#pragma once

#include "core/errors/app_error.h"
#include "model/programme/domain/programme_task.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// One dated bar: a segment of a split row, or a whole row from its start to its finish.
struct ProgrammeDateRange {
    QDate start;
    QDate finish;
};

// The rounded mean planned and mean actual percentages of a set of rows; (0, 0) for no rows.
struct ProgrammeProgressPosition {
    int planned = 0;
    int actual = 0;
    bool operator==(const ProgrammeProgressPosition &) const = default;
};

// How far actual progress lags the planned one: green, amber and red on screen.
enum class ProgrammeProgressBand { onOrAhead, withinFivePointsBehind, behind };

// "ProgrammeProgressBand.onOrAhead" and so on.
QString programmeProgressBandText(ProgrammeProgressBand band);

// A percentage rounded to the nearest integer, halves away from zero, clamped to 0..100.
int roundedPercentage(double value);

// The share of a row's working days (or calendar days, when every day works) on or before `asOf`.
// An override wins, clamped to 0..100; a milestone is complete once started.
int calculateProgrammePlannedProgress(const QDate &asOf, const std::optional<QDate> &start,
                                      const std::optional<QDate> &finish, const QList<ProgrammeDateRange> &segments,
                                      bool milestone, const ProgrammeWorkingDayTest &isWorkingDay,
                                      std::optional<int> override = std::nullopt);

// The mean planned and actual percentages of the rows that are not sections.
ProgrammeProgressPosition programmeProgressPosition(const QList<ProgrammeTask> &tasks, const QDateTime &asOf);

// The planned percentage of a task row of a programme state document ("startDate", "endDate",
// "plannedOverride", "type", "trade", "segments").
int programmePlannedProgressFromStateRow(const QJsonObject &row, const QDate &asOf,
                                         const ProgrammeWorkingDayTest &isWorkingDay);

// The working days of a row's bars; at least 1.
int programmeWorkingDuration(const ProgrammeWorkingDayTest &isWorkingDay, const QDate &start, const QDate &finish,
                             const QList<ProgrammeDateRange> &segments);

// Moves a state-document row to new dates; a split row's segments move with its start. Throws
// AppError, leaving the row unchanged, when a split row's two ends move differently.
void moveProgrammeStateRowDates(QJsonObject &row, const QDate &newStart, const QDate &newEnd);

ProgrammeProgressBand programmeProgressBandFor(double planned, double actual);

// A date as the programme state document writes it: local midnight without zone,
// "2025-03-04T00:00:00.000".
QString programmeStateDateText(const QDate &date);

} // namespace pellorin
