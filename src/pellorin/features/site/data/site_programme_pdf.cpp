/*
 * Prints a project's programme as a PDF for the site app and, on request, hands it to a preview.
 * The task rows are loaded first, from a saved snapshot or the live programme, and overlaid with
 * the caller's progress figures. Title defaults and the working calendar then shape the options
 * given to the print service. Everything external comes in as a set of functions, which the
 * container version fills except for the preview. Failures pass to the awaiting caller, apart from
 * the calendar's live read, which falls back to the device's copy.
 */
#include "features/site/data/site_programme_pdf.h"

#include "features/site/data/site_logging.h"
#include "features/site/data/site_notes_port.h"
#include "features/site/domain/site_programme_print.h"
#include "model/programme/data/print/programme_pdf_service.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/data/programme_state_storage.h"
#include "model/records/domain/site_pdf_names.h"
#include "shared/kit/transient_message.h"
#include "state/container.h"

namespace pellorin::site {

namespace programme_pdf {
namespace {

// The container is held weakly and looked up when the read starts; once it is gone, the answer is
// simply no text.
QCoro::Task<std::optional<QString>> load(QPointer<state::ProviderContainer> container, QString projectId) {
    const std::shared_ptr<ProgrammeStateStorage> storage =
        container ? container->read(programmeStateStorageProvider) : nullptr;
    if (!storage) {
        co_return std::nullopt;
    }
    co_return co_await storage->loadProgrammeStateJson(projectId);
}

QCoro::Task<QByteArray> build(ProgrammeReportOptions options, ProgrammePageOrientation orientation,
                              ProgrammePageSize size, Project project, QList<ProgrammeTask> tasks) {
    // Lives in the coroutine frame, so the printer outlasts the build it is awaited for.
    const ProgrammePdfService printer;
    co_return co_await printer.build(options, orientation, size, project, tasks);
}

// The project's calendar: of the live text, else the device's copy, else the
// default one.
QCoro::Task<ProgrammeWorkingCalendar> calendar(SiteProgrammePrintServices services, QString projectId) {
    std::optional<QString> text;
    try {
        text = co_await services.loadState(projectId);
    } catch (const std::exception &error) {
        qCWarning(lcSite) << "the programme calendar is read from the device's copy:" << error.what();
    }
    // Covers a live read that failed as well as one that answered with nothing or only white
    // space.
    if ((!text || text->trimmed().isEmpty()) && services.cachedState) {
        text = services.cachedState(projectId);
    }
    co_return ProgrammeWorkingCalendar::fromStateJson(text);
}

} // namespace
} // namespace programme_pdf

SiteProgrammePrintServices containerSiteProgrammePrintServices(state::ProviderContainer &container,
                                                               std::shared_ptr<SiteNotesPort> notes) {
    QPointer<state::ProviderContainer> at(&container);
    SiteProgrammePrintServices services;
    services.loadState = [at](QString projectId) { return programme_pdf::load(at, std::move(projectId)); };
    services.cachedState = [](QString projectId) {
        return ProgrammeStateStorage::readCachedProgrammeStateJson(projectId);
    };
    // Without a notes port the function stays empty, and the print uses the built-in title
    // defaults.
    if (notes) {
        services.reportDefaults = notes->reportDefaults;
    }
    services.build = programme_pdf::build;
    services.today = [] { return QDate::currentDate(); };
    return services;
}

QCoro::Task<std::optional<QByteArray>> printMobileProgrammeReport(SiteProgrammePrintServices services,
                                                                  QPointer<QWidget> parent, Project project,
                                                                  QMap<QString, int> actualByTaskId, bool preview,
                                                                  std::optional<ProjectActionItem> report,
                                                                  std::optional<ProjectActionItem> snapshotSource) {
    const QDate today = services.today ? services.today() : QDate::currentDate();
    // The snapshot source wins over the report when both are given. The report alone still decides
    // the last argument below: with one present, the live programme is not a substitute for a
    // missing snapshot.
    const std::optional<ProjectActionItem> source = snapshotSource ? snapshotSource : report;
    auto reading = site::loadMobileProgrammePdfTasks(services.loadState, project, today, source, !report.has_value());
    QList<ProgrammeTask> rows = co_await std::move(reading);
    for (ProgrammeTask &row : rows) {
        // Only rows named in the map change. With {"t4": 60}, row t4 prints at 60 percent and the
        // others keep their loaded progress; ids that match no row are ignored.
        const auto edited = actualByTaskId.constFind(row.id);
        if (edited != actualByTaskId.cend()) {
            row = row.withProgressPercentage(*edited);
        }
    }
    // Only a report without rows stops here. An empty programme without a report is still printed.
    if (rows.isEmpty() && report) {
        // The widget may have been closed or destroyed while the rows loaded, so both are checked
        // before showing a message over it.
        if (parent && parent->isVisible()) {
            showTransientMessage(parent, QString::fromUtf8(noSavedProgrammeSnapshotMessage));
        }
        co_return std::nullopt;
    }
    ProgrammeTitleDefaults defaults; // the built-in ones without a store of defaults
    if (services.reportDefaults) {
        auto loadingDefaults = services.reportDefaults(project.workspaceId);
        defaults = co_await std::move(loadingDefaults);
    }
    const ProgrammeWorkingCalendar calendar = co_await programme_pdf::calendar(services, project.id);
    const ProgrammePageSize size = programmePageSizeFromText(defaults.pageSize);
    const ProgrammePageOrientation orientation = programmePageOrientationFromText(defaults.orientation);
    const ProgrammeReportOptions options = site::siteProgrammeReportOptions(project, defaults, report, calendar);
    // Called without a check, unlike the optional services, so build must be set.
    auto building = services.build(options, orientation, size, project, rows);
    const QByteArray bytes = co_await std::move(building);
    // The preview is awaited before the bytes are returned, so the caller resumes only after it
    // completes. If no preview function is set, the request is skipped and the bytes are still
    // returned.
    if (preview && services.preview) {
        const pdfkit::PageFormat format = applyOrientation(orientation, programmePageFormat(size));
        auto previewing = services.preview(
            bytes, site::sitePdfSlug(project.projectName) + QStringLiteral("-programme.pdf"), project, format);
        co_await std::move(previewing);
    }
    co_return std::optional<QByteArray>(bytes);
}

} // namespace pellorin::site
