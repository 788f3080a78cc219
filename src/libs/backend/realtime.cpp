/*
 * Keeps subscriptions to row changes alive over one websocket that carries JSON messages with a
 * topic, event, payload and ref. A channel holds its bindings and join state, while the client
 * owns the socket, numbers the messages and sets channel state directly as a friend. Subscribing
 * leads to join, which opens the connection if there is none; onConnected then joins the wanted
 * channels, and incoming text goes by topic to handleMessage, dispatch and the callbacks. A lost
 * connection is retried by the client's reconnect timer, a refused, failed or unanswered join by
 * the channel's own rejoin timer. Changes have to be registered before the join, because the join
 * message carries them.
 */
#include "backend/realtime.h"

#include "backend/auth_client.h"
#include "backend/client_core.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace pellorin::backend {

namespace {

// The switch has no default, so a compiler that checks enum switches can point at an enumerator
// added later; the return after it serves a value outside the enum.
QString eventName(PostgresChangeEvent event) {
    switch (event) {
    case PostgresChangeEvent::All: return "*";
    case PostgresChangeEvent::Insert: return "INSERT";
    case PostgresChangeEvent::Update: return "UPDATE";
    case PostgresChangeEvent::Delete: return "DELETE";
    }
    return "*";
}

// Case does not matter. "*" and unknown names give nullopt, and dispatch then drops the message,
// since a change that has happened is one concrete kind.
std::optional<PostgresChangeEvent> eventFromName(const QString &name) {
    const QString upper = name.toUpper();
    if (upper == "INSERT") {
        return PostgresChangeEvent::Insert;
    }
    if (upper == "UPDATE") {
        return PostgresChangeEvent::Update;
    }
    if (upper == "DELETE") {
        return PostgresChangeEvent::Delete;
    }
    return std::nullopt;
}

// Topic of the connection itself: heartbeats go out on it, and onTextMessage keeps its replies
// away from the channels.
constexpr const char *phoenixTopic = "phoenix";

} // namespace

// ---- RealtimeChannel --------------------------------------------------------------------------

RealtimeChannel::RealtimeChannel(RealtimeClient *client, QString topic)
    : QObject(client), m_client(client), m_topic(std::move(topic)) {
    m_joinTimer.setSingleShot(true);
    connect(&m_joinTimer, &QTimer::timeout, this, [this] {
        // phx_error moves a joining channel to Errored without stopping this timer, so a late
        // expiry is ignored instead of being reported as a second failure.
        if (m_state != State::Joining) {
            return;
        }
        m_state = State::Errored;
        setStatus(ChannelStatus::TimedOut, "The realtime channel did not answer in time.");
        // The count is raised after the delay is taken, so repeated failures wait 1, 2, 5 and then
        // 10 seconds with the default list.
        m_rejoinTimer.start(m_client ? m_client->backoff(m_rejoinAttempts++) : std::chrono::milliseconds(1000));
    });
    m_rejoinTimer.setSingleShot(true);
    connect(&m_rejoinTimer, &QTimer::timeout, this, [this] {
        // Checked again at expiry. A listener may unsubscribe inside the status callback, just
        // before the timer is started, and a reconnect may have joined the channel while the timer
        // ran.
        if (m_wanted && m_client && m_state != State::Joined && m_state != State::Joining) {
            m_client->join(this);
        }
    });
}

RealtimeChannel &RealtimeChannel::onPostgresChanges(PostgresChangeEvent event, const QString &schema,
                                                    const QString &table, const QString &filter,
                                                    ChangeCallback callback) {
    // The service's id is unknown until a join is answered. A binding added to a joined channel is
    // sent with the next join; until then dispatch matches it by event, schema and table.
    m_bindings.append(Binding{event, schema, table, filter, std::move(callback), std::nullopt});
    return *this;
}

// Leaving out the callback keeps the earlier one. On a joined or joining channel a repeated call
// sends nothing; after an error it tries at once instead of waiting for the rejoin timer.
RealtimeChannel &RealtimeChannel::subscribe(StatusCallback callback) {
    if (callback) {
        m_statusCallback = std::move(callback);
    }
    // Set before join, which may find no connection and merely start one; onConnected picks the
    // channels to join by this flag.
    m_wanted = true;
    if (m_client && m_state != State::Joined && m_state != State::Joining) {
        m_client->join(this);
    }
    return *this;
}

