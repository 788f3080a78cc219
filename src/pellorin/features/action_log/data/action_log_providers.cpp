/*
 * Supplies the reads behind the action log's providers, from raw portfolio rows up to finished
 * groups. Batch reads fetch one table for the whole portfolio, and the per-project reads pick
 * their share out of those batches, so the global log does not query project by project for them.
 * A single project's log instead reads its own rows through projectSources. Both ways meet in
 * assembleProjectGroup. Batches share a BatchPulse with their refresh listener, which rereads in
 * the background and invalidates the batch when the rows differ or the reread fails.
 */
#include "features/action_log/data/action_log_providers.h"
#include <QCoreApplication>
#include "features/action_log/data/action_log_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/values/row_chunks.h"
#include "features/action_log/domain/lead_actions.h"
#include "features/action_log/domain/meeting_actions.h"
#include "features/action_log/domain/programme_notice_actions.h"
#include "model/programme/domain/programme_state_document.h"
#include "model/records/data/design_providers.h"
#include "model/records/domain/health_check.h"
#include "model/records/data/project_action_items_providers.h"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pellorin::action_log {

// The cheap id comparison comes first, and the full JSON is built only for matching ids. Two
// copies of one project with different content are therefore different keys, and a summary made
// for the old content is not reused for the new.
bool ActionSummaryProject::operator==(const ActionSummaryProject &other) const {
    return project.id == other.project.id && project.toCacheJson() == other.project.toCacheJson();
}

// Hashing the id alone agrees with equality, since equal keys have equal ids. Copies of a project
// that differ in content merely share a bucket.
size_t qHash(const ActionSummaryProject &key, size_t seed) { return qHash(key.project.id, seed); }

