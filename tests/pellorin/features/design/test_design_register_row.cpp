// The design register row: its RAG status, status menu, unsaved-work rules, saving and the way it
// follows a refreshed record.

#include "core/theme/document_palette.h"
#include "design_test_types.h"
#include "event_turns.h"
#include "features/design/presentation/design_register_row.h"
#include "shared/sync/background_sync.h"

#include "test_registry.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <QCoroSignal>
#include <utility>

using namespace pellorin;
using namespace pellorin::design;

namespace {

// The row gets its time through options.now, so due dates given in days are counted from 10 June
// 2026.
const QDateTime rowNow(QDate(2026, 6, 10), QTime(9, 0));

// The save and status callbacks wait for this signal, which holds the row in its saving state
// until the test emits it. One emission resumes every callback waiting at that moment.
class RowGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// The stored values matter to the tests: "Awaiting engineer" and "Sam" are what typed text is
// compared with, and refreshed copies use versions above 3.
DesignRecord rowRecord(DesignRecordKind kind = DesignRecordKind::deliverable,
                       DesignRecordStatus status = DesignRecordStatus::open, std::optional<QDate> due = std::nullopt) {
    DesignRecord record;
    record.id = "rec-1";
    record.projectId = "p-1";
    record.title = "Structural calculations";
    record.kind = kind;
    record.status = status;
    record.dueDate = due;
    record.currentUpdate = "Awaiting engineer";
    record.owner = "Sam";
    record.version = 3;
    return record;
}

// A row on screen with callbacks that record what they receive and answer when the test says.
struct RowFixture {
    // The row is created as a child of this window, which therefore deletes it unless a test has
    // done so first.
    QWidget window;
    RowGate gate;
    // Read only after the gate opens, so it decides the outcome of a save that is already under
    // way.
    bool answer = true;
    bool failStatus = false;
    QList<QJsonObject> rowSaves;
    QStringList updateSaves;
    QList<DesignRecordStatus> statusChanges;
    int assigns = 0;
    DesignRegisterRow *row = nullptr;

    // The mode decides which callbacks exist: onSaveRow only when the row is edited inline,
    // onAssign only when it is not. onSaveUpdate is set in both.
    DesignRegisterRowOptions options(bool inlineMode) {
        DesignRegisterRowOptions o;
        o.now = [] { return rowNow; };
        o.updateMaxLength = 500;
        o.updateHint = QString::fromUtf8("Add a meeting update\u2026");
        o.onSaveUpdate = [this](QString text) -> QCoro::Task<bool> {
            // Recorded before the wait, so a test can check what was sent while the save is still
            // running.
            updateSaves << text;
            co_await qCoro(&gate, &RowGate::released);
            co_return std::as_const(answer);
        };
        if (inlineMode) {
            o.onSaveRow = [this](QJsonObject edits) -> QCoro::Task<bool> {
                rowSaves << edits;
                co_await qCoro(&gate, &RowGate::released);
                co_return std::as_const(answer);
            };
        }
        o.onStatusChanged = [this](DesignRecordStatus status) -> QCoro::Task<> {
            statusChanges << status;
            co_await qCoro(&gate, &RowGate::released);
            if (failStatus) {
                // Thrown after the wait, so the refusal reaches the row through the awaited task,
                // as a failed request would.
                throw std::runtime_error("refused");
            }
        };
        o.onEdit = [] {};
        o.onDelete = [] {};
        if (!inlineMode) {
            o.onAssign = [this] { ++assigns; };
        }
        // Answers at once with 5 March 2026 whatever dates it is given, so no dialog opens.
        o.pickDate = [](QWidget *, QDate, QDate, QDate) -> QCoro::Task<std::optional<QDate>> {
            co_return QDate(2026, 3, 5);
        };
        return o;
    }

    RowFixture(DesignRecord record, bool inlineMode = false, bool canApprove = true) {
        DesignRegisterRowOptions o = options(inlineMode);
        o.canApprove = canApprove;
        row = new DesignRegisterRow(record, o, &window);
        window.resize(900, 600);
        // 900 is below the width at which the row changes its layout, so each test starts with the
        // narrow one.
        row->resize(900, 400);
        // isVisible is false for any child of a hidden window, so the visibility checks need the
        // window shown.
        window.show();
    }

