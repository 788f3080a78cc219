/*
 * Listens for database notices, works out which websocket channels may see each row change, and
 * sends it to them. The main thread owns the sockets, the client table, the per-user channel
 * counts and the listening connection. A notice becomes a job for a single worker, which uses the
 * checking connection to test sessions, privileges and row visibility, then queues finished
 * messages back to the main thread. Joins, token refreshes and leaves alter the channel table
 * between those two steps, so delivery compares each message with the channel as it then stands.
 * start() must succeed before any change arrives, because it opens both connections.
 */
#include "realtime_server.h"

#include "catalog.h"
#include "jwt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <libpq-fe.h>

// The threshold is info, so the qCDebug lines of the failed visibility and privilege checks stay
// silent until this category is turned up.
Q_LOGGING_CATEGORY(lcRealtime, "localbase.realtime", QtInfoMsg)

namespace localbase {

namespace {
// Gives a JSON value as plain text, for filter comparison and for query parameters. Strings come
// back without quotes; null and missing values both become an empty string.
QString valueText(const QJsonValue &v) {
    if (v.isString()) {
        return v.toString();
    }
    if (v.isBool()) {
        return v.toBool() ? "true" : "false";
    }
    if (v.isNull() || v.isUndefined()) {
        return {};
    }
    // QJsonDocument writes just arrays and objects at the top level, so the value is wrapped in an
    // array and the brackets cut off: 5 becomes [5], then 5.
    const QByteArray t = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(t.mid(1, t.size() - 2));
}

// Orders a record's value against filter text, giving a negative, zero or positive result. Numbers
// are compared as numbers when both sides are numeric: 10 against "9" gives 1, although as text
// "10" sorts before "9". Every other pairing falls back to text order.
int compareValues(const QJsonValue &a, const QString &b) {
    bool ok = false;
    const double n = b.toDouble(&ok);
    if (a.isDouble() && ok) {
        return a.toDouble() < n ? -1 : (a.toDouble() > n ? 1 : 0);
    }
    return valueText(a).compare(b);
}
} // namespace

// Decides on values already in memory, without a query. An empty column means the subscription has
// no filter and takes every record; a column the record lacks matches nothing, which also applies
// to a deleted row cut down to its primary key.
bool matchesFilter(const QJsonObject &record, const QString &column, const QString &op, const QString &value) {
    if (column.isEmpty()) {
        return true;
    }
    if (!record.contains(column)) {
        return false;
    }
    const QJsonValue v = record.value(column);
    if (op == "in") {
        QString list = value;
        if (list.startsWith('(') && list.endsWith(')')) {
            list = list.mid(1, list.size() - 2);
        }
        // A list such as (1, "two") loses its brackets, is split at the commas, and each item is
        // trimmed and unquoted, leaving 1 and two. The first equal item settles it.
        for (QString item : list.split(',')) {
            item = item.trimmed();
            if (item.size() >= 2 && item.startsWith('"') && item.endsWith('"')) {
                item = item.mid(1, item.size() - 2);
            }
            if (compareValues(v, item) == 0) {
                return true;
            }
        }
        return false;
    }
    // As in SQL, null satisfies no comparison. Without this test it would compare as empty text,
    // and a neq filter would let it through.
    if (v.isNull()) {
        return false;
    }
    const int c = compareValues(v, value);
    if (op == "eq") {
        return c == 0;
    }
    if (op == "neq") {
        return c != 0;
    }
    if (op == "lt") {
        return c < 0;
    }
    if (op == "lte") {
        return c <= 0;
    }
    if (op == "gt") {
        return c > 0;
    }
    if (op == "gte") {
        return c >= 0;
    }
    return false;
}

Realtime::Realtime(Gateway &gw, QByteArray adminConninfo, QByteArray restConninfo, QObject *parent)
    : QObject(parent), m_gw(gw), m_adminInfo(std::move(adminConninfo)), m_restInfo(std::move(restConninfo)),
      m_server(QStringLiteral("localbase"), QWebSocketServer::NonSecureMode) {
    // One worker, so changes are checked, and sent, in the order they were committed.
    m_checks.setMaxThreadCount(1);
    // A negative expiry keeps the worker thread alive between jobs instead of ending it after an
    // idle spell.
    m_checks.setExpiryTimeout(-1);
    connect(&m_server, &QWebSocketServer::newConnection, this, &Realtime::onNewConnection);
}

// The jobs use this object and its checking connection, so they must finish before any member
// goes. The notifier watches the listener's socket and is dropped before PQfinish closes that
// socket.
Realtime::~Realtime() {
    m_checks.waitForDone();
    m_notifier.reset();
    if (m_listener) {
        PQfinish(m_listener);
    }
}

// Opens the listening connection, or replaces it, and returns true only once the notifier is in
// place. After a failure m_listener may hold a dead connection; the next call or the destructor
// frees it.
bool Realtime::connectListener() {
    m_notifier.reset();
    if (m_listener) {
        PQfinish(m_listener);
    }
    m_listener = PQconnectdb(m_adminInfo.constData());
    if (PQstatus(m_listener) != CONNECTION_OK) {
        return false;
    }
    // PQexec stops a multi-command string at the first error and otherwise returns the last
    // command's result, so this one status covers all three LISTENs.
    PGresult *r =
        PQexec(m_listener, "LISTEN localbase_changes; LISTEN localbase_schema; LISTEN localbase_removed_objects");
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    PQclear(r);
    if (!ok) {
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(PQsocket(m_listener), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &Realtime::onNotify);
    return true;
}

// Opens the checking connection first, then the listener. False means one of them could not be
// opened, and the deleted files are then left alone.
bool Realtime::start() {
    m_checker = std::make_unique<PgConnection>(m_restInfo);
    if (!m_checker->ok() || !connectListener()) {
        return false;
    }
    // Files of rows deleted while no gateway listened.
    removeDeletedFiles();
    return true;
}

// Runs on the caller's thread in start() and on the worker after notices and reconnects. Catching
// the error here matters for the worker, since a job must not let an exception escape into the
// thread pool.
void Realtime::removeDeletedFiles() {
    try {
        removeDeletedObjectFiles(m_gw);
    } catch (const PgError &e) {
        // They stay queued for the next notice or start.
        qCWarning(lcRealtime).noquote() << "removing the files of deleted objects failed:" << e.sqlState;
    }
}

// Tells each channel that has subscriptions to fetch again. Which changes were lost cannot be
// known, so the message goes out whatever tables the channel follows.
void Realtime::announceMissedChanges() {
    for (auto cit = m_clients.begin(); cit != m_clients.end(); ++cit) {
        for (const Channel &ch : std::as_const(cit->channels)) {
            if (ch.subs.isEmpty()) {
                continue;
            }
            send(cit.key(), ch.topic, "system",
                 QJsonObject{{"channel", ch.topic.section(':', 1)},
                             {"extension", "postgres_changes"},
                             {"message", "Changes may have been missed while the database was away; fetch again"},
                             {"status", "ok"},
                             {"refetch", true}},
                 QJsonValue());
        }
    }
}

// Tries again with a growing pause for as long as the server runs. Notices sent while the listener
// was away are lost, so the catalog is read afresh once it is back, subscribers are told to fetch
// what they keep again, and the queue of deleted files is drained.
void Realtime::reconnectListener() {
    // A closed socket stays readable, so a notifier left in place would call onNotify again and
    // again during the pause.
    m_notifier.reset();
    QTimer::singleShot(m_retryDelayMs, this, [this] {
        if (connectListener()) {
            qCInfo(lcRealtime) << "change listener reconnected";
            m_retryDelayMs = kFirstRetryMs;
            m_gw.invalidateCatalog();
            announceMissedChanges();
            m_checks.start([this] { removeDeletedFiles(); });
            return;
        }
        // The pause doubles up to the cap. With a first pause of 100 ms and a cap of 5000 ms the
        // waits run 100, 200, 400, 800, 1600, 3200, 5000 and then stay at 5000.
        m_retryDelayMs = std::min(m_retryDelayMs * 2, kLastRetryMs);
        reconnectListener();
    });
}

// Runs on the main thread whenever the listener's socket has data. It only sorts the notices by
// channel; everything slow is passed to the worker.
void Realtime::onNotify() {
    if (!PQconsumeInput(m_listener) || PQstatus(m_listener) != CONNECTION_OK) {
        qCWarning(lcRealtime) << "lost the change listener; reconnecting";
        reconnectListener();
        return;
    }
    bool objectsRemoved = false;
    // The loop must empty libpq's queue: the notifier reports new bytes on the socket, so a notice
    // already read and left here would wait for the next one.
    while (PGnotify *n = PQnotifies(m_listener)) {
        const QByteArray channel(n->relname);
        const QByteArray payload(n->extra);
        // Channel and payload were copied into byte arrays above, so the libpq block can be
        // released before they are used.
        PQfreemem(n);
        if (channel == "localbase_schema") {
            m_gw.invalidateCatalog();
            continue;
        }
        if (channel == "localbase_removed_objects") {
            // Only a flag is set, so ten such notices in one batch start one removal job after the
            // loop rather than ten.
            objectsRemoved = true;
            continue;
        }
        // A payload that is not a JSON object parses to an empty object and is skipped.
        const QJsonObject change = QJsonDocument::fromJson(payload).object();
        if (!change.isEmpty()) {
            handleChange(change);
        }
    }
    if (objectsRemoved) {
        m_checks.start([this] { removeDeletedFiles(); });
    }
}

// Checks the path and the API key while the socket is still plain TCP, so that a refusal can be an
// ordinary HTTP response. disconnectFromHost() sends the pending bytes before it closes.
void Realtime::accept(QTcpSocket *socket, const QByteArray &target) {
    const auto q = target.indexOf('?');
    const QByteArray path = q < 0 ? target : target.left(q);
    // Only the query string is copied into this request, so the key check sees what the target
    // carries and none of the upgrade request's headers.
    HttpRequest probe;
    probe.query = q < 0 ? QByteArray() : target.mid(q + 1);
    HttpResponse error;
    QByteArray refusal;
    if (path != "/realtime/v1/websocket") {
        refusal = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    } else if (!m_gw.checkApiKey(probe, error))
        refusal = "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(error.body.size()) + "\r\nConnection: close\r\n\r\n" + error.body;
    if (!refusal.isEmpty()) {
        socket->write(refusal);
        socket->disconnectFromHost();
        return;
    }
    // From here the websocket server carries out the handshake, and the finished connection turns
    // up in onNewConnection.
    m_server.handleConnection(socket);
    // The upgrade request is already waiting in the socket.
    QMetaObject::invokeMethod(socket, "readyRead", Qt::QueuedConnection);
}

void Realtime::onNewConnection() {
    while (QWebSocket *ws = m_server.nextPendingConnection()) {
        Client client;
        // A vsn of 2.0.0 selects array frames; any other value, or none, leaves object frames. The
        // choice affects sending only, as incoming messages are recognised by their shape.
        client.arrayFrames = QUrlQuery(ws->requestUrl()).queryItemValue("vsn").startsWith("2.");
        m_clients.insert(ws, client);
        connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString &t) { onMessage(ws, t); });
        // The channels go first so that the user's counts are given back; removing the client
        // entry alone would leave them counted. deleteLater() is needed because the socket is
        // still emitting this signal.
        connect(ws, &QWebSocket::disconnected, this, [this, ws] {
            if (const auto it = m_clients.find(ws); it != m_clients.end()) {
                removeChannels(*it);
            }
            m_clients.remove(ws);
            ws->deleteLater();
        });
    }
}

