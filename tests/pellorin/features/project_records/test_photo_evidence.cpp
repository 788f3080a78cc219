// The Photo Evidence gallery: which photos show, on which day and in what order, and the gallery's
// days, tiles, day export and load-more command.

#include "features/project_records/domain/photo_evidence.h"
#include "model/records/domain/inline_images.h"
#include "features/project_records/presentation/photo_evidence_gallery.h"
#include "features/project_records/presentation/photo_evidence_preview.h"
#include "record_fixtures.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "test_registry.h"

#include <algorithm>

namespace {
namespace photoevidencetest {

using namespace pellorin;
using namespace pellorin::project_records;
using namespace pellorin::recordfixtures;

// The inline picture shared by the tests here. groupsPhotos also uses it as the expected photo
// text, so the address given in a record and the one returned in a group must match character for
// character.
const QString smallPng =
    QStringLiteral("data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8"
                   "z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");

// Wraps the shared record fixture with the fields that the grouping tests vary. The default
// category counts as photo evidence, so a row that wants a record refused has to pass another
// category or add a tag.
ProjectActionItem photoRecord(const QString &id, const QString &createdAt, const QStringList &photos,
                              const QString &category = QStringLiteral("Photo evidence")) {
    ProjectActionItem item = record(id, category);
    item.createdAt = at(createdAt);
    item.photoUrls = photos;
    return item;
}

// "day: id#position id#position | day: ..." for a compact comparison of whole groupings.
QString describe(const QList<project_records::PhotoEvidenceGroup> &groups) {
    // Both days and items are joined in the order received, without sorting, so a wrong order
    // shows up as a different string. An empty list of groups gives an empty string, which is what
    // the row without inline photos expects.
    QStringList days;
    for (const project_records::PhotoEvidenceGroup &group : groups) {
        QStringList items;
        for (const project_records::PhotoEvidenceItem &item : group.items) {
            // The index is the photo's position in the record's own photo list, not its position
            // within the day, so gaps such as a#0 a#2 stay visible.
            items << item.record.id + QLatin1Char('#') + QString::number(item.index);
        }
        days << group.date.toString(Qt::ISODate) + QStringLiteral(": ") + items.join(QLatin1Char(' '));
    }
    return days.join(QStringLiteral(" | "));
}

// Qt Test calls the private slots by name: initTestCase runs once before the tests, and a slot
// ending in _data fills the table for the slot of the same name, which then runs once per row.
class TestPhotoEvidence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Day grouping depends on the local time zone, so the zone is fixed here, before any record is
    // grouped. Without it the expected days would change with the machine that runs the tests.
    void initTestCase() {
        // One hour ahead of UTC all year, so a late UTC time falls on the next local day.
        qputenv("TZ", "UTC-1");
        // Makes the C library read TZ again; setting the variable alone need not affect a zone
        // that is already loaded.
        tzset();
    }

