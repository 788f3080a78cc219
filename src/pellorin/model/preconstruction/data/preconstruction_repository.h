#pragma once

#include "model/members/domain/member_rules.h"
#include "model/preconstruction/domain/bid_approval_notification.h"
#include "model/projects/domain/pipeline_entry.h"
#include "model/preconstruction/domain/lead_records.h"
#include "model/preconstruction/domain/manual_lead_row.h"
#include "model/preconstruction/domain/retained_record.h"
#include "model/preconstruction/domain/tender_records.h"
#include "model/preconstruction/domain/tender_inputs.h"
#include "model/preconstruction/domain/tender_row.h"
#include "model/preconstruction/domain/tender_workflow_patch.h"

#include "state/change_notice.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace pellorin {

namespace backend {
class BackendClient;
class RestQuery;
} // namespace backend

// A planning project's dates, in local time; none when missing or unreadable.
struct PlanningProjectDates {
    std::optional<QDateTime> start;
    std::optional<QDateTime> handover;
};

// The one backend access object of preconstruction: leads and their journal, tenders with their
// events, planning projects and summaries. It keeps nothing between calls; backend failures reach
// the caller. Every request is limited to `requestLimit`. Every write that succeeds tells the
// readers of preconstruction (`changes`: leads, tenders, their journals and bid approvals); a write
// to a tender also tells the readers of the project rows (`projects`: its planning or won project),
// and a tender's team those of the members' access (`members`).
class PreconstructionRepository {
public:
    static constexpr std::chrono::seconds requestLimit{15};
    static constexpr int pageSize = 1000;
    static constexpr int lookupChunk = 100;

    explicit PreconstructionRepository(backend::BackendClient &client, state::ChangeNotifier changes = {},
                                       state::ChangeNotifier projects = {}, state::ChangeNotifier members = {})
        : m_client(client), m_changes(std::move(changes)), m_projects(std::move(projects)),
          m_members(std::move(members)) { }

    std::optional<QString> currentUserId() const;
    std::optional<QString> currentUserEmail() const;

    // Leads.
    QCoro::Task<StoredLead> createManualLead(ManualLeadInput lead);
    QCoro::Task<QList<ManualLeadRow>> listManualLeads(QString workspaceId);
    QCoro::Task<QList<PotentialLeadSummary>> listPotentialLeadSummaries(QString workspaceId);
    // Appends an entry after the newest one through the lead follow-up procedure (entry and next
    // action together, attributed and stamped by the database). `completedAt` is when what the entry
    // records was done (a contact made earlier); none while it is still to do.
    QCoro::Task<LeadActionJournalEntry> addLeadActionJournalEntry(bool contacted, std::optional<QDateTime> nextFollowUp,
                                                                  QString leadId, QString summary, QString workspaceId,
                                                                  std::optional<QString> contactName = std::nullopt,
                                                                  std::optional<QDateTime> completedAt = std::nullopt);
    QCoro::Task<QList<LeadActionJournalEntry>> listLeadActionJournal(QString leadId);
    QCoro::Task<> updatePotentialLeadOwner(QString leadId, QString memberId);
    // Only the open stages; any other fails before a request.
    QCoro::Task<> updatePotentialLeadStage(QString leadId, QString stage = QStringLiteral("pursuing"));
    // Deletes the lead only while it was entered by hand and is still open; otherwise nothing.
    // Answers whether a row was deleted (a refusal of the database is thrown).
    QCoro::Task<bool> deleteManualLead(QString leadId, QString workspaceId);

