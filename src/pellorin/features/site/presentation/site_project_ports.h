#pragma once

#include "features/projects/domain/project_status.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin {

// The project screens the site app opens but does not own, bound by the app at start-up: the
// project form (for a new project at a stage), the verbal client sign-off, its history panel and
// the confirmation of a guarded action. Without a binding the site app offers none of them.
struct SiteProjectPorts {
    std::function<QCoro::Task<>(QWidget *context, QString workspaceId, std::optional<ProjectStatus> initialStatus,
                                QString creationStage)>
        projectForm;
    std::function<QCoro::Task<bool>(QWidget *context, QString projectId)> verbalSignoff;
    std::function<QWidget *(QString projectId)> signoffHistory;
    std::function<QCoro::Task<bool>(QWidget *context, QString title, QString message, QString confirmLabel)> confirm;
};

void setSiteProjectPorts(SiteProjectPorts ports);
const SiteProjectPorts &siteProjectPorts();

} // namespace pellorin
