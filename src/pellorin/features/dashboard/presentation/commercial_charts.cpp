/*
 * Works out and paints the ring of slices and the bridge from contract to potential final. The
 * geometry is computed first as plain values, and the paint functions draw it between saving and
 * restoring the painter's state. The two widgets hold the last inputs, ask for a repaint when
 * these change, and pass their current size to the paint functions, so a resize needs no extra
 * step.
 */
#include "features/dashboard/presentation/commercial_charts.h"
#include "core/theme/dashboard_palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pellorin::dashboard {

namespace {

constexpr double fullTurn = 2 * std::numbers::pi;
constexpr QRgb zeroLineColour = dashboardpalette::chartZeroLine;
constexpr QRgb connectorColour = dashboardpalette::chartConnector;

double degrees(double radians) { return radians * 180 / std::numbers::pi; }

} // namespace

QColor movementColour(double movement, QRgb own) {
    return QColor::fromRgba(movement < 0 ? dashboardpalette::snapshotDecrease : own);
}

double donutStroke(const QSizeF &size) { return size.width() * 0.15; }

QRectF donutCircle(const QSizeF &size) {
    // A pen paints evenly on both sides of its path, so the circle is pulled in by half the stroke
    // to keep the ring inside the size. At 100 by 100 the stroke is 15 and the circle runs from
    // 7.5 to 92.5.
    const double half = donutStroke(size) / 2;
    return QRectF(QPointF(0, 0), size).adjusted(half, half, -half, -half);
}

QList<DonutArc> donutArcs(const QList<DonutSegment> &segments, bool empty) {
    const QList<DonutSegment> drawn =
        empty ? QList<DonutSegment>{{QStringLiteral("No data"), 1, DashboardAccent::noData}} : segments;
    double total = 0;
    for (const DonutSegment &segment : drawn) {
        // Segments count by magnitude: values of 30 and -10 take three quarters and one quarter of
        // the ring. If every value is 0, each sweep becomes 0 and paintDonut() draws nothing.
        total += std::abs(segment.value);
    }
    QList<DonutArc> arcs;
    double start = 0;
    for (const DonutSegment &segment : drawn) {
        const double share = total > 0 ? std::abs(segment.value) / total * fullTurn : 0;
        arcs.append({start, std::max(0.0, share - sliceGap), dashboardAccentColour(segment.accent)});
        // The start moves on by the whole share, not by the shortened sweep, so each gap stays
        // behind its own slice. Two equal slices start at 0 and pi, and each sweeps pi less 0.04.
        start += share;
    }
    return arcs;
}

QPointF donutPoint(const QSizeF &size, double angle) {
    const QRectF circle = donutCircle(size);
    const double radius = circle.width() / 2;
    // Angles run clockwise from the top while y grows downwards, hence the sine for x and the
    // negated cosine for y: angle 0 is the topmost point, pi / 2 the rightmost.
    return circle.center() + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
}

