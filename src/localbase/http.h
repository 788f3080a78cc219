#pragma once
// A small HTTP/1.1 server: keep-alive, Content-Length and chunked bodies, handlers run on a
// worker pool so a slow statement never stalls other connections; websocket upgrades are
// handed over untouched.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>

#include <functional>

class QTcpSocket;

namespace localbase {

struct HttpRequest {
    QByteArray method;
    QByteArray path;   // decoded path, without the query
    QByteArray query;  // raw query text, still percent-encoded
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QByteArray header(const QByteArray &name) const { return headers.value(name); }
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
// Takes over a socket whose buffered bytes still hold the upgrade request.
using UpgradeHandler = std::function<void(QTcpSocket *, const QByteArray &target)>;

class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(HttpHandler handler, qint64 maxBody, QObject *parent = nullptr);
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const { return server_.errorString(); }
    void setUpgradeHandler(UpgradeHandler h) { upgrade_ = std::move(h); }

private:
    void onConnection();
    HttpHandler handler_;
    UpgradeHandler upgrade_;
    qint64 maxBody_;
    QTcpServer server_;
};

QByteArray statusText(int status);
QByteArray percentDecode(const QByteArray &in);
// Query parameters in order, keys and values decoded ('+' is a space).
QList<QPair<QString, QString>> parseQuery(const QByteArray &query);

} // namespace localbase
