/*
 * Ties the upload of offline work to the refresh pulse. The constructor registers refresh() with
 * BackgroundSync; refresh() looks up the steps and the workspace, then launches uploadRun()
 * without awaiting it. m_running stays set from the launch until the run ends, and refreshes
 * arriving meanwhile start nothing.
 */
#include "shared/sync/project_data_sync.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/errors/app_logging.h"
#include "shared/kit/scope_child.h"
#include "shared/sync/background_sync.h"
#include "state/provider_scope.h"

#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin {

ProjectDataSyncScope::ProjectDataSyncScope(QWidget *child, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    setChild(child);
    BackgroundSync::registerRefresher(this, [this] { return refresh(); });
}

// The registered lambda holds a bare this pointer, so its entry must leave the registry with the
// scope.
ProjectDataSyncScope::~ProjectDataSyncScope() { BackgroundSync::remove(this); }

void ProjectDataSyncScope::setChild(QWidget *child) { replaceScopeChild(this, m_child, child); }

QCoro::Task<> ProjectDataSyncScope::refresh() {
    auto *container = state::providerContainerOf(this);
    if (!container) {
        co_return; // not placed in the app yet
    }
    const ProjectUploadSteps steps = container->read(projectUploadStepsPort);
    // An unset step is an empty std::function, and calling one would throw.
    if (!steps.activeWorkspaceId) {
        co_return;
    }
    const auto workspaceId = steps.activeWorkspaceId(*container);
    if (!workspaceId || workspaceId->isEmpty() || m_running) {
        co_return;
    }
    // Set before the launch, so no second run can start before this one has finished.
    m_running = true;
    async::detach(uploadRun(steps, *workspaceId), QCoreApplication::instance(),
                  lcApp); // not waited for: the refresh goes on to the next refresher
}

// Steps and id are taken by value: the coroutine keeps its own copies after refresh() has
// returned.
QCoro::Task<> ProjectDataSyncScope::uploadRun(ProjectUploadSteps steps, QString workspaceId) {
    QPointer<ProjectDataSyncScope> guard(this);
    try {
        // The order matters: queued writes go first, and a throw here skips the project states.
        if (steps.flushPendingWrites) {
            auto flush = steps.flushPendingWrites(workspaceId);
            co_await std::move(flush);
        }
        if (steps.syncPendingProjectStates) {
            auto sync = steps.syncPendingProjectStates(workspaceId);
            co_await std::move(sync);
        }
    } catch (...) {
        // Ends the run quietly; the next pulse tries again.
        qCWarning(lcApp) << "Uploading the project data failed:" << failureMessage(std::current_exception());
    }
    // Reached after a caught failure too, so a failed run does not block the next one.
    if (guard) {
        guard->m_running = false;
    }
}

} // namespace pellorin
