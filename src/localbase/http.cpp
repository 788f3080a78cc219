#include "http.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QUrl>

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
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 416: return "Range Not Satisfiable";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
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

// One client connection: parses requests in order and answers them in order.
class Connection : public QObject {
public:
    Connection(QTcpSocket *s, const HttpHandler &h, const UpgradeHandler &u, qint64 maxBody)
        : QObject(s), m_socket(s), m_handler(h), m_upgrade(u), m_maxBody(maxBody) {
        connect(s, &QTcpSocket::readyRead, this, &Connection::onReadable);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

private:
    void fail(int status, const QByteArray &msg) {
        HttpResponse r = HttpResponse::json(status, R"({"message":")" + msg + R"("})");
        r.setHeader("Connection", "close");
        write(r, false);
        m_socket->disconnectFromHost();
    }

    void onReadable() {
        if (m_busy) return; // the next request is read once the current one is answered
        // Peek first: an upgrade request must stay in the socket for the websocket handshake.
        if (m_buffer.isEmpty() && m_upgrade) {
            const QByteArray head = m_socket->peek(8192);
            const auto end = head.indexOf("\r\n\r\n");
            if (end < 0 && head.size() < 8192) {
                return;
            }
            if (end > 0 && head.left(end).toLower().contains("\r\nupgrade: websocket")) {
                const auto lineEnd = head.indexOf("\r\n");
                const auto parts = head.left(lineEnd).split(' ');
                const QByteArray path = parts.value(1);
                disconnect(m_socket, nullptr, this, nullptr);
                disconnect(m_socket, &QTcpSocket::disconnected, m_socket, &QObject::deleteLater);
                setParent(nullptr);
                deleteLater();
                // The websocket side lives on the main thread.
                QTcpSocket *s = m_socket;
                s->moveToThread(qApp->thread());
                UpgradeHandler upgrade = m_upgrade;
                QMetaObject::invokeMethod(qApp, [s, upgrade, path] { upgrade(s, path); }, Qt::QueuedConnection);
                return;
            }
        }
        m_buffer += m_socket->readAll();
        tryParse();
    }

    void tryParse() {
        if (m_busy || !m_socket) {
            return;
        }
        if (!m_headerDone) {
            const auto end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > 64 * 1024) {
                    fail(431, "Request header fields too large");
                }
                return;
            }
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            const auto lines = head.split('\n');
            const auto reqLine = lines.value(0).trimmed().split(' ');
            if (reqLine.size() != 3) {
                return fail(400, "Malformed request line");
            }
            m_req = HttpRequest();
            m_req.peer = m_socket->peerAddress().toString().toUtf8();
            m_req.method = reqLine[0].toUpper();
            const QByteArray target = reqLine[1];
            const auto q = target.indexOf('?');
            m_req.path = percentDecode(q < 0 ? target : target.left(q));
            m_req.query = q < 0 ? QByteArray() : target.mid(q + 1);
            m_keepAlive = reqLine[2] == "HTTP/1.1";
            for (int i = 1; i < lines.size(); ++i) {
                const auto colon = lines[i].indexOf(':');
                if (colon <= 0) {
                    continue;
                }
                const QByteArray name = lines[i].left(colon).trimmed().toLower();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                if (m_req.headers.contains(name)) {
                    m_req.headers[name] += ", " + value;
                } else {
                    m_req.headers.insert(name, value);
                }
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
            m_contentLength = m_req.headers.contains("content-length")
                                 ? m_req.header("content-length").toLongLong(&okLen)
                                 : 0;
            if (!okLen || m_contentLength < 0) {
                return fail(400, "Bad Content-Length");
            }
            if (m_contentLength > m_maxBody) {
                return fail(413, "Payload too large");
            }
            m_headerDone = true;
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
                m_req.body += m_buffer.mid(lineEnd + 2, size);
                m_buffer.remove(0, lineEnd + 2 + size + 2);
                if (m_req.body.size() > m_maxBody) {
                    return fail(413, "Payload too large");
                }
            }
        } else {
            if (m_buffer.size() < m_contentLength) {
                return;
            }
            m_req.body = m_buffer.left(m_contentLength);
            m_buffer.remove(0, m_contentLength);
        }
        m_headerDone = false;
        dispatch();
    }

    void dispatch() {
        m_busy = true;
        HttpRequest req = std::move(m_req);
        qCDebug(lcHttp).noquote() << req.method << QString::fromUtf8(req.path);
        HttpResponse resp;
        try {
            resp = m_handler(req);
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
        if (!m_socket) {
            return;
        }
        write(resp, m_keepAlive);
        if (!m_keepAlive) {
            m_socket->disconnectFromHost();
            return;
        }
        m_buffer += m_socket->readAll();
        if (!m_buffer.isEmpty()) {
            tryParse();
        }
    }

    void write(const HttpResponse &r, bool keepAlive) {
        QByteArray out;
        out.reserve(r.body.size() + 256);
        out += "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + statusText(r.status) + "\r\n";
        bool hasLength = false;
        for (const auto &h : r.headers) {
            out += h.first + ": " + h.second + "\r\n";
            if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                hasLength = true;
            }
        }
        if (!hasLength) {
            out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        }
        out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        if (!r.omitBody) {
            out += r.body;
        }
        m_socket->write(out);
    }

    QPointer<QTcpSocket> m_socket;
    const HttpHandler &m_handler;
    const UpgradeHandler &m_upgrade;
    qint64 m_maxBody;
    QByteArray m_buffer;
    HttpRequest m_req;
    bool m_headerDone = false;
    bool m_chunked = false;
    bool m_busy = false;
    bool m_keepAlive = true;
    qint64 m_contentLength = 0;
};

} // namespace

class HttpServer::Listener : public QTcpServer {
public:
    explicit Listener(HttpServer *owner) : m_owner(owner) {}

protected:
    void incomingConnection(qintptr fd) override { m_owner->onIncoming(fd); }

private:
    HttpServer *m_owner;
};

HttpServer::HttpServer(HttpHandler handler, qint64 maxBody, int ioThreads, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_maxBody(maxBody), m_server(std::make_unique<Listener>(this)) {
    for (int i = 0; i < std::max(1, ioThreads); ++i) {
        auto *t = new QThread;
        t->setObjectName(QStringLiteral("http-%1").arg(i));
        auto *ctx = new QObject;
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
    QObject *ctx = m_contexts[m_next];
    m_next = (m_next + 1) % m_contexts.size();
    const HttpHandler *handler = &m_handler;
    const UpgradeHandler *upgrade = &m_upgrade;
    const qint64 maxBody = m_maxBody;
    QMetaObject::invokeMethod(
        ctx,
        [fd, handler, upgrade, maxBody] {
            auto *s = new QTcpSocket;
            if (!s->setSocketDescriptor(fd)) {
                delete s;
                return;
            }
            s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            new Connection(s, *handler, *upgrade, maxBody);
        },
        Qt::QueuedConnection);
}

} // namespace localbase