// The wish is cleared first so that neither a timer nor a reconnect brings the channel back. The
// answer to the leave message is not awaited: the state is Closed at once. Bindings and callback
// stay, so subscribe can be called again.
void RealtimeChannel::unsubscribe() {
    m_wanted = false;
    m_joinTimer.stop();
    m_rejoinTimer.stop();
    if (m_client && (m_state == State::Joined || m_state == State::Joining)) {
        m_client->leave(this);
    }
    m_state = State::Closed;
    setStatus(ChannelStatus::Closed, QString());
}

QJsonObject RealtimeChannel::joinPayload(const QString &accessToken) const {
    QJsonArray changes;
    // Keep the order of m_bindings here: handleMessage gives the ids in the reply to the bindings
    // by index.
    for (const Binding &binding : m_bindings) {
        QJsonObject change{{"event", eventName(binding.event)}, {"schema", binding.schema}, {"table", binding.table}};
        if (!binding.filter.isEmpty()) {
            change.insert("filter", binding.filter);
        }
        changes.append(change);
    }
    QJsonObject config{{"broadcast", QJsonObject{{"ack", false}, {"self", false}}},
                       {"presence", QJsonObject{{"key", ""}}},
                       {"postgres_changes", changes},
                       {"private", false}};
    QJsonObject payload{{"config", config}};
    if (!accessToken.isEmpty()) {
        payload.insert("access_token", accessToken);
    }
    return payload;
}

// Code that changes m_state does so before calling this, so a listener that asks isJoined() from
// within sees the new state.
void RealtimeChannel::setStatus(ChannelStatus status, const QString &message) {
    if (m_statusCallback) {
        m_statusCallback(status, message);
    }
    Q_EMIT statusChanged(status, message);
}

void RealtimeChannel::handleMessage(const QString &event, const QJsonObject &payload, const QString &ref) {
    if (event == "phx_reply") {
        // Answers to leave and access_token messages can arrive here too, as can a late one to an
        // earlier join; only the latest join's ref may settle the state.
        if (ref != m_joinRef || m_state != State::Joining) {
            return;
        }
        m_joinTimer.stop();
        const QJsonObject response = payload.value("response").toObject();
        if (payload.value("status").toString() == "ok") {
            // The service answers with one id per registered change, in the same order.
            const QJsonArray ids = response.value("postgres_changes").toArray();
            // Runs over the bindings, not the ids: at() gives undefined past the end, so after a
            // shorter answer the remaining bindings lose their old id and are matched by name.
            for (qsizetype i = 0; i < m_bindings.size(); ++i) {
                const QJsonObject entry = ids.at(i).toObject();
                m_bindings[i].serverId =
                    entry.contains("id") ? std::optional<qint64>(entry.value("id").toInteger()) : std::nullopt;
            }
            m_state = State::Joined;
            m_rejoinAttempts = 0;
            setStatus(ChannelStatus::Subscribed, QString());
        } else {
            m_state = State::Errored;
            const QString reason = response.value("reason").toString(response.value("message").toString());
            setStatus(ChannelStatus::ChannelError, reason.isEmpty() ? "The realtime channel refused to join." : reason);
            m_rejoinTimer.start(m_client ? m_client->backoff(m_rejoinAttempts++) : std::chrono::milliseconds(1000));
        }
        return;
    }
    if (event == "postgres_changes") {
        dispatch(payload);
        return;
    }
    // Announced without a change of state: a joined channel stays joined and no rejoin is
    // scheduled.
    if (event == "system" && payload.value("status").toString() == "error") {
        setStatus(ChannelStatus::ChannelError, payload.value("message").toString());
        return;
    }
    if (event == "system" && payload.value("refetch").toBool() && m_state == State::Joined) {
        // The service lost changes (its database went away meanwhile): as after a rejoin, listeners
        // that keep a copy read it again.
        setStatus(ChannelStatus::Subscribed, payload.value("message").toString());
        return;
    }
    if (event == "phx_error") {
        if (m_state == State::Joined || m_state == State::Joining) {
            m_state = State::Errored;
            setStatus(ChannelStatus::ChannelError, "The realtime channel failed.");
            m_rejoinTimer.start(m_client ? m_client->backoff(m_rejoinAttempts++) : std::chrono::milliseconds(1000));
        }
        return;
    }
    if (event == "phx_close" && m_state == State::Leaving) {
        m_state = State::Closed;
    }
}

