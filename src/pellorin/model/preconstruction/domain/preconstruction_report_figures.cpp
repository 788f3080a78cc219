/*
 * Computes the figures of a preconstruction report from lists of tenders, leads and projects. The
 * entry point is compute: it widens the period to whole local days, picks the tenders with a date
 * inside it, and derives sets, totals, targets, tables and rankings from that selection. Its steps
 * build on each other, so the bounds come before the sets, the sets before the win rates, and the
 * value win rate and months before the targets. Leads are taken whole, while projects go through
 * their own period test. The free functions hold the shared rules for status, dates, margins and
 * labels, and keep no state apart from one constant label table.
 */
#include "model/preconstruction/domain/preconstruction_report_figures.h"

#include "core/values/date_forms.h"
#include "core/values/en_gb_format.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace pellorin {

namespace {

using FigureTender = PreconstructionTenderSummary;
using FigureTenders = QList<PreconstructionTenderSummary>;

// Keeps a missing time missing, so callers can convert without testing first.
std::optional<QDateTime> local(const std::optional<QDateTime> &time) {
    return time ? std::optional<QDateTime>(time->toLocalTime()) : std::nullopt;
}

QDateTime startOfDay(const QDate &day) { return QDateTime(day, QTime(0, 0)); }
// The last millisecond of the day, which lets the inclusive comparisons in inBounds cover the
// whole final day.
QDateTime endOfDay(const QDate &day) { return QDateTime(day, QTime(23, 59, 59, 999)); }
// The conversion comes before the date is taken because the day can differ: 23:30 UTC on 30 June
// is already 1 July in British Summer Time.
QDate reportCalendarDay(const QDateTime &time) { return time.toLocalTime().date(); }

// Both ends belong to the period. A missing time counts as outside, so a tender without any dates
// cannot enter the period.
bool inBounds(const std::optional<QDateTime> &time, const QDateTime &start, const QDateTime &end) {
    if (!time) {
        return false;
    }
    const QDateTime at = time->toLocalTime();
    return !(at < start) && !(at > end);
}

bool statusIs(const FigureTender &tender, const char *code) { return tender.status == QLatin1String(code); }

// Copies the matching tenders in their original order, which the stable sorts and first-appearance
// groups further on build upon.
template<typename Keep>
FigureTenders filtered(const FigureTenders &tenders, Keep keep) {
    FigureTenders out;
    for (const FigureTender &tender : tenders) {
        if (keep(tender)) {
            out.append(tender);
        }
    }
    return out;
}

// The en-GB whole percentage of a ratio, halves up.
QString reportWholePercent(double ratio) {
    // Adding 0.5 before floor sends halves upwards: a ratio of 0.125 gives 13%, and two wins out
    // of three give 67%.
    return QString::number(std::floor(ratio * 100 + 0.5), 'f', 0) + QLatin1Char('%');
}

// Stable, so items of equal value keep their earlier order and the report does not shuffle between
// runs. `value` is called twice per comparison and should stay cheap.
template<typename T, typename Value>
void sortDescending(QList<T> &items, Value value) {
    std::stable_sort(items.begin(), items.end(), [&value](const T &a, const T &b) { return value(a) > value(b); });
}

// Both dates must be set, as they are dereferenced unchecked; onTimeRateOf tests this first. The
// time of day in the return date is ignored: with a return at noon on 10 March, a submission at
// 17:00 that day is on time and one at 00:00 on 11 March is late.
bool onTime(const FigureTender &tender) {
    const QDateTime submitted = tender.submittedAt->toLocalTime();
    return !(submitted > endOfDay(reportCalendarDay(*tender.returnDate)));
}

// A fraction from 0 to 1 over the tenders that have both dates, so three timely out of four give
// 0.75. No value means nothing could be measured, which differs from 0, where everything was late.
std::optional<double> onTimeRateOf(const FigureTenders &tenders) {
    int both = 0;
    int timely = 0;
    for (const FigureTender &tender : tenders) {
        if (tender.submittedAt && tender.returnDate) {
            ++both;
            timely += onTime(tender) ? 1 : 0;
        }
    }
    return both == 0 ? std::nullopt : std::optional<double>(double(timely) / both);
}

// Groups in first-appearance order.
template<typename Key>
QList<QPair<QString, FigureTenders>> groupedBy(const FigureTenders &tenders, Key key) {
    QList<QPair<QString, FigureTenders>> groups;
    // Maps a key to a position in `groups`: the list keeps the order and the hash makes the lookup
    // fast. Positions stay valid when the list grows, which pointers into it might not.
    QHash<QString, qsizetype> index;
    for (const FigureTender &tender : tenders) {
        const QString k = key(tender);
        const auto found = index.constFind(k);
        if (found == index.cend()) {
            // The size is read before the append, when it equals the position the new group is
            // about to take.
            index.insert(k, groups.size());
            groups.append({k, {tender}});
        } else {
            groups[*found].second.append(tender);
        }
    }
    return groups;
}

// The win rate looks at decided tenders alone, so two won, one lost and three open give 67%, and a
// group with no decision shows "-". The average margin is the unweighted one.
PreconstructionBreakdownRow breakdownRow(const QString &label, const FigureTenders &tenders) {
    PreconstructionBreakdownRow row;
    row.label = label;
    row.opportunities = int(tenders.size());
    row.totalValue = preconstructionTotal(tenders);
    int decided = 0;
    for (const FigureTender &tender : tenders) {
        if (statusIs(tender, "won")) {
            ++row.won;
            row.securedValue += tender.value;
        }
        if (statusIs(tender, "won") || statusIs(tender, "lost")) {
            ++decided;
        }
    }
    row.winRate = decided == 0 ? QStringLiteral("-") : reportWholePercent(double(row.won) / decided);
    row.averageMargin = preconstructionSimpleMargin(tenders);
    return row;
}

// Sorting has to come before the cut, so that the limit drops the smallest totals and not the
// latest groups. Equal totals stay in order of first appearance.
template<typename Key>
QList<PreconstructionBreakdownRow> figureBreakdownTable(const FigureTenders &tenders, Key key, qsizetype limit) {
    QList<PreconstructionBreakdownRow> rows;
    for (const auto &[label, group] : groupedBy(tenders, key)) {
        rows.append(breakdownRow(label, group));
    }
    sortDescending(rows, [](const PreconstructionBreakdownRow &row) { return row.totalValue; });
    return rows.mid(0, limit);
}

// A limit belongs to the band above it: exactly 100000 falls in £100k-£250k. Zero and negative
// values land in the lowest band. The texts must match the band list in compute letter for letter,
// because tenders are assigned by comparing labels.
QString marginBandOf(double value) {
    if (value < 100000) {
        return QStringLiteral("<£100k");
    }
    if (value < 250000) {
        return QStringLiteral("£100k-£250k");
    }
    if (value < 500000) {
        return QStringLiteral("£250k-£500k");
    }
    if (value < 1000000) {
        return QStringLiteral("£500k-£1m");
    }
    return QStringLiteral("£1m+");
}

// Maps the project label to the shorter heading that compute seeds its lifecycle groups with.
// Other labels pass unchanged.
QString lifecycleStage(const QString &statusLabel) {
    return statusLabel == QLatin1String("Defects Period") ? QStringLiteral("Defects") : statusLabel;
}

// A share list shorter than twelve months counts the rest as 0. `i` must not be negative, since
// only the upper end is checked.
int shareAt(const QList<int> &shares, int i) { return i < shares.size() ? shares.at(i) : 0; }

} // namespace

