#pragma once

#include "core/values/instant.h"
#include "features/reports/domain/progress_report_pack.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/photo_log.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/domain/report_export_log_entry.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace pellorin::site {

// The site app's report pack for one visit: the full progress report gathered
// from what the site captured, the choice of PDFs that go to the client, and
// how they are packed and named.

// ---- reporting period
// ----------------------------------------------------------------------------

// The calendar days a progress report covers, both included.
struct ReportPackPeriod {
    QDate start;
    QDate end;

    // From the start day's local midnight to the end day at 23:59:59.999 local
    // time, both included; false for no time.
    bool contains(const std::optional<Instant> &time) const;
};

// The end is the given end day, else the visit's raised day; the start the
// given start day, else six calendar days before the end (seven days whatever
// the clocks do that week).
ReportPackPeriod reportPackPeriod(const ProjectActionItem &visit, const std::optional<QDate> &start = std::nullopt,
                                  const std::optional<QDate> &end = std::nullopt);

// ---- report lines
// --------------------------------------------------------------------------------

bool progressIsRfi(const ProjectActionItem &record);
// A record with a blank reference counts as an action (its display reference is
// "ACT").
bool progressIsAction(const ProjectActionItem &record);
bool progressIsEarlyWarning(const ProjectActionItem &record);
// Owner name and company that are not blank, trimmed, once each, joined with "
// / ".
QString progressRecordOwner(const ProjectActionItem &record);
// Details, evidence, the client's response and its responder, one per line;
// none when empty.
std::optional<QString> progressRecordNotes(const ProjectActionItem &record);
// The line of a site note, RFI or action.
reports::ProgressReportTextItem progressTextItemFromRecord(const ProjectActionItem &record);
// "Approved", "Rejected", "Not required", "Breakdown requested" or "Pending": the status a stored
// text reads as (normaliseVariationStatus, the site app's one reading of variation statuses).
QString normalisedVariationStatus(const QString &status);
// The variation line of a variation record (a negative cost impact is an
// omission).
VariationLog progressVariation(const Project &project, const ProjectActionItem &record);

// The programme rows saved with the visit: its own latest programme snapshot,
// else that of the programme update that belongs to it; rows that do not read
// are left out. The site programme screens own the matching of snapshots to
// visits; until they land this reads them here.
QList<ProgrammeTask> savedProgrammeRowsOfVisit(const Project &project, const ProjectActionItem &visit,
                                               const QList<ProjectActionItem> &records);

// What a full progress report of one visit is built from: the records and
// photos the screen holds, and what the builder loaded for it.
struct FullProgressReportInputs {
    QList<ProjectActionItem> records; // all of the project's
    QList<PhotoLogEntry> photos;      // the visit's
    Project project;
    ProjectActionItem visit;
    QStringList selectedKeys;
    std::optional<QDate> reportStartDate;
    std::optional<QDate> reportEndDate;
    QList<ProgrammeTask> programmeRows; // saved with the visit
    std::optional<QString> programmeStateJson;
    ProgrammeTitleDefaults defaults;
    QDateTime generatedAt;
};

// The report's summary: programme position, what was captured, open items, variations and
// potential events.
QString progressReportSummary(const reports::ProgressReportPack &pack, const ProjectActionItem &visit);
// The whole pack; photos whose source does not decode are left out.
reports::ProgressReportPack fullProgressReportPack(const FullProgressReportInputs &inputs);

// ---- options
// -------------------------------------------------------------------------------------

inline constexpr auto programmeOptionKey = "programme";
inline constexpr auto siteNotesOptionKey = "site-notes";
inline constexpr auto photoLogOptionKey = "photo-log";
inline constexpr auto progressOptionKey = "progress";
inline constexpr auto progressDraftCategory = "Progress report draft";

// The update window of a visit: after the previous visit (when there is one)
// and not after the end of the visit's raised day.
struct ReportPackUpdateWindow {
    std::optional<Instant> previousVisit;
    QDateTime end;

    bool contains(const std::optional<Instant> &time) const;
};
ReportPackUpdateWindow reportPackUpdateWindow(const QList<ProjectActionItem> &records, const ProjectActionItem &visit);

// What the sheet shows of one choice; the data layer adds its builder.
struct ReportPackOptionInfo {
    QString key;
    QString title;
    QString subtitle;
    QString fileName;
    bool enabled = true;
    bool savedDesktopPdf = false;
};

// The four fixed choices: programme, site meeting notes, photo log and full
// progress report.
QList<ReportPackOptionInfo> fixedReportPackOptions(const Project &project, const ProjectActionItem &visit,
                                                   bool programmeHasRows, int photoCount);
// A capture group's choice ("diary-", "survey-" or "snag-" and the group key's
// slug).
ReportPackOptionInfo captureGroupReportPackOption(const Project &project, const ProjectActionItem &visit,
                                                  const QString &keyPrefix, const QString &groupKey,
                                                  const QString &title, const QDate &date, const QString &subtitle);
// A PDF issued on the desktop and kept on this computer.
ReportPackOptionInfo savedDesktopReportPackOption(const Project &project, const ProjectActionItem &visit,
                                                  const ReportExportLogEntry &entry);
// The export log entries offered: PDF bytes kept here and generated within the
// update window.
QList<ReportExportLogEntry> offeredDesktopPdfs(const QList<ReportExportLogEntry> &log,
                                               const ReportPackUpdateWindow &window);

// Programme, site notes (not for a progress report draft), photo log (with
// photos) and progress, each only when its option exists and is enabled.
QStringList defaultReportPackSelection(const QList<ReportPackOptionInfo> &options, const ProjectActionItem &visit,
                                       bool hasPhotos);
// Both sharing buttons: not busy, something selected, and the progress report
// previewed when chosen.
bool reportPackSharingEnabled(bool busy, const QStringList &selection, bool previewed);

// The visit card's title: the title without a trailing " - " or " – " and a
// d/M/yy(yy) date; the whole title when nothing else is left.
QString visitCardTitle(const QString &title);

// ---- sharing
// -------------------------------------------------------------------------------------

// The archive's entry names: each file's name, a repeated one with " (2)", "
// (3)" … before ".pdf" (at the end when it has no ".pdf"), so no entry replaces
// another.
QStringList reportPackZipEntryNames(const QStringList &fileNames);
// "Week 12 report pack containing 2 PDFs."
QString reportPackZipShareText(const ProjectActionItem &visit, int fileCount);
// "Week 12", else the visit's title.
QString reportPackWeekLabel(const ProjectActionItem &visit);
// "Week 12 - 04/03/2026", or the date alone without a week number.
QString reportPackExportReference(const ProjectActionItem &visit);
// The backend's own address, "/functions/v1/client-report-pack" and the token
// as its only query.
QUrl clientReportPackLink(const QUrl &backendAddress, const QString &token);

inline constexpr auto zipShareFailedMessage = "The report pack could not be prepared or shared. Please try again.";
inline constexpr auto clientLinkFailedPrefix = "The client report link could not be created: ";
inline constexpr auto clientLinkLogFailedPrefix = "The client link is ready, but the report log could not be updated: ";
inline constexpr auto noWorkspaceMessage = "This project is not linked to a workspace.";
inline constexpr auto previewFirstMessage = "Answer the Progress Report questions and preview the PDF first.";
inline constexpr auto noProgrammeSnapshotMessage = "No programme snapshot exists for this visit.";
inline constexpr auto emptyPackMessage = "Select at least one report for the client pack.";

} // namespace pellorin::site
