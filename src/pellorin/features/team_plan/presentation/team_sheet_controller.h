#pragma once

#include "core/session/access_records.h"
#include "core/session/workspace.h"
#include "model/programme/data/team_plan_publication.h"
#include "model/programme/domain/master_programme_row.h"
#include "model/company/domain/programme_title_defaults.h"
#include "model/programme/domain/resource_cover_periods.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "model/programme/domain/team_sheet_calculations.h"
#include "features/team_plan/domain/team_sheet_edits.h"
#include "model/programme/domain/team_sheet_pdf_records.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QDate>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace pellorin::state {
class ProviderContainer;
} // namespace pellorin::state

namespace pellorin::team_plan {

class TeamSheetSaveQueue;

// Where the team sheet writes. Each one left empty is bound to the app's store when the controller
// attaches to a container; tests put fakes in their place.
struct TeamSheetStores {
    std::function<QCoro::Task<>(QList<TeamSheetAssignment>, QDate, QString)> saveWeek;
    std::function<QCoro::Task<>(QList<TeamSheetOperative>, QString)> saveOperatives;
    std::function<QCoro::Task<>(TeamSheetHoursSettings, QString)> saveHours;
    // The person's periods of one role key replaced (person, role key, workspace).
    std::function<QCoro::Task<>(QList<ResourceLeavePeriod>, QString, QString, QString)> saveLeave;
    // A project's whole site-manager cover replaced (project id, workspace).
    std::function<QCoro::Task<>(QList<SiteManagerCoverPeriod>, QString, QString)> saveCover;
    // The project's site manager and contact details set.
    std::function<QCoro::Task<>(Project, QString, std::optional<QString>, std::optional<QString>)> setSiteManager;
    std::function<QCoro::Task<TeamPlanPublishResult>(QDate, QString)> publish;
    std::function<QCoro::Task<ProgrammeTitleDefaults>()> titleDefaults;
    // Saves the week's PDF where the user chooses; false when they cancelled.
    std::function<QCoro::Task<bool>(TeamSheetPdfDocument)> sharePdf;
};

// The team sheet's state without its widgets: the week shown, the sources it is built from, what the
// week shows, who may edit and whether editing is safe yet, and every operation of the week. The
// page owns one and its controls call it; tests drive it over a container of fakes. An operation
// that finds the controller gone after a dialog or a wait stops there, quietly.
class TeamSheetController : public QObject {
    Q_OBJECT

public:
    // What the controller reads outside itself; tests put stand-ins in their place.
    struct Services {
        std::function<QDate()> today;
        // Whether the page's route is the one on screen: a manual refresh elsewhere reloads nothing.
        std::function<bool()> routeIsCurrent;
        // The week picker, opened over the page; none when the user cancels.
        std::function<QCoro::Task<std::optional<QDate>>(QDate)> pickWeek;
        // A short message at the foot of the window.
        std::function<void(const QString &)> showMessage;
        // The dialogs; each answers none when cancelled.
        std::function<QCoro::Task<std::optional<QList<TeamSheetOperative>>>(QList<TeamSheetOperative>,
                                                                            QList<WorkspaceMember>)>
            manageOperatives;
        std::function<QCoro::Task<std::optional<TeamSheetHoursSettings>>(TeamSheetHoursSettings)> standardHours;
        // (name, selectable days, selected days)
        std::function<QCoro::Task<std::optional<TeamSheetDaySet>>(QString, TeamSheetDaySet, TeamSheetDaySet)>
            trainingDays;
        std::function<QCoro::Task<std::optional<QList<ResourceLeavePeriod>>>(QString, QList<ResourceLeavePeriod>)>
            operativeLeave;
        TeamSheetStores stores;
    };

    // The body the page shows: a progress indicator until the projects first arrive, the failure
    // panel when a source the plan needs has failed, else the plan.
    enum class Body { loading, failed, plan };

    TeamSheetController(std::optional<QString> weekParameter, Services services, QObject *parent = nullptr);
    ~TeamSheetController() override;

    // Starts following the sources of `container`.
    void attach(state::ProviderContainer &container);

    QDate weekStart() const { return m_weekStart; }
    QString weekKey() const { return teamSheetWeekKey(m_weekStart); }
    void setWeek(const QDate &date);
    void moveWeek(int weeks);
    void showThisWeek();
    QCoro::Task<> chooseWeek();

    Body body() const;
    // The text of the failure panel; empty unless the body has failed.
    QString failureText() const;
    // The signed-in member is a company manager or administrator.
    bool isEditor() const;
    // An editor whose sources have all arrived: until then the controls stay disabled and the
    // operations do nothing, so a week read in part is never saved over the stored one.
    bool canEdit() const;
    // Every source the week is built from has its value (the download waits for it).
    bool sourcesArrived() const;

    QString workspaceId() const;
    bool saving() const { return m_savesRunning > 0; }
    bool publishing() const { return m_publishing; }
    bool preparingPdf() const { return m_preparingPdf; }
    bool hasPublication() const;
    QString publishLabel() const;

    const QList<MasterProgrammeProjectRow> &projectRows() const { return m_projectRows; }
    const QList<TeamSheetAssignment> &storedAssignments() const { return m_storedAssignments; }

    // What the week shows, worked out again whenever a source or the week changes.
    const QList<MasterProgrammeProjectRow> &weekProjects() const { return m_weekProjects; }
    const QList<WorkspaceMember> &allMembers() const { return m_allMembers; }
    const QList<WorkspaceMember> &availableOperatives() const { return m_available; }
    const QList<TeamSheetAssignment> &shownAssignments() const { return m_shown; }
    // Each listed project's labour allowance this week (trade -> people), by project id.
    const QMap<QString, QMap<QString, int>> &labourAllowances() const { return m_allowances; }
    QList<ResourceLeavePeriod> leave() const;
    TeamSheetHoursSettings hours() const;
    QList<TeamSheetOperative> operatives() const;
    // The list every operation starts from: the page's own last saved list of the week, else what
    // the week shows, else the stored week as it is.
    QList<TeamSheetAssignment> currentAssignments() const;
    // The people placed on a real project this week (site-manager rows aside).
    int placedOperativeCount() const;

