// Filing deadlines without a backend: the reminder date and status rules, the editor's checks, kind
// changes and saves (one id for every retry), and the panel's list, retry and completion toggle over
// the app's composition with a stand-in store.

#include "composed_app.h"

#include "features/admin/data/admin_filing_deadlines.h"
#include "features/admin/domain/filing_deadline.h"
#include "features/admin/presentation/admin_filing_deadlines_panel.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"
#include "shared/kit/buttons.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"

#include <QApplication>
#include <QPushButton>
#include <QPointer>
#include "test_registry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;
using namespace pellorin::testing;

namespace {

// One call to the store's save, fields in the same order as the parameters. FakeDeadlineStore
// fills it by position, and id, kind and title are all strings, so reordering them would still
// compile and quietly swap values in every check on saves.
struct SavedDeadline {
    QDate dueOn;
    QString id;
    bool isNew = false;
    QString kind;
    QString title;
};

// The store, answered by the test: the list it loads and how many saves or toggles fail first.
class FakeDeadlineStore : public AdminFilingDeadlineRepository {
public:
    // The three overrides below answer from memory, so the base class is given no backend client.
    FakeDeadlineStore() : AdminFilingDeadlineRepository(nullptr) { }
    QList<FilingDeadline> deadlines;
    bool loadFails = false;
    // How many of the next writes throw. Saves and toggles draw on the same count, and each
    // failure lowers it by one: with 1, the first write fails and the second goes through.
    int failingWrites = 0;
    int writeDelayMs = 0;
    // Counted before the failure check in load, so a refused load counts as well. A failed load
    // followed by a retry makes 2.
    int loads = 0;
    QList<SavedDeadline> saves;
    QList<std::pair<QString, bool>> toggles;

    // A coroutine, so the throw is kept in the returned task and reaches whoever awaits it, as a
    // real backend failure would. The list is copied out: a test that changes deadlines afterwards
    // sees nothing new in the panel until something loads again.
    QCoro::Task<QList<FilingDeadline>> load() override {
        ++loads;
        if (loadFails) {
            throw AppError(QStringLiteral("offline"));
        }
        co_return QList<FilingDeadline>(deadlines);
    }
    QCoro::Task<> save(QDate dueOn, QString id, bool isNew, QString kind, QString title) override {
        // Recorded before the write can fail, so saves holds attempts rather than successes. That
        // lets a test compare a failed save with its retry.
        saves.append(SavedDeadline{dueOn, id, isNew, kind, title});
        co_await write();
    }
    QCoro::Task<> setComplete(QString id, bool complete) override {
        toggles.append({id, complete});
        co_await write();
    }

private:
    // Shared end of save and setComplete. The wait comes before the failure, so a delayed write
    // can still be refused. With no delay set the coroutine never suspends, and the save or toggle
    // is settled by the time the call returns.
    QCoro::Task<> write() {
        if (writeDelayMs > 0) {
            co_await async::delay(std::chrono::milliseconds(writeDelayMs));
        }
        if (failingWrites > 0) {
            --failingWrites;
            throw AppError(QStringLiteral("timed out"));
        }
    }
};

// Fixes the kind to vat_return, which matters to tests that compare the title with the kind's
// label. The fields are filled by position, and the first three are strings, so their order here
// must follow FilingDeadline.
FilingDeadline deadline(const QString &id, const QString &title, QDate due, bool complete = false) {
    return FilingDeadline{id, QStringLiteral("vat_return"), title, due, complete};
}

// Text of the transient message now showing for the widget, or an empty string when there is none,
// so a polling check can compare it before the message appears.
QString deadlineNotice(const QWidget *widget) {
    const TransientMessage *message = TransientMessage::current(widget);
    return message ? message->text() : QString();
}

// The app's composition with the store answered by the test.
struct DeadlineHost {
    ComposedHost host;
    // The same object the provider hands out, so a test can change its answers and read its counts
    // while the panel is using it.
    std::shared_ptr<FakeDeadlineStore> store = std::make_shared<FakeDeadlineStore>();
    AdminFilingDeadlinesPanel *panel = nullptr;

