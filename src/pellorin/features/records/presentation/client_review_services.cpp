/*
 * Connects the client review page's service slots to the backend, photo picker, PDF builder and
 * download. forApp only stores functions; the backend client is looked up when one of them runs,
 * so the set can be made before a client exists. Loading and submitting fail without a client,
 * while the sign-in test and stored defaults simply report nothing.
 */
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "core/platform/file_download.h"
#include "features/programme/data/programme_defaults_remote.h"
#include "features/programme/data/programme_defaults_storage.h"
#include "features/records/data/pdf/record_pdf_builders.h"
#include "features/records/presentation/client_review_page.h"
#include "shared/input/site_photo_picker.h"

namespace pellorin {

namespace {

// Plain coroutines, so the stored functions hold no captures across a suspension.

ActionReviewBackend linkReviewBackend() {
    // Called inside a coroutine, so the error reaches whoever awaits the task rather than the code
    // that started it.
    if (!backend::BackendClient::hasInstance()) {
        throw AppError(QString::fromLatin1(noBackendMessage));
    }
    return ActionReviewBackend::of(backend::BackendClient::instance());
}

// The arguments are taken by value because the coroutine frame must own them while it is
// suspended; references could outlive the caller's variables.
QCoro::Task<ActionReviewPayload> loadReviewPayload(QString projectId, QString token) {
    co_return co_await loadProjectActionReviewPayloadWithMedia(linkReviewBackend(), projectId, token);
}

QCoro::Task<> submitClientAnswers(QString projectId, QString responder, QString signature, QString token,
                                  QJsonArray rows) {
    co_await submitProjectActionReview(linkReviewBackend(), projectId, responder, signature, token, rows);
}

QCoro::Task<> submitTradeAnswers(QString projectId, QString responder, QString signature, QString token,
                                 QJsonArray rows) {
    co_await submitProjectTradeSnagReview(linkReviewBackend(), projectId, responder, signature, token, rows);
}

bool reviewerSignedIn() {
    // The order matters: instance() is reached only once a client is known to exist.
    return backend::BackendClient::hasInstance() &&
           backend::BackendClient::instance().auth().currentSession().has_value();
}

QCoro::Task<std::optional<QString>> storedTitleDefaults(QString workspaceId) {
    if (!backend::BackendClient::hasInstance()) {
        co_return std::nullopt;
    }
    // Created on the first call that gets past the check above and reused by later ones, so that
    // check must come first: the initialiser needs the client.
    static const std::shared_ptr<ProgrammeDefaultsStorage> storage = ProgrammeDefaultsStorage::create(
        std::make_shared<ClientProgrammeDefaultsRemote>(backend::BackendClient::instance()));
    co_return co_await storage->loadProgrammeDefaultsJson(workspaceId);
}

QCoro::Task<QStringList> pickCompletionPhotos(QWidget *context) {
    co_return co_await pickSitePhotoDataUrls(context, true);
}

// The request belongs to this coroutine, so its parts can be moved into the builder instead of
// copied.
QCoro::Task<QByteArray> buildReviewCopy(ClientReviewCopyRequest request) {
    ActionRegisterPdfOptions options;
    options.clientReview = true;
    co_return co_await buildActionRegisterPdf(std::move(request.defaults), std::move(request.drawings),
                                              std::move(request.records), std::move(request.project),
                                              std::move(request.title), options);
}

QCoro::Task<bool> saveReviewCopy(QByteArray bytes, QString fileName) {
    co_return co_await downloadBinaryFile(bytes, fileName, QStringLiteral("application/pdf"));
}

QCoro::Task<> logReviewCopy(PdfReportExport pdf) { co_await recordPdfReportExport(std::move(pdf)); }

} // namespace

// Every slot assigned here is a free or static function with no state of its own, so copies of the
// returned set behave alike.
ClientReviewServices ClientReviewServices::forApp() {
    ClientReviewServices services;
    services.loadPayload = loadReviewPayload;
    services.signedIn = reviewerSignedIn;
    services.loadStoredDefaults = storedTitleDefaults;
    services.submitClient = submitClientAnswers;
    services.submitTrade = submitTradeAnswers;
    services.pickPhotos = pickCompletionPhotos;
    services.buildPdf = buildReviewCopy;
    services.download = saveReviewCopy;
    services.recordExport = logReviewCopy;
    services.classify = classifyReviewLoadFailure;
    services.now = Instant::now;
    return services;
}

} // namespace pellorin
