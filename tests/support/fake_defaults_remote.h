#pragma once

// The one recording stand-in for the backend calls of the title-block defaults storage.

#include "async/timeout.h"
#include "backend/errors.h"
#include "model/company/data/programme_defaults_remote.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace pellorin::testing {

struct FakeRead {
    std::optional<QJsonValue> value; // the column's value; none: no row
    bool fail = false;
    int delayMs = 0;
};

struct FakeWrite {
    QString table;
    QJsonObject row;
    QString onConflict;
};

class FakeDefaultsRemote : public ProgrammeDefaultsRemote {
public:
    std::optional<QString> userId = QStringLiteral("user-1");
    // Keyed by "table/key".
    QHash<QString, FakeRead> reads;
    // Tables whose writes are refused, with the backend's message.
    QHash<QString, QString> refusedWrites;
    // While set, every write fails with this text (as a lost connection would).
    QString failEveryWrite;
    int writeDelayMs = 0;

    QStringList readLog;
    QList<FakeWrite> writes; // every write asked for
    // The writes the backend kept; shared, as a write may end after the fake has gone.
    std::shared_ptr<QList<FakeWrite>> accepted = std::make_shared<QList<FakeWrite>>();
    // Reads and writes that have reached the end of their delay.
    std::shared_ptr<int> finishedReads = std::make_shared<int>(0);
    std::shared_ptr<int> finishedWrites = std::make_shared<int>(0);

    std::optional<QString> signedInUserId() const override { return userId; }

    QCoro::Task<std::optional<QJsonValue>> readColumn(QString table, QString column, QString keyColumn,
                                                      QString key) override {
        Q_UNUSED(column);
        Q_UNUSED(keyColumn);
        readLog << table + "/" + key;
        // Everything is copied before waiting: the fake may be gone when a timed-out read resumes.
        const FakeRead read = reads.value(table + "/" + key);
        const auto finished = finishedReads;
        if (read.delayMs > 0) {
            co_await async::delay(std::chrono::milliseconds(read.delayMs));
        }
        ++*finished;
        if (read.fail) {
            throw std::runtime_error("read refused");
        }
        if (!read.value) {
            co_return std::nullopt;
        }
        co_return *read.value;
    }

    QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) override {
        const FakeWrite write{table, row, onConflict};
        writes << write;
        const QString refusal = refusedWrites.value(table);
        const QString failure = failEveryWrite;
        const int delayMs = writeDelayMs;
        const auto finished = finishedWrites;
        const auto kept = accepted;
        if (delayMs > 0) {
            co_await async::delay(std::chrono::milliseconds(delayMs));
        }
        ++*finished;
        if (!failure.isEmpty()) {
            throw std::runtime_error(failure.toStdString());
        }
        if (!refusal.isEmpty()) {
            throw backend::PostgrestError("42501", refusal, {}, {}, 403);
        }
        kept->append(write);
    }

    // The `settings` of the last write the backend kept, empty when none.
    QJsonObject lastKeptSettings() const {
        return accepted->isEmpty() ? QJsonObject() : accepted->last().row.value("settings").toObject();
    }
};

} // namespace pellorin::testing
