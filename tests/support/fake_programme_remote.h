/*
 * Logs every call in the list for its kind before anything can fail, so a test also sees the
 * writes that were refused. Reads take their rows from `answer`, while the writes and procedure
 * calls share one switch, `writeErrorCode`, that makes them throw. No rows are kept: an insert
 * changes nothing a later read answers.
 */
#pragma once
// A recording stand-in for the backend calls of the programme storage, task repository and trade
// template.

#include "backend/errors.h"
#include "model/programme/data/programme_remote.h"

#include <QList>
#include <QPair>

#include <functional>
#include <stdexcept>
#include <utility>

namespace programme_testing {

struct RecordedUpdate {
    QString table;
    QJsonObject match;
    QJsonObject values;
};

inline pellorin::backend::PostgrestError refusal(const QString &code) {
    return pellorin::backend::PostgrestError(code, QStringLiteral("refused"), {}, {}, 400);
}

class FakeProgrammeRemote : public pellorin::ProgrammeRemote {
public:
    std::optional<QString> userId = QStringLiteral("user-1");
    // Answers every read; may throw. Without one, reads answer no rows.
    std::function<QJsonArray(const pellorin::ProgrammeRowRead &)> answer;
    // Rows a conditional update reports as changed (0: the row moved on meanwhile).
    int updatedRows = 1;
    // Stays in force until the test resets it, and leaves reads alone; an empty string still
    // counts as set.
    std::optional<QString> writeErrorCode;

    QList<pellorin::ProgrammeRowRead> reads;
    QList<QPair<QString, QJsonObject>> inserts;
    QList<RecordedUpdate> updates;
    // The table, then column and key joined: removing key "p1" by column "id" from "tasks" gives
    // ("tasks", "id=p1").
    QList<QPair<QString, QString>> removals;
    QList<QPair<QString, QJsonObject>> upserts;
    QList<QPair<QString, QJsonObject>> procedureCalls;

    std::optional<QString> signedInUserId() const override { return userId; }

    QCoro::Task<QJsonArray> select(pellorin::ProgrammeRowRead read) override {
        reads << read;
        // Calling an empty std::function would throw, hence the test; what `answer` throws reaches
        // the caller at its co_await.
        co_return answer ? answer(read) : QJsonArray();
    }
    QCoro::Task<> upsert(QString table, QJsonObject row, QString onConflict) override {
        Q_UNUSED(onConflict);
        upserts << qMakePair(table, row);
        failIfAsked();
        co_return;
    }
    QCoro::Task<> insert(QString table, QJsonObject row) override {
        inserts << qMakePair(table, row);
        failIfAsked();
        co_return;
    }
    QCoro::Task<int> update(QString table, QJsonObject match, QJsonObject values) override {
        updates << RecordedUpdate{table, match, values};
        failIfAsked();
        // The count is not worked out from `match`, and a refusal wins over it.
        co_return std::as_const(updatedRows);
    }
    QCoro::Task<> remove(QString table, QString keyColumn, QString key) override {
        removals << qMakePair(table, keyColumn + "=" + key);
        failIfAsked();
        co_return;
    }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override {
        procedureCalls << qMakePair(name, params);
        failIfAsked();
        co_return QJsonValue(0);
    }

private:
    void failIfAsked() const {
        if (writeErrorCode) {
            throw refusal(*writeErrorCode);
        }
    }
};

} // namespace programme_testing
