// The planner grid worked from the keyboard alone, on the page as a user opens it: the keys move the
// current cell, Tab skips what cannot be edited, Enter and F2 open a cell's editor or picker, Enter
// commits and Escape leaves the stored programme as it was.

#include "features/planner/presentation/planner_grid.h"
#include "features/planner/presentation/programme_planner_page.h"

#include "event_turns.h"
#include "planner_page_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;
using namespace pellorin::planner::page_fixture;

namespace {

// Presses each key ("Tab", "Shift+Tab", "Down", ...) on whatever has the focus, as a user would.
void pressKeys(const QStringList &keys) {
    for (const QString &name : keys) {
        const QKeyCombination key = QKeySequence(name)[0];
        QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    }
}

struct GridCell {
    qint64 rowId = -1;
    PlannerColumn column = PlannerColumn::task;
    bool operator==(const GridCell &) const = default;
};

GridCell currentCellOf(const PlannerGrid *grid) {
    const QModelIndex at = grid->currentIndex();
    if (!at.isValid()) {
        return {};
    }
    return {grid->gridModel()->rowAt(at.row()).id, grid->gridModel()->columnAt(at.column())};
}

// For QCOMPARE's message.
char *toString(const GridCell &cell) {
    return QTest::toString(QStringLiteral("row %1, column %2").arg(cell.rowId).arg(int(cell.column)));
}

// Fit-out with its Handover milestone, whose finish cannot be picked.
PlannerProgramme fitOutWithHandover() {
    PlannerProgramme programme = fitOut();
    programme.tasks.append(pageRow(5, QStringLiteral("Handover"), QStringLiteral("Joinery"), pageDay(7, 20),
                                   pageDay(7, 20), 4, 1, ItemType::milestone));
    return programme;
}

class TestPlannerGridKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<PlannerPageFixture> m_open;

