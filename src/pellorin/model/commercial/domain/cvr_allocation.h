#pragma once

#include "model/commercial/domain/commercial_document.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::commercial {

// How a variation's approved client value is split across the cost rows of its statement's CVR.
// Amounts are compared in pence (half away from zero), so 333.33 + 333.33 + 333.34 equals 1000.00.

// One CVR row an allocation may go to.
struct CvrAllocationDestination {
    QString lineId, sectionId, sectionLabel, description;
    // "<section label> · <description>", as the destination list shows it.
    QString shown() const;
    bool operator==(const CvrAllocationDestination &) const = default;
};

inline const QString noApprovedValueMessage =
    QStringLiteral("Enter the approved variation value in the Financial Statement before allocating it to the CVR.");

// The label of a base CVR section ("preliminaries" -> "Prelims", empty -> "CVR", unknown -> itself).
QString cvrSectionLabel(const QString &sectionId);
// The first CVR record of `statementId` among the document's records, or none.
std::optional<QJsonObject> cvrRecordOfStatement(const QJsonArray &records, const QString &statementId);
// The record's rows that have an id, labelled by the record's own section names (a later name of an
// id replacing an earlier one) else by `cvrSectionLabel`, sorted by label then description (by
// character codes).
QList<CvrAllocationDestination> cvrAllocationDestinations(const QJsonObject &record);

// add - omit, signed: an omission is negative.
double approvedClientValue(const CommercialLine &line);
qint64 cvrAllocationPence(double amount);
double allocatedValue(const QList<CommercialCvrAllocation> &allocations);
// Why the allocations cannot be saved against `approved`, or none when they can.
std::optional<QString> cvrAllocationSaveRefusal(const QList<CommercialCvrAllocation> &allocations, double approved);
// The amount a new allocation starts with: what remains, as "1250.50", when some remains in the
// direction of the approved value; else empty.
QString cvrAllocationPrefill(double approved, const QList<CommercialCvrAllocation> &allocations);
// The allocation points at `destination`.
void setCvrAllocationDestination(CommercialCvrAllocation &allocation, const CvrAllocationDestination &destination);

} // namespace pellorin::commercial
