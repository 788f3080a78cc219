/*
 * Checks the CVR grid model cell by cell: which cells can be edited or opened, what they show, and
 * where an edit ends up. The Grid helper plays the page's part: it owns the working lines, turns
 * them into rows for the model and lends the model callbacks that find a line, report a change or
 * report a rename. An edit therefore travels from setData() through a callback to the working
 * line, and reaches the model's rows again only when a test calls show(). The counters in Grid let
 * a test tell a change from a rename and from a refused edit.
 */
#include "features/cvr/presentation/cvr_page/cvr_grid_cells.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_model.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/register/register_roles.h"
#include "test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

using GmColumn = CvrGridModel::Column;

// Budget 1000, client value 1200 and 400 paid: three different amounts, so a cell reading the
// wrong field shows up. The other amounts keep their defaults.
CvrCostLine gmLine(const QString &id, CvrSection section = CvrSection::preliminaries) {
    CvrCostLine line;
    line.id = id;
    line.section = section;
    line.description = QStringLiteral("Scaffold ") + id;
    line.originalBudget = 1000;
    line.clientValue = 1200;
    line.actualCost = 400;
    return line;
}

// The "labour:" prefix of the source key, on a line of the labour section, is what makes the line
// labour-managed.
CvrCostLine gmLabourLine(const QString &id) {
    CvrCostLine line = gmLine(id, CvrSection::labour);
    line.sourceKey = QStringLiteral("labour:joiner");
    return line;
}

// A grid over the working lines it edits, counting the page's change notices and renames.
struct Grid {
    QList<CvrCostLine> working;
    int changes = 0;
    QStringList renames;
    // The callbacks capture `this`, so a Grid must stay where it was built. The pointer handed out
    // leads into `working` and holds only until that list changes; null tells the model that the
    // line has gone.
    CvrGridModel model{CvrGridEdits{[this](const QString &id) -> CvrCostLine * {
                                        for (CvrCostLine &line : working) {
                                            if (line.id == id) {
                                                return &line;
                                            }
                                        }
                                        return nullptr;
                                    },
                                    [this] { ++changes; },
                                    [this](const QString &id, const QString &text) { renames << id + u'=' + text; }},
                       PellorinTheme::light()};

    explicit Grid(QList<CvrCostLine> lines, std::optional<double> progress = std::nullopt) : working(lines) {
        show(progress);
    }
    // Hands the model a full set of rows built from the working lines as they are now. The
    // progress goes to each line and is not remembered, so a later show() without it clears it.
    void show(std::optional<double> progress = std::nullopt) {
        QList<CvrGridRow> rows;
        for (const CvrCostLine &line : working) {
            CvrLineContext context;
            context.progress = progress;
            rows.append(cvrGridRow(line, context, QStringLiteral("New preliminaries item")));
        }
        model.setRecords(rows);
    }
    // Looks the row up by line id, so tests do not depend on row order.
    QModelIndex at(const QString &id, int column) const { return model.indexOf(id, column); }
};

} // namespace

class TestCvrGridModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whichCellsAreEditedAndWhichOpen_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<int>>("editable");
        QTest::addColumn<QList<int>>("opening");
        const QList<int> ownOpening{GmColumn::clientVariations, GmColumn::adjustments, GmColumn::costToDate,
                                    GmColumn::stillToPay};
        QTest::newRow("own line") << QStringLiteral("own")
                                  << QList<int>{GmColumn::description, GmColumn::clientIncome, GmColumn::baselineBudget,
                                                GmColumn::accrual, GmColumn::notes}
                                  << ownOpening;
        QTest::newRow("provisional sum") << QStringLiteral("provisional")
                                         << QList<int>{GmColumn::baselineBudget, GmColumn::accrual, GmColumn::notes}
                                         << ownOpening;
        // Budget, accrual and cost cells are closed here, in contrast to an own line, which leaves
        // the client variations as the one cell that opens.
        QTest::newRow("labour-managed") << QStringLiteral("labour")
                                        << QList<int>{GmColumn::description, GmColumn::clientIncome, GmColumn::notes}
                                        << QList<int>{GmColumn::clientVariations};
    }
    void whichCellsAreEditedAndWhichOpen() {
        QFETCH(QString, kind);
        const CvrCostLine line = kind == u"labour"        ? gmLabourLine("l")
                                 : kind == u"provisional" ? gmLine("p", CvrSection::provisionalSums)
                                                          : gmLine("a");
        QFETCH(QList<int>, editable);
        QFETCH(QList<int>, opening);
        Grid grid({line});
        // Walks every column, so one missing from both lists is checked to be neither editable nor
        // opening.
        for (int column = 0; column < GmColumn::columnCount; ++column) {
            const QModelIndex cell = grid.at(line.id, column);
            QCOMPARE(bool(cell.flags() & Qt::ItemIsEditable), editable.contains(column));
            QCOMPARE(cell.data(registerrole::opens).toBool(), opening.contains(column));
        }
        // The remove cell offers its single action on all three kinds, the labour-managed line
        // included.
        QCOMPARE(grid.at(line.id, GmColumn::remove).data(registerrole::actions).toList().size(), 1);
    }

    void cellsReadAsTheRowShowsThem() {
        CvrCostLine line = gmLine("a");
        line.description = QStringLiteral("New preliminaries item"); // the placeholder: shown muted
        line.notes = QStringLiteral("Weekly");
        Grid grid({line});
        // The placeholder is a display text only: the editor starts empty, so the user need not
        // delete it first.
        QCOMPARE(grid.at("a", GmColumn::description).data(Qt::EditRole).toString(), QString());
        QCOMPARE(grid.at("a", GmColumn::description).data(Qt::ForegroundRole).value<QColor>(),
                 PellorinTheme::light().mutedText);
        QCOMPARE(grid.at("a", GmColumn::clientIncome).data().toString(), QStringLiteral("£ 1200.00"));
        // The editor text of client income has no thousands separator, while the baseline budget
        // below keeps its comma.
        QCOMPARE(grid.at("a", GmColumn::clientIncome).data(Qt::EditRole).toString(), QStringLiteral("1200.00"));
        QCOMPARE(grid.at("a", GmColumn::baselineBudget).data(Qt::EditRole).toString(), QStringLiteral("1,000.00"));
        // Two lines in one cell: the amount paid, then the count text, which for no entries is the
        // invitation to add costs.
        QCOMPARE(grid.at("a", GmColumn::costToDate).data().toString(),
                 cvrMoney(400) + u'\n' + cvrCostEntryCountText(0));
        QCOMPARE(grid.at("a", GmColumn::costToDate).data(registerrole::symbol).toString(), QStringLiteral("payments"));
        QCOMPARE(grid.at("a", GmColumn::notes).data().toString(), QStringLiteral("Weekly"));
    }

    void signedFiguresTakeTheirTone_data() {
        QTest::addColumn<double>("cost");
        QTest::addColumn<int>("tone");
        QTest::newRow("under budget") << 400.0 << int(CvrFigureCell::Tone::positive);
        QTest::newRow("over budget") << 5000.0 << int(CvrFigureCell::Tone::negative);
    }
    void signedFiguresTakeTheirTone() {
        QFETCH(double, cost);
        QFETCH(int, tone);
        CvrCostLine line = gmLine("a");
        line.actualCost = cost;
        // With nothing left to forecast the variance rests on the cost alone: 1000 - 400 = 600 is
        // positive, 1000 - 5000 = -4000 is negative.
        line.forecastToComplete = 0;
        Grid grid({line});
        QCOMPARE(grid.at("a", GmColumn::costVariance).data(CvrGridModel::toneRole).toInt(), tone);
        QVERIFY(grid.at("a", GmColumn::costVariance).data(registerrole::tileFill).value<QColor>().isValid());
    }

    void editsReachTheWorkingLine() {
        Grid grid({gmLine("a")});
        // Typed text may carry a thousands separator: "2,500" is stored as 2500.
        QVERIFY(grid.model.setData(grid.at("a", GmColumn::baselineBudget), QStringLiteral("2,500")));
        QCOMPARE(grid.working.first().originalBudget, 2500.0);
        QVERIFY(grid.model.setData(grid.at("a", GmColumn::notes), QStringLiteral("Hired")));
        QCOMPARE(grid.working.first().notes, QStringLiteral("Hired"));
        QVERIFY(grid.model.setData(grid.at("a", GmColumn::description), QStringLiteral("Hoist")));
        // A description goes out as a rename and not as a change, which is why three accepted
        // edits leave `changes` at 2.
        QCOMPARE(grid.renames, QStringList{QStringLiteral("a=Hoist")});
        QCOMPARE(grid.changes, 2);
        // A read-only figure and a line that has gone take no edit.
        QVERIFY(!grid.model.setData(grid.at("a", GmColumn::revisedBudget), QStringLiteral("1")));
        // The model is not refreshed here, so the row and its index still exist. The edit is
        // refused because the find callback returns null.
        grid.working.clear();
        QVERIFY(!grid.model.setData(grid.at("a", GmColumn::notes), QStringLiteral("x")));
        QCOMPARE(grid.changes, 2);
    }

    void theAccrualRestoresOnlyWithProgress() {
        CvrCostLine line = gmLine("a");
        line.accrualManualOverride = true;
        line.accruedCost = 50;
        // Without a progress there is nothing to work an automatic accrual out from, so the
        // overridden cell offers no action and a restore by row number is refused.
        Grid without({line});
        QVERIFY(without.at("a", GmColumn::accrual).data(registerrole::actions).toList().isEmpty());
        QVERIFY(!without.model.restoreAccrual(0));
        Grid with({line}, 0.5);
        QCOMPARE(with.at("a", GmColumn::accrual).data(registerrole::actions).toList().size(), 1);
        QVERIFY(with.model.restoreAccrual(0));
        // The restore acts on the working line itself and gives one change notice.
        QVERIFY(!with.working.first().accrualManualOverride);
        QCOMPARE(with.changes, 1);
    }

    void aRefreshSignalsOnlyTheCellsThatChanged() {
        Grid grid({gmLine("a"), gmLine("b")});
        // The spy starts after the constructor has filled the model, so that first fill is not
        // counted.
        QSignalSpy changed(&grid.model, &QAbstractItemModel::dataChanged);
        grid.show();
        QCOMPARE(changed.count(), 0); // the same lines: nothing
        grid.working[1].notes = QStringLiteral("Checked");
        grid.show();
        QCOMPARE(changed.count(), 1);
        const QModelIndex from = changed.first().at(0).toModelIndex();
        const QModelIndex to = changed.first().at(1).toModelIndex();
        // The one signal starts and ends at the notes column of the second line, so the unchanged
        // cells beside it need no repaint.
        QCOMPARE(from.row(), 1);
        QCOMPARE(from.column(), int(GmColumn::notes));
        QCOMPARE(to.column(), int(GmColumn::notes));
    }
};

PELLORIN_TEST_MAIN(TestCvrGridModel)
#include "test_cvr_grid_model.moc"
