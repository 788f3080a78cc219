#pragma once
// Row-change streams over websockets (the channel protocol, versions 1.0.0 and 2.0.0: phx_join
// with postgres_changes, heartbeat, phx_leave, access_token). Changes arrive from table triggers by NOTIFY; each one
// is re-read as the subscriber's role before it is sent, so RLS decides who sees what.

#include "catalog.h"
#include "gateway.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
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

    // How many channels one socket, and one user over all their sockets, may have joined: a channel
    // costs a check per change, so an unbounded number of them lets one caller delay everyone's
    // events and handshakes.
    static constexpr int kMaxChannelsPerSocket = 100;
    static constexpr int kMaxChannelsPerUser = 250;

    void onNewConnection();
    void addChannel(Client &client, const Channel &channel);
    void removeChannels(Client &client, const QString &topic = {});
    // Tells every joined channel that changes may have been missed (the listener was away), so that
    // subscribers keeping a copy fetch it again.
    void announceMissedChanges();
    void onMessage(QWebSocket *ws, const QString &text);
    void answerMessage(QWebSocket *ws, const QString &text);
    void refuseForOutage(QWebSocket *ws, const QString &text, const PgError &e);
    void onNotify();
    // A client's channels as they were when a change came, for the worker to check.
    struct Subscriber {
        QPointer<QWebSocket> socket;
        QHash<QString, Channel> channels;
    };
    // A checked change for one channel, sent from the thread the sockets live on.
    struct Delivery {
        QPointer<QWebSocket> socket;
        QString topic;
        QByteArray identity; // the channel's caller when it was checked (callerIdentity)
        QJsonObject payload;
    };
    // Hands the change to the worker, off the thread that accepts sockets and reads their messages.
    void handleChange(const QJsonObject &change);
    // On the worker: whom the change goes to, each check once per caller.
    QList<Delivery> deliveriesFor(const QJsonObject &change, const QList<Subscriber> &subscribers);
    void deliver(const QList<Delivery> &deliveries);
    // The role and user a channel speaks for.
    static QByteArray callerIdentity(const Caller &caller);
    bool connectListener();
    void reconnectListener();
    void send(QWebSocket *ws, const QString &topic, const QString &event, const QJsonValue &payload,
              const QJsonValue &ref, const QJsonValue &joinRef = QJsonValue());
    bool callerFromToken(const QString &token, Caller &caller) const;
    bool sessionStands(const QByteArray &token) const;
    std::optional<QJsonObject> visibleRow(const Caller &caller, const QJsonObject &change);
    // The columns of `table` the caller's role may read, in order; none when it may read them all
    // (the row goes whole). Column grants change only with the schema, so each answer is kept.
    std::optional<QStringList> readableColumns(const Caller &caller, const Table &table);
    // For a deleted or updated row: none when the caller's role may not select from its table, else
    // whether the table is under row-level security.
    std::optional<bool> oldRowAccess(const Caller &caller, const QJsonObject &change);
    // Whether the caller could have read the deleted row, judged on the values the change kept.
    bool couldReadDeletedRow(const Caller &caller, const QJsonObject &change);
    void removeDeletedFiles();

    Gateway &m_gw;
    QByteArray m_adminInfo;
    QByteArray m_restInfo;
    QWebSocketServer m_server;
    pg_conn *m_listener = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    static constexpr int kFirstRetryMs = 100;
    static constexpr int kLastRetryMs = 5000;
    int m_retryDelayMs = kFirstRetryMs;
    std::unique_ptr<PgConnection> m_checker;               // the worker's, once started
    QHash<QString, std::optional<QStringList>> m_readable; // by role and table, on the worker
    QThreadPool m_checks;
    QHash<QWebSocket *, Client> m_clients;
    QHash<QString, int> m_channelsByUser; // joined channels of each signed-in user, over all sockets
    qint64 m_nextId = 1;
};

// Whether a record matches a subscription filter "col=op.value".
bool matchesFilter(const QJsonObject &record, const QString &column, const QString &op, const QString &value);

} // namespace localbase
