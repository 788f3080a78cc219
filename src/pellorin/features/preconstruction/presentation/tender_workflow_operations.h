#pragma once

#include "features/preconstruction/domain/tender_editing.h"
#include "features/preconstruction/domain/tender_record.h"
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "model/preconstruction/domain/preconstruction_reference.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <variant>

namespace pellorin::preconstruction {

class PipelineController;

// How a held tender moves through its workflow from the tender dashboards: one step up the status
// ladder, its submission to the client, its return for a revision, the client's follow-ups, and its
// bid / no-bid gate (the decision pack issued to an approver, the director's response). Each is one
// pass: the dialog, its entry checked once it closed (one message on a refusal), one tender save,
// then what the page says. After every wait it goes on only while the page is still shown.
class TenderWorkflowOperations : public QObject {
    Q_OBJECT

public:
    TenderWorkflowOperations(QWidget *page, PipelineController *controller);

    // The date picker of the workflow dialogs (the app's unless a test puts another in).
    void setDatePicker(LeadDatePicker picker) { m_pickDate = std::move(picker); }

    // The stage button: the next status, the submission at internal review, or the bid gate's
    // request while it has not been asked.
    QCoro::Task<> advanceTender(TenderRecord tender);
    // The "Tender submitted" step.
    QCoro::Task<> openTenderSubmission(TenderRecord tender);
    // The "Bid / no-bid" step: the decision pack while the gate has not been asked, the director's
    // response while it waits or holds an objection.
    QCoro::Task<> handleBidApproval(TenderRecord tender);
    // "Revise · Return to Tendering" for a submitted tender.
    QCoro::Task<> returnToTendering(TenderRecord tender);
    // "Add status / client chase" for a submitted tender.
    QCoro::Task<> updateFollowUp(TenderRecord tender);

private:
    bool shown() const;
    // A checked entry stored: its refusal said, or the update saved; whether it was saved while the
    // page is still shown.
    QCoro::Task<bool> store(std::variant<QString, TenderUpdate> checked);
    // After a saved step: the lead held at `leadStage` (when the tender has one), the tender lists
    // read again and `message` said.
    void settle(const TenderRecord &tender, std::optional<OpportunityStage> leadStage, const QString &message);
    QCoro::Task<> submitTender(TenderRecord tender);
    // The decision pack issued to an approver with copies; live, the pack, the gate and every
    // notification are stored in one step, so a refusal leaves all of them as they were.
    QCoro::Task<> requestBidApproval(TenderRecord tender);
    // The director's response; live, recorded only for the pack's approver or a company administrator.
    QCoro::Task<> showDirectorBidReview(TenderRecord tender);

    QPointer<QWidget> m_page;
    PipelineController *m_controller;
    LeadDatePicker m_pickDate;
};

} // namespace pellorin::preconstruction