namespace detail {

namespace {

const QString projectReviewUnavailable = QStringLiteral("Project review is unavailable");

// Fetched with watch so that the calling provider depends on the remote. Callers get a usable
// remote or an AppError, so they need no null check of their own.
std::shared_ptr<ActionLogRemote> requireRemote(state::Ref &ref) {
    auto remote = ref.watch(actionLogRemoteProvider);
    if (!remote) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return remote;
}

// Reads the clock at the moment of the call. A caller that needs one consistent time across
// several steps takes it once and passes it on, as globalGroups does.
QDateTime nowOf(state::Ref &ref) { return ref.watch(actionLogClockProvider)(); }

QCoro::Task<std::optional<Workspace>> activeWorkspace(state::Ref &ref) {
    const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
    co_return co_await ref.watchFuture(active);
}

// The signed-in member; a failed read counts as no member.
QCoro::Task<std::optional<WorkspaceMember>> currentMember(state::Ref &ref) {
    const state::FutureProvider<std::optional<WorkspaceMember>> current = currentWorkspaceMemberProvider;
    // The failure is swallowed here so that access checks see an absent member and decide for
    // themselves, instead of the whole read failing.
    try {
        co_return co_await ref.watchFuture(current);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

// Takes the provider by value, so one made on the spot from a family lives in the coroutine's
// frame while it is awaited. A QCoro task starts running when it is called, not when it is
// awaited: calling this several times before the first co_await lets the reads overlap.
template<typename P>
QCoro::Task<typename P::Value::ValueType> awaitProvider(state::Ref &ref, P provider) {
    co_return co_await ref.watchFuture(provider);
}

// A refresh pulse's hold on one batch: how to read the same batch again and the rows as read.
// A pulse reads again and lets the batch (and everything built on it) rebuild only when the
// rows differ.
template<typename Rows>
struct BatchPulse {
    // True from the start, so a pulse that comes during the first read is ignored instead of
    // starting a second one beside it.
    bool reading = true;
    // True while a recheck is under way, which keeps a quick series of pulses from stacking up
    // rereads of the same batch.
    bool checking = false;
    std::function<QCoro::Task<Rows>()> again; // unset: read the provider again
    // What a recheck compares its fresh rows with; filled just before `again` is set, so the two
    // belong to the same read.
    Rows read;
};

// A pulse's second read of a batch: the batch reads again only when the rows changed (or the
// read failed, which the batch then reports itself).
template<typename Rows>
QCoro::Task<> recheckBatch(QPointer<state::ProviderContainer> container, state::FutureProvider<Rows> provider,
                           std::shared_ptr<BatchPulse<Rows>> pulse) {
    // Starts as changed, and only a completed comparison can clear it.
    bool changed = true;
    try {
        auto reading = pulse->again();
        const Rows fresh = co_await std::move(reading);
        changed = fresh != pulse->read;
    } catch (const std::exception &) {
        changed = true;
    }
    // Cleared before the invalidation and on the failure path too; left set, it would make the
    // listener ignore the pulses that follow. The container is tested again because it may have
    // been destroyed while the read was suspended.
    pulse->checking = false;
    if (changed && container) {
        container->invalidate(provider);
    }
}

template<typename Rows>
void followBatchPulse(state::Ref &ref, const state::FutureProvider<Rows> &provider, bool records,
                      std::shared_ptr<BatchPulse<Rows>> pulse) {
    // Held weakly, since the listener and the detached recheck can both outlive the point where
    // the container is known to exist.
    QPointer<state::ProviderContainer> container = &ref.container();
    ref.listen(backgroundSyncPulseProvider, [container, provider, pulse](const int &) {
        if (!container || pulse->reading || pulse->checking) {
            return;
        }
        // No reread is known when the first read failed or returned early, for want of access or
        // of projects. There are no rows to compare either, so the provider itself runs again and
        // can notice that access or the portfolio has changed.
        if (!pulse->again) {
            container->invalidate(provider);
            return;
        }
        // Set before the task is started, because the task runs at once up to its first
        // suspension. Setting it afterwards could overwrite the reset of a recheck that had
        // already finished.
        pulse->checking = true;
        async::detach(recheckBatch(container, provider, pulse), QCoreApplication::instance(), lcActionLog);
    });
    if (records) {
        recordsChanged.watch(ref);
    }
}

// Marks a batch read finished however it ends.
template<typename Rows>
struct BatchReadDone {
    std::shared_ptr<BatchPulse<Rows>> pulse;
    // Runs on the early returns and on exceptions as well as at the normal end. If a failed read
    // left the flag set, later pulses would be dropped and the batch could not recover through
    // them.
    ~BatchReadDone() { pulse->reading = false; }
};

// Who may read a batch; commercial batches come back empty, not as an error, for a member without
// that access.
enum class BatchAccess { everyone, commercial };

// A batch provider's read: the portfolio's rows of one table, empty without the access the
// table needs, followed by the refresh pulse. `read` makes the task of one whole read from the
// remote and the portfolio's project ids; the pulse calls it again.
template<typename Rows>
QCoro::Task<Rows> followedBatch(state::Ref &ref, state::FutureProvider<Rows> provider, BatchAccess access, bool records,
                                std::function<QCoro::Task<Rows>(std::shared_ptr<ActionLogRemote>, QStringList)> read) {
    // The refresh dependency and the pulse listener are set up before the first suspension, so
    // they are in place even if the read below fails.
    ref.watch(actionLogRefreshProvider);
    auto pulse = std::make_shared<BatchPulse<Rows>>();
    followBatchPulse(ref, provider, records, pulse);
    const BatchReadDone<Rows> done{pulse};
    // Checked before the portfolio or the remote is touched, so a member without access causes no
    // request for the commercial rows.
    if (access == BatchAccess::commercial) {
        const std::optional<WorkspaceMember> member = co_await currentMember(ref);
        if (!hasCommercialAccess(member)) {
            co_return Rows();
        }
    }
    auto waiting = awaitProvider(ref, designPortfolioProjectsProvider);
    const QList<Project> portfolio = co_await std::move(waiting);
    // An empty portfolio ends here, ahead of requireRemote, and so does not report a missing
    // backend.
    if (portfolio.isEmpty()) {
        co_return Rows();
    }
    const auto remote = requireRemote(ref);
    QStringList ids;
    ids.reserve(portfolio.size());
    for (const Project &project : portfolio) {
        ids << project.id;
    }
    auto reading = read(remote, ids);
    Rows rows = co_await std::move(reading);
    // Reached only after a complete read. The stored function holds its own copies of the remote
    // and the ids, so a recheck asks for exactly the same projects and a difference in the result
    // comes from the rows, not from a changed portfolio.
    pulse->read = rows;
    pulse->again = [remote, ids, read] { return read(remote, ids); };
    co_return rows;
}

// The portfolio's tenders grouped under both their planning and their won project.
QCoro::Task<PortfolioTendersByProject> tendersByProject(std::shared_ptr<ActionLogRemote> remote, QStringList ids) {
    auto reading = remote->portfolioTenders(ids);
    const QList<ActionTenderRow> tenders = co_await std::move(reading);
    PortfolioTendersByProject grouped;
    for (const ActionTenderRow &tender : tenders) {
        if (!tender.planningProjectId.isEmpty()) {
            grouped[tender.planningProjectId] << tender;
        }
        // A tender planned under P1 and won as P2 is listed under both. When both ids are P1 the
        // second condition fails, so the tender is not listed twice under one project.
        if (!tender.wonProjectId.isEmpty() && tender.wonProjectId != tender.planningProjectId) {
            grouped[tender.wonProjectId] << tender;
        }
    }
    co_return grouped;
}

QList<HealthDesignSource> healthSourcesOf(const QList<DesignRecord> &records) {
    QList<HealthDesignSource> sources;
    sources.reserve(records.size());
    for (const DesignRecord &record : records) {
        sources << healthDesignSource(record);
    }
    return sources;
}

// The records as the log keeps them: statement updates laid over variations, checks resolved
// against their sources, removed checks and drawings left out.
template<typename Statement>
QList<ProjectActionItem> meetingRecords(QList<ProjectActionItem> records, const std::optional<Statement> &statement,
                                        const QList<DesignRecord> &designs) {
    // Statement values are laid over the records before checks are resolved, and the filter comes
    // last because it judges the records as they stand after both steps.
    if (statement) {
        records = variationStatementUpdates(records, *statement);
    }
    records = resolveHealthSources(records, healthSourcesOf(designs));
    // The usual case of nothing to drop returns the list as it is and skips building a second one.
    if (std::all_of(records.cbegin(), records.cend(), isMeetingActionRecord)) {
        return records;
    }
    QList<ProjectActionItem> kept;
    for (const ProjectActionItem &record : records) {
        if (isMeetingActionRecord(record)) {
            kept << record;
        }
    }
    return kept;
}

// Gathers one project's sources for the global log and assembles its group. The parameters are
// copies because globalGroups starts many of these together and each one suspends while its
// providers load.
QCoro::Task<DesignActionGroup> portfolioProjectGroup(state::Ref &ref, Project project, bool tenderWorkspace,
                                                     std::optional<QString> phase,
                                                     QHash<QString, ActionClosure> closings, ActionMemberNames names,
                                                     QDateTime now) {
    ProjectGroupSources sources;
    sources.project = project;
    sources.tenderWorkspace = tenderWorkspace;
    sources.tenderPhase = phase;
    sources.designClosings = closings;
    sources.now = now;
    const bool live = isLiveActionProject(project, tenderWorkspace);
    auto designs = awaitProvider(ref, designRecordsProvider(project.id));
    auto meeting = awaitProvider(ref, projectMeetingActionsProvider(project.id));
    // Optional because these reads are started only for the projects that need them; an empty one
    // leaves its source field at the default. Those that apply are started before the first await
    // below, so they overlap.
    std::optional<QCoro::Task<QList<ProgrammeTask>>> tasks;
    std::optional<QCoro::Task<QList<ProjectActionItem>>> notices;
    std::optional<QCoro::Task<ActionProjectSummary>> summary;
    if (live) {
        tasks.emplace(awaitProvider(ref, meetingProgrammeTasksProvider(project.id)));
        notices.emplace(awaitProvider(ref, projectNoticeActionsProvider(project.id)));
    }
    // The summary is for active projects outside the tender workspace, a separate test from the
    // live one above.
    if (!tenderWorkspace && project.status == ProjectStatus::active) {
        summary.emplace(awaitProvider(ref, actionProjectSummaryProvider(ActionSummaryProject{project})));
    }
    // The order of the awaits does not delay the reads, which are already running. A failure in
    // one of them propagates and fails the group.
    sources.designRecords = co_await std::move(designs);
    sources.meetingActions = co_await std::move(meeting);
    if (tasks) {
        sources.programmeTasks = co_await std::move(*tasks);
    }
    if (notices) {
        sources.noticeActions = co_await std::move(*notices);
    }
    if (summary) {
        sources.summary = co_await std::move(*summary);
    }
    co_return assembleProjectGroup(sources, names);
}

} // namespace

// Gives a family member both triggers for reading again: the refresh pulse, through the shared
// reading flag, and a change to project records.
void followPulse(state::Ref &ref, const state::FutureProviderFamily<ProjectActionSources, QString> &family,
                 const QString &projectId, std::shared_ptr<bool> reading) {
    projectsdetail::rereadOnPulse(ref, family(projectId), reading);
    recordsChanged.watch(ref);
}

QCoro::Task<QList<Project>> workspacePortfolio(state::Ref &ref) {
    ref.watch(actionLogRefreshProvider);
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    // Having no workspace is an ordinary state and gives an empty portfolio; a missing backend is
    // an error, but is only looked for once there is a workspace.
    if (!workspace) {
        co_return QList<Project>();
    }
    auto read = requireRemote(ref)->workspaceProjects(workspace->id);
    QList<Project> projects = co_await std::move(read);
    // Compares names without regard to case. The sort is stable, so "Harbour" and "harbour" keep
    // the order in which they were read and do not swap places between refreshes. Later steps rely
    // on this order.
    std::stable_sort(projects.begin(), projects.end(), [](const Project &a, const Project &b) {
        return a.projectName.toLower() < b.projectName.toLower();
    });
    co_return projects;
}

QCoro::Task<QSet<QString>> tenderWorkspaceIds(state::Ref &ref) {
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return QSet<QString>();
    }
    auto read = requireRemote(ref)->tenderWorkspaceIds(workspace->id);
    co_return co_await std::move(read);
}

// Narrows the workspace portfolio to what the member may see. A company admin gets it whole;
// others get the projects that are visible to them or are tender projects.
QCoro::Task<QList<Project>> designPortfolio(state::Ref &ref) {
    const std::optional<WorkspaceMember> member = co_await currentMember(ref);
    // This check must also turn away an absent member, since the member is dereferenced right
    // after it.
    if (!hasActionLogAccess(member)) {
        co_return QList<Project>();
    }
    auto waiting1 = awaitProvider(ref, workspaceActionPortfolioProvider);
    const QList<Project> portfolio = co_await std::move(waiting1);
    if (member->isCompanyAdmin()) {
        co_return portfolio;
    }
    auto visibleRead = awaitProvider(ref, projectsProvider);
    auto tendersRead = awaitProvider(ref, preconstructionActionProjectIdsProvider);
    const QList<Project> visible = co_await std::move(visibleRead);
    const QSet<QString> tenders = co_await std::move(tendersRead);
    QSet<QString> allowed = tenders;
    for (const Project &project : visible) {
        allowed.insert(project.id);
    }
    // Walking the portfolio, not the allowed set, keeps the name order and leaves out ids from
    // outside it. With a portfolio of A, B, C, visible projects A and D, and tender C, the result
    // is A, C.
    QList<Project> projects;
    for (const Project &project : portfolio) {
        if (allowed.contains(project.id)) {
            projects << project;
        }
    }
    co_return projects;
}

QCoro::Task<PortfolioRecordsByProject> recordsBatch(state::Ref &ref) {
    const auto memo = ref.watch(actionReadMemoProvider);
    // The flag set to true makes this batch follow record changes as well as the pulse, so a
    // stored action shows without waiting for the next pulse. The memo is captured by the read
    // function and so serves the rechecks too.
    return followedBatch<PortfolioRecordsByProject>(ref, portfolioRecordsBatchProvider, BatchAccess::everyone, true,
                                                    [memo](std::shared_ptr<ActionLogRemote> remote, QStringList ids) {
                                                        return remote->portfolioRecords(ids, memo);
                                                    });
}

QCoro::Task<PortfolioTasksByProject> programmeTasksBatch(state::Ref &ref) {
    const auto memo = ref.watch(actionReadMemoProvider);
    return followedBatch<PortfolioTasksByProject>(ref, portfolioProgrammeTasksBatchProvider, BatchAccess::everyone,
                                                  false,
                                                  [memo](std::shared_ptr<ActionLogRemote> remote, QStringList ids) {
                                                      return remote->portfolioProgrammeTasks(ids, memo);
                                                  });
}

// The documents are decoded through the window's document cache: most have not changed since the
// last pulse.
QCoro::Task<PortfolioDocumentsByProject>
documentsBatch(state::Ref &ref, state::FutureProvider<PortfolioDocumentsByProject> provider, ActionDocumentKind kind) {
    const auto cache = ref.watch(actionDocumentCacheProvider);
    const auto memo = ref.watch(actionReadMemoProvider);
    // Statements are the one document kind that needs commercial access; programmes and delays are
    // read for everyone.
    const BatchAccess access = kind == ActionDocumentKind::statement ? BatchAccess::commercial : BatchAccess::everyone;
    return followedBatch<PortfolioDocumentsByProject>(
        ref, provider, access, false, [kind, cache, memo](std::shared_ptr<ActionLogRemote> remote, QStringList ids) {
            return remote->portfolioDocuments(kind, ids, cache, memo);
        });
}

QCoro::Task<PortfolioDocumentsByProject> programmesBatch(state::Ref &ref) {
    return documentsBatch(ref, portfolioProgrammesBatchProvider, ActionDocumentKind::programme);
}

QCoro::Task<PortfolioDocumentsByProject> delaysBatch(state::Ref &ref) {
    // Ties the batch to notice writes; the shared batch code itself follows only the refresh, the
    // pulse and, when asked, the records.
    formalNoticesChanged.watch(ref);
    return documentsBatch(ref, portfolioDelaysBatchProvider, ActionDocumentKind::delays);
}

QCoro::Task<PortfolioDocumentsByProject> statementsBatch(state::Ref &ref) {
    commercialChanged.watch(ref);
    return documentsBatch(ref, portfolioStatementsBatchProvider, ActionDocumentKind::statement);
}

QCoro::Task<PortfolioTendersByProject> tendersBatch(state::Ref &ref) {
    preconstructionChanged.watch(ref);
    return followedBatch<PortfolioTendersByProject>(ref, portfolioTendersBatchProvider, BatchAccess::commercial, false,
                                                    tendersByProject);
}

QCoro::Task<PortfolioStatementVariations> statementVariations(state::Ref &ref) {
    auto waiting = awaitProvider(ref, portfolioStatementsBatchProvider);
    const PortfolioDocumentsByProject statements = co_await std::move(waiting);
    std::vector<std::pair<QString, StoredCommercialDocument>> documents;
    documents.reserve(statements.size());
    for (auto it = statements.cbegin(); it != statements.cend(); ++it) {
        // A project whose statement holds no readable document gets no entry, which meetingActions
        // takes as having no variations to lay over its records.
        if (it->document) {
            documents.emplace_back(it.key(), StoredCommercialDocument::ofJson(*it->document));
        }
    }
    // Sized in advance so that the parallel chunks write to separate elements and need no lock.
    // The hash is filled afterwards in this coroutine, because inserting into a QHash from several
    // threads is not allowed.
    std::vector<StatementVariationsBySource> indexed(documents.size());
    rows::inParallelChunks(qsizetype(documents.size()), 4, [&documents, &indexed](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            indexed[i] = statementVariationsBySource(documents[i].second);
        }
    });
    PortfolioStatementVariations variations;
    for (std::size_t i = 0; i < documents.size(); ++i) {
        variations.insert(documents[i].first, std::move(indexed[i]));
    }
    co_return variations;
}

QCoro::Task<QList<ProjectActionItem>> meetingActions(state::Ref &ref, QString projectId) {
    auto waiting3 = awaitProvider(ref, portfolioRecordsBatchProvider);
    // A project without rows in the batch gives an empty list here, and the optional reads below
    // are then skipped.
    const QList<ProjectActionItem> records = (co_await std::move(waiting3)).value(projectId);
    std::optional<StatementVariationsBySource> variations;
    // Statements and design records are loaded only if a record needs them. A project without
    // variations does not wait for the statement batch or come to depend on it.
    const bool anyVariation = std::any_of(records.cbegin(), records.cend(), isVariationRecord);
    bool seesVariations = false;
    if (anyVariation) {
        // Without commercial access the variations stay unset, and the records keep their own
        // values in place of the statement's.
        seesVariations = hasCommercialAccess(co_await currentMember(ref));
    }
    if (seesVariations) {
        auto waiting4 = awaitProvider(ref, portfolioStatementVariationsProvider);
        const PortfolioStatementVariations all = co_await std::move(waiting4);
        const auto mine = all.constFind(projectId);
        if (mine != all.cend()) {
            variations = *mine;
        }
    }
    QList<DesignRecord> designs;
    // Only a health check tagged with a source design needs the design records to resolve against.
    const bool linkedToDesign = std::any_of(records.cbegin(), records.cend(), [](const ProjectActionItem &record) {
        return isHealthCheck(record) && !healthTag(record, QStringLiteral("source-design")).isEmpty();
    });
    if (linkedToDesign) {
        auto waiting5 = awaitProvider(ref, designRecordsProvider(projectId));
        designs = co_await std::move(waiting5);
    }
    co_return meetingRecords(records, variations, designs);
}

QCoro::Task<bool> meetingActionEdit(state::Ref &ref, QString projectId) {
    auto asking = requireRemote(ref)->mayEditProjectActions(projectId);
    co_return co_await std::move(asking);
}

// Members turned into a lookup of names, which the lead actions, the design closures and the
// groups use to show people.
QCoro::Task<ActionMemberNames> memberNames(state::Ref &ref) {
    ref.watch(actionLogRefreshProvider);
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return ActionMemberNames();
    }
    auto read = requireRemote(ref)->members(workspace->id);
    const QList<ActionMemberRow> members = co_await std::move(read);
    co_return actionMemberNames(members);
}

