/*
 * Works on the event loop of the thread that made it, so nothing is accepted or answered until
 * that loop runs. Each new connection is looked at before it is read: a websocket upgrade is
 * passed on to the websocket server, and anything else collects in a buffer from which onData cuts
 * whole requests. HTTP and realtime clients thus share one port. What arrives is recorded before
 * the test's handler or hook sees it, and the records are kept for the life of the peer.
 */
#pragma once

// A scripted HTTP peer on a loopback port: each request is parsed and handed to the test's handler,
// which answers, hangs (never answers) or drops the connection. Clearer than a real service for
// time-outs, lost connections and exact protocol bytes.

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <memory>

struct PeerRequest {
    QByteArray method;
    QByteArray target;                    // path and query exactly as sent
    QMap<QByteArray, QByteArray> headers; // lower-case names
    QByteArray body;

    // The path is percent-decoded and has no query: "/files/a%20b?x=1" gives "/files/a b". Compare
    // target when the exact bytes matter.
    QString path() const { return QUrl::fromEncoded(target).path(); }
    QUrlQuery query() const { return QUrlQuery(QUrl::fromEncoded(target)); }
    // A body that is not a JSON object gives an empty object and no error.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

struct PeerReply {
    // The factories below fill this struct by position, so the order kind, status, body, headers
    // must not change without them.
    enum class Kind { Answer, Hang, Drop } kind = Kind::Answer;
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static PeerReply json(int status, const QJsonObject &object) {
        return {Kind::Answer,
                status,
                QJsonDocument(object).toJson(QJsonDocument::Compact),
                {{"Content-Type", "application/json"}}};
    }
    // The body goes out as it is, so a test can send broken JSON that is still labelled as JSON.
    static PeerReply raw(int status, QByteArray body, QByteArray contentType = "application/json") {
        return {Kind::Answer, status, std::move(body), {{"Content-Type", contentType}}};
    }
    // The status of 0 is never sent: onData acts on the kind before it writes anything.
    static PeerReply hang() { return {Kind::Hang, 0, {}, {}}; }
    static PeerReply drop() { return {Kind::Drop, 0, {}, {}}; }
};

class FakePeer {
public:
    using Handler = std::function<PeerReply(const PeerRequest &)>;

