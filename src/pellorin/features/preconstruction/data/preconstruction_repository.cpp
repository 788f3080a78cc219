/*
 * Reads and writes leads, tenders, lead activities and tender events through a REST client, with
 * rows passing in and out as JSON. Table queries start from table(), which sets the time limit,
 * long lists are paged by allRows(), and database procedures run through call(). A tender change
 * touches several places in turn: the tender row, the linked lead, the planning workspace and the
 * event log. Each of those steps is a request of its own and is awaited before the next, so a step
 * that throws ends the sequence with the earlier ones already sent.
 */
#include "features/preconstruction/data/preconstruction_repository.h"

#include "backend/backend_client.h"
#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "features/preconstruction/domain/preconstruction_rows.h"

#include <QSet>

namespace pellorin {

namespace {

// An open lead has one of these origins and one of these stages. The two lead lists and
// deleteManualLead() filter on both, so a lead that moves on to "tendering" or "lost" drops out of
// all three.
const QStringList openLeadOrigins{"manual_client", "manual_other", "imported"};
const QStringList openLeadStages{"discovered", "qualified", "pursuing"};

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
// Asks for the linked lead's columns as an object nested in the tender row. listTenders() adds it
// to tenderColumns; receiveTenderFromLead() selects without it and fills the same key by hand.
const char *const tenderLeadEmbed =
    "intelligence_opportunities(canonical_name, estimated_value, tender_date, expected_start, address, sector, region)";
const char *const summaryColumns =
    "id, opportunity_id, planning_project_id, won_project_id, origin, tender_name, client_name, tender_value, "
    "tender_return_at, status, progress, lead_estimator_name, bid_gate_status, approver_name, workstream, region, "
    "outcome_at, master_programme_status, master_programme_probability, follow_up_status, last_follow_up_at, "
    "next_follow_up_at, submitted_at, intelligence_opportunities(canonical_name, sector, region, tender_date)";

QJsonObject tenderArgument(const QString &tenderId) { return QJsonObject{{"p_tender_id", tenderId}}; }

QString nowText() { return formatUtcIso(QDateTime::currentDateTimeUtc()); }

// An unset text becomes JSON null, while a set but empty one stays an empty string.
QJsonValue textOrNull(const std::optional<QString> &text) { return text ? QJsonValue(*text) : QJsonValue(); }

// Nulls go last in both directions, so rows without a date do not head a list whether it runs
// oldest or newest first.
backend::OrderOptions ascendingNullsLast() { return backend::OrderOptions{.ascending = true, .nullsFirst = false}; }
backend::OrderOptions descendingNullsLast() { return backend::OrderOptions{.ascending = false, .nullsFirst = false}; }

// The distinct non-empty texts of one column, in row order.
QStringList distinctTexts(const QJsonArray &rows, const char *column) {
    QStringList out;
    // The set answers the duplicate test while the list keeps first-seen order: the texts b, a, b
    // and an empty one give b, a.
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

// Cuts the ids into runs of at most size: five ids with a size of 2 give runs of 2, 2 and 1, as
// mid() stops at the end of the list. No ids give no chunks, so a caller looping over them sends
// no request. The size must be positive, or the loop would not advance.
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
    // A user with an empty id counts as no user, so the writers leave created_by out or send null
    // instead of an empty string.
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
    // Trimming comes before the empty test, so an address made of blanks counts as none.
    const QString email = user->email.trimmed();
    return email.isEmpty() ? std::nullopt : std::optional<QString>(email);
}

backend::RestQuery PreconstructionRepository::table(const QString &name) const {
    backend::RestQuery query = m_client.from(name);
    // The limit is set before the caller adds its columns and filters, so a method that starts
    // from here cannot forget it.
    query.timeout(requestLimit);
    return query;
}

// Reads every row the query matches, a page at a time, so that a server row cap never cuts the
// list short. The query's order must be stable (end it with a unique column).
QCoro::Task<QJsonArray> PreconstructionRepository::allRows(backend::RestQuery query) const {
    QJsonArray all;
    // The range includes both ends, hence the minus one. With a page size of 100 the pages would
    // be 0 to 99, then 100 to 199, with no row read twice or skipped.
    for (qint64 from = 0;; from += pageSize) {
        backend::RestQuery page = query;
        page.range(from, from + pageSize - 1);
        const QJsonArray rows = co_await page.rows();
        for (const QJsonValue &row : rows) {
            all.append(row);
        }
        // A short page is taken as the last one. When the row count is an exact multiple of
        // pageSize, one further request returns an empty page and ends the loop. This holds as
        // long as the server's row cap is not below pageSize; a lower cap would make the first
        // page look like the last.
        if (rows.size() < pageSize) {
            co_return all;
        }
    }
}

// Runs a database procedure under the same time limit as the table queries and returns the reply's
// data unconverted. The callers shape it: withMargins() takes an array, ensurePlanningWorkspace()
// and promoteToPlanned() take text, and the others ignore it.
QCoro::Task<QJsonValue> PreconstructionRepository::call(QString function, QJsonObject params) const {
    backend::RestQuery query = m_client.rpc(function, params);
    query.timeout(requestLimit);
    const backend::RestResponse response = co_await query.execute();
    co_return response.data;
}

QCoro::Task<QJsonArray> PreconstructionRepository::withMargins(QJsonArray rows) const {
    const QStringList ids = distinctTexts(rows, "id");
    // Without ids there is nothing to ask for, so the rows go back unchanged and no call is made.
    if (ids.isEmpty()) {
        co_return rows;
    }
    QJsonObject params;
    params.insert(QStringLiteral("p_tender_ids"), QJsonArray::fromStringList(ids));
    const QJsonValue reply = co_await call(QStringLiteral("tender_margins"), params);
    // toArray() gives an empty array when the reply is not an array, so withTenderMargins() then
    // gets no margins to add.
    co_return withTenderMargins(std::move(rows), reply.toArray());
}

// Leads ------------------------------------------------------------------------------------------

QCoro::Task<QJsonObject> PreconstructionRepository::createManualLead(ManualLeadInput lead) {
    // The stage starts as "qualified", which is one of openLeadStages, so the lead appears in the
    // open lists if its origin is listed too. The description is stored twice, once as description
    // and once as lead_notes. Unset optional values go in as null.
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
    // The key is left out when no route is set, which leaves the column to the database;
    // created_by below is handled the same way.
    if (lead.procurementRoute) {
        row.insert("workflow_procurement_route", *lead.procurementRoute);
    }
    if (const auto user = currentUserId()) {
        row.insert("created_by", *user);
    }
    backend::RestQuery query = table("intelligence_opportunities");
    // The select makes the insert return the stored row, so the caller also gets values it did not
    // send, such as the id.
    query.insert(row).select("*");
    co_return co_await query.single();
}

QCoro::Task<QJsonArray> PreconstructionRepository::listManualLeads(QString workspaceId) {
    backend::RestQuery query = table("intelligence_opportunities");
    // The id ends the order because allRows() needs a unique last column. Many leads can share an
    // expected date or have none, and without the id such rows could repeat or go missing between
    // two pages.
    query.select(manualLeadColumns)
        .eq("workspace_id", workspaceId)
        .in("origin", openLeadOrigins)
        .in("stage", openLeadStages)
        .order("expected_tender_at", ascendingNullsLast())
        .order("id");
    co_return co_await allRows(query);
}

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
    // Several leads can have the same owner, so each owner id is kept once. A lead for which
    // trimmedJsonText() finds no owner adds nothing to the lookup.
    QStringList ownerIds;
    for (const QJsonValue &row : leads) {
        if (const auto owner = trimmedJsonText(row.toObject().value(QLatin1String("owner_member_id")))) {
            if (!ownerIds.contains(*owner)) {
                ownerIds.append(*owner);
            }
        }
    }

