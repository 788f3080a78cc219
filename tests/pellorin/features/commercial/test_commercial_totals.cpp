// Every figure of a statement view from its lines: line value, what a line moves and where, the
// contract sum a view starts from, VAT and gross, the agreed amount still to invoice, and the line
// flags the dialogs and the client copy use.

#include "model/commercial/domain/commercial_totals.h"

#include "test_registry.h"

using namespace pellorin;

namespace {

// Builds a line from the four fields that decide what it moves and where it counts. The amounts
// are passed as text, the way CommercialLine holds them, so the tests also exercise the parsing.
// Leaving out the last argument gives an empty client status, meaning the contractor's status
// decides alone.
CommercialLine totalsLine(const QString &omit, const QString &add, const QString &status,
                          const QString &clientStatus = QString()) {
    CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
    line.omit = omit;
    line.add = add;
    line.status = status;
    line.clientStatus = clientStatus;
    return line;
}

// Qt Test pairs a slot with the slot of the same name plus _data and runs it once per row, so
// renaming one means renaming the other. Values streamed into a row must follow the order and
// types of the addColumn calls, and each QFETCH must use the column's name and exact type, or the
// run aborts.
class TestCommercialTotals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A line moves its add less its omit, here 250 - 100 = 150. The rows settle whether that 150
    // lands in approved, pending, both or neither, depending on the contractor's and the client's
    // status together.
    void lineMovements_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<double>("approved");
        QTest::addColumn<double>("pending");
        QTest::addColumn<double>("sectionAdd"); // omit 100, add 250
        QTest::newRow("approved") << "Approved"
                                  << "" << 150.0 << 0.0 << 250.0;
        QTest::newRow("agreed in other words") << "Agreed in full"
                                               << "" << 150.0 << 0.0 << 250.0;
        // The client's rejection overrides the contractor's Approved and also takes the line out
        // of the section totals, so the section add is 0 rather than 250.
        QTest::newRow("client rejects an approved line") << "Approved"
                                                         << "Rejected" << 0.0 << 0.0 << 0.0;
        QTest::newRow("contractor words holding rejected") << "Rejected by client"
                                                           << "" << 0.0 << 0.0 << 0.0;
        QTest::newRow("client review") << "Client review"
                                       << "" << 0.0 << 150.0 << 250.0;
        QTest::newRow("disputed") << "Disputed"
                                  << "" << 0.0 << 150.0 << 250.0;
        // An open client question moves the 150 from approved to pending even though the
        // contractor's status says Approved. The section add stays 250, because only rejection
        // removes a line from it.
        QTest::newRow("client question wins over approved") << "Approved"
                                                            << "Needs clarification" << 0.0 << 150.0 << 250.0;
        // Shows that section totals and movements follow different rules: a withdrawn line moves
        // nothing, yet its 250 still appears in the section add.
        QTest::newRow("withdrawn is in neither set") << "Withdrawn"
                                                     << "" << 0.0 << 0.0 << 250.0;
        QTest::newRow("words of both sets count twice") << "Approved pending invoice"
                                                        << "" << 150.0 << 150.0 << 250.0;
    }
    void lineMovements() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(double, approved);
        QFETCH(double, pending);
        QFETCH(double, sectionAdd);
        const QList<CommercialLine> lines{
            totalsLine(QStringLiteral("100"), QStringLiteral("250"), status, clientStatus)};
        QCOMPARE(commercial::approvedMovement(lines), approved);
        QCOMPARE(commercial::pendingMovement(lines), pending);
        const commercial::SectionTotals section = commercial::SectionTotals::from(lines);
        QCOMPARE(section.addTotal, sectionAdd);
        // A rejected line leaves both sides of the section, so its omit goes to 0 together with
        // its add. Otherwise the omit is reported as a positive 100, not netted against the add.
        QCOMPARE(section.omitTotal, sectionAdd == 0 ? 0.0 : 100.0);
    }

    void lineValue_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<double>("value");
        QTest::newRow("no rate") << "2"
                                 << "" << 0.0;
        QTest::newRow("priced") << "2"
                                << "12.5" << 25.0;
        // The quantity is evaluated as an expression and the currency sign in the rate is ignored:
        // 2 x 3 = 6, and 6 at 10 gives 60.
        QTest::newRow("expression quantity") << "2 x 3"
                                             << "£10" << 60.0;
        // In floating point 0 times -5 is negative zero, which still compares equal to 0.0.
        QTest::newRow("zero quantity, negative rate") << "0"
                                                      << "-5" << 0.0;
    }
    void lineValue() {
        QFETCH(QString, quantity);
        QFETCH(QString, rate);
        QFETCH(double, value);
        CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
        line.quantity = quantity;
        line.rate = rate;
        QCOMPARE(commercial::lineValue(line), value);
    }

    // The contract sum chain and the derived figures of one view.
    void statementFigures_data() {
        // "given" passes a statement in the view, "stored" leaves two on the document, and
        // "project" supplies neither, so the sum has to come from the project's own values.
        QTest::addColumn<QString>("view");               // "given", "stored", "project"
        QTest::addColumn<QVariantList>("projectValues"); // loi, po, contract, tender (null for missing)
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("invoiced");
        QTest::addColumn<double>("contractSum");
        QTest::addColumn<double>("finalAccount");
        QTest::addColumn<double>("vatValue");
        QTest::addColumn<double>("gross");
        QTest::addColumn<double>("outstanding");
        const QVariantList none{QVariant(), QVariant(), QVariant(), QVariant()};
        // The lines move approved +1500 and pending +500 in every row.
        QTest::newRow("a given statement") << "given" << none << "20"
                                           << "" << 10000.0 << 12000.0 << 2400.0 << 14400.0 << 11500.0;
        // Agreed value is 10000 + 1500 approved = 11500. Invoicing 12000 would leave -500, which
        // is reported as 0. The other figures match the row above, so invoicing affects only the
        // outstanding amount.
        QTest::newRow("invoiced past the agreed value floors at 0")
            << "given" << none << "20"
            << "12000" << 10000.0 << 12000.0 << 2400.0 << 14400.0 << 0.0;
        // 10000 + 5000 = 15000 for the contract sum, and 15000 + 1500 - 1000 = 15500 outstanding.
        // The row also covers a rate written with a percent sign and an invoiced amount with a
        // thousands comma.
        QTest::newRow("stored statements are summed") << "stored" << none << "20%"
                                                      << "1,000" << 15000.0 << 17000.0 << 3400.0 << 20400.0 << 15500.0;
        // The letter of intent is used ahead of the contract and tender values, and the purchase
        // order of 0 counts as no value. The small 99 and 98 would show up at once in the sum if
        // the wrong source were picked.
        QTest::newRow("letter of intent alone") << "project" << QVariantList{20000.0, 0.0, 99.0, 98.0} << "0"
                                                << "" << 20000.0 << 22000.0 << 0.0 << 22000.0 << 21500.0;
        QTest::newRow("purchase order alone") << "project" << QVariantList{QVariant(), 12000.0, 99.0, 98.0} << "20"
                                              << "" << 12000.0 << 14000.0 << 2800.0 << 16800.0 << 13500.0;
        // A letter of intent of 0 is passed over just like a missing purchase order, and the
        // contract value comes before the tender sum. VAT text that can't be read counts as 0%, so
        // gross equals the final account of 10000.
        QTest::newRow("contract value") << "project" << QVariantList{0.0, QVariant(), 8000.0, 98.0} << "unreadable"
                                        << "" << 8000.0 << 10000.0 << 0.0 << 10000.0 << 9500.0;
        QTest::newRow("tender sum") << "project" << QVariantList{QVariant(), QVariant(), QVariant(), 7000.0} << "20"
                                    << "" << 7000.0 << 9000.0 << 1800.0 << 10800.0 << 8500.0;
        // With no source for a contract sum it is 0, but the movements still count: 0 + 1500 + 500
        // = 2000, with VAT of 400 on top.
        QTest::newRow("nothing") << "project" << none << "20"
                                 << "" << 0.0 << 2000.0 << 400.0 << 2400.0 << 1500.0;
    }
    void statementFigures() {
        QFETCH(QString, view);
        QFETCH(QVariantList, projectValues);
        QFETCH(QString, vat);
        QFETCH(QString, invoiced);
        QFETCH(double, contractSum);
        QFETCH(double, finalAccount);
        QFETCH(double, vatValue);
        QFETCH(double, gross);
        QFETCH(double, outstanding);

        // Keeps a missing value apart from a stored zero: a null QVariant becomes an empty
        // optional, while 0.0 becomes an optional holding 0. The rows rely on both forms reaching
        // the project.
        const auto optionalOf = [](const QVariant &value) {
            return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
        };
        Project project;
        project.letterOfIntentValue = optionalOf(projectValues[0]);
        project.purchaseOrderValue = optionalOf(projectValues[1]);
        project.contractValue = optionalOf(projectValues[2]);
        project.originalTenderSum = optionalOf(projectValues[3]);

        CommercialDocument statement;
        statement.vatRate = vat;
        // Approved is 1000 here plus 1000 - 500 from the variations, making 1500. Pending is the
        // 500 here. The rejected 9999 must reach neither, and is large enough to be obvious if it
        // did.
        statement.provisionalSums = {totalsLine("0", "1000", "Approved"), totalsLine("", "500", "Pending")};
        statement.variations = {totalsLine("500", "1000", "Approved"), totalsLine("", "9999", "Rejected")};
        if (!invoiced.isEmpty()) {
            statement.valuationEntries = {CommercialValuationEntry::blank("Valuation 1", invoiced)};
        }
        CommercialTotals::View given;
        if (view == "given") {
            // The document holds 50000 while the view names 10000, so the expected sum of 10000
            // proves the view's statement replaces the stored one instead of adding to it.
            statement.financialStatements = {ProjectFinancialStatement{"main-works", "Main", 50000, "po"}};
            given.financialStatement = ProjectFinancialStatement{"loi-works", "LOI", 10000, "loi"};
        } else if (view == "stored") {
            statement.financialStatements = {ProjectFinancialStatement{"a", "A", 10000, "custom"},
                                             ProjectFinancialStatement{"b", "B", 5000, "custom"}};
        }
        const CommercialTotals totals = CommercialTotals::from(project, statement, given);
        QCOMPARE(totals.contractSum, contractSum);
        QCOMPARE(totals.approvedMovement, 1500.0);
        QCOMPARE(totals.pendingMovement, 500.0);
        // Only the approved variation's add is in here: the rejected 9999 is left out, and
        // provisional sums aren't mixed into the variation totals.
        QCOMPARE(totals.variationTotals.addTotal, 1000.0);
        QCOMPARE(totals.potentialFinalAccount(), finalAccount);
        QCOMPARE(totals.vatValue(), vatValue);
        QCOMPARE(totals.grossTotal(), gross);
        QCOMPARE(totals.agreedOutstanding(), outstanding);
    }

    // The view picks the second variation and the second valuation entry, so the result is 1000 +
    // 300 - 50 = 1250. Reading the document's full lists would give 1300 approved and 250 invoiced
    // instead.
    void aViewCountsOnlyTheListsItIsGiven() {
        CommercialDocument statement;
        statement.variations = {totalsLine("", "1000", "Approved"), totalsLine("", "300", "Approved")};
        statement.valuationEntries = {CommercialValuationEntry::blank("V1", "200"),
                                      CommercialValuationEntry::blank("V2", "50")};
        CommercialTotals::View view;
        view.financialStatement = ProjectFinancialStatement{"main-works", "Main", 1000, "po"};
        view.variations = QList<CommercialLine>{statement.variations[1]};
        view.valuationEntries = QList<CommercialValuationEntry>{statement.valuationEntries[1]};
        const CommercialTotals totals = CommercialTotals::from(Project(), statement, view);
        QCOMPARE(totals.approvedMovement, 300.0);
        QCOMPARE(totals.netInvoiced, 50.0);
        QCOMPARE(totals.agreedOutstanding(), 1250.0);
    }

    void breakdownTotal_data() {
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<double>("total");
        // 1 x 100 + 2 x 50.5 = 201. The amounts 999 and 6.5 are still set on the line but add
        // nothing once items exist.
        QTest::newRow("items win over the amounts") << true << 201.0;
        // Only two of the amounts are filled in, and the blank ones count as 0: 999 + 6.5 =
        // 1005.5.
        QTest::newRow("the six amounts") << false << 1005.5;
    }
    void breakdownTotal() {
        QFETCH(bool, withItems);
        QFETCH(double, total);
        CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
        line.breakdownMaterials = QStringLiteral("999");
        line.breakdownOther = QStringLiteral("6.5");
        if (withItems) {
            CommercialBreakdownItem first = CommercialBreakdownItem::blank();
            first.quantity = QStringLiteral("1");
            first.rate = QStringLiteral("100");
            CommercialBreakdownItem second = CommercialBreakdownItem::blank();
            second.quantity = QStringLiteral("2");
            second.rate = QStringLiteral("50.5");
            line.breakdownItems = {first, second};
        }
        QCOMPARE(commercial::breakdownTotal(line), total);
        QVERIFY(commercial::hasBreakdownDraft(line));
    }

    // One line is changed step by step, so the order of the checks matters: each relies on the
    // fields set before it.
    void lineFlags() {
        CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
        QVERIFY(!commercial::hasBreakdownDraft(line));
        // Notes alone are enough to make a draft, with no items or amounts. A draft isn't yet an
        // issued breakdown; that takes the issue time set below.
        line.breakdownNotes = QStringLiteral(" labour only ");
        QVERIFY(commercial::hasBreakdownDraft(line));
        QVERIFY(!commercial::hasIssuedBreakdown(line));
        line.breakdownIssuedAt = QStringLiteral("2026-01-01T00:00:00Z");
        QVERIFY(commercial::hasIssuedBreakdown(line));

        // An amount this close to zero counts as nothing to review, so the test isn't a plain
        // comparison with zero.
        line.omit = QStringLiteral("0.00001");
        QVERIFY(!commercial::isClientReviewableProvisionalSum(line));
        // A negative add makes the line reviewable too, so the size of the amount matters and not
        // its sign.
        line.add = QStringLiteral("-5");
        QVERIFY(commercial::isClientReviewableProvisionalSum(line));
        line.clientStatus = QStringLiteral("Rejected");
        QVERIFY(commercial::isClientReviewableProvisionalSum(line)); // rejection is not considered
    }

    // A blank or whitespace-only package falls back on the project: loi-works when there is a
    // letter of intent value and no purchase order value, otherwise main-works. A stored package
    // is returned with its surrounding spaces intact, so callers comparing it must allow for them.
    void workPackageOfAnEntry_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("loi");
        QTest::addColumn<QVariant>("po");
        QTest::addColumn<QString>("package");
        QTest::newRow("blank, letter of intent only") << "  " << QVariant(5000.0) << QVariant() << "loi-works";
        QTest::newRow("blank, both values") << "" << QVariant(5000.0) << QVariant(9000.0) << "main-works";
        QTest::newRow("blank, neither") << "" << QVariant() << QVariant() << "main-works";
        QTest::newRow("stored as written") << " phase-2 " << QVariant(5000.0) << QVariant() << " phase-2 ";
    }
    void workPackageOfAnEntry() {
        QFETCH(QString, stored);
        QFETCH(QVariant, loi);
        QFETCH(QVariant, po);
        QFETCH(QString, package);
        Project project;
        if (!loi.isNull()) {
            project.letterOfIntentValue = loi.toDouble();
        }
        if (!po.isNull()) {
            project.purchaseOrderValue = po.toDouble();
        }
        CommercialValuationEntry entry = CommercialValuationEntry::blank("V1");
        entry.workPackage = stored;
        QCOMPARE(commercial::resolvedWorkPackage(entry, project), package);
    }

    // Only a single statement lends its own label, trimmed of outer spaces. With none, or with
    // two, the label is the combined one.
    void statementLabel() {
        CommercialDocument statement;
        QCOMPARE(commercial::statementLabel(statement), QStringLiteral("Combined project"));
        statement.financialStatements = {ProjectFinancialStatement{"a", "  Phase 1 ", 0, "custom"}};
        QCOMPARE(commercial::statementLabel(statement), QStringLiteral("Phase 1"));
        statement.financialStatements.append(ProjectFinancialStatement{"b", "Phase 2", 0, "custom"});
        QCOMPARE(commercial::statementLabel(statement), QStringLiteral("Combined project"));
    }
};

} // namespace

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included here,
// after the class, under a name matching this source file.
PELLORIN_TEST_MAIN(TestCommercialTotals)
#include "test_commercial_totals.moc"
