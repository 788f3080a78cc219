/*
 * Turns the loaded tenders, leads and projects into one set of report figures for a period and a
 * set of targets. PortfolioFigures::compute drives the work: it first narrows the tenders to the
 * period, tallies them in one pass, then derives win rates, project stages, pipeline, monthly and
 * grouped breakdowns, the planning basis, delivery and coverage. Later steps read earlier results,
 * so the order matters: the annual requirement needs the value win rate, and the phasing rows need
 * the monthly breakdown. The helpers keep no state between calls, and money is converted to whole
 * pence before it is added.
 */
#include "features/reports/domain/portfolio_figures.h"

#include "core/values/money.h"
#include "features/reports/domain/portfolio_texts.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace pellorin::reports {

namespace {

qint64 penceOfTender(const PreconstructionTenderSummary &tender) { return penceOf(tender.value); }

// Both ends are inclusive, and a missing or invalid time counts as outside.
bool inBounds(const std::optional<QDateTime> &time, qint64 from, qint64 to) {
    if (!time || !time->isValid()) {
        return false;
    }
    const qint64 at = time->toMSecsSinceEpoch();
    return at >= from && at <= to;
}

// 23:59:59 local on each calendar day asked for, worked out once per day.
class LocalDayEnds {
public:
    // Keyed by Julian day, so tenders sharing a return date cost one local time conversion between
    // them.
    qint64 of(const QDate &day) {
        auto found = m_ends.constFind(day.toJulianDay());
        if (found == m_ends.constEnd()) {
            found = m_ends.insert(day.toJulianDay(), QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch());
        }
        return *found;
    }

private:
    QHash<qint64, qint64> m_ends;
};

// A zero whole gives 0 instead of a division by zero, so a rate of 0 can also mean that there was
// nothing to measure.
double ratio(double part, double whole) { return whole == 0 ? 0 : part / whole; }

// The first day of the month `months` after `month`'s.
QDate monthAfter(const QDate &month, int months) { return QDate(month.year(), month.month(), 1).addMonths(months); }

// The date a tender's month is taken from: its return, else its submission, else its outcome.
std::optional<QDateTime> activityDate(const PreconstructionTenderSummary &tender) {
    if (tender.returnDate) {
        return tender.returnDate;
    }
    return tender.submittedAt ? tender.submittedAt : tender.outcomeAt;
}

// Works on its own copy, so the caller's list keeps its order. The sort is stable: items of equal
// value stay in the order they came in.
template<typename T, typename Value>
QList<T> largestFirst(QList<T> items, Value value) {
    std::stable_sort(items.begin(), items.end(), [&](const T &a, const T &b) { return value(a) > value(b); });
    return items;
}

// Blank text and the placeholder both count as not recorded. The placeholder must match exactly,
// case included, once the text is trimmed.
bool recorded(const QString &text, const QString &placeholder) {
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && trimmed != placeholder;
}

} // namespace

QDateTime ReportPeriod::startBound() const { return QDateTime(start, QTime(0, 0)); }
QDateTime ReportPeriod::endBound() const { return QDateTime(end, QTime(23, 59, 59)); }

// Undecided and withdrawn tenders enter neither side: 3 won and 1 lost give 0.75 however many
// others the group holds.
double TenderBreakdown::countWinRate() const { return ratio(won, won + lost); }
double TenderBreakdown::valueWinRate() const { return ratio(double(securedValue), double(securedValue + lostValue)); }

