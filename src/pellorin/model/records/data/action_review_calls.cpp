/*
 * Serves the review links that clients and trades open: it creates link tokens, loads a review
 * with its photos, submits the responses and sorts load failures into kinds. All backend access
 * goes through the functions held in ActionReviewBackend, so the steps here do not depend on the
 * client itself. Loading runs in order: the token is checked, the payload is requested, a refusal
 * is turned into its own error type, and only then are the photos fetched and written into the
 * actions as data URLs. One failed photo fails the whole load.
 */
#include "model/records/data/action_review_calls.h"

#include "core/errors/app_error.h"
#include "model/records/data/project_action_items_repository.h"
#include "core/values/digest.h"
#include "core/values/link_security.h"

#include "async/timeout.h"
#include "backend/backend_client.h"
#include "backend/errors.h"
#include "backend/http.h"

#include <QSet>

#include <chrono>
#include <memory>
#include <vector>

namespace pellorin {

namespace {

// Given to each backend call and each photo request separately, so opening a review with many
// photos can take longer than 20 seconds in all.
constexpr std::chrono::seconds reviewCallLimit{20};
const QString reviewMediaPrefix = QStringLiteral("storage://project-media/");

const char *const unavailablePhoto = "A snag photo is unavailable. Please reopen the link or contact the project team.";
const char *const unloadablePhoto = "A snag photo could not be loaded. Please reopen the link and try again.";
const char *const emptyPhoto = "A snag photo could not be loaded. Please try again.";

// Returns the token without outer spaces, or throws the caller's message when nothing is left,
// which happens before any backend call is made.
QString requireToken(const QString &token, const char *missing) {
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) {
        throw AppError(QString::fromLatin1(missing));
    }
    return trimmed;
}

// Walks arrays and objects to any depth and gathers the strings that start with the media prefix.
// The set keeps a photo used by several actions from being fetched twice, while the list keeps the
// order in which they were met. Object keys are not examined.
void collectReferences(const QJsonValue &value, QStringList &out, QSet<QString> &seen) {
    if (value.isString()) {
        const QString text = value.toString();
        if (text.startsWith(reviewMediaPrefix) && !seen.contains(text)) {
            seen.insert(text);
            out.append(text);
        }
    } else if (value.isArray()) {
        for (const auto items = value.toArray(); const QJsonValue &item : items) {
            collectReferences(item, out, seen);
        }
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            collectReferences(it.value(), out, seen);
        }
    }
}

// Builds a copy in which each string that equals a fetched reference is replaced by its data URL.
// Only whole strings match, so a sentence that merely mentions a reference stays as it is, and
// keys, numbers, booleans and nulls pass through unchanged.
QJsonValue replaceReferences(const QJsonValue &value, const QHash<QString, QString> &inlined) {
    if (value.isString()) {
        const auto it = inlined.constFind(value.toString());
        return it == inlined.constEnd() ? value : QJsonValue(*it);
    }
    if (value.isArray()) {
        QJsonArray out;
        for (const auto items = value.toArray(); const QJsonValue &item : items) {
            out.append(replaceReferences(item, inlined));
        }
        return out;
    }
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        QJsonObject out;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            out.insert(it.key(), replaceReferences(it.value(), inlined));
        }
        return out;
    }
    return value;
}

// Decides whether a photo link may be fetched: it needs a host, and must either pass
// isSecureOrLoopbackLink or point to the same scheme, host and port as the backend. The second
// case lets a backend configured with a plain address serve its own photos.
bool trustedLink(const QUrl &link, const QUrl &backendUrl) {
    if (!link.isValid() || link.host().isEmpty()) {
        return false;
    }
    if (isSecureOrLoopbackLink(link)) {
        return true;
    }
    // QUrl reports -1 for a port that is not written, so an address that spells out its default
    // port does not equal one that omits it.
    return backendUrl.isValid() && link.scheme() == backendUrl.scheme() && link.host() == backendUrl.host() &&
           link.port() == backendUrl.port();
}

