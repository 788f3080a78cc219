/*
 * Offers the reports that can go into a visit's client pack, builds the chosen ones, and delivers
 * them as a saved zip or a published link. Each option pairs a description with a deferred build
 * function, so listing options makes no new PDF. Delivery builds the selected files first, hands
 * them over, and only then writes the export records and the progress snapshot. The outside world
 * is reached through a shared services struct, which is filled here from the app's container and
 * kept alive by the coroutines that hold it.
 */
#include "features/site/data/report_pack_service.h"

#include "archive/zip_archive.h"
#include "core/config/app_config.h"
#include "core/errors/app_error.h"
#include "core/platform/file_download.h"
#include "core/session/auth_state.h"
#include "core/session/backend_client_provider.h"
#include "features/reports/data/progress_report_draft_providers.h"
#include "features/reports/data/progress_report_pdf_service.h"
#include "features/site/data/photo_log_pdf.h"
#include "features/site/data/site_programme_pdf.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/domain/programme_progress.h"
#include "model/records/data/site_record_pdfs.h"
#include "model/records/data/snag_list_ports.h"
#include "model/records/domain/programme_snapshots.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_diary.h"
#include "model/records/domain/site_drawings.h"
#include "model/records/domain/site_pdf_names.h"
#include "model/records/domain/site_reports.h"
#include "model/records/domain/site_snag_record.h"
#include "model/records/domain/site_survey.h"
#include "model/report_log/data/report_export_log.h"
#include "model/report_log/data/report_log_providers.h"
#include "shared/kit/review_link_share.h"
#include "state/container.h"

#include <QCborArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonObject>
#include <QPointer>

