#pragma once

#include "core/errors/app_error.h"
#include "core/values/instant.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pellorin {

// A CVR record whose list keys hold something other than a list; the stored document is not
// read over it.
class CvrFormatError : public AppError {
public:
    using AppError::AppError;
};

inline const QString cvrCombinedStatementId = QStringLiteral("combined-project");

enum class CvrSection { provisionalSums, preliminaries, subcontractors, materials, plant, labour, contingency };
enum class CvrRiskOpportunityType { risk, opportunity };
enum class CvrContraChargeStatus { pending, agreed };

QString cvrSectionKey(CvrSection section);
QString cvrSectionDisplayName(CvrSection section);
// The exact name; anything else is preliminaries.
CvrSection cvrSectionFromKey(const QString &key);
QList<CvrSection> allCvrSections();

// "cvr-" + microseconds since the epoch + "-" + a counter that rises for the life of the process.
QString newCvrId();
QString newCvrSectionId();

struct CvrSectionDefinition {
    QString id;
    QString name;
    CvrSection baseSection = CvrSection::preliminaries;

    bool isDefault() const { return id == cvrSectionKey(baseSection); }
    static CvrSectionDefinition fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CvrSectionDefinition &) const = default;
};

QList<CvrSectionDefinition> defaultCvrSections();

struct CvrCostEntry {
    QString id = newCvrId();
    QDate date = QDate::currentDate();
    double amount = 0;
    QString supplier, reference, notes;

    static CvrCostEntry fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CvrCostEntry &) const = default;
};

struct CvrApprovedChangeEntry {
    QString id = newCvrId();
    QDate date = QDate::currentDate();
    QString description;
    double amount = 0;
    QString reference, notes;
    std::optional<QString> sourceKey;
    std::optional<double> clientApprovedValue;

    static CvrApprovedChangeEntry fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CvrApprovedChangeEntry &) const = default;
};

struct CvrClientVariationEntry {
    QString id = newCvrId();
    QDate date = QDate::currentDate();
    QString description;
    double amount = 0;
    QString reference, notes;

    static CvrClientVariationEntry fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CvrClientVariationEntry &) const = default;
};

// A budget transfer (in `transfers`) or an income transfer (in `income_transfers`): the same form.
struct CvrTransfer {
    QString id = newCvrId();
    QString fromLineId, toLineId;
    double amount = 0;
    Instant createdAt = Instant::now();
    QString note;

    static CvrTransfer fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CvrTransfer &) const = default;
};
using CvrBudgetTransfer = CvrTransfer;
using CvrIncomeTransfer = CvrTransfer;

struct CvrContraCharge {
    QString id = newCvrId();
    QString responsibleLineId, affectedLineId;
    double amount = 0;
    CvrContraChargeStatus status = CvrContraChargeStatus::pending;
    Instant createdAt = Instant::now();
    QString note;

    static CvrContraCharge fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CvrContraCharge &) const = default;
};

struct CvrRiskOpportunity {
    QString id = newCvrId();
    CvrRiskOpportunityType type = CvrRiskOpportunityType::risk;
    QString description;
    double value = 0; // never negative
    QString notes;

    static CvrRiskOpportunity fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CvrRiskOpportunity &) const = default;
};

struct CvrCostLine {
    QString id = newCvrId();
    CvrSection section = CvrSection::preliminaries;
    QString description;
    QString reference;
    std::optional<QString> sourceKey;
    std::optional<QString> customSectionId;
    bool sourceManaged = false;
    double clientValue = 0;
    QList<CvrClientVariationEntry> clientVariationEntries;
    double originalBudget = 0;
    double approvedChanges = 0;
    QList<CvrApprovedChangeEntry> approvedChangeEntries;
    double budgetTransfer = 0;
    double incomeTransfer = 0;
    double contraChargeAdjustment = 0;
    double committedCost = 0;
    double actualCost = 0;
    QList<CvrCostEntry> costEntries;
    double accruedCost = 0;
    bool accrualManualOverride = false;
    double forecastToComplete = 0;
    bool forecastManualOverride = false;
    QString notes;

    static CvrCostLine fromJson(const QJsonObject &map);
    QJsonObject toJson() const;
    bool operator==(const CvrCostLine &) const = default;
    // A new line (new id) with this one's section, custom section, description and reference only.
    CvrCostLine copyStructure() const;

    QString sectionId() const { return customSectionId ? *customSectionId : cvrSectionKey(section); }

    qint64 clientValuePence() const;
    qint64 originalBudgetPence() const;
    qint64 approvedChangesPence() const;
    qint64 budgetTransferPence() const;
    qint64 incomeTransferPence() const;
    qint64 contraChargeAdjustmentPence() const;
    qint64 committedCostPence() const;
    qint64 actualCostPence() const;
    qint64 accruedCostPence() const;
    qint64 forecastToCompletePence() const;
    qint64 revisedBudgetPence() const;
    double revisedBudget() const { return double(revisedBudgetPence()) / 100; }
    qint64 forecastFinalCostPence() const;
    double forecastFinalCost() const { return double(forecastFinalCostPence()) / 100; }
    qint64 manualClientVariationsPence() const;
    double manualClientVariations() const { return double(manualClientVariationsPence()) / 100; }

