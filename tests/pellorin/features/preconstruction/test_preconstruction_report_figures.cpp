// The preconstruction report's figures over one reporting period (in London time, across both clock
// changes): which tenders and projects belong to it, the stage sets, the planning basis, the tables'
// orders and limits, the controls and the completeness checks.

#include "model/preconstruction/domain/preconstruction_report_figures.h"

#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;

namespace {

// Local times: the period runs from 1 March 2026 to 31 October 2026 (both clock changes inside).
QDateTime londonAt(int y, int m, int d, int h = 12, int min = 0) { return QDateTime(QDate(y, m, d), QTime(h, min)); }

// The defaults put the tender inside the default period: returned at noon on 10 April 2026, stored
// in UTC, with the name doubling as the id. Margin, submission, outcome and follow-up dates are
// left untouched, so a test that needs one of them sets it on the returned copy.
PreconstructionTenderSummary figureTender(const QString &name, double value, const QString &status = "estimating") {
    PreconstructionTenderSummary t;
    t.id = name;
    t.name = name;
    t.client = "Client " + name;
    t.value = value;
    t.status = status;
    t.workstream = "Unclassified";
    t.region = "Unclassified";
    t.returnDate = londonAt(2026, 4, 10).toUTC();
    return t;
}

// Both ends are local midnights, so periodEnd is the first instant of the last day and the figures
// must still count the rest of that day. The twelve shares add up to 100 and are taken by position
// from the period's first month, not from January: March and April take 5 each and May to October
// 10 each, which gives the 70 that headlineFigures expects.
PreconstructionReportOptions figureOptions(QDate start = QDate(2026, 3, 1), QDate end = QDate(2026, 10, 31)) {
    PreconstructionReportOptions o;
    o.companyName = "Sample Build";
    o.periodStart = QDateTime(start, QTime(0, 0));
    o.periodEnd = QDateTime(end, QTime(0, 0));
    o.turnoverTarget = 12000000;
    o.targetMarginPercent = 19;
    o.monthlySharePercents = {5, 5, 10, 10, 10, 10, 10, 10, 10, 10, 5, 5};
    return o;
}

// Leads and delivery projects are left empty here, so a test that needs either calls compute
// directly with its own lists.
PreconstructionReportFigures figuresOf(const QList<PreconstructionTenderSummary> &tenders,
                                       const PreconstructionReportOptions &options = figureOptions()) {
    return PreconstructionReportFigures::compute(tenders, {}, {}, options);
}

QStringList namesOf(const QList<PreconstructionTenderSummary> &tenders) {
    QStringList names;
    for (const auto &t : tenders) {
        names << t.name;
    }
    return names;
}

// The class is declared in a source file, so its moc output has to be included after it, at the
// end of the file. Each test builds its own tenders and options; the only state they share is the
// time zone set in initTestCase.
class TestPreconstructionReportFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // londonAt and figureOptions build local times, so the zone must be set before any of them
        // runs. Otherwise the clock changes, and the UTC instants made from these times, would
        // depend on the machine.
        qputenv("TZ", "Europe/London");
        // Makes the C runtime read the changed TZ value.
        tzset();
    }

    void emptyPeriod() {
        // With nothing to divide by, the win rates fall back to 0 while the margins have no value
        // at all. The required tender value is also 0, because there is no win rate to divide the
        // turnover target by.
        const auto f = figuresOf({});
        QCOMPARE(f.countWinRate, 0.0);
        QCOMPARE(f.valueWinRate, 0.0);
        QCOMPARE(f.weightedMargin, std::nullopt);
        QCOMPARE(f.requiredAnnualTenderValue, 0.0);
        // March to October gives eight months, each present even though it holds no tender.
        QCOMPARE(f.months.size(), 8);
        for (const auto &month : f.months) {
            QVERIFY(month.tenders.isEmpty());
            QCOMPARE(month.onTimeRate, std::nullopt);
        }
        QCOMPARE(f.marginBands.size(), 5);
        for (const auto &band : f.marginBands) {
            QCOMPARE(band.tenders, 0);
            // The simple margin is ready-made text with a dash for no data, while the weighted
            // margin stays an optional number.
            QCOMPARE(band.simpleMargin, QStringLiteral("-"));
            QCOMPARE(band.weightedMargin, std::nullopt);
        }
        // There are twelve target rows whatever the period's length. Their target is empty here,
        // although a turnover target is set, because it is a share of the required tender value
        // and that could not be worked out.
        QCOMPARE(f.weightedTargets.size(), 12);
        QCOMPARE(f.weightedTargets.first().target, std::nullopt);
        QCOMPARE(f.lifecycle.size(), 5);
    }

    // Membership follows the local calendar day at both ends, whatever the clock change.
    void periodMembership_data() {
        QTest::addColumn<QDateTime>("returnAt");
        QTest::addColumn<bool>("inPeriod");
        QTest::newRow("first minute") << londonAt(2026, 3, 1, 0, 0) << true;
        QTest::newRow("minute before") << londonAt(2026, 2, 28, 23, 59) << false;
        // This is 23 hours 59 minutes after periodEnd itself, so it passes only if the end is
        // taken as a whole day and not as an instant.
        QTest::newRow("last day late (BST ended)") << londonAt(2026, 10, 31, 23, 59) << true;
        QTest::newRow("after") << londonAt(2026, 11, 1, 0, 0) << false;
        // The clocks jump from 01:00 to 02:00 on this day, so 03:00 local is 02:00 UTC.
        QTest::newRow("spring change day") << londonAt(2026, 3, 29, 3, 0) << true;
    }
    void periodMembership() {
        QFETCH(QDateTime, returnAt);
        // No outcome or submission date is set, so the return date alone decides membership.
        auto t = figureTender("A", 100);
        t.returnDate = returnAt.toUTC();
        QTEST(!figuresOf({t}).periodTenders.isEmpty(), "inPeriod");
    }

    // A tender returned before the period with its outcome inside counts in the period figures but in
    // no month and no weighted-target actual.
    void outcomeOnlyTender() {
        // Returned on 20 January, before the period starts, and won on 5 March, inside it. The
        // outcome date brings the tender into the totals, while months and target actuals go by
        // the return date.
        auto t = figureTender("Early", 500000, "won");
        t.returnDate = londonAt(2026, 1, 20).toUTC();
        t.outcomeAt = londonAt(2026, 3, 5).toUTC();
        const auto f = figuresOf({t});
        QCOMPARE(f.tenderValue, 500000.0);
        QCOMPARE(f.securedValue, 500000.0);
        for (const auto &month : f.months) {
            QVERIFY(month.tenders.isEmpty());
        }
        // The first row is March, which lies inside the period, so its actual is a real zero and
        // not an empty value.
        QCOMPARE(f.weightedTargets.first().actual, std::optional<double>(0));
    }

    void stageSets_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("wonProjectId");
        QTest::addColumn<bool>("unresolved");
        QTest::addColumn<bool>("tendering");
        QTest::addColumn<bool>("submittedStage");
        QTest::newRow("estimating") << "estimating"
                                    << "" << true << true << false;
        QTest::newRow("submitted") << "submitted"
                                   << "" << true << false << true;
        // The project id is two spaces: a blank id counts as no project, so the won tender stays
        // in the submitted stage until it is linked to a real one.
        QTest::newRow("won without project") << "won"
                                             << "  " << false << false << true;
        QTest::newRow("won with project") << "won"
                                          << "p1" << false << false << false;
        QTest::newRow("withdrawn") << "withdrawn"
                                   << "" << false << false << false;
    }
    void stageSets() {
        QFETCH(QString, status);
        QFETCH(QString, wonProjectId);
        auto t = figureTender("A", 1, status);
        // Rows with an empty id leave the field untouched, whereas the blank id of two spaces is
        // stored and reaches the check.
        if (!wonProjectId.isEmpty()) {
            t.wonProjectId = wonProjectId;
        }
        QTEST(isUnresolvedPreconstructionTender(t), "unresolved");
        QTEST(isPreconstructionTenderingStage(t), "tendering");
        QTEST(isPreconstructionTenderSubmittedStage(t), "submittedStage");
    }

    // Six tenders are chosen so that each figure can be worked out by hand. Only the won and lost
    // ones enter the win rates: 1 of 2 by count, and 600,000 of 800,000 by value. The follow-up,
    // forecast and on-time figures each draw on the tenders that carry the matching fields.
    void headlineFigures() {
        auto won = figureTender("Won", 600000, "won");
        won.tenderMargin = 10;
        auto lost = figureTender("Lost", 200000, "lost");
        lost.tenderMargin = 20;
        auto free = figureTender("Free", 0, "estimating");
        free.tenderMargin = 50; // zero value: simple margin only
        auto provisional = figureTender("Prov", 100000, "estimating");
        provisional.masterProgrammeStatus = "provisional";
        provisional.masterProgrammeProbability = 60;
        provisional.nextFollowUpAt = londonAt(2026, 10, 30, 18).toUTC(); // overdue: the day before the end
        auto lastDay = figureTender("LastDay", 50000, "submitted");
        lastDay.nextFollowUpAt = londonAt(2026, 10, 31, 0, 0).toUTC(); // on the last day: not overdue
        lastDay.submittedAt = londonAt(2026, 4, 10, 23, 30).toUTC();   // same day as the return: on time
        // This is 00:05 on 11 April in London but still 23:05 on 10 April in UTC. It counts as
        // late only when the days are compared in local time; LastDay, submitted 35 minutes
        // earlier, is on time.
        auto late = figureTender("Late", 50000, "submitted");
        late.submittedAt = londonAt(2026, 4, 11, 0, 5).toUTC();
        const auto f = figuresOf({won, lost, free, provisional, lastDay, late});
        QCOMPARE(f.countWinRate, 0.5);
        QCOMPARE(f.valueWinRate, 0.75);
        // (6,000,000 + 4,000,000) / 800,000 = 12.5. Tenders without a margin stay out of the
        // divisor, and the zero-value one adds nothing to either side.
        QCOMPARE(f.weightedMargin, std::optional<double>((600000 * 10 + 200000 * 20) / 800000.0));
        QCOMPARE(f.securedWeightedMargin, std::optional<double>(10));
        // The plain average of the three recorded margins: (10 + 20 + 50) / 3 = 26.67, printed to
        // one decimal.
        QCOMPARE(preconstructionSimpleMargin(f.periodTenders), QStringLiteral("26.7%"));
        QCOMPARE(namesOf(f.overdueFollowUps), QStringList{"Prov"});
        // 60% of the provisional tender's 100,000.
        QCOMPARE(f.weightedForecast, 60000.0);
        // Only LastDay and Late have a submission date, so the rate is 1 of 2 and not 1 of 6.
        QCOMPARE(f.onTimeRate, std::optional<double>(0.5));
        // The turnover target divided by the value win rate: 12,000,000 / 0.75. The period's
        // target is then 70% of that, 11,200,000, and the six tenders total only 1,000,000, so the
        // variance is unfavourable.
        QCOMPARE(f.requiredAnnualTenderValue, 16000000.0);
        QCOMPARE(f.phasedShare, 70);
        QCOMPARE(f.periodTenderTarget, 11200000.0);
        QVERIFY(!f.varianceFavourable());
        // 19% of the 12,000,000 turnover target.
        QCOMPARE(f.grossProfitTarget, 2280000.0);
        // Its margin of 50 has no value to weight it, so the result is empty and not a division by
        // zero.
        QCOMPARE(preconstructionWeightedMargin({free}), std::nullopt);
    }

    void phasing_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("spanned");
        QTest::addColumn<int>("share");
        QTest::addColumn<int>("months");
        // January 2026 to February 2027 counts both end months: 12 + 1 + 1 = 14. The share stops
        // at 100 because there are only twelve monthly shares to add, yet the month list keeps its
        // fourteen entries.
        QTest::newRow("fourteen months") << QDate(2026, 1, 1) << QDate(2027, 2, 28) << 14 << 100 << 14;
        QTest::newRow("one month") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << 1 << 5 << 1;
        // The same count goes negative for a reversed period: 4 - 6 + 1 = -1. The share and the
        // month list stop at zero.
        QTest::newRow("end before start") << QDate(2026, 6, 1) << QDate(2026, 4, 30) << -1 << 0 << 0;
    }
    void phasing() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        auto won = figureTender("Won", 100, "won");
        won.returnDate = QDateTime(start, QTime(12, 0)).toUTC();
        const auto f = figuresOf({won}, figureOptions(start, end));
        QTEST(f.monthsSpanned, "spanned");
        QTEST(f.phasedShare, "share");
        // QTEST needs the value to have exactly the column's type, and size() returns a qsizetype,
        // hence the cast to int.
        QTEST(int(f.months.size()), "months");
        QCOMPARE(f.weightedTargets.size(), 12);
    }

    void weightedTargetsStopAtThePeriod() {
        // The only decided tender is won, so the value win rate is 1 and the required annual value
        // equals the turnover target of 12,000,000. April, in second position, has a 5% share,
        // which makes its target 600,000.
        auto won = figureTender("Won", 300000, "won");
        won.returnDate = londonAt(2026, 4, 2).toUTC();
        const auto f = figuresOf({won});
        QCOMPARE(f.weightedTargets[1].month, QDate(2026, 4, 1));
        QCOMPARE(f.weightedTargets[1].actual, std::optional<double>(300000));
        QCOMPARE(f.weightedTargets[1].target, std::optional<double>(12000000 * 5 / 100.0));
        // Index 7 is October, the last month in the period: nothing was returned, so the actual is
        // 0. Index 8 is November, past the end: the row exists to make up twelve, but its actual
        // and variance are empty.
        QCOMPARE(f.weightedTargets[7].actual, std::optional<double>(0));
        QCOMPARE(f.weightedTargets[8].month, QDate(2026, 11, 1));
        QCOMPARE(f.weightedTargets[8].actual, std::nullopt);
        QCOMPARE(f.weightedTargets[8].variance, std::nullopt);
    }

    void marginBands() {
        QList<PreconstructionTenderSummary> tenders;
        // Each value sits on a band's lower edge, except 99,999, which is just under the first
        // edge. One tender in each band shows that the lower edge belongs to the band and the
        // upper edge to the next: 250,000 falls in £250k-£500k.
        for (double value : {99999.0, 100000.0, 250000.0, 500000.0, 1000000.0}) {
            tenders << figureTender(QString::number(value), value);
        }
        const auto f = figuresOf(tenders);
        QStringList labels;
        for (const auto &band : f.marginBands) {
            labels << band.label;
            QCOMPARE(band.tenders, 1);
        }
        // The extra parentheses keep the preprocessor from splitting the braced list into several
        // macro arguments at its commas.
        QCOMPARE(labels, (QStringList{"<£100k", "£100k-£250k", "£250k-£500k", "£500k-£1m", "£1m+"}));
        QCOMPARE(f.marginBands[2].totalValue, 250000.0);
    }

    void projectsInPeriod_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("handover");
        QTest::addColumn<bool>("inside");
        const QDateTime none;
        // Without dates the status decides: a completed project is left out and an active one is
        // kept.
        QTest::newRow("completed without dates") << "Completed" << none << none << false;
        QTest::newRow("active without dates") << "Active" << none << none << true;
        QTest::newRow("completed, handed over inside")
            << "Completed" << londonAt(2025, 1, 1) << londonAt(2026, 10, 31, 23) << true;
        QTest::newRow("completed, start only, before") << "Completed" << londonAt(2025, 1, 1) << none << false;
        // A pre-start project counts even when its start lies after the period, while an active
        // one with the same start does not.
        QTest::newRow("pre-start after the period") << "Pre-start" << londonAt(2026, 12, 1) << none << true;
        QTest::newRow("active after the period") << "Active" << londonAt(2026, 12, 1) << none << false;
        QTest::newRow("handed over before")
            << "Defects Period" << londonAt(2025, 1, 1) << londonAt(2026, 2, 28, 23) << false;
        QTest::newRow("spanning") << "Active" << londonAt(2025, 1, 1) << londonAt(2027, 1, 1) << true;
    }
    void projectsInPeriod() {
        QFETCH(QString, status);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, handover);
        PortfolioProjectReportSummary project;
        project.statusLabel = status;
        // An invalid date in a row stands for no date, so the project's field is left unset.
        if (start.isValid()) {
            project.startDate = start.toUTC();
        }
        if (handover.isValid()) {
            project.handoverDate = handover.toUTC();
        }
        QTEST(preconstructionProjectIntersectsPeriod(project, figureOptions()), "inside");
    }

    void deliveryFigures() {
        // Neither project has dates and neither is completed, so both fall in the period. The
        // status "Defects Period" maps to the fixed stage "Defects"; "Mobilising" matches no fixed
        // stage and is added as a sixth row after the five.
        PortfolioProjectReportSummary a;
        a.statusLabel = "Defects Period";
        a.approvedValue = 1000;
        a.forecastCost = 800;
        a.forecastProfit = 200;
        a.hasFinancialStatement = true;
        PortfolioProjectReportSummary b;
        b.statusLabel = "Mobilising";
        b.approvedValue = 3000;
        b.valuedAmount = 500;
        const auto f = PreconstructionReportFigures::compute({}, {}, {a, b}, figureOptions());
        QCOMPARE(f.lifecycle.size(), 6);
        QCOMPARE(f.lifecycle[2].stage, QStringLiteral("Defects"));
        QCOMPARE(f.lifecycle[2].projects.size(), 1);
        QCOMPARE(f.lifecycle[5].stage, QStringLiteral("Mobilising"));
        QCOMPARE(f.approvedFinalAccount, 4000.0);
        QCOMPARE(f.valuedOrInvoiced, 500.0);
        // 200 / 4,000 = 5%. The second project brings no forecast profit, but its approved value
        // still counts in the divisor.
        QCOMPARE(f.forecastMargin, std::optional<double>(5.0));
        QCOMPARE(preconstructionCoverage(f.withFinancialStatement, int(f.periodProjects.size())),
                 QStringLiteral("50%"));
        QCOMPARE(preconstructionCoverage(0, 0), QStringLiteral("No projects"));
        // 1 of 8 is 12.5%, which rounds up.
        QCOMPARE(preconstructionCoverage(1, 8), QStringLiteral("13%"));
        QCOMPARE(preconstructionCoverage(2, 3), QStringLiteral("67%"));
    }

    // Fifteen tenders, each with its own client, overfill the limited tables: twelve client rows,
    // eight client values and six outcome pairs. The values rise with the index, so the expected
    // first entry of each order is the last one created.
    void tablesOrdersAndLimits() {
        QList<PreconstructionTenderSummary> tenders;
        for (int i = 0; i < 5; ++i) {
            tenders << figureTender(QStringLiteral("W%1").arg(i), 100 + i, "won");
        }
        for (int i = 0; i < 9; ++i) {
            tenders << figureTender(QStringLiteral("L%1").arg(i), 200 + i, "lost");
        }
        auto internal = figureTender("Internal", 5000, "internal_review");
        // With no return date, the submission date of 1 May stands in. It puts the tender in the
        // period and makes it the newest in the register, as the others were returned on 10 April.
        internal.returnDate = std::nullopt;
        internal.submittedAt = londonAt(2026, 5, 1).toUTC();
        tenders << internal;
        const auto f = figuresOf(tenders);
        QCOMPARE(f.largestOutcomes.size(), 6);
        QCOMPARE(f.largestOutcomes.first().secured->name, QStringLiteral("W4"));
        QCOMPARE(f.largestOutcomes.first().lost->name, QStringLiteral("L8"));
        // Secured and lost tenders are paired by rank, largest first. With five wins and nine
        // losses, the sixth row has only a lost side.
        QCOMPARE(f.largestOutcomes.last().secured, std::nullopt);
        QVERIFY(f.largestOutcomes.last().lost);
        QCOMPARE(f.clientRows.size(), 12);
        QCOMPARE(f.clientRows.first().label, QStringLiteral("Client Internal"));
        QCOMPARE(f.clientValues.size(), 8);
        QCOMPARE(f.estimatorRows.size(), 1);
        QCOMPARE(f.estimatorRows.first().label, QStringLiteral("Not allocated"));
        // 5 wins of 14 decided tenders is 35.7%. The tender under internal review is undecided and
        // stays out of the count.
        QCOMPARE(f.estimatorRows.first().winRate, QStringLiteral("36%"));
        QCOMPARE(f.pipelineByStage.size(), 1);
        // Stage rows capitalise each word of the status code, whereas preconstructionStatusLabel
        // capitalises only the first.
        QCOMPARE(f.pipelineByStage.first().label, QStringLiteral("Internal Review"));
        QCOMPARE(preconstructionStatusLabel("internal_review"), QStringLiteral("Internal review"));
        QCOMPARE(f.tenderRegister.first().name, QStringLiteral("Internal")); // newest reporting date
        QCOMPARE(f.completeness[0].missing, 1);
        QCOMPARE(f.completeness[1].missing, 15);
        QVERIFY(!f.completeness[3].complete());
    }

    void leadPriorities() {
        PortfolioLeadReportSummary undated;
        undated.name = "Undated";
        PortfolioLeadReportSummary expected;
        expected.name = "Expected";
        expected.expectedTenderDate = londonAt(2027, 1, 1);
        PortfolioLeadReportSummary followUp;
        followUp.name = "FollowUp";
        followUp.nextFollowUpAt = londonAt(2027, 6, 1);
        // The follow-up date outranks the expected tender date when a lead has both. Sorted by the
        // expected date this lead would come first; sorted by its follow-up in June 2027 it comes
        // after "Expected". Undated leads go last.
        followUp.expectedTenderDate = londonAt(2026, 1, 1);
        const auto f = PreconstructionReportFigures::compute({}, {undated, expected, followUp}, {}, figureOptions());
        // These dates lie outside the reporting period, and the leads are still counted.
        QCOMPARE(f.leadCount, 3);
        QStringList names;
        for (const auto &lead : f.leadPriorities) {
            names << lead.name;
        }
        QCOMPARE(names, (QStringList{"Expected", "FollowUp", "Undated"}));
    }

    void controls_data() {
        QTest::addColumn<QDateTime>("followUp");
        QTest::addColumn<QString>("programme");
        QTest::addColumn<int>("probability"); // -1: none
        QTest::addColumn<QString>("gate");
        QTest::addColumn<QString>("control");
        const QDateTime none;
        QTest::newRow("overdue") << londonAt(2026, 10, 30, 23, 59) << "" << -1 << ""
                                 << "Follow-up overdue 30 Oct 2026";
        QTest::newRow("last day") << londonAt(2026, 10, 31, 0, 0) << "" << -1 << ""
                                  << "Follow-up 31 Oct 2026";
        // The gate is "bid" here as well, so the row also shows that a provisional forecast is
        // chosen before the gate.
        QTest::newRow("forecast") << none << "provisional" << 60 << "bid"
                                  << "Forecast 60%";
        QTest::newRow("provisional") << none << "provisional" << -1 << ""
                                     << "Provisional forecast";
        QTest::newRow("bid") << none << "" << -1 << "bid"
                             << "Bid approved";
        // A gate code without wording of its own is shown as its words, each capitalised.
        QTest::newRow("gate code") << none << "" << -1 << "not_requested"
                                   << "Not Requested";
    }
    void controls() {
        QFETCH(QDateTime, followUp);
        QFETCH(QString, programme);
        QFETCH(int, probability);
        QFETCH(QString, gate);
        auto t = figureTender("A", 1);
        if (followUp.isValid()) {
            t.nextFollowUpAt = followUp.toUTC();
        }
        t.masterProgrammeStatus = programme;
        // A probability of -1 leaves the field unset, which is what gives the text without a
        // percentage.
        if (probability >= 0) {
            t.masterProgrammeProbability = probability;
        }
        t.bidGateStatus = gate;
        // Overdue is judged against the last day of the period, not against today, so the result
        // does not change with the day the test runs.
        QTEST(preconstructionPipelineControl(t, figureOptions().periodEnd), "control");
    }

    void latestControl() {
        // One tender is filled in step by step to show the fallbacks: a dash when nothing is
        // recorded, then the follow-up date, then the status text, which is trimmed and replaces
        // the date.
        auto t = figureTender("A", 1);
        QCOMPARE(preconstructionLatestControl(t), QStringLiteral("-"));
        t.nextFollowUpAt = londonAt(2026, 1, 2).toUTC();
        QCOMPARE(preconstructionLatestControl(t), QStringLiteral("Follow-up 2 Jan 2026"));
        t.followUpStatus = "  Chased by phone ";
        QCOMPARE(preconstructionLatestControl(t), QStringLiteral("Chased by phone"));
        // Each underscore becomes one space, so a double underscore leaves two.
        QCOMPARE(preconstructionCodeLabel("a__b"), QStringLiteral("A  B"));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestPreconstructionReportFigures)
#include "test_preconstruction_report_figures.moc"
