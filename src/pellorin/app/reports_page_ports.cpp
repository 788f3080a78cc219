/*
 * Gives the reports page its data sources, its PDF picker and its two report sheets by binding
 * four ports on the container. Three of the bindings capture a QPointer to the container instead
 * of a reference, so a closure kept by a screen finds null once the container has gone. The
 * coroutines look up storage and repositories through that pointer at the time of each call, not
 * at binding. Where the container or the backend is absent, the delay state and correspondence
 * calls throw an AppError.
 */
#include "app/reports_page_ports.h"

#include "core/errors/app_error.h"
#include "core/session/backend_client_provider.h"
#include "features/project_events/data/delay_logs_providers.h"
#include "features/project_events/data/legacy_delay_logs.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "features/reports/presentation/progress_report_options_sheet.h"
#include "features/reports/presentation/project_reports_sources.h"
#include "features/reports/presentation/weather_report_sheet.h"
#include "shared/kit/file_open_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>

namespace pellorin {

namespace {

using Scope = QPointer<state::ProviderContainer>;

// Scope and id are taken by value because the task can outlive the caller's variables; the copies
// live in the coroutine frame until it ends.
QCoro::Task<QList<reports::DelayLog>> reportDelayLogs(Scope scope, QString projectId) {
    if (!scope) {
        // A container that has gone counts as no delay logs, unlike the delay state read below,
        // which throws.
        co_return QList<reports::DelayLog>();
    }
    co_return co_await scope->future(project_events::delayLogsProvider(projectId));
}

QCoro::Task<std::optional<QString>> reportDelayState(Scope scope, QString projectId) {
    // The shared pointer stays in the coroutine frame, so the storage object is kept alive for the
    // whole of the awaited load.
    const std::shared_ptr<project_events::DelayEotStateStorage> storage =
        scope ? scope->read(project_events::delayEotStateStorageProvider) : nullptr;
    // One test covers both a container that has gone and a provider that gave no storage. An empty
    // optional can therefore only come from the storage itself, never from a missing backend.
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await storage->loadDelayEotStateJson(projectId);
}

// A plain function that never suspends, so a reference to the scope is enough. It is called inside
// the coroutines below, so its exception is held in their task and reaches whoever awaits it.
project_events::ProjectEventCorrespondenceRepository reportCorrespondence(const Scope &scope) {
    backend::BackendClient *client = scope ? scope->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return project_events::ProjectEventCorrespondenceRepository(*client);
}

QCoro::Task<QString> uploadReportCorrespondence(Scope scope, QByteArray bytes, QString folder, QString fileName,
                                                QString projectId) {
    // Held as a local of the coroutine, so the repository lives until the upload has finished.
    project_events::ProjectEventCorrespondenceRepository repository = reportCorrespondence(scope);
    co_return co_await repository.uploadPdf(std::move(bytes), std::move(folder), std::move(fileName),
                                            std::move(projectId));
}

QCoro::Task<QByteArray> downloadReportCorrespondence(Scope scope, QString storagePath, QString projectId) {
    project_events::ProjectEventCorrespondenceRepository repository = reportCorrespondence(scope);
    co_return co_await repository.downloadPdf(std::move(storagePath), std::move(projectId));
}

QCoro::Task<> deleteReportCorrespondence(Scope scope, QStringList storagePaths, QString projectId) {
    project_events::ProjectEventCorrespondenceRepository repository = reportCorrespondence(scope);
    co_await repository.deleteFiles(std::move(storagePaths), std::move(projectId));
}

// One PDF from disk with its whole contents; none when dismissed or unreadable.
QCoro::Task<std::optional<reports::PickedHandoverPdf>> pickHandoverPdfFromDisk() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The empty path is tested first because QDir reads an empty path as the working directory,
    // which would pass the exists() test.
    const QString start = !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
    const std::optional<QString> chosen =
        co_await chooseFileToOpen(QStringLiteral("Choose document PDF"), start, QStringLiteral("PDF files (*.pdf)"));
    if (!chosen) {
        co_return std::nullopt;
    }
    QFile file(*chosen);
    if (!file.open(QIODevice::ReadOnly)) {
        co_return std::nullopt;
    }
    // Only the last path component goes on as the name: a choice of /docs/Plan.pdf is handed over
    // as Plan.pdf with its bytes.
    co_return reports::PickedHandoverPdf{QFileInfo(*chosen).fileName(), file.readAll()};
}

// The weather sheet over the reads, log and review page of the container it was bound in.
QCoro::Task<std::optional<bool>> openWeatherReportSheet(Scope scope, QWidget *context,
                                                        reports::WeatherReportSheetInputs inputs) {
    // An ordinary function that passes on the sheet's own task, so no second coroutine frame is
    // made around it.
    return reports::showWeatherReportSheet(context, std::move(inputs.titleDefaults), std::move(inputs.project),
                                           std::move(inputs.workingCalendar), inputs.coldThresholdC,
                                           inputs.rainfallThresholdMm, inputs.windThresholdMph,
                                           reports::WeatherReportSheetServices::ofContainer(scope.data()));
}

// The progress report sheet over the PDF service, draft storage and log of the container it was
// bound in.
QCoro::Task<> openProgressReportSheet(Scope scope, QWidget *context, reports::ProgressReportSheetInputs inputs) {
    // Copied out before the call because the order in which arguments are evaluated is
    // unspecified: read beside std::move(inputs), the date could come from an object already moved
    // from.
    const std::optional<QDate> initialReportEndDate = inputs.initialReportEndDate;
    return reports::showProgressReportOptionsSheet(context, std::move(inputs), initialReportEndDate,
                                                   reports::ProgressReportSheetServices::ofContainer(scope.data()));
}

} // namespace