namespace portfolio_figures {

qint64 sumTender(const QList<PreconstructionTenderSummary> &tenders) {
    qint64 total = 0;
    for (const PreconstructionTenderSummary &tender : tenders) {
        total += penceOfTender(tender);
    }
    return total;
}

qint64 sumProject(const QList<PortfolioProjectReportSummary> &projects,
                  const std::function<std::optional<double>(const PortfolioProjectReportSummary &)> &figure) {
    qint64 total = 0;
    for (const PortfolioProjectReportSummary &project : projects) {
        if (const std::optional<double> value = figure(project)) {
            total += penceOf(*value);
        }
    }
    return total;
}

// One date inside the period is enough, and a tender is added once even if several are. For April
// to June, a tender returned on 20 March and won on 10 April is included because of its outcome.
QList<PreconstructionTenderSummary> periodTenders(const QList<PreconstructionTenderSummary> &tenders,
                                                  const ReportPeriod &period) {
    const qint64 from = period.startBound().toMSecsSinceEpoch();
    const qint64 to = period.endBound().toMSecsSinceEpoch();
    QList<PreconstructionTenderSummary> inside;
    for (const PreconstructionTenderSummary &tender : tenders) {
        if (inBounds(tender.returnDate, from, to) || inBounds(tender.submittedAt, from, to) ||
            inBounds(tender.outcomeAt, from, to)) {
            inside << tender;
        }
    }
    return inside;
}

// A project that is not completed belongs to the period unless it was handed over before the
// period began or starts after it ends; a later start is still accepted for Pre-start. With no
// dates at all it is included. For April to June, an Active project handed over on 31 March is
// out, while a Pre-start one beginning in September is in.
bool projectInPeriod(const PortfolioProjectReportSummary &project, const ReportPeriod &period) {
    const QDateTime from = period.startBound();
    const QDateTime to = period.endBound();
    if (project.statusLabel != QLatin1String("Completed")) {
        if (project.startDate && *project.startDate > to) {
            return project.statusLabel == QLatin1String("Pre-start");
        }
        return !(project.handoverDate && *project.handoverDate < from);
    }
    // A completed project needs a date inside the period: its handover, or its start when no
    // handover is known. With neither it is left out.
    const std::optional<QDateTime> date = project.handoverDate ? project.handoverDate : project.startDate;
    return date && !(*date < from) && !(*date > to);
}

// Both dates must be set, as they are dereferenced unchecked; compute tests them first. For a
// return at noon on 10 May, a submission at 18:00 that day is on time and one at 00:00 on 11 May
// is late.
bool submittedOnTime(const PreconstructionTenderSummary &tender) {
    const QDateTime dayEnd(tender.returnDate->toLocalTime().date(), QTime(23, 59, 59));
    return !(tender.submittedAt->toLocalTime() > dayEnd);
}

std::optional<double> weightedTenderMargin(const QList<PreconstructionTenderSummary> &tenders) {
    double values = 0;
    double weighted = 0;
    for (const PreconstructionTenderSummary &tender : tenders) {
        // A tender without a margin is left out of both sums, so it does not pull the mean towards
        // 0. For example, £100,000 at 10% and £300,000 at 6% give 7%.
        if (!tender.tenderMargin) {
            continue;
        }
        const double pence = double(penceOfTender(tender));
        values += pence;
        weighted += pence * *tender.tenderMargin;
    }
    if (values == 0) {
        return std::nullopt;
    }
    return weighted / values;
}

QList<TenderBreakdown> tenderBreakdown(const QList<PreconstructionTenderSummary> &tenders,
                                       const std::function<QString(const PreconstructionTenderSummary &)> &key,
                                       const QString &fallback) {
    QList<TenderBreakdown> groups;
    // Maps each name to its position in groups. Positions stay right while the list grows, where
    // pointers could be left dangling by a reallocation.
    QHash<QString, qsizetype> index;
    for (const PreconstructionTenderSummary &tender : tenders) {
        QString name = key(tender).trimmed();
        if (name.isEmpty()) {
            name = fallback;
        }
        auto found = index.constFind(name);
        if (found == index.constEnd()) {
            // The size is read before the append, so it is the position the new group is about to
            // take.
            found = index.insert(name, groups.size());
            groups.append(TenderBreakdown{name, 0, 0, 0, 0, 0, 0});
        }
        TenderBreakdown &group = groups[*found];
        const qint64 pence = penceOfTender(tender);
        ++group.opportunities;
        group.totalValue += pence;
        // Other statuses count towards opportunities and total value only, so won plus lost can be
        // less than opportunities.
        if (tender.status == QLatin1String("won")) {
            ++group.won;
            group.securedValue += pence;
        } else if (tender.status == QLatin1String("lost")) {
            ++group.lost;
            group.lostValue += pence;
        }
    }
    // Sorting moves the groups and makes the positions in index stale, so it has to come last.
    return largestFirst(std::move(groups), [](const TenderBreakdown &group) { return group.totalValue; });
}

QList<MonthlyTenderBreakdown> monthlyTenderBreakdown(const QList<PreconstructionTenderSummary> &tenders,
                                                     const ReportPeriod &period) {
    // Each tender's month is read from its own calendar fields, without conversion to local time.
    QHash<int, QList<qsizetype>> byMonth;
    for (qsizetype i = 0; i < tenders.size(); ++i) {
        if (const std::optional<QDateTime> date = activityDate(tenders.at(i)); date && date->isValid()) {
            // Year times 12 plus month gives each calendar month its own number: December 2024 is
            // 24300 and January 2025 is 24301. Tenders with no usable date are filed nowhere.
            byMonth[date->date().year() * 12 + date->date().month()] << i;
        }
    }
    QList<MonthlyTenderBreakdown> months;
    LocalDayEnds dayEnds;
    const QDate last = monthAfter(period.end, 0);
    // Both ends are first days of months, so a part month counts: 15 April to 10 June gives April,
    // May and June. A month without tenders still gets an entry of zeros. A tender whose activity
    // date lies outside these months appears in no entry, even if another of its dates put it in
    // the period, so the entries can add up to less than the tender total.
    for (QDate cursor = monthAfter(period.start, 0); !(cursor > last); cursor = cursor.addMonths(1)) {
        MonthlyTenderBreakdown entry;
        entry.month = cursor;
        int dated = 0;
        int onTime = 0;
        for (const qsizetype i : byMonth.value(cursor.year() * 12 + cursor.month())) {
            const PreconstructionTenderSummary &tender = tenders.at(i);
            const qint64 pence = penceOfTender(tender);
            ++entry.activity;
            entry.value += pence;
            if (tender.submittedAt) {
                ++entry.submitted;
                // Only submitted tenders with a return date can be judged on time or late; the
                // rest stay out of the rate's denominator.
                if (tender.returnDate) {
                    ++dated;
                    onTime += tender.submittedAt->toMSecsSinceEpoch() > dayEnds.of(tender.returnDate->date()) ? 0 : 1;
                }
            }
            if (tender.status == QLatin1String("won")) {
                ++entry.wins;
                entry.securedValue += pence;
            } else if (tender.status == QLatin1String("lost")) {
                ++entry.lost;
            }
        }
        // Without a dated tender the rate stays unset, which keeps "nothing to judge" apart from
        // "all late".
        if (dated > 0) {
            entry.onTimeRate = double(onTime) / dated;
        }
        months << entry;
    }
    return months;
}

} // namespace portfolio_figures

