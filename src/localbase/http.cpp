#include "http.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>
#include <QSet>

#include <algorithm>
#include <chrono>

Q_LOGGING_CATEGORY(lcHttp, "localbase.http", QtInfoMsg)

namespace localbase {

void HttpResponse::setHeader(const QByteArray &name, const QByteArray &value) {
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

HttpResponse HttpResponse::json(int status, const QByteArray &body) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.setHeader("Content-Type", "application/json; charset=utf-8");
    return r;
}

QByteArray statusText(int s) {
    switch (s) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 300: return "Multiple Choices";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 507: return "Insufficient Storage";
    default: return "Status";
    }
}

qint64 monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray percentDecode(const QByteArray &in) { return QByteArray::fromPercentEncoding(in); }

QList<QPair<QString, QString>> parseQuery(const QByteArray &query) {
    QList<QPair<QString, QString>> out;
    for (const QByteArray &part : query.split('&')) {
        if (part.isEmpty()) {
            continue;
        }
        const auto eq = part.indexOf('=');
        QByteArray k = eq < 0 ? part : part.left(eq);
        QByteArray v = eq < 0 ? QByteArray() : part.mid(eq + 1);
        k.replace('+', ' ');
        v.replace('+', ' ');
        out.append({QString::fromUtf8(percentDecode(k)), QString::fromUtf8(percentDecode(v))});
    }
    return out;
}

