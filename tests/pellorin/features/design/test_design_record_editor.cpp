// The design record editor and the tender workflow step controls over an in-memory repository.

#include "design_test_types.h"
#include "fake_design_repository.h"

#include "event_turns.h"
#include "features/design/presentation/tender_workflow_row.h"
#include "features/design/presentation/design_record_editor.h"
#include "shared/kit/buttons.h"
#include "shared/kit/kit_views.h"
#include "state/provider_scope.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::design;
using namespace pellorin::testing;

namespace {

// Fixed ids keep the fixture repeatable: this one is set on the fake project and handed to every
// editor as its project id.
const QString editorProjectId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000d1");
// The UUID shape matters here, because a step button given a tender id of another shape never
// reads the workflow.
const QString editorTenderId = QStringLiteral("9a0c3c0e-0000-4000-8000-0000000000e1");

// Members are destroyed in reverse order, so the window and the dialogs it owns go first while the
// container, repository and project they may still use are alive. Keep the window last.
struct EditorFixture {
    testing::AppContainer container;
    std::shared_ptr<FakeDesignRepository> repository = std::make_shared<FakeDesignRepository>();
    std::shared_ptr<Project> project = std::make_shared<Project>();
    QWidget window;

    EditorFixture() {
        project->id = editorProjectId;
        DesignRecord lead = fakeDesignRecord("team-1", "Structural engineer", DesignRecordKind::team);
        // The named owner on team-1 is what the responsibility test later expects to see copied
        // into an empty owner field.
        lead.owner = "Sam Struct";
        repository->stored = {lead, fakeDesignRecord("team-2", "MEP consultant", DesignRecordKind::team)};
        // The fakes go into the container before it is attached to the window, so widgets placed
        // under that window find the fake repository from the start.
        useFakeDesignData(container, repository, project);
        state::attachProviderContainer(&window, &container);
        window.resize(1000, 800);
        window.show();
    }

    // An empty record opens the editor for a new one. The window is the parent, which is how the
    // editor reaches the container. The empty last input means no date picker is supplied; the
    // version race test builds its own editor for that.
    DesignRecordEditor *open(std::optional<DesignRecord> record, DesignRecordKind kind, bool canApprove) {
        auto *editor =
            new DesignRecordEditor(&window, DesignRecordEditorInputs{editorProjectId, kind, record, canApprove, {}});
        // The editor deletes itself when it closes, so the returned pointer dangles after a
        // successful save. A test that saves through to the end must watch it with a QPointer.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->open();
        return editor;
    }
};

// Texts come back in index order, so comparing the list checks the order of the choices as well as
// their presence.
QStringList choiceTexts(const QComboBox *box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
    }
    return texts;
}

class TestDesignRecordEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusChoicesAndStart_data() {
        QTest::addColumn<DesignRecordKind>("kind");
        QTest::addColumn<DesignRecordStatus>("stored");
        QTest::addColumn<bool>("canApprove");
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("notice");
        // The shorter list lacks Approved, Issued for construction and Withdrawn, the three
        // choices that appear only with the approver right.
        const QStringList plain{"Open", "In review", "Revise", "Complete", "N/A"};
        const QStringList all{"Open",     "In review", "Revise", "Approved", "Issued for construction",
                              "Complete", "Withdrawn", "N/A"};
        QTest::newRow("no approver right")
            << DesignRecordKind::deliverable << DesignRecordStatus::revise << false << plain << "Revise" << false;
        // Even an approver gets an approved deliverable back as Open, so approval has to be chosen
        // again and is not carried over by an ordinary edit.
        QTest::newRow("approved starts open with the notice")
            << DesignRecordKind::deliverable << DesignRecordStatus::approved << true << all << "Open" << true;
        // In review is not among the three choices a team record offers, so the box has no current
        // item and its text is empty. The stored status is still kept, as the next test proves.
        QTest::newRow("team in review shows no choice")
            << DesignRecordKind::team << DesignRecordStatus::inReview << true << QStringList{"Open", "Complete", "N/A"}
            << "" << false;
    }
    void statusChoicesAndStart() {
        QFETCH(DesignRecordKind, kind);
        QFETCH(DesignRecordStatus, stored);
        QFETCH(bool, canApprove);
        QFETCH(QStringList, choices);
        QFETCH(QString, shown);
        QFETCH(bool, notice);
        EditorFixture f;
        DesignRecord record = fakeDesignRecord("r1", "Roof drainage", kind, DesignStage::technical, stored);
        record.owner = "Ana";
        record.evidence = "https://x.test/r";
        DesignRecordEditor *editor = f.open(record, kind, canApprove);
        QCOMPARE(choiceTexts(editor->statusBox()), choices);
        QCOMPARE(editor->statusBox()->currentText(), shown);
        // findChild returns null when there is no such label, so without the notice the label must
        // not exist at all; a hidden one would fail here.
        QCOMPARE(editor->findChild<QLabel *>("freshReviewNotice") != nullptr, notice);
        QCOMPARE(editor->windowTitle(), QString("Edit design record"));
    }

    // The status box cannot show In review for a team record, so an untouched save must send the
    // stored status and not whatever the box displays.
    void untouchedTeamRecordKeepsItsStatus() {
        EditorFixture f;
        DesignRecord record = f.repository->stored.first();
        record.status = DesignRecordStatus::inReview;
        record.currentUpdate = "Awaiting fee";
        // The edited copy is put back in the repository so that the editor and the store start
        // from the same record and version.
        f.repository->stored.first() = record;
        DesignRecordEditor *editor = f.open(record, DesignRecordKind::team, false);
        QPointer<DesignRecordEditor> guard = editor;
        editor->saveButton()->click();
        // The pointer turns null once the closed editor has been deleted, which is the sign that
        // the save went through.
        QTRY_VERIFY(!guard);
        QCOMPARE(f.repository->saves.size(), 1);
        QCOMPARE(f.repository->saves.first().status, DesignRecordStatus::inReview);
        QCOMPARE(f.repository->saves.first().currentUpdate, QString("Awaiting fee"));
        // The save carries the version that was read, not an increased one, since that number is
        // what a stale write is recognised by.
        QCOMPARE(f.repository->saves.first().version, record.version);
    }

    void linkedResponsibility() {
        EditorFixture f;
        // A deliverable linked to a responsibility that has since been deleted.
        DesignRecord deliverable =
            fakeDesignRecord("d1", "Structural calcs", DesignRecordKind::deliverable, DesignStage::technical);
        deliverable.responsibilityId = "team-gone";
        deliverable.responsibilityTitle = "Old engineer";
        f.repository->stored.append(deliverable);
        DesignRecordEditor *editor = f.open(deliverable, DesignRecordKind::deliverable, false);
        QComboBox *choice = editor->responsibilityBox();
        QVERIFY(choice);
        // The box stays disabled until the responsibilities have been loaded, so its items are
        // read only after it is enabled.
        QTRY_VERIFY(choice->isEnabled());
        // The deleted link keeps an entry of its own at index 1, which puts the live team records
        // from index 2 on: activated(2) below is Structural engineer.
        QCOMPARE(choiceTexts(choice), (QStringList{"No linked responsibility", "Removed: Old engineer",
                                                   "Structural engineer", "MEP consultant"}));
        QCOMPARE(choice->currentText(), QString("Removed: Old engineer"));
        // Opening the editor must not drop or replace the link, so the draft still carries the id
        // and title of the deleted responsibility.
        QCOMPARE(editor->draft().responsibilityId, QString("team-gone"));
        QCOMPARE(editor->draft().responsibilityTitle, QString("Old engineer"));

        // Choosing one fills an empty responsible person, never a filled one.
        Q_EMIT choice->activated(2);
        QCOMPARE(editor->draft().responsibilityId, QString("team-1"));
        QCOMPARE(editor->draft().responsibilityTitle, QString("Structural engineer"));
        QCOMPARE(editor->field("owner")->text(), QString("Sam Struct"));
        editor->field("owner")->setText("Kim Keep");
        // The same responsibility is picked again, this time with a name already typed, to show
        // that Sam Struct does not overwrite Kim Keep.
        Q_EMIT choice->activated(2);
        QCOMPARE(editor->field("owner")->text(), QString("Kim Keep"));
        // Index 0 is the entry without a link and has to clear both the id and the title; a title
        // left behind would name a responsibility that is no longer linked.
        Q_EMIT choice->activated(0);
        QCOMPARE(editor->draft().responsibilityId, std::nullopt);
        QCOMPARE(editor->draft().responsibilityTitle, QString());
    }

    void newRecordValidatesBeforeSaving() {
        EditorFixture f;
        // The approver right is needed here, because without it the Issued for construction choice
        // used below would not be in the box.
        DesignRecordEditor *editor = f.open(std::nullopt, DesignRecordKind::deliverable, true);
        QCOMPARE(editor->windowTitle(), QString("New design deliverables"));
        editor->saveButton()->click();
        QTRY_COMPARE(editor->errorText(), QString("Enter a title."));
        editor->field("title")->setText("Drainage layout");
        // Emitting activated by hand stands for a user's pick; setting the index from code would
        // not send that signal.
        Q_EMIT editor->statusBox()->activated(editor->statusBox()->findText("Issued for construction"));
        editor->field("owner")->setText("Ana");
        editor->field("evidence")->setText("DWG-1");
        editor->saveButton()->click();
        // Title, owner and evidence are filled by now, so the missing reference and revision are
        // all that is left to complain about.
        QTRY_COMPARE(editor->errorText(), QString("Issued information requires a document reference and revision."));
        // Neither of the two clicks reached the repository: validation stops the save before any
        // call.
        QVERIFY(f.repository->saves.isEmpty());
    }

    void lostVersionRaceKeepsEverything() {
        EditorFixture f;
        // The copy is taken before the stored version is raised to 5, so the editor holds an
        // outdated record from the start.
        DesignRecord record = f.repository->stored.last();
        f.repository->stored.last().version = 5; // someone else saved meanwhile
        QDate picked(2026, 3, 5);
        // This editor is built directly because it needs a date picker, here one that answers at
        // once with the chosen day. It is not deleted on close, so the window keeps it until the
        // fixture ends.
        auto *editor = new DesignRecordEditor(
            &f.window,
            DesignRecordEditorInputs{editorProjectId, record.kind, record, false,
                                     [&](QWidget *, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
                                         co_return std::optional<QDate>(picked);
                                     }});
        editor->open();
        editor->field("package")->setText("Services");
        editor->notesEdit()->setPlainText("Fee agreed");
        auto choosing = editor->chooseDate();
        // The label shows the day first and without padding: 5 March 2026 becomes 5/3/2026.
        QTRY_COMPARE(editor->dateLabel()->text(), QString("5/3/2026"));
        editor->saveButton()->click();
        QTRY_COMPARE(editor->errorText(), QString("This record changed or access was removed. Reload before editing."));
        // After a refused save the editor stays open and usable with every typed value in place,
        // so the user loses nothing.
        QVERIFY(editor->isVisible());
        QVERIFY(editor->saveButton()->isEnabled());
        QCOMPARE(editor->field("package")->text(), QString("Services"));
        QCOMPARE(editor->notesEdit()->toPlainText(), QString("Fee agreed"));
        QCOMPARE(editor->dueDate(), picked);
        editor->clearDate();
        // Clearing brings back the placeholder text and leaves the draft with no date at all.
        QCOMPARE(editor->dateLabel()->text(), QString("Required date / meeting date"));
        QCOMPARE(editor->draft().dueDate, std::nullopt);
        editor->reject();
    }

    void workflowStepNotUuidMakesNoCall() {
        EditorFixture f;
        auto *button = new WorkflowStepStatusButton("preview-tender", "design:team", "Design Management Register");
        f.window.setLayout(new QVBoxLayout);
        f.window.layout()->addWidget(button);
        // Queued work is run first, so a read the button had merely scheduled would be counted by
        // the check below.
        runQueuedWork();
        QCOMPARE(button->statusText(), QString("Set status"));
        QCOMPARE(f.repository->workflowReads, 0);
    }

    void workflowStepEditSendsTrimmedNote() {
        EditorFixture f;
        // A free text stored under the step's own key reads as N/A, and the same text comes back
        // as the note in the dialog.
        f.repository->workflowMap = QJsonObject{{"design:team", "by client"}};
        auto *button = new WorkflowStepStatusButton(editorTenderId, "design:team", "Design Management Register");
        f.window.setLayout(new QVBoxLayout);
        // The button was made without a parent; adding it to the layout puts it under the window,
        // where the container can be found.
        f.window.layout()->addWidget(button);
        QTRY_COMPARE(button->statusText(), QString("N/A"));
        QCOMPARE(button->menu()->actions().size(), 3);
        // The edit stays unfinished while its dialog is open, so the task is kept and not awaited,
        // leaving the test free to work the dialog.
        auto editing = button->edit("open");
        QDialog *dialog = nullptr;
        // The assignment inside the condition is repeated until the dialog exists, which leaves
        // the pointer set for the lines after it.
        QTRY_VERIFY((dialog = f.window.findChild<QDialog *>("workflowStepDialog")));
        QCOMPARE(dialog->windowTitle(), QString("To complete \u2014 Design Management Register"));
        auto *note = dialog->findChild<QPlainTextEdit *>("workflowNote");
        QCOMPARE(note->toPlainText(), QString("by client"));
        note->setPlainText("   ");
        f.repository->failWorkflow = true;
        dialog->findChild<PellorinButton *>("workflowSave")->click();
        QTRY_COMPARE(dialog->findChild<QLabel *>("workflowError")->text(),
                     QString("Could not save. Check your access and connection, then retry."));
        // A failed save leaves the note exactly as typed, including its three spaces; trimming
        // applies only to what is sent.
        QCOMPARE(note->toPlainText(), QString("   "));
        f.repository->failWorkflow = false;
        dialog->findChild<PellorinButton *>("workflowSave")->click();
        QTRY_VERIFY(!f.window.findChild<QDialog *>("workflowStepDialog"));
        // Save was clicked twice but the failed attempt is not recorded, so a single call remains,
        // with the blank note trimmed to nothing.
        QCOMPARE(f.repository->workflowCalls.size(), 1);
        QCOMPARE(f.repository->workflowCalls.first().note, QString());
        QCOMPARE(f.repository->workflowCalls.first().status, QString("open"));
        QTRY_COMPARE(button->statusText(), QString("To complete"));
    }

    void workflowRowFollowsStoredStatus() {
        EditorFixture f;
        f.repository->workflowMap = QJsonObject{{"step:isv:status", "open"}, {"step:isv:note", "Sheet v2"}};
        TenderWorkflowRow::Options options;
        options.tenderId = editorTenderId;
        options.step = "isv";
        options.label = "Initial site visit";
        options.description = "Visit booked";
        options.number = 4;
        options.icon = "home_work";
        // The defaults say completed and Ready, the opposite of the stored status, so the row
        // passes only if the stored value wins over both.
        options.completedByDefault = true;
        options.defaultStatusText = "Ready";
        auto *row = new TenderWorkflowRow(options);
        f.window.setLayout(new QVBoxLayout);
        f.window.layout()->addWidget(row);
        QTRY_COMPARE(row->state().statusText, QString("To complete"));
        QVERIFY(!row->state().completed);
        // The stored note is appended to the fixed description after a middle dot instead of
        // replacing it.
        QCOMPARE(row->state().description, QString("Visit booked \u00B7 Sheet v2"));
        QTRY_COMPARE(row->row()->statusText(), QString("To complete"));
        QVERIFY(row->row()->findChild<WorkflowStepStatusButton *>());
    }
};

} // namespace

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
PELLORIN_TEST_MAIN(TestDesignRecordEditor)
#include "test_design_record_editor.moc"
