// The accountant exports' content and workbook: the twelve sheets and which rows each takes, and the
// workbook read back through the archive and an XML reader (its parts, title block, merges,
// filters, cell kinds, escaping and row heights).

#include "pdf_readback.h"

#include "features/admin/data/admin_accounting_exports.h"
#include "features/admin/domain/accounting_report.h"
#include "features/admin/domain/accounting_sheets.h"

#include "archive/zip_archive.h"
#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "shared/kit/kit_views.h"
#include "shared/workbook/xlsx_part_writer.h"

#include "test_registry.h"

#include <QJsonArray>
#include <QXmlStreamReader>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

// Lets longTexts_data pass lists of rows through a test data column. The macro specialises a
// template in Qt's own namespace, so it has to stand outside the anonymous namespace below.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

// Makes the smallest report the tests need: every list empty and every total zero, with the keys
// taken from the report class itself so that a new total is covered too.
AdminAccountingReport sheetReport(const QJsonObject &extra = {}) {
    QJsonObject totals;
    for (const QString &key : AdminAccountingReport::totalsKeys()) {
        totals.insert(key, 0);
    }
    QJsonObject json{{"mode", "live"},           {"from", "2025-04-06"},
                     {"to", "2026-04-05"},       {"generatedAt", "2026-04-05T09:30:00Z"},
                     {"invoices", QJsonArray()}, {"credits", QJsonArray()},
                     {"refunds", QJsonArray()},  {"activity", QJsonArray()},
                     {"payouts", QJsonArray()},  {"totals", totals},
                     {"notes", QJsonArray()}};
    // A key in extra replaces the default whole and is not merged into it: passing "totals" would
    // drop all the zeros set above.
    for (auto it = extra.begin(); it != extra.end(); ++it) {
        json.insert(it.key(), it.value());
    }
    return AdminAccountingReport::fromJson(json);
}

// Amounts are in pence, so 1000 comes out as 10.00. The issue date lies before the report's start
// of 2025-04-06 whatever the flags say, so tests that expect an invoice on a period sheet show
// that the flags decide and not the date.
QJsonObject invoice(const QString &number, const QString &rag, bool issuedInPeriod, bool paidInPeriod) {
    QJsonObject row{{"number", number},
                    {"customer", "Harbour Ltd"},
                    {"issuedOn", "2025-01-01"},
                    {"net", 1000},
                    {"vat", 200},
                    {"gross", 1200},
                    {"paid", 1200},
                    {"outstanding", 0},
                    {"issuedInPeriod", issuedInPeriod},
                    {"paidInPeriod", paidInPeriod}};
    // An empty status leaves the key out altogether, which stands for an invoice without a status.
    if (!rag.isEmpty()) {
        row.insert("rag", rag);
    }
    return row;
}

// Returns a reference into the caller's list, so that list must outlive it. An unknown name gives
// a static empty sheet, which stays valid after the return; it has no rows, so check a column
// before taking first() or last() of its rows.
const AccountingSheet &sheetNamed(const QList<AccountingSheet> &sheets, const QString &name) {
    for (const AccountingSheet &sheet : sheets) {
        if (sheet.name == name) {
            return sheet;
        }
    }
    static const AccountingSheet none;
    return none;
}

// The index counts from zero and must exist in every row. Texts are taken as displayed, so an
// amount appears in its printed form.
QStringList column(const AccountingSheet &sheet, int index) {
    QStringList texts;
    for (const QList<AccountingCell> &row : sheet.rows) {
        texts << row.at(index).displayText();
    }
    return texts;
}

// The style of -1 marks a cell that was not found; a cell read without a style attribute gets 0.
struct ReadCell {
    QString ref;
    int style = -1;
    QString type;
    QString text;
};

// A worksheet's rows (number -> height) and cells, read as a spreadsheet program reads them.
struct ReadSheet {
    // The map keeps row numbers in ascending order, so keys() can be compared directly with a list
    // of rows.
    QMap<int, QString> heights;
    QList<ReadCell> cells;
    QStringList merges;
    QString filter;
    bool drawing = false;

