#pragma once

#include "async/async_mutex.h"
#include "backend/session.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin::backend {

namespace detail {
class ClientCore;
}

enum class AuthChangeEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated, PasswordRecovery };

QString authChangeEventName(AuthChangeEvent event); // "initialSession", "signedIn", ...

struct AuthState {
    AuthChangeEvent event = AuthChangeEvent::InitialSession;
    std::optional<Session> session;
};

// What a sign-up yields: a session when the account may sign in at once, else only the new user
// (who must confirm the e-mail first).
struct AuthResponse {
    std::optional<Session> session;
    std::optional<User> user;
};

struct UserAttributes {
    std::optional<QString> email = std::nullopt;
    std::optional<QString> password = std::nullopt;
    std::optional<QJsonObject> data = std::nullopt;
};

enum class SignOutScope { Local, Global, Others };
enum class AuthFlow { Pkce, Implicit };

struct AuthOptions {
    AuthFlow flow = AuthFlow::Pkce;
    bool autoRefreshToken = true;
    QString storageKey = "backend-auth";
};

// E-mail and password sign-in against the service's authentication interface, and the session that
// results. The session is kept in the injected SessionStorage and restored by initialize(); it is
// refreshed ahead of its expiry (and again after the machine wakes, when timers may have slept), and a
// refresh refused for an invalid refresh token signs out. Tokens never reach a log.
//
// Events: every change of the session is announced by authStateChanged and to the listeners of
// onAuthStateChange, which first receive the most recent event.
class AuthClient : public QObject {
    Q_OBJECT

public:
    AuthClient(std::shared_ptr<detail::ClientCore> core, std::shared_ptr<SessionStorage> storage, AuthOptions options,
               QObject *parent = nullptr);
    ~AuthClient() override;

    // Restores the stored session (refreshing it when it has expired) and then takes over a sign-in
    // carried by `launchUrl` (tokens in the fragment, or "code=" of a code-exchange link). Announces
    // initialSession, or signedIn / passwordRecovery for a link.
    QCoro::Task<> initialize(QUrl launchUrl = {});

    QCoro::Task<AuthResponse> signUp(QString email, QString password, QJsonObject data = {}, QString redirectTo = {});
    QCoro::Task<Session> signInWithPassword(QString email, QString password);
    // Local ends this device's session; Global every session of the user; Others all but this one.
    // The local session is always cleared for Local and Global; a refusal because the session had
    // already ended on the service is not an error.
    QCoro::Task<> signOut(SignOutScope scope = SignOutScope::Local);
    QCoro::Task<> resetPasswordForEmail(QString email, QString redirectTo = {});
    QCoro::Task<Session> exchangeCodeForSession(QString authCode);
    // Takes over the sign-in that a launch or recovery address carries; none when it carries none.
    // An address that carries an error ("error_description=...") fails with that error.
    QCoro::Task<std::optional<Session>> getSessionFromUrl(QUrl url);
    QCoro::Task<User> updateUser(UserAttributes attributes);
    // The user of `accessToken`, or of the current session.
    QCoro::Task<User> getUser(QString accessToken = {});
    QCoro::Task<Session> refreshSession();

    std::optional<Session> currentSession() const { return m_session; }
    std::optional<User> currentUser() const;

    // The bearer for the next request: the access token (refreshed first when it is about to expire),
    // or empty when nobody is signed in.
    QCoro::Task<QString> accessToken();

    // Connects `listener` to authStateChanged on `context` and then delivers the most recent event to it
    // (from the event loop, unless a newer event has reached it first).
    QMetaObject::Connection onAuthStateChange(QObject *context, std::function<void(const AuthState &)> listener);
    std::optional<AuthState> latestState() const { return m_latest; }

    // The machine woke up (or the app became active): refresh now when the token is due.
    void handleWake();
    void startAutoRefresh();
    void stopAutoRefresh();

    // True when the address carries a sign-in the client can take over.
    static bool urlCarriesSession(const QUrl &url);
    // Seconds ahead of expiry at which the token is refreshed, from its lifetime.
    static qint64 refreshMarginSeconds(qint64 lifetimeSeconds);

Q_SIGNALS:
    void authStateChanged(const pellorin::backend::AuthState &state);

private:
    QCoro::Task<QJsonValue> call(QByteArray method, QString path, QUrlQuery query, QJsonObject body, QString bearer);
    QCoro::Task<Session> refreshWith(QString refreshToken);
    QCoro::Task<Session> sessionFromReply(QJsonObject reply);
    // The session the token endpoint grants for `grant` ("password", "pkce", "refresh_token") and its
    // body. Throws when the client was closed while it waited, so that callers may use the client
    // again right after it.
    QCoro::Task<Session> tokenGrant(QString grant, QJsonObject body);
    void setSession(const Session &session);
    void clearSession();
    void announce(AuthChangeEvent event);
    void scheduleRefresh();
    void refreshInBackground();
    QString sessionKey() const { return m_options.storageKey + "-session"; }
    QString verifierKey() const { return m_options.storageKey + "-code-verifier"; }
    // Creates and stores a fresh code verifier; returns its challenge.
    QString startCodeFlow(bool recovery);
    // With the code flow, adds a fresh challenge to a request whose mailed link signs in.
    void addCodeChallenge(QJsonObject &body, bool recovery);

    std::shared_ptr<detail::ClientCore> m_core;
    std::shared_ptr<SessionStorage> m_storage;
    AuthOptions m_options;
    std::optional<Session> m_session;
    std::optional<AuthState> m_latest;
    quint64 m_eventSerial = 0;
    std::shared_ptr<pellorin::async::AsyncMutex> m_refreshLock = std::make_shared<pellorin::async::AsyncMutex>();
    QTimer m_refreshTimer; // fires ahead of expiry
    QTimer m_wakeTimer;    // notices a slept-through expiry
    int m_failedRefreshes = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pellorin::backend

Q_DECLARE_METATYPE(pellorin::backend::AuthState)
