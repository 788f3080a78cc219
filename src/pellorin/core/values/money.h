#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringView>

namespace pellorin {

// Money is counted in whole pence; these are the app's one rule for rounding it. Pounds are held as
// doubles, but every total, comparison and change goes through pence and is stored back as
// pence / 100.

// Decimal text to pence: "," and every character other than digits, "e", "+", "-" and "." are
// dropped, an exponent is expanded, then the amount is rounded half away from zero at the third
// decimal. Text that is not a number gives 0; magnitudes past 64 bits saturate.
qint64 penceOfText(QStringView text);
// A value read as pounds: a double through its shortest round-trip text, an integer through its
// digits (so 5 gives 500), a text as it is; null, booleans, lists and maps give 0.
qint64 penceOf(double pounds);
qint64 penceOf(qint64 pounds);
qint64 penceOf(const QJsonValue &pounds);
inline qint64 penceOf(int pounds) { return penceOf(qint64(pounds)); }
// Pounds of a stored amount: the pence twin when it holds a whole number (an integer, a real cut
// towards zero, or a text of digits), else the pounds value rounded to the penny.
double storedPounds(const QJsonValue &pounds, const QJsonValue &pence);
// amount x ratio / 10000 (a ratio in hundredths of a percent), rounded half up on the magnitude
// and signed afterwards, without forming the full product.
qint64 penceTimesRatio(qint64 amount, qint64 ratio);

} // namespace pellorin
