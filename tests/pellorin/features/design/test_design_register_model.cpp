// The design register's table model: what each cell reads and offers, the status menu's choices,
// the stage headings, pending edits kept over refreshed records, and what a save leaves behind.

#include "design_test_types.h"
#include "fake_design_repository.h"

#include "features/design/presentation/design_register_model.h"
#include "shared/register/register_roles.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellorin;
using namespace pellorin::design;
using namespace pellorin::testing;

namespace {

// A fixed clock, read by the model through options.now, keeps the overdue results the same on
// whatever day the tests run. Moving it changes which rows of statusPillReadsTheRag count as
// overdue, since their due dates sit on 1 April 2026 and the day before.
const QDateTime modelNow(QDate(2026, 4, 1), QTime(9, 0));

// The defaults give a user who may edit but not approve, so a test that needs the approval choices
// has to ask for them.
DesignRegisterModel::Options editableOptions(bool editable = true, bool canApprove = false) {
    DesignRegisterModel::Options options;
    options.editable = editable;
    options.canApprove = canApprove;
    options.now = [] { return modelNow; };
    options.mutedInk = Qt::gray;
    options.errorInk = Qt::red;
    return options;
}

// Reads through QModelIndex::data, the route a view takes. Looking the cell up by record id keeps
// the tests free of row numbers, which shift with the stage headings above a record. An invalid
// index yields an empty QVariant, so a wrong id shows up as a failed comparison.
QVariant cellData(const DesignRegisterModel &model, const QString &id, int column, int role = Qt::DisplayRole) {
    return model.indexOf(id, column).data(role);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. Each test builds its own model, so no pending edit or option carries over from one
// to the next.
class TestDesignRegisterModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusPillReadsTheRag_data() {
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::addColumn<QDate>("due");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // A record is not yet overdue on its due day: at 09:00 on 1 April, due 1 April stays
        // amber, while due 31 March in the next row turns red and gains the suffix.
        QTest::newRow("open, due today") << DesignRecordStatus::open << QDate(2026, 4, 1) << "Open"
                                         << QColor(0x94, 0x60, 0x00);
        QTest::newRow("open, due yesterday")
            << DesignRecordStatus::open << QDate(2026, 3, 31) << "Open \u00b7 Overdue" << QColor(0xB4, 0x23, 0x32);
        // Withdrawn is red by itself and never adds "Overdue", although this date is a month past.
        QTest::newRow("withdrawn, past due")
            << DesignRecordStatus::withdrawn << QDate(2026, 3, 1) << "Withdrawn" << QColor(0xB4, 0x23, 0x32);
        QTest::newRow("not applicable, past due")
            << DesignRecordStatus::notApplicable << QDate(2026, 3, 1) << "N/A" << QColor(0x64, 0x74, 0x8B);
        // An invalid QDate stands for no due date here.
        QTest::newRow("issued") << DesignRecordStatus::issued << QDate() << "Issued for construction"
                                << QColor(0x08, 0x7F, 0x4F);
    }
    void statusPillReadsTheRag() {
        QFETCH(DesignRecordStatus, status);
        QFETCH(QDate, due);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        DesignRegisterModel model;
        model.setOptions(editableOptions());
        // The invalid date has to become nullopt, because an optional holding an invalid QDate
        // would still count as having a value.
        model.setRegister({fakeDesignRecord("a", "Roof", DesignRecordKind::deliverable, DesignStage::technical, status,
                                            due.isValid() ? std::optional(due) : std::nullopt)});
        QCOMPARE(cellData(model, "a", DesignRegisterModel::statusColumn).toString(), text);
        QCOMPARE(cellData(model, "a", DesignRegisterModel::statusColumn, registerrole::markColour).value<QColor>(),
                 colour);
        // The accessible text takes the plain status label, so the overdue row shows "Open ·
        // Overdue" but is announced as "Change status: Open".
        QCOMPARE(cellData(model, "a", DesignRegisterModel::statusColumn, Qt::AccessibleTextRole).toString(),
                 QString("Change status: ") + designstatus::label(status));
    }

    void statusMenuChoices_data() {
        QTest::addColumn<DesignRecordKind>("kind");
        QTest::addColumn<bool>("canApprove");
        QTest::addColumn<QStringList>("choices");
        // The kind decides before the approval right does: a team record gets three choices even
        // for a user who can approve.
        QTest::newRow("team") << DesignRecordKind::team << true << QStringList{"Open", "Complete", "N/A"};
        // Approved, Issued for construction and Withdrawn are left out when the user lacks the
        // approval right.
        QTest::newRow("deliverable without approval")
            << DesignRecordKind::deliverable << false << QStringList{"Open", "In review", "Revise", "Complete", "N/A"};
    }
    void statusMenuChoices() {
        QFETCH(DesignRecordKind, kind);
        QFETCH(bool, canApprove);
        QFETCH(QStringList, choices);
        DesignRegisterModel model;
        model.setOptions(editableOptions(true, canApprove));
        const DesignRecord record = fakeDesignRecord("a", "Roof", kind);
        QStringList labels;
        for (const DesignRecordStatus status : model.statusChoices(record)) {
            labels << designstatus::label(status);
        }
        // Comparing whole lists checks the order of the choices as well as which ones are there.
        QCOMPARE(labels, choices);
    }

    // Runs of one stage stand under one heading; a heading is neither current nor edited.
    void headingsHeadEachRunOfAStage() {
        DesignRegisterModel model;
        model.setOptions(editableOptions());
        model.setRegister({fakeDesignRecord("a", "A", DesignRecordKind::deliverable, DesignStage::conceptDesign),
                           fakeDesignRecord("b", "B", DesignRecordKind::deliverable, DesignStage::conceptDesign),
                           fakeDesignRecord("c", "C", DesignRecordKind::meeting)});
        // Three records and two headings, one for the concept design pair and one for the meeting
        // without a stage, make five rows.
        QCOMPARE(model.rowCount(), 5);
        QStringList rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            // A heading has an empty id, which is how it is told apart from a record; its text is
            // then read from the first column.
            rows << (model.idAt(row).isEmpty() ? model.index(row, 0).data().toString() : model.idAt(row));
        }
        // The extra brackets keep the preprocessor from taking the commas inside the braces as
        // separate macro arguments.
        QCOMPARE(rows, (QStringList{"RIBA Stage 2 - Concept Design", "a", "b", "Stage not assigned", "c"}));
        QCOMPARE(model.index(0, 0).flags(), Qt::NoItemFlags);
        // Since idAt gives an empty id for a heading, handing that id on must find no record.
        QVERIFY(!model.recordOf(QString()));
    }