    // Opens the page and moves the focus into the grid as Tab from the toolbar would.
    bool openWithTheGridFocused(const PlannerProgramme &programme) {
        m_open = std::make_unique<PlannerPageFixture>();
        m_open->open(programme, pageDay(6, 1));
        m_open->page->activateWindow();
        if (!QTest::qWaitForWindowActive(m_open->page.get())) {
            return false;
        }
        if (!QTest::qWaitFor(
                [this]() { return m_open->page->ganttPanel() && m_open->grid()->gridModel()->rowCount(); })) {
            return false;
        }
        m_open->grid()->setFocus(Qt::TabFocusReason);
        return QTest::qWaitFor([this]() { return QApplication::focusWidget() == m_open->grid(); });
    }
    PlannerPageFixture &fixture() const { return *m_open; }
    GridCell current() const { return currentCellOf(m_open->grid()); }
    template<typename Editor>
    Editor *focusedEditor() const {
        return qobject_cast<Editor *>(QApplication::focusWidget());
    }

private Q_SLOTS:
    void cleanup() {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QDialog *>(widget)) {
                widget->close();
                widget->deleteLater();
            }
        }
        m_open.reset();
        testing::runQueuedWork();
    }

    // Columns task, trade, start, duration, finish, actions; the section's only editable cell is its
    // name, a milestone's finish is not one either.
    void keysMoveTheCurrentCell_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<qint64>("rowId");
        QTest::addColumn<int>("column");
        using C = PlannerColumn;
        QTest::newRow("arriving by Tab") << QStringList{} << qint64(1) << int(C::task);
        QTest::newRow("Tab passes the section's fixed cells") << QStringList{"Tab"} << qint64(2) << int(C::task);
        QTest::newRow("Tab to a picker") << QStringList{"Tab", "Tab"} << qint64(2) << int(C::trade);
        QTest::newRow("Tab along the row") << QStringList(5, "Tab") << qint64(2) << int(C::finish);
        QTest::newRow("Tab past the tools to the next row") << QStringList(6, "Tab") << qint64(3) << int(C::task);
        QTest::newRow("Shift+Tab back") << (QStringList(6, "Tab") << "Shift+Tab") << qint64(2) << int(C::finish);
        QTest::newRow("a milestone offers its name") << QStringList(16, "Tab") << qint64(5) << int(C::task);
        QTest::newRow("a milestone's duration and finish are passed")
            << QStringList(18, "Tab") << qint64(5) << int(C::start);
        QTest::newRow("down and right") << QStringList{"Tab", "Down", "Right"} << qint64(3) << int(C::trade);
        QTest::newRow("arrows reach fixed cells") << QStringList{"Right"} << qint64(1) << int(C::trade);
        QTest::newRow("End") << QStringList{"Tab", "End"} << qint64(2) << int(C::actions);
        QTest::newRow("Home") << QStringList{"Tab", "Tab", "Tab", "Home"} << qint64(2) << int(C::task);
    }
    void keysMoveTheCurrentCell() {
        QFETCH(QStringList, keys);
        QFETCH(qint64, rowId);
        QFETCH(int, column);
        QVERIFY(openWithTheGridFocused(fitOutWithHandover()));
        pressKeys(keys);
        QCOMPARE(current(), (GridCell{rowId, PlannerColumn(column)}));
        QCOMPARE(QApplication::focusWidget(), fixture().grid());
    }

    // Past the last editable cell Tab leaves the grid; Shift+Tab comes back to it.
    void tabLeavesTheGridAtItsEnd() {
        QVERIFY(openWithTheGridFocused(fitOutWithHandover()));
        pressKeys(QStringList(18, "Tab"));
        QCOMPARE(current(), (GridCell{5, PlannerColumn::start}));
        pressKeys({"Tab"});
        QVERIFY(QApplication::focusWidget() != fixture().grid());
        fixture().grid()->setFocus(Qt::BacktabFocusReason);
        QCOMPARE(current(), (GridCell{5, PlannerColumn::start}));
    }

    // A name is written as it is typed; Enter keeps it as one undo step and saves it, Escape puts the
    // name back and neither saves nor records anything.
    void nameEditedAndCancelled() {
        QVERIFY(openWithTheGridFocused(fitOut()));
        pressKeys({"Tab", "Return"});
        QPointer<QLineEdit> editor = focusedEditor<QLineEdit>();
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("programme-name-2"));
        const qsizetype saves = fixture().storage->saves.size();
        const qsizetype undo = fixture().page->session().undoHistory().size();
        // The name opens selected, as a typed name replaces it; End keeps it and types on.
        pressKeys({"End"});
        QTest::keyClicks(editor, QStringLiteral(" left"));
        QTRY_COMPARE(fixture().row(2).name, QStringLiteral("Frames left"));
        pressKeys({"Escape"});
        QTRY_VERIFY(!editor);
        QCOMPARE(fixture().row(2).name, QStringLiteral("Frames"));
        QTRY_COMPARE(QApplication::focusWidget(), fixture().grid());
        testing::runQueuedWork();
        QCOMPARE(fixture().storage->saves.size(), saves);
        QCOMPARE(fixture().page->session().undoHistory().size(), undo);

        pressKeys({"F2"});
        editor = focusedEditor<QLineEdit>();
        QVERIFY(editor);
        pressKeys({"End"});
        QTest::keyClicks(editor, QStringLiteral(" fixed"));
        pressKeys({"Return"});
        QTRY_VERIFY(!editor);
        QCOMPARE(fixture().row(2).name, QStringLiteral("Frames fixed"));
        QCOMPARE(fixture().page->session().undoHistory().size(), undo + 1);
        QTRY_VERIFY(fixture().storage->stored->contains(QStringLiteral("Frames fixed")));
        QCOMPARE(current(), (GridCell{2, PlannerColumn::task}));
        QCOMPARE(QApplication::focusWidget(), fixture().grid());
    }

    // A typed duration is written only when Enter commits it.
    void durationCommittedOnlyByEnter() {
        QVERIFY(openWithTheGridFocused(fitOut()));
        pressKeys({"Tab", "Tab", "Tab", "Tab", "F2"});
        auto *editor = focusedEditor<QLineEdit>();
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("duration-2"));
        pressKeys({"Ctrl+A", "9", "Escape"});
        testing::runQueuedWork();
        QCOMPARE(fixture().row(2).endDate, pageDay(7, 10));

        pressKeys({"Return", "Ctrl+A", "2", "w", "Return"});
        // Ten working days from Monday 6 July.
        QTRY_COMPARE(fixture().row(2).endDate, pageDay(7, 17));
        QCOMPARE(current(), (GridCell{2, PlannerColumn::duration}));
    }

    // Tab out of an open editor commits it and opens the next editable cell's.
    void tabFromAnEditorOpensTheNext() {
        QVERIFY(openWithTheGridFocused(fitOut()));
        pressKeys({"Tab", "Tab", "Tab", "Tab", "Return", "Ctrl+A", "3", "Tab"});
        QTRY_COMPARE(fixture().row(2).endDate, pageDay(7, 8));
        QCOMPARE(current(), (GridCell{2, PlannerColumn::finish}));
        // The finish opens its picker on Enter; Escape closes it and the row keeps its dates.
        pressKeys({"Return"});
        QDialog *picker = nullptr;
        QTRY_VERIFY((picker = openDialog<QDialog>()) != nullptr);
        QCOMPARE(picker->objectName(), QStringLiteral("pellorinDatePicker"));
        QTest::keyClick(picker, Qt::Key_Escape);
        QTRY_VERIFY(!openDialog<QDialog>());
        QCOMPARE(fixture().row(2).endDate, pageDay(7, 8));
    }

    // A drop-down moved with the keys while closed writes its choice on Enter or Tab; Escape leaves
    // the row as it was.
    void typeChosenWithTheKeys_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("type");
        QTest::newRow("down, Enter") << QStringList{"Down", "Return"} << int(ItemType::milestone);
        QTest::newRow("down, Escape") << QStringList{"Down", "Escape"} << int(ItemType::task);
        QTest::newRow("letter, Tab") << QStringList{"M", "Tab"} << int(ItemType::milestone);
        QTest::newRow("End then Home, Enter") << QStringList{"End", "Home", "Return"} << int(ItemType::task);
    }
    void typeChosenWithTheKeys() {
        QFETCH(QStringList, keys);
        QFETCH(int, type);
        PlannerProgramme programme = fitOut();
        programme.visibleColumns << PlannerColumn::type; // shown last
        QVERIFY(openWithTheGridFocused(programme));
        pressKeys({"Tab", "End", "Return"});
        QCOMPARE(current(), (GridCell{2, PlannerColumn::type}));
        auto *box = focusedEditor<QComboBox>();
        QVERIFY(box);
        QCOMPARE(box->objectName(), QStringLiteral("programme-type-2"));
        const qsizetype undo = fixture().page->session().undoHistory().size();
        pressKeys(keys);
        testing::runQueuedWork();
        QCOMPARE(int(fixture().row(2).type), type);
        QCOMPARE(fixture().page->session().undoHistory().size(), undo + (ItemType(type) == ItemType::task ? 0 : 1));
        if (ItemType(type) == ItemType::milestone) {
            QCOMPARE(fixture().row(2).endDate, fixture().row(2).startDate);
        }
    }

    // A refresh that does not touch the open editor's cell leaves it open with what was typed, and
    // tells the view only of the cells and rows that changed.
    void editorStaysOpenAcrossARefresh() {
        QVERIFY(openWithTheGridFocused(fitOut()));
        pressKeys({"Tab", "Down", "Return"});
        QPointer<QLineEdit> editor = focusedEditor<QLineEdit>();
        QVERIFY(editor);
        QCOMPARE(editor->objectName(), QStringLiteral("programme-name-3"));
        pressKeys({"End"});
        QTest::keyClicks(editor, QStringLiteral(" hung"));
        QTRY_COMPARE(fixture().row(3).name, QStringLiteral("Doors hung"));
        testing::runQueuedWork();

        PlannerGridModel *model = fixture().grid()->gridModel();
        QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(model, &QAbstractItemModel::modelReset);
        // Boards moves a week later; then a row is added below Frames, above the open editor.
        fixture().page->change([](PlannerProgramme &programme, std::optional<qint64> &) {
            for (PlannerItem &row : programme.tasks) {
                if (row.id == 4) {
                    row.startDate = row.startDate.addDays(7);
                    row.endDate = row.endDate.addDays(7);
                }
            }
        });
        testing::runQueuedWork();
        QVERIFY(editor);
        QCOMPARE(reset.count(), 0);
        QVERIFY(!changed.isEmpty());
        for (const QList<QVariant> &signal : std::as_const(changed)) {
            const auto from = signal.at(0).value<QModelIndex>();
            const auto to = signal.at(1).value<QModelIndex>();
            QCOMPARE(model->rowAt(from.row()).id, qint64(4));
            QCOMPARE(to.row(), from.row());
            QVERIFY(model->columnAt(from.column()) == PlannerColumn::start);
            QVERIFY(model->columnAt(to.column()) == PlannerColumn::finish);
        }

        fixture().page->addTaskBelow(2);
        QTRY_COMPARE(model->rowCount(), 5);
        testing::runQueuedWork();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 0);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Doors hung"));
        QCOMPARE(fixture().grid()->visualRect(model->indexOf(3, model->columnIndex(PlannerColumn::task))).center().y(),
                 editor->geometry().center().y());
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestPlannerGridKeys)

#include "test_planner_grid_keys.moc"
