// What a snag carries in its meta entry, snag lists and their keys, snag order and areas, a trade
// contractor's completion update and the plan a snag's document entry shows.

#include "model/records/domain/inline_images.h"
#include "model/records/domain/snag_meta.h"
#include "record_fixtures.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

#include "test_registry.h"
#include "picture_data.h"

namespace {
namespace snagmetatest {

using namespace pellorin;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

// Takes the whole journal, so a test decides which entries exist and in what order; an empty list
// gives a snag with no meta entry at all, which makes the code under test use its fallbacks.
ProjectActionItem snagWith(const QString &id, QList<QCborMap> journal, const QString &reference = QString()) {
    ProjectActionItem snag = withTags(record(id, "Snag", reference), {"mobile", "snag-list"});
    snag.clientJournal = std::move(journal);
    return snag;
}

// Builds a picture in memory and wraps it as a data URL, so plan tests need no image files and can
// tell pictures apart by size alone.
QString pngDataUrl(int width, int height, QColor colour = Qt::white) {
    return testing::imageDataUrl(testing::pictureBytes(QSize(width, height), colour));
}

// Keeps list order and duplicates, so comparing the result checks order, membership and count at
// once.
QStringList idsOf(const QList<ProjectActionItem> &records) {
    QStringList ids;
    for (const ProjectActionItem &item : records) {
        ids << item.id;
    }
    return ids;
}

// Each slot builds its own records, and the slots share nothing but the time zone set at the
// start. Qt Test calls a slot ending in _data first and then runs its namesake once per row, with
// QFETCH reading columns by name and exact type.
class TestSnagMeta : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // POSIX offsets count westwards, so "UTC-1" is one hour ahead of UTC. The list key test
        // relies on this to have a late evening UTC time fall on the next local day.
        qputenv("TZ", "UTC-1");
        // Makes the C library reread TZ; changing the variable alone may leave an already loaded
        // zone in use.
        tzset();
    }

    void locations_data() {
        QTest::addColumn<QCborMap>("meta");
        QTest::addColumn<QPointF>("location"); // (-1, -1) for none
        // Coordinates may be text or numbers, and each is held within 0 to 1: "0.25" is parsed to
        // 0.25 and 1.7 becomes 1.0.
        QTest::newRow("map with text and clamped number")
            << entry({{"type", "snag-meta"}, {"location", entry({{"x", "0.25"}, {"y", 1.7}})}}) << QPointF(0.25, 1.0);
        // A location map decides the result by its presence, not its content: "a" is no number and
        // y is absent, yet the valid 0.5, 0.5 pair beside it is not used.
        QTest::newRow("map wins over unusable xy")
            << entry(
                   {{"type", "snag-meta"}, {"location", entry({{"x", "a"}})}, {"location_x", 0.5}, {"location_y", 0.5}})
            << QPointF(-1, -1);
        // The flat keys follow the same rules as the map: a plain integer 0 is accepted, and the
        // text "-2" is parsed and then raised to 0.
        QTest::newRow("x and y keys") << entry({{"type", "snag-meta"}, {"location_x", 0}, {"location_y", "-2"}})
                                      << QPointF(0, 0);
        // Half a position counts as none; the missing y is not filled with 0.
        QTest::newRow("x alone") << entry({{"type", "snag-meta"}, {"location_x", 0.5}}) << QPointF(-1, -1);
    }
    void locations() {
        QFETCH(QCborMap, meta);
        QFETCH(QPointF, location);
        const std::optional<QPointF> read = snagMetaForAction(snagWith("s", {meta})).location;
        // Real locations lie within 0 to 1, so (-1, -1) can stand for "none" without being
        // mistaken for one.
        QCOMPARE(read.value_or(QPointF(-1, -1)), location);
    }

