#pragma once

#include "core/errors/app_error.h"
#include "model/commercial/data/commercial_statements_remote.h"
#include "model/commercial/domain/variation_lines_merge.h"
#include "model/projects/data/local_text_store.h"
#include "model/projects/domain/project.h"
#include "state/change_notice.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

// The document key under which every document text handed out by a read carries the row's
// revision, and which a save takes out again as its expected revision.
inline constexpr QLatin1StringView commercialReadMarkerKey{"__pellorin_read_revision"};
// The key of a variation line sent to the merge that names a stored line without an id by its
// position in the list as read.
inline constexpr QLatin1StringView commercialLinePositionKey{"__pellorin_position"};

// A save refused because the stored document is not the one the caller read; writers that retry
// after a conflict tell it from other failures by this type.
class CommercialStatementConflict : public AppError {
public:
    using AppError::AppError;
};

namespace commercial_messages {
inline const QString openLatestFirst = QStringLiteral(
    "Open the latest Financial Statement before saving this draft. Its original server version is unavailable, so "
    "it has not been overwritten.");
inline const QString createdElsewhere = QStringLiteral(
    "This Financial Statement was created or changed by someone else. Reload it before saving your changes. (");
inline const QString changedSinceOpened = QStringLiteral(
    "This Financial Statement has changed since it was opened. This may include an earlier save or a background "
    "update. Reload the latest version before saving again.");
inline const QString missingReviewToken = QStringLiteral("This review link is missing its secure token.");
inline const QString invalidReviewLink = QStringLiteral("This review link is invalid or no longer available.");
// Followed by the channel's own reason and ")".
inline const QString liveUpdatesStopped =
    QStringLiteral("Live updates of this Financial Statement have stopped; it will refresh when they return. (");
inline const QString noBackendToFollow =
    QStringLiteral("This Financial Statement cannot be followed live without a connection to the server.");
inline const QString reviewNotSubmitted = QStringLiteral("The review could not be submitted.");
} // namespace commercial_messages

// What a client's review link shows: the project's client-facing details and the document without
// the contractor's internal parts (a project without a document shows an empty one).
struct CommercialReviewPayload {
    Project project;
    QJsonObject statement;

    // Throws AppError (the invalid-link message) when the answer names no project, RowTypeError
    // when the project's columns have the wrong types.
    static CommercialReviewPayload fromJson(const QJsonObject &answer);
};

// Time limits of the storage's reads and writes: reads for display and saves, and the fresh read
// a writer makes before it saves.
struct CommercialStorageLimits {
    std::chrono::milliseconds display{20000};
    std::chrono::milliseconds latest{15000};
};

// The one road by which the app reads and writes a project's commercial document: reads stamp
// the row's revision into the text, the last good copy and the statement screen's draft live in
// the settings store, and saves are guarded by the revision the text was read with.
//
// Keep it in a shared_ptr: calls keep the storage alive until they end.
class CommercialStatementStorage : public std::enable_shared_from_this<CommercialStatementStorage> {
public:
    using Limits = CommercialStorageLimits;
    // Ids per request of the batch read; many more would make the request's address too long.
    static constexpr int batchChunk = 100;

    // A saved document and merged variations tell the commercial readers (`changes`, by project id).
    explicit CommercialStatementStorage(std::shared_ptr<CommercialStatementsRemote> remote,
                                        LocalTextStore store = LocalTextStore::appSettings(), Limits limits = {},
                                        state::ChangeNotifier changes = {});

    // The device's copy of a project's document is kept per signed-in user, so that on a shared
    // computer one user never reads a copy another user was allowed to read.
    static QString cacheKey(const QString &userId, const QString &projectId);
    // Where copies were kept for every user alike; removed whenever a copy is stored, never read.
    static QString sharedCacheKey(const QString &projectId);
    // Unsaved edits are the signed-in user's too: another user of the computer never opens them.
    static QString draftKey(const QString &userId, const QString &projectId);
    // Where drafts were kept for every user alike; moved to the first member who opens the project.
    static QStringList formerDraftKeys(const QString &projectId);

