#include "http.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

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
    static const QByteArray known[] = {
        QByteArrayLiteral("GET"), QByteArrayLiteral("POST"), QByteArrayLiteral("PATCH"),  QByteArrayLiteral("DELETE"),
        QByteArrayLiteral("PUT"), QByteArrayLiteral("HEAD"), QByteArrayLiteral("OPTIONS")};
    for (const QByteArray &method : known) {
        if (written == method) {
            return method;
        }
    }
    return written.toByteArray().toUpper();
}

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

class Worker;
// The socket leaves its worker's thread (handed to the websocket side) without being closed.
void forgetSocket(Worker &worker, int fd);

// What a connection shares with its server.
struct ServerContext {
    const HttpHandler *handler;
    const UpgradeHandler *upgrade;
    const HttpDeferral *deferral;
    const BodyPolicy *bodyPolicy;
    const HttpLimits *limits;
    std::atomic<int> *connections;
    QThreadPool *sharedLane;
    QThreadPool *anonymousLane;
};

class Connection;
void deferWork(Worker &worker, Connection *c, std::unique_ptr<DeferredWork> work, bool head);
// The handler answers the request on `lane`; the connection is answered on its own thread after.
void answerElsewhere(Worker &worker, Connection *c, HttpRequest req, bool head, QThreadPool &lane);

// One client connection: parses requests in order and answers them in order, on its worker's thread.
class Connection {
public:
    Connection(int fd, QByteArray peer, Worker &worker, const ServerContext &ctx)
        : m_fd(fd), m_worker(worker), m_ctx(ctx), m_peer(std::move(peer)) {
        m_ctx.connections->fetch_add(1);
        armDeadline(m_ctx.limits->idleTimeoutMs);
    }
    ~Connection() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_ctx.connections->fetch_sub(1);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int fd() const { return m_fd; }
    // The connection is over (closed, or handed to the websocket side): its owner deletes it.
    bool over() const { return m_over; }
    // Its request's work waits for the thread's round to end: the connection stays until it is answered.
    bool deferred() const { return m_deferred; }
    bool wantsToWrite() const { return !m_out.isEmpty(); }

    // The work left with the thread has been run.
    void deferredDone(DeferredWork &work, bool head) {
        m_deferred = false;
        if (head) {
            work.response.omitBody = true;
        }
        finished(work.response);
    }

    // The socket has bytes (or its end): they are taken and parsed.
    void onReadable() {
        if (m_closing) {
            // Nothing more is read from a connection being closed; what comes is dropped.
            char sink[4096];
            const ssize_t n = ::recv(m_fd, sink, sizeof sink, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                m_over = true;
            }
            return;
        }
        // Peek at a connection's first head: an upgrade request must stay in the socket for the
        // websocket handshake. Clients open a connection of its own for a websocket, so the requests
        // after the first are read at once. Once the head is read, the body is read as it comes.
        if (!m_served && !m_headerDone && m_buffer.isEmpty() && *m_ctx.upgrade) {
            char peeked[8192];
            const ssize_t n = ::recv(m_fd, peeked, sizeof peeked, MSG_PEEK);
            if (n > 0) {
                beginRequest();
                const QByteArrayView head(peeked, n);
                const auto end = head.indexOf("\r\n\r\n");
                if (end > 0 && asksForWebSocket(head.first(end))) {
                    handOver(head.toByteArray());
                    return;
                }
                if (end < 0 && n < ssize_t(sizeof peeked)) {
                    // A head not yet whole stays in the socket until the rest arrives; a peer that sends
                    // no more is caught by the head's deadline.
                    m_waitingForHead = true;
                    return;
                }
            }
        }
        m_waitingForHead = false;
        if (!readAvailable()) {
            return;
        }
        if (m_headerDone) {
            armDeadline(m_ctx.limits->idleTimeoutMs); // the body made progress
        }
        tryParse();
    }

