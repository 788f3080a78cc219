/*
 * Reads and writes leads, their journals and tenders in the backend, and turns the rows into
 * domain values. Requests start in table or call, which set the time limit; long lists are then
 * read through allRows, and tender rows take their margins from withMargins before they are
 * parsed. Changes that touch several records at once mostly go to one database function. After a
 * write has succeeded, the matching notices tell the readers of preconstruction, projects or
 * members to load again, so a write that throws first sends none from that step.
 */
#include "model/preconstruction/data/preconstruction_repository.h"

#include "backend/backend_client.h"
#include "backend/errors.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "model/preconstruction/domain/preconstruction_rows.h"

#include <QSet>

namespace pellorin {

namespace {

// These two lists define an open hand-entered lead. The lead lists and deleteManualLead filter by
// the same pair, so a lead that has left these stages can be neither listed nor deleted through
// them.
const QStringList openLeadOrigins{"manual_client", "manual_other", "imported"};
const QStringList openLeadStages{"discovered", "qualified", "pursuing"};

// A column that the row parser reads has to be named in its select text; otherwise the key is
// absent from the JSON and the field looks unset.
const char *const manualLeadColumns =
    "id, canonical_name, description, sector, project_type, address, region, estimated_value, expected_start, stage, "
    "origin, client_name, lead_contact_name, lead_contact_phone, lead_contact_email, expected_tender_at, next_action, "
    "lead_notes, owner_member_id, action_listed, updated_at";
const char *const leadSummaryColumns =
    "id, canonical_name, sector, region, estimated_value, stage, origin, client_name, lead_contact_name, "
    "lead_contact_phone, lead_contact_email, expected_tender_at, owner_member_id, action_listed";
// Every readable tender column; the margin comes through tender_margins().
const char *const tenderColumns =
    "id, workspace_id, opportunity_id, planning_project_id, origin, tender_name, client_name, tender_value, "
    "tender_return_at, status, received_at, created_at, progress, lead_estimator_name, bid_gate_status, "
    "approver_name, programme_prepared, labour_model_prepared, tender_programme_source, team_allocated, "
    "team_member_count, workflow_exceptions, follow_up_status, last_follow_up_at, next_follow_up_at, submitted_at, "
    "award_programme_source, master_programme_status, master_programme_probability, workstream, region, "
    "site_address, client_contact_name, client_phone, client_email, proposed_start_date, proposed_handover_date, "
    "proposed_project_manager, initial_site_visit_status, won_project_id, updated_at";
// The lead a tender came from arrives nested under the key intelligence_opportunities.
// receiveTenderFromLead builds the same nested object by hand, so a change of shape here concerns
// that method too.
const char *const tenderLeadEmbed =
    "intelligence_opportunities(canonical_name, estimated_value, tender_date, expected_start, address, sector, region)";
// The summaries use their own shorter column list with the lead embedded in it, so a column added
// to tenderColumns does not reach them.
const char *const summaryColumns =
    "id, opportunity_id, planning_project_id, won_project_id, origin, tender_name, client_name, tender_value, "
    "tender_return_at, status, progress, lead_estimator_name, bid_gate_status, approver_name, workstream, region, "
    "outcome_at, master_programme_status, master_programme_probability, follow_up_status, last_follow_up_at, "
    "next_follow_up_at, submitted_at, intelligence_opportunities(canonical_name, sector, region, tender_date)";

QJsonObject tenderArgument(const QString &tenderId) { return QJsonObject{{"p_tender_id", tenderId}}; }

QString nowText() { return formatUtcIso(QDateTime::currentDateTimeUtc()); }

// An unset text becomes JSON null while an empty text stays an empty string, which lets the
// database tell the two apart.
QJsonValue textOrNull(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }

// Undated rows go to the end in both directions. PostgreSQL by itself puts nulls first in a
// descending order, which would make an undated entry look like the newest.
backend::OrderOptions ascendingNullsLast() { return backend::OrderOptions{.ascending = true, .nullsFirst = false}; }
backend::OrderOptions descendingNullsLast() { return backend::OrderOptions{.ascending = false, .nullsFirst = false}; }

// The distinct non-empty texts of one column, in row order.
QStringList distinctTexts(const QJsonArray &rows, const char *column) {
    QStringList out;
    // The set answers whether a text was seen, and the list keeps the order. Ids b, a, b and an
    // empty text give b, a.
    QSet<QString> seen;
    for (const QJsonValue &row : rows) {
        const QString text = jsonValueText(row.toObject().value(QLatin1String(column)));
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            out.append(text);
        }
    }
    return out;
}

// Splits a long id list so that a lookup's filter stays a bounded length. Five ids with a size of
// 2 give chunks of 2, 2 and 1; an empty list gives no chunk and so no request. The size must be
// above zero, or the loop would not advance.
QList<QStringList> chunksOf(const QStringList &ids, int size) {
    QList<QStringList> chunks;
    for (qsizetype i = 0; i < ids.size(); i += size) {
        chunks.append(ids.mid(i, size));
    }
    return chunks;
}

} // namespace

