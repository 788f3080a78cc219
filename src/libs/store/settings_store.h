#pragma once

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

namespace pellorin::store {

class SqliteFile;

namespace detail {

// Resumes every waiter once a batch of writes has been committed (or has failed).
struct Completion {
    bool done = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    void finish(std::exception_ptr failure);

    struct Awaiter {
        std::shared_ptr<Completion> completion;
        bool await_ready() const noexcept { return completion->done; }
        void await_suspend(std::coroutine_handle<> h) { completion->waiters.push_back(h); }
        void await_resume() const {
            if (completion->error) {
                std::rethrow_exception(completion->error);
            }
        }
    };
};

} // namespace detail

// A persistent flat map of text keys to texts or booleans, kept in one SQLite file.
//
// Every value is held in memory, so reads are immediate. A write changes the memory at once (readers
// see it straight away) and is committed with the other writes of the same event-loop turn in one
// transaction, in the order the writes were started; its task completes once that transaction is on
// disk, so an acknowledged write survives a crash.
class SettingsStore {
public:
    static std::unique_ptr<SettingsStore> open(const QString &filePath); // throws StoreError
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

    std::optional<QString> readText(const QString &key) const;
    std::optional<bool> readFlag(const QString &key) const;
    bool contains(const QString &key) const { return m_values.contains(key); }
    QStringList keys() const; // sorted

    QCoro::Task<> writeText(QString key, QString value);
    QCoro::Task<> writeFlag(QString key, bool value);
    QCoro::Task<> remove(QString key);

    // Commits the writes started so far now instead of on the next turn of the event loop.
    void flush();
    QString filePath() const;

private:
    struct Value {
        bool isFlag = false;
        QString text;
        bool flag = false;
    };
    struct Op {
        QString key;
        std::optional<Value> value; // none: remove
    };

    explicit SettingsStore(std::unique_ptr<SqliteFile> file);
    std::shared_ptr<detail::Completion> enqueue(const QString &key, std::optional<Value> value);
    void load();

    std::unique_ptr<SqliteFile> m_file;
    QHash<QString, Value> m_values;
    std::vector<Op> m_pending;
    std::shared_ptr<detail::Completion> m_batch;
    QObject m_context; // for the queued flush; queued calls die with it
};

} // namespace pellorin::store
