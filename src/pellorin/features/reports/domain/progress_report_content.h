#pragma once

#include "model/programme/domain/programme_movement.h"
#include "model/programme/domain/programme_task.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/site_records.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/delay_log.h"
#include "features/reports/domain/progress_report_pack.h"
#include "features/reports/domain/progress_report_photo_memo.h"
#include "features/reports/domain/project_weather_day.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::reports {

// What a progress report of one project is built from, as the reports page gathered it; fixed while
// the report is prepared.
struct ProgressReportInputs {
    Project project;
    std::optional<QDate> projectStartDate;
    QList<ProjectActionItem> records; // all of the project's, open and closed
    ProgrammeTitleDefaults titleDefaults;
    QString revisionReference; // the title defaults' revision text
    std::optional<QDate> initialReportEndDate;
    QList<ProgrammeTask> programmeTasks;
    QList<ProgrammeMovement> movements;
    ProgrammeWorkingCalendar workingCalendar;
    QList<ProgressUpdate> progressUpdates;
    QList<SiteVisit> siteVisits; // newest first
    QList<DelayLog> delayLogs;
    std::optional<VariationFinancialSummary> variationSummary;
    QList<VariationLog> variationLogs;
    QList<ProjectWeatherDay> weatherDays;
    double rainfallThresholdMm = ProjectContractSettings::defaultRainfallThresholdMm;
    double windThresholdMph = ProjectContractSettings::defaultWindThresholdMph;
    double coldThresholdC = ProjectContractSettings::defaultColdThresholdC;

    // The given start on site, else the project's.
    std::optional<QDate> effectiveProjectStartDate() const;
};

// Two local calendar days, both included.
struct ProgressReportPeriod {
    QDate start;
    QDate end;

    bool contains(const QDate &day) const { return day.isValid() && day >= start && day <= end; }
    // Whole days from start to end, plus one.
    qint64 dayCount() const { return start.daysTo(end) + 1; }
};

// The user's choices of a report: its period, texts and contents.
struct ProgressReportChoices {
    ProgressReportPeriod period;
    QString reportReference;
    QString issueStatus;
    QString preparedBy;
    QString clientName;
    QString healthSafetyScore;
    QString siteVisitDates;
    QString additionalProjectNotes;
    bool includeProgramme = true;
    bool includeProgrammeChanges = true;
    bool includeWeather = true;
    bool includeVariations = true;
    bool includeRfis = true;
    bool includeActions = true;
    bool includeSiteNotes = true;
    bool includePhotos = true;
    bool programmePdfSuppliedSeparately = false;
    bool siteNotesReportSuppliedSeparately = false;
    bool photoLogSuppliedSeparately = false;
};

// A chip of the report's contents or of the reports supplied with it, and the choice it turns.
struct ProgressReportChip {
    const char *label;
    bool ProgressReportChoices::*flag;
};
inline constexpr ProgressReportChip progressReportContentChips[] = {
    {"Programme", &ProgressReportChoices::includeProgramme},
    {"Programme changes", &ProgressReportChoices::includeProgrammeChanges},
    {"Weather", &ProgressReportChoices::includeWeather},
    {"Variations", &ProgressReportChoices::includeVariations},
    {"RFIs", &ProgressReportChoices::includeRfis},
    {"Actions", &ProgressReportChoices::includeActions},
    {"Meeting notes", &ProgressReportChoices::includeSiteNotes},
    {"Photos", &ProgressReportChoices::includePhotos},
};
inline constexpr ProgressReportChip progressReportSuppliedChips[] = {
    {"Programme PDF supplied", &ProgressReportChoices::programmePdfSuppliedSeparately},
    {"Site notes / action report supplied", &ProgressReportChoices::siteNotesReportSuppliedSeparately},
    {"Photo log supplied", &ProgressReportChoices::photoLogSuppliedSeparately},
};
// The choice a chip's label turns, null for a label of neither list.
bool ProgressReportChoices::*progressReportChipFlag(const QString &label);

// ---- defaults ------------------------------------------------------------------------------------

// "PR - " and the end date as dd/MM/yyyy.
QString defaultProgressReportReference(const QDate &end);
// The workspace's revision text, or "Draft" when it is blank or the title block's own "Draft 1".
QString defaultProgressIssueStatus(const QString &titleRevision);
// The project manager, else the company, else "Pellorin".
QString defaultProgressPreparedBy(const Project &project, const ProgrammeTitleDefaults &defaults);
// The site visits' days within the period as "d MMMM yyyy", each once, in input order.
QString defaultProgressVisitDates(const QList<SiteVisit> &visits, const ProgressReportPeriod &period);
// One line per health and safety record raised in the period: date, score and texts.
QString defaultHealthSafetyText(const QList<ProjectActionItem> &records, const ProgressReportPeriod &period);

