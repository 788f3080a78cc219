#include "gateway.h"

#include "auth.h"
#include "catalog.h"
#include "functions.h"
#include "jwt.h"

#include <QByteArrayView>
#include <QDate>
#include <QJsonDocument>
#include <QLocale>
#include <QLoggingCategory>
#include <QTimeZone>
#include <QTimer>
#include <QUuid>

Q_LOGGING_CATEGORY(lcGateway, "localbase.gateway", QtInfoMsg)

namespace localbase {

namespace {
thread_local std::unique_ptr<PgConnection> tlRest;
thread_local std::unique_ptr<PgConnection> tlAdmin;

PgConnection &connectionFor(std::unique_ptr<PgConnection> &slot, const QByteArray &info) {
    if (!slot || !slot->ok()) {
        slot = std::make_unique<PgConnection>(info);
        if (!slot->ok()) {
            slot.reset();
            throw PgError("08006", QStringLiteral("The database is not reachable"));
        }
    }
    return *slot;
}

QJsonValue orNull(const QString &s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); }

bool isUuid(const QByteArray &text) { return !QUuid::fromString(QLatin1StringView(text)).isNull(); }
} // namespace

Gateway::Gateway(Settings settings, QByteArray jwtSecret, QByteArray conninfoRest, QByteArray conninfoAdmin)
    : m_settings(std::move(settings)), m_secret(std::move(jwtSecret)), m_restInfo(std::move(conninfoRest)),
      m_adminInfo(std::move(conninfoAdmin)), m_instance([] {
          static std::atomic<quint64> made{0};
          return ++made;
      }()) { }

Gateway::~Gateway() = default;

PgConnection &Gateway::restConnection() { return connectionFor(tlRest, m_restInfo); }
PgConnection &Gateway::adminConnection() {
    // Used now and then (the catalog, type names, sessions): one the server closed while it sat idle,
    // as on a restart, is replaced before a statement is lost on it.
    if (tlAdmin && !tlAdmin->aliveWhenIdle()) {
        tlAdmin.reset();
    }
    return connectionFor(tlAdmin, m_adminInfo);
}

std::shared_ptr<const Catalog> Gateway::catalog() {
    {
        QReadLocker lock(&m_catalogLock);
        if (m_catalog && !m_catalogStale.load()) {
            return m_catalog;
        }
    }
    // One thread reloads; the others wait for it rather than see no catalog at all.
    QMutexLocker reload(&m_reloadMutex);
    {
        QReadLocker lock(&m_catalogLock);
        if (m_catalog && !m_catalogStale.load()) {
            return m_catalog;
        }
    }
    m_catalogStale = false;
    std::shared_ptr<const Catalog> fresh;
    try {
        fresh = std::make_shared<const Catalog>(Catalog::load(adminConnection(), QStringLiteral("public")));
    } catch (...) {
        m_catalogStale = true;
        throw;
    }
    {
        QMutexLocker types(&m_typeMutex);
        m_typeNames.clear();
    }
    // Numbered across every gateway of the process, so that no thread takes another's for its own.
    static std::atomic<quint64> loaded{0};
    QWriteLocker lock(&m_catalogLock);
    m_catalog = fresh;
    m_catalogNumber = ++loaded;
    m_currentCatalog.store(m_catalogNumber, std::memory_order_release);
    return m_catalog;
}

const std::shared_ptr<const Catalog> &Gateway::currentCatalog() {
    struct Taken {
        quint64 number = 0;
        std::shared_ptr<const Catalog> catalog;
    };
    thread_local Taken taken;
    if (taken.number != 0 && taken.number == m_currentCatalog.load(std::memory_order_acquire) &&
        !m_catalogStale.load(std::memory_order_relaxed)) {
        return taken.catalog;
    }
    catalog(); // loads it when it is due
    QReadLocker lock(&m_catalogLock);
    taken.catalog = m_catalog;
    taken.number = m_catalogNumber;
    return taken.catalog;
}

QString Gateway::typeName(const QString &written) {
    {
        QMutexLocker lock(&m_typeMutex);
        const auto it = m_typeNames.constFind(written);
        if (it != m_typeNames.constEnd()) {
            return *it;
        }
    }
    // The name is a bound value; the answer comes from the catalog.
    const auto r = adminConnection().exec("select format_type(to_regtype($1), null)", {written.toUtf8()});
    const QString name = r.rows() == 1 && !r.isNull(0, 0) ? r.text(0, 0) : QString();
    QMutexLocker lock(&m_typeMutex);
    if (m_typeNames.size() >= 1024) {
        m_typeNames.clear();
    }
    m_typeNames.insert(written, name);
    return name;
}

