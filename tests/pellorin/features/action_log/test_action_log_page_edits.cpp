// Editing from the log page over recording stores: a row's status change saved to its own store
// (and the message when that fails), rows without the permission left read-only, deleting after
// the question, the add dialog's rules and its save, and a lead's owner picked among its members.

#include "action_log_fixtures.h"
#include "action_log_recording_stores.h"

#include "features/action_log/data/action_log_providers.h"
#include "features/action_log/domain/meeting_actions.h"
#include "features/action_log/presentation/action_row_dialogs.h"
#include "features/action_log/presentation/global_design_action_log_page.h"
#include "features/action_log/presentation/project_action_dialog.h"
#include "model/records/data/design_providers.h"
#include "features/design/presentation/design_register_row.h"
#include "state/container.h"
#include "state/provider_scope.h"

#include "composed_app.h"
#include "test_registry.h"

#include <QComboBox>
#include <QFrame>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::actionlog_testing;

namespace {

// Runs the log page and its dialogs against a container whose providers are replaced, so a test
// can edit through widgets and then read what reached the stores. EditsFixture feeds one project
// with a design row and an action row through the overridden providers, and open() puts the page
// into the window that carries the container. Page operations such as deleteAction, addAction and
// editAssignment return tasks that stay pending while a dialog is open, so a test holds the task,
// finds the dialog, answers it and then inspects the recording writer or repository. Fixture state
// has to be set before the page reads it, or be followed by an invalidate.
Project editsProject(const QString &id, const QString &name) {
    Project project = projectWith(id, name);
    project.projectManagerName = QStringLiteral("Pat Manager");
    project.quantitySurveyorName = QStringLiteral("Quinn Surveyor");
    return project;
}

// The id, the project "p-a" and version 2 are relied on by the tests: rows are looked up as "d-1",
// and the status test expects version 2 in the saved record.
DesignRecord editsDesignRow() {
    DesignRecord row;
    row.id = QStringLiteral("d-1");
    row.projectId = QStringLiteral("p-a");
    row.title = QStringLiteral("Fire strategy");
    row.kind = DesignRecordKind::deliverable;
    row.owner = QStringLiteral("Sam");
    // Counted from today, so the row is dated and one day overdue on whatever day the test runs.
    row.dueDate = QDate::currentDate().addDays(-1);
    row.version = 2;
    return row;
}

// Serves as the third group of dialogGroups() and as the lead whose owner is changed. The owner
// "Sam" has to match a member name in that test for the member box to start on him.
LeadMeetingAction pageLead() {
    LeadMeetingAction lead;
    lead.leadId = QStringLiteral("l-1");
    lead.workspaceId = QStringLiteral("w-1");
    lead.leadName = QStringLiteral("Harbour Lofts");
    lead.owner = QStringLiteral("Sam");
    lead.update = QStringLiteral("Call back");
    lead.status = QStringLiteral("open");
    lead.journalEntryId = QStringLiteral("j-1");
    lead.dueAt = QDateTime::currentDateTime().addDays(-1);
    return lead;
}

// Members are destroyed in reverse order, so the window and the page inside it go while the
// container still exists. The overrides capture this, which ties the container's providers to this
// one fixture object.
struct EditsFixture {
    testing::AppContainer container;
    QWidget window;
    // Read when a permission provider runs, not when the fixture is built, so a test sets it
    // before open().
    bool mayEdit = true;
    std::shared_ptr<RecordingLogWriter> writer = std::make_shared<RecordingLogWriter>();
    std::shared_ptr<RecordingDesignRepository> design = std::make_shared<RecordingDesignRepository>();
    QList<DesignActionGroup> groups;