QCoro::Task<QList<LeadMeetingAction>> leadActions(state::Ref &ref) {
    ref.watch(actionLogRefreshProvider);
    preconstructionChanged.watch(ref);
    auto waiting6 = awaitProvider(ref, actionMemberNamesProvider);
    const ActionMemberNames names = co_await std::move(waiting6);
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return QList<LeadMeetingAction>();
    }
    const auto remote = requireRemote(ref);
    auto journalRead = remote->leadJournal(workspace->id);
    const QList<LeadJournalRow> journal = co_await std::move(journalRead);
    auto leadsRead = remote->openLeads(workspace->id);
    const QList<OpenLeadRow> leads = co_await std::move(leadsRead);
    // Combines the journal with the open leads. Both are read for the same workspace, and the
    // names were awaited beforehand, so a failed name read fails this list as well.
    co_return leadMeetingActions(journal, leads, workspace->id, names);
}

QCoro::Task<bool> leadEdit(state::Ref &ref, QString workspaceId) {
    auto asking = requireRemote(ref)->mayEditLeadFollowUps(workspaceId);
    co_return co_await std::move(asking);
}

QCoro::Task<QHash<QString, QString>> tenderPhases(state::Ref &ref) {
    ref.watch(actionLogRefreshProvider);
    preconstructionChanged.watch(ref);
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        // An empty hash means no phase is known; globalGroups then passes no phase for the
        // project.
        co_return QHash<QString, QString>();
    }
    const auto remote = requireRemote(ref);
    auto leadsRead = remote->leadHealthProjectIds(workspace->id);
    const QStringList healthProjects = co_await std::move(leadsRead);
    auto tendersRead = remote->workspaceTenders(workspace->id);
    const QList<ActionTenderRow> tenders = co_await std::move(tendersRead);
    co_return tenderActionPhases(healthProjects, tenders);
}

