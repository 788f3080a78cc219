// Programme prints read back from the PDF they produce: pages and their numbers, column titles,
// timeline labels, the trade key's periods, and on a rendered page a bar's colour and today's line
// where the geometry puts them. Every print also passes qpdf's structural check.

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "model/programme/data/print/programme_pdf_geometry.h"
#include "model/programme/data/print/programme_pdf_service.h"

#include "programme_print_fixtures.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <poppler-qt6.h>

#include <memory>

using namespace pellorin;
using namespace pellorin::detail;
using pellorin::testing::day;
using pellorin::testing::printTask;

namespace {

// Prints sample programmes through ProgrammePdfService, loads the resulting bytes with Poppler and
// checks what a reader would see on the pages. printProgramme does the round trip and hands back a
// PrintedProgramme, whose text and wordBox the slots then query. The A3 landscape slot also calls
// the layout functions itself with the same tasks, options and clock, and compares their
// coordinates with rendered pixels. The preview and share slot calls the service directly, with
// callbacks that record what they are given. The service's clock is fixed to the moment below, so
// today's line and page contents do not depend on the day the tests run.
const QDateTime printedAt(QDate(2026, 3, 11), QTime(10, 0));

// Keeps the raw bytes beside the parsed document, because qpdf and the image count need the file
// as written while the other checks need its pages.
struct PrintedProgramme {
    // Exactly what the service returned; the parsed document below is loaded from it.
    QByteArray bytes;
    // Null when Poppler cannot load the bytes. pages() then gives 0, but text() and wordBox() use
    // the pointer directly, so they need a document that loaded and a page index from 0 to pages()
    // - 1.
    std::unique_ptr<Poppler::Document> pdf;

    int pages() const { return pdf ? pdf->numPages() : 0; }
    // The null rectangle asks Poppler for the whole page. simplified() turns line breaks and runs
    // of spaces into single spaces, so a phrase can be searched for without knowing how the text
    // was laid out, and no space is left at the end.
    QString text(int page) const { return pdf->page(page)->text(QRectF()).simplified(); }
    // The box of the last word that is exactly `word` (the table's, below the focus strip), in points.
    std::optional<QRectF> wordBox(int page, const QString &word) const {
        // Overwritten at each match, so the last one in Poppler's order stands; returning at the
        // first match would pick the focus strip when a name appears in both places. Stays empty
        // when no whole word matches: "W1" is not found inside "W12".
        std::optional<QRectF> found;
        for (const auto &box : pdf->page(page)->textList()) {
            if (box->text() == word) {
                found = box->boundingBox();
            }
        }
        return found;
    }
};

// Builds the document with a fixed project and waits for the task to finish, so callers can stay
// plain functions. An exception from the build reaches the caller.
PrintedProgramme printProgramme(const ProgrammeReportOptions &options, ProgrammePageOrientation orientation,
                                ProgrammePageSize size, const QList<ProgrammeTask> &tasks) {
    Project project;
    project.projectName = QStringLiteral("Riverside School");
    // The address begins with the project name on purpose: the A4 test checks that the header does
    // not print the name again in front of the street.
    project.siteAddress = QStringLiteral("Riverside School, 12 High Street");
    const ProgrammePdfService service([] { return printedAt; });
    PrintedProgramme printed;
    printed.bytes = async::waitForTask(service.build(options, orientation, size, project, tasks));
    printed.pdf = Poppler::Document::loadFromData(printed.bytes);
    return printed;
}

// Forty staggered activities over twelve weeks, two trades, an Easter shutdown.
QList<ProgrammeTask> twelveWeekProgramme() {
    // Activity i starts 2 * i days after 2 March and covers five days counting both ends. The last
    // one (i = 39) starts 78 days on, 19 May, and ends 23 May, which is inside the twelfth week.
    // The row counts and week labels in the tests rest on these numbers.
    QList<ProgrammeTask> tasks;
    for (int i = 0; i < 40; ++i) {
        // The first ten are complete and the rest stand at 20 percent.
        ProgrammeTask task =
            printTask(QStringLiteral("a%1").arg(i), QStringLiteral("Activity %1").arg(i + 1),
                      day(2026, 3, 2).addDays(2 * i), day(2026, 3, 2).addDays(2 * i + 4), i < 10 ? 100 : 20);
        task.trade = i % 2 == 0 ? QStringLiteral("Drylining") : QStringLiteral("Joinery");
        // One colour is written with a leading # and the other without, so both spellings go
        // through the print.
        task.barColor = i % 2 == 0 ? QStringLiteral("1E3A8A") : QStringLiteral("#B7791F");
        tasks << task;
    }
    return tasks;
}

// Compares red, green and blue one by one and ignores alpha. With the default of 12, the bar
// colour 0E7C66 (14, 124, 102) accepts a red from 2 to 26. In a negated check a larger tolerance
// is the stricter one, since it also rejects colours that are merely similar.
bool closeTo(const QColor &a, const QColor &b, int tolerance = 12) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Qt Test runs each private slot as a test of its own. The slots build their own options and
// documents; the one thing registered outside a slot is the preview, which cleanup() removes.
class TestProgrammePrintPdf : public QObject {
    Q_OBJECT

private:
    // Writes the bytes to a temporary file, since qpdf works on a path, and requires exit code 0.
    // qpdf uses other codes for warnings as well as for errors, so a file that only draws a
    // warning fails too. A missing qpdf is a failure, not a skip.
    static void passesQpdfCheck(const QByteArray &bytes) {
        const QString qpdf = QStandardPaths::findExecutable(QStringLiteral("qpdf"));
        QVERIFY2(!qpdf.isEmpty(), "qpdf is installed by scripts/install-deps");
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(bytes);
        // Pushes the buffered bytes to disk before the other process opens the file. The file
        // object has to outlive the check, because its destructor deletes the file.
        file.flush();
        QProcess check;
        check.start(qpdf, {QStringLiteral("--check"), file.fileName()});
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }

private Q_SLOTS:
    // Qt Test calls this after every slot, also when a check has ended the slot early. The
    // registered preview callback holds a reference to a local of its slot, so it must not stay
    // registered once that slot is over.
    void cleanup() { PdfOutput::unregisterPreview(this); }

