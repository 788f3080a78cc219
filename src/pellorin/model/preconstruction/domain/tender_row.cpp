/*
 * Turns a stored tender row, a JSON object, into a TenderRegisterRow, and a JSON array of such
 * rows into a list. Each column goes through a small reader chosen by its kind: text, instant,
 * calendar day, number, flag or workflow map. The instant, flag and workflow readers turn what
 * they cannot use into a missing value, false or an empty map, while the tender value reader
 * throws. The embedded lead is read last into its own sub-record and does not fill gaps in the
 * tender's own fields. No state is kept between calls.
 */
#include "model/preconstruction/domain/tender_row.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"
#include "model/preconstruction/domain/preconstruction_rows.h"

#include <QJsonDocument>

namespace pellorin {

namespace {
namespace tenderrow {

// Text that does not parse, or that parses to an invalid instant, reads as missing, just like a
// column with no text form; a caller cannot tell these cases apart.
std::optional<Instant> storedInstant(const QJsonValue &value) {
    const std::optional<QString> text = rows::textForm(value);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<Instant> parsed = Instant::parse(*text);
    return parsed && parsed->isValid() ? parsed : std::nullopt;
}

// A date column as a calendar day: the UTC day of a zoned text, else the day as written.
std::optional<QDate> storedDay(const QJsonValue &value) {
    const std::optional<QString> text = rows::textForm(value);
    return text ? parseDateOnly(*text) : std::nullopt;
}

// Both stored shapes are brought to one object before the entries are read, so the object {"a":1}
// and a string holding that same JSON text give the same map.
QMap<QString, QString> storedWorkflow(const QJsonValue &stored) {
    QJsonObject object;
    if (stored.isObject()) {
        object = stored.toObject();
    } else if (stored.isString()) {
        const std::optional<QJsonObject> decoded = parseJsonObject(stored.toString());
        if (!decoded) {
            return {};
        }
        object = *decoded;
    } else {
        return {};
    }
    QMap<QString, QString> map;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QJsonValue value = it.value();
        // QJsonDocument holds a whole object or array, hence a branch for each, with textForm left
        // for plain values. The compact form drops padding: {"a": 1} is held as {"a":1}.
        if (value.isObject()) {
            map.insert(it.key(), QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
        } else if (value.isArray()) {
            map.insert(it.key(), QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
        } else {
            // An entry without a text form keeps its key with an empty text, so a reader can still
            // see that the entry exists.
            map.insert(it.key(), rows::textForm(value).value_or(QString()));
        }
    }
    return map;
}

double storedTenderValue(const QJsonValue &value) {
    // An absent key reads as Undefined and a stored null as Null; QJsonValue treats these as
    // different kinds, so both are tested.
    if (value.isUndefined() || value.isNull()) {
        return 0;
    }
    // A number held as text is refused too: 1200 is read, but "1200" throws.
    if (!value.isDouble()) {
        throw AppError(QStringLiteral("A tender value is not a number."));
    }
    return value.toDouble();
}

// The lead may be an object or an array, of which only the first element counts. For null, an
// empty array or a first element that is not an object the result is an empty object, so the lead
// columns are then looked up as absent keys.
QJsonObject embeddedTenderLead(const QJsonValue &value) {
    if (value.isObject()) {
        return value.toObject();
    }
    if (value.isArray() && !value.toArray().isEmpty()) {
        return value.toArray().first().toObject();
    }
    return {};
}

// Only a JSON true counts: 1, "true" and null read as false.
bool storedFlag(const QJsonValue &value) { return value.isBool() && value.toBool(); }

} // namespace tenderrow
} // namespace

TenderRegisterRow TenderRegisterRow::fromRow(const QJsonObject &row) {
    using namespace tenderrow;
    TenderRegisterRow tender;
    tender.id = rows::textForm(row.value(QLatin1String("id"))).value_or(QString());
    tender.status = rows::textForm(row.value(QLatin1String("status")));
    tender.name = trimmedJsonText(row.value(QLatin1String("tender_name")));
    tender.clientName = trimmedJsonText(row.value(QLatin1String("client_name")));
    tender.value = storedTenderValue(row.value(QLatin1String("tender_value")));
    // storedTenderValue has already thrown for other kinds, so false here means absent or null. A
    // stored 0 gives value 0 with valueStored true; a null gives value 0 with valueStored false.
    tender.valueStored = row.value(QLatin1String("tender_value")).isDouble();
    // This is the column's own time. The rule of effectiveTenderDeadline, which may prefer the
    // lead's date, is not applied here.
    tender.returnAt = storedInstant(row.value(QLatin1String("tender_return_at")));
    tender.receivedAt = storedInstant(row.value(QLatin1String("received_at")));
    tender.createdAt = storedInstant(row.value(QLatin1String("created_at")));
    tender.opportunityId = rows::textForm(row.value(QLatin1String("opportunity_id")));
    tender.planningProjectId = rows::textForm(row.value(QLatin1String("planning_project_id")));
    tender.estimator = trimmedJsonText(row.value(QLatin1String("lead_estimator_name")));
    tender.workstream = trimmedJsonText(row.value(QLatin1String("workstream")));
    tender.proposedStartDate = storedDay(row.value(QLatin1String("proposed_start_date")));
    tender.proposedHandoverDate = storedDay(row.value(QLatin1String("proposed_handover_date")));
    tender.initialSiteVisitStatus = trimmedJsonText(row.value(QLatin1String("initial_site_visit_status")));
    tender.margin = jsonReal(row.value(QLatin1String("tender_margin")), NumberText::plain);
    // A row without the mark reads false even when tender_margin holds a number, so the margin's
    // presence alone does not make it visible.
    tender.marginVisible = row.value(QLatin1String("margin_visible")).toBool(false);
    tender.workflow = storedWorkflow(row.value(QLatin1String("workflow_exceptions")));

    const auto text = [&row](const char *column) { return trimmedJsonText(row.value(QLatin1String(column))); };
    const auto instant = [&row](const char *column) { return storedInstant(row.value(QLatin1String(column))); };
    tender.workspaceId = text("workspace_id");
    tender.origin = text("origin");
    // Kept as stored, whereas PreconstructionTenderSummary::fromRow lifts a tender in a revision
    // cycle to at least 0.9. For such a row stored at 0.4, this field has 0.4 and the summary 0.9.
    tender.progress = jsonReal(row.value(QLatin1String("progress")), NumberText::plain);
    tender.bidGateStatus = text("bid_gate_status");
    tender.approverName = text("approver_name");
    tender.programmePrepared = storedFlag(row.value(QLatin1String("programme_prepared")));
    tender.labourModelPrepared = storedFlag(row.value(QLatin1String("labour_model_prepared")));
    tender.programmeSource = text("tender_programme_source");
    tender.teamAllocated = storedFlag(row.value(QLatin1String("team_allocated")));
    tender.teamMemberCount = jsonReal(row.value(QLatin1String("team_member_count")), NumberText::plain);
    tender.followUpStatus = text("follow_up_status");
    tender.lastFollowUpAt = instant("last_follow_up_at");
    tender.nextFollowUpAt = instant("next_follow_up_at");
    tender.submittedAt = instant("submitted_at");
    tender.awardProgrammeSource = text("award_programme_source");
    tender.masterProgrammeStatus = text("master_programme_status");
    // Not rounded here: 62.5 stays 62.5, while the summary makes it 63.
    tender.masterProgrammeProbability =
        jsonReal(row.value(QLatin1String("master_programme_probability")), NumberText::plain);
    tender.region = text("region");
    tender.siteAddress = text("site_address");
    tender.clientContactName = text("client_contact_name");
    tender.clientPhone = text("client_phone");
    tender.clientEmail = text("client_email");
    tender.proposedProjectManager = text("proposed_project_manager");
    tender.wonProjectId = text("won_project_id");

    const QJsonObject lead = embeddedTenderLead(row.value(QLatin1String("intelligence_opportunities")));
    // The lead's name, sector and region stay beside the tender's own fields, so a reader of this
    // row has to choose any fallback itself; the summary merges them while reading.
    tender.lead.name = trimmedJsonText(lead.value(QLatin1String("canonical_name")));
    tender.lead.value = jsonReal(lead.value(QLatin1String("estimated_value")), NumberText::plain);
    tender.lead.tenderDate = storedDay(lead.value(QLatin1String("tender_date")));
    tender.lead.expectedStart = storedDay(lead.value(QLatin1String("expected_start")));
    tender.lead.address = trimmedJsonText(lead.value(QLatin1String("address")));
    tender.lead.sector = trimmedJsonText(lead.value(QLatin1String("sector")));
    tender.lead.region = trimmedJsonText(lead.value(QLatin1String("region")));
    return tender;
}

QList<TenderRegisterRow> TenderRegisterRow::fromRows(const QJsonArray &rows) {
    QList<TenderRegisterRow> tenders;
    tenders.reserve(rows.size());
    // One refused tender value throws out of the loop, so the caller gets no list rather than a
    // shorter one. Order is kept, and an element that is not an object is read as an empty row,
    // not skipped.
    for (const QJsonValue &row : rows) {
        tenders.append(fromRow(row.toObject()));
    }
    return tenders;
}

// Shares the reader fromRow uses, so a workflow map read on its own matches the one in a register
// row.
QMap<QString, QString> tenderWorkflowEntries(const QJsonValue &stored) { return tenderrow::storedWorkflow(stored); }

} // namespace pellorin
