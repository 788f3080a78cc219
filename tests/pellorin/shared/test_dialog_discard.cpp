// A dialog the user closes over what they entered by hand asks "Discard changes?" first, whichever
// way they close it; what code does to the dialog and its fields never asks.

#include "core/theme/pellorin_theme.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/typed_input_guard.h"

#include "event_turns.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;

namespace {
namespace dialogdiscardtest {

// A dialog with one field of each kind a user enters into, a field that is no entry (a filter) and a
// date button whose picker the test plays.
struct Form {
    // Owns the dialog and, through it, the fields. Members are destroyed in reverse order, so the
    // raw field pointers below are valid only while the dialog lives.
    QWidget host;
    // Becomes null by itself if the dialog is deleted before the form.
    QPointer<DialogFrame> dialog;
    QLineEdit *line = nullptr;
    QPlainTextEdit *notes = nullptr;
    QSpinBox *count = nullptr;
    QDateEdit *due = nullptr;
    QComboBox *kind = nullptr;
    TextField *title = nullptr;
    QPushButton *date = nullptr;
    QLineEdit *filter = nullptr;

    Form() {
        host.resize(900, 800);
        host.show();
        dialog = new DialogFrame(&host, QStringLiteral("Add item"));
        // Starts with text, so an entry is a change to an existing value and not just a field that
        // is no longer empty.
        line = new QLineEdit(QStringLiteral("Opened with"));
        notes = new QPlainTextEdit;
        count = new QSpinBox;
        due = new QDateEdit(QDate(2026, 3, 3));
        kind = new QComboBox;
        // Adding items to an empty combo box selects the first, so the form opens with "Action"
        // chosen.
        kind->addItems({QStringLiteral("Action"), QStringLiteral("RFI")});
        title = new TextField(QStringLiteral("Title"), 1, 1);
        date = new QPushButton(QStringLiteral("Select date"));
        // A button holds no typed value, so the guard has to be told that this one stands for a
        // field.
        TypedInputGuard::markAsField(date);
        // Stands in for the picker: the click changes the button's text at once, and that text is
        // the field's value.
        QObject::connect(date, &QPushButton::clicked, date, [this] { date->setText(QStringLiteral("4 Mar 2026")); });
        filter = new QLineEdit;
        // Typing into this field must not count as something to save.
        TypedInputGuard::exclude(filter);
        // The list type is spelled out because the pointers have different types and a bare braced
        // list would not compile.
        for (QWidget *field : std::initializer_list<QWidget *>{line, notes, count, due, kind, title, date, filter}) {
            dialog->content()->addWidget(field);
        }
        dialog->addRejectButton(QStringLiteral("Cancel"));
        dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Save"));
        // open() returns at once, unlike exec(), so the test can go on driving the dialog.
        dialog->open();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }

    QWidget *field(const QString &name) const {
        // The kit's text field is reached through its inner editor, since that is the widget the
        // keys must go to. An unknown name gives a null pointer.
        const QHash<QString, QWidget *> fields{{"line", line},        {"text", notes},   {"number", count},
                                               {"date", due},         {"choice", kind},  {"kit text", title->editor()},
                                               {"date button", date}, {"filter", filter}};
        return fields.value(name);
    }

    // What the user does to the field by hand.
    void enter(const QString &name) const {
        // Every entry goes through key or mouse events, never through setters, because the guard
        // must tell the user's hand from code.
        QWidget *widget = field(name);
        widget->setFocus();
        if (name == QLatin1String("number") || name == QLatin1String("date") || name == QLatin1String("choice")) {
            // One step up is enough to change a number or a date: the spin box goes from 0 to 1.
            QTest::keyClick(widget, Qt::Key_Up);
            if (name == QLatin1String("choice")) {
                // The combo box is already on its first item, where Up has nowhere to go; Down
                // then moves it from "Action" to "RFI".
                QTest::keyClick(widget, Qt::Key_Down);
            }
        } else if (name == QLatin1String("date button")) {
            QTest::mouseClick(widget, Qt::LeftButton);
        } else {
            QTest::keyClicks(widget, QStringLiteral("Cracked tile"));
        }
    }

    // Reads back what the field shows, as text, so a test can compare it before and after the
    // question. Any name not listed falls through to the filter.
    QString value(const QString &name) const {
        if (name == QLatin1String("line")) {
            return line->text();
        }
        if (name == QLatin1String("text")) {
            return notes->toPlainText();
        }
        if (name == QLatin1String("number") || name == QLatin1String("date")) {
            // Number and date fields share this base class, whose text() is what the user sees.
            return static_cast<QAbstractSpinBox *>(field(name))->text();
        }
        if (name == QLatin1String("choice")) {
            return kind->currentText();
        }
        if (name == QLatin1String("kit text")) {
            return title->text();
        }
        return name == QLatin1String("date button") ? date->text() : filter->text();
    }

