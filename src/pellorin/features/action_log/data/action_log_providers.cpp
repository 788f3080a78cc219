#include "features/action_log/data/action_log_providers.h"
#include <QCoreApplication>
#include "features/action_log/data/action_log_logging.h"
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/values/row_reader.h"
#include "core/values/row_chunks.h"
#include "features/action_log/domain/lead_actions.h"
#include "features/action_log/domain/meeting_actions.h"
#include "features/action_log/domain/programme_notice_actions.h"
#include "features/design/data/design_providers.h"
#include "features/records/domain/health_check.h"
#include "features/records/data/project_action_items_providers.h"

#include <QPointer>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace pellorin {

bool ActionSummaryProject::operator==(const ActionSummaryProject &other) const {
    return project.id == other.project.id && project.toCacheJson() == other.project.toCacheJson();
}

size_t qHash(const ActionSummaryProject &key, size_t seed) { return qHash(key.project.id, seed); }

namespace actionlogdetail {

namespace {

const QString projectReviewUnavailable = QStringLiteral("Project review is unavailable");

std::shared_ptr<ActionLogRemote> requireRemote(state::Ref &ref) {
    auto remote = ref.watch(actionLogRemoteProvider);
    if (!remote) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return remote;
}

QDateTime nowOf(state::Ref &ref) { return ref.watch(actionLogClockProvider)(); }

QCoro::Task<std::optional<Workspace>> activeWorkspace(state::Ref &ref) {
    const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
    co_return co_await ref.watchFuture(active);
}

// The signed-in member; a failed read counts as no member.
QCoro::Task<std::optional<WorkspaceMember>> currentMember(state::Ref &ref) {
    const state::FutureProvider<std::optional<WorkspaceMember>> current = currentWorkspaceMemberProvider;
    try {
        co_return co_await ref.watchFuture(current);
    } catch (const std::exception &) {
        co_return std::nullopt;
    }
}

template<typename P>
QCoro::Task<typename P::Value::ValueType> awaitProvider(state::Ref &ref, P provider) {
    co_return co_await ref.watchFuture(provider);
}

QList<QJsonObject> rowObjectsOf(const QJsonArray &rows) {
    QList<QJsonObject> objects;
    objects.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        objects << row.toObject();
    }
    return objects;
}

QString portfolioText(const QJsonObject &row, const char *key) {
    return rows::textForm(row.value(QLatin1String(key))).value_or(QString());
}

QList<QJsonObject> rowsOfProject(const QList<QJsonObject> &rows, const QString &projectId) {
    QList<QJsonObject> mine;
    for (const QJsonObject &row : rows) {
        if (portfolioText(row, "project_id") == projectId) {
            mine << row;
        }
    }
    return mine;
}

// One project's rows of a portfolio batch.
QCoro::Task<QList<QJsonObject>> portfolioRowsOf(state::Ref &ref, QString table, QString projectId) {
    auto waiting = awaitProvider(ref, portfolioRowsByProjectProvider(table));
    const PortfolioRowsByProject rows = co_await std::move(waiting);
    co_return rows.value(projectId);
}

// Tender rows with the margins the caller may see, asked of the margin procedure: the tender
// table refuses its margin column to every reader.
QCoro::Task<QList<QJsonObject>> withTenderMargins(std::shared_ptr<ActionLogRemote> remote, QList<QJsonObject> tenders) {
    QStringList ids;
    for (const QJsonObject &row : tenders) {
        const QString id = portfolioText(row, "id");
        if (!id.isEmpty() && !ids.contains(id)) {
            ids << id;
        }
    }
    auto asking = remote->tenderMargins(ids);
    const QHash<QString, double> margins = co_await std::move(asking);
    for (QJsonObject &row : tenders) {
        const auto margin = margins.constFind(portfolioText(row, "id"));
        row.insert(QStringLiteral("tender_margin"), margin == margins.cend() ? QJsonValue() : QJsonValue(*margin));
    }
    co_return tenders;
}

// Every batch of the portfolio's ids, one after another, as read.
QCoro::Task<QList<QJsonObject>> readPortfolioBatches(std::shared_ptr<ActionLogRemote> remote, QString table,
                                                     QStringList ids) {
    QList<QJsonObject> all;
    for (qsizetype start = 0; start < ids.size(); start += actionlogreads::portfolioBatchSize) {
        auto read = actionlogreads::readAll(
            remote, actionlogreads::portfolioBatch(table, ids.mid(start, actionlogreads::portfolioBatchSize)));
        const QJsonArray rows = co_await std::move(read);
        if (table == QLatin1String("intelligence_tenders")) {
            auto margins = withTenderMargins(remote, rowObjectsOf(rows));
            all << co_await std::move(margins);
        } else {
            all << rowObjectsOf(rows);
        }
    }
    co_return all;
}

// A pulse's second read of a batch: the batch reads again only when the rows changed (or the
// read failed, which the batch then reports itself).
QCoro::Task<> recheckBatch(QPointer<state::ProviderContainer> container,
                           state::FutureProvider<QList<QJsonObject>> provider, std::shared_ptr<BatchPulse> pulse) {
    bool changed = true;
    try {
        auto reading = pulse->again();
        const QList<QJsonObject> fresh = co_await std::move(reading);
        changed = fresh != pulse->read;
    } catch (const std::exception &) {
        changed = true;
    }
    pulse->checking = false;
    if (changed && container) {
        container->invalidate(provider);
    }
}

// Marks a batch read finished however it ends.
struct BatchReadDone {
    std::shared_ptr<BatchPulse> pulse;
    ~BatchReadDone() { pulse->reading = false; }
};

std::optional<double> rowDecimal(const QJsonValue &value) {
    if (value.isDouble()) {
        return value.toDouble();
    }
    bool ok = false;
    const double parsed = rows::textForm(value).value_or(QString()).toDouble(&ok);
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

bool isCommercialTable(const QString &table) {
    return table == QLatin1String("commercial_statements") || table == QLatin1String("intelligence_tenders");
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
    if (statement) {
        records = variationStatementUpdates(records, *statement);
    }
    records = resolveHealthSources(records, healthSourcesOf(designs));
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

std::optional<double> tenderMarginOf(const QList<QJsonObject> &tenderRows, const QString &projectId) {
    for (const QJsonObject &row : tenderRows) {
        if (portfolioText(row, "won_project_id") == projectId ||
            portfolioText(row, "planning_project_id") == projectId) {
            return rowDecimal(row.value(QLatin1String("tender_margin")));
        }
    }
    return std::nullopt;
}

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
    std::optional<QCoro::Task<QList<ProgrammeTask>>> tasks;
    std::optional<QCoro::Task<QList<ProjectActionItem>>> notices;
    std::optional<QCoro::Task<ActionProjectSummary>> summary;
    if (live) {
        tasks.emplace(awaitProvider(ref, meetingProgrammeTasksProvider(project.id)));
        notices.emplace(awaitProvider(ref, projectNoticeActionsProvider(project.id)));
    }
    if (!tenderWorkspace && project.status == ProjectStatus::active) {
        summary.emplace(awaitProvider(ref, actionProjectSummaryProvider(ActionSummaryProject{project})));
    }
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

void followPulse(state::Ref &ref, const state::FutureProvider<QList<QJsonObject>> &provider, bool records,
                 std::shared_ptr<bool> reading) {
    projectsdetail::rereadOnPulse(ref, provider, reading);
    if (records) {
        ref.watch(projectActionItemsChangeVersionProvider);
    }
}

QCoro::Task<QList<Project>> workspacePortfolio(state::Ref &ref) {
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return QList<Project>();
    }
    auto read = actionlogreads::readAll(requireRemote(ref), actionlogreads::workspaceProjects(workspace->id));
    const QJsonArray rows = co_await std::move(read);
    QList<Project> projects;
    projects.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        projects << Project::fromJson(row.toObject());
    }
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
    auto read = actionlogreads::readAll(requireRemote(ref), actionlogreads::tenderWorkspaceIds(workspace->id));
    const QJsonArray rows = co_await std::move(read);
    QSet<QString> ids;
    for (const QJsonValue &row : rows) {
        ids.insert(portfolioText(row.toObject(), "id"));
    }
    co_return ids;
}

QCoro::Task<QList<Project>> designPortfolio(state::Ref &ref) {
    const std::optional<WorkspaceMember> member = co_await currentMember(ref);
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
    QList<Project> projects;
    for (const Project &project : portfolio) {
        if (allowed.contains(project.id)) {
            projects << project;
        }
    }
    co_return projects;
}

void followBatchPulse(state::Ref &ref, const state::FutureProvider<QList<QJsonObject>> &provider, bool records,
                      std::shared_ptr<BatchPulse> pulse) {
    QPointer<state::ProviderContainer> container = &ref.container();
    ref.listen(backgroundSyncPulseProvider, [container, provider, pulse](const int &) {
        if (!container || pulse->reading || pulse->checking) {
            return;
        }
        if (!pulse->again) {
            container->invalidate(provider);
            return;
        }
        pulse->checking = true;
        async::detach(recheckBatch(container, provider, pulse), QCoreApplication::instance(), lcActionLog);
    });
    if (records) {
        ref.watch(projectActionItemsChangeVersionProvider);
    }
}

QCoro::Task<QList<QJsonObject>> portfolioBatch(state::Ref &ref, QString table, std::shared_ptr<BatchPulse> pulse) {
    const BatchReadDone done{pulse};
    // Refuses a table it does not read before anything else.
    actionlogreads::portfolioBatch(table, {});
    if (isCommercialTable(table)) {
        const std::optional<WorkspaceMember> member = co_await currentMember(ref);
        if (!hasCommercialAccess(member)) {
            co_return QList<QJsonObject>();
        }
    }
    auto waiting2 = awaitProvider(ref, designPortfolioProjectsProvider);
    const QList<Project> portfolio = co_await std::move(waiting2);
    if (portfolio.isEmpty()) {
        co_return QList<QJsonObject>();
    }
    const auto remote = requireRemote(ref);
    const auto cache = ref.watch(actionDocumentCacheProvider);
    QStringList ids;
    ids.reserve(portfolio.size());
    for (const Project &project : portfolio) {
        ids << project.id;
    }
    auto read = readPortfolioBatches(remote, table, ids);
    const QList<QJsonObject> all = co_await std::move(read);
    pulse->read = all;
    pulse->again = [remote, table, ids] { return readPortfolioBatches(remote, table, ids); };
    if (table == QLatin1String("commercial_statements")) {
        co_return cache->decodeColumn(table, all, QStringLiteral("statement_json"));
    }
    if (table == QLatin1String("programme_states") || table == QLatin1String("delay_eot_states")) {
        co_return cache->decodeColumn(table, all, QStringLiteral("state_json"));
    }
    co_return all;
}

QCoro::Task<PortfolioRowsByProject> rowsByProject(state::Ref &ref, QString table) {
    auto waiting = awaitProvider(ref, portfolioStateBatchProvider(table));
    const QList<QJsonObject> rows = co_await std::move(waiting);
    PortfolioRowsByProject grouped;
    const bool tenders = table == QLatin1String("intelligence_tenders");
    for (const QJsonObject &row : rows) {
        if (!tenders) {
            grouped[portfolioText(row, "project_id")] << row;
            continue;
        }
        const QString planning = portfolioText(row, "planning_project_id");
        const QString won = portfolioText(row, "won_project_id");
        grouped[planning] << row;
        if (won != planning) {
            grouped[won] << row;
        }
    }
    co_return grouped;
}

QCoro::Task<PortfolioRecordsByProject> recordsByProject(state::Ref &ref) {
    auto waiting = awaitProvider(ref, portfolioStateBatchProvider(QStringLiteral("project_action_items")));
    const QList<QJsonObject> rows = co_await std::move(waiting);
    // Each project's rows, in read order, are read into its list on the pool: gathering read
    // records into lists afterwards would move every record again on this thread. The log never
    // hands its records to the record sync (its own writes are guarded by the row's update time),
    // so they are read without the sync's edit baseline.
    std::vector<QString> keys(rows.size());
    rows::inParallelChunks(rows.size(), 1024, [&rows, &keys](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const QJsonValue id = rows.at(i).value(QLatin1String("project_id"));
            if (id.isString()) { // else its reading fails below
                keys[i] = id.toString();
            }
        }
    });
    QHash<QString, qsizetype> groupOf;
    QStringList projectIds;
    std::vector<std::vector<qsizetype>> members;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString &key = keys[i];
        const auto found = groupOf.constFind(key);
        if (found != groupOf.cend()) {
            members[*found].push_back(i);
            continue;
        }
        groupOf.insert(key, qsizetype(members.size()));
        projectIds << key;
        members.push_back({i});
    }
    std::vector<QList<ProjectActionItem>> read(members.size());
    rows::inParallelChunks(qsizetype(members.size()), 2, [&rows, &members, &read](qsizetype from, qsizetype to) {
        for (qsizetype group = from; group < to; ++group) {
            read[group].reserve(qsizetype(members[group].size()));
            for (const qsizetype row : members[group]) {
                read[group].append(
                    ProjectActionItem::fromJson(rows.at(row), ProjectActionItem::EditBaseline::notWanted));
            }
        }
    });
    PortfolioRecordsByProject records;
    records.reserve(projectIds.size());
    for (qsizetype group = 0; group < projectIds.size(); ++group) {
        records.insert(projectIds.at(group), std::move(read[group]));
    }
    co_return records;
}

