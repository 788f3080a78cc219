// The commercial labour plan kept in step with the operational plan: baseline ends frozen once,
// plans copied once per role and statement, the allowance statement, extension proposals and their
// reviews, the extension-week test and the rebase of the operational plan onto new programme weeks.

#include "features/labour/domain/labour_commercial_plan.h"

#include "labour_fixtures.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;
using namespace pellorin::testing;

namespace {

// Exercises the commercial labour plan on models built in memory and compares weeks and proposals
// as short strings. The flow starts with ensureCommercialLabourPlan, which freezes the baseline
// end of a statement and gives a commercial plan to each role that has none. Operational weeks
// after that end then show up as extension proposals until reviewLabourExtension records their
// fingerprint. rebaseLabourPlanningWeeks moves the operational weeks onto a new programme and
// leaves the commercial ones alone. The proposal tests start from planWithBaseline, the rebase
// tests take their weeks from planWeek.
const QDate planBaselineEnd(2025, 6, 2); // a Monday
const QString planMain = QStringLiteral("main-works");
const QString planLoi = QStringLiteral("loi-works");

// "week=quantity:days" of every week of the map, in map order.
QStringList planWeeks(const LabourWeekMap &weeks) {
    QStringList out;
    // Insertion order shows in the result: weeks inserted as 26 May then 19 May come out in that
    // order, so an expected list is not simply sorted by date.
    for (const LabourWeekPlan &plan : weeks) {
        out.append(labourWeekKey(plan.weekStart) + u'=' + plan.fingerprint());
    }
    return out;
}

// One string per proposal, in the order the call returned them, so a comparison also checks the
// sorting. An example is "2025-06-09 Joiner=2:1,2,3,4,5"; a week without days ends at the colon.
QStringList planProposals(const QList<LabourExtensionProposal> &proposals) {
    QStringList out;
    for (const LabourExtensionProposal &proposal : proposals) {
        out.append(labourWeekKey(proposal.week.weekStart) + u' ' + proposal.role.name + u'=' + proposal.fingerprint());
    }
    return out;
}

// A model whose main works baseline ends on 2 June 2025, with a joiner planned to the end.
ProjectLabourModel planWithBaseline() {
    ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
    LabourRolePlan joiner = labourRole(QStringLiteral("joiner"), QStringLiteral("Joiner"));
    joiner.weeks.insert(labourWeek(QDate(2025, 5, 26), 2));
    joiner.weeks.insert(labourWeek(planBaselineEnd, 2));
    // The labourer has no weeks here, so a test can give this role a later week against an empty
    // commercial plan.
    model.roles = {joiner, labourRole(QStringLiteral("labourer"), QStringLiteral("Labourer"))};
    // Copies the joiner's weeks of 26 May and 2 June into the commercial plan and freezes the end
    // at 2025-06-02. It has to follow the assignment of the roles, because the end comes from
    // their weeks.
    ensureCommercialLabourPlan(model, planMain);
    return model;
}

// Week n (1-based) of a ten-week programme starting Monday 6 January 2025.
QDate planWeek(int n) { return QDate(2025, 1, 6).addDays(7 * (n - 1)); }

// Programme calendar handed to the rebase. It ignores the date, so each new week works Monday to
// Friday.
QList<int> planFiveDays(const QDate &) { return {1, 2, 3, 4, 5}; }

// Holds no fields: the slots share only the constants and helpers above, and none depends on
// another having run.
class TestLabourCommercialPlan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without weeks there is no date to freeze, yet ensuring the plan still changes the model: it
    // sets the allowance statement and gives each role an empty commercial plan.
    void emptyModel() {
        ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
        QVERIFY(!freezeCommercialBaselineEnd(model, planMain));
        QVERIFY(model.commercialBaselineEnds.isEmpty());

        QVERIFY(ensureCommercialLabourPlan(model, planMain));
        QCOMPARE(model.commercialAllowanceStatementId, std::optional<QString>(planMain));
        QVERIFY(model.commercialBaselineEnds.isEmpty());
        for (const LabourRolePlan &role : model.roles) {
            // Checked apart from the value, since value() alone would also give an empty map for a
            // statement that has no entry.
            QVERIFY(role.commercialWeeks.contains(planMain));
            QVERIFY(role.commercialWeeks.value(planMain).isEmpty());
        }
        // The second call finds the allowance statement and the role plans in place and reports no
        // change, although there is still no baseline end.
        QVERIFY(!ensureCommercialLabourPlan(model, planMain));
    }

