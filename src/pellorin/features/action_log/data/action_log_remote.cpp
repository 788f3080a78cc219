/*
 * Loads the rows behind the action log and turns them into typed records. The log_remote functions
 * describe a read as an ActionLogRead, readAll fetches it page by page through readPage, and
 * ClientActionLogRemote turns each page into a backend query. The wire functions then convert the
 * JSON rows, leaving blanks or dropping rows where values are missing. Portfolio reads go batch by
 * batch over the project ids, and some keep their converted result in a memo for as long as the
 * raw rows stay the same. The ActionLogRemote methods call shared_from_this, so the object has to
 * be owned by a shared_ptr before they are used.
 */
#include "features/action_log/data/action_log_remote.h"

#include "async/timeout.h"
#include "backend/backend_client.h"
#include "core/values/row_chunks.h"
#include "core/values/row_reader.h"
#include "features/action_log/data/action_document_cache.h"
#include "features/action_log/data/action_read_memo.h"
#include "features/action_log/domain/action_groups.h"
#include "model/commercial/domain/stored_commercial_document.h"
#include "model/projects/data/projects_repository.h"

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

namespace pellorin::action_log {

// Applies the parts of the read as successive filters on one query, so a row has to pass them all;
// only the lists in withinAny are alternatives to each other. The read is taken by value because
// the coroutine can outlive the caller's copy while it is suspended.
QCoro::Task<QJsonArray> ClientActionLogRemote::readPage(ActionLogRead read, qint64 from, qint64 to) {
    auto query = m_client.from(read.table).select(read.columns);
    for (const auto &[column, value] : read.equal) {
        query.eq(column, value);
    }
    for (const auto &[column, values] : read.within) {
        query.in(column, values);
    }
    // An empty alternative list would put an empty or filter on the request, so the filter is
    // added only when there is something to match.
    if (!read.withinAny.isEmpty()) {
        QStringList alternatives;
        for (const auto &[column, values] : read.withinAny) {
            QStringList items;
            for (const QString &value : values) {
                // Commas separate both the items and the alternatives, so each value is quoted
                // before it is joined.
                items << backend::RestQuery::quoteListItem(value);
            }
            // With one project P in both tender columns the joined filter has the form
            // planning_project_id.in.(P),won_project_id.in.(P), with P in its quoted form, and a
            // row matching either side is returned.
            alternatives << column + QStringLiteral(".in.(") + items.join(QLatin1Char(',')) + QLatin1Char(')');
        }
        query.or_(alternatives.join(QLatin1Char(',')));
    }
    for (const QString &column : read.present) {
        query.notFilter(column, QStringLiteral("is"), QJsonValue::Null);
    }
    if (read.atLeast) {
        query.gte(read.atLeast->first, read.atLeast->second);
    }
    for (const auto &[column, ascending] : read.order) {
        query.order(column, backend::OrderOptions{.ascending = ascending});
    }
    // Both ends of the range are inclusive, which is why readAll passes from + pageSize - 1 as the
    // end.
    query.range(from, to).timeout(log_remote::pageLimit);
    auto rows = query.rows();
    co_return co_await std::move(rows);
}

// Answers true only when the procedure returns the JSON boolean true. Null, a number or the text
// "true" all count as a refusal, so an answer of an unexpected shape never grants an edit right.
QCoro::Task<bool> ClientActionLogRemote::allowed(QString procedure, QJsonObject params) {
    auto call = m_client.rpc(procedure, params);
    auto answer = call.execute();
    const backend::RestResponse response = co_await std::move(answer);
    co_return response.data.isBool() && response.data.toBool();
}

// Maps tender id to margin for the tenders that the procedure answers with a usable number.
// Tenders left out of the answer are simply missing from the map, and callers must read that as
// unknown, not as zero.
QCoro::Task<QHash<QString, double>> ClientActionLogRemote::tenderMargins(QStringList tenderIds) {
    QHash<QString, double> margins;
    // Without ids there is nothing to ask, so no request is made.
    if (tenderIds.isEmpty()) {
        co_return margins;
    }
    auto call = m_client.rpc(QStringLiteral("tender_margins"),
                             QJsonObject{{QStringLiteral("p_tender_ids"), QJsonArray::fromStringList(tenderIds)}});
    call.timeout(log_remote::pageLimit);
    auto answer = call.execute();
    const backend::RestResponse response = co_await std::move(answer);
    for (const auto array = response.data.toArray(); const QJsonValue &value : array) {
        const QJsonObject row = value.toObject();
        const std::optional<QString> id = rows::textForm(row.value(QLatin1String("tender_id")));
        const QJsonValue margin = row.value(QLatin1String("tender_margin"));
        bool ok = margin.isDouble();
        double number = margin.toDouble();
        if (!ok && margin.isString()) {
            number = margin.toString().toDouble(&ok);
        }
        if (id && ok) {
            // Should an id come back twice, the later row replaces the earlier one.
            margins.insert(*id, number);
        }
    }
    co_return margins;
}

namespace {

// Gives empty text when the key has no text form, so callers cannot tell a missing value from an
// empty one. Fields where that difference matters check wirePresent first.
QString wireText(const QJsonObject &row, QLatin1StringView key) {
    return rows::textForm(row.value(key)).value_or(QString());
}

// A key missing from the row reads as undefined and a database null reads as null; both count as
// absent.
bool wirePresent(const QJsonObject &row, QLatin1StringView key) {
    const QJsonValue value = row.value(key);
    return !value.isUndefined() && !value.isNull();
}

std::optional<Instant> wireInstant(const QJsonObject &row, QLatin1StringView key) {
    return Instant::parse(wireText(row, key));
}

// Tells wireRows at compile time whether a reader returns an optional. The general case is false
// and the specialisation for std::optional turns it true.
template<typename T>
inline constexpr bool isOptionalRow = false;
template<typename T>
inline constexpr bool isOptionalRow<std::optional<T>> = true;

// Each row of `rows` read by `read`, in read order. A reader that answers an optional leaves out
// the rows it answers none for.
template<typename Read>
auto wireRows(const QJsonArray &rows, Read read) {
    using Answer = std::invoke_result_t<Read &, const QJsonObject &>;
    // The optional branch cannot know how many rows will survive, so it reserves nothing, while
    // the other branch yields exactly one record per row.
    if constexpr (isOptionalRow<Answer>) {
        QList<typename Answer::value_type> records;
        for (const QJsonValue &row : rows) {
            if (Answer record = read(row.toObject())) {
                records << std::move(*record);
            }
        }
        return records;
    } else {
        QList<Answer> records;
        records.reserve(rows.size());
        for (const QJsonValue &row : rows) {
            records << read(row.toObject());
        }
        return records;
    }
}

QList<QJsonObject> wireObjects(const QJsonArray &rows) {
    return wireRows(rows, [](const QJsonObject &row) { return row; });
}

ActionMemberRow wireMember(const QJsonObject &row) {
    ActionMemberRow member;
    member.id = wireText(row, QLatin1StringView("id"));
    // userId is assigned only when the row carries one, so a member without a user keeps the
    // field's default instead of getting empty text.
    if (wirePresent(row, QLatin1StringView("user_id"))) {
        member.userId = wireText(row, QLatin1StringView("user_id"));
    }
    member.displayName = wireText(row, QLatin1StringView("display_name"));
    return member;
}

// Reads one journal activity, whose opportunity_id becomes leadId. The summary is assigned only
// when present, while the other text fields fall back to empty text.
LeadJournalRow wireLeadJournalEntry(const QJsonObject &row) {
    LeadJournalRow entry;
    entry.id = wireText(row, QLatin1StringView("id"));
    entry.leadId = wireText(row, QLatin1StringView("opportunity_id"));
    if (wirePresent(row, QLatin1StringView("summary"))) {
        entry.summary = wireText(row, QLatin1StringView("summary"));
    }
    entry.dueAt = rows::lenientDateTime(row.value(QLatin1StringView("due_at")));
    entry.completedAt = rows::lenientDateTime(row.value(QLatin1StringView("completed_at")));
    entry.activityType = wireText(row, QLatin1StringView("activity_type"));
    entry.createdBy = wireText(row, QLatin1StringView("created_by"));
    return entry;
}

OpenLeadRow wireOpenLead(const QJsonObject &row) {
    OpenLeadRow lead;
    lead.id = wireText(row, QLatin1StringView("id"));
    if (wirePresent(row, QLatin1StringView("canonical_name"))) {
        lead.name = wireText(row, QLatin1StringView("canonical_name"));
    }
    lead.ownerMemberId = wireText(row, QLatin1StringView("owner_member_id"));
    lead.nextAction = wireText(row, QLatin1StringView("next_action"));
    lead.expectedTenderAt = rows::lenientDateTime(row.value(QLatin1StringView("expected_tender_at")));
    return lead;
}

// Fills only what the row holds. The tender reads select different columns: portfolioBatch leaves
// out status, and workspaceTenders leaves out won_project_id and updated_at, so those fields come
// out blank there. The margin is never read here; withTenderMargins supplies it.
ActionTenderRow wireTender(const QJsonObject &row) {
    ActionTenderRow tender;
    tender.id = wireText(row, QLatin1StringView("id"));
    tender.planningProjectId = wireText(row, QLatin1StringView("planning_project_id"));
    tender.wonProjectId = wireText(row, QLatin1StringView("won_project_id"));
    tender.status = wireText(row, QLatin1StringView("status"));
    tender.updatedAt = wireInstant(row, QLatin1StringView("updated_at"));
    return tender;
}

DesignHistoryState wireHistoryState(const QJsonObject &snapshot) {
    DesignHistoryState state;
    state.status = rows::textForm(snapshot.value(QLatin1StringView("status")));
    // A missing or non-boolean deleted flag reads as false, so a snapshot counts as deleted only
    // when it says so explicitly.
    state.deleted = snapshot.value(QLatin1StringView("deleted")).toBool();
    state.currentUpdate = wireText(snapshot, QLatin1StringView("current_update"));
    return state;
}

// A change without its record or its current snapshot is left out.
std::optional<DesignHistoryRow> wireHistoryChange(const QJsonObject &row) {
    const QJsonValue current = row.value(QLatin1StringView("current"));
    if (!wirePresent(row, QLatin1StringView("record_id")) || !current.isObject()) {
        return std::nullopt;
    }
    DesignHistoryRow change;
    change.recordId = wireText(row, QLatin1StringView("record_id"));
    change.changedAt = rows::lenientDateTime(row.value(QLatin1StringView("changed_at")));
    change.changedBy = wireText(row, QLatin1StringView("changed_by"));
    // A previous snapshot that is null or missing becomes an empty object, so a change with
    // nothing before it is still kept, with a blank previous state. Only the current snapshot is
    // required.
    change.previous = wireHistoryState(row.value(QLatin1StringView("previous")).toObject());
    change.current = wireHistoryState(current.toObject());
    return change;
}

QList<DesignHistoryRow> wireHistory(const QJsonArray &rows) { return wireRows(rows, wireHistoryChange); }

// Programme and delay documents share one column name and the statement has its own. The name has
// to match what portfolioBatch selects for the table given by documentTable, or the document would
// read as not stored.
QString documentColumn(ActionDocumentKind kind) {
    return kind == ActionDocumentKind::statement ? QStringLiteral("statement_json") : QStringLiteral("state_json");
}

QString documentTable(ActionDocumentKind kind) {
    switch (kind) {
    case ActionDocumentKind::programme: return QStringLiteral("programme_states");
    case ActionDocumentKind::delays: return QStringLiteral("delay_eot_states");
    // Leaves the switch for the return below it, which also gives the function an answer on every
    // path.
    case ActionDocumentKind::statement: break;
    }
    return QStringLiteral("commercial_statements");
}

// The map a document column holds: a financial statement as the commercial model reads it, the
// other documents as any JSON.
std::optional<QJsonObject> wireDocumentMap(ActionDocumentKind kind, const QJsonValue &stored) {
    // Only statements go through the commercial model; the other kinds need no more than to be a
    // readable object. In either case a value that cannot be read gives none.
    if (kind != ActionDocumentKind::statement) {
        return actionDocumentObject(stored);
    }
    const std::optional<StoredCommercialDocument> statement = StoredCommercialDocument::ofValue(stored);
    return statement ? std::optional<QJsonObject>(statement->json()) : std::nullopt;
}

// The texts of the batch's document column decoded as wireDocumentMap decodes them.
ActionDocumentCache::Decode wireDocumentDecoder(ActionDocumentKind kind) {
    // Only statements bring their own decoder; the other kinds hand the cache an empty one.
    if (kind != ActionDocumentKind::statement) {
        return {};
    }
    // Wraps the text in a QJsonValue so that a statement decoded for the cache takes the same path
    // as one read directly by wireDocument.
    return [](const QString &text) { return wireDocumentMap(ActionDocumentKind::statement, QJsonValue(text)); };
}

// A document row whose document column is already decoded where it could be.
ActionDocumentRow wireDocument(const QJsonObject &row, ActionDocumentKind kind) {
    ActionDocumentRow document;
    document.projectId = wireText(row, QLatin1StringView("project_id"));
    const QJsonValue stored = row.value(documentColumn(kind));
    // Kept apart from the decoded document so that two cases stay distinct: stored false means the
    // column held nothing, while stored true with no document means it held something that could
    // not be read.
    document.stored = !stored.isUndefined() && !stored.isNull();
    document.document = wireDocumentMap(kind, stored);
    document.updatedAt = wireInstant(row, QLatin1StringView("updated_at"));
    return document;
}

// Each project's rows, in read order, read into its list on the pool: gathering read records
// into lists afterwards would move every record again on this thread.
template<typename Record, typename Read>
QHash<QString, QList<Record>> wireByProject(const QList<QJsonObject> &rows, Read read) {
    // Sized up front so that each worker can write its own slots without a lock; growing the
    // vector during the parallel pass would invalidate them.
    std::vector<QString> keys(rows.size());
    rows::inParallelChunks(rows.size(), 1024, [&rows, &keys](qsizetype from, qsizetype to) {
        // Each index is visited by one chunk and rows is only read, through at(), which never
        // detaches the shared list.
        for (qsizetype i = from; i < to; ++i) {
            const QJsonValue id = rows.at(i).value(QLatin1StringView("project_id"));
            if (id.isString()) { // else its reading fails below
                keys[i] = id.toString();
            }
        }
    });
    // Grouping runs on the calling thread alone because it changes shared containers. groupOf
    // gives a project's position in both projectIds and members, so the two must grow together.
    // Keys A, B, A give projectIds [A, B] and members [[0, 2], [1]], which keeps the rows of each
    // project in read order.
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
    // One list per project, filled by the one chunk that handles that group, so the lists need no
    // lock either.
    std::vector<QList<Record>> readRows(members.size());
    rows::inParallelChunks(qsizetype(members.size()), 2,
                           [&rows, &members, &readRows, &read](qsizetype from, qsizetype to) {
                               for (qsizetype group = from; group < to; ++group) {
                                   readRows[group].reserve(qsizetype(members[group].size()));
                                   for (const qsizetype row : members[group]) {
                                       // The reader runs on several threads at once through the
                                       // same reference, so any reader passed in must not change
                                       // shared state.
                                       readRows[group].append(read(rows.at(row)));
                                   }
                               }
                           });
    QHash<QString, QList<Record>> grouped;
    grouped.reserve(projectIds.size());
    for (qsizetype group = 0; group < projectIds.size(); ++group) {
        // The lists are moved into the hash, so readRows must not be used after this loop.
        // Projects without rows get no entry, and callers have to treat a missing key as an empty
        // list.
        grouped.insert(projectIds.at(group), std::move(readRows[group]));
    }
    return grouped;
}

// Portfolio records ask for no edit baseline, while projectRecords uses the default of fromJson. A
// record that needs its baseline should therefore come from the single-project read.
ProjectActionItem wirePortfolioRecord(const QJsonObject &row) {
    return ProjectActionItem::fromJson(row, ProjectActionItem::EditBaseline::notWanted);
}

ProgrammeTask wireTask(const QJsonObject &row) { return ProgrammeTask::fromJson(row); }

// The tenders with the margins the caller may see, asked of the margin procedure: the tender
// table refuses its margin column to every reader.
QCoro::Task<QList<ActionTenderRow>> withTenderMargins(std::shared_ptr<ActionLogRemote> remote,
                                                      QList<ActionTenderRow> tenders) {
    // Each id is asked for once even when tenders repeat it, and tenders without an id are left
    // out of the question.
    QStringList ids;
    for (const ActionTenderRow &tender : tenders) {
        if (!tender.id.isEmpty() && !ids.contains(tender.id)) {
            ids << tender.id;
        }
    }
    auto asking = remote->tenderMargins(ids);
    const QHash<QString, double> margins = co_await std::move(asking);
    for (ActionTenderRow &tender : tenders) {
        const auto margin = margins.constFind(tender.id);
        // A tender the procedure did not answer for gets no margin, which keeps an unknown margin
        // apart from a margin of 0.
        tender.margin = margin == margins.cend() ? std::nullopt : std::optional<double>(*margin);
    }
    co_return tenders;
}

QList<ActionTenderRow> wireTenders(const QJsonArray &rows) { return wireRows(rows, wireTender); }

// mid stops at the end of the list, so the last batch may be shorter: with 120 ids and a batch
// size of 50, start 100 gives the remaining 20.
QStringList batchOf(const QStringList &projectIds, qsizetype start) {
    return projectIds.mid(start, log_remote::portfolioBatchSize);
}

// Every batch of the portfolio's ids read whole, one after another, as read.
QCoro::Task<QList<QJsonObject>> readBatches(std::shared_ptr<ActionLogRemote> remote, QString table,
                                            QStringList projectIds) {
    // Rows are collected in batch order and no request is made for an empty id list. The raw
    // objects are kept unconverted because the memo compares them with those of the last read.
    QList<QJsonObject> rows;
    for (qsizetype start = 0; start < projectIds.size(); start += log_remote::portfolioBatchSize) {
        auto read = log_remote::readAll(remote, log_remote::portfolioBatch(table, batchOf(projectIds, start)));
        const QJsonArray batch = co_await std::move(read);
        rows << wireObjects(batch);
    }
    co_return rows;
}

} // namespace

QCoro::Task<QList<Project>> ActionLogRemote::workspaceProjects(QString workspaceId) {
    // Holding a shared pointer in the coroutine frame keeps the remote alive while the read is
    // suspended, even if the caller lets go of it. The other methods of this class do the same.
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::workspaceProjects(workspaceId));
    const QJsonArray rows = co_await std::move(read);
    co_return wireRows(rows, [](const QJsonObject &row) { return Project::fromJson(row); });
}

