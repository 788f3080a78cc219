#pragma once

#include "model/programme/data/team_sheet_remote.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin {

// A workspace's team sheet: its row in the backend (three documents) with a local copy of each in the
// settings store, so that the sheet still opens when the backend cannot be reached.
//
// Loads never fail: a failed or slow read (or a failed local write) falls back to the local copies,
// and an unreadable copy reads as an empty list or the default hours. Saves pass the backend's
// failure on and then leave the local copy as it was; a local copy is only ever replaced by what the
// backend stored or answered, never written from a fallback.
struct TeamSheetStorageLimits {
    std::chrono::milliseconds load{std::chrono::seconds(10)};
    std::chrono::milliseconds save{std::chrono::seconds(10)};
};

// Every save that succeeds tells the team plan's readers (`changes`).
class TeamSheetStorage {
public:
    using Limits = TeamSheetStorageLimits;

    // Without a remote, loads read the local copies and saves fail.
    explicit TeamSheetStorage(std::shared_ptr<TeamSheetRemote> remote, Limits limits = {},
                              state::ChangeNotifier changes = {})
        : m_remote(std::move(remote)), m_limits(limits), m_changes(std::move(changes)) { }

    // The row's three documents; when the row is read, each local copy is replaced by the JSON of
    // what was decoded (a null column decodes as empty or the default hours).
    QCoro::Task<TeamSheetWorkspaceState> loadTeamSheetWorkspaceState(QString workspaceId);
    // One document; its local copy also stands in when the row is missing or the column is not a
    // list. The local copy is not refreshed.
    QCoro::Task<QList<TeamSheetAssignment>> loadTeamSheetAssignments(QString workspaceId);
    QCoro::Task<QList<TeamSheetOperative>> loadTeamSheetOperatives(QString workspaceId);

    // Replaces the stored rows of the week keyed by `weekStart` with `assignments` (appended in their
    // order, whatever week each carries); other weeks stay exactly as the backend holds them. The
    // local copy then becomes the stored list the backend answered (removed when empty).
    QCoro::Task<> saveTeamSheetWeek(QList<TeamSheetAssignment> assignments, QDate weekStart, QString workspaceId);
    // Replace the whole document; the local copy follows a successful write (operatives: removed
    // when empty).
    QCoro::Task<> saveTeamSheetOperatives(QList<TeamSheetOperative> operatives, QString workspaceId);
    QCoro::Task<> saveTeamSheetHoursSettings(TeamSheetHoursSettings hours, QString workspaceId);

    // A bare signal for every change of the workspace's row, wherever it was made.
    std::unique_ptr<TeamSheetChangesFeed> watchTeamSheetState(QString workspaceId, std::function<void()> onChange,
                                                              std::function<void(const QString &)> onError);

    static QString assignmentsKey(const QString &workspaceId);
    static QString operativesKey(const QString &workspaceId);
    static QString hoursKey(const QString &workspaceId);

private:
    QCoro::Task<std::optional<QJsonObject>> readRow(QString workspaceId, QString columns);
    QCoro::Task<> saveWorkspaceTeamSheetField(QString workspaceId, QString column, QJsonValue value);

    std::shared_ptr<TeamSheetRemote> m_remote;
    Limits m_limits;
    state::ChangeNotifier m_changes;
};

} // namespace pellorin
