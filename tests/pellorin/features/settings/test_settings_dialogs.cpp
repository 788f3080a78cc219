// The settings page's dialogs, opened without blocking and answered as a user would.

#include "async/wait_for.h"
#include "features/settings/presentation/account_deletion_dialog.h"
#include "features/settings/presentation/team_prompt_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::settings;

namespace {

// Runs `answer` on the dialog as soon as it is open. The answer goes with the object returned, which
// the caller keeps after the locals the answer writes: should the dialog never open, it cannot run in
// a later test.
[[nodiscard]] std::unique_ptr<QObject> whenOpen(std::function<void(QDialog *)> answer) {
    // The timer's context object: destroying it cancels a callback that has not yet run.
    auto answering = std::make_unique<QObject>();
    // A zero timer fires on a later turn of the event loop, so this must be set up before the
    // dialog is shown and the task is waited for. It fires once and does not try again.
    QTimer::singleShot(0, answering.get(), [answer] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // QVERIFY returns from this lambda only. The test is marked as failed, but the code that
        // is waiting for the dialog carries on.
        QVERIFY(dialog);
        answer(dialog);
    });
    return answering;
}

// Compares the whole text, including letter case, and gives null when no button has it.
QPushButton *button(QDialog *dialog, const QString &text) {
    for (auto *candidate : dialog->findChildren<QPushButton *>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

// What the dialog shows: its title (in the title bar) and the text of its labels.
QStringList labels(QDialog *dialog) {
    QStringList texts{dialog->windowTitle()};
    // findChildren searches all levels, so labels in nested widgets are found too. The text of a
    // checkbox is not a label and is left out.
    for (auto *label : dialog->findChildren<QLabel *>()) {
        texts << label->text();
    }
    return texts;
}

} // namespace

// Each test first arranges an answer with whenOpen, then waits for the task that shows the dialog.
// The answer copies what it needs into the test's locals while the dialog is open, and the checks
// on those follow once the task has ended.
class TestSettingsDialogs : public QObject {
    Q_OBJECT

    QWidget window;

private Q_SLOTS:
    // Runs once before all tests; the same window is the parent of every dialog.
    void initTestCase() { window.show(); }

    // The column answered tells whether the dialog returns a choice at all; deleteWorkspace is
    // compared only when it does.
    void deletionRequest_data() {
        QTest::addColumn<bool>("mayDeleteWorkspace");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("press");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("deleteWorkspace");
        QTest::newRow("administrator asks for the workspace too")
            << true << true << "Submit deletion request" << true << true;
        QTest::newRow("administrator, personal account only")
            << true << false << "Submit deletion request" << true << false;
        // Without the right to delete the workspace there is no box to tick, and the choice must
        // then say false.
        QTest::newRow("member: no workspace choice") << false << false << "Submit deletion request" << true << false;
        // The box is ticked first, to show that keeping the account drops the whole answer, tick
        // included.
        QTest::newRow("keep account") << true << true << "Keep account" << false << false;
    }
    void deletionRequest() {
        QFETCH(bool, mayDeleteWorkspace);
        QFETCH(bool, tick);
        QFETCH(QString, press);
        QFETCH(bool, answered);
        QFETCH(bool, deleteWorkspace);
        bool offeredWorkspace = false;
        QStringList shown;
        const auto answering = whenOpen([&](QDialog *dialog) {
            shown = labels(dialog);
            auto *box = dialog->findChild<QCheckBox *>("deleteWorkspaceBox");
            // Only noted here and compared after the dialog has closed, so a missing box is not an
            // error for a plain member.
            offeredWorkspace = box != nullptr;
            if (box) {
                // Deleting the workspace must be something the user adds, never the starting
                // state.
                QVERIFY(!box->isChecked());
                QCOMPARE(box->text(), QString("Also request deletion of the company workspace"));
                box->setChecked(tick);
            }
            auto *note = dialog->findChild<QPlainTextEdit *>("deletionNote");
            QCOMPARE(note->placeholderText(), QString("Anything Pellorin should know when verifying the request"));
            // The outer spaces are deliberate: the check on the note below expects them back, so
            // the dialog must not trim.
            note->setPlainText("  Closing the office  ");
            // Pressing the button ends the dialog, which lets the waiting task finish.
            button(dialog, press)->click();
        });
        const auto choice = async::waitForTask(showAccountDeletionDialog(&window, mayDeleteWorkspace));
        QCOMPARE(offeredWorkspace, mayDeleteWorkspace);
        QVERIFY(shown.contains("Request account deletion?"));
        // The warning must appear exactly when the checkbox is offered.
        QCOMPARE(
            shown.contains("Choose this only if you are authorised to close the company workspace for every user."),
            mayDeleteWorkspace);
        QCOMPARE(choice.has_value(), answered);
        if (choice) {
            QCOMPARE(choice->deleteWorkspace, deleteWorkspace);
            QCOMPARE(choice->note, QString("  Closing the office  "));
        }
    }

    // Rejecting, as the Escape key does, gives no choice, the same result as pressing "Keep
    // account".
    void closingTheDeletionDialogAsksNothing() {
        const auto answering = whenOpen([](QDialog *dialog) { dialog->reject(); });
        QCOMPARE(async::waitForTask(showAccountDeletionDialog(&window, true)).has_value(), false);
    }

    // Only the title depends on whether a request was already pending; the body text is the same
    // in both rows.
    void receivedDialog_data() {
        QTest::addColumn<bool>("alreadyPending");
        QTest::addColumn<QString>("title");
        QTest::newRow("new request") << false << "Request received";
        QTest::newRow("request pending") << true << "Request already received";
    }
    void receivedDialog() {
        QFETCH(bool, alreadyPending);
        QFETCH(QString, title);
        QStringList shown;
        const auto answering = whenOpen([&](QDialog *dialog) {
            shown = labels(dialog);
            button(dialog, "Done")->click();
        });
        // The contact address passed in must turn up inside the body text checked below.
        async::waitForTask(showAccountDeletionReceivedDialog(&window, alreadyPending, "help@pellorin.example"));
        // labels() includes the window title, so this holds whether the title stands in the title
        // bar or in a label.
        QVERIFY(shown.contains(title));
        QVERIFY(shown.contains("Pellorin will verify the request and normally complete it within 30 days. You may "
                               "continue to use the account until deletion is completed. Contact help@pellorin.example "
                               "if you need to withdraw the request."));
    }

    void teamPrompt_data() {
        QTest::addColumn<QString>("press"); // empty: closed another way
        QTest::addColumn<bool>("openTeam");
        QTest::newRow("open team access") << "Open Team Access" << true;
        QTest::newRow("skip") << "Skip for now" << false;
        // Closing the window without pressing a button counts as skipping.
        QTest::newRow("closed") << "" << false;
    }
    void teamPrompt() {
        QFETCH(QString, press);
        QFETCH(bool, openTeam);
        QStringList shown;
        QString skipLook;
        QString openLook;
        const auto answering = whenOpen([&](QDialog *dialog) {
            shown = labels(dialog);
            // Read before either button is pressed, while the dialog is certain to be there.
            skipLook = button(dialog, "Skip for now")->property("variant").toString();
            openLook = button(dialog, "Open Team Access")->property("variant").toString();
            if (press.isEmpty()) {
                // Ends the dialog without a button; the task must still finish, with false.
                dialog->close();
            } else {
                button(dialog, press)->click();
            }
        });
        QCOMPARE(async::waitForTask(showTeamPromptDialog(&window)), openTeam);
        // Skipping is a quiet text button; only opening Team Access looks like the main action.
        QCOMPARE(skipLook, QString("text"));
        QCOMPARE(openLook, QString("filled"));
        QVERIFY(shown.contains("Add your team?"));
        QVERIFY(shown.contains("If you need additional admins, managers or users, set them up in Team Access now. They "
                               "will then go straight to the dashboard when they sign in."));
    }
};

PELLORIN_TEST_MAIN(TestSettingsDialogs)
#include "test_settings_dialogs.moc"
