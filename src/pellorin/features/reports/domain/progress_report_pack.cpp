/*
 * Works out the lists and figures a progress report shows from the plain values held in its pack.
 * Task lists start from the rows without sections and end sorted by date, weather counts ask each
 * day whether it reaches the pack's thresholds, and progress and week figures are taken at the
 * report end date. Nothing is kept between calls, so a changed field shows in the next result, and
 * asking twice for a list builds it twice.
 */
#include "features/reports/domain/progress_report_pack.h"

#include "model/programme/domain/programme_progress.h"
#include "features/reports/domain/project_weather_day.h"

#include <algorithm>

namespace pellorin::reports {

namespace {

// Rows without the date sort as if dated far in the future.
const QDate progressPackUndatedSort(2100, 1, 1);

// The member pointer picks which date to sort by. Rows of equal date keep their programme order
// because the sort is stable.
void sortByDate(QList<ProgrammeTask> &tasks, std::optional<QDate> ProgrammeTask::*date) {
    std::stable_sort(tasks.begin(), tasks.end(), [date](const ProgrammeTask &a, const ProgrammeTask &b) {
        return (a.*date).value_or(progressPackUndatedSort) < (b.*date).value_or(progressPackUndatedSort);
    });
}

QList<ProgressReportTextItem> openItems(const QList<ProgressReportTextItem> &items) {
    QList<ProgressReportTextItem> open;
    for (const ProgressReportTextItem &item : items) {
        if (!item.isComplete()) {
            open << item;
        }
    }
    return open;
}

template<typename Test>
int countDays(const QList<ProgressReportWeatherDay> &days, Test test) {
    return int(std::count_if(days.cbegin(), days.cend(), test));
}

} // namespace

bool ProgressReportTextItem::isComplete() const {
    // A record without a status counts as open, so openItems keeps it.
    if (!status) {
        return false;
    }
    const QString s = status->trimmed().toLower();
    return s == u"complete" || s == u"completed" || s == u"closed" || s == u"resolved";
}

std::optional<qint64> ProgressReportTextItem::daysOverdue(const QDate &asOf) const {
    if (!dueDate) {
        return std::nullopt;
    }
    // daysTo is negative while the due date is still ahead, hence the floor: due 3 May as of 10
    // May gives 7, due 12 May gives 0.
    return std::max<qint64>(dueDate->daysTo(asOf), 0);
}

bool ProgressReportWeatherDay::reachesRain(double rainThresholdMm) const {
    return !isNonWorkingDay && project_weather_day::isAtOrAbove(rainfallMm, rainThresholdMm);
}

bool ProgressReportWeatherDay::reachesWind(double windThresholdMph) const {
    return !isNonWorkingDay && project_weather_day::isWindReached(windSpeedMph, windGustMph, windThresholdMph);
}

bool ProgressReportWeatherDay::isRedColdDay(double coldThresholdC) const {
    return !isNonWorkingDay && project_weather_day::isColdReached(conditions, minTemperatureC, coldThresholdC);
}

// All three thresholds are plain doubles in the order cold, rain, wind, so swapped arguments would
// still compile.
bool ProgressReportWeatherDay::isRedWeatherDay(double coldThresholdC, double rainThresholdMm,
                                               double windThresholdMph) const {
    return reachesRain(rainThresholdMm) || reachesWind(windThresholdMph) || isRedColdDay(coldThresholdC);
}

bool ProgressReportWeatherDay::hasMeasurements() const {
    // Tests whether a value is present, not its size: a measured rainfall of 0 mm counts.
    return rainfallMm || minTemperatureC || maxTemperatureC || windSpeedMph || windGustMph ||
           (conditions && !conditions->trimmed().isEmpty());
}

ProgressReportUpdate ProgressReportUpdate::fromProgressUpdate(const ProgressUpdate &update) {
    return ProgressReportUpdate{update.progressPercentage, update.summary,      update.workCompleted,
                                update.workInProgress,     update.upcomingWork, update.issuesRisks,
                                update.createdAt};
}

QList<ProgrammeTask> ProgressReportPack::taskRows() const {
    QList<ProgrammeTask> rows;
    for (const ProgrammeTask &task : programmeTasks) {
        if (task.taskType != u"section") {
            rows << task;
        }
    }
    return rows;
}

QList<ProgrammeTask> ProgressReportPack::pastDueTasks() const {
    QList<ProgrammeTask> rows;
    for (const ProgrammeTask &task : taskRows()) {
        // The end date must lie strictly before the report's; a row ending on that very day can
        // still be in liveTasks.
        if (task.endDate && task.progressPercentage < 100 && *task.endDate < reportEndDate) {
            rows << task;
        }
    }
    sortByDate(rows, &ProgrammeTask::endDate);
    return rows;
}

QList<ProgrammeTask> ProgressReportPack::nextSevenDays() const {
    QList<ProgrammeTask> rows;
    const QDate last = reportEndDate.addDays(7);
    for (const ProgrammeTask &task : taskRows()) {
        // With a report ending 10 June this takes starts from 11 to 17 June. A start on the 10th
        // itself is left to liveTasks.
        if (task.startDate && task.progressPercentage < 100 && *task.startDate > reportEndDate &&
            *task.startDate <= last) {
            rows << task;
        }
    }
    sortByDate(rows, &ProgrammeTask::startDate);
    return rows;
}

QList<ProgrammeTask> ProgressReportPack::liveTasks() const {
    QList<ProgrammeTask> rows;
    for (const ProgrammeTask &task : taskRows()) {
        if (task.startDate && task.endDate && task.progressPercentage < 100 && *task.startDate <= reportEndDate &&
            *task.endDate >= reportEndDate) {
            rows << task;
        }
    }
    sortByDate(rows, &ProgrammeTask::startDate);
    return rows;
}

QList<ProgrammeTask> ProgressReportPack::completedThisPeriod() const {
    QList<ProgrammeTask> rows;
    for (const ProgrammeTask &task : taskRows()) {
        // Goes by the row's end date, so a row already at 100 whose end date falls after the
        // period is not listed.
        if (task.endDate && task.progressPercentage >= 100 && *task.endDate >= reportStartDate &&
            *task.endDate <= reportEndDate) {
            rows << task;
        }
    }
    sortByDate(rows, &ProgrammeTask::endDate);
    return rows;
}

int ProgressReportPack::plannedProgress() const {
    // Passes all programme rows, sections included, unlike the task lists. actualProgress must use
    // the same rows and moment, or progressVariance would compare unlike figures.
    return programmeProgressPosition(programmeTasks, reportEndDate.startOfDay()).planned;
}

int ProgressReportPack::actualProgress() const {
    return programmeProgressPosition(programmeTasks, reportEndDate.startOfDay()).actual;
}

bool ProgressReportPack::isPreStart() const { return projectStartDate && reportEndDate < *projectStartDate; }

int ProgressReportPack::projectWeekNumber() const {
    if (!projectStartDate) {
        return 0;
    }
    const qint64 days = projectStartDate->daysTo(reportEndDate);
    // Days 0 to 6 are week 1 and day 7 starts week 2. The negative case needs its own test: -3 / 7
    // truncates to 0 and would otherwise read as week 1.
    return days < 0 ? 0 : int(days / 7 + 1);
}

QString ProgressReportPack::projectWeekLabel() const {
    // Has to be tested first: without a start date isPreStart is false and the label would come
    // out as "Week 0".
    if (!projectStartDate) {
        return QStringLiteral("Not set");
    }
    if (isPreStart()) {
        return QStringLiteral("Pre-start");
    }
    return QStringLiteral("Week ") + QString::number(projectWeekNumber());
}

QList<ProgressReportTextItem> ProgressReportPack::openRfiItems() const { return openItems(rfiItems); }

QList<ProgressReportTextItem> ProgressReportPack::openActionItems() const { return openItems(actionItems); }

// Non-working days count here too, though the red day counts leave them out.
bool ProgressReportPack::hasVerifiedWeather() const {
    return std::any_of(weatherDays.cbegin(), weatherDays.cend(),
                       [](const ProgressReportWeatherDay &day) { return day.hasMeasurements(); });
}

int ProgressReportPack::redRainDaysThisPeriod() const {
    return countDays(weatherDays, [this](const ProgressReportWeatherDay &d) { return d.reachesRain(rainThresholdMm); });
}

int ProgressReportPack::redWindDaysThisPeriod() const {
    return countDays(weatherDays,
                     [this](const ProgressReportWeatherDay &d) { return d.reachesWind(windThresholdMph); });
}

int ProgressReportPack::redColdDaysThisPeriod() const {
    return countDays(weatherDays, [this](const ProgressReportWeatherDay &d) { return d.isRedColdDay(coldThresholdC); });
}

// A day over several thresholds counts once, so this can be less than the sum of the other three
// counts: one day red for both rain and wind adds 1 here, not 2.
int ProgressReportPack::redWeatherDaysThisPeriod() const {
    return countDays(weatherDays, [this](const ProgressReportWeatherDay &d) {
        return d.isRedWeatherDay(coldThresholdC, rainThresholdMm, windThresholdMph);
    });
}

QList<DelayLog> progressReportDelaysForPeriod(const QList<DelayLog> &delays, const QDate &start, const QDate &end) {
    QList<DelayLog> shown;
    for (const DelayLog &delay : delays) {
        if (delay.isOpen()) {
            shown << delay;
            continue;
        }
        std::optional<QDate> day = delay.dueDate;
        // The created day stands in just when there is no due date; a closed delay due outside the
        // period stays out even if it was created within it. The timestamp is turned to local time
        // first, as near midnight its UTC day can differ. With neither date the entry is dropped.
        if (!day && delay.createdAt) {
            day = delay.createdAt->toLocalTime().date();
        }
        if (day && *day >= start && *day <= end) {
            shown << delay;
        }
    }
    return shown;
}

} // namespace pellorin::reports
