// The accounting report as the app reads it: the answer read whole or refused, its cost totals that
// may be unverified, the VAT registration sentence and the money text; and the load, whose refusals
// say what the backend said.

#include "admin_fakes.h"

#include "features/admin/data/admin_accounting_report.h"
#include "features/admin/domain/accounting_report.h"
#include "features/admin/domain/platform_accounting.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"

#include "test_registry.h"

#include <QJsonArray>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// All totals start at zero so that none is missing; only the two VAT amounts, which decide the
// registration sentence, can be chosen. They go in as JSON numbers, and a double holds whole pence
// exactly up to 2^53.
QJsonObject reportTotals(qint64 invoiceVat = 0, qint64 creditVat = 0) {
    QJsonObject totals;
    for (const QString &key : AdminAccountingReport::totalsKeys()) {
        totals.insert(key, 0);
    }
    totals.insert("invoiceVat", double(invoiceVat));
    totals.insert("creditVat", double(creditVat));
    return totals;
}

// A complete answer of live payments, without a cost side.
QJsonObject liveAnswer() {
    // Leaves out the cost lists, the VAT registration and the count of non-GBP documents, which
    // shows that a report can be read without them. Each call builds a new object, so a row can
    // spoil its own without touching another.
    return QJsonObject{{"mode", "live"},
                       {"from", "2025-04-06"},
                       {"to", "2026-04-05"},
                       {"generatedAt", "2026-04-06T09:15:00.250Z"},
                       {"invoices", QJsonArray()},
                       {"credits", QJsonArray()},
                       {"refunds", QJsonArray()},
                       {"activity", QJsonArray()},
                       {"payouts", QJsonArray()},
                       {"totals", reportTotals()},
                       {"notes", QJsonArray{"First"}}};
}

// Gives the refusal's message, or an empty text when the answer was read. A row whose answer is
// wrongly accepted therefore fails against its expected message. Other exception types are not
// caught and fail the test by themselves.
QString readFailure(const QJsonObject &json) {
    try {
        AdminAccountingReport::fromJson(json);
    } catch (const AppError &error) {
        return error.message();
    }
    return {};
}

} // namespace

