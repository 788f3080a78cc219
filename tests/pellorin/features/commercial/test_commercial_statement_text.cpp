// The statement screen's small texts and rules: money text read and written, typed dates, file-name
// parts, the compared form of a document, and the status a line counts by.

#include "model/commercial/domain/commercial_approval_status.h"
#include "model/commercial/domain/commercial_money.h"
#include "model/commercial/domain/commercial_statement_text.h"

#include <QJsonValue>

#include "test_registry.h"

using namespace pellorin;

namespace {

// The _data slots fill tables of inputs and expected results, and Qt Test runs the slot of the
// matching name once per row. The functions under test take plain values, so rows share no state
// and can be added or reordered freely. Two slots without a table check a handful of fixed cases.
class TestCommercialStatementText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moneyTextReads_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // Empty, incomplete and malformed texts are expected as 0.0, the same result as a typed
        // zero, so a caller cannot tell them apart by the value.
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("lone minus") << "-" << 0.0;
        QTest::newRow("pounds with symbol and grouping") << "£1,234.56" << 1234.56;
        QTest::newRow("negative") << "-250" << -250.0;
        QTest::newRow("a minus between numbers subtracts") << "100-20" << 80.0;
        QTest::newRow("plus then minus") << "100+-20" << 80.0;
        QTest::newRow("x as times") << "2x3" << 6.0;
        QTest::newRow("multiplication sign") << "2×3" << 6.0;
        QTest::newRow("division") << "10/4" << 2.5;
        QTest::newRow("times binds tighter") << "2+3*4" << 14.0;
        // Without its brackets the text is 2+3*4, so the product goes first: 2 + 12 = 14, not 20.
        QTest::newRow("parentheses are dropped") << "(2+3)*4" << 14.0;
        // A minus after a times sign is not read as a negative factor: the whole text counts as 0,
        // not -10, whereas a minus after a plus (100+-20) is accepted.
        QTest::newRow("an empty factor is no expression") << "5*-2" << 0.0;
        QTest::newRow("per cent sign ignored") << "12.5%" << 12.5;
        QTest::newRow("comma is a thousands separator") << "1,5" << 15.0;
        QTest::newRow("division by zero") << "10/0" << 0.0;
        QTest::newRow("two points") << "1.2.3" << 0.0;
    }
    void moneyTextReads() {
        QFETCH(QString, text);
        QFETCH(double, value);
        // QCOMPARE on doubles allows a tiny relative difference, but against an expected 0.0 that
        // tolerance is zero too, so the unreadable rows must give exactly 0.
        QCOMPARE(commercial::moneyValue(QJsonValue(text)), value);
    }

    void amountsWritten_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("decimal");
        QTest::newRow("below half a penny") << 0.004 << "GBP 0.00"
                                            << "0.00";
        // An amount that rounds to zero also loses its minus: -0.004 must not be written as -GBP
        // 0.00.
        QTest::newRow("below half a penny, negative") << -0.004 << "GBP 0.00"
                                                      << "0.00";
        QTest::newRow("grouped") << 1234.5 << "GBP 1,234.50"
                                 << "1234.50";
        QTest::newRow("minus before the symbol") << -1234.5 << "-GBP 1,234.50"
                                                 << "-1234.50";
        // 1.005 has no exact binary form and is stored slightly below the half, so rounding the
        // stored number would give 1.00. The expected 1.01 holds both functions to rounding the
        // decimal digits as a person writes them.
        QTest::newRow("half rounds up as written") << 1.005 << "GBP 1.01"
                                                   << "1.01";
        QTest::newRow("half rounds up as written, binary below") << 2.675 << "GBP 2.68"
                                                                 << "2.68";
        QTest::newRow("negative half rounds away") << -2.675 << "-GBP 2.68"
                                                   << "-2.68";
        QTest::newRow("millions") << 1250000.0 << "GBP 1,250,000.00"
                                  << "1250000.00";
    }
    void amountsWritten() {
        QFETCH(double, amount);
        QFETCH(QString, money);
        QFETCH(QString, decimal);
        QCOMPARE(commercial::moneyText(amount), money);
        QCOMPARE(commercial::decimalText(amount), decimal);
    }

    void typedDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid for none
        QTest::newRow("dd/MM/yy") << "05/03/24" << QDate(2024, 3, 5);
        QTest::newRow("d/M/yy") << "5/3/24" << QDate(2024, 3, 5);
        QTest::newRow("dd/MM/yyyy with blanks") << " 05/03/2024 " << QDate(2024, 3, 5);
        // This row and the next fix where two-digit years turn: 70 is read as 1970, 69 as 2069.
        QTest::newRow("two-digit year from 70 is last century") << "1/1/70" << QDate(1970, 1, 1);
        QTest::newRow("two-digit year below 70") << "31/12/69" << QDate(2069, 12, 31);
        QTest::newRow("a leap day") << "29/02/24" << QDate(2024, 2, 29);
        // A day past the month's end is refused, not carried over: 31/02/24 must not become 2
        // March.
        QTest::newRow("a day that does not exist") << "31/02/24" << QDate();
        QTest::newRow("month thirteen") << "01/13/24" << QDate();
        QTest::newRow("three-digit year") << "05/03/202" << QDate();
        QTest::newRow("words") << "next week" << QDate();
        QTest::newRow("empty") << "" << QDate();
        QTest::newRow("ISO is not a typed date") << "2024-03-05" << QDate();
    }
    void typedDates() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // No result becomes an invalid QDate here, which equals the QDate() in the table, so one
        // comparison serves for both outcomes.
        QCOMPARE(commercial::parseStatementDate(text).value_or(QDate()), date);
    }

    void fileNameParts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("safe");
        // The blank, slash and blank form one run and give one hyphen, while the blanks at the
        // ends give none.
        QTest::newRow("words and slash") << "  Main Works / Phase 2  "
                                         << "main-works-phase-2";
        QTest::newRow("nothing left") << "***"
                                      << "pellorin";
        // The é, the blank and the Ü are neighbours outside the kept characters, so they collapse
        // into a single hyphen.
        QTest::newRow("accents are not letters here") << "Café Ünit"
                                                      << "caf-nit";
        QTest::newRow("empty") << ""
                               << "pellorin";
    }
    void fileNameParts() {
        QFETCH(QString, text);
        QFETCH(QString, safe);
        QCOMPARE(commercial::fileSafe(text), safe);
    }

    void comparedFormIgnoresTheRevisionAndKeyOrder() {
        const QString a = QStringLiteral(R"({"__pellorin_read_revision":"r1","vat_rate":"20","variations":[]})");
        const QString b = QStringLiteral(R"({"variations":[],"vat_rate":"20","__pellorin_read_revision":"r2"})");
        QCOMPARE(commercial::normalisedStatementJson(a), commercial::normalisedStatementJson(b));
        // The revision key is absent here too, but that does not count; the changed rate, 5
        // against 20, is what makes the two forms differ.
        QVERIFY(commercial::normalisedStatementJson(a) !=
                commercial::normalisedStatementJson(QStringLiteral(R"({"vat_rate":"5","variations":[]})")));
        // Text that does not parse comes back as its own bytes, so it can still be compared.
        QCOMPARE(commercial::normalisedStatementJson(QStringLiteral("not json")), QByteArray("not json"));
    }

    void statusRules_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("clientStatus");
        QTest::addColumn<QString>("effective");
        QTest::addColumn<bool>("rejected");
        QTest::newRow("contractor's own") << "Withdrawn"
                                          << ""
                                          << "Withdrawn" << false;
        QTest::newRow("blank answer leaves the contractor's") << "Disputed"
                                                              << "   "
                                                              << "Disputed" << false;
        QTest::newRow("client agreed") << "Pending"
                                       << "Agreed"
                                       << "Approved" << false;
        QTest::newRow("client question") << "Approved"
                                         << "Needs clarification"
                                         << "Client review" << false;
        QTest::newRow("breakdown asked") << "Approved"
                                         << "Breakdown requested"
                                         << "Client review" << false;
        QTest::newRow("client rejects") << "Approved"
                                        << "Rejected"
                                        << "Rejected" << true;
        QTest::newRow("unknown answer is pending") << "Approved"
                                                   << "maybe"
                                                   << "Pending" << false;
        // The client's answer is matched by exact case here: lower-case "rejected" is an unknown
        // answer, so it falls to Pending and the line is not rejected.
        QTest::newRow("answer case matters") << "Approved"
                                             << "rejected"
                                             << "Pending" << false;
        // Rejection goes by the word inside the effective status, so a longer contractor's text
        // also marks the line rejected.
        QTest::newRow("contractor words holding rejected") << "Rejected by client"
                                                           << ""
                                                           << "Rejected by client" << true;
    }
    void statusRules() {
        QFETCH(QString, status);
        QFETCH(QString, clientStatus);
        QFETCH(QString, effective);
        QFETCH(bool, rejected);
        CommercialLine line = CommercialLine::blank(QStringLiteral("1"));
        line.status = status;
        line.clientStatus = clientStatus;
        QCOMPARE(commercial::effectiveLineStatus(line), effective);
        QCOMPARE(commercial::isRejectedLine(line), rejected);
    }

    void normalisedStatuses() {
        QCOMPARE(commercial::normaliseApprovalStatus(QStringLiteral("  AGREED ")), QStringLiteral("Approved"));
        QCOMPARE(commercial::normaliseApprovalStatus(QStringLiteral("Approved ")), QStringLiteral("Approved"));
        QCOMPARE(commercial::clientResponseValue(QStringLiteral(" agreed")), QStringLiteral("Approved"));
        // Withdrawn can be a contractor's status but is no client answer, so it reads as Pending.
        QCOMPARE(commercial::clientResponseValue(QStringLiteral("Withdrawn")), QStringLiteral("Pending"));
    }
};

} // namespace

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp: its
// meta-object code has to be compiled together with the class.
PELLORIN_TEST_MAIN(TestCommercialStatementText)
#include "test_commercial_statement_text.moc"
