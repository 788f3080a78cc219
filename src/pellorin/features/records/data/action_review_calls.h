#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

// The backend calls behind the review links clients and trade contractors open without signing
// in: the link's token, the review's records with their photos, and the two kinds of answers.
struct ActionReviewBackend {
    std::function<QCoro::Task<QJsonValue>(QString procedure, QJsonObject params)> rpc;
    std::function<QCoro::Task<QJsonValue>(QString function, QJsonObject body)> invoke;
    // The body of a photo link; fails unless the link answers 200.
    std::function<QCoro::Task<QByteArray>(QUrl link)> fetch;
    // Photo links must be https, except those on the backend's own address (the local backend).
    QUrl backendUrl;

    // Through the app's one backend client, which must outlive the calls.
    static ActionReviewBackend of(backend::BackendClient &client);
};

using ReviewMediaFetch = std::function<QCoro::Task<QByteArray>(QUrl link)>;

// The token of a project's review link of one scope: a review type as the link writes it
// ("action", "rfi", "meeting-note", "snag", "trade-snag"; none is the action tracker) and, for
// snag reviews, the snag list key. None when the backend answers nothing.
QCoro::Task<std::optional<QString>> getProjectActionReviewToken(ActionReviewBackend backend, QString projectId,
                                                                QString reviewType = {}, QString snagList = {});
// The review's payload ("project", "settings", "actions") with every photo inlined.
QCoro::Task<QJsonObject> loadProjectActionReviewPayload(ActionReviewBackend backend, QString projectId, QString token);
// Replaces every stored photo reference inside "actions" by the data of its link in "media"
// (at most four downloads at once, each reference once) and drops "media".
QCoro::Task<QJsonObject> hydrateReviewMedia(QJsonObject payload, ReviewMediaFetch fetch, QUrl backendUrl = {});
QCoro::Task<> submitProjectActionReview(ActionReviewBackend backend, QString projectId, QString responder,
                                        QString signature, QString token, QJsonArray updates);
QCoro::Task<> submitProjectTradeSnagReview(ActionReviewBackend backend, QString projectId, QString responder,
                                           QString signature, QString token, QJsonArray updates);

} // namespace pellorin
