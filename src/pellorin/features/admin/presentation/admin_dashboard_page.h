#pragma once

#include "features/admin/domain/admin_dashboard_summary.h"

#include "core/ports/port.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace pellorin {
class AppNavigation;
class DesktopPortalShell;
} // namespace pellorin

namespace pellorin::state {
class ProviderContainer;
}

namespace pellorin::admin {

class AdminSubscriberPanel;
struct AdminSubscriberListState;
class MetricCard;
class WidthColumns;

// The owner portal's ties to what other features build: the notifications button of its top bar.
struct AdminDashboardPagePorts {
    std::function<QWidget *()> notificationsButton;
};
inline const Port<AdminDashboardPagePorts> adminDashboardPagePort =
    declarePort<AdminDashboardPagePorts>("adminDashboardPagePort");

// The portal's header: the heading, the load time and the three figures (in one row from 1000 wide).
class AdminDashboardHeader : public QWidget {
    Q_OBJECT

public:
    explicit AdminDashboardHeader(const AdminDashboardSummary &summary, QWidget *parent = nullptr);
    WidthColumns *cards() const { return m_cards; }
    QString updatedText() const { return m_updated; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    WidthColumns *m_cards;
    QString m_updated;
};

// Who may do what: the platform's administrators, pending invitations and suspended users, and the
// three kinds of access.
class AdminAccessPanel : public QWidget {
    Q_OBJECT

public:
    explicit AdminAccessPanel(const AdminDashboardSummary &summary, QWidget *parent = nullptr);
};

// The company area: the control column (430 wide) beside the subscriber list from 1120 wide, below
// it when narrower.
class AdminCompanyArea : public QWidget {
    Q_OBJECT

public:
    AdminCompanyArea(QWidget *controlColumn, QWidget *subscribers, QWidget *parent = nullptr);
    bool sideBySide() const { return m_sideBySide; }
    QWidget *controlColumn() const { return m_control; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void arrange(bool sideBySide);

    QWidget *m_control;
    QWidget *m_subscribers;
    bool m_sideBySide = false;
    bool m_arranged = false;
};

// The portal's content for a loaded summary: the header and the panels, in their fixed order.
class AdminDashboardContent : public QWidget {
    Q_OBJECT

public:
    // `subscriberList` keeps the list's search and length across reloads; `navigation` is the app's
    // when null.
    AdminDashboardContent(const AdminDashboardSummary &summary,
                          std::shared_ptr<AdminSubscriberListState> subscriberList, AppNavigation *navigation,
                          QWidget *parent = nullptr);
    explicit AdminDashboardContent(const AdminDashboardSummary &summary, QWidget *parent = nullptr)
        : AdminDashboardContent(summary, nullptr, nullptr, parent) { }
    AdminDashboardHeader *header() const { return m_header; }
    AdminCompanyArea *companyArea() const { return m_companyArea; }
    AdminSubscriberPanel *subscribers() const { return m_subscribers; }

private:
    AdminDashboardHeader *m_header;
    AdminCompanyArea *m_companyArea;
    AdminSubscriberPanel *m_subscribers;
};

// The owner portal at "/admin". A platform administrator sees the portal's frame, whose body follows
// the summary; anyone else sees "Access restricted".
class AdminDashboardPage : public QWidget {
    Q_OBJECT

public:
    struct Options {
        AppNavigation *navigation = nullptr; // the app's when null
    };
    explicit AdminDashboardPage(Options options, QWidget *parent = nullptr);
    AdminDashboardPage() : AdminDashboardPage(Options{}) { }

    enum class Shown { checking, denied, portal };
    Shown shown() const { return m_shown; }
    // The denied panel's message; empty unless denied.
    QString deniedMessage() const { return m_deniedMessage; }
    DesktopPortalShell *shell() const { return m_shell; }
    // The body's content once a summary is shown; null otherwise.
    AdminDashboardContent *content() const;

    // Loads every figure again and waits for the summary; reports the outcome.
    QCoro::Task<> refresh();
    // Leaves the support view, signs out and goes to the sign-in page.
    QCoro::Task<> logOut();

private:
    void attach(state::ProviderContainer &container);
    void showAccess(const state::AsyncValue<bool> &access);
    void showBody(const state::AsyncValue<AdminDashboardSummary> &summary);
    void replaceScreen(QWidget *screen);
    void replaceBody(QWidget *body);
    QWidget *buildFrame();
    AppNavigation *navigation() const;

    Options m_options;
    state::ProviderContainer *m_container = nullptr;
    AdminDashboardPagePorts m_ports;
    Shown m_shown = Shown::checking;
    QString m_deniedMessage;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_screen;
    QPointer<DesktopPortalShell> m_shell;
    QVBoxLayout *m_bodyLayout = nullptr;
    QPointer<QWidget> m_body;
    std::optional<AdminDashboardSummary> m_shownSummary;
    std::shared_ptr<AdminSubscriberListState> m_subscriberList;
};

} // namespace pellorin::admin
