#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace pellorin {

// The approval state of a variation, with the exact text the backend stores for each.
enum class VariationApprovalStatus { pending, approved, partApproved, rejected, withdrawn };

namespace variations {
QString storedText(VariationApprovalStatus status);
// Exact, case-sensitive match of the stored text; anything else is pending.
VariationApprovalStatus approvalStatusFromDatabase(const std::optional<QString> &text);
} // namespace variations

// One variation of a project (a row of `variation_logs`). Money in pounds as stored.
struct VariationLog {
    QString projectId;
    QString title;
    std::optional<QString> reference;
    std::optional<QString> description;
    std::optional<QString> sourceReference;
    VariationApprovalStatus approvalStatus = VariationApprovalStatus::pending;
    std::optional<QDateTime> submittedDate;
    double submittedAddValue = 0;
    double submittedOmitValue = 0;
    double approvedAddValue = 0;
    double approvedOmitValue = 0;
    std::optional<QDateTime> approvalDate;
    std::optional<QString> approvedBy;
    std::optional<QString> approvalMethod;
    std::optional<QString> approvalEvidenceNote;
    std::optional<QDateTime> approvalReceivedAt;
    std::optional<QString> comments;

    // Strict on kinds: ids and title must be text and money columns numbers (RowTypeError).
    static VariationLog fromRow(const QJsonObject &row);
    double submittedNetValue() const { return submittedAddValue - submittedOmitValue; }
    double approvedNetValue() const { return approvedAddValue - approvedOmitValue; }
};

// The variation totals of one project, computed by the backend.
struct VariationFinancialSummary {
    double startingContractSum = 0;
    double submittedAddTotal = 0;
    double submittedOmitTotal = 0;
    double approvedAddTotal = 0;
    double approvedOmitTotal = 0;
    double pendingNetTotal = 0;
    double eotClaimedTotal = 0;
    double eotApprovedTotal = 0;
    double revisedContractSum = 0;

    static VariationFinancialSummary fromRow(const QJsonObject &row);
    double approvedNetTotal() const { return approvedAddTotal - approvedOmitTotal; }
    double submittedNetTotal() const { return submittedAddTotal - submittedOmitTotal; }
};

enum class VariationResourceType { labour, material, plant };

namespace variations {
QString label(VariationResourceType type); // "Labour", "Material", "Plant / other"
QString name(VariationResourceType type);  // as written: "labour", "material", "plant"
VariationResourceType resourceTypeFromJson(const QJsonValue &value);
} // namespace variations

// One line of a variation's internal resource estimate.
struct VariationResourceItem {
    VariationResourceType type = VariationResourceType::labour;
    QString description;
    double quantity = 0;
    double hoursPerPerson = 0;
    QString unit;
    QString notes;

    static VariationResourceItem fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    double totalLabourHours() const { return type == VariationResourceType::labour ? quantity * hoursPerPerson : 0; }
    bool operator==(const VariationResourceItem &) const = default;
};

// The estimate attached to one variation (keyed by the variation's site record id).
struct VariationResourceEstimate {
    QString sourceActionKey;
    QList<VariationResourceItem> items;
    QString notes;

    static VariationResourceEstimate fromRow(const QJsonObject &row);
    bool isEmpty() const { return items.isEmpty() && notes.trimmed().isEmpty(); }
    double totalLabourHours() const;
    bool operator==(const VariationResourceEstimate &) const = default;
};

namespace variations {
// Rows of one project to estimates by source key; a later row replaces an earlier one of the same key.
QMap<QString, VariationResourceEstimate> estimatesByKey(const QJsonArray &rows);
} // namespace variations

} // namespace pellorin
