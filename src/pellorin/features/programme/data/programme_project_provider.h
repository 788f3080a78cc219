#pragma once

#include "features/projects/data/projects_providers.h"
#include "state/provider.h"

namespace pellorin {

// The project a programme screen works on: at once from the loaded project register when it holds
// the project, otherwise whatever the project's own read holds (loading, the project or its error).
inline const state::ProviderFamily<state::AsyncValue<Project>, QString> programmeProjectProvider{
    [](state::Ref &ref, QString projectId) -> state::AsyncValue<Project> {
        const state::AsyncValue<QList<Project>> listed = ref.watch(projectsProvider);
        if (const QList<Project> *projects = listed.hasError() ? nullptr : listed.valuePtr()) {
            for (const Project &project : *projects) {
                if (project.id == projectId) {
                    return state::AsyncValue<Project>::data(project);
                }
            }
        }
        return ref.watch(projectProvider(projectId));
    },
    state::Lifetime::AutoDispose, QStringLiteral("programmeProjectProvider")};

} // namespace pellorin
