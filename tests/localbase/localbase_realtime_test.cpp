// Realtime: channel joins, row changes under the subscriber's rights (deletions too) and refreshed
// tokens.

#include "jwt.h"
#include "localbase_common.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>
#include <QWebSocket>

#include <algorithm>
#include <memory>

#include "test_registry.h"

using namespace lbtest;

namespace {

// One subscriber socket: joins a channel for every change of lb_secrets and for inserts into
// lb_projects (which mark how far the stream has come), or for the changes it is given, and keeps the
// row changes it receives.
struct Subscriber {
    QWebSocket socket;
    QList<QJsonObject> changes; // the "data" of each postgres_changes message
    bool joined = false;
    bool heartbeatAnswered = false;

    Subscriber(const TestClient &c, const QByteArray &token,
               const QJsonArray &wanted = {
                   QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "lb_secrets"}},
                   QJsonObject{{"event", "INSERT"}, {"schema", "public"}, {"table", "lb_projects"}}}) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString &m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.value("event").toString() == "postgres_changes") {
                changes.append(o.value("payload").toObject().value("data").toObject());
            }
            if (o.value("event").toString() == "phx_reply" && o.value("ref").toString() == "join") {
                joined = o.value("payload").toObject().value("status").toString() == "ok";
            }
            if (o.value("event").toString() == "phx_reply" && o.value("ref").toString() == "beat") {
                heartbeatAnswered = true;
            }
        });
        QObject::connect(&socket, &QWebSocket::connected, &socket, [this, token, wanted] {
            const QJsonObject payload{{"access_token", QString::fromLatin1(token)},
                                      {"config", QJsonObject{{"postgres_changes", wanted}}}};
            const QJsonObject join{{"topic", "realtime:secrets"},
                                   {"event", "phx_join"},
                                   {"ref", "join"},
                                   {"join_ref", "join"},
                                   {"payload", payload}};
            socket.sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
        });
        QString wsUrl = c.url;
        wsUrl.replace("http://", "ws://");
        socket.open(QUrl(wsUrl + "/realtime/v1/websocket?vsn=1.0.0&apikey=" + QString::fromLatin1(c.anonKey)));
    }
    // Everything the server sent this socket before it answers this heartbeat has arrived once it has.
    void sendHeartbeat() {
        heartbeatAnswered = false;
        const QJsonObject beat{
            {"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "beat"}, {"payload", QJsonObject{}}};
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(beat).toJson(QJsonDocument::Compact)));
    }
    QList<QJsonObject> of(const QString &table, const QString &type = {}) const {
        QList<QJsonObject> out;
        for (const QJsonObject &d : changes) {
            if (d.value("table").toString() == table && (type.isEmpty() || d.value("type").toString() == type))
                out.append(d);
        }
        return out;
    }
};

// A socket that joins channels by number and keeps each join's answer: "ok", or the reason it was
// refused.
struct Joiner {
    QWebSocket socket;
    QHash<QString, QString> answers; // ref -> "ok" or the reason
    QByteArray token;

