/*
 * Plays the backend and the navigation for page tests, without any handler to supply.
 * Authentication calls are written down as text and then, except for signing out, pass through one
 * shared step that applies the configured latency and the one-time failure. Signing in and out
 * also change the current user, so a page sees the session state it would expect after each. Data
 * calls give fixed empty results, apart from the administrator check and the single-row lookup,
 * which fails.
 */
#pragma once

#include "async/timeout.h"
#include "core/backend/accounts_backend.h"
#include "core/navigation/app_navigation.h"

#include <QStringList>

#include <chrono>
#include <stdexcept>

// The pages' own fake: it shares a program with the repository tests' fake, so it lives apart.
namespace pellorin::testing::pages {

// Records the authentication calls the pages make; answers them from its fields.
class FakeAccountsBackend : public AccountsBackend {
public:
    QStringList calls;
    QString failWith;                    // when set, the next auth call throws this text
    bool platformAdmin = false;          // the answer of the administrator check
    std::chrono::milliseconds latency{0}; // how long auth calls take
    std::optional<SignedInUser> user;

    std::optional<SignedInUser> currentUser() const override { return user; }
    QCoro::Task<QJsonArray> select(RowQuery) override { co_return QJsonArray(); }
    // With no co_return in its body this is an ordinary function, so the exception leaves at the
    // call itself and not when the task is awaited.
    QCoro::Task<QJsonObject> selectSingle(RowQuery) override { throw std::runtime_error("no row"); }
    QCoro::Task<QJsonValue> insert(QString, QJsonObject, std::optional<QString>) override { co_return QJsonValue(); }
    QCoro::Task<QJsonValue> update(QString, QList<RowFilter>, QJsonObject, std::optional<QString>) override {
        co_return QJsonValue();
    }
    QCoro::Task<QJsonValue> rpc(QString name, QJsonObject) override {
        calls << "rpc " + name;
        // True only for the administrator check with the flag set; other function names get false.
        co_return QJsonValue(name == QLatin1String("is_platform_admin") && platformAdmin);
    }
    QCoro::Task<FunctionReply> invoke(QString, QJsonObject) override { co_return FunctionReply{}; }

    QCoro::Task<> signIn(QString email, QString password) override {
        calls << "signIn " + email + "|" + password;
        co_await settle();
        // Set after settle, so a sign-in that fails leaves the previous user in place.
        user = SignedInUser{"u1", email};
    }
    QCoro::Task<> signOut() override {
        calls << "signOut";
        // Signing out skips settle: it ignores latency, and a waiting failWith stays for the next
        // call that uses it.
        user.reset();
        co_return;
    }
    QCoro::Task<> signUp(QString email, QString password, QJsonObject metadata) override {
        calls << "signUp " + email + "|" + password;
        // Kept before settle, so the metadata can be inspected even when the sign-up fails.
        lastMetadata = metadata;
        co_await settle();
    }
    QCoro::Task<> resetPasswordForEmail(QString email, QString) override {
        calls << "reset " + email;
        co_await settle();
    }
    QCoro::Task<> updatePassword(QString password) override {
        calls << "updatePassword " + password;
        co_await settle();
    }

    QJsonObject lastMetadata;

private:
    QCoro::Task<> settle() {
        // The delay comes before the failure, which lets a test watch the busy state of a page
        // that then shows an error.
        if (latency.count() > 0) {
            co_await async::delay(latency);
        }
        if (!failWith.isEmpty()) {
            // Taking the text also clears it, so a retry after the failure succeeds.
            const QString text = std::exchange(failWith, QString());
            throw std::runtime_error(text.toStdString());
        }
    }
};

// Logs each move as a verb and a path, such as "go /settings". The location stays "/" whatever is
// logged.
struct FakeNavigation : AppNavigation {
    QStringList log;
    QString location() const override { return QStringLiteral("/"); }
    void go(const QString &l) override { log << "go " + l; }
    void replace(const QString &l) override { log << "replace " + l; }
    void push(const QString &l) override { log << "push " + l; }
    bool canPop() const override { return false; }
    void pop() override { log << "pop"; }
};

} // namespace pellorin::testing::pages