// Stores a channel and counts it for its user. An earlier channel of the same topic is removed
// first, so a rejoin or token refresh counts once, and the count moves if the user changed. For
// that reason `channel` must not refer to an entry inside client.channels. Callers without a user
// id are not counted.
void Realtime::addChannel(Client &client, const Channel &channel) {
    removeChannels(client, channel.topic);
    client.channels.insert(channel.topic, channel);
    if (const QString user = channel.caller.userId(); !user.isEmpty()) {
        ++m_channelsByUser[user];
    }
}

// All of the client's channels, or the one of that topic.
void Realtime::removeChannels(Client &client, const QString &topic) {
    for (const Channel &ch : std::as_const(client.channels)) {
        if (!topic.isEmpty() && ch.topic != topic) {
            continue;
        }
        const QString user = ch.caller.userId();
        if (user.isEmpty()) {
            continue;
        }
        // An entry is erased when its count reaches zero, so the table holds just the users who
        // have a channel open.
        if (auto it = m_channelsByUser.find(user); it != m_channelsByUser.end() && --*it <= 0) {
            m_channelsByUser.erase(it);
        }
    }
    if (topic.isEmpty()) {
        client.channels.clear();
    } else {
        client.channels.remove(topic);
    }
}

void Realtime::send(QWebSocket *ws, const QString &topic, const QString &event, const QJsonValue &payload,
                    const QJsonValue &ref, const QJsonValue &joinRef) {
    // A field missing from the client's message reads as undefined, which a JSON object drops on
    // insertion. Turning it into null keeps "ref" present in the frame.
    const QJsonValue join = joinRef.isUndefined() ? QJsonValue() : joinRef;
    const QJsonValue reference = ref.isUndefined() ? QJsonValue() : ref;
    QByteArray frame;
    if (m_clients.value(ws).arrayFrames) {
        frame = QJsonDocument(QJsonArray{join, reference, topic, event, payload}).toJson(QJsonDocument::Compact);
    } else {
        QJsonObject msg{{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", reference}};
        // In an object frame a null join_ref is left out, while an array frame must keep its place
        // because the fields there are known by position.
        if (!join.isNull()) {
            msg.insert("join_ref", join);
        }
        frame = QJsonDocument(msg).toJson(QJsonDocument::Compact);
    }
    ws->sendTextMessage(QString::fromUtf8(frame));
}

bool Realtime::callerFromToken(const QString &token, Caller &caller) const {
    // The same checks as a request's, the session's end included. A database that cannot say whether
    // the session lives throws: the caller is told the database is away, not that its token is bad.
    HttpResponse refused;
    return m_gw.callerFromToken(token.toUtf8(), caller, refused);
}

// Unlike a join, where a database failure is reported to the client, a failure here counts as an
// ended session: the change is withheld from that channel.
bool Realtime::sessionStands(const QByteArray &token) const {
    try {
        return m_gw.tokenSessionLive(token);
    } catch (const PgError &) {
        return false;
    }
}

void Realtime::onMessage(QWebSocket *ws, const QString &text) {
    // A message is answered on the main thread: nothing the database throws may leave it, or the
    // whole gateway would end with it.
    try {
        answerMessage(ws, text);
    } catch (const PgError &e) {
        qCWarning(lcRealtime).noquote() << "message not answered, the database failed:" << e.sqlState;
        if (m_clients.contains(ws)) {
            refuseForOutage(ws, text, e);
        }
    }
}

// The reply to a message that needed the database while it was away: a join or a token refresh is
// refused with the database's code, and the channel, if any, stays as it was.
void Realtime::refuseForOutage(QWebSocket *ws, const QString &text, const PgError &e) {
    // The message is parsed again because the exception discarded what answerMessage had read.
    // Positions beyond the end of a short array read as undefined, so such a frame still gets a
    // reply.
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    QString topic;
    QJsonValue ref;
    QJsonValue joinRef;
    if (doc.isArray()) {
        const QJsonArray frame = doc.array();
        joinRef = frame.at(0);
        ref = frame.at(1);
        topic = frame.at(2).toString();
    } else {
        const QJsonObject msg = doc.object();
        topic = msg.value("topic").toString();
        ref = msg.value("ref");
        joinRef = msg.value("join_ref");
    }
    const QJsonObject response{{"reason", e.message}, {"code", QString::fromLatin1(e.sqlState)}};
    send(ws, topic, "phx_reply", QJsonObject{{"status", "error"}, {"response", response}}, ref, joinRef);
}

// Handles one client message on the main thread. Database calls may throw PgError out to
// onMessage; in the join and the token refresh they all come before addChannel, so a failure
// leaves the channel table untouched.
void Realtime::answerMessage(QWebSocket *ws, const QString &text) {
    auto cit = m_clients.find(ws);
    if (cit == m_clients.end()) {
        return;
    }
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    QString topic;
    QString event;
    QJsonValue ref;
    QJsonValue joinRef;
    QJsonObject payload;
    if (doc.isArray()) {
        const QJsonArray frame = doc.array();
        joinRef = frame.at(0);
        ref = frame.at(1);
        topic = frame.at(2).toString();
        event = frame.at(3).toString();
        payload = frame.at(4).toObject();
    } else {
        const QJsonObject msg = doc.object();
        topic = msg.value("topic").toString();
        event = msg.value("event").toString();
        ref = msg.value("ref");
        joinRef = msg.value("join_ref");
        payload = msg.value("payload").toObject();
    }
    // Both reply helpers echo the message's own ref and join_ref, by which the client pairs the
    // answer with its request.
    auto replyOk = [&](const QJsonObject &response) {
        send(ws, topic, "phx_reply", QJsonObject{{"status", "ok"}, {"response", response}}, ref, joinRef);
    };
    auto replyError = [&](const QString &reason) {
        send(ws, topic, "phx_reply", QJsonObject{{"status", "error"}, {"response", QJsonObject{{"reason", reason}}}},
             ref, joinRef);
    };
    if (event == "heartbeat") {
        return replyOk({});
    }
    // The new channel is built in a local variable and stored after every binding has been
    // accepted. An error on the way therefore subscribes to nothing, and a channel already joined
    // under this topic goes on as before.
    if (event == "phx_join") {
        Channel ch;
        ch.topic = topic;
        ch.joinRef = joinRef.toString();
        if (!callerFromToken(payload.value("access_token").toString(), ch.caller)) {
            return replyError("Invalid JWT");
        }
        ch.token = payload.value("access_token").toString().toUtf8();
        // A join of a topic already joined replaces that channel and counts once.
        const auto joined = cit->channels.constFind(topic);
        const bool rejoin = joined != cit->channels.cend();
        const QString user = ch.caller.userId();
        // The channel about to be replaced is not held against the user. Someone with 5 channels
        // who rejoins one of them counts as holding 4, but as holding 5 when joining a new topic,
        // or when the replaced channel belongs to another user.
        const int userChannels =
            user.isEmpty() ? 0 : m_channelsByUser.value(user) - (rejoin && joined->caller.userId() == user ? 1 : 0);
        // The socket's limit applies to new topics only, since a rejoin adds none. The user's
        // limit spans all of that user's sockets.
        if ((!rejoin && cit->channels.size() >= kMaxChannelsPerSocket) ||
            (!user.isEmpty() && userChannels >= kMaxChannelsPerUser)) {
            return replyError("Too many channels");
        }
        const auto cat = m_gw.catalog();
        QJsonArray accepted;
        // A join without postgres_changes runs this loop zero times and is still accepted; it gets
        // the reply but no "Subscribed" message.
        for (const auto valuesList = payload.value("config").toObject().value("postgres_changes").toArray();
             const auto &v : valuesList) {
            const QJsonObject wanted = v.toObject();
            Subscription s;
            s.id = m_nextId++;
            s.event = wanted.value("event").toString("*");
            s.schema = wanted.value("schema").toString("public");
            s.table = wanted.value("table").toString();
            if (!QStringList{"*", "INSERT", "UPDATE", "DELETE"}.contains(s.event)) {
                return replyError("Invalid event: " + s.event);
            }
            // An empty table name or "*" stands for every table of the schema and skips the
            // lookup; deliveriesFor reads both the same way.
            if (s.schema != cat->schema || (!s.table.isEmpty() && s.table != "*" && !cat->table(s.table))) {
                return replyError(
                    QStringLiteral("Unable to subscribe to changes with given parameters: %1.%2 does not exist")
                        .arg(s.schema, s.table));
            }
            const QString filter = wanted.value("filter").toString();
            if (!filter.isEmpty()) {
                const auto eq = filter.indexOf('=');
                // The first dot after the equals sign ends the operator, so later dots belong to
                // the value. For price=lt.9.5 the signs are at 5 and 8, giving column price,
                // operator lt (2 characters from position 6) and value 9.5.
                const auto dot = filter.indexOf('.', eq);
                // `eq <= 0` refuses both a filter without an equals sign and one with nothing
                // before it.
                if (eq <= 0 || dot < 0) {
                    return replyError("Invalid filter: " + filter);
                }
                s.filterColumn = filter.left(eq);
                s.filterOp = filter.mid(eq + 1, dot - eq - 1);
                s.filterValue = filter.mid(dot + 1);
                if (!QStringList{"eq", "neq", "lt", "lte", "gt", "gte", "in"}.contains(s.filterOp)) {
                    return replyError("Invalid filter: " + filter);
                }
            }
            // The client matches its bindings to these by the fields it sent, so they are echoed as given.
            QJsonObject out = wanted;
            out.insert("id", s.id);
            accepted.append(out);
            ch.subs.append(s);
        }
        addChannel(*cit, ch);
        replyOk(QJsonObject{{"postgres_changes", accepted}});
        if (!ch.subs.isEmpty()) {
            send(ws, topic, "system",
                 QJsonObject{{"channel", topic.section(':', 1)},
                             {"extension", "postgres_changes"},
                             {"message", "Subscribed to PostgreSQL"},
                             {"status", "ok"}},
                 QJsonValue());
        }
        return;
    }
    if (event == "access_token") {
        auto chIt = cit->channels.find(topic);
        if (chIt == cit->channels.end()) {
            return;
        }
        Caller c;
        // A refused token leaves the channel with its earlier caller and token, so its stream
        // lasts as long as those remain valid.
        if (!callerFromToken(payload.value("access_token").toString(), c)) {
            send(ws, topic, "system",
                 QJsonObject{{"channel", topic.section(':', 1)},
                             {"extension", "system"},
                             {"message", "Invalid JWT"},
                             {"status", "error"}},
                 QJsonValue());
            return;
        }
        // A copy is needed because addChannel removes the stored entry before inserting. The
        // subscriptions and their ids are carried over, so the client's bindings still match.
        Channel renewed = *chIt;
        renewed.caller = c;
        renewed.token = payload.value("access_token").toString().toUtf8();
        addChannel(*cit, renewed);
        return;
    }
    if (event == "phx_leave") {
        removeChannels(*cit, topic);
        replyOk({});
        send(ws, topic, "phx_close", QJsonObject{}, ref, joinRef);
        return;
    }
    // Any other event that names a topic is acknowledged without effect; one without a topic gets
    // no answer.
    if (!topic.isEmpty() && event != "phx_join") {
        replyOk({});
    }
}

// Reads the row again as the caller and returns it as it is now, not as the notice described it.
// None covers an unknown table, a row that is gone, a row hidden from the caller and a failed
// query alike. It runs on the worker, which has the checking connection to itself once start() is
// done.
std::optional<QJsonObject> Realtime::visibleRow(const Caller &caller, const QJsonObject &change) {
    const auto cat = m_gw.catalog();
    const Table *table =
        change.value("schema").toString() == cat->schema ? cat->table(change.value("table").toString()) : nullptr;
    if (!table) {
        return std::nullopt;
    }
    const QJsonObject record = change.value("record").toObject();
    QStringList conds;
    PgParams params;
    const QStringList keys = table->primaryKey;
    // Without a primary key the whole record has to identify the row, which a truncated record
    // cannot do.
    if (keys.isEmpty()) {
        if (change.value("truncated").toBool()) {
            return std::nullopt;
        }
        params.append(QJsonDocument(record).toJson(QJsonDocument::Compact));
        conds.append("to_jsonb(_lbt) = $1::jsonb");
    } else {
        for (const QString &k : keys) {
            if (!record.contains(k) && !change.value("truncated").toBool()) {
                return std::nullopt;
            }
            params.append(valueText(record.value(k)).toUtf8());
            // Keys are compared as text because parameters are sent as text. The value is appended
            // first, so the list's size is its number: a key of a and b gives "a"::text = $1 and
            // "b"::text = $2.
            conds.append("_lbt." + QString::fromUtf8(quoteIdent(k)) + "::text = $" + QString::number(params.size()));
        }
    }
    try {
        // The connection may sit idle for long between changes. Replacing one the server has
        // closed saves this change from being lost to a failed query.
        if (!m_checker->aliveWhenIdle()) {
            m_checker = std::make_unique<PgConnection>(m_restInfo);
        }
        // A role that may read only some columns is sent only those, as its own read would answer.
        const std::optional<QStringList> readable = readableColumns(caller, *table);
        if (readable && readable->isEmpty()) {
            return std::nullopt;
        }
        QByteArray row = "to_jsonb(_lbt)";
        QByteArray from =
            quoteIdent(table->schema) + "." + quoteIdent(table->name) + " _lbt where " + conds.join(" and ").toUtf8();
        // Referring to the whole row needs select on all of its columns, so a partly readable
        // table is first narrowed by an inner select. With only id and name readable, _lbr has
        // just those two and to_jsonb never touches the rest.
        if (readable) {
            QByteArrayList columns;
            for (const QString &c : *readable) {
                columns.append("_lbt." + quoteIdent(c));
            }
            row = "to_jsonb(_lbr)";
            from = "(select " + columns.join(", ") + " from " + from + ") _lbr";
        }
        const QByteArray sql = "select " + row + "::text from " + from;
        // One round trip: the row may be gone by the time a slower check looks.
        auto r = queryAs(*m_checker, caller, m_gw.settings().statementTimeoutMs, sql, params);
        if (r.rows() == 0) {
            return std::nullopt;
        }
        return QJsonDocument::fromJson(r.value(0, 0)).object();
    } catch (const PgError &e) {
        // The connection is shared by later checks, and a transaction left open in the error state
        // would make them fail too.
        m_checker->rollback();
        qCDebug(lcRealtime).noquote() << "visibility check failed:" << e.sqlState;
        return std::nullopt;
    }
}

// None means every column is readable, so the row can be taken whole; a list names the readable
// ones, and an empty list means there are none. With id, name and notes, of which notes is denied,
// the answer is id and name. Answers are kept by role and table, as column privileges do not
// depend on the claims.
std::optional<QStringList> Realtime::readableColumns(const Caller &caller, const Table &table) {
    const QString key = caller.role + QLatin1Char('\n') + table.schema + QLatin1Char('.') + table.name;
    const auto known = m_readable.constFind(key);
    if (known != m_readable.cend()) {
        return *known;
    }
    // The role is passed as an argument, so the question needs no change of role on the
    // connection. The attnum and attisdropped conditions leave out system columns and dropped
    // ones.
    const PgResult r =
        m_checker->exec("select a.attname::text, has_column_privilege($1, a.attrelid, a.attnum, 'select') "
                        "from pg_attribute a join pg_class c on c.oid = a.attrelid "
                        "join pg_namespace n on n.oid = c.relnamespace "
                        "where n.nspname = $2 and c.relname = $3 and a.attnum > 0 "
                        "and not a.attisdropped order by a.attnum",
                        {caller.role.toUtf8(), table.schema.toUtf8(), table.name.toUtf8()});
    QStringList readable;
    bool all = true;
    for (int i = 0; i < r.rows(); ++i) {
        if (r.value(i, 1) == "t") {
            readable.append(r.text(i, 0));
        } else {
            all = false;
        }
    }
    std::optional<QStringList> answer = all ? std::nullopt : std::optional<QStringList>(readable);
    m_readable.insert(key, answer);
    return answer;
}

// Three answers: none when the role may read no column of the table or the check failed, false
// when the table has no row-level security, true when it has. It depends on the role alone, so one
// answer serves all of a role's callers.
std::optional<bool> Realtime::oldRowAccess(const Caller &caller, const QJsonObject &change) {
    try {
        if (!m_checker->ok()) {
            m_checker = std::make_unique<PgConnection>(m_restInfo);
        }
        // Any column will do: a role with column grants only reads the rows too.
        auto r = m_checker->exec("select has_any_column_privilege($1, c.oid, 'select'), c.relrowsecurity "
                                 "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                                 "where n.nspname = $2 and c.relname = $3",
                                 {caller.role.toUtf8(), change.value("schema").toString().toUtf8(),
                                  change.value("table").toString().toUtf8()});
        if (r.rows() == 0 || r.value(0, 0) != "t") {
            return std::nullopt;
        }
        return r.value(0, 1) == "t";
    } catch (const PgError &e) {
        qCDebug(lcRealtime).noquote() << "privilege check failed:" << e.sqlState;
        return std::nullopt;
    }
}

// A deleted row cannot be read again as visibleRow does, so the database function is given the old
// values and asked on the caller's behalf. Anything but a single true, a failed query included,
// withholds the deletion.
bool Realtime::couldReadDeletedRow(const Caller &caller, const QJsonObject &change) {
    const QByteArray values = QJsonDocument(change.value("old_values").toObject()).toJson(QJsonDocument::Compact);
    try {
        if (!m_checker->aliveWhenIdle()) {
            m_checker = std::make_unique<PgConnection>(m_restInfo);
        }
        const auto r = queryAs(
            *m_checker, caller, m_gw.settings().statementTimeoutMs, "select realtime.could_select($1, $2, $3::jsonb)",
            {change.value("schema").toString().toUtf8(), change.value("table").toString().toUtf8(), values});
        return r.rows() == 1 && r.value(0, 0) == "t";
    } catch (const PgError &e) {
        m_checker->rollback();
        qCDebug(lcRealtime).noquote() << "deleted row check failed:" << e.sqlState;
        return false;
    }
}

void Realtime::handleChange(const QJsonObject &change) {
    // The subscribers as they are now (copies share their data until either side changes), checked
    // on the worker in the order the changes came; the messages go out here, to those still there.
    QList<Subscriber> subscribers;
    subscribers.reserve(m_clients.size());
    for (auto cit = m_clients.cbegin(); cit != m_clients.cend(); ++cit) {
        if (!cit->channels.isEmpty()) {
            subscribers.append(Subscriber{cit.key(), cit->channels});
        }
    }
    if (subscribers.isEmpty()) {
        return;
    }
    // The job gets its own copies of the change and the subscribers, because the main thread goes
    // on altering m_clients while it runs.
    m_checks.start([this, change, subscribers = std::move(subscribers)] {
        QList<Delivery> deliveries;
        try {
            deliveries = deliveriesFor(change, subscribers);
        } catch (const PgError &e) {
            // The catalog could not be read: nobody is told of this change.
            qCWarning(lcRealtime).noquote() << "change dropped, the catalog could not be read:" << e.sqlState;
            return;
        }
        if (deliveries.isEmpty()) {
            return;
        }
        // Sockets may be used only on their own thread, so the results are queued to this object's
        // thread. With one worker posting them, they arrive in the order the changes were checked.
        QMetaObject::invokeMethod(
            this, [this, deliveries = std::move(deliveries)] { deliver(deliveries); }, Qt::QueuedConnection);
    });
}

// Names who a channel speaks for by role and user id, leaving out claims such as the expiry that
// differ from token to token. A refresh during a check thus does not cost the client the message.
QByteArray Realtime::callerIdentity(const Caller &caller) { return caller.roleText + '\n' + caller.userId().toUtf8(); }

// Runs on the main thread, after the checks. The socket may have been destroyed by then, which the
// first test catches, or have disconnected and left m_clients while awaiting deletion, which the
// second does.
void Realtime::deliver(const QList<Delivery> &deliveries) {
    for (const Delivery &d : deliveries) {
        if (!d.socket) {
            continue;
        }
        const auto cit = m_clients.constFind(d.socket.data());
        if (cit == m_clients.cend()) {
            continue;
        }
        // Only to the channel that was checked: not one left since, nor one that now speaks for someone
        // else (a refreshed token of the same caller keeps it).
        const auto ch = cit->channels.constFind(d.topic);
        if (ch == cit->channels.cend() || callerIdentity(ch->caller) != d.identity) {
            continue;
        }
        send(d.socket.data(), d.topic, "postgres_changes", d.payload, QJsonValue());
    }
}

// Builds the messages for one change on the worker. Each channel must pass expiry, session, access
// to the old row and its filters, in that order; the row itself is checked last, so a channel with
// no matching subscription costs no row query. An error while reading the catalog leaves through
// here and is caught by the job in handleChange.
QList<Realtime::Delivery> Realtime::deliveriesFor(const QJsonObject &change, const QList<Subscriber> &subscribers) {
    QList<Delivery> out;
    const QString type = change.value("type").toString();
    const QString schema = change.value("schema").toString();
    const QString tableName = change.value("table").toString();
    const auto cat = m_gw.catalog();
    QJsonArray columns;
    if (const Table *t = cat->table(tableName); t && schema == cat->schema)
        for (const Column &c : t->columns) {
            columns.append(QJsonObject{{"name", c.name}, {"type", c.type}});
        }
    const qint64 now = nowSeconds();
    // The row as it was can no longer be read as the subscriber: a deletion goes only to roles that
    // may select from the table, and under row-level security a deletion or an update carries nothing
    // of the old row but its primary key (the old values may be ones the subscriber was never shown).
    const bool carriesOldRow = type == "DELETE" || type == "UPDATE";
    // Holds just the key columns of the old row: with primary key id, an old record of id 7 and
    // note "x" becomes id 7. A table missing from the catalog leaves it empty.
    QJsonObject oldKeys;
    if (carriesOldRow) {
        const QJsonObject old = change.value("old_record").toObject();
        const Table *t = schema == cat->schema ? cat->table(tableName) : nullptr;
        for (const QString &key : t ? t->primaryKey : QStringList()) {
            oldKeys.insert(key, old.value(key));
        }
    }
    QHash<QString, std::optional<bool>> oldRowAccessByRole;
    // Each check runs once per caller (role and claims) and change, however many channels they hold.
    QHash<QByteArray, bool> sessionByToken;
    QHash<QByteArray, std::optional<QJsonObject>> rowByCaller;
    QHash<QByteArray, bool> deletedRowReadableByCaller;
    for (const Subscriber &subscriber : subscribers) {
        for (const Channel &ch : subscriber.channels) {
            const auto exp = ch.caller.claims.value("exp");
            // A token without an expiry passes. One whose expiry equals the current second already
            // counts as expired.
            if (!exp.isUndefined() && qint64(exp.toDouble()) <= now) {
                // An expired token stops the stream until the client sends a fresh one.
                continue;
            }
            // The answer is kept for this change only, so a session that ends is noticed at the
            // next one.
            auto session = sessionByToken.constFind(ch.token);
            if (session == sessionByToken.cend()) {
                session = sessionByToken.insert(ch.token, sessionStands(ch.token));
            }
            if (!*session) {
                // So does the end of the token's session (a sign-out, or the mailbox proven by its owner).
                continue;
            }
            QJsonObject oldRecord = change.value("old_record").toObject();
            if (carriesOldRow) {
                if (!oldRowAccessByRole.contains(ch.caller.role)) {
                    oldRowAccessByRole.insert(ch.caller.role, oldRowAccess(ch.caller, change));
                }
                const std::optional<bool> underRowSecurity = oldRowAccessByRole.value(ch.caller.role);
                if (!underRowSecurity) {
                    continue;
                }
                // The reduction comes before the filters, so under row-level security a deletion
                // can match a filter on a key column but not one on another column, and the
                // filter's outcome gives away no hidden value.
                if (*underRowSecurity) {
                    oldRecord = oldKeys;
                }
            }
            // A channel gets one message per change, listing all its matching subscriptions. If 4
            // takes every event on every table and 5 takes inserts on this one, an insert is sent
            // once with ids 4 and 5.
            QJsonArray ids;
            for (const Subscription &s : ch.subs) {
                if (s.schema != schema || (s.table != tableName && s.table != "*" && !s.table.isEmpty())) {
                    continue;
                }
                if (s.event != "*" && s.event != type) {
                    continue;
                }
                // A deletion has no new row, so its filter looks at the old one; inserts and
                // updates are filtered on the record the notice carried.
                const QJsonObject filterSource = type == "DELETE" ? oldRecord : change.value("record").toObject();
                if (!matchesFilter(filterSource, s.filterColumn, s.filterOp, s.filterValue)) {
                    continue;
                }
                ids.append(s.id);
            }
            if (ids.isEmpty()) {
                continue;
            }
            // The key takes in all the claims, not just the user id, because row policies may
            // depend on any of them. Two tokens with different claims are therefore checked
            // separately.
            const QByteArray callerKey = ch.caller.roleText + '\n' + ch.caller.claimsJson;
            QJsonObject record = change.value("record").toObject();
            if (type == "DELETE") {
                // Sent only to those who could read the row before it went.
                auto readable = deletedRowReadableByCaller.constFind(callerKey);
                if (readable == deletedRowReadableByCaller.cend()) {
                    readable = deletedRowReadableByCaller.insert(callerKey, couldReadDeletedRow(ch.caller, change));
                }
                if (!*readable) {
                    continue;
                }
            } else {
                // Sent only when the subscriber's role may read the row now.
                auto row = rowByCaller.constFind(callerKey);
                if (row == rowByCaller.cend()) {
                    row = rowByCaller.insert(callerKey, visibleRow(ch.caller, change));
                }
                if (!*row) {
                    continue;
                }
                // The first star takes the cached answer from the iterator and the second the row
                // from the optional. The client gets this freshly read row, limited to the columns
                // its role may read, in place of the notice's record.
                record = **row;
            }
            const QJsonObject data{{"schema", schema},
                                   {"table", tableName},
                                   {"commit_timestamp", change.value("commit_timestamp")},
                                   {"type", type},
                                   {"eventType", type},
                                   {"record", record},
                                   {"old_record", oldRecord},
                                   {"columns", columns},
                                   {"errors", QJsonValue()}};
            // The caller's identity travels with the message so that deliver() can tell whether
            // the topic still belongs to whoever was checked here.
            out.append(Delivery{subscriber.socket, ch.topic, callerIdentity(ch.caller),
                                QJsonObject{{"ids", ids}, {"data", data}}});
        }
    }
    return out;
}

} // namespace localbase
