/*
 * Builds the callables through which the company programme gets its data: one for the projects a
 * member may see, and a set for assignments, members, cover, workflows, programme states and rows,
 * reports and tentative managers. companyProgrammeSources first watches the change signals and
 * providers, then puts what they gave into the callables, so no read starts until a callable is
 * called. Most callables hand their captures to one of the coroutines, which awaits the repository
 * or storage. An absent permissions, state or programme source gives an empty result for its own
 * reader, while an absent projects repository is an error.
 */
#include "model/programme/data/company_programme_providers.h"

#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/programme_providers.h"
#include "model/programme/data/trial_manager_allocation_storage_shared.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/domain/project_register.h"

#include "async/timeout.h"

namespace pellorin {

namespace {

// Plain coroutines, each given what it reads: the readers below keep nothing of their own across
// a suspension.

QCoro::Task<QList<Project>> readVisibleProjects(std::shared_ptr<ProjectsRepository> projects,
                                                std::shared_ptr<PermissionsRepository> permissions,
                                                std::optional<WorkspaceMember> member, std::optional<QString> userId,
                                                QString workspaceId) {
    // The throw happens inside the coroutine, so it reaches the caller through the awaited task.
    // An empty list instead would look like a workspace without projects.
    if (!projects) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    auto listing = projects->listProjects(workspaceId);
    // The time limit covers the listing alone; the narrowing by assignments further down runs
    // outside it.
    const QList<Project> all = co_await async::withTimeout(std::move(listing), ProjectsRepository::readLimit,
                                                           QStringLiteral("Loading the projects timed out."));
    // The narrowing after this test dereferences member without checking it, so it relies on
    // seesWholeRegister answering true when there is no member.
    if (projectregister::seesWholeRegister(member)) {
        co_return all;
    }
    co_return co_await detail::throughAssignments(permissions, *member, userId, workspaceId, all);
}

QCoro::Task<QList<ProjectAssignment>> readAssignments(std::shared_ptr<PermissionsRepository> permissions,
                                                      QString workspaceId) {
    // Without a repository the answer is an empty list, which a caller cannot tell from a
    // workspace that has no assignments.
    if (!permissions) {
        co_return QList<ProjectAssignment>();
    }
    co_return co_await permissions->listWorkspaceProjectAssignments(workspaceId);
}

QCoro::Task<QList<WorkspaceMember>> readMembers(std::shared_ptr<PermissionsRepository> permissions,
                                                QString workspaceId) {
    if (!permissions) {
        co_return QList<WorkspaceMember>();
    }
    co_return co_await permissions->listWorkspaceMembers(workspaceId);
}

// This reader and the two defects workflow readers use their storage without a null test, so their
// providers must supply an object.
QCoro::Task<QHash<QString, QList<SiteManagerCoverPeriod>>> readCover(std::shared_ptr<SiteManagerCoverStorage> storage,
                                                                     QString workspaceId) {
    co_return co_await storage->loadSiteManagerCoverPeriods(workspaceId);
}

QCoro::Task<std::optional<QString>> readWorkflow(std::shared_ptr<DefectsWorkflowStorage> storage, QString projectId) {
    co_return co_await storage->loadDefectsWorkflowJson(projectId);
}

QCoro::Task<QMap<QString, QString>> readWorkflows(std::shared_ptr<DefectsWorkflowStorage> storage,
                                                  QStringList projectIds) {
    co_return co_await storage->loadDefectsWorkflowsJson(projectIds);
}

QCoro::Task<QMap<QString, QString>> readStates(std::shared_ptr<ProgrammeStateStorage> storage, QStringList projectIds) {
    // No storage reads as no stored states, so the rest of the programme can still be put
    // together.
    if (!storage) {
        co_return QMap<QString, QString>();
    }
    co_return co_await storage->loadProgrammeTaskStatesJson(projectIds);
}

QCoro::Task<QMap<QString, QList<ProgrammeTask>>> readProgrammeRows(std::shared_ptr<ProgrammeRepository> repository,
                                                                   QStringList projectIds) {
    if (!repository) {
        co_return QMap<QString, QList<ProgrammeTask>>();
    }
    co_return co_await repository->listForProjects(projectIds);
}

} // namespace

std::function<QCoro::Task<QList<Project>>(QString workspaceId)>
visibleProjectsReader(std::shared_ptr<ProjectsRepository> projects, std::shared_ptr<PermissionsRepository> permissions,
                      std::optional<WorkspaceMember> member, std::optional<QString> userId) {
    // This lambda is not a coroutine itself. It passes its captures by value, and they are copied
    // into the coroutine's frame, so a running task does not depend on the callable that started
    // it still existing. Member and user are fixed when the reader is made; a changed role needs a
    // new reader.
    return [projects, permissions, member, userId](QString workspaceId) {
        return readVisibleProjects(projects, permissions, member, userId, workspaceId);
    };
}

CompanyProgrammeSources companyProgrammeSources(state::Ref &ref) {
    // The rows are read again after a write to any of what they are made of.
    membersChanged.watch(ref);
    resourcePlanChanged.watch(ref);
    programmeChanged.watch(ref);
    defectsWorkflowChanged.watch(ref);
    // ref is used only during this call. The lambdas capture the shared pointers instead, which
    // keeps the objects alive and lets the callables run after ref is gone.
    const auto permissions = ref.watch(permissionsRepositoryProvider);
    const auto cover = ref.watch(siteManagerCoverStorageProvider);
    const auto workflows = ref.watch(defectsWorkflowStorageProvider);
    const auto states = ref.watch(programmeStateStorageProvider);
    const auto programme = ref.watch(programmeRepositoryProvider);
    const MasterProgrammeReportReader reports = ref.watch(masterProgrammeReportReaderPort);

    CompanyProgrammeSources sources;
    sources.assignments = [permissions](QString workspaceId) { return readAssignments(permissions, workspaceId); };
    sources.members = [permissions](QString workspaceId) { return readMembers(permissions, workspaceId); };
    sources.cover = [cover](QString workspaceId) { return readCover(cover, workspaceId); };
    sources.defectsWorkflow = [workflows](QString projectId) { return readWorkflow(workflows, projectId); };
    sources.defectsWorkflows = [workflows](QStringList projectIds) { return readWorkflows(workflows, projectIds); };
    sources.programmeStates = [states](QStringList projectIds) { return readStates(states, projectIds); };
    sources.programmeRows = [programme](QStringList projectIds) { return readProgrammeRows(programme, projectIds); };
    // The port's own load function is copied without a wrapper, so its behaviour on absent data is
    // the port's to decide.
    sources.reportSnapshots = reports.load;
    // Captures nothing: the allocations are loaded from the workspace id alone, with no provider
    // object handed in.
    sources.tentativeManagers = [](QString workspaceId) { return loadTrialManagerAllocations(workspaceId); };
    return sources;
}

} // namespace pellorin
