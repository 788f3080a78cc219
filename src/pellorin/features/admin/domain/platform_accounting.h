#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::admin {

// The largest receipt the owner may attach: 20 MB.
inline constexpr qint64 accountingReceiptLimit = 20LL * 1024 * 1024;

// Whole pence of an amount typed as pounds: "," and "£" are ignored, then one to nine digits with at
// most two decimals. Blank gives none when `optional`; anything else that does not read throws
// AppError "Enter a positive amount with no more than two decimal places.".
std::optional<qint64> parseAccountingPence(const QString &text, bool optional = false);

// "£" and the pounds as "#,##0.00"; a negative reads "£-12.50".
QString accountingMoney(qint64 pence);

// Whether a pot is funded: "Amber" when its target or balance is unknown, "Red" below target,
// else "Green".
QString reserveFundingStatus(const QJsonObject &pot);

// Target minus balance held to 0..target; none unless both are known.
std::optional<qint64> reserveShortfall(const QJsonObject &pot);

// A supplier or pot label beginning, after spaces and in any case, with "QA ONLY" marks a test entry.
bool isQaAccountingLabel(const QString &text);

// The content type of a receipt by its name's extension (after the last "."), none for any other.
std::optional<QString> receiptContentType(const QString &fileName);

// The seven pots every owner plans for, in the order they are listed.
struct StandardReservePot {
    QString key;
    QString label;
    QString scope;
    QString guidance;
};
const QList<StandardReservePot> &standardReservePots();
// The row of a standard pot not saved yet: key, label, scope and its guidance as basis note.
QJsonObject defaultReservePotRow(const StandardReservePot &pot);
// The pots to list: the standard seven first (stored row or default), then the other stored keys
// in the order loaded, each once.
QList<QJsonObject> reservePotsToList(const QList<QJsonObject> &loaded);

} // namespace pellorin::admin

namespace pellorin::admin {

// What is wrong with a typed date, none when it is a plain "yyyy-MM-dd" date: "Enter a valid date as
// YYYY-MM-DD" when it does not read as year-month-day, "Use YYYY-MM-DD" when it reads but is not
// written that way (a one-digit month, a day that rolls into the next month).
std::optional<QString> accountingDateProblem(const QString &text);

} // namespace pellorin::admin
