// Reading programme PDFs: rows rebuilt from where the text stands, the richer of the two readings,
// whole documents made with our own PDF layer, and the files that must be refused with a clear
// message.

#include "features/planner/data/programme_pdf_import.h"

#include "core/errors/app_error.h"

#include "async/wait_for.h"
#include "programme_pdf_fixtures.h"

#include "test_registry.h"

// Tests the path from PDF bytes to programme tasks, first in its steps and then as a whole.
// Hand-placed fragments go through the row rebuilding, one page is read both ways to see which
// reading is chosen, and generated PDFs run through the asynchronous extract call. Refused files
// are checked by the message of the AppError they raise, which extractionFailure turns into a
// string. The metatype declaration lets a list of fragments serve as a test column and has to
// stand outside the namespaces.
Q_DECLARE_METATYPE(QList<pellorin::planner::PdfTextFragment>)

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// A fragment of text whose box is centred at `centre` (vertical axis up) and `height` tall.
PdfTextFragment pdfFragment(const QString &text, qreal left, qreal centre, qreal height = 10) {
    // The order is left, top, right, bottom with the larger y at the top: centre 100 and height 10
    // give 105 and 95. The width is 20 whatever the text, so the tests rest on the left edge and
    // the vertical place.
    return PdfTextFragment{text, left, centre + height / 2, left + 20, centre - height / 2};
}

// The failure message of an extraction that should fail; empty when it did not.
QString extractionFailure(const QByteArray &bytes) {
    // Waiting on the task is what brings its failure here as an exception. Anything other than an
    // AppError is not caught and fails the test by itself.
    try {
        async::waitForTask(ProgrammePdfImportService::extract(bytes, "programme.pdf", "p1"));
    } catch (const AppError &error) {
        return error.message();
    }
    return QString();
}

class TestProgrammePdfImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsFromPositions_data() {
        QTest::addColumn<QList<PdfTextFragment>>("fragments");
        QTest::addColumn<QString>("rows");
        QTest::newRow("5 apart, 10 tall: one row (tolerance 5.5)")
            << QList<PdfTextFragment>{pdfFragment("b", 50, 95), pdfFragment("a", 10, 100)} << "a b";
        QTest::newRow("5 apart, one 10 tall: the larger tolerance counts")
            << QList<PdfTextFragment>{pdfFragment("a", 10, 100, 3), pdfFragment("b", 50, 95, 10)} << "a b";
        QTest::newRow("5 apart, 3 tall: two rows (tolerance 2)")
            << QList<PdfTextFragment>{pdfFragment("low", 10, 95, 3), pdfFragment("high", 50, 100, 3)} << "high\nlow";
        // a and b are 4 apart and join, which moves the row's centre to 98. c lies 6 below that,
        // over the tolerance of 5.5, and starts a new row, although it is only 4 from b.
        QTest::newRow("a row's centre follows what joins it")
            << QList<PdfTextFragment>{pdfFragment("a", 10, 100), pdfFragment("b", 30, 96), pdfFragment("c", 50, 92)}
            << "a b\nc";
        // The fragments arrive right column first and lower row first, so stored order is of no
        // help: rows must be sorted from the top down and cells from left to right.
        QTest::newRow("cells stored column by column come back as rows")
            << QList<PdfTextFragment>{pdfFragment("Fri 16/01/26", 300, 80),
                                      pdfFragment("Fri 09/01/26", 300, 100),
                                      pdfFragment("Mon 12/01/26", 200, 80),
                                      pdfFragment("Mon 05/01/26", 200, 100),
                                      pdfFragment("Strip out", 40, 80),
                                      pdfFragment("Site set-up", 40, 100),
                                      pdfFragment("3", 10, 80),
                                      pdfFragment("1", 10, 100)}
            << "1 Site set-up Mon 05/01/26 Fri 09/01/26\n3 Strip out Mon 12/01/26 Fri 16/01/26";
        QTest::newRow("blank fragments dropped, texts trimmed")
            << QList<PdfTextFragment>{pdfFragment("  ", 5, 100), pdfFragment(" Groundworks ", 10, 100)}
            << "Groundworks";
    }
    void rowsFromPositions() {
        QFETCH(QList<PdfTextFragment>, fragments);
        QFETCH(QString, rows);
        // The page's plain text is the word "text", which appears in no expected result, so the
        // rows can come only from the fragments.
        QCOMPARE(planner::detail::reconstructRowsFromPositions(PdfPageText{"text", fragments}), rows);
    }

    // A long page, cells stored column by column and a little off their line, keeps every row whole
    // and in order.
    void longPageKeepsEveryRow() {
        PdfPageText page{"text", {}};
        for (int column = 2; column >= 0; --column) {
            for (int row = 0; row < 400; ++row) {
                // Rows are 9 apart and the middle column sits 1.5 higher, so a middle cell is 1.5
                // from its own row but 7.5 from the row above. A tolerance that grew past that gap
                // would run rows together.
                page.fragments << pdfFragment(QStringLiteral("r%1c%2").arg(row).arg(column), column * 50.0,
                                              10000 - row * 9.0 + (column == 1 ? 1.5 : 0), 8);
            }
        }
        const QStringList lines = planner::detail::reconstructRowsFromPositions(page).split('\n');
        QCOMPARE(lines.size(), 400);
        QCOMPARE(lines.first(), QString("r0c0 r0c1 r0c2"));
        QCOMPARE(lines.at(257), QString("r257c0 r257c1 r257c2"));
        QCOMPARE(lines.last(), QString("r399c0 r399c1 r399c2"));
    }

    void richerReadingWins_data() {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QStringList>("names");
        // The positional reading finds "Site set-up" (one task).
        QTest::newRow("a tie keeps the positional reading")
            << "Groundworks 12/01/26 16/01/26" << QStringList{"Site set-up"};
        QTest::newRow("more tasks in the plain text win")
            << "Groundworks 12/01/26 16/01/26\nBrickwork 19/01/26 23/01/26" << QStringList{"Groundworks", "Brickwork"};
        // The fragments would still give one task here, but a page whose plain text is blank is
        // left out before either reading counts.
        QTest::newRow("a page without text is skipped") << "  \n " << QStringList{};
    }
    void richerReadingWins() {
        QFETCH(QString, plain);
        QFETCH(QStringList, names);
        // The three fragments share the centre 100 and so form one row with a name and two dates.
        // This reading stays the same in each case; only the plain text changes.
        const PdfPageText page{plain,
                               {pdfFragment("Site set-up", 10, 100), pdfFragment("05/01/26", 100, 100),
                                pdfFragment("09/01/26", 150, 100)}};
        QStringList found;
        for (const ProgrammeTask &task : planner::detail::richerProgrammeParse({page}, "p1")) {
            found << task.taskName;
        }
        QCOMPARE(found, names);
    }

    void generatedProgrammes_data() {
        QTest::addColumn<bool>("phased");
        QTest::addColumn<bool>("cellsByColumn");
        QTest::addColumn<QStringList>("tasks");
        // The expected tasks depend on the kind of programme and not on the order in which its
        // cells were stored, so both orders must give the same lines.
        QTest::newRow("cells row by row") << false << false << testing::sampleProgrammeTaskLines();
        QTest::newRow("cells column by column") << false << true << testing::sampleProgrammeTaskLines();
        QTest::newRow("phases, four-digit years") << true << false << testing::phasedProgrammeTaskLines();
        QTest::newRow("phases, column by column") << true << true << testing::phasedProgrammeTaskLines();
    }
    void generatedProgrammes() {
        QFETCH(bool, phased);
        QFETCH(bool, cellsByColumn);
        QFETCH(QStringList, tasks);
        const auto rows = phased ? testing::phasedProgrammeRows() : testing::sampleProgrammeRows();
        const QByteArray pdf = testing::programmePdf(rows, {cellsByColumn, true});
        const auto found = async::waitForTask(ProgrammePdfImportService::extract(pdf, "programme.pdf", "p1"));
        // This comparison comes first because it leaves the slot on a mismatch, which keeps
        // first() below from running on an unexpectedly empty list.
        QCOMPARE(testing::programmeTaskLines(found), tasks);
        QCOMPARE(found.first().projectId, QString("p1"));
    }

    void scannedProgrammeGivesNoTasks() {
        const auto tasks = async::waitForTask(
            ProgrammePdfImportService::extract(testing::programmePdfWithoutText(), "scan.pdf", "p1"));
        // A readable PDF without text is no error: the result is an empty list, unlike the refused
        // files below, which raise one.
        QVERIFY(tasks.isEmpty());
    }

    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << programmePdfUnreadableMessage;
        QTest::newRow("one byte over 8 MiB")
            << QByteArray(programmePdfSizeLimit + 1, ' ') << programmePdfTooLargeMessage;
        // The limit itself is allowed. These blanks get past the size check and fail later as
        // damaged, which the different message proves.
        QTest::newRow("exactly 8 MiB is read (and then found damaged)")
            << QByteArray(programmePdfSizeLimit, ' ') << programmePdfDamagedMessage;
        QTest::newRow("not a PDF") << QByteArray("%PDF-1.7\nthis is not really a PDF") << programmePdfDamagedMessage;
        // A PDF keeps its cross-reference data and trailer at the end, so the first third alone
        // has lost what a reader starts from.
        QByteArray truncated = testing::programmePdf(testing::sampleProgrammeRows());
        truncated.truncate(truncated.size() / 3);
        QTest::newRow("cut short") << truncated << programmePdfDamagedMessage;
    }
    void refusedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // If a file were accepted, extractionFailure would return an empty string and the
        // comparison would fail.
        QCOMPARE(extractionFailure(bytes), message);
    }

    // A whole programme padded to the limit is still read.
    void programmeAtTheSizeLimitIsRead() {
        QByteArray pdf = testing::programmePdf(testing::sampleProgrammeRows());
        // The padding length must not be negative, so the generated file has to be smaller than
        // the limit. The newlines also move the PDF's end marker away from the last byte, and the
        // reader must still find it.
        pdf.append(QByteArray(programmePdfSizeLimit - pdf.size(), '\n'));
        QCOMPARE(pdf.size(), programmePdfSizeLimit);
        const auto tasks = async::waitForTask(ProgrammePdfImportService::extract(pdf, "programme.pdf", "p1"));
        QCOMPARE(tasks.size(), testing::sampleProgrammeTaskLines().size());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProgrammePdfImport)
#include "test_programme_pdf_import.moc"
