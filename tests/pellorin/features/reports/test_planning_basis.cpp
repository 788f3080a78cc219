// The report planning basis: the checks of "Apply settings" in their order, by a table of typed
// entries, and the dialog as a user works it: the running total on every keystroke, a refusal shown
// and the dialog kept open, "Cancel" changing nothing, and the month fields three or four to a row.

#include "features/reports/domain/planning_basis_entry.h"
#include "features/reports/presentation/portfolio_performance_page/report_planning_basis_dialog.h"

#include "shared/kit/buttons.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "async/wait_for.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;

namespace {

// The period starts and ends mid-month and crosses a new year. Its start month decides what the
// month fields stand for: field 0 is November 2026, field 2 is January 2027 and field 5 is April
// 2027.
const ReportPeriod planningPeriod{QDate(2026, 11, 20), QDate(2027, 2, 5)};

// Turns whole numbers into the texts the month fields hold, since an entry carries what was typed
// rather than parsed numbers.
QStringList weights(const QList<int> &values) {
    QStringList texts;
    for (int value : values) {
        texts << QString::number(value);
    }
    return texts;
}

// The weights sum to 100: 7+7+9+8+9+9+8+5+10+10+10+8. The cases below change one or two of them
// and rely on that total, so a changed default here shifts their sums as well.
const QStringList defaultWeights = weights({7, 7, 9, 8, 9, 9, 8, 5, 10, 10, 10, 8});

} // namespace