// The tests share no state. Each one with a matching _data function runs once per row, and all but
// the last work on a JSON answer or an amount directly, without a remote.
class TestAccountingReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What is wrong with an answer refuses all of it, with a message that names it.
    void refusedAnswers_data() {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("message");
        // Each row starts from a complete answer and spoils one thing, so the message can only
        // come from that change.
        QJsonObject test = liveAnswer();
        test.insert("mode", "test");
        QTest::newRow("test payments") << test << "Test payments cannot be used in an accounting report.";
        QJsonObject noMode = liveAnswer();
        // A missing mode is refused with the same message as test payments: an answer has to say
        // that it is live.
        noMode.remove("mode");
        QTest::newRow("no mode") << noMode << "Test payments cannot be used in an accounting report.";
        QJsonObject noTotal = liveAnswer();
        QJsonObject totals = reportTotals();
        // One key missing is enough to refuse the answer, and the message names it. A missing
        // total is not read as zero.
        totals.remove("paidPayouts");
        noTotal.insert("totals", totals);
        QTest::newRow("a total missing")
            << noTotal << "The accounting report could not be read: the total paidPayouts is missing or not a number.";
        QJsonObject textTime = liveAnswer();
        textTime.insert("generatedAt", "this morning");
        QTest::newRow("a time that does not read")
            << textTime << "The accounting report could not be read: generatedAt is not a date and time.";
        QJsonObject badDay = liveAnswer();
        // It is a real day, but month and day lack their leading zeros, and the reader takes only
        // the full form, such as 2026-04-05.
        badDay.insert("to", "2026-4-5");
        QTest::newRow("a short date") << badDay
                                      << "The accounting report could not be read: to is not a yyyy-MM-dd date.";
        QJsonObject noInvoices = liveAnswer();
        noInvoices.remove("invoices");
        QTest::newRow("no invoices") << noInvoices
                                     << "The accounting report could not be read: invoices is missing or not a list.";
        QJsonObject noteNumber = liveAnswer();
        // The list itself is well formed; it is refused for what one entry holds.
        noteNumber.insert("notes", QJsonArray{1});
        QTest::newRow("a note that is a number")
            << noteNumber << "The accounting report could not be read: notes holds a note that is not a text.";
    }
    void refusedAnswers() {
        QFETCH(QJsonObject, json);
        QFETCH(QString, message);
        QCOMPARE(readFailure(json), message);
    }

    // Without a cost side every cost total is unverified; counts are truncated and may be null.
    void readAnswers_data() {
        // The column holds JSON values rather than numbers because null and missing are cases of
        // their own.
        QTest::addColumn<QJsonValue>("count");
        QTest::addColumn<int>("read");
        // Truncated, not rounded: 3.9 reads as 3, where rounding would give 4.
        QTest::newRow("fraction") << QJsonValue(3.9) << 3;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << 0;
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << 0;
    }
    void readAnswers() {
        QFETCH(QJsonValue, count);
        QFETCH(int, read);
        QJsonObject json = liveAnswer();
        // Undefined stands for the missing key. The complete answer has no such count, so leaving
        // it alone is the case wanted.
        if (!count.isUndefined()) {
            json.insert("nonGbpDocumentCount", count);
        }
        const AdminAccountingReport report = AdminAccountingReport::fromJson(json);
        QCOMPARE(report.nonGbpDocumentCount, read);
        QVERIFY(report.expenses.isEmpty());
        QVERIFY(report.reservePots.isEmpty());
        QVERIFY(!report.qaFixture);
        // No value is expected here, not zero: a report without a cost side must not look like one
        // whose costs were checked and came to nothing.
        for (const char *name : {"expenseNet", "expenseVat", "expenseGross", "expenseCashPaid", "reviewedInputVat",
                                 "unpaidExpenseGross", "unreviewedVatEntries"}) {
            const QString key = QString::fromLatin1(name);
            QCOMPARE(report.businessAmount(key), std::optional<qint64>());
        }
        // The milliseconds are kept, and the Z at the end makes it UTC and sets the zone flag
        // checked next.
        QCOMPARE(report.generatedAt, QDateTime(QDate(2026, 4, 6), QTime(9, 15, 0, 250), QTimeZone::utc()));
        QVERIFY(report.generatedAtHasZone);
        QCOMPARE(report.notes, QStringList{"First"});
    }

    void registration_data() {
        QTest::addColumn<QJsonValue>("date");
        QTest::addColumn<QJsonValue>("number");
        QTest::addColumn<int>("creditVat");
        QTest::addColumn<QString>("sentence");
        // The invoice VAT is zero in every row, so this one shows that 250 pence of VAT on
        // credits, a negative amount, is enough to change the sentence.
        QTest::newRow("no date, VAT credited")
            << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null) << -250
            << "VAT registration is not configured, but Stripe records contain sales tax. Review the tax treatment "
               "with your accountant.";
        QTest::newRow("no date, no VAT")
            << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null) << 0
            << "Pellorin is not currently VAT registered. No VAT is recorded on the selected GBP invoices. "
               "Registration must be configured before VAT collection starts.";
        // The date alone decides that the registration is in effect; without a number the sentence
        // says so instead of leaving it out.
        QTest::newRow("a date, no number") << QJsonValue("2025-04-01") << QJsonValue(QJsonValue::Null) << 0
                                           << "VAT registration effective 2025-04-01. VAT number: not recorded.";
        QTest::newRow("a date and a number") << QJsonValue("2025-04-01") << QJsonValue("GB123456789") << 0
                                             << "VAT registration effective 2025-04-01. VAT number: GB123456789.";
    }
    void registration() {
        QFETCH(QJsonValue, date);
        QFETCH(QJsonValue, number);
        QFETCH(int, creditVat);
        QFETCH(QString, sentence);
        QJsonObject json = liveAnswer();
        // Replaces the zero totals of the complete answer with a set that differs only in the
        // credit VAT.
        json.insert("totals", reportTotals(0, creditVat));
        json.insert("vatRegistrationDate", date);
        json.insert("vatNumber", number);
        QCOMPARE(AdminAccountingReport::fromJson(json).registrationDescription(), sentence);
    }

    void money_data() {
        // Amounts are whole pence, so the last two digits become the decimals: 123456 gives
        // 1,234.56.
        QTest::addColumn<qint64>("pence");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << qint64(123456) << "\u00A31,234.56";
        // Zero is written out in full, with both decimals.
        QTest::newRow("nothing") << qint64(0) << "\u00A30.00";
        // The minus sign comes after the pound sign, so -1250 pence reads as £-12.50.
        QTest::newRow("negative") << qint64(-1250) << "\u00A3-12.50";
    }
    void money() {
        QFETCH(qint64, pence);
        QFETCH(QString, text);
        QCOMPARE(accountingMoney(pence), text);
    }

    // The load asks for the period, and fails with the answer's own error text, refusals included.
    void load_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("failure");
        // An empty failure means that the load must succeed.
        QTest::newRow("read") << 200 << liveAnswer() << "";
        // The status alone does not decide: an error text under status 200 fails the load as well.
        QTest::newRow("an error in the answer")
            << 200 << QJsonObject{{"error", "Live payment records are not connected on this server."}}
            << "Live payment records are not connected on this server.";
        QTest::newRow("refused") << 403
                                 << QJsonObject{{"error",
                                                 "Only platform administrators can load the accounting report."}}
                                 << "Only platform administrators can load the accounting report.";
        // With no text in the answer the load falls back on a general sentence, so the failure
        // still has a message.
        QTest::newRow("refused without a text") << 500 << QJsonObject() << "The accounting report could not be loaded.";
    }
    void load() {
        QFETCH(int, status);
        QFETCH(QJsonObject, answer);
        QFETCH(QString, failure);
        auto remote = std::make_shared<FakeAdminRemote>();
        remote->functions.insert("admin-accounting-report", [status, answer](const QJsonObject &) {
            return AdminFunctionReply{status, answer};
        });
        QString failed;
        try {
            // The wait runs the task to its end, and a failed load comes out of it as an
            // exception, which the catch below turns into text.
            const AdminAccountingReport report =
                async::waitForTask(loadAdminAccountingReport(remote, "2025-04-06", "2026-04-05"));
            QCOMPARE(report.to, QStringLiteral("2026-04-05"));
        } catch (const AppError &error) {
            failed = error.message();
        }
        // The text stays empty when nothing was thrown, so this one comparison covers both
        // outcomes: a load that should fail but succeeds is caught too.
        QCOMPARE(failed, failure);
        // Checked for every row, as a refused load must have asked for the same period.
        QCOMPARE(remote->sent.last(), (QJsonObject{{"from", "2025-04-06"}, {"to", "2026-04-05"}}));
    }
};

PELLORIN_TEST_MAIN(TestAccountingReport)
#include "test_accounting_report.moc"
