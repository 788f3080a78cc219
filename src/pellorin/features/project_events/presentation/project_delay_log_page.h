#pragma once

#include "features/project_events/presentation/delay_log_page_state.h"
#include "features/project_events/presentation/delay_workspace.h"
#include "features/project_events/presentation/eot_application_dialog.h"
#include "features/project_events/presentation/early_warning_notice_sheet.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "shared/kit/buttons.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::project_events {

// "Project Event Register" ("/projects/:id/delay-log"): one project's formal submissions and
// potential events in the delay workspace, in the app's page frame. The register's state and its
// saving live in DelayLogPageState; the page draws it and carries out the actions that need a
// dialog.
class ProjectDelayLogPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        std::optional<Project> project; // when the navigation carried it
        std::optional<QString> returnPath;
    };

    // What the page reaches outside itself; empty members take the app's.
    struct Services {
        std::function<DelayLogServices(state::ProviderContainer &)> services;
        std::function<std::unique_ptr<async::SaveTimer>()> timer;
        // The removal confirmation: title, message and confirm label; answers yes or no.
        std::function<QCoro::Task<bool>(QWidget *, QString, QString, QString)> confirm;
        // The submission dialog: the app's opens showEotApplicationDialog with the standard services.
        std::function<QCoro::Task<std::optional<EotApplicationResult>>(QWidget *, EotApplicationRequest)> application;
    };

    explicit ProjectDelayLogPage(Options options, QWidget *parent = nullptr);
    ProjectDelayLogPage(Options options, Services services, QWidget *parent = nullptr);
    ~ProjectDelayLogPage() override;

    DelayLogPageState *pageState() const { return m_state; }
    DelayWorkspace *workspace() const { return m_workspace; }
    const state::AsyncValue<Project> &project() const { return m_project; }

    // The page's actions, as the workspace's controls run them.
    QCoro::Task<> openPotentialEvent(std::optional<ProjectActionItem> record);
    QCoro::Task<> confirmDeleteEvent(QString eventId);
    QCoro::Task<> confirmDeletePotentialEvent(ProjectActionItem record);
    QCoro::Task<> openSubmissionCorrespondence(QString eventId);
    void openPotentialEventCorrespondence(const ProjectActionItem &record);
    // A new submission (no id) or the one named, in the submission dialog; a saved one is stored.
    QCoro::Task<> openApplication(std::optional<QString> eventId);
    QCoro::Task<> exportProjectEventRegister();
    // The top bar's "Project Event PDF"; null until the project is shown.
    PellorinButton *registerPdfButton() const { return m_registerButton; }

private:
    void attach(state::ProviderContainer &container);
    void rebuildFrame();
    void refreshWorkspace();
    DelayWorkspaceInput workspaceInput();
    QWidget *frame(QWidget *body, const std::optional<Project> &project, bool withActions);
    QString frameSignature() const;
    void refreshRegisterButton();

    Options m_options;
    Services m_services;
    QPointer<DelayLogPageState> m_state;
    state::AsyncValue<Project> m_project;
    state::AsyncValue<QList<ProjectActionItem>> m_records;
    std::optional<EarlyWarningNoticeSheet> m_sheet;
    QVBoxLayout *m_host = nullptr;
    QPointer<QWidget> m_current;
    QPointer<DelayWorkspace> m_workspace;
    QPointer<PellorinButton> m_registerButton;
    DelayTabBar::Tab m_tab = DelayTabBar::Tab::potentialEvents;
    QString m_frameSignature;
};

// The delay log's removal question: the title, the message, "Cancel" and a danger button with the
// confirm label. Anything but that button is no.
QCoro::Task<bool> confirmDelayRemoval(QWidget *context, QString title, QString message, QString confirmLabel);

} // namespace pellorin::project_events
