#pragma once

#include "core/session/access_records.h"
#include "core/session/workspace.h"
#include "features/programme/data/team_plan_publication.h"
#include "features/programme/domain/master_programme_row.h"
#include "features/programme/domain/resource_cover_periods.h"
#include "features/programme/domain/team_sheet_assignment.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace pellorin {

namespace state {
class ProviderContainer;
}

// The team sheet's state without its widgets: the week shown, the sources it is built from, who may
// edit and whether editing is safe yet. The page owns one and its controls call it; tests drive it
// over a container of fakes.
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
    };

    // The body the page shows: a progress indicator until the projects first arrive, the failure
    // panel when a source the plan needs has failed, else the plan.
    enum class Body { loading, failed, plan };

    TeamSheetController(std::optional<QString> weekParameter, Services services, QObject *parent = nullptr);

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

    QString workspaceId() const;
    bool saving() const { return m_saving; }
    bool publishing() const { return m_publishing; }
    bool preparingPdf() const { return m_preparingPdf; }
    bool hasPublication() const;
    QString publishLabel() const;

    const QList<MasterProgrammeProjectRow> &projectRows() const { return m_projectRows; }
    const QList<TeamSheetAssignment> &storedAssignments() const { return m_storedAssignments; }

Q_SIGNALS:
    void changed();

private:
    void followWorkspace(const std::optional<Workspace> &workspace);
    void followPublication();
    void refreshSources();
    void update();
    template<typename T>
    void keep(state::AsyncValue<T> &slot, const state::AsyncValue<T> &value);

    Services m_services;
    QPointer<state::ProviderContainer> m_container;
    QDate m_weekStart;
    bool m_saving = false;
    bool m_publishing = false;
    bool m_preparingPdf = false;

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
};

} // namespace pellorin