    // The copies below are the signed-in user's: with nobody signed in none is read or kept.
    // The server's document (cached), else the cached copy, else none; never fails.
    QCoro::Task<std::optional<QString>> loadCommercialStatementJson(QString projectId);
    // The server's document (cached); the cached copy when the project has no row; none when the
    // row has no document. Fails when the server cannot be read.
    QCoro::Task<std::optional<QString>> loadLatestCommercialStatementJson(QString projectId);
    std::optional<QString> readCachedCommercialStatementJson(const QString &projectId) const;
    // Removes the device's copy (one the reader cannot use, so it is not offered again).
    QCoro::Task<> clearCachedCommercialStatementJson(QString projectId);
    // Each id the server or the cache can give; never fails.
    QCoro::Task<QHash<QString, QString>> loadCommercialStatementsJson(QStringList projectIds);
    // Document texts with the read marker, one per change of the row; an empty text when the row
    // or its document is missing. A failed read or a broken channel reaches `onError` with a
    // message to show; the feed carries on and delivers again once the rows are read anew. The feed
    // lasts as long as the returned object.
    std::unique_ptr<CommercialRowsFeed> watchCommercialStatementJson(QString projectId,
                                                                     std::function<void(const QString &)> onText,
                                                                     std::function<void(const AppError &)> onError);
    // Answers the row's new revision; fails with a CommercialStatementConflict when the row is not
    // the one the text was read from.
    QCoro::Task<QString> saveCommercialStatementJson(QString projectId, QString text);

    QCoro::Task<> saveCommercialStatementDraft(QString projectId, QString text);
    std::optional<QString> readCommercialStatementDraft(const QString &projectId) const;
    QCoro::Task<> clearCommercialStatementDraft(QString projectId);

    // The site app's road for members who manage or price variations: the document's variation
    // entries as stored, its provisional-sum lines and statements with the read marker (pricers and
    // commercial members also get the rest of the client-facing document; none when there is no
    // document), and a merge under that marker answering the new revision. The merge replaces
    // variation lines by id (or an id-less line by its read position, carried as
    // `commercialLinePositionKey`), appends new ones, removes those named in `removed` (an id, or an
    // object holding the position key) and merges provisional-sum lines by id. The database decides
    // which keys the caller may change.
    QCoro::Task<std::optional<QJsonObject>> loadCommercialVariations(QString projectId);
    // The site team's road to the procurement schedule, for every member who may view the project:
    // "procurement_schedule" (each package's contact, site date, lead time, order reference,
    // status and notes; never its values) and "procurement_excluded_trades"; none without a
    // document. A refusal or a failed read is thrown.
    QCoro::Task<std::optional<QJsonObject>> loadSiteProcurementSchedule(QString projectId);
    QCoro::Task<QString> mergeCommercialVariations(QString projectId, QJsonValue readRevision, QJsonArray lines,
                                                   QJsonArray provisionalSums = QJsonArray(),
                                                   QJsonArray removed = QJsonArray());
    // The same with the lines as a merge holds them.
    QCoro::Task<QString> mergeCommercialVariations(QString projectId, QJsonValue readRevision,
                                                   VariationLinesMerge merge);

    QCoro::Task<CommercialReviewPayload> loadCommercialReviewPayload(QString projectId, QString token);
    QCoro::Task<> saveCommercialReviewResponse(QString projectId, QString token, QString text);
    // The client review token to share, for pricers and commercial members; none for anyone else,
    // without a row and on any failure. The server keeps only a token's hash and makes a new one
    // (ending the link shared before) each time it is asked, so the last token this user made for
    // the project is kept here and shared again while the server says it is still the live one.
    QCoro::Task<std::optional<QString>> getCommercialReviewToken(QString projectId);
    // Where the last review token a user made for a project is kept on this computer.
    static QString reviewLinkKey(const QString &userId, const QString &projectId);
    // A new review link for the project: the server replaces its token, so the link shared before
    // is refused from now on, and the new token is kept here in place of the old one. Throws
    // AppError with the server's reason when it refuses (a member who does not share the link, a
    // project without a statement), and the backend's error otherwise.
    QCoro::Task<QString> rotateCommercialReviewToken(QString projectId);

    // A row's document with the marker set to its revision, as text; none when the row has no
    // document.
    static std::optional<QString> stampedText(const CommercialStatementRow &row);

private:
    std::optional<QString> readCached(const std::optional<QString> &userId, const QString &projectId) const;
    // Stores the copy under `userId`, the user who was signed in when the read or write began,
    // not whoever is signed in when it ends.
    QCoro::Task<> cache(std::optional<QString> userId, QString projectId, QString text);

    std::shared_ptr<CommercialStatementsRemote> m_remote;
    LocalTextStore m_store;
    Limits m_limits;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin
