#pragma once

#include "core/theme/status_tones.h"
#include "core/values/instant.h"
#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/site_records.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/delay_log.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {
struct Project;
} // namespace pellorin

namespace pellorin::reports {

// The commercial position handed to the close-out review; pounds and percentages as decimals.
struct LessonsFinancialPosition {
    double originalContractValue = 0;
    double currentContractValue = 0;
    double pendingClientValue = 0;
    double originalBudget = 0;
    double currentBudget = 0;
    double costToDate = 0;
    double accruals = 0;
    double forecastFinalCost = 0;
    double forecastVariance = 0;
    double forecastProfit = 0;
    double forecastMargin = 0;
    std::optional<double> currentValuation;
    std::optional<double> retentionPercentage;
    std::optional<double> certifiedPercentage;
};

// One labour type's planned and used time and cost; rows arrive in the order to print.
struct LessonsLabourComparison {
    QString labourType;
    int originalDays = 0;
    double actualDays = 0;
    double originalHours = 0;
    double actualHours = 0;
    double originalCost = 0;
    double costToDate = 0;
};

// Everything the close-out review is built from, as the caller gathered it.
struct LessonsLearnedInputs {
    QList<ProjectActionItem> records;
    QList<DelayLog> delays;
    std::optional<LessonsFinancialPosition> financialPosition;
    QList<LessonsLabourComparison> labour;
    QList<ProgrammeMovement> movements;
    QList<ProgressUpdate> progressUpdates;
    QList<SiteVisit> siteVisits;
    QList<ProgrammeTask> programmeRows;
    QList<VariationLog> variations;

    // Only the items of this project (site visits by their job id); movements are kept as given.
    LessonsLearnedInputs keptFor(const QString &projectId) const;
};

struct ProgrammeLessonRow {
    ProgrammeTask task;
    int plannedPercent = 0;
    int actualPercent = 0;
    QString movementText;
    int variance() const { return actualPercent - plannedPercent; }
};

struct VariationLessonRow {
    VariationLog variation;
    std::optional<QDate> raisedDate; // of the linked record
    std::optional<int> daysToCost;
    std::optional<int> approvalDays;
};

struct ThemeCount {
    QString label;
    int count = 0;
    bool operator==(const ThemeCount &) const = default;
};

struct DiaryCoverage {
    QString text;
    StatusTone tone = StatusTone::Neutral;
};

// What the close-out review derives from a project's delivery records. Lists are sorted as
// documented on each; every sort keeps equal items in their input order.
class LessonsAnalysis {
public:
    LessonsAnalysis(const QList<ProjectActionItem> &records, const QDateTime &reportTime, const QList<DelayLog> &delays,
                    const QList<ProgrammeMovement> &movements, const QList<ProgrammeTask> &programmeRows,
                    const QList<VariationLog> &variations);

    QDateTime reportTime;
    QList<ProgrammeLessonRow> programmeRows; // most behind first; sections left out
    QList<VariationLessonRow> variationRows; // newest submission first
    QList<ProjectActionItem> rfis;           // each newest raised first
    QList<ProjectActionItem> actions;
    QList<ProjectActionItem> snags;
    QList<ProjectActionItem> diaries;
    QList<DelayLog> delays;   // newest logged first
    QList<ThemeCount> themes; // at most eight, most frequent first

    QList<ProgrammeLessonRow> behindTasks() const;
    int averageProgrammeVariance() const;
    std::optional<double> averageVariationSubmissionDays() const;
    std::optional<double> averageVariationApprovalDays() const;
    std::optional<double> averageRfiCloseDays() const;
    std::optional<double> averageActionCloseDays() const;
    std::optional<double> averageSnagCloseDays() const;
    int openRfis() const;
    int overdueRfis() const;
    int openActions() const;
    int openSnags() const;
    int overdueSnags() const;
    int snagsWithCompletionEvidence() const;
    int openDelays() const;
    int pendingVariations() const;
    QStringList recommendations() const;
};

namespace lessons_analysis {

// Whole calendar days from the day of `from` to the day of `to`; 0 when `to` is earlier, at most 99999.
int calendarDays(const QDate &from, const QDate &to);
// Monday-to-Friday dates from start to end, both included; 0 when the end is earlier.
int weekdayCount(const QDate &start, const QDate &end);
DiaryCoverage diaryCoverage(const Project &project, const LessonsAnalysis &analysis);
// "On target", "3 days later", "1 day earlier".
QString handoverVariance(const QDate &proposed, const QDate &forecast);
std::optional<QString> themeLabel(const std::optional<QString> &text);
int snagCompletionPhotoCount(const ProjectActionItem &record);
StatusTone turnaroundTone(const std::optional<double> &averageDays);

} // namespace lessons_analysis

} // namespace pellorin::reports
