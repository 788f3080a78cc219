#pragma once
// The gateway: shared settings and secrets, per-thread database connections, request routing.

#include "http_server.h"
#include "jwt.h"
#include "pg.h"
#include "site.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QJsonObject>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <optional>
#include <memory>
#include <vector>

namespace localbase {

// At most `count` requests in `seconds`; a count of 0 sets no limit.
struct RateLimit {
    int count = 0;
    int seconds = 0;
};

// What one e-mail address or one client address may ask of the auth API.
struct RateLimits {
    RateLimit failedSignInsPerAddress{10, 300}; // then that address is locked out for the window
    RateLimit signInsPerClient{30, 300};        // password sign-ins and sign-ups
    RateLimit verificationsPerClient{30, 300};  // mailed tokens checked
    RateLimit refreshesPerClient{150, 300};     // refresh-token grants
    RateLimit mailsPerAddress{1, 60};           // recovery, confirmation and e-mail change mails
    RateLimit mailsPerClient{30, 3600};
};

struct Settings {
    QString dataDir;
    quint16 port = 24321; // below the ephemeral range (32768-60999), where outgoing connections never take it
    int accessTokenLifetime = 3600;
    // How long a user token's session is taken as live once the database has shown it; sign-out and
    // the end of a session made here reach this gateway's tokens at once, others within this time.
    int sessionCheckMs = 5000;
    bool confirmEmail = false;
    qint64 maxUploadBytes = 50LL * 1024 * 1024;
    qint64 maxRequestBytes = 10LL * 1024 * 1024;   // any other request body
    qint64 maxAnonymousRequestBytes = 1024 * 1024; // any body of a caller without a user's token
    qint64 maxBodyMemory = 64LL * 1024 * 1024;     // request bodies held in memory, all together
    int statementTimeoutMs = 8000;
    // Anyone holding the publishable key can start a statement: theirs stop sooner.
    int anonStatementTimeoutMs = 3000;
    int headerTimeoutMs = 10000;
    int idleTimeoutMs = 60000;
    int maxConnections = 1000;
    int maxConnectionsPerClient = 500;
    int maxHeadsPerClient = 32;         // request heads in progress of one client address
    qint64 minHeadBytesPerSecond = 128; // the least rate of a head after its first second; 0 for none
    int connectionThreads = 8;
    QString siteUrl = QStringLiteral("http://localhost:3000");
    QStringList redirectAllowList; // further addresses (and what lies below them) links may lead to
    RateLimits rateLimits;
    QStringList migrationDirs; // applied in this order, each folder's files in name order
    QString publicUrl;         // where this gateway is reached, known once it listens
    QString siteDir;           // the web front served at this address; empty serves none
};

class Catalog;

// Who is calling: the verified claims of the bearer token (or of the api key).
struct Caller {
    QString role;       // anon, authenticated, service_role
    QJsonObject claims; // as verified
    QByteArray claimsJson;
    // The role and subject as SQL is given them, written once per token.
    QByteArray roleText;
    QByteArray subject;
    QString userId() const { return claims.value("sub").toString(); }
};

// The time limit of the statements run as `caller`.
inline int statementTimeoutFor(const Settings &s, const Caller &caller) {
    return caller.role == QLatin1StringView("anon") ? std::min(s.statementTimeoutMs, s.anonStatementTimeoutMs)
                                                    : s.statementTimeoutMs;
}

// One statement a request runs as its caller, left to its connection thread so that it goes to the
// database in the same round trip as those of the other requests ready at the same moment.
class PendingQuery : public DeferredWork {
public:
    Caller caller;
    QByteArray sql;
    PgParams params;
    // Fill `response` from the statement's result or its error.
    virtual void answer(const PgResult &result) = 0;
    virtual void refuse(const PgError &error) = 0;
};

class Gateway {
public:
    Gateway(Settings settings, QByteArray jwtSecret, QByteArray conninfoRest, QByteArray conninfoAdmin);
    ~Gateway();

    const Settings &settings() const { return m_settings; }
    void setPublicUrl(const QString &url) { m_settings.publicUrl = url; }
    // The key the web front's pages call with: the anon key, which anyone may hold.
    void setPublishableKey(const QByteArray &key) { m_publishableKey = key; }
    const QByteArray &secret() const { return m_secret; }
    HttpResponse handle(const HttpRequest &req);
    // How a request's body is taken: uploads go to a file, everything else is small and kept in memory.
    // The caller is checked from the head when a body follows: one the route would refuse is refused
    // before the body is read, and anonymous callers have a smaller limit.
    BodyPlan bodyPlan(const HttpRequest &head);
    QString spoolDir() const { return m_settings.dataDir + "/spool"; }
    bool databaseReachable();

