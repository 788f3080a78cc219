#pragma once

#include "core/ports/port.h"
#include "model/projects/domain/project_status.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::site {

// The project screens the site app opens but does not own, bound in the
// composition root: the project form (for a new project at a stage), the verbal
// client sign-off, its history panel and the confirmation of a guarded action.
struct SiteProjectPorts {
    std::function<QCoro::Task<>(QWidget *context, QString workspaceId, std::optional<ProjectStatus> initialStatus,
                                QString creationStage)>
        projectForm;
    std::function<QCoro::Task<bool>(QWidget *context, QString projectId)> verbalSignoff;
    std::function<QWidget *(QString projectId)> signoffHistory;
    std::function<QCoro::Task<bool>(QWidget *context, QString title, QString message, QString confirmLabel)> confirm;
};

inline const Port<SiteProjectPorts> siteProjectPort = declarePort<SiteProjectPorts>("siteProjectPort");

// The ports of `container`; none of them for a screen that is not placed in the
// app (no container).
SiteProjectPorts siteProjectPortsOf(state::ProviderContainer *container);

} // namespace pellorin::site
