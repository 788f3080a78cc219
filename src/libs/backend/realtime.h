#pragma once

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWebSocket>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace pellorin::backend {

namespace detail {
class ClientCore;
}
class AuthClient;
class RealtimeClient;

enum class PostgresChangeEvent { All, Insert, Update, Delete };

// One change of a table row. `oldRecord` holds the primary key (or the whole old row when the table
// keeps full old values) for updates and deletes.
struct PostgresChange {
    PostgresChangeEvent eventType = PostgresChangeEvent::Insert;
    QString schema;
    QString table;
    QString commitTimestamp;
    QJsonObject newRecord;
    QJsonObject oldRecord;
};

enum class ChannelStatus { Subscribed, ChannelError, TimedOut, Closed };

// A named channel of the realtime service. Register the changes to hear, then subscribe; the channel
// rejoins by itself after a dropped connection and announces Subscribed again each time it has, and
// also when the service says it may have missed changes (none are replayed: a listener that keeps a
// copy reloads on every Subscribed).
class RealtimeChannel : public QObject {
    Q_OBJECT

public:
    using ChangeCallback = std::function<void(const PostgresChange &)>;
    using StatusCallback = std::function<void(ChannelStatus, const QString &)>;

    // `filter` narrows the rows as the protocol writes it: "project_id=eq.42"; empty for all rows.
    RealtimeChannel &onPostgresChanges(PostgresChangeEvent event, const QString &schema, const QString &table,
                                       const QString &filter, ChangeCallback callback);
    RealtimeChannel &subscribe(StatusCallback callback = {});
    void unsubscribe();

    QString topic() const { return m_topic; }
    bool isJoined() const { return m_state == State::Joined; }

Q_SIGNALS:
    void statusChanged(pellorin::backend::ChannelStatus status, const QString &message);

private:
    friend class RealtimeClient;
    enum class State { Closed, Joining, Joined, Errored, Leaving };
    struct Binding {
        PostgresChangeEvent event;
        QString schema;
        QString table;
        QString filter;
        ChangeCallback callback;
        std::optional<qint64> serverId;
    };

    RealtimeChannel(RealtimeClient *client, QString topic);
    QJsonObject joinPayload(const QString &accessToken) const;
    void setStatus(ChannelStatus status, const QString &message);
    void handleMessage(const QString &event, const QJsonObject &payload, const QString &ref);
    void dispatch(const QJsonObject &payload);

    QPointer<RealtimeClient> m_client;
    QString m_topic;
    QList<Binding> m_bindings;
    StatusCallback m_statusCallback;
    State m_state = State::Closed;
    bool m_wanted = false; // subscribe() was called and unsubscribe() not since
    QString m_joinRef;
    QTimer m_joinTimer;
    QTimer m_rejoinTimer;
    int m_rejoinAttempts = 0;
};

// The websocket connection to the realtime service, shared by all channels: it sends heartbeats,
// reconnects with growing delays after a dropped connection and rejoins the channels, and passes the
// current access token on join and after every refresh.
class RealtimeClient : public QObject {
    Q_OBJECT

public:
    RealtimeClient(std::shared_ptr<detail::ClientCore> core, AuthClient *auth, QObject *parent = nullptr);
    ~RealtimeClient() override;

    RealtimeChannel *channel(const QString &name);
    void removeChannel(RealtimeChannel *channel);
    QList<RealtimeChannel *> channels() const { return m_channels.values(); }

    bool isConnected() const;
    void setHeartbeatInterval(std::chrono::milliseconds interval);
    void setReconnectDelays(QList<std::chrono::milliseconds> delays);
    void setJoinTimeout(std::chrono::milliseconds timeout) { m_joinTimeout = timeout; }
    QUrl endpointUrl() const; // without the key

Q_SIGNALS:
    void connected();
    void disconnected();

private:
    friend class RealtimeChannel;
    void ensureConnected();
    void join(RealtimeChannel *channel);
    void leave(RealtimeChannel *channel);
    QString push(const QString &topic, const QString &event, const QJsonObject &payload, const QString &joinRef = {});
    QString currentToken() const;
    void onConnected();
    void onDisconnected();
    void onTextMessage(const QString &text);
    void sendHeartbeat();
    void scheduleReconnect();
    void sendAccessToken();
    std::chrono::milliseconds backoff(int attempt) const;

    std::shared_ptr<detail::ClientCore> m_core;
    QPointer<AuthClient> m_auth;
    QWebSocket m_socket;
    QMap<QString, RealtimeChannel *> m_channels;
    QTimer m_heartbeatTimer;
    QTimer m_reconnectTimer;
    QString m_pendingHeartbeat;
    quint64 m_ref = 0;
    int m_reconnectAttempts = 0;
    bool m_connecting = false;
    std::chrono::milliseconds m_joinTimeout{10000};
    QList<std::chrono::milliseconds> m_reconnectDelays{std::chrono::seconds(1), std::chrono::seconds(2),
                                                       std::chrono::seconds(5), std::chrono::seconds(10)};
};

} // namespace pellorin::backend
