#pragma once

#include "model/commercial/domain/commercial_statement_summary.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/preconstruction_report_figures.h"
#include "model/preconstruction/domain/tender_records.h"
#include "model/projects/domain/project.h"

#include <QList>

namespace pellorin::reports {

// What the portfolio performance review reads of one workspace: every tender summary, one report
// summary per open lead and one per project, each list in the order its repository answers. Three
// empty lists stand for no active workspace.
struct PortfolioPerformanceData {
    QList<PreconstructionTenderSummary> tenders;
    QList<PortfolioLeadReportSummary> leads;
    QList<PortfolioProjectReportSummary> projects;
};

namespace portfolio_performance_data {

// A project's delivery and commercial figures from its commercial summary (built with the project's
// document, or without one when it has none).
PortfolioProjectReportSummary projectSummary(const Project &project, const CommercialStatementSummary &commercial);
// An open lead as the review lists it.
PortfolioLeadReportSummary leadSummary(const PotentialLeadSummary &lead);

} // namespace portfolio_performance_data

} // namespace pellorin::reports
