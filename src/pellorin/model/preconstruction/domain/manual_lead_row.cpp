/*
 * Turns the raw JSON rows of hand-entered leads into typed records, so that later code works with
 * optionals, dates and numbers instead of JSON. The list reader passes each array element to the
 * single-row reader, and an exception from one row ends the whole list without a partial result.
 */
#include "model/preconstruction/domain/manual_lead_row.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "model/preconstruction/domain/preconstruction_rows.h"

namespace pellorin {

namespace {
namespace manualleadrow {

std::optional<QString> trimmedColumn(const QJsonObject &row, const char *column) {
    return trimmedJsonText(row.value(QLatin1String(column)));
}

} // namespace manualleadrow
} // namespace

ManualLeadRow ManualLeadRow::fromRow(const QJsonObject &row) {
    using manualleadrow::trimmedColumn;
    ManualLeadRow lead;
    lead.id = jsonValueText(row.value(QLatin1String("id")));
    lead.name = trimmedColumn(row, "canonical_name");
    lead.description = trimmedColumn(row, "description");
    lead.sector = trimmedColumn(row, "sector");
    lead.projectType = trimmedColumn(row, "project_type");
    lead.address = trimmedColumn(row, "address");
    lead.region = trimmedColumn(row, "region");
    // The raw value is kept beside the parsed one to tell two cases apart: a missing or null
    // column leaves the estimate empty, while a value that is there but cannot be read, such as
    // the text "abc", throws.
    const QJsonValue value = row.value(QLatin1String("estimated_value"));
    lead.estimatedValue = jsonReal(value, NumberText::plain);
    if (!lead.estimatedValue && !value.isUndefined() && !value.isNull()) {
        throw AppError(QStringLiteral("A lead's estimated value is not a number."));
    }
    if (const std::optional<QString> start = rows::textForm(row.value(QLatin1String("expected_start")))) {
        lead.expectedStart = parseDateOnly(*start);
    }
    lead.stage = trimmedColumn(row, "stage").value_or(QString());
    lead.origin = trimmedColumn(row, "origin").value_or(QString());
    lead.clientName = trimmedColumn(row, "client_name");
    lead.contactName = trimmedColumn(row, "lead_contact_name");
    lead.contactPhone = trimmedColumn(row, "lead_contact_phone");
    lead.contactEmail = trimmedColumn(row, "lead_contact_email");
    lead.expectedTenderAt = precon::dateTime(row.value(QLatin1String("expected_tender_at")));
    lead.nextAction = trimmedColumn(row, "next_action");
    lead.notes = trimmedColumn(row, "lead_notes");
    // An empty id is stored as no owner, so an owner id that is set is never empty text.
    if (const std::optional<QString> owner = rows::textForm(row.value(QLatin1String("owner_member_id")))) {
        lead.ownerMemberId = owner->isEmpty() ? std::nullopt : owner;
    }
    // Just a JSON true sets the flag; a missing column, null, the number 1 or the text "true" all
    // read as false.
    lead.actionListed = row.value(QLatin1String("action_listed")).toBool(false);
    if (const std::optional<QString> stamp = rows::textForm(row.value(QLatin1String("updated_at")))) {
        lead.updatedAt = Instant::parse(*stamp);
    }
    return lead;
}

QList<ManualLeadRow> ManualLeadRow::fromRows(const QJsonArray &rows) {
    QList<ManualLeadRow> leads;
    leads.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        // An element that is not an object is read as an empty one rather than skipped, so a
        // returned list has the array's length and order.
        leads.append(fromRow(row.toObject()));
    }
    return leads;
}

} // namespace pellorin