QCoro::Task<PortfolioStatementVariations> statementVariations(state::Ref &ref) {
    auto waiting = awaitProvider(ref, portfolioRowsByProjectProvider(QStringLiteral("commercial_statements")));
    const PortfolioRowsByProject rows = co_await std::move(waiting);
    std::vector<std::pair<QString, QJsonValue>> statements;
    statements.reserve(rows.size());
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
        if (!it->isEmpty()) {
            statements.emplace_back(it.key(), it->first().value(QLatin1String("statement_json")));
        }
    }
    std::vector<std::optional<StatementVariationsBySource>> indexed(statements.size());
    rows::inParallelChunks(qsizetype(statements.size()), 4, [&statements, &indexed](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            if (const std::optional<QJsonObject> document = actionDocumentObject(statements[i].second)) {
                indexed[i] = statementVariationsBySource(*document);
            }
        }
    });
    PortfolioStatementVariations variations;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        if (indexed[i]) {
            variations.insert(statements[i].first, std::move(*indexed[i]));
        }
    }
    co_return variations;
}

QCoro::Task<QList<ProjectActionItem>> meetingActions(state::Ref &ref, QString projectId) {
    auto waiting3 = awaitProvider(ref, portfolioRecordsByProjectProvider);
    const QList<ProjectActionItem> records = (co_await std::move(waiting3)).value(projectId);
    std::optional<StatementVariationsBySource> variations;
    const bool anyVariation = std::any_of(records.cbegin(), records.cend(), isVariationRecord);
    bool seesVariations = false;
    if (anyVariation) {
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
    const auto remote = requireRemote(ref);
    auto asking = remote->allowed(QStringLiteral("can_edit_project_feature"),
                                  QJsonObject{{QStringLiteral("target_project_id"), projectId},
                                              {QStringLiteral("target_feature"), QStringLiteral("actions")}});
    co_return co_await std::move(asking);
}

QCoro::Task<ActionMemberNames> memberNames(state::Ref &ref) {
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return ActionMemberNames();
    }
    auto read = actionlogreads::readAll(requireRemote(ref), actionlogreads::workspaceMembers(workspace->id));
    const QJsonArray rows = co_await std::move(read);
    co_return actionMemberNames(rows);
}

