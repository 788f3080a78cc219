#pragma once

#include "core/session/access_records.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QPushButton>
#include <QSet>

#include <chrono>
#include <functional>
#include <optional>

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

// The hero's status pill: a dot and the status label ("Closed" for a completed
// project) in the status colour on a faint tint of it.
class MobileProjectStatusButton : public QPushButton {
    Q_OBJECT

public:
    MobileProjectStatusButton(ProjectStatus status, std::function<void()> onPressed, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour;
};

// Calls `onChange` with the current member (none while loading or signed out)
// whenever it changes, for as long as `view` lives under a provider scope.
void followCurrentMember(QWidget *view, std::function<void(const std::optional<WorkspaceMember> &)> onChange);

// "Closed" for a completed project, else the status's own label.
QString mobileProjectStatusLabel(ProjectStatus status);

// What the status sheet reaches outside itself; `standard` binds the app's.
struct MobileProjectStatusServices {
    // The current member as already loaded (none while loading).
    std::function<std::optional<WorkspaceMember>()> currentMember;
    std::function<QCoro::Task<>(QString projectId, ProjectStatus status)> updateStatus;
    std::function<QCoro::Task<>(QString projectId)> deleteProject;
    // The verbal client sign-off dialog over the sheet; true when it completed
    // the project.
    std::function<QCoro::Task<bool>(QWidget *context, QString projectId)> verbalSignoff;
    // The projects with offline record writes still waiting, once the queue has
    // loaded.
    std::function<QCoro::Task<QSet<QString>>()> pendingProjectIds;
    std::function<QCoro::Task<bool>(QWidget *context, QString title, QString message)> confirmDelete;

    static MobileProjectStatusServices standard(QWidget *context);
};

// The fixed message of a refused or failed deletion.
QString mobileProjectDeletionFailure();

// The site app's status sheet of a delivery project, opened from `hub`: the
// five statuses, the verbal client sign-off (not for a completed project) and,
// for company administrators, deletion. `onDeleted` runs once the project is
// deleted (the hub leaves for the project choice). Completes when the sheet and
// what it started have finished.
QCoro::Task<> showMobileProjectStatusSheet(QWidget *hub, Project project, std::function<void()> onDeleted,
                                           std::optional<MobileProjectStatusServices> services = std::nullopt);

} // namespace pellorin::site