// Reads only the ids of the workspace's projects whose visibility is tender_workspace. As a set,
// it serves membership checks and has no order.
QCoro::Task<QSet<QString>> ActionLogRemote::tenderWorkspaceIds(QString workspaceId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::tenderWorkspaceIds(workspaceId));
    const QJsonArray rows = co_await std::move(read);
    QSet<QString> ids;
    for (const QJsonValue &row : rows) {
        ids.insert(wireText(row.toObject(), QLatin1StringView("id")));
    }
    co_return ids;
}

QCoro::Task<QList<ActionMemberRow>> ActionLogRemote::members(QString workspaceId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::workspaceMembers(workspaceId));
    const QJsonArray rows = co_await std::move(read);
    co_return wireRows(rows, wireMember);
}

QCoro::Task<QList<LeadJournalRow>> ActionLogRemote::leadJournal(QString workspaceId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::leadJournal(workspaceId));
    const QJsonArray rows = co_await std::move(read);
    co_return wireRows(rows, wireLeadJournalEntry);
}

QCoro::Task<QList<OpenLeadRow>> ActionLogRemote::openLeads(QString workspaceId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::openLeads(workspaceId));
    const QJsonArray rows = co_await std::move(read);
    co_return wireRows(rows, wireOpenLead);
}

QCoro::Task<QStringList> ActionLogRemote::leadHealthProjectIds(QString workspaceId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::healthLeads(workspaceId));
    const QJsonArray rows = co_await std::move(read);
    // The query already asks for rows with a health project, and the check here drops any row that
    // still arrives without one. Ids are not made unique: two leads on the same project give its
    // id twice.
    co_return wireRows(rows, [](const QJsonObject &row) -> std::optional<QString> {
        if (!wirePresent(row, QLatin1StringView("health_project_id"))) {
            return std::nullopt;
        }
        return wireText(row, QLatin1StringView("health_project_id"));
    });
}

