/*
 * Lays out a portfolio review as ten numbered sections from one set of PortfolioFigures. Each
 * section has a function that turns figures into finished text, puts them in cards, tables or
 * project rows, and returns one widget; the constructor wraps these in section cards from top to
 * bottom. Totals and rates are read from the figures or their groups and not added up from the
 * rows here, so cutting a long list does not change them. The widgets hold text only, so other
 * figures need a new view.
 */
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_view.h"

#include "core/theme/metrics.h"
#include "core/theme/portfolio_palette.h"
#include "core/values/en_gb_format.h"
#include "features/reports/domain/portfolio_texts.h"
#include "features/reports/presentation/portfolio_performance_page/portfolio_review_pieces.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pellorin::reports {

namespace portfolio_review_view {
namespace {

using namespace portfolio_review_pieces;
using namespace portfolio_texts;

// Caps the breakdown groups, leads, unresolved tenders and delivery projects. Months, phasing
// rows, project stages and coverage figures are shown in full.
constexpr int shownRows = 12;

QColor sectionHue(QRgb value) { return QColor::fromRgba(value); }

QString countText(qsizetype count) { return QString::number(count); }

// The moment is turned to local time before its date is taken, since the day depends on the zone:
// 23:30 UTC already belongs to the next day where clocks run an hour ahead.
QString reviewDateText(const std::optional<QDateTime> &date) {
    return date ? formatDatePattern(date->toLocalTime().date(), u"d MMM yyyy") : QStringLiteral("Not set");
}

QString monthText(const QDate &month) { return formatDatePattern(month, u"MMMM yyyy"); }

// Stacks the children in list order and makes them its own. The host itself has no parent until a
// section or another column takes it.
QWidget *column(const QList<QWidget *> &children, int spacing = space::groups) {
    auto *host = new QWidget;
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(spacing);
    for (QWidget *child : children) {
        layout->addWidget(child);
    }
    return host;
}

// Keeps the order the list arrives in, so which rows survive the cut is decided by whoever sorted
// it. A list of fewer than 12 comes back whole.
template<typename T>
QList<T> firstRows(const QList<T> &items) {
    return items.mid(0, shownRows);
}

// The rates here are fractions while percentFigure is given percentages, so 0.25 is passed on as
// 25. Margins elsewhere, such as grossMarginPercent, go in without this step.
QString rateText(double fraction) { return percentFigure(fraction * 100); }

// Cells are matched to headings by position alone, so the two lists must change together: leaving
// one cell out would shift the rest to the left and show a dash in the last column. An empty
// heading gives the bare table, for a section whose title already says what is broken down. With
// no groups the heading still stands, over the empty state.
QWidget *breakdownPanel(const QString &heading, const QList<TenderBreakdown> &groups) {
    QList<QStringList> rows;
    for (const TenderBreakdown &group : firstRows(groups)) {
        rows << QStringList{group.key,
                            countText(group.opportunities),
                            moneyOfPence(group.totalValue),
                            countText(group.won),
                            moneyOfPence(group.securedValue),
                            rateText(group.countWinRate()),
                            rateText(group.valueWinRate())};
    }
    auto *table = new ReportTable(
        {"Name", "Opportunities", "Value", "Wins", "Secured", "Count win rate", "Value win rate"}, rows);
    if (heading.isEmpty()) {
        return table;
    }
    return column({tintedLabel(heading, 12, QFont::Bold, sectionHue(portfoliopalette::title)), table}, space::related);
}

// Six cards in a flow, so they break onto further lines on a narrow page. When there is no on-time
// rate the last card says so in words instead of showing a figure.
QWidget *executiveOverview(const PortfolioFigures &f) {
    const QColor accent = sectionHue(portfoliopalette::accent);
    return cardFlow({
        metricCard(QStringLiteral("Leads"), countText(f.leadCount), sectionHue(portfoliopalette::leads)),
        metricCard(QStringLiteral("Tender value"), moneyOfPence(f.tenderValue), accent),
        metricCard(QStringLiteral("Secured value"), moneyOfPence(f.securedValue), sectionHue(portfoliopalette::good)),
        metricCard(QStringLiteral("Count win rate"), percent(f.countWinRate), accent),
        metricCard(QStringLiteral("Value win rate"), percent(f.valueWinRate), accent),
        metricCard(QStringLiteral("On-time submissions"),
                   f.onTimeRate ? percent(f.onTimeRate) : QStringLiteral("No dated returns"), accent),
    });
}

// Three stages come first with their own hues, followed by one card for each project stage.
// stageCard prints its value as pence, so the tallies must be in pence; the amounts of single
// leads go through money() instead.
QWidget *lifecycle(const PortfolioFigures &f) {
    QList<QWidget *> stages{
        stageCard(QStringLiteral("Leads"), f.leadCount, f.leadValue, sectionHue(portfoliopalette::leads)),
        stageCard(QStringLiteral("Tendering"), f.tenderingStage.count, f.tenderingStage.value,
                  sectionHue(portfoliopalette::tendering)),
        stageCard(QStringLiteral("Tender submitted"), f.submittedStage.count, f.submittedStage.value,
                  sectionHue(portfoliopalette::submitted)),
    };
    // Hues go by position and not by label, so the order of projectStages decides which stage gets
    // which colour. The remainder keeps the index inside the array: a sixth stage, at index 5,
    // takes the first hue again. The 5 has to follow the length of the array.
    const QRgb stageHues[] = {portfoliopalette::preStart, portfoliopalette::active, portfoliopalette::defects,
                              portfoliopalette::onHold, portfoliopalette::completed};
    for (qsizetype i = 0; i < f.projectStages.size(); ++i) {
        const PortfolioTally &stage = f.projectStages.at(i);
        stages << stageCard(stage.label, stage.count, stage.value, sectionHue(stageHues[i % 5]));
    }
    QList<QStringList> rows;
    for (const PortfolioLeadReportSummary &lead : firstRows(f.leadsByValue)) {
        rows << QStringList{lead.name,
                            lead.client,
                            lead.statusText,
                            money(lead.value),
                            lead.ownerName,
                            reviewDateText(lead.expectedTenderDate),
                            reviewDateText(lead.nextFollowUpAt)};
    }
    return column({cardFlow(stages, 10), new ReportTable({"Lead", "Client", "Current status", "Value", "Owner",
                                                          "Expected tender", "Next follow-up"},
                                                         rows)});
}

// One row for each month in the figures, without the cap of 12, so a long reporting period makes a
// tall table. A month without an on-time rate gets a dash.
QWidget *monthly(const PortfolioFigures &f) {
    QList<QStringList> rows;
    for (const MonthlyTenderBreakdown &month : f.months) {
        rows << QStringList{monthText(month.month),    countText(month.activity),
                            moneyOfPence(month.value), countText(month.submitted),
                            countText(month.wins),     moneyOfPence(month.securedValue),
                            countText(month.lost),     month.onTimeRate ? percent(month.onTimeRate) : dash};
    }
    return new ReportTable({"Month", "Activity", "Tender value", "Submitted", "Wins", "Secured", "Lost", "On time"},
                           rows);
}

// The four outcome tiles have no width of their own, so they sit in a plain row that shares its
// width among them, unlike the fixed-width metric cards, which go in a flow. The weighted margin
// is read only when there is one; otherwise its card says "Not recorded".
QWidget *marginAndConversion(const PortfolioFigures &f) {
    auto *outcomes = new QWidget;
    auto *row = new QHBoxLayout(outcomes);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(
        outcomeTile(f.wonOutcome.label, f.wonOutcome.count, f.wonOutcome.value, sectionHue(portfoliopalette::good)));
    row->addWidget(
        outcomeTile(f.lostOutcome.label, f.lostOutcome.count, f.lostOutcome.value, sectionHue(portfoliopalette::poor)));
    row->addWidget(outcomeTile(f.withdrawnOutcome.label, f.withdrawnOutcome.count, f.withdrawnOutcome.value,
                               sectionHue(portfoliopalette::withdrawn)));
    row->addWidget(outcomeTile(f.awaitingOutcome.label, f.awaitingOutcome.count, f.awaitingOutcome.value,
                               sectionHue(portfoliopalette::submitted)));
    const QColor accent = sectionHue(portfoliopalette::accent);
    QWidget *cards = cardFlow({
        metricCard(QStringLiteral("Weighted tender margin"),
                   f.weightedTenderMargin ? percentFigure(*f.weightedTenderMargin) : QStringLiteral("Not recorded"),
                   accent),
        metricCard(QStringLiteral("Margin target"), percentFigure(f.targets.grossMarginPercent), accent),
    });
    return column({outcomes, cards, breakdownPanel(QStringLiteral("Estimator portfolio performance"), f.estimators)});
}

// The cards take ready-made figures, so the cap on the table leaves them as they are. One overdue
// follow-up is enough to turn that card from the accent to the poor colour.
QWidget *pipeline(const PortfolioFigures &f) {
    const QColor accent = sectionHue(portfoliopalette::accent);
    QList<QStringList> rows;
    for (const PreconstructionTenderSummary &tender : firstRows(f.unresolvedByValue)) {
        rows << QStringList{tender.name,
                            tender.client,
                            reportStatusLabel(tender.status),
                            money(tender.value),
                            reviewDateText(tender.returnDate),
                            reviewDateText(tender.nextFollowUpAt)};
    }
    return column(
        {cardFlow({
             metricCard(QStringLiteral("Live opportunities"), countText(f.liveCount), accent),
             metricCard(QStringLiteral("Live value"), moneyOfPence(f.liveValue), accent),
             metricCard(QStringLiteral("Overdue follow-ups"), countText(f.overdueFollowUps),
                        f.overdueFollowUps > 0 ? sectionHue(portfoliopalette::poor) : accent),
             metricCard(QStringLiteral("Weighted forecast"), moneyOfPence(f.weightedForecast), accent),
         }),
         new ReportTable({"Opportunity", "Client", "Stage", "Value", "Return date", "Next follow-up"}, rows)});
}

// needsOutcomes decides whether the requirement, the period target and the variance can be shown.
// When it is true, words stand in for them on the cards and in the target column, while the
// company targets and the actual tender value are still printed.
QWidget *planningBasis(const PortfolioFigures &f) {
    const QColor accent = sectionHue(portfoliopalette::accent);
    const QString needs = QStringLiteral("Needs outcomes");
    const bool none = f.needsOutcomes();
    // A variance of exactly 0 counts as meeting the target and takes the good colour.
    const QColor varianceHue =
        f.periodVariance >= 0 ? sectionHue(portfoliopalette::good) : sectionHue(portfoliopalette::poor);
    QWidget *cards = cardFlow({
        metricCard(QStringLiteral("Turnover target"), money(f.targets.turnoverTarget), accent),
        metricCard(QStringLiteral("Gross margin target"), percentFigure(f.targets.grossMarginPercent), accent),
        metricCard(QStringLiteral("Gross profit target"), moneyOfPence(f.grossProfitTarget), accent),
        metricCard(QStringLiteral("Annual tender requirement"), none ? needs : money(f.annualRequirement), accent),
        metricCard(QStringLiteral("Period tender target"), none ? needs : moneyOfPence(f.periodTenderTarget), accent),
        metricCard(QStringLiteral("Period actual tender value"), moneyOfPence(f.tenderValue), accent),
        metricCard(QStringLiteral("Period variance"),
                   none ? QStringLiteral("Not available") : signedMoneyOfPence(f.periodVariance), varianceHue),
    });
    QList<QStringList> rows;
    // Actual and variance are each tested for presence and not for size: an actual of zero is
    // printed as an amount, and only a month without one reads "Outside period".
    for (const PhasingRow &row : f.phasing) {
        rows << QStringList{monthText(row.month), QString::number(row.weight) + QStringLiteral("%"),
                            none ? QStringLiteral("Needs outcome data") : moneyOfPence(row.target),
                            row.actual ? moneyOfPence(*row.actual) : QStringLiteral("Outside period"),
                            row.variance ? signedMoneyOfPence(*row.variance) : dash};
    }
    return column(
        {cards, new ReportTable({"Month", "Weight", "Tender target", "Actual tender value", "Variance"}, rows)});
}

// The cards come first, then one row for each of the first 12 projects. Without projects only the
// cards are left, as there is no table here to show an empty state.
QWidget *delivery(const PortfolioFigures &f) {
    const QColor accent = sectionHue(portfoliopalette::accent);
    QList<QWidget *> parts{cardFlow({
        metricCard(QStringLiteral("Approved final account"), moneyOfPence(f.approvedFinalAccount), accent),
        metricCard(QStringLiteral("Valued / invoiced"), moneyOfPence(f.valuedOrInvoiced), accent),
        metricCard(QStringLiteral("Forecast profit"), moneyOfPence(f.forecastProfit), accent),
        metricCard(QStringLiteral("Forecast margin"),
                   f.forecastMargin ? percentFigure(*f.forecastMargin) : QStringLiteral("Not available"), accent),
    })};
    const QString noCvr = QStringLiteral("No CVR");
    for (const PortfolioProjectReportSummary &project : firstRows(f.projectsByValue)) {
        // Each figure falls back by itself, so a project can show a valued amount beside "No CVR".
        // An amount of zero counts as present and is printed. Four figures give the row seven
        // shares, three of them for the name.
        parts << new FinancialProjectRow(
            project.projectName, project.clientName + QStringLiteral(" · ") + project.statusLabel,
            {{QStringLiteral("Approved"), money(project.approvedValue)},
             {QStringLiteral("Valued"),
              project.valuedAmount ? money(*project.valuedAmount) : QStringLiteral("Not set")},
             {QStringLiteral("Forecast profit"), project.forecastProfit ? money(*project.forecastProfit) : noCvr},
             {QStringLiteral("Margin"),
              project.forecastMarginPercent ? percentFigure(*project.forecastMarginPercent) : noCvr}});
    }
    return column(parts, space::items);
}

// Each figure becomes a card coloured by its share of the total, and a figure with a total of 0
// shows as 0%. The management actions under the cards are fixed text and do not depend on the
// figures.
QWidget *completeness(const PortfolioFigures &f) {
    QList<QWidget *> cards;
    for (const CoverageFigure &figure : f.coverage) {
        cards << coverageCard(figure.label, figure.count, figure.total);
    }
    return column({cardFlow(cards), managementActions()});
}

} // namespace
} // namespace portfolio_review_view

