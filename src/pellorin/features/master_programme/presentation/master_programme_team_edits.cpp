// The master programme's delivery-team edits: the allocated manager, the project manager and
// quantity surveyor, and the site-manager cover, each from its chip on a line.

#include "features/master_programme/presentation/company_master_programme_page.h"

#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/trial_manager_allocation_storage_shared.h"
#include "model/programme/domain/master_programme_team.h"
#include "model/programme/domain/site_manager_cover.h"
#include "features/master_programme/presentation/team_allocation_dialogs.h"
#include "model/projects/data/projects_providers.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <algorithm>

namespace pellorin::master_programme {

namespace {

// The page's provider scope after a wait; gone only when the app is closing.
state::ProviderContainer &teamEditScope(const QPointer<state::ProviderContainer> &container) {
    // Turns a vanished container into an error, so the catch block of the edit that was waiting
    // deals with it. Call it afresh after each wait and don't keep the reference across one, since
    // the container may go while the coroutine is suspended.
    if (!container) {
        throw AppError(QStringLiteral("The Master Programme has closed."));
    }
    return *container;
}

// Throws when the provider yields no repository, so callers can use the result without a null
// test. The shared pointer keeps the repository alive for as long as the caller holds it.
std::shared_ptr<PermissionsRepository> teamPermissions(state::ProviderContainer &container) {
    auto repository = container.read(permissionsRepositoryProvider);
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return repository;
}

} // namespace

// Runs from the line's chip to the final message: read workspace, staff and the current member,
// ask, re-read the assignments, then write. The id is taken by value because a reference could
// dangle once the coroutine suspends. An unknown project, a missing container or a member who
// isn't an editor ends it silently.
QCoro::Task<> MasterProgrammePage::editAllocatedManager(QString projectId) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container || !isEditor()) {
        co_return;
    }
    // The page can be destroyed during any wait below, so this guard is tested after a wait and
    // before the page is touched again. The project is copied for the same reason: later steps
    // don't depend on the row still being shown.
    QPointer<MasterProgrammePage> self(this);
    const QPointer<state::ProviderContainer> container = m_container;
    const Project project = row->project;
    const QString failurePrefix = QStringLiteral("Allocated Account Manager could not be updated. ");
    try {
        auto readWorkspace = container->future(activeWorkspaceProvider);
        const std::optional<Workspace> workspace = co_await std::move(readWorkspace);
        if (!self || !workspace) {
            co_return;
        }
        auto readStaff = teamEditScope(container).future(companyStaffMembersProvider);
        const QList<WorkspaceMember> staff = co_await std::move(readStaff);
        if (!self) {
            co_return;
        }
        auto readMember = teamEditScope(container).future(currentWorkspaceMemberProvider);
        const std::optional<WorkspaceMember> chooser = co_await std::move(readMember);
        if (!self) {
            co_return;
        }
        // The chooser narrows which staff are offered, so the choices depend on who is signed in
        // as well as on the workspace.
        const QList<WorkspaceMember> choices = allocatedManagerChoices(staffOfferedTo(staff, chooser), workspace->id);
        auto ask = showAllocatedManagerEditorDialog(this, project.projectName,
                                                    row->allocatedManager.value_or(QString()), choices);
        const std::optional<WorkspaceMember> chosen = co_await std::move(ask);
        if (!self || !chosen) {
            co_return;
        }
        const auto team = teamEditScope(container).read(masterProgrammeTeamRepositoryProvider);
        // Assignments are read after the dialog closes, not before it opens, so the access changes
        // are worked out from the state at the time of saving, however long the dialog stood open.
        auto readAssignments = teamPermissions(teamEditScope(container))->listProjectAssignments(project.id);
        const QList<ProjectAssignment> live = co_await std::move(readAssignments);
        if (!self) {
            co_return;
        }
        QString message;
        if (isTbcSeniorManager(*chosen)) {
            // Access changes go first, then the tentative TBC allocation. There is no page check
            // between the two writes: they use only locals and the container, so closing the page
            // after the first doesn't stop the second.
            auto revoke = team->saveTeam(project.id, std::nullopt, managerMarkedTbcChanges(project, live));
            co_await std::move(revoke);
            auto tentative = saveTrialManagerAllocation(QStringLiteral("TBC"), project.id, workspace->id,
                                                        resourcePlanChanged.notifier(teamEditScope(container)));
            co_await std::move(tentative);
            message = QStringLiteral("Account Manager is now TBC for ") + project.projectName +
                      QStringLiteral(". No dashboard access has been assigned.");
        } else {
            // The reverse of the TBC branch: the chosen manager's access is saved, then the
            // tentative allocation is cleared so it no longer stands beside a confirmed manager.
            // The empty contact argument means that no team contact is handed over with either
            // kind of change.
            auto save = team->saveTeam(project.id, std::nullopt, primaryManagerChanges(project, *chosen, live, staff));
            co_await std::move(save);
            auto clear = clearTrialManagerAllocation(project.id, workspace->id,
                                                     resourcePlanChanged.notifier(teamEditScope(container)));
            co_await std::move(clear);
            message = chosen->displayName() + QStringLiteral(" now manages ") + project.projectName +
                      QStringLiteral(". It will appear on their dashboard.");
        }
        // Both writes are finished by now, so leaving here skips only the message.
        if (!self || !container) {
            co_return;
        }
        showTransientMessage(this, message);
    } catch (...) {
        // An error from any step above ends here, and nothing is rethrown to the caller. With the
        // page gone there is nowhere to show it.
        if (self) {
            showTransientMessage(this, failurePrefix + failureMessage(std::current_exception()));
        }
    }
}