    void a4PortraitOnTwoPages() {
        ProgrammeReportOptions options;
        options.showStartColumn = false;
        options.showPlannedColumn = false;
        options.nonWorkingPeriods = {{day(2026, 4, 3), day(2026, 4, 6), QStringLiteral("Easter shutdown")}};
        const PrintedProgramme printed =
            printProgramme(options, ProgrammePageOrientation::portrait, ProgrammePageSize::a4, twelveWeekProgramme());
        passesQpdfCheck(printed.bytes);
        // The 40 activities split as 33 + 7. The checks on Activity 33 and 34 further down pin the
        // same break by name, so a change of row height or header height shows up in both.
        QCOMPARE(printed.pages(), 2); // 33 rows, then 7
        const QString first = printed.text(0);
        const QString second = printed.text(1);
        QVERIFY(first.contains(QStringLiteral("Page 1 of 2")));
        QVERIFY(second.contains(QStringLiteral("Page 2 of 2")));
        QVERIFY(first.contains(QStringLiteral("Programme of Works")));
        QVERIFY(first.contains(QStringLiteral("12 High Street")));
        QVERIFY(!first.contains(QStringLiteral("Riverside School, 12")));
        for (const char *title : {"Line Name", "Duration", "Finish", "Actual %"}) {
            QVERIFY2(first.contains(QLatin1String(title)), title);
        }
        // Works only because no activity name or other expected text on this page contains
        // "Start"; a fixture with a start milestone would need another check.
        QVERIFY(!first.contains(QStringLiteral("Start")));
        QVERIFY(!first.contains(QStringLiteral("Plan %")));
        // Week scale: project weeks in the compact row, months above.
        QVERIFY(printed.wordBox(0, QStringLiteral("W2")).has_value());
        // Week twelve begins 77 days after 2 March, on 18 May, and holds the last activity, so
        // this shows that the compact row reaches the end of the programme.
        QVERIFY(printed.wordBox(0, QStringLiteral("W12")).has_value());
        QVERIFY(first.contains(QStringLiteral("Mar 2026")));
        // The focus strip and the shutdown in the key on the first page only.
        QVERIFY(first.contains(QStringLiteral("Past due")));
        QVERIFY(!second.contains(QStringLiteral("Past due")));
        // The key joins the period's label with its first and last day, both as given in the
        // options.
        QVERIFY(first.contains(QStringLiteral("No working period - Easter shutdown: 3 Apr 26 - 6 Apr 26")));
        QVERIFY(!second.contains(QStringLiteral("No working period")));
        QVERIFY(second.contains(QStringLiteral("Drylining")));
        QVERIFY(first.contains(QStringLiteral("Activity 33")));
        QVERIFY(!first.contains(QStringLiteral("Activity 34")));
        QVERIFY(second.contains(QStringLiteral("Activity 34")));
        // The compact header carries no contact lines.
        ProgrammeReportOptions withManager = options;
        withManager.projectManagerName = QStringLiteral("Alex Kerr");
        const PrintedProgramme compact = printProgramme(withManager, ProgrammePageOrientation::portrait,
                                                        ProgrammePageSize::a4, twelveWeekProgramme());
        QVERIFY(!compact.text(0).contains(QStringLiteral("Alex Kerr")));
        // The same manager in landscape does print, which shows that the name is missing above
        // because of the compact header and not because the option was lost.
        const PrintedProgramme full = printProgramme(withManager, ProgrammePageOrientation::landscape,
                                                     ProgrammePageSize::a4, twelveWeekProgramme());
        QVERIFY(full.text(0).contains(QStringLiteral("Project Manager: Alex Kerr")));
        // 16 + 18 + 6 makes the 40 rows.
        QCOMPARE(full.pages(), 3); // 16, 18, 6
        QVERIFY(full.text(2).contains(QStringLiteral("Page 3 of 3")));
    }

