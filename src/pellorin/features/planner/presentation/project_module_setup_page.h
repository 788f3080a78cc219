#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/projects/domain/project.h"
#include "model/projects/domain/project_module.h"
#include "features/planner/presentation/programme_pdf_picker.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace pellorin {
namespace state {
class ProviderContainer;
}
} // namespace pellorin

namespace pellorin::planner {

// What the programme builder is opened with.
struct ProgrammeBuilderRequest {
    QString projectId;
    std::optional<Project> project;
    bool blank = false;
    std::optional<QString> sourceProjectId;
    std::optional<QString> backLocation;
    std::optional<QString> backLabel;
    bool backClosesPage = false; // opened from a tender's workspace: back closes the topmost page
};

// Where a project's module is started for the first time. For the programme it is the way into the
// planner: a project that has a programme shows the builder at once; otherwise a workbench offers a
// blank programme, a copy of another project's or an import from a programme PDF. For the other
// modules it offers "Start blank" and "Duplicate from former project" and only records the choice on
// the page.
class ProjectModuleSetupPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString projectId;
        ProjectModuleType module = ProjectModuleType::programme;
        std::optional<QString> returnLocation;
        std::optional<Project> project; // handed over by the opener
        bool openedFromTender = false;
    };

    // What the page opens outside itself; tests put stand-ins in their place.
    struct Services {
        std::function<QCoro::Task<std::optional<PickedProgrammePdf>>()> pickPdf;
        std::function<QCoro::Task<QList<ProgrammeTask>>(QByteArray, QString, QString)> extractPdf;
        std::function<QCoro::Task<bool>(QWidget *, QString, QList<ProgrammeTask>)> reviewImport;
        std::function<void(QWidget *)> openDefaults;
        // The builder page shown in this page's place; null when the app has none.
        std::function<QWidget *(const ProgrammeBuilderRequest &)> builderPage;
        // Opens the builder on top of this page (when the page was handed its project).
        std::function<void(const ProgrammeBuilderRequest &)> pushBuilder;

        static Services standard();
    };

    enum class View { loading, error, programmeWaiting, setup, builder };

    explicit ProjectModuleSetupPage(Options options, QWidget *parent = nullptr);
    ProjectModuleSetupPage(Options options, Services services, QWidget *parent = nullptr);

    // The flow behind "Choose PDF programme".
    QCoro::Task<> importProgrammePdf();
    void openProgrammeBuilder(bool blankProgramme, std::optional<QString> sourceProjectId);
    QString programmeBuilderRoute(const std::optional<QString> &mode, const std::optional<QString> &source) const;

    // The first project of the list with the id; none without an id or a match.
    static std::optional<Project> sourceProject(const QList<Project> &projects, const std::optional<QString> &id);

    // The page's state, for its own tests.
    View view() const { return m_view; }
    // The project the page shows, once it has one.
    std::optional<Project> shownProject() const;
    bool isImporting() const { return m_importing; }
    bool choiceMade() const { return m_choiceMade; }
    std::optional<QString> selectedSource() const { return m_selectedSource; }
    QList<Project> candidates() const;
    QString statusTitle() const;
    QComboBox *sourceBox() const { return m_sourceBox; }
    QPushButton *blankButton() const { return m_blankButton; }
    QPushButton *duplicateButton() const { return m_duplicateButton; }
    QPushButton *importButton() const { return m_importButton; }
    QPushButton *actionButton() const { return m_actionButton; }

private:
    void follow(state::ProviderContainer &container);
    // Shows the frame for the page's state; nothing happens when what it would show is unchanged.
    void rebuild();
    View viewNow() const;
    QString shownSignature(View view) const;
    void setImporting(bool importing);
    ProgrammeBuilderRequest builderRequest(const Project &project, bool blank,
                                           std::optional<QString> sourceProjectId) const;
    QWidget *frame(const QString &title, const QString &subtitle, QWidget *body, bool sidebar,
                   const std::optional<QString> &projectName, QList<QWidget *> actions, const QString &backTooltip);
    QWidget *loadingFrame();
    QWidget *errorFrame(const QString &message);
    QWidget *programmeWaitingFrame(const Project &project);
    // In the builder's place when the app has no builder page to show.
    QWidget *plannerMissingFrame(const Project &project);
    QWidget *setupFrame(const Project &project);
    QWidget *programmeWorkbench(const Project &project);
    QWidget *choiceCards(const Project &project);
    QWidget *sourceDropDown(const QString &label, bool withStatus);

    Options m_options;
    Services m_services;
    QVBoxLayout *m_host;
    QPointer<QWidget> m_current;
    View m_view = View::loading;
    QString m_shownSignature;

    state::AsyncValue<Project> m_project = state::AsyncValue<Project>::loading();
    QList<Project> m_projects; // empty while the register loads or when it failed
    state::AsyncValue<bool> m_programmeExists = state::AsyncValue<bool>::loading();
    ProgrammeTitleDefaults m_defaults;

    std::optional<QString> m_selectedSource;
    bool m_choiceMade = false;
    bool m_duplicateChoice = false;
    bool m_importing = false;

    QComboBox *m_sourceBox = nullptr;
    QPushButton *m_blankButton = nullptr;
    QPushButton *m_duplicateButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QPushButton *m_actionButton = nullptr;
    QLabel *m_statusTitle = nullptr;
};

} // namespace pellorin::planner
