#include "features/dashboard/domain/feature_rows.h"

#include "core/errors/app_error.h"
#include "features/records/domain/record_kinds.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

QString delayRowText(const QJsonObject &row, const char *key) {
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Category, reference, source and title (and details when asked), then every tag, joined by single
// spaces and lower-cased.
QString recordSearchText(const ProjectActionItem &record, bool withDetails) {
    QStringList parts{record.category};
    if (record.reference) {
        parts << *record.reference;
    }
    parts << record.source << record.title;
    if (withDetails && record.details) {
        parts << *record.details;
    }
    parts << record.tags;
    return parts.join(QLatin1Char(' ')).toLower();
}

QString trimmedCategory(const ProjectActionItem &record) { return record.category.trimmed().toLower(); }

template<typename Test>
int countRecords(const QList<ProjectActionItem> &records, Test test) {
    return int(std::count_if(records.cbegin(), records.cend(), test));
}

int roundedMean(qint64 sum, qsizetype count) { return count == 0 ? 0 : int(std::llround(double(sum) / double(count))); }

} // namespace

DelayLog DelayLog::fromRow(const QJsonObject &row) {
    return DelayLog{delayRowText(row, "id"), delayRowText(row, "status")};
}

ReportExportLogEntry ReportExportLogEntry::fromRow(const QJsonObject &row) {
    const QString title = delayRowText(row, "title");
    return ReportExportLogEntry{delayRowText(row, "id"),
                                title.isEmpty() ? std::nullopt : std::optional<QString>(title)};
}

namespace dashboardrecords {

bool isRfiItem(const ProjectActionItem &record) {
    return recordSearchText(record, false).contains(QLatin1String("rfi")) ||
           record.displayReference().toLower().startsWith(QLatin1String("rfi"));
}

bool isActionOrRfiItem(const ProjectActionItem &record) {
    const QString category = trimmedCategory(record);
    return category == QLatin1String("action") || category == QLatin1String("rfi") || isRfiItem(record);
}

bool isEarlyWarningItem(const ProjectActionItem &record) {
    static const QLatin1String words[] = {QLatin1String("early warning"),
                                          QLatin1String("potential event"),
                                          QLatin1String("potential-event"),
                                          QLatin1String("potential_contract_event"),
                                          QLatin1String("potential-contract-event"),
                                          QLatin1String("early-warning"),
                                          QLatin1String("early_warning"),
                                          QLatin1String("ewn")};
    const QString text = recordSearchText(record, true);
    for (const QLatin1String &word : words) {
        if (text.contains(word)) {
            return true;
        }
    }
    return record.displayReference().toLower().startsWith(QLatin1String("ew"));
}

bool isSnagItem(const ProjectActionItem &record) { return records::isSnagItem(record); }

bool isDailyDiaryItem(const ProjectActionItem &record) {
    return records::hasTag(record, QStringLiteral("daily-site-diary")) ||
           trimmedCategory(record) == QLatin1String("daily site diary");
}

bool isSiteSurveyItem(const ProjectActionItem &record) {
    return records::hasTag(record, QStringLiteral("site-survey")) ||
           trimmedCategory(record) == QLatin1String("site survey");
}

bool isHealthSafetyItem(const ProjectActionItem &record) {
    const QString category = trimmedCategory(record);
    return category == QLatin1String("h&s") || category == QLatin1String("health & safety") ||
           category == QLatin1String("health and safety");
}

bool isSiteMeetingReportItem(const ProjectActionItem &record) {
    return trimmedCategory(record) == QLatin1String("site meeting report");
}

bool isSignedOff(const ProjectActionItem &record) {
    return record.clientStatus.trimmed().toLower() == QLatin1String("signed off");
}

} // namespace dashboardrecords

using namespace dashboardrecords;

int DashboardFeatureProjectRow::openActions() const {
    return countRecords(records, [](const ProjectActionItem &r) { return isActionOrRfiItem(r) && !r.isClosed(); });
}

int DashboardFeatureProjectRow::overdueActions(const QDate &today) const {
    return countRecords(records,
                        [&today](const ProjectActionItem &r) { return isActionOrRfiItem(r) && r.isOverdue(today); });
}

int DashboardFeatureProjectRow::rfiItems() const { return countRecords(records, isRfiItem); }

int DashboardFeatureProjectRow::earlyWarnings() const { return countRecords(records, isEarlyWarningItem); }

int DashboardFeatureProjectRow::openDelays() const {
    return int(std::count_if(delays.cbegin(), delays.cend(), [](const DelayLog &delay) { return delay.isOpen(); }));
}

