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

namespace pellorin {

namespace {

// Each service is a plain coroutine given what it needs, so nothing it reads lives in a lambda's
// captures across a suspension.

QCoro::Task<std::optional<QString>> dlsLoadDocument(std::shared_ptr<DelayEotStateStorage> storage, QString projectId) {
    if (!storage) {
        co_return std::nullopt;
    }
    co_return co_await storage->loadDelayEotStateJson(projectId);
}

QCoro::Task<> dlsSaveDocument(std::shared_ptr<DelayEotStateStorage> storage, QString projectId, QString text) {
    if (!storage) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_await storage->saveDelayEotStateJson(projectId, text);
}

QCoro::Task<QList<LinkedCommercialEotItem>> dlsLoadLinked(QPointer<state::ProviderContainer> container,
                                                          QString projectId) {
    if (!container) {
        co_return QList<LinkedCommercialEotItem>();
    }
    co_return co_await delaylogs::loadLinkedCommercialEotItems(*container, projectId);
}

// The readers are taken when the signals are read: a container without a backend refuses some of
// them, which then reads as no signals rather than as no page.
QCoro::Task<QList<PotentialDelaySignal>> dlsLoadSignals(QPointer<state::ProviderContainer> container,
                                                        QString projectId) {
    if (!container) {
        co_return QList<PotentialDelaySignal>();
    }
    const delaylogs::DelaySignalReaders readers = delaylogs::DelaySignalReaders::fromContainer(*container);
    co_return co_await delaylogs::loadPotentialDelaySignals(readers, projectId, QDate::currentDate());
}

std::shared_ptr<ProjectActionItemsRepository> dlsRecords(const QPointer<state::ProviderContainer> &container) {
    std::shared_ptr<ProjectActionItemsRepository> records =
        container ? container->read(projectActionItemsRepositoryProvider) : nullptr;
    if (!records) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return records;
}

QCoro::Task<ProjectActionItem> dlsCreate(QPointer<state::ProviderContainer> container, ProjectActionItem record) {
    const std::shared_ptr<ProjectActionItemsRepository> records = dlsRecords(container);
    co_return co_await records->create(record);
}

QCoro::Task<ProjectActionItem> dlsUpdate(QPointer<state::ProviderContainer> container, ProjectActionItem record) {
    const std::shared_ptr<ProjectActionItemsRepository> records = dlsRecords(container);
    co_return co_await records->update(record);
}

QCoro::Task<> dlsDelete(QPointer<state::ProviderContainer> container, QString recordId) {
    const std::shared_ptr<ProjectActionItemsRepository> records = dlsRecords(container);
    co_await records->deleteRecord(recordId);
}

QCoro::Task<QList<ProjectActionItem>> dlsCurrentRecords(QPointer<state::ProviderContainer> container,
                                                        QString projectId) {
    if (!container) {
        co_return QList<ProjectActionItem>();
    }
    co_return co_await container->future(projectActionItemsProvider(projectId));
}

QCoro::Task<Project> dlsLatestProject(QPointer<state::ProviderContainer> container, QString projectId) {
    const std::shared_ptr<ProjectsRepository> projects =
        container ? container->read(projectsRepositoryProvider) : nullptr;
    if (!projects) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await projects->getProject(projectId);
}

QCoro::Task<> dlsDeleteFiles(QPointer<state::ProviderContainer> container, QStringList paths, QString projectId) {
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    ProjectEventCorrespondenceRepository repository(*client);
    co_await repository.deleteFiles(paths, projectId);
}

QCoro::Task<ProgrammeTitleDefaults> dlsTitleDefaults(QPointer<state::ProviderContainer> container,
                                                     QString workspaceId) {
    const std::shared_ptr<ProgrammeDefaultsStorage> storage =
        container ? container->read(programmeDefaultsStorageProvider) : nullptr;
    if (!storage || workspaceId.trimmed().isEmpty()) {
        co_return ProgrammeTitleDefaults::builtIn();
    }
    const std::optional<QString> text = co_await storage->loadProgrammeDefaultsJson(workspaceId);
    co_return ProgrammeTitleDefaults::fromStoredText(text);
}

QCoro::Task<QList<ProjectActionItem>> dlsListRecords(QPointer<state::ProviderContainer> container, QString projectId) {
    const std::shared_ptr<ProjectActionItemsRepository> records = dlsRecords(container);
    co_return co_await records->listForProject(projectId);
}

QCoro::Task<QByteArray> dlsGivenBytes(QByteArray bytes) { co_return bytes; }

QCoro::Task<> dlsPreview(QByteArray bytes, QString fileName) {
    // A copy per layout: the review page may lay the document out again.
    const PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) { return dlsGivenBytes(bytes); };
    co_await PdfOutput::layoutPdf(layout, pdfkit::PageFormat::a4(), fileName);
}

QCoro::Task<bool> dlsSaveFile(QPointer<state::ProviderContainer> container, QByteArray bytes, QString fileName,
                              QString contentType) {
    if (!container) {
        throw AppError(QStringLiteral("The app is closing."));
    }
    // Read before the panel opens: the page may go while it is open.
    SaveLocationChooser choose = container->read(downloadSaveLocationPort);
    co_return co_await downloadBinaryFile(std::move(choose), std::move(bytes), std::move(fileName),
                                          std::move(contentType));
}

} // namespace