    // The override has to be in place before show builds the panel, or the panel would load
    // through the app's own repository. The lambda reads store through this, so a DeadlineHost has
    // to stay at the address where it was built.
    DeadlineHost() {
        host.container().overrideProvider(
            adminFilingDeadlineRepositoryProvider,
            state::Provider<std::shared_ptr<AdminFilingDeadlineRepository>>(
                [this](state::Ref &) { return std::shared_ptr<AdminFilingDeadlineRepository>(store); }));
    }
    // Kept apart from the constructor so that a test can set the list, failures or delays first;
    // the first load then already meets them. The window is the panel's parent and owns it, which
    // is why panel is a plain pointer.
    void show() {
        panel = new AdminFilingDeadlinesPanel(host.window());
        host.window()->resize(800, 900);
        panel->resize(800, 900);
        host.window()->show();
    }
    // Null while no editor exists under the window, so callers poll for it after clicking the add
    // button.
    FilingDeadlineEditor *editor() const { return host.window()->findChild<FilingDeadlineEditor *>(); }
    QStringList titles() const {
        QStringList shown;
        for (const FilingDeadlineRow *row : panel->rows()) {
            shown << row->deadline().title;
        }
        return shown;
    }
    // Finds an entry by its exact visible text and gives null when the menu has none. The wording
    // depends on the row's state, so asking for "Mark complete" or "Reopen deadline" also checks
    // which state the row believes it is in.
    QAction *menuEntry(FilingDeadlineRow *row, const QString &text) const {
        for (QAction *action : row->actionsMenu()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
};

// Sets the text from code. QLineEdit sends textChanged for this but not textEdited, so it does not
// count as typing; the test about cancelling sends key presses for that reason.
void nameInto(FilingDeadlineEditor &editor, const QString &text) {
    qobject_cast<QLineEdit *>(editor.nameField()->editor())->setText(text);
}

// Chooses by the stored key, not the visible label. findData gives -1 for an unknown key, which
// would leave the combo box with no selection instead of reporting a mistake.
void chooseKind(FilingDeadlineEditor &editor, const QString &key) {
    editor.kindChoice()->setCurrentIndex(editor.kindChoice()->findData(key));
}

} // namespace

class TestFilingDeadlines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The reminder falls 14 days before the due date. The rows cross the places where day
    // arithmetic could slip: 7 January 2025 goes back over the year's end to 24 December 2024, and
    // 14 March 2024 lands on 29 February because 2024 is a leap year.
    void reminderDate_data() {
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QDate>("reminder");
        QTest::newRow("into the year before") << QDate(2025, 1, 7) << QDate(2024, 12, 24);
        QTest::newRow("onto a leap day") << QDate(2024, 3, 14) << QDate(2024, 2, 29);
        QTest::newRow("within the month") << QDate(2025, 6, 30) << QDate(2025, 6, 16);
    }
    void reminderDate() {
        QFETCH(QDate, due);
        QFETCH(QDate, reminder);
        QCOMPARE(filingReminderDate(due), reminder);
    }

    // The due date is the same in each row and only today moves. On 7 January itself the deadline
    // is not yet overdue; on 8 January it is. Completion is decided before either date, so a
    // completed deadline reads "Completed" a year late as well as a year early.
    void statusLine_data() {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("line");
        const QString due = QStringLiteral("Due 7 Jan 2025 \u2022 ");
        QTest::newRow("before the reminder") << false << QDate(2024, 12, 1) << due + "Reminder date 24 Dec 2024";
        QTest::newRow("due today") << false << QDate(2025, 1, 7) << due + "Reminder date 24 Dec 2024";
        QTest::newRow("the day after") << false << QDate(2025, 1, 8) << due + "Overdue";
        QTest::newRow("complete, later") << true << QDate(2026, 1, 8) << due + "Completed";
        QTest::newRow("complete, early") << true << QDate(2024, 1, 1) << due + "Completed";
    }
    void statusLine() {
        QFETCH(bool, complete);
        QFETCH(QDate, today);
        QFETCH(QString, line);
        QCOMPARE(filingDeadlineLine(deadline("d", "VAT return", QDate(2025, 1, 7), complete), today), line);
    }

