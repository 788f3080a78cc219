#include "features/dashboard/domain/feature_rows.h"

#include "core/errors/app_error.h"
#include "features/records/domain/record_kinds.h"
#include "features/records/domain/site_snag_record.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pellorin {

namespace {

QString delayRowText(const QJsonObject &row, const char *key) {
    const QJsonValue value = row.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

QString lowerJoined(const ProjectActionItem &record) {
    QString text = record.category;
    if (record.reference) {
        text += QLatin1Char(' ') + *record.reference;
    }
    text += QLatin1Char(' ') + record.source + QLatin1Char(' ') + record.title;
    return text.toLower();
}

QString trimmedCategory(const ProjectActionItem &record) { return record.category.trimmed().toLower(); }

const QLatin1String earlyWarningWords[] = {QLatin1String("early warning"),
                                           QLatin1String("potential event"),
                                           QLatin1String("potential-event"),
                                           QLatin1String("potential_contract_event"),
                                           QLatin1String("potential-contract-event"),
                                           QLatin1String("early-warning"),
                                           QLatin1String("early_warning"),
                                           QLatin1String("ewn")};

int roundedMean(qint64 sum, qsizetype count) { return count == 0 ? 0 : int(std::llround(double(sum) / double(count))); }

} // namespace

DashboardReportExportRow DashboardReportExportRow::fromRow(const QJsonObject &row) {
    const QString title = delayRowText(row, "title");
    return DashboardReportExportRow{delayRowText(row, "id"),
                                    title.isEmpty() ? std::nullopt : std::optional<QString>(title)};
}

namespace dashboardrecords {

bool isRfiItem(const ProjectActionItem &record) { return kindsOf(record) & rfiKind; }
bool isActionOrRfiItem(const ProjectActionItem &record) { return kindsOf(record) & actionOrRfiKind; }
bool isEarlyWarningItem(const ProjectActionItem &record) { return kindsOf(record) & earlyWarningKind; }
bool isSnagItem(const ProjectActionItem &record) { return records::isSnagItem(record); }
bool isDailyDiaryItem(const ProjectActionItem &record) { return kindsOf(record) & diaryKind; }
bool isSiteSurveyItem(const ProjectActionItem &record) { return kindsOf(record) & surveyKind; }
bool isHealthSafetyItem(const ProjectActionItem &record) { return kindsOf(record) & healthSafetyKind; }
bool isSiteMeetingReportItem(const ProjectActionItem &record) { return kindsOf(record) & meetingReportKind; }

bool isSignedOff(const ProjectActionItem &record) { return records::mobileSnagClientSignedOff(record); }

quint16 kindsOf(const ProjectActionItem &record) {
    // The record's words joined by single spaces, lower-cased: category, reference, source and title,
    // then the tags (for the RFI test), with the details before the tags (for the warning test).
    const QString words = lowerJoined(record);
    const QString tags = record.tags.join(QLatin1Char(' ')).toLower();
    const QString reference = record.displayReference().toLower();
    const QString category = trimmedCategory(record);
    quint16 kinds = 0;
    // "rfi" holds no space, so it cannot run across the space between the words and the tags.
    if (words.contains(QLatin1String("rfi")) || tags.contains(QLatin1String("rfi")) ||
        reference.startsWith(QLatin1String("rfi"))) {
        kinds |= rfiKind;
    }
    if ((kinds & rfiKind) || category == QLatin1String("action") || category == QLatin1String("rfi")) {
        kinds |= actionOrRfiKind;
    }
    QString warningText = words;
    if (record.details) {
        warningText += QLatin1Char(' ') + record.details->toLower();
    }
    if (!tags.isEmpty() || !record.tags.isEmpty()) {
        warningText += QLatin1Char(' ') + tags;
    }
    for (const QLatin1String &word : earlyWarningWords) {
        if (warningText.contains(word)) {
            kinds |= earlyWarningKind;
            break;
        }
    }
    if (reference.startsWith(QLatin1String("ew"))) {
        kinds |= earlyWarningKind;
    }
    if (records::isSnagItem(record)) {
        kinds |= snagKind;
    }
    if (records::hasTag(record, QStringLiteral("daily-site-diary")) || category == QLatin1String("daily site diary")) {
        kinds |= diaryKind;
    }
    if (records::hasTag(record, QStringLiteral("site-survey")) || category == QLatin1String("site survey")) {
        kinds |= surveyKind;
    }
    if (category == QLatin1String("h&s") || category == QLatin1String("health & safety") ||
        category == QLatin1String("health and safety")) {
        kinds |= healthSafetyKind;
    }
    if (category == QLatin1String("site meeting report")) {
        kinds |= meetingReportKind;
    }
    if (record.isClosed()) {
        kinds |= closedKind;
    }
    if (isSignedOff(record)) {
        kinds |= signedOffKind;
    }
    return kinds;
}

const QList<quint16> &RecordKindsMemo::kindsOf(const QList<ProjectActionItem> &records) const {
    if (m_data != records.constData() || m_size != records.size()) {
        m_kinds.clear();
        m_kinds.reserve(records.size());
        for (const ProjectActionItem &record : records) {
            m_kinds.append(dashboardrecords::kindsOf(record));
        }
        m_data = records.constData();
        m_size = records.size();
    }
    return m_kinds;
}

} // namespace dashboardrecords

using namespace dashboardrecords;

int DashboardFeatureProjectRow::countRecords(quint16 kinds, const std::optional<QDate> &overdueOn) const {
    const QList<quint16> &known = recordKinds.kindsOf(records);
    int count = 0;
    for (qsizetype i = 0; i < known.size(); ++i) {
        if ((known.at(i) & kinds) == kinds && (!overdueOn || records.at(i).isOverdue(*overdueOn))) {
            ++count;
        }
    }
    return count;
}

int DashboardFeatureProjectRow::openActions() const {
    return countRecords(actionOrRfiKind) - countRecords(actionOrRfiKind | closedKind);
}

int DashboardFeatureProjectRow::overdueActions(const QDate &today) const {
    return countRecords(actionOrRfiKind, today);
}

int DashboardFeatureProjectRow::rfiItems() const { return countRecords(rfiKind); }

int DashboardFeatureProjectRow::earlyWarnings() const { return countRecords(earlyWarningKind); }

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
    const int reportRecords = countRecords(meetingReportKind);
    return reportRecords > 0 ? reportRecords : int(visits.size());
}

int DashboardFeatureProjectRow::dailyDiaryRecords() const { return countRecords(diaryKind); }

int DashboardFeatureProjectRow::siteSurveyRecords() const { return countRecords(surveyKind); }

int DashboardFeatureProjectRow::healthSafetyRecords() const { return countRecords(healthSafetyKind); }

int DashboardFeatureProjectRow::snagItems() const { return countRecords(snagKind); }

int DashboardFeatureProjectRow::outstandingSnags() const {
    return countRecords(snagKind) - countRecords(snagKind | signedOffKind);
}

int DashboardFeatureProjectRow::overdueSnags(const QDate &today) const {
    return countRecords(snagKind, today) - countRecords(snagKind | signedOffKind, today);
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
