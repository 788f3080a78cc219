// The labour model's allowance per trade beside the people the team sheet allocates to it: trade
// keys shared by spellings, site managers counted once, the dated sums and the projection.

#include "model/labour/domain/team_plan_labour_allowance.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QTest>

#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {

// The week of Monday 9 March 2026.
const QDate allowanceWeek(2026, 3, 9);

TeamSheetAssignment allowanceRow(const QString &operativeId, const QString &name, const QString &job,
                                 TeamSheetDaySet days, const QString &project = QStringLiteral("p1")) {
    TeamSheetAssignment row;
    row.weekStart = allowanceWeek;
    row.projectId = project;
    row.operativeId = operativeId;
    row.operativeName = name;
    row.jobDescription = job;
    row.days = days;
    return row;
}

} // namespace

class TestTeamPlanLabourAllowance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void allowancesAndAllocations() {
        ProjectLabourModel model = ProjectLabourModel::blank("p1");
        LabourRolePlan joiners = labourRole("r1", "Joiners");
        joiners.weeks.insert(labourWeek(allowanceWeek, 2, {1, 2, 3}));
        joiners.weeks.insert(labourWeek(allowanceWeek.addDays(7), 0));
        LabourRolePlan managers = labourRole("r2", "Site managers");
        managers.weeks.insert(labourWeek(allowanceWeek, 1, {1, 2, 3, 4, 5}));
        model.roles = {joiners, managers};

        const QList<TeamSheetAssignment> rows{
            allowanceRow("a", "Ann", "Joiners", {1, 2, 4}),
            allowanceRow("b", "Bo", "joiners", {1}),
            allowanceRow("b", "Bo", "Joiners", {1}), // a second row of Bo on Monday
            allowanceRow(siteManagerScheduleId("p1", "Mo"), "Mo", "Site Manager", {1, 2}),
            allowanceRow("m", "mo | 0700", "Site  manager", {2}),
            allowanceRow("c", "Cy", "Agency Scaffolder", {5}),
            allowanceRow("d", "Di", "Joiners", {1}, "p2"),
        };
        const auto entries = teamPlanLabourAllowances(rows, model, allowanceWeek.addDays(1));
        QStringList keys;
        for (const auto &entry : entries) {
            keys << entry.first;
        }
        QCOMPARE(keys, (QStringList{"joiners", "site-management", "scaffolder"}));

        const TeamPlanLabourAllowance &joinerAllowance = entries[0].second;
        QCOMPARE(joinerAllowance.totalAllowance(), 6);
        QCOMPARE(joinerAllowance.allowanceToDate(), 4);
        QCOMPARE(joinerAllowance.allocatedToDate(), 3); // Ann and Bo on Monday, Ann on Tuesday
        // Wednesday: allowance 2, nobody; Thursday: Ann, no allowance.
        QCOMPARE(joinerAllowance.projectedDays(), 3 + 2 + 1);
        QCOMPARE(joinerAllowance.allowanceForWeek(allowanceWeek.addDays(6)), 6);
        QCOMPARE(joinerAllowance.allocatedForWeek(allowanceWeek), 4);
        QCOMPARE(joinerAllowance.allowanceDaysForWeek(allowanceWeek), (TeamSheetDaySet{1, 2, 3}));
        // The week planned with no one adds no dates.
        QVERIFY(joinerAllowance.allowanceDaysForWeek(allowanceWeek.addDays(7)).isEmpty());
        QCOMPARE(joinerAllowance.allowanceForWeek(allowanceWeek.addDays(7)), 0);

        const TeamPlanLabourAllowance &managerAllowance = entries[1].second;
        QCOMPARE(managerAllowance.totalAllowance(), 5);
        // Mo under the generated row and the hand-made one is one person each day.
        QCOMPARE(managerAllowance.allocatedByDate.value(allowanceWeek.addDays(1)).size(), 1);
        QCOMPARE(managerAllowance.allocatedForWeek(allowanceWeek), 2);

        QCOMPARE(entries[2].second.allocatedForWeek(allowanceWeek), 1);
        QCOMPARE(entries[2].second.totalAllowance(), 0);
    }
};

PELLORIN_TEST_MAIN(TestTeamPlanLabourAllowance)
#include "test_team_plan_labour_allowance.moc"