namespace {

class Connection;

// Whether a request head carries "Upgrade: websocket" (the name and the value in any case).
bool asksForWebSocket(QByteArrayView head) {
    for (qsizetype at = head.indexOf("\r\n"); at >= 0;) {
        const qsizetype start = at + 2;
        const qsizetype next = head.indexOf("\r\n", start);
        const QByteArrayView line = head.sliced(start, (next < 0 ? head.size() : next) - start);
        if (line.size() > 8 && line.first(8).compare("upgrade:", Qt::CaseInsensitive) == 0) {
            return line.sliced(8).trimmed().compare("websocket", Qt::CaseInsensitive) == 0;
        }
        at = next;
    }
    return false;
}

// The method in upper case; the usual ones are shared, not written anew for every request.
QByteArray methodName(QByteArrayView written) {
    static const QByteArray known[] = {QByteArrayLiteral("GET"),   QByteArrayLiteral("POST"),
                                       QByteArrayLiteral("PATCH"), QByteArrayLiteral("DELETE"),
                                       QByteArrayLiteral("PUT"),   QByteArrayLiteral("HEAD"),
                                       QByteArrayLiteral("OPTIONS")};
    for (const QByteArray &method : known) {
        if (written == method) {
            return method;
        }
    }
    return written.toByteArray().toUpper();
}

// The connections of one thread and the one timer that looks at their deadlines: a deadline is a
// number a request sets and clears, where a timer of its own would be registered anew each time.
class Deadlines : public QObject {
public:
    explicit Deadlines(int intervalMs) : m_timer(new QTimer(this)) {
        m_timer->setInterval(intervalMs);
        connect(m_timer, &QTimer::timeout, this, &Deadlines::sweep);
    }
    void add(Connection *c) {
        m_connections.insert(c);
        if (!m_timer->isActive()) {
            m_timer->start();
        }
    }
    void remove(Connection *c) {
        m_connections.remove(c);
        if (m_connections.isEmpty()) {
            m_timer->stop();
        }
    }

private:
    void sweep();
    QTimer *m_timer;
    QSet<Connection *> m_connections;
};

// What a connection shares with its server.
struct ServerContext {
    const HttpHandler *handler;
    const UpgradeHandler *upgrade;
    const BodyPolicy *bodyPolicy;
    const HttpLimits *limits;
    std::atomic<int> *connections;
    Deadlines *deadlines; // of the connection's thread
};

QByteArray serialise(const HttpResponse &r, bool keepAlive) {
    const QByteArray reason = statusText(r.status);
    const QByteArray length = QByteArray::number(r.body.size());
    qsizetype size = 64 + reason.size() + length.size() + (r.omitBody ? 0 : r.body.size());
    bool hasLength = false;
    for (const auto &h : r.headers) {
        size += h.first.size() + h.second.size() + 4;
        hasLength = hasLength || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    QByteArray out;
    out.reserve(size);
    const char status[4] = {char('0' + r.status / 100 % 10), char('0' + r.status / 10 % 10), char('0' + r.status % 10),
                            ' '};
    out.append("HTTP/1.1 ", 9).append(status, 4).append(reason).append("\r\n", 2);
    for (const auto &h : r.headers) {
        out.append(h.first).append(": ", 2).append(h.second).append("\r\n", 2);
    }
    if (!hasLength) {
        out.append("Content-Length: ", 16).append(length).append("\r\n", 2);
    }
    out.append(keepAlive ? QByteArrayView("Connection: keep-alive\r\n\r\n")
                         : QByteArrayView("Connection: close\r\n\r\n"));
    if (!r.omitBody) {
        out.append(r.body);
    }
    return out;
}

// One client connection: parses requests in order and answers them in order.
class Connection : public QObject {
public:
    Connection(QTcpSocket *s, const ServerContext &ctx) : QObject(s), m_socket(s), m_ctx(ctx) {
        m_ctx.connections->fetch_add(1);
        m_peer = s->peerAddress().toString().toUtf8();
        connect(s, &QTcpSocket::readyRead, this, &Connection::onReadable);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        m_ctx.deadlines->add(this);
        armDeadline(m_ctx.limits->idleTimeoutMs);
    }
    ~Connection() override {
        m_ctx.deadlines->remove(this);
        m_ctx.connections->fetch_sub(1);
    }

    // Called by the thread's deadlines once the current one has passed.
    void deadlinePassed(qint64 now) {
        if (m_deadline > 0 && now >= m_deadline) {
            m_deadline = 0;
            onTimeout();
        }
    }

private:
    void fail(int status, const QByteArray &msg) {
        fail(HttpResponse::json(status, R"({"message":")" + msg + R"("})"));
    }
    void armDeadline(int ms) { m_deadline = monotonicMs() + ms; }

    void fail(HttpResponse r) {
        m_deadline = 0;
        m_closing = true;
        r.setHeader("Connection", "close");
        m_socket->write(serialise(r, false));
        m_socket->disconnectFromHost();
    }

    // A request that has begun must finish its head in time; a connection with nothing to do is
    // closed when it has been idle for long; a body that stalls is given up.
    void onTimeout() {
        if (m_busy || !m_socket || m_closing) {
            return;
        }
        if (m_started) {
            fail(408, "Request timeout");
            return;
        }
        m_closing = true;
        m_socket->disconnectFromHost();
    }

    void beginRequest() {
        if (!m_started) {
            m_started = true;
            armDeadline(m_ctx.limits->headerTimeoutMs);
        }
    }

    void onReadable() {
        if (m_busy || m_closing) {
            return; // the next request is read once the current one is answered
        }
        if (m_socket->bytesAvailable() > 0) {
            beginRequest();
        }
        // Peek at a new request's head first: an upgrade request must stay in the socket for the
        // websocket handshake. Once the head is read, the body is read as it comes.
        if (!m_headerDone && m_buffer.isEmpty() && *m_ctx.upgrade) {
            char peeked[8192];
            const qint64 n = std::max<qint64>(0, m_socket->peek(peeked, sizeof peeked));
            const QByteArrayView head(peeked, n);
            const auto end = head.indexOf("\r\n\r\n");
            if (end < 0 && n < qint64(sizeof peeked)) {
                return;
            }
            if (end > 0 && asksForWebSocket(head.first(end))) {
                handOver(head.toByteArray());
                return;
            }
        }
        m_buffer += m_socket->readAll();
        if (m_headerDone) {
            armDeadline(m_ctx.limits->idleTimeoutMs); // the body made progress
        }
        tryParse();
    }

    void handOver(const QByteArray &head) {
        const auto lineEnd = head.indexOf("\r\n");
        const auto parts = head.left(lineEnd).split(' ');
        const QByteArray path = parts.value(1);
        m_deadline = 0;
        disconnect(m_socket, nullptr, this, nullptr);
        disconnect(m_socket, &QTcpSocket::disconnected, m_socket, &QObject::deleteLater);
        setParent(nullptr);
        deleteLater();
        // The websocket side lives on the main thread.
        QTcpSocket *s = m_socket;
        s->moveToThread(qApp->thread());
        UpgradeHandler upgrade = *m_ctx.upgrade;
        QMetaObject::invokeMethod(
            qApp, [s, upgrade, path] { upgrade(s, path); }, Qt::QueuedConnection);
    }

    bool parseHead() {
        const auto end = m_buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_buffer.size() > 64 * 1024) {
                fail(431, "Request header fields too large");
            }
            return false;
        }
        // Read in place; the head leaves the buffer once it is taken apart.
        const QByteArrayView head(m_buffer.constData(), end);
        const qsizetype firstEnd = head.indexOf('\n');
        const QByteArrayView requestLine = (firstEnd < 0 ? head : head.first(firstEnd)).trimmed();
        const qsizetype methodEnd = requestLine.indexOf(' ');
        const qsizetype versionStart = requestLine.lastIndexOf(' ') + 1;
        // Method, target and version, one space apart.
        const bool threeParts = methodEnd > 0 && versionStart - 1 > methodEnd && versionStart < requestLine.size();
        const QByteArrayView target =
            threeParts ? requestLine.sliced(methodEnd + 1, versionStart - methodEnd - 2) : QByteArrayView();
        if (target.isEmpty() || target.contains(' ')) {
            m_buffer.remove(0, end + 4);
            fail(400, "Malformed request line");
            return false;
        }
        m_req = HttpRequest();
        m_req.peer = m_peer;
        m_req.method = methodName(requestLine.first(methodEnd));
        const auto q = target.indexOf('?');
        const QByteArrayView rawPath = q < 0 ? target : target.first(q);
        m_req.path = rawPath.contains('%') ? percentDecode(rawPath.toByteArray()) : rawPath.toByteArray();
        m_req.query = q < 0 ? QByteArray() : target.sliced(q + 1).toByteArray();
        m_keepAlive = requestLine.sliced(versionStart) == "HTTP/1.1";
        m_req.headers.reserve(16);
        for (qsizetype at = firstEnd; at >= 0;) {
            const qsizetype next = head.indexOf('\n', at + 1);
            const QByteArrayView line = head.sliced(at + 1, (next < 0 ? head.size() : next) - at - 1);
            at = next;
            const auto colon = line.indexOf(':');
            if (colon <= 0) {
                continue;
            }
            QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
            const QByteArrayView value = line.sliced(colon + 1).trimmed();
            const auto it = m_req.headers.find(name);
            if (it != m_req.headers.end()) {
                *it += ", ";
                *it += value;
            } else {
                m_req.headers.insert(std::move(name), value.toByteArray());
            }
        }
        m_buffer.remove(0, end + 4);
        const QByteArray conn = m_req.header("connection").toLower();
        if (conn.contains("close")) {
            m_keepAlive = false;
        }
        if (conn.contains("keep-alive")) {
            m_keepAlive = true;
        }
        m_chunked = m_req.header("transfer-encoding").toLower().contains("chunked");
        bool okLen = true;
        m_contentLength =
            m_req.headers.contains("content-length") ? m_req.header("content-length").toLongLong(&okLen) : 0;
        if (!okLen || m_contentLength < 0) {
            fail(400, "Bad Content-Length");
            return false;
        }
        m_plan = *m_ctx.bodyPolicy ? (*m_ctx.bodyPolicy)(m_req) : BodyPlan{};
        if (m_plan.maxBytes <= 0) {
            m_plan.maxBytes = 1024 * 1024;
        }
        if (m_contentLength > m_plan.maxBytes) {
            fail(tooLarge());
            return false;
        }
        if (m_plan.toFile && (m_chunked || m_contentLength > 0)) {
            auto file = std::make_shared<QTemporaryFile>(m_ctx.limits->spoolDir + "/body-XXXXXX");
            if (!file->open()) {
                fail(507, "The request body cannot be stored");
                return false;
            }
            m_req.bodyFile = std::move(file);
        }
        m_headerDone = true;
        armDeadline(m_ctx.limits->idleTimeoutMs);
        const bool moreToCome = m_chunked || m_buffer.size() < m_contentLength;
        if (moreToCome && m_req.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
        return true;
    }

    HttpResponse tooLarge() const {
        return m_plan.tooLarge.status >= 400 ? m_plan.tooLarge
                                             : HttpResponse::json(413, R"({"message":"Payload too large"})");
    }

    // Appends body bytes to memory or to the body's file.
    bool takeBody(const char *data, qint64 n) {
        if (m_req.bodySize + n > m_plan.maxBytes) {
            fail(tooLarge());
            return false;
        }
        if (m_req.bodyFile) {
            if (m_req.bodyFile->write(data, n) != n) {
                fail(507, "The request body cannot be stored");
                return false;
            }
        } else {
            m_req.body.append(data, n);
        }
        m_req.bodySize += n;
        return true;
    }

    void tryParse() {
        if (m_busy || !m_socket || m_closing) {
            return;
        }
        if (!m_headerDone && !parseHead()) {
            return;
        }
        if (m_chunked) {
            // Decode whole chunks as they arrive.
            for (;;) {
                const auto lineEnd = m_buffer.indexOf("\r\n");
                if (lineEnd < 0) {
                    return;
                }
                bool ok = false;
                const qint64 size = m_buffer.left(lineEnd).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) {
                    return fail(400, "Bad chunk");
                }
                if (size > m_plan.maxBytes) {
                    return fail(tooLarge());
                }
                if (size == 0) {
                    const auto trailerEnd = m_buffer.indexOf("\r\n\r\n", lineEnd);
                    if (trailerEnd < 0 && m_buffer.indexOf("\r\n", lineEnd + 2) != lineEnd + 2) {
                        return;
                    }
                    m_buffer.remove(0, trailerEnd >= 0 ? trailerEnd + 4 : lineEnd + 4);
                    break;
                }
                if (m_buffer.size() < lineEnd + 2 + size + 2) {
                    return;
                }
                if (!takeBody(m_buffer.constData() + lineEnd + 2, size)) {
                    return;
                }
                m_buffer.remove(0, lineEnd + 2 + size + 2);
            }
        } else {
            // A body going to a file is written as it comes; one kept in memory is taken whole.
            const qint64 missing = m_contentLength - m_req.bodySize;
            const qint64 n = std::min<qint64>(missing, m_buffer.size());
            if (n > 0 && (m_req.bodyFile || n == missing)) {
                if (!takeBody(m_buffer.constData(), n)) {
                    return;
                }
                m_buffer.remove(0, n);
            }
            if (m_req.bodySize < m_contentLength) {
                return;
            }
        }
        if (m_req.bodyFile && (!m_req.bodyFile->flush() || !m_req.bodyFile->seek(0))) {
            return fail(507, "The request body cannot be stored");
        }
        m_headerDone = false;
        dispatch();
    }

