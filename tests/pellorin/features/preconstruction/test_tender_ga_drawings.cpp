// A tender's general-arrangement plans: how a picked file is named and typed, the drawing record a
// plan becomes, and the intake of picked files (a PDF one plan per rendered page at 144 dpi, images
// as they are, empty files skipped, and a PDF that cannot be rendered adding nothing).

#include "features/preconstruction/data/tender_ga_intake.h"
#include "features/preconstruction/domain/tender_ga_drawings.h"

#include "async/wait_for.h"

#include "test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>

using namespace pellorin;
using namespace pellorin::preconstruction;

namespace {
namespace gadrawingstest {

// A PDF of `pages` sheets of the given size, each with a line of text.
QByteArray generatedPdf(int pages, QPageSize::PageSizeId size = QPageSize::A4) {
    // The buffer writes into this array, so it is declared first and outlives the buffer, the
    // writer and the painter that depend on it.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(size));
    // At 72 dots per inch one painter unit is one point, so the rectangle and text below are
    // placed in points and fit both sheet sizes used here.
    writer.setResolution(72);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        // The writer starts with its first page open, so a break is needed only before later
        // pages: three pages take two calls. Breaking on page 0 as well would add a blank sheet
        // and one plan too many.
        if (page > 0)
            writer.newPage();
        painter.drawRect(40, 40, 200, 120);
        painter.drawText(60, 100, QStringLiteral("Level %1").arg(page + 1));
    }
    // Ending the painter completes the PDF while the buffer is still open. Left to the destructor,
    // that would happen only after the return value had been formed.
    painter.end();
    return bytes;
}

// The image a data URL holds, and its MIME type.
QImage imageOf(const QString &dataUrl, QString *mime = nullptr) {
    // Everything after the first comma is the base64 payload. The base64 alphabet has no comma, so
    // the first one is the separator.
    const qsizetype comma = dataUrl.indexOf(QLatin1Char(','));
    // Five is the length of "data:". In "data:image/png;base64," the semicolon is at index 14, so
    // 14 - 5 = 9 characters are taken, which is "image/png".
    if (mime)
        *mime = dataUrl.mid(5, dataUrl.indexOf(QLatin1Char(';')) - 5);
    // Bytes that cannot be decoded give a null image rather than an error, so callers check
    // isNull() or the size.
    return QImage::fromData(QByteArray::fromBase64(dataUrl.mid(comma + 1).toLatin1()));
}

// A small but real PNG. The intake test also passes these bytes under a .WEBP name, to show that
// the type follows the file name and not the content.
QByteArray pngBytes() {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace gadrawingstest
} // namespace

using namespace gadrawingstest;

class TestTenderGaDrawings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesAndTypes_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("mime");
        QTest::addColumn<bool>("pdf");
        // A PDF gets the same MIME type as a name with no extension, so the type cannot tell a PDF
        // apart. That is why isPdfGaDrawing is checked in a column of its own.
        QTest::newRow("pdf") << "Level 1.pdf"
                             << "Level 1"
                             << "image/jpeg" << true;
        QTest::newRow("upper-case PDF") << "ROOF.PDF"
                                        << "ROOF"
                                        << "image/jpeg" << true;
        QTest::newRow("upper-case JPG") << "Ground.JPG"
                                        << "Ground"
                                        << "image/jpeg" << false;
        QTest::newRow("upper-case WEBP") << "Basement.WEBP"
                                         << "Basement"
                                         << "image/webp" << false;
        QTest::newRow("png, only the last extension goes") << "Plan.rev.B.png"
                                                           << "Plan.rev.B"
                                                           << "image/png" << false;
        // The space before the dot goes too, so the name has to be trimmed after the extension is
        // cut. Trimming the whole file name first would leave "Mezzanine ".
        QTest::newRow("trimmed") << "  Mezzanine .jpeg"
                                 << "Mezzanine"
                                 << "image/jpeg" << false;
        QTest::newRow("no extension") << "Sketch"
                                      << "Sketch"
                                      << "image/jpeg" << false;
        // A dot with nothing after it does not count as an extension, so the base name keeps it.
        QTest::newRow("a dot at the end is kept") << "Sketch."
                                                  << "Sketch."
                                                  << "image/jpeg" << false;
    }
    void namesAndTypes() {
        QFETCH(QString, file);
        QFETCH(QString, base);
        QFETCH(QString, mime);
        QFETCH(bool, pdf);
        QCOMPARE(gaDrawingBaseName(file), base);
        QCOMPARE(tenderDrawingMime(file), mime);
        QCOMPARE(isPdfGaDrawing(file), pdf);
    }

    void references_data() {
        QTest::addColumn<int>("existing");
        QTest::addColumn<QStringList>("references");
        // The number is existing + index + 1: with two drawings held, index 0 gives 2 + 0 + 1 = 3,
        // written "GA-003".
        QTest::newRow("after two") << 2 << QStringList{"GA-003", "GA-004", "GA-005"};
        QTest::newRow("the first") << 0 << QStringList{"GA-001", "GA-002", "GA-003"};
        // Three digits are a minimum width, not a limit: 998 + 1 + 1 = 1000 is written in full.
        QTest::newRow("past three digits") << 998 << QStringList{"GA-999", "GA-1000", "GA-1001"};
    }
    void references() {
        QFETCH(int, existing);
        QFETCH(QStringList, references);
        const Instant now = Instant::fromUtcMicroseconds(1767225600123456);
        QStringList made;
        for (int index = 0; index < 3; ++index)
            made
                << *gaDrawingRecord({"a.png", "A", "data:image/png;base64,"}, index, existing, "p", "w", now).reference;
        QCOMPARE(made, references);
    }

    // Every column the record sets, for the second plan of a save.
    void theDrawingRecord() {
        // The instant has digits below the millisecond (…123456), so a record that rounded its
        // times or its id to milliseconds would fail the comparisons below.
        const Instant now = Instant::fromUtcMicroseconds(1767225600123456);
        const PendingGaDrawing plan{"Level 1.pdf", "  Level 1 - page 2 ", "data:image/png;base64,AAAA"};
        const ProjectActionItem record = gaDrawingRecord(plan, 1, 2, "planning-a", "ws-1", now);
        // The id joins the save's microseconds and the plan's index. All plans of one save share
        // the instant, so the index is what keeps their ids apart.
        QCOMPARE(record.id, QStringLiteral("precon-ga-1767225600123456-1"));
        QCOMPARE(record.projectId, QStringLiteral("planning-a"));
        QCOMPARE(record.workspaceId, std::optional<QString>("ws-1"));
        QCOMPARE(record.reference, std::optional<QString>("GA-004"));
        QCOMPARE(record.source, QStringLiteral("Pre-construction GA drawings"));
        QCOMPARE(record.category, QStringLiteral("Site survey drawing"));
        QCOMPARE(record.title, QStringLiteral("Level 1 - page 2"));
        QCOMPARE(record.details, std::optional<QString>("General arrangement plan uploaded from Level 1.pdf for the "
                                                        "tender-stage Initial Site Visit."));
        QCOMPARE(record.ownerType, QStringLiteral("Contractor"));
        QCOMPARE(record.status, QStringLiteral("Closed"));
        QCOMPARE(record.priority, QStringLiteral("Green"));
        QCOMPARE(record.riskAllocation, QStringLiteral("Record only"));
        // The record is closed at the moment it is raised, in line with its "Closed" status. The
        // loop covers all four times with the one instant passed in.
        for (const Instant &at : {record.raisedAt, *record.closedAt, record.createdAt, record.updatedAt})
            QCOMPARE(at.utcMicroseconds(), now.utcMicroseconds());
        QCOMPARE(record.delayDaysClaimed, 0);
        QCOMPARE(record.delayDaysAgreed, 0);
        QCOMPARE(record.costImpact.toInteger(), 0);
        QVERIFY(!record.requiresClientResponse);
        QCOMPARE(record.photoUrls, QStringList{"data:image/png;base64,AAAA"});
        QCOMPARE(record.clientStatus, QStringLiteral("Pending"));
        QVERIFY(record.clientJournal.isEmpty());
        QCOMPARE(record.tags,
                 (QStringList{"desktop", "ga-drawing", "project-drawing", "site-survey-drawing", "preconstruction"}));
        QVERIFY(!record.ownerName && !record.dueAt && !record.raisedBy);
    }

    void blankNamesAndStoredPlans() {
        QVERIFY(!anyBlankPlanName({{"a.png", "A", ""}, {"b.png", "B", ""}}));
        QVERIFY(anyBlankPlanName({{"a.png", "A", ""}, {"b.png", "  ", ""}}));
        ProjectActionItem plan;
        plan.title = QStringLiteral("Ground");
        plan.tags = {QStringLiteral("ga-drawing")};
        ProjectActionItem note;
        note.tags = {QStringLiteral("site-survey")};
        // Records are picked by the "ga-drawing" tag: of the three passed, the two notes tagged
        // "site-survey" drop out.
        QCOMPARE(gaDrawingRecords({note, plan, note}).size(), 1);
        QCOMPARE(gaDrawingRecords({note, plan}).first().title, QStringLiteral("Ground"));
    }

    // Three pages of "Level 1.pdf" give three plans of that file, each a PNG at 144 dpi; images
    // keep their bytes and type; an empty file is skipped.
    void theIntakeMakesAPlanPerPage() {
        const QByteArray png = pngBytes();
        // The mix covers each path at once: a PDF of several pages, an empty file, an image under
        // an upper-case extension and a PDF under one.
        const QList<PickedFile> files{
            {"Level 1.pdf", generatedPdf(3)}, {"Empty.png", {}}, {"Roof.WEBP", png}, {"SITE.PDF", generatedPdf(1)}};
        const QList<PendingGaDrawing> plans = async::waitForTask(gaDrawingsFromFiles(files));
        QStringList names;
        QStringList fileNames;
        for (const PendingGaDrawing &plan : plans) {
            names << plan.planName;
            fileNames << plan.fileName;
        }
        // Three pages, nothing for the empty file, one image and one page make five plans in the
        // order picked. The first page takes the bare base name, and the suffix starts at page 2.
        QCOMPARE(names, (QStringList{"Level 1", "Level 1 - page 2", "Level 1 - page 3", "Roof", "SITE"}));
        QCOMPARE(fileNames, (QStringList{"Level 1.pdf", "Level 1.pdf", "Level 1.pdf", "Roof.WEBP", "SITE.PDF"}));
        QString mime;
        const QImage page = imageOf(plans.first().dataUrl, &mime);
        QCOMPARE(mime, QStringLiteral("image/png"));
        QCOMPARE(page.width(), 1190); // A4 (595.3 points) at 144 dpi
        // Index 3 is the image, after the three pages of the first PDF. Its whole data URL is
        // compared, so encoding the image again would show here.
        QCOMPARE(plans.at(3).dataUrl, QStringLiteral("data:image/webp;base64,") + QString::fromLatin1(png.toBase64()));
        QVERIFY(!imageOf(plans.at(4).dataUrl).isNull());
    }

    // An A1 sheet keeps 144 dpi: 1684 by 2384 points give 3368 by 4768 pixels.
    void anA1SheetIsRenderedAt144Dpi() {
        const QList<PendingGaDrawing> plans =
            async::waitForTask(gaDrawingsFromFiles({{"A1.pdf", generatedPdf(1, QPageSize::A1)}}));
        QCOMPARE(plans.size(), 1);
        const QImage page = imageOf(plans.first().dataUrl);
        // 1684 points × 144 / 72 = 3368 pixels. A cap on the size of the rendered image would make
        // this and the height smaller.
        QCOMPARE(page.width(), 3368);
        QCOMPARE(page.height(), 4768);
    }

    // A PDF that cannot be rendered, or a file that could not be read at all (unlike an empty one),
    // makes the whole pick add nothing, good files included.
    void aFailedFileAddsNothing_data() {
        QTest::addColumn<PickedFile>("failed");
        QTest::newRow("PDF not rendered") << PickedFile{"Broken.pdf", QByteArray("%PDF-1.4 not really")};
        // The third member says whether the file could be read. Empty bytes with the default value
        // are skipped, as the intake test shows, while empty bytes with false fail the whole pick.
        QTest::newRow("image not read") << PickedFile{"Locked.png", {}, false};
        QTest::newRow("PDF not read") << PickedFile{"Locked.pdf", {}, false};
    }
    void aFailedFileAddsNothing() {
        QFETCH(PickedFile, failed);
        // The good image comes first, so a plan already made for it has to be dropped when the
        // later file fails.
        const QList<PendingGaDrawing> plans =
            async::waitForTask(gaDrawingsFromFiles({{"Good.png", pngBytes()}, failed}));
        QVERIFY(plans.isEmpty());
    }
};

PELLORIN_TEST_MAIN(TestTenderGaDrawings)
#include "test_tender_ga_drawings.moc"