// Defined by exclusion, so a status code unknown to this code counts as unresolved and adds to the
// live value.
bool isUnresolvedPreconstructionTender(const FigureTender &tender) {
    return !statusIs(tender, "won") && !statusIs(tender, "lost") && !statusIs(tender, "withdrawn");
}

bool isPreconstructionTenderingStage(const FigureTender &tender) {
    return isUnresolvedPreconstructionTender(tender) && !statusIs(tender, "submitted");
}

// A won tender stays in this stage until it has a project id, and an id of blanks counts as none.
// Such a tender is then also in the secured set, so the stage sets overlap and must not be added
// up.
bool isPreconstructionTenderSubmittedStage(const FigureTender &tender) {
    if (statusIs(tender, "submitted")) {
        return true;
    }
    return statusIs(tender, "won") && tender.wonProjectId.value_or(QString()).trimmed().isEmpty();
}

// The first date present wins, in the order return, submission, outcome. This decides the month a
// tender is counted in, and it may lie outside the report period.
std::optional<QDateTime> preconstructionReportingDate(const FigureTender &tender) {
    if (tender.returnDate) {
        return local(tender.returnDate);
    }
    if (tender.submittedAt) {
        return local(tender.submittedAt);
    }
    return local(tender.outcomeAt);
}

double preconstructionTotal(const FigureTenders &tenders) {
    double total = 0;
    for (const FigureTender &tender : tenders) {
        total += tender.value;
    }
    return total;
}