    // When no entry is checked, the string passed in is left as it was; the callers start with an
    // empty one and expect it to stay empty.
    QStringList menuEntries(QString *checked = nullptr) const {
        QStringList labels;
        for (QAction *action : row->statusMenu()->actions()) {
            labels << action->text();
            if (checked && action->isChecked()) {
                *checked = action->text();
            }
        }
        return labels;
    }
    // Sends real key events over a full selection, so the new text replaces the old one and the
    // row sees the same changes as from a user.
    void type(const QString &text) {
        row->updateEdit()->setFocus();
        row->updateEdit()->selectAll();
        QTest::keyClicks(row->updateEdit(), text);
    }
};

// Each test builds a RowFixture, acts on the row's widgets, checks the waiting state where there
// is one, then opens the gate and checks the result. QTRY macros are used after that point because
// the callbacks resume through the event loop.
class TestDesignRegisterRow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ragStatus_data() {
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<int>("dueInDays"); // 99: no due date
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QString>("text");
        using St = DesignRecordStatus;
        const QString overdue = QString::fromUtf8(" \u00b7 Overdue");
        QTest::newRow("open, due today") << St::open << 0 << docpalette::design::ragAmber << "Open";
        QTest::newRow("open, due yesterday") << St::open << -1 << docpalette::design::ragRed << "Open" + overdue;
        QTest::newRow("in review, undated") << St::inReview << 99 << docpalette::design::ragAmber << "In review";
        QTest::newRow("revise, not due") << St::revise << 5 << docpalette::design::ragRed << "Revise";
        // Withdrawn, not applicable and issued are all nine days late here, yet none of them adds
        // "Overdue": only work still open to action is chased by date.
        QTest::newRow("withdrawn, overdue") << St::withdrawn << -9 << docpalette::design::ragRed << "Withdrawn";
        QTest::newRow("not applicable, overdue") << St::notApplicable << -9 << docpalette::design::grey << "N/A";
        QTest::newRow("issued, overdue") << St::issued << -9 << docpalette::design::ragGreen
                                         << "Issued for construction";
        QTest::newRow("complete") << St::complete << 99 << docpalette::design::ragGreen << "Complete";
    }
    void ragStatus() {
        QFETCH(DesignRecordStatus, status);
        QFETCH(int, dueInDays);
        QFETCH(QRgb, colour);
        QFETCH(QString, text);
        // Offsets count from 10 June, so -9 is 1 June. The value 99 is never used as an offset; it
        // becomes an empty due date.
        const auto due = dueInDays == 99 ? std::nullopt : std::optional(rowNow.date().addDays(dueInDays));
        // The function is checked on its own first and then through the pill, so a failure shows
        // whether the rule or the widget is wrong.
        const DesignRag rag = designRecordRag(rowRecord(DesignRecordKind::brief, status, due), rowNow);
        QCOMPARE(docpalette::design::statusRgb(rag.tone), colour);
        QCOMPARE(rag.text, text);
        RowFixture f(rowRecord(DesignRecordKind::brief, status, due));
        QCOMPARE(f.row->statusPill()->markText(), text);
        QCOMPARE(f.row->statusPill()->colour().rgba(), colour);
    }

    void statusMenuChoices_data() {
        QTest::addColumn<DesignRecordKind>("kind");
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<bool>("canApprove");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QString>("checked");
        using K = DesignRecordKind;
        using St = DesignRecordStatus;
        // The approval right adds nothing for a team record; its list stays at three.
        QTest::newRow("team") << K::team << St::open << true << QStringList{"Open", "Complete", "N/A"} << "Open";
        QTest::newRow("approver")
            << K::meeting << St::revise << true
            << QStringList{"Open",     "In review", "Revise", "Approved", "Issued for construction",
                           "Complete", "Withdrawn", "N/A"}
            << "Revise";
        QTest::newRow("no approval right")
            << K::meeting << St::inReview << false << QStringList{"Open", "In review", "Revise", "Complete", "N/A"}
            << "In review";
        // The record's own status is not among the choices this user gets, so no entry may look
        // selected. The pill's accessible name still gives it.
        QTest::newRow("approved record, no approval right: nothing checked")
            << K::deliverable << St::approved << false << QStringList{"Open", "In review", "Revise", "Complete", "N/A"}
            << "";
    }
    void statusMenuChoices() {
        QFETCH(DesignRecordKind, kind);
        QFETCH(DesignRecordStatus, status);
        QFETCH(bool, canApprove);
        QFETCH(QStringList, entries);
        QFETCH(QString, checked);
        RowFixture f(rowRecord(kind, status), false, canApprove);
        QString checkedEntry;
        QCOMPARE(f.menuEntries(&checkedEntry), entries);
        QCOMPARE(checkedEntry, checked);
        QCOMPARE(f.row->statusPill()->accessibleName(), "Change status: " + designstatus::label(status));
    }

