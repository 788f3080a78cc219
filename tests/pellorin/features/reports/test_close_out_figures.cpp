// The two figures the Project Close-Out Review works out itself: planned against recorded labour
// per labour type, and the commercial close-out position.

#include "features/reports/domain/close_out_figures.h"

#include "model/commercial/domain/cvr_record.h"

#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// Two Mondays a week apart, so weeks planned on them are separate weeks of the programme.
const QDate week1(2026, 3, 2);
const QDate week2(2026, 3, 9);

// Planned days come out as quantity times the number of working days: one person over the default
// five gives 5 days, two give 10, and one person with {1, 2} gives 2.
LabourWeekPlan weekOf(const QDate &monday, int quantity, QList<int> days = {1, 2, 3, 4, 5}) {
    LabourWeekPlan plan;
    plan.weekStart = monday;
    plan.quantity = quantity;
    plan.workingDays = std::move(days);
    return plan;
}

// The name is stored exactly as passed, spaces included, so a test can check how labels are
// tidied. Costings and commercial weeks start empty, and a test that needs them adds them to the
// returned plan.
LabourRolePlan role(const QString &id, const QString &name, QList<LabourWeekPlan> weeks) {
    LabourRolePlan plan;
    plan.id = id;
    plan.name = name;
    for (const LabourWeekPlan &week : weeks) {
        plan.weeks.insert(week);
    }
    return plan;
}

// Each entry falls in week1. With no `roleId` the entry can only be placed by its trade name. The
// statement matters for days, because the hours are divided by the day length that the role is
// costed at for that statement.
LabourActualEntry actual(const QString &trade, double hours, double rate, std::optional<QString> roleId = {},
                         const QString &statement = QStringLiteral("fs-1")) {
    LabourActualEntry entry;
    entry.statementId = statement;
    entry.weekStart = week1;
    entry.tradeName = trade;
    entry.hours = hours;
    entry.hourlyRate = rate;
    entry.sourceRoleId = std::move(roleId);
    return entry;
}

// Returns a pointer into `rows`, so the list must outlive it; callers keep the list in a local
// variable. The match is exact, including case, and an absent label gives nullptr, which has to be
// checked before use.
const LessonsLabourComparison *labourRowOf(const QList<LessonsLabourComparison> &rows, const QString &label) {
    for (const LessonsLabourComparison &row : rows) {
        if (row.labourType == label) {
            return &row;
        }
    }
    return nullptr;
}

// Keeps the order of the rows, so comparing the result checks the sorting and catches missing or
// surplus rows as well.
QStringList labels(const QList<LessonsLabourComparison> &rows) {
    QStringList texts;
    for (const LessonsLabourComparison &row : rows) {
        texts << row.labourType;
    }
    return texts;
}

// Builds the record through CvrRecord and its own toJson, so the stored key names follow the
// model. Both override flags are set because the accrued and to-complete amounts are entered by
// hand here, and positionOverTwoRecords expects those accruals back unchanged.
QJsonObject cvrRecordJson(const QString &statement, double budget, double actualCost, double accrued,
                          double toComplete) {
    CvrRecord record = CvrRecord::blank(statement);
    CvrCostLine line;
    line.originalBudget = budget;
    line.actualCost = actualCost;
    line.accruedCost = accrued;
    line.forecastToComplete = toComplete;
    line.accrualManualOverride = true;
    line.forecastManualOverride = true;
    record.lines = {line};
    return record.toJson();
}

// financialPosition takes the document as optional text, not as a parsed object, hence the round
// trip through JSON.
QString text(const QJsonObject &document) { return QString::fromUtf8(QJsonDocument(document).toJson()); }

// Only the contract value varies between tests. The valuation of 40000 and the retention of 3 are
// fixed, and are expected to pass through to the position unchanged.
Project closeOutProject(double contract) {
    Project project;
    project.id = QStringLiteral("p-1");
    project.projectName = QStringLiteral("Harbour View Flats");
    project.contractValue = contract;
    project.currentValuation = 40000;
    project.retentionPercentage = 3;
    return project;
}