    // Per-thread connections: requests as the authenticator role, privileged work as the owner.
    PgConnection &restConnection();
    PgConnection &adminConnection();

    std::shared_ptr<const Catalog> catalog();
    // The same as this thread last took it, while no newer one has been loaded and none is due:
    // taken without a lock or a count of its users shared with the other threads. Valid until this
    // thread's next call.
    const std::shared_ptr<const Catalog> &currentCatalog();
    // The database's own name for a type a client wrote ("int" is "integer"); empty when there is none.
    QString typeName(const QString &written);
    void invalidateCatalog() { m_catalogStale = true; }

    // Checks that the request carries one of this instance's keys.
    bool checkApiKey(const HttpRequest &req, HttpResponse &error);
    // Checks apikey and Authorization; on failure fills the error response.
    bool authenticate(const HttpRequest &req, Caller &caller, HttpResponse &error, bool requireApiKey = true);
    // The caller behind one token (an empty token is anon): its signature, lifetime, role and, for a
    // user's token, that its session has not ended. On failure fills the error response.
    bool callerFromToken(const QByteArray &token, Caller &caller, HttpResponse &error);
    // Whether a token accepted before still stands as far as its session goes (it has none, or it
    // has not ended); answered from the cache while the last answer is fresh.
    bool tokenSessionLive(const QByteArray &token) {
        return token.isEmpty() || sessionLive(token, verifyCached(token));
    }
    // The user's sessions have ended (some or all): their tokens are checked again on their next use.
    // Called once the ending is committed.
    void sessionsEnded(const QString &userId);
    // Runs one statement in its own transaction as the caller, in a single round trip. A statement
    // that only reads is sent again on a fresh connection when the first was found closed.
    PgResult queryAsCaller(const Caller &caller, const QByteArray &sql, const PgParams &params, bool readOnly);
    // Runs statements that only read, each as its caller in a transaction of its own, all in one round
    // trip, and has each answered. A statement that reads is sent again on a fresh connection when the
    // first was found closed.
    void runQueries(const std::vector<DeferredWork *> &work);
    // Runs fn inside a transaction as the caller's role with its claims visible to SQL.
    template<typename Fn>
    auto asCaller(const Caller &caller, Fn &&fn) -> decltype(fn(std::declval<PgConnection &>()));

