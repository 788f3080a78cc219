#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
}

// A live feed of a workspace's team sheet row; it stops when destroyed.
class TeamSheetChangesFeed {
public:
    virtual ~TeamSheetChangesFeed() = default;
};

// The backend calls of the team sheet: its row in `workspace_team_sheet_states`, the week procedure,
// the row's change stream and the week publications. The app's backend client implements it; tests
// use a fake. Every value is bound by the client, never spliced into a query; time limits are the
// storage's.
class TeamSheetRemote {
public:
    virtual ~TeamSheetRemote() = default;

    // The `columns` of the workspace's row; none when there is no row the caller may see.
    virtual QCoro::Task<std::optional<QJsonObject>> selectState(QString workspaceId, QString columns) = 0;
    // The same row's `columns` as their JSON text, for the documents' text readers; a column the row
    // lacks is left out. By default selectState's row, each column written back as compact text.
    virtual QCoro::Task<std::optional<QHash<QString, QByteArray>>> selectStateTexts(QString workspaceId,
                                                                                    QStringList columns);
    // `save_team_sheet_week`: the week's rows replaced under a row lock; answers the stored list.
    virtual QCoro::Task<QJsonValue> saveWeek(QString workspaceId, QString weekKey, QJsonArray assignments) = 0;
    // Inserts the row or sets one column of it; the other columns stay as they are.
    virtual QCoro::Task<> upsertColumn(QString workspaceId, QString column, QJsonValue value) = 0;
    // Calls `onChange` for every change of the row and after every rejoin that may have missed one;
    // `onError` when the channel fails.
    virtual std::unique_ptr<TeamSheetChangesFeed> watch(QString workspaceId, std::function<void()> onChange,
                                                        std::function<void(const QString &)> onError) = 0;

    // The `team_plan_publications` row of the week; none when it was never published.
    virtual QCoro::Task<std::optional<QJsonObject>> selectPublication(QString workspaceId, QString weekKey) = 0;
    // `publish_team_plan`'s answer.
    virtual QCoro::Task<QJsonValue> publish(QString workspaceId, QString weekKey) = 0;
};

// Through the application's backend client, which must outlive this object.
class ClientTeamSheetRemote : public TeamSheetRemote {
public:
    explicit ClientTeamSheetRemote(backend::BackendClient &client) : m_client(client) { }

    QCoro::Task<std::optional<QJsonObject>> selectState(QString workspaceId, QString columns) override;
    // The documents come through as the text the backend sent, never decoded by the client.
    QCoro::Task<std::optional<QHash<QString, QByteArray>>> selectStateTexts(QString workspaceId,
                                                                            QStringList columns) override;
    QCoro::Task<QJsonValue> saveWeek(QString workspaceId, QString weekKey, QJsonArray assignments) override;
    QCoro::Task<> upsertColumn(QString workspaceId, QString column, QJsonValue value) override;
    std::unique_ptr<TeamSheetChangesFeed> watch(QString workspaceId, std::function<void()> onChange,
                                                std::function<void(const QString &)> onError) override;
    QCoro::Task<std::optional<QJsonObject>> selectPublication(QString workspaceId, QString weekKey) override;
    QCoro::Task<QJsonValue> publish(QString workspaceId, QString weekKey) override;

private:
    backend::BackendClient &m_client;
};

} // namespace pellorin
