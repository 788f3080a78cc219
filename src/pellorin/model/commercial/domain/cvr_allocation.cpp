/*
 * Finds the CVR rows a variation's value can be allocated to and checks that the allocations add
 * up to it. The destinations come from one record's JSON, with section names resolved first and
 * rows sorted for display. Saving and prefilling both compare whole pence through
 * `cvrAllocationPence`, so the amount offered for a new allocation is measured the same way as the
 * total accepted on saving.
 */
#include "model/commercial/domain/cvr_allocation.h"

#include "model/commercial/domain/commercial_money.h"

#include <QHash>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pellorin::commercial {

namespace {

// Gives ids one text form, so a numeric id 12 matches the text "12". Null, missing, array and
// object values become empty text, which the callers treat as having no id.
QString caText(const QJsonValue &value) {
    if (value.isString()) {
        return value.toString();
    }
    if (value.isDouble()) {
        return QString::number(value.toDouble(), 'g', 15);
    }
    if (value.isBool()) {
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return QString();
}

double caMoney(const QString &text) { return moneyValue(QJsonValue(text)); }

int caSign(qint64 pence) { return pence > 0 ? 1 : (pence < 0 ? -1 : 0); }

} // namespace

QString CvrAllocationDestination::shown() const { return sectionLabel + QStringLiteral(" \u00B7 ") + description; }

QString cvrSectionLabel(const QString &sectionId) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("provisionalSums"), QStringLiteral("Provisional Sums")},
        {QStringLiteral("preliminaries"), QStringLiteral("Prelims")},
        {QStringLiteral("subcontractors"), QStringLiteral("Subcontractors")},
        {QStringLiteral("materials"), QStringLiteral("Materials")},
        {QStringLiteral("plant"), QStringLiteral("Plant")},
        {QStringLiteral("labour"), QStringLiteral("Labour")},
        {QStringLiteral("contingency"), QStringLiteral("Contingency")},
        {QString(), QStringLiteral("CVR")},
    };
    return labels.value(sectionId, sectionId);
}

std::optional<QJsonObject> cvrRecordOfStatement(const QJsonArray &records, const QString &statementId) {
    for (const QJsonValue &value : records) {
        // A record without a statement id reads as empty text, so an empty `statementId` finds the
        // first such record.
        if (value.isObject() &&
            caText(value.toObject().value(QStringLiteral("financial_statement_id"))) == statementId) {
            return value.toObject();
        }
    }
    return std::nullopt;
}

QList<CvrAllocationDestination> cvrAllocationDestinations(const QJsonObject &record) {
    QHash<QString, QString> names;
    // The array is a named const, so it lives as long as the loop and is iterated without
    // detaching.
    for (const auto values = record.value(QStringLiteral("sections")).toArray(); const QJsonValue &value : values) {
        if (!value.isObject()) {
            continue;
        }
        const QJsonObject section = value.toObject();
        const QJsonValue name = section.value(QStringLiteral("name"));
        // Only a missing or null name becomes "CVR"; a name that is present but empty stays empty.
        names.insert(caText(section.value(QStringLiteral("id"))),
                     name.isUndefined() || name.isNull() ? QStringLiteral("CVR") : caText(name));
    }
    // Sections without an id all land under the empty key. Dropping it lets rows without a section
    // take the base label "CVR" instead of the name of such a section.
    names.remove(QString());
    QList<CvrAllocationDestination> destinations;
    for (const auto values = record.value(QStringLiteral("lines")).toArray(); const QJsonValue &value : values) {
        if (!value.isObject()) {
            continue;
        }
        const QJsonObject line = value.toObject();
        const QString id = caText(line.value(QStringLiteral("id")));
        // An allocation refers to its row by this id, so a row without one cannot be a
        // destination.
        if (id.isEmpty()) {
            continue;
        }
        const QString custom = caText(line.value(QStringLiteral("custom_section_id")));
        // A custom section takes precedence over the base section of the same row.
        const QString sectionId = custom.isEmpty() ? caText(line.value(QStringLiteral("section"))) : custom;
        const QJsonValue description = line.value(QStringLiteral("description"));
        destinations.append(
            {id, sectionId, names.contains(sectionId) ? names.value(sectionId) : cvrSectionLabel(sectionId),
             description.isUndefined() || description.isNull() ? QStringLiteral("CVR row") : caText(description)});
    }
    // The sort is stable, so rows with equal label and description keep the order of the record.
    std::stable_sort(destinations.begin(), destinations.end(),
                     [](const CvrAllocationDestination &a, const CvrAllocationDestination &b) {
                         const int byLabel = QString::compare(a.sectionLabel, b.sectionLabel);
                         return byLabel != 0 ? byLabel < 0 : QString::compare(a.description, b.description) < 0;
                     });
    return destinations;
}

