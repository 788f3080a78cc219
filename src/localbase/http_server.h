#pragma once
// A small HTTP/1.1 server: keep-alive, Content-Length and chunked bodies, `Expect: 100-continue`,
// handlers run on a pool of connection threads (each waits on its sockets with epoll) so a slow
// statement never stalls the others;
// websocket upgrades are handed over untouched. Requests are read by Boost.Beast's parser, and a head
// it would let pass but that another server could read otherwise (bare CR or LF, control characters,
// folded lines, a space before a colon, an unknown transfer coding, Content-Length beside chunked)
// is refused. It guards itself: a connection's first byte and every request head must arrive in
// time, idle connections are closed, connections are capped in all and per client address (a full
// server closes its longest idle connection to make room), a body's size is checked from its
// Content-Length and its caller may be refused from the head before it is read, the bodies held in
// memory share one budget, and large bodies are streamed to a file.

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;
class QTemporaryFile;

namespace localbase {

class ClientLedger;

struct HttpRequest {
    QByteArray method;
    QByteArray path;                          // decoded path, without the query
    QByteArray query;                         // raw query text, still percent-encoded
    QHash<QByteArray, QByteArray> headers;    // names lower-cased
    QByteArray body;                          // empty when the body went to a file
    std::shared_ptr<QTemporaryFile> bodyFile; // the streamed body, removed with the last copy of the request
    qint64 bodySize = 0;
    QByteArray peer; // the client's address
    // Looked up by a name written in place (a literal): no copy of the name is made for the lookup.
    QByteArray header(QByteArrayView name) const { return headers.value(rawName(name)); }
    bool hasHeader(QByteArrayView name) const { return headers.contains(rawName(name)); }

private:
    static QByteArray rawName(QByteArrayView name) { return QByteArray::fromRawData(name.data(), name.size()); }
};

struct HttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    bool omitBody = false; // HEAD

    void setHeader(const QByteArray &name, const QByteArray &value);
    static HttpResponse json(int status, const QByteArray &body);
};

using HttpHandler = std::function<HttpResponse(const HttpRequest &)>;

// The work a request leaves to its connection thread, which runs it together with that of the other
// requests ready at the same moment (one database round trip for all of them, the reads a client
// pipelined on one connection among them) and then answers each with its `response` (a
// connection's answers in the order asked, together in one send).
class DeferredWork {
public:
    virtual ~DeferredWork() = default;
    HttpResponse response;
};
// Where the handler answers a request that is not left to its connection thread's round.
enum class AnswerLane {
    ConnectionThread, // at once, on the connection thread
    Shared,           // on a thread of the server's own, so a slow answer holds up no other client
    Anonymous,        // the same, on threads kept for callers with only the publishable key
};
struct HttpDeferral {
    // The request's work, or null when the handler answers it at once.
    std::function<std::unique_ptr<DeferredWork>(const HttpRequest &)> take;
    // Runs the work of one round and fills every response.
    std::function<void(const std::vector<DeferredWork *> &)> run;
    // The lane of a request `take` left to the handler; unset, every one is answered on its
    // connection thread.
    std::function<AnswerLane(const HttpRequest &)> lane;
};

// How the body of a request is taken, decided from its head alone.
struct BodyPlan {
    qint64 maxBytes = 0;
    bool toFile = false;   // streamed to a temporary file instead of memory
    HttpResponse tooLarge; // the answer when the body is larger than maxBytes
    // When its status is set (4xx): the answer to a request with a body, given without reading the
    // body (the caller is refused from its head); the connection is then closed.
    HttpResponse refusal = refusedNothing();
    static HttpResponse refusedNothing() {
        HttpResponse r;
        r.status = 0;
        return r;
    }
};
using BodyPolicy = std::function<BodyPlan(const HttpRequest &head)>;

struct HttpLimits {
    int headerTimeoutMs = 10000;      // from a request's first byte to the end of its head
    int idleTimeoutMs = 60000;        // a kept-alive connection waiting for a request, or a body that stalls
    int maxConnections = 1000;        // when full, the longest idle connection is closed, or a new one is answered 503
    int maxConnectionsPerPeer = 1000; // the same for the connections of one client address
    // Heads in progress of one client address; a new connection of a client with as many closes the
    // oldest of them (on its connection thread).
    int maxHeadsPerPeer = 32;
    // A head slower than this after its first second is closed with 408; 0 for no least rate.
    qint64 minHeadBytesPerSecond = 128;
    // Request bodies held in memory on all connections together; a body that would pass it (or
    // grow past a quarter of it, at most 64 KiB) goes on in a file and is read back when whole.
    qint64 maxBodyMemory = 64LL * 1024 * 1024;
    QString spoolDir; // where bodies planned to a file are written
};
// Takes over a socket whose buffered bytes still hold the upgrade request.
using UpgradeHandler = std::function<void(QTcpSocket *, const QByteArray &target)>;

class HttpServer : public QObject {
    Q_OBJECT
public:
    // Connections are spread over `ioThreads` threads; each answers its requests itself, so a
    // request never waits for a busy main thread.
    HttpServer(HttpHandler handler, BodyPolicy bodyPolicy, HttpLimits limits, int ioThreads, QObject *parent = nullptr);
    ~HttpServer() override;
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;
    QAbstractSocket::SocketError serverError() const;
    // Called on the server's own thread with the socket moved there.
    void setUpgradeHandler(UpgradeHandler h) { m_upgrade = std::move(h); }
    // Set before listening.
    void setDeferral(HttpDeferral d) { m_deferral = std::move(d); }

private:
    class Listener;
    struct Workers;
    void onIncoming(qintptr fd);
    HttpHandler m_handler;
    UpgradeHandler m_upgrade;
    HttpDeferral m_deferral;
    BodyPolicy m_bodyPolicy;
    HttpLimits m_limits;
    std::atomic<int> m_connections{0};
    std::atomic<qint64> m_bodyMemory{0};
    std::unique_ptr<ClientLedger> m_peers; // outlives the connections
    std::unique_ptr<Listener> m_server;
    std::unique_ptr<Workers> m_workers;
    int m_next = 0;
};

QByteArray statusText(int status);
// Milliseconds of a clock that only moves forward.
qint64 monotonicMs();
QByteArray percentDecode(const QByteArray &in);
// Query parameters in order, keys and values decoded ('+' is a space).
QList<QPair<QString, QString>> parseQuery(const QByteArray &query);

} // namespace localbase
