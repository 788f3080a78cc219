/*
 * Builds, totals, apportions and groups the commercial figures of a list of projects. A portfolio
 * starts either blank, from the project records alone, or from stored document texts that are
 * decoded and summed on worker threads; both paths give one summary per project in the order of
 * the list. The totals are added up afresh from those summaries on each call, so no stored total
 * has to be kept in step. Scaling returns a changed copy for a reporting period, and grouping
 * copies summaries into buckets by status.
 */
#include "features/dashboard/domain/commercial_portfolio.h"

#include "core/values/row_chunks.h"
#include "model/commercial/domain/stored_commercial_document.h"

#include <algorithm>
#include <vector>

namespace pellorin::dashboard {

bool CommercialPortfolioSummary::hasStatements() const {
    return std::any_of(summaries.cbegin(), summaries.cend(),
                       [](const CommercialStatementSummary &summary) { return summary.hasStatement; });
}

double CommercialPortfolioSummary::contractSum() const {
    double total = 0;
    for (const CommercialStatementSummary &summary : summaries) {
        total += summary.contractSum;
    }
    return total;
}

double CommercialPortfolioSummary::approvedMovement() const {
    double total = 0;
    for (const CommercialStatementSummary &summary : summaries) {
        total += summary.approvedMovement;
    }
    return total;
}

double CommercialPortfolioSummary::pendingMovement() const {
    double total = 0;
    for (const CommercialStatementSummary &summary : summaries) {
        total += summary.pendingMovement;
    }
    return total;
}

CommercialPortfolioSummary blankCommercialSummary(const QList<Project> &projects) {
    CommercialPortfolioSummary portfolio;
    portfolio.summaries.reserve(projects.size());
    for (const Project &project : projects) {
        portfolio.summaries.append(CommercialStatementSummary::fromProjectAndJson(project, std::nullopt));
    }
    return portfolio;
}

CommercialPortfolioSummary portfolioFromDocuments(const QList<Project> &projects,
                                                  const QHash<QString, QString> &documentsByProject) {
    // Each distinct text is decoded once, however many projects carry it.
    QList<QString> texts;
    // Maps a text to its position in texts. Three projects with texts A, B, A give texts {A, B}
    // and textOfProject {0, 1, 0}; a project without an entry keeps -1.
    QHash<QString, qsizetype> textIndex;
    std::vector<qsizetype> textOfProject(std::size_t(projects.size()), -1);
    for (qsizetype i = 0; i < projects.size(); ++i) {
        const auto text = documentsByProject.constFind(projects.at(i).id);
        if (text == documentsByProject.cend()) {
            continue;
        }
        auto known = textIndex.constFind(*text);
        if (known == textIndex.cend()) {
            // texts.size() is read before the append below, so it is the position the new text is
            // about to take. Swapping the two lines would put each index one too high.
            known = textIndex.insert(*text, texts.size());
            texts.append(*text);
        }
        textOfProject[std::size_t(i)] = *known;
    }
    // Decoding a document and summing a project are independent of every other project and are
    // nearly all of the work, so both run in slices on the worker pool; the list keeps project order.
    std::vector<std::optional<StoredCommercialDocument>> documents(std::size_t(texts.size()));
    // The vector has its full size beforehand and each slice writes only its own elements, so no
    // lock is needed. Growing it inside a slice would break that.
    rows::inParallelChunks(texts.size(), 8, [&texts, &documents](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            documents[std::size_t(i)] = StoredCommercialDocument::read(texts.at(i));
        }
    });
    std::vector<CommercialStatementSummary> summaries(std::size_t(projects.size()));
    rows::inParallelChunks(projects.size(), 8, [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const qsizetype text = textOfProject[std::size_t(i)];
            // The conditional yields an optional of its own, so projects that share a text each
            // work from a copy of the decoded document.
            summaries[std::size_t(i)] =
                commercialSummaryOf(projects.at(i), text < 0 ? std::nullopt : documents[std::size_t(text)]);
        }
    });
    // Freeing the decoded documents is a fair share of the work too.
    rows::inParallelChunks(qsizetype(documents.size()), 8, [&documents](qsizetype from, qsizetype to) {
        // Waits until the summaries are done, because several projects may read the same document.
        for (qsizetype i = from; i < to; ++i) {
            documents[std::size_t(i)].reset();
        }
    });
    CommercialPortfolioSummary portfolio;
    portfolio.summaries.reserve(projects.size());
    for (CommercialStatementSummary &summary : summaries) {
        portfolio.summaries.append(std::move(summary));
    }
    return portfolio;
}

