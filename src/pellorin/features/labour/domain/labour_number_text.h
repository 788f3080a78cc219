#pragma once

#include <QString>

namespace pellorin::labour {

// Reads a figure typed into a labour dialog: every "," dropped, blanks trimmed, then a decimal
// number with optional sign, fraction and exponent ("1,250.50" is 1250.5). Anything else, an
// empty text included, reads 0.
double parseLabourNumber(const QString &text);

// A figure as a labour dialog shows it: whole numbers without decimals ("8", "0"), others rounded
// half away from zero to exactly two ("7.50", "26.67").
QString labourDecimalText(double value);

} // namespace pellorin::labour
