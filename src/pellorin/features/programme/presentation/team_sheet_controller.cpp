/*
 * Gathers the latest state of several providers and derives from it which week is shown, what the
 * body displays and whether editing is allowed. attach() subscribes to the sources; a new value
 * goes into its slot, update() rebuilds the derived lists, and changed() tells listeners to read
 * the getters again. The member list follows the workspace and the publication follows both
 * workspace and week, so those subscriptions are reopened when their keys change. Construct first,
 * then attach.
 */
#include "features/programme/presentation/team_sheet_controller.h"

#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "features/permissions/data/permissions_providers.h"
#include "features/programme/data/company_programme_providers.h"
#include "features/programme/data/company_staff_provider.h"
#include "features/programme/data/master_programme_data_providers.h"
#include "features/programme/data/team_sheet_providers.h"
#include "features/programme/domain/team_sheet_week.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

namespace pellorin {

namespace {

// Whether a source has a value the plan may be built and saved from.
template<typename T>
bool arrived(const state::AsyncValue<T> &value) {
    // Old data kept after a failed refresh does not count, so it can be held without being edited.
    return value.hasValue() && !value.hasError();
}

} // namespace

// The fallback clock has to be in place before the opening week is worked out, since that call
// reads it.
TeamSheetController::TeamSheetController(std::optional<QString> weekParameter, Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)) {
    if (!m_services.today) {
        m_services.today = []() { return QDate::currentDate(); };
    }
    // The address names the week once, when the page opens; later weeks are the user's choice.
    m_weekStart = teamSheetOpeningWeek(weekParameter, m_services.today());
}

template<typename T>
void TeamSheetController::keep(state::AsyncValue<T> &slot, const state::AsyncValue<T> &value) {
    slot = value;
    update();
}

void TeamSheetController::attach(state::ProviderContainer &container) {
    m_container = &container;
    container.listen(
        companyTeamPlanProjectsProvider, this,
        [this](const state::AsyncValue<QList<MasterProgrammeProjectRow>> &value) { keep(m_projects, value); }, true);
    container.listen(
        companyStaffMembersProvider, this,
        [this](const state::AsyncValue<QList<WorkspaceMember>> &value) { keep(m_staff, value); }, true);
    container.listen(
        companyTeamSheetAssignmentsProvider, this,
        [this](const state::AsyncValue<QList<TeamSheetAssignment>> &value) { keep(m_assignments, value); }, true);
    container.listen(
        companyTeamSheetOperativesProvider, this,
        [this](const state::AsyncValue<QList<TeamSheetOperative>> &value) { keep(m_operatives, value); }, true);
    container.listen(
        companyTeamSheetHoursProvider, this,
        [this](const state::AsyncValue<TeamSheetHoursSettings> &value) { keep(m_hours, value); }, true);
    container.listen(
        companyResourceLeaveProvider, this,
        [this](const state::AsyncValue<QList<ResourceLeavePeriod>> &value) { keep(m_leave, value); }, true);
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &value) { keep(m_member, value); }, true);
    container.listen(
        activeWorkspaceProvider, this,
        [this](const state::AsyncValue<std::optional<Workspace>> &value) {
            // Stored before followWorkspace(), which reaches workspaceId() through
            // followPublication() and would otherwise look up the publication under the previous
            // workspace. A state without a value leaves the subscriptions alone; a value of no
            // workspace closes them.
            m_workspace = value;
            if (value.hasValue()) {
                followWorkspace(value.value());
            }
            update();
        },
        true);
    container.listen(
        manualRefreshPulseProvider, this, [this](const int &) { refreshSources(); }, false);
    followPublication();
}

void TeamSheetController::followWorkspace(const std::optional<Workspace> &workspace) {
    const QString id = workspace ? workspace->id : QString();
    // The followed id starts empty, and no workspace also gives an empty id, so the flag is what
    // lets a first call without a workspace through to give m_members its empty list. A repeated
    // id keeps the running subscription.
    if (m_followingMembers && id == m_followedWorkspace) {
        return;
    }
    m_followingMembers = true;
    m_followedWorkspace = id;
    m_membersSubscription.close();
    m_members = state::AsyncValue<QList<WorkspaceMember>>::data({});
    // The staff list reads a failed member read as nobody; the member list itself fails, and that
    // failure must stop the page from saving a week whose people seem to have gone.
    if (m_container && !id.isEmpty()) {
        m_membersSubscription = m_container->listen(
            workspaceMembersProvider(id), this,
            [this](const state::AsyncValue<QList<WorkspaceMember>> &value) { keep(m_members, value); }, true);
    }
    followPublication();
}

