#pragma once

#include "features/dashboard/domain/commercial_panels.h"

#include <QColor>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

// The dashboard's two small charts: the ring of slices and the commercial value bridge. Where each
// shape goes is worked out by pure functions that the painters and the tests share.
namespace pellorin::dashboard {

// A movement's colour: the decrease colour below 0, else its own.
QColor movementColour(double movement, QRgb own);

// --- Ring --------------------------------------------------------------------------------------

// The gap left after each slice, in radians.
inline constexpr double sliceGap = 0.04;
inline constexpr double sliceOpacity = 0.92;
inline constexpr double emptyOpacity = 0.18;

// One slice as drawn: from `start` (radians clockwise from twelve o'clock) over `sweep` radians.
struct DonutArc {
    double start = 0;
    double sweep = 0;
    QColor color;
};

// The stroke width (15 % of the painting's width) and the circle the stroke runs along.
double donutStroke(const QSizeF &size);
QRectF donutCircle(const QSizeF &size);
// The slices drawn: each sweeps its share of the circle less the gap (never below 0); empty paints a
// single grey "No data" slice.
QList<DonutArc> donutArcs(const QList<DonutSegment> &segments, bool empty);
// The point on the stroke's centre line at an angle (radians clockwise from twelve o'clock).
QPointF donutPoint(const QSizeF &size, double angle);

void paintDonut(QPainter &painter, const QSizeF &size, const QList<DonutSegment> &segments, bool empty);

// --- Value bridge ------------------------------------------------------------------------------

struct BridgeBar {
    QRectF rect;
    QColor color;
};

struct BridgeGeometry {
    double top = 0;    // the highest level (never below 0)
    double bottom = 0; // the lowest level (never above 0)
    double range = 1;
    double zeroY = 0;
    QList<BridgeBar> bars;    // contract, approved move, pending move, potential final
    QList<QLineF> connectors; // bar 1 to 2 at the contract level, 2 to 3, 3 to 4
    double y(double value, const QSizeF &size) const;
};
inline constexpr double bridgeTopRoom = 5;
inline constexpr double bridgeVerticalRoom = 13;
inline constexpr double bridgeMaxBarWidth = 34;

BridgeGeometry bridgeGeometry(double contract, double approved, double pending, const QSizeF &size);
void paintFinancialBridge(QPainter &painter, const QSizeF &size, double contract, double approved, double pending);

// A rounded bar filled to `fill` (0..1) in the colour on the grey track.
void paintShareTrack(QPainter &painter, const QRectF &track, double fill, const QColor &colour);

// The ring of a chart block; repaints only when its slices or its empty flag change.
class DonutChartPainter : public QWidget {
    Q_OBJECT

public:
    explicit DonutChartPainter(QWidget *parent = nullptr);
    // False when the inputs were the ones already painted.
    bool setSlices(const QList<DonutSegment> &segments, bool empty);
    const QList<DonutSegment> &segments() const { return m_segments; }
    bool empty() const { return m_empty; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DonutSegment> m_segments;
    bool m_empty = true;
};

// The painted bridge of contract, movements and potential final; repaints only when a figure
// changes.
class FinancialBridgePainter : public QWidget {
    Q_OBJECT

public:
    static constexpr int paintedHeight = 82;
    explicit FinancialBridgePainter(QWidget *parent = nullptr);
    bool setFigures(double contract, double approved, double pending);
    double contract() const { return m_contract; }
    double approved() const { return m_approved; }
    double pending() const { return m_pending; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_contract = 0;
    double m_approved = 0;
    double m_pending = 0;
};

} // namespace pellorin::dashboard