// The state the photo workers of one load share. It has no lock: the workers must all resume on
// one thread, where they can switch only at a co_await. The shared pointer keeps it alive until
// the last worker is done.
struct MediaWork {
    QStringList references;
    QJsonObject media;
    ReviewMediaFetch fetch;
    QUrl backendUrl;
    // Index of the first reference no worker has taken yet.
    qsizetype next = 0;
    QHash<QString, QString> inlined;
    // The first failure of any worker; once set, no worker starts another photo.
    std::exception_ptr failure;
};

// Takes references one at a time until none is left or a worker has failed. Exceptions are stored
// rather than thrown, so awaiting a worker does not cut short the wait for the others.
QCoro::Task<> mediaWorker(std::shared_ptr<MediaWork> work) {
    while (!work->failure && work->next < work->references.size()) {
        // The index moves on before the worker can suspend, so no two workers fetch the same
        // reference.
        const QString reference = work->references.at(work->next++);
        try {
            // A reference with no entry in media gives an empty link, which is invalid and so ends
            // with the unavailable photo message.
            const QUrl link(work->media.value(reference).toString(), QUrl::StrictMode);
            if (!trustedLink(link, work->backendUrl)) {
                throw AppError(QString::fromLatin1(unavailablePhoto));
            }
            const QByteArray bytes = co_await work->fetch(link);
            if (bytes.isEmpty()) {
                throw AppError(QString::fromLatin1(emptyPhoto));
            }
            work->inlined.insert(reference, actionsdata::dataUrlFor(reference, bytes));
        } catch (...) {
            // Other workers may still be waiting for a photo when one fails; a later failure must
            // not replace the one reported.
            if (!work->failure) {
                work->failure = std::current_exception();
            }
        }
    }
}

// The shared path of both submissions, which differ in procedure, messages and the handling of a
// missing procedure. The two char pointers are read after the coroutine may have been suspended,
// so they must point to text that outlives the call, as string literals do.
QCoro::Task<> submitReview(ActionReviewBackend backend, QString procedure, QString projectId, QString responder,
                           QString signature, QString token, QJsonArray updates, const char *missingToken,
                           const char *refusedDefault, bool tradeReview) {
    const QString trimmed = requireToken(token, missingToken);
    const QJsonObject params{{QStringLiteral("p_project_id"), projectId},
                             {QStringLiteral("p_token"), trimmed},
                             {QStringLiteral("p_responder"), responder.trimmed()},
                             {QStringLiteral("p_signature"), signature.trimmed()},
                             {QStringLiteral("p_updates"), updates}};
    QJsonValue answer;
    try {
        auto calling = backend.rpc(procedure, params);
        answer = co_await async::withTimeout(std::move(calling), reviewCallLimit,
                                             QStringLiteral("Submitting the review timed out."));
    } catch (const backend::PostgrestError &error) {
        // PGRST202 means the procedure is not known to the backend. Only the trade review turns it
        // into setup instructions; for the client review it passes on unchanged.
        if (tradeReview && error.code() == QLatin1String("PGRST202")) {
            throw AppError(QStringLiteral("Trade snagging submissions are not enabled in Supabase yet. Run "
                                          "supabase/add-project-action-trade-snag-review.sql once, then try the "
                                          "trade link again."));
        }
        throw;
    }
    // Only an explicit false is a refusal. An answer without "ok", or one that is not an object,
    // counts as success. The backend's message is preferred, and the default stands in when it is
    // missing, empty or not text.
    if (answer.isObject() && answer.toObject().value(QLatin1String("ok")) == QJsonValue(false)) {
        const QJsonValue message = answer.toObject().value(QLatin1String("message"));
        throw AppError(message.isString() && !message.toString().isEmpty() ? message.toString()
                                                                           : QString::fromLatin1(refusedDefault));
    }
}

} // namespace

