#pragma once

#include <QGraphicsDropShadowEffect>
#include <QPixmap>

class QWidget;

namespace pellorin {

// A drop shadow that keeps what it drew. Qt's drop shadow renders its widget into a pixmap and
// blurs it again on every paint (it keeps nothing for a widget); this one draws the widget with its
// shadow once, as Qt's would (the same effect, run over a copy of the widget), and paints that copy
// until something it depends on changes: the widget's size, the device pixel ratio, the shadow's
// colour, blur or offset, or the widget's palette, style, font or enabled state (seen on the
// widget's events). A widget whose painting changes with state of its own says so with
// `sourceLookChanged()`. The copy is blended over what lies beneath as one image, so a channel may
// round one step away from Qt's.
class CachedDropShadowEffect : public QGraphicsDropShadowEffect {
    Q_OBJECT

public:
    // Watches `source`, the widget it is to be set on (which takes it over).
    explicit CachedDropShadowEffect(QWidget *source);

    // The widget now paints differently: the next paint draws it and its shadow again.
    void sourceLookChanged();
    // How often the widget and its shadow have been drawn.
    int drawnCount() const { return m_drawn; }

protected:
    void draw(QPainter *painter) override;
    void sourceChanged(ChangeFlags flags) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forget();

    QPixmap m_copy;  // the widget with its shadow, at the device's pixel ratio
    QPoint m_origin; // where the copy's top left stands, in the widget's coordinates
    QRect m_sourceRect;
    qreal m_pixelRatio = 0;
    int m_drawn = 0;
};

} // namespace pellorin
