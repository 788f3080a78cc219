#pragma once

#include "features/dashboard/domain/pipeline_rows.h"
#include "features/preconstruction/domain/pipeline_follow_up.h"
#include "features/project_records/presentation/completion_evidence_dialog.h"
#include "features/project_records/presentation/defects_workflow_dialog.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/projects/domain/project.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

namespace pellorin::dashboard {

class DashboardPage;
struct DashboardPageSnapshot;

// Where in the workflow a new project starts, in chooser order.
enum class NewProjectDestination { lead, tendering, tenderSubmitted, preStart, active, defects, completed };

namespace new_project {

struct DestinationRow {
    NewProjectDestination destination;
    QString label;
    QString description;
    QString symbol;
};
// Every destination, or only the three preconstruction ones.
QList<DestinationRow> destinationRows(bool preconstructionOnly);
// The preconstruction pipeline's address for a lead or tender destination; none for the others.
std::optional<QString> pipelineRoute(NewProjectDestination destination);
// The initial status of the project form for a delivery destination.
std::optional<ProjectStatus> initialStatus(NewProjectDestination destination);
inline constexpr auto refusedMessage =
    "Only company admins, managers and Preconstruction team members can add projects.";

} // namespace new_project

// "Where should this project start?", in the light theme; none when cancelled.
QCoro::Task<std::optional<NewProjectDestination>> selectNewProjectDestination(QWidget *context,
                                                                              bool preconstructionOnly);
// "Change project status", in the light theme; none when cancelled.
QCoro::Task<std::optional<ProjectStatus>> showProjectStatusChooser(QWidget *context, ProjectStatus current);

// What the status change and the lead action flows reach outside the page; `standard` binds the
// app's dialogs, storage, repositories and providers.
struct DashboardProjectFlowServices {
    std::function<QCoro::Task<std::optional<ProjectStatus>>(QWidget *context, Project project)> chooseStatus;
    std::function<QCoro::Task<std::optional<project_records::CompletionEvidenceSelection>>(QWidget *context,
                                                                                           Project project)>
        chooseEvidence;
    // Upload, removal and saving of the workflow document.
    project_records::DefectsWorkflowServices files;
    std::function<QCoro::Task<std::optional<QString>>(QString projectId)> loadWorkflow;
    // The project's status written (its readers, the dashboard's summaries among them, are told).
    std::function<QCoro::Task<>(QString projectId, ProjectStatus status)> updateStatus;

    std::function<LeadJournalMap()> journal;
    std::function<QCoro::Task<QList<LeadActionJournalEntry>>(QString leadId)> fetchJournal;
    std::function<QCoro::Task<std::optional<preconstruction::pipeline_follow_up::LeadActionUpdate>>(
        QWidget *context, PotentialLeadSummary lead, QList<LeadActionJournalEntry> journal)>
        askLeadAction;
    std::function<QCoro::Task<LeadActionJournalEntry>(preconstruction::pipeline_follow_up::LeadActionUpdate update,
                                                      QString leadId, QString workspaceId)>
        addJournalEntry;
    // Puts the map in place and stores it (an entry sent to the backend told the leads' readers).
    std::function<QCoro::Task<>(LeadJournalMap journal)> storeJournal;
    std::function<QDateTime()> now;

    static DashboardProjectFlowServices standard(QWidget *context);
};

// The dashboard page's three writing flows. Each reads what it needs from the page when it starts,
// stops quietly once the page is gone and reports through the page's messages.

// The workspace the project form is for: the active one, else the first loaded project's.
std::optional<QString> cachedWorkspaceId(const DashboardPageSnapshot &snapshot);

QCoro::Task<> openProjectForm(QPointer<DashboardPage> page);
// A failure is rolled back as far as it went and then reaches the caller.
QCoro::Task<> changeProjectStatus(QPointer<DashboardPage> page, Project project, DashboardProjectFlowServices services);
// A failure of the new entry or of storing the journal reaches the caller.
QCoro::Task<> updatePotentialLeadAction(QPointer<DashboardPage> page, PotentialLeadSummary lead,
                                        DashboardProjectFlowServices services);

} // namespace pellorin::dashboard
