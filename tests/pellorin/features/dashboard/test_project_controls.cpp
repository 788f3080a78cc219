// The project controls rules: which totals the panel shows and its card texts, the breakdowns'
// order, groups, columns and routes, the retention figures of a defects project, and the
// completion evidence and defects stage rules.

#include "dashboard_fixtures.h"
#include "features/project_records/domain/completion_evidence.h"
#include "features/dashboard/domain/defects_retention.h"
#include "features/dashboard/domain/project_controls.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// Builds one open record of project "p". The id comes from the title, so two records in one test
// need different titles to stay distinct. The status is "Open" even for a snag the client has
// signed off; what sets the two kinds apart is the client status alone.
ProjectActionItem controlsRecord(const QString &category, const QString &title, const QString &clientStatus = {}) {
    ProjectActionItem record;
    record.id = QStringLiteral("r-") + title;
    record.projectId = QStringLiteral("p");
    record.category = category;
    record.title = title;
    record.status = QStringLiteral("Open");
    record.clientStatus = clientStatus;
    return record;
}

// Builds a dashboard row with no records and no amounts, which the tests then fill in as they
// need. Without the last two arguments the row has no defects end date and sits at the first
// defects stage used here, arranging the meeting.
DashboardFeatureProjectRow controlsRow(const QString &name, ProjectStatus status,
                                       std::optional<QDate> defectsEnd = std::nullopt,
                                       DefectsWorkflowStage stage = DefectsWorkflowStage::arrangeMeeting) {
    DashboardFeatureProjectRow row;
    // The id is the name in lower case with hyphens for spaces, so "Mill Lane" gets the id
    // "mill-lane". Two rows with the same name would share an id.
    row.project.id = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    row.project.projectName = name;
    row.project.status = status;
    row.project.defectsEndDate = defectsEnd;
    row.defectsWorkflow.stage = stage;
    return row;
}

// Turns row pointers into names, so that a failed compare prints readable lists. The rows pointed
// to must still exist when this runs, and both callers hold their list in a local until the
// compare is done.
QStringList namesOf(const QList<const DashboardFeatureProjectRow *> &rows) {
    QStringList names;
    for (const DashboardFeatureProjectRow *row : rows) {
        names << row->project.projectName;
    }
    return names;
}

// Builds a practical completion document in which the storage path is the one field that varies.
// File name, type and upload time are the same for each document, so a test that tells two of them
// apart does so by path.
ProjectCompletionEvidence controlsDocument(const QString &path) {
    ProjectCompletionEvidence document;
    document.type = CompletionEvidenceType::practicalCompletion;
    document.fileName = QStringLiteral("pc.pdf");
    document.storagePath = path;
    document.uploadedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    return document;
}

