// The gateway under faults, each on a localbase of its own: requests that arrive in pieces, slow
// or half-sent clients, too many connections, oversized bodies, a database that restarts, and a
// server without the outside weather provider's settings; heads a lenient reader would take in two
// ways, callers refused before their body, bodies beyond the memory budget, and full servers.

#include "cluster.h"
#include "jwt.h"
#include "localbase_common.h"
#include "private_backend.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QThread>
#include <QUuid>
#include <QWebSocket>

#include <atomic>
#include <csignal>
#include <memory>

#include "test_registry.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

using lbtest::userA;

namespace {

// A client speaking HTTP by hand, so a test decides how a request is cut into reads.
class RawClient {
public:
    // `from` is the client's own loopback address (any of 127.0.0.0/8), so that one machine can be
    // several clients.
    explicit RawClient(quint16 port, const QHostAddress &from = {}) {
        if (!from.isNull()) {
            m_socket.bind(from);
        }
        m_socket.connectToHost(QHostAddress::LocalHost, port);
    }
    bool connected() { return m_socket.waitForConnected(5000); }
    void send(const QByteArray &bytes) {
        m_socket.write(bytes);
        m_socket.waitForBytesWritten(5000);
    }
    // Sends the pieces as separate reads of the server: each one is on the wire before the next.
    void sendInPieces(const QList<QByteArray> &pieces) {
        for (const QByteArray &p : pieces) {
            send(p);
            QThread::msleep(60);
        }
    }
    // The next response: status line, headers and a Content-Length body; status 0 when none came.
    struct Response {
        int status = 0;
        QByteArray head;
        QByteArray body;
    };
    Response read(int timeoutMs = 10000) {
        Response r;
        QElapsedTimer t;
        t.start();
        for (;;) {
            const auto end = m_buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                r.head = m_buffer.left(end);
                const auto lenAt = r.head.toLower().indexOf("content-length:");
                const qint64 len = lenAt < 0 ? 0 : r.head.mid(lenAt + 15).split('\r').first().trimmed().toLongLong();
                if (m_buffer.size() >= end + 4 + len) {
                    r.status = r.head.split(' ').value(1).toInt();
                    r.body = m_buffer.mid(end + 4, len);
                    m_buffer.remove(0, end + 4 + len);
                    return r;
                }
            }
            if (t.elapsed() > timeoutMs || m_socket.state() != QAbstractSocket::ConnectedState) {
                if (!m_socket.waitForReadyRead(50)) {
                    return r;
                }
            } else {
                m_socket.waitForReadyRead(100);
            }
            m_buffer += m_socket.readAll();
        }
    }
    // True once the server has closed the connection.
    bool closedByServer(int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && t.elapsed() < timeoutMs) {
            m_socket.waitForReadyRead(50);
            m_buffer += m_socket.readAll();
        }
        return m_socket.state() != QAbstractSocket::ConnectedState;
    }
    QByteArray received() { return m_buffer + m_socket.readAll(); }
    // Gone at once, whatever the server is still sending.
    void abort() { m_socket.abort(); }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

QByteArray requestHead(const QByteArray &method, const QByteArray &target, const QByteArray &apikey,
                       const QList<QByteArray> &extra) {
    QByteArray h = method + " " + target + " HTTP/1.1\r\nHost: localhost\r\napikey: " + apikey + "\r\n";
    for (const QByteArray &e : extra) {
        h += e + "\r\n";
    }
    return h + "\r\n";
}

// Each kind of signed-in request the app sends: REST reads and writes, calls, storage, functions
// and auth. `ok` is what each is answered once the database is there.
struct SignedInRequest {
    const char *kind;
    QByteArray method;
    QString path;
    QByteArray body;
    QByteArray contentType;
    int ok;
};

QList<SignedInRequest> signedInRequests(const QString &userId) {
    const QString file = "/storage/v1/object/lb-private/" + userId + "/outage.txt";
    const QByteArray json = "application/json";
    return {
        {"table read", "GET", "/rest/v1/lb_projects?select=id", {}, {}, 200},
        {"table write", "POST", "/rest/v1/lb_projects", R"({"name":"outage","owner_id":")" + userId.toUtf8() + R"("})",
         json, 201},
        {"call", "POST", "/rest/v1/rpc/lb_whoami", "{}", json, 200},
        {"upload", "POST", file, "bytes", "text/plain", 200},
        {"download", "GET", "/storage/v1/object/authenticated/lb-private/" + userId + "/outage.txt", {}, {}, 200},
        {"listing", "POST", "/storage/v1/object/list/lb-private", R"({"prefix":")" + userId.toUtf8() + R"("})", json,
         200},
        // The function refuses a body without its fields, which it can tell only from the database.
        {"function", "POST", "/functions/v1/send-user-invite", "{}", json, 400},
        {"user read", "GET", "/auth/v1/user", {}, {}, 200},
        {"user change", "PUT", "/auth/v1/user", R"({"data":{"outage":true}})", json, 200},
    };
}

QJsonObject joinFrame(const QString &topic, const QString &token) {
    return {{"topic", topic},
            {"event", "phx_join"},
            {"ref", "1"},
            {"join_ref", "1"},
            {"payload", QJsonObject{{"access_token", token},
                                    {"config", QJsonObject{{"postgres_changes",
                                                            QJsonArray{QJsonObject{{"event", "INSERT"},
                                                                                   {"schema", "public"},
                                                                                   {"table", "lb_projects"}}}}}}}}};
}

} // namespace

class FaultTest : public QObject {
    Q_OBJECT
    PrivateBackend m_backend;
    // Heads in progress: a long head timeout, so that only the budget and the least rate close them.
    PrivateBackend m_heads;
    bool m_headsStarted = false;

    bool startHeadsBackend() {
        if (!m_headsStarted) {
            m_headsStarted =
                m_heads.start({"--header-timeout", "30000", "--connection-threads", "2", "--max-connections-per-client",
                               "12", "--max-heads-per-client", "4", "--min-head-rate", "64"});
            if (!m_headsStarted) {
                qWarning().noquote() << m_heads.log();
            }
        }
        return m_headsStarted;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(m_backend.start({"--header-timeout", "400", "--idle-timeout", "1500", "--max-connections", "40",
                                  "--connection-threads", "2", "--max-upload-size", QString::number(8 << 20),
                                  "--max-request-size", QString::number(64 << 10), "--max-anonymous-request-size",
                                  QString::number(16 << 10), "--max-body-memory", QString::number(64 << 10),
                                  "--max-connections-per-client", "34"}),
                 qPrintable(m_backend.log()));
    }

    // Without its provider's address and key the weather import says so, before touching anything.
    void weatherImportWithoutAProviderSaysSo() {
        TestClient &c = m_backend.client();
        const Reply r = c.post("/functions/v1/import-project-weather",
                               QJsonObject{{"projectId", "0b9a3c2e-1d4f-4e6a-9b8c-7d6e5f4a3b2c"},
                                           {"dateFrom", "2026-03-01"},
                                           {"dateTo", "2026-03-02"}},
                               lbtest::tokenFor(c, "A"));
        QCOMPARE(r.status, 501);
        QCOMPARE(r.object().value("error").toString(), QStringLiteral("Weather import is not set up."));
    }