    void dispatch() {
        m_busy = true;
        m_deadline = 0;
        HttpRequest req = std::move(m_req);
        m_req = HttpRequest();
        qCDebug(lcHttp).noquote() << req.method << QString::fromUtf8(req.path);
        HttpResponse resp;
        try {
            resp = (*m_ctx.handler)(req);
        } catch (const std::exception &) {
            resp = HttpResponse::json(500, R"({"message":"Internal error"})");
        }
        if (req.method == "HEAD") {
            resp.omitBody = true;
        }
        finished(resp);
    }

    void finished(const HttpResponse &resp) {
        m_busy = false;
        m_started = false;
        if (!m_socket) {
            return;
        }
        m_socket->write(serialise(resp, m_keepAlive));
        m_socket->flush(); // now, not on the next turn of the event loop
        if (!m_keepAlive) {
            m_closing = true;
            m_socket->disconnectFromHost();
            return;
        }
        armDeadline(m_ctx.limits->idleTimeoutMs);
        if (m_socket->bytesAvailable() > 0 || !m_buffer.isEmpty()) {
            beginRequest();
            m_buffer += m_socket->readAll();
            tryParse();
        }
    }

    QPointer<QTcpSocket> m_socket;
    ServerContext m_ctx;
    QByteArray m_peer;     // the client's address, the same for every request of the connection
    qint64 m_deadline = 0; // monotonic ms of the head, body or idle timeout; 0 for none
    QByteArray m_buffer;
    HttpRequest m_req;
    BodyPlan m_plan;
    bool m_started = false; // bytes of a request have arrived
    bool m_headerDone = false;
    bool m_chunked = false;
    bool m_busy = false;
    bool m_closing = false;
    bool m_keepAlive = true;
    qint64 m_contentLength = 0;
};