    Joiner(const TestClient &c, QByteArray accessToken) : token(std::move(accessToken)) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString &m) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.value("event").toString() == "phx_reply") {
                const QJsonObject payload = o.value("payload").toObject();
                answers.insert(o.value("ref").toString(),
                               payload.value("status").toString() == "ok"
                                   ? QStringLiteral("ok")
                                   : payload.value("response").toObject().value("reason").toString());
            }
        });
        QString wsUrl = c.url;
        wsUrl.replace("http://", "ws://");
        socket.open(QUrl(wsUrl + "/realtime/v1/websocket?vsn=1.0.0&apikey=" + QString::fromLatin1(c.anonKey)));
    }
    void message(const QString &topic, const QString &event, const QString &ref, const QJsonObject &payload) {
        const QJsonObject m{{"topic", topic}, {"event", event}, {"ref", ref}, {"join_ref", ref}, {"payload", payload}};
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact)));
    }
    // Joins "realtime:c<first>" ... "realtime:c<last>", answered under refs "j<n>".
    void join(int first, int last) {
        const QJsonArray wanted{QJsonObject{{"event", "INSERT"}, {"schema", "public"}, {"table", "lb_projects"}}};
        for (int n = first; n <= last; ++n) {
            message("realtime:c" + QString::number(n), "phx_join", "j" + QString::number(n),
                    QJsonObject{{"access_token", QString::fromLatin1(token)},
                                {"config", QJsonObject{{"postgres_changes", wanted}}}});
        }
    }
    QString answer(int n) const { return answers.value("j" + QString::number(n)); }
    int accepted(int first, int last) const {
        int count = 0;
        for (int n = first; n <= last; ++n) {
            count += answer(n) == "ok" ? 1 : 0;
        }
        return count;
    }
};

} // namespace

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
        auto sendMsg = [&](const QJsonObject &o) {
            ws.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
        };
        auto find = [&](const QString &event, const QString &topic) {
            for (const QString &m : received) {
                const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                if (o.value("event").toString() == event && o.value("topic").toString() == topic)
                    return o;
            }
            return QJsonObject();
        };
        // Member B subscribes to inserts; a second channel filters updates to one row.
        sendMsg(QJsonObject{
            {"topic", "realtime:inserts"},
            {"event", "phx_join"},
            {"ref", "1"},
            {"join_ref", "1"},
            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.userToken(userB))},
                                    {"config", QJsonObject{{"postgres_changes",
                                                            QJsonArray{QJsonObject{{"event", "INSERT"},
                                                                                   {"schema", "public"},
                                                                                   {"table", "lb_projects"}}}}}}}}});
        sendMsg(QJsonObject{
            {"topic", "realtime:one"},
            {"event", "phx_join"},
            {"ref", "2"},
            {"join_ref", "2"},
            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.serviceKey)},
                                    {"config", QJsonObject{{"postgres_changes",
                                                            QJsonArray{QJsonObject{{"event", "UPDATE"},
                                                                                   {"schema", "public"},
                                                                                   {"table", "lb_projects"},
                                                                                   {"filter", "id=eq.31"}}}}}}}}});
        sendMsg(QJsonObject{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "3"}, {"payload", QJsonObject{}}});
        QTRY_VERIFY_WITH_TIMEOUT(!find("phx_reply", "realtime:inserts").isEmpty() &&
                                     !find("phx_reply", "realtime:one").isEmpty() &&
                                     !find("phx_reply", "phoenix").isEmpty(),
                                 5000);
        QCOMPARE(find("phx_reply", "realtime:inserts").value("payload").toObject().value("status").toString(),
                 QString("ok"));

        const QByteArray svc = c.serviceKey;
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(30,31,32,33)", {}, svc);
        // Hidden from B (private, owned by A), then visible (public), then a row only for the filter.
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 30}, {"name", "Hidden"}, {"owner_id", userA}}, svc)
                     .status,
                 201);
        QCOMPARE(
            c.post("/rest/v1/lb_projects", QJsonObject{{"id", 31}, {"name", "Shown"}, {"is_public", true}}, svc).status,
            201);
        QCOMPARE(
            c.post("/rest/v1/lb_projects", QJsonObject{{"id", 32}, {"name", "Other"}, {"is_public", true}}, svc).status,
            201);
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
            if (o.value("event").toString() != "postgres_changes")
                continue;
            const QJsonObject data = o.value("payload").toObject().value("data").toObject();
            if (o.value("topic").toString() == "realtime:inserts")
                inserted.append(data.value("record").toObject().value("name").toString());
            else
                updated.append(data.value("record").toObject().value("id").toInteger());
            QVERIFY(!o.value("payload").toObject().value("ids").toArray().isEmpty());
        }
        QCOMPARE(inserted, (QStringList{"Shown", "Other"}));
        QCOMPARE(updated, QList<qint64>{31});

        // A refreshed token changes what the channel may see; a forged one is refused.
        sendMsg(QJsonObject{
            {"topic", "realtime:inserts"},
            {"event", "access_token"},
            {"ref", "4"},
            {"payload", QJsonObject{{"access_token", QString::fromLatin1(localbase::signJwt(
                                                         QJsonObject{{"role", "service_role"}}, "forged"))}}}});
        QTRY_VERIFY_WITH_TIMEOUT(
            !find("system", "realtime:inserts").isEmpty() && received.last().contains("Invalid JWT"), 5000);
        sendMsg(QJsonObject{{"topic", "realtime:inserts"},
                            {"event", "access_token"},
                            {"ref", "5"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.userToken(userA))}}}});
        // Messages on one socket are handled in order: once the heartbeat after it is answered, the
        // server holds the new token, and the insert below cannot overtake it.
        sendMsg(QJsonObject{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "6"}, {"payload", QJsonObject{}}});
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(received.begin(), received.end(),
                                             [](const QString &m) {
                                                 const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                                                 return o.value("event").toString() == "phx_reply" &&
                                                        o.value("ref").toString() == "6";
                                             }),
                                 5000);
        QCOMPARE(
            c.post("/rest/v1/lb_projects", QJsonObject{{"id", 33}, {"name", "Private A"}, {"owner_id", userA}}, svc)
                .status,
            201);
        QTRY_COMPARE_WITH_TIMEOUT(changes(), 4, 5000);
        QVERIFY(received.last().contains("Private A"));
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(30,31,32,33)", {}, svc);
    }

    // A deleted row goes only to those who could read it before it went, and under row-level
    // security with nothing but its key, although the table keeps whole old rows.
    void oldRowsReachOnlyReadersWithOnlyTheKey() {
        const QByteArray svc = c.serviceKey;
        c.send("DELETE", "/rest/v1/lb_projects?id=eq.34", {}, svc);
        std::vector<std::unique_ptr<Subscriber>> subscribers;
        for (const QByteArray &token : {QByteArray(), c.userToken(userB), c.userToken(userA)}) {
            subscribers.push_back(std::make_unique<Subscriber>(c, token));
        }
        Subscriber &anon = *subscribers[0];
        Subscriber &other = *subscribers[1];
        Subscriber &owner = *subscribers[2];
        QTRY_VERIFY_WITH_TIMEOUT(anon.joined && other.joined && owner.joined, 5000);

        const QJsonObject secret{{"owner_id", userA}, {"secret", "s3cr3t"}};
        const Reply inserted =
            c.post("/rest/v1/lb_secrets?select=id", secret, svc, {{"Prefer", "return=representation"}});
        QCOMPARE(inserted.status, 201);
        const qint64 id = inserted.array().first().toObject().value("id").toInteger();
        // The insert is checked against the row as it is when the event goes out: delete only after.
        QTRY_COMPARE_WITH_TIMEOUT(owner.of("lb_secrets").size(), 1, 5000);
        // An update shows the row as it is now to those who may read it, and of the old row only its key.
        const QString row = "/rest/v1/lb_secrets?id=eq." + QString::number(id);
        QCOMPARE(c.send("PATCH", row, R"({"secret":"n3w"})", svc).status, 204);
        QTRY_COMPARE_WITH_TIMEOUT(owner.of("lb_secrets").size(), 2, 5000);
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_secrets?id=eq." + QString::number(id), {}, svc).status, 204);
        // A public row after it: once every socket has it, the deletion has been dealt with.
        const QJsonObject after{{"id", 34}, {"name", "After"}, {"is_public", true}};
        QCOMPARE(c.post("/rest/v1/lb_projects", after, svc).status, 201);
        QTRY_VERIFY_WITH_TIMEOUT(!anon.of("lb_projects").isEmpty() && !other.of("lb_projects").isEmpty() &&
                                     !owner.of("lb_projects").isEmpty(),
                                 5000);

        QCOMPARE(anon.of("lb_secrets").size(), 0);
        const QJsonObject keyOnly{{"id", id}};
        // Another member may read the table, but never could read this row.
        QCOMPARE(other.of("lb_secrets").size(), 0);
        QCOMPARE(owner.of("lb_secrets").size(), 3);
        QCOMPARE(owner.of("lb_secrets").first().value("record").toObject().value("secret"), QJsonValue("s3cr3t"));
        const QJsonObject update = owner.of("lb_secrets").at(1);
        QCOMPARE(update.value("type").toString(), QString("UPDATE"));
        QCOMPARE(update.value("record").toObject().value("secret"), QJsonValue("n3w"));
        QCOMPARE(update.value("old_record").toObject(), keyOnly);
        QCOMPARE(owner.of("lb_secrets").last().value("old_record").toObject(), keyOnly);
        c.send("DELETE", "/rest/v1/lb_projects?id=eq.34", {}, svc);
    }

    // A deletion reaches exactly those whose rights let them read the row while it was there: its
    // tenant columns travel with the change and are checked against each subscriber's.
    void deletionsReachOnlyFormerReaders_data() {
        QTest::addColumn<QString>("owner"); // "A", or empty for none
        QTest::addColumn<bool>("isPublic");
        QTest::addColumn<QStringList>("told");
        QTest::newRow("A's private row") << "A" << false << QStringList{"A", "service"};
        QTest::newRow("A's public row") << "A" << true << QStringList{"anon", "A", "B", "service"};
        QTest::newRow("nobody's public row") << QString() << true << QStringList{"anon", "A", "B", "service"};
        QTest::newRow("nobody's private row") << QString() << false << QStringList{"service"};
    }
    void deletionsReachOnlyFormerReaders() {
        QFETCH(QString, owner);
        QFETCH(bool, isPublic);
        QFETCH(QStringList, told);
        const QByteArray svc = c.serviceKey;
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(40,41)", {}, svc);
        const QJsonArray wanted{QJsonObject{{"event", "*"}, {"schema", "public"}, {"table", "lb_projects"}}};
        const QStringList who{"anon", "A", "B", "service"};
        std::vector<std::unique_ptr<Subscriber>> subscribers;
        for (const QString &name : who) {
            subscribers.push_back(std::make_unique<Subscriber>(c, tokenFor(c, name), wanted));
        }
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(subscribers.begin(), subscribers.end(), [](auto &s) { return s->joined; }),
                                 5000);
        QJsonObject row{{"id", 40}, {"name", "Going"}, {"is_public", isPublic}};
        if (!owner.isEmpty()) {
            row.insert("owner_id", userA);
        }
        QCOMPARE(c.post("/rest/v1/lb_projects", row, svc).status, 201);
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_projects?id=eq.40", {}, svc).status, 204);
        // A public row after it: once every socket has it, the deletion has been dealt with.
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 41}, {"name", "Marker"}, {"is_public", true}}, svc)
                     .status,
                 201);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(subscribers.begin(), subscribers.end(),
                                             [](auto &s) {
                                                 for (const QJsonObject &d : s->of("lb_projects", "INSERT")) {
                                                     if (d.value("record").toObject().value("id").toInteger() == 41)
                                                         return true;
                                                 }
                                                 return false;
                                             }),
                                 5000);
        for (size_t i = 0; i < subscribers.size(); ++i) {
            const QList<QJsonObject> deletions = subscribers[i]->of("lb_projects", "DELETE");
            QVERIFY2(deletions.size() == (told.contains(who[qsizetype(i)]) ? 1 : 0), qPrintable(who[qsizetype(i)]));
            for (const QJsonObject &d : deletions) {
                // Of the old row, only its key.
                QCOMPARE(d.value("old_record").toObject(), QJsonObject({{"id", 40}}));
            }
        }
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(40,41)", {}, svc);
        QCOMPARE(c.get("/rest/v1/lb_projects?select=id&limit=1", svc).status, 200);
    }

    // One socket, and one user over all their sockets, may hold only so many channels; a join past
    // that is answered with an error, while a rejoin of a joined topic counts once and a channel
    // left or a socket closed frees its place.
    void channelsAreCapped() {
        Joiner service(c, c.serviceKey);
        QTRY_COMPARE_WITH_TIMEOUT(service.socket.state(), QAbstractSocket::ConnectedState, 5000);
        service.join(1, 101);
        QTRY_VERIFY_WITH_TIMEOUT(!service.answer(101).isEmpty(), 10000);
        QCOMPARE(service.accepted(1, 100), 100);
        QCOMPARE(service.answer(101), QString("Too many channels"));
        service.join(1, 1); // a rejoin
        service.message("realtime:c2", "phx_leave", "leave", {});
        service.join(102, 103);
        QTRY_VERIFY_WITH_TIMEOUT(!service.answer(103).isEmpty(), 5000);
        QCOMPARE(service.answer(1), QString("ok"));
        QCOMPARE(service.answer(102), QString("ok"));
        QCOMPARE(service.answer(103), QString("Too many channels"));

        // A's sockets together: 250.
        std::vector<std::unique_ptr<Joiner>> sockets;
        for (int i = 0; i < 3; ++i) {
            sockets.push_back(std::make_unique<Joiner>(c, c.userToken(userA)));
            QTRY_COMPARE_WITH_TIMEOUT(sockets.back()->socket.state(), QAbstractSocket::ConnectedState, 5000);
        }
        sockets[0]->join(1, 100);
        sockets[1]->join(1, 100);
        sockets[2]->join(1, 51);
        for (const auto &s : sockets) {
            QTRY_VERIFY_WITH_TIMEOUT(!s->answer(s.get() == sockets[2].get() ? 51 : 100).isEmpty(), 10000);
        }
        // The sockets' joins interleave: any one of the 251 may be the one refused.
        QCOMPARE(sockets[0]->accepted(1, 100) + sockets[1]->accepted(1, 100) + sockets[2]->accepted(1, 51), 250);
        QStringList refusals;
        for (const auto &s : sockets) {
            for (const QString &answer : std::as_const(s->answers)) {
                if (answer != "ok") {
                    refusals.append(answer);
                }
            }
        }
        QCOMPARE(refusals, QStringList{"Too many channels"});
        // Another user is not held back by A's channels.
        Joiner other(c, c.userToken(userB));
        QTRY_COMPARE_WITH_TIMEOUT(other.socket.state(), QAbstractSocket::ConnectedState, 5000);
        other.join(1, 1);
        QTRY_COMPARE_WITH_TIMEOUT(other.answer(1), QString("ok"), 5000);
        // A closed socket gives its channels back.
        sockets[0]->socket.close();
        bool freed = false;
        for (int n = 52; n < 72 && !freed; ++n) {
            // The server hears of the close a moment later: a refused try is asked again.
            sockets[2]->join(n, n);
            QTRY_VERIFY_WITH_TIMEOUT(!sockets[2]->answer(n).isEmpty(), 5000);
            freed = sockets[2]->answer(n) == "ok";
            if (!freed) {
                // Paced between tries; the loop's own condition is what it waits for.
                QTest::qWait(100);
            }
        }
        QVERIFY(freed);
        QCOMPARE(c.get("/rest/v1/lb_projects?select=id&limit=1", c.serviceKey).status, 200);
    }

    // A channel joined with a session's token stops receiving changes once that session ends.
    void streamStopsWhenTheSessionEnds() {
        const QByteArray svc = c.serviceKey;
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(36,37)", {}, svc);
        const QString email = "leaver." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        const Reply signedUp = c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "correct horse"}});
        QCOMPARE(signedUp.status, 200);
        const QByteArray token = signedUp.object().value("access_token").toString().toUtf8();
        Subscriber staying(c, c.serviceKey);
        Subscriber leaving(c, token);
        QTRY_VERIFY_WITH_TIMEOUT(staying.joined && leaving.joined, 5000);

        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 36}, {"name", "Before"}, {"is_public", true}}, svc)
                     .status,
                 201);
        QTRY_VERIFY_WITH_TIMEOUT(leaving.of("lb_projects").size() == 1 && staying.of("lb_projects").size() == 1, 5000);

        QCOMPARE(c.send("POST", "/auth/v1/logout", {}, token).status, 204);
        QCOMPARE(
            c.post("/rest/v1/lb_projects", QJsonObject{{"id", 37}, {"name", "After"}, {"is_public", true}}, svc).status,
            201);
        QTRY_COMPARE_WITH_TIMEOUT(staying.of("lb_projects").size(), 2, 5000);
        // The change went out to every channel before the heartbeat below is handled.
        leaving.sendHeartbeat();
        QTRY_VERIFY_WITH_TIMEOUT(leaving.heartbeatAnswered, 5000);
        QCOMPARE(leaving.of("lb_projects").size(), 1);
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(36,37)", {}, svc);
    }

    void realtimeNeedsKey() {
        QWebSocket ws;
        QString wsUrl = c.url;
        wsUrl.replace("http://", "ws://");
        ws.open(QUrl(wsUrl + "/realtime/v1/websocket?vsn=1.0.0&apikey=wrong"));
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(300);
        QVERIFY(ws.state() != QAbstractSocket::ConnectedState);
    }
};

PELLORIN_TEST_GUILESS_MAIN(LocalbaseRealtimeTest)
#include "localbase_realtime_test.moc"
