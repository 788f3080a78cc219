/*
 * Drives a real, shown grid of CVR lines by key presses and checks where the current cell goes,
 * what the grid asks of its owner and how an edit reaches the line. ShownGrid plays the owner: it
 * keeps the working lines, and its callbacks look a line up by id, count changes and note requests
 * as text. Each reported change fills the grid again from the working lines, so an edit runs from
 * the editor to the line and back into the rows while the editor is still open. The tests need a
 * platform that can show a window and give it focus.
 */
#include "features/cvr/presentation/cvr_page/cvr_section_grid.h"
#include "test_registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

using SgColumn = CvrGridModel::Column;

CvrCostLine sgLine(const QString &id) {
    CvrCostLine line;
    line.id = id;
    // Line "a" becomes "Scaffold a"; its budget of 1000 is what the editor later shows as
    // 1,000.00.
    line.description = QStringLiteral("Scaffold ") + id;
    line.originalBudget = 1000;
    line.clientValue = 1200;
    return line;
}

// A grid of two own lines, shown and focused on the first description, recording what it asks for.
struct ShownGrid {
    // The grid is declared after this list and the two records of calls, so they exist before it
    // and outlive it, and its callbacks can reach them as long as it lives. Those callbacks hold
    // the address of this struct, so it must stay where it was built and not be copied.
    QList<CvrCostLine> working{sgLine("a"), sgLine("b")};
    int changes = 0;
    QStringList asked;
    CvrSectionGrid grid{CvrGridEdits{[this](const QString &id) -> CvrCostLine * {
                                         // The loop runs by reference, so the pointer returned
                                         // leads into the working list itself and a write through
                                         // it shows up there. It holds only until the list is
                                         // resized or replaced. An unknown id gives null.
                                         for (CvrCostLine &line : working) {
                                             if (line.id == id) {
                                                 return &line;
                                             }
                                         }
                                         return nullptr;
                                     },
                                     [this] {
                                         ++changes;
                                         show();
                                     },
                                     [this](const QString &id, const QString &) { asked << "rename " + id; }},
                        CvrSectionGridRequests{[this](const QString &id) { asked << "costs " + id; },
                                               [this](const QString &id) { asked << "adjustments " + id; },
                                               [this](const QString &id) { asked << "variations " + id; },
                                               [this](const QString &id) { asked << "remove " + id; }},
                        80};

    ShownGrid() {
        show();
        // Height is asked for once the rows are in, so that it can take them into account.
        grid.resize(1200, grid.contentHeight());
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Focus waits until the window is exposed, since keys go to the focused widget. Starting
        // on the first description is what makes remove the first Tab stop below.
        grid.setFocus();
        grid.setCurrentIndex(grid.lines()->index(0, SgColumn::description));
    }
    void show() {
        QList<CvrGridRow> rows;
        for (const CvrCostLine &line : working) {
            rows.append(cvrGridRow(line, {}, QStringLiteral("New preliminaries item")));
        }
        grid.lines()->setRecords(rows);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // While an editor is open it has the focus and gets the key; with no focus widget at all
        // the grid itself is the target.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        QTest::keyClick(target, key, modifiers);
    }
    // The editor open in the grid, or null.
    QLineEdit *editor() const {
        for (QLineEdit *field : grid.findChildren<QLineEdit *>()) {
            if (field->isVisible()) {
                return field;
            }
        }
        return nullptr;
    }
    int column() const { return grid.currentIndex().column(); }
};

} // namespace

class TestCvrSectionGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabReachesEveryEditableCellAndAction() {
        ShownGrid shown;
        // Stops in the order Tab must reach them, starting after the description where the fixture
        // begins. A column that is missing here has to be passed over.
        const QList<int> stops{SgColumn::remove,         SgColumn::clientIncome, SgColumn::clientVariations,
                               SgColumn::baselineBudget, SgColumn::adjustments,  SgColumn::costToDate,
                               SgColumn::accrual,        SgColumn::stillToPay,   SgColumn::notes};
        for (const int stop : stops) {
            shown.press(Qt::Key_Tab);
            QCOMPARE(shown.column(), stop);
            QCOMPARE(shown.grid.currentIndex().row(), 0);
        }
        shown.press(Qt::Key_Tab); // on to the next line
        QCOMPARE(shown.grid.currentIndex().row(), 1);
        QCOMPARE(shown.column(), int(SgColumn::description));
        // Going back over the line boundary must land on the last stop of line a, its notes, and
        // not on its description.
        shown.press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(shown.grid.currentIndex().row(), 0);
        QCOMPARE(shown.column(), int(SgColumn::notes));
    }

    // The fixture only notes a request and doesn't act on it, so line b is still there after its
    // removal is asked for. The list compares the order of requests as well as their ids.
    void enterAndF2OpenAndEditSpaceRemoves() {
        ShownGrid shown;
        shown.grid.setCurrentIndex(shown.grid.lines()->index(0, SgColumn::clientVariations));
        shown.press(Qt::Key_Return);
        shown.grid.setCurrentIndex(shown.grid.lines()->index(1, SgColumn::costToDate));
        shown.press(Qt::Key_F2);
        shown.grid.setCurrentIndex(shown.grid.lines()->index(1, SgColumn::remove));
        shown.press(Qt::Key_Space);
        QCOMPARE(shown.asked, (QStringList{"variations a", "costs b", "remove b"}));
    }

    // Each key typed writes through the line at once, and the refresh it brings leaves the typed
    // text alone; Enter, or Escape, closes the editor with what was typed kept.
    void anEditWritesThroughTheLineAsTyped() {
        ShownGrid shown;
        // This index is used again after several refreshes, so the test relies on line a staying
        // in row 0.
        const QModelIndex budget = shown.grid.lines()->index(0, SgColumn::baselineBudget);
        shown.grid.setCurrentIndex(budget);
        QTest::keyClick(&shown.grid, Qt::Key_F2);
        // For a cell being edited, indexWidget() returns its open editor, and null once that has
        // gone.
        auto *editor = qobject_cast<QLineEdit *>(shown.grid.indexWidget(budget));
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("1,000.00"));
        QCOMPARE(shown.changes, 0); // opening the editor is no change
        editor->selectAll();
        // The selected 1,000.00 is replaced by the first key, so the line holds 2 and then 25: two
        // keys, two changes. The editor must still read 25 after both refreshes and not a
        // formatted 25.00.
        QTest::keyClicks(editor, QStringLiteral("25"));
        QCOMPARE(shown.working.first().originalBudget, 25.0);
        QCOMPARE(shown.changes, 2);
        QCOMPARE(editor->text(), QStringLiteral("25"));
        QTest::keyClicks(editor, QStringLiteral("0"));
        QCOMPARE(shown.working.first().originalBudget, 250.0);
        QTest::keyClick(editor, Qt::Key_Return);
        // The view drops its editor through the event loop, so the check has to be retried for a
        // while instead of made once.
        QTRY_VERIFY(!shown.grid.indexWidget(budget));
        QCOMPARE(shown.working.first().originalBudget, 250.0);
        QCOMPARE(budget.data().toString(), QStringLiteral("£ 250.00"));
        QCOMPARE(shown.grid.currentIndex().row(), 1); // Enter moves down, as in a spreadsheet

        shown.grid.setCurrentIndex(budget);
        QTest::keyClick(&shown.grid, Qt::Key_F2);
        editor = qobject_cast<QLineEdit *>(shown.grid.indexWidget(budget));
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("9"));
        // Escape would normally discard an edit, but the 9 was already written to the line when it
        // was typed, so it stays.
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!shown.grid.indexWidget(budget));
        QCOMPARE(shown.working.first().originalBudget, 9.0);
    }
};

PELLORIN_TEST_MAIN(TestCvrSectionGrid)
#include "test_cvr_section_grid.moc"