namespace pellorin::site {

namespace {

using PackContainer = QPointer<state::ProviderContainer>;

// ---- option builders (plain coroutines: what they need comes as parameters)
// ----------------------

QCoro::Task<QByteArray> programmeOptionPdf(std::shared_ptr<ReportPackServices> services, QPointer<QWidget> context,
                                           ReportPackSubject subject) {
    // The widget is looked up only now, when the option is built, which can be long after the
    // options were listed. If it has been destroyed meanwhile, the QPointer gives null instead of
    // a dangling pointer.
    auto printing = services->programmePdf(context.data(), subject.project, subject.visit, subject.records);
    const std::optional<QByteArray> bytes = co_await std::move(printing);
    // No result and an empty result are treated alike, so a programme without a snapshot ends the
    // build with a message and does not put an empty file in the pack.
    if (!bytes || bytes->isEmpty()) {
        throw AppError(QString::fromUtf8(site::noProgrammeSnapshotMessage));
    }
    co_return *bytes;
}

QCoro::Task<QByteArray> siteNotesOptionPdf(std::shared_ptr<ReportPackServices> services, ReportPackSubject subject) {
    auto loading = services->notes->reportDefaults(subject.project.workspaceId);
    const ProgrammeTitleDefaults defaults = co_await std::move(loading);
    // Carried-forward items and the visit's own report items are picked separately from the same
    // full record list, because the notes PDF takes them as two lists.
    const QList<ProjectActionItem> carried = site::carriedForwardItems(subject.records, subject.visit);
    const QList<ProjectActionItem> items = site::siteReportItems(subject.records, subject.visit);
    auto building = services->notes->buildSiteVisitNotesPdf(carried, defaults, items, subject.project, subject.visit);
    co_return co_await std::move(building);
}

QCoro::Task<QByteArray> photoLogOptionPdf(std::shared_ptr<ReportPackServices> services, ReportPackSubject subject) {
    // The visit itself is passed as the report that the photo log belongs to.
    auto building = services->photoLogPdf(subject.project, subject.photos, subject.visit);
    co_return co_await std::move(building);
}

QCoro::Task<QByteArray> progressOptionPdf(std::shared_ptr<ReportPackServices> services,
                                          std::optional<reports::ProgressReportPack> previewed) {
    // This option prints only a pack that has already been previewed. It never assembles one
    // itself, so without a preview the build fails with the message asking for one.
    if (!previewed) {
        throw AppError(QString::fromUtf8(site::previewFirstMessage));
    }
    auto building = services->progressPdf(*previewed);
    co_return co_await std::move(building);
}

QCoro::Task<QByteArray> diaryOptionPdf(std::shared_ptr<ReportPackServices> services, SiteCaptureGroup group,
                                       Project project) {
    // The title is worked out when the PDF is built, from the same group whose records are
    // printed.
    auto building = services->diaryPdf(group.records, project, services->diaryTitle(group));
    co_return co_await std::move(building);
}

// Unlike the diary and snag builders, this one receives its title from outside, so the PDF carries
// the same title as the option it was picked from.
QCoro::Task<QByteArray> surveyOptionPdf(std::shared_ptr<ReportPackServices> services, QList<ProjectActionItem> drawings,
                                        SiteCaptureGroup group, Project project, QString title) {
    auto building = services->surveyPdf(drawings, project, group.records, title);
    co_return co_await std::move(building);
}

QCoro::Task<QByteArray> snagOptionPdf(std::shared_ptr<ReportPackServices> services, QList<ProjectActionItem> drawings,
                                      SiteCaptureGroup group, Project project) {
    auto building = services->snagPdf(drawings, project, group.records, services->snagTitle(group));
    co_return co_await std::move(building);
}

// Wraps bytes that already exist in a task, so a stored PDF fits the same build signature as the
// reports that have to be made.
QCoro::Task<QByteArray> storedBytes(QByteArray bytes) { co_return bytes; }

// Returns the first option with this key, or null when there is none. The pointer refers into the
// caller's list, so it is valid only while that list exists and is not changed.
const ReportPackOption *optionOf(const QList<ReportPackOption> &options, const QString &key) {
    for (const ReportPackOption &option : options) {
        if (option.info.key == key) {
            return &option;
        }
    }
    return nullptr;
}

// ---- the visit's programme
// --------------------------------------------------------------------

// The visit's snapshot (its own, else the programme update filed for it)
// printed as the site app prints the programme; none without one.
QCoro::Task<std::optional<QByteArray>> printVisitProgramme(SiteProgrammePrintServices print, QPointer<QWidget> context,
                                                           Project project, ProjectActionItem visit,
                                                           QList<ProjectActionItem> records) {
    // The source may be empty here. It is passed on as it is, and an empty answer from the printer
    // is turned into an error later by programmeOptionPdf.
    const std::optional<ProjectActionItem> source = site::programmeSnapshotSourceForReport(visit, records);
    co_return co_await printMobileProgrammeReport(print, context, project, QMap<QString, int>(), false, visit, source);
}

// Without the client report pack store there are no packs, so the link button
// stays hidden.
QCoro::Task<bool> noPackStore() { co_return false; }

QCoro::Task<QString> packStoreUnbound(QList<reports::ClientReportPackFile>, QString, QString, QString, QString,
                                      QString) {
    // The co_return below is never reached, but it makes this function a coroutine. The error is
    // therefore stored in the task and thrown where the task is awaited, as with a real store's
    // failure, and not at the call.
    throw UnboundPortError(clientReportPackStorePort.name());
    co_return QString();
}

// The record documents of the container, read when a PDF is made.
QCoro::Task<QByteArray> diaryPdfOf(PackContainer container, QList<ProjectActionItem> records, Project project,
                                   QString title) {
    // The services can outlive the container, so the guarded pointer is checked at the time of
    // use. The survey, snag and download functions below do the same.
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // The builder is copied into a local, so it stays alive in the coroutine frame while its task
    // is awaited, whatever happens to the container in the meantime.
    const auto build = container->read(siteRecordPdfBuildersPort).dailySiteDiary;
    co_return co_await build(std::move(records), std::move(project), std::move(title));
}

QCoro::Task<QByteArray> surveyPdfOf(PackContainer container, QList<ProjectActionItem> drawings, Project project,
                                    QList<ProjectActionItem> records, QString title) {
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    const auto build = container->read(siteRecordPdfBuildersPort).siteSurvey;
    co_return co_await build(std::move(drawings), std::move(project), std::move(records), std::move(title));
}

QCoro::Task<QByteArray> snagPdfOf(PackContainer container, QList<ProjectActionItem> drawings, Project project,
                                  QList<ProjectActionItem> records, QString title) {
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    const auto build = container->read(snagListPdfBuilderPort);
    co_return co_await build(std::move(drawings), std::move(project), std::move(records), std::move(title));
}

QCoro::Task<bool> saveThroughDownloads(PackContainer container, QByteArray bytes, QString fileName,
                                       QString contentType) {
    if (!container) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // The chooser is read before the first suspension, while the container is known to exist.
    // After that the download no longer needs the container.
    SaveLocationChooser choose = container->read(downloadSaveLocationPort);
    co_return co_await downloadBinaryFile(std::move(choose), std::move(bytes), std::move(fileName),
                                          std::move(contentType));
}

// ---- the app's services
// --------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> programmeStateOf(PackContainer container, QString projectId) {
    // A missing container and a missing storage both mean that there is no stored state. The full
    // progress report is still assembled in that case, so this is not an error, unlike saving a
    // snapshot below.
    auto storage = container ? container->read(programmeStateStorageProvider) : nullptr;
    if (!storage) {
        co_return std::nullopt;
    }
    co_return co_await storage->loadProgrammeStateJson(projectId);
}

QCoro::Task<> saveSnapshotOf(PackContainer container, int actual, int planned, QString projectId,
                             QDateTime reportedAt) {
    const std::shared_ptr<reports::ProgressReportDraftStorage> storage =
        container ? container->read(reports::progressReportDraftStorageProvider) : nullptr;
    // Saving has no harmless fallback: returning quietly would let the caller believe that the
    // snapshot had been stored, so a missing storage is thrown.
    if (!storage) {
        throw AppError(QStringLiteral("The progress snapshot could not be saved "
                                      "without a connection to the server."));
    }
    co_await storage->saveLatestProgressReportSnapshot(actual, planned, projectId, reportedAt);
}

// Takes the pack by value, so the coroutine frame owns it for as long as the preview is awaited.
QCoro::Task<> previewOf(reports::ProgressReportPack pack) {
    co_await reports::ProgressReportPdfService::previewProgressReport(pack);
}

QCoro::Task<bool> shareThroughKit(QPointer<QWidget> context, QString subject, QString text) {
    // Only the clipboard part of the share result is passed on, because that is what the service's
    // bool answers.
    const ExternalReviewLinkShareResult result = co_await shareExternalReviewLink(context.data(), subject, text);
    co_return result.copiedToClipboard;
}

} // namespace