QCoro::Task<QHash<QString, ActionClosure>> workspaceClosures(state::Ref &ref) {
    ref.watch(actionLogRefreshProvider);
    designChanged.watch(ref);
    auto waiting7 = awaitProvider(ref, actionMemberNamesProvider);
    const ActionMemberNames names = co_await std::move(waiting7);
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return QHash<QString, ActionClosure>();
    }
    // The window opens at local midnight fourteen days back and is sent as UTC. On 20 March at
    // 15:00 local time it starts at 00:00 on 6 March, so the earliest day is covered from its
    // beginning.
    const QDateTime windowStart = nowOf(ref).toLocalTime().date().addDays(-14).startOfDay();
    auto read = requireRemote(ref)->designHistory(workspace->id, formatUtcIso(windowStart.toUTC()));
    const QList<DesignHistoryRow> history = co_await std::move(read);
    co_return designClosures(history, names);
}

QCoro::Task<QList<ProgrammeTask>> programmeTasks(state::Ref &ref, QString projectId) {
    auto waiting8 = awaitProvider(ref, portfolioProgrammesBatchProvider);
    const PortfolioDocumentsByProject programmes = co_await std::move(waiting8);
    const auto mine = programmes.constFind(projectId);
    // A stored programme document takes precedence over the task table. If it is stored but cannot
    // be read, or has no task list, the read fails; falling back to the table would show tasks
    // that may not match the programme.
    if (mine != programmes.cend() && mine->stored) {
        if (!mine->document || !ProgrammeStateDocument(*mine->document).hasTaskList()) {
            throw AppError(QStringLiteral("Programme format could not be read"));
        }
        co_return programmeMeetingTasksFromState(projectId, *mine->document);
    }
    // Reached when no programme document is stored. A project without task rows either gives an
    // empty list.
    auto waiting9 = awaitProvider(ref, portfolioProgrammeTasksBatchProvider);
    const PortfolioTasksByProject tasks = co_await std::move(waiting9);
    co_return tasks.value(projectId);
}

