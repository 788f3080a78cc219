#pragma once

#include "model/records/data/action_log_access_provider.h"
#include "features/action_log/data/action_document_cache.h"
#include "features/action_log/data/action_log_remote.h"
#include "features/action_log/data/action_log_writer.h"
#include "features/action_log/data/action_read_memo.h"
#include "features/action_log/domain/action_groups.h"
#include "features/action_log/domain/action_log_types.h"
#include "features/action_log/domain/action_project_summary.h"
#include "features/action_log/domain/meeting_actions.h"
#include "core/session/auth_state.h"
#include "core/session/current_member.h"
#include "model/projects/data/project_data_providers.h"
#include "model/projects/data/projects_providers.h"
#include "model/commercial/data/commercial_providers.h"
#include "model/preconstruction/data/preconstruction_providers.h"
#include "model/records/data/design_providers.h"
#include "model/records/data/project_action_items_providers.h"
#include "core/session/active_workspace.h"

#include "state/change_notice.h"
#include "state/future_provider.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

namespace pellorin::action_log {

// Moved on by the log page's manual refresh: every reader of the log's rows reads them again (those
// built on them follow when what they read differs).
inline const state::StateProvider<quint64> actionLogRefreshProvider{
    [](state::Ref &) -> quint64 { return 0; }, state::Lifetime::KeepAlive, QStringLiteral("actionLogRefreshProvider")};

// Told by the log's writer after it patches a formal notice in its project's delay document, by the
// project's id; the log's readers of the notices watch it.
inline const state::ChangeNotice formalNoticesChanged{QStringLiteral("formalNoticesChanged")};

// The action log's backend calls: the app's client, unless a test puts another in its place.
inline const state::Provider<std::shared_ptr<ActionLogRemote>> actionLogRemoteProvider{
    [](state::Ref &ref) -> std::shared_ptr<ActionLogRemote> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        return client ? std::make_shared<ClientActionLogRemote>(*client) : nullptr;
    },
    state::Lifetime::KeepAlive, QStringLiteral("actionLogRemoteProvider")};

// What the log's gatherings take as now.
inline const state::Provider<std::function<QDateTime()>> actionLogClockProvider{
    [](state::Ref &) { return std::function<QDateTime()>([] { return QDateTime::currentDateTime(); }); },
    state::Lifetime::KeepAlive, QStringLiteral("actionLogClockProvider")};

// Keeps the decoded documents of the portfolio batches while their texts stay the same.
inline const state::Provider<std::shared_ptr<ActionDocumentCache>> actionDocumentCacheProvider{
    [](state::Ref &) { return std::make_shared<ActionDocumentCache>(); }, state::Lifetime::KeepAlive,
    QStringLiteral("actionDocumentCacheProvider")};

// The portfolio's last reads, as read and as records, kept while a batch that uses them lives: the
// rows of a large portfolio run to tens of megabytes.
inline const state::Provider<std::shared_ptr<ActionReadMemo>> actionReadMemoProvider{
    [](state::Ref &) { return std::make_shared<ActionReadMemo>(); }, state::Lifetime::AutoDispose,
    QStringLiteral("actionReadMemoProvider")};

// A project as the key of its summary: equal when every field is equal.
struct ActionSummaryProject {
    Project project;
    bool operator==(const ActionSummaryProject &other) const;
};
size_t qHash(const ActionSummaryProject &key, size_t seed = 0);

// Each project's financial statement variations by source record id.
using PortfolioStatementVariations = QHash<QString, StatementVariationsBySource>;
// The tenders of the portfolio by project id: a tender under both its planning and its won project.
using PortfolioTendersByProject = QHash<QString, QList<ActionTenderRow>>;

// What a project's own log reads of the project, as read now.
struct ProjectActionSources {
    Project project;              // its row, else the project as the log listed it
    bool tenderWorkspace = false; // its row says it is a tender workspace
    QList<ProjectActionItem> records;
    std::optional<QJsonObject> programme;              // the programme document, when stored and readable
    QList<ProgrammeTask> taskRows;                     // read only for a live project without a programme document
    QList<ActionDocumentRow> delays;                   // the delay register
    QList<DesignHistoryRow> history;                   // its design records' changes of the last fourteen days
    std::optional<StoredCommercialDocument> statement; // the financial statement; none without commercial access
    QList<ActionTenderRow> tenders;                    // with margins; none without commercial access
};