    void a3LandscapeDrawsBarsAndTodayWhereTheGeometrySays() {
        // Steelwork ends on 6 March, five days before the print date, so in its row the bar and
        // today's line lie apart and each can be sampled without the other.
        ProgrammeTask steel = printTask("steel", "Steelwork", day(2026, 3, 4), day(2026, 3, 6));
        steel.barColor = QStringLiteral("0E7C66");
        steel.trade = QStringLiteral("Structure");
        ProgrammeTask cladding = printTask("cladding", "Cladding", day(2026, 3, 9), day(2026, 3, 20), 30);
        cladding.barColor = QStringLiteral("B91C1C");
        ProgrammeTaskDependency link;
        link.predecessorId = QStringLiteral("steel");
        cladding.dependencies << link;
        const QList<ProgrammeTask> tasks{
            printTask("sos", "Start on site", day(2026, 3, 2), day(2026, 3, 2), 100, QStringLiteral("milestone")),
            steel, cladding, printTask("fit", "Fit out", day(2026, 3, 16), day(2026, 3, 22))};
        const ProgrammeReportOptions options;
        const PrintedProgramme printed =
            printProgramme(options, ProgrammePageOrientation::landscape, ProgrammePageSize::a3, tasks);
        passesQpdfCheck(printed.bytes);
        QCOMPARE(printed.pages(), 1);
        const QString text = printed.text(0);
        QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
        for (const char *title : {"Line Name", "Start", "Duration", "Finish", "Plan %", "Actual %"}) {
            QVERIFY2(text.contains(QLatin1String(title)), title);
        }
        // Day scale: the month above, the days of the month in the compact row.
        QVERIFY(text.contains(QStringLiteral("Mar 2026")));
        QVERIFY(printed.wordBox(0, QStringLiteral("22")).has_value());
        QVERIFY(text.contains(QStringLiteral("Live now")));

        // Where the geometry puts the steel bar and today's line, on the page at 3 pixels a point.
        const QSizeF sheet =
            ProgrammePdfService::pageFormat(ProgrammePageOrientation::landscape, ProgrammePageSize::a3).size;
        const auto metrics = ProgrammePageMetrics::forFormat(sheet);
        const ProgrammeTableLayout table = programmeTableLayout(metrics, options);
        // Must get the same tasks, options and moment as the print above. Any difference could
        // shift the range, and the computed positions would then belong to another chart.
        const ProgrammeRange range = programmeRange(tasks, options, printedAt);
        // 2 March to 22 March, counting both ends.
        QCOMPARE(range.dayCount, 21);
        QCOMPARE(programmeTimelineScale(range.dayCount, table.chartWidth), TimelineScale::day);
        const ProgrammeBarLayout bar = programmeBarLayout(range, steel, table.chartWidth);
        const auto steelWord = printed.wordBox(0, QStringLiteral("Steelwork"));
        QVERIFY(steelWord.has_value());
        // The height is read from the printed name and not computed, so the test needs no row or
        // header heights; only the horizontal positions come from the geometry.
        const qreal rowCentre = steelWord->center().y();
        // Bar and today positions count from the chart's left edge, so the page margin and the
        // table columns are added to get page coordinates.
        const qreal chartLeft = metrics.margin + table.tableColumnsWidth;
        const qreal barMiddle = chartLeft + bar.segments.first().left + bar.segments.first().width / 2;
        const auto today = todayLineX(range, printedAt.date(), table.chartWidth);
        QVERIFY(today.has_value());
        // Moves the sample 0.45 points to the right of the computed x, a little over one pixel at
        // this scale, so that it falls on the drawn line and not on its left edge.
        const qreal todayCentre = chartLeft + *today + 0.45;

        auto page = printed.pdf->page(0);
        // Has to be set before rendering. Without it, pixels at the edge of a thin line or bar
        // would be blended with the background and miss the expected colour.
        printed.pdf->setRenderHint(Poppler::Document::Antialiasing, false);
        const QImage image = page->renderToImage(216, 216);
        // Takes points from the page's top left corner, as Poppler's word boxes do. 216 dpi over
        // 72 points an inch gives the factor 3, so a point at x = 100 reads pixel column 300.
        const auto pixel = [&image](qreal x, qreal y) { return image.pixelColor(int(x * 3), int(y * 3)); };
        QVERIFY2(closeTo(pixel(barMiddle, rowCentre - 2), QColor(0x0E, 0x7C, 0x66)),
                 qPrintable(pixel(barMiddle, rowCentre - 2).name()));
        // Left and right of the bar: no bar colour.
        QVERIFY(!closeTo(pixel(chartLeft + bar.segments.first().left - 4, rowCentre - 2), QColor(0x0E, 0x7C, 0x66)));
        // maxRight is used here, not the first segment's end, so the sample lies beyond the whole
        // bar. The tolerance of 40 makes this check stricter, as even a shade near the bar colour
        // fails it.
        QVERIFY(!closeTo(pixel(chartLeft + bar.maxRight + 8, rowCentre - 2), QColor(0x0E, 0x7C, 0x66), 40));
        QVERIFY2(closeTo(pixel(todayCentre, rowCentre), QColor(0x25, 0x63, 0xEB), 30),
                 qPrintable(pixel(todayCentre, rowCentre).name()));
        // Four points to the left the blue must be gone, which tells a line from a filled area.
        QVERIFY(!closeTo(pixel(todayCentre - 4, rowCentre), QColor(0x25, 0x63, 0xEB), 30));
        // The cladding bar's own colour a row below.
        const auto claddingWord = printed.wordBox(0, QStringLiteral("Cladding"));
        QVERIFY(claddingWord.has_value());
        const ProgrammeBarLayout claddingBar = programmeBarLayout(range, cladding, table.chartWidth);
        // Sampled 4 points in from the right end, near 20 March. Today's line crosses this bar on
        // its third day, 11 March, and so stays well away from the sample.
        QVERIFY(closeTo(pixel(chartLeft + claddingBar.segments.first().left + claddingBar.segments.first().width - 4,
                              claddingWord->center().y() - 2),
                        QColor(0xB9, 0x1C, 0x1C)));
    }

