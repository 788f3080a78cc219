// The record documents read back: the register's layouts (register, client review copy, snag list,
// site survey), the daily site diary's pages, the builders' refusal of unloaded photos and a large
// register's structure.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "model/records/data/pdf/action_register_document.h"
#include "model/records/data/pdf/record_pdf_builders.h"
#include "features/project_records/presentation/project_actions_page.h"
#include "features/project_records/presentation/register_export_runs.h"
#include "pdf_readback.h"
#include "model/records/data/pdf/record_pdf_kit.h"
#include "record_pdf_fixtures.h"

#include "test_registry.h"

#include <QTest>

#include <poppler-qt6.h>

#include <vector>

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;

namespace {

// The loader of a workspace with nothing stored: the built-in defaults.
QCoro::Task<std::optional<QString>> noStoredDefaults(QString) { co_return std::nullopt; }

// The day handed to the register builder as today. recordNamed raises its records on 2 March 2026,
// eight days earlier, and the tests set due dates around this day, so moving it shifts what counts
// as overdue or due soon.
const QDate docToday(2026, 3, 10);

// Renders a register straight from the document builder, without the photo check or the defaults
// loader that the build...Pdf functions go through. The title is more than a heading: with no
// records at all, "Level 1 Snag list" and "Site survey - 03.05.26" give different layouts, so a
// test must pick its words with care.
QByteArray registerPdf(const QList<ProjectActionItem> &records, const QString &title, bool clientReview = false,
                       const QList<ProjectActionItem> &drawings = {}) {
    // The builder takes the drawings before the records, the reverse of this helper's own order.
    // Both lists have the same type, so swapping them would still compile.
    return pdfkit::renderPdf(recordpdf::actionRegisterDocument(ProgrammeTitleDefaults::builtIn(), drawings, records,
                                                               recordProject(), title, clientReview, docToday));
}

// Joins the pages in order, so count() covers the whole document and indexOf() compares positions
// across pages. Tests that care which page holds a text look at the list itself.
QString allText(const QStringList &pages) { return pages.join(QLatin1Char(' ')); }

// An open record with a searchable title. The number is padded to two digits, so 1 gives "Task
// 01"; unpadded, "Task 1" would also be found inside "Task 10" and spoil the counts. The reference
// is not padded.
ProjectActionItem openAction(int n, std::optional<QDate> due) {
    ProjectActionItem record = recordNamed(QStringLiteral("a%1").arg(n), QStringLiteral("ACT-%1").arg(n),
                                           QStringLiteral("Task %1").arg(n, 2, 10, QLatin1Char('0')));
    // Without a date the record keeps dueAt as recordNamed left it, which gives the tests their
    // undated records. With one, the due time is local noon, well away from either midnight.
    if (due) {
        record.dueAt = Instant::fromDateTime(QDateTime(*due, QTime(12, 0)));
    }
    return record;
}

// A snag with everything a plan needs from it: a link to a drawing, a position on it, and an owner
// whose name becomes the trade heading ("Decorator 1 item").
ProjectActionItem locatedSnag(int n, const QString &drawingId) {
    ProjectActionItem snag =
        snagNamed(QStringLiteral("s%1").arg(n), QStringLiteral("SG-%1").arg(n), QStringLiteral("Snag item %1").arg(n));
    // This field carries the link to the drawing. It is normally the drawing's id, but one case
    // passes the drawing's reference instead and expects the same match.
    snag.linkedCommercialReference = drawingId;
    snag.ownerName = QStringLiteral("Decorator");
    QCborMap meta;
    // Spreads the pins across the drawing as fractions: snag 1 lies at 0.1, snag 8 at 0.8, and
    // snag 9 wraps round to 0, the left edge. The height is the same for all of them.
    meta.insert(QStringLiteral("location_x"), 0.1 * (n % 9));
    meta.insert(QStringLiteral("location_y"), 0.5);
    // The position lives in a journal entry told apart by its type key, which metaEntry adds. It
    // is the sole entry, so a test can fetch it with first(), change it and put it back.
    snag.clientJournal = {metaEntry(QStringLiteral("snag-meta"), meta)};
    return snag;
}

// A drawing that can carry a plan. Its reference is "DR-" plus the id, so id "dr-1" gives
// "DR-dr-1", the value the find-by-reference case links to.
ProjectActionItem planDrawing(const QString &id, const QString &title) {
    ProjectActionItem drawing = recordNamed(id, QStringLiteral("DR-") + id, title);
    drawing.category = QStringLiteral("Project drawing");
    drawing.tags = {QStringLiteral("project-drawing")};
    // The picture is held in the record itself as a data URL, so nothing has to be loaded before
    // drawing. A case that needs a drawing without a picture overwrites this list.
    drawing.photoUrls = {pictureUrl(400, 300, Qt::white)};
    return drawing;
}

// Gives the first page's size in points. Unreadable bytes or a document without pages give an
// invalid size of -1 x -1, which fails both the A4 check and the check that height exceeds width.
QSizeF firstPageSize(const QByteArray &bytes) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->numPages() == 0) {
        return {};
    }
    return std::unique_ptr<Poppler::Page>(document->page(0))->pageSizeF();
}

// The separate patches of about `colour` on one page drawn at 36 dpi: the photo tiles of a document
// whose photos are all that colour.
int colourPatches(const QByteArray &bytes, int pageIndex, const QColor &colour) {
    // Counts by flood fill: the page is scanned row by row, the first unvisited pixel of the
    // colour starts a new patch, and all pixels joined to it are marked so that they are not
    // counted again.
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || pageIndex >= document->numPages()) {
        // A missing page gives -1 rather than 0, so it can't pass for a page that simply has no
        // tiles.
        return -1;
    }
    // At 36 dpi a pixel covers 2 pt of paper, which keeps the scan small but means that tiles must
    // stand clearly more than 2 pt apart to be counted as separate patches.
    const QImage image = std::unique_ptr<Poppler::Page>(document->page(pageIndex))->renderToImage(36, 36);
    // Each channel may differ by up to 59, which allows for blended edges and image compression.
    // For the red 221, 17, 17 white paper is far off, since its green and blue differ by 238. The
    // caller must keep x and y inside the image.
    const auto near = [&](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return qAbs(c.red() - colour.red()) < 60 && qAbs(c.green() - colour.green()) < 60 &&
               qAbs(c.blue() - colour.blue()) < 60;
    };
    // One flag per pixel, stored row after row: in an image 10 wide, the pixel at x 3, y 2 has
    // index 23.
    std::vector<bool> seen(std::size_t(image.width() * image.height()), false);
    int patches = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Passes over pixels that belong to a patch already counted as well as those of
            // another colour.
            if (seen[std::size_t(y * image.width() + x)] || !near(x, y)) {
                continue;
            }
            ++patches;
            // The fill keeps its own stack instead of calling itself, so a large tile can't
            // exhaust the call stack.
            std::vector<QPoint> stack{QPoint(x, y)};
            // Pixels are flagged when pushed, not when popped, so each one enters the stack at
            // most once even when several neighbours reach it.
            seen[std::size_t(y * image.width() + x)] = true;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                // Only the four sides count as joined. Two tiles touching at a corner alone would
                // be two patches.
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint n = p + d;
                    // This has to come before the index is worked out: x = -1 would otherwise land
                    // on the last pixel of the row above, and y = -1 outside the flags.
                    if (n.x() < 0 || n.y() < 0 || n.x() >= image.width() || n.y() >= image.height()) {
                        continue;
                    }
                    const std::size_t at = std::size_t(n.y() * image.width() + n.x());
                    if (!seen[at] && near(n.x(), n.y())) {
                        seen[at] = true;
                        stack.push_back(n);
                    }
                }
            }
        }
    }
    return patches;
}