namespace {
// Filters without sorting, so diary entries reach the grouping in the order the records were
// given.
QList<ProjectActionItem> diaryEntriesOf(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> entries;
    std::copy_if(records.cbegin(), records.cend(), std::back_inserter(entries), records::isDailyDiaryItem);
    return entries;
}

// Survey items newest created first, as the survey screen hands them to the
// grouping.
QList<ProjectActionItem> surveyItemsOf(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> items;
    std::copy_if(records.cbegin(), records.cend(), std::back_inserter(items), records::isSiteSurveyItem);
    // A stable sort keeps the given order for equal times: items created at 09:00, 11:00 and 11:00
    // come out as the two 11:00 items in their original order, then the 09:00 one.
    std::stable_sort(items.begin(), items.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt > b.createdAt; });
    return items;
}

QList<ProjectActionItem> drawingRecordsOf(const QList<site::MobileSnagDrawing> &drawings) {
    QList<ProjectActionItem> out;
    out.reserve(drawings.size());
    for (const site::MobileSnagDrawing &drawing : drawings) {
        out.append(drawing.record);
    }
    return out;
}
} // namespace

// Some bindings are fixed here and others are looked up per call. The snag groups, the pack store
// and the backend address are read once, so a later rebinding does not reach services already
// made. The record PDF builders, the programme and snapshot storages and the download chooser are
// read from the container each time they are needed.
std::shared_ptr<ReportPackServices> containerReportPackServices(state::ProviderContainer &container,
                                                                std::shared_ptr<SiteNotesPort> notes) {
    // The lambdas below copy this guarded pointer and not the reference, so they find null once
    // the container is gone.
    PackContainer at(&container);
    auto services = std::make_shared<ReportPackServices>();
    services->notes = notes;
    // The visit's programme: its snapshot's rows, printed as the site app prints
    // the programme.
    services->visitProgrammeRows = site::savedProgrammeRowsOfVisit;
    const SiteProgrammePrintServices print = containerSiteProgrammePrintServices(container, notes);
    // The raw widget pointer is wrapped before the coroutine starts, so that the widget may be
    // destroyed while the programme is being printed.
    services->programmePdf = [print](QWidget *context, Project project, ProjectActionItem visit,
                                     QList<ProjectActionItem> records) {
        return printVisitProgramme(print, QPointer<QWidget>(context), std::move(project), std::move(visit),
                                   std::move(records));
    };
    services->programmeStateJson = [at](QString projectId) { return programmeStateOf(at, std::move(projectId)); };
    // The diary and survey reports as their screens group them.
    services->diaryGroups = [](QList<ProjectActionItem> records) {
        return site::mobileDailyDiaryReportGroups(diaryEntriesOf(records));
    };
    services->surveyGroups = [](QList<ProjectActionItem> records) {
        return site::mobileSiteSurveyReportGroups(surveyItemsOf(records));
    };
    // The snag lists are offered once their groups are bound; their titles and
    // drawing choices are the capture screens' own.
    services->snagGroups = boundPort(container, reportPackSnagGroupsPort).value_or([](QList<ProjectActionItem>) {
        return QList<SiteCaptureGroup>();
    });
    services->diaryTitle = [](SiteCaptureGroup group) { return site::mobileDailyDiaryReportTitle(group); };
    services->snagTitle = [](SiteCaptureGroup group) {
        return records::mobileSnagReportTitle({group.key, group.title, {}, group.date, group.records});
    };
    services->snagDrawingChoices = [](QList<ProjectActionItem> records) {
        return drawingRecordsOf(site::mobileSelectableSnagDrawings(records));
    };
    services->surveyDrawingChoices = [](QList<ProjectActionItem> records) {
        return drawingRecordsOf(site::mobileSelectableSiteSurveyDrawings(records));
    };
    services->diaryPdf = [at](QList<ProjectActionItem> records, Project project, QString title) {
        return diaryPdfOf(at, std::move(records), std::move(project), std::move(title));
    };
    services->surveyPdf = [at](QList<ProjectActionItem> drawings, Project project, QList<ProjectActionItem> records,
                               QString title) {
        return surveyPdfOf(at, std::move(drawings), std::move(project), std::move(records), std::move(title));
    };
    services->snagPdf = [at](QList<ProjectActionItem> drawings, Project project, QList<ProjectActionItem> records,
                             QString title) {
        return snagPdfOf(at, std::move(drawings), std::move(project), std::move(records), std::move(title));
    };
    // The lambda holds its own share of the notes port, which keeps the port alive as long as
    // these services. No builder is given, so the shared photo log builder is used.
    services->photoLogPdf = [notes](Project project, QList<site::PhotoLogEntry> photos, ProjectActionItem visit) {
        return buildPhotoLogPdfOfEntries(notes, std::move(project), std::move(photos), std::move(visit));
    };
    services->progressPdf = [](reports::ProgressReportPack pack) {
        return reports::ProgressReportPdfService::buildProgressReportPdf(std::move(pack));
    };
    services->previewProgress = previewOf;
    // The questionnaire is a sheet: openSiteReportPack puts it in, from the
    // presentation layer.
    services->saveProgressSnapshot = [at](int actual, int planned, QString projectId, QDateTime reportedAt) {
        return saveSnapshotOf(at, actual, planned, std::move(projectId), std::move(reportedAt));
    };
    services->exportLog = [at](QString projectId) {
        return loadReportExportLog(reportExportRemoteOf(at), std::move(projectId));
    };
    // Both functions come from the same source, either the bound store or the two stand-alone
    // fallbacks, so the answer about availability always matches what creating a pack will do.
    if (const std::optional<ClientReportPackStore> store = boundPort(container, clientReportPackStorePort)) {
        services->packsAvailable = store->packsAvailable;
        services->createPack = store->createPack;
    } else {
        services->packsAvailable = noPackStore;
        services->createPack = packStoreUnbound;
    }
    // The link names the backend this app talks to: the client's own address, the
    // built one before start-up made a client.
    backend::BackendClient *client = container.read(backendClientProvider);
    // Stored as a value, so building a link later does not touch the client.
    services->backendAddress = client ? client->url() : QUrl(AppConfig::built().backendUrl);
    services->saveFile = [at](QByteArray bytes, QString fileName, QString contentType) {
        return saveThroughDownloads(at, std::move(bytes), std::move(fileName), std::move(contentType));
    };
    services->copyToClipboard = [](QString text) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        if (!clipboard) {
            return false;
        }
        clipboard->setText(text);
        // Setting the clipboard reports no failure of its own, so the text is read back and
        // compared. The answer is true only when the clipboard really holds the text.
        return clipboard->text() == text;
    };
    services->shareLink = [](QWidget *context, QString subject, QString text) {
        return shareThroughKit(QPointer<QWidget>(context), std::move(subject), std::move(text));
    };
    return services;
}

