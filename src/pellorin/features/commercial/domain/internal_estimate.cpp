/*
 * Puts a site team's resource estimate into words, carries it into a variation's breakdown rows,
 * and prepares the record that asks for a breakdown. The summary, item and row texts share one
 * number format and one labour wording, so the same figures read alike wherever they appear.
 * Inputs are left unchanged and new values returned, so saving is up to the caller.
 */
#include "features/commercial/domain/internal_estimate.h"

#include "features/commercial/domain/pending_variations.h"

#include <QCborMap>

#include <cmath>

namespace pellorin::commercial {

namespace internal_estimate {
namespace {

const QString kEstimateSeparator = QStringLiteral(" \u00B7 ");

// The noun brings its own leading space: 1 gives "1 labour line" and 2 gives "2 labour lines".
QString count(qsizetype count, const QString &noun) {
    return QString::number(count) + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QString unitOr(const QString &unit, const QString &fallback) { return unit.trimmed().isEmpty() ? fallback : unit; }

QString labourText(const VariationResourceItem &item) {
    return resourceNumber(item.quantity) + QStringLiteral(" people \u00D7 ") + resourceNumber(item.hoursPerPerson) +
           QStringLiteral(" hrs");
}

} // namespace
} // namespace internal_estimate

// Whole numbers get no decimals; others are rounded to two, with trailing zeros removed: 7.5 stays
// "7.5" and 2.999 becomes "3".
QString resourceNumber(double value) {
    if (std::isfinite(value) && value == std::floor(value)) {
        return QString::number(static_cast<qlonglong>(value));
    }
    QString text = QString::number(value, 'f', 2);
    // Two decimals are always written for a finite value, so this loop stops at the point at the
    // latest and cannot eat zeros of the whole part: "10.00" ends as "10".
    while (text.endsWith(QLatin1Char('0'))) {
        text.chop(1);
    }
    if (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    // A small negative such as -0.001 rounds to "-0.00" and is trimmed to "-0".
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString internalEstimateSummary(const VariationResourceEstimate &estimate) {
    qsizetype labour = 0;
    qsizetype material = 0;
    for (const VariationResourceItem &item : estimate.items) {
        labour += item.type == VariationResourceType::labour ? 1 : 0;
        material += item.type == VariationResourceType::material ? 1 : 0;
    }
    QStringList parts;
    if (labour > 0) {
        parts << internal_estimate::count(labour, QStringLiteral(" labour line"));
    }
    if (material > 0) {
        parts << internal_estimate::count(material, QStringLiteral(" material line"));
    }
    if (estimate.totalLabourHours() > 0) {
        parts << resourceNumber(estimate.totalLabourHours()) + QStringLiteral(" labour hrs");
    }
    return QStringLiteral("Internal site estimate") + internal_estimate::kEstimateSeparator +
           parts.join(internal_estimate::kEstimateSeparator);
}

QString internalEstimateItemLine(const VariationResourceItem &item) {
    if (item.type == VariationResourceType::labour) {
        return internal_estimate::labourText(item) + QStringLiteral(" = ") + resourceNumber(item.totalLabourHours()) +
               QStringLiteral(" hrs");
    }
    return resourceNumber(item.quantity) + QStringLiteral(" ") +
           internal_estimate::unitOr(item.unit, QStringLiteral("units"));
}

// Can be applied again for the same source action: its earlier rows are removed and rebuilt, so
// they do not pile up. Other rows keep their order and come first. Edits made to a generated row,
// a rate included, are lost when it is rebuilt.
QList<CommercialBreakdownItem> breakdownRowsWithEstimate(const QList<CommercialBreakdownItem> &rows,
                                                         const VariationResourceEstimate &estimate) {
    // The closing hyphen matters: with key 1 the prefix "site-estimate-1-" does not match
    // "site-estimate-12-0", a row of another action.
    const QString prefix = QStringLiteral("site-estimate-") + estimate.sourceActionKey + QStringLiteral("-");
    QList<CommercialBreakdownItem> result;
    for (const CommercialBreakdownItem &row : rows) {
        if (!row.id.startsWith(prefix)) {
            result.append(row);
        }
    }
    for (qsizetype i = 0; i < estimate.items.size(); ++i) {
        const VariationResourceItem &item = estimate.items.at(i);
        CommercialBreakdownItem row;
        row.id = prefix + QString::number(i);
        // The estimate brings quantities, not prices, so the rate is left empty whatever a new row
        // starts with.
        row.rate.clear();
        switch (item.type) {
        case VariationResourceType::labour:
            row.category = QStringLiteral("Labour");
            row.description =
                item.description + QStringLiteral(" (") + internal_estimate::labourText(item) + QStringLiteral(")");
            // Person-hours: 3 people at 4.5 hours each give 13.5, and the description keeps the
            // two factors visible.
            row.quantity = resourceNumber(item.quantity * item.hoursPerPerson);
            row.unit = QStringLiteral("hours");
            break;
        case VariationResourceType::material:
        case VariationResourceType::plant:
            row.category =
                item.type == VariationResourceType::material ? QStringLiteral("Materials") : QStringLiteral("Plant");
            row.description = item.description;
            row.quantity = resourceNumber(item.quantity);
            row.unit = internal_estimate::unitOr(item.unit, QStringLiteral("items"));
            break;
        }
        result.append(row);
    }
    return result;
}

// A missing or blank name falls back to the role, so the request always names a responder.
QString resourceRequestResponder(const std::optional<QString> &quantitySurveyor) {
    const QString name = quantitySurveyor.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Quantity Surveyor") : name;
}

// Records the request twice with the same comment, responder and time: in the client fields, which
// hold the current state, and as a journal entry added after the existing ones. A blank note is
// replaced by the default text, so the comment and entry must both use the resolved one.
ProjectActionItem resourceBreakdownRequestedRecord(const ProjectActionItem &record, const QString &note,
                                                   const QString &responder, const Instant &now) {
    const QString comment = note.trimmed().isEmpty() ? defaultResourceRequestNote : note.trimmed();
    ProjectActionItem asked = record.editedCopy();
    asked.clientStatus = QStringLiteral("Breakdown requested");
    asked.clientComment = comment;
    asked.clientResponder = responder;
    asked.clientRespondedAt = now;
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("internal-qs-resource-request"));
    entry.insert(QStringLiteral("status"), QStringLiteral("Breakdown requested"));
    entry.insert(QStringLiteral("comment"), comment);
    entry.insert(QStringLiteral("responder"), responder);
    entry.insert(QStringLiteral("created_at"), now.toIsoUtc());
    asked.clientJournal.append(entry);
    // The supplied tag goes before the requested one is added, so the record does not claim that a
    // breakdown was both delivered and still awaited.
    QStringList kept = record.tags;
    kept.removeAll(variation_tags::breakdownSupplied); // a new request asks again
    asked.tags = tagsWithOnce(kept, variation_tags::breakdownRequested);
    asked.updatedAt = now;
    return asked;
}

} // namespace pellorin::commercial
