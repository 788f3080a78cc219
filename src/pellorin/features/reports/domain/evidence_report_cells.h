#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/evidence_report_data.h"
#include "features/reports/domain/project_weather_day.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The texts of the Project Evidence Report's cells. Pure functions: every figure that depends on
// today takes it as an argument. Day counts are whole calendar days between the days two values
// carry (a time held in UTC gives its UTC day), so a span across a clock change is not a day short.
namespace pellorin::reports::evidence_report_cells {

// A cell never holds more than this many UTF-16 units.
inline constexpr qsizetype cellLimit = 320;

// Trimmed; "-" when empty; past 320 units, the first 317 and "..." (one unit fewer when the 317th
// would be the first half of a surrogate pair, so no character is broken).
QString cellText(const QString &text);
// "-" for none; else the local day as "dd.MM.yyyy".
QString date(const std::optional<QDate> &day);
QString date(const std::optional<QDateTime> &time);
QString date(const std::optional<Instant> &time);
// "GBP 1,234.50", "-GBP 1,234.50": the amount in whole pence, halves away from zero.
QString money(double amount);
// "Not recorded" when blank; else "_" and "-" as spaces, runs of space as one, lower case with the
// first character upper-cased ("IN_PROGRESS" gives "In progress").
QString statusLabel(const QString &text);
// "0d", "+3d", "-2d".
QString signedDays(qint64 days);
// The record's owner name, owner company, owner type and raiser joined with " / ".
QString actionOwner(const ProjectActionItem &record);
// The record's details, evidence, linked activity, client response, delay days, photos and uploaded
// RFI evidence, one piece per line; "-" when none.
QString actionNotes(const ProjectActionItem &record);
// The value text trimmed, "-" when missing or blank.
QString orDash(const std::optional<QString> &text);
QString orDash(const QString &text);

// A journal entry's time: a date-time as it is, else its text read; none when it does not read.
std::optional<QDateTime> journalDate(const QCborValue &value);
// When the RFI's information was supplied: the latest client or contractor reply that is not a
// link issue, else the client's response time, else the closed time; none otherwise.
std::optional<QDateTime> informationSuppliedAt(const ProjectActionItem &record);
// "-" without a due date; else the days from the due day to the supply day (or today): "0d" below
// one, "N d" once supplied or closed, "N d outstanding" otherwise.
QString daysLate(const std::optional<Instant> &due, bool closed, const std::optional<QDateTime> &supplied,
                 const QDate &today);
// One block per journal entry (or one from the client comment), parted by line breaks; "-" when none.
QString journalSummary(const ProjectActionItem &record);
// The signed days from the baseline end to the end; "-" without both.
QString taskSlip(const ProgrammeTask &task);
// The photo names of the record's last snag metadata entry's completion photos.
QStringList snagCompletionPhotos(const ProjectActionItem &record);
QString snagCompletionEvidence(const ProjectActionItem &record);
// Whether the snag was completed within its target, and how late.
QString snagCompletionPosition(const ProjectActionItem &record, const QDate &today);

// "Approved after Nd" or "Outstanding Nd to handover"; "-" without a hand-over or a submitted date.
QString variationOutstandingToHandover(const VariationLog &log, const std::optional<QDate> &handover);
// The evidence lines of the variation evidence records matching the log by reference or title;
// none when nothing matches.
std::optional<QString> matchingVariationEvidence(const VariationLog &log,
                                                 const QList<AdjudicationVariationEvidence> &evidence);

// "Non-working day", else "Rain", "Wind" and "Cold/frost" joined with ", ", else "Below thresholds".
QString weatherStatus(const ProjectWeatherDay &day, bool nonWorking, double coldC, double rainfallMm, double windMph);
// "-", or "<speed> / <gust> mph" with "-" for a missing one.
QString weatherWind(const ProjectWeatherDay &day);
// "-", "Max 8.0 C", "Min 2.0 C" or "2.0-8.0 C".
QString weatherTemperature(const ProjectWeatherDay &day);
bool isRainDay(const ProjectWeatherDay &day, double rainfallMm);
bool isWindDay(const ProjectWeatherDay &day, double windMph);

} // namespace pellorin::reports::evidence_report_cells
