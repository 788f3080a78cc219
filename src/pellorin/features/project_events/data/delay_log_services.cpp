/*
 * Builds the set of callables through which the delay log reaches storage, the backend, PDF
 * building and file saving. Each callable is a thin lambda that passes its captures by value to a
 * function that does the work. The container is held through a QPointer and tested at the start of
 * a call, so a callable may outlive it. What happens then depends on the call: some reads answer
 * empty, while writes throw AppError. The document storage and the backend are instead read once,
 * at assembly, and kept by shared pointer.
 */
#include "features/project_events/data/delay_log_services.h"

#include "async/timeout.h"
#include "core/backend/accounts_backend.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "core/session/backend_client_provider.h"
#include "features/project_events/data/delay_logs_providers.h"
#include "features/project_events/data/delay_signal_loading.h"
#include "features/project_events/data/project_event_correspondence.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/report_log/data/report_log_providers.h"
#include "features/reports/data/project_event_record_pdf_service.h"
#include "state/container.h"

#include <QJsonObject>
#include <QPointer>

namespace pellorin::project_events {

namespace log_services {
namespace {

// Each service is a plain coroutine given what it needs, so nothing it reads lives in a lambda's
// captures across a suspension.

QCoro::Task<std::optional<QString>> loadDocument(std::shared_ptr<DelayEotStateStorage> storage, QString projectId) {
    // No storage reads as no document, the same answer a project without a saved document may
    // give, so a caller cannot tell the two apart from the result.
    if (!storage) {
        co_return std::nullopt;
    }
    co_return co_await storage->loadDelayEotStateJson(projectId);
}

QCoro::Task<> saveDocument(std::shared_ptr<DelayEotStateStorage> storage, QString projectId, QString text) {
    // Unlike loadDocument, a missing storage is an error here: returning quietly would let the
    // caller believe the text had been kept.
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_await storage->saveDelayEotStateJson(projectId, text);
}

QCoro::Task<QList<LinkedCommercialEotItem>> loadLinked(QPointer<state::ProviderContainer> container,
                                                       QString projectId) {
    // The QPointer turns null once the container is destroyed, so a late call gives an empty list
    // and does not dereference a dead object.
    if (!container) {
        co_return QList<LinkedCommercialEotItem>();
    }
    co_return co_await loadLinkedCommercialEotItems(*container, projectId);
}

// The readers are taken when the signals are read: a container without a backend refuses some of
// them, which then reads as no signals rather than as no page.
QCoro::Task<QList<PotentialDelaySignal>> loadSignals(QPointer<state::ProviderContainer> container, QString projectId) {
    if (!container) {
        co_return QList<PotentialDelaySignal>();
    }
    // The container is needed just for this line. The readers then live in the coroutine frame
    // until the awaited load ends, and the day is the local date at the time of the call.
    const DelaySignalReaders readers = DelaySignalReaders::fromContainer(*container);
    co_return co_await loadPotentialDelaySignals(readers, projectId, QDate::currentDate());
}

// Shared guard for the record calls: a destroyed container and a provider that yields null end in
// the same AppError. The caller keeps the returned shared pointer as a local, which holds the
// repository alive while its own call is suspended.
std::shared_ptr<ProjectActionItemsRepository> actionItems(const QPointer<state::ProviderContainer> &container) {
    std::shared_ptr<ProjectActionItemsRepository> records =
        container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!records) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return records;
}

// The guard runs inside the coroutine, so its AppError reaches the caller when the task is
// awaited, not at the call itself. The update, delete and list functions behave the same way.
QCoro::Task<ProjectActionItem> create(QPointer<state::ProviderContainer> container, ProjectActionItem record) {
    const std::shared_ptr<ProjectActionItemsRepository> records = actionItems(container);
    co_return co_await records->create(record);
}

QCoro::Task<ProjectActionItem> update(QPointer<state::ProviderContainer> container, ProjectActionItem record) {
    const std::shared_ptr<ProjectActionItemsRepository> records = actionItems(container);
    co_return co_await records->update(record);
}

QCoro::Task<> deleteRecord(QPointer<state::ProviderContainer> container, QString recordId) {
    const std::shared_ptr<ProjectActionItemsRepository> records = actionItems(container);
    co_await records->deleteRecord(recordId);
}

// Goes through the provider's future and answers an empty list once the container is gone.
// listRecords asks the repository directly and throws in that case, so the two are not
// interchangeable.
QCoro::Task<QList<ProjectActionItem>> currentRecords(QPointer<state::ProviderContainer> container, QString projectId) {
    if (!container) {
        co_return QList<ProjectActionItem>();
    }
    co_return co_await container->future(projectActionItemsProvider(projectId));
}

QCoro::Task<Project> latestProject(QPointer<state::ProviderContainer> container, QString projectId) {
    const std::shared_ptr<ProjectsRepository> projects =
        container ? container->read(projectsRepositoryProvider) : nullptr;
    if (!projects) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await projects->getProject(projectId);
}

QCoro::Task<> deleteFiles(QPointer<state::ProviderContainer> container, QStringList paths, QString projectId) {
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    // A local of the coroutine, so it stays alive in the frame until the awaited deletion has
    // finished.
    ProjectEventCorrespondenceRepository repository(*client);
    co_await repository.deleteFiles(paths, projectId);
}

QCoro::Task<ProgrammeTitleDefaults> titleDefaults(QPointer<state::ProviderContainer> container, QString workspaceId) {
    const std::shared_ptr<ProgrammeDefaultsStorage> storage =
        container ? container->read(programmeDefaultsStorageProvider) : nullptr;
    // A blank workspace id has no stored defaults to look up: an id of three spaces trims to empty
    // and gives the built-in titles without touching storage. The trimmed text is used for this
    // test alone; the id is passed on as it came.
    if (!storage || workspaceId.trimmed().isEmpty()) {
        co_return ProgrammeTitleDefaults::builtIn();
    }
    const std::optional<QString> text = co_await storage->loadProgrammeDefaultsJson(workspaceId);
    co_return ProgrammeTitleDefaults::fromStoredText(text);
}

QCoro::Task<QList<ProjectActionItem>> listRecords(QPointer<state::ProviderContainer> container, QString projectId) {
    const std::shared_ptr<ProjectActionItemsRepository> records = actionItems(container);
    co_return co_await records->listForProject(projectId);
}

// Taking the bytes by value puts a copy in this coroutine's frame, independent of the layout
// callback that supplied it. QByteArray shares its data, so the copy is cheap.
QCoro::Task<QByteArray> givenBytes(QByteArray bytes) { co_return bytes; }

// The layout ignores the page format it is asked for and answers with the finished PDF, so another
// paper choice cannot reflow the content; A4 is just the format passed in.
QCoro::Task<> preview(QByteArray bytes, QString fileName) {
    // A copy per layout: the review page may lay the document out again.
    const PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) { return givenBytes(bytes); };
    co_await PdfOutput::layoutPdf(layout, pdfkit::PageFormat::a4(), fileName);
}

QCoro::Task<bool> saveFile(QPointer<state::ProviderContainer> container, QByteArray bytes, QString fileName,
                           QString contentType) {
    if (!container) {
        throw AppError(QStringLiteral("The app is closing."));
    }
    // Read before the panel opens: the page may go while it is open.
    SaveLocationChooser choose = container->read(downloadSaveLocationPort);
    // The chooser is already a local here, so nothing after this point reads the container, even
    // if it is destroyed while the user picks a location.
    co_return co_await downloadBinaryFile(std::move(choose), std::move(bytes), std::move(fileName),
                                          std::move(contentType));
}

} // namespace
} // namespace log_services

