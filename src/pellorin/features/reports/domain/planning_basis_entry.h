#pragma once

#include "features/reports/domain/portfolio_figures.h"

#include <QString>
#include <QStringList>

#include <variant>

// The planning basis as typed: the texts of the dialog's fields, checked into targets. Numbers are
// read in the C locale, whatever the machine's.
namespace pellorin::reports::planning_basis_entry {

inline const QString turnoverMessage = QStringLiteral("Enter an annual turnover target above £0.");
inline const QString marginMessage = QStringLiteral("Enter a target gross margin between 0% and 100%.");
inline const QString phasingMessage = QStringLiteral("Monthly phasing must total exactly 100%.");

struct Entry {
    QString turnover;
    QString margin;
    QStringList months; // twelve

    // The targets as the dialog first shows them: 26000000, 19.0 and the whole-number weights.
    static Entry of(const PlanningTargets &targets);
};

// The sum of the month texts, each read as a whole number and 0 when it cannot be.
int allocatedTotal(const QStringList &months);
// The targets, or the message of the first check that fails: the turnover (commas removed) above 0,
// the margin within 0..100, then twelve whole, non-negative weights adding up to exactly 100.
std::variant<QString, PlanningTargets> check(const Entry &entry);

} // namespace pellorin::reports::planning_basis_entry