    // Each keeps its pounds field in step with its log, worked in pence.
    void addCostEntry(const CvrCostEntry &entry);
    void removeCostEntry(const QString &entryId);
    void addApprovedChangeEntry(const CvrApprovedChangeEntry &entry);
    void removeApprovedChangeEntry(const QString &entryId);
    void removeClientVariationEntry(const QString &entryId);
};

// One CVR period of one financial statement (or of the combined project).
struct CvrRecord {
    QString financialStatementId = cvrCombinedStatementId;
    QDate periodEnding = QDate::currentDate();
    double targetMarginPercent = 10;
    double proposedMarginPercent = 15;
    QList<CvrCostLine> lines;
    QList<CvrSectionDefinition> sections = defaultCvrSections();
    QList<CvrBudgetTransfer> transfers;
    QList<CvrIncomeTransfer> incomeTransfers;
    QList<CvrContraCharge> contraCharges;
    QList<CvrRiskOpportunity> risksAndOpportunities;
    // Insertion-ordered sets; written sorted.
    QStringList excludedProgrammeTrades;
    QStringList excludedSourceKeys;
    std::optional<Instant> updatedAt;
    std::optional<Instant> closedAt;
    std::optional<QString> snapshotStatementName;
    std::optional<double> snapshotCurrentAgreedValue;
    std::optional<double> snapshotPendingMovement;
    std::optional<double> snapshotApprovedVariationTotal;
    QMap<QString, double> snapshotApprovedClientVariationsByLineId;
    QMap<QString, double> snapshotProgrammeProgressByLineId;
    QJsonObject snapshotLabourModel;

    static CvrRecord blank(const QString &statementId);
    // Throws CvrFormatError when a list key holds something other than a list or null.
    static CvrRecord fromJson(const QJsonObject &map);
    // The stored form. Every toJson() of these records is the map of the compact text that the
    // record writes straight out (toJsonText, writeCvrRecordJson): one list of keys for both.
    QJsonObject toJson() const;
    QByteArray toJsonText() const;
    // Field by field, so a change is found without writing either side out.
    bool operator==(const CvrRecord &) const = default;

    bool isClosed() const { return closedAt.has_value(); }
    bool hasSection(const QString &sectionId) const;
    CvrCostLine *lineById(const QString &lineId);

    QList<const CvrCostLine *> activeLines() const;
    qint64 originalBudgetPence() const;
    qint64 revisedBudgetPence() const;
    qint64 actualCostPence() const;
    qint64 accruedCostPence() const;
    qint64 forecastToCompletePence() const;
    qint64 forecastFinalCostPence() const;
    qint64 costVariancePence() const { return revisedBudgetPence() - forecastFinalCostPence(); }
    qint64 riskValuePence() const;
    qint64 opportunityValuePence() const;
    qint64 riskOpportunityAdjustmentPence() const { return opportunityValuePence() - riskValuePence(); }

    double originalBudget() const { return double(originalBudgetPence()) / 100; }
    double revisedBudget() const { return double(revisedBudgetPence()) / 100; }
    double actualCost() const { return double(actualCostPence()) / 100; }
    double accruedCost() const { return double(accruedCostPence()) / 100; }
    double forecastToComplete() const { return double(forecastToCompletePence()) / 100; }
    double forecastFinalCost() const { return double(forecastFinalCostPence()) / 100; }
    double costVariance() const { return double(costVariancePence()) / 100; }
    double riskValue() const { return double(riskValuePence()) / 100; }
    double opportunityValue() const { return double(opportunityValuePence()) / 100; }
    double riskOpportunityAdjustment() const { return double(riskOpportunityAdjustmentPence()) / 100; }
};

class JsonTextWriter;
// The record's stored form as the next value of `writer`.
void writeCvrRecordJson(JsonTextWriter &writer, const CvrRecord &record);

// Each line's toJson(), written as one text and read back once (cheaper than line by line).
QJsonArray cvrCostLinesJson(const QList<CvrCostLine> &lines);

// Adds `value` to an insertion-ordered set unless it is there already.
void addToCvrSet(QStringList &set, const QString &value);

// The trade key CVR lines, programme trades, procurement rows and variations are matched by: trimmed,
// lower case, "&" as "and", each run of other characters than a-z and 0-9 as one space.
QString normaliseCvrTrade(const QString &trade);
// False for an empty key and for the summary, client and preliminaries names.
bool includeProgrammeTrade(const QString &trade);

namespace cvr {
// "yyyy-MM-dd" of the date as held.
QString dateText(const QDate &date);
} // namespace cvr

} // namespace pellorin
