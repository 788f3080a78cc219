#include "http_server.h"

#include "client_ledger.h"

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
#include <charconv>
#include <string>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include <boost/beast/core/string.hpp>
#include <boost/beast/http/buffer_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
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
    r.headers.reserve(2); // the type, and the one field most answers add
    // Literals, so an answer's usual fields cost no copy of their text.
    r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json; charset=utf-8")});
    return r;
}

QByteArray statusText(int s) {
    switch (s) {
    case 100: return QByteArrayLiteral("Continue");
    case 200: return QByteArrayLiteral("OK");
    case 201: return QByteArrayLiteral("Created");
    case 204: return QByteArrayLiteral("No Content");
    case 206: return QByteArrayLiteral("Partial Content");
    case 300: return QByteArrayLiteral("Multiple Choices");
    case 303: return QByteArrayLiteral("See Other");
    case 400: return QByteArrayLiteral("Bad Request");
    case 401: return QByteArrayLiteral("Unauthorized");
    case 403: return QByteArrayLiteral("Forbidden");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    case 406: return QByteArrayLiteral("Not Acceptable");
    case 408: return QByteArrayLiteral("Request Timeout");
    case 409: return QByteArrayLiteral("Conflict");
    case 411: return QByteArrayLiteral("Length Required");
    case 413: return QByteArrayLiteral("Payload Too Large");
    case 415: return QByteArrayLiteral("Unsupported Media Type");
    case 416: return QByteArrayLiteral("Range Not Satisfiable");
    case 417: return QByteArrayLiteral("Expectation Failed");
    case 422: return QByteArrayLiteral("Unprocessable Entity");
    case 429: return QByteArrayLiteral("Too Many Requests");
    case 431: return QByteArrayLiteral("Request Header Fields Too Large");
    case 500: return QByteArrayLiteral("Internal Server Error");
    case 501: return QByteArrayLiteral("Not Implemented");
    case 503: return QByteArrayLiteral("Service Unavailable");
    case 505: return QByteArrayLiteral("HTTP Version Not Supported");
    case 504: return QByteArrayLiteral("Gateway Timeout");
    case 507: return QByteArrayLiteral("Insufficient Storage");
    default: return QByteArrayLiteral("Status");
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

namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
namespace asio = boost::asio;
using RequestParser = bhttp::request_parser<bhttp::buffer_body>;

// A request head larger than this is refused with 431.
constexpr qsizetype kHeadLimit = 64 * 1024;

QByteArrayView asView(beast::string_view v) { return QByteArrayView(v.data(), qsizetype(v.size())); }

// The head as the protocol writes it, whatever a parser would let pass: lines end in CRLF and
// nowhere else, no control characters but tabs, no folded lines and no space before a field's
// colon. A head two servers could read in two ways is refused, never guessed at. A `partial` head is
// the start of one still arriving: it may end between a CR and its LF.
bool strictHead(QByteArrayView head, bool partial = false) {
    const char *p = head.data();
    const char *const end = p + head.size();
    bool firstLine = true;
    while (p < end) {
        const auto *cr = static_cast<const char *>(std::memchr(p, '\r', size_t(end - p)));
        const char *const lineEnd = cr ? cr : end;
        // No control character but a tab anywhere in the line (a bare LF included); every byte is
        // looked at, without a branch per byte.
        bool bad = false;
        for (const char *q = p; q < lineEnd; ++q) {
            const auto ch = static_cast<unsigned char>(*q);
            bad |= (ch < 0x20 && ch != '\t') || ch == 0x7f;
        }
        if (bad) {
            return false;
        }
        if (!firstLine && p < lineEnd) {
            if (*p == ' ' || *p == '\t') {
                return false; // a folded line
            }
            for (const char *q = p; q < lineEnd && *q != ':'; ++q) {
                if (*q == ' ' || *q == '\t') {
                    return false; // a space in or after the field's name
                }
            }
        }
        if (!cr) {
            return true; // a line still arriving
        }
        if (cr + 1 >= end) {
            return partial;
        }
        if (cr[1] != '\n') {
            return false;
        }
        p = cr + 2;
        firstLine = false;
    }
    return true;
}

// Whether the request line names a well-formed HTTP version other than 1.x.
bool otherVersion(QByteArrayView head) {
    const qsizetype end = head.indexOf("\r\n");
    const QByteArrayView line = end < 0 ? head : head.first(end);
    if (line.size() < 9) {
        return false;
    }
    const QByteArrayView version = line.last(8);
    return version.startsWith("HTTP/") && std::isdigit(static_cast<unsigned char>(version[5])) && version[6] == '.' &&
           std::isdigit(static_cast<unsigned char>(version[7])) && version[5] != '1' && line[line.size() - 9] == ' ';
}

// The target of a whole, well-formed request head that asks for a websocket; empty for any other.
QByteArray webSocketTarget(QByteArrayView head) {
    if (!strictHead(head)) {
        return {};
    }
    RequestParser probe;
    probe.header_limit(std::uint32_t(kHeadLimit));
    probe.body_limit(std::numeric_limits<std::uint64_t>::max());
    probe.eager(false);
    beast::error_code ec;
    probe.put(asio::const_buffer(head.data(), size_t(head.size())), ec);
    if (ec || !probe.is_header_done() || !beast::iequals(probe.get()[bhttp::field::upgrade], "websocket")) {
        return {};
    }
    return asView(probe.get().target()).toByteArray();
}

// The method as written; the usual ones are shared, not written anew for every request.
QByteArray methodName(QByteArrayView written) {
    static const QByteArray known[] = {
        QByteArrayLiteral("GET"), QByteArrayLiteral("POST"), QByteArrayLiteral("PATCH"),  QByteArrayLiteral("DELETE"),
        QByteArrayLiteral("PUT"), QByteArrayLiteral("HEAD"), QByteArrayLiteral("OPTIONS")};
    for (const QByteArray &method : known) {
        if (written == method) {
            return method;
        }
    }
    return written.toByteArray();
}

// A field's name in lower case; the names clients send with every request are shared, not written
// anew for each.
QByteArray fieldName(QByteArrayView written) {
    static const QByteArray known[] = {QByteArrayLiteral("host"),
                                       QByteArrayLiteral("apikey"),
                                       QByteArrayLiteral("authorization"),
                                       QByteArrayLiteral("accept"),
                                       QByteArrayLiteral("content-type"),
                                       QByteArrayLiteral("content-length"),
                                       QByteArrayLiteral("prefer"),
                                       QByteArrayLiteral("user-agent"),
                                       QByteArrayLiteral("connection"),
                                       QByteArrayLiteral("range"),
                                       QByteArrayLiteral("accept-encoding"),
                                       QByteArrayLiteral("accept-language"),
                                       QByteArrayLiteral("accept-profile"),
                                       QByteArrayLiteral("content-profile"),
                                       QByteArrayLiteral("x-client-info"),
                                       QByteArrayLiteral("origin"),
                                       QByteArrayLiteral("expect"),
                                       QByteArrayLiteral("transfer-encoding"),
                                       QByteArrayLiteral("upgrade")};
    for (const QByteArray &name : known) {
        if (name.size() == written.size() && qstrnicmp(name.constData(), written.data(), uint(written.size())) == 0) {
            return name;
        }
    }
    return written.toByteArray().toLower();
}

// Methods are case-sensitive: "post" is not POST, and is not taken for it.
bool knownMethod(const QByteArray &method) {
    return method == "GET" || method == "POST" || method == "PATCH" || method == "DELETE" || method == "PUT" ||
           method == "HEAD" || method == "OPTIONS";
}

// Whether a field can be written into a response head as it is: no CR, LF or other control
// character that would end it early or start another field.
bool writableField(const QByteArray &name, const QByteArray &value) {
    const auto clean = [](const QByteArray &text) {
        return std::none_of(text.begin(), text.end(), [](char c) {
            const auto ch = static_cast<unsigned char>(c);
            return (ch < 0x20 && ch != '\t') || ch == 0x7f;
        });
    };
    return !name.isEmpty() && clean(name) && !name.contains(':') && !name.contains(' ') && clean(value);
}

// Appends the head of an answer to `out`: its status line, its fields, its length and whether the
// connection stays open.
void appendHead(std::string &out, const HttpResponse &r, bool keepAlive) {
    const QByteArray reason = statusText(r.status);
    bool hasLength = false;
    bool hasConnection = false;
    for (const auto &h : r.headers) {
        hasLength = hasLength || h.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        hasConnection = hasConnection || h.first.compare("Connection", Qt::CaseInsensitive) == 0;
    }
    const char status[4] = {char('0' + r.status / 100 % 10), char('0' + r.status / 10 % 10), char('0' + r.status % 10),
                            ' '};
    out.append("HTTP/1.1 ", 9).append(status, 4).append(reason.constData(), size_t(reason.size())).append("\r\n", 2);
    for (const auto &h : r.headers) {
        if (!writableField(h.first, h.second)) {
            // Whatever a handler put there, the head keeps its shape: the field is left out.
            qCWarning(lcHttp).noquote() << "a response field that would break the head was left out:"
                                        << QString::fromLatin1(h.first.left(64));
            continue;
        }
        out.append(h.first.constData(), size_t(h.first.size()))
            .append(": ", 2)
            .append(h.second.constData(), size_t(h.second.size()))
            .append("\r\n", 2);
    }
    if (!hasLength) {
        char digits[24];
        const auto end = std::to_chars(std::begin(digits), std::end(digits), r.body.size()).ptr;
        out.append("Content-Length: ", 16).append(digits, size_t(end - digits)).append("\r\n", 2);
    }
    if (!hasConnection) {
        out.append(keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n");
    }
    out.append("\r\n", 2);
}

QByteArray serialise(const HttpResponse &r, bool keepAlive) {
    std::string head;
    appendHead(head, r, keepAlive);
    QByteArray out;
    out.reserve(qsizetype(head.size()) + (r.omitBody ? 0 : r.body.size()));
    out.append(head.data(), qsizetype(head.size()));
    if (!r.omitBody) {
        out.append(r.body);
    }
    return out;
}

class Worker;
// The socket leaves its worker's thread (handed to the websocket side) without being closed.
void forgetSocket(Worker &worker, int fd);
// The next number of the worker's own count: the order in which its connections went idle or began
// their heads. A clock is too coarse for that: a burst of connections read in one turn shares its
// millisecond, and the oldest of them must still be told from the newest.
quint64 nextTurn(Worker &worker);
// The worker's place among the server's connection threads.
int threadIndex(const Worker &worker);

// What a connection shares with its server.
struct ServerContext {
    const HttpHandler *handler;
    const UpgradeHandler *upgrade;
    const HttpDeferral *deferral;
    const BodyPolicy *bodyPolicy;
    const HttpLimits *limits;
    std::atomic<int> *connections;
    std::atomic<qint64> *bodyMemory; // bytes of request bodies held in memory, on every connection
    ClientLedger *peers;
    std::vector<std::unique_ptr<Worker>> *workers; // every connection thread, by index
    QThreadPool *sharedLane;
    QThreadPool *anonymousLane;
};

class Connection;
void deferWork(Worker &worker, Connection *c, std::unique_ptr<DeferredWork> work, bool head, bool keepAlive);
// The handler answers the request on `lane`; the connection is answered on its own thread after.
void answerElsewhere(Worker &worker, Connection *c, HttpRequest req, bool head, bool keepAlive, QThreadPool &lane);

// One client connection: parses requests in order and answers them in order, on its worker's thread.
class Connection {
public:
    Connection(int fd, QByteArray peer, Worker &worker, const ServerContext &ctx)
        : m_fd(fd), m_worker(worker), m_ctx(ctx), m_peer(std::move(peer)) {
        m_ctx.connections->fetch_add(1);
        m_ledgerId = m_ctx.peers->opened(m_peer, threadIndex(m_worker), m_fd);
        // A new connection must send its first byte within the head's time, as a head must arrive.
        armDeadline(m_ctx.limits->headerTimeoutMs);
        // Its first head is due from now, so it ranks among the heads by its arrival.
        m_idleTurn = m_headTurn = nextTurn(m_worker);
    }
    ~Connection() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        releaseHeld();
        m_ctx.peers->closed(m_ledgerId);
        m_ctx.connections->fetch_sub(1);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    int fd() const { return m_fd; }
    // The connection is over (closed, or handed to the websocket side): its owner deletes it.
    bool over() const { return m_over; }
    // Its request's work waits for the thread's round to end: the connection stays until it is answered.
    bool deferred() const { return m_pending > 0; }
    bool wantsToWrite() const { return !m_out.isEmpty(); }
    const QByteArray &peer() const { return m_peer; }
    // Answered and waiting for its next request with none of it read and nothing to send: closing it
    // loses no work. A connection not answered yet is not idle but still owes its first head, which
    // may already wait unread in its socket.
    bool idle() const {
        return m_served && !m_started && !m_busy && m_pending == 0 && !m_closing && !m_over && m_out.isEmpty();
    }
    quint64 idleTurn() const { return m_idleTurn; }
    // Closed to make room for a new connection.
    void dropIdle() {
        m_deadline = 0;
        closeWhenSent();
    }
    // A request's head has begun and is not whole yet, or the first one has not been read yet.
    bool awaitingHead() const {
        return m_inHead || (!m_served && !m_started && !m_busy && m_pending == 0 && !m_closing && !m_over);
    }
    quint64 headTurn() const { return m_headTurn; }
    // A head that is still coming is given up to make room for a new connection of its client.
    void dropHead() { fail(408, "Request timeout"); }
    quint64 ledgerId() const { return m_ledgerId; }
    // Taken from the ledger to make room for a newcomer of its client (on this thread or another):
    // a head still coming is closed with 408, an idle connection closed; one whose request is under
    // way since it was taken is closed once answered.
    void leave() {
        if (awaitingHead()) {
            dropHead();
        } else if (idle()) {
            dropIdle();
        } else {
            m_keepAlive = false;
            m_leaving = true; // whatever the requests under way asked for
        }
    }
    // Tells the ledger when the connection starts or stops waiting for a head; otherwise a
    // comparison of two flags, so a request that arrives whole takes no lock. Called before anything
    // is sent, so a client that has had its answer never finds its connection still listed as
    // waiting (and taken for a newcomer in place of a slow head), and when the thread settles it.
    void syncLedger() {
        const bool waiting = awaitingHead() && !m_closing && !m_over;
        const bool begun = waiting && m_inHead;
        if (waiting != m_listedWaiting || begun != m_listedBegun) {
            m_listedWaiting = waiting;
            m_listedBegun = begun;
            m_ctx.peers->setWaiting(m_ledgerId, waiting, begun);
        }
    }

    // The work left with the thread has been run. The answers of reads taken into one round from
    // the same connection go out together, in the order they were sent, once the last is done.
    void deferredDone(DeferredWork &work, bool head, bool keepAlive) {
        if (head) {
            work.response.omitBody = true;
        }
        if (--m_pending > 0) {
            if (!m_over) {
                hold(work.response, keepAlive);
            }
            return;
        }
        finished(work.response, keepAlive);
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
                m_headBytes = n;
                const QByteArrayView head(peeked, n);
                const auto end = head.indexOf("\r\n\r\n");
                if (end > 0) {
                    const QByteArray target = webSocketTarget(head.first(end + 4));
                    if (!target.isEmpty()) {
                        handOver(target);
                        return;
                    }
                }
                if (end < 0 && n < ssize_t(sizeof peeked) && strictHead(head, true)) {
                    // A head not yet whole stays in the socket until the rest arrives; a peer that sends
                    // no more is caught by the head's deadline.
                    m_waitingForHead = true;
                    setInHead(true);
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
        } else {
            m_headBytes = m_buffer.size(); // the buffer holds the head until it is whole
        }
        tryParse();
    }

    // The socket takes more of the answer.
    void onWritable() { flushOut(); }
    bool waitingForHead() const { return m_waitingForHead; }

    // Called by the thread's deadlines once the current one has passed, and for a head that comes
    // slower than the least rate.
    void deadlinePassed(qint64 now) {
        if (m_deadline > 0 && now >= m_deadline) {
            m_deadline = 0;
            onTimeout();
        } else if (headTooSlow(now)) {
            fail(408, "Request timeout");
        }
    }

private:
    void fail(int status, const QByteArray &msg) {
        fail(HttpResponse::json(status, R"({"message":")" + msg + R"("})"));
    }
    void armDeadline(int ms) { m_deadline = monotonicMs() + ms; }

    void fail(HttpResponse r) {
        m_deadline = 0;
        setInHead(false);
        if (m_pending > 0) {
            // A request behind reads still being answered: it is refused after their answers.
            m_refusedBehind = std::move(r);
            return;
        }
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
                if (n < chunk || m_buffer.size() >= kHeadLimit) {
                    // The socket is drained, or enough is read for now (a connection holds little of
                    // a body in memory): a level-triggered wait reports the rest.
                    return true;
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

    // An answer goes out in one call, its head and its body side by side, the body never copied;
    // what the socket does not take now waits with the rest.
    void send(const HttpResponse &r, bool keepAlive) {
        syncLedger();
        static thread_local std::string head;
        head.clear();
        appendHead(head, r, keepAlive);
        const QByteArrayView body = r.omitBody ? QByteArrayView() : QByteArrayView(r.body);
        if (!m_out.isEmpty()) {
            m_out.append(head.data(), qsizetype(head.size())).append(body);
            flushOut();
            return;
        }
        iovec parts[2] = {{head.data(), head.size()}, {const_cast<char *>(body.data()), size_t(body.size())}};
        msghdr message{};
        message.msg_iov = parts;
        message.msg_iovlen = body.isEmpty() ? 1 : 2;
        ssize_t n;
        do {
            n = ::sendmsg(m_fd, &message, MSG_NOSIGNAL);
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            m_over = true; // the peer is gone
            return;
        }
        const qsizetype sent = std::max<qsizetype>(n, 0);
        const qsizetype headSize = qsizetype(head.size());
        if (sent == headSize + body.size()) {
            return;
        }
        // The rest waits for the socket to take more.
        if (sent < headSize) {
            m_out.append(head.data() + sent, headSize - sent).append(body);
        } else {
            m_out.append(body.sliced(sent - headSize));
        }
        m_sent = 0;
        flushOut();
    }

    // An answer that waits for the answers of the reads behind it in the same round: it goes out
    // with them, nothing is sent yet.
    void hold(const HttpResponse &r, bool keepAlive) {
        static thread_local std::string head;
        head.clear();
        appendHead(head, r, keepAlive);
        m_out.append(head.data(), qsizetype(head.size()));
        if (!r.omitBody) {
            m_out.append(r.body);
        }
    }

    void write(const QByteArray &bytes) {
        syncLedger();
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
        setInHead(false);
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
            m_headSince = monotonicMs();
            if (m_served) {
                m_headTurn = nextTurn(m_worker);
            }
            m_deadline = m_headSince + m_ctx.limits->headerTimeoutMs;
            m_headBytes = m_buffer.size();
        }
    }

    // Heads in progress are counted per client: a client that keeps many of them open (trickling a
    // line at a time) loses its oldest ones before anyone else is turned away. Only a head that is
    // not whole after a read is counted, so a request that arrives at once costs nothing here; the
    // ledger hears of it when its thread settles the connection.
    void setInHead(bool inHead) { m_inHead = inHead; }

    // A head must keep up the least rate once its first second is over; one that trickles in would
    // otherwise hold its connection for the whole head timeout.
    bool headTooSlow(qint64 now) const {
        constexpr qint64 graceMs = 1000;
        const qint64 rate = m_ctx.limits->minHeadBytesPerSecond;
        const qint64 elapsed = now - m_headSince;
        return m_inHead && !m_closing && !m_over && rate > 0 && elapsed > graceMs &&
               m_headBytes * 1000 < rate * (elapsed - graceMs);
    }

    void handOver(const QByteArray &path) {
        m_deadline = 0;
        setInHead(false);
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

    // Takes the head apart once the parser has all of it; false while it is incomplete or when it is
    // refused (the refusal is then under way).
    bool parseHead() {
        if (!m_parser) {
            m_parser.emplace();
            m_parser->header_limit(std::uint32_t(kHeadLimit));
            // Body sizes are this server's to check, per request, from the body plan.
            m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
            m_parser->eager(false);
        }
        beast::error_code ec;
        const std::size_t used = m_parser->put(asio::const_buffer(m_buffer.constData(), size_t(m_buffer.size())), ec);
        if (ec == bhttp::error::need_more) {
            // A head that is already wrong is refused now rather than when its (bare LF) end never comes.
            if (!strictHead(QByteArrayView(m_buffer), true)) {
                fail(400, "Malformed request");
            } else {
                setInHead(true);
            }
            return false;
        }
        if (ec == bhttp::error::header_limit) {
            fail(431, "Request header fields too large");
            return false;
        }
        if (ec == bhttp::error::bad_version && otherVersion(QByteArrayView(m_buffer))) {
            fail(505, "HTTP version not supported");
            return false;
        }
        if (ec || !m_parser->is_header_done()) {
            fail(400, "Malformed request");
            return false;
        }
        if (!strictHead(QByteArrayView(m_buffer.constData(), qsizetype(used)))) {
            fail(400, "Malformed request");
            return false;
        }
        m_buffer.remove(0, qsizetype(used));
        const auto &msg = m_parser->get();
        if (msg.version() != 11 && msg.version() != 10) {
            fail(505, "HTTP version not supported");
            return false;
        }
        m_req = HttpRequest();
        m_req.peer = m_peer;
        m_req.method = methodName(asView(msg.method_string()));
        if (!knownMethod(m_req.method)) {
            HttpResponse refused = HttpResponse::json(405, R"({"message":"Method not allowed"})");
            refused.setHeader("Allow", "GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS");
            fail(refused);
            return false;
        }
        const QByteArrayView target = asView(msg.target());
        const auto q = target.indexOf('?');
        const QByteArrayView rawPath = q < 0 ? target : target.first(q);
        m_req.path = rawPath.contains('%') ? percentDecode(rawPath.toByteArray()) : rawPath.toByteArray();
        m_req.query = q < 0 ? QByteArray() : target.sliced(q + 1).toByteArray();
        m_req.headers.reserve(16);
        int hosts = 0;
        for (const auto &field : msg) {
            QByteArray name = fieldName(asView(field.name_string()));
            const QByteArrayView value = asView(field.value());
            hosts += field.name() == bhttp::field::host ? 1 : 0;
            const auto it = m_req.headers.find(name);
            if (it != m_req.headers.end()) {
                *it += ", ";
                *it += value;
            } else {
                m_req.headers.insert(std::move(name), value.toByteArray());
            }
        }
        m_keepAlive = msg.keep_alive();
        if (hosts > 1 || (msg.version() == 11 && hosts == 0)) {
            fail(400, "A request names one host");
            return false;
        }
        if (m_served && *m_ctx.upgrade && m_req.header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            // Its bytes have left the socket, so the websocket side could not read them.
            fail(400, "A websocket needs a connection of its own");
            return false;
        }
        // Only the chunked coding is known, and only alone: a body whose length cannot be told for
        // certain is never read, as another server on the way could read it otherwise.
        if (m_req.hasHeader("transfer-encoding")) {
            if (msg.version() != 11 || m_req.hasHeader("content-length") ||
                m_req.header("transfer-encoding").compare("chunked", Qt::CaseInsensitive) != 0 ||
                !m_parser->chunked()) {
                fail(400, "Unsupported transfer coding");
                return false;
            }
        }
        const QByteArray expect = m_req.header("expect");
        if (!expect.isEmpty() && expect.compare("100-continue", Qt::CaseInsensitive) != 0) {
            fail(417, "Expectation failed");
            return false;
        }
        m_chunked = m_parser->chunked();
        m_contentLength = m_chunked ? 0 : qint64(m_parser->content_length().value_or(0));
        if (m_contentLength < 0) {
            fail(400, "Bad Content-Length");
            return false;
        }
        const bool hasBody = m_chunked || m_contentLength > 0;
        try {
            m_plan = *m_ctx.bodyPolicy ? (*m_ctx.bodyPolicy)(m_req) : BodyPlan{};
        } catch (...) {
            // Nothing a policy throws may end the connection thread: the request is refused instead.
            m_plan = BodyPlan{};
            m_plan.refusal = HttpResponse::json(500, R"({"message":"Internal error"})");
        }
        if (hasBody && m_plan.refusal.status >= 400) {
            // The caller is refused from the head alone: the body is never read.
            fail(m_plan.refusal);
            return false;
        }
        if (m_plan.maxBytes <= 0) {
            m_plan.maxBytes = 1024 * 1024;
        }
        if (m_contentLength > m_plan.maxBytes) {
            fail(tooLarge());
            return false;
        }
        if (m_plan.toFile && hasBody && !spool()) {
            return false;
        }
        m_headerDone = true;
        setInHead(false);
        armDeadline(m_ctx.limits->idleTimeoutMs);
        const bool moreToCome = m_chunked || m_buffer.size() < m_contentLength;
        if (moreToCome && !expect.isEmpty()) {
            write(QByteArrayLiteral("HTTP/1.1 100 Continue\r\n\r\n"));
        }
        return true;
    }

    HttpResponse tooLarge() const {
        return m_plan.tooLarge.status >= 400 ? m_plan.tooLarge
                                             : HttpResponse::json(413, R"({"message":"Payload too large"})");
    }

    // The body goes on in a temporary file from here; what was kept in memory so far moves there.
    bool spool() {
        auto file = std::make_shared<QTemporaryFile>(m_ctx.limits->spoolDir + "/body-XXXXXX");
        if (!file->open() || (!m_req.body.isEmpty() && file->write(m_req.body) != m_req.body.size())) {
            fail(507, "The request body cannot be stored");
            return false;
        }
        m_req.bodyFile = std::move(file);
        m_req.body = QByteArray();
        releaseHeld();
        return true;
    }

    void releaseHeld() {
        if (m_held > 0) {
            m_ctx.bodyMemory->fetch_sub(m_held);
            m_held = 0;
        }
    }

    // Appends body bytes to memory or to the body's file. A body kept in memory moves to a file when
    // it grows past the share of one connection or when all bodies together would pass the budget.
    bool takeBody(const char *data, qint64 n) {
        if (m_req.bodySize + n > m_plan.maxBytes) {
            fail(tooLarge());
            return false;
        }
        if (!m_req.bodyFile) {
            const qint64 budget = m_ctx.limits->maxBodyMemory;
            const qint64 share = std::clamp<qint64>(budget / 4, 4096, 64 * 1024);
            const bool fits = m_req.bodySize + n <= share && m_ctx.bodyMemory->fetch_add(n) + n <= budget;
            if (fits) {
                m_held += n;
            } else {
                if (m_req.bodySize + n <= share) {
                    m_ctx.bodyMemory->fetch_sub(n); // taken by the check above, never held
                }
                m_loadBody = true; // the handler reads the body from memory
                if (!spool()) {
                    return false;
                }
            }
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

    // Feeds the buffered bytes to the parser as body; true once the body is complete.
    bool readBody() {
        static thread_local std::vector<char> scratch(64 * 1024);
        while (!m_parser->is_done()) {
            if (m_buffer.isEmpty()) {
                return false;
            }
            auto &body = m_parser->get().body();
            body.data = scratch.data();
            body.size = scratch.size();
            beast::error_code ec;
            const std::size_t used =
                m_parser->put(asio::const_buffer(m_buffer.constData(), size_t(m_buffer.size())), ec);
            m_buffer.remove(0, qsizetype(used));
            const qint64 written = qint64(scratch.size() - body.size);
            if (written > 0 && !takeBody(scratch.data(), written)) {
                return false;
            }
            if (ec == bhttp::error::need_buffer) {
                continue;
            }
            if (ec == bhttp::error::need_more) {
                return false;
            }
            if (ec) {
                fail(400, "Malformed body");
                return false;
            }
            if (used == 0 && written == 0 && !m_parser->is_done()) {
                return false;
            }
        }
        return true;
    }

    // Reads one whole request into m_req; false while it is incomplete or when it is refused (the
    // refusal is then under way).
    bool takeRequest() {
        if (!m_headerDone && !parseHead()) {
            return false;
        }
        if (!readBody()) {
            return false;
        }
        if (m_req.bodyFile && (!m_req.bodyFile->flush() || !m_req.bodyFile->seek(0))) {
            fail(507, "The request body cannot be stored");
            return false;
        }
        if (m_loadBody && m_req.bodyFile) {
            // Spooled while it arrived; read back only now that it is whole and about to be handled.
            m_req.body = m_req.bodyFile->readAll();
            m_req.bodyFile.reset();
            if (m_req.body.size() != m_req.bodySize) {
                fail(507, "The request body cannot be stored");
                return false;
            }
        }
        m_headerDone = false;
        m_loadBody = false;
        m_parser.reset();
        m_served = true;
        return true;
    }

    void tryParse() {
        if (m_busy || m_closing || m_over) {
            return;
        }
        if (takeRequest()) {
            dispatch();
        }
    }

    void dispatch() {
        m_busy = true;
        m_deadline = 0;
        HttpRequest req = std::move(m_req);
        m_req = HttpRequest();
        qCDebug(lcHttp).noquote() << req.method << QString::fromUtf8(req.path);
        try {
            if (m_ctx.deferral->take) {
                if (std::unique_ptr<DeferredWork> work = m_ctx.deferral->take(req)) {
                    deferRead(std::move(work), req.method == "HEAD");
                    takeBehind();
                    return;
                }
            }
        } catch (...) {
            HttpResponse failed = HttpResponse::json(500, R"({"message":"Internal error"})");
            failed.omitBody = req.method == "HEAD";
            finished(failed, m_keepAlive);
            return;
        }
        answer(std::move(req));
    }

    void deferRead(std::unique_ptr<DeferredWork> work, bool head) {
        ++m_pending;
        deferWork(m_worker, this, std::move(work), head, m_keepAlive);
    }

    // A request the thread's round does not take: answered by the handler, here or on a lane.
    void answer(HttpRequest req) {
        HttpResponse resp;
        try {
            const AnswerLane lane = m_ctx.deferral->lane ? m_ctx.deferral->lane(req) : AnswerLane::ConnectionThread;
            if (lane != AnswerLane::ConnectionThread) {
                m_pending = 1;
                const bool head = req.method == "HEAD";
                answerElsewhere(m_worker, this, std::move(req), head, m_keepAlive,
                                lane == AnswerLane::Anonymous ? *m_ctx.anonymousLane : *m_ctx.sharedLane);
                return;
            }
            resp = (*m_ctx.handler)(req);
        } catch (...) {
            resp = HttpResponse::json(500, R"({"message":"Internal error"})");
        }
        if (req.method == "HEAD") {
            resp.omitBody = true;
        }
        finished(resp, m_keepAlive);
    }

    // Reads a client sent behind a read on the same connection without waiting for its answer, whose
    // heads are here already, go in the same round, and their answers out with its answer in one
    // send. The first request behind them that is not such a read waits, taken apart, until their
    // answers are sent: requests still run, and are answered, in the order sent.
    void takeBehind() {
        constexpr int most = 32; // of one connection in one round: a client's share of a round stays bounded
        while (!m_buffer.isEmpty() && m_pending < most && m_keepAlive && !m_closing && !m_over && !m_refusedBehind &&
               !m_behind && wholeReadWaiting()) {
            beginRequest();
            if (!takeRequest()) {
                return;
            }
            HttpRequest req = std::move(m_req);
            m_req = HttpRequest();
            std::unique_ptr<DeferredWork> work;
            try {
                work = m_ctx.deferral->take(req);
            } catch (...) {
                work.reset(); // answered by the handler in its turn, which reports what went wrong
            }
            if (!work) {
                m_behind = std::move(req);
                return;
            }
            deferRead(std::move(work), req.method == "HEAD");
        }
    }

    // Whether the buffer begins with the whole head of a read without a body: one that writes
    // nothing before it is answered (no interim answer, no body to wait for or store).
    bool wholeReadWaiting() const {
        const QByteArrayView buffered(m_buffer);
        if (!buffered.startsWith("GET ") && !buffered.startsWith("HEAD ")) {
            return false;
        }
        const qsizetype end = buffered.first(std::min(buffered.size(), kHeadLimit)).indexOf("\r\n\r\n");
        if (end < 0) {
            return false;
        }
        RequestParser probe;
        probe.header_limit(std::uint32_t(kHeadLimit));
        probe.body_limit(std::numeric_limits<std::uint64_t>::max());
        probe.eager(false);
        beast::error_code ec;
        probe.put(asio::const_buffer(buffered.data(), size_t(end + 4)), ec);
        if (ec || !probe.is_header_done() || probe.chunked() || probe.content_length().value_or(0) != 0) {
            return false;
        }
        const auto &msg = probe.get();
        return msg.find(bhttp::field::expect) == msg.end() && msg.find(bhttp::field::upgrade) == msg.end() &&
               msg.find(bhttp::field::transfer_encoding) == msg.end();
    }

    void finished(const HttpResponse &resp, bool keepAlive) {
        keepAlive = keepAlive && !m_leaving;
        m_busy = false;
        m_started = false;
        releaseHeld();
        m_idleTurn = nextTurn(m_worker);
        if (m_over) {
            return;
        }
        send(resp, keepAlive);
        if (m_over) {
            return; // the peer is gone: nothing behind is run for it
        }
        if (!keepAlive) {
            closeWhenSent();
            return;
        }
        if (m_refusedBehind) {
            HttpResponse refusal = std::move(*m_refusedBehind);
            m_refusedBehind.reset();
            fail(std::move(refusal));
            return;
        }
        armDeadline(m_ctx.limits->idleTimeoutMs);
        if (m_behind) {
            // The request that waited behind the reads taken with this one.
            HttpRequest req = std::move(*m_behind);
            m_behind.reset();
            m_busy = true;
            m_deadline = 0;
            answer(std::move(req));
            return;
        }
        takeNext();
    }

    // A request sent behind the last one answered is taken now; bytes still in the socket wake the wait.
    void takeNext() {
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
    int m_pending = 0;                   // requests left to the thread's round or a lane, answered in the order sent
    std::optional<HttpRequest> m_behind; // taken apart behind them, handled once they are answered
    std::optional<HttpResponse> m_refusedBehind; // a request behind them refused, answered after them
    bool m_closing = false;
    bool m_keepAlive = true;
    bool m_leaving = false; // taken from the ledger while a request was under way: closed once it is answered
    qint64 m_contentLength = 0;
    std::optional<RequestParser> m_parser; // the request being read
    qint64 m_held = 0;                     // body bytes of this connection counted in the shared budget
    bool m_loadBody = false;               // spooled for its size, but handled from memory
    quint64 m_idleTurn = 0;                // of its worker's turns, when it went idle
    bool m_inHead = false;                 // counted among its client's heads in progress
    qint64 m_headSince = 0;                // monotonic ms of the head's first byte
    quint64 m_headTurn = 0;                // of its worker's turns, when its head began (a first one: when it arrived)
    qint64 m_headBytes = 0;                // of the head so far
    quint64 m_ledgerId = 0;                // its number in the ledger of clients
    bool m_listedWaiting = true;           // what the ledger was last told: opened, it waits for a head
    bool m_listedBegun = false;
};

// One connection thread: its connections are waited on with epoll and answered in this thread, so a
// request costs its reads and writes and no more (no event queue, no signal, no hop to another thread).
// New connections arrive from the listening thread through a queue and an eventfd.
class Worker {
public:
    Worker(const ServerContext &ctx, int index, int sweepMs) : m_ctx(ctx), m_index(index), m_sweepMs(sweepMs) {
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
    int index() const { return m_index; }
    // Called from another connection thread: one of this thread's connections was taken from the
    // ledger to make room there, and is closed here.
    void leaveLater(const ClientLedger::Place &place) {
        {
            QMutexLocker lock(&m_queueMutex);
            m_leaving.push_back(place);
        }
        wake();
    }

    // The socket leaves this thread (handed to the websocket side) without being closed.
    void forget(int fd) { ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr); }
    quint64 nextTurn() { return ++m_turns; }

    void defer(Connection *c, std::unique_ptr<DeferredWork> work, bool head, bool keepAlive) {
        m_deferred.push_back({c, std::move(work), head, keepAlive});
    }

    // The connection stays (it is deferred) until the answer comes back to this thread.
    void answerElsewhere(Connection *c, HttpRequest req, bool head, bool keepAlive, QThreadPool &lane) {
        // Not watched meanwhile: a peer that hangs up would otherwise wake this thread again and
        // again until the answer is back.
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, c->fd(), nullptr);
        m_registered.erase(c);
        auto request = std::make_shared<HttpRequest>(std::move(req));
        lane.start([this, c, request, head, keepAlive]() mutable {
            auto work = std::make_unique<DeferredWork>();
            try {
                work->response = (*m_ctx.handler)(*request);
            } catch (...) {
                work->response = HttpResponse::json(500, R"({"message":"Internal error"})");
            }
            request.reset(); // a streamed body's file goes now, not when the answer is sent
            {
                QMutexLocker lock(&m_answeredMutex);
                m_answered.push_back({c, std::move(work), head, keepAlive});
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
        std::vector<ClientLedger::Place> leaving;
        {
            QMutexLocker lock(&m_queueMutex);
            fds.swap(m_queue);
            leaving.swap(m_leaving);
        }
        for (const ClientLedger::Place &place : leaving) {
            leave(place);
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
            d.connection->deferredDone(*d.work, d.head, d.keepAlive);
            settle(d.connection);
        }
    }

    void accept(int fd) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
            ::close(fd);
            return;
        }
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        QByteArray peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0) {
            peer = QHostAddress(reinterpret_cast<const sockaddr *>(&addr)).toString().toUtf8();
        }
        if (m_ctx.peers->heads(peer) >= m_ctx.limits->maxHeadsPerPeer) {
            // The client has its share of heads in progress: its oldest one, on whichever thread,
            // gives way, so a client trickling heads over many connections starves none of its own
            // new ones.
            leaveOldestHead(peer);
        }
        const bool peerFull = m_ctx.peers->connections(peer) >= m_ctx.limits->maxConnectionsPerPeer;
        if (peerFull || full()) {
            // Full: the connection idle for longest here makes room (of the same client when that
            // client is at its own cap), so clients that hold connections they do not use never lock
            // out the others; without one, the oldest head still coming does (the client's own on
            // any thread when it is at its cap).
            if (Connection *oldest = oldestIdle(peerFull ? &peer : nullptr)) {
                oldest->dropIdle();
                end(oldest);
            } else if (peerFull) {
                leaveOldestHead(peer);
            } else if (Connection *slowest = oldestHead()) {
                slowest->dropHead();
                end(slowest);
            }
        }
        if (m_ctx.peers->connections(peer) >= m_ctx.limits->maxConnectionsPerPeer || full()) {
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
            // The round's lists keep their room from one round to the next.
            std::vector<Deferred> &round = m_round;
            round.swap(m_deferred);
            std::vector<DeferredWork *> &work = m_roundWork;
            work.clear();
            for (const Deferred &d : round) {
                work.push_back(d.work.get());
            }
            try {
                m_ctx.deferral->run(work);
            } catch (...) {
                for (DeferredWork *w : work) {
                    w->response = HttpResponse::json(500, R"({"message":"Internal error"})");
                }
            }
            for (const Deferred &d : round) {
                d.connection->deferredDone(*d.work, d.head, d.keepAlive);
                settle(d.connection);
            }
            round.clear();
        }
    }

    // After a connection had its turn: gone ones are deleted, the others waited on for what they need
    // (a head left incomplete in the socket is waited on by edge, so the bytes already there do not
    // wake the wait again and again).
    void settle(Connection *c) {
        c->syncLedger();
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

    // Of this thread's connections (of one client when `peer` is given), the one idle for longest.
    Connection *oldestIdle(const QByteArray *peer) const {
        Connection *oldest = nullptr;
        for (const auto &[fd, c] : m_connections) {
            if (c->idle() && (!peer || c->peer() == *peer) && (!oldest || c->idleTurn() < oldest->idleTurn())) {
                oldest = c;
            }
        }
        return oldest;
    }

    // Of this thread's connections, the one whose head began first.
    Connection *oldestHead() const {
        Connection *oldest = nullptr;
        for (const auto &[fd, c] : m_connections) {
            if (c->awaitingHead() && (!oldest || c->headTurn() < oldest->headTurn())) {
                oldest = c;
            }
        }
        return oldest;
    }

    // Every connection open, less those taken to make room that their threads have not closed yet.
    bool full() const { return m_ctx.connections->load() - m_ctx.peers->leaving() >= m_ctx.limits->maxConnections; }

    // The client's head that has waited longest, on any connection thread, is taken from the ledger
    // and closed by its thread: at once when it is this one, else as soon as that thread next looks
    // up (meanwhile it counts as leaving, so the newcomer is let in now).
    void leaveOldestHead(const QByteArray &peer) {
        if (const auto place = m_ctx.peers->takeOldestHead(peer)) {
            if (place->thread == m_index) {
                leave(*place);
            } else {
                (*m_ctx.workers)[size_t(place->thread)]->leaveLater(*place);
            }
        }
    }

    // A connection of this thread taken from the ledger leaves, unless it has gone meanwhile.
    void leave(const ClientLedger::Place &place) {
        const auto it = m_connections.find(place.fd);
        if (it == m_connections.end() || it->second->ledgerId() != place.id) {
            return;
        }
        Connection *c = it->second;
        c->leave();
        settle(c);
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
    int m_index; // among the server's connection threads
    int m_sweepMs;
    quint64 m_turns = 0; // counted on this thread only
    int m_epoll = -1;
    int m_wake = -1;
    std::atomic<bool> m_stopping{false};
    QMutex m_queueMutex;
    std::vector<int> m_queue;
    std::vector<ClientLedger::Place> m_leaving; // taken from the ledger by other threads
    std::unordered_map<int, Connection *> m_connections;
    std::unordered_map<Connection *, uint32_t> m_registered;
    QSet<Connection *> m_gone; // deleted in this round: later events for them are stale
    struct Deferred {
        Connection *connection;
        std::unique_ptr<DeferredWork> work;
        bool head;
        bool keepAlive; // the answer leaves the connection open
    };
    std::vector<Deferred> m_deferred; // left by this round's requests
    std::vector<Deferred> m_round;    // the round being run
    std::vector<DeferredWork *> m_roundWork;
    QMutex m_answeredMutex;
    std::vector<Deferred> m_answered; // answered on a lane, to be sent from this thread
};

void forgetSocket(Worker &worker, int fd) { worker.forget(fd); }
quint64 nextTurn(Worker &worker) { return worker.nextTurn(); }
int threadIndex(const Worker &worker) { return worker.index(); }
void deferWork(Worker &worker, Connection *c, std::unique_ptr<DeferredWork> work, bool head, bool keepAlive) {
    worker.defer(c, std::move(work), head, keepAlive);
}
void answerElsewhere(Worker &worker, Connection *c, HttpRequest req, bool head, bool keepAlive, QThreadPool &lane) {
    worker.answerElsewhere(c, std::move(req), head, keepAlive, lane);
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
      m_peers(std::make_unique<ClientLedger>()), m_server(std::make_unique<Listener>(this)),
      m_workers(std::make_unique<Workers>()) {
    const int threads = std::max(1, ioThreads);
    m_workers->workers.reserve(size_t(threads)); // read by the threads, which start before the last is made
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
                               &m_bodyMemory,
                               m_peers.get(),
                               &m_workers->workers,
                               &m_workers->sharedLane,
                               &m_workers->anonymousLane};
    // Deadlines are looked at several times within the shortest timeout.
    const int sweepMs = std::clamp(std::min(m_limits.headerTimeoutMs, m_limits.idleTimeoutMs) / 8, 10, 500);
    for (int i = 0; i < threads; ++i) {
        auto worker = std::make_unique<Worker>(shared, i, sweepMs);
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
QAbstractSocket::SocketError HttpServer::serverError() const { return m_server->serverError(); }
quint16 HttpServer::port() const { return m_server->serverPort(); }
QString HttpServer::errorString() const { return m_server->errorString(); }

void HttpServer::onIncoming(qintptr fd) {
    Worker &w = *m_workers->workers[size_t(m_next)];
    m_next = (m_next + 1) % int(m_workers->workers.size());
    w.add(int(fd));
}

} // namespace localbase