namespace detail {
QCoro::Task<QList<Project>> workspacePortfolio(state::Ref &ref);
QCoro::Task<QSet<QString>> tenderWorkspaceIds(state::Ref &ref);
QCoro::Task<QList<Project>> designPortfolio(state::Ref &ref);
QCoro::Task<PortfolioRecordsByProject> recordsBatch(state::Ref &ref);
QCoro::Task<PortfolioTasksByProject> programmeTasksBatch(state::Ref &ref);
QCoro::Task<PortfolioDocumentsByProject> programmesBatch(state::Ref &ref);
QCoro::Task<PortfolioDocumentsByProject> delaysBatch(state::Ref &ref);
QCoro::Task<PortfolioDocumentsByProject> statementsBatch(state::Ref &ref);
QCoro::Task<PortfolioTendersByProject> tendersBatch(state::Ref &ref);
QCoro::Task<PortfolioStatementVariations> statementVariations(state::Ref &ref);
QCoro::Task<QList<ProjectActionItem>> meetingActions(state::Ref &ref, QString projectId);
QCoro::Task<bool> meetingActionEdit(state::Ref &ref, QString projectId);
QCoro::Task<ActionMemberNames> memberNames(state::Ref &ref);
QCoro::Task<QList<LeadMeetingAction>> leadActions(state::Ref &ref);
QCoro::Task<bool> leadEdit(state::Ref &ref, QString workspaceId);
QCoro::Task<QHash<QString, QString>> tenderPhases(state::Ref &ref);
QCoro::Task<QHash<QString, ActionClosure>> workspaceClosures(state::Ref &ref);
QCoro::Task<QList<ProgrammeTask>> programmeTasks(state::Ref &ref, QString projectId);
QCoro::Task<QList<ProjectActionItem>> noticeActions(state::Ref &ref, QString projectId);
QCoro::Task<ActionProjectSummary> projectSummary(state::Ref &ref, Project project);
QCoro::Task<QList<DesignActionGroup>> globalGroups(state::Ref &ref);
QCoro::Task<Project> logProject(state::Ref &ref, QString projectId);
QCoro::Task<ProjectActionSources> projectSources(state::Ref &ref, QString projectId);
QCoro::Task<QList<DesignActionGroup>> projectGroups(state::Ref &ref, QString projectId);
// Reads `provider` again on every refresh pulse unless a read is under way, and after every
// record write.
void followPulse(state::Ref &ref, const state::FutureProviderFamily<ProjectActionSources, QString> &family,
                 const QString &projectId, std::shared_ptr<bool> reading);
} // namespace detail

