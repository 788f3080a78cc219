// The drawings library's rules (names, types, page resolution, references, choice lists, linked
// counts, unlinking) and the plan snapshot cut around a snag's pin.

#include "model/records/domain/record_kinds.h"
#include "model/records/domain/site_snag_record.h"
#include "model/records/domain/site_survey_record.h"
#include "model/records/domain/site_drawings.h"
#include "model/records/domain/snag_plan_snapshot.h"
#include "site_record_fixtures.h"

#include <QBuffer>
#include <QCborArray>
#include <QImage>
#include <QTest>

#include "test_registry.h"
#include "picture_data.h"

namespace {
namespace sitedrawingstest {

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::sitefixtures;

// The picture is plain white because the tests that use it look only at its size, so the numbers
// passed in are the whole input.
QString pngDataUrl(int width, int height) {
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), Qt::white));
}

// Everything after the first comma is taken as base64. Bytes that don't decode to an image give a
// null QImage, whose size is 0 × 0, so a broken picture fails the size comparison instead of
// crashing.
QSize decodedSize(const QString &dataUrl) {
    const QByteArray bytes = QByteArray::fromBase64(dataUrl.section(QLatin1Char(','), 1).toLatin1());
    return QImage::fromData(bytes).size();
}

// The kind changes only the category text; the reference is taken as given, so a test may pair
// them freely. The photo holds a single byte, enough to count as having a picture but not to be
// decoded. Tests that cut a snapshot must replace it.
ProjectActionItem drawing(const QString &id, const QString &title, const QString &reference,
                          DrawingLibraryKind kind = DrawingLibraryKind::FloorPlans) {
    ProjectActionItem item =
        siteRecord(id, kind == DrawingLibraryKind::FloorPlans ? QStringLiteral("Project drawing")
                                                              : QStringLiteral("Site survey drawing"));
    item.title = title;
    item.reference = reference;
    item.photoUrls = {QStringLiteral("data:image/png;base64,AA==")};
    return item;
}

// The journal has the contractor entry first and the meta entry last. Tests rely on that order
// when they read first() and last(), and on the size being 2 before anything is removed.
ProjectActionItem pinnedSnag(const QString &id, const std::optional<QString> &linked, const QCborMap &meta) {
    ProjectActionItem snag = tagged(siteRecord(id, QStringLiteral("Snag")), {QStringLiteral("snag-list")});
    snag.linkedCommercialReference = linked;
    snag.clientJournal = {QCborMap{{QStringLiteral("type"), QStringLiteral("contractor")}}, meta};
    return snag;
}

