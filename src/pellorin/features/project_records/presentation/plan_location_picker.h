#pragma once

#include "model/records/domain/project_action_item.h"

#include <QColor>
#include <QCoroTask>
#include <QDialog>
#include <QImage>
#include <QPointF>

#include <optional>

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::project_records {

// The drawing with the chosen point: the picture fills a box of its own proportions, at most 590
// high and as wide as the space allows, centred; a press inside the box chooses the point (as
// fractions 0..1 of the picture, clamped), a press outside does nothing.
class PlanLocationArea : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumPlanHeight = 590;

    PlanLocationArea(QImage plan, std::optional<QPointF> point, QColor marker, QWidget *parent = nullptr);
    std::optional<QPointF> point() const { return m_point; }
    // The box the picture is drawn in.
    QRectF planRect() const;
    // The point a press at `position` chooses; none outside the box.
    std::optional<QPointF> pointAt(QPointF position) const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void pointChosen(QPointF point);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    double aspect() const;

    QImage m_plan;
    std::optional<QPointF> m_point;
    QColor m_marker;
};

// "Mark survey location": the drawing record's first inline picture with the point to choose.
class PlanLocationPickerDialog : public QDialog {
    Q_OBJECT

public:
    PlanLocationPickerDialog(QWidget *parent, const ProjectActionItem &drawing, std::optional<QPointF> initial,
                             QColor marker);
    PlanLocationArea *area() const { return m_area; }
    PellorinButton *useButton() const { return m_use; }
    std::optional<QPointF> chosen() const { return m_chosen; }

    static constexpr auto unavailableText = "This drawing preview is not available.";

private:
    PlanLocationArea *m_area = nullptr;
    PellorinButton *m_use = nullptr;
    std::optional<QPointF> m_chosen;
};

// Opens the picker over `parent`'s window: the chosen point, none when dismissed.
QCoro::Task<std::optional<QPointF>> showPlanLocationPickerDialog(QWidget *parent, ProjectActionItem drawing,
                                                                 std::optional<QPointF> initial, QColor marker);

} // namespace pellorin::project_records