    // Each row lists statements in the order they are ensured. The first one takes the allowance;
    // after that, main works displaces the letter of intent, but neither the letter of intent nor
    // another stage displaces what is there.
    void allowanceStatement_data() {
        QTest::addColumn<QStringList>("ensured");
        QTest::addColumn<QString>("allowance");
        QTest::newRow("first statement ensured") << QStringList{planLoi} << planLoi;
        QTest::newRow("main works takes over from the letter of intent") << QStringList{planLoi, planMain} << planMain;
        QTest::newRow("letter of intent again leaves main works")
            << QStringList{planLoi, planMain, planLoi} << planMain;
        QTest::newRow("another statement never takes over") << QStringList{planLoi, "stage-2"} << planLoi;
        QTest::newRow("main works stays before the letter of intent") << QStringList{planMain, planLoi} << planMain;
    }
    void allowanceStatement() {
        QFETCH(QStringList, ensured);
        QFETCH(QString, allowance);
        ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
        for (const QString &statement : ensured) {
            ensureCommercialLabourPlan(model, statement);
        }
        QCOMPARE(model.commercialAllowanceStatementId, std::optional<QString>(allowance));
    }

    void planCopiedOnceUpToTheBaselineEnd() {
        ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
        model.planningWeeks = {QDate(2025, 5, 19), QDate(2025, 5, 26)};
        LabourRolePlan joiner = labourRole(QStringLiteral("joiner"), QStringLiteral("Joiner"));
        joiner.weeks.insert(labourWeek(QDate(2025, 5, 26), 2, {1, 2, 6}));
        // A week of 0 operatives is copied like the others, and the copy keeps the insertion
        // order, 26 May before 19 May.
        joiner.weeks.insert(labourWeek(QDate(2025, 5, 19), 0));
        LabourRolePlan priced = labourRole(QStringLiteral("priced"), QStringLiteral("Priced"));
        LabourWeekMap pricedWeeks;
        pricedWeeks.insert(labourWeek(planBaselineEnd, 0)); // a week of 0 still sets the end
        priced.commercialWeeks.insert(planMain, pricedWeeks);
        priced.weeks.insert(labourWeek(QDate(2025, 7, 7), 5)); // not read: the role has a plan
        model.roles = {joiner, priced};

        QVERIFY(ensureCommercialLabourPlan(model, planMain));
        // The joiner and the planning weeks reach 26 May, the priced role's own commercial plan
        // reaches 2 June. The latest of them becomes the end.
        QCOMPARE(model.commercialBaselineEnds.value(planMain), QStringLiteral("2025-06-02"));
        QCOMPARE(planWeeks(model.roles.at(0).commercialWeeks.value(planMain)),
                 (QStringList{"2025-05-26=2:1,2,6", "2025-05-19=0:1,2,3,4,5"}));
        QCOMPARE(planWeeks(model.roles.at(1).commercialWeeks.value(planMain)), QStringList{"2025-06-02=0:1,2,3,4,5"});

        // The copy is the role's own: later operational changes and a second ensure leave it.
        model.roles[0].weeks.insert(labourWeek(QDate(2025, 5, 26), 7));
        // Lies past the frozen end of 2 June; ensuring the plan again must neither copy it nor
        // move the end.
        model.roles[0].weeks.insert(labourWeek(QDate(2025, 6, 9), 3));
        QVERIFY(!ensureCommercialLabourPlan(model, planMain));
        QCOMPARE(planWeeks(model.roles.at(0).commercialWeeks.value(planMain)),
                 (QStringList{"2025-05-26=2:1,2,6", "2025-05-19=0:1,2,3,4,5"}));

        // Weeks after the end stay out of a later role's copy; a frozen end never moves.
        LabourRolePlan late = labourRole(QStringLiteral("late"), QStringLiteral("Late"));
        late.weeks.insert(labourWeek(planBaselineEnd, 1));
        late.weeks.insert(labourWeek(QDate(2025, 6, 9), 4));
        model.roles.append(late);
        // True this time because the appended role still lacks a commercial plan.
        QVERIFY(ensureCommercialLabourPlan(model, planMain));
        QCOMPARE(planWeeks(model.roles.at(2).commercialWeeks.value(planMain)), QStringList{"2025-06-02=1:1,2,3,4,5"});
        QVERIFY(!freezeCommercialBaselineEnd(model, planMain));
        QCOMPARE(model.commercialBaselineEnds.value(planMain), QStringLiteral("2025-06-02"));
    }

