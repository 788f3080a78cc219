#pragma once

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace pellorin::commercial {

// The small texts of the financial statement screen, its PDFs and its workbook. Amounts are read
// from money text by `moneyValue` (commercial_money.h); these write them back and read typed dates.

// Display money: "GBP 1,234.50", "-GBP 1,234.50". Rounded to the penny half away from zero on the
// number as written (1.005 gives 1.01), so nothing below half a penny shows as a negative zero.
QString moneyText(double amount);
// The same pence as plain text for writing a computed amount back into money text: "1234.50",
// "-12.00", "0.00"; no grouping, no symbol.
QString decimalText(double amount);
// A typed date, "d/M/yy" to "dd/MM/yyyy" (one or two digits for day and month, two or four for
// the year; a two-digit year below 70 is 20xx, else 19xx). None for anything else and for a date
// that does not exist (31/02/24), so the field shows the text as typed.
std::optional<QDate> parseStatementDate(const QString &text);
// A file-name part: lower-case letters and digits with single "-" between runs; "pellorin" when
// nothing is left.
QString fileSafe(const QString &text);
// The document text as compared between copies: canonical JSON without the read marker, so two
// copies that differ only in their revision compare equal. A text that is not a JSON object is
// returned as it is.
QByteArray normalisedStatementJson(const QString &text);
// The same for a document already decoded (no text to parse again).
QByteArray normalisedStatementJson(QJsonObject document);

} // namespace pellorin::commercial
