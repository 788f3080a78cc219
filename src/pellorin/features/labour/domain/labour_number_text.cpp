/*
 * Converts between dialog text and numbers in a fixed format, with 0 standing in for whatever
 * cannot be used.
 */
#include "features/labour/domain/labour_number_text.h"

#include <QLocale>

#include <cmath>

namespace pellorin::labour {

double parseLabourNumber(const QString &text) {
    QString plain = text;
    plain.remove(u',');
    bool ok = false;
    // The C locale keeps "." as the decimal point whatever the system's settings. The finite check
    // below also turns typed infinities into 0.
    const double value = QLocale::c().toDouble(plain.trimmed(), &ok);
    return ok && std::isfinite(value) ? value : 0;
}

QString labourDecimalText(double value) {
    if (!std::isfinite(value)) {
        return QStringLiteral("0");
    }
    if (value == std::trunc(value)) {
        return QString::number(value, 'f', 0);
    }
    // Hundredths rounded half away from zero, not the binary value's own rounding.
    const double hundredths = std::round(value * 100);
    return QString::number(hundredths / 100, 'f', 2);
}

} // namespace pellorin::labour