namespace delaylogs {

QCoro::Task<bool> canWriteDelayDocument(std::shared_ptr<AccountsBackend> backend, QString projectId) {
    if (!backend) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    QJsonObject params;
    params.insert(QStringLiteral("p_project_id"), projectId);
    auto asking = backend->rpc(QStringLiteral("can_write_delay_document"), params);
    const QJsonValue answer = co_await async::withTimeout(std::move(asking), writeRightLimit,
                                                          QStringLiteral("Checking your delay access timed out."));
    co_return answer.isBool() && answer.toBool();
}

} // namespace delaylogs

DelayLogServices delayLogServices(state::ProviderContainer &container) {
    QPointer<state::ProviderContainer> scope(&container);
    DelayLogServices services;
    const std::shared_ptr<DelayEotStateStorage> storage = container.read(delayEotStateStorageProvider);
    services.loadDocument = [storage](QString projectId) { return dlsLoadDocument(storage, projectId); };
    services.saveDocument = [storage](QString projectId, QString text) {
        return dlsSaveDocument(storage, projectId, text);
    };
    services.loadLinkedItems = [scope](QString projectId) { return dlsLoadLinked(scope, projectId); };
    services.loadSignals = [scope](QString projectId) { return dlsLoadSignals(scope, projectId); };
    const std::shared_ptr<AccountsBackend> backend = container.read(accountsBackendProvider);
    services.canWriteDocument = [backend](QString projectId) {
        return delaylogs::canWriteDelayDocument(backend, projectId);
    };
    services.createRecord = [scope](ProjectActionItem record) { return dlsCreate(scope, record); };
    services.updateRecord = [scope](ProjectActionItem record) { return dlsUpdate(scope, record); };
    services.deleteRecord = [scope](QString recordId) { return dlsDelete(scope, recordId); };
    services.currentRecords = [scope](QString projectId) { return dlsCurrentRecords(scope, projectId); };
    services.latestProject = [scope](QString projectId) { return dlsLatestProject(scope, projectId); };
    services.deleteFiles = [scope](QStringList paths, QString projectId) {
        return dlsDeleteFiles(scope, paths, projectId);
    };
    services.loadTitleDefaults = [scope](QString workspaceId) { return dlsTitleDefaults(scope, workspaceId); };
    services.listRecords = [scope](QString projectId) { return dlsListRecords(scope, projectId); };
    services.buildRegister = [](ProjectEventRegisterInput input) {
        return buildProjectEventRegisterPdf(std::move(input));
    };
    services.buildFormalSubmissionRecord = [](ProgrammeTitleDefaults defaults, Project project,
                                              ProjectFormalSubmissionRecord record) {
        return ProjectEventRecordPdfService::buildFormalSubmissionRecord(std::move(defaults), std::move(project),
                                                                         std::move(record));
    };
    services.buildPotentialEventRecord = [](ProgrammeTitleDefaults defaults, ProjectActionItem item, Project project) {
        return ProjectEventRecordPdfService::buildPotentialEventRecord(std::move(defaults), std::move(item),
                                                                       std::move(project));
    };
    services.reportLog = ReportExportLog::over(reportExportRemoteOf(&container));
    services.previewPdf = [](QByteArray bytes, QString fileName) { return dlsPreview(bytes, fileName); };
    services.saveFile = [scope](QByteArray bytes, QString fileName, QString contentType) {
        return dlsSaveFile(scope, bytes, fileName, contentType);
    };
    services.saveText = [scope](QString text, QString fileName) {
        return dlsSaveFile(scope, text.toUtf8(), fileName, QStringLiteral("text/csv;charset=utf-8"));
    };
    return services;
}

} // namespace pellorin
