#include "gateway.h"

#include "catalog.h"
#include "jwt.h"

#include <QJsonDocument>
#include <QLoggingCategory>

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
} // namespace

Gateway::Gateway(Settings settings, QByteArray jwtSecret, QByteArray conninfoRest, QByteArray conninfoAdmin)
    : m_settings(std::move(settings)), m_secret(std::move(jwtSecret)), m_restInfo(std::move(conninfoRest)),
      m_adminInfo(std::move(conninfoAdmin)) {}

Gateway::~Gateway() = default;

PgConnection &Gateway::restConnection() { return connectionFor(tlRest, m_restInfo); }
PgConnection &Gateway::adminConnection() { return connectionFor(tlAdmin, m_adminInfo); }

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
    QWriteLocker lock(&m_catalogLock);
    m_catalog = fresh;
    return m_catalog;
}

HttpResponse errorResponse(int status, const QString &code, const QString &message, const QString &details,
                           const QString &hint) {
    QJsonObject o{{"code", code}, {"message", message}, {"details", orNull(details)}, {"hint", orNull(hint)}};
    return HttpResponse::json(status, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

int statusForSqlState(const QByteArray &s, bool anonymous) {
    if (s == "42501") {
        return anonymous ? 401 : 403;
    }
    if (s == "23505" || s == "23503") {
        return 409;
    }
    if (s == "42883" || s == "42P01") {
        return 404;
    }
    if (s == "25006") {
        return 405;
    }
    if (s == "P0001") {
        return 400;
    }
    if (s.startsWith("08") || s.startsWith("53")) {
        return 503;
    }
    if (s.startsWith("0L") || s.startsWith("0P") || s.startsWith("28")) {
        return 403;
    }
    if (s.startsWith("20") || s.startsWith("21") || s.startsWith("22") || s.startsWith("23") ||
        s.startsWith("42"))
        return 400;
    if (s.startsWith("54")) {
        return 413;
    }
    return 500;
}

HttpResponse pgErrorResponse(const PgError &e, bool anonymous) {
    return errorResponse(statusForSqlState(e.sqlState, anonymous), QString::fromLatin1(e.sqlState), e.message,
                         e.detail, e.hint);
}

void beginAs(PgConnection &c, const Caller &caller, int statementTimeoutMs) {
    c.exec("BEGIN");
    c.exec("select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
           "set_config('statement_timeout', $3, true)",
           {caller.role.toUtf8(), caller.claimsJson, QByteArray::number(statementTimeoutMs)});
}

PgResult Gateway::queryAsCaller(const Caller &caller, const QByteArray &sql, const PgParams &params) {
    PgConnection &c = restConnection();
    static const QByteArray setup = "select set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
                                    "set_config('statement_timeout', $3, true)";
    const PgParams setupParams{caller.role.toUtf8(), caller.claimsJson, QByteArray::number(m_settings.statementTimeoutMs)};
    return c.transaction({{setup, setupParams}, {sql, params}}, 1);
}

JwtCheck Gateway::verifyCached(const QByteArray &token) {
    {
        QMutexLocker lock(&m_tokenCacheMutex);
        auto it = m_tokenCache.constFind(token);
        if (it != m_tokenCache.constEnd()) {
            const auto exp = it->claims.value("exp");
            if (exp.isUndefined() || qint64(exp.toDouble()) > nowSeconds()) {
                return *it;
            }
            JwtCheck expired = *it;
            expired.status = JwtStatus::Expired;
            return expired;
        }
    }
    JwtCheck check = verifyJwt(token, m_secret);
    if (check.status == JwtStatus::Valid) {
        QMutexLocker lock(&m_tokenCacheMutex);
        if (m_tokenCache.size() >= 4096) {
            m_tokenCache.clear();
        }
        m_tokenCache.insert(token, check);
    }
    return check;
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
    const auto key = verifyCached(apikey);
    const QString keyRole = key.claims.value("role").toString();
    if (key.status != JwtStatus::Valid || (keyRole != "anon" && keyRole != "service_role")) {
        error = HttpResponse::json(401, R"({"message":"Invalid API key","hint":"Double check your `anon` or `service_role` API key."})");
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
    if (authz.size() > 7 && authz.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0) {
        bearer = authz.mid(7).trimmed();
    }
    const QByteArray token = bearer.isEmpty() ? apikey : bearer;
    if (token.isEmpty()) {
        caller.role = "anon";
        caller.claims = QJsonObject{{"role", "anon"}};
    } else {
        const auto check = verifyCached(token);
        switch (check.status) {
        case JwtStatus::Valid: break;
        case JwtStatus::Expired:
            error = errorResponse(401, "PGRST303", "JWT expired");
            error.setHeader("WWW-Authenticate", R"(Bearer error="invalid_token", error_description="JWT expired")");
            return false;
        case JwtStatus::BadSignature:
            error = errorResponse(401, "PGRST301", "JWSError JWSInvalidSignature");
            error.setHeader("WWW-Authenticate", R"(Bearer error="invalid_token", error_description="JWSError JWSInvalidSignature")");
            return false;
        case JwtStatus::Malformed:
            error = errorResponse(401, "PGRST301", "JWSError (CompactDecodeError Invalid number of parts: Expected 3 parts; got " +
                                                       QString::number(token.count('.') + 1) + ")");
            return false;
        }
        caller.claims = check.claims;
        caller.role = check.claims.value("role").toString();
        if (caller.role.isEmpty()) {
            caller.role = "anon";
        }
        if (caller.role != "anon" && caller.role != "authenticated" && caller.role != "service_role") {
            error = errorResponse(401, "PGRST301", "The token's role is not allowed here");
            return false;
        }
    }
    caller.claimsJson = QJsonDocument(caller.claims).toJson(QJsonDocument::Compact);
    return true;
}

HttpResponse Gateway::handle(const HttpRequest &req) {
    try {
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
        return HttpResponse::json(404, R"({"message":"no Route matched with those values"})");
    } catch (const PgError &e) {
        qCWarning(lcGateway).noquote() << "database error" << e.sqlState << e.message;
        return pgErrorResponse(e, false);
    }
}

} // namespace localbase