std::optional<QString> PreconstructionRepository::currentUserId() const {
    const auto user = m_client.auth().currentUser();
    // A user object with an empty id counts as signed out, so callers can use the returned id in a
    // filter or a row without testing it again.
    if (!user || user->id.isEmpty()) {
        return std::nullopt;
    }
    return user->id;
}

std::optional<QString> PreconstructionRepository::currentUserEmail() const {
    const auto user = m_client.auth().currentUser();
    if (!user) {
        return std::nullopt;
    }
    // An address of nothing but spaces is reported as none.
    const QString email = user->email.trimmed();
    return email.isEmpty() ? std::nullopt : std::optional<QString>(email);
}

// Table queries of this class start here so that they carry the request limit; a query built
// directly on the client would go without it.
backend::RestQuery PreconstructionRepository::table(const QString &name) const {
    backend::RestQuery query = m_client.from(name);
    query.timeout(requestLimit);
    return query;
}

// Reads every row the query matches, a page at a time, so that a server row cap never cuts the
// list short. The query's order must be stable (end it with a unique column).
QCoro::Task<QJsonArray> PreconstructionRepository::allRows(backend::RestQuery query) const {
    QJsonArray all;
    // The range includes both ends, hence the minus one. With a page size of 100 the requests ask
    // for rows 0 to 99, then 100 to 199, and so on.
    for (qint64 from = 0;; from += pageSize) {
        // Each page works on a copy, so the range set for one page does not end up in the caller's
        // query or in the next page.
        backend::RestQuery page = query;
        page.range(from, from + pageSize - 1);
        const QJsonArray rows = co_await page.rows();
        for (const QJsonValue &row : rows) {
            all.append(row);
        }
        // A page that is not full is taken as the last one. With a page size of 100, 250 rows take
        // three requests, and 200 rows also take three, the last one empty. The page size must
        // therefore not exceed the server's row cap, since a capped page would look like the end.
        if (rows.size() < pageSize) {
            co_return all;
        }
    }
}