    // Reads the part in one pass and relies on document order: a cell element adds an entry, and
    // the text or value element inside it then fills the entry added last.
    explicit ReadSheet(const QByteArray &xml) {
        QXmlStreamReader reader(xml);
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement()) {
                continue;
            }
            const auto attrs = reader.attributes();
            if (reader.name() == u"row") {
                heights.insert(attrs.value("r").toInt(), attrs.value("ht").toString());
            } else if (reader.name() == u"c") {
                cells.append({attrs.value("r").toString(), attrs.value("s").toInt(), attrs.value("t").toString(), {}});
            } else if (reader.name() == u"t" || reader.name() == u"v") {
                // Inline strings keep their text in a "t" element and numbers theirs in a "v"
                // element, so both end up in the same field as the exact characters written. That
                // is why amounts are compared as texts such as "0.0".
                cells.last().text = reader.readElementText();
            } else if (reader.name() == u"mergeCell") {
                merges << attrs.value("ref").toString();
            } else if (reader.name() == u"autoFilter") {
                filter = attrs.value("ref").toString();
            } else if (reader.name() == u"drawing") {
                drawing = true;
            }
        }
        if (reader.hasError()) {
            qWarning() << reader.errorString();
            // Broken XML leaves no cells at all, so checks for a cell's text or style fail instead
            // of passing on the part read before the error.
            cells.clear();
        }
    }
    // An absent cell comes back with empty text and style -1, so a check for empty text does not
    // by itself show that the cell exists.
    ReadCell cell(const QString &ref) const {
        for (const ReadCell &c : cells) {
            if (c.ref == ref) {
                return c;
            }
        }
        return {};
    }
};

// A part that cannot be read gives empty bytes. Read as a sheet, these count as an XML error and
// leave it without cells.
QByteArray partOf(const QByteArray &workbook, const QString &name) {
    const archive::ZipReader reader(workbook);
    return reader.read(name, 64 << 20).value_or(QByteArray());
}

} // namespace

