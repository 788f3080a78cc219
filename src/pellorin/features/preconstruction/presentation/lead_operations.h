#pragma once

#include "features/preconstruction/presentation/lead_dialogs.h"
#include "features/preconstruction/presentation/lead_dossier_views.h"
#include "shared/kit/outside_address.h"
#include "features/preconstruction/presentation/pipeline_views.h"
#include "model/preconstruction/domain/intelligence_opportunity.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace pellorin::preconstruction {

class PipelineController;

// What the pipeline page does with its leads: adding one, handing it to an owner, deleting it,
// its journal (the sheet and the capture of an entry) and opening it. Each is one pass: dialog, then
// writes (the backend first in live mode), then one change of the page and one message. After every
// wait it goes on only while the page is still there, and shows nothing once it is hidden.
class LeadOperations : public QObject {
    Q_OBJECT

public:
    LeadOperations(QWidget *page, PipelineController *controller);

    // The date picker of the lead dialogs (the app's unless a test puts another in).
    void setDatePicker(LeadDatePicker picker) { m_pickDate = std::move(picker); }
    // Starts the tender intake for a lead; "Add tender information" is offered only once set.
    void setReceiveTender(std::function<void(IntelligenceOpportunity)> receive) {
        m_receiveTender = std::move(receive);
    }
    bool offersTender() const { return bool(m_receiveTender); }
    // The lead's pursue decision and its outcome (the dossier offers them only once set).
    void setRecordDecision(std::function<void(IntelligenceOpportunity, OpportunityDecision)> record) {
        m_recordDecision = std::move(record);
    }
    void setRecordOutcome(std::function<QCoro::Task<>(IntelligenceOpportunity)> record) {
        m_recordOutcome = std::move(record);
    }
    // What opens the professional network's searches (the platform's opener unless a test puts
    // another in); it answers whether anything opened.
    void setAddressOpener(OutsideAddressOpener opener) { m_openAddress = std::move(opener); }

    // The pursue decision: held at once (the lead pursuing), then stored for a live lead; a failed
    // store takes both back and says so.
    QCoro::Task<> recordDecision(IntelligenceOpportunity lead, OpportunityDecision decision);
    // "Record tender outcome": the outcome text and the lead's stage, on the page alone.
    QCoro::Task<> recordOutcome(IntelligenceOpportunity lead);

    // A register row's quick action, started without waiting for it.
    void handleQuickAction(LeadQuickAction action, const QString &leadId);

    QCoro::Task<> addManualLead();
    QCoro::Task<> assignLeadOwner(IntelligenceOpportunity lead);
    QCoro::Task<> dismissLead(IntelligenceOpportunity lead);
    QCoro::Task<> showLeadJournal(IntelligenceOpportunity lead);
    QCoro::Task<> captureLeadUpdate(IntelligenceOpportunity lead, bool contacted);
    // The details sheet for a lead entered by hand, else the lead workspace.
    QCoro::Task<> openLeadWorkspace(IntelligenceOpportunity lead);
    QCoro::Task<> openManualLeadDetails(IntelligenceOpportunity lead);
    // The lead's planning project made or found, then its health check over `context`.
    QCoro::Task<> openLeadHealthCheck(IntelligenceOpportunity lead, QPointer<QWidget> context);
    // A people or company search; "LinkedIn could not be opened." over `context` (while it is still
    // shown) when nothing opened.
    QCoro::Task<> openNetworkSearch(QPointer<QWidget> context, QString path, QString keywords);

private:
    bool shown() const;
    // The page's lead data with the journal as the shared copy holds it now.
    LeadRegisterState currentLeads() const;
    QCoro::Task<> storeJournal(LeadJournalMap journal);
    QCoro::Task<> storeOwners(LeadOwnerMap owners);
    BriefInputs briefInputs(const IntelligenceOpportunity &lead, DossierSection section) const;
    BriefActions briefActions(const IntelligenceOpportunity &lead, QPointer<QWidget> dialog);
    // Runs a dialog's flow and rebuilds the workspace dialog afterwards while it is open.
    QCoro::Task<> thenRebuild(QCoro::Task<> flow, QPointer<QWidget> dialog);

    QPointer<QWidget> m_page;
    PipelineController *m_controller;
    LeadDatePicker m_pickDate;
    std::function<void(IntelligenceOpportunity)> m_receiveTender;
    std::function<void(IntelligenceOpportunity, OpportunityDecision)> m_recordDecision;
    std::function<QCoro::Task<>(IntelligenceOpportunity)> m_recordOutcome;
    OutsideAddressOpener m_openAddress;
};

} // namespace pellorin::preconstruction
