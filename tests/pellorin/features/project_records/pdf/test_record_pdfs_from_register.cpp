// The record documents as a user gets them in the app as it is composed: the register's "PDF" of a
// section (records, snag list, site survey report, progress meeting), a photo day's photo log and the
// client review page's download, each read back page by page.

#include "../fake_action_records_remote.h"
#include "../register_page_harness.h"
#include "record_pdf_fixtures.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/pdf/pdf_output.h"
#include "features/project_records/domain/client_review.h"
#include "features/project_records/presentation/client_review_page.h"
#include "pdf_readback.h"
#include "shared/kit/transient_message.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

#include "test_registry.h"
#include "condition_wait.h"

using pellorin::testing::waitFor;

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::testing;

namespace {
namespace registerpdfstest {

// An already finished task for the preview handler to hand back. Keeping the coroutine here lets
// the handler's lambda stay an ordinary function, so its store into `shown` is done by the time
// the call returns.
QCoro::Task<std::optional<bool>> previewShown() { co_return false; }

// Turns a record into the JSON row the fake remote serves. `id` and `project_id` are inserted
// last, and since `insert` replaces a value already under that key, the row ends up with the
// record's own ids whatever the conversion wrote there.
QJsonObject rowOf(const ProjectActionItem &record) {
    QJsonObject row = record.toRowWithIdentity().toJsonObject();
    row.insert(QStringLiteral("id"), record.id);
    row.insert(QStringLiteral("project_id"), record.projectId);
    return row;
}

// The register page over the given records, with whatever PDF the app shows caught on its way to
// the preview.
struct RegisterPdfs {
    // Shared with the harness, so a test can still change the remote's behaviour after the page is
    // built, as the photo failure test does through `downloadWith`.
    std::shared_ptr<FakeActionRecordsRemote> remote = std::make_shared<FakeActionRecordsRemote>();
    std::unique_ptr<RegisterPageHarness> harness;
    // Empty until the app hands over a PDF. A later PDF replaces an earlier one and nothing resets
    // it, so a test that wanted a second PDF would have to clear it before pressing again.
    std::optional<PdfPreviewRequest> shown;

    // The rows go into the remote before the harness is built, so no load by the page can run
    // ahead of them.
    explicit RegisterPdfs(const QList<ProjectActionItem> &records) {
        for (const ProjectActionItem &record : records) {
            remote->rows.append(rowOf(record));
        }
        harness = std::make_unique<RegisterPageHarness>(remote);
        // The object's address is both the key of the registration and what the handler writes
        // through, so the registration must end with the object.
        PdfOutput::registerPreview(this, [this](PdfPreviewRequest request) {
            shown = std::move(request);
            return previewShown();
        });
    }
    // The destructor body runs before the members are destroyed, so the handler is gone before
    // `shown` and the page are. It also runs when a failed check returns early from a test, which
    // keeps one test's handler out of the next.
    ~RegisterPdfs() { PdfOutput::unregisterPreview(this); }
    // The registered handler holds this address, so the object has to stay where it was built.
    // Declaring the copy operations deleted also means that no move operations are generated.
    RegisterPdfs(const RegisterPdfs &) = delete;
    RegisterPdfs &operator=(const RegisterPdfs &) = delete;

