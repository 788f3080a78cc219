#pragma once

#include "core/ports/port.h"
#include "features/reports/data/client_report_pack_repository.h"
#include "features/reports/domain/progress_report_pack.h"
#include "features/site/data/site_notes_port.h"
#include "features/site/domain/report_pack.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/capture_reports.h"
#include "model/records/domain/photo_log.h"
#include "model/records/domain/project_action_item.h"
#include "model/report_log/domain/report_export_log_entry.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

// Records of one kind gathered for one report: a day's diary, a survey, a snag
// list.
using SiteCaptureGroup = site::CaptureReportGroup;

// The snag list groups the report pack offers (owned by the snag and survey
// PDFs; bound in the composition root). While unbound the pack offers no snag
// lists.
using ReportPackSnagGroups = std::function<QList<SiteCaptureGroup>(QList<ProjectActionItem> records)>;
inline const Port<ReportPackSnagGroups> reportPackSnagGroupsPort =
    declarePort<ReportPackSnagGroups>("reportPackSnagGroupsPort");

// The client report pack store: whether it can take packs, and a new pack's
// share token (owned by the client report packs; bound in the composition
// root). While unbound no pack link is offered.
struct ClientReportPackStore {
    std::function<QCoro::Task<bool>()> packsAvailable;
    std::function<QCoro::Task<QString>(QList<reports::ClientReportPackFile> files, QString projectId, QString visitId,
                                       QString title, QString weekLabel, QString workspaceId)>
        createPack;
};
inline const Port<ClientReportPackStore> clientReportPackStorePort =
    declarePort<ClientReportPackStore>("clientReportPackStorePort");

// What the report pack reaches outside itself. The app binds it
// (containerReportPackServices); tests put fakes in. Every member answers a
// task of a plain coroutine.
struct ReportPackServices {
    std::shared_ptr<SiteNotesPort> notes; // records, report defaults, meeting notes PDF, export log

    // The programme rows saved with the visit (its own snapshot, else the
    // matching programme update).
    std::function<QList<ProgrammeTask>(Project, ProjectActionItem visit, QList<ProjectActionItem> records)>
        visitProgrammeRows;
    // The adjusted programme PDF of the visit; none when it has no saved rows.
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget *context, Project, ProjectActionItem visit,
                                                         QList<ProjectActionItem> records)>
        programmePdf;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> programmeStateJson;

    // The capture groups of the site records and their PDFs.
    std::function<QList<SiteCaptureGroup>(QList<ProjectActionItem> records)> diaryGroups;
    std::function<QList<SiteCaptureGroup>(QList<ProjectActionItem> records)> surveyGroups;
    std::function<QList<SiteCaptureGroup>(QList<ProjectActionItem> records)> snagGroups;
    std::function<QString(SiteCaptureGroup)> diaryTitle;
    std::function<QString(SiteCaptureGroup)> snagTitle;
    std::function<QList<ProjectActionItem>(QList<ProjectActionItem> records)> snagDrawingChoices;
    std::function<QList<ProjectActionItem>(QList<ProjectActionItem> records)> surveyDrawingChoices;
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> records, Project, QString title)> diaryPdf;
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> drawings, Project, QList<ProjectActionItem> records,
                                          QString title)>
        surveyPdf;
    std::function<QCoro::Task<QByteArray>(QList<ProjectActionItem> drawings, Project, QList<ProjectActionItem> records,
                                          QString title)>
        snagPdf;
    std::function<QCoro::Task<QByteArray>(Project, QList<site::PhotoLogEntry>, ProjectActionItem visit)> photoLogPdf;

    // The progress report.
    std::function<QCoro::Task<QByteArray>(reports::ProgressReportPack)> progressPdf;
    std::function<QCoro::Task<>(reports::ProgressReportPack)> previewProgress;
    // The questionnaire that completes a pack; none when dismissed.
    std::function<QCoro::Task<std::optional<reports::ProgressReportPack>>(QWidget *context,
                                                                          reports::ProgressReportPack)>
        questionnaire;
    std::function<QCoro::Task<>(int actual, int planned, QString projectId, QDateTime reportedAt)> saveProgressSnapshot;

    // The report export log of the project, each entry with the bytes kept here.
    std::function<QCoro::Task<QList<ReportExportLogEntry>>(QString projectId)> exportLog;

    // The client report pack store: whether it can take packs, and a new pack's
    // share token.
    std::function<QCoro::Task<bool>()> packsAvailable;
    std::function<QCoro::Task<QString>(QList<reports::ClientReportPackFile> files, QString projectId, QString visitId,
                                       QString title, QString weekLabel, QString workspaceId)>
        createPack;
    QUrl backendAddress;

    // The save panel (answers whether a file was written), the clipboard and the
    // review link share (answers whether the text reached the clipboard).
    std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName, QString contentType)> saveFile;
    std::function<bool(QString text)> copyToClipboard;
    std::function<QCoro::Task<bool>(QWidget *context, QString subject, QString text)> shareLink;
};