QCoro::Task<QList<LeadMeetingAction>> leadActions(state::Ref &ref) {
    auto waiting6 = awaitProvider(ref, actionMemberNamesProvider);
    const ActionMemberNames names = co_await std::move(waiting6);
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return QList<LeadMeetingAction>();
    }
    const auto remote = requireRemote(ref);
    auto journalRead = actionlogreads::readAll(remote, actionlogreads::leadJournal(workspace->id));
    const QJsonArray journal = co_await std::move(journalRead);
    auto leadsRead = actionlogreads::readAll(remote, actionlogreads::openLeads(workspace->id));
    const QJsonArray leads = co_await std::move(leadsRead);
    co_return leadMeetingActions(journal, leads, workspace->id, names);
}

QCoro::Task<bool> leadEdit(state::Ref &ref, QString workspaceId) {
    const auto remote = requireRemote(ref);
    auto asking = remote->allowed(QStringLiteral("is_intelligence_workspace_member"),
                                  QJsonObject{{QStringLiteral("p_workspace_id"), workspaceId}});
    co_return co_await std::move(asking);
}

QCoro::Task<QHash<QString, QString>> tenderPhases(state::Ref &ref) {
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return QHash<QString, QString>();
    }
    const auto remote = requireRemote(ref);
    auto leadsRead = actionlogreads::readAll(remote, actionlogreads::healthLeads(workspace->id));
    const QJsonArray leads = co_await std::move(leadsRead);
    auto tendersRead = actionlogreads::readAll(remote, actionlogreads::workspaceTenders(workspace->id));
    const QJsonArray tenders = co_await std::move(tendersRead);
    co_return tenderActionPhases(leads, tenders);
}

