#pragma once

#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/programme_task.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/defects_workflow.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/site_records.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/domain/report_export_log_entry.h"
#include "features/reports/domain/delay_log.h"
#include "features/reports/domain/project_weather_day.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the Project Evidence Report is made from: the sections a user may choose, the evidence read
// from the commercial document, and the twenty values the PDF is built from. All are plain values
// built afresh for one report and dropped once it has been logged.
namespace pellorin::reports {

// The report's optional sections, by their fixed keys, in the order the options sheet lists them.
namespace evidence_report_data {
inline constexpr auto projectParticulars = "projectParticulars";
inline constexpr auto delayAttribution = "delayAttribution";
inline constexpr auto programmeRecord = "programmeRecord";
inline constexpr auto programmeMovements = "programmeMovements";
inline constexpr auto rfiSchedule = "rfiSchedule";
inline constexpr auto actionTracker = "actionTracker";
inline constexpr auto variations = "variations";
inline constexpr auto eotAndEwn = "eotAndEwn";
inline constexpr auto progressOverview = "progressOverview";
inline constexpr auto weatherRecord = "weatherRecord";
inline constexpr auto siteEvidence = "siteEvidence";
inline constexpr auto projectRecords = "projectRecords";
inline constexpr auto issuedPdfs = "issuedPdfs";
// All thirteen keys in their fixed order.
QStringList allKeys();
} // namespace evidence_report_data

// The sections the user chose. `sections` is insertion-ordered without repeats and, coming from the
// options sheet, never empty; its order does not change the report, whose section order is fixed.
struct AdjudicationReportOptions {
    QStringList sections;
    bool includes(const QString &key) const { return sections.contains(key); }
    bool operator==(const AdjudicationReportOptions &) const = default;
};

// The evidence files and notes attached to one variation line of the commercial document. Each
// evidence text holds one label per line; a line yields a record only when one of them is non-empty.
struct AdjudicationVariationEvidence {
    QString reference; // "bq_ref" when set, else "reference"
    QString description;
    QString breakdownEvidence;
    QString approvalEvidence;
    QString otherEvidence; // photo references, then one block per journal comment
    bool operator==(const AdjudicationVariationEvidence &) const = default;
};

// The present state of one provisional-sum or variation line, looked up by its whole-number id.
struct AdjudicationCommercialLiveLine {
    QString status;       // "Pending" when blank
    QString clientStatus; // "Pending" when blank
    std::optional<QDateTime> clientRespondedAt;
    QString clientComment;
    QString contractorSummary;
};

// One line as it was captured in a commercial review link sent to the client; the response fields
// are the live line's when the line still exists.
struct AdjudicationCommercialIssueItem {
    QString section;
    QString item;
    QString description;
    QString requestSummary;
    QString omit;
    QString add;
    QString capturedStatus;
    QString contractorStatus;
    QString clientStatus;
    std::optional<QDateTime> clientRespondedAt;
    QString clientComment;
    QString contractorSummary;
};

// One commercial review link sent to the client.
struct AdjudicationCommercialIssueEntry {
    QString linkLabel = QStringLiteral("Commercial review link");
    std::optional<QDateTime> issuedAt;
    QString issuedBy = QStringLiteral("Contractor");
    QString issuedTo = QStringLiteral("Client");
    QList<AdjudicationCommercialIssueItem> items;