// Binds the calls to a real client. The closures keep a plain pointer to it, so the client must
// outlive the returned object and every call started through it.
ActionReviewBackend ActionReviewBackend::of(backend::BackendClient &client) {
    ActionReviewBackend calls;
    backend::BackendClient *target = &client;
    calls.rpc = [target](QString procedure, QJsonObject params) -> QCoro::Task<QJsonValue> {
        backend::RestQuery query = target->rpc(procedure, params);
        const backend::RestResponse response = co_await query.execute();
        co_return response.data;
    };
    calls.invoke = [target](QString function, QJsonObject body) -> QCoro::Task<QJsonValue> {
        const backend::FunctionsClient functions = target->functions();
        const backend::FunctionResponse response = co_await functions.invoke(function, body);
        co_return response.data;
    };
    calls.fetch = [](QUrl link) -> QCoro::Task<QByteArray> {
        // The manager lives in the coroutine until the response is in. It is declared before the
        // transport that uses its pointer, so it is also destroyed after it.
        auto manager = std::make_unique<QNetworkAccessManager>();
        backend::HttpTransport transport(manager.get());
        backend::HttpRequest request;
        request.url = link;
        request.timeout = reviewCallLimit;
        request.label = QStringLiteral("GET review photo");
        const backend::HttpResponse response = co_await transport.send(request);
        // Any status but 200 fails, other success codes and unfollowed redirects included.
        if (response.status != 200) {
            throw AppError(QString::fromLatin1(unloadablePhoto));
        }
        co_return response.body;
    };
    calls.backendUrl = client.url();
    return calls;
}

// Asks the backend for the token of a project's review link. A blank review type or snag list is
// left out of the parameters rather than sent empty, and an answer that is not text, or is empty,
// gives none instead of an error.
QCoro::Task<std::optional<QString>> getProjectActionReviewToken(ActionReviewBackend backend, QString projectId,
                                                                QString reviewType, QString snagList) {
    QJsonObject params{{QStringLiteral("p_project_id"), projectId}};
    if (!reviewType.trimmed().isEmpty()) {
        params.insert(QStringLiteral("p_review_type"), reviewType.trimmed());
    }
    if (!snagList.trimmed().isEmpty()) {
        params.insert(QStringLiteral("p_snag_list"), snagList.trimmed());
    }
    auto calling = backend.rpc(QStringLiteral("ensure_project_action_review_token"), params);
    const QJsonValue answer = co_await async::withTimeout(std::move(calling), reviewCallLimit,
                                                          QStringLiteral("Creating the link timed out."));
    const QString token = answer.isString() ? answer.toString() : QString();
    if (token.isEmpty()) {
        co_return std::nullopt;
    }
    co_return token;
}

// Sections that are missing or of the wrong kind keep their defaults, and entries of "actions"
// that are not objects are skipped, so a partial answer still gives a payload. The inlined map,
// from reference to data URL, is kept beside the actions.
ActionReviewPayload ActionReviewPayload::fromJson(const QJsonObject &answer, QHash<QString, QString> inlined) {
    ActionReviewPayload read;
    const QJsonValue project = answer.value(QLatin1String("project"));
    if (project.isObject()) {
        read.project = Project::fromJson(project.toObject());
    }
    const QJsonValue settings = answer.value(QLatin1String("settings"));
    if (settings.isObject()) {
        read.settings = ProgrammeTitleDefaults::fromJson(settings.toObject());
    }
    const QJsonArray actions = answer.value(QLatin1String("actions")).toArray();
    for (const QJsonValue &action : actions) {
        if (action.isObject()) {
            read.actions.append(ProjectActionItem::fromJson(action.toObject()));
        }
    }
    read.inlined = std::move(inlined);
    return read;
}

