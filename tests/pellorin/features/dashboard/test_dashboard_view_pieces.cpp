// The dashboard's shared view pieces: header, empty state, tiles, figure tiles, the value that
// shrinks to fit, the summary frame and the date picker styling.

#include "core/theme/pellorin_theme.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "shared/kit/today_ring_calendar.h"

#include "event_turns.h"
#include "test_registry.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QPushButton>
#include <QTextCharFormat>
#include <QVBoxLayout>

using namespace pellorin;
using namespace pellorin::dashboard;

namespace {

// Pixels of `colour` (within a small tolerance) inside `area` of `image`.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour) {
    // The area must lie inside the image, because every point in it is read with pixelColor.
    // QRect's bottom and right are the last pixels inside it, so the loops include them. An empty
    // area counts 0.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Each channel must differ by less than 40: against a red of 240, 201 passes and 200
            // does not. Alpha plays no part in the match.
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
                std::abs(pixel.blue() - colour.blue()) < 40) {
                ++count;
            }
        }
    }
    return count;
}

// Each slot builds its own widgets and leaves nothing behind for the next. The class is declared
// in a .cpp file with Q_OBJECT, so the moc output has to be included at the end for it to link.
class TestDashboardViewPieces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots, so widgets start from the dark theme unless a
    // test gives them another.
    void initTestCase() { PellorinTheme::applyToApplication(*qApp, PellorinTheme::dark()); }

    // The button needs both a label and a callback. With either one missing, actionButton() is
    // null, so callers must test it before use.
    void emptyStateOffersItsActionOnlyWhenComplete() {
        int pressed = 0;
        DashboardEmptyState complete("folder_open", "No projects yet", "Start your first project.",
                                     QStringLiteral("New project"), [&pressed] { ++pressed; });
        QVERIFY(complete.actionButton());
        QCOMPARE(complete.actionButton()->text(), QStringLiteral("New project"));
        complete.actionButton()->click();
        QCOMPARE(pressed, 1);
        QCOMPARE(complete.maximumWidth(), 520);

        DashboardEmptyState withoutAction("folder_open", "No projects yet", "Nothing here.",
                                          QStringLiteral("New project"));
        QVERIFY(!withoutAction.actionButton());
        DashboardEmptyState withoutLabel("folder_open", "No projects yet", "Nothing here.", std::nullopt,
                                         [&pressed] { ++pressed; });
        QVERIFY(!withoutLabel.actionButton());
    }

    void tilesAndTheirTints() {
        const QColor teal(0xFF0EA5E9);
        // The tiles have no parent widget here, so the unique_ptrs delete them when the test ends.
        std::unique_ptr<TintedSymbolTile> title(cardTitleIcon("insights", teal));
        std::unique_ptr<TintedSymbolTile> metric(portfolioMetricIcon("payments", teal));
        std::unique_ptr<TintedSymbolTile> clear(portfolioClearIcon(teal));
        QCOMPARE(title->size(), QSize(36, 36));
        QCOMPARE(metric->size(), QSize(38, 38));
        QCOMPARE(clear->size(), QSize(28, 28));

        // The metric tile is the colour at 14 % over what lies beneath; its corners stay clear.
        QImage image(38, 38, QImage::Format_ARGB32_Premultiplied);
        // A QImage made from a size starts with undefined contents. Without the fill, the alpha
        // checks below would read chance values.
        image.fill(Qt::transparent);
        // Empty render flags leave out the window background that render() draws by default, which
        // could otherwise cover the clear corners.
        metric->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // The sample is at mid-width but only four pixels from the top, in the tint above the
        // symbol. 14 % of 255 is about 36, well inside the 20 to 60 window.
        const QColor centre = image.pixelColor(19, 4);
        QVERIFY(centre.alpha() > 20 && centre.alpha() < 60);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);

        QImage round(28, 28, QImage::Format_ARGB32_Premultiplied);
        round.fill(Qt::transparent);
        clear->render(&round, QPoint(), QRegion(), QWidget::RenderFlags());
        // For a circle of radius 14, the point (1, 1) is about 17.7 from the centre and so outside
        // it, while (14, 2) is about 11.5 away and inside.
        QCOMPARE(round.pixelColor(1, 1).alpha(), 0);
        QVERIFY(round.pixelColor(14, 2).alpha() > 0);
    }

    void summaryMetricForms() {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        // The last argument picks the form: true gives the tall metric with a symbol tile, false
        // the compact one with a dot. The layout hands both widgets to the host, which deletes
        // them.
        auto *prominent =
            new PortfolioSummaryMetric("Secured this period", "£12.5m", QColor(0xFF22C55E), "payments", true);
        auto *compact =
            new PortfolioSummaryMetric("Tender returns in the next fortnight", "4", QColor(0xFF22C55E), "event", false);
        layout->addWidget(prominent);
        layout->addWidget(compact);
        host.resize(140, 300);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(prominent->height() >= PortfolioSummaryMetric::prominentMinimumHeight);
        QVERIFY(prominent->findChild<TintedSymbolTile *>());
        QVERIFY(!compact->findChild<TintedSymbolTile *>());
        QVERIFY(compact->findChild<QLabel *>("metricDot"));
        // Narrow: the label is cut with an ellipsis on one line, the whole text kept as tooltip.
        QTRY_VERIFY(compact->labelText()->text().endsWith(QStringLiteral("…")));
        QCOMPARE(compact->labelText()->toolTip(), QStringLiteral("Tender returns in the next fortnight"));
        QCOMPARE(compact->labelText()->fullText(), QStringLiteral("Tender returns in the next fortnight"));

        // Widening must bring the whole label back, so the cut has to be worked out from the full
        // text and not from the text already shortened.
        host.resize(900, 300);
        QTRY_COMPARE(compact->labelText()->text(), QStringLiteral("Tender returns in the next fortnight"));
    }

    void smallStackValueShrinksToFit() {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *stack = new SmallStack("Contract", "GBP 12,345,678.90");
        layout->addWidget(stack);
        host.resize(600, 80);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The font fitted at 600 pixels is the yardstick for the narrow one taken after the
        // resize.
        const QFont wide = stack->value()->fittedFont();
        QCOMPARE(stack->value()->toolTip(), QStringLiteral("GBP 12,345,678.90"));
        host.resize(70, 80);
        QTRY_VERIFY(stack->value()->width() < 70);
        const QFont narrow = stack->value()->fittedFont();
        // QFontInfo gives the pixel size in use even where a font was set in points, for which
        // QFont::pixelSize() would return -1.
        QVERIFY(QFontInfo(narrow).pixelSize() < QFontInfo(wide).pixelSize());
        QVERIFY(QFontMetrics(narrow).horizontalAdvance(stack->value()->text()) <=
                stack->value()->contentsRect().width() + 2);
    }

    void headerAndSummaryFrame() {
        PanelHeader header("Project Controls", "Programme, records and defects across the portfolio");
        QCOMPARE(header.titleLabel()->text(), QStringLiteral("Project Controls"));
        QCOMPARE(header.titleLabel()->property("textRole").toString(), QStringLiteral("title"));
        QVERIFY(header.findChild<QFrame *>());

        const auto light = PortfolioSummaryFrame::colours(false);
        const auto dark = PortfolioSummaryFrame::colours(true);
        QCOMPARE(light.from, QColor(0xFFF0EBFF));
        QCOMPARE(dark.border, QColor(0xFF65528F));

        PortfolioSummaryFrame frame;
        // The light theme goes on this frame alone while the application stays dark, so the frame
        // must take its colours from its own theme.
        PellorinTheme::applyTo(&frame, PellorinTheme::light());
        frame.resize(200, 100);
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        frame.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
        // The ten by ten patch starts 20 pixels in, clear of the border. It must show the light
        // start colour and not one pixel near the dark one.
        QVERIFY(pixelsNear(image, QRect(20, 20, 10, 10), light.from) > 0);
        QCOMPARE(pixelsNear(image, QRect(20, 20, 10, 10), dark.from), 0);
    }

    void calendarStylingRingsToday() {
        QDialog dialog;
        auto *layout = new QVBoxLayout(&dialog);
        auto *calendar = new QCalendarWidget;
        // Week numbers would be cells of the same model, and one equal to today's day number would
        // be taken for a day below.
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // Moves the selection off today but keeps it in the same month: the 16th goes to the 6th,
        // the 15th to the 25th. The selection colour then cannot pass for today's ring.
        calendar->setSelectedDate(QDate::currentDate().addDays(QDate::currentDate().day() > 15 ? -10 : 10));
        layout->addWidget(calendar);
        auto *confirm = new QPushButton("OK");
        layout->addWidget(confirm);
        // The call returns null but restyles the dialog it is given, so the calendar and button
        // are put in place first.
        QCOMPARE(pellorinCalendarBuilder(nullptr, &dialog), nullptr);
        QCOMPARE(confirm->font().weight(), QFont::ExtraBold);

        dialog.resize(420, 360);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        testing::runQueuedWork();
        auto *view = calendar->findChild<QAbstractItemView *>();
        QVERIFY(view);
        const QImage shot = view->grab().toImage();
        const QColor accent(PellorinTheme::accent);
        int ringed = 0;
        int plain = 0;
        for (int row = 0; row < view->model()->rowCount(); ++row) {
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                const QModelIndex index = view->model()->index(row, column);
                // The grid also shows days of the neighbouring months, so a number such as 3 can
                // appear twice. Both cells are looked at, and exactly one must carry the accent.
                if (index.data().toString() != QString::number(QDate::currentDate().day())) {
                    continue;
                }
                // Clipping to the grabbed picture keeps pixelsNear from reading outside it.
                const QRect cell = view->visualRect(index).intersected(shot.rect());
                (pixelsNear(shot, cell, accent) > 0 ? ringed : plain) += 1;
            }
        }
        QCOMPARE(ringed, 1);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestDashboardViewPieces)
#include "test_dashboard_view_pieces.moc"
