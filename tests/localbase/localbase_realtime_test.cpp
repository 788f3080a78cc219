// Realtime: channel joins, row changes under the subscriber's rights and refreshed tokens.

#include "jwt.h"
#include "localbase_common.h"

#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>

#include <algorithm>

using namespace lbtest;

class LocalbaseRealtimeTest : public QObject {
    Q_OBJECT
    TestClient c;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!c.url.isEmpty(), "the test backend is not running");
        QVERIFY(!c.secret.isEmpty());
    }

    void realtime() {
        QWebSocket ws;
        QStringList received;
        connect(&ws, &QWebSocket::textMessageReceived, this, [&](const QString &m) { received.append(m); });
        QString wsUrl = c.url;
        wsUrl.replace("http://", "ws://");
        ws.open(QUrl(wsUrl + "/realtime/v1/websocket?vsn=1.0.0&apikey=" + QString::fromLatin1(c.anonKey)));
        QTRY_COMPARE_WITH_TIMEOUT(ws.state(), QAbstractSocket::ConnectedState, 5000);
        auto sendMsg = [&](const QJsonObject &o) { ws.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))); };
        auto find = [&](const QString &event, const QString &topic) {
            for (const QString &m : received) {
                const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                if (o.value("event").toString() == event && o.value("topic").toString() == topic) return o;
            }
            return QJsonObject();
        };
        // Member B subscribes to inserts; a second channel filters updates to one row.
        sendMsg(QJsonObject{{"topic", "realtime:inserts"}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.userToken(userB))},
                                                    {"config", QJsonObject{{"postgres_changes", QJsonArray{QJsonObject{
                                                        {"event", "INSERT"}, {"schema", "public"}, {"table", "lb_projects"}}}}}}}}});
        sendMsg(QJsonObject{{"topic", "realtime:one"}, {"event", "phx_join"}, {"ref", "2"}, {"join_ref", "2"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.serviceKey)},
                                                    {"config", QJsonObject{{"postgres_changes", QJsonArray{QJsonObject{
                                                        {"event", "UPDATE"}, {"schema", "public"}, {"table", "lb_projects"},
                                                        {"filter", "id=eq.31"}}}}}}}}});
        sendMsg(QJsonObject{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "3"}, {"payload", QJsonObject{}}});
        QTRY_VERIFY_WITH_TIMEOUT(!find("phx_reply", "realtime:inserts").isEmpty() && !find("phx_reply", "realtime:one").isEmpty()
                                     && !find("phx_reply", "phoenix").isEmpty(), 5000);
        QCOMPARE(find("phx_reply", "realtime:inserts").value("payload").toObject().value("status").toString(), QString("ok"));

        const QByteArray svc = c.serviceKey;
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(30,31,32,33)", {}, svc);
        // Hidden from B (private, owned by A), then visible (public), then a row only for the filter.
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 30}, {"name", "Hidden"}, {"owner_id", userA}}, svc).status, 201);
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 31}, {"name", "Shown"}, {"is_public", true}}, svc).status, 201);
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 32}, {"name", "Other"}, {"is_public", true}}, svc).status, 201);
        QCOMPARE(c.send("PATCH", "/rest/v1/lb_projects?id=in.(31,32)", R"({"budget":5})", svc).status, 204);
        QTRY_VERIFY_WITH_TIMEOUT(!find("postgres_changes", "realtime:one").isEmpty(), 5000);
        auto changes = [&] {
            return std::count_if(received.begin(), received.end(), [](const QString &m) {
                return QJsonDocument::fromJson(m.toUtf8()).object().value("event").toString() == "postgres_changes";
            });
        };
        QTRY_COMPARE_WITH_TIMEOUT(changes(), 3, 5000);
        QStringList inserted;
        QList<qint64> updated;
        for (const QString &m : received) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.value("event").toString() != "postgres_changes") continue;
            const QJsonObject data = o.value("payload").toObject().value("data").toObject();
            if (o.value("topic").toString() == "realtime:inserts") inserted.append(data.value("record").toObject().value("name").toString());
            else updated.append(data.value("record").toObject().value("id").toInteger());
            QVERIFY(!o.value("payload").toObject().value("ids").toArray().isEmpty());
        }
        QCOMPARE(inserted, (QStringList{"Shown", "Other"}));
        QCOMPARE(updated, QList<qint64>{31});

        // A refreshed token changes what the channel may see; a forged one is refused.
        sendMsg(QJsonObject{{"topic", "realtime:inserts"}, {"event", "access_token"}, {"ref", "4"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(localbase::signJwt(
                                                         QJsonObject{{"role", "service_role"}}, "forged"))}}}});
        QTRY_VERIFY_WITH_TIMEOUT(!find("system", "realtime:inserts").isEmpty() &&
                                     received.last().contains("Invalid JWT"), 5000);
        sendMsg(QJsonObject{{"topic", "realtime:inserts"}, {"event", "access_token"}, {"ref", "5"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.userToken(userA))}}}});
        // Messages on one socket are handled in order: once the heartbeat after it is answered, the
        // server holds the new token, and the insert below cannot overtake it.
        sendMsg(QJsonObject{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "6"}, {"payload", QJsonObject{}}});
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(received.begin(), received.end(), [](const QString &m) {
                                     const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                                     return o.value("event").toString() == "phx_reply" && o.value("ref").toString() == "6";
                                 }), 5000);
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 33}, {"name", "Private A"}, {"owner_id", userA}}, svc).status, 201);
        QTRY_COMPARE_WITH_TIMEOUT(changes(), 4, 5000);
        QVERIFY(received.last().contains("Private A"));
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(30,31,32,33)", {}, svc);
    }

    void realtimeNeedsKey() {
        QWebSocket ws;
        QString wsUrl = c.url;
        wsUrl.replace("http://", "ws://");
        ws.open(QUrl(wsUrl + "/realtime/v1/websocket?vsn=1.0.0&apikey=wrong"));
        QTest::qWait(300);
        QVERIFY(ws.state() != QAbstractSocket::ConnectedState);
    }

};

QTEST_GUILESS_MAIN(LocalbaseRealtimeTest)
#include "localbase_realtime_test.moc"