    explicit FakePeer(Handler handler)
        : m_handler(std::move(handler)), m_sockets("fake", QWebSocketServer::NonSecureMode) {
        // Port 0 lets the system choose a free port, which url() then reports, so peers can run
        // side by side.
        m_server.listen(QHostAddress::LocalHost, 0);
        // This server never listens itself; its connections come only from the handleConnection
        // call below.
        QObject::connect(&m_sockets, &QWebSocketServer::newConnection, &m_server, [this] {
            while (QWebSocket *socket = m_sockets.nextPendingConnection()) {
                m_realtime.append(socket);
                QObject::connect(socket, &QWebSocket::textMessageReceived, socket, [this, socket](const QString &text) {
                    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
                    m_messages.append(message);
                    if (m_onMessage) {
                        m_onMessage(socket, message);
                    }
                });
                QObject::connect(socket, &QWebSocket::disconnected, socket, [this, socket] {
                    // Taken off the list before the deletion is scheduled, so realtimeSockets()
                    // does not hand out a socket that is about to go.
                    m_realtime.removeAll(socket);
                    socket->deleteLater();
                });
            }
        });
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // One buffer for each connection, kept alive by the readyRead handler that
                // captures it, so a request split over several reads can be put together.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                    // Counts plain HTTP connections only, since an upgraded socket loses this
                    // handler.
                    ++m_disconnects;
                    socket->deleteLater();
                });
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    // A websocket upgrade goes to the realtime side with its handshake unread.
                    if (buffer->isEmpty() && socket->peek(4096).toLower().contains("upgrade: websocket")) {
                        // Removes both handlers of this socket: from here on its bytes belong to
                        // the websocket side, and reading them here would spoil the handshake.
                        socket->disconnect(socket, nullptr, nullptr, nullptr);
                        // The handler just removed also deleted the socket, so that part is
                        // connected again, without the count.
                        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                        m_sockets.handleConnection(socket);
                        return;
                    }
                    onData(socket, *buffer);
                });
            }
        });
    }

    // Sockets still open are closed with the servers; their handlers must not run into a half-destroyed peer.
    ~FakePeer() {
        // Members die in reverse order of declaration, so the lists and the counter are gone
        // before the two servers close their sockets. A disconnected signal sent at that point
        // would make the lambdas write to destroyed members.
        for (QWebSocket *socket : std::as_const(m_realtime)) {
            socket->disconnect();
        }
        // Sockets from nextPendingConnection are children of their server, so this reaches every
        // HTTP connection still open.
        for (QObject *child : m_server.children()) {
            child->disconnect();
        }
        for (QObject *child : m_sockets.children()) {
            child->disconnect();
        }
        m_sockets.disconnect();
        m_server.disconnect();
    }

    QUrl url() const { return QUrl("http://127.0.0.1:" + QString::number(m_server.serverPort())); }
    const QList<PeerRequest> &requests() const { return m_requests; }
    int disconnects() const { return m_disconnects; }
    // Takes effect with the next request, on connections already open too.
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Realtime: every message the clients sent, the open sockets, and a hook to answer them.
    using MessageHandler = std::function<void(QWebSocket *, const QJsonObject &)>;
    void onRealtimeMessage(MessageHandler handler) { m_onMessage = std::move(handler); }
    const QList<QJsonObject> &realtimeMessages() const { return m_messages; }
    QList<QJsonObject> realtimeMessages(const QString &event) const {
        QList<QJsonObject> found;
        for (const QJsonObject &message : m_messages) {
            if (message.value("event").toString() == event) {
                found << message;
            }
        }
        return found;
    }
    QList<QWebSocket *> realtimeSockets() const { return m_realtime; }
    static void send(QWebSocket *socket, const QJsonObject &message) {
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    }

private:
    // Runs on each arrival of data and loops, because one read may bring half a request or several
    // at once. Bytes that do not yet make a whole request stay in the buffer for the next call.
    void onData(QTcpSocket *socket, QByteArray &buffer) {
        buffer.append(socket->readAll());
        for (;;) {
            const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
            if (headerEnd < 0) {
                return;
            }
            PeerRequest request;
            // Splitting at the line feed leaves a carriage return on the lines, which trimmed()
            // takes off.
            const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
            const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
            // value() gives an empty array for a missing part, so a short request line does not
            // read out of range.
            request.method = requestLine.value(0);
            request.target = requestLine.value(1);
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0) {
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
                }
            }
            // Without the header this is 0, and the request ends at the blank line.
            const qsizetype length = request.headers.value("content-length").toLongLong();
            // With the blank line found at 60 and a length of 10, 74 bytes are needed. With 70 the
            // method returns, and the headers are parsed again when more arrives.
            if (buffer.size() < headerEnd + 4 + length) {
                return;
            }
            request.body = buffer.mid(headerEnd + 4, length);
            buffer.remove(0, headerEnd + 4 + length);
            m_requests.append(request);
            const PeerReply reply = m_handler(request);
            if (reply.kind == PeerReply::Kind::Hang) {
                // The connection stays open, and a later request on it still reaches the handler.
                continue;
            }
            if (reply.kind == PeerReply::Kind::Drop) {
                // Closes at once without a reply, which also raises the disconnect count.
                socket->abort();
                return;
            }
            QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n";
            for (const auto &[name, value] : reply.headers) {
                out += name + ": " + value + "\r\n";
            }
            // The length is taken from the body itself, so the client knows where the reply ends
            // and can use the connection again.
            out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" + reply.body;
            socket->write(out);
        }
    }

    QTcpServer m_server;
    Handler m_handler;
    QWebSocketServer m_sockets;
    // Not owned: the sockets belong to m_sockets, and the disconnected handler takes them off this
    // list.
    QList<QWebSocket *> m_realtime;
    QList<QJsonObject> m_messages;
    MessageHandler m_onMessage;
    QList<PeerRequest> m_requests;
    int m_disconnects = 0;
};
