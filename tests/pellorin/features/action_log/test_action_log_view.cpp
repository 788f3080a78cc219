// How the log page lays out the loaded groups: which rows each filter shows, the groups' order and
// counts, the owner choices, and the export's view line and file name.

#include "action_log_fixtures.h"

#include "features/action_log/domain/action_log_view.h"

#include "test_registry.h"

// Builds one fixed portfolio of five groups around a fixed moment, lays it out under different
// filters, and compares row ids, group order, counts and owner names with literal expectations.
// The row builders turn day offsets into dates, viewPortfolio assembles their results, and the
// test slots pass that portfolio to the layout functions. Expected lists for the filter table
// start from defaultRows, so changing a fixture row usually means changing that list and the
// counts too. Two further slots check the filter summary text and the export file name without the
// portfolio.
Q_DECLARE_METATYPE(pellorin::action_log::ActionLogFilters)

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::actionlog_testing;

namespace {

// The fixed clock for the portfolio's offsets and for the layout calls, so results do not depend
// on the day the tests run. viewToday must stay below it, because variables in one file are
// initialised in the order they are written.
const QDateTime viewNow = londonTime(2026, 6, 20, 15, 0);
const QDate viewToday = viewNow.date();

// Offsets count from viewToday: -1 gives 19 June 2026, 20 gives 10 July and -30 gives 21 May. With
// std::nullopt the due date is never assigned, which is how d-undated is made.
DesignRecord viewDesignRow(const QString &id, const QString &projectId, std::optional<int> dueInDays,
                           const QString &owner = QStringLiteral("Sam"),
                           DesignRecordStatus status = DesignRecordStatus::open) {
    DesignRecord row;
    row.id = id;
    row.projectId = projectId;
    row.title = QStringLiteral("Design item ") + id;
    row.kind = DesignRecordKind::deliverable;
    row.owner = owner;
    row.status = status;
    if (dueInDays) {
        row.dueDate = viewToday.addDays(*dueInDays);
    }
    return row;
}

// Keeps the time of day and moves only the date: 13 days back is 7 June 15:00, just inside the
// 14-day closing window, and 15 days back is 5 June 15:00, just outside it.
ActionClosure closedDaysAgo(int days) {
    ActionClosure closure;
    closure.closedAt = viewNow.addDays(-days);
    closure.recorded = true;
    closure.closedBy = QStringLiteral("Sam");
    return closure;
}

// The id and project id overwrite whatever the caller's columns hold.
ProjectActionItem viewRecord(const QString &id, const QString &projectId, const QJsonObject &columns) {
    QJsonObject row = columns;
    row.insert("id", id);
    row.insert("project_id", projectId);
    // Defaults fill only the keys the caller left out, so r-precon keeps its own source while the
    // other records get "Project Action Log". The first pair is spelled out because the braced
    // entries after it have no type to deduce.
    for (const auto &[key, value] : {std::pair<QString, QString>{"source", "Project Action Log"},
                                     {"owner_name", "Sam"},
                                     {"category", "Action"},
                                     {"title", "Record item " + id}}) {
        if (!row.contains(key)) {
            row.insert(key, value);
        }
    }
    return recordWith(row);
}

// Alpha (active): rows around every rule. Bravo (completed) and Charlie (archived): open rows never
// show. A lead follow-up, and a tender workspace whose phase is not in the phase list.
QList<DesignActionGroup> viewPortfolio() {
    DesignActionGroup alpha;
    alpha.project = projectWith("p-a", "Alpha Court");
    // The only row with a stage, and the only one whose title leaves the "Design item" pattern, so
    // the stage filter and the title searches can single it out.
    DesignRecord staged = viewDesignRow("d-yesterday", "p-a", -1);
    staged.ribaStage = DesignStage::technical;
    staged.title = QStringLiteral("Scaffold loading check");
    alpha.records = {viewDesignRow("d-due20", "p-a", 20),
                     staged,
                     viewDesignRow("d-undated", "p-a", std::nullopt),
                     viewDesignRow("d-blank", "p-a", -1, QString()),
                     viewDesignRow("d-closed13", "p-a", -30, "Sam", DesignRecordStatus::complete),
                     viewDesignRow("d-closed15", "p-a", -30, "Sam", DesignRecordStatus::approved),
                     viewDesignRow("d-closed-unrecorded", "p-a", -30, "Sam", DesignRecordStatus::issued)};
    // Closings are keyed by row id. d-closed-unrecorded gets no entry although its status is
    // issued, and it then shows only when older completed rows are included.
    alpha.closings.insert("d-closed13", closedDaysAgo(13));
    alpha.closings.insert("d-closed15", closedDaysAgo(15));
    // r-open and r-draft differ only in id and status, and neither is given a due date here: the
    // open one shows by default, while the draft appears only with includeUndated. The other two
    // are drafts that show because they were due on 18 June.
    alpha.actions = {
        viewRecord("r-open", "p-a", {{"status", "Open"}}), viewRecord("r-draft", "p-a", {{"status", "Draft"}}),
        viewRecord("r-commercial", "p-a",
                   {{"status", "Draft"}, {"due_at", "2026-06-18"}, {"tags", QJsonArray{"commercial-action"}}}),
        viewRecord("r-precon", "p-a", {{"status", "Draft"}, {"due_at", "2026-06-18"}, {"source", "Preconstruction"}})};

    DesignActionGroup bravo;
    bravo.project = projectWith("p-b", "Bravo Works", ProjectStatus::completed);
    bravo.records = {viewDesignRow("b-open", "p-b", -1),
                     viewDesignRow("b-closed", "p-b", -5, "Sam", DesignRecordStatus::complete)};
    bravo.closings.insert("b-closed", closedDaysAgo(2));

    DesignActionGroup charlie;
    charlie.project = projectWith("p-c", "Charlie Yard");
    // The archive time is what sets Charlie apart, as no project status is passed for it.
    charlie.project.archivedAt = viewNow.addDays(-3);
    charlie.records = {viewDesignRow("c-open", "p-c", -1)};

    LeadMeetingAction lead;
    lead.leadId = "l-1";
    lead.workspaceId = "w-1";
    lead.leadName = "Delta Hall";
    lead.owner = "Lee";
    lead.dueAt = viewNow.addDays(-1);

    DesignActionGroup tender;
    tender.project = projectWith("p-t", "Echo Tender");
    tender.preconstruction = true;
    tender.explicitPhase = QStringLiteral("Bid review");
    tender.records = {viewDesignRow("t-open", "p-t", -1, "alice")};

    // This load order differs from the page order expected in groupsAreOrderedByPhaseAndCounted,
    // so groups left unsorted would fail there.
    return {alpha, bravo, charlie, leadActionGroup(lead), tender};
}

// Sorting drops the display order, so the filter table checks only which rows show. Project
// records and leads are found here as well, because the layout puts them among the group's records
// with "action:" and "lead:" prefixes.
QStringList shownRowIds(const ActionLogView &view) {
    QStringList ids;
    for (const DesignActionGroup &group : view.groups) {
        for (const DesignRecord &row : group.records) {
            ids << row.id;
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Must stay sorted, since it is compared directly with the sorted output of shownRowIds. Its size
// also serves as the expected row count.
const QStringList defaultRows{"action:r-commercial", "action:r-open", "action:r-precon", "b-closed",
                              "d-closed13",          "d-yesterday",   "lead:l-1",        "t-open"};

// Takes the rows by value, so the shared default list stays unchanged, and sorts again so that
// additions may be given in any order.
QStringList withRows(QStringList rows, const QStringList &more) {
    rows << more;
    std::sort(rows.begin(), rows.end());
    return rows;
}

class TestActionLogView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }

    void filtersDecideWhichRowsShow_data() {
        QTest::addColumn<ActionLogFilters>("filters");
        QTest::addColumn<QStringList>("shown");
        const ActionLogFilters base;
        QTest::newRow("default view") << base << defaultRows;
        ActionLogFilters undated = base;
        undated.includeUndated = true;
        QTest::newRow("include undated") << undated << withRows(defaultRows, {"d-undated", "action:r-draft"});
        ActionLogFilters unassigned = base;
        unassigned.includeUnassigned = true;
        QTest::newRow("include unassigned") << unassigned << withRows(defaultRows, {"d-blank"});
        // Choosing the blank owner is a filter of its own: it shows d-blank without
        // includeUnassigned and drops the rows that have an owner.
        ActionLogFilters unassignedOwner = base;
        unassignedOwner.owner = QString();
        QTest::newRow("owner filter Unassigned") << unassignedOwner << QStringList{"d-blank"};
        ActionLogFilters older = base;
        older.includeOlderCompleted = true;
        QTest::newRow("include older completed")
            << older << withRows(defaultRows, {"d-closed15", "d-closed-unrecorded"});
        ActionLogFilters thirty = base;
        thirty.dueWindow = 30;
        QTest::newRow("thirty days") << thirty << withRows(defaultRows, {"d-due20"});
        // Removing the due window lifts only the upper date limit. d-undated and r-draft still
        // need includeUndated.
        ActionLogFilters allDates = base;
        allDates.dueWindow = std::nullopt;
        QTest::newRow("all dates, undated still hidden") << allDates << withRows(defaultRows, {"d-due20"});
        ActionLogFilters commercial = base;
        commercial.discipline = QStringLiteral("Commercial");
        QTest::newRow("commercial") << commercial << QStringList{"action:r-commercial"};
        ActionLogFilters precon = base;
        precon.discipline = QStringLiteral("Preconstruction");
        QTest::newRow("preconstruction") << precon << QStringList{"action:r-precon", "lead:l-1"};
        ActionLogFilters operations = base;
        operations.discipline = QStringLiteral("Operations");
        QTest::newRow("operations") << operations << QStringList{"action:r-open"};
        // Discipline follows the row and not its group: t-open counts as design work although its
        // group is marked preconstruction, and the Preconstruction filter above leaves it out.
        ActionLogFilters design = base;
        design.discipline = QStringLiteral("Design");
        QTest::newRow("design") << design << QStringList{"b-closed", "d-closed13", "d-yesterday", "t-open"};
        ActionLogFilters stage = base;
        stage.stage = DesignStage::technical;
        QTest::newRow("stage") << stage << QStringList{"d-yesterday"};
        ActionLogFilters owner = base;
        owner.owner = QStringLiteral("Lee");
        QTest::newRow("owner exactly") << owner << QStringList{"lead:l-1"};
        ActionLogFilters ownerCase = base;
        ownerCase.owner = QStringLiteral("lee");
        QTest::newRow("owner case matters") << ownerCase << QStringList{};
        ActionLogFilters project = base;
        project.project = QStringLiteral("p-b");
        QTest::newRow("project") << project << QStringList{"b-closed"};
        // The search ignores case and outer spaces. A project name match keeps Alpha's rows only
        // as far as the other filters allow, so d-due20 and d-blank stay hidden.
        ActionLogFilters byName = base;
        byName.search = QStringLiteral("  ALPHA ");
        QTest::newRow("search matching a project name keeps all its rows")
            << byName
            << QStringList{"action:r-commercial", "action:r-open", "action:r-precon", "d-closed13", "d-yesterday"};
        ActionLogFilters byTitle = base;
        byTitle.search = QStringLiteral("loading check");
        QTest::newRow("search matching a title") << byTitle << QStringList{"d-yesterday"};
        ActionLogFilters byOwner = base;
        byOwner.search = QStringLiteral("lee");
        QTest::newRow("search matching an owner") << byOwner << QStringList{"lead:l-1"};
        // Neither field holds the whole text: "check" comes from the title and "Sam" from the
        // owner.
        ActionLogFilters spanning = base;
        spanning.search = QStringLiteral("CHECK sam");
        QTest::newRow("search spanning title and owner") << spanning << QStringList{"d-yesterday"};
    }
    void filtersDecideWhichRowsShow() {
        QFETCH(ActionLogFilters, filters);
        QFETCH(QStringList, shown);
        QCOMPARE(shownRowIds(layoutActionLog(viewPortfolio(), filters, viewNow)), shown);
        // The page prepares the groups once per load and lays them out again on every change: one
        // prepared log, laid out under each filter in turn, answers as a fresh one.
        static const PreparedActionLog prepared = prepareActionLog(viewPortfolio());
        QCOMPARE(shownRowIds(layoutActionLog(prepared, filters, viewNow)), shown);
    }

    void groupsAreOrderedByPhaseAndCounted() {
        const ActionLogView view = layoutActionLog(viewPortfolio(), ActionLogFilters{}, viewNow);
        QStringList order;
        for (const DesignActionGroup &group : view.groups) {
            order << group.phase() + QLatin1Char('/') + group.project.projectName;
        }
        // An unknown phase sorts before "Leads"; open rows of completed or archived projects never show,
        // yet Bravo's recent closing keeps its group.
        QCOMPARE(order, (QStringList{"Bid review/Echo Tender", "Leads/Delta Hall", "Active/Alpha Court",
                                     "Completed/Bravo Works"}));
        // Five groups are loaded and four are shown, but this count is not taken from the visible
        // groups: nothingVisible expects 4 as well, with no group left.
        QCOMPARE(view.reviewedProjects, 4);
        QCOMPARE(view.rowCount, defaultRows.size());
        // Alpha's shown rows: by due date (undated last), record rows among design rows, and only the
        // records whose rows show are its actions.
        const DesignActionGroup &alpha = view.groups.at(2);
        // The due dates behind this order are 21 May, 18 June twice, 19 June, then none. The index
        // 2 above is safe to read because a failed order comparison has already ended the test.
        QStringList alphaRows;
        for (const DesignRecord &row : alpha.records) {
            alphaRows << row.id;
        }
        QCOMPARE(alphaRows,
                 (QStringList{"d-closed13", "action:r-commercial", "action:r-precon", "d-yesterday", "action:r-open"}));
        QStringList alphaActions;
        for (const ProjectActionItem &action : alpha.actions) {
            alphaActions << action.id;
        }
        QCOMPARE(alphaActions, (QStringList{"r-commercial", "r-precon", "r-open"}));
        // Every row of a laid-out group once, in the order shown.
        QStringList alphaAll;
        // The three record rows are present in both records and actions after layout, so simply
        // joining the two lists would give eight entries instead of five.
        for (const DesignRecord &row : alpha.allRows()) {
            alphaAll << row.id;
        }
        QCOMPARE(alphaAll, alphaRows);
        QCOMPARE(view.indexes.kindOf("lead:l-1"), ActionLogIndexes::RowKind::lead);
        // r-draft and d-due20 are hidden under the default filters, yet their kinds are still
        // answered.
        QCOMPARE(view.indexes.kindOf("action:r-draft"), ActionLogIndexes::RowKind::projectRecord);
        QCOMPARE(view.indexes.kindOf("d-due20"), ActionLogIndexes::RowKind::design);
    }

    // The project filter leaves only Bravo's row on the page, while Lee and alice come from other
    // groups. Sam owns many rows but is listed once.
    void ownerChoicesComeFromEveryLoadedRowByCharacterCode() {
        ActionLogFilters filters;
        filters.project = QStringLiteral("p-b");
        const ActionLogView view = layoutActionLog(viewPortfolio(), filters, viewNow);
        // Every loaded row counts, whatever the filters hide (a preconstruction record names the
        // project manager); upper case sorts before lower case.
        QCOMPARE(view.ownerChoices, (QStringList{"", "Lee", "Pat Manager", "Sam", "alice"}));
    }

    void nothingVisible() {
        ActionLogFilters filters;
        filters.search = QStringLiteral("no such text");
        const ActionLogView view = layoutActionLog(viewPortfolio(), filters, viewNow);
        QVERIFY(view.groups.isEmpty());
        QCOMPARE(view.rowCount, 0);
        QCOMPARE(view.reviewedProjects, 4);
    }

    void filterSummary_data() {
        QTest::addColumn<ActionLogFilters>("filters");
        QTest::addColumn<QString>("summary");
        ActionLogFilters filters;
        QTest::newRow("default") << filters << "Overdue + next 14 days | Closures in last 14 days";
        // Changing the same object is fine here, because the row added above already stored its
        // own copy.
        filters.dueWindow = std::nullopt;
        filters.includeOlderCompleted = true;
        filters.includeUndated = true;
        QTest::newRow("everything") << filters << "All dates | All completed | Includes undated";
    }
    void filterSummary() {
        QFETCH(ActionLogFilters, filters);
        QFETCH(QString, summary);
        QCOMPARE(actionLogFilterSummary(filters), summary);
    }

    // Single-digit parts show that each is padded to two digits, and their different values would
    // reveal swapped fields.
    void fileNameCarriesTheLocalSecond() {
        QCOMPARE(portfolioReviewFileName(londonTime(2026, 3, 4, 5, 6, 7)),
                 QStringLiteral("Pellorin-portfolio-review-20260304-050607.pdf"));
    }

    // Bravo is left out as completed and Charlie as archived, while the lead is offered under its
    // lead name. The expected order is not the page's phase order, which would put Echo Tender
    // first.
    void addChoicesLeaveOutFinishedAndArchivedProjects() {
        QStringList names;
        for (const DesignActionGroup &group : addActionChoices(viewPortfolio())) {
            names << group.project.projectName;
        }
        QCOMPARE(names, (QStringList{"Alpha Court", "Delta Hall", "Echo Tender"}));
    }
};

} // namespace

// The moc include has to stay after the class: it holds the meta-object code for a Q_OBJECT class
// defined in a .cpp file, through which Qt Test finds the slots.
PELLORIN_TEST_GUILESS_MAIN(TestActionLogView)
#include "test_action_log_view.moc"
