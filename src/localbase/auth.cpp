// Password authentication: sign-up, sessions with rotating refresh tokens, recovery and
// invitation links (written to the outbox; they lead only to the site or the allow-list, and
// following one proves the mailbox), PKCE, the user endpoint, admin user management and links, and
// the rate limits per e-mail address and per client address.

#include "auth.h"

#include "cluster.h"
#include "counts.h"
#include "jwt.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <argon2.h>

#include <atomic>

namespace localbase {

namespace {

// Carries a refusal from deep inside a handler to handleAuth(), which turns it into the reply.
// Handlers throw it from inside transaction bodies too, where it passes through commitOrRollBack()
// on its way out.
struct AuthError : std::exception {
    AuthError(int s, QString c, QString m) : status(s), code(std::move(c)), msg(std::move(m)) { }
    const char *what() const noexcept override { return "auth error"; }
    int status;
    QString code;
    QString msg;
};

// The HTTP status is repeated as the number in "code"; the word that tells one refusal from
// another is in "error_code".
HttpResponse authErrorResponse(const AuthError &e) {
    QJsonObject o{{"code", e.status}, {"error_code", e.code}, {"msg", e.msg}};
    return HttpResponse::json(e.status, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

HttpResponse jsonReply(int status, const QJsonObject &o) {
    return HttpResponse::json(status, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Makes the secrets behind refresh tokens, mailed links and exchange codes from the system's
// random source. 32 bytes become 43 URL-ready characters without padding, so a token can stand in
// a query as it is.
QByteArray randomToken(int bytes = 32) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (int i = 0; i < bytes; ++i) {
        raw[i] = char(QRandomGenerator::system()->bounded(256));
    }
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Tokens and codes are stored as this hash while the plain value goes to the client. There is no
// salt on purpose of lookup: hashing the presented value again gives the same 64 characters, so
// the row can be found by them.
QByteArray sha256Hex(const QByteArray &v) { return QCryptographicHash::hash(v, QCryptographicHash::Sha256).toHex(); }

constexpr int minPasswordLength = 8;

// The result is the encoded argon2 text, which holds the cost numbers and the salt beside the
// hash. verifyPassword() therefore needs nothing else, and hashes made with an earlier cost still
// verify after the numbers here change.
QByteArray hashPassword(const QString &password) {
    const QByteArray pwd = password.toUtf8();
    QByteArray salt(16, Qt::Uninitialized);
    for (int i = 0; i < salt.size(); ++i) {
        salt[i] = char(QRandomGenerator::system()->bounded(256));
    }
    // argon2id with the commonly recommended cost: 2 passes over 19 MiB.
    const uint32_t t = 2, m = 19 * 1024, p = 1;
    const size_t len = argon2_encodedlen(t, m, p, uint32_t(salt.size()), 32, Argon2_id);
    // The encoded length counts the closing null byte. The return below reads the buffer as a C
    // string, which leaves that byte out of the stored text.
    QByteArray encoded(qsizetype(len), '\0');
    const int rc = argon2id_hash_encoded(t, m, p, pwd.constData(), size_t(pwd.size()), salt.constData(),
                                         size_t(salt.size()), 32, encoded.data(), len);
    if (rc != ARGON2_OK) {
        throw AuthError(500, "unexpected_failure", "Password hashing failed");
    }
    return QByteArray(encoded.constData());
}

// An empty hash stands for no account or no password and gives false whatever the password is.
// Callers must pass it through here instead of returning early, or the reply would come back
// noticeably faster.
bool verifyPassword(const QByteArray &encoded, const QString &password) {
    const QByteArray pwd = password.toUtf8();
    if (encoded.isEmpty()) {
        // Spend the same time as a real check so unknown e-mails cannot be told apart.
        static const QByteArray dummy = hashPassword(QStringLiteral("not-a-password"));
        // The result is ignored; the call is made for its duration. The dummy hash is built once,
        // on first use, with the same cost as real ones.
        argon2id_verify(dummy.constData(), pwd.constData(), size_t(pwd.size()));
        return false;
    }
    return argon2id_verify(encoded.constData(), pwd.constData(), size_t(pwd.size())) == ARGON2_OK;
}

QString normaliseEmail(const QString &e) { return e.trimmed().toLower(); }

void checkEmail(const QString &email) {
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (email.isEmpty()) {
        throw AuthError(400, "validation_failed", "Missing email or phone");
    }
    if (!re.match(email).hasMatch()) {
        throw AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
    }
}

void checkPassword(const QString &password) {
    // size() counts UTF-16 units, so a character outside the basic plane, such as most emoji,
    // counts as two. A JSON value that is not a string reads as empty and is refused here as well.
    if (password.size() < minPasswordLength) {
        throw AuthError(422, "weak_password",
                        QStringLiteral("Password should be at least %1 characters.").arg(minPasswordLength));
    }
}

// No body counts as an empty object, so handlers see missing fields instead of a parse error. An
// array or a bare value is refused although it is valid JSON, because the handlers look fields up
// by name.
QJsonObject parseBody(const HttpRequest &req) {
    if (req.body.trimmed().isEmpty()) {
        return {};
    }
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(req.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        throw AuthError(400, "bad_json", "Could not parse request body as JSON");
    }
    return doc.object();
}

// The first value wins when a key is repeated. An absent key and an empty value look alike to the
// callers, which is why they test with isEmpty().
QString queryValue(const HttpRequest &req, const QString &key) {
    for (const auto &[k, v] : parseQuery(req.query))
        if (k == key) {
            return v;
        }
    return {};
}

// Selects five columns whose order readUser() relies on: the public JSON, the password hash,
// confirmed, banned and the id. The hash stays outside the JSON, so sending the JSON cannot expose
// it. There is no where clause: the callers append one, and must exclude deleted accounts
// themselves. A null banned_until counts as not banned.
const char *userSql = R"(
    select jsonb_build_object(
      'id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email, 'phone', '',
      'email_confirmed_at', u.email_confirmed_at, 'confirmed_at', u.email_confirmed_at,
      'confirmation_sent_at', u.confirmation_sent_at, 'recovery_sent_at', u.recovery_sent_at,
      'invited_at', u.invited_at, 'new_email', u.email_change, 'email_change_sent_at', u.email_change_sent_at,
      'last_sign_in_at', u.last_sign_in_at,
      'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data,
      'identities', jsonb_build_array(jsonb_build_object(
          'identity_id', u.id, 'id', u.id, 'user_id', u.id, 'provider', 'email', 'email', u.email,
          'identity_data', jsonb_build_object('sub', u.id, 'email', u.email,
                                              'email_verified', u.email_confirmed_at is not null),
          'created_at', u.created_at, 'updated_at', u.updated_at, 'last_sign_in_at', u.last_sign_in_at)),
      'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', false)::text,
      u.encrypted_password, u.email_confirmed_at is not null,
      coalesce(u.banned_until > now(), false), u.id::text
      from auth.users u)";

// What readUser() found. When `found` is false the other fields keep their defaults, so an unknown
// user has an empty hash and reads as neither confirmed nor banned; callers check `found` first.
struct UserRow {
    QJsonObject json;
    QByteArray passwordHash;
    bool confirmed = false;
    bool banned = false;
    QString id;
    bool found = false;
};

// `where` becomes part of the SQL text, so it must be a fixed condition with placeholders, and
// what a client sent belongs in `params`. Accounts marked as deleted are treated as not found.
UserRow readUser(PgConnection &c, const QByteArray &where, const PgParams &params) {
    auto r = c.exec(QByteArray(userSql) + " where " + where + " and u.deleted_at is null", params);
    UserRow u;
    if (r.rows() == 0) {
        return u;
    }
    u.found = true;
    u.json = QJsonDocument::fromJson(r.value(0, 0)).object();
    u.passwordHash = r.value(0, 1);
    u.confirmed = r.value(0, 2) == "t";
    u.banned = r.value(0, 3) == "t";
    u.id = r.text(0, 4);
    return u;
}
UserRow userById(PgConnection &c, const QString &id) { return readUser(c, "u.id = $1::uuid", {id.toUtf8()}); }
UserRow userByEmail(PgConnection &c, const QString &email) {
    return readUser(c, "lower(u.email) = $1", {normaliseEmail(email).toUtf8()});
}

// One transaction on the privileged connection.
template<typename Fn>
auto inTransaction(Gateway &gw, Fn &&fn) -> decltype(fn(gw.adminConnection())) {
    // Calls must not be nested. PostgreSQL answers a second BEGIN on the same connection with a
    // mere warning, and the inner commit would then end the outer transaction early. Helpers that
    // take a PgConnection run inside the caller's transaction instead.
    PgConnection &c = gw.adminConnection();
    c.exec("BEGIN");
    return commitOrRollBack(c, std::forward<Fn>(fn));
}

// The token reply of a session: a fresh access token for the user and session, and the refresh
// token that continues it.
QJsonObject sessionReply(Gateway &gw, const UserRow &user, const QString &sessionId, const QString &method,
                         const QByteArray &refresh) {
    // The clock is read once, so the claims and the reply agree: with now at 1000 and a lifetime
    // of 3600, both "exp" and "expires_at" are 4600.
    const qint64 now = nowSeconds();
    const qint64 lifetime = gw.settings().accessTokenLifetime;
    const QJsonObject claims{{"iss", gw.settings().publicUrl + "/auth/v1"},
                             {"sub", user.id},
                             {"aud", "authenticated"},
                             {"exp", now + lifetime},
                             {"iat", now},
                             {"email", user.json.value("email")},
                             {"phone", ""},
                             {"app_metadata", user.json.value("app_metadata")},
                             {"user_metadata", user.json.value("user_metadata")},
                             {"role", "authenticated"},
                             {"aal", "aal1"},
                             {"amr", QJsonArray{QJsonObject{{"method", method}, {"timestamp", now}}}},
                             {"session_id", sessionId},
                             {"is_anonymous", false}};
    // The metadata in the claims is a copy from this moment. A later change reaches the access
    // token when the next one is issued, while "user" beside it shows the account as it was just
    // read.
    return QJsonObject{{"access_token", QString::fromLatin1(signJwt(claims, gw.secret()))},
                       {"token_type", "bearer"},
                       {"expires_in", lifetime},
                       {"expires_at", now + lifetime},
                       {"refresh_token", QString::fromLatin1(refresh)},
                       {"user", user.json}};
}

// How a session began: a session begun by following a mailed link counts as a fresh proof that
// its holder reads the account's mailbox.
enum class SessionOrigin { Password, MailedLink };

// Belongs inside the caller's transaction, so that the session and its first refresh token appear
// together. The order matters: the token row needs the new session id, and the user is read last
// so that the reply shows the last_sign_in_at set here.
QJsonObject issueSession(Gateway &gw, PgConnection &c, const QString &userId, const QString &method,
                         SessionOrigin origin = SessionOrigin::Password) {
    c.exec("update auth.users set last_sign_in_at = now() where id = $1::uuid", {userId.toUtf8()});
    // A password session gets null for reauthenticated_at, since the case has no else branch.
    // requireRecentProof() compares that column with a time, and null fails the comparison, so
    // just sessions begun from a mailed link count as recent proof.
    const QString sessionId =
        c.exec("insert into auth.sessions (user_id, reauthenticated_at) values ($1::uuid, case when $2 then now() "
               "end) returning id::text",
               {userId.toUtf8(), origin == SessionOrigin::MailedLink ? "true" : "false"})
            .text(0, 0);
    // The plain token leaves in the reply and is not stored; a lost one cannot be read back from
    // the table.
    const QByteArray refresh = randomToken();
    c.exec("insert into auth.refresh_tokens (token_hash, user_id, session_id) values ($1, $2::uuid, $3::uuid)",
           {sha256Hex(refresh), userId.toUtf8(), sessionId.toUtf8()});
    return sessionReply(gw, userById(c, userId), sessionId, method, refresh);
}

// Requests counted per key over a sliding window, for the limits of RateLimits.
class RateLimiter {
public:
    // Whether `key` has reached `limit` (without counting this request).
    bool reached(const QString &key, const RateLimit &limit) {
        // The public methods take the mutex; recent() and add() expect it to be held already.
        // QMutex is not recursive, so calling a public method from one of them would block for
        // good.
        QMutexLocker lock(&m_mutex);
        // A count of zero or less switches the limit off, and then the key is not even looked up.
        return limit.count > 0 && recent(key, limit) >= limit.count;
    }
    // Adds a hit without asking whether the limit is reached. It serves callers that ask reached()
    // first and learn later whether the request counts, such as a sign-in whose password turns out
    // to be wrong.
    void count(const QString &key, const RateLimit &limit) {
        if (limit.count > 0) {
            QMutexLocker lock(&m_mutex);
            add(key, limit);
        }
    }
    // Counts the request when the limit is not reached yet; false when it is.
    bool take(const QString &key, const RateLimit &limit) {
        if (limit.count <= 0) {
            return true;
        }
        // Checking and counting happen under one lock, so two requests cannot both take the last
        // place. With a limit of 2 in 60 seconds the third call gives false until the first hit is
        // 60 seconds old. A refused request is not counted and so does not prolong the wait.
        QMutexLocker lock(&m_mutex);
        if (recent(key, limit) >= limit.count) {
            return false;
        }
        add(key, limit);
        return true;
    }

private:
    // The hits of one key in milliseconds, oldest first because add() appends. The window is kept
    // beside them because the sweep in add() visits other keys, whose limits it does not know.
    struct Hits {
        qint64 windowMs = 0;
        QList<qint64> times;
    };
    static qint64 now() { return QDateTime::currentMSecsSinceEpoch(); }
    // Removes from the front until a hit is still inside the window. A hit exactly one window old
    // is dropped: with a window of 60000 and `at` 100000, a hit at 40000 goes and one at 40001
    // stays.
    static void drop(Hits &hits, qint64 at) {
        while (!hits.times.isEmpty() && hits.times.first() <= at - hits.windowMs) {
            hits.times.removeFirst();
        }
    }
    // What remains of `key` in its window (keys left empty are dropped).
    qsizetype recent(const QString &key, const RateLimit &limit) {
        // Uses find() and not the index operator, which would create an entry for a key that is
        // merely asked about.
        auto it = m_hits.find(key);
        if (it == m_hits.end()) {
            return 0;
        }
        // The window follows the limit passed now, so hits counted under another length are judged
        // by the present one.
        it->windowMs = qint64(limit.seconds) * 1000;
        drop(*it, now());
        if (it->times.isEmpty()) {
            m_hits.erase(it);
            return 0;
        }
        return it->times.size();
    }
    void add(const QString &key, const RateLimit &limit) {
        Hits &hits = m_hits[key];
        // Widened before the multiplication: 3000000 seconds are 3000000000 milliseconds, more
        // than an int holds.
        hits.windowMs = qint64(limit.seconds) * 1000;
        hits.times.append(now());
        // Now and then forget the keys nobody has used for a whole window, so that requests for
        // ever new addresses cannot fill the memory.
        if (++m_added % 1024 == 0) {
            // The 1024th hit and each multiple of it pay for a sweep over the whole map. erase()
            // hands back the next iterator, which keeps the loop valid. `hits` must not be used
            // from here on, since erasing can move the entries it refers to.
            const qint64 at = now();
            for (auto it = m_hits.begin(); it != m_hits.end();) {
                drop(*it, at);
                it = it->times.isEmpty() ? m_hits.erase(it) : std::next(it);
            }
        }
    }
    QMutex m_mutex;
    QHash<QString, Hits> m_hits;
    quint64 m_added = 0;
};

// One limiter for the whole process, so that requests on different threads are counted together.
// The counts live in memory and start from nothing after a restart.
RateLimiter &rateLimiter() {
    static RateLimiter limiter;
    return limiter;
}

[[noreturn]] void tooManyRequests() { throw AuthError(429, "over_request_rate_limit", "Request rate limit reached"); }

// `what` separates the budgets, and handlers that pass the same word share one. Sign-up and
// password sign-in both use "sign-in-client", and following a link and exchanging a code both use
// "verify-client".
void limitPerClient(const HttpRequest &req, const QString &what, const RateLimit &limit) {
    if (!rateLimiter().take(what + QLatin1Char(':') + QString::fromUtf8(req.peer), limit)) {
        tooManyRequests();
    }
}

// Counts a mail to `email` asked for by the client of `req`; refused once either limit is reached.
void limitMail(Gateway &gw, const HttpRequest &req, const QString &email) {
    const RateLimits &limits = gw.settings().rateLimits;
    const QString byAddress = QStringLiteral("mail-address:") + email;
    const QString byClient = QStringLiteral("mail-client:") + QString::fromUtf8(req.peer);
    // Both limits are looked at before either is counted, so a mail refused for the client does
    // not use up the address's allowance, nor the other way round. `email` must be normalised, as
    // it is part of the key.
    if (rateLimiter().reached(byAddress, limits.mailsPerAddress) ||
        rateLimiter().reached(byClient, limits.mailsPerClient)) {
        throw AuthError(429, "over_email_send_rate_limit", "Email rate limit exceeded");
    }
    rateLimiter().count(byAddress, limits.mailsPerAddress);
    rateLimiter().count(byClient, limits.mailsPerClient);
}

// Tells apart mails written in the same millisecond; atomic because handlers may write from
// several threads at once.
std::atomic<int> mailCounter{0};

// The text by which two addresses are compared as scheme, host and port. A port that is not
// written becomes -1, so an address that spells out the default port differs from one that leaves
// it out; site and allow-list entries must be written as clients send them.
QString origin(const QUrl &url) {
    return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
           QString::number(url.port(-1));
}

} // namespace

// Reads "count/seconds": "30/60" allows 30 requests a minute. "0/60" is accepted and switches the
// limit off, while "30", "30/0" and "-1/60" are refused. `limit` is left as it was on failure, so
// a caller can keep its default.
bool parseRateLimit(const QString &text, RateLimit &limit) {
    const QStringList parts = text.split(QLatin1Char('/'));
    bool countOk = false;
    bool secondsOk = false;
    // value() gives an empty string for a part that is missing, so both reads can come before the
    // size check.
    const int count = parts.value(0).toInt(&countOk);
    const int seconds = parts.value(1).toInt(&secondsOk);
    if (parts.size() != 2 || !countOk || !secondsOk || count < 0 || seconds < 1) {
        return false;
    }
    limit = RateLimit{count, seconds};
    return true;
}

void writeOutboxMail(Gateway &gw, const QString &to, const QString &subject, const QString &body) {
    makePrivatePath(gw.settings().dataDir, gw.outboxPath());
    // The name starts with the UTC time down to the millisecond and ends with the counter padded
    // to six digits, so a listing by name roughly follows the order of writing and two mails do
    // not share a name.
    const QString name = QStringLiteral("%1-%2.eml")
                             .arg(QDateTime::currentDateTimeUtc().toString("yyyyMMddHHmmsszzz"))
                             .arg(mailCounter.fetch_add(1), 6, 10, QLatin1Char('0'));
    // The four texts go in through one arg() call, which replaces them in a single pass. With
    // chained calls a "%4" inside a subject would be taken for a place to fill.
    const QString text = QStringLiteral("To: %1\nSubject: %2\nDate: %3\n\n%4\n")
                             .arg(to, subject, QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date), body);
    writePrivateFile(gw.outboxPath() + "/" + name, text.toUtf8());
}

bool isAllowedRedirect(const Settings &settings, const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    // A target must be complete and name a host. User information is refused because text before
    // an @ can look like the host, while the browser goes to what follows it.
    if (address.isEmpty() || !url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    const QUrl site(settings.siteUrl);
    const bool web = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    // The site's own origin is open at whatever path, but for web addresses alone; an app scheme
    // has to be on the allow-list.
    if (web && site.isValid() && !site.host().isEmpty() && origin(site) == origin(url)) {
        return true;
    }
    // An allowed address covers itself and what lies below its path, never a neighbour such as
    // "/app-evil" next to "/app".
    const QString path = QDir::cleanPath(url.path().isEmpty() ? QStringLiteral("/") : url.path());
    // `path` was cleaned above, so "/app/../admin" is compared as "/admin" and does not pass for
    // something below "/app". An empty path is compared as "/".
    for (const QString &entry : settings.redirectAllowList) {
        const QUrl allowed(entry);
        if (!allowed.isValid() || allowed.host().isEmpty() || origin(allowed) != origin(url)) {
            continue;
        }
        QString base = allowed.path();
        // "/app/" and "/app" mean the same entry. An entry of just "/" or without a path ends up
        // empty here and covers its whole origin.
        while (base.endsWith(QLatin1Char('/'))) {
            base.chop(1);
        }
        // The slash is added before comparing beginnings: for the base "/app", "/app/x" matches
        // and "/apple" does not.
        if (base.isEmpty() || path == base || path.startsWith(base + QLatin1Char('/'))) {
            return true;
        }
    }
    return false;
}

// A target that is empty or not allowed is replaced by the site address without an error, so a
// link still leads somewhere when the request named a bad target.
QString redirectTarget(const Settings &settings, const QString &requested) {
    return isAllowedRedirect(settings, requested) ? requested : settings.siteUrl;
}

namespace {

// Holds the plain token, which exists here and in the link; the table gets its hash. The target is
// the one already checked, which may differ from what was requested.
struct Link {
    QByteArray token;   // what the verify endpoint takes
    QString redirectTo; // where following it leads
    QString address;    // the whole link
};

// Creates a one-use token of a type for a user, replacing any unused one of that type, and answers
// its link. `to` is the address the link is for (the new address of an e-mail change).
Link createLink(Gateway &gw, PgConnection &c, const UserRow &user, const QString &type, const QString &to,
                const QString &redirectTo, const QString &challenge, int validHours) {
    // The target is settled when the link is made and travels in its query. verify() checks it
    // again, since the query can be altered before the link is opened.
    Link out{randomToken(), redirectTarget(gw.settings(), redirectTo), {}};
    // least() ends tokens that still run without prolonging expired ones. useToken() requires
    // expires_at to lie after now(), so a row set to now() is dead at once. It must come before
    // the insert, or it would end the new token too.
    c.exec("update auth.one_time_tokens set expires_at = least(expires_at, now()) "
           "where user_id = $1::uuid and token_type = $2 and used_at is null",
           {user.id.toUtf8(), type.toUtf8()});
    // relates_to ties the token to one address. useToken() compares it with the account's address
    // at the time of use, so a link mailed to an address the account has since left no longer
    // works.
    c.exec("insert into auth.one_time_tokens (user_id, token_type, token_hash, relates_to, code_challenge, expires_at) "
           "values ($1::uuid, $2, $3, $4, $5, now() + make_interval(hours => $6::int))",
           {user.id.toUtf8(), type.toUtf8(), sha256Hex(out.token), to.toUtf8(),
            challenge.isEmpty() ? QByteArray() : challenge.toUtf8(), QByteArray::number(validHours)});
    QUrl link(gw.settings().publicUrl + "/auth/v1/verify");
    QUrlQuery q;
    q.addQueryItem("token", QString::fromLatin1(out.token));
    q.addQueryItem("type", type);
    q.addQueryItem("redirect_to", out.redirectTo);
    link.setQuery(q);
    out.address = link.toString(QUrl::FullyEncoded);
    return out;
}

// Creates a link as above and mails it to `to`.
void mailLink(Gateway &gw, PgConnection &c, const UserRow &user, const QString &type, const QString &to,
              const QString &redirectTo, const QString &challenge, int validHours) {
    // Keyed by token type, not by the type names that generateLink() accepts. A type missing here
    // would be mailed with an empty subject.
    static const QHash<QString, QString> subjects = {
        {"recovery", "Reset Your Password"},      {"invite", "You have been invited"},
        {"signup", "Confirm Your Signup"},        {"magiclink", "Your Magic Link"},
        {"email_change", "Confirm Email Change"}, {"email_change_cancel", "Your Login Email Is Being Changed"}};
    const Link link = createLink(gw, c, user, type, to, redirectTo, challenge, validHours);
    writeOutboxMail(gw, to, subjects.value(type), QStringLiteral("Follow this link:\n%1").arg(link.address));
}

// The claims of a token whose signature was checked. sessionId and role are empty when the token
// lacks them; userId is not, because requireUser() refuses such a token.
struct Bearer {
    QString userId;
    QString sessionId;
    QString role;
};

// The signed-in user behind the Authorization header.
Bearer requireUser(Gateway &gw, const HttpRequest &req, bool needSession = true) {
    const QByteArray authz = req.header("authorization");
    // The prefix is seven characters with the space, compared without regard to case. A header
    // with nothing after it counts as no session, the same as a missing header.
    if (authz.size() <= 7 || authz.left(7).compare("Bearer ", Qt::CaseInsensitive) != 0) {
        throw AuthError(401, "no_authorization", "Auth session missing!");
    }
    const auto check = verifyJwt(authz.mid(7).trimmed(), gw.secret());
    // An expired token gets its own message, so that a client can tell that refreshing may help
    // from a token that does not verify.
    if (check.status == JwtStatus::Expired) {
        throw AuthError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, token has expired");
    }
    if (check.status != JwtStatus::Valid) {
        throw AuthError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, signature is invalid");
    }
    Bearer b;
    b.role = check.claims.value("role").toString();
    b.userId = check.claims.value("sub").toString();
    b.sessionId = check.claims.value("session_id").toString();
    if (b.userId.isEmpty()) {
        throw AuthError(401, "no_authorization", "Auth session missing!");
    }
    if (needSession) {
        // The signature alone would let an access token live on until it expires. Looking the
        // session up makes a sign-out or a password change take effect at the next request here. A
        // missing session id is replaced by a well-formed one, since an empty text cannot be cast
        // to uuid.
        auto r = gw.adminConnection().exec(
            "select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid",
            {b.sessionId.isEmpty() ? QByteArray("00000000-0000-0000-0000-000000000000") : b.sessionId.toUtf8(),
             b.userId.toUtf8()});
        if (r.rows() == 0) {
            throw AuthError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
        }
    }
    return b;
}

// Checks the signature and the role claim but looks up neither user nor session, so a service key
// that names no user is enough. Admin handlers call this first, before they read the body or touch
// an account.
void requireServiceRole(Gateway &gw, const HttpRequest &req) {
    const QByteArray authz = req.header("authorization");
    const QByteArray token = authz.size() > 7 ? authz.mid(7).trimmed() : req.header("apikey");
    const auto check = verifyJwt(token, gw.secret());
    if (check.status != JwtStatus::Valid || check.claims.value("role").toString() != "service_role") {
        throw AuthError(403, "not_admin", "User not allowed");
    }
}

// Whatever is not an object becomes "{}", so the cast to jsonb succeeds and a metadata column
// receives an object even when the field is absent or of another kind.
QByteArray jsonText(const QJsonValue &v) {
    if (v.isObject()) {
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    }
    return "{}";
}

// A sign-up for an address that already has an account is answered like a new sign-up waiting for
// its confirmation, so that the reply tells nobody which addresses are known (sign-in and recovery
// answer alike too); the owner gets a notice instead of a link. Where sign-ups are confirmed at once,
// a new one is answered with a session, which this cannot hand out.
HttpResponse alreadyRegistered(Gateway &gw, PgConnection &c, const QString &email, const QJsonObject &body) {
    // The database supplies the made-up id and the time, so both have the same form as in the
    // reply for a real account. Nothing is inserted.
    const auto r = c.exec("select gen_random_uuid()::text, to_jsonb(now())::text");
    const QString id = r.text(0, 0);
    // to_jsonb() gives a bare JSON string, and QJsonDocument parses just objects and arrays at the
    // top level. The brackets make it an array, whose first element is the value.
    const QJsonValue now = QJsonDocument::fromJson("[" + r.value(0, 1) + "]").array().first();
    const QJsonObject meta = body.value("data").toObject();
    const QJsonObject identity{{"identity_id", id},
                               {"id", id},
                               {"user_id", id},
                               {"provider", "email"},
                               {"email", email},
                               {"identity_data", QJsonObject{{"sub", id}, {"email", email}, {"email_verified", false}}},
                               {"created_at", now},
                               {"updated_at", now},
                               {"last_sign_in_at", QJsonValue::Null}};
    // Mirrors the fields of userSql for an unconfirmed sign-up. A field added there has to be
    // added here as well, or the two replies can be told apart. The order does not matter, as
    // QJsonObject sorts its keys in both cases.
    const QJsonObject user{{"id", id},
                           {"aud", "authenticated"},
                           {"role", "authenticated"},
                           {"email", email},
                           {"phone", ""},
                           {"email_confirmed_at", QJsonValue::Null},
                           {"confirmed_at", QJsonValue::Null},
                           {"confirmation_sent_at", now},
                           {"recovery_sent_at", QJsonValue::Null},
                           {"invited_at", QJsonValue::Null},
                           {"new_email", QJsonValue::Null},
                           {"email_change_sent_at", QJsonValue::Null},
                           {"last_sign_in_at", QJsonValue::Null},
                           {"app_metadata", QJsonObject{{"provider", "email"}, {"providers", QJsonArray{"email"}}}},
                           {"user_metadata", meta},
                           {"identities", QJsonArray{identity}},
                           {"created_at", now},
                           {"updated_at", now},
                           {"is_anonymous", false}};
    // Where confirmation mails are sent this one was counted already; otherwise the notice keeps
    // within the same limit per address, and is left out silently once it is reached.
    const bool counted = gw.settings().confirmEmail;
    // The left side decides first, so take() is not called for a mail that limitMail() counted in
    // signup(); otherwise one request would use two places.
    if (counted ||
        rateLimiter().take(QStringLiteral("mail-address:") + email, gw.settings().rateLimits.mailsPerAddress)) {
        writeOutboxMail(gw, email, QStringLiteral("Sign-up Attempt With Your Email"),
                        QStringLiteral("Someone tried to sign up with this email address, which already has an "
                                       "account.\nIf it was you, sign in, or reset your password if you have "
                                       "forgotten it. Otherwise you can ignore this mail."));
    }
    return jsonReply(200, user);
}

// The order is deliberate: the input is checked first, then the limits are taken, then the
// password is hashed, and the account is looked up last. A malformed request costs little and uses
// up no allowance.
HttpResponse signup(Gateway &gw, const HttpRequest &req) {
    const QJsonObject body = parseBody(req);
    const QString email = normaliseEmail(body.value("email").toString());
    const QString password = body.value("password").toString();
    checkEmail(email);
    if (password.isEmpty()) {
        throw AuthError(422, "validation_failed", "Signup requires a valid password");
    }
    checkPassword(password);
    limitPerClient(req, QStringLiteral("sign-in-client"), gw.settings().rateLimits.signInsPerClient);
    const bool confirm = gw.settings().confirmEmail;
    if (confirm) {
        // Comes before the lookup, so a refusal for too many mails looks the same for known and
        // unknown addresses.
        limitMail(gw, req, email);
    }
    // Hashed before it is known whether the address is taken, so both cases cost the same time. It
    // also keeps the slow work outside the transaction, which would otherwise stay open meanwhile.
    const QByteArray hash = hashPassword(password);
    return inTransaction(gw, [&](PgConnection &c) {
        if (userByEmail(c, email).found) {
            return alreadyRegistered(gw, c, email, body);
        }
        // $4 says whether the address must be confirmed. If so, email_confirmed_at stays null and
        // the sending time is set; if not, the account is confirmed at once and no sending time is
        // kept.
        const QString id =
            c.exec("insert into auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at, "
                   "confirmation_sent_at) values ($1, $2, $3::jsonb, case when $4 then null else now() end, "
                   "case when $4 then now() end) returning id::text",
                   {email.toUtf8(), hash, jsonText(body.value("data")), confirm ? "true" : "false"})
                .text(0, 0);
        // Without confirmation the reply is a session; with it the reply is the bare user and a
        // link valid for 24 hours goes out. Clients tell the two apart by the access token.
        if (!confirm) {
            return jsonReply(200, issueSession(gw, c, id, "password"));
        }
        const UserRow user = userById(c, id);
        mailLink(gw, c, user, "signup", email, queryValue(req, "redirect_to"), body.value("code_challenge").toString(),
                 24);
        return jsonReply(200, userById(c, id).json);
    });
}

// Wrong passwords are counted per address and client address together: they slow down whoever
// guesses from one place, and a client elsewhere cannot lock the owner out.
QString failedSignInKey(const QString &email, const HttpRequest &req) {
    // requireRecentProof() uses the same key, so wrong passwords typed at sign-in and at a
    // password change add up to one count.
    return QStringLiteral("failed-sign-in:") + email + QLatin1Char('|') + QString::fromUtf8(req.peer);
}

HttpResponse passwordGrant(Gateway &gw, const HttpRequest &req, const QJsonObject &body) {
    const QString email = normaliseEmail(body.value("email").toString());
    const QString password = body.value("password").toString();
    if (email.isEmpty() || password.isEmpty()) {
        throw AuthError(400, "validation_failed", "missing email or phone");
    }
    const RateLimits &limits = gw.settings().rateLimits;
    // This limit counts each attempt, right or wrong; the one below counts wrong passwords. A
    // client can therefore be held back by many successful sign-ins as well.
    limitPerClient(req, QStringLiteral("sign-in-client"), limits.signInsPerClient);
    // Too many wrong passwords from one client address hold back that client's next attempts at the
    // address for a while, whatever the next password is; the owner signing in elsewhere is not held.
    const QString failuresKey = failedSignInKey(email, req);
    // Asks without counting: whether this attempt counts is known after the password check.
    // Refusing here also saves the cost of the hash.
    if (rateLimiter().reached(failuresKey, limits.failedSignInsPerAddress)) {
        tooManyRequests();
    }
    return inTransaction(gw, [&](PgConnection &c) {
        const UserRow user = userByEmail(c, email);
        // The password check stands on the left so that it runs for an unknown address too.
        // Testing `found` first would skip it and answer faster. Both failures share one message.
        if (!verifyPassword(user.found ? user.passwordHash : QByteArray(), password) || !user.found) {
            // The count is kept in memory, not in the database, so leaving the transaction by the
            // throw below does not undo it.
            rateLimiter().count(failuresKey, limits.failedSignInsPerAddress);
            throw AuthError(400, "invalid_credentials", "Invalid login credentials");
        }
        // The state of the account is looked at after the password, so whoever does not know the
        // password cannot learn that the account is unconfirmed or banned.
        if (!user.confirmed) {
            throw AuthError(400, "email_not_confirmed", "Email not confirmed");
        }
        if (user.banned) {
            throw AuthError(400, "user_banned", "User is banned");
        }
        return jsonReply(200, issueSession(gw, c, user.id, "password"));
    });
}

// Exchanges a refresh token for a new pair, and each token works once. Used ones stay in the table
// as revoked, which is how a second use is told from an unknown token. Failures inside the
// transaction are returned in `failure` rather than thrown, so that what was written before them
// is committed.
HttpResponse refreshGrant(Gateway &gw, const HttpRequest &req, const QJsonObject &body) {
    // Guessing refresh tokens is as costly per client as guessing passwords.
    limitPerClient(req, QStringLiteral("refresh-client"), gw.settings().rateLimits.refreshesPerClient);
    const QByteArray token = body.value("refresh_token").toString().toUtf8();
    if (token.isEmpty()) {
        throw AuthError(400, "validation_failed", "Refresh Token is required");
    }
    // A reused token ends its whole session: the reuse is committed even though the request fails.
    std::optional<AuthError> failure;
    QString endedFor;
    auto reply = inTransaction(gw, [&](PgConnection &c) -> HttpResponse {
        // The row lock puts two requests with the same token in line. The second waits for the
        // first to commit, then reads revoked as true and takes the reuse branch; without the lock
        // both could be given a new token.
        auto r = c.exec("select id, user_id::text, session_id::text, revoked from auth.refresh_tokens where token_hash "
                        "= $1 for update",
                        {sha256Hex(token)});
        if (r.rows() == 0) {
            failure = AuthError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
            return {};
        }
        const QByteArray userId = r.value(0, 1);
        const QByteArray sessionId = r.value(0, 2);
        if (r.value(0, 3) == "t") {
            c.exec("delete from auth.sessions where id = $1::uuid", {sessionId});
            // Just noted here; the gateway is told after the transaction, when the deletion is in
            // force.
            endedFor = QString::fromUtf8(userId);
            failure = AuthError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
            return {};
        }
        const UserRow user = userById(c, QString::fromUtf8(userId));
        // A ban or a deletion is noticed at refresh, so a user cannot keep an old session going by
        // renewing it.
        if (!user.found || user.banned) {
            failure = AuthError(400, "session_not_found", "Invalid Refresh Token: Session Expired");
            return {};
        }
        // The old token is revoked and its successor inserted in one transaction, so the session
        // is not left with two usable tokens or with none. parent_hash records which token the new
        // one came from.
        c.exec("update auth.refresh_tokens set revoked = true, updated_at = now() where id = $1", {r.value(0, 0)});
        const QByteArray fresh = randomToken();
        c.exec("insert into auth.refresh_tokens (token_hash, user_id, session_id, parent_hash) values ($1, $2::uuid, "
               "$3::uuid, $4)",
               {sha256Hex(fresh), userId, sessionId, sha256Hex(token)});
        // The session row keeps its id and its reauthenticated_at. Going through issueSession()
        // instead would begin a new session, and renewing a token must not count as fresh proof of
        // the mailbox.
        c.exec("update auth.sessions set updated_at = now() where id = $1::uuid", {sessionId});
        // Reissue the access token for the same session.
        return jsonReply(200, sessionReply(gw, user, QString::fromUtf8(sessionId), QStringLiteral("password"), fresh));
    });
    if (!endedFor.isEmpty()) {
        gw.sessionsEnded(endedFor);
    }
    // Thrown after the commit, which keeps the deletion of a session whose token was reused.
    // `reply` is an empty response in this case.
    if (failure) {
        throw *failure;
    }
    return reply;
}

// `stored` is the method, a colon and the challenge. For "plain:abc" the verifier must be "abc"
// itself. With another method the verifier is hashed with SHA-256 and written as unpadded
// base64url, 43 characters, before comparing. Splitting at the first colon keeps later ones in the
// challenge.
bool challengeMatches(const QString &stored, const QString &verifier) {
    const auto sep = stored.indexOf(':');
    const QString method = stored.left(sep);
    const QString challenge = stored.mid(sep + 1);
    if (method == "plain") {
        return verifier == challenge;
    }
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(digest) == challenge;
}

HttpResponse pkceGrant(Gateway &gw, const HttpRequest &req, const QJsonObject &body) {
    limitPerClient(req, QStringLiteral("verify-client"), gw.settings().rateLimits.verificationsPerClient);
    const QByteArray code = body.value("auth_code").toString().toUtf8();
    const QString verifier = body.value("code_verifier").toString();
    if (code.isEmpty() || verifier.isEmpty()) {
        throw AuthError(400, "validation_failed",
                        "invalid request: both auth code and code verifier should be non-empty");
    }
    return inTransaction(gw, [&](PgConnection &c) {
        // Deleting and reading in one statement makes the code work once: of two requests at the
        // same moment, one gets the row. A code older than 5 minutes is not matched and gives the
        // same answer as an unknown one.
        auto r = c.exec(
            "delete from auth.flow_state where auth_code_hash = $1 and created_at > now() - interval '5 minutes' "
            "returning user_id::text, code_challenge_method || ':' || code_challenge, authentication_method",
            {sha256Hex(code)});
        if (r.rows() == 0) {
            throw AuthError(404, "flow_state_not_found", "invalid flow state, no valid flow state found");
        }
        if (!challengeMatches(r.text(0, 1), verifier)) {
            throw AuthError(403, "bad_code_verifier", "code challenge does not match previously saved code verifier");
        }
        // The row comes from verify(), which writes it after useToken() accepted a mailed token.
        // That is why a session begun with the code counts as begun from a mailed link, though
        // this request carries none.
        return jsonReply(200, issueSession(gw, c, r.text(0, 0), r.text(0, 2), SessionOrigin::MailedLink));
    });
}

HttpResponse logout(Gateway &gw, const HttpRequest &req) {
    // The session is not required to exist, so signing out a second time, or after the session was
    // ended elsewhere, still succeeds.
    const Bearer b = requireUser(gw, req, false);
    // A missing scope means global, and so does an unknown word, because the last branch below
    // takes whatever is neither "local" nor "others". Access tokens already handed out stop
    // working here too, as requireUser() no longer finds their session.
    const QString scope = queryValue(req, "scope").isEmpty() ? QStringLiteral("global") : queryValue(req, "scope");
    PgConnection &c = gw.adminConnection();
    if (scope == "local") {
        c.exec("delete from auth.sessions where id = $1::uuid", {b.sessionId.toUtf8()});
    } else if (scope == "others") {
        c.exec("delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid",
               {b.userId.toUtf8(), b.sessionId.toUtf8()});
    } else
        c.exec("delete from auth.sessions where user_id = $1::uuid", {b.userId.toUtf8()});
    gw.sessionsEnded(b.userId);
    HttpResponse r;
    r.status = 204;
    return r;
}

HttpResponse getUser(Gateway &gw, const HttpRequest &req) {
    const Bearer b = requireUser(gw, req);
    // The session row can still exist while the account is marked as deleted, which readUser()
    // treats as not found.
    const UserRow u = userById(gw.adminConnection(), b.userId);
    if (!u.found) {
        throw AuthError(403, "user_not_found", "User from sub claim in JWT does not exist");
    }
    return jsonReply(200, u.json);
}

// How long a proof of the account's ownership lets its session change the login or the password.
constexpr int reauthenticationMinutes = 10;

// Mails the account's address a one-time code that lets one change of the login or the password
// through. A new code replaces the one not used yet.
HttpResponse reauthenticate(Gateway &gw, const HttpRequest &req) {
    const Bearer b = requireUser(gw, req);
    PgConnection &c = gw.adminConnection();
    const UserRow u = userById(c, b.userId);
    if (!u.found) {
        throw AuthError(403, "user_not_found", "User from sub claim in JWT does not exist");
    }
    const QString email = u.json.value("email").toString();
    // The mail goes to the account's own address, so this shares the limits with sign-up and
    // recovery mails.
    limitMail(gw, req, email);
    // Drawn from 0 to 999999 and padded to six digits, so 42 is mailed as 000042. The code has to
    // be typed back with its zeros, since the hash is made from the text.
    const QString nonce =
        QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(1000000), 6, 10, QLatin1Char('0'));
    inTransaction(gw, [&](PgConnection &tx) {
        // Ends an earlier code before the new one is stored. requireRecentProof() looks codes up
        // by account, so there must be at most one that still runs.
        tx.exec("update auth.one_time_tokens set expires_at = least(expires_at, now()) "
                "where user_id = $1::uuid and token_type = 'reauthentication' and used_at is null",
                {u.id.toUtf8()});
        // Six digits repeat across accounts, so the kept hash covers the account too.
        tx.exec("insert into auth.one_time_tokens (user_id, token_type, token_hash, relates_to, expires_at) "
                "values ($1::uuid, 'reauthentication', $2, $3, now() + make_interval(mins => $4::int))",
                {u.id.toUtf8(), sha256Hex(u.id.toUtf8() + ':' + nonce.toUtf8()), email.toUtf8(),
                 QByteArray::number(reauthenticationMinutes)});
    });
    // Written after the transaction has gone through, so a code that could not be stored is not
    // mailed.
    writeOutboxMail(gw, email, QStringLiteral("Confirm Reauthentication"),
                    QStringLiteral("Enter this code to confirm the change to your account: %1\n"
                                   "If you did not ask for it, change your password.")
                        .arg(nonce));
    return jsonReply(200, QJsonObject{});
}

// Refuses a change of the login or the password unless the request shows that its sender owns the
// account, not merely holds one of its sessions: by the current password, by the code mailed for
// it, or by a session begun from a mailed link a few minutes ago. A code is spent by any attempt,
// right or wrong, so each mailed code allows one guess.
void requireRecentProof(Gateway &gw, const HttpRequest &req, const Bearer &b, const UserRow &u,
                        const QJsonObject &body) {
    // The first proof the body offers decides. With a "current_password" field the nonce is not
    // looked at, and a wrong password fails even if the session is fresh. Returning means
    // accepted, and a refusal is thrown.
    PgConnection &c = gw.adminConnection();
    if (body.contains("current_password")) {
        const RateLimit &limit = gw.settings().rateLimits.failedSignInsPerAddress;
        const QString key = failedSignInKey(u.json.value("email").toString(), req);
        // The same key and limit as at sign-in, so this way in allows no extra guesses. The check
        // comes before the hash to spare its cost.
        if (rateLimiter().reached(key, limit)) {
            tooManyRequests();
        }
        if (!verifyPassword(u.passwordHash, body.value("current_password").toString())) {
            rateLimiter().count(key, limit);
            throw AuthError(400, "current_password_mismatch", "Current password does not match");
        }
        return;
    }
    if (body.contains("nonce")) {
        // Must be put together just as in reauthenticate(): the account id, a colon, then the
        // code.
        const QByteArray given = sha256Hex(u.id.toUtf8() + ':' + body.value("nonce").toString().toUtf8());
        // The row is found by account and not by hash, which is how a wrong guess spends the code
        // too. This runs outside inTransaction(), so the statement commits by itself and the throw
        // below does not bring the code back. The returned comparison says whether the guess was
        // right.
        const auto r = c.exec("update auth.one_time_tokens set used_at = now() where user_id = $1::uuid "
                              "and token_type = 'reauthentication' and used_at is null and expires_at > now() "
                              "returning token_hash = $2",
                              {u.id.toUtf8(), given});
        if (r.rows() == 0 || r.value(0, 0) != "t") {
            throw AuthError(400, "reauthentication_not_valid", "Verification code is invalid or has expired");
        }
        return;
    }
    // For a session begun with a password the column is null, the comparison is not true and no
    // row comes back. A session from a mailed link passes for its first 10 minutes.
    const auto recent = c.exec("select 1 from auth.sessions where id = $1::uuid and user_id = $2::uuid "
                               "and reauthenticated_at > now() - make_interval(mins => $3::int)",
                               {b.sessionId.toUtf8(), b.userId.toUtf8(), QByteArray::number(reauthenticationMinutes)});
    if (recent.rows() == 0) {
        throw AuthError(400, "reauthentication_needed",
                        "Changing the email or password needs the current password or reauthentication");
    }
}

// Changes password, metadata and login address in one transaction. Cheap checks come first, then
// the proof of ownership, then the slow hash. The new address is not put in place here: it waits
// in email_change until its link is followed.
HttpResponse updateUser(Gateway &gw, const HttpRequest &req) {
    const Bearer b = requireUser(gw, req);
    const QJsonObject body = parseBody(req);
    QByteArray hash;
    if (body.contains("password")) {
        checkPassword(body.value("password").toString());
    }
    const UserRow before = userById(gw.adminConnection(), b.userId);
    if (!before.found) {
        throw AuthError(403, "user_not_found", "User from sub claim in JWT does not exist");
    }
    const QString currentEmail = before.json.value("email").toString();
    QString newEmail;
    if (body.contains("email")) {
        newEmail = normaliseEmail(body.value("email").toString());
        checkEmail(newEmail);
        // The current address sent again is no change, so it needs neither proof nor mail. Clients
        // that send the whole profile back can do so without a password.
        if (newEmail == currentEmail) {
            newEmail.clear();
        }
    }
    // A change of metadata alone needs no more than the session.
    if (body.contains("password") || !newEmail.isEmpty()) {
        requireRecentProof(gw, req, b, before, body);
    }
    if (body.contains("password")) {
        // Hashed after the proof, so a request without it cannot make the server do this work, and
        // before the transaction, so none is held open meanwhile.
        hash = hashPassword(body.value("password").toString());
    }
    bool othersEnded = false;
    HttpResponse reply = inTransaction(gw, [&](PgConnection &c) {
        // Read again because the account may have been deleted since the first read, which lay
        // outside this transaction.
        UserRow u = userById(c, b.userId);
        if (!u.found) {
            throw AuthError(403, "user_not_found", "User from sub claim in JWT does not exist");
        }
        if (!hash.isEmpty()) {
            c.exec("update auth.users set encrypted_password = $2, updated_at = now() where id = $1::uuid",
                   {u.id.toUtf8(), hash});
            // Whoever else holds a session or refresh token of the account loses it with the old
            // password.
            c.exec("delete from auth.sessions where user_id = $1::uuid and id <> $2::uuid",
                   {u.id.toUtf8(), b.sessionId.toUtf8()});
            // Remembered for after the commit; telling the gateway from in here would be too early
            // if a later step fails.
            othersEnded = true;
        }
        // The jsonb operator merges at the top level: {"a":1,"b":2} with {"b":3} gives
        // {"a":1,"b":3}. A nested object is replaced as a whole, and sending null stores a null
        // instead of removing the key.
        if (body.value("data").isObject())
            c.exec("update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now() "
                   "where id = $1::uuid",
                   {u.id.toUtf8(), jsonText(body.value("data"))});
        if (!newEmail.isEmpty()) {
            if (userByEmail(c, newEmail).found) {
                throw AuthError(422, "email_exists", "A user with this email address has already been registered");
            }
            limitMail(gw, req, newEmail);
            // The pending address must be the very text the link is made for, because useToken()
            // compares the two before it changes the login.
            c.exec("update auth.users set email_change = $2, email_change_sent_at = now(), updated_at = now() "
                   "where id = $1::uuid",
                   {u.id.toUtf8(), newEmail.toUtf8()});
            mailLink(gw, c, u, "email_change", newEmail, queryValue(req, "redirect_to"), {}, 24);
            // The current address hears of it and can stop it while it is still the login.
            const Link cancel = createLink(gw, c, u, "email_change_cancel", currentEmail, {}, {}, 24);
            // Built with createLink() and not mailLink(), as this mail has a text of its own. The
            // cancel token relates to the current address, so it stops working once the login has
            // changed. Its empty target leads to the site address.
            writeOutboxMail(gw, currentEmail, QStringLiteral("Your Login Email Is Being Changed"),
                            QStringLiteral("A change of your login email to %1 was asked for.\n"
                                           "If that was not you, follow this link to cancel it and sign out "
                                           "everywhere:\n%2")
                                .arg(newEmail, cancel.address));
        }
        return jsonReply(200, userById(c, b.userId).json);
    });
    if (othersEnded) {
        gw.sessionsEnded(b.userId);
    }
    return reply;
}

// Puts method and challenge into one text, such as "s256:abc", which travels with the one-time
// token and is split again in verify(). A missing or unknown method counts as s256. An empty
// result means the client did not ask for a code exchange.
QString challengeFrom(const QJsonObject &body) {
    const QString challenge = body.value("code_challenge").toString();
    if (challenge.isEmpty()) {
        return {};
    }
    const QString method = body.value("code_challenge_method").toString().toLower();
    return (method == "plain" ? QStringLiteral("plain:") : QStringLiteral("s256:")) + challenge;
}

HttpResponse recover(Gateway &gw, const HttpRequest &req) {
    const QJsonObject body = parseBody(req);
    const QString email = normaliseEmail(body.value("email").toString());
    checkEmail(email);
    // Counted for unknown addresses too, so that the reply tells nothing about which are known.
    limitMail(gw, req, email);
    inTransaction(gw, [&](PgConnection &c) {
        const UserRow u = userByEmail(c, email);
        if (!u.found)
            return; // the reply never tells whether an address is known
        c.exec("update auth.users set recovery_sent_at = now() where id = $1::uuid", {u.id.toUtf8()});
        // A recovery link runs for one hour, against 24 for the other mailed links. The challenge
        // goes along, so verify() can answer with a code when the client asked for one.
        mailLink(gw, c, u, "recovery", email, queryValue(req, "redirect_to"), challengeFrom(body), 1);
    });
    return jsonReply(200, QJsonObject{});
}

// What useToken() learned from the token's row. `type` is the stored type, which can differ from
// the requested one: a request for "magiclink" may use up a "signup" token. Callers choose the
// session's method by it.
struct Verified {
    QString userId;
    QString type;
    QString challenge;
    bool sessionsEnded = false; // the gateway is told once the transaction is committed
};

// Uses a mailed token once and applies what it stands for. Following a link proves the mailbox it
// was mailed to, as long as that is still the account's address. The first proof for an account
// also ends what was set up before anyone proved it: the password and the sessions of an account
// that someone else may have signed up with. A sign-up's own confirmation is exempt: it confirms
// the very sign-up that set the password.
Verified useToken(PgConnection &c, const QString &type, const QByteArray &token) {
    // Finding and spending the token is one statement, so two requests with the same token cannot
    // both succeed. Wrong type, used, expired and unknown give the same answer.
    auto r = c.exec("update auth.one_time_tokens set used_at = now() where token_hash = $1 "
                    "and (token_type = $2 or ($2 = 'magiclink' and token_type = 'signup')) "
                    "and used_at is null and expires_at > now() "
                    "returning user_id::text, coalesce(code_challenge, ''), relates_to, token_type",
                    {sha256Hex(token), type.toUtf8()});
    if (r.rows() == 0) {
        throw AuthError(403, "otp_expired", "Email link is invalid or has expired");
    }
    // The columns are not in the order of the struct: the user is 0, the challenge 1, the address
    // 2 and the type 3.
    Verified v{r.text(0, 0), r.text(0, 3), r.text(0, 1)};
    const QByteArray id = v.userId.toUtf8();
    const QByteArray address = r.value(0, 2);
    if (v.type == "email_change") {
        // The address was free when the change was asked for, but another account may have taken
        // it since.
        if (c.exec("select 1 from auth.users where lower(email) = $1 and id <> $2::uuid", {address, id}).rows() > 0) {
            throw AuthError(422, "email_exists", "A user with this email address has already been registered");
        }
        // Matches if the pending address is still the one this link was mailed to. If the change
        // was cancelled or replaced, no row changes, the login stays as it is and the check of the
        // account below refuses the token.
        const auto changed =
            c.exec("update auth.users set email = email_change, email_change = null, email_change_sent_at = null "
                   "where id = $1::uuid and email_change = $2 returning 1",
                   {id, address});
        if (changed.rows() > 0) {
            // A new login ends every session begun under the old one; the follower gets a new one.
            c.exec("update auth.one_time_tokens set expires_at = least(expires_at, now()) "
                   "where user_id = $1::uuid and token_type = 'email_change_cancel' and used_at is null",
                   {id});
            c.exec("delete from auth.sessions where user_id = $1::uuid", {id});
            v.sessionsEnded = true;
        }
    }
    // Runs after the change above, so for an e-mail change the new address is already the login
    // and matches. Both columns are read before the update at the end, which would make each proof
    // look like a later one.
    const auto account = c.exec("select email_proven_at is null, encrypted_password is not null from auth.users "
                                "where id = $1::uuid and lower(email) = $2 and deleted_at is null",
                                {id, address});
    if (account.rows() == 0) {
        throw AuthError(403, "otp_expired", "Email link is invalid or has expired");
    }
    if (v.type == "email_change_cancel") {
        // The owner of the login stops a change they did not ask for, and every session that may
        // have asked for it ends.
        c.exec("update auth.users set email_change = null, email_change_sent_at = null where id = $1::uuid", {id});
        // Ends the link sent to the new address, so the cancelled change cannot be completed with
        // it afterwards.
        c.exec("update auth.one_time_tokens set expires_at = least(expires_at, now()) "
               "where user_id = $1::uuid and token_type = 'email_change' and used_at is null",
               {id});
        c.exec("delete from auth.sessions where user_id = $1::uuid", {id});
        v.sessionsEnded = true;
    }
    // Says that the address was not proven before, that a password exists and that this is not the
    // sign-up's own link. Suppose someone signed up with a stranger's address and the owner then
    // follows a recovery link: the earlier password is removed and the owner sets a new one. An
    // invited account without a password is not affected.
    if (account.value(0, 0) == "t" && account.value(0, 1) == "t" && v.type != "signup") {
        c.exec("update auth.users set encrypted_password = null where id = $1::uuid", {id});
        c.exec("delete from auth.sessions where user_id = $1::uuid", {id});
        v.sessionsEnded = true;
    }
    // coalesce() keeps the time of the first confirmation, while email_proven_at moves on with
    // each link followed.
    c.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()), email_proven_at = now(), "
           "updated_at = now() where id = $1::uuid",
           {id});
    return v;
}

// Serves two callers: a browser opening a mailed link with GET, which is sent on by a redirect,
// and an app posting the token, which gets JSON. Both spend the token through useToken() and both
// begin a session that counts as recent proof, directly or by way of a code.
HttpResponse verify(Gateway &gw, const HttpRequest &req) {
    if (req.method == "GET") {
        const QString type = queryValue(req, "type");
        const QByteArray token = queryValue(req, "token").toUtf8();
        // Checked again because the query comes from whoever opens the link. It is worked out
        // before the try block, as the error path needs it too.
        const QString redirect = redirectTarget(gw.settings(), queryValue(req, "redirect_to"));
        HttpResponse out;
        out.status = 303;
        // A refusal must reach the app the browser is sent to, so it is caught here and put into
        // the redirect. Database errors are not caught here and go on to handleAuth().
        try {
            limitPerClient(req, QStringLiteral("verify-client"), gw.settings().rateLimits.verificationsPerClient);
            QString endedFor;
            const QString location = inTransaction(gw, [&](PgConnection &c) {
                const Verified v = useToken(c, type, token);
                endedFor = v.sessionsEnded ? v.userId : QString();
                // With a challenge the browser carries a short-lived code instead of the tokens.
                // pkceGrant() hands out the session when the app shows the verifier that fits the
                // challenge stored here.
                if (!v.challenge.isEmpty()) {
                    const QByteArray code = randomToken();
                    const auto sep = v.challenge.indexOf(':');
                    c.exec("insert into auth.flow_state (user_id, auth_code_hash, code_challenge, "
                           "code_challenge_method, authentication_method) "
                           "values ($1::uuid, $2, $3, $4, $5)",
                           {v.userId.toUtf8(), sha256Hex(code), v.challenge.mid(sep + 1).toUtf8(),
                            v.challenge.left(sep).toUtf8(), v.type.toUtf8()});
                    QUrl u(redirect);
                    // Starts from the query the target already has, so its own parameters are
                    // kept.
                    QUrlQuery q(u);
                    q.addQueryItem("code", QString::fromLatin1(code));
                    u.setQuery(q);
                    return u.toString(QUrl::FullyEncoded);
                }
                // Without a challenge the tokens go into the fragment, which a browser does not
                // send to the server it opens. A recovery is recorded as "otp" and other links as
                // "email/signup".
                const QJsonObject s = issueSession(gw, c, v.userId, v.type == "recovery" ? "otp" : "email/signup",
                                                   SessionOrigin::MailedLink);
                QUrlQuery f;
                for (const char *k : {"access_token", "expires_at", "expires_in", "refresh_token", "token_type"}) {
                    // Goes through QVariant because some of the values are numbers, for which
                    // QJsonValue::toString() would give an empty text.
                    f.addQueryItem(k, s.value(k).toVariant().toString());
                }
                f.addQueryItem("type", type);
                QUrl u(redirect);
                u.setFragment(f.toString(QUrl::FullyEncoded));
                return u.toString(QUrl::FullyEncoded);
            });
            // Reached after the commit. If the token was refused, the exception has already
            // skipped this.
            if (!endedFor.isEmpty()) {
                gw.sessionsEnded(endedFor);
            }
            out.setHeader("Location", location.toUtf8());
        } catch (const AuthError &e) {
            QUrl u(redirect);
            // The message contains spaces and other characters that have a meaning in an address,
            // so it is encoded; the code is a plain word. The status stays 303, and the app learns
            // of the failure from the fragment.
            u.setFragment(QStringLiteral("error=access_denied&error_code=%1&error_description=%2")
                              .arg(e.code, QString::fromLatin1(QUrl::toPercentEncoding(e.msg))));
            out.setHeader("Location", u.toString(QUrl::FullyEncoded).toUtf8());
        }
        return out;
    }
    const QJsonObject body = parseBody(req);
    const QString type = body.value("type").toString();
    // Either field carries the token as createLink() made it, whatever its name says: useToken()
    // does the hashing. "token_hash" is preferred when both are sent.
    QByteArray token = body.value("token_hash").toString().toUtf8();
    if (token.isEmpty()) {
        token = body.value("token").toString().toUtf8();
    }
    if (token.isEmpty()) {
        throw AuthError(400, "validation_failed", "Verify requires a token or a token hash");
    }
    // Taken after the check for an empty token, so a request that could not succeed does not use
    // up the client's allowance. The budget is the one that links opened in a browser use.
    limitPerClient(req, QStringLiteral("verify-client"), gw.settings().rateLimits.verificationsPerClient);
    QString endedFor;
    HttpResponse reply = inTransaction(gw, [&](PgConnection &c) {
        const Verified v = useToken(c, type, token);
        endedFor = v.sessionsEnded ? v.userId : QString();
        return jsonReply(200, issueSession(gw, c, v.userId, v.type == "recovery" ? "otp" : "email/signup",
                                           SessionOrigin::MailedLink));
    });
    if (!endedFor.isEmpty()) {
        gw.sessionsEnded(endedFor);
    }
    return reply;
}

HttpResponse invite(Gateway &gw, const HttpRequest &req) {
    requireServiceRole(gw, req);
    const QJsonObject body = parseBody(req);
    const QString email = normaliseEmail(body.value("email").toString());
    checkEmail(email);
    return inTransaction(gw, [&](PgConnection &c) {
        if (userByEmail(c, email).found) {
            throw AuthError(422, "email_exists", "A user with this email address has already been registered");
        }
        // The account starts without a password and unconfirmed. Following the link confirms it
        // and begins a session, in which the user can set a password.
        const QString id = c.exec("insert into auth.users (email, invited_at, raw_user_meta_data) values ($1, now(), "
                                  "$2::jsonb) returning id::text",
                                  {email.toUtf8(), jsonText(body.value("data"))})
                               .text(0, 0);
        // No challenge is passed, because the one who invites is not the one who follows the link.
        // verify() therefore answers with tokens in the fragment.
        mailLink(gw, c, userById(c, id), "invite", email, queryValue(req, "redirect_to"), {}, 24);
        return jsonReply(200, userById(c, id).json);
    });
}

// A link of a type for an existing account, answered instead of mailed: the caller (a server-side
// function) words and mails it. "email_change_new" makes `new_email` the account's pending address
// and links to it; the login changes only when that link is followed.
HttpResponse generateLink(Gateway &gw, const HttpRequest &req) {
    // The reply contains a token that signs in as the account, so the role is checked before
    // anything else. For the same reason an unknown address may be reported openly here, unlike in
    // recover().
    requireServiceRole(gw, req);
    const QJsonObject body = parseBody(req);
    const QString type = body.value("type").toString();
    const QString email = normaliseEmail(body.value("email").toString());
    checkEmail(email);
    // Maps the link types a caller may ask for to the token types that useToken() knows. Two types
    // are left out on purpose of the lookup below: what is not a key here is refused.
    static const QHash<QString, QString> tokenTypes = {{"magiclink", "magiclink"},
                                                       {"recovery", "recovery"},
                                                       {"email_change_new", "email_change"},
                                                       {"invite", "invite"}};
    if (!tokenTypes.contains(type)) {
        throw AuthError(422, "validation_failed", "Invalid link type");
    }
    // The query value serves as the default, used when the body has no text under that name.
    const QString redirectTo = body.value("redirect_to").toString(queryValue(req, "redirect_to"));
    return inTransaction(gw, [&](PgConnection &c) {
        UserRow user = userByEmail(c, email);
        if (type == "invite") {
            // An invitation creates the account it links to, as the invite endpoint does.
            if (user.found) {
                throw AuthError(422, "email_exists", "A user with this email address has already been registered");
            }
            const QString id = c.exec("insert into auth.users (email, invited_at, raw_user_meta_data) values ($1, "
                                      "now(), $2::jsonb) returning id::text",
                                      {email.toUtf8(), jsonText(body.value("data"))})
                                   .text(0, 0);
            user = userById(c, id);
        }
        if (!user.found) {
            throw AuthError(404, "user_not_found", "User not found");
        }
        QString to = email;
        if (type == "email_change_new") {
            // The link belongs to the new address, while the account is still found by the current
            // one in `email`.
            to = normaliseEmail(body.value("new_email").toString());
            checkEmail(to);
            const UserRow holder = userByEmail(c, to);
            if (holder.found) {
                throw AuthError(422, "email_exists", "A user with this email address has already been registered");
            }
            // Must be stored together with the token: useToken() changes the login if this pending
            // address equals the one the token relates to. An earlier pending address is
            // overwritten.
            c.exec("update auth.users set email_change = $2, email_change_sent_at = now(), updated_at = now() "
                   "where id = $1::uuid",
                   {user.id.toUtf8(), to.toUtf8()});
        }
        const int validHours = type == "recovery" ? 1 : 24;
        const Link link = createLink(gw, c, user, tokenTypes.value(type), to, redirectTo, {}, validHours);
        // Read again so that the reply shows the pending address set above.
        QJsonObject out = userById(c, user.id).json;
        out.insert("action_link", link.address);
        // This is the plain token of the link, despite the name of the field. The caller can put
        // it into a link of its own and post it to the verify endpoint as "token_hash".
        out.insert("hashed_token", QString::fromLatin1(link.token));
        out.insert("redirect_to", link.redirectTo);
        // The type to send along with the token, which for "email_change_new" is "email_change"
        // and not the type that was asked for.
        out.insert("verification_type", tokenTypes.value(type));
        return jsonReply(200, out);
    });
}

// `rest` is what follows the collection's path: empty for listing and creating, otherwise the id
// of one account. The role is checked once here for all the branches.
HttpResponse adminUsers(Gateway &gw, const HttpRequest &req, const QString &rest) {
    requireServiceRole(gw, req);
    PgConnection &c = gw.adminConnection();
    if (rest.isEmpty()) {
        if (req.method == "GET") {
            // Pages count from 1; both are absent or whole numbers within their bound.
            const QString pageText = queryValue(req, "page");
            const QString perPageText = queryValue(req, "per_page");
            // The bounds work together: with at most maxRowCount / 1000 pages of at most 1000
            // rows, the offset worked out below stays under maxRowCount. Page 3 at 50 per page
            // gives an offset of 100.
            const auto page = pageText.isEmpty() ? 1 : countFromText(pageText, maxRowCount / 1000);
            const auto perPage = perPageText.isEmpty() ? 50 : countFromText(perPageText, 1000);
            if (!page || *page < 1 || !perPage || *perPage < 1) {
                throw AuthError(400, "validation_failed", "page and per_page must be whole numbers from 1 up");
            }
            // The id breaks ties between accounts created at the same time; without it a row could
            // show up on two pages or on none. This query does not go through readUser(), so it
            // has to leave out deleted accounts itself.
            auto r = c.exec(QByteArray(userSql) +
                                " where u.deleted_at is null order by u.created_at, u.id limit $1 offset $2",
                            {QByteArray::number(*perPage), QByteArray::number((*page - 1) * *perPage)});
            QJsonArray users;
            for (int i = 0; i < r.rows(); ++i) {
                users.append(QJsonDocument::fromJson(r.value(i, 0)).object());
            }
            return jsonReply(200, QJsonObject{{"users", users}, {"aud", "authenticated"}});
        }
        if (req.method == "POST") {
            const QJsonObject body = parseBody(req);
            const QString email = normaliseEmail(body.value("email").toString());
            checkEmail(email);
            QByteArray hash;
            if (body.contains("password")) {
                checkPassword(body.value("password").toString());
                hash = hashPassword(body.value("password").toString());
            }
            return inTransaction(gw, [&](PgConnection &tx) {
                if (userByEmail(tx, email).found) {
                    throw AuthError(422, "email_exists", "A user with this email address has already been registered");
                }
                QJsonObject app{{"provider", "email"}, {"providers", QJsonArray{"email"}}};
                const QJsonObject extra = body.value("app_metadata").toObject();
                for (auto it = extra.begin(); it != extra.end(); ++it) {
                    // insert() replaces an existing key, so the caller's app_metadata can override
                    // the default provider entries.
                    app.insert(it.key(), it.value());
                }
                // An address confirmed by the service gets email_confirmed_at but no
                // email_proven_at, so the account can sign in, yet its first followed link still
                // counts as the first proof.
                const QString id =
                    tx.exec("insert into auth.users (email, encrypted_password, raw_user_meta_data, raw_app_meta_data, "
                            "email_confirmed_at) values ($1, $2, $3::jsonb, $4::jsonb, case when $5 then now() end) "
                            "returning id::text",
                            {email.toUtf8(), hash, jsonText(body.value("user_metadata")), jsonText(app),
                             body.value("email_confirm").toBool() ? "true" : "false"})
                        .text(0, 0);
                return jsonReply(200, userById(tx, id).json);
            });
        }
        throw AuthError(405, "method_not_allowed", "Method not allowed");
    }
    // Checked before the text reaches a uuid cast, so a path that is no id is answered as an
    // unknown user and not as a database error.
    if (QUuid::fromString(rest).isNull()) {
        throw AuthError(404, "user_not_found", "User not found");
    }
    if (req.method == "GET") {
        const UserRow u = userById(c, rest);
        if (!u.found) {
            throw AuthError(404, "user_not_found", "User not found");
        }
        return jsonReply(200, u.json);
    }
    if (req.method == "DELETE") {
        // Removes the row itself. The returned 1 tells whether there was one, so a second delete
        // gets a 404.
        auto r = c.exec("delete from auth.users where id = $1::uuid returning 1", {rest.toUtf8()});
        if (r.rows() == 0) {
            throw AuthError(404, "user_not_found", "User not found");
        }
        gw.sessionsEnded(rest);
        return jsonReply(200, QJsonObject{});
    }
    if (req.method == "PUT") {
        const QJsonObject body = parseBody(req);
        QByteArray hash;
        // Checked and hashed before the transaction opens, so a weak password is refused without
        // touching the database and the slow hash holds nothing open.
        if (body.contains("password")) {
            checkPassword(body.value("password").toString());
            hash = hashPassword(body.value("password").toString());
        }
        bool bannedNow = false;
        HttpResponse reply = inTransaction(gw, [&](PgConnection &tx) {
            // The updates below would match no row for an unknown id without failing, so the
            // account is looked up first.
            if (!userById(tx, rest).found) {
                throw AuthError(404, "user_not_found", "User not found");
            }
            const QByteArray id = rest.toUtf8();
            if (!hash.isEmpty()) {
                tx.exec("update auth.users set encrypted_password = $2 where id = $1::uuid", {id, hash});
            }
            if (body.contains("email")) {
                const QString email = normaliseEmail(body.value("email").toString());
                checkEmail(email);
                // Set by the service, not proven by the mailbox: the next followed link proves it.
                tx.exec("update auth.users set email = $2, "
                        "email_proven_at = case when lower(email) = $2 then email_proven_at end where id = $1::uuid",
                        {id, email.toUtf8()});
            }
            if (body.value("user_metadata").isObject())
                tx.exec(
                    "update auth.users set raw_user_meta_data = raw_user_meta_data || $2::jsonb where id = $1::uuid",
                    {id, jsonText(body.value("user_metadata"))});
            if (body.value("app_metadata").isObject())
                tx.exec("update auth.users set raw_app_meta_data = raw_app_meta_data || $2::jsonb where id = $1::uuid",
                        {id, jsonText(body.value("app_metadata"))});
            // Sets the confirmation when it is missing and keeps an earlier time. A false value is
            // ignored and does not take the confirmation back.
            if (body.value("email_confirm").toBool()) {
                tx.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, now()) where id = "
                        "$1::uuid",
                        {id});
            }
            // "none" lifts a ban; other text is read by PostgreSQL as an interval, so "24h" bans
            // for a day from now. Text it cannot read raises an error that handleAuth() answers
            // with a 400.
            if (body.contains("ban_duration")) {
                const QString d = body.value("ban_duration").toString();
                if (d == "none") {
                    tx.exec("update auth.users set banned_until = null where id = $1::uuid", {id});
                } else {
                    tx.exec("update auth.users set banned_until = now() + $2::interval where id = $1::uuid",
                            {id, d.toUtf8()});
                    // A ban ends what the user has open, not only their next sign-in.
                    tx.exec("delete from auth.sessions where user_id = $1::uuid", {id});
                    bannedNow = true;
                }
            }
            tx.exec("update auth.users set updated_at = now() where id = $1::uuid", {id});
            return jsonReply(200, userById(tx, rest).json);
        });
        // The gateway hears of it after the commit, and just for a ban set by this request.
        if (bannedNow) {
            gw.sessionsEnded(rest);
        }
        return reply;
    }
    throw AuthError(405, "method_not_allowed", "Method not allowed");
}

} // namespace

