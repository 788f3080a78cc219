#pragma once

#include "features/project_events/domain/potential_delay_signal.h"
#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/site_records.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/project_weather_day.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::project_events {

// How each record set of a project is read for potential delay signals. Each builder is a pure
// function of its rows (and of today where lateness counts) and returns its signals in the order
// it was given the rows, except programme changes, which come oldest first.
//
// References stay with their record: movements are numbered by change time and site visits and
// progress updates from the oldest, so a record added later never takes over an older record's
// reference, its dismissal or its "already added" match. Programme rows are numbered by their
// position in the programme.

// Whether a note mentions something that tends to hold work up ("delay", "late", "await", "risk",
// "access", "rfi", ...), anywhere and also inside longer words, in any letter case.
bool looksDelayRelevant(const std::optional<QString> &text);

// Project records that may cost time: issued early-warning notices, and actions, RFIs, variations,
// client decisions and weather notes that are overdue, claim or agree days, await the client or are
// linked to the programme or the commercial side. Pending early-warning notices and "Delay risk"
// records belong to the early-warning tab and give none.
QList<PotentialDelaySignal> signalsFromActions(const QList<ProjectActionItem> &records, const QDate &today);
// Programme rows past their finish, 6 points or more behind their planned progress, or critical and
// due within a week. Sections and finished rows give none. Days late are calendar days.
QList<PotentialDelaySignal> signalsFromProgramme(const QList<ProgrammeTask> &tasks, const QDate &today);
// Every recorded programme movement, oldest first.
QList<PotentialDelaySignal> signalsFromProgrammeMovements(const QList<ProgrammeMovement> &movements);
// Progress updates that name issues or risks.
QList<PotentialDelaySignal> signalsFromProgress(const QList<ProgressUpdate> &updates);
// Site visits with a risks text or a delay-relevant note.
QList<PotentialDelaySignal> signalsFromSiteVisits(const QList<SiteVisit> &visits);
// Weather days at or past any threshold (rain at or above, the stronger of wind and gust at or
// above, a recorded minimum at or below), whatever the working calendar says.
QList<PotentialDelaySignal> signalsFromWeather(const QList<reports::ProjectWeatherDay> &days, double coldThresholdC,
                                               double rainThresholdMm, double windThresholdMph);

// The rows of a project's six record sets as read (a set that could not be read is empty) and the
// weather thresholds of its contract.
struct DelaySignalRecords {
    QList<ProjectActionItem> records;
    QList<ProgrammeTask> tasks;
    QList<ProgrammeMovement> movements;
    QList<ProgressUpdate> progressUpdates;
    QList<SiteVisit> siteVisits;
    QList<reports::ProjectWeatherDay> weatherDays;
    double coldThresholdC = ProjectContractSettings::defaultColdThresholdC;
    double rainThresholdMm = ProjectContractSettings::defaultRainfallThresholdMm;
    double windThresholdMph = ProjectContractSettings::defaultWindThresholdMph;
};

// Every signal of the project in review order (see sortedDelaySignals); before sorting the sets
// stand in the order records, programme rows, programme changes, progress, site visits, weather.
QList<PotentialDelaySignal> potentialDelaySignals(const DelaySignalRecords &rows, const QDate &today);

// The label and both date moves of a movement: "Delayed by 2 days; Start 01/03/2025 to
// 03/03/2025; Finish ...".
QString programmeMovementImpact(const ProgrammeMovement &movement);
// Owner name, company and type, those not blank, one per line; "-" when none.
QString actionOwner(const ProjectActionItem &record);
// The record's risk allocation in the delay register's words.
QString normaliseActionRisk(const QString &value);
// The number with at least three digits ("007").
QString paddedSignalNumber(qint64 number);

} // namespace pellorin::project_events
