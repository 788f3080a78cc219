/*
 * Works out what the dashboard's portfolio panel lists and the money figures on its rows.
 * panelModel filters projects, tenders and leads by the search text, groups them and decides which
 * groups are shown and whether nothing matched. putInPanelOrder can sort a selection beforehand
 * and marks it, and panelModel then trusts that mark and skips its own sorting. projectRowFigures
 * and statementRowFigures compute one row each and share the helpers for ratio and retention.
 */
#include "features/dashboard/domain/project_portfolio.h"

#include "core/values/en_gb_format.h"
#include "features/dashboard/domain/defects_retention.h"

#include <algorithm>

namespace pellorin::dashboard {

namespace {

bool textMatches(const QString &text, const QString &query) { return text.contains(query, Qt::CaseInsensitive); }

// The panel's orders: projects by name (code units), tenders by priority, leads by expected tender
// date with undated ones last.
bool panelProjectByName(const Project &a, const Project &b) { return a.projectName < b.projectName; }

// Turns the three-way comparison into the "less than" a sort needs; ties give false, so a stable
// sort keeps their order.
bool panelTenderByPriority(const PreconstructionTenderSummary &a, const PreconstructionTenderSummary &b) {
    return compareTenderPriority(a, b) < 0;
}

bool panelLeadByExpectedTender(const PotentialLeadSummary &a, const PotentialLeadSummary &b) {
    // One date is missing here: the dated lead goes first. Below, two undated leads count as
    // equal.
    if (a.expectedTenderDate.has_value() != b.expectedTenderDate.has_value()) {
        return a.expectedTenderDate.has_value();
    }
    return a.expectedTenderDate && *a.expectedTenderDate < *b.expectedTenderDate;
}

// A present zero counts as a value: none, 0, 5000 gives 0, not 5000.
std::optional<double> firstPresentValue(std::initializer_list<std::optional<double>> values) {
    for (const std::optional<double> &value : values) {
        if (value) {
            return value;
        }
    }
    return std::nullopt;
}

// The percentage is in whole percents: 5 on 200,000 gives 10,000. A missing or non-positive
// percentage or a non-positive agreed value gives no figure rather than zero.
std::optional<double> retentionOwedOn(const Project &project, double agreed) {
    const std::optional<double> percentage = project.retentionPercentage;
    if (!percentage || *percentage <= 0 || agreed <= 0) {
        return std::nullopt;
    }
    return agreed * *percentage / 100;
}

} // namespace

// Text made of spaces becomes empty, and an empty query matches everything. Matching ignores case
// anyway.
QString searchQuery(const QString &text) { return text.trimmed().toLower(); }

QString clientLabel(const Project &project) {
    const QString client = project.clientName.value_or(QString()).trimmed();
    return client.isEmpty() ? QStringLiteral("No client recorded") : client;
}

bool projectMatches(const Project &project, const QString &query) {
    if (query.isEmpty()) {
        return true;
    }
    // The client is searched as its label, so "no client" finds projects without one. A missing
    // job number or address is searched as empty text and matches nothing.
    return textMatches(project.projectName, query) || textMatches(project.jobNumber.value_or(QString()), query) ||
           textMatches(clientLabel(project), query) || textMatches(project.siteAddress.value_or(QString()), query);
}

bool tenderMatches(const PreconstructionTenderSummary &tender, const QString &query) {
    return query.isEmpty() || textMatches(tender.name, query) || textMatches(tender.client, query) ||
           textMatches(tender.workstream, query);
}

bool leadMatches(const PotentialLeadSummary &lead, const QString &query) {
    return query.isEmpty() || textMatches(lead.name, query) || textMatches(lead.client, query) ||
           textMatches(lead.workstream, query);
}

double contractTotal(const QList<Project> &projects) {
    double total = 0;
    for (const Project &project : projects) {
        // One figure per project, in this order of preference: with no contract value, a purchase
        // order of 40,000 and a tender sum of 50,000, it adds 40,000. A project with none adds
        // zero.
        total += firstPresentValue({project.contractValue, project.purchaseOrderValue, project.originalTenderSum})
                     .value_or(0);
    }
    return total;
}

QString teamMemberName(const std::optional<QString> &name) {
    const QString trimmed = name.value_or(QString()).trimmed();
    return trimmed.isEmpty() ? QStringLiteral("Unallocated") : trimmed;
}

// Pass `inNameOrder` as true only for a list already sorted by name. Filtering keeps the order, so
// the sort can be skipped; an unsorted list would stay unsorted within its buckets.
QList<ProjectStatusBucket> projectsByStatus(const QList<Project> &projects, const QString &query, bool inNameOrder) {
    QList<ProjectStatusBucket> buckets;
    for (const ProjectStatus status : allProjectStatuses) {
        ProjectStatusBucket bucket{status, {}};
        for (const Project &project : projects) {
            if (project.status == status && projectMatches(project, query)) {
                bucket.projects.append(project);
            }
        }
        if (bucket.projects.isEmpty()) {
            continue;
        }
        if (!inNameOrder) {
            std::stable_sort(bucket.projects.begin(), bucket.projects.end(), panelProjectByName);
        }
        buckets.append(std::move(bucket));
    }
    return buckets;
}

// The stage must match exactly, including case; any other text counts as not open.
bool isOpenStageLead(const PotentialLeadSummary &lead) {
    return lead.stage == QLatin1String("discovered") || lead.stage == QLatin1String("qualified") ||
           lead.stage == QLatin1String("pursuing");
}

bool isSubmittedOrWon(const PreconstructionTenderSummary &tender) {
    return tender.status == QLatin1String("submitted") || tender.status == QLatin1String("won");
}

// A second call does nothing. Code that later adds or renames items has to restore the order or
// clear the mark, because panelModel relies on it. Removing items does no harm.
void putInPanelOrder(PortfolioPanelSelection &selection) {
    if (selection.inPanelOrder) {
        return;
    }
    std::stable_sort(selection.visibleProjects.begin(), selection.visibleProjects.end(), panelProjectByName);
    std::stable_sort(selection.tenders.begin(), selection.tenders.end(), panelTenderByPriority);
    std::stable_sort(selection.openLeads.begin(), selection.openLeads.end(), panelLeadByExpectedTender);
    selection.inPanelOrder = true;
}

PortfolioPanelModel panelModel(const PortfolioPanelSelection &selection) {
    PortfolioPanelModel model;
    const QString query = searchQuery(selection.search);
    // With a pipeline chosen the project buckets stay empty.
    if (!selection.pipeline) {
        model.buckets = projectsByStatus(selection.visibleProjects, query, selection.inPanelOrder);
        // On-hold projects are left out unless the filter asks for them. Other filter values are
        // not applied here, so visibleProjects decides what they list.
        if (selection.statusFilter != ProjectStatus::onHold) {
            model.buckets.removeIf(
                [](const ProjectStatusBucket &bucket) { return bucket.status == ProjectStatus::onHold; });
        }
    }

    QList<PreconstructionTenderSummary> matching;
    for (const PreconstructionTenderSummary &tender : selection.tenders) {
        if (!tender.isLive()) {
            continue;
        }
        // Counted before the search is applied, so typing a query does not change the counts. The
        // leads below are counted the same way.
        if (tender.status != QLatin1String("submitted")) {
            ++model.counts.tendering;
        } else {
            ++model.counts.submitted;
        }
        if (tenderMatches(tender, query)) {
            matching.append(tender);
        }
    }
    // Sorted before the split, so both lists inherit the priority order.
    if (!selection.inPanelOrder) {
        std::stable_sort(matching.begin(), matching.end(), panelTenderByPriority);
    }
    for (const PreconstructionTenderSummary &tender : std::as_const(matching)) {
        (isSubmittedOrWon(tender) ? model.submitted : model.tendering).append(tender);
    }

    for (const PotentialLeadSummary &lead : selection.openLeads) {
        if (!isOpenStageLead(lead)) {
            continue;
        }
        ++model.counts.leads;
        if (leadMatches(lead, query)) {
            model.leads.append(lead);
        }
    }
    if (!selection.inPanelOrder) {
        std::stable_sort(model.leads.begin(), model.leads.end(), panelLeadByExpectedTender);
    }

    // Looks at the projects before the search but at tenders and leads after it. A query that
    // finds nothing among existing projects therefore still leaves this true, and noMatch reports
    // the empty result.
    model.hasContent = !selection.visibleProjects.isEmpty() || !matching.isEmpty() || !model.leads.isEmpty();
    // A status filter applies to projects, so any such filter hides all three pipeline groups.
    const bool groups = selection.maySeePreconstruction && !selection.statusFilter;
    const auto shown = [&](DashboardPipelineKey key) { return !selection.pipeline || *selection.pipeline == key; };
    model.leadsGroup = groups && !model.leads.isEmpty() && shown(DashboardPipelineKey::leads);
    model.tenderingGroup = groups && !model.tendering.isEmpty() && shown(DashboardPipelineKey::tendering);
    model.submittedGroup = groups && !model.submitted.isEmpty() && shown(DashboardPipelineKey::submitted);

    bool pipelineContent = false;
    if (!selection.pipeline) {
        pipelineContent = !matching.isEmpty() || !model.leads.isEmpty();
    } else if (*selection.pipeline == DashboardPipelineKey::leads) {
        pipelineContent = !model.leads.isEmpty();
    } else if (*selection.pipeline == DashboardPipelineKey::tendering) {
        pipelineContent = !model.tendering.isEmpty();
    } else {
        pipelineContent = !model.submitted.isEmpty();
    }
    // True when no bucket is left and either a status filter is set or the pipeline has no hit. A
    // query that finds two leads and no project gives false without a filter and true with one.
    model.noMatch = model.buckets.isEmpty() && !(!selection.statusFilter && pipelineContent);
    return model;
}

// A zero base would mean dividing by zero. 12,500 on 250,000 is 5 percent, and a negative movement
// keeps its sign.
QString variationRatioText(double movement, double base) {
    if (base == 0) {
        return QStringLiteral("Not set");
    }
    return formatDecimal(movement / base * 100, 1, false) + QLatin1Char('%');
}

// Both pointers may be null; the figures then come from the project alone.
ProjectRowFigures projectRowFigures(const Project &project, const CommercialStatementSummary *summary,
                                    const DashboardFeatureProjectRow *featureRow) {
    ProjectRowFigures f;
    f.approved = summary ? summary->approvedMovement : 0;
    f.pending = summary ? summary->pendingMovement : 0;
    f.contractSum =
        summary ? summary->contractSum
                : firstPresentValue({project.contractValue, project.purchaseOrderValue, project.originalTenderSum})
                      .value_or(0);
    f.variationRatio = variationRatioText(f.approved, f.contractSum);
    // The sum plus approved changes: 100,000 and 8,000 give 108,000. Pending changes are not
    // included.
    const double commercialAgreed = summary ? summary->contractSum + summary->approvedMovement : 0;
    // In the defects period the larger of the two agreed values is used. Without a summary the
    // commercial one is 0, so it acts as a floor.
    if (project.status == ProjectStatus::defectsPeriod && featureRow) {
        f.agreed = std::max(defectsFinalAgreedValue(*featureRow), commercialAgreed);
    } else {
        f.agreed = summary ? commercialAgreed : f.contractSum;
    }
    // The summary's valuation goes first, then the project's own. With neither, outstanding keeps
    // its initial value.
    f.invoiced = summary && summary->currentValuation ? summary->currentValuation : project.currentValuation;
    if (f.invoiced) {
        // Invoicing above the agreed value shows 0, not a negative amount.
        f.outstanding = std::max(0.0, f.agreed - *f.invoiced);
    }
    // Needs the final agreed value, so it has to follow the choice above.
    f.retentionOwed = retentionOwedOn(project, f.agreed);
    if (featureRow) {
        f.snagsOpen = featureRow->outstandingSnags();
    }
    return f;
}

StatementRowFigures statementRowFigures(const Project &project, const CommercialNamedStatementSummary &statement) {
    StatementRowFigures f;
    // 50,000 authorised plus 2,000 approved gives 52,000; with 45,000 invoiced, 7,000 is
    // outstanding. Retention uses the project's percentage on this statement's value.
    f.agreed = statement.authorisedValue + statement.approvedMovement;
    f.outstanding = std::max(0.0, f.agreed - statement.netInvoiced);
    f.variationRatio = variationRatioText(statement.approvedMovement, statement.authorisedValue);
    f.retentionOwed = retentionOwedOn(project, f.agreed);
    return f;
}

QList<CommercialNamedStatementSummary> statementLines(const Project &project,
                                                      const CommercialStatementSummary *summary) {
    // Separate lines start at two statements, and a completed project gets none.
    if (!summary || summary->statements.size() < 2 || project.status == ProjectStatus::completed) {
        return {};
    }
    // The first two in the summary's order, even if it holds more.
    return summary->statements.mid(0, 2);
}

} // namespace pellorin::dashboard