// ---- records -------------------------------------------------------------------------------------

bool progressReportIsRfi(const ProjectActionItem &record);
// A record with a blank reference counts as an action whatever its category.
bool progressReportIsAction(const ProjectActionItem &record);
bool progressReportIsHealthSafety(const ProjectActionItem &record);
// Early-warning and potential-event words in the record's texts or tags, or an "EW" reference.
bool progressReportIsEarlyWarning(const ProjectActionItem &record);
// A site note or daily diary entry by category, exact tag, source or an "SN" reference.
bool progressReportIsSiteNote(const ProjectActionItem &record);
// Open records by due day (undated last), then raised time; stable.
QList<ProjectActionItem> openRecordsInReportOrder(const QList<ProjectActionItem> &records);
// The last "health-safety-meta" journal entry's score; none when it does not read as a whole number.
std::optional<int> healthSafetyScoreOf(const ProjectActionItem &record);

// The open RFIs and actions the report pulls in, in report order.
struct ProgressReportRiskLists {
    QList<ProjectActionItem> pastDueRfis;
    QList<ProjectActionItem> pastDueActions;
    QList<ProjectActionItem> carriedForwardRfis;
    QList<ProjectActionItem> carriedForwardActions;
};
ProgressReportRiskLists progressReportRiskLists(const QList<ProjectActionItem> &records,
                                                const ProgressReportPeriod &period);
// Whole calendar days from the due day to the end day; 0 without a due date or when not past due.
qint64 progressReportDaysOverdue(const ProjectActionItem &record, const QDate &end);
// The owner's name and company joined with " / ", else the owner type; may be empty.
QString progressReportRecordOwner(const ProjectActionItem &record);
// Who an early warning was issued to: the owner, else the typed client, else the project's client,
// else "Client".
QString earlyWarningIssuedTo(const ProjectActionItem &record, const QString &typedClientName,
                             const QString &projectClientName);
// "Response history:" and one line per client journal entry in stored order; empty without entries.
QString progressReportResponseHistory(const ProjectActionItem &record);
// The details, evidence, response history and client response as lines; none when all are blank.
std::optional<QString> progressReportRecordNotes(const ProjectActionItem &record);
// The linked activity, delay days claimed, risk allocation and priority; none when all are blank.
std::optional<QString> progressReportProgrammeRisk(const ProjectActionItem &record);

// The record tables of a report: the open records and those touched in the period, in report order.
struct ProgressReportRecordTables {
    QList<ProgressReportTextItem> rfiItems;
    QList<ProgressReportTextItem> actionItems;
    QList<ProgressReportTextItem> earlyWarningItems;
};
ProgressReportRecordTables progressReportRecordTables(const QList<ProjectActionItem> &records,
                                                      const ProgressReportPeriod &period,
                                                      const QString &typedClientName, const QString &projectClientName);
// Site notes, open or closed, whose due (else raised) day is in the period, by that time; stable.
QList<ProgressReportTextItem> progressReportSiteNoteItems(const QList<ProjectActionItem> &records,
                                                          const ProgressReportPeriod &period);

// Up to five "reference: title (n days overdue, owner: …)" lines and a count of the rest.
QString generatedActionSummary(const QList<ProjectActionItem> &records, const QDate &end);

// ---- the pack ------------------------------------------------------------------------------------

// Health and safety lines of the field's text, each dated by the first day/month/year it holds.
QList<ProgressReportHealthSafetyEntry> healthSafetyEntries(const QString &text);
std::optional<QDate> healthSafetyLineDate(const QString &line);
// One weather day per calendar day of the period; of two rows of a day the later in the list wins.
QList<ProgressReportWeatherDay> progressReportWeatherDays(const QList<ProjectWeatherDay> &rows,
                                                          const ProgressReportPeriod &period,
                                                          const ProgrammeWorkingCalendar &calendar);
// The reports supplied separately, for the flags that are on.
QList<ProgressReportSupportingReport> progressSupportingReports(bool programmePdf, bool siteNotes, bool photoLog,
                                                                const QDate &end);
// The whole report for the inputs and choices, generated at `now`, with `summary` as its summary.
ProgressReportPack buildProgressReportPack(const ProgressReportInputs &inputs, const ProgressReportChoices &choices,
                                           const QString &summary, const QDateTime &now);
// The same with the embedded photos read through `photos` (each entry decoded once).
ProgressReportPack buildProgressReportPack(const ProgressReportInputs &inputs, const ProgressReportChoices &choices,
                                           const QString &summary, const QDateTime &now,
                                           ProgressReportPhotoMemo *photos);
// The client progress summary written from the pack's figures.
QString progressReportDraftSummary(const ProgressReportPack &pack);

} // namespace pellorin::reports