QCoro::Task<QList<ActionTenderRow>> ActionLogRemote::workspaceTenders(QString workspaceId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::workspaceTenders(workspaceId));
    const QJsonArray rows = co_await std::move(read);
    co_return wireTenders(rows);
}

QCoro::Task<QList<DesignHistoryRow>> ActionLogRemote::designHistory(QString workspaceId, QString since) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::designHistory(workspaceId, since));
    const QJsonArray rows = co_await std::move(read);
    co_return wireHistory(rows);
}

// The answer comes from a database procedure through allowed, so anything but a plain true means
// no.
QCoro::Task<bool> ActionLogRemote::mayEditProjectActions(QString projectId) {
    const auto self = shared_from_this();
    const QJsonObject params{{QStringLiteral("target_project_id"), projectId},
                             {QStringLiteral("target_feature"), QStringLiteral("actions")}};
    auto asking = self->allowed(QStringLiteral("can_edit_project_feature"), params);
    co_return co_await std::move(asking);
}

QCoro::Task<bool> ActionLogRemote::mayEditLeadFollowUps(QString workspaceId) {
    const auto self = shared_from_this();
    const QJsonObject params{{QStringLiteral("p_workspace_id"), workspaceId}};
    auto asking = self->allowed(QStringLiteral("is_intelligence_workspace_member"), params);
    co_return co_await std::move(asking);
}