    // The newest snag-meta entry replaces earlier ones whole, with no merging field by field: the
    // old completion comment disappears because the last entry lacks one. The client entry in
    // between has no effect.
    void onlyTheLastMetaCounts() {
        const ProjectActionItem snag =
            snagWith("s", {entry({{"type", "snag-meta"}, {"list_title", "Old"}, {"completion_comment", "old"}}),
                           entry({{"type", "client"}, {"status", "Approved"}}),
                           entry({{"type", "snag-meta"},
                                  {"list_title", " New "},
                                  {"list_date", "05/03/2026"},
                                  {"completion_photos", QCborArray{" a ", "", QCborValue()}}})});
        const SnagMeta meta = snagMetaForAction(snag);
        QCOMPARE(meta.listTitle, std::optional<QString>(QStringLiteral("New")));
        // Slashed dates are read day first, so 05/03/2026 is 5 March and not 3 May.
        QCOMPARE(meta.listDate, std::optional<QDate>(QDate(2026, 3, 5)));
        QCOMPARE(meta.completionComment, std::nullopt);
        // Reading drops empty and null photos but leaves the spaces in " a " alone, unlike the
        // title, which is trimmed. Trimming of photos happens when a trade update writes them.
        QCOMPARE(snagCompletionPhotos(snag), QStringList{" a "});
    }

    void listKeys_data() {
        QTest::addColumn<ProjectActionItem>("snag");
        QTest::addColumn<QString>("key");
        // The key is the lowercased title plus the ISO date. A run of other characters becomes one
        // hyphen, so " - " does not give three.
        QTest::newRow("title and date") << snagWith("a", {entry({{"type", "snag-meta"},
                                                                 {"list_title", "Level 2 - Pre-handover"},
                                                                 {"list_date", "2026-03-05"}})})
                                        << "level-2-pre-handover-2026-03-05";
        // A title with no letters or digits would leave nothing before the date, so "snag-list"
        // takes its place.
        QTest::newRow("punctuation title")
            << snagWith("b", {entry({{"type", "snag-meta"}, {"list_title", "!!"}, {"list_date", "2026-03-05"}})})
            << "snag-list-2026-03-05";
        ProjectActionItem mobile = snagWith("c", {});
        // Without meta, the title comes from the source. This source has a fixed replacement:
        // slugging it directly would give "mobile-snag-list".
        mobile.source = QStringLiteral("Mobile snag list");
        // 23:30 UTC on 4 March is 00:30 on 5 March in the test zone, so the key must carry the
        // local day.
        mobile.raisedAt = at(QStringLiteral("2026-03-04T23:30:00Z"));
        QTest::newRow("source fallback on local day") << mobile << "handover-snag-list-2026-03-05";
        ProjectActionItem named = snagWith("d", {});
        // Outer spaces are trimmed, and the accented letter is dropped rather than turned into
        // "e": it and the following space collapse into one hyphen, giving "caf-rooms".
        named.source = QStringLiteral(" Café rooms ");
        named.raisedAt = at(QStringLiteral("2026-03-05"));
        QTest::newRow("source as title") << named << "caf-rooms-2026-03-05";
    }
    void listKeys() {
        QFETCH(ProjectActionItem, snag);
        QFETCH(QString, key);
        QCOMPARE(snagListKeyFor(snag), key);
    }

    void matchingAListKey() {
        const ProjectActionItem snag =
            snagWith("a", {entry({{"type", "snag-meta"}, {"list_title", "Level 1"}, {"list_date", "2026-03-05"}})});
        QVERIFY(snagMatchesListKey(snag, QStringLiteral("level-1-2026-03-05")));
        // The title part alone also matches, so a key without a date still finds the list; a key
        // with a date must have the right one, as the next check shows.
        QVERIFY(snagMatchesListKey(snag, QStringLiteral("level-1")));
        QVERIFY(!snagMatchesListKey(snag, QStringLiteral("level-1-2026-03-06")));
    }

    void groupingIntoLists() {
        const auto listed = [](const QString &id, const QString &title, const QString &date) {
            return snagWith(id, {entry({{"type", "snag-meta"}, {"list_title", title}, {"list_date", date}})});
        };
        // The later date puts "C" first although its record comes last in the input. The other two
        // groups share a date, so their titles decide.
        const auto groups =
            desktopSnagListGroups({listed("1", "Level 1", "2026-03-05"), listed("2", "B", "2026-03-05"),
                                   listed("3", "level-1!", "2026-03-05"), listed("4", "C", "2026-03-06")});
        QStringList titles;
        for (const DesktopSnagListGroup &group : groups) {
            titles << group.title;
        }
        // Same key for "Level 1" and "level-1!": titled after the later record; then date, then title.
        QCOMPARE(titles, (QStringList{"C", "B", "level-1!"}));
        // Records within a group keep their input order. The index is valid here because QCOMPARE
        // leaves the test if the three titles above do not match.
        QCOMPARE(idsOf(groups[2].records), (QStringList{"1", "3"}));
    }

