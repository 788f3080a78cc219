/*
 * Carries the team sheet's reads, writes and procedure calls to the backend, and listens for
 * changes of a workspace's row. The reads take one row at most and pass it on without interpreting
 * its values. A watch hands back a feed object that owns a realtime channel: changes are reported
 * through callbacks, and destroying the feed removes the channel.
 */
#include "model/programme/data/team_sheet_remote.h"

#include "backend/backend_client.h"
#include "backend/realtime.h"

#include <QJsonDocument>
#include <QPointer>
#include <QUuid>

namespace pellorin {

namespace {

// Shared by the queries and the realtime subscription, which must name the same table for a save
// to be heard by the feeds.
const QString sheetTable = QStringLiteral("workspace_team_sheet_states");

// One realtime channel of its own per feed, so two feeds of one workspace never share (and later
// remove) one channel.
class ChannelTeamSheetFeed : public TeamSheetChangesFeed {
public:
    // The change handler is registered before subscribing, so it is in place when the channel
    // joins. The lambdas copy the callbacks and do not capture this, so one that runs late does
    // not touch a destroyed feed.
    ChannelTeamSheetFeed(backend::BackendClient &client, const QString &workspaceId, std::function<void()> onChange,
                         std::function<void(const QString &)> onError)
        : m_client(&client) {
        m_channel = client.channel(QStringLiteral("team-sheet:") + workspaceId + QLatin1Char(':') +
                                   QUuid::createUuid().toString(QUuid::WithoutBraces));
        const QString filter = QStringLiteral("workspace_id=eq.") + workspaceId;
        m_channel->onPostgresChanges(backend::PostgresChangeEvent::All, QStringLiteral("public"), sheetTable, filter,
                                     [onChange](const backend::PostgresChange &) { onChange(); });
        // Held by shared pointer because the status callback outlives this constructor and must
        // remember the first join between calls. The sequence Subscribed, ChannelError, Subscribed
        // gives nothing, then onError, then onChange, because the flag stays true through the
        // error.
        auto joined = std::make_shared<bool>(false);
        m_channel->subscribe([onChange, onError, joined](backend::ChannelStatus status, const QString &message) {
            if (status == backend::ChannelStatus::Subscribed) {
                // A rejoin may have missed changes, and none are replayed.
                if (*joined) {
                    onChange();
                }
                *joined = true;
            } else if (status == backend::ChannelStatus::ChannelError || status == backend::ChannelStatus::TimedOut) {
                onError(message);
            }
        });
    }
    ~ChannelTeamSheetFeed() override {
        // Either pointer turns null by itself when its object is destroyed, so a feed that
        // outlives the client or the channel does nothing here.
        if (m_client && m_channel) {
            m_client->removeChannel(m_channel.data());
        }
    }

private:
    QPointer<backend::BackendClient> m_client;
    // The client may drop its channels before the feed goes (a sign-out, a client reset).
    QPointer<backend::RealtimeChannel> m_channel;
};

} // namespace

QCoro::Task<std::optional<QJsonObject>> ClientTeamSheetRemote::selectState(QString workspaceId, QString columns) {
    backend::RestQuery query = m_client.from(sheetTable);
    query.select(columns).eq(QStringLiteral("workspace_id"), workspaceId).limit(1);
    co_return co_await query.maybeSingle();
}

// General version built on selectState; the client's own version below takes the texts from the
// response instead. A column absent from the row is left out of the hash, while one holding JSON
// null gives the text null.
QCoro::Task<std::optional<QHash<QString, QByteArray>>> TeamSheetRemote::selectStateTexts(QString workspaceId,
                                                                                         QStringList columns) {
    const std::optional<QJsonObject> row = co_await selectState(workspaceId, columns.join(QLatin1Char(',')));
    if (!row) {
        co_return std::nullopt;
    }
    QHash<QString, QByteArray> texts;
    for (const QString &column : columns) {
        if (row->contains(column)) {
            // ["<value>"] less its brackets: the value as compact JSON text.
            const QByteArray list = QJsonDocument(QJsonArray{row->value(column)}).toJson(QJsonDocument::Compact);
            // For the value 5 the list is [5], three bytes, and mid(1, 1) leaves 5.
            texts.insert(column, list.mid(1, list.size() - 2));
        }
    }
    co_return texts;
}

QCoro::Task<std::optional<QHash<QString, QByteArray>>> ClientTeamSheetRemote::selectStateTexts(QString workspaceId,
                                                                                               QStringList columns) {
    backend::RestQuery query = m_client.from(sheetTable);
    query.select(columns.join(QLatin1Char(','))).eq(QStringLiteral("workspace_id"), workspaceId).limit(1);
    // The result below is taken from rawRows, so the wanted columns are named here as raw.
    query.rawColumns(columns);
    const backend::RestResponse response = co_await query.execute();
    // One entry per row (or for an object answer); no entry, no row.
    if (response.rawRows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return response.rawRows.first();
}

QCoro::Task<QJsonValue> ClientTeamSheetRemote::saveWeek(QString workspaceId, QString weekKey, QJsonArray assignments) {
    backend::RestQuery query = m_client.rpc(QStringLiteral("save_team_sheet_week"),
                                            QJsonObject{{QStringLiteral("p_workspace_id"), workspaceId},
                                                        {QStringLiteral("p_week_start"), weekKey},
                                                        {QStringLiteral("p_assignments"), assignments}});
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

// The row is matched on workspace_id, and the payload carries that key and one column. The column
// must not be workspace_id itself: a QJsonObject keeps one value per key, so the later entry would
// replace the id.
QCoro::Task<> ClientTeamSheetRemote::upsertColumn(QString workspaceId, QString column, QJsonValue value) {
    backend::RestQuery query = m_client.from(sheetTable);
    backend::UpsertOptions options;
    options.onConflict = QStringLiteral("workspace_id");
    query.upsert(QJsonObject{{QStringLiteral("workspace_id"), workspaceId}, {column, value}}, options);
    co_await query.execute();
}

std::unique_ptr<TeamSheetChangesFeed> ClientTeamSheetRemote::watch(QString workspaceId, std::function<void()> onChange,
                                                                   std::function<void(const QString &)> onError) {
    return std::make_unique<ChannelTeamSheetFeed>(m_client, workspaceId, std::move(onChange), std::move(onError));
}

QCoro::Task<std::optional<QJsonObject>> ClientTeamSheetRemote::selectPublication(QString workspaceId, QString weekKey) {
    backend::RestQuery query = m_client.from(QStringLiteral("team_plan_publications"));
    query.select(QStringLiteral("revision,published_at"))
        .eq(QStringLiteral("workspace_id"), workspaceId)
        .eq(QStringLiteral("week_start"), weekKey)
        .limit(1);
    co_return co_await query.maybeSingle();
}

// The procedure's answer is returned as it came; TeamPlanPublications::publish picks published and
// notified out of it.
QCoro::Task<QJsonValue> ClientTeamSheetRemote::publish(QString workspaceId, QString weekKey) {
    backend::RestQuery query =
        m_client.rpc(QStringLiteral("publish_team_plan"), QJsonObject{{QStringLiteral("p_workspace_id"), workspaceId},
                                                                      {QStringLiteral("p_week_start"), weekKey}});
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

} // namespace pellorin
