#pragma once

#include "model/records/domain/design_record.h"
#include "model/records/domain/preconstruction_route_row.h"
#include "features/preconstruction/domain/tender_planning_steps.h"
#include "features/preconstruction/domain/tender_record.h"
#include "features/preconstruction/presentation/tender_dashboard_actions.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
namespace design {
class TenderWorkflowRow;
} // namespace design
} // namespace pellorin

namespace pellorin::preconstruction {

// A tender still being tendered, as its planning checklist: the header with the stage actions, the
// procurement route card and the numbered planning steps, each opening its editor or page. It
// follows the tender's route row and, with a planning project, that project's design records; it
// keeps no state of its own beyond what it shows.
class TenderPlanningDashboard : public QWidget {
    Q_OBJECT

public:
    // `runStep` runs the steps whose operations are the page's planning operations.
    TenderPlanningDashboard(TenderRecord tender, TenderDashboardActions actions,
                            std::function<void(PlanningStepAction, const TenderRecord &)> runStep,
                            QWidget *parent = nullptr);

    // The tender as the page now holds it (the same tender): its marks and header follow.
    void setTender(TenderRecord tender);
    const TenderRecord &tender() const { return m_tender; }
    const PlanningChecklist &checklist() const { return m_checklist; }
    // The shown step rows, in order (tests).
    QList<design::TenderWorkflowRow *> stepRows() const { return m_rows; }
    PellorinButton *archiveButton() const { return m_archive; }
    PellorinButton *advanceButton() const { return m_advance; }
    // Runs a step's action as its row's tap does.
    void runStep(const PlanningStep &step);

private:
    void follow();
    void followRecords(const std::optional<QString> &projectId);
    void present();

    TenderRecord m_tender;
    QPointer<state::ProviderContainer> m_container;
    TenderDashboardActions m_actions;
    std::function<void(PlanningStepAction, const TenderRecord &)> m_runStep;
    std::optional<PreconstructionRouteRow> m_route;
    std::optional<QString> m_recordsProject;
    std::optional<QList<DesignRecord>> m_records = QList<DesignRecord>();
    state::Subscription m_routeSubscription;
    state::Subscription m_recordsSubscription;
    PlanningChecklist m_checklist;
    QList<design::TenderWorkflowRow *> m_rows;
    QLabel *m_name = nullptr;
    QLabel *m_line = nullptr;
    PellorinButton *m_archive = nullptr;
    PellorinButton *m_advance = nullptr;
    QWidget *m_routeCard = nullptr;
    QVBoxLayout *m_steps = nullptr;
    QWidget *m_designSection = nullptr;
    QVBoxLayout *m_layout = nullptr;
};

} // namespace pellorin::preconstruction
