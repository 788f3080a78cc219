#pragma once

#include "model/commercial/domain/cvr_record.h"
#include "model/commercial/domain/cvr_sources.h"

#include <QList>
#include <QString>

#include <algorithm>

namespace pellorin::cvr {

// The line histories' rules: totals of approved variations, which statement variations belong to
// or are offered to a line, the listing order and what the add forms accept. Pure.

// Each variation's value taken to whole pence on its own, then summed.
qint64 cvrClientVariationTotalPence(const QList<CvrApprovedVariationSource> &sources);
double cvrClientVariationTotal(const QList<CvrApprovedVariationSource> &sources);

// The statement's approved variations credited to `line`: by its CVR line id, or, without one, to a
// subcontract line whose trade matches the description.
QList<CvrApprovedVariationSource> cvrLinkedVariations(const QList<CvrApprovedVariationSource> &sources,
                                                      const CvrCostLine &line);
// The costed variations no adjustment of the period has taken yet: this line's first, then those of
// its trade, then by bq reference.
QList<CvrApprovedVariationSource> cvrOfferedVariations(const QList<CvrApprovedVariationSource> &sources,
                                                       const CvrRecord &record, const CvrCostLine &line);

// A sorted copy, newest date first; entries of one date keep the reverse of their order in the
// line's list, so the later-added comes first.
template<typename Entry>
QList<Entry> cvrNewestFirst(const QList<Entry> &entries) {
    QList<Entry> sorted(entries.crbegin(), entries.crend());
    std::stable_sort(sorted.begin(), sorted.end(), [](const Entry &a, const Entry &b) { return a.date > b.date; });
    return sorted;
}

// The line's figure less what its entries account for, pounds.
double cvrApprovedChangeOpening(const CvrCostLine &line);
double cvrCostOpening(const CvrCostLine &line);

inline const QString cvrClientVariationRefusal =
    QStringLiteral("Enter a description and a client value above or below zero.");
inline const QString cvrBudgetAdjustmentRefusal =
    QStringLiteral("Enter a description and a positive or negative budget adjustment.");
inline const QString cvrCostEntryRefusal = QStringLiteral("Enter an amount above or below zero.");

// An add form's entry, or none when its description (where it needs one) is blank or its amount 0.
std::optional<CvrClientVariationEntry> readCvrClientVariation(const QDate &date, const QString &description,
                                                              const QString &reference, const QString &amountText,
                                                              const QString &notes);
std::optional<CvrApprovedChangeEntry> readCvrBudgetAdjustment(const QDate &date, const QString &description,
                                                              const QString &reference, const QString &amountText,
                                                              const QString &notes,
                                                              const std::optional<CvrApprovedVariationSource> &chosen);
std::optional<CvrCostEntry> readCvrCostEntry(const QDate &date, const QString &supplier, const QString &reference,
                                             const QString &amountText, const QString &notes);

// The cost dialog's live fields: a typed accrual is manual and, unless the forecast is overridden,
// moves the forecast with it; a typed forecast is manual. Answers whether the forecast followed.
bool setCvrAccrualFromHistory(CvrCostLine &line, const QString &text);
void setCvrForecastFromHistory(CvrCostLine &line, const QString &text);

} // namespace pellorin::cvr
