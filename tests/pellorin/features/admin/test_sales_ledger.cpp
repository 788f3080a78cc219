// The sales side a local backend's ledger file gives the accounting report: a period takes the
// documents that bear on it and adds up its GBP totals; a ledger with a fault is refused, naming it.

#include "functions/sales_ledger.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QtTest>

#include "test_registry.h"

using namespace localbase;

namespace {

// A small ledger over the year 2026, worked by hand below.
QJsonObject sampleLedger() {
    // Gross is worked out from net and VAT, so an invoice made here adds up unless a test breaks
    // it. A date given as nullptr leaves its key out altogether instead of writing a null.
    const auto invoice = [](const char *number, const char *issued, const char *due, const char *paidOn, int net,
                            int vat, int paid, const char *currency = "GBP") {
        QJsonObject row{
            {"number", number}, {"customer", "Fen Ltd"}, {"currency", currency}, {"issuedOn", issued}, {"net", net},
            {"vat", vat},       {"gross", net + vat},    {"paid", paid}};
        if (due) {
            row.insert("dueOn", due);
        }
        if (paidOn) {
            row.insert("paidOn", paidOn);
        }
        return row;
    };
    // The first entry of each list matters beyond its figures: faultsAreRefusedByName changes
    // entry 1 of a list and expects exactly one fault. I-1 must therefore stay valid, paid in full
    // and dated, with a gross of 1200, and the first credit, refund, activity and payout must stay
    // free of faults as well.
    return QJsonObject{
        {"notes", QJsonArray{"Made up"}},
        {"vatNumber", "GB 1"},
        {"invoices",
         QJsonArray{// Issued before and paid in the period.
                    invoice("I-1", "2025-12-20", "2026-01-19", "2026-01-10", 1000, 200, 1200),
                    // Issued and paid in part in it, overdue.
                    invoice("I-2", "2026-02-01", "2026-03-01", "2026-02-10", 5000, 1000, 2000),
                    // Issued in it, not yet due.
                    invoice("I-3", "2026-03-15", "2026-04-30", nullptr, 300, 60, 0),
                    // Issued and settled long before: not listed.
                    invoice("I-0", "2025-01-01", nullptr, "2025-01-05", 100, 20, 120),
                    // An earlier debt still open: listed, counted in the debtor balance only.
                    invoice("I-4", "2025-11-01", "2025-12-01", nullptr, 700, 140, 0),
                    // Issued after the period: not listed.
                    invoice("I-5", "2026-04-01", nullptr, nullptr, 100, 20, 0),
                    // Another currency: listed, never added up.
                    invoice("I-6", "2026-03-01", nullptr, "2026-03-02", 900, 0, 900, "EUR")}},
        {"credits", QJsonArray{QJsonObject{{"number", "C-1"},
                                           {"customer", "Fen Ltd"},
                                           {"currency", "GBP"},
                                           {"date", "2026-02-20"},
                                           {"net", 500},
                                           {"vat", 100},
                                           {"gross", 600}},
                               QJsonObject{{"number", "C-0"},
                                           {"customer", "Fen Ltd"},
                                           {"currency", "GBP"},
                                           {"date", "2025-02-20"},
                                           {"net", 50},
                                           {"vat", 10},
                                           {"gross", 60}}}},
        {"refunds",
         QJsonArray{QJsonObject{
             {"id", "R-1"}, {"customer", "Fen Ltd"}, {"currency", "GBP"}, {"date", "2026-02-21"}, {"gross", 600}}}},
        {"activity", QJsonArray{QJsonObject{{"type", "charge"},
                                            {"currency", "GBP"},
                                            {"date", "2026-01-10"},
                                            {"gross", 1200},
                                            {"fee", 40},
                                            {"net", 1160}},
                                QJsonObject{{"type", "refund"},
                                            {"currency", "GBP"},
                                            {"date", "2026-02-21"},
                                            {"gross", -600},
                                            {"fee", 0},
                                            {"net", -600}},
                                QJsonObject{{"type", "stripe_fee"},
                                            {"currency", "GBP"},
                                            {"date", "2026-03-01"},
                                            {"gross", -25},
                                            {"fee", 0},
                                            {"net", -25}},
                                QJsonObject{{"type", "charge"},
                                            {"currency", "GBP"},
                                            {"date", "2026-07-01"},
                                            {"gross", 99},
                                            {"fee", 1},
                                            {"net", 98}}}},
        {"payouts",
         QJsonArray{
             QJsonObject{
                 {"id", "P-1"}, {"currency", "GBP"}, {"status", "paid"}, {"date", "2026-01-12"}, {"gross", 1160}},
             QJsonObject{
                 {"id", "P-2"}, {"currency", "GBP"}, {"status", "failed"}, {"date", "2026-01-20"}, {"gross", 10}}}}};
}

// The third date is the day the report is made for, and debts are aged from it. It lies inside the
// quarter, so I-2, due on 1 March, is 19 days late, while I-3, due on 30 April, is not late yet.
const SalesLedgerPeriod firstQuarter{QDate(2026, 1, 1), QDate(2026, 3, 31), QDate(2026, 3, 20)};

// Writes the ledger out as JSON text first, so the samples go through the same parsing as a ledger
// read from disk.
SalesLedgerReading readingOf(const QJsonObject &ledger, const SalesLedgerPeriod &period = firstQuarter) {
    return salesSideOfLedger(QJsonDocument(ledger).toJson(), period);
}

// Keeps the order of the rows. A row without the key adds an empty text instead of being skipped,
// so a comparison with the expected list fails visibly.
QStringList numbersOf(const QJsonArray &rows, const char *key) {
    QStringList numbers;
    for (const QJsonValue &row : rows) {
        numbers << row.toObject().value(QLatin1String(key)).toString();
    }
    return numbers;
}

} // namespace

