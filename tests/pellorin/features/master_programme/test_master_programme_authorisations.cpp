// The purchase-order rules of the master programme: what a status, an LOI or a PO and a removal
// write on the project, and what the value dialogs accept.

#include "features/master_programme/domain/master_programme_authorisations.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::master_programme;

namespace {

using Money = std::optional<double>;

// The job number is fixed at 3523, so a result line with that number took its job from the
// project, while TBC came from the answer. An empty Money leaves that value unset, which is
// different from a value of 0.
Project authorisedProject(Money loi, Money po, Money contract, Money tender, const QString &reference = {}) {
    Project project;
    project.id = QStringLiteral("p1");
    project.projectName = QStringLiteral("Mill Lane");
    project.jobNumber = QStringLiteral("3523");
    project.letterOfIntentValue = loi;
    project.purchaseOrderValue = po;
    project.contractValue = contract;
    project.originalTenderSum = tender;
    if (!reference.isEmpty()) {
        project.purchaseOrderReference = reference;
    }
    return project;
}

// What an update writes, as one line: reference, job, LOI, PO, contract, tender and the clears.
QString updateLine(const ProjectUpdate &u) {
    // A dash stands for a field the update leaves out. Two fixed decimals make 12500 read
    // 12500.00, so the expected lines do not depend on how a double would print by itself.
    const auto money = [](const Money &value) { return value ? QString::number(*value, 'f', 2) : QStringLiteral("-"); };
    // The clear flags are added only when set. Leaving a value alone therefore reads "loi -",
    // while removing it reads "loi -" with clear-loi at the end, and the two cannot be confused.
    return u.purchaseOrderReference.value_or(QStringLiteral("-")) + " job " + u.jobNumber.value_or("-") + " loi " +
           money(u.letterOfIntentValue) + " po " + money(u.purchaseOrderValue) + " contract " + money(u.contractValue) +
           " tender " + money(u.originalTenderSum) + (u.clearLetterOfIntentValue ? " clear-loi" : "") +
           (u.clearPurchaseOrderValue ? " clear-po" : "");
}

} // namespace

