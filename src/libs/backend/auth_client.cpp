#include "backend/auth_client.h"

#include "backend/backend_logging.h"
#include "backend/client_core.h"
#include "backend/errors.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QJsonDocument>
#include <QPointer>
#include <QRandomGenerator>

#include <algorithm>

namespace pellorin::backend {

namespace {

constexpr const char *recoveryMarker = "/recovery";

AuthError authErrorFromReply(int status, const QByteArray &body) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    QString message;
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        if (object.value(key).isString() && !object.value(key).toString().isEmpty()) {
            message = object.value(key).toString();
            break;
        }
    }
    if (message.isEmpty()) {
        message = QString::fromUtf8(body).trimmed();
    }
    if (message.isEmpty()) {
        message = "The sign-in service refused the request (HTTP " + QString::number(status) + ").";
    }
    QString code = object.value("error_code").toString();
    if (code.isEmpty() && object.value("code").isString()) {
        code = object.value("code").toString();
    }
    if (code.isEmpty() && object.contains("error_description")) {
        code = object.value("error").toString();
    }
    return AuthError(message, status, code);
}

AuthError sessionMissing() { return AuthError("Auth session missing!", 401, "session_missing"); }

QByteArray base64Url(const QByteArray &bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Query values of an address, the fragment's included (a sign-in link puts its tokens there).
QUrlQuery linkParameters(const QUrl &url) {
    QUrlQuery merged(url);
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    for (const auto &[key, value] : fragment.queryItems(QUrl::FullyDecoded)) {
        if (!merged.hasQueryItem(key)) {
            merged.addQueryItem(key, QString(value).replace('%', "%25").replace('&', "%26").replace('#', "%23"));
        }
    }
    return merged;
}

QString linkValue(const QUrlQuery &query, const QString &key) { return query.queryItemValue(key, QUrl::FullyDecoded); }

// The query that names where the mailed link leads (nothing when the backend's default is meant).
QUrlQuery redirectQuery(const QString &redirectTo) {
    QUrlQuery query;
    if (!redirectTo.isEmpty()) {
        query.addQueryItem("redirect_to", QString::fromUtf8(QUrl::toPercentEncoding(redirectTo)));
    }
    return query;
}

} // namespace

QString authChangeEventName(AuthChangeEvent event) {
    switch (event) {
    case AuthChangeEvent::InitialSession: return "initialSession";
    case AuthChangeEvent::SignedIn: return "signedIn";
    case AuthChangeEvent::SignedOut: return "signedOut";
    case AuthChangeEvent::TokenRefreshed: return "tokenRefreshed";
    case AuthChangeEvent::UserUpdated: return "userUpdated";
    case AuthChangeEvent::PasswordRecovery: return "passwordRecovery";
    }
    return {};
}

AuthClient::AuthClient(std::shared_ptr<detail::ClientCore> core, std::shared_ptr<SessionStorage> storage,
                       AuthOptions options, QObject *parent)
    : QObject(parent), m_core(std::move(core)), m_storage(std::move(storage)), m_options(std::move(options)) {
    qRegisterMetaType<AuthState>();
    if (!m_storage) {
        m_storage = std::make_shared<MemorySessionStorage>();
    }
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refreshInBackground(); });
    m_wakeTimer.setInterval(std::chrono::seconds(20));
    connect(&m_wakeTimer, &QTimer::timeout, this, [this] { handleWake(); });
}

AuthClient::~AuthClient() { *m_alive = false; }

qint64 AuthClient::refreshMarginSeconds(qint64 lifetimeSeconds) {
    if (lifetimeSeconds <= 0) {
        return 60;
    }
    return std::clamp<qint64>(lifetimeSeconds / 3, 1, 60);
}

bool AuthClient::urlCarriesSession(const QUrl &url) {
    const QUrlQuery params = linkParameters(url);
    return params.hasQueryItem("code") || params.hasQueryItem("access_token") ||
           params.hasQueryItem("error_description");
}

std::optional<User> AuthClient::currentUser() const {
    if (!m_session) {
        return std::nullopt;
    }
    return m_session->user;
}

