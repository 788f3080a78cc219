// The budget rates dialog of a labour type, driven as a user does: its checks, the basis switch
// and its live panel, and the costing it answers; and the two number readers the labour dialogs
// share.

#include "features/labour/presentation/labour_budget_rates_dialog.h"

#include "features/labour/domain/labour_number_text.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;

namespace {

// What the dialog's coroutine leaves for the test. A cancelled dialog also has an empty answer, so
// done is what tells it from one still open.
struct RatesRun {
    bool done = false;
    std::optional<LabourRoleCosting> answer;
};

// Both parameters are taken by value, so the coroutine keeps the task and the result alive while
// it is suspended. The answer is written before done, so whoever waits for done can read it.
QCoro::Task<> lbrCollect(QCoro::Task<std::optional<LabourRoleCosting>> task, std::shared_ptr<RatesRun> run) {
    run->answer = co_await std::move(task);
    run->done = true;
}

// A test opens the dialog with open(), works its fields through part() and then waits for
// run->done. The coroutine runs on the test's own event loop, so the result arrives only while a
// wait such as QTRY_VERIFY spins it.
class TestLabourBudgetRates : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    std::shared_ptr<RatesRun> run;
    std::optional<QCoro::Task<>> task;

    // Starts the dialog without waiting for its answer. The lookup follows at once, so the dialog
    // must be created and shown before the task first suspends; otherwise this returns null and
    // the caller's QVERIFY stops the test. A new RatesRun keeps an earlier answer out of this one.
    QDialog *open(LabourRoleCosting costing) {
        run = std::make_shared<RatesRun>();
        task.emplace(lbrCollect(showBudgetRatesDialog(window.get(), QStringLiteral("Joiner"), costing), run));
        auto *dialog = window->findChild<QDialog *>(QStringLiteral("labourBudgetRatesDialog"));
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    // Finds a child by type and object name, at any depth, and gives null if there is none. The
    // callers use the result directly, so a renamed widget has to be renamed here too.
    template<typename T>
    static T *part(QDialog *dialog, const char *name) {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    static QString text(QDialog *dialog, const char *name) { return part<QLabel>(dialog, name)->text(); }

private Q_SLOTS:
    void init() {
        window = std::make_unique<QWidget>();
        window->resize(900, 700);
        window->show();
    }
    void cleanup() {
        // The task goes first, while the window that is its dialog's parent still exists.
        task.reset();
        window.reset();
    }

    // Text that is not a number reads as 0 instead of reporting an error. The dialog's hours check
    // builds on this: "eight" is refused just as "0" is.
    void parseLabourNumberReadsPlainDecimals_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped") << "1,250.50" << 1250.5;
        QTest::newRow("blanks around") << "  24 " << 24.0;
        QTest::newRow("sign and exponent") << "-1.5e2" << -150.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("letters") << "eight" << 0.0;
        // The whole text must be a number; the leading 8 is not kept.
        QTest::newRow("trailing letters") << "8h" << 0.0;
    }
    void parseLabourNumberReadsPlainDecimals() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(parseLabourNumber(text), value);
    }

