#pragma once

#include "core/session/access_records.h"
#include "features/preconstruction/presentation/intelligence_page_ports.h"
#include "features/preconstruction/domain/tender_planning_steps.h"
#include "features/preconstruction/presentation/pipeline_controller.h"
#include "features/preconstruction/presentation/tender_dashboard_actions.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace pellorin {
class DesktopPortalShell;
class PellorinButton;
} // namespace pellorin

namespace pellorin::preconstruction {

class LeadOperations;
class TenderOperations;
class TenderWorkflowOperations;
class TenderPlanningOperations;
class TenderTeamOperations;
class TenderPlanningDashboard;
class SubmittedTenderDashboard;
class LeadRegisterView;
class SectionSelector;
class LazyRows;
// The pre-construction pipeline ("/pre-construction", and on demonstration data
// "/pre-construction-preview"): the Leads, Tenders and Tender Submitted registers of one record
// that moves from lead to submitted tender. Live, it shows only to members who may manage
// pre-construction, loads the workspace's records and refreshes them on the pulse; in preview it
// asks the backend for nothing.
class IntelligencePage : public QWidget {
    Q_OBJECT

public:
    // `live` is the page's address; `persistence` whether the build carries a backend.
    IntelligencePage(bool live, bool persistence, preconstruction::PipelineQuery query = {}, QWidget *parent = nullptr);

    preconstruction::PipelineController *controller() const { return m_controller; }
    preconstruction::LeadOperations *leadOperations() const { return m_leads; }
    preconstruction::TenderOperations *tenderOperations() const { return m_tenders; }
    preconstruction::TenderWorkflowOperations *tenderWorkflow() const { return m_tenderWorkflow; }
    preconstruction::TenderPlanningOperations *planningOperations() const { return m_planning; }
    preconstruction::TenderTeamOperations *teamOperations() const { return m_team; }

    // What the tender dashboards' controls do; the workflow's controls are bound by whoever owns them.
    const preconstruction::TenderDashboardActions &dashboardActions() const { return m_dashboardActions; }
    void setDashboardActions(preconstruction::TenderDashboardActions actions);

    // What the page shows (tests).
    DesktopPortalShell *shell() const { return m_shell; }
    QString title() const;
    QString subtitle() const;
    PellorinButton *backButton() const { return m_back; }
    PellorinButton *teamAccessButton() const { return m_teamAccess; }
    PellorinButton *masterProgrammeButton() const { return m_masterProgramme; }
    preconstruction::SectionSelector *selector() const { return m_selector; }
    preconstruction::LeadRegisterView *leadRegister() const { return m_leadRegister; }
    preconstruction::LazyRows *tenderRows() const { return m_tenderRows; }
    // Which body is shown: "loading", "error", "sections", "tender" or "refused".
    QString shownBody() const;
    QLabel *errorText() const { return m_errorText; }
    PellorinButton *retryButton() const { return m_retry; }
    PellorinButton *returnToDashboardButton() const { return m_returnToDashboard; }
    // The open tender's planning dashboard; null while none is shown.
    preconstruction::TenderPlanningDashboard *planningDashboard() const;
    preconstruction::SubmittedTenderDashboard *submittedDashboard() const;

private:
    void attach(state::ProviderContainer &container);
    void render();
    void renderSections();
    void renderTender(const preconstruction::TenderRecord &tender);
    void showRefusal();
    void go(const QString &route);
    void addExternalTender();
    void runPlanningStep(preconstruction::PlanningStepAction action, const preconstruction::TenderRecord &tender);

    bool m_live = false;
    preconstruction::PipelineController *m_controller = nullptr;
    // Each lead's search text while only the search changes, and the day it was worked out on.
    std::optional<QHash<QString, QString>> m_searchTexts;
    QDate m_searchTextsDay;
    preconstruction::LeadOperations *m_leads = nullptr;
    preconstruction::TenderOperations *m_tenders = nullptr;
    preconstruction::TenderWorkflowOperations *m_tenderWorkflow = nullptr;
    preconstruction::TenderPlanningOperations *m_planning = nullptr;
    preconstruction::TenderTeamOperations *m_team = nullptr;
    preconstruction::TenderDashboardActions m_dashboardActions;
    state::ProviderContainer *m_container = nullptr;
    state::AsyncValue<std::optional<WorkspaceMember>> m_member;
    state::Subscription m_memberSubscription;
    std::optional<QString> m_renderedTenderSection;

    QStackedWidget *m_frames = nullptr;
    DesktopPortalShell *m_shell = nullptr;
    DesktopPortalShell *m_refusalShell = nullptr;
    PellorinButton *m_returnToDashboard = nullptr;
    PellorinButton *m_back = nullptr;
    PellorinButton *m_teamAccess = nullptr;
    PellorinButton *m_masterProgramme = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    PellorinButton *m_retry = nullptr;
    QWidget *m_sections = nullptr;
    preconstruction::SectionSelector *m_selector = nullptr;
    preconstruction::LeadRegisterView *m_leadRegister = nullptr;
    QWidget *m_portfolio = nullptr;
    QVBoxLayout *m_portfolioLayout = nullptr;
    preconstruction::LazyRows *m_tenderRows = nullptr;
    QWidget *m_tender = nullptr;
    QVBoxLayout *m_tenderLayout = nullptr;
    QPointer<preconstruction::TenderPlanningDashboard> m_planningDashboard;
    QPointer<preconstruction::SubmittedTenderDashboard> m_submittedDashboard;
};

} // namespace pellorin::preconstruction
