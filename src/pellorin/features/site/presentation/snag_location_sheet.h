#pragma once

#include "model/records/domain/project_action_item.h"

#include <QCoroTask>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

namespace pellorin::site {

// The drawing a pin is placed on, filling its width at the drawing's aspect
// ratio (its height kept within 220..560): a press sets the pin to the fraction
// of the drawn picture it fell on, so the pin means the same place at any size
// or resolution.
class MobileSnagLocationPlan : public QWidget {
    Q_OBJECT

public:
    explicit MobileSnagLocationPlan(QWidget *parent = nullptr);
    // The decoded display copy and the aspect ratio of the full picture; a null
    // image shows the broken-picture placeholder.
    void setPlan(const QImage &display, double aspectRatio);
    void setLocation(const std::optional<QPointF> &location);
    std::optional<QPointF> location() const { return m_location; }
    bool hasPicture() const { return !m_display.isNull(); }
    // The rectangle the picture is drawn in.
    QRect planRect() const;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void locationChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_display;
    double m_aspect = 1.6;
    std::optional<QPointF> m_location;
};

// "Mark location": the drawing's first photo decoded once on a worker, a pin
// placed by a press; the chosen point on "Use location", none when closed
// otherwise.
QCoro::Task<std::optional<QPointF>> showMobileSnagLocationSheet(QWidget *context, ProjectActionItem drawing,
                                                                std::optional<QPointF> location);

} // namespace pellorin::site