    void proposalReviewedAndRevised() {
        ProjectLabourModel model = planWithBaseline();
        QCOMPARE(model.commercialBaselineEnds.value(planMain), QStringLiteral("2025-06-02"));
        // Both joiner weeks lie on or before the baseline end, so there is nothing to propose yet.
        QVERIFY(labourExtensionProposals(model, planMain).isEmpty());

        model.roles[0].weeks.insert(labourWeek(QDate(2025, 6, 9), 2));
        QList<LabourExtensionProposal> proposals = labourExtensionProposals(model, planMain);
        QCOMPARE(planProposals(proposals), QStringList{"2025-06-09 Joiner=2:1,2,3,4,5"});
        // The key joins the statement, the role id and the Monday with bars. It carries the id
        // joiner, not the name Joiner, so a new role name leaves the key as it is.
        QCOMPARE(proposals.first().reviewKey(planMain), QStringLiteral("main-works|joiner|2025-06-09"));
        // Another statement without a baseline end has none.
        QVERIFY(labourExtensionProposals(model, planLoi).isEmpty());

        // A reviewed proposal stays hidden only while its fingerprint equals the one stored under
        // its key.
        reviewLabourExtension(model, planMain, proposals.first());
        QCOMPARE(model.extensionReviews.value("main-works|joiner|2025-06-09"), QStringLiteral("2:1,2,3,4,5"));
        QVERIFY(labourExtensionProposals(model, planMain).isEmpty());

        // Going from 2 to 3 operatives changes the fingerprint, so the stored review no longer
        // matches and the proposal returns.
        model.roles[0].weeks.insert(labourWeek(QDate(2025, 6, 9), 3));
        QCOMPARE(planProposals(labourExtensionProposals(model, planMain)),
                 QStringList{"2025-06-09 Joiner=3:1,2,3,4,5"});
    }

    void acceptedExtensionWeeks() {
        ProjectLabourModel model = planWithBaseline();
        LabourWeekMap accepted;
        accepted.insert(labourWeek(QDate(2025, 6, 9), 2));
        accepted.insert(labourWeek(QDate(2025, 6, 16), 1));
        model.roles[0].commercialExtensionWeeks.insert(planMain, accepted);
        model.roles[0].weeks.insert(labourWeek(QDate(2025, 6, 9), 2));
        // The proposal is put together by hand from the role and its week. The operational week
        // has to be inserted first, since the reviewed fingerprint is that of the week read here.
        reviewLabourExtension(model, planMain, {model.roles[0], model.roles[0].week(QDate(2025, 6, 9))});
        // 9 June: staffed and reviewed as it is, so none; 16 June: accepted but with no operational
        // labour any more, so a proposal of 0.
        QCOMPARE(planProposals(labourExtensionProposals(model, planMain)),
                 QStringList{"2025-06-16 Joiner=0:1,2,3,4,5"});

        // An operational week of 0 that was never accepted is no proposal.
        model.roles[1].weeks.insert(labourWeek(QDate(2025, 6, 23), 0));
        // The one left is the joiner's 16 June. The labourer's 0 on 23 June adds nothing, whereas
        // the joiner's 0 counts because 1 operative had been accepted for that week.
        QCOMPARE(labourExtensionProposals(model, planMain).size(), 1);
    }

    void proposalsByWeekThenRoleName() {
        ProjectLabourModel model = planWithBaseline();
        LabourRolePlan bricklayer = labourRole(QStringLiteral("brick"), QStringLiteral("Bricklayer"));
        model.roles.append(bricklayer);
        // Runs before the bricklayer gets any weeks, so its commercial plan is empty and the 9
        // operatives added on 2 June are not copied into it.
        ensureCommercialLabourPlan(model, planMain);
        model.roles[0].weeks.insert(labourWeek(QDate(2025, 6, 16), 1));
        // A week with an operative but no working days is still proposed; its fingerprint is just
        // "1:".
        model.roles[0].weeks.insert(labourWeek(QDate(2025, 6, 9), 1, {}));
        model.roles[1].weeks.insert(labourWeek(QDate(2025, 6, 9), 4, {6, 7}));
        model.roles[2].weeks.insert(labourWeek(QDate(2025, 6, 16), 2));
        model.roles[2].weeks.insert(labourWeek(planBaselineEnd, 9)); // the end's own week is no extension
        // The model holds Joiner, Labourer, Bricklayer in that order. Proposals are sorted by week
        // and then by name, so Bricklayer comes ahead of Joiner on 16 June.
        QCOMPARE(planProposals(labourExtensionProposals(model, planMain)), (QStringList{
                                                                               "2025-06-09 Joiner=1:",
                                                                               "2025-06-09 Labourer=4:6,7",
                                                                               "2025-06-16 Bricklayer=2:1,2,3,4,5",
                                                                               "2025-06-16 Joiner=1:1,2,3,4,5",
                                                                           }));
    }