    EditsFixture() {
        DesignActionGroup alpha;
        alpha.project = editsProject("p-a", "Alpha Court");
        alpha.records = {editsDesignRow()};
        // The action row's due date is today, which makes it a dated row; the page's filter leaves
        // undated rows out at first.
        ProjectActionItem record = recordWith(QJsonObject{{"id", "r-1"},
                                                          {"project_id", "p-a"},
                                                          {"category", "Action"},
                                                          {"status", "Open"},
                                                          {"owner_name", "Sam"},
                                                          {"due_at", QDate::currentDate().toString(Qt::ISODate)}});
        alpha.actions = {record};
        groups = {alpha};
        // One answer for four permission families: whatever id is asked about, the result is the
        // current mayEdit. Editing designs, approving them, editing actions and editing leads are
        // therefore granted or refused together.
        const auto grant = [this](state::Ref &, QString) -> QCoro::Task<bool> { co_return bool(mayEdit); };
        // Access to the page itself is granted regardless of mayEdit, so a test without edit
        // rights still gets rows to look at.
        container.overrideProvider(
            projectActionLogAccessProvider,
            state::FutureProvider<bool>([](state::Ref &) -> QCoro::Task<bool> { co_return true; },
                                        state::Lifetime::AutoDispose));
        // The bool key is ignored, so the page gets the same groups whichever variant it asks for.
        container.overrideFamily(globalDesignActionsProvider,
                                 state::FutureProviderFamily<QList<DesignActionGroup>, bool>(
                                     [this](state::Ref &, bool) -> QCoro::Task<QList<DesignActionGroup>> {
                                         // The answer is a snapshot of groups. A test that changes
                                         // groups later has to invalidate the provider before the
                                         // page can hear of it.
                                         const QList<DesignActionGroup> loaded = groups;
                                         co_return loaded;
                                     },
                                     state::Lifetime::AutoDispose));
        container.overrideFamily(designEditProvider,
                                 state::FutureProviderFamily<bool, QString>(grant, state::Lifetime::AutoDispose));
        container.overrideFamily(designApproveProvider,
                                 state::FutureProviderFamily<bool, QString>(grant, state::Lifetime::AutoDispose));
        container.overrideFamily(meetingActionEditProvider,
                                 state::FutureProviderFamily<bool, QString>(grant, state::Lifetime::AutoDispose));
        container.overrideFamily(leadMeetingEditProvider,
                                 state::FutureProviderFamily<bool, QString>(grant, state::Lifetime::AutoDispose));
        container.overrideProvider(
            actionMemberNamesProvider,
            state::FutureProvider<ActionMemberNames>(
                [](state::Ref &) -> QCoro::Task<ActionMemberNames> { co_return {}; }, state::Lifetime::AutoDispose));
        // Hands out the fixture's own writer, so the calls, inserted rows and lead changes made by
        // the page can be read from f.writer.
        container.overrideProvider(actionLogWriterProvider,
                                   state::Provider<std::shared_ptr<ActionLogWriter>>(
                                       [this](state::Ref &) -> std::shared_ptr<ActionLogWriter> { return writer; },
                                       state::Lifetime::KeepAlive));
        container.overrideProvider(designRepositoryProvider,
                                   state::Provider<std::shared_ptr<DesignRepository>>(
                                       [this](state::Ref &) -> std::shared_ptr<DesignRepository> { return design; },
                                       state::Lifetime::KeepAlive));
        // The page's constructor is given no container, so the window has to carry it before
        // open() adds the page.
        state::attachProviderContainer(&window, &container);
        // The window owns this layout. open() reaches it through window.layout(), which would be
        // null without this line.
        new QVBoxLayout(&window);
        window.resize(1280, 800);
    }

    // Adding the page to the layout makes the window its parent and owner, so a test must not
    // delete it. The page comes back before its data has loaded, which is why callers wait with
    // QTRY_VERIFY for a row or a group.
    GlobalDesignActionLogPage *open() {
        auto *page = new GlobalDesignActionLogPage(std::nullopt);
        window.layout()->addWidget(page);
        window.show();
        return page;
    }
};

// Searches from the top-level window of root, not from root down: for the page that is the whole
// fixture window, for a dialog it is the dialog itself. The text has to match a visible label
// exactly; a part of it is not enough.
bool editsShowsText(const QWidget *root, const QString &text) {
    for (const QLabel *label : root->window()->findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == text) {
            return true;
        }
    }
    return false;
}

