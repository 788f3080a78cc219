// The master programme, weekly resource plan and Team Plan PDFs read back from their bytes: pages and
// what each holds, the texts printed from data, and on rendered pages the colours that carry a
// meaning. Every document also passes qpdf's structural check.

#include "async/wait_for.h"
#include "core/pdf/pdf_output.h"
#include "core/theme/master_programme_pdf_palette.h"
#include "features/master_programme/data/print/master_programme_pdf_gantt.h"
#include "model/programme/data/print/company_planning_pdf_service.h"
#include "model/programme/domain/master_programme_labels.h"

#include "pdf_readback.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <poppler-qt6.h>

#include <memory>

using namespace pellorin;
using namespace pellorin::master_programme;
using pellorin::testing::day;
using pellorin::testing::pdfPageTexts;
using pellorin::testing::qpdfAccepts;

namespace {

namespace pal = masterprogrammepdfpalette;

// Differs from the window's start on purpose, so a date that falls back to the print date can be
// told from one taken from the window.
const QDate printedOn = day(2026, 3, 11);
// A Monday. Twelve weeks from here are 84 days, so the last day of the window is 24 May 2026.
const QDate printWindowStart = day(2026, 3, 2);

// One PDF in three forms: its raw bytes, the parsed document for positions and colours, and the
// text of each page. Pages count from 0 here, while the printed "Page 1 of 2" counts from 1. The
// unique_ptr makes it movable but not copyable.
struct ReadPdf {
    QByteArray bytes;
    std::unique_ptr<Poppler::Document> pdf;
    QStringList texts;