// A reading carries either the sales or a refusal. The tests check which one they got before using
// it, and none of them needs a running backend.
class TestSalesLedger : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aPeriodTakesWhatBearsOnItAndAddsUpItsGbpDocuments() {
        const SalesLedgerReading reading = readingOf(sampleLedger());
        // Prints the refusal when the sample is turned down, and guards the dereference on the
        // next line.
        QVERIFY2(reading.sales, qPrintable(reading.refusal));
        const QJsonObject sales = *reading.sales;
        const QJsonArray invoices = sales.value("invoices").toArray();
        // The order of the ledger is kept. I-0 is missing because it was settled a year before,
        // and I-5 because it was issued on 1 April, one day after the period ends.
        QCOMPARE(numbersOf(invoices, "number"), (QStringList{"I-1", "I-2", "I-3", "I-4", "I-6"}));
        // Positions count the listed invoices and not those of the ledger: I-0 was dropped, so
        // index 3 is I-4.
        const QJsonObject paidEarlier = invoices.at(0).toObject(), partPaid = invoices.at(1).toObject(),
                          notDue = invoices.at(2).toObject(), oldDebt = invoices.at(3).toObject();
        // I-1 was issued on 20 December and paid on 10 January, so it is listed for its payment
        // alone. Its 1200 counts in the payments but not in the invoice totals.
        QCOMPARE(paidEarlier.value("issuedInPeriod").toBool(), false);
        QCOMPARE(paidEarlier.value("paidInPeriod").toBool(), true);
        QCOMPARE(paidEarlier.value("rag").toString(), QStringLiteral("Green"));
        // Gross 6000 less 2000 paid leaves 4000. Some of it is still owed after the due date,
        // which makes it Red; the 19 days run from 1 March to 20 March.
        QCOMPARE(partPaid.value("outstanding").toInt(), 4000);
        QCOMPARE(partPaid.value("rag").toString(), QStringLiteral("Red"));
        QCOMPARE(partPaid.value("daysOverdue").toInt(), 19);
        // Nothing of its 360 is paid, but it isn't due before 30 April: it is Amber, and its days
        // overdue stay at 0 and don't go negative.
        QCOMPARE(notDue.value("rag").toString(), QStringLiteral("Amber"));
        QCOMPARE(notDue.value("daysOverdue").toInt(), 0);
        QCOMPARE(notDue.value("status").toString(), QStringLiteral("open"));
        QCOMPARE(oldDebt.value("issuedInPeriod").toBool(), false);
        QCOMPARE(numbersOf(sales.value("credits").toArray(), "number"), QStringList{"C-1"});
        QCOMPARE(sales.value("refunds").toArray().size(), 1);
        // Three of the four movements: the charge of 1 July lies outside the quarter.
        QCOMPARE(sales.value("activity").toArray().size(), 3);
        // The failed payout is listed with the paid one, but its 10 is not added up: paidPayouts
        // below is 1160 and not 1170.
        QCOMPARE(sales.value("payouts").toArray().size(), 2);
        QCOMPARE(sales.value("notes").toArray(), QJsonArray{"Made up"});
        QCOMPARE(sales.value("vatNumber").toString(), QStringLiteral("GB 1"));
        // The sample has no such key, yet the answer must hold it as an explicit null. A key left
        // out would read as Undefined, and isNull() would be false.
        QVERIFY(sales.value("vatRegistrationDate").isNull());
        // This is I-6, the EUR invoice. Its 900 appears in none of the totals below, although it
        // was issued and paid inside the period.
        QCOMPARE(sales.value("nonGbpDocumentCount").toInt(), 1);

