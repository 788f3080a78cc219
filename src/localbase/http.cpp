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
        if (part.isEmpty()) continue;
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
        : QObject(s), socket_(s), handler_(h), upgrade_(u), maxBody_(maxBody) {
        connect(s, &QTcpSocket::readyRead, this, &Connection::onReadable);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
    }

private:
    void fail(int status, const QByteArray &msg) {
        HttpResponse r = HttpResponse::json(status, R"({"message":")" + msg + R"("})");
        r.setHeader("Connection", "close");
        write(r, false);
        socket_->disconnectFromHost();
    }

    void onReadable() {
        if (busy_) return; // the next request is read once the current one is answered
        // Peek first: an upgrade request must stay in the socket for the websocket handshake.
        if (buffer_.isEmpty() && upgrade_) {
            const QByteArray head = socket_->peek(8192);
            const auto end = head.indexOf("\r\n\r\n");
            if (end < 0 && head.size() < 8192) return;
            if (end > 0 && head.left(end).toLower().contains("\r\nupgrade: websocket")) {
                const auto lineEnd = head.indexOf("\r\n");
                const auto parts = head.left(lineEnd).split(' ');
                const QByteArray path = parts.value(1);
                disconnect(socket_, nullptr, this, nullptr);
                disconnect(socket_, &QTcpSocket::disconnected, socket_, &QObject::deleteLater);
                setParent(nullptr);
                deleteLater();
                // The websocket side lives on the main thread.
                QTcpSocket *s = socket_;
                s->moveToThread(qApp->thread());
                UpgradeHandler upgrade = upgrade_;
                QMetaObject::invokeMethod(qApp, [s, upgrade, path] { upgrade(s, path); }, Qt::QueuedConnection);
                return;
            }
        }
        buffer_ += socket_->readAll();
        tryParse();
    }

    void tryParse() {
        if (busy_ || !socket_) return;
        if (!headerDone_) {
            const auto end = buffer_.indexOf("\r\n\r\n");
            if (end < 0) {
                if (buffer_.size() > 64 * 1024) fail(431, "Request header fields too large");
                return;
            }
            const QByteArray head = buffer_.left(end);
            buffer_.remove(0, end + 4);
            const auto lines = head.split('\n');
            const auto reqLine = lines.value(0).trimmed().split(' ');
            if (reqLine.size() != 3) return fail(400, "Malformed request line");
            req_ = HttpRequest();
            req_.method = reqLine[0].toUpper();
            const QByteArray target = reqLine[1];
            const auto q = target.indexOf('?');
            req_.path = percentDecode(q < 0 ? target : target.left(q));
            req_.query = q < 0 ? QByteArray() : target.mid(q + 1);
            keepAlive_ = reqLine[2] == "HTTP/1.1";
            for (int i = 1; i < lines.size(); ++i) {
                const auto colon = lines[i].indexOf(':');
                if (colon <= 0) continue;
                const QByteArray name = lines[i].left(colon).trimmed().toLower();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                if (req_.headers.contains(name)) req_.headers[name] += ", " + value;
                else req_.headers.insert(name, value);
            }
            const QByteArray conn = req_.header("connection").toLower();
            if (conn.contains("close")) keepAlive_ = false;
            if (conn.contains("keep-alive")) keepAlive_ = true;
            chunked_ = req_.header("transfer-encoding").toLower().contains("chunked");
            bool okLen = true;
            contentLength_ = req_.headers.contains("content-length")
                                 ? req_.header("content-length").toLongLong(&okLen)
                                 : 0;
            if (!okLen || contentLength_ < 0) return fail(400, "Bad Content-Length");
            if (contentLength_ > maxBody_) return fail(413, "Payload too large");
            headerDone_ = true;
        }
        if (chunked_) {
            // Decode whole chunks as they arrive.
            for (;;) {
                const auto lineEnd = buffer_.indexOf("\r\n");
                if (lineEnd < 0) return;
                bool ok = false;
                const qint64 size = buffer_.left(lineEnd).split(';').value(0).trimmed().toLongLong(&ok, 16);
                if (!ok || size < 0) return fail(400, "Bad chunk");
                if (size == 0) {
                    const auto trailerEnd = buffer_.indexOf("\r\n\r\n", lineEnd);
                    if (trailerEnd < 0 && buffer_.indexOf("\r\n", lineEnd + 2) != lineEnd + 2) return;
                    buffer_.remove(0, trailerEnd >= 0 ? trailerEnd + 4 : lineEnd + 4);
                    break;
                }
                if (buffer_.size() < lineEnd + 2 + size + 2) return;
                req_.body += buffer_.mid(lineEnd + 2, size);
                buffer_.remove(0, lineEnd + 2 + size + 2);
                if (req_.body.size() > maxBody_) return fail(413, "Payload too large");
            }
        } else {
            if (buffer_.size() < contentLength_) return;
            req_.body = buffer_.left(contentLength_);
            buffer_.remove(0, contentLength_);
        }
        headerDone_ = false;
        dispatch();
    }

    void dispatch() {
        busy_ = true;
        HttpRequest req = std::move(req_);
        qCDebug(lcHttp).noquote() << req.method << QString::fromUtf8(req.path);
        HttpResponse resp;
        try {
            resp = handler_(req);
        } catch (const std::exception &) {
            resp = HttpResponse::json(500, R"({"message":"Internal error"})");
        }
        if (req.method == "HEAD") resp.omitBody = true;
        finished(resp);
    }

    void finished(const HttpResponse &resp) {
        busy_ = false;
        if (!socket_) return;
        write(resp, keepAlive_);
        if (!keepAlive_) {
            socket_->disconnectFromHost();
            return;
        }
        buffer_ += socket_->readAll();
        if (!buffer_.isEmpty()) tryParse();
    }

    void write(const HttpResponse &r, bool keepAlive) {
        QByteArray out;
        out.reserve(r.body.size() + 256);
        out += "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + statusText(r.status) + "\r\n";
        bool hasLength = false;
        for (const auto &h : r.headers) {
            out += h.first + ": " + h.second + "\r\n";
            if (h.first.compare("Content-Length", Qt::CaseInsensitive) == 0) hasLength = true;
        }
        if (!hasLength) out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
        out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        if (!r.omitBody) out += r.body;
        socket_->write(out);
    }

    QPointer<QTcpSocket> socket_;
    const HttpHandler &handler_;
    const UpgradeHandler &upgrade_;
    qint64 maxBody_;
    QByteArray buffer_;
    HttpRequest req_;
    bool headerDone_ = false;
    bool chunked_ = false;
    bool busy_ = false;
    bool keepAlive_ = true;
    qint64 contentLength_ = 0;
};

} // namespace