QCoro::Task<QHash<QString, ActionClosure>> workspaceClosures(state::Ref &ref) {
    ref.watch(designClosingsRevisionProvider);
    auto waiting7 = awaitProvider(ref, actionMemberNamesProvider);
    const ActionMemberNames names = co_await std::move(waiting7);
    const std::optional<Workspace> workspace = co_await activeWorkspace(ref);
    if (!workspace) {
        co_return QHash<QString, ActionClosure>();
    }
    const QDateTime windowStart = nowOf(ref).toLocalTime().date().addDays(-14).startOfDay();
    auto read = actionlogreads::readAll(
        requireRemote(ref), actionlogreads::designHistory(workspace->id, formatUtcIso(windowStart.toUTC())));
    const QJsonArray rows = co_await std::move(read);
    co_return designClosures(rows, names);
}

QCoro::Task<QList<ProgrammeTask>> programmeTasks(state::Ref &ref, QString projectId) {
    auto waiting8 = portfolioRowsOf(ref, QStringLiteral("programme_states"), projectId);
    const QList<QJsonObject> mine = co_await std::move(waiting8);
    if (!mine.isEmpty()) {
        const QJsonValue stored = mine.first().value(QLatin1String("state_json"));
        if (!stored.isNull() && !stored.isUndefined()) {
            const std::optional<QJsonObject> state = actionDocumentObject(stored);
            if (!state || !state->value(QLatin1String("tasks")).isArray()) {
                throw AppError(QStringLiteral("Programme format could not be read"));
            }
            co_return programmeMeetingTasksFromState(projectId, *state);
        }
    }
    auto waiting9 = portfolioRowsOf(ref, QStringLiteral("programme_tasks"), projectId);
    const QList<QJsonObject> rows = co_await std::move(waiting9);
    QList<ProgrammeTask> tasks;
    for (const QJsonObject &row : rows) {
        tasks << ProgrammeTask::fromJson(row);
    }
    co_return tasks;
}