void RealtimeChannel::dispatch(const QJsonObject &payload) {
    // Two layouts are understood: the change wrapped in "data" with type, record and old_record,
    // or flat in the payload with eventType, new and old. The ids are read from the outer payload
    // in both.
    const QJsonObject data = payload.contains("data") ? payload.value("data").toObject() : payload;
    const std::optional<PostgresChangeEvent> type =
        eventFromName(data.value("type").toString(data.value("eventType").toString()));
    if (!type) {
        return;
    }
    PostgresChange change;
    change.eventType = *type;
    change.schema = data.value("schema").toString();
    change.table = data.value("table").toString();
    change.commitTimestamp = data.value("commit_timestamp").toString();
    change.newRecord = data.contains("record") ? data.value("record").toObject() : data.value("new").toObject();
    change.oldRecord = data.contains("old_record") ? data.value("old_record").toObject() : data.value("old").toObject();

    QList<qint64> ids;
    for (const auto list = payload.value("ids").toArray(); const QJsonValue &id : list) {
        ids << id.toInteger();
    }
    // Copied first: a callback may register or remove bindings.
    const QList<Binding> bindings = m_bindings;
    for (const Binding &binding : bindings) {
        bool matches;
        // Ids decide when both sides have them, because the row filter is not evaluated here: ids
        // [7] reach the binding with serverId 7, not one on the same table with 8. Otherwise names
        // are compared, and a schema or table left empty on either side matches.
        if (!ids.isEmpty() && binding.serverId) {
            matches = ids.contains(*binding.serverId);
        } else {
            matches = (binding.event == PostgresChangeEvent::All || binding.event == change.eventType) &&
                      (binding.schema.isEmpty() || binding.schema == change.schema || change.schema.isEmpty()) &&
                      (binding.table.isEmpty() || binding.table == change.table || change.table.isEmpty());
        }
        if (matches && binding.callback) {
            binding.callback(change);
        }
    }
}

// ---- RealtimeClient ---------------------------------------------------------------------------

RealtimeClient::RealtimeClient(std::shared_ptr<detail::ClientCore> core, AuthClient *auth, QObject *parent)
    : QObject(parent), m_core(std::move(core)), m_auth(auth) {
    m_heartbeatTimer.setInterval(std::chrono::seconds(25));
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &RealtimeClient::sendHeartbeat);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &RealtimeClient::ensureConnected);
    connect(&m_socket, &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(&m_socket, &QWebSocket::disconnected, this, &RealtimeClient::onDisconnected);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, &RealtimeClient::onTextMessage);
    // A connection attempt that fails never reaches "connected"; treat it as a drop so that it is retried.
    connect(&m_socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        // onConnected clears m_connecting, so the drop of an established connection is left to the
        // disconnected signal and not handled twice.
        if (state == QAbstractSocket::UnconnectedState && m_connecting) {
            onDisconnected();
        }
    });
    if (m_auth) {
        connect(m_auth, &AuthClient::authStateChanged, this, [this](const AuthState &state) {
            // Sign-out counts too: with no session left, currentToken gives the publishable key,
            // and joined channels are switched to that.
            if (state.event == AuthChangeEvent::TokenRefreshed || state.event == AuthChangeEvent::SignedIn ||
                state.event == AuthChangeEvent::SignedOut || state.event == AuthChangeEvent::PasswordRecovery) {
                sendAccessToken();
            }
        });
    }
}

RealtimeClient::~RealtimeClient() {
    // Cut off from the signals first, so that abort cannot run onDisconnected during destruction
    // and schedule a reconnect.
    m_socket.disconnect(this);
    m_socket.abort();
}

