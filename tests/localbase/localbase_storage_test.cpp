// Storage: uploads, policies, signed links, listing and paths that try to leave the bucket.

#include "localbase_common.h"

#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace lbtest;

class LocalbaseStorageTest : public QObject {
    Q_OBJECT
    TestClient c;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!c.url.isEmpty(), "the test backend is not running");
        QVERIFY(!c.secret.isEmpty());
    }

    void storageAccess() {
        const QByteArray a = c.userToken(userA);
        const QByteArray b = c.userToken(userB);
        const QString obj = "/storage/v1/object/lb-private/" + userA + "/reports/week 1.pdf";
        const QList<QPair<QByteArray, QByteArray>> pdf{{"Content-Type", "application/pdf"}};
        c.send("DELETE", "/storage/v1/object/lb-private", QString::fromUtf8(R"({"prefixes":["%1/reports/week 1.pdf"]})").arg(userA).toUtf8(), a);
        Reply r = c.send("POST", obj, "%PDF-1 first", a, pdf);
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.object().value("Key").toString(), "lb-private/" + userA + "/reports/week 1.pdf");
        QCOMPARE(c.send("POST", obj, "%PDF-1 again", a, pdf).status, 409);
        QCOMPARE(c.send("POST", obj, "%PDF-1 second", a, {{"Content-Type", "application/pdf"}, {"x-upsert", "true"}}).status, 200);
        r = c.get(obj, a);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("%PDF-1 second"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/pdf"));
        // Others, anon and writes into another member's folder are refused by the policies.
        QCOMPARE(c.get(obj, b).status, 404);
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-private/" + userA + "/x.txt", "x", {}).status, 403);
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-private/" + userB + "/x.txt", "x", a).status, 403);

        // Signed links work without keys, only for the object they were made for.
        QCOMPARE(c.post("/storage/v1/object/sign/lb-private/" + userA + "/reports/week 1.pdf", QJsonObject{{"expiresIn", 60}}, b).status, 404);
        r = c.post("/storage/v1/object/sign/lb-private/" + userA + "/reports/week 1.pdf", QJsonObject{{"expiresIn", 60}}, a);
        QCOMPARE(r.status, 200);
        const QString signedUrl = r.object().value("signedURL").toString();
        r = c.send("GET", "/storage/v1" + signedUrl, {}, "-");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("%PDF-1 second"));
        QString forged = signedUrl;
        forged.replace("week%201.pdf", "other.pdf");
        QCOMPARE(c.send("GET", "/storage/v1" + forged, {}, "-").status, 400);

        // Listing shows the folder level.
        r = c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA}}, a);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array().size(), 1);
        QCOMPARE(r.array().first().toObject().value("name").toString(), QString("reports"));
        r = c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA + "/reports"}}, a);
        QCOMPARE(r.array().first().toObject().value("name").toString(), QString("week 1.pdf"));
        QCOMPARE(c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA}}, b).array().size(), 0);

        // Public buckets serve without keys; private ones never do.
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-public/pub.txt", "hello", a, {{"Content-Type", "text/plain"}, {"x-upsert", "true"}}).status, 200);
        QCOMPARE(c.send("GET", "/storage/v1/object/public/lb-public/pub.txt", {}, "-").body, QByteArray("hello"));
        QCOMPARE(c.send("GET", "/storage/v1/object/public/lb-private/" + userA + "/reports/week 1.pdf", {}, "-").status, 404);

        // Removal obeys RLS too.
        const QByteArray prefixes = QString::fromUtf8(R"({"prefixes":["%1/reports/week 1.pdf"]})").arg(userA).toUtf8();
        QCOMPARE(c.send("DELETE", "/storage/v1/object/lb-private", prefixes, b).array().size(), 0);
        QCOMPARE(c.send("DELETE", "/storage/v1/object/lb-private", prefixes, a).array().size(), 1);
        QCOMPARE(c.get(obj, a).status, 404);
        QVERIFY(!QFile::exists(c.dataDir + "/storage/lb-private/" + userA + "/reports/week 1.pdf"));
    }

    void storagePaths_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../escape.txt";
        QTest::newRow("parent inside") << "%1/../../escape.txt";
        QTest::newRow("encoded parent") << "%2e%2e/escape.txt";
        QTest::newRow("absolute") << "/escape.txt";
        QTest::newRow("empty segment") << "%1//escape.txt";
        QTest::newRow("nul") << "%1/esc%00ape.txt";
        QTest::newRow("backslash") << "%1/..\\escape.txt";
    }
    void storagePaths() {
        QFETCH(QString, name);
        const QString path = QString(name).replace("%1", userA);
        const Reply r = c.send("POST", "/storage/v1/object/lb-private/" + path, "x", c.serviceKey, {{"Content-Type", "text/plain"}});
        QVERIFY2(r.status == 400 || r.status == 404, r.body.constData());
        QVERIFY(!QFile::exists(c.dataDir + "/storage/escape.txt"));
        QVERIFY(!QFile::exists(c.dataDir + "/escape.txt"));
        QVERIFY(!QFile::exists(c.dataDir + "/storage/lb-private/escape.txt"));
    }

};

QTEST_GUILESS_MAIN(LocalbaseStorageTest)
#include "localbase_storage_test.moc"