// Qt Test runs the private slots and feeds a test from the slot of the same name with _data added.
// Rename the two together, or the test loses its rows.
class TestMasterProgrammeAuthorisations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aStatusWritesItsValues_data() {
        QTest::addColumn<Project>("project");
        QTest::addColumn<int>("status");
        QTest::addColumn<double>("answered"); // 0: no answer
        QTest::addColumn<QString>("expected");
        // With no PO the contract value becomes the LOI alone. The project had no contract value
        // before, so there is nothing to keep as a tender sum and that field stays unwritten.
        QTest::newRow("an LOI on a project without values")
            << authorisedProject({}, {}, {}, {}) << int(PurchaseOrderStatus::loiReceived) << 12500.0
            << "LOI Received job TBC loi 12500.00 po - contract 12500.00 tender -";
        // The contract is the sum of both authorisations, 12500 + 40000 = 52500. The project has
        // no tender sum, so its earlier contract value of 12500 is kept as one.
        QTest::newRow("then the PO beside it")
            << authorisedProject(12500, {}, 12500, {}) << int(PurchaseOrderStatus::poReceived) << 40000.0
            << "PO Received job TBC loi 12500.00 po 40000.00 contract 52500.00 tender 12500.00";
        // An existing tender sum wins over the earlier contract value: 80000 stays and the old
        // contract of 90000 is not copied into it. The contract becomes the PO alone, 85000.
        QTest::newRow("a PO whose project has a tender sum")
            << authorisedProject({}, {}, 90000, 80000) << int(PurchaseOrderStatus::poReceived) << 85000.0
            << "PO Received job TBC loi - po 85000.00 contract 85000.00 tender 80000.00";
        // No answer is given here, so the job number is the project's own 3523 and the contract is
        // again 12500 + 40000.
        QTest::newRow("awaiting PO keeps both values")
            << authorisedProject(12500, 40000, 52500, 50000) << int(PurchaseOrderStatus::awaitingPo) << 0.0
            << "Awaiting PO job 3523 loi 12500.00 po 40000.00 contract 52500.00 tender 50000.00";
        // With neither an LOI nor a PO to add up, the contract must stay at 30000 rather than fall
        // to 0. It is also written as the missing tender sum.
        QTest::newRow("awaiting PO without values keeps the contract")
            << authorisedProject({}, {}, 30000, {}) << int(PurchaseOrderStatus::awaitingPo) << 0.0
            << "Awaiting PO job 3523 loi - po - contract 30000.00 tender 30000.00";
    }
    void aStatusWritesItsValues() {
        QFETCH(Project, project);
        QFETCH(int, status);
        QFETCH(double, answered);
        std::optional<AuthorisationAnswer> answer;
        // Only a positive figure makes an answer; 0 passes an empty optional, as for a status that
        // asks for no value. TBC differs from the fixture's 3523 on purpose of the comparison,
        // showing whose job number is written.
        if (answered > 0) {
            answer = AuthorisationAnswer{QStringLiteral("TBC"), answered};
        }
        // QTEST fetches the "expected" column itself, which is why that column has no QFETCH
        // above.
        QTEST(updateLine(purchaseOrderStatusUpdate(project, PurchaseOrderStatus(status), answer)), "expected");
    }

    void aRemovalLeavesWhatRemains_data() {
        QTest::addColumn<Project>("project");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("expected");
        // The contract falls back to the authorisation that is left, 12500, instead of 52500. The
        // LOI reads as a dash because the update does not touch it, and the job number is not
        // written either.
        QTest::newRow("the PO with an LOI left")
            << authorisedProject(12500, 40000, 52500, 50000) << int(AuthorisationKind::purchaseOrder)
            << "LOI Received job - loi - po - contract 12500.00 tender - clear-po";
        // Nothing authorised remains, so the status returns to Awaiting PO and the contract to the
        // tender sum of 50000.
        QTest::newRow("the only LOI") << authorisedProject(12500, {}, 12500, 50000)
                                      << int(AuthorisationKind::letterOfIntent)
                                      << "Awaiting PO job - loi - po - contract 50000.00 tender - clear-loi";
        QTest::newRow("the LOI with a PO left")
            << authorisedProject(12500, 40000, 52500, {}) << int(AuthorisationKind::letterOfIntent)
            << "PO Received job - loi - po - contract 40000.00 tender - clear-loi";
        // With no tender sum to return to, the contract keeps its present 12500 although the LOI
        // behind it is cleared.
        QTest::newRow("the only LOI without a tender sum")
            << authorisedProject(12500, {}, 12500, {}) << int(AuthorisationKind::letterOfIntent)
            << "Awaiting PO job - loi - po - contract 12500.00 tender - clear-loi";
    }
    void aRemovalLeavesWhatRemains() {
        QFETCH(Project, project);
        QFETCH(int, removed);
        QTEST(updateLine(authorisationRemovalUpdate(project, AuthorisationKind(removed))), "expected");
    }

    void theValueFieldsAcceptOnlyAValueAndAJobNumber_data() {
        QTest::addColumn<QString>("job");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("jobError");
        QTest::addColumn<QString>("valueError");
        QTest::addColumn<double>("accepted");
        const QString noValue = QStringLiteral("Enter a valid value above GBP 0.");
        const QString noJob = QStringLiteral("Enter the job number or TBC.");
        // The spaces round the job number, the currency prefix and the thousands comma are all
        // tolerated, and the text is read as 12500.5.
        QTest::newRow("pounds and pence with the symbol") << " 3523 "
                                                          << "GBP 12,500.50"
                                                          << ""
                                                          << "" << 12500.5;
        // An accepted figure of 0.0 means that no answer may come out. Zero itself is refused
        // because the value must be above it.
        QTest::newRow("zero") << "3523"
                              << "0"
                              << "" << noValue << 0.0;
        QTest::newRow("negative") << "TBC"
                                  << "-5"
                                  << "" << noValue << 0.0;
        // One bad field is enough to withhold the answer, even beside a valid 12500.
        QTest::newRow("a blank job number alone") << "  "
                                                  << "12500" << noJob << "" << 0.0;
        // Both messages are expected together, so the check may not stop at the first field that
        // fails.
        QTest::newRow("neither") << ""
                                 << "" << noJob << noValue << 0.0;
    }
    void theValueFieldsAcceptOnlyAValueAndAJobNumber() {
        QFETCH(QString, job);
        QFETCH(QString, value);
        QFETCH(double, accepted);
        const AuthorisationFieldErrors errors = authorisationFieldErrors(job, value);
        QTEST(errors.jobNumber, "jobError");
        QTEST(errors.value, "valueError");
        const std::optional<AuthorisationAnswer> answer = authorisationAnswer(job, value);
        // The errors and the answer come from two separate calls on the same texts. This holds
        // them together: a row with an accepted figure must give an answer, and the others none.
        QCOMPARE(answer.has_value(), accepted > 0);
        if (answer) {
            QCOMPARE(answer->value, accepted);
            QCOMPARE(answer->jobNumber, job.trimmed());
        }
    }

    void valuesStartAsPlainNumbers() {
        // The starting text has no currency, thousands comma or padding zeros: 12500.0 gives 12500
        // and 12500.5 keeps its one decimal.
        QCOMPARE(plainAuthorisedValue(12500.0), QStringLiteral("12500"));
        QCOMPARE(plainAuthorisedValue(12500.5), QStringLiteral("12500.5"));
        QCOMPARE(plainAuthorisedValue(std::nullopt), QString());
        QCOMPARE(authorisationStatementId(AuthorisationKind::letterOfIntent), QStringLiteral("loi-works"));
        QCOMPARE(authorisationStatementId(AuthorisationKind::purchaseOrder), QStringLiteral("main-works"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here after
// the class. Without it the meta-object that lists the test slots is not built in.
PELLORIN_TEST_MAIN(TestMasterProgrammeAuthorisations)
#include "test_master_programme_authorisations.moc"
