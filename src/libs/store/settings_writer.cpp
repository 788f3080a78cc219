/*
 * Takes batches of setting writes from the calling thread and commits them to SQLite on one worker
 * thread. hand() queues a batch and wakes run(), which pops one batch at a time, passes it to
 * commit() and reports the outcome through the callback. The queue and the busy and stopping marks
 * are shared between the threads under one mutex.
 */
#include "store/settings_writer.h"

#include "store/sqlite_file.h"

namespace pellorin::store {

SettingsWriter::SettingsWriter(QString filePath, std::function<void(std::exception_ptr)> committed)
    : m_filePath(std::move(filePath)), m_committed(std::move(committed)), m_thread([this] { run(); }) { }

SettingsWriter::~SettingsWriter() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SettingsWriter::hand(SettingsBatch batch) {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(batch));
    }
    m_wake.notify_one();
}

void SettingsWriter::waitUntilIdle() {
    std::unique_lock lock(m_mutex);
    // An empty queue is not enough: a batch leaves the queue before it is committed, and m_busy
    // covers that gap.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void SettingsWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        // Stopping still commits what was handed over: nothing started may be lost.
        if (m_queue.empty()) {
            break;
        }
        SettingsBatch batch = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        // The lock is released for the disk wait and the callback, so hand() can queue more
        // meanwhile.
        lock.unlock();
        std::exception_ptr failure;
        try {
            commit(batch);
        } catch (...) {
            failure = std::current_exception();
        }
        // Runs while m_busy is still set, so waitUntilIdle() returns after the last callback too.
        // A callback that called waitUntilIdle() would wait for itself.
        m_committed(failure);
        lock.lock();
        m_busy = false;
        if (m_queue.empty()) {
            m_idle.notify_all();
        }
    }
    lock.unlock();
    // The connection is closed on the thread that opened it.
    m_file.reset();
}

void SettingsWriter::commit(const SettingsBatch &batch) {
    if (!m_file) {
        // A constructor that throws leaves m_file empty, which is what makes the next batch try
        // again.
        m_file = std::make_unique<SqliteFile>(m_filePath);
    }
    m_file->begin();
    try {
        for (const SettingsWrite &write : batch) {
            if (write.stored) {
                // A null text would bind as SQL NULL; an empty text is what was written.
                const QString bound = write.stored->isNull() ? QStringLiteral("") : *write.stored;
                m_file->exec(QStringLiteral("INSERT INTO settings (key, is_flag, value) VALUES (?, ?, ?) "
                                            "ON CONFLICT(key) DO UPDATE SET is_flag = excluded.is_flag, "
                                            "value = excluded.value"),
                             {write.key, write.isFlag ? 1 : 0, bound}, QStringLiteral("save a setting"));
            } else {
                m_file->exec(QStringLiteral("DELETE FROM settings WHERE key = ?"), {write.key},
                             QStringLiteral("remove a setting"));
            }
        }
        m_file->commit();
    } catch (...) {
        m_file->rollback();
        throw;
    }
}

} // namespace pellorin::store
