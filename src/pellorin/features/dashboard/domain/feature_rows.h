#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/defects_workflow.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/site_records.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/delay_log.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace pellorin::dashboard {

// One issued PDF of a project's report export log; the dashboard only counts them.
struct DashboardReportExportRow {
    QString id;
    std::optional<QString> title;

    static DashboardReportExportRow fromRow(const QJsonObject &row);
};

// The record tests behind the project-control counts. Plain substring tests on purpose: a title
// holding "sewn" is an early warning and one holding "turfing" an RFI.
bool isRfiItem(const ProjectActionItem &record);
bool isActionOrRfiItem(const ProjectActionItem &record);
bool isEarlyWarningItem(const ProjectActionItem &record);
bool isSnagItem(const ProjectActionItem &record); // category compared untrimmed
bool isDailyDiaryItem(const ProjectActionItem &record);
bool isSiteSurveyItem(const ProjectActionItem &record);
bool isHealthSafetyItem(const ProjectActionItem &record);
bool isSiteMeetingReportItem(const ProjectActionItem &record);
bool isSignedOff(const ProjectActionItem &record);

// Every kind above of one record, worked out in one pass.
enum RecordKind : quint16 {
    actionOrRfiKind = 1 << 0,
    rfiKind = 1 << 1,
    earlyWarningKind = 1 << 2,
    snagKind = 1 << 3,
    diaryKind = 1 << 4,
    surveyKind = 1 << 5,
    healthSafetyKind = 1 << 6,
    meetingReportKind = 1 << 7,
    closedKind = 1 << 8,
    signedOffKind = 1 << 9,
};
quint16 kindsOf(const ProjectActionItem &record);

// The kinds of a row's records, worked out once and kept while the list stays the same one. A copy
// starts without them.
class RecordKindsMemo {
public:
    RecordKindsMemo() = default;
    RecordKindsMemo(const RecordKindsMemo &) { }
    RecordKindsMemo &operator=(const RecordKindsMemo &) { return *this; }
    const QList<quint16> &kindsOf(const QList<ProjectActionItem> &records) const;

private:
    mutable const ProjectActionItem *m_data = nullptr;
    mutable qsizetype m_size = -1;
    mutable QList<quint16> m_kinds;
};

// Everything the dashboard loaded for one project. `today` is the local calendar day.
struct DashboardFeatureProjectRow {
    Project project;
    QList<ProgrammeTask> tasks;
    QList<ProjectActionItem> records;
    QList<reports::DelayLog> delays;
    QList<ProgressUpdate> progressUpdates;
    QList<SiteVisit> visits;
    std::optional<VariationFinancialSummary> variationSummary;
    QList<DashboardReportExportRow> reports;
    DefectsWorkflowState defectsWorkflow;
    // Change `records` by assigning a new list, not in place, once figures have been read.
    RecordKindsMemo recordKinds;

    int openActions() const;
    int overdueActions(const QDate &today) const;
    int rfiItems() const;
    int earlyWarnings() const;
    int openDelays() const;
    int openEventRecords() const { return openDelays() + earlyWarnings(); }
    int progressRisks() const;
    int siteVisitRisks() const;
    // Site meeting report records; without any, the site visits.
    int siteReportCount() const;
    int dailyDiaryRecords() const;
    int siteSurveyRecords() const;
    int healthSafetyRecords() const;
    int snagItems() const;
    int outstandingSnags() const;
    int overdueSnags(const QDate &today) const;
    int overdueProgrammeTasks(const QDate &today) const;
    // The records that have every kind of `kinds`; with `overdueOn`, only those overdue that day.
    int countRecords(quint16 kinds, const std::optional<QDate> &overdueOn = std::nullopt) const;
    // The mean planned and actual percentages of this row's tasks; 0 without tasks.
    int plannedProgress(const QDateTime &now) const;
    int actualProgress() const;
};

// The 23 project-control figures, named as their stored keys, in stored order.
struct DashboardFeatureTotals {
    int actualProgress = 0;
    int plannedProgress = 0;
    int liveProgrammeTasks = 0;
    int overdueProgrammeTasks = 0;
    int criticalProgrammeTasks = 0;
    int openActions = 0;
    int rfiItems = 0;
    int overdueActions = 0;
    int earlyWarnings = 0;
    int openDelays = 0;
    int progressRisks = 0;
    int siteVisitRisks = 0;
    int siteVisits = 0;
    int dailyDiaryRecords = 0;
    int siteSurveyRecords = 0;
    int healthSafetyRecords = 0;
    int pdfReports = 0;
    int outstandingSnags = 0;
    int snagItems = 0;
    int overdueSnags = 0;
    int defectsProjects = 0;
    int defectsOutstandingSnags = 0;
    int defectsOverdue = 0;

    static const std::array<const char *, 23> &keys();

    // Every key with an integer. QJsonObject sorts its keys: the stored text comes from
    // toJsonText, which keeps field order.
    QJsonObject toJson() const;
    QString toJsonText() const;
    // Numbers rounded half away from zero; missing or null keys read 0. Throws RowTypeError when a
    // key holds anything but a number.
    static DashboardFeatureTotals fromJson(const QJsonObject &json);

    bool operator==(const DashboardFeatureTotals &) const = default;
};

// The rows of a project list, in its order, and their summed figures. The figures are worked out
// once per summary and calendar day: panels read them many times while drawing.
class DashboardFeatureSummary {
public:
    DashboardFeatureSummary() = default;
    explicit DashboardFeatureSummary(QList<DashboardFeatureProjectRow> rows);

    const QList<DashboardFeatureProjectRow> &rows() const { return m_rows; }

    // The figures as of `now` (local time).
    DashboardFeatureTotals figures(const QDateTime &now = QDateTime::currentDateTime()) const;

private:
    struct Cache {
        QDate day;
        DashboardFeatureTotals figures;
    };
    QList<DashboardFeatureProjectRow> m_rows;
    std::shared_ptr<Cache> m_cache = std::make_shared<Cache>();
};

// The mean of the tasks' planned (as of `now`) or actual percentages, rounded half away from zero;
// 0 without tasks.
int meanPlannedProgress(const QList<const ProgrammeTask *> &tasks, const QDateTime &now);
int meanActualProgress(const QList<const ProgrammeTask *> &tasks);

} // namespace pellorin::dashboard
