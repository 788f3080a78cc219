#pragma once

#include "features/health/domain/health_check_view.h"
#include "state/async_value.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QHBoxLayout;
class QVBoxLayout;

namespace pellorin {
namespace design {
class DesignRegisterRow;
} // namespace design
class FlowLayout;
class PellorinButton;
} // namespace pellorin

namespace pellorin::health {

class CompanyChecklistTemplates;

// The check dialog: a new check ("Add health check") or the classification of one ("Edit check
// classification"). Answers the wording, stage, role and area, or none when cancelled.
struct HealthCheckClassification {
    QString title;
    int stage = 1;
    QString role = QStringLiteral("Project Manager");
    QString area = QStringLiteral("actions");
};
QCoro::Task<std::optional<HealthCheckClassification>> showHealthCheckDialog(QWidget *parent, bool newCheck,
                                                                            HealthCheckClassification start);
// The start dialog of a route's standard or company template: every entry starts chosen. Answers the
// chosen entries in the order they were chosen, or none when cancelled.
QCoro::Task<std::optional<QList<QJsonObject>>> showHealthStandardDialog(QWidget *parent, QString title,
                                                                        QList<QJsonObject> entries);

// A project's health check: its checks by stage with the filters, the route's standard or the
// company's template to start from, and the checks' classification, links and removal.
class ProjectHealthCheckPage : public QWidget {
    Q_OBJECT
public:
    ProjectHealthCheckPage(QString projectId, int defaultStage, QWidget *parent = nullptr);

    bool busy() const { return m_busy; }
    // Adds template entries to the project shown (the company template strip's apply).
    QCoro::Task<> applyToShownProject(QList<QJsonObject> entries);
    const HealthCheckFilter &filter() const { return m_filter; }

private:
    void follow();
    void rebuild();
    void rebuildChecks(const Project &project, const QList<ProjectActionItem> &checks, int defaultStage);
    // The check's register row; a row already shown for it is kept (with what its user typed and
    // has not saved) while the controls it offers stay the same.
    QWidget *checkRow(const Project &project, const ProjectActionItem &check,
                      QHash<QString, QPointer<QWidget>> &previous);
    std::optional<ProjectActionItem> shownCheck(const QString &id) const;
    void setBusy(bool busy);
    void refresh();
    std::optional<Project> project() const;
    QList<ProjectActionItem> records() const;

    QCoro::Task<> start(Project project);
    QCoro::Task<> apply(Project project, QList<QJsonObject> entries);
    QCoro::Task<> edit(Project project, std::optional<ProjectActionItem> check);
    QCoro::Task<> remove(ProjectActionItem check);
    QCoro::Task<> link(ProjectActionItem check);
    // Saves the changes of one check; a failure shows its message and answers false.
    QCoro::Task<bool> save(ProjectActionItem check, QJsonObject changes);
    // What a row hands over: its changed fields and its update text, of which only real changes count.
    QCoro::Task<bool> saveRow(QString checkId, QJsonObject edits);
    void openArea(const Project &project, const QString &area);
    QCoro::Task<> openDesignWorkspace(QString projectId);
    // The checks shown, in their listed order, as the health check PDF; saved where the user chooses.
    QCoro::Task<> exportChecks(Project project, QList<ProjectActionItem> checks);

    QString m_projectId;
    int m_givenStage;
    HealthCheckFilter m_filter;
    QList<ProjectActionItem> m_shown; // the checks listed, in their order
    bool m_busy = false;
    state::AsyncValue<Project> m_project;
    state::AsyncValue<QList<ProjectActionItem>> m_records;
    bool m_canEdit = false;

    QLabel *m_state = nullptr;
    QWidget *m_body = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_summary = nullptr;
    FlowLayout *m_chips = nullptr;
    PellorinButton *m_start = nullptr;
    PellorinButton *m_add = nullptr;
    PellorinButton *m_outstanding = nullptr;
    QLabel *m_unconfirmed = nullptr;
    CompanyChecklistTemplates *m_templates = nullptr;
    QLabel *m_templateNote = nullptr;
    QLineEdit *m_search = nullptr;
    PellorinButton *m_retry = nullptr;
    QVBoxLayout *m_list = nullptr;
    // The rows listed, by check id, with the controls each was built with.
    QHash<QString, QPointer<QWidget>> m_rows;
    QHash<QString, QString> m_rowControls;
};

} // namespace pellorin::health
