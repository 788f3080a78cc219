/*
 * Connects the commercial page to the app's services by filling a CommercialPagePorts with
 * callbacks. Most callbacks pass their arguments to a coroutine in the unnamed namespace, which
 * throws an AppError with a readable text when its repository or backend client is missing.
 * Repositories are read once, when the ports are built, whereas the file callbacks look up the
 * backend client on each call. Because those coroutines take their arguments by value, they keep
 * what they need across suspensions without relying on the callback object.
 */
#include "features/commercial/presentation/commercial_page_ports.h"

#include "backend/backend_client.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "core/session/backend_client_provider.h"
#include "core/pdf/pdf_output.h"
#include "core/platform/file_download.h"
#include "model/members/domain/account_settings.h"
#include "features/commercial/presentation/commercial_workbook_dialogs.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/records/data/commercial_breakdown_attachments.h"
#include "backend/storage_client.h"
#include "features/commercial/domain/commercial_review_link.h"
#include "model/records/data/project_action_items_providers.h"
#include "model/report_log/data/report_log_providers.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include <QApplication>
#include <QPointer>
#include <QUrl>

namespace pellorin::commercial {

namespace {

// Missing storage gives no value instead of an error, so documents can still be made with the
// built-in title defaults. A missing workspace id is passed on as an empty string.
QCoro::Task<std::optional<QString>> commercialDefaultsJson(std::shared_ptr<ProgrammeDefaultsStorage> storage,
                                                           std::optional<QString> workspaceId) {
    if (!storage) {
        co_return std::nullopt;
    }
    co_return co_await storage->loadProgrammeDefaultsJson(workspaceId.value_or(QString()));
}

QCoro::Task<> commercialRecordWrite(std::shared_ptr<ProjectActionItemsRepository> repository,
                                    ProjectActionItem record) {
    // Nothing is written without a repository, and returning quietly would let the page report
    // success. Thrown inside a coroutine, the error reaches the caller at its co_await, where the
    // page state's handlers turn it into a message.
    if (!repository) {
        throw AppError(QStringLiteral("The record cannot be updated without a connection."));
    }
    co_await repository->update(std::move(record));
}

// The value is optional and is passed on as it is, so the repository can tell a missing valuation
// from one of zero.
QCoro::Task<> commercialValuationWrite(std::shared_ptr<ProjectsRepository> repository, QString projectId,
                                       std::optional<double> value) {
    if (!repository) {
        throw AppError(QStringLiteral("The project's current valuation cannot be saved without a connection."));
    }
    co_await repository->updateCurrentValuation(projectId, value);
}

QCoro::Task<> commercialPdfPreview(QByteArray bytes, QString name) {
    // The PDF is already finished, so the layout callback ignores the page format it is given and
    // returns the same bytes each time. It holds its own copy of them because it may be called
    // after this statement has ended.
    PdfOutput::Layout layout = [bytes](pdfkit::PageFormat) -> QCoro::Task<QByteArray> { co_return bytes; };
    co_await PdfOutput::layoutPdf(std::move(layout), pdfkit::PageFormat::a4(), name);
}

QCoro::Task<> commercialPdfRecord(std::shared_ptr<ReportExportRemote> remote, PdfReportExport pdf) {
    co_await recordPdfReportExport(std::move(remote), std::move(pdf));
}

using FilesScope = QPointer<state::ProviderContainer>;

// Builds a new repository around the client that is current at the time of the call. The container
// pointer turns null when the container is destroyed, and that case and a missing client give the
// same request to sign in again.
std::shared_ptr<CommercialBreakdownAttachmentRepository> commercialLineFiles(const FilesScope &scope) {
    backend::BackendClient *client = scope ? scope->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QStringLiteral("Sign in again to reach the project's files."));
    }
    return std::make_shared<CommercialBreakdownAttachmentRepository>(
        std::make_shared<ClientCommercialAttachmentStorage>(*client));
}

// The repository is held in a local for the whole upload, since the awaited task works on it. The
// returned string is whatever upload yields for the stored file.
QCoro::Task<QString> commercialLineFileUpload(FilesScope scope, QByteArray bytes, QString contentType, QString fileName,
                                              qint64 lineId, QString projectId) {
    const auto files = commercialLineFiles(scope);
    co_return co_await files->upload(std::move(bytes), std::move(contentType), std::move(fileName), lineId,
                                     std::move(projectId));
}

QCoro::Task<> commercialLineFileRemove(FilesScope scope, QStringList paths) {
    const auto files = commercialLineFiles(scope);
    co_await files->deleteFiles(std::move(paths));
}

