#pragma once

#include "core/values/instant.h"
#include "model/commercial/domain/commercial_document.h"
#include "model/projects/domain/variations.h"
#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::commercial {

// The site team's internal resource estimate of a variation, as the statement shows and copies it.
// It is never shown to the client.

// A quantity as the estimate shows it: a whole number without decimals ("3"), else two decimals with
// trailing zeros and point dropped (2.5 -> "2.5", 7.999 -> "8").
QString resourceNumber(double value);

// "Internal site estimate · " and the labour and material line counts and the labour hours, those
// there are, joined with " · " (plant is not counted).
QString internalEstimateSummary(const VariationResourceEstimate &estimate);
// The second line of an item in the review list: "3 people × 7.5 hrs = 22.5 hrs" for labour, else
// the quantity and unit ("units" when blank).
QString internalEstimateItemLine(const VariationResourceItem &item);

// The line's breakdown rows with the estimate copied in: rows of an earlier copy of the same estimate
// (ids "site-estimate-<key>-...") replaced by one fresh unpriced row per item, after the rows the QS
// made.
QList<CommercialBreakdownItem> breakdownRowsWithEstimate(const QList<CommercialBreakdownItem> &rows,
                                                         const VariationResourceEstimate &estimate);

inline const QString defaultResourceRequestNote =
    QStringLiteral("Please add the expected labour, materials and plant breakdown.");
// Who signs a resource request: the project's quantity surveyor (trimmed, when not blank), else
// "Quantity Surveyor".
QString resourceRequestResponder(const std::optional<QString> &quantitySurveyor);
// The record asking the site team for the resources at `now`: the client's answer "Breakdown
// requested" with the note (the default note when empty), a journal entry of type
// "internal-qs-resource-request", and the tags without "qs-resource-breakdown-supplied" and with
// "qs-resource-breakdown-requested" (de-duplicated, each kept at its first place).
ProjectActionItem resourceBreakdownRequestedRecord(const ProjectActionItem &record, const QString &note,
                                                   const QString &responder, const Instant &now);

} // namespace pellorin::commercial
