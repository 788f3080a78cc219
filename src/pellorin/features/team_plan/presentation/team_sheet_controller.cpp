/*
 * Keeps the state of one week of the team sheet and works out again what that week shows when a
 * followed source or the week changes. Listeners set up by attach() put each source's value in its
 * slot and run update(), which derives the shown rows, available people and labour allowances and
 * then emits changed(). Edits go the other way: save() puts its rows on screen as the pending list
 * first, then awaits the workspace and the save queue. attach() has to run before anything can be
 * stored, because it fills the empty store functions and creates that queue. Waits inside the
 * coroutines are followed by a check that the controller still exists before its members are
 * touched.
 */
#include "features/team_plan/presentation/team_sheet_controller.h"

#include "core/errors/app_error.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "model/members/data/permissions_providers.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/company/data/programme_defaults_providers.h"
#include "model/programme/data/team_sheet_providers.h"
#include "features/team_plan/domain/team_sheet_week.h"
#include "features/team_plan/domain/team_sheet_week_plan.h"
#include "features/team_plan/presentation/team_sheet_ports.h"
#include "features/team_plan/presentation/team_sheet_save_queue.h"
#include "model/projects/data/projects_providers.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include <QScopedValueRollback>
#include <QSet>

namespace pellorin::team_plan {

namespace {

// Whether a source has a value the plan may be built and saved from.
template<typename T>
bool arrived(const state::AsyncValue<T> &value) {
    // A value kept from an earlier read does not count once its source reports an error, so a
    // failed refresh makes the source "not arrived" again even though old rows are still held.
    return value.hasValue() && !value.hasError();
}

// The fallback hides the difference between loading, failed and truly empty, so code that is about
// to write must ask canEdit() and not judge by an empty list.
template<typename T>
T arrivedOr(const state::AsyncValue<T> &value, T fallback) {
    return arrived(value) ? value.value() : fallback;
}

// The store functions can outlive the container they were bound to; the QPointer turns null when
// it is destroyed, and the caller then gets an AppError in place of a dangling reference.
state::ProviderContainer &requireContainer(const QPointer<state::ProviderContainer> &container) {
    if (!container) {
        throw AppError(QStringLiteral("The Team Plan has closed."));
    }
    return *container;
}

// Parameters are taken by value because a coroutine keeps its own copies of them across the wait.
// The shared_ptr keeps the storage alive until the write ends, even if the container drops it
// meanwhile.
QCoro::Task<> storeTeamSheetWeek(std::shared_ptr<TeamSheetStorage> storage, QList<TeamSheetAssignment> rows,
                                 QDate monday, QString workspaceId) {
    co_await storage->saveTeamSheetWeek(std::move(rows), monday, std::move(workspaceId));
}

QCoro::Task<> storeTeamSheetOperatives(std::shared_ptr<TeamSheetStorage> storage, QList<TeamSheetOperative> people,
                                       QString workspaceId) {
    co_await storage->saveTeamSheetOperatives(std::move(people), std::move(workspaceId));
}

QCoro::Task<> storeTeamSheetHours(std::shared_ptr<TeamSheetStorage> storage, TeamSheetHoursSettings hours,
                                  QString workspaceId) {
    co_await storage->saveTeamSheetHoursSettings(std::move(hours), std::move(workspaceId));
}

QCoro::Task<> storeTeamSheetLeave(std::shared_ptr<ResourceLeaveStorage> storage, QList<ResourceLeavePeriod> periods,
                                  QString person, QString roleKey, QString workspaceId) {
    co_await storage->saveResourceLeavePeriods(std::move(periods), std::move(person), std::move(roleKey),
                                               std::move(workspaceId));
}

QCoro::Task<> storeTeamSheetCover(std::shared_ptr<SiteManagerCoverStorage> storage,
                                  QList<SiteManagerCoverPeriod> periods, QString projectId, QString workspaceId) {
    co_await storage->saveSiteManagerCoverPeriods(std::move(periods), std::move(projectId), std::move(workspaceId));
}

QCoro::Task<> storeTeamSheetSiteManager(std::shared_ptr<ProjectsRepository> repository, Project project, QString name,
                                        std::optional<QString> phone, std::optional<QString> email) {
    // Thrown inside the coroutine, so the caller meets this error when it awaits the task, not
    // when it makes the call.
    if (!repository) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    co_await repository->updateTeamContact(std::move(project), ProjectsRepository::TeamRole::siteManager, name,
                                           std::move(phone), std::move(email));
}

QCoro::Task<TeamPlanPublishResult> publishTeamSheetWeek(std::shared_ptr<TeamPlanPublications> publications,
                                                        QDate monday, QString workspaceId) {
    co_return co_await publications->publish(monday, std::move(workspaceId));
}

QCoro::Task<ProgrammeTitleDefaults> loadTeamSheetTitleDefaults(QPointer<state::ProviderContainer> container) {
    // The container is required again after the load, since it may be destroyed during the wait; a
    // reference taken before it could dangle.
    co_await state::notifierOf(requireContainer(container), programmeTitleDefaultsProvider).load();
    co_return requireContainer(container).read(programmeTitleDefaultsProvider);
}

} // namespace

TeamSheetController::TeamSheetController(std::optional<QString> weekParameter, Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services)) {
    // Filled in before the opening week is worked out on the next step, and relied on later by
    // showThisWeek(), which calls today() without testing it.
    if (!m_services.today) {
        m_services.today = []() { return QDate::currentDate(); };
    }
    // The address names the week once, when the page opens; later weeks are the user's choice.
    m_weekStart = teamSheetOpeningWeek(weekParameter, m_services.today());
}

