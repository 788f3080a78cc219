/*
 * Reads and writes design records, their history, tender workflows and procurement routes through
 * the backend client. Each operation checks its input where it has a rule for it, builds a query
 * or procedure call, and awaits it under a time limit with its own message. Reads that may exceed
 * one page go through ProjectPages and readDesignPages, and the issued view is then worked out
 * from history by issuedFromHistory. Writes that change rows by id ask for the changed ids back,
 * because an empty answer is how they learn that nothing matched. Change notices go out only after
 * the awaited write has succeeded, so readers that reload on a notice find the new data.
 */
#include "model/records/data/design_repository.h"

#include "model/records/data/design_pages.h"

#include "async/timeout.h"
#include "backend/backend_client.h"
#include "core/errors/app_error.h"
#include "model/records/domain/tender_workflow.h"

#include <QSet>

#include <stdexcept>

namespace pellorin {

namespace {

const QString recordsTable = QStringLiteral("project_design_records");
const QString historyTable = QStringLiteral("project_design_history");

// Turns a missing client into an AppError at the point of use. Inside a coroutine the exception is
// kept in the task and reaches the caller when the task is awaited.
backend::BackendClient &requireClient(backend::BackendClient *client) {
    if (!client) {
        throw AppError(QString::fromUtf8(noBackendMessage));
    }
    return *client;
}

// Nulls go last, so in a descending order rows without a timestamp do not come ahead of the newest
// dated ones.
const backend::OrderOptions newestFirst{.ascending = false, .nullsFirst = false};

// The procedure's answer counts only when it is the boolean true.
QCoro::Task<bool> askPermission(backend::BackendClient &client, QString function, QJsonObject params) {
    // A failure or exceeded limit leaves as an exception through the co_await, so a false result
    // means that an answer arrived and was not the boolean true. Callers can tell "not allowed"
    // from "could not ask".
    auto call = client.rpc(function, params);
    call.timeout(DesignRepository::readLimit);
    auto answer = call.execute();
    const backend::RestResponse response = co_await async::withTimeout(
        std::move(answer), DesignRepository::readLimit, QStringLiteral("Checking your design access timed out."));
    co_return response.data.isBool() && response.data.toBool();
}

// One page of a project's rows of `table`, newest first by `orderColumn` then id; history rows only
// when they belong to a record.
struct ProjectPages {
    // A reference, so copies of this struct share the one client, which has to outlive every read
    // still running.
    backend::BackendClient &client;
    QString table;
    QString columns;
    QString projectId;
    QString orderColumn;
    bool recordRowsOnly = false;
    QString timeoutMessage;