QUrl RealtimeClient::endpointUrl() const {
    QUrl url = m_core->serviceUrl("/realtime/v1/websocket");
    url.setScheme(url.scheme() == "https" ? "wss" : "ws");
    return url;
}

bool RealtimeClient::isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }

// The interval is also the time the service has to answer, since sendHeartbeat looks for the last
// reply when the next beat is due.
void RealtimeClient::setHeartbeatInterval(std::chrono::milliseconds interval) {
    m_heartbeatTimer.setInterval(interval);
}

void RealtimeClient::setReconnectDelays(QList<std::chrono::milliseconds> delays) {
    // backoff needs at least one entry, so an empty list leaves the current delays in place.
    if (!delays.isEmpty()) {
        m_reconnectDelays = std::move(delays);
    }
}

// Attempts past the end keep the last delay: with four entries, attempts 3 and 7 both give the
// fourth. Reconnects and rejoins share the list but count separately.
std::chrono::milliseconds RealtimeClient::backoff(int attempt) const {
    return m_reconnectDelays.at(std::min<qsizetype>(attempt, m_reconnectDelays.size() - 1));
}

// One channel per topic: "tasks" and "realtime:tasks" give the same object, so its callers share
// the bindings and the one status callback. The client owns it as its parent.
RealtimeChannel *RealtimeClient::channel(const QString &name) {
    const QString topic = name.startsWith("realtime:") ? name : "realtime:" + name;
    if (RealtimeChannel *existing = m_channels.value(topic)) {
        return existing;
    }
    auto *created = new RealtimeChannel(this, topic);
    m_channels.insert(topic, created);
    return created;
}

void RealtimeClient::removeChannel(RealtimeChannel *channel) {
    // Also turns away a channel that was already removed but waits for its deletion.
    if (!channel || m_channels.value(channel->topic()) != channel) {
        return;
    }
    channel->unsubscribe();
    m_channels.remove(channel->topic());
    // Not deleted at once, because the call may come from one of the channel's own callbacks.
    channel->deleteLater();
    if (m_channels.isEmpty()) {
        // Nothing left to hear: close the connection instead of keeping it beating.
        m_reconnectTimer.stop();
        m_heartbeatTimer.stop();
        m_socket.close();
    }
}

QString RealtimeClient::currentToken() const {
    if (m_auth) {
        if (const std::optional<Session> session = m_auth->currentSession()) {
            return session->accessToken;
        }
    }
    return m_core->publishableKey();
}

// m_connecting covers the time between open and the outcome, when the socket is not yet in
// ConnectedState and a second call would otherwise open it again.
void RealtimeClient::ensureConnected() {
    if (m_socket.state() == QAbstractSocket::ConnectedState || m_connecting) {
        return;
    }
    m_connecting = true;
    QUrl url = endpointUrl();
    QUrlQuery query;
    // addQueryItem expects encoded text and leaves a plus sign as it is, so the key is encoded
    // beforehand.
    query.addQueryItem("apikey", QString::fromUtf8(QUrl::toPercentEncoding(m_core->publishableKey())));
    query.addQueryItem("vsn", "1.0.0");
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("X-Client-Info", m_core->clientInfo());
    m_socket.open(request);
}

// Joins do not outlast a connection, so the wanted channels are joined anew. The signal follows
// once the joins are sent, not once they are answered.
void RealtimeClient::onConnected() {
    m_connecting = false;
    m_reconnectAttempts = 0;
    m_pendingHeartbeat.clear();
    m_heartbeatTimer.start();
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        if (channel->m_wanted) {
            join(channel);
        }
    }
    Q_EMIT connected();
}

// Runs for a drop and for a failed attempt. Join timers are stopped so that a drop is not reported
// as a timeout as well; a channel already Errored gets no further status when another attempt
// fails.
void RealtimeClient::onDisconnected() {
    m_connecting = false;
    m_heartbeatTimer.stop();
    m_pendingHeartbeat.clear();
    bool anyWanted = false;
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        channel->m_joinTimer.stop();
        if (channel->m_state == RealtimeChannel::State::Joined || channel->m_state == RealtimeChannel::State::Joining) {
            channel->m_state = RealtimeChannel::State::Errored;
            channel->setStatus(ChannelStatus::ChannelError, "The realtime connection was lost.");
        }
        anyWanted = anyWanted || channel->m_wanted;
    }
    Q_EMIT disconnected();
    if (anyWanted) {
        scheduleReconnect();
    }
}