// Qt Test runs each private slot as a test, and a slot ending in `_data` supplies the rows for the
// one it is named after. As a Q_OBJECT class defined in a .cpp file, it needs the .moc include at
// the end, after the definition.
class TestCloseOutFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void blankModelGivesNoRows() {
        QVERIFY(close_out_figures::labourComparison(ProjectLabourModel::blank(QStringLiteral("p-1"))).isEmpty());
    }

    void labourComparison() {
        ProjectLabourModel model;
        // Two spellings of one role share the row of the first label.
        LabourRolePlan manager = role(QStringLiteral("r-1"), QStringLiteral(" Site Manager "), {weekOf(week1, 1)});
        LabourRolePlan management = role(QStringLiteral("r-2"), QStringLiteral("Site management"), {weekOf(week2, 1)});
        // Costed for two statements: both add hours and cost; the days stay the operational ones.
        LabourRolePlan joiner = role(QStringLiteral("r-3"), QStringLiteral("joiner"), {weekOf(week1, 2)});
        // The rate has half a penny in it on purpose. 80 h x 25.005 is 2,000.40, whereas a rate
        // first rounded to 25.00 or 25.01 would give 2,000.00 or 2,000.80.
        joiner.costings.insert(QStringLiteral("fs-1"), LabourRoleCosting{25.005, 8, 0});
        joiner.costings.insert(QStringLiteral("fs-2"), LabourRoleCosting{30, 10, 0});
        joiner.commercialWeeks.insert(QStringLiteral("fs-2"), LabourWeekMap());
        joiner.commercialWeeks[QStringLiteral("fs-2")].insert(weekOf(week2, 1, {1, 2}));
        // A role costed at 0 hours a day: its recorded hours and cost count, but no days.
        LabourRolePlan plant = role(QStringLiteral("r-4"), QStringLiteral("Plant operator"), {});
        plant.costings.insert(QStringLiteral("fs-1"), LabourRoleCosting{20, 0, 0});
        // `manager` stands before `management` because their shared row takes the first label,
        // trimmed to "Site Manager". The lookups below depend on that spelling.
        model.roles = {manager, management, joiner, plant, role(QStringLiteral("r-5"), QStringLiteral("Idle"), {})};
        model.actualEntries = {
            actual(QStringLiteral("Anything"), 20, 30, QStringLiteral("r-2")),      // under the role, 8 h a day
            actual(QStringLiteral("Scaffolder"), 12, 20.5, QStringLiteral("gone")), // unknown role: its trade
            actual(QStringLiteral("  "), 4, 10),                                    // blank trade, no role
            actual(QStringLiteral("Plant"), 6, 40, QStringLiteral("r-4")),
            actual(QStringLiteral("Joiner"), 16, 25, QStringLiteral("r-3"), QStringLiteral("fs-2")),
        };
        const QList<LessonsLabourComparison> rows = close_out_figures::labourComparison(model);
        // Code-unit order: upper case before lower case; "Idle" planned and recorded nothing.
        QCOMPARE(labels(rows),
                 (QStringList{QStringLiteral("Other labour"), QStringLiteral("Plant operator"),
                              QStringLiteral("Scaffolder"), QStringLiteral("Site Manager"), QStringLiteral("joiner")}));

        const LessonsLabourComparison *site = labourRowOf(rows, QStringLiteral("Site Manager"));
        QVERIFY(site);
        // 5 days from each spelling make 10. Neither role has a costing, so a day counts as 8 h
        // (80 h) and, with no rate, the planned cost stays 0.
        QCOMPARE(site->originalDays, 10);
        QCOMPARE(site->originalHours, 80.0);
        QCOMPARE(site->originalCost, 0.0);
        // The entry names the trade "Anything" but carries role r-2, and the role wins. 20 h / 8
        // gives 2.5 days and 20 h x 30 gives 600.
        QCOMPARE(site->actualHours, 20.0);
        QCOMPARE(site->actualDays, 2.5);
        QCOMPARE(site->costToDate, 600.0);

        const LessonsLabourComparison *joinerRow = labourRowOf(rows, QStringLiteral("joiner"));
        QVERIFY(joinerRow);
        // The 2 commercial days of fs-2 are not added here; they only affect the hours and cost.
        QCOMPARE(joinerRow->originalDays, 10);
        // fs-1: the operational 10 days at 8 h (80 h x 25.005 = 2,000.40); fs-2: its own 2 days at 10 h
        // (20 h x 30 = 600).
        QCOMPARE(joinerRow->originalHours, 100.0);
        QCOMPARE(joinerRow->originalCost, 2600.40);
        QCOMPARE(joinerRow->actualDays, 1.6); // 16 h at fs-2's 10 h a day
        // Recorded cost uses the entry's own rate, 16 h x 25 = 400, and not the 30 that the role
        // is costed at for fs-2.
        QCOMPARE(joinerRow->costToDate, 400.0);

        const LessonsLabourComparison *scaffolder = labourRowOf(rows, QStringLiteral("Scaffolder"));
        QVERIFY(scaffolder);
        // With no known role there is no costed day length, so 8 h applies: 12 / 8 = 1.5 days, and
        // 12 x 20.5 = 246.
        QCOMPARE(scaffolder->actualDays, 1.5);
        QCOMPARE(scaffolder->costToDate, 246.0);
        // Dereferenced without a check because the comparison of labels above has already ended
        // the test if this row is missing.
        QCOMPARE(labourRowOf(rows, QStringLiteral("Other labour"))->actualHours, 4.0);

        const LessonsLabourComparison *plantRow = labourRowOf(rows, QStringLiteral("Plant operator"));
        QVERIFY(plantRow);
        // A day length of 0 cannot divide the 6 recorded hours, so the days stay 0 while the cost
        // is still 6 x 40 = 240.
        QCOMPARE(plantRow->actualDays, 0.0);
        QCOMPARE(plantRow->actualHours, 6.0);
        QCOMPARE(plantRow->costToDate, 240.0);
    }

    void costsAreTakenToThePennyBeforeAdding() {
        // 1 h at 0.005 is half a penny: each entry rounds up to 0.01, so two make 0.02.
        ProjectLabourModel model;
        model.actualEntries = {actual(QStringLiteral("Labourer"), 1, 0.005),
                               actual(QStringLiteral("Labourer"), 1, 0.005)};
        const QList<LessonsLabourComparison> rows = close_out_figures::labourComparison(model);
        QCOMPARE(rows.size(), 1);
        // Adding first and rounding afterwards would give 0.01, so this value tells the two orders
        // apart.
        QCOMPARE(rows.first().costToDate, 0.02);
    }

    void noPosition_data() {
        // The column is an optional so that a project with no stored document is a different case
        // from one whose document is blank text.
        QTest::addColumn<std::optional<QString>>("document");
        QTest::newRow("no document") << std::optional<QString>();
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral(" "));
        QTest::newRow("not an object") << std::optional<QString>(QStringLiteral("[1]"));
        QTest::newRow("not json") << std::optional<QString>(QStringLiteral("{cvr"));
        QTest::newRow("a contract sum but no CVR record") << std::optional<QString>(text(
            {{"contract_sum", 250000}, {"variations", QJsonArray{QJsonObject{{"status", "Approved"}, {"add", 10}}}}}));
        // The record is present, but its `lines` is a string, so it cannot be read and leaves
        // nothing to build a position from.
        QTest::newRow("a CVR record that does not read") << std::optional<QString>(text(
            {{"cvr_records", QJsonArray{QJsonObject{{"financial_statement_id", "fs-1"}, {"lines", "not a list"}}}}}));
    }
    // The project itself has a contract value of 100000, which shows that this alone does not
    // produce a position.
    void noPosition() {
        QFETCH(std::optional<QString>, document);
        QCOMPARE(close_out_figures::financialPosition(closeOutProject(100000), document).has_value(), false);
    }

    // Amounts are summed over both records, while variations move the contract value by status.
    // The variation amounts are text with thousands separators, so "5,000" must be read as 5000.
    void positionOverTwoRecords() {
        const QJsonObject document{
            {"cvr_records", QJsonArray{cvrRecordJson(QStringLiteral("fs-1"), 50000, 20000, 1000, 25000),
                                       cvrRecordJson(QStringLiteral("fs-2"), 30000, 10000, 500, 15000)}},
            {"variations", QJsonArray{QJsonObject{{"status", "Approved"}, {"add", "5,000"}},
                                      QJsonObject{{"status", "Disputed"}, {"add", "2,000"}}}},
        };
        const QList<QJsonObject> chosen{document["cvr_records"].toArray()[0].toObject(),
                                        document["cvr_records"].toArray()[1].toObject()};
        double forecast = 0;
        for (const QJsonObject &record : chosen) {
            // The expected forecast comes from the model's own forecastFinalCost for each record,
            // so this test checks the summing and the figures derived from it, not the formula
            // inside CvrRecord.
            forecast += CvrRecord::fromJson(record).forecastFinalCost();
        }
        const std::optional<LessonsFinancialPosition> position =
            close_out_figures::financialPosition(closeOutProject(100000), text(document));
        QVERIFY(position);
        QCOMPARE(position->originalContractValue, 100000.0);
        // 100000 plus the approved 5000. The disputed 2000 is left out here and appears as pending
        // instead.
        QCOMPARE(position->currentContractValue, 105000.0);
        QCOMPARE(position->pendingClientValue, 2000.0);
        QCOMPARE(position->originalBudget, 80000.0);
        QCOMPARE(position->costToDate, 30000.0);
        QCOMPARE(position->accruals, 1500.0);
        QCOMPARE(position->forecastFinalCost, forecast);
        // Budget minus forecast, so a positive variance means the work is forecast to finish under
        // budget.
        QCOMPARE(position->forecastVariance, position->currentBudget - forecast);
        QCOMPARE(position->forecastProfit, 105000.0 - forecast);
        // The margin is a percentage of the current contract value, approved variations included,
        // and not of the original 100000.
        QCOMPARE(position->forecastMargin, (105000.0 - forecast) / 105000.0 * 100);
        QCOMPARE(position->currentValuation, std::optional<double>(40000));
        QCOMPARE(position->retentionPercentage, std::optional<double>(3));
        QCOMPARE(position->certifiedPercentage, std::nullopt);
    }

    // With a contract value of 0 the profit is simply minus the forecast cost. The margin would
    // divide by zero, so it is reported as 0 even though there is a loss.
    void zeroContractValueGivesZeroMargin() {
        const QJsonObject document{{"cvr_records", QJsonArray{cvrRecordJson(QStringLiteral("fs-1"), 100, 50, 0, 80)}}};
        const std::optional<LessonsFinancialPosition> position =
            close_out_figures::financialPosition(closeOutProject(0), text(document));
        QVERIFY(position);
        QCOMPARE(position->currentContractValue, 0.0);
        QVERIFY(position->forecastProfit < 0);
        QCOMPARE(position->forecastMargin, 0.0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCloseOutFigures)
#include "test_close_out_figures.moc"
