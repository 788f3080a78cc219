#pragma once

#include "features/dashboard/data/dashboard_page_data.h"
#include "features/dashboard/data/inbox_alert_store.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "features/dashboard/presentation/dashboard_project_flows.h"
#include "features/dashboard/presentation/portal_dashboard_content.h"
#include "core/ports/port.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace pellorin {
class DesktopPortalShell;
class PellorinButton;
} // namespace pellorin

namespace pellorin::dashboard {

class DashboardError;
class DashboardLoadingState;
class PortalDashboardContent;
class SupportViewBanner;

// Where the dashboard page reads its sources and sends its retries: the app's providers, or a
// test's stand-in.
class DashboardPageData : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    virtual DashboardPageSnapshot snapshot() const = 0;
    virtual void retryAll() = 0;
    virtual void retrySupplementary() = 0;
    virtual void exitSupportView() = 0;
    virtual QCoro::Task<> signOut() = 0;

Q_SIGNALS:
    void changed();
    // A refresh the user asked for (menu, Ctrl+R, F5).
    void manualRefresh();
};

// The header's notifications entry and how the page hands it the current inbox alerts.
struct DashboardNotificationsEntry {
    QWidget *widget = nullptr;
    std::function<void(QList<DashboardAlertNotification>)> setAlerts;
};

// The dashboard page's ties to screens built elsewhere; each left empty is not offered.
struct DashboardPagePorts {
    // The notifications entry of the header for a workspace. `openAlert` marks an inbox alert
    // reviewed and opens its route, completing when the opened page closes; `markAllReviewed` marks
    // every shown alert reviewed.
    std::function<DashboardNotificationsEntry(const QString &workspaceId,
                                              std::function<QCoro::Task<>(DashboardAlertNotification)> openAlert,
                                              std::function<void()> markAllReviewed)>
        notificationsButton;
    // The project form for a new project of the workspace (none when unknown) at a status.
    std::function<QCoro::Task<>(QWidget *context, std::optional<QString> workspaceId, ProjectStatus initialStatus)>
        openProjectForm;
    // Where a new project starts; the light chooser unless replaced.
    std::function<QCoro::Task<std::optional<NewProjectDestination>>(QWidget *context, bool preconstructionOnly)>
        chooseNewProjectDestination;
    std::function<void(QWidget *context, DashboardFeatureSummary summary, DashboardFeatureBreakdown kind)>
        showFeatureBreakdown;
    std::function<void(QWidget *context, QList<CommercialStatementSummary> summaries)> showFinancialBreakdown;
    std::function<QCoro::Task<>(QWidget *context, Project project)> changeProjectStatus;
    std::function<QCoro::Task<>(QWidget *context, PotentialLeadSummary lead)> updateLeadAction;
    // The first-administrator prompt: true for "Open settings". The app's dialog unless replaced.
    std::function<QCoro::Task<bool>(QWidget *context)> setupPrompt;
};

// The page's ties as the composition root binds them (standardDashboardPagePorts and the entries of
// other features).
inline const Port<DashboardPagePorts> dashboardPagePort = declarePort<DashboardPagePorts>("dashboardPagePort");

// "Set up your Pellorin workspace" with "Skip for now" and "Open settings"; true for the latter.
QCoro::Task<bool> showDashboardSetupPrompt(QWidget *context);

// The desktop home page ("/dashboard"): the header with its navigation and actions, the page's
// loading, failure and support states, and the portfolio content. What it offers follows the
// member's roles; the database checks every write again.
class DashboardPage : public QWidget {
    Q_OBJECT

public:
    // The ties of the container the page is placed in (empty until it is placed).
    const DashboardPagePorts &ports() const { return m_ports; }

    // Without `data` the page reads the app's providers once it is placed in the app; either way it
    // reads its ties (dashboardPagePort) from the container it is placed in.
    explicit DashboardPage(QString breakdown = {}, std::shared_ptr<DashboardPageData> data = nullptr,
                           QWidget *parent = nullptr);

    // Opens an inbox alert's route from the notifications, handing the listed project along;
    // `closed`, when given, runs once the opened page closes.
    void openAlert(const QString &route, std::function<void()> closed = {});
    // Marks the alert reviewed and opens its route; completes when the opened page closes.
    QCoro::Task<> openInboxAlert(DashboardAlertNotification alert);
    QCoro::Task<> logOut();
    // Asks where the new project starts, then opens the pipeline or the project form.
    QCoro::Task<> openProjectForm();
    // The status change and the lead action offered on the rows; a failure ends in one message.
    QCoro::Task<> changeProjectStatus(Project project);
    QCoro::Task<> updateLeadAction(PotentialLeadSummary lead);
    // Runs a write offered by the page; a failure ends in one message ("Support view is read-only."
    // for a support view refused by the database).
    QCoro::Task<> runWrite(QString lead, std::function<QCoro::Task<>()> write);

