#pragma once

#include "core/ports/port.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace pellorin {

namespace state {
class ProviderContainer;
}

// The steps of the upload of offline work, supplied by the parts that own them: the active
// workspace (its current value, without waiting for it to load), the flush of queued record writes
// and the upload of pending shared project states.
struct ProjectUploadSteps {
    std::function<std::optional<QString>(state::ProviderContainer &)> activeWorkspaceId;
    std::function<QCoro::Task<>(QString workspaceId)> flushPendingWrites;
    std::function<QCoro::Task<>(QString workspaceId)> syncPendingProjectStates;
};
// Bound by the composition root with the steps of the app's container.
inline const Port<ProjectUploadSteps> projectUploadStepsPort =
    declarePort<ProjectUploadSteps>("projectUploadStepsPort");

// A root scope that uploads offline work with every refresh pulse: its refresher starts an upload run
// for the active workspace and returns at once, so the refresh goes on while the upload continues.
// One run at a time; a failed flush leaves the shared states for the next pulse.
class ProjectDataSyncScope : public QWidget {
    Q_OBJECT

public:
    explicit ProjectDataSyncScope(QWidget *child = nullptr, QWidget *parent = nullptr);
    ~ProjectDataSyncScope() override;

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }
    bool running() const { return m_running; }

private:
    QCoro::Task<> refresh();
    QCoro::Task<> uploadRun(ProjectUploadSteps steps, QString workspaceId);

    QWidget *m_child = nullptr;
    bool m_running = false;
};

} // namespace pellorin
