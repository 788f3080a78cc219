// Labour budgets, the weekly cost position of a role and the forecast lines of a statement, against
// a fixed current date (Wednesday 13 March 2024, so the current week starts Monday 11 March).

#include "model/labour/domain/labour_forecast.h"

#include "labour_fixtures.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

using ForecastHoursAtRate = QList<QPair<double, double>>;

namespace {

// Pins the arithmetic of labour budgets, weekly status, forecast lines and allowances to fixed
// dates. A role holds operational weeks, commercial weeks per statement and extension weeks laid
// over those. Budgets read the commercial weeks and fall back on the operational ones when the
// statement has no commercial plan. The weekly position sets that budget against booked entries,
// while the forecast combines the overlaid plan with overrides and what the current week has
// already spent. Forecast lines are compared as text, so one comparison covers their figures and
// their order.
const QDate forecastToday(2024, 3, 13);
// Has to stay the Monday of the week that holds forecastToday, since the status rows count their
// week offsets from it.
const QDate forecastCurrent(2024, 3, 11);
const QString forecastMain = QStringLiteral("main");

QString forecastDescribe(const LabourForecastLine &line) {
    return QStringLiteral("%1 %2 x%3 %4h @%5 = %6%7")
        .arg(labourWeekKey(line.weekStart), line.tradeName)
        .arg(line.quantity)
        .arg(line.hours)
        .arg(line.hourlyRate)
        .arg(line.cost, 0, 'f', 2)
        .arg(line.isOverride ? QStringLiteral(" override") : QString());
}

QStringList forecastDescribeAll(const QList<LabourForecastLine> &lines) {
    QStringList out;
    for (const LabourForecastLine &line : lines) {
        out.append(forecastDescribe(line));
    }
    return out;
}

class TestLabourForecast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void budgetsAndDays() {
        LabourRolePlan role = labourRole("r", "Joiner");
        // Days count once per operative: 2 x 5 here and 1 x 5 in the next week make 15, of which 2
        // x 2 fall on a weekend.
        role.weeks.insert(labourWeek(QDate(2024, 3, 4), 2, {1, 2, 3, 6, 7}));
        role.weeks.insert(labourWeek(QDate(2024, 3, 11), 1));
        // Without a costing: 8 hours a day at rate 0.
        QCOMPARE(role.commercialOperativeDays(forecastMain), 15);
        QCOMPARE(role.commercialWeekendDays(forecastMain), 4);
        QCOMPARE(role.totalHours(forecastMain), 120.0);
        QCOMPARE(role.budget(forecastMain), 0.0);
        QCOMPARE(role.totalOperativeDays(), 15);
        QCOMPARE(role.totalWeekendOperativeDays(), 4);

        // An empty commercial plan is a plan: no days, even with operational weeks.
        role.commercialWeeks.insert(forecastMain, LabourWeekMap());
        QCOMPARE(role.commercialOperativeDays(forecastMain), 0);
        // A statement without a commercial plan falls back on the operational weeks, so the total
        // is 15 again.
        QCOMPARE(role.commercialOperativeDays(QStringLiteral("other")), 15);

        // The budget is rounded once over the plan, the week budgets each on their own.
        LabourRolePlan thin = labourRole("t", "Thin", forecastMain, 0.3333, 8);
        // Each week is 1 day x 8 hours x 0.3333 = 2.6664, or 2.67 on its own. The whole plan is
        // 7.9992 and rounds to 8.00, whereas adding three rounded weeks would give 8.01.
        LabourWeekMap plan;
        for (int week = 0; week < 3; ++week) {
            plan.insert(labourWeek(QDate(2024, 3, 4).addDays(7 * week), 1, {1}));
        }
        thin.commercialWeeks.insert(forecastMain, plan);
        QCOMPARE(thin.budget(forecastMain), 8.0);
        // 6 March is a Wednesday and finds the week of Monday 4 March. A date outside the planned
        // weeks gives 0.
        QCOMPARE(thin.weekBudget(forecastMain, QDate(2024, 3, 6)), 2.67);
        QCOMPARE(thin.weekBudget(forecastMain, QDate(2024, 4, 1)), 0.0);
    }