    // Both ends of the range are inclusive: 0 to 499 asks for 500 rows. This is a coroutine that
    // uses the object's fields, so the object must stay alive until the task is finished.
    QCoro::Task<QJsonArray> read(qint64 from, qint64 to) const {
        auto query = client.from(table).select(columns);
        query.eq(QStringLiteral("project_id"), projectId);
        // The history table also holds rows that belong to no record; this filter drops them on
        // the backend, so they do not take up places in a page.
        if (recordRowsOnly) {
            query.notFilter(QStringLiteral("record_id"), QStringLiteral("is"), QJsonValue::Null);
        }
        // The id breaks ties between rows with the same timestamp. Without it their order could
        // differ from one page request to the next, and a row at a page boundary could be missed
        // or read twice.
        query.order(orderColumn, newestFirst)
            .order(QStringLiteral("id"), newestFirst)
            .range(from, to)
            .timeout(DesignRepository::readLimit);
        auto rows = query.rows();
        co_return co_await async::withTimeout(std::move(rows), DesignRepository::readLimit, timeoutMessage);
    }
};

} // namespace

const QString DesignRepository::staleSaveMessage =
    QStringLiteral("This record changed or access was removed. Reload before editing.");
const QString DesignRepository::staleDeleteMessage =
    QStringLiteral("The record changed or you no longer have access. Reload and try again.");

namespace detail {

// Reads pages by offset until one comes back short, and joins them in the order received. With a
// page size of 500 and 1200 rows it asks for 0-499, 500-999 and 1000-1499, and the third page,
// with 200 rows, ends the loop. With exactly 1000 rows the third page is empty and ends it. An
// exception from any page ends the whole read, so a partial list is never returned.
QCoro::Task<QJsonArray> readDesignPages(DesignPageReader readPage, int pageSize) {
    QJsonArray all;
    QSet<QString> seen;
    for (qint64 offset = 0;; offset += pageSize) {
        const QJsonArray page = co_await readPage(offset, offset + pageSize - 1);
        for (const QJsonValue &row : page) {
            const QJsonValue id = row.toObject().value(QLatin1String("id"));
            // Ids may be strings or numbers. Numbers are written without decimals or exponent, so
            // the same id gives the same key on every page.
            const QString key = id.isString() ? id.toString() : QString::number(id.toDouble(), 'f', 0);
            // A row inserted between two requests pushes the others down by one, so the last row
            // of one page can come again as the first of the next. The copy read first is kept.
            if (seen.contains(key)) {
                continue;
            }
            seen.insert(key);
            all.append(row);
        }
        // The test uses the raw page size, not the number of rows added, so a full page containing
        // repeats does not end the reading early.
        if (page.size() < pageSize) {
            co_return all;
        }
    }
}

// Walks the changes from newest to oldest and lets the first deciding state of each record win:
// deleted, withdrawn or issued. Other statuses decide nothing, and the search goes on to older
// changes. A record with draft, issued, issued, from newest to oldest, is listed once, as it was
// at the newer issue; one with withdrawn, issued is left out. The input must be newest first, or
// an old issue could win over a later withdrawal.
QList<DesignRecord> issuedFromHistory(const QJsonArray &historyNewestFirst) {
    QList<DesignRecord> issued;
    QSet<QString> settled;
    for (const QJsonValue &value : historyNewestFirst) {
        const QJsonObject current = value.toObject().value(QLatin1String("current")).toObject();
        // Checked before the record is parsed, since only the id is needed here. Marking it
        // settled keeps the older issued states of a deleted record out of the result.
        if (current.value(QLatin1String("deleted")).toBool()) {
            settled.insert(current.value(QLatin1String("id")).toString());
            continue;
        }
        const DesignRecord record = DesignRecord::fromJson(current);
        if (settled.contains(record.id)) {
            continue;
        }
        if (record.status == DesignRecordStatus::withdrawn) {
            settled.insert(record.id);
        } else if (record.status == DesignRecordStatus::issued) {
            issued << record;
            settled.insert(record.id);
        }
    }
    return issued;
}

} // namespace detail

// The client is held as a plain pointer and not owned, so it must outlive this object and its
// running tasks. Null is accepted here; an operation that needs the backend then fails in
// requireClient.
DesignRepository::DesignRepository(backend::BackendClient *client, state::ChangeNotifier design,
                                   state::ChangeNotifier projects)
    : m_client(client), m_design(std::move(design)), m_projects(std::move(projects)) { }

QCoro::Task<QList<DesignRecord>> DesignRepository::records(QString projectId) {
    const ProjectPages pages{requireClient(m_client),
                             recordsTable,
                             QStringLiteral("*"),
                             projectId,
                             QStringLiteral("created_at"),
                             false,
                             QStringLiteral("Loading the design register timed out.")};
    // The lambda holds its own copy of the page settings, and read() runs on that copy, so the
    // lambda must live through all the page reads.
    auto readPage = [pages](qint64 from, qint64 to) { return pages.read(from, to); };
    const QJsonArray rows = co_await detail::readDesignPages(readPage, pageSize);
    QList<DesignRecord> records;
    records.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        records << DesignRecord::fromJson(row.toObject());
    }
    co_return records;
}

// Validation comes before the client is asked for, so an invalid record is reported by its own
// message and nothing is sent.
QCoro::Task<> DesignRepository::save(DesignRecord record) {
    if (const auto message = record.validate()) {
        throw AppError(*message);
    }
    backend::BackendClient &client = requireClient(m_client);
    const QString message = QStringLiteral("Saving the design record timed out.");
    // A new record has no stored version to compare with, so it is a plain insert and no returned
    // rows are checked; a failure arrives as an exception from the await.
    if (record.version == 0) {
        auto query = client.from(recordsTable).insert(record.toJson());
        query.timeout(writeLimit);
        auto insert = query.execute();
        co_await async::withTimeout(std::move(insert), writeLimit, message);
        m_design.notifyChanged(record.projectId);
        co_return;
    }
    // The version filter guards against lost updates. If the caller read version 3 and someone
    // else has since raised it to 4, no row matches, the answer is empty and the newer data stays
    // as it is. The selected id serves only to show whether a row changed.
    auto query = client.from(recordsTable).update(record.toJson());
    query.eq(QStringLiteral("id"), record.id)
        .eq(QStringLiteral("project_id"), record.projectId)
        .eq(QStringLiteral("version"), record.version)
        .select(QStringLiteral("id"))
        .timeout(writeLimit);
    auto update = query.rows();
    const QJsonArray changed = co_await async::withTimeout(std::move(update), writeLimit, message);
    if (changed.isEmpty()) {
        throw AppError(staleSaveMessage);
    }
    m_design.notifyChanged(record.projectId);
}

