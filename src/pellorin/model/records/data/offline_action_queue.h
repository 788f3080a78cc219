#pragma once

#include "model/records/domain/pending_action_write.h"

#include "async/async_mutex.h"
#include "store/document_database.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

namespace pellorin {

inline constexpr auto offlineActionDatabaseName = "pellorin-offline-actions.db";
inline constexpr auto pendingActionWritesStore = "pending_action_writes";

// Opens "pellorin-offline-actions.db" (version 1) in the app-support folder.
QCoro::Task<std::shared_ptr<store::DocumentDatabase>> openOfflineActionQueueDatabase();

// The persistent queue of record writes made offline, after a passing network failure or after a
// lost save race. Each write keeps the record with its edit baseline so the replay can merge the
// local changes onto the newest server copy. Screens listen to changed() for the count, the
// syncing flag and the reasons shown.
//
// Every change runs one after another in call order and reaches memory only after the store has
// it. A stored record that cannot be read is set aside: it stays in the file untouched, is
// reported once through recordsSetAside(), and the rest of the queue loads and works.
//
// Keep it in a shared_ptr (never give it a parent): calls keep the queue alive until they end.
class OfflineActionQueue : public QObject, public std::enable_shared_from_this<OfflineActionQueue> {
    Q_OBJECT

public:
    using Opener = std::function<QCoro::Task<std::shared_ptr<store::DocumentDatabase>>()>;

    explicit OfflineActionQueue(Opener opener = openOfflineActionQueueDatabase);
    ~OfflineActionQueue() override;

    // Loads the stored writes once; every later call shares that result (a failed open fails every
    // operation of this queue with the same error).
    QCoro::Task<> initialise();
    // Queues a create of the record for the user (a later create of the same record replaces the
    // item and keeps the first queue time and attempts).
    QCoro::Task<> enqueueCreate(ProjectActionItem item, QString userId);
    // Queues an update; while the record's create is still queued, the create takes the new item.
    QCoro::Task<> enqueueUpdate(ProjectActionItem item, QString userId);
    // Removes the write when the queue still holds that same draft; false when a newer draft
    // replaced it meanwhile (it stays queued). True when nothing is queued under its key.
    QCoro::Task<bool> removeIfUnchanged(PendingActionWrite write);
    // Counts a failed replay on the write when it is still the same draft.
    QCoro::Task<> markFailed(PendingActionWrite write, QString errorText, ActionWriteFailure failure);
    // Drops every queued write of these records (they were deleted); answers how many went.
    QCoro::Task<int> dropWritesForRecords(QStringList recordIds);

    void setSyncing(bool value);
    bool isSyncing() const { return m_syncing; }

    // Oldest first. Before the load finishes they see an empty queue.
    QList<PendingActionWrite> pendingWrites() const;
    QList<PendingActionWrite> pendingWritesOf(const QString &userId) const;
    int pendingCount() const { return int(m_writes.size()); }
    QSet<QString> pendingProjectIds() const;
    std::optional<PendingActionWrite> find(const QString &userId, const QString &queueId) const;
    // The keys of stored records that could not be read.
    QStringList setAsideKeys() const { return m_setAside; }

Q_SIGNALS:
    void changed();
    void recordsSetAside(const QStringList &keys);

private:
    QCoro::Task<> loadOnce();
    void put(const PendingActionWrite &write);
    QCoro::Task<> enqueue(OfflineActionWriteType type, ProjectActionItem item, QString userId);

    Opener m_opener;
    std::shared_ptr<store::DocumentDatabase> m_database;
    enum class Load { notStarted, loaded, failed } m_load = Load::notStarted;
    std::exception_ptr m_loadError;
    QHash<QString, PendingActionWrite> m_writes; // by store key
    QStringList m_setAside;
    bool m_syncing = false;
    async::AsyncMutex m_chain;
};

} // namespace pellorin
