/*
 * Moves a project's financial statement between the remote table and text copies on the device,
 * and handles the client review link and the answers sent through it. A loaded row becomes compact
 * JSON text with the row's revision stamped in under the read marker; a save takes that marker out
 * again and uses it to refuse overwriting a newer row. Device copies and drafts are filed per user
 * and project, so the signed-in user decides which are seen. Awaited remote calls run under a time
 * limit. A successful save or merge notifies the change notifier last, after the remote write has
 * gone through.
 */
#include "model/commercial/data/commercial_statement_storage.h"

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "core/values/json_text_writer.h"
#include "model/commercial/data/commercial_logging.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <QSet>

#include <vector>

namespace pellorin {

namespace {

const QString projectIdColumn = QString::fromUtf8("project_id");

// Returned as a list so that a caller can add further conditions, as the guarded save does with
// the expected revision.
QList<RowFilter> onlyProject(const QString &projectId) {
    return {RowFilter{projectIdColumn, RowFilter::Op::eq, projectId}};
}

// A revision as the read marker holds it: the backend's text exactly as sent, else null.
QJsonValue revisionOf(const CommercialStatementRow &row) {
    // The text has to stay untouched because a save compares it for equality with the row's
    // updated_at; rewriting it as a parsed date could change its digits and make the match fail.
    return row.revision ? QJsonValue(*row.revision) : QJsonValue(QJsonValue::Null);
}

// Turns " abc " into "abc" and throws for a blank token, so the review calls stop before anything
// is sent to the server.
QString trimmedToken(const QString &token) {
    const QString trimmed = token.trimmed();
    if (trimmed.isEmpty()) {
        throw AppError(commercial_messages::missingReviewToken);
    }
    return trimmed;
}

} // namespace

// The coroutines call shared_from_this(), so the object must already be owned by a shared_ptr when
// they are called; on a plain instance that call throws.
CommercialStatementStorage::CommercialStatementStorage(std::shared_ptr<CommercialStatementsRemote> remote,
                                                       LocalTextStore store, Limits limits,
                                                       state::ChangeNotifier changes)
    : m_remote(std::move(remote)), m_store(std::move(store)), m_limits(limits), m_changes(std::move(changes)) { }

// With user "u1" and project "p7" the key is "pellorin.commercialStatement.v2.u1.p7", which keeps
// the copies of two users of one computer apart.
QString CommercialStatementStorage::cacheKey(const QString &userId, const QString &projectId) {
    return QString::fromUtf8("pellorin.commercialStatement.v2.") + userId + QLatin1Char('.') + projectId;
}

// A key without a user in it. The code here never writes or returns a copy under it; it only looks
// for one in order to remove it.
QString CommercialStatementStorage::sharedCacheKey(const QString &projectId) {
    return QString::fromUtf8("pellorin.commercialStatement.v1.") + projectId;
}

// Drafts have their own key, apart from the cached statement, so that loading or saving the
// statement never overwrites unsaved edits.
QString CommercialStatementStorage::draftKey(const QString &userId, const QString &projectId) {
    return QString::fromUtf8("pellorin.statementDraft.v2.") + userId + QLatin1Char('.') + projectId;
}

// The order counts: reading a draft tries these names from first to last and stops at the first
// that yields one, so "v1" wins over the name without a version.
QStringList CommercialStatementStorage::formerDraftKeys(const QString &projectId) {
    return {QString::fromUtf8("pellorin.statementDraft.v1.") + projectId,
            QString::fromUtf8("pellorin.statementDraft.") + projectId};
}

// Stamps a copy of the row's document, replacing any marker it already held. A row without a
// statement gives no text at all, while a row without a revision still gets the marker, set to
// null; the save treats a null marker differently from a missing one.
std::optional<QString> CommercialStatementStorage::stampedText(const CommercialStatementRow &row) {
    if (!row.statement) {
        return std::nullopt;
    }
    QJsonObject document = *row.statement;
    document.insert(commercialReadMarkerKey, revisionOf(row));
    return compactJsonText(document);
}

// Storage failures are logged and swallowed, so a load or save that has already succeeded remotely
// is not turned into an error by the device. The arguments are taken by value because the task can
// be awaited long after the call. It takes no hold of its own on this object and relies on the
// caller's `self`.
QCoro::Task<> CommercialStatementStorage::cache(std::optional<QString> userId, QString projectId, QString text) {
    // Signed out, there is no user to file the copy under, so nothing is written and the shared
    // copy is not looked for either.
    if (!userId || userId->isEmpty()) {
        co_return;
    }
    try {
        // Done before the write and in its own try block, so a shared copy that cannot be removed
        // does not keep the user's own copy from being written.
        if (m_store.read(sharedCacheKey(projectId))) {
            co_await m_store.remove(sharedCacheKey(projectId));
        }
    } catch (...) {
        qCWarning(lcCommercial) << "Removing a shared financial statement copy failed:"
                                << failureMessage(std::current_exception());
    }
    const QString key = cacheKey(*userId, projectId);
    // C++ does not allow co_await inside a catch handler, so the outcome is carried out of the
    // block in this flag and the removal is awaited further down.
    bool written = false;
    try {
        co_await m_store.write(key, text);
        written = true;
    } catch (...) {
        qCWarning(lcCommercial) << "Caching a financial statement failed:" << failureMessage(std::current_exception());
    }
    if (written) {
        co_return;
    }
    // No stale copy may outlive a failed write; a failed removal is left as it is.
    try {
        co_await m_store.remove(key);
    } catch (...) {
        qCWarning(lcCommercial) << "Removing a stale financial statement copy failed:"
                                << failureMessage(std::current_exception());
    }
}

// Returns the text as stored, without parsing it; a blank text is passed on too, and the batch
// load checks for that itself. Without a user there is no copy to find.
std::optional<QString> CommercialStatementStorage::readCached(const std::optional<QString> &userId,
                                                              const QString &projectId) const {
    if (!userId || userId->isEmpty()) {
        return std::nullopt;
    }
    return m_store.read(cacheKey(*userId, projectId));
}

// Looks up the user at the moment of the call, so after a change of user the same project can give
// another text or none.
std::optional<QString> CommercialStatementStorage::readCachedCommercialStatementJson(const QString &projectId) const {
    return readCached(m_remote->signedInUserId(), projectId);
}

// Removes only the signed-in user's copy. Copies of other users and any draft of the project stay,
// and a storage failure reaches the caller.
QCoro::Task<> CommercialStatementStorage::clearCachedCommercialStatementJson(QString projectId) {
    // The local shared_ptr lives in the coroutine frame and keeps the object alive while the
    // coroutine is suspended, even if the caller drops its own pointer meanwhile. The other
    // coroutines here hold `self` for the same reason.
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    if (userId && !userId->isEmpty()) {
        co_await m_store.remove(cacheKey(*userId, projectId));
    }
}

// The forgiving load: a timeout, a remote error, no row and a row without a statement all end in
// the device copy, and none of them is reported. The caller cannot tell from the result whether
// the text is fresh; loadLatestCommercialStatementJson is the one that reports remote errors.
QCoro::Task<std::optional<QString>> CommercialStatementStorage::loadCommercialStatementJson(QString projectId) {
    auto self = shared_from_this();
    // Read before the first suspension, so the copy is filed under the user who asked even if
    // somebody else signs in while the row is on its way.
    const std::optional<QString> userId = m_remote->signedInUserId();
    std::optional<QString> stamped;
    try {
        const CommercialStatementsRemote::Rows rows = co_await async::withTimeout(
            m_remote->select(QString::fromUtf8("statement_json,updated_at"), onlyProject(projectId), 1),
            m_limits.display, QString::fromUtf8("The Financial Statement took too long to load."));
        if (!rows.isEmpty()) {
            stamped = stampedText(rows.first());
        }
    } catch (...) {
        stamped.reset();
    }
    if (!stamped) {
        co_return readCached(userId, projectId);
    }
    // Awaited before returning, so a caller that reads the device copy straight afterwards finds
    // this text, unless the device refused to store it.
    co_await cache(userId, projectId, *stamped);
    co_return stamped;
}

// The strict load: timeouts and remote errors reach the caller instead of being covered by an
// older copy. The device copy is used only when the query succeeds with no row. A row that exists
// but has no statement gives nothing, and the device copy is left alone.
QCoro::Task<std::optional<QString>> CommercialStatementStorage::loadLatestCommercialStatementJson(QString projectId) {
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    const CommercialStatementsRemote::Rows rows = co_await async::withTimeout(
        m_remote->select(QString::fromUtf8("statement_json,updated_at,last_client_review_at"), onlyProject(projectId),
                         1),
        m_limits.latest, QString::fromUtf8("The latest Financial Statement took too long to load."));
    if (rows.isEmpty()) {
        co_return readCached(userId, projectId);
    }
    const std::optional<QString> stamped = stampedText(rows.first());
    if (stamped) {
        co_await cache(userId, projectId, *stamped);
    }
    co_return stamped;
}

// Returns the texts by project id. A project with neither a stored statement nor a device copy is
// absent from the result rather than present with an empty text, and a remote failure is logged,
// not thrown.
QCoro::Task<QHash<QString, QString>> CommercialStatementStorage::loadCommercialStatementsJson(QStringList projectIds) {
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    QStringList wanted;
    QSet<QString> seen;
    for (const QString &id : projectIds) {
        // Blank ids are dropped and repeats are asked for once: "a", "", "b", "a" becomes "a",
        // "b". Ids are compared as given, so " a" and "a" count as two.
        if (!id.trimmed().isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            wanted.append(id);
        }
    }
    QHash<QString, QString> result;
    if (wanted.isEmpty()) {
        co_return result;
    }
    try {
        // Every chunk's read is under way before the first is awaited, and the copies are written
        // together once the rows are in.
        std::vector<QCoro::Task<CommercialStatementsRemote::Rows>> reads;
        // Splits the ids so that no single query names more than batchChunk of them. Were
        // batchChunk 50, 120 ids would give chunks from 0, 50 and 100, the last one holding 20, as
        // mid() stops at the end of the list.
        for (qsizetype from = 0; from < wanted.size(); from += batchChunk) {
            const QStringList chunk = wanted.mid(from, batchChunk);
            QList<RowFilter> filters;
            filters.append(RowFilter{projectIdColumn, RowFilter::Op::in, QJsonArray::fromStringList(chunk)});
            // No row limit is passed, unlike in the single loads, because one answer covers
            // several projects. The time limit applies to each chunk separately.
            reads.push_back(async::withTimeout(
                m_remote->select(QString::fromUtf8("project_id,statement_json,updated_at"), filters, std::nullopt),
                m_limits.display, QString::fromUtf8("The Financial Statements took too long to load.")));
        }
        std::vector<QCoro::Task<>> copies;
        for (QCoro::Task<CommercialStatementsRemote::Rows> &read : reads) {
            // Answers are taken in the order the chunks were made. If one throws, the loop ends
            // there: rows of earlier chunks stay in the result and the ids of this and later
            // chunks go to the device copies below.
            const CommercialStatementsRemote::Rows rows = co_await std::move(read);
            for (const CommercialStatementRow &row : rows) {
                // Rows come back in no promised order and are matched to projects by their id
                // alone, so one without an id cannot be placed.
                if (row.projectId.isEmpty()) {
                    continue;
                }
                if (const auto stamped = stampedText(row)) {
                    result.insert(row.projectId, *stamped);
                    // A copy that already holds this revision is left as it is.
                    if (readCached(userId, row.projectId) != *stamped || m_store.read(sharedCacheKey(row.projectId))) {
                        // Also reached when the user's copy is already equal but a shared one
                        // still exists, because cache() is the step that removes the shared one.
                        copies.push_back(cache(userId, row.projectId, *stamped));
                    }
                }
            }
        }
        for (QCoro::Task<> &copy : copies) {
            co_await std::move(copy);
        }
    } catch (...) {
        // What was read so far stays; the rest comes from the device's copies.
        qCWarning(lcCommercial) << "Loading the financial statements failed:"
                                << failureMessage(std::current_exception());
    }
    // Covers ids whose read failed as well as those the server returned no statement for. A blank
    // copy counts as none.
    for (const QString &id : wanted) {
        if (result.contains(id)) {
            continue;
        }
        const std::optional<QString> cached = readCached(userId, id);
        if (cached && !cached->trimmed().isEmpty()) {
            result.insert(id, *cached);
        }
    }
    co_return result;
}

// The caller owns the returned feed. The two handlers capture only the caller's callbacks and not
// this object, and the texts they deliver are not written to the device.
std::unique_ptr<CommercialRowsFeed>
CommercialStatementStorage::watchCommercialStatementJson(QString projectId, std::function<void(const QString &)> onText,
                                                         std::function<void(const AppError &)> onError) {
    return m_remote->watch(
        projectId,
        [onText](const CommercialStatementsRemote::Rows &rows) {
            // A missing row and a row without a statement both arrive as an empty text, so the
            // callback has to accept an empty string as "no statement".
            onText(rows.isEmpty() ? QString() : stampedText(rows.first()).value_or(QString()));
        },
        [onError](const QString &reason) {
            onError(AppError(commercial_messages::liveUpdatesStopped + reason + QStringLiteral(")")));
        });
}

// Saves the whole document under optimistic locking and returns the new revision. The marker
// decides the path: a string updates the row only at that revision, null inserts a new row, and no
// marker at all first checks that there is no row and then inserts.
QCoro::Task<QString> CommercialStatementStorage::saveCommercialStatementJson(QString projectId, QString text) {
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    const std::optional<StoredCommercialDocument> read = StoredCommercialDocument::read(text);
    if (!read) {
        throw AppError(
            QString::fromUtf8("This Financial Statement could not be saved because it is not a valid document."));
    }
    std::optional<QJsonObject> document = read->json();
    // Has to come before take(), which removes the key; asked afterwards, the answer would be no
    // for every document.
    const bool marked = document->contains(commercialReadMarkerKey);
    // Taken out so that the marker is not stored inside statement_json; it belongs only to the
    // texts kept on this side.
    const QJsonValue expected = document->take(commercialReadMarkerKey);
    // Without a marker the text does not say which revision it was based on, so an existing row is
    // never overwritten with it and the user is told to open the latest first.
    if (!marked) {
        const CommercialStatementsRemote::Rows existing = co_await async::withTimeout(
            m_remote->select(QString::fromUtf8("updated_at"), onlyProject(projectId), 1), m_limits.display,
            QString::fromUtf8("The Financial Statement took too long to check."));
        if (!existing.isEmpty()) {
            throw CommercialStatementConflict(commercial_messages::openLatestFirst);
        }
    }
    const QString saveTooLong = QString::fromUtf8("The Financial Statement took too long to save.");
    // The backend sets the revision from its own clock; the client's time is sent for the row's
    // shape only.
    QJsonObject row;
    row.insert(projectIdColumn, projectId);
    row.insert(QString::fromUtf8("statement_json"), *document);
    row.insert(QString::fromUtf8("updated_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    CommercialStatementsRemote::Rows saved;
    // The revision is part of the filter, so check and write are one step on the server. Opened at
    // "r5" while the row is now "r6", the update matches nothing, returns no rows and becomes a
    // conflict; the other user's changes stay.
    if (expected.isString()) {
        QList<RowFilter> guarded = onlyProject(projectId);
        guarded.append(RowFilter{QString::fromUtf8("updated_at"), RowFilter::Op::eq, expected.toString()});
        saved = co_await async::withTimeout(m_remote->update(row, guarded, QString::fromUtf8("updated_at")),
                                            m_limits.display, saveTooLong);
        if (saved.isEmpty()) {
            throw CommercialStatementConflict(commercial_messages::changedSinceOpened);
        }
    } else {
        try {
            saved = co_await async::withTimeout(m_remote->insert(row, QString::fromUtf8("updated_at")),
                                                m_limits.display, saveTooLong);
        } catch (const std::exception &error) {
            // The insert has no revision to compare, so its failure is what gets reported as the
            // conflict, with the underlying reason appended for the user.
            throw CommercialStatementConflict(commercial_messages::createdElsewhere + failureMessage(error) +
                                              QLatin1Char(')'));
        }
    }
    // If the insert succeeds but returns no row, the marker becomes null and the method returns an
    // empty string.
    const QJsonValue revision = revisionOf(saved.isEmpty() ? CommercialStatementRow() : saved.first());
    // The new revision goes into the cached text, so that copy can be edited and saved again. The
    // caller's own text still carries the old marker and needs the returned revision before its
    // next save.
    document->insert(commercialReadMarkerKey, revision);
    co_await cache(userId, projectId, compactJsonText(*document));
    // Comes after the copy is written, so a listener that reads the device copy at once finds the
    // new text rather than the previous one.
    m_changes.notifyChanged(projectId);
    co_return revision.toString();
}

// The text is stored as it is, without checking that it is a valid document. Unlike cache(), a
// failed write reaches the caller, since this may be the only place the edits exist.
QCoro::Task<> CommercialStatementStorage::saveCommercialStatementDraft(QString projectId, QString text) {
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    // Signed out, there is nobody to keep the draft for: it never goes where the next user of this
    // computer would open it.
    if (!userId || userId->isEmpty()) {
        co_return;
    }
    co_await m_store.write(draftKey(*userId, projectId), text);
}

// Despite being a read it can change the store, because a draft found under a former name is moved
// to the user's key.
std::optional<QString> CommercialStatementStorage::readCommercialStatementDraft(const QString &projectId) const {
    const std::optional<QString> userId = m_remote->signedInUserId();
    if (!userId || userId->isEmpty()) {
        return std::nullopt;
    }
    const QString key = draftKey(*userId, projectId);
    // A draft kept before drafts were the user's own moves to the first member who opens the project.
    for (const QString &former : formerDraftKeys(projectId)) {
        if (std::optional<QString> draft = m_store.readMoved(key, former)) {
            return draft;
        }
    }
    // Reached when neither former name gave a draft; this is the plain read of the user's own key.
    return m_store.read(key);
}

// The former names carry no user, so they are removed even when nobody is signed in. The removals
// run one after another, and the first that fails ends the method with its error.
QCoro::Task<> CommercialStatementStorage::clearCommercialStatementDraft(QString projectId) {
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    if (userId && !userId->isEmpty()) {
        co_await m_store.remove(draftKey(*userId, projectId));
    }
    // A draft never read since the key was renamed would otherwise come back under its former name.
    for (const QString &former : formerDraftKeys(projectId)) {
        co_await m_store.remove(former);
    }
}

// Returns the server's object unchanged, with no read marker and no device copy. An answer that is
// not an object, such as null, gives nothing, while timeouts and remote errors are thrown, so the
// caller can tell "none" from "failed".
QCoro::Task<std::optional<QJsonObject>> CommercialStatementStorage::loadCommercialVariations(QString projectId) {
    auto self = shared_from_this();
    QJsonObject params;
    params.insert(QString::fromUtf8("p_project_id"), projectId);
    const QJsonValue answer =
        co_await async::withTimeout(m_remote->rpc(QString::fromUtf8("commercial_statement_variations"), params),
                                    m_limits.latest, QString::fromUtf8("The variations took too long to load."));
    if (!answer.isObject()) {
        co_return std::nullopt;
    }
    co_return answer.toObject();
}

// Follows the same contract as loadCommercialVariations: nothing for an answer that is not an
// object, an exception for a failure.
QCoro::Task<std::optional<QJsonObject>> CommercialStatementStorage::loadSiteProcurementSchedule(QString projectId) {
    auto self = shared_from_this();
    QJsonObject params;
    params.insert(QString::fromUtf8("p_project_id"), projectId);
    const QJsonValue answer = co_await async::withTimeout(
        m_remote->rpc(QString::fromUtf8("site_procurement_schedule"), params), m_limits.latest,
        QString::fromUtf8("The procurement schedule took too long to load."));
    if (!answer.isObject()) {
        co_return std::nullopt;
    }
    co_return answer.toObject();
}

// Sends only the variation lines, provisional sums and removals, leaving the merge into the stored
// document to the server, and returns the new revision. The answer holds no document, so the
// device copy is not rewritten here.
QCoro::Task<QString> CommercialStatementStorage::mergeCommercialVariations(QString projectId, QJsonValue readRevision,
                                                                           QJsonArray lines, QJsonArray provisionalSums,
                                                                           QJsonArray removed) {
    auto self = shared_from_this();
    QJsonObject params;
    params.insert(QString::fromUtf8("p_project_id"), projectId);
    // Any value other than a string, including a missing marker, is sent as an explicit null, so
    // the procedure always receives this argument.
    params.insert(QString::fromUtf8("p_read_revision"),
                  readRevision.isString() ? readRevision : QJsonValue(QJsonValue::Null));
    params.insert(QString::fromUtf8("p_variations"), lines);
    params.insert(QString::fromUtf8("p_provisional_sums"), provisionalSums);
    // With nothing removed the argument is left out of the call altogether instead of being sent
    // as an empty array.
    if (!removed.isEmpty()) {
        params.insert(QString::fromUtf8("p_removed_variations"), removed);
    }
    QJsonValue answer;
    try {
        answer = co_await async::withTimeout(
            m_remote->rpc(QString::fromUtf8("merge_commercial_statement_variations"), params), m_limits.display,
            QString::fromUtf8("The variations took too long to save."));
    } catch (const backend::PostgrestError &error) {
        // 23505 is PostgreSQL's unique violation: another row with the same key got there first,
        // which is reported as a conflict. Other database errors go on unchanged.
        if (error.code() == QLatin1String("23505")) {
            throw CommercialStatementConflict(commercial_messages::createdElsewhere + error.message() +
                                              QLatin1Char(')'));
        }
        throw;
    }
    // A merge that went through answers with the new revision as a string; anything else is
    // treated as a document changed since it was read, and no change is announced.
    if (!answer.isString()) {
        throw CommercialStatementConflict(commercial_messages::changedSinceOpened);
    }
    m_changes.notifyChanged(projectId);
    co_return answer.toString();
}

// Splits the merge object into its three arrays and hands them to the overload above, which does
// the error handling and the notification.
QCoro::Task<QString> CommercialStatementStorage::mergeCommercialVariations(QString projectId, QJsonValue readRevision,
                                                                           VariationLinesMerge merge) {
    auto self = shared_from_this();
    co_return co_await mergeCommercialVariations(std::move(projectId), std::move(readRevision), merge.variations(),
                                                 merge.provisionalSums(), merge.removed());
}

// The project is required and the document is not: without a project object the link is rejected,
// whereas a missing or unreadable document is replaced by a default one, so the review can still
// open.
CommercialReviewPayload CommercialReviewPayload::fromJson(const QJsonObject &answer) {
    const QJsonValue project = answer.value(QLatin1String("project"));
    if (!project.isObject()) {
        throw AppError(commercial_messages::invalidReviewLink);
    }
    // The document comes as a map, or as its JSON text; anything else reads as no document.
    const std::optional<StoredCommercialDocument> document =
        StoredCommercialDocument::ofValue(answer.value(QLatin1String("statement_json")));
    return CommercialReviewPayload{Project::fromJson(project.toObject()),
                                   document.value_or(StoredCommercialDocument()).json()};
}

// The signed-in user plays no part here; the project id and the token are all that is sent, and
// nothing is cached.
QCoro::Task<CommercialReviewPayload> CommercialStatementStorage::loadCommercialReviewPayload(QString projectId,
                                                                                             QString token) {
    auto self = shared_from_this();
    const QString trimmed = trimmedToken(token);
    QJsonObject params;
    params.insert(QString::fromUtf8("p_project_id"), projectId);
    params.insert(QString::fromUtf8("p_token"), trimmed);
    const QJsonValue answer =
        co_await async::withTimeout(m_remote->rpc(QString::fromUtf8("commercial_statement_for_review"), params),
                                    m_limits.display, QString::fromUtf8("The review took too long to load."));
    // Null, a value of another kind and an empty object all mean that the server found nothing for
    // this token, and give the same message.
    if (!answer.isObject() || answer.toObject().isEmpty()) {
        throw AppError(commercial_messages::invalidReviewLink);
    }
    co_return CommercialReviewPayload::fromJson(answer.toObject());
}

// The order matters: token and text are checked before the call, and the device copy is written
// only after the server has not refused the answers, so a refused review never replaces the cached
// statement.
QCoro::Task<> CommercialStatementStorage::saveCommercialReviewResponse(QString projectId, QString token, QString text) {
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    const QString trimmed = trimmedToken(token);
    const std::optional<StoredCommercialDocument> document = StoredCommercialDocument::read(text);
    if (!document) {
        throw AppError(commercial_messages::reviewNotSubmitted);
    }
    QJsonObject params;
    params.insert(QString::fromUtf8("p_project_id"), projectId);
    params.insert(QString::fromUtf8("p_token"), trimmed);
    params.insert(QString::fromUtf8("p_statement_json"), document->json());
    const QJsonValue answer =
        co_await async::withTimeout(m_remote->rpc(QString::fromUtf8("submit_commercial_review"), params),
                                    m_limits.display, QString::fromUtf8("The review took too long to submit."));
    const QJsonObject reply = answer.toObject();
    // Only an explicit false is a refusal. An answer that is not an object turns into an empty one
    // here, has no "ok" and passes, as does an object without that key.
    if (reply.value(QLatin1String("ok")) == QJsonValue(false)) {
        const QJsonValue message = reply.value(QLatin1String("message"));
        // The server's own message is preferred; the general one stands in when it is missing,
        // empty or not a string.
        throw AppError(message.isString() && !message.toString().isEmpty() ? message.toString()
                                                                           : commercial_messages::reviewNotSubmitted);
    }
    co_await cache(userId, projectId, text);
}

QString CommercialStatementStorage::reviewLinkKey(const QString &userId, const QString &projectId) {
    return QString::fromUtf8("pellorin.commercialReviewLink.v1.") + userId + QLatin1Char('.') + projectId;
}

// Tries the link kept on this device first and then asks the server for one. Remote failures are
// logged rather than thrown, so an empty result can mean no permission, no row or no connection.
QCoro::Task<std::optional<QString>> CommercialStatementStorage::getCommercialReviewToken(QString projectId) {
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    // Signed out there is no key, which skips both the kept link and the storing of a new one; the
    // server is still asked.
    const std::optional<QString> key =
        userId && !userId->isEmpty() ? std::optional<QString>(reviewLinkKey(*userId, projectId)) : std::nullopt;
    const QString slow = QString::fromUtf8("The review link took too long to load.");
    const std::optional<QString> kept = key ? m_store.read(*key) : std::nullopt;
    if (kept && !kept->trimmed().isEmpty()) {
        // Shared again while it is the live one; a server that cannot say makes a new one below.
        try {
            QJsonObject params;
            params.insert(QString::fromUtf8("p_project_id"), projectId);
            params.insert(QString::fromUtf8("p_token"), kept->trimmed());
            const QJsonValue live = co_await async::withTimeout(
                m_remote->rpc(QString::fromUtf8("commercial_review_token_is_live"), params), m_limits.display, slow);
            // Only a literal true reuses the kept token. False, null or a value of another type
            // falls through to the request below.
            if (live == QJsonValue(true)) {
                co_return kept->trimmed();
            }
        } catch (...) {
            qCWarning(lcCommercial) << "Checking the review link failed:" << failureMessage(std::current_exception());
        }
    }
    // Through the procedure rather than the row: pricers may have a token but none of the row's
    // other columns. It answers null for everyone else and without a row.
    std::optional<QString> token;
    try {
        QJsonObject params;
        params.insert(QString::fromUtf8("p_project_id"), projectId);
        const QJsonValue answer = co_await async::withTimeout(
            m_remote->rpc(QString::fromUtf8("commercial_review_token"), params), m_limits.display, slow);
        if (answer.isString() && !answer.toString().trimmed().isEmpty()) {
            token = answer.toString();
        }
    } catch (...) {
        qCWarning(lcCommercial) << "Loading the review link failed:" << failureMessage(std::current_exception());
    }
    if (token && key) {
        try {
            co_await m_store.write(*key, token->trimmed());
        } catch (...) {
            // The link still goes out; the next share makes another.
            qCWarning(lcCommercial) << "Keeping the review link failed:" << failureMessage(std::current_exception());
        }
    }
    co_return token;
}

// Makes a new token and returns it even if it could not be kept on the device. Unlike
// getCommercialReviewToken, it throws when the server gives none, since the user asked for a new
// link.
QCoro::Task<QString> CommercialStatementStorage::rotateCommercialReviewToken(QString projectId) {
    auto self = shared_from_this();
    const std::optional<QString> userId = m_remote->signedInUserId();
    QJsonObject params;
    params.insert(QString::fromUtf8("p_project_id"), projectId);
    QJsonValue answer;
    try {
        answer = co_await async::withTimeout(m_remote->rpc(QString::fromUtf8("rotate_commercial_review_token"), params),
                                             m_limits.display,
                                             QString::fromUtf8("The new review link took too long to make."));
    } catch (const backend::PostgrestError &error) {
        // Not allowed to share the link (42501), or no statement yet (P0002): the server says why.
        if (error.code() == QLatin1String("42501") || error.code() == QLatin1String("P0002")) {
            throw AppError(error.message());
        }
        throw;
    }
    // toString() gives an empty string for an answer that is not a string, so null and blank
    // answers both end in the error below.
    const QString token = answer.toString().trimmed();
    if (token.isEmpty()) {
        throw AppError(QString::fromUtf8("The new review link could not be made. Save the statement and try again."));
    }
    if (userId && !userId->isEmpty()) {
        // The old token is forgotten whatever happens next: it no longer opens anything.
        const QString key = reviewLinkKey(*userId, projectId);
        bool kept = false;
        try {
            co_await m_store.write(key, token);
            kept = true;
        } catch (...) {
            qCWarning(lcCommercial) << "Keeping the new review link failed:"
                                    << failureMessage(std::current_exception());
        }
        // With the write failed, the key may still hold the previous token; removing it keeps the
        // next share from starting with that one.
        if (!kept) {
            try {
                co_await m_store.remove(key);
            } catch (...) {
                qCWarning(lcCommercial) << "Forgetting the old review link failed:"
                                        << failureMessage(std::current_exception());
            }
        }
    }
    co_return token;
}

} // namespace pellorin
