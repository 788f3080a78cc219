#pragma once

#include "features/preconstruction/domain/tender_record.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace pellorin::preconstruction {

class PipelineController;

// The planning dashboard's steps that open a page of the tender's planning project (its site visit
// register, programme set-up, labour model, reports, procurement schedule, health check, design
// register) and read back, once that page is closed, what was done there. Each stops silently once
// the page is no longer shown; a failing read-back ends it without a save or a message.
class TenderPlanningOperations : public QObject {
    Q_OBJECT

public:
    TenderPlanningOperations(QWidget *page, PipelineController *controller);

    QCoro::Task<> openInitialSiteVisit(TenderRecord tender);
    QCoro::Task<> markInitialSiteVisitComplete(TenderRecord tender);
    QCoro::Task<> prepareTenderLabourModel(TenderRecord tender);
    QCoro::Task<> prepareTenderProgramme(TenderRecord tender);
    // The "Tender documents" step: the planning project's reports.
    QCoro::Task<> openTenderReports(TenderRecord tender);
    QCoro::Task<> openTenderProcurement(TenderRecord tender);
    QCoro::Task<> openHealthCheck(TenderRecord tender);
    QCoro::Task<> openDesignRegister(TenderRecord tender);
    void openMasterProgramme();

    // "Assign lead estimator" (or, with no active estimator, the way to Team Access).
    QCoro::Task<> allocateEstimator(TenderRecord tender);
    QCoro::Task<> manageEstimators();

private:
    bool shown() const;
    // The address of one of the planning project's pages, opened from this tender.
    static QString planningPage(const QString &projectId, const QString &page, const TenderRecord &tender);
    // The held copy carrying the planning project id the backend answered.
    void holdPlanningProject(const TenderRecord &tender, const QString &projectId);

    QPointer<QWidget> m_page;
    PipelineController *m_controller;
};

} // namespace pellorin::preconstruction