// Qt Test runs each private slot as a test. Where a slot X has a partner X_data, X runs once for
// each row added there and reads the row's values with QFETCH. Each run builds its own input, so
// rows can be added or moved without affecting one another. The rules under test are called
// directly as functions, with no widget and no stored data involved.
class TestProjectControls : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds this slot by its name and calls it once, before the first test. Under another
    // name it would run as an ordinary test in its place in the order.
    void initTestCase() { useLondonTime(); }

    // Which figures the cards show while loading, with and without a stored copy, and after.
    void panelTotals_data() {
        // The column names and types must match the QFETCH lines in panelTotals(), and the values
        // of each row are streamed in the order the columns are added.
        QTest::addColumn<bool>("loading");
        QTest::addColumn<std::optional<DashboardFeatureTotals>>("cached");
        QTest::addColumn<QString>("snagHeadline");
        QTest::addColumn<QString>("snagLine");

        // The stored figures, 40 and 90, differ from the 1 and 2 that the rows give, so the text
        // on the card shows which source was used.
        DashboardFeatureTotals stored;
        stored.outstandingSnags = 40;
        stored.snagItems = 90;
        // The filtered rows (below) hold 2 snags, 1 outstanding; the stored copy is of every project.
        QTest::newRow("first load, nothing stored") << true << std::optional<DashboardFeatureTotals>() << "Loading"
                                                    << "0 total snag items";
        QTest::newRow("first load, stored copy") << true << std::optional(stored) << "40"
                                                 << "90 total snag items";
        // The stored copy is still passed in here. Once loading is over it must be ignored, so 40
        // on the card would mean that an old figure had outlived the load.
        QTest::newRow("loaded: the filtered rows win") << false << std::optional(stored) << "1"
                                                       << "2 total snag items";
        QTest::newRow("loaded without a copy") << false << std::optional<DashboardFeatureTotals>() << "1"
                                               << "2 total snag items";
    }
    void panelTotals() {
        QFETCH(bool, loading);
        QFETCH(std::optional<DashboardFeatureTotals>, cached);
        QFETCH(QString, snagHeadline);
        QFETCH(QString, snagLine);
        DashboardFeatureProjectRow row = controlsRow(QStringLiteral("Mill Lane"), ProjectStatus::active);
        // Two snags, of which the second is signed off by the client: the total is 2 and the
        // outstanding count is 1. The signed-off one still has the status "Open", so the count has
        // to look at the client status.
        row.records = {controlsRecord(QStringLiteral("Snag"), QStringLiteral("Door")),
                       controlsRecord(QStringLiteral("Snag"), QStringLiteral("Tile"), QStringLiteral("Signed off"))};
        // While loading the loader's rows are not there yet.
        const DashboardFeatureSummary summary(loading ? QList<DashboardFeatureProjectRow>{}
                                                      : QList<DashboardFeatureProjectRow>{row});
        // The figures and the "Loading" headline are chosen by two functions that must be given
        // the same loading flag and stored copy. With loading true and a copy present, the first
        // returns the stored 40 and the second says that the headlines are ready.
        const DashboardFeatureTotals totals = dashboard::shownTotals(summary, loading, cached);
        const QList<dashboard::FeatureCard> cards =
            dashboard::featureCards(totals, dashboard::headlinesLoading(loading, cached));
        // A failed QCOMPARE returns from the test, so the size check also guards the at(4) below.
        QCOMPARE(cards.size(), 6);
        const dashboard::FeatureCard &snags = cards.at(4);
        // The title is checked before the figures, so a change in the card order fails here and
        // not as a puzzling wrong number.
        QCOMPARE(snags.title, QStringLiteral("Snag List"));
        QCOMPARE(snags.value, snagHeadline);
        QCOMPARE(snags.lines.first(), snagLine);
        for (const dashboard::FeatureCard &card : cards) {
            QCOMPARE(card.lines.size(), 4);
            // The cards switch together: either each headline reads "Loading" or none does. The
            // detail lines don't take part, which is why the first load shows "0 total snag items"
            // below a "Loading" headline.
            QCOMPARE(card.value == QLatin1String("Loading"), snagHeadline == QLatin1String("Loading"));
        }
    }

    void cardTexts() {
        // Only the figures needed for the texts below are set; the rest keep their defaults.
        DashboardFeatureTotals totals;
        totals.openActions = 10;
        // The site notes card derives its last line from two totals: 10 open less 3 overdue gives
        // "7 open and within target".
        totals.overdueActions = 3;
        totals.snagItems = 12;
        // Signed-off snags are not a total of their own. The card works them out as 12 items less
        // 5 outstanding, which gives 7.
        totals.outstandingSnags = 5;
        // The event register's headline is a sum: 2 early warnings and 4 open delays give 6.
        totals.earlyWarnings = 2;
        totals.openDelays = 4;
        totals.actualProgress = 37;
        const QList<dashboard::FeatureCard> cards = dashboard::featureCards(totals, false);
        QStringList titles;
        for (const dashboard::FeatureCard &card : cards) {
            titles << card.title;
        }
        // The order is part of the contract, since tests here and in the panel's test pick cards
        // by position, with the snag list at index 4.
        QCOMPARE(titles, (QStringList{"Programme", "Site Notes", "Project Event Register", "Site Records & Reports",
                                      "Snag List", "Defects"}));
        QCOMPARE(cards.at(0).value, QStringLiteral("37%"));
        QCOMPARE(cards.at(1).value, QStringLiteral("10"));
        QCOMPARE(cards.at(1).lines.at(3), QStringLiteral("7 open and within target"));
        QCOMPARE(cards.at(2).value, QStringLiteral("6"));
        QCOMPARE(cards.at(4).value, QStringLiteral("5"));
        QCOMPARE(cards.at(4).lines.at(3), QStringLiteral("7 signed off"));
        QCOMPARE(cards.at(5).accent, DashboardAccent::defectsCard);
    }

    void cardColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The widths sit on both sides of each limit, and the limits themselves belong to the
        // wider layout: 1350 already gives three columns and 760 still gives two.
        QTest::newRow("1350") << 1350 << 3;
        QTest::newRow("1349") << 1349 << 2;
        QTest::newRow("760") << 760 << 2;
        QTest::newRow("759") << 759 << 1;
    }
    void cardColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QCOMPARE(dashboard::cardColumns(width), columns);
    }

    void breakdownOrder_data() {
        QTest::addColumn<DashboardFeatureBreakdown>("kind");
        QTest::addColumn<QStringList>("names");
        // "Done" and "active one" both carry 1 January, the earliest date in the input. If the
        // stage or the status were not filtered, one of them would lead the list. Undated rows go
        // last and are ordered by name among themselves.
        QTest::newRow("defects by end date, undated last, completed and others left out")
            << DashboardFeatureBreakdown::defects << QStringList{"March", "May", "Alpha undated", "Zulu undated"};
        // Other kinds keep all six rows, whatever their status or stage. The comparison is by
        // character code, in which "Z" comes before "a", so "active one" follows "Zulu undated".
        QTest::newRow("others by name, capitals first")
            << DashboardFeatureBreakdown::site
            << QStringList{"Alpha undated", "Done", "March", "May", "Zulu undated", "active one"};
    }
    void breakdownOrder() {
        QFETCH(DashboardFeatureBreakdown, kind);
        QFETCH(QStringList, names);
        // The input order matches neither expected list, so returning the rows unsorted fails for
        // both kinds.
        const QList<DashboardFeatureProjectRow> rows{
            controlsRow(QStringLiteral("Zulu undated"), ProjectStatus::defectsPeriod),
            controlsRow(QStringLiteral("May"), ProjectStatus::defectsPeriod, QDate(2026, 5, 1)),
            controlsRow(QStringLiteral("active one"), ProjectStatus::active, QDate(2026, 1, 1)),
            controlsRow(QStringLiteral("Done"), ProjectStatus::defectsPeriod, QDate(2026, 1, 1),
                        DefectsWorkflowStage::completed),
            controlsRow(QStringLiteral("March"), ProjectStatus::defectsPeriod, QDate(2026, 3, 3)),
            controlsRow(QStringLiteral("Alpha undated"), ProjectStatus::defectsPeriod)};
        QCOMPARE(namesOf(dashboard::breakdownRows(rows, kind)), names);
    }

    void statusGroups() {
        // The input starts with the completed project and has A2 before A1, so both the order of
        // the groups and the order inside a group have to come from the code under test.
        const QList<DashboardFeatureProjectRow> rows{controlsRow(QStringLiteral("C"), ProjectStatus::completed),
                                                     controlsRow(QStringLiteral("A2"), ProjectStatus::active),
                                                     controlsRow(QStringLiteral("P"), ProjectStatus::planned),
                                                     controlsRow(QStringLiteral("A1"), ProjectStatus::active)};
        const QList<dashboard::StatusGroup> groups =
            dashboard::rowsByStatus(dashboard::breakdownRows(rows, DashboardFeatureBreakdown::actions));
        // No row is in the defects period, and a status without rows gets no group: three groups,
        // not four.
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).status, ProjectStatus::planned);
        QCOMPARE(groups.at(1).status, ProjectStatus::active);
        // Grouping must keep the name order that breakdownRows() set up; the two calls are meant
        // to be used in this sequence.
        QCOMPARE(namesOf(groups.at(1).rows), (QStringList{"A1", "A2"}));
        QCOMPARE(groups.at(2).status, ProjectStatus::completed);
        QCOMPARE(dashboard::projectCount(1), QStringLiteral("1 project"));
        QCOMPARE(dashboard::projectCount(2), QStringLiteral("2 projects"));
        QVERIFY(dashboard::rowsByStatus({}).isEmpty());
    }

    void routes_data() {
        QTest::addColumn<DashboardFeatureBreakdown>("kind");
        QTest::addColumn<QString>("route");
        // Each kind picks a screen of the project, and the query says where the user came from and
        // which breakdown to return to. Snags and defects lead to the same snag list, so the type
        // in the query is all that separates those two routes.
        QTest::newRow("programme") << DashboardFeatureBreakdown::programme
                                   << "/projects/p-1/programme?from=dashboard-breakdown&type=programme";
        QTest::newRow("actions") << DashboardFeatureBreakdown::actions
                                 << "/projects/p-1/actions?from=dashboard-breakdown&type=actions";
        QTest::newRow("delay") << DashboardFeatureBreakdown::delay
                               << "/projects/p-1/delay-log?from=dashboard-breakdown&type=delay";
        QTest::newRow("site") << DashboardFeatureBreakdown::site
                              << "/projects/p-1/reports?from=dashboard-breakdown&type=site";
        QTest::newRow("snags") << DashboardFeatureBreakdown::snags
                               << "/projects/p-1/snag-list?from=dashboard-breakdown&type=snags";
        QTest::newRow("defects") << DashboardFeatureBreakdown::defects
                                 << "/projects/p-1/snag-list?from=dashboard-breakdown&type=defects";
    }
    void routes() {
        QFETCH(DashboardFeatureBreakdown, kind);
        QFETCH(QString, route);
        QCOMPARE(dashboard::featureRoute(QStringLiteral("p-1"), kind), route);
        QVERIFY(!dashboard::breakdownTitle(kind).isEmpty());
        // The four columns leave out the project name, which the dialog puts in front as a heading
        // of its own.
        QCOMPARE(dashboard::breakdownColumns(kind).size(), 4);
    }

    void retention_data() {
        // After the percentage come the four possible sums in their order of precedence: revised
        // sum, purchase order, tender, contract. The last three columns are the results expected
        // from them.
        QTest::addColumn<std::optional<double>>("percentage");
        QTest::addColumn<std::optional<double>>("revisedSum");
        QTest::addColumn<std::optional<double>>("purchaseOrder");
        QTest::addColumn<std::optional<double>>("tender");
        QTest::addColumn<std::optional<double>>("contract");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("agreed");
        QTest::addColumn<std::optional<double>>("owed");
        using D = std::optional<double>;
        // With just a contract value the fallback runs to its end: 200000 * 5 / 100 = 10000.
        QTest::newRow("5% of two hundred thousand")
            << D(5) << D() << D() << D() << D(200000) << "5%" << 200000.0 << D(10000);
        QTest::newRow("no percentage") << D() << D() << D() << D() << D(200000) << "Not set" << 200000.0 << D();
        // A zero percentage and a missing one both give no amount owed, not an amount of 0. The
        // label still keeps them apart, as "0%" and "Not set".
        QTest::newRow("zero percentage") << D(0) << D() << D() << D() << D(200000) << "0%" << 200000.0 << D();
        // A whole percentage is shown without decimals and a fractional one with two, so 5 reads
        // "5%" and 2.5 reads "2.50%". The amount is 1000 * 2.5 / 100 = 25.
        QTest::newRow("part percentage") << D(2.5) << D() << D() << D() << D(1000) << "2.50%" << 1000.0 << D(25);
        // Each sum is different, so the agreed value shows which was taken: 300000 is the revised
        // sum, and 5% of it is 15000.
        QTest::newRow("revised sum wins")
            << D(5) << D(300000) << D(100) << D(200) << D(400) << "5%" << 300000.0 << D(15000);
        // A revised sum of 0 counts as not given. The order value of 1000 is used, and 50 is owed.
        QTest::newRow("revised sum of 0: the order value")
            << D(5) << D(0) << D(1000) << D(2000) << D(4000) << "5%" << 1000.0 << D(50);
        QTest::newRow("then the tender sum") << D(5) << D() << D() << D(2000) << D(4000) << "5%" << 2000.0 << D(100);
        // With no sum at all the agreed value is a plain 0, while the amount owed is empty.
        // Callers must handle the two differently.
        QTest::newRow("no value") << D(5) << D() << D() << D() << D() << "5%" << 0.0 << D();
    }
    void retention() {
        QFETCH(std::optional<double>, percentage);
        QFETCH(std::optional<double>, revisedSum);
        QFETCH(std::optional<double>, purchaseOrder);
        QFETCH(std::optional<double>, tender);
        QFETCH(std::optional<double>, contract);
        QFETCH(QString, label);
        QFETCH(double, agreed);
        QFETCH(std::optional<double>, owed);
        DashboardFeatureProjectRow row = controlsRow(QStringLiteral("Mill"), ProjectStatus::defectsPeriod);
        row.project.retentionPercentage = percentage;
        row.project.purchaseOrderValue = purchaseOrder;
        row.project.originalTenderSum = tender;
        row.project.contractValue = contract;
        // The summary exists only for rows that have a revised sum, so the other rows also cover a
        // project without any variation summary. It has to be assigned before its field can be set
        // through the arrow.
        if (revisedSum) {
            row.variationSummary = VariationFinancialSummary{};
            row.variationSummary->revisedContractSum = *revisedSum;
        }
        QCOMPARE(dashboard::retentionLabel(row.project), label);
        QCOMPARE(dashboard::defectsFinalAgreedValue(row), agreed);
        // The optional amounts are compared with plain equality, without the tolerance QCOMPARE
        // gives to bare doubles. New rows should use sums whose result comes out exactly.
        QCOMPARE(dashboard::defectsRetentionOwed(row), owed);
    }

    void evidenceTypes() {
        QCOMPARE(project_records::completion_evidence::typeLabel(CompletionEvidenceType::letterOfIntent),
                 QStringLiteral("Letter of Intent (LOI)"));
        QCOMPARE(project_records::completion_evidence::typeLabel(CompletionEvidenceType::clientLetter),
                 QStringLiteral("Client / Contract Administrator Letter"));
        const QList<CompletionEvidenceType> offered = project_records::completion_evidence::offeredTypes();
        // The offered list is shorter than the set of types, so a new type has to be added to it
        // on purpose, and this count and the first and last entries then need a look.
        QCOMPARE(offered.size(), 7);
        QCOMPARE(offered.first(), CompletionEvidenceType::practicalCompletion);
        QCOMPARE(offered.last(), CompletionEvidenceType::other);
        for (const auto contractStage :
             {CompletionEvidenceType::letterOfIntent, CompletionEvidenceType::purchaseOrder,
              CompletionEvidenceType::preStartInstruction, CompletionEvidenceType::contractAward}) {
            // These four types belong to the contract stage and can't be picked as completion
            // evidence. They must keep a label all the same: being left out of the list doesn't
            // make a type unknown.
            QVERIFY(!offered.contains(contractStage));
            QVERIFY(!project_records::completion_evidence::typeLabel(contractStage).isEmpty());
        }
    }

    void pickerStart_data() {
        QTest::addColumn<std::optional<QDate>>("documentDate");
        QTest::addColumn<std::optional<QDate>>("forecast");
        QTest::addColumn<std::optional<QDate>>("proposed");
        QTest::addColumn<bool>("withProject");
        QTest::addColumn<QDate>("start");
        using O = std::optional<QDate>;
        // pickerStart() writes the same date out again as its "today" argument, so the two must be
        // changed together.
        const QDate today(2026, 6, 10);
        // The first date present wins, in the order document, forecast, proposed. All three are
        // set here and each is different, so a wrong order shows at once.
        QTest::newRow("document date first")
            << O(QDate(2026, 1, 2)) << O(QDate(2026, 2, 2)) << O(QDate(2026, 3, 2)) << true << QDate(2026, 1, 2);
        QTest::newRow("forecast hand-over")
            << O() << O(QDate(2026, 2, 2)) << O(QDate(2026, 3, 2)) << true << QDate(2026, 2, 2);
        QTest::newRow("proposed hand-over") << O() << O() << O(QDate(2026, 3, 2)) << true << QDate(2026, 3, 2);
        QTest::newRow("neither: today") << O() << O() << O() << true << today;
        QTest::newRow("no project: today") << O() << O() << O() << false << today;
    }
    void pickerStart() {
        QFETCH(std::optional<QDate>, documentDate);
        QFETCH(std::optional<QDate>, forecast);
        QFETCH(std::optional<QDate>, proposed);
        QFETCH(bool, withProject);
        QFETCH(QDate, start);
        Project project;
        project.forecastHandoverDate = forecast;
        project.proposedHandoverDate = proposed;
        // Today is passed in and not read from the clock, so the fallback rows give the same
        // result on any day. Without a project the two hand-over dates are not passed on at all.
        QCOMPARE(project_records::completion_evidence::pickerStartDate(
                     documentDate, withProject ? std::optional(project) : std::nullopt, QDate(2026, 6, 10)),
                 start);
    }

    void referenceAndPdf() {
        // The reference is trimmed before it is stored. One made of spaces becomes no reference,
        // not an empty text, and " PC-01 " is stored as "PC-01".
        QCOMPARE(project_records::completion_evidence::storedReference(QStringLiteral("   ")),
                 std::optional<QString>());
        QCOMPARE(project_records::completion_evidence::storedReference(QStringLiteral(" PC-01 ")),
                 std::optional<QString>("PC-01"));
        // The check reads the content, not a file name, and the marker must start at the first
        // byte. One space in front is enough to refuse the file, and so is empty content.
        QVERIFY(project_records::completion_evidence::isPdf("%PDF-1.7\n..."));
        QVERIFY(!project_records::completion_evidence::isPdf("PK\x03\x04"));
        QVERIFY(!project_records::completion_evidence::isPdf(" %PDF-1.7"));
        QVERIFY(!project_records::completion_evidence::isPdf(QByteArray()));
    }

    void closeOut_data() {
        QTest::addColumn<int>("outstanding");
        QTest::addColumn<int>("documents");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowed");
        // This row has a document and is still refused, so evidence doesn't make up for an open
        // defect. The wording also changes with the count: "1 defect still requires" but "3
        // defects still require".
        QTest::newRow("one snag") << 1 << 1
                                  << "1 defect still requires sign-off. Close them before completing the project."
                                  << false;
        // Both conditions fail here, and the text speaks of the defects: they are checked before
        // the evidence.
        QTest::newRow("three snags") << 3 << 0
                                     << "3 defects still require sign-off. Close them before completing the project."
                                     << false;
        QTest::newRow("no evidence") << 0 << 0 << "Add completion or handover evidence before completing the project."
                                     << false;
        QTest::newRow("one document")
            << 0 << 1
            << "Close-out checks passed. Saving will move the project to Completed with its evidence retained." << true;
    }
    void closeOut() {
        QFETCH(int, outstanding);
        QFETCH(int, documents);
        QFETCH(QString, text);
        QFETCH(bool, allowed);
        DefectsWorkflowState state;
        // The evidence rule belongs to this stage. Arranging a meeting, in datedStages(), may be
        // saved with no document at all.
        state.stage = DefectsWorkflowStage::completed;
        for (int i = 0; i < documents; ++i) {
            // The index goes into the path so that each document has a different one.
            state.handoverDocuments << controlsDocument(QStringLiteral("p/completion-evidence/%1-pc.pdf").arg(i));
        }
        const project_records::defects_stage::CloseOut panel =
            project_records::defects_stage::closeOut(state, outstanding);
        QCOMPARE(panel.text, text);
        QCOMPARE(panel.allowed, allowed);
        // The panel's text and the save rule must agree. Otherwise the user could read that the
        // checks passed and be refused, or the other way round.
        QCOMPARE(project_records::defects_stage::maySave(state, outstanding), allowed);
    }

    void datedStages_data() {
        QTest::addColumn<DefectsWorkflowStage>("stage");
        QTest::addColumn<std::optional<QDate>>("date");
        QTest::addColumn<bool>("maySave");
        QTest::addColumn<QString>("message");
        using O = std::optional<QDate>;
        // A scheduled stage can't be saved without its date. The message is left empty because
        // datedStages() doesn't read it for a row that can't be saved.
        QTest::newRow("meeting without date") << DefectsWorkflowStage::meetingScheduled << O() << false << "";
        // The date is written day first with two digits each, so 5 March 2026 becomes 05/03/2026.
        QTest::newRow("snagging with date") << DefectsWorkflowStage::snaggingArranged << O(QDate(2026, 3, 5)) << true
                                            << "Defects stage updated to Snagging arranged for 05/03/2026.";
        QTest::newRow("arrange meeting") << DefectsWorkflowStage::arrangeMeeting << O() << true
                                         << "Defects stage updated to Arrange meeting.";
    }
    void datedStages() {
        QFETCH(DefectsWorkflowStage, stage);
        QFETCH(std::optional<QDate>, date);
        QFETCH(bool, maySave);
        QFETCH(QString, message);
        DefectsWorkflowState state;
        state.stage = stage;
        state.scheduledDate = date;
        // No defects are outstanding, so the result depends on the stage and its date alone.
        QCOMPARE(project_records::defects_stage::maySave(state, 0), maySave);
        if (maySave) {
            QCOMPARE(project_records::defects_stage::storedMessage(state, QStringLiteral("Mill Lane")), message);
        }
    }

    void completedMessageAndUploads() {
        DefectsWorkflowState previous;
        previous.handoverDocuments << controlsDocument(QStringLiteral("p/completion-evidence/1-old.pdf"));
        // The new state starts as a copy of the old one, so the earlier document is in both and
        // must not be reported as new.
        DefectsWorkflowState result = previous;
        result.stage = DefectsWorkflowStage::completed;
        result.handoverDocuments << controlsDocument(QStringLiteral("p/completion-evidence/2-new.pdf"));
        QCOMPARE(project_records::defects_stage::newUploads(previous, result),
                 QStringList{"p/completion-evidence/2-new.pdf"});
        // With the arguments swapped, a document has gone and none was added. A removal is not an
        // upload, so the list is empty.
        QVERIFY(project_records::defects_stage::newUploads(result, previous).isEmpty());
        // Completion has a message of its own, which names the project; the dated stages above
        // leave the name out.
        QCOMPARE(project_records::defects_stage::storedMessage(result, QStringLiteral("Mill Lane")),
                 QStringLiteral("Mill Lane completed and removed from the Defects section."));
    }
};

} // namespace

// The moc file is included below because the Q_OBJECT class is defined in this source file.
// Without it the class would have no meta-object code and the test would not link.
PELLORIN_TEST_GUILESS_MAIN(TestProjectControls)
#include "test_project_controls.moc"