// Collects everything the full progress report needs and leaves the assembly to
// fullProgressReportPack. The parameters are copies held by the coroutine, so changes the caller
// makes during the two loads do not affect the result. Missing dates are passed on as missing.
QCoro::Task<reports::ProgressReportPack> buildFullProgressReportPack(std::shared_ptr<ReportPackServices> services,
                                                                     ReportPackSubject subject, QStringList selection,
                                                                     std::optional<QDate> start,
                                                                     std::optional<QDate> end) {
    site::FullProgressReportInputs inputs;
    inputs.programmeRows = services->visitProgrammeRows(subject.project, subject.visit, subject.records);
    auto loadingState = services->programmeStateJson(subject.project.id);
    inputs.programmeStateJson = co_await std::move(loadingState);
    auto loadingDefaults = services->notes->reportDefaults(subject.project.workspaceId);
    inputs.defaults = co_await std::move(loadingDefaults);
    inputs.records = subject.records;
    inputs.photos = subject.photos;
    inputs.project = subject.project;
    inputs.visit = subject.visit;
    inputs.selectedKeys = selection;
    inputs.reportStartDate = start;
    inputs.reportEndDate = end;
    // Taken after both loads have finished, so it marks when the pack was put together and not
    // when it was asked for.
    inputs.generatedAt = QDateTime::currentDateTime();
    co_return site::fullProgressReportPack(inputs);
}