    // A body that arrives in a later read than its head is still read and answered.
    void bodyArrivesInPieces_data() {
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<QList<QByteArray>>("bodyPieces");
        QTest::addColumn<bool>("expectContinue");
        QTest::newRow("whole body after the head")
            << QList<QByteArray>{} << QList<QByteArray>{"{\"min_priority\":0}"} << false;
        QTest::newRow("body in three reads")
            << QList<QByteArray>{} << QList<QByteArray>{"{\"min_", "priority\"", ":0}"} << false;
        QTest::newRow("Expect: 100-continue")
            << QList<QByteArray>{"Expect: 100-continue"} << QList<QByteArray>{"{\"min_priority\":0}"} << true;
        QTest::newRow("chunked, in pieces")
            << QList<QByteArray>{"Transfer-Encoding: chunked"}
            << QList<QByteArray>{"5\r\n{\"min\r\n", "d\r\n_priority\":0}\r\n", "0\r\n\r\n"} << false;
    }
    void bodyArrivesInPieces() {
        QFETCH(QList<QByteArray>, headers);
        QFETCH(QList<QByteArray>, bodyPieces);
        QFETCH(bool, expectContinue);
        QList<QByteArray> extra = headers;
        extra.append("Content-Type: application/json");
        if (!headers.contains("Transfer-Encoding: chunked")) {
            extra.append("Content-Length: " + QByteArray::number(bodyPieces.join().size()));
        }
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.send(requestHead("POST", "/rest/v1/rpc/lb_task_count", m_backend.client().serviceKey, extra));
        if (expectContinue) {
            const auto interim = raw.read();
            QCOMPARE(interim.status, 100);
        }
        raw.sendInPieces(bodyPieces);
        const auto r = raw.read();
        QVERIFY2(r.status == 200, r.head.constData());
    }