QCoro::Task<QList<ProjectActionItem>> noticeActions(state::Ref &ref, QString projectId) {
    auto waiting10 = portfolioRowsOf(ref, QStringLiteral("delay_eot_states"), projectId);
    const QList<QJsonObject> mine = co_await std::move(waiting10);
    if (mine.isEmpty()) {
        co_return QList<ProjectActionItem>();
    }
    const std::optional<QJsonObject> state = actionDocumentObject(mine.first().value(QLatin1String("state_json")));
    if (!state) {
        throw AppError(QStringLiteral("Notice register could not be read"));
    }
    const Instant updated = Instant::parse(portfolioText(mine.first(), "updated_at")).value_or(Instant());
    co_return projectNoticeActions(projectId, *state, updated);
}

QCoro::Task<ActionProjectSummary> projectSummary(state::Ref &ref, Project project) {
    auto waiting11 = awaitProvider(ref, meetingProgrammeTasksProvider(project.id));
    const QList<ProgrammeTask> tasks = co_await std::move(waiting11);
    const bool canViewCommercial = hasCommercialAccess(co_await currentMember(ref));
    std::optional<QJsonObject> document;
    std::optional<double> tenderMargin;
    bool unavailable = false;
    if (canViewCommercial) {
        try {
            auto statementsRead = portfolioRowsOf(ref, QStringLiteral("commercial_statements"), project.id);
            auto tendersRead = portfolioRowsOf(ref, QStringLiteral("intelligence_tenders"), project.id);
            const QList<QJsonObject> mine = co_await std::move(statementsRead);
            const QList<QJsonObject> tenders = co_await std::move(tendersRead);
            if (!mine.isEmpty()) {
                document = actionDocumentObject(mine.first().value(QLatin1String("statement_json")));
            }
            tenderMargin = tenderMarginOf(tenders, project.id);
        } catch (const std::exception &) {
            unavailable = true;
            tenderMargin.reset();
        }
    }
    co_return buildActionProjectSummary(project, tasks, nowOf(ref), tenderMargin, canViewCommercial, document,
                                        unavailable);
}

