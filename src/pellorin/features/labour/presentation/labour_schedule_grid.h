#pragma once

#include "features/labour/presentation/labour_schedule_model.h"
#include "model/labour/domain/project_labour_model.h"
#include "shared/register/register_view.h"

#include <QDate>
#include <QList>

#include <functional>

namespace pellorin::labour {

// The weekly labour schedule of the operations view, a register over the labour types: a labour
// type column 250 wide that keeps its place, then one column 116 wide per week, scrolling sideways;
// a header band 52 high, then one row 72 high per labour type. A week cell with operatives is
// highlighted with its count and days; an empty one shows a plus. A week cell opens the week (a tap,
// Enter or F2), the labour type's buttons edit and delete it (a tap, Space or Enter). It reads the
// model afresh on refresh(), signalling only the labour types that changed.
class LabourScheduleGrid : public RegisterView {
    Q_OBJECT

public:
    static constexpr int labelWidth = 250;
    static constexpr int weekWidth = 116;
    static constexpr int rowHeight = 72;
    static constexpr int headerHeight = 52;
    static constexpr int controlSize = 28;

    // `model` answers the model to draw, or null while there is none.
    explicit LabourScheduleGrid(std::function<const ProjectLabourModel *()> model, QWidget *parent = nullptr);

    void setWeeks(QList<QDate> weeks);
    const QList<QDate> &weeks() const { return m_schedule->weeks(); }
    // After the model changed: the rows follow it and the height the number of labour types.
    void refresh();
    // The whole table's width: 250 + 116 per week.
    int tableWidth() const { return labelWidth + weekWidth * int(weeks().size()); }
    LabourScheduleModel *schedule() const { return m_schedule; }

    // Where a user taps, in the coordinates of the widget named: a week cell (scrolled into view
    // first) in viewport(); a labour type's edit and delete buttons in frozenColumn().
    QPoint cellCentre(int roleIndex, int weekIndex);
    QPoint editControl(int roleIndex) const;
    QPoint deleteControl(int roleIndex) const;
    QWidget *frozenColumn() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void weekTapped(const QString &roleId, const QDate &week);
    void editRequested(const QString &roleId);
    void deleteRequested(const QString &roleId);

private:
    QPoint controlCentre(int roleIndex, int action) const;

    std::function<const ProjectLabourModel *()> m_model;
    LabourScheduleModel *m_schedule;
};

} // namespace pellorin::labour
