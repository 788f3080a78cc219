// The portfolio review as drawn: an empty workspace still shows every section with its zero texts,
// coverage cards take their colour from the share, long lists show their 12 largest, and the report
// table fills short rows and keeps its column widths within their bounds.

#include "features/reports/presentation/portfolio_performance_page/portfolio_review_pieces.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_view.h"

#include "core/theme/portfolio_palette.h"

#include "portfolio_fixtures.h"

#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::reports::portfolio_review_pieces;
using namespace pellorin::portfoliotesting;

namespace {

// One calendar month is enough to show both sides of the period. The phasing table then has a
// month inside it (row 0) and a month outside it (row 1).
const ReportPeriod reviewMarch{QDate(2026, 3, 1), QDate(2026, 3, 31)};

// The value a metric card shows under its label, "(none)" without such a card.
QString metricOf(const QWidget *root, const QString &label) {
    // The search goes through all descendants and stops at the first match. Metric cards hold
    // their label in capitals, so "Leads" is looked up as "LEADS". A coverage card also has two
    // texts but keeps its label as written, so it does not match here.
    for (const ReviewTile *tile : root->findChildren<ReviewTile *>()) {
        const QStringList texts = tile->texts();
        if (texts.size() == 2 && texts.first() == label.toUpper()) {
            return texts.last();
        }
    }
    // A missing card gives a text that no expectation uses, so the comparison fails and prints
    // "(none)" as the actual value.
    return QStringLiteral("(none)");
}

// The search is recursive, so tables nested inside a section's inner widgets are found too.
// Callers that use first() or at() need a section that holds that many tables.
QList<ReportTable *> tablesOf(const QWidget *section) { return section->findChildren<ReportTable *>(); }

} // namespace

// The view tests run data through PortfolioFigures::compute into a PortfolioReviewView and read
// the texts back from its child widgets. Nothing is shown on screen, so the checks rest on the
// widget tree and on cellText. The coverage and table tests build their one widget directly.
class TestPortfolioReviewView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyWorkspace() {
        const PortfolioFigures figures = PortfolioFigures::compute({}, reviewMarch, PlanningTargets());
        PortfolioReviewView view(figures);
        view.resize(1200, 800);
        const QList<SectionCard *> sections = view.sections();
        // A failed QCOMPARE leaves the test function, so this count also guards the at() calls
        // further down. Titles count from 1 and the list from 0: section 9 is sections.at(8).
        QCOMPARE(sections.size(), 10);
        QCOMPARE(sections.first()->title(), QStringLiteral("1. Executive overview"));
        QCOMPARE(sections.last()->title(), QStringLiteral("10. Record completeness and management actions"));

        QCOMPARE(metricOf(&view, "Leads"), QStringLiteral("0"));
        QCOMPARE(metricOf(&view, "Tender value"), QStringLiteral("£0"));
        // With no tenders there is nothing to divide by, and both rates must still print as a
        // plain zero.
        QCOMPARE(metricOf(&view, "Count win rate"), QStringLiteral("0.0%"));
        QCOMPARE(metricOf(&view, "Value win rate"), QStringLiteral("0.0%"));
        QCOMPARE(metricOf(&view, "On-time submissions"), QStringLiteral("No dated returns"));
        QCOMPARE(metricOf(&view, "Weighted tender margin"), QStringLiteral("Not recorded"));
        QCOMPARE(metricOf(&view, "Margin target"), QStringLiteral("19.0%"));
        QCOMPARE(metricOf(&view, "Turnover target"), QStringLiteral("£26,000,000.00"));
        // The three targets come from a default PlanningTargets and must agree with each other:
        // 19% of £26,000,000 is £4,940,000.
        QCOMPARE(metricOf(&view, "Gross profit target"), QStringLiteral("£4,940,000.00"));
        // Without outcomes there is no win rate to work a requirement from, so words are expected
        // here where a £0 would read as a real target.
        QCOMPARE(metricOf(&view, "Annual tender requirement"), QStringLiteral("Needs outcomes"));
        QCOMPARE(metricOf(&view, "Period tender target"), QStringLiteral("Needs outcomes"));
        QCOMPARE(metricOf(&view, "Period variance"), QStringLiteral("Not available"));
        QCOMPARE(metricOf(&view, "Forecast margin"), QStringLiteral("Not available"));

        // Leads, clients, workstreams, regions, estimators and pipeline are empty; the month and the
        // phasing always have rows.
        QVERIFY(tablesOf(sections.at(1)).first()->isEmptyState());
        QCOMPARE(tablesOf(sections.at(2)).first()->rowCount(), 1);
        QVERIFY(tablesOf(sections.at(3)).first()->isEmptyState());
        QCOMPARE(tablesOf(sections.at(4)).size(), 2);
        QVERIFY(tablesOf(sections.at(4)).at(0)->isEmptyState() && tablesOf(sections.at(4)).at(1)->isEmptyState());
        QVERIFY(tablesOf(sections.at(5)).first()->isEmptyState());
        QVERIFY(tablesOf(sections.at(6)).first()->isEmptyState());
        ReportTable *phasing = tablesOf(sections.at(7)).first();
        QCOMPARE(phasing->rowCount(), 12);
        // Column 2 needs outcomes even for the month in the period. Column 3 has a figure only for
        // that month, and a month outside it says so and has an en dash in column 4.
        QCOMPARE(phasing->canvas()->cellText(0, 2), QStringLiteral("Needs outcome data"));
        QCOMPARE(phasing->canvas()->cellText(0, 3), QStringLiteral("£0"));
        QCOMPARE(phasing->canvas()->cellText(1, 3), QStringLiteral("Outside period"));
        QCOMPARE(phasing->canvas()->cellText(1, 4), QString(QChar(0x2013)));