QCoro::Task<QList<ProjectActionItem>> noticeActions(state::Ref &ref, QString projectId) {
    auto waiting10 = awaitProvider(ref, portfolioDelaysBatchProvider);
    const PortfolioDocumentsByProject delays = co_await std::move(waiting10);
    const auto mine = delays.constFind(projectId);
    // No register at all means no notices, while a register that is there but unreadable is an
    // error. The two are kept apart so that notices do not silently vanish from the log.
    if (mine == delays.cend()) {
        co_return QList<ProjectActionItem>();
    }
    if (!mine->document) {
        throw AppError(QStringLiteral("Notice register could not be read"));
    }
    co_return projectNoticeActions(projectId, *mine->document, mine->updatedAt.value_or(Instant()));
}

QCoro::Task<ActionProjectSummary> projectSummary(state::Ref &ref, Project project) {
    auto waiting11 = awaitProvider(ref, meetingProgrammeTasksProvider(project.id));
    // The tasks are awaited outside the try block below, so an unreadable programme fails the
    // summary, unlike a failed commercial read.
    const QList<ProgrammeTask> tasks = co_await std::move(waiting11);
    const bool canViewCommercial = hasCommercialAccess(co_await currentMember(ref));
    std::optional<StoredCommercialDocument> document;
    std::optional<double> tenderMargin;
    bool unavailable = false;
    if (canViewCommercial) {
        // A failed statement or tender read does not lose the whole summary. It is built with the
        // unavailable flag set and without a tender margin, so the rest of the project's figures
        // still appear.
        try {
            auto statementsRead = awaitProvider(ref, portfolioStatementsBatchProvider);
            auto tendersRead = awaitProvider(ref, portfolioTendersBatchProvider);
            const PortfolioDocumentsByProject statements = co_await std::move(statementsRead);
            const PortfolioTendersByProject tenders = co_await std::move(tendersRead);
            const auto statement = statements.constFind(project.id);
            if (statement != statements.cend() && statement->document) {
                document = StoredCommercialDocument::ofJson(*statement->document);
            }
            const QList<ActionTenderRow> mine = tenders.value(project.id);
            // The margin comes from the first tender listed for the project; with none listed it
            // stays unset.
            if (!mine.isEmpty()) {
                tenderMargin = mine.first().margin;
            }
        } catch (const std::exception &) {
            unavailable = true;
            tenderMargin.reset();
        }
    }
    co_return buildActionProjectSummary(project, tasks, nowOf(ref), tenderMargin, canViewCommercial, document,
                                        unavailable);
}