HttpResponse errorResponse(int status, const QString &code, const QString &message, const QString &details,
                           const QString &hint) {
    QJsonObject o{{"code", code}, {"message", message}, {"details", orNull(details)}, {"hint", orNull(hint)}};
    return HttpResponse::json(status, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// The hosted REST service's status for each class of SQLSTATE.
int statusForSqlState(const QByteArray &s, bool anonymous) {
    // PTxyz: a procedure chose the HTTP status xyz itself.
    if (s.size() == 5 && s.startsWith("PT")) {
        bool ok = false;
        const int chosen = s.mid(2).toInt(&ok);
        if (ok && chosen >= 100 && chosen <= 599) {
            return chosen;
        }
    }
    struct Rule {
        const char *prefix;
        int status;
    };
    // Exact codes first, then classes; anything else is the client's fault.
    static const Rule rules[] = {
        {"42501", 0},   {"23503", 409}, {"23505", 409}, {"25006", 405}, {"21000", 500}, {"53400", 500}, {"57P01", 503},
        {"P0001", 400}, {"42883", 404}, {"42P01", 404}, {"42P17", 500}, {"08", 503},    {"09", 500},    {"0L", 403},
        {"0P", 403},    {"25", 500},    {"28", 403},    {"2D", 500},    {"38", 500},    {"39", 500},    {"3B", 500},
        {"40", 500},    {"53", 503},    {"54", 500},    {"55", 500},    {"57", 500},    {"58", 500},    {"F0", 500},
        {"HV", 500},    {"P0", 500},    {"XX", 500},
    };
    for (const Rule &r : rules) {
        if (s.startsWith(r.prefix)) {
            return r.status == 0 ? (anonymous ? 401 : 403) : r.status;
        }
    }
    return 400;
}

HttpResponse pgErrorResponse(const PgError &e, bool anonymous) {
    return errorResponse(statusForSqlState(e.sqlState, anonymous), QString::fromLatin1(e.sqlState), e.message, e.detail,
                         e.hint);
}

namespace {
// The caller's role and claims for the statements of one transaction. The subject is set on its own
// as well, so that auth.uid() reads it without parsing the claims for every row a policy checks.
const QByteArray callerSetup =
    "select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
    "set_config('request.jwt.claim.sub', $3, true), set_config('statement_timeout', $4, true)";
// The same for the session: a connection keeps them until the next caller who differs, so the
// requests of one caller in a row run their statement alone.
const QByteArray sessionSetup =
    "select set_config('role', $1, false), set_config('request.jwt.claims', $2, false), "
    "set_config('request.jwt.claim.sub', $3, false), set_config('statement_timeout', $4, false)";

PgParams callerParams(const Caller &caller, int statementTimeoutMs) {
    return {caller.roleText, caller.claimsJson, caller.subject.isNull() ? QByteArray("") : caller.subject,
            QByteArray::number(statementTimeoutMs)};
}
} // namespace

void beginAs(PgConnection &c, const Caller &caller, int statementTimeoutMs) {
    c.exec("BEGIN");
    c.exec(callerSetup, callerParams(caller, statementTimeoutMs));
}

PgResult queryAs(PgConnection &c, const Caller &caller, int statementTimeoutMs, const QByteArray &sql,
                 const PgParams &params) {
    const PgParams setup = callerParams(caller, statementTimeoutMs);
    return c.transaction({{&callerSetup, &setup}, {&sql, &params}}, 1);
}

PgResult Gateway::queryAsCaller(const Caller &caller, const QByteArray &sql, const PgParams &params, bool readOnly) {
    // The claims decide the role and the subject, and the timeout is the gateway's own: the claims
    // text names what the session was set up for.
    const QByteArray &key = caller.claimsJson;
    auto run = [&](PgConnection &c) {
        // A write always follows the setup statement: a connection found dead fails on that one, so a
        // write is never sent twice.
        const bool settled = readOnly && !key.isEmpty() && c.sessionCaller() == key;
        c.setSessionCaller({});
        // An error rolls the session settings back with the rest, so they are known again only on success.
        PgResult out;
        if (settled) {
            out = c.transaction({{&sql, &params}}, 0);
        } else {
            const PgParams setup = callerParams(caller, statementTimeoutFor(m_settings, caller));
            out = c.transaction({{&sessionSetup, &setup}, {&sql, &params}}, 1);
        }
        c.setSessionCaller(key);
        return out;
    };
    try {
        return run(restConnection());
    } catch (const PgError &e) {
        if (!e.unsent) {
            throw;
        }
        // The connection broke before anything ran: once more on a fresh one.
        return run(restConnection());
    }
}

void Gateway::runQueries(const std::vector<DeferredWork *> &work) {
    auto alone = [this](PendingQuery &q) {
        try {
            q.answer(queryAsCaller(q.caller, q.sql, q.params, true));
        } catch (const PgError &e) {
            q.refuse(e);
        }
    };
    // All of a batch in one transaction, each behind the setup of its caller when the one before was
    // someone else (set for the session, as it stays for the next round). A statement that fails ran
    // under its own caller's settings, so its error stands; nothing else is answered from a failed
    // transaction: the others run again each in its own, so that no read's answer depends on another.
    // Returns false when nothing reached the server.
    auto together = [&](PgConnection &c, const std::vector<PendingQuery *> &queries) {
        const size_t n = queries.size();
        std::vector<PgParams> setups(n);
        std::vector<int> at(n, -1); // each statement's place in the transaction
        PgPart part;
        QByteArray session = c.sessionCaller();
        for (size_t i = 0; i < n; ++i) {
            const Caller &caller = queries[i]->caller;
            if (caller.claimsJson.isEmpty() || caller.claimsJson != session) {
                setups[i] = callerParams(caller, statementTimeoutFor(m_settings, caller));
                part.statements.append({&sessionSetup, &setups[i]});
                session = caller.claimsJson;
            }
            at[i] = int(part.statements.size());
            part.statements.append({&queries[i]->sql, &queries[i]->params});
        }
        c.setSessionCaller({});
        std::vector<PgOutcome> out = c.pipeline(std::span(&part, 1));
        const PgOutcome &o = out.front();
        if (!o.error) {
            c.setSessionCaller(session);
            for (size_t i = 0; i < n; ++i) {
                queries[i]->answer(o.results[size_t(at[i])]);
            }
            return true;
        }
        if (o.error->unsent) {
            return false;
        }
        for (size_t i = 0; i < n; ++i) {
            const bool own = o.failedStatement == at[i] || (!setups[i].isEmpty() && o.failedStatement == at[i] - 1);
            if (own) {
                queries[i]->refuse(*o.error);
            } else {
                alone(*queries[i]);
            }
        }
        return true;
    };
    // Only the gateway leaves work with the connection threads, and all of it is a query. A batch is
    // bounded, so that one transaction never holds the reads of a great many clients.
    constexpr size_t batchSize = 64;
    thread_local std::vector<PendingQuery *> queries; // keeps its room from one round to the next
    for (size_t from = 0; from < work.size(); from += batchSize) {
        queries.clear();
        for (size_t i = from; i < std::min(work.size(), from + batchSize); ++i) {
            queries.push_back(static_cast<PendingQuery *>(work[i]));
        }
        if (queries.size() == 1) {
            alone(*queries.front());
            continue;
        }
        try {
            // The connection broke before anything ran: once more on a fresh one.
            if (!together(restConnection(), queries) && !together(restConnection(), queries)) {
                throw PgError("08006", QStringLiteral("The database is not reachable"));
            }
        } catch (const PgError &e) {
            for (PendingQuery *q : queries) {
                q->refuse(e);
            }
        }
    }
}

Gateway::VerifiedToken Gateway::verifyCached(const QByteArray &token) {
    {
        QMutexLocker lock(&m_tokenCacheMutex);
        auto it = m_tokenCache.constFind(token);
        if (it != m_tokenCache.constEnd()) {
            if (!it->expiresAt || *it->expiresAt > nowSeconds()) {
                return *it;
            }
            VerifiedToken expired = *it;
            expired.check.status = JwtStatus::Expired;
            return expired;
        }
    }
    VerifiedToken verified;
    verified.check = verifyJwt(token, m_secret);
    if (verified.check.status == JwtStatus::Valid) {
        verified.claimsJson = QJsonDocument(verified.check.claims).toJson(QJsonDocument::Compact);
        verified.sessionId = verified.check.claims.value("session_id").toString().toUtf8();
        verified.userId = verified.check.claims.value("sub").toString().toUtf8();
        verified.role = verified.check.claims.value("role").toString();
        const QJsonValue exp = verified.check.claims.value("exp");
        if (!exp.isUndefined()) {
            verified.expiresAt = qint64(exp.toDouble());
        }
        QMutexLocker lock(&m_tokenCacheMutex);
        if (m_tokenCache.size() >= 4096) {
            m_tokenCache.clear();
        }
        m_tokenCache.insert(token, verified);
    }
    return verified;
}

// A session, once gone, never comes back: its tokens are refused from then on without asking again.
bool Gateway::sessionLive(const QByteArray &token, const VerifiedToken &verified) {
    if (verified.sessionId.isEmpty()) {
        return true;
    }
    if (verified.sessionEnded) {
        return false;
    }
    const qint64 now = monotonicMs();
    if (now < verified.sessionLiveUntil) {
        return true;
    }
    quint64 endingsBefore = 0;
    {
        QMutexLocker lock(&m_tokenCacheMutex);
        endingsBefore = m_sessionEndings;
    }
    auto sessionExists = [&] {
        return adminConnection()
                   .exec("select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid",
                         {verified.sessionId, verified.userId})
                   .rows() > 0;
    };
    bool live = false;
    if (isUuid(verified.sessionId) && isUuid(verified.userId)) {
        try {
            live = sessionExists();
        } catch (const PgError &e) {
            if (!e.unsent) {
                throw;
            }
            // The connection broke before the lookup ran (the database restarted): once more on a fresh one.
            live = sessionExists();
        }
    }
    QMutexLocker lock(&m_tokenCacheMutex);
    auto it = m_tokenCache.find(token);
    if (it != m_tokenCache.end()) {
        if (!live) {
            it->sessionEnded = true;
        } else if (m_sessionEndings == endingsBefore) {
            // A session ended while this one was asked about may have been seen before its end.
            it->sessionLiveUntil = now + m_settings.sessionCheckMs;
        }
    }
    return live;
}

void Gateway::sessionsEnded(const QString &userId) {
    const QByteArray id = userId.toUtf8();
    QMutexLocker lock(&m_tokenCacheMutex);
    ++m_sessionEndings;
    m_endingsSeen.store(m_sessionEndings, std::memory_order_release);
    for (auto &verified : m_tokenCache) {
        if (verified.userId == id) {
            verified.sessionLiveUntil = 0;
        }
    }
}

namespace {
// A copy that shares nothing with the original (a null one stays null).
QByteArray ownBytes(const QByteArray &b) { return b.isNull() ? QByteArray() : QByteArray(b.constData(), b.size()); }
QString ownText(const QString &s) { return s.isNull() ? QString() : QString(s.constData(), s.size()); }
} // namespace

struct Gateway::KnownToken {
    QString role;
    std::optional<qint64> expiresAt; // seconds since the epoch
    std::optional<Caller> caller;    // once the token has been accepted as a caller
    bool hasSession = false;
    qint64 sessionLiveUntil = 0; // monotonic ms, as the shared cache had it when the session was last found live
    quint64 endings = 0;         // session endings counted by then
};

struct Gateway::KnownTokens {
    quint64 instance = 0; // the gateway they belong to
    QHash<QByteArray, KnownToken> tokens;
};

Gateway::KnownTokens &Gateway::tokensHere() {
    thread_local KnownTokens here;
    return here;
}

const Gateway::KnownToken *Gateway::knownHere(const QByteArray &token) {
    KnownTokens &here = tokensHere();
    if (here.instance != m_instance) {
        return nullptr;
    }
    const auto it = here.tokens.constFind(token);
    if (it == here.tokens.constEnd() || (it->expiresAt && *it->expiresAt <= nowSeconds())) {
        return nullptr;
    }
    if (it->hasSession &&
        (monotonicMs() >= it->sessionLiveUntil || it->endings != m_endingsSeen.load(std::memory_order_acquire))) {
        return nullptr;
    }
    return &*it;
}

void Gateway::rememberHere(const QByteArray &token, const VerifiedToken &verified, const Caller *caller) {
    KnownTokens &here = tokensHere();
    if (here.instance != m_instance || here.tokens.size() >= 1024) {
        here.tokens.clear();
        here.instance = m_instance;
    }
    KnownToken known;
    known.role = ownText(verified.role);
    known.expiresAt = verified.expiresAt;
    known.hasSession = !verified.sessionId.isEmpty();
    if (known.hasSession) {
        // Only what the shared cache holds now counts: a session asked about earlier is due again
        // when the shared entry says so, and an ending since then is seen by its count.
        QMutexLocker lock(&m_tokenCacheMutex);
        const auto it = m_tokenCache.constFind(token);
        known.sessionLiveUntil = it != m_tokenCache.constEnd() && !it->sessionEnded ? it->sessionLiveUntil : 0;
        known.endings = m_sessionEndings;
    }
    if (caller) {
        Caller own;
        own.role = ownText(caller->role);
        own.claimsJson = ownBytes(caller->claimsJson);
        own.claims = QJsonDocument::fromJson(own.claimsJson).object();
        own.roleText = ownBytes(caller->roleText);
        own.subject = ownBytes(caller->subject);
        known.caller = std::move(own);
    }
    here.tokens.insert(ownBytes(token), std::move(known));
}

bool Gateway::checkApiKey(const HttpRequest &req, HttpResponse &error) {
    QByteArray apikey = req.header("apikey");
    if (apikey.isEmpty()) {
        for (const auto &[k, v] : parseQuery(req.query))
            if (k == "apikey") {
                apikey = v.toUtf8();
            }
    }
    if (apikey.isEmpty()) {
        QJsonObject o{{"message", "No API key found in request"},
                      {"hint", "No `apikey` request header or url param was found."}};
        error = HttpResponse::json(401, QJsonDocument(o).toJson(QJsonDocument::Compact));
        return false;
    }
    QString role;
    if (const KnownToken *known = knownHere(apikey)) {
        role = known->role;
    } else {
        const VerifiedToken key = verifyCached(apikey);
        if (key.check.status == JwtStatus::Valid) {
            role = key.role;
            if (key.sessionId.isEmpty()) {
                rememberHere(apikey, key, nullptr);
            }
        }
    }
    if (role != u"anon" && role != u"service_role") {
        error = HttpResponse::json(
            401, R"({"message":"Invalid API key","hint":"Double check your `anon` or `service_role` API key."})");
        return false;
    }
    return true;
}

bool Gateway::authenticate(const HttpRequest &req, Caller &caller, HttpResponse &error, bool requireApiKey) {
    QByteArray apikey = req.header("apikey");
    if (apikey.isEmpty()) {
        for (const auto &[k, v] : parseQuery(req.query))
            if (k == "apikey") {
                apikey = v.toUtf8();
            }
    }
    if (requireApiKey && !checkApiKey(req, error)) {
        return false;
    }
    QByteArray bearer;
    const QByteArray authz = req.header("authorization");
    if (authz.size() > 7 && QByteArrayView(authz).first(7).compare("Bearer ", Qt::CaseInsensitive) == 0) {
        bearer = QByteArrayView(authz).sliced(7).trimmed().toByteArray();
    }
    return callerFromToken(bearer.isEmpty() ? apikey : bearer, caller, error);
}

bool Gateway::callerFromToken(const QByteArray &token, Caller &caller, HttpResponse &error) {
    if (token.isEmpty()) {
        caller.role = "anon";
        caller.claims = QJsonObject{{"role", "anon"}};
        caller.claimsJson = R"({"role":"anon"})";
        caller.roleText = QByteArrayLiteral("anon");
    } else {
        if (const KnownToken *known = knownHere(token); known && known->caller) {
            caller = *known->caller;
            return true;
        }
        const VerifiedToken verified = verifyCached(token);
        const JwtCheck &check = verified.check;
        caller.claimsJson = verified.claimsJson;
        switch (check.status) {
        case JwtStatus::Valid: break;
        case JwtStatus::Expired:
            error = errorResponse(401, "PGRST303", "JWT expired");
            error.setHeader("WWW-Authenticate", R"(Bearer error="invalid_token", error_description="JWT expired")");
            return false;
        case JwtStatus::BadSignature:
            error = errorResponse(401, "PGRST301", "JWSError JWSInvalidSignature");
            error.setHeader("WWW-Authenticate",
                            R"(Bearer error="invalid_token", error_description="JWSError JWSInvalidSignature")");
            return false;
        case JwtStatus::Malformed:
            error = errorResponse(401, "PGRST301",
                                  "JWSError (CompactDecodeError Invalid number of parts: Expected 3 parts; got " +
                                      QString::number(token.count('.') + 1) + ")");
            return false;
        }
        caller.claims = check.claims;
        caller.role = verified.role.isEmpty() ? QStringLiteral("anon") : verified.role;
        caller.subject = verified.userId;
        static const QByteArray roles[] = {QByteArrayLiteral("anon"), QByteArrayLiteral("authenticated"),
                                           QByteArrayLiteral("service_role")};
        for (const QByteArray &known : roles) {
            if (caller.role == QLatin1StringView(known)) {
                caller.roleText = known;
            }
        }
        if (caller.roleText.isEmpty()) {
            error = errorResponse(401, "PGRST301", "The token's role is not allowed here");
            return false;
        }
        if (!sessionLive(token, verified)) {
            static const HttpResponse sessionGone = [] {
                const QByteArray message = "Session from session_id claim in JWT does not exist";
                HttpResponse r = errorResponse(401, "session_not_found", QString::fromLatin1(message));
                r.setHeader("WWW-Authenticate", R"(Bearer error="invalid_token", error_description=")" + message + '"');
                return r;
            }();
            error = sessionGone;
            return false;
        }
        rememberHere(token, verified, &caller);
    }
    return true;
}

BodyPlan Gateway::bodyPlan(const HttpRequest &head) {
    // The refusals are written once: this runs for every request.
    static const HttpResponse uploadTooLarge = HttpResponse::json(
        413,
        R"({"statusCode":"413","error":"Payload too large","message":"The object exceeded the maximum allowed size"})");
    static const HttpResponse requestTooLarge =
        errorResponse(413, "PGRST413", "Payload too large", QStringLiteral("The request body is larger than allowed"));
    static const QList<QByteArray> jsonActions{"list", "sign", "move", "copy"};
    const QByteArray action =
        head.path.startsWith("/storage/v1/object/") ? head.path.mid(19).split('/').value(0) : QByteArray();
    const bool upload =
        !action.isEmpty() && !jsonActions.contains(action) && (head.method == "POST" || head.method == "PUT");
    BodyPlan plan = upload ? BodyPlan{m_settings.maxUploadBytes + 64 * 1024, true, uploadTooLarge}
                           // room for a multipart envelope
                           : BodyPlan{m_settings.maxRequestBytes, false, requestTooLarge};
    const bool hasBody = head.hasHeader("transfer-encoding") ||
                         (head.hasHeader("content-length") && head.header("content-length") != "0");
    if (!hasBody) {
        return plan;
    }
    // The caller is known from the head: one the route would refuse is refused before its body is
    // read, and an anonymous one may send less.
    Caller caller;
    HttpResponse refused;
    bool known = true;
    try {
        known = callerFromHead(head, caller, refused);
    } catch (const PgError &e) {
        // The caller cannot be told without the database (a session not seen yet): the request is
        // refused as any request is while the database is away, and its body never read.
        plan.refusal = pgErrorResponse(e, false);
        return plan;
    }
    if (!known) {
        plan.refusal = refused;
        return plan;
    }
    if (caller.role == u"anon" && plan.maxBytes > m_settings.maxAnonymousRequestBytes) {
        plan.maxBytes = m_settings.maxAnonymousRequestBytes;
    }
    return plan;
}

bool Gateway::callerFromHead(const HttpRequest &head, Caller &caller, HttpResponse &refused) {
    bool known = true;
    if (head.path.startsWith("/rest/v1") || head.path.startsWith("/storage/v1")) {
        known = authenticate(head, caller, refused);
    } else if (head.path.startsWith("/functions/v1")) {
        QString name = QString::fromUtf8(head.path.mid(int(qstrlen("/functions/v1"))));
        while (name.startsWith('/')) {
            name.remove(0, 1);
        }
        while (name.endsWith('/')) {
            name.chop(1);
        }
        const FunctionRegistry::Entry *entry = FunctionRegistry::instance().find(name);
        known = authenticate(head, caller, refused, !entry || entry->needsApiKey);
    } else if (head.path.startsWith("/auth/v1")) {
        // The auth routes that take a body need the api key; the caller is a user only with a
        // bearer token that stands.
        known = checkApiKey(head, refused);
        HttpResponse ignored;
        if (known && !authenticate(head, caller, ignored)) {
            caller.role = QStringLiteral("anon");
        }
    } else {
        caller.role = QStringLiteral("anon");
    }
    return known;
}

// Whether the database answers now: the health check says so instead of claiming to be ready.
bool Gateway::databaseReachable() {
    try {
        adminConnection().exec("select 1");
        return true;
    } catch (const PgError &) {
        return false;
    }
}

HttpResponse Gateway::handle(const HttpRequest &req) {
    try {
        if (req.path == "/auth/v1/health" && (req.method == "GET" || req.method == "HEAD")) {
            HttpResponse keyError;
            if (!checkApiKey(req, keyError)) {
                return keyError;
            }
            const bool up = databaseReachable();
            const QJsonObject o{{"name", "localbase auth"},
                                {"description", up ? "ready" : "database unavailable"},
                                {"database", up ? "ready" : "unavailable"}};
            return HttpResponse::json(up ? 200 : 503, QJsonDocument(o).toJson(QJsonDocument::Compact));
        }
        if (req.path.startsWith("/rest/v1")) {
            return handleRest(*this, req);
        }
        if (req.path.startsWith("/auth/v1")) {
            return handleAuth(*this, req);
        }
        if (req.path.startsWith("/storage/v1")) {
            return handleStorage(*this, req);
        }
        if (req.path.startsWith("/functions/v1")) {
            return handleFunctions(*this, req);
        }
        if (isSitePath(req.path)) {
            return siteResponse(SiteConfig{m_settings.siteDir, "/", m_publishableKey, m_settings.publicUrl.toUtf8()},
                                req);
        }
        return HttpResponse::json(404, R"({"message":"no Route matched with those values"})");
    } catch (const PgError &e) {
        qCWarning(lcGateway).noquote() << "database error" << e.sqlState << e.message;
        return pgErrorResponse(e, false);
    }
}

bool isReminderDaytime(const QDateTime &now) {
    static const QTimeZone uk(QByteArrayLiteral("Europe/London"));
    const QTime local = now.toTimeZone(uk.isValid() ? uk : QTimeZone::utc()).time();
    return local >= QTime(8, 0) && local < QTime(18, 0);
}

int sendFilingDeadlineReminders(Gateway &gw, const QDateTime &now, const QString &ownerEmail) {
    if (!isReminderDaytime(now)) {
        return 0;
    }
    const PgResult reminded = gw.adminConnection().exec(
        "select title, due_on::text from public.app_send_filing_deadline_reminders($1::timestamptz)",
        {now.toUTC().toString(Qt::ISODateWithMs).toUtf8()});
    const QString to = ownerEmail.trimmed();
    // The address goes into a mail header: one with a line break in it is no address.
    const bool mailable = !to.isEmpty() && !to.contains(QLatin1Char('\n')) && !to.contains(QLatin1Char('\r'));
    if (!mailable && reminded.rows() > 0) {
        qCWarning(lcGateway) << "filing deadline reminders not mailed: no owner address is set";
    }
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    for (int row = 0; mailable && row < reminded.rows(); ++row) {
        QString title = reminded.text(row, 0);
        title.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString due =
            english.toString(QDate::fromString(reminded.text(row, 1), Qt::ISODate), QStringLiteral("d MMM yyyy"));
        writeOutboxMail(gw, to, QStringLiteral("Filing deadline due %1: %2").arg(due, title),
                        QStringLiteral("%1 is due on %2.\n\nMark it complete in Pellorin Admin once it has been "
                                       "dealt with.")
                            .arg(title, due));
    }
    return reminded.rows();
}

bool runHousekeeping(Gateway &gw) {
    bool fine = true;
    try {
        gw.adminConnection().exec("select app_private.take_platform_storage_reading()");
    } catch (const PgError &e) {
        qCWarning(lcGateway).noquote() << "housekeeping failed:" << e.sqlState << e.message;
        fine = false;
    }
    try {
        sendFilingDeadlineReminders(gw, QDateTime::currentDateTimeUtc(),
                                    qEnvironmentVariable("LOCALBASE_PLATFORM_OWNER_EMAIL"));
    } catch (const PgError &e) {
        qCWarning(lcGateway).noquote() << "filing deadline reminders failed:" << e.sqlState << e.message;
        fine = false;
    }
    return fine;
}

void startHousekeeping(Gateway &gw, QObject *owner) {
    constexpr int everyHourMs = 60 * 60 * 1000;
    auto *timer = new QTimer(owner);
    timer->setInterval(everyHourMs);
    QObject::connect(timer, &QTimer::timeout, owner, [&gw] { runHousekeeping(gw); });
    timer->start();
    runHousekeeping(gw);
}

} // namespace localbase