    // Tenders.
    QCoro::Task<QList<TenderRegisterRow>> listTenders(QString workspaceId);
    // One tender as the register reads it (lead columns embedded, margin where the caller may see it);
    // fails when there is no such tender.
    QCoro::Task<TenderRegisterRow> readTender(QString tenderId);
    // One procedure: writes the columns, applies `workflow` to the stored workflow map (so entries
    // other screens stored meanwhile stay), carries the dates over to the lead, refreshes the planning
    // project and records the event (with the map as stored among its new values). Nothing is written
    // when any step fails.
    QCoro::Task<> updateTender(QString tenderId, QJsonObject fields, std::optional<QString> eventType = std::nullopt,
                               std::optional<QString> summary = std::nullopt,
                               std::optional<TenderWorkflowPatch> workflow = std::nullopt);
    // The tender's proposed start and handover (the planning project's programme moves them), written
    // as updateTender writes its columns.
    QCoro::Task<> updateTenderProposedDates(QString tenderId, QDate proposedStart, QDate proposedHandover);
    QCoro::Task<QList<PreconstructionTenderEvent>> listTenderEvents(QString tenderId);
    // The tender's pre-construction team in one procedure: the planning project's assignments of
    // `revokedIds` revoked, `saved` written (added without an id), and the tender's team figures
    // stored with the journal entry `summary`. Nothing is written when any step is refused.
    QCoro::Task<> saveTenderTeam(QString tenderId, QStringList revokedIds, QList<members::AssignmentDraft> saved,
                                 int memberCount, QString summary);
    QCoro::Task<PreconstructionTenderSummary> createExternalTender(ExternalTenderInput tender);
    // The lead's one tender in its workspace, made or received again (not once won), with the lead
    // moved to tendering and the planning project made and refreshed: one procedure.
    QCoro::Task<PreconstructionTenderSummary> receiveTenderFromLead(LeadTenderInput tender);
    // Withdrawn or lost, journaled, and the lead lost: one procedure; a won tender is refused.
    QCoro::Task<> archiveTender(QString status, QString note, QString tenderId);
    QCoro::Task<std::optional<QString>> findTenderIdForProject(QString projectId);
    QCoro::Task<QString> ensurePlanningWorkspace(QString tenderId);
    // The award in one procedure: baseline captured, award written and journaled, planning project
    // promoted to delivery (answered). An archived tender is refused.
    QCoro::Task<QString> promoteToPlanned(QString tenderId, TenderAward award);

    // What a tender's planning project already holds: existence tests only.
    QCoro::Task<bool> hasInitialSiteVisit(QString projectId);
    QCoro::Task<bool> hasLabourModel(QString projectId);
    QCoro::Task<bool> hasProgramme(QString projectId);
    // Start and handover (the forecast, else the proposed one); both none when there is no such project.
    QCoro::Task<PlanningProjectDates> planningProjectDates(QString projectId);

    // The tender a project was won or planned from (the most recently updated one) with its award
    // baseline; none when no tender names the project. An id that is not a UUID names nothing and
    // sends no request.
    QCoro::Task<std::optional<RetainedPreconstructionRecord>> loadRetainedRecordForProject(QString projectId);

    // Bid approvals. The listing holds the signed-in user's outstanding rows of the workspace, newest
    // first (empty, without a request, when nobody is signed in). Answering is one procedure that
    // refuses anyone but the row's approver and a row already answered; marking read reaches only
    // the caller's own rows, whatever the id.
    QCoro::Task<QList<BidApprovalNotification>> listMyBidApprovalNotifications(QString workspaceId);
    // The tender's decision pack issued in one procedure: the pack stored on the tender (its copy
    // there without the margin), the gate awaiting the approver, the journal entry `summary` and
    // every notification (each with the whole pack); refused whole for a gate already asked or a recipient who is
    // not an active member. Answers the stored workflow map.
    QCoro::Task<QMap<QString, QString>> issueBidDecisionPack(BidApprovalIssue issue, QString summary);
    // The director's "bid" or "no_bid" recorded in one procedure, which only the pack's named
    // approver or a company administrator may call.
    QCoro::Task<BidDirectorResponse> recordBidDirectorResponse(QString tenderId, QString decision, QString notes);
    QCoro::Task<> respondToBidApproval(QString decision, QString notes, BidApprovalNotification notification);
    QCoro::Task<> markBidApprovalNotificationRead(QString id);
    QCoro::Task<> markAllBidApprovalNotificationsRead(QString workspaceId);

    // Summaries, in priority order.
    QCoro::Task<QList<PreconstructionTenderSummary>> listTenderSummaries(QString workspaceId);
    static int compareTenderPriority(const PreconstructionTenderSummary &a, const PreconstructionTenderSummary &b) {
        return pellorin::compareTenderPriority(a, b);
    }

private:
    backend::RestQuery table(const QString &name) const;
    QCoro::Task<QJsonArray> allRows(backend::RestQuery query) const;
    QCoro::Task<QJsonValue> call(QString function, QJsonObject params) const;
    QCoro::Task<QJsonArray> withMargins(QJsonArray rows) const;
    QCoro::Task<bool> anyRow(QString table, QString column, QString projectId, QString category = {});

    backend::BackendClient &m_client;
    state::ChangeNotifier m_changes;
    state::ChangeNotifier m_projects;
    state::ChangeNotifier m_members;
};

} // namespace pellorin
