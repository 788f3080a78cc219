/*
 * Refuses each upgrade request with a 404 and closes the socket once the reply is written; start()
 * has nothing to set up and reports success.
 */
#include "realtime.h"

#include "gateway.h"

#include <QTcpSocket>

namespace localbase {

Realtime::Realtime(Gateway &gw, QByteArray adminConninfo, QObject *parent)
    : QObject(parent), gw_(gw), conninfo_(std::move(adminConninfo)) {}
Realtime::~Realtime() = default;
bool Realtime::start() { return true; }
void Realtime::accept(QTcpSocket *socket, const QByteArray &) {
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
}

} // namespace localbase
