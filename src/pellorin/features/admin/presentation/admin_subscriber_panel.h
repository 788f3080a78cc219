#pragma once

#include "features/admin/domain/admin_dashboard_summary.h"
#include "features/admin/domain/subscriber_list.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace pellorin {
class AppNavigation;
class PellorinButton;
} // namespace pellorin

namespace pellorin::admin {

class AdminTextField;
class ElidedLine;
class NoticeBox;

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
    // The actions now act on `row`.
    void setRow(AdminSubscriberRow row);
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

// One company of the list: its name, its counts, its billing contact (when it has one) and its
// actions. The list shows another company in a tile by setting its row.
class AdminSubscriberRowTile : public QWidget {
    Q_OBJECT

public:
    AdminSubscriberRowTile(const AdminSubscriberRow &row, AppNavigation *navigation, QWidget *parent = nullptr);
    void setRow(const AdminSubscriberRow &row);
    QString workspaceId() const { return m_workspaceId; }
    // The billing contact line, hidden when the row has none.
    ElidedLine *contactLine() const { return m_contact; }
    AdminSubscriberRowActions *actions() const { return m_actions; }

private:
    QString m_workspaceId;
    ElidedLine *m_name;
    ElidedLine *m_counts;
    ElidedLine *m_contact;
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
    // The tiles shown, in the list's order.
    QList<AdminSubscriberRowTile *> tiles() const { return m_tiles.mid(0, m_shown); }
    // The "N more hidden" line; null when every match shows.
    QLabel *hiddenLine() const { return m_shown < m_matches ? m_hidden : nullptr; }
    PellorinButton *showMoreButton() const { return m_showMore; }
    PellorinButton *showAllButton() const { return m_showAll; }

private:
    void rebuild();

    subscriber_list::SubscriberIndex m_subscribers;
    std::shared_ptr<AdminSubscriberListState> m_state;
    AppNavigation *m_navigation;
    QLabel *m_subtitle = nullptr;
    AdminTextField *m_search;
    QVBoxLayout *m_rows;
    QList<AdminSubscriberRowTile *> m_tiles; // shown first, then spare ones kept hidden
    int m_shown = 0;
    int m_matches = 0;
    NoticeBox *m_empty;
    QWidget *m_footer;
    QLabel *m_hidden;
    PellorinButton *m_showMore;
    PellorinButton *m_showAll;
};

} // namespace pellorin::admin