// Runs a database function and returns its reply as raw JSON. The caller decides how to read it:
// as a bare id, an object or an array. A failure leaves as an exception, and
// addLeadActionJournalEntry depends on the error code it carries.
QCoro::Task<QJsonValue> PreconstructionRepository::call(QString function, QJsonObject params) const {
    backend::RestQuery query = m_client.rpc(function, params);
    query.timeout(requestLimit);
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

QCoro::Task<QJsonArray> PreconstructionRepository::withMargins(QJsonArray rows) const {
    const QStringList ids = distinctTexts(rows, "id");
    // Without any id there is nothing to ask for, so an empty list costs no second request.
    if (ids.isEmpty()) {
        co_return rows;
    }
    QJsonObject params;
    params.insert(QStringLiteral("p_tender_ids"), QJsonArray::fromStringList(ids));
    const QJsonValue reply = co_await call(QStringLiteral("tender_margins"), params);
    // A reply that is not an array counts as an empty list of margins. The ids were copied out
    // above, so the rows can be moved here.
    co_return withTenderMargins(std::move(rows), reply.toArray());
}

// Leads ------------------------------------------------------------------------------------------

QCoro::Task<StoredLead> PreconstructionRepository::createManualLead(ManualLeadInput lead) {
    // A new lead starts in the stage qualified, one of the open stages, so it shows up in the lead
    // lists at once if its origin is one of the open origins. The description is stored twice, as
    // description and as lead_notes.
    QJsonObject row{{"workspace_id", lead.workspaceId},
                    {"contractor_design", lead.contractorDesign},
                    {"canonical_name", lead.name},
                    {"description", lead.description},
                    {"sector", lead.sector},
                    {"project_type", lead.projectType},
                    {"address", lead.address},
                    {"region", lead.region},
                    {"estimated_value", lead.estimatedValue ? QJsonValue(*lead.estimatedValue) : QJsonValue()},
                    {"expected_start", precon::dateOnlyOrNull(lead.expectedStart)},
                    {"stage", "qualified"},
                    {"origin", lead.origin},
                    {"lead_status", leadStatusFor(lead.contactPhone, lead.contactEmail)},
                    {"client_name", lead.clientName},
                    {"lead_contact_name", lead.contactName},
                    {"lead_contact_phone", lead.contactPhone},
                    {"lead_contact_email", lead.contactEmail},
                    {"expected_tender_at", precon::utcOrNull(lead.expectedTenderAt)},
                    {"next_action", lead.nextAction},
                    {"lead_notes", lead.description},
                    {"owner_member_id", textOrNull(lead.ownerMemberId)},
                    {"confidence", "organisation_contact_available"}};
    // An unset route is left out of the row instead of being sent as null, so the column's default
    // applies. The creator below is handled the same way when nobody is signed in.
    if (lead.procurementRoute) {
        row.insert("workflow_procurement_route", *lead.procurementRoute);
    }
    if (const auto user = currentUserId()) {
        row.insert("created_by", *user);
    }
    backend::RestQuery query = table("intelligence_opportunities");
    // The select after the insert makes the backend return the stored row, which saves a second
    // read for the StoredLead.
    query.insert(row).select("id, canonical_name, stage, lead_status, workflow_procurement_route, owner_member_id");
    const QJsonObject stored = co_await query.single();
    m_changes.notifyChanged();
    co_return StoredLead::fromRow(stored);
}

QCoro::Task<QList<ManualLeadRow>> PreconstructionRepository::listManualLeads(QString workspaceId) {
    backend::RestQuery query = table("intelligence_opportunities");
    // Leads with the earliest expected tender come first and undated ones last. The unique id at
    // the end keeps the order fixed between the pages of allRows.
    query.select(manualLeadColumns)
        .eq("workspace_id", workspaceId)
        .in("origin", openLeadOrigins)
        .in("stage", openLeadStages)
        .order("expected_tender_at", ascendingNullsLast())
        .order("id");
    co_return ManualLeadRow::fromRows(co_await allRows(query));
}

// Builds the summaries from three reads: the leads, the names of their owners and their
// activities. The leads are required, so a failure there reaches the caller; the other two are
// looked up by the ids found in the leads.
QCoro::Task<QList<PotentialLeadSummary>> PreconstructionRepository::listPotentialLeadSummaries(QString workspaceId) {
    backend::RestQuery query = table("intelligence_opportunities");
    query.select(leadSummaryColumns)
        .eq("workspace_id", workspaceId)
        .in("origin", openLeadOrigins)
        .in("stage", openLeadStages)
        .order("expected_tender_at", ascendingNullsLast())
        .order("id");
    const QJsonArray leads = co_await allRows(query);
    const QStringList leadIds = distinctTexts(leads, "id");
    QStringList ownerIds;
    for (const QJsonValue &row : leads) {
        // Leads without an owner, or with a blank one, add nothing here, and an owner shared by
        // several leads is looked up once.
        if (const auto owner = trimmedJsonText(row.toObject().value(QLatin1String("owner_member_id")))) {
            if (!ownerIds.contains(*owner)) {
                ownerIds.append(*owner);
            }
        }
    }

    // The owners' names and the newest actions are extras: a failure leaves them out.
    QMap<QString, QString> ownerNames;
    try {
        for (const QStringList &chunk : chunksOf(ownerIds, lookupChunk)) {
            backend::RestQuery members = table("workspace_members");
            members.select("id, display_name, invited_email, job_title").in("id", chunk);
            // The array is held by the loop's own init statement, so it outlives the iteration
            // over it.
            for (const auto array = co_await members.rows(); const QJsonValue &row : array) {
                // A member for whom no name can be formed gets no entry in the map.
                if (const auto name = leadOwnerName(row.toObject())) {
                    ownerNames.insert(jsonValueText(row.toObject().value(QLatin1String("id"))), *name);
                }
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "lead owners' names not read:" << error.what();
        // Names from chunks that were already read are dropped too, so the result has either the
        // names of the whole lookup or none.
        ownerNames.clear();
    }
    QJsonArray actions;
    try {
        for (const QStringList &chunk : chunksOf(leadIds, lookupChunk)) {
            backend::RestQuery query = table("intelligence_pursuit_activities");
            // Newest first within a lead. The chunks are cut by lead id, so the activities of one
            // lead come from one chunk and keep their order, although the joined list is not
            // sorted by time across chunks.
            query.select("id, opportunity_id, activity_type, summary, due_at, created_at")
                .in("opportunity_id", chunk)
                .order("created_at", descendingNullsLast())
                .order("id", descendingNullsLast());
            // Read in pages, because a chunk of leads can have far more activities than it has
            // leads.
            for (const auto array = co_await allRows(query); const QJsonValue &row : array) {
                actions.append(row);
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "leads' newest actions not read:" << error.what();
        // As with the names, a half-read list is discarded; otherwise some leads would show an
        // action and others would wrongly seem to have none.
        actions = QJsonArray();
    }
    co_return leadSummaries(leads, ownerNames, actions, QDateTime::currentDateTimeUtc());
}

QCoro::Task<LeadActionJournalEntry> PreconstructionRepository::addLeadActionJournalEntry(
    bool contacted, std::optional<QDateTime> nextFollowUp, QString leadId, QString summary, QString workspaceId,
    std::optional<QString> contactName, std::optional<QDateTime> completedAt) {
    // The contact name has no argument of its own in the call below; it travels inside the encoded
    // summary. The encoding does not depend on the newest entry, so it is done once, outside the
    // loop.
    const QString encoded = encodeLeadActivitySummary(summary, contactName);
    // The follow-up procedure refuses an entry when the journal moved on since it was read. Adding an
    // entry means adding it after whatever is newest, so a refusal is answered by reading again; two
    // refusals in a row mean the lead is too busy to append to now, and the refusal reaches the caller.
    QJsonValue entryId;
    for (int attempt = 0;; ++attempt) {
        // This has to be read again in each round, as the id from the previous round is the one
        // that was just refused. The order by id settles which entry is newest when two share a
        // creation time.
        backend::RestQuery newest = table("intelligence_pursuit_activities");
        newest.select("id")
            .eq("opportunity_id", leadId)
            .order("created_at", descendingNullsLast())
            .order("id", descendingNullsLast())
            .limit(1);
        const std::optional<QJsonObject> newestRow = co_await newest.maybeSingle();
        // A lead without entries sends null as the expected id. The owner arguments are part of
        // the same procedure; an entry added here asks for no change of owner.
        const QJsonObject arguments{
            {"p_opportunity_id", leadId},
            {"p_workspace_id", workspaceId},
            {"p_expected_entry_id", newestRow ? newestRow->value(QLatin1String("id")) : QJsonValue()},
            {"p_activity_type", contacted ? "contact" : "status_update"},
            {"p_summary", encoded},
            {"p_due_at", precon::utcOrNull(nextFollowUp)},
            {"p_completed_at", precon::utcOrNull(completedAt)},
            {"p_set_owner", false},
            {"p_owner_member_id", QJsonValue()}};
        try {
            entryId = co_await call(QStringLiteral("save_lead_follow_up"), arguments);
            break;
        } catch (const backend::PostgrestError &error) {
            // 40001 is PostgreSQL's code for a serialization failure and marks the refusal here.
            // In round 0 it leads to another round, in round 1 it is thrown on. An error with
            // another code is thrown at once, since reading again would not cure it.
            if (error.code() != QLatin1String("40001") || attempt >= 1) {
                throw;
            }
        }
    }
    backend::RestQuery stored = table("intelligence_pursuit_activities");
    // The procedure returns just the id, so the entry is fetched by it. An exception from this
    // last read does not mean that the entry was lost: it is already saved, and calling the method
    // again would add a second one.
    stored.select("id, summary, due_at, completed_at, created_at, activity_type").eq("id", jsonValueText(entryId));
    m_changes.notifyChanged(); // the entry is saved; reading it back is the caller's copy
    co_return LeadActionJournalEntry::fromRow(co_await stored.single(), QDateTime::currentDateTimeUtc());
}

QCoro::Task<QList<LeadActionJournalEntry>> PreconstructionRepository::listLeadActionJournal(QString leadId) {
    backend::RestQuery query = table("intelligence_pursuit_activities");
    // Oldest first, so the journal reads in the order it was written; the lookup in
    // addLeadActionJournalEntry sorts the other way to find the newest entry.
    query.select("id, activity_type, summary, due_at, completed_at, created_at")
        .eq("opportunity_id", leadId)
        .order("created_at", ascendingNullsLast())
        .order("id");
    const QJsonArray rows = co_await allRows(query);
    // One time is taken for the whole list, so entries are not parsed against slightly different
    // moments.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<LeadActionJournalEntry> entries;
    for (const QJsonValue &row : rows) {
        entries.append(LeadActionJournalEntry::fromRow(row.toObject(), now));
    }
    co_return entries;
}

QCoro::Task<> PreconstructionRepository::updatePotentialLeadOwner(QString leadId, QString memberId) {
    backend::RestQuery query = table("intelligence_opportunities");
    // updated_at is set along with the owner and comes from this machine's clock, as it does in
    // updatePotentialLeadStage.
    query.update(QJsonObject{{"owner_member_id", memberId}, {"updated_at", nowText()}}).eq("id", leadId);
    co_await query.execute();
    m_changes.notifyChanged();
}

QCoro::Task<> PreconstructionRepository::updatePotentialLeadStage(QString leadId, QString stage) {
    // The stage is checked before a query is built, so an unsupported one throws without a
    // request, a write or a notice.
    if (!isOpenLeadStage(stage)) {
        throw LeadArgumentError(QStringLiteral("stage"), stage, QStringLiteral("Unsupported lead stage"));
    }
    backend::RestQuery query = table("intelligence_opportunities");
    query.update(QJsonObject{{"stage", stage}, {"updated_at", nowText()}}).eq("id", leadId);
    co_await query.execute();
    m_changes.notifyChanged();
}

// Deletes a lead if it belongs to the workspace and is still open. The result is false when no row
// met these conditions, for example because the lead has meanwhile moved on to another stage.
QCoro::Task<bool> PreconstructionRepository::deleteManualLead(QString leadId, QString workspaceId) {
    backend::RestQuery query = table("intelligence_opportunities");
    // The select makes the backend return the ids of the deleted rows, and that is how the method
    // learns whether anything was removed.
    query.remove()
        .eq("id", leadId)
        .eq("workspace_id", workspaceId)
        .in("origin", openLeadOrigins)
        .in("stage", openLeadStages)
        .select("id");
    const QJsonArray deleted = co_await query.rows();
    // When nothing was deleted the readers' lists are still right, so they are not made to load
    // again.
    if (!deleted.isEmpty()) {
        m_changes.notifyChanged();
    }
    co_return !deleted.isEmpty();
}

// Tenders ----------------------------------------------------------------------------------------

QCoro::Task<QList<TenderRegisterRow>> PreconstructionRepository::listTenders(QString workspaceId) {
    backend::RestQuery query = table("intelligence_tenders");
    // Withdrawn and lost tenders are left out, while one with the status won would still be
    // listed. Tenders due back soonest come first, those without a return date last.
    query.select(QString::fromLatin1(tenderColumns) + ", " + tenderLeadEmbed)
        .eq("workspace_id", workspaceId)
        .not_("status", "in", QJsonArray{"withdrawn", "lost"})
        .order("tender_return_at", ascendingNullsLast())
        .order("id");
    // The awaits run from the inside out: the rows are read, the margins are put into them, and
    // then they are parsed. Parsing earlier would miss the margins.
    QList<TenderRegisterRow> tenders = TenderRegisterRow::fromRows(co_await withMargins(co_await allRows(query)));

    // A planning project with a site survey on record means the initial visit is done. Only the
    // returned rows change; a failing lookup leaves them as stored.
    try {
        // Several tenders can name the same planning project, so each project id is collected
        // once; tenders without a project are passed over.
        QStringList planningIds;
        for (const TenderRegisterRow &tender : tenders) {
            if (tender.planningProjectId && !tender.planningProjectId->isEmpty() &&
                !planningIds.contains(*tender.planningProjectId)) {
                planningIds.append(*tender.planningProjectId);
            }
        }
        QSet<QString> surveyed;
        for (const QStringList &chunk : chunksOf(planningIds, lookupChunk)) {
            backend::RestQuery surveys = table("project_action_items");
            surveys.select("project_id").in("project_id", chunk).eq("category", "Site survey");
            for (const auto array = co_await surveys.rows(); const QJsonValue &row : array) {
                surveyed.insert(jsonValueText(row.toObject().value(QLatin1String("project_id"))));
            }
        }
        // This runs after the last chunk has been read, so a lookup that fails halfway changes no
        // tender. The step can set the status to completed but does not take a stored completed
        // back when no survey is found.
        for (TenderRegisterRow &tender : tenders) {
            if (tender.planningProjectId && surveyed.contains(*tender.planningProjectId)) {
                tender.initialSiteVisitStatus = QStringLiteral("completed");
            }
        }
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "site surveys of the planning projects not read:" << error.what();
    }
    co_return tenders;
}

QCoro::Task<TenderRegisterRow> PreconstructionRepository::readTender(QString tenderId) {
    backend::RestQuery query = table("intelligence_tenders");
    query.select(QString::fromLatin1(tenderColumns) + ", " + tenderLeadEmbed).eq("id", tenderId);
    QJsonArray read;
    // The margin lookup and the row parser work on arrays, so the one tender is wrapped in an
    // array and unwrapped at the end.
    read.append(co_await query.single());
    const QList<TenderRegisterRow> rows = TenderRegisterRow::fromRows(co_await withMargins(read));
    // QList::value returns a default-constructed row if the list is empty, where an index would be
    // out of range.
    co_return rows.value(0);
}

QCoro::Task<> PreconstructionRepository::updateTender(QString tenderId, QJsonObject fields,
                                                      std::optional<QString> eventType, std::optional<QString> summary,
                                                      std::optional<TenderWorkflowPatch> workflow) {
    // Fields, event and workflow changes go to the database in one call. The arguments are sent as
    // null when unset, so the function receives the same set of names every time.
    QJsonObject arguments{{"p_tender_id", tenderId},
                          {"p_fields", fields},
                          {"p_event_type", textOrNull(eventType)},
                          {"p_summary", textOrNull(summary)},
                          {"p_workflow_set", QJsonValue()},
                          {"p_workflow_remove", QJsonValue()}};
    // Without a patch both workflow arguments stay null. With one, both are filled, so a patch
    // that just removes keys sends an empty object as the set and the key names as the list.
    if (workflow) {
        QJsonObject set;
        for (auto it = workflow->set.cbegin(); it != workflow->set.cend(); ++it) {
            set.insert(it.key(), it.value());
        }
        arguments.insert(QStringLiteral("p_workflow_set"), set);
        arguments.insert(QStringLiteral("p_workflow_remove"), QJsonArray::fromStringList(workflow->remove));
    }
    co_await call(QStringLiteral("update_tender"), arguments);
    m_changes.notifyChanged();
    m_projects.notifyChanged(tenderId); // a planning project follows its tender
}

QCoro::Task<> PreconstructionRepository::updateTenderProposedDates(QString tenderId, QDate proposedStart,
                                                                   QDate proposedHandover) {
    const QJsonObject fields{
        {"proposed_start_date", precon::dateOnlyOrNull(std::optional<QDate>(proposedStart))},
        {"proposed_handover_date", precon::dateOnlyOrNull(std::optional<QDate>(proposedHandover))}};
    // Passing through updateTender gives this change the same notices as other tender edits. No
    // event, summary or workflow patch is passed on from here.
    co_await updateTender(tenderId, fields);
}

// Revoked and saved assignments travel in a single call along with the member count and the
// summary, so there is no separate request for each assignment.
QCoro::Task<> PreconstructionRepository::saveTenderTeam(QString tenderId, QStringList revokedIds,
                                                        QList<members::AssignmentDraft> saved, int memberCount,
                                                        QString summary) {
    QJsonArray rows;
    for (const members::AssignmentDraft &draft : saved) {
        QJsonObject row = members::assignmentRow(draft);
        row.remove(QStringLiteral("assigned_by_member_id")); // the database's: the caller's membership
        // A draft without an id gets an explicit null; an existing assignment carries its id,
        // which is how the two are told apart in the call.
        row.insert(QStringLiteral("id"), draft.id ? QJsonValue(*draft.id) : QJsonValue());
        rows.append(row);
    }
    QJsonObject arguments{{"p_tender_id", tenderId},
                          {"p_revoke", QJsonArray::fromStringList(revokedIds)},
                          {"p_save", rows},
                          {"p_team_member_count", memberCount},
                          {"p_summary", summary}};
    co_await call(QStringLiteral("save_tender_team"), arguments);
    m_changes.notifyChanged();
    // The assignments belong to members as well as to the tender, so readers of members have to
    // load again too.
    m_members.notifyChanged();
}

QCoro::Task<QList<PreconstructionTenderEvent>> PreconstructionRepository::listTenderEvents(QString tenderId) {
    backend::RestQuery query = table("intelligence_tender_events");
    // Newest first, with the id deciding between events recorded at the same time and keeping the
    // pages of allRows stable.
    query.select("id, event_type, summary, recorded_at")
        .eq("tender_id", tenderId)
        .order("recorded_at", descendingNullsLast())
        .order("id", descendingNullsLast());
    const QJsonArray rows = co_await allRows(query);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<PreconstructionTenderEvent> events;
    for (const QJsonValue &row : rows) {
        events.append(PreconstructionTenderEvent::fromRow(row.toObject(), now));
    }
    co_return events;
}

QCoro::Task<PreconstructionTenderSummary> PreconstructionRepository::createExternalTender(ExternalTenderInput tender) {
    // An external tender has no lead behind it, so no opportunity_id is set, and its bid gate
    // starts as not_requested. The received time is the moment of this call.
    QJsonObject row{{"workspace_id", tender.workspaceId},
                    {"origin", "external"},
                    {"tender_name", tender.name},
                    {"client_name", tender.clientName},
                    {"tender_value", tender.value},
                    {"tender_return_at", precon::utcOrNull(tender.returnAt)},
                    {"received_at", nowText()},
                    {"status", tender.status},
                    {"progress", tender.progress},
                    {"bid_gate_status", "not_requested"},
                    {"proposed_start_date", precon::dateOnlyOrNull(tender.proposedStart)},
                    {"proposed_handover_date", precon::dateOnlyOrNull(tender.proposedHandover)}};
    if (const auto user = currentUserId()) {
        row.insert("created_by", *user);
    }
    backend::RestQuery insert = table("intelligence_tenders");
    insert.insert(row).select(tenderColumns);
    // The steps below need the id that the database gave the new row, so the insert has to be
    // finished first. The planning project is made next, and it must exist before the tender is
    // synchronised into it.
    QJsonObject stored = co_await insert.single();
    const QString id = jsonValueText(stored.value(QLatin1String("id")));
    const QString planning = co_await ensurePlanningWorkspace(id);
    co_await call(QStringLiteral("sync_tender_planning_workspace"), tenderArgument(id));
    // The stored row was returned before the planning project existed, so its id is added by hand;
    // the summary would otherwise lack it until the next read.
    stored.insert("planning_project_id", planning);
    m_changes.notifyChanged();
    // The row was selected without the lead's columns, so this summary is built from the tender's
    // own fields.
    co_return PreconstructionTenderSummary::fromRow(stored);
}

QCoro::Task<PreconstructionTenderSummary> PreconstructionRepository::receiveTenderFromLead(LeadTenderInput tender) {
    // The start date is used twice, as an argument and in the embedded lead further down, so both
    // hold the same value.
    const QJsonValue start = precon::dateOnlyOrNull(tender.proposedStart);
    const QJsonObject arguments{{"p_workspace_id", tender.workspaceId},
                                {"p_opportunity_id", tender.leadId},
                                {"p_name", tender.name},
                                {"p_client_name", tender.clientName},
                                {"p_value", tender.value},
                                {"p_return_at", precon::utcOrNull(tender.returnAt)},
                                {"p_contact_name", tender.contactName},
                                {"p_contact_phone", tender.contactPhone},
                                {"p_contact_email", tender.contactEmail},
                                {"p_site_address", tender.siteAddress},
                                {"p_workstream", tender.workstream},
                                {"p_region", tender.region},
                                {"p_project_type", tender.projectType},
                                {"p_notes", tender.notes},
                                {"p_proposed_start", start},
                                {"p_proposed_handover", precon::dateOnlyOrNull(tender.proposedHandover)}};
    const QJsonValue reply = co_await call(QStringLiteral("receive_tender_from_lead"), arguments);
    QJsonObject stored = reply.toObject();
    // The summary parser expects the lead nested in the tender row, as a select with the embed
    // returns it. Here the object is put together from the input, replacing whatever the reply has
    // under that key, so no further read is needed.
    stored.insert("intelligence_opportunities", QJsonObject{{"canonical_name", tender.name},
                                                            {"estimated_value", tender.value},
                                                            {"tender_date", precon::dateOnlyOrNull(tender.returnAt)},
                                                            {"expected_start", start},
                                                            {"address", tender.siteAddress},
                                                            {"sector", tender.workstream},
                                                            {"project_type", tender.projectType},
                                                            {"region", tender.region},
                                                            {"lead_notes", tender.notes}});
    m_changes.notifyChanged();
    m_projects.notifyChanged(tender.leadId); // the tender's planning project is made with it
    co_return PreconstructionTenderSummary::fromRow(stored);
}

QCoro::Task<> PreconstructionRepository::archiveTender(QString status, QString note, QString tenderId) {
    const QJsonObject arguments{{"p_tender_id", tenderId}, {"p_status", status}, {"p_note", note}};
    // The status and the note are handed to the database function as they are; this method makes
    // no check of its own on the status.
    co_await call(QStringLiteral("archive_tender"), arguments);
    m_changes.notifyChanged();
    m_projects.notifyChanged(tenderId);
}

QCoro::Task<std::optional<QString>> PreconstructionRepository::findTenderIdForProject(QString projectId) {
    backend::RestQuery query = table("intelligence_tenders");
    // If several tenders share the planning project, the one updated last is chosen, and those
    // without an update time come after the dated ones.
    query.select("id").eq("planning_project_id", projectId).order("updated_at", descendingNullsLast()).limit(1);
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    // No match is an ordinary answer here and gives an unset id, not an exception.
    if (!row) {
        co_return std::nullopt;
    }
    co_return jsonValueText(row->value(QLatin1String("id")));
}

// Returns the id of the tender's planning project. The notice goes to the readers of projects
// alone; createExternalTender, which calls this, sends the preconstruction notice itself when its
// own steps are finished.
QCoro::Task<QString> PreconstructionRepository::ensurePlanningWorkspace(QString tenderId) {
    const QJsonValue reply =
        co_await call(QStringLiteral("ensure_tender_planning_workspace"), tenderArgument(tenderId));
    const QString projectId = jsonValueText(reply);
    // Made (or brought in line with its tender) by this call.
    m_projects.notifyChanged(projectId);
    co_return projectId;
}

QCoro::Task<QString> PreconstructionRepository::promoteToPlanned(QString tenderId, TenderAward award) {
    // Unset award dates are sent as null. The award is one database call, so its parts are not
    // spread over separate requests from here.
    const QJsonObject arguments{{"p_tender_id", tenderId},
                                {"p_proposed_start", precon::dateOnlyOrNull(award.proposedStart)},
                                {"p_proposed_handover", precon::dateOnlyOrNull(award.proposedHandover)},
                                {"p_project_manager", award.projectManager},
                                {"p_programme_source", award.programmeSource},
                                {"p_note", award.note}};
    const QJsonValue reply = co_await call(QStringLiteral("award_tender"), arguments);
    // The reply is the bare id of the project, not an object. It is used both for the projects
    // notice and as the result, so the caller can go on to that project.
    const QString projectId = jsonValueText(reply);
    m_changes.notifyChanged();
    m_projects.notifyChanged(projectId);
    co_return projectId;
}

// Summaries --------------------------------------------------------------------------------------

QCoro::Task<QList<PreconstructionTenderSummary>> PreconstructionRepository::listTenderSummaries(QString workspaceId) {
    backend::RestQuery query = table("intelligence_tenders");
    // The order by id serves the paging of allRows; the order that callers see is made by
    // sortedTenderSummaries. No status is filtered out, so lost and withdrawn tenders are included
    // here, unlike in listTenders.
    query.select(summaryColumns).eq("workspace_id", workspaceId).order("id");
    co_return sortedTenderSummaries(co_await withMargins(co_await allRows(query)));
}

} // namespace pellorin
