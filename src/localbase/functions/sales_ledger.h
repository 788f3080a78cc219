#pragma once
// The sales side of the platform company's accounting report as a sales ledger file gives it, for
// a server that has no payment service to ask. The ledger lists dated sales documents (invoices,
// credit notes, refunds, balance movements, payouts); a period takes the documents that bear on it,
// marks each as the report does (in period, paid in period, balance, RAG) and adds up the sales
// totals. docs/localbase.md describes the file.

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace localbase {

// The largest ledger file read; a larger one is refused before it is read.
inline constexpr qint64 kLargestSalesLedgerBytes = 1024 * 1024;

struct SalesLedgerPeriod {
    QDate from;
    QDate to;    // the last day included
    QDate today; // the day the balances and RAG are judged on
};

// The report's sales keys for the period, or the reason the ledger is refused (naming the list,
// the entry and the key at fault).
struct SalesLedgerReading {
    std::optional<QJsonObject> sales;
    QString refusal;
};

// Reads a ledger document. Unknown keys, missing required keys, dates that are not yyyy-MM-dd,
// amounts that are not whole pence, net and VAT that do not add up to gross, and payments outside
// an invoice's gross are refused.
SalesLedgerReading salesSideOfLedger(const QByteArray &document, const SalesLedgerPeriod &period);

// The same from a file, refused unread when it is larger than kLargestSalesLedgerBytes.
SalesLedgerReading readSalesLedgerFile(const QString &path, const SalesLedgerPeriod &period);

} // namespace localbase
