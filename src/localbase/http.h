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
#include <QThread>

#include <memory>

#include <functional>

class QTcpSocket;

namespace localbase {

struct HttpRequest {
    QByteArray method;
    QByteArray path;   // decoded path, without the query
    QByteArray query;  // raw query text, still percent-encoded
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QByteArray peer;   // the client's address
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
    // Connections are spread over `ioThreads` threads; each answers its requests itself, so a
    // request never waits for a busy main thread.
    HttpServer(HttpHandler handler, qint64 maxBody, int ioThreads, QObject *parent = nullptr);
    ~HttpServer() override;
    bool listen(quint16 port);
    quint16 port() const;
    QString errorString() const;
    // Called on the server's own thread with the socket moved there.
    void setUpgradeHandler(UpgradeHandler h) { m_upgrade = std::move(h); }

private:
    class Listener;
    void onIncoming(qintptr fd);
    HttpHandler m_handler;
    UpgradeHandler m_upgrade;
    qint64 m_maxBody;
    std::unique_ptr<Listener> m_server;
    QList<QThread *> m_threads;
    QList<QObject *> m_contexts;
    int m_next = 0;
};

QByteArray statusText(int status);
QByteArray percentDecode(const QByteArray &in);
// Query parameters in order, keys and values decoded ('+' is a space).
QList<QPair<QString, QString>> parseQuery(const QByteArray &query);

} // namespace localbase
