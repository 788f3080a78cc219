// The CVR page's dialogs: what they ask, what Enter and the buttons answer.

#include "async/wait_for.h"
#include "features/cvr/presentation/cvr_page/cvr_page_dialogs.h"

#include "test_registry.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Pending events run before the lookup, so a dialog whose showing was queued is there to be found.
// The search covers every descendant of the parent and gives null when no dialog has that object
// name, so callers verify the result.
QDialog *openDialog(QWidget &parent, const QString &name) {
    QCoreApplication::processEvents();
    return parent.findChild<QDialog *>(name);
}

// The text must match exactly, and the first match wins. Null means that the dialog has no such
// button.
QPushButton *buttonNamed(QDialog *dialog, const QString &text) {
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

class TestCvrPageDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void summaryName_data() {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enter");
        // An empty optional stands for a dialog that was cancelled, which keeps it apart from any
        // name that was typed.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("add with Enter, trimmed")
            << false << "  Design fees " << true << std::optional<QString>("Design fees");
        QTest::newRow("add cancelled") << false << "Design fees" << false << std::optional<QString>();
        // The field opens on "Fees", so typing " B" at its end must give "Fees B". The space is
        // inside the name by then, so trimming leaves it alone.
        QTest::newRow("rename keeps the current name before the typing")
            << true << " B" << true << std::optional<QString>("Fees B");
    }
    void summaryName() {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(std::optional<QString>, answer);
        QWidget parent;
        // A QCoro task starts running as soon as it is called, up to its first suspension, so the
        // dialog can be looked up while the answer is still pending. The task is kept to be
        // awaited at the end.
        QCoro::Task<std::optional<QString>> asking =
            rename ? showRenameCvrSummaryDialog(&parent, "Fees") : showAddCvrSummaryDialog(&parent);
        QDialog *dialog = openDialog(parent, "cvrSummaryNameDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(),
                 rename ? QStringLiteral("Rename CVR summary") : QStringLiteral("Add CVR summary"));
        auto *field = dialog->findChild<QLineEdit *>("cvrSummaryName");
        QVERIFY(field);
        QCOMPARE(field->placeholderText(), QStringLiteral("e.g. Design fees"));
        // Moving the cursor to the end also drops any selection, so the keys are added after the
        // current name and do not replace it.
        field->setCursorPosition(field->text().size());
        QTest::keyClicks(field, typed);
        if (enter) {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            // Cancel does not finish the task here, because a second dialog opens as a child of
            // this one. That is why the question is looked up under the name dialog and not under
            // the parent.
            buttonNamed(dialog, "Cancel")->click();
            // The name was typed: closing asks first.
            QDialog *question = openDialog(*dialog, "confirmActionDialog");
            QVERIFY(question);
            QCOMPARE(question->windowTitle(), QStringLiteral("Discard changes?"));
            buttonNamed(question, "Discard")->click();
        }
        // The task can only be moved, not copied, and waiting for it uses it up, so this is the
        // last step on both paths.
        QCOMPARE(async::waitForTask(std::move(asking)), answer);
    }

    void confirmations_data() {
        QTest::addColumn<bool>("line");
        QTest::addColumn<bool>("enter");
        QTest::addColumn<bool>("answer");
        QTest::newRow("summary, Enter confirms") << false << true << true;
        QTest::newRow("summary kept") << false << false << false;
        QTest::newRow("row, Enter confirms") << true << true << true;
        QTest::newRow("row kept") << true << false << false;
    }
    void confirmations() {
        QFETCH(bool, line);
        QFETCH(bool, enter);
        QFETCH(bool, answer);
        QWidget parent;
        // The same prompt serves both dialogs, so the summary dialog also shows a "Delete row"
        // button: the confirm label comes from the prompt, while the keep label differs by dialog.
        const CvrConfirmPrompt prompt{"Delete Scaffold?", "This row will be deleted from the live CVR.", "Delete row"};
        QCoro::Task<bool> asking =
            line ? showRemoveCvrLineDialog(&parent, prompt) : showRemoveCvrSummaryDialog(&parent, prompt);
        QDialog *dialog = openDialog(parent, line ? "cvrRemoveLineDialog" : "cvrRemoveSummaryDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), prompt.title);
        QVERIFY(buttonNamed(dialog, "Delete row"));
        QPushButton *keep = buttonNamed(dialog, line ? "Keep row" : "Keep summary");
        QVERIFY(keep);
        if (enter) {
            // The key goes to the dialog itself and not to a button, so a true answer shows that
            // confirming is what Enter does by default.
            QTest::keyClick(dialog, Qt::Key_Return);
        } else {
            keep->click();
        }
        QCOMPARE(async::waitForTask(std::move(asking)), answer);
    }

    void closePeriodQuestion() {
        // The wording is checked on the function alone, apart from the dialog: the first date is
        // the period being closed, the second the reporting date of the next live CVR.
        QCOMPARE(
            cvrClosePeriodText(QDate(2025, 1, 31), QDate(2025, 2, 28)),
            QStringLiteral("31 January 2025 will be saved as an immutable, read-only snapshot.\n\nThe next live CVR "
                           "will start with the current commercial position and a reporting date of 28 February "
                           "2025. You can change that next date afterwards."));
        QWidget parent;
        QCoro::Task<bool> asking = showCloseCvrPeriodDialog(&parent, QDate(2025, 1, 31), QDate(2025, 2, 28));
        QDialog *dialog = openDialog(parent, "cvrClosePeriodDialog");
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Close this CVR period?"));
        buttonNamed(dialog, "Cancel")->click();
        QVERIFY(!async::waitForTask(std::move(asking)));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestCvrPageDialogs)
#include "test_cvr_page_dialogs.moc"
