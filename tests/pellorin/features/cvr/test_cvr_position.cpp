// The value a CVR period is measured against, per statement or for the combined project, and the
// forecast profit and margin worked from it in pence.

#include "features/cvr/domain/cvr_financial_position.h"

#include <QJsonArray>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// The contract value equals the two authorised values in positionDocument, 60000 + 40000, so
// changing one side alone breaks that match.
Project positionProject() {
    Project project;
    project.id = QStringLiteral("p1");
    project.contractValue = 100000;
    return project;
}

// Puts the whole cost on one materials line as actual cost and leaves every other field at its
// default, so the tests can treat the argument as the record's forecast cost.
CvrRecord positionRecord(double forecastCost) {
    CvrRecord record;
    CvrCostLine line;
    line.section = CvrSection::materials;
    line.actualCost = forecastCost;
    record.lines.append(line);
    return record;
}

// Authorised values are JSON numbers while add and omit are strings, so the expected totals hold
// only if both forms are read as amounts. Approved and Agreed variations count towards the agreed
// value; Pending ones are kept apart.
QJsonObject positionDocument() {
    return QJsonObject{
        {"financial_statements",
         QJsonArray{QJsonObject{{"id", "main"}, {"name", "Main works"}, {"authorised_value", 60000}},
                    QJsonObject{{"id", "loi"}, {"name", "Early works"}, {"authorised_value", 40000}}}},
        {"variations",
         QJsonArray{QJsonObject{{"financial_statement_id", "main"}, {"status", "Approved"}, {"add", "5000"}},
                    QJsonObject{{"financial_statement_id", "main"}, {"status", "Pending"}, {"add", "2000"}},
                    QJsonObject{{"financial_statement_id", "loi"}, {"status", "Agreed"}, {"omit", "500"}}}}};
}

class TestCvrPosition : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void positions_data() {
        QTest::addColumn<QString>("statementId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("agreed");
        QTest::addColumn<double>("pending");
        // Agreed is 60000 + 40000 + 5000 - 500 = 104500, and the 2000 still pending stays out of
        // it.
        QTest::newRow("combined") << "combined-project"
                                  << "Combined project" << 104500.0 << 2000.0;
        QTest::newRow("named") << "main"
                               << "Main works" << 65000.0 << 2000.0;
        QTest::newRow("other named") << "loi"
                                     << "Early works" << 39500.0 << 0.0;
        // An id that matches no statement gets a generic name and zero values; it does not fall
        // back to the contract value of 100000.
        QTest::newRow("unknown") << "gone"
                                 << "Project financial statement" << 0.0 << 0.0;
    }
    void positions() {
        QFETCH(QString, statementId);
        QFETCH(QString, name);
        QFETCH(double, agreed);
        QFETCH(double, pending);
        const auto position = CvrFinancialPosition::fromCommercial(StoredCommercialDocument::ofJson(positionDocument()),
                                                                   statementId, positionProject());
        QCOMPARE(position.statementName, name);
        QCOMPARE(position.currentAgreedValue, agreed);
        QCOMPARE(position.pendingMovement, pending);
    }

    void withoutADocumentTheContractValueCounts() {
        const auto position =
            CvrFinancialPosition::fromCommercial(std::nullopt, cvrCombinedStatementId, positionProject());
        QCOMPARE(position.currentAgreedValue, 100000.0);
        // With no document, only the combined id takes the contract value. Against 100000 a cost
        // of 5 would give a margin near 100, so the expected 0 shows that "x" has no agreed value.
        QCOMPARE(CvrFinancialPosition::fromCommercial(std::nullopt, "x", positionProject())
                     .forecastMargin(positionRecord(5)),
                 0.0);
    }

    void profitAndMargin_data() {
        QTest::addColumn<double>("agreed");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("margin");
        QTest::newRow("loss") << 1000.0 << 1100.0 << -100.0 << -10.0;
        QTest::newRow("profit") << 1000.0 << 750.0 << 250.0 << 25.0;
        // 0.004 rounds to zero pence, so the loss is the full 12.34 rather than 12.336, and the
        // margin is 0 instead of a division by zero.
        QTest::newRow("agreed value under half a penny") << 0.004 << 12.34 << -12.34 << 0.0;
        // The binary sum is slightly above 0.3; in pence it is 30 - 15 = 15, exactly 50 percent of
        // 30.
        QTest::newRow("float noise does not reach the margin") << 0.1 + 0.2 << 0.15 << 0.15 << 50.0;
    }
    void profitAndMargin() {
        QFETCH(double, agreed);
        QFETCH(double, cost);
        QFETCH(double, profit);
        QFETCH(double, margin);
        // Built directly from name, agreed value and pending movement, so these rows do not depend
        // on how a document is read.
        const CvrFinancialPosition position{QStringLiteral("Main works"), agreed, 0};
        QCOMPARE(position.forecastProfit(positionRecord(cost)), profit);
        QCOMPARE(position.forecastMargin(positionRecord(cost)), margin);
    }
};

} // namespace

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
PELLORIN_TEST_GUILESS_MAIN(TestCvrPosition)
#include "test_cvr_position.moc"
