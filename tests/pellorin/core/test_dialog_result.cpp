// Awaiting a dialog's answer without a loop of its own: the answer's code, Rejected when the dialog
// goes first, and an answer given before the await is not lost.

#include "async/wait_for.h"
#include "core/platform/dialog_result.h"

#include <QCoroTask>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "test_registry.h"

using namespace pellorin;

namespace {

QCoro::Task<int> answerOf(QPointer<QDialog> dialog, bool *resumedWithDialog) {
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    *resumedWithDialog = !dialog.isNull();
    co_return result;
}

// Awaits the dialog, then tells whether a guard on its parent already read null.
QCoro::Task<int> answerSeeingParent(QPointer<QDialog> dialog, QPointer<QWidget> parent, bool *parentGone) {
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    *parentGone = parent.isNull();
    co_return result;
}

} // namespace

class TestDialogResult : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The waiter resumes straight from the answer, the dialog still there, with its exact code.
    void answersTheDialogsCode_data() {
        QTest::addColumn<int>("code"); // what the dialog is closed with
        QTest::newRow("accepted") << int(QDialog::Accepted);
        QTest::newRow("rejected") << int(QDialog::Rejected);
        QTest::newRow("own code") << 7;
    }
    void answersTheDialogsCode() {
        QFETCH(int, code);
        QWidget window;
        auto *dialog = new QDialog(&window);
        bool resumedWithDialog = false;
        auto waiting = answerOf(dialog, &resumedWithDialog);
        QVERIFY2(!waiting.isReady(), "the dialog must not hold up its caller");
        QVERIFY(dialog->isVisible());
        if (code == QDialog::Accepted) {
            dialog->accept();
        } else if (code == QDialog::Rejected) {
            dialog->reject();
        } else {
            dialog->done(code);
        }
        QVERIFY(waiting.isReady());
        QCOMPARE(async::waitForTask(std::move(waiting)), code);
        QVERIFY(resumedWithDialog);
    }

    // The dialog goes with its window before any answer: the waiter gets Rejected once, on the next
    // turn of the event loop, when a guard on the window reads null (while the window deletes its
    // children it is half destroyed, and a guard on it still reads non-null).
    void destroyedFirstIsRejectedOnceItsParentIsGone() {
        auto window = std::make_unique<QWidget>();
        QPointer<QDialog> dialog = new QDialog(window.get());
        bool parentGone = false;
        auto waiting = answerSeeingParent(dialog, window.get(), &parentGone);
        window.reset();
        QVERIFY(!dialog);
        QVERIFY2(!waiting.isReady(), "the waiter must not resume inside the window's destructor");
        QCOMPARE(async::waitForTask(std::move(waiting)), int(QDialog::Rejected));
        QVERIFY(parentGone);
    }

    // An answer given before the await is kept, and a later destruction does not overwrite it.
    void answerBeforeAwaitIsKept() {
        QWidget window;
        auto *dialog = new QDialog(&window);
        DialogResult finished(dialog);
        dialog->open();
        dialog->done(3);
        delete dialog;
        QVERIFY(finished.await_ready());
        QCOMPARE(finished.await_resume(), 3);
    }
};

PELLORIN_TEST_MAIN(TestDialogResult)
#include "test_dialog_result.moc"
