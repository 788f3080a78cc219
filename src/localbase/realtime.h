#pragma once
// Row-change streams over websockets.

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace localbase {

class Gateway;

class Realtime : public QObject {
    Q_OBJECT
public:
    Realtime(Gateway &gw, QByteArray adminConninfo, QObject *parent = nullptr);
    ~Realtime() override;
    bool start();
    void accept(QTcpSocket *socket, const QByteArray &path);

private:
    Gateway &gw_;
    QByteArray conninfo_;
};

} // namespace localbase