    // The socket takes more of the answer.
    void onWritable() { flushOut(); }
    bool waitingForHead() const { return m_waitingForHead; }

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
        r.setHeader("Connection", "close");
        write(serialise(r, false));
        closeWhenSent();
    }

    // Reads what the socket holds into the buffer; false when the peer is gone (the connection is over).
    bool readAvailable() {
        for (;;) {
            const qsizetype before = m_buffer.size();
            constexpr qsizetype chunk = 64 * 1024;
            m_buffer.resize(before + chunk);
            const ssize_t n = ::recv(m_fd, m_buffer.data() + before, chunk, 0);
            m_buffer.resize(before + std::max<ssize_t>(n, 0));
            if (n > 0) {
                beginRequest();
                if (n < chunk) {
                    return true; // the socket is drained; a level-triggered wait reports the rest
                }
                continue;
            }
            if (n == 0) {
                m_over = true; // the peer closed its end
                return false;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                return true;
            }
            m_over = true;
            return false;
        }
    }

    void write(const QByteArray &bytes) {
        if (m_out.isEmpty()) {
            m_out = bytes;
        } else {
            m_out += bytes;
        }
        flushOut();
    }

    // Sends what is waiting; what the socket does not take now goes when it is writable again.
    void flushOut() {
        while (m_sent < m_out.size()) {
            const ssize_t n = ::send(m_fd, m_out.constData() + m_sent, size_t(m_out.size() - m_sent), MSG_NOSIGNAL);
            if (n > 0) {
                m_sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            }
            m_over = true; // the peer is gone
            return;
        }
        m_out.clear();
        m_sent = 0;
        if (m_closing) {
            ::shutdown(m_fd, SHUT_WR);
            m_over = true;
        }
    }

    void closeWhenSent() {
        m_closing = true;
        if (m_out.isEmpty()) {
            ::shutdown(m_fd, SHUT_WR);
            m_over = true;
        }
    }

    // A request that has begun must finish its head in time; a connection with nothing to do is
    // closed when it has been idle for long; a body that stalls is given up.
    void onTimeout() {
        if (m_busy || m_closing || m_over) {
            return;
        }
        if (m_started) {
            fail(408, "Request timeout");
            return;
        }
        closeWhenSent();
    }

    void beginRequest() {
        if (!m_started) {
            m_started = true;
            armDeadline(m_ctx.limits->headerTimeoutMs);
        }
    }

    void handOver(const QByteArray &head) {
        const auto lineEnd = head.indexOf("\r\n");
        const auto parts = head.left(lineEnd).split(' ');
        const QByteArray path = parts.value(1);
        m_deadline = 0;
        m_over = true;
        const int fd = m_fd;
        m_fd = -1; // the socket is the websocket side's now
        forgetSocket(m_worker, fd);
        // The websocket side lives on the main thread.
        UpgradeHandler upgrade = *m_ctx.upgrade;
        QMetaObject::invokeMethod(
            qApp,
            [fd, upgrade, path] {
                auto *s = new QTcpSocket;
                if (!s->setSocketDescriptor(fd)) {
                    delete s;
                    ::close(fd);
                    return;
                }
                upgrade(s, path);
            },
            Qt::QueuedConnection);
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
        if (m_served && *m_ctx.upgrade && m_req.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            // Its bytes have left the socket, so the websocket side could not read them.
            fail(400, "A websocket needs a connection of its own");
            return false;
        }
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
            write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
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
        if (m_busy || m_closing || m_over) {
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
        m_served = true;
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
            if (m_ctx.deferral->take) {
                if (std::unique_ptr<DeferredWork> work = m_ctx.deferral->take(req)) {
                    m_deferred = true;
                    deferWork(m_worker, this, std::move(work), req.method == "HEAD");
                    return;
                }
            }
            const AnswerLane lane = m_ctx.deferral->lane ? m_ctx.deferral->lane(req) : AnswerLane::ConnectionThread;
            if (lane != AnswerLane::ConnectionThread) {
                m_deferred = true;
                const bool head = req.method == "HEAD";
                answerElsewhere(m_worker, this, std::move(req), head,
                                lane == AnswerLane::Anonymous ? *m_ctx.anonymousLane : *m_ctx.sharedLane);
                return;
            }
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
        if (m_over) {
            return;
        }
        write(serialise(resp, m_keepAlive));
        if (!m_keepAlive) {
            closeWhenSent();
            return;
        }
        armDeadline(m_ctx.limits->idleTimeoutMs);
        // A request sent behind this one is answered now; bytes still in the socket wake the wait.
        if (!m_buffer.isEmpty()) {
            beginRequest();
            tryParse();
        }
    }

    int m_fd;
    Worker &m_worker;
    ServerContext m_ctx;
    QByteArray m_out;     // answer bytes the socket has not taken yet
    qsizetype m_sent = 0; // of m_out
    bool m_over = false;
    bool m_served = false;         // a request of this connection has been answered
    bool m_waitingForHead = false; // a head is incomplete in the socket, left there to be peeked again
    QByteArray m_peer;             // the client's address, the same for every request of the connection
    qint64 m_deadline = 0;         // monotonic ms of the head, body or idle timeout; 0 for none
    QByteArray m_buffer;
    HttpRequest m_req;
    BodyPlan m_plan;
    bool m_started = false; // bytes of a request have arrived
    bool m_headerDone = false;
    bool m_chunked = false;
    bool m_busy = false;
    bool m_deferred = false;
    bool m_closing = false;
    bool m_keepAlive = true;
    qint64 m_contentLength = 0;
};

