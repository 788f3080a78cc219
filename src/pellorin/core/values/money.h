#pragma once

#include <QDate>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <optional>

namespace pellorin {

// CVR money is counted in whole pence; these are the app's one rule for rounding money. Pounds are
// held as doubles, but every total, comparison and change goes through pence and is stored back as
// pence / 100.

// Decimal text to pence: "," and every character other than digits, "e", "+", "-" and "." are
// dropped, an exponent is expanded, then the amount is rounded half away from zero at the third
// decimal. Text that is not a number gives 0; magnitudes past 64 bits saturate.
qint64 cvrPenceFromString(QStringView text);
// A value read as pounds: a double through its shortest round-trip text, an integer through its
// digits (so 5 gives 500), a text as it is; null, booleans, lists and maps give 0.
qint64 cvrPence(double pounds);
qint64 cvrPence(qint64 pounds);
qint64 cvrPence(const QJsonValue &pounds);
inline qint64 cvrPence(int pounds) { return cvrPence(qint64(pounds)); }
// Pounds of a stored amount: the pence twin when it holds a whole number (an integer, a real cut
// towards zero, or a text of digits), else the pounds value rounded to the penny.
double cvrMoneyFromJson(const QJsonValue &pounds, const QJsonValue &pence);
// amount x ratio / 10000 (a ratio in hundredths of a percent), rounded half up on the magnitude
// and signed afterwards, without forming the full product.
qint64 cvrMultiplyRatio(qint64 amount, qint64 ratio);

namespace cvr {
// Tolerant number readers of the CVR record: a number as it is; anything else as the number formed
// by its digits, "." and "-" (so "£1,234.50" is 1234.5), else the fallback or none.
double number(const QJsonValue &value, double fallback = 0);
std::optional<double> nullableNumber(const QJsonValue &value);
// "yyyy-MM-dd" of the date as held.
QString dateText(const QDate &date);
} // namespace cvr

} // namespace pellorin