// Builds the whole log: one group for each portfolio project, in name order, followed by one for
// each lead action.
QCoro::Task<QList<DesignActionGroup>> globalGroups(state::Ref &ref) {
    auto waiting12 = awaitProvider(ref, projectActionLogAccessProvider);
    const bool access = co_await std::move(waiting12);
    // Checked before the other reads are started, so a member without access gets an empty log and
    // causes none of them.
    if (!access) {
        co_return QList<DesignActionGroup>();
    }
    // These six calls start their reads at once and the awaits below collect them, so the wait is
    // near that of the slowest read and not their sum.
    auto portfolioRead = awaitProvider(ref, designPortfolioProjectsProvider);
    auto tendersRead = awaitProvider(ref, preconstructionActionProjectIdsProvider);
    auto phasesRead = awaitProvider(ref, tenderActionPhasesProvider);
    auto leadsRead = awaitProvider(ref, leadMeetingActionsProvider);
    auto closingsRead = awaitProvider(ref, workspaceDesignClosuresProvider);
    auto namesRead = awaitProvider(ref, actionMemberNamesProvider);
    const QList<Project> portfolio = co_await std::move(portfolioRead);
    const QSet<QString> tenders = co_await std::move(tendersRead);
    const QHash<QString, QString> phases = co_await std::move(phasesRead);
    const QList<LeadMeetingAction> leads = co_await std::move(leadsRead);
    const QHash<QString, ActionClosure> closings = co_await std::move(closingsRead);
    const ActionMemberNames names = co_await std::move(namesRead);
    // Taken once after the reads and handed to the project groups, so they are all judged against
    // the same moment.
    const QDateTime now = nowOf(ref);

    // The groups are started in one loop and awaited in another, which lets their reads overlap.
    // Collecting them in the order they were started keeps the portfolio's order, whichever
    // finishes first.
    std::vector<QCoro::Task<DesignActionGroup>> building;
    building.reserve(portfolio.size());
    for (const Project &project : portfolio) {
        const bool tender = tenders.contains(project.id);
        const auto phase = phases.constFind(project.id);
        building.push_back(portfolioProjectGroup(ref, project, tender,
                                                 phase == phases.cend() ? std::nullopt : std::optional<QString>(*phase),
                                                 closings, names, now));
    }
    QList<DesignActionGroup> groups;
    groups.reserve(portfolio.size() + leads.size());
    for (auto &group : building) {
        groups << co_await std::move(group);
    }
    for (const LeadMeetingAction &lead : leads) {
        groups << leadActionGroup(lead);
    }
    co_return groups;
}