// Weights margins by tender value: 100,000 at 10 % and 300,000 at 6 % give 2,800,000 / 400,000 = 7
// %. Tenders with no margin or a value of zero or less are skipped, which keeps the weight from
// being negative and makes zero mean that nothing qualified.
std::optional<double> preconstructionWeightedMargin(const FigureTenders &tenders) {
    double weight = 0;
    double weighted = 0;
    for (const FigureTender &tender : tenders) {
        if (tender.tenderMargin && tender.value > 0) {
            weight += tender.value;
            weighted += tender.value * *tender.tenderMargin;
        }
    }
    return weight == 0 ? std::nullopt : std::optional<double>(weighted / weight);
}

// Plain mean in which each tender with a margin counts once, whatever its value: 10 % and 6 % give
// 8 %, where the weighted form may give 7 %. The result is display text, "-" when there is no
// margin.
QString preconstructionSimpleMargin(const FigureTenders &tenders) {
    double sum = 0;
    int count = 0;
    for (const FigureTender &tender : tenders) {
        if (tender.tenderMargin) {
            sum += *tender.tenderMargin;
            ++count;
        }
    }
    return count == 0 ? QStringLiteral("-") : formatDecimal(sum / count, 1) + QLatin1Char('%');
}

// Gives one group per calendar month from start to end, including months without tenders. A tender
// whose reporting date lies outside these months is dropped, even if another of its dates put it
// in the period, so the months can add up to less than the period total.
QList<PreconstructionMonthGroup> preconstructionMonthly(const FigureTenders &tenders, const QDateTime &start,
                                                        const QDateTime &end) {
    // Each tender's month once, then one pass per month.
    QHash<int, FigureTenders> byMonth;
    for (const FigureTender &tender : tenders) {
        if (const auto date = preconstructionReportingDate(tender)) {
            // Numbers months consecutively across years: December 2025 is 24311 and January 2026
            // is 24312. The lookup below has to use the same formula.
            byMonth[date->date().year() * 12 + date->date().month() - 1].append(tender);
        }
    }
    QList<PreconstructionMonthGroup> months;
    const QDate startDay = reportCalendarDay(start);
    const QDate endDay = reportCalendarDay(end);
    const QDate last(endDay.year(), endDay.month(), 1);
    // Starting on day 1 keeps addMonths from shortening dates such as the 31st, and makes the
    // comparison with `last` exact. An end month before the start month gives an empty list.
    for (QDate cursor(startDay.year(), startDay.month(), 1); cursor <= last; cursor = cursor.addMonths(1)) {
        PreconstructionMonthGroup group;
        group.month = cursor;
        group.tenders = byMonth.value(cursor.year() * 12 + cursor.month() - 1);
        for (const FigureTender &tender : group.tenders) {
            // A tender counts as submitted by date or by status, so one that has since been won
            // still counts if it has a submission date.
            group.submitted += tender.submittedAt || statusIs(tender, "submitted") ? 1 : 0;
            group.wins += tender.isWon() ? 1 : 0;
            group.losses += tender.isLost() ? 1 : 0;
            group.value += tender.value;
        }
        group.onTimeRate = onTimeRateOf(group.tenders);
        months.append(group);
    }
    return months;
}

