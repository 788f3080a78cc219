#pragma once

#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/site_records.h"
#include "model/projects/domain/variations.h"
#include "features/reports/domain/delay_log.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::reports {

// One line of a record section of the progress report: an RFI, an action, an early warning or a
// site note.
struct ProgressReportTextItem {
    QString title;
    QString reference;
    std::optional<QString> status;
    // For early warnings: the party the notice was issued to.
    std::optional<QString> owner;
    // When the record was raised (early warnings: created; site notes: due, else raised).
    std::optional<QDateTime> date;
    std::optional<QDate> dueDate;
    std::optional<QString> notes;
    // The builder's sentences on the linked activity, delay days and risk allocation.
    std::optional<QString> programmeRisk;

    // "complete", "completed", "closed" or "resolved", whatever the case and surrounding blanks.
    bool isComplete() const;
    // Whole calendar days from the due date to `asOf`, 0 when not past due; none without a due date.
    std::optional<qint64> daysOverdue(const QDate &asOf) const;
};

// One calendar day of the report period with what the weather source measured.
struct ProgressReportWeatherDay {
    QDate date;
    std::optional<double> rainfallMm;
    std::optional<double> minTemperatureC;
    std::optional<double> maxTemperatureC;
    std::optional<double> windSpeedMph;
    std::optional<double> windGustMph;
    std::optional<QString> conditions;
    QString source = QStringLiteral("Verified weather entry pending");
    bool isNonWorkingDay = false;

    // A working day with rain at or above the threshold.
    bool reachesRain(double rainThresholdMm) const;
    // A working day with wind or gust at or above the threshold.
    bool reachesWind(double windThresholdMph) const;
    // A working day with frost, ice, freezing or snow in its conditions, or a minimum at or below the
    // threshold.
    bool isRedColdDay(double coldThresholdC) const;
    bool isRedWeatherDay(double coldThresholdC, double rainThresholdMm, double windThresholdMph) const;
    // Any measurement, or conditions with text.
    bool hasMeasurements() const;
};

struct ProgressReportPhoto {
    QDateTime takenAt;
    QString caption;
    std::optional<QString> activity;
    std::optional<QByteArray> bytes;
};

// A report issued separately whose section the progress report replaces with a sentence.
struct ProgressReportSupportingReport {
    QString title;
    QString reportKey; // "programme_pdf", "site_meeting_notes" or "photo_log"
    QDate date;
    QString reference;
    std::optional<QString> note;
};

// A copy of one progress update row of the project.
struct ProgressReportUpdate {
    int progressPercentage = 0;
    std::optional<QString> summary;
    std::optional<QString> workCompleted;
    std::optional<QString> workInProgress;
    std::optional<QString> upcomingWork;
    std::optional<QString> issuesRisks;
    std::optional<QDateTime> createdAt;

    static ProgressReportUpdate fromProgressUpdate(const ProgressUpdate &update);
};

struct ProgressReportHealthSafetyEntry {
    std::optional<QDate> date;
    QString text;
};

// The whole content of one progress report, as the screens that issue it gather it. A plain value:
// the derived lists and figures are worked out on each call.
struct ProgressReportPack {
    Project project;
    QList<ProgrammeTask> programmeTasks; // sections included
    QList<ProgressReportUpdate> progressUpdates;
    QList<SiteVisit> siteVisits;
    QList<ProgressReportTextItem> siteNoteItems;
    QList<ProgressReportPhoto> progressPhotos;
    QList<DelayLog> delays;
    QList<ProgrammeMovement> programmeMovements;
    std::optional<VariationFinancialSummary> variationSummary;
    QList<VariationLog> variations;
    QList<ProgressReportWeatherDay> weatherDays;
    double rainThresholdMm = 3;
    double windThresholdMph = 23;
    double coldThresholdC = 3;
    QList<ProgressReportTextItem> earlyWarningItems;
    QList<ProgressReportTextItem> rfiItems;
    QList<ProgressReportTextItem> actionItems;
    QDate reportStartDate;
    QDate reportEndDate;
    QDateTime reportDate;
    std::optional<QDate> projectStartDate;
    QString reportReference = QStringLiteral("Progress Report");
    QString revision = QStringLiteral("Draft");
    QString preparedBy;
    QString clientName;
    QString summary;
    QString companyName;
    QString projectManagerTitle;
    QString siteManagerTitle;
    std::optional<QByteArray> companyLogo;
    std::optional<QString> healthSafetyScore;
    QList<ProgressReportHealthSafetyEntry> healthSafetyEntries;
    std::optional<QString> siteVisitDates;
    std::optional<QString> additionalProjectNotes;
    std::optional<QString> pastDueRfiSummary;
    std::optional<QString> pastDueActionSummary;
    std::optional<QString> carriedForwardRfiSummary;
    std::optional<QString> carriedForwardActionSummary;
    QList<ProgressReportSupportingReport> supportingReports;
    bool includeProgramme = true;
    bool includeProgrammeChanges = true;
    bool includeWeather = true;
    bool includeVariations = true;
    bool includeRfis = true;
    bool includeActions = true;
    bool includeSiteNotes = true;
    bool includePhotos = true;

    // Rows whose type is exactly "section" left out, in order.
    QList<ProgrammeTask> taskRows() const;
    // Unfinished rows ending before the report end date, by end date.
    QList<ProgrammeTask> pastDueTasks() const;
    // Unfinished rows starting in the seven days after the report end date, by start date.
    QList<ProgrammeTask> nextSevenDays() const;
    // Unfinished rows whose bar spans the report end date, by start date.
    QList<ProgrammeTask> liveTasks() const;
    // Finished rows ending within the report period, by end date.
    QList<ProgrammeTask> completedThisPeriod() const;
    int plannedProgress() const;
    int actualProgress() const;
    int progressVariance() const { return actualProgress() - plannedProgress(); } // positive: ahead
    bool isPreStart() const;
    // Project weeks begin on the weekday of the start date; 0 without one.
    int projectWeekNumber() const;
    QString projectWeekLabel() const; // "Week 3", "Pre-start", "Not set"
    QList<ProgressReportTextItem> openRfiItems() const;
    QList<ProgressReportTextItem> openActionItems() const;
    bool hasVerifiedWeather() const;
    int redRainDaysThisPeriod() const;
    int redWindDaysThisPeriod() const;
    int redColdDaysThisPeriod() const;
    int redWeatherDaysThisPeriod() const;
};

// The delay entries a report of the period shows: every open one, and the others due (else created)
// within the period.
QList<DelayLog> progressReportDelaysForPeriod(const QList<DelayLog> &delays, const QDate &start, const QDate &end);

} // namespace pellorin::reports