    int pages() const { return texts.size(); }
    // Every box of the exact word on a page, top to bottom as printed.
    QList<QRectF> boxes(int page, const QString &word) const {
        QList<QRectF> found;
        for (const auto &box : pdf->page(page)->textList()) {
            if (box->text() == word) {
                found.append(box->boundingBox());
            }
        }
        return found;
    }
    // Whether a pixel of the colour lies on the vertical line at x between y0 and y1 (points).
    bool colourOnLine(int page, qreal x, qreal y0, qreal y1, QRgb colour) const {
        constexpr qreal scale = 4;
        const QImage image = pdf->page(page)->renderToImage(72 * scale, 72 * scale);
        for (qreal y = std::min(y0, y1); y <= std::max(y0, y1); y += 1 / scale) {
            const QColor pixel = image.pixelColor(int(x * scale), int(y * scale));
            const QColor wanted = QColor::fromRgb(colour);
            // The differences of the three channels are added up, so small shifts from smoothing
            // are accepted: 8 + 8 + 7 = 23 matches and 8 + 8 + 8 = 24 does not. Colours a test has
            // to tell apart must differ by more than this.
            if (std::abs(pixel.red() - wanted.red()) + std::abs(pixel.green() - wanted.green()) +
                    std::abs(pixel.blue() - wanted.blue()) <
                24) {
                return true;
            }
        }
        return false;
    }
};

ReadPdf readPdf(QByteArray bytes) {
    ReadPdf read;
    // The parameter is empty after this move, so both parsers below read from the stored bytes.
    read.bytes = std::move(bytes);
    read.pdf = Poppler::Document::loadFromData(read.bytes);
    read.texts = pdfPageTexts(read.bytes);
    return read;
}

const MasterProgrammePdfService service(printedOn);

// The default dates lie inside the print window, so the row gets a bar. Progress and cover are
// left unset for the tests that need them.
MasterProgrammePdfRow programmeRow(const QString &name, QDate from = day(2026, 3, 9), QDate to = day(2026, 4, 10)) {
    MasterProgrammePdfRow row;
    row.projectName = name;
    row.jobNumber = QStringLiteral("J-1");
    row.poStatus = QStringLiteral("PO Received");
    row.accountManager = QStringLiteral("Alma");
    row.projectManager = QStringLiteral("Pete");
    row.quantitySurveyor = QStringLiteral("Quinn");
    row.startDate = from;
    row.completionDate = to;
    return row;
}

// Builds without a logo and waits for the task to finish, so a test can read the result on its
// next line.
ReadPdf masterProgramme(const QList<MasterProgrammePdfRow> &rows, const QStringList &columns = {}) {
    return readPdf(async::waitForTask(
        service.buildMasterProgramme(std::nullopt, QStringLiteral("Acme Build"), columns, rows, printWindowStart)));
}

// Counts from 1 and pads to two digits, so up to 99 no name is the start of another: "Row 01" is
// not found inside "Row 10", as "Row 1" would be. A count of 0 gives an empty list.
QStringList numbered(const QString &prefix, int count) {
    QStringList names;
    for (int i = 1; i <= count; ++i) {
        names << prefix + QString::number(i).rightJustified(2, u'0');
    }
    return names;
}

// The Gantt's width read back from the header: twelve week labels W/12 apart.
qreal ganttWidthOn(const ReadPdf &read, int page) {
    const QList<QRectF> actual = read.boxes(page, QStringLiteral("Actual"));
    QList<QRectF> labels; // "02 Mar" and "09 Mar" on the header row (on one line or two)
    for (const QRectF &box : read.boxes(page, QStringLiteral("Mar"))) {
        // "Mar" is also printed in the window's dates above the table. Only boxes within 8 points
        // of the height of the "Actual" heading count as week labels.
        if (!actual.isEmpty() && qAbs(box.center().y() - actual.first().center().y()) < 8) {
            labels.append(box);
        }
    }
    if (labels.size() < 2) {
        return -1;
    }
    return (labels.at(1).center().x() - labels.at(0).center().x()) * 12;
}

// The label is set apart from the number of projects, so a caller has to keep the two in step. The
// projects are named from "Project 0" upwards.
ResourcePlanPdfCell planCell(const QString &label, int projects, bool onLeave = false, bool clash = false,
                             QStringList cover = {}) {
    ResourcePlanPdfCell cell;
    cell.label = label;
    for (int i = 0; i < projects; ++i) {
        cell.projectNames << QStringLiteral("Project %1").arg(i);
    }
    cell.onLeave = onLeave;
    cell.clash = clash;
    cell.coverNames = cover;
    return cell;
}

// The first days of the weeks, from 2 March to 18 May; the last week runs to 24 May.
QList<QDate> twelveWeeks() {
    QList<QDate> weeks;
    for (int i = 0; i < 12; ++i) {
        weeks << printWindowStart.addDays(7 * i);
    }
    return weeks;
}

ReadPdf resourcePlan(const QList<ResourcePlanPdfRow> &rows, const QList<QDate> &weeks = twelveWeeks()) {
    return readPdf(async::waitForTask(service.buildWeeklyResourcePlan(std::nullopt, QStringLiteral("Acme Build"),
                                                                      QStringLiteral("Site Managers"), rows, weeks)));
}

// Days are numbered from Monday as 1, so Wednesday is 3 and Saturday 6. The counts are keyed by
// the same numbers: {{2, 2}} gives Tuesday a count of two.
TeamSheetPdfOperative operative(const QString &name, TeamSheetDaySet days, TeamSheetDaySet nights = {},
                                QMap<int, int> counts = {}) {
    return TeamSheetPdfOperative{name, QStringLiteral("Joiner"), days, nights, counts};
}

TeamSheetPdfProject teamProject(const QString &name, QList<TeamSheetPdfOperative> operatives = {}) {
    TeamSheetPdfProject project;
    project.projectName = name;
    project.jobNumber = QStringLiteral("J-9");
    project.operatives = std::move(operatives);
    return project;
}

// A project whose people all work weekday days, named from the prefix. The number of people sets
// the height of the card, which the page break tests depend on.
TeamSheetPdfProject crew(const QString &name, const QString &prefix, int people) {
    QList<TeamSheetPdfOperative> operatives;
    for (const QString &person : numbered(prefix, people)) {
        operatives << operative(person, TeamSheetDaySet::weekdays());
    }
    return teamProject(name, operatives);
}

TeamSheetPdfDocument teamPlanOf(QList<TeamSheetPdfProject> projects, QList<TeamSheetPdfUnplaced> unplaced = {}) {
    TeamSheetPdfDocument document;
    document.companyName = QStringLiteral("Acme Build");
    document.projects = std::move(projects);
    // Written with an en dash, while the test for an empty week expects a plain hyphen in the
    // print, so the hours also show that the text is cleaned.
    document.dayHours = QStringLiteral("07:30–17:00");
    document.nightHours = QStringLiteral("20:00–06:00");
    document.unplaced = std::move(unplaced);
    document.weekStart = printWindowStart;
    return document;
}

ReadPdf teamPlan(const TeamSheetPdfDocument &document) {
    return readPdf(async::waitForTask(service.buildTeamSheet(document)));
}

// Monday is left to place by default, which gives the person the status "To place". Pass an empty
// set for someone with no day to place.
TeamSheetPdfUnplaced unplacedPerson(const QString &name, TeamSheetDaySet toPlace = {1}) {
    TeamSheetPdfUnplaced person;
    person.name = name;
    person.daysToPlace = toPlace;
    return person;
}

// The page (from 0) whose text holds the word, or -1.
int pageHolding(const ReadPdf &read, const QString &text) {
    for (int page = 0; page < read.pages(); ++page) {
        if (read.texts.at(page).contains(text)) {
            return page;
        }
    }
    return -1;
}

} // namespace

