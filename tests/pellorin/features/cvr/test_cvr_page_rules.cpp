// The CVR page's own rules: money text, amounts, period keys and endings, labour weeks, source
// trades, automatic accruals, derived figures, removal questions and the money cells.

#include "features/cvr/domain/cvr_postings.h"
#include "features/cvr/presentation/cvr_page/cvr_cell_states.h"
#include "features/cvr/presentation/cvr_page/cvr_derived_figures.h"
#include "features/cvr/presentation/cvr_page/cvr_line_sources.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "features/cvr/presentation/cvr_page/cvr_removal_prompts.h"
#include "features/cvr/presentation/cvr_page/cvr_save_button.h"

#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <ctime>

using namespace pellorin;
using namespace pellorin::cvr;

namespace {

// Gives the programme as JSON text with one task per trade. The tasks share their dates and
// progress, so only the trade names can make a difference to the result.
QString programmeText(const QStringList &trades, double actual = 0) {
    QJsonArray tasks;
    for (const QString &trade : trades) {
        tasks.append(QJsonObject{{"trade", trade},
                                 {"actual", actual},
                                 {"startDate", "2026-03-02T00:00:00.000"},
                                 {"endDate", "2026-03-11T00:00:00.000"},
                                 {"type", "task"}});
    }
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson());
}

// The statement id "main" matches the id the tests give to blank records, which is what ties the
// variation to them. With nothing omitted, the variation is worth exactly the amount added.
QJsonObject approvedVariation(const QString &id, const QString &trade, double add) {
    return QJsonObject{{"financial_statement_id", "main"},
                       {"id", id},
                       {"status", "approved"},
                       {"cost_trade", trade},
                       {"add", add},
                       {"omit", 0}};
}

// Money, overrides, source key and logs stay at their defaults, so each test sets only the fields
// it is about.
CvrCostLine costLine(const QString &id, CvrSection section, const QString &description) {
    CvrCostLine line;
    line.id = id;
    line.section = section;
    line.description = description;
    return line;
}

class TestCvrPageRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The labour weeks must not depend on the zone: run them where the clocks change.
        qputenv("TZ", "Europe/London");
        // Setting the variable only changes the environment. The C library has to read it again
        // before local times in this process follow the new zone.
        tzset();
    }

    void nextPeriodEnding_data() {
        QTest::addColumn<QDate>("ending");
        QTest::addColumn<QDate>("next");
        QTest::newRow("end of January") << QDate(2025, 1, 31) << QDate(2025, 2, 28);
        // A period that ends on the last day of its month moves to the last day of the next one,
        // so 28 February 2025 gives 31 March and not 28 March.
        QTest::newRow("end of short February") << QDate(2025, 2, 28) << QDate(2025, 3, 31);
        // In 2024 February has 29 days, so the 28th is not a month end and simply keeps its day
        // number.
        QTest::newRow("28 February of a leap year") << QDate(2024, 2, 28) << QDate(2024, 3, 28);
        // 30 January is not a month end either, but February has no 30th, so the day is cut back
        // to the 29th.
        QTest::newRow("30 January into a leap February") << QDate(2024, 1, 30) << QDate(2024, 2, 29);
        QTest::newRow("mid month") << QDate(2026, 3, 15) << QDate(2026, 4, 15);
        QTest::newRow("end of April") << QDate(2026, 4, 30) << QDate(2026, 5, 31);
        QTest::newRow("end of December") << QDate(2024, 12, 31) << QDate(2025, 1, 31);
    }
    void nextPeriodEnding() {
        QFETCH(QDate, ending);
        QFETCH(QDate, next);
        QCOMPARE(nextCvrPeriodEnding(ending), next);
    }

    void labourWeeks_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("handover");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        const QDate today(2026, 12, 17); // a Thursday
        // Without a start date the weeks begin on the Monday of the current week: 17 December 2026
        // gives 14 December, and twelve more weeks lead to 8 March 2027.
        QTest::newRow("no start: this week, 13 Mondays")
            << QDate() << QDate() << 13 << QDate(2026, 12, 14) << QDate(2027, 3, 8);
        // The list is never empty, even when the dates are the wrong way round: the week that
        // holds the start, Monday 8 June for Wednesday 10 June, is still returned.
        QTest::newRow("hand-over before start")
            << QDate(2026, 6, 10) << QDate(2026, 5, 1) << 1 << QDate(2026, 6, 8) << QDate(2026, 6, 8);
        // The count is capped at 156 Mondays, so the last is 155 weeks after 5 January 2026, which
        // is 25 December 2028, long before the hand-over.
        QTest::newRow("five years stop at 156")
            << QDate(2026, 1, 5) << QDate(2031, 1, 6) << 156 << QDate(2026, 1, 5) << QDate(2028, 12, 25);
        // Monday 2 March to Monday 2 November is 245 days, or 35 steps of a week, hence 36
        // Mondays. The week in which the hand-over falls is included.
        QTest::newRow("over both clock changes")
            << QDate(2026, 3, 4) << QDate(2026, 11, 5) << 36 << QDate(2026, 3, 2) << QDate(2026, 11, 2);
        Q_UNUSED(today);
    }
    void labourWeeks() {
        QFETCH(QDate, start);
        QFETCH(QDate, handover);
        QFETCH(int, count);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        Project project;
        // A null date in the table means that the project has no such date, so the field is left
        // unset instead of being given an invalid date.
        if (start.isValid()) {
            project.projectStartDate = start;
        }
        if (handover.isValid()) {
            project.proposedHandoverDate = handover;
        }
        // The current day is passed in, which keeps the row without a start date from depending on
        // the day the test is run.
        const QList<QDate> weeks = cvrLabourWeeks(project, QDate(2026, 12, 17));
        QCOMPARE(weeks.size(), count);
        QCOMPARE(weeks.first(), first);
        QCOMPARE(weeks.last(), last);
        // Every entry is checked, not just the ends: a step that gained or lost an hour at a clock
        // change could slip over midnight and show up as a wrong weekday or a gap other than seven
        // days.
        for (qsizetype i = 0; i < weeks.size(); ++i) {
            QCOMPARE(weeks[i].dayOfWeek(), 1);
            if (i > 0) {
                QCOMPARE(weeks[i - 1].daysTo(weeks[i]), 7);
            }
        }
    }

    void amounts_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("pounds");
        QTest::newRow("half a penny up") << "1,234.565" << 1234.57;
        // Rounding to pence is symmetric: half a penny moves away from zero on both sides, so
        // -0.005 becomes -0.01 and not zero.
        QTest::newRow("negative half a penny away from zero") << "-0.005" << -0.01;
        // Commas are dropped wherever they stand and are never read as a decimal point, so "1,2"
        // is twelve pounds.
        QTest::newRow("comma inside digits") << "1,2" << 12.0;
        QTest::newRow("pound sign and spaces") << " £ 2,500.5 " << 2500.5;
        // Text that is not a number gives zero, so a caller cannot tell it from a typed zero by
        // the result alone.
        QTest::newRow("unreadable") << "abc" << 0.0;
    }
    void amounts() {
        QFETCH(QString, typed);
        QFETCH(double, pounds);
        QCOMPARE(cvrParse(typed), pounds);
    }

    void moneyText_data() {
        QTest::addColumn<double>("pounds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "£0.00";
        QTest::newRow("grouped") << 1234.5 << "£1,234.50";
        QTest::newRow("negative, minus before the sign") << -1234.5 << "-£1,234.50";
        // The sign is decided after rounding to pence: -0.001 rounds to zero, and the text must
        // not read "-£0.00".
        QTest::newRow("a hair below zero is not negative") << -0.001 << "£0.00";
    }
    void moneyText() {
        QFETCH(double, pounds);
        QFETCH(QString, text);
        QCOMPARE(cvrMoney(pounds), text);
    }

    // A record with no closing time has the fixed key "live". A closed one is keyed by its period
    // ending together with the moment it was closed, written in UTC with milliseconds even when
    // the parsed text had none.
    void periodKeys() {
        CvrRecord record = CvrRecord::blank("main");
        QCOMPARE(cvrPeriodKey(record), QStringLiteral("live"));
        record.periodEnding = QDate(2026, 10, 31);
        record.closedAt = Instant::parse("2026-11-02T09:30:00Z");
        QCOMPARE(cvrPeriodKey(record), QStringLiteral("closed:2026-10-31:2026-11-02T09:30:00.000Z"));
    }

    void sourceTrades() {
        // The first variation's trade has the same key as the programme's "Electrical & Data", so
        // the two must come out as one entry, while "Brickwork" is known only from the variations.
        const QJsonObject document{{"variations", QJsonArray{approvedVariation("v1", "Electrical and data", 100),
                                                             approvedVariation("v2", "Brickwork", 50)}}};
        // The programme's spelling wins over a variation's of the same key; lower-case order.
        QCOMPARE(cvrSourceTrades(programmeText({"roofing", "Electrical & Data"}),
                                 StoredCommercialDocument::ofJson(document), "main"),
                 QStringList({"Brickwork", "Electrical & Data", "roofing"}));
        // Both variations belong to the statement "main", so asking for another statement without
        // a programme leaves no source of trades at all.
        QCOMPARE(cvrSourceTrades(std::nullopt, StoredCommercialDocument::ofJson(document), "other"), QStringList());
    }

    void programmeProgress_data() {
        QTest::addColumn<int>("section");
        QTest::addColumn<QString>("sourceKey");
        QTest::addColumn<QString>("description");
        QTest::addColumn<double>("expected"); // NaN: none
        const int sub = int(CvrSection::subcontractors);
        // A "trade:" source key decides by itself: the progress is found under "roofing" although
        // the description names no trade.
        QTest::newRow("trade key with progress") << sub << "trade:roofing"
                                                 << "Anything" << 40.0;
        // Having such a key rules out falling back to the description. "glazing" has no progress,
        // so the answer is none, even though "Roofing" would have found 40.
        QTest::newRow("trade key without progress ignores the description") << sub << "trade:glazing"
                                                                            << "Roofing" << qQNaN();
        QTest::newRow("normalised description") << sub << ""
                                                << "  ROOFING " << 40.0;
        // Only keys that begin with "trade:" name a trade. With any other key the line is matched
        // by its description, as if it had no key.
        QTest::newRow("other key reads the description") << sub << "provisional:main:1"
                                                         << "Roofing" << 40.0;
        QTest::newRow("not a subcontractor line") << int(CvrSection::preliminaries) << "trade:roofing"
                                                  << "Roofing" << qQNaN();
    }
    void programmeProgress() {
        QFETCH(int, section);
        QFETCH(QString, sourceKey);
        QFETCH(QString, description);
        QFETCH(double, expected);
        CvrCostLine line = costLine("l1", CvrSection(section), description);
        if (!sourceKey.isEmpty()) {
            line.sourceKey = sourceKey;
        }
        // The map is keyed by normalised trade names, so a description has to be trimmed and
        // lower-cased before it can match. The second trade shows that the right entry is picked.
        const QMap<QString, double> progress{{"roofing", 40.0}, {"brickwork", 10.0}};
        const std::optional<double> found = cvrProgrammeProgressForLine(line, progress);
        // NaN stands for "no progress" in the table. It is not equal even to itself, so presence
        // is compared first and the value only when there is one.
        QCOMPARE(found.has_value(), !std::isnan(expected));
        if (found) {
            QCOMPARE(*found, expected);
        }
    }

    // In each row the inputs come first, then the progress, then what the line must hold
    // afterwards. An override is a value plus a flag, and the cases show when the flag survives.
    void workCompletedForecast_data() {
        QTest::addColumn<double>("budget");
        QTest::addColumn<double>("accrued");
        QTest::addColumn<bool>("accrualOverride");
        QTest::addColumn<double>("forecast");
        QTest::addColumn<bool>("forecastOverride");
        QTest::addColumn<double>("progress"); // NaN: none
        QTest::addColumn<double>("wantAccrued");
        QTest::addColumn<bool>("wantAccrualOverride");
        QTest::addColumn<double>("wantForecast");
        QTest::addColumn<bool>("wantForecastOverride");
        // 40 per cent of the 1,000 budget is accrued, replacing the old 5, and the forecast is
        // what remains: 1,000 less 400 is 600.
        QTest::newRow("automatic accrual follows progress")
            << 1000.0 << 5.0 << false << 0.0 << false << 40.0 << 400.0 << false << 600.0 << false;
        // A manual accrual of zero does not count as an override when there is progress to go by:
        // the flag is cleared and the automatic 400 is used.
        QTest::newRow("override typed as zero gives way")
            << 1000.0 << 0.0 << true << 0.0 << false << 40.0 << 400.0 << false << 600.0 << false;
        // A manual accrual that is not zero beats the 400 that progress would give, and the
        // forecast is worked out from it: 1,000 less 10.
        QTest::newRow("override of 10 stays")
            << 1000.0 << 10.0 << true << 0.0 << false << 40.0 << 10.0 << true << 990.0 << false;
        // Without progress there is nothing to work an accrual from, so the stored 50 is kept and
        // still comes off the budget.
        QTest::newRow("no progress leaves the accrual")
            << 1000.0 << 50.0 << false << 0.0 << false << qQNaN() << 50.0 << false << 950.0 << false;
        // A forecast override of zero gives way as soon as a single penny of budget is left, so
        // the forecast becomes 0.01 and the flag is cleared.
        QTest::newRow("forecast override of zero against a penny")
            << 0.01 << 0.0 << false << 0.0 << true << qQNaN() << 0.0 << false << 0.01 << false;
        // Here the accrual uses up the whole budget, so zero is also the calculated forecast.
        // Nothing contradicts the override and its flag stays.
        QTest::newRow("forecast override of zero with nothing left stays")
            << 100.0 << 100.0 << true << 0.0 << true << qQNaN() << 100.0 << true << 0.0 << true;
        QTest::newRow("forecast override of 70 stays")
            << 1000.0 << 0.0 << false << 70.0 << true << qQNaN() << 0.0 << false << 70.0 << true;
    }
    void workCompletedForecast() {
        QFETCH(double, budget);
        QFETCH(double, accrued);
        QFETCH(bool, accrualOverride);
        QFETCH(double, forecast);
        QFETCH(bool, forecastOverride);
        QFETCH(double, progress);
        QFETCH(double, wantAccrued);
        QFETCH(bool, wantAccrualOverride);
        QFETCH(double, wantForecast);
        QFETCH(bool, wantForecastOverride);
        CvrCostLine line = costLine("l1", CvrSection::subcontractors, "Roofing");
        line.originalBudget = budget;
        line.accruedCost = accrued;
        line.accrualManualOverride = accrualOverride;
        line.forecastToComplete = forecast;
        line.forecastManualOverride = forecastOverride;
        // The table's NaN has to become an empty optional here. Passed on as a number, it would
        // spread through the accrual and the forecast.
        applyCvrWorkCompletedForecast(line, std::isnan(progress) ? std::nullopt : std::optional<double>(progress));
        QCOMPARE(line.accruedCost, wantAccrued);
        QCOMPARE(line.accrualManualOverride, wantAccrualOverride);
        QCOMPARE(line.forecastToComplete, wantForecast);
        QCOMPARE(line.forecastManualOverride, wantForecastOverride);
        // Applying it again changes nothing.
        const CvrCostLine once = line;
        applyCvrWorkCompletedForecast(line, std::isnan(progress) ? std::nullopt : std::optional<double>(progress));
        // Whole lines are compared, so a second pass may not alter fields outside the table's
        // columns either. This matters because the rule can be applied again to a line that
        // already went through it.
        QCOMPARE(line, once);
    }

    void rag_data() {
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("adjustment");
        QTest::addColumn<int>("rag");
        // The colour follows profit plus adjustment: -500 and 500 make exactly zero, which is
        // amber. The next row comes to 100 and is green, and the one after to -0.01, which is red.
        QTest::newRow("loss met by opportunities") << -500.0 << 500.0 << int(CvrRag::amber);
        QTest::newRow("loss beaten by opportunities") << -500.0 << 600.0 << int(CvrRag::green);
        QTest::newRow("risks exceed profit") << 100.0 << -100.01 << int(CvrRag::red);
        // NaN fails every ordered comparison, so a rule made only of "below zero" checks would let
        // it through. It must end as red.
        QTest::newRow("not a number") << qQNaN() << 0.0 << int(CvrRag::red);
    }
    void rag() {
        QFETCH(double, profit);
        QFETCH(double, adjustment);
        QFETCH(int, rag);
        QCOMPARE(int(cvrRagOf(profit, adjustment)), rag);
    }

    void incomeMatch_data() {
        QTest::addColumn<double>("difference");
        QTest::addColumn<int>("match");
        QTest::addColumn<QString>("caption");
        // Differences smaller than half a penny in either direction count as matched, as they
        // would not show in pence.
        QTest::newRow("four tenths of a penny")
            << 0.004 << int(CvrIncomeMatch::matched) << "CVR income matches the agreed value";
        QTest::newRow("minus four tenths")
            << -0.004 << int(CvrIncomeMatch::matched) << "CVR income matches the agreed value";
        // The limit itself is outside the tolerance: 0.005 is already an amount to allocate. A
        // positive difference means that the rows hold less than the agreed value, a negative one
        // that they hold more.
        QTest::newRow("half a penny to allocate")
            << 0.005 << int(CvrIncomeMatch::stillToAllocate) << "Still to allocate to CVR rows";
        QTest::newRow("rows exceed") << -12.0 << int(CvrIncomeMatch::exceeded) << "CVR rows exceed the agreed value";
    }
    void incomeMatch() {
        QFETCH(double, difference);
        QFETCH(int, match);
        QFETCH(QString, caption);
        QCOMPARE(int(cvrIncomeMatchOf(difference)), match);
        // The figures are filled in by hand, so the difference and the match worked out from it
        // have to be set together to give the metrics a consistent pair.
        CvrDerivedFigures figures;
        figures.incomeDifference = difference;
        figures.incomeMatch = cvrIncomeMatchOf(difference);
        const QList<CvrMetric> metrics = cvrMetrics(figures);
        // The order of the metrics is fixed, and the income difference is third. Adding or moving
        // a metric means changing the count and the index here.
        QCOMPARE(metrics.size(), 8);
        QCOMPARE(metrics[2].label, QStringLiteral("Income difference"));
        QCOMPARE(metrics[2].caption, caption);
        QCOMPARE(metrics[2].accent == CvrMetric::Accent::good, match == int(CvrIncomeMatch::matched));
    }

    void marginTarget() {
        // The gap is 15 less 12.34, or 2.66, shown to one decimal as 2.7. The direction is put in
        // words, so the number carries no minus sign.
        const CvrMarginGap below = cvrMarginGap(12.34, 15);
        QCOMPARE(below.text, QStringLiteral("2.7 percentage points below proposed"));
        QVERIFY(!below.ahead);
        // Meeting the target exactly counts as ahead, with a gap of 0.0.
        const CvrMarginGap level = cvrMarginGap(15, 15);
        QCOMPARE(level.text, QStringLiteral("0.0 percentage points ahead of proposed"));
        QVERIFY(level.ahead);

        // "nan" belongs in this list because Qt's number parsing accepts it as a valid double, so
        // a successful parse is not enough. "-100.01" and "101" lie just outside the two ends of
        // the range.
        for (const QString &refused : {QStringLiteral("101"), QStringLiteral("abc"), QString(), QStringLiteral("nan"),
                                       QStringLiteral("-100.01")}) {
            QVERIFY2(!readCvrProposedMargin(refused), qPrintable(refused));
        }
        // Spaces around the number are ignored and negative margins are allowed. The next check
        // shows that the limit of 100 is itself accepted.
        QCOMPARE(readCvrProposedMargin(" -12.5 "), std::optional<double>(-12.5));
        QCOMPARE(readCvrProposedMargin("100"), std::optional<double>(100));
        // The text has no trailing zeros and at most two decimals, so 15 stays "15" and 12.345 is
        // rounded to "12.35".
        QCOMPARE(cvrProposedMarginText(15), QStringLiteral("15"));
        QCOMPARE(cvrProposedMarginText(-12.5), QStringLiteral("-12.5"));
        QCOMPARE(cvrProposedMarginText(12.345), QStringLiteral("12.35"));
    }

    void liveFiguresGroupVariationsByTrade() {
        // The first two trades differ from the line's description in case, spacing and "and"
        // against "&", yet all three normalise to one key.
        const QJsonObject document{{"variations", QJsonArray{approvedVariation("v1", "electrical and data", 100),
                                                             approvedVariation("v2", " ELECTRICAL  &  data ", 50),
                                                             approvedVariation("v3", "Electrical/Data", 70),
                                                             approvedVariation("v4", "Roofing", 30)}}};
        CvrRecord record = CvrRecord::blank("main");
        record.lines.append(costLine("l1", CvrSection::subcontractors, "Electrical & Data"));
        // This line matches the fourth variation by name but is not a subcontractor line, so it
        // shows that the section is checked as well as the trade.
        record.lines.append(costLine("l2", CvrSection::preliminaries, "Roofing"));
        const CvrDerivedFigures figures =
            deriveCvrFigures(record, StoredCommercialDocument::ofJson(document), std::nullopt, Project());
        QCOMPARE(figures.approvedVariationsByLine.value("l1").size(), 2);
        // "/" is a separator, not "and": that trade is another key.
        QVERIFY(!figures.approvedVariationsByLine.contains("l2")); // only subcontractor lines collect
        // Only 100 and 50 reach a line. The 70 and the 30 match no line that collects, so they are
        // left out of the client income.
        QCOMPARE(figures.clientIncomeTotal, 150.0);
        QCOMPARE(figures.approvedVariationTotalsByLine().value("l1"), 150.0);
    }

    // The page reworks a summary's rows in place only while every line reads the context it read
    // before; any change to what a context is read from must show.
    void linesKeepTheirContextsUntilWhatTheyReadChanges_data() {
        // The change is a word that the test body turns into one edit, so a new row here also
        // needs its own branch there. A word without a branch would change nothing.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("same");
        // A line's own budget and notes are not part of its context, so such edits leave the
        // contexts equal and the rows can be reworked in place.
        QTest::newRow("a budget typed") << "budget" << true;
        QTest::newRow("notes typed") << "notes" << true;
        // The renamed line received a transfer, so the line that gave the budget reads its name
        // and must be drawn afresh.
        QTest::newRow("a line in a transfer renamed") << "rename posted" << false;
        QTest::newRow("another transfer posted") << "post" << false;
        // The second line takes on the trade of the approved variation, so which variations each
        // line collects changes although no figure was typed.
        QTest::newRow("a subcontractor renamed to a varied trade") << "rename trade" << false;
        QTest::newRow("the programme's progress moved") << "progress" << false;
        QTest::newRow("a variation's cost entered") << "cost variation" << false;
    }
    void linesKeepTheirContextsUntilWhatTheyReadChanges() {
        QFETCH(QString, change);
        QFETCH(bool, same);
        const QJsonObject json{{"variations", QJsonArray{approvedVariation("v1", "Roofing", 900)}}};
        const StoredCommercialDocument document = StoredCommercialDocument::ofJson(json);
        CvrRecord record = CvrRecord::blank("main");
        record.lines.append(costLine("l1", CvrSection::subcontractors, "Roofing"));
        record.lines.append(costLine("l2", CvrSection::subcontractors, "Drainage"));
        record.lines.append(costLine("l3", CvrSection::preliminaries, "Welfare"));
        // The transfer is posted before the first derivation, so it belongs to the starting state,
        // and renaming the third line later touches a name that another line reads.
        postCvrBudgetTransfer(record, "l2", "l3", 100, "move");
        QMap<QString, double> progress{{normaliseCvrTrade("Drainage"), 40}};
        const CvrDerivedFigures before = deriveCvrFigures(record, document, progress, Project());
        // Two derivations from unchanged inputs must compare equal. Without this check, a "not the
        // same" result below could come from the comparison itself and not from the edit.
        QVERIFY(sameCvrLineContexts(before, deriveCvrFigures(record, document, progress, Project())));

        if (change == "budget") {
            record.lines[1].originalBudget = 2500;
        } else if (change == "notes") {
            record.lines[2].notes = "Cabins";
        } else if (change == "rename posted") {
            record.lines[2].description = "Welfare cabins";
        } else if (change == "post") {
            postCvrBudgetTransfer(record, "l3", "l1", 25, "more");
        } else if (change == "rename trade") {
            record.lines[1].description = "Roofing";
        } else if (change == "progress") {
            progress.insert(normaliseCvrTrade("Drainage"), 55);
        } else if (change == "cost variation") {
            // The key is read from the derived figures so that the entry refers to exactly the
            // variation the line collected. If the line had collected none, the defaults would
            // give an empty key, which the next check catches.
            const QString key = before.approvedVariationsByLine.value("l1").value(0).sourceKey;
            QVERIFY(!key.isEmpty());
            CvrApprovedChangeEntry entry;
            entry.amount = 400;
            entry.sourceKey = key;
            // The cost is entered on the line that collected the variation and is tied to it by
            // the source key alone.
            record.lines[0].addApprovedChangeEntry(entry);
        }
        QCOMPARE(sameCvrLineContexts(before, deriveCvrFigures(record, document, progress, Project())), same);
    }

    void closedFiguresComeFromTheSnapshot() {
        // The live document still holds an approved variation of 900 for the line's trade. It is
        // there to be ignored: if it showed up in any figure below, closed periods would change
        // with live data.
        const QJsonObject document{{"variations", QJsonArray{approvedVariation("v1", "Roofing", 900)}}};
        CvrRecord record = CvrRecord::blank("main");
        record.lines.append(costLine("l1", CvrSection::subcontractors, "Roofing"));
        record.periodEnding = QDate(2026, 10, 31);
        record.closedAt = Instant::parse("2026-11-02T09:30:00Z");
        // Every snapshot amount is different, so a figure read from the wrong field cannot pass by
        // chance.
        record.snapshotCurrentAgreedValue = 5000;
        record.snapshotPendingMovement = 300;
        record.snapshotApprovedVariationTotal = 700;
        record.snapshotStatementName = "Main works";
        record.snapshotApprovedClientVariationsByLineId = {{"l1", 250}};
        const CvrRecord before = record;
        const CvrDerivedFigures figures =
            deriveCvrFigures(record, StoredCommercialDocument::ofJson(document), std::nullopt, Project());
        QCOMPARE(record, before); // a closed record is never refreshed
        QCOMPARE(figures.position.currentAgreedValue, 5000.0);
        QCOMPARE(figures.position.statementName, QStringLiteral("Main works"));
        QCOMPARE(figures.pendingVariationTotal, 300.0);
        QCOMPARE(figures.approvedVariationTotal, 700.0);
        // The snapshot keeps only a total per line, so a single entry stands in for the
        // variations: it carries the stored 250, a fixed reference, and a key made of the period
        // ending and the line id.
        const auto sources = figures.approvedVariationsByLine.value("l1");
        QCOMPARE(sources.size(), 1);
        QCOMPARE(sources[0].amount, 250.0);
        QCOMPARE(sources[0].bqRef, QStringLiteral("CLOSED PERIOD"));
        QCOMPARE(sources[0].sourceKey, QStringLiteral("closed:2026-10-31:l1"));
        // The income is the sum by line, 250, and neither the snapshot's approved total of 700 nor
        // the live 900.
        QCOMPARE(figures.clientIncomeTotal, 250.0);
    }

    void removeSummaryQuestions_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("actual");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confirm");
        QTest::newRow("no lines") << 0 << 0.0 << "This summary will be removed from this CVR."
                                  << "Remove summary";
        QTest::newRow("one blank line") << 1 << 0.0 << "This will remove the summary and its 1 cost line from this CVR."
                                        << "Remove summary";
        QTest::newRow("two blank lines") << 2 << 0.0
                                         << "This will remove the summary and its 2 cost lines from this CVR."
                                         << "Remove summary";
        // Two lines at 1,234.50 give a cost to date of £2,469.00. Nothing more is forecast, so the
        // final cost is the same. Any such amount brings in the longer text and the stronger
        // button label.
        QTest::newRow("with cost")
            << 2 << 1234.5
            << "This summary contains financial information and 2 cost lines.\n\nCurrent budget: £0.00\nCost to date: "
               "£2,469.00\nForecast final cost: £2,469.00\n\nRemoving it will exclude these live values from the CVR. "
               "Closed period snapshots will remain unchanged."
            << "Remove financial summary";
    }
    void removeSummaryQuestions() {
        QFETCH(int, lines);
        QFETCH(double, actual);
        QFETCH(QString, text);
        QFETCH(QString, confirm);
        CvrRecord record = CvrRecord::blank("main");
        const CvrSectionDefinition fees{"custom-1", "Design fees", CvrSection::preliminaries};
        record.sections.append(fees);
        // This line has the same underlying section but no custom section id, so it must not be
        // counted. The row with no lines depends on it being left out.
        record.lines.append(costLine("other", CvrSection::preliminaries, "Not in it"));
        for (int i = 0; i < lines; ++i) {
            CvrCostLine line = costLine(QString::number(i), CvrSection::preliminaries, "Fee");
            // The custom section id is what places a line in the summary. The section kind alone
            // would leave it with the built-in preliminaries.
            line.customSectionId = fees.id;
            line.actualCost = actual;
            record.lines.append(line);
        }
        const CvrConfirmPrompt prompt = cvrRemoveSummaryPrompt(record, fees);
        QCOMPARE(prompt.title, QStringLiteral("Remove Design fees?"));
        QCOMPARE(prompt.text, text);
        QCOMPARE(prompt.confirmLabel, confirm);
    }

    void removeLineQuestions_data() {
        QTest::addColumn<bool>("linked");
        QTest::addColumn<double>("clientValue");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("confirm");
        QTest::newRow("blank manual row") << false << 0.0 << "Delete Scaffold?"
                                          << "This row will be deleted from the live CVR."
                                          << "Delete row";
        // A row linked to a source is omitted and not deleted, since the source could otherwise
        // bring it back. Title, text and button all follow that one flag.
        QTest::newRow("blank linked row")
            << true << 0.0 << "Omit Scaffold?"
            << "This linked row will be omitted from the live CVR and will not be automatically added again."
            << "Omit row";
        // Income alone makes the row count as financial, even with budget, cost and forecast all
        // at zero, so the text lists the four amounts.
        QTest::newRow("manual row with income")
            << false << 1500.0 << "Delete Scaffold?"
            << "This row contains financial information.\n\nClient income: £1,500.00\nCurrent budget: £0.00\nCost to "
               "date: £0.00\nForecast final cost: £0.00\n\nIt will be deleted from this live CVR. Closed period "
               "snapshots will remain unchanged."
            << "Delete financial row";
        QTest::newRow("linked row with income")
            << true << 1500.0 << "Omit Scaffold?"
            << "This row contains financial information.\n\nClient income: £1,500.00\nCurrent budget: £0.00\nCost to "
               "date: £0.00\nForecast final cost: £0.00\n\nIt will be omitted from this live CVR and will not be "
               "automatically added again. Closed period snapshots will remain unchanged."
            << "Omit financial row";
    }
    void removeLineQuestions() {
        QFETCH(bool, linked);
        QFETCH(double, clientValue);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, confirm);
        CvrCostLine line = costLine("l1", CvrSection::preliminaries, "Scaffold");
        line.sourceManaged = linked;
        line.clientValue = clientValue;
        const CvrConfirmPrompt prompt = cvrRemoveLinePrompt(line);
        QCOMPARE(prompt.title, title);
        QCOMPARE(prompt.text, text);
        QCOMPARE(prompt.confirmLabel, confirm);
    }

    void financialInformationCountsLogsAndPence() {
        CvrCostLine line = costLine("l1", CvrSection::preliminaries, "x");
        line.committedCost = 0.004; // below half a penny
        QVERIFY(!cvrLineHoldsFinancialInformation(line));
        // The limit is half a penny and includes it: 0.005 counts, while the 0.004 above does not.
        line.committedCost = 0.005;
        QVERIFY(cvrLineHoldsFinancialInformation(line));
        // The amount is put back to zero so that only the log can make the line count. An entry
        // with nothing filled in is enough.
        line.committedCost = 0;
        line.costEntries.append(CvrCostEntry());
        QVERIFY(cvrLineHoldsFinancialInformation(line));
    }

    void moneyCellKeepsTypedText() {
        // The cell keeps the text apart from its value. A refresh gives new text only when the
        // field has to be rewritten, and an empty result means that the field stays as it is.
        CvrMoneyCellState cell(0);
        QCOMPARE(cell.text(), QStringLiteral("0.00"));
        QCOMPARE(cell.edit("1,2"), 12.0);
        QCOMPARE(cell.refresh(12, true), std::nullopt);  // the rebuild while typing
        // Leaving the field does not reformat it while the value still equals what was typed:
        // "1,2" means 12, and 12 is what came back.
        QCOMPARE(cell.refresh(12, false), std::nullopt); // the focus has left
        QCOMPARE(cell.text(), QStringLiteral("1,2"));
        QCOMPARE(cell.refresh(1200, true), std::nullopt); // focused: left as typed
        // The value is now different and the field is not focused, so the new amount replaces the
        // typed text, with grouping.
        QCOMPARE(cell.refresh(1300, false), std::optional<QString>("1,300.00"));
        QCOMPARE(cell.text(), QStringLiteral("1,300.00"));
    }

    void accrualCellText_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("shown");
        // An automatic accrual is shown by its size alone, without the minus. The same kind of
        // value typed by hand keeps its sign, as the next row shows.
        QTest::newRow("automatic negative shows its size") << -350.0 << true << "350.00";
        QTest::newRow("manual negative keeps its sign") << -250.0 << false << "-250.00";
        // This cell writes plain digits, unlike the money cell, which groups thousands with
        // commas.
        QTest::newRow("no grouping") << 12345.6 << false << "12345.60";
    }
    void accrualCellText() {
        QFETCH(double, value);
        QFETCH(bool, automatic);
        QFETCH(QString, shown);
        QCOMPARE(CvrAutomatedAccrualCellState(value, automatic).text(), shown);
    }

    void accrualCellLeavesAnOverrideBeingTyped() {
        CvrAutomatedAccrualCellState cell(-350, true);
        QCOMPARE(cell.edit("12"), 12.0);
        // The arguments are the value, whether it is automatic, and whether the field is focused.
        // Typing has turned the automatic value into an override, and that change must not rewrite
        // the text under the cursor.
        QCOMPARE(cell.refresh(12, false, true), std::nullopt); // now a manual override, focused
        // A trailing point is a number half typed. It has the same value of 12, so rewriting it as
        // "12.00" now would get in the way of the next digit.
        QCOMPARE(cell.edit("12."), 12.0);
        QCOMPARE(cell.refresh(12, false, true), std::nullopt);
        QCOMPARE(cell.text(), QStringLiteral("12."));
        // Once the focus has gone the override is put into its two-decimal form, whereas the money
        // cell keeps the typed text when the value is the same.
        QCOMPARE(cell.refresh(12, false, false), std::optional<QString>("12.00"));
        // Going back to the automatic value replaces the text even while the field is focused,
        // because what was typed no longer applies.
        QCOMPARE(cell.refresh(-40, true, true), std::optional<QString>("40.00")); // restored while focused
    }

    void saveButton_data() {
        QTest::addColumn<int>("record");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("icon");
        QTest::addColumn<bool>("enabled");
        using Icon = CvrSaveButton::Icon;
        // A closed period can't be saved, so the button is disabled, and its label and lock icon
        // take precedence over the saved flag, which is set here too.
        QTest::newRow("closed") << int(CvrWorkingRecord::closed) << false << true << "Closed period" << int(Icon::lock)
                                << false;
        // The button stays enabled during a save. Only a closed record and one not yet loaded
        // disable it.
        QTest::newRow("saving") << int(CvrWorkingRecord::open) << true << false << "Saving" << int(Icon::save) << true;
        QTest::newRow("saved") << int(CvrWorkingRecord::open) << false << true << "Saved" << int(Icon::check) << true;
        QTest::newRow("neither") << int(CvrWorkingRecord::open) << false << false << "Save" << int(Icon::save) << true;
        // With no record yet, the button reads the same as with unsaved changes, and being
        // disabled is the only difference.
        QTest::newRow("loading") << int(CvrWorkingRecord::none) << false << false << "Save" << int(Icon::save) << false;
    }
    void saveButton() {
        QFETCH(int, record);
        QFETCH(bool, saving);
        QFETCH(bool, saved);
        QFETCH(QString, label);
        QFETCH(int, icon);
        QFETCH(bool, enabled);
        const CvrSaveButton button = cvrSaveButton(CvrWorkingRecord(record), saving, saved);
        QCOMPARE(button.label, label);
        QCOMPARE(int(button.icon), icon);
        QCOMPARE(button.enabled, enabled);
        // The tooltip's wording is left open, but no state may go without one, including those in
        // which the button is disabled.
        QVERIFY(!button.tooltip.isEmpty());
    }
};

} // namespace

// The class uses Q_OBJECT inside a .cpp file, so its generated meta-object code has to be included
// at the end of this same file, after the class definition.
PELLORIN_TEST_MAIN(TestCvrPageRules)
#include "test_cvr_page_rules.moc"