// Every project of the active workspace, by name.
inline const state::FutureProvider<QList<Project>> workspaceActionPortfolioProvider{
    [](state::Ref &ref) { return detail::workspacePortfolio(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("workspaceActionPortfolioProvider")};

// The ids of the workspace's tender workspaces.
inline const state::FutureProvider<QSet<QString>> preconstructionActionProjectIdsProvider{
    [](state::Ref &ref) { return detail::tenderWorkspaceIds(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("preconstructionActionProjectIdsProvider")};

// The projects of the log: all for a company administrator; a manager's visible projects and every
// tender workspace; none without log access.
inline const state::FutureProvider<QList<Project>> designPortfolioProjectsProvider{
    [](state::Ref &ref) { return detail::designPortfolio(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("designPortfolioProjectsProvider")};

// The portfolio's rows of one table each, read 100 projects at a time and again on every refresh
// pulse (a pulse that reads the same rows changes nothing). The commercial ones are empty without
// commercial access; the records are read again after every record write.
inline const state::FutureProvider<PortfolioRecordsByProject> portfolioRecordsBatchProvider{
    [](state::Ref &ref) { return detail::recordsBatch(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("portfolioRecordsBatchProvider")};
inline const state::FutureProvider<PortfolioTasksByProject> portfolioProgrammeTasksBatchProvider{
    [](state::Ref &ref) { return detail::programmeTasksBatch(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("portfolioProgrammeTasksBatchProvider")};
inline const state::FutureProvider<PortfolioDocumentsByProject> portfolioProgrammesBatchProvider{
    [](state::Ref &ref) { return detail::programmesBatch(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("portfolioProgrammesBatchProvider")};
inline const state::FutureProvider<PortfolioDocumentsByProject> portfolioDelaysBatchProvider{
    [](state::Ref &ref) { return detail::delaysBatch(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("portfolioDelaysBatchProvider")};
inline const state::FutureProvider<PortfolioDocumentsByProject> portfolioStatementsBatchProvider{
    [](state::Ref &ref) { return detail::statementsBatch(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("portfolioStatementsBatchProvider")};
inline const state::FutureProvider<PortfolioTendersByProject> portfolioTendersBatchProvider{
    [](state::Ref &ref) { return detail::tendersBatch(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("portfolioTendersBatchProvider")};

// The statement batch's variations indexed by source record once for every project, the
// statements read side by side: each holds hundreds of variations.
inline const state::FutureProvider<PortfolioStatementVariations> portfolioStatementVariationsProvider{
    [](state::Ref &ref) { return detail::statementVariations(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("portfolioStatementVariationsProvider")};

// A project's meeting actions, taken from the portfolio's record batch.
inline const state::FutureProviderFamily<QList<ProjectActionItem>, QString> projectMeetingActionsProvider{
    [](state::Ref &ref, QString projectId) { return detail::meetingActions(ref, projectId); },
    state::Lifetime::AutoDispose, QStringLiteral("projectMeetingActionsProvider")};

// The log page's guarded writes to other features' stores; none without a backend. Each tells the
// readers of what it wrote.
inline const state::Provider<std::shared_ptr<ActionLogWriter>> actionLogWriterProvider{
    [](state::Ref &ref) -> std::shared_ptr<ActionLogWriter> {
        backend::BackendClient *client = ref.watch(backendClientProvider);
        if (!client) {
            return nullptr;
        }
        ActionLogWriterReaders readers;
        readers.records = recordsChanged.notifier(ref);
        readers.leads = preconstructionChanged.notifier(ref);
        readers.projects = projectsChanged.notifier(ref);
        readers.notices = formalNoticesChanged.notifier(ref);
        return std::make_shared<ClientActionLogWriter>(*client, std::move(readers));
    },
    state::Lifetime::KeepAlive, QStringLiteral("actionLogWriterProvider")};

// Whether the member may edit the project's actions; counts only once loaded as true.
inline const state::FutureProviderFamily<bool, QString> meetingActionEditProvider{
    [](state::Ref &ref, QString projectId) { return detail::meetingActionEdit(ref, projectId); },
    state::Lifetime::AutoDispose, QStringLiteral("meetingActionEditProvider")};

inline const state::FutureProvider<ActionMemberNames> actionMemberNamesProvider{
    [](state::Ref &ref) { return detail::memberNames(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("actionMemberNamesProvider")};

inline const state::FutureProvider<QList<LeadMeetingAction>> leadMeetingActionsProvider{
    [](state::Ref &ref) { return detail::leadActions(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("leadMeetingActionsProvider")};

// Whether the member may edit lead follow-ups of the workspace; counts only once loaded as true.
inline const state::FutureProviderFamily<bool, QString> leadMeetingEditProvider{
    [](state::Ref &ref, QString workspaceId) { return detail::leadEdit(ref, workspaceId); },
    state::Lifetime::AutoDispose, QStringLiteral("leadMeetingEditProvider")};

inline const state::FutureProvider<QHash<QString, QString>> tenderActionPhasesProvider{
    [](state::Ref &ref) { return detail::tenderPhases(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("tenderActionPhasesProvider")};

inline const state::FutureProvider<QHash<QString, ActionClosure>> workspaceDesignClosuresProvider{
    [](state::Ref &ref) { return detail::workspaceClosures(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("workspaceDesignClosuresProvider")};

// A project's programme tasks: from its programme document, else from its task rows.
inline const state::FutureProviderFamily<QList<ProgrammeTask>, QString> meetingProgrammeTasksProvider{
    [](state::Ref &ref, QString projectId) { return detail::programmeTasks(ref, projectId); },
    state::Lifetime::AutoDispose, QStringLiteral("meetingProgrammeTasksProvider")};

// A project's live notices of its delay register.
inline const state::FutureProviderFamily<QList<ProjectActionItem>, QString> projectNoticeActionsProvider{
    [](state::Ref &ref, QString projectId) { return detail::noticeActions(ref, projectId); },
    state::Lifetime::AutoDispose, QStringLiteral("projectNoticeActionsProvider")};

// An active project's programme and margin position now; follows the statement and tender batches
// (a CVR save tells the statements' readers).
inline const state::FutureProviderFamily<ActionProjectSummary, ActionSummaryProject> actionProjectSummaryProvider{
    [](state::Ref &ref, ActionSummaryProject key) { return detail::projectSummary(ref, key.project); },
    state::Lifetime::AutoDispose, QStringLiteral("actionProjectSummaryProvider")};

// One group per portfolio project, then one per lead follow-up; unsorted. The flag (older completed
// rows wanted) only separates cached results.
inline const state::FutureProviderFamily<QList<DesignActionGroup>, bool> globalDesignActionsProvider{
    [](state::Ref &ref, bool) { return detail::globalGroups(ref); }, state::Lifetime::AutoDispose,
    QStringLiteral("globalDesignActionsProvider")};

// The project the log may review, or AppError "Project review is unavailable".
inline const state::FutureProviderFamily<Project, QString> actionLogProjectProvider{
    [](state::Ref &ref, QString projectId) { return detail::logProject(ref, projectId); }, state::Lifetime::AutoDispose,
    QStringLiteral("actionLogProjectProvider")};

// What a project's own log reads of it, read again on every refresh pulse and after every record
// write.
inline const state::FutureProviderFamily<ProjectActionSources, QString> projectActionSourcesProvider{
    [](state::Ref &ref, QString projectId) -> QCoro::Task<ProjectActionSources> {
        auto reading = std::make_shared<bool>(true);
        detail::followPulse(ref, projectActionSourcesProvider, projectId, reading);
        auto read = detail::projectSources(ref, projectId);
        co_return co_await projectsdetail::whileReading(reading, std::move(read));
    },
    state::Lifetime::AutoDispose, QStringLiteral("projectActionSourcesProvider")};

// The log of one project, from that project's own rows: a list of one group. The flag only
// separates cached results.
inline const state::FutureProviderFamily<QList<DesignActionGroup>, QPair<QString, bool>> projectDesignActionsProvider{
    [](state::Ref &ref, QPair<QString, bool> key) { return detail::projectGroups(ref, key.first); },
    state::Lifetime::AutoDispose, QStringLiteral("projectDesignActionsProvider")};

} // namespace pellorin::action_log