    void rowsRead_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("reads");
        // A row that reads correctly; each later case copies it and spoils one field, so a refusal
        // can only come from that field.
        const QJsonObject whole{
            {"id", "d1"}, {"kind", "other"}, {"title", "Audit"}, {"due_on", "2025-02-28"}, {"is_complete", false}};
        QTest::newRow("whole") << whole << true;
        QJsonObject noTitle = whole;
        noTitle.remove("title");
        QTest::newRow("no title") << noTitle << false;
        QJsonObject badDate = whole;
        // Well formed as text but not a day in the calendar, so checking the pattern alone would
        // let it through.
        badDate.insert("due_on", "2025-02-30");
        QTest::newRow("no such day") << badDate << false;
        QJsonObject textFlag = whole;
        // The flag has to be a JSON boolean. QJsonValue's toBool gives its default for a string,
        // so a lenient reader would turn any text into false without a word.
        textFlag.insert("is_complete", "false");
        QTest::newRow("flag as text") << textFlag << false;
    }
    void rowsRead() {
        QFETCH(QJsonObject, row);
        QFETCH(bool, reads);
        try {
            const FilingDeadline read = FilingDeadline::fromRow(row);
            QVERIFY(reads);
            // The extra parentheses keep the commas inside the braces from being taken as separate
            // macro arguments.
            QCOMPARE(read, (FilingDeadline{"d1", "other", "Audit", QDate(2025, 2, 28), false}));
        } catch (const AppError &) {
            // Only AppError counts as a refusal. Another exception type leaves the test and fails
            // it.
            QVERIFY(!reads);
        }
    }

    // The addresses are compared without regard to case, but the line shows the owner's as it is
    // stored. Two empty addresses are equal too, so the last row makes sure that an unset owner
    // gives no line at all.
    void emailLine_data() {
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("line");
        QTest::newRow("the owner, any case") << "owner@pellorin.test"
                                             << "Owner@Pellorin.test"
                                             << "Email reminders go to owner@pellorin.test.";
        QTest::newRow("another administrator") << "owner@pellorin.test"
                                               << "admin@pellorin.test"
                                               << "";
        QTest::newRow("no owner set") << ""
                                      << ""
                                      << "";
    }
    void emailLine() {
        QFETCH(QString, owner);
        QFETCH(QString, signedIn);
        QFETCH(QString, line);
        QCOMPARE(AdminFilingDeadlinesPanel::reminderEmailLine(owner, signedIn), line);
    }

    // A name equal to the kind chosen before goes with it; any other name stays. The hint and label
    // follow the kind.
    void kindChanges() {
        // No store is needed because nothing here saves. The title equals the label of the
        // starting kind, vat_return, so it counts as a name that came with the kind and is cleared
        // on the next choice; "Q1 2025" below matches no label and survives two changes.
        FilingDeadlineEditor editor(nullptr, deadline("d1", "VAT return", QDate(2025, 1, 7)), nullptr);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Edit filing deadline"));
        QCOMPARE(editor.reminderText(), QStringLiteral("Reminder date 24 Dec 2024"));
        QCOMPARE(writtenText(editor.dueDateButton()), QStringLiteral("7 Jan 2025"));
        chooseKind(editor, "annual_accounts");
        QCOMPARE(editor.nameField()->text(), QString());
        QCOMPARE(qobject_cast<QLineEdit *>(editor.nameField()->editor())->placeholderText(),
                 QStringLiteral("Annual accounts"));
        nameInto(editor, "Q1 2025");
        chooseKind(editor, "vat_payment");
        QCOMPARE(editor.nameField()->text(), QStringLiteral("Q1 2025"));
        QCOMPARE(editor.nameLabel()->text(), QStringLiteral("Name or period (optional)"));
        chooseKind(editor, "other");
        QCOMPARE(editor.nameLabel()->text(), QStringLiteral("Deadline name"));
        QCOMPARE(qobject_cast<QLineEdit *>(editor.nameField()->editor())->placeholderText(), QString());
        // The live test sends a title of 121 characters, one past this limit, straight to the
        // backend and expects a refusal.
        QCOMPARE(qobject_cast<QLineEdit *>(editor.nameField()->editor())->maxLength(), 120);
    }

