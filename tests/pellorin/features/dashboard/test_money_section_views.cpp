// The views of the dashboard's money sections: tiles per row by width, the headline accent by label,
// the light period tiles on the dark theme, the outgoings table's cells and totals, and the
// breakdown money cell.

#include "core/theme/pellorin_theme.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/money_section_views.h"

#include "test_registry.h"

#include <QApplication>
#include <QImage>

using namespace pellorin;
using namespace pellorin::dashboard;

namespace {

// Drives the money section widgets directly with hand-made items and reads back what they show
// through their accessors, child lookups by object name and, in one case, rendered pixels. Slots
// whose names end in _data fill a table that Qt Test feeds row by row to the slot of the same name
// without the suffix. initTestCase runs first and sets the dark theme that the colour checks rely
// on. Layout checks poll, since a resize reaches the grid only once events are processed, while
// text and cell checks read the widgets straight after the call.
class TestMoneySectionViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark()); }

    // The width picks a ceiling: six columns from 1100 pixels, three from 850, two below that. The
    // number of items then lowers it, so 1400 pixels with four items gives 4, not 6.
    void tilesPerRowFollowTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("columns");
        QTest::newRow("wide, six") << 1100 << 8 << 6;
        QTest::newRow("wide, fewer take the row") << 1400 << 4 << 4;
        QTest::newRow("just under wide") << 1099 << 6 << 3;
        QTest::newRow("medium") << 850 << 4 << 3;
        QTest::newRow("narrow") << 849 << 6 << 2;
        QTest::newRow("one item") << 600 << 1 << 1;
        // Nothing to show still answers one column, so a caller never gets a count of zero to
        // divide or lay out by.
        QTest::newRow("no items") << 1200 << 0 << 1;
    }
    void tilesPerRowFollowTheWidth() {
        QFETCH(int, width);
        QFETCH(int, items);
        QFETCH(int, columns);
        QCOMPARE(dashboard::flowColumns(width, items), columns);
    }

    // Both "margin" and "profit" in a label lead to the profit accent, wherever the word stands
    // and whether or not it is capitalised. The income accent covers income and outgoings alike.
    void headlineTilesTakeTheirAccentFromTheLabel_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QRgb>("accent");
        QTest::newRow("margin") << "Forecast margin" << dashboard::profitAccent;
        QTest::newRow("profit") << "Forecast profit" << dashboard::profitAccent;
        QTest::newRow("capitalised") << "Profit to date" << dashboard::profitAccent;
        QTest::newRow("income") << "Approved income total" << dashboard::incomeAccent;
        QTest::newRow("outgoings") << "Forecast outgoings total" << dashboard::incomeAccent;
    }
    void headlineTilesTakeTheirAccentFromTheLabel() {
        QFETCH(QString, label);
        QFETCH(QRgb, accent);
        // True asks for headline tiles and false, as in the layout test below, for period tiles;
        // the casts after each construction rely on this.
        FinancialFlowMetrics metrics(true, {{label, QStringLiteral("GBP 1.00"), QStringLiteral("payments")}});
        QCOMPARE(metrics.tiles().size(), 1);
        auto *tile = qobject_cast<FinancialHeadlineTile *>(metrics.tiles().first());
        // QVERIFY returns from the slot when it fails, so a tile of another type ends the test
        // here and the null pointer is not used.
        QVERIFY(tile);
        QCOMPARE(tile->accent(), QColor(accent));
        QCOMPARE(tile->label(), label);
    }

    void flowMetricsLaysItsTilesOutByItsWidth() {
        const QList<FinancialFlowItem> items{{"Original contract sum", "GBP 10.00", "payments"},
                                             {"Agreed variations", "+GBP 2.00", "add"},
                                             {"Pending variations · excluded", "GBP 0.00", "hourglass_empty"},
                                             {"Fourth", "Not set", "payments"}};
        FinancialFlowMetrics metrics(false, items);
        // 900 pixels falls in the three-column band, so four items make a full row and a fourth
        // tile alone on the second.
        metrics.resize(900, 200);
        metrics.show();
        // QTRY_COMPARE keeps processing events until the value matches or time runs out; a plain
        // compare could read the column count from before the layout ran.
        QTRY_COMPARE(metrics.grid()->columns(), 3);
        auto *second = qobject_cast<PeriodMetricTile *>(metrics.tiles().at(1));
        QVERIFY(second);
        QCOMPARE(second->value(), QStringLiteral("+GBP 2.00"));
        // Equal tiles: the lone fourth takes one column's width, not the row.
        QTRY_COMPARE(metrics.tiles().at(3)->width(), metrics.tiles().at(0)->width());
        metrics.resize(1200, 200);
        // 1200 pixels would allow six columns, but four items cap it at four and close up the
        // second row.
        QTRY_COMPARE(metrics.grid()->columns(), 4);
    }

    void periodTilesStayLightOnTheDarkTheme() {
        PeriodMetricTile tile(QStringLiteral("Original contract sum"), QStringLiteral("GBP 10.00"),
                              QStringLiteral("payments"));
        tile.resize(260, 80);
        // grab() renders the tile without showing it, so neither a visible window nor the event
        // loop is needed.
        const QImage image = tile.grab().toImage();
        // The point is worked out from the image, not the widget, because a high-density screen
        // yields more pixels than 260 by 80. At a ratio of one it is (252, 40).
        const QColor inside = image.pixelColor(image.width() - 8, image.height() / 2);
        QVERIFY2(inside.lightness() > 200, qPrintable(inside.name()));
        // Lightness runs from 0 to 255, so a background above 200 with text below 100 keeps the
        // tile readable. A value label that took its colour from the dark theme would fail this
        // half.
        QVERIFY(
            tile.findChild<QLabel *>(QStringLiteral("periodValue"))->palette().color(QPalette::WindowText).lightness() <
            100);
    }

    void outgoingsTableShowsCellsAndColumnTotals() {
        const QList<PeriodCvrSectionTotal> sections{{QStringLiteral("Preliminaries"), 0, 1200.5, 1200.5},
                                                    {QStringLiteral("Groundworks"), 0, 0, 0},
                                                    {QStringLiteral("Roofing"), 0, 300, 300}};
        FinancialOutgoingsTable table(sections);
        QVERIFY(!table.empty());
        const QList<QStringList> rows = table.rowTexts();
        // One header, three sections and the totals make five rows; Groundworks keeps its row
        // although its amounts are zero.
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows.at(0),
                 (QStringList{"CVR summary", "Paid / costs entered", "Pending / remaining", "Forecast outgoing"}));
        QCOMPARE(rows.at(1), (QStringList{"Preliminaries", "Not set", "GBP 1,200.50", "GBP 1,200.50"}));
        QCOMPARE(rows.at(2), (QStringList{"Groundworks", "Not set", "Not set", "Not set"}));
        // A column of zeros totals "Not set"; the others their sums.
        QCOMPARE(rows.at(4), (QStringList{"Total forecast costs", "Not set", "GBP 1,500.50", "GBP 1,500.50"}));
        const QList<FinancialTableHeader *> headers = table.findChildren<FinancialTableHeader *>();
        QCOMPARE(headers.size(), 4);
        // Alignment also carries vertical flags, so the test masks out the horizontal one instead
        // of comparing for equality.
        QVERIFY(headers.at(0)->alignment() & Qt::AlignLeft);
        QVERIFY(headers.at(3)->alignment() & Qt::AlignRight);
    }

    void outgoingsTableWithoutSectionsSaysSo() {
        FinancialOutgoingsTable table({});
        QVERIFY(table.empty());
        auto *note = table.findChild<QLabel *>(QStringLiteral("outgoingsEmpty"));
        QVERIFY(note);
        QCOMPARE(note->text(), QStringLiteral("No CVR outgoings are available in this period yet."));
        QVERIFY(table.findChildren<FinancialTableHeader *>().isEmpty());
    }

    // New sections in the same table: the cells stay while the number of sections does, and rows
    // come and go with it, the bold totals always last.
    void outgoingsTableTakesNewSectionsInPlace() {
        FinancialOutgoingsTable table({{QStringLiteral("Preliminaries"), 100, 0, 100}});
        // Four cells for the one section and four for the totals; the header labels are of another
        // type and are not counted.
        const QList<ElidingLabel *> cells = table.findChildren<ElidingLabel *>();
        QCOMPARE(cells.size(), 8);
        table.setSections({{QStringLiteral("Preliminaries"), 150, 0, 150}});
        // This compares pointers, so it passes only if the same label objects are still there in
        // the same order, with their text replaced.
        QCOMPARE(table.findChildren<ElidingLabel *>(), cells);
        QCOMPARE(table.rowTexts().at(1), (QStringList{"Preliminaries", "GBP 150.00", "Not set", "GBP 150.00"}));

        table.setSections({{QStringLiteral("Preliminaries"), 150, 0, 150}, {QStringLiteral("Roofing"), 0, 300, 300}});
        const QList<QStringList> rows = table.rowTexts();
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows.at(2), (QStringList{"Roofing", "Not set", "GBP 300.00", "GBP 300.00"}));
        QCOMPARE(rows.at(3), (QStringList{"Total forecast costs", "GBP 150.00", "GBP 300.00", "GBP 450.00"}));
        QStringList totals;
        // The totals are found by object name, which is how a section inserted above them can be
        // told from the totals row. Their child order has to match the column order for the
        // comparison with rows.at(3).
        for (ElidingLabel *cell : table.findChildren<ElidingLabel *>(QStringLiteral("outgoingsTotalCell"))) {
            QVERIFY(cell->font().bold());
            totals << cell->fullText();
        }
        QCOMPARE(totals, rows.at(3));
        QCOMPARE(table.findChildren<ElidingLabel *>(QStringLiteral("outgoingsCell")).size(), 8);

        table.setSections({});
        QVERIFY(table.empty());
        // isHidden() reads the widget's own hidden flag. The table is never shown here, so
        // isVisible() would be false for the note and the header alike and prove nothing.
        QVERIFY(!table.findChild<QLabel *>(QStringLiteral("outgoingsEmpty"))->isHidden());
        QVERIFY(table.findChild<QWidget *>(QStringLiteral("outgoingsHeader"))->isHidden());
        // No events are processed after setSections, so the cells must have left the object tree
        // before it returned; cells merely queued with deleteLater would still be found.
        QVERIFY(table.findChildren<ElidingLabel *>().isEmpty());
    }

    // The flag decides two things: whether zero is written as an amount or as "Not set", and
    // whether a positive amount gets a plus. A negative keeps its minus in both modes, placed
    // before the currency.
    void breakdownMoneyCellWritesSignedOrPlain_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("signedAmount");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain zero") << 0.0 << false << "Not set";
        QTest::newRow("signed zero") << 0.0 << true << "GBP 0.00";
        QTest::newRow("signed negative") << -20.0 << true << "-GBP 20.00";
        QTest::newRow("signed positive") << 5000.0 << true << "+GBP 5,000.00";
        QTest::newRow("plain negative") << -1234.5 << false << "-GBP 1,234.50";
    }
    void breakdownMoneyCellWritesSignedOrPlain() {
        QFETCH(double, amount);
        QFETCH(bool, signedAmount);
        QFETCH(QString, text);
        BreakdownMoneyCell cell(amount, signedAmount);
        QCOMPARE(cell.fullText(), text);
    }
};

} // namespace

// The slots build widgets and initTestCase dereferences qApp, so the main must provide a
// QApplication. The include below brings in the meta-object code for a Q_OBJECT class defined in a
// source file.
PELLORIN_TEST_MAIN(TestMoneySectionViews)
#include "test_money_section_views.moc"