        // Section 9: its four cards and nothing else.
        QCOMPARE(sections.at(8)->findChildren<ReviewTile *>().size(), 4);
        QVERIFY(sections.at(8)->findChildren<FinancialProjectRow *>().isEmpty());
        QVERIFY(sections.at(8)->findChildren<ReportTable *>().isEmpty());
        QCOMPARE(sections.at(9)->findChildren<ReviewTile *>().size(), 10);
    }

    void coverageColours_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("total");
        // QTest checks each streamed value against the type of its column, so the palette colours
        // have to be QRgb values.
        QTest::addColumn<QRgb>("colour");
        QTest::addColumn<QString>("figure");
        QTest::newRow("9 of 10: green") << 9 << 10 << portfoliopalette::good << "9 of 10 · 90%";
        QTest::newRow("3 of 5: amber") << 3 << 5 << portfoliopalette::watch << "3 of 5 · 60%";
        QTest::newRow("1 of 2: red") << 1 << 2 << portfoliopalette::poor << "1 of 2 · 50%";
        // A total of zero must give 0% and the red colour without a division by zero.
        QTest::newRow("0 of 0: red") << 0 << 0 << portfoliopalette::poor << "0 of 0 · 0%";
    }
    void coverageColours() {
        QFETCH(int, count);
        QFETCH(int, total);
        QFETCH(QRgb, colour);
        QFETCH(QString, figure);
        // The card is made without a parent, so the test owns it and has to delete it.
        std::unique_ptr<ReviewTile> card(coverageCard(QStringLiteral("Client recorded"), count, total));
        // QColor equality includes alpha, and fromRgba keeps the alpha of the palette value.
        QCOMPARE(card->colour(), QColor::fromRgba(colour));
        QCOMPARE(card->texts(), (QStringList{"Client recorded", figure}));
    }

    // 30 leads and 20 clients: the 12 of largest value each, largest first.
    void longListsShowTheirLargest() {
        PortfolioPerformanceData data;
        for (int i = 1; i <= 30; ++i) {
            // Leads go in smallest first, so an unsorted table would start with Lead 1. Values run
            // from £1,000 to £30,000, which puts Lead 30 in row 0 and Lead 30 - 11 = 19 in row 11.
            data.leads << leadOf(QStringLiteral("Lead %1").arg(i), i * 1000);
        }
        for (int i = 1; i <= 20; ++i) {
            // Each client has a single tender dated inside March, so its total is i * 100 and the
            // twelfth largest is Client 20 - 11 = 9.
            PreconstructionTenderSummary tender =
                tenderOf(i * 100, QStringLiteral("open"), localAt(QDate(2026, 3, 10)));
            tender.client = QStringLiteral("Client %1").arg(i);
            data.tenders << tender;
        }
        PortfolioReviewView view(PortfolioFigures::compute(data, reviewMarch, PlanningTargets()));
        ReportTableCanvas *leads = tablesOf(view.sections().at(1)).first()->canvas();
        ReportTableCanvas *clients = tablesOf(view.sections().at(3)).first()->canvas();
        QCOMPARE(tablesOf(view.sections().at(1)).first()->rowCount(), 12);
        QCOMPARE(leads->cellText(0, 0), QStringLiteral("Lead 30"));
        QCOMPARE(leads->cellText(11, 0), QStringLiteral("Lead 19"));
        QCOMPARE(leads->cellText(0, 3), QStringLiteral("£30,000"));
        QCOMPARE(leads->cellText(0, 2), QStringLiteral("No status recorded"));
        QCOMPARE(leads->cellText(0, 5), QStringLiteral("Not set"));
        QCOMPARE(tablesOf(view.sections().at(3)).first()->rowCount(), 12);
        QCOMPARE(clients->cellText(0, 0), QStringLiteral("Client 20"));
        QCOMPARE(clients->cellText(11, 0), QStringLiteral("Client 9"));
        // The cut to 12 belongs to the table alone: the card still counts all 30 leads.
        QCOMPARE(metricOf(&view, "Leads"), QStringLiteral("30"));
    }

    void reportTable() {
        const QString longName(400, QLatin1Char('W'));
        // Both rows are shorter than the three headings. Row 0 lacks its third cell and row 1 its
        // second and third, and each missing cell must read as an en dash.
        ReportTable table({"Name", "Value", "Third"}, {{longName, "£1"}, {"A"}});
        table.resize(300, 200);
        QCOMPARE(table.rowCount(), 2);
        ReportTableCanvas *canvas = table.canvas();
        QCOMPARE(canvas->cellText(0, 2), QString(QChar(0x2013)));
        QCOMPARE(canvas->cellText(1, 1), QString(QChar(0x2013)));
        // 400 wide letters would need far more than the upper bound, so the first column stops at
        // firstMax, while the short "Value" column is raised to otherMin.
        QCOMPARE(canvas->naturalWidths().at(0), ReportTableCanvas::firstMax);
        QCOMPARE(canvas->naturalWidths().at(1), ReportTableCanvas::otherMin);
        // One heading row and two data rows; the long name does not make its row taller.
        QCOMPARE(canvas->tableHeight(), 3 * ReportTableCanvas::rowHeight);
        // Wider than its space: it scrolls sideways instead of squeezing its columns.
        QVERIFY(canvas->naturalWidth() > 300);
        QCOMPARE(canvas->minimumSizeHint().width(), canvas->naturalWidth());
        // Headings alone do not count as content: a table without rows is in its empty state.
        QVERIFY(ReportTable({"Name"}, {}).isEmptyState());
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included here as well,
// or the test would not link.
PELLORIN_TEST_MAIN(TestPortfolioReviewView)
#include "test_portfolio_review_view.moc"