    // The checks stop a save before the store is asked, and keep what was entered.
    void editorChecks_data() {
        // The two messages have separate places: a missing name is reported at the name field, a
        // missing date for the whole form. Each row expects the other one to stay empty. Three
        // spaces count as no name.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withDate");
        QTest::addColumn<QString>("nameError");
        QTest::addColumn<QString>("error");
        QTest::newRow("other without a name") << "other"
                                              << "   " << true << "Enter a name for this deadline."
                                              << "";
        QTest::newRow("no due date") << "vat_return"
                                     << "" << false << ""
                                     << "Choose a due date.";
    }
    void editorChecks() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, withDate);
        QFETCH(QString, nameError);
        QFETCH(QString, error);
        auto store = std::make_shared<FakeDeadlineStore>();
        FilingDeadlineEditor editor(store, std::nullopt, nullptr);
        QCOMPARE(editor.windowTitle(), QStringLiteral("Add filing deadline"));
        chooseKind(editor, kind);
        nameInto(editor, name);
        if (withDate) {
            editor.setDueOn(QDate(2025, 3, 31));
        }
        QCoro::waitFor(editor.save());
        QCOMPARE(editor.nameError(), nameError);
        QCOMPARE(editor.errorText(), error);
        QVERIFY(store->saves.isEmpty());
        // The field keeps the three spaces exactly as entered; trimming applies to what is saved,
        // not to what is shown.
        QCOMPARE(editor.nameField()->text(), name);
        QCOMPARE(editor.result(), int(QDialog::Rejected));
    }

    // A new deadline without a name is stored under its kind's label; a failed save says so, keeps
    // the dialog open and the values, and the retry writes the same id.
    void editorSavesOneRow() {
        auto store = std::make_shared<FakeDeadlineStore>();
        // One failure only, so the first save below is refused and the second succeeds.
        store->failingWrites = 1;
        FilingDeadlineEditor editor(store, std::nullopt, nullptr);
        chooseKind(editor, "corporation_tax_payment");
        QCOMPARE(qobject_cast<QLineEdit *>(editor.nameField()->editor())->placeholderText(),
                 QStringLiteral("Corporation Tax payment"));
        editor.setDueOn(QDate(2025, 10, 1));
        QCoro::waitFor(editor.save());
        QCOMPARE(editor.errorText(), QStringLiteral("Could not save this deadline. Try again."));
        QVERIFY(!editor.saving());
        QVERIFY(editor.saveButton()->isEnabled());
        QCOMPARE(editor.dueOn(), std::optional<QDate>(QDate(2025, 10, 1)));
        QCoro::waitFor(editor.save());
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        // Both attempts are in the list, the failed one first. The retry still says isNew, since a
        // write that timed out may or may not have arrived; with the id unchanged, writing again
        // cannot leave a second row.
        QCOMPARE(store->saves.size(), 2);
        for (const SavedDeadline &saved : store->saves) {
            QCOMPARE(saved.id, store->saves.first().id);
            QVERIFY(saved.isNew);
            QCOMPARE(saved.kind, QStringLiteral("corporation_tax_payment"));
            QCOMPARE(saved.title, QStringLiteral("Corporation Tax payment"));
            QCOMPARE(saved.dueOn, QDate(2025, 10, 1));
        }
        QVERIFY(QUuid::fromString(store->saves.first().id).version() == QUuid::Random);

        // The failure was used up above, so this save succeeds at once. An existing deadline keeps
        // its own id, is not marked new, and has the outer spaces taken off its name.
        FilingDeadlineEditor existing(store, deadline("d7", "Q1 2025", QDate(2025, 5, 7)), nullptr);
        nameInto(existing, "  Q2 2025 ");
        QCoro::waitFor(existing.save());
        QCOMPARE(store->saves.last().id, QStringLiteral("d7"));
        QVERIFY(!store->saves.last().isNew);
        QCOMPARE(store->saves.last().title, QStringLiteral("Q2 2025"));
    }

    // While a save runs, neither Escape nor Cancel closes the editor, and it reads "Saving…".
    void editorStaysOpenWhileSaving() {
        auto store = std::make_shared<FakeDeadlineStore>();
        // Long enough for the checks below to run while the save is still waiting.
        store->writeDelayMs = 300;
        FilingDeadlineEditor editor(store, deadline("d1", "VAT return", QDate(2025, 1, 7)), nullptr);
        editor.show();
        // A QCoro task starts running when it is called, so by the next line the editor is already
        // in its saving state and suspended in the store's delay. The task is kept and awaited at
        // the end, before the editor goes out of scope.
        QCoro::Task<> saving = editor.save();
        QVERIFY(editor.saving());
        QCOMPARE(writtenText(editor.saveButton()), QStringLiteral("Saving\u2026"));
        QVERIFY(!editor.cancelButton()->isEnabled());
        QTest::keyClick(&editor, Qt::Key_Escape);
        // Calls the dialog's own way out directly as well, so closing is held back in reject
        // itself and not only by the disabled button.
        editor.reject();
        QVERIFY(editor.isVisible());
        QCoro::waitFor(std::move(saving));
        QCOMPARE(editor.result(), int(QDialog::Accepted));
    }

    // The list in its loaded order, or the retry button when it fails; the retry loads again.
    void panelLists() {
        DeadlineHost deadlines;
        deadlines.store->loadFails = true;
        deadlines.show();
        QTRY_VERIFY(deadlines.panel->retryButton());
        QCOMPARE(writtenText(deadlines.panel->retryButton()), QStringLiteral("Deadlines could not load. Retry"));
        deadlines.store->loadFails = false;
        deadlines.panel->retryButton()->click();
        QTRY_VERIFY(!deadlines.panel->retryButton());
        QCOMPARE(deadlines.store->loads, 2);
        // isVisible also needs the parents to be shown, so a label that exists but sits on a
        // hidden page does not count.
        const auto emptyShown = [&deadlines] {
            for (const QLabel *label : deadlines.panel->findChildren<QLabel *>()) {
                if (label->isVisible() && label->text() == QLatin1String("No filing deadlines saved yet.")) {
                    return true;
                }
            }
            return false;
        };
        QTRY_VERIFY(emptyShown());

        // "Done" has the earliest date and still comes last, so a panel that sorted by date itself
        // would fail the comparison below.
        deadlines.store->deadlines = {deadline("a", "Open soon", QDate(2025, 1, 7)),
                                      deadline("b", "Open later", QDate(2025, 9, 1)),
                                      deadline("c", "Done", QDate(2024, 1, 1), true)};
        // Changing the fake's list tells the panel nothing; invalidating the provider is what
        // makes it load again.
        deadlines.host.container().invalidate(adminFilingDeadlinesProvider);
        QTRY_COMPARE(deadlines.titles(), (QStringList{"Open soon", "Open later", "Done"}));
        FilingDeadlineRow *done = deadlines.panel->rows().last();
        QCOMPARE(done->line(), QStringLiteral("Due 1 Jan 2024 \u2022 Completed"));
        QCOMPARE(done->actionsButton()->toolTip(), QStringLiteral("Deadline actions"));
        QVERIFY(deadlines.menuEntry(done, "Edit deadline"));
        QVERIFY(deadlines.menuEntry(done, "Reopen deadline"));
        QVERIFY(deadlines.menuEntry(deadlines.panel->rows().first(), "Mark complete"));
    }

    // "Add deadline" opens the editor; a save reloads the list.
    void panelAddsADeadline() {
        DeadlineHost deadlines;
        deadlines.show();
        QTRY_COMPARE(deadlines.store->loads, 1);
        deadlines.panel->addButton()->click();
        FilingDeadlineEditor *editor = nullptr;
        QTRY_VERIFY((editor = deadlines.editor()));
        QCOMPARE(editor->windowTitle(), QStringLiteral("Add filing deadline"));
        editor->setDueOn(QDate(2025, 4, 30));
        // The fake's save does not add to its list, so the list that the reload should find is put
        // in place before the click.
        deadlines.store->deadlines = {deadline("n", "VAT return", QDate(2025, 4, 30))};
        editor->saveButton()->click();
        QTRY_COMPARE(deadlines.titles(), QStringList{"VAT return"});
        // One load when the panel opened and one after the save.
        QCOMPARE(deadlines.store->loads, 2);
        QCOMPARE(deadlines.store->saves.size(), 1);
    }

    // Cancel over a name typed in by hand asks first: "Cancel" keeps the editor with the name,
    // "Discard" closes it and nothing is saved.
    void cancelOverATypedNameAsks() {
        DeadlineHost deadlines;
        deadlines.show();
        QTRY_COMPARE(deadlines.store->loads, 1);
        deadlines.panel->addButton()->click();
        FilingDeadlineEditor *editor = nullptr;
        QTRY_VERIFY((editor = deadlines.editor()) && editor->isVisible());
        auto *name = qobject_cast<QLineEdit *>(editor->nameField()->editor());
        name->setFocus();
        // Real key events, so the editor sees a name entered by hand.
        QTest::keyClicks(name, QStringLiteral("Corporation tax"));
        // Looks the question up anew each time and gives null when none is visible, so the same
        // lambda serves to wait for it to open and to close.
        const auto question = [] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QDialog *>(widget);
                if (dialog && dialog->isVisible() && dialog->objectName() == QLatin1String("confirmActionDialog")) {
                    return dialog;
                }
            }
            return static_cast<QDialog *>(nullptr);
        };
        // Call it only once question has found the dialog, as it is not checked for null here.
        // Searching inside that dialog matters: the editor behind it has a Cancel button of its
        // own.
        const auto answer = [&question](const QString &text) {
            for (QPushButton *button : question()->findChildren<QPushButton *>()) {
                if (button->text() == text) {
                    button->click();
                    return true;
                }
            }
            return false;
        };
        editor->cancelButton()->click();
        QTRY_VERIFY(question());
        QCOMPARE(question()->windowTitle(), QStringLiteral("Discard changes?"));
        QVERIFY(answer(QStringLiteral("Cancel")));
        QTRY_VERIFY(!question());
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->nameField()->text(), QStringLiteral("Corporation tax"));

        // The editor may be deleted once it closes. The QPointer then turns null, so the check
        // below holds whether the editor was hidden or destroyed.
        QPointer<FilingDeadlineEditor> closing(editor);
        editor->cancelButton()->click();
        QTRY_VERIFY(question());
        QVERIFY(answer(QStringLiteral("Discard")));
        QTRY_VERIFY(!closing || !closing->isVisible());
        QVERIFY(deadlines.store->saves.isEmpty());
    }

    // A toggle writes the opposite state and reloads; one that fails says so for 4 s and leaves the
    // row as it was, its menu usable again.
    void panelToggles_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("saved") << false;
        QTest::newRow("refused") << true;
    }
    void panelToggles() {
        QFETCH(bool, fails);
        DeadlineHost deadlines;
        deadlines.store->deadlines = {deadline("a", "VAT return", QDate(2025, 1, 7))};
        deadlines.store->failingWrites = fails ? 1 : 0;
        deadlines.show();
        QTRY_COMPARE(deadlines.titles(), QStringList{"VAT return"});
        FilingDeadlineRow *row = deadlines.panel->rows().first();
        // The row starts open, so the toggle must ask for true.
        deadlines.menuEntry(row, "Mark complete")->trigger();
        QTRY_COMPARE(deadlines.store->toggles.size(), 1);
        QCOMPARE(deadlines.store->toggles.first(), (std::pair<QString, bool>("a", true)));
        if (fails) {
            QTRY_COMPARE(deadlineNotice(row), QStringLiteral("Could not update the deadline. Try again."));
            // No reload follows a refusal, and the same row object is still first in the list,
            // which shows that the rows were not rebuilt.
            QCOMPARE(deadlines.store->loads, 1);
            QVERIFY(row->actionsButton()->isEnabled());
            QCOMPARE(deadlines.panel->rows().first(), row);
        } else {
            QTRY_COMPARE(deadlines.store->loads, 2);
        }
    }
};

PELLORIN_TEST_MAIN(TestFilingDeadlines)
#include "test_filing_deadlines.moc"
