/*
 * Reads what the project form needs through the app's provider container and works out a new
 * project's workspace, procurement mode and known clients from those reads. `fromContainer` wraps
 * each read in a function that carries a guarded pointer, so a call made after the container has
 * gone can be told apart from a live one. The loaders below see only `ProjectFormSources`, never
 * the container itself. The procurement mode depends on the workspace search, which stops at its
 * first usable id.
 */
#include "features/projects/data/project_form_loaders.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "model/projects/data/company_procurement_providers.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_providers.h"
#include "features/projects/domain/project_form_setup.h"
#include "state/container.h"

#include <QPointer>

namespace pellorin::projects {

namespace {

// Turns a cleared guard into an error the user can read. The reference handed back is no longer
// guarded, so it must be used before the next suspension and not kept across one.
state::ProviderContainer &formContainer(const QPointer<state::ProviderContainer> &container) {
    if (!container) {
        throw AppError(QStringLiteral("The project form was closed."));
    }
    return *container;
}

// Treats a text of spaces like a missing one: " ws-1 " gives "ws-1" and "  " gives none.
std::optional<QString> formNonBlank(const std::optional<QString> &text) {
    if (!text || text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text->trimmed();
}

// The readers are plain coroutines taking the container's guard by value: a coroutine lambda's
// captures live in the lambda object, which may be gone before the coroutine ends.
QCoro::Task<std::optional<QString>> formActiveWorkspaceId(QPointer<state::ProviderContainer> guard) {
    state::ProviderContainer &live = formContainer(guard);
    const state::AsyncValue<std::optional<Workspace>> current = live.read(activeWorkspaceProvider);
    // Two levels of absence meet here: a null pointer means there is no loaded value yet, while a
    // loaded but empty optional means there is no active workspace. Only the first is worth
    // waiting for.
    if (const std::optional<Workspace> *loaded = current.valuePtr()) {
        co_return *loaded ? std::optional<QString>((*loaded)->id) : std::nullopt;
    }
    const std::optional<Workspace> workspace = co_await live.future(activeWorkspaceProvider);
    co_return workspace ? std::optional<QString>(workspace->id) : std::nullopt;
}

QCoro::Task<std::optional<QString>> formFirstVisibleWorkspaceId(QPointer<state::ProviderContainer> guard) {
    const auto repository = formContainer(guard).read(projectsRepositoryProvider);
    // Without a repository this throws instead of answering none, so a missing backend is not
    // mistaken for a user without projects.
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_return co_await repository->firstVisibleProjectWorkspaceId();
}

QCoro::Task<CompanyProcurementMode> formCompanyMode(QPointer<state::ProviderContainer> guard, QString workspaceId) {
    const auto repository = formContainer(guard).read(companyProcurementRepositoryProvider);
    co_return co_await repository->companyMode(workspaceId);
}

QCoro::Task<QList<Project>> formRegister(QPointer<state::ProviderContainer> guard) {
    co_return co_await formContainer(guard).future(projectsProvider);
}

QCoro::Task<ProjectContractSettings> formContractSettings(QPointer<state::ProviderContainer> guard, QString projectId) {
    const auto storage = formContainer(guard).read(contractSettingsStorageProvider);
    co_return co_await storage->load(projectId);
}

} // namespace

ProjectFormSources ProjectFormSources::fromContainer(state::ProviderContainer &container) {
    QPointer<state::ProviderContainer> guard = &container;
    ProjectFormSources sources;
    // The lambda is not a coroutine itself: it copies the guard into the reader's parameters, so
    // the running task never looks back at the captures.
    sources.activeWorkspaceId = [guard] { return formActiveWorkspaceId(guard); };
    sources.loadedProjects = [guard]() -> QList<Project> {
        // Unlike the readers, this answers an empty list when the container has gone. The
        // workspace search then moves on to its next step, where `formContainer` throws.
        if (!guard) {
            return {};
        }
        const state::AsyncValue<QList<Project>> projects = guard->read(projectsProvider);
        const QList<Project> *loaded = projects.valuePtr();
        return loaded ? *loaded : QList<Project>();
    };
    sources.firstVisibleProjectWorkspaceId = [guard] { return formFirstVisibleWorkspaceId(guard); };
    sources.companyMode = [guard](QString workspaceId) { return formCompanyMode(guard, std::move(workspaceId)); };
    sources.projects = [guard] { return formRegister(guard); };
    sources.contractSettings = [guard](QString projectId) { return formContractSettings(guard, std::move(projectId)); };
    return sources;
}

// `sources` and `given` are taken by value so that they live in the coroutine's frame through both
// waits. The steps run from the cheapest answer to the dearest, and the later ones are not started
// once an id is found.
QCoro::Task<std::optional<QString>> resolveProjectFormWorkspaceId(ProjectFormSources sources, QString given) {
    if (const auto id = formNonBlank(given)) {
        co_return id;
    }
    auto active = sources.activeWorkspaceId();
    // A missing or blank active id lets the search go on, but a time-out throws out of the whole
    // search, so the projects are then not tried.
    const std::optional<QString> activeId = co_await async::withTimeout(
        std::move(active), sources.activeWorkspaceLimit, QStringLiteral("Loading the active company timed out."));
    if (const auto id = formNonBlank(activeId)) {
        co_return id;
    }
    for (const Project &project : sources.loadedProjects()) {
        // The first project in register order with a usable id decides; projects with no id or a
        // blank one are passed over.
        if (project.workspaceId && !project.workspaceId->trimmed().isEmpty()) {
            co_return project.workspaceId;
        }
    }
    auto first = sources.firstVisibleProjectWorkspaceId();
    const std::optional<QString> firstId =
        co_await async::withTimeout(std::move(first), sources.firstVisibleProjectLimit,
                                    QStringLiteral("Looking up the company of your projects timed out."));
    co_return formNonBlank(firstId);
}

QCoro::Task<CompanyProcurementMode> loadProjectFormProcurementMode(ProjectFormSources sources, QString given) {
    const std::optional<QString> workspaceId = co_await resolveProjectFormWorkspaceId(sources, given);
    // The search itself answers none when nothing is found; here that becomes an error, because
    // the mode cannot be asked for without a workspace.
    if (!workspaceId) {
        throw AppError(QString::fromUtf8(form_setup::noCompanySelected));
    }
    co_return co_await sources.companyMode(*workspaceId);
}

QCoro::Task<QList<ProjectClientProfile>> loadProjectFormKnownClients(ProjectFormSources sources,
                                                                     std::optional<QString> editedProjectId) {
    const QList<Project> projects = co_await sources.projects();
    QList<Project> others;
    for (const Project &project : projects) {
        // Filtering comes before the profiles are built, so a client found only on the edited
        // project is not suggested. Without an edited id every project is kept.
        if (!editedProjectId || project.id != *editedProjectId) {
            others.append(project);
        }
    }
    co_return ProjectClientProfile::fromProjects(others);
}

} // namespace pellorin::projects
