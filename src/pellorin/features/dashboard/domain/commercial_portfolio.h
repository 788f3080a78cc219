#pragma once

#include "model/commercial/domain/commercial_statement_summary.h"
#include "model/projects/domain/project.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::dashboard {

// The reporting period the dashboard apportions figures to: two calendar days, both included.
struct DashboardReportingPeriod {
    QDate start;
    QDate end;
};

// The commercial summaries of the visible projects, in project-list order. Money in pounds.
struct CommercialPortfolioSummary {
    QList<CommercialStatementSummary> summaries;

    bool hasStatements() const;
    double contractSum() const;
    double approvedMovement() const;
    double pendingMovement() const;
};

// The summaries of a status, in the order they were grouped.
struct FinancialStatusBucket {
    ProjectStatus status = ProjectStatus::planned;
    QList<CommercialStatementSummary> summaries;
};

// One summary per project from its record alone: what the dashboard shows until documents arrive.
CommercialPortfolioSummary blankCommercialSummary(const QList<Project> &projects);

// One summary per project from the documents by project id (absent, blank, unreadable or non-object
// text gives a summary without a document). A text shared by several projects is decoded once.
CommercialPortfolioSummary portfolioFromDocuments(const QList<Project> &projects,
                                                  const QHash<QString, QString> &documentsByProject);

// The summary apportioned to a period by `factor` (the share of the project's days inside it).
// Dated valuation entries count only inside the period; undated ones count (scaled when a period is
// given) but leave the entry list.
CommercialStatementSummary scaleCommercialSummary(const CommercialStatementSummary &summary,
                                                  const std::optional<DashboardReportingPeriod> &period, double factor);

// The summaries by status in the register's status order, each bucket sorted by project name (code
// units, case-sensitive); empty buckets left out.
QList<FinancialStatusBucket> financialRowsByStatus(const QList<CommercialStatementSummary> &summaries);

} // namespace pellorin::dashboard
