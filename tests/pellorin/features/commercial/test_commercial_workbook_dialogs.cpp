// The workbook commands' dialogs as a user drives them: the statement choices of the export and of
// the import (which button is the workbook's match) and the decision time with its date and time
// pickers.

#include "features/commercial/presentation/commercial_workbook_dialogs.h"

#include "async/wait_for.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QTimeEdit>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::commercial;

namespace {

// The sums add up to 1250.004, so the dialog's "GBP 1,250.00" and the "GBP 250.00" of Fit out
// check both the adding and the rounding to two decimals. The ids end up in the button names, as
// in "excelChoice_b".
QList<ProjectFinancialStatement> wdStatements() {
    return {ProjectFinancialStatement{QStringLiteral("a"), QStringLiteral("Main works"), 1000},
            ProjectFinancialStatement{QStringLiteral("b"), QStringLiteral("Fit out"), 250.004}};
}

// Polls through the event loop until a dialog with this object name is found below the parent and
// visible. It gives null when the wait runs out, so callers check the pointer before they touch
// the dialog.
QDialog *wdOpened(QWidget &parent, const QString &name) {
    QDialog *dialog = nullptr;
    const auto shown = [&] {
        // The search is repeated on each poll because the dialog may not exist yet when the
        // waiting starts.
        dialog = parent.findChild<QDialog *>(name);
        return dialog && dialog->isVisible();
    };
    if (!QTest::qWaitFor(shown)) {
        return nullptr;
    }
    return dialog;
}

// A null button reads as empty text, so a failed lookup reaches the caller's comparison and is not
// dereferenced.
QString wdText(QAbstractButton *button) { return button ? button->text() : QString(); }

} // namespace

