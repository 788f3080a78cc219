#pragma once

#include "features/labour/domain/labour_commercial_weeks.h"
#include "model/labour/domain/project_labour_model.h"
#include "model/programme/domain/team_sheet_assignment.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

namespace pellorin {

class PellorinButton;

// The commercial weekly plan as one painted grid: a labour type column 280 wide that stays put
// ("commercial-labour-frozen-trades"), and one column 204 wide per week scrolling sideways in the
// viewport ("commercial-labour-weeks"). A heading row and a totals row 64 high and a row 164 high
// per labour type, all times the user's text scale. Every cell is worked out once per setPlan()
// from a copy of the model, so a paint only draws.
class CommercialLabourPlanGrid : public QAbstractScrollArea {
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

    const QList<QDate> &weeks() const { return m_weeks; }
    // The statement's forecast over the weeks, as the last setPlan() worked it out.
    const QList<LabourForecastLine> &forecastLines() const { return m_lines; }
    int roleCount() const { return int(m_roles.size()); }
    // The six lines of a cell, top to bottom, found by its id "commercial-week-<role id>-<week key>";
    // empty for an unknown id.
    QStringList cellLines(const QString &cellId) const;
    // The colour of a cell's line (0..5); invalid for an unknown id.
    QColor cellLineColour(const QString &cellId, int line) const;
    QStringList cellIds() const;
    // The left column's lines of a labour type: name, total budget, rates.
    QStringList roleLines(int roleIndex) const;
    // The totals row's amount under a week.
    QString totalText(int weekIndex) const;
    // Where a user taps, in viewport coordinates, the cell scrolled into view first; and the labour
    // type's "Edit budget rates" control in the frozen column's coordinates.
    QPoint cellCentre(const QString &cellId);
    QPoint ratesControl(int roleIndex) const;
    QWidget *frozenColumn() const { return m_frozen; }

    int headingHeight() const;
    int rowHeight() const;

    static QString cellId(const QString &roleId, const QDate &week);

Q_SIGNALS:
    void weekTapped(const QString &roleId, const QDate &week);
    void ratesRequested(const QString &roleId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    friend class CommercialLabourFrozenColumn;
    struct Cell {
        QStringList lines;
        QColor bookedColour;
        QColor statusColour;
    };
    struct Role {
        QString id;
        QStringList lines;
    };
    int cellIndex(const QString &cellId) const;
    QRect ratesRect(int roleIndex) const;
    void updateGeometryForRows();
    void paintFrozen(QPainter &painter, const QRect &area) const;

    QList<QDate> m_weeks;
    QList<LabourForecastLine> m_lines;
    QList<Role> m_roles;
    QList<Cell> m_cells; // role by role, week by week
    QStringList m_totals;
    QHash<QString, int> m_cellById;
    double m_scale = 1;
    QWidget *m_frozen = nullptr;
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

} // namespace pellorin
