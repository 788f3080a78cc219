#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include "core/errors/app_error.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QHash>

#include <exception>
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
    // Photo links must be https, except those to this machine (a local backend) or on the
    // backend's own address.
    QUrl backendUrl;

    // Through the app's one backend client, which must outlive the calls.
    static ActionReviewBackend of(backend::BackendClient &client);
};

using ReviewMediaFetch = std::function<QCoro::Task<QByteArray>(QUrl link)>;

// The backend refused the link itself (bad, expired or revoked token): its own message.
class ReviewLinkRefusedError : public AppError {
public:
    using AppError::AppError;
};

// A review as the link opens it: the project, the company's title-block defaults, the records
// under review with their photos inlined, and which stored reference each inlined photo came from
// (reference to the data URL that replaced it), so answers can send the references back.
struct ActionReviewPayload {
    std::optional<Project> project;                 // none when the answer names no project
    std::optional<ProgrammeTitleDefaults> settings; // none when the company has stored none
    QList<ProjectActionItem> actions;               // entries that are not rows are skipped
    QHash<QString, QString> inlined;

    // Reads a hydrated answer ("project", "settings", "actions"). Throws RowTypeError when the
    // project's columns have the wrong types, ActionFormatError when a record's do.
    static ActionReviewPayload fromJson(const QJsonObject &answer, QHash<QString, QString> inlined = {});
};

// Whether a failed load means the backend lacks the review calls (a missing function or procedure),
// the link was refused, or something else went wrong.
enum class ReviewLoadFailureKind { BackendNotReady, LinkRefused, Other };
ReviewLoadFailureKind classifyReviewLoadFailure(std::exception_ptr failure);

// The token of a project's review link of one scope: a review type as the link writes it
// ("action", "rfi", "meeting-note", "snag", "trade-snag"; none is the action tracker) and, for
// snag reviews, the snag list key. None when the backend answers nothing.
QCoro::Task<std::optional<QString>> getProjectActionReviewToken(ActionReviewBackend backend, QString projectId,
                                                                QString reviewType = {}, QString snagList = {});
// The review with every photo inlined. An answer whose "ok" is false throws ReviewLinkRefusedError.
QCoro::Task<ActionReviewPayload> loadProjectActionReviewPayload(ActionReviewBackend backend, QString projectId,
                                                                QString token);
// Reads the answer with every stored photo reference inside "actions" replaced by the data of its
// link in "media" (at most four downloads at once, each reference once).
QCoro::Task<ActionReviewPayload> hydrateReviewMedia(QJsonObject answer, ReviewMediaFetch fetch, QUrl backendUrl = {});
QCoro::Task<> submitProjectActionReview(ActionReviewBackend backend, QString projectId, QString responder,
                                        QString signature, QString token, QJsonArray updates);
QCoro::Task<> submitProjectTradeSnagReview(ActionReviewBackend backend, QString projectId, QString responder,
                                           QString signature, QString token, QJsonArray updates);

} // namespace pellorin
