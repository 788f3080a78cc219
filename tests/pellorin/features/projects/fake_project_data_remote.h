/*
 * Answers the calls of the project data stores from values a test sets and records the arguments,
 * so a test can check what was sent and in which order. Reads and procedure calls go through
 * functions the test installs, while writes are recorded and then may throw. A watch gives
 * ownership of its rows to the caller and keeps a plain pointer, through which the test pushes
 * rows or errors. The memory store shares its map and its failure switch with the closures it
 * hands out.
 */
#pragma once
// A recording stand-in for the backend calls of the project data stores, with a local text store
// kept in memory.

#include "backend/errors.h"
#include "model/projects/data/local_text_store.h"
#include "model/projects/data/project_data_remote.h"

#include <QHash>
#include <QList>
#include <QPair>

#include <functional>

namespace projects_testing {

inline pellorin::backend::PostgrestError refusedWith(const char *code, const char *message = "refused") {
    return pellorin::backend::PostgrestError(QString::fromLatin1(code), QString::fromUtf8(message), {}, {}, 400);
}

// Keeps the callbacks given to watch() within a test's reach. Destroying it is how the fake learns
// that the subscription was dropped.
struct FakeLiveRows : pellorin::LiveRows {
    std::function<void(const QJsonArray &)> onRows;
    std::function<void(const QString &)> onError;
    // Borrowed: watch() points it at feedAlive, so the remote has to outlive the rows it handed
    // out.
    bool *alive = nullptr;
    ~FakeLiveRows() override {
        if (alive) {
            *alive = false;
        }
    }
};

class FakeProjectDataRemote : public pellorin::ProjectDataRemote {
public:
    // Set this to nullopt to act as a signed-out user.
    std::optional<QString> userId = QStringLiteral("user-1");
    // Answers every read; may throw. Without one, reads answer no rows.
    std::function<QJsonArray(const pellorin::ProjectRowsRead &)> answer;
    // Answers procedure calls; may throw.
    std::function<QJsonValue(const QString &, const QJsonObject &)> procedure;
    // Thrown by upserts and removals when set.
    std::optional<QString> writeErrorCode;

    QList<pellorin::ProjectRowsRead> reads;
    QList<QPair<QString, QJsonObject>> upserts;
    // Entry i belongs to entry i of `upserts`, as both are appended in the same call.
    QList<QString> conflictKeys;
    QList<QPair<QString, QList<pellorin::RowFilter>>> removals;
    QList<QPair<QString, QJsonObject>> procedureCalls;
    // Not owned, and valid only while the caller keeps the rows of the latest watch. Check
    // feedAlive before using it.
    FakeLiveRows *feed = nullptr;
    bool feedAlive = false;

    std::optional<QString> signedInUserId() const override { return userId; }
    QCoro::Task<QJsonArray> select(pellorin::ProjectRowsRead read) override {
        // Recorded before answering, so a read whose answer throws is still listed.
        reads << read;
        co_return answer ? answer(read) : QJsonArray();
    }
    QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) override {
        upserts << qMakePair(table, row);
        conflictKeys << onConflict;
        // Comes after the recording, so a refused write can still be inspected.
        failIfAsked();
        co_return;
    }
    QCoro::Task<> remove(QString table, QList<pellorin::RowFilter> filters) override {
        removals << qMakePair(table, filters);
        failIfAsked();
        co_return;
    }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override {
        procedureCalls << qMakePair(name, params);
        co_return procedure ? procedure(name, params) : QJsonValue();
    }
    std::unique_ptr<pellorin::LiveRows> watch(QString table, QString column, QJsonValue value,
                                              std::function<void(const QJsonArray &)> onRows,
                                              std::function<void(const QString &)> onError) override {
        // Gives for example "projects:id=p1". A value that is not text adds nothing after the
        // equals sign, because toString() is empty for it.
        watched = table + ":" + column + "=" + value.toString();
        auto rows = std::make_unique<FakeLiveRows>();
        rows->onRows = std::move(onRows);
        rows->onError = std::move(onError);
        rows->alive = &feedAlive;
        feedAlive = true;
        // Taken before the return, which moves the ownership out of `rows`.
        feed = rows.get();
        return rows;
    }
    QString watched;

private:
    void failIfAsked() const {
        if (writeErrorCode) {
            throw refusedWith(writeErrorCode->toLatin1().constData());
        }
    }
};

// A local text store in memory; `failWrites` makes writes throw.
struct MemoryTextStore {
    // Shared with the closures of store(), so the texts outlive this struct, and a test can look
    // into them while a store is in use.
    std::shared_ptr<QHash<QString, QString>> texts = std::make_shared<QHash<QString, QString>>();
    std::shared_ptr<bool> failWrites = std::make_shared<bool>(false);

    pellorin::LocalTextStore store() const {
        // Asks contains() first, so that a stored empty text stays different from a missing key.
        return pellorin::LocalTextStore{[t = texts](const QString &key) -> std::optional<QString> {
                                            return t->contains(key) ? std::optional<QString>(t->value(key))
                                                                    : std::nullopt;
                                        },
                                        [t = texts, f = failWrites](QString key, QString text) -> QCoro::Task<> {
                                            // Read at each write, so a test can flip the switch
                                            // after store() was called. It throws before the
                                            // insert, which leaves the earlier text in place.
                                            // Removals do not look at the switch.
                                            if (*f) {
                                                throw std::runtime_error("disk full");
                                            }
                                            t->insert(key, text);
                                            co_return;
                                        },
                                        [t = texts](QString key) -> QCoro::Task<> {
                                            t->remove(key);
                                            co_return;
                                        },
                                        [t = texts](const QString &prefix) {
                                            QStringList keys;
                                            for (auto it = t->cbegin(); it != t->cend(); ++it) {
                                                if (it.key().startsWith(prefix)) {
                                                    keys.append(it.key());
                                                }
                                            }
                                            // QHash has no dependable order, so sorting makes the
                                            // key list the same on every run.
                                            keys.sort();
                                            return keys;
                                        }};
    }
};

} // namespace projects_testing
