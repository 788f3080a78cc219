/*
 * Turns the report's raw evidence into the counts shown before the sections are chosen. The static
 * builder fills one fresh value from the input lists, and the lookup by section key reads only
 * that value, so changed inputs need a new build. Both weather figures come from the same narrowed
 * list of days, which is why the window is taken first.
 */
#include "features/reports/domain/evidence_review_figures.h"

#include "features/reports/domain/project_reports_rules.h"

namespace pellorin::reports {

EvidenceReviewFigures EvidenceReviewFigures::of(const EvidenceReviewInputs &inputs) {
    EvidenceReviewFigures figures;
    const QList<ProjectWeatherDay> window = projectEvidenceWeatherDays(inputs.project, inputs.weatherDays);
    figures.windowDays = window.size();
    for (const ProjectWeatherDay &day : window) {
        // All three thresholds are doubles, so a swapped order would still compile; keep it cold,
        // rainfall, wind.
        if (project_weather_day::isWeatherThresholdReached(day, inputs.coldThresholdC, inputs.rainfallThresholdMm,
                                                           inputs.windThresholdMph)) {
            ++figures.thresholdDays;
        }
    }
    for (const ProjectActionItem &record : inputs.records) {
        figures.photoReferences += record.photoUrls.size();
        if (record.category == QLatin1String("RFI")) {
            ++figures.rfis;
        } else if (record.category == QLatin1String("Action")) {
            ++figures.actions;
        }
        // Early warnings are tested apart from the category, so one record can count twice: an RFI
        // that is also an early warning raises both `rfis` and `earlyWarnings`. The remaining
        // branch leaves out the three named categories, so such a record never reaches
        // `otherRecords` as well.
        if (project_reports_rules::isEarlyWarningActionItem(record)) {
            ++figures.earlyWarnings;
        } else if (record.category != QLatin1String("RFI") && record.category != QLatin1String("Action") &&
                   record.category != QLatin1String("Variation")) {
            ++figures.otherRecords;
        }
    }
    figures.delayDays =
        evidence_report_data::delayDaysByParty(inputs.records, inputs.delayLogs, inputs.programmeMovements);
    figures.programmeTasks = inputs.programmeTasks.size();
    figures.programmeMovements = inputs.programmeMovements.size();
    figures.progressUpdates = inputs.progressUpdates.size();
    figures.siteVisits = inputs.siteVisits.size();
    figures.variationLogs = inputs.variationLogs.size();
    figures.reportExports = inputs.reportExportLog.size();
    return figures;
}

qsizetype EvidenceReviewFigures::sectionCount(const QString &key) const {
    namespace section = evidence_report_data;
    // Delay attribution counts parties, not days: 10 days for one party and 4 for another give 2.
    // Site evidence adds visits and photo references, so 3 visits and 5 photos give 8.
    const QHash<QString, qsizetype> counts{
        {QString::fromLatin1(section::projectParticulars), 1},
        {QString::fromLatin1(section::delayAttribution), delayDays.size()},
        {QString::fromLatin1(section::programmeRecord), programmeTasks},
        {QString::fromLatin1(section::programmeMovements), this->programmeMovements},
        {QString::fromLatin1(section::rfiSchedule), rfis},
        {QString::fromLatin1(section::actionTracker), actions},
        {QString::fromLatin1(section::variations), variationLogs},
        {QString::fromLatin1(section::eotAndEwn), earlyWarnings},
        {QString::fromLatin1(section::progressOverview), progressUpdates},
        {QString::fromLatin1(section::weatherRecord), windowDays},
        {QString::fromLatin1(section::siteEvidence), siteVisits + photoReferences},
        {QString::fromLatin1(section::projectRecords), otherRecords},
        {QString::fromLatin1(section::issuedPdfs), reportExports},
    };
    return counts.value(key, 0);
}

} // namespace pellorin::reports