// Decides by status and dates whether a project belongs in the report. The period is widened to
// whole local days, as in compute, so both apply the same limits.
bool preconstructionProjectIntersectsPeriod(const PortfolioProjectReportSummary &project,
                                            const PreconstructionReportOptions &options) {
    const QDateTime start = startOfDay(reportCalendarDay(options.periodStart));
    const QDateTime end = endOfDay(reportCalendarDay(options.periodEnd));
    if (project.statusLabel == QLatin1String("Completed")) {
        // A completed project is placed by one day, its handover or else its start. Without either
        // date it is left out, unlike an undated project in another status.
        const std::optional<QDateTime> date = project.handoverDate ? project.handoverDate : project.startDate;
        return inBounds(date, start, end);
    }
    if (!project.startDate && !project.handoverDate) {
        return true;
    }
    // Work starting after the period stays in when it is still Pre-start, so upcoming projects are
    // shown.
    if (project.startDate && project.startDate->toLocalTime() > end) {
        return project.statusLabel == QLatin1String("Pre-start");
    }
    if (project.handoverDate && project.handoverDate->toLocalTime() < start) {
        return false;
    }
    // What remains overlaps the period, and a single missing date is treated as open-ended on that
    // side.
    return true;
}

// Two of three projects give 67%. The test for zero prevents a division by zero and tells an empty
// report from 0 % coverage.
QString preconstructionCoverage(int count, int total) {
    if (total == 0) {
        return QStringLiteral("No projects");
    }
    return QString::number(std::round(double(count) / total * 100), 'f', 0) + QLatin1Char('%');
}

// The first rule that applies wins: a follow-up date, then a provisional forecast, then the bid
// gate. A provisional tender with a follow-up date therefore shows no probability here.
QString preconstructionPipelineControl(const FigureTender &tender, const QDateTime &periodEnd) {
    if (tender.nextFollowUpAt) {
        const QDateTime next = tender.nextFollowUpAt->toLocalTime();
        const QString day = formatDateMedium(next.date());
        // Compared with the start of the last day, so a follow-up on that day is not yet overdue.
        // compute uses the same cut-off for overdueFollowUps; keep the two in step.
        return next < startOfDay(reportCalendarDay(periodEnd)) ? QStringLiteral("Follow-up overdue ") + day
                                                               : QStringLiteral("Follow-up ") + day;
    }
    if (tender.isProvisional()) {
        return tender.masterProgrammeProbability
                   ? QStringLiteral("Forecast %1%").arg(*tender.masterProgrammeProbability)
                   : QStringLiteral("Provisional forecast");
    }
    if (tender.bidGateStatus == QLatin1String("bid")) {
        return QStringLiteral("Bid approved");
    }
    return preconstructionCodeLabel(tender.bidGateStatus);
}

// Text typed as follow-up status takes precedence over the date; blanks alone count as no text.
QString preconstructionLatestControl(const FigureTender &tender) {
    const QString status = tender.followUpStatus.value_or(QString()).trimmed();
    if (!status.isEmpty()) {
        return status;
    }
    if (tender.nextFollowUpAt) {
        return QStringLiteral("Follow-up ") + formatDateMedium(tender.nextFollowUpAt->toLocalTime().date());
    }
    return QStringLiteral("-");
}