// The rows are fetched every time; the memo saves only the conversion when they match those kept
// for this table. The memo is used without a null check, so callers must pass one.
QCoro::Task<PortfolioRecordsByProject> ActionLogRemote::portfolioRecords(QStringList projectIds,
                                                                         std::shared_ptr<ActionReadMemo> memo) {
    const auto self = shared_from_this();
    const QString table = QStringLiteral("project_action_items");
    auto reading = readBatches(self, table, projectIds);
    QList<QJsonObject> rows = co_await std::move(reading);
    if (auto kept = memo->unchanged<PortfolioRecordsByProject>(table, rows)) {
        co_return *kept;
    }
    const PortfolioRecordsByProject all = wireByProject<ProjectActionItem>(rows, wirePortfolioRecord);
    // The raw rows are moved into the memo, so this has to come after they have been converted.
    memo->keep(table, std::move(rows), all);
    co_return all;
}

QCoro::Task<PortfolioTasksByProject> ActionLogRemote::portfolioProgrammeTasks(QStringList projectIds,
                                                                              std::shared_ptr<ActionReadMemo> memo) {
    const auto self = shared_from_this();
    const QString table = QStringLiteral("programme_tasks");
    auto reading = readBatches(self, table, projectIds);
    QList<QJsonObject> rows = co_await std::move(reading);
    if (auto kept = memo->unchanged<PortfolioTasksByProject>(table, rows)) {
        co_return *kept;
    }
    const PortfolioTasksByProject all = wireByProject<ProgrammeTask>(rows, wireTask);
    memo->keep(table, std::move(rows), all);
    co_return all;
}