    // The owners' names and the newest actions are extras: a failure leaves them out.
    QMap<QString, QString> ownerNames;
    try {
        // Chunking keeps each filter to at most lookupChunk ids, however many owners the leads
        // have.
        for (const QStringList &chunk : chunksOf(ownerIds, lookupChunk)) {
            backend::RestQuery members = table("workspace_members");
            members.select("id, display_name, invited_email, job_title").in("id", chunk);
            for (const QJsonValue &row : co_await members.rows()) {
                if (const auto name = leadOwnerName(row.toObject())) {
                    ownerNames.insert(jsonValueText(row.toObject().value(QLatin1String("id"))), *name);
                }
            }
        }
    } catch (const std::exception &) {
        // A later chunk can fail after earlier ones have filled the map. Clearing it gives all of
        // the names or none, instead of a part that depends on where the reading stopped.
        ownerNames.clear();
    }
    QJsonArray actions;
    try {
        for (const QStringList &chunk : chunksOf(leadIds, lookupChunk)) {
            backend::RestQuery query = table("intelligence_pursuit_activities");
            // Rows come newest first within a chunk, and the chunks follow one another, so the
            // combined array is not in date order as a whole. Each lead's own actions are, because
            // a lead id falls into exactly one chunk. A change to the chunking has to keep that.
            query.select("id, opportunity_id, activity_type, summary, due_at, created_at")
                .in("opportunity_id", chunk)
                .order("created_at", descendingNullsLast())
                .order("id", descendingNullsLast());
            for (const QJsonValue &row : co_await allRows(query)) {
                actions.append(row);
            }
        }
    } catch (const std::exception &) {
        // As with the names, a failure part of the way through drops the actions already read, so
        // no lead is shown with actions while others lack theirs because of the failure.
        actions = QJsonArray();
    }
    co_return leadSummaries(leads, ownerNames, actions, QDateTime::currentDateTimeUtc());
}

QCoro::Task<LeadActionJournalEntry> PreconstructionRepository::addLeadActionJournalEntry(
    bool contacted, std::optional<QDateTime> nextFollowUp, QString leadId, QString summary, QString workspaceId,
    std::optional<QString> contactName, std::optional<QDateTime> recordedAt) {
    // The contact name has no column of its own in the row below; it travels inside the summary
    // text that this encoding gives.
    const QString encoded = encodeLeadActivitySummary(summary, contactName);
    QJsonObject row{{"workspace_id", workspaceId},
                    {"opportunity_id", leadId},
                    {"activity_type", contacted ? "contact" : "status_update"},
                    {"summary", encoded},
                    {"due_at", precon::utcOrNull(nextFollowUp)},
                    {"created_by", textOrNull(currentUserId())}};
    // Without a given time the key stays out of the row, and created_at is left to the database.
    if (recordedAt) {
        row.insert("created_at", precon::utcOrNull(recordedAt));
    }
    // The activity is stored before the lead is touched, so a failed insert leaves the lead's
    // next_action as it was.
    backend::RestQuery insert = table("intelligence_pursuit_activities");
    insert.insert(row).select("id, summary, due_at, created_at, activity_type");
    QJsonObject stored = co_await insert.single();

    backend::RestQuery lead = table("intelligence_opportunities");
    // The lead gets the plain summary, not the encoded text stored with the activity.
    lead.update(QJsonObject{{"next_action", summary}, {"updated_at", nowText()}}).eq("id", leadId);
    co_await lead.execute();

    // If the reply has no usable summary, the text just sent takes its place, so that fromRow()
    // still has one to work from.
    if (!trimmedJsonText(stored.value(QLatin1String("summary")))) {
        stored.insert("summary", encoded);
    }
    co_return LeadActionJournalEntry::fromRow(stored, QDateTime::currentDateTimeUtc());
}

QCoro::Task<QList<LeadActionJournalEntry>> PreconstructionRepository::listLeadActionJournal(QString leadId) {
    backend::RestQuery query = table("intelligence_pursuit_activities");
    // The journal runs oldest first, while listTenderEvents() runs newest first. The id settles
    // equal times and keeps the paging stable.
    query.select("id, activity_type, summary, due_at, created_at")
        .eq("opportunity_id", leadId)
        .order("created_at", ascendingNullsLast())
        .order("id");
    const QJsonArray rows = co_await allRows(query);
    // The time is taken once, so that every entry is built against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<LeadActionJournalEntry> entries;
    for (const QJsonValue &row : rows) {
        entries.append(LeadActionJournalEntry::fromRow(row.toObject(), now));
    }
    co_return entries;
}

QCoro::Task<> PreconstructionRepository::updatePotentialLeadOwner(QString leadId, QString memberId) {
    backend::RestQuery query = table("intelligence_opportunities");
    query.update(QJsonObject{{"owner_member_id", memberId}, {"updated_at", nowText()}}).eq("id", leadId);
    co_await query.execute();
}

QCoro::Task<> PreconstructionRepository::updatePotentialLeadStage(QString leadId, QString stage) {
    // The check runs before any request. As this is a coroutine, the caller sees the exception
    // when it awaits the task, not at the call itself. The stages "tendering" and "lost" are set
    // by receiveTenderFromLead() and archiveTender().
    if (!isOpenLeadStage(stage)) {
        throw LeadArgumentError(QStringLiteral("stage"), stage, QStringLiteral("Unsupported lead stage"));
    }
    backend::RestQuery query = table("intelligence_opportunities");
    query.update(QJsonObject{{"stage", stage}, {"updated_at", nowText()}}).eq("id", leadId);
    co_await query.execute();
}

QCoro::Task<> PreconstructionRepository::deleteManualLead(QString leadId, QString workspaceId) {
    backend::RestQuery query = table("intelligence_opportunities");
    // The delete repeats the workspace and open-lead filters beside the id. A lead of another
    // workspace, or one that has moved to "tendering" since the page was loaded, matches nothing
    // and stays.
    query.remove()
        .eq("id", leadId)
        .eq("workspace_id", workspaceId)
        .in("origin", openLeadOrigins)
        .in("stage", openLeadStages);
    co_await query.execute();
}

// Tenders ----------------------------------------------------------------------------------------

QCoro::Task<QJsonArray> PreconstructionRepository::listTenders(QString workspaceId) {
    backend::RestQuery query = table("intelligence_tenders");
    // Withdrawn and lost tenders are left out by the query, so a tender archived with either
    // status is gone from the next read. Undated tenders come after the dated ones, and the id
    // makes the order unique for paging.
    query.select(QString::fromLatin1(tenderColumns) + ", " + tenderLeadEmbed)
        .eq("workspace_id", workspaceId)
        .not_("status", "in", QJsonArray{"withdrawn", "lost"})
        .order("tender_return_at", ascendingNullsLast())
        .order("id");
    QJsonArray rows = co_await withMargins(co_await allRows(query));

    // A planning project with a site survey on record means the initial visit is done. Only the
    // returned rows change; a failing lookup leaves them as stored.
    try {
        QSet<QString> surveyed;
        // distinctTexts() skips empty ids, so tenders without a planning project take no part in
        // the lookup, and a project shared by several tenders is asked for once.
        for (const QStringList &chunk : chunksOf(distinctTexts(rows, "planning_project_id"), lookupChunk)) {
            backend::RestQuery surveys = table("project_action_items");
            surveys.select("project_id").in("project_id", chunk).eq("category", "Site survey");
            for (const QJsonValue &row : co_await surveys.rows()) {
                // A project can have several survey items; the set reduces them to one entry.
                surveyed.insert(jsonValueText(row.toObject().value(QLatin1String("project_id"))));
            }
        }
        // This loop starts only when every chunk has been read, so a failed lookup changes no row
        // at all, not just some of them.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject row = rows.at(i).toObject();
            if (surveyed.contains(jsonValueText(row.value(QLatin1String("planning_project_id"))))) {
                row.insert("initial_site_visit_status", "completed");
                // toObject() gave a copy, so the changed row has to be put back; without the
                // replace the returned array would keep the old status.
                rows.replace(i, row);
            }
        }
    } catch (const std::exception &) { }
    co_return rows;
}