QCoro::Task<QList<DesignActionGroup>> globalGroups(state::Ref &ref) {
    auto waiting12 = awaitProvider(ref, projectActionLogAccessProvider);
    const bool access = co_await std::move(waiting12);
    if (!access) {
        co_return QList<DesignActionGroup>();
    }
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
    const QDateTime now = nowOf(ref);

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

QCoro::Task<Project> logProject(state::Ref &ref, QString projectId) {
    auto waiting13 = awaitProvider(ref, projectActionLogAccessProvider);
    const bool access = co_await std::move(waiting13);
    if (!access) {
        throw AppError(projectReviewUnavailable);
    }
    const std::optional<WorkspaceMember> member = co_await currentMember(ref);
    const state::AsyncValue<QList<Project>> loaded = ref.read(projectsProvider);
    const auto findIn = [&projectId](const QList<Project> &projects) -> std::optional<Project> {
        for (const Project &project : projects) {
            if (project.id == projectId) {
                return project;
            }
        }
        return std::nullopt;
    };
    if (member && loaded.valuePtr()) {
        const std::optional<Project> listed = findIn(*loaded.valuePtr());
        if (listed && listed->workspaceId == member->workspaceId) {
            co_return *listed;
        }
    }
    if (!member) {
        throw AppError(projectReviewUnavailable);
    }
    if (!member->isCompanyAdmin()) {
        std::optional<QList<Project>> visible;
        if (loaded.valuePtr()) {
            visible = *loaded.valuePtr();
        } else {
            try {
                auto waiting14 = awaitProvider(ref, projectsProvider);
                visible = co_await std::move(waiting14);
            } catch (const std::exception &) {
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
    if (project.workspaceId != member->workspaceId) {
        throw AppError(projectReviewUnavailable);
    }
    co_return project;
}

QCoro::Task<QList<QJsonObject>> projectSourceRows(state::Ref &ref, QString table, QString projectId) {
    const QString since = formatUtcIso(nowOf(ref).toUTC().addSecs(-14 * 24 * 3600));
    const ActionLogRead read = actionlogreads::projectSource(table, projectId, since);
    auto waiting17 = awaitProvider(ref, actionLogProjectProvider(projectId));
    co_await std::move(waiting17);
    if (isCommercialTable(table)) {
        const bool seesCommercial = hasCommercialAccess(co_await currentMember(ref));
        if (!seesCommercial) {
            co_return QList<QJsonObject>();
        }
    }
    const auto remote = requireRemote(ref);
    auto reading = actionlogreads::readAll(remote, read);
    const QJsonArray rows = co_await std::move(reading);
    if (table == QLatin1String("intelligence_tenders")) {
        auto margins = withTenderMargins(remote, rowObjectsOf(rows));
        co_return co_await std::move(margins);
    }
    co_return rowObjectsOf(rows);
}

QCoro::Task<QList<DesignActionGroup>> projectGroups(state::Ref &ref, QString projectId) {
    auto waiting18 = awaitProvider(ref, actionLogProjectProvider(projectId));
    const Project listed = co_await std::move(waiting18);
    const bool commercial = hasCommercialAccess(co_await currentMember(ref));
    const auto source = [&ref, &projectId](const char *table) {
        return awaitProvider(ref, projectActionSourceRowsProvider(qMakePair(QString::fromLatin1(table), projectId)));
    };
    auto designsRead = awaitProvider(ref, designRecordsProvider(projectId));
    auto namesRead = awaitProvider(ref, actionMemberNamesProvider);
    auto projectsRead = source("projects");
    auto recordsRead = source("project_action_items");
    auto statesRead = source("programme_states");
    auto delaysRead = source("delay_eot_states");
    auto historyRead = source("project_design_history");
    std::optional<QCoro::Task<QList<QJsonObject>>> statementsRead;
    std::optional<QCoro::Task<QList<QJsonObject>>> tendersRead;
    if (commercial) {
        statementsRead.emplace(source("commercial_statements"));
        tendersRead.emplace(source("intelligence_tenders"));
    }
    const QList<DesignRecord> designs = co_await std::move(designsRead);
    const ActionMemberNames names = co_await std::move(namesRead);
    const QList<QJsonObject> projectRows = co_await std::move(projectsRead);
    const QList<QJsonObject> recordRows = co_await std::move(recordsRead);
    const QList<QJsonObject> stateRows = co_await std::move(statesRead);
    const QList<QJsonObject> delayRows = co_await std::move(delaysRead);
    const QList<QJsonObject> historyRows = co_await std::move(historyRead);
    QList<QJsonObject> statementRows;
    QList<QJsonObject> tenderRows;
    if (commercial) {
        statementRows = co_await std::move(*statementsRead);
        tenderRows = co_await std::move(*tendersRead);
    }
    const QDateTime now = nowOf(ref);

    ProjectGroupSources sources;
    sources.project = projectRows.isEmpty() ? listed : Project::fromJson(projectRows.first());
    sources.tenderWorkspace = !projectRows.isEmpty() && portfolioText(projectRows.first(), "project_visibility") ==
                                                            QLatin1String("tender_workspace");
    sources.now = now;
    sources.designRecords = designs;
    const bool live = isLiveActionProject(sources.project, sources.tenderWorkspace);

    std::optional<QJsonObject> programme;
    if (!stateRows.isEmpty()) {
        programme = actionDocumentObject(stateRows.first().value(QLatin1String("state_json")));
    }
    if (programme) {
        sources.programmeTasks = programmeMeetingTasksFromState(projectId, *programme);
    } else if (live) {
        auto taskRead = source("programme_tasks");
        const QList<QJsonObject> taskRows = co_await std::move(taskRead);
        for (const QJsonObject &row : taskRows) {
            sources.programmeTasks << ProgrammeTask::fromJson(row);
        }
    }
    std::optional<QJsonObject> document;
    if (!statementRows.isEmpty()) {
        document = actionDocumentObject(statementRows.first().value(QLatin1String("statement_json")));
    }
    QList<ProjectActionItem> records;
    for (const QJsonObject &row : rowsOfProject(recordRows, projectId)) {
        records << ProjectActionItem::fromJson(row);
    }
    sources.meetingActions = meetingRecords(records, document, designs);
    if (live) {
        for (const QJsonObject &row : delayRows) {
            if (const auto state = actionDocumentObject(row.value(QLatin1String("state_json")))) {
                sources.noticeActions << projectNoticeActions(
                    projectId, *state, Instant::parse(portfolioText(row, "updated_at")).value_or(Instant()));
            }
        }
    }
    QSet<QString> designIds;
    for (const DesignRecord &record : designs) {
        designIds.insert(record.id);
    }
    QJsonArray history;
    for (const QJsonObject &row : historyRows) {
        history.append(row);
    }
    sources.designClosings = designClosures(history, names, designIds);
    if (sources.tenderWorkspace) {
        sources.tenderPhase =
            tenderActionPhase(tenderRows.isEmpty() ? QString() : portfolioText(tenderRows.first(), "status"));
    } else if (sources.project.status == ProjectStatus::active) {
        const std::optional<double> margin =
            tenderRows.isEmpty() ? std::nullopt : rowDecimal(tenderRows.first().value(QLatin1String("tender_margin")));
        sources.summary =
            buildActionProjectSummary(sources.project, sources.programmeTasks, now, margin, commercial, document);
    }
    co_return QList<DesignActionGroup>{assembleProjectGroup(sources, names)};
}

} // namespace actionlogdetail

} // namespace pellorin