    void a1TwoYearsInMonths() {
        QList<ProgrammeTask> tasks;
        for (int quarter = 0; quarter < 8; ++quarter) {
            // Each phase runs to the day before the next one starts: 5 January to 4 April 2026,
            // then 5 April to 4 July, and so on.
            const QDate start = day(2026, 1, 5).addMonths(3 * quarter);
            tasks << printTask(QStringLiteral("q%1").arg(quarter), QStringLiteral("Phase %1").arg(quarter + 1), start,
                               start.addMonths(3).addDays(-1));
        }
        // The eighth phase would end on 4 January 2028 and bring a third calendar year into the
        // range; this cuts it to exactly 24 months.
        tasks.last().endDate = day(2027, 12, 31);
        ProgrammeReportOptions options;
        options.showProgrammeFocus = false;
        options.showTradeKey = false;
        const PrintedProgramme printed =
            printProgramme(options, ProgrammePageOrientation::landscape, ProgrammePageSize::a1, tasks);
        passesQpdfCheck(printed.bytes);
        QCOMPARE(printed.pages(), 1);
        const QString text = printed.text(0);
        QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
        QVERIFY(text.contains(QStringLiteral("Jan 2027")));
        QVERIFY(printed.wordBox(0, QStringLiteral("2026")).has_value());
        // The phases are named "Phase n", so a "Q1" could only come from a timeline drawn in
        // quarters instead of months.
        QVERIFY(!text.contains(QStringLiteral("Q1")));
        QVERIFY(!text.contains(QStringLiteral("Past due")));
        QVERIFY(!text.contains(QStringLiteral("Trade key")));
    }