// Uses the same version check as save(), so a record that was changed after the caller read it is
// not deleted unseen.
QCoro::Task<> DesignRepository::deleteRecord(DesignRecord record) {
    backend::BackendClient &client = requireClient(m_client);
    auto query = client.from(recordsTable).remove();
    query.eq(QStringLiteral("id"), record.id)
        .eq(QStringLiteral("project_id"), record.projectId)
        .eq(QStringLiteral("version"), record.version)
        .select(QStringLiteral("id"))
        .timeout(deleteLimit);
    auto removal = query.rows();
    const QJsonArray removed = co_await async::withTimeout(std::move(removal), deleteLimit,
                                                           QStringLiteral("Deleting the design record timed out."));
    if (removed.isEmpty()) {
        throw AppError(staleDeleteMessage);
    }
    m_design.notifyChanged(record.projectId);
}

// Sends all the records in one upsert that skips ids already stored, so repeating the call after
// an unclear result, such as a timeout, does not overwrite later edits. An empty list returns
// before the client is needed and sends no notice.
QCoro::Task<> DesignRepository::addResponsibilities(QList<DesignRecord> records) {
    if (records.isEmpty()) {
        co_return;
    }
    QJsonArray rows;
    for (const DesignRecord &record : records) {
        rows.append(record.toJson());
    }
    backend::UpsertOptions options;
    options.onConflict = QStringLiteral("id");
    options.ignoreDuplicates = true;
    auto query = requireClient(m_client).from(recordsTable).upsert(rows, options);
    query.timeout(deleteLimit);
    auto write = query.execute();
    co_await async::withTimeout(std::move(write), deleteLimit, QStringLiteral("Adding the design records timed out."));
    // One notice for each project, not for each record: three records of one project and one of
    // another give two notices. They are sent even when every id was already stored.
    QSet<QString> projects;
    for (const DesignRecord &record : std::as_const(records)) {
        if (!projects.contains(record.projectId)) {
            projects.insert(record.projectId);
            m_design.notifyChanged(record.projectId);
        }
    }
}

// Reads the project's whole record history, not just the first page, because the last issue of a
// record may lie far behind newer changes. The id column is there for the repeat check in
// readDesignPages, and current carries the record's state.
QCoro::Task<QList<DesignRecord>> DesignRepository::issuedRecords(QString projectId) {
    const ProjectPages pages{requireClient(m_client),
                             historyTable,
                             QStringLiteral("id,current"),
                             projectId,
                             QStringLiteral("changed_at"),
                             true,
                             QStringLiteral("Loading the issued design records timed out.")};
    auto readPage = [pages](qint64 from, qint64 to) { return pages.read(from, to); };
    const QJsonArray history = co_await detail::readDesignPages(readPage, pageSize);
    co_return detail::issuedFromHistory(history);
}

// The two permission procedures name their project parameter differently, p_project_id here and
// target_project_id in canEdit(), so the parameter objects cannot be swapped.
QCoro::Task<bool> DesignRepository::canApprove(QString projectId) {
    QJsonObject params;
    params.insert(QStringLiteral("p_project_id"), projectId);
    auto ask = askPermission(requireClient(m_client), QStringLiteral("can_approve_design"), params);
    co_return co_await std::move(ask);
}

QCoro::Task<bool> DesignRepository::canEdit(QString projectId) {
    QJsonObject params;
    params.insert(QStringLiteral("target_project_id"), projectId);
    params.insert(QStringLiteral("target_feature"), QStringLiteral("design"));
    auto ask = askPermission(requireClient(m_client), QStringLiteral("can_edit_project_feature"), params);
    co_return co_await std::move(ask);
}

