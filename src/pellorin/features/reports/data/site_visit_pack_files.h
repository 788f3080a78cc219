#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/data/client_report_pack_repository.h"
#include "features/reports/data/site_visit_exports.h"
#include "features/reports/domain/desktop_photo_log.h"
#include "features/reports/domain/progress_report_pack.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The PDFs of a site visit's report pack: the adjusted programme of its snapshot, the meeting
// notes, the photo log and a progress summary of the visit alone, each named for the pack.
namespace pellorin::reports::site_visit_pack_files {

// One PDF of a pack: its key in client pack storage ("site-notes"), its title ("Site notes PDF",
// what the log records), its file name and bytes.
struct VisitPackFile {
    QString reportKey;
    QString title;
    QString fileName;
    QByteArray bytes;
};

// The pack's PDFs as the client report pack store takes them, in order.
QList<ClientReportPackFile> clientReportPackFiles(const QList<VisitPackFile> &files);

// "Adjusted programme", "Site meeting notes", "Photo log", "Progress report".
QString packLabel(site_visit_exports::VisitReportType type);
QString packReportKey(site_visit_exports::VisitReportType type);
QString packFileTitle(site_visit_exports::VisitReportType type);
// The second line of a type the visit does not have; empty for the others.
QString packUnavailableText(site_visit_exports::VisitReportType type);

// A name part safe in file names: unsafe characters made "-", spaces folded, hyphen runs made
// " - ", trailing dots and spaces dropped; "Pellorin" when nothing is left.
QString fileNameSafe(const QString &part);
// "Mill Lane Flats - Site meeting notes - Week 12 - 04-03-2025.pdf".
QString packFileName(const Project &project, const ProjectActionItem &visit, site_visit_exports::VisitReportType type);
// "Mill Lane Flats - Week 12 - Progress Report.zip" ("Site Visit" without a week).
QString packZipName(const Project &project, const ProjectActionItem &visit);
// "Week 12 - 04/03/2025", or the date alone.
QString packLogReference(const ProjectActionItem &visit);
// "Week 12", or the visit's title.
QString packWeekLabel(const ProjectActionItem &visit);
// How each pack file is logged.
PdfReportExport packFileExport(const VisitPackFile &file, const Project &project, const ProjectActionItem &visit);

// The image bytes of a photo's source: the text after the first comma (or all of it) as base64;
// none when it does not decode.
std::optional<QByteArray> bytesFromImageSource(const QString &source);
// The seven calendar days ending on the visit's day.
std::pair<QDate, QDate> progressPeriod(const ProjectActionItem &visit);
// The progress summary of a visit alone.
ProgressReportPack visitProgressPack(const QList<ProjectActionItem> &carried, const ProgrammeTitleDefaults &defaults,
                                     const QList<ProjectActionItem> &visitRecords,
                                     const QList<DesktopPhotoLogEntry> &photos, const QList<ProgrammeTask> &rows,
                                     const Project &project, const ProjectActionItem &visit);

// What building the files reaches outside itself.
struct VisitPackBuilders {
    std::function<QCoro::Task<Project>(Project)> latestProject;
    std::function<QCoro::Task<ProgrammeTitleDefaults>()> loadTitleDefaults;
    std::function<QCoro::Task<QByteArray>(ProgrammeReportOptions, ProgrammePageOrientation, ProgrammePageSize, Project,
                                          QList<ProgrammeTask>)>
        previewProgramme;
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem>, ProgrammeTitleDefaults, Project,
                                          QList<ProjectActionItem>)>
        buildPhotoLogPdf;
    std::function<QCoro::Task<QByteArray>(ProgressReportPack)> buildProgressPdf;
};

inline constexpr auto noProgrammeSnapshotMessage = "No programme snapshot exists for this visit.";

// The selected types' files in build order, one built after another from the project read anew;
// the first failure ends the build and reaches the caller.
QCoro::Task<QList<VisitPackFile>> buildVisitPackFiles(VisitPackBuilders builders, QList<ProjectActionItem> records,
                                                      Project project, ProjectActionItem visit,
                                                      QList<site_visit_exports::VisitReportType> selected);

} // namespace pellorin::reports::site_visit_pack_files