    void logosPrintAndUnreadableOnesAreRefused() {
        QImage logo(120, 60, QImage::Format_RGB32);
        logo.fill(QColor(0x0E, 0x7C, 0x66));
        QByteArray png;
        // The buffer writes into png, which therefore has to outlive it and holds the encoded file
        // once save() has returned.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(logo.save(&buffer, "PNG"));
        ProgrammeReportOptions options;
        options.companyLogoBytes = png;
        options.clientLogoBytes = png;
        const PrintedProgramme printed =
            printProgramme(options, ProgrammePageOrientation::landscape, ProgrammePageSize::a4, twelveWeekProgramme());
        QCOMPARE(printed.pages(), 3);
        // Each logo is held once, however many pages show it.
        QCOMPARE(printed.bytes.count("/Subtype /Image"), 2);
        // The company logo's box at the header's left: its colour a little inside the panel.
        const QImage page = printed.pdf->page(0)->renderToImage(72, 72);
        QVERIFY(closeTo(page.pixelColor(18 + 8 + 44, 18 + 8 + 25), QColor(0x0E, 0x7C, 0x66)));
        QVERIFY(printed.text(0).contains(QStringLiteral("Page 1 of 3")));

        // The company logo stays valid, so the client logo alone can cause the error. The empty
        // project and task list are no cause either, as an empty programme prints normally.
        options.clientLogoBytes = QByteArray("not an image");
        const ProgrammePdfService service([] { return printedAt; });
        // The expression covers both the call and the wait, so the error counts whether it is
        // thrown at once or carried by the task.
        QVERIFY_THROWS_EXCEPTION(pdfkit::PdfError,
                                 async::waitForTask(service.build(options, ProgrammePageOrientation::landscape,
                                                                  ProgrammePageSize::a4, Project(), {})));
        // An empty logo is no logo.
        options.clientLogoBytes = QByteArray();
        QCOMPARE(printProgramme(options, ProgrammePageOrientation::portrait, ProgrammePageSize::a4, {}).pages(), 1);
    }

    void previewAndShareHandOnTheBuiltDocument() {
        std::optional<PdfPreviewRequest> shown;
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("saved.pdf"));
        QString offered;
        // Stands in for the save dialog: it records the suggested file name and answers with a
        // path in the temporary directory. The coroutine reads its captures through the lambda
        // object, so choose has to live until the tasks that use it have finished.
        const SaveLocationChooser choose = [&](QString, QString fileName) -> QCoro::Task<std::optional<QString>> {
            offered = fileName;
            co_return target;
        };
        // Registered with this object as the key, the same one cleanup() passes to remove it. The
        // callback copies the request into shown and answers false, meaning not printed.
        PdfOutput::registerPreview(
            this,
            [&shown](PdfPreviewRequest request) -> QCoro::Task<std::optional<bool>> {
                shown = request;
                co_return false;
            },
            choose);
        const ProgrammePdfService service([] { return printedAt; });
        const QList<ProgrammeTask> tasks = twelveWeekProgramme();
        // Not printed, yet the bytes come back.
        const QByteArray previewed = async::waitForTask(service.previewProgramme(
            ProgrammeReportOptions(), ProgrammePageOrientation::portrait, ProgrammePageSize::a3, Project(), tasks));
        QVERIFY(previewed.startsWith("%PDF-"));
        QVERIFY(shown.has_value());
        // The preview must get the very bytes the caller gets back, not a second build.
        QCOMPARE(shown->bytes, previewed);
        QCOMPARE(shown->name, QStringLiteral("Pellorin programme"));
        QCOMPARE(shown->format.size, programmePageFormat(ProgrammePageSize::a3).size);
        const QByteArray shared = async::waitForTask(service.shareProgramme(choose, ProgrammeReportOptions(),
                                                                            ProgrammePageOrientation::landscape,
                                                                            ProgrammePageSize::a4, Project(), tasks));
        QCOMPARE(offered, QStringLiteral("pellorin-programme-of-works.pdf"));
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The saved file and the returned bytes must be identical, so the share writes the
        // document it built without altering it.
        QCOMPARE(written.readAll(), shared);
    }