QCoro::Task<QJsonValue> AuthClient::call(QByteArray method, QString path, QUrlQuery query, QJsonObject body,
                                         QString bearer) {
    HttpRequest request;
    request.method = method;
    QUrl url = m_core->serviceUrl("/auth/v1" + path);
    if (!query.isEmpty()) {
        url.setQuery(query);
    }
    request.url = url;
    request.label = QString::fromLatin1(method) + " /auth/v1" + path;
    request.timeout = m_core->defaultTimeout();
    if (method != "GET") {
        request.setHeader("Content-Type", "application/json");
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    const QString token = bearer.isEmpty() ? m_core->publishableKey() : bearer;
    std::shared_ptr<detail::ClientCore> core = m_core;
    HttpResponse reply = co_await core->sendWithBearer(std::move(request), token);
    if (!reply.ok()) {
        throw authErrorFromReply(reply.status, reply.body);
    }
    co_return parseJsonNow(reply.body);
}

QCoro::Task<Session> AuthClient::sessionFromReply(QJsonObject reply) {
    std::optional<Session> session = Session::fromJson(reply);
    if (!session) {
        throw AuthError("The sign-in service sent no session.", 500, QString());
    }
    if (session->user.id.isEmpty()) {
        const QString token = session->accessToken;
        User user = co_await getUser(token);
        session->user = user;
    }
    co_return *session;
}

QCoro::Task<Session> AuthClient::tokenGrant(QString grant, QJsonObject body) {
    auto alive = m_alive;
    QUrlQuery query;
    query.addQueryItem("grant_type", grant);
    const QByteArray method = "POST";
    const QString path = "/token";
    const QString bearer;
    const QJsonValue answer = co_await call(method, path, query, body, bearer);
    if (!*alive) {
        throw std::runtime_error("The backend client was closed.");
    }
    Session session = co_await sessionFromReply(answer.toObject());
    if (!*alive) {
        throw std::runtime_error("The backend client was closed.");
    }
    co_return session;
}

void AuthClient::setSession(const Session &session) {
    m_session = session;
    m_storage->write(sessionKey(), QString::fromUtf8(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact)));
    m_failedRefreshes = 0;
    scheduleRefresh();
}

void AuthClient::clearSession() {
    m_session.reset();
    m_storage->remove(sessionKey());
    m_refreshTimer.stop();
}

void AuthClient::announce(AuthChangeEvent event) {
    AuthState state{event, m_session};
    m_latest = state;
    ++m_eventSerial;
    Q_EMIT authStateChanged(state);
}

QMetaObject::Connection AuthClient::onAuthStateChange(QObject *context,
                                                      std::function<void(const AuthState &)> listener) {
    QMetaObject::Connection connection = connect(this, &AuthClient::authStateChanged, context, listener);
    if (m_latest) {
        QPointer<AuthClient> self(this);
        const quint64 serial = m_eventSerial;
        QTimer::singleShot(0, context, [self, serial, listener] {
            if (self && self->m_eventSerial == serial && self->m_latest) {
                listener(*self->m_latest);
            }
        });
    }
    return connection;
}

void AuthClient::addCodeChallenge(QJsonObject &body, bool recovery) {
    if (m_options.flow == AuthFlow::Pkce) {
        body.insert("code_challenge", startCodeFlow(recovery));
        body.insert("code_challenge_method", "s256");
    }
}

QString AuthClient::startCodeFlow(bool recovery) {
    QByteArray random(64, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(random.data()),
                                         reinterpret_cast<quint32 *>(random.data() + random.size()));
    const QByteArray verifier = base64Url(random);
    m_storage->write(verifierKey(), QString::fromLatin1(verifier) + (recovery ? recoveryMarker : ""));
    return QString::fromLatin1(base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)));
}

