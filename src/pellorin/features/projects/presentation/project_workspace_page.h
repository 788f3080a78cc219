#pragma once

#include "model/projects/domain/project.h"
#include "features/projects/domain/project_workspace.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::projects {

// The launcher of a project's modules: "Operations" and "Commercial", one above the other in regular
// cards below 1050 wide, side by side in dense cards from there.
class ProjectModuleLauncher : public QWidget {
    Q_OBJECT

public:
    ProjectModuleLauncher(const QString &projectId, std::function<void(const ProjectModuleCard &)> open,
                          QWidget *parent = nullptr);
    bool twoColumns() const { return m_twoColumns; }
    // The cards as laid out now, operations first.
    QList<QWidget *> cards() const { return m_cards; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layOut(bool twoColumns);

    QString m_projectId;
    std::function<void(const ProjectModuleCard &)> m_open;
    QVBoxLayout *m_body;
    QWidget *m_groups = nullptr;
    QList<QWidget *> m_cards;
    bool m_twoColumns = false;
    bool m_built = false;
};

// One project's hub at "/projects/:id": its name, site and sector, four headline metrics, the link to
// its design register and the launcher of its modules; the frame carries edit, archive, delete and
// the way back to the register. A project handed over by the opener shows at once; the page still
// reads the project and follows every fresher copy.
class ProjectWorkspacePage : public QWidget {
    Q_OBJECT

public:
    // What the page opens outside itself; tests put stand-ins in their place.
    struct Services {
        // The project form for the project; completes when it closes. Empty: no "Edit project".
        std::function<QCoro::Task<>(QWidget *, Project)> editProject;
        std::function<QCoro::Task<>(QWidget *, ProjectStatus, QString)> statusSheet;
        // True only when the user pressed the confirm button.
        std::function<QCoro::Task<bool>(QWidget *, QString title, QString message, QString confirm, bool destructive)>
            confirm;

        static Services standard();
    };

    enum class View { loading, error, workspace };

    ProjectWorkspacePage(QString projectId, std::optional<Project> handedOver, QWidget *parent = nullptr);
    ProjectWorkspacePage(QString projectId, std::optional<Project> handedOver, Services services,
                         QWidget *parent = nullptr);

    QCoro::Task<> archiveProject();
    QCoro::Task<> deleteProject();
    void openModule(const ProjectModuleCard &card);
    void openStatusSheet();

    View view() const { return m_view; }
    std::optional<Project> shownProject() const { return m_shown; }
    QWidget *frame() const { return m_current; }
    QPushButton *actionButton(const QString &text) const;
    QPushButton *retryButton() const { return m_retry; }
    ProjectModuleLauncher *launcher() const { return m_launcher; }
    // The four metrics' values as shown: status, start, handover, contract figure.
    QStringList metricValues() const { return m_metricValues; }

private:
    void follow(state::ProviderContainer &container);
    void rebuild();
    QWidget *loadingFrame();
    QWidget *errorFrame();
    QWidget *workspaceFrame(const Project &project);
    QWidget *metricRow(const Project &project);
    void leaveForRegister();
    enum class GuardedWrite { archive, remove };
    QCoro::Task<> guardedWrite(GuardedWrite kind);

    QString m_projectId;
    std::optional<Project> m_handedOver;
    Services m_services;
    state::AsyncValue<Project> m_project = state::AsyncValue<Project>::loading();
    std::optional<Project> m_shown;
    View m_view = View::loading;
    QString m_signature;
    QVBoxLayout *m_host;
    QPointer<QWidget> m_current;
    QList<QPushButton *> m_actions;
    QPushButton *m_retry = nullptr;
    ProjectModuleLauncher *m_launcher = nullptr;
    QStringList m_metricValues;
};

} // namespace pellorin::projects
