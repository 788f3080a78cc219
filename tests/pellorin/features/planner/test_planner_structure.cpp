// The programme's structure: sections and the sort by date, the start-on-site anchor and shifting
// the whole programme, the trade key and the company template, and the sources a programme opens
// from.

#include "model/programme/domain/planner_anchor.h"
#include "model/programme/domain/planner_sections.h"
#include "features/planner/domain/planner_sources.h"
#include "features/planner/domain/planner_trades.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// QDate gives an invalid date for a day that does not exist, so dayIn2026(6, 31) would not become
// 1 July. The weekdays matter to the values below: 2 March, 1 and 8 June and 7 September 2026 are
// Mondays, and 13 June is a Saturday.
QDate dayIn2026(int month, int day) { return QDate(2026, month, day); }

// The row starts out with trade Joinery, so a test that is about trades overwrites that field
// afterwards. The order is given by hand and need not follow the id or the list position.
PlannerItem structureRow(qint64 id, const QString &name, const QDate &start, const QDate &end, qint64 order,
                         std::optional<qint64> section = std::nullopt, ItemType type = ItemType::task) {
    PlannerItem row = PlannerItem::make(id, name, QStringLiteral("Joinery"), type, start, end, 0, order, 0xFFB7791F);
    row.sectionId = section;
    return row;
}

// Start and end get the same date, so the task lasts one day. Trade, type, bar colour and links
// stay at their defaults until a test sets them.
ProgrammeTask importedTask(const QString &id, const QString &name, std::optional<QDate> start = std::nullopt) {
    ProgrammeTask task;
    task.id = id;
    task.taskName = name;
    task.startDate = start;
    task.endDate = start;
    return task;
}

