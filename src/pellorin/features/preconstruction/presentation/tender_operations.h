#pragma once

#include "features/preconstruction/domain/tender_record.h"
#include "features/preconstruction/presentation/lead_dialogs.h"
#include "model/preconstruction/domain/intelligence_opportunity.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pellorin::preconstruction {

class PipelineController;

// How tenders enter the pipeline page (received against a lead it holds, or added as an external
// tender), how their details are corrected and how a won one is handed over to delivery. Each is one pass: the dialog, its entry checked once it closed (one message on a refusal),
// then the backend in live mode, then one change of the page. After every wait it goes on only
// while the page is still shown, and says nothing once it is hidden.
class TenderOperations : public QObject {
    Q_OBJECT

public:
    TenderOperations(QWidget *page, PipelineController *controller);

    // The date picker of the tender dialogs (the app's unless a test puts another in).
    void setDatePicker(LeadDatePicker picker) { m_pickDate = std::move(picker); }

    // "Tender received" for `lead`; a lead that already has a tender on the page opens that tender.
    QCoro::Task<> receiveTenderFromOpportunity(IntelligenceOpportunity lead);
    // "Add external tender", starting at `initialStatus`.
    QCoro::Task<> addIndependentTender(TenderWorkStatus initialStatus = TenderWorkStatus::received);

    // "Update tender controls" and "Pre-construction project information" for a held tender.
    QCoro::Task<> editTender(TenderRecord tender);
    QCoro::Task<> editPreconstructionInformation(TenderRecord tender);
    // "Remove from live tenders": stored as lost or withdrawn in live mode, then off the page.
    QCoro::Task<> archiveTender(TenderRecord tender);
    // The won tender handed over to delivery, then "Pre-start project created" and its ways on.
    QCoro::Task<> convertWonTender(TenderRecord tender);

private:
    bool shown() const;
    // Live: the app's address of the tender; preview: the tender opened on this page only.
    void openTenderAddress(const QString &tenderId);

    QPointer<QWidget> m_page;
    PipelineController *m_controller;
    LeadDatePicker m_pickDate;
};

} // namespace pellorin::preconstruction