// Each slot starts a dialog task under its own visible parent, works the dialog through named
// child widgets, and then waits for the task to read the answer. The wait comes last because the
// task finishes only when the dialog is answered or rejected.
class TestCommercialWorkbookDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void excelChoiceOffersTheCombinedProject() {
        QWidget parent;
        parent.show();
        auto task = showChooseFinancialStatementForExcelDialog(&parent, wdStatements());
        QDialog *dialog = wdOpened(parent, QStringLiteral("chooseExcelStatementDialog"));
        QVERIFY(dialog);
        QStringList texts;
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            texts << label->text();
        }
        // The count and the total belong to the combined choice: 1000 + 250.004 = 1250.004, shown
        // as 1,250.00. Labels are matched by text, so their place in the layout does not matter.
        QVERIFY(texts.contains(QStringLiteral("2 funding packages \u00B7 GBP 1,250.00")));
        QVERIFY(texts.contains(QStringLiteral("GBP 250.00")));
        // The click answers the dialog and lets the task finish. It has to happen before the wait
        // below, as nothing else in this test would close the dialog.
        dialog->findChild<QAbstractButton *>(QStringLiteral("excelChoice_b"))->click();
        const std::optional<CommercialExcelSelection> chosen = async::waitForTask(std::move(task));
        // Picking one statement must return that statement with the combined flag off; the id
        // below tells which of the two it was.
        QVERIFY(chosen && !chosen->combined && chosen->statement);
        QCOMPARE(chosen->statement->id, QStringLiteral("b"));
    }

    void importChoiceMarksTheWorkbookMatch_data() {
        QTest::addColumn<QString>("workbookId");
        QTest::addColumn<QString>("marked"); // empty: no button marked
        QTest::newRow("a statement's workbook") << "b"
                                                << "b";
        // The combined project's id belongs to neither statement, so neither button may carry the
        // match text.
        QTest::newRow("the combined project's workbook") << "combined-project"
                                                         << "";
    }
    void importChoiceMarksTheWorkbookMatch() {
        QFETCH(QString, workbookId);
        QFETCH(QString, marked);
        QWidget parent;
        parent.show();
        auto task = showChooseFinancialStatementForImportDialog(&parent, wdStatements(), workbookId);
        QDialog *dialog = wdOpened(parent, QStringLiteral("chooseImportStatementDialog"));
        QVERIFY(dialog);
        // Both buttons are checked, so the test also fails if the wrong one is marked. For
        // workbook "b", button "a" must lack the suffix and button "b" must end with it.
        for (const QString &id : {QStringLiteral("a"), QStringLiteral("b")}) {
            const QString text = wdText(dialog->findChild<QAbstractButton *>(QStringLiteral("importChoice_") + id));
            QCOMPARE(text.endsWith(QStringLiteral(" \u00B7 workbook match")), id == marked);
        }
        // Rejecting counts as making no choice: the task still finishes, but with an empty
        // optional.
        dialog->reject();
        QCOMPARE(async::waitForTask(std::move(task)), std::nullopt);
    }

    void decisionTimeNeedsADate() {
        QWidget parent;
        parent.show();
        // The 3 is the number of matching lines and the 1 the number that will change. Their
        // values also pick the plural "lines" and the singular "1 line" in the text checked below.
        auto task = showImportDecisionTimeDialog(&parent, QStringLiteral("Main works"), 3, 1);
        QDialog *dialog = wdOpened(parent, QStringLiteral("importDecisionTimeDialog"));
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("importCounts"))->text(),
                 QStringLiteral("3 matching lines found. 1 line will be updated with the returned approval status and "
                                "client comments."));
        auto *date = dialog->findChild<QAbstractButton *>(QStringLiteral("importDecisionDate"));
        auto *time = dialog->findChild<QAbstractButton *>(QStringLiteral("importDecisionTime"));
        auto *removeTime = dialog->findChild<QAbstractButton *>(QStringLiteral("importRemoveTime"));
        QCOMPARE(date->text(), QStringLiteral("Select required date"));
        QCOMPARE(time->text(), QStringLiteral("Add time (optional)"));
        // isHidden asks whether the widget itself was hidden, so the answer does not depend on
        // whether the dialog around it is showing.
        QVERIFY(removeTime->isHidden());

        // Confirming without a date must leave the dialog open and the task pending, with the
        // reason shown in the error label. The same button is clicked again at the end, once a
        // date is set.
        dialog->findChild<QAbstractButton *>(QStringLiteral("importResponses"))->click();
        QVERIFY(dialog->isVisible());
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("importDecisionError"));
        QCOMPARE(error->text(), QStringLiteral("Select the actual approval / response date before importing."));

        time->click();
        // The pickers are searched for below the decision dialog and not below the outer parent,
        // since they open as its children.
        QDialog *timePicker = wdOpened(*dialog, QStringLiteral("pellorinTimePicker"));
        QVERIFY(timePicker);
        // With no time chosen yet the picker starts at noon.
        QCOMPARE(timePicker->findChild<QTimeEdit *>(QStringLiteral("timePickerInput"))->time(), QTime(12, 0));
        timePicker->findChild<QTimeEdit *>(QStringLiteral("timePickerInput"))->setTime(QTime(14, 5));
        timePicker->accept();
        // The chosen time reaches the button only after the picker's result has gone through the
        // event loop, so the check retries for a while.
        QTRY_COMPARE(time->text(), QStringLiteral("14:05"));
        QVERIFY(!removeTime->isHidden());

        date->click();
        QDialog *datePicker = wdOpened(*dialog, QStringLiteral("pellorinDatePicker"));
        QVERIFY(datePicker);
        datePicker->accept(); // today, the picker's start
        QTRY_COMPARE(date->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        // Choosing a date clears the error left by the first attempt to import.
        QVERIFY(error->isHidden());

        dialog->findChild<QAbstractButton *>(QStringLiteral("importResponses"))->click();
        const std::optional<CommercialExcelImportTiming> timing = async::waitForTask(std::move(task));
        QVERIFY(timing);
        QCOMPARE(timing->date, QDate::currentDate());
        QCOMPARE(timing->time, std::optional<QTime>(QTime(14, 5)));
    }

    // An accepted time can be taken back, and the import then carries the date with no time of
    // day.
    void removingTheTimeKeepsTheDateAlone() {
        QWidget parent;
        parent.show();
        auto task = showImportDecisionTimeDialog(&parent, QStringLiteral("Main works"), 1, 1);
        QDialog *dialog = wdOpened(parent, QStringLiteral("importDecisionTimeDialog"));
        QVERIFY(dialog);
        dialog->findChild<QAbstractButton *>(QStringLiteral("importDecisionTime"))->click();
        QDialog *timePicker = wdOpened(*dialog, QStringLiteral("pellorinTimePicker"));
        QVERIFY(timePicker);
        // Accepted unchanged, so the time chosen here is the picker's starting value. It must not
        // come back in the result after the removal.
        timePicker->accept();
        auto *removeTime = dialog->findChild<QAbstractButton *>(QStringLiteral("importRemoveTime"));
        // The remove button appears once the time has been taken over. Clicking before that would
        // leave nothing to remove, and the time could arrive afterwards.
        QTRY_VERIFY(!removeTime->isHidden());
        removeTime->click();
        // No retry is needed here, because the click runs its handler before it returns.
        QVERIFY(removeTime->isHidden());
        dialog->findChild<QAbstractButton *>(QStringLiteral("importDecisionDate"))->click();
        QDialog *datePicker = wdOpened(*dialog, QStringLiteral("pellorinDatePicker"));
        QVERIFY(datePicker);
        datePicker->accept();
        // The picker has to be gone before the import is confirmed.
        QTRY_VERIFY(!datePicker->isVisible());
        dialog->findChild<QAbstractButton *>(QStringLiteral("importResponses"))->click();
        const std::optional<CommercialExcelImportTiming> timing = async::waitForTask(std::move(task));
        QVERIFY(timing);
        // An empty optional, and not midnight or noon, is how the result says that no time was
        // given.
        QCOMPARE(timing->time, std::nullopt);
    }
};

PELLORIN_TEST_MAIN(TestCommercialWorkbookDialogs)
#include "test_commercial_workbook_dialogs.moc"