void Deadlines::sweep() {
    const qint64 now = monotonicMs();
    // A timeout may end a connection: the set is walked as it was.
    const QList<Connection *> connections(m_connections.cbegin(), m_connections.cend());
    for (Connection *c : connections) {
        if (m_connections.contains(c)) {
            c->deadlinePassed(now);
        }
    }
}

} // namespace

class HttpServer::Listener : public QTcpServer {
public:
    explicit Listener(HttpServer *owner) : m_owner(owner) { }

protected:
    void incomingConnection(qintptr fd) override { m_owner->onIncoming(fd); }

private:
    HttpServer *m_owner;
};

HttpServer::HttpServer(HttpHandler handler, BodyPolicy bodyPolicy, HttpLimits limits, int ioThreads, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_bodyPolicy(std::move(bodyPolicy)), m_limits(std::move(limits)),
      m_server(std::make_unique<Listener>(this)) {
    for (int i = 0; i < std::max(1, ioThreads); ++i) {
        auto *t = new QThread;
        t->setObjectName(QStringLiteral("http-%1").arg(i));
        // Deadlines are looked at several times within the shortest timeout.
        auto *ctx = new Deadlines(std::clamp(std::min(m_limits.headerTimeoutMs, m_limits.idleTimeoutMs) / 8, 10, 500));
        ctx->moveToThread(t);
        QObject::connect(t, &QThread::finished, ctx, &QObject::deleteLater);
        t->start();
        m_threads.append(t);
        m_contexts.append(ctx);
    }
}

HttpServer::~HttpServer() {
    m_server->close();
    for (QThread *t : m_threads) {
        t->quit();
        t->wait(5000);
        delete t;
    }
}

bool HttpServer::listen(quint16 port) { return m_server->listen(QHostAddress::LocalHost, port); }
quint16 HttpServer::port() const { return m_server->serverPort(); }
QString HttpServer::errorString() const { return m_server->errorString(); }

void HttpServer::onIncoming(qintptr fd) {
    auto *ctx = static_cast<Deadlines *>(m_contexts[m_next]);
    m_next = (m_next + 1) % m_contexts.size();
    const ServerContext shared{&m_handler, &m_upgrade, &m_bodyPolicy, &m_limits, &m_connections, ctx};
    QMetaObject::invokeMethod(
        ctx,
        [fd, shared] {
            auto *s = new QTcpSocket;
            if (!s->setSocketDescriptor(fd)) {
                delete s;
                return;
            }
            if (shared.connections->load() >= shared.limits->maxConnections) {
                // Over the cap: a short answer, then the connection is closed without reading it.
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                HttpResponse busy = HttpResponse::json(503, R"({"message":"Too many connections"})");
                busy.setHeader("Retry-After", "1");
                s->write(serialise(busy, false));
                s->disconnectFromHost();
                return;
            }
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            new Connection(s, shared);
        },
        Qt::QueuedConnection);
}

} // namespace localbase