    // Closes it as the user does.
    void close(const QString &way) const {
        if (way == QLatin1String("Escape")) {
            // Sent to the dialog itself, so it does not depend on which field has the focus.
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        } else if (way == QLatin1String("Cancel")) {
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                // The dialog's own, not the question's over it.
                if (button->text() == QLatin1String("Cancel") && button->window() == dialog) {
                    button->click();
                }
            }
        } else {
            // The window's close button: a close event from the window system.
            QCloseEvent event;
            // QWidget::close() sends a close event too, but not a spontaneous one. The flag is
            // what marks this event as coming from the window system, and so from the user.
            QSpontaneKeyEvent::setSpontaneous(&event);
            // Calls notify() directly because sendEvent() would clear the spontaneous flag first.
            QApplication::instance()->notify(dialog, &event);
        }
    }
};

// Finds the question among the top-level windows, since a dialog is a window of its own even when
// it has a parent. One that is hidden but not yet deleted does not count; null means nothing is
// being asked.
QDialog *question() {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("confirmActionDialog")) {
            return dialog;
        }
    }
    return nullptr;
}

// Clicks the first button with exactly this text and returns false if there is none. The dialog
// must not be null, so callers wait for question() first.
bool press(QDialog *dialog, const QString &text) {
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text() == text) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace dialogdiscardtest
} // namespace

using namespace dialogdiscardtest;