// Qt Test runs the private slots as separate tests; a slot ending in _data fills a table, and its
// partner without the ending runs once per table row. A failed QCOMPARE or QVERIFY returns from
// the slot at once, so an early size check guards the indexing after it. The slots share no state,
// and their order does not matter.
class TestPlannerStructure : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row counts as a section in one of three ways, and the list has one of each: row 1 by its
    // type, row 10 by its trade, which reads Summary once trimmed, and row 5 because row 6 names
    // it in sectionId. Of the nine rows, 2, 3, 4, 6, 7 and 8 remain as active tasks.
    void sectionsAndSortByDate() {
        const QDate monday = dayIn2026(6, 8);
        PlannerItem summaryByTrade = structureRow(10, QStringLiteral("Fit out"), monday, monday, 5);
        summaryByTrade.trade = QStringLiteral("  Summary ");
        const QList<PlannerItem> rows{
            structureRow(1, QStringLiteral("Strip out"), monday, monday, 0, std::nullopt, ItemType::section),
            // Same start: the shorter (in working days) first, then by order.
            structureRow(2, QStringLiteral("Long"), monday, dayIn2026(6, 12), 1, 1),
            structureRow(3, QStringLiteral("Two days"), monday, dayIn2026(6, 9), 2, 1),
            structureRow(4, QStringLiteral("Short, earlier order"), monday, monday, 9, 1),
            summaryByTrade,
            structureRow(5, QStringLiteral("Named as a section"), monday, monday, 7),
            structureRow(6, QStringLiteral("In the named one"), dayIn2026(6, 1), dayIn2026(6, 1), 3, 5),
            structureRow(7, QStringLiteral("Loose late"), dayIn2026(6, 20), dayIn2026(6, 20), 4),
            structureRow(8, QStringLiteral("Loose early"), dayIn2026(6, 2), dayIn2026(6, 2), 8),
        };
        QCOMPARE(plannerSections(rows).size(), 3);
        QVERIFY(isSectionRow(rows, summaryByTrade));
        QVERIFY(isSectionRow(rows, rows.at(5)));
        QCOMPARE(plannerActiveTasks(rows).size(), 6);
        // sortProgrammeByDate writes the new sequence into the order field and leaves the list
        // positions alone. A second copy therefore goes through sortChildren to show the display
        // order, while sorted is kept for the position check below.
        QList<PlannerItem> sorted = rows;
        sortProgrammeByDate(sorted, ProgrammeWorkingCalendar());
        QList<qint64> byOrder;
        QList<qint64> orders;
        QList<PlannerItem> display = sorted;
        sortChildren(display);
        for (const PlannerItem &row : display) {
            byOrder << row.id;
            orders << row.order;
        }
        // Sections keep their relative order (1, 10 at 5, 5 at 7); loose rows come last.
        QCOMPARE(byOrder, (QList<qint64>{1, 4, 3, 2, 10, 5, 6, 8, 7}));
        // The orders are rewritten as 0 to 8 without gaps. In section 1, rows 4, 3 and 2 last one,
        // two and five working days from the same Monday, so row 4 leads in spite of its order of
        // 9.
        QCOMPARE(orders, (QList<qint64>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(sorted.at(i).id, rows.at(i).id); // list positions stay
        }
        const QList<PlannerItem> onlySections{rows.at(0)};
        QVERIFY(plannerActiveTasks(onlySections).isEmpty());
    }

    // The whole name must match a known wording, not just contain it, so the provisional one is
    // refused. Outer or doubled spaces and hyphens do not matter, but the dots in S.O.S do. The
    // two flags are independent, and Construction & Fit-out meets neither.
    void startOnSiteWordings_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("startOnSite");
        QTest::addColumn<bool>("constructionPhase");
        QTest::newRow("Start on Site") << "Start on Site" << true << false;
        QTest::newRow("SOS") << " SOS " << true << false;
        QTest::newRow("Site Set-Up") << "Site Set-Up" << true << false;
        QTest::newRow("Take Possession") << "Take Possession" << true << false;
        QTest::newRow("S.O.S") << "S.O.S" << false << false;
        QTest::newRow("provisional") << "Start on site (provisional)" << false << false;
        QTest::newRow("Construction & Fit-out") << "Construction & Fit-out" << false << false;
        QTest::newRow("Construction Phase") << "Construction  Phase" << false << true;
        QTest::newRow("Main contract works") << "Main-Contract Works" << false << true;
    }
    void startOnSiteWordings() {
        QFETCH(QString, name);
        QTEST(isStartOnSiteName(name), "startOnSite");
        QTEST(isConstructionPhaseName(name), "constructionPhase");
        QCOMPARE(normaliseAnchorText(QStringLiteral("Construction & Fit-out")),
                 QStringLiteral("construction and fit out"));
    }

    // At first no row is named as a start on site, so the suggestion falls back to the
    // Construction Phase section. Its date comes from the tasks inside it: Walls on 10 March and
    // Ceilings on 3 March give 3 March, although the section row itself says 1 March. Survey is
    // earlier but lies outside the section.
    void anchorSuggestionAndDates() {
        QList<PlannerItem> rows{
            structureRow(1, QStringLiteral("Construction Phase"), dayIn2026(3, 1), dayIn2026(3, 20), 0, std::nullopt,
                         ItemType::section),
            structureRow(2, QStringLiteral("Walls"), dayIn2026(3, 10), dayIn2026(3, 12), 1, 1),
            structureRow(3, QStringLiteral("Ceilings"), dayIn2026(3, 3), dayIn2026(3, 5), 2, 1),
            structureRow(4, QStringLiteral("Survey"), dayIn2026(2, 2), dayIn2026(2, 3), 3),
        };
        QCOMPARE(suggestStartOnSiteAnchorId(rows), std::optional<qint64>(1));
        QCOMPARE(programmeAnchorDate(rows), std::optional(dayIn2026(3, 3))); // earliest in the phase
        PlannerProgramme programme;
        programme.tasks = rows;
        // A stored anchor id goes before the suggestion. Section 1 again yields 3 March from its
        // tasks, while row 4, a plain task, yields its own start. The 1 January argument is the
        // last resort and must not appear while there are rows to go by.
        programme.startOnSiteAnchorItemId = 1;
        QCOMPARE(startOnSiteDate(programme, dayIn2026(1, 1)), dayIn2026(3, 3));
        programme.startOnSiteAnchorItemId = 4;
        QCOMPARE(startOnSiteDate(programme, dayIn2026(1, 1)), dayIn2026(2, 2));
        programme.startOnSiteAnchorItemId = 99; // gone: the rows' anchor date
        QCOMPARE(startOnSiteDate(programme, dayIn2026(1, 1)), dayIn2026(3, 3));

        // A task named SOS wins over an earlier construction-phase section.
        rows << structureRow(5, QStringLiteral("SOS"), dayIn2026(3, 9), dayIn2026(3, 9), 8);
        QCOMPARE(suggestStartOnSiteAnchorId(rows), std::optional<qint64>(5));
        QCOMPARE(programmeAnchorDate(rows), std::optional(dayIn2026(3, 9)));

        // Sections only: no anchor date; the start on site is the earliest start of all rows.
        PlannerProgramme sectionsOnly;
        sectionsOnly.tasks = {rows.at(0)};
        QCOMPARE(programmeAnchorDate(sectionsOnly.tasks), std::nullopt);
        QCOMPARE(startOnSiteDate(sectionsOnly, dayIn2026(1, 1)), dayIn2026(3, 1));
        sectionsOnly.tasks.clear();
        QCOMPARE(startOnSiteDate(sectionsOnly, dayIn2026(1, 1)), dayIn2026(1, 1));

        // Sections are offered next to tasks, because a section can be the anchor too, as row 1
        // was above.
        const QList<PlannerItem> offered = programmeItemsForAnchorSelection(rows);
        QList<qint64> ids;
        for (const PlannerItem &row : offered) {
            ids << row.id;
        }
        QCOMPARE(ids, (QList<qint64>{1, 2, 3, 4, 5}));
    }

    void shiftingMovesEveryDate() {
        PlannerProgramme programme;
        programme.tasks = starterItems();
        // Row 24 is the starter programme's Start on Site, dated 8 June. A shift moves this anchor
        // to the wanted date and the rest by the same number of days, and returns that number: 0
        // for 8 June, 14 for 22 June.
        programme.startOnSiteAnchorItemId = 24;
        programme.extraWorkingDates = {dayIn2026(6, 13)};
        programme.nonWorkingPeriods = {{dayIn2026(7, 27), dayIn2026(7, 31), QStringLiteral("Shutdown")}};
        const PlannerProgramme before = programme;
        QCOMPARE(shiftProgrammeStartInPlace(programme, dayIn2026(6, 8), dayIn2026(1, 1)), 0);
        QCOMPARE(programme, before);
        QCOMPARE(shiftProgrammeStartInPlace(programme, dayIn2026(6, 22), dayIn2026(1, 1)), 14);
        // QDate::addDays leaves an invalid date invalid, so the baseline checks also hold for a
        // row without a baseline. The inner loop does have work to do, since starter row 46 has
        // two segments.
        for (qsizetype i = 0; i < programme.tasks.size(); ++i) {
            const PlannerItem &was = before.tasks.at(i);
            const PlannerItem &now = programme.tasks.at(i);
            QCOMPARE(now.startDate, was.startDate.addDays(14));
            QCOMPARE(now.endDate, was.endDate.addDays(14));
            QCOMPARE(now.baselineStartDate, was.baselineStartDate.addDays(14));
            QCOMPARE(now.baselineEndDate, was.baselineEndDate.addDays(14));
            for (qsizetype s = 0; s < now.segments.size(); ++s) {
                QCOMPARE(now.segments.at(s).startDate, was.segments.at(s).startDate.addDays(14));
                QCOMPARE(now.segments.at(s).label, was.segments.at(s).label);
            }
        }
        // The calendar exceptions move with the rows, so a working Saturday or a shutdown stays
        // beside the work it was set for: 13 June becomes 27 June, and 27 July becomes 10 August.
        QCOMPARE(programme.extraWorkingDates, (QList<QDate>{dayIn2026(6, 27)}));
        QCOMPARE(programme.nonWorkingPeriods.first().startDate, dayIn2026(8, 10));
        QCOMPARE(programme.nonWorkingPeriods.first().reason, QStringLiteral("Shutdown"));
    }

    void tradeOptionsAndStyles() {
        PlannerItem lower = structureRow(2, QStringLiteral("b"), dayIn2026(6, 8), dayIn2026(6, 8), 1);
        lower.trade = QStringLiteral("drylining");
        PlannerItem upper = structureRow(1, QStringLiteral("a"), dayIn2026(6, 8), dayIn2026(6, 8), 0);
        upper.trade = QStringLiteral(" Drylining ");
        PlannerItem all = upper;
        all.trade = QStringLiteral("All Trades");
        PlannerItem section =
            structureRow(3, QStringLiteral("s"), dayIn2026(6, 8), dayIn2026(6, 8), 2, std::nullopt, ItemType::section);
        section.trade = QStringLiteral("Zinc");
        PlannerItem aluminium = lower;
        aluminium.trade = QStringLiteral("aluminium");
        // A row with the trade All Trades adds no second entry to the fixed first one. Spellings
        // that differ in case or outer spaces are one trade, shown trimmed. The sort ignores case,
        // otherwise the capital D would come before the small a. Zinc is missing because it sits
        // on a section row.
        QCOMPARE(tradeOptions({upper, lower, all, section, aluminium}),
                 (QStringList{QStringLiteral("All trades"), QStringLiteral("aluminium"), QStringLiteral("Drylining")}));

        PlannerItem joinery = lower;
        joinery.trade = QStringLiteral("joinery");
        QCOMPARE(applyTradeStyle(joinery, defaultTradeKey()).color, joinery.color); // exact names only
        joinery.trade = QStringLiteral("Electrical");
        const PlannerItem styled = applyTradeStyle(joinery, defaultTradeKey());
        QCOMPARE(styled.color, 0xFFFACC15u);
        QCOMPARE(styled.pattern, BarPattern::electric);

        // On import, a joinery with spaces and a small j is matched to the key, rewritten as
        // Joinery and given its wood pattern. Stonework is not in the key, so that row loses its
        // trade and gets unknownTradeColor, and the selected trade, which named it too, goes back
        // to All trades.
        PlannerProgramme imported;
        imported.trades = defaultTradeKey();
        PlannerItem known = lower;
        known.trade = QStringLiteral("  joinery ");
        PlannerItem unknown = lower;
        unknown.id = 9;
        unknown.trade = QStringLiteral("Stonework");
        imported.tasks = {known, unknown};
        imported.selectedTrade = QStringLiteral("Stonework");
        clearUnknownImportedTrades(imported);
        QCOMPARE(imported.tasks.at(0).trade, QStringLiteral("Joinery"));
        QCOMPARE(imported.tasks.at(0).pattern, BarPattern::wood);
        QCOMPARE(imported.tasks.at(1).trade, QString());
        QCOMPARE(imported.tasks.at(1).color, unknownTradeColor);
        QCOMPARE(imported.selectedTrade, QStringLiteral("All trades"));
    }

    void tradeTemplates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count"); // -1: unreadable
        QTest::addColumn<QString>("last");
        QTest::addColumn<qint64>("joineryColour");
        // Version 1 and a bare list add to the built-in key, whose own styles win: Joinery asks
        // for colour 1 and keeps 0xFFB7791F. Both rows bring one new name, so 33 built-in trades
        // become 34. Stone shows that a colour may be written as decimal digits in a text.
        QTest::newRow("version 1 keeps the defaults")
            << "{\"version\":1,\"trades\":[{\"name\":\"Joinery\",\"color\":1},{\"name\":\"Stone\",\"color\":"
               "\"4285293567\",\"pattern\":\"brickwork\"}]}"
            << 34 << "Stone" << qint64(0xFFB7791F);
        QTest::newRow("bare list") << "[{\"name\":\"mastic\",\"color\":5},{\"name\":\"Mastic\",\"color\":5}]" << 34
                                   << "mastic" << qint64(0xFFB7791F);
        // Version 2 replaces the key. Two of its six entries remain: No works is left out, Tiles
        // and Mastic have colour texts that are not decimal numbers, and the second joinery
        // repeats a name already taken, so the first colour, 255, stays.
        QTest::newRow("version 2 is exactly its own")
            << "{\"version\":2,\"trades\":[{\"name\":\" Joinery \",\"color\":255},{\"name\":\"No works\",\"color\":1},"
               "{\"name\":\"Tiles\",\"color\":\"#FF0000\"},{\"name\":\"joinery\",\"color\":3},{\"name\":\"Mastic\","
               "\"color\":\"0x10\"},{\"name\":\"Silicone\",\"color\":9}]}"
            << 2 << "Silicone" << qint64(255);
        QTest::newRow("version as text") << "{\"version\":\"2\",\"trades\":[]}" << -1 << "" << qint64(0);
        QTest::newRow("trades not a list") << "{\"version\":2,\"trades\":{}}" << -1 << "" << qint64(0);
        QTest::newRow("blank") << "  " << -1 << "" << qint64(0);
    }
    void tradeTemplates() {
        QFETCH(QString, text);
        QFETCH(int, count);
        const auto styles = decodeTradeTemplate(text);
        // Folding the optional into a number lets one column cover both outcomes, as a size cannot
        // be -1. Unreadable texts end at the return below, because there is no list to search.
        QCOMPARE(styles ? int(styles->size()) : -1, count);
        if (!styles) {
            return;
        }
        QTEST(styles->last().name, "last");
        const auto joinery = std::find_if(styles->cbegin(), styles->cend(), [](const TradeStyle &style) {
            return style.name == QLatin1String("Joinery");
        });
        QVERIFY(joinery != styles->cend());
        QTEST(qint64(joinery->color), "joineryColour");
    }

    void templateWrittenWithoutNoWorks() {
        QList<TradeStyle> key{{QStringLiteral("No works"), 1, BarPattern::solid},
                              {QStringLiteral("Joinery"), 0xFFB7791F, BarPattern::wood}};
        // A fixed UTC time allows the whole text to be compared, which pins the member order, the
        // six decimals of the seconds and the colour in decimal: 0xFFB7791F is 4290214175. No
        // works is dropped on writing, so reading back gives the second entry alone.
        const QString text = tradeTemplateText(key, QDateTime(QDate(2026, 6, 8), QTime(9, 0), Qt::UTC));
        QCOMPARE(text,
                 QStringLiteral("{\"version\":2,\"updatedAt\":\"2026-06-08T09:00:00.000000Z\",\"trades\":[{\"name\":"
                                "\"Joinery\",\"color\":4290214175,\"pattern\":\"wood\"}]}"));
        QCOMPARE(decodeTradeTemplate(text), std::optional(QList<TradeStyle>{key.at(1)}));
    }

    void blankAndStarterProgrammes() {
        const QList<PlannerItem> blank = blankProgrammeItems(dayIn2026(3, 2));
        QCOMPARE(blank.size(), 2);
        QCOMPARE(blank.at(1).sectionId, std::optional<qint64>(1));
        QCOMPARE(blank.at(1).color, 0xFF6C63FFu);
        QCOMPARE(blank.at(0).startDate, dayIn2026(3, 2));

        const QList<PlannerItem> &starter = starterItems();
        QCOMPARE(starter.size(), 97);
        int milestones = 0;
        // These are the rules an edit of the starter rows can break: order equals id, dates lie
        // between 22 May and 14 August, and a section link leads to a real section whose span
        // holds the row. The pointer is tested before its type is read.
        for (const PlannerItem &row : starter) {
            milestones += row.type == ItemType::milestone ? 1 : 0;
            QCOMPARE(row.order, row.id);
            QVERIFY(row.startDate >= dayIn2026(5, 22) && row.endDate <= dayIn2026(8, 14));
            if (row.sectionId) {
                const PlannerItem *section = findPlannerItem(starter, *row.sectionId);
                QVERIFY(section && section->type == ItemType::section);
                QVERIFY2(row.startDate >= section->startDate && row.endDate <= section->endDate, qPrintable(row.name));
            }
        }
        QCOMPARE(milestones, 7);
        // The starter rows are looked up by id here and in other tests, so renumbering them means
        // changing 24, 33, 46 and 67 as well.
        const PlannerItem *electrical = findPlannerItem(starter, 67);
        QCOMPARE(electrical->dependencies.first().type, DependencyType::startStart);
        QCOMPARE(electrical->dependencies.first().lagDays, 3);
        QCOMPARE(findPlannerItem(starter, 46)->segments.size(), 2);
        QCOMPARE(findPlannerItem(starter, 33)->color, sectionPastelColor(33));

        // Opened for a project starting Monday 2 March 2026: 14 weeks earlier, Start on Site on that day.
        PlannerOpeningInputs inputs;
        inputs.projectName = QStringLiteral("Harbour Hotel");
        inputs.projectStartDate = dayIn2026(3, 2);
        // The anchor goes back 98 days from 8 June, and row 1 goes with it from 22 May to 13
        // February. Without a project start, as in the last check, the starter dates stay.
        const PlannerOpening opening = openPlannerProgramme(inputs, dayIn2026(1, 5));
        QCOMPARE(findPlannerItem(opening.programme.tasks, 24)->startDate, dayIn2026(3, 2));
        QCOMPARE(findPlannerItem(opening.programme.tasks, 1)->startDate, dayIn2026(2, 13));
        QCOMPARE(opening.programme.startOnSiteAnchorItemId, std::optional<qint64>(24));
        QCOMPARE(opening.programme.projectName, QStringLiteral("Harbour Hotel"));
        QVERIFY(opening.saveAtOnce && opening.loadTradeTemplate && !opening.loadStored);
        inputs.projectStartDate.reset();
        QCOMPARE(findPlannerItem(openPlannerProgramme(inputs, dayIn2026(1, 5)).programme.tasks, 24)->startDate,
                 dayIn2026(6, 8));
    }

    void rowsFromProgrammeTasks() {
        QList<ProgrammeTask> tasks;
        // A Programme section is put in front of the imported rows, so task i becomes rows.at(i +
        // 1) with id i + 2: t7 is rows.at(8) with id 9. The section takes the span of its tasks, 1
        // to 10 June.
        for (int i = 0; i < 10; ++i) {
            tasks << importedTask(QStringLiteral("t%1").arg(i), QStringLiteral("Task %1").arg(i),
                                  dayIn2026(6, 1).addDays(i));
        }
        // Each changed task tests its own case. A milestone is known by its type or by its trade,
        // whatever the capitals. A colour of six digits gets the opacity FF, and one of eight
        // keeps its own, 80. Without a bar colour the trade decides, and t0, whose trade is not
        // set, gets unknownTradeColor.
        tasks[3].taskType = QStringLiteral("Milestone");
        tasks[4].trade = QStringLiteral("milestone");
        tasks[5].barColor = QStringLiteral("#1E88E5");
        tasks[6].barColor = QStringLiteral("80FF0000");
        tasks[7].trade = QStringLiteral("joinery");
        tasks[8].predecessorIds = {QStringLiteral("t7"), QStringLiteral("gone")};
        ProgrammeTaskDependency link;
        link.predecessorId = QStringLiteral("t1");
        link.type = QStringLiteral("ss");
        link.lagDays = 2;
        tasks[9].dependencies = {link};
        // With both kinds of link present, the detailed one wins and t2 is ignored, which leaves
        // one start-to-start link from t1, whose row id is 3. On t8, which has plain ids, t7
        // becomes a link to id 9, and gone, which names no task, is dropped.
        tasks[9].predecessorIds = {QStringLiteral("t2")};
        const QList<PlannerItem> rows = plannerItemsFromProgrammeTasks(tasks, std::nullopt, dayIn2026(1, 5));
        QCOMPARE(rows.size(), 11);
        QCOMPARE(rows.at(0).name, QStringLiteral("Programme"));
        QCOMPARE(rows.at(0).type, ItemType::section);
        QCOMPARE(rows.at(0).startDate, dayIn2026(6, 1));
        QCOMPARE(rows.at(0).endDate, dayIn2026(6, 10));
        QCOMPARE(rows.at(1).id, 2);
        QCOMPARE(rows.at(10).id, 11);
        QCOMPARE(rows.at(4).type, ItemType::milestone);
        QCOMPARE(rows.at(5).type, ItemType::milestone);
        QCOMPARE(rows.at(6).color, 0xFF1E88E5u);
        QCOMPARE(rows.at(7).color, 0x80FF0000u);
        QCOMPARE(rows.at(8).color, 0xFFB7791Fu);
        QCOMPARE(rows.at(1).color, unknownTradeColor);
        QCOMPARE(rows.at(9).dependencies, finishStartLinks({9}));
        QCOMPARE(rows.at(10).dependencies.size(), 1);
        QCOMPARE(rows.at(10).dependencies.first().predecessorId, 3);
        QCOMPARE(rows.at(10).dependencies.first().type, DependencyType::startStart);

        // With a start date the rows move so that their earliest start falls on it.
        const QList<PlannerItem> rebased = plannerItemsFromProgrammeTasks(tasks, dayIn2026(9, 1), dayIn2026(1, 5));
        QCOMPARE(rebased.at(1).startDate, dayIn2026(9, 1));
        QCOMPARE(rebased.at(0).startDate, dayIn2026(9, 1));
        // No tasks: the blank programme on the start date, or today.
        QCOMPARE(plannerItemsFromProgrammeTasks({}, std::nullopt, dayIn2026(1, 5)).first().startDate, dayIn2026(1, 5));
    }

    void duplicatingStartsAFreshCopy() {
        PlannerProgramme source;
        source.tasks = starterItems();
        // Progress, revision and a movement are filled in so that losing them in the copy proves
        // something: 60 must become 0, Rev C must become Draft 1 and the movement must go. The
        // links of row 67 are part of the plan and stay.
        for (PlannerItem &row : source.tasks) {
            row.actual = 60;
        }
        source.revision = QStringLiteral("Rev C");
        source.projectName = QStringLiteral("Old job");
        ProgrammeMovement movement;
        movement.id = QStringLiteral("m");
        movement.taskId = 5;
        movement.taskName = QStringLiteral("Mobilisation");
        movement.oldStartDate = movement.oldEndDate = movement.newStartDate = movement.newEndDate = dayIn2026(6, 1);
        movement.changedAt = Instant::now();
        source.programmeMovements = {movement};
        PlannerOpeningInputs inputs;
        inputs.projectName = QStringLiteral("New job");
        // The source goes in as text, so writing and reading the programme are covered too. No
        // anchor id is set on it, yet row 24 ends up on the project start, moved 91 days from 8
        // June to 7 September.
        inputs.stateToDuplicate = programmeStateText(source);
        inputs.alignToProjectStart = true;
        inputs.projectStartDate = dayIn2026(9, 7);
        const PlannerOpening opening = openPlannerProgramme(inputs, dayIn2026(1, 5));
        QVERIFY(opening.duplicated);
        QCOMPARE(opening.programme.revision, QStringLiteral("Draft 1"));
        QCOMPARE(opening.programme.projectName, QStringLiteral("New job"));
        QVERIFY(opening.programme.programmeMovements.isEmpty());
        for (const PlannerItem &row : opening.programme.tasks) {
            QCOMPARE(row.actual, 0);
        }
        QCOMPARE(findPlannerItem(opening.programme.tasks, 24)->startDate, dayIn2026(9, 7));
        QCOMPARE(opening.alignedToAnchorName, std::optional(QStringLiteral("Start on Site")));
        QCOMPARE(findPlannerItem(opening.programme.tasks, 67)->dependencies,
                 findPlannerItem(source.tasks, 67)->dependencies);

        // A document that does not decode is ignored.
        inputs.stateToDuplicate = QStringLiteral("{\"tasks\":[]}");
        inputs.alignToProjectStart = false;
        inputs.startBlank = true;
        // A document without tasks is unusable, so opening goes on to the next source asked for,
        // here the blank programme with its two rows.
        const PlannerOpening blank = openPlannerProgramme(inputs, dayIn2026(1, 5));
        QVERIFY(!blank.duplicated);
        QCOMPARE(blank.programme.tasks.size(), 2);
    }

    // A project start goes before today: in the last row today is a December Saturday, and 7
    // September is still used. The chosen date then moves forward to a working day, from Saturday
    // 19 to Monday 21 December, and from Friday 25 December past the weekend and Monday 28 to
    // Tuesday 29.
    void blankProgrammeStartsOnAWorkingDay_data() {
        QTest::addColumn<std::optional<QDate>>("projectStart");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("today, a Tuesday") << std::optional<QDate>() << dayIn2026(9, 8) << dayIn2026(9, 8);
        QTest::newRow("today, a Saturday") << std::optional<QDate>() << dayIn2026(12, 19) << dayIn2026(12, 21);
        QTest::newRow("project start on Christmas Day")
            << std::optional(dayIn2026(12, 25)) << dayIn2026(1, 5) << dayIn2026(12, 29);
        QTest::newRow("project start on a Monday")
            << std::optional(dayIn2026(9, 7)) << dayIn2026(12, 19) << dayIn2026(9, 7);
    }

    void blankProgrammeStartsOnAWorkingDay() {
        QFETCH(std::optional<QDate>, projectStart);
        QFETCH(QDate, today);
        QFETCH(QDate, expected);
        PlannerOpeningInputs inputs;
        inputs.startBlank = true;
        inputs.projectStartDate = projectStart;
        const PlannerOpening opening = openPlannerProgramme(inputs, today);
        QCOMPARE(opening.programme.tasks.size(), 2);
        for (const PlannerItem &row : opening.programme.tasks) {
            QCOMPARE(row.startDate, expected);
            QCOMPARE(row.endDate, expected);
        }
    }

    // Neither Walls nor the added Programme section is a name to anchor on, so there is nothing to
    // line up with 7 September. That is no error: the task keeps 1 June, and the opening asks for
    // the chooser. Index 1 is the task, behind the section.
    void importWithoutAnchorOffersTheChooser() {
        PlannerOpeningInputs inputs;
        inputs.programmeTasks = {importedTask(QStringLiteral("a"), QStringLiteral("Walls"), dayIn2026(6, 1))};
        inputs.alignToProjectStart = true;
        inputs.projectStartDate = dayIn2026(9, 7);
        const PlannerOpening opening = openPlannerProgramme(inputs, dayIn2026(1, 5));
        QVERIFY(opening.offerAnchorChooser);
        QVERIFY(!opening.alignedToAnchorName);
        QCOMPARE(opening.programme.tasks.at(1).startDate, dayIn2026(6, 1));
    }
};

} // namespace

// A Q_OBJECT class declared in a .cpp file needs the .moc include that follows, or its meta-object
// code is missing when the test is linked.
PELLORIN_TEST_MAIN(TestPlannerStructure)
#include "test_planner_structure.moc"
