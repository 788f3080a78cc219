/*
 * Converts planning targets to editable text and back. Entry::of fills the fields, allocatedTotal
 * gives a running sum while they may still be incomplete, and check either returns the parsed
 * targets or the message for the first field that fails, in the order turnover, margin, phasing.
 */
#include "features/reports/domain/planning_basis_entry.h"

#include "core/values/en_gb_format.h"

#include <QLocale>

#include <cmath>

namespace pellorin::reports::planning_basis_entry {

namespace {

std::optional<double> realOf(const QString &text) {
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // The number parser also accepts words such as "inf" and "nan", which would slip past or
    // confuse the range checks.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> wholeOf(const QString &text) {
    bool ok = false;
    const int value = QLocale::c().toInt(text.trimmed(), &ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

Entry Entry::of(const PlanningTargets &targets) {
    Entry entry;
    entry.turnover = formatDecimal(targets.turnoverTarget, 0, false);
    // A real number keeps its decimal part: 19 is written 19.0.
    const double margin = targets.grossMarginPercent;
    entry.margin = margin == std::floor(margin) ? formatDecimal(margin, 1, false) : QString::number(margin);
    for (int weight : targets.monthlyPhasing) {
        entry.months << QString::number(weight);
    }
    return entry;
}

int allocatedTotal(const QStringList &months) {
    int total = 0;
    for (const QString &month : months) {
        // Unreadable or empty months count as 0 here, whereas check refuses them.
        total += wholeOf(month).value_or(0);
    }
    return total;
}

std::variant<QString, PlanningTargets> check(const Entry &entry) {
    QString turnoverText = entry.turnover;
    // Commas are stripped from a copy, so "1,250,000" reads as 1250000 and the entry keeps its
    // text.
    const std::optional<double> turnover = realOf(turnoverText.remove(u','));
    if (!turnover || *turnover <= 0) {
        return turnoverMessage;
    }
    const std::optional<double> margin = realOf(entry.margin);
    if (!margin || *margin < 0 || *margin > 100) {
        return marginMessage;
    }
    PlanningTargets targets;
    targets.turnoverTarget = *turnover;
    targets.grossMarginPercent = *margin;
    // Weights are appended below, so anything a new PlanningTargets already holds must go first.
    targets.monthlyPhasing.clear();
    int total = 0;
    for (const QString &month : entry.months) {
        const std::optional<int> weight = wholeOf(month);
        if (!weight || *weight < 0) {
            return phasingMessage;
        }
        total += *weight;
        targets.monthlyPhasing << *weight;
    }
    // Both conditions matter: eleven months of 8 and one of 12 pass, but a single month of 100
    // does not.
    if (total != 100 || targets.monthlyPhasing.size() != 12) {
        return phasingMessage;
    }
    return targets;
}

} // namespace pellorin::reports::planning_basis_entry