// The app's binding over `container`.
std::shared_ptr<ReportPackServices> containerReportPackServices(state::ProviderContainer &container,
                                                                std::shared_ptr<SiteNotesPort> notes);

// One choice of the sheet and how its PDF is made from the selection at the
// time.
struct ReportPackOption {
    site::ReportPackOptionInfo info;
    std::function<QCoro::Task<QByteArray>(QStringList selection)> build;
};

// Answers the sheet's previewed pack when asked.
using PreviewedPackGetter = std::function<std::optional<reports::ProgressReportPack>()>;

// Everything a pack of one visit works on.
struct ReportPackSubject {
    QList<ProjectActionItem> records;  // all of the project's
    QList<site::PhotoLogEntry> photos; // the visit's
    Project project;
    ProjectActionItem visit;
};

// The full progress report of the visit for the period (the default one without dates).
QCoro::Task<reports::ProgressReportPack> buildFullProgressReportPack(std::shared_ptr<ReportPackServices> services,
                                                                     ReportPackSubject subject, QStringList selection,
                                                                     std::optional<QDate> start = std::nullopt,
                                                                     std::optional<QDate> end = std::nullopt);

// The option list: the four fixed choices, then the diary, survey and snag
// groups and the saved desktop PDFs of the visit's update window. A failure to
// load them reaches the caller.
QCoro::Task<QList<ReportPackOption>> reportPackOptions(std::shared_ptr<ReportPackServices> services, QWidget *context,
                                                       ReportPackSubject subject, PreviewedPackGetter previewed);

// The PDFs of the selected, enabled options in option order, built one after another; the first
// builder error ends it.
QCoro::Task<QList<reports::ClientReportPackFile>> buildClientReportPackFiles(QList<ReportPackOption> options,
                                                                             QStringList selection);
// The archive of the files, one entry each in order, repeated names kept apart.
QByteArray reportPackZip(const QList<reports::ClientReportPackFile> &files);

// Logs each file that is not a saved desktop PDF in the project's report export log, in order.
QCoro::Task<> recordReportPackExports(std::shared_ptr<ReportPackServices> services,
                                      QList<reports::ClientReportPackFile> files, QList<ReportPackOption> options,
                                      Project project, ProjectActionItem visit);
// With "progress" selected: the programme position of the previewed pack (else one built now) is kept
// as the project's latest progress snapshot.
QCoro::Task<> saveReportPackProgressSnapshot(std::shared_ptr<ReportPackServices> services, ReportPackSubject subject,
                                             std::optional<reports::ProgressReportPack> previewed,
                                             QStringList selection);

// "Share report pack as ZIP": builds the files, saves the archive through the
// save panel, then logs and keeps the snapshot. Answers whether a file was
// written (a cancelled panel logs nothing).
QCoro::Task<bool> shareReportPackZip(std::shared_ptr<ReportPackServices> services, ReportPackSubject subject,
                                     QList<ReportPackOption> options, QStringList selection,
                                     std::optional<reports::ProgressReportPack> previewed);

// What a client link action answers: the link, and the failure of a step after
// the pack was created.
struct ClientReportPackLinkResult {
    QString link;
    std::optional<QString> laterFailure;
};
// "Create public client link": builds the files, asks the store for a pack and
// makes its link. A failure before the store answered throws; once the pack
// exists, a logging or snapshot failure is answered with the link so the pack
// is never published twice.
QCoro::Task<ClientReportPackLinkResult> createClientReportPack(std::shared_ptr<ReportPackServices> services,
                                                               ReportPackSubject subject,
                                                               QList<ReportPackOption> options, QStringList selection,
                                                               std::optional<reports::ProgressReportPack> previewed);

} // namespace pellorin::site