// One connection thread: its connections are waited on with epoll and answered in this thread, so a
// request costs its reads and writes and no more (no event queue, no signal, no hop to another thread).
// New connections arrive from the listening thread through a queue and an eventfd.
class Worker {
public:
    Worker(const ServerContext &ctx, int sweepMs) : m_ctx(ctx), m_sweepMs(sweepMs) {
        m_epoll = ::epoll_create1(EPOLL_CLOEXEC);
        m_wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = nullptr; // the wake-up
        ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wake, &ev);
    }
    ~Worker() {
        for (auto &[fd, c] : m_connections) {
            delete c;
        }
        QMutexLocker lock(&m_queueMutex);
        for (int fd : m_queue) {
            ::close(fd);
        }
        ::close(m_wake);
        ::close(m_epoll);
    }
    Worker(const Worker &) = delete;
    Worker &operator=(const Worker &) = delete;

    bool ready() const { return m_epoll >= 0 && m_wake >= 0; }

    // Called from the listening thread.
    void add(int fd) {
        {
            QMutexLocker lock(&m_queueMutex);
            m_queue.push_back(fd);
        }
        wake();
    }
    void stop() {
        m_stopping = true;
        wake();
    }

    // The socket leaves this thread (handed to the websocket side) without being closed.
    void forget(int fd) { ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr); }

    void defer(Connection *c, std::unique_ptr<DeferredWork> work, bool head) {
        m_deferred.push_back({c, std::move(work), head});
    }

    // The connection stays (it is deferred) until the answer comes back to this thread.
    void answerElsewhere(Connection *c, HttpRequest req, bool head, QThreadPool &lane) {
        // Not watched meanwhile: a peer that hangs up would otherwise wake this thread again and
        // again until the answer is back.
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->fd(), nullptr);
        m_registered.erase(c);
        auto request = std::make_shared<HttpRequest>(std::move(req));
        lane.start([this, c, request, head]() mutable {
            auto work = std::make_unique<DeferredWork>();
            try {
                work->response = (*m_ctx.handler)(*request);
            } catch (const std::exception &) {
                work->response = HttpResponse::json(500, R"({"message":"Internal error"})");
            }
            request.reset(); // a streamed body's file goes now, not when the answer is sent
            {
                QMutexLocker lock(&m_answeredMutex);
                m_answered.push_back({c, std::move(work), head});
            }
            wake();
        });
    }

    void run() {
        std::vector<epoll_event> events(256);
        qint64 lastSweep = monotonicMs();
        while (!m_stopping) {
            const int timeout = m_connections.empty() ? -1 : m_sweepMs;
            const int n = ::epoll_wait(m_epoll, events.data(), int(events.size()), timeout);
            if (n < 0 && errno != EINTR) {
                qCWarning(lcHttp) << "waiting for connections failed:" << strerror(errno);
                return;
            }
            for (int i = 0; i < n; ++i) {
                auto *c = static_cast<Connection *>(events[i].data.ptr);
                if (!c) {
                    takeNew();
                    continue;
                }
                if (m_gone.contains(c)) {
                    continue; // ended earlier in this round
                }
                if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                    c->onReadable();
                }
                if (!c->over() && (events[i].events & EPOLLOUT)) {
                    c->onWritable();
                }
                settle(c);
            }
            runDeferred();
            m_gone.clear();
            const qint64 now = monotonicMs();
            if (now - lastSweep >= m_sweepMs) {
                lastSweep = now;
                sweep(now);
            }
        }
    }