// Finds a visible dialog of type T below the page. Hidden ones are skipped, so a dialog already
// finished but not yet deleted is not mistaken for the open one. Null means none is open yet,
// which lets a caller poll inside QTRY_VERIFY.
template<typename T>
T *openDialog(const QWidget *page) {
    for (T *dialog : page->findChildren<T *>()) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The order is part of the contract with the dialog tests, which choose by index: 0 is the
// delivery project, 1 the tender, 2 the lead.
QList<DesignActionGroup> dialogGroups() {
    DesignActionGroup delivery;
    delivery.project = editsProject("p-d", "Delivery House");
    DesignActionGroup tender;
    tender.project = editsProject("p-t", "Tender Yard");
    tender.preconstruction = true;
    tender.explicitPhase = QStringLiteral("Tendering");
    return {delivery, tender, leadActionGroup(pageLead())};
}

// Keeps the order of the items, so comparing the result checks the order of the choices as well as
// their names.
QStringList boxTexts(const QComboBox *box) {
    QStringList texts;
    for (int i = 0; i < box->count(); ++i) {
        texts << box->itemText(i);
    }
    return texts;
}

class TestActionLogPageEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new answer that adds a row and a project lays itself over the cards on screen: the card, the
    // row being typed into, its text and the focus stay; the new row and card appear.
    void aChangedLogKeepsTheRowBeingEdited() {
        EditsFixture f;
        auto *page = f.open();
        // The row and its edit field are waited for together, because both have to be there before
        // the test can type.
        QTRY_VERIFY(page->row(QStringLiteral("d-1")) && page->row(QStringLiteral("d-1"))->updateEdit());
        // A QPointer turns null when its object is deleted, so it tells a row that was kept from
        // one that was rebuilt under the same id.
        const QPointer<design::DesignRegisterRow> row = page->row(QStringLiteral("d-1"));
        const QList<QFrame *> cards = page->findChildren<QFrame *>(QStringLiteral("actionProjectCard"));
        QCOMPARE(cards.size(), 1);
        const QPointer<QFrame> card = cards.first();
        QPlainTextEdit *update = row->updateEdit();
        update->setFocus();
        QTest::keyClicks(update, QStringLiteral("Drawings chased"));
        // The window's focusWidget() is asked because it names the widget holding focus within
        // that window, even when the window is not the active one on the desktop.
        QCOMPARE(f.window.focusWidget(), update);

        // The new answer differs in two ways: d-2 joins the existing project and b-1 arrives with
        // a second project. So one refresh has to add a row to a kept card and also add a new
        // card.
        DesignRecord added = editsDesignRow();
        added.id = QStringLiteral("d-2");
        added.title = QStringLiteral("Roof drainage");
        f.groups[0].records.append(added);
        DesignActionGroup bravo;
        bravo.project = editsProject("p-b", "Bravo Works");
        DesignRecord bravoRow = editsDesignRow();
        bravoRow.id = QStringLiteral("b-1");
        bravoRow.projectId = QStringLiteral("p-b");
        bravo.records = {bravoRow};
        f.groups.append(bravo);
        f.container.invalidate(globalDesignActionsProvider(false));
        QTRY_VERIFY(page->row(QStringLiteral("d-2")));
        QTRY_COMPARE(page->findChildren<QFrame *>(QStringLiteral("actionProjectCard")).size(), 2);
        // The card must still exist and still sit in the page; a card taken out but not yet
        // deleted would pass the first half alone.
        QVERIFY(card && page->isAncestorOf(card));
        QCOMPARE(page->row(QStringLiteral("d-1")), row.data());
        QCOMPARE(update->toPlainText(), QStringLiteral("Drawings chased"));
        QCOMPARE(f.window.focusWidget(), update);

        // A row the new answer leaves out goes, the others stay.
        f.groups[0].records.removeFirst();
        f.container.invalidate(globalDesignActionsProvider(false));
        // Index 0 was d-1, the row typed into, so unsaved text and focus do not hold back a
        // removal. The pointer is polled because it turns null only when the widget is really
        // destroyed.
        QTRY_VERIFY(!row);
        QVERIFY(card && page->row(QStringLiteral("d-2")));
    }

    // The same status change runs once with a repository that accepts the save and once with one
    // that refuses it.
    void statusChangeSavesTheDesignRow_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("saved") << false;
        QTest::newRow("refused") << true;
    }
    void statusChangeSavesTheDesignRow() {
        QFETCH(bool, fails);
        EditsFixture f;
        f.design->failSaves = fails;
        auto *page = f.open();
        QTRY_VERIFY(page->row(QStringLiteral("d-1")));
        // Waited for apart from the row, since the menu depends on permissions, which come from
        // providers of their own.
        QTRY_VERIFY(page->row(QStringLiteral("d-1"))->statusMenu());
        design::DesignRegisterRow *row = page->row(QStringLiteral("d-1"));
        // A finished status change is a failure the row passes on; the page has said why already.
        auto changing = row->chooseStatus(DesignRecordStatus::inReview);
        // The task is held but not awaited; the end of the row's saving state is the signal that
        // the store has answered.
        QTRY_VERIFY(!row->isStatusSaving());
        Q_UNUSED(changing);
        if (fails) {
            QVERIFY(f.design->saved.isEmpty());
            QTRY_VERIFY(editsShowsText(page, QStringLiteral("Could not save. Check required review details in the "
                                                            "project, or refresh if someone else has edited this "
                                                            "action.")));
        } else {
            QCOMPARE(f.design->saved.size(), 1);
            QCOMPARE(f.design->saved.first().status, DesignRecordStatus::inReview);
            // The save carries the version the row was loaded with, 2, and not a raised one, so
            // the store can tell which state the edit was based on.
            QCOMPARE(f.design->saved.first().version, 2);
        }
    }

    void rowsWithoutPermissionAreReadOnly() {
        EditsFixture f;
        // Has to come before open(), as the page asks for the permissions while it builds its
        // rows.
        f.mayEdit = false;
        auto *page = f.open();
        QTRY_VERIFY(page->row(QStringLiteral("d-1")));
        QTRY_VERIFY(page->row(log_types::actionRowId(QStringLiteral("r-1"))));
        // Covers both kinds of row: a design record under its own id, and a project action under
        // an id derived by actionRowId.
        for (const QString &id : {QStringLiteral("d-1"), log_types::actionRowId(QStringLiteral("r-1"))}) {
            design::DesignRegisterRow *row = page->row(id);
            QVERIFY(!row->statusMenu());
            QVERIFY(!row->deleteButton());
            QVERIFY(!row->editButton());
        }
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void deleteAsksFirst() {
        QFETCH(bool, confirm);
        EditsFixture f;
        auto *page = f.open();
        const QString id = log_types::actionRowId(QStringLiteral("r-1"));
        QTRY_VERIFY(page->row(id));
        // The task waits for the answer to the question, so it is kept in a variable while the
        // test looks for the dialog. Awaiting it here would block the test before anyone could
        // answer.
        auto deleting = page->deleteAction(page->row(id)->record());
        QDialog *question = nullptr;
        QTRY_VERIFY((question = page->findChild<QDialog *>(QStringLiteral("deleteActionDialog"))));
        // The question names the action and warns that its project register loses it too; the text
        // is compared as one label, blank line included.
        QVERIFY(editsShowsText(question, QStringLiteral("Confirm scaffold design\n\nThis also deletes the action from "
                                                        "its original project register. It does not delete the "
                                                        "project.")));
        confirm ? question->accept() : question->reject();
        QTRY_VERIFY(deleting.isReady());
        // The writer is called with the bare record id "r-1", not with the row id used to find the
        // row. After a cancel the list of calls stays empty.
        QCOMPARE(f.writer->calls, confirm ? QStringList{"delete r-1"} : QStringList{});
    }

    void addDialogRequiresAProjectAndText() {
        int saves = 0;
        // Counts how often the dialog reaches its save function; both incomplete submits below
        // have to leave it at 0.
        ProjectActionDialog dialog(nullptr, dialogGroups(), [&saves](NewLogAction) -> QCoro::Task<> {
            ++saves;
            co_return;
        });
        // First gap: a text but no project. The second gap, further down, is a project with a text
        // of blanks only, which counts as no text.
        dialog.actionField()->setText(QStringLiteral("Order steel"));
        auto submitting1 = dialog.submit();
        QTRY_VERIFY(submitting1.isReady());
        QCOMPARE(dialog.errorLabel()->text(), ProjectActionDialog::missingInput);
        dialog.chooseGroup(0);
        dialog.actionField()->setText(QStringLiteral("   "));
        auto submitting2 = dialog.submit();
        QTRY_VERIFY(submitting2.isReady());
        QCOMPARE(dialog.errorLabel()->text(), ProjectActionDialog::missingInput);
        QCOMPARE(saves, 0);
        // 300 characters go in and 240 stay, so the field itself cuts overlong text instead of the
        // submit refusing it.
        dialog.actionField()->setText(QString(300, QLatin1Char('x')));
        QCOMPARE(dialog.actionField()->text().size(), 240);
    }

    // Rows that appear with a project make the dialog taller, so "Current update" is whole or can be
    // scrolled to; the text typed after picking a project goes into the action, not into the list.
    void addDialogGrowsAndTypingFollowsThePick() {
        QWidget window;
        window.resize(1400, 1000);
        window.show();
        ProjectActionDialog dialog(&window, dialogGroups(), [](NewLogAction) -> QCoro::Task<> { co_return; });
        dialog.show();
        const int before = dialog.height();
        // Setting the index from code does not make Qt emit activated, the signal of a user's
        // pick. It is emitted by hand so the dialog reacts as it would to a real choice.
        dialog.groupBox()->setFocus();
        dialog.groupBox()->setCurrentIndex(0);
        Q_EMIT dialog.groupBox()->activated(0);
        QVERIFY(dialog.areaBox()->isVisibleTo(&dialog));
        QVERIFY(dialog.height() > before);
        QPlainTextEdit *update = dialog.updateField();
        // The visible region equals the full size when nothing clips the field. If the dialog
        // could not grow enough, a scroll bar has to be there instead.
        QTRY_VERIFY(update->visibleRegion().boundingRect().size() == update->size() ||
                    dialog.scrollArea()->verticalScrollBar()->isVisible());

        // The keys go to whichever widget the dialog has in focus, not straight to the action
        // field. Had focus stayed on the list, its own search by typing would take them and could
        // change the chosen project.
        QTest::keyClicks(dialog.focusWidget(), QStringLiteral("Order steel"));
        QCOMPARE(dialog.actionField()->text(), QStringLiteral("Order steel"));
        QCOMPARE(dialog.groupBox()->currentIndex(), 0);
    }

    void addDialogAreasAndAssignee() {
        ProjectActionDialog dialog(nullptr, dialogGroups(), [](NewLogAction) -> QCoro::Task<> { co_return; });
        dialog.show();
        // A name typed before a project is chosen gives way to the project manager.
        dialog.assigneeField()->setText(QStringLiteral("Zed"));
        // The assignee follows the area: "Operations" proposes the project manager and
        // "Commercial" the quantity surveyor. Choosing a project or another area replaces what was
        // typed before, as "Zed" and "Typed" both show.
        dialog.chooseGroup(0);
        QCOMPARE(dialog.assigneeField()->text(), QStringLiteral("Pat Manager"));
        QCOMPARE(boxTexts(dialog.areaBox()), (QStringList{"Operations", "Commercial", "Design"}));
        QCOMPARE(dialog.area(), QStringLiteral("Operations"));
        QVERIFY(!dialog.sectionBox()->isVisibleTo(&dialog));
        dialog.assigneeField()->setText(QStringLiteral("Typed"));
        dialog.chooseArea(QStringLiteral("Commercial"));
        QCOMPARE(dialog.assigneeField()->text(), QStringLiteral("Quinn Surveyor"));
        // The design section shows for "Design" only and keeps its choice through other areas.
        dialog.chooseArea(QStringLiteral("Design"));
        QVERIFY(dialog.sectionBox()->isVisibleTo(&dialog));
        dialog.sectionBox()->setCurrentIndex(0);
        // The text is remembered rather than assumed, so the check holds whatever the first
        // section is called.
        const QString section = dialog.sectionBox()->currentText();
        dialog.chooseArea(QStringLiteral("Operations"));
        dialog.chooseArea(QStringLiteral("Design"));
        QCOMPARE(dialog.sectionBox()->currentText(), section);
        // A tender offers the preconstruction areas and starts there.
        dialog.chooseGroup(1);
        QCOMPARE(boxTexts(dialog.areaBox()), (QStringList{"Preconstruction", "Design"}));
        QCOMPARE(dialog.area(), QStringLiteral("Preconstruction"));
        // A lead: the note instead of area and assignee.
        dialog.chooseGroup(2);
        QVERIFY(dialog.leadNote()->isVisibleTo(&dialog));
        QVERIFY(!dialog.areaBox()->isVisibleTo(&dialog));
        QVERIFY(!dialog.assigneeField()->isVisibleTo(&dialog));
    }

    void addDialogSave_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("saved") << false;
        QTest::newRow("failed") << true;
    }
    void addDialogSave() {
        QFETCH(bool, fails);
        // Stays empty until the dialog calls its save function. The action is stored before the
        // throw, so the failing case can check the same values as the successful one.
        std::optional<NewLogAction> handed;
        ProjectActionDialog dialog(nullptr, dialogGroups(), [&handed, fails](NewLogAction action) -> QCoro::Task<> {
            handed = action;
            if (fails) {
                throw AppError(QStringLiteral("Lead changed. Refresh first."));
            }
            co_return;
        });
        dialog.show();
        dialog.chooseGroup(0);
        // The blanks around the texts show that trimming applies to what is handed over; the field
        // itself still holds the typed text at the end.
        dialog.actionField()->setText(QStringLiteral("  Order steel  "));
        dialog.assigneeField()->setText(QStringLiteral(" Rae "));
        dialog.updateField()->setPlainText(QStringLiteral(" Awaiting quote "));
        dialog.setDueDate(QDate(2026, 3, 5));
        QCOMPARE(dialog.dueButton()->text(), QStringLiteral("05 Mar 2026"));
        auto submitting3 = dialog.submit();
        QTRY_VERIFY(submitting3.isReady());
        QVERIFY(handed);
        QCOMPARE(handed->text, QStringLiteral("Order steel"));
        QCOMPARE(handed->assignedTo, QStringLiteral("Rae"));
        QCOMPARE(handed->update, QStringLiteral("Awaiting quote"));
        QCOMPARE(handed->dueDate, std::optional<QDate>(QDate(2026, 3, 5)));
        QCOMPARE(handed->area, QStringLiteral("Operations"));
        // Rejected is also the result a QDialog has before it is finished, so the failing case
        // means the dialog was not accepted. It stays visible with its button enabled again, ready
        // for another try.
        QCOMPARE(dialog.result(), fails ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QCOMPARE(dialog.isVisible(), fails);
        QCOMPARE(dialog.errorLabel()->text(), fails ? ProjectActionDialog::saveFailed : QString());
        QCOMPARE(dialog.addActionButton()->isEnabled(), fails);
        QCOMPARE(dialog.actionField()->text(), QStringLiteral("  Order steel  "));
    }

    void addingUndatedTurnsOnUndated() {
        EditsFixture f;
        auto *page = f.open();
        QTRY_VERIFY(page->row(QStringLiteral("d-1")));
        // The starting state matters: were undated rows shown already, the last check would prove
        // nothing.
        QVERIFY(!page->filters().includeUndated);
        auto adding = page->addAction();
        ProjectActionDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<ProjectActionDialog>(page)));
        dialog->chooseGroup(0);
        // The area decides the owner written to the row: "Commercial" puts in Quinn Surveyor
        // without anything being typed.
        dialog->chooseArea(QStringLiteral("Commercial"));
        dialog->actionField()->setText(QStringLiteral("Price the change"));
        auto saving = dialog->submit();
        QTRY_VERIFY(saving.isReady());
        QCOMPARE(f.writer->inserted.size(), 1);
        const QJsonObject row = f.writer->inserted.first();
        QCOMPARE(row.value("project_id").toString(), QStringLiteral("p-a"));
        QCOMPARE(row.value("source").toString(), meeting_actions::logSource);
        QCOMPARE(row.value("owner_name").toString(), QStringLiteral("Quinn Surveyor"));
        // The action was saved without a due date, so the filter that leaves undated rows out
        // would hide it. The page turns the filter on, and the new row can be seen.
        QTRY_VERIFY(page->filters().includeUndated);
        Q_UNUSED(adding);
    }

    void leadOwnerIsPickedAmongMembers() {
        EditsFixture f;
        // "Sam" matches the lead's owner, so the box can start on him; "Robin" is the one picked,
        // and the saved change must hold his id m-2 rather than his name.
        f.writer->members = {{"m-1", "Sam"}, {"m-2", "Robin"}};
        f.groups.append(leadActionGroup(pageLead()));
        auto *page = f.open();
        const QString id = log_types::leadRowId(QStringLiteral("l-1"));
        QTRY_VERIFY(!page->view().groups.isEmpty());
        // The record is looked up in the view's data by its derived row id. If it is not found,
        // row keeps an empty id and the next comparison fails before the dialog is opened.
        DesignRecord row;
        for (const DesignActionGroup &group : page->view().groups) {
            for (const DesignRecord &shown : group.allRows()) {
                if (shown.id == id) {
                    row = shown;
                }
            }
        }
        QCOMPARE(row.id, id);
        auto editing = page->editAssignment(row);
        ActionAssignmentDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog<ActionAssignmentDialog>(page)));
        QCOMPARE(dialog->memberBox()->currentText(), QStringLiteral("Sam"));
        dialog->memberBox()->setCurrentIndex(dialog->memberBox()->findText(QStringLiteral("Robin")));
        // Clears the date the lead came with, so the saved change has to carry an empty due time
        // together with the new owner.
        dialog->setDueDate(std::nullopt);
        auto saving = dialog->submit();
        QTRY_VERIFY(saving.isReady());
        QCOMPARE(f.writer->leads.size(), 1);
        QVERIFY(f.writer->leads.first().setsOwner);
        QCOMPARE(f.writer->leads.first().ownerMemberId, std::optional<QString>(QStringLiteral("m-2")));
        QCOMPARE(f.writer->leads.first().dueAt, std::nullopt);
        Q_UNUSED(editing);
    }
};

} // namespace

// The test class with Q_OBJECT is declared in this source file, so its generated meta-object code
// has to be included after it.
PELLORIN_TEST_MAIN(TestActionLogPageEdits)
#include "test_action_log_page_edits.moc"
