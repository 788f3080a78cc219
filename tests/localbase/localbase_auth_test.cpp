// Auth: sessions, refresh rotation, recovery links, PKCE, the admin routes, where mailed links may
// lead and the rate limits.

#include "cluster.h"
#include "gateway.h"
#include "localbase_common.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

#include "test_registry.h"

using namespace lbtest;

namespace {

QString freshEmail(const QString &who) {
    return who + "." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
}

const QString site = QStringLiteral("http://localhost:3000");

// A realtime channel joined with one token; `status` stays empty until the join is answered.
struct ChannelJoin {
    QWebSocket socket;
    QString status;

    ChannelJoin(const TestClient &c, const QByteArray &token) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString &m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.value("event").toString() == "phx_reply" && o.value("ref").toString() == "join") {
                status = o.value("payload").toObject().value("status").toString();
            }
        });
        QObject::connect(&socket, &QWebSocket::connected, &socket, [this, token] {
            const QJsonObject join{{"topic", "realtime:mine"},
                                   {"event", "phx_join"},
                                   {"ref", "join"},
                                   {"join_ref", "join"},
                                   {"payload", QJsonObject{{"access_token", QString::fromLatin1(token)}}}};
            socket.sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
        });
        QString wsUrl = c.url;
        wsUrl.replace("http://", "ws://");
        socket.open(QUrl(wsUrl + "/realtime/v1/websocket?vsn=1.0.0&apikey=" + QString::fromLatin1(c.anonKey)));
    }
};

} // namespace

class LocalbaseAuthTest : public QObject {
    Q_OBJECT
    TestClient c;

    // A new account (confirmed at once, as the shared instance does) and its access token.
    QByteArray signUp(const QString &email, const QString &password = QStringLiteral("correct horse")) {
        const Reply r = c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", password}});
        return r.object().value("access_token").toString().toUtf8();
    }

    // Where following the newest link mailed to `to` leads.
    QString landingOf(const QString &to) {
        const QUrl link(c.lastMailLink(to));
        const Reply r = c.send("GET", link.path() + "?" + link.query(QUrl::FullyEncoded), {}, "-");
        return r.status == 303 ? QString::fromUtf8(r.header("Location")) : QString();
    }

    // A gateway in this process over the shared database, with its own limits, so that limits per
    // client address can be reached without slowing the other tests down.
    localbase::HttpResponse callOwnGateway(localbase::Gateway &gw, const QByteArray &peer, const QByteArray &path,
                                           const QJsonObject &body, const QByteArray &token = {}) {
        localbase::HttpRequest req;
        req.method = "POST";
        const auto q = path.indexOf('?');
        req.path = q < 0 ? path : path.left(q);
        req.query = q < 0 ? QByteArray() : path.mid(q + 1);
        req.headers.insert("apikey", c.anonKey);
        if (!token.isEmpty()) {
            req.headers.insert("authorization", "Bearer " + token);
        }
        req.headers.insert("content-type", "application/json");
        req.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
        req.peer = peer;
        return gw.handle(req);
    }

