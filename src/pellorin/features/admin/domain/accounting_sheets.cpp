/*
 * Lays an accounting report out as a fixed sequence of sheets whose cells carry a kind as well as
 * a value. accountingSheets turns JSON keys into small reader functions and pairs them with
 * headers, and rowsSheet runs those readers over the report's rows; summarySheet builds its
 * two-column sheet by itself. Money is strict: an amount that is not a number throws AppError and
 * no sheets are returned, unless the column has a fallback for absent values. Other columns accept
 * whatever the row holds.
 */
#include "features/admin/domain/accounting_sheets.h"

#include "core/errors/app_error.h"

#include <QJsonValue>

#include <cmath>
#include <functional>

namespace pellorin::admin {

namespace accounting_sheets {
namespace {

using SheetRow = QList<AccountingCell>;

// A row's value as it stands: text, a number (whole or not), a flag's text, or empty.
AccountingCell copyOf(const QJsonValue &value) {
    if (value.isString()) {
        return AccountingCell::ofText(value.toString());
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // A JSON number is read as a double, so 12 arrives as 12.0: equal to its truncation, it
        // becomes a whole cell, while 12.5 becomes an amount. The bound lies just under 2^53
        // (about 9.007e15), below which a double holds every integer exactly, and it keeps the
        // cast within qint64.
        if (std::trunc(number) == number && std::abs(number) < 9.0e15) {
            return AccountingCell::ofWhole(static_cast<qint64>(number));
        }
        // The number goes in unscaled, unlike in moneyOf, which converts pence to pounds.
        return AccountingCell{AccountingCell::Kind::amount, QString(), number, 0};
    }
    if (value.isBool()) {
        return AccountingCell{AccountingCell::Kind::flag, value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No"),
                              0, 0};
    }
    return AccountingCell::ofText(QString());
}

// The match is exact and case-sensitive; "red" or an empty rating falls back to a plain copy, so
// the rag kind is given only to these three words.
AccountingCell ragOf(const QJsonValue &value) {
    const QString text = value.toString();
    if (text == QLatin1String("Red") || text == QLatin1String("Amber") || text == QLatin1String("Green")) {
        return AccountingCell{AccountingCell::Kind::rag, text, 0, 0};
    }
    return copyOf(value);
}

// Unlike copyOf, this gives "No" for a missing or null value too, and for anything else that is
// not a JSON true, so a flag column has no empty cells.
AccountingCell flagOf(const QJsonValue &value) {
    return AccountingCell{AccountingCell::Kind::flag,
                          value == QJsonValue(true) ? QStringLiteral("Yes") : QStringLiteral("No"), 0, 0};
}

// The text is not parsed: any string gets the date kind as it stands. A null date becomes an empty
// text cell through copyOf.
AccountingCell dateOf(const QJsonValue &value) {
    if (!value.isString()) {
        return copyOf(value);
    }
    return AccountingCell{AccountingCell::Kind::date, value.toString(), 0, 0};
}

// Cuts towards zero: 1999.7 gives 1999 and -1999.7 gives -1999. AdminAccountingReport::amount cuts
// the same way, so summary and rows treat fractions alike.
qint64 wholePence(double value) { return static_cast<qint64>(std::trunc(value)); }

// A money column: the row's number of pence as pounds, or the fallback text where one is given for
// a missing or null value.
AccountingCell moneyOf(const QJsonObject &row, const QString &key, const QString &sheet,
                       const std::optional<QString> &fallback = std::nullopt) {
    const QJsonValue value = row.value(key);
    // The numeric test comes first, so a stored 0 shows as an amount and never as the fallback.
    // For example, 1250 pence becomes 12.5 pounds.
    if (value.isDouble()) {
        return AccountingCell::ofAmount(wholePence(value.toDouble()));
    }
    // The fallback covers only absent and null. A text such as "12.50" throws even in a column
    // that has one.
    if (fallback && (value.isUndefined() || value.isNull())) {
        return AccountingCell::ofText(*fallback);
    }
    throw AppError(QStringLiteral("The accounting report has an amount that is not a number (%1 on the %2 sheet).")
                       .arg(key, sheet));
}

// Only `amount` changes, so this suits amount cells alone; a whole cell would keep its sign. The
// VAT sheet passes it moneyOf results without a fallback, which are always amounts.
AccountingCell negated(AccountingCell cell) {
    cell.amount = -cell.amount;
    return cell;
}

AccountingSheet summarySheet(const AdminAccountingReport &report, int totalWorkspaces) {
    AccountingSheet sheet{QStringLiteral("Summary"), {QStringLiteral("Measure"), QStringLiteral("GBP / detail")}, {}};
    const auto line = [&sheet](const QString &measure, AccountingCell value) {
        sheet.rows.append(SheetRow{AccountingCell::ofText(measure), std::move(value)});
    };
    // Each key here is also in totalsKeys, so for a report made by fromJson amount() finds a real
    // number and never its default 0.
    const QList<std::pair<const char *, const char *>> sales{
        {"Invoice sales excluding VAT / tax", "invoiceNet"},
        {"VAT / sales tax on invoices", "invoiceVat"},
        {"Invoice sales including VAT / tax", "invoiceGross"},
        {"Invoice payments recorded in period", "invoicePayments"},
        {"Credits excluding VAT / tax", "creditNet"},
        {"VAT / sales tax credited", "creditVat"},
        {"Credits including VAT / tax", "creditGross"},
        {"Refunds processed in period", "refundGross"},
        {"Output tax after credit notes (invoice basis)", "salesTaxAfterCredits"},
        {"Current balance on period invoices", "outstandingOnPeriodInvoices"},
        {"Current debtor balance (including earlier invoices)", "currentOutstandingAllInvoices"},
        {"Stripe gross payment receipts", "stripeGrossReceipts"},
        {"Stripe processing fees", "stripeProcessingFees"},
        {"Other Stripe charges", "otherStripeCharges"},
        {"Stripe refund debits", "stripeRefundDebits"},
        {"Paid payouts created in period", "paidPayouts"}};
    for (const auto &[measure, key] : sales) {
        line(QString::fromUtf8(measure), AccountingCell::ofAmount(report.amount(QString::fromLatin1(key))));
    }
    // These come from businessTotals, which may be absent as a whole; a missing figure reads "Not
    // verified", so it cannot be taken for a zero cost.
    const QList<std::pair<const char *, const char *>> costs{
        {"Recorded costs less supplier credits (net)", "expenseNet"},
        {"VAT on recorded costs less supplier credits", "expenseVat"},
        {"Recorded costs less supplier credits (gross)", "expenseGross"},
        {"Recorded supplier cash paid less refunds", "expenseCashPaid"},
        {"Accountant-reviewed input VAT (not a final claim)", "reviewedInputVat"},
        {"Current unpaid supplier balance", "unpaidExpenseGross"}};
    const QString notVerified = QStringLiteral("Not verified");
    for (const auto &[measure, key] : costs) {
        const std::optional<qint64> pence = report.businessAmount(QString::fromLatin1(key));
        line(QString::fromUtf8(measure),
             pence ? AccountingCell::ofAmount(*pence) : AccountingCell::ofText(notVerified));
    }
    // This is a count of entries, not money, so it goes in as a whole number; as an amount, 3
    // would show as 0.03.
    const std::optional<qint64> unreviewed = report.businessAmount(QStringLiteral("unreviewedVatEntries"));
    line(QStringLiteral("Costs with VAT awaiting review"),
         unreviewed ? AccountingCell::ofWhole(*unreviewed) : AccountingCell::ofText(notVerified));
    line(QStringLiteral("Current subscribers"), AccountingCell::ofWhole(totalWorkspaces));
    line(QStringLiteral("VAT registration"), AccountingCell::ofText(report.registrationDescription()));
    line(QStringLiteral("Other-currency documents excluded from GBP totals"),
         AccountingCell::ofWhole(report.nonGbpDocumentCount));
    for (qsizetype i = 0; i < report.notes.size(); ++i) {
        line(QStringLiteral("Report note %1").arg(i + 1), AccountingCell::ofText(report.notes.at(i)));
    }
    return sheet;
}

// A sheet of one row per report row that `keep` lets through, each cell made by its column's reader.
struct Column {
    QString header;
    // Gets the whole row rather than one value, so a column can ignore it (fixed) or look up its
    // own key and name it in an error (money).
    std::function<AccountingCell(const QJsonObject &)> read;
};

// Both the header line and each row follow `columns` in order, so their lengths always match. An
// empty `keep` lets every row through, and with no rows the sheet still has its headers.
AccountingSheet rowsSheet(const QString &name, const QList<QJsonObject> &rows, const QList<Column> &columns,
                          const std::function<bool(const QJsonObject &)> &keep = {}) {
    AccountingSheet sheet{name, {}, {}};
    for (const Column &column : columns) {
        sheet.headers.append(column.header);
    }
    for (const QJsonObject &row : rows) {
        // Filtered before any reader runs, so a bad amount in a skipped row does not throw for
        // this sheet. `keep` must be tested first, as calling an empty std::function throws
        // bad_function_call.
        if (keep && !keep(row)) {
            continue;
        }
        SheetRow cells;
        cells.reserve(columns.size());
        for (const Column &column : columns) {
            cells.append(column.read(row));
        }
        sheet.rows.append(std::move(cells));
    }
    return sheet;
}

} // namespace
} // namespace accounting_sheets

QString AccountingCell::displayText() const {
    switch (kind) {
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3, and 12.5 gets no
    // trailing zeros.
    case Kind::amount: return QString::number(amount, 'g', 15);
    case Kind::whole: return QString::number(whole);
    // Date, rag and flag cells carry their display form in `text`, which is why copyOf and flagOf
    // store Yes or No there.
    default: return text;
    }
}

QList<AccountingSheet> accountingSheets(const AdminAccountingReport &report, int totalWorkspaces) {
    const auto copy = [](const char *key) {
        return [name = QString::fromLatin1(key)](const QJsonObject &row) {
            return accounting_sheets::copyOf(row.value(name));
        };
    };
    const auto date = [](const char *key) {
        return [name = QString::fromLatin1(key)](const QJsonObject &row) {
            return accounting_sheets::dateOf(row.value(name));
        };
    };
    const auto flag = [](const char *key) {
        return [name = QString::fromLatin1(key)](const QJsonObject &row) {
            return accounting_sheets::flagOf(row.value(name));
        };
    };
    const auto rag = [](const char *key) {
        return [name = QString::fromLatin1(key)](const QJsonObject &row) {
            return accounting_sheets::ragOf(row.value(name));
        };
    };
    // The sheet name goes only into the error text, so it is repeated by hand for each column and
    // must be kept equal to the sheet's name. Passing a fallback makes the column accept absent
    // and null values.
    const auto money = [](const char *key, const char *sheet, std::optional<QString> fallback = std::nullopt) {
        return [name = QString::fromLatin1(key), sheet = QString::fromLatin1(sheet), fallback](const QJsonObject &row) {
            return accounting_sheets::moneyOf(row, name, sheet, fallback);
        };
    };
    const auto fixed = [](const char *text) {
        return [value = QString::fromLatin1(text)](const QJsonObject &) { return AccountingCell::ofText(value); };
    };

    QList<AccountingSheet> sheets;
    sheets.append(accounting_sheets::summarySheet(report, totalWorkspaces));
    // Lists the invoices whose rating is anything but Green. A missing rating reads as an empty
    // text, so such an invoice is kept rather than hidden.
    sheets.append(accounting_sheets::rowsSheet(
        QStringLiteral("Payment actions"), report.invoices,
        {{"RAG", rag("rag")},
         {"Customer", copy("customer")},
         {"Invoice", copy("number")},
         {"Currency", copy("currency")},
         {"Current balance", money("outstanding", "Payment actions")},
         {"Due date", date("dueOn")},
         {"Days overdue", copy("daysOverdue")},
         {"Reason", copy("ragReason")}},
        [](const QJsonObject &row) { return row.value(QStringLiteral("rag")).toString() != QLatin1String("Green"); }));
    // Takes the invoices unfiltered, so it checks the amounts of every invoice. One with a missing
    // `net` therefore stops the whole call, even if the filtered sheets would skip it.
    sheets.append(accounting_sheets::rowsSheet(QStringLiteral("Invoices"), report.invoices,
                                               {{"Customer", copy("customer")},
                                                {"Email", copy("customerEmail")},
                                                {"Invoice", copy("number")},
                                                {"Issued", date("issuedOn")},
                                                {"Paid", date("paidOn")},
                                                {"Status", copy("status")},
                                                {"Currency", copy("currency")},
                                                {"Net", money("net", "Invoices")},
                                                {"VAT / tax", money("vat", "Invoices")},
                                                {"Gross", money("gross", "Invoices")},
                                                {"Recorded paid", money("paid", "Invoices")},
                                                {"Current balance", money("outstanding", "Invoices")},
                                                {"Issued in period", flag("issuedInPeriod")},
                                                {"Paid in period", flag("paidInPeriod")},
                                                {"RAG", rag("rag")},
                                                {"Due", date("dueOn")},
                                                {"Days overdue", copy("daysOverdue")}}));
    // Drawn from the invoices, not from the balance movements: one row for each invoice flagged as
    // paid in the period, showing its recorded paid amount.
    sheets.append(accounting_sheets::rowsSheet(
        QStringLiteral("Payments"), report.invoices,
        {{"Customer", copy("customer")},
         {"Invoice", copy("number")},
         {"Paid date", date("paidOn")},
         {"Currency", copy("currency")},
         {"Recorded payment", money("paid", "Payments")},
         {"Payment source",
          [](const QJsonObject &row) {
              // Only a JSON true gives the outside text; an absent flag is reported as a Stripe
              // record.
              return AccountingCell::ofText(row.value(QStringLiteral("paidOutsideStripe")) == QJsonValue(true)
                                                ? QStringLiteral("Marked paid outside Stripe")
                                                : QStringLiteral("Stripe invoice payment record"));
          }}},
        [](const QJsonObject &row) { return row.value(QStringLiteral("paidInPeriod")) == QJsonValue(true); }));
    sheets.append(accounting_sheets::rowsSheet(QStringLiteral("Credits"), report.credits,
                                               {{"Customer", copy("customer")},
                                                {"Credit note", copy("number")},
                                                {"Invoice", copy("invoice")},
                                                {"Issued", date("date")},
                                                {"Currency", copy("currency")},
                                                {"Net", money("net", "Credits")},
                                                {"VAT / tax", money("vat", "Credits")},
                                                {"Gross", money("gross", "Credits")},
                                                {"Type", copy("type")}}));
    sheets.append(accounting_sheets::rowsSheet(QStringLiteral("Refunds"), report.refunds,
                                               {{"Customer", copy("customer")},
                                                {"Refund", copy("id")},
                                                {"Date", date("date")},
                                                {"Currency", copy("currency")},
                                                {"Gross refund", money("gross", "Refunds")},
                                                {"Payment reference", copy("payment")},
                                                {"Reason", copy("reason")}}));
    sheets.append(accounting_sheets::rowsSheet(QStringLiteral("Stripe activity"), report.activity,
                                               {{"Date", date("date")},
                                                {"Available", date("availableOn")},
                                                {"Type", copy("type")},
                                                {"Category", copy("category")},
                                                {"Currency", copy("currency")},
                                                {"Gross movement", money("gross", "Stripe activity")},
                                                {"Processing fee", money("fee", "Stripe activity")},
                                                {"Net movement", money("net", "Stripe activity")},
                                                {"Status", copy("status")},
                                                {"Reference", copy("reference")},
                                                {"Description", copy("description")}}));
    sheets.append(accounting_sheets::rowsSheet(QStringLiteral("Payouts"), report.payouts,
                                               {{"Created", date("date")},
                                                {"Expected arrival", date("arrivalOn")},
                                                {"Payout", copy("id")},
                                                {"Currency", copy("currency")},
                                                {"Amount", money("gross", "Payouts")},
                                                {"Status", copy("status")},
                                                {"Reference", copy("reference")},
                                                {"Failure detail", copy("failure")}}));

    // The VAT sheet joins two sources: invoices issued in the period first, then credit notes with
    // their signs turned. An invoice net of 10000 pence and a credit net of 2500 give 100 and -25,
    // so the Net column adds up to 75.
    AccountingSheet vat = accounting_sheets::rowsSheet(
        QStringLiteral("VAT"), report.invoices,
        {{"Document", copy("number")},
         {"Type", fixed("Invoice")},
         {"Date", date("issuedOn")},
         {"Customer", copy("customer")},
         {"Currency", copy("currency")},
         {"Net", money("net", "VAT")},
         {"VAT / sales tax", money("vat", "VAT")},
         {"Gross", money("gross", "VAT")}},
        [](const QJsonObject &row) { return row.value(QStringLiteral("issuedInPeriod")) == QJsonValue(true); });
    // Its name and headers are discarded; only the rows are used. These eight columns must stay in
    // the order of the invoice columns above, or the appended values would land under the wrong
    // headers.
    const AccountingSheet deducted = accounting_sheets::rowsSheet(
        QStringLiteral("VAT"), report.credits,
        {{"Document", copy("number")},
         {"Type", fixed("Credit note (deduct)")},
         {"Date", date("date")},
         {"Customer", copy("customer")},
         {"Currency", copy("currency")},
         {"Net",
          [&](const QJsonObject &row) {
              // Reads vat.name by reference for the error text. rowsSheet has run all readers by
              // the time it returns, so `vat` must not be moved into `sheets` before that.
              return accounting_sheets::negated(accounting_sheets::moneyOf(row, QStringLiteral("net"), vat.name));
          }},
         {"VAT / sales tax",
          [&](const QJsonObject &row) {
              return accounting_sheets::negated(accounting_sheets::moneyOf(row, QStringLiteral("vat"), vat.name));
          }},
         {"Gross", [&](const QJsonObject &row) {
              return accounting_sheets::negated(accounting_sheets::moneyOf(row, QStringLiteral("gross"), vat.name));
          }}});
    vat.rows.append(deducted.rows);
    sheets.append(std::move(vat));

    // Every expense in the report is listed; the two period columns tell whether its invoice or
    // payment falls in the period. Reviewed input VAT is the one amount here that may be absent,
    // and it then shows "Unreviewed" instead of stopping the call.
    sheets.append(accounting_sheets::rowsSheet(
        QStringLiteral("Expenses"), report.expenses,
        {{"RAG", rag("rag")},
         {"Supplier", copy("supplier")},
         {"Reference", copy("invoice_reference")},
         {"Type", copy("entry_kind")},
         {"Invoice date", date("invoice_date")},
         {"Category", copy("category")},
         {"Net GBP", money("net", "Expenses")},
         {"VAT GBP", money("vat", "Expenses")},
         {"Gross GBP", money("gross", "Expenses")},
         {"Reviewed input VAT GBP", money("reviewedInputVat", "Expenses", QStringLiteral("Unreviewed"))},
         {"Paid / settled", flag("is_paid")},
         {"Payment date", date("paid_date")},
         {"Due date", date("due_date")},
         {"Payment reference", copy("payment_reference")},
         {"Invoice in period", flag("invoiceInPeriod")},
         {"Paid in period", flag("paidInPeriod")},
         {"Receipt filename", copy("receipt_filename")},
         {"Description", copy("description")},
         {"Notes", copy("notes")},
         {"Original currency", copy("original_currency")},
         {"Original total", copy("original_gross_amount")}}));
    // Repeats the long text and original-currency columns of the same expenses, in the same order,
    // so row n here is row n on the Expenses sheet.
    sheets.append(accounting_sheets::rowsSheet(QStringLiteral("Expense details"), report.expenses,
                                               {{"Supplier", copy("supplier")},
                                                {"Reference", copy("invoice_reference")},
                                                {"Description", copy("description")},
                                                {"Notes", copy("notes")},
                                                {"Receipt filename", copy("receipt_filename")},
                                                {"Original currency", copy("original_currency")},
                                                {"Original total", copy("original_gross_amount")}}));
    // A pot may have no target or balance yet, so all three amounts have a fallback. A recorded
    // balance of 0 still shows as 0, not as "Unknown". The shortfall is read from the row, not
    // worked out here.
    sheets.append(accounting_sheets::rowsSheet(
        QStringLiteral("Reserve pots"), report.reservePots,
        {{"RAG", rag("rag")},
         {"Pot", copy("label")},
         {"Scope", copy("scope")},
         {"Target GBP", money("target_pence", "Reserve pots", QStringLiteral("Not configured"))},
         {"Recorded balance GBP", money("recorded_balance_pence", "Reserve pots", QStringLiteral("Unknown"))},
         {"Shortfall GBP", money("shortfall", "Reserve pots", QStringLiteral("Unknown"))},
         {"Basis / assumptions", copy("basis_note")},
         {"Accountant reviewed date", date("accountant_reviewed_date")},
         {"Last updated", copy("updated_at")}}));
    return sheets;
}

} // namespace pellorin::admin