    // What is editable and offered, by right and kind.
    void cellsByRightAndKind_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<DesignRecordKind>("kind");
        QTest::addColumn<bool>("titleEdits");
        QTest::addColumn<bool>("referenceEdits");
        QTest::addColumn<QString>("due");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QStringList>("actions");
        QTest::newRow("editable deliverable")
            << true << DesignRecordKind::deliverable << true << true << "Choose date"
            << "Add a meeting update\u2026" << QStringList{"Edit / review", "Delete record", "Show details"};
        // The title can be edited but the reference cannot, so the two flags need separate columns
        // in this table.
        QTest::newRow("editable team record has no document")
            << true << DesignRecordKind::team << true << false << "Choose date"
            << "Add a meeting update\u2026" << QStringList{"Edit / review", "Delete record", "Show details"};
        // Without the edit right, empty cells state that nothing is there instead of inviting an
        // entry, and only the details action remains.
        QTest::newRow("read-only") << false << DesignRecordKind::deliverable << false << false << "\u2014"
                                   << "No update yet" << QStringList{"Show details"};
    }
    void cellsByRightAndKind() {
        QFETCH(bool, editable);
        QFETCH(DesignRecordKind, kind);
        QFETCH(bool, titleEdits);
        QFETCH(bool, referenceEdits);
        QFETCH(QString, due);
        QFETCH(QString, update);
        QFETCH(QStringList, actions);
        DesignRegisterModel model;
        model.setOptions(editableOptions(editable));
        model.setRegister({fakeDesignRecord("a", "Roof", kind)});
        const auto edits = [&](int column) { return bool(model.indexOf("a", column).flags() & Qt::ItemIsEditable); };
        QCOMPARE(edits(DesignRegisterModel::titleColumn), titleEdits);
        // The update cell shares the title's expected value, as both follow the edit right alone
        // in these rows.
        QCOMPARE(edits(DesignRegisterModel::updateColumn), titleEdits);
        QCOMPARE(edits(DesignRegisterModel::referenceColumn), referenceEdits);
        QCOMPARE(cellData(model, "a", DesignRegisterModel::dueColumn).toString(), due);
        QCOMPARE(cellData(model, "a", DesignRegisterModel::updateColumn).toString(), update);
        // The stage cell opens its chooser only for a user who can edit.
        QCOMPARE(cellData(model, "a", DesignRegisterModel::stageColumn, registerrole::opens).toBool(), editable);
        QCOMPARE(model.actionNames("a"), actions);
        // Status is refused by setData in every row, even with the edit right, because it is
        // changed through the menu and not typed.
        QVERIFY(!model.setData(model.indexOf("a", DesignRegisterModel::statusColumn), "x"));
    }

    // A pending edit shows over the stored record, survives a refreshed copy, holds back the status
    // menu and the edit and delete buttons, and goes once a save of it succeeds.
    void pendingEditsUntilSaved() {
        DesignRegisterModel model;
        model.setOptions(editableOptions());
        DesignRecord record = fakeDesignRecord("a", "Roof", DesignRecordKind::deliverable);
        // A stored due date is needed so that clearing it further down is a real change and not a
        // return to the stored value.
        record.dueDate = QDate(2026, 4, 20);
        model.setRegister({record});
        QSignalSpy edited(&model, &DesignRegisterModel::edited);
        // 600 characters go in and 500 are kept, so the cell's counter ends at "500/500". The cut
        // text still counts as one edit and emits one signal.
        QVERIFY(model.setData(model.indexOf("a", DesignRegisterModel::updateColumn), QString(600, QChar('x'))));
        QCOMPARE(edited.size(), 1);
        QCOMPARE(model.shownUpdate("a").size(), 500);
        QVERIFY(cellData(model, "a", DesignRegisterModel::updateColumn).toString().endsWith("500/500"));
        QVERIFY(!model.statusMenuOffered("a"));
        QCOMPARE(model.actionNames("a"), QStringList{"Show details"});

        // Only the package differs in the refreshed copy: it must come through, while the unsaved
        // update stays on top of its own column.
        record.package = "Drainage";
        model.setRegister({record});
        QCOMPARE(cellData(model, "a", DesignRegisterModel::packageColumn).toString(), QString("Drainage"));
        QCOMPARE(model.shownUpdate("a").size(), 500);

        // A picked and then cleared due date is sent as none.
        model.setPending("a", "due_date", QStringLiteral("2026-05-04T00:00:00"));
        QCOMPARE(cellData(model, "a", DesignRegisterModel::dueColumn).toString(), QString("4/5/2026"));
        model.setPending("a", "due_date", QJsonValue::Null);
        // A missing key would give an undefined value, for which isNull is false, so this also
        // proves that the key is still there to be sent.
        QVERIFY(model.pendingEdits("a").value("due_date").isNull());
        QCOMPARE(cellData(model, "a", DesignRegisterModel::dueColumn).toString(), QString("Choose date"));
        // A pending null hides the stored 20 April; the model must not fall back to it.
        QVERIFY(!model.shownDueDate("a"));

        // This snapshot holds current_update and due_date. finishSave needs it to tell what was
        // sent from what was typed afterwards.
        const QJsonObject sent = model.pendingEdits("a");
        model.setSaving("a", true);
        model.setPending("a", "owner", QStringLiteral("Ada")); // typed while it saves
        // After a failure every pending edit stays and the error text is set, so the user can try
        // again.
        model.finishSave("a", sent, false);
        QCOMPARE(model.errorText("a"), QString("Not saved. Copy your update before refreshing, then try again."));
        QVERIFY(model.pendingEdits("a").contains("current_update"));
        // Success removes the sent keys only, so the owner typed during the save is still pending,
        // and the earlier error goes.
        model.finishSave("a", sent, true);
        QCOMPARE(model.pendingEdits("a").keys(), QStringList{"owner"});
        QVERIFY(model.errorText("a").isEmpty());
        // Typing the stored value again leaves nothing to save.
        model.setPending("a", "owner", QString());
        QVERIFY(!model.isDirty("a"));
        QVERIFY(!model.hasUnsavedWork());
    }

    // A refresh with the same records signals nothing; a changed record only its changed cells.
    void refreshSignalsOnlyWhatChanged() {
        DesignRegisterModel model;
        model.setOptions(editableOptions());
        DesignRecord record = fakeDesignRecord("a", "Roof", DesignRecordKind::deliverable);
        model.setRegister({record});
        // The spies are attached after the first load, so its own signals are not counted.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.setRegister({record});
        QCOMPARE(changed.size(), 0);
        record.owner = "Ada";
        model.setRegister({record});
        QCOMPARE(changed.size(), 1);
        // Arguments 0 and 1 are the top left and bottom right of the changed range; both in the
        // owner column means that no neighbouring cell is repainted.
        QCOMPARE(changed.first().at(0).toModelIndex().column(), int(DesignRegisterModel::ownerColumn));
        QCOMPARE(changed.first().at(1).toModelIndex().column(), int(DesignRegisterModel::ownerColumn));
        // The known id is updated in place, not removed and inserted again.
        QCOMPARE(inserted.size(), 0);
    }
};

// The .moc file included below holds the meta-object code for the Q_OBJECT class defined in this
// source file; without it the program would not link.
PELLORIN_TEST_MAIN(TestDesignRegisterModel)
#include "test_design_register_model.moc"