    // A date is judged by the week it falls in, which has to start after the week of the baseline
    // end. Sunday 8 June still belongs to the week of Monday 2 June, so the first extension day is
    // 9 June.
    void extensionWeekTest_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("extension");
        QTest::newRow("the week before the end") << planMain << QDate(2025, 5, 30) << false;
        QTest::newRow("the end's own Monday") << planMain << planBaselineEnd << false;
        QTest::newRow("the end's own Sunday") << planMain << QDate(2025, 6, 8) << false;
        QTest::newRow("the Monday after") << planMain << QDate(2025, 6, 9) << true;
        QTest::newRow("a year later") << planMain << QDate(2026, 6, 1) << true;
        // No end has been frozen for this statement, so even a date a year later is no extension.
        QTest::newRow("statement without an end") << planLoi << QDate(2026, 6, 1) << false;
    }
    void extensionWeekTest() {
        QFETCH(QString, statement);
        QFETCH(QDate, date);
        QFETCH(bool, extension);
        QCOMPARE(isLabourExtensionWeek(planWithBaseline(), statement, date), extension);
    }

    void rebaseMovesThePlanTwoWeeksLater() {
        ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
        LabourRolePlan joiner = labourRole(QStringLiteral("joiner"), QStringLiteral("Joiner"));
        for (int n = 1; n <= 10; ++n) {
            // Week n holds n operatives, so each quantity in the result tells which old week it
            // came from.
            joiner.weeks.insert(labourWeek(planWeek(n), n));
            model.planningWeeks.append(planWeek(n));
        }
        joiner.weeks.insert(labourWeek(QDate(2024, 12, 2), 1)); // outside the old weeks: kept
        LabourWeekMap priced;
        priced.insert(labourWeek(planWeek(1), 1));
        joiner.commercialWeeks.insert(planMain, priced);
        LabourRolePlan site = labourRole(QStringLiteral("site"), QStringLiteral("Site Manager"));
        // Week 9 is in both programmes and also stands at the position that week 11 takes over, so
        // this one week ends up in two places.
        site.weeks.insert(labourWeek(planWeek(9), 1));
        model.roles = {joiner, site};
        // Counted twice in date order, week 4 would push week 8 into ninth place, and week 11
        // would then get 8 operatives instead of 9.
        model.planningWeeks.append(planWeek(4)); // a repeat counts once

        QList<QDate> newWeeks;
        for (int n = 12; n >= 3; --n) {
            // These are Wednesdays, from week 12 back to week 3. The rebase takes each one to its
            // Monday and sorts them, as the stored planning weeks show below.
            newWeeks.append(planWeek(n).addDays(2)); // any day of the week, in any order
        }
        QVERIFY(rebaseLabourPlanningWeeks(model, newWeeks, planFiveDays));

        // The December week was inserted last but stands first here: a rebased plan comes out in
        // date order.
        QStringList expected{"2024-12-02=1:1,2,3,4,5"};
        // Weeks 3 to 10 are in both programmes and keep their own quantities.
        for (int n = 3; n <= 10; ++n) {
            expected.append(labourWeekKey(planWeek(n)) + QStringLiteral("=%1:1,2,3,4,5").arg(n));
        }
        // Weeks new to the programme are matched by position: week 11 is the ninth new week and
        // takes the ninth old one, with 9 operatives, and week 12 takes the tenth. Old weeks 1 and
        // 2 are not in the new programme and drop out.
        expected.append(labourWeekKey(planWeek(11)) + QStringLiteral("=9:1,2,3,4,5"));
        expected.append(labourWeekKey(planWeek(12)) + QStringLiteral("=10:1,2,3,4,5"));
        QCOMPARE(planWeeks(model.roles.at(0).weeks), expected);
        // Week 9 keeps its own; week 11 takes old week 9's place.
        QCOMPARE(planWeeks(model.roles.at(1).weeks), (QStringList{labourWeekKey(planWeek(9)) + "=1:1,2,3,4,5",
                                                                  labourWeekKey(planWeek(11)) + "=1:1,2,3,4,5"}));
        QCOMPARE(model.planningWeeks.size(), 10);
        QCOMPARE(model.planningWeeks.first(), planWeek(3));
        QCOMPARE(model.planningWeeks.last(), planWeek(12));
        // The commercial plan is untouched and now anchored.
        QCOMPARE(planWeeks(model.roles.at(0).commercialWeeks.value(planMain)), QStringList{"2025-01-06=1:1,2,3,4,5"});
        // The end is old week 10, 2025-03-10, even though the priced plan holds week 1 only. It
        // has to be frozen from the old planning before the weeks move; taken afterwards, the last
        // week would be week 12, 2025-03-24.
        QCOMPARE(model.commercialBaselineEnds.value(planMain), labourWeekKey(planWeek(10)));
    }

    // The weeks are the same in both rows. What counts as a change in the second is storing
    // planning weeks that the model did not hold yet.
    void rebaseOfUnchangedWeeks_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("changed");
        QTest::newRow("planning weeks stored") << true << false;
        QTest::newRow("weeks only in the plan") << false << true;
    }
    void rebaseOfUnchangedWeeks() {
        QFETCH(bool, stored);
        QFETCH(bool, changed);
        ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
        // Monday and Saturday would betray a pass through the empty calendar, because Monday would
        // be lost.
        model.roles[1].weeks.insert(labourWeek(planWeek(2), 2, {1, 6}));
        model.roles[2].weeks.insert(labourWeek(planWeek(1), 1));
        if (stored) {
            model.planningWeeks = {planWeek(1), planWeek(2)};
        }
        const QList<LabourRolePlan> roles = model.roles;
        // A calendar that would change the days: unchanged weeks never reach it.
        const auto noDays = [](const QDate &) { return QList<int>{}; };
        // The dates name week 2 and, by its Sunday, week 1. Brought to their Mondays and sorted,
        // they equal the old weeks.
        QCOMPARE(rebaseLabourPlanningWeeks(model, {planWeek(2), planWeek(1).addDays(6)}, noDays), changed);
        QCOMPARE(model.planningWeeks, (QList<QDate>{planWeek(1), planWeek(2)}));
        QCOMPARE(planWeeks(model.roles.at(1).weeks), planWeeks(roles.at(1).weeks));
        QCOMPARE(planWeeks(model.roles.at(2).weeks), planWeeks(roles.at(2).weeks));
        // An empty list of new weeks reports no change, even with weeks planned.
        QVERIFY(!rebaseLabourPlanningWeeks(model, {}, noDays));
    }

    // Days are numbered from 1 for Monday to 7 for Sunday. The programme decides which weekdays
    // are worked, while a planned weekend day stays even where the programme rests.
    void rebaseWorkingDays_data() {
        QTest::addColumn<QList<int>>("planned");
        QTest::addColumn<QList<int>>("programme");
        QTest::addColumn<QList<int>>("result");
        // Friday goes because the programme does not work it; Saturday is not in the programme
        // either, but stays as a weekend day.
        QTest::newRow("Monday to Saturday onto Monday to Thursday keeps Saturday")
            << QList<int>{1, 2, 3, 4, 5, 6} << QList<int>{1, 2, 3, 4} << QList<int>{1, 2, 3, 4, 6};
        // Friday is the one planned day and is not worked, so the week takes Monday to Thursday
        // instead of ending up without days.
        QTest::newRow("only a dropped day left: the programme's days")
            << QList<int>{5} << QList<int>{1, 2, 3, 4} << QList<int>{1, 2, 3, 4};
        QTest::newRow("Sunday kept though the programme rests") << QList<int>{3, 7} << QList<int>{} << QList<int>{7};
        QTest::newRow("no days and a closed week") << QList<int>{} << QList<int>{} << QList<int>{};
    }
    void rebaseWorkingDays() {
        QFETCH(QList<int>, planned);
        QFETCH(QList<int>, programme);
        QFETCH(QList<int>, result);
        ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p"));
        model.roles[0].weeks.insert(labourWeek(planWeek(1), 2, planned));
        model.planningWeeks = {planWeek(1)};
        // Weeks 1 and 2 each stand first in their programme, so the plan moves from one to the
        // other. The calendar gives the row's programme days whatever date it is asked for.
        QVERIFY(rebaseLabourPlanningWeeks(model, {planWeek(2)}, [&](const QDate &) { return programme; }));
        // One week is left: the plan is moved, not copied, and old week 1 is gone.
        QCOMPARE(model.roles.at(0).weeks.size(), 1);
        const LabourWeekPlan moved = model.roles.at(0).weeks.plans().first();
        QCOMPARE(moved.weekStart, planWeek(2));
        QCOMPARE(moved.quantity, 2);
        QCOMPARE(moved.workingDays, result);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourCommercialPlan)
#include "test_labour_commercial_plan.moc"