    // The newest mail to `to` (empty when none), and its first link.
    QString lastMailTo(const QString &to) const {
        QDir outbox(c.dataDir + "/outbox");
        for (const QString &f : outbox.entryList({"*.eml"}, QDir::Files, QDir::Name | QDir::Reversed)) {
            QFile file(outbox.filePath(f));
            if (file.open(QIODevice::ReadOnly)) {
                const QString text = QString::fromUtf8(file.readAll());
                if (text.startsWith("To: " + to + "\n")) {
                    return text;
                }
            }
        }
        return {};
    }
    static QString linkIn(const QString &mail) {
        static const QRegularExpression link(QStringLiteral("https?://\\S+"));
        return link.match(mail).captured(0);
    }
    Reply follow(const QString &link) {
        const QUrl url(link);
        return c.send("GET", url.path() + "?" + url.query(QUrl::FullyEncoded), {}, "-");
    }
    static QByteArray tokenIn(const Reply &landing) {
        return QUrlQuery(QUrl(QString::fromUtf8(landing.header("Location"))).fragment())
            .queryItemValue("access_token")
            .toUtf8();
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!c.url.isEmpty(), "the test backend is not running");
        QVERIFY(!c.secret.isEmpty());
    }

    void authSessions() {
        const QString email = "ann." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        const QJsonObject creds{{"email", email}, {"password", "correct horse"}};
        QJsonObject signupBody = creds;
        signupBody.insert("data", QJsonObject{{"full_name", "Ann"}});
        Reply r = c.post("/auth/v1/signup", signupBody);
        QVERIFY2(r.status == 200, r.body.constData());
        const QString userId = r.object().value("user").toObject().value("id").toString();
        QCOMPARE(r.object().value("user").toObject().value("user_metadata").toObject().value("full_name").toString(),
                 QString("Ann"));
        QVERIFY(!r.object().value("access_token").toString().isEmpty());

        struct Case {
            QJsonObject body;
            QString path;
            int status;
            QString msg;
        };
        const QList<Case> failures = {
            {QJsonObject{{"email", "short." + email}, {"password", "1234567"}}, "/auth/v1/signup", 422,
             "Password should be at least 8 characters."},
            {QJsonObject{{"email", email}, {"password", "wrong horse"}}, "/auth/v1/token?grant_type=password", 400,
             "Invalid login credentials"},
            {QJsonObject{{"email", "nobody@example.com"}, {"password", "correct horse"}},
             "/auth/v1/token?grant_type=password", 400, "Invalid login credentials"},
        };
        for (const Case &f : failures) {
            r = c.post(f.path, f.body);
            QCOMPARE(r.status, f.status);
            QCOMPARE(r.object().value("msg").toString(), f.msg);
        }

        r = c.post("/auth/v1/token?grant_type=password", creds);
        QCOMPARE(r.status, 200);
        const QByteArray access = r.object().value("access_token").toString().toUtf8();
        const QString refresh1 = r.object().value("refresh_token").toString();
        // The access token is a member for REST.
        r = c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, access);
        QCOMPARE(r.object().value("uid").toString(), userId);

        // Refresh rotates; reusing a spent token ends the whole session.
        r = c.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", refresh1}});
        QCOMPARE(r.status, 200);
        const QString refresh2 = r.object().value("refresh_token").toString();
        QVERIFY(refresh2 != refresh1);
        r = c.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", refresh1}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object().value("msg").toString(), QString("Invalid Refresh Token: Already Used"));
        r = c.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", refresh2}});
        QCOMPARE(r.status, 400);

        // A new sign-in: read and change the user, then log out.
        r = c.post("/auth/v1/token?grant_type=password", creds);
        const QByteArray token = r.object().value("access_token").toString().toUtf8();
        r = c.send("PUT", "/auth/v1/user", R"({"data":{"company":"Quarry Ltd"}})", token);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user_metadata").toObject(),
                 (QJsonObject{{"full_name", "Ann"}, {"company", "Quarry Ltd"}}));
        r = c.get("/auth/v1/user", token);
        QCOMPARE(r.object().value("email").toString(), email);
        QCOMPARE(c.send("POST", "/auth/v1/logout", {}, token).status, 204);
        r = c.get("/auth/v1/user", token);
        QCOMPARE(r.status, 403);
        r = c.get("/auth/v1/user");
        QCOMPARE(r.status, 401);
        QCOMPARE(r.object().value("msg").toString(), QString("Auth session missing!"));
    }

    // Each way a session ends takes the access tokens issued for it out of use at once: on REST, on
    // storage and for a realtime join. The account's other session lives on unless it ended too.
    // Signing in with the password afterwards works unless the account is gone or banned, or the
    // mailbox's owner proved it (the password set before it was proven goes).
    void endedSessionRefusesItsAccessToken_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("firstLives");
        QTest::addColumn<bool>("secondLives");
        QTest::addColumn<QString>("signInRefusal"); // the error code, empty when signing in works
        QTest::newRow("sign-out everywhere") << "logout" << false << false << "";
        QTest::newRow("sign-out of the other sessions") << "logout others" << false << true << "";
        QTest::newRow("sign-out of another session only") << "logout local" << true << false << "";
        QTest::newRow("mailbox proven by its owner") << "mailbox proven" << false << false << "invalid_credentials";
        QTest::newRow("spent refresh token used again") << "refresh reused" << false << true << "";
        QTest::newRow("account deleted") << "deleted" << false << false << "invalid_credentials";
        QTest::newRow("account banned") << "banned" << false << false << "user_banned";
    }
    void endedSessionRefusesItsAccessToken() {
        QFETCH(QString, ending);
        QFETCH(bool, firstLives);
        QFETCH(bool, secondLives);
        QFETCH(QString, signInRefusal);
        // Someone signs up with an address that may not be theirs (the shared instance confirms at
        // once), then signs in once more elsewhere.
        const QString email = freshEmail("squatter");
        const QJsonObject creds{{"email", email}, {"password", "correct horse"}};
        Reply r = c.post("/auth/v1/signup", creds);
        QVERIFY2(r.status == 200, r.body.constData());
        const QString userId = r.object().value("user").toObject().value("id").toString();
        const QByteArray first = r.object().value("access_token").toString().toUtf8();
        const QString firstRefresh = r.object().value("refresh_token").toString();
        QVERIFY(
            QJsonDocument::fromJson(QByteArray::fromBase64(first.split('.').value(1), QByteArray::Base64UrlEncoding))
                .object()
                .contains("session_id"));
        r = c.post("/auth/v1/token?grant_type=password", creds);
        QCOMPARE(r.status, 200);
        const QByteArray second = r.object().value("access_token").toString().toUtf8();

        // Both work before anything ends, and keep working on the next request (now from the cache).
        for (const QByteArray &token : {first, second, first}) {
            r = c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, token);
            QCOMPARE(r.status, 200);
            QCOMPARE(r.object().value("uid").toString(), userId);
            // A read is checked on its connection thread, which keeps the tokens it has accepted.
            QCOMPARE(c.get("/rest/v1/lb_projects?select=id", token).status, 200);
        }

        if (ending == "logout") {
            QCOMPARE(c.send("POST", "/auth/v1/logout", {}, first).status, 204);
        } else if (ending == "logout others") {
            QCOMPARE(c.send("POST", "/auth/v1/logout?scope=others", {}, second).status, 204);
        } else if (ending == "logout local") {
            QCOMPARE(c.send("POST", "/auth/v1/logout?scope=local", {}, second).status, 204);
        } else if (ending == "mailbox proven") {
            // The owner asks for a link to their mailbox and follows it.
            QCOMPARE(c.post("/auth/v1/recover", QJsonObject{{"email", email}}).status, 200);
            QVERIFY(landingOf(email).contains("access_token="));
        } else if (ending == "refresh reused") {
            const QJsonObject spent{{"refresh_token", firstRefresh}};
            QCOMPARE(c.post("/auth/v1/token?grant_type=refresh_token", spent).status, 200);
            QCOMPARE(c.post("/auth/v1/token?grant_type=refresh_token", spent).status, 400);
        } else if (ending == "banned") {
            const QByteArray ban = R"({"ban_duration":"24h"})";
            QCOMPARE(c.send("PUT", "/auth/v1/admin/users/" + userId, ban, c.serviceKey).status, 200);
        } else {
            QCOMPARE(c.send("DELETE", "/auth/v1/admin/users/" + userId, {}, c.serviceKey).status, 200);
        }

        for (const auto &[token, lives] : {std::pair{first, firstLives}, std::pair{second, secondLives}}) {
            r = c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, token);
            QCOMPARE(r.status, lives ? 200 : 401);
            if (!lives) {
                QCOMPARE(r.object().value("code").toString(), QString("session_not_found"));
                QVERIFY(r.header("WWW-Authenticate").contains("invalid_token"));
            }
            QCOMPARE(c.get("/rest/v1/lb_projects?select=id", token).status, lives ? 200 : 401);
            QCOMPARE(c.get("/storage/v1/bucket", token).status, lives ? 200 : 401);
            ChannelJoin join(c, token);
            QTRY_VERIFY_WITH_TIMEOUT(!join.status.isEmpty(), 5000);
            QCOMPARE(join.status, lives ? QString("ok") : QString("error"));
        }
        r = c.post("/auth/v1/token?grant_type=password", creds);
        if (signInRefusal.isEmpty()) {
            QVERIFY2(r.status == 200, r.body.constData());
            r = c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, r.object().value("access_token").toString().toUtf8());
            QCOMPARE(r.object().value("uid").toString(), userId);
        } else {
            QCOMPARE(r.status, 400);
            QCOMPARE(r.object().value("error_code").toString(), signInRefusal);
        }
        // The keys carry no session and are not touched by any of this.
        QCOMPARE(c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}).status, 200);
        QCOMPARE(c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, c.serviceKey).status, 200);
        ChannelJoin anonJoin(c, {});
        QTRY_VERIFY_WITH_TIMEOUT(!anonJoin.status.isEmpty(), 5000);
        QCOMPARE(anonJoin.status, QString("ok"));
    }

    // A session ended by another gateway on the same database (the shared instance here) is seen
    // once the time a live answer is kept has run out; until then the kept answer stands in for the
    // lookup.
    void sessionEndedElsewhereIsSeenAfterTheCheckInterval_data() {
        QTest::addColumn<int>("checkMs");
        QTest::addColumn<int>("statusAfterEnd");
        QTest::newRow("answer kept for a minute") << 60000 << 200;
        QTest::newRow("answer kept for a millisecond") << 1 << 401;
    }
    void sessionEndedElsewhereIsSeenAfterTheCheckInterval() {
        QFETCH(int, checkMs);
        QFETCH(int, statusAfterEnd);
        const QString email = freshEmail("elsewhere");
        const QByteArray token = signUp(email);
        QVERIFY(!token.isEmpty());
        localbase::Settings settings;
        settings.dataDir = c.dataDir;
        settings.sessionCheckMs = checkMs;
        const localbase::Cluster cluster(c.dataDir);
        localbase::Gateway gw(settings, c.secret, cluster.conninfo("authenticator"), cluster.conninfo("postgres"));
        const QByteArray whoami = "/rest/v1/rpc/lb_whoami";
        QCOMPARE(callOwnGateway(gw, "127.0.0.1", whoami, {}, token).status, 200);
        QCOMPARE(c.send("POST", "/auth/v1/logout", {}, token).status, 204);
        QTRY_VERIFY_WITH_TIMEOUT(c.post(whoami, QJsonObject{}, token).status == 401, 5000);
        QCOMPARE(callOwnGateway(gw, "127.0.0.1", whoami, {}, token).status, statusAfterEnd);
    }

    void authRecovery() {
        const QString email = "bob." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        QCOMPARE(c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "first password"}}).status, 200);
        const QString recover = "/auth/v1/recover?redirect_to=" + enc(site + "/reset-password");
        QCOMPARE(c.post(recover, QJsonObject{{"email", email}}).status, 200);
        const QString link = c.lastMailLink(email);
        QVERIFY2(link.contains("type=recovery"), qPrintable(link));
        const QString path = QUrl(link).path() + "?" + QUrl(link).query(QUrl::FullyEncoded);
        Reply r = c.send("GET", path, {}, "-");
        QCOMPARE(r.status, 303);
        const QUrl landing(QString::fromUtf8(r.header("Location")));
        QCOMPARE(landing.path(), QString("/reset-password"));
        const QUrlQuery fragment(landing.fragment());
        const QByteArray token = fragment.queryItemValue("access_token").toUtf8();
        QVERIFY(!token.isEmpty());
        QCOMPARE(c.send("PUT", "/auth/v1/user", R"({"password":"second password"})", token).status, 200);
        QCOMPARE(
            c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "second password"}})
                .status,
            200);
        QCOMPARE(
            c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "first password"}})
                .status,
            400);
        // A link works once.
        r = c.send("GET", path, {}, "-");
        QVERIFY(QString::fromUtf8(r.header("Location")).contains("error_code=otp_expired"));

        // With PKCE the link yields a code that only the verifier's holder can exchange.
        const QByteArray verifier = "a-long-random-verifier-of-enough-length-0123456789";
        const QString challenge =
            QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                    .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QCOMPARE(c.post("/auth/v1/recover",
                        QJsonObject{{"email", email}, {"code_challenge", challenge}, {"code_challenge_method", "s256"}})
                     .status,
                 200);
        const QString pkceLink = c.lastMailLink(email);
        r = c.send("GET", QUrl(pkceLink).path() + "?" + QUrl(pkceLink).query(QUrl::FullyEncoded), {}, "-");
        const QString code = QUrlQuery(QUrl(QString::fromUtf8(r.header("Location")))).queryItemValue("code");
        QVERIFY(!code.isEmpty());
        r = c.post("/auth/v1/token?grant_type=pkce",
                   QJsonObject{{"auth_code", code}, {"code_verifier", "wrong-verifier"}});
        QCOMPARE(r.status, 403);
        const QJsonObject exchange{{"auth_code", code}, {"code_verifier", QString::fromLatin1(verifier)}};
        r = c.post("/auth/v1/token?grant_type=pkce", exchange);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user").toObject().value("email").toString(), email);
        QCOMPARE(c.post("/auth/v1/token?grant_type=pkce", exchange).status, 404);
    }

    // Whatever address a request names, a mailed link leads only to the site or the allow-list
    // (here pellorin://app); anything else falls back to the site.
    void mailedLinksLeadOnlyToAllowedAddresses_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QString>("landing"); // what the landing address starts with
        const QString reset = site + "/reset-password?auth=reset-password";
        QTest::newRow("recovery to the site") << "recover" << reset << site + "/reset-password?auth=reset-password#";
        QTest::newRow("recovery to the allow-list") << "recover"
                                                    << "pellorin://app/reset-password"
                                                    << "pellorin://app/reset-password#";
        QTest::newRow("recovery to a foreign site") << "recover"
                                                    << "https://evil.example/steal" << site + "#";
        QTest::newRow("recovery to another port") << "recover"
                                                  << "http://localhost:3001/reset-password" << site + "#";
        QTest::newRow("recovery to a lookalike host") << "recover"
                                                      << "http://localhost:3000.evil.example/x" << site + "#";
        QTest::newRow("recovery with user info") << "recover"
                                                 << "http://localhost:3000@evil.example/x" << site + "#";
        QTest::newRow("recovery to another host of the scheme") << "recover"
                                                                << "pellorin://evil/x" << site + "#";
        QTest::newRow("recovery to a script") << "recover"
                                              << "javascript:alert(document.cookie)" << site + "#";
        QTest::newRow("recovery to a relative host") << "recover"
                                                     << "//evil.example/x" << site + "#";
        QTest::newRow("link edited on its way") << "edited"
                                                << "https://evil.example/steal" << site + "#";
        QTest::newRow("e-mail change to a foreign site") << "email change"
                                                         << "https://evil.example/steal" << site + "#";
        QTest::newRow("e-mail change to the site") << "email change" << site + "/account" << site + "/account#";
    }
    void mailedLinksLeadOnlyToAllowedAddresses() {
        QFETCH(QString, request);
        QFETCH(QString, redirect);
        QFETCH(QString, landing);
        const QString email = freshEmail("rex");
        const QByteArray token = signUp(email);
        QString mailedTo = email;
        if (request == "email change") {
            mailedTo = freshEmail("rex.new");
            const QJsonObject change{{"email", mailedTo}, {"current_password", "correct horse"}};
            const Reply r =
                c.send("PUT", "/auth/v1/user?redirect_to=" + enc(redirect), QJsonDocument(change).toJson(), token);
            QVERIFY2(r.status == 200, r.body.constData());
        } else {
            const QString asked = request == "edited" ? site + "/reset-password" : redirect;
            QCOMPARE(c.post("/auth/v1/recover?redirect_to=" + enc(asked), QJsonObject{{"email", email}}).status, 200);
        }
        QString link = c.lastMailLink(mailedTo);
        QVERIFY(!link.isEmpty());
        if (request == "edited") {
            QUrl edited(link);
            QUrlQuery query(edited);
            query.removeAllQueryItems("redirect_to");
            query.addQueryItem("redirect_to", QString::fromUtf8(QUrl::toPercentEncoding(redirect)));
            edited.setQuery(query);
            link = edited.toString(QUrl::FullyEncoded);
        }
        const QUrl url(link);
        const Reply r = c.send("GET", url.path() + "?" + url.query(QUrl::FullyEncoded), {}, "-");
        QCOMPARE(r.status, 303);
        const QString location = QString::fromUtf8(r.header("Location"));
        QVERIFY2(location.startsWith(landing), qPrintable(location));
        QVERIFY(location.contains("access_token="));
    }

    // Wrong passwords from one client lock that client out of the address for a while (even with the
    // right one); other addresses are not affected. Mails to one address are limited too, known or not.
    void limitsPerAddress() {
        const QString email = freshEmail("lou");
        QVERIFY(!signUp(email).isEmpty());
        const QJsonObject wrong{{"email", email}, {"password", "wrong horse"}};
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(c.post("/auth/v1/token?grant_type=password", wrong).status, 400);
        }
        const QJsonObject right{{"email", email}, {"password", "correct horse"}};
        Reply r = c.post("/auth/v1/token?grant_type=password", right);
        QCOMPARE(r.status, 429);
        QCOMPARE(r.object().value("error_code").toString(), QString("over_request_rate_limit"));
        QCOMPARE(r.object().value("msg").toString(), QString("Request rate limit reached"));
        const QString other = freshEmail("lou.other");
        QVERIFY(!signUp(other).isEmpty());
        const QJsonObject otherCreds{{"email", other}, {"password", "correct horse"}};
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", otherCreds).status, 200);

        const QString unknown = freshEmail("nobody");
        for (int i = 0; i < 5; ++i) { // the test instance allows 5 mails a minute to one address
            QCOMPARE(c.post("/auth/v1/recover", QJsonObject{{"email", unknown}}).status, 200);
        }
        r = c.post("/auth/v1/recover", QJsonObject{{"email", unknown}});
        QCOMPARE(r.status, 429);
        QCOMPARE(r.object().value("error_code").toString(), QString("over_email_send_rate_limit"));
        QCOMPARE(r.object().value("msg").toString(), QString("Email rate limit exceeded"));
    }

    void limitsPerClient_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("sign-ins") << QByteArray("/auth/v1/token?grant_type=password") << "sign-ins"
                                  << "over_request_rate_limit";
        QTest::newRow("sign-ups") << QByteArray("/auth/v1/signup") << "sign-ins"
                                  << "over_request_rate_limit";
        QTest::newRow("recovery mails") << QByteArray("/auth/v1/recover") << "mails"
                                        << "over_email_send_rate_limit";
        QTest::newRow("verifications") << QByteArray("/auth/v1/verify") << "verifications"
                                       << "over_request_rate_limit";
        QTest::newRow("token refreshes") << QByteArray("/auth/v1/token?grant_type=refresh_token") << "refreshes"
                                         << "over_request_rate_limit";
    }
    void limitsPerClient() {
        QFETCH(QByteArray, path);
        QFETCH(QString, limit);
        QFETCH(QString, errorCode);
        localbase::Settings settings;
        settings.dataDir = c.dataDir;
        const localbase::RateLimit three{3, 300};
        if (limit == "sign-ins")
            settings.rateLimits.signInsPerClient = three;
        if (limit == "mails")
            settings.rateLimits.mailsPerClient = three;
        if (limit == "verifications")
            settings.rateLimits.verificationsPerClient = three;
        if (limit == "refreshes")
            settings.rateLimits.refreshesPerClient = three;
        const localbase::Cluster cluster(c.dataDir);
        localbase::Gateway gw(settings, c.secret, cluster.conninfo("authenticator"), cluster.conninfo("postgres"));
        // The limiter is shared by the process: every row counts against a client address of its own
        // (rows that count the same limit must never draw the same one).
        static int nextPeer = 1;
        const QByteArray peer = "198.51.100." + QByteArray::number(nextPeer++);
        auto attempt = [&](const QByteArray &from) {
            const QJsonObject body{{"email", freshEmail("cli")},
                                   {"password", "some password"},
                                   {"type", "recovery"},
                                   {"token_hash", "not-a-token"},
                                   {"refresh_token", "not-a-token"}};
            return callOwnGateway(gw, from, path, body);
        };
        for (int i = 0; i < 3; ++i) {
            QVERIFY(attempt(peer).status != 429);
        }
        const localbase::HttpResponse refused = attempt(peer);
        QCOMPARE(refused.status, 429);
        QCOMPARE(QJsonDocument::fromJson(refused.body).object().value("error_code").toString(), errorCode);
        QVERIFY(attempt("203.0.113." + QByteArray::number(nextPeer)).status != 429);
    }

    // An invitee reads their invitation only once they have followed a link mailed to the invited
    // address: a sign-up made before the invitation (confirmed at once here) proves nothing.
    void invitationReadNeedsTheProvenAddress_data() {
        QTest::addColumn<bool>("proven");
        QTest::newRow("address only signed up with") << false;
        QTest::newRow("address proven by a followed link") << true;
    }
    void invitationReadNeedsTheProvenAddress() {
        QFETCH(bool, proven);
        const QString owner = freshEmail("inviter");
        Reply r = c.post("/auth/v1/signup", QJsonObject{{"email", owner},
                                                        {"password", "correct horse"},
                                                        {"data", QJsonObject{{"business_name", "Inviter Ltd"}}}});
        QVERIFY2(r.status == 200, r.body.constData());
        const QString ownerId = r.object().value("user").toObject().value("id").toString();
        r = c.get("/rest/v1/workspaces?select=id&created_by=eq." + ownerId, c.serviceKey);
        QCOMPARE(r.array().size(), 1);
        const QString workspaceId = r.array().first().toObject().value("id").toString();

        const QString invitee = freshEmail("invitee");
        QByteArray token = signUp(invitee);
        QVERIFY(!token.isEmpty());
        r = c.post("/rest/v1/workspace_invitations",
                   QJsonObject{{"workspace_id", workspaceId},
                               {"invited_email", invitee},
                               {"display_name", "Site Lead"},
                               {"contact_phone", "0700 900 123"}},
                   c.serviceKey);
        QVERIFY2(r.status == 201, r.body.constData());
        if (proven) {
            QCOMPARE(c.post("/auth/v1/recover", QJsonObject{{"email", invitee}}).status, 200);
            const QUrlQuery fragment(QUrl(landingOf(invitee)).fragment());
            token = fragment.queryItemValue("access_token").toUtf8();
            QVERIFY(!token.isEmpty());
        }
        r = c.get("/rest/v1/workspace_invitations?select=display_name,contact_phone&workspace_id=eq." + workspaceId,
                  token);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().size(), proven ? 1 : 0);
    }

    // A session alone never changes the login or the password: the request carries the current
    // password or a mailed code, or its session began from a mailed link a few minutes ago (the
    // invitation and recovery pages set a password that way). A change made ends the other sessions.
    void changeOfLoginOrPasswordNeedsProof_data() {
        QTest::addColumn<QString>("change"); // "password" or "email"
        QTest::addColumn<QString>("proof");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        QTest::newRow("password, session alone") << "password"
                                                 << "none" << 400 << "reauthentication_needed";
        QTest::newRow("e-mail, session alone") << "email"
                                               << "none" << 400 << "reauthentication_needed";
        QTest::newRow("password, current password") << "password"
                                                    << "current password" << 200 << "";
        QTest::newRow("e-mail, current password") << "email"
                                                  << "current password" << 200 << "";
        QTest::newRow("password, wrong current password")
            << "password"
            << "wrong current password" << 400 << "current_password_mismatch";
        QTest::newRow("e-mail, mailed code") << "email"
                                             << "code" << 200 << "";
        QTest::newRow("password, mailed code") << "password"
                                               << "code" << 200 << "";
        QTest::newRow("e-mail, wrong code") << "email"
                                            << "wrong code" << 400 << "reauthentication_not_valid";
        QTest::newRow("password, code used twice") << "password"
                                                   << "code twice" << 400 << "reauthentication_not_valid";
        QTest::newRow("password, session from a recovery link") << "password"
                                                                << "recovery link" << 200 << "";
        QTest::newRow("password, session from an invitation link") << "password"
                                                                   << "invitation link" << 200 << "";
    }
    void changeOfLoginOrPasswordNeedsProof() {
        QFETCH(QString, change);
        QFETCH(QString, proof);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        const QString email = freshEmail("owner");
        const QJsonObject creds{{"email", email}, {"password", "correct horse"}};
        QByteArray token;
        QByteArray other; // another session of the account, older than the change
        if (proof == "invitation link") {
            QCOMPARE(c.post("/auth/v1/invite", QJsonObject{{"email", email}}, c.serviceKey).status, 200);
            token = tokenIn(follow(c.lastMailLink(email)));
        } else {
            token = signUp(email);
            other =
                c.post("/auth/v1/token?grant_type=password", creds).object().value("access_token").toString().toUtf8();
            QVERIFY(!other.isEmpty());
        }
        QVERIFY(!token.isEmpty());
        if (proof == "recovery link") {
            QCOMPARE(c.post("/auth/v1/recover", QJsonObject{{"email", email}}).status, 200);
            token = tokenIn(follow(c.lastMailLink(email)));
            QVERIFY(!token.isEmpty());
            other =
                c.post("/auth/v1/token?grant_type=password", creds).object().value("access_token").toString().toUtf8();
        }
        const QString newEmail = freshEmail("taken");
        QJsonObject body =
            change == "email" ? QJsonObject{{"email", newEmail}} : QJsonObject{{"password", "new horse 1"}};
        if (proof == "current password") {
            body.insert("current_password", "correct horse");
        } else if (proof == "wrong current password") {
            body.insert("current_password", "wrong horse");
        } else if (proof.contains("code")) {
            QCOMPARE(c.get("/auth/v1/reauthenticate", token).status, 200);
            static const QRegularExpression digits(QStringLiteral("\\b(\\d{6})\\b"));
            const QString code = digits.match(lastMailTo(email)).captured(1);
            QCOMPARE(code.size(), 6);
            body.insert("nonce", proof == "wrong code" ? QString::number((code.toInt() + 1) % 1000000) : code);
            if (proof == "code twice") {
                QCOMPARE(c.send("PUT", "/auth/v1/user", QJsonDocument(body).toJson(), token).status, 200);
                body.insert("password", "new horse 2");
            }
        }
        const Reply r = c.send("PUT", "/auth/v1/user", QJsonDocument(body).toJson(), token);
        QCOMPARE(r.status, status);
        QCOMPARE(r.object().value("error_code").toString(), errorCode);
        const QString newPassword = proof == "code twice" ? "new horse 2" : "new horse 1";
        if (change == "email") {
            QCOMPARE(lastMailTo(newEmail).isEmpty(), status != 200);
            QCOMPARE(c.get("/auth/v1/user", token).object().value("email").toString(), email);
        } else if (proof != "code twice") {
            const Reply signIn =
                c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", newPassword}});
            QCOMPARE(signIn.status, status == 200 ? 200 : 400);
        }
        // The session that made the change lives on; a password change ends the others.
        QCOMPARE(c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, token).status, 200);
        if (!other.isEmpty()) {
            // A spent code's first use changed the password already.
            const bool ended = (status == 200 || proof == "code twice") && change == "password";
            QCOMPARE(c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, other).status, ended ? 401 : 200);
        }
    }

    // A change of the login mails the new address a link and the current one a notice with a way to
    // cancel. Following the link changes the login and ends every other session; following the
    // notice's link first cancels the change and ends the sessions, and the link then fails.
    void emailChangeIsConfirmedOrCancelled_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("new address confirms") << false;
        QTest::newRow("current address cancels first") << true;
    }
    void emailChangeIsConfirmedOrCancelled() {
        QFETCH(bool, cancelled);
        const QString email = freshEmail("mover");
        const QByteArray token = signUp(email);
        const QString newEmail = freshEmail("moved");
        const QJsonObject body{{"email", newEmail}, {"current_password", "correct horse"}};
        QCOMPARE(c.send("PUT", "/auth/v1/user", QJsonDocument(body).toJson(), token).status, 200);
        const QString notice = lastMailTo(email);
        QVERIFY2(notice.contains(newEmail), qPrintable(notice));
        const QString cancelLink = linkIn(notice);
        QVERIFY(cancelLink.contains("type=email_change_cancel"));
        const QString confirmLink = c.lastMailLink(newEmail);
        QVERIFY(confirmLink.contains("type=email_change"));

        QByteArray landed;
        if (cancelled) {
            landed = tokenIn(follow(cancelLink));
            QVERIFY(QString::fromUtf8(follow(confirmLink).header("Location")).contains("error_code=otp_expired"));
        } else {
            landed = tokenIn(follow(confirmLink));
            // Too late to cancel once the login has moved.
            QVERIFY(QString::fromUtf8(follow(cancelLink).header("Location")).contains("error_code=otp_expired"));
        }
        QVERIFY(!landed.isEmpty());
        QCOMPARE(c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, token).status, 401);
        const Reply user = c.get("/auth/v1/user", landed);
        QCOMPARE(user.object().value("email").toString(), cancelled ? email : newEmail);
        QCOMPARE(user.object().value("new_email"), QJsonValue(QJsonValue::Null));
    }

    // A sign-up for a known address is answered as a new sign-up is when it waits for its
    // confirmation, and the owner gets a notice rather than a link; the account is untouched.
    void signUpOfKnownAddressAnswersAlike_data() {
        QTest::addColumn<bool>("confirmEmail");
        QTest::newRow("sign-ups confirmed by mail") << true;
        QTest::newRow("sign-ups confirmed at once") << false;
    }
    void signUpOfKnownAddressAnswersAlike() {
        QFETCH(bool, confirmEmail);
        localbase::Settings settings;
        settings.dataDir = c.dataDir;
        settings.confirmEmail = confirmEmail;
        const localbase::Cluster cluster(c.dataDir);
        localbase::Gateway gw(settings, c.secret, cluster.conninfo("authenticator"), cluster.conninfo("postgres"));
        static int nextPeer = 1;
        const QByteArray peer = "192.0.2." + QByteArray::number(nextPeer++);
        const QString known = freshEmail("known");
        const QString knownId = c.get("/auth/v1/user", signUp(known)).object().value("id").toString();
        QVERIFY(!knownId.isEmpty());
        const QString fresh = freshEmail("fresh");
        const QJsonObject data{{"full_name", "Kim"}};
        const auto first = callOwnGateway(gw, peer, "/auth/v1/signup",
                                          QJsonObject{{"email", fresh}, {"password", "other horse"}, {"data", data}});
        const auto again = callOwnGateway(gw, peer, "/auth/v1/signup",
                                          QJsonObject{{"email", known}, {"password", "other horse"}, {"data", data}});
        QCOMPARE(again.status, 200);
        const QJsonObject answer = QJsonDocument::fromJson(again.body).object();
        QVERIFY(!answer.contains("access_token"));
        QCOMPARE(answer.value("email").toString(), known);
        QVERIFY(answer.value("id").toString() != knownId);
        if (confirmEmail) {
            QCOMPARE(first.status, 200);
            const QJsonObject newOne = QJsonDocument::fromJson(first.body).object();
            QCOMPARE(answer.keys(), newOne.keys());
            for (const char *name : {"user_metadata", "app_metadata", "email_confirmed_at", "aud", "role"}) {
                const QString key = QString::fromLatin1(name);
                QCOMPARE(answer.value(key), newOne.value(key));
            }
        }
        const QString notice = lastMailTo(known);
        QVERIFY2(notice.contains("already has an account"), qPrintable(notice));
        QVERIFY(linkIn(notice).isEmpty());
        const QJsonObject original{{"email", known}, {"password", "correct horse"}};
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", original).status, 200);
        const QJsonObject attempted{{"email", known}, {"password", "other horse"}};
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", attempted).status, 400);
    }

    // Wrong passwords hold back the client that sent them, not the owner signing in elsewhere.
    void failedSignInsHoldBackTheirClientOnly_data() {
        QTest::addColumn<bool>("sameClient");
        QTest::addColumn<int>("status");
        QTest::newRow("right password from the guessing client") << true << 429;
        QTest::newRow("right password from another client") << false << 200;
    }
    void failedSignInsHoldBackTheirClientOnly() {
        QFETCH(bool, sameClient);
        QFETCH(int, status);
        localbase::Settings settings;
        settings.dataDir = c.dataDir;
        settings.rateLimits.failedSignInsPerAddress = localbase::RateLimit{3, 300};
        const localbase::Cluster cluster(c.dataDir);
        localbase::Gateway gw(settings, c.secret, cluster.conninfo("authenticator"), cluster.conninfo("postgres"));
        static int nextPeer = 1;
        const QByteArray guesser = "198.18.0." + QByteArray::number(nextPeer++);
        const QByteArray owner = sameClient ? guesser : "198.18.1." + QByteArray::number(nextPeer);
        const QString email = freshEmail("held");
        QVERIFY(!signUp(email).isEmpty());
        const QByteArray path = "/auth/v1/token?grant_type=password";
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(
                callOwnGateway(gw, guesser, path, QJsonObject{{"email", email}, {"password", "wrong horse"}}).status,
                400);
        }
        const auto r = callOwnGateway(gw, owner, path, QJsonObject{{"email", email}, {"password", "correct horse"}});
        QCOMPARE(r.status, status);
    }

    void authAdmin() {
        const QString email = "cat." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        Reply r = c.post("/auth/v1/admin/users",
                         QJsonObject{{"email", email}, {"password", "admin made"}, {"email_confirm", true}},
                         c.userToken(userA));
        QCOMPARE(r.status, 403);
        QCOMPARE(r.object().value("msg").toString(), QString("User not allowed"));
        r = c.post("/auth/v1/admin/users",
                   QJsonObject{{"email", email}, {"password", "admin made"}, {"email_confirm", true}}, c.serviceKey);
        QCOMPARE(r.status, 200);
        const QString id = r.object().value("id").toString();
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "admin made"}})
                     .status,
                 200);
        QCOMPARE(c.send("DELETE", "/auth/v1/admin/users/" + id, {}, c.serviceKey).status, 200);
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "admin made"}})
                     .status,
                 400);

        const QString invited = "dan." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        QCOMPARE(c.post("/auth/v1/invite", QJsonObject{{"email", invited}}, c.userToken(userA)).status, 403);
        QCOMPARE(c.post("/auth/v1/invite", QJsonObject{{"email", invited}}, c.serviceKey).status, 200);
        const QString link = c.lastMailLink(invited);
        QVERIFY(link.contains("type=invite"));
        r = c.post("/auth/v1/verify",
                   QJsonObject{{"type", "invite"}, {"token_hash", QUrlQuery(QUrl(link)).queryItemValue("token")}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user").toObject().value("email").toString(), invited);
    }
};

PELLORIN_TEST_GUILESS_MAIN(LocalbaseAuthTest)
#include "localbase_auth_test.moc"
