#pragma once

#include "features/admin/domain/admin_dashboard_summary.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace pellorin {

class AdminTextField;
class AppNavigation;
class PellorinButton;

// What the subscriber list keeps across reloads of the summary: the search and how many rows show.
struct AdminSubscriberListState {
    QString search;
    int limit = 20;
};

// One company's four actions: its dashboard in support view, the set-up e-mail, the editor and
// the deletion.
class AdminSubscriberRowActions : public QWidget {
    Q_OBJECT

public:
    AdminSubscriberRowActions(AdminSubscriberRow row, AppNavigation *navigation, QWidget *parent = nullptr);
    QToolButton *viewButton() const { return m_view; }
    QToolButton *emailButton() const { return m_email; }
    QToolButton *manageButton() const { return m_manage; }
    QToolButton *deleteButton() const { return m_delete; }

    // Shows the company's own dashboard in support view.
    void viewDashboard();
    QCoro::Task<> sendSetupEmail();
    QCoro::Task<> manageCompany();
    QCoro::Task<> deleteCompany();

private:
    AppNavigation *navigation() const;

    AdminSubscriberRow m_row;
    AppNavigation *m_navigation;
    QToolButton *m_view;
    QToolButton *m_email;
    QToolButton *m_manage;
    QToolButton *m_delete;
};

// One company of the list: its name, its counts, its billing contact and its actions.
class AdminSubscriberRowTile : public QWidget {
    Q_OBJECT

public:
    AdminSubscriberRowTile(const AdminSubscriberRow &row, AppNavigation *navigation, QWidget *parent = nullptr);
    QString workspaceId() const { return m_workspaceId; }
    // The billing contact line; null when the row has none.
    QLabel *contactLine() const { return m_contact; }
    AdminSubscriberRowActions *actions() const { return m_actions; }

private:
    QString m_workspaceId;
    QLabel *m_contact = nullptr;
    AdminSubscriberRowActions *m_actions;
};

// "Subscribers": every customer company of the summary, searched by name and billing contact,
// sorted by name, shown 20 at a time.
class AdminSubscriberPanel : public QWidget {
    Q_OBJECT

public:
    AdminSubscriberPanel(QList<AdminSubscriberRow> subscribers, std::shared_ptr<AdminSubscriberListState> state,
                         AppNavigation *navigation = nullptr, QWidget *parent = nullptr);
    AdminTextField *searchField() const { return m_search; }
    QString subtitle() const;
    QList<AdminSubscriberRowTile *> tiles() const { return m_tiles; }
    // The "N more hidden" line; null when every match shows.
    QLabel *hiddenLine() const { return m_hidden; }
    PellorinButton *showMoreButton() const { return m_showMore; }
    PellorinButton *showAllButton() const { return m_showAll; }

private:
    void rebuild();

    QList<AdminSubscriberRow> m_subscribers;
    std::shared_ptr<AdminSubscriberListState> m_state;
    AppNavigation *m_navigation;
    QLabel *m_subtitle = nullptr;
    AdminTextField *m_search;
    QVBoxLayout *m_rows;
    QList<AdminSubscriberRowTile *> m_tiles;
    QLabel *m_hidden = nullptr;
    PellorinButton *m_showMore = nullptr;
    PellorinButton *m_showAll = nullptr;
    QWidget *m_footer = nullptr;
};

} // namespace pellorin
