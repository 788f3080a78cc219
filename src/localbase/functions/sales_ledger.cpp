/*
 * Turns a JSON ledger of sales documents into one report object for a period: the rows that bear
 * on it, with invoices marked up, and totals in pence. The bytes are size-checked and parsed, then
 * each list is checked entry by entry against a static table of its keys, and only then are rows
 * picked and summed. Later steps read amounts and dates back without testing them again, so the
 * checks have to come first. A failed check throws, and the throw is caught at one point and
 * becomes the refusal text. No state outlives a call except the constant tables and patterns.
 */
#include "sales_ledger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <vector>

namespace localbase {

namespace {

// A ledger fault, carried out of the nested readers to the one place that answers it.
struct LedgerFault {
    // The whole sentence shown to the caller; it ends up unchanged as the refusal of the reading.
    QString text;
};

// Being marked as not returning, it lets a check stand as a plain if: the code after it may rely
// on the condition having held.
[[noreturn]] void ledgerRefuse(const QString &text) { throw LedgerFault{text}; }

// Amounts beyond this are no plausible sale and would lose whole pence in a JSON number once added up.
constexpr double kLargestLedgerPence = 1e13;

// One list of the ledger: the keys its entries may carry and which of them they must.
struct LedgerList {
    // Both the key the list is looked up under in the ledger and the word a refusal uses for it.
    const char *name;
    // Differs between lists: invoices count on issuedOn, the others on date.
    const char *dateKey;             // required: the day the document counts on
    // A missing amount is refused, not taken as 0, so an unpaid invoice has to say paid 0.
    std::vector<const char *> money; // required whole pence
    // Each table includes currency here, which the three-letter check and the GBP test rely on.
    std::vector<const char *> texts; // required texts
    // An optional key may be absent or null, but a value of another kind is refused.
    std::vector<const char *> optionalTexts;
    std::vector<const char *> optionalDates;
    std::vector<const char *> optionalFlags;
};

// Built on the first call and shared from then on, as are the four tables below. A key added to
// the ledger format must be added to its table, or entries that carry it are refused.
const LedgerList &ledgerInvoices() {
    static const LedgerList list{"invoices",
                                 "issuedOn",
                                 {"net", "vat", "gross", "paid"},
                                 {"number", "customer", "currency"},
                                 {"customerEmail", "status"},
                                 {"dueOn", "paidOn"},
                                 {"paidOutsideStripe"}};
    return list;
}
const LedgerList &ledgerCredits() {
    static const LedgerList list{
        "credits", "date", {"net", "vat", "gross"}, {"number", "customer", "currency"}, {"invoice", "type"}, {}, {}};
    return list;
}
// A refund carries only its gross, with no VAT split, so it cannot change the sales tax figure.
const LedgerList &ledgerRefunds() {
    static const LedgerList list{"refunds", "date", {"gross"}, {"id", "customer", "currency"}, {"payment", "reason"},
                                 {},        {}};
    return list;
}
// The type text decides which total a movement goes to; fee is its own amount, so that gross less
// fee gives net.
const LedgerList &ledgerActivity() {
    static const LedgerList list{"activity",
                                 "date",
                                 {"gross", "fee", "net"},
                                 {"type", "currency"},
                                 {"category", "status", "reference", "description"},
                                 {"availableOn"},
                                 {}};
    return list;
}
const LedgerList &ledgerPayouts() {
    static const LedgerList list{
        "payouts", "date", {"gross"}, {"id", "currency", "status"}, {"reference", "failure"}, {"arrivalOn"}, {}};
    return list;
}

// Positions are counted from 1 for the reader: index 0 of invoices reads "The sales ledger's
// invoices entry 1".
QString ledgerEntryName(const LedgerList &list, qsizetype index) {
    return QStringLiteral("The sales ledger's %1 entry %2").arg(QLatin1String(list.name)).arg(index + 1);
}

// A value that is not a string gives an empty text, so a missing key, a number and a malformed
// date all meet the same refusal. Ten characters are not enough: 2025-02-30 has the length but is
// no day of the calendar, so the date is invalid and refused.
QDate ledgerDateOf(const QJsonValue &value, const QString &at, const char *key) {
    const QString text = value.toString();
    const QDate date = text.size() == 10 ? QDate::fromString(text, QStringLiteral("yyyy-MM-dd")) : QDate();
    if (!value.isString() || !date.isValid()) {
        ledgerRefuse(QStringLiteral("%1: %2 is not a yyyy-MM-dd date.").arg(at, QLatin1String(key)));
    }
    return date;
}

qint64 ledgerPenceOf(const QJsonValue &value, const QString &at, const char *key) {
    const double pence = value.toDouble();
    if (!value.isDouble() || std::trunc(pence) != pence || std::fabs(pence) > kLargestLedgerPence) {
        ledgerRefuse(QStringLiteral("%1: %2 is not a whole number of pence.").arg(at, QLatin1String(key)));
    }
    return static_cast<qint64>(pence);
}

// An entry checked against its list: every key known and of its kind, the required ones there.
QJsonObject ledgerEntry(const QJsonValue &value, const LedgerList &list, qsizetype index) {
    const QString at = ledgerEntryName(list, index);
    if (!value.isObject()) {
        ledgerRefuse(at + QStringLiteral(" is not an object."));
    }
    const QJsonObject entry = value.toObject();
    // Gathers the allowed keys while they are checked, so the sweep for unknown keys has to come
    // after all the loops.
    QSet<QString> known{QLatin1String(list.dateKey)};
    ledgerDateOf(entry.value(QLatin1String(list.dateKey)), at, list.dateKey);
    for (const char *key : list.money) {
        known.insert(QLatin1String(key));
        ledgerPenceOf(entry.value(QLatin1String(key)), at, key);
    }
    for (const char *key : list.texts) {
        known.insert(QLatin1String(key));
        // A value that is not a string reads as empty, so missing, mistyped and blank texts are
        // refused alike. Trimming serves the test only; the entry keeps its text as written.
        if (entry.value(QLatin1String(key)).toString().trimmed().isEmpty()) {
            ledgerRefuse(QStringLiteral("%1 has no %2.").arg(at, QLatin1String(key)));
        }
    }
    for (const char *key : list.optionalTexts) {
        known.insert(QLatin1String(key));
        const QJsonValue text = entry.value(QLatin1String(key));
        if (!text.isUndefined() && !text.isNull() && !text.isString()) {
            ledgerRefuse(QStringLiteral("%1: %2 is not a text.").arg(at, QLatin1String(key)));
        }
    }
    for (const char *key : list.optionalDates) {
        known.insert(QLatin1String(key));
        const QJsonValue date = entry.value(QLatin1String(key));
        if (!date.isUndefined() && !date.isNull()) {
            ledgerDateOf(date, at, key);
        }
    }
    for (const char *key : list.optionalFlags) {
        known.insert(QLatin1String(key));
        const QJsonValue flag = entry.value(QLatin1String(key));
        if (!flag.isUndefined() && !flag.isNull() && !flag.isBool()) {
            ledgerRefuse(QStringLiteral("%1: %2 is not true or false.").arg(at, QLatin1String(key)));
        }
    }
    // Without this sweep a misspelt optional key such as dueon would be dropped in silence and the
    // invoice would never count as overdue.
    for (auto it = entry.constBegin(); it != entry.constEnd(); ++it) {
        if (!known.contains(it.key())) {
            ledgerRefuse(QStringLiteral("%1 has a key the ledger does not know: %2.").arg(at, it.key()));
        }
    }
    // Lower case is refused here, so gbp cannot slip past the exact comparison with GBP and be
    // left out of the totals.
    static const QRegularExpression currencyCode(QStringLiteral("^[A-Z]{3}$"));
    if (!currencyCode.match(entry.value(QLatin1String("currency")).toString()).hasMatch()) {
        ledgerRefuse(at + QStringLiteral(": currency is not a three-letter code such as GBP."));
    }
    return entry;
}

// Meant for entries that ledgerEntry has passed: the amount is then whole and in range, and the
// cast loses nothing. A key that is absent would read as 0.
qint64 ledgerAmount(const QJsonObject &entry, const char *key) {
    return static_cast<qint64>(entry.value(QLatin1String(key)).toDouble());
}
// An optional date that is absent or null comes back as an invalid QDate, so callers test isValid
// before they compare it.
QDate ledgerDay(const QJsonObject &entry, const char *key) {
    return QDate::fromString(entry.value(QLatin1String(key)).toString(), QStringLiteral("yyyy-MM-dd"));
}
// Both ends count: for 1 to 30 April, a document of 30 April is in and one of 1 May is out. An
// invalid day is in no period.
bool inLedgerPeriod(const QDate &day, const SalesLedgerPeriod &period) {
    return day.isValid() && day >= period.from && day <= period.to;
}
// Decides whether an entry enters the totals; amounts in other currencies are never converted or
// added.
bool isGbp(const QJsonObject &entry) {
    return entry.value(QLatin1String("currency")).toString() == QLatin1String("GBP");
}

// The entries of one list, each checked; an absent list is an empty one.
QList<QJsonObject> ledgerEntries(const QJsonObject &ledger, const LedgerList &list) {
    const QJsonValue value = ledger.value(QLatin1String(list.name));
    if (value.isUndefined() || value.isNull()) {
        return {};
    }
    if (!value.isArray()) {
        ledgerRefuse(QStringLiteral("The sales ledger's %1 is not a list.").arg(QLatin1String(list.name)));
    }
    QList<QJsonObject> entries;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        // The first bad entry throws, so a ledger is either read whole or refused whole.
        entries.append(ledgerEntry(array.at(i), list, i));
    }
    return entries;
}

// Documents in one list dated in the period, in ledger order.
QJsonArray ledgerDatedInPeriod(const QList<QJsonObject> &entries, const LedgerList &list,
                               const SalesLedgerPeriod &period) {
    QJsonArray out;
    for (const QJsonObject &entry : entries) {
        if (inLedgerPeriod(ledgerDay(entry, list.dateKey), period)) {
            out.append(entry);
        }
    }
    return out;
}

// Keeps an absent or null key apart from an empty text, which comes back as a value.
std::optional<QString> ledgerTextOrNull(const QJsonObject &ledger, const char *key) {
    const QJsonValue value = ledger.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    if (!value.isString()) {
        ledgerRefuse(QStringLiteral("The sales ledger's %1 is not a text.").arg(QLatin1String(key)));
    }
    return value.toString();
}

// Checks come before selection: an entry dated outside the period is still checked, and a fault in
// it refuses the ledger. Then invoices are marked and summed in one pass, the other lists are
// filtered by date and summed, and the report is put together.
QJsonObject ledgerSalesSide(const QJsonObject &ledger, const SalesLedgerPeriod &period) {
    // The key about is accepted but not read further, and does not reach the report.
    static const QSet<QString> topKeys{QStringLiteral("about"),    QStringLiteral("notes"),
                                       QStringLiteral("invoices"), QStringLiteral("credits"),
                                       QStringLiteral("refunds"),  QStringLiteral("activity"),
                                       QStringLiteral("payouts"),  QStringLiteral("vatRegistrationDate"),
                                       QStringLiteral("vatNumber")};
    for (auto it = ledger.constBegin(); it != ledger.constEnd(); ++it) {
        if (!topKeys.contains(it.key())) {
            ledgerRefuse(QStringLiteral("The sales ledger has a key it does not know: %1.").arg(it.key()));
        }
    }
    QJsonArray notes;
    const QJsonValue notesValue = ledger.value(QLatin1String("notes"));
    if (!notesValue.isUndefined() && !notesValue.isNull()) {
        if (!notesValue.isArray()) {
            ledgerRefuse(QStringLiteral("The sales ledger's notes is not a list of texts."));
        }
        for (const auto notesList = notesValue.toArray(); const QJsonValue &note : notesList) {
            if (!note.isString()) {
                ledgerRefuse(QStringLiteral("The sales ledger's notes is not a list of texts."));
            }
            notes.append(note);
        }
    }
    const std::optional<QString> registered = ledgerTextOrNull(ledger, "vatRegistrationDate");
    const std::optional<QString> vatNumber = ledgerTextOrNull(ledger, "vatNumber");

    // All five lists are read before any sum, so the checks and totals below work on entries whose
    // keys and kinds are settled.
    const QList<QJsonObject> invoices = ledgerEntries(ledger, ledgerInvoices());
    const QList<QJsonObject> credits = ledgerEntries(ledger, ledgerCredits());
    const QList<QJsonObject> refunds = ledgerEntries(ledger, ledgerRefunds());
    const QList<QJsonObject> activity = ledgerEntries(ledger, ledgerActivity());
    const QList<QJsonObject> payouts = ledgerEntries(ledger, ledgerPayouts());

    for (qsizetype i = 0; i < credits.size(); ++i) {
        // The sum must match to the penny, as no rounding is allowed for: 10000 and 2000 need a
        // gross of 12000, and 11999 is refused.
        if (ledgerAmount(credits[i], "net") + ledgerAmount(credits[i], "vat") != ledgerAmount(credits[i], "gross")) {
            ledgerRefuse(ledgerEntryName(ledgerCredits(), i) + QStringLiteral(": net and vat do not add up to gross."));
        }
    }
    for (qsizetype i = 0; i < activity.size(); ++i) {
        // The fee is taken off the gross, so a charge of 12000 with a fee of 200 must show a net
        // of 11800. A movement out keeps its sign: gross -12000 with fee 0 needs net -12000.
        if (ledgerAmount(activity[i], "gross") - ledgerAmount(activity[i], "fee") != ledgerAmount(activity[i], "net")) {
            ledgerRefuse(ledgerEntryName(ledgerActivity(), i) + QStringLiteral(": gross less fee is not net."));
        }
    }

    // These sums are in GBP pence. The two outstanding ones differ in scope: the first takes
    // invoices issued in the period, the second every one issued by its last day.
    qint64 invoiceNet = 0, invoiceVat = 0, invoiceGross = 0, invoicePayments = 0, outstandingOnPeriod = 0,
           outstandingAll = 0;
    int nonGbp = 0;
    QJsonArray invoiceRows;
    for (qsizetype i = 0; i < invoices.size(); ++i) {
        // A copy, since the marks below are written into it and the checked list stays as read.
        QJsonObject invoice = invoices[i];
        const QString at = ledgerEntryName(ledgerInvoices(), i);
        const qint64 gross = ledgerAmount(invoice, "gross"), paid = ledgerAmount(invoice, "paid");
        if (ledgerAmount(invoice, "net") + ledgerAmount(invoice, "vat") != gross) {
            ledgerRefuse(at + QStringLiteral(": net and vat do not add up to gross."));
        }
        // From here on the outstanding balance lies between 0 and gross, which the comparisons
        // with 0 below rely on. An invoice of gross 0 with paid 0 passes and counts as settled.
        if (gross < 0 || paid < 0 || paid > gross) {
            ledgerRefuse(at + QStringLiteral(": paid is not between 0 and gross."));
        }
        const QDate issued = ledgerDay(invoice, "issuedOn"), paidOn = ledgerDay(invoice, "paidOn"),
                    due = ledgerDay(invoice, "dueOn");
        // Without a date the money could not be placed in any period. The date is optional in the
        // table because it is needed only when something was paid.
        if (paid > 0 && !paidOn.isValid()) {
            ledgerRefuse(at + QStringLiteral(" is paid but has no paidOn date."));
        }
        if (paidOn.isValid() && paidOn < issued) {
            ledgerRefuse(at + QStringLiteral(" is paid before it was issued."));
        }
        // Comes after the checks, so a later invoice is still checked but leaves no row and no
        // balance.
        if (issued > period.to) {
            continue;
        }
        // Balances are as they stand now, as the payment service's would be.
        const qint64 outstanding = gross - paid;
        const bool issuedIn = inLedgerPeriod(issued, period);
        // An invoice has one paidOn, so its whole paid amount falls on that day, part payment or
        // not.
        const bool paidIn = paid > 0 && inLedgerPeriod(paidOn, period);
        // An older invoice stays in while money is owed on it: one issued in January and still
        // unpaid appears in April's report, while one settled in February does not.
        if (!issuedIn && !paidIn && outstanding == 0) {
            continue;
        }
        // An invoice due today is not yet overdue, and one without a dueOn never becomes so,
        // however old it is.
        const bool overdue = outstanding > 0 && due.isValid() && due < period.today;
        // The marks cannot clash with the ledger's own keys outstanding, rag and the like, because
        // ledgerEntry refuses those as unknown.
        invoice.insert(QStringLiteral("outstanding"), outstanding);
        invoice.insert(QStringLiteral("issuedInPeriod"), issuedIn);
        invoice.insert(QStringLiteral("paidInPeriod"), paidIn);
        // An absent or null flag becomes false, so each row carries a plain true or false.
        invoice.insert(QStringLiteral("paidOutsideStripe"), invoice.value(QLatin1String("paidOutsideStripe")).toBool());
        // Counted from the due day: due 25 April and judged on 30 April gives 5.
        invoice.insert(QStringLiteral("daysOverdue"), overdue ? due.daysTo(period.today) : 0);
        // The balance is tested first, so an invoice paid late is Green. A part-paid one is Red or
        // Amber, the same as one not paid at all.
        invoice.insert(QStringLiteral("rag"), outstanding == 0 ? QStringLiteral("Green")
                                              : overdue        ? QStringLiteral("Red")
                                                               : QStringLiteral("Amber"));
        invoice.insert(QStringLiteral("ragReason"), outstanding == 0 ? QStringLiteral("Paid")
                                                    : overdue        ? QStringLiteral("Overdue")
                                                                     : QStringLiteral("Outstanding, not yet due"));
        // The ledger's own status is kept; this fills one in from the balance only when the key is
        // absent.
        if (!invoice.contains(QLatin1String("status"))) {
            invoice.insert(QStringLiteral("status"),
                           outstanding == 0 ? QStringLiteral("paid") : QStringLiteral("open"));
        }
        // Added before the currency test, so invoices in other currencies are listed although they
        // stay out of the totals.
        invoiceRows.append(invoice);
        if (!isGbp(invoice)) {
            // Counts only those issued in the period; a foreign invoice listed for its payment or
            // balance alone is not counted.
            nonGbp += issuedIn ? 1 : 0;
            continue;
        }
        if (issuedIn) {
            invoiceNet += ledgerAmount(invoice, "net");
            invoiceVat += ledgerAmount(invoice, "vat");
            invoiceGross += gross;
            outstandingOnPeriod += outstanding;
        }
        // Goes by the day of payment, not of issue. Take an April report and a March invoice of
        // gross 12000 with 2000 paid on 10 April: it adds nothing to invoiceGross or
        // outstandingOnPeriod, 2000 to invoicePayments and 10000 to outstandingAll.
        invoicePayments += paidIn ? paid : 0;
        outstandingAll += outstanding;
    }

    const QJsonArray creditRows = ledgerDatedInPeriod(credits, ledgerCredits(), period);
    const QJsonArray refundRows = ledgerDatedInPeriod(refunds, ledgerRefunds(), period);
    const QJsonArray activityRows = ledgerDatedInPeriod(activity, ledgerActivity(), period);
    const QJsonArray payoutRows = ledgerDatedInPeriod(payouts, ledgerPayouts(), period);
    qint64 creditNet = 0, creditVat = 0, creditGross = 0, refundGross = 0;
    // Sums are taken from the filtered rows, so they match the documents the report lists, foreign
    // ones aside.
    for (const QJsonValue &row : creditRows) {
        if (isGbp(row.toObject())) {
            creditNet += ledgerAmount(row.toObject(), "net");
            creditVat += ledgerAmount(row.toObject(), "vat");
            creditGross += ledgerAmount(row.toObject(), "gross");
        } else {
            ++nonGbp;
        }
    }
    // Refund documents are summed apart from the refund movements in the activity list; the two
    // totals are not compared with each other.
    for (const QJsonValue &row : refundRows) {
        if (isGbp(row.toObject())) {
            refundGross += ledgerAmount(row.toObject(), "gross");
        } else {
            ++nonGbp;
        }
    }
    // Balance movements: a charge brings its gross in, a refund takes it out (a negative gross), and
    // any other movement that takes money out is another charge of the payment service.
    qint64 receipts = 0, fees = 0, otherCharges = 0, refundDebits = 0, paidPayouts = 0;
    for (const QJsonValue &value : activityRows) {
        const QJsonObject row = value.toObject();
        // Foreign movements and payouts are skipped without being counted: nonGbp covers invoices,
        // credits and refunds only.
        if (!isGbp(row)) {
            continue;
        }
        const QString type = row.value(QLatin1String("type")).toString();
        const qint64 gross = ledgerAmount(row, "gross");
        // Taken for each type of movement before the types part, so a fee on a refund counts as
        // well.
        fees += ledgerAmount(row, "fee");
        if (type == QLatin1String("charge")) {
            receipts += gross;
        } else if (type == QLatin1String("refund")) {
            // The sign is turned so that the total reads as a positive sum: a gross of -12000 adds
            // 12000.
            refundDebits += -gross;
        } else if (gross < 0) {
            otherCharges += -gross;
        }
    }
    for (const QJsonValue &value : payoutRows) {
        const QJsonObject row = value.toObject();
        // Only payouts with the status paid, written exactly so, are summed; the others still
        // appear as rows.
        if (isGbp(row) && row.value(QLatin1String("status")).toString() == QLatin1String("paid")) {
            paidPayouts += ledgerAmount(row, "gross");
        }
    }

    // Credits are held as positive amounts and taken off here, so salesTaxAfterCredits can fall
    // below zero: invoice VAT of 2000 with credit VAT of 5000 gives -3000.
    const QJsonObject totals{{QStringLiteral("invoiceNet"), invoiceNet},
                             {QStringLiteral("invoiceVat"), invoiceVat},
                             {QStringLiteral("invoiceGross"), invoiceGross},
                             {QStringLiteral("invoicePayments"), invoicePayments},
                             {QStringLiteral("creditNet"), creditNet},
                             {QStringLiteral("creditVat"), creditVat},
                             {QStringLiteral("creditGross"), creditGross},
                             {QStringLiteral("refundGross"), refundGross},
                             {QStringLiteral("salesTaxAfterCredits"), invoiceVat - creditVat},
                             {QStringLiteral("outstandingOnPeriodInvoices"), outstandingOnPeriod},
                             {QStringLiteral("currentOutstandingAllInvoices"), outstandingAll},
                             {QStringLiteral("stripeGrossReceipts"), receipts},
                             {QStringLiteral("stripeProcessingFees"), fees},
                             {QStringLiteral("otherStripeCharges"), otherCharges},
                             {QStringLiteral("stripeRefundDebits"), refundDebits},
                             {QStringLiteral("paidPayouts"), paidPayouts}};
    // The two VAT details are always present as keys, with JSON null when the ledger leaves them
    // out, so a reader need not test for them.
    return QJsonObject{{QStringLiteral("invoices"), invoiceRows},
                       {QStringLiteral("credits"), creditRows},
                       {QStringLiteral("refunds"), refundRows},
                       {QStringLiteral("activity"), activityRows},
                       {QStringLiteral("payouts"), payoutRows},
                       {QStringLiteral("totals"), totals},
                       {QStringLiteral("notes"), notes},
                       {QStringLiteral("vatRegistrationDate"), registered ? QJsonValue(*registered) : QJsonValue()},
                       {QStringLiteral("vatNumber"), vatNumber ? QJsonValue(*vatNumber) : QJsonValue()},
                       {QStringLiteral("nonGbpDocumentCount"), nonGbp}};
}

} // namespace