// Each test builds a report with sheetReport and follows it one stage further: accountingSheets
// gives the rows as values, buildAccountingWorkbook and buildAccountingPdf turn the report into
// files, and those are read back from their bytes. Money goes in as whole pence and comes out in
// pounds at every stage, so the expected values are a hundredth of the inputs.
class TestAccountingExports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sheetNames() {
        QStringList names;
        for (const AccountingSheet &sheet : accountingSheets(sheetReport(), 0)) {
            names << sheet.name;
            // A sheet with nothing to show is still present, just without rows. Only the summary
            // may have rows for an empty report.
            QVERIFY(sheet.rows.isEmpty() || sheet.name == QLatin1String("Summary"));
        }
        QCOMPARE(names,
                 (QStringList{"Summary", "Payment actions", "Invoices", "Payments", "Credits", "Refunds",
                              "Stripe activity", "Payouts", "VAT", "Expenses", "Expense details", "Reserve pots"}));
    }

    // Payment actions take every invoice that is not Green; Payments those paid in the period; the VAT
    // sheet those issued in it, then every credit note deducted.
    void invoiceRows() {
        const QJsonObject credit{
            {"number", "CN-1"}, {"date", "2025-05-01"}, {"net", 1000}, {"vat", 200}, {"gross", 1200}};
        // The three invoices tell the rules apart: A is Amber and only issued in the period, G is
        // Green and both issued and paid, M has no status and is only paid.
        const QList<AccountingSheet> sheets = accountingSheets(
            sheetReport({{"invoices", QJsonArray{invoice("A", "Amber", true, false), invoice("G", "Green", true, true),
                                                 invoice("M", "", false, true)}},
                         {"credits", QJsonArray{credit}}}),
            0);
        // M has no status and is still listed, so a missing status counts as not Green. The
        // invoice number stands in a different column on each of these sheets, hence the different
        // indexes.
        QCOMPARE(column(sheetNamed(sheets, "Payment actions"), 2), (QStringList{"A", "M"}));
        QCOMPARE(column(sheetNamed(sheets, "Payments"), 1), (QStringList{"G", "M"}));
        const AccountingSheet &vat = sheetNamed(sheets, "VAT");
        QCOMPARE(column(vat, 0), (QStringList{"A", "G", "CN-1"}));
        QCOMPARE(vat.rows.last().at(1).text, QStringLiteral("Credit note (deduct)"));
        // ofAmount takes pence while the amount field holds pounds: -1000 here is the same kind of
        // value as the -2.0 and -12.0 compared below, which come from 200 and 1200 pence.
        QCOMPARE(vat.rows.last().at(5), AccountingCell::ofAmount(-1000));
        QCOMPARE(vat.rows.last().at(6).amount, -2.0);
        QCOMPARE(vat.rows.last().at(7).amount, -12.0);
        const AccountingSheet &credits = sheetNamed(sheets, "Credits");
        // The same credit note keeps its positive amounts on its own sheet; only the VAT sheet
        // turns the sign.
        QCOMPARE(credits.rows.first().at(5).amount, 10.0);
        QCOMPARE(credits.rows.first().at(7).amount, 12.0);
        QCOMPARE(sheetNamed(sheets, "Invoices").rows.first().at(12).text, QStringLiteral("Yes"));
    }

    // The summary's cost rows say "Not verified" where the total is missing; notes end it, numbered.
    void summaryRows() {
        // The total for reviewed input VAT is left out on purpose, while cash paid is a stated
        // zero. The first must read as unknown and not as nought.
        const QJsonObject business{{"expenseNet", 12000},  {"expenseVat", 2300},       {"expenseGross", 14300},
                                   {"expenseCashPaid", 0}, {"unpaidExpenseGross", 99}, {"unreviewedVatEntries", 1}};
        const QList<AccountingSheet> sheets =
            accountingSheets(sheetReport({{"businessTotals", business}, {"notes", QJsonArray{"First", "Second"}}}), 7);
        const AccountingSheet &summary = sheets.first();
        const QStringList measures = column(summary, 0);
        const QStringList values = column(summary, 1);
        // Values are found by their label, so rows may be added or moved without breaking these
        // checks. 12000 pence is displayed as "120". A label that no longer exists gives index -1,
        // which at() does not accept.
        QCOMPARE(values.at(measures.indexOf("Recorded costs less supplier credits (net)")), QStringLiteral("120"));
        QCOMPARE(values.at(measures.indexOf("Accountant-reviewed input VAT (not a final claim)")),
                 QStringLiteral("Not verified"));
        QCOMPARE(values.at(measures.indexOf("Costs with VAT awaiting review")), QStringLiteral("1"));
        // The number of subscribers is not part of the report; it is the second argument, 7 here.
        QCOMPARE(values.at(measures.indexOf("Current subscribers")), QStringLiteral("7"));
        QCOMPARE(measures.mid(measures.size() - 2), (QStringList{"Report note 1", "Report note 2"}));
        QCOMPARE(values.mid(values.size() - 2), (QStringList{"First", "Second"}));
        QCOMPARE(summary.rows.first().at(1).kind, AccountingCell::Kind::amount);
    }

    // An amount given as text fails the build.
    void textAmountFails() {
        // The string replaces the number 1000. Reading the report and building the sheets both
        // happen inside the checked expression, so the error may come from either.
        QJsonObject broken = invoice("A", "Red", true, false);
        broken.insert("net", "10.00");
        QVERIFY_THROWS_EXCEPTION(AppError, accountingSheets(sheetReport({{"invoices", QJsonArray{broken}}}), 0));
    }

    // Column letters count in 26s without a zero, so Z (26) is followed by AA (27). Two letters
    // end at 26 * 26 + 26 = 702, and 703 is the first with three. The rows sit on both sides of
    // each change.
    void columnLetters_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("letters");
        QTest::newRow("1") << 1 << "A";
        QTest::newRow("26") << 26 << "Z";
        QTest::newRow("27") << 27 << "AA";
        QTest::newRow("28") << 28 << "AB";
        QTest::newRow("52") << 52 << "AZ";
        QTest::newRow("53") << 53 << "BA";
        QTest::newRow("702") << 702 << "ZZ";
        QTest::newRow("703") << 703 << "AAA";
    }
    void columnLetters() {
        QFETCH(int, number);
        QFETCH(QString, letters);
        QCOMPARE(XlsxPartWriter::column(number), letters);
    }

    // The package's parts in their order, with their types, and the workbook's sheets.
    void workbookParts() {
        // The eight bytes of the PNG signature and four letters make the stated length of 12. It
        // is no real picture, which is enough because the test only asks for the same bytes back.
        const QByteArray logo("\x89PNG\r\n\x1a\nlogo", 12);
        const QByteArray workbook = buildAccountingWorkbook(sheetReport(), 3, logo);
        QStringList expected{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels",
                             "xl/styles.xml"};
        for (int n = 1; n <= 12; ++n) {
            expected << QStringLiteral("xl/worksheets/sheet%1.xml").arg(n);
        }
        expected << "xl/worksheets/_rels/sheet1.xml.rels"
                 << "xl/drawings/drawing1.xml"
                 << "xl/drawings/_rels/drawing1.xml.rels"
                 << "xl/media/pellorin-logo.png";
        // Compares the order as well as the names, so adding a part to the package means placing
        // it in this list too.
        QCOMPARE(archive::ZipReader(workbook).entryNames(), expected);
        QCOMPARE(partOf(workbook, "xl/media/pellorin-logo.png"), logo);
        const QString types = QString::fromUtf8(partOf(workbook, "[Content_Types].xml"));
        QVERIFY(types.startsWith(R"(<?xml version="1.0" encoding="UTF-8"?>)"));
        QVERIFY(types.contains(R"(<Override PartName="/xl/worksheets/sheet12.xml" ContentType="application/)"
                               R"(vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"));
        QVERIFY(!types.contains("sheet13"));
        QStringList names;
        QXmlStreamReader reader(partOf(workbook, "xl/workbook.xml"));
        while (!reader.atEnd()) {
            // The exact name keeps the enclosing "sheets" element out. Joining the name and the
            // relationship id into one text checks that they belong together.
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"sheet") {
                names << reader.attributes().value("name").toString() + "|" +
                             reader.attributes().value("r:id").toString();
            }
        }
        QCOMPARE(names.size(), 12);
        QCOMPARE(names.first(), QStringLiteral("Summary|rId1"));
        QCOMPARE(names.last(), QStringLiteral("Reserve pots|rId12"));
        // The styles relationship has an id of its own, outside the run rId1 to rId12 that the
        // sheets use.
        QVERIFY(QString::fromUtf8(partOf(workbook, "xl/_rels/workbook.xml.rels")).contains(R"(Id="styles")"));
    }

    // The title block, merges and filters of a full sheet, a wide one and an empty one.
    void workbookLayout() {
        // The date and the reference hold the same text, to show that the column decides the
        // cell's kind. The description has an en dash and a control character that XML 1.0 does
        // not allow, and the reviewed VAT is null rather than zero.
        const QJsonObject expense{{"rag", "Green"},
                                  {"supplier", "Parts & Labour"},
                                  {"entry_kind", "expense"},
                                  {"net", 0},
                                  {"vat", 0},
                                  {"gross", 0},
                                  {"invoice_date", "2025-01-01"},
                                  {"invoice_reference", "2025-01-01"},
                                  {"description", "Tiles \u2013 grey \u0001x"},
                                  {"reviewedInputVat", QJsonValue::Null}};
        const QByteArray workbook = buildAccountingWorkbook(
            sheetReport({{"qaFixture", true}, {"expenses", QJsonArray{expense}}}), 3, QByteArray("png"));
        const ReadSheet summary(partOf(workbook, "xl/worksheets/sheet1.xml"));
        QVERIFY(summary.drawing);
        // On the summary the logo takes the place of the name, so A1 is empty; the other sheets
        // have no drawing and say "Pellorin" there.
        QCOMPARE(summary.cell("A1").text, QString());
        QCOMPARE(summary.cell("A2").text, QStringLiteral("QA ONLY - FICTIONAL FIGURES - PELLORIN - Summary"));
        QCOMPARE(summary.cell("A3").text, QStringLiteral("Period: 2025-04-06 to 2026-04-05 inclusive | Live Stripe | "
                                                         "Generated 2026-04-05T09:30:00.000Z"));
        // The title block takes rows 1 to 4, each merged across the sheet. The headings follow in
        // row 5 and the data starts in row 6, which is why the cells checked in these tests are
        // mostly in row 6.
        QCOMPARE(summary.merges, (QStringList{"A1:B1", "A2:B2", "A3:B3", "A4:B4"}));
        // Heading row 5 down to row 31 means 26 summary rows when the report has no notes.
        QCOMPARE(summary.filter, QStringLiteral("A5:B31"));
        QCOMPARE(summary.cell("B6").text, QStringLiteral("0.0"));
        QCOMPARE(summary.cell("B6").style, 2);

        const ReadSheet expenses(partOf(workbook, "xl/worksheets/sheet10.xml"));
        QVERIFY(!expenses.drawing);
        QCOMPARE(expenses.cell("A1").text, QStringLiteral("Pellorin"));
        // The merge stops at column H although the table runs on to column U, so on a wide sheet
        // the title does not stretch over all 21 columns.
        QCOMPARE(expenses.merges.first(), QStringLiteral("A1:H1"));
        QCOMPARE(expenses.filter, QStringLiteral("A5:U6"));
        QCOMPARE(expenses.cell("A6").style, 5);
        QCOMPARE(expenses.cell("B6").text, QStringLiteral("Parts & Labour"));
        // The reference looks like a date but stays an inline string, so a spreadsheet program
        // shows it as it was entered.
        QCOMPARE(expenses.cell("C6").type, QStringLiteral("inlineStr"));
        QCOMPARE(expenses.cell("C6").text, QStringLiteral("2025-01-01"));
        // The same text in the date column becomes a day number: 45658 days after 1899-12-30 is
        // 2025-01-01.
        QCOMPARE(expenses.cell("E6").text, QStringLiteral("45658"));
        QCOMPARE(expenses.cell("E6").style, 6);
        QCOMPARE(expenses.cell("J6").text, QStringLiteral("Unreviewed"));
        // The dash becomes a plain hyphen and the control character disappears, while the text
        // around them stays as it was.
        QCOMPARE(expenses.cell("R6").text, QStringLiteral("Tiles - grey x"));
        // The XML reader has already turned the entity back into "&", so the escaping can only be
        // checked in the raw bytes.
        QVERIFY(partOf(workbook, "xl/worksheets/sheet10.xml").contains("Parts &amp; Labour"));

        const ReadSheet payouts(partOf(workbook, "xl/worksheets/sheet8.xml"));
        // Without data the filter covers just the heading row, and no row is written after the
        // fifth.
        QCOMPARE(payouts.filter, QStringLiteral("A5:H5"));
        QCOMPARE(payouts.heights.keys(), (QList<int>{1, 2, 3, 4, 5}));
        QCOMPARE(payouts.cell("A2").text, QStringLiteral("QA ONLY - FICTIONAL FIGURES - PELLORIN - Payouts"));
    }

    // A row is as tall as its longest text needs at its column's characters per line; counts and
    // amounts have their own styles.
    void workbookCells() {
        // 123450 pence checks an amount with one decimal left (1234.5) and 1 penny the smallest
        // amount (0.01). The hundred letters without a space make the row grow.
        const QJsonObject movement{
            {"date", "2025-06-01"}, {"gross", 123450}, {"fee", 1}, {"net", 0}, {"description", QString(100, 'x')}};
        const QByteArray workbook = buildAccountingWorkbook(sheetReport({{"notes", QJsonArray{QString(200, 'n')}},
                                                                         {"activity", QJsonArray{movement}},
                                                                         {"nonGbpDocumentCount", 3}}),
                                                            0, QByteArray("png"));
        const ReadSheet summary(partOf(workbook, "xl/worksheets/sheet1.xml"));
        // The 26 fixed summary rows end at row 31, so the only note stands in row 32.
        QCOMPARE(summary.heights.value(32), QStringLiteral("52.0"));
        QCOMPARE(summary.cell("B31").text, QStringLiteral("3"));
        // A count has style 7 and is written as "3", without the decimal that an amount gets, as
        // in "0.0" with style 2.
        QCOMPARE(summary.cell("B31").style, 7);
        const ReadSheet activity(partOf(workbook, "xl/worksheets/sheet7.xml"));
        // Half as many characters as in the note need a taller row here, 80.0 against 52.0,
        // because the height follows from the column's own characters per line and not from the
        // length alone.
        QCOMPARE(activity.heights.value(6), QStringLiteral("80.0"));
        QCOMPARE(activity.cell("F6").text, QStringLiteral("1234.5"));
        QCOMPARE(activity.cell("G6").text, QStringLiteral("0.01"));
        QCOMPARE(activity.cell("A6").style, 6);
        QVERIFY(partOf(workbook, "xl/worksheets/sheet7.xml").contains(R"(<col min="11" max="11" width="45.0")"));
    }

    // Texts over 500 code points go on in rows of their own; the first two columns' short texts
    // repeat marked " (continued)" and the rest stay empty. A pair of surrogates is never cut.
    void longTexts_data() {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QList<QStringList>>("rows");
        // A different letter for each stretch shows where the cuts fall: 1,200 characters give
        // pieces of 500, 500 and 200, and a piece lost, doubled or out of order would be visible.
        const QString note = QString(500, 'a') + QString(500, 'b') + QString(200, 'c');
        QTest::newRow("a 1,200-character note") << QStringList{"Report note 1", note}
                                                << QList<QStringList>{{"Report note 1", QString(500, 'a')},
                                                                      {"Report note 1 (continued)", QString(500, 'b')},
                                                                      {"Report note 1 (continued)", QString(200, 'c')}};
        // The long text is in the third column, so the continuation row repeats the supplier and
        // the number but leaves the last two columns empty. The remaining 100 characters stay in
        // their own column.
        const QString description = QString(600, 'd');
        QTest::newRow("a 600-character description")
            << QStringList{"Screwfix", "INV-9", description, "short note", "r.pdf"}
            << QList<QStringList>{{"Screwfix", "INV-9", QString(500, 'd'), "short note", "r.pdf"},
                                  {"Screwfix (continued)", "INV-9 (continued)", QString(100, 'd'), "", ""}};
        // One code point, but two UTF-16 units in a QString. With 499 letters before it the first
        // piece is exactly 500 code points and 501 units long; a cut at 500 units would split the
        // pair.
        const QString emoji = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("a pair at the cut")
            << QStringList{"x", QString(499, 'e') + emoji + "ff"}
            << QList<QStringList>{{"x", QString(499, 'e') + emoji}, {"x (continued)", "ff"}};
        QTest::newRow("short texts") << QStringList{"a", "b"} << QList<QStringList>{{"a", "b"}};
    }
    void longTexts() {
        QFETCH(QStringList, row);
        QFETCH(QList<QStringList>, rows);
        QList<AccountingCell> cells;
        for (const QString &text : row) {
            cells << AccountingCell::ofText(text);
        }
        QList<QStringList> split;
        // The function takes a list of rows, so the single row is wrapped in one. It may return
        // more rows than it was given.
        for (const QList<AccountingCell> &out : splitLongAccountingTexts({cells})) {
            QStringList texts;
            for (const AccountingCell &cell : out) {
                texts << cell.text;
            }
            split << texts;
        }
        QCOMPARE(split, rows);
    }

    // Twelve sections, each from a new page, under the header and a footer that counts every page;
    // the two wide sheets narrowed; amounts grouped with two decimals, counts plain.
    void pdf() {
        // Outstanding is raised to 123450 pence so that the printed amount needs a thousands
        // separator, and the email is unlike any other text so that its absence can be checked.
        QJsonObject overdue = invoice("INV-7", "Red", true, true);
        overdue.insert("outstanding", 123450);
        overdue.insert("daysOverdue", 12);
        overdue.insert("status", "open");
        overdue.insert("customerEmail", "ap@harbour.test");
        const QJsonObject expense{{"rag", "Amber"}, {"supplier", "Screwfix"}, {"category", "Tools"}, {"net", 100},
                                  {"vat", 20},      {"gross", 120},           {"is_paid", false}};
        const AdminAccountingReport report =
            sheetReport({{"qaFixture", true}, {"invoices", QJsonArray{overdue}}, {"expenses", QJsonArray{expense}}});
        const QByteArray bytes = async::waitForTask(buildAccountingPdf(report, 4, PellorinLogo::reportPng()));
        QVERIFY(bytes.startsWith("%PDF-"));
        QVERIFY(qpdfAccepts(bytes));
        const QStringList pages = pdfPageTexts(bytes);
        const QStringList names{"Summary", "Payment actions", "Invoices",        "Payments",
                                "Credits", "Refunds",         "Stripe activity", "Payouts",
                                "VAT",     "Expenses",        "Expense details", "Reserve pots"};
        // Expected at the very start of each page's text. The trailing space belongs to it, so
        // that what remains after cutting it off begins with the section's name or a table
        // heading.
        const QString head = QStringLiteral("QA ONLY - FICTIONAL FIGURES 06 Apr 2025 to 05 Apr 2026 ");
        QStringList starts;
        QHash<QString, QString> firstPage;
        for (int i = 0; i < pages.size(); ++i) {
            const QString &page = pages.at(i);
            QVERIFY2(page.startsWith(head), qPrintable(page));
            QVERIFY(page.contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())));
            QVERIFY(page.contains("CONFIDENTIAL - Pellorin | Generated "));
            const QString body = page.mid(head.size());
            for (const QString &name : names) {
                if (body.startsWith(name + " ")) {
                    starts << name;
                    firstPage.insert(name, body);
                }
            }
            // True for a page that opened no section: its text does not begin with the name found
            // last. With no section found yet the first half stops the test before last() is
            // called on an empty list.
            if (starts.isEmpty() || !body.startsWith(starts.last() + " ")) {
                // A page a table runs onto opens with its heading row again.
                QVERIFY2(body.startsWith("Measure GBP / detail"), qPrintable(body));
            }
        }
        // Equal lists mean that each section opened a page exactly once and in this order. Two
        // sections sharing a page would leave the second name out.
        QCOMPARE(starts, names);
        // At least one page is a continuation, so the check on repeated heading rows above has
        // really been used.
        QVERIFY(pages.size() > 12);
        // Gives the text of a section's first page only, by its place in the list of names; text
        // that runs onto a later page is not found through it.
        const auto sheetPage = [&firstPage](int index, const QStringList &names) {
            return firstPage.value(names.at(index));
        };
        QVERIFY(sheetPage(1, names).contains("Current invoice status at generation: Red = overdue"));
        QVERIFY(sheetPage(1, names).contains("1,234.50"));
        // The spaces on both sides make sure that the days overdue stand alone as "12" and not as
        // part of a longer number or as "12.00".
        QVERIFY(sheetPage(1, names).contains(" 12 "));
        QVERIFY(sheetPage(2, names).contains("Customer Invoice Issued Status Currency Net VAT / tax Gross"));
        // The column must go as a whole, so the heading and the value are both looked for. The
        // expense category "Tools" below is checked in the same way.
        QVERIFY(!sheetPage(2, names).contains("Email"));
        QVERIFY(!sheetPage(2, names).contains("ap@harbour.test"));
        QVERIFY(sheetPage(9, names).contains("Paid / settled Payment date Due date"));
        QVERIFY(!sheetPage(9, names).contains("Tools"));
        // The report has no refunds, and the section still gets its page, with this sentence in
        // place of rows.
        QVERIFY(sheetPage(5, names).contains("No matching live records in this period."));
        QVERIFY(sheetPage(0, names).contains("Pellorin is not currently VAT registered."));
    }

    void exportNames() {
        // The name takes the report's first and last day as they are in the report, followed by
        // the ending that the caller passes.
        QCOMPARE(accountingExportName(sheetReport(), "xlsx"),
                 QStringLiteral("Pellorin-Accountant-2025-04-06-to-2026-04-05.xlsx"));
    }
};

PELLORIN_TEST_MAIN(TestAccountingExports)
#include "test_accounting_exports.moc"
