#pragma once

// A stand-in for the owner portal's backend calls: tables answered page by page behind a row cap,
// procedures answered by handlers, and every call logged.

#include "features/admin/data/admin_dashboard_remote.h"

#include "async/timeout.h"
#include "backend/errors.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>

namespace pellorin::testing {

class FakeAdminRemote : public admin::AdminDashboardRemote {
public:
    QHash<QString, QJsonArray> tables; // every row, in read order
    QSet<QString> missing;             // tables the backend does not have
    qint64 rowCap = 1000;              // the server's own limit per request
    int delayMs = 0;                   // how long each call takes
    QHash<QString, std::function<QJsonValue(const QJsonObject &)>> procedures;
    // Server-side functions: a handler's reply, or a 404 reply without one.
    QHash<QString, std::function<admin::AdminFunctionReply(const QJsonObject &)>> functions;
    // Row updates: the rows changed, every matching row when no handler is set.
    std::function<QJsonArray(const QString &table, const QString &id, const QJsonObject &values)> updates;
    std::optional<QString> userId = QStringLiteral("platform-user");
    QList<QJsonObject> sent; // the bodies and parameters of every call, invoke and update, in order
    QStringList log;         // "read workspace_members 0-999 by created_at,id", "call name"
    int running = 0;         // calls under way, until their answer is handed back
    int mostAtOnce = 0;

    QCoro::Task<QJsonArray> readPage(admin::AdminTableRead read, qint64 from, qint64 to,
                                     std::chrono::milliseconds) override {
        const Running counted(*this);
        log << QStringLiteral("read %1 %2-%3 by %4,%5")
                   .arg(read.table)
                   .arg(from)
                   .arg(to)
                   .arg(read.orderColumn, read.keyColumn);
        co_await pause();
        if (missing.contains(read.table)) {
            throw backend::PostgrestError(QStringLiteral("42P01"), QStringLiteral("relation does not exist"), {}, {},
                                          404);
        }
        const QJsonArray all = tables.value(read.table);
        QJsonArray page;
        for (qint64 index = from; index <= to && index < all.size() && index < from + rowCap; ++index) {
            page.append(all.at(index));
        }
        co_return page;
    }

    QCoro::Task<QJsonValue> call(QString function, QJsonObject params, std::chrono::milliseconds) override {
        const Running counted(*this);
        log << QStringLiteral("call ") + function;
        sent << params;
        co_await pause();
        const auto handler = procedures.value(function);
        if (!handler) {
            throw backend::PostgrestError(QStringLiteral("PGRST202"), QStringLiteral("function not found"), {}, {},
                                          404);
        }
        co_return handler(params);
    }

    QCoro::Task<admin::AdminFunctionReply> invoke(QString function, QJsonObject body,
                                                  std::chrono::milliseconds) override {
        const Running counted(*this);
        log << QStringLiteral("invoke ") + function;
        sent << body;
        co_await pause();
        const auto handler = functions.value(function);
        if (!handler) {
            co_return admin::AdminFunctionReply{404, QJsonValue()};
        }
        co_return handler(body);
    }

    QCoro::Task<QJsonArray> updateById(QString table, QString id, QJsonObject values,
                                       std::chrono::milliseconds) override {
        const Running counted(*this);
        log << QStringLiteral("update %1 %2").arg(table, id);
        sent << values;
        co_await pause();
        if (updates) {
            co_return updates(table, id, values);
        }
        QJsonArray changed;
        changed.append(QJsonObject{{QStringLiteral("id"), id}});
        co_return changed;
    }

    std::optional<QString> signedInUserId() const override { return userId; }

private:
    struct Running {
        explicit Running(FakeAdminRemote &remote) : fake(remote) {
            ++fake.running;
            fake.mostAtOnce = std::max(fake.mostAtOnce, fake.running);
        }
        ~Running() { --fake.running; }
        FakeAdminRemote &fake;
    };
    QCoro::Task<> pause() {
        if (delayMs > 0) {
            co_await async::delay(std::chrono::milliseconds(delayMs));
        }
    }
};

} // namespace pellorin::testing
