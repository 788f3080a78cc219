#pragma once

#include "core/values/row_columns.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace pellorin::commercial {

// Money and quantities of commercial lines are texts that users type with thousands separators or
// as simple arithmetic ("2 x 450", "1,000 - 250", "10/4"). The value of such a text: an expression's
// result (a division by zero makes it 0), else the digits, "." and "-" of the text as a number,
// else 0. A number is used as it is; null is 0.
double moneyValue(const QJsonValue &value);
double moneyValue(const rows::StoredValue &value);
// The result of a simple expression, or none when the text is not one (a lone leading "-" is a
// sign, not an expression).
std::optional<double> simpleExpression(const QString &text);
// A number as it is; null, or text with no number in its digits, "." and "-", gives none.
std::optional<double> optionalNumber(const QJsonValue &value);
std::optional<double> optionalNumber(const rows::StoredValue &value);
// An ISO date or date-time, or day/month/year text (two-digit years are 20xx) whose days and
// months past their end roll into the next month or year; none otherwise.
std::optional<QDateTime> entryDate(const QJsonValue &value);
// The status a summary counts a line by: the client's exact answer when there is one, else the
// contractor's status.
QString lineStatus(const QJsonObject &line);
// The same for a line whose "client_status" and "status" have been read already.
QString lineStatus(const QJsonValue &clientStatus, const QJsonValue &status);
QString lineStatus(const rows::StoredValue &clientStatus, const rows::StoredValue &status);
// An ISO date-time as `QDateTime::fromString` with `Qt::ISODateWithMs` reads it; the common UTC form
// "yyyy-MM-ddTHH:mm:ss[.zzz]Z" is read without the general parser.
QDateTime isoDateTime(const QString &text);

// The lines of `key` (the maps of its list; none when it is not a list).
QList<QJsonObject> linesOf(const QJsonObject &document, const QString &key);

} // namespace pellorin::commercial
