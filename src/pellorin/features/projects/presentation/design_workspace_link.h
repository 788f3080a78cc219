#pragma once

#include "core/ports/port.h"
#include "model/projects/domain/project.h"

#include <QWidget>

#include <functional>

namespace pellorin::projects {

// The card from a project's workspace to its design register: "Design Management Register" for a
// design-and-build project or one with contractor design, else the procurement route with the way to
// review it. A click opens the design workspace through designWorkspaceOpenerPort.
class DesignWorkspaceLink : public QWidget {
    Q_OBJECT

public:
    using Opener = std::function<void(QWidget *context, const Project &project)>;

    explicit DesignWorkspaceLink(Project project, QWidget *parent = nullptr);
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }

    // The card's two lines for a project.
    static QString titleFor(const Project &project);
    static QString subtitleFor(const Project &project);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Project m_project;
    QString m_title;
    QString m_subtitle;
};

// How a project's design workspace opens (the design feature's page, bound in the composition root).
inline const Port<DesignWorkspaceLink::Opener> designWorkspaceOpenerPort =
    declarePort<DesignWorkspaceLink::Opener>("designWorkspaceOpenerPort");

} // namespace pellorin::projects