// Lists the four fixed reports, then the diary, survey and snag groups inside the update window,
// then the saved desktop PDFs. This is also the order of the files in the finished pack. Each
// build lambda captures copies and passes them by value into a coroutine, so a build keeps working
// after this function has ended, even if the option list is dropped while it is suspended.
QCoro::Task<QList<ReportPackOption>> reportPackOptions(std::shared_ptr<ReportPackServices> services, QWidget *context,
                                                       ReportPackSubject subject, PreviewedPackGetter previewed) {
    // Guarded before the first await, because the widget can be closed while the export log loads.
    const QPointer<QWidget> at(context);
    const Project project = subject.project;
    const ProjectActionItem visit = subject.visit;
    const bool hasRows = !services->visitProgrammeRows(project, visit, subject.records).isEmpty();
    auto loadingLog = services->exportLog(project.id);
    const QList<ReportExportLogEntry> log = co_await std::move(loadingLog);

    QList<ReportPackOption> options;
    // The builders below are attached by position, so this list must hold at least four entries in
    // the order programme, site notes, photo log, progress. Reordering it there without changing
    // the indexes here would put a builder under another report's title.
    const QList<site::ReportPackOptionInfo> fixed =
        site::fixedReportPackOptions(project, visit, hasRows, int(subject.photos.size()));
    options.append(
        {fixed[0], [services, at, subject](QStringList) { return programmeOptionPdf(services, at, subject); }});
    options.append({fixed[1], [services, subject](QStringList) { return siteNotesOptionPdf(services, subject); }});
    options.append({fixed[2], [services, subject](QStringList) { return photoLogOptionPdf(services, subject); }});
    // The getter is called when the PDF is built and not now, so a preview made after the options
    // were listed is still found.
    options.append({fixed[3], [services, previewed](QStringList) { return progressOptionPdf(services, previewed()); }});

    const site::ReportPackUpdateWindow window = site::reportPackUpdateWindow(subject.records, visit);
    // A group counts by its date at local midnight, whatever the time of its records: one dated 12
    // March is tested as 12 March 00:00. Groups without a valid date are left out, since they
    // cannot be placed in the window. Capturing by reference is fine because the lambda is used
    // only inside this function, with no await after it.
    const auto inWindow = [&](const SiteCaptureGroup &group) {
        return group.date.isValid() && window.contains(Instant::fromDateTime(QDateTime(group.date, QTime(0, 0))));
    };
    for (const SiteCaptureGroup &group : services->diaryGroups(subject.records)) {
        if (inWindow(group)) {
            options.append(
                {site::captureGroupReportPackOption(project, visit, QStringLiteral("diary-"), group.key, group.title,
                                                    group.date, QStringLiteral("Live Daily Site Diary PDF")),
                 [services, group, project](QStringList) { return diaryOptionPdf(services, group, project); }});
        }
    }
    // Worked out once from all the subject's records, not only those in the window, and shared by
    // the survey options. Copying the list into each lambda is cheap because QList shares its data
    // until it is changed.
    const QList<ProjectActionItem> surveyDrawings = services->surveyDrawingChoices(subject.records);
    for (const SiteCaptureGroup &group : services->surveyGroups(subject.records)) {
        if (inWindow(group)) {
            const site::ReportPackOptionInfo info =
                site::captureGroupReportPackOption(project, visit, QStringLiteral("survey-"), group.key, group.title,
                                                   group.date, QStringLiteral("Live Site Survey PDF"));
            // Copied out of the option so that the PDF is built under the title shown in the list.
            const QString title = info.title;
            options.append({info, [services, surveyDrawings, group, project, title](QStringList) {
                                return surveyOptionPdf(services, surveyDrawings, group, project, title);
                            }});
        }
    }
    const QList<ProjectActionItem> snagDrawings = services->snagDrawingChoices(subject.records);
    for (const SiteCaptureGroup &group : services->snagGroups(subject.records)) {
        if (inWindow(group)) {
            options.append(
                {site::captureGroupReportPackOption(project, visit, QStringLiteral("snag-"), group.key, group.title,
                                                    group.date, QStringLiteral("Live Snag List PDF")),
                 [services, snagDrawings, group, project](QStringList) {
                     // The snag title is not captured here. snagOptionPdf asks the services for it
                     // when the PDF is built.
                     return snagOptionPdf(services, snagDrawings, group, project);
                 }});
        }
    }
    for (const ReportExportLogEntry &entry : site::offeredDesktopPdfs(log, window)) {
        // The stored copy is taken from the log entry now, so building this option later neither
        // loads nor prints anything.
        const QByteArray bytes = entry.pdfCopy().value_or(QByteArray());
        options.append({site::savedDesktopReportPackOption(project, visit, entry),
                        [bytes](QStringList) { return storedBytes(bytes); }});
    }
    co_return options;
}

