// The commercial portfolio summary, its scaling to a reporting period and the period rows, counted
// in calendar days in the United Kingdom's zone (clock changes included).

#include "dashboard_fixtures.h"
#include "features/dashboard/domain/commercial_portfolio.h"
#include "features/dashboard/domain/reporting_period_rows.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// The project record carries a contract value of 100000, which the portfolio tests find in their
// totals. The period tests pass periodSummary beside the project, with 365000, so the two sources
// of a contract sum can be told apart.
Project periodProject(const QString &id, std::optional<QDate> start, std::optional<QDate> proposed,
                      std::optional<QDate> forecast = std::nullopt) {
    Project project;
    project.id = id;
    project.projectName = QStringLiteral("Project ") + id;
    project.status = ProjectStatus::active;
    project.contractValue = 100000;
    project.projectStartDate = start;
    project.proposedHandoverDate = proposed;
    project.forecastHandoverDate = forecast;
    return project;
}

// A summary with round figures in every scaled field.
CommercialStatementSummary periodSummary(double contract = 365000) {
    // The default contract makes 1000 for each day of a 365-day year, so 31 live days give 31000.
    // The other amounts all differ, so a field scaled from the wrong source would show up.
    CommercialStatementSummary summary;
    summary.projectId = QStringLiteral("p-1");
    summary.projectName = QStringLiteral("Quay Street");
    summary.contractSum = contract;
    summary.provisionalSumOmits = 100;
    summary.provisionalSumAdds = 200;
    summary.variationOmits = 300;
    summary.variationAdds = 400;
    summary.approvedMovement = 500;
    summary.pendingMovement = 600;
    summary.hasStatement = true;
    summary.cvrForecastCost = 8000;
    summary.cvrSections = {CommercialCvrSectionSummary{"labour", "Labour", 100, 200, 300}};
    return summary;
}

// Both end dates belong to the period, which makes 31 days.
DashboardReportingPeriod march2026() { return DashboardReportingPeriod{QDate(2026, 3, 1), QDate(2026, 3, 31)}; }