private:
    void wake() {
        const quint64 one = 1;
        [[maybe_unused]] const auto w = ::write(m_wake, &one, sizeof one);
    }

    void takeNew() {
        quint64 count = 0;
        [[maybe_unused]] const auto r = ::read(m_wake, &count, sizeof count);
        std::vector<int> fds;
        {
            QMutexLocker lock(&m_queueMutex);
            fds.swap(m_queue);
        }
        for (int fd : fds) {
            accept(fd);
        }
        std::vector<Deferred> answered;
        {
            QMutexLocker lock(&m_answeredMutex);
            answered.swap(m_answered);
        }
        for (const Deferred &d : answered) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.ptr = d.connection;
            if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, d.connection->fd(), &ev) == 0) {
                m_registered.emplace(d.connection, EPOLLIN);
            }
            d.connection->deferredDone(*d.work, d.head);
            settle(d.connection);
        }
    }

    void accept(int fd) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
            ::close(fd);
            return;
        }
        if (m_ctx.connections->load() >= m_ctx.limits->maxConnections) {
            // Over the cap: a short answer, then the connection is closed without reading it.
            HttpResponse busy = HttpResponse::json(503, R"({"message":"Too many connections"})");
            busy.setHeader("Retry-After", "1");
            const QByteArray bytes = serialise(busy, false);
            [[maybe_unused]] const auto sent = ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
            ::shutdown(fd, SHUT_WR);
            ::close(fd);
            return;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        QByteArray peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0) {
            peer = QHostAddress(reinterpret_cast<const sockaddr *>(&addr)).toString().toUtf8();
        }
        auto *c = new Connection(fd, std::move(peer), *this, m_ctx);
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.ptr = c;
        if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &ev) != 0) {
            delete c;
            return;
        }
        m_connections.emplace(fd, c);
        m_registered.emplace(c, EPOLLIN);
    }

    // The work the requests of this round left is run at once, then each is answered; answering may
    // take a request sent behind it on the same connection, whose work goes in the next turn.
    void runDeferred() {
        while (!m_deferred.empty()) {
            std::vector<Deferred> round;
            round.swap(m_deferred);
            std::vector<DeferredWork *> work;
            work.reserve(round.size());
            for (const Deferred &d : round) {
                work.push_back(d.work.get());
            }
            try {
                m_ctx.deferral->run(work);
            } catch (const std::exception &) {
                for (DeferredWork *w : work) {
                    w->response = HttpResponse::json(500, R"({"message":"Internal error"})");
                }
            }
            for (const Deferred &d : round) {
                d.connection->deferredDone(*d.work, d.head);
                settle(d.connection);
            }
        }
    }

    // After a connection had its turn: gone ones are deleted, the others waited on for what they need
    // (a head left incomplete in the socket is waited on by edge, so the bytes already there do not
    // wake the wait again and again).
    void settle(Connection *c) {
        if (c->deferred()) {
            return; // settled once its work has been run
        }
        if (c->over()) {
            end(c);
            return;
        }
        const uint32_t wanted =
            EPOLLIN | (c->wantsToWrite() ? uint32_t(EPOLLOUT) : 0u) | (c->waitingForHead() ? uint32_t(EPOLLET) : 0u);
        auto it = m_registered.find(c);
        if (it != m_registered.end() && it->second != wanted) {
            epoll_event ev{};
            ev.events = wanted;
            ev.data.ptr = c;
            ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, c->fd(), &ev);
            it->second = wanted;
        }
    }

    void end(Connection *c) {
        if (c->fd() >= 0) {
            ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->fd(), nullptr);
        }
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            if (it->second == c) {
                m_connections.erase(it);
                break;
            }
        }
        m_registered.erase(c);
        m_gone.insert(c);
        delete c;
    }

    void sweep(qint64 now) {
        std::vector<Connection *> all;
        all.reserve(m_connections.size());
        for (const auto &[fd, c] : m_connections) {
            all.push_back(c);
        }
        for (Connection *c : all) {
            c->deadlinePassed(now);
            settle(c);
        }
        m_gone.clear();
    }

    ServerContext m_ctx;
    int m_sweepMs;
    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stopping{false};
    QMutex m_queueMutex;
    std::vector<int> m_queue;
    std::unordered_map<int, Connection *> m_connections;
    std::unordered_map<Connection *, uint32_t> m_registered;
    QSet<Connection *> m_gone; // deleted in this round: later events for them are stale
    struct Deferred {
        Connection *connection;
        std::unique_ptr<DeferredWork> work;
        bool head;
    };
    std::vector<Deferred> m_deferred; // left by this round's requests
    QMutex m_answeredMutex;
    std::vector<Deferred> m_answered; // answered on a lane, to be sent from this thread
};