// Finds the project for a single-project log and checks that the member may see it. The refusals
// share one message, so a caller cannot tell an unknown member from a project of another
// workspace.
QCoro::Task<Project> logProject(state::Ref &ref, QString projectId) {
    auto waiting13 = awaitProvider(ref, projectActionLogAccessProvider);
    const bool access = co_await std::move(waiting13);
    if (!access) {
        throw AppError(projectReviewUnavailable);
    }
    const std::optional<WorkspaceMember> member = co_await currentMember(ref);
    // Read without watching: this only peeks at a list that may already be loaded, and does not
    // tie the log to later changes of it.
    const state::AsyncValue<QList<Project>> loaded = ref.read(projectsProvider);
    const auto findIn = [&projectId](const QList<Project> &projects) -> std::optional<Project> {
        for (const Project &project : projects) {
            if (project.id == projectId) {
                return project;
            }
        }
        return std::nullopt;
    };
    // A project in the loaded list that belongs to the member's workspace is returned straight
    // away, with no further request.
    if (member && loaded.valuePtr()) {
        const std::optional<Project> listed = findIn(*loaded.valuePtr());
        if (listed && listed->workspaceId == member->workspaceId) {
            co_return *listed;
        }
    }
    if (!member) {
        throw AppError(projectReviewUnavailable);
    }
    // Others than company admins need the project in their visible list or among the tender
    // projects. Admins skip this, but not the workspace check at the end.
    if (!member->isCompanyAdmin()) {
        std::optional<QList<Project>> visible;
        if (loaded.valuePtr()) {
            visible = *loaded.valuePtr();
        } else {
            try {
                auto waiting14 = awaitProvider(ref, projectsProvider);
                visible = co_await std::move(waiting14);
            } catch (const std::exception &) {
                // A list that fails to load counts as not showing the project, so the tender ids
                // below still get to decide.
                visible.reset();
            }
        }
        if (!visible || !findIn(*visible)) {
            auto waiting15 = awaitProvider(ref, preconstructionActionProjectIdsProvider);
            const QSet<QString> tenders = co_await std::move(waiting15);
            if (!tenders.contains(projectId)) {
                throw AppError(projectReviewUnavailable);
            }
        }
    }
    auto waiting16 = awaitProvider(ref, projectProvider(projectId));
    const Project project = co_await std::move(waiting16);
    // The project was fetched by id alone, so its workspace is compared here; without this an
    // admin could open a project of another workspace.
    if (project.workspaceId != member->workspaceId) {
        throw AppError(projectReviewUnavailable);
    }
    co_return project;
}