// Fetches the photos the actions refer to, puts them in place of their references and then reads
// the payload. Without references no worker starts and the actions are read as they came.
QCoro::Task<ActionReviewPayload> hydrateReviewMedia(QJsonObject payload, ReviewMediaFetch fetch, QUrl backendUrl) {
    auto work = std::make_shared<MediaWork>();
    work->media = payload.value(QLatin1String("media")).toObject();
    work->fetch = std::move(fetch);
    work->backendUrl = backendUrl;
    QSet<QString> seen;
    collectReferences(payload.value(QLatin1String("actions")), work->references, seen);
    std::vector<QCoro::Task<>> workers;
    // At most four photos are fetched at a time: 10 references start 4 workers that share them
    // out, 2 references start 2. Each task begins running when it is created, so awaiting them in
    // turn below does not make the fetches sequential.
    for (qsizetype i = 0; i < std::min<qsizetype>(4, work->references.size()); ++i) {
        workers.push_back(mediaWorker(work));
    }
    for (auto &worker : workers) {
        co_await std::move(worker);
    }
    // Checked only after every worker has ended, so none is still using the shared state when the
    // failure is thrown.
    if (work->failure) {
        std::rethrow_exception(work->failure);
    }
    // Only "actions" is rewritten; references elsewhere in the payload stay as they are.
    payload.insert(QStringLiteral("actions"),
                   replaceReferences(payload.value(QLatin1String("actions")), work->inlined));
    co_return ActionReviewPayload::fromJson(payload, work->inlined);
}

QCoro::Task<ActionReviewPayload> loadProjectActionReviewPayload(ActionReviewBackend backend, QString projectId,
                                                                QString token) {
    const QString trimmed = requireToken(token, "This review link is missing its secure token.");
    const QJsonObject body{{QStringLiteral("projectId"), projectId}, {QStringLiteral("token"), trimmed}};
    auto calling = backend.invoke(QStringLiteral("action-review-payload"), body);
    const QJsonValue answer = co_await async::withTimeout(std::move(calling), reviewCallLimit,
                                                          QStringLiteral("Opening the review timed out."));
    if (!answer.isObject()) {
        throw AppError(QStringLiteral("The action review link could not be opened."));
    }
    const QJsonObject payload = answer.toObject();
    // A refusal gets its own error type, which is how classifyReviewLoadFailure tells it from
    // other failures.
    if (payload.value(QLatin1String("ok")) == QJsonValue(false)) {
        const QJsonValue message = payload.value(QLatin1String("message"));
        throw ReviewLinkRefusedError(
            message.isString() && !message.toString().isEmpty()
                ? message.toString()
                : QStringLiteral("This action review link is invalid or no longer available."));
    }
    // The photos are fetched outside the time limit above, which covers the payload request alone.
    co_return co_await hydrateReviewMedia(payload, backend.fetch, backend.backendUrl);
}

// Rethrows the stored exception so that the catch clauses can sort it by type. The pointer must
// hold an exception, as rethrowing a null one is undefined.
ReviewLoadFailureKind classifyReviewLoadFailure(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ReviewLinkRefusedError &) {
        return ReviewLoadFailureKind::LinkRefused;
    } catch (const backend::PostgrestError &error) {
        // An unknown procedure (PGRST202), function (42883) or table (42P01).
        const QString code = error.code();
        return code == QLatin1String("PGRST202") || code == QLatin1String("42883") || code == QLatin1String("42P01")
                   ? ReviewLoadFailureKind::BackendNotReady
                   : ReviewLoadFailureKind::Other;
    } catch (const backend::FunctionError &error) {
        // The server has no such function.
        return error.status() == 404 ? ReviewLoadFailureKind::BackendNotReady : ReviewLoadFailureKind::Other;
    } catch (...) {
        // Photo failures and a missing token also end here.
        return ReviewLoadFailureKind::Other;
    }
}

QCoro::Task<> submitProjectActionReview(ActionReviewBackend backend, QString projectId, QString responder,
                                        QString signature, QString token, QJsonArray updates) {
    co_await submitReview(std::move(backend), QStringLiteral("submit_project_action_review"), projectId, responder,
                          signature, token, updates, "This review link is missing its secure token.",
                          "The client responses could not be submitted.", false);
}

// The same path as the client review, with the flag set that explains a missing procedure.
QCoro::Task<> submitProjectTradeSnagReview(ActionReviewBackend backend, QString projectId, QString responder,
                                           QString signature, QString token, QJsonArray updates) {
    co_await submitReview(std::move(backend), QStringLiteral("submit_project_trade_snag_review"), projectId, responder,
                          signature, token, updates, "This trade snagging link is missing its secure token.",
                          "The trade snagging update could not be submitted.", true);
}

} // namespace pellorin
