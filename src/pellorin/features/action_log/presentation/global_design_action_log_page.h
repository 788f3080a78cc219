#pragma once

#include "features/action_log/data/action_log_edit_flows.h"
#include "features/action_log/domain/action_groups.h"
#include "features/action_log/domain/action_log_view.h"
#include "features/design/presentation/design_register_row.h"
#include "state/async_value.h"
#include "state/future_provider.h"
#include "state/subscription.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pellorin {
class KeyedWidgetsColumn;
class KeyedWidgetsModel;
struct KeyedWidgetEntry;
} // namespace pellorin

namespace pellorin::action_log {

class ActionLogProjectCard;

// The Project Action Log: the live and recently closed actions of every project and lead a manager
// may review (or of one project), filtered, grouped under phase headings in project cards, and
// exported as the portfolio review PDF.
class GlobalDesignActionLogPage : public QWidget {
    Q_OBJECT
public:
    explicit GlobalDesignActionLogPage(std::optional<QString> projectId, QWidget *parent = nullptr);

    const ActionLogFilters &filters() const { return m_filters; }
    // What the page shows now, laid out from the loaded groups.
    const ActionLogView &view() const { return m_view; }
    // The row shown for a row id, while its card is open.
    design::DesignRegisterRow *row(const QString &rowId) const;
    QPushButton *addActionButton() const { return m_add; }

    // The edit operations of the rows and the add button. `save` never fails outward: it shows why
    // and answers false.
    QCoro::Task<bool> save(DesignRecord row, QJsonObject edits);
    QCoro::Task<> editAssignment(DesignRecord row);
    QCoro::Task<> deleteAction(DesignRecord row);
    QCoro::Task<> addAction();

private:
    void follow();
    void followGroups();
    void rebuild();
    void rebuildFilters();
    void rebuildCards();
    // A phase heading or a project card of the column.
    QWidget *makeColumnEntry(const KeyedWidgetEntry &entry);
    // How a row is made: its options, and a text of what they show, to tell a row to be made again.
    struct RowOptions {
        design::DesignRegisterRowOptions options;
        QString shown;
    };
    RowOptions rowOptions(const DesignRecord &row, const DesignActionGroup &group);
    QWidget *rowWidget(const DesignRecord &row, const DesignActionGroup &group);
    // Whether a row permission (named `kind`, for a project or workspace id) has loaded as true;
    // starts following it on first use.
    bool allowed(const QString &kind, const state::FutureProviderFamily<bool, QString> &permission,
                 const QString &scope);
    std::optional<ActionLogEditContext> editContext();
    void refresh();
    // A tender's work lives in its design register: opened over the log in its section mode; its
    // records are read again once it closes.
    QCoro::Task<> openDesignRegister(QString projectId);
    void goBack();
    QCoro::Task<> exportView();

    std::optional<QString> m_projectId;
    ActionLogFilters m_filters;
    bool m_actionsByPerson = true;
    bool m_exporting = false;
    QSet<QString> m_expanded;
    bool m_firstCardOpened = false;
    state::AsyncValue<bool> m_access = state::AsyncValue<bool>::loading();
    bool m_projectRefused = false; // project mode: the log may not review the project (or it does not exist)
    state::AsyncValue<QList<DesignActionGroup>> m_groups = state::AsyncValue<QList<DesignActionGroup>>::loading();
    std::optional<QList<DesignActionGroup>> m_loaded; // kept through reloads
    PreparedActionLog m_prepared;                     // of m_loaded, made once per load
    state::Subscription m_groupsSubscription;
    ActionLogView m_view;

    QLabel *m_gate = nullptr;
    QWidget *m_body = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_content = nullptr;
    QLabel *m_reviewed = nullptr;
    QLineEdit *m_search = nullptr;
    QPushButton *m_filtersToggle = nullptr;
    QWidget *m_filtersPanel = nullptr;
    QComboBox *m_due = nullptr;
    QComboBox *m_discipline = nullptr;
    QComboBox *m_project = nullptr;
    QComboBox *m_owner = nullptr;
    QComboBox *m_stage = nullptr;
    QCheckBox *m_undated = nullptr;
    QCheckBox *m_unassigned = nullptr;
    QCheckBox *m_older = nullptr;
    QCheckBox *m_byPerson = nullptr;
    QPushButton *m_export = nullptr;
    QLabel *m_counts = nullptr;
    QLabel *m_empty = nullptr;
    KeyedWidgetsModel *m_cardModel = nullptr;
    KeyedWidgetsColumn *m_cardColumn = nullptr;
    QHash<QString, QPointer<ActionLogProjectCard>> m_projectCards; // by project id, while shown
    QPushButton *m_add = nullptr;
    // The rows shown, by row id; a row stays across layouts while it shows the same, so a row
    // being edited keeps its unsaved text.
    QHash<QString, QPointer<QWidget>> m_rows; // each a design::DesignRegisterRow
    QHash<QString, bool> m_permissions;
    QHash<QString, state::Subscription> m_permissionFollows;
    bool m_cardsQueued = false;
};

} // namespace pellorin::action_log