int DashboardFeatureProjectRow::progressRisks() const {
    return int(std::count_if(progressUpdates.cbegin(), progressUpdates.cend(), [](const ProgressUpdate &update) {
        return !update.issuesRisks.value_or(QString()).trimmed().isEmpty();
    }));
}

int DashboardFeatureProjectRow::siteVisitRisks() const {
    return int(std::count_if(visits.cbegin(), visits.cend(), [](const SiteVisit &visit) {
        return !visit.risksIssues.value_or(QString()).trimmed().isEmpty();
    }));
}

int DashboardFeatureProjectRow::siteReportCount() const {
    const int reportRecords = countRecords(records, isSiteMeetingReportItem);
    return reportRecords > 0 ? reportRecords : int(visits.size());
}

int DashboardFeatureProjectRow::dailyDiaryRecords() const { return countRecords(records, isDailyDiaryItem); }

int DashboardFeatureProjectRow::siteSurveyRecords() const { return countRecords(records, isSiteSurveyItem); }

int DashboardFeatureProjectRow::healthSafetyRecords() const { return countRecords(records, isHealthSafetyItem); }

int DashboardFeatureProjectRow::snagItems() const { return countRecords(records, isSnagItem); }

int DashboardFeatureProjectRow::outstandingSnags() const {
    return countRecords(records, [](const ProjectActionItem &r) { return isSnagItem(r) && !isSignedOff(r); });
}

int DashboardFeatureProjectRow::overdueSnags(const QDate &today) const {
    return countRecords(records, [&today](const ProjectActionItem &r) {
        return isSnagItem(r) && !isSignedOff(r) && r.isOverdue(today);
    });
}

int DashboardFeatureProjectRow::overdueProgrammeTasks(const QDate &today) const {
    return int(std::count_if(tasks.cbegin(), tasks.cend(), [&today](const ProgrammeTask &task) {
        return task.endDate && task.progressPercentage < 100 && *task.endDate < today;
    }));
}

int DashboardFeatureProjectRow::plannedProgress(const QDateTime &now) const {
    QList<const ProgrammeTask *> all;
    for (const ProgrammeTask &task : tasks) {
        all << &task;
    }
    return dashboardfeatures::meanPlannedProgress(all, now);
}

int DashboardFeatureProjectRow::actualProgress() const {
    QList<const ProgrammeTask *> all;
    for (const ProgrammeTask &task : tasks) {
        all << &task;
    }
    return dashboardfeatures::meanActualProgress(all);
}

namespace dashboardfeatures {

int meanPlannedProgress(const QList<const ProgrammeTask *> &tasks, const QDateTime &now) {
    qint64 sum = 0;
    for (const ProgrammeTask *task : tasks) {
        sum += task->plannedProgressAsOf(now);
    }
    return roundedMean(sum, tasks.size());
}

int meanActualProgress(const QList<const ProgrammeTask *> &tasks) {
    qint64 sum = 0;
    for (const ProgrammeTask *task : tasks) {
        sum += task->progressPercentage;
    }
    return roundedMean(sum, tasks.size());
}

} // namespace dashboardfeatures

namespace {

// The totals' fields in stored order, beside their keys.
constexpr std::array<int DashboardFeatureTotals::*, 23> totalsFields{&DashboardFeatureTotals::actualProgress,
                                                                     &DashboardFeatureTotals::plannedProgress,
                                                                     &DashboardFeatureTotals::liveProgrammeTasks,
                                                                     &DashboardFeatureTotals::overdueProgrammeTasks,
                                                                     &DashboardFeatureTotals::criticalProgrammeTasks,
                                                                     &DashboardFeatureTotals::openActions,
                                                                     &DashboardFeatureTotals::rfiItems,
                                                                     &DashboardFeatureTotals::overdueActions,
                                                                     &DashboardFeatureTotals::earlyWarnings,
                                                                     &DashboardFeatureTotals::openDelays,
                                                                     &DashboardFeatureTotals::progressRisks,
                                                                     &DashboardFeatureTotals::siteVisitRisks,
                                                                     &DashboardFeatureTotals::siteVisits,
                                                                     &DashboardFeatureTotals::dailyDiaryRecords,
                                                                     &DashboardFeatureTotals::siteSurveyRecords,
                                                                     &DashboardFeatureTotals::healthSafetyRecords,
                                                                     &DashboardFeatureTotals::pdfReports,
                                                                     &DashboardFeatureTotals::outstandingSnags,
                                                                     &DashboardFeatureTotals::snagItems,
                                                                     &DashboardFeatureTotals::overdueSnags,
                                                                     &DashboardFeatureTotals::defectsProjects,
                                                                     &DashboardFeatureTotals::defectsOutstandingSnags,
                                                                     &DashboardFeatureTotals::defectsOverdue};

} // namespace

