#pragma once

#include "core/ports/port.h"
#include "core/session/access_records.h"
#include "model/programme/data/master_programme_resource_repository.h"
#include "features/master_programme/domain/master_programme_authorisations.h"
#include "model/programme/domain/master_programme_people.h"
#include "model/programme/domain/master_programme_row.h"
#include "features/master_programme/domain/master_programme_view.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::master_programme {

// The master programme's ties to screens another feature builds.
struct MasterProgrammePagePorts {
    // The project form for a new project of the workspace (none when unknown); completes when it closes.
    std::function<QCoro::Task<>(QWidget *context, std::optional<QString> workspaceId)> openProjectForm;
    // Writes the authorisation's financial statement into the project's commercial document (over
    // one with its id, keeping a name the user gave it), or takes it out; a refusal or a conflict
    // with another save is thrown.
    std::function<QCoro::Task<>(QString projectId, AuthorisationKind kind, double value)> recordAuthorisation;
    std::function<QCoro::Task<>(QString projectId, AuthorisationKind kind)> removeAuthorisation;
};
inline const Port<MasterProgrammePagePorts> masterProgrammePagePort =
    declarePort<MasterProgrammePagePorts>("masterProgrammePagePort");

class MasterProgrammeTableView;
enum class MasterProgrammeTarget;

// The company master programme: every current project of the active workspace as one line, narrowed
// by status, project-team person and search, over a chart window of whole weeks. What the user
// chooses to see lives only as long as the page.
class MasterProgrammePage : public QWidget {
    Q_OBJECT

public:
    explicit MasterProgrammePage(QWidget *parent = nullptr);
    ~MasterProgrammePage() override;

    QLineEdit *searchField() const { return m_search; }
    // The status filter's segments, in the filters' order; exactly one is checked.
    QList<QPushButton *> statusSegments() const { return m_statusSegments; }
    QComboBox *teamFilterBox() const { return m_team; }
    QPushButton *addProjectButton() const { return m_addProject; }
    QPushButton *masterPdfButton() const { return m_masterPdf; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *previousWeekButton() const { return m_previousWeek; }
    QPushButton *nextWeekButton() const { return m_nextWeek; }
    QPushButton *thisWeekButton() const { return m_thisWeek; }
    QPushButton *weekChooserButton() const { return m_chooseWeek; }
    MasterProgrammeTableView *table() const { return m_table; }
    QDate windowStart() const { return m_view.windowStart; }
    bool isEditor() const;
    // The ids of the lines shown, top to bottom.
    QStringList shownProjectIds() const;
    // Where the project's line is on the table's viewport; empty when it is not shown.
    QRect lineRect(const QString &projectId) const;
    // The text the body shows instead of the table (loading, failure, nothing to show), if any.
    QString bodyMessage() const;

    // Starts the week chooser at once; also what its button does.
    QCoro::Task<> chooseFirstWeek();
    QCoro::Task<> openProjectForm();
    // "Master PDF": the lines the view shows, earliest start first, over the chart window, offered for
    // saving.
    QCoro::Task<> previewMasterProgrammePdf();
    // The edits a programme editor starts from a line; each reports by a transient message.
    QCoro::Task<> changeProjectStatus(QString projectId);
    // Moves the start and, with it, every programme date, the completion and the cover.
    QCoro::Task<> editStartDate(QString projectId);
    QCoro::Task<> editCompletionDate(QString projectId);
    QCoro::Task<> deleteProject(QString projectId);
    // The company's own resource columns; a failed value save is passed back to the cell that asked.
    QCoro::Task<> addResourceColumn();
    QCoro::Task<> removeResourceColumn(MasterProgrammeResourceColumn column);
    QCoro::Task<> saveResourceValue(MasterProgrammeResourceColumn column, MasterProgrammeProjectRow row, QString value);
    QCoro::Task<> openSiteResources(QString projectId);
    // The delivery-team chips: the allocated manager, and the project manager, quantity surveyor or
    // (through the cover plan) site manager, each with the project access that follows.
    QCoro::Task<> editAllocatedManager(QString projectId);
    QCoro::Task<> editStaff(QString projectId, ProjectStaffRole role);
    // The purchase-order pill: the authorisation status with its LOI or PO value, or a removal.
    QCoro::Task<> editPoStatus(QString projectId);
    // The top bar's column menu; none for a reader.
    QWidget *columnMenu() const;
    // The summary tiles' values, left to right.
    QStringList summaryValues() const;

private:
    struct ViewState {
        MasterProgrammeView rows;
        QDate windowStart;
        bool openingProjectForm = false;
        bool buildingPdf = false;
    };

    void attach(state::ProviderContainer &container);
    void rebuild();
    void rebuildTeamChoices();
    void rebuildColumnMenu();
    void rebuildSummary(const QList<MasterProgrammeProjectRow> &rows);
    void rebuildTable(const QList<MasterProgrammeProjectRow> &visible);
    void onTargetPressed(const QString &projectId, MasterProgrammeTarget target, const QRect &globalRect);
    void openProjectActions(const QString &projectId, const QRect &globalRect);
    void refreshWindowControls();
    void setWindowStart(const QDate &start);
    void setBuildingPdf(bool building);
    void openProgramme(const QString &projectId);
    void go(const QString &location);
    std::optional<MasterProgrammeProjectRow> shownRow(const QString &projectId) const;
    QCoro::Task<> editSiteManagerCover(QList<StaffCandidate> candidates, MasterProgrammeProjectRow row);
    QCoro::Task<> removeAuthorisation(Project project, AuthorisationKind kind);

    ViewState m_view;
    state::AsyncValue<QList<MasterProgrammeProjectRow>> m_rows =
        state::AsyncValue<QList<MasterProgrammeProjectRow>>::loading();
    QList<ResourceLeavePeriod> m_leave;
    MasterProgrammeResourceData m_resources;
    std::optional<WorkspaceMember> m_member;
    std::optional<QString> m_workspaceId;
    QPointer<state::ProviderContainer> m_container;

    QPushButton *m_addProject = nullptr;
    QPushButton *m_resourcePlan = nullptr;
    QPushButton *m_teamPlan = nullptr;
    QPushButton *m_masterPdf = nullptr;
    QPushButton *m_refresh = nullptr;
    QWidget *m_summary = nullptr;
    QList<QLabel *> m_summaryValues;
    QWidget *m_columnMenuHolder = nullptr;
    QWidget *m_controls = nullptr;
    QLineEdit *m_search = nullptr;
    QList<QPushButton *> m_statusSegments;
    QComboBox *m_team = nullptr;
    QPushButton *m_previousWeek = nullptr;
    QPushButton *m_thisWeek = nullptr;
    QPushButton *m_nextWeek = nullptr;
    QPushButton *m_chooseWeek = nullptr;
    QLabel *m_message = nullptr;
    MasterProgrammeTableView *m_table = nullptr;
};

} // namespace pellorin::master_programme