void forgetSocket(Worker &worker, int fd) { worker.forget(fd); }
void deferWork(Worker &worker, Connection *c, std::unique_ptr<DeferredWork> work, bool head) {
    worker.defer(c, std::move(work), head);
}
void answerElsewhere(Worker &worker, Connection *c, HttpRequest req, bool head, QThreadPool &lane) {
    worker.answerElsewhere(c, std::move(req), head, lane);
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

struct HttpServer::Workers {
    std::vector<std::unique_ptr<Worker>> workers;
    std::vector<QThread *> threads;
    // The threads that answer requests off their connection threads: every connection thread's
    // share of slow answers, and a smaller set for anonymous callers, who can fill only theirs.
    QThreadPool sharedLane;
    QThreadPool anonymousLane;
};

HttpServer::HttpServer(HttpHandler handler, BodyPolicy bodyPolicy, HttpLimits limits, int ioThreads, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_bodyPolicy(std::move(bodyPolicy)), m_limits(std::move(limits)),
      m_server(std::make_unique<Listener>(this)), m_workers(std::make_unique<Workers>()) {
    const int threads = std::max(1, ioThreads);
    // Each of their threads may hold database connections of its own, next to the connection
    // threads': few enough that all of them stay well within the database's limit.
    m_workers->sharedLane.setMaxThreadCount(std::clamp(threads, 4, 16));
    m_workers->anonymousLane.setMaxThreadCount(std::clamp(threads / 4, 2, 4));
    const ServerContext shared{&m_handler,
                               &m_upgrade,
                               &m_deferral,
                               &m_bodyPolicy,
                               &m_limits,
                               &m_connections,
                               &m_workers->sharedLane,
                               &m_workers->anonymousLane};
    // Deadlines are looked at several times within the shortest timeout.
    const int sweepMs = std::clamp(std::min(m_limits.headerTimeoutMs, m_limits.idleTimeoutMs) / 8, 10, 500);
    for (int i = 0; i < threads; ++i) {
        auto worker = std::make_unique<Worker>(shared, sweepMs);
        Worker *w = worker.get();
        // A QThread, so that a handler may still run a local event loop of its own.
        QThread *t = QThread::create([w] { w->run(); });
        t->setObjectName(QStringLiteral("http-%1").arg(i));
        t->start();
        m_workers->workers.push_back(std::move(worker));
        m_workers->threads.push_back(t);
    }
}

HttpServer::~HttpServer() {
    m_server->close();
    // Answers still being worked out are handed to their connection threads, which are still running.
    m_workers->sharedLane.waitForDone();
    m_workers->anonymousLane.waitForDone();
    for (auto &w : m_workers->workers) {
        w->stop();
    }
    for (QThread *t : m_workers->threads) {
        t->wait(5000);
        delete t;
    }
}

bool HttpServer::listen(quint16 port) { return m_server->listen(QHostAddress::LocalHost, port); }
quint16 HttpServer::port() const { return m_server->serverPort(); }
QString HttpServer::errorString() const { return m_server->errorString(); }

void HttpServer::onIncoming(qintptr fd) {
    Worker &w = *m_workers->workers[size_t(m_next)];
    m_next = (m_next + 1) % int(m_workers->workers.size());
    w.add(int(fd));
}

} // namespace localbase