// A single request with a row limit instead of paging, so older changes beyond historyLimit are
// not returned. It keeps changes without a record, which issuedRecords() filters out.
QCoro::Task<QList<DesignHistoryEntry>> DesignRepository::history(QString projectId) {
    auto query =
        requireClient(m_client).from(historyTable).select(QStringLiteral("changed_at,changed_by,previous,current"));
    query.eq(QStringLiteral("project_id"), projectId)
        .order(QStringLiteral("changed_at"), newestFirst)
        .limit(historyLimit)
        .timeout(readLimit);
    auto read = query.rows();
    const QJsonArray rows = co_await async::withTimeout(std::move(read), readLimit,
                                                        QStringLiteral("Loading the revision history timed out."));
    QList<DesignHistoryEntry> entries;
    entries.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        entries.append(DesignHistoryEntry::fromJson(row.toObject()));
    }
    co_return entries;
}

// Ids that are unknown, not visible or without a name have no entry in the result, so callers must
// handle a missing key. An empty id list returns at once, without a client or a request.
QCoro::Task<QHash<QString, QString>> DesignRepository::profileNames(QStringList userIds) {
    QHash<QString, QString> names;
    if (userIds.isEmpty()) {
        co_return names;
    }
    auto query = requireClient(m_client).from(QStringLiteral("profiles")).select(QStringLiteral("id,full_name"));
    query.in(QStringLiteral("id"), userIds).timeout(profileLimit);
    auto read = query.rows();
    const QJsonArray rows =
        co_await async::withTimeout(std::move(read), profileLimit, QStringLiteral("Loading the authors timed out."));
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QString name = row.value(QStringLiteral("full_name")).toString().trimmed();
        if (!name.isEmpty()) {
            names.insert(row.value(QStringLiteral("id")).toString(), name);
        }
    }
    co_return names;
}

QCoro::Task<> DesignRepository::saveDesignStage(QString projectId, QString stage, QString approach) {
    const QJsonObject values{{QStringLiteral("design_stage"), stage}, {QStringLiteral("design_approach"), approach}};
    auto query = requireClient(m_client).from(QStringLiteral("projects")).update(values);
    query.eq(QStringLiteral("id"), projectId).select(QStringLiteral("id")).timeout(writeLimit);
    auto write = query.rows();
    const QJsonArray changed =
        co_await async::withTimeout(std::move(write), writeLimit, QStringLiteral("Saving the design stage timed out."));
    // The filter is on the id, so success means exactly one changed row. A missing project or
    // refused access shows up as an empty list, not necessarily as a backend error.
    if (changed.size() != 1) {
        throw AppError(QStringLiteral("The design stage was not saved."));
    }
    // Only the project readers are told, because the stage and approach are stored on the project
    // row and not in the register.
    m_projects.notifyChanged(projectId);
}

QCoro::Task<TenderWorkflow> DesignRepository::tenderWorkflow(QString tenderId) {
    // The check comes before requireClient, so an id of the wrong form gives an empty workflow
    // even when there is no client. setTenderWorkflowStep() throws for such an id instead, since a
    // write must not seem to have worked.
    if (!isPreconstructionRowId(tenderId)) {
        co_return TenderWorkflow();
    }
    auto query = requireClient(m_client).from(QStringLiteral("intelligence_tenders"));
    query.select(QStringLiteral("workflow_exceptions")).eq(QStringLiteral("id"), tenderId).timeout(readLimit);
    auto read = query.single();
    const QJsonObject row = co_await async::withTimeout(std::move(read), readLimit,
                                                        QStringLiteral("Loading the tender workflow timed out."));
    co_return TenderWorkflow::fromJson(row.value(QStringLiteral("workflow_exceptions")));
}

QCoro::Task<std::optional<QString>> DesignRepository::projectTender(QString projectId) {
    if (!isPreconstructionRowId(projectId)) {
        co_return std::nullopt;
    }
    // The id is 36 hex digits and hyphens (checked above), so it cannot change what the filter says.
    auto query = requireClient(m_client).from(QStringLiteral("intelligence_tenders"));
    // arg() fills both %1 places with the same id, and either match is enough. The limit keeps the
    // answer to one row even when several tenders point at the project, which fits the optional
    // single row read below.
    query.select(QStringLiteral("id"))
        .or_(QStringLiteral("planning_project_id.eq.%1,won_project_id.eq.%1").arg(projectId))
        .limit(1)
        .timeout(readLimit);
    auto read = query.maybeSingle();
    const std::optional<QJsonObject> row = co_await async::withTimeout(
        std::move(read), readLimit, QStringLiteral("Looking up the project's tender timed out."));
    if (!row) {
        co_return std::nullopt;
    }
    co_return row->value(QStringLiteral("id")).toString();
}