void bindReportsPagePorts(state::ProviderContainer &container) {
    bindPortWith(container, reports::projectReportSourcesPort, [](state::Ref &ref) {
        // Starts from what ProjectReportSources::of gives and replaces five members, the two delay
        // reads and the three correspondence calls. The others stay as they were.
        reports::ProjectReportSources sources = reports::ProjectReportSources::of(ref.container());
        // The ref serves only while the value is being built. The closures run later, so they keep
        // the guarded pointer.
        const Scope scope(&ref.container());
        sources.delayLogs = [scope](QString projectId) { return reportDelayLogs(scope, std::move(projectId)); };
        sources.loadDelayStateJson = [scope](QString projectId) {
            return reportDelayState(scope, std::move(projectId));
        };
        sources.uploadCorrespondencePdf = [scope](QByteArray bytes, QString folder, QString fileName,
                                                  QString projectId) {
            return uploadReportCorrespondence(scope, std::move(bytes), std::move(folder), std::move(fileName),
                                              std::move(projectId));
        };
        sources.downloadCorrespondencePdf = [scope](QString storagePath, QString projectId) {
            return downloadReportCorrespondence(scope, std::move(storagePath), std::move(projectId));
        };
        sources.deleteCorrespondenceFiles = [scope](QStringList storagePaths, QString projectId) {
            return deleteReportCorrespondence(scope, std::move(storagePaths), std::move(projectId));
        };
        return sources;
    });
    // The picker needs nothing from the container, so it is bound as a ready value and not through
    // a ref.
    bindPort(container, reports::handoverPdfPickerPort, reports::HandoverPdfPicker(pickHandoverPdfFromDisk));
    bindPortWith(container, reports::progressReportOptionsSheetPort, [](state::Ref &ref) {
        const Scope scope(&ref.container());
        return reports::ProgressReportOptionsSheet(
            [scope](QWidget *context, reports::ProgressReportSheetInputs inputs) {
                return openProgressReportSheet(scope, context, std::move(inputs));
            });
    });
    bindPortWith(container, reports::weatherReportSheetPort, [](state::Ref &ref) {
        const Scope scope(&ref.container());
        return reports::WeatherReportSheet([scope](QWidget *context, reports::WeatherReportSheetInputs inputs) {
            return openWeatherReportSheet(scope, context, std::move(inputs));
        });
    });
}

} // namespace pellorin