class TestDialogDiscard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark()); }
    void cleanup() {
        // Runs after each test, failed ones included, so a question left open cannot be taken for
        // the next test's own.
        if (QDialog *open = question()) {
            open->reject();
        }
        runQueuedWork();
    }

    void userClosesAskOnlyOverHandInput_data() {
        QTest::addColumn<QString>("field"); // none: nothing entered
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer"); // the question's button; none when not asked
        const QStringList ways{QStringLiteral("Escape"), QStringLiteral("Cancel"), QStringLiteral("window close")};
        // Each way of closing is tried with nothing entered, with a line kept, with a line
        // discarded and with only the filter typed into: twelve rows.
        for (const QString &way : ways) {
            const QByteArray name = way.toUtf8();
            QTest::newRow(name + ", nothing entered") << QString() << way << QString();
            QTest::newRow(name + ", line kept") << "line" << way << "Cancel";
            QTest::newRow(name + ", line discarded") << "line" << way << "Discard";
            QTest::newRow(name + ", filter is no entry") << "filter" << way << QString();
        }
        // The other kinds of field take one way of closing for each answer instead of every
        // combination, which adds twelve more rows.
        for (const char *field : {"text", "number", "date", "choice", "kit text", "date button"}) {
            QTest::newRow(QByteArray(field) + ", Escape, kept") << field << "Escape"
                                                                << "Cancel";
            QTest::newRow(QByteArray(field) + ", Cancel, discarded") << field << "Cancel"
                                                                     << "Discard";
        }
    }
    void userClosesAskOnlyOverHandInput() {
        QFETCH(QString, field);
        QFETCH(QString, way);
        QFETCH(QString, answer);
        Form form;
        // Set up before the close, so a rejection that happens immediately is counted too.
        QSignalSpy rejected(form.dialog.data(), &QDialog::rejected);
        QString entered;
        if (!field.isEmpty()) {
            form.enter(field);
            // Read after the entry, because this is the value that must survive when the user
            // chooses to keep it.
            entered = form.value(field);
        }
        form.close(way);
        // No answer means no question: the dialog must close by itself, rejected exactly once.
        if (answer.isEmpty()) {
            QTRY_COMPARE(rejected.size(), 1);
            QVERIFY(!question());
            return;
        }
        QTRY_VERIFY(question());
        QDialog *asked = question();
        QCOMPARE(asked->windowTitle(), QStringLiteral("Discard changes?"));
        QVERIFY(asked->findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .contains(QStringLiteral("What you entered has not been saved. Discard it and close?")));
        // A second close while asking asks nothing more.
        form.close(way);
        // Gives a second question, or a late rejection, the chance to appear before checking that
        // neither did.
        runQueuedWork();
        QCOMPARE(rejected.size(), 0);
        // "Cancel" here is the question's button, which keeps the dialog open; it is not the
        // form's own Cancel.
        QVERIFY(press(asked, answer));
        if (answer == QLatin1String("Discard")) {
            QTRY_COMPARE(rejected.size(), 1);
            QVERIFY(!form.dialog->isVisible());
            return;
        }
        runQueuedWork();
        QCOMPARE(rejected.size(), 0);
        QVERIFY(form.dialog->isVisible());
        // Choosing to keep must leave the field exactly as the user left it.
        QCOMPARE(form.value(field), entered);
        // Kept once: the next close asks again.
        form.close(way);
        // The first answer is not remembered: the input is still unsaved, so closing again brings
        // up a new question.
        QTRY_VERIFY(question());
        QVERIFY(press(question(), QStringLiteral("Discard")));
        QTRY_COMPARE(rejected.size(), 1);
    }

    // Whatever the fields hold, code closing the dialog and the user saving it are never asked.
    void codeAndSaveCloseWithoutAsking_data() {
        QTest::addColumn<QString>("close");
        QTest::newRow("save") << "save";
        QTest::newRow("reject()") << "reject";
        QTest::newRow("done()") << "done";
        QTest::newRow("close()") << "close";
    }
    void codeAndSaveCloseWithoutAsking() {
        QFETCH(QString, close);
        Form form;
        form.enter(QStringLiteral("line"));
        // Makes sure there is input to lose; otherwise the closes below would go unasked for the
        // wrong reason.
        QVERIFY(form.dialog->hasUnsavedInput());
        if (close == QLatin1String("save")) {
            for (QPushButton *button : form.dialog->findChildren<QPushButton *>()) {
                if (button->text() == QLatin1String("Save")) {
                    button->click();
                }
            }
        } else if (close == QLatin1String("reject")) {
            form.dialog->reject();
        } else if (close == QLatin1String("done")) {
            form.dialog->done(QDialog::Rejected);
        } else {
            form.dialog->close();
        }
        // Checked without waiting: a close made by code, or by saving, takes effect before the
        // call returns.
        QVERIFY(!form.dialog->isVisible());
        // A question could still be waiting in the event queue, so that work is run before
        // checking that none is open.
        runQueuedWork();
        QVERIFY(!question());
        // Only Save accepts. close() on a visible QDialog ends in reject(), so it gives the same
        // result as the other two.
        QCOMPARE(form.dialog->result(),
                 close == QLatin1String("save") ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }

    // Only what the user changed counts: code filling a field, a field edited back to what it held,
    // or input saved in place leave nothing to ask about.
    void whatTheUserDidNotChangeIsNoInput_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("filled by code") << "code";
        QTest::newRow("typed and undone") << "undone";
        QTest::newRow("saved in place") << "saved";
        QTest::newRow("typed into a dialog over it") << "nested";
    }
    void whatTheUserDidNotChangeIsNoInput() {
        QFETCH(QString, change);
        Form form;
        if (change == QLatin1String("code")) {
            // Setters emit the fields' change signals just as typing does, so a change signal
            // alone must not count as user input.
            form.line->setText(QStringLiteral("Loaded later"));
            form.kind->setCurrentIndex(1);
        } else if (change == QLatin1String("undone")) {
            form.line->setFocus();
            QTest::keyClick(form.line, Qt::Key_X);
            // The typed x counts at first; Backspace then restores "Opened with", and the dialog
            // must notice that nothing differs any more.
            QVERIFY(form.dialog->hasUnsavedInput());
            QTest::keyClick(form.line, Qt::Key_Backspace);
        } else if (change == QLatin1String("saved")) {
            form.enter(QStringLiteral("line"));
            // The typed text stays in the field but counts as saved from here on.
            form.dialog->markSaved();
        } else {
            // The second dialog is a child of the first, yet what is typed into it must count for
            // it alone.
            auto *over = new DialogFrame(form.dialog, QStringLiteral("Note"));
            auto *field = new QLineEdit;
            over->content()->addWidget(field);
            over->show();
            QVERIFY(QTest::qWaitForWindowExposed(over));
            QTest::keyClicks(field, QStringLiteral("Only here"));
            QVERIFY(over->hasUnsavedInput());
            // Closed by code, so it goes without a question and leaves the form's dialog in front.
            over->reject();
        }
        QVERIFY(!form.dialog->hasUnsavedInput());
        QSignalSpy rejected(form.dialog.data(), &QDialog::rejected);
        form.close(QStringLiteral("Cancel"));
        // Compared at once, not waited for: with nothing to ask, the click on Cancel rejects the
        // dialog directly.
        QCOMPARE(rejected.size(), 1);
        runQueuedWork();
        QVERIFY(!question());
    }

    // Closed by code while it asks (a route change): the question goes with it and nothing is held up.
    void codeClosingWhileAskingTakesTheQuestion() {
        Form form;
        form.enter(QStringLiteral("text"));
        form.close(QStringLiteral("Cancel"));
        QTRY_VERIFY(question());
        // The question is still unanswered at this point; the dialog must close anyway and not
        // wait for an answer.
        form.dialog->reject();
        QTRY_VERIFY(!question());
        QVERIFY(!form.dialog->isVisible());
    }

    // A dialog that is no frame of the kit's is guarded the same way.
    void aDialogOfItsOwnIsGuardedAlike() {
        QWidget host;
        host.show();
        auto *dialog = new QDialog(&host);
        auto *field = new QLineEdit(dialog);
        // The guard works on any QDialog. A plain one has no hasUnsavedInput(), so the test
        // follows the guard's own asking() state.
        auto *guard = new TypedInputGuard(dialog);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::keyClicks(field, QStringLiteral("Fence line"));
        // Goes to the field, not the dialog: a line edit leaves Escape unhandled, so the key
        // passes up to the dialog as it does when a user presses it while typing.
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(question());
        QVERIFY(guard->asking());
        QVERIFY(press(question(), QStringLiteral("Cancel")));
        QTRY_VERIFY(!guard->asking());
        QVERIFY(dialog->isVisible());
        // The typed text is still there, but a rejection by code closes the dialog without asking.
        dialog->reject();
        QVERIFY(!dialog->isVisible());
        runQueuedWork();
        QVERIFY(!question());
    }
};

PELLORIN_TEST_MAIN(TestDialogDiscard)
#include "test_dialog_discard.moc"
