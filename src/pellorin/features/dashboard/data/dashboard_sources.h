#pragma once

#include "core/session/auth_state.h"
#include "core/session/current_member.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/programme/data/trial_manager_allocation_storage_shared.h"
#include "model/projects/data/projects_providers.h"
#include "core/session/active_workspace.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMap>

#include <functional>
#include <optional>

// The dashboard reads the app-wide sources through these: each passes the live state through and
// keeps an offline copy of every value it sees in the app settings store; when the live source has
// no value the copy stands in, reported as a plain value (never as loading). A copy is written only
// when its text differs from the stored one, and failed writes are not reported.
namespace pellorin::dashboard {

// What the dashboard's sources take as now.
inline const state::Provider<std::function<QDateTime()>> dashboardClockProvider{
    [](state::Ref &) { return std::function<QDateTime()>([] { return QDateTime::currentDateTime(); }); },
    state::Lifetime::KeepAlive, QStringLiteral("dashboardClockProvider")};

namespace detail {
// The copy under `key` when it is a JSON object stamped at most 15 minutes before `now`.
std::optional<QJsonObject> freshDashboardCache(const QString &key, const QDateTime &now);
// Starts writing `text` under `key` unless the store holds it already.
void keepDashboardCopy(const QString &key, const QString &text);
// The same for a copy whose text takes a while to make: `make` runs on a worker (it must only read
// what it holds) and its text is kept unless the key was kept again or removed meanwhile.
void keepDashboardCopyMadeAside(const QString &key, std::function<QString()> make);
// Removes the user's project, workspace and member copies.
void removeUserCopies(const QString &userId);

state::AsyncValue<QList<Project>> projectsSource(state::Ref &ref);
state::AsyncValue<std::optional<Workspace>> workspaceSource(state::Ref &ref);
state::AsyncValue<std::optional<WorkspaceMember>> memberSource(state::Ref &ref, const QString &workspaceId);
state::AsyncValue<QList<PotentialLeadSummary>> leadsSource(state::Ref &ref, const QString &workspaceId);
state::AsyncValue<QList<PreconstructionTenderSummary>> tendersSource(state::Ref &ref, const QString &workspaceId);
QCoro::Task<QMap<QString, QString>> remoteAccountManagers(state::Ref &ref, QString workspaceId);
state::AsyncValue<QMap<QString, QString>> accountManagersSource(state::Ref &ref, const QString &workspaceId);
int signOutCleanup(state::Ref &ref);
} // namespace detail

// Removes a user's own copies once that user is no longer the signed-in one.
inline const state::Provider<int> dashboardSignOutCleanupProvider{
    [](state::Ref &ref) { return detail::signOutCleanup(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardSignOutCleanupProvider")};

// The visible projects; the copy (without archived projects) stands in while the list loads or
// after it failed. No copy is read or written while a support workspace is shown.
inline const state::Provider<state::AsyncValue<QList<Project>>> dashboardProjectsProvider{
    [](state::Ref &ref) { return detail::projectsSource(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardProjectsProvider")};

// The active workspace; a copy at most 15 minutes old stands in only while the lookup loads.
inline const state::Provider<state::AsyncValue<std::optional<Workspace>>> dashboardActiveWorkspaceProvider{
    [](state::Ref &ref) { return detail::workspaceSource(ref); }, state::Lifetime::KeepAlive,
    QStringLiteral("dashboardActiveWorkspaceProvider")};

// The signed-in member of the workspace; as the workspace source, and only a member of that
// workspace is copied.
inline const state::ProviderFamily<state::AsyncValue<std::optional<WorkspaceMember>>, QString>
    dashboardCurrentMemberProvider{
        [](state::Ref &ref, QString workspaceId) { return detail::memberSource(ref, workspaceId); },
        state::Lifetime::AutoDispose, QStringLiteral("dashboardCurrentMemberProvider")};

// The active workspace's open leads; the workspace id names the copy.
inline const state::ProviderFamily<state::AsyncValue<QList<PotentialLeadSummary>>, QString>
    dashboardPotentialLeadsProvider{
        [](state::Ref &ref, QString workspaceId) { return detail::leadsSource(ref, workspaceId); },
        state::Lifetime::AutoDispose, QStringLiteral("dashboardPotentialLeadsProvider")};

// The active workspace's tenders; the workspace id names the copy, which holds no margins.
inline const state::ProviderFamily<state::AsyncValue<QList<PreconstructionTenderSummary>>, QString>
    dashboardPreconstructionTendersProvider{
        [](state::Ref &ref, QString workspaceId) { return detail::tendersSource(ref, workspaceId); },
        state::Lifetime::AutoDispose, QStringLiteral("dashboardPreconstructionTendersProvider")};

// Project id to the manager's name from the live manager assignments and the tentative
// allocations; never fails (what could be read stays).
inline const state::FutureProviderFamily<QMap<QString, QString>, QString> dashboardAccountManagerNamesRemoteProvider{
    [](state::Ref &ref, QString workspaceId) { return detail::remoteAccountManagers(ref, workspaceId); },
    state::Lifetime::AutoDispose, QStringLiteral("dashboardAccountManagerNamesRemoteProvider")};

inline const state::ProviderFamily<state::AsyncValue<QMap<QString, QString>>, QString>
    dashboardAccountManagerNamesProvider{
        [](state::Ref &ref, QString workspaceId) { return detail::accountManagersSource(ref, workspaceId); },
        state::Lifetime::AutoDispose, QStringLiteral("dashboardAccountManagerNamesProvider")};

} // namespace pellorin::dashboard
