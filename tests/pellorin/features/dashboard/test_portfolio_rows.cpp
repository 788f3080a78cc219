// The projects panel's plain rules: the buckets and pipeline lists for a search and a selection,
// the figures and cells of project and statement rows, the tender and lead row texts (calendar days
// in the United Kingdom's zone, clock changes included) and the follow-up inputs.

#include "dashboard_fixtures.h"
#include "features/dashboard/domain/pipeline_rows.h"
#include "features/dashboard/domain/project_portfolio.h"
#include "features/dashboard/presentation/pipeline_rows_view.h"
#include "features/dashboard/presentation/project_row_cells.h"
#include "features/preconstruction/domain/pipeline_follow_up.h"

#include "test_registry.h"

#include <QJsonObject>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// Checks the rules behind the projects panel as plain functions, from small projects, tenders and
// leads built by the helpers to lists, figures and texts, without making a widget. The helpers
// fill in only what a case needs, and others flatten buckets, named items and cells into string
// lists, so that one comparison covers both content and order. Most rules run from tables in which
// a sentinel such as -1, an invalid date or an empty string stands for an absent optional.
// initTestCase sets the London zone first, because many expected texts name a day or clock time
// that differs from UTC in summer.
Project rowsProject(const QString &name, ProjectStatus status, std::optional<double> contract = std::nullopt) {
    Project project;
    project.id = name.toLower();
    project.projectName = name;
    project.status = status;
    project.contractValue = contract;
    return project;
}

// The value, submission time, follow-up status and won project stay unset, so a test that leaves
// them alone sees the fallback texts.
PreconstructionTenderSummary rowsTender(const QString &name, const QString &status,
                                        std::optional<QDateTime> returnDate = std::nullopt) {
    PreconstructionTenderSummary tender;
    tender.id = name.toLower();
    tender.name = name;
    tender.client = QStringLiteral("Harbour Trust");
    tender.workstream = QStringLiteral("Education");
    tender.status = status;
    tender.returnDate = returnDate;
    return tender;
}

// The stage alone decides whether a lead counts as open, while the client and workstream are there
// to be searched. Value, owner and contact dates stay unset.
PotentialLeadSummary rowsLead(const QString &name, const QString &stage,
                              std::optional<QDateTime> expected = std::nullopt) {
    PotentialLeadSummary lead;
    lead.id = name.toLower();
    lead.name = name;
    lead.client = QStringLiteral("Riverside Homes");
    lead.workstream = QStringLiteral("Residential");
    lead.stage = stage;
    lead.expectedTenderDate = expected;
    return lead;
}

QStringList bucketNames(const dashboard::PortfolioPanelModel &model) {
    QStringList names;
    // Walks the buckets in the model's order and prefixes the status, so a wrong bucket, a wrong
    // order and a wrong project all show up in one list. A bucket without projects leaves no
    // entry.
    for (const auto &bucket : model.buckets) {
        for (const Project &project : bucket.projects) {
            names << projectstatus::valueName(bucket.status) + QLatin1Char(':') + project.projectName;
        }
    }
    return names;
}

// Works for tenders, leads and statement lines alike, since it needs nothing but a name member.
template<typename T>
QStringList rowNamesOf(const QList<T> &items) {
    QStringList names;
    for (const T &item : items) {
        names << item.name;
    }
    return names;
}

// A cell's lines as "Title: label value; label value".
QStringList cellTexts(const QList<dashboard::RowCell> &cells) {
    QStringList texts;
    for (const auto &cell : cells) {
        QStringList lines;
        for (const auto &line : cell.lines) {
            // A line without a label is written as its value alone, so a one-line cell reads
            // "Contract sum: GBP 7,000.00" with no stray space.
            lines << (line.label.isEmpty() ? line.value : line.label + QLatin1Char(' ') + line.value);
        }
        texts << cell.title + QStringLiteral(": ") + lines.join(QStringLiteral("; "));
    }
    return texts;
}

class TestPortfolioRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Must come before the other slots: the row texts turn instants into London days and clock
    // times.
    void initTestCase() { useLondonTime(); }

    // The list columns hold what the search leaves in each list, while "groups" says which of them
    // the panel shows. The two differ under a status filter, where the lists are still filled but
    // no pipeline group appears.
    void panelModel_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("status");   // -1: none
        QTest::addColumn<int>("pipeline"); // -1: none
        QTest::addColumn<QStringList>("buckets");
        QTest::addColumn<QStringList>("tendering");
        QTest::addColumn<QStringList>("submitted");
        QTest::addColumn<QStringList>("leads");
        QTest::addColumn<QString>("groups"); // leads, tendering, submitted group shown: "LTS" / "-"
        QTest::addColumn<bool>("noMatch");

        // Buckets run planned, active, completed, with names in order inside a bucket. The on-hold
        // project is missing because no filter asks for it.
        const QStringList all{"planned:Alder", "active:Beech", "active:Cedar", "completed:Elm"};
        // Leads go by expected tender date, with the undated one last.
        const QStringList leads{"Lead early", "Lead late", "Lead undated"};
        // Submitted takes in a won tender that has no project yet. The lost tender and the won one
        // already tied to a project appear in neither list.
        QTest::newRow("on hold left out without its filter")
            << "" << -1 << -1 << all << QStringList{"Priced"} << QStringList{"Sent", "Won live"} << leads << "LTS"
            << false;
        QTest::newRow("on hold listed under its filter")
            << "" << int(ProjectStatus::onHold) << -1 << QStringList{"onHold:Dormant"} << QStringList{"Priced"}
            << QStringList{"Sent", "Won live"} << leads << "---" << false;
        // No project matches, yet noMatch is false because the tendering group is on show with one
        // tender in it.
        QTest::newRow("a search matching only a tender")
            << "priced" << -1 << -1 << QStringList() << QStringList{"Priced"} << QStringList() << QStringList() << "-T-"
            << false;
        // The same search now counts as no match: the status filter hides the pipeline groups, so
        // the tender it finds is not visible and cannot rescue the result.
        QTest::newRow("a status filter with nothing matching")
            << "priced" << int(ProjectStatus::active) << -1 << QStringList() << QStringList{"Priced"} << QStringList()
            << QStringList() << "---" << true;
        // Choosing a pipeline key empties the project buckets and shows that one group, even
        // though the other two lists have entries.
        QTest::newRow("a pipeline key lists no projects")
            << "" << -1 << int(DashboardPipelineKey::leads) << QStringList() << QStringList{"Priced"}
            << QStringList{"Sent", "Won live"} << leads << "L--" << false;
        // Only the chosen group counts towards a match, so the tender found in the tendering list
        // does not help here.
        QTest::newRow("the submitted key with a search finding nothing submitted")
            << "priced" << -1 << int(DashboardPipelineKey::submitted) << QStringList() << QStringList{"Priced"}
            << QStringList() << QStringList() << "---" << true;
        // Beech's client is nothing but spaces, which is treated as having no client; the search
        // runs on the wording shown for that, whatever its case.
        QTest::newRow("no client found through its phrase")
            << "NO CLIENT" << -1 << -1 << QStringList{"active:Beech"} << QStringList() << QStringList() << QStringList()
            << "---" << false;
        // The search text is trimmed and compared without regard to case, so " j-17 " finds
        // Cedar's job number "J-17".
        QTest::newRow("job number and address searched")
            << " j-17 " << -1 << -1 << QStringList{"active:Cedar"} << QStringList() << QStringList() << QStringList()
            << "---" << false;
        QTest::newRow("a lead found by its sector")
            << "residential" << -1 << -1 << QStringList() << QStringList() << QStringList() << leads << "L--" << false;
    }
    void panelModel() {
        // QFETCH looks a column up by name, and its type must match the one given to addColumn;
        // the order of the fetches does not matter.
        QFETCH(bool, noMatch);
        QFETCH(QString, groups);
        QFETCH(QStringList, leads);
        QFETCH(QStringList, submitted);
        QFETCH(QStringList, tendering);
        QFETCH(QStringList, buckets);
        QFETCH(QString, search);
        QFETCH(int, status);
        QFETCH(int, pipeline);

        Project alder = rowsProject("Alder", ProjectStatus::planned);
        alder.clientName = QStringLiteral("Harbour Trust");
        Project beech = rowsProject("Beech", ProjectStatus::active);
        beech.clientName = QStringLiteral("  ");
        Project cedar = rowsProject("Cedar", ProjectStatus::active);
        cedar.clientName = QStringLiteral("Quay");
        cedar.jobNumber = QStringLiteral("J-17");
        Project dormant = rowsProject("Dormant", ProjectStatus::onHold);
        dormant.clientName = QStringLiteral("Quay");
        Project elm = rowsProject("Elm", ProjectStatus::completed);
        elm.clientName = QStringLiteral("Quay");
        // Neither in bucket order nor in name order, so the expected lists come out right only if
        // the code sorts them.
        QList<Project> projects{elm, cedar, dormant, beech, alder};

        dashboard::PortfolioPanelSelection selection;
        selection.statusFilter = status < 0 ? std::nullopt : std::optional(ProjectStatus(status));
        // The visible projects are filtered before the model is built, so this list and
        // statusFilter have to come from the same choice.
        selection.visibleProjects = dashboard::filterProjectsByStatus(projects, selection.statusFilter);
        selection.pipeline = pipeline < 0 ? std::nullopt : std::optional(DashboardPipelineKey(pipeline));
        selection.maySeePreconstruction = true;
        selection.search = search;
        PreconstructionTenderSummary wonLive = rowsTender("Won live", "won", londonTime(2026, 3, 1));
        PreconstructionTenderSummary wonDone = rowsTender("Won done", "won");
        // The project id is what separates the two won tenders: with one, the tender has become a
        // project and leaves the pipeline lists; without one, it is still live.
        wonDone.wonProjectId = QStringLiteral("p-9");
        selection.tenders = {rowsTender("Sent", "submitted", londonTime(2026, 2, 1)), wonLive,
                             rowsTender("Priced", "pricing"), rowsTender("Lost one", "lost"), wonDone};
        // Qualified, pursuing and discovered are open stages. "Lead won" has the earliest date and
        // would head the list if its stage did not drop it.
        selection.openLeads = {rowsLead("Lead undated", "qualified"),
                               rowsLead("Lead late", "pursuing", londonTime(2026, 6, 1)),
                               rowsLead("Lead won", "won", londonTime(2026, 1, 1)),
                               rowsLead("Lead early", "discovered", londonTime(2026, 5, 1))};

        const dashboard::PortfolioPanelModel model = dashboard::panelModel(selection);
        QCOMPARE(bucketNames(model), buckets);
        QCOMPARE(rowNamesOf(model.tendering), tendering);
        QCOMPARE(rowNamesOf(model.submitted), submitted);
        QCOMPARE(rowNamesOf(model.leads), leads);
        // Packs the three group flags into one string, in the order leads, tendering, submitted,
        // so that a failure shows them together.
        QString shown = QStringLiteral("---");
        shown[0] = model.leadsGroup ? 'L' : '-';
        shown[1] = model.tenderingGroup ? 'T' : '-';
        shown[2] = model.submittedGroup ? 'S' : '-';
        QCOMPARE(shown, groups);
        QCOMPARE(model.noMatch, noMatch);
        // The chips count whatever the search: the live won tender as tendering, stages other than
        // the open three not at all.
        QCOMPARE(model.counts.tendering, 2);
        // Sent alone counts here, although the submitted list can also hold Won live, so a chip's
        // number may differ from the length of the list below it.
        QCOMPARE(model.counts.submitted, 1);
        QCOMPARE(model.counts.leads, 3);

        // Ordered once up front, the inputs give the same lists without sorting per keystroke.
        dashboard::putInPanelOrder(selection);
        // The flag travels with the selection, and it is how the next panelModel call can tell
        // that its lists are already sorted.
        QVERIFY(selection.inPanelOrder);
        const dashboard::PortfolioPanelModel ordered = dashboard::panelModel(selection);
        QCOMPARE(bucketNames(ordered), buckets);
        QCOMPARE(rowNamesOf(ordered.tendering), tendering);
        QCOMPARE(rowNamesOf(ordered.submitted), submitted);
        QCOMPARE(rowNamesOf(ordered.leads), leads);
        QCOMPARE(ordered.noMatch, noMatch);
    }

    // Content is judged on what would be shown: a lost tender alone is no content, nor is an open
    // lead that the search rules out. Clearing the search brings the same lead back.
    void panelContent() {
        dashboard::PortfolioPanelSelection selection;
        selection.maySeePreconstruction = true;
        selection.tenders = {rowsTender("Lost one", "lost")};
        QVERIFY(!dashboard::panelModel(selection).hasContent);
        selection.search = QStringLiteral("nothing like it");
        selection.openLeads = {rowsLead("Lead", "qualified")};
        QVERIFY(!dashboard::panelModel(selection).hasContent);
        selection.search.clear();
        QVERIFY(dashboard::panelModel(selection).hasContent);
    }

    void projectRow_data() {
        QTest::addColumn<Project>("project");
        QTest::addColumn<bool>("withSummary");
        QTest::addColumn<bool>("withFeature");
        QTest::addColumn<QStringList>("cells");

        // A contract value of 1 differs from the statement's 100,000, so the expected cells show
        // that the statement wins over the project's own figure.
        Project active = rowsProject("Active", ProjectStatus::active, 1);
        active.projectStartDate = QDate(2026, 1, 5);
        active.retentionPercentage = 3;
        // Outstanding is contract plus agreed variations less the amount invoiced: 100,000 + 5,000
        // - 40,000 = 65,000. The pending -2,000 takes no part. The variation ratio is 5,000 /
        // 100,000 = 5.0%.
        QTest::newRow("active from its statement")
            << active << true << false
            << QStringList{"Programme: Start 5 Jan 2026; H/O Not set", "Contract sum: GBP 100,000.00",
                           "Variations: Agreed +GBP 5,000.00; Pending -GBP 2,000.00",
                           "Valuation: Invoiced GBP 40,000.00; Outstanding GBP 65,000.00",
                           "Ratios: Var. 5.0%; Retention 3%"};
        // With no contract value the purchase order stands in, ahead of the original tender sum,
        // so 80,000 is shown and not 90,000. Outstanding needs a valuation, so it stays "Not set"
        // instead of repeating the full sum.
        Project bare = rowsProject("Bare", ProjectStatus::active);
        bare.purchaseOrderValue = 80000;
        bare.originalTenderSum = 90000;
        QTest::newRow("active without a statement or valuation")
            << bare << false << false
            << QStringList{"Programme: Start Not set; H/O Not set", "Contract sum: GBP 80,000.00",
                           "Variations: Agreed GBP 0.00; Pending GBP 0.00",
                           "Valuation: Invoiced Not set; Outstanding Not set", "Ratios: Var. 0.0%; Retention Not set"};
        // Invoiced needs just the project's valuation, but outstanding and the variation ratio
        // need a sum to subtract from or divide by, and both fall back to "Not set".
        Project nothing = rowsProject("Nothing", ProjectStatus::active);
        nothing.currentValuation = 500;
        QTest::newRow("no contract sum") << nothing << false << false
                                         << QStringList{"Programme: Start Not set; H/O Not set",
                                                        "Contract sum: Not set",
                                                        "Variations: Agreed GBP 0.00; Pending GBP 0.00",
                                                        "Valuation: Invoiced GBP 500.00; Outstanding Not set",
                                                        "Ratios: Var. Not set; Retention Not set"};
        // The feature's revised sum of 150,000 takes the place of both the statement's sum and the
        // project's. Outstanding is 150,000 - 40,000 = 110,000 and retention owed 2.5% of 150,000
        // = 3,750.
        Project defects = rowsProject("Defects", ProjectStatus::defectsPeriod, 1);
        defects.retentionPercentage = 2.5;
        defects.defectsEndDate = QDate(2027, 2, 1);
        QTest::newRow("defects: the revised sum agreed")
            << defects << true << true
            << QStringList{"Commercial position: Agreed GBP 150,000.00; Outstanding GBP 110,000.00",
                           "Retention: Rate 2.50%; Owed GBP 3,750.00", "Retention release: 1 Feb 2027",
                           "Snags open: 2"};
        // A rate of zero is a known rate and prints as "0%", but nothing is owed on it, so the
        // amount reads "Not set". Without a feature row the snag count is unknown, which is not
        // the same as 0.
        Project zero = defects;
        zero.retentionPercentage = 0;
        QTest::newRow("defects: no retention at 0%")
            << zero << false << false
            << QStringList{"Commercial position: Agreed GBP 1.00; Outstanding Not set",
                           "Retention: Rate 0%; Owed Not set", "Retention release: 1 Feb 2027", "Snags open: Not set"};
        // The original tender sum comes last, used when there is neither a contract value nor a
        // purchase order.
        Project planned = rowsProject("Planned", ProjectStatus::planned);
        planned.originalTenderSum = 7000;
        QTest::newRow("planned") << planned << false << false
                                 << QStringList{"Start: Not set", "Handover: Not set", "Contract sum: GBP 7,000.00"};
        // Status decides this alone: the statement and the feature are both supplied and still
        // give no cells.
        QTest::newRow("completed has no cells")
            << rowsProject("Done", ProjectStatus::completed, 5) << true << true << QStringList();
    }
    void projectRow() {
        QFETCH(QStringList, cells);
        QFETCH(bool, withFeature);
        QFETCH(bool, withSummary);
        QFETCH(Project, project);
        CommercialStatementSummary summary;
        summary.projectId = project.id;
        summary.contractSum = 100000;
        summary.approvedMovement = 5000;
        summary.pendingMovement = -2000;
        summary.currentValuation = 40000;
        DashboardFeatureProjectRow feature;
        feature.project = project;
        // The optional needs a value before the next line writes through it.
        feature.variationSummary = VariationFinancialSummary{};
        feature.variationSummary->revisedContractSum = 150000;
        ProjectActionItem snag;
        snag.category = QStringLiteral("Snag");
        snag.title = QStringLiteral("Scuffed door");
        snag.status = QStringLiteral("Open");
        // The same open snag is listed twice and counts as two; records are counted, not compared
        // for duplicates.
        feature.records = {snag, snag};
        // A null pointer means the figure has no such source, and the fallbacks in the table above
        // then apply. The figures come first and the cells only format them.
        const auto figures =
            dashboard::projectRowFigures(project, withSummary ? &summary : nullptr, withFeature ? &feature : nullptr);
        QCOMPARE(cellTexts(dashboard::projectCells(project, figures)), cells);
    }

    void statementRows() {
        Project project = rowsProject("Split", ProjectStatus::active);
        CommercialStatementSummary summary;
        // The numbers in a statement are contract sum, agreed movement, pending movement and
        // valuation, in that order.
        summary.statements = {
            {"a", "Phase A", 0, 500, 0, 0}, {"b", "Phase B", 20000, 1000, 300, 25000}, {"c", "C", 1, 0, 0, 0}};
        const auto lines = dashboard::statementLines(project, &summary);
        QCOMPARE(rowNamesOf(lines), (QStringList{"Phase A", "Phase B"}));
        project.status = ProjectStatus::completed;
        QVERIFY(dashboard::statementLines(project, &summary).isEmpty());
        // Down to a single statement, even an active project gets no statement lines.
        summary.statements.resize(1);
        project.status = ProjectStatus::active;
        QVERIFY(dashboard::statementLines(project, &summary).isEmpty());

        project.retentionPercentage = 5;
        // lines was read while the summary still held three statements. It keeps its items by
        // value, so both remain usable after the resize above.
        const auto b = dashboard::statementRowFigures(project, lines[1]);
        // Outstanding would be 20,000 + 1,000 - 25,000 = -4,000; an overpaid statement shows "Not
        // set" and not a negative amount. mid(1, 3) skips the first cell and compares the next
        // three.
        QCOMPARE(cellTexts(dashboard::statementCells(project, lines[1], b)).mid(1, 3),
                 (QStringList{"Contract sum: GBP 20,000.00", "Variations: Agreed +GBP 1,000.00; Pending +GBP 300.00",
                              "Valuation: Invoiced GBP 25,000.00; Outstanding Not set"}));
        // Retention is taken on contract plus agreed variations, 5% of 21,000 = 1,050, leaving out
        // the pending 300.
        QCOMPARE(b.retentionOwed, std::optional<double>(1050));
        // Phase A has a 500 variation on a contract sum of zero, so there is no ratio to divide
        // out.
        QCOMPARE(dashboard::statementRowFigures(project, lines[0]).variationRatio, QStringLiteral("Not set"));
    }

    void projectTexts() {
        Project project = rowsProject("Quiet", ProjectStatus::planned);
        QCOMPARE(dashboard::bucketLine({project}), QStringLiteral("1 project | Not set"));
        Project other = rowsProject("Other", ProjectStatus::planned, 1000);
        // The contract value has priority, so this larger purchase order must not reach the total.
        other.purchaseOrderValue = 9999;
        Project tendered = rowsProject("Tendered", ProjectStatus::planned);
        tendered.originalTenderSum = 2000;
        // 1,000 from the contract and 2,000 from the tender sum make 3,000. The project without a
        // figure counts among the three but adds nothing; when no project has one, the line says
        // "Not set".
        QCOMPARE(dashboard::bucketLine({project, other, tendered}), QStringLiteral("3 projects | GBP 3,000.00"));
        QCOMPARE(dashboard::bucketTitle(ProjectStatus::planned), QStringLiteral("Secured / Pre-start"));
        QCOMPARE(dashboard::jobLine(project), QStringLiteral("Job no. TBC"));
        QCOMPARE(dashboard::addressLine(project), QStringLiteral("No address recorded"));
        // Names are trimmed, and a role without a name reads "Unallocated".
        project.projectManagerName = QStringLiteral(" Pat ");
        QCOMPARE(dashboard::teamInline(project, std::nullopt),
                 QStringLiteral("AM Unallocated  ·  PM Pat  ·  QS Unallocated"));
    }

    void timing_data() {
        QTest::addColumn<QString>("status");
        // A default QDateTime is invalid and stands for an unset field; the test slot leaves the
        // optional empty for it.
        QTest::addColumn<QDateTime>("returnDate"); // invalid: none
        QTest::addColumn<QDateTime>("submittedAt");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("text");
        QTest::addColumn<DashboardAccent>("accent");

        using namespace dashboard;
        const QDate today(2026, 3, 10);
        const QDateTime none;
        QTest::newRow("on time") << "submitted" << londonTime(2026, 3, 5, 12) << londonTime(2026, 3, 5, 9) << today
                                 << "Submitted 5 Mar 2026 · on time" << DashboardAccent::onTime;
        // Only 16 hours lie between the two times, but they fall on different days, and it is days
        // that are counted.
        QTest::newRow("1 day early") << "submitted" << londonTime(2026, 3, 5, 9) << londonTime(2026, 3, 4, 17) << today
                                     << "Submitted 4 Mar 2026 · 1 day early" << DashboardAccent::onTime;
        // 26 hours apart, yet 5 to 7 March is two calendar days, so this is "2 days late" and not
        // one.
        QTest::newRow("2 days late") << "submitted" << londonTime(2026, 3, 5, 23) << londonTime(2026, 3, 7, 1) << today
                                     << "Submitted 7 Mar 2026 · 2 days late" << DashboardAccent::overdue;
        QTest::newRow("won uses the submitted wording")
            << "won" << londonTime(2026, 3, 6) << londonTime(2026, 3, 5) << today
            << "Submitted 5 Mar 2026 · 1 day early" << DashboardAccent::onTime;
        // 23:30 UTC on 10 June is 00:30 on the 11th in London, the day of the return. Counted in
        // UTC it would read "10 Jun" and "1 day early".
        QTest::newRow("submitted after midnight in summer time")
            << "submitted" << londonTime(2026, 6, 11, 12) << QDateTime(QDate(2026, 6, 10), QTime(23, 30), Qt::UTC)
            << today << "Submitted 11 Jun 2026 · on time" << DashboardAccent::onTime;
        // A submitted tender without a submission time cannot be called early or late, so the text
        // says what is absent and the accent stays neutral between the two rather than warning.
        QTest::newRow("no submission date") << "submitted" << londonTime(2026, 3, 5) << none << today
                                            << "Actual submission date not recorded" << DashboardAccent::onTime;
        // A minute before midnight on the day before is already a full day overdue.
        QTest::newRow("yesterday") << "pricing" << londonTime(2026, 3, 9, 23, 59) << none << today << "1 day overdue"
                                   << DashboardAccent::overdue;
        // The time of day is ignored, so a return at 00:01 stays "Due today" until the day ends.
        QTest::newRow("today") << "pricing" << londonTime(2026, 3, 10, 0, 1) << none << today << "Due today"
                               << DashboardAccent::dueSoon;
        QTest::newRow("tomorrow") << "pricing" << londonTime(2026, 3, 11, 0, 0) << none << today << "Due in 1 day"
                                  << DashboardAccent::dueSoon;
        QTest::newRow("in 7 days") << "received" << londonTime(2026, 3, 17) << none << today << "Due in 7 days"
                                   << DashboardAccent::dueSoon;
        // Seven days is the last that counts as due soon; the eighth switches the accent, while
        // the wording keeps its form.
        QTest::newRow("in 8 days") << "received" << londonTime(2026, 3, 18) << none << today << "Due in 8 days"
                                   << DashboardAccent::notYetDue;
        // British clocks go forward on 29 March 2026, so 23:30 UTC that evening is 00:30 on the
        // 30th in London. From the 28th that makes two days, although one of them has just 23
        // hours.
        QTest::newRow("across the spring clock change")
            << "pricing" << QDateTime(QDate(2026, 3, 29), QTime(23, 30), Qt::UTC) << none << QDate(2026, 3, 28)
            << "Due in 2 days" << DashboardAccent::dueSoon;
        QTest::newRow("no return date") << "pricing" << none << none << today << "Return date needed"
                                        << DashboardAccent::notYetDue;
    }
    void timing() {
        QFETCH(DashboardAccent, accent);
        QFETCH(QString, text);
        QFETCH(QDate, today);
        QFETCH(QString, status);
        QFETCH(QDateTime, returnDate);
        QFETCH(QDateTime, submittedAt);
        PreconstructionTenderSummary tender = rowsTender("T", status);
        // Assigning an invalid date would still give the optional a value, and the code would then
        // see a return date where none is meant.
        if (returnDate.isValid()) {
            tender.returnDate = returnDate;
        }
        if (submittedAt.isValid()) {
            tender.submittedAt = submittedAt;
        }
        const auto timing = dashboard::submissionTiming(tender, today);
        QCOMPARE(timing.text, text);
        QCOMPARE(timing.accent, accent);
    }

    void tenderTexts() {
        using namespace dashboard;
        QCOMPARE(tenderStageLabel("received"), QStringLiteral("Received"));
        QCOMPARE(tenderStageLabel("approved_to_contact"), QStringLiteral("Approved To Contact"));
        // Underscores turn into spaces one for one, so a double underscore leaves two spaces;
        // nothing collapses them.
        QCOMPARE(tenderStageLabel("a__b"), QStringLiteral("A  B"));
        QCOMPARE(stagePillAccent("received"), DashboardAccent::tendering);
        QCOMPARE(stagePillAccent("won"), DashboardAccent::tendering);
        QCOMPARE(stagePillAccent("submitted"), DashboardAccent::tenderSubmitted);
        // The row accent and the stage pill disagree on purpose of these checks: a won tender's
        // row is coloured as submitted, while the pill for "won" takes the tendering colour.
        QCOMPARE(tenderAccent(rowsTender("W", "won")), DashboardAccent::tenderSubmitted);
        QCOMPARE(tenderAccent(rowsTender("P", "pricing")), DashboardAccent::tendering);

        PreconstructionTenderSummary revision = rowsTender("R", "pricing");
        // The follow-up text makes this a resubmission; by its status of "pricing" alone it would
        // read "Tender return", as the plain tender below does.
        revision.followUpStatus = QStringLiteral("Reopened for revision: new drawings");
        QCOMPARE(returnStackLabel(revision), QStringLiteral("Tender resubmission"));
        QCOMPARE(returnStackLabel(rowsTender("W", "won")), QStringLiteral("Tender deadline"));
        QCOMPARE(returnStackLabel(rowsTender("P", "pricing")), QStringLiteral("Tender return"));
        QCOMPARE(returnDateText(londonTime(2026, 7, 1, 14, 5)), QStringLiteral("1 Jul 2026 · 14:05"));

        // Readiness is a fraction and is clamped to 0 to 1 before it is shown, in the text and the
        // bar fraction alike. Likelihood, further down, is already a percentage and is clamped to
        // 0 to 100.
        QCOMPARE(readinessText(1.2), QStringLiteral("100%"));
        QCOMPARE(readinessFraction(1.2), 1.0);
        QCOMPARE(readinessText(-0.3), QStringLiteral("0%"));
        // 45.5 rounds to the nearest whole percent, not down.
        QCOMPARE(readinessText(0.455), QStringLiteral("46%"));
        QCOMPARE(likelihoodText(130), QStringLiteral("100%"));
        QCOMPARE(likelihoodText(-4), QStringLiteral("0%"));
        QCOMPARE(likelihoodText(std::nullopt), QStringLiteral("Not set"));
        QCOMPARE(proposedMarginText(12.34), QStringLiteral("Proposed margin · 12.3%"));
        QCOMPARE(proposedMarginText(std::nullopt), QStringLiteral("Proposed margin · Not set"));
        // A submitted tender with no follow-up status asks for one instead of showing a blank.
        QCOMPARE(followUpStatusText(rowsTender("S", "submitted")), QStringLiteral("Status update required"));
        QCOMPARE(nextFollowUpText(std::nullopt, "Not set"), QStringLiteral("Next follow-up · Not set"));

        PreconstructionTenderSummary one = rowsTender("One", "pricing");
        QCOMPARE(tenderGroupLine({one}), QStringLiteral("1 tender | Not set"));
        one.value = 1500;
        // 1,500 twice makes 3,000, and the noun turns plural with the count. With no value on any
        // tender the line above says "Not set" instead of a zero amount.
        QCOMPARE(tenderGroupLine({one, one}), QStringLiteral("2 tenders | GBP 3,000.00"));
        // The id is percent-encoded: left raw, its & and = would end the tender parameter and
        // start another named x. In the lead route the slash is encoded for the same reason of
        // keeping the id whole.
        QCOMPARE(tenderRoute("t 1&x=2"), QStringLiteral("/pre-construction?tender=t%201%26x%3D2"));
        QCOMPARE(leadRoute("l/1"), QStringLiteral("/pre-construction?section=leads&lead=l%2F1"));
        // rgb() gives an opaque value whatever the colour's alpha, so this compares red, green and
        // blue only.
        QCOMPARE(dashboard::stageHeaderSurface(dashboardAccentColour(DashboardAccent::leadRows)).rgb(),
                 qRgb(0xE8, 0xF3, 0xF4));
    }

    void leadTexts() {
        using namespace dashboard;
        PotentialLeadSummary lead = rowsLead("L", "qualified");
        QCOMPARE(leadValueText(lead), QStringLiteral("Value to confirm"));
        QCOMPARE(leadGroupLine({lead}), QStringLiteral("1 actionable opportunity | Not set"));
        QCOMPARE(leadGroupLine({lead, lead}), QStringLiteral("2 actionable opportunities | Not set"));
        QCOMPARE(expectedTenderText(lead), QStringLiteral("Tender date not known"));
        QCOMPARE(latestFollowUpSummary(lead), QStringLiteral("Not contacted · qualification required"));
        QCOMPARE(nextFollowUpText(lead.nextFollowUpAt, "Not scheduled"),
                 QStringLiteral("Next follow-up · Not scheduled"));
        QCOMPARE(leadOwnerText(lead), QStringLiteral("Unassigned"));
        // A contact of nothing but spaces gives an empty line, not a label with no name after it.
        QCOMPARE(contactLine(QStringLiteral("  ")), QString());
        lead.value = 250000;
        // 23:15 UTC on 30 April is 00:15 on 1 May in London, so the text must name the next day.
        lead.expectedTenderDate = QDateTime(QDate(2026, 4, 30), QTime(23, 15), Qt::UTC);
        QCOMPARE(leadValueText(lead), QStringLiteral("GBP 250,000.00"));
        QCOMPARE(expectedTenderText(lead), QStringLiteral("Expected 1 May 2026"));

        LeadActionJournalEntry entry;
        // 08:30 UTC is 09:30 in British Summer Time, which is the time the journal line shows.
        entry.recordedAt = QDateTime(QDate(2026, 7, 2), QTime(8, 30), Qt::UTC);
        QCOMPARE(preconstruction::pipeline_follow_up::journalLineDetail(entry), QStringLiteral("2 Jul 2026 · 09:30"));
        entry.contactName = QStringLiteral(" Sam ");
        // Midnight in London on 9 July is 23:00 UTC on the 8th, so a date taken in UTC would be a
        // day early. The contact name is trimmed, and these parts are added only when set.
        entry.nextFollowUpAt = londonTime(2026, 7, 9, 0, 0);
        QCOMPARE(preconstruction::pipeline_follow_up::journalLineDetail(entry),
                 QStringLiteral("2 Jul 2026 · 09:30 · Contact Sam · Follow up 9 Jul 2026"));
    }

    // The hour may have one digit or two, but the minutes need two and the colon is required:
    // "9:05" is read, while "9:5" and "0905" are refused. The hour stops at 23, so "24:00" is not
    // taken as midnight.
    void followUpInputs_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("parsedTime"); // empty: refused
        QTest::newRow("9:05") << "9:05"
                              << "09:05";
        QTest::newRow("23:59") << "23:59"
                               << "23:59";
        QTest::newRow("00:00") << "00:00"
                               << "00:00";
        QTest::newRow("24:00") << "24:00"
                               << "";
        QTest::newRow("12:60") << "12:60"
                               << "";
        QTest::newRow("9:5") << "9:5"
                             << "";
        QTest::newRow("0905") << "0905"
                              << "";
        QTest::newRow("blank") << ""
                               << "";
    }
    void followUpInputs() {
        QFETCH(QString, parsedTime);
        QFETCH(QString, time);
        const std::optional<QTime> parsed = preconstruction::pipeline_follow_up::parseReturnTime(time);
        // A refused time becomes an empty string here, which cannot be mistaken for midnight,
        // since that prints as "00:00".
        QCOMPARE(parsed ? parsed->toString("HH:mm") : QString(), parsedTime);
    }

    void likelihoodInput_data() {
        QTest::addColumn<QString>("text");
        // -999 is outside the values used in the table, so it can stand for "no number" next to a
        // real -1.
        QTest::addColumn<int>("parsed"); // -999: none
        QTest::addColumn<bool>("inRange");
        QTest::newRow("0") << "0" << 0 << true;
        QTest::newRow("100") << " 100 " << 100 << true;
        // Parsing and range are separate steps: 101 and -1 are read as numbers and then fail the
        // range check, so a caller has to run both.
        QTest::newRow("101") << "101" << 101 << false;
        QTest::newRow("-1") << "-1" << -1 << false;
        QTest::newRow("empty clears") << "" << -999 << true;
        // A decimal is not rounded or cut to 12; like words and empty text it counts as no number,
        // and so clears the value.
        QTest::newRow("decimal clears") << "12.5" << -999 << true;
        QTest::newRow("words clear") << "ten" << -999 << true;
    }
    void likelihoodInput() {
        QFETCH(bool, inRange);
        QFETCH(int, parsed);
        QFETCH(QString, text);
        const std::optional<int> read = preconstruction::pipeline_follow_up::parseLikelihood(text);
        QCOMPARE(read.value_or(-999), parsed);
        // No number passes as in range because it means clearing the field; the || also keeps the
        // empty optional from being read.
        QCOMPARE(!read || preconstruction::pipeline_follow_up::likelihoodInRange(*read), inRange);
    }

    void followUpFieldsInUtc() {
        // The arguments are status, return, last contact, next contact and likelihood. London
        // 09:05 in July goes out as 08:05 UTC, while 10:00 in January is unchanged, because winter
        // time equals UTC.
        const QJsonObject fields = preconstruction::pipeline_follow_up::followUpFields(
            QStringLiteral(" Chased "), londonTime(2026, 7, 1, 9, 5), londonTime(2026, 1, 2, 10), std::nullopt,
            std::nullopt);
        QCOMPARE(fields.value("follow_up_status").toString(), QStringLiteral("Chased"));
        QCOMPARE(fields.value("tender_return_at").toString(), QStringLiteral("2026-07-01T08:05:00.000Z"));
        QCOMPARE(fields.value("last_follow_up_at").toString(), QStringLiteral("2026-01-02T10:00:00.000Z"));
        // An unset value is sent as an explicit null. A missing key would read as undefined, for
        // which isNull() is false, and the size of 5 confirms that the keys are there.
        QVERIFY(fields.value("next_follow_up_at").isNull());
        QVERIFY(fields.value("master_programme_probability").isNull());
        QCOMPARE(fields.size(), 5);
        const QJsonObject set = preconstruction::pipeline_follow_up::followUpFields(
            QStringLiteral("x"), londonTime(2026, 7, 1), londonTime(2026, 7, 1), londonTime(2026, 7, 8), 40);
        QCOMPARE(set.value("master_programme_probability").toInt(), 40);
        // The helper fills in noon when no hour is given, and noon in London in July is 11:00 UTC.
        QCOMPARE(set.value("next_follow_up_at").toString(), QStringLiteral("2026-07-08T11:00:00.000Z"));
    }

    void journalEventsShown() {
        const auto event = [](const char *type, int day) {
            return PreconstructionTenderEvent{QString::fromLatin1(type), QStringLiteral("s"), londonTime(2026, 5, day)};
        };
        // The update and the bid decision are dropped even though they are the latest; the rest
        // come newest first, days 3, 2 and 1.
        const QList<PreconstructionTenderEvent> shown = preconstruction::pipeline_follow_up::journalEvents(
            {event("tender_submitted", 1), event("update", 9), event("tender_won", 3),
             event("submitted_tender_follow_up", 2), event("bid_decision_recorded", 8)});
        QStringList labels;
        for (const auto &each : shown) {
            labels << preconstruction::pipeline_follow_up::journalEventLabel(each.eventType);
        }
        QCOMPARE(labels, (QStringList{"Secured outcome", "Client follow-up", "Tender submitted"}));
        // When nothing qualifies the result is an empty list, not the unfiltered events.
        QVERIFY(preconstruction::pipeline_follow_up::journalEvents({event("update", 1)}).isEmpty());
    }

    // The action text decides whether there is an update at all, so spaces alone give none even
    // with a contact ticked and named. The name is kept only if the box is ticked and something is
    // left after trimming.
    void leadActionResult_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("contacted");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("contactName"); // empty: none
        QTest::newRow("spaces only") << "   " << true << "Jo" << false << "";
        QTest::newRow("unticked drops the name") << " Called " << false << "Jo" << true << "";
        // The contact still counts as made; just the name is left out.
        QTest::newRow("ticked and blank") << "Called" << true << "  " << true << "";
        QTest::newRow("ticked with a name") << "Called" << true << " Jo Bloggs " << true << "Jo Bloggs";
    }
    void leadActionResult() {
        QFETCH(QString, contactName);
        QFETCH(bool, given);
        QFETCH(QString, contact);
        QFETCH(QString, action);
        QFETCH(bool, contacted);
        const auto update =
            preconstruction::pipeline_follow_up::leadActionUpdate(action, QDate(2026, 8, 1), contacted, contact);
        QCOMPARE(update.has_value(), given);
        // The row without an update has nothing more to compare, and reading the empty optional
        // would be undefined behaviour.
        if (update) {
            QCOMPARE(update->summary, QStringLiteral("Called"));
            QCOMPARE(update->contacted, contacted);
            // value_or turns a missing name into an empty string, to match the table's way of
            // writing none.
            QCOMPARE(update->contactName.value_or(QString()), contactName);
            QCOMPARE(update->nextFollowUp, std::optional(QDate(2026, 8, 1)));
        }
    }
};

} // namespace

// These slots handle values and strings and make no widget, so they can run without a GUI
// application.
PELLORIN_TEST_GUILESS_MAIN(TestPortfolioRows)
#include "test_portfolio_rows.moc"
