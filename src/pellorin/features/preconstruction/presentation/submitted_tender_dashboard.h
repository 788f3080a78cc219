#pragma once

#include "features/preconstruction/domain/tender_planning_steps.h"
#include "features/preconstruction/domain/tender_record.h"
#include "features/preconstruction/presentation/tender_dashboard_actions.h"
#include "model/preconstruction/domain/tender_records.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
namespace design {
class TenderWorkflowRow;
} // namespace design
} // namespace pellorin

namespace pellorin::preconstruction {

class PipelineRecords;

// A tender submitted to the client and not yet handed over: how the submission went against the
// deadline, the client's current position beside the dated journal of its submission events, the
// three ways on (revise, lose, secure) and every record made while tendering one tap away. The
// journal loads again when another tender is shown or its follow-up changes; a failed load keeps
// what was shown.
class SubmittedTenderDashboard : public QWidget {
    Q_OBJECT

public:
    // `records` are the stored records (none in preview: the journal stays empty); `runStep` runs
    // the record rows whose operations are the page's planning operations.
    SubmittedTenderDashboard(TenderRecord tender, std::shared_ptr<PipelineRecords> records,
                             TenderDashboardActions actions,
                             std::function<void(PlanningStepAction, const TenderRecord &)> runStep,
                             QWidget *parent = nullptr);

    // The tender as the page now holds it; the journal loads again when it needs to.
    void setTender(TenderRecord tender);
    QCoro::Task<> loadEvents();

    const TenderRecord &tender() const { return m_tender; }
    const QList<PreconstructionTenderEvent> &events() const { return m_events; }
    bool loadingEvents() const { return m_loadingEvents; }
    // Whether the status and journal panels sit side by side (from 1000 wide).
    bool panelsSideBySide() const { return m_sideBySide; }
    QWidget *statusPanel() const { return m_status; }
    QWidget *journalPanel() const { return m_journal; }
    QList<design::TenderWorkflowRow *> recordRows() const { return m_rows; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void present();
    void presentStatus();
    void presentJournal();
    void presentRecords();
    void arrange(bool sideBySide);
    void run(PlanningStepAction action);

    TenderRecord m_tender;
    std::shared_ptr<PipelineRecords> m_records;
    TenderDashboardActions m_actions;
    std::function<void(PlanningStepAction, const TenderRecord &)> m_runStep;
    QList<PreconstructionTenderEvent> m_events;
    bool m_loadingEvents = false;
    bool m_sideBySide = false;

    QLabel *m_name = nullptr;
    QLabel *m_line = nullptr;
    QBoxLayout *m_panels = nullptr;
    QWidget *m_status = nullptr;
    QVBoxLayout *m_statusLayout = nullptr;
    QWidget *m_journal = nullptr;
    QVBoxLayout *m_journalLayout = nullptr;
    QVBoxLayout *m_recordLayout = nullptr;
    QWidget *m_designCard = nullptr;
    QList<design::TenderWorkflowRow *> m_rows;
};

} // namespace pellorin::preconstruction
