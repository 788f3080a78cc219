#pragma once
// A commercial document table in memory that honours the revision guard of whole-document saves,
// and a settings store in memory, for CVR storage tests.

#include "model/commercial/data/commercial_statement_storage.h"
#include "model/commercial/data/commercial_statements_remote.h"

#include <QCoroTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <memory>
#include <stdexcept>

// One row per project; each write gives the row a new revision. `beforeWrite` runs before each
// write decides, so a test can change the row under a save (another person saving first).
struct CvrFakeCommercialRemote : pellorin::CommercialStatementsRemote {
    QHash<QString, QJsonObject> rows; // project id -> row
    int reads = 0;
    int writes = 0;
    int revision = 0;
    std::function<void()> beforeWrite;
    QStringList unreadable;                                   // projects whose row the signed-in user may not read
    bool readsHeld = false;                                   // reads wait while set
    std::optional<QString> user = QStringLiteral("cvr-user"); // who is signed in

    std::optional<QString> signedInUserId() const override { return user; }

    QString nextRevision() {
        return QStringLiteral("2026-12-16T10:00:00.%1+00:00").arg(++revision, 6, 10, QLatin1Char('0'));
    }

    using Rows = pellorin::CommercialStatementsRemote::Rows;

    // One project's row, or with a list of ids (the batch read) the rows of those that have one.
    QCoro::Task<Rows> select(QString, QList<pellorin::RowFilter> filters, std::optional<int>) override {
        ++reads;
        while (readsHeld) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        }
        const QJsonValue wanted = filters.first().value;
        const QStringList ids = wanted.isArray() ? wanted.toVariant().toStringList() : QStringList{wanted.toString()};
        Rows out;
        for (const QString &projectId : ids) {
            if (rows.contains(projectId) && !unreadable.contains(projectId)) {
                out.append(pellorin::CommercialStatementRow::fromJson(rows.value(projectId)));
            }
        }
        co_return out;
    }
    QCoro::Task<Rows> insert(QJsonObject row, QString) override {
        ++writes;
        if (beforeWrite) {
            beforeWrite();
        }
        const QString projectId = row.value("project_id").toString();
        if (rows.contains(projectId)) {
            throw std::runtime_error("duplicate key value violates unique constraint");
        }
        row.insert("updated_at", nextRevision());
        rows.insert(projectId, row);
        co_return Rows{pellorin::CommercialStatementRow::fromJson(row)};
    }
    QCoro::Task<Rows> update(QJsonObject values, QList<pellorin::RowFilter> filters, QString) override {
        ++writes;
        if (beforeWrite) {
            beforeWrite();
        }
        QString projectId, expected;
        for (const pellorin::RowFilter &filter : filters) {
            (filter.column == "project_id" ? projectId : expected) = filter.value.toString();
        }
        if (!rows.contains(projectId) || rows[projectId].value("updated_at").toString() != expected) {
            co_return Rows{};
        }
        QJsonObject &row = rows[projectId];
        row.insert("statement_json", values.value("statement_json"));
        row.insert("updated_at", nextRevision());
        co_return Rows{pellorin::CommercialStatementRow::fromJson(row)};
    }
    QCoro::Task<QJsonValue> rpc(QString, QJsonObject) override { co_return QJsonValue(); }
    std::unique_ptr<pellorin::CommercialRowsFeed> watch(QString, std::function<void(const Rows &)>,
                                                        std::function<void(const QString &)>) override {
        return nullptr;
    }

    QJsonObject document(const QString &projectId) const {
        return rows.value(projectId).value("statement_json").toObject();
    }
};

inline pellorin::LocalTextStore cvrMemoryTextStore() {
    auto texts = std::make_shared<QHash<QString, QString>>();
    pellorin::LocalTextStore out;
    out.read = [texts](const QString &key) -> std::optional<QString> {
        return texts->contains(key) ? std::optional<QString>(texts->value(key)) : std::nullopt;
    };
    out.write = [texts](QString key, QString text) -> QCoro::Task<> {
        texts->insert(key, text);
        co_return;
    };
    out.remove = [texts](QString key) -> QCoro::Task<> {
        texts->remove(key);
        co_return;
    };
    out.keysWithPrefix = [](const QString &) { return QStringList(); };
    return out;
}