QCoro::Task<ProjectActionSources> projectSources(state::Ref &ref, QString projectId) {
    ref.watch(actionLogRefreshProvider);
    // One project's rows of every kind, read again after a write to any of them.
    designChanged.watch(ref, projectId);
    formalNoticesChanged.watch(ref, projectId);
    commercialChanged.watch(ref, projectId);
    preconstructionChanged.watch(ref);
    // Fourteen days as seconds, 14 * 24 * 3600 = 1209600, counted back from the present moment: at
    // 15:00 UTC on 20 March the history starts at 15:00 UTC on 6 March.
    const QString since = formatUtcIso(nowOf(ref).toUTC().addSecs(-14 * 24 * 3600));
    auto waiting17 = awaitProvider(ref, actionLogProjectProvider(projectId));
    // Awaited before the remote is asked for rows, because this provider also does the access
    // check and throws when the project may not be seen.
    const Project listed = co_await std::move(waiting17);
    const bool commercial = hasCommercialAccess(co_await currentMember(ref));
    const auto remote = requireRemote(ref);
    // The requests are started together and awaited further down. The commercial pair is made only
    // for a member with that access, and the same flag guards the awaits, so the optionals are
    // filled when they are dereferenced.
    auto projectRead = remote->projectRow(projectId);
    auto recordsRead = remote->projectRecords(projectId);
    auto programmesRead = remote->projectDocuments(ActionDocumentKind::programme, projectId);
    auto delaysRead = remote->projectDocuments(ActionDocumentKind::delays, projectId);
    auto historyRead = remote->projectDesignHistory(projectId, since);
    std::optional<QCoro::Task<QList<ActionDocumentRow>>> statementsRead;
    std::optional<QCoro::Task<QList<ActionTenderRow>>> tendersRead;
    if (commercial) {
        statementsRead.emplace(remote->projectDocuments(ActionDocumentKind::statement, projectId));
        tendersRead.emplace(remote->projectTenders(projectId));
    }
    const std::optional<Project> row = co_await std::move(projectRead);
    ProjectActionSources sources;
    // The freshly read row wins over the project found by the access check, which may come from an
    // older loaded list. Without a row the project counts as outside the tender workspace.
    sources.project = row.value_or(listed);
    sources.tenderWorkspace = row && row->isTenderWorkspace;
    sources.records = co_await std::move(recordsRead);
    const QList<ActionDocumentRow> programmes = co_await std::move(programmesRead);
    sources.delays = co_await std::move(delaysRead);
    sources.history = co_await std::move(historyRead);
    if (commercial) {
        const QList<ActionDocumentRow> statements = co_await std::move(*statementsRead);
        sources.tenders = co_await std::move(*tendersRead);
        if (!statements.isEmpty() && statements.first().document) {
            sources.statement = StoredCommercialDocument::ofJson(*statements.first().document);
        }
    }
    if (!programmes.isEmpty()) {
        sources.programme = programmes.first().document;
    }
    // Task rows stand in for a missing programme document and are requested only for a live
    // project, which is why this read waits until the documents and the project row are known.
    if (!sources.programme && isLiveActionProject(sources.project, sources.tenderWorkspace)) {
        auto tasksRead = remote->projectProgrammeTasks(projectId);
        sources.taskRows = co_await std::move(tasksRead);
    }
    co_return sources;
}

QCoro::Task<QList<DesignActionGroup>> projectGroups(state::Ref &ref, QString projectId) {
    auto waiting18 = awaitProvider(ref, actionLogProjectProvider(projectId));
    // The project itself is not used. Awaiting it makes an access refusal surface here, before the
    // reads below are started.
    co_await std::move(waiting18);
    const bool commercial = hasCommercialAccess(co_await currentMember(ref));
    auto designsRead = awaitProvider(ref, designRecordsProvider(projectId));
    auto namesRead = awaitProvider(ref, actionMemberNamesProvider);
    auto sourcesRead = awaitProvider(ref, projectActionSourcesProvider(projectId));
    const QList<DesignRecord> designs = co_await std::move(designsRead);
    const ActionMemberNames names = co_await std::move(namesRead);
    const ProjectActionSources read = co_await std::move(sourcesRead);
    const QDateTime now = nowOf(ref);

    ProjectGroupSources sources;
    sources.project = read.project;
    sources.tenderWorkspace = read.tenderWorkspace;
    sources.now = now;
    sources.designRecords = designs;
    const bool live = isLiveActionProject(sources.project, sources.tenderWorkspace);
    // A programme document supplies the tasks whether or not the project is live; the task rows
    // are used for live projects only.
    if (read.programme) {
        sources.programmeTasks = programmeMeetingTasksFromState(projectId, *read.programme);
    } else if (live) {
        sources.programmeTasks = read.taskRows;
    }
    // The designs awaited above serve twice: as sources for the health checks here and as the id
    // set for the closures below.
    sources.meetingActions = meetingRecords(read.records, read.statement, designs);
    if (live) {
        for (const ActionDocumentRow &delay : read.delays) {
            // A delay row without a readable document is passed over here, so the rest of the
            // project's log still appears.
            if (delay.document) {
                sources.noticeActions << projectNoticeActions(projectId, *delay.document,
                                                              delay.updatedAt.value_or(Instant()));
            }
        }
    }
    // Passes the ids of the project's present design records along with its history and the names.
    QSet<QString> designIds;
    for (const DesignRecord &record : designs) {
        designIds.insert(record.id);
    }
    sources.designClosings = designClosures(read.history, names, designIds);
    // A tender project gets a phase and no summary, an active project a summary and no phase, and
    // others neither. Without a tender row the phase is worked out from an empty status.
    if (sources.tenderWorkspace) {
        sources.tenderPhase = tenderActionPhase(read.tenders.isEmpty() ? QString() : read.tenders.first().status);
    } else if (sources.project.status == ProjectStatus::active) {
        const std::optional<double> margin = read.tenders.isEmpty() ? std::nullopt : read.tenders.first().margin;
        sources.summary =
            buildActionProjectSummary(sources.project, sources.programmeTasks, now, margin, commercial, read.statement);
    }
    // A list of one group, the same shape that globalGroups returns.
    co_return QList<DesignActionGroup>{assembleProjectGroup(sources, names)};
}

} // namespace detail

} // namespace pellorin::action_log
