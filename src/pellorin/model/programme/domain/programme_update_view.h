#pragma once

#include "model/programme/domain/programme_progress.h"
#include "model/programme/domain/site_programme_rows.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pellorin::site {

// What the Programme & Resources screen shows of its rows: their groups, each row's progress band
// and status, the programme's totals and the rows' date texts. Pure, so the screen and its benchmark
// read the same figures.

// One group of the programme list: rows sharing a section key, in list order.
struct MobileProgrammeSection {
    QString key;
    QString title;
    QList<MobileProgrammeTask> rows;
    bool operator==(const MobileProgrammeSection &) const = default;
};

// The rows grouped by section key in order of first appearance; a group takes the section name of
// its first row, else "Programme works".
QList<MobileProgrammeSection> mobileProgrammeSections(const QList<MobileProgrammeTask> &rows);

// A row's current progress: its entry in `progress`, else its stored actual.
double currentProgrammeProgress(const MobileProgrammeTask &row, const QHash<QString, double> &progress);
// The rows of a group whose current progress is at least 100.
int completeProgrammeRows(const QList<MobileProgrammeTask> &rows, const QHash<QString, double> &progress);

// "Complete" at 100; "In Progress" or "Not Started" on or ahead of plan; else "Behind Plan".
QString programmeStatusLabel(ProgrammeProgressBand band, double actual);

// Means over all rows (milestones too); 0 without rows.
double plannedProgrammeTotal(const QList<MobileProgrammeTask> &rows);
double actualProgrammeTotal(const QList<MobileProgrammeTask> &rows, const QHash<QString, double> &progress);

// A whole number and "%" when the value is within 0.05 of one, else one decimal place.
QString programmePercentageText(double value);
// Actual less planned: "0%", "+…" or "−…" (U+2212), "<0.1%" for a sliver.
QString programmeVarianceText(double planned, double actual);

// A typed percentage snapped to the slider's 5 % steps within 0..100.
int snapProgressToFive(double value);
// Halves away from zero.
int roundHalfAway(double value);

// "03–14 Mar 2026 · 10 working days", "28 Feb – 03 Mar 2026 · …", "Starts …", "Finishes …" or "No
// programme dates recorded".
QString programmeDateRange(const MobileProgrammeTask &row);
// The row's working days over its bars (at least 1): "1 working day", "4 working days".
QString programmeDurationLabel(const QDate &start, const QDate &finish, const MobileProgrammeTask &row);

// "dd MMM yy" in English month names.
QString mobileShortDate(const QDate &date);
// "dd MMM yyyy" in English month names.
QString mobileLongDate(const QDate &date);

} // namespace pellorin::site
