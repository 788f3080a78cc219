#pragma once
// Row-change streams over websockets (the channel protocol, versions 1.0.0 and 2.0.0: phx_join
// with postgres_changes, heartbeat, phx_leave, access_token). Changes arrive from table triggers by NOTIFY; each one
// is re-read as the subscriber's role before it is sent, so RLS decides who sees what.

#include "gateway.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QWebSocketServer>

#include <memory>

class QTcpSocket;
class QWebSocket;
class QSocketNotifier;
struct pg_conn;

namespace localbase {

class Realtime : public QObject {
    Q_OBJECT
public:
    Realtime(Gateway &gw, QByteArray adminConninfo, QByteArray restConninfo, QObject *parent = nullptr);
    ~Realtime() override;
    bool start();
    // Takes over an upgrade request for /realtime/v1/websocket.
    void accept(QTcpSocket *socket, const QByteArray &target);

private:
    struct Subscription {
        qint64 id = 0;
        QString event; // INSERT, UPDATE, DELETE or *
        QString schema;
        QString table;
        QString filterColumn;
        QString filterOp;
        QString filterValue;
    };
    struct Channel {
        QString topic;
        QString joinRef;
        Caller caller;
        QByteArray token; // the caller's, asked again whether its session still stands
        QList<Subscription> subs;
    };
    struct Client {
        QHash<QString, Channel> channels;
        // Serializer 2.0.0 frames messages as [join_ref, ref, topic, event, payload]; 1.0.0 as objects.
        bool arrayFrames = false;
    };

    void onNewConnection();
    void onMessage(QWebSocket *ws, const QString &text);
    void onNotify();
    void handleChange(const QJsonObject &change);
    bool connectListener();
    void reconnectListener();
    void send(QWebSocket *ws, const QString &topic, const QString &event, const QJsonValue &payload,
              const QJsonValue &ref, const QJsonValue &joinRef = QJsonValue());
    bool callerFromToken(const QString &token, Caller &caller) const;
    bool sessionStands(const QByteArray &token) const;
    std::optional<QJsonObject> visibleRow(const Caller &caller, const QJsonObject &change);
    // For a deleted or updated row: none when the caller's role may not select from its table, else
    // whether the table is under row-level security.
    std::optional<bool> oldRowAccess(const Caller &caller, const QJsonObject &change);

    Gateway &m_gw;
    QByteArray m_adminInfo;
    QByteArray m_restInfo;
    QWebSocketServer m_server;
    pg_conn *m_listener = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    static constexpr int kFirstRetryMs = 100;
    static constexpr int kLastRetryMs = 5000;
    int m_retryDelayMs = kFirstRetryMs;
    std::unique_ptr<PgConnection> m_checker;
    QHash<QWebSocket *, Client> m_clients;
    qint64 m_nextId = 1;
};

// Whether a record matches a subscription filter "col=op.value".
bool matchesFilter(const QJsonObject &record, const QString &column, const QString &op, const QString &value);

} // namespace localbase