    void groupsPhotos_data() {
        QTest::addColumn<QList<ProjectActionItem>>("records");
        QTest::addColumn<QString>("expected");
        // The second of four entries is a storage path. It is skipped, yet the later photos keep
        // positions 2 and 3 instead of moving up to 1 and 2.
        QTest::newRow("storage links are left out, positions kept")
            << QList<ProjectActionItem>{photoRecord("a", "2026-03-03T10:00:00Z",
                                                    {smallPng, QStringLiteral("p-1/photos/a.jpg"), smallPng, smallPng})}
            << "2026-03-03: a#0 a#2 a#3";
        // The input has the 09:00 record first, so the row fails if groups merely keep the input
        // order. Within the later record, photo 0 still comes before photo 1.
        QTest::newRow("oldest record of a day first, each record's photos in order")
            << QList<ProjectActionItem>{photoRecord("nine", "2026-03-03T09:00:00Z", {smallPng, smallPng}),
                                        photoRecord("eight", "2026-03-03T08:00:00Z", {smallPng})}
            << "2026-03-03: eight#0 nine#0 nine#1";
        // With the zone one hour ahead, 23:30 UTC on 3 March is 00:30 on 4 March, so the two
        // records split into two days although their UTC dates are equal. Days run newest first,
        // while records inside a day run oldest first.
        QTest::newRow("a late UTC time falls on the next local day, newest day first")
            << QList<ProjectActionItem>{photoRecord("early", "2026-03-03T10:00:00Z", {smallPng}),
                                        photoRecord("late", "2026-03-03T23:30:00Z", {smallPng})}
            << "2026-03-04: late#0 | 2026-03-03: early#0";
        // Three ways of marking a drawing are covered: a snag drawing category, a survey tag on a
        // record that keeps the default category, and a survey category. All four records hold a
        // valid inline photo, so what excludes the first three is their marking and not their
        // picture.
        QTest::newRow("drawing records are never photo evidence")
            << QList<ProjectActionItem>{photoRecord("plan", "2026-03-03T10:00:00Z", {smallPng}, "Snag drawing"),
                                        withTags(photoRecord("survey", "2026-03-03T10:00:00Z", {smallPng}),
                                                 {"site-survey-drawing"}),
                                        photoRecord("sd", "2026-03-03T10:00:00Z", {smallPng}, "Site Survey Drawing"),
                                        photoRecord("kept", "2026-03-03T11:00:00Z", {smallPng})}
            << "2026-03-03: kept#0";
        QTest::newRow("spaces before the data address are trimmed")
            << QList<ProjectActionItem>{photoRecord("a", "2026-03-03T10:00:00Z", {QStringLiteral("  ") + smallPng})}
            << "2026-03-03: a#0";
        // One record has a storage path and the other has no photos at all. Neither may leave an
        // empty day behind, hence the empty expected string.
        QTest::newRow("no inline photo, no day")
            << QList<ProjectActionItem>{photoRecord("a", "2026-03-03T10:00:00Z", {QStringLiteral("p-1/a.jpg")}),
                                        photoRecord("b", "2026-03-05T10:00:00Z", {})}
            << "";
    }

    void groupsPhotos() {
        QFETCH(QList<ProjectActionItem>, records);
        QFETCH(QString, expected);
        const QList<project_records::PhotoEvidenceGroup> groups = project_records::photoEvidenceGroups(records);
        QCOMPARE(describe(groups), expected);
        for (const project_records::PhotoEvidenceGroup &group : groups) {
            for (const project_records::PhotoEvidenceItem &item : group.items) {
                // Rows may write the address differently, as the one with leading spaces does, but
                // the item must carry the trimmed address.
                QCOMPARE(item.photo, smallPng);
            }
        }
    }

    void countsPhotosNotRecords() {
        QCOMPARE(project_records::photoCountText(1), QStringLiteral("1 photo"));
        QCOMPARE(project_records::photoCountText(2), QStringLiteral("2 photos"));
        // Three records on one day hold 2 + 1 + 1 photos, so the group has four items. Turning the
        // group back into records must give three, with a listed once despite its two photos.
        const auto groups =
            project_records::photoEvidenceGroups({photoRecord("a", "2026-03-03T09:00:00Z", {smallPng, smallPng}),
                                                  photoRecord("b", "2026-03-03T10:00:00Z", {smallPng}),
                                                  photoRecord("c", "2026-03-03T08:00:00Z", {smallPng})});
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups[0].items.size(), 4);
        QStringList ids;
        for (const ProjectActionItem &item : project_records::photoEvidenceRecords(groups[0])) {
            ids << item.id;
        }
        // Creation times 08:00, 09:00 and 10:00 give c, a, b, which differs from the input order
        // a, b, c.
        QCOMPARE(ids, QStringList({"c", "a", "b"}));
    }

