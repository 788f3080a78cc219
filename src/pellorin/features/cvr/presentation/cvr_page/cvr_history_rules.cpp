/*
 * Holds the calculations and decisions behind the history dialogs, with no widgets involved. One
 * group works on the statement's variations, totalling them and choosing which are credited or
 * offered to a line; another finds the part of a line's figure that its entries do not explain.
 * The form readers return an entry without storing it, whereas the two setters for the live fields
 * change the line they are given and mark the value as manual.
 */
#include "features/cvr/presentation/cvr_page/cvr_history_rules.h"

#include "core/values/money.h"
#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"

#include <cmath>

namespace pellorin::cvr {

// Summing whole pence avoids the drift of adding doubles: 0.10 and 0.20 become 10 + 20 = 30, where
// the doubles would give 0.30000000000000004.
qint64 cvrClientVariationTotalPence(const QList<CvrApprovedVariationSource> &sources) {
    qint64 total = 0;
    for (const CvrApprovedVariationSource &source : sources) {
        total += penceOf(source.amount);
    }
    return total;
}

double cvrClientVariationTotal(const QList<CvrApprovedVariationSource> &sources) {
    return double(cvrClientVariationTotalPence(sources)) / 100;
}

QList<CvrApprovedVariationSource> cvrLinkedVariations(const QList<CvrApprovedVariationSource> &sources,
                                                      const CvrCostLine &line) {
    QList<CvrApprovedVariationSource> linked;
    for (const CvrApprovedVariationSource &source : sources) {
        // An explicit line id settles the matter alone: a variation allocated to another line is
        // not linked here even if its trade matches. The trade is consulted only when there is no
        // id.
        const bool belongs = source.cvrLineId
                                 ? *source.cvrLineId == line.id
                                 : line.section == CvrSection::subcontractors &&
                                       normaliseCvrTrade(source.trade) == normaliseCvrTrade(line.description);
        if (belongs) {
            linked.append(source);
        }
    }
    return linked;
}

// The line affects only the order, not the selection, so variations allocated to other lines are
// offered too, further down.
QList<CvrApprovedVariationSource> cvrOfferedVariations(const QList<CvrApprovedVariationSource> &sources,
                                                       const CvrRecord &record, const CvrCostLine &line) {
    const QStringList taken = cvrCostedVariationSourceKeys(record);
    QList<CvrApprovedVariationSource> offered;
    for (const CvrApprovedVariationSource &source : sources) {
        if (source.costed && !taken.contains(source.sourceKey)) {
            offered.append(source);
        }
    }
    const QString trade = normaliseCvrTrade(line.description);
    std::stable_sort(offered.begin(), offered.end(),
                     [&](const CvrApprovedVariationSource &a, const CvrApprovedVariationSource &b) {
                         // A variation with no line id compares unequal and so is not put first.
                         // For line L1 of trade roofing, one allocated to L1 leads, then an
                         // unallocated roofing one, then other trades, whatever their references.
                         const bool aLine = a.cvrLineId == line.id;
                         const bool bLine = b.cvrLineId == line.id;
                         if (aLine != bLine) {
                             return aLine;
                         }
                         const bool aTrade = normaliseCvrTrade(a.trade) == trade;
                         const bool bTrade = normaliseCvrTrade(b.trade) == trade;
                         if (aTrade != bTrade) {
                             return aTrade;
                         }
                         // Compared as text, so "10" comes before "2". Equal references keep the
                         // order of the statement because the sort is stable.
                         return a.bqRef < b.bqRef;
                     });
    return offered;
}

// With approvedChanges at 5000 and entries of 1500 and -200, the opening is 5000 - 1300 = 3700.
// The result is not rounded, so callers must allow for tiny remainders.
double cvrApprovedChangeOpening(const CvrCostLine &line) {
    double entries = 0;
    for (const CvrApprovedChangeEntry &entry : line.approvedChangeEntries) {
        entries += entry.amount;
    }
    return line.approvedChanges - entries;
}

// Negative when the entries add up to more than actualCost.
double cvrCostOpening(const CvrCostLine &line) {
    double entries = 0;
    for (const CvrCostEntry &entry : line.costEntries) {
        entries += entry.amount;
    }
    return line.actualCost - entries;
}

std::optional<CvrClientVariationEntry> readCvrClientVariation(const QDate &date, const QString &description,
                                                              const QString &reference, const QString &amountText,
                                                              const QString &notes) {
    const double amount = cvrParse(amountText);
    // The description is tested after trimming, so spaces alone count as blank. Negative amounts
    // pass.
    if (description.trimmed().isEmpty() || amount == 0) {
        return std::nullopt;
    }
    CvrClientVariationEntry entry;
    entry.date = date;
    entry.description = description.trimmed();
    entry.amount = amount;
    entry.reference = reference.trimmed();
    entry.notes = notes.trimmed();
    return entry;
}

std::optional<CvrApprovedChangeEntry> readCvrBudgetAdjustment(const QDate &date, const QString &description,
                                                              const QString &reference, const QString &amountText,
                                                              const QString &notes,
                                                              const std::optional<CvrApprovedVariationSource> &chosen) {
    const double amount = cvrParse(amountText);
    if (description.trimmed().isEmpty() || amount == 0) {
        return std::nullopt;
    }
    CvrApprovedChangeEntry entry;
    entry.date = date;
    entry.description = description.trimmed();
    entry.amount = amount;
    entry.reference = reference.trimmed();
    entry.notes = notes.trimmed();
    // Ties the adjustment to the variation by its key and keeps the client's value beside the
    // typed amount, which may differ. Without a choice both fields stay at their defaults.
    if (chosen) {
        entry.sourceKey = chosen->sourceKey;
        entry.clientApprovedValue = chosen->amount;
    }
    return entry;
}

std::optional<CvrCostEntry> readCvrCostEntry(const QDate &date, const QString &supplier, const QString &reference,
                                             const QString &amountText, const QString &notes) {
    const double amount = cvrParse(amountText);
    // Only the amount is required; a blank supplier is accepted, and a negative amount can record
    // a credit.
    if (amount == 0) {
        return std::nullopt;
    }
    CvrCostEntry entry;
    entry.date = date;
    entry.amount = amount;
    entry.supplier = supplier.trimmed();
    entry.reference = reference.trimmed();
    entry.notes = notes.trimmed();
    return entry;
}

// The new accrual is stored before the forecast is suggested, because the suggestion is worked out
// from the line itself.
bool setCvrAccrualFromHistory(CvrCostLine &line, const QString &text) {
    line.accruedCost = cvrParse(text);
    line.accrualManualOverride = true;
    if (line.forecastManualOverride) {
        return false;
    }
    line.forecastToComplete = suggestedCvrForecastToComplete(line);
    return true;
}

void setCvrForecastFromHistory(CvrCostLine &line, const QString &text) {
    line.forecastToComplete = cvrParse(text);
    // From now on a typed accrual leaves the forecast alone, and setCvrAccrualFromHistory returns
    // false.
    line.forecastManualOverride = true;
}

} // namespace pellorin::cvr