double approvedClientValue(const CommercialLine &line) { return caMoney(line.add) - caMoney(line.omit); }

// Halves round away from zero on both sides: 0.125 gives 13 pence and -0.125 gives -13.
qint64 cvrAllocationPence(double amount) { return std::llround(amount * 100.0); }

// Adds the amounts unrounded; callers round the total once when they compare it.
double allocatedValue(const QList<CommercialCvrAllocation> &allocations) {
    double total = 0;
    for (const CommercialCvrAllocation &allocation : allocations) {
        total += caMoney(allocation.amount);
    }
    return total;
}

std::optional<QString> cvrAllocationSaveRefusal(const QList<CommercialCvrAllocation> &allocations, double approved) {
    const qint64 approvedPence = cvrAllocationPence(approved);
    // This comes first because the direction check below needs an approved value with a sign.
    if (approvedPence == 0) {
        return noApprovedValueMessage;
    }
    // A separate pass, so an incomplete allocation anywhere in the list is reported before a wrong
    // direction in an earlier one.
    for (const CommercialCvrAllocation &allocation : allocations) {
        if (allocation.cvrLineId.isEmpty() || caMoney(allocation.amount) == 0) {
            return QStringLiteral("Choose a destination and enter a value for every allocation.");
        }
    }
    for (const CommercialCvrAllocation &allocation : allocations) {
        // Zeros on both sides were refused above, so comparing "> 0" compares signs. Against an
        // approved -500, an allocation of -200 passes and one of 200 is refused.
        if ((caMoney(allocation.amount) > 0) != (approvedPence > 0)) {
            return QStringLiteral(
                "Each allocation must use the same positive or negative direction as the approved client value.");
        }
    }
    // An empty list gets this far with a total of 0 and is refused here, since the approved pence
    // are not 0.
    if (cvrAllocationPence(allocatedValue(allocations)) != approvedPence) {
        return QStringLiteral("The allocations must equal the approved client value before saving.");
    }
    return std::nullopt;
}

QString cvrAllocationPrefill(double approved, const QList<CommercialCvrAllocation> &allocations) {
    const qint64 approvedPence = cvrAllocationPence(approved);
    const qint64 remainingPence = approvedPence - cvrAllocationPence(allocatedValue(allocations));
    // With 1000 approved and 750 allocated the result is "250.00". With 1200 allocated, -200
    // remains, which points the other way, so nothing is offered. For an omission of -1000 with
    // -400 allocated it is "-600.00".
    if (approvedPence == 0 || remainingPence == 0 || caSign(remainingPence) != caSign(approvedPence)) {
        return QString();
    }
    return QString::number(static_cast<double>(remainingPence) / 100.0, 'f', 2);
}

// Copies the label and description along with the ids, so the allocation carries its own text for
// the row; its amount is left alone.
void setCvrAllocationDestination(CommercialCvrAllocation &allocation, const CvrAllocationDestination &destination) {
    allocation.cvrLineId = destination.lineId;
    allocation.cvrSectionId = destination.sectionId;
    allocation.cvrSectionName = destination.sectionLabel;
    allocation.cvrLineDescription = destination.description;
}

} // namespace pellorin::commercial
