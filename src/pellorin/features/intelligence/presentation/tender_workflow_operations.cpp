/*
 * Moves an existing tender through submission, return to tendering and follow-up. The dialog flows
 * share one pattern: defaults and limits are prepared, the entry is turned into either a refusal
 * text or an update, and the controller saves that update. Held leads, the change notice and the
 * success message come only after the save has reported success, so a failed save leaves them
 * untouched. The rules on what is permitted come from the domain functions, while this code
 * handles the order and the waiting.
 */
#include "features/intelligence/presentation/tender_workflow_operations.h"

#include "features/intelligence/domain/tender_workflow.h"
#include "features/intelligence/presentation/pipeline_controller.h"
#include "features/intelligence/presentation/tender_workflow_dialogs.h"

namespace pellorin::intelligence {

TenderWorkflowOperations::TenderWorkflowOperations(QWidget *page, PipelineController *controller)
    : QObject(page), m_page(page), m_controller(controller), m_pickDate(appLeadDatePicker()) { }

bool TenderWorkflowOperations::shown() const { return m_page && m_page->isVisible(); }

// The domain function of the same name decides the route; the namespace qualifier is needed
// because the plain name would find this method instead. A refusal only shows its message, two
// routes hand over to other methods, and the save route continues below the switch.
QCoro::Task<> TenderWorkflowOperations::advanceTender(TenderRecord tender) {
    if (!shown())
        co_return;
    const TenderAdvance advance = intelligence::advanceTender(tender, QDateTime::currentDateTime());
    switch (advance.route) {
    case AdvanceRoute::refused: m_controller->showMessage(advance.message); co_return;
    case AdvanceRoute::submit: co_await submitTender(tender); co_return;
    case AdvanceRoute::requestBidApproval: co_await handleBidApproval(tender); co_return;
    case AdvanceRoute::save: break;
    }
    QPointer<TenderWorkflowOperations> self(this);
    // Only the save route gets here, and it must carry an update, since this is dereferenced
    // directly. The reference points into advance, which stays in the coroutine frame during the
    // save.
    const TenderUpdate &update = *advance.update;
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (self && saved && shown())
        m_controller->showMessage(advance.message);
}

// The direct way into submission, with its own test first. submitTender() does not run that test
// itself, so a caller has to settle beforehand whether the tender may be submitted.
QCoro::Task<> TenderWorkflowOperations::openTenderSubmission(TenderRecord tender) {
    if (!shown())
        co_return;
    if (const std::optional<QString> refusal = submissionRefusal(tender)) {
        m_controller->showMessage(*refusal);
        co_return;
    }
    co_await submitTender(tender);
}

QCoro::Task<> TenderWorkflowOperations::submitTender(TenderRecord tender) {
    QPointer<TenderWorkflowOperations> self(this);
    const QDate today = QDate::currentDate();
    // Today is the upper limit, so the range offers no future day for a submission.
    const TenderReturnDateTimeFields::Range range{QDate(2020, 1, 1), today};
    auto dialog = showSubmissionDialog(m_page, tender, submissionDefaults(tender, QDateTime::currentDateTime()), range,
                                       m_pickDate);
    const std::optional<SubmissionEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    // Uses the time after the dialog closed, not the one the defaults were made with, as the
    // dialog may have been open for long.
    const std::variant<QString, TenderUpdate> checked = submissionUpdate(tender, *entry, QDateTime::currentDateTime());
    if (const QString *problem = std::get_if<QString>(&checked)) {
        m_controller->showMessage(*problem);
        co_return;
    }
    const TenderUpdate update = std::get<TenderUpdate>(checked);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (!self || !saved || !shown())
        co_return;
    // Tenders that did not come from a lead have no opportunity id, and then there is no held lead
    // to move along to the submitted stage.
    if (!tender.opportunityId.isEmpty())
        m_controller->moveHeldLead(tender.opportunityId, OpportunityStage::submitted);
    // Without a backend there is no records object and nobody to notify; the message below is
    // shown all the same.
    if (const std::shared_ptr<PipelineRecords> records = m_controller->records())
        records->tendersChanged(false);
    m_controller->showMessage(submittedMessage(tender));
}

// The reverse of a submission: the saved update is followed by moving the held lead back to the
// tendering stage.
QCoro::Task<> TenderWorkflowOperations::returnToTendering(TenderRecord tender) {
    if (!shown())
        co_return;
    QPointer<TenderWorkflowOperations> self(this);
    const QDate today = QDate::currentDate();
    // The range starts today because a new return date lies ahead, whereas a submission looks
    // back. The same today feeds the defaults and the limits, so they agree even around midnight.
    const TenderReturnDateTimeFields::Range range{today, lastResubmissionDay(today)};
    auto dialog = showRevisionDialog(m_page, tender, revisionDefaults(tender, today), range, m_pickDate);
    const std::optional<RevisionEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    const std::variant<QString, TenderUpdate> checked = revisionUpdate(tender, *entry, QDateTime::currentDateTime());
    if (const QString *problem = std::get_if<QString>(&checked)) {
        m_controller->showMessage(*problem);
        co_return;
    }
    const TenderUpdate update = std::get<TenderUpdate>(checked);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (!self || !saved || !shown())
        co_return;
    if (!tender.opportunityId.isEmpty())
        m_controller->moveHeldLead(tender.opportunityId, OpportunityStage::tendering);
    if (const std::shared_ptr<PipelineRecords> records = m_controller->records())
        records->tendersChanged(false);
    m_controller->showMessage(revisedMessage(tender));
}

// Works on the tender alone and leaves the lead's stage as it is.
QCoro::Task<> TenderWorkflowOperations::updateFollowUp(TenderRecord tender) {
    if (!shown())
        co_return;
    QPointer<TenderWorkflowOperations> self(this);
    auto dialog = showFollowUpDialog(m_page, tender, followUpDefaults(tender, QDateTime::currentDateTime()),
                                     QDate::currentDate(), m_pickDate);
    const std::optional<FollowUpEntry> entry = co_await std::move(dialog);
    if (!self || !entry || !shown())
        co_return;
    // Three answers are possible here. NoFollowUp ends the flow without a message or a save, a
    // text is shown as a refusal, and only an update goes on to be saved.
    const std::variant<NoFollowUp, QString, TenderUpdate> checked = followUpUpdate(tender, *entry);
    if (std::holds_alternative<NoFollowUp>(checked))
        co_return;
    if (const QString *problem = std::get_if<QString>(&checked)) {
        m_controller->showMessage(*problem);
        co_return;
    }
    const TenderUpdate update = std::get<TenderUpdate>(checked);
    const bool saved =
        co_await m_controller->saveTenderUpdate(update.tender, update.columns, update.eventType, update.summary);
    if (!self || !saved || !shown())
        co_return;
    if (const std::shared_ptr<PipelineRecords> records = m_controller->records())
        records->tendersChanged(false);
    m_controller->showMessage(followUpMessage(tender));
}

QCoro::Task<> TenderWorkflowOperations::handleBidApproval(TenderRecord tender) {
    if (!shown())
        co_return;
    if (tender.bidDecision == BidGateDecision::bid)
        m_controller->showMessage(tender.name + QStringLiteral(" already has approval to Bid."));
    co_return;
}

} // namespace pellorin::intelligence