using namespace portfolio_review_view;

PortfolioReviewView::PortfolioReviewView(const PortfolioFigures &f, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("portfolioReview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::groups);
    // Builds a section, records it and places it, so m_sections keeps the order on the page. The
    // numbers are written into the titles: adding, dropping or moving a section means renumbering
    // the ones after it by hand.
    auto add = [&](const QString &title, const QString &subtitle, QWidget *content) {
        auto *section = new SectionCard(title, subtitle, content);
        m_sections << section;
        layout->addWidget(section);
    };
    const QString period = formatDatePattern(f.period.start, u"d MMMM yyyy") + QStringLiteral(" to ") +
                           formatDatePattern(f.period.end, u"d MMMM yyyy");
    add(QStringLiteral("1. Executive overview"), period, executiveOverview(f));
    add(QStringLiteral("2. Portfolio lifecycle position"),
        QStringLiteral("Each stage is kept distinct while historic tender activity remains reportable."), lifecycle(f));
    add(QStringLiteral("3. Monthly period performance"),
        QStringLiteral("Tender workload, submission timing and outcomes by return month."), monthly(f));
    // The empty heading makes breakdownPanel return the table alone, since this section holds a
    // single breakdown.
    add(QStringLiteral("4. Client performance"),
        QStringLiteral("Opportunity volume, secured value and conversion by client."), breakdownPanel({}, f.clients));
    // Two breakdowns share this section, so each has its own heading. A heading sits
    // space::related above its table, while the panels are space::groups apart, which keeps each
    // heading with the right table.
    add(QStringLiteral("5. Workstream and regional performance"),
        QStringLiteral("Conversion and value concentration across sectors and regions."),
        column({breakdownPanel(QStringLiteral("Workstreams"), f.workstreams),
                breakdownPanel(QStringLiteral("Regions"), f.regions)}));
    add(QStringLiteral("6. Margin and tender conversion"),
        QStringLiteral("Outcomes, recorded tender margins and estimator performance."), marginAndConversion(f));
    add(QStringLiteral("7. Pipeline and key opportunities"),
        QStringLiteral("Live workload, follow-up exposure and probability-weighted forecast."), pipeline(f));
    add(QStringLiteral("8. Business planning basis"),
        QStringLiteral("Company targets, conversion-led tender requirement and monthly phasing."), planningBasis(f));
    add(QStringLiteral("9. Delivery and financial performance"),
        QStringLiteral("Financial Statement, valuation and authoritative CVR position by project."), delivery(f));
    add(QStringLiteral("10. Record completeness and management actions"),
        QStringLiteral("Coverage controls showing where source records need attention before issue."), completeness(f));
}

} // namespace pellorin::reports
