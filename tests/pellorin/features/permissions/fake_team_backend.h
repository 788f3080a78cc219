/*
 * Answers backend requests from memory and keeps a log of them, so a test can check what the code
 * under test asked for without a server. The select, insert, update, rpc and invoke methods append
 * to one shared list before they answer; selectSingle and the sign-in group leave no trace there.
 * A test sets the optional fields first, runs the code, then looks through the log by its text
 * labels.
 */
#pragma once

#include "async/timeout.h"
#include "core/backend/accounts_backend.h"

#include <QJsonDocument>
#include <QStringList>

#include <stdexcept>

namespace pellorin::testing {

// Records the writes the team page makes through the real repository and answers them the way the
// backend does: functions reply with a status, updates echo the row, the invitation read-back
// finds the row.
class FakeTeamBackend : public AccountsBackend {
public:
    struct Call {
        QString what; // "invoke send-user-invite", "update workspace_members", ...
        QJsonObject body;
        // Filled by select and update; the other recorded calls leave it empty.
        QList<RowFilter> filters;
    };
    QList<Call> calls;
    // When set, the next function call answers this status with this `error`.
    std::optional<std::pair<int, QString>> functionFailure;
    // When set, successful function replies carry it as "emailId"; otherwise the key is absent.
    std::optional<QString> emailId;
    std::chrono::milliseconds latency{0}; // how long function calls take

    QStringList callNames() const {
        QStringList names;
        for (const Call &c : calls) names << c.what;
        return names;
    }
    // Searches from the newest call back and needs the whole label to match. The pointer refers
    // into `calls`, so use it before another call is recorded; it is null when nothing matches.
    const Call *last(const QString &what) const {
        for (auto it = calls.crbegin(); it != calls.crend(); ++it) {
            if (it->what == what) return &*it;
        }
        return nullptr;
    }

    std::optional<SignedInUser> currentUser() const override { return SignedInUser{"user-A", "a@site.co"}; }
    QCoro::Task<QJsonArray> select(RowQuery query) override {
        calls << Call{"select " + query.table, {}, query.filters};
        QJsonObject row{{"id", "i-new"}, {"workspace_id", "w1"}};
        // Filters go in after the defaults and replace them: a filter on workspace_id overrides
        // "w1".
        for (const RowFilter &f : query.filters) row.insert(f.column, f.value);
        co_return QJsonArray{row};
    }
    QCoro::Task<QJsonObject> selectSingle(RowQuery) override { throw std::runtime_error("no row"); }
    QCoro::Task<QJsonValue> insert(QString table, QJsonObject row, std::optional<QString>) override {
        calls << Call{"insert " + table, row, {}};
        co_return QJsonValue();
    }
    QCoro::Task<QJsonValue> update(QString table, QList<RowFilter> filters, QJsonObject values,
                                   std::optional<QString> returning) override {
        calls << Call{"update " + table, values, filters};
        if (!returning) co_return QJsonValue();
        QJsonObject row = values;
        for (const RowFilter &f : filters) row.insert(f.column, f.value);
        co_return row;
    }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject params) override {
        calls << Call{"rpc " + name, params, {}};
        if (name == QLatin1String("app_update_team_member")) {
            // The saved row, as the procedure answers it.
            co_return QJsonObject{{"id", params["p_member_id"]}, {"contact_phone", params["p_member_phone"]},
                                  {"invited_email", params["p_invited_email"]},
                                  {"display_name", params["p_display_name"]}};
        }
        co_return QJsonValue();
    }
    QCoro::Task<FunctionReply> invoke(QString function, QJsonObject body) override {
        // Recorded before the delay, so a test can see the call while its reply is still pending.
        calls << Call{"invoke " + function, body, {}};
        if (latency.count() > 0) {
            co_await async::delay(latency);
        }
        if (functionFailure) {
            // The exchange empties the field, so one setting fails one call and a retry succeeds.
            const auto [status, error] = *std::exchange(functionFailure, std::nullopt);
            co_return FunctionReply{status, QJsonObject{{"error", error}}};
        }
        QJsonObject data{{"ok", true}};
        if (emailId) data.insert("emailId", *emailId);
        co_return FunctionReply{200, data};
    }
    QCoro::Task<> signIn(QString, QString) override { co_return; }
    QCoro::Task<> signOut() override { co_return; }
    QCoro::Task<> signUp(QString, QString, QJsonObject) override { co_return; }
    QCoro::Task<> resetPasswordForEmail(QString, QString) override { co_return; }
    QCoro::Task<> updatePassword(QString) override { co_return; }
};

} // namespace pellorin::testing
