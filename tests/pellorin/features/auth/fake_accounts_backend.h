/*
 * Answers backend calls from a handler the test supplies and keeps a record of each one. The
 * overrides pack their arguments into a BackendCall and pass it to one private coroutine, which
 * records it, waits if a delay is set and then runs the handler; the override turns the JSON
 * answer into its own return type. A handler that throws makes the awaiting caller fail with the
 * same exception. The signed-in user is a plain field that no call here changes, so a test sets it
 * itself.
 */
#pragma once

// A recording stand-in for the backend: every call is logged, and a test-provided handler answers
// it (or throws, or takes its time).

#include "async/timeout.h"
#include "core/backend/accounts_backend.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace pellorin::testing {

struct BackendCall {
    QString kind; // select, single, insert, update, rpc, invoke, signIn, signOut, signUp, reset, password
    // The table, function or email address the call concerns; empty for signOut and password.
    QString target;
    // For insert and update this is rebuilt from the arguments, with columns holding the returning
    // list, or an empty string when none was asked for.
    RowQuery query;
    QJsonObject values;
};

class FakeAccountsBackend : public AccountsBackend {
public:
    std::optional<SignedInUser> user{SignedInUser{QStringLiteral("u1"), QStringLiteral("ann@x.com")}};
    std::function<QJsonValue(const BackendCall &)> answer = [](const BackendCall &) { return QJsonValue(); };
    // Calls whose kind and target match wait this long before answering.
    QHash<QString, int> delays;
    QList<BackendCall> calls;

    // Tells coroutines still waiting in respond that the object is gone; they hold their own share
    // of the flag.
    ~FakeAccountsBackend() override { *m_alive = false; }

    std::optional<SignedInUser> currentUser() const override { return user; }

    QStringList log() const {
        QStringList lines;
        for (const auto &c : calls) {
            lines.append(c.kind + QLatin1Char(' ') + c.target);
        }
        return lines;
    }

    QCoro::Task<QJsonArray> select(RowQuery query) override {
        BackendCall call{QStringLiteral("select"), query.table, query, {}};
        const QJsonValue value = co_await respond(call);
        // An answer that is not an array becomes an empty one, so the default null answer reads as
        // no rows.
        co_return value.toArray();
    }
    QCoro::Task<QJsonObject> selectSingle(RowQuery query) override {
        BackendCall call{QStringLiteral("single"), query.table, query, {}};
        const QJsonValue value = co_await respond(call);
        // A null answer gives an empty object here, not an error; a handler that throws stands for
        // a failed lookup.
        co_return value.toObject();
    }
    QCoro::Task<QJsonValue> insert(QString table, QJsonObject row, std::optional<QString> returning) override {
        RowQuery q;
        q.table = table;
        q.columns = returning.value_or(QString());
        BackendCall call{QStringLiteral("insert"), table, q, row};
        co_return co_await respond(call);
    }
    QCoro::Task<QJsonValue> update(QString table, QList<RowFilter> filters, QJsonObject values,
                                   std::optional<QString> returning) override {
        RowQuery q;
        q.table = table;
        q.filters = filters;
        q.columns = returning.value_or(QString());
        BackendCall call{QStringLiteral("update"), table, q, values};
        co_return co_await respond(call);
    }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override {
        BackendCall call{QStringLiteral("rpc"), name, {}, params};
        co_return co_await respond(call);
    }
    QCoro::Task<FunctionReply> invoke(QString function, QJsonObject body) override {
        BackendCall call{QStringLiteral("invoke"), function, {}, body};
        // The handler answers with an envelope such as {"status":403,"data":{...}}. Without a
        // status the reply keeps its default one, and without data the field is undefined.
        const QJsonValue reply = co_await respond(call);
        const QJsonObject o = reply.toObject();
        FunctionReply r;
        if (o.contains(QLatin1String("status"))) {
            r.status = o.value(QLatin1String("status")).toInt();
        }
        r.data = o.value(QLatin1String("data"));
        co_return r;
    }
    QCoro::Task<> signIn(QString email, QString) override {
        BackendCall call{QStringLiteral("signIn"), email, {}, {}};
        co_await respond(call);
    }
    QCoro::Task<> signOut() override {
        BackendCall call{QStringLiteral("signOut"), {}, {}, {}};
        co_await respond(call);
    }
    QCoro::Task<> signUp(QString email, QString password, QJsonObject metadata) override {
        // Stored among the metadata so that a test can check the password arrived unaltered.
        metadata.insert(QStringLiteral("$password"), password);
        BackendCall call{QStringLiteral("signUp"), email, {}, metadata};
        co_await respond(call);
    }
    QCoro::Task<> resetPasswordForEmail(QString email, QString redirectTo) override {
        BackendCall call{QStringLiteral("reset"), email, {}, QJsonObject{{QStringLiteral("redirectTo"), redirectTo}}};
        co_await respond(call);
    }
    QCoro::Task<> updatePassword(QString) override {
        BackendCall call{QStringLiteral("password"), {}, {}, {}};
        co_await respond(call);
    }

    // The filter value of `column` in a recorded call, or undefined.
    static QJsonValue filterValue(const BackendCall &call, const QString &column) {
        // The first filter on the column wins. A null check comes back as the text "is null",
        // which keeps it apart from a column that is not filtered at all.
        for (const auto &f : call.query.filters) {
            if (f.column == column) {
                return f.op == RowFilter::Op::isNull ? QJsonValue(QStringLiteral("is null")) : f.value;
            }
        }
        return QJsonValue(QJsonValue::Undefined);
    }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    QCoro::Task<QJsonValue> respond(BackendCall call) {
        // Recorded before any wait, so the list shows the order in which calls began, not the
        // order in which they finished.
        calls.append(call);
        // The key is the kind, one space and the target, as in "invoke account-deletion". A call
        // with no target keeps the space: "signOut ".
        const int wait = delays.value(call.kind + QLatin1Char(' ') + call.target, 0);
        if (wait > 0) {
            // A slow call may outlive the test that gave up on it: it then answers nothing.
            auto alive = m_alive;
            co_await async::delay(std::chrono::milliseconds(wait));
            // Only the local copy of the flag may be read at this point, since the object itself
            // may have been destroyed during the wait.
            if (!*alive) {
                co_return QJsonValue();
            }
        }
        // The handler is looked up after the wait, so one replaced in the meantime gives the
        // answer.
        co_return answer(call);
    }
};

} // namespace pellorin::testing