// Works like the other memoised portfolio reads, with a second saving: when some rows did change,
// the document column is decoded through the cache. Both cache and memo are used without a null
// check.
QCoro::Task<PortfolioDocumentsByProject> ActionLogRemote::portfolioDocuments(ActionDocumentKind kind,
                                                                             QStringList projectIds,
                                                                             std::shared_ptr<ActionDocumentCache> cache,
                                                                             std::shared_ptr<ActionReadMemo> memo) {
    const auto self = shared_from_this();
    const QString table = documentTable(kind);
    const QString column = documentColumn(kind);
    auto reading = readBatches(self, table, projectIds);
    QList<QJsonObject> rows = co_await std::move(reading);
    if (auto kept = memo->unchanged<PortfolioDocumentsByProject>(table, rows)) {
        co_return *kept;
    }
    QList<std::optional<ActionDocumentCache::Key>> keys;
    // keys is filled alongside the result and is read by the same index below. rows itself stays
    // as it was read, because the memo must keep the raw form to compare it with the next read.
    const QList<QJsonObject> decoded = cache->decodeColumn(table, rows, column, &keys, wireDocumentDecoder(kind));
    PortfolioDocumentsByProject documents;
    documents.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size(); ++i) {
        ActionDocumentRow document = wireDocument(decoded.at(i), kind);
        document.textKey = keys.at(i);
        // One document is kept per project. If a project has several rows, the first in read order
        // wins and the later ones are ignored.
        if (!documents.contains(document.projectId)) {
            documents.insert(document.projectId, std::move(document));
        }
    }
    memo->keep(table, std::move(rows), documents);
    co_return documents;
}

