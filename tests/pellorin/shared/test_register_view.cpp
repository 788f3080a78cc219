#include "shared/register/keyed_table_model.h"
#include "shared/register/register_actions_delegate.h"
#include "shared/register/register_roles.h"
#include "shared/register/register_text_delegate.h"
#include "shared/register/register_view.h"
#include "test_registry.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVariantMap>

using namespace pellorin;

namespace {

struct Entry {
    qint64 id = 0;
    QString name;
    QString note;
    bool operator==(const Entry &) const = default;
};

// Five columns: a read-only reference, an editable name, a cell the register opens itself, a cell
// with two buttons and an editable note.
class EntriesModel : public KeyedTableModel<Entry> {
public:
    using KeyedTableModel::KeyedTableModel;
    int writes = 0;
    int columnsShown = 5;
    // What a register whose columns change (its weeks, say) does: it is reset.
    void resetColumns(int count) {
        beginResetModel();
        columnsShown = count;
        endResetModel();
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override {
        const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        return index.column() == 1 || index.column() == 4 ? base | Qt::ItemIsEditable : base;
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
            return false;
        }
        Entry changed = record(index.row());
        (index.column() == 1 ? changed.name : changed.note) = value.toString();
        ++writes;
        return setRecord(changed);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return QStringList{"Ref", "Name", "Week", "Actions", "Note"}.value(section);
        }
        return {};
    }

protected:
    qint64 keyOf(const Entry &entry) const override { return entry.id; }
    int columns() const override { return columnsShown; }
    QVariant cell(const Entry &entry, int column, int role) const override {
        if (role == registerrole::opens) {
            return column == 2;
        }
        if (role == registerrole::actions && column == 3) {
            return QVariantList{QVariantMap{{"name", "Edit entry"}, {"symbol", "edit"}},
                                QVariantMap{{"name", "Delete entry"}, {"symbol", "delete"}, {"tone", "danger"}}};
        }
        if (role != Qt::DisplayRole && role != Qt::EditRole) {
            return {};
        }
        switch (column) {
        case 0: return QStringLiteral("E%1").arg(entry.id);
        case 1: return entry.name;
        case 2: return QStringLiteral("+");
        case 3: return QString();
        default: return entry.note;
        }
    }
};

// A register of three entries with its reference column frozen, shown and focused.
struct Register {
    EntriesModel model;
    RegisterView view;
    explicit Register(QWidget *parent = nullptr) {
        view.setParent(parent);
        model.setRecords({{1, "Joiner", "a"}, {2, "Labourer", "b"}, {3, "Painter", "c"}});
        view.setModel(&model);
        const RegisterTextDelegate::Look look = registerTextLook(&view);
        view.setItemDelegate(new RegisterTextDelegate(look, &view));
        view.setColumnDelegate(3, new RegisterActionsDelegate(look, {}, &view));
        view.setFrozenColumns(1);
        view.setUniformRowHeight(40);
        for (int column = 0; column < 5; ++column) {
            view.setColumnWidth(column, 120);
        }
        view.resize(360, 240);
        view.show();
        if (!parent) {
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }
        view.setFocus();
        view.setCurrentIndex(model.index(0, 0));
    }
    QModelIndex at(int row, int column) const { return model.index(row, column); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(&view, key, modifiers); }
};

using Keys = QList<std::pair<int, int>>; // key, modifiers
using Cell = std::pair<int, int>;