        // Invoices issued in the period are I-2 and I-3: 5000 + 300 net, 1000 + 60 VAT, 6360
        // gross. Payments go by the day of payment, so I-1 joins in: 1200 + 2000 = 3200. Open on
        // the period's own invoices are 4000 + 360 = 4360; the older I-4 adds 840 to the balance
        // of all invoices, giving 5200.
        const QJsonObject totals = sales.value("totals").toObject();
        // VAT after credits is 1060 less the 100 of C-1, so 960. The refund and the separate fee
        // stand in the ledger as -600 and -25, but their totals are given as positive amounts. The
        // fee of 40 belongs to the charge of 1200 and is kept apart from the 25.
        const QList<std::pair<const char *, int>> expected{{"invoiceNet", 5300},
                                                           {"invoiceVat", 1060},
                                                           {"invoiceGross", 6360},
                                                           {"invoicePayments", 3200},
                                                           {"creditNet", 500},
                                                           {"creditVat", 100},
                                                           {"creditGross", 600},
                                                           {"refundGross", 600},
                                                           {"salesTaxAfterCredits", 960},
                                                           {"outstandingOnPeriodInvoices", 4360},
                                                           {"currentOutstandingAllInvoices", 5200},
                                                           {"stripeGrossReceipts", 1200},
                                                           {"stripeProcessingFees", 40},
                                                           {"otherStripeCharges", 25},
                                                           {"stripeRefundDebits", 600},
                                                           {"paidPayouts", 1160}};
        // Comparing the sizes makes a total that was added to the report but not to this table
        // fail the test as well.
        QCOMPARE(totals.size(), expected.size());
        for (const auto &[key, pence] : expected) {
            // A missing key reads as 0. No expected total is 0, so a total that disappears can't
            // pass by accident. The key is printed to show which one was wrong.
            QVERIFY2(totals.value(QLatin1String(key)).toInt() == pence, key);
        }
    }

    // Each fault of an entry or of the file, refused with a message naming it.
    void faultsAreRefusedByName_data() {
        QTest::addColumn<QString>("list"); // empty: the top of the file
        QTest::addColumn<QString>("key");
        // Written as JSON so that a row can give a wrong type as well as a wrong value: "600" in
        // quotes is a text, 10.5 a number that is not whole.
        QTest::addColumn<QString>("value"); // JSON; empty removes the key
        QTest::addColumn<QString>("refusal");
        // The totals are worked out by the reading. A ledger that brings its own is refused and
        // not quietly overruled.
        QTest::newRow("an unknown top key") << ""
                                            << "totals"
                                            << "{}"
                                            << "The sales ledger has a key it does not know: totals.";
        QTest::newRow("a list that is no list") << ""
                                                << "credits"
                                                << "{}"
                                                << "The sales ledger's credits is not a list.";
        QTest::newRow("a note that is no text") << ""
                                                << "notes"
                                                << "[1]"
                                                << "The sales ledger's notes is not a list of texts.";
        // The same rule inside an entry: what is outstanding follows from gross and paid and can't
        // be written in. Entries are counted from 1 in the messages.
        QTest::newRow("a computed key written in") << "invoices"
                                                   << "outstanding"
                                                   << "0"
                                                   << "The sales ledger's invoices entry 1 has a key the ledger does "
                                                      "not know: outstanding.";
        QTest::newRow("no issue date") << "invoices"
                                       << "issuedOn"
                                       << ""
                                       << "The sales ledger's invoices entry 1: issuedOn is not a yyyy-MM-dd date.";
        // The text has the right shape, but February has no 30th day, so checking the pattern
        // alone would let it through.
        QTest::newRow("a day that does not exist")
            << "invoices"
            << "dueOn"
            << "\"2026-02-30\""
            << "The sales ledger's invoices entry 1: dueOn is not a yyyy-MM-dd date.";
        // A net of 10.5 would also upset the sum with VAT and gross. The expected message shows
        // that the kind of each amount is checked before the sum.
        QTest::newRow("pounds, not pence")
            << "invoices"
            << "net"
            << "10.5"
            << "The sales ledger's invoices entry 1: net is not a whole number of pence.";
        QTest::newRow("an amount as text")
            << "refunds"
            << "gross"
            << "\"600\""
            << "The sales ledger's refunds entry 1: gross is not a whole number of pence.";
        // A name made of blanks counts as no name.
        QTest::newRow("no customer") << "credits"
                                     << "customer"
                                     << "\"  \""
                                     << "The sales ledger's credits entry 1 has no customer.";
        QTest::newRow("a currency name") << "payouts"
                                         << "currency"
                                         << "\"pounds\""
                                         << "The sales ledger's payouts entry 1: currency is not a three-letter code "
                                            "such as GBP.";
        // 1000 + 200 is 1200 and not 1300. The 1200 paid still lies below the new gross, so the
        // sum is the only fault.
        QTest::newRow("gross that is not net and VAT")
            << "invoices"
            << "gross"
            << "1300"
            << "The sales ledger's invoices entry 1: net and vat do not add up to gross.";
        // One penny above the gross of 1200. Exactly 1200 is allowed, as the unchanged I-1 shows.
        QTest::newRow("paid above gross") << "invoices"
                                          << "paid"
                                          << "1201"
                                          << "The sales ledger's invoices entry 1: paid is not between 0 and gross.";
        // The empty value removes paidOn while the 1200 paid stays. I-3, with nothing paid, needs
        // no such date.
        QTest::newRow("paid with no day") << "invoices"
                                          << "paidOn"
                                          << ""
                                          << "The sales ledger's invoices entry 1 is paid but has no paidOn date.";
        // I-1 was issued on 20 December 2025, so 1 December is a valid date but comes too early.
        QTest::newRow("paid before issued") << "invoices"
                                            << "paidOn"
                                            << "\"2025-12-01\""
                                            << "The sales ledger's invoices entry 1 is paid before it was issued.";
        // The sample leaves this flag out and is accepted, so it is optional; when it is given, it
        // has to be a JSON boolean.
        QTest::newRow("a flag as text")
            << "invoices"
            << "paidOutsideStripe"
            << "\"yes\""
            << "The sales ledger's invoices entry 1: paidOutsideStripe is not true or false.";
        // 1200 less 41 is 1159, while the entry says 1160.
        QTest::newRow("a movement whose fee does not add up")
            << "activity"
            << "fee"
            << "41"
            << "The sales ledger's activity entry 1: gross less fee is not net.";
        QTest::newRow("credit VAT that does not add up")
            << "credits"
            << "vat"
            << "0"
            << "The sales ledger's credits entry 1: net and vat do not add up to gross.";
    }
    void faultsAreRefusedByName() {
        QFETCH(QString, list);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, refusal);
        QJsonObject ledger = sampleLedger();
        // The fragment is wrapped in an array because a JSON document needs an object or an array
        // at its top, and a bare number or text would not parse everywhere. The one element is
        // then taken out again.
        const QJsonValue parsed =
            value.isEmpty() ? QJsonValue() : QJsonDocument::fromJson("[" + value.toUtf8() + "]").array().at(0);
        // At the top of the file the value is always put in, never removed; the rows without a
        // list each give one.
        if (list.isEmpty()) {
            ledger.insert(key, parsed);
        } else {
            QJsonArray rows = ledger.value(list).toArray();
            QJsonObject first = rows.at(0).toObject();
            if (value.isEmpty()) {
                first.remove(key);
            } else {
                first.insert(key, parsed);
            }
            // Qt's JSON containers are values, so the changed entry has to be put back into its
            // array, and the array into the ledger, or the fault would never reach the reading.
            rows.replace(0, first);
            ledger.insert(list, rows);
        }
        const SalesLedgerReading reading = readingOf(ledger);
        // A refused ledger must give no sales at all, not the part that could be read before the
        // fault. The message is then compared word for word.
        QVERIFY(!reading.sales);
        QCOMPARE(reading.refusal, refusal);
    }

    void aFileIsReadWithinItsBound() {
        QTemporaryDir dir;
        const QString path = dir.filePath("ledger.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(sampleLedger()).toJson());
        file.close();
        // The unpadded file reads well first, so the refusal that follows can only come from its
        // size.
        QVERIFY(readSalesLedgerFile(path, firstQuarter).sales);

        // Padding past the bound: refused unread, though it is still JSON.
        QVERIFY(file.open(QIODevice::Append));
        // As many blanks as the bound allows are added to what the file already holds, so the
        // total is past it whatever the length of the sample. Blanks after the closing brace are
        // valid JSON, which leaves the size as the only reason to refuse.
        file.write(QByteArray(kLargestSalesLedgerBytes, ' '));
        file.close();
        QCOMPARE(readSalesLedgerFile(path, firstQuarter).refusal,
                 QStringLiteral("The sales ledger is larger than 1 MiB."));

        QCOMPARE(readSalesLedgerFile(dir.filePath("none.json"), firstQuarter).refusal,
                 QStringLiteral("The sales ledger could not be read."));
        // Truncating removes the padding, or the size would be refused before the broken JSON was
        // looked at.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("{\"invoices\": [");
        file.close();
        // Only the opening of the message is compared, so wording that follows it may vary.
        QVERIFY(
            readSalesLedgerFile(path, firstQuarter).refusal.startsWith(QStringLiteral("The sales ledger is not JSON")));
    }

    // The ledger shipped for local runs reads for any period, and has sales in this year's.
    void theShippedLedgerReads() {
        // The path is set by the build as a macro, so the test reads the shipped ledger itself and
        // not a copy.
        const QString path = QStringLiteral(PELLORIN_FICTIONAL_SALES_LEDGER);
        // Each year is read whole, with 1 June as the day of the report. An invoice counts for a
        // year when it was issued or paid in it, or is an older debt still open, so a later year
        // can be filled by what was carried over.
        for (int year : {2025, 2026, 2027}) {
            const SalesLedgerReading reading =
                readSalesLedgerFile(path, SalesLedgerPeriod{QDate(year, 1, 1), QDate(year, 12, 31), QDate(year, 6, 1)});
            QVERIFY2(reading.sales, qPrintable(reading.refusal));
            QVERIFY(!reading.sales->value("invoices").toArray().isEmpty());
        }
    }
};

PELLORIN_TEST_MAIN(TestSalesLedger)
#include "test_sales_ledger.moc"
