#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/domain/lead_register.h"
#include "model/preconstruction/domain/bid_approval_notification.h"
#include "features/preconstruction/domain/tender_planning_steps.h"
#include "features/preconstruction/domain/tender_team.h"
#include "model/records/domain/project_action_item.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/manual_lead_row.h"
#include "model/preconstruction/domain/tender_inputs.h"
#include "model/preconstruction/domain/tender_records.h"
#include "model/preconstruction/domain/tender_row.h"
#include "model/preconstruction/domain/tender_workflow_patch.h"
#include "model/projects/domain/pipeline_entry.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::preconstruction {

// The three register reads of one workspace, taken together.
struct PipelineRegisters {
    QList<TenderRegisterRow> tenders;
    QList<WorkspaceMember> members;
    QList<ManualLeadRow> leads;
};

// What the pipeline page reads and writes of the stored records, over the app's providers and the
// preconstruction repository. Failures reach the caller. The stores behind a write tell their own
// readers (the register, the summaries, a planning project, its records and assignments, the bid
// approvals), so a caller has nothing to refresh by hand.
class PipelineRecords {
public:
    virtual ~PipelineRecords() = default;

    // The active company workspace's id; none without one.
    virtual QCoro::Task<std::optional<QString>> activeWorkspaceId() = 0;
    // Tenders (lost and withdrawn left out), members and open hand-entered leads, read at once;
    // `fresh` drops the cached tender and lead lists first. Any failing read fails the whole.
    virtual QCoro::Task<PipelineRegisters> readRegisters(QString workspaceId, bool fresh) = 0;
    virtual QCoro::Task<QList<LeadActionJournalEntry>> leadJournal(QString leadId) = 0;
    // The tender's planning project id, made when missing.
    virtual QCoro::Task<QString> ensurePlanningWorkspace(QString tenderId) = 0;
    virtual QCoro::Task<> updateTender(QString tenderId, QJsonObject fields, QString eventType, QString summary,
                                       std::optional<TenderWorkflowPatch> workflow) = 0;
    virtual SignedInUser signedInUser() const = 0;

    // What a tender's planning project already holds (existence tests) and its start and hand-over.
    virtual QCoro::Task<bool> hasInitialSiteVisit(QString projectId) = 0;
    virtual QCoro::Task<bool> hasLabourModel(QString projectId) = 0;
    virtual QCoro::Task<bool> hasProgramme(QString projectId) = 0;
    virtual QCoro::Task<PlanningDates> planningProjectDates(QString projectId) = 0;
    // The tender's journal, newest first.
    virtual QCoro::Task<QList<PreconstructionTenderEvent>> listTenderEvents(QString tenderId) = 0;

    // The tender's pre-construction team: the planning project's live assignments, newest first;
    // the team saved as one write (revocations, assignments, the tender's team figures and journal
    // entry).
    virtual QCoro::Task<QList<ProjectAssignment>> projectAssignments(QString projectId) = 0;
    virtual QCoro::Task<> saveTenderTeam(QString tenderId, TenderTeamWrite write, QString summary) = 0;
    // The planning project's records (its general-arrangement drawings among them); one record
    // written (its inline images moved into the project's media, or queued offline).
    virtual QCoro::Task<QList<ProjectActionItem>> projectRecords(QString projectId) = 0;
    virtual QCoro::Task<> createRecord(ProjectActionItem record) = 0;

    // The tender stored as "lost" or "withdrawn" with the note (its lead lost too) and its journal entry.
    virtual QCoro::Task<> archiveTender(QString status, QString note, QString tenderId) = 0;

    // The bid gate. The workspace's members read afresh (the pack's recipients); the pack issued with
    // its notifications in one step (the stored workflow map answered); the director's response,
    // which only the pack's approver or a company administrator may record.
    virtual QCoro::Task<QList<WorkspaceMember>> workspaceMembers(QString workspaceId) = 0;
    virtual QCoro::Task<QMap<QString, QString>> issueBidDecisionPack(BidApprovalIssue issue, QString summary) = 0;
    virtual QCoro::Task<BidDirectorResponse> recordBidDirectorResponse(QString tenderId, QString decision,
                                                                       QString notes) = 0;

    // Tender intake: the stored tender as the register reads it. A received tender moves its lead to
    // tendering; both make the tender's planning project.
    virtual QCoro::Task<TenderRegisterRow> receiveTender(LeadTenderInput tender) = 0;
    virtual QCoro::Task<TenderRegisterRow> createExternalTender(ExternalTenderInput tender) = 0;
    // The award: the planning project's id once it is a delivery project.
    virtual QCoro::Task<QString> promoteToPlanned(QString tenderId, TenderAward award) = 0;

    // Leads. A new lead comes back as the register would list it.
    virtual QCoro::Task<ManualLeadRow> createLead(ManualLeadInput lead) = 0;
    // The entry as stored; `recordedAt` dates it when given (else the database's time).
    virtual QCoro::Task<LeadActionJournalEntry> addJournalEntry(bool contacted, std::optional<QDateTime> nextFollowUp,
                                                                QString leadId, QString summary, QString workspaceId,
                                                                std::optional<QString> contactName,
                                                                std::optional<QDateTime> recordedAt) = 0;
    virtual QCoro::Task<> updateLeadOwner(QString leadId, QString memberId) = 0;
    // Stores the lead's pursuing stage.
    virtual QCoro::Task<> pursueLead(QString leadId) = 0;
    // Whether a row was deleted: false when the lead is no longer an open hand-entered one.
    virtual QCoro::Task<bool> deleteLead(QString leadId, QString workspaceId) = 0;
    // The lead's planning project for its health check, made when missing.
    virtual QCoro::Task<QString> ensureLeadHealthWorkspace(QString leadId) = 0;
};

// The records of the app's container.
std::shared_ptr<PipelineRecords> livePipelineRecords(state::ProviderContainer &container);

inline const state::Provider<std::shared_ptr<PipelineRecords>> pipelineRecordsProvider{
    [](state::Ref &ref) { return livePipelineRecords(ref.container()); }, state::Lifetime::KeepAlive,
    QStringLiteral("pipelineRecordsProvider")};

} // namespace pellorin::preconstruction
