// The labour sources offered to CVR labour lines: one per labour trade of a statement, with the
// budgets of its roles, the cost of its actual entries and its forecast still to come.

#include "model/labour/domain/labour_cvr_sources.h"

#include "labour_fixtures.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// Checks the sources that labourCvrSources builds for a statement: roles and actual entries are
// grouped under a trade key, with budget, actual cost and forecast added up for each.
// labourCvrSyncWeeks supplies the weeks whose forecast may count, and its result is passed
// straight on to that call. The fixed date decides which weeks are still to come, so the expected
// amounts do not depend on the day the test runs.
const QDate sourcesToday(2024, 3, 13);
const QString sourcesMain = QStringLiteral("main");

// Budget, actual and forecast are printed in that order with two decimals, so a comparison works
// to the penny.
QString sourcesDescribe(const LabourCvrSource &source) {
    return QStringLiteral("%1 %2 %3/%4/%5")
        .arg(source.sourceKey, source.name)
        .arg(source.budget, 0, 'f', 2)
        .arg(source.actual, 0, 'f', 2)
        .arg(source.forecast, 0, 'f', 2);
}

class TestLabourCvrSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oneSourcePerTrade() {
        ProjectLabourModel model = ProjectLabourModel::blank("p");
        LabourRolePlan joiner = labourRole("joiner", " Joiner ", sourcesMain, 20);
        joiner.weeks.insert(labourWeek(QDate(2024, 3, 4), 1));  // 40 h, past
        joiner.weeks.insert(labourWeek(QDate(2024, 3, 18), 1)); // 40 h, to come
        // Two days of 8 hours at 25 make 400.00, which joins the joiner's source although the role
        // id and the rate differ.
        LabourRolePlan agencyJoiner = labourRole("agency", "Agency Joiner", sourcesMain, 25);
        agencyJoiner.weeks.insert(labourWeek(QDate(2024, 3, 18), 1, {1, 2}));
        const LabourRolePlan unpriced = labourRole("sm", "Site Manager");
        model.roles = {joiner, agencyJoiner, unpriced};
        // The id "deleted" matches no role, so that entry stands under its own trade, 3 x 30 = 90.
        // The plural "site managers" finds the role's trade without an id, 2 x 50 = 100. The last
        // entry belongs to another statement and is left out.
        model.actualEntries = {
            labourEntry(sourcesMain, QDate(2024, 3, 4), "Joinery", 10, 20.005, QStringLiteral("joiner")),
            labourEntry(sourcesMain, QDate(2024, 3, 4), "Scaffolder", 3, 30, QStringLiteral("deleted")),
            labourEntry(sourcesMain, QDate(2024, 3, 4), "site managers", 2, 50),
            labourEntry("loi", QDate(2024, 3, 4), "Roofer", 100, 100),
        };
        // Trades of the roles come first, in role order, then those known from entries alone:
        // Scaffolder is last although its entry precedes the one for site managers.
        const QList<LabourCvrSource> sources =
            labourCvrSources(model, sourcesMain, labourCvrSyncWeeks(model, sourcesMain), sourcesToday);
        QStringList described;
        for (const LabourCvrSource &source : sources) {
            described.append(sourcesDescribe(source));
        }
        // Joiner: budget 1,600 + 400; 200.05 booked by role id; 800 + 400 to come (the week of 18 March).
        QCOMPARE(described, (QStringList{"labour-trade:joiner Joiner 2000.00/200.05/1200.00",
                                         "labour-trade:site-management Site Manager 0.00/100.00/0.00",
                                         "labour-trade:scaffolder Scaffolder 0.00/90.00/0.00"}));
    }

    void forecastOnlyFromForecastWeeks() {
        ProjectLabourModel model = ProjectLabourModel::blank("p");
        LabourRolePlan joiner = labourRole("joiner", "Joiner", sourcesMain, 10);
        joiner.weeks.insert(labourWeek(QDate(2024, 3, 11), 1)); // the current week, not an extension
        joiner.weeks.insert(labourWeek(QDate(2024, 3, 25), 1));
        model.roles = {joiner};
        model.forecastOverrides = {labourOverride(sourcesMain, QDate(2024, 4, 1), "Roofer", 1, 10, 10)};
        model.planningWeeks = {QDate(2024, 4, 1)};
        // 1 April comes from both the override and the planning weeks, and is listed once.
        QCOMPARE(labourCvrSyncWeeks(model, sourcesMain),
                 (QList<QDate>{QDate(2024, 3, 11), QDate(2024, 3, 25), QDate(2024, 4, 1)}));
        const QList<LabourCvrSource> sources =
            labourCvrSources(model, sourcesMain, labourCvrSyncWeeks(model, sourcesMain), sourcesToday);
        QCOMPARE(sources.size(), 2);
        // Only 25 March counts, 40 hours at 10; the current week would have added another 400.
        QCOMPARE(sources.at(0).forecast, 400.0);
        QCOMPARE(sources.at(1).sourceKey, QStringLiteral("labour-trade:roofer"));
        // The override makes a source without any role: 1 operative x 10 hours x 10.
        QCOMPARE(sources.at(1).forecast, 100.0);
        // Without the weeks nothing is to come.
        QCOMPARE(labourCvrSources(model, sourcesMain, {}, sourcesToday).at(0).forecast, 0.0);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourCvrSources)
#include "test_labour_cvr_sources.moc"
