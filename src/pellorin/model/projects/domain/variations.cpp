/*
 * Converts variation records, their financial totals and their resource estimates between backend
 * JSON and the app's types. Log and summary rows are read strictly: a column of the wrong kind
 * rejects the whole row with an exception. Resource estimates are read forgivingly instead:
 * entries that are not objects are skipped and an unknown resource type becomes labour. The small
 * text functions in the variations namespace serve both paths, and estimatesByKey builds on the
 * estimate reader to index a project's rows.
 */
#include "model/projects/domain/variations.h"

#include "core/errors/app_error.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"

#include <QJsonArray>

#include <array>
#include <cmath>

namespace pellorin {

namespace {

constexpr const char *logsTable = "variation_logs";
constexpr const char *summaryTable = "project_variation_financial_summary";

// One table serves both directions, storedText and approvalStatusFromDatabase, so a text changed
// here changes what is written and what is recognised together. A status missing from it would be
// written as "Pending" and never read back.
constexpr std::array<std::pair<VariationApprovalStatus, const char *>, 5> approvalTexts{{
    {VariationApprovalStatus::pending, "Pending"},
    {VariationApprovalStatus::approved, "Approved"},
    {VariationApprovalStatus::partApproved, "Part Approved"},
    {VariationApprovalStatus::rejected, "Rejected"},
    {VariationApprovalStatus::withdrawn, "Withdrawn"},
}};

// A money or count column: a number, or 0 when missing; anything else rejects the row.
double numberColumn(const QJsonObject &row, const char *key, const char *table) {
    // Missing and null both count as 0, but a number held as text, such as "12.50", is not
    // converted: it throws and names the table and column.
    const QJsonValue value = row.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return 0;
    }
    if (!value.isDouble()) {
        throw RowTypeError(
            QStringLiteral("%1 row: column %2 must be a number").arg(QLatin1String(table), QLatin1String(key)));
    }
    return value.toDouble();
}

} // namespace