// The steps run in a fixed order: write the columns, patch the workflow map, copy dates to the
// lead, sync the planning workspace, record the event. The sync follows the writes so that it can
// work from the new values, and the event comes last so that a failure before it leaves no entry
// for an unfinished change. archiveTender() and promoteToPlanned() go through here too, so a
// change of order affects them as well.
QCoro::Task<> PreconstructionRepository::updateTender(QString tenderId, QJsonObject fields,
                                                      std::optional<QString> eventType, std::optional<QString> summary,
                                                      std::optional<TenderWorkflowPatch> workflow) {
    QJsonObject values = fields;
    values.insert("updated_at", nowText());
    backend::RestQuery update = table("intelligence_tenders");
    update.update(values)
        .eq("id", tenderId)
        .select("opportunity_id, tender_return_at, proposed_start_date, proposed_handover_date");
    // The update returns the row as stored, and the lead is given those dates instead of the ones
    // in fields.
    const QJsonArray written = co_await update.rows();
    // The map is changed by a procedure that takes the keys to set and the keys to remove, so the
    // caller does not have to send the whole map to change one entry.
    if (workflow) {
        QJsonObject set;
        for (auto it = workflow->set.cbegin(); it != workflow->set.cend(); ++it) {
            set.insert(it.key(), it.value());
        }
        QJsonObject arguments;
        arguments.insert(QStringLiteral("p_tender_id"), tenderId);
        arguments.insert(QStringLiteral("p_set"), set);
        arguments.insert(QStringLiteral("p_remove"), QJsonArray::fromStringList(workflow->remove));
        const QString procedure = QStringLiteral("merge_tender_workflow_exceptions");
        co_await call(procedure, arguments);
    }

    // When the update matched no row, stored is empty and there is no lead to copy to; the sync
    // call below is still made.
    const QJsonObject stored = written.isEmpty() ? QJsonObject() : written.first().toObject();
    const QString leadId = jsonValueText(stored.value(QLatin1String("opportunity_id")));
    // The test is whether the caller sent the key, not whether it holds a date, so a date sent as
    // null is copied too. An edit of progress alone has neither key and sends no request for the
    // lead, while one with just proposed_start_date changes expected_start and leaves tender_date
    // alone.
    const bool copiesReturn = fields.contains(QLatin1String("tender_return_at"));
    const bool copiesStart = fields.contains(QLatin1String("proposed_start_date"));
    if (!leadId.isEmpty() && (copiesReturn || copiesStart)) {
        QJsonObject lead{{"updated_at", nowText()}};
        if (copiesReturn) {
            lead.insert("tender_date",
                        precon::dateOnlyOrNull(precon::dateTime(stored.value(QLatin1String("tender_return_at")))));
        }
        if (copiesStart) {
            lead.insert("expected_start",
                        precon::dateOnlyOrNull(precon::dateTime(stored.value(QLatin1String("proposed_start_date")))));
        }
        backend::RestQuery copy = table("intelligence_opportunities");
        copy.update(lead).eq("id", leadId);
        co_await copy.execute();
    }
    co_await call(QStringLiteral("sync_tender_planning_workspace"), tenderArgument(tenderId));
    // An event needs both a type and a summary; with only one of them nothing is recorded.
    if (eventType && summary) {
        // The log starts from fields, not values, so the updated_at stamp added above is not
        // listed as a change. The workflow entry is the caller's recordedMap, which goes to the
        // log only; the stored map was changed by the patch.
        QJsonObject newValues = fields;
        if (workflow) {
            newValues.insert("workflow_exceptions", workflow->recordedMap);
        }
        co_await recordEvent(tenderId, *eventType, *summary, newValues);
    }
}

