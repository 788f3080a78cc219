#pragma once

#include "features/preconstruction/domain/tender_record.h"
#include "features/preconstruction/presentation/tender_team_dialog.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace pellorin::preconstruction {

class PipelineController;

// The tender's pre-construction team and its general-arrangement plans, from the dashboards'
// "Pre-construction team & mobile access" step: the workspace's members, the planning project's
// access and its plans read afresh, the team dialog, then the new plans stored one by one and the
// team saved as one write. Any failure says so; the page's tender changes only once all is saved.
class TenderTeamOperations : public QObject {
    Q_OBJECT

public:
    TenderTeamOperations(QWidget *page, PipelineController *controller);

    QCoro::Task<> managePreconstructionTeam(TenderRecord tender);
    // What "Add plans" runs: by default the platform's file picker and the plan intake.
    void setPlanPicker(GaDrawingPicker picker) { m_pickPlans = std::move(picker); }

private:
    bool shown() const;

    QPointer<QWidget> m_page;
    PipelineController *m_controller;
    GaDrawingPicker m_pickPlans;
};

} // namespace pellorin::preconstruction
