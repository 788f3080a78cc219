/*
 * Carries a tender through its workflow steps as coroutines that wait on a dialog and then on a
 * save. The steps follow one path: work out defaults, await the dialog's entry, turn the entry
 * into a checked update, store it and show a message. The two bid gate steps branch on whether the
 * controller holds a records backend: with one they call it directly and hold what it returned,
 * without one they save through the controller. The page can be destroyed during a wait, so a
 * guarded pointer to the object is tested after it before members are touched again.
 */
#include "features/preconstruction/presentation/tender_workflow_operations.h"

#include "backend/errors.h"
#include "core/ports/port.h"
#include "model/preconstruction/data/preconstruction_logging.h"
#include "features/preconstruction/domain/bid_decision_pack.h"
#include "features/preconstruction/domain/bid_gate.h"
#include "features/preconstruction/domain/tender_workflow_steps.h"
#include "features/preconstruction/presentation/bid_gate_dialogs.h"
#include "features/preconstruction/presentation/intelligence_page_ports.h"
#include "features/preconstruction/presentation/pipeline_controller.h"
#include "features/preconstruction/presentation/tender_workflow_dialogs.h"

#include <exception>

namespace pellorin::preconstruction {

namespace tender_workflow_operations {
namespace {

// Shown when a live write fails for a reason the user cannot act on; the underlying error goes to
// the log instead.
const char *const saveFailedMessage =
    "The change could not be saved to the live pre-construction record. Please retry.";

// The lead a notification names: none for a tender without one or an independent tender.
std::optional<QString> notifiedLead(const TenderRecord &tender) {
    // An id such as "external-12" gives no lead, while "lead-12" is returned unchanged.
    if (tender.opportunityId.isEmpty() || tender.opportunityId.startsWith(QLatin1String("external-")))
        return std::nullopt;
    return tender.opportunityId;
}

} // namespace
} // namespace tender_workflow_operations

using namespace tender_workflow_operations;

// The page is the QObject parent, so this object dies with it. The controller is a plain pointer
// that is not owned here, and it must outlive every step still running.
TenderWorkflowOperations::TenderWorkflowOperations(QWidget *page, PipelineController *controller)
    : QObject(page), m_page(page), m_controller(controller), m_pickDate(appLeadDatePicker()) { }

// The guarded pointer turns null once the page is destroyed, so a lost page and a hidden one both
// read as not shown.
bool TenderWorkflowOperations::shown() const { return m_page && m_page->isVisible(); }

// Shared tail of the submission, revision and follow-up steps. A QString in the variant is a
// refusal, which is shown and answered with false without any save; a TenderUpdate goes to the
// controller.
QCoro::Task<bool> TenderWorkflowOperations::store(std::variant<QString, TenderUpdate> checked) {
    if (const QString *problem = std::get_if<QString>(&checked)) {
        m_controller->showMessage(*problem);
        co_return false;
    }
    // Taken before the wait, because `this` may be gone when the save returns.
    QPointer<TenderWorkflowOperations> self(this);
    const TenderUpdate update = std::get<TenderUpdate>(checked);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    // The order matters: the guard is tested first, so shown() does not run on a destroyed object.
    // False therefore also covers a save that succeeded after the page was hidden, and the caller
    // then skips its settle step.
    co_return self &&saved &&shown();
}

// Runs after a successful store. Passing no stage leaves the lead where it is, as the follow-up
// step does; a tender with an empty opportunityId has no lead to move.
void TenderWorkflowOperations::settle(const TenderRecord &tender, std::optional<OpportunityStage> leadStage,
                                      const QString &message) {
    if (leadStage && !tender.opportunityId.isEmpty())
        m_controller->moveHeldLead(tender.opportunityId, *leadStage);
    m_controller->showMessage(message);
}

// The tender is taken by value so that the coroutine owns its copy across the waits; a reference
// could dangle once the caller has moved on.
QCoro::Task<> TenderWorkflowOperations::advanceTender(TenderRecord tender) {
    if (!shown())
        co_return;
    // The qualified name picks the free function of the domain; unqualified, it would find this
    // member function. It only decides the route, and the switch below carries it out.
    const TenderAdvance advance = preconstruction::advanceTender(tender, QDateTime::currentDateTime());
    switch (advance.route) {
    case AdvanceRoute::refused: m_controller->showMessage(advance.message); co_return;
    case AdvanceRoute::submit: co_await submitTender(tender); co_return;
    case AdvanceRoute::requestBidApproval: co_await handleBidApproval(tender); co_return;
    case AdvanceRoute::save: break;
    }
    QPointer<TenderWorkflowOperations> self(this);
    // The update is read only on the save route, the one case that leaves the switch without
    // returning.
    const TenderUpdate &update = *advance.update;
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (self && saved && shown())
        m_controller->showMessage(advance.message);
}

QCoro::Task<> TenderWorkflowOperations::openTenderSubmission(TenderRecord tender) {
    if (!shown())
        co_return;
    // This entry point can be reached at any status, so the refusal is checked before a dialog
    // opens. The submit route of advanceTender goes straight to submitTender, having had its own
    // decision made already.
    if (const std::optional<QString> refusal = submissionRefusal(tender)) {
        m_controller->showMessage(*refusal);
        co_return;
    }
    co_await submitTender(tender);
}

// Does not test shown() before the dialog, because both callers reach it without a wait after
// their own test.
QCoro::Task<> TenderWorkflowOperations::submitTender(TenderRecord tender) {
    QPointer<TenderWorkflowOperations> self(this);
    const QDate today = QDate::currentDate();
    // The range given to the dialog ends today, so it holds no future submission day.
    const TenderReturnDateTimeFields::Range range{QDate(2020, 1, 1), today};
    auto dialog = showSubmissionDialog(m_page, tender, submissionDefaults(tender, QDateTime::currentDateTime()), range,
                                       m_pickDate);
    const std::optional<SubmissionEntry> entry = co_await std::move(dialog);
    // No entry means the dialog closed without one, and the step ends with nothing saved and
    // nothing said.
    if (!self || !entry || !shown())
        co_return;
    // The clock is read again here, since the dialog may have stayed open long after the defaults
    // were made.
    const bool stored = co_await store(submissionUpdate(tender, *entry, QDateTime::currentDateTime()));
    if (self && stored)
        settle(tender, OpportunityStage::submitted, submittedMessage(tender));
}

QCoro::Task<> TenderWorkflowOperations::returnToTendering(TenderRecord tender) {
    if (!shown())
        co_return;
    QPointer<TenderWorkflowOperations> self(this);
    const QDate today = QDate::currentDate();
    // The opposite of the submission range: it starts today and runs forward to the last
    // resubmission day.
    const TenderReturnDateTimeFields::Range range{today, lastResubmissionDay(today)};
    auto dialog = showRevisionDialog(m_page, tender, revisionDefaults(tender, today), range, m_pickDate);
    const std::optional<RevisionEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    const bool stored = co_await store(revisionUpdate(tender, *entry, QDateTime::currentDateTime()));
    // The lead goes back from submitted to tendering, but only once the tender itself is stored,
    // so a failed save leaves the lead in its stage.
    if (self && stored)
        settle(tender, OpportunityStage::tendering, revisedMessage(tender));
}

QCoro::Task<> TenderWorkflowOperations::updateFollowUp(TenderRecord tender) {
    if (!shown())
        co_return;
    QPointer<TenderWorkflowOperations> self(this);
    auto dialog = showFollowUpDialog(m_page, tender, followUpDefaults(tender, QDateTime::currentDateTime()),
                                     QDate::currentDate(), m_pickDate);
    const std::optional<FollowUpEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    // Three outcomes are possible: nothing to record, a refusal text, or an update to save.
    const std::variant<NoFollowUp, QString, TenderUpdate> checked = followUpUpdate(tender, *entry);
    // Nothing to record ends the step quietly, with neither a save nor a message.
    if (std::holds_alternative<NoFollowUp>(checked))
        co_return;
    // The entry's refusal or its update, as the other steps store theirs.
    std::variant<QString, TenderUpdate> change;
    if (const QString *problem = std::get_if<QString>(&checked))
        change = *problem;
    else
        change = std::get<TenderUpdate>(checked);
    const bool stored = co_await store(std::move(change));
    if (self && stored)
        settle(tender, std::nullopt, followUpMessage(tender));
}

QCoro::Task<> TenderWorkflowOperations::handleBidApproval(TenderRecord tender) {
    if (!shown())
        co_return;
    // The route depends on the tender's bid decision alone, so a second press after the pack was
    // issued leads to the review or the approved message, provided the caller passes the updated
    // tender.
    switch (bidApprovalRoute(tender.bidDecision)) {
    case BidApprovalRoute::issuePack: co_await requestBidApproval(tender); co_return;
    case BidApprovalRoute::alreadyApproved: m_controller->showMessage(alreadyApprovedMessage(tender)); co_return;
    case BidApprovalRoute::directorReview: co_await showDirectorBidReview(tender); co_return;
    }
}

QCoro::Task<> TenderWorkflowOperations::requestBidApproval(TenderRecord tender) {
    QPointer<TenderWorkflowOperations> self(this);
    // The tender's own workspace wins; a missing or empty one falls back to the workspace in the
    // controller's state.
    const std::optional<QString> workspaceId =
        tender.workspaceId && !tender.workspaceId->isEmpty() ? tender.workspaceId : m_controller->state().workspaceId;
    if (!workspaceId) {
        m_controller->showMessage(QStringLiteral("The company workspace is still loading. Please retry."));
        co_return;
    }
    // Held as a shared pointer for the whole step, so the branch chosen here stays the same after
    // the waits. A null pointer means there is no live backend.
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    // The members already in the controller's state serve as recipients when there are no records;
    // otherwise the fresh list replaces them.
    QList<WorkspaceMember> members = m_controller->state().workspaceMembers;
    if (records) {
        try {
            members = co_await records->workspaceMembers(*workspaceId);
        } catch (const std::exception &error) {
            qCWarning(lcPreconstruction) << "approval recipients not loaded:" << error.what();
            if (self && shown())
                m_controller->showMessage(QStringLiteral("The approval recipients could not be loaded."));
            co_return;
        }
        // Tested inside this branch because only the live read waits; without records nothing has
        // been suspended yet.
        if (!self || !shown())
            co_return;
    }
    // Applies to both sources of members. With three members of whom one is active, the dialog
    // offers one; with none active, the step stops before opening it.
    members.removeIf([](const WorkspaceMember &member) { return !member.isActive(); });
    if (members.isEmpty()) {
        m_controller->showMessage(
            QStringLiteral("Add an active team member in Team Access before issuing this decision pack."));
        co_return;
    }
    auto dialog = showBidDecisionPackDialog(m_page, tender, members);
    const std::optional<BidDecisionPack> pack = co_await std::move(dialog);
    if (!self || !pack || !shown())
        co_return;

    const QJsonObject object = bidDecisionPackObject(*pack, tender);
    const QString summary = bidNoticeSummary(*pack);
    // Without a backend the pack is written as an ordinary tender update.
    if (!records) {
        const TenderRecord issued = tenderWithIssuedPack(tender, *pack, bidDecisionPackWorkflowText(object));
        // The column carries the whole exceptions map, existing entries included, not just the
        // pack's new one.
        QJsonObject workflow;
        for (auto it = issued.workflowExceptions.cbegin(); it != issued.workflowExceptions.cend(); ++it)
            workflow.insert(it.key(), it.value());
        QJsonObject columns{{"bid_gate_status", QStringLiteral("awaiting_approval")},
                            {"approver_name", pack->approver},
                            {"workflow_exceptions", workflow}};
        const bool saved =
            co_await m_controller->saveTenderUpdate(issued, columns, QStringLiteral("bid_notice_sent"), summary);
        if (self && saved && shown())
            m_controller->showMessage(bidPackIssuedMessage(*pack));
        co_return;
    }

    BidApprovalIssue issue;
    issue.workspaceId = *workspaceId;
    issue.tenderId = tender.id;
    // An independent tender is sent without a lead, so no made-up "external-" id reaches the
    // backend.
    issue.opportunityId = notifiedLead(tender);
    issue.approverUserId = pack->approverUserId;
    issue.approverName = pack->approver;
    for (const BidPackRecipient &copy : issuedCopies(*pack))
        issue.copiedRecipients.append({copy.userId, copy.name});
    issue.recommendation = bidPackRecommendationValue(pack->recommendation);
    issue.decisionSnapshot = object;
    QMap<QString, QString> stored;
    try {
        // The returned map is the workflow text as stored, used below in place of the one computed
        // locally.
        stored = co_await records->issueBidDecisionPack(issue, summary);
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "decision pack not issued:" << error.what();
        if (self && shown())
            m_controller->showMessage(QString::fromUtf8(saveFailedMessage));
        co_return;
    }
    // The pack is stored by now, so the test is for the object alone: a hidden page still gets the
    // new tender held, and only the message depends on shown().
    if (!self)
        co_return;
    TenderRecord issued = tenderWithIssuedPack(tender, *pack, bidDecisionPackWorkflowText(object));
    // The locally built record supplies the other fields, while the exceptions come from the
    // backend, so the held copy matches what was stored.
    issued.workflowExceptions = stored;
    m_controller->holdStoredTender(issued);
    if (shown())
        m_controller->showMessage(bidPackIssuedMessage(*pack));
}

QCoro::Task<> TenderWorkflowOperations::showDirectorBidReview(TenderRecord tender) {
    QPointer<TenderWorkflowOperations> self(this);
    // The checklist template callbacks come from the page's ports and are handed on to the dialog.
    const IntelligencePagePorts ports = portOf(m_page, intelligencePagePort);
    BidChecklistTemplates templates{ports.bidChecklistTemplates, ports.setBidChecklistEntries};
    auto dialog = showBidGateDialog(m_page, tender, std::move(templates));
    const std::optional<BidGateResponse> response = co_await std::move(dialog);
    if (!self || !response || !shown())
        co_return;
    // Built once for both branches: it is the full update without a backend, and the base record
    // for the held tender with one.
    const TenderUpdate update = bidResponseUpdate(tender, *response, QDateTime::currentDateTime());
    const std::shared_ptr<PipelineRecords> records = m_controller->records();
    if (!records) {
        const bool saved =
            co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
        if (self && saved && shown())
            m_controller->showMessage(bidResponseMessage(tender, *response));
        co_return;
    }
    BidDirectorResponse recorded;
    try {
        recorded = co_await records->recordBidDirectorResponse(tender.id, bidGateDatabaseValue(response->decision),
                                                               response->notes);
    } catch (const backend::PostgrestError &error) {
        qCWarning(lcPreconstruction) << "director response not recorded:" << error.code();
        // Someone other than the named approver or an administrator: the database says who may.
        const QString message =
            error.code() == QLatin1String("42501") ? error.message() : QString::fromUtf8(saveFailedMessage);
        if (self && shown())
            m_controller->showMessage(message);
        co_return;
    } catch (const std::exception &error) {
        qCWarning(lcPreconstruction) << "director response not recorded:" << error.what();
        if (self && shown())
            m_controller->showMessage(QString::fromUtf8(saveFailedMessage));
        co_return;
    }
    if (!self)
        co_return;
    TenderRecord answered = update.tender;
    // Progress and exceptions are taken from the recorded response, overriding what the local
    // update worked out.
    answered.progress = recorded.progress;
    answered.workflowExceptions = recorded.workflow;
    m_controller->holdStoredTender(answered);
    if (shown())
        m_controller->showMessage(bidResponseMessage(tender, *response));
}

} // namespace pellorin::preconstruction