// Replaces the PDF kept for the review link; the client reaches it only through the evidence function.
QCoro::Task<> commercialReviewPdfStore(FilesScope scope, QString projectId, std::optional<QString> statementId,
                                       QByteArray pdf) {
    // The client is fetched directly here because the PDF goes to the bucket under a path of its
    // own, not through the attachment repository that the other file calls use.
    backend::BackendClient *client = scope ? scope->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QStringLiteral("Sign in again to reach the project's files."));
    }
    backend::StorageBucket bucket = client->storage().from(QString::fromLatin1(commercialAttachmentsBucket));
    // Uses the same time limit as attachment uploads and has to be set before the upload starts.
    bucket.timeout(ClientCommercialAttachmentStorage::uploadLimit);
    // The path is formed from the project and statement ids alone, so a later PDF for the same
    // pair goes to the same place and the link keeps working with the newer document.
    co_await bucket.upload(commercial::clientReviewPdfPath(projectId, statementId), pdf,
                           QStringLiteral("application/pdf"), true, 0);
}

// Asks for a link to the stored file and passes it to the system to open. openExternalUrl reports
// failure through its result, which is turned into an exception here so that callers have one kind
// of failure to handle.
QCoro::Task<> commercialLineFileOpen(FilesScope scope, QString path) {
    const auto files = commercialLineFiles(scope);
    const QString link = co_await files->createReviewUrl(std::move(path));
    if (!co_await openExternalUrl(link)) {
        throw AppError(QStringLiteral("No application could open the file."));
    }
}

} // namespace

// Builds the full set of ports for one page. The callbacks outlive this call, so they capture
// shared pointers and values, not references to locals. The lambdas that start coroutines return
// the task of a separate function: a lambda that was itself a coroutine would read its captures
// from the lambda object, which might be gone after a suspension.
CommercialPagePorts commercialPagePorts(state::ProviderContainer &container, const QString &routePath) {
    CommercialPagePorts ports;
    ports.storage = container.read(commercialStatementStorageProvider);
    const std::shared_ptr<ProjectsRepository> repository = container.read(projectsRepositoryProvider);
    ports.updateCurrentValuation = [repository](QString projectId, std::optional<double> value) {
        return commercialValuationWrite(repository, projectId, value);
    };
    const std::shared_ptr<ProgrammeDefaultsStorage> defaults = container.read(programmeDefaultsStorageProvider);
    ports.loadDefaultsJson = [defaults](std::optional<QString> workspaceId) {
        return commercialDefaultsJson(defaults, workspaceId);
    };
    state::ProviderContainer *scope = &container;
    // True when the app is at this page's route and no modal dialog is open. Just the path is
    // compared, so a location of "/a/b?x=1" matches a route path of "/a/b". With no current
    // navigation the answer is false.
    ports.isTopmost = [routePath] {
        const AppNavigation *navigation = AppNavigation::current();
        return navigation && QUrl(navigation->location()).path() == routePath && !QApplication::activeModalWidget();
    };
    ports.userIsTyping = [] { return BackgroundSyncScope::userIsTyping(); };
    // Made once per set of ports, so each page state built from its own set has its own save
    // timer.
    ports.timer = async::makeSaveTimer();
    const std::shared_ptr<ProjectActionItemsRepository> records = container.read(projectActionItemsRepositoryProvider);
    ports.updateRecord = [records](ProjectActionItem record) {
        return commercialRecordWrite(records, std::move(record));
    };
    ports.previewPdf = [](QByteArray bytes, QString name) { return commercialPdfPreview(std::move(bytes), name); };
    ports.recordPdfExport = [scope](PdfReportExport pdf) {
        return commercialPdfRecord(reportExportRemoteOf(scope), std::move(pdf));
    };
    // The save location port is read when a download starts, not when the ports are built.
    ports.downloadFile = [scope](QByteArray bytes, QString fileName, QString contentType) {
        return downloadBinaryFile(scope->read(downloadSaveLocationPort), std::move(bytes), fileName, contentType);
    };
    ports.pickWorkbook = [] { return pickClientWorkbook(); };
    ports.webAppAddress = QUrl(AccountSettings::built().webAppAddress);
    // The file callbacks share this guarded pointer by value. Once the container is destroyed it
    // reads as null, and a late call ends in the sign-in error instead of reaching the container.
    const FilesScope files(&container);
    ports.lineFiles.upload = [files](QByteArray bytes, QString contentType, QString fileName, qint64 lineId,
                                     QString projectId) {
        return commercialLineFileUpload(files, std::move(bytes), std::move(contentType), std::move(fileName), lineId,
                                        std::move(projectId));
    };
    ports.lineFiles.remove = [files](QStringList paths) { return commercialLineFileRemove(files, std::move(paths)); };
    ports.lineFiles.open = [files](QString path) { return commercialLineFileOpen(files, std::move(path)); };
    // shareClientReviewLink depends on this port throwing when the upload fails, since that is
    // what stops the link from being shared.
    ports.storeReviewPdf = [files](QString projectId, std::optional<QString> statementId, QByteArray pdf) {
        return commercialReviewPdfStore(files, std::move(projectId), std::move(statementId), std::move(pdf));
    };
    // The widget argument is ignored; the title and the allowed extensions are passed on to the
    // picker.
    ports.lineFiles.pick = [](QWidget *, QString title, QStringList extensions) {
        return pickFilesWithContents(std::move(title), QStringLiteral("Supporting documents"), std::move(extensions));
    };
    return ports;
}

} // namespace pellorin::commercial