    void extensionWeeksOverlayTheCommercialPlan() {
        LabourRolePlan role = labourRole("r", "Joiner");
        LabourWeekMap commercial;
        commercial.insert(labourWeek(QDate(2024, 3, 4), 1));
        commercial.insert(labourWeek(QDate(2024, 3, 11), 1));
        role.commercialWeeks.insert(forecastMain, commercial);
        LabourWeekMap extension;
        extension.insert(labourWeek(QDate(2024, 3, 25), 4));
        // This week is in the commercial plan as well. The overlay replaces its quantity, giving
        // 3, and does not add the two up to 4.
        extension.insert(labourWeek(QDate(2024, 3, 11), 3));
        role.commercialExtensionWeeks.insert(forecastMain, extension);

        const LabourWeekMap forecast = role.forecastPlan(forecastMain);
        QList<QString> order;
        for (const LabourWeekPlan &week : forecast) {
            order.append(labourWeekKey(week.weekStart) + u'=' + QString::number(week.quantity));
        }
        // In date order, although the extension weeks were inserted as 25 March and then 11 March.
        QCOMPARE(order, (QList<QString>{"2024-03-04=1", "2024-03-11=3", "2024-03-25=4"}));
        QCOMPARE(role.forecastWeek(forecastMain, QDate(2024, 3, 27)).quantity, 4);
        // The commercial plan has no week of 25 March, and a missing week reads as a quantity of
        // 0.
        QCOMPARE(role.commercialWeek(forecastMain, QDate(2024, 3, 27)).quantity, 0);
        // Extension weeks never count towards the priced plan.
        QCOMPARE(role.commercialOperativeDays(forecastMain), 10);
        QCOMPARE(role.commercialPlan(forecastMain).size(), 2);
    }

    // The offset counts weeks from the current one. A past week is compared to the penny, the
    // current week is only told apart as above the budget or not, and a future week ignores what
    // is booked.
    void weeklyStatus_data() {
        QTest::addColumn<int>("weekOffset");
        QTest::addColumn<ForecastHoursAtRate>("entries");
        QTest::addColumn<bool>("otherRole");
        QTest::addColumn<QString>("status");
        // Budget of every week: 1 operative x 5 days x 8 hours x 20 = 800.00.
        QTest::newRow("past week to the penny") << -1 << ForecastHoursAtRate{{40, 20}} << false << "On budget";
        // 40 x 20 + 1 x 0.01 = 800.01 against 800.00; the next row comes to 39 x 20 + 1 x 19.99 =
        // 799.99.
        QTest::newRow("one penny over") << -1 << ForecastHoursAtRate{{40, 20}, {1, 0.01}} << false << "Over budget";
        QTest::newRow("one penny under") << -1 << ForecastHoursAtRate{{39, 20}, {1, 19.99}} << false << "Under budget";
        QTest::newRow("entries of another role") << -1 << ForecastHoursAtRate{{40, 20}} << true << "Awaiting actuals";
        QTest::newRow("no entries") << -2 << ForecastHoursAtRate{} << false << "Awaiting actuals";
        // The first entry alone costs 1,800.00, more than the budget, but a single entry without
        // hours makes the whole week incomplete.
        QTest::newRow("zero hours beats over budget")
            << -1 << ForecastHoursAtRate{{90, 20}, {0, 20}} << false << "Actuals incomplete";
        QTest::newRow("zero rate") << -1 << ForecastHoursAtRate{{10, 0}} << false << "Actuals incomplete";
        QTest::newRow("current week below") << 0 << ForecastHoursAtRate{{8, 20}} << false << "Budget remaining";
        // Spending the full 800.00 in a week still running is not yet "On budget"; the status
        // changes only above it, as with 41 x 20 = 820.00.
        QTest::newRow("current week exactly") << 0 << ForecastHoursAtRate{{40, 20}} << false << "Budget remaining";
        QTest::newRow("current week above") << 0 << ForecastHoursAtRate{{41, 20}} << false << "Over budget";
        // 4,000.00 booked against 800.00 makes no difference in a week that has not begun.
        QTest::newRow("future week") << 1 << ForecastHoursAtRate{{200, 20}} << false << "Future budget";
    }
    void weeklyStatus() {
        QFETCH(int, weekOffset);
        QFETCH(ForecastHoursAtRate, entries);
        QFETCH(bool, otherRole);
        QFETCH(QString, status);
        const QDate week = forecastCurrent.addDays(7 * weekOffset);
        ProjectLabourModel model = ProjectLabourModel::blank("p");
        LabourRolePlan role = labourRole("joiner", "Joiner", forecastMain, 20);
        role.weeks.insert(labourWeek(week, 1));
        // Both roles are named Joiner, so only the role id can tell their entries apart.
        model.roles = {role, labourRole("other", "Joiner")};
        for (const auto &[hours, rate] : entries) {
            // Booked by role id: an entry of the other role never counts, though its trade matches.
            model.actualEntries.append(labourEntry(forecastMain, week.addDays(2), "Joiner", hours, rate,
                                                   otherRole ? QStringLiteral("other") : QStringLiteral("joiner")));
        }
        // Entries of another statement or week never count.
        model.actualEntries.append(labourEntry("loi", week, "Joiner", 500, 20, QStringLiteral("joiner")));
        // Without a role id this entry would match by trade; only its date, a week later, keeps
        // its 10,000.00 out.
        model.actualEntries.append(labourEntry(forecastMain, week.addDays(7), "Joiner", 500, 20));

        // The date passed is the Friday, while the entries are booked on the Wednesday: both stand
        // for the week of the same Monday.
        const LabourWeeklyCostPosition position =
            labourWeeklyCostPosition(model, model.roles.first(), forecastMain, week.addDays(4), forecastToday);
        QCOMPARE(position.budget, 800.0);
        QCOMPARE(position.status(), status);
    }

