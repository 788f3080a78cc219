// The client review page's services in the app: plain coroutines over the composition's container,
// so the stored functions hold no captures across a suspension.

#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "core/platform/file_download.h"
#include "core/session/backend_client_provider.h"
#include "model/commercial/data/commercial_providers.h"
#include "features/commercial/presentation/commercial_client_review_page.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/company/data/programme_defaults_storage.h"
#include "model/records/data/commercial_breakdown_attachments.h"
#include "model/report_log/data/report_log_providers.h"
#include "state/container.h"

#include <QPointer>

namespace pellorin::commercial {

namespace {

using ReviewScope = QPointer<state::ProviderContainer>;

// Reads the provider afresh on each call and throws when the container is gone or the provider
// gives null, so the callers below use the result unchecked. They call it inside a coroutine body,
// so the error reaches whoever awaits the task.
std::shared_ptr<CommercialStatementStorage> reviewStorage(const ReviewScope &scope) {
    std::shared_ptr<CommercialStatementStorage> storage =
        scope ? scope->read(commercialStatementStorageProvider) : nullptr;
    if (!storage) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    return storage;
}

QCoro::Task<CommercialReviewPayload> loadStatementReview(ReviewScope scope, QString projectId, QString token) {
    // The local shared pointer keeps the storage alive in the coroutine frame until the load ends,
    // even if the container is destroyed during the wait.
    const std::shared_ptr<CommercialStatementStorage> storage = reviewStorage(scope);
    co_return co_await storage->loadCommercialReviewPayload(projectId, token);
}

// The task carries no value, so a save that did not go through can show only as an exception at
// the caller's await.
QCoro::Task<> submitStatementReview(ReviewScope scope, QString projectId, QString token, QString text) {
    const std::shared_ptr<CommercialStatementStorage> storage = reviewStorage(scope);
    co_await storage->saveCommercialReviewResponse(projectId, token, text);
}

// Answers false instead of throwing when the container or the client is missing. The session is
// looked up on each call, so a sign-in or sign-out while the page is open changes the next answer.
bool statementReviewerSignedIn(const ReviewScope &scope) {
    backend::BackendClient *client = scope ? scope->read(backendClientProvider) : nullptr;
    return client && client->auth().currentSession().has_value();
}

// Unlike the load and the submit, missing storage is no error here: the built-in titles stand in,
// so a statement can still be given its headings. An error from the storage's own load does pass
// on to the caller.
QCoro::Task<ProgrammeTitleDefaults> statementReviewDefaults(ReviewScope scope, std::optional<QString> workspaceId) {
    const std::shared_ptr<ProgrammeDefaultsStorage> storage =
        scope ? scope->read(programmeDefaultsStorageProvider) : nullptr;
    if (!storage) {
        co_return ProgrammeTitleDefaults::builtIn();
    }
    const std::optional<QString> text = co_await storage->loadProgrammeDefaultsJson(workspaceId.value_or(QString()));
    co_return ProgrammeTitleDefaults::fromStoredText(text);
}

QCoro::Task<bool> saveStatementReviewPdf(ReviewScope scope, QByteArray bytes, QString fileName) {
    if (!scope) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    // The chooser is taken out before the first suspension, so the container is not needed again
    // while the save is under way.
    SaveLocationChooser choose = scope->read(downloadSaveLocationPort);
    co_return co_await downloadBinaryFile(std::move(choose), bytes, fileName, QStringLiteral("application/pdf"));
}

QCoro::Task<> logStatementReviewPdf(ReviewScope scope, PdfReportExport pdf) {
    co_await recordPdfReportExport(reportExportRemoteOf(scope), std::move(pdf));
}

QCoro::Task<QString> statementReviewFileLink(ReviewScope scope, QString path, QString projectId, QString token) {
    backend::BackendClient *client = scope ? scope->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    // The repository is a local of this coroutine, so it lives until the awaited link has arrived.
    CommercialBreakdownAttachmentRepository files(std::make_shared<ClientCommercialAttachmentStorage>(*client));
    co_return co_await files.createReviewUrl(path, projectId, token);
}

} // namespace

// Each container-backed function captures its own guarded pointer and reads its provider only when
// called. If the container is destroyed after this returns, the pointers turn null and later calls
// take the null branches above, so the page may hold these services longer than the container
// lives.
CommercialClientReviewServices CommercialClientReviewServices::forApp(state::ProviderContainer *container) {
    const ReviewScope scope(container);
    CommercialClientReviewServices services;
    services.loadPayload = [scope](QString projectId, QString token) {
        return loadStatementReview(scope, std::move(projectId), std::move(token));
    };
    services.submit = [scope](QString projectId, QString token, QString text) {
        return submitStatementReview(scope, std::move(projectId), std::move(token), std::move(text));
    };
    services.signedIn = [scope] { return statementReviewerSignedIn(scope); };
    services.loadDefaults = [scope](std::optional<QString> workspaceId) {
        return statementReviewDefaults(scope, std::move(workspaceId));
    };
    // Building the PDF, opening a link and reading the clock do not touch the container, so they
    // work the same when it is null.
    services.buildPdf = buildCommercialStatementPdf;
    services.download = [scope](QByteArray bytes, QString fileName) {
        return saveStatementReviewPdf(scope, std::move(bytes), std::move(fileName));
    };
    services.recordExport = [scope](PdfReportExport pdf) { return logStatementReviewPdf(scope, std::move(pdf)); };
    services.attachmentLink = [scope](QString path, QString projectId, QString token) {
        return statementReviewFileLink(scope, std::move(path), std::move(projectId), std::move(token));
    };
    services.openUrl = openExternalUrl;
    services.now = [] { return QDateTime::currentDateTime(); };
    return services;
}

} // namespace pellorin::commercial