// Routes requests below /auth/v1 by path and method, and is the one place where the exceptions of
// the handlers become replies. Handlers can therefore throw from wherever they are. The caller
// must pass requests whose path has that prefix, as it is cut off by length.
HttpResponse handleAuth(Gateway &gw, const HttpRequest &req) {
    QString path = QString::fromUtf8(req.path.mid(int(qstrlen("/auth/v1"))));
    // "/user/" and "/user" reach the same handler.
    while (path.endsWith('/')) {
        path.chop(1);
    }
    try {
        // Links in mails are opened without an api key.
        const bool isLink = path == "/verify" && req.method == "GET";
        HttpResponse keyError;
        // checkApiKey() fills keyError with the reply to send when it gives false.
        if (!isLink && !gw.checkApiKey(req, keyError)) {
            return keyError;
        }
        if (path == "/signup" && req.method == "POST") {
            return signup(gw, req);
        }
        if (path == "/token" && req.method == "POST") {
            const QString grant = queryValue(req, "grant_type");
            // Parsed before the grant is looked at, so a malformed body is reported as such for an
            // unknown grant too.
            const QJsonObject body = parseBody(req);
            if (grant == "password") {
                return passwordGrant(gw, req, body);
            }
            if (grant == "refresh_token") {
                return refreshGrant(gw, req, body);
            }
            if (grant == "pkce") {
                return pkceGrant(gw, req, body);
            }
            throw AuthError(400, "validation_failed", "unsupported_grant_type");
        }
        if (path == "/logout" && req.method == "POST") {
            return logout(gw, req);
        }
        if (path == "/user" && req.method == "GET") {
            return getUser(gw, req);
        }
        if (path == "/user" && req.method == "PUT") {
            return updateUser(gw, req);
        }
        if (path == "/reauthenticate" && req.method == "GET") {
            return reauthenticate(gw, req);
        }
        if (path == "/recover" && req.method == "POST") {
            return recover(gw, req);
        }
        if (path == "/verify" && (req.method == "GET" || req.method == "POST")) {
            return verify(gw, req);
        }
        if (path == "/invite" && req.method == "POST") {
            return invite(gw, req);
        }
        if (path == "/admin/generate_link" && req.method == "POST") {
            return generateLink(gw, req);
        }
        if (path == "/admin/users" || path.startsWith("/admin/users/")) {
            // For "/admin/users", one character shorter than the prefix, mid() starts past the end
            // and gives an empty text, which means the collection. "/admin/users/abc" gives "abc".
            return adminUsers(gw, req, path.mid(int(qstrlen("/admin/users/"))));
        }
        if (path == "/settings" && req.method == "GET") {
            return jsonReply(200, QJsonObject{{"external", QJsonObject{{"email", true}}},
                                              {"disable_signup", false},
                                              {"mailer_autoconfirm", !gw.settings().confirmEmail}});
        }
        throw AuthError(404, "not_found", "Not found");
    } catch (const AuthError &e) {
        // Refusals the handlers decided on. Errors of the database are told apart below by their
        // SQL state.
        return authErrorResponse(e);
    } catch (const PgError &e) {
        // These states stand for text that cannot be read as the wanted type, such as a malformed
        // uuid, and for a malformed date or interval. The values come from the request, so the
        // client is told instead of getting a server error.
        if (e.sqlState == "22P02" || e.sqlState == "22007") {
            return authErrorResponse(AuthError(400, "validation_failed", e.message));
        }
        if (statusForSqlState(e.sqlState, false) == 503) {
            // The database is away: nothing was decided, and the client may try again.
            return authErrorResponse(AuthError(503, QString::fromLatin1(e.sqlState), e.message));
        }
        return authErrorResponse(AuthError(500, "unexpected_failure", "Database error: " + e.message));
    }
}

} // namespace localbase
