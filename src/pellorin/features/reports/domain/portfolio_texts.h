#pragma once

#include <QDate>
#include <QString>

#include <optional>

// The written forms of the portfolio performance review: money from whole pence, signed money,
// rates, status codes and the number of months a period touches.
namespace pellorin::reports::portfolio_texts {

// "£950,000" below a magnitude of £1,000,000 and "£26,000,000.00" from it upward, the decimals
// chosen from the amount before it is rounded (999,999.4 gives "£999,999"); negative "-£1,500".
QString money(double pounds);
QString moneyOfPence(qint64 pence);
// "+£0", "+£1,500", "−£1,500" (U+2212).
QString signedMoney(double pounds);
QString signedMoneyOfPence(qint64 pence);
// A fraction as a percentage with one decimal ("50.0%"); "–" (U+2013) when missing.
QString percent(std::optional<double> fraction);
// A percentage figure with one decimal ("19.0%").
QString percentFigure(double percentage);
// "approved_to_contact" -> "Approved To Contact": parts split at "_", empty ones dropped, each
// first letter upper-cased and the rest kept.
QString reportStatusLabel(const QString &status);
// The calendar months from `start`'s to `end`'s, both counted; 0 or less when `end`'s month comes
// first.
int monthSpan(const QDate &start, const QDate &end);

// U+2013, for missing cells.
inline const QString dash = QString(QChar(0x2013));

} // namespace pellorin::reports::portfolio_texts