class TestMasterProgrammePdfs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this after each test function and each of its data rows, even when a check has
    // failed and returned early. The preview handler holds a reference to a local variable of its
    // test, so it must not stay registered after that test.
    void cleanup() { PdfOutput::unregisterPreview(this); }

    // Pages come row group by row group, each with every group of up to four resource columns; the
    // Gantt takes the width the columns leave.
    void masterPagesFollowRowAndColumnGroups_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QStringList>("firstRowOfPage");
        QTest::addColumn<QStringList>("suffixes");
        QTest::addColumn<QList<qreal>>("ganttWidths");
        // With no rows and no columns there is still one page, with the Gantt at its width of 258
        // points.
        QTest::newRow("nothing") << 0 << 0 << QStringList{QString()} << QStringList{QString()} << QList<qreal>{258};
        QTest::newRow("four columns, one group")
            << 3 << 4 << QStringList{QStringLiteral("Row 01")} << QStringList{QString()} << QList<qreal>{127};
        // The 23 rows fall into groups of 10, 10 and 3, and the five columns into groups of 4 and
        // 1, which gives 3 x 2 = 6 pages. The Gantt's width alternates with the column group: 127
        // points beside four columns and 262 beside one.
        QTest::newRow("23 rows, five columns")
            << 23 << 5 << QStringList{QStringLiteral("Row 01"), QStringLiteral("Row 01"), QStringLiteral("Row 11"),
                                      QStringLiteral("Row 11"), QStringLiteral("Row 21"), QStringLiteral("Row 21")}
            << QStringList{QStringLiteral("1 of 2"), QStringLiteral("2 of 2"), QStringLiteral("1 of 2"),
                           QStringLiteral("2 of 2"), QStringLiteral("1 of 2"), QStringLiteral("2 of 2")}
            << QList<qreal>{127, 262, 127, 262, 127, 262};
    }
    void masterPagesFollowRowAndColumnGroups() {
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(QStringList, firstRowOfPage);
        QFETCH(QStringList, suffixes);
        QFETCH(QList<qreal>, ganttWidths);
        QList<MasterProgrammePdfRow> input;
        for (const QString &name : numbered(QStringLiteral("Row "), rows)) {
            // Dates whose printed days are none of the week labels'.
            input << programmeRow(name, day(2025, 1, 1), day(2026, 12, 28));
        }
        const ReadPdf read = masterProgramme(input, numbered(QStringLiteral("Col "), columns));
        QVERIFY(qpdfAccepts(read.bytes));
        QCOMPARE(read.pages(), firstRowOfPage.size());
        for (int page = 0; page < read.pages(); ++page) {
            const QString &text = read.texts.at(page);
            QVERIFY2(text.contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(read.pages())), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("12-week company programme | 02 Mar 2026 - 24 May 2026")));
            QVERIFY(text.contains(QStringLiteral("Produced with Pellorin")));
            const QString suffix = suffixes.at(page);
            // The suffix is printed only when the columns need more than one group; four columns
            // fit in one and get none.
            QCOMPARE(text.contains(QStringLiteral("Resource columns")), !suffix.isEmpty());
            if (!suffix.isEmpty()) {
                QVERIFY(text.contains(QStringLiteral("Resource columns ") + suffix));
            }
            if (!firstRowOfPage.at(page).isEmpty()) {
                QVERIFY(text.contains(firstRowOfPage.at(page)));
                // The name itself begins with "Row", so the two positions are equal when it is the
                // first row on the page. Any row printed before it would make the second position
                // smaller and fail the check.
                QVERIFY(text.indexOf(firstRowOfPage.at(page)) < text.indexOf(QStringLiteral("Row"), 0) + 1);
            } else {
                QVERIFY(!text.contains(QStringLiteral("Job no.")));
            }
            // The measured width may be off by less than a point. A header without readable week
            // labels gives -1 and fails here too.
            QVERIFY2(std::abs(ganttWidthOn(read, page) - ganttWidths.at(page)) < 1,
                     qPrintable(QString::number(ganttWidthOn(read, page))));
            const QSizeF size = read.pdf->page(page)->pageSizeF();
            // A4 landscape in points.
            QVERIFY(std::abs(size.width() - 841.89) < 0.5 && std::abs(size.height() - 595.28) < 0.5);
        }
        if (rows == 23) {
            // Rows 1-10 only on the first row group's pages, the last three only on the last pair.
            QVERIFY(read.texts.at(1).contains(QStringLiteral("Row 10")) && !read.texts.at(1).contains("Row 11"));
            QVERIFY(read.texts.at(5).contains(QStringLiteral("Row 23")) && !read.texts.at(4).contains("Row 20"));
            QVERIFY(read.texts.at(0).contains(QStringLiteral("Col 04")) && !read.texts.at(0).contains("Col 05"));
            QVERIFY(read.texts.at(1).contains(QStringLiteral("Col 05")) && !read.texts.at(1).contains("Col 01"));
        }
    }

    // The bar of a row's visible span, its minimum width and its cover segments.
    void ganttBarGeometry_data() {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("hasBar");
        QTest::addColumn<qreal>("left");
        QTest::addColumn<qreal>("width");
        // The 258 points are shared by the 84 days of the window, about 3.07 points a day.
        const qreal dayWidth = 258.0 / 84;
        // Both ends lie outside the window, so the bar is cut to its edges.
        QTest::newRow("across the whole window") << day(2026, 1, 1) << day(2026, 12, 1) << true << 0.0 << 258.0;
        // 1 April is 30 days after 2 March, so the bar starts at about 92.1 points. One day would
        // be 3.07 points wide and is widened to the minimum of 4.
        QTest::newRow("one day in the middle") << day(2026, 4, 1) << day(2026, 4, 1) << true << 30 * dayWidth << 4.0;
        // The finish day counts as worked: 9 to 22 March is 14 days, not 13, and the bar starts 7
        // days into the window.
        QTest::newRow("two weeks") << day(2026, 3, 9) << day(2026, 3, 22) << true << 7 * dayWidth << 14 * dayWidth;
        // The last day leaves under 4 points: the bar takes what is left and is not shifted.
        QTest::newRow("the window's last day")
            << day(2026, 5, 24) << day(2026, 6, 30) << true << 83 * dayWidth << dayWidth;
        // This row and the next miss the window by one day, ending on 1 March and starting on 25
        // May. They have no bar at all, so their left and width are not compared.
        QTest::newRow("entirely before") << day(2025, 1, 1) << day(2026, 3, 1) << false << 0.0 << 0.0;
        QTest::newRow("entirely after") << day(2026, 5, 25) << day(2026, 6, 1) << false << 0.0 << 0.0;
    }
    void ganttBarGeometry() {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, hasBar);
        QFETCH(qreal, left);
        QFETCH(qreal, width);
        const std::optional<GanttBar> bar =
            ganttBar(programmeRow(QStringLiteral("A"), from, to), printWindowStart, 258);
        QCOMPARE(bar.has_value(), hasBar);
        if (bar) {
            QVERIFY(qAbs(bar->left - left) < 0.001);
            QVERIFY(qAbs(bar->width - width) < 0.001);
            // The minimum width must not push a bar past the right edge of the Gantt.
            QVERIFY(bar->left + bar->width <= 258 + 0.001);
        }
    }

    // With a width of 84 points each day is one point, so the expected numbers can be read as
    // days. The bar covers 9 to 22 March: it starts at 7 and is 14 wide.
    void ganttCoverSegmentsAreClippedToTheBar() {
        MasterProgrammePdfRow row = programmeRow(QStringLiteral("A"), day(2026, 3, 9), day(2026, 3, 22));
        row.coverPeriods = {{QStringLiteral("Early"), day(2026, 1, 1), day(2026, 3, 15)},
                            {QStringLiteral("Gone"), day(2026, 4, 1), day(2026, 4, 30)},
                            {QStringLiteral("Blip"), day(2026, 3, 20), day(2026, 3, 20)}};
        const GanttBar bar = *ganttBar(row, printWindowStart, 84);
        // "Gone" starts after the bar ends, so it is dropped rather than kept with no width.
        QCOMPARE(bar.segments.size(), 2);
        // Segment positions count from the bar's own left edge. "Early" began in January but is
        // cut to the bar's start, and 9 to 15 March makes 7 days.
        QCOMPARE(bar.segments.at(0), (GanttSegment{0, 7, QStringLiteral("Early")}));
        // 20 March is 11 days after the bar's start. Its single day would be 1 point wide and is
        // drawn at the minimum of 2.
        QCOMPARE(bar.segments.at(1), (GanttSegment{11, 2, QStringLiteral("Blip")}));
        // The label keeps 3 points clear of the bar on both sides: 7 + 3 = 10 for its left and 14
        // - 6 = 8 for its width.
        QCOMPARE(bar.labelBox(), QRectF(10, 5, 8, 17));
    }

    // The bar's outline says how the project stands against plan, read from the rendered page.
    void masterBarOutlinesShowProgress() {
        MasterProgrammePdfRow behind = programmeRow(QStringLiteral("Behindrow"));
        behind.plannedPercent = 40;
        behind.actualPercent = 35;
        MasterProgrammePdfRow level = programmeRow(QStringLiteral("Levelrow"));
        level.plannedPercent = 40;
        level.actualPercent = 40;
        // Has a planned figure but no actual one, which must show as "-" and take its own outline
        // instead of counting as behind.
        MasterProgrammePdfRow unknown = programmeRow(QStringLiteral("Unknownrow"));
        unknown.plannedPercent = 40;
        const ReadPdf read = masterProgramme({behind, level, unknown});
        QVERIFY(read.texts.at(0).contains(QStringLiteral("40% 35%")));
        QVERIFY(read.texts.at(0).contains(QStringLiteral("40% -")));
        const struct {
            const char *label;
            QRgb outline;
        } cases[] = {{"Behindrow", pal::behind}, {"Levelrow", pal::onPlan}, {"Unknownrow", pal::noProgress}};
        for (const auto &c : cases) {
            // The second box of the name is its label in the bar; the outline runs above it.
            const QList<QRectF> boxes = read.boxes(0, QString::fromLatin1(c.label));
            QCOMPARE(boxes.size(), 2);
            const QRectF label = boxes.at(1);
            // Each bar is checked against all three colours, and only its own may be found. This
            // also catches an outline that matches simply because the colour comparison is too
            // loose.
            for (QRgb outline : {pal::behind, pal::onPlan, pal::noProgress}) {
                QCOMPARE(
                    read.colourOnLine(0, label.center().x(), label.center().y() - 12, label.center().y() - 6, outline),
                    outline == c.outline);
            }
        }
    }

    // Texts from data are cleaned and blanks say "Not assigned"; the cover dates box appears only for
    // a page with split cover, and the key holds every manager once, trimmed.
    void masterTextsKeyAndCoverBox_data() {
        QTest::addColumn<QList<MasterProgrammePdfPeriod>>("periods");
        QTest::addColumn<bool>("coverBox");
        QTest::addColumn<QStringList>("shown");
        const MasterProgrammePdfPeriod sam{QStringLiteral("Sam Cole"), day(2026, 3, 9), day(2026, 3, 20)};
        const MasterProgrammePdfPeriod samAgain{QStringLiteral("Sam Cole"), day(2026, 3, 30), day(2026, 4, 3)};
        const MasterProgrammePdfPeriod lowerSam{QStringLiteral("sam cole "), day(2026, 3, 23), day(2026, 3, 27)};
        QTest::newRow("no cover") << QList<MasterProgrammePdfPeriod>{} << false
                                  << QStringList{QStringLiteral("No Site Managers allocated")};
        // A single period puts the manager in the key, but it is not split cover, so there is no
        // dates box.
        QTest::newRow("one period") << QList<MasterProgrammePdfPeriod>{sam} << false
                                    << QStringList{QStringLiteral("KEY Sam Cole")};
        QTest::newRow("two periods of one manager") << QList<MasterProgrammePdfPeriod>{sam, samAgain} << true
                                                    << QStringList{QStringLiteral("Sam Cole: 09 Mar 26 - 20 Mar 26"),
                                                                   QStringLiteral("Sam Cole: 30 Mar 26 - 03 Apr 26")};
        // The key keeps both spellings as separate names and trims the second. "SITE" is the first
        // word of the cover dates box that follows, so the text also proves that the key ends
        // there.
        QTest::newRow("names differing in case and a space")
            << QList<MasterProgrammePdfPeriod>{sam, lowerSam} << true
            << QStringList{QStringLiteral("KEY Sam Cole sam cole SITE")};
    }
    void masterTextsKeyAndCoverBox() {
        QFETCH(QList<MasterProgrammePdfPeriod>, periods);
        QFETCH(bool, coverBox);
        QFETCH(QStringList, shown);
        // The curved apostrophe and the en dash must be printed as their plain forms.
        MasterProgrammePdfRow row = programmeRow(QStringLiteral("O’Neil – Phase 2"));
        // A job number of spaces only must be treated like an empty one.
        row.jobNumber = QStringLiteral("  ");
        row.poStatus = QString();
        row.coverPeriods = periods;
        const ReadPdf read = masterProgramme({row, programmeRow(QStringLiteral("Plain"))});
        const QString &text = read.texts.at(0);
        // The name's first line, then the empty PO status; the blank job number under the name.
        QVERIFY2(QRegularExpression(QStringLiteral("O'Neil - Phase 2 .*Not assigned Alma")).match(text).hasMatch(),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("O'Neil - Phase 2 Job no. Not assigned")));
        QCOMPARE(text.contains(QStringLiteral("SITE MANAGER COVER DATES")), coverBox);
        for (const QString &expected : shown) {
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in ") + text));
        }
        // Colours ignore case and outer spaces, so the two spellings listed separately in the key
        // still share one colour.
        QCOMPARE(siteManagerGanttColor(QStringLiteral("Sam Cole")), siteManagerGanttColor(QStringLiteral("sam cole ")));
    }

    // The master programme and the Team Plan are offered for saving under their dated names.
    void previewsSaveUnderTheirDatedNames() {
        QTemporaryDir dir;
        QStringList offered;
        // The chooser refers to locals of this test, which holds because both previews are waited
        // for before the test returns. The title is recorded with the name so that one comparison
        // covers both, in the order of the calls.
        const SaveLocationChooser choose = [&](QString title, QString fileName) -> QCoro::Task<std::optional<QString>> {
            offered << title + u':' + fileName;
            co_return dir.filePath(fileName);
        };
        const QByteArray master = async::waitForTask(service.previewMasterProgramme(
            choose, std::nullopt, QStringLiteral("Acme"), {}, {programmeRow(QStringLiteral("A"))}, printWindowStart));
        const std::optional<QByteArray> team = async::waitForTask(service.previewTeamSheet(choose, teamPlanOf({})));
        QCOMPARE(offered, (QStringList{QStringLiteral("Save PDF:master-programme-2026-03-02.pdf"),
                                       QStringLiteral("Save PDF:team-plan-2026-03-02.pdf")}));
        QFile saved(dir.filePath(QStringLiteral("master-programme-2026-03-02.pdf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The file must hold the very bytes the call returned, not a second build.
        QCOMPARE(saved.readAll(), master);
        QVERIFY(team && team->startsWith("%PDF-"));
    }

    // A logo that is not an image fails the build with a message the caller shows.
    void anUnreadableLogoFailsTheBuild() {
        // Stays false both when nothing is thrown and when the message does not mention the logo,
        // so the single check at the end covers both cases.
        bool failed = false;
        try {
            async::waitForTask(service.buildMasterProgramme(QByteArray("not an image"), QStringLiteral("Acme"), {}, {},
                                                            printWindowStart));
        } catch (const pdfkit::PdfError &error) {
            failed = error.message().contains(QStringLiteral("logo"));
        }
        QVERIFY(failed);
    }

    void resourcePlanPagesOfElevenPeople_data() {
        QTest::addColumn<int>("people");
        QTest::addColumn<QList<int>>("perPage");
        // Nobody to show still gives one page, with its title and header.
        QTest::newRow("nobody") << 0 << QList<int>{0};
        QTest::newRow("eleven") << 11 << QList<int>{11};
        QTest::newRow("twelve") << 12 << QList<int>{11, 1};
    }
    void resourcePlanPagesOfElevenPeople() {
        QFETCH(int, people);
        QFETCH(QList<int>, perPage);
        QList<ResourcePlanPdfRow> rows;
        for (const QString &name : numbered(QStringLiteral("Person "), people)) {
            // Each person gets twelve free cells, one for each week of the default window.
            rows << ResourcePlanPdfRow{name, QList<ResourcePlanPdfCell>(12, planCell(QStringLiteral("0"), 0))};
        }
        const ReadPdf read = resourcePlan(rows);
        QVERIFY(qpdfAccepts(read.bytes));
        QCOMPARE(read.pages(), perPage.size());
        for (int page = 0; page < read.pages(); ++page) {
            const QString &text = read.texts.at(page);
            QVERIFY(text.contains(QStringLiteral("Weekly Resource Plan - Site Managers")));
            QVERIFY(text.contains(QStringLiteral("02 Mar 2026 - 24 May 2026")));
            QVERIFY(text.contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(read.pages())));
            QVERIFY(text.contains(QStringLiteral("Person / weekly workload 02 Mar 09 Mar")));
            // The table's heading also contains "Person ", so one is taken off: a page with eleven
            // people has twelve matches.
            QCOMPARE(text.count(QStringLiteral("Person ")) - 1, perPage.at(page));
        }
    }

    void resourcePlanWithoutWeeksShowsToday() {
        // Without weeks both ends of the printed range fall back to the print date, 11 March. The
        // blank name is printed as "Not assigned" directly after the heading, with no week labels
        // between them.
        const ReadPdf read = resourcePlan({ResourcePlanPdfRow{QStringLiteral("  "), {}}}, {});
        QCOMPARE(read.pages(), 1);
        QVERIFY(read.texts.at(0).contains(QStringLiteral("11 Mar 2026 - 11 Mar 2026")));
        QVERIFY(read.texts.at(0).contains(QStringLiteral("Person / weekly workload Not assigned")));
        QVERIFY(!read.texts.at(0).contains(QStringLiteral("02 Mar")));
    }

    // A week's cell says its state by its ground, and on leave who covers.
    void resourcePlanWeekCells_data() {
        QTest::addColumn<ResourcePlanPdfCell>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("ground");
        // Outside leave the ground follows the number of projects: none, one, or several.
        QTest::newRow("free") << planCell(QStringLiteral("0"), 0) << QStringLiteral("0") << uint(pal::freeCell);
        QTest::newRow("one project") << planCell(QStringLiteral("1"), 1) << QStringLiteral("1")
                                     << uint(pal::singleCell);
        QTest::newRow("three projects") << planCell(QStringLiteral("3"), 3) << QStringLiteral("3")
                                        << uint(pal::severalCell);
        QTest::newRow("leave with cover")
            << planCell(QStringLiteral("AL"), 0, true, false, {QStringLiteral("Ann"), QStringLiteral("Bob")})
            << QStringLiteral("Cover: Ann, Bob") << uint(pal::leave);
        QTest::newRow("leave without cover")
            << planCell(QStringLiteral("AL"), 0, true) << QStringLiteral("AL - no cover") << uint(pal::leave);
        // The clash ground wins over both the leave ground and the one for several projects. The
        // label's "!" is not printed.
        QTest::newRow("clash on leave") << planCell(QStringLiteral("AL!"), 2, true, true)
                                        << QStringLiteral("AL - no cover") << uint(pal::clash);
    }
    void resourcePlanWeekCells() {
        QFETCH(ResourcePlanPdfCell, cell);
        QFETCH(QString, text);
        QFETCH(uint, ground);
        // One person and one week leave a single cell to find.
        const ReadPdf read = resourcePlan({ResourcePlanPdfRow{QStringLiteral("Pat"), {cell}}}, {printWindowStart});
        QVERIFY2(read.texts.at(0).contains(text), qPrintable(read.texts.at(0)));
        // Boxes hold single words, so the cell is found by its first word: "Cover: Ann, Bob" is
        // looked up as "Cover:". The same word can stand elsewhere on the page, so the last match
        // is taken.
        const QRectF first = read.boxes(0, text.section(u' ', 0, 0)).last();
        if (!cell.coverNames.isEmpty()) {
            // "AL" on a line of its own above the cover.
            QVERIFY(read.boxes(0, QStringLiteral("AL")).last().bottom() <= first.top() + 0.5);
        }
        // Looks 3 to 6 points above the word, where the cell's ground shows clear of its letters.
        QVERIFY(read.colourOnLine(0, first.center().x(), first.top() - 6, first.top() - 3, ground));
    }

    void resourcePlanOpensInTheReview() {
        QByteArray shown;
        // Receives the preview request in place of a window and keeps its bytes. It answers false,
        // and the call must still return the document.
        PdfOutput::registerPreview(this, [&shown](PdfPreviewRequest request) -> QCoro::Task<std::optional<bool>> {
            shown = request.bytes;
            co_return false;
        });
        const QByteArray bytes = async::waitForTask(service.previewWeeklyResourcePlan(
            std::nullopt, QStringLiteral("Acme"), QStringLiteral("Managers"), {}, twelveWeeks()));
        QVERIFY(bytes.startsWith("%PDF-"));
        QCOMPARE(shown, bytes);
    }

    void teamPlanWithNothingScheduled() {
        const ReadPdf read = teamPlan(teamPlanOf({}));
        QVERIFY(qpdfAccepts(read.bytes));
        QCOMPARE(read.pages(), 1);
        const QString &text = read.texts.at(0);
        QVERIFY2(text.contains(QStringLiteral("Weekly labour, shifts and availability | 02 Mar - 08 Mar 2026")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("PROJECT ALLOCATIONS No sites scheduled this week")));
        QVERIFY(text.contains(QStringLiteral("No live projects fall within this week.")));
        QVERIFY(text.contains(QStringLiteral("D 07:30-17:00")) && text.contains(QStringLiteral("N 20:00-06:00")));
        // The five figures of the summary are all zero. Only whole words match, so the zeros
        // inside hours and dates do not count.
        QCOMPARE(read.boxes(0, QStringLiteral("0")).size(), 5);
        const QSizeF size = read.pdf->page(0)->pageSizeF();
        // A4 portrait, unlike the landscape master programme.
        QVERIFY(std::abs(size.width() - 595.28) < 0.5 && std::abs(size.height() - 841.89) < 0.5);
    }

    void teamPlanCardsShowShiftsAndTotals() {
        // The same man on two sites on Tuesday, by day on one and by night on the other. The
        // second spelling differs in case and has a trailing space, and must still count as the
        // same person.
        TeamSheetPdfOperative twice = operative(QStringLiteral("Tom Split"), {1, 2}, {}, {{2, 2}});
        TeamSheetPdfOperative twiceAtNight = operative(QStringLiteral("tom split "), {2}, {2}, {{2, 2}});
        const TeamSheetPdfDocument document = teamPlanOf(
            {teamProject(QStringLiteral("Alpha"),
                         {twice,
                          operative(QStringLiteral("Nina"), TeamSheetDaySet::weekdays(), TeamSheetDaySet::weekdays()),
                          operative(QStringLiteral("Mia"), TeamSheetDaySet::weekdays(), {1})}),
             teamProject(QStringLiteral("Beta"), {twiceAtNight}), teamProject(QStringLiteral("Gamma"))});
        const ReadPdf read = teamPlan(document);
        const QString &text = read.texts.at(0);
        QVERIFY2(text.contains(QStringLiteral("3 sites scheduled")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Tom Split Days")));
        QVERIFY(text.contains(QStringLiteral("Nina Nights")));
        // "Days / nights" takes two lines of its narrow column.
        QVERIFY2(QRegularExpression(QStringLiteral("Days / Joiner Mia .* nights")).match(text).hasMatch(),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("SP D2")) && text.contains(QStringLiteral("SP N2")));
        QVERIFY(text.contains(QStringLiteral("0 people")) && text.contains(QStringLiteral("No operatives allocated")));
        // Gamma's card is the second row's left one: below Alpha's and level with nothing.
        QVERIFY(read.boxes(0, QStringLiteral("Gamma")).first().top() >
                read.boxes(0, QStringLiteral("Beta")).first().top());
        QCOMPARE(qAbs(read.boxes(0, QStringLiteral("Gamma")).first().left() -
                      read.boxes(0, QStringLiteral("Alpha")).first().left()) < 1,
                 true);
        // Tom counts once among the people (3 distinct), his days on both cards among the shifts
        // (2 + 1 + 5 + 5) and the nights (1 + 5 + 1); the values follow their captions in order.
        QVERIFY2(
            text.contains(QStringLiteral("LIVE SITES PEOPLE DEPLOYED SHIFTS PLANNED NIGHT SHIFTS REQUIRING REVIEW")),
            qPrintable(text));
        // The spaces around the figures keep the first and last from matching part of a longer
        // number.
        QVERIFY(text.contains(QStringLiteral(" 3 3 13 7 0 ")));
    }

    // A pair starts a new page unless its estimated height is left; one no page can hold runs on.
    void teamPlanKeepsPairsTogether_data() {
        QTest::addColumn<int>("secondPeople");
        QTest::addColumn<int>("secondPage");
        // The second column is the expected page, counted from 0.
        QTest::newRow("small pair stays") << 4 << 0;
        QTest::newRow("20 people need 299 points") << 20 << 1;
    }
    void teamPlanKeepsPairsTogether() {
        QFETCH(int, secondPeople);
        QFETCH(int, secondPage);
        // Cards are placed two by two in the order given, First with Second and Third with Fourth.
        // The 26 people in First use up most of the first page. Fourth has one person and would
        // fit alone, so finding it on Third's page shows that the pair moved as one.
        const ReadPdf read = teamPlan(teamPlanOf({crew(QStringLiteral("First"), QStringLiteral("A"), 26),
                                                  crew(QStringLiteral("Second"), QStringLiteral("B"), 2),
                                                  crew(QStringLiteral("Third"), QStringLiteral("C"), secondPeople),
                                                  crew(QStringLiteral("Fourth"), QStringLiteral("D"), 1)}));
        QCOMPARE(pageHolding(read, QStringLiteral("Third")), secondPage);
        QCOMPARE(pageHolding(read, QStringLiteral("Fourth")), secondPage);
    }

    void teamPlanLongCardRunsOverPages_data() {
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("pages");
        // The first page holds only the summary and a full page takes 49 people, so 60 run on as
        // 49 + 11 over two more pages.
        QTest::newRow("60 people") << 60 << 3;
        // Three people past a full page are enough to need a third page.
        QTest::newRow("52 people") << 52 << 3;
        // A card that fills its page exactly leaves no empty page after it.
        QTest::newRow("49 people, a page's worth") << 49 << 2;
    }
    void teamPlanLongCardRunsOverPages() {
        QFETCH(int, people);
        QFETCH(int, pages);
        const ReadPdf read = teamPlan(teamPlanOf({crew(QStringLiteral("Big"), QStringLiteral("P"), people)}));
        QCOMPARE(read.pages(), pages);
        const QString all = read.texts.join(u' ');
        for (const QString &name : numbered(QStringLiteral("P"), people)) {
            // Nobody may be lost or printed twice where the card breaks.
            QVERIFY2(all.count(name + u' ') == 1, qPrintable(name));
        }
        // None of these cards fits below the summary: each starts on a fresh page.
        QVERIFY(!read.texts.at(0).contains(QStringLiteral("P01")));
        for (int page = 0; page < read.pages(); ++page) {
            QVERIFY(read.texts.at(page).contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(read.pages())));
            // The column headings must be repeated on each page the card runs over, not just where
            // it starts.
            QVERIFY2(page == 0 || read.texts.at(page).contains(QStringLiteral("Job / trade Name Pattern Mon")),
                     qPrintable(read.texts.at(page)));
            const QRectF pageBox = read.boxes(page, QStringLiteral("Page")).first();
            // The page number stands in the right half of the page.
            QVERIFY(pageBox.left() > 595.28 / 2);
        }
    }

    void teamPlanAvailabilitySection_data() {
        QTest::addColumn<int>("people");
        QTest::addColumn<QString>("note");
        // One person takes the singular wording in the section's note.
        QTest::newRow("one") << 1 << QStringLiteral("1 person requiring review");
        QTest::newRow("37 in groups of 36 and 1") << 37 << QStringLiteral("37 people requiring review");
    }
    void teamPlanAvailabilitySection() {
        QFETCH(int, people);
        QFETCH(QString, note);
        QList<TeamSheetPdfUnplaced> unplaced;
        for (const QString &name : numbered(QStringLiteral("U"), people)) {
            unplaced << unplacedPerson(name);
        }
        const ReadPdf read = teamPlan(teamPlanOf({crew(QStringLiteral("Site"), QStringLiteral("P"), 1)}, unplaced));
        QVERIFY(qpdfAccepts(read.bytes));
        // The small project card leaves plenty of room on the first page, yet the section starts
        // on the next one.
        QCOMPARE(pageHolding(read, QStringLiteral("AVAILABILITY AND EXCEPTIONS")), 1);
        QVERIFY(read.texts.at(1).contains(QStringLiteral("AVAILABILITY AND EXCEPTIONS ") + note));
        QVERIFY(read.texts.at(1).contains(
            QStringLiteral("CODE KEY TP To place TR Training AL Annual leave SL Sick leave")));
        // The 37th person falls into a second group, so the names are looked for across all pages
        // from the second on.
        const QString rest = read.texts.mid(1).join(u' ');
        for (const QString &name : numbered(QStringLiteral("U"), people)) {
            QVERIFY2(rest.contains(name), qPrintable(name));
        }
        QCOMPARE(rest.count(QStringLiteral("To place")), people + 1); // each status line and the key
    }

    void teamPlanAvailabilityCodes() {
        // On leave and sick on the same Wednesday. Leave wins that day and Thursday shows sick, so
        // each code appears once on the card, while the status line names both.
        TeamSheetPdfUnplaced both = unplacedPerson(QStringLiteral("Lee"), {});
        both.leaveDays = {3};
        both.sickDays = {3, 4};
        TeamSheetPdfUnplaced saturday = unplacedPerson(QStringLiteral("Sat"), {});
        saturday.trainingDays = {6};
        // Idle has no days of any kind and must say "No free days" instead of being left out.
        const ReadPdf read = teamPlan(teamPlanOf({}, {both, saturday, unplacedPerson(QStringLiteral("Idle"), {})}));
        const QString &text = read.texts.at(1);
        QVERIFY2(text.contains(QStringLiteral("Annual leave / Sick leave")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Training -")));
        QVERIFY(text.contains(QStringLiteral("Idle No free days")));
        QCOMPARE(read.boxes(1, QStringLiteral("AL")).size(), 2); // the key's and Wednesday's
        QCOMPARE(read.boxes(1, QStringLiteral("SL")).size(), 2); // the key's and Thursday's
        // Saturday's training sits under the card's first "S", Sunday's "S" just right of it.
        const QRectF training = read.boxes(1, QStringLiteral("TR")).last();
        QList<qreal> initials; // the centres of the "S" initials on the training's card line
        for (const QRectF &box : read.boxes(1, QStringLiteral("S"))) {
            // Keeps only an "S" up to 12 points above the training code and not far to its left,
            // which leaves out other cards, the key and earlier days.
            if (box.top() < training.top() && training.top() - box.top() < 12 &&
                box.center().x() > training.left() - 20) {
                initials.append(box.center().x());
            }
        }
        // The order of the boxes in the PDF is not relied on; sorting by position makes the first
        // one Saturday and the second Sunday.
        std::sort(initials.begin(), initials.end());
        QVERIFY(initials.size() >= 2);
        QVERIFY(qAbs(initials.at(0) - training.center().x()) < 2);
        QVERIFY(initials.at(1) > training.right());
    }
};

PELLORIN_TEST_MAIN(TestMasterProgrammePdfs)
#include "test_master_programme_pdfs.moc"