// Batches run one after another, and each asks for the margins of its own tenders before the next
// begins. No memo is used here.
QCoro::Task<QList<ActionTenderRow>> ActionLogRemote::portfolioTenders(QStringList projectIds) {
    const auto self = shared_from_this();
    QList<ActionTenderRow> all;
    for (qsizetype start = 0; start < projectIds.size(); start += log_remote::portfolioBatchSize) {
        auto read = log_remote::readAll(
            self, log_remote::portfolioBatch(QStringLiteral("intelligence_tenders"), batchOf(projectIds, start)));
        const QJsonArray rows = co_await std::move(read);
        auto margins = withTenderMargins(self, wireTenders(rows));
        all << co_await std::move(margins);
    }
    co_return all;
}

QCoro::Task<std::optional<Project>> ActionLogRemote::projectRow(QString projectId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::projectSource(QStringLiteral("projects"), projectId, {}));
    const QJsonArray rows = co_await std::move(read);
    // No row means that the project does not exist or is not visible to the caller, and the answer
    // is none in both cases.
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    co_return Project::fromJson(rows.first().toObject());
}

QCoro::Task<QList<ProjectActionItem>> ActionLogRemote::projectRecords(QString projectId) {
    const auto self = shared_from_this();
    auto read =
        log_remote::readAll(self, log_remote::projectSource(QStringLiteral("project_action_items"), projectId, {}));
    const QJsonArray rows = co_await std::move(read);
    // Rows are checked against the requested project once more before conversion, so a record of
    // another project cannot enter the list. The lambda borrows projectId, which works because
    // wireRows finishes before the coroutine does.
    co_return wireRows(rows, [&projectId](const QJsonObject &row) -> std::optional<ProjectActionItem> {
        if (wireText(row, QLatin1StringView("project_id")) != projectId) {
            return std::nullopt;
        }
        return ProjectActionItem::fromJson(row);
    });
}

QCoro::Task<QList<ProgrammeTask>> ActionLogRemote::projectProgrammeTasks(QString projectId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::projectSource(QStringLiteral("programme_tasks"), projectId, {}));
    const QJsonArray rows = co_await std::move(read);
    co_return wireRows(rows, wireTask);
}

QCoro::Task<QList<ActionDocumentRow>> ActionLogRemote::projectDocuments(ActionDocumentKind kind, QString projectId) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(self, log_remote::projectSource(documentTable(kind), projectId, {}));
    const QJsonArray rows = co_await std::move(read);
    // Decodes directly, without the document cache, so textKey keeps its default here. All rows
    // are returned, not just the first.
    co_return wireRows(rows, [kind](const QJsonObject &row) { return wireDocument(row, kind); });
}

// The only single-project read that passes a start time; projectSource ignores that argument for
// the other tables, which is why they pass an empty one.
QCoro::Task<QList<DesignHistoryRow>> ActionLogRemote::projectDesignHistory(QString projectId, QString historySince) {
    const auto self = shared_from_this();
    auto read = log_remote::readAll(
        self, log_remote::projectSource(QStringLiteral("project_design_history"), projectId, historySince));
    const QJsonArray rows = co_await std::move(read);
    co_return wireHistory(rows);
}

QCoro::Task<QList<ActionTenderRow>> ActionLogRemote::projectTenders(QString projectId) {
    const auto self = shared_from_this();
    auto read =
        log_remote::readAll(self, log_remote::projectSource(QStringLiteral("intelligence_tenders"), projectId, {}));
    const QJsonArray rows = co_await std::move(read);
    auto margins = withTenderMargins(self, wireTenders(rows));
    co_return co_await std::move(margins);
}