class TestRegisterView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theKeysMoveTheCurrentCell_data() {
        QTest::addColumn<Cell>("from");
        QTest::addColumn<Keys>("keys");
        QTest::addColumn<Cell>("to");
        QTest::newRow("right and down") << Cell{0, 0} << Keys{{Qt::Key_Right, 0}, {Qt::Key_Down, 0}} << Cell{1, 1};
        QTest::newRow("left stops at the first column") << Cell{1, 0} << Keys{{Qt::Key_Left, 0}} << Cell{1, 0};
        QTest::newRow("end of the row") << Cell{1, 1} << Keys{{Qt::Key_End, 0}} << Cell{1, 4};
        QTest::newRow("home of the row") << Cell{2, 4} << Keys{{Qt::Key_Home, 0}} << Cell{2, 0};
        QTest::newRow("ctrl+end: the table's last")
            << Cell{0, 1} << Keys{{Qt::Key_End, Qt::ControlModifier}} << Cell{2, 4};
        QTest::newRow("ctrl+home: the table's first")
            << Cell{2, 3} << Keys{{Qt::Key_Home, Qt::ControlModifier}} << Cell{0, 0};
        // Tab skips the reference column (nothing to do there) and wraps to the next row.
        QTest::newRow("tab through the interactive cells")
            << Cell{0, 0}
            << Keys{{Qt::Key_Tab, 0}, {Qt::Key_Tab, 0}, {Qt::Key_Tab, 0}, {Qt::Key_Tab, 0}, {Qt::Key_Tab, 0}}
            << Cell{1, 1};
        QTest::newRow("shift+tab wraps back a row") << Cell{1, 1} << Keys{{Qt::Key_Backtab, 0}} << Cell{0, 4};
        // Right steps through a cell's buttons before it leaves the cell.
        QTest::newRow("right through the buttons")
            << Cell{0, 3} << Keys{{Qt::Key_Right, 0}, {Qt::Key_Right, 0}} << Cell{0, 4};
    }
    void theKeysMoveTheCurrentCell() {
        QFETCH(Cell, from);
        QFETCH(Keys, keys);
        QFETCH(Cell, to);
        Register r;
        r.view.setCurrentIndex(r.at(from.first, from.second));
        for (const auto &[key, modifiers] : keys) {
            r.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        }
        QCOMPARE(r.view.currentIndex(), r.at(to.first, to.second));
        QVERIFY(r.view.hasFocus());
        // A cell right of the frozen column is never left under it.
        if (to.second >= 1) {
            QVERIFY(r.view.visualRect(r.view.currentIndex()).left() >= r.view.frozenWidth());
        }
        QCOMPARE(r.view.frozenView()->visualRect(r.at(0, 0)).left(), 0);
    }

    // Tab on the last interactive cell leaves the table for the next widget.
    void tabLeavesTheTableAfterItsLastCell() {
        QWidget window;
        window.resize(400, 300);
        auto *r = new Register(&window);
        auto *after = new QLineEdit(&window);
        after->move(0, 250);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        r->view.setFocus();
        r->view.setCurrentIndex(r->at(2, 4));
        r->press(Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());
        delete r;
    }

    // Enter or F2 opens the cell's editor; Enter commits and moves down, Escape writes nothing, and
    // a typed character starts the editor with it.
    void editingAnEditableCell_data() {
        QTest::addColumn<int>("openKey");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("closeKey");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("rowAfter");
        QTest::newRow("enter, type, enter")
            << int(Qt::Key_Return) << "Scaffolder" << int(Qt::Key_Return) << "Scaffolder" << 1;
        QTest::newRow("f2, type, enter") << int(Qt::Key_F2) << "Roofer" << int(Qt::Key_Enter) << "Roofer" << 1;
        QTest::newRow("enter, type, escape") << int(Qt::Key_Return) << "Nobody" << int(Qt::Key_Escape) << "Joiner" << 0;
        QTest::newRow("typing starts the editor") << 0 << "Plasterer" << int(Qt::Key_Return) << "Plasterer" << 1;
    }
    void editingAnEditableCell() {
        QFETCH(int, openKey);
        QFETCH(QString, typed);
        QFETCH(int, closeKey);
        QFETCH(QString, stored);
        QFETCH(int, rowAfter);
        Register r;
        r.view.setCurrentIndex(r.at(0, 1));
        if (openKey) {
            r.press(Qt::Key(openKey));
            QTRY_VERIFY(qobject_cast<QLineEdit *>(r.view.indexWidget(r.at(0, 1))));
            auto *opened = qobject_cast<QLineEdit *>(r.view.indexWidget(r.at(0, 1)));
            QCOMPARE(opened->text(), QStringLiteral("Joiner"));
            opened->selectAll();
        }
        if (!openKey) {
            QTest::keyClick(&r.view, typed.at(0).toLatin1());
        }
        auto *editor = qobject_cast<QLineEdit *>(r.view.indexWidget(r.at(0, 1)));
        QVERIFY(editor);
        QTest::keyClicks(editor, openKey ? typed : typed.mid(1));
        QCOMPARE(editor->text(), typed);
        QTest::keyClick(editor, Qt::Key(closeKey));
        QTRY_VERIFY(!r.view.indexWidget(r.at(0, 1)));
        QCOMPARE(r.model.record(0).name, stored);
        QCOMPARE(r.model.writes, stored == typed ? 1 : 0);
        QTRY_COMPARE(r.view.currentIndex(), r.at(rowAfter, 1));
        QVERIFY(r.view.hasFocus());
    }

    // Tab in an editor commits it and opens the next editable cell.
    void tabInAnEditorMovesToTheNextEditableCell() {
        Register r;
        r.view.setCurrentIndex(r.at(0, 1));
        r.press(Qt::Key_F2);
        QTRY_VERIFY(r.view.indexWidget(r.at(0, 1)));
        QTest::keyClick(r.view.indexWidget(r.at(0, 1)), Qt::Key_End); // the editor opens with its text selected
        QTest::keyClicks(r.view.indexWidget(r.at(0, 1)), "x");
        QTest::keyClick(r.view.indexWidget(r.at(0, 1)), Qt::Key_Tab);
        QTRY_COMPARE(r.model.record(0).name, QStringLiteral("Joinerx"));
        QTRY_VERIFY(r.view.indexWidget(r.at(0, 4)));
        QCOMPARE(r.view.currentIndex(), r.at(0, 4));
    }

    // A cell the register opens asks for it by key and by click; a cell's buttons are pressed by
    // Space or Enter on the one the keyboard is on, and by a click on each.
    void openingCellsAndPressingButtons() {
        Register r;
        QSignalSpy opened(&r.view, &RegisterView::openRequested);
        QSignalSpy pressed(&r.view, &RegisterView::actionPressed);
        r.view.setCurrentIndex(r.at(1, 2));
        r.press(Qt::Key_Return);
        r.press(Qt::Key_F2);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.at(1).value(0).toModelIndex(), r.at(1, 2));
        r.press(Qt::Key_Right); // onto the buttons' cell, its first button
        r.press(Qt::Key_Space);
        r.press(Qt::Key_Right);
        r.press(Qt::Key_Return);
        QCOMPARE(pressed.size(), 2);
        QCOMPARE(pressed.at(0).value(1).toInt(), 0);
        QCOMPARE(pressed.at(1).value(1).toInt(), 1);
        QCOMPARE(pressed.at(1).value(0).toModelIndex(), r.at(1, 3));
        QCOMPARE(r.model.writes, 0);
    }

    // A header's titles and each cell's text are what an assistive reader reads.
    void cellsAndHeadersReadOut() {
        Register r;
        QCOMPARE(r.view.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QVERIFY(!r.view.showGrid());
        QVERIFY(r.view.verticalHeader()->isHidden());
        QCOMPARE(r.view.rowHeight(2), 40);
        QVERIFY(r.view.frozenView()->focusPolicy() == Qt::NoFocus);
        QVERIFY(r.view.isColumnHidden(0) == false && r.view.frozenView()->isColumnHidden(1));
    }

    // After the model is reset with more columns the frozen view still shows only the frozen ones, so moving the
    // current cell right scrolls the table, never the frozen column off its place.
    void theFrozenColumnStaysAfterAReset() {
        Register r;
        r.model.resetColumns(7); // two more weeks
        for (int column = 1; column < 7; ++column) {
            QVERIFY2(r.view.frozenView()->isColumnHidden(column), qPrintable(QString::number(column)));
        }
        r.view.setCurrentIndex(r.at(1, 1));
        r.press(Qt::Key_End);
        QCOMPARE(r.view.currentIndex(), r.at(1, 6));
        QCOMPARE(r.view.frozenView()->horizontalScrollBar()->value(), 0);
        QCOMPARE(r.view.frozenView()->visualRect(r.at(1, 0)).left(), 0);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestRegisterView)
#include "test_register_view.moc"