void TeamSheetController::followPublication() {
    // Closed before the reset so that a late answer for the previous week or workspace cannot be
    // stored as this one's. Clearing the slot keeps publishLabel() from offering an update because
    // of another week's publication.
    m_publicationSubscription.close();
    m_publication = state::AsyncValue<std::optional<TeamPlanPublication>>::data(std::nullopt);
    const QString workspace = workspaceId();
    if (!m_container || workspace.isEmpty()) {
        return;
    }
    m_publicationSubscription = m_container->listen(
        teamPlanPublicationProvider(TeamPlanPublicationKey{weekKey(), workspace}), this,
        [this](const state::AsyncValue<std::optional<TeamPlanPublication>> &value) { keep(m_publication, value); },
        true);
}

void TeamSheetController::refreshSources() {
    // A pulse that arrives during a save, or while another route is shown, is dropped and not
    // queued. With no routeIsCurrent service the page counts as current.
    if (!m_container || m_saving) {
        return;
    }
    if (m_services.routeIsCurrent && !m_services.routeIsCurrent()) {
        return;
    }
    m_container->invalidate(companyTeamPlanProjectsProvider);
    m_container->invalidate(companyTeamSheetWorkspaceStateProvider);
    m_container->invalidate(companyStaffMembersProvider);
    m_container->invalidate(companyResourceLeaveProvider);
}

void TeamSheetController::update() {
    // The two lists treat a failed refresh differently: project rows that are still held stay on
    // screen, while assignments are emptied as soon as their source has an error.
    m_projectRows = m_projects.hasValue() ? m_projects.value() : QList<MasterProgrammeProjectRow>();
    m_storedAssignments = arrived(m_assignments) ? m_assignments.value() : QList<TeamSheetAssignment>();
    Q_EMIT changed();
}

void TeamSheetController::setWeek(const QDate &date) {
    // Accepts any day, as moving by zero weeks reduces the date to the start of its week.
    // m_weekStart must change before followPublication(), which builds its key from it.
    const QDate monday = teamSheetWeekMovedBy(date, 0);
    m_weekStart = monday;
    followPublication();
    update();
}

void TeamSheetController::moveWeek(int weeks) { setWeek(teamSheetWeekMovedBy(m_weekStart, weeks)); }

void TeamSheetController::showThisWeek() { setWeek(m_services.today()); }

QCoro::Task<> TeamSheetController::chooseWeek() {
    if (!m_services.pickWeek) {
        co_return;
    }
    // The controller can be destroyed while the picker is open, so after the await this guard is
    // checked before any member is touched.
    QPointer<TeamSheetController> self(this);
    const std::optional<QDate> chosen = co_await m_services.pickWeek(m_weekStart);
    if (!self || !chosen) {
        co_return;
    }
    setWeek(*chosen);
}

TeamSheetController::Body TeamSheetController::body() const {
    // Failure is asked first, so a failed leave source shows the panel even when the projects have
    // arrived. An empty text means no failure, and the prefix keeps a blank error message from
    // looking like one.
    if (!failureText().isEmpty()) {
        return Body::failed;
    }
    return m_projects.hasValue() ? Body::plan : Body::loading;
}

QString TeamSheetController::failureText() const {
    const QString prefix = QStringLiteral("The Team Plan could not be loaded. ");
    // A refresh that fails with rows on screen keeps them; a failure before any rows shows the panel.
    if (m_projects.hasError() && !m_projects.hasValue()) {
        return prefix + m_projects.errorMessage();
    }
    const std::initializer_list<std::pair<bool, QString>> others{
        {m_staff.hasError(), m_staff.errorMessage()},
        {m_members.hasError(), m_members.errorMessage()},
        {m_assignments.hasError(), m_assignments.errorMessage()},
        {m_operatives.hasError(), m_operatives.errorMessage()},
        {m_leave.hasError(), m_leave.errorMessage()},
    };
    // The first failed entry wins: if staff and leave both fail, the staff message is shown.
    // Unlike projects, these count as failed even when an older value is still held.
    for (const auto &[failed, message] : others) {
        if (failed) {
            return prefix + message;
        }
    }
    return {};
}

bool TeamSheetController::isEditor() const { return m_member.hasValue() && isTeamSheetEditor(m_member.value()); }

bool TeamSheetController::canEdit() const {
    // Stricter than body(): if a project refresh fails while rows are held, the plan stays visible
    // but arrived(m_projects) is false and editing stops.
    return isEditor() && arrived(m_assignments) && arrived(m_staff) && arrived(m_members) && arrived(m_operatives) &&
           arrived(m_leave) && arrived(m_projects);
}

QString TeamSheetController::workspaceId() const {
    if (m_workspace.hasValue() && m_workspace.value()) {
        return m_workspace.value()->id;
    }
    return {};
}

bool TeamSheetController::hasPublication() const {
    return m_publication.hasValue() && m_publication.value().has_value();
}

QString TeamSheetController::publishLabel() const {
    if (m_publishing) {
        return QStringLiteral("Publishing…");
    }
    return hasPublication() ? QStringLiteral("Publish update") : QStringLiteral("Publish Team Plan");
}

} // namespace pellorin
