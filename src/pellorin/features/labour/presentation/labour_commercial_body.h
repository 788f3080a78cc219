#pragma once

#include "model/labour/data/labour_statement_source.h"
#include "features/labour/domain/labour_commercial_plan.h"
#include "features/labour/domain/labour_commercial_weeks.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QComboBox;
class QVBoxLayout;

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::labour {

class CommercialLabourWeeklyPlan;
class LabourMetric;

// What the commercial view shows at one moment: the working model, the statement in force and the
// page's weeks, Team Plan and clock.
struct LabourCommercialInputs {
    const ProjectLabourModel *model = nullptr;
    QList<LabourStatement> statements;
    QString statementId;
    QList<QDate> weeks;
    QList<TeamSheetAssignment> assignments;
    QDate today;
    // The actual labour log's selected week; none: all weeks.
    std::optional<QString> actualWeek;
};

// The commercial view's body over the page's working copy: the introduction, the statement bar
// with its labour cost budget, the proposed additional weeks, the commercial weekly plan and the
// live costs and forecast. It keeps no state of its own: refresh() redraws it from `inputs` after
// an edit, and every change it asks for goes to the page through its signals.
class LabourCommercialBody : public QWidget {
    Q_OBJECT

public:
    static constexpr int stackBelowWidth = 760;

    explicit LabourCommercialBody(std::function<LabourCommercialInputs()> inputs, QWidget *parent = nullptr);

    void refresh();

    QComboBox *statementBox() const { return m_statements; }
    LabourMetric *budgetMetric() const { return m_budget; }
    const QList<LabourMetric *> &liveMetrics() const { return m_live; }
    CommercialLabourWeeklyPlan *plan() const { return m_plan; }
    // The proposals panel; null while there is no proposal.
    QWidget *proposalsPanel() const { return m_proposals; }
    bool metricBelow() const { return m_below; }

Q_SIGNALS:
    void statementChosen(const QString &statementId);
    void proposalAccepted(const pellorin::labour::LabourExtensionProposal &proposal);
    void proposalDeclined(const pellorin::labour::LabourExtensionProposal &proposal);
    void weekTapped(const QString &roleId, const QDate &week);
    void ratesRequested(const QString &roleId);
    void addRoleRequested();
    void actualWeekChosen(std::optional<QString> weekKey);
    // `week` invalid: no initial week.
    void addActualRequested(const QDate &week);
    void editActualRequested(const QString &entryId);
    void deleteActualRequested(const QString &entryId);
    void addForecastRequested();
    void editForecastRequested(const pellorin::LabourForecastLine &line);
    void deleteForecastRequested(const pellorin::LabourForecastLine &line);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *proposalsPanel(const LabourCommercialInputs &inputs);
    void refreshTables(const LabourCommercialInputs &inputs);
    void placeMetric(int width);

    std::function<LabourCommercialInputs()> m_inputs;
    QComboBox *m_statements = nullptr;
    LabourMetric *m_budget = nullptr;
    QBoxLayout *m_bar = nullptr;
    QVBoxLayout *m_proposalsHost = nullptr;
    QPointer<QWidget> m_proposals;
    CommercialLabourWeeklyPlan *m_plan = nullptr;
    QList<LabourMetric *> m_live;
    QVBoxLayout *m_tablesHost = nullptr;
    QPointer<QWidget> m_tables;
    bool m_below = false;
};

} // namespace pellorin::labour