QCoro::Task<> AuthClient::initialize(QUrl launchUrl) {
    auto alive = m_alive;
    if (const std::optional<QString> stored = m_storage->read(sessionKey())) {
        std::optional<Session> session = Session::fromJson(QJsonDocument::fromJson(stored->toUtf8()).object());
        if (session) {
            m_session = session;
            if (session->expiresWithin(refreshMarginSeconds(session->expiresIn)) && !session->refreshToken.isEmpty()) {
                try {
                    const QString refreshToken = session->refreshToken;
                    const Session refreshed = co_await refreshWith(refreshToken);
                    Q_UNUSED(refreshed);
                } catch (const AuthError &error) {
                    // The stored sign-in is no longer valid; refreshWith has cleared it.
                    qCInfo(lcBackend) << "The stored sign-in was refused at start-up:" << error.what();
                } catch (const std::exception &error) {
                    // Offline at start-up: keep the stored session and refresh when the network is back.
                    qCInfo(lcBackend) << "The stored sign-in could not be refreshed at start-up:" << error.what();
                }
                if (!*alive) {
                    co_return;
                }
            }
        } else {
            m_storage->remove(sessionKey());
        }
    }
    bool linkAnnounced = false;
    if (launchUrl.isValid() && urlCarriesSession(launchUrl)) {
        try {
            const std::optional<Session> fromLink = co_await getSessionFromUrl(launchUrl);
            linkAnnounced = fromLink.has_value();
        } catch (const std::exception &error) {
            // A used or expired link opens no session; the reset page tells the user so.
            qCInfo(lcBackend) << "The launch link opened no session:" << error.what();
        }
        if (!*alive) {
            co_return;
        }
    }
    if (!linkAnnounced) {
        announce(AuthChangeEvent::InitialSession);
    }
    if (m_options.autoRefreshToken) {
        startAutoRefresh();
    }
}

QCoro::Task<AuthResponse> AuthClient::signUp(QString email, QString password, QJsonObject data, QString redirectTo) {
    auto alive = m_alive;
    QJsonObject body{{"email", email}, {"password", password}, {"data", data}};
    addCodeChallenge(body, false);
    const QUrlQuery query = redirectQuery(redirectTo);
    const QByteArray method = "POST";
    const QString path = "/signup";
    const QString bearer;
    const QJsonValue answer = co_await call(method, path, query, body, bearer);
    const QJsonObject reply = answer.toObject();
    AuthResponse response;
    if (reply.contains("access_token")) {
        if (!*alive) {
            co_return response;
        }
        Session session = co_await sessionFromReply(reply);
        if (!*alive) {
            co_return response;
        }
        m_storage->remove(verifierKey()); // signed in at once: no confirmation link will come back
        setSession(session);
        announce(AuthChangeEvent::SignedIn);
        response.session = session;
        response.user = session.user;
    } else {
        response.user = User::fromJson(reply.contains("user") ? reply.value("user").toObject() : reply);
    }
    co_return response;
}

QCoro::Task<Session> AuthClient::signInWithPassword(QString email, QString password) {
    QJsonObject body{{"email", email}, {"password", password}};
    Session session = co_await tokenGrant(QStringLiteral("password"), body);
    setSession(session);
    announce(AuthChangeEvent::SignedIn);
    co_return session;
}

