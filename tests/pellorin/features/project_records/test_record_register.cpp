// Which register section a record belongs to, the page's workflow filter, the day groups of the
// register list and the status and colour rules of the row cards.

#include "model/records/domain/record_register.h"
#include "model/records/domain/record_sections.h"
#include "model/records/domain/register_status.h"
#include "record_fixtures.h"

#include <QTest>

#include "test_registry.h"

namespace {
namespace registertest {

using namespace pellorin;
using namespace pellorin::records;
using namespace pellorin::recordfixtures;

// A fixed day, handed to the filter and the metrics as their today, keeps the results independent
// of the date on which the tests run.
const QDate registerToday(2026, 1, 10);

// Replaces the photo list with a single entry. The section rules tested with it depend on whether
// a record has photos, so one is enough.
ProjectActionItem withPhoto(ProjectActionItem item) {
    item.photoUrls = {QStringLiteral("data:image/png;base64,AAAA")};
    return item;
}

// A negative number of days puts the due date in the past: -1 gives 2026-01-09. The status is
// overwritten on each call, with Open unless another is passed, so a status set earlier on the
// item is lost.
ProjectActionItem dueIn(ProjectActionItem item, int days, const QString &status = QStringLiteral("Open")) {
    item.dueAt = Instant::parse(registerToday.addDays(days).toString(Qt::ISODate));
    item.status = status;
    return item;
}

// The slots share one thing, the process time zone set in initTestCase. The day groups depend on
// it; all records are built within the slot or row that uses them.
class TestRecordRegister : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot before the first test. In a POSIX TZ value the sign is reversed, so
    // UTC-1 means one hour ahead of UTC: 23:30 UTC is 00:30 on the next local day.
    void initTestCase() {
        qputenv("TZ", "UTC-1");
        // Makes the C library read the changed TZ variable again.
        tzset();
    }

    // The lookup compares labels exactly, case included, and answers a miss with the full register
    // instead of failing.
    void sectionLookup_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("title");
        QTest::newRow("All is the site notes register") << "All"
                                                        << "Site notes register";
        QTest::newRow("exact label") << "RFIs"
                                     << "Formal queries";
        QTest::newRow("case counts") << "rfis"
                                     << "Full register";
        QTest::newRow("unknown") << "Unknown"
                                 << "Full register";
        QTest::newRow("empty") << ""
                               << "Full register";
    }
    void sectionLookup() {
        QFETCH(QString, label);
        QFETCH(QString, title);
        const RecordSection &section = recordSectionForLabel(label);
        QCOMPARE(section.title, title);
        // Two sections carry the label All, the site notes register and the full register. The
        // title tells them apart, and this branch checks that the fallback is the second one.
        if (section.title == QLatin1String("Full register")) {
            QCOMPARE(section.label, QStringLiteral("All"));
        }
    }

    // The expected labels follow the order of recordSections(), with All in front, because the
    // lists are compared element by element.
    void membership_data() {
        QTest::addColumn<ProjectActionItem>("item");
        QTest::addColumn<QStringList>("sections");
        QTest::newRow("variation outside All") << record("v", "Variation") << QStringList{"Variations"};
        QTest::newRow("diary by category alone")
            << record("d", "Daily site diary") << QStringList{"All", "Daily Site Diary"};
        // The tag alone brings the record into the diary section but not into All, whereas the
        // diary category in the row above brings it into both.
        QTest::newRow("diary by tag alone")
            << withTags(record("d2", "Weather"), {"daily-site-diary"}) << QStringList{"Daily Site Diary"};
        // A drawing stays out of Photo Evidence even with photos attached. The next row shows the
        // same for a drawing known by its tag while its category is "Site note".
        QTest::newRow("snag drawing with photos in none") << withPhoto(record("g", "Snag drawing")) << QStringList{};
        QTest::newRow("survey drawing by tag in none")
            << withPhoto(withTags(record("sd", "Site note"), {"site-survey-drawing"})) << QStringList{};
        QTest::newRow("survey with photo not photo evidence")
            << withPhoto(record("s", "Site survey")) << QStringList{"Site Survey"};
        // One record can belong to several sections: the category gives the first two, the photo
        // adds the third.
        QTest::newRow("site note with a photo")
            << withPhoto(record("n", "Site note")) << QStringList{"All", "Meeting Notes", "Photo Evidence"};
        QTest::newRow("snag by tag") << withTags(record("sg", "Defect"), {"snag-list"}) << QStringList{"Snag List"};
        // The category is enough here, so an item can be photo evidence with an empty photo list.
        QTest::newRow("photo evidence without photos")
            << record("ph", "Photo evidence") << QStringList{"Photo Evidence"};
        // The lower-case category matches no section at all, not even All.
        QTest::newRow("category compared exactly") << record("r", "rfi") << QStringList{};
    }
    void membership() {
        QFETCH(ProjectActionItem, item);
        QFETCH(QStringList, sections);
        QStringList found;
        // The loop below skips the first entry of recordSections(), so membership in All is asked
        // of the site notes register instead.
        if (siteNotesRegister().matches(item)) {
            found << QStringLiteral("All");
        }
        for (const RecordSection &section : recordSections().mid(1)) {
            if (section.matches(item)) {
                found << section.label;
            }
        }
        QCOMPARE(found, sections);
    }

