// The master programme PDF read back: fixed pages of eleven tenders with the same workload table on
// each, the empty programme, Monday week labels across the autumn clock change, the amounts, the A3
// landscape sheet, a workload list too long for one page, and a file that qpdf accepts.

#include "features/preconstruction/data/print/preconstruction_programme_pdf_service.h"

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "pdfkit/pdfkit.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <poppler-qt6.h>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {

// Renders the master programme from made-up tender rows to PDF bytes, then reads those bytes back
// through Poppler, so the checks fall on the text and sheet size that a reader would get. A row
// goes from pdfRow() through programmePdf() to readPdf(), which returns one simplified text and
// one size per page. The tests share no rows, only the London time zone and the theme, which
// initTestCase() settles before anything is rendered. The amount format is also checked directly,
// and the last test hands a finished file to qpdf where that is installed.
const QDate pdfIssued(2026, 10, 20);

// A higher n means a later return, from 23 Oct 2026 for n = 1, so n is also the expected print
// order. The name is padded to two digits because the tests count names with a two-digit pattern.
// An estimator of nullopt makes the tender unallocated.
PreconstructionProgrammeRow pdfRow(int n, std::optional<QString> estimator, double value = 500000) {
    PreconstructionProgrammeRow row;
    row.id = QString::number(n);
    row.name = QString("Tender %1").arg(n, 2, 10, QChar('0'));
    row.scope = "Scope " + QString::number(n);
    row.statusLabel = "Estimating";
    row.value = value;
    row.estimator = estimator;
    row.durationWeeks = 3;
    row.receivedAt = QDateTime(QDate(2026, 10, 1), QTime(9, 0));
    row.returnAt = QDateTime(QDate(2026, 10, 22).addDays(n), QTime(12, 0));
    return row;
}

struct PdfPages {
    QStringList texts;
    QList<QSizeF> sizes;
};

// Bytes that Poppler cannot load give empty lists, so a page count check fails on them. The null
// rectangle asks for the text of the whole page, and simplified() turns line breaks and runs of
// spaces into single spaces, which lets the tests match a table row as one phrase.
PdfPages readPdf(const QByteArray &bytes) {
    PdfPages pages;
    std::unique_ptr<Poppler::Document> document(Poppler::Document::loadFromData(bytes));
    if (!document) {
        return pages;
    }
    for (int i = 0; i < document->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(document->page(i));
        pages.texts << page->text(QRectF()).simplified();
        pages.sizes << page->pageSizeF();
    }
    return pages;
}

// The default window opens on Monday 19 Oct 2026, six days before the clocks go back, so even
// tests that are not about dates cross the change.
QByteArray programmePdf(const QList<PreconstructionProgrammeRow> &rows,
                        QDateTime weekStart = QDateTime(QDate(2026, 10, 19), QTime(0, 0))) {
    return pdfkit::renderPdf(
        PreconstructionMasterProgrammePdfService::document(std::nullopt, "Acme Build", rows, weekStart, pdfIssued));
}

class TestMasterProgrammePdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Qt's local times follow TZ, and tzset() makes the C library read the new value, so both
        // come before any date is built or printed.
        qputenv("TZ", "Europe/London");
        tzset();
        async::waitForTask(pellorinPdfTheme());
    }

    void emptyProgramme() {
        const QByteArray bytes = programmePdf({});
        const PdfPages pages = readPdf(bytes);
        QCOMPARE(pages.texts.size(), 1);
        // A3 landscape; the writer stores whole points.
        QVERIFY(qAbs(pages.sizes.first().width() - 1190.55) <= 1);
        QVERIFY(qAbs(pages.sizes.first().height() - 841.89) <= 1);
        const QString &text = pages.texts.first();
        QVERIFY(text.contains("Page 1 of 1"));
        QVERIFY(text.contains("Issued 20 Oct 2026"));
        QVERIFY(text.contains("Acme Build")); // no logo: the company name stands in
        // The unallocated line is printed even with no tenders, with one zero for each of the ten
        // weeks.
        QVERIFY(text.contains("Unallocated 0 0 0 0 0 0 0 0 0 0"));
        QVERIFY(text.contains("No live tenders in this programme."));
    }

    void pagesOfElevenWithTheSameWorkload() {
        QList<PreconstructionProgrammeRow> rows;
        for (int n = 23; n >= 1; --n) { // given out of order: printed by return
            // Odd numbers go to Ann and even ones to nobody: 12 and 11 of the 23 tenders, so both
            // workload lines have something to count.
            rows << pdfRow(n, n % 2 ? std::optional<QString>("Ann") : std::nullopt);
        }
        const PdfPages pages = readPdf(programmePdf(rows));
        QCOMPARE(pages.texts.size(), 3);
        const QList<int> perPage{11, 11, 1};
        QString workload;
        for (int p = 0; p < 3; ++p) {
            const QString &text = pages.texts.at(p);
            QVERIFY(text.contains(QString("Page %1 of 3").arg(p + 1)));
            // The space after the digits ends the name, so each programme row counts once; the
            // scope text starts with another word and is not matched.
            QCOMPARE(int(text.count(QRegularExpression("Tender \\d\\d "))), perPage.at(p));
            // The split is case-sensitive: the title's "10-week tender programme" does not match,
            // only the heading of the table below the workload. What is kept starts at the
            // workload header, which leaves out the page number that differs from page to page.
            const QString table = text.section("Tender programme", 0, 0);
            const QString counts = table.mid(table.indexOf("Estimator w/c"));
            if (p == 0) {
                workload = counts;
                // Without this check three empty extracts would compare equal and the test would
                // prove nothing.
                QVERIFY(counts.contains("Ann") && counts.contains("Unallocated"));
            }
            QCOMPARE(counts, workload);
        }
        QVERIFY(pages.texts.at(0).contains("Tender 01") && pages.texts.at(0).contains("Tender 11"));
        QVERIFY(pages.texts.at(2).contains("Tender 23"));
    }

    // The window is asked for from a Wednesday afternoon and must still open on its Monday.
    // Stepping by 168 hours from 00:00 on 19 Oct would land on 23:00 on Sunday 25 Oct, so a label
    // of 26 Oct shows that the weeks are stepped by calendar days.
    void mondaysAcrossTheAutumnChange() {
        const PdfPages pages =
            readPdf(programmePdf({pdfRow(1, QString("Ann"))}, QDateTime(QDate(2026, 10, 21), QTime(15, 0))));
        const QString &text = pages.texts.first();
        QVERIFY(text.contains("10-week tender programme from 19 Oct 2026"));
        QVERIFY(text.contains("w/c 19 Oct w/c 26 Oct w/c 02 Nov w/c 09 Nov w/c 16 Nov w/c 23 Nov w/c 30 Nov w/c 07 Dec "
                              "w/c 14 Dec w/c 21 Dec"));
        // The workload header cannot satisfy this, since it has "w/c" between the dates; the match
        // must come from a second row of week labels.
        QVERIFY(text.contains("19 Oct 26 Oct 02 Nov 09 Nov 16 Nov 23 Nov 30 Nov 07 Dec 14 Dec 21 Dec"));
        QVERIFY(text.contains("23/10/26"));
    }

    void amounts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("millions") << 1640000.0 << "GBP 1.6m";
        QTest::newRow("thousands") << 875000.0 << "GBP 875k";
        // The unit is chosen before rounding: 999600 is below a million, so it is shown in
        // thousands, and 999.6 rounds to 1000k rather than moving up to 1.0m.
        QTest::newRow("rounds up to 1000k") << 999600.0 << "GBP 1000k";
        QTest::newRow("under a thousand") << 950.0 << "GBP 950";
        QTest::newRow("nothing") << 0.0 << "GBP 0";
        QTest::newRow("negative") << -1500.0 << "GBP -1500";
    }
    void amounts() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(programmePrintMoney(value), text);
    }

    void amountsAndFallbacksPrinted() {
        PreconstructionProgrammeRow row = pdfRow(1, std::nullopt, 1640000);
        // The handover date stays empty while the start date is filled, so a real date and the
        // "Not set" fallback are both expected on the page.
        row.proposedStartDate = QDate(2027, 1, 4);
        const QByteArray bytes = programmePdf({row});
        const QString text = readPdf(bytes).texts.first();
        QVERIFY(text.contains("GBP 1.6m"));
        QVERIFY(text.contains("04/01/27"));
        QVERIFY(text.contains("Not set"));
        QVERIFY(text.contains("3w"));
    }

    void longWorkloadGetsPagesOfItsOwn() {
        QList<PreconstructionProgrammeRow> rows;
        for (int n = 1; n <= 40; ++n) {
            rows << pdfRow(n, QString("Estimator %1").arg(n, 2, 10, QChar('0')));
        }
        const PdfPages pages = readPdf(programmePdf(rows));
        // Forty tenders at eleven to a page take four pages (11 + 11 + 11 + 7), so a fifth page
        // can only come from the workload.
        QVERIFY(pages.texts.size() > 4); // four programme pages and the workload before them
        const int total = int(pages.texts.size());
        for (int p = 0; p < total; ++p) {
            QVERIFY(pages.texts.at(p).contains(QString("Page %1 of %2").arg(p + 1).arg(total)));
        }
        QVERIFY(pages.texts.first().contains("Estimator 01"));
        QVERIFY(!pages.texts.first().contains("Tender programme"));
        QVERIFY(pages.texts.last().contains("Tender programme"));
        QString all = pages.texts.join(' ');
        // Programme rows name the estimator too; the ten counts after the name single out the
        // workload line.
        QCOMPARE(int(all.count(QRegularExpression("Estimator 40( \\d+){10}"))), 1); // every estimator once, with counts
    }

    void qpdfAcceptsTheFile() {
        const QString qpdf = QStandardPaths::findExecutable("qpdf");
        if (qpdf.isEmpty()) {
            QSKIP("qpdf is not installed");
        }
        QTemporaryFile file;
        QVERIFY(file.open());
        QList<PreconstructionProgrammeRow> rows;
        for (int n = 1; n <= 12; ++n) {
            rows << pdfRow(n, QString("Ann"));
        }
        file.write(programmePdf(rows));
        // qpdf is a separate process that opens the file by name, so bytes still held in this
        // object's buffer would be missing from what it checks.
        file.flush();
        QProcess check;
        check.start(qpdf, {"--check", file.fileName()});
        QVERIFY(check.waitForFinished(30000));
        // qpdf exits with 3 when it finds only warnings, so 0 asks for a file without those as
        // well.
        QCOMPARE(check.exitCode(), 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestMasterProgrammePdf)
#include "test_preconstruction_programme_pdf.moc"