TeamSheetController::~TeamSheetController() = default;

template<typename T>
void TeamSheetController::keep(state::AsyncValue<T> &slot, const state::AsyncValue<T> &value) {
    // The slot must hold the new value before update() runs, since update() reads the slots and
    // takes no argument.
    slot = value;
    update();
}

void TeamSheetController::attach(state::ProviderContainer &container) {
    // Set before any listener exists: followWorkspace() and followAllowances() do nothing useful
    // without the container, and a listener may reach them while attach() is still running.
    m_container = &container;
    bindStores(container);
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
            // Stored before followWorkspace(), which ends in followPublication(), and that reads
            // the workspace id back from this slot.
            m_workspace = value;
            // A workspace that is loading or failed without a value leaves the members already
            // followed in place; a value holding no workspace does switch, to an empty id.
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

// Fills only the functions the caller left empty, so supplied ones stay. Each looks up its
// provider when called, not now, so it uses whatever the container holds at that moment. As most
// of these lambdas are not coroutines, a closed container makes the call itself throw.
void TeamSheetController::bindStores(state::ProviderContainer &container) {
    const QPointer<state::ProviderContainer> scope(&container);
    TeamSheetStores &stores = m_services.stores;
    if (!stores.saveWeek) {
        stores.saveWeek = [scope](QList<TeamSheetAssignment> rows, QDate monday, QString workspaceId) {
            return storeTeamSheetWeek(requireContainer(scope).read(teamSheetStorageProvider), std::move(rows), monday,
                                      std::move(workspaceId));
        };
    }
    if (!stores.saveOperatives) {
        stores.saveOperatives = [scope](QList<TeamSheetOperative> people, QString workspaceId) {
            return storeTeamSheetOperatives(requireContainer(scope).read(teamSheetStorageProvider), std::move(people),
                                            std::move(workspaceId));
        };
    }
    if (!stores.saveHours) {
        stores.saveHours = [scope](TeamSheetHoursSettings hours, QString workspaceId) {
            return storeTeamSheetHours(requireContainer(scope).read(teamSheetStorageProvider), std::move(hours),
                                       std::move(workspaceId));
        };
    }
    if (!stores.saveLeave) {
        stores.saveLeave = [scope](QList<ResourceLeavePeriod> periods, QString person, QString roleKey,
                                   QString workspaceId) {
            return storeTeamSheetLeave(requireContainer(scope).read(resourceLeaveStorageProvider), std::move(periods),
                                       std::move(person), std::move(roleKey), std::move(workspaceId));
        };
    }
    if (!stores.saveCover) {
        stores.saveCover = [scope](QList<SiteManagerCoverPeriod> periods, QString projectId, QString workspaceId) {
            return storeTeamSheetCover(requireContainer(scope).read(siteManagerCoverStorageProvider),
                                       std::move(periods), std::move(projectId), std::move(workspaceId));
        };
    }
    if (!stores.setSiteManager) {
        stores.setSiteManager = [scope](Project project, QString name, std::optional<QString> phone,
                                        std::optional<QString> email) {
            return storeTeamSheetSiteManager(requireContainer(scope).read(projectsRepositoryProvider),
                                             std::move(project), std::move(name), std::move(phone), std::move(email));
        };
    }
    if (!stores.publish) {
        stores.publish = [scope](QDate monday, QString workspaceId) {
            return publishTeamSheetWeek(requireContainer(scope).read(teamPlanPublicationsProvider), monday,
                                        std::move(workspaceId));
        };
    }
    if (!stores.titleDefaults) {
        stores.titleDefaults = [scope]() { return loadTeamSheetTitleDefaults(scope); };
    }
    if (!stores.sharePdf) {
        stores.sharePdf = [scope](TeamSheetPdfDocument document) -> QCoro::Task<bool> {
            return requireContainer(scope).read(teamSheetPdfPort)(std::move(document));
        };
    }
    // Created last because it is handed saveWeek, which may be empty until the binding above has
    // run.
    m_saveQueue = std::make_shared<TeamSheetSaveQueue>(stores.saveWeek);
}

// Switches the member list to another workspace, and does nothing when the same id comes again, so
// a refreshed workspace record does not restart the subscription.
void TeamSheetController::followWorkspace(const std::optional<Workspace> &workspace) {
    const QString id = workspace ? workspace->id : QString();
    // The flag tells "never followed" from "followed with no workspace". Both have an empty id,
    // and without it a first answer of no workspace would return here and leave m_members in its
    // initial state.
    if (m_followingMembers && id == m_followedWorkspace) {
        return;
    }
    m_followingMembers = true;
    m_followedWorkspace = id;
    m_membersSubscription.close();
    // With no workspace there is nobody to wait for, so the empty list counts as arrived and does
    // not hold back sourcesArrived().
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
    // The old subscription is closed and its value dropped first, so the publication of the
    // previous week or workspace cannot decide publishLabel() for the new one.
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
    // A refresh pulse that comes during a save is dropped, not postponed; the next pulse reloads
    // the sources.
    if (!m_container || saving()) {
        return;
    }
    // When no routeIsCurrent function was given, the page counts as being on screen.
    if (m_services.routeIsCurrent && !m_services.routeIsCurrent()) {
        return;
    }
    m_container->invalidate(companyTeamPlanProjectsProvider);
    m_container->invalidate(companyTeamSheetWorkspaceStateProvider);
    m_container->invalidate(companyStaffMembersProvider);
    m_container->invalidate(companyResourceLeaveProvider);
}

void TeamSheetController::update() {
    // Projects are kept through a failed refresh, unlike the other sources here, which fall back
    // to empty lists. This matches failureText(), which lets old project rows stay on screen.
    m_projectRows = m_projects.hasValue() ? m_projects.value() : QList<MasterProgrammeProjectRow>();
    m_storedAssignments = arrivedOr(m_assignments, QList<TeamSheetAssignment>());
    m_weekProjects = teamSheetProjectsForWeek(m_projectRows, m_weekStart);
    m_allMembers = arrivedOr(m_staff, QList<WorkspaceMember>());
    // Custom operatives have to join the staff before the next step, which picks the available
    // people from the combined list.
    m_allMembers << team_plan::customOperativeMembers(operatives(), workspaceId());
    m_available = team_plan::availableTeamSheetOperatives(m_allMembers, m_weekProjects, m_weekStart);
    QStringList projectIds;
    for (const MasterProgrammeProjectRow &row : m_weekProjects) {
        projectIds << row.project.id;
    }
    std::optional<QList<TeamSheetAssignment>> pending;
    // The pending list outlasts its save: it is used until setWeek() clears it or another save()
    // replaces it, so rows whose save failed stay on screen too.
    if (m_pendingWeekKey == weekKey()) {
        pending = m_pending;
    }
    m_shown = teamSheetShownAssignments(m_storedAssignments, pending, projectIds, m_available, leave(), m_weekStart);
    // Records which week m_shown belongs to, so currentAssignments() can tell whether it may start
    // from it.
    m_shownWeekKey = weekKey();
    // Runs before the figures are read, so that readers arriving during the call are already in
    // the map for the loop below.
    followAllowances();
    m_allowances.clear();
    for (const QString &id : projectIds) {
        const auto reader = m_allowanceReaders.constFind(id);
        // A project without a reader still gets an entry, an empty one, so each listed project has
        // a key in m_allowances.
        m_allowances.insert(id,
                            reader != m_allowanceReaders.constEnd() ? (*reader)(m_weekStart) : QMap<QString, int>());
    }
    Q_EMIT changed();
}

// Brings the allowance subscriptions into line with the projects of the week: those no longer
// listed are closed, new ones are started, and the rest are left running. If A and B are followed
// and the new week lists B and C, A is closed, B is untouched and C is started.
void TeamSheetController::followAllowances() {
    if (!m_container) {
        return;
    }
    QSet<QString> listed;
    for (const MasterProgrammeProjectRow &row : m_weekProjects) {
        listed.insert(row.project.id);
    }
    for (auto it = m_allowanceFollows.begin(); it != m_allowanceFollows.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        it->close();
        m_allowanceReaders.remove(it.key());
        // erase() hands back the next entry, which is why the loop header does not advance the
        // iterator itself.
        it = m_allowanceFollows.erase(it);
    }
    TeamSheetLabourAllowances follow;
    try {
        follow = m_container->read(teamSheetLabourAllowancesPort);
    } catch (const UnboundPortError &) {
        return; // a container without labour models: every project counts as blank
    }
    // Tells the callback below that update() will read the figures itself. The rollback restores
    // the flag even if a follow throws; left set, it would stop later readers from refreshing
    // their figures.
    const QScopedValueRollback following(m_followingAllowances, true);
    for (const QString &id : listed) {
        if (m_allowanceFollows.contains(id)) {
            continue;
        }
        // Marked first: the first reader may arrive at once, and must not start a second follow.
        m_allowanceFollows.insert(id, state::Subscription());
        // In an assignment the right side is evaluated first, so the hash entry is looked up after
        // follow() returns and stays valid even if the call changed the hash.
        m_allowanceFollows[id] = follow(*m_container, this, id, [this, id](TeamSheetAllowanceReader reader) {
            m_allowanceReaders.insert(id, std::move(reader));
            // A reader arriving while the week is worked out is taken up by that; a later one
            // changes only its project's figures.
            if (!m_followingAllowances && m_allowanceFollows.contains(id)) {
                // The week is read when the reader arrives, not when the follow began, so the
                // figures belong to the week now selected.
                m_allowances.insert(id, m_allowanceReaders.value(id)(m_weekStart));
                Q_EMIT changed();
            }
        });
    }
}

QList<ResourceLeavePeriod> TeamSheetController::leave() const {
    return arrivedOr(m_leave, QList<ResourceLeavePeriod>());
}

// Hours are not among the sources sourcesArrived() checks, so hours that are late or failed give
// the default settings and do not block editing.
TeamSheetHoursSettings TeamSheetController::hours() const { return arrivedOr(m_hours, TeamSheetHoursSettings()); }

QList<TeamSheetOperative> TeamSheetController::operatives() const {
    return arrivedOr(m_operatives, QList<TeamSheetOperative>());
}

QList<TeamSheetAssignment> TeamSheetController::currentAssignments() const {
    // Pending rows come first so that a second edit made while the first is still being stored
    // builds on it; starting from the stored week would lose the first edit.
    if (m_pendingWeekKey == weekKey() && m_pending) {
        return *m_pending;
    }
    if (m_shownWeekKey == weekKey()) {
        return m_shown;
    }
    return teamSheetStoredWeek(m_storedAssignments, m_weekStart);
}

int TeamSheetController::placedOperativeCount() const {
    // Collects ids in a set, so someone with rows on three projects counts once.
    QSet<QString> people;
    for (const TeamSheetAssignment &row : m_shown) {
        if (!isSiteManagerSchedule(row)) {
            people.insert(row.operativeId);
        }
    }
    return int(people.size());
}

void TeamSheetController::setShowLabourKey(bool shown) {
    // Neither this nor the search text feeds the derived lists, so the signal is enough and
    // update() is not run.
    m_showLabourKey = shown;
    Q_EMIT changed();
}

void TeamSheetController::setOperativeSearch(const QString &text) {
    m_operativeSearch = text;
    Q_EMIT changed();
}

void TeamSheetController::setWeek(const QDate &date) {
    // Callers pass any date, today's included, so it goes through teamSheetWeekMovedBy() with a
    // move of 0 before it becomes m_weekStart. It must be set before followPublication(), which
    // builds its key from it.
    m_weekStart = teamSheetWeekMovedBy(date, 0);
    // Dropping the pending list takes effect even when the same week is chosen again, and the week
    // is then built from the stored rows. A save already running is not cancelled; it holds its
    // own rows and date.
    m_pendingWeekKey.clear();
    m_pending.reset();
    m_shownWeekKey.clear();
    m_shown.clear();
    followPublication();
    update();
}

void TeamSheetController::moveWeek(int weeks) { setWeek(teamSheetWeekMovedBy(m_weekStart, weeks)); }

void TeamSheetController::showThisWeek() { setWeek(m_services.today()); }

QCoro::Task<> TeamSheetController::chooseWeek() {
    if (!m_services.pickWeek) {
        co_return;
    }
    QPointer<TeamSheetController> self(this);
    const std::optional<QDate> chosen = co_await m_services.pickWeek(m_weekStart);
    // The controller may be destroyed while the picker is open, so self is tested before setWeek()
    // is called.
    if (!self || !chosen) {
        co_return;
    }
    setWeek(*chosen);
}

TeamSheetController::Body TeamSheetController::body() const {
    // Failure is tested before the projects, so an error in the leave periods, for example,
    // replaces the plan even when the project rows are there.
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
    // The table is built in full before the loop, so errorMessage() is also called on sources that
    // have no error. The first failed source in this order gives the text. Hours and publication
    // are left out, so their errors do not replace the plan.
    const std::initializer_list<std::pair<bool, QString>> others{
        {m_staff.hasError(), m_staff.errorMessage()},
        {m_members.hasError(), m_members.errorMessage()},
        {m_assignments.hasError(), m_assignments.errorMessage()},
        {m_operatives.hasError(), m_operatives.errorMessage()},
        {m_leave.hasError(), m_leave.errorMessage()},
    };
    for (const auto &[failed, message] : others) {
        if (failed) {
            return prefix + message;
        }
    }
    return {};
}

// An unknown member counts as no editor, so editing stays off until the member has been read.
bool TeamSheetController::isEditor() const { return m_member.hasValue() && isTeamSheetEditor(m_member.value()); }

bool TeamSheetController::sourcesArrived() const {
    // Stricter than failureText() about projects: after a failed refresh the old rows remain on
    // screen, but arrived(m_projects) is false, so canEdit() turns false until a read succeeds.
    return arrived(m_assignments) && arrived(m_staff) && arrived(m_members) && arrived(m_operatives) &&
           arrived(m_leave) && arrived(m_projects);
}

bool TeamSheetController::canEdit() const { return isEditor() && sourcesArrived(); }

// Empty both while the workspace is loading and when there is none; followPublication() takes an
// empty id as a reason to follow nothing.
QString TeamSheetController::workspaceId() const {
    if (m_workspace.hasValue() && m_workspace.value()) {
        return m_workspace.value()->id;
    }
    return {};
}

bool TeamSheetController::hasPublication() const {
    // Two separate questions: whether the read has a value, and whether that value holds a
    // publication. A week read as unpublished passes the first and fails the second.
    return m_publication.hasValue() && m_publication.value().has_value();
}

QString TeamSheetController::publishLabel() const {
    if (m_publishing) {
        return QStringLiteral("Publishing…");
    }
    return hasPublication() ? QStringLiteral("Publish update") : QStringLiteral("Publish Team Plan");
}

void TeamSheetController::message(const QString &text) const {
    if (m_services.showMessage) {
        m_services.showMessage(text);
    }
}

void TeamSheetController::setBusy(bool &flag, bool value) {
    // Changed before the signal, so a slot reading the flag sees the new state.
    flag = value;
    Q_EMIT changed();
}

// Awaits the workspace instead of reading m_workspace, so a save begun before it arrives waits for
// it. A closed container, a failed read and an empty id all give nullopt. Past the wait only local
// variables are used, so this part is sound even if the controller is gone.
QCoro::Task<std::optional<QString>> TeamSheetController::currentWorkspaceId() {
    const QPointer<state::ProviderContainer> container = m_container;
    if (!container) {
        co_return std::nullopt;
    }
    const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
    std::optional<Workspace> workspace;
    try {
        workspace = co_await container->future(active);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!workspace || workspace->id.isEmpty()) {
        co_return std::nullopt;
    }
    co_return workspace->id;
}

QCoro::Task<bool> TeamSheetController::save(QList<TeamSheetAssignment> rows) {
    const QPointer<TeamSheetController> self(this);
    const QList<TeamSheetAssignment> stored = teamSheetWithoutLeaveDays(rows, leave(), m_weekStart);
    // Copied now because the user may move to another week during the waits below; reading
    // m_weekStart later could store these rows under the wrong week.
    const QDate monday = m_weekStart;
    m_pendingWeekKey = teamSheetWeekKey(monday);
    m_pending = stored;
    // A count and not a flag, because saves can overlap: with two running it is 2, and when the
    // first ends it is 1, so saving() stays true until the second ends.
    ++m_savesRunning;
    // Puts the pending rows on screen and lets listeners see saving() before the first wait.
    update();
    const std::optional<QString> workspace = co_await currentWorkspaceId();
    if (!self) {
        co_return false;
    }
    if (!workspace || !m_saveQueue) {
        --m_savesRunning;
        Q_EMIT changed();
        co_return false;
    }
    // A local shared_ptr keeps the queue alive through the wait even if the controller, and
    // m_saveQueue with it, is destroyed.
    const std::shared_ptr<TeamSheetSaveQueue> queue = m_saveQueue;
    const std::optional<QString> failure = co_await queue->store(stored, monday, *workspace);
    // False here means the controller has gone, not that the write failed; the rows may well have
    // been stored.
    if (!self) {
        co_return false;
    }
    --m_savesRunning;
    // The queue answers with the error text, or with nothing when the week was stored.
    if (failure) {
        message(QStringLiteral("The Team Plan could not be saved. ") + *failure);
    }
    Q_EMIT changed();
    co_return !failure;
}

TeamSheetPdfDocument TeamSheetController::pdfDocument(const ProgrammeTitleDefaults &defaults) const {
    TeamSheetPdfDocument document;
    document.logoBytes = defaults.companyLogoBytes();
    document.companyName = defaults.companyName;
    document.dayHours = hours().dayHours;
    document.nightHours = hours().nightHours;
    document.weekStart = m_weekStart;
    const QString training = QString::fromLatin1(team_plan::trainingProjectId);
    const QString sick = QString::fromLatin1(team_plan::sickLeaveProjectId);
    QList<TeamSheetAssignment> counted;
    for (const TeamSheetAssignment &row : m_shown) {
        // Site-manager, training and sick-leave rows are kept out of the list the allocation
        // counts come from. Someone with rows on two projects and one for training has two rows in
        // it.
        if (!isSiteManagerSchedule(row) && row.projectId != training && row.projectId != sick) {
            counted << row;
        }
    }
    for (const MasterProgrammeProjectRow &row : m_weekProjects) {
        TeamSheetPdfProject project;
        project.projectName = row.project.projectName;
        project.jobNumber = row.project.jobNumber.value_or(QString());
        project.siteAddress = row.project.siteAddress.value_or(QString());
        for (const SiteManagerDisplay &line : team_plan::siteManagerLines(row, m_allMembers, m_weekStart)) {
            TeamSheetPdfOperative manager;
            manager.name = line.label;
            manager.trade = QStringLiteral("Site Manager");
            // A manager with no schedule row in the shown week is printed as working the weekdays;
            // a row, when found, replaces both the day and the night days.
            manager.days = TeamSheetDaySet::weekdays();
            const qsizetype index =
                teamSheetRowIndex(m_shown, row.project.id, siteManagerScheduleId(row.project.id, line.name));
            if (index >= 0) {
                manager.days = m_shown.at(index).days;
                manager.nightDays = m_shown.at(index).nightDays;
            }
            project.siteManagers << manager;
        }
        for (const TeamSheetAssignment &assignment : m_shown) {
            // Site-manager rows were already turned into manager lines above; without this test
            // they would be printed a second time among the operatives.
            if (assignment.projectId != row.project.id || isSiteManagerSchedule(assignment)) {
                continue;
            }
            project.operatives << TeamSheetPdfOperative{assignment.operativeName, assignment.jobDescription,
                                                        assignment.days, assignment.nightDays,
                                                        teamSheetAllocationCountsFor(counted, assignment.operativeId)};
        }
        document.projects << project;
    }
    // Takes the full shown list, not the counted one, so training and sick-leave rows are
    // available to it.
    document.unplaced = team_plan::teamSheetUnplacedPdfRows(m_shown, leave(), m_available, m_weekStart);
    return document;
}

} // namespace pellorin::team_plan