    // A head is taken whole however the client cuts it, requests sent back to back are answered in
    // order, and an upgrade whose head comes in pieces still reaches the websocket side intact; an
    // upgrade needs a connection of its own.
    void headsArriveInPieces_data() {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QList<int>>("statuses");
        const QByteArray key = m_backend.client().anonKey;
        const QByteArray health = requestHead("GET", "/auth/v1/health", key, {});
        QTest::newRow("head in three reads")
            << QList<QByteArray>{health.left(9), health.mid(9, 20), health.mid(29)} << QList<int>{200};
        QTest::newRow("two requests in one read") << QList<QByteArray>{health + health} << QList<int>{200, 200};
        QTest::newRow("a request and half of the next")
            << QList<QByteArray>{health + health.left(12), health.mid(12)} << QList<int>{200, 200};
        const QByteArray upgrade =
            requestHead("GET", "/realtime/v1/websocket?apikey=" + key + "&vsn=1.0.0", key,
                        {"Upgrade: websocket", "Connection: Upgrade",
                         "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==", "Sec-WebSocket-Version: 13"});
        QTest::newRow("upgrade head in two reads")
            << QList<QByteArray>{upgrade.left(40), upgrade.mid(40)} << QList<int>{101};
        QTest::newRow("upgrade after a request on the same connection")
            << QList<QByteArray>{health, upgrade} << QList<int>{200, 400};
    }
    void headsArriveInPieces() {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QList<int>, statuses);
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.sendInPieces(pieces);
        for (int expected : statuses) {
            const auto r = raw.read();
            QVERIFY2(r.status == expected, r.head.constData());
        }
    }

    // A request line is a method, a target and a version one space apart; anything else is refused
    // and the connection closed. Header names are matched in any case, repeated ones joined.
    void requestLines_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("status");
        QTest::newRow("well formed") << QByteArray("GET /auth/v1/health HTTP/1.1") << 200;
        // Methods are case-sensitive: a lower-case one is not taken for its upper-case namesake.
        QTest::newRow("lower-case method") << QByteArray("get /auth/v1/health HTTP/1.1") << 405;
        QTest::newRow("lower-case write") << QByteArray("post /rest/v1/lb_projects HTTP/1.1") << 405;
        QTest::newRow("mixed-case method") << QByteArray("Get /auth/v1/health HTTP/1.1") << 405;
        QTest::newRow("encoded path") << QByteArray("GET /auth/v1/%68ealth HTTP/1.1") << 200;
        QTest::newRow("no version") << QByteArray("GET /auth/v1/health") << 400;
        QTest::newRow("two spaces") << QByteArray("GET  /auth/v1/health HTTP/1.1") << 400;
        QTest::newRow("space in the target") << QByteArray("GET /auth/v1/ health HTTP/1.1") << 400;
        QTest::newRow("method alone") << QByteArray("GET") << 400;
    }
    void requestLines() {
        QFETCH(QByteArray, line);
        QFETCH(int, status);
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.send(line + "\r\nHost: local\r\nAPIKEY: " + m_backend.client().anonKey + "\r\n\r\n");
        const auto r = raw.read();
        QVERIFY2(r.status == status, r.head.constData());
        if (status == 400) {
            QVERIFY(raw.closedByServer(5000));
        }
    }

    // Sizes are checked from Content-Length before any of the body is read.
    void oversizedBodiesAreRefusedUpFront_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<QByteArray>("bodyField");
        QTest::newRow("REST body over the request limit")
            << QByteArray("/rest/v1/lbq_items") << qint64(1 << 20) << QByteArray("code");
        QTest::newRow("upload over the upload limit")
            << QByteArray("/storage/v1/object/lb-private/a/big.bin") << (qint64(9) << 20) << QByteArray("statusCode");
        QTest::newRow("ten gigabytes") << QByteArray("/storage/v1/object/lb-private/a/huge.bin") << (qint64(10) << 30)
                                       << QByteArray("statusCode");
    }
    void oversizedBodiesAreRefusedUpFront() {
        QFETCH(QByteArray, target);
        QFETCH(qint64, length);
        QFETCH(QByteArray, bodyField);
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.send(requestHead("POST", target, m_backend.client().anonKey,
                             {"Content-Length: " + QByteArray::number(length), "Expect: 100-continue"}));
        const auto r = raw.read();
        QCOMPARE(r.status, 413); // never 100: the client is told not to send the body
        QVERIFY2(QJsonDocument::fromJson(r.body).object().contains(QString::fromLatin1(bodyField)), r.body.constData());
        QVERIFY(raw.closedByServer(5000));
    }

    // Half-sent requests are answered 408 and closed once the head timeout passes; connections that
    // never send anything are closed after the idle timeout.
    void slowClientsAreDropped() {
        std::vector<std::unique_ptr<RawClient>> halfSent;
        for (int i = 0; i < 10; ++i) {
            halfSent.push_back(std::make_unique<RawClient>(m_backend.port()));
            QVERIFY(halfSent.back()->connected());
            halfSent.back()->send("GET /rest/v1/lbq_items HTTP/1.1\r\nHost: local");
        }
        RawClient silent(m_backend.port());
        QVERIFY(silent.connected());
        for (auto &c : halfSent) {
            QVERIFY(c->closedByServer(5000));
            QVERIFY(c->received().startsWith("HTTP/1.1 408"));
        }
        QVERIFY(silent.closedByServer(10000));
        QVERIFY(silent.received().isEmpty());
    }

    // A full server closes its longest idle connection for a new one (of the same client when that
    // client is at its own cap), so idle connections never lock others out.
    void fullServerClosesItsOldestIdleConnection_data() {
        QTest::addColumn<QStringList>("from"); // the clients' addresses, in turn
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("closed"); // most of the first ones closed to make room
        QTest::newRow("every connection") << QStringList{"127.0.0.2", "127.0.0.3", "127.0.0.4"} << 45 << 5;
        QTest::newRow("one client at its cap") << QStringList{"127.0.0.5"} << 37 << 3;
    }
    void fullServerClosesItsOldestIdleConnection() {
        QFETCH(QStringList, from);
        QFETCH(int, connections);
        QFETCH(int, closed);
        const QByteArray request =
            requestHead("GET", "/rest/v1/lbq_items?select=id&limit=1", m_backend.client().anonKey, {});
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < connections; ++i) {
            held.push_back(std::make_unique<RawClient>(m_backend.port(), QHostAddress(from[i % from.size()])));
            QVERIFY(held.back()->connected());
            held.back()->send(request);
            const auto r = held.back()->read();
            QVERIFY2(r.status == 200, r.head.constData());
        }
        // The newest connections are all kept and still answer.
        for (int i = 2 * closed; i < connections; ++i) {
            held[size_t(i)]->send(request);
            QVERIFY2(held[size_t(i)]->read().status == 200, qPrintable(QString::number(i)));
        }
        // Room was made by closing old connections, never more than were needed.
        int gone = 0;
        for (int i = 0; i < 2 * closed; ++i) {
            gone += held[size_t(i)]->closedByServer(100) ? 1 : 0;
        }
        QVERIFY2(gone >= 1 && gone <= closed, qPrintable(QString::number(gone)));
        held.clear();
        QTRY_COMPARE_WITH_TIMEOUT(m_backend.client().get("/rest/v1/lbq_items?select=id&limit=1").status, 200, 5000);
    }

    // Heads that trickle in over many connections of one client give way, oldest first, to that
    // client's new connections, so its next request is answered instead of refused as too many,
    // whichever connection thread holds the heads. Connections are dealt to the two connection
    // threads in turn, so a connection of another client opened before each of the client's puts
    // all of them on the thread of the first connection, and its newcomer on that thread or the
    // other. A read that holds that thread makes every connection arrive there in one burst, taken
    // in within the same millisecond with none of their heads read yet.
    void trickledHeadsGiveWayToNewConnections_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("stalled");
        QTest::addColumn<int>("answered");     // the client's connections answered first, and kept
        QTest::addColumn<int>("heads");        // then its heads begun
        QTest::addColumn<bool>("otherThread"); // the newcomer arrives on the thread that holds none of them
        QTest::newRow("one at a time") << "127.0.0.20" << false << 0 << 20 << false;
        QTest::newRow("in one burst") << "127.0.0.22" << true << 0 << 20 << false;
        QTest::newRow("at its cap, from another connection thread") << "127.0.0.25" << false << 8 << 4 << true;
    }
    void trickledHeadsGiveWayToNewConnections() {
        QFETCH(QString, from);
        QFETCH(bool, stalled);
        QFETCH(int, answered);
        QFETCH(int, heads);
        QFETCH(bool, otherThread);
        QVERIFY(startHeadsBackend());
        // Moves the dealing on by one connection, of a client of its own.
        const auto passTurn = [&] {
            RawClient other(m_heads.port(), QHostAddress("127.0.0.24"));
            QVERIFY(other.connected());
        };
        RawClient first(m_heads.port(), QHostAddress("127.0.0.23"));
        QVERIFY(first.connected());
        if (stalled) {
            first.send(requestHead("GET", "/rest/v1/lbq_stall?select=id", m_heads.client().anonKey, {}));
            QThread::msleep(200); // the read has begun on that connection thread
        }
        std::vector<std::unique_ptr<RawClient>> kept;
        for (int i = 0; i < answered; ++i) {
            passTurn();
            kept.push_back(std::make_unique<RawClient>(m_heads.port(), QHostAddress(from)));
            QVERIFY(kept.back()->connected());
            kept.back()->send(requestHead("GET", "/auth/v1/health", m_heads.client().anonKey, {}));
            QCOMPARE(kept.back()->read().status, 200);
        }
        const QByteArray begun = "GET /auth/v1/health HTTP/1.1\r\nHost: localhost\r\nX-Pad: " + QByteArray(300, 'a') +
                                 "\r\n"; // enough bytes to stay above the least rate for the test's time
        std::vector<std::unique_ptr<RawClient>> slow;
        for (int i = 0; i < heads; ++i) {
            passTurn();
            slow.push_back(std::make_unique<RawClient>(m_heads.port(), QHostAddress(from)));
            QVERIFY(slow.back()->connected());
            slow.back()->send(begun);
        }
        if (!stalled) {
            // A connection answered on the heads' thread: that thread has taken in every head before
            // it (it takes new connections in the order they came), so none arrives after the next.
            passTurn();
            RawClient probe(m_heads.port(), QHostAddress("127.0.0.26"));
            QVERIFY(probe.connected());
            probe.send(requestHead("GET", "/auth/v1/health", m_heads.client().anonKey, {}));
            QCOMPARE(probe.read().status, 200);
        }
        if (!otherThread) {
            passTurn();
        }
        RawClient next(m_heads.port(), QHostAddress(from));
        QVERIFY(next.connected());
        next.send(requestHead("GET", "/auth/v1/health", m_heads.client().anonKey, {}));
        QCOMPARE(next.read().status, 200);
        // The newest heads are kept and can still be finished; the oldest were closed with 408.
        for (size_t i = slow.size() - 3; i < slow.size(); ++i) {
            QVERIFY2(!slow[i]->closedByServer(100), qPrintable(QString::number(i)));
        }
        slow.back()->send("apikey: " + m_heads.client().anonKey + "\r\n\r\n");
        QCOMPARE(slow.back()->read().status, 200);
        // How many heads are closed for the budget depends on how far the server has read each one
        // when the next arrives; the client's cap of 12 connections alone closes at least as many
        // of the oldest as were opened beyond it, each told 408.
        const int beyondCap = answered + heads + 1 - 12;
        for (size_t i = 0; i < size_t(beyondCap); ++i) {
            QVERIFY2(slow[i]->closedByServer(2000), qPrintable(QString::number(i)));
            QVERIFY(slow[i]->received().startsWith("HTTP/1.1 408"));
        }
        if (stalled) {
            QCOMPARE(first.read().status, 200);
        }
    }

    // A head that arrives slower than the least rate is closed long before the head timeout; one
    // that arrives slowly but above it is answered.
    void headsBelowTheLeastRateAreClosed_data() {
        QTest::addColumn<QByteArray>("line"); // sent every 400 ms
        QTest::addColumn<bool>("closed");
        QTest::newRow("a short line at a time") << QByteArray("X-Line: 1\r\n") << true;
        QTest::newRow("above the rate") << "X-Line: " + QByteArray(100, 'b') + "\r\n" << false;
    }
    void headsBelowTheLeastRateAreClosed() {
        QFETCH(QByteArray, line);
        QFETCH(bool, closed);
        QVERIFY(startHeadsBackend());
        RawClient head(m_heads.port(), QHostAddress("127.0.0.21"));
        QVERIFY(head.connected());
        head.send("GET /auth/v1/health HTTP/1.1\r\nHost: localhost\r\n");
        bool gone = false;
        for (int i = 0; i < 12 && !gone; ++i) { // 4.8 s, a sixth of the head timeout
            head.send(line);
            gone = head.closedByServer(400);
        }
        QCOMPARE(gone, closed);
        if (closed) {
            QVERIFY(head.received().startsWith("HTTP/1.1 408"));
        } else {
            head.send("apikey: " + m_heads.client().anonKey + "\r\n\r\n");
            QCOMPARE(head.read().status, 200);
        }
    }

    // A connection must send its first byte within the head's time, not the idle time; one that has
    // been answered waits for its next request for the idle time.
    void silentConnectionsAreClosedAtTheHeadDeadline() {
        RawClient silent(m_backend.port());
        QVERIFY(silent.connected());
        QElapsedTimer t;
        t.start();
        QVERIFY(silent.closedByServer(5000));
        QVERIFY2(t.elapsed() < 1200, qPrintable(QString::number(t.elapsed()))); // head 400 ms, idle 1500 ms
        QVERIFY(silent.received().isEmpty());

        RawClient served(m_backend.port());
        QVERIFY(served.connected());
        served.send(requestHead("GET", "/auth/v1/health", m_backend.client().anonKey, {}));
        QCOMPARE(served.read().status, 200);
        QVERIFY(!served.closedByServer(800));
        served.send(requestHead("GET", "/auth/v1/health", m_backend.client().anonKey, {}));
        QCOMPARE(served.read().status, 200);
    }

    // A head that a lenient reader would take, or take differently from another server on the way,
    // is refused and the connection closed; the server goes on answering. Nothing of the request is
    // ever written back into the answer's head.
    void malformedHeadsAreRefused_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray key = m_backend.client().anonKey;
        const QByteArray line = "GET /auth/v1/health HTTP/1.1\r\n";
        const QByteArray common = "Host: local\r\napikey: " + key + "\r\n";
        auto withField = [&](const QByteArray &field) { return line + common + field + "\r\n\r\n"; };
        const QByteArray post =
            "POST /rest/v1/rpc/lb_task_count HTTP/1.1\r\n" + common + "Content-Type: application/json\r\n";
        QTest::newRow("bare CR in a value") << withField("Prefer: return=minimal\rSet-Cookie: evil=1") << 400;
        QTest::newRow("bare CR in a REST write")
            << QByteArray("POST /rest/v1/lbq_items HTTP/1.1\r\n" + common +
                          "Prefer: return=minimal\rSet-Cookie: evil=1\r\nContent-Length: 2\r\n\r\n{}")
            << 400;
        QTest::newRow("NUL in a value") << withField(QByteArray("X-Note: a\0b", 12)) << 400;
        QTest::newRow("other control character") << withField("X-Note: a\x01b") << 400;
        QTest::newRow("DEL in a value") << withField("X-Note: a\x7f") << 400;
        QTest::newRow("folded line") << withField("X-Note: a\r\n b") << 400;
        QTest::newRow("folded with a tab") << withField("X-Note: a\r\n\tb") << 400;
        QTest::newRow("space before the colon") << withField("X-Note : a") << 400;
        QTest::newRow("tab before the colon") << withField("X-Note\t: a") << 400;
        QTest::newRow("bare LF line ends") << QByteArray(line + common).replace("\r\n", "\n") + "\n" << 400;
        QTest::newRow("one bare LF") << line + "Host: local\napikey: " + key + "\r\n\r\n" << 400;
        QTest::newRow("HTTP/9.9") << QByteArray(withField("X-Note: a")).replace("HTTP/1.1", "HTTP/9.9") << 505;
        QTest::newRow("HTTP/2.0") << QByteArray(withField("X-Note: a")).replace("HTTP/1.1", "HTTP/2.0") << 505;
        QTest::newRow("no host") << line + "apikey: " + key + "\r\n\r\n" << 400;
        QTest::newRow("two hosts") << withField("Host: other") << 400;
        QTest::newRow("Content-Length with chunked")
            << post + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n"
            << 400;
        QTest::newRow("chunked with Content-Length")
            << post + "Transfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n2\r\n{}\r\n0\r\n\r\n"
            << 400;
        QTest::newRow("xchunked") << post + "Transfer-Encoding: xchunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n" << 400;
        QTest::newRow("chunked, then another coding")
            << post + "Transfer-Encoding: chunked, identity\r\n\r\n2\r\n{}\r\n0\r\n\r\n"
            << 400;
        QTest::newRow("another coding, then chunked")
            << post + "Transfer-Encoding: gzip, chunked\r\n\r\n2\r\n{}\r\n0\r\n\r\n"
            << 400;
        QTest::newRow("two lengths") << post + "Content-Length: 2\r\nContent-Length: 3\r\n\r\n{} " << 400;
        QTest::newRow("negative length") << post + "Content-Length: -2\r\n\r\n{}" << 400;
        QTest::newRow("length not a number") << post + "Content-Length: 2x\r\n\r\n{}" << 400;
        QTest::newRow("bad chunk size") << post + "Transfer-Encoding: chunked\r\n\r\nzz\r\n{}\r\n0\r\n\r\n" << 400;
        QTest::newRow("Expect: 200-ok") << post + "Expect: 200-ok\r\nContent-Length: 2\r\n\r\n" << 417;
        QTest::newRow("70 KB field in one write") << withField("X-Big: " + QByteArray(70 << 10, 'a')) << 431;
        QTest::newRow("70 KB of fields in one write")
            << withField(
                   QByteArray(
                       "X-Many: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\r\n")
                       .repeated(900)
                       .chopped(2))
            << 431;
    }
    void malformedHeadsAreRefused() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.send(request);
        const auto r = raw.read();
        QVERIFY2(r.status == status, (r.head + r.body).constData());
        QVERIFY2(!r.head.toLower().contains("evil") && !r.head.contains('\r' + QByteArray("Set")), r.head.constData());
        QVERIFY(raw.closedByServer(5000));
        RawClient next(m_backend.port());
        QVERIFY(next.connected());
        next.send(requestHead("GET", "/auth/v1/health", m_backend.client().anonKey, {}));
        QCOMPARE(next.read().status, 200);
    }

    // A caller the route would refuse is refused from the head, before any of its body is sent;
    // an anonymous caller may send less than a signed-in one.
    void callersAreCheckedBeforeTheirBody_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QList<QByteArray>>("fields");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("status");
        const QByteArray anon = m_backend.client().anonKey;
        const QByteArray user = m_backend.client().userToken(userA);
        const QByteArray rpc = "/rest/v1/rpc/lb_task_count";
        const QByteArray upload = "/storage/v1/object/lb-private/" + userA.toUtf8() + "/early.bin";
        QTest::newRow("REST, no api key") << rpc << QList<QByteArray>{} << qint64(40000) << 401;
        QTest::newRow("REST, forged token")
            << rpc << QList<QByteArray>{"apikey: " + anon, "Authorization: Bearer not.a.token"} << qint64(40000) << 401;
        QTest::newRow("REST, expired token")
            << rpc
            << QList<QByteArray>{"apikey: " + anon, "Authorization: Bearer " + m_backend.client().userToken(userA, -60)}
            << qint64(40000) << 401;
        QTest::newRow("REST, chunked without a key") << rpc << QList<QByteArray>{} << qint64(-1) << 401;
        QTest::newRow("upload, forged token")
            << upload << QList<QByteArray>{"apikey: " + anon, "Authorization: Bearer not.a.token"} << qint64(1 << 20)
            << 401;
        QTest::newRow("function, no api key")
            << QByteArray("/functions/v1/import-project-weather") << QList<QByteArray>{} << qint64(40000) << 401;
        QTest::newRow("auth, no api key")
            << QByteArray("/auth/v1/signup") << QList<QByteArray>{} << qint64(40000) << 401;
        QTest::newRow("anonymous, over its limit")
            << rpc << QList<QByteArray>{"apikey: " + anon} << qint64(20000) << 413;
        QTest::newRow("signed in, same size")
            << rpc << QList<QByteArray>{"apikey: " + anon, "Authorization: Bearer " + user} << qint64(20000) << 200;
        QTest::newRow("anonymous, within its limit")
            << rpc << QList<QByteArray>{"apikey: " + anon} << qint64(10000) << 200;
    }
    void callersAreCheckedBeforeTheirBody() {
        QFETCH(QByteArray, target);
        QFETCH(QList<QByteArray>, fields);
        QFETCH(qint64, length);
        QFETCH(int, status);
        QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: local\r\nContent-Type: application/json\r\n";
        for (const QByteArray &f : fields) {
            head += f + "\r\n";
        }
        head +=
            (length < 0 ? QByteArray("Transfer-Encoding: chunked") : "Content-Length: " + QByteArray::number(length)) +
            "\r\n\r\n";
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.send(head);
        if (status == 200) {
            // Valid JSON of the stated length.
            raw.send("{\"min_priority\":0" + QByteArray(int(length) - 18, ' ') + "}");
        }
        // Refusals come without the body: the client has sent none of it.
        const auto r = raw.read(5000);
        QVERIFY2(r.status == status, (r.head + r.body).constData());
        if (status != 200) {
            QVERIFY(raw.closedByServer(5000));
        }
    }

    // A body larger than one connection's share of the memory budget goes on in a file while it
    // arrives and is still handled as any other.
    void largeBodiesAreSpooled() {
        const QByteArray token = m_backend.client().userToken(userA);
        const QByteArray body = "{\"min_priority\":0" + QByteArray(50000, ' ') + "}";
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.send(requestHead("POST", "/rest/v1/rpc/lb_task_count", m_backend.client().anonKey,
                             {"Authorization: Bearer " + token, "Content-Type: application/json",
                              "Content-Length: " + QByteArray::number(body.size())}));
        raw.send(body.left(40000));
        const QString spool = m_backend.dataDir() + "/spool/";
        auto spooled = [&] {
            qint64 most = -1;
            const QDir fds(QStringLiteral("/proc/%1/fd").arg(m_backend.pid()));
            for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System)) {
                if (fd.symLinkTarget().startsWith(spool)) {
                    most = std::max(most, fd.size());
                }
            }
            return most;
        };
        QTRY_VERIFY_WITH_TIMEOUT(spooled() >= 0, 5000);
        raw.send(body.mid(40000));
        const auto r = raw.read();
        QVERIFY2(r.status == 200, r.body.constData());
        QTRY_COMPARE_WITH_TIMEOUT(spooled(), qint64(-1), 5000);
    }

    // An upload is written to a file as it arrives, not collected in memory.
    void uploadsAreStreamedToDisk() {
        const QByteArray token = m_backend.client().userToken(userA);
        const QByteArray content = QByteArray(4 << 20, 'x') + "end";
        const QByteArray target = "/storage/v1/object/lb-private/" + userA.toUtf8() + "/streamed.bin";
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.send(requestHead("POST", target, m_backend.client().anonKey,
                             {"Authorization: Bearer " + token, "Content-Type: application/octet-stream",
                              "Content-Length: " + QByteArray::number(content.size())}));
        raw.send(content.left(1 << 20));
        // The largest file under the spool folder that the server holds open (it may have no name).
        const QString spool = m_backend.dataDir() + "/spool/";
        auto spooled = [&] {
            qint64 most = -1;
            const QDir fds(QStringLiteral("/proc/%1/fd").arg(m_backend.pid()));
            for (const QFileInfo &fd : fds.entryInfoList(QDir::Files | QDir::System)) {
                if (fd.symLinkTarget().startsWith(spool)) {
                    most = std::max(most, fd.size());
                }
            }
            return most;
        };
        QTRY_VERIFY_WITH_TIMEOUT(spooled() >= (1 << 19), 10000); // most of what was sent (the file buffers a little)
        raw.send(content.mid(1 << 20));
        const auto r = raw.read();
        QVERIFY2(r.status == 200, r.body.constData());
        const Reply back = m_backend.client().get(QString::fromUtf8(target), token);
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body.size(), content.size());
        QVERIFY(back.body == content);
        QTRY_COMPARE_WITH_TIMEOUT(spooled(), qint64(-1), 5000);
    }

    // Reads sent at once on many connections, several behind each other on each, by different
    // callers: every one is answered, in its connection's order, with what its own caller may see.
    void readsSentTogetherAreAnsweredInOrder() {
        TestClient &client = m_backend.client();
        const QByteArray svc = client.serviceKey;
        QCOMPARE(client.send("DELETE", "/rest/v1/lb_projects?id=gte.0", {}, svc).status, 204);
        const QByteArray rows = QString::fromUtf8(R"([{"id":1,"name":"Open","owner_id":"%1","is_public":true},
                                                      {"id":2,"name":"Closed","owner_id":"%2","is_public":false}])")
                                    .arg(userA, lbtest::userB)
                                    .toUtf8();
        QCOMPARE(client.send("POST", "/rest/v1/lb_projects", rows, svc).status, 201);
        struct Read {
            QByteArray token;
            QByteArray query;
            int status;
            QByteArray body;
        };
        const QByteArray a = lbtest::tokenFor(client, "A");
        const QByteArray b = lbtest::tokenFor(client, "B");
        const QList<Read> reads = {
            {{}, "select=id&order=id", 200, R"([{"id":1}])"},
            {b, "select=id&order=id", 200, R"([{"id":1},{"id":2}])"},
            {a, "select=id&id=eq.none", 400, {}},
            {a, "select=id,name&order=id", 200, R"([{"id":1,"name":"Open"}])"},
        };
        std::vector<std::unique_ptr<RawClient>> clients;
        for (int k = 0; k < 12; ++k) {
            clients.push_back(std::make_unique<RawClient>(m_backend.port()));
            QVERIFY(clients.back()->connected());
        }
        // Each connection starts at another read, so the callers of one moment differ.
        for (size_t k = 0; k < clients.size(); ++k) {
            QByteArray all;
            for (qsizetype i = 0; i < reads.size(); ++i) {
                const Read &r = reads[(qsizetype(k) + i) % reads.size()];
                QList<QByteArray> extra;
                if (!r.token.isEmpty()) {
                    extra.append("Authorization: Bearer " + r.token);
                }
                all += requestHead("GET", "/rest/v1/lb_projects?" + r.query, client.anonKey, extra);
            }
            clients[k]->send(all);
        }
        for (size_t k = 0; k < clients.size(); ++k) {
            for (qsizetype i = 0; i < reads.size(); ++i) {
                const Read &want = reads[(qsizetype(k) + i) % reads.size()];
                const auto got = clients[k]->read();
                QVERIFY2(got.status == want.status, got.head.constData());
                if (want.status == 200) {
                    QCOMPARE(got.body, want.body);
                }
            }
        }
    }

    // Requests a client sends behind each other without waiting for the answers (pipelined) on one
    // connection: the reads among them go to the database together, and every request still runs,
    // and is answered, in the order sent: a write behind reads runs after them and before the read
    // behind it, and a refused request behind reads is answered after them. However the run ends,
    // the connection then stays open or is closed as its last request asks.
    void pipelinedRequestsRunInTheOrderSent_data() {
        QTest::addColumn<QList<QByteArray>>("last"); // the fields of the request that ends the run
        QTest::addColumn<int>("status");             // its answer
        QTest::addColumn<bool>("closed");            // the connection is closed after it
        QTest::newRow("a read") << QList<QByteArray>{} << 200 << false;
        QTest::newRow("a read that closes") << QList<QByteArray>{"Connection: close"} << 200 << true;
        // Whole and well-formed, taken apart behind the reads and only then refused.
        QTest::newRow("a head naming two hosts") << QList<QByteArray>{"Host: elsewhere"} << 400 << true;
        QTest::newRow("a malformed head") << QList<QByteArray>{"Bad Field: x"} << 400 << true;
    }
    void pipelinedRequestsRunInTheOrderSent() {
        QFETCH(QList<QByteArray>, last);
        QFETCH(int, status);
        QFETCH(bool, closed);
        TestClient &client = m_backend.client();
        const QByteArray svc = client.serviceKey;
        QCOMPARE(client.send("DELETE", "/rest/v1/lb_projects?id=gte.0", {}, svc).status, 204);
        const QByteArray rows = QString::fromUtf8(R"([{"id":1,"name":"One","owner_id":"%1"},
                                                      {"id":2,"name":"Two","owner_id":"%1"}])")
                                    .arg(userA)
                                    .toUtf8();
        QCOMPARE(client.send("POST", "/rest/v1/lb_projects", rows, svc).status, 201);
        const QByteArray asService = "Authorization: Bearer " + svc;
        const QByteArray insert = QJsonDocument(QJsonObject{{"id", 3}, {"name", "Three"}, {"owner_id", userA}})
                                      .toJson(QJsonDocument::Compact);
        const QByteArray all = "/rest/v1/lb_projects?select=id&order=id";
        QByteArray run = requestHead("GET", all, client.anonKey, {asService});
        run += requestHead("GET", "/rest/v1/lb_projects?select=id&id=eq.none", client.anonKey, {asService});
        // Refused by the handler, not in the database's round: it waits behind the reads before it.
        run += requestHead("GET", "/rest/v1/lb_projects?select=nosuch", client.anonKey, {asService});
        run += requestHead("GET", "/rest/v1/lb_projects?select=name&id=eq.2", client.anonKey, {asService});
        run += requestHead("POST", "/rest/v1/lb_projects", client.anonKey,
                           {asService, "Content-Type: application/json",
                            "Content-Length: " + QByteArray::number(insert.size())}) +
               insert;
        run += requestHead("GET", all, client.anonKey, {asService});
        run += requestHead("GET", all, client.anonKey, QList<QByteArray>{asService} + last);
        RawClient raw(m_backend.port());
        QVERIFY(raw.connected());
        raw.send(run);
        const struct {
            int status;
            QByteArray body;
        } want[] = {{200, R"([{"id":1},{"id":2}])"},
                    {400, {}},
                    {400, {}},
                    {200, R"([{"name":"Two"}])"},
                    {201, {}},
                    {200, R"([{"id":1},{"id":2},{"id":3}])"},
                    {status, status == 200 ? QByteArray(R"([{"id":1},{"id":2},{"id":3}])") : QByteArray()}};
        for (const auto &w : want) {
            const auto got = raw.read();
            QVERIFY2(got.status == w.status, got.head.constData());
            if (!w.body.isEmpty()) {
                QCOMPARE(got.body, w.body);
            }
        }
        if (closed) {
            QVERIFY(raw.closedByServer(5000));
            QVERIFY(raw.received().isEmpty()); // nothing after the last answer
        } else {
            raw.send(requestHead("GET", "/rest/v1/lb_projects?select=id&id=eq.3", client.anonKey, {asService}));
            const auto next = raw.read();
            QCOMPARE(next.status, 200);
            QCOMPARE(next.body, QByteArray(R"([{"id":3}])"));
        }
    }

    // Reads sent at once whose answers pass what the sockets hold: a client that takes its answers
    // slowly gets every one whole and in order (the socket takes them in parts), one that goes away
    // in the middle of its answers costs nothing, and neither holds up other clients meanwhile.
    void pipelinedAnswersToSlowAndVanishingClients() {
        TestClient &client = m_backend.client();
        const QByteArray svc = client.serviceKey;
        QCOMPARE(client.send("DELETE", "/rest/v1/lb_projects?id=gte.0", {}, svc).status, 204);
        const QString name(1000, QLatin1Char('n'));
        for (int batch = 0; batch < 5; ++batch) {
            QJsonArray rows;
            for (int i = 0; i < 50; ++i) {
                rows.append(QJsonObject{{"id", batch * 50 + i + 1}, {"name", name}, {"owner_id", userA}});
            }
            QCOMPARE(client.send("POST", "/rest/v1/lb_projects", QJsonDocument(rows).toJson(), svc).status, 201);
        }
        const QByteArray target = "/rest/v1/lb_projects?select=id,name&order=id";
        const Reply reference = client.get(QString::fromUtf8(target), svc);
        QCOMPARE(reference.status, 200);
        QVERIFY(reference.body.size() > 250 * 1000);
        constexpr int reads = 24; // several megabytes of answers
        QByteArray run;
        for (int i = 0; i < reads; ++i) {
            run += requestHead("GET", target, client.anonKey, {"Authorization: Bearer " + svc});
        }
        RawClient slow(m_backend.port());
        RawClient gone(m_backend.port());
        QVERIFY(slow.connected());
        QVERIFY(gone.connected());
        slow.send(run);
        gone.send(run);
        QVERIFY(gone.read().status == 200); // its answers are being sent
        gone.abort();
        // Others on either connection thread are answered while the slow client reads nothing.
        for (int i = 0; i < 4; ++i) {
            RawClient other(m_backend.port());
            QVERIFY(other.connected());
            other.send(requestHead("GET", "/rest/v1/lb_projects?select=id&id=eq.7", client.anonKey,
                                   {"Authorization: Bearer " + svc}));
            const auto got = other.read(5000);
            QCOMPARE(got.status, 200);
            QCOMPARE(got.body, QByteArray(R"([{"id":7}])"));
        }
        for (int i = 0; i < reads; ++i) {
            const auto got = slow.read();
            QCOMPARE(got.status, 200);
            QVERIFY2(got.body == reference.body, qPrintable(QStringLiteral("answer %1 of %2").arg(i + 1).arg(reads)));
        }
    }

    // While the database is away every signed-in request is answered 503 with its code, even one
    // whose token's session the gateway has never looked up (so it cannot tell who is calling),
    // and the gateway keeps serving; once the database is back the same requests succeed without
    // a restart.
    void databaseOutageIsAnsweredAndOutlived() {
        TestClient &client = m_backend.client();
        const QString email = "outage." + QUuid::createUuid().toString(QUuid::Id128).left(8) + "@example.com";
        Reply signup = client.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "correct horse"}});
        QCOMPARE(signup.status, 200);
        const QString userId = signup.object().value("user").toObject().value("id").toString();
        const QList<SignedInRequest> requests = signedInRequests(userId);
        // A session of its own for each request and for the realtime join, none of them used yet.
        QList<QByteArray> tokens;
        for (qsizetype i = 0; i <= requests.size(); ++i) {
            Reply signin = client.post("/auth/v1/token?grant_type=password",
                                       QJsonObject{{"email", email}, {"password", "correct horse"}});
            QCOMPARE(signin.status, 200);
            tokens.append(signin.object().value("access_token").toString().toUtf8());
        }
        auto sendAs = [&](const SignedInRequest &r, const QByteArray &token) {
            QList<QPair<QByteArray, QByteArray>> headers;
            if (!r.contentType.isEmpty()) {
                headers.append({"Content-Type", r.contentType});
            }
            return client.send(r.method, r.path, r.body, token, headers);
        };
        auto join = [&](QWebSocket &ws, const QByteArray &token) {
            QList<QJsonObject> replies;
            connect(&ws, &QWebSocket::textMessageReceived, this, [&](const QString &t) {
                const QJsonObject m = QJsonDocument::fromJson(t.toUtf8()).object();
                if (m.value("event").toString() == "phx_reply") {
                    replies.append(m.value("payload").toObject());
                }
            });
            ws.open(QUrl(QString(client.url).replace("http", "ws") +
                         "/realtime/v1/websocket?vsn=1.0.0&apikey=" + client.anonKey));
            if (!QTest::qWaitFor([&] { return ws.state() == QAbstractSocket::ConnectedState; }, 5000)) {
                return QJsonObject();
            }
            ws.sendTextMessage(QString::fromUtf8(
                QJsonDocument(joinFrame("realtime:outage", QString::fromUtf8(token))).toJson(QJsonDocument::Compact)));
            const bool replied = waitFor([&] { return !replies.isEmpty(); }, "the realtime join's reply", 5000);
            ws.disconnect(this);
            if (!replied) {
                return QJsonObject();
            }
            return replies.value(0);
        };

        localbase::Cluster cluster(m_backend.dataDir());
        cluster.stop();
        for (qsizetype i = 0; i < requests.size(); ++i) {
            const Reply r = sendAs(requests[i], tokens[i]);
            QVERIFY2(
                r.status == 503,
                qPrintable(QString("%1: %2 %3").arg(requests[i].kind).arg(r.status).arg(QString::fromUtf8(r.body))));
            const QJsonObject body = r.object();
            const QJsonValue code = body.contains("error_code") ? body.value("error_code") : body.value("code");
            QVERIFY2(code.toString() == "08006", requests[i].kind);
        }
        {
            QWebSocket ws;
            const QJsonObject reply = join(ws, tokens.last());
            QCOMPARE(reply.value("status").toString(), QString("error"));
            QCOMPARE(reply.value("response").toObject().value("code").toString(), QString("08006"));
        }
        QCOMPARE(client.get("/auth/v1/health").status, 503);
        cluster.start();

        for (qsizetype i = 0; i < requests.size(); ++i) {
            const Reply r = sendAs(requests[i], tokens[i]);
            QVERIFY2(
                r.status == requests[i].ok,
                qPrintable(QString("%1: %2 %3").arg(requests[i].kind).arg(r.status).arg(QString::fromUtf8(r.body))));
        }
        QWebSocket ws;
        QCOMPARE(join(ws, tokens.last()).value("status").toString(), QString("ok"));
    }

    // The postmaster killed outright under load from many clients: the gateway answers what it can
    // (503 while the database is away), and serves again within seconds of the cluster's return.
    void killedDatabaseUnderLoadIsOutlived() {
        TestClient &client = m_backend.client();
        Reply signup = client.post(
            "/auth/v1/signup",
            QJsonObject{{"email", "killed." + QUuid::createUuid().toString(QUuid::Id128).left(8) + "@example.com"},
                        {"password", "correct horse"}});
        QCOMPARE(signup.status, 200);
        const QByteArray token = signup.object().value("access_token").toString().toUtf8();
        const QByteArray userId = signup.object().value("user").toObject().value("id").toString().toUtf8();
        // Tokens of the same session the gateway has not seen yet, so that each sends it to the
        // database to ask whether the session still stands.
        QJsonObject claims =
            QJsonDocument::fromJson(QByteArray::fromBase64(token.split('.').value(1), QByteArray::Base64UrlEncoding))
                .object();
        QVERIFY(!claims.value("session_id").toString().isEmpty());
        std::atomic<int> minted{0};
        auto freshToken = [&] {
            QJsonObject c = claims;
            c.insert("n", ++minted);
            return localbase::signJwt(c, client.secret);
        };
        QFile pidFile(m_backend.dataDir() + "/pgdata/postmaster.pid");
        QVERIFY(pidFile.open(QIODevice::ReadOnly));
        const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
        QVERIFY(postmaster > 0);

        // Clients that each send signed-in reads and writes until told to stop, and at most a bounded
        // number of them.
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0};
        std::atomic<int> unanswered{0};
        std::vector<std::unique_ptr<QThread>> load;
        const quint16 port = m_backend.port();
        const QByteArray apikey = client.anonKey;
        for (int t = 0; t < 8; ++t) {
            load.emplace_back(QThread::create([&, t] {
                for (int i = 0; i < 50000 && !stop; ++i) {
                    RawClient c(port);
                    if (!c.connected()) {
                        ++unanswered;
                        continue;
                    }
                    const bool write = (i + t) % 3 == 0;
                    const QByteArray body = R"({"name":"load","owner_id":")" + userId + R"("})";
                    c.send(write
                               ? requestHead("POST", "/rest/v1/lb_projects", apikey,
                                             {"Authorization: Bearer " + freshToken(), "Content-Type: application/json",
                                              "Content-Length: " + QByteArray::number(body.size())}) +
                                     body
                               : requestHead("GET", "/rest/v1/lb_projects?select=id&limit=1", apikey,
                                             {"Authorization: Bearer " + token}));
                    (c.read(5000).status > 0 ? answered : unanswered)++;
                }
            }));
            load.back()->start();
        }
        // The load runs a while before the database goes.
        QTest::qWait(300);
        QCOMPARE(::kill(pid_t(postmaster), SIGKILL), 0);
        // The database is away a while; the gateway goes on answering through it.
        QTest::qWait(500);
        const int before = answered.load();
        // More answers arrive while the database is still away.
        QTest::qWait(500);
        QVERIFY2(answered.load() > before, "the gateway answers while the database is away");
        localbase::Cluster cluster(m_backend.dataDir());
        // The killed server's backends end on their own; the cluster starts once they have.
        bool started = false;
        for (int attempt = 0; attempt < 20 && !started; ++attempt) {
            try {
                cluster.start();
                started = true;
            } catch (const std::exception &) {
                // Paced between tries; the loop's own condition is what it waits for.
                QTest::qWait(500);
            }
        }
        QVERIFY(started);
        QElapsedTimer sinceStart;
        sinceStart.start();
        bool serving = false;
        while (!serving && sinceStart.elapsed() < 10000) {
            serving = client.get("/rest/v1/lb_projects?select=id&limit=1", token).status == 200 &&
                      client.post("/rest/v1/lb_projects",
                                  QJsonObject{{"name", "back"}, {"owner_id", QString::fromUtf8(userId)}}, token)
                              .status == 201;
            if (!serving) {
                // Paced between tries; the loop's own condition is what it waits for.
                QTest::qWait(200);
            }
        }
        stop = true;
        for (auto &t : load) {
            t->wait(30000);
        }
        QVERIFY2(serving, "serving again within seconds of the database's return");
        QVERIFY(answered.load() > 0);
    }

    // After PostgreSQL restarts every request is answered, change streams and schema notices come
    // back (each channel told to fetch again what it may have missed), and the health check tells
    // whether the database is there.
    void databaseRestarts() {
        TestClient &client = m_backend.client();
        const QByteArray svc = client.serviceKey;
        QCOMPARE(client.send("DELETE", "/rest/v1/lb_projects?id=gte.0", {}, svc).status, 204);
        // Every connection thread holds its database connections before the restart.
        auto burst = [&](int requests) {
            std::vector<std::unique_ptr<RawClient>> conns;
            for (int i = 0; i < 32; ++i) {
                conns.push_back(std::make_unique<RawClient>(m_backend.port()));
            }
            QMap<int, int> statuses;
            for (int i = 0; i < requests; ++i) {
                RawClient &c = *conns[size_t(i % 32)];
                c.send(requestHead("GET", "/rest/v1/lbq_items?select=id&limit=1", client.anonKey, {}));
                statuses[c.read().status]++;
            }
            return statuses;
        };
        QCOMPARE(burst(64).value(200), 64);

        QWebSocket ws;
        QList<QJsonObject> messages;
        connect(&ws, &QWebSocket::textMessageReceived, this,
                [&](const QString &t) { messages.append(QJsonDocument::fromJson(t.toUtf8()).object()); });
        ws.open(QUrl(QString(client.url).replace("http", "ws") +
                     "/realtime/v1/websocket?vsn=1.0.0&apikey=" + client.anonKey));
        QTRY_VERIFY_WITH_TIMEOUT(ws.state() == QAbstractSocket::ConnectedState, 5000);
        const QJsonObject join{
            {"topic", "realtime:restart"},
            {"event", "phx_join"},
            {"ref", "1"},
            {"join_ref", "1"},
            {"payload", QJsonObject{{"access_token", QString::fromUtf8(svc)},
                                    {"config", QJsonObject{{"postgres_changes",
                                                            QJsonArray{QJsonObject{{"event", "INSERT"},
                                                                                   {"schema", "public"},
                                                                                   {"table", "lb_projects"}}}}}}}}};
        ws.sendTextMessage(QString::fromUtf8(QJsonDocument(join).toJson(QJsonDocument::Compact)));
        QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 5000);

        localbase::Cluster cluster(m_backend.dataDir());
        cluster.stop();
        Reply health = client.get("/auth/v1/health");
        QCOMPARE(health.status, 503);
        QCOMPARE(health.object().value("database").toString(), QString("unavailable"));
        QCOMPARE(client.get("/rest/v1/lbq_items?select=id").status, 503);
        cluster.start();

        QCOMPARE(burst(100).value(200), 100);
        health = client.get("/auth/v1/health");
        QCOMPARE(health.status, 200);
        QCOMPARE(health.object().value("database").toString(), QString("ready"));

        // Changes committed while the listener was away are lost to it: the channel is told to fetch again.
        auto toldToRefetch = [&] {
            for (const QJsonObject &m : messages) {
                const QJsonObject payload = m.value("payload").toObject();
                if (m.value("event").toString() == "system" && m.value("topic").toString() == "realtime:restart" &&
                    payload.value("refetch").toBool() && payload.value("status").toString() == "ok") {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(toldToRefetch(), 15000);

        messages.clear();
        auto sawInsert = [&] {
            for (const QJsonObject &m : messages) {
                if (m.value("event").toString() == "postgres_changes") {
                    return true;
                }
            }
            return false;
        };
        // The listener comes back on its own; each try inserts another row until one is seen.
        for (int i = 0; i < 40 && !sawInsert(); ++i) {
            const QJsonObject row{{"name", "after restart"}, {"is_public", true}};
            QCOMPARE(client.post("/rest/v1/lb_projects", row, svc).status, 201);
            // Paced between tries; the loop's own condition is what it waits for.
            QTest::qWait(250);
        }
        QVERIFY(sawInsert());

        // A table created after the restart is known through the schema notice.
        QProcess psql;
        const QString bin = localbase::pgBinDir() + "/psql";
        const QStringList psqlArgs{"-h", m_backend.dataDir() + "/run",
                                   "-U", "postgres",
                                   "-d", "postgres",
                                   "-v", "ON_ERROR_STOP=1",
                                   "-c", "create table public.lbq_late (id int primary key)"};
        if (localbase::runningAsRoot()) {
            psql.start("runuser", QStringList{"-u", "postgres", "--", bin} + psqlArgs);
        } else {
            psql.start(bin, psqlArgs);
        }
        QVERIFY(psql.waitForFinished(30000));
        QVERIFY2(psql.exitCode() == 0, psql.readAllStandardError().constData());
        QTRY_COMPARE_WITH_TIMEOUT(client.get("/rest/v1/lbq_late?select=id").status, 200, 5000);
    }
};

PELLORIN_TEST_GUILESS_MAIN(FaultTest)
#include "fault_test.moc"
