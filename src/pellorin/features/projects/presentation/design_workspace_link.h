#pragma once

#include "features/projects/domain/project.h"

#include <QWidget>

#include <functional>

namespace pellorin {

// The card from a project's workspace to its design register: "Design Management Register" for a
// design-and-build project or one with contractor design, else the procurement route with the way to
// review it. The design workspace opens through the opener its page registers; without one the card
// only informs.
class DesignWorkspaceLink : public QWidget {
    Q_OBJECT

public:
    using Opener = std::function<void(QWidget *context, const Project &project)>;
    static void setOpener(Opener opener);
    static bool hasOpener();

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

} // namespace pellorin
