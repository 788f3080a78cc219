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

namespace intelligence {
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
} // namespace intelligence

// The pre-construction pipeline ("/pre-construction", and on demonstration data
// "/pre-construction-preview"): the Leads, Tenders and Tender Submitted registers of one record
// that moves from lead to submitted tender. Live, it shows only to members who may manage
// pre-construction, loads the workspace's records and refreshes them on the pulse; in preview it
// asks the backend for nothing.
class IntelligencePage : public QWidget {
    Q_OBJECT

public:
    // `live` is the page's address; `persistence` whether the build carries a backend.
    IntelligencePage(bool live, bool persistence, intelligence::PipelineQuery query = {}, QWidget *parent = nullptr);

    intelligence::PipelineController *controller() const { return m_controller; }
    intelligence::LeadOperations *leadOperations() const { return m_leads; }
    intelligence::TenderOperations *tenderOperations() const { return m_tenders; }
    intelligence::TenderWorkflowOperations *tenderWorkflow() const { return m_tenderWorkflow; }
    intelligence::TenderPlanningOperations *planningOperations() const { return m_planning; }
    intelligence::TenderTeamOperations *teamOperations() const { return m_team; }

    // What the tender dashboards' controls do; the workflow's controls are bound by whoever owns them.
    const intelligence::TenderDashboardActions &dashboardActions() const { return m_dashboardActions; }
    void setDashboardActions(intelligence::TenderDashboardActions actions);

    // What the page shows (tests).
    DesktopPortalShell *shell() const { return m_shell; }
    QString title() const;
    QString subtitle() const;
    PellorinButton *backButton() const { return m_back; }
    PellorinButton *teamAccessButton() const { return m_teamAccess; }
    PellorinButton *masterProgrammeButton() const { return m_masterProgramme; }
    intelligence::SectionSelector *selector() const { return m_selector; }
    intelligence::LeadRegisterView *leadRegister() const { return m_leadRegister; }
    intelligence::LazyRows *tenderRows() const { return m_tenderRows; }
    // Which body is shown: "loading", "error", "sections", "tender" or "refused".
    QString shownBody() const;
    QLabel *errorText() const { return m_errorText; }
    PellorinButton *retryButton() const { return m_retry; }
    PellorinButton *returnToDashboardButton() const { return m_returnToDashboard; }
    // The open tender's planning dashboard; null while none is shown.
    intelligence::TenderPlanningDashboard *planningDashboard() const;
    intelligence::SubmittedTenderDashboard *submittedDashboard() const;

private:
    void attach(state::ProviderContainer &container);
    void render();
    void renderSections();
    void renderTender(const intelligence::TenderRecord &tender);
    void showRefusal();
    void go(const QString &route);
    void addExternalTender();
    void runPlanningStep(intelligence::PlanningStepAction action, const intelligence::TenderRecord &tender);

    bool m_live = false;
    intelligence::PipelineController *m_controller = nullptr;
    // Each lead's search text while only the search changes, and the day it was worked out on.
    std::optional<QHash<QString, QString>> m_searchTexts;
    QDate m_searchTextsDay;
    intelligence::LeadOperations *m_leads = nullptr;
    intelligence::TenderOperations *m_tenders = nullptr;
    intelligence::TenderWorkflowOperations *m_tenderWorkflow = nullptr;
    intelligence::TenderPlanningOperations *m_planning = nullptr;
    intelligence::TenderTeamOperations *m_team = nullptr;
    intelligence::TenderDashboardActions m_dashboardActions;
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
    intelligence::SectionSelector *m_selector = nullptr;
    intelligence::LeadRegisterView *m_leadRegister = nullptr;
    QWidget *m_portfolio = nullptr;
    QVBoxLayout *m_portfolioLayout = nullptr;
    intelligence::LazyRows *m_tenderRows = nullptr;
    QWidget *m_tender = nullptr;
    QVBoxLayout *m_tenderLayout = nullptr;
    QPointer<intelligence::TenderPlanningDashboard> m_planningDashboard;
    QPointer<intelligence::SubmittedTenderDashboard> m_submittedDashboard;
};

} // namespace pellorin