const std::array<const char *, 23> &DashboardFeatureTotals::keys() {
    static const std::array<const char *, 23> names{"actualProgress",
                                                    "plannedProgress",
                                                    "liveProgrammeTasks",
                                                    "overdueProgrammeTasks",
                                                    "criticalProgrammeTasks",
                                                    "openActions",
                                                    "rfiItems",
                                                    "overdueActions",
                                                    "earlyWarnings",
                                                    "openDelays",
                                                    "progressRisks",
                                                    "siteVisitRisks",
                                                    "siteVisits",
                                                    "dailyDiaryRecords",
                                                    "siteSurveyRecords",
                                                    "healthSafetyRecords",
                                                    "pdfReports",
                                                    "outstandingSnags",
                                                    "snagItems",
                                                    "overdueSnags",
                                                    "defectsProjects",
                                                    "defectsOutstandingSnags",
                                                    "defectsOverdue"};
    return names;
}

QJsonObject DashboardFeatureTotals::toJson() const {
    QJsonObject json;
    for (std::size_t i = 0; i < totalsFields.size(); ++i) {
        json.insert(QLatin1String(keys()[i]), this->*totalsFields[i]);
    }
    return json;
}

QString DashboardFeatureTotals::toJsonText() const {
    QStringList members;
    for (std::size_t i = 0; i < totalsFields.size(); ++i) {
        members << QStringLiteral("\"%1\":%2").arg(QLatin1String(keys()[i])).arg(this->*totalsFields[i]);
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

DashboardFeatureTotals DashboardFeatureTotals::fromJson(const QJsonObject &json) {
    DashboardFeatureTotals totals;
    for (std::size_t i = 0; i < totalsFields.size(); ++i) {
        const QJsonValue value = json.value(QLatin1String(keys()[i]));
        if (value.isUndefined() || value.isNull()) {
            continue;
        }
        if (!value.isDouble()) {
            throw RowTypeError(QStringLiteral("%1 is not a number").arg(QLatin1String(keys()[i])));
        }
        totals.*totalsFields[i] = int(std::llround(value.toDouble()));
    }
    return totals;
}

DashboardFeatureSummary::DashboardFeatureSummary(QList<DashboardFeatureProjectRow> rows) : m_rows(std::move(rows)) { }

DashboardFeatureTotals DashboardFeatureSummary::figures(const QDateTime &now) const {
    const QDate today = now.date();
    if (m_cache->day.isValid() && m_cache->day == today) {
        return m_cache->figures;
    }
    DashboardFeatureTotals totals;
    QList<const ProgrammeTask *> tasks;
    for (const DashboardFeatureProjectRow &row : m_rows) {
        totals.openActions += row.openActions();
        totals.rfiItems += row.rfiItems();
        totals.overdueActions += row.overdueActions(today);
        totals.earlyWarnings += row.earlyWarnings();
        totals.openDelays += row.openDelays();
        totals.progressRisks += row.progressRisks();
        totals.siteVisitRisks += row.siteVisitRisks();
        totals.siteVisits += row.siteReportCount();
        totals.dailyDiaryRecords += row.dailyDiaryRecords();
        totals.siteSurveyRecords += row.siteSurveyRecords();
        totals.healthSafetyRecords += row.healthSafetyRecords();
        totals.pdfReports += int(row.reports.size());
        totals.snagItems += row.snagItems();
        const int outstanding = row.outstandingSnags();
        totals.outstandingSnags += outstanding;
        totals.overdueSnags += row.overdueSnags(today);
        totals.overdueProgrammeTasks += row.overdueProgrammeTasks(today);
        for (const ProgrammeTask &task : row.tasks) {
            tasks << &task;
            totals.liveProgrammeTasks += task.isActiveThisWeek(today) ? 1 : 0;
            totals.criticalProgrammeTasks += task.isCritical ? 1 : 0;
        }
        if (row.project.status == ProjectStatus::defectsPeriod &&
            row.defectsWorkflow.stage != DefectsWorkflowStage::completed) {
            totals.defectsProjects += 1;
            totals.defectsOutstandingSnags += outstanding;
            if (row.project.defectsEndDate && *row.project.defectsEndDate < today) {
                totals.defectsOverdue += 1;
            }
        }
    }
    totals.plannedProgress = dashboardfeatures::meanPlannedProgress(tasks, now);
    totals.actualProgress = dashboardfeatures::meanActualProgress(tasks);
    m_cache->day = today;
    m_cache->figures = totals;
    return totals;
}

} // namespace pellorin
