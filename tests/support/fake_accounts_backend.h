#pragma once

// The one recording stand-in for the backend port: every call is logged, and a test-provided
// handler answers it (or throws, or takes its time). Signing in and out changes the current user
// as the backend would.

#include "async/timeout.h"
#include "backend/errors.h"
#include "core/backend/accounts_backend.h"

#include <QHash>
#include <QStringList>

#include <exception>
#include <functional>
#include <stdexcept>

namespace pellorin::testing {

// The auth service's refusal of an account request, as the backend client throws it.
inline std::exception_ptr authRefusal(int status, const QString &code, const QString &message) {
    return std::make_exception_ptr(backend::AuthError(message, status, code));
}

struct BackendCall {
    QString kind;   // select, single, count, insert, update, rpc, invoke, signIn, signOut, signUp, reset, password
    QString target; // the table, procedure, function or e-mail address
    RowQuery query;
    QJsonObject values; // row values, parameters, body; signIn and password carry "$password"
};

class FakeAccountsBackend : public AccountsBackend {
public:
    std::optional<SignedInUser> user{SignedInUser{QStringLiteral("u1"), QStringLiteral("ann@x.com")}};
    // Answers every call; may throw. `invoke` reads {"status": ..., "data": ...} from the answer.
    std::function<QJsonValue(const BackendCall &)> answer = [](const BackendCall &) { return QJsonValue(); };
    // Calls whose "kind target", or else whose kind, is listed wait this long (ms) before answering.
    QHash<QString, int> delays;
    // When set, the next sign-in, sign-up, reset or password call throws this failure.
    std::exception_ptr failWith;
    QList<BackendCall> calls;
    int answered = 0; // calls that have answered or thrown
    // The projects' money columns as project_commercial_values answers them (rows with project_id),
    // for the projects the caller has the commercial right to; none by default. That call is
    // recorded but not handed to `answer`.
    QJsonArray commercialValues;
    // When set, project_commercial_values goes to `answer` like any other call (which may refuse it).
    bool commercialValuesByAnswer = false;

    ~FakeAccountsBackend() override { *m_alive = false; }

    std::optional<SignedInUser> currentUser() const override { return user; }

    // "kind target" of every call, in order ("signOut" alone).
    QStringList log() const {
        QStringList lines;
        for (const auto &c : calls) {
            lines.append((c.kind + QLatin1Char(' ') + c.target).trimmed());
        }
        return lines;
    }
    // The last call logged as `line`, or null.
    const BackendCall *last(const QString &line) const {
        const QStringList lines = log();
        const qsizetype at = lines.lastIndexOf(line);
        return at < 0 ? nullptr : &calls[at];
    }

    QCoro::Task<QJsonArray> select(RowQuery query) override {
        BackendCall call{QStringLiteral("select"), query.table, query, {}};
        const QJsonValue value = co_await respond(call);
        co_return value.toArray();
    }
    QCoro::Task<QJsonObject> selectSingle(RowQuery query) override {
        BackendCall call{QStringLiteral("single"), query.table, query, {}};
        const QJsonValue value = co_await respond(call);
        co_return value.toObject();
    }
    // Logged as "count <table>"; answers the handler's number.
    QCoro::Task<qint64> count(RowQuery query) override {
        BackendCall call{QStringLiteral("count"), query.table, query, {}};
        const QJsonValue value = co_await respond(call);
        co_return qint64(value.toDouble());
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
        const QJsonValue reply = co_await respond(call);
        const QJsonObject o = reply.toObject();
        FunctionReply r;
        if (o.contains(QLatin1String("status"))) {
            r.status = o.value(QLatin1String("status")).toInt();
        }
        r.data = o.value(QLatin1String("data"));
        co_return r;
    }
    QCoro::Task<> signIn(QString email, QString password) override {
        BackendCall call{QStringLiteral("signIn"), email, {}, QJsonObject{{QStringLiteral("$password"), password}}};
        co_await respond(call);
        user = SignedInUser{QStringLiteral("u1"), email};
    }
    QCoro::Task<> signOut() override {
        BackendCall call{QStringLiteral("signOut"), {}, {}, {}};
        co_await respond(call);
        user.reset();
    }
    QCoro::Task<> signUp(QString email, QString password, QJsonObject metadata) override {
        metadata.insert(QStringLiteral("$password"), password);
        BackendCall call{QStringLiteral("signUp"), email, {}, metadata};
        co_await respond(call);
        // A backend that confirms sign-ups at once answers with a session; one that mails a link
        // (or an address that already has an account) answers without.
        if (!signUpWithoutSession) {
            user = SignedInUser{QStringLiteral("u1"), email};
        }
    }
    bool signUpWithoutSession = false;
    QCoro::Task<> resetPasswordForEmail(QString email, QString redirectTo) override {
        BackendCall call{QStringLiteral("reset"), email, {}, QJsonObject{{QStringLiteral("redirectTo"), redirectTo}}};
        co_await respond(call);
    }
    QCoro::Task<> updatePassword(QString password) override {
        BackendCall call{QStringLiteral("password"), {}, {}, QJsonObject{{QStringLiteral("$password"), password}}};
        co_await respond(call);
    }

    // The filter value of `column` in a recorded call, or undefined.
    static QJsonValue filterValue(const BackendCall &call, const QString &column) {
        for (const auto &f : call.query.filters) {
            if (f.column == column) {
                return f.op == RowFilter::Op::isNull ? QJsonValue(QStringLiteral("is null")) : f.value;
            }
        }
        return QJsonValue(QJsonValue::Undefined);
    }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    static bool isAccountCall(const QString &kind) {
        return kind == QLatin1String("signIn") || kind == QLatin1String("signUp") || kind == QLatin1String("reset") ||
               kind == QLatin1String("password");
    }

    QCoro::Task<QJsonValue> respond(BackendCall call) {
        calls.append(call);
        const int wait = delays.value(call.kind + QLatin1Char(' ') + call.target, delays.value(call.kind, 0));
        if (wait > 0) {
            // A slow call may outlive the test that gave up on it: it then answers nothing.
            auto alive = m_alive;
            co_await async::delay(std::chrono::milliseconds(wait));
            if (!*alive) {
                co_return QJsonValue();
            }
        }
        ++answered;
        if (isAccountCall(call.kind) && failWith) {
            std::rethrow_exception(std::exchange(failWith, nullptr));
        }
        if (call.kind == QLatin1String("rpc") && call.target == QLatin1String("project_commercial_values") &&
            !commercialValuesByAnswer) {
            QJsonArray named;
            const QJsonArray ids = call.values.value(QLatin1String("p_project_ids")).toArray();
            for (const QJsonValue &row : std::as_const(commercialValues)) {
                if (ids.contains(row.toObject().value(QLatin1String("project_id")))) {
                    named.append(row);
                }
            }
            co_return named;
        }
        co_return answer(call);
    }
};

} // namespace pellorin::testing