void paintDonut(QPainter &painter, const QSizeF &size, const QList<DonutSegment> &segments, bool empty) {
    const double stroke = donutStroke(size);
    const QRectF circle = donutCircle(size);
    const double radius = circle.width() / 2;
    // A size without area has no ring to draw, and leaving here also keeps the division by the
    // radius below away from 0.
    if (radius <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setOpacity(empty ? emptyOpacity : sliceOpacity);
    // The round caps reach half the stroke past each end of a stroke; the ends are pulled in by as
    // much, so a slice with its caps covers exactly its arc and the gap after it stays open.
    const double capAngle = stroke / 2 / radius;
    for (const DonutArc &arc : donutArcs(segments, empty)) {
        if (arc.sweep <= 0) {
            continue;
        }
        QPen pen(arc.color, stroke, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        // A slice no longer than its two caps has no stroke left between them, so the round pen
        // sets a single dot at its middle. On a square size capAngle is 0.075 / 0.425, about 0.176
        // radians, so slices up to roughly 6 % of the total become dots.
        if (arc.sweep <= 2 * capAngle) {
            painter.drawPoint(donutPoint(size, arc.start + arc.sweep / 2));
            continue;
        }
        const double from = arc.start + capAngle;
        const double sweep = arc.sweep - 2 * capAngle;
        // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
        painter.drawArc(circle, int(std::lround((90 - degrees(from)) * 16)), -int(std::lround(degrees(sweep) * 16)));
    }
    painter.restore();
}

double BridgeGeometry::y(double value, const QSizeF &size) const {
    const double plot = size.height() - bridgeVerticalRoom;
    // At a height of 82 the plot is 69 high, so the top level lies at 5 and, for a range of at
    // least 1, the bottom level at 74.
    return bridgeTopRoom + (top - value) / range * plot;
}

BridgeGeometry bridgeGeometry(double contract, double approved, double pending, const QSizeF &size) {
    const double l1 = contract;
    const double l2 = contract + approved;
    const double l3 = l2 + pending;
    BridgeGeometry geometry;
    geometry.top = std::max({0.0, l1, l2, l3});
    geometry.bottom = std::min({0.0, l1, l2, l3});
    // At least 1, because y() divides by it and all figures may be 0. top and range must both be
    // set before the first call of y() just below.
    geometry.range = std::max(1.0, geometry.top - geometry.bottom);
    geometry.zeroY = geometry.y(0, size);

    const double width = size.width();
    const double barWidth = std::min(bridgeMaxBarWidth, width * 0.105);
    const double centres[] = {0.11, 0.37, 0.63, 0.89};
    struct Span {
        double from;
        double to;
        double minimum;
        QColor color;
    };
    // The outer bars stand on zero; the movement bars span the levels before and after them.
    // Contract 100, approved 20 and pending -10 give 0 to 100, 100 to 120, 120 to 110 in the
    // decrease colour, and 0 to 110.
    const Span spans[] = {
        {0, l1, 4, QColor::fromRgba(dashboardpalette::snapshotContract)},
        {l1, l2, 8, movementColour(approved, dashboardpalette::snapshotApproved)},
        {l2, l3, 8, movementColour(pending, dashboardpalette::snapshotPending)},
        {0, l3, 4, QColor::fromRgba(dashboardpalette::snapshotPotential)},
    };
    for (int i = 0; i < 4; ++i) {
        const double a = geometry.y(spans[i].from, size);
        const double b = geometry.y(spans[i].to, size);
        const double upper = std::min(a, b);
        // The minimum keeps a zero or tiny movement visible; the added height grows downwards from
        // the upper edge.
        const double height = std::max(std::abs(a - b), spans[i].minimum);
        geometry.bars.append({QRectF(width * centres[i] - barWidth / 2, upper, barWidth, height), spans[i].color});
    }
    const double levels[] = {l1, l2, l3};
    for (int i = 0; i < 3; ++i) {
        const double at = geometry.y(levels[i], size);
        geometry.connectors.append(
            QLineF(geometry.bars.at(i).rect.right(), at, geometry.bars.at(i + 1).rect.left(), at));
    }
    return geometry;
}

void paintFinancialBridge(QPainter &painter, const QSizeF &size, double contract, double approved, double pending) {
    const BridgeGeometry geometry = bridgeGeometry(contract, approved, pending, size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgba(zeroLineColour), 1));
    painter.drawLine(QLineF(0, geometry.zeroY, size.width(), geometry.zeroY));
    painter.setPen(QPen(QColor::fromRgba(connectorColour), 1.2));
    for (const QLineF &connector : geometry.connectors) {
        painter.drawLine(connector);
    }
    painter.setPen(Qt::NoPen);
    for (const BridgeBar &bar : geometry.bars) {
        painter.setBrush(bar.color);
        painter.drawRoundedRect(bar.rect, 4, 4);
    }
    painter.restore();
}

void paintShareTrack(QPainter &painter, const QRectF &track, double fill, const QColor &colour) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double radius = track.height() / 2;
    painter.setBrush(QColor::fromRgba(dashboardpalette::snapshotTrack));
    painter.drawRoundedRect(track, radius, radius);
    // A fill above 1 paints the whole track, and one at or below 0 leaves the bare track.
    const double share = std::clamp(fill, 0.0, 1.0);
    if (share > 0) {
        painter.setBrush(colour);
        painter.drawRoundedRect(QRectF(track.topLeft(), QSizeF(track.width() * share, track.height())), radius, radius);
    }
    painter.restore();
}

DonutChartPainter::DonutChartPainter(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("donutChartPainter"));
    setAttribute(Qt::WA_TranslucentBackground);
}

bool DonutChartPainter::setSlices(const QList<DonutSegment> &segments, bool empty) {
    // A new widget already holds no segments and the empty flag, so a first call with just those
    // returns false.
    if (segments == m_segments && empty == m_empty) {
        return false;
    }
    m_segments = segments;
    m_empty = empty;
    update();
    return true;
}

void DonutChartPainter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintDonut(painter, QSizeF(size()), m_segments, m_empty);
}

FinancialBridgePainter::FinancialBridgePainter(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("financialBridgePainter"));
    setFixedHeight(paintedHeight);
    setMinimumWidth(120);
}

bool FinancialBridgePainter::setFigures(double contract, double approved, double pending) {
    // Exact comparison is enough, since it only asks whether these are the figures already held;
    // the slightest difference repaints.
    if (contract == m_contract && approved == m_approved && pending == m_pending) {
        return false;
    }
    m_contract = contract;
    m_approved = approved;
    m_pending = pending;
    update();
    return true;
}

void FinancialBridgePainter::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    paintFinancialBridge(painter, QSizeF(size()), m_contract, m_approved, m_pending);
}

} // namespace pellorin::dashboard
