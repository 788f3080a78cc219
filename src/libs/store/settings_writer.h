#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace pellorin::store {

class SqliteFile;

// One write of a setting as it is stored: the text, or "1"/"0" for a flag; none removes the key.
struct SettingsWrite {
    QString key;
    bool isFlag = false;
    std::optional<QString> stored;
};
using SettingsBatch = std::vector<SettingsWrite>;

// Commits batches of settings writes to the settings file on a thread of its own, so that the
// synchronised commit (a wait for the disk) never holds up the thread that writes. Batches are
// committed one transaction each, in the order they were handed over, over a connection the writer
// opens on its own thread (a database connection serves only the thread that opened it); a
// connection that cannot be opened fails the batch and is tried again with the next.
//
// `committed` runs on the writer's thread once per batch, in order, with the batch's failure (null
// when the batch is on disk). Destroying the writer commits every batch handed over first.
class SettingsWriter {
public:
    SettingsWriter(QString filePath, std::function<void(std::exception_ptr)> committed);
    ~SettingsWriter();
    SettingsWriter(const SettingsWriter &) = delete;
    SettingsWriter &operator=(const SettingsWriter &) = delete;

    void hand(SettingsBatch batch);
    // Returns once every batch handed over so far has been committed (or has failed).
    void waitUntilIdle();

private:
    void run();
    void commit(const SettingsBatch &batch);

    QString m_filePath;
    std::function<void(std::exception_ptr)> m_committed;
    std::unique_ptr<SqliteFile> m_file; // the writer thread's own
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<SettingsBatch> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_thread; // last: started once everything it reads is made
};

} // namespace pellorin::store
