// The snag and site survey records as the site app reads and writes them, beside the desktop
// readers of the same journal entries; the snag list rules and snag status tests.

#include "model/records/domain/record_journal.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/site_snag_record.h"
#include "model/records/domain/site_survey_record.h"
#include "model/records/domain/snag_meta.h"
#include "record_fixtures.h"

#include <QCborArray>
#include <QTest>

#include "test_registry.h"

// The test tables keep their columns as QVariant values, so these types are declared to the
// meta-type system. The macro works at global scope, ahead of the namespaces below.
Q_DECLARE_METATYPE(std::optional<QPointF>)
Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {
namespace siterecordstest {

using namespace pellorin;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

using OptText = std::optional<QString>;
using OptPoint = std::optional<QPointF>;
using OptDate = std::optional<QDate>;

// A snag tagged as the site app tags its own, with the given journal as its whole history. The
// order of the entries is kept, and several tests depend on it.
ProjectActionItem siteSnagWith(QList<QCborMap> journal, const QString &id = QStringLiteral("snag-1")) {
    return withJournal(
        withTags(record(id, QStringLiteral("Snag")), {QStringLiteral("mobile"), QStringLiteral("snag-list")}),
        std::move(journal));
}

// A snag placed on a list by its meta entry. The list type is left out of the entry when empty, so
// that the readers' default type can be tested; the created time is set apart from the list date.
ProjectActionItem listedSnag(const QString &id, const QString &title, const QString &date, const QString &created,
                             const QString &type = QString()) {
    QCborMap meta = entry({{"type", "snag-meta"}, {"list_title", title}, {"list_date", date}});
    if (!type.isEmpty()) {
        meta.insert(QStringLiteral("list_type"), type);
    }
    ProjectActionItem snag = siteSnagWith({meta}, id);
    snag.createdAt = at(created);
    return snag;
}

// Keeps the order of the items, so a comparison checks order as well as membership.
QStringList siteSnagIdsOf(const QList<ProjectActionItem> &items) {
    QStringList ids;
    for (const ProjectActionItem &item : items) {
        ids << item.id;
    }
    return ids;
}

// Checks plain functions over records: readers that take a journal entry apart, writers that build
// one, the grouping and naming of lists, and the two save functions that turn form input into a
// record. No backend and no window are used, and each test makes its own records. Where the site
// and the desktop read the same entry differently, both results are stated side by side, so a
// change to one reader shows up here.
class TestSiteRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The site reader and the desktop reader of one "snag-meta" entry, side by side.
    void snagMetaReaders_data() {
        // Title and location have a column for each reader because the two differ there. The date
        // is compared for the site alone, and the marker has one column that both must match.
        QTest::addColumn<QCborMap>("meta");
        QTest::addColumn<OptText>("siteTitle");
        QTest::addColumn<OptText>("desktopTitle");
        QTest::addColumn<OptDate>("date");
        QTest::addColumn<OptPoint>("siteLocation");
        QTest::addColumn<OptPoint>("desktopLocation");
        QTest::addColumn<OptPoint>("marker");

        const OptPoint none;
        // Three spellings of the date, year first, day first and with a month name, must all give
        // this day.
        const OptDate march5 = QDate(2025, 3, 5);
        QTest::newRow("texts kept untrimmed by the site")
            << entry({{"type", "snag-meta"}, {"list_title", " Level 2 "}, {"list_date", "2025-03-05"}})
            << OptText(" Level 2 ") << OptText("Level 2") << march5 << none << none << none;
        QTest::newRow("day-first date") << entry({{"type", "snag-meta"}, {"list_date", "05/03/2025"}}) << OptText()
                                        << OptText() << march5 << none << none << none;
        QTest::newRow("date with a month name") << entry({{"type", "snag-meta"}, {"list_date", "05 Mar 2025"}})
                                                << OptText() << OptText() << march5 << none << none << none;
        // The thirty-first of February does not exist. The date is dropped, not carried over into
        // March.
        QTest::newRow("unreadable date") << entry({{"type", "snag-meta"}, {"list_date", "31/02/2025"}}) << OptText()
                                         << OptText() << OptDate() << none << none << none;
        // From x 1.4 the site keeps 1.4 and the desktop gives 1, while both limit the marker to 1.
        // The y given as the text "0.5" is read as a number.
        QTest::newRow("site location unclamped, marker clamped")
            << entry({{"type", "snag-meta"},
                      {"location_x", 1.4},
                      {"location_y", "0.5"},
                      {"plan_marker_x", 1.4},
                      {"plan_marker_y", 0.25}})
            << OptText() << OptText() << OptDate() << OptPoint(QPointF(1.4, 0.5)) << OptPoint(QPointF(1, 0.5))
            << OptPoint(QPointF(1, 0.25));
        // A location needs both coordinates; half of one is treated as none, not filled up with
        // zero.
        QTest::newRow("one location key is no location") << entry({{"type", "snag-meta"}, {"location_x", 0.3}})
                                                         << OptText() << OptText() << OptDate() << none << none << none;
        // One unreadable coordinate drops the pair, though the other is a good number.
        QTest::newRow("location text that is no number")
            << entry({{"type", "snag-meta"}, {"location_x", "left"}, {"location_y", 0.3}}) << OptText() << OptText()
            << OptDate() << none << none << none;
    }
    void snagMetaReaders() {
        QFETCH(QCborMap, meta);
        QFETCH(OptText, siteTitle);
        QFETCH(OptText, desktopTitle);
        QFETCH(OptDate, date);
        QFETCH(OptPoint, siteLocation);
        QFETCH(OptPoint, desktopLocation);
        QFETCH(OptPoint, marker);
        // An older entry first: readers take the last one.
        const ProjectActionItem snag = siteSnagWith(
            {entry({{"type", "snag-meta"}, {"list_title", "Old"}, {"location_x", 0.1}, {"location_y", 0.1}}), meta,
             entry({{"type", "contractor"}, {"comment", "done"}})});
        // The contractor entry after the tested one shows that the readers take the last
        // "snag-meta" entry, not the last entry of the journal. Nothing is filled in from the
        // older one either: rows without a title expect none, not "Old".
        const MobileSnagMeta site = snagMetaFor(snag);
        const SnagMeta desktop = snagMetaForAction(snag);
        QCOMPARE(site.listTitle, siteTitle);
        QCOMPARE(desktop.listTitle, desktopTitle);
        QCOMPARE(site.listDate, date);
        QCOMPARE(site.location, siteLocation);
        QCOMPARE(desktop.location, desktopLocation);
        QCOMPARE(site.planMarker, marker);
        QCOMPARE(desktop.planMarker, marker);
    }

    void completionPhotos_data() {
        QTest::addColumn<QCborValue>("photos");
        QTest::addColumn<QStringList>("expected");
        // The blank text and the null are dropped. The last photo keeps its spaces, so blankness
        // is tested on trimmed text but the text itself is stored as it came.
        QTest::newRow("blanks dropped, others as written")
            << QCborValue(QCborArray{"data:image/png;base64,AA", "  ", QCborValue(), " data:b "})
            << QStringList{"data:image/png;base64,AA", " data:b "};
        // A single text is not taken as a list of one; the result is empty.
        QTest::newRow("not a list") << QCborValue("data:image/png;base64,AA") << QStringList();
    }
    void completionPhotos() {
        QFETCH(QCborValue, photos);
        QFETCH(QStringList, expected);
        QCOMPARE(
            snagMetaFor(siteSnagWith({entry({{"type", "snag-meta"}, {"completion_photos", photos}})})).completionPhotos,
            expected);
    }

    void snagMetaWriter() {
        // Nothing held: the type and an empty completion list, nothing else.
        QCOMPARE(MobileSnagMeta().toJson(), entry({{"type", "snag-meta"}, {"completion_photos", QCborArray()}}));

        // Mixes values that are written with values that are left out. The blank list type and
        // plan image and the null drawing title give no key, while the blank sketch image is
        // written as it stands.
        MobileSnagMeta meta;
        meta.listTitle = QStringLiteral(" Level 2 ");
        meta.listType = QStringLiteral("   ");
        meta.listDate = QDate(2025, 3, 5);
        meta.drawingId = QStringLiteral("row-7");
        meta.drawingTitle = QString();
        meta.location = QPointF(1.4, 0.5);
        meta.planImage = QStringLiteral(" ");
        meta.planMarker = QPointF(0.25, 0.75);
        meta.sketchImage = QStringLiteral(" ");
        meta.completionPhotos = {QStringLiteral("data:image/png;base64,AA")};
        meta.completionComment = QStringLiteral(" Fixed ");
        // Texts keep their outer spaces and the location keeps its 1.4, so the writer neither
        // trims nor limits. The date is written year first.
        const QCborMap expected = entry({{"type", "snag-meta"},
                                         {"list_title", " Level 2 "},
                                         {"list_date", "2025-03-05"},
                                         {"drawing_id", "row-7"},
                                         {"location_x", 1.4},
                                         {"location_y", 0.5},
                                         {"plan_marker_x", 0.25},
                                         {"plan_marker_y", 0.75},
                                         {"sketch_image", " "},
                                         {"completion_photos", QCborArray{"data:image/png;base64,AA"}},
                                         {"completion_comment", " Fixed "}});
        QCOMPARE(meta.toJson(), expected);
        // What the writer wrote reads back (texts as held; the comment trimmed by the reader).
        const MobileSnagMeta back = snagMetaFor(siteSnagWith({meta.toJson()}));
        QCOMPARE(back.listTitle, meta.listTitle);
        QCOMPARE(back.location, meta.location);
        // The title came back with its spaces, but this reader trims the comment, so a round trip
        // turns " Fixed " into "Fixed".
        QCOMPARE(back.completionComment, OptText("Fixed"));
    }

    void listTitleAndDate_data() {
        QTest::addColumn<ProjectActionItem>("snag");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QDate>("date");

        // With no meta entry, the title comes from the source and the date from the day the snag
        // was raised. The app's own source text, whatever its case, is not a title and gives the
        // default one.
        ProjectActionItem bySource = siteSnagWith({});
        bySource.source = QStringLiteral("MOBILE SNAG LIST");
        bySource.raisedAt = at(QStringLiteral("2025-01-31T10:00:00"));
        QTest::newRow("site default source") << bySource << "Handover snag list" << QDate(2025, 1, 31);
        ProjectActionItem otherSource = bySource;
        otherSource.source = QStringLiteral(" Level 3 walk ");
        QTest::newRow("another source") << otherSource << "Level 3 walk" << QDate(2025, 1, 31);
        // The meta entry wins over both: "Roof" replaces the source and the first of February
        // replaces the day raised.
        QTest::newRow("meta title trimmed, meta date")
            << withJournal(bySource,
                           {entry({{"type", "snag-meta"}, {"list_title", " Roof "}, {"list_date", "2025-02-01"}})})
            << "Roof" << QDate(2025, 2, 1);
    }
    void listTitleAndDate() {
        QFETCH(ProjectActionItem, snag);
        QFETCH(QString, title);
        QFETCH(QDate, date);
        QCOMPARE(snagListTitle(snag), title);
        QCOMPARE(snagListDate(snag), date);
    }

    // The type is found by words inside the text, in any case, and the order of the tests decides
    // when several match: defects first, then internal, then pre-handover. Anything else is
    // "Handover".
    void listTypes_data() {
        QTest::addColumn<OptText>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("defaultTitle");
        QTest::newRow("pre-handover") << OptText("pre-handover") << "Pre-handover"
                                      << "Pre-handover snag list";
        QTest::newRow("a defects title") << OptText("Defects snag list") << "Defects"
                                         << "Defects snag list";
        // Holds both "internal" and "pre", so the expected type depends on which is looked for
        // first.
        QTest::newRow("internal wins over pre") << OptText("Internal pre-handover") << "Internal"
                                                << "Internal snag list";
        QTest::newRow("defect wins over internal") << OptText(" INTERNAL DEFECTS ") << "Defects"
                                                   << "Defects snag list";
        QTest::newRow("unknown") << OptText("walkround") << "Handover"
                                 << "Handover snag list";
        QTest::newRow("none") << OptText() << "Handover"
                              << "Handover snag list";
    }
    void listTypes() {
        QFETCH(OptText, value);
        QFETCH(QString, type);
        QFETCH(QString, defaultTitle);
        QCOMPARE(normaliseSnagListType(value), type);
        // This function takes plain text, so a missing value is passed as empty text and must lead
        // to the handover title.
        QCOMPARE(defaultSnagListTitleForType(value.value_or(QString())), defaultTitle);
    }

    // The key is the title in lower case with each run of other characters made one hyphen, none
    // at either end, and then the date. In " Level 2 – Flats!" the space, dash and space between
    // "2" and "Flats" become a single hyphen.
    void listKeys_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        QTest::newRow("slug") << " Level 2 – Flats!"
                              << "level-2-flats-2025-03-05";
        // Nothing is left of this title, so "snag-list" takes its place and the key is never just
        // a date.
        QTest::newRow("punctuation only") << " –!? "
                                          << "snag-list-2025-03-05";
    }
    void listKeys() {
        QFETCH(QString, title);
        QFETCH(QString, key);
        QCOMPARE(mobileSnagListKey(title, QDate(2025, 3, 5)), key);
    }

    // Five snags make four lists, because two of them spell the same title differently on the same
    // date. The input order matters: it decides the order within a list and which snag names it.
    void listGroups() {
        // Given newest created first, as the lists screen passes them.
        const QList<ProjectActionItem> snags{
            listedSnag("s4", "Level 2 Flats", "2025-03-05", "2025-03-05T12:00:00Z"),
            listedSnag("s1", "a roof", "2025-03-05", "2025-03-05T08:00:00Z"),
            listedSnag("s3", "level 2 - flats!", "2025-03-05", "2025-03-05T10:00:00Z", "pre-handover"),
            listedSnag("s2", "Level 2 Flats", "2025-03-01", "2025-03-01T09:00:00Z"),
            listedSnag("s5", "Block B", "2025-03-05", "2025-03-05T13:00:00Z"),
        };
        const QList<MobileSnagListGroup> groups = mobileSnagListGroups(snags);
        QCOMPARE(groups.size(), 4);
        // One date: "B" before "a" before "l"; the older date last.
        QCOMPARE(groups[0].title, QStringLiteral("Block B"));
        QCOMPARE(groups[1].title, QStringLiteral("a roof"));
        // Two spellings on one date: one list, named and typed by the last snag in the given order.
        QCOMPARE(groups[2].title, QStringLiteral("level 2 - flats!"));
        // Of the two snags in this list only "s3" carries a type. It comes last in the given
        // order, so the list takes its type as well as its title.
        QCOMPARE(groups[2].type, QStringLiteral("Pre-handover"));
        // Both spellings come down to this key, which is what brings the two snags together.
        QCOMPARE(groups[2].key, QStringLiteral("level-2-flats-2025-03-05"));
        // The snags stay in the order they were given, newest first.
        QCOMPARE(siteSnagIdsOf(groups[2].snags), (QStringList{"s4", "s3"}));
        // Same title, another date: its own list.
        QCOMPARE(groups[3].date, QDate(2025, 3, 1));
        // The snag here has no type in its entry, so the default applies.
        QCOMPARE(groups[3].type, QStringLiteral("Handover"));
        // The report title adds the date as day, month and two-digit year to the list's title.
        QCOMPARE(mobileSnagReportTitle(groups[3]), QStringLiteral("Level 2 Flats - 01.03.25"));
        // Made by hand with two texts left empty, to show that the report title needs just the
        // title and the date.
        MobileSnagListGroup handover{
            QString(), QStringLiteral("Handover snag list"), QString(), QDate(2025, 1, 31), {}};
        QCOMPARE(mobileSnagReportTitle(handover), QStringLiteral("Handover snag list - 31.01.25"));
    }

    // The label joins name, company and type, leaving out blanks, repeats and a type that adds
    // nothing.
    void ownerLabels_data() {
        QTest::addColumn<OptText>("name");
        QTest::addColumn<OptText>("company");
        QTest::addColumn<OptText>("type");
        QTest::addColumn<QString>("label");
        // The company repeats the name in another case, so the first spelling stays alone. The
        // word "Contractor" is dropped because there is a better label.
        QTest::newRow("repeated name, contractor dropped")
            << OptText("Acme Roofing") << OptText("acme roofing") << OptText("Contractor") << "Acme Roofing";
        // The repeated placeholder is shown once, and it is enough for "Contractor" to be dropped.
        QTest::newRow("placeholders") << OptText("TBC") << OptText("TBC") << OptText("Contractor") << "TBC";
        // With no name or company the type is the one thing left, so it is kept, in its own lower
        // case.
        QTest::newRow("contractor alone stays") << OptText(" ") << OptText() << OptText("contractor") << "contractor";
        // Each text is split at slashes before repeats are removed. The parts Ann, Bob, bob and
        // Cat Ltd lose the second Bob and are joined again.
        QTest::newRow("split on slashes")
            << OptText("Ann / Bob") << OptText("bob/ Cat Ltd") << OptText("Contractor") << "Ann / Bob / Cat Ltd";
        // Nothing usable is left, so the fallback passed as the last argument is returned.
        QTest::newRow("nothing") << OptText() << OptText("  ") << OptText() << "Unassigned";
    }
    void ownerLabels() {
        QFETCH(OptText, name);
        QFETCH(OptText, company);
        QFETCH(OptText, type);
        QFETCH(QString, label);
        QCOMPARE(cleanSnagOwnerLabel(name, company, type, QStringLiteral("Unassigned")), label);
    }

    void titles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        // The line break and two spaces count as one space, so the note is 60 + 1 + 39 = 100
        // characters long, over the limit.
        const QString hundred = QString(60, QLatin1Char('a')) + QStringLiteral("\n  ") + QString(39, QLatin1Char('b'));
        QTest::newRow("title trimmed") << "  Cracked tile "
                                       << "note"
                                       << "Cracked tile";
        // The cut keeps 60 + 1 + 8 = 69 characters and adds three dots, which makes 72 in all.
        QTest::newRow("long note cut") << " " << hundred
                                       << QString(60, QLatin1Char('a')) + QLatin1Char(' ') +
                                              QString(8, QLatin1Char('b')) + QStringLiteral("...");
        // Exactly at the limit, so nothing is cut and no dots are added.
        QTest::newRow("72 characters whole") << "" << QString(72, QLatin1Char('c')) << QString(72, QLatin1Char('c'));
        // A title and a note of nothing but white space both count as empty. The title is then
        // made from the time, without its seconds.
        QTest::newRow("nothing") << " "
                                 << " \n "
                                 << "Snag - 05.03.2025 14:07";
    }
    void titles() {
        QFETCH(QString, title);
        QFETCH(QString, note);
        QFETCH(QString, expected);
        QCOMPARE(snagTitleFromInput(title, note, QDateTime(QDate(2025, 3, 5), QTime(14, 7, 30))), expected);
    }

    // One text holds the whole expectation. Its first word is one of three states, so exactly one
    // of the first three checks is true in each row, and a final "complete" says whether the
    // contractor is done.
    void statusTests_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<bool>("completionPhotos");
        QTest::addColumn<bool>("closedTime");
        QTest::addColumn<QString>("expected"); // signed off, ready, open; then contractor complete

        // A closed status together with completion photos makes a snag ready for the client.
        QTest::newRow("closed with photos, pending") << "Completed"
                                                     << "Pending" << true << true << "ready complete";
        // The same status without photos is not ready. The snag counts as open again, although the
        // contractor has completed it.
        QTest::newRow("closed without photos") << "Completed"
                                               << "Pending" << false << true << "open complete";
        // The client's status is compared without its outer spaces and in any case.
        QTest::newRow("signed off with spaces") << "Open"
                                                << " Signed Off " << false << false << "signed";
        // A closed time is enough for the contractor to be complete, but readiness follows the
        // status, so the snag is still open despite its photos.
        QTest::newRow("open with a closed time") << "Open"
                                                 << "Pending" << true << true << "open complete";
        QTest::newRow("open") << "In progress"
                              << "Pending" << true << false << "open";
    }
    void statusTests() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(bool, completionPhotos);
        QFETCH(bool, closedTime);
        QFETCH(QString, expected);
        ProjectActionItem snag = siteSnagWith(
            {entry({{"type", "snag-meta"},
                    {"completion_photos", completionPhotos ? QCborArray{"data:image/png;base64,AA"} : QCborArray()}})});
        snag.status = status;
        snag.clientStatus = clientStatus;
        if (closedTime) {
            snag.closedAt = at(QStringLiteral("2025-03-05T10:00:00Z"));
        }
        // Far enough in the past that the due date never decides the overdue check below; the
        // snag's state does.
        snag.dueAt = at(QStringLiteral("2020-01-01"));
        QCOMPARE(mobileSnagClientSignedOff(snag), expected.startsWith(QLatin1String("signed")));
        QCOMPARE(mobileSnagReadyForSignOff(snag), expected.startsWith(QLatin1String("ready")));
        QCOMPARE(mobileSnagOpen(snag), expected.startsWith(QLatin1String("open")));
        QCOMPARE(mobileSnagContractorComplete(snag), expected.endsWith(QLatin1String("complete")));
        // Past its due date only an open snag the contractor has not closed is overdue: a closed one
        // without completion photos still counts as open, but never as overdue.
        QCOMPARE(snag.isOverdue(QDate(2025, 3, 5)),
                 expected.startsWith(QLatin1String("open")) && status != QLatin1String("Completed"));
    }

    // Statuses that mean closed are shown to the client as "Open". The others pass through
    // unchanged, down to the leading space in the last row.
    void clientReviewStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("completed") << "Completed"
                                   << "Open";
        QTest::newRow("closed with spaces") << " Closed "
                                            << "Open";
        QTest::newRow("no action required") << "No action required"
                                            << "Open";
        QTest::newRow("in progress untouched") << " In progress"
                                               << " In progress";
    }
    void clientReviewStatus() {
        QFETCH(QString, status);
        QFETCH(QString, shown);
        QCOMPARE(mobileSnagStatusForClientReview(status), shown);
    }

    void journalDateLabels() {
        // Text that is no date and a plain number both give no label, rather than a wrong date or
        // the raw text.
        QVERIFY(!journalDate(QCborValue(QStringLiteral("next Tuesday"))));
        QVERIFY(!journalDate(QCborValue(12)));
        // Built in local time and handed over in UTC, so the label must be turned back to local
        // time. This gives 14:07 in whatever time zone the tests run.
        const QDateTime local(QDate(2025, 3, 5), QTime(14, 7), Qt::LocalTime);
        QCOMPARE(journalDate(QCborValue(local.toUTC())), OptText("05/03/25 14:07"));
        // The same moment as plain text: journal entries may hold a date in either form.
        QCOMPARE(journalDate(QCborValue(local.toUTC().toString(Qt::ISODate))), OptText("05/03/25 14:07"));
    }

    // The responder is the first usable name from the site manager, the project manager and the
    // owner text, in that order. Blanks and placeholders such as "TBC" or "To be confirmed" are
    // passed over, and "Site team" is the last resort.
    void completionEntryResponder_data() {
        QTest::addColumn<OptText>("siteManager");
        QTest::addColumn<OptText>("projectManager");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("responder");
        QTest::newRow("site manager") << OptText("Sam") << OptText("Pat") << "Acme"
                                      << "Sam";
        QTest::newRow("placeholder site manager") << OptText("To be confirmed") << OptText(" Pat ") << "Acme"
                                                  << "Pat";
        QTest::newRow("owner text") << OptText("TBC") << OptText(" ") << " Acme "
                                    << "Acme";
        QTest::newRow("site team") << OptText() << OptText() << "  "
                                   << "Site team";
    }
    void completionEntryResponder() {
        QFETCH(OptText, siteManager);
        QFETCH(OptText, projectManager);
        QFETCH(QString, owner);
        QFETCH(QString, responder);
        // Given in UTC so that the text of "created_at" can be compared exactly, milliseconds and
        // final Z included.
        const QDateTime savedAt(QDate(2025, 3, 5), QTime(9, 30), Qt::UTC);
        // The second argument says whether the work was completed, and the status text follows it;
        // the call at the end of this test passes false.
        const QCborMap done =
            snagCompletionEntry(QStringLiteral(" Fixed "), true, siteManager, projectManager, owner, savedAt);
        QCOMPARE(done.value(QStringLiteral("responder")).toString(), responder);
        QCOMPARE(done.value(QStringLiteral("status")).toString(), QStringLiteral("Completion update"));
        QCOMPARE(done.value(QStringLiteral("comment")).toString(), QStringLiteral("Fixed"));
        QCOMPARE(done.value(QStringLiteral("created_at")).toString(), QStringLiteral("2025-03-05T09:30:00.000Z"));
        QCOMPARE(snagCompletionEntry(QString(), false, siteManager, projectManager, owner, savedAt)
                     .value(QStringLiteral("status"))
                     .toString(),
                 QStringLiteral("Completion not achieved"));
    }

    // The site survey item's entry, read by the site and by the desktop.
    void surveyMetaReaders() {
        // Each value tests one reading rule: spaces to trim or keep, a month written by name, a
        // number given as text, a coordinate over 1 and a marker with half its position missing.
        const ProjectActionItem item = withJournal(record(QStringLiteral("survey-1"), QStringLiteral("Site survey")),
                                                   {entry({{"type", "site-survey-meta"},
                                                           {"report_title", " East wing "},
                                                           {"report_date", "05 Mar 2025"},
                                                           {"drawing_id", " row-7 "},
                                                           {"location_x", "0.25"},
                                                           {"location_y", 1.7},
                                                           {"plan_marker_x", 0.5}})});
        const MobileSiteSurveyMeta site = siteSurveyMetaFor(item);
        QCOMPARE(site.reportTitle, OptText("East wing"));
        QCOMPARE(site.reportDate, OptDate(QDate(2025, 3, 5)));
        // The site keeps the drawing id as written although it trims the report title. The desktop
        // trims the id, as checked below.
        QCOMPARE(site.drawingId, OptText(" row-7 "));
        // Here the site limits the location too, so y 1.7 becomes 1. A snag's location is not
        // limited by the site reader.
        QCOMPARE(site.location, OptPoint(QPointF(0.25, 1.0)));
        // The entry has x but no y for the marker, so there is none.
        QCOMPARE(site.planMarker, OptPoint());
        const SiteSurveyMeta desktop = siteSurveyMetaForAction(item);
        QCOMPARE(desktop.drawingId, OptText("row-7"));
        QCOMPARE(desktop.location, site.location);
    }

    void surveyMetaWriter() {
        // An empty survey writes its type alone, unlike an empty snag, which also writes an empty
        // list of completion photos.
        QCOMPARE(MobileSiteSurveyMeta().toJson(), entry({{"type", "site-survey-meta"}}));
        MobileSiteSurveyMeta meta;
        meta.reportTitle = QStringLiteral("East wing");
        meta.reportDate = QDate(2025, 1, 9);
        // Blank, so it must not appear in the entry.
        meta.dimensions = QStringLiteral(" ");
        meta.drawingTitle = QStringLiteral("Ground floor");
        meta.location = QPointF(0.25, 1);
        meta.sketchImage = QStringLiteral("data:image/png;base64,AA");
        QCOMPARE(meta.toJson(), entry({{"type", "site-survey-meta"},
                                       {"report_title", "East wing"},
                                       {"report_date", "2025-01-09"},
                                       {"drawing_title", "Ground floor"},
                                       {"location_x", 0.25},
                                       {"location_y", 1.0},
                                       {"sketch_image", "data:image/png;base64,AA"}}));
    }

    // The status depends on the three choices together, and the record being edited is the same in
    // each row. What differs in the result comes from the input alone.
    void snagSave_data() {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<bool>("photos");
        QTest::addColumn<bool>("signedOff");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::newRow("open") << false << false << false << "Open"
                              << "Pending";
        // The contractor's tick is not enough: without completion photos the snag is saved as
        // "Open" and gets no closed time.
        QTest::newRow("complete without completion photos stays open") << true << false << false << "Open"
                                                                       << "Pending";
        QTest::newRow("complete with photos") << true << true << false << "Completed"
                                              << "Pending";
        // The client's sign-off completes the snag by itself, without the tick and without photos.
        QTest::newRow("signed off") << false << false << true << "Completed"
                                    << "Signed off";
    }
    void snagSave() {
        QFETCH(bool, complete);
        QFETCH(bool, photos);
        QFETCH(bool, signedOff);
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        const QDateTime now(QDate(2025, 3, 5), QTime(14, 7), Qt::LocalTime);
        // The record before the edit. Its client entry has to survive the save, while its old meta
        // entry has to give way to the new one.
        ProjectActionItem kept = siteSnagWith({entry({{"type", "client"}, {"comment", "Please fix"}}),
                                               entry({{"type", "snag-meta"}, {"list_title", "Old"}})});
        kept.reference = QStringLiteral("SG-003");
        kept.clientStatus = QStringLiteral(" signed off ");
        // A tag the site app does not set itself, to show what happens to it on a save.
        kept.tags << QStringLiteral("extra");
        MobileSnagSaveInput input;
        input.existing = kept;
        // Blank, so the note below must become the title.
        input.title = QStringLiteral(" ");
        input.note = QStringLiteral("Cracked tile");
        input.ownerText = QStringLiteral("  ");
        input.drawingId = QStringLiteral("row-7");
        input.contractorComplete = complete;
        input.clientSignedOff = signedOff;
        input.meta.listTitle = QStringLiteral("Level 2");
        if (photos) {
            input.meta.completionPhotos = {QStringLiteral("data:image/png;base64,AA")};
        }
        input.completionEntry = entry({{"type", "contractor"}, {"status", "Completion update"}});
        const ProjectActionItem saved = mobileSnagRecordForSave(input, now);
        QCOMPARE(saved.id, kept.id);
        QCOMPARE(saved.reference, kept.reference);
        // The source is taken from the list's title. It is also what names the list when a snag
        // has no meta entry.
        QCOMPARE(saved.source, QStringLiteral("Level 2"));
        QCOMPARE(saved.title, QStringLiteral("Cracked tile"));
        // Blank owner text is saved as the placeholder, not as an empty name.
        QCOMPARE(saved.ownerName, OptText("TBC"));
        QCOMPARE(saved.status, status);
        // The closed time goes with the final status: present for "Completed" and absent for
        // "Open", whatever was ticked.
        QCOMPARE(saved.closedAt.has_value(), status == QLatin1String("Completed"));
        // A snag the client had signed off goes back to "Pending" unless signed off again.
        QCOMPARE(saved.clientStatus, clientStatus);
        // Set only by a sign-off in this save, although the record being edited already said
        // "signed off".
        QCOMPARE(saved.clientRespondedAt.has_value(), signedOff);
        // The drawing id travels in this field of the record.
        QCOMPARE(saved.linkedCommercialReference, OptText("row-7"));
        // The tags are written anew, so "extra" is gone.
        QCOMPARE(saved.tags, (QStringList{"mobile", "snag-list"}));
        // Four entries are in play: the client's, the old meta, the completion entry and the new
        // meta. The old meta is removed, which leaves three.
        QCOMPARE(saved.clientJournal.size(), 3);
        QCOMPARE(saved.clientJournal[0].value(QStringLiteral("type")).toString(), QStringLiteral("client"));
        QCOMPARE(saved.clientJournal[1].value(QStringLiteral("type")).toString(), QStringLiteral("contractor"));
        // The new meta goes last, where the readers that take the last entry will find it.
        QCOMPARE(saved.clientJournal[2], input.meta.toJson());
        // The save carries the time at which the edited record was last updated, not the time of
        // saving.
        QCOMPARE(saved.baseUpdatedAt, std::optional<Instant>(kept.updatedAt));
    }

    // Saves a new survey item, then edits it as if it had changed elsewhere meanwhile. The second
    // half shows which fields are carried over from the existing record and which are built anew
    // from the input.
    void surveyItemSave() {
        const Instant now = at(QStringLiteral("2025-03-05T14:07:00"));
        MobileSiteSurveyItemInput input;
        input.projectId = QStringLiteral("p-1");
        input.workspaceId = QStringLiteral("w-1");
        // Blank, so the owner must come from the project manager.
        input.siteManagerName = QStringLiteral(" ");
        input.projectManagerName = QStringLiteral("Pat");
        input.reference = QStringLiteral("SS-004");
        input.title = QStringLiteral("  ");
        input.notes = QStringLiteral(" Crack by door ");
        input.area = QStringLiteral(" ");
        input.drawingId = QStringLiteral("row-7");
        input.meta.reportTitle = QStringLiteral("East wing");
        input.meta.reportDate = QDate(2025, 1, 9);
        const ProjectActionItem made = mobileSiteSurveyItemForSave(input, now);
        // A new item gets its id from the time of saving, in microseconds.
        QCOMPARE(made.id, QStringLiteral("mobile-site-survey-") + QString::number(now.utcMicroseconds()));
        // Both the title and its trimmed form are empty, so the title is made from the time of
        // saving. The notes do not become the title here, as they would for a snag.
        QCOMPARE(made.title, QStringLiteral("Site survey - 05.03.2025 14:07"));
        QCOMPARE(made.details, OptText("Crack by door"));
        QCOMPARE(made.ownerName, OptText("Pat"));
        // The item is dated by its report, the ninth of January, not by the day it was saved.
        QCOMPARE(made.raisedAt.toDateTime().date(), QDate(2025, 1, 9));
        // The blank area is stored as no value, not as blank text.
        QCOMPARE(made.linkedProgrammeActivity, OptText());
        QCOMPARE(made.linkedCommercialReference, OptText("row-7"));
        QCOMPARE(made.clientStatus, QStringLiteral("Pending"));
        QCOMPARE(made.clientJournal, QList<QCborMap>{input.meta.toJson()});
        // A new item has no earlier version to refer to.
        QVERIFY(!made.baseUpdatedAt);

        // Edited elsewhere: a due date, an owner company, extra tags, another meta and a client reply.
        ProjectActionItem edited = made;
        edited.dueAt = at(QStringLiteral("2025-04-01"));
        edited.ownerCompany = QStringLiteral("Acme");
        edited.tags << QStringLiteral("priority");
        edited.clientComment = QStringLiteral("Seen");
        // The client's entry comes before the meta, which lets the last check tell a replaced meta
        // from one merely added.
        edited.clientJournal = {entry({{"type", "client"}, {"comment", "Seen"}}), input.meta.toJson()};
        edited.updatedAt = at(QStringLiteral("2025-03-06T08:00:00Z"));
        input.existing = edited;
        input.title = QStringLiteral(" Door crack ");
        // Makes the new meta differ from the one in the existing record, so a stale copy would be
        // noticed.
        input.meta.dimensions = QStringLiteral("2m");
        const Instant later = at(QStringLiteral("2025-03-07T09:00:00Z"));
        const ProjectActionItem saved = mobileSiteSurveyItemForSave(input, later);
        // The id stays that of the first save, although the time passed in is now later.
        QCOMPARE(saved.id, made.id);
        QCOMPARE(saved.reference, made.reference);
        QCOMPARE(saved.raisedAt, made.raisedAt);
        QCOMPARE(saved.createdAt, made.createdAt);
        QCOMPARE(saved.title, QStringLiteral("Door crack"));
        // The form does not hold these two fields, and the save clears them rather than keeping
        // what was set elsewhere.
        QVERIFY(!saved.dueAt && !saved.ownerCompany);
        QCOMPARE(saved.tags, (QStringList{"mobile", "site-survey"}));
        // What the client wrote is carried over, both here and in the journal.
        QCOMPARE(saved.clientComment, OptText("Seen"));
        QCOMPARE(saved.clientJournal,
                 (QList<QCborMap>{entry({{"type", "client"}, {"comment", "Seen"}}), input.meta.toJson()}));
        QCOMPARE(saved.baseUpdatedAt, std::optional<Instant>(edited.updatedAt));
        // The closed time is that of this save, so a survey item is stored as closed when it is
        // saved.
        QCOMPARE(saved.closedAt, std::optional<Instant>(later));
    }

    // The key follows the same rule as a snag list's, with its own fallback word. Titles that
    // differ in case and punctuation alone fall into one report when the date matches.
    void surveyReportKeys() {
        const QDate may3(2024, 5, 3);
        QCOMPARE(mobileSiteSurveyReportKey(QStringLiteral("Level 2 – East Wing!"), may3),
                 QStringLiteral("level-2-east-wing-2024-05-03"));
        QCOMPARE(mobileSiteSurveyReportKey(QStringLiteral("level 2 east wing"), may3),
                 mobileSiteSurveyReportKey(QStringLiteral("Level 2 – East Wing!"), may3));
        // No letter or digit is left, so "site-survey" stands in for the title.
        QCOMPARE(mobileSiteSurveyReportKey(QStringLiteral("?!"), may3), QStringLiteral("site-survey-2024-05-03"));
        // With no survey entry in the journal, the date in the key is the day the item was raised.
        ProjectActionItem bare = record(QStringLiteral("survey-2"), QStringLiteral("Site survey"));
        bare.raisedAt = at(QStringLiteral("2025-01-09T16:00:00"));
        QCOMPARE(mobileSiteSurveyReportKeyFor(bare), QStringLiteral("site-survey-2025-01-09"));
    }
};

} // namespace siterecordstest

using siterecordstest::TestSiteRecords;

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestSiteRecords)
#include "test_site_records.moc"