// Handles the roles chosen from a candidate list. The site manager shares only the loading part
// and then moves on to the cover plan, because that role is held by dated periods and not by one
// name.
QCoro::Task<> MasterProgrammePage::editStaff(QString projectId, ProjectStaffRole role) {
    const std::optional<MasterProgrammeProjectRow> row = shownRow(projectId);
    if (!row || !m_container || !isEditor()) {
        co_return;
    }
    QPointer<MasterProgrammePage> self(this);
    const QPointer<state::ProviderContainer> container = m_container;
    const Project project = row->project;
    // Declared outside the try block because both are needed after it: the candidates by the
    // dialogs, the full staff list for working out the former holder's access.
    QList<WorkspaceMember> staff;
    QList<StaffCandidate> candidates;
    try {
        auto readMember = container->future(currentWorkspaceMemberProvider);
        const std::optional<WorkspaceMember> chooser = co_await std::move(readMember);
        if (!self) {
            co_return;
        }
        auto readStaff = teamEditScope(container).future(companyStaffMembersProvider);
        staff = co_await std::move(readStaff);
        if (!self) {
            co_return;
        }
        // Candidates come from the staff this chooser may be offered, then by role. The unfiltered
        // list is kept, so the former holder can be looked up even when the chooser wouldn't be
        // offered them.
        candidates = staffCandidates(staffOfferedTo(staff, chooser), role);
    } catch (...) {
        if (self) {
            showTransientMessage(this, projectStaffRoleLabel(role) + QStringLiteral(" could not be updated. ") +
                                           failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (role == ProjectStaffRole::siteManager) {
        co_await editSiteManagerCover(candidates, *row);
        co_return;
    }
    // Taken before the dialog opens. It preselects the current holder and later tells whose access
    // has to be reconsidered.
    const TeamContactChange former = projectTeamContact(project, role);
    auto ask = showStaffEditorDialog(this, project.projectName, role, former.name, candidates);
    const std::optional<StaffCandidate> chosen = co_await std::move(ask);
    if (!self || !chosen) {
        co_return;
    }
    try {
        const auto team = teamEditScope(container).read(masterProgrammeTeamRepositoryProvider);
        auto readAssignments = teamPermissions(teamEditScope(container))->listProjectAssignments(project.id);
        const QList<ProjectAssignment> live = co_await std::move(readAssignments);
        if (!self) {
            co_return;
        }
        // Empty when the chosen candidate has no login member behind it; both access calculations
        // below accept that case.
        const std::optional<WorkspaceMember> member = loginMemberOf(*chosen);
        QList<TeamAccessChange> changes = staffDashboardAccessChanges(member, project, role, live);
        // The former holder's changes join the new holder's in one list, so the contact and both
        // sets of access changes go to a single saveTeam call.
        changes << formerStaffAccessChanges(former.name, staff, member, project, role, live);
        auto save = team->saveTeam(project.id, candidateTeamContact(project, role, *chosen), changes);
        co_await std::move(save);
    } catch (...) {
        if (self) {
            showTransientMessage(this, projectStaffRoleLabel(role) + QStringLiteral(" could not be updated. ") +
                                           failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    showTransientMessage(this, chosen->name + QStringLiteral(" is now the ") + projectStaffRoleLabel(role) +
                                   QStringLiteral(" for ") + project.projectName +
                                   QStringLiteral(". Project details and future PDFs will use this allocation."));
}

// Takes its arguments by value because they must outlive the waits. The stored periods and the
// annual leave cover go to the dialog separately, and only the edited periods come back, so leave
// cover is never written into the stored plan here.
QCoro::Task<> MasterProgrammePage::editSiteManagerCover(QList<StaffCandidate> candidates,
                                                        MasterProgrammeProjectRow row) {
    QPointer<MasterProgrammePage> self(this);
    const QPointer<state::ProviderContainer> container = m_container;
    const Project project = row.project;
    SiteManagerCoverPlanInputs inputs;
    inputs.projectName = project.projectName;
    inputs.start = row.start;
    inputs.finish = row.finish;
    inputs.siteManagerName = project.siteManagerName.value_or(QString());
    inputs.stored = row.siteManagerCoverPeriods;
    inputs.annualLeaveCover = annualLeaveSiteManagerCoverPeriods(row, m_leave);
    inputs.candidates = candidates;
    auto ask = showSiteManagerCoverDialog(this, inputs);
    std::optional<QList<SiteManagerCoverPeriod>> chosen = co_await std::move(ask);
    // The workspace id is dereferenced when saving, so a project without one stops here, as does a
    // cancelled dialog.
    if (!self || !chosen || !container || !project.workspaceId) {
        co_return;
    }
    QList<SiteManagerCoverPeriod> periods = *chosen;
    // Periods are put in start order before the current manager is worked out and before they are
    // stored. The stable sort keeps periods that begin on the same day in the order they arrived.
    std::stable_sort(
        periods.begin(), periods.end(),
        [](const SiteManagerCoverPeriod &a, const SiteManagerCoverPeriod &b) { return a.startDate < b.startDate; });
    // The project's contact follows whoever the plan gives for today. An empty result leaves the
    // contact unset further down, while the access changes are still saved.
    const std::optional<QString> siteManager = siteManagerOfCover(periods, QDate::currentDate());
    try {
        const auto storage = teamEditScope(container).read(siteManagerCoverStorageProvider);
        // The periods are stored first; the contact and dashboard access derived from them follow
        // in a second write.
        auto saveCover = storage->saveSiteManagerCoverPeriods(periods, project.id, *project.workspaceId);
        co_await std::move(saveCover);
        if (!self) {
            co_return;
        }
        std::optional<TeamContactChange> contact;
        if (siteManager) {
            // A period may name someone who isn't among the candidates, such as a manager kept
            // from an older plan. A candidate holding just the name then stands in, so the contact
            // can still be set.
            StaffCandidate named;
            named.name = *siteManager;
            contact = candidateTeamContact(project, ProjectStaffRole::siteManager,
                                           candidateNamed(candidates, *siteManager).value_or(named));
        }
        const auto team = teamEditScope(container).read(masterProgrammeTeamRepositoryProvider);
        auto readAssignments = teamPermissions(teamEditScope(container))->listProjectAssignments(project.id);
        const QList<ProjectAssignment> live = co_await std::move(readAssignments);
        if (!self) {
            co_return;
        }
        // Access is worked out from all the periods, not only today's, so managers of later
        // periods are taken into account too.
        auto save =
            team->saveTeam(project.id, contact, siteManagerCoverAccessChanges(periods, candidates, project, live));
        co_await std::move(save);
    } catch (...) {
        if (self) {
            showTransientMessage(this, QStringLiteral("Site Manager cover could not be saved. ") +
                                           failureMessage(std::current_exception()));
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // The count appears from two periods up: three give "3 Site Manager cover periods saved for"
    // and the project name. One period, or an emptied plan, gets the general wording.
    showTransientMessage(
        this, periods.size() >= 2
                  ? QString::number(periods.size()) + QStringLiteral(" Site Manager cover periods saved for ") +
                        project.projectName + QStringLiteral(".")
                  : QStringLiteral("Site Manager allocation updated for ") + project.projectName + QStringLiteral("."));
}

} // namespace pellorin::master_programme