    // Several widgets can carry the same object name, for example one button per card, so hidden
    // and disabled ones are skipped and the first usable one wins. Returns null when there is
    // none, which `press` takes as "not yet".
    QAbstractButton *button(const QString &name) const {
        for (QAbstractButton *found : harness->page->findChildren<QAbstractButton *>(name)) {
            if (found->isVisible() && found->isEnabled()) {
                return found;
            }
        }
        return nullptr;
    }
    // Presses the first shown button of that name once the section has loaded; false when none is.
    bool press(const QString &name) const {
        QAbstractButton *found = nullptr;
        // The condition stores the button it finds, so the one clicked below is the one that ended
        // the wait. It searches afresh on each try, because the page may create or replace its
        // buttons while it loads.
        if (!waitFor([&] { return (found = button(name)) != nullptr; },
                     QStringLiteral("the button %1 to show").arg(name))) {
            return false;
        }
        // `click` runs the connected slots before it returns, but the PDF is built asynchronously,
        // so a true result means only that the button was pressed. Waiting for the document is
        // left to `shownPages`.
        found->click();
        return true;
    }
    // The pages of the PDF shown next (none within the time: empty).
    QStringList shownPages() {
        // 1200 turns of 25 ms give the export about 30 seconds. `qWait` keeps the event loop
        // running, without which the app's asynchronous work could not go on to reach the preview
        // handler.
        for (int turn = 0; turn < 1200 && !shown; ++turn) {
            // Paced between tries; the loop's own condition is what it waits for.
            QTest::qWait(25);
        }
        // A timeout is no failure here, only an empty list. Tests must therefore check the pages
        // or their text before they read `shown->bytes`, since `shown` may still be empty.
        return shown ? pdfPageTexts(shown->bytes) : QStringList();
    }
};

// An action numbered throughout by `n`: 1 gives id "a1", reference "ACT-1" and title "Task 01".
// The two-digit padding keeps one title from being found inside another, as "Task 1" would be
// inside "Task 12".
ProjectActionItem action(int n, const QString &status = QStringLiteral("Open")) {
    ProjectActionItem record = recordNamed(QStringLiteral("a%1").arg(n), QStringLiteral("ACT-%1").arg(n),
                                           QStringLiteral("Task %1").arg(n, 2, 10, QLatin1Char('0')));
    record.category = QStringLiteral("Action");
    record.status = status;
    record.details = QStringLiteral("Fix the fire stopping around the riser on level %1 before the inspection.").arg(n);
    return record;
}

// A snag that belongs to the list "Level 2" of 2 March 2026. The list is known only from the title
// and date in the snag's journal entry, so two snags made here are expected in one PDF headed
// "Level 2 - 02.03.2026" with "2 snags".
ProjectActionItem listSnag(const QString &id, const QString &reference, const QString &title) {
    ProjectActionItem snag = snagNamed(id, reference, title);
    snag.status = QStringLiteral("Open");
    snag.clientJournal = {
        metaEntry(QStringLiteral("snag-meta"),
                  QCborMap{{QStringLiteral("list_title"), "Level 2"}, {QStringLiteral("list_date"), "2026-03-02"}})};
    snag.details = QStringLiteral("Room: Kitchen");
    return snag;
}

// A survey record with what its report card prints: the report's title and date and the dimensions
// from the journal entry, and one small picture as evidence.
ProjectActionItem reportSurvey(const QString &id, const QString &reference, const QString &title) {
    ProjectActionItem survey = surveyNamed(id, reference, title);
    survey.clientJournal = {
        metaEntry(QStringLiteral("site-survey-meta"), QCborMap{{QStringLiteral("report_title"), "Pre-start survey"},
                                                               {QStringLiteral("report_date"), "2026-03-02"},
                                                               {QStringLiteral("dimensions"), "4.2 m x 3.1 m"}})};
    survey.photoUrls = {pictureUrl(120, 90)};
    return survey;
}

// For checks that don't depend on the page a text falls on. The space keeps the last word of one
// page from running into the first word of the next.
QString allPages(const QStringList &pages) { return pages.join(QLatin1Char(' ')); }

// A snag of the "Level 2" list pinned on `drawingId` at the given fractions of the drawing.
ProjectActionItem pinnedSnag(const QString &id, const QString &reference, const QString &drawingId, QPointF at) {
    ProjectActionItem snag = listSnag(id, reference, QStringLiteral("Pinned ") + reference);
    // The link to the drawing is kept in this field. The pinned snags put the drawing's id here;
    // the survey test also links by the drawing's reference.
    snag.linkedCommercialReference = drawingId;
    snag.ownerName = QStringLiteral("Tiler");
    // This replaces the whole journal that `listSnag` filled, so the list title and date have to
    // be given again or the snag would lose its list. The location is a fraction of the drawing's
    // width and height, so 0.5 and 0.6 mean halfway across and three fifths down.
    snag.clientJournal = {metaEntry(QStringLiteral("snag-meta"), QCborMap{{QStringLiteral("list_title"), "Level 2"},
                                                                          {QStringLiteral("list_date"), "2026-03-02"},
                                                                          {QStringLiteral("location_x"), at.x()},
                                                                          {QStringLiteral("location_y"), at.y()}})};
    return snag;
}

// Where a picture of one colour lies on a page, in points: the span of the pixel rows that hold at
// least `minRun` pixels near that colour (so smaller copies of it elsewhere on the page are not
// counted). Empty when no row does.
QRectF colourArea(Poppler::Page &page, QColor colour, int minRun) {
    // At 72 dots per inch one pixel is one point, so pixel positions can be compared with text
    // boxes without scaling. The RGB32 format gives four bytes per pixel, which the cast of the
    // scan line to `QRgb` below relies on.
    const QImage image = page.renderToImage(72, 72).convertToFormat(QImage::Format_RGB32);
    // Each channel may be up to 23 steps off, as drawing and image compression can shift a colour
    // slightly. For a red of 46 that accepts 23 to 69.
    const auto near = [&](QRgb pixel) {
        return std::abs(qRed(pixel) - colour.red()) < 24 && std::abs(qGreen(pixel) - colour.green()) < 24 &&
               std::abs(qBlue(pixel) - colour.blue()) < 24;
    };
    // `top` and `bottom` start at -1 for "no row yet", while `left` and `right` start beyond the
    // opposite edges so that the first row that counts sets both.
    int top = -1, bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // `count` is the number of matching pixels in the row, not the longest unbroken run. A
        // plan row 433 pixels wide with a minimum of 300 still counts when markers drawn over it
        // hide up to 133 of them.
        int count = 0, first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (near(line[x])) {
                ++count;
                first = first < 0 ? x : first;
                last = x;
            }
        }
        // Only rows that reach the minimum widen the area, so a few stray pixels of a like colour
        // elsewhere cannot stretch it.
        if (count >= minRun) {
            top = top < 0 ? y : top;
            bottom = y;
            left = std::min(left, first);
            right = std::max(right, last);
        }
    }
    // The far edges are one past the last matching pixel, because that pixel belongs to the area:
    // columns 10 to 19 give a width of 10, not 9.
    return top < 0 ? QRectF() : QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
}

