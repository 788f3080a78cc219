#pragma once

#include "model/labour/domain/project_labour_model.h"

#include <QAbstractScrollArea>
#include <QDate>
#include <QList>
#include <QPixmap>

#include <functional>

namespace pellorin {

// The weekly labour schedule of the operations view as one painted grid: a labour type column 250
// wide that stays put, then one column 116 wide per week, scrolling sideways; a header band, then
// one row 72 high per labour type. A week cell with operatives is highlighted with its count and
// days; an empty one shows a plus. A tap is hit-tested to its labour type and week, or to the labour
// type's edit and delete controls. It reads the model afresh on every paint.
class LabourScheduleGrid : public QAbstractScrollArea {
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
    const QList<QDate> &weeks() const { return m_weeks; }
    // After the model changed: the height follows the number of labour types; repaints.
    void refresh();
    // The whole table's width: 250 + 116 per week.
    int tableWidth() const { return labelWidth + weekWidth * int(m_weeks.size()); }

    enum class Part { none, week, edit, remove };
    struct Hit {
        Part part = Part::none;
        int role = -1;
        int week = -1;
    };
    Hit hitTest(const QPoint &viewportPoint) const;
    // Where a user taps, in viewport coordinates: a week cell (scrolled into view first), a role's
    // edit and delete controls.
    QPoint cellCentre(int roleIndex, int weekIndex);
    QPoint editControl(int roleIndex) const;
    QPoint deleteControl(int roleIndex) const;

Q_SIGNALS:
    void weekTapped(const QString &roleId, const QDate &week);
    void editRequested(const QString &roleId);
    void deleteRequested(const QString &roleId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    int roleCount() const;
    QRect editRect(int roleIndex) const;
    QRect deleteRect(int roleIndex) const;
    void updateScrollRange();
    void paintHeader(QPainter &painter, int firstWeek, int lastWeek) const;
    void paintRole(QPainter &painter, const LabourRolePlan &role, int index) const;

    std::function<const ProjectLabourModel *()> m_model;
    QList<QDate> m_weeks;
    mutable QPixmap m_editIcon;
    mutable QPixmap m_deleteIcon;
};

} // namespace pellorin
