// The web front on the running gateway: the API keeps its routes, the pages and their config are
// served beside it, and a way out of the site folder written on the wire is refused.

#include "test_client.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include "test_registry.h"

namespace {

// One request written as it stands, so that no client library tidies the path first.
QByteArray rawGet(const QString &base, const QByteArray &target, const QByteArray &method = "GET") {
    const QUrl url(base);
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(5000)) {
        return {};
    }
    socket.write(method + " " + target + " HTTP/1.1\r\nHost: " + url.host().toUtf8() + "\r\nConnection: close\r\n\r\n");
    QByteArray answer;
    while (socket.waitForReadyRead(5000)) {
        answer += socket.readAll();
    }
    return answer;
}

int statusOf(const QByteArray &answer) { return answer.mid(9, 3).toInt(); }

} // namespace

class LocalbaseSiteTest : public QObject {
    Q_OBJECT
    TestClient c;

private Q_SLOTS:
    void wireTargets_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contains");
        QTest::newRow("index") << QByteArray("/") << 200 << QByteArray("text/html");
        QTest::newRow("mailed commercial link")
            << QByteArray("/client-commercial-review/p1?token=t&financialStatement=s") << 200
            << QByteArray("text/html");
        QTest::newRow("mailed action link")
            << QByteArray("/?clientActionsReview=p1&token=t&type=rfi") << 200 << QByteArray("text/html");
        QTest::newRow("encoded dot dot") << QByteArray("/%2e%2e/%2e%2e/%2e%2e/etc/passwd") << 404
                                         << QByteArray("no Route matched");
        QTest::newRow("plain dot dot") << QByteArray("/../../../etc/passwd") << 404 << QByteArray("no Route matched");
        QTest::newRow("encoded slash and dot dot")
            << QByteArray("/app%2f..%2f..%2fCMakeLists.txt") << 404 << QByteArray("no Route matched");
        // The API keeps its routes: a REST path without a key is the API's refusal, not a page.
        QTest::newRow("rest keeps precedence") << QByteArray("/rest/v1/projects") << 401 << QByteArray("{");
        QTest::newRow("functions keep precedence")
            << QByteArray("/functions/v1/nothing-here") << 401 << QByteArray("{");
    }
    void wireTargets() {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, contains);
        const QByteArray answer = rawGet(c.url, target);
        QCOMPARE(statusOf(answer), status);
        QVERIFY2(answer.contains(contains), answer.left(400).constData());
        QVERIFY(!answer.contains("root:"));
    }

    void headHasNoBody() {
        const QByteArray answer = rawGet(c.url, "/", "HEAD");
        QCOMPARE(statusOf(answer), 200);
        QVERIFY(answer.endsWith("\r\n\r\n"));
    }

    // The pages call with the instance's anon key, and only that.
    void configGivesThePublishableKey() {
        const Reply r = c.get("/config.json", "-");
        QCOMPARE(r.status, 200);
        const QJsonObject config = r.object();
        QCOMPARE(config.value("publishableKey").toString().toUtf8(), c.anonKey);
        QCOMPARE(config.value("backendUrl").toString(), QStringLiteral("/"));
        QVERIFY(!r.body.contains(c.serviceKey));
    }
};

PELLORIN_TEST_GUILESS_MAIN(LocalbaseSiteTest)
#include "localbase_site_test.moc"