    // What the page shows (tests).
    DesktopPortalShell *shell() const { return m_shell; }
    PortalDashboardContent *content() const { return m_content; }
    DashboardLoadingState *loadingState() const { return m_loading; }
    DashboardError *errorPanel() const { return m_error; }
    SupportViewBanner *supportBanner() const { return m_support; }
    PellorinButton *addProjectButton() const { return m_addProject; }
    PellorinButton *portfolioReviewButton() const { return m_review; }
    PellorinButton *teamAccessButton() const { return m_teamAccess; }
    PellorinButton *adminButton() const { return m_admin; }
    QToolButton *settingsButton() const { return m_settings; }
    QWidget *notificationsEntry() const { return m_notifications; }
    // The navigation entries show their symbols alone (named by their tooltips) where the header
    // has no room for every label on its one row.
    bool navigationIsCompact() const { return m_navigationCompact; }
    QWidget *navigationStrip() const { return m_navigation; }
    QToolButton *moreLinksButton() const { return m_more; }
    const DashboardMemberFlags &flags() const { return m_flags; }
    bool isOpeningProjectForm() const { return m_openingForm; }
    // The sources as the page last read them.
    const DashboardPageSnapshot &currentSnapshot() const { return m_snapshot; }
    // The add-project button reads "Opening..." and takes no input while set.
    void setOpeningProjectForm(bool opening);
    void showMessage(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Labels the navigation entries, or shows their symbols alone, by the room the header row has.
    void fitHeader();
    // The header's navigation entries (the notifications entry and the page links), and their
    // labelled or folded form.
    QList<PellorinButton *> navigationEntries() const;
    void showNavigation(bool compact);
    void attachData(std::shared_ptr<DashboardPageData> data);
    void render();
    void renderHeader(bool loading);
    void renderNotifications(const std::optional<QString> &workspaceId);
    // Works the inbox alerts out again (the memo skips unchanged inputs) and hands them on.
    void refreshAlerts();
    QString alertScope() const;
    void markAlertsReviewed();
    void scheduleBreakdown();
    void scheduleSetupPrompt(const std::optional<QString> &workspaceId, bool projectsEmpty);
    QCoro::Task<> runSetupPrompt(QString workspaceId);
    void refreshRequested();
    DashboardContentInputs contentInputs();

    std::shared_ptr<DashboardPageData> m_data;
    DashboardPageSnapshot m_snapshot;
    // The stand-in commercial summary while the provider has none, and the list it was made for.
    std::optional<QList<Project>> m_blankCommercialFor;
    CommercialPortfolioSummary m_blankCommercial;
    DashboardMemberFlags m_flags;
    QString m_breakdownQuery;
    BreakdownSchedule m_breakdowns;
    bool m_setupScheduled = false;
    bool m_openingForm = false;
    bool m_settled = false;
    std::optional<QString> m_notificationsWorkspace;
    bool m_notificationsBuilt = false;
    DashboardPagePorts m_ports;
    DashboardInboxAlertsMemo m_alertsMemo;
    QList<DashboardInboxAlert> m_alerts;
    std::function<void(QList<DashboardAlertNotification>)> m_setAlerts;

    DesktopPortalShell *m_shell = nullptr;
    QWidget *m_navigation = nullptr;
    QWidget *m_notifications = nullptr;
    PellorinButton *m_review = nullptr;
    PellorinButton *m_teamAccess = nullptr;
    PellorinButton *m_admin = nullptr;
    QToolButton *m_settings = nullptr;
    PellorinButton *m_addProject = nullptr;
    bool m_navigationCompact = false;
    bool m_changingNavigation = false;
    QWidget *m_links = nullptr;                          // the page links, beside the notifications entry
    QToolButton *m_more = nullptr;                       // the same links as a menu, where the row has no room for them
    QPointer<QWidget> m_headerBar;                       // followed for its width
    QHash<const PellorinButton *, int> m_labelledWidths; // each entry's width with its label
    DashboardLoadingState *m_loading = nullptr;
    DashboardError *m_error = nullptr;
    QWidget *m_main = nullptr;
    SupportViewBanner *m_support = nullptr;
    PortalDashboardContent *m_content = nullptr;
};

} // namespace pellorin::dashboard