    void statusChangeWaitsForTheCaller_data() {
        QTest::addColumn<bool>("fails");
        QTest::newRow("saved") << false;
        QTest::newRow("refused") << true;
    }
    void statusChangeWaitsForTheCaller() {
        QFETCH(bool, fails);
        RowFixture f(rowRecord());
        f.failStatus = fails;
        // The menu runs Open, In review, Revise, so index 2 is a real change from the record's
        // Open, while index 0 used below is the current status.
        QAction *revise = f.row->statusMenu()->actions().at(2);
        revise->trigger();
        // No event loop turn is needed: the handler runs straight through to its wait on the gate,
        // so the saving state is already set when trigger returns.
        QVERIFY(f.row->isStatusSaving());
        QVERIFY(!f.row->statusPill()->isEnabled());
        // A second choice while the first runs is ignored; the current status is never sent.
        f.row->statusMenu()->actions().at(1)->trigger();
        f.row->statusMenu()->actions().at(0)->trigger();
        // Three triggers, one call: the row ignores the second because a change is running, and
        // the third would repeat the current status.
        QCOMPARE(f.statusChanges, QList<DesignRecordStatus>{DesignRecordStatus::revise});
        Q_EMIT f.gate.released();
        // Both outcomes must end here. A refusal arrives as an exception, and the row has to
        // enable its pill again then too.
        QTRY_VERIFY(!f.row->isStatusSaving());
        QVERIFY(f.row->statusPill()->isEnabled());
    }

    void unsavedTextLocksTheRow() {
        RowFixture f(rowRecord());
        QVERIFY(!f.row->saveButton()->isVisible());
        QVERIFY(!f.row->updateCounter()->isVisible());
        // The drafts are asked of BackgroundSync and not of the row, so this line also relies on
        // no earlier test having left one behind.
        QVERIFY(!BackgroundSync::hasDrafts());
        f.type("Engineer replied");
        QVERIFY(f.row->updateDirty());
        QVERIFY(BackgroundSync::hasDrafts());
        QVERIFY(f.row->saveButton()->isVisible());
        QCOMPARE(f.row->saveButton()->text(), QString("Save update"));
        // "Engineer replied" is 8 + 1 + 7 = 16 characters; the 500 comes from updateMaxLength.
        QCOMPARE(f.row->updateCounter()->text(), QString("16/500"));
        // Everything that could change the record by another route is locked while text is
        // unsaved; the details toggle changes nothing and stays usable.
        for (QWidget *locked : QList<QWidget *>{f.row->statusPill(), f.row->editButton(), f.row->deleteButton(),
                                                f.row->assignButton(), f.row->assignDueButton()}) {
            QVERIFY(!locked->isEnabled());
        }
        QVERIFY(f.row->detailsToggle()->isEnabled());
        // Triggering the action directly goes round the disabled pill, so the row itself has to
        // refuse the change.
        f.row->statusMenu()->actions().at(2)->trigger();
        QVERIFY(f.statusChanges.isEmpty());
        // Typing back the stored text leaves nothing unsaved.
        f.type("Awaiting engineer");
        QVERIFY(!f.row->updateDirty());
        QVERIFY(f.row->editButton()->isEnabled());
        // Deleting a child removes it from its parent, so the window does not delete it a second
        // time.
        delete f.row;
        QVERIFY(!BackgroundSync::hasDrafts());
    }

    void updateIsCutAtItsLimit() {
        RowFixture f(rowRecord());
        // Setting the text in one go involves no key presses, so the limit has to hold for pasted
        // or assigned text as well.
        f.row->updateEdit()->setPlainText(QString(520, 'x'));
        QCOMPARE(f.row->updateEdit()->toPlainText().size(), 500);
    }