// Files follow the order of the options, not of the selection: with options A, B and C and the
// selection C, A, the result is A, C. An empty selection gives no files, and selected keys that
// match no option are ignored. Builds run one after another, and the first one that throws ends
// the whole call, so a partial pack is never returned.
QCoro::Task<QList<reports::ClientReportPackFile>> buildClientReportPackFiles(QList<ReportPackOption> options,
                                                                             QStringList selection) {
    QList<reports::ClientReportPackFile> files;
    for (const ReportPackOption &option : options) {
        // A disabled option is skipped even if its key is still selected.
        if (!option.info.enabled || !selection.contains(option.info.key)) {
            continue;
        }
        // The option list is a parameter held by this coroutine, so the loop's reference stays
        // valid while the build is awaited.
        auto building = option.build(selection);
        QByteArray bytes = co_await std::move(building);
        // The option's key travels with the file as its report key, which is how
        // recordReportPackExports finds the option again.
        files.append({option.info.key, option.info.title, option.info.fileName, std::move(bytes)});
    }
    co_return files;
}

QByteArray reportPackZip(const QList<reports::ClientReportPackFile> &files) {
    QStringList names;
    for (const reports::ClientReportPackFile &file : files) {
        names.append(file.fileName);
    }
    // The names are worked out for the whole list at once. The loop below pairs them with the
    // files by index, so there must be one entry name per file, in the same order.
    const QStringList entryNames = site::reportPackZipEntryNames(names);
    QList<archive::ZipEntry> entries;
    for (qsizetype i = 0; i < files.size(); ++i) {
        entries.append({entryNames[i], files[i].bytes});
    }
    return archive::writeZip(entries);
}