    // Walks one day through its whole cycle: collapsed, opened by a click on its header, pictures
    // decoded, exported, collapsed again. The steps build on each other, since tiles exist only
    // while the day is open.
    void galleryOpensDaysAndExportsThem() {
        QList<QDate> exportedDays;
        QStringList exportedIds;
        int loadMore = 0;
        PhotoEvidenceGallery::Inputs inputs;
        // The second photo of a has an inline image address but content that does not decode to a
        // picture. It still counts as a photo and gets a tile, so one day shows both a good and a
        // broken picture.
        inputs.records = {
            photoRecord("a", "2026-03-03T09:00:00Z", {smallPng, QStringLiteral("data:image/png;base64,AAAA")}),
            photoRecord("b", "2026-03-04T09:00:00Z", {smallPng})};
        // The callbacks write to locals by reference. Those locals are declared before the
        // gallery, so they outlive it.
        inputs.onExportDay = [&](const QDate &day, const QList<ProjectActionItem> &dayRecords) {
            exportedDays << day;
            for (const ProjectActionItem &item : dayRecords) {
                exportedIds << item.id;
            }
        };
        inputs.onLoadMore = [&loadMore] { ++loadMore; };
        PhotoEvidenceGallery gallery(inputs);
        gallery.show();
        QCOMPARE(gallery.groups().size(), 2);
        // Days are listed newest first, so index 1 is 3 March, the day of record a.
        PhotoEvidenceDateGroup *older = gallery.groups()[1];
        // Every day starts collapsed, without tiles.
        QVERIFY(!older->expanded());
        QVERIFY(older->tiles().isEmpty());
        // The count is already there while the day is collapsed, so it does not depend on tiles
        // having been built.
        QCOMPARE(older->findChild<QLabel *>(QStringLiteral("photo-day-count"))->text(), QStringLiteral("2 photos"));
        // An explicit point near the header's left edge is clicked; without one, mouseClick would
        // aim at the centre of the widget.
        QTest::mouseClick(older->header(), Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(older->expanded());
        const QList<PhotoEvidenceTile *> tiles = older->tiles();
        QCOMPARE(tiles.size(), 2);
        // Pictures may become ready after the click has returned, so this runs the event loop
        // while it waits. Ready means that decoding has finished, whether or not it succeeded: the
        // broken tile becomes ready too, and pictureBroken tells them apart.
        QTRY_VERIFY(tiles[0]->pictureReady() && tiles[1]->pictureReady());
        QVERIFY(!tiles[0]->pictureBroken());
        QVERIFY(tiles[1]->pictureBroken());
        QTest::mouseClick(older->findChild<QPushButton *>(QStringLiteral("photo-day-pdf")), Qt::LeftButton);
        QCOMPARE(exportedDays, QList<QDate>{QDate(2026, 3, 3)});
        // The export receives records and not photos, so a appears once although its day shows two
        // tiles.
        QCOMPARE(exportedIds, QStringList{"a"});
        QTest::mouseClick(older->header(), Qt::LeftButton, {}, QPoint(20, 10));
        // Collapsing empties the tile list, so the pointers taken while the day was open are not
        // used past this point.
        QVERIFY(older->tiles().isEmpty());
        QTest::mouseClick(gallery.findChild<QPushButton *>(QStringLiteral("photo-evidence-load-more")), Qt::LeftButton);
        QCOMPARE(loadMore, 1);
    }

    // Newer records laid over the gallery: the open day stays open, tiles of unchanged photos keep
    // their decoded pictures, a changed or new photo gets a tile, a removed one loses it, a new day
    // comes in its place and the day's export takes the records as they now are.
    void refreshTouchesOnlyChangedPhotos() {
        QStringList exportedIds;
        PhotoEvidenceGallery::Inputs inputs;
        inputs.records = {photoRecord("a", "2026-03-03T09:00:00Z", {smallPng, smallPng}),
                          photoRecord("b", "2026-03-03T10:00:00Z", {smallPng}),
                          photoRecord("c", "2026-03-03T11:00:00Z", {smallPng})};
        inputs.onExportDay = [&exportedIds](const QDate &, const QList<ProjectActionItem> &dayRecords) {
            for (const ProjectActionItem &item : dayRecords) {
                exportedIds << item.id;
            }
        };
        PhotoEvidenceGallery gallery(inputs);
        gallery.show();
        PhotoEvidenceDateGroup *day = gallery.groups().first();
        QTest::mouseClick(day->header(), Qt::LeftButton, {}, QPoint(20, 10));
        // The tiles follow the grouping order: a's two photos, then b's, then c's. The indexes
        // used below rely on this.
        const QList<PhotoEvidenceTile *> before = day->tiles();
        QCOMPARE(before.size(), 4);
        QTRY_VERIFY(std::all_of(before.cbegin(), before.cend(), [](auto *tile) { return tile->pictureReady(); }));
        // A QPointer turns null when its object is destroyed. This lets the test ask later whether
        // a tile survived, which the plain pointers in before could not tell.
        const QList<QPointer<PhotoEvidenceTile>> kept{before[0], before[1], before[2]};

        // The order of these edits matters: c must be removed while it is still the last record,
        // before d and e are appended.
        inputs.records[1].title = QStringLiteral("Retitled");                   // b changes
        inputs.records.removeLast();                                            // c goes
        inputs.records << photoRecord("d", "2026-03-03T12:00:00Z", {smallPng})  // d comes
                       << photoRecord("e", "2026-03-05T09:00:00Z", {smallPng}); // a new day
        // True means that the gallery took the new records in place. The checks below follow
        // directly, without running the event loop, so the update has to be complete when the call
        // returns.
        QVERIFY(gallery.setInputs(inputs));

        QCOMPARE(gallery.groups().size(), 2);
        // The new day of 5 March goes in front, so the same day widget moves from index 0 to index
        // 1. Comparing pointers proves that it was kept and not rebuilt.
        QCOMPARE(gallery.groups()[1], day);
        QVERIFY(day->expanded());
        const QList<PhotoEvidenceTile *> after = day->tiles();
        QCOMPARE(after.size(), 4);
        QVERIFY(kept[0] && kept[1] && after[0] == kept[0] && after[1] == kept[1]);
        // Only b's title changed, not its photo, yet its old tile is gone: a tile shows record
        // text as well, so a changed record needs a new one.
        QVERIFY(!kept[2]);
        QVERIFY(after[2]->findChild<QLabel *>(QStringLiteral("photo-evidence-title"))->text().contains("Retitled"));
        // a's 2 photos, b's 1 and d's 1 make 4, the same total as before the update, which is why
        // the export below also checks the record ids.
        QCOMPARE(day->findChild<QLabel *>(QStringLiteral("photo-day-count"))->text(), QStringLiteral("4 photos"));
        QTest::mouseClick(day->findChild<QPushButton *>(QStringLiteral("photo-day-pdf")), Qt::LeftButton);
        QCOMPARE(exportedIds, (QStringList{"a", "b", "d"}));

        // Turning empty needs a new gallery.
        inputs.records.clear();
        QVERIFY(!gallery.setInputs(inputs));
        // A refused update leaves the gallery as it was, with both days still shown.
        QCOMPARE(gallery.groups().size(), 2);
    }

    void emptyGalleryStillOffersOlderPhotos_data() {
        QTest::addColumn<bool>("canLoadMore");
        QTest::newRow("with load more") << true;
        QTest::newRow("without") << false;
    }

    void emptyGalleryStillOffersOlderPhotos() {
        QFETCH(bool, canLoadMore);
        PhotoEvidenceGallery::Inputs inputs;
        // The record list is not empty here, but its one photo is a storage path, so no day
        // results. The empty message thus depends on the groups and not on the number of records.
        inputs.records = {photoRecord("a", "2026-03-03T09:00:00Z", {QStringLiteral("p-1/a.jpg")})};
        if (canLoadMore) {
            // The callback does nothing because its presence alone decides whether the button is
            // created.
            inputs.onLoadMore = [] {};
        }
        PhotoEvidenceGallery gallery(inputs);
        QVERIFY(gallery.groups().isEmpty());
        QCOMPARE(gallery.findChild<QLabel *>(QStringLiteral("photo-evidence-empty"))->text(),
                 QStringLiteral("No photo evidence has been added yet."));
        QCOMPARE(gallery.findChild<QPushButton *>(QStringLiteral("photo-evidence-load-more")) != nullptr, canLoadMore);
    }

    void clientPreviewOpensWithoutWaiting() {
        QWidget window;
        window.resize(1400, 1000);
        window.show();
        // inlineImageBytes gives a result that may be empty, and it is dereferenced unchecked;
        // this holds as long as smallPng stays a valid inline image.
        showClientPhotoPreview(&window, *records::inlineImageBytes(smallPng), QStringLiteral("Snag evidence"));
        // Looked up straight after the call with no event loop in between, so the dialog must
        // already exist when showClientPhotoPreview returns.
        auto *dialog = window.findChild<QDialog *>(QStringLiteral("client-photo-preview"));
        QVERIFY(dialog);
        QVERIFY(dialog->isModal());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Snag evidence"));
        QCOMPARE(dialog->size(), QSize(1100, 780));
        dialog->reject();
        // Bytes that are not a picture open nothing.
        showClientPhotoPreview(&window, QByteArrayLiteral("not a picture"), QStringLiteral("Broken"));
        // One check covers two things: the rejected dialog goes away, possibly a little later, and
        // the unreadable bytes have not left a second one in the window.
        QTRY_VERIFY(window.findChildren<QDialog *>().isEmpty());
    }
};

} // namespace photoevidencetest

using photoevidencetest::TestPhotoEvidence;

} // namespace

PELLORIN_TEST_MAIN(TestPhotoEvidence)
#include "test_photo_evidence.moc"