    // One block per item, blocks parted by a blank line; "-" without items.
    QString itemSummary() const;
    QString clientResponseSummary() const;
    QString contractorResponseSummary() const;
};

// A party and the whole days of delay put down to it.
struct PartyDelayDays {
    QString party;
    qint64 days = 0;
    bool operator==(const PartyDelayDays &) const = default;
};

// The twenty values the Project Evidence Report PDF is built from, in the order it takes them.
struct EvidenceReportInputs {
    QList<ProjectActionItem> records;
    QList<AdjudicationCommercialIssueEntry> commercialIssueLog; // oldest first
    QList<AdjudicationVariationEvidence> variationEvidence;
    ProgrammeTitleDefaults titleDefaults;
    QList<DelayLog> delayLogs;
    QList<ProjectCompletionEvidence> handoverDocuments;
    double coldThresholdC = ProjectContractSettings::defaultColdThresholdC;
    double rainfallThresholdMm = ProjectContractSettings::defaultRainfallThresholdMm;
    double windThresholdMph = ProjectContractSettings::defaultWindThresholdMph;
    AdjudicationReportOptions options;
    QList<ReportExportLogEntry> reportExportLog;
    QList<ProgrammeMovement> programmeMovements;
    QList<ProgressUpdate> progressUpdates;
    Project project;
    QList<SiteVisit> siteVisits;
    QList<ProgrammeTask> programmeTasks;
    std::optional<VariationFinancialSummary> variationSummary;
    QList<VariationLog> variationLogs;
    QList<ProjectWeatherDay> weatherDays; // all of the project's; the report narrows them to its window
    ProgrammeWorkingCalendar workingCalendar;
};

// What the options sheet is handed to show its preview and counts.
struct EvidenceReviewInputs {
    Project project;
    QList<ProgrammeTask> programmeTasks;
    QList<ProgrammeMovement> programmeMovements;
    QList<ProgressUpdate> progressUpdates;
    QList<SiteVisit> siteVisits;
    QList<DelayLog> delayLogs;
    QList<VariationLog> variationLogs;
    QList<ProjectWeatherDay> weatherDays;
    QList<ProjectActionItem> records;
    QList<ReportExportLogEntry> reportExportLog;
    double rainfallThresholdMm = ProjectContractSettings::defaultRainfallThresholdMm;
    double windThresholdMph = ProjectContractSettings::defaultWindThresholdMph;
    double coldThresholdC = ProjectContractSettings::defaultColdThresholdC;
};

// Readers of the commercial document and the classifiers the options sheet and the report share.
// None of them fails: missing or malformed data gives an empty list, empty text or none.
namespace evidence_report_data {

// The value's text, trimmed; `fallback` when there is no value or nothing is left.
QString commercialText(const QJsonValue &value, const QString &fallback = QString());
// The value read as an ISO-8601 date or date-time: a date without a time is local midnight of that
// day, a time with a zone is held in UTC. None for no value or text that does not read.
std::optional<QDateTime> commercialDate(const QJsonValue &value);
// "-" for none; else the local time as "dd.MM.yyyy HH:mm", or "dd.MM.yyyy" at exactly midnight.
QString dateTime(const std::optional<QDateTime> &value);
// The present entries trimmed, empty ones dropped, joined by line breaks; "-" when none is left.
QString join(const QList<std::optional<QString>> &parts);
// The same joined by " / "; "" when none is left.
QString joinText(const QList<std::optional<QString>> &parts);
// Trimmed, empty ones and repeats dropped (the first stays), joined by line breaks.
QString evidenceList(const QStringList &texts);
// A list's elements as trimmed texts without the empty ones; nothing for a value that is not a list.
QStringList stringList(const QJsonValue &value);
// One label per uploaded file of a list: its name ("file_name", else "name", else "Uploaded
// evidence") and, when it has one, " (" and its upload date-time ")".
QStringList attachmentLabels(const QJsonValue &value);

// The variation lines of a commercial document that carry evidence, in stored order.
QList<AdjudicationVariationEvidence> variationEvidenceFromJson(const std::optional<QString> &text);
// The commercial review links of a document, oldest first (an undated one as of 1 January 1900).
QList<AdjudicationCommercialIssueEntry> commercialIssueLogFromJson(const std::optional<QString> &text);
// The document's provisional sums and then its variations by their non-zero id; a later line with
// the same id replaces an earlier one.
QHash<qint64, AdjudicationCommercialLiveLine> commercialLiveLines(const QJsonObject &document);
// The contractor's comments on one line: its contractor journal entries, else its plain comments.
QString commercialContractorSummary(const QJsonObject &line);

// The party a programme movement is put down to, from the words of its reason, else its trade.
QString movementResponsibility(const ProgrammeMovement &movement);
// The days a delay log's impact text names: the first whole number followed by "d", "day" or "days"
// as a word of its own, any letter case; none when there is no such number.
std::optional<qint64> delayLogImpactDays(const std::optional<QString> &impact);
// Whole days of delay per party, from programme movements, the days claimed on records and the
// impact of delay logs; largest total first, equal totals in the order their parties were first met.
QList<PartyDelayDays> delayDaysByParty(const QList<ProjectActionItem> &records, const QList<DelayLog> &delayLogs,
                                       const QList<ProgrammeMovement> &movements);

// "Defects", "Pre-handover", "Internal" or "Handover" from a list title or source.
QString normaliseSnagType(const QString &text);
// The snag list a record belongs to: its last snag metadata's list type as written, else its list
// title or source, normalised.
QString snagListType(const ProjectActionItem &record);
// A snag of a handover or defects list (pre-handover and internal lists are left out).
bool isSnagItem(const ProjectActionItem &record);

} // namespace evidence_report_data

// The project's weather days from its start date to its proposed hand-over date, both included (a
// missing date leaves that side open), oldest first.
QList<ProjectWeatherDay> projectEvidenceWeatherDays(const Project &project, const QList<ProjectWeatherDay> &days);

} // namespace pellorin::reports
