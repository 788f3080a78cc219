// The project records register CSV: quoting, line ends, the column values, the file and section
// names, and the guard that keeps a reviewer's text from running as a spreadsheet formula.

#include "model/records/domain/register_csv.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Fixed day for the days overdue column: a record due on 12 June 2026 counts 5 days against it,
// whatever the clock says.
const QDate csvToday(2026, 6, 17);

// The quotes in the title and the line break in the details make each row built from this record
// exercise the escaping. No due date is set here, so tests of overdue days must add one.
ProjectActionItem csvRecord(const QString &reference) {
    ProjectActionItem r;
    r.id = reference;
    r.projectId = "p1";
    r.reference = reference;
    r.title = "Door \"finish\" query";
    r.details = QStringLiteral("First line\nSecond line");
    // Half past eleven at night in UTC is already 2 June in British Summer Time, so converting to
    // local time there would change the exported date.
    r.raisedAt = *Instant::parse("2026-06-01T23:30:00Z");
    r.costImpact = QCborValue(qint64(1250));
    return r;
}

// Splits one CSV row into its unquoted cells (the rows here hold no comma inside a cell).
QStringList csvCells(const QString &row) {
    QStringList cells;
    // Splitting on the quote-comma-quote run leaves stray quotes on the first and last cells but
    // keeps empty cells, so column numbers hold. The loop takes a copy because remove edits in
    // place.
    for (QString cell : row.split(QStringLiteral("\",\""))) {
        // This also drops doubled quotes inside a cell, so escaping has to be checked on the raw
        // row instead.
        cells << cell.remove(QLatin1Char('"'));
    }
    return cells;
}

// Qt Test runs a slot once for each row of the slot with the same name plus _data. Because
// Q_OBJECT sits in a .cpp file, the generated moc file must be included at the end.
class TestRegisterCsv : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesQuotedRowsWithCrlfBetween() {
        ProjectActionItem overdue = csvRecord("RFI-001");
        overdue.dueAt = *Instant::parse("2026-06-12T09:00:00Z");
        ProjectActionItem closed = csvRecord("RFI-002");
        closed.dueAt = *Instant::parse("2026-06-12T09:00:00Z");
        closed.status = "Closed";
        closed.costImpact = QCborValue(-250.5);
        const QString csv = registerexport::projectRecordsCsv({overdue, closed}, csvToday);
        // A line end after the last row would make the split below return a fourth, empty row.
        QVERIFY(!csv.endsWith(QLatin1Char('\n')));
        // Only the CRLF pair separates rows, so the lone line feed inside the details stays within
        // its quoted cell.
        const QStringList rows = csv.split(QStringLiteral("\r\n"));
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[0].startsWith(QStringLiteral("\"Reference\",\"Category\",\"Status\",\"RAG\"")));
        // 24 columns have 23 separators between them, hence the added one.
        QCOMPARE(rows[0].count(QStringLiteral("\",\"")) + 1, 24);
        QVERIFY(rows[1].contains(QStringLiteral("\"Door \"\"finish\"\" query\"")));
        QVERIFY(rows[1].contains(QStringLiteral("\"First line\nSecond line\"")));
        const QStringList first = csvCells(rows[1]);
        QCOMPARE(first.size(), 24);
        QCOMPARE(first[8], "2026-06-01"); // the day as held, not the local day
        QCOMPARE(first[9], "2026-06-12");
        QCOMPARE(first[10], "5");
        QCOMPARE(first[15], "1250.00");
        QCOMPARE(first[3], "Amber");
        const QStringList second = csvCells(rows[2]);
        // Same due date as the first record, but a closed record reports no days overdue.
        QCOMPARE(second[10], "0");
        QCOMPARE(second[15], "-250.50"); // a negative amount is a number, not a formula
    }

    void guardsTextThatWouldRunAsAFormula_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cell");
        QTest::newRow("sum") << "=SUM(A1)"
                             << "\"'=SUM(A1)\"";
        QTest::newRow("phone number") << "+44 20 7946 0000"
                                      << "\"'+44 20 7946 0000\"";
        QTest::newRow("dash note") << "-see note"
                                   << "\"'-see note\"";
        QTest::newRow("at sign") << "@x"
                                 << "\"'@x\"";
        QTest::newRow("tab") << "\tcmd"
                             << "\"'\tcmd\"";
        QTest::newRow("carriage return") << "\rcmd"
                                         << "\"'\rcmd\"";
        // Both steps show here: the apostrophe goes in front and each inner quote is doubled, so
        // the text ends in three quotes, two for the inner one and one that closes the cell.
        QTest::newRow("quoted formula") << "=\"a\""
                                        << "\"'=\"\"a\"\"\"";
        QTest::newRow("plain text") << "See note"
                                    << "\"See note\"";
        // Empty text still gives a quoted cell and gets no apostrophe.
        QTest::newRow("empty") << ""
                               << "\"\"";
    }
    void guardsTextThatWouldRunAsAFormula() {
        QFETCH(QString, value);
        QFETCH(QString, cell);
        QCOMPARE(registerexport::textCell(value), cell);
    }

    // Checks that the guard is applied on the way through the whole export, not just when textCell
    // is called directly.
    void clientTextIsGuardedInTheFile() {
        ProjectActionItem r = csvRecord("SN-001");
        r.clientComment = QStringLiteral("=HYPERLINK(\"http://x\")");
        const QStringList rows = registerexport::projectRecordsCsv({r}, csvToday).split(QStringLiteral("\r\n"));
        QVERIFY(rows[1].contains(QStringLiteral("\"'=HYPERLINK(\"\"http://x\"\")\"")));
    }

    void namesFilesAndTitles_data() {
        QTest::addColumn<QString>("project");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("all") << "Kings Road"
                             << "All"
                             << "kings-road-project-records.csv"
                             << "Progress Meeting Report";
        QTest::newRow("rfis") << "Kings Road"
                              << "RFIs"
                              << "kings-road-rfis.csv"
                              << "RFI Register";
        QTest::newRow("h&s") << "Kings Road"
                             << "H&S"
                             << "kings-road-health-safety.csv"
                             << "H&S / Incident Report";
        // A project name with nothing usable in a file name falls back to a fixed prefix.
        QTest::newRow("no letters") << "!!!"
                                    << "Snag List"
                                    << "pellorin-snag-list.csv"
                                    << "Snag List Report";
        // An unknown section shares its file name with All but not its title.
        QTest::newRow("unknown section") << "Kings Road"
                                         << "Other"
                                         << "kings-road-project-records.csv"
                                         << "Project Records Report";
    }
    void namesFilesAndTitles() {
        QFETCH(QString, project);
        QFETCH(QString, section);
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(registerexport::csvFileName(project, section), file);
        QCOMPARE(registerexport::sectionPdfTitle(section), title);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestRegisterCsv)
#include "test_register_csv.moc"