// Records the files one at a time after delivery. An exception stops the loop, leaving the files
// before it recorded and the later ones not.
QCoro::Task<> recordReportPackExports(std::shared_ptr<ReportPackServices> services,
                                      QList<reports::ClientReportPackFile> files, QList<ReportPackOption> options,
                                      Project project, ProjectActionItem visit) {
    const QString reference = site::reportPackExportReference(visit);
    for (const reports::ClientReportPackFile &file : files) {
        const ReportPackOption *option = optionOf(options, file.reportKey);
        // Saved desktop PDFs were offered from the export log to begin with, so recording them
        // here would log the same report a second time. A file whose key matches no option is
        // skipped too, as there is no title to record.
        if (!option || option->info.savedDesktopPdf) {
            continue;
        }
        auto logging =
            services->notes->recordPdfReportExport(file.bytes, file.fileName, project.clientName, project.id, reference,
                                                   option->info.title, option->info.title, project.workspaceId);
        co_await std::move(logging);
    }
}

QCoro::Task<> saveReportPackProgressSnapshot(std::shared_ptr<ReportPackServices> services, ReportPackSubject subject,
                                             std::optional<reports::ProgressReportPack> previewed,
                                             QStringList selection) {
    // Without the progress report in the selection there is nothing to save, and returning here
    // also avoids the loads needed to build a pack.
    if (!selection.contains(QString::fromUtf8(site::progressOptionKey))) {
        co_return;
    }
    reports::ProgressReportPack pack;
    // The previewed pack comes first, because it is the one the progress PDF is printed from, so
    // the saved figures match that report. The fallback assembles a pack without chosen report
    // dates.
    if (previewed) {
        pack = *previewed;
    } else {
        auto building = buildFullProgressReportPack(services, subject, selection);
        pack = co_await std::move(building);
    }
    // Progress is measured at the start of the report's end date, and the same moment is saved as
    // the reporting time. For an end date of 14 March both are the first moment of 14 March, so
    // progress planned for later that day is not yet due.
    const ProgrammeProgressPosition position =
        programmeProgressPosition(pack.programmeTasks, pack.reportEndDate.startOfDay());
    auto saving = services->saveProgressSnapshot(position.actual, position.planned, subject.project.id,
                                                 pack.reportEndDate.startOfDay());
    co_await std::move(saving);
}

