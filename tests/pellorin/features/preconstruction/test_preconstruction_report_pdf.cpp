// The preconstruction portfolio report read back: the empty report's twelve pages and its numbering,
// the value texts, the margin sentence, month labels of a long period, the logo rule, the landscape
// appendix with its header on every page, tile colours on the rendered page, the saved file's name
// and a file that qpdf accepts.

#include "model/preconstruction/data/print/preconstruction_report_pdf_service.h"

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "pdfkit/pdfkit.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <poppler-qt6.h>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;

namespace {

// A fixed generation date keeps the cover's "Generated 2 April 2026" text the same on any day the
// tests run.
const QDate reportGenerated(2026, 4, 2);

// A full year of twelve months from April 2025, with shares that add up to 100 (eight of 8 and
// four of 9). The end is the midnight that starts 31 March.
PreconstructionReportOptions reportOptions(QDate start = QDate(2025, 4, 1), QDate end = QDate(2026, 3, 31)) {
    PreconstructionReportOptions o;
    o.companyName = "Sample Build Ltd";
    o.periodStart = QDateTime(start, QTime(0, 0));
    o.periodEnd = QDateTime(end, QTime(0, 0));
    o.turnoverTarget = 12000000;
    o.targetMarginPercent = 19;
    o.monthlySharePercents = {8, 8, 8, 8, 8, 8, 8, 8, 9, 9, 9, 9};
    return o;
}

PreconstructionTenderSummary reportTender(int n, const QString &status, double value, QDate returned) {
    PreconstructionTenderSummary t;
    t.id = QString::number(n);
    // Padding to four digits gives names of equal length, so a search for "Tender 0000 " cannot
    // match part of another tender's name.
    t.name = QStringLiteral("Tender %1").arg(n, 4, 10, QChar('0'));
    t.client = "Client " + QString::number(n % 7);
    t.value = value;
    t.status = status;
    t.workstream = "Education";
    t.region = "North West";
    t.bidGateStatus = "not_requested";
    t.returnDate = QDateTime(returned, QTime(12, 0)).toUTC();
    return t;
}

// Entry i of texts and sizes belongs to page i, counted from 0, so the page printed as "Page 2" is
// at index 1. The open document is kept so that pageShows can render pages later.
struct ReadReport {
    QStringList texts;
    QList<QSizeF> sizes;
    std::unique_ptr<Poppler::Document> document;
};

ReadReport readReport(const QByteArray &bytes) {
    ReadReport read;
    read.document = Poppler::Document::loadFromData(bytes);
    // Bytes that cannot be parsed give a report without pages, so a test has to check the page
    // count before it indexes into texts.
    if (!read.document) {
        return read;
    }
    for (int i = 0; i < read.document->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page(read.document->page(i));
        // An empty rectangle asks for the whole page's text. simplified() turns line breaks and
        // runs of spaces into single spaces, which lets the tests look for phrases that wrap over
        // lines in the layout.
        read.texts << page->text(QRectF()).simplified();
        read.sizes << page->pageSizeF();
    }
    return read;
}

// Takes tenders before projects, while the service's document() takes projects first, so the two
// are swapped in the call. Errors from rendering pass through to the caller, which logoRule relies
// on.
QByteArray reportPdf(const PreconstructionReportOptions &options,
                     const QList<PreconstructionTenderSummary> &tenders = {},
                     const QList<PortfolioProjectReportSummary> &projects = {}) {
    return pdfkit::renderPdf(
        PreconstructionReportPdfService::document({}, options, projects, tenders, reportGenerated));
}

QByteArray pngLogo() {
    QImage image(240, 80, QImage::Format_RGB32);
    image.fill(QColor(0xFF1570EF));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image writer needs an open device; the buffer writes straight into bytes.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Whether some pixel of the rendered page has (about) this colour.
bool pageShows(const ReadReport &read, int pageIndex, const QColor &colour) {
    std::unique_ptr<Poppler::Page> page(read.document->page(pageIndex));
    // At 72 dpi one pixel covers one point, which is enough to find a filled tile and keeps the
    // pixel scan short. The margin of 3 per channel allows for small rounding in rendering.
    const QImage image = page->renderToImage(72, 72);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= 3 && std::abs(c.green() - colour.green()) <= 3 &&
                std::abs(c.blue() - colour.blue()) <= 3) {
                return true;
            }
        }
    }
    return false;
}

class TestPreconstructionReportPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        qputenv("TZ", "Europe/London");
        tzset();
        // The theme is loaded by an asynchronous task. Waiting here means it has finished before
        // the first test renders a report.
        async::waitForTask(pellorinPdfTheme());
    }

    void emptyReport() {
        const ReadReport read = readReport(reportPdf(reportOptions()));
        // The cover takes index 0 and section n is at index n, up to the tender register at 11.
        // The cover shows no page number but is counted, so section 1 is "Page 2 of 12".
        QCOMPARE(read.texts.size(), 12);
        QVERIFY(read.texts[0].contains("Portfolio performance"));
        QVERIFY(read.texts[0].contains("Selected-period management report"));
        QVERIFY(read.texts[0].contains("1 April 2025 - 31 March 2026"));
        QVERIFY(read.texts[0].contains("Generated 2 April 2026"));
        QVERIFY(!read.texts[0].contains("Page 1 of"));
        QVERIFY(read.texts[1].contains("1. Executive Overview"));
        QVERIFY(read.texts[1].contains("Page 2 of 12"));
        QVERIFY(read.texts[1].contains("Sample Build Ltd | Portfolio performance report | 31 Mar 2026"));
        QVERIFY(read.texts[1].contains("No dated returns"));
        QVERIFY(read.texts[1].contains("Tender margin has not yet been recorded consistently enough"));
        QVERIFY(read.texts[2].contains("No current lead opportunities are recorded."));
        QVERIFY(read.texts[8].contains("Insufficient data"));
        QVERIFY(read.texts[8].contains("Insufficient outcome data"));
        QVERIFY(read.texts[9].contains("No delivery projects fall within the selected period."));
        QVERIFY(read.texts[11].contains("11. Detailed Tender Register"));
        QVERIFY(read.texts[11].contains("Tender register appendix"));
        QVERIFY(read.texts[11].contains("Page 12 of 12"));
        // The cover and sections 1 to 10 are portrait; only the register appendix is landscape.
        for (int i = 0; i < 11; ++i) {
            QVERIFY(read.sizes[i].height() > read.sizes[i].width());
        }
        QVERIFY(read.sizes[11].width() > read.sizes[11].height());
    }

    void valueTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("signedMoney");
        QTest::newRow("a million") << 1000000.0 << "£1.00m"
                                   << "+£1.00m";
        // The form is chosen from the value before rounding: 999,999.6 is under a million, so it
        // is printed in whole pounds even though it rounds to £1,000,000.
        QTest::newRow("just under") << 999999.6 << "£1,000,000"
                                    << "+£1,000,000";
        QTest::newRow("pending") << -2500.0 << "-£2,500"
                                 << "-£2,500";
        QTest::newRow("loss in millions") << -1500000.0 << "£-1.50m"
                                          << "-£1.50m";
        // The signed form gives zero a plus sign.
        QTest::newRow("zero") << 0.0 << "£0"
                              << "+£0";
        QTest::newRow("million and a quarter") << 1250000.0 << "£1.25m"
                                               << "+£1.25m";
    }
    void valueTexts() {
        QFETCH(double, value);
        QTEST(preconstructionReportMoney(value), "money");
        QTEST(preconstructionReportSignedMoney(value), "signedMoney");
        // Percent takes a ratio and Margin a figure already in percent. So 12.345 becomes 1,234.5
        // and prints as "1,235%", while 12.25 prints as "12.3%", with one decimal.
        QCOMPARE(preconstructionReportPercent(0.456), QStringLiteral("46%"));
        QCOMPARE(preconstructionReportPercent(12.345), QStringLiteral("1,235%"));
        QCOMPARE(preconstructionReportMargin(12.25), QStringLiteral("12.3%"));
    }

    // A period margin without one for secured work prints "-" for the secured figure.
    void marginSentence() {
        // The tender is still being estimated, so its margin of 12 sets the period's figure while
        // there is no secured work to take one from.
        auto open = reportTender(1, "estimating", 400000, QDate(2025, 6, 3));
        open.tenderMargin = 12;
        const ReadReport read = readReport(reportPdf(reportOptions(), {open}));
        QVERIFY2(read.texts[1].contains("Secured work carries -%, against the 19.0% planning target."),
                 qPrintable(read.texts[1]));
        QVERIFY(read.texts[1].contains("The value-weighted tender margin is 12.0%."));
    }

    // Fourteen months repeat month labels in the table; the chart keeps one bar per label.
    void longPeriodMonths() {
        const ReadReport read = readReport(reportPdf(reportOptions(QDate(2025, 1, 1), QDate(2026, 2, 28))));
        const QString page = read.texts[3];
        // The page is split at the chart's title so that the table and the chart can be counted
        // apart. January 2025 and January 2026 give two table rows but a single bar label; March
        // occurs once in the period and checks that other labels are still there.
        const qsizetype chart = page.indexOf("Monthly opportunity value");
        QVERIFY(chart > 0);
        QCOMPARE(page.left(chart).count("Jan "), 2);
        QCOMPARE(page.mid(chart).count("Jan "), 1);
        QCOMPARE(page.mid(chart).count("Mar "), 1);
    }

    void logoRule() {
        PreconstructionReportOptions small = reportOptions();
        small.companyLogoBytes = QByteArray(150, 'x'); // too short to be a logo: ignored
        const ReadReport ignored = readReport(reportPdf(small));
        QCOMPARE(ignored.texts.size(), 12);
        // When no logo is used, the page header prints the company name right after the section
        // title. With a logo the name is gone from there and the page's content follows at once.
        QVERIFY(ignored.texts[1].startsWith("1. Executive Overview Sample Build Ltd"));

        PreconstructionReportOptions withLogo = reportOptions();
        withLogo.companyLogoBytes = pngLogo();
        // Guards the test itself: if the PNG came out too small it would be ignored like the 150
        // bytes above, and the checks below would fail for the wrong reason.
        QVERIFY(withLogo.companyLogoBytes->size() >= 200);
        const ReadReport logo = readReport(reportPdf(withLogo));
        QVERIFY(logo.texts[1].startsWith("1. Executive Overview PORTFOLIO POSITION"));
        QVERIFY(logo.texts[1].contains("Sample Build Ltd | Portfolio performance report")); // the footer keeps it
        QVERIFY(logo.texts[0].contains("Sample Build Ltd Generated"));                      // and the cover's foot
        QVERIFY(logo.texts[0].startsWith("MANAGEMENT REPORT"));
        QVERIFY(logo.texts[11].startsWith("11. Detailed Tender Register Detailed tender register"));
        QVERIFY(ignored.texts[0].startsWith("Sample Build Ltd MANAGEMENT REPORT"));
        QVERIFY(ignored.texts[11].startsWith("11. Detailed Tender Register Sample Build Ltd"));

        PreconstructionReportOptions broken = reportOptions();
        // Long enough to be taken for a logo but not an image, so rendering throws instead of
        // leaving the logo out.
        broken.companyLogoBytes = QByteArray(300, 'x');
        QVERIFY_THROWS_EXCEPTION(pdfkit::PdfError, reportPdf(broken));
    }

    void appendixFlowsWithItsHeader() {
        QList<PreconstructionTenderSummary> tenders;
        for (int n = 0; n < 120; ++n) {
            // Returns are three days apart, so tender 119 falls 357 days after 1 April 2025, on 24
            // March 2026, and the whole set stays inside the period.
            tenders << reportTender(n, n % 3 == 0 ? "won" : "estimating", 100000 + n, QDate(2025, 4, 1).addDays(n * 3));
        }
        const ReadReport read = readReport(reportPdf(reportOptions(), tenders));
        QVERIFY(read.texts.size() > 12);
        for (int i = 11; i < read.texts.size(); ++i) {
            QVERIFY(read.sizes[i].width() > read.sizes[i].height());
            QVERIFY(read.texts[i].contains("11. Detailed Tender Register"));
            QVERIFY(read.texts[i].contains("Tender Client Return Status"));
            QVERIFY(read.texts[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(read.texts.size())));
        }
        // Only the appendix pages are joined, because a tender may also be named in earlier
        // sections. A count of one for the first and last tender shows that neither was dropped or
        // repeated across a page break.
        const QString all = read.texts.mid(11).join(' ');
        QCOMPARE(all.count("Tender 0000 "), 1);
        QCOMPARE(all.count("Tender 0119 "), 1);
        QVERIFY(all.indexOf("Tender 0119 ") < all.indexOf("Tender 0000 ")); // newest first
    }

    // The hero is green at a count win rate of one half and amber below it.
    void heroColour_data() {
        QTest::addColumn<int>("won");
        QTest::addColumn<int>("lost");
        QTest::addColumn<bool>("green");
        QTest::newRow("half") << 1 << 1 << true;
        // 49 of 100 is as close below one half as a hundred tenders allow. All have the same
        // value, so the win rate by value is the same as by count.
        QTest::newRow("below half") << 49 << 51 << false;
    }
    void heroColour() {
        QFETCH(int, won);
        QFETCH(int, lost);
        QList<PreconstructionTenderSummary> tenders;
        for (int n = 0; n < won + lost; ++n) {
            tenders << reportTender(n, n < won ? "won" : "lost", 100000, QDate(2025, 5, 1));
        }
        const ReadReport read = readReport(reportPdf(reportOptions(), tenders));
        QFETCH(bool, green);
        QCOMPARE(pageShows(read, 1, QColor(0xFF16A34A)), true); // the on-time tile is green either way
        // Green appears on the page in both cases, so the presence or absence of amber is what
        // tells the two apart.
        QCOMPARE(pageShows(read, 1, QColor(0xFFF59E0B)), !green);
    }

    void sharedUnderThePeriodsName() {
        QCOMPARE(PreconstructionReportPdfService::shareFileName(reportOptions()),
                 QStringLiteral("portfolio-performance-2025-04-01-to-2026-03-31.pdf"));
        QTemporaryDir dir;
        const QString target = dir.filePath("saved.pdf");
        QString offered;
        // The chooser is a coroutine that captures target and offered by reference. Both, and the
        // chooser itself, must outlive the task, which holds because waitForTask returns only when
        // sharing is done.
        const SaveLocationChooser choose = [&](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
            offered = fileName;
            co_return target;
        };
        async::waitForTask(PreconstructionReportPdfService::share(choose, {}, {}, {}, reportOptions()));
        QCOMPARE(offered, QStringLiteral("portfolio-performance-2025-04-01-to-2026-03-31.pdf"));
        // The report is written to the path the chooser returned, not under the name it was
        // offered. The opening bytes "%PDF-" show that a PDF was stored there.
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().startsWith("%PDF-"));
    }

    void qpdfAcceptsTheReport() {
        const QString qpdf = QStandardPaths::findExecutable("qpdf");
        if (qpdf.isEmpty()) {
            QSKIP("qpdf is not installed");
        }
        PreconstructionReportOptions options = reportOptions();
        // A logo and one won tender put an embedded image and filled tables into the file that
        // qpdf checks.
        options.companyLogoBytes = pngLogo();
        QTemporaryFile file;
        // A temporary file gets its name only once it is opened, and the name is passed to qpdf
        // below.
        QVERIFY(file.open());
        file.write(reportPdf(options, {reportTender(1, "won", 2500000, QDate(2025, 7, 1))}));
        // qpdf reads the file from another process, so buffered bytes must be written out first or
        // it would see a cut-off PDF.
        file.flush();
        QProcess check;
        check.start(qpdf, {"--check", file.fileName()});
        // Also false if qpdf could not be started, and the limit of 30 seconds keeps a hanging
        // process from blocking the run.
        QVERIFY(check.waitForFinished(30000));
        // qpdf returns a non-zero code for warnings as well as errors, so 0 means it reported
        // neither.
        QCOMPARE(check.exitCode(), 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPreconstructionReportPdf)
#include "test_preconstruction_report_pdf.moc"