    void savingTheUpdate_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("saved") << true;
        QTest::newRow("not saved") << false;
    }
    void savingTheUpdate() {
        QFETCH(bool, answer);
        RowFixture f(rowRecord());
        f.answer = answer;
        f.type("Calcs received");
        QTest::mouseClick(f.row->saveButton(), Qt::LeftButton);
        QCOMPARE(f.updateSaves, QStringList{"Calcs received"});
        // The gate is still closed, so these checks see the row in the middle of its save: button
        // and text box locked, and the draft still reported.
        QVERIFY(f.row->isSaving());
        QCOMPARE(f.row->saveButton()->text(), QString::fromUtf8("Saving\u2026"));
        QVERIFY(!f.row->saveButton()->isEnabled());
        QVERIFY(!f.row->updateEdit()->isEnabled());
        QVERIFY(BackgroundSync::hasDrafts());
        Q_EMIT f.gate.released();
        QTRY_VERIFY(!f.row->isSaving());
        // The typed text stays in the box after either answer, so a failed save loses nothing.
        QCOMPARE(f.row->updateEdit()->toPlainText(), QString("Calcs received"));
        QCOMPARE(f.row->errorText(),
                 answer ? QString() : QString("Not saved. Copy your update before refreshing, then try again."));
        // Until the caller's refreshed record arrives the text still differs from the stored one.
        QVERIFY(f.row->saveButton()->isVisible());
        // The caller's refresh is played by hand: a copy of the row's record with the saved text
        // and a higher version. Once the stored text equals the typed one, the row is no longer
        // dirty, after a failed save as well.
        DesignRecord refreshed = f.row->record();
        refreshed.currentUpdate = "Calcs received";
        refreshed.version = 4;
        f.row->setRecord(refreshed);
        QVERIFY(!f.row->saveButton()->isVisible());
        QVERIFY(!f.row->updateDirty());
    }

    void inlineSaveSendsPendingEdits_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("saved: edits emptied") << true;
        QTest::newRow("not saved: edits kept") << false;
    }
    void inlineSaveSendsPendingEdits() {
        QFETCH(bool, answer);
        RowFixture f(rowRecord(), true);
        f.answer = answer;
        // The keys are added at the end of the stored "Sam", which gives "Sam Jones".
        QTest::keyClicks(f.row->field("owner"), " Jones");
        f.row->stageBox()->setCurrentIndex(4);
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the test emits it to stand for the click.
        Q_EMIT f.row->stageBox()->activated(4);
        QCOMPARE(f.row->saveButton()->text(), QString("Save row"));
        QVERIFY(!f.row->statusPill()->isEnabled());
        QTest::mouseClick(f.row->saveButton(), Qt::LeftButton);
        QCOMPARE(f.rowSaves.size(), 1);
        const QJsonObject edits = f.rowSaves.first();
        QCOMPARE(edits.value("owner").toString(), QString("Sam Jones"));
        QCOMPARE(edits.value("riba_stage").toString(), QString("technical"));
        // The update text goes along even though nobody touched it, which is why three keys are
        // expected for two edits.
        QCOMPARE(edits.value("current_update").toString(), QString("Awaiting engineer"));
        QCOMPARE(edits.size(), 3);
        QVERIFY(!f.row->field("owner")->isEnabled());
        QVERIFY(!f.row->stageBox()->isEnabled());
        Q_EMIT f.gate.released();
        QTRY_VERIFY(!f.row->isSaving());
        // Pending edits go on success and stay on failure, while the fields show the typed text in
        // both cases.
        QCOMPARE(f.row->pendingEdits().isEmpty(), answer);
        QCOMPARE(f.row->field("owner")->text(), QString("Sam Jones"));
        // An inline save clears the dirty state as soon as it succeeds, whereas the save button of
        // a plain update stays until the refreshed record arrives.
        QCOMPARE(f.row->updateDirty(), !answer);
    }

    void dueDateIsPickedAndCleared() {
        RowFixture f(rowRecord(DesignRecordKind::deliverable, DesignRecordStatus::open, QDate(2026, 7, 1)), true);
        // Dates are shown day first and without leading zeros, so 1 July reads "1/7/2026".
        QCOMPARE(f.row->dueButton()->text(), QString("1/7/2026"));
        QVERIFY(f.row->clearDueButton()->isVisibleTo(f.row));
        QTest::mouseClick(f.row->dueButton(), Qt::LeftButton);
        // The picker is a coroutine, so its answer may arrive after the click has returned.
        QTRY_COMPARE(f.row->dueButton()->text(), QString("5/3/2026"));
        // The pending value is an ISO date and time at midnight, unlike the short form on the
        // button.
        QCOMPARE(f.row->pendingEdits().value("due_date").toString(), QString("2026-03-05T00:00:00"));
        QTest::mouseClick(f.row->clearDueButton(), Qt::LeftButton);
        QCOMPARE(f.row->dueButton()->text(), QString("Choose date"));
        QVERIFY(!f.row->clearDueButton()->isVisibleTo(f.row));
        QTest::mouseClick(f.row->saveButton(), Qt::LeftButton);
        QCOMPARE(f.rowSaves.size(), 1);
        // Clearing must send the key with a null value. Leaving the key out would not tell the
        // caller that the stored 1 July is to be removed.
        QVERIFY(f.rowSaves.first().contains("due_date"));
        QVERIFY(f.rowSaves.first().value("due_date").isNull());
        // Lets the waiting save finish before the fixture and its gate are destroyed.
        Q_EMIT f.gate.released();
        QTRY_VERIFY(!f.row->isSaving());
    }

    void refreshedRecordKeepsTypedText() {
        RowFixture f(rowRecord(), true);
        // Only the title is touched, so of the three fields that change in the newer copy it alone
        // must resist the refresh.
        QTest::keyClicks(f.row->field("title"), " rev A");
        DesignRecord newer = f.row->record();
        newer.currentUpdate = "Engineer on site";
        newer.title = "Structural calculations and details";
        newer.reference = "S-200";
        newer.version = 4;
        f.row->setRecord(newer);
        // Untouched text follows the newer copy; what the user typed stays.
        QCOMPARE(f.row->updateEdit()->toPlainText(), QString("Engineer on site"));
        // The newer title is not merged with the typed one: the field keeps the old stored text
        // plus " rev A". The reference was untouched and follows.
        QCOMPARE(f.row->field("title")->text(), QString("Structural calculations rev A"));
        QCOMPARE(f.row->field("reference")->text(), QString("S-200"));

        // Now the update has been typed over too, so the next refresh, which would have replaced
        // it a moment ago, must leave it alone.
        f.type("My own words");
        newer.currentUpdate = "Someone else's words";
        newer.version = 5;
        f.row->setRecord(newer);
        QCOMPARE(f.row->updateEdit()->toPlainText(), QString("My own words"));
    }

    void cellsAndDetails() {
        DesignRecord record = rowRecord(DesignRecordKind::brief);
        // With neither owner nor due date, the two cells offer to set a value instead of showing
        // one.
        record.owner.clear();
        record.notes = "Check the fire strategy";
        record.reference = "A-1";
        record.revision = "P2";
        RowFixture f(record);
        QCOMPARE(f.row->assignButton()->text(), QString("Set assigned to"));
        QCOMPARE(f.row->assignDueButton()->text(), QString("Set due"));
        QTest::mouseClick(f.row->assignButton(), Qt::LeftButton);
        QCOMPARE(f.assigns, 1);
        QVERIFY(!f.row->detailsPanel()->isVisible());
        QTest::mouseClick(f.row->detailsToggle(), Qt::LeftButton);
        QVERIFY(f.row->detailsPanel()->isVisible());
        QCOMPARE(f.row->detailsToggle()->toolTip(), QString("Hide details"));
        QStringList shown;
        for (QLabel *label : f.row->detailsPanel()->findChildren<QLabel *>()) {
            // Hidden labels are still children of the panel, so they are filtered out; otherwise
            // the placeholder for missing notes could be found although it is not shown.
            if (label->isVisibleTo(f.row->detailsPanel())) {
                shown << label->text();
            }
        }
        // The record has no package, so the line ends right after its label.
        QVERIFY(shown.contains(QString::fromUtf8("Owner: Not assigned \u00b7 Package: ")));
        // Reference and revision share one label, joined by a space.
        QVERIFY(shown.contains("A-1 P2"));
        QVERIFY(shown.contains("Check the fire strategy"));
        QVERIFY(!shown.contains("No additional notes or evidence."));
        QCOMPARE(designRowDate(QDate(2026, 3, 5)), QString("5/3/2026"));
        QCOMPARE(designRowDate(std::nullopt), QString::fromUtf8("\u2014"));
    }

    void relaysOutAtItsWideWidth() {
        RowFixture f(rowRecord());
        // The row is resized directly, so the window is only made large enough to hold it.
        f.window.resize(1300, 600);
        f.row->resize(1200, 200);
        // The mode changes during the resize itself, but the widgets move when the layout next
        // runs, hence the plain check here and the QTRY on the positions.
        QVERIFY(f.row->isWide());
        // In the wide layout the pill and the container of the update box start at the same
        // height; in the narrow one below, the container sits lower than the pill.
        QTRY_COMPARE(f.row->statusPill()->y(), f.row->updateEdit()->parentWidget()->y());
        // 1099 is already narrow and 1200 is wide, so the switch lies between them and works in
        // both directions on the same row.
        f.row->resize(1099, 400);
        QVERIFY(!f.row->isWide());
        QTRY_VERIFY(f.row->updateEdit()->parentWidget()->y() > f.row->statusPill()->y());
    }
};

} // namespace

// The .moc include below covers RowGate as well as the test class, since both declare Q_OBJECT in
// this source file.
PELLORIN_TEST_MAIN(TestDesignRegisterRow)
#include "test_design_register_row.moc"
