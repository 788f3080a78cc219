/*
 * Carries a queued record write through storage and failure: it builds the keys, turns the write
 * into JSON and back, counts failed attempts and sorts exceptions into a small set of failure
 * kinds. classifyActionWriteError yields the kind that failed() stores, toJson and fromJson keep
 * it across a restart, and pendingActionSyncExplanation turns it into user text. The kind is
 * stored by name, and the same name table serves writing and reading. Nothing here sends or saves
 * anything.
 */
#include "model/records/domain/pending_action_write.h"

#include "core/values/json_value_text.h"
#include "model/records/domain/action_merge.h"

#include "async/timeout.h"
#include "backend/errors.h"

#include <QJsonArray>

#include <cmath>

namespace pellorin {

namespace {

// These names go into the stored JSON. Renaming one would leave entries already queued under the
// old name without a known kind when they are read back.
const char *failureName(ActionWriteFailure failure) {
    switch (failure) {
    case ActionWriteFailure::conflict: return "conflict";
    case ActionWriteFailure::signIn: return "sign_in";
    case ActionWriteFailure::permission: return "permission";
    case ActionWriteFailure::network: return "network";
    case ActionWriteFailure::other: break;
    }
    return "other";
}

// Tries each kind against failureName, so the two directions cannot drift apart, but a new kind
// must be added to this list too. A missing, null or unknown value gives none.
std::optional<ActionWriteFailure> failureFromName(const QJsonValue &value) {
    const QString name = value.toString();
    for (auto failure : {ActionWriteFailure::conflict, ActionWriteFailure::signIn, ActionWriteFailure::permission,
                         ActionWriteFailure::network, ActionWriteFailure::other}) {
        if (name == QLatin1String(failureName(failure))) {
            return failure;
        }
    }
    return std::nullopt;
}

[[noreturn]] void refuseEntry(const char *what) {
    throw ActionFormatError(QStringLiteral("Queued record write: %1").arg(QLatin1String(what)));
}

} // namespace

QString PendingActionWrite::queueIdFor(OfflineActionWriteType type, const QString &recordId) {
    // The prefix keeps a create and an update of one record apart: record 42 gives "create:42" and
    // "update:42".
    return (type == OfflineActionWriteType::update ? QStringLiteral("update:") : QStringLiteral("create:")) + recordId;
}

QString PendingActionWrite::storeKeyFor(const QString &userId, const QString &queueId) {
    return userId + u'/' + queueId;
}

// Returns a changed copy and leaves this write as it was; the caller must store the result for the
// count to last. Only the attempts, error text and failure kind differ.
PendingActionWrite PendingActionWrite::failed(const QString &errorText, ActionWriteFailure failure) const {
    PendingActionWrite copy = *this;
    ++copy.attempts;
    copy.lastError = errorText;
    copy.lastFailure = failure;
    return copy;
}

QJsonObject PendingActionWrite::toJson() const {
    QCborMap stored = item.toRowWithIdentity();
    // The edit baseline travels inside the item, under names with a leading underscore beside the
    // row's own columns.
    stored.insert(QStringLiteral("_base_updated_at"), item.baseTime().toIsoText());
    // The key is left out when there are no hashes, which keeps "none" distinct from an empty set
    // of hashes.
    if (item.baseFieldHashes) {
        QCborMap hashes;
        for (auto it = item.baseFieldHashes->constBegin(); it != item.baseFieldHashes->constEnd(); ++it) {
            hashes.insert(it.key(), it.value());
        }
        stored.insert(QStringLiteral("_base_field_hashes"), hashes);
    }
    QJsonObject json;
    json.insert(QStringLiteral("queue_id"), queueId);
    json.insert(QStringLiteral("type"),
                type == OfflineActionWriteType::update ? QStringLiteral("update") : QStringLiteral("create"));
    json.insert(QStringLiteral("item"), stored.toJsonObject());
    // Rebuilt from the UTC microsecond count, so the text depends only on the moment, not on the
    // form in which the instant was held.
    json.insert(QStringLiteral("queued_at"), Instant::fromUtcMicroseconds(queuedAt.utcMicroseconds()).toIsoText());
    json.insert(QStringLiteral("attempts"), attempts);
    json.insert(QStringLiteral("last_error"), lastError ? QJsonValue(*lastError) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("last_failure"),
                lastFailure ? QJsonValue(QLatin1String(failureName(*lastFailure))) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("user_id"), userId);
    return json;
}

// Strict where a wrong value would spoil the entry: a queue id that is not text, an item that is
// not an object, or attempts or an error of the wrong type all throw. Type, queue time, failure
// kind and user id fall back to a default instead.
PendingActionWrite PendingActionWrite::fromJson(const QJsonObject &json) {
    PendingActionWrite write;
    const QJsonValue queueId = json.value(QLatin1String("queue_id"));
    if (!queueId.isString()) {
        refuseEntry("queue_id must be text");
    }
    write.queueId = queueId.toString();
    write.type = json.value(QLatin1String("type")) == QLatin1String("update") ? OfflineActionWriteType::update
                                                                              : OfflineActionWriteType::create;
    const QJsonValue item = json.value(QLatin1String("item"));
    if (!item.isObject()) {
        refuseEntry("item must be an object");
    }
    write.item = ProjectActionItem::fromJson(item.toObject());
    const auto queued = Instant::parse(jsonValueText(json.value(QLatin1String("queued_at"))));
    // A missing or unreadable queue time becomes the moment of reading, so the entry is kept.
    write.queuedAt = queued.value_or(Instant::now());
    const QJsonValue attempts = json.value(QLatin1String("attempts"));
    if (attempts.isDouble()) {
        // JSON numbers arrive as doubles; any fraction is cut off, so 2.9 reads as 2.
        write.attempts = int(std::trunc(attempts.toDouble()));
    } else if (!attempts.isNull() && !attempts.isUndefined()) {
        refuseEntry("attempts must be a number");
    }
    const QJsonValue lastError = json.value(QLatin1String("last_error"));
    if (lastError.isString()) {
        write.lastError = lastError.toString();
    } else if (!lastError.isNull() && !lastError.isUndefined()) {
        refuseEntry("last_error must be text");
    }
    write.lastFailure = failureFromName(json.value(QLatin1String("last_failure")));
    // An error text without a known kind still means the write has failed. Without this step the
    // user would be told that it is merely waiting to upload.
    if (write.lastError && !write.lastFailure) {
        write.lastFailure = ActionWriteFailure::other;
    }
    write.userId = json.value(QLatin1String("user_id")).toString();
    return write;
}

// Attempts and errors are not compared, so a copy made by failed() still counts as the same draft.
// Equal content on a different base time does not.
bool isSameDraft(const PendingActionWrite &a, const PendingActionWrite &b) {
    return a.type == b.type && a.item.baseTime() == b.item.baseTime() && sameActionContent(a.item, b.item);
}

bool isTransientActionWriteError(const std::exception &error) {
    if (dynamic_cast<const async::TimeoutError *>(&error)) {
        return true;
    }
    if (const auto *network = dynamic_cast<const backend::NetworkError *>(&error)) {
        return network->isTransient();
    }
    return false;
}

bool isTransientActionWriteError(const std::exception_ptr &error) {
    try {
        // Rethrowing is how the type behind an exception_ptr is recovered. The pointer must not be
        // null, since rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return isTransientActionWriteError(e);
    } catch (...) {
        return false;
    }
}

// The first matching test wins, so the order matters: conflicts come first, and failures worth
// retrying are taken out before the sign-in and permission checks.
ActionWriteFailure classifyActionWriteError(const std::exception &error) {
    if (dynamic_cast<const ActionSaveConflict *>(&error)) {
        return ActionWriteFailure::conflict;
    }
    if (isTransientActionWriteError(error)) {
        return ActionWriteFailure::network;
    }
    if (const auto *auth = dynamic_cast<const backend::AuthError *>(&error)) {
        return auth->status() == 403 ? ActionWriteFailure::permission : ActionWriteFailure::signIn;
    }
    if (const auto *refused = dynamic_cast<const backend::PostgrestError *>(&error)) {
        const QString code = refused->code();
        // PostgREST codes that begin with PGRST30 concern the JWT, so they count as a sign-in
        // problem whatever the HTTP status.
        if (refused->httpStatus() == 401 || code.startsWith(QLatin1String("PGRST30"))) {
            return ActionWriteFailure::signIn;
        }
        // 42501 is PostgreSQL's code for insufficient privilege, which is what a row-level
        // security refusal reports.
        if (refused->httpStatus() == 403 || code == QLatin1String("42501")) {
            return ActionWriteFailure::permission;
        }
        return ActionWriteFailure::other;
    }
    if (const auto *storage = dynamic_cast<const backend::StorageError *>(&error)) {
        // Storage errors are judged by status alone; anything but 401 and 403 falls through to the
        // general kind.
        if (storage->statusCode() == 401) {
            return ActionWriteFailure::signIn;
        }
        if (storage->statusCode() == 403) {
            return ActionWriteFailure::permission;
        }
    }
    return ActionWriteFailure::other;
}

QString pendingActionSyncExplanation(const std::optional<ActionWriteFailure> &failure) {
    if (!failure) {
        return QStringLiteral("Waiting to upload. Sync retries automatically while the app is open.");
    }
    switch (*failure) {
    case ActionWriteFailure::conflict:
        return QStringLiteral(
            "Another save completed at the same time. This update is kept here and will sync automatically.");
    case ActionWriteFailure::signIn:
        return QStringLiteral("Your sign-in needs refreshing. Your saved update is retained.");
    case ActionWriteFailure::permission:
        return QStringLiteral(
            "The server has not allowed this update. Access needs checking; your saved update is retained.");
    case ActionWriteFailure::network:
        return QStringLiteral("The server could not be reached or the upload timed out. Sync retries automatically; "
                              "your update is retained.");
    case ActionWriteFailure::other: break;
    }
    return QStringLiteral(
        "The server could not accept this update. It remains saved on this device and needs checking.");
}

} // namespace pellorin