QCoro::Task<> PreconstructionRepository::recordEvent(QString tenderId, QString eventType, QString summary,
                                                     QJsonObject newValues) {
    // The callers pass no workspace, so it is read from the tender, which puts the event in the
    // same workspace as the tender it belongs to.
    backend::RestQuery tender = table("intelligence_tenders");
    tender.select("workspace_id").eq("id", tenderId);
    const QJsonObject row = co_await tender.single();
    backend::RestQuery insert = table("intelligence_tender_events");
    insert.insert(QJsonObject{{"workspace_id", row.value(QLatin1String("workspace_id"))},
                              {"tender_id", tenderId},
                              {"event_type", eventType},
                              {"summary", summary},
                              {"new_values", newValues},
                              {"recorded_by", textOrNull(currentUserId())}});
    co_await insert.execute();
}

QCoro::Task<QList<PreconstructionTenderEvent>> PreconstructionRepository::listTenderEvents(QString tenderId) {
    backend::RestQuery query = table("intelligence_tender_events");
    // Newest first, with the id also descending, so that events of the same moment keep one fixed
    // order across pages.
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

QCoro::Task<QJsonObject> PreconstructionRepository::createExternalTender(ExternalTenderInput tender) {
    // Status and progress come from the caller, while origin and bid gate status are fixed here.
    // The return keeps its time of day in UTC; the proposed start and handover are stored as dates
    // only.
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
    QJsonObject stored = co_await insert.single();
    const QString id = jsonValueText(stored.value(QLatin1String("id")));
    // The workspace is ensured before the sync is called, so that the sync has one to work on.
    const QString planning = co_await ensurePlanningWorkspace(id);
    co_await call(QStringLiteral("sync_tender_planning_workspace"), tenderArgument(id));
    // The row was returned by the insert, before the planning workspace was ensured, so the id is
    // put in by hand. Without this line the caller would get the earlier value.
    stored.insert("planning_project_id", planning);
    co_return stored;
}

QCoro::Task<QJsonObject> PreconstructionRepository::receiveTenderFromLead(LeadTenderInput tender, bool reuseExisting) {
    // These two are converted once because they are used several times below, which keeps the
    // tender, the lead and the returned object on the same dates.
    const QJsonValue tenderDate = precon::dateOnlyOrNull(tender.returnAt);
    const QJsonValue start = precon::dateOnlyOrNull(tender.proposedStart);
    // The same columns serve the update and the insert. For this reason created_by is not among
    // them and is added in the insert branch alone.
    QJsonObject columns{{"workspace_id", tender.workspaceId},
                        {"opportunity_id", tender.leadId},
                        {"origin", "pellorin"},
                        {"tender_name", tender.name},
                        {"client_name", tender.clientName},
                        {"tender_value", tender.value},
                        {"tender_return_at", precon::utcOrNull(tender.returnAt)},
                        {"received_at", nowText()},
                        {"status", "received"},
                        {"progress", 0.12},
                        {"bid_gate_status", "not_requested"},
                        {"client_contact_name", tender.contactName},
                        {"client_phone", tender.contactPhone},
                        {"client_email", tender.contactEmail},
                        {"site_address", tender.siteAddress},
                        {"workstream", tender.workstream},
                        {"region", tender.region},
                        {"proposed_start_date", start},
                        {"proposed_handover_date", precon::dateOnlyOrNull(tender.proposedHandover)}};

    std::optional<QJsonObject> existing;
    // Without reuseExisting nothing is looked up, so a new tender is inserted even if the lead has
    // one already. The limit of one keeps maybeSingle() to a single row when a lead has several
    // tenders.
    if (reuseExisting) {
        backend::RestQuery find = table("intelligence_tenders");
        find.select("id").eq("workspace_id", tender.workspaceId).eq("opportunity_id", tender.leadId).limit(1);
        existing = co_await find.maybeSingle();
    }
    QJsonObject stored;
    if (existing) {
        // The creator of a tender stays the one who first made it.
        backend::RestQuery update = table("intelligence_tenders");
        // A reused tender is overwritten with the whole set, including received_at, status,
        // progress and bid_gate_status, so it starts again as "received" at 0.12 and
        // "not_requested".
        update.update(columns).eq("id", jsonValueText(existing->value(QLatin1String("id")))).select(tenderColumns);
        stored = co_await update.single();
    } else {
        if (const auto user = currentUserId()) {
            columns.insert("created_by", *user);
        }
        backend::RestQuery insert = table("intelligence_tenders");
        insert.insert(columns).select(tenderColumns);
        stored = co_await insert.single();
    }

    // The lead takes over the tender's values and moves to "tendering", which takes it off the
    // open lead lists. This follows the tender write, so if that one fails the lead stays open and
    // unchanged. The tender's workstream is stored as the lead's sector.
    backend::RestQuery lead = table("intelligence_opportunities");
    lead.update(QJsonObject{{"canonical_name", tender.name},
                            {"client_name", tender.clientName},
                            {"estimated_value", tender.value},
                            {"address", tender.siteAddress},
                            {"sector", tender.workstream},
                            {"project_type", tender.projectType},
                            {"region", tender.region},
                            {"expected_start", start},
                            {"lead_contact_name", tender.contactName},
                            {"lead_contact_phone", tender.contactPhone},
                            {"lead_contact_email", tender.contactEmail},
                            {"lead_notes", tender.notes},
                            {"stage", "tendering"},
                            {"tender_status", "received"},
                            {"tender_date", tenderDate},
                            {"updated_at", nowText()}})
        .eq("id", tender.leadId);
    co_await lead.execute();

    // The stored row came back without the nested lead, so it is built here from the values just
    // written, which saves a second read. Besides the columns of tenderLeadEmbed it has
    // project_type and lead_notes.
    stored.insert("intelligence_opportunities", QJsonObject{{"canonical_name", tender.name},
                                                            {"estimated_value", tender.value},
                                                            {"tender_date", tenderDate},
                                                            {"expected_start", start},
                                                            {"address", tender.siteAddress},
                                                            {"sector", tender.workstream},
                                                            {"project_type", tender.projectType},
                                                            {"region", tender.region},
                                                            {"lead_notes", tender.notes}});
    const QString id = jsonValueText(stored.value(QLatin1String("id")));
    const QString planning = co_await ensurePlanningWorkspace(id);
    co_await call(QStringLiteral("sync_tender_planning_workspace"), tenderArgument(id));
    stored.insert("planning_project_id", planning);
    co_return stored;
}

QCoro::Task<> PreconstructionRepository::archiveTender(QString status, QString note, QString tenderId) {
    // The lead id is read first because updateTender() does not return it. A tender that is not
    // found, or has no lead, leaves leadId empty and the last step is skipped.
    backend::RestQuery find = table("intelligence_tenders");
    find.select("opportunity_id").eq("id", tenderId);
    const std::optional<QJsonObject> row = co_await find.maybeSingle();
    const QString leadId = row ? jsonValueText(row->value(QLatin1String("opportunity_id"))) : QString();
    const QJsonObject archived{{"status", status}, {"outcome_at", nowText()}, {"follow_up_status", note}};
    // The note is stored as follow_up_status and is also the event's summary. None of these fields
    // is a date that updateTender() copies, so the lead is left untouched until the step below.
    co_await updateTender(tenderId, archived, QStringLiteral("tender_archived"), note);
    if (!leadId.isEmpty()) {
        backend::RestQuery lead = table("intelligence_opportunities");
        // The lead is closed only after the tender has been archived, so a failure there leaves
        // the lead in its stage.
        lead.update(QJsonObject{{"stage", "lost"}, {"updated_at", nowText()}}).eq("id", leadId);
        co_await lead.execute();
    }
}

QCoro::Task<std::optional<QString>> PreconstructionRepository::findTenderIdForProject(QString projectId) {
    backend::RestQuery query = table("intelligence_tenders");
    // If several tenders point at the same project, the one updated last is taken. Nulls go last,
    // so a row without updated_at is chosen only when no dated one exists.
    query.select("id").eq("planning_project_id", projectId).order("updated_at", descendingNullsLast()).limit(1);
    const std::optional<QJsonObject> row = co_await query.maybeSingle();
    if (!row) {
        co_return std::nullopt;
    }
    co_return jsonValueText(row->value(QLatin1String("id")));
}

// Returns the procedure's reply as text. Both methods that create a tender put it into the row as
// planning_project_id.
QCoro::Task<QString> PreconstructionRepository::ensurePlanningWorkspace(QString tenderId) {
    const QJsonValue reply =
        co_await call(QStringLiteral("ensure_tender_planning_workspace"), tenderArgument(tenderId));
    co_return jsonValueText(reply);
}

QCoro::Task<QString> PreconstructionRepository::promoteToPlanned(QString tenderId, TenderAward award) {
    // The baseline is read and stored by the database for the caller, before anything changes.
    co_await call(QStringLiteral("capture_tender_award_baseline"), tenderArgument(tenderId));
    // As proposed_start_date is among these fields, updateTender() also copies the start to the
    // linked lead's expected_start; tender_return_at is not, so the lead's tender_date stays.
    const QJsonObject awarded{{"proposed_start_date", precon::dateOnlyOrNull(award.proposedStart)},
                              {"proposed_handover_date", precon::dateOnlyOrNull(award.proposedHandover)},
                              {"proposed_project_manager", award.projectManager},
                              {"award_programme_source", award.programmeSource},
                              {"follow_up_status", award.note},
                              {"outcome_at", nowText()}};
    co_await updateTender(tenderId, awarded, QStringLiteral("tender_won"), award.note);
    // The promotion comes last, when the award's dates and project manager are stored and the
    // workspace has been synced with them. If the update throws, the promotion is not reached.
    const QJsonValue reply =
        co_await call(QStringLiteral("promote_tender_planning_workspace"), tenderArgument(tenderId));
    co_return jsonValueText(reply);
}

// Summaries --------------------------------------------------------------------------------------

QCoro::Task<QList<PreconstructionTenderSummary>> PreconstructionRepository::listTenderSummaries(QString workspaceId) {
    backend::RestQuery query = table("intelligence_tenders");
    // Unlike listTenders() there is no status filter, so lost and withdrawn tenders are included.
    // The order by id serves the paging; sortedTenderSummaries() then puts the summaries in their
    // final order, after the margins have been added.
    query.select(summaryColumns).eq("workspace_id", workspaceId).order("id");
    co_return sortedTenderSummaries(co_await withMargins(co_await allRows(query)));
}

} // namespace pellorin
