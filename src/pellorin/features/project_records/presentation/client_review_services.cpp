/*
 * Binds the client review page's service hooks to the running app. forApp fills a
 * ClientReviewServices with small functions that share one guarded, non-owning pointer to the
 * provider container. Each backend hook looks its client up again when called, so a container
 * destroyed in the meantime is noticed then and not dereferenced. Loading and submitting throw an
 * AppError without a client, while the sign-in check and the stored defaults answer with false or
 * an empty optional.
 */
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/platform/file_download.h"
#include "model/members/data/account_providers.h"
#include "model/records/data/pdf/record_pdf_builders.h"
#include "features/project_records/presentation/client_review_page.h"
#include "model/report_log/data/report_log_providers.h"
#include "shared/input/site_photo_picker.h"
#include "state/container.h"

#include <QPointer>

namespace pellorin::project_records {

namespace {

// Plain coroutines, so the stored functions hold no captures across a suspension.

using ReviewContainer = QPointer<state::ProviderContainer>;

// Called inside the coroutine bodies below, so its AppError is held in the returned task and
// reaches the caller at co_await, not at the call itself. Taking the pointer by reference is fine
// here because this function never suspends.
ActionReviewBackend linkReviewBackend(const ReviewContainer &container) {
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    if (!client) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    return ActionReviewBackend::of(*client);
}

// The parameters are by value on purpose: the coroutine frame keeps its own copies alive until the
// backend answers. References could dangle once the calling lambda has returned.
QCoro::Task<ActionReviewPayload> loadReviewPayload(ReviewContainer container, QString projectId, QString token) {
    co_return co_await loadProjectActionReviewPayload(linkReviewBackend(container), projectId, token);
}

QCoro::Task<> submitClientAnswers(ReviewContainer container, QString projectId, QString responder, QString signature,
                                  QString token, QJsonArray rows) {
    co_await submitProjectActionReview(linkReviewBackend(container), projectId, responder, signature, token, rows);
}

QCoro::Task<> submitTradeAnswers(ReviewContainer container, QString projectId, QString responder, QString signature,
                                 QString token, QJsonArray rows) {
    co_await submitProjectTradeSnagReview(linkReviewBackend(container), projectId, responder, signature, token, rows);
}

// Having no client counts as signed out, so a caller gets false here where the load and submit
// paths would throw.
bool reviewerSignedIn(const ReviewContainer &container) {
    backend::BackendClient *client = container ? container->read(backendClientProvider) : nullptr;
    return client && client->auth().currentSession().has_value();
}

QCoro::Task<std::optional<QString>> storedTitleDefaults(ReviewContainer container, QString workspaceId) {
    // Both a missing container and an empty loader end up as an empty function, so the single test
    // below covers the two cases.
    const RecordPdfDefaultsLoader load = container ? container->read(recordPdfDefaultsLoaderPort) : nullptr;
    if (!load) {
        co_return std::nullopt;
    }
    co_return co_await load(workspaceId);
}

QCoro::Task<QStringList> pickCompletionPhotos(QWidget *context) {
    co_return co_await pickSitePhotoDataUrls(context, true);
}

QCoro::Task<QByteArray> buildReviewCopy(ClientReviewCopyRequest request) {
    ActionRegisterPdfOptions options;
    options.clientReview = true;
    // The request is this frame's own copy, so its members can be moved out without touching the
    // caller's data.
    co_return co_await buildActionRegisterPdf(std::move(request.defaults), std::move(request.drawings),
                                              std::move(request.records), std::move(request.project),
                                              std::move(request.title), options);
}

QCoro::Task<bool> saveReviewCopy(ReviewContainer container, QByteArray bytes, QString fileName) {
    // Throws instead of returning false, because false tells the page that the user cancelled the
    // save panel.
    if (!container) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    // The chooser is read before the await, so this function no longer needs the container while
    // the save is in progress.
    SaveLocationChooser choose = container->read(downloadSaveLocationPort);
    co_return co_await downloadBinaryFile(std::move(choose), bytes, fileName, QStringLiteral("application/pdf"));
}

QCoro::Task<> logReviewCopy(ReviewContainer container, PdfReportExport pdf) {
    co_await recordPdfReportExport(reportExportRemoteOf(container), std::move(pdf));
}

} // namespace

ClientReviewServices ClientReviewServices::forApp(state::ProviderContainer *container) {
    // Every lambda below copies this guarded pointer. It doesn't keep the container alive; it
    // turns null when the container is destroyed, which also covers a null argument.
    const ReviewContainer at(container);
    ClientReviewServices services;
    services.loadPayload = [at](QString projectId, QString token) {
        return loadReviewPayload(at, std::move(projectId), std::move(token));
    };
    services.signedIn = [at] { return reviewerSignedIn(at); };
    services.loadStoredDefaults = [at](QString workspaceId) { return storedTitleDefaults(at, std::move(workspaceId)); };
    services.submitClient = [at](QString projectId, QString responder, QString signature, QString token,
                                 QJsonArray rows) {
        return submitClientAnswers(at, std::move(projectId), std::move(responder), std::move(signature),
                                   std::move(token), std::move(rows));
    };
    services.submitTrade = [at](QString projectId, QString responder, QString signature, QString token,
                                QJsonArray rows) {
        return submitTradeAnswers(at, std::move(projectId), std::move(responder), std::move(signature),
                                  std::move(token), std::move(rows));
    };
    // These two need nothing from the container, so the functions are stored directly without a
    // capturing lambda.
    services.pickPhotos = pickCompletionPhotos;
    services.buildPdf = buildReviewCopy;
    services.download = [at](QByteArray bytes, QString fileName) {
        return saveReviewCopy(at, std::move(bytes), std::move(fileName));
    };
    services.recordExport = [at](PdfReportExport pdf) { return logReviewCopy(at, std::move(pdf)); };
    services.classify = classifyReviewLoadFailure;
    // Stores the function, not a time, so each call reads the clock afresh.
    services.now = Instant::now;
    return services;
}

} // namespace pellorin::project_records