// Besides its type, the entry holds seven values about the drawing and pin and six that belong to
// the snag itself: the three list values, the sketch and the two completion values. Unlinking has
// to tell these two groups apart.
QCborMap fullSnagMeta(const QString &drawingId) {
    QCborMap meta;
    meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
    meta.insert(QStringLiteral("list_title"), QStringLiteral("Level 2"));
    meta.insert(QStringLiteral("list_type"), QStringLiteral("Handover"));
    meta.insert(QStringLiteral("list_date"), QStringLiteral("2025-03-05"));
    meta.insert(QStringLiteral("drawing_id"), drawingId);
    meta.insert(QStringLiteral("drawing_title"), QStringLiteral("Ground"));
    meta.insert(QStringLiteral("location_x"), 0.5);
    meta.insert(QStringLiteral("location_y"), 0.5);
    meta.insert(QStringLiteral("plan_image"), QStringLiteral("data:image/jpeg;base64,AA=="));
    meta.insert(QStringLiteral("plan_marker_x"), 0.5);
    meta.insert(QStringLiteral("plan_marker_y"), 0.5);
    meta.insert(QStringLiteral("sketch_image"), QStringLiteral("data:image/png;base64,BB=="));
    meta.insert(QStringLiteral("completion_photos"), QCborArray{QStringLiteral("data:image/png;base64,CC==")});
    meta.insert(QStringLiteral("completion_comment"), QStringLiteral("Done"));
    return meta;
}

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. Tests build their own records and share no fields, so they don't depend
// on running order.
class TestSiteDrawings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("mime");
        // Outer blanks and the extension go, and underscores and hyphens turn into spaces. A PDF
        // name is expected to report image/png, not a PDF type.
        QTest::newRow("pdf pack") << " ground_floor-plan.PDF "
                                  << "ground floor plan"
                                  << "image/png";
        // Once the separators and the extension are gone the title is empty, so a fixed fallback
        // title takes its place.
        QTest::newRow("nothing left") << "_-.png"
                                      << "Plan drawing"
                                      << "image/png";
        // There is no dot before the ending here, yet everything from the dollar sign on is
        // expected to vanish.
        QTest::newRow("dollar number") << "Plan$2 png"
                                       << "Plan"
                                       << "image/png";
        QTest::newRow("jpeg any case") << "Site photo.JPEG"
                                       << "Site photo"
                                       << "image/jpeg";
        QTest::newRow("jpg") << "a.jpg"
                             << "a"
                             << "image/jpeg";
        // A run of mixed blanks, underscores and hyphens collapses into one space, so " -- "
        // doesn't leave a gap of several.
        QTest::newRow("webp") << "Level__2 -- east.webp"
                              << "Level 2 east"
                              << "image/webp";
        // Only the last extension is cut; the inner ".pdf" stays as part of the title.
        QTest::newRow("one extension only") << "plan.pdf.png"
                                            << "plan.pdf"
                                            << "image/png";
    }
    void names() {
        QFETCH(QString, fileName);
        QFETCH(QString, title);
        QFETCH(QString, mime);
        QCOMPARE(cleanMobileDrawingName(fileName), title);
        QCOMPARE(imageMimeFromName(fileName), mime);
    }

    void pageResolution_data() {
        QTest::addColumn<QSizeF>("points");
        QTest::addColumn<double>("dpi");
        // The longer side is limited to 3200 pixels. At 72 points to the inch that means dpi =
        // 3200 × 72 / 3370 = 230400 / 3370, about 68.4.
        QTest::newRow("A0 landscape") << QSizeF(3370, 2384) << 230400.0 / 3370;
        // The height is the longer side here, so a calculation that always used the width would
        // fail this row.
        QTest::newRow("A1 portrait") << QSizeF(1684, 2384) << 230400.0 / 2384;
        // At 144 dpi the longer side is 842 × 144 / 72 = 1684 pixels, well under the limit, so the
        // resolution stays at 144 and isn't raised to fill it.
        QTest::newRow("A4") << QSizeF(595, 842) << 144.0;
        // This is where the two rules meet: 230400 / 1600 is exactly 144.
        QTest::newRow("exactly 1600 points") << QSizeF(1600, 900) << 144.0;
    }
    void pageResolution() {
        QFETCH(QSizeF, points);
        QFETCH(double, dpi);
        QCOMPARE(drawingPageDpi(points), dpi);
        // Checks the limit itself, whatever the expected dpi says. The small excess over 3200
        // allows for floating-point rounding in the divide and multiply.
        QVERIFY(std::max(points.width(), points.height()) * drawingPageDpi(points) / 72 <= 3200.0001);
    }

    // The page index counts from zero while the name counts from one, so index 2 of 3 becomes
    // "Page 3". A single page keeps the plain title.
    void pageNames() {
        QCOMPARE(drawingPageName(QStringLiteral("ground floor plan"), 0, 1), QStringLiteral("ground floor plan"));
        QCOMPARE(drawingPageName(QStringLiteral("ground floor plan"), 2, 3),
                 QStringLiteral("ground floor plan - Page 3"));
    }

    void choiceLists() {
        ProjectActionItem noPhoto = drawing(QStringLiteral("d0"), QStringLiteral("Empty"), QStringLiteral("DRG-009"));
        // A drawing with no picture can't be pinned on, so d0 must be missing from every list
        // below, although its category fits.
        noPhoto.photoUrls.clear();
        const QList<ProjectActionItem> records{
            drawing(QStringLiteral("d1"), QStringLiteral("basement"), QStringLiteral("DRG-001")),
            drawing(QStringLiteral("d2"), QStringLiteral("Roof"), QStringLiteral("SSD-001"),
                    DrawingLibraryKind::SiteSurvey),
            drawing(QStringLiteral("d3"), QStringLiteral("Attic"), QStringLiteral("DRG-002")),
            noPhoto,
            siteRecord(QStringLiteral("snag"), QStringLiteral("Snag")),
        };
        // Reducing the choices to ids lets one comparison check both which drawings are offered
        // and their order.
        const auto ids = [](const QList<MobileSnagDrawing> &drawings) {
            QStringList result;
            for (const MobileSnagDrawing &choice : drawings) {
                result << choice.record.id;
            }
            return result;
        };
        QCOMPARE(ids(mobileSnagDrawings(records)), (QStringList{"d3", "d1"}));
        QCOMPARE(ids(mobileSiteSurveyDrawings(records)), (QStringList{"d2"}));
        // Both selectable lists offer both kinds together. The expected order fits titles compared
        // by character code, capitals first: Attic, Roof, basement. A comparison that ignores case
        // would put basement before Roof.
        QCOMPARE(ids(mobileSelectableSnagDrawings(records)), (QStringList{"d3", "d2", "d1"}));
        QCOMPARE(ids(mobileSelectableSiteSurveyDrawings(records)), (QStringList{"d3", "d2", "d1"}));
    }

    void references() {
        QList<ProjectActionItem> records{drawing("a", "A", "DRG-001"), drawing("b", "B", "DRG-002"),
                                         drawing("c", "C", "DRG-003")};
        // Pages of one pack number on from the drawings made earlier in the same add.
        const QString first = nextDrawingReference(records, DrawingLibraryKind::FloorPlans);
        // The new drawing must be in the list before the next reference is asked for; otherwise
        // DRG-004 would be handed out twice.
        records.append(drawing("d", "D", first));
        QCOMPARE(first, QStringLiteral("DRG-004"));
        QCOMPARE(nextDrawingReference(records, DrawingLibraryKind::FloorPlans), QStringLiteral("DRG-005"));
        // Each kind has its own number series, so the floor plans already present don't move the
        // survey series on from 001.
        QCOMPARE(nextDrawingReference(records, DrawingLibraryKind::SiteSurvey), QStringLiteral("SSD-001"));
        // DRG-002 deleted of three: counting alone would hand out DRG-003 again.
        const QList<ProjectActionItem> afterDelete{drawing("a", "A", "DRG-001"), drawing("c", "C", "DRG-003")};
        // The next number follows the highest one in use, 3, and the gap left at 2 isn't filled.
        QCOMPARE(nextDrawingReference(afterDelete, DrawingLibraryKind::FloorPlans), QStringLiteral("DRG-004"));
    }

    void newRecord() {
        // The time carries six decimal places because the id below is built from microseconds; a
        // time cut to milliseconds would give a different id.
        const Instant now = at(QStringLiteral("2025-03-05T09:00:00.123456Z"));
        const ProjectActionItem made =
            newDrawingRecord(DrawingLibraryKind::SiteSurvey, siteNotesProject(),
                             PickedDrawing{QStringLiteral("Roof"), QStringLiteral("data:image/png;base64,AA==")},
                             QStringLiteral("SSD-002"), now);
        QCOMPARE(made.id, QStringLiteral("mobile-site-survey-drawing-") + QString::number(now.utcMicroseconds()));
        QCOMPARE(made.category, QStringLiteral("Site survey drawing"));
        QCOMPARE(made.tags, (QStringList{"mobile", "site-survey-drawing"}));
        QCOMPARE(made.photoUrls, QStringList{"data:image/png;base64,AA=="});
        // The workspace isn't among the picked values; it has to be carried over from the project.
        QCOMPARE(made.workspaceId, std::optional<QString>(QStringLiteral("w-1")));
        QCOMPARE(made.raisedAt, now);
        // The category and tags written for a new record must be ones the classifier recognises,
        // or the drawing wouldn't show up in its own library.
        QVERIFY(records::isSiteSurveyDrawingItem(made));
    }

    void linkedCountsAndUse() {
        // Created offline as "mobile-project-drawing-1"; stored as "row-7".
        ProjectActionItem plan = drawing(QStringLiteral("row-7"), QStringLiteral("Ground"), QStringLiteral("DRG-001"));
        // The tag keeps the id from before the sync. Without it, snags linked while offline would
        // no longer match the stored row.
        plan.tags = {QStringLiteral("project-drawing"),
                     QStringLiteral("offline-write:create:mobile-project-drawing-1")};
        const QList<ProjectActionItem> snags{
            pinnedSnag("s1", QStringLiteral("mobile-project-drawing-1"), fullSnagMeta("mobile-project-drawing-1")),
            pinnedSnag("s2", std::nullopt, fullSnagMeta("row-7")),
            // Linked elsewhere: its link decides the count, its meta still counts as use.
            pinnedSnag("s3", QStringLiteral("row-9"), fullSnagMeta("row-7")),
            pinnedSnag("s4", std::nullopt, fullSnagMeta("DRG-001")),
        };
        // s1 counts through its link to the offline id and s2 through its meta, as it has no link.
        // s3 is linked to row-9, and s4 names only the display reference, which isn't accepted as
        // an id here.
        QCOMPARE(linkedDrawingCount(DrawingLibraryKind::FloorPlans, plan, snags), 2);
        // Use is wider than the count: s3 isn't in the total of 2, yet it still holds this drawing
        // in its meta and would need unlinking.
        QVERIFY(snagUsesDrawing(snags[2], plan));
        QVERIFY(!snagUsesDrawing(snags[3], plan));
        ProjectActionItem item = siteRecord(QStringLiteral("i1"), QStringLiteral("Site survey"));
        item.linkedCommercialReference = QStringLiteral("row-7");
        QVERIFY(mobileSiteSurveyUsesDrawing(item, plan));
        // The survey record has the same link but isn't a snag, so the snag check must turn it
        // down.
        QVERIFY(!snagUsesDrawing(item, plan));
        // For the survey kind only survey records are counted. The snags in the same list point at
        // this plan too but add nothing, so the result is 1.
        QCOMPARE(linkedDrawingCount(DrawingLibraryKind::SiteSurvey, plan, snags + QList<ProjectActionItem>{item}), 1);
    }

    void unlinkSnag() {
        const Instant now = at(QStringLiteral("2025-03-06T10:00:00Z"));
        const ProjectActionItem snag = pinnedSnag("s1", QStringLiteral("row-7"), fullSnagMeta("row-7"));
        const ProjectActionItem unlinked = snagWithoutDrawing(snag, now);
        QVERIFY(!unlinked.linkedCommercialReference);
        QCOMPARE(unlinked.updatedAt, now);
        QCOMPARE(unlinked.clientJournal.size(), 2);
        // The other journal entries must come through unchanged and in place; only the snag meta
        // is edited.
        QCOMPARE(unlinked.clientJournal.first(), snag.clientJournal.first());
        // The id passed here doesn't matter, since the loop below removes that key.
        QCborMap expected = fullSnagMeta(QString());
        // The plan image and marker go along with the id, title and location, as they describe a
        // place on a drawing that is no longer linked. The sketch and completion values stay.
        for (const char *gone : {"drawing_id", "drawing_title", "location_x", "location_y", "plan_image",
                                 "plan_marker_x", "plan_marker_y"}) {
            expected.remove(QString::fromLatin1(gone));
        }
        QCOMPARE(unlinked.clientJournal.last(), expected);
        // With none of the six values left, no entry is written at all.
        QCborMap pinOnly;
        // After the drawing id is removed only the type is left, so the meta entry is dropped and
        // the contractor entry alone makes up the size of 1.
        pinOnly.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        pinOnly.insert(QStringLiteral("drawing_id"), QStringLiteral("row-7"));
        QCOMPARE(snagWithoutDrawing(pinnedSnag("s2", std::nullopt, pinOnly), now).clientJournal.size(), 1);
    }

    void unlinkSurveyItem() {
        ProjectActionItem item = siteRecord(QStringLiteral("i1"), QStringLiteral("Site survey"));
        item.linkedCommercialReference = QStringLiteral("row-7");
        records::MobileSiteSurveyMeta meta;
        meta.reportTitle = QStringLiteral("East wing");
        meta.drawingId = QStringLiteral("row-7");
        meta.drawingTitle = QStringLiteral("Ground");
        meta.location = QPointF(0.2, 0.3);
        meta.planImage = QStringLiteral("data:image/jpeg;base64,AA==");
        meta.planMarker = QPointF(0.5, 0.5);
        item.clientJournal = {meta.toJson()};
        const ProjectActionItem unlinked = mobileSiteSurveyWithoutDrawing(item, Instant::now());
        QVERIFY(!unlinked.linkedCommercialReference);
        records::MobileSiteSurveyMeta expected = meta;
        // Unlike a snag, a survey record loses only the drawing id. Its title, location, plan
        // image and marker stay, so making both unlink functions behave alike would break this
        // test.
        expected.drawingId.reset();
        QCOMPARE(unlinked.clientJournal, QList<QCborMap>{expected.toJson()});
        // Nothing but the drawing id: the entry goes.
        records::MobileSiteSurveyMeta idOnly;
        // An entry whose only value was the drawing id has nothing left to store, so the journal
        // ends up empty rather than holding a blank entry.
        idOnly.drawingId = QStringLiteral("row-7");
        item.clientJournal = {idOnly.toJson()};
        QVERIFY(mobileSiteSurveyWithoutDrawing(item, Instant::now()).clientJournal.isEmpty());
    }

    void deleteTexts_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("linked");
        QTest::addColumn<QString>("text");
        // The first column is the library kind as a number: 0 for floor plans, 1 for site survey.
        // It is cast back below, so reordering the enum would break these rows.
        QTest::newRow("two snags") << 0 << 2 << "This removes the drawing and unlinks it from 2 linked snags.";
        QTest::newRow("one snag") << 0 << 1 << "This removes the drawing and unlinks it from 1 linked snag.";
        // With nothing linked the text names the library instead of giving a count of zero.
        QTest::newRow("no snags") << 0 << 0 << "This removes the drawing from Project Floor Plans.";
        QTest::newRow("three items") << 1 << 3 << "This removes the drawing and unlinks it from 3 survey records.";
        QTest::newRow("no items") << 1 << 0 << "This removes the drawing from Site Survey drawings.";
    }
    void deleteTexts() {
        QFETCH(int, kind);
        QFETCH(int, linked);
        QFETCH(QString, text);
        QCOMPARE(drawingDeleteText(DrawingLibraryKind(kind), linked), text);
    }

    void snapshotCrops_data() {
        QTest::addColumn<QSize>("drawingSize");
        QTest::addColumn<QPointF>("pin");
        QTest::addColumn<QSize>("snapshotSize");
        QTest::addColumn<QPointF>("marker");
        // The cut is 42% of each side: 1000 × 0.42 = 420 and 800 × 0.42 = 336. The pin at (500,
        // 400) gives a start of (290, 232), which leaves the marker in the middle.
        QTest::newRow("centre") << QSize(1000, 800) << QPointF(0.5, 0.5) << QSize(420, 336) << QPointF(0.5, 0.5);
        // Cut 1680 × 1260 at (2320, 0), resized to 720 × 540.
        QTest::newRow("large corner") << QSize(4000, 3000) << QPointF(0.95, 0.05) << QSize(720, 540)
                                      << QPointF((3800.0 - 2320) / 1680, 150.0 / 1260);
        // 42% would be only 126 × 84, so the cut is raised to the smallest size, 180 × 160. It
        // starts at (60, 20) around the pin at (150, 100).
        QTest::newRow("minimums") << QSize(300, 200) << QPointF(0.5, 0.5) << QSize(180, 160) << QPointF(0.5, 0.5);
        // The drawing is smaller than the smallest cut, so all of it is used without enlarging,
        // and the marker equals the pin.
        QTest::newRow("whole small drawing")
            << QSize(100, 100) << QPointF(0.3, 0.8) << QSize(100, 100) << QPointF(0.3, 0.8);
        // Centred on x = 1000 the cut would run past the edge, so it is pushed back to start at
        // 580. The marker then sits at (1000 − 580) / 420 = 1.
        QTest::newRow("right edge") << QSize(1000, 800) << QPointF(1, 0.5) << QSize(420, 336) << QPointF(1, 0.5);
    }
    void snapshotCrops() {
        QFETCH(QSize, drawingSize);
        QFETCH(QPointF, pin);
        QFETCH(QSize, snapshotSize);
        QFETCH(QPointF, marker);
        ProjectActionItem plan = drawing(QStringLiteral("row-7"), QStringLiteral("Ground"), QStringLiteral("DRG-001"));
        // The first photo is a stored reference with no picture data in it, so the search must go
        // on to the data URL behind it.
        plan.photoUrls = {QStringLiteral("stored/media/ref"), pngDataUrl(drawingSize.width(), drawingSize.height())};
        const std::optional<MobileSnagPlanSnapshot> snapshot = mobileSnagPlanSnapshot(plan, pin);
        // QVERIFY leaves the test when it fails, so the lines below never read an empty optional.
        QVERIFY(snapshot);
        QVERIFY(snapshot->planImage.startsWith(QLatin1String("data:image/jpeg;base64,")));
        QCOMPARE(decodedSize(snapshot->planImage), snapshotSize);
        // The expected markers are fractions such as 1480 / 1680 that have no exact binary form,
        // hence a tolerance rather than equality.
        QVERIFY(std::abs(snapshot->marker.x() - marker.x()) < 1e-9);
        QVERIFY(std::abs(snapshot->marker.y() - marker.y()) < 1e-9);
    }

    void snapshotRefusals() {
        ProjectActionItem plan = drawing(QStringLiteral("row-7"), QStringLiteral("Ground"), QStringLiteral("DRG-001"));
        QVERIFY(!mobileSnagPlanSnapshot(std::nullopt, QPointF(0.5, 0.5)));
        QVERIFY(!mobileSnagPlanSnapshot(plan, std::nullopt));
        // The base64 itself is valid but its bytes are not a picture, so the refusal has to come
        // from decoding the image.
        plan.photoUrls = {QStringLiteral("data:image/png;base64,bm90IGEgcGljdHVyZQ==")};
        QVERIFY(!mobileSnagPlanSnapshot(plan, QPointF(0.5, 0.5)));
        // A web address alone gives no snapshot, as it holds no picture data to cut from.
        plan.photoUrls = {QStringLiteral("https://example.invalid/plan.png")};
        QVERIFY(!mobileSnagPlanSnapshot(plan, QPointF(0.5, 0.5)));
    }

    void snapshotEmbedding() {
        ProjectActionItem plan =
            drawing(QStringLiteral("row-7"), QStringLiteral("Ground floor"), QStringLiteral("DRG-004"));
        plan.photoUrls = {pngDataUrl(1000, 800)};
        QCborMap meta;
        meta.insert(QStringLiteral("type"), QStringLiteral("snag-meta"));
        meta.insert(QStringLiteral("list_title"), QStringLiteral("Level 2"));
        // The snag names the drawing by its display reference, not by row-7. Snapshot lookup
        // accepts that, while the linked count above does not.
        meta.insert(QStringLiteral("drawing_id"), QStringLiteral("DRG-004"));
        meta.insert(QStringLiteral("location_x"), 0.5);
        meta.insert(QStringLiteral("location_y"), 0.5);
        const ProjectActionItem snag = pinnedSnag("s1", std::nullopt, meta);
        const Instant now = at(QStringLiteral("2025-03-06T10:00:00Z"));
        // Found by its display reference.
        const ProjectActionItem embedded = mobileSnagWithPlanSnapshot(snag, {snag, plan}, now);
        QCOMPARE(embedded.updatedAt, now);
        // The meta entry is replaced, not added a second time, so the journal still has two
        // entries.
        QCOMPARE(embedded.clientJournal.size(), 2);
        const records::MobileSnagMeta read = records::snagMetaFor(embedded);
        // The id stays as the snag wrote it and isn't rewritten to the row id; the missing title
        // is filled in from the drawing.
        QCOMPARE(read.drawingId, std::optional<QString>(QStringLiteral("DRG-004")));
        QCOMPARE(read.drawingTitle, std::optional<QString>(QStringLiteral("Ground floor")));
        QCOMPARE(read.listTitle, std::optional<QString>(QStringLiteral("Level 2")));
        QCOMPARE(read.planMarker, std::optional<QPointF>(QPointF(0.5, 0.5)));
        QCOMPARE(decodedSize(*read.planImage), QSize(420, 336));
        // Complete already: unchanged even after the pin moved.
        ProjectActionItem moved = embedded;
        // The entry is copied out, changed and written back, since changing the copy alone would
        // leave the journal as it was.
        QCborMap last = moved.clientJournal.last();
        last.insert(QStringLiteral("location_x"), 0.9);
        moved.clientJournal.last() = last;
        // The records include the drawing, so a new cut at 0.9 would be possible. The journal must
        // still match, which shows that an existing snapshot isn't cut again.
        QCOMPARE(mobileSnagWithPlanSnapshot(moved, {plan}, Instant::now()).clientJournal, moved.clientJournal);
        // No drawing among the records, or no pin: unchanged.
        QCOMPARE(mobileSnagWithPlanSnapshot(snag, {snag}, now).clientJournal, snag.clientJournal);
    }

    void locationPlan() {
        // These characters aren't base64, so no bytes come back at all.
        const LocationPlan invalid = prepareLocationPlan(QStringLiteral("data:image/png;base64,@@@"));
        QVERIFY(!invalid.bytes);
        const LocationPlan notPicture =
            prepareLocationPlan(QStringLiteral("data:image/png;base64,bm90IGEgcGljdHVyZQ=="));
        QVERIFY(notPicture.bytes);
        // The bytes are kept even though they don't decode to a picture, and the ratio falls back
        // to 1.6.
        QCOMPARE(notPicture.aspectRatio, 1.6);
        // The ratio is width over height: 400 / 100 = 4.
        QCOMPARE(prepareLocationPlan(pngDataUrl(400, 100)).aspectRatio, 4.0);
    }
};

} // namespace sitedrawingstest

using sitedrawingstest::TestSiteDrawings;

} // namespace

// The macro stands outside the namespaces, so the using line above brings the class name within
// reach. The moc include has to follow the class because Q_OBJECT is used in a .cpp file.
PELLORIN_TEST_MAIN(TestSiteDrawings)
#include "test_site_drawings.moc"