    QString storageRoot() const { return m_settings.dataDir + "/storage"; }
    QString outboxPath() const { return m_settings.dataDir + "/outbox"; }

private:
    Settings m_settings;
    QByteArray m_secret;
    QByteArray m_publishableKey;
    QByteArray m_restInfo;
    QByteArray m_adminInfo;
    // Verified tokens by their text: a client sends the same keys with every request.
    struct VerifiedToken {
        JwtCheck check;
        QByteArray claimsJson; // as SQL sees them, written once per token
        QByteArray sessionId;  // of a user's token; keys and tokens minted without a session have none
        QByteArray userId;
        QString role;                    // as the token names it (empty when it names none)
        std::optional<qint64> expiresAt; // seconds since the epoch; none when the token sets no end
        qint64 sessionLiveUntil = 0;     // monotonic ms up to which the session counts as live unasked
        bool sessionEnded = false;
    };
    // The caller a request's head names, as its route checks it; throws when the database is away.
    bool callerFromHead(const HttpRequest &head, Caller &caller, HttpResponse &refused);
    VerifiedToken verifyCached(const QByteArray &token);
    bool sessionLive(const QByteArray &token, const VerifiedToken &verified);
    // Tokens this connection thread has seen accepted, each with the caller it stands for, in copies
    // of the thread's own, so that a request shares no lock or count of users with the other threads.
    // A token past its end, or whose session is due to be asked about again (or may have ended since),
    // is not known here: it takes the shared path, which checks it afresh.
    struct KnownToken;
    struct KnownTokens;
    static KnownTokens &tokensHere();
    const KnownToken *knownHere(const QByteArray &token);
    void rememberHere(const QByteArray &token, const VerifiedToken &verified, const Caller *caller);
    const quint64 m_instance;              // unique in the process: a thread's known tokens belong to one gateway
    std::atomic<quint64> m_endingsSeen{0}; // m_sessionEndings, read without the lock
    QMutex m_tokenCacheMutex;
    QHash<QByteArray, VerifiedToken> m_tokenCache;
    quint64 m_sessionEndings = 0; // under m_tokenCacheMutex: a check begun before an ending is not kept
    QReadWriteLock m_catalogLock;
    QMutex m_reloadMutex;
    std::shared_ptr<const Catalog> m_catalog;
    quint64 m_catalogNumber = 0;              // under m_catalogLock: the loaded catalog's number, unique in the process
    std::atomic<quint64> m_currentCatalog{0}; // the same, read without the lock
    std::atomic<bool> m_catalogStale{true};
    QMutex m_typeMutex;
    QHash<QString, QString> m_typeNames;
};

// JSON error bodies in the shape clients expect.
HttpResponse errorResponse(int status, const QString &code, const QString &message, const QString &details = {},
                           const QString &hint = {});
HttpResponse pgErrorResponse(const PgError &e, bool anonymous);
int statusForSqlState(const QByteArray &state, bool anonymous);

void beginAs(PgConnection &c, const Caller &caller, int statementTimeoutMs);
// Runs one statement as the caller in its own transaction on `c`, in a single round trip.
PgResult queryAs(PgConnection &c, const Caller &caller, int statementTimeoutMs, const QByteArray &sql,
                 const PgParams &params);

// Runs fn inside the transaction already begun on c: commits after it, rolls back when it throws.
template<typename Fn>
auto commitOrRollBack(PgConnection &c, Fn &&fn) -> decltype(fn(c)) {
    try {
        if constexpr (std::is_void_v<decltype(fn(c))>) {
            fn(c);
            c.exec("COMMIT");
        } else {
            auto out = fn(c);
            c.exec("COMMIT");
            return out;
        }
    } catch (...) {
        c.rollback();
        throw;
    }
}

template<typename Fn>
auto Gateway::asCaller(const Caller &caller, Fn &&fn) -> decltype(fn(std::declval<PgConnection &>())) {
    PgConnection *c = &restConnection();
    try {
        beginAs(*c, caller, statementTimeoutFor(m_settings, caller));
    } catch (const PgError &) {
        if (c->ok()) {
            c->rollback();
            throw;
        }
        // The server had closed the connection (a restart): nothing ran, so once more on a new one.
        c = &restConnection();
        try {
            beginAs(*c, caller, statementTimeoutFor(m_settings, caller));
        } catch (...) {
            c->rollback();
            throw;
        }
    }
    return commitOrRollBack(*c, std::forward<Fn>(fn));
}

HttpResponse handleRest(Gateway &gw, const HttpRequest &req);
// A REST read that can run with the others of its round; null when handleRest answers the request.
std::unique_ptr<DeferredWork> deferRest(Gateway &gw, const HttpRequest &req);
HttpResponse handleAuth(Gateway &gw, const HttpRequest &req);
HttpResponse handleStorage(Gateway &gw, const HttpRequest &req);
HttpResponse handleFunctions(Gateway &gw, const HttpRequest &req);
// A stored object's bytes with its content type, read without any access check (the caller has
// made its own); none when the object is not stored.
std::optional<HttpResponse> storedObjectResponse(Gateway &gw, const QString &bucket, const QString &name);
// The gateway's periodic housekeeping, on the calling thread's event loop until `owner` goes, run at
// once and then every hour: the day's storage reading for the owner portal (the database takes one a
// day, so the other calls of a day leave it be) and, in UK daytime, the filing deadline reminders
// mailed to the address in LOCALBASE_PLATFORM_OWNER_EMAIL. A failed step is logged and tried next time.
void startHousekeeping(Gateway &gw, QObject *owner);
// One run of the housekeeping; false when the database refused a step.
bool runHousekeeping(Gateway &gw);
// Whether `now` is in the reminders' daytime: from 08:00 up to 18:00 UK time.
bool isReminderDaytime(const QDateTime &now);
// In daytime, has the database remind every filing deadline that is due a reminder (each platform
// administrator gets a notification) and writes one outbox mail for each to `ownerEmail` (none when
// it is blank). Answers how many deadlines were reminded; none outside daytime. Throws PgError.
int sendFilingDeadlineReminders(Gateway &gw, const QDateTime &now, const QString &ownerEmail);
// Removes the files of deleted object rows (queued by the database as they are deleted), unless the
// name was stored again; answers how many files went. Throws PgError when the database fails.
int removeDeletedObjectFiles(Gateway &gw);

} // namespace localbase
