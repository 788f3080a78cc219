/*
 * Converts raw tender rows into typed TenderRegisterRow values. fromRows calls fromRow for each
 * element, and fromRow passes the columns that need parsing or checking to the helpers in
 * tenderrow. Times that cannot be read become missing, but a tender value of the wrong type
 * throws, so one such value stops the whole list.
 */
#include "features/preconstruction/domain/tender_row.h"

#include "core/errors/app_error.h"
#include "core/values/calendar.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "core/values/tolerant_json.h"
#include "features/preconstruction/domain/preconstruction_rows.h"

#include <QJsonDocument>

namespace pellorin {

namespace {
namespace tenderrow {

std::optional<Instant> storedInstant(const QJsonValue &value) {
    const std::optional<QString> text = rows::textForm(value);
    if (!text) {
        return std::nullopt;
    }
    const std::optional<Instant> parsed = Instant::parse(*text);
    // A text can parse and still give an invalid moment. That case is folded into missing, so an
    // Instant held by a row is a valid one.
    return parsed && parsed->isValid() ? parsed : std::nullopt;
}

// A date column as a calendar day: the UTC day of a zoned text, else the day as written.
std::optional<QDate> storedDay(const QJsonValue &value) {
    const std::optional<QString> text = rows::textForm(value);
    return text ? parseDateOnly(*text) : std::nullopt;
}

// Accepts the map either as a JSON object or as a string holding one, and flattens each entry to a
// text. An entry holding the object { "a": 1 } becomes the text {"a":1}.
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
        if (value.isObject()) {
            map.insert(it.key(), QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)));
        } else if (value.isArray()) {
            map.insert(it.key(), QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)));
        } else {
            // An entry with no text form keeps its key with an empty string, so the key itself is
            // not lost.
            map.insert(it.key(), rows::textForm(value).value_or(QString()));
        }
    }
    return map;
}

// Absent and null both read as 0, so such a tender adds nothing to a total. A number stored as
// text, such as "1200", is not converted and throws.
double storedTenderValue(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull()) {
        return 0;
    }
    if (!value.isDouble()) {
        throw AppError(QStringLiteral("A tender value is not a number."));
    }
    return value.toDouble();
}

} // namespace tenderrow
} // namespace

TenderRegisterRow TenderRegisterRow::fromRow(const QJsonObject &row) {
    using namespace tenderrow;
    TenderRegisterRow tender;
    // The id is not optional in the struct, so a missing one becomes an empty string.
    tender.id = rows::textForm(row.value(QLatin1String("id"))).value_or(QString());
    tender.status = rows::textForm(row.value(QLatin1String("status")));
    tender.name = trimmedJsonText(row.value(QLatin1String("tender_name")));
    tender.clientName = trimmedJsonText(row.value(QLatin1String("client_name")));
    tender.value = storedTenderValue(row.value(QLatin1String("tender_value")));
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
    tender.margin = precon::number(row.value(QLatin1String("tender_margin")));
    // Only a JSON true sets this. A missing key, null, the number 1 and the text "true" all read
    // as false.
    tender.marginVisible = row.value(QLatin1String("margin_visible")).toBool(false);
    tender.workflow = storedWorkflow(row.value(QLatin1String("workflow_exceptions")));
    return tender;
}

// An element that is not an object is read as an empty row rather than skipped, so a completed
// list has as many entries as the array. An AppError from one row leaves the call without a
// partial list.
QList<TenderRegisterRow> TenderRegisterRow::fromRows(const QJsonArray &rows) {
    QList<TenderRegisterRow> tenders;
    tenders.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        tenders.append(fromRow(row.toObject()));
    }
    return tenders;
}

} // namespace pellorin
