/*
 * Keeps offline record writes in a hash that mirrors a document store. Every operation that
 * changes the writes takes m_chain, waits for loadOnce() and then touches the store before the
 * hash, so a store error leaves memory as it was. The read methods look only at the hash and take
 * no lock. Replay code hands back the write it tried, and a draft comparison decides whether the
 * queue still holds it.
 */
#include "model/records/data/offline_action_queue.h"

#include "core/platform/app_settings.h"

#include <QLoggingCategory>

#include <algorithm>

namespace pellorin {

namespace {
Q_LOGGING_CATEGORY(lcOfflineActions, "pellorin.records.queue")
}

QCoro::Task<std::shared_ptr<store::DocumentDatabase>> openOfflineActionQueueDatabase() {
    store::DatabaseFactory factory = co_await localDatabaseFactory();
    co_return factory.open(QString::fromLatin1(offlineActionDatabaseName), 1);
}

OfflineActionQueue::OfflineActionQueue(Opener opener) : m_opener(std::move(opener)) { }

OfflineActionQueue::~OfflineActionQueue() = default;

// Callers hold m_chain, so two operations cannot both find the queue unloaded and open the
// database twice.
QCoro::Task<> OfflineActionQueue::loadOnce() {
    if (m_load == Load::loaded) {
        co_return;
    }
    // A failed open is final for this object: the saved exception is thrown again and the opener
    // is not called a second time.
    if (m_load == Load::failed) {
        std::rethrow_exception(m_loadError);
    }
    try {
        auto database = co_await m_opener();
        auto records = database->store(QString::fromLatin1(pendingActionWritesStore));
        const QStringList keys = records.keys();
        for (const QString &key : keys) {
            // The inner try covers one record, so a bad one is logged and its key kept while the
            // loop goes on. Errors from opening the store or listing its keys reach the outer
            // catch and fail the load.
            try {
                const std::optional<QJsonValue> value = records.get(key);
                if (!value || !value->isObject()) {
                    throw ActionFormatError(QStringLiteral("Queued record write is not an object"));
                }
                const PendingActionWrite write = PendingActionWrite::fromJson(value->toObject());
                m_writes.insert(write.storeKey(), write);
            } catch (const std::exception &error) {
                qCWarning(lcOfflineActions) << "queued write set aside:" << key << error.what();
                m_setAside.append(key);
            }
        }
        m_database = std::move(database);
        m_load = Load::loaded;
    } catch (...) {
        m_load = Load::failed;
        m_loadError = std::current_exception();
        throw;
    }
    if (!m_setAside.isEmpty()) {
        Q_EMIT recordsSetAside(m_setAside);
    }
    Q_EMIT changed();
}

QCoro::Task<> OfflineActionQueue::initialise() {
    // The shared pointer keeps the queue alive while the coroutine is suspended. It is declared
    // before the lock, so the lock is released first, while m_chain still exists.
    auto self = shared_from_this();
    auto lock = co_await m_chain.lock();
    co_await loadOnce();
}

// Needs m_chain held and the load finished, because m_database is null until then. The store is
// written first; if that throws, neither the hash nor the listeners see the write.
void OfflineActionQueue::put(const PendingActionWrite &write) {
    m_database->store(QString::fromLatin1(pendingActionWritesStore)).put(write.storeKey(), write.toJson());
    m_writes.insert(write.storeKey(), write);
    Q_EMIT changed();
}

QCoro::Task<> OfflineActionQueue::enqueue(OfflineActionWriteType type, ProjectActionItem item, QString userId) {
    auto lock = co_await m_chain.lock();
    co_await loadOnce();
    const QString createKey = PendingActionWrite::storeKeyFor(
        userId, PendingActionWrite::queueIdFor(OfflineActionWriteType::create, item.id));
    // An update queued for a record whose create is still waiting is stored under the create's
    // key. Otherwise the replay would hold two writes for one record.
    if (type == OfflineActionWriteType::update && m_writes.contains(createKey)) {
        type = OfflineActionWriteType::create; // not on the server yet: the create takes the edit
    }
    PendingActionWrite write;
    write.queueId = PendingActionWrite::queueIdFor(type, item.id);
    write.type = type;
    write.userId = userId;
    write.item = std::move(item);
    // Looked up after the type may have changed, so an edit folded into a create finds that
    // create. Keeping queuedAt holds its place in line: a write queued at 09:00 and edited at
    // 10:00 still sorts as 09:00.
    if (auto existing = m_writes.constFind(write.storeKey()); existing != m_writes.constEnd()) {
        write.queuedAt = existing->queuedAt;
        write.attempts = existing->attempts;
        write.lastError = existing->lastError;
        write.lastFailure = existing->lastFailure;
    } else {
        write.queuedAt = Instant::now();
    }
    put(write);
}

QCoro::Task<> OfflineActionQueue::enqueueCreate(ProjectActionItem item, QString userId) {
    auto self = shared_from_this();
    co_await enqueue(OfflineActionWriteType::create, std::move(item), std::move(userId));
}

QCoro::Task<> OfflineActionQueue::enqueueUpdate(ProjectActionItem item, QString userId) {
    auto self = shared_from_this();
    co_await enqueue(OfflineActionWriteType::update, std::move(item), std::move(userId));
}

QCoro::Task<bool> OfflineActionQueue::removeIfUnchanged(PendingActionWrite write) {
    auto self = shared_from_this();
    auto lock = co_await m_chain.lock();
    co_await loadOnce();
    const auto queued = m_writes.constFind(write.storeKey());
    if (queued == m_writes.constEnd()) {
        co_return true;
    }
    // The user may have edited the record while the replay was running. Removing by key alone
    // would then lose the newer edit.
    if (!isSameDraft(*queued, write)) {
        co_return false;
    }
    m_database->store(QString::fromLatin1(pendingActionWritesStore)).remove(write.storeKey());
    m_writes.remove(write.storeKey());
    Q_EMIT changed();
    co_return true;
}

QCoro::Task<> OfflineActionQueue::markFailed(PendingActionWrite write, QString errorText, ActionWriteFailure failure) {
    auto self = shared_from_this();
    auto lock = co_await m_chain.lock();
    co_await loadOnce();
    const auto queued = m_writes.constFind(write.storeKey());
    // A failure of an older draft says nothing about the one now queued, so it is dropped without
    // an error.
    if (queued == m_writes.constEnd() || !isSameDraft(*queued, write)) {
        co_return;
    }
    put(queued->failed(errorText, failure));
}

QCoro::Task<int> OfflineActionQueue::dropWritesForRecords(QStringList recordIds) {
    auto self = shared_from_this();
    auto lock = co_await m_chain.lock();
    co_await loadOnce();
    const QSet<QString> ids(recordIds.cbegin(), recordIds.cend());
    QStringList doomed;
    // Keys are gathered first because removing from the hash inside this loop would invalidate the
    // iterator.
    for (auto it = m_writes.cbegin(); it != m_writes.cend(); ++it) {
        if (ids.contains(it->item.id)) {
            doomed.append(it.key());
        }
    }
    if (doomed.isEmpty()) {
        co_return 0;
    }
    auto records = m_database->store(QString::fromLatin1(pendingActionWritesStore));
    // The removals share one transaction, and the hash is changed only after it returns, so an
    // exception here leaves the hash complete.
    m_database->transaction([&] {
        for (const QString &key : std::as_const(doomed)) {
            records.remove(key);
        }
    });
    for (const QString &key : std::as_const(doomed)) {
        m_writes.remove(key);
    }
    Q_EMIT changed();
    co_return int(doomed.size());
}

void OfflineActionQueue::setSyncing(bool value) {
    if (m_syncing == value) {
        return;
    }
    m_syncing = value;
    Q_EMIT changed();
}

QList<PendingActionWrite> OfflineActionQueue::pendingWrites() const {
    QList<PendingActionWrite> writes = m_writes.values();
    // QHash has no useful order, so the queue order comes from queuedAt. Writes with equal times
    // have no defined order between them.
    std::stable_sort(writes.begin(), writes.end(),
                     [](const PendingActionWrite &a, const PendingActionWrite &b) { return a.queuedAt < b.queuedAt; });
    return writes;
}

QList<PendingActionWrite> OfflineActionQueue::pendingWritesOf(const QString &userId) const {
    QList<PendingActionWrite> writes = pendingWrites();
    writes.removeIf([&userId](const PendingActionWrite &write) { return write.userId != userId; });
    return writes;
}

QSet<QString> OfflineActionQueue::pendingProjectIds() const {
    QSet<QString> ids;
    for (const PendingActionWrite &write : m_writes) {
        ids.insert(write.item.projectId);
    }
    return ids;
}

std::optional<PendingActionWrite> OfflineActionQueue::find(const QString &userId, const QString &queueId) const {
    const auto it = m_writes.constFind(PendingActionWrite::storeKeyFor(userId, queueId));
    if (it == m_writes.constEnd()) {
        return std::nullopt;
    }
    return *it;
}

} // namespace pellorin
