#pragma once

#include <QString>

namespace pellorin {

// The written forms of an amount of pounds. Each place uses one of these rather than building
// "GBP " or "£" text itself. Halves round away from zero throughout.

// "GBP 2,450,000.00": exact, thousands separators, two decimals; "-GBP 1,250.50" when negative.
QString formatMoneyGbp(double pounds);
// "GBP 2.5m": 1,000,000 and over in millions with one decimal, 1,000 and over in whole thousands
// ("GBP 250k"), else whole pounds ("GBP 999"); no separators. A negative amount is never
// shortened ("GBP -2500"), and 999,999 stays in thousands ("GBP 1000k").
QString formatMoneyCompact(double pounds);
// "£1.0m": the same steps as formatMoneyCompact with the pound sign ("£250k", "£999", "£-2500").
QString formatPoundsCompact(double pounds);

} // namespace pellorin
