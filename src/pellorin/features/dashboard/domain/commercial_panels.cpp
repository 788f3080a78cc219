/*
 * Turns projects, period rows and commercial summaries into figures, ring slices and short texts.
 * The functions keep no state and work on what they are given. portfolioInsightFigures ties the
 * portfolio part together: it groups the clients once and builds the client ring from those
 * groups, then filters the live summaries and takes both the authorised slices and their total
 * from them.
 */
#include "features/dashboard/domain/commercial_panels.h"

#include "core/values/en_gb_format.h"
#include "features/dashboard/domain/dashboard_page_rules.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace pellorin::dashboard {

// Uses the same test as profitabilityFigures, so the length of this list equals its `reporting`
// count. The test is for presence: a forecast cost of 0 still counts.
QList<PeriodCommercialRow> reportingRows(const QList<PeriodCommercialRow> &rows) {
    QList<PeriodCommercialRow> reporting;
    for (const PeriodCommercialRow &row : rows) {
        if (row.fullSummary.cvrForecastCost) {
            reporting << row;
        }
    }
    return reporting;
}

// Rows without a forecast cost are left out of the agreed value as well, since their income would
// otherwise count as pure profit. Contract 100, approved movement 20 and forecast cost 90 give an
// agreed value of 120, a profit of 30 and a margin of 25.
ProfitabilityFigures profitabilityFigures(const QList<PeriodCommercialRow> &rows) {
    ProfitabilityFigures figures;
    figures.rows = rows.size();
    for (const PeriodCommercialRow &row : rows) {
        const CommercialStatementSummary &summary = row.fullSummary;
        if (!summary.cvrForecastCost) {
            continue;
        }
        ++figures.reporting;
        figures.agreedValue += summary.contractSum + summary.approvedMovement;
        figures.forecastCost += *summary.cvrForecastCost;
    }
    figures.forecastProfit = figures.agreedValue - figures.forecastCost;
    figures.forecastMargin = figures.agreedValue == 0 ? 0 : figures.forecastProfit / figures.agreedValue * 100;
    return figures;
}

// A margin of 9.96 is shown as "10.0%" but still gets the warning tone.
StatusTone marginTone(double margin) {
    if (margin >= 10) {
        return StatusTone::Success;
    }
    return margin >= 5 ? StatusTone::Warning : StatusTone::Danger;
}

QString marginText(double margin) { return formatDecimal(margin, 1, false) + QLatin1Char('%'); }

// The rank counts from 0. The limit of 4 has to match the one in clientChartSegments, or named
// clients would share the accent of the rest.
DashboardAccent clientAccent(qsizetype rank) {
    static constexpr DashboardAccent first[] = {DashboardAccent::firstClient, DashboardAccent::secondClient,
                                                DashboardAccent::thirdClient, DashboardAccent::fourthClient};
    return rank >= 0 && rank < 4 ? first[rank] : DashboardAccent::otherClients;
}

QString noClientKey() { return QStringLiteral("No client recorded"); }

QString otherClientsLabel() { return QStringLiteral("Other clients"); }

// authorisedValueSegments lists the same three statuses; a status added here alone would count in
// the authorised total without getting a slice.
bool isLiveStatus(ProjectStatus status) {
    return status == ProjectStatus::planned || status == ProjectStatus::active ||
           status == ProjectStatus::defectsPeriod;
}

QList<DonutSegment> statusSegments(const QList<Project> &projects) {
    // Indexed by the enum's numeric value, so the statuses must run from 0 without gaps and all be
    // listed in allProjectStatuses.
    int counts[allProjectStatuses.size()] = {};
    for (const Project &project : projects) {
        ++counts[static_cast<std::size_t>(project.status)];
    }
    QList<DonutSegment> segments;
    for (const ProjectStatus status : allProjectStatuses) {
        const int count = counts[static_cast<std::size_t>(status)];
        if (count > 0) {
            segments.append({projectstatus::label(status), double(count), stageAccent(status)});
        }
    }
    return segments;
}

// The project's own status decides what is live, not the status held in the summary. A summary
// whose project is not in `projects` is dropped.
CommercialPortfolioSummary liveSummaries(const QList<Project> &projects, const CommercialPortfolioSummary &period) {
    QSet<QString> live;
    for (const Project &project : projects) {
        if (isLiveStatus(project.status)) {
            live.insert(project.id);
        }
    }
    CommercialPortfolioSummary result;
    for (const CommercialStatementSummary &summary : period.summaries) {
        if (live.contains(summary.projectId)) {
            result.summaries.append(summary);
        }
    }
    return result;
}

QList<DonutSegment> authorisedValueSegments(const CommercialPortfolioSummary &live) {
    QList<DonutSegment> segments;
    // One pass per status keeps the slice order fixed whatever the order of the summaries.
    for (const ProjectStatus status : {ProjectStatus::planned, ProjectStatus::active, ProjectStatus::defectsPeriod}) {
        double total = 0;
        for (const CommercialStatementSummary &summary : live.summaries) {
            if (summary.status == status) {
                total += summary.contractSum;
            }
        }
        if (total > 0) {
            segments.append({projectstatus::label(status), total, stageAccent(status)});
        }
    }
    return segments;
}