QCoro::Task<> AuthClient::signOut(SignOutScope scope) {
    auto alive = m_alive;
    std::exception_ptr failure;
    if (m_session) {
        QUrlQuery query;
        query.addQueryItem("scope", scope == SignOutScope::Global   ? "global"
                                    : scope == SignOutScope::Others ? "others"
                                                                    : "local");
        const QString token = m_session->accessToken;
        try {
            const QByteArray method = "POST";
            const QString path = "/logout";
            const QJsonObject body;
            const QJsonValue answer = co_await call(method, path, query, body, token);
            Q_UNUSED(answer);
        } catch (const AuthError &e) {
            // 401, 403 and 404: the session had already ended on the service.
            if (e.status() != 401 && e.status() != 403 && e.status() != 404) {
                failure = std::current_exception();
            }
        } catch (const std::exception &) {
            failure = std::current_exception();
        }
        if (!*alive) {
            co_return;
        }
    }
    if (scope != SignOutScope::Others) {
        clearSession();
        m_storage->remove(verifierKey());
        announce(AuthChangeEvent::SignedOut);
    }
    // This device is signed out either way; only a wider sign-out that did not reach the service
    // is reported, because other devices may still be signed in.
    if (failure && scope != SignOutScope::Local) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> AuthClient::resetPasswordForEmail(QString email, QString redirectTo) {
    QJsonObject body{{"email", email}};
    addCodeChallenge(body, true);
    const QUrlQuery query = redirectQuery(redirectTo);
    const QByteArray method = "POST";
    const QString path = "/recover";
    const QString bearer;
    const QJsonValue answer = co_await call(method, path, query, body, bearer);
    Q_UNUSED(answer);
}

QCoro::Task<Session> AuthClient::exchangeCodeForSession(QString authCode) {
    const std::optional<QString> stored = m_storage->read(verifierKey());
    if (!stored || stored->isEmpty()) {
        throw AuthError("This sign-in link was requested on another device or has already been used. "
                        "Ask for a new link on this device.",
                        400, "pkce_code_verifier_not_found");
    }
    const bool recovery = stored->endsWith(recoveryMarker);
    const QString verifier = recovery ? stored->chopped(int(qstrlen(recoveryMarker))) : *stored;
    QJsonObject body{{"auth_code", authCode}, {"code_verifier", verifier}};
    Session session = co_await tokenGrant(QStringLiteral("pkce"), body);
    m_storage->remove(verifierKey());
    setSession(session);
    announce(recovery ? AuthChangeEvent::PasswordRecovery : AuthChangeEvent::SignedIn);
    co_return session;
}

QCoro::Task<std::optional<Session>> AuthClient::getSessionFromUrl(QUrl url) {
    auto alive = m_alive;
    const QUrlQuery params = linkParameters(url);
    if (params.hasQueryItem("error_description") || params.hasQueryItem("error")) {
        const QString description = linkValue(params, "error_description");
        const QString code = linkValue(params, "error_code");
        throw AuthError(description.isEmpty() ? linkValue(params, "error") : description, 400,
                        code.isEmpty() ? linkValue(params, "error") : code);
    }
    if (params.hasQueryItem("code")) {
        const QString code = linkValue(params, "code");
        Session session = co_await exchangeCodeForSession(code);
        co_return session;
    }
    if (!params.hasQueryItem("access_token")) {
        co_return std::nullopt;
    }
    QJsonObject fields{{"access_token", linkValue(params, "access_token")},
                       {"refresh_token", linkValue(params, "refresh_token")},
                       {"token_type", linkValue(params, "token_type")},
                       {"expires_in", linkValue(params, "expires_in").toLongLong()},
                       {"expires_at", linkValue(params, "expires_at").toLongLong()}};
    std::optional<Session> session = Session::fromJson(fields);
    const QString linkToken = session->accessToken;
    User linkUser = co_await getUser(linkToken);
    session->user = linkUser;
    if (!*alive) {
        co_return session;
    }
    setSession(*session);
    announce(linkValue(params, "type") == "recovery" ? AuthChangeEvent::PasswordRecovery : AuthChangeEvent::SignedIn);
    co_return session;
}

QCoro::Task<User> AuthClient::updateUser(UserAttributes attributes) {
    auto alive = m_alive;
    if (!m_session) {
        throw sessionMissing();
    }
    QJsonObject body;
    if (attributes.email) {
        body.insert("email", *attributes.email);
    }
    if (attributes.password) {
        body.insert("password", *attributes.password);
    }
    if (attributes.data) {
        body.insert("data", *attributes.data);
    }
    const QString token = co_await accessToken();
    if (!*alive || token.isEmpty()) {
        throw sessionMissing();
    }
    const QByteArray method = "PUT";
    const QString path = "/user";
    const QUrlQuery query;
    const QJsonValue answer = co_await call(method, path, query, body, token);
    const QJsonObject reply = answer.toObject();
    User user = User::fromJson(reply);
    if (*alive && m_session) {
        Session session = *m_session;
        session.user = user;
        setSession(session);
        announce(AuthChangeEvent::UserUpdated);
    }
    co_return user;
}

QCoro::Task<User> AuthClient::getUser(QString givenToken) {
    QString token = givenToken;
    if (token.isEmpty()) {
        const QString current = co_await accessToken();
        token = current;
    }
    if (token.isEmpty()) {
        throw sessionMissing();
    }
    const QByteArray method = "GET";
    const QString path = "/user";
    const QUrlQuery query;
    const QJsonObject body;
    const QJsonValue reply = co_await call(method, path, query, body, token);
    co_return User::fromJson(reply.toObject());
}

QCoro::Task<Session> AuthClient::refreshSession() {
    if (!m_session || m_session->refreshToken.isEmpty()) {
        throw sessionMissing();
    }
    return refreshWith(m_session->refreshToken);
}

QCoro::Task<Session> AuthClient::refreshWith(QString refreshToken) {
    auto alive = m_alive;
    // The lock is shared with this frame so that it outlives a client closed while a refresh waits.
    std::shared_ptr<pellorin::async::AsyncMutex> lock = m_refreshLock;
    auto locker = co_await lock->lock();
    if (!*alive) {
        throw std::runtime_error("The backend client was closed.");
    }
    if (m_session && m_session->refreshToken != refreshToken) {
        co_return *m_session; // another caller refreshed while this one waited
    }
    if (!m_session) {
        throw sessionMissing();
    }
    QJsonObject body{{"refresh_token", refreshToken}};
    Session session;
    try {
        session = co_await tokenGrant(QStringLiteral("refresh_token"), body);
    } catch (const AuthError &e) {
        // Refused outright (revoked, already used, unknown): this sign-in is over.
        if (*alive && e.status() >= 400 && e.status() < 500 && e.status() != 429) {
            clearSession();
            announce(AuthChangeEvent::SignedOut);
        }
        throw;
    }
    setSession(session);
    announce(AuthChangeEvent::TokenRefreshed);
    co_return session;
}

QCoro::Task<QString> AuthClient::accessToken() {
    auto alive = m_alive;
    if (!m_session) {
        co_return QString();
    }
    const qint64 margin = std::min<qint64>(5, refreshMarginSeconds(m_session->expiresIn));
    if (m_session->expiresWithin(margin) && !m_session->refreshToken.isEmpty()) {
        try {
            const QString refreshToken = m_session->refreshToken;
            Session session = co_await refreshWith(refreshToken);
            co_return session.accessToken;
        } catch (const AuthError &) {
            co_return QString(); // signed out: the request goes without a user
        } catch (const std::exception &error) {
            // Offline: send the old token; the request reports its own failure.
            qCInfo(lcBackend) << "The session could not be refreshed before a request:" << error.what();
        }
        if (!*alive) {
            co_return QString();
        }
    }
    co_return m_session ? m_session->accessToken : QString();
}

void AuthClient::scheduleRefresh() {
    if (!m_session || !m_options.autoRefreshToken || !m_wakeTimer.isActive()) {
        return;
    }
    const qint64 due =
        m_session->expiresAt - refreshMarginSeconds(m_session->expiresIn) - QDateTime::currentSecsSinceEpoch();
    m_refreshTimer.start(std::chrono::milliseconds(std::clamp<qint64>(due * 1000, 0, 24LL * 3600 * 1000)));
}

void AuthClient::startAutoRefresh() {
    m_wakeTimer.start();
    scheduleRefresh();
}

void AuthClient::stopAutoRefresh() {
    m_wakeTimer.stop();
    m_refreshTimer.stop();
}

void AuthClient::handleWake() {
    if (m_session && !m_session->refreshToken.isEmpty() &&
        m_session->expiresWithin(refreshMarginSeconds(m_session->expiresIn))) {
        refreshInBackground();
    }
}

namespace {

QCoro::Task<> refreshDetached(QPointer<AuthClient> client, QCoro::Task<Session> refresh,
                              std::function<void(bool)> done) {
    bool succeeded = false;
    bool retry = false;
    try {
        const Session refreshed = co_await std::move(refresh);
        Q_UNUSED(refreshed);
        succeeded = true;
    } catch (const AuthError &error) {
        // Refused: refreshWith has signed out.
        qCInfo(lcBackend) << "The session refresh was refused:" << error.what();
    } catch (const std::exception &) {
        retry = true; // offline or the service is busy: try again shortly
    }
    if (client && (succeeded || retry)) {
        done(succeeded);
    }
}

} // namespace

void AuthClient::refreshInBackground() {
    if (!m_session || m_session->refreshToken.isEmpty()) {
        return;
    }
    QPointer<AuthClient> self(this);
    refreshDetached(self, refreshWith(m_session->refreshToken), [self](bool succeeded) {
        if (!self) {
            return;
        }
        if (succeeded) {
            self->m_failedRefreshes = 0;
            return;
        }
        self->m_failedRefreshes = std::min(self->m_failedRefreshes + 1, 6);
        if (self->m_session) {
            self->m_refreshTimer.start(std::chrono::seconds(1 << self->m_failedRefreshes)); // 2 s .. 64 s
        }
    });
}

} // namespace pellorin::backend
