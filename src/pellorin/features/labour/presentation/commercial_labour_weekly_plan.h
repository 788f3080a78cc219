#pragma once

#include "features/labour/domain/labour_commercial_weeks.h"
#include "features/labour/presentation/commercial_labour_plan_model.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/programme/domain/team_sheet_assignment.h"
#include "shared/register/register_view.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::labour {

// The commercial weekly plan, a register over the labour types: a labour type column 280 wide that
// keeps its place ("commercial-labour-frozen-trades"), and one column 204 wide per week scrolling
// sideways ("commercial-labour-weeks"). A heading row and a totals row 64 high and a row 164 high
// per labour type, all times the user's text scale. A week cell opens the week (a tap, Enter or
// F2), "Edit budget rates" the labour type's rates (a tap, Space or Enter). Every cell is worked out
// once per setPlan() from the model, and only the rows and weeks that changed are signalled.
class CommercialLabourPlanGrid : public RegisterView {
    Q_OBJECT

public:
    static constexpr int frozenWidth = 280;
    static constexpr int weekWidth = 204;
    static constexpr int headingRowHeight = 64;
    static constexpr int roleRowHeight = 164;

    explicit CommercialLabourPlanGrid(QWidget *parent = nullptr);

    // The model as it stands after a change, the statement, the column weeks (ascending Mondays),
    // the workspace's Team Plan assignments and today.
    void setPlan(const ProjectLabourModel &model, const QString &statementId, QList<QDate> weeks,
                 const QList<TeamSheetAssignment> &assignments, const QDate &today);

    const QList<QDate> &weeks() const { return m_plan->weeks(); }
    CommercialLabourPlanModel *plan() const { return m_plan; }
    // The statement's forecast over the weeks, as the last setPlan() worked it out.
    const QList<LabourForecastLine> &forecastLines() const { return m_lines; }
    int roleCount() const;
    // The six lines of a cell, top to bottom, found by its id "commercial-week-<role id>-<week key>";
    // empty for an unknown id.
    QStringList cellLines(const QString &cellId) const;
    // The colour of a cell's line (0..5); invalid for an unknown id.
    QColor cellLineColour(const QString &cellId, int line) const;
    QStringList cellIds() const;
    // The cell of an id, or an invalid index.
    QModelIndex cellIndex(const QString &cellId) const;
    // The left column's lines of a labour type: name, total budget, rates.
    QStringList roleLines(int roleIndex) const;
    // The totals row's amount under a week.
    QString totalText(int weekIndex) const;
    // Where a user taps: a cell in viewport(), scrolled into view first; a labour type's "Edit budget
    // rates" button in frozenColumn().
    QPoint cellCentre(const QString &cellId);
    QPoint ratesControl(int roleIndex) const;
    QWidget *frozenColumn() const;

    int headingHeight() const;
    int rowHeight() const;

    static QString cellId(const QString &roleId, const QDate &week);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void weekTapped(const QString &roleId, const QDate &week);
    void ratesRequested(const QString &roleId);

private:
    void layOutRows();

    CommercialLabourPlanModel *m_plan;
    QList<LabourForecastLine> m_lines;
    QHash<QString, QModelIndex> m_cellById;
    double m_scale = 1;
};

// The plan's panel: the heading with "Add in-house labour type" above the grid.
class CommercialLabourWeeklyPlan : public QWidget {
    Q_OBJECT

public:
    explicit CommercialLabourWeeklyPlan(QWidget *parent = nullptr);

    CommercialLabourPlanGrid *grid() const { return m_grid; }
    PellorinButton *addButton() const { return m_add; }

Q_SIGNALS:
    void addRequested();

private:
    CommercialLabourPlanGrid *m_grid;
    PellorinButton *m_add;
};

// "3 operatives · overrun", "5 days · 15 person-days", "Budget £…", "Booked 4 / 15 days",
// "Forecast £…" or "Actual £…", and the status.
QStringList labourCommercialWeekLines(const LabourCommercialWeek &week);
QColor labourStatusColour(LabourStatusTone tone);

} // namespace pellorin::labour