    void decimalTextShowsWholeNumbersBare_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 8.0 << "8";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("half") << 7.5 << "7.50";
        QTest::newRow("a third rounded") << 200 / 7.5 << "26.67";
        // 0.125 is exact in binary, so this is a true tie; rounding half to even would give 0.12.
        QTest::newRow("a half pence away from zero") << 0.125 << "0.13";
        QTest::newRow("large") << 1200.0 << "1200";
    }
    void decimalTextShowsWholeNumbersBare() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(labourDecimalText(value), text);
    }

    // What a save with these texts does: refused (the dialog stays with its error line) or the
    // costing stored; the client paid value always kept.
    void saveChecksHoursAndCost_data() {
        // The last two columns are the costing expected from an accepted save. Refused rows fill
        // them with 0, and the test returns before comparing them.
        QTest::addColumn<QString>("hours");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<bool>("daily");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("hoursPerDay");
        // The upper limit is inclusive: 24 hours passes and 24.5 does not.
        QTest::newRow("24 hours") << "24"
                                  << "20" << false << true << 20.0 << 24.0;
        QTest::newRow("24.5 hours") << "24.5"
                                    << "20" << false << false << 0.0 << 0.0;
        QTest::newRow("0 hours") << "0"
                                 << "20" << false << false << 0.0 << 0.0;
        QTest::newRow("empty hours") << ""
                                     << "20" << false << false << 0.0 << 0.0;
        QTest::newRow("letters for hours") << "eight"
                                           << "20" << false << false << 0.0 << 0.0;
        // Zero is allowed for the cost though not for the hours.
        QTest::newRow("a cost of 0") << "8"
                                     << "0" << false << true << 0.0 << 8.0;
        QTest::newRow("a negative cost") << "8"
                                         << "-1" << false << false << 0.0 << 0.0;
        QTest::newRow("grouped cost") << "8"
                                      << "1,200" << false << true << 1200.0 << 8.0;
        // The stored rate is 200 / 7.5 = 26.666..., not the 26.67 on show, which would come back
        // as 200.025 a day.
        QTest::newRow("a day rate, unrounded per hour") << "7.5"
                                                        << "200" << true << true << 200 / 7.5 << 7.5;
    }
    void saveChecksHoursAndCost() {
        QFETCH(QString, hours);
        QFETCH(QString, cost);
        QFETCH(bool, daily);
        QFETCH(bool, accepted);
        QFETCH(double, rate);
        QFETCH(double, hoursPerDay);
        // No row expects a rate of 30, so an accepted save that left the opening rate in place
        // would fail.
        QDialog *dialog = open({30, 8, 1234.5});
        QVERIFY(dialog);
        // The basis is switched before the texts are set because switching converts the cost in
        // the field. Done last, it would turn a typed 200 into 200 x 7.5 = 1500.
        if (daily) {
            QTest::mouseClick(part<QPushButton>(dialog, "labourRatesDaily"), Qt::LeftButton);
        }
        part<QLineEdit>(dialog, "labourRatesHours")->setText(hours);
        part<QLineEdit>(dialog, "labourRatesCost")->setText(cost);
        QTest::mouseClick(part<QPushButton>(dialog, "labourRatesSave"), Qt::LeftButton);
        if (!accepted) {
            // Nothing further may happen meanwhile: what follows checks that nothing did.
            QTest::qWait(20);
            QVERIFY(!run->done);
            QVERIFY(dialog->isVisible());
            QVERIFY(part<QLabel>(dialog, "labourRatesError")->isVisibleTo(dialog));
            QCOMPARE(part<QLineEdit>(dialog, "labourRatesHours")->text(), hours);
            // Closes the refused dialog so that its coroutine can finish; a cancel must answer
            // with no costing.
            dialog->reject();
            QTRY_VERIFY(run->done);
            QVERIFY(!run->answer);
            return;
        }
        QTRY_VERIFY(run->done);
        QVERIFY(run->answer);
        // QCOMPARE allows doubles a tiny relative difference, far too small to let a rate rounded
        // to pence through.
        QCOMPARE(run->answer->hourlyRate, rate);
        QCOMPARE(run->answer->hoursPerDay, hoursPerDay);
        QCOMPARE(run->answer->clientPaidValue, 1234.5);
    }

    // 8 hours at £25 an hour is £200 a day and back; with no hours the cost text stays as typed.
    void theBasisSwitchConvertsTheCostAndThePanelFollows() {
        QDialog *dialog = open({25, 8, 0});
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Joiner \u00B7 budget rates"));
        auto *cost = part<QLineEdit>(dialog, "labourRatesCost");
        QCOMPARE(cost->text(), QStringLiteral("25"));
        QCOMPARE(text(dialog, "labourRatesPerDay"), QStringLiteral("\u00A3200.00 / day"));
        QTest::mouseClick(part<QPushButton>(dialog, "labourRatesDaily"), Qt::LeftButton);
        QCOMPARE(cost->text(), QStringLiteral("200"));
        QCOMPARE(cost->accessibleName(), QStringLiteral("Cost per operative day"));
        // The day figure stays at £200.00 because cost and basis changed together: 25 x 8 before,
        // 200 as typed now.
        QCOMPARE(text(dialog, "labourRatesPerDay"), QStringLiteral("\u00A3200.00 / day"));
        QCOMPARE(text(dialog, "labourRatesPerHour"), QStringLiteral("8 hours \u00D7 \u00A325.00 / hour"));
        // The basis in force again: nothing moves.
        QTest::mouseClick(part<QPushButton>(dialog, "labourRatesDaily"), Qt::LeftButton);
        QCOMPARE(cost->text(), QStringLiteral("200"));
        QTest::mouseClick(part<QPushButton>(dialog, "labourRatesHourly"), Qt::LeftButton);
        QCOMPARE(cost->text(), QStringLiteral("25"));

        // Empty hours count as 0, so there is no factor to convert by. The basis still becomes
        // daily, and the panel shows £0.00 an hour instead of dividing 25 by 0.
        part<QLineEdit>(dialog, "labourRatesHours")->setText(QString());
        QTest::mouseClick(part<QPushButton>(dialog, "labourRatesDaily"), Qt::LeftButton);
        QCOMPARE(cost->text(), QStringLiteral("25"));
        QCOMPARE(text(dialog, "labourRatesPerHour"), QStringLiteral("0 hours \u00D7 \u00A30.00 / hour"));

        // The basis is still daily from the last click, so 200 is a day's cost and the hourly
        // figure is 200 / 7.5, shown as 26.67. The panel follows the edits without a save.
        part<QLineEdit>(dialog, "labourRatesHours")->setText(QStringLiteral("7.5"));
        cost->setText(QStringLiteral("200"));
        QCOMPARE(text(dialog, "labourRatesPerDay"), QStringLiteral("\u00A3200.00 / day"));
        QCOMPARE(text(dialog, "labourRatesPerHour"), QStringLiteral("7.50 hours \u00D7 \u00A326.67 / hour"));
        dialog->reject();
        QTRY_VERIFY(run->done);
        QVERIFY(!run->answer);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestLabourBudgetRates)
#include "test_labour_budget_rates.moc"