    // Due dates outrank references: "next-week" has the lowest number, SG-001, but follows
    // "tomorrow". Snags without a due date come last, by number. The input is out of order, so a
    // comparator that treats all as equal would fail.
    void sortOrders() {
        ProjectActionItem tomorrow = record("tomorrow", "Snag", "SG-009");
        tomorrow.dueAt = at(QStringLiteral("2026-03-06"));
        ProjectActionItem nextWeek = record("next-week", "Snag", "SG-001");
        nextWeek.dueAt = at(QStringLiteral("2026-03-12"));
        QList<ProjectActionItem> snags{record("u10", "Snag", "SG-010"), nextWeek, record("u2", "Snag", "SG-002"),
                                       tomorrow};
        std::stable_sort(snags.begin(), snags.end(), desktopSnagSortsBefore);
        QCOMPARE(idsOf(snags), (QStringList{"tomorrow", "next-week", "u2", "u10"}));

        // As text, "SG-10" sorts before "SG-2"; the expected order needs the digits compared as a
        // number. A snag with no reference goes ahead of the numbered ones.
        QList<ProjectActionItem> numbered{record("ten", "Snag", "SG-10"), record("two", "Snag", "SG-2"),
                                          record("none", "Snag", "")};
        std::stable_sort(numbered.begin(), numbered.end(), snagNumberSortsBefore);
        QCOMPARE(idsOf(numbered), (QStringList{"none", "two", "ten"}));
    }