// Returns true only after the zip is saved and both the export records and the snapshot have been
// written. A failure in any step is thrown to the caller, including one that comes after the file
// was saved.
QCoro::Task<bool> shareReportPackZip(std::shared_ptr<ReportPackServices> services, ReportPackSubject subject,
                                     QList<ReportPackOption> options, QStringList selection,
                                     std::optional<reports::ProgressReportPack> previewed) {
    auto building = buildClientReportPackFiles(options, selection);
    const QList<reports::ClientReportPackFile> files = co_await std::move(building);
    const QByteArray zip = reportPackZip(files);
    auto saving = services->saveFile(zip, site::clientZipFileName(subject.project, subject.visit),
                                     QStringLiteral("application/zip"));
    const bool saved = co_await std::move(saving);
    // A save that answers false delivered nothing, so no export is recorded and no snapshot is
    // stored.
    if (!saved) {
        co_return false;
    }
    auto logging = recordReportPackExports(services, files, options, subject.project, subject.visit);
    co_await std::move(logging);
    auto snapshot = saveReportPackProgressSnapshot(services, subject, previewed, selection);
    co_await std::move(snapshot);
    co_return true;
}

// All files are built before anything is published, so a report that fails to build leaves no
// public pack behind. Once the pack exists, later failures come back in the result together with
// the link.
QCoro::Task<ClientReportPackLinkResult> createClientReportPack(std::shared_ptr<ReportPackServices> services,
                                                               ReportPackSubject subject,
                                                               QList<ReportPackOption> options, QStringList selection,
                                                               std::optional<reports::ProgressReportPack> previewed) {
    auto building = buildClientReportPackFiles(options, selection);
    const QList<reports::ClientReportPackFile> files = co_await std::move(building);
    // A missing, empty or blank workspace id all end up empty and are refused before publishing.
    // An id with spaces around it is used trimmed, so " ws1 " is sent as "ws1".
    const QString workspaceId = subject.project.workspaceId.value_or(QString()).trimmed();
    if (workspaceId.isEmpty()) {
        throw AppError(QString::fromUtf8(site::noWorkspaceMessage));
    }
    // The five arguments after the files are all texts, so the compiler will not notice if two are
    // swapped. Their order must match the store's createPack.
    auto creating = services->createPack(files, subject.project.id, subject.visit.id, subject.visit.title,
                                         site::reportPackWeekLabel(subject.visit), workspaceId);
    const QString token = co_await std::move(creating);
    ClientReportPackLinkResult result;
    // Full encoding turns spaces and non-ASCII characters into percent codes, so the link stays in
    // one piece when pasted into a message. It is set before the try block so that the catch
    // cannot lose it.
    result.link = site::clientReportPackLink(services->backendAddress, token).toString(QUrl::FullyEncoded);
    // The pack is public now: what fails from here on is reported with the link,
    // never as a pack that was not created (a retry would publish a second one).
    try {
        auto logging = recordReportPackExports(services, files, options, subject.project, subject.visit);
        co_await std::move(logging);
        auto snapshot = saveReportPackProgressSnapshot(services, subject, previewed, selection);
        co_await std::move(snapshot);
    } catch (const std::exception &error) {
        // Only the first failure is kept, because it ends the block: if recording the second of
        // three files throws, the third is not recorded and the snapshot is not saved, but the
        // caller still gets the link.
        result.laterFailure = failureMessage(error);
    }
    co_return result;
}

} // namespace pellorin::site
