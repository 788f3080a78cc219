// The figures of the commercial panels and their two painters: CVR profitability over the full
// summaries, the rings and client concentration, the snapshot's shares and impacts, the ring's
// slices and gaps and the bridge's bars as painted.

#include "dashboard_fixtures.h"

#include "features/dashboard/domain/commercial_panels.h"
#include "core/theme/dashboard_palette.h"
#include "features/dashboard/presentation/commercial_charts.h"

#include "test_registry.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

using namespace pellorin;
using pellorin::dashboard_testing::commercialSummaryOf;
using namespace pellorin::dashboard;

namespace {

using ContractsByName = QHash<QString, double>; // period contract sum by project name

// A null client, the default, leaves clientName as the Project type sets it, while a blank but
// non-null string such as "  " is stored. The test rows use both forms to stand for a project
// without a client. The id is built from the name, so two projects with the same name would also
// share an id.
Project insightProject(const QString &name, ProjectStatus status, const QString &client = {}) {
    Project project;
    project.id = QStringLiteral("id-") + name;
    project.projectName = name;
    project.status = status;
    if (!client.isNull()) {
        project.clientName = client;
    }
    return project;
}

// The same summary serves as the full and the period figures, and both day counts are empty, so a
// row built here cannot show which of the two a figure was taken from.
// aPeriodChangesNothingInProfitability covers that difference with rows from periodCommercialRow.
// A forecast of std::nullopt makes a row that does not report.
PeriodCommercialRow cvrRow(const QString &name, double contract, double approved, std::optional<double> forecast) {
    Project project = insightProject(name, ProjectStatus::active);
    CommercialStatementSummary summary = commercialSummaryOf(project, contract, approved);
    summary.cvrForecastCost = forecast;
    return PeriodCommercialRow{project, summary, summary, std::nullopt, std::nullopt};
}

// "label:value" for each slice, joined by commas.
QString sliceText(const QList<DonutSegment> &segments) {
    // Values are rounded to whole units, so a fraction in a slice would not show in the
    // comparison. An empty list gives an empty string, which the data rows write as "".
    QStringList parts;
    for (const DonutSegment &segment : segments) {
        parts << segment.label + QLatin1Char(':') + QString::number(segment.value, 'f', 0);
    }
    return parts.join(QLatin1Char(','));
}

// Whether two colours are within a small distance of each other on every channel.
bool colourNear(const QColor &a, const QColor &b, int tolerance = 24) {
    // The tolerance is inclusive and applies to red, green and blue separately; alpha is not
    // compared. It absorbs the rounding and edge smoothing of a painted pixel.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// A colour painted at `opacity` over white.
QColor overWhite(const QColor &colour, double opacity) {
    // Blends one channel with white: a channel of 100 at opacity 0.5 gives 50 + 127.5 = 177.5,
    // rounded to 178. The painted images start out white, so this is the colour a translucent
    // slice should leave on them.
    const auto mix = [opacity](int channel) { return int(std::lround(channel * opacity + 255 * (1 - opacity))); };
    return QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

QImage whiteImage(int width, int height) {
    // A new QImage has uninitialised pixels, so the fill must come before painting; the tests
    // compare unpainted spots with white.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row and reads its columns with QFETCH, so column
// names and types must match in both.
class TestCommercialPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void profitabilityCountsOnlyReportingRows() {
        // B has no forecast and is left out of the money as well as the count. A and C agree
        // 100000 + 20000 + 80000 = 200000 against a forecast of 100000 + 70000 = 170000. The
        // profit is 30000, and 30000 / 200000 is a margin of 15 percent.
        const QList<PeriodCommercialRow> rows{cvrRow("A", 100000, 20000, 100000), cvrRow("B", 50000, 0, std::nullopt),
                                              cvrRow("C", 80000, 0, 70000)};
        const ProfitabilityFigures figures = profitabilityFigures(rows);
        QCOMPARE(figures.reporting, 2);
        // The row count still includes B, so the two counts together tell how many projects report
        // out of how many.
        QCOMPARE(figures.rows, 3);
        QCOMPARE(figures.agreedValue, 200000.0);
        QCOMPARE(figures.forecastCost, 170000.0);
        QCOMPARE(figures.forecastProfit, 30000.0);
        QCOMPARE(figures.forecastMargin, 15.0);
        QCOMPARE(reportingRows(rows).size(), 2);
    }

    void profitabilityOfAForecastEqualToTheAgreedValueIsZeroAndRed() {
        // The approved movement belongs to the agreed value: 90000 + 10000 equals the forecast of
        // 100000, so the profit is exactly 0. A break-even margin falls in the lowest band, below
        // 5.
        const ProfitabilityFigures figures = profitabilityFigures({cvrRow("A", 90000, 10000, 100000)});
        QCOMPARE(figures.forecastProfit, 0.0);
        QCOMPARE(marginText(figures.forecastMargin), QStringLiteral("0.0%"));
        QCOMPARE(marginTone(figures.forecastMargin), StatusTone::Danger);
        // Nothing agreed: no division, a margin of 0.
        QCOMPARE(profitabilityFigures({cvrRow("B", 0, 0, 5000)}).forecastMargin, 0.0);
    }

    // Text and tone are worked out separately from the same number. The bands include their lower
    // bound: 10 and above is Success, 5 up to 10 is Warning and anything below 5 is Danger.
    // Choosing the tone from the rounded text would move 9.99 and 4.99 up a band.
    void marginColourIsChosenOnTheUnroundedMargin_data() {
        QTest::addColumn<double>("margin");
        QTest::addColumn<QString>("text");
        QTest::addColumn<StatusTone>("tone");
        QTest::newRow("9.99 shows 10.0 but is amber") << 9.99 << "10.0%" << StatusTone::Warning;
        QTest::newRow("10 is green") << 10.0 << "10.0%" << StatusTone::Success;
        QTest::newRow("4.99 shows 5.0 but is red") << 4.99 << "5.0%" << StatusTone::Danger;
        QTest::newRow("5 is amber") << 5.0 << "5.0%" << StatusTone::Warning;
        QTest::newRow("negative") << -12.34 << "-12.3%" << StatusTone::Danger;
    }
    void marginColourIsChosenOnTheUnroundedMargin() {
        QFETCH(double, margin);
        QFETCH(QString, text);
        QFETCH(StatusTone, tone);
        QCOMPARE(marginText(margin), text);
        QCOMPARE(marginTone(margin), tone);
    }

    void aPeriodChangesNothingInProfitability() {
        // The rows below count calendar days, so the zone is set before they are built.
        dashboard_testing::useLondonTime();
        Project project = insightProject("Quarter", ProjectStatus::active);
        project.projectStartDate = QDate(2026, 1, 1);
        project.forecastHandoverDate = QDate(2026, 12, 31);
        // The agreed value is 120000 with nothing approved on top, and the forecast of 90000
        // leaves 30000, which is the margin of 25 percent expected at the end.
        CommercialStatementSummary summary = commercialSummaryOf(project, 120000, 0);
        summary.cvrForecastCost = 90000;
        const PeriodCommercialRow full = dashboard::periodCommercialRow(project, summary, std::nullopt);
        const PeriodCommercialRow quarter = dashboard::periodCommercialRow(
            project, summary, DashboardReportingPeriod{QDate(2026, 1, 1), QDate(2026, 3, 31)});
        // Shows that the period really scaled the row, as otherwise the equalities below would
        // prove nothing. January to March has 90 of the 365 days, so the contract comes to about
        // 29589.
        QVERIFY(quarter.periodSummary.contractSum < 40000);
        const ProfitabilityFigures a = profitabilityFigures({full});
        const ProfitabilityFigures b = profitabilityFigures({quarter});
        // Profitability reads the full summary of a row. Taking the period summary would shrink
        // the agreed value and the forecast alike and leave the margin unchanged, so the margin by
        // itself could not reveal the mistake.
        QCOMPARE(b.agreedValue, a.agreedValue);
        QCOMPARE(b.forecastCost, a.forecastCost);
        QCOMPARE(b.forecastMargin, 25.0);
    }

    void insightFigures_data() {
        QTest::addColumn<QList<Project>>("projects");
        QTest::addColumn<ContractsByName>("contracts");
        QTest::addColumn<QString>("statusSlices");
        QTest::addColumn<QString>("clientSlices");
        QTest::addColumn<int>("clients");
        QTest::addColumn<QString>("valueSlices");
        QTest::addColumn<double>("valueTotal");

        const auto P = [](const QString &name, ProjectStatus status, const QString &client = {}) {
            return insightProject(name, status, client);
        };
        using S = ProjectStatus;
        QTest::newRow("no projects") << QList<Project>{} << ContractsByName{} << ""
                                     << "" << 0 << "" << 0.0;
        // On-hold and completed projects count in the status and client rings, but their 5000 and
        // 7000 stay out of the authorised value, which covers live work.
        QTest::newRow("only on hold and completed")
            << QList<Project>{P("A", S::onHold, "X"), P("B", S::completed, "X")}
            << ContractsByName{{"A", 5000}, {"B", 7000}} << "On-Hold:1,Completed:1"
            << "X:2" << 1 << "" << 0.0;
        // The total is 100000 - 30000 = 70000, while the ring shows 100000, because a slice cannot
        // have a negative size. The planned project is listed second but its status slice comes
        // first: slices follow the status order, not the input order.
        QTest::newRow("negative live contract lowers the total without a slice")
            << QList<Project>{P("A", S::active, "X"), P("B", S::planned, "X")}
            << ContractsByName{{"A", 100000}, {"B", -30000}} << "Pre-start:1,Active:1"
            << "X:2" << 1 << "Active:100000" << 70000.0;
        QList<Project> six;
        // Delta stands before Cedar with the same count of 3, so the expected order shows that
        // ties are settled by name.
        const QList<std::pair<QString, int>> clients{{"Acme", 5},  {"Birch", 4}, {"Delta", 3},
                                                     {"Cedar", 3}, {"Echo", 1},  {"Fox", 1}};
        for (const auto &[client, count] : clients) {
            // The index keeps project names distinct: Acme0 to Acme4 for the client with 5
            // projects.
            for (int i = 0; i < count; ++i) {
                six << P(client + QString::number(i), S::active, client);
            }
        }
        // The list holds 5 + 4 + 3 + 3 + 1 + 1 = 17 projects. The four largest clients keep a
        // slice of their own, and Echo and Fox merge into "Other clients" with 2, while the client
        // count stays at 6. No contracts are given, so the value ring has no slice.
        QTest::newRow("six clients 5 4 3 3 1 1") << six << ContractsByName{} << "Active:17"
                                                 << "Acme:5,Birch:4,Cedar:3,Delta:3,Other clients:2" << 6 << "" << 0.0;
        // A missing client and a blank one fall into the same group. That group holds 2 projects,
        // more than the others, yet it sorts last, so it is the fifth group and becomes "Other
        // clients". It still counts as one of the 5 clients. The named ones tie at 1 and come out
        // by name, not in the input order D, C, B, A.
        QTest::newRow("four clients and two without")
            << QList<Project>{P("A", S::active, "D"), P("B", S::active, "C"), P("C", S::active, "B"),
                              P("D", S::active, "A"), P("E", S::active),      P("F", S::active, "  ")}
            << ContractsByName{} << "Active:6"
            << "A:1,B:1,C:1,D:1,Other clients:2" << 5 << "" << 0.0;
        // Client names are trimmed before grouping. The defects period counts as live work, so its
        // 20 joins the 10 of the active project in the total.
        QTest::newRow("names differing by spaces are one client")
            << QList<Project>{P("A", S::active, " Acme "), P("B", S::defectsPeriod, "Acme")}
            << ContractsByName{{"A", 10}, {"B", 20}} << "Active:1,Defects Period:1"
            << "Acme:2" << 1 << "Active:10,Defects Period:20" << 30.0;
        // A's 50000 stands for a contract already scaled to the period. The value is the sum of
        // the sums passed in, 50000 + 100000, while the status and client rings count whole
        // projects whatever the period.
        QTest::newRow("a halved period halves only the value")
            << QList<Project>{P("A", S::active, "X"), P("B", S::active, "Y")}
            << ContractsByName{{"A", 50000}, {"B", 100000}} << "Active:2"
            << "X:1,Y:1" << 2 << "Active:150000" << 150000.0;
    }
    void insightFigures() {
        QFETCH(QList<Project>, projects);
        // The alias is needed here: a bare QHash<QString, double> would be split at its comma into
        // two macro arguments.
        QFETCH(ContractsByName, contracts);
        QFETCH(QString, statusSlices);
        QFETCH(QString, clientSlices);
        QFETCH(int, clients);
        QFETCH(QString, valueSlices);
        QFETCH(double, valueTotal);
        CommercialPortfolioSummary period;
        // A project missing from the hash gets a contract of 0, the default of QHash::value. The
        // summaries are added in the order of the projects, one for each.
        for (const Project &project : std::as_const(projects)) {
            period.summaries << commercialSummaryOf(project, contracts.value(project.projectName));
        }
        const PortfolioInsightFigures figures = portfolioInsightFigures(projects, period);
        QCOMPARE(sliceText(figures.statusSegments), statusSlices);
        QCOMPARE(sliceText(figures.clientSegments), clientSlices);
        QCOMPARE(figures.clients.size(), clients);
        QCOMPARE(sliceText(figures.authorisedSegments), valueSlices);
        QCOMPARE(figures.authorisedTotal, valueTotal);
    }

    void clientGroupsOrderAndColours() {
        // Zed has 2 projects, Alpha 1 and three have no client. Zed's are given as b then a, so
        // the check on the first one shows that projects are sorted by name within a client.
        const QList<Project> projects{
            insightProject("b", ProjectStatus::active, "Zed"), insightProject("a", ProjectStatus::active, "Zed"),
            insightProject("c", ProjectStatus::active),        insightProject("d", ProjectStatus::active),
            insightProject("e", ProjectStatus::active),        insightProject("f", ProjectStatus::active, "Alpha")};
        const QList<ClientProjectBucket> buckets = projectsByClient(projects);
        // "No client recorded" stays last although it holds the most projects.
        QCOMPARE(buckets.size(), 3);
        QCOMPARE(buckets.at(0).client, QStringLiteral("Zed"));
        QCOMPARE(buckets.at(0).clientProjects.at(0).projectName, QStringLiteral("a"));
        QCOMPARE(buckets.at(2).client, QStringLiteral("No client recorded"));
        // Three groups fit without merging, so the group without a client keeps its own label here
        // instead of disappearing into "Other clients". Colours go by position in the ring, which
        // gives it the third one.
        const QList<DonutSegment> segments = clientChartSegments(projects);
        QCOMPARE(segments.size(), 3);
        QCOMPARE(segments.at(0).accent, DashboardAccent::firstClient);
        QCOMPARE(segments.at(2).label, QStringLiteral("No client recorded"));
        QCOMPARE(segments.at(2).accent, DashboardAccent::thirdClient);
        QCOMPARE(clientCount(1), QStringLiteral("1 client"));
        QCOMPARE(clientCount(0), QStringLiteral("0 clients"));
    }

    void snapshotFiguresAndImpacts_data() {
        QTest::addColumn<double>("contract");
        QTest::addColumn<double>("approved");
        QTest::addColumn<double>("pending");
        QTest::addColumn<QList<double>>("valuations");
        QTest::addColumn<int>("share");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("approvedImpact");
        QTest::addColumn<QString>("pendingImpact");
        QTest::addColumn<double>("invoicedFill"); // of the invoiced bar
        // With nothing to measure, the scale falls back to 1, so it can still serve as a divisor.
        // An impact on a base of 0 is reported as not set instead of as a percentage.
        QTest::newRow("nothing live") << 0.0 << 0.0 << 0.0 << QList<double>{} << 0 << 1.0 << "Impact not set"
                                      << "Impact not set" << 0.0;
        // The approved final is 100000 - 20000 = 80000. Invoiced 40000 is 50 percent of that, but
        // its bar fills 0.4 because the scale is the largest amount, the contract of 100000. The
        // pending 5000 is measured on the approved final: 5000 / 80000 = 6.25 percent.
        QTest::newRow("approved omission, pending addition")
            << 100000.0 << -20000.0 << 5000.0 << QList<double>{40000} << 50 << 100000.0 << "-20.00% impact"
            << "+6.25% impact" << 0.4;
        // 6000 + 5000 = 11000 is 1100 percent of the contract, and the share is capped at 999. The
        // invoiced amount is now the largest and sets the scale, so its bar is full.
        QTest::newRow("invoiced over 9.99 times")
            << 1000.0 << 0.0 << 0.0 << QList<double>{6000, 5000} << 999 << 11000.0 << "0.00% impact"
            << "0.00% impact" << 1.0;
        // A negative amount gives a share of 0, but its size still counts for the scale and the
        // bar: 2500 / 2500 fills it.
        QTest::newRow("negative invoiced")
            << 1000.0 << 0.0 << 0.0 << QList<double>{-2500} << 0 << 2500.0 << "0.00% impact"
            << "0.00% impact" << 1.0;
        // The omission cancels the contract, so the share is 0 and the pending impact has no base.
        // The approved impact is still measured on the contract, and 300 / 1000 fills 0.3 of the
        // bar.
        QTest::newRow("approved final of 0")
            << 1000.0 << -1000.0 << 200.0 << QList<double>{300} << 0 << 1000.0 << "-100.00% impact"
            << "Impact not set" << 0.3;
    }
    void snapshotFiguresAndImpacts() {
        QFETCH(double, contract);
        QFETCH(double, approved);
        QFETCH(double, pending);
        QFETCH(QList<double>, valuations);
        QFETCH(int, share);
        QFETCH(double, scale);
        QFETCH(QString, approvedImpact);
        QFETCH(QString, pendingImpact);
        QFETCH(double, invoicedFill);
        QList<CommercialStatementSummary> summaries;
        // Each valuation goes into a summary of its own, so the invoiced amount has to be a sum
        // over summaries.
        for (double valuation : valuations) {
            CommercialStatementSummary summary;
            summary.currentValuation = valuation;
            summaries << summary;
        }
        summaries << CommercialStatementSummary{}; // without a valuation: counts 0
        const SnapshotFigures figures = snapshotFigures(summaries, contract, approved, pending);
        QCOMPARE(figures.invoicedShare, share);
        QCOMPARE(figures.barScale, scale);
        // The two impacts have different bases: approved changes are measured on the contract,
        // pending ones on the contract with the approved changes included.
        QCOMPARE(impactText(approved, contract), approvedImpact);
        QCOMPARE(impactText(pending, figures.approvedFinal), pendingImpact);
        QCOMPARE(barFill(figures.netInvoiced, figures.barScale), invoicedFill);
    }

    void barFillIsEmptyWithoutAScale() {
        // A scale of 0 or less gives an empty bar and avoids the division. The last case has a
        // ratio of -5, which is taken by its size and capped at 1.
        QCOMPARE(barFill(500, 0), 0.0);
        QCOMPARE(barFill(500, -1), 0.0);
        QCOMPARE(barFill(-5000, 1000), 1.0);
    }

    void ringPaintsEachSliceAndLeavesTheGapAfterIt() {
        const QSizeF size(400, 400);
        const QList<DonutSegment> segments{{"One", 1, DashboardAccent::dueNow},
                                           {"Three", 3, DashboardAccent::secondClient}};
        QImage image = whiteImage(400, 400);
        {
            // The inner block destroys the painter, which ends the painting before pixels are read
            // from the image.
            QPainter painter(&image);
            dashboard::paintDonut(painter, size, segments, false);
        }
        const QList<dashboard::DonutArc> arcs = dashboard::donutArcs(segments, false);
        QCOMPARE(arcs.size(), 2);
        // The first slice is 1 of 4, a quarter turn, so the second starts at pi / 2. The gap is
        // cut from the end of a slice's sweep and does not shift the next start; otherwise the
        // starts would drift as slices are added.
        QCOMPARE(arcs.at(1).start, std::numbers::pi / 2);
        QCOMPARE(arcs.at(0).sweep, std::numbers::pi / 2 - dashboard::sliceGap);
        for (const dashboard::DonutArc &arc : arcs) {
            const QPoint middle = dashboard::donutPoint(size, arc.start + arc.sweep / 2).toPoint();
            QVERIFY2(colourNear(image.pixelColor(middle), overWhite(arc.color, dashboard::sliceOpacity)),
                     qPrintable(image.pixelColor(middle).name()));
            // Half a gap beyond the end of the sweep is the middle of the gap. For the second
            // slice this lies just before the full turn, so the gap between the last slice and the
            // first is checked too.
            const QPoint gap = dashboard::donutPoint(size, arc.start + arc.sweep + dashboard::sliceGap / 2).toPoint();
            QVERIFY2(colourNear(image.pixelColor(gap), Qt::white), qPrintable(image.pixelColor(gap).name()));
        }
        // Outside the ring and in its hole nothing is painted.
        QCOMPARE(image.pixelColor(200, 200), QColor(Qt::white));
        QCOMPARE(image.pixelColor(2, 2), QColor(Qt::white));
    }

    void emptyRingIsOneFaintGreySlice() {
        QImage image = whiteImage(200, 200);
        {
            QPainter painter(&image);
            dashboard::paintDonut(painter, QSizeF(200, 200), {}, true);
        }
        const QPoint bottom = dashboard::donutPoint(QSizeF(200, 200), std::numbers::pi).toPoint();
        // The tolerance is 10 instead of 24 because a faint tint lies close to white, and a wide
        // tolerance could accept a pixel that was not painted at all.
        QVERIFY(colourNear(image.pixelColor(bottom),
                           overWhite(dashboardAccentColour(DashboardAccent::noData), dashboard::emptyOpacity), 10));
        // Without the empty flag, an empty list gives no arcs; the grey slice depends on the flag
        // and not on the list alone.
        QVERIFY(dashboard::donutArcs({}, false).isEmpty());
        // The stroke is 15 percent of the side: 116 * 0.15 = 17.4.
        QCOMPARE(dashboard::donutStroke(QSizeF(116, 116)), 17.4);
    }

    void bridgeBarsRunBetweenTheirLevels() {
        const QSizeF size(300, 82);
        // The running levels are 100000 for the contract, 80000 after the approved omission and
        // 85000 after the pending addition.
        const dashboard::BridgeGeometry geometry = dashboard::bridgeGeometry(100000, -20000, 5000, size);
        QCOMPARE(geometry.bars.size(), 4);
        // Bar 2 is red and runs from the contract level down to the 80,000 level.
        QCOMPARE(geometry.bars.at(1).color, QColor::fromRgba(dashboardpalette::snapshotDecrease));
        // y grows downwards, so the higher level is the top edge. A decrease must still give a
        // rectangle with its top above its bottom, although the value runs from high to low.
        QCOMPARE(geometry.bars.at(1).rect.top(), geometry.y(100000, size));
        QCOMPARE(geometry.bars.at(1).rect.bottom(), geometry.y(80000, size));
        QCOMPARE(geometry.bars.at(2).color, QColor::fromRgba(dashboardpalette::snapshotPending));
        // 100000 is the highest level, so it sits right below the room kept at the top; the zero
        // line lies at 82 - 8 = 74.
        QCOMPARE(geometry.y(100000, size), dashboard::bridgeTopRoom);
        QCOMPARE(geometry.zeroY, size.height() - 8);
        QCOMPARE(geometry.bars.at(0).rect.center().x(), 33.0);
        // 300 * 0.105 = 31.5 is below the limit of 34, so here the bar width follows the chart
        // width.
        QCOMPARE(geometry.bars.at(3).rect.width(), std::min(34.0, 300 * 0.105));
        // The second connector lies on the level that bars 2 and 3 share, from the right edge of
        // one to the left edge of the other.
        QCOMPARE(geometry.connectors.at(1).y1(), geometry.y(80000, size));
        QCOMPARE(geometry.connectors.at(1).x1(), geometry.bars.at(1).rect.right());
        QCOMPARE(geometry.connectors.at(1).x2(), geometry.bars.at(2).rect.left());

        QImage image = whiteImage(300, 82);
        {
            QPainter painter(&image);
            dashboard::paintFinancialBridge(painter, size, 100000, -20000, 5000);
        }
        for (const dashboard::BridgeBar &bar : geometry.bars) {
            // The sample is taken at the centre, away from smoothed edges. The pending bar is
            // short, as 5000 of 100000 covers less than 4 of the 74 pixels above the zero line, so
            // a sample near its edge could miss it.
            const QRect inside = bar.rect.toAlignedRect().adjusted(4, 4, -4, -4);
            QVERIFY2(colourNear(image.pixelColor(inside.center()), bar.color), qPrintable(bar.color.name()));
            const QPoint beside(int(bar.rect.left()) - 3, int(bar.rect.center().y()));
            QVERIFY(!colourNear(image.pixelColor(beside), bar.color));
        }
        // Two pixels over the red bar its colour must be gone, which shows that the painted bar
        // stops at the contract level.
        const QPoint above(int(geometry.bars.at(1).rect.center().x()), int(geometry.bars.at(1).rect.top()) - 2);
        QVERIFY(!colourNear(image.pixelColor(above), QColor::fromRgba(dashboardpalette::snapshotDecrease)));
    }

    void flatBridgeKeepsMinimumBars() {
        const QSizeF size(300, 82);
        const dashboard::BridgeGeometry geometry = dashboard::bridgeGeometry(0, 0, 0, size);
        // With the three figures at 0 the levels span nothing, and a range of 1 keeps the scaling
        // from dividing by 0.
        QCOMPARE(geometry.range, 1.0);
        QCOMPARE(geometry.zeroY, dashboard::bridgeTopRoom);
        // The outer bars keep a height of at least 4 and the two movement bars at least 8, so that
        // a value of 0 remains visible. They hang down from the zero line, which is at the top
        // here because no level lies above it.
        const QList<double> heights{4, 8, 8, 4};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(geometry.bars.at(i).rect.top(), geometry.zeroY);
            QCOMPARE(geometry.bars.at(i).rect.height(), heights.at(i));
        }
    }

    void paintersRepaintOnlyOnChange() {
        DonutChartPainter ring;
        const QList<DonutSegment> slices{{"A", 2, DashboardAccent::firstClient}};
        // The setters return whether anything differs from the stored values, which tells a caller
        // whether to repaint. A changed flag counts even when the slices are the same.
        QVERIFY(ring.setSlices(slices, false));
        QVERIFY(!ring.setSlices(slices, false));
        QVERIFY(ring.setSlices(slices, true));
        FinancialBridgePainter bridge;
        // The bridge starts with its figures at 0, so setting three zeros first is no change. The
        // last call differs in the third figure alone and must still be noticed.
        QVERIFY(!bridge.setFigures(0, 0, 0));
        QVERIFY(bridge.setFigures(1, 0, 0));
        QVERIFY(!bridge.setFigures(1, 0, 0));
        QVERIFY(bridge.setFigures(1, 0, -1));
    }
};

} // namespace

// The class with Q_OBJECT is declared in a .cpp file, so the .moc include below has to bring in
// its meta-object code; without it the test would not link.
PELLORIN_TEST_MAIN(TestCommercialPanels)
#include "test_commercial_panels.moc"