class TestCommercialPeriod : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test and its data function, so the zone is already
    // set when the rows below build their times with londonTime.
    void initTestCase() { useLondonTime(); }

    void portfolioReadsEachDocumentSoundly_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasStatement");
        // An empty object already counts as a statement: the kind of document decides, not what it
        // contains.
        QTest::newRow("object") << "{}" << true;
        // This is valid JSON, as is the plain number below, but neither is an object, so both are
        // treated like text that cannot be parsed.
        QTest::newRow("array") << "[1, 2]" << false;
        QTest::newRow("malformed") << "{\"financial_statements\": [" << false;
        QTest::newRow("blank") << "  \n " << false;
        QTest::newRow("number") << "12" << false;
    }
    void portfolioReadsEachDocumentSoundly() {
        QFETCH(QString, text);
        QFETCH(bool, hasStatement);
        const QList<Project> projects{periodProject("a", {}, {}), periodProject("b", {}, {})};
        // Both projects get the same text. An unreadable document must not drop a project or
        // change the order, as the summaries are looked up by position below.
        const CommercialPortfolioSummary portfolio =
            dashboard::portfolioFromDocuments(projects, {{"a", text}, {"b", text}});
        QCOMPARE(portfolio.summaries.size(), 2);
        QCOMPARE(portfolio.summaries.at(0).projectId, QStringLiteral("a"));
        QCOMPARE(portfolio.summaries.at(1).projectId, QStringLiteral("b"));
        QCOMPARE(portfolio.hasStatements(), hasStatement);
        QCOMPARE(portfolio.summaries.at(1).hasStatement, hasStatement);
        if (!hasStatement) {
            // Unreadable documents leave the figures of the project records in the totals.
            QCOMPARE(portfolio.contractSum(), 200000.0);
        }
    }

    void portfolioTotalsAndBlankSummary() {
        // Without projects the totals are 0 and nothing has a statement, so callers need no
        // special case for an empty portfolio.
        const CommercialPortfolioSummary empty = dashboard::portfolioFromDocuments({}, {});
        QVERIFY(empty.summaries.isEmpty());
        QVERIFY(!empty.hasStatements());
        QCOMPARE(empty.contractSum(), 0.0);
        QCOMPARE(empty.approvedMovement(), 0.0);
        QCOMPARE(empty.pendingMovement(), 0.0);

        const QList<Project> projects{periodProject("a", {}, {}), periodProject("b", {}, {}),
                                      periodProject("c", {}, {})};
        // Documents are matched by project id, not by position: the only one belongs to b, the
        // second project. One statement is enough for hasStatements to be true for the whole
        // portfolio.
        const CommercialPortfolioSummary portfolio = dashboard::portfolioFromDocuments(projects, {{"b", "{}"}});
        QVERIFY(portfolio.hasStatements());
        QVERIFY(!portfolio.summaries.at(0).hasStatement);
        QVERIFY(portfolio.summaries.at(1).hasStatement);
        QVERIFY(!portfolio.summaries.at(2).hasStatement);

        // The blank summary still has one entry per project, in the same order, with the contract
        // values of the records: 3 * 100000. What it lacks are the statements.
        const CommercialPortfolioSummary blank = dashboard::blankCommercialSummary(projects);
        QCOMPARE(blank.summaries.size(), 3);
        QVERIFY(!blank.hasStatements());
        QCOMPARE(blank.contractSum(), 300000.0);
        QCOMPARE(blank.summaries.at(2).projectId, QStringLiteral("c"));
    }

    void scalingValuations_data() {
        QTest::addColumn<std::optional<DashboardReportingPeriod>>("period");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QList<CommercialValuationEntrySummary>>("entries");
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<std::optional<double>>("valuation");
        QTest::addColumn<int>("entriesKept");
        const std::optional<DashboardReportingPeriod> march = march2026();
        // One entry inside March, one after it and one without a date, with amounts that show in
        // the sum which of them were counted.
        const QList<CommercialValuationEntrySummary> mixed{
            {londonTime(2026, 3, 15), 1000}, {londonTime(2026, 4, 2), 700}, {std::nullopt, 10000}};
        // The March entry counts in full because its date already places it in the period; the
        // factor applies to the undated one: 1000 + 10000 * 0.5 = 6000. Scaling the dated entry as
        // well would give 5500.
        QTest::newRow("half: inside in full, outside dropped, undated halved")
            << march << 0.5 << mixed << std::optional<double>() << std::optional<double>(6000) << 1;
        // With no period, 1000 + 700 + 10000 = 11700. The undated amount is part of the valuation
        // although its entry is dropped, so summing the kept entries gives 1700 and not the
        // valuation.
        QTest::newRow("no period: every entry in full, undated leave the list")
            << std::optional<DashboardReportingPeriod>() << 1.0 << mixed << std::optional<double>()
            << std::optional<double>(11700) << 2;
        // The stored valuation is used when there are no entries to add up, and it has no date to
        // test, so it takes the factor: 40000 * 0.5.
        QTest::newRow("no entries: the stored valuation scaled")
            << march << 0.5 << QList<CommercialValuationEntrySummary>() << std::optional<double>(40000)
            << std::optional<double>(20000) << 0;
        // A missing valuation must stay missing and not turn into 0, which would read as a real
        // valuation of nothing.
        QTest::newRow("no entries and none stored stays none")
            << march << 0.5 << QList<CommercialValuationEntrySummary>() << std::optional<double>()
            << std::optional<double>() << 0;
        // The amounts 10, 20, 40 and 80 have a different sum for each combination, so 30 can only
        // mean the first two. The stored 99 is ignored because entries exist. Summer time starts
        // on 29 March 2026, so midnight on 1 April in London is still 31 March in UTC; comparing
        // UTC dates would wrongly count the 80.
        QTest::newRow("first and last day count whatever the time of day")
            << march << 0.25
            << QList<CommercialValuationEntrySummary>{{londonTime(2026, 3, 1, 0, 0), 10},
                                                      {londonTime(2026, 3, 31, 23, 59), 20},
                                                      {londonTime(2026, 2, 28, 23, 59), 40},
                                                      {londonTime(2026, 4, 1, 0, 0), 80}}
            << std::optional<double>(99) << std::optional<double>(30) << 2;
    }
    void scalingValuations() {
        QFETCH(std::optional<DashboardReportingPeriod>, period);
        QFETCH(double, factor);
        QFETCH(QList<CommercialValuationEntrySummary>, entries);
        QFETCH(std::optional<double>, stored);
        QFETCH(std::optional<double>, valuation);
        QFETCH(int, entriesKept);
        CommercialStatementSummary summary = periodSummary(100000);
        summary.valuationEntries = entries;
        summary.currentValuation = stored;
        const CommercialStatementSummary scaled = dashboard::scaleCommercialSummary(summary, period, factor);
        QCOMPARE(scaled.currentValuation, valuation);
        QCOMPARE(scaled.valuationEntries.size(), entriesKept);
        // Kept entries have a date, so code that reads the scaled list can place each of them on a
        // calendar.
        for (const CommercialValuationEntrySummary &entry : scaled.valuationEntries) {
            QVERIFY(entry.date);
        }
        // The contract sum takes the factor even where the dated valuations do not.
        QCOMPARE(scaled.contractSum, 100000 * factor);
    }

    void scalingMultipliesEveryMoneyFigure() {
        const std::optional<DashboardReportingPeriod> march = march2026();
        CommercialStatementSummary summary = periodSummary(100000);
        // The update time is not money and must pass through unchanged; it is set here so that the
        // comparison below has a value to check.
        summary.cvrUpdatedAt = londonTime(2026, 3, 2);
        const CommercialStatementSummary scaled = dashboard::scaleCommercialSummary(summary, march, 0.5);
        QCOMPARE(scaled.contractSum, 50000.0);
        QCOMPARE(scaled.provisionalSumOmits, 50.0);
        QCOMPARE(scaled.provisionalSumAdds, 100.0);
        QCOMPARE(scaled.variationOmits, 150.0);
        QCOMPARE(scaled.variationAdds, 200.0);
        QCOMPARE(scaled.approvedMovement, 250.0);
        QCOMPARE(scaled.pendingMovement, 300.0);
        QCOMPARE(scaled.cvrForecastCost, std::optional<double>(4000));
        QCOMPARE(scaled.cvrSections.size(), 1);
        QCOMPARE(scaled.cvrSections.at(0).key, QStringLiteral("labour"));
        // Sections are scaled inside their list as well: 100, 200 and 300 become 50, 100 and 150,
        // with the key left as it was.
        QCOMPARE(scaled.cvrSections.at(0).actualCost, 50.0);
        QCOMPARE(scaled.cvrSections.at(0).remainingCost, 100.0);
        QCOMPARE(scaled.cvrSections.at(0).forecastCost, 150.0);
        QCOMPARE(scaled.cvrUpdatedAt, summary.cvrUpdatedAt);
        QVERIFY(scaled.hasStatement);
        // The original is untouched.
        QCOMPARE(summary.cvrSections.at(0).actualCost, 100.0);

        // A missing forecast stays missing after scaling. The profitability figures count a
        // project as reporting by whether it has a forecast, so a 0 here would add one that never
        // reported.
        summary.cvrForecastCost.reset();
        QCOMPARE(dashboard::scaleCommercialSummary(summary, march, 0.5).cvrForecastCost, std::optional<double>());
    }

    void bucketsByStatus() {
        const auto named = [](const QString &name, ProjectStatus status) {
            CommercialStatementSummary summary;
            summary.projectName = name;
            summary.status = status;
            return summary;
        };
        QVERIFY(dashboard::financialRowsByStatus({}).isEmpty());

        // Statuses without projects get no bucket, so completed projects alone give a single one.
        // Its summaries are sorted by name: b was given first, a comes out first.
        const QList<FinancialStatusBucket> completed = dashboard::financialRowsByStatus(
            {named("b", ProjectStatus::completed), named("a", ProjectStatus::completed)});
        QCOMPARE(completed.size(), 1);
        QCOMPARE(completed.at(0).status, ProjectStatus::completed);
        QCOMPARE(completed.at(0).summaries.at(0).projectName, QStringLiteral("a"));

        // The input mixes the statuses and starts with a completed project, while the buckets come
        // out in the order planned, active, on hold, completed. No project is in its defects
        // period, so that status is absent and there are 4 buckets.
        const QList<FinancialStatusBucket> buckets = dashboard::financialRowsByStatus(
            {named("alpha", ProjectStatus::completed), named("Zulu", ProjectStatus::active),
             named("beta", ProjectStatus::active), named("Beta", ProjectStatus::active),
             named("Hold", ProjectStatus::onHold), named("Pre", ProjectStatus::planned)});
        QCOMPARE(buckets.size(), 4);
        QCOMPARE(buckets.at(0).status, ProjectStatus::planned);
        QCOMPARE(buckets.at(1).status, ProjectStatus::active);
        QCOMPARE(buckets.at(2).status, ProjectStatus::onHold);
        QCOMPARE(buckets.at(3).status, ProjectStatus::completed);
        QStringList active;
        for (const CommercialStatementSummary &summary : buckets.at(1).summaries) {
            active << summary.projectName;
        }
        // Sorting is case-sensitive, with capitals before small letters: "Zulu" comes before
        // "beta", and "Beta" and "beta" end up apart.
        QCOMPARE(active, (QStringList{"Beta", "Zulu", "beta"}));
    }

    void periodRows_data() {
        QTest::addColumn<Project>("project");
        QTest::addColumn<std::optional<DashboardReportingPeriod>>("period");
        QTest::addColumn<std::optional<qint64>>("liveDays");
        QTest::addColumn<std::optional<qint64>>("totalDays");
        QTest::addColumn<double>("contract");
        const std::optional<DashboardReportingPeriod> march = march2026();
        const std::optional<DashboardReportingPeriod> none;
        // The window has 365 days and March covers 31 of them: 365000 * 31 / 365 = 31000.
        QTest::newRow("a year and March: 31 of 365")
            << periodProject("y", QDate(2026, 1, 1), QDate(2026, 12, 31)) << march << std::optional<qint64>(31)
            << std::optional<qint64>(365) << 31000.0;
        // With the proposed date of 1 February the project would end before March and have 0 live
        // days, so the 31 shows that the forecast date was used.
        QTest::newRow("forecast hand-over wins over proposed")
            << periodProject("f", QDate(2026, 1, 1), QDate(2026, 2, 1), QDate(2026, 12, 31)) << march
            << std::optional<qint64>(31) << std::optional<qint64>(365) << 31000.0;
        // The overlap is 29, 30 and 31 March, 3 of 31 days, which gives about 35322.58. In London
        // 29 March lasts 23 hours, so dividing elapsed hours by 24 and rounding down would lose a
        // day.
        QTest::newRow("window across the clock change")
            << periodProject("c", QDate(2026, 3, 1), QDate(2026, 3, 31))
            << std::optional<DashboardReportingPeriod>(DashboardReportingPeriod{QDate(2026, 3, 29), QDate(2026, 4, 30)})
            << std::optional<qint64>(3) << std::optional<qint64>(31) << 365000.0 * 3 / 31;
        // No overlap gives 0 live days, not a negative count, and a contract of 0, while the
        // length of 365 days is still reported.
        QTest::newRow("ends before the period") << periodProject("e", QDate(2025, 1, 1), QDate(2025, 12, 31)) << march
                                                << std::optional<qint64>(0) << std::optional<qint64>(365) << 0.0;
        // A single known date serves as both ends of the window. Here the day lies in March, so
        // the whole contract counts; in the next row the day is in April and nothing does.
        QTest::newRow("start date only is one day") << periodProject("s", QDate(2026, 3, 10), std::nullopt) << march
                                                    << std::optional<qint64>(1) << std::optional<qint64>(1) << 365000.0;
        QTest::newRow("hand-over only is one day outside")
            << periodProject("h", std::nullopt, QDate(2026, 4, 10)) << march << std::optional<qint64>(0)
            << std::optional<qint64>(1) << 0.0;
        // A hand-over before the start is read as the same window the other way round: 2 to 31
        // March is 30 days, all of them in the period. Without the swap the length would come out
        // negative.
        QTest::newRow("swapped dates run from hand-over to start")
            << periodProject("w", QDate(2026, 3, 31), QDate(2026, 3, 2)) << march << std::optional<qint64>(30)
            << std::optional<qint64>(30) << 365000.0;
        // Both ends are counted, so equal dates make 1 day and not 0, which also keeps the ratio
        // free of a division by 0. The day chosen is the one of 23 hours.
        QTest::newRow("one-day window in a one-day period")
            << periodProject("o", QDate(2026, 3, 29), QDate(2026, 3, 29))
            << std::optional<DashboardReportingPeriod>(DashboardReportingPeriod{QDate(2026, 3, 29), QDate(2026, 3, 29)})
            << std::optional<qint64>(1) << std::optional<qint64>(1) << 365000.0;
        // Without a period, the live days equal the total and the ratio is 1.
        QTest::newRow("no period counts every day")
            << periodProject("n", QDate(2026, 1, 1), QDate(2026, 12, 31)) << none << std::optional<qint64>(365)
            << std::optional<qint64>(365) << 365000.0;
        // With neither date there is no window to measure. Both counts stay empty, which differs
        // from 0 live days, and the contract is kept whole instead of being removed.
        QTest::newRow("undated project is unscaled") << periodProject("u", std::nullopt, std::nullopt) << march
                                                     << std::optional<qint64>() << std::optional<qint64>() << 365000.0;
    }
    void periodRows() {
        QFETCH(Project, project);
        QFETCH(std::optional<DashboardReportingPeriod>, period);
        QFETCH(std::optional<qint64>, liveDays);
        QFETCH(std::optional<qint64>, totalDays);
        QFETCH(double, contract);
        // The summary belongs to another id than the project, and the row must carry the project
        // that was passed in.
        const PeriodCommercialRow row = dashboard::periodCommercialRow(project, periodSummary(), period);
        QCOMPARE(row.project.id, project.id);
        QCOMPARE(row.liveDays, liveDays);
        QCOMPARE(row.totalDays, totalDays);
        // qFuzzyCompare works relative to its operands and is of no use around 0, so 1 is added to
        // both sides for the rows that expect a contract of 0.
        QVERIFY(qFuzzyCompare(1 + row.periodSummary.contractSum, 1 + contract));
        // The full summary stays unscaled beside the period one, whatever the overlap; the
        // profitability figures rely on that.
        QCOMPARE(row.fullSummary.contractSum, 365000.0);
        // Undated projects have no counts to read, and the check on the total guards the division.
        // The section forecast must shrink by the same ratio as the contract: for 31 of 365 days,
        // 300 becomes about 25.48.
        if (liveDays && totalDays && *totalDays > 0) {
            const double ratio = double(*liveDays) / double(*totalDays);
            QVERIFY(qFuzzyCompare(1 + row.periodSummary.cvrSections.at(0).forecastCost, 1 + 300 * ratio));
        }
    }

    void cvrSectionsMergeByName() {
        CommercialStatementSummary first = periodSummary();
        // Groundworks is second in the list and has the smallest amounts, so the order expected
        // below is neither by name nor by size but by first appearance.
        first.cvrSections = {CommercialCvrSectionSummary{"preliminaries", "Preliminaries", 10, 20, 30},
                             CommercialCvrSectionSummary{"groundworks", "Groundworks", 1, 2, 3}};
        CommercialStatementSummary second = periodSummary();
        // The label differs in case and surrounding spaces but must add to the first project's
        // section instead of opening a new one.
        second.cvrSections = {CommercialCvrSectionSummary{"preliminaries", " preliminaries ", 100, 200, 300},
                              CommercialCvrSectionSummary{"roofing", "Roofing", 5, 6, 7}};
        // An undated project is not scaled, so the merged sums can be checked against the plain
        // figures: 10 + 100, 20 + 200 and 30 + 300.
        const Project undated = periodProject("u", std::nullopt, std::nullopt);
        const QList<PeriodCvrSectionTotal> totals =
            dashboard::periodCvrSections({dashboard::periodCommercialRow(undated, first, march2026()),
                                          dashboard::periodCommercialRow(undated, second, march2026())});
        QCOMPARE(totals.size(), 3);
        // The label of the first project is the one shown, not the later spelling with its spaces.
        QCOMPARE(totals.at(0).label, QStringLiteral("Preliminaries"));
        QCOMPARE(totals.at(0).paid, 110.0);
        QCOMPARE(totals.at(0).pending, 220.0);
        QCOMPARE(totals.at(0).forecast, 330.0);
        QCOMPARE(totals.at(1).label, QStringLiteral("Groundworks"));
        QCOMPARE(totals.at(2).label, QStringLiteral("Roofing"));

        // Period figures, not full ones: a project outside the period adds nothing.
        const Project outside = periodProject("o", QDate(2025, 1, 1), QDate(2025, 1, 31));
        // The window ended in January 2025, so the ratio is 0 / 31. The section still appears in
        // the list, with a forecast of 0 instead of 30.
        const QList<PeriodCvrSectionTotal> scaled =
            dashboard::periodCvrSections({dashboard::periodCommercialRow(outside, first, march2026())});
        QCOMPARE(scaled.at(0).forecast, 0.0);
    }
};

} // namespace

// As in the panel tests, the .moc include must stay in this .cpp file, because the class with
// Q_OBJECT is declared here and not in a header.
PELLORIN_TEST_GUILESS_MAIN(TestCommercialPeriod)
#include "test_commercial_period.moc"