    void hiddenStartRowMovesWeekOne() {
        const QList<ProgrammeTask> tasks{
            printTask("sos", "Start on site", day(2026, 3, 2), day(2026, 3, 2), 100, QStringLiteral("milestone")),
            printTask("works", "Works", day(2026, 3, 16), day(2026, 5, 20), 10)};
        ProgrammeReportOptions options;
        // Fixed print dates keep the chart starting on 2 March in all three prints. Only the
        // numbering of the weeks can then differ when the first row is hidden.
        options.printStartDate = day(2026, 3, 2);
        options.printEndDate = day(2026, 5, 20); // 80 days: weeks
        const PrintedProgramme kept =
            printProgramme(options, ProgrammePageOrientation::landscape, ProgrammePageSize::a3, tasks);
        // With the milestone shown, week one is the week of 2 March and no earlier week exists.
        QVERIFY(kept.wordBox(0, QStringLiteral("W1")).has_value());
        QVERIFY(!kept.wordBox(0, QStringLiteral("W-2")).has_value());
        // The milestone is complete and drops out, which leaves Works, starting 16 March, as the
        // first row. Week one moves there, and the weeks before count back without a zero: 9 March
        // is W-1 and 2 March is W-2.
        options.hideCompletedTasks = true;
        const PrintedProgramme hidden =
            printProgramme(options, ProgrammePageOrientation::landscape, ProgrammePageSize::a3, tasks);
        QVERIFY(!hidden.text(0).contains(QStringLiteral("Start on site")));
        QVERIFY(hidden.wordBox(0, QStringLiteral("W-2")).has_value()); // the week of 2 March
        QVERIFY(hidden.wordBox(0, QStringLiteral("W1")).has_value());  // the week of 16 March
        // A given start on site date takes over from the first visible row. 4 March is in the week
        // of 2 March, so that week is the first again and W-2 disappears, although completed tasks
        // are still hidden.
        options.startOnSiteDate = day(2026, 3, 4);
        const PrintedProgramme given =
            printProgramme(options, ProgrammePageOrientation::landscape, ProgrammePageSize::a3, tasks);
        QVERIFY(!given.wordBox(0, QStringLiteral("W-2")).has_value());
    }

    void longTradeKeyKeepsEveryRowOnThePage() {
        // Forty trades and ten shutdowns fill the first page's key with many lines; the page's 33 rows
        // must all stay on the sheet.
        QList<ProgrammeTask> tasks = twelveWeekProgramme();
        for (int i = 0; i < tasks.size(); ++i) {
            // A trade of its own for every activity gives the key 40 entries where the shared
            // fixture gives two.
            tasks[i].trade = QStringLiteral("Trade %1").arg(i + 1);
        }
        ProgrammeReportOptions options;
        for (int i = 0; i < 10; ++i) {
            // Two days each, a week apart, from 1 June to 4 August. They lie after the last
            // activity, which ends 23 May.
            options.nonWorkingPeriods << ProgrammeNonWorkingPeriod{
                day(2026, 6, 1).addDays(7 * i), day(2026, 6, 2).addDays(7 * i), QStringLiteral("Closed")};
        }
        const PrintedProgramme printed =
            printProgramme(options, ProgrammePageOrientation::portrait, ProgrammePageSize::a4, tasks);
        QCOMPARE(printed.pages(), 2);
        // Text cut off by the page's clip is not read back.
        QVERIFY(printed.text(0).contains(QStringLiteral("Activity 33 ")));
        QVERIFY(printed.text(1).contains(QStringLiteral("Activity 40 ")));
    }

    void emptyProgrammeIsOnePage() {
        const PrintedProgramme printed =
            printProgramme(ProgrammeReportOptions(), ProgrammePageOrientation::landscape, ProgrammePageSize::a3, {});
        QCOMPARE(printed.pages(), 1);
        const QString text = printed.text(0);
        QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
        QVERIFY(text.contains(QStringLiteral("Nothing overdue")));
        // With no tasks there is nothing to work a variance out from, and the strip must still
        // print a plain zero.
        QVERIFY(text.contains(QStringLiteral("+0% variance")));
    }
};

} // namespace

// The Q_OBJECT class is defined in this source file and not in a header, so its moc output has to
// be included here, after the class.
PELLORIN_TEST_MAIN(TestProgrammePrintPdf)
#include "test_programme_print_pdf.moc"
