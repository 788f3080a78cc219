#pragma once

#include "model/records/data/action_records_remote.h"
#include "model/records/data/offline_action_queue.h"
#include "model/records/data/stored_media_loader.h"
#include "model/records/domain/pending_action_write.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

inline constexpr auto recordNoLongerAvailableMessage =
    "The record is no longer available, or access has changed. Your draft remains saved on this device.";

// The one way the app reads and writes project records (`project_action_items`) and their photos
// (bucket "project-media", first path segment the project id).
//
// Saves tidy the texts the user changed, turn inline photos into stored objects, and write with an
// optimistic check on the row's update time. A lost race is re-based onto the newest server copy
// and tried again (three attempts); a third conflict, a passing network failure or no network at
// all queue the write offline instead of failing, and flushPendingWrites() replays the queue later
// under the signed-in user's session only. Reads lay the user's queued writes over the server rows
// and turn stored photos back into inline images, holding a list back at most 150 ms for them.
//
// Keep it in a shared_ptr: calls keep the repository alive until they end.
class ProjectActionItemsRepository : public std::enable_shared_from_this<ProjectActionItemsRepository> {
public:
    ProjectActionItemsRepository(std::shared_ptr<ActionRecordsRemote> remote, std::shared_ptr<OfflineActionQueue> queue,
                                 std::function<void()> onRecordsChanged, std::function<void(bool)> onMediaUnavailable);
    ~ProjectActionItemsRepository();

    // Reading.
    QCoro::Task<QList<ProjectActionItem>> listForProject(QString projectId);
    QCoro::Task<QList<ProjectActionItem>> listSummariesForProject(QString projectId);
    // The same for many projects in a few reads (a hundred projects and 500 rows at a time), by
    // project id; every asked project has its list, empty when it has no records.
    QCoro::Task<QHash<QString, QList<ProjectActionItem>>> listSummariesForProjects(QStringList projectIds);
    QCoro::Task<QList<ProjectActionItem>> listPhotoLogForProject(QString projectId, int limit);

    // Writing. create and update answer the stored record, or the tidied record when it was queued.
    QCoro::Task<ProjectActionItem> create(ProjectActionItem record);
    QCoro::Task<> createWithoutResponse(ProjectActionItem record);
    QCoro::Task<ProjectActionItem> update(ProjectActionItem record);
    QCoro::Task<> updateWithoutResponse(ProjectActionItem record);
    QCoro::Task<ProjectActionItem> loadLatestForSync(ProjectActionItem record);
    // Deletes are never queued; a queued write of the deleted record is dropped, and the backend
    // removes the record's stored photos.
    QCoro::Task<> deleteRecord(QString id);
    QCoro::Task<> deleteForProject(QString id, QString projectId);
    // Deletes the records of a report or list together: all of them, or none when any is refused or
    // no longer there. Refused while any of them has a queued write.
    QCoro::Task<> deleteRecordsForProject(QString projectId, QList<ProjectActionItem> records);
    QCoro::Task<> markClientSubmissionReviewed(QString id, QString projectId, std::optional<Instant> respondedAt);
    // Replays at most four of the signed-in user's queued writes (of one workspace when given);
    // answers how many were sent and left the queue.
    QCoro::Task<int> flushPendingWrites(bool force = false, std::optional<QString> workspaceId = std::nullopt);

    // Media.
    void retryMedia();
    QCoro::Task<QList<ProjectActionItem>> resolveMediaForExport(QList<ProjectActionItem> records);

    std::shared_ptr<OfflineActionQueue> queue() const { return m_queue; }
    // Whether the backend looks reachable (checked at most every 2 s unless forced; true when the
    // check itself fails).
    QCoro::Task<bool> hasNetworkRoute(bool force = false);

    static constexpr std::chrono::milliseconds readLimit{8000};
    static constexpr std::chrono::milliseconds writeLimit{20000};
    static constexpr std::chrono::milliseconds uploadLimit{18000};
    static constexpr std::chrono::milliseconds reviewMarkLimit{5000};
    static constexpr std::chrono::milliseconds routeLimit{3000};
    static constexpr std::chrono::milliseconds hydrationWait{150};

    struct Media; // caches, loader and callbacks; shared with hydrations that outlive a read

private:
    using Send = std::function<QCoro::Task<std::optional<ProjectActionItem>>(ProjectActionItem)>;
    struct Prepared {
        QJsonObject json;
        QStringList uploadedPaths;
    };

    QString userId() const;
    QCoro::Task<Prepared> prepareDatabaseJson(ProjectActionItem record);
    QCoro::Task<> removeUploaded(QStringList paths);
    QCoro::Task<> discardUploadsAfter(std::exception_ptr error, QStringList paths);
    QCoro::Task<QJsonObject> hydrateRow(QJsonObject row);
    QCoro::Task<QList<QJsonObject>> hydrateRows(QJsonArray rows);
    QCoro::Task<QList<ProjectActionItem>> withPendingLocalEdits(QString projectId, QList<ProjectActionItem> records);
    QCoro::Task<ProjectActionItem> queueRecord(ProjectActionItem record, OfflineActionWriteType type);
    QCoro::Task<std::optional<ProjectActionItem>>
    sendPrepared(Prepared prepared, std::function<QCoro::Task<QJsonArray>()> send, bool readBack, bool noRowIsConflict);
    QCoro::Task<> deleteMatching(QString id, std::optional<QString> projectId);
    QCoro::Task<std::optional<ProjectActionItem>> createOnline(ProjectActionItem record, bool readBack);
    QCoro::Task<std::optional<ProjectActionItem>> updateOnline(ProjectActionItem record, bool readBack);
    QCoro::Task<std::optional<ProjectActionItem>> updateWithAutomaticSync(ProjectActionItem record, bool readBack);
    QCoro::Task<std::optional<ProjectActionItem>> saveCreate(ProjectActionItem record, bool readBack);
    QCoro::Task<std::optional<ProjectActionItem>> saveUpdate(ProjectActionItem record, bool readBack);
    QCoro::Task<> syncPendingWrite(PendingActionWrite write);
    void recordsChanged() const;

    std::shared_ptr<ActionRecordsRemote> m_remote;
    std::shared_ptr<OfflineActionQueue> m_queue;
    std::shared_ptr<Media> m_media;
    std::optional<QDateTime> m_lastRouteCheckAt;
    bool m_lastRouteAvailable = true;
};

namespace actionsdata {

inline const char *const recordsTable = "project_action_items";
inline const char *const mediaBucket = "project-media";

// The columns a summary list reads: everything but the long texts, photos and journal.
QString summaryColumns();
// The create tag an inserted record carries: "offline-write:create:" + id.
QString createTag(const QString &recordId);
// A new object path for an upload: project, "/mobile-evidence/", microseconds, "-", a counter
// unique in this run, and the ending of the type.
QString newMediaPath(const QString &projectId, const QString &contentType);
// The data URL of stored bytes, its type from the path's ending.
QString dataUrlFor(const QString &path, const QByteArray &bytes);
// Record order: overdue, open, awaiting response, in review, others, closed; then the nearest due
// date (undated last), then the newest.
bool actionSortsBefore(const ProjectActionItem &a, const ProjectActionItem &b, const QDate &today);
// Puts records in that order (stable).
void sortActionRecords(QList<ProjectActionItem> &records, const QDate &today);

} // namespace actionsdata

} // namespace pellorin