// Answers every ledger fault by value: either sales is set and refusal is empty, or sales is empty
// and refusal says why.
SalesLedgerReading salesSideOfLedger(const QByteArray &document, const SalesLedgerPeriod &period) {
    QJsonParseError parseError{};
    const QJsonDocument ledger = QJsonDocument::fromJson(document, &parseError);
    // A document can parse well and still be refused here, for instance when its top level is a
    // list.
    if (parseError.error != QJsonParseError::NoError || !ledger.isObject()) {
        return {std::nullopt, parseError.error != QJsonParseError::NoError
                                  ? QStringLiteral("The sales ledger is not JSON (%1 at byte %2).")
                                        .arg(parseError.errorString())
                                        .arg(parseError.offset)
                                  : QStringLiteral("The sales ledger is not a JSON object.")};
    }
    // Only LedgerFault is caught, so any other exception goes on to the caller.
    try {
        return {ledgerSalesSide(ledger.object(), period), QString()};
    } catch (const LedgerFault &fault) {
        return {std::nullopt, fault.text};
    }
}

// Handles opening and size only; the content is judged by salesSideOfLedger, so both ways in give
// the same refusals.
SalesLedgerReading readSalesLedgerFile(const QString &path, const SalesLedgerPeriod &period) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {std::nullopt, QStringLiteral("The sales ledger could not be read.")};
    }
    // One byte past the limit tells a file that grew since its size was read.
    const QByteArray document =
        file.size() > kLargestSalesLedgerBytes ? QByteArray() : file.read(kLargestSalesLedgerBytes + 1);
    // Both sizes are needed: a file known to be too large was not read, so its document is empty
    // and only the file's size tells, while one that grew shows in the extra byte. Exactly 1048576
    // bytes are accepted, 1048577 are refused.
    if (file.size() > kLargestSalesLedgerBytes || document.size() > kLargestSalesLedgerBytes) {
        return {std::nullopt, QStringLiteral("The sales ledger is larger than 1 MiB.")};
    }
    return salesSideOfLedger(document, period);
}

} // namespace localbase