// The entry tests call the domain check directly with texts; the dialog tests type into the fields
// and click the buttons. Both compare refusals with the message constants of planning_basis_entry,
// so a change of wording there needs no change here.
class TestPlanningBasis : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initialTexts() {
        const planning_basis_entry::Entry entry = planning_basis_entry::Entry::of(PlanningTargets());
        QCOMPARE(entry.turnover, QStringLiteral("26000000"));
        QCOMPARE(entry.margin, QStringLiteral("19.0"));
        QCOMPARE(entry.months, defaultWeights);
        PlanningTargets finer;
        // The default margin is written with one decimal, "19.0", but a finer one must keep its
        // second decimal: cutting 17.25 to one place would change the setting merely by opening
        // and applying the dialog.
        finer.grossMarginPercent = 17.25;
        QCOMPARE(planning_basis_entry::Entry::of(finer).margin, QStringLiteral("17.25"));
    }

    void check_data() {
        QTest::addColumn<QString>("turnover");
        QTest::addColumn<QString>("margin");
        QTest::addColumn<QStringList>("months");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        const QString turnover = planning_basis_entry::turnoverMessage;
        const QString margin = planning_basis_entry::marginMessage;
        const QString phasing = planning_basis_entry::phasingMessage;
        // 10.5 and 9.5 replace two weights of 10, so the total stays at 100 and the refusal can
        // come only from the weights not being whole numbers.
        QStringList decimal = defaultWeights;
        decimal[8] = "10.5";
        decimal[9] = "9.5";
        // The first weight is 7, so 6 gives a total of 99 and the 8 below gives 101: one step
        // either side of the accepted 100.
        QStringList ninetyNine = defaultWeights;
        ninetyNine[0] = "6";
        QStringList hundredOne = defaultWeights;
        hundredOne[0] = "8";
        QStringList single = weights({100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        // 107 and -7 sum to 100, so the total alone would let this pass; the sign of the single
        // weight has to be checked too.
        QStringList negative = weights({107, -7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        QStringList unreadable = defaultWeights;
        unreadable[3] = "x";
        QTest::newRow("the defaults") << "26000000"
                                      << "19.0" << defaultWeights << "";
        // Surrounding spaces and commas are tolerated in the turnover, while the next row shows
        // that a currency sign or a letter is not.
        QTest::newRow("thousands separators") << " 26,000,000 "
                                              << "19" << defaultWeights << "";
        QTest::newRow("a currency sign and words") << "£26m"
                                                   << "19" << defaultWeights << turnover;
        QTest::newRow("a turnover of 0") << "0"
                                         << "19" << defaultWeights << turnover;
        QTest::newRow("a negative turnover") << "-5"
                                             << "19" << defaultWeights << turnover;
        // Two fields are wrong but one message is expected, which fixes the order: the turnover is
        // checked before the margin.
        QTest::newRow("a bad turnover with a bad margin: the turnover only") << "0"
                                                                             << "abc" << defaultWeights << turnover;
        // Both ends of the margin range are accepted, 0 here and 100 in the next row; 100.5 and -1
        // fall outside it.
        QTest::newRow("a margin of 0") << "1000"
                                       << "0" << defaultWeights << "";
        QTest::newRow("a margin of 100") << "1000"
                                         << "100" << defaultWeights << "";
        QTest::newRow("a margin of 100.5") << "1000"
                                           << "100.5" << defaultWeights << margin;
        QTest::newRow("a margin of -1") << "1000"
                                        << "-1" << defaultWeights << margin;
        QTest::newRow("a margin in words") << "1000"
                                           << "nineteen" << defaultWeights << margin;
        QTest::newRow("a decimal weight, though the total is 100") << "1000"
                                                                   << "19" << decimal << phasing;
        QTest::newRow("a total of 99") << "1000"
                                       << "19" << ninetyNine << phasing;
        QTest::newRow("a total of 101") << "1000"
                                        << "19" << hundredOne << phasing;
        // A weight of 0 is valid, so a whole year may rest on one month.
        QTest::newRow("one weight of 100, eleven of 0") << "1000"
                                                        << "19" << single << "";
        QTest::newRow("a negative weight, though the total is 100") << "1000"
                                                                    << "19" << negative << phasing;
        QTest::newRow("an unreadable month") << "1000"
                                             << "19" << unreadable << phasing;
    }
    void check() {
        QFETCH(QString, turnover);
        QFETCH(QString, margin);
        QFETCH(QStringList, months);
        QFETCH(QString, refusal);
        const auto checked = planning_basis_entry::check({turnover, margin, months});
        // An empty refusal column marks an accepted row. A refused row ends here, as it yields a
        // message and no targets to compare.
        if (!refusal.isEmpty()) {
            QCOMPARE(std::get<QString>(checked), refusal);
            return;
        }
        const PlanningTargets targets = std::get<PlanningTargets>(checked);
        // The expected number is worked out from the typed text in the same tolerant way: "
        // 26,000,000 " loses its commas and spaces and reads as 26000000.
        QCOMPARE(targets.turnoverTarget, QString(turnover).remove(',').trimmed().toDouble());
        QCOMPARE(targets.grossMarginPercent, margin.toDouble());
        QCOMPARE(targets.monthlyPhasing.size(), 12);
        QCOMPARE(std::accumulate(targets.monthlyPhasing.cbegin(), targets.monthlyPhasing.cend(), 0), 100);
    }

    void monthFieldsAndRunningTotal() {
        QWidget window;
        auto *dialog = new ReportPlanningBasisDialog(&window, planningPeriod, PlanningTargets());
        dialog->show();
        QCOMPARE(dialog->monthFields().size(), 12);
        QCOMPARE(dialog->allocatedText(), QStringLiteral("100% allocated"));
        // Field 5 is April 2027, five months after November, and holds the default weight 9.
        QLineEdit *april = dialog->monthFields().at(5);
        // With the old text selected, typing replaces it. Otherwise the "x" would follow the 9,
        // Backspace would leave the 9 in place, and "18" would make 918.
        april->selectAll();
        QTest::keyClicks(april, "x");
        // An unreadable field counts as 0 in the running total, 100 - 9 = 91, and is not refused
        // while typing.
        QCOMPARE(dialog->allocatedText(), QStringLiteral("91% allocated"));
        QTest::keyClick(april, Qt::Key_Backspace);
        QTest::keyClicks(april, "18");
        // The total may pass 100 during typing: 91 + 18 = 109. The sum is judged when "Apply
        // settings" is clicked.
        QCOMPARE(dialog->allocatedText(), QStringLiteral("109% allocated"));
        april->setText("x");
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->errorText(), planning_basis_entry::phasingMessage);
        QVERIFY(!dialog->applied());
        // A later "Apply settings" replaces the message with its own.
        april->setText("9");
        // April is back at 9 and the total at 100, so the margin is now the one wrong field and
        // the old phasing message has to give way.
        dialog->marginField()->setText("101");
        QTest::mouseClick(dialog->applyButton(), Qt::LeftButton);
        QCOMPARE(dialog->errorText(), planning_basis_entry::marginMessage);
    }

    void monthColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // 619 and 620 are the two sides of the threshold, so moving it by a single pixel fails one
        // of the rows.
        QTest::newRow("narrow: three") << 619 << 3;
        QTest::newRow("from 620: four") << 620 << 4;
    }
    void monthColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget window;
        ReportPlanningBasisDialog dialog(&window, planningPeriod, PlanningTargets());
        // Qt holds back the resize event of a hidden widget until it is shown, so the dialog is
        // shown before its grid is resized.
        dialog.show();
        dialog.monthGrid()->resize(width, dialog.monthGrid()->height());
        QCOMPARE(dialog.monthGrid()->columns(), columns);
    }

    // The months follow the period's start month into the next year.
    void monthLabels() {
        QWidget window;
        ReportPlanningBasisDialog dialog(&window, planningPeriod, PlanningTargets());
        QCOMPARE(dialog.monthFields().first()->accessibleName(), QStringLiteral("November 2026"));
        QCOMPARE(dialog.monthFields().at(2)->accessibleName(), QStringLiteral("January 2027"));
    }

    void applyAndCancel_data() {
        QTest::addColumn<bool>("apply");
        QTest::newRow("applied") << true;
        QTest::newRow("cancelled") << false;
    }
    void applyAndCancel() {
        QFETCH(bool, apply);
        QWidget window;
        window.show();
        PlanningTargets current;
        current.turnoverTarget = 12'000'000;
        // The call returns a task while the dialog stays open, which lets the test find it among
        // the window's children, fill it in and click. The task is awaited only after the click
        // that answers it.
        auto shown = showReportPlanningBasisDialog(&window, planningPeriod, current);
        auto *dialog = window.findChild<ReportPlanningBasisDialog *>();
        QVERIFY(dialog);
        // The dialog opens with the targets passed in, not the default 26000000, and writes them
        // as plain digits without separators or an exponent.
        QCOMPARE(dialog->turnoverField()->text(), QStringLiteral("12000000"));
        dialog->turnoverField()->setText("30,000,000");
        // 100 in the first month and 0 in the other eleven keep the total at 100. With another
        // total "Apply settings" would be refused, the dialog would stay open and the wait below
        // would get no answer.
        dialog->monthFields().first()->setText("100");
        for (int i = 1; i < 12; ++i) {
            dialog->monthFields().at(i)->setText("0");
        }
        QTest::mouseClick(apply ? dialog->applyButton() : dialog->cancelButton(), Qt::LeftButton);
        const std::optional<PlanningTargets> answer = async::waitForTask(std::move(shown));
        if (!apply) {
            // Cancelling gives no targets at all, although the fields were edited, so a caller can
            // tell it from applying unchanged settings.
            QVERIFY(!answer);
            return;
        }
        QVERIFY(answer);
        QCOMPARE(answer->turnoverTarget, 30'000'000.0);
        // The margin field was not touched, so its initial text has to come back as the same
        // number.
        QCOMPARE(answer->grossMarginPercent, 19.0);
        QCOMPARE(answer->monthlyPhasing, (QList<int>{100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output is included after it;
// without that its meta-object code would be missing.
PELLORIN_TEST_MAIN(TestPlanningBasis)
#include "test_planning_basis.moc"