namespace log_remote {

namespace {

// The portfolio read selects just these columns, so a field that ProjectActionItem::fromJson takes
// from a row arrives there only if its column is named here. The single-project read does not use
// this list.
const QString actionRecordColumns = QStringLiteral(
    "id,project_id,workspace_id,reference,source,category,title,details,owner_type,owner_name,owner_company,"
    "raised_at,due_at,closed_at,status,priority,risk_allocation,linked_commercial_reference,client_status,"
    "client_journal,tags,created_at,updated_at");

ActionLogRead ofWorkspace(const QString &table, const QString &columns, const QString &workspaceId) {
    ActionLogRead read;
    read.table = table;
    read.columns = columns;
    read.equal = {{QStringLiteral("workspace_id"), workspaceId}};
    return read;
}

} // namespace

// Names the same tables as the column map in portfolioBatch. A table added here needs an entry
// there as well, or its read throws.
QStringList portfolioTables() {
    return {QStringLiteral("programme_tasks"),       QStringLiteral("project_action_items"),
            QStringLiteral("programme_states"),      QStringLiteral("delay_eot_states"),
            QStringLiteral("commercial_statements"), QStringLiteral("intelligence_tenders")};
}

// Doubles as the list of tables projectSource accepts; a name outside it is refused there with an
// exception.
QStringList projectSourceTables() {
    return {QStringLiteral("projects"),
            QStringLiteral("project_action_items"),
            QStringLiteral("programme_states"),
            QStringLiteral("programme_tasks"),
            QStringLiteral("delay_eot_states"),
            QStringLiteral("commercial_statements"),
            QStringLiteral("intelligence_tenders"),
            QStringLiteral("project_design_history")};
}

ActionLogRead workspaceProjects(const QString &workspaceId) {
    ActionLogRead read = ofWorkspace(QStringLiteral("projects"), projectsdata::registerColumns(), workspaceId);
    // The second value is the ascending flag, so false sorts descending. Pages are cut by
    // position, so the order has to end in a unique column such as id; with ties a row could
    // appear on two pages or on none.
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead tenderWorkspaceIds(const QString &workspaceId) {
    ActionLogRead read = ofWorkspace(QStringLiteral("projects"), QStringLiteral("id"), workspaceId);
    // Added to the workspace filter set by ofWorkspace, so both conditions must hold.
    read.equal << std::pair<QString, QJsonValue>{QStringLiteral("project_visibility"),
                                                 QStringLiteral("tender_workspace")};
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead portfolioBatch(const QString &table, const QStringList &projectIds) {
    static const QHash<QString, QString> columns{
        {QStringLiteral("programme_tasks"), QStringLiteral("*")},
        {QStringLiteral("project_action_items"), actionRecordColumns},
        {QStringLiteral("programme_states"), QStringLiteral("project_id,state_json")},
        {QStringLiteral("delay_eot_states"), QStringLiteral("project_id,state_json,updated_at")},
        {QStringLiteral("commercial_statements"), QStringLiteral("project_id,statement_json")},
        {QStringLiteral("intelligence_tenders"), QStringLiteral("id,planning_project_id,won_project_id,updated_at")},
    };
    const auto found = columns.constFind(table);
    // An unknown table throws instead of being read with guessed columns. As the callers are
    // coroutines, the exception reaches whoever awaits them.
    if (found == columns.cend()) {
        throw std::invalid_argument("Unsupported portfolio source");
    }
    ActionLogRead read;
    read.table = table;
    read.columns = *found;
    if (table == QLatin1String("intelligence_tenders")) {
        // A tender refers to projects through two columns, so a match in either one is enough; a
        // tender still in planning is found by the first and a won one by the second.
        read.withinAny = {{QStringLiteral("planning_project_id"), projectIds},
                          {QStringLiteral("won_project_id"), projectIds}};
        read.order = {{QStringLiteral("updated_at"), false}, {QStringLiteral("id"), false}};
        return read;
    }
    read.within = {{QStringLiteral("project_id"), projectIds}};
    read.order = {{QStringLiteral("project_id"), true}};
    if (table == QLatin1String("programme_tasks") || table == QLatin1String("project_action_items")) {
        // These two tables can hold many rows for a project, so id is added to give rows with the
        // same project_id a fixed order across pages.
        read.order << std::pair<QString, bool>{QStringLiteral("id"), false};
    }
    return read;
}

// Describes the read of one table for one project. Only tenders and projects set their own
// columns; for the other tables the columns field keeps the default of ActionLogRead.
ActionLogRead projectSource(const QString &table, const QString &projectId, const QString &historySince) {
    if (!projectSourceTables().contains(table)) {
        throw std::invalid_argument("Unsupported project action source");
    }
    ActionLogRead read;
    read.table = table;
    if (table == QLatin1String("intelligence_tenders")) {
        read.columns = QStringLiteral("id,planning_project_id,won_project_id,status,updated_at");
        read.withinAny = {{QStringLiteral("planning_project_id"), {projectId}},
                          {QStringLiteral("won_project_id"), {projectId}}};
        read.order = {{QStringLiteral("id"), true}};
        return read;
    }
    if (table == QLatin1String("projects")) {
        read.columns = projectsdata::registerColumns(); // every column but the commercial ones
        // In the projects table the project is the row itself, so the filter is on id where the
        // tables below use project_id.
        read.equal = {{QStringLiteral("id"), projectId}};
        read.order = {{QStringLiteral("id"), true}};
        return read;
    }
    read.equal = {{QStringLiteral("project_id"), projectId}};
    if (table == QLatin1String("project_design_history")) {
        // The bound is inclusive: a change made exactly at historySince is returned.
        read.atLeast = std::pair<QString, QString>{QStringLiteral("changed_at"), historySince};
        read.order = {{QStringLiteral("changed_at"), false}};
    } else if (table == QLatin1String("project_action_items") || table == QLatin1String("programme_tasks")) {
        read.order = {{QStringLiteral("id"), true}};
    } else {
        read.order = {{QStringLiteral("project_id"), true}};
    }
    return read;
}

ActionLogRead workspaceMembers(const QString &workspaceId) {
    ActionLogRead read =
        ofWorkspace(QStringLiteral("workspace_members"), QStringLiteral("id,user_id,display_name"), workspaceId);
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead leadJournal(const QString &workspaceId) {
    ActionLogRead read =
        ofWorkspace(QStringLiteral("intelligence_pursuit_activities"),
                    QStringLiteral("id,opportunity_id,summary,due_at,completed_at,activity_type,created_by,created_at"),
                    workspaceId);
    // Newest entries come first, and id settles the order of entries created at the same moment.
    read.order = {{QStringLiteral("created_at"), false}, {QStringLiteral("id"), false}};
    return read;
}

ActionLogRead openLeads(const QString &workspaceId) {
    ActionLogRead read =
        ofWorkspace(QStringLiteral("intelligence_opportunities"),
                    QStringLiteral("id,canonical_name,owner_member_id,next_action,expected_tender_at"), workspaceId);
    // The two lists are separate filters, so a lead must have one of these origins and also be in
    // one of these stages. A lead in any other stage is not returned and so does not count as
    // open.
    read.within = {{QStringLiteral("origin"),
                    {QStringLiteral("manual_client"), QStringLiteral("manual_other"), QStringLiteral("imported")}},
                   {QStringLiteral("stage"),
                    {QStringLiteral("discovered"), QStringLiteral("qualified"), QStringLiteral("pursuing")}}};
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead healthLeads(const QString &workspaceId) {
    ActionLogRead read =
        ofWorkspace(QStringLiteral("intelligence_opportunities"), QStringLiteral("id,health_project_id"), workspaceId);
    // Turned by readPage into a not-null filter, so leads without a health project are left out by
    // the server.
    read.present = {QStringLiteral("health_project_id")};
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead workspaceTenders(const QString &workspaceId) {
    ActionLogRead read = ofWorkspace(QStringLiteral("intelligence_tenders"),
                                     QStringLiteral("id,planning_project_id,status"), workspaceId);
    read.order = {{QStringLiteral("id"), false}};
    return read;
}

ActionLogRead designHistory(const QString &workspaceId, const QString &since) {
    ActionLogRead read;
    read.table = QStringLiteral("project_design_history");
    // The history is filtered by the workspace of its project, reached through the embedded
    // projects row. The inner join makes that filter drop history rows; with a plain embed it
    // would only empty the embedded part and leave rows of other workspaces in the answer.
    read.columns = QStringLiteral("id,record_id,changed_at,changed_by,previous,current,projects!inner(workspace_id)");
    read.equal = {{QStringLiteral("projects.workspace_id"), workspaceId}};
    read.atLeast = std::pair<QString, QString>{QStringLiteral("changed_at"), since};
    read.order = {{QStringLiteral("changed_at"), false}, {QStringLiteral("id"), false}};
    return read;
}

// Reads pages until one comes back short, which is taken as the end. If pageSize were 1000, then
// 2000 rows would take three reads: 0 to 999, 1000 to 1999, and an empty one from 2000. The server
// must therefore be willing to return pageSize rows at once, or the read would stop early.
QCoro::Task<QJsonArray> readAll(std::shared_ptr<ActionLogRemote> remote, ActionLogRead read) {
    QJsonArray all;
    for (qint64 from = 0;; from += pageSize) {
        // The read is copied into each page's coroutine, so it is still whole for the next page.
        auto page = remote->readPage(read, from, from + pageSize - 1);
        // The limit applies to each page, not to the whole read, so a long log may take several
        // times pageLimit. A page that fails or times out ends the read, and the pages already
        // collected are not returned.
        const QJsonArray rows = co_await async::withTimeout(std::move(page), pageLimit,
                                                            QStringLiteral("Loading the action log timed out."));
        if (from == 0 && rows.size() < pageSize) {
            co_return rows; // one page: nothing to join
        }
        for (const QJsonValue &row : rows) {
            all.append(row);
        }
        if (rows.size() < pageSize) {
            co_return all;
        }
    }
}

} // namespace log_remote

} // namespace pellorin::action_log