    const TeamSheetPoolSettings &poolSettings() const { return m_pool; }
    bool showLabourKey() const { return m_showLabourKey; }
    void setShowLabourKey(bool shown);
    const QString &operativeSearch() const { return m_operativeSearch; }
    void setOperativeSearch(const QString &text);

    // Stores the week as `rows` less their leave days; the list is on screen at once and stays
    // there whatever the backend answers. True when it was stored.
    QCoro::Task<bool> save(QList<TeamSheetAssignment> rows);

    QCoro::Task<> addOperative(WorkspaceMember member, MasterProgrammeProjectRow project);
    QCoro::Task<> moveAssignmentToProject(TeamSheetAssignment assignment, MasterProgrammeProjectRow project);
    QCoro::Task<> removeAssignment(TeamSheetAssignment assignment);
    QCoro::Task<> toggleAssignmentDay(TeamSheetAssignment assignment, int day);
    QCoro::Task<> updateAssignmentWorkingHours(TeamSheetAssignment assignment, QString text);
    QCoro::Task<> updateAssignmentComments(TeamSheetAssignment assignment, QString text);

    void setWeekendAvailability(bool weekend);
    void setSplitWeek(bool split);
    void toggleProposedDay(int day);
    void setShift(const QString &shift);

    QCoro::Task<> allocateTraining(WorkspaceMember member, TeamSheetDaySet available, TeamSheetDaySet training);
    QCoro::Task<> updateUnplacedComments(WorkspaceMember member, QString text);

    QCoro::Task<> toggleSiteManagerDay(SiteManagerDisplay line, MasterProgrammeProjectRow project, int day);
    QCoro::Task<> updateSiteManagerWorkingHours(SiteManagerDisplay line, MasterProgrammeProjectRow project,
                                                QString text);
    QCoro::Task<> updateSiteManagerComments(SiteManagerDisplay line, MasterProgrammeProjectRow project, QString text);
    QCoro::Task<> moveSiteManagerToProject(QString managerName, MasterProgrammeProjectRow from,
                                           MasterProgrammeProjectRow target);

    QCoro::Task<> manageOperativeLeave(WorkspaceMember member);
    QCoro::Task<> manageOperatives();
    QCoro::Task<> manageStandardHours();
    QCoro::Task<> previewPdf();
    QCoro::Task<> publishWeek();

    // The PDF's records for the week as the page shows it.
    TeamSheetPdfDocument pdfDocument(const ProgrammeTitleDefaults &defaults) const;

Q_SIGNALS:
    void changed();

private:
    void followWorkspace(const std::optional<Workspace> &workspace);
    void followPublication();
    void refreshSources();
    void update();
    void followAllowances();
    void bindStores(state::ProviderContainer &container);
    void message(const QString &text) const;
    void setBusy(bool &flag, bool value);
    QCoro::Task<std::optional<QString>> currentWorkspaceId();
    QCoro::Task<> saveIfChanged(std::optional<QList<TeamSheetAssignment>> rows);
    QCoro::Task<> changeManagerRow(SiteManagerDisplay line, MasterProgrammeProjectRow project,
                                   TeamSheetManagerChange change);
    template<typename T>
    void keep(state::AsyncValue<T> &slot, const state::AsyncValue<T> &value);

    Services m_services;
    QPointer<state::ProviderContainer> m_container;
    std::shared_ptr<TeamSheetSaveQueue> m_saveQueue;
    QDate m_weekStart;
    int m_savesRunning = 0;
    bool m_publishing = false;
    bool m_preparingPdf = false;
    bool m_showLabourKey = true;
    TeamSheetPoolSettings m_pool;
    QString m_operativeSearch;

    state::AsyncValue<QList<MasterProgrammeProjectRow>> m_projects;
    state::AsyncValue<QList<WorkspaceMember>> m_staff;
    state::AsyncValue<QList<WorkspaceMember>> m_members;
    state::AsyncValue<QList<TeamSheetAssignment>> m_assignments;
    state::AsyncValue<QList<TeamSheetOperative>> m_operatives;
    state::AsyncValue<TeamSheetHoursSettings> m_hours;
    state::AsyncValue<QList<ResourceLeavePeriod>> m_leave;
    state::AsyncValue<std::optional<Workspace>> m_workspace;
    state::AsyncValue<std::optional<WorkspaceMember>> m_member;
    state::AsyncValue<std::optional<TeamPlanPublication>> m_publication;
    state::Subscription m_membersSubscription;
    state::Subscription m_publicationSubscription;
    QString m_followedWorkspace;
    bool m_followingMembers = false;

    QList<MasterProgrammeProjectRow> m_projectRows;
    QList<TeamSheetAssignment> m_storedAssignments;
    QList<MasterProgrammeProjectRow> m_weekProjects;
    QList<WorkspaceMember> m_allMembers;
    QList<WorkspaceMember> m_available;
    QList<TeamSheetAssignment> m_shown;
    QHash<QString, std::function<QMap<QString, int>(QDate)>> m_allowanceReaders;
    QHash<QString, state::Subscription> m_allowanceFollows;
    QMap<QString, QMap<QString, int>> m_allowances;
    bool m_followingAllowances = false;
    QString m_shownWeekKey;
    QString m_pendingWeekKey;
    std::optional<QList<TeamSheetAssignment>> m_pending;
};

} // namespace pellorin::team_plan