QCoro::Task<> DesignRepository::setTenderWorkflowStep(QString tenderId, QString step, QString status, QString note) {
    if (!isPreconstructionRowId(tenderId)) {
        throw AppError(QStringLiteral("This tender cannot be changed."));
    }
    QJsonObject params{{QStringLiteral("p_tender_id"), tenderId},
                       {QStringLiteral("p_step"), step},
                       {QStringLiteral("p_status"), status},
                       {QStringLiteral("p_note"), note}};
    auto call = requireClient(m_client).rpc(QStringLiteral("set_tender_workflow_step"), params);
    call.timeout(writeLimit);
    auto write = call.execute();
    co_await async::withTimeout(std::move(write), writeLimit, QStringLiteral("Saving the step status timed out."));
    // The notice carries the tender's id, not a project's, so readers of a workflow have to listen
    // for the tender id.
    m_design.notifyChanged(tenderId);
}

namespace {

// tenderWorkflow() and projectTender() above spell out this same table name, so a rename has to
// reach them too.
const QString tendersTable = QStringLiteral("intelligence_tenders");
const QString leadsTable = QStringLiteral("intelligence_opportunities");

} // namespace

// Leads and tenders live in different tables with different column names. For a lead the select
// renames workflow_procurement_route to procurement_route, so fromRow() finds the route under one
// key for both. A lead's row comes without planning project and status, as those are selected for
// tenders only.
QCoro::Task<std::optional<PreconstructionRouteRow>> DesignRepository::preconstructionRoute(QString id, bool isLead) {
    if (!isPreconstructionRowId(id)) {
        co_return std::nullopt;
    }
    auto query = requireClient(m_client).from(isLead ? leadsTable : tendersTable);
    query
        .select(isLead ? QStringLiteral("id, procurement_route:workflow_procurement_route, contractor_design")
                       : QStringLiteral("id, procurement_route, contractor_design, planning_project_id, status"))
        .eq(QStringLiteral("id"), id)
        .timeout(readLimit);
    auto read = query.maybeSingle();
    const std::optional<QJsonObject> row = co_await async::withTimeout(
        std::move(read), readLimit, QStringLiteral("Loading the procurement route timed out."));
    if (!row) {
        co_return std::nullopt;
    }
    co_return PreconstructionRouteRow::fromRow(*row);
}

QCoro::Task<> DesignRepository::savePreconstructionRoute(QString id, bool isLead, ProcurementRoute route,
                                                         bool contractorDesign) {
    if (!isPreconstructionRowId(id)) {
        throw AppError(QStringLiteral("The route was not saved."));
    }
    // The renaming used when reading works only in a select, so the write has to name the real
    // column of each table.
    const QJsonObject values{
        {isLead ? QStringLiteral("workflow_procurement_route") : QStringLiteral("procurement_route"),
         procurementroute::name(route)},
        {QStringLiteral("contractor_design"), contractorDesign}};
    auto query = requireClient(m_client).from(isLead ? leadsTable : tendersTable).update(values);
    query.eq(QStringLiteral("id"), id).select(QStringLiteral("id")).timeout(writeLimit);
    auto write = query.rows();
    const QJsonArray changed =
        co_await async::withTimeout(std::move(write), writeLimit, QStringLiteral("Saving the route timed out."));
    if (changed.size() != 1) {
        throw AppError(QStringLiteral("The route was not saved."));
    }
    m_design.notifyChanged(id);
    m_projects.notifyChanged(id); // the register's rows show the route of the tender behind a project
}

// The procedure answers with the project's id. toString() gives an empty string for anything that
// is not a string, so a null answer is reported as "no health check" and not returned as an id.
QCoro::Task<QString> DesignRepository::ensureLeadHealthWorkspace(QString leadId) {
    if (!isPreconstructionRowId(leadId)) {
        throw AppError(QStringLiteral("This lead has no health check."));
    }
    auto call = requireClient(m_client).rpc(QStringLiteral("ensure_lead_health_workspace"),
                                            QJsonObject{{QStringLiteral("p_opportunity_id"), leadId}});
    call.timeout(writeLimit);
    auto answer = call.execute();
    const backend::RestResponse response = co_await async::withTimeout(
        std::move(answer), writeLimit, QStringLiteral("Opening the lead's health check timed out."));
    const QString projectId = response.data.toString();
    if (projectId.isEmpty()) {
        throw AppError(QStringLiteral("This lead has no health check."));
    }
    m_projects.notifyChanged(projectId); // made by this call the first time
    co_return projectId;
}

} // namespace pellorin