    // The ids tell the due day counted from 10 January: late is the 9th, in7 the 17th, in8 the
    // 18th. The record shut was due on the 7th but is closed.
    void workflowFilter_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("open hides closed") << "RFIs"
                                           << "Open" << QStringList{"late", "in7", "in8", "undated"};
        // Day 7 is still inside the window and day 8 is not. The overdue record is left out too,
        // since its date lies before today.
        QTest::newRow("due in 7 but not 8") << "RFIs"
                                            << "Due 7 days" << QStringList{"in7"};
        // The record shut is also past its date, but a closed record is not overdue.
        QTest::newRow("overdue") << "RFIs"
                                 << "Overdue" << QStringList{"late"};
        QTest::newRow("closed") << "RFIs"
                                << "Closed" << QStringList{"shut"};
        QTest::newRow("all") << "RFIs"
                             << "All" << QStringList{"late", "in7", "in8", "shut", "undated"};
        // In this section the filter is ignored: "Closed" still shows the open records. The
        // variation is missing because it does not belong to All, not because of the filter.
        QTest::newRow("no chips outside RFIs and Actions")
            << "All"
            << "Closed" << QStringList{"late", "in7", "in8", "shut", "undated", "act"};
        QTest::newRow("actions only") << "Actions"
                                      << "Open" << QStringList{"act"};
    }
    void workflowFilter() {
        QFETCH(QString, section);
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        const QList<ProjectActionItem> records{
            dueIn(record("late", "RFI"), -1), dueIn(record("in7", "RFI"), 7),
            dueIn(record("in8", "RFI"), 8),   dueIn(record("shut", "RFI"), -3, QStringLiteral("Closed")),
            record("undated", "RFI"),         record("act", "Action"),
            record("var", "Variation"),
        };
        QStringList ids;
        // The filter keeps the order of the input, which is why the expected lists follow the
        // order of the records above.
        for (const ProjectActionItem &item : filteredItems(records, section, filter, registerToday)) {
            ids << item.id;
        }
        QCOMPARE(ids, shown);
    }

    void tabsCountBeforeTheFilter() {
        const QList<ProjectActionItem> records{dueIn(record("a", "RFI"), -1), record("b", "RFI"),
                                               record("c", "Daily site diary"), record("d", "Variation")};
        // All counts the two RFIs and the diary, 3; the diary tab has 1 and the RFI tab 2. The
        // variation is in none of these six tabs.
        QCOMPARE(sectionCounts(records, siteNotesRecordSections()), (QList<int>{3, 1, 0, 2, 0, 0}));
        // A width of exactly 1040 already gets four columns, while 1039.9 still gets two.
        QCOMPARE(recordSectionTabColumns(1040), 4);
        QCOMPARE(recordSectionTabColumns(1039.9), 2);
        QCOMPARE(recordSectionTabColumns(1480), 8);
        QCOMPARE(recordSectionTabColumns(679), 1);
    }

    // Days run from newest to oldest. Within a day open records come before closed ones, then the
    // earlier raised, then the lower reference. The input is shuffled so that its order cannot
    // give the expected result by itself.
    void dayGroups() {
        // Has the higher reference but the earlier time of the two open RFIs, so its place in
        // front shows that time is compared before reference.
        ProjectActionItem lateEvening = record("late-evening", "RFI", "RFI-002");
        lateEvening.raisedAt = at(QStringLiteral("2026-01-04T23:30:00Z"));
        ProjectActionItem earlyMorning = record("early-morning", "RFI", "RFI-001");
        earlyMorning.raisedAt = at(QStringLiteral("2026-01-05T00:30:00Z"));
        // Earliest in time and lowest in reference of its day, so being closed is the one reason
        // it ends up last. 23:00 UTC is midnight local time, the first moment of the 5th.
        ProjectActionItem closedFirst = record("closed", "RFI", "RFI-000");
        closedFirst.raisedAt = at(QStringLiteral("2026-01-04T23:00:00Z"));
        closedFirst.status = QStringLiteral("Closed");
        ProjectActionItem dateOnly = record("date-only", "Action");
        // A date without a time stays on the 4th, unlike the late evening UTC times of the same
        // date, which move to the 5th.
        dateOnly.raisedAt = at(QStringLiteral("2026-01-04"));
        // The two records of the 7th have the same time and enter as B, A; the reference puts A
        // first.
        ProjectActionItem sameTimeB = record("same-b", "Action", "B");
        sameTimeB.raisedAt = at(QStringLiteral("2026-01-07"));
        ProjectActionItem sameTimeA = record("same-a", "Action", "A");
        sameTimeA.raisedAt = at(QStringLiteral("2026-01-07"));

        const auto groups = recordDateGroups({dateOnly, closedFirst, lateEvening, sameTimeB, earlyMorning, sameTimeA});
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups[0].date, QDate(2026, 1, 7));
        QCOMPARE(groups[0].records[0].id, QStringLiteral("same-a"));
        // 23:30 and 00:30 UTC are both on the 5th one hour ahead; the closed record goes last.
        QCOMPARE(groups[1].date, QDate(2026, 1, 5));
        QStringList ids;
        for (const ProjectActionItem &item : groups[1].records) {
            ids << item.id;
        }
        QCOMPARE(ids, (QStringList{"late-evening", "early-morning", "closed"}));
        QCOMPARE(groups[2].date, QDate(2026, 1, 4));
        QCOMPARE(groups[2].records.size(), 1);
        QCOMPARE(recordDateHeading(QDate(2026, 1, 5)), QStringLiteral("Monday 05.01.2026"));
    }

    // Document order: open before closed whatever their age, then raised first, then reference.
    void documentOrder_data() {
        QTest::addColumn<ProjectActionItem>("first");
        QTest::addColumn<ProjectActionItem>("second");
        // The closed record is both older and lower in reference, so the later rules would put it
        // first; the status outweighs them.
        ProjectActionItem openLastWeek = record("open", "Action", "ACT-9");
        openLastWeek.raisedAt = at(QStringLiteral("2026-03-02T09:00:00Z"));
        ProjectActionItem closedLastMonth = record("closed", "Action", "ACT-1");
        closedLastMonth.raisedAt = at(QStringLiteral("2026-02-02T09:00:00Z"));
        closedLastMonth.status = QStringLiteral("Closed");
        QTest::newRow("open of last week before closed of last month") << openLastWeek << closedLastMonth;
        // ACT-99 is the higher reference, which shows that the raised time is compared before it.
        ProjectActionItem earlier = openLastWeek;
        earlier.raisedAt = at(QStringLiteral("2026-03-01T09:00:00Z"));
        earlier.reference = QStringLiteral("ACT-99");
        QTest::newRow("raised first") << earlier << openLastWeek;
        ProjectActionItem sameInstant = openLastWeek;
        // References are compared as text: ACT-10 comes before ACT-9 because the character 1 sorts
        // before 9. By number the order would be the other way round.
        sameInstant.reference = QStringLiteral("ACT-10");
        QTest::newRow("same instant by reference") << sameInstant << openLastWeek;
    }
    void documentOrder() {
        QFETCH(ProjectActionItem, first);
        QFETCH(ProjectActionItem, second);
        QVERIFY(actionPdfSortsBefore(first, second));
        // The reverse must be false as well: a sort needs a strict order, and a comparison that is
        // true both ways breaks it.
        QVERIFY(!actionPdfSortsBefore(second, first));
    }

    // One record can count in several figures. Open are a, b and c; overdue is a alone, since d is
    // closed; b, due today, is due soon and not yet overdue; the RFI count takes a, c and also the
    // closed d.
    void metricsCountIndependently() {
        const ActionMetrics metrics =
            ActionMetrics::fromItems({dueIn(record("a", "RFI"), -2), dueIn(record("b", "Action"), 0),
                                      record("c", "RFI"), dueIn(record("d", "RFI"), -9, QStringLiteral("Closed"))},
                                     registerToday);
        QCOMPARE(metrics.open, 3);
        QCOMPARE(metrics.overdue, 1);
        QCOMPARE(metrics.dueSoon, 1);
        QCOMPARE(metrics.rfis, 3);
    }

    void displayStatus_data() {
        QTest::addColumn<ProjectActionItem>("item");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QRgb>("colour");
        ProjectActionItem lower = record("a");
        lower.status = QStringLiteral("open");
        QTest::newRow("lower-case open") << lower << "Open" << QRgb(0xFFEF4444);
        ProjectActionItem unknown = record("b");
        // A status the register does not know is shown as Open with its colour, not as the stored
        // text.
        unknown.status = QStringLiteral("Pending");
        QTest::newRow("outside the seven") << unknown << "Open" << QRgb(0xFFEF4444);
        // For a snag the client's sign-off outweighs the stored status, again whatever its case
        // and surrounding spaces. The action below has the same sign-off and keeps "In review".
        ProjectActionItem signedOff = record("c", "Snag");
        signedOff.clientStatus = QStringLiteral(" Signed Off ");
        QTest::newRow("signed-off snag") << signedOff << "Closed" << QRgb(0xFF22C55E);
        ProjectActionItem signedAction = record("d");
        signedAction.clientStatus = QStringLiteral("Signed off");
        signedAction.status = QStringLiteral("In review");
        QTest::newRow("signed-off action keeps status") << signedAction << "In review" << QRgb(0xFFF59E0B);
        ProjectActionItem none = record("e");
        none.status = QStringLiteral("No action required");
        QTest::newRow("no action") << none << "No action required" << QRgb(0xFF22C55E);
    }
    void displayStatus() {
        QFETCH(ProjectActionItem, item);
        QFETCH(QString, status);
        QFETCH(QRgb, colour);
        QCOMPARE(actionDisplayStatus(item), status);
        QCOMPARE(statusToneRgb(actionStatusTone(status)), colour);
    }

    // The stored words: exact, whatever their case and surrounding spaces; a text that merely holds a
    // status word is no status and the register shows it as open.
    void storedStatusWords_data() {
        // The enum travels as an int, so a failed comparison prints a plain number.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("parsed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QRgb>("colour");
        // Red stands for open and for anything unknown, green for closed and for no action
        // required. The four statuses in between are amber, and that includes Approved.
        const QRgb green = 0xFF22C55E, red = 0xFFEF4444, amber = 0xFFF59E0B;
        QTest::newRow("open") << "Open" << int(RegisterStatus::open) << "Open" << red;
        QTest::newRow("awaiting") << "Awaiting response" << int(RegisterStatus::awaitingResponse) << "Awaiting response"
                                  << amber;
        QTest::newRow("in review") << "In review" << int(RegisterStatus::inReview) << "In review" << amber;
        QTest::newRow("issued") << "Issued" << int(RegisterStatus::issued) << "Issued" << amber;
        QTest::newRow("approved") << "Approved" << int(RegisterStatus::approved) << "Approved" << amber;
        QTest::newRow("closed") << "Closed" << int(RegisterStatus::closed) << "Closed" << green;
        QTest::newRow("no action") << "No action required" << int(RegisterStatus::noActionRequired)
                                   << "No action required" << green;
        QTest::newRow("other case and spaces") << "  cLOSED " << int(RegisterStatus::closed) << "Closed" << green;
        // The text holds both "Closed" and "open", so a search for words inside it could go either
        // way. Compared whole it matches neither.
        QTest::newRow("holds a word, is none")
            << "Closed - open item noted" << int(RegisterStatus::unknown) << "Open" << red;
        // This and the next two rows are other words for a status. They parse to it and are shown
        // under its usual name, so "Reopened" appears as "Open".
        QTest::newRow("reopened is open") << "Reopened" << int(RegisterStatus::open) << "Open" << red;
        QTest::newRow("complete is closed") << "complete" << int(RegisterStatus::closed) << "Closed" << green;
        QTest::newRow("completed is closed") << " Completed" << int(RegisterStatus::closed) << "Closed" << green;
        // Shown like an open record, but the parsed value stays unknown, so code that needs to
        // tell the two apart must look at that value.
        QTest::newRow("in progress is no status") << "In progress" << int(RegisterStatus::unknown) << "Open" << red;
        QTest::newRow("empty") << "" << int(RegisterStatus::unknown) << "Open" << red;
    }
    void storedStatusWords() {
        QFETCH(QString, stored);
        QFETCH(int, parsed);
        QFETCH(QString, shown);
        QFETCH(QRgb, colour);
        QCOMPARE(int(parseRegisterStatus(stored)), parsed);
        ProjectActionItem item = record("s");
        item.status = stored;
        QCOMPARE(actionDisplayStatus(item), shown);
        // The tone is taken from the stored text here, while displayStatus passes the display
        // text. Both must lead to the same colour, also for a spelling such as "  cLOSED ".
        QCOMPARE(statusToneRgb(actionStatusTone(stored)), colour);
    }

    // Risk and category names are looked up with their exact case and a miss gives a default;
    // ragTone is the exception and ignores case and surrounding spaces.
    void colourTablesMatchExactly() {
        QCOMPARE(seriesRgb(riskHue(QStringLiteral("Contractor risk"))), QRgb(0xFFF97316));
        // The wrong case misses the orange entry and gives Sky, the same hue as "Record only", so
        // the colour alone does not reveal a miss.
        QCOMPARE(riskHue(QStringLiteral("contractor risk")), SeriesHue::Sky);
        QCOMPARE(riskHue(QStringLiteral("Record only")), SeriesHue::Sky);
        QCOMPARE(seriesRgb(categoryHue(QStringLiteral("RFI"))), QRgb(0xFF38BDF8));
        // A category miss gives Violet, and its icon is the one of Action.
        QCOMPARE(categoryHue(QStringLiteral("rfi")), SeriesHue::Violet);
        QCOMPARE(categoryIcon(QStringLiteral("rfi")), categoryIcon(QStringLiteral("Action")));
        QCOMPARE(ragTone(QStringLiteral(" high ")), StatusTone::Danger);
        QCOMPARE(ragTone(QStringLiteral("Green")), StatusTone::Success);
    }

    // A weather record keeps its weather date in dueAt, and the wording follows the category: one
    // day before 10 January reads "Weather date 09 Jan 2026".
    void recordDateTexts() {
        ProjectActionItem weather = dueIn(record("w", "Weather"), -1);
        QCOMPARE(actionRecordDateText(weather, QStringLiteral("dd MMM yyyy")),
                 QStringLiteral("Weather date 09 Jan 2026"));
        // Without a date the category still picks the text, so a weather record does not claim to
        // lack a due date.
        weather.dueAt.reset();
        QCOMPARE(actionRecordDateText(weather, QStringLiteral("dd MMM yyyy")), QStringLiteral("No weather date"));
        QCOMPARE(actionRecordDateText(record("x"), QStringLiteral("dd MMM yyyy")), QStringLiteral("No due date"));
    }
};

} // namespace registertest

using registertest::TestRecordRegister;

} // namespace

// The moc include below is needed because the Q_OBJECT class is defined in this .cpp; its
// meta-object code has to be compiled together with it.
PELLORIN_TEST_GUILESS_MAIN(TestRecordRegister)
#include "test_record_register.moc"
