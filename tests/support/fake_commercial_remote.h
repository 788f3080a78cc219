#pragma once
// A recording stand-in for the commercial document's backend calls, and a settings store in memory.

#include "backend/errors.h"
#include "model/commercial/data/commercial_statements_remote.h"
#include "model/projects/data/local_text_store.h"

#include <QHash>
#include <QList>

#include <stdexcept>
#include <utility>

// A settings store in memory; writes (and removals) throw while their flag is set.
struct CommercialMemoryStore {
    std::shared_ptr<QHash<QString, QString>> texts = std::make_shared<QHash<QString, QString>>();
    std::shared_ptr<bool> failWrites = std::make_shared<bool>(false);
    std::shared_ptr<bool> failRemovals = std::make_shared<bool>(false);

    pellorin::LocalTextStore store() const {
        pellorin::LocalTextStore out;
        out.read = [t = texts](const QString &key) -> std::optional<QString> {
            return t->contains(key) ? std::optional<QString>(t->value(key)) : std::nullopt;
        };
        out.write = [t = texts, f = failWrites](QString key, QString text) -> QCoro::Task<> {
            if (*f) {
                throw std::runtime_error("disk full");
            }
            t->insert(key, text);
            co_return;
        };
        out.remove = [t = texts, f = failRemovals](QString key) -> QCoro::Task<> {
            if (*f) {
                throw std::runtime_error("disk gone");
            }
            t->remove(key);
            co_return;
        };
        out.keysWithPrefix = [](const QString &) { return QStringList(); };
        return out;
    }
};

// Who the fake has signed in unless a test says otherwise.
inline const QString fakeCommercialUser = QStringLiteral("user-a");

// Answers selects from `rows` (filtered by project id), records every call, and fails every call
// while `offline` is set.
struct FakeCommercialRemote : pellorin::CommercialStatementsRemote {
    QJsonArray rows;
    bool offline = false;
    QList<QList<pellorin::RowFilter>> selects;
    int writes = 0;
    QStringList rpcs;
    QJsonValue rpcAnswer;                             // what every procedure answers
    std::optional<QString> user = fakeCommercialUser; // who is signed in

    std::optional<QString> signedInUserId() const override { return user; }

    void failIfOffline() const {
        if (offline) {
            throw std::runtime_error("network unreachable");
        }
    }
    using Rows = pellorin::CommercialStatementsRemote::Rows;

    QCoro::Task<Rows> select(QString, QList<pellorin::RowFilter> filters, std::optional<int>) override {
        selects.append(filters);
        failIfOffline();
        QJsonArray out;
        for (const QJsonValue &row : std::as_const(rows)) {
            const QJsonValue id = row.toObject().value("project_id");
            const pellorin::RowFilter &f = filters.first();
            if (f.op == pellorin::RowFilter::Op::in ? f.value.toArray().contains(id) : f.value == id) {
                out.append(row);
            }
        }
        co_return pellorin::CommercialStatementRow::listFromJson(out);
    }
    QCoro::Task<Rows> insert(QJsonObject row, QString) override {
        ++writes;
        failIfOffline();
        row.insert("updated_at", "2026-12-16T10:00:00.000001+00:00");
        rows.append(row);
        co_return pellorin::CommercialStatementRow::listFromJson(QJsonArray{row});
    }
    QCoro::Task<Rows> update(QJsonObject, QList<pellorin::RowFilter>, QString) override {
        ++writes;
        failIfOffline();
        co_return Rows{};
    }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject) override {
        rpcs.append(name);
        failIfOffline();
        co_return std::as_const(rpcAnswer);
    }
    // The open feed's callbacks, and whether it is still open.
    struct Feed : pellorin::CommercialRowsFeed {
        std::shared_ptr<bool> alive;
        explicit Feed(std::shared_ptr<bool> flag) : alive(std::move(flag)) { *alive = true; }
        ~Feed() override { *alive = false; }
    };
    QStringList watchedProjects;
    // Hands the feed rows as the backend sends them.
    std::function<void(const QJsonArray &)> onRows;
    std::function<void(const QString &)> onError;
    std::shared_ptr<bool> feedAlive = std::make_shared<bool>(false);

    std::unique_ptr<pellorin::CommercialRowsFeed> watch(QString projectId, std::function<void(const Rows &)> rows,
                                                        std::function<void(const QString &)> error) override {
        watchedProjects.append(projectId);
        onRows = [rows = std::move(rows)](const QJsonArray &sent) {
            rows(pellorin::CommercialStatementRow::listFromJson(sent));
        };
        onError = std::move(error);
        return std::make_unique<Feed>(feedAlive);
    }
};
