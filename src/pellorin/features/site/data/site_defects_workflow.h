#pragma once

#include "model/projects/data/project_data_providers.h"
#include "model/projects/domain/defects_workflow.h"

#include "state/provider_container.h"

#include <QTimer>

#include <chrono>

namespace pellorin::site {

// How often a watched project's defects workflow is read again.
inline const state::Provider<std::chrono::milliseconds> mobileDefectsWorkflowRefreshProvider{
    [](state::Ref &) { return std::chrono::milliseconds(10000); }, state::Lifetime::KeepAlive,
    QStringLiteral("mobileDefectsWorkflowRefreshProvider")};

// A project's stored defects workflow for the site app: one entry per project
// id however many views watch it, read again every 10 s while watched (each
// entry's own timer, stopped when the entry is released). A blank or unreadable
// document reads as the first stage with no documents.
inline const state::FutureProviderFamily<DefectsWorkflowState, QString> mobileDefectsWorkflowProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<DefectsWorkflowState> {
        defectsWorkflowChanged.watch(ref, projectId);
        projectsChanged.watch(ref,
                              projectId); // a verbal sign-off completes the
                                          // workflow with the project
        auto *timer = new QTimer;
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, [ref]() mutable { ref.invalidateSelf(); });
        ref.onDispose([timer] {
            timer->stop();
            timer->deleteLater();
        });
        timer->start(ref.read(mobileDefectsWorkflowRefreshProvider));
        const auto storage = ref.watch(defectsWorkflowStorageProvider);
        if (!storage) {
            co_return DefectsWorkflowState{};
        }
        co_return defectsWorkflowStateFromJson(co_await storage->loadDefectsWorkflowJson(projectId));
    },
    state::Lifetime::AutoDispose, QStringLiteral("mobileDefectsWorkflowProvider")};

} // namespace pellorin::site
