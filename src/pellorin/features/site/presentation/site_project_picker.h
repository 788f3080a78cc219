#pragma once

#include "core/session/access_records.h"
#include "features/site/domain/site_projects.h"
#include "features/site/presentation/site_status_views.h"
#include "model/projects/domain/defects_workflow.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pellorin::site {

class MobileDashboardHeader;

// One project in the picker: its status (or the tender pill), the defects alert
// while the defects workflow has not moved past arranging the meeting, the key
// date and, once the workflow is known, its stage line. A tap anywhere selects
// it.
class MobileProjectCard : public PanelFrame {
    Q_OBJECT

public:
    MobileProjectCard(Project project, std::function<void(const Project &)> onSelected, QWidget *parent = nullptr);
    const Project &project() const { return m_project; }
    QStringList pillTexts() const;
    // The stage line ("" while the workflow state is not known or the project has
    // none).
    QString stageLine() const;
    void setWorkflowState(std::optional<DefectsWorkflowState> state);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void rebuildPills();

    Project m_project;
    std::function<void(const Project &)> m_onSelected;
    std::optional<DefectsWorkflowState> m_state;
    QWidget *m_pills;
    QVBoxLayout *m_column;
    QWidget *m_stageLine = nullptr;
};

// The site app's project choice on phones: the header with the project counts,
// the search and category buttons, and the projects of the chosen category as
// cards.
class MobileProjectPicker : public QWidget {
    Q_OBJECT

public:
    MobileProjectPicker(QList<Project> projects, std::function<void(const Project &)> onSelected,
                        QWidget *parent = nullptr);

    std::optional<site::SiteProjectFilter> category() const { return m_category; }
    void chooseCategory(site::SiteProjectFilter category);
    QLineEdit *searchField() const { return m_search; }
    MobileDashboardHeader *header() const { return m_header; }
    QList<MobileProjectCard *> cards() const;
    // The texts of the list area as shown (section labels, messages, the match
    // count).
    QStringList listTexts() const;

private:
    void rebuildHeader();
    void rebuildList();

    QList<Project> m_siteProjects;
    std::function<void(const Project &)> m_onSelected;
    std::optional<site::SiteProjectFilter> m_category;
    std::optional<WorkspaceMember> m_member;
    QVBoxLayout *m_column;
    QWidget *m_headerHost;
    MobileDashboardHeader *m_header = nullptr;
    QLineEdit *m_search;
    QList<QPushButton *> m_filterButtons;
    QWidget *m_filterGrid;
    QVBoxLayout *m_list;
};

// What adding a project from the site app reaches outside itself; `standard`
// binds the app's.
struct MobileProjectCreateServices {
    std::function<QCoro::Task<std::optional<WorkspaceMember>>()> currentMember;
    std::function<QCoro::Task<std::optional<QString>>()> activeWorkspaceId;
    // The stage sheet; none when it was left without a choice.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context)> chooseStage;
    // The project form in its mobile form, for a new project of the workspace at
    // the stage.
    std::function<QCoro::Task<>(QWidget *context, QString workspaceId, std::optional<ProjectStatus> initialStatus,
                                QString creationStage)>
        openForm;

    static MobileProjectCreateServices standard(QWidget *context);
};

// The stage sheet: "Add Project", the line under it and one tile per stage;
// closes with the stage.
QCoro::Task<std::optional<QString>> chooseMobileProjectStage(QWidget *context);

// Adds a project from the site app: for an active administrator or manager of a
// workspace, asks for the stage, then opens the project form primed with it
// (and with its status where the stage is one). Completes when the sheet and
// the form have closed.
QCoro::Task<> showMobileProjectCreate(QWidget *context,
                                      std::optional<MobileProjectCreateServices> services = std::nullopt);

} // namespace pellorin::site