void RealtimeClient::scheduleReconnect() {
    // A running timer is left alone, so several calls during one wait count as one attempt.
    if (!m_reconnectTimer.isActive()) {
        m_reconnectTimer.start(backoff(m_reconnectAttempts++));
    }
}

void RealtimeClient::join(RealtimeChannel *channel) {
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        channel->m_state = RealtimeChannel::State::Errored; // joined as soon as the connection is up
        ensureConnected();
        return;
    }
    channel->m_state = RealtimeChannel::State::Joining;
    // One number serves as ref and join_ref: the reply is recognised by it, and later messages
    // name the join they belong to. push does not fit here, as it takes the join ref before
    // drawing the number.
    const QString ref = QString::number(++m_ref);
    channel->m_joinRef = ref;
    const QJsonObject payload = channel->joinPayload(currentToken());
    const QJsonObject message{
        {"topic", channel->topic()}, {"event", "phx_join"}, {"payload", payload}, {"ref", ref}, {"join_ref", ref}};
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    channel->m_joinTimer.start(m_joinTimeout);
}

void RealtimeClient::leave(RealtimeChannel *channel) {
    if (m_socket.state() == QAbstractSocket::ConnectedState) {
        channel->m_state = RealtimeChannel::State::Leaving;
        push(channel->topic(), "phx_leave", QJsonObject(), channel->m_joinRef);
    }
}

// Does not check the connection; the callers do that first. The returned ref lets sendHeartbeat
// recognise its answer.
QString RealtimeClient::push(const QString &topic, const QString &event, const QJsonObject &payload,
                             const QString &joinRef) {
    const QString ref = QString::number(++m_ref);
    QJsonObject message{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
    if (!joinRef.isEmpty()) {
        message.insert("join_ref", joinRef);
    }
    m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
    return ref;
}

void RealtimeClient::sendAccessToken() {
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        return;
    }
    const QString token = currentToken();
    for (RealtimeChannel *channel : std::as_const(m_channels)) {
        // A channel still joining got its token with the join message, and the others get the
        // current one when they join.
        if (channel->m_state == RealtimeChannel::State::Joined) {
            push(channel->topic(), "access_token", QJsonObject{{"access_token", token}}, channel->m_joinRef);
        }
    }
}

void RealtimeClient::sendHeartbeat() {
    if (m_socket.state() != QAbstractSocket::ConnectedState) {
        return;
    }
    if (!m_pendingHeartbeat.isEmpty()) {
        // The last heartbeat went unanswered: the connection is dead even if the socket has not noticed.
        m_pendingHeartbeat.clear();
        // abort skips the closing handshake, which a dead peer would not complete; the resulting
        // disconnect starts the reconnect.
        m_socket.abort();
        return;
    }
    m_pendingHeartbeat = push(phoenixTopic, "heartbeat", QJsonObject());
}

// Text that is no JSON object yields an empty topic, which no channel has, so it is dropped.
void RealtimeClient::onTextMessage(const QString &text) {
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString topic = message.value("topic").toString();
    const QString event = message.value("event").toString();
    // Refs go out as text but are accepted as numbers too, so 12 and "12" compare equal.
    const QJsonValue refValue = message.value("ref");
    const QString ref = refValue.isString()   ? refValue.toString()
                        : refValue.isDouble() ? QString::number(refValue.toInteger())
                                              : QString();
    if (topic == phoenixTopic) {
        if (event == "phx_reply" && ref == m_pendingHeartbeat) {
            m_pendingHeartbeat.clear();
        }
        return;
    }
    if (RealtimeChannel *channel = m_channels.value(topic)) {
        channel->handleMessage(event, message.value("payload").toObject(), ref);
    }
}

} // namespace pellorin::backend