    void areas_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("area");
        // The area is the text after the keyword, not just the next word, and the keyword itself
        // is left out.
        QTest::newRow("zone") << "Zone B2 ceiling tile"
                              << ""
                              << "B2 ceiling tile";
        // Punctuation ends the area, so the colon cuts "3: cracked tile" down to "3".
        QTest::newRow("room with colon") << "Room 3: cracked tile"
                                         << ""
                                         << "3";
        // The "room" inside "Bathroom" must not match, or the area would be "tiles". With no
        // keyword in the title, the details are searched, and the comma ends "12a".
        QTest::newRow("in the details") << "Bathroom tiles"
                                        << "see room 12a, near door"
                                        << "12a";
        // "Broom" contains "room" but not as a whole word, so the snag falls through to the
        // default label.
        QTest::newRow("no word boundary") << "Broom cupboard"
                                          << ""
                                          << "Unallocated area";
        // A colon right after the keyword is skipped instead of ending the area at once; the 40
        // characters that follow are cut to 36.
        QTest::newRow("cut to 36") << "Area: " + QString(40, QLatin1Char('x')) << "" << QString(36, QLatin1Char('x'));
    }
    void areas() {
        QFETCH(QString, title);
        QFETCH(QString, details);
        QFETCH(QString, area);
        ProjectActionItem snag = record("s", "Snag");
        snag.title = title;
        snag.details = details;
        QCOMPARE(snagArea(snag), area);
        // The linked activity is trimmed and wins over whatever the text gives, so every row must
        // now yield "Kitchen".
        snag.linkedProgrammeActivity = QStringLiteral(" Kitchen ");
        QCOMPARE(snagArea(snag), QStringLiteral("Kitchen"));
    }

    void readyForSignOff_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<bool>("ready");
        QTest::newRow("signed off with space") << "Open"
                                               << "Signed off " << false;
        QTest::newRow("closed, pending") << "Closed"
                                         << "Pending" << true;
        QTest::newRow("open") << "Open"
                              << "Pending" << false;
    }
    void readyForSignOff() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(bool, ready);
        // Every row has one completion photo, so only the two statuses can change the answer.
        ProjectActionItem snag =
            snagWith("s", {entry({{"type", "snag-meta"}, {"completion_photos", QCborArray{"p"}}})});
        snag.status = status;
        snag.clientStatus = clientStatus;
        QCOMPARE(desktopSnagReadyForSignOff(snag), ready);
    }

    void tradeCompletionUpdates() {
        const Instant when = at(QStringLiteral("2026-03-05T10:00:00Z"));
        // Only the older meta holds a drawing, a location and a comment, while the newest holds
        // just a title. A client entry sits between them to show that other journal entries
        // survive the rewrite.
        const ProjectActionItem snag = snagWith("s", {entry({{"type", "snag-meta"},
                                                             {"list_title", "L1"},
                                                             {"drawing_id", "d1"},
                                                             {"location_x", 0.2},
                                                             {"location_y", 0.3},
                                                             {"completion_comment", "Earlier"}}),
                                                      entry({{"type", "client"}, {"status", "Approved"}}),
                                                      entry({{"type", "snag-meta"}, {"list_title", "L2"}})});
        ProjectActionItem closed = snag;
        closed.status = QStringLiteral("Closed");

        // The snag goes in closed but not signed off by the client, so new completion evidence
        // must reopen it.
        const ProjectActionItem updated =
            snagWithTradeCompletionUpdate(closed, std::nullopt, {" a ", "", "b"}, when, "Trade Co", "T. Smith");
        QCOMPARE(updated.status, QStringLiteral("Open"));
        // Three entries go in and three come out, but not the same three: both metas are removed,
        // the client entry stays, and a completion update and one fresh meta are appended.
        QCOMPARE(updated.clientJournal.size(), 3);
        QCOMPARE(updated.clientJournal[0].value(QStringLiteral("type")).toString(), QStringLiteral("client"));
        const QCborMap trade = updated.clientJournal[1];
        QCOMPARE(trade.value(QStringLiteral("status")).toString(), QStringLiteral("Completion update"));
        // With photos but no comment, the journal entry gets a stock sentence instead of an empty
        // text.
        QCOMPARE(trade.value(QStringLiteral("comment")).toString(), QStringLiteral("Completion photos uploaded."));
        QCOMPARE(trade.value(QStringLiteral("created_at")).toString(), when.toIsoUtc());
        // The update trims photo names and drops empty ones before storing them, so " a ", "", "b"
        // becomes "a", "b".
        QCOMPARE(snagCompletionPhotos(updated), (QStringList{"a", "b"}));
        QCOMPARE(snagMetaForAction(updated).listTitle, std::optional<QString>(QStringLiteral("L2")));

        // The same photos again and no comment: no journal entry, meta rewritten, status rule holds.
        const ProjectActionItem again =
            snagWithTradeCompletionUpdate(updated, QStringLiteral("  "), {"a", "b"}, when, "Trade Co", "T. Smith");
        QCOMPARE(again.clientJournal.size(), 3);
        QCOMPARE(snagCompletionPhotos(again), (QStringList{"a", "b"}));

        // A signed-off snag stays closed.
        ProjectActionItem signedOff = closed;
        signedOff.clientStatus = QStringLiteral("Signed off");
        QCOMPARE(snagWithTradeCompletionUpdate(signedOff, std::nullopt, {"a"}, when, "", "").status,
                 QStringLiteral("Closed"));

        // No photos and a blank comment keep the old comment and add no entry.
        const ProjectActionItem withComment =
            snagWith("c", {entry({{"type", "snag-meta"}, {"completion_comment", "Earlier"}})});
        // An empty string behaves like an absent comment: it does not erase the stored one. The
        // count stays at 1 because the single meta is not duplicated.
        const ProjectActionItem kept = snagWithTradeCompletionUpdate(withComment, QString(), {}, when, "", "");
        QCOMPARE(kept.clientJournal.size(), 1);
        QCOMPARE(snagCompletionComment(kept), std::optional<QString>(QStringLiteral("Earlier")));
    }

    void metaJsonKeyOrderAndOverrides() {
        SnagMeta meta;
        meta.listTitle = QStringLiteral("L1");
        meta.listDate = QDate(2026, 3, 5);
        meta.drawingId = QStringLiteral("d1");
        meta.location = QPointF(0.1, 0.2);
        // An override replaces only the field it sets; the title, date and location keys below
        // still come from the meta.
        SnagMetaOverrides overrides;
        overrides.drawingId = QStringLiteral("d2");
        const QCborMap json = snagMetaJson(meta, QStringLiteral(" Done "), {"p"}, overrides);
        QStringList keys;
        // QCborMap keeps insertion order, so walking it shows the order in which the keys were
        // written; lookups by name would not reveal a change.
        for (auto it = json.cbegin(); it != json.cend(); ++it) {
            keys << it.key().toString();
        }
        QCOMPARE(keys, (QStringList{"type", "list_title", "list_date", "drawing_id", "location_x", "location_y",
                                    "completion_photos", "completion_comment"}));
        QCOMPARE(json.value(QStringLiteral("drawing_id")).toString(), QStringLiteral("d2"));
        QCOMPARE(json.value(QStringLiteral("completion_comment")).toString(), QStringLiteral("Done"));
    }

    void planInsets() {
        const QString plan = pngDataUrl(2000, 1400);
        ProjectActionItem drawing = record("drawing-1", "Project drawing", "DRG-001");
        drawing.title = QStringLiteral("Ground floor");
        // The first URL points to storage and holds no picture data, so the inset has to move on
        // to the embedded plan after it.
        drawing.photoUrls = {QStringLiteral("storage://project-media/p-1/x.png"), plan};

        // A plan image without a marker falls back to the drawing, found by the meta's drawing id.
        const ProjectActionItem snag = snagWith("s",
                                                {entry({{"type", "snag-meta"},
                                                        {"drawing_id", "DRG-001"},
                                                        {"location_x", 0.5},
                                                        {"location_y", 0.5},
                                                        {"plan_image", pngDataUrl(50, 50)}})},
                                                "SG-007");
        // The meta names the drawing by its reference, DRG-001, while the record id is
        // "drawing-1", so the lookup must accept references. The snag itself is in the list too
        // and must not be taken for the drawing.
        const std::optional<SnagPlanInset> inset = snagPlanInsetFor(snag, {snag, drawing});
        QVERIFY(inset);
        QCOMPARE(inset->title, QStringLiteral("Ground floor"));
        // No number is passed, so it is read from the snag's reference: "SG-007" gives 7.
        QCOMPARE(inset->number, 7);
        // The 2000 by 1400 plan is scaled by 0.42 on both sides, which keeps its proportions. The
        // size also proves the source, since the snag's own picture is a 50 by 50 square.
        QCOMPARE(QImage::fromData(inset->imageBytes).size(), QSize(840, 588));
        QCOMPARE(inset->marker, QPointF(0.5, 0.5));

        // With a marker the stored snapshot serves, titled "Plan location" without a drawing title.
        const ProjectActionItem snapshot = snagWith("t", {entry({{"type", "snag-meta"},
                                                                 {"plan_image", pngDataUrl(1000, 100)},
                                                                 {"plan_marker_x", 0.1},
                                                                 {"plan_marker_y", 0.9}})});
        // No drawings are supplied, so the picture can come only from the snag's meta. The snag
        // has no reference either, and the number is the 3 passed in.
        const std::optional<SnagPlanInset> stored = snagPlanInsetFor(snapshot, {}, 3);
        QVERIFY(stored);
        QCOMPARE(stored->title, QStringLiteral("Plan location"));
        QCOMPARE(stored->number, 3);
        // Scaled by 0.9 on both sides: 1000 by 100 becomes 900 by 90.
        QCOMPARE(QImage::fromData(stored->imageBytes).size(), QSize(900, 90));

        // No drawing with that key and no snapshot: no plan.
        const ProjectActionItem lost = snagWith(
            "u", {entry({{"type", "snag-meta"}, {"drawing_id", "gone"}, {"location_x", 0.5}, {"location_y", 0.5}})});
        // A valid location is not enough without a picture to put it on, and the unrelated drawing
        // in the list is not used as a substitute.
        QVERIFY(!snagPlanInsetFor(lost, {drawing}));
    }
};

} // namespace snagmetatest

using snagmetatest::TestSnagMeta;

} // namespace

// Pictures are handled here only as QImage and bytes, which work without a GUI application. The
// moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file.
PELLORIN_TEST_GUILESS_MAIN(TestSnagMeta)
#include "test_snag_meta.moc"