using namespace portfolio_figures;

// The period's tenders and projects are selected once and reused by the later sections. Leads are
// not filtered by the period.
PortfolioFigures PortfolioFigures::compute(const PortfolioPerformanceData &data, const ReportPeriod &period,
                                           const PlanningTargets &targets) {
    PortfolioFigures f;
    f.period = period;
    f.targets = targets;

    // Tender sets, kept as tallies.
    f.periodTenders = portfolio_figures::periodTenders(data.tenders, period);
    f.tenderingStage.label = QStringLiteral("Tendering");
    f.submittedStage.label = QStringLiteral("Tender submitted");
    f.wonOutcome.label = QStringLiteral("Won");
    f.lostOutcome.label = QStringLiteral("Lost");
    f.withdrawnOutcome.label = QStringLiteral("Withdrawn");
    // Holds positions in f.periodTenders, so that list must not be reordered or changed while
    // these are in use.
    QList<qsizetype> unresolved;
    int dated = 0;
    int onTime = 0;
    for (qsizetype i = 0; i < f.periodTenders.size(); ++i) {
        const PreconstructionTenderSummary &tender = f.periodTenders.at(i);
        const qint64 pence = penceOfTender(tender);
        const auto count = [pence](PortfolioTally &into) {
            ++into.count;
            into.value += pence;
        };
        // The stage tests and the status test are separate, so one tender may be counted under a
        // stage and an outcome, or under none.
        if (isPreconstructionTenderingStage(tender)) {
            count(f.tenderingStage);
        }
        if (isPreconstructionTenderSubmittedStage(tender)) {
            count(f.submittedStage);
        }
        if (tender.status == QLatin1String("won")) {
            count(f.wonOutcome);
        } else if (tender.status == QLatin1String("lost")) {
            count(f.lostOutcome);
        } else if (tender.status == QLatin1String("withdrawn")) {
            count(f.withdrawnOutcome);
        }
        if (isUnresolvedPreconstructionTender(tender)) {
            unresolved << i;
        }
        if (tender.submittedAt && tender.returnDate) {
            ++dated;
            onTime += submittedOnTime(tender) ? 1 : 0;
        }
    }
    // Copied after the loop, when the submitted tally is complete; only the label differs.
    f.awaitingOutcome = f.submittedStage;
    f.awaitingOutcome.label = QStringLiteral("Awaiting outcome");

    // Headline.
    f.leadCount = int(data.leads.size());
    for (const PortfolioLeadReportSummary &lead : data.leads) {
        f.leadValue += penceOf(lead.value);
    }
    f.tenderValue = sumTender(f.periodTenders);
    f.securedValue = f.wonOutcome.value;
    f.lostValue = f.lostOutcome.value;
    f.countWinRate = ratio(f.wonOutcome.count, f.wonOutcome.count + f.lostOutcome.count);
    f.valueWinRate = ratio(double(f.securedValue), double(f.securedValue + f.lostValue));
    if (dated > 0) {
        f.onTimeRate = double(onTime) / dated;
    }

    // Project stages.
    for (const PortfolioProjectReportSummary &project : data.projects) {
        if (projectInPeriod(project, period)) {
            f.periodProjects << project;
        }
    }
    // This order is the order of projectStages. "Defects Period" projects are counted under
    // "Defects", and a project with any other unlisted status is in periodProjects but in no
    // stage.
    for (const char *stage : {"Pre-start", "Active", "Defects", "On-Hold", "Completed"}) {
        PortfolioTally stageTally{QString::fromLatin1(stage), 0, 0};
        for (const PortfolioProjectReportSummary &project : std::as_const(f.periodProjects)) {
            if (project.statusLabel == stageTally.label || (stageTally.label == QLatin1String("Defects") &&
                                                            project.statusLabel == QLatin1String("Defects Period"))) {
                ++stageTally.count;
                stageTally.value += penceOf(project.approvedValue);
            }
        }
        f.projectStages << stageTally;
    }
    f.weightedTenderMargin = portfolio_figures::weightedTenderMargin(f.periodTenders);

    // Pipeline: follow-ups are overdue before the end day begins.
    f.liveCount = int(unresolved.size());
    const QDateTime endDayStart(period.end, QTime(0, 0));
    double forecast = 0;
    for (const qsizetype i : std::as_const(unresolved)) {
        const PreconstructionTenderSummary &tender = f.periodTenders.at(i);
        f.liveValue += penceOfTender(tender);
        if (tender.nextFollowUpAt && *tender.nextFollowUpAt < endDayStart) {
            ++f.overdueFollowUps;
        }
        // A missing probability counts as 0. A £200,000 tender at 40 adds £80,000; fractions of a
        // penny are kept until the sum is rounded once after the loop.
        forecast += double(penceOfTender(tender)) * tender.masterProgrammeProbability.value_or(0) / 100;
    }
    f.weightedForecast = qint64(std::llround(forecast));
    // Sorts the positions, not the tenders, so f.periodTenders keeps its order for the breakdowns
    // below.
    std::stable_sort(unresolved.begin(), unresolved.end(), [&](qsizetype a, qsizetype b) {
        return penceOfTender(f.periodTenders.at(a)) > penceOfTender(f.periodTenders.at(b));
    });
    for (const qsizetype i : std::as_const(unresolved)) {
        f.unresolvedByValue << f.periodTenders.at(i);
    }

    // Monthly and grouped breakdowns.
    f.months = monthlyTenderBreakdown(f.periodTenders, period);
    f.clients = tenderBreakdown(f.periodTenders, [](const PreconstructionTenderSummary &t) { return t.client; });
    f.workstreams =
        tenderBreakdown(f.periodTenders, [](const PreconstructionTenderSummary &t) { return t.workstream; });
    f.regions = tenderBreakdown(f.periodTenders, [](const PreconstructionTenderSummary &t) { return t.region; });
    // A missing estimator becomes empty text, which tenderBreakdown files under the fallback
    // together with blank names.
    f.estimators = tenderBreakdown(
        f.periodTenders, [](const PreconstructionTenderSummary &t) { return t.estimator.value_or(QString()); },
        QStringLiteral("Unallocated"));

    // Planning basis.
    f.grossProfitTarget = penceOf(targets.turnoverTarget * targets.grossMarginPercent / 100);
    // The tender value needed to win the turnover at the current value win rate: £26,000,000 at
    // 0.25 needs £104,000,000. With a rate of 0 it is 0, which needsOutcomes reads as no
    // requirement.
    f.annualRequirement = f.valueWinRate == 0 ? 0 : targets.turnoverTarget / f.valueWinRate;
    // There are twelve weights, so a longer period uses all twelve and no more.
    f.periodMonths = std::clamp(portfolio_texts::monthSpan(period.start, period.end), 0, 12);
    for (int i = 0; i < f.periodMonths; ++i) {
        f.periodWeight += targets.monthlyPhasing.value(i);
    }
    // April to June takes the first three weights, 7 + 7 + 9 = 23 by default, so a requirement of
    // £104,000,000 gives a target of £23,920,000.
    f.periodTenderTarget = penceOf(f.annualRequirement * f.periodWeight / 100);
    f.periodVariance = f.tenderValue - f.periodTenderTarget;
    const QDate firstMonth = monthAfter(period.start, 0);
    const QDate lastMonth = monthAfter(period.end, 0);
    // Twelve rows are made whatever the period's length, starting at its first month; weights go
    // by position, not by calendar month.
    for (int i = 0; i < 12; ++i) {
        PhasingRow row;
        row.month = monthAfter(firstMonth, i);
        row.weight = targets.monthlyPhasing.value(i);
        row.target = penceOf(f.annualRequirement * row.weight / 100);
        // Months after the period keep actual and variance unset, so they do not read as a
        // shortfall.
        if (!(row.month > lastMonth)) {
            qint64 actual = 0;
            for (const MonthlyTenderBreakdown &month : std::as_const(f.months)) {
                // Both dates are first days of months, so plain equality finds the month.
                if (month.month == row.month) {
                    actual = month.value;
                    break;
                }
            }
            row.actual = actual;
            // Without a requirement the target is 0, and a variance would only repeat the actual
            // value.
            if (!f.needsOutcomes()) {
                row.variance = actual - row.target;
            }
        }
        f.phasing << row;
    }

    // Delivery.
    f.approvedFinalAccount =
        sumProject(f.periodProjects, [](const PortfolioProjectReportSummary &p) { return p.approvedValue; });
    f.valuedOrInvoiced =
        sumProject(f.periodProjects, [](const PortfolioProjectReportSummary &p) { return p.valuedAmount; });
    f.forecastProfit =
        sumProject(f.periodProjects, [](const PortfolioProjectReportSummary &p) { return p.forecastProfit; });
    // The margin is the total profit over the total approved value, not a mean of the projects'
    // margins. Projects without a forecast add no profit but still add their approved value.
    if (f.approvedFinalAccount != 0) {
        f.forecastMargin = double(f.forecastProfit) / double(f.approvedFinalAccount) * 100;
    }

    // Record coverage.
    const int tenders = int(f.periodTenders.size());
    const int projects = int(f.periodProjects.size());
    auto countTenders = [&](const std::function<bool(const PreconstructionTenderSummary &)> &test) {
        return int(std::count_if(f.periodTenders.cbegin(), f.periodTenders.cend(), test));
    };
    auto countProjects = [&](const std::function<bool(const PortfolioProjectReportSummary &)> &test) {
        return int(std::count_if(f.periodProjects.cbegin(), f.periodProjects.cend(), test));
    };
    using T = const PreconstructionTenderSummary &;
    using P = const PortfolioProjectReportSummary &;
    // Each row's total is the size of the list it counts over: period tenders for the first seven,
    // period projects for the last three. Placeholder texts count as missing.
    f.coverage = {
        {QStringLiteral("Tender margins recorded"), countTenders([](T t) { return t.tenderMargin.has_value(); }),
         tenders},
        {QStringLiteral("Estimator allocated"),
         countTenders([](T t) { return t.estimator && !t.estimator->trimmed().isEmpty(); }), tenders},
        {QStringLiteral("Client recorded"),
         countTenders([](T t) { return recorded(t.client, QStringLiteral("Client not recorded")); }), tenders},
        {QStringLiteral("Tender value recorded"), countTenders([](T t) { return t.value > 0; }), tenders},
        {QStringLiteral("Return date recorded"), countTenders([](T t) { return t.returnDate.has_value(); }), tenders},
        {QStringLiteral("Workstream recorded"),
         countTenders([](T t) { return recorded(t.workstream, QStringLiteral("Unclassified")); }), tenders},
        {QStringLiteral("Region recorded"),
         countTenders([](T t) { return recorded(t.region, QStringLiteral("Unclassified")); }), tenders},
        {QStringLiteral("Financial Statements"), countProjects([](P p) { return p.hasFinancialStatement; }), projects},
        {QStringLiteral("CVR forecasts"), countProjects([](P p) { return p.forecastCost.has_value(); }), projects},
        {QStringLiteral("Valuation position"), countProjects([](P p) { return p.valuedAmount.has_value(); }), projects},
    };

    // Sorted lists.
    f.leadsByValue = largestFirst(data.leads, [](const PortfolioLeadReportSummary &l) { return penceOf(l.value); });
    f.projectsByValue =
        largestFirst(f.periodProjects, [](const PortfolioProjectReportSummary &p) { return penceOf(p.approvedValue); });
    return f;
}

} // namespace pellorin::reports