QList<ClientProjectBucket> projectsByClient(const QList<Project> &projects) {
    QList<ClientProjectBucket> buckets;
    // Holds positions, not pointers, because appending to `buckets` may move its elements.
    QHash<QString, qsizetype> byKey;
    for (const Project &project : projects) {
        // A missing name and one of blanks only end up in the same group. The comparison is
        // case-sensitive, so "Acme" and "ACME" stay apart.
        QString key = project.clientName.value_or(QString()).trimmed();
        if (key.isEmpty()) {
            key = noClientKey();
        }
        const auto found = byKey.constFind(key);
        if (found == byKey.cend()) {
            byKey.insert(key, buckets.size());
            buckets.append({key, {project}});
        } else {
            buckets[*found].clientProjects.append(project);
        }
    }
    for (ClientProjectBucket &bucket : buckets) {
        std::stable_sort(bucket.clientProjects.begin(), bucket.clientProjects.end(),
                         [](const Project &a, const Project &b) { return a.projectName < b.projectName; });
    }
    const QString none = noClientKey();
    std::stable_sort(buckets.begin(), buckets.end(),
                     [&none](const ClientProjectBucket &a, const ClientProjectBucket &b) {
                         const bool aNone = a.client == none;
                         const bool bNone = b.client == none;
                         if (aNone != bNone) {
                             // When exactly one side is the group without a client, `a` goes first
                             // only if `b` is that group; this puts it last however many projects
                             // it holds.
                             return bNone;
                         }
                         if (a.clientProjects.size() != b.clientProjects.size()) {
                             return a.clientProjects.size() > b.clientProjects.size();
                         }
                         return a.client < b.client;
                     });
    return buckets;
}

QList<DonutSegment> clientChartSegments(const QList<Project> &projects) {
    return clientChartSegments(projectsByClient(projects));
}

// Expects the order projectsByClient gives, as position alone decides who gets a slice. Clients
// with 5, 4, 3, 2, 1 and 1 projects give four slices and "Other clients" with 2.
QList<DonutSegment> clientChartSegments(const QList<ClientProjectBucket> &buckets) {
    QList<DonutSegment> segments;
    qsizetype others = 0;
    for (qsizetype i = 0; i < buckets.size(); ++i) {
        const qsizetype count = buckets.at(i).clientProjects.size();
        if (i < 4) {
            segments.append({buckets.at(i).client, double(count), clientAccent(i)});
        } else {
            others += count;
        }
    }
    if (others > 0) {
        segments.append({otherClientsLabel(), double(others), DashboardAccent::otherClients});
    }
    return segments;
}

QString clientCount(qsizetype count) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" client") : QStringLiteral(" clients"));
}

PortfolioInsightFigures portfolioInsightFigures(const QList<Project> &projects,
                                                const CommercialPortfolioSummary &periodSummary) {
    PortfolioInsightFigures figures;
    figures.statusSegments = statusSegments(projects);
    figures.clients = projectsByClient(projects);
    figures.clientSegments = clientChartSegments(figures.clients);
    figures.live = liveSummaries(projects, periodSummary);
    figures.authorisedSegments = authorisedValueSegments(figures.live);
    // Taken from the summaries, not the slices: planned 300 and active -100 draw one slice of 300,
    // while the total is 200.
    figures.authorisedTotal = figures.live.contractSum();
    return figures;
}

// The three sums come from the caller; only the net invoiced figure is added up from `summaries`.
// Contract 100, approved 20 and pending 30 give finals of 120 and 150.
SnapshotFigures snapshotFigures(const QList<CommercialStatementSummary> &summaries, double contract, double approved,
                                double pending) {
    SnapshotFigures figures;
    figures.contract = contract;
    figures.approved = approved;
    figures.pending = pending;
    figures.approvedFinal = contract + approved;
    figures.potentialFinal = figures.approvedFinal + pending;
    for (const CommercialStatementSummary &summary : summaries) {
        figures.netInvoiced += summary.currentValuation.value_or(0);
    }
    // Absolute values let a negative figure set the scale too, and the floor of 1 keeps it above 0
    // when every figure is 0.
    figures.barScale = std::max({std::abs(contract), std::abs(figures.approvedFinal), std::abs(figures.potentialFinal),
                                 std::abs(figures.netInvoiced), 1.0});
    // With no positive approved final the share stays 0. Otherwise 90 invoiced of 120 gives 75;
    // clamping before rounding keeps the result within int.
    if (figures.approvedFinal > 0) {
        const double share = std::clamp(figures.netInvoiced / figures.approvedFinal * 100, 0.0, 999.0);
        figures.invoicedShare = int(std::lround(share));
    }
    return figures;
}

// A movement of 5 on a base of 200 reads "+2.50% impact". The sign is chosen before rounding, so a
// tiny positive share reads "+0.00% impact".
QString impactText(double movement, double base) {
    if (base == 0) {
        return QStringLiteral("Impact not set");
    }
    const double share = movement / base * 100;
    return (share > 0 ? QStringLiteral("+") : QString()) + formatDecimal(share, 2, false) + QStringLiteral("% impact");
}

double barFill(double value, double scale) {
    // Written as a negation so that a NaN scale is caught as well; `scale <= 0` would let it
    // through.
    if (!(scale > 0)) {
        return 0;
    }
    // The sign is dropped: -50 on a scale of 200 fills 0.25 of the bar, just as 50 does.
    return std::clamp(std::abs(value) / scale, 0.0, 1.0);
}

} // namespace pellorin::dashboard
