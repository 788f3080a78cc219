#pragma once

#include "core/session/access_records.h"
#include "core/session/workspace.h"
#include "features/reports/domain/portfolio_figures.h"
#include "shared/kit/dialogs.h"
#include "state/async_value.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace pellorin {
class DesktopPortalShell;
class PellorinButton;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::reports {

class PortfolioReviewView;
// The period pickers' fixed light look: white surfaces, black text, the accent on the chosen day and
// the confirm button, a navy header.
QDialog *portfolioCalendarBuilder(QWidget *context, QDialog *dialog);

// The company-wide review of leads, tenders, delivery and commercial performance
// ("/portfolio-performance"), for company administrators. It holds the reporting period and the
// planning basis (neither is stored), shows the review of the loaded data and hands it to the
// portfolio report PDF.
class PortfolioPerformancePage : public QWidget {
    Q_OBJECT

public:
    using DatePicker = std::function<QCoro::Task<std::optional<QDate>>(QWidget *context, QDate initial, QDate first,
                                                                       QDate last, DatePickerOptions options)>;

    // The period runs from 1 January of `today`'s year to `today`.
    explicit PortfolioPerformancePage(QDate today = QDate::currentDate(), QWidget *parent = nullptr);

    // The page's actions; none throws.
    QCoro::Task<> selectPeriod();
    QCoro::Task<> editPlanningBasis();
    QCoro::Task<> generate();

    // Tests pick dates through their own picker.
    void setDatePicker(DatePicker picker) { m_pickDate = std::move(picker); }

    ReportPeriod period() const { return m_period; }
    PlanningTargets targets() const { return m_targets; }
    bool isGenerating() const { return m_generating; }

    // What the page shows (tests): "waiting", "restricted", "loading", "error" or "review".
    QString shownBody() const;
    DesktopPortalShell *shownShell() const;
    QString subtitle() const;
    PellorinButton *dashboardButton() const { return m_dashboard; }
    PellorinButton *restrictedDashboardButton() const { return m_restrictedDashboard; }
    PellorinButton *periodButton() const { return m_periodButton; }
    PellorinButton *settingsButton() const { return m_settings; }
    PellorinButton *generateButton() const { return m_generate; }
    PellorinButton *retryButton() const { return m_retry; }
    QLabel *errorText() const { return m_errorText; }
    QLabel *restrictedText() const { return m_restrictedText; }
    PortfolioReviewView *review() const { return m_review; }

private:
    void attach(state::ProviderContainer &container);
    void followWorkspace();
    void render();
    void renderAdminBody();
    void rebuildReview();
    void setPeriod(const ReportPeriod &period);
    void setGenerating(bool generating);
    void retry();
    std::optional<QString> workspaceId() const;
    const PortfolioPerformanceData *loadedData() const;
    void go(const QString &route);

    QPointer<state::ProviderContainer> m_container;
    state::AsyncValue<std::optional<Workspace>> m_workspace;
    state::AsyncValue<std::optional<WorkspaceMember>> m_member;
    state::AsyncValue<PortfolioPerformanceData> m_data;
    std::optional<QString> m_followed;
    bool m_following = false;
    state::Subscription m_dataSubscription;

    ReportPeriod m_period;
    PlanningTargets m_targets;
    bool m_generating = false;
    DatePicker m_pickDate;

    QStackedWidget *m_frames = nullptr;
    DesktopPortalShell *m_waitShell = nullptr;
    DesktopPortalShell *m_restrictedShell = nullptr;
    DesktopPortalShell *m_adminShell = nullptr;
    QLabel *m_restrictedText = nullptr;
    PellorinButton *m_restrictedDashboard = nullptr;
    PellorinButton *m_dashboard = nullptr;
    PellorinButton *m_periodButton = nullptr;
    PellorinButton *m_settings = nullptr;
    PellorinButton *m_generate = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_loading = nullptr;
    QWidget *m_error = nullptr;
    QLabel *m_errorText = nullptr;
    PellorinButton *m_retry = nullptr;
    QWidget *m_reviewHost = nullptr;
    QVBoxLayout *m_reviewLayout = nullptr;
    PortfolioReviewView *m_review = nullptr;
};

} // namespace pellorin::reports