QString preconstructionStatusLabel(const QString &code) {
    static const QHash<QString, QString> labels{
        {QStringLiteral("approved_to_contact"), QStringLiteral("Approved to contact")},
        {QStringLiteral("tender_requested"), QStringLiteral("Tender requested")},
        {QStringLiteral("received"), QStringLiteral("Tender received")},
        {QStringLiteral("estimating"), QStringLiteral("Estimating")},
        {QStringLiteral("internal_review"), QStringLiteral("Internal review")},
        {QStringLiteral("submitted"), QStringLiteral("Submitted")},
        {QStringLiteral("won"), QStringLiteral("Won")},
        {QStringLiteral("lost"), QStringLiteral("Lost")},
        {QStringLiteral("withdrawn"), QStringLiteral("Withdrawn")},
    };
    // A code not in the table falls back to a generated label, so a new status still shows
    // readable text.
    const auto found = labels.constFind(code);
    return found == labels.cend() ? preconstructionCodeLabel(code) : *found;
}

// Capitalises the first letter of each part, so "internal_review" becomes "Internal Review",
// whereas preconstructionStatusLabel gives "Internal review".
QString preconstructionCodeLabel(const QString &code) {
    QStringList parts = code.split(QLatin1Char('_'));
    for (QString &part : parts) {
        // Doubled or outer underscores produce empty parts, which have no first character to
        // change.
        if (!part.isEmpty()) {
            part[0] = part[0].toUpper();
        }
    }
    return parts.join(QLatin1Char(' '));
}