    // A role id on the entry settles the matter either way: "j" belongs though its trade is
    // Plumber, "x" does not though its trade is Joiner. Only an entry without an id is matched by
    // trade.
    void entriesBelongByRoleIdOrTrade() {
        const LabourRolePlan joiner = labourRole("j", "Joiner");
        QVERIFY(labourEntryBelongsToRole(labourEntry("", forecastCurrent, "Agency joiner", 1, 1), joiner));
        QVERIFY(
            labourEntryBelongsToRole(labourEntry("", forecastCurrent, "Plumber", 1, 1, QStringLiteral("j")), joiner));
        QVERIFY(
            !labourEntryBelongsToRole(labourEntry("", forecastCurrent, "Joiner", 1, 1, QStringLiteral("x")), joiner));
    }

    void forecastLines() {
        const QDate past(2024, 3, 4);
        const QDate next(2024, 3, 18);
        const QDate later(2024, 3, 25);
        ProjectLabourModel model = ProjectLabourModel::blank("p");
        LabourRolePlan joiner = labourRole("joiner", "Joiner", forecastMain, 20);
        LabourWeekMap joinerPlan;
        joinerPlan.insert(labourWeek(past, 2));
        joinerPlan.insert(labourWeek(forecastCurrent, 2));
        joinerPlan.insert(labourWeek(next, 2));
        // The override for the same role and week takes the place of this planned 0, so 25 March
        // shows one joiner line.
        joinerPlan.insert(labourWeek(later, 0));
        joiner.commercialWeeks.insert(forecastMain, joinerPlan);
        LabourWeekMap joinerExtension;
        // Replaces the 2 operatives of the current week by 3: 3 x 40 = 120 hours, less the 45
        // booked, leaves 75.
        joinerExtension.insert(labourWeek(forecastCurrent, 3));
        joiner.commercialExtensionWeeks.insert(forecastMain, joinerExtension);
        LabourRolePlan labourer = labourRole("labourer", "Labourer", forecastMain, 15, 7.5);
        // A current week without an extension gives no line, so this role first appears on 18
        // March.
        labourer.weeks.insert(labourWeek(forecastCurrent, 1));
        labourer.weeks.insert(labourWeek(next, 1, {1, 2, 3}));
        model.roles = {labourer, joiner};
        model.actualEntries = {labourEntry(forecastMain, forecastCurrent, "Joiner", 45, 20),
                               labourEntry("loi", forecastCurrent, "Joiner", 100, 20)};
        // An override with the id of a role replaces that role's line for the week, even with a
        // quantity of 0. One whose id matches no role, such as "gone", keeps a line of its own and
        // still carries the id. Hours are per operative: 2 x 37.5 at 30 make 2,250.00.
        model.forecastOverrides = {
            labourOverride(forecastMain, later, "Joiner", 0, 40, 20, QStringLiteral("joiner")),
            labourOverride(forecastMain, next, "Scaffolder", 2, 37.5, 30, QStringLiteral("gone")),
            labourOverride(forecastMain, past, "Roofer", 1, 40, 30),
            labourOverride(forecastMain, QDate(2024, 4, 1), "Roofer", 1, 40, 30),
            labourOverride("loi", next, "Joiner", 9, 40, 20, QStringLiteral("joiner")),
            // No role at all: each stands on its own under its trade, even the trade of a role.
            labourOverride(forecastMain, later, "Bricklayer", 2, 40, 25),
            labourOverride(forecastMain, next, "Joiner", 1, 10, 20),
            // 7.5 h at 18.33 is 137.475: half a penny rounds up.
            labourOverride(forecastMain, later, "Plasterer", 1, 7.5, 18.33),
        };

        const QList<LabourForecastLine> lines =
            labourForecastLines(model, forecastMain, {past, forecastCurrent, next, later}, forecastToday);
        // The current week only for the joiner's extension week, less its 900.00 already spent; the
        // past week, the week not asked for and the other statement's override never appear.
        QCOMPARE(forecastDescribeAll(lines), (QStringList{
                                                 "2024-03-11 Joiner x3 75h @20 = 1500.00",
                                                 "2024-03-18 Joiner x2 80h @20 = 1600.00",
                                                 "2024-03-18 Joiner x1 10h @20 = 200.00 override",
                                                 "2024-03-18 Labourer x1 22.5h @15 = 337.50",
                                                 "2024-03-18 Scaffolder x2 75h @30 = 2250.00 override",
                                                 "2024-03-25 Bricklayer x2 80h @25 = 2000.00 override",
                                                 "2024-03-25 Joiner x0 0h @20 = 0.00 override",
                                                 "2024-03-25 Plasterer x1 7.5h @18.33 = 137.48 override",
                                             }));
        // The indexes follow the sorted list above, by week and then trade name. Index 2 is the
        // joiner override without a role, built from the seventh override, and stands beside the
        // role's own line at index 1.
        QVERIFY(!lines.at(2).sourceRoleId);
        QCOMPARE(lines.at(2).overrideId, std::optional<QString>(model.forecastOverrides.at(6).id));
        QCOMPARE(lines.at(4).sourceRoleId, std::optional<QString>("gone"));
        QVERIFY(!lines.at(5).sourceRoleId);
        QCOMPARE(lines.at(6).overrideId, std::optional<QString>(model.forecastOverrides.first().id));
        // Compares the cost itself, since the text form would round to two decimals anyway.
        QCOMPARE(lines.at(7).cost, 137.48);

        // Spent beyond the week's plan: nothing left to come.
        model.actualEntries.first().hours = 150;
        // No weeks are asked for, yet the current extension week still comes back; the later
        // planned weeks and the overrides do not.
        const QList<LabourForecastLine> spent = labourForecastLines(model, forecastMain, {}, forecastToday);
        QCOMPARE(forecastDescribeAll(spent), (QStringList{"2024-03-11 Joiner x3 0h @20 = 0.00"}));
    }

