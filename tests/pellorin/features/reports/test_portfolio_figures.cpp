// The portfolio performance review's figures, by hand-worked cases over small fixtures: which
// tenders and projects fall in the period, the tender sets and rates, the planning basis and its
// phasing, the delivery totals, the monthly and grouped breakdowns, the record coverage and the
// written forms of money and rates.

#include "features/reports/domain/portfolio_figures.h"
#include "features/reports/domain/portfolio_texts.h"

#include "portfolio_fixtures.h"
#include "reports_test_types.h"

#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::reports;
using namespace pellorin::portfoliotesting;

namespace {

// One calendar month, so the figures have a single month row. The tests put dates on and just
// beyond its two ends.
const ReportPeriod march26{QDate(2026, 3, 1), QDate(2026, 3, 31)};

// Runs the whole computation on the given records. A test names what it is about and leaves the
// rest at the defaults: March 2026, no projects and the default planning targets.
PortfolioFigures figuresOf(const QList<PreconstructionTenderSummary> &tenders, const ReportPeriod &period = march26,
                           const QList<PortfolioProjectReportSummary> &projects = {},
                           const PlanningTargets &targets = {}) {
    return PortfolioFigures::compute(PortfolioPerformanceData{tenders, {}, projects}, period, targets);
}

// Keeps the order of the groups, so comparing the labels checks the sorting as well as the
// grouping.
QStringList labelsOf(const QList<TenderBreakdown> &groups) {
    QStringList labels;
    for (const TenderBreakdown &group : groups) {
        labels << group.key;
    }
    return labels;
}

} // namespace