class HttpServer::Listener : public QTcpServer {
public:
    explicit Listener(HttpServer *owner) : owner_(owner) {}

protected:
    void incomingConnection(qintptr fd) override { owner_->onIncoming(fd); }

private:
    HttpServer *owner_;
};

HttpServer::HttpServer(HttpHandler handler, qint64 maxBody, int ioThreads, QObject *parent)
    : QObject(parent), handler_(std::move(handler)), maxBody_(maxBody), server_(std::make_unique<Listener>(this)) {
    for (int i = 0; i < std::max(1, ioThreads); ++i) {
        auto *t = new QThread;
        t->setObjectName(QStringLiteral("http-%1").arg(i));
        auto *ctx = new QObject;
        ctx->moveToThread(t);
        QObject::connect(t, &QThread::finished, ctx, &QObject::deleteLater);
        t->start();
        threads_.append(t);
        contexts_.append(ctx);
    }
}

HttpServer::~HttpServer() {
    server_->close();
    for (QThread *t : threads_) {
        t->quit();
        t->wait(5000);
        delete t;
    }
}

bool HttpServer::listen(quint16 port) { return server_->listen(QHostAddress::LocalHost, port); }
quint16 HttpServer::port() const { return server_->serverPort(); }
QString HttpServer::errorString() const { return server_->errorString(); }

void HttpServer::onIncoming(qintptr fd) {
    QObject *ctx = contexts_[next_];
    next_ = (next_ + 1) % contexts_.size();
    const HttpHandler *handler = &handler_;
    const UpgradeHandler *upgrade = &upgrade_;
    const qint64 maxBody = maxBody_;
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