namespace variations {

QString storedText(VariationApprovalStatus status) {
    for (const auto &[value, text] : approvalTexts) {
        if (value == status) {
            return QString::fromLatin1(text);
        }
    }
    // Reached only by a status that has no entry in the table.
    return QStringLiteral("Pending");
}

VariationApprovalStatus approvalStatusFromDatabase(const std::optional<QString> &text) {
    if (text) {
        for (const auto &[value, stored] : approvalTexts) {
            if (*text == QLatin1String(stored)) {
                return value;
            }
        }
    }
    return VariationApprovalStatus::pending;
}

QString label(VariationResourceType type) {
    switch (type) {
    case VariationResourceType::labour: return QStringLiteral("Labour");
    case VariationResourceType::material: return QStringLiteral("Material");
    case VariationResourceType::plant: return QStringLiteral("Plant / other");
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point
    // out a new type; this line answers for a value outside the enum.
    return QStringLiteral("Labour");
}

QString name(VariationResourceType type) {
    switch (type) {
    case VariationResourceType::labour: return QStringLiteral("labour");
    case VariationResourceType::material: return QStringLiteral("material");
    case VariationResourceType::plant: return QStringLiteral("plant");
    }
    return QStringLiteral("labour");
}

VariationResourceType resourceTypeFromJson(const QJsonValue &value) {
    // Case and outer spaces are ignored, so " Plant / Other " is plant. Both the label and the
    // short name of each type are recognised, and text that matches nothing, empty text included,
    // falls to labour.
    const QString text = jsonValueText(value).trimmed().toLower();
    if (text == QLatin1String("material")) {
        return VariationResourceType::material;
    }
    if (text == QLatin1String("plant") || text == QLatin1String("plant / other") || text == QLatin1String("other")) {
        return VariationResourceType::plant;
    }
    return VariationResourceType::labour;
}

// The result is ordered by key, not by the order of the rows. Array entries that are not objects
// are left out without an error.
QMap<QString, VariationResourceEstimate> estimatesByKey(const QJsonArray &rows) {
    QMap<QString, VariationResourceEstimate> result;
    for (const QJsonValue &row : rows) {
        if (row.isObject()) {
            VariationResourceEstimate estimate = VariationResourceEstimate::fromRow(row.toObject());
            result.insert(estimate.sourceActionKey, std::move(estimate));
        }
    }
    return result;
}

} // namespace variations

VariationLog VariationLog::fromRow(const QJsonObject &row) {
    // Both ids are read only to check them; their values are not kept in the log, but a row
    // without them is still rejected.
    rows::requiredText(row, "id", logsTable);
    rows::requiredText(row, "workspace_id", logsTable);
    VariationLog log;
    log.projectId = rows::requiredText(row, "project_id", logsTable);
    log.title = rows::requiredText(row, "title", logsTable);
    log.reference = rows::optionalText(row, "reference", logsTable);
    log.description = rows::optionalText(row, "description", logsTable);
    log.sourceReference = rows::optionalText(row, "source_reference", logsTable);
    // A status that is absent or unknown does not reject the row: it is read as pending.
    log.approvalStatus = variations::approvalStatusFromDatabase(rows::optionalText(row, "approval_status", logsTable));
    log.submittedDate = rows::lenientDateTime(row.value(QLatin1String("submitted_date")));
    log.submittedAddValue = numberColumn(row, "submitted_add_value", logsTable);
    log.submittedOmitValue = numberColumn(row, "submitted_omit_value", logsTable);
    log.approvedAddValue = numberColumn(row, "approved_add_value", logsTable);
    log.approvedOmitValue = numberColumn(row, "approved_omit_value", logsTable);
    log.approvalDate = rows::lenientDateTime(row.value(QLatin1String("approval_date")));
    log.approvedBy = rows::optionalText(row, "approved_by", logsTable);
    log.approvalMethod = rows::optionalText(row, "approval_method", logsTable);
    log.approvalEvidenceNote = rows::optionalText(row, "approval_evidence_note", logsTable);
    log.approvalReceivedAt = rows::lenientDateTime(row.value(QLatin1String("approval_received_at")));
    log.comments = rows::optionalText(row, "comments", logsTable);
    return log;
}

// Reads one summary row in two passes, first checking the columns the app does not keep, then
// filling the ones it does. The totals are taken as delivered; nothing is recalculated from the
// others.
VariationFinancialSummary VariationFinancialSummary::fromRow(const QJsonObject &row) {
    for (const char *key : {"project_id", "workspace_id", "project_name"}) {
        rows::requiredText(row, key, summaryTable);
    }
    rows::optionalText(row, "purchase_order_reference", summaryTable);
    // The returned numbers are dropped on purpose of the check alone: a missing column passes as
    // 0, while one holding text throws, just as for the columns kept below.
    for (const char *key :
         {"original_tender_sum", "purchase_order_value", "provisional_allowance_total",
          "provisional_substantiated_total", "provisional_movement_total", "rejected_net_total", "eot_pending_total"}) {
        numberColumn(row, key, summaryTable);
    }
    VariationFinancialSummary summary;
    summary.startingContractSum = numberColumn(row, "starting_contract_sum", summaryTable);
    summary.submittedAddTotal = numberColumn(row, "submitted_add_total", summaryTable);
    summary.submittedOmitTotal = numberColumn(row, "submitted_omit_total", summaryTable);
    summary.approvedAddTotal = numberColumn(row, "approved_add_total", summaryTable);
    summary.approvedOmitTotal = numberColumn(row, "approved_omit_total", summaryTable);
    summary.pendingNetTotal = numberColumn(row, "pending_net_total", summaryTable);
    summary.eotClaimedTotal = numberColumn(row, "eot_claimed_total", summaryTable);
    summary.eotApprovedTotal = numberColumn(row, "eot_approved_total", summaryTable);
    summary.revisedContractSum = numberColumn(row, "revised_contract_sum", summaryTable);
    return summary;
}

VariationResourceItem VariationResourceItem::fromJson(const QJsonObject &map) {
    VariationResourceItem item;
    item.type = variations::resourceTypeFromJson(map.value(QLatin1String("type")));
    item.description = jsonValueText(map.value(QLatin1String("description")));
    item.quantity = jsonReal(map.value(QLatin1String("quantity")), 0, NumberText::grouped);
    item.hoursPerPerson = jsonReal(map.value(QLatin1String("hours_per_person")), 0, NumberText::grouped);
    item.unit = jsonValueText(map.value(QLatin1String("unit")));
    item.notes = jsonValueText(map.value(QLatin1String("notes")));
    return item;
}

// Writes the fields fromJson reads, with the texts trimmed. An item whose description is " Bricks
// " is written as "Bricks", so comparing it with its own stored form can report a difference.
QJsonObject VariationResourceItem::toJson() const {
    QJsonObject map{{QStringLiteral("type"), variations::name(type)},
                    {QStringLiteral("description"), description.trimmed()},
                    {QStringLiteral("quantity"), quantity}};
    // Labour always writes its hours, even 0; for the other types a value left in hoursPerPerson
    // is not written.
    if (type == VariationResourceType::labour) {
        map.insert(QStringLiteral("hours_per_person"), hoursPerPerson);
    }
    // A blank unit, like blank notes below, leaves the key out instead of storing an empty string.
    if (!unit.trimmed().isEmpty()) {
        map.insert(QStringLiteral("unit"), unit.trimmed());
    }
    if (!notes.trimmed().isEmpty()) {
        map.insert(QStringLiteral("notes"), notes.trimmed());
    }
    return map;
}

VariationResourceEstimate VariationResourceEstimate::fromRow(const QJsonObject &row) {
    VariationResourceEstimate estimate;
    estimate.sourceActionKey = jsonValueText(row.value(QLatin1String("source_action_key")));
    const QJsonValue items = row.value(QLatin1String("items"));
    // An "items" value that is not an array leaves the list empty, and the notes are still read.
    if (items.isArray()) {
        for (const auto entries = items.toArray(); const QJsonValue &entry : entries) {
            if (entry.isObject()) {
                estimate.items.append(VariationResourceItem::fromJson(entry.toObject()));
            }
        }
    }
    estimate.notes = jsonValueText(row.value(QLatin1String("notes")));
    return estimate;
}

double VariationResourceEstimate::totalLabourHours() const {
    double total = 0;
    // Material and plant lines add 0. Labour of 2 people at 8 hours and 1 person at 4 hours, with
    // 3 plant items, gives 16 + 4 + 0 = 20.
    for (const VariationResourceItem &item : items) {
        total += item.totalLabourHours();
    }
    return total;
}

} // namespace pellorin
