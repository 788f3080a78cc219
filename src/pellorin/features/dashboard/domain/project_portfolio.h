#pragma once

#include "model/commercial/domain/commercial_statement_summary.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "features/dashboard/domain/feature_rows.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/tender_records.h"
#include "model/projects/domain/project.h"

#include <QList>
#include <QString>

#include <optional>

// The projects panel's rules: which projects, tenders and leads it lists for a search and a
// selection, and the figures of its project rows. Pure; no widgets.
namespace pellorin::dashboard {

// The search as matched: trimmed and lower-cased; empty matches everything.
QString searchQuery(const QString &text);
// The trimmed client name, or "No client recorded".
QString clientLabel(const Project &project);
// On the project name, job number, client label or site address.
bool projectMatches(const Project &project, const QString &query);
// On the name, client or workstream.
bool tenderMatches(const PreconstructionTenderSummary &tender, const QString &query);
bool leadMatches(const PotentialLeadSummary &lead, const QString &query);

// The first present of contract value, purchase order value and original tender sum, summed.
double contractTotal(const QList<Project> &projects);
// The trimmed name, or "Unallocated".
QString teamMemberName(const std::optional<QString> &name);

struct ProjectStatusBucket {
    ProjectStatus status = ProjectStatus::planned;
    QList<Project> projects;
};
// One bucket per status in status order, each the matching projects by name (code units); empty
// buckets are left out. `inNameOrder`: the projects are already by name, so the buckets keep their
// order.
QList<ProjectStatusBucket> projectsByStatus(const QList<Project> &projects, const QString &query,
                                            bool inNameOrder = false);

// Exactly "discovered", "qualified" or "pursuing".
bool isOpenStageLead(const PotentialLeadSummary &lead);
bool isSubmittedOrWon(const PreconstructionTenderSummary &tender);

struct PortfolioPanelSelection {
    QList<Project> visibleProjects;
    QList<PreconstructionTenderSummary> tenders;
    QList<PotentialLeadSummary> openLeads;
    std::optional<ProjectStatus> statusFilter;
    std::optional<DashboardPipelineKey> pipeline;
    bool maySeePreconstruction = false;
    QString search; // as typed
    // The projects, tenders and leads are already in the panel's order (putInPanelOrder), so a
    // keystroke filters them without sorting again.
    bool inPanelOrder = false;
};

// Puts the selection's projects (by name), tenders (by priority) and leads (by expected tender
// date) in the order the panel lists them, once per inputs rather than per keystroke.
void putInPanelOrder(PortfolioPanelSelection &selection);

// What the panel lists for a selection.
struct PortfolioPanelModel {
    QList<ProjectStatusBucket> buckets;
    QList<PreconstructionTenderSummary> tendering; // live, matching, neither submitted nor won
    QList<PreconstructionTenderSummary> submitted; // live, matching, submitted or won
    QList<PotentialLeadSummary> leads;             // open stage, matching, by expected tender date
    PipelineCounts counts;                         // independent of the search
    bool hasContent = false;
    bool leadsGroup = false;
    bool tenderingGroup = false;
    bool submittedGroup = false;
    bool noMatch = false; // "No projects match that search or status."
};
PortfolioPanelModel panelModel(const PortfolioPanelSelection &selection);

// The figures of one project row, in pounds.
struct ProjectRowFigures {
    double approved = 0;    // V
    double pending = 0;     // P
    double contractSum = 0; // C
    QString variationRatio; // R
    double agreed = 0;      // A
    std::optional<double> invoiced;
    std::optional<double> outstanding;
    std::optional<double> retentionOwed;
    std::optional<int> snagsOpen;
};
ProjectRowFigures projectRowFigures(const Project &project, const CommercialStatementSummary *summary,
                                    const DashboardFeatureProjectRow *featureRow);

// The figures of one named statement's row.
struct StatementRowFigures {
    double agreed = 0;
    double outstanding = 0;
    QString variationRatio;
    std::optional<double> retentionOwed;
};
StatementRowFigures statementRowFigures(const Project &project, const CommercialNamedStatementSummary &statement);

// The statements a project's row shows one line each for: the first two, when the summary holds two
// or more and the project is not completed; otherwise none (one plain row).
QList<CommercialNamedStatementSummary> statementLines(const Project &project,
                                                      const CommercialStatementSummary *summary);

// "Not set" when the base is 0, else the share with one decimal and "%".
QString variationRatioText(double movement, double base);

} // namespace pellorin::dashboard
