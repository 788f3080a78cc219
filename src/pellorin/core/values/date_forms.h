#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace pellorin {

// The written forms a calendar day takes on screens, in PDFs and in file names. Each place uses
// one of these, never its own pattern, so that the same kind of date reads the same everywhere.
// All are en-GB whatever the machine's locale; an invalid date gives an empty text.

// "04/01/27": two-digit day, month and year; dense grids, pickers and editors.
QString formatDateShortNumeric(const QDate &date);
// "04/01/2027": two-digit day and month, four-digit year.
QString formatDateNumericFull(const QDate &date);
// "17.12.26": dotted, two-digit year; labels of site reports.
QString formatDateDottedShort(const QDate &date);
// "17.12.2026": dotted, four-digit year; report headings and printed registers.
QString formatDateDotted(const QDate &date);
// "4 Jan 2027": day without padding, short month; form fields and overviews.
QString formatDateMedium(const QDate &date);
// "04 Jan 2027": two-digit day, short month; register lists.
QString formatDateMediumPadded(const QDate &date);
// "2027-01-04": the date as it travels; file names and exports.
QString formatDateIso(const QDate &date);

// A missing (or invalid) date as `missing`, else written by `form`: dateTextOr(due, formatDateMedium, "Not set").
QString dateTextOr(const std::optional<QDate> &date, QString (*form)(const QDate &), const QString &missing);

} // namespace pellorin