CommercialStatementSummary scaleCommercialSummary(const CommercialStatementSummary &summary,
                                                  const std::optional<DashboardReportingPeriod> &period,
                                                  double factor) {
    // Starting from a copy keeps the fields that are not apportioned, such as the project name and
    // status.
    CommercialStatementSummary scaled = summary;
    QList<CommercialValuationEntrySummary> inPeriod;
    double dated = 0;
    double undated = 0;
    for (const CommercialValuationEntrySummary &entry : summary.valuationEntries) {
        if (!entry.date) {
            undated += entry.value;
            continue;
        }
        const QDate day = entry.date->date();
        if (period && (day < period->start || day > period->end)) {
            continue;
        }
        inPeriod.append(entry);
        dated += entry.value;
    }
    // Tests the source's entries, not inPeriod: when all dated entries fall outside the period the
    // valuation becomes 0, not the scaled stored figure.
    if (summary.valuationEntries.isEmpty()) {
        scaled.currentValuation =
            summary.currentValuation ? std::optional<double>(*summary.currentValuation * factor) : std::nullopt;
    } else {
        // With 100 dated inside the period, 40 undated and a factor of 0.5 this gives 100 + 20 =
        // 120. Without a period it is 140, whatever the factor.
        scaled.currentValuation = dated + (period ? undated * factor : undated);
    }
    scaled.valuationEntries = inPeriod;
    scaled.contractSum = summary.contractSum * factor;
    scaled.provisionalSumOmits = summary.provisionalSumOmits * factor;
    scaled.provisionalSumAdds = summary.provisionalSumAdds * factor;
    scaled.variationOmits = summary.variationOmits * factor;
    scaled.variationAdds = summary.variationAdds * factor;
    scaled.approvedMovement = summary.approvedMovement * factor;
    scaled.pendingMovement = summary.pendingMovement * factor;
    if (summary.cvrForecastCost) {
        scaled.cvrForecastCost = *summary.cvrForecastCost * factor;
    }
    for (CommercialCvrSectionSummary &section : scaled.cvrSections) {
        section.actualCost *= factor;
        section.remainingCost *= factor;
        section.forecastCost *= factor;
    }
    return scaled;
}

QList<FinancialStatusBucket> financialRowsByStatus(const QList<CommercialStatementSummary> &summaries) {
    QList<FinancialStatusBucket> buckets;
    for (const ProjectStatus status : allProjectStatuses) {
        FinancialStatusBucket bucket{status, {}};
        for (const CommercialStatementSummary &summary : summaries) {
            if (summary.status == status) {
                bucket.summaries.append(summary);
            }
        }
        if (bucket.summaries.isEmpty()) {
            continue;
        }
        std::stable_sort(bucket.summaries.begin(), bucket.summaries.end(),
                         [](const CommercialStatementSummary &a, const CommercialStatementSummary &b) {
                             // Comparing code units puts "Zeta" before "alpha". Equal names keep
                             // the order they came in, because the sort is stable.
                             return QString::compare(a.projectName, b.projectName, Qt::CaseSensitive) < 0;
                         });
        buckets.append(bucket);
    }
    return buckets;
}

} // namespace pellorin::dashboard
