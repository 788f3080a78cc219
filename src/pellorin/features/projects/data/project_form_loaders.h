#pragma once

#include "model/projects/domain/company_procurement_mode.h"
#include "model/projects/domain/contract_settings.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::projects {

// What the project form reads when it opens, as functions so that the form's loaders can be tried
// against stand-ins. `fromContainer` answers them from the app's providers. Each function should
// hand back the task of a plain coroutine: a coroutine lambda with captures, held here, reads freed
// captures under g++ 12.
struct ProjectFormSources {
    // The active workspace's id once it is loaded (none when there is no active workspace).
    std::function<QCoro::Task<std::optional<QString>>()> activeWorkspaceId;
    // The projects of the register already loaded, without waiting (empty when not loaded yet).
    std::function<QList<Project>()> loadedProjects;
    std::function<QCoro::Task<std::optional<QString>>()> firstVisibleProjectWorkspaceId;
    std::function<QCoro::Task<CompanyProcurementMode>(QString workspaceId)> companyMode;
    // The register, waited for.
    std::function<QCoro::Task<QList<Project>>()> projects;
    std::function<QCoro::Task<ProjectContractSettings>(QString projectId)> contractSettings;

    std::chrono::milliseconds activeWorkspaceLimit{6000};
    std::chrono::milliseconds firstVisibleProjectLimit{4000};

    static ProjectFormSources fromContainer(state::ProviderContainer &container);
};

// The workspace a new project is created in: the one given to the form, the active workspace, the
// workspace of a loaded project, then of the newest visible project. A time-out on the way fails.
QCoro::Task<std::optional<QString>> resolveProjectFormWorkspaceId(ProjectFormSources sources, QString given);

// The company's procurement mode for a new project's default route; fails with "No company
// selected." when no workspace can be found.
QCoro::Task<CompanyProcurementMode> loadProjectFormProcurementMode(ProjectFormSources sources, QString given);

// The clients of every other project of the register (the one being edited left out).
QCoro::Task<QList<ProjectClientProfile>> loadProjectFormKnownClients(ProjectFormSources sources,
                                                                     std::optional<QString> editedProjectId);

} // namespace pellorin::projects