// Fixtures take pounds, while most totals come out in whole pence: a tender of 2500 appears as
// 250000. The exceptions compared here are the annual requirement and the values of the unresolved
// tenders, which stay in pounds. Win rates are fractions such as 0.5, but margins are percentages
// such as 17.5.
class TestPortfolioFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // British Summer Time begins on 29 March 2026: local and UTC calendar days part there.
    void initTestCase() {
        // This runs before the first test, so local times made in the tests are London times
        // whatever the machine's own zone. tzset makes the C library read the changed variable.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void projectPeriod_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<QDate>>("start");
        QTest::addColumn<std::optional<QDate>>("handover");
        QTest::addColumn<bool>("inPeriod");
        const std::optional<QDate> none;
        const QDate april(2026, 4, 1);
        const QDate february(2026, 2, 27);
        QTest::newRow("active, starting after the end: out") << "Active" << std::optional(april) << none << false;
        // Same dates as the row above with a different status: a pre-start project is expected to
        // begin later, so a start after the period does not exclude it.
        QTest::newRow("pre-start, starting after the end: in") << "Pre-start" << std::optional(april) << none << true;
        QTest::newRow("active, handed over before the start: out")
            << "Active" << std::optional(QDate(2025, 6, 1)) << std::optional(february) << false;
        // The period includes its first day: a hand-over on 1 March is in, while the one on 27
        // February in the row above is out.
        QTest::newRow("active, handed over on the first day: in")
            << "Active" << none << std::optional(QDate(2026, 3, 1)) << true;
        QTest::newRow("on hold without dates: in") << "On-Hold" << none << none << true;
        QTest::newRow("completed by its hand-over inside")
            << "Completed" << std::optional(QDate(2025, 1, 1)) << std::optional(QDate(2026, 3, 31)) << true;
        // For a completed project the hand-over decides and the start is merely the fallback. Here
        // the start of 10 March is inside, but the hand-over of 27 February takes precedence and
        // leaves the project out.
        QTest::newRow("completed, hand-over before, start inside: by the hand-over, out")
            << "Completed" << std::optional(QDate(2026, 3, 10)) << std::optional(february) << false;
        QTest::newRow("completed by its start without a hand-over")
            << "Completed" << std::optional(QDate(2026, 3, 10)) << none << true;
        QTest::newRow("completed, handed over after the end: out")
            << "Completed" << none << std::optional(april) << false;
        // Without a date nothing says when the work was completed, so it is left out. The undated
        // on-hold project above is kept, since it is still current.
        QTest::newRow("completed without either date: never in") << "Completed" << none << none << false;
    }
    void projectPeriod() {
        QFETCH(QString, status);
        QFETCH(std::optional<QDate>, start);
        QFETCH(std::optional<QDate>, handover);
        QFETCH(bool, inPeriod);
        const PortfolioFigures f = figuresOf({}, march26, {projectOf(status, 1000, start, handover)});
        QCOMPARE(f.periodProjects.size(), inPeriod ? 1 : 0);
        // The project is approved at 1000 pounds, which is 100000 pence, and must add nothing to
        // the totals when it is out of the period.
        QCOMPARE(f.approvedFinalAccount, inPeriod ? 100000 : 0);
    }

    // Which dates put a tender in the period, and which month it then falls in.
    void tenderPeriod_data() {
        QTest::addColumn<std::optional<QDateTime>>("returnDate");
        QTest::addColumn<std::optional<QDateTime>>("submittedAt");
        QTest::addColumn<std::optional<QDateTime>>("outcomeAt");
        QTest::addColumn<bool>("inPeriod");
        QTest::addColumn<bool>("inAMonth");
        const std::optional<QDateTime> none;
        QTest::newRow("only an outcome inside: in, in that month")
            << none << none << std::optional(localAt(QDate(2026, 3, 20))) << true << true;
        // Two rules part here. A date inside the period, the outcome, brings the tender in, but
        // its month comes from the return date when there is one. That is February, which has no
        // row in a March report.
        QTest::newRow("returned before, outcome inside: in, in no month")
            << std::optional(localAt(QDate(2026, 2, 20))) << none << std::optional(localAt(QDate(2026, 3, 20))) << true
            << false;
        // The end day counts to its last second; the next row, one second later, is already out.
        QTest::newRow("returned at the last second")
            << std::optional(localAt(QDate(2026, 3, 31), 23, 59, 59)) << none << none << true << true;
        QTest::newRow("returned at the next midnight: out")
            << std::optional(localAt(QDate(2026, 4, 1), 0, 0)) << none << none << false << false;
        // The first instant of the start day is inside, and a submission date alone is enough to
        // give the tender a month.
        QTest::newRow("submitted inside, no other date")
            << none << std::optional(localAt(QDate(2026, 3, 1), 0, 0)) << none << true << true;
        QTest::newRow("undated: out") << none << none << none << false << false;
    }
    void tenderPeriod() {
        QFETCH(std::optional<QDateTime>, returnDate);
        QFETCH(std::optional<QDateTime>, submittedAt);
        QFETCH(std::optional<QDateTime>, outcomeAt);
        QFETCH(bool, inPeriod);
        QFETCH(bool, inAMonth);
        PreconstructionTenderSummary tender = tenderOf(2500, QStringLiteral("lost"), returnDate);
        tender.submittedAt = submittedAt;
        tender.outcomeAt = outcomeAt;
        const PortfolioFigures f = figuresOf({tender});
        QCOMPARE(f.periodTenders.size(), inPeriod ? 1 : 0);
        QCOMPARE(f.tenderValue, inPeriod ? 250000 : 0);
        QCOMPARE(f.lostOutcome.count, inPeriod ? 1 : 0);
        // The row for March exists whether or not a tender falls in it.
        QCOMPARE(f.months.size(), 1);
        QCOMPARE(f.months.first().activity, inAMonth ? 1 : 0);
        // A month inside the period with no tender has an actual of 0. An absent actual is kept
        // for months after the period.
        QCOMPARE(f.phasing.first().actual, std::optional<qint64>(inAMonth ? 250000 : 0));
    }

    // A month is read from the time as stored: a return at 23:30 UTC on 31 March is 00:30 on 1 April
    // in London, inside an April period, yet its month is March.
    void monthIsReadAsStored() {
        // The period is tested by the London date, 1 April, but the month is taken from the UTC
        // date, 31 March. So the tender is counted in the period and missing from its one month
        // row.
        const QDateTime utc(QDate(2026, 3, 31), QTime(23, 30), Qt::UTC);
        const PortfolioFigures f =
            figuresOf({tenderOf(100, QStringLiteral("submitted"), utc)}, {QDate(2026, 4, 1), QDate(2026, 4, 30)});
        QCOMPARE(f.periodTenders.size(), 1);
        QCOMPARE(f.months.size(), 1);
        QCOMPARE(f.months.first().activity, 0);
    }

    void wonWithoutProject_data() {
        QTest::addColumn<std::optional<QString>>("wonProjectId");
        QTest::addColumn<bool>("submitted");
        QTest::newRow("no project id: also submitted") << std::optional<QString>() << true;
        // A project id of spaces counts as no id, so it is trimmed before the test for empty.
        QTest::newRow("blank project id: also submitted") << std::optional<QString>(QStringLiteral("  ")) << true;
        QTest::newRow("project id set: won only") << std::optional<QString>(QStringLiteral("p1")) << false;
    }
    void wonWithoutProject() {
        QFETCH(std::optional<QString>, wonProjectId);
        QFETCH(bool, submitted);
        PreconstructionTenderSummary won = tenderOf(400, QStringLiteral("won"), localAt(QDate(2026, 3, 5)));
        won.wonProjectId = wonProjectId;
        const PortfolioFigures f = figuresOf({won, tenderOf(100, QStringLiteral("lost"), localAt(QDate(2026, 3, 6)))});
        // The won tender of 400 pounds is secured with or without a project id. Against the lost
        // one of 100 it gives 1 of 2 by count and 400 / 500 = 0.8 by value.
        QCOMPARE(f.securedValue, 40000);
        QCOMPARE(f.countWinRate, 0.5);
        QCOMPARE(f.valueWinRate, 0.8);
        // Until a project is linked, a won tender also stays in the submitted stage and among
        // those awaiting an outcome. It still does not count as live, as the last line of this
        // test checks.
        QCOMPARE(f.submittedStage.count, submitted ? 1 : 0);
        QCOMPARE(f.awaitingOutcome.value, submitted ? 40000 : 0);
        QCOMPARE(f.tenderingStage.count, 0);
        QCOMPARE(f.liveCount, 0);
    }

    void nothingDecided() {
        const PortfolioFigures f = figuresOf({tenderOf(700, QStringLiteral("open"), localAt(QDate(2026, 3, 9)))});
        // With no decided tender the win rates are 0.0 rather than the result of dividing by zero.
        // The on-time rate differs: it is absent when there is nothing to measure.
        QCOMPARE(f.countWinRate, 0.0);
        QCOMPARE(f.valueWinRate, 0.0);
        QCOMPARE(portfolio_texts::percent(f.countWinRate), QStringLiteral("0.0%"));
        QVERIFY(!f.onTimeRate);
        QVERIFY(f.needsOutcomes());
        // The target is the turnover divided by the value win rate, so without a win there is none
        // to derive. It reads 0 and the variance is left absent, as a variance against 0 would
        // look like a surplus.
        QCOMPARE(f.periodTenderTarget, 0);
        QCOMPARE(f.phasing.first().target, 0);
        QVERIFY(!f.phasing.first().variance);
        QCOMPARE(f.tenderingStage.count, 1);
        QCOMPARE(f.liveValue, 70000);
    }

    // The return day ends at 23:59:59 local time; 10 June is in summer time, an hour ahead of UTC.
    void onTime_data() {
        QTest::addColumn<std::optional<QDateTime>>("submittedAt");
        QTest::addColumn<std::optional<double>>("rate");
        // A tender without a submission date gives no rate at all, which is different from a rate
        // of 0.0 for a late one.
        QTest::newRow("no dated tender") << std::optional<QDateTime>() << std::optional<double>();
        QTest::newRow("at 23:59:59 local on the return day")
            << std::optional(localAt(QDate(2026, 6, 10), 23, 59, 59)) << std::optional<double>(1.0);
        // London is an hour ahead in June, so 22:59:59 UTC is the same instant as 23:59:59 local.
        // Instants are compared, not clock readings.
        QTest::newRow("as UTC, the same local instant")
            << std::optional(QDateTime(QDate(2026, 6, 10), QTime(22, 59, 59), Qt::UTC)) << std::optional<double>(1.0);
        QTest::newRow("at midnight the next day")
            << std::optional(localAt(QDate(2026, 6, 11), 0, 0)) << std::optional<double>(0.0);
    }
    void onTime() {
        QFETCH(std::optional<QDateTime>, submittedAt);
        QFETCH(std::optional<double>, rate);
        // The return is due at 09:00, yet a submission at 23:59:59 that day is on time: the day of
        // the return counts, not its hour.
        PreconstructionTenderSummary tender =
            tenderOf(100, QStringLiteral("submitted"), localAt(QDate(2026, 6, 10), 9));
        tender.submittedAt = submittedAt;
        const ReportPeriod june{QDate(2026, 6, 1), QDate(2026, 6, 30)};
        const PortfolioFigures f = figuresOf({tender}, june);
        QCOMPARE(f.onTimeRate, rate);
        QCOMPARE(f.months.first().onTimeRate, rate);
    }

    void weightedMargin_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QList<double>>("margins"); // -1: none recorded
        QTest::addColumn<std::optional<double>>("weighted");
        QTest::newRow("none recorded") << QList<double>{100, 200} << QList<double>{-1, -1} << std::optional<double>();
        // A margin is recorded here, but its tender is worth 0, so the weights sum to 0 and no
        // average can be formed.
        QTest::newRow("recorded values sum to 0")
            << QList<double>{0, 500} << QList<double>{12, -1} << std::optional<double>();
        // (100 × 10 + 300 × 20) / 400 = 17.5. The 900 without a margin must stay out of the
        // divisor too; with it the result would be 7000 / 1300, about 5.4.
        QTest::newRow("weighted by value, unrecorded left out")
            << QList<double>{100, 300, 900} << QList<double>{10, 20, -1} << std::optional<double>(17.5);
    }
    void weightedMargin() {
        QFETCH(QList<double>, values);
        QFETCH(QList<double>, margins);
        QFETCH(std::optional<double>, weighted);
        QList<PreconstructionTenderSummary> tenders;
        for (qsizetype i = 0; i < values.size(); ++i) {
            tenders << tenderOf(values.at(i), QStringLiteral("won"), localAt(QDate(2026, 3, 2)));
            // For -1 the margin is left unset, since a stored 0 would count as a recorded margin
            // and pull the average down.
            if (margins.at(i) >= 0) {
                tenders.last().tenderMargin = margins.at(i);
            }
        }
        QCOMPARE(figuresOf(tenders).weightedTenderMargin, weighted);
    }

    // Follow-ups are overdue before the end day begins; only unresolved tenders count, and a
    // missing probability weighs nothing.
    void pipeline() {
        auto openWith = [](double value, std::optional<QDateTime> followUp, std::optional<int> probability) {
            PreconstructionTenderSummary tender = tenderOf(value, QStringLiteral("open"), localAt(QDate(2026, 3, 3)));
            tender.nextFollowUpAt = followUp;
            tender.masterProgrammeProbability = probability;
            return tender;
        };
        // The lost tender has the largest value, an old follow-up and a probability of 100, so it
        // would show in each of the figures below if resolved tenders were not left out.
        PreconstructionTenderSummary lost = tenderOf(5000, QStringLiteral("lost"), localAt(QDate(2026, 3, 3)));
        lost.nextFollowUpAt = localAt(QDate(2026, 1, 1));
        lost.masterProgrammeProbability = 100;
        const PortfolioFigures f = figuresOf({
            openWith(1000, localAt(QDate(2026, 3, 30), 23, 59, 59), 50),
            openWith(2000, localAt(QDate(2026, 3, 31), 0, 0), std::nullopt),
            openWith(3000, std::nullopt, 10),
            lost,
        });
        QCOMPARE(f.liveCount, 3);
        QCOMPARE(f.liveValue, 600000);
        // The end day is 31 March. A follow-up one second before it begins is overdue, one at its
        // midnight is not, and a tender without a follow-up is not counted.
        QCOMPARE(f.overdueFollowUps, 1);
        QCOMPARE(f.weightedForecast, 80000); // 500 + 0 + 300 pounds
        // The unresolved tenders are listed by value, largest first. The lost one of 5000 would
        // lead the list if it were included.
        QCOMPARE(f.unresolvedByValue.first().value, 3000.0);
    }

    void planningBasis_data() {
        QTest::addColumn<ReportPeriod>("period");
        QTest::addColumn<int>("months");
        QTest::addColumn<int>("weight");
        QTest::addColumn<int>("outside"); // phasing rows past the end's month
        // The first phasing weight belongs to the period's start month, whichever that is, so
        // March takes the 7. The other eleven rows lie after the period.
        QTest::newRow("one month") << march26 << 1 << 7 << 11;
        // Months touched in part count as whole ones: November to February is 4 months with the
        // weights 7 + 7 + 9 + 8 = 31, leaving 8 rows outside.
        QTest::newRow("20 November to 5 February")
            << ReportPeriod{QDate(2025, 11, 20), QDate(2026, 2, 5)} << 4 << 31 << 8;
        // The planning basis covers one year at most, so fourteen months are held to 12 and to the
        // full weight of 100.
        QTest::newRow("fourteen months") << ReportPeriod{QDate(2025, 1, 1), QDate(2026, 2, 28)} << 12 << 100 << 0;
    }
    void planningBasis() {
        QFETCH(ReportPeriod, period);
        QFETCH(int, months);
        QFETCH(int, weight);
        QFETCH(int, outside);
        // Won 250 of 1,000 decided: V = 0.25, R = 26m / 0.25 = 104m.
        const QDateTime inside = localAt(period.start);
        const PortfolioFigures f = figuresOf(
            {tenderOf(250, QStringLiteral("won"), inside), tenderOf(750, QStringLiteral("lost"), inside)}, period);
        QCOMPARE(f.periodMonths, months);
        QCOMPARE(f.periodWeight, weight);
        QCOMPARE(f.grossProfitTarget, qint64(494'000'000)); // 19% of 26m
        QCOMPARE(f.annualRequirement, 104'000'000.0);
        // The requirement is in pounds and the weight in percent, so their plain product is
        // already pence: 104,000,000 × 7 / 100 pounds is 728,000,000 pence. The cast to qint64 is
        // needed because with a weight of 31 the product is 3,224,000,000, beyond a 32-bit int.
        QCOMPARE(f.periodTenderTarget, qint64(104'000'000) * weight);
        // The 100000 pence are the won 250 and the lost 750 together: the target is for tendered
        // value, not for won value. The variance is actual minus target, so a shortfall is
        // negative.
        QCOMPARE(f.periodVariance, 100000 - qint64(104'000'000) * weight);
        QCOMPARE(f.phasing.size(), 12);
        QCOMPARE(f.phasing.at(0).month, QDate(period.start.year(), period.start.month(), 1));
        QCOMPARE(f.phasing.at(0).actual, std::optional<qint64>(100000));
        QCOMPARE(f.phasing.at(0).variance, std::optional<qint64>(100000 - qint64(104'000'000) * 7));
        int past = 0;
        for (const PhasingRow &row : f.phasing) {
            // A row without an actual lies after the end month. A month inside the period without
            // tenders would hold 0 and not be counted here.
            past += row.actual ? 0 : 1;
            QCOMPARE(row.variance.has_value(), row.actual.has_value());
        }
        QCOMPARE(past, outside);
        // The rows run on for twelve months from the start month, past the period's end if need be
        // and stopping before it in the fourteen-month case.
        QCOMPARE(f.phasing.at(11).month, f.phasing.at(0).month.addMonths(11));
    }

    void needsOutcomesText() {
        const PortfolioFigures f = figuresOf({});
        QVERIFY(f.needsOutcomes());
        QCOMPARE(f.annualRequirement, 0.0);
        // With no tenders at all the first month still reports an actual of 0, but it has no
        // variance because no target could be worked out.
        QCOMPARE(f.phasing.at(0).actual, std::optional<qint64>(0));
        QVERIFY(!f.phasing.at(0).variance);
    }

    void delivery_data() {
        QTest::addColumn<QList<double>>("approved");
        QTest::addColumn<qint64>("approvedTotal");
        QTest::addColumn<std::optional<double>>("margin");
        // A forecast profit of 200 is present, but with nothing approved to divide it by, the
        // margin is absent rather than 0.
        QTest::newRow("no approved total: not available")
            << QList<double>{0, 0} << qint64(0) << std::optional<double>();
        // 200 of profit over 1000 + 3000 approved is 5 percent, given as 5.0 and not as the
        // fraction 0.05.
        QTest::newRow("profit over approved")
            << QList<double>{1000, 3000} << qint64(400000) << std::optional<double>(5.0);
    }
    void delivery() {
        QFETCH(QList<double>, approved);
        QFETCH(qint64, approvedTotal);
        QFETCH(std::optional<double>, margin);
        PortfolioProjectReportSummary first = projectOf(QStringLiteral("Active"), approved.at(0));
        // A third of a penny tests the conversion: 333.333 pounds become 33333 whole pence.
        first.valuedAmount = 333.333;
        first.forecastProfit = 200;
        first.hasFinancialStatement = true;
        PortfolioProjectReportSummary second = projectOf(QStringLiteral("Defects Period"), approved.at(1));
        const PortfolioFigures f = figuresOf({}, march26, {first, second});
        QCOMPARE(f.approvedFinalAccount, approvedTotal);
        QCOMPARE(f.valuedOrInvoiced, 33333);
        QCOMPARE(f.forecastProfit, 20000);
        QCOMPARE(f.forecastMargin, margin);
        // The status "Defects Period" is counted under the shorter label "Defects", so statuses
        // and stage labels are not the same texts.
        QCOMPARE(f.projectStages.at(2).label, QStringLiteral("Defects"));
        QCOMPARE(f.projectStages.at(2).count, 1);
        QCOMPARE(f.projectStages.at(1).count, 1);
    }

    void monthlyRows_data() {
        QTest::addColumn<ReportPeriod>("period");
        QTest::addColumn<int>("rows");
        // The month rows cover the whole period, 24 here, unlike the phasing, which stays at 12
        // rows whatever the length.
        QTest::newRow("two calendar years") << ReportPeriod{QDate(2025, 1, 1), QDate(2026, 12, 31)} << 24;
        // Exactly two years from mid-month touch January three times, in 2025, 2026 and 2027, so
        // there are 25 rows, the first and last of them part months.
        QTest::newRow("two years from mid-month") << ReportPeriod{QDate(2025, 1, 15), QDate(2027, 1, 15)} << 25;
        QTest::newRow("one day") << ReportPeriod{QDate(2026, 3, 4), QDate(2026, 3, 4)} << 1;
    }
    void monthlyRows() {
        QFETCH(ReportPeriod, period);
        QFETCH(int, rows);
        const PortfolioFigures f = figuresOf({}, period);
        QCOMPARE(f.months.size(), rows);
        QCOMPARE(f.months.first().month, QDate(period.start.year(), period.start.month(), 1));
        QCOMPARE(f.months.last().month, QDate(period.end.year(), period.end.month(), 1));
        QCOMPARE(f.phasing.size(), 12);
    }

    // The four tenders mix padded, blank and missing names, to check that grouping works on the
    // trimmed text and that nameless tenders are gathered rather than dropped.
    void breakdowns() {
        auto tender = [](double value, const QString &status, const QString &client, std::optional<QString> estimator) {
            PreconstructionTenderSummary t = tenderOf(value, status, localAt(QDate(2026, 3, 12)));
            t.client = client;
            t.estimator = estimator;
            return t;
        };
        const PortfolioFigures f = figuresOf({
            tender(100, QStringLiteral("won"), QStringLiteral(" Acme "), QStringLiteral("Ann")),
            tender(50, QStringLiteral("lost"), QStringLiteral("  "), std::nullopt),
            tender(300, QStringLiteral("lost"), QStringLiteral("Acme"), QStringLiteral(" ")),
            tender(200, QStringLiteral("open"), QStringLiteral("Brook"), QStringLiteral("Ann")),
        });
        // Groups run from the largest total value down: Acme 400, with " Acme " and "Acme" merged,
        // then Brook 200 and the blank client 50.
        QCOMPARE(labelsOf(f.clients), (QStringList{"Acme", "Brook", "Unclassified"}));
        // A missing and a blank estimator fall into one group of 50 + 300 = 350, ahead of Ann with
        // 100 + 200 = 300. The name for the nameless differs between estimators and clients.
        QCOMPARE(labelsOf(f.estimators), (QStringList{"Unallocated", "Ann"}));
        const TenderBreakdown &acme = f.clients.first();
        QCOMPARE(acme.opportunities, 2);
        QCOMPARE(acme.totalValue, 40000);
        QCOMPARE(acme.securedValue, 10000);
        // Acme has won 100 and lost 300: 1 of 2 by count, 100 / 400 = 0.25 by value.
        QCOMPARE(acme.countWinRate(), 0.5);
        QCOMPARE(acme.valueWinRate(), 0.25);
        // Brook has one open tender and nothing decided, so its rate is 0.0, not a division by
        // zero.
        QCOMPARE(f.clients.at(1).countWinRate(), 0.0);
        QCOMPARE(labelsOf(f.workstreams), QStringList{"Unclassified"});
    }

    void coverage() {
        PreconstructionTenderSummary full = tenderOf(100, QStringLiteral("open"), localAt(QDate(2026, 3, 2)));
        // A margin of 0 is a recorded margin, so coverage has to ask whether a value is present,
        // not whether it is above 0.
        full.tenderMargin = 0;
        full.estimator = QStringLiteral("Ann");
        full.client = QStringLiteral("Acme");
        full.workstream = QStringLiteral("Education");
        full.region = QStringLiteral("North");
        PreconstructionTenderSummary bare = tenderOf(0, QStringLiteral("open"));
        // The second tender has no return date; the submission date brings it into the period.
        // Without it the tender would drop out and the totals of 2 below would be 1.
        bare.submittedAt = localAt(QDate(2026, 3, 2));
        // An estimator of spaces counts as not recorded, the same as the empty client below.
        bare.estimator = QStringLiteral("  ");
        bare.client = QString();
        PortfolioProjectReportSummary costed = projectOf(QStringLiteral("Active"), 10);
        costed.hasFinancialStatement = true;
        costed.forecastCost = 5;
        const PortfolioFigures f = figuresOf({full, bare}, march26, {costed, projectOf(QStringLiteral("Active"), 1)});
        QCOMPARE(f.coverage.size(), 10);
        // In each row but the last, one of the two records has the detail. Neither project sets a
        // valuation, so the last count is 0. The order of the rows is part of what is tested.
        const QList<int> counts{1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
        for (qsizetype i = 0; i < f.coverage.size(); ++i) {
            QCOMPARE(f.coverage.at(i).count, counts.at(i));
            QCOMPARE(f.coverage.at(i).total, 2);
        }
        QCOMPARE(f.coverage.first().label, QStringLiteral("Tender margins recorded"));
        QCOMPARE(f.coverage.last().label, QStringLiteral("Valuation position"));
        // A default figure has a total of 0 and must give a share of 0.0 instead of dividing by
        // it.
        QCOMPARE(CoverageFigure().share(), 0.0);
    }

    void money_data() {
        QTest::addColumn<double>("pounds");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("signedMoney");
        const QString minus(QChar(0x2212));
        // Zero takes a plus sign in the signed form.
        QTest::newRow("zero") << 0.0 << "£0"
                              << "+£0";
        QTest::newRow("below a million") << 950000.0 << "£950,000"
                                         << "+£950,000";
        QTest::newRow("999,999.4 rounds without decimals") << 999999.4 << "£999,999"
                                                           << "+£999,999";
        // Decimals are chosen by the amount before rounding. 999,999.6 is below a million and so
        // gets none, even though it then rounds to £1,000,000; an exact million in the next row is
        // written with two.
        QTest::newRow("999,999.6 rounds up, still without") << 999999.6 << "£1,000,000"
                                                            << "+£1,000,000";
        QTest::newRow("a million takes decimals") << 1000000.0 << "£1,000,000.00"
                                                  << "+£1,000,000.00";
        QTest::newRow("26 million") << 26000000.0 << "£26,000,000.00"
                                    << "+£26,000,000.00";
        // The plain form uses the keyboard hyphen, the signed form the true minus sign U+2212, so
        // the two texts differ for the same amount.
        QTest::newRow("negative") << -1500.0 << "-£1,500" << minus + "£1,500";
        // The plain form drops the sign once the amount rounds to 0, while the signed form takes
        // it from the unrounded amount and keeps the minus.
        QTest::newRow("a negative that rounds to nothing") << -0.4 << "£0" << minus + "£0";
    }
    void money() {
        QFETCH(double, pounds);
        QFETCH(QString, money);
        QFETCH(QString, signedMoney);
        QCOMPARE(portfolio_texts::money(pounds), money);
        QCOMPARE(portfolio_texts::signedMoney(pounds), signedMoney);
        // The same amount given in pence must read the same. The product is rounded before the
        // cast, since a plain cast cuts off the fraction and could lose a penny when the
        // floating-point result falls just short.
        QCOMPARE(portfolio_texts::moneyOfPence(qint64(std::llround(pounds * 100))), money);
    }

    void texts() {
        // A missing rate is written as an en dash, which keeps it apart from a real 0.0%.
        QCOMPARE(portfolio_texts::percent(std::nullopt), QString(QChar(0x2013)));
        QCOMPARE(portfolio_texts::percent(0.5), QStringLiteral("50.0%"));
        QCOMPARE(portfolio_texts::percent(0.12345), QStringLiteral("12.3%"));
        QCOMPARE(portfolio_texts::reportStatusLabel("approved_to_contact"), QStringLiteral("Approved To Contact"));
        // Underscores separate words, and empty parts at the ends or between doubled underscores
        // vanish. Only the first letter of a word is raised; the capital inside "noBid" stays.
        QCOMPARE(portfolio_texts::reportStatusLabel("_bid__noBid_"), QStringLiteral("Bid NoBid"));
        QCOMPARE(portfolio_texts::reportStatusLabel(""), QString());
        QCOMPARE(portfolio_texts::monthSpan(QDate(2026, 3, 1), QDate(2026, 3, 31)), 1);
        // Both end months are counted and the days are ignored: November, December, January and
        // February make 4.
        QCOMPARE(portfolio_texts::monthSpan(QDate(2025, 11, 20), QDate(2026, 2, 5)), 4);
        // Reversed dates are not held at 0: March minus May plus 1 gives -1, so a caller has to
        // expect a negative span.
        QCOMPARE(portfolio_texts::monthSpan(QDate(2026, 5, 1), QDate(2026, 3, 1)), -1);
    }
};

PELLORIN_TEST_GUILESS_MAIN(TestPortfolioFigures)
#include "test_portfolio_figures.moc"
