#pragma once

#include "model/programme/domain/planner_item.h"

#include <QDate>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

namespace pellorin::planner {

// The chart's visible dates; its first day lies at x = 0 of the chart's layers.
struct PlannerDateWindow {
    QDate firstDay;
    QDate lastDay;
};

// The texture of a trade's bar pattern, drawn over a bar already filled with the trade colour.
class PatternPainter {
public:
    PatternPainter(quint32 color, BarPattern pattern) : m_color(color), m_pattern(pattern) { }
    void paint(QPainter &painter, const QSizeF &size) const;
    bool shouldRepaint(const PatternPainter &old) const { return old.m_color != m_color || old.m_pattern != m_pattern; }

private:
    void drawDiagonal(QPainter &painter, const QSizeF &size, bool reverse) const;

    quint32 m_color;
    BarPattern m_pattern;
};

// One routed link: the line from the predecessor to the successor and its arrow head.
struct DependencyArrow {
    qint64 predecessorId = 0;
    qint64 successorId = 0;
    QList<QPointF> path;
    QPointF headFrom; // the head points from here to the tip
    QPointF tip;
};

// Every link between the visible rows as a routed line with an arrow head, on one layer over the
// chart. Rows are drawn one per 56-pixel line in the order given.
class DependencyArrowPainter {
public:
    static constexpr double rowHeight = 56;

    DependencyArrowPainter(QList<PlannerItem> rows, std::shared_ptr<const PlannerDateWindow> window, double dayWidth);

    void paint(QPainter &painter, const QSizeF &size) const;
    // False only for the same rows (by signature), the same window object and the same day width.
    bool shouldRepaint(const DependencyArrowPainter &old) const;
    // The arrows a paint draws at the width.
    QList<DependencyArrow> arrows(double width) const;

    double xForDate(const QDate &date, bool endOfDay = false) const;
    static std::optional<TaskSegment> segmentAt(const PlannerItem &row, std::optional<int> index);
    double xForLinkStart(const PlannerItem &predecessor, const TaskDependency &link) const;
    double xForLinkEnd(const PlannerItem &successor, const TaskDependency &link) const;
    // A closed head at the tip, 7 pixels long, pointing from `from`.
    static QPainterPath arrowHead(const QPointF &tip, const QPointF &from);
    const QString &signature() const { return m_signature; }

private:
    QList<PlannerItem> m_rows;
    std::shared_ptr<const PlannerDateWindow> m_window;
    double m_dayWidth;
    QString m_signature;
};

// What the arrow layer compares to decide on a repaint: every row's id, type, dates and links.
QString dependencyPaintSignature(const QList<PlannerItem> &rows);

// How a piece of a split bar is named after its row: " split 2" for the second piece, nothing for a
// whole row.
QString linkPieceSuffix(const std::optional<int> &segmentIndex);
// What a screen reader hears for the arrow layer: every link among the rows, in row order, as
// "Dependency from A to B", joined with ", ".
QString dependencyArrowsDescription(const QList<PlannerItem> &rows);

} // namespace pellorin::planner
