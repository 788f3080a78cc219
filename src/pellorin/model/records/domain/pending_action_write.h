#pragma once

#include "core/errors/app_error.h"
#include "model/records/domain/project_action_item.h"

#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

namespace pellorin {

inline constexpr auto actionSaveConflictMessage =
    "Another save completed at the same time. This update is retained for automatic syncing.";

// A guarded update matched no row: someone else saved the record since it was read.
class ActionSaveConflict : public AppError {
public:
    ActionSaveConflict() : AppError(QString::fromLatin1(actionSaveConflictMessage)) { }
};

enum class OfflineActionWriteType { create, update };

// Why a queued write was last refused, taken from the error's kind when it happened (never from
// its text), so the explanation shown later does not depend on wording.
enum class ActionWriteFailure { conflict, signIn, permission, network, other };

// One queued write of a project record: a create of a record not yet on the server or an update
// of a stored one, with the record and its edit baseline. At most one per record, kind and user.
// `userId` is the signed-in user who saved it: only their session ever sends it.
struct PendingActionWrite {
    QString queueId; // "create:" or "update:" + record id
    OfflineActionWriteType type = OfflineActionWriteType::create;
    ProjectActionItem item;
    Instant queuedAt;
    int attempts = 0;
    std::optional<QString> lastError;
    std::optional<ActionWriteFailure> lastFailure;
    QString userId;

    static QString queueIdFor(OfflineActionWriteType type, const QString &recordId);
    // The key of the stored record: the user and the queue id, so two people's drafts of one
    // record on a shared device never replace each other.
    static QString storeKeyFor(const QString &userId, const QString &queueId);
    QString storeKey() const { return storeKeyFor(userId, queueId); }
    // Marks the row a replayed create inserts, so a create whose answer was lost is found again.
    QString idempotencyTag() const { return QStringLiteral("offline-write:") + queueId; }

    PendingActionWrite failed(const QString &errorText, ActionWriteFailure failure) const;

    QJsonObject toJson() const;
    // Throws ActionFormatError for a record that cannot be read.
    static PendingActionWrite fromJson(const QJsonObject &json);
};

// Same type, same base time and same content: the draft has not changed since it was taken.
bool isSameDraft(const PendingActionWrite &a, const PendingActionWrite &b);

// A failure worth retrying later: a time-out, or a connection that failed or a service that was
// unavailable.
bool isTransientActionWriteError(const std::exception &error);
bool isTransientActionWriteError(const std::exception_ptr &error);
ActionWriteFailure classifyActionWriteError(const std::exception &error);

// The user text for a queued write's last failure (none: it has not failed).
QString pendingActionSyncExplanation(const std::optional<ActionWriteFailure> &failure);

} // namespace pellorin