// A diary record raised at 08:00 on the given day. The reference is the same for each entry, so
// entries of one document are told apart by id, day and details.
ProjectActionItem diaryDayEntry(const QString &id, const QDate &day, const QString &details) {
    ProjectActionItem entry = recordNamed(id, "DSD-1", "Diary");
    entry.category = QStringLiteral("Daily site diary");
    entry.raisedAt = recordDay(day, 8);
    entry.details = details;
    return entry;
}

// Renders the diary without the photo check of buildDailySiteDiaryPdf, so its photos must already
// be data URLs.
QByteArray diaryPdf(const QList<ProjectActionItem> &entries, bool includePhotos = true) {
    return pdfkit::renderPdf(recordpdf::dailySiteDiaryDocument(ProgrammeTitleDefaults::builtIn(), entries,
                                                               recordProject(), QStringLiteral("Daily Site Diary"),
                                                               includePhotos));
}
} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row. Most
// checks search the text read back from the rendered PDF, where a phrase such as "Ground floor
// plan 9 snags" ties a heading to the count printed next to it; changing the order in which a
// layout draws its texts can therefore break a test although each word is still there.
class TestRecordPdfDocuments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyRegister() {
        const QByteArray bytes = registerPdf({}, QStringLiteral("Project records register"));
        const QStringList pages = pdfPageTexts(bytes);
        QCOMPARE(pages.size(), 1);
        const QString text = pages.first();
        QVERIFY(text.contains("Project records register"));
        QVERIFY(text.contains("Mill Lane"));
        QVERIFY(text.contains("Job J-77"));
        QVERIFY(text.contains("Client: Oak Homes"));
        QVERIFY(text.contains("4 High Street"));
        // The band reads back as its four labels followed by their four values, so this one phrase
        // pins both the order of the counts and their being zero.
        QVERIFY(text.contains("Open Overdue Due next 7 days RFIs 0 0 0 0"));
        QVERIFY(text.contains("No open actions at issue date."));
        QVERIFY(text.contains("No actions, RFIs or site notes have been recorded."));
        QVERIFY(text.contains("Page 1 of 1"));
        const QSizeF size = firstPageSize(bytes);
        // A4 on its side: 297 x 210 mm is 841.89 x 595.28 pt. A point of rounding is allowed.
        QVERIFY(qAbs(size.width() - 841.89) < 1 && qAbs(size.height() - 595.28) < 1);
    }

    // Ten open tasks compete for eight places in the quick list. The one due last and the one
    // without a due date must be those left out, though each still has its card.
    void quickListTakesEightSoonest() {
        QList<ProjectActionItem> records;
        for (int n = 1; n <= 9; ++n) {
            // Higher numbers fall due sooner: task 1 on 10 April, task 9 on 2 April. The due order
            // is thus the reverse of the order in which the records are passed, so a list that
            // merely kept the input order would fail.
            records << openAction(n, QDate(2026, 4, 1).addDays(10 - n)); // task 9 due soonest
        }
        records << openAction(10, std::nullopt);
        const QString text = allText(pdfPageTexts(registerPdf(records, QStringLiteral("Register"))));
        // Listed in the quick list and on its card: twice; left out of the list: once.
        QCOMPARE(text.count("Task 09"), 2);
        QCOMPARE(text.count("Task 02"), 2);
        QCOMPARE(text.count("Task 01"), 1);
        QCOMPARE(text.count("Task 10"), 1);
        // Compares the first mention of each title, so the task due sooner must be printed first.
        QVERIFY(text.indexOf("Task 09") < text.indexOf("Task 08"));
    }

    // One closed record under three layouts. What happens to it depends on both flags: a review
    // copy drops closed actions but keeps closed snags, which the client still needs to see as
    // signed off.
    void closedRecordsAndReviewCopies_data() {
        QTest::addColumn<bool>("clientReview");
        QTest::addColumn<bool>("snags");
        QTest::addColumn<bool>("closedShown");
        QTest::addColumn<QString>("expected");
        QTest::newRow("register shows completed section") << false << false << true << "Completed / closed records";
        QTest::newRow("review copy leaves closed out")
            << true << false << false << "No actions, RFIs or site notes have been recorded.";
        QTest::newRow("review copy of snags keeps them") << true << true << true << "Client signed off";
    }
    void closedRecordsAndReviewCopies() {
        QFETCH(bool, clientReview);
        QFETCH(bool, snags);
        QFETCH(bool, closedShown);
        QFETCH(QString, expected);
        // The kind of record is what makes the layout here, since the title is plain "Register" in
        // all three rows.
        ProjectActionItem closed =
            snags ? snagNamed("c", "SG-1", "Finished item") : recordNamed("c", "ACT-1", "Finished item");
        closed.status = QStringLiteral("Closed");
        // Closed and signed off are separate fields. The snag row looks for "Client signed off",
        // the actions rows for the completed section or the empty message.
        closed.clientStatus = QStringLiteral("Signed off");
        const QString text = allText(pdfPageTexts(registerPdf({closed}, QStringLiteral("Register"), clientReview)));
        QCOMPARE(text.contains("Finished item"), closedShown);
        QVERIFY2(text.contains(expected), qPrintable(text));
        // With its only record closed, the live part of the register must say that it is empty
        // rather than vanish.
        if (!clientReview && !snags) {
            QVERIFY(text.contains("No live actions at issue date."));
        }
        // Leaving the closed record out must also leave no empty section heading behind and no
        // trace in the summary counts.
        if (clientReview && !snags) {
            QVERIFY(!text.contains("Completed / closed records"));
            QVERIFY(text.contains("RFIs 0 0 0 0"));
        }
    }

    // Thirteen records over two days check the day headings, singular and plural, and run the
    // register on to a further page.
    void dayCountsAndPages() {
        // This one keeps the raised day of recordNamed, Monday 2 March, and so stands alone under
        // its heading. The twelve made in the loop move to Tuesday 3 March.
        QList<ProjectActionItem> records{openAction(1, std::nullopt)};
        for (int n = 2; n <= 13; ++n) {
            ProjectActionItem record = openAction(n, std::nullopt);
            record.raisedAt = recordDay(QDate(2026, 3, 3));
            // The long details make the cards tall enough for the register to pass one page, which
            // the checks on the first and last page rely on.
            record.details = QString(300, 'x');
            records << record;
        }
        const QStringList pages = pdfPageTexts(registerPdf(records, QStringLiteral("Register")));
        QVERIFY(pages.size() >= 2);
        const QString text = allText(pages);
        QVERIFY(text.contains("Monday 02.03.2026 1 item"));
        QVERIFY(text.contains("Tuesday 03.03.2026 12 items"));
        // The issue date belongs to the header of the first page. Finding it on the last page
        // would mean that the header is repeated.
        QVERIFY(pages.first().contains("Issue date"));
        QVERIFY(!pages.last().contains("Issue date"));
        // QString::arg replaces all the markers of the lowest number at once, so one value fills
        // both places: with 3 pages this looks for "Page 3 of 3".
        QVERIFY(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
    }

    // One record that sets many optional fields at once, to check which rows its card gains, how
    // values are formatted and which row is held back.
    void recordCardDetails() {
        ProjectActionItem record = openAction(1, std::nullopt);
        // The stray spaces and odd capitals are deliberate input: the health and safety rows below
        // must still appear, so the category can't be matched letter for letter.
        record.category = QStringLiteral(" h&S ");
        record.ownerType = QStringLiteral("Hidden type");
        // Only the agreed days are set, and the card must still print the pair, with 0 for the
        // claimed days.
        record.delayDaysAgreed = 2;
        // A whole negative number must come out as money with its sign and two decimals, "GBP
        // -500.00".
        record.costImpact = QCborValue(-500);
        record.clientStatus = QStringLiteral("Approved");
        // A web address is not a picture the document can draw, so it adds nothing to the image
        // count ("0 images") and is listed as a numbered line of text instead.
        record.photoUrls = {QStringLiteral("https://example.com/a.jpg")};
        QCborMap meta;
        meta.insert(QStringLiteral("score"), 72.5);
        meta.insert(QStringLiteral("assessor_or_reporter"), QStringLiteral("Ann Assessor"));
        record.clientJournal = {metaEntry(QStringLiteral("health-safety-meta"), meta)};
        const QString text = allText(pdfPageTexts(registerPdf({record}, QStringLiteral("Register"))));
        QVERIFY(text.contains("Assessor / incident reporter"));
        QVERIFY(text.contains("Ann Assessor"));
        QVERIFY(text.contains("H&S score"));
        QVERIFY(text.contains("72.5%"));
        // The owner type was filled in above, so its absence shows that the card of this category
        // suppresses the row, not that there was nothing to print.
        QVERIFY(!text.contains("Owner type"));
        QVERIFY(text.contains("Claimed 0 / agreed 2"));
        QVERIFY(text.contains("GBP -500.00"));
        QVERIFY(text.contains("Client status"));
        QVERIFY(text.contains("Client response - Approved."));
        // The meta entry counts as a journal entry, and it is shown as a review update.
        QVERIFY(text.contains("Client / contractor response journal"));
        QVERIFY(text.contains("Photo evidence 0 images"));
        QVERIFY(text.contains("1. https://example.com/a.jpg"));
    }

    // Ten snags, nine located on one drawing and one without a drawing, so that the list has both
    // a band with a plan and a band without.
    void snagList() {
        const ProjectActionItem drawing = planDrawing("dr-1", "Ground floor plan");
        QList<ProjectActionItem> snags;
        for (int n = 1; n <= 9; ++n) {
            snags << locatedSnag(n, QStringLiteral("dr-1"));
        }
        ProjectActionItem loose = snagNamed("loose", "SG-20", "Unpinned snag");
        snags << loose;
        const QByteArray bytes = registerPdf(snags, QStringLiteral("Handover snag list - 31.01.26"), false, {drawing});
        const QString text = allText(pdfPageTexts(bytes));
        // All ten count as open, since no snag is given a status, a due date or a client answer.
        QVERIFY2(text.contains("Open Overdue Ready for client sign-off Client signed off 10 0 0 0"),
                 qPrintable(text.left(600)));
        QVERIFY(text.contains("Ground floor plan 9 snags"));
        // The drawing has nine snags and the line speaks of one more, so eight are listed with the
        // plan and the ninth is left to the trade log.
        QVERIFY(text.contains("+ 1 more shown in the trade log below"));
        QVERIFY(text.contains("Snag action log by trade"));
        QVERIFY(text.contains("No drawing selected 1 snag"));
        QVERIFY(text.contains("Unallocated area"));
        // The record's own reference is SG-1; the document prints it with three digits.
        QVERIFY(text.contains("SG-001 (Amber)"));
        // Item numbers run on from one drawing band to the next. The bands hold nine snags and
        // one, so numbering that restarted in each band could not reach 10.
        QVERIFY(text.contains("Item 10 | Area: Unallocated area"));
    }

    // Which drawing bands a snag list prints and which of them carry a plan (with its key and the
    // trade log): only a drawing with a picture and at least one located snag does.
    void snagListDrawingBands_data() {
        QTest::addColumn<QList<ProjectActionItem>>("snags");
        QTest::addColumn<QList<ProjectActionItem>>("drawings");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("planned");

        // Neither snag can be placed on a drawing, one for want of a link and the other because no
        // drawing has the id "gone". Both must share the one band instead of getting a band each.
        ProjectActionItem first = snagNamed("a", "SG-1", "Scuffed door");
        ProjectActionItem second = snagNamed("b", "SG-2", "Missing bead");
        second.linkedCommercialReference = QStringLiteral("gone");
        QTest::newRow("no drawing and an unknown one: one band without plan")
            << QList<ProjectActionItem>{first, second} << QList<ProjectActionItem>{}
            << QStringList{"No drawing selected 2 snags", "Unallocated area 2 items"} << false;

        // Linked to a drawing that has a picture, but made by snagNamed and so without a position.
        // With no pin to show, the plan, its key and the trade log are all left out.
        ProjectActionItem pinned = snagNamed("c", "SG-3", "Chipped sill");
        pinned.linkedCommercialReference = QStringLiteral("dr-1");
        QTest::newRow("a drawing whose snag has no location: band and card only")
            << QList<ProjectActionItem>{pinned} << QList<ProjectActionItem>{planDrawing("dr-1", "Roof plan")}
            << QStringList{"Roof plan 1 snag", "Unallocated area 1 item", "Chipped sill"} << false;

        // The reverse case: both snags have positions, but the drawing's only photo is a web
        // address, which gives no picture to pin them on.
        ProjectActionItem pictureless = planDrawing("dr-1", "Roof plan");
        pictureless.photoUrls = {QStringLiteral("https://example.com/roof.png")};
        QTest::newRow("a drawing without a picture: band and cards only")
            << QList<ProjectActionItem>{locatedSnag(1, "dr-1"), locatedSnag(2, "dr-1")}
            << QList<ProjectActionItem>{pictureless} << QStringList{"Roof plan 2 snags", "Unallocated area 2 items"}
            << false;

        // The drawing "dr-lost" is not in the list passed to the builder. Each snag carries a copy
        // of the plan and its title in its own metadata, and the document must rebuild the drawing
        // from that.
        QList<ProjectActionItem> snapshotted;
        for (int n = 1; n <= 2; ++n) {
            ProjectActionItem snag = locatedSnag(n, QStringLiteral("dr-lost"));
            // Copies the entry that locatedSnag made, so its type and position stay; the two keys
            // are added and the whole entry is written back in place of the old one.
            QCborMap meta = snag.clientJournal.first();
            meta.insert(QStringLiteral("plan_full_image"), pictureUrl(300, 200, Qt::white));
            meta.insert(QStringLiteral("drawing_title"), QStringLiteral("Basement as pinned"));
            snag.clientJournal = {meta};
            snapshotted << snag;
        }
        // Both snags name the same lost drawing, so the expected band counts two. Adding a drawing
        // for each stored copy would give two bands of one snag.
        QTest::newRow("two snags on one missing drawing with a stored plan: one added drawing")
            << snapshotted << QList<ProjectActionItem>{} << QStringList{"Basement as pinned 2 snags", "Plan key"}
            << true;

        // The link holds "DR-dr-1", which is the reference planDrawing composes for id "dr-1", not
        // the id itself.
        ProjectActionItem byReference = locatedSnag(4, "DR-dr-1");
        QTest::newRow("a snag found by its drawing's reference")
            << QList<ProjectActionItem>{byReference} << QList<ProjectActionItem>{planDrawing("dr-1", "Roof plan")}
            << QStringList{"Roof plan 1 snag", "Decorator 1 item"} << true;
    }
    void snagListDrawingBands() {
        QFETCH(QList<ProjectActionItem>, snags);
        QFETCH(QList<ProjectActionItem>, drawings);
        QFETCH(QStringList, expected);
        QFETCH(bool, planned);
        // The same title serves all rows, so a difference between them comes from the snags and
        // drawings alone.
        const QString text = allText(pdfPageTexts(registerPdf(snags, QStringLiteral("Snag list"), false, drawings)));
        for (const QString &part : expected) {
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing from: ") + text.left(900)));
        }
        // Compared with the flag rather than just looked for, so a plan that appears where none is
        // due fails too. The key and the trade log must come and go together.
        QCOMPARE(text.contains(QStringLiteral("Plan key")), planned);
        QCOMPARE(text.contains(QStringLiteral("Snag action log by trade")), planned);
    }

    // With no records to judge by, the title alone has to select the layout and with it the
    // wording of the empty message.
    void emptyListsByLayout_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("snag") << "Level 1 Snag list"
                              << "No snag records are available for this list.";
        QTest::newRow("survey") << "Site survey - 03.05.26"
                                << "No site survey records have been captured.";
    }
    void emptyListsByLayout() {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const QString text = allText(pdfPageTexts(registerPdf({}, title)));
        QVERIFY(text.contains(expected));
        // The quick list belongs to the plain register, so finding it would mean that the title
        // was not recognised.
        QVERIFY(!text.contains("Quick Action List"));
    }

    // Twelve survey points of one report on one drawing: more than the overview lists, with one
    // point holding all the photos and the only dimensions, so that each summary count has a
    // different, known source.
    void siteSurveyReport() {
        const ProjectActionItem drawing = planDrawing("dr-9", "First floor");
        QList<ProjectActionItem> surveys;
        for (int n = 1; n <= 12; ++n) {
            // The references run from SS-21 to SS-32, so none of them can be mistaken for the
            // numbers the report gives out itself, such as SS-003.
            ProjectActionItem survey = surveyNamed(QStringLiteral("v%1").arg(n), QStringLiteral("SS-%1").arg(n + 20),
                                                   QStringLiteral("Survey point %1").arg(n));
            // The points are raised an hour apart, from 07:00 to 18:00 on one day, which fixes
            // their order: the third, at 09:00, becomes SS-003.
            survey.raisedAt = recordDay(QDate(2026, 5, 3), 6 + n);
            // Linked to the drawing but given no position, so the points are grouped under "First
            // floor" while the count of plan locations stays 0.
            survey.linkedCommercialReference = QStringLiteral("dr-9");
            QCborMap meta;
            meta.insert(QStringLiteral("report_title"), QStringLiteral("Roof survey"));
            meta.insert(QStringLiteral("report_date"), QStringLiteral("2026-05-03"));
            if (n == 1) {
                meta.insert(QStringLiteral("dimensions"), QStringLiteral("2.4m x 3.1m"));
            }
            survey.clientJournal = {metaEntry(QStringLiteral("site-survey-meta"), meta)};
            surveys << survey;
        }
        // Three photos on the first point: its card must show two and say "+ 1 more attached",
        // while the other eleven report that nothing is attached.
        surveys[0].photoUrls = {pictureUrl(), pictureUrl(80, 40), pictureUrl(40, 80)};
        const QString text =
            allText(pdfPageTexts(registerPdf(surveys, QStringLiteral("Roof survey"), false, {drawing})));
        // In order: 12 records, 1 with dimensions, 0 marked on the plan and 3 photos.
        QVERIFY2(text.contains("Survey records Dimensions / quantities Plan locations Photos & sketches 12 1 0 3"),
                 qPrintable(text.left(600)));
        // The date is the report_date of the metadata, stored as 2026-05-03 and printed day first.
        QVERIFY(text.contains("Roof survey - 03.05.2026"));
        QVERIFY(text.contains("First floor 12 survey items"));
        QVERIFY(text.contains("Location not marked"));
        // Ten of the twelve points are listed before this line; the remaining two appear only in
        // the full records.
        QVERIFY(text.contains("+ 2 further survey records shown in full below"));
        QVERIFY(text.contains("+ 1 more attached"));
        QVERIFY(text.contains("SS-003")); // numbered by raised order within the report
        QVERIFY(text.contains("No photo or sketch attached"));
    }

    // One day with five photos, rendered with and without them. It checks how the answers, the
    // entry's time and author, and the photos are shared between the diary page and the evidence
    // page.
    void dailyDiary() {
        ProjectActionItem entry = recordNamed("d1", "DSD-1", "Diary");
        entry.category = QStringLiteral("Daily site diary");
        entry.raisedAt = recordDay(QDate(2026, 3, 3), 8);
        entry.raisedBy = QStringLiteral("Ann");
        entry.details = QStringLiteral("Fixed first-floor joists");
        for (int i = 0; i < 5; ++i) {
            // The width grows by one pixel each time, so the five pictures are different images
            // and not one repeated.
            entry.photoUrls << pictureUrl(50 + i, 40);
        }
        Project project = recordProject();
        // Both project details are optional. Without a job number the header must drop its label
        // too, which the search for "Job " confirms.
        project.jobNumber.reset();
        project.clientName.reset();
        const QByteArray bytes = pdfkit::renderPdf(recordpdf::dailySiteDiaryDocument(
            ProgrammeTitleDefaults::builtIn(), {entry}, project, QStringLiteral("Daily Site Diary"), true));
        const QStringList pages = pdfPageTexts(bytes);
        QVERIFY2(pages.size() == 2, qPrintable(pages.join(" ## ")));
        QVERIFY(pages[0].contains("Mill Lane - Tuesday 03 March 2026"));
        QVERIFY(!pages[0].contains("Job "));
        QVERIFY(pages[0].contains("DIARY DAYS"));
        QVERIFY(pages[0].contains("Work carried out today Fixed first-floor joists"));
        QVERIFY(pages[0].contains("Materials / deliveries Nothing recorded."));
        QVERIFY(pages[0].contains("08:00 - Ann"));
        // Three of the five photos fit on the diary page, which leaves two for the evidence page.
        QVERIFY(pages[0].contains("2 additional photo(s) continue on the dated evidence page(s)."));
        QVERIFY(pages[1].contains("Daily Site Diary - Photo Evidence"));
        // The evidence header counts all the photos of the day, not just the two shown there.
        QVERIFY(pages[1].contains("5 PHOTOS"));
        QVERIFY(pages[1].contains("Page 2 of 2"));
        const QSizeF size = firstPageSize(bytes);
        // Unlike the register, the diary stands upright.
        QVERIFY(size.height() > size.width());

        // Without photos both the evidence page and the photo section of the diary page must go,
        // heading included.
        const QStringList withoutPhotos = pdfPageTexts(pdfkit::renderPdf(recordpdf::dailySiteDiaryDocument(
            ProgrammeTitleDefaults::builtIn(), {entry}, project, QStringLiteral("Daily Site Diary"), false)));
        QCOMPARE(withoutPhotos.size(), 1);
        QVERIFY(!withoutPhotos[0].contains("Photos / evidence"));
    }

    // Photos beyond a day's third follow on evidence pages of nine, each under its own header and
    // counted with the diary pages.
    void diaryEvidencePagesHoldNineTiles() {
        // One strong colour for all the photos lets colourPatches count the tiles that were really
        // drawn, which the page text can't show.
        const QColor red(0xdd, 0x11, 0x11);
        ProjectActionItem entry = diaryDayEntry("d1", QDate(2026, 3, 3), QStringLiteral("Roof battens"));
        for (int i = 0; i < 15; ++i) {
            // Fifteen photos split into 3 on the diary page, 9 on the first evidence page and the
            // last 3 on the second. Widths from 60 to 74 px keep each picture distinct.
            entry.photoUrls << pictureUrl(60 + i, 60, red);
        }
        const QByteArray bytes = diaryPdf({entry});
        const QStringList pages = pdfPageTexts(bytes);
        QVERIFY2(pages.size() == 3, qPrintable(pages.join(" ## ")));
        QVERIFY(pages[0].contains("12 additional photo(s) continue on the dated evidence page(s)."));
        QCOMPARE(colourPatches(bytes, 0, red), 3);
        for (int i : {1, 2}) {
            QVERIFY(pages[i].contains("Daily Site Diary - Photo Evidence"));
            QVERIFY(pages[i].contains("Mill Lane - Tuesday 03 March 2026"));
            // Both evidence pages give the day's total of 15, not their own 9 or 3.
            QVERIFY(pages[i].contains("15 PHOTOS"));
            QVERIFY(!pages[i].contains("DIARY DAYS"));
        }
        QCOMPARE(colourPatches(bytes, 1, red), 9);
        QCOMPARE(colourPatches(bytes, 2, red), 3);
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("Page %1 of 3").arg(i + 1)), qPrintable(pages[i]));
        }
    }

    // A day whose answers run past the foot of its page continues on the next under the same header
    // and footer, nothing of it lost; the next day still starts a page of its own.
    void aLongDiaryDayContinuesUnderTheHeader() {
        QStringList words;
        for (int i = 0; i < 1000; ++i) {
            // Words of equal length, w0000 to w0999, so none is part of another and a lost one can
            // be named in the failure message.
            words << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
        }
        // 1000 words of 5 characters and 999 spaces between them. The check guards the size of the
        // input, on which the overflow to a second page depends.
        QCOMPARE(words.join(QLatin1Char(' ')).size(), 5999);
        ProjectActionItem longDay = diaryDayEntry("d1", QDate(2026, 3, 3), words.join(QLatin1Char(' ')));
        ProjectActionItem nextDay = diaryDayEntry("d2", QDate(2026, 3, 4), QStringLiteral("Short day"));
        // Four photos are one more than the diary page shows, so the document ends with exactly
        // one evidence page.
        nextDay.photoUrls = {pictureUrl(), pictureUrl(), pictureUrl(), pictureUrl()};
        const QStringList pages = pdfPageTexts(diaryPdf({longDay, nextDay}));
        // At least two pages for the long day, one for the next day and one of evidence.
        QVERIFY2(pages.size() >= 4, qPrintable(pages.join(" ## ")));
        // All but the evidence page at the end. The loops below use this to tell which pages must
        // carry the diary header.
        const qsizetype diaryPages = pages.size() - 1;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())),
                     qPrintable(pages[i]));
            QCOMPARE(pages[i].contains("DIARY DAYS"), i < diaryPages);
        }
        for (qsizetype i = 0; i < diaryPages; ++i) {
            QVERIFY(pages[i].contains("Mill Lane - 03 Mar 2026 to 04 Mar 2026"));
            // The short day must appear on the last diary page and on no other, so it neither
            // fills up the space left by the long day nor spills over.
            QCOMPARE(pages[i].contains("Short day"), i == diaryPages - 1);
        }
        // Leaves out the next day's page as well as the evidence, so each word must be found on
        // the long day's own pages.
        const QString longText = pages.mid(0, diaryPages - 1).join(QLatin1Char(' '));
        for (const QString &word : words) {
            QVERIFY2(longText.contains(word), qPrintable(word));
        }
        QVERIFY(pages.last().contains("Daily Site Diary - Photo Evidence"));
    }

    // Even with photos asked for, an empty diary is a single page that keeps its header and says
    // that nothing was recorded; no evidence page follows.
    void emptyDiary() {
        const QStringList pages = pdfPageTexts(pdfkit::renderPdf(recordpdf::dailySiteDiaryDocument(
            ProgrammeTitleDefaults::builtIn(), {}, recordProject(), QStringLiteral("Daily Site Diary"), true)));
        QVERIFY2(pages.size() == 1, qPrintable(pages.join(" ## ")));
        QVERIFY(pages[0].contains("No diary dates selected"));
        QVERIFY(pages[0].contains("DIARY DAYS"));
        QVERIFY(pages[0].contains("No Daily Site Diary information has been recorded for this date."));
    }

    // A meeting report with three other records: an older open action to carry forward, a snag
    // tied to the meeting, and a diary tied to it that must be kept out.
    void progressMeeting() {
        ProjectActionItem report = recordNamed("rep", "SN-12", "Site visit week 12");
        // The bare tag marks the record as the report itself. Its title supplies "Week 12" and its
        // raised day the date in the heading.
        report.tags = {QStringLiteral("site-report")};
        report.raisedAt = recordDay(QDate(2026, 2, 3));
        report.raisedBy = QStringLiteral("Sam Site");
        ProjectActionItem earlier = recordNamed("old", "ACT-1", "Earlier open action");
        // Raised the day before the report and not tagged to it, which makes it an action carried
        // forward under its owner, Zed Ltd.
        earlier.raisedAt = recordDay(QDate(2026, 2, 2));
        earlier.ownerName = QStringLiteral("Zed Ltd");
        ProjectActionItem snag = snagNamed("sn", "SG-1", "Snag seen at the meeting");
        // The part after the colon is the report's id. The tag alone ties the snag to the meeting:
        // its raised day, 2 March from recordNamed, is later than the meeting.
        snag.tags << QStringLiteral("site-report:rep");
        // The middle entry can't be decoded. It still counts towards the three attached photos and
        // holds its place with an "Image unavailable" tile, so the third photo keeps number 3.
        snag.photoUrls = {pictureUrl(), QStringLiteral("not a picture"), pictureUrl(40, 80)};
        // The note names photos by their position in the list, with nothing for the second. The
        // document must not invent a "Photo 2:" line for it.
        snag.evidenceNote = QStringLiteral("Photo 1: Left side\nPhoto 3: Right side");
        ProjectActionItem diary = recordNamed("dy", "DSD-1", "Diary of the day");
        diary.category = QStringLiteral("Daily site diary");
        // Tagged to the report just like the snag, so its absence from the text comes from its
        // category.
        diary.tags = {QStringLiteral("site-report:rep")};
        const QByteArray bytes = pdfkit::renderPdf(
            recordpdf::progressMeetingDocument({report, earlier, snag, diary}, ProgrammeTitleDefaults::builtIn(),
                                               recordProject(), {}, QDateTime(QDate(2026, 2, 4), QTime(9, 0))));
        const QStringList pages = pdfPageTexts(bytes);
        const QString text = allText(pages);
        QVERIFY(text.contains("Progress meeting"));
        QVERIFY(text.contains("Week 12 - 03/02/2026"));
        QVERIFY(text.contains("Client: Oak Homes | Carried out by: Sam Site | Prepared by Pellorin"));
        QVERIFY(text.contains("Action list by owner"));
        QVERIFY(text.contains("Carried forward"));
        QVERIFY(text.contains("Zed Ltd 1 item"));
        QCOMPARE(text.count("Earlier open action"), 1); // in the action list only
        QVERIFY(text.contains("Attached photos (3)"));
        QVERIFY(text.contains("Image unavailable"));
        QVERIFY(text.contains("Photo 1: Left side"));
        QVERIFY(text.contains("Photo 3: Right side"));
        QVERIFY(!text.contains("Photo 2:"));
        QVERIFY(!text.contains("Diary of the day"));
        QVERIFY(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
    }

    void emptyProgressMeeting() {
        const QStringList pages = pdfPageTexts(pdfkit::renderPdf(recordpdf::progressMeetingDocument(
            {}, ProgrammeTitleDefaults::builtIn(), recordProject(), {}, QDateTime(QDate(2026, 2, 4), QTime(9, 0)))));
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains("No site records have been captured for this visit."));
        QVERIFY(pages[0].contains("Prepared by Pellorin"));
        // The name comes from the report's raisedBy, so without a report the label has to go as
        // well.
        QVERIFY(!pages[0].contains("Carried out by"));
    }

    // The number selects a branch of the switch below. A further builder needs both a row here and
    // a branch there, because a number without a branch falls to the photo log.
    void buildersRefuseUnloadedPhotos_data() {
        QTest::addColumn<int>("builder");
        QTest::newRow("register") << 0;
        QTest::newRow("snag list, photo on a drawing") << 1;
        QTest::newRow("site survey") << 2;
        QTest::newRow("daily diary") << 3;
        QTest::newRow("photo log") << 4;
    }
    void buildersRefuseUnloadedPhotos() {
        QFETCH(int, builder);
        ProjectActionItem record = recordNamed("r", "ACT-1", "R");
        // A storage address stands for a file that has yet to be fetched. Builders draw only what
        // the record already holds, so they must stop rather than print a gap.
        record.photoUrls = {QStringLiteral("storage://project-media/p-1/photo.jpg")};
        const QList<ProjectActionItem> one{record};
        const QList<ProjectActionItem> none;
        try {
            switch (builder) {
            case 0:
                async::waitForTask(
                    buildActionRegisterPdf(ProgrammeTitleDefaults::builtIn(), none, one, recordProject(), "R"));
                break;
            case 1:
                // The record is passed as the drawing here, while the snags are empty, so the
                // check has to cover the drawings' pictures and not only the records' photos.
                async::waitForTask(buildSnagListPdf(noStoredDefaults, one, recordProject(), none, "Snag list"));
                break;
            case 2:
                // The list of drawings comes first and is empty; the photo is on the survey record
                // this time.
                async::waitForTask(buildSiteSurveyPdf(noStoredDefaults, none, recordProject(), one, "Site survey"));
                break;
            case 3: async::waitForTask(buildDailySiteDiaryPdf(noStoredDefaults, one, recordProject(), "Diary")); break;
            default:
                async::waitForTask(
                    buildSharedPhotoLogPdf(none, ProgrammeTitleDefaults::builtIn(), recordProject(), one));
                break;
            }
            // Reached only when the builder returned instead of throwing.
            QFAIL("built a document with an unloaded photo");
        } catch (const AppError &error) {
            // The message is compared as well as the type, since an AppError for some other reason
            // would prove nothing about the photos.
            QCOMPARE(error.message(), QString::fromLatin1(mediaStillLoadingMessage));
        }
    }

    // The Daily Site Diary section's collated diary, as the register holds an entry: the raised day
    // alone (the time is when the entry was created) and the photo a stored file, which the export
    // loads through storage before the diary draws it.
    void theCollatedDiaryDrawsStoredPhotosAndTheEntryTime() {
        ProjectActionItem entry = recordNamed("d1", "DSD-1", "Diary");
        entry.category = QStringLiteral("Daily site diary");
        entry.tags = {QStringLiteral("mobile"), QStringLiteral("daily-site-diary")};
        // Parsed from a date without a time. Printing it as a moment would show midnight, hence
        // the check for "00:00" further down.
        entry.raisedAt = *Instant::parse(QStringLiteral("2026-03-03"));
        // The only time of day the entry has, and the one the diary must print: 09:41.
        entry.createdAt = Instant::fromDateTime(QDateTime(QDate(2026, 3, 3), QTime(9, 41)));
        entry.raisedBy = QStringLiteral("Ann");
        entry.photoUrls = {QStringLiteral("storage://project-media/p-1/diary/site.jpg")};
        // What the services record is kept behind shared pointers that the lambdas capture by
        // value, so the results reach the test even when the services are copied.
        auto loaded = std::make_shared<QStringList>();
        auto output = std::make_shared<QByteArray>();
        // The answers for the date picker, taken one per call. Both are the entry's own day, which
        // gives a diary of that single day.
        auto picks = std::make_shared<QList<QDate>>(QList<QDate>{QDate(2026, 3, 3), QDate(2026, 3, 3)});
        RegisterExportServices services;
        services.documents.dailyDiary = [](QList<ProjectActionItem> entries, Project project, QString title,
                                           ProgrammeTitleDefaults defaults, bool includePhotos) {
            DailySiteDiaryPdfOptions options;
            options.includePhotos = includePhotos;
            options.pdfDefaults = defaults;
            // No loader is given. The defaults are already in the options, so there is nothing for
            // the builder to load.
            return buildDailySiteDiaryPdf({}, std::move(entries), std::move(project), std::move(title), options);
        };
        services.pdfDefaults = [](std::optional<QString>) -> QCoro::Task<ProgrammeTitleDefaults> {
            co_return ProgrammeTitleDefaults::builtIn();
        };
        // The records are taken by value, so the coroutine changes its own copy and the request
        // keeps its storage addresses.
        services.resolveMedia = [loaded](QList<ProjectActionItem> records) -> QCoro::Task<QList<ProjectActionItem>> {
            for (ProjectActionItem &record : records) {
                for (QString &photo : record.photoUrls) {
                    if (photo.startsWith(QLatin1String("storage://"))) {
                        *loaded << photo;
                        // Swaps the address for a picture held in the record, after noting it.
                        // Without this step the diary builder would refuse the entry.
                        photo = pictureUrl(120, 90, QColor(0xCC, 0x33, 0x33));
                    }
                }
            }
            co_return records;
        };
        services.pickDate = [picks](QWidget *, QDate, QDate, QDate, QString) -> QCoro::Task<std::optional<QDate>> {
            // Once the list is used up it answers with no date, as a cancelled picker would, so an
            // extra question could not loop for ever.
            co_return picks->isEmpty() ? std::nullopt : std::optional<QDate>(picks->takeFirst());
        };
        services.outputPdf = [output](QByteArray bytes, QString, pdfkit::PageFormat) -> QCoro::Task<> {
            *output = bytes;
            co_return;
        };
        services.logExport = [](PdfReportExport) -> QCoro::Task<> { co_return; };
        services.today = [] { return QDate(2026, 3, 4); };
        services.now = [] { return Instant::now(); };
        QWidget screen;
        screen.show();
        // Declared after the widget it points to, so it is destroyed first.
        RegisterExports exports(&screen, services);
        RegisterExportRequest request;
        request.kind = RegisterExportRequest::Kind::collatedDiary;
        request.project = recordProject();
        request.allRecords = {entry};
        request.sectionLabel = QStringLiteral("Daily Site Diary");
        async::waitForTask(exports.run(request));

        // The stored photo was asked for exactly once, and nothing else was.
        QCOMPARE(*loaded, entry.photoUrls);
        const QStringList pages = pdfPageTexts(*output);
        QVERIFY2(!pages.isEmpty(), "no diary was made");
        QVERIFY2(pages[0].contains("09:41 - Ann"), qPrintable(pages[0]));
        QVERIFY(!pages[0].contains("00:00"));
        QVERIFY(!pages[0].contains("Photos / evidence: none attached."));
        // Searches the raw bytes for image objects instead of the text, so it shows that the
        // loaded photo was really embedded, and only once.
        QCOMPARE(output->count("/Subtype /Image"), 1);
    }

    // The counterpart of the refusals above: when photos are not wanted, an unloaded one must not
    // stop the diary.
    void diaryWithoutPhotosIgnoresUnloadedOnes() {
        ProjectActionItem record = recordNamed("r", "DSD-1", "Diary");
        record.photoUrls = {QStringLiteral("storage://project-media/p-1/photo.jpg")};
        DailySiteDiaryPdfOptions options;
        options.includePhotos = false;
        options.pdfDefaults = ProgrammeTitleDefaults::builtIn();
        const QByteArray bytes =
            async::waitForTask(buildDailySiteDiaryPdf({}, {record}, recordProject(), "Daily Site Diary", options));
        QVERIFY(bytes.startsWith("%PDF-"));
    }

    // The workspace's stored defaults come through the loader the builder is given; a builder given
    // none cannot load them.
    void reportDefaultsComeThroughTheLoader() {
        QStringList asked;
        // A loader that notes which workspace it was asked for. It holds a reference to the local
        // list, which works because each task is waited for before the test ends.
        const RecordPdfDefaultsLoader stored = [&asked](QString workspaceId) -> QCoro::Task<std::optional<QString>> {
            asked << workspaceId;
            co_return QStringLiteral(R"({"companyName":"Quay Build"})");
        };
        Project project = recordProject();
        // The builder is not given a workspace id; it has to take it from the project.
        project.workspaceId = QStringLiteral("w-9");
        QCOMPARE(async::waitForTask(loadRecordPdfDefaults(stored, QStringLiteral("w-9"))).companyName,
                 QStringLiteral("Quay Build"));
        const QByteArray bytes = async::waitForTask(buildSnagListPdf(stored, {}, project, {}, "Snag list"));
        QVERIFY(bytes.startsWith("%PDF-"));
        // One request from the direct call and one from the snag list builder, both for the same
        // workspace.
        QCOMPARE(asked, (QStringList{"w-9", "w-9"}));
        // An empty loader has to raise an error, not fall back quietly to the built-in defaults.
        QVERIFY_THROWS_EXCEPTION(UnboundPortError,
                                 async::waitForTask(buildSnagListPdf({}, {}, project, {}, "Snag list")));
    }

    // Record photos decode upright and only as large as their print needs: a quarter-turned 2000 x
    // 1000 photo covering a 132 x 78 pt tile is 367 px wide (200 dpi) with red on top; fitted inside
    // a box it is as tall as the box; a small one keeps its size.
    void photoTilesDecodeUprightAtTheirPrintSize() {
        using recordpdfkit::PictureFit;
        // Stored as 2000 x 1000, the photo is 1000 x 2000 once upright. To cover the tile the
        // width decides: 132 pt at 200 dpi is 132 / 72 * 200 = 367 px, and the height follows at
        // twice that, about 734.
        const QImage turned =
            recordpdfkit::decodePrintPicture(sidewaysJpeg(QSize(2000, 1000)), QSizeF(132, 78), PictureFit::Cover);
        QCOMPARE(turned.width(), 367);
        QVERIFY(qAbs(turned.height() - 734) <= 1);
        // Sampled 20 px from the top and bottom edges, well clear of the middle where the two
        // colours meet and JPEG blurs them. A picture left unturned would have red on the left
        // instead.
        QVERIFY(qRed(turned.pixel(turned.width() / 2, 20)) > 200);
        QVERIFY(qBlue(turned.pixel(turned.width() / 2, turned.height() - 20)) > 200);
        // Inside a 200 x 108 pt box the upright 1000 x 2000 photo is as tall as the box at 200 dpi.
        const QImage inside =
            recordpdfkit::decodePrintPicture(sidewaysJpeg(QSize(2000, 1000)), QSizeF(200, 108), PictureFit::Contain);
        // 108 pt at 200 dpi is 300 px, and the upright photo is half as wide as it is tall, so
        // about 150 px. The box's width of 200 pt is not the limit.
        QCOMPARE(inside.height(), 300);
        QVERIFY(qAbs(inside.width() - 150) <= 1);
        const QImage small =
            recordpdfkit::decodePrintPicture(sidewaysJpeg(QSize(100, 60)), QSizeF(132, 78), PictureFit::Cover);
        // Turned, but not enlarged to the 367 px the tile could use; scaling up would add size
        // without detail.
        QCOMPARE(small.size(), QSize(60, 100));
        // Bytes that are no picture give a null image instead of an exception, so the caller has
        // to check for it.
        QVERIFY(recordpdfkit::decodePrintPicture("not a picture", QSizeF(132, 78), PictureFit::Cover).isNull());
    }

    // A picture printed again at the same size is the one decoded before; another size or fit is
    // decoded for its own box.
    void printPicturesAreReusedPerBox() {
        using recordpdfkit::PictureFit;
        const QByteArray photo = sidewaysJpeg(QSize(1600, 900));
        const QImage first = recordpdfkit::decodePrintPicture(photo, QSizeF(112, 72), PictureFit::Cover);
        // Copies the bytes into a buffer of their own, so the second call can find the first
        // result only by comparing contents, not by the address of the data.
        const QImage again = recordpdfkit::decodePrintPicture(QByteArray(photo.constData(), photo.size()),
                                                              QSizeF(112, 72), PictureFit::Cover);
        QVERIFY(!first.isNull());
        // Copies of a QImage share their cache key until one is changed, so equal keys mean that
        // the same decoded pixels were handed out again.
        QCOMPARE(again.cacheKey(), first.cacheKey());
        const QImage contained = recordpdfkit::decodePrintPicture(photo, QSizeF(112, 72), PictureFit::Contain);
        QVERIFY(contained.cacheKey() != first.cacheKey());
        // Upright the photo is 900 x 1600. Covering 112 pt of width makes it about 553 px tall,
        // while fitting it inside 72 pt of height gives 200 px.
        QVERIFY(contained.height() < first.height()); // fitted inside, not covering
        const QImage larger = recordpdfkit::decodePrintPicture(photo, QSizeF(224, 144), PictureFit::Cover);
        // Twice the box gives about 622 px of width against 311, still within the photo's 900, so
        // the limit on enlarging plays no part.
        QVERIFY(larger.width() > first.width());
        QVERIFY(qRed(again.pixel(again.width() / 2, 20)) > 200); // still upright
    }

    // A mix of states at a size that forces many pages: 40 of the 120 records are closed and 80
    // open, and 12 carry the same photo. The result is judged by its structure, not by its
    // wording.
    void largeRegisterIsSound() {
        QList<ProjectActionItem> records;
        const QString photo = pictureUrl(640, 480);
        for (int n = 0; n < 120; ++n) {
            // Due dates run from 1 to 20 March, on both sides of docToday, so some open records
            // are overdue and others are not.
            ProjectActionItem record = openAction(n, QDate(2026, 3, 1).addDays(n % 20));
            // Thirty raised days with four records on each, which gives the register many day
            // headings to place across its pages.
            record.raisedAt = recordDay(QDate(2026, 1, 1).addDays(n % 30));
            record.status = n % 3 == 0 ? QStringLiteral("Closed") : QStringLiteral("Open");
            if (n % 10 == 0) {
                record.photoUrls = {photo};
            }
            records << record;
        }
        const QByteArray bytes = registerPdf(records, QStringLiteral("Register"));
        QVERIFY(pdfPageTexts(bytes).size() > 5);
        QVERIFY(qpdfAccepts(bytes));
    }
};

// The include after this line brings in the code moc generates for the class. Because the Q_OBJECT
// class is defined in a source file, it has to come after the class definition.
PELLORIN_TEST_MAIN(TestRecordPdfDocuments)
#include "test_record_pdf_documents.moc"
