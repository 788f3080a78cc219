/*
 * Serves settings from memory and saves changes to SQLite in batches. SettingsStore::open loads
 * the whole table into m_values, and reads are answered from there. A write changes m_values at
 * once, joins m_pending and waits on the batch's shared Completion. The first write of a batch
 * queues a flush on the event loop, which saves the batch in one transaction and resumes its
 * waiters with the common result.
 */
#include "store/settings_store.h"

#include "store/sqlite_file.h"
#include "store/store_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

namespace pellorin::store {

// A null failure means success. The result is set before anyone resumes, so that a resumed
// coroutine finds it. The handles are moved out first, because resumed code may reach this object
// again while the loop runs.
void detail::Completion::finish(std::exception_ptr failure) {
    done = true;
    error = failure;
    auto resume = std::move(waiters);
    waiters.clear();
    for (auto handle : resume) {
        handle.resume();
    }
}

std::unique_ptr<SettingsStore> SettingsStore::open(const QString &filePath) {
    const QFileInfo info(filePath);
    if (!QDir().mkpath(info.absolutePath())) {
        throw StoreError(QStringLiteral("Could not create the folder %1").arg(info.absolutePath()));
    }
    auto file = std::make_unique<SqliteFile>(filePath);
    // Runs before the permissions are set, since they can only be set on a file that exists.
    file->exec(QStringLiteral("CREATE TABLE IF NOT EXISTS settings ("
                              "key TEXT PRIMARY KEY NOT NULL, is_flag INTEGER NOT NULL, value TEXT NOT NULL)"),
               {}, QStringLiteral("create the settings table"));
    // The settings hold cached company data and the last review links a user shared (bearer links for
    // a client): readable by this account only. The database's journal files take its mode.
    if (!QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw StoreError(QStringLiteral("Could not make the settings file %1 private to this account").arg(filePath));
    }
    std::unique_ptr<SettingsStore> store(new SettingsStore(std::move(file)));
    // Must come before the store is handed out: reads never go to the file, so a key not loaded
    // here would seem to be missing.
    store->load();
    return store;
}

SettingsStore::SettingsStore(std::unique_ptr<SqliteFile> file) : m_file(std::move(file)) { }

SettingsStore::~SettingsStore() {
    // Nothing acknowledged may be lost, and nothing started should be either.
    flush();
}

QString SettingsStore::filePath() const { return m_file->filePath(); }

void SettingsStore::load() {
    auto query = m_file->exec(QStringLiteral("SELECT key, is_flag, value FROM settings"), {},
                              QStringLiteral("read the settings"));
    while (query.next()) {
        Value value;
        value.isFlag = query.value(1).toInt() != 0;
        if (value.isFlag) {
            // Flags are stored as the text "1" or "0", as flush writes them; any other text reads
            // as false.
            value.flag = query.value(2).toString() == QLatin1String("1");
        } else {
            value.text = query.value(2).toString();
        }
        m_values.insert(query.value(0).toString(), value);
    }
}

std::optional<QString> SettingsStore::readText(const QString &key) const {
    const auto it = m_values.constFind(key);
    // A key holds either a text or a flag. Asking for the other kind answers none, as for a
    // missing key, and does not convert.
    if (it == m_values.cend() || it->isFlag) {
        return std::nullopt;
    }
    return it->text;
}

std::optional<bool> SettingsStore::readFlag(const QString &key) const {
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || !it->isFlag) {
        return std::nullopt;
    }
    return it->flag;
}

QStringList SettingsStore::keys() const {
    QStringList keys = m_values.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Memory changes first, so a read right after a write sees the new value before it is on the disk.
// A set m_batch means that a flush is already queued: three writes before the event loop turns
// share one flush, one transaction and one Completion.
std::shared_ptr<detail::Completion> SettingsStore::enqueue(const QString &key, std::optional<Value> value) {
    if (value) {
        m_values.insert(key, *value);
    } else {
        m_values.remove(key);
    }
    m_pending.push_back(Op{key, std::move(value)});
    if (!m_batch) {
        m_batch = std::make_shared<detail::Completion>();
        // The call is bound to m_context, so Qt drops it if the store is destroyed before the
        // event loop gets to it; the destructor flushes by itself.
        QMetaObject::invokeMethod(
            &m_context, [this] { flush(); }, Qt::QueuedConnection);
    }
    return m_batch;
}

void SettingsStore::flush() {
    // Reached when an earlier flush, such as one called directly, has already taken the batch that
    // this queued call was meant for.
    if (!m_batch) {
        return;
    }
    // Batch and operations are taken out before any work, so a write made by a coroutine resumed
    // in finish starts a new batch. The local pointer also keeps the Completion alive until finish
    // returns.
    auto batch = std::exchange(m_batch, nullptr);
    auto ops = std::exchange(m_pending, {});
    std::exception_ptr failure;
    try {
        m_file->begin();
        try {
            // Kept in the order of the calls: writing a key and then removing it leaves no row,
            // matching m_values. One failing operation rolls back the whole batch, and every
            // waiter gets that error.
            for (const auto &op : ops) {
                if (op.value) {
                    const QString stored = op.value->isFlag
                                               ? (op.value->flag ? QStringLiteral("1") : QStringLiteral("0"))
                                               : op.value->text;
                    // A null text would bind as SQL NULL; an empty text is what was written.
                    const QString bound = stored.isNull() ? QStringLiteral("") : stored;
                    m_file->exec(QStringLiteral("INSERT INTO settings (key, is_flag, value) VALUES (?, ?, ?) "
                                                "ON CONFLICT(key) DO UPDATE SET is_flag = excluded.is_flag, "
                                                "value = excluded.value"),
                                 {op.key, op.value->isFlag ? 1 : 0, bound}, QStringLiteral("save a setting"));
                } else {
                    m_file->exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {op.key},
                                 QStringLiteral("remove a setting"));
                }
            }
            m_file->commit();
        } catch (...) {
            m_file->rollback();
            throw;
        }
    } catch (...) {
        // Caught and not thrown on, because flush runs from the event loop and the destructor; the
        // error reaches the writers through finish.
        failure = std::current_exception();
    }
    batch->finish(failure);
}

// The parameters are values, so the coroutine owns them while it is suspended. A QCoro task starts
// running when called, so the change is in memory and queued even before the caller awaits;
// awaiting it tells whether it was saved.
QCoro::Task<> SettingsStore::writeText(QString key, QString value) {
    Value stored;
    stored.text = value;
    auto completion = enqueue(key, stored);
    detail::Completion::Awaiter awaiter{completion};
    co_await awaiter;
}

// Written over a text, this changes the key's kind, and readText then answers none for it.
QCoro::Task<> SettingsStore::writeFlag(QString key, bool value) {
    Value stored;
    stored.isFlag = true;
    stored.flag = value;
    auto completion = enqueue(key, stored);
    detail::Completion::Awaiter awaiter{completion};
    co_await awaiter;
}

QCoro::Task<> SettingsStore::remove(QString key) {
    // An empty value stands for removal in the queue. Removing a key that does not exist still
    // queues a DELETE, which matches no row and succeeds.
    auto completion = enqueue(key, std::nullopt);
    detail::Completion::Awaiter awaiter{completion};
    co_await awaiter;
}

} // namespace pellorin::store