QCoro::Task<bool> canWriteDelayDocument(std::shared_ptr<AccountsBackend> backend, QString projectId) {
    // Throws instead of answering false, so that being unable to ask is not mistaken for being
    // refused.
    if (!backend) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    QJsonObject params;
    params.insert(QStringLiteral("p_project_id"), projectId);
    // The request is started first and then handed to the timeout, which bounds the wait by
    // writeRightLimit.
    auto asking = backend->rpc(QStringLiteral("can_write_delay_document"), params);
    const QJsonValue answer = co_await async::withTimeout(std::move(asking), writeRightLimit,
                                                          QStringLiteral("Checking your delay access timed out."));
    // Just a JSON true grants the right. Null, the number 1 or the string "true" all count as no,
    // so an unexpected reply denies writing.
    co_return answer.isBool() && answer.toBool();
}

// The lambdas are plain functions that call coroutines, not coroutines themselves. Arguments are
// copied into the called coroutine's frame, so a lambda may be destroyed while its task is still
// suspended; writing co_await directly in one would leave its captures tied to the lambda's
// lifetime.
DelayLogServices delayLogServices(state::ProviderContainer &container) {
    QPointer<state::ProviderContainer> scope(&container);
    DelayLogServices services;
    // Read now and shared by the load and save callables, so both work on the same storage object
    // and keep it alive after the container goes. A null result is kept too and is handled at each
    // call.
    const std::shared_ptr<DelayEotStateStorage> storage = container.read(delayEotStateStorageProvider);
    services.loadDocument = [storage](QString projectId) { return log_services::loadDocument(storage, projectId); };
    services.saveDocument = [storage](QString projectId, QString text) {
        return log_services::saveDocument(storage, projectId, text);
    };
    services.loadLinkedItems = [scope](QString projectId) { return log_services::loadLinked(scope, projectId); };
    services.loadSignals = [scope](QString projectId) { return log_services::loadSignals(scope, projectId); };
    // Also fixed at assembly: a backend the provider supplies later is not seen by this callable
    // until the services are built again.
    const std::shared_ptr<AccountsBackend> backend = container.read(accountsBackendProvider);
    services.canWriteDocument = [backend](QString projectId) { return canWriteDelayDocument(backend, projectId); };
    services.createRecord = [scope](ProjectActionItem record) { return log_services::create(scope, record); };
    services.updateRecord = [scope](ProjectActionItem record) { return log_services::update(scope, record); };
    services.deleteRecord = [scope](QString recordId) { return log_services::deleteRecord(scope, recordId); };
    services.currentRecords = [scope](QString projectId) { return log_services::currentRecords(scope, projectId); };
    services.latestProject = [scope](QString projectId) { return log_services::latestProject(scope, projectId); };
    services.deleteFiles = [scope](QStringList paths, QString projectId) {
        return log_services::deleteFiles(scope, paths, projectId);
    };
    services.loadTitleDefaults = [scope](QString workspaceId) {
        return log_services::titleDefaults(scope, workspaceId);
    };
    services.listRecords = [scope](QString projectId) { return log_services::listRecords(scope, projectId); };
    // The three PDF builders capture nothing, so they do not depend on the container; all their
    // data comes in as arguments, which are moved on to the builder.
    services.buildRegister = [](ProjectEventRegisterInput input) {
        return buildProjectEventRegisterPdf(std::move(input));
    };
    services.buildFormalSubmissionRecord = [](ProgrammeTitleDefaults defaults, Project project,
                                              reports::ProjectFormalSubmissionRecord record) {
        return reports::ProjectEventRecordPdfService::buildFormalSubmissionRecord(
            std::move(defaults), std::move(project), std::move(record));
    };
    services.buildPotentialEventRecord = [](ProgrammeTitleDefaults defaults, ProjectActionItem item, Project project) {
        return reports::ProjectEventRecordPdfService::buildPotentialEventRecord(std::move(defaults), std::move(item),
                                                                                std::move(project));
    };
    // The log's remote is looked up here, during assembly, while the container is certain to
    // exist.
    services.reportLog = ReportExportLog::over(reportExportRemoteOf(&container));
    services.previewPdf = [](QByteArray bytes, QString fileName) { return log_services::preview(bytes, fileName); };
    services.saveFile = [scope](QByteArray bytes, QString fileName, QString contentType) {
        return log_services::saveFile(scope, bytes, fileName, contentType);
    };
    // Text takes the same route as binary files, with the same chooser and the same error once the
    // container is gone. toUtf8 adds no byte-order mark, and a character such as é becomes two
    // bytes.
    services.saveText = [scope](QString text, QString fileName) {
        return log_services::saveFile(scope, text.toUtf8(), fileName, QStringLiteral("text/csv;charset=utf-8"));
    };
    return services;
}

} // namespace pellorin::project_events
