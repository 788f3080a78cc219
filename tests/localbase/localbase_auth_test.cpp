// Auth: sessions, refresh rotation, recovery links, PKCE and the admin routes.

#include "localbase_common.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QTest>
#include <QUrlQuery>
#include <QUuid>

using namespace lbtest;

class LocalbaseAuthTest : public QObject {
    Q_OBJECT
    TestClient c;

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
        QCOMPARE(r.object().value("user").toObject().value("user_metadata").toObject().value("full_name").toString(), QString("Ann"));
        QVERIFY(!r.object().value("access_token").toString().isEmpty());

        struct Case { QJsonObject body; QString path; int status; QString msg; };
        const QList<Case> failures = {
            {signupBody, "/auth/v1/signup", 422, "User already registered"},
            {QJsonObject{{"email", "short." + email}, {"password", "1234567"}}, "/auth/v1/signup", 422, "Password should be at least 8 characters."},
            {QJsonObject{{"email", email}, {"password", "wrong horse"}}, "/auth/v1/token?grant_type=password", 400, "Invalid login credentials"},
            {QJsonObject{{"email", "nobody@example.com"}, {"password", "correct horse"}}, "/auth/v1/token?grant_type=password", 400, "Invalid login credentials"},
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
        QCOMPARE(r.object().value("user_metadata").toObject(), (QJsonObject{{"full_name", "Ann"}, {"company", "Quarry Ltd"}}));
        r = c.get("/auth/v1/user", token);
        QCOMPARE(r.object().value("email").toString(), email);
        QCOMPARE(c.send("POST", "/auth/v1/logout", {}, token).status, 204);
        r = c.get("/auth/v1/user", token);
        QCOMPARE(r.status, 403);
        r = c.get("/auth/v1/user");
        QCOMPARE(r.status, 401);
        QCOMPARE(r.object().value("msg").toString(), QString("Auth session missing!"));
    }

    void authRecovery() {
        const QString email = "bob." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        QCOMPARE(c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "first password"}}).status, 200);
        QCOMPARE(c.post("/auth/v1/recover?redirect_to=" + enc("http://app.test/reset-password"), QJsonObject{{"email", email}}).status, 200);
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
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "second password"}}).status, 200);
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "first password"}}).status, 400);
        // A link works once.
        r = c.send("GET", path, {}, "-");
        QVERIFY(QString::fromUtf8(r.header("Location")).contains("error_code=otp_expired"));

        // With PKCE the link yields a code that only the verifier's holder can exchange.
        const QByteArray verifier = "a-long-random-verifier-of-enough-length-0123456789";
        const QString challenge = QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QCOMPARE(c.post("/auth/v1/recover", QJsonObject{{"email", email}, {"code_challenge", challenge}, {"code_challenge_method", "s256"}}).status, 200);
        const QString pkceLink = c.lastMailLink(email);
        r = c.send("GET", QUrl(pkceLink).path() + "?" + QUrl(pkceLink).query(QUrl::FullyEncoded), {}, "-");
        const QString code = QUrlQuery(QUrl(QString::fromUtf8(r.header("Location")))).queryItemValue("code");
        QVERIFY(!code.isEmpty());
        r = c.post("/auth/v1/token?grant_type=pkce", QJsonObject{{"auth_code", code}, {"code_verifier", "wrong-verifier"}});
        QCOMPARE(r.status, 403);
        const QJsonObject exchange{{"auth_code", code}, {"code_verifier", QString::fromLatin1(verifier)}};
        r = c.post("/auth/v1/token?grant_type=pkce", exchange);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user").toObject().value("email").toString(), email);
        QCOMPARE(c.post("/auth/v1/token?grant_type=pkce", exchange).status, 404);
    }

    void authAdmin() {
        const QString email = "cat." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        Reply r = c.post("/auth/v1/admin/users", QJsonObject{{"email", email}, {"password", "admin made"}, {"email_confirm", true}},
                         c.userToken(userA));
        QCOMPARE(r.status, 403);
        QCOMPARE(r.object().value("msg").toString(), QString("User not allowed"));
        r = c.post("/auth/v1/admin/users", QJsonObject{{"email", email}, {"password", "admin made"}, {"email_confirm", true}},
                   c.serviceKey);
        QCOMPARE(r.status, 200);
        const QString id = r.object().value("id").toString();
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "admin made"}}).status, 200);
        QCOMPARE(c.send("DELETE", "/auth/v1/admin/users/" + id, {}, c.serviceKey).status, 200);
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "admin made"}}).status, 400);

        const QString invited = "dan." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        QCOMPARE(c.post("/auth/v1/invite", QJsonObject{{"email", invited}}, c.userToken(userA)).status, 403);
        QCOMPARE(c.post("/auth/v1/invite", QJsonObject{{"email", invited}}, c.serviceKey).status, 200);
        const QString link = c.lastMailLink(invited);
        QVERIFY(link.contains("type=invite"));
        r = c.post("/auth/v1/verify", QJsonObject{{"type", "invite"}, {"token_hash", QUrlQuery(QUrl(link)).queryItemValue("token")}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user").toObject().value("email").toString(), invited);
    }

};

QTEST_GUILESS_MAIN(LocalbaseAuthTest)
#include "localbase_auth_test.moc"
