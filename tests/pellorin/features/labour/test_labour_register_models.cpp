#include "features/labour/presentation/commercial_labour_weekly_plan.h"
#include "features/labour/presentation/labour_schedule_model.h"
#include "shared/register/register_roles.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;

namespace {

const QList<QDate> lrmWeeks{QDate(2027, 5, 3), QDate(2027, 5, 10), QDate(2027, 5, 17)};
const QString lrmStatement = QStringLiteral("project-statement");

ProjectLabourModel lrmTwoTypes() {
    ProjectLabourModel model = ProjectLabourModel::blank(QStringLiteral("p1"));
    model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"), lrmStatement, 25),
                   labourRole(QStringLiteral("r2"), QStringLiteral("Labourer"), lrmStatement, 18)};
    model.roles[0].weeks.insert(labourWeek(lrmWeeks[0], 2));
    model.roles[0].commercialWeeks[lrmStatement].insert(labourWeek(lrmWeeks[0], 2));
    return model;
}

// The range of one dataChanged signal: first row, first column, last row, last column.
using LrmSpan = QList<int>;

QList<LrmSpan> lrmSpans(const QSignalSpy &spy) {
    QList<LrmSpan> all;
    for (const QList<QVariant> &signal : spy) {
        const QModelIndex first = signal.at(0).toModelIndex();
        const QModelIndex last = signal.at(1).toModelIndex();
        all.append({first.row(), first.column(), last.row(), last.column()});
    }
    return all;
}

class TestLabourRegisterModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A refresh over the same lrmWeeks signals only the labour types and columns that changed: a week
    // edited repaints that week and the type's operative days, a rename only the type's cell, and
    // the same model again nothing; new lrmWeeks lay the columns out afresh.
    void theScheduleSignalsOnlyWhatChanged() {
        LabourScheduleModel schedule;
        QAbstractItemModelTester tester(&schedule, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ProjectLabourModel model = lrmTwoTypes();
        schedule.setSchedule(&model, lrmWeeks);
        QCOMPARE(schedule.rowCount(), 2);
        QCOMPARE(schedule.columnCount(), 4);
        QCOMPARE(schedule.index(0, 1).data(Qt::DisplayRole).toString(), QStringLiteral("2\nMON\u2013FRI"));
        QCOMPARE(schedule.index(1, 1).data(Qt::DisplayRole).toString(), QStringLiteral("+"));
        QVERIFY(schedule.index(1, 3).data(registerrole::opens).toBool());
        QCOMPARE(schedule.index(0, 0).data(registerrole::actions).toList().size(), 2);
        QCOMPARE(schedule.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("W/C 10 May\n2027"));

        QSignalSpy changed(&schedule, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&schedule, &QAbstractItemModel::modelReset);
        schedule.setSchedule(&model, lrmWeeks);
        QVERIFY(changed.isEmpty());

        model.roles[1].weeks.insert(labourWeek(lrmWeeks[2], 3));
        schedule.setSchedule(&model, lrmWeeks);
        QCOMPARE(lrmSpans(changed), (QList<LrmSpan>{{1, 0, 1, 3}}));
        QCOMPARE(schedule.index(1, 3).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("3 operatives, MON\u2013FRI"));

        changed.clear();
        model.roles[0].name = QStringLiteral("Carpenter");
        schedule.setSchedule(&model, lrmWeeks);
        QCOMPARE(lrmSpans(changed), (QList<LrmSpan>{{0, 0, 0, 0}}));
        QVERIFY(reset.isEmpty());

        schedule.setSchedule(&model, lrmWeeks.mid(1));
        QCOMPARE(reset.size(), 1);
        QCOMPARE(schedule.columnCount(), 3);
        QCOMPARE(schedule.index(1, 2).data(LabourScheduleModel::quantityRole).toInt(), 3);
    }

    // The plan set again after one week's edit signals that type's row across the lrmWeeks it changed
    // and the totals under them; the rest of the plan stays as it was.
    void theCommercialPlanSignalsOnlyWhatChanged() {
        CommercialLabourPlanGrid grid;
        ProjectLabourModel model = lrmTwoTypes();
        const QDate today(2027, 5, 12);
        grid.setPlan(model, lrmStatement, lrmWeeks, {}, today);
        QAbstractItemModelTester tester(grid.plan(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(grid.plan()->rowCount(), 3); // two types and the totals
        QSignalSpy changed(grid.plan(), &QAbstractItemModel::dataChanged);
        grid.setPlan(model, lrmStatement, lrmWeeks, {}, today);
        QVERIFY(changed.isEmpty());

        model.roles[1].commercialWeeks[lrmStatement].insert(labourWeek(lrmWeeks[2], 1));
        grid.setPlan(model, lrmStatement, lrmWeeks, {}, today);
        // The Labourer's budget line and week, then the totals under that week.
        QCOMPARE(lrmSpans(changed), (QList<LrmSpan>{{1, 0, 1, 3}, {2, 3, 2, 3}}));
        QCOMPARE(grid.cellLines(CommercialLabourPlanGrid::cellId(QStringLiteral("r2"), lrmWeeks[2])).value(0),
                 QStringLiteral("1 operative"));
        QCOMPARE(grid.totalText(2), grid.plan()->index(2, 3).data().toString());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLabourRegisterModels)
#include "test_labour_register_models.moc"