// The centres of the words `word` on a page, in points.
QList<QPointF> wordCentres(Poppler::Page &page, const QString &word) {
    // The word must match in full, so "1" finds neither "10" nor "SG-1". A number can stand in
    // several places on a page, so each centre is returned and the caller looks for one in the
    // right spot. The positions run from the page's top left corner, as in `colourArea`.
    QList<QPointF> centres;
    for (const std::unique_ptr<Poppler::TextBox> &box : page.textList()) {
        if (box->text() == word) {
            centres << box->boundingBox().center();
        }
    }
    return centres;
}

} // namespace registerpdfstest
} // namespace

using namespace registerpdfstest;

// Qt Test runs each private slot as a test and takes the rows of a slot from the one with the same
// name and `_data` added. The slots share no members: each builds its own records and page, so
// their order does not matter.
class TestRecordPdfsFromRegister : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each section's "PDF" builds its own layout from the records on screen.
    void eachSectionsPdfReadsBack_data() {
        // The column names and types must match the `QFETCH` lines of the test below; a mismatch
        // shows up only when the test runs.
        QTest::addColumn<QString>("section");
        QTest::addColumn<QList<ProjectActionItem>>("records");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QStringList>("expected");
        // One open and one closed action, so the summary reads as four labels followed by their
        // four counts, 1 0 0 0: the closed action is not counted as open. It still has to appear,
        // under the completed heading.
        QTest::newRow("actions register")
            << "Actions" << QList<ProjectActionItem>{action(1), action(2, QStringLiteral("Closed"))}
            << QStringList{"records-pdf"}
            << QStringList{"Mill Lane",
                           "Site address not recorded",
                           "Open Overdue Due next 7 days RFIs 1 0 0 0",
                           "Task 01",
                           "Task 02",
                           "Completed / closed records",
                           "Produced with Pellorin",
                           "Page 1 of 2",
                           "Page 2 of 2"};
        // Two presses are needed here, since the list has to be opened before its own PDF button
        // can be pressed. The expected page text stops at "Page 1 of", which leaves the number of
        // pages free.
        QTest::newRow("snag list")
            << "Snag List"
            << QList<ProjectActionItem>{listSnag("s1", "SG-014", "Cracked tile"),
                                        listSnag("s2", "SG-020", "Loose socket")}
            << QStringList{"snag-list-open", "snag-list-pdf"}
            << QStringList{"Level 2 - 02.03.2026", "Cracked tile", "Loose socket", "Kitchen", "2 snags", "Page 1 of"};
        QTest::newRow("site survey report")
            << "Site Survey" << QList<ProjectActionItem>{reportSurvey("v1", "SV-1", "Existing boiler position")}
            << QStringList{"survey-report-pdf"}
            << QStringList{"Pre-start survey", "Existing boiler position", "4.2 m x 3.1 m", "Page 1 of"};
    }
    void eachSectionsPdfReadsBack() {
        QFETCH(QString, section);
        QFETCH(QList<ProjectActionItem>, records);
        QFETCH(QStringList, presses);
        QFETCH(QStringList, expected);
        RegisterPdfs app(records);
        app.harness->open(section);
        // The order matters: a press may bring up the button the next one needs, and `press` waits
        // for it.
        for (const QString &name : presses) {
            QVERIFY2(app.press(name), qPrintable(name));
        }
        const QString text = allPages(app.shownPages());
        // Checked on its own so that a timeout is reported as such and not as the first missing
        // text. It also guards the read of `shown->bytes` at the end.
        QVERIFY2(!text.isEmpty(), "no PDF was shown");
        for (const QString &part : expected) {
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing from: ") + text.left(600)));
        }
        QVERIFY(qpdfAccepts(app.shown->bytes));
    }

    // The "All" section's "PDF" is the progress meeting record of the latest site report: its
    // actions by owner with those carried forward from earlier visits, then the visit's records by
    // kind, each group heading starting with room below it, the header on the first page only and
    // times in local time.
    void theAllSectionPrintsTheProgressMeeting() {
        // Stays in scope for the whole test, because the record times must come out in London time
        // both when the records are made and when the PDF is built.
        const LondonTime london;
        ProjectActionItem report = recordNamed("rep", "SN-12", "Site visit week 12");
        report.category = QStringLiteral("Site meeting report");
        // This tag marks the record as a site report. The visit's records point back to it with
        // the same tag followed by a colon and the report's id, "site-report:rep".
        report.tags = {QStringLiteral("site-report")};
        report.raisedAt = recordDay(QDate(2026, 2, 3));
        report.raisedBy = QStringLiteral("Sam Site");
        auto visitRecord = [](const QString &id, const QString &category, const QString &title) {
            ProjectActionItem record = recordNamed(id, id.toUpper(), title);
            record.category = category;
            record.status = QStringLiteral("Open");
            record.tags << QStringLiteral("site-report:rep");
            record.raisedAt = recordDay(QDate(2026, 2, 3));
            record.details = QStringLiteral("Checked with the site manager during the walk round; to be followed up "
                                            "with the trade before the next visit and recorded on the programme.");
            return record;
        };
        // Open, without the visit's tag and raised on 2 February, the day before the visit: this
        // is the action expected under "Carried forward".
        ProjectActionItem earlier = recordNamed("old", "ACT-1", "Earlier open action");
        earlier.category = QStringLiteral("Action");
        earlier.status = QStringLiteral("Open");
        earlier.raisedAt = recordDay(QDate(2026, 2, 2));
        earlier.ownerName = QStringLiteral("Zed Ltd");
        // A copy that differs in id, title and day only. Raised on 4 February, a day after the
        // visit, it must be left out, which shows that the date decides and not just the open
        // status.
        ProjectActionItem later = earlier;
        later.id = QStringLiteral("late");
        later.title = QStringLiteral("Raised after the visit");
        later.raisedAt = recordDay(QDate(2026, 2, 4));
        ProjectActionItem rfi = visitRecord("rfi-1", "RFI", "Door schedule query");
        rfi.ownerCompany = QStringLiteral("acme");
        // Tagged as part of the visit like the others, yet its title must not appear in the
        // document.
        ProjectActionItem diary = visitRecord("dy", "Daily site diary", "Diary of the day");
        QList<ProjectActionItem> records{report, earlier, later, rfi, diary};
        // The three kinds are added in turn, so the PDF has to group them itself. Twelve records
        // with a long text each also carry the document past one page, which the header and
        // heading checks below need.
        for (int n = 1; n <= 4; ++n) {
            records << visitRecord(QStringLiteral("sg-%1").arg(n), "Snag", QStringLiteral("Cracked tile %1").arg(n));
            records << visitRecord(QStringLiteral("tw-%1").arg(n), "Temporary works",
                                   QStringLiteral("Prop check %1").arg(n));
            records << visitRecord(QStringLiteral("dn-%1").arg(n), "Drainage",
                                   QStringLiteral("Walk round note %1").arg(n));
        }
        // Entries 0 to 4 are the five records listed above, so 5 is the first one the loop added,
        // "sg-1". The reference stays good only while the list does not grow; appending after this
        // point could move its storage.
        ProjectActionItem &photographed = records[5];
        photographed.photoUrls = {pictureUrl(),
                                  imageDataUrl(pictureBytes(QSize(30, 20), Qt::red, "BMP"), QLatin1String("bmp")),
                                  pictureUrl(40, 80)};
        // The captions are matched to the photos by number. Photo 2 gets none, so the caption for
        // photo 3 must not slip down to it.
        photographed.evidenceNote = QStringLiteral("Photo 1: Left side\nPhoto 3: Right side");
        // London is an hour ahead of UTC in July, so this prints as 15.07.2026 00:30. The day
        // differs from the 3 February on which the record was raised, so the expected line can
        // come only from this field.
        photographed.createdAt = *Instant::parse(QStringLiteral("2026-07-14T23:30:00Z"));

        RegisterPdfs app(records);
        app.harness->open(QStringLiteral("All"));
        QVERIFY(app.press(QStringLiteral("records-pdf")));
        const QStringList pages = app.shownPages();
        const QString text = allPages(pages);
        // With a single page the check that the header is on the first page only would prove
        // nothing.
        QVERIFY2(pages.size() >= 2, qPrintable(text.left(600)));
        for (const QString &part :
             {QStringLiteral("Week 12 - 03/02/2026"), QStringLiteral("Carried out by: Sam Site"),
              QStringLiteral("Action list by owner"), QStringLiteral("Carried forward"), QStringLiteral("Zed Ltd"),
              QStringLiteral("acme"), QStringLiteral("Attached photos (3)"), QStringLiteral("Photo 1: Left side"),
              QStringLiteral("Photo 3: Right side"), QStringLiteral("SG-1 | 15.07.2026 00:30"),
              QStringLiteral("Cracked tile 4"), QStringLiteral("Prop check 4"), QStringLiteral("Walk round note 4")}) {
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing from: ") + text.left(900)));
        }
        QCOMPARE(text.count(QStringLiteral("Earlier open action")), 1); // in the action list only
        QVERIFY(!text.contains(QStringLiteral("Raised after the visit")));
        QVERIFY(!text.contains(QStringLiteral("Diary of the day")));
        QVERIFY(!text.contains(QStringLiteral("Image unavailable"))); // the BMP is drawn
        // A single `arg` fills both places, so for three pages this looks for "Page 3 of 3".
        QVERIFY(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            QCOMPARE(pages[i].contains(QStringLiteral("Prepared by Pellorin")), i == 0);
        }

        // The page texts carry no positions, so the same bytes are opened again to measure where
        // the headings stand.
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(app.shown->bytes);
        QVERIFY(document);
        QStringList headingsSeen;
        for (int i = 0; i < document->numPages(); ++i) {
            const std::unique_ptr<Poppler::Page> page(document->page(i));
            // Box positions are measured down from the top, so the room under a heading is the
            // body's bottom less the heading's top. On a page 842 points high the body would end
            // at 804, and a heading could start no lower than 664.
            const qreal bodyBottom = page->pageSizeF().height() - 38;
            for (const std::unique_ptr<Poppler::TextBox> &box : page->textList()) {
                // The list holds single words, so "Temporary" stands for the heading "Temporary
                // works". The records' titles and details avoid these three words; using one there
                // would make ordinary text count as a heading.
                if (box->text() == QLatin1String("Snag") || box->text() == QLatin1String("Temporary") ||
                    box->text() == QLatin1String("Drainage")) {
                    headingsSeen << box->text();
                    QVERIFY2(bodyBottom - box->boundingBox().top() >= 140,
                             qPrintable(QStringLiteral("%1 on page %2 at %3")
                                            .arg(box->text())
                                            .arg(i + 1)
                                            .arg(box->boundingBox().top())));
                }
            }
        }
        // Sorted because the order of the groups is not what is tested. Comparing the whole list
        // requires each heading exactly once, and it fails if the loop above found none and so
        // checked nothing.
        headingsSeen.sort();
        QCOMPARE(headingsSeen, (QStringList{"Drainage", "Snag", "Temporary"}));
    }

    // A day's "PDF" in the Photo Evidence section is the photo log of that day's photos, named by
    // the day's site report, filed and timed in local time, with the notes after.
    void thePhotoEvidenceDayPrintsThePhotoLog() {
        const LondonTime london;
        ProjectActionItem report = recordNamed("rep", "SN-29", "Site visit week 29");
        report.category = QStringLiteral("Site meeting report");
        report.tags = {QStringLiteral("site-report")};
        report.raisedAt = *Instant::parse(QStringLiteral("2026-07-15"));
        report.createdAt = *Instant::parse(QStringLiteral("2026-07-15T08:00:00Z"));
        QList<ProjectActionItem> records{report};
        // Three records with two photos each make the "6 photos" of the title. They are created at
        // 23:31, 23:32 and 23:33 UTC, so the third is the one expected as "Wed 15.07.2026 00:33".
        for (int n = 1; n <= 3; ++n) {
            ProjectActionItem photo = recordNamed(QStringLiteral("ph-%1").arg(n), QStringLiteral("PH-%1").arg(n),
                                                  QStringLiteral("Night pour %1").arg(n));
            photo.category = QStringLiteral("Photo evidence");
            photo.tags = {QStringLiteral("site-report:rep")};
            photo.raisedAt = report.raisedAt;
            // 23:30 UTC on the 14th is 00:30 on the 15th in London.
            photo.createdAt = *Instant::parse(QStringLiteral("2026-07-14T23:3%1:00Z").arg(n));
            photo.photoUrls = {pictureUrl(160, 120), pictureUrl(90, 160)};
            photo.evidenceNote = QStringLiteral("Photo 2: Formwork %1 struck").arg(n);
            records << photo;
        }
        RegisterPdfs app(records);
        app.harness->open(QStringLiteral("Photo Evidence"));
        QVERIFY(app.press(QStringLiteral("photo-day-pdf")));
        const QStringList pages = app.shownPages();
        const QString text = allPages(pages);
        QVERIFY2(!text.isEmpty(), "no PDF was shown");
        for (const QString &part :
             {QStringLiteral("Photo Log Report"),
              QStringLiteral("Week 29 - Site meeting notes - 15/07/2026 | 6 photos"),
              QStringLiteral("Wednesday 15.07.2026 2 photos on this page"), QStringLiteral("Wed 15.07.2026 00:33"),
              QStringLiteral("Wednesday 15.07.2026 - continued"), QStringLiteral("Photo Log Notes"),
              QStringLiteral("Photo 002 - Night pour 3"), QStringLiteral("Formwork 1 struck")}) {
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing from: ") + text.left(900)));
        }
        // In UTC the photos belong to the 14th, so that date anywhere in the text would mean a day
        // or a time was printed without conversion.
        QVERIFY(!text.contains(QStringLiteral("14.07.2026")));
        QCOMPARE(pages.size(), 4); // three pages of a landscape and a portrait photo, then the notes
        QVERIFY(pages.last().contains(QStringLiteral("Page 4 of 4")));
        QVERIFY(qpdfAccepts(app.shown->bytes));
    }

    // The snag list's "PDF" draws each pinned snag's report number on its drawing's plan at the
    // snag's fractions of the plan's printed box, beside the plan key and above the trade log.
    void snagListPdfPinsItsSnagsOnThePlan() {
        // A strong colour of its own lets `colourArea` find the plan on the rendered page without
        // knowing where the layout puts it.
        const QColor planColour(0x2e, 0xb8, 0x4a);
        ProjectActionItem drawing = recordNamed(QStringLiteral("dr-1"), QStringLiteral("DR-01"), "Level 2 plan");
        drawing.category = QStringLiteral("Project drawing");
        drawing.tags = {QStringLiteral("project-drawing")};
        drawing.photoUrls = {pictureUrl(1020, 600, planColour)};
        // None of the points lies on the diagonal or in the exact middle, so swapped axes or an
        // upside-down plan would put the markers visibly elsewhere: (0.5, 0.6) would become (0.6,
        // 0.5) or (0.5, 0.4).
        const QList<QPointF> fractions{{0.15, 0.25}, {0.5, 0.6}, {0.85, 0.2}};
        QList<ProjectActionItem> records{drawing};
        // The snags are numbered from 1 in the order of `fractions`, and the marker check below
        // relies on it: the marker "2" must lie at `fractions[1]`.
        for (int n = 0; n < fractions.size(); ++n) {
            records << pinnedSnag(QStringLiteral("s%1").arg(n + 1), QStringLiteral("SG-%1").arg(n + 1),
                                  QStringLiteral("dr-1"), fractions[n]);
        }
        RegisterPdfs app(records);
        app.harness->open(QStringLiteral("Snag List"));
        QVERIFY(app.press(QStringLiteral("snag-list-open")));
        QVERIFY(app.press(QStringLiteral("snag-list-pdf")));
        const QString text = allPages(app.shownPages());
        for (const QString &part : {QStringLiteral("Level 2 plan 3 snags"), QStringLiteral("Plan key"),
                                    QStringLiteral("Snag action log by trade"), QStringLiteral("Tiler 3 items")}) {
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing from: ") + text.left(900)));
        }

        const std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(app.shown->bytes);
        QVERIFY(document);
        bool planFound = false;
        for (int i = 0; i < document->numPages() && !planFound; ++i) {
            const std::unique_ptr<Poppler::Page> page(document->page(i));
            // The plan should be about 433 points wide, so asking for 300 matching pixels in a row
            // finds it and passes over narrower copies of the drawing.
            const QRectF plan = colourArea(*page, planColour, 300);
            if (plan.isEmpty()) {
                continue;
            }
            // The height sets the scale of the fit: 255 / 600 is 0.425, less than 510 / 1020 =
            // 0.5, and 1020 times 0.425 is 433.5.
            planFound = true;
            // 1020 x 600 fitted within 510 x 255 is 433.5 x 255.
            QVERIFY2(std::abs(plan.width() - 433.5) < 3 && std::abs(plan.height() - 255) < 3,
                     qPrintable(QStringLiteral("%1 x %2").arg(plan.width()).arg(plan.height())));
            for (int n = 0; n < fractions.size(); ++n) {
                // Worked out from the plan as found on the page, so the check holds wherever the
                // layout places it. The first snag, at 0.15 and 0.25, should lie about 65 points
                // right of and 64 below the plan's top left corner.
                const QPointF expected(plan.left() + fractions[n].x() * plan.width(),
                                       plan.top() + fractions[n].y() * plan.height());
                const QList<QPointF> centres = wordCentres(*page, QString::number(n + 1));
                // The same number may also stand in the plan key or elsewhere on the page, so it
                // is enough that one of its places is within 4 points of the expected one.
                const bool drawn = std::any_of(centres.cbegin(), centres.cend(), [&](QPointF centre) {
                    return std::abs(centre.x() - expected.x()) < 4 && std::abs(centre.y() - expected.y()) < 4;
                });
                QVERIFY2(drawn,
                         qPrintable(
                             QStringLiteral("marker %1 not at %2,%3").arg(n + 1).arg(expected.x()).arg(expected.y())));
            }
        }
        // The checks above run only on a page with the plan, so without this line a PDF that lacks
        // it would pass.
        QVERIFY2(planFound, "no plan was drawn");
    }

    // A survey report's "PDF" prints that report only: its records grouped by drawing in the order
    // they were raised, numbered 1, 2, 3 across the report, the drawing's plan with its key, then a
    // card per record with its evidence, reference line, dimensions and notes.
    void siteSurveyReportPdfGroupsAndNumbersItsRecords() {
        const LondonTime london;
        ProjectActionItem drawing = recordNamed(QStringLiteral("dr-r"), QStringLiteral("DR-07"), "Roof plan");
        drawing.category = QStringLiteral("Project drawing");
        drawing.tags = {QStringLiteral("project-drawing")};
        drawing.photoUrls = {pictureUrl(400, 300, Qt::white)};
        // The register keeps the day a record was raised; the report date is the survey's own.
        auto survey = [](const QString &id, const QString &title, int day, const QString &reportTitle,
                         const QString &reportDate) {
            // The references run SS-91, SS-92 and so on, while the PDF is expected to print SS-001
            // and up. The two cannot be confused, so a match shows the report's own numbering.
            ProjectActionItem record = surveyNamed(id, QStringLiteral("SS-9%1").arg(day), title);
            record.raisedAt = recordDay(QDate(2026, 5, day));
            record.clientJournal = {
                metaEntry(QStringLiteral("site-survey-meta"), QCborMap{{QStringLiteral("report_title"), reportTitle},
                                                                       {QStringLiteral("report_date"), reportDate}})};
            return record;
        };
        ProjectActionItem flue = survey("v1", "Flue terminal", 1, "roof survey", "2026-05-03");
        flue.linkedCommercialReference = QStringLiteral("dr-r");
        flue.linkedProgrammeActivity = QStringLiteral("Loft");
        flue.details = QStringLiteral("Check clearance to the bedroom window.");
        flue.evidenceNote = QStringLiteral("Taken from the scaffold lift.");
        flue.photoUrls = {pictureUrl(120, 90)};
        // Replaces the journal written by `survey`, so the title and date are repeated to keep the
        // record in its report. This is the only record with dimensions and a marked location.
        flue.clientJournal = {
            metaEntry(QStringLiteral("site-survey-meta"), QCborMap{{QStringLiteral("report_title"), "roof survey"},
                                                                   {QStringLiteral("report_date"), "2026-05-03"},
                                                                   {QStringLiteral("dimensions"), "600 x 600 mm"},
                                                                   {QStringLiteral("location_x"), 0.3},
                                                                   {QStringLiteral("location_y"), 0.4}})};
        // This title, the one above and the one below differ in capitals and punctuation but share
        // a date, and the three must end up in one report.
        ProjectActionItem gutter = survey("v2", "Gutter run", 2, "Roof survey", "2026-05-03");
        ProjectActionItem ridge = survey("v3", "Ridge tiles", 3, "Roof: Survey!", "2026-05-03");
        ridge.linkedCommercialReference = QStringLiteral("DR-07"); // found by the drawing's reference
        ProjectActionItem basement = survey("v4", "Basement damp", 4, "Basement", "2026-04-01");

        // Given neither in the order raised nor grouped by drawing, so the sequence checked below
        // has to come from the report itself.
        RegisterPdfs app({drawing, ridge, basement, gutter, flue});
        app.harness->open(QStringLiteral("Site Survey"));
        QVERIFY(app.press(QStringLiteral("survey-report-pdf"))); // the latest report's card comes first
        const QString text = allPages(app.shownPages());
        QVERIFY2(!text.isEmpty(), "no PDF was shown");
        // The summary's "3 1 1 1" stands for three records, of which only the flue has dimensions,
        // a plan location and a photo. The ridge is on the drawing without a position, hence
        // "Location not marked"; the gutter has no drawing at all.
        for (const QString &part :
             {QStringLiteral("Survey records Dimensions / quantities Plan locations Photos & sketches 3 1 1 1"),
              QStringLiteral("Roof: Survey! - 03.05.2026"), QStringLiteral("Roof plan 2 survey items"),
              QStringLiteral("Plan key"), QStringLiteral("Location not marked"),
              QStringLiteral("No drawing selected 1 survey item"), QStringLiteral("SS-001 | 01.05.2026 00:00 | Loft"),
              QStringLiteral("Dimensions / quantities 600 x 600 mm"),
              QStringLiteral("Survey notes Check clearance to the bedroom window."),
              QStringLiteral("Evidence note Taken from the scaffold lift."), QStringLiteral("Survey photo"),
              QStringLiteral("No photo or sketch attached")}) {
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing from: ") + text.left(1200)));
        }
        QVERIFY(!text.contains(QStringLiteral("Basement damp")));
        // The drawing's cards (1 and 3) come before the one without a drawing (2).
        const qsizetype first = text.indexOf(QStringLiteral("SS-001 | 01.05.2026"));
        const qsizetype third = text.indexOf(QStringLiteral("SS-003 | 03.05.2026"));
        const qsizetype second = text.indexOf(QStringLiteral("SS-002 | 02.05.2026"));
        // `indexOf` gives -1 for a text that is missing. With `first` at least 0 and the others
        // each required to be greater than the one before, a missing card fails here as surely as
        // a misplaced one.
        QVERIFY2(first >= 0 && third > first && second > third, qPrintable(text.left(1200)));
        QVERIFY(qpdfAccepts(app.shown->bytes));
    }

    // A long register: the header stands on page 1 only, the footer on every page; a card of 40
    // photos and 6,000 characters of notes is placed, split where it must be, with every word kept.
    void aLongRegisterKeepsItsHeaderFooterAndEveryNoteWord() {
        ProjectActionItem big = action(1);
        QStringList words;
        // Each word is eight characters, so with the spaces between them 667 words come to 6,002
        // characters, and the loop stops at "note0666". The fixed width keeps one word from being
        // found inside another, so each search below stands for exactly one word.
        for (int n = 0; words.join(QLatin1Char(' ')).size() < 6000; ++n) {
            words << QStringLiteral("note%1").arg(n, 4, 10, QLatin1Char('0'));
        }
        big.details = words.join(QLatin1Char(' '));
        for (int n = 0; n < 40; ++n) {
            // The widths run from 160 to 199, so no two of the 40 pictures are the same.
            big.photoUrls << pictureUrl(160 + n, 120);
        }
        QList<ProjectActionItem> records{big};
        for (int n = 2; n <= 12; ++n) {
            records << action(n);
        }
        RegisterPdfs app(records);
        app.harness->open(QStringLiteral("Actions"));
        QVERIFY(app.press(QStringLiteral("records-pdf")));
        const QStringList pages = app.shownPages();
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        const QString count = QString::number(pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            QVERIFY2(pages[i].contains(QStringLiteral("Page %1 of ").arg(i + 1) + count),
                     qPrintable(pages[i].right(80)));
            QVERIFY(pages[i].contains(QStringLiteral("Produced with Pellorin")));
            // Comparing with `i == 0` tests both sides at once: the first page must have the
            // header text and the later ones must not.
            QCOMPARE(pages[i].contains(QStringLiteral("Issue date")), i == 0);
            QCOMPARE(pages[i].contains(QStringLiteral("Project status")), i == 0);
        }
        const QString text = allPages(pages);
        // Searched one by one, because a card that splits between pages has footer text in the
        // middle of its notes. A word lost or cut at such a break is named in the failure.
        for (const QString &word : words) {
            QVERIFY2(text.contains(word), qPrintable(word));
        }
    }

    // A record whose stored photo cannot be fetched stops the export with its message; nothing is
    // shown.
    void unloadedPhotosStopTheExportWithItsMessage() {
        ProjectActionItem record = action(1);
        record.photoUrls = {QStringLiteral("storage://project-media/p-1/missing.jpg")};
        RegisterPdfs app({record});
        // Set before the section is opened, so no download can run ahead of it. The `co_return`
        // after the throw is never reached but makes the lambda a coroutine; without it the error
        // would be thrown at the call itself and not come out of the awaited task.
        app.remote->downloadWith = [](QString) -> QCoro::Task<QByteArray> {
            throw AppError(QStringLiteral("The photo store is unreachable."));
            co_return QByteArray();
        };
        app.harness->open(QStringLiteral("Actions"));
        QVERIFY(app.press(QStringLiteral("records-pdf")));
        // The export fails some time after the press, so the message is polled for up to 10
        // seconds. Its text is read straight after, since a transient message may not stay.
        QTRY_VERIFY_WITH_TIMEOUT(TransientMessage::current(app.harness->page), 10000);
        QVERIFY2(
            TransientMessage::current(app.harness->page)
                ->text()
                .contains(QStringLiteral("Some photos are still loading. Retry photos before exporting this report.")),
            qPrintable(TransientMessage::current(app.harness->page)->text()));
        // Checked only after the message has appeared; before that, an empty `shown` might just
        // mean that the export was still running.
        QVERIFY(!app.shown);
    }

    // The client's copy from a review link: built by the app's own builder, closed records left out
    // and no completed section.
    void theClientReviewCopyLeavesClosedRecordsOut() {
        // Declared before the services, the host and the page, which work with its address. Locals
        // are destroyed in reverse order, so it outlives them.
        AppContainer container;
        // Starts from the app's own services and replaces only loading, sign-in, download and
        // export recording, so the PDF itself is still built by the real code.
        ClientReviewServices services = ClientReviewServices::forApp(&container);
        ProjectActionItem open = action(1);
        // Both records are made RFIs to go with the "rfi" the page is opened with, so the closed
        // one differs from the open one in status and title, not in kind.
        open.category = QStringLiteral("RFI");
        open.title = QStringLiteral("Confirm the door ironmongery");
        ProjectActionItem closed = action(2, QStringLiteral("Closed"));
        closed.category = QStringLiteral("RFI");
        closed.title = QStringLiteral("Confirm the paint colours");
        const QJsonObject payload{
            {"project", QJsonObject{{"id", "p-1"}, {"project_name", "Block A"}, {"client_name", "Acme Homes"}}},
            {"settings", QJsonObject{}},
            {"actions", QJsonArray{rowOf(open), rowOf(closed)}}};
        services.loadPayload = [payload](QString, QString) -> QCoro::Task<ActionReviewPayload> {
            co_return ActionReviewPayload::fromJson(payload, {});
        };
        services.signedIn = [] { return false; };
        auto saved = std::make_shared<QByteArray>();
        services.download = [saved](QByteArray bytes, QString) -> QCoro::Task<bool> {
            *saved = bytes;
            co_return true;
        };
        services.recordExport = [](PdfReportExport) -> QCoro::Task<> { co_return; };
        QWidget host;
        // Attached before the page is created under the host, so the container is already in place
        // while the page is being built.
        state::attachProviderContainer(&host, &container);
        host.resize(1200, 900);
        // The host owns the page as its Qt parent and deletes it, so the test must not.
        auto *page = new ProjectActionsClientReviewPage(
            {QStringLiteral("p-1"), QStringLiteral("tok-1"), QStringLiteral("rfi"), std::nullopt}, std::move(services),
            &host);
        page->resize(host.size());
        host.show();
        QPushButton *download = nullptr;
        // The button is looked up again on each try, and the `&&` keeps a null result from being
        // used. Waiting for it to be enabled matters because `click` does nothing on a disabled
        // button.
        QTRY_VERIFY_WITH_TIMEOUT(
            (download = page->findChild<QPushButton *>(QStringLiteral("client-review-download"))) &&
                download->isEnabled(),
            10000);
        download->click();
        QTRY_VERIFY_WITH_TIMEOUT(!saved->isEmpty(), 30000);
        const QString text = allPages(pdfPageTexts(*saved));
        // The open record's title comes first because it shows that there is text to search; the
        // two absence checks after it would pass on an empty document.
        QVERIFY2(text.contains(QStringLiteral("Confirm the door ironmongery")), qPrintable(text.left(600)));
        QVERIFY(!text.contains(QStringLiteral("Confirm the paint colours")));
        QVERIFY(!text.contains(QStringLiteral("Completed / closed records")));
        QVERIFY(page->copyDownloaded());
    }
};

// The `.moc` include after this is needed because the `Q_OBJECT` class is declared in a source
// file and not in a header; without it the generated meta-object code would be missing when
// linking.
PELLORIN_TEST_MAIN(TestRecordPdfsFromRegister)
#include "test_record_pdfs_from_register.moc"
