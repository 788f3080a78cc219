// The photo log: its photos, pages and notes as data, then the document read back page by page
// (its header, summary band, day headings, photo tiles, notes section and footers), and the page
// header the photo log and the progress meeting record share.

#include "model/records/data/pdf/action_register_document.h"
#include "features/project_records/data/pdf/shared_record_pdf_kit.h"
#include "features/project_records/domain/photo_log_pages.h"
#include "pdf_readback.h"
#include "record_pdf_fixtures.h"

#include "test_registry.h"

#include <QTest>

#include <poppler-qt6.h>

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordpdf;
using namespace pellorin::testing;

namespace {
namespace photologpdftest {

const QDate newestDay(2026, 2, 10);
const QDateTime issued(QDate(2026, 2, 11), QTime(9, 0));

ProjectActionItem photoRecord(const QString &id, const QDateTime &created, const QStringList &photos,
                              const QString &note = QString()) {
    ProjectActionItem record = recordNamed(id, id.toUpper(), QStringLiteral("Photos of ") + id);
    record.category = QStringLiteral("Photo evidence");
    record.createdAt = Instant::fromDateTime(created);
    record.photoUrls = photos;
    if (!note.isEmpty()) {
        record.evidenceNote = note;
    }
    return record;
}

// Photos from a spec such as "LLLP|LL": L landscape, P portrait, days apart by "|", newest first.
QList<PhotoLogPhoto> photosOf(const QString &spec) {
    QList<PhotoLogPhoto> photos;
    int day = 0;
    int index = 0;
    for (const QChar kind : spec) {
        if (kind == QLatin1Char('|')) {
            ++day;
            continue;
        }
        const QDateTime created(newestDay.addDays(-day), QTime(17, 0).addSecs(-60 * ++index));
        PhotoLogPhoto photo;
        photo.record = photoRecord(QStringLiteral("p%1").arg(index), created, {pictureUrl()});
        photo.portrait = kind == QLatin1Char('P');
        photos << photo;
    }
    return photos;
}

// "0 1x4 L": the page's day (days before the newest; "-" for none), "c" when continued, its first
// number and photo count, and its layout.
QString pageText(const PhotoLogPage &page) {
    return QStringLiteral("%1%2 %3x%4 %5")
        .arg(page.day ? QString::number(page.day->daysTo(newestDay)) : QStringLiteral("-"),
             page.continued ? QStringLiteral("c") : QString(), QString::number(page.firstNumber),
             QString::number(page.entries.size()), page.portraitLayout ? QStringLiteral("P") : QStringLiteral("L"));
}

QStringList pageTexts(const QList<PhotoLogPage> &pages) {
    QStringList texts;
    for (const PhotoLogPage &page : pages) {
        texts << pageText(page);
    }
    return texts;
}

ProjectActionItem weekReport() {
    ProjectActionItem report = recordNamed("rep", "SN-12", "Site visit week 12");
    report.tags = {QStringLiteral("site-report")};
    report.raisedAt = recordDay(QDate(2026, 2, 3));
    return report;
}

QByteArray photoLogPdf(const QList<ProjectActionItem> &records, const QList<ProjectActionItem> &all = {},
                       const ProgrammeTitleDefaults &defaults = ProgrammeTitleDefaults::builtIn()) {
    return pdfkit::renderPdf(photoLogDocument(all, defaults, recordProject(), records, issued));
}

// The words of a page with their boxes, in points.
struct PageWords {
    std::unique_ptr<Poppler::Document> document;
    explicit PageWords(const QByteArray &bytes) : document(Poppler::Document::loadFromData(bytes)) { }
    QList<QRectF> boxes(int page, const QString &word) const {
        QList<QRectF> found;
        const std::unique_ptr<Poppler::Page> shown(document->page(page));
        for (const std::unique_ptr<Poppler::TextBox> &box : shown->textList()) {
            if (box->text() == word) {
                found << box->boundingBox();
            }
        }
        return found;
    }
};

QString all(const QStringList &pages) { return pages.join(QLatin1Char(' ')); }

} // namespace photologpdftest
} // namespace

using namespace photologpdftest;

class TestPhotoLogPdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A page takes the next four photos of its day, or two when any of those four is portrait.
    void pagination_data() {
        QTest::addColumn<QString>("photos");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("no photos") << "" << QStringList{"- 1x0 L"};
        QTest::newRow("five landscape") << "LLLLL" << QStringList{"0 1x4 L", "0c 5x1 L"};
        QTest::newRow("the fourth portrait") << "LLLP" << QStringList{"0 1x2 L", "0c 3x2 P"};
        QTest::newRow("the first portrait") << "PLLL" << QStringList{"0 1x2 P", "0c 3x2 L"};
        QTest::newRow("a portrait later in the day") << "LLPLL" << QStringList{"0 1x2 L", "0c 3x2 P", "0c 5x1 L"};
        QTest::newRow("four, then two on the older day") << "LLLL|LL" << QStringList{"0 1x4 L", "1 5x2 L"};
        QTest::newRow("a day of one between") << "LL|P|LLL" << QStringList{"0 1x2 L", "1 3x1 P", "2 4x3 L"};
    }
    void pagination() {
        QFETCH(QString, photos);
        QFETCH(QStringList, pages);
        QCOMPARE(pageTexts(photoLogPages(photoLogOrder(photosOf(photos)))), pages);
    }

    // Drawings lend no photos; a blank value keeps its place in the count that picks the note;
    // photos go newest record first, a record's own in their order; every photo with a note has a
    // card, numbered as its tile.
    void photosNotesAndOrder() {
        const QDateTime morning(newestDay, QTime(9, 0));
        ProjectActionItem drawing = photoRecord("dr", morning, {pictureUrl()});
        drawing.category = QStringLiteral("Snag drawing");
        ProjectActionItem tagged = photoRecord("pd", morning, {pictureUrl()});
        tagged.tags = {QStringLiteral(" Project-Drawing ")};
        const ProjectActionItem early =
            photoRecord("early", morning, {QStringLiteral("  "), pictureUrl()}, "Photo 1: first\nPhoto 2: second");
        const ProjectActionItem late =
            photoRecord("late", morning.addSecs(3600), {pictureUrl(), pictureUrl()}, "Wet screed");
        const ProjectActionItem same = photoRecord("same", morning, {pictureUrl()});
        const QList<PhotoLogPhoto> ordered = photoLogOrder(photoLogPhotos({drawing, early, tagged, late, same}));
        QStringList placed;
        for (const PhotoLogPhoto &photo : ordered) {
            placed << photo.record.id + QLatin1Char('/') + QString::number(photo.photoIndex);
        }
        QCOMPARE(placed, (QStringList{"late/1", "late/2", "early/2", "same/1"}));
        QStringList notes;
        for (const PhotoLogNote &note : photoLogNotes(ordered)) {
            notes << QStringLiteral("%1 %2").arg(note.number).arg(note.note);
        }
        QCOMPARE(notes, (QStringList{"1 Wet screed", "2 Wet screed", "3 second"}));
    }

    void visitLabels_data() {
        QTest::addColumn<QString>("title"); // empty: no report
        QTest::addColumn<QString>("label");
        QTest::newRow("no report") << ""
                                   << "Project photo record";
        QTest::newRow("a week") << "Site visit week 12"
                                << "Week 12 - Site meeting notes - 03/02/2026";
        QTest::newRow("no week") << "Site visit"
                                 << "Site meeting notes - 03/02/2026";
    }
    void visitLabels() {
        QFETCH(QString, title);
        QFETCH(QString, label);
        std::optional<ProjectActionItem> report;
        if (!title.isEmpty()) {
            report = weekReport();
            report->title = title;
        }
        QCOMPARE(photoLogVisitLabel(report), label);
    }

    // An empty log still makes its one page with the header and the band.
    void anEmptyLogIsOnePage_data() {
        QTest::addColumn<QList<ProjectActionItem>>("records");
        ProjectActionItem drawing = photoRecord("dr", issued, {pictureUrl()});
        drawing.tags = {QStringLiteral("snag-drawing")};
        QTest::newRow("no records") << QList<ProjectActionItem>{};
        QTest::newRow("only a drawing") << QList<ProjectActionItem>{drawing};
        QTest::newRow("no photos") << QList<ProjectActionItem>{photoRecord("none", issued, {}, "A note")};
    }
    void anEmptyLogIsOnePage() {
        QFETCH(QList<ProjectActionItem>, records);
        const QStringList pages = pdfPageTexts(photoLogPdf(records));
        QCOMPARE(pages.size(), 1);
        for (const QString &part :
             {QStringLiteral("Photo Log Report"),
              QStringLiteral("Project photo record | 0 photos | Prepared by Pellorin"), QStringLiteral("PHOTOS"),
              QStringLiteral("No photos are available for this report."), QStringLiteral("Page 1 of 1")}) {
            QVERIFY2(pages[0].contains(part), qPrintable(part + QStringLiteral(" missing from: ") + pages[0]));
        }
        QVERIFY(!pages[0].contains(QStringLiteral("on this page")));
        QVERIFY(!pages[0].contains(QStringLiteral("Photo Log Notes")));
    }

    // Two days: five landscape photos on the newer (four, then one continued), three landscape and
    // a portrait on the older (two, then the third with the portrait); the header on the first
    // page only, the notes after, every footer counting all pages.
    void photoPagesReadBack() {
        QList<ProjectActionItem> records;
        for (int n = 1; n <= 5; ++n) {
            records << photoRecord(QStringLiteral("n%1").arg(n), QDateTime(QDate(2026, 2, 3), QTime(10, n)),
                                   {pictureUrl(160, 120)}, QStringLiteral("Photo 1: newer note %1").arg(n));
        }
        for (int n = 1; n <= 4; ++n) {
            records << photoRecord(QStringLiteral("o%1").arg(n), QDateTime(QDate(2026, 2, 2), QTime(12, 0 - n + 10)),
                                   {n == 4 ? pictureUrl(90, 160) : pictureUrl(160, 120)});
        }
        const QStringList pages = pdfPageTexts(photoLogPdf(records, {weekReport()}));
        QCOMPARE(pages.size(), 5);
        const QList<QStringList> expected{
            {"Photo Log Report", "Week 12 - Site meeting notes - 03/02/2026 | 9 photos | Prepared by Pellorin",
             "Tuesday 03.02.2026 4 photos on this page", "Photo 001", "Ref N5", "Photo 004", "Tue 03.02.2026 10:05",
             "newer note 5"},
            {"Tuesday 03.02.2026 - continued 1 photo on this page", "Photo 005", "Ref N1"},
            {"Monday 02.02.2026 2 photos on this page", "Photo 006", "Photo 007", "No notes recorded."},
            {"Monday 02.02.2026 - continued 2 photos on this page", "Photo 008", "Photo 009", "Ref O4"},
            {"Photo Log Notes", "Week 12 - Site meeting notes - 03/02/2026 | Complete saved notes for 5 photos",
             "Photo evidence notes", "Photo 001 - Photos of n5", "N5 | 03.02.2026 10:05", "Photo 005 - Photos of n1"}};
        for (qsizetype page = 0; page < pages.size(); ++page) {
            for (const QString &part : expected[page]) {
                QVERIFY2(
                    pages[page].contains(part),
                    qPrintable(QStringLiteral("page %1: %2 missing from: %3").arg(page + 1).arg(part, pages[page])));
            }
            QVERIFY(pages[page].contains(QStringLiteral("Page %1 of 5").arg(page + 1)));
            QCOMPARE(pages[page].contains(QStringLiteral("Photo Log Report")), page == 0);
            QCOMPARE(pages[page].contains(QStringLiteral("PHOTOS")), page < 4);
        }
        QVERIFY(!pages[2].contains(QStringLiteral("continued")));
        QVERIFY(!pages[4].contains(QStringLiteral("Photo 006")));
    }

    // The image box is as high as the layout gives: 138 pt in rows of landscape photos, 330 pt on a
    // page with a portrait photo, 110 pt for a photo that is unavailable. Measured from the day
    // heading to the tile's number beneath the box.
    void imageBoxHeights_data() {
        QTest::addColumn<QStringList>("photos");
        QTest::addColumn<int>("height");
        QTest::newRow("landscape rows") << QStringList{pictureUrl(160, 120), pictureUrl(160, 120), pictureUrl(160, 120)}
                                        << 138;
        QTest::newRow("portrait") << QStringList{pictureUrl(90, 160), pictureUrl(160, 120)} << 330;
        QTest::newRow("unavailable") << QStringList{imageDataUrl(QByteArray("no picture"))} << 110;
    }
    void imageBoxHeights() {
        QFETCH(QStringList, photos);
        QFETCH(int, height);
        const QByteArray bytes = photoLogPdf({photoRecord("ph", issued, photos)});
        const PageWords words(bytes);
        const QList<QRectF> heading = words.boxes(0, QStringLiteral("page"));
        const QList<QRectF> number = words.boxes(0, QStringLiteral("001"));
        QCOMPARE(heading.size(), 1);
        QCOMPARE(number.size(), 1);
        const qreal below = number.first().top() - heading.first().bottom();
        QVERIFY2(below > height + 20 && below < height + 40, qPrintable(QString::number(below)));
        QCOMPARE(pdfPageTexts(bytes).first().contains(QStringLiteral("Image unavailable")), height == 110);
    }

    // A photo's note on its tile (three lines at most) and in full on its card; a diary photo
    // without a note has no note box, any other shows "No notes recorded."; the notes section's
    // header repeats on each of its pages.
    void notesOnTilesAndCards() {
        QList<ProjectActionItem> records;
        const QString longNote = QStringLiteral("The screed was still wet along the north wall, so the floor layer "
                                                "will return when the moisture reading is below the limit. ")
                                     .repeated(3);
        for (int n = 1; n <= 24; ++n) {
            records << photoRecord(QStringLiteral("w%1").arg(n), QDateTime(QDate(2026, 2, 3), QTime(8, n)),
                                   {pictureUrl(), pictureUrl()}, QStringLiteral("Card %1. ").arg(n) + longNote);
        }
        ProjectActionItem diary = photoRecord("dy", QDateTime(QDate(2026, 2, 4), QTime(8, 0)), {pictureUrl()});
        diary.category = QStringLiteral("Daily site diary");
        records << diary << photoRecord("plain", QDateTime(QDate(2026, 2, 4), QTime(7, 0)), {pictureUrl()});
        const QStringList pages = pdfPageTexts(photoLogPdf(records));
        const QString first = pages.first();
        QCOMPARE(first.count(QStringLiteral("No notes recorded.")), 1); // the plain photo's, not the diary's
        QVERIFY(first.contains(QStringLiteral("Ref DY")));
        qsizetype notesFrom = pages.size();
        for (qsizetype page = 0; page < pages.size(); ++page) {
            if (pages[page].contains(QStringLiteral("Photo Log Notes"))) {
                notesFrom = std::min(notesFrom, page);
                QVERIFY(pages[page].contains(QStringLiteral("Complete saved notes for 48 photos")));
            } else {
                QVERIFY2(page < notesFrom, "a notes page without its header");
            }
            QVERIFY(pages[page].contains(QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages.size())));
        }
        QVERIFY2(pages.size() - notesFrom >= 2, qPrintable(QString::number(pages.size() - notesFrom)));
        const QString notes = all(pages.mid(notesFrom));
        // Each card holds its whole note: the note's last words once per photo, both photos of a record.
        QCOMPARE(notes.count(QStringLiteral("Card 7.")), 2);
        QCOMPARE(notes.count(QStringLiteral("below the limit.")), 48 * 3);
        QVERIFY(!all(pages.mid(0, notesFrom))
                     .contains(QStringLiteral("below the limit. The screed was still wet "
                                              "along the north wall, so the floor layer will "
                                              "return when the moisture reading is below the "
                                              "limit. The")));
    }

    // Days and times are local: under London time, a photo taken at 00:30 on a summer morning
    // (23:30 UTC the evening before) is filed under its own morning and printed as 00:30.
    void localDaysAndTimes_data() {
        QTest::addColumn<QString>("created");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("summer night") << "2026-07-14T23:30:00Z"
                                      << QStringList{"Wednesday 15.07.2026", "Wed 15.07.2026 00:30",
                                                     "PH | 15.07.2026 00:30"};
        QTest::newRow("winter night") << "2026-01-14T23:30:00Z"
                                      << QStringList{"Wednesday 14.01.2026", "Wed 14.01.2026 23:30",
                                                     "PH | 14.01.2026 23:30"};
    }
    void localDaysAndTimes() {
        QFETCH(QString, created);
        QFETCH(QStringList, shown);
        const LondonTime london;
        ProjectActionItem record = photoRecord("ph", issued, {pictureUrl()}, "Taken at night");
        record.createdAt = *Instant::parse(created);
        const QString text = all(pdfPageTexts(photoLogPdf({record})));
        for (const QString &part : shown) {
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" missing from: ") + text));
        }
    }

    // The shared page header: the title's first line large and the rest joined beneath it in a
    // smaller size; the logo panel holds the company's name without a logo, and stays an outlined
    // panel when the name is empty.
    void sharedHeader_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("secondLine"); // its first word; empty: no second line
        QTest::newRow("two lines") << "Progress meeting\nWeek 12 - 03/02/2026"
                                   << "Acme Build"
                                   << "Week";
        QTest::newRow("three lines joined") << "Progress meeting\nWeek 12\n03/02/2026"
                                            << "Acme Build"
                                            << "Week";
        QTest::newRow("one line") << "Photo Log Report"
                                  << "Acme Build"
                                  << "";
        QTest::newRow("no company name") << "Photo Log Report"
                                         << ""
                                         << "";
    }
    void sharedHeader() {
        QFETCH(QString, title);
        QFETCH(QString, company);
        QFETCH(QString, secondLine);
        ProgrammeTitleDefaults defaults = ProgrammeTitleDefaults::builtIn();
        defaults.companyName = company;
        const shared_record_pdf_kit::Colours colours = shared_record_pdf_kit::colours();
        pdfkit::Document document =
            shared_record_pdf_kit::document(QStringLiteral("Header"), QMarginsF(36, 34, 36, 34), colours);
        document.body << shared_record_pdf_kit::header(colours, defaults, issued, std::nullopt, recordProject(),
                                                       QStringLiteral("Info line"), title);
        const QByteArray bytes = pdfkit::renderPdf(document);
        const QString text = pdfPageTexts(bytes).first();
        QVERIFY(text.contains(title.split(QLatin1Char('\n')).mid(1).join(QLatin1Char(' '))));
        QVERIFY(text.contains(QStringLiteral("Issued 11.02.2026 09:00")));
        QVERIFY(text.contains(QStringLiteral("Info line")));
        QVERIFY(company.isEmpty() || text.contains(company));
        const PageWords words(bytes);
        const QRectF firstWord = words.boxes(0, title.section(QLatin1Char(' '), 0, 0)).value(0);
        QVERIFY(!firstWord.isEmpty());
        if (!secondLine.isEmpty()) {
            const QRectF second = words.boxes(0, secondLine).value(0);
            QVERIFY(second.top() >= firstWord.bottom() - 1);
            const qreal ratio = firstWord.height() / second.height();
            QVERIFY2(ratio > 1.2 && ratio < 1.45, qPrintable(QString::number(ratio))); // 22 pt over 16.5 pt
        }
        // The panel's outline runs down its left side whatever it holds.
        const std::unique_ptr<Poppler::Page> page(words.document->page(0));
        const QImage drawn = page->renderToImage(72, 72).convertToFormat(QImage::Format_RGB32);
        const QColor line = colours.line;
        int outlined = 0;
        for (int y = 40; y < 88; ++y) {
            for (int x = 35; x <= 37; ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (qAbs(pixel.red() - line.red()) < 40 && qAbs(pixel.blue() - line.blue()) < 40 &&
                    pixel.lightness() < 245) {
                    ++outlined;
                    break;
                }
            }
        }
        QVERIFY2(outlined > 40, qPrintable(QString::number(outlined)));
    }
};

PELLORIN_TEST_MAIN(TestPhotoLogPdf)
#include "test_photo_log_pdf.moc"