// Fills one result object from top to bottom, and later steps read fields set earlier, so blocks
// cannot be moved freely. The inputs are not modified; sorted lists are made on copies.
PreconstructionReportFigures PreconstructionReportFigures::compute(const FigureTenders &tenders,
                                                                   const QList<PortfolioLeadReportSummary> &leads,
                                                                   const QList<PortfolioProjectReportSummary> &projects,
                                                                   const PreconstructionReportOptions &options) {
    PreconstructionReportFigures f;
    const QDate firstDay = reportCalendarDay(options.periodStart);
    const QDate lastDay = reportCalendarDay(options.periodEnd);
    f.startBound = startOfDay(firstDay);
    f.endBound = endOfDay(lastDay);

    // Period tenders and their sets.
    f.periodTenders = filtered(tenders, [&f](const FigureTender &t) {
        return inBounds(t.returnDate, f.startBound, f.endBound) || inBounds(t.submittedAt, f.startBound, f.endBound) ||
               inBounds(t.outcomeAt, f.startBound, f.endBound);
    });
    f.secured = filtered(f.periodTenders, [](const FigureTender &t) { return t.isWon(); });
    f.lost = filtered(f.periodTenders, [](const FigureTender &t) { return t.isLost(); });
    f.withdrawn = filtered(f.periodTenders, [](const FigureTender &t) { return statusIs(t, "withdrawn"); });
    f.unresolved = filtered(f.periodTenders, isUnresolvedPreconstructionTender);
    f.submittedStage = filtered(f.periodTenders, isPreconstructionTenderSubmittedStage);
    f.tenderingStage = filtered(f.periodTenders, isPreconstructionTenderingStage);
    // Withdrawn tenders are not decisions and so do not lower the win rates.
    f.decided = int(f.secured.size() + f.lost.size());

    // Headline figures.
    f.tenderValue = preconstructionTotal(f.periodTenders);
    f.securedValue = preconstructionTotal(f.secured);
    f.lostValue = preconstructionTotal(f.lost);
    f.liveValue = preconstructionTotal(f.unresolved);
    // Both rates are fractions and fall back to 0 when nothing was decided, which the target
    // calculation below tests for.
    f.countWinRate = f.decided == 0 ? 0 : double(f.secured.size()) / f.decided;
    const double decidedValue = f.securedValue + f.lostValue;
    f.valueWinRate = decidedValue == 0 ? 0 : f.securedValue / decidedValue;
    f.weightedMargin = preconstructionWeightedMargin(f.periodTenders);
    f.securedWeightedMargin = preconstructionWeightedMargin(f.secured);
    const QDateTime endDayStart = startOfDay(lastDay);
    f.overdueFollowUps = filtered(f.unresolved, [&endDayStart](const FigureTender &t) {
        return t.nextFollowUpAt && t.nextFollowUpAt->toLocalTime() < endDayStart;
    });
    for (const FigureTender &tender : f.unresolved) {
        if (tender.isProvisional()) {
            // The probability is a percentage: 200,000 at 40 adds 80,000. A provisional tender
            // without one adds nothing.
            f.weightedForecast += tender.value * tender.masterProgrammeProbability.value_or(0) / 100.0;
        }
    }
    f.onTimeRate = onTimeRateOf(f.periodTenders);
    f.leadCount = int(leads.size());
    for (const PortfolioLeadReportSummary &lead : leads) {
        f.leadValue += lead.value;
    }

    // Months and the planning basis.
    f.monthsSpanned = (lastDay.year() - firstDay.year()) * 12 + (lastDay.month() - firstDay.month()) + 1;
    f.months = preconstructionMonthly(f.periodTenders, f.startBound, f.endBound);
    // Tender value needed to reach the turnover at the current win rate: 2,000,000 at 0.25 needs
    // 8,000,000. With a rate of 0 the target stays 0 and avoids the division.
    f.requiredAnnualTenderValue = f.valueWinRate > 0 ? options.turnoverTarget / f.valueWinRate : 0;
    // Shares are counted from the first month of the period, not from January. The clamp stops at
    // twelve months and turns a reversed period into none.
    const int shareMonths = std::clamp(f.monthsSpanned, 0, 12);
    for (int i = 0; i < shareMonths && i < options.monthlySharePercents.size(); ++i) {
        f.phasedShare += options.monthlySharePercents.at(i);
    }
    // With 8,000,000 a year and three months of 8 % each, the target is 24 % of it, 1,920,000. A
    // positive variance means more was tendered than planned.
    f.periodTenderTarget = f.requiredAnnualTenderValue * f.phasedShare / 100.0;
    f.periodTenderVariance = f.tenderValue - f.periodTenderTarget;
    f.grossProfitTarget = options.turnoverTarget * options.targetMarginPercent / 100.0;
    f.averageMonthlyTenderValue = f.requiredAnnualTenderValue / 12.0;
    const QDate firstMonth(firstDay.year(), firstDay.month(), 1);
    const QDate lastMonth(lastDay.year(), lastDay.month(), 1);
    // Twelve rows whatever the period length. Months after the period get a target but no actual,
    // and a longer period has later months that do not appear here.
    for (int i = 0; i < 12; ++i) {
        PreconstructionWeightedTarget row;
        row.month = firstMonth.addMonths(i);
        row.share = shareAt(options.monthlySharePercents, i);
        // Without a required value the target stays unset, and so does the variance, so no
        // misleading comparison with zero arises.
        if (f.requiredAnnualTenderValue != 0) {
            row.target = f.requiredAnnualTenderValue * row.share / 100.0;
        }
        // A month within the period gets an actual even when it is 0, which keeps "nothing
        // tendered" apart from "not in the period". The match works because both sides hold the
        // first of the month.
        if (row.month <= lastMonth) {
            double actual = 0;
            for (const PreconstructionMonthGroup &group : f.months) {
                if (group.month == row.month) {
                    actual += group.value;
                }
            }
            row.actual = actual;
        }
        if (row.target && row.actual) {
            row.variance = *row.actual - *row.target;
        }
        f.weightedTargets.append(row);
    }

    // Delivery projects.
    for (const PortfolioProjectReportSummary &project : projects) {
        if (preconstructionProjectIntersectsPeriod(project, options)) {
            f.periodProjects.append(project);
        }
    }
    // Seeding the stages fixes their order and keeps the empty ones in the report.
    for (const char *stage : {"Pre-start", "Active", "Defects", "On-Hold", "Completed"}) {
        f.lifecycle.append({QString::fromUtf8(stage), {}, 0});
    }
    for (const PortfolioProjectReportSummary &project : f.periodProjects) {
        const QString stage = lifecycleStage(project.statusLabel);
        auto group = std::find_if(f.lifecycle.begin(), f.lifecycle.end(),
                                  [&stage](const PreconstructionLifecycleGroup &g) { return g.stage == stage; });
        // An unexpected status gets its own group at the end, so no project is lost. The iterator
        // is fetched again because the append may move the elements.
        if (group == f.lifecycle.end()) {
            f.lifecycle.append({stage, {}, 0});
            group = f.lifecycle.end() - 1;
        }
        group->projects.append(project);
        group->approvedValue += project.approvedValue;

        f.approvedFinalAccount += project.approvedValue;
        f.valuedOrInvoiced += project.valuedAmount.value_or(0);
        f.forecastProfit += project.forecastProfit.value_or(0);
        f.forecastCostTotal += project.forecastCost.value_or(0);
        // The sums above treat a missing amount as 0; these counters record how many projects
        // supplied one.
        f.withFinancialStatement += project.hasFinancialStatement ? 1 : 0;
        f.withForecastCost += project.forecastCost ? 1 : 0;
        f.withValuation += project.valuedAmount ? 1 : 0;
    }
    // The first test prevents a division by zero; the second holds the margin back while no
    // forecast cost is known. A profit of 50,000 on 400,000 gives 12.5.
    if (f.approvedFinalAccount != 0 && f.forecastCostTotal != 0) {
        f.forecastMargin = f.forecastProfit / f.approvedFinalAccount * 100;
    }

    // Tables.
    f.clientRows = figureBreakdownTable(
        f.periodTenders, [](const FigureTender &t) { return t.client; }, 12);
    f.workstreamRows = figureBreakdownTable(
        f.periodTenders, [](const FigureTender &t) { return t.workstream; }, 12);
    f.regionRows = figureBreakdownTable(
        f.periodTenders, [](const FigureTender &t) { return t.region; }, 12);
    f.estimatorRows = figureBreakdownTable(
        f.periodTenders,
        [](const FigureTender &t) {
            const QString name = t.estimator.value_or(QString()).trimmed();
            // Missing and blank names share one row instead of forming separate groups.
            return name.isEmpty() ? QStringLiteral("Not allocated") : name;
        },
        10);
    for (const auto &[client, group] : groupedBy(f.periodTenders, [](const FigureTender &t) { return t.client; })) {
        f.clientValues.append({client, preconstructionTotal(group)});
    }
    sortDescending(f.clientValues, [](const QPair<QString, double> &entry) { return entry.second; });
    f.clientValues = f.clientValues.mid(0, 8);

    // Lists all bands, so an empty one still gets a row. The pound sign takes two bytes in UTF-8,
    // hence fromUtf8 and not a Latin-1 conversion.
    for (const char *band : {"<£100k", "£100k-£250k", "£250k-£500k", "£500k-£1m", "£1m+"}) {
        const QString label = QString::fromUtf8(band);
        const FigureTenders inBand =
            filtered(f.periodTenders, [&label](const FigureTender &t) { return marginBandOf(t.value) == label; });
        f.marginBands.append({label, int(inBand.size()), preconstructionTotal(inBand),
                              preconstructionSimpleMargin(inBand), preconstructionWeightedMargin(inBand)});
    }
    // Stages appear in the order their first tender does, not in workflow order.
    for (const auto &[code, group] : groupedBy(f.unresolved, [](const FigureTender &t) { return t.status; })) {
        f.pipelineByStage.append(
            {code, preconstructionCodeLabel(code), int(group.size()), preconstructionTotal(group)});
    }

    f.liveOpportunities = f.unresolved;
    sortDescending(f.liveOpportunities, [](const FigureTender &t) { return t.value; });
    f.liveOpportunities = f.liveOpportunities.mid(0, 8);

    FigureTenders securedByValue = f.secured;
    FigureTenders lostByValue = f.lost;
    sortDescending(securedByValue, [](const FigureTender &t) { return t.value; });
    sortDescending(lostByValue, [](const FigureTender &t) { return t.value; });
    // Row i pairs the i-th largest win with the i-th largest loss; the two are otherwise
    // unrelated. Two wins and nine losses give six rows, the last four without a win.
    const qsizetype outcomeRows = std::min<qsizetype>(6, std::max(securedByValue.size(), lostByValue.size()));
    for (qsizetype i = 0; i < outcomeRows; ++i) {
        PreconstructionOutcomeRow row;
        if (i < securedByValue.size()) {
            row.secured = securedByValue.at(i);
        }
        if (i < lostByValue.size()) {
            row.lost = lostByValue.at(i);
        }
        f.largestOutcomes.append(row);
    }

    f.leadPriorities = leads;
    const QDateTime undatedLead(QDate(2200, 1, 1), QTime(0, 0));
    // A planned follow-up outranks the expected tender date, even when the tender date is earlier.
    const auto leadKey = [&undatedLead](const PortfolioLeadReportSummary &lead) {
        if (lead.nextFollowUpAt) {
            return *lead.nextFollowUpAt;
        }
        return lead.expectedTenderDate ? *lead.expectedTenderDate : undatedLead;
    };
    std::stable_sort(f.leadPriorities.begin(), f.leadPriorities.end(),
                     [&leadKey](const PortfolioLeadReportSummary &a, const PortfolioLeadReportSummary &b) {
                         return leadKey(a) < leadKey(b);
                     });
    f.leadPriorities = f.leadPriorities.mid(0, 8);

    // Each tender's reporting date once: local-time conversions are not free.
    const qint64 undatedTender = QDateTime(QDate(1900, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
    // Sorting pairs of key and position moves small values instead of whole tenders.
    std::vector<std::pair<qint64, qsizetype>> registerKeys;
    registerKeys.reserve(size_t(f.periodTenders.size()));
    for (qsizetype i = 0; i < f.periodTenders.size(); ++i) {
        const FigureTender &t = f.periodTenders.at(i);
        // Same order of preference as preconstructionReportingDate, but without its conversion, as
        // milliseconds since the epoch do not depend on the time zone. Period tenders have at
        // least one of these dates, so the fallback merely guards the dereference.
        const std::optional<QDateTime> &date = t.returnDate    ? t.returnDate
                                               : t.submittedAt ? t.submittedAt
                                                               : t.outcomeAt;
        registerKeys.emplace_back(date ? date->toMSecsSinceEpoch() : undatedTender, i);
    }
    // Newest first, with equal times left in input order.
    std::stable_sort(registerKeys.begin(), registerKeys.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[key, i] : registerKeys) {
        f.tenderRegister.append(f.periodTenders.at(i));
    }

    f.deliveryProjects = f.periodProjects;
    sortDescending(f.deliveryProjects, [](const PortfolioProjectReportSummary &p) { return p.approvedValue; });
    f.deliveryProjects = f.deliveryProjects.mid(0, 14);

    // Completeness.
    const auto missing = [&f](auto lacks) { return int(filtered(f.periodTenders, lacks).size()); };
    // Workstream and region count as missing when they hold the text "Unclassified"; an empty text
    // would not be counted. The estimator test trims as the estimator table does, so its count
    // covers the tenders shown there as "Not allocated".
    f.completeness = {
        {QStringLiteral("Tender return date"), missing([](const FigureTender &t) { return !t.returnDate; })},
        {QStringLiteral("Estimator allocation"),
         missing([](const FigureTender &t) { return t.estimator.value_or(QString()).trimmed().isEmpty(); })},
        {QStringLiteral("Tender margin"), missing([](const FigureTender &t) { return !t.tenderMargin; })},
        {QStringLiteral("Workstream"),
         missing([](const FigureTender &t) { return t.workstream == QLatin1String("Unclassified"); })},
        {QStringLiteral("Region"),
         missing([](const FigureTender &t) { return t.region == QLatin1String("Unclassified"); })},
    };
    return f;
}

} // namespace pellorin