    void allowance() {
        ProjectLabourModel model = ProjectLabourModel::blank("p");
        LabourRolePlan joiner = labourRole("j", "Joiner");
        joiner.weeks.insert(labourWeek(forecastCurrent, 2));
        LabourWeekMap priced;
        priced.insert(labourWeek(forecastCurrent, 5));
        joiner.commercialWeeks.insert(forecastMain, priced);
        LabourWeekMap extension;
        extension.insert(labourWeek(QDate(2024, 3, 18), 4));
        joiner.commercialExtensionWeeks.insert(forecastMain, extension);
        LabourRolePlan idle = labourRole("i", "Idle");
        // A week of 0 gives no allowance, so Idle is absent from the maps below instead of
        // appearing with 0.
        idle.weeks.insert(labourWeek(forecastCurrent, 0));
        model.roles = {joiner, idle};

        // Without an allowance statement the operational weeks count, which gives 2 joiners. Once
        // it is set, the commercial plan of that statement with its extension weeks counts
        // instead: 5 this week and 4 in the week of 18 March.
        QCOMPARE(labourAllowanceForWeek(model, forecastToday), (QMap<QString, int>{{"Joiner", 2}}));
        QCOMPARE(labourAllowanceWeeks(model, joiner).size(), 1);
        model.commercialAllowanceStatementId = forecastMain;
        QCOMPARE(labourAllowanceForWeek(model, forecastToday), (QMap<QString, int>{{"Joiner", 5}}));
        QCOMPARE(labourAllowanceForWeek(model, QDate(2024, 3, 19)), (QMap<QString, int>{{"Joiner", 4}}));
        // One priced week and one extension week, against the single operational week before.
        QCOMPARE(labourAllowanceWeeks(model, joiner).size(), 2);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourForecast)
#include "test_labour_forecast.moc"
