#pragma once

#include "features/programme/domain/planner_calendar.h"
#include "features/programme/domain/planner_commands.h"
#include "features/programme/domain/planner_view.h"
#include "features/programme/presentation/planner_painters.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QScrollBar;

namespace pellorin {

class PlannerGrid;
class ProgrammePlannerPage;

// What the chart draws: the listed rows, the dates and the calendar behind the day colours.
struct PlannerChartContent {
    QList<PlannerItem> rows;
    QSet<qint64> sectionIds;
    QHash<qint64, int> plannedProgress; // by row id
    PlannerDateRange window;
    QDate today;
    double dayWidth = 22;
    PlannerCalendar calendar;
    QList<NonWorkingPeriod> periods;
    bool showCritical = true;
    bool showBaseline = false;
    bool linking = false;
    std::optional<DependencyLinkPoint> pendingLinkPoint;
    std::optional<qint64> selectedItemId;
};

// Where a point of the chart lands.
struct PlannerChartHit {
    enum class Kind { none, dateCell, bar, handle } kind = Kind::none;
    QDate date;
    qint64 rowId = 0;
    std::optional<DependencyLinkPoint> handle;
};

// The day-by-day chart: date header, working-day background, baseline and task bars, dependency
// arrows, non-working periods and the today line. It paints only the rows and days in view; bar
// pattern brushes are made once per colour and pattern, the arrows are routed again only when the
// rows' signature, the window or the day width change, and a bar drag is committed on release.
class PlannerGanttChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int headerHeight = 74;

    explicit PlannerGanttChart(ProgrammePlannerPage *page, QWidget *parent = nullptr);

    void setContent(PlannerChartContent content);
    const PlannerChartContent &content() const { return m_content; }
    void setOffsets(double horizontal, double vertical);
    double contentWidth() const;
    double contentHeight() const;
    // x of a date's column and y of a row's top in the widget, for those who point at the chart.
    double xForDate(const QDate &date) const;
    double yForRow(int rowIndex) const;
    QRectF barRect(qint64 rowId) const;
    PlannerChartHit hitAt(const QPointF &point) const;
    // How many times the arrows were routed; a repaint with the same rows routes nothing.
    int arrowRoutings() const { return m_arrowRoutings; }
    // Paints the chart as it stands into any device, for a bench or an image.
    void paintTo(QPainter &painter, const QRect &area);
    // The whole-day moves a horizontal drag of this many pixels makes.
    static int dragDays(double dx, double dayWidth);

Q_SIGNALS:
    void wheelScrolled(int dx, int dy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;

private:
    void paintHeader(QPainter &painter, int firstDay, int lastDay);
    void paintBody(QPainter &painter, int firstRow, int lastRow, int firstDay, int lastDay);
    void paintBar(QPainter &painter, const PlannerItem &row, double top, double dragShift);
    void paintHandles(QPainter &painter, const PlannerItem &row, double top);
    const QList<DependencyArrow> &arrows();
    QBrush patternBrush(quint32 color, BarPattern pattern);
    QColor dayHeaderFill(const QDate &date) const;
    QColor dayBodyFill(const QDate &date) const;
    bool isDateButton(const QDate &date) const;
    const NonWorkingPeriod *periodAt(const QDate &date) const;
    double barLeft(const PlannerItem &row) const;
    double barWidth(const PlannerItem &row) const;

    ProgrammePlannerPage *m_page;
    PlannerChartContent m_content;
    QSet<QDate> m_bankHolidays;
    double m_h = 0;
    double m_v = 0;
    QHash<QPair<quint32, int>, QBrush> m_patterns;
    QString m_contentSignature;
    QString m_arrowSignature;
    PlannerDateRange m_arrowWindow;
    double m_arrowDayWidth = 0;
    QList<DependencyArrow> m_arrows;
    QList<QRectF> m_arrowBounds; // of each arrow, in chart content coordinates
    int m_arrowRoutings = 0;
    // A bar being dragged.
    std::optional<qint64> m_dragRow;
    double m_pressX = 0;
    double m_dragDx = 0;
    bool m_dragged = false;
    QTimer m_longPress;
};

// The main panel: header with the mode pill and today legend, the link-mode banner, the grid beside
// the chart with one vertical scroll, and the footers.
class PlannerGanttPanel : public QWidget {
    Q_OBJECT

public:
    explicit PlannerGanttPanel(ProgrammePlannerPage *page, QWidget *parent = nullptr);

    void refresh();
    PlannerGrid *grid() const { return m_grid; }
    PlannerGanttChart *chart() const { return m_chart; }
    QScrollBar *horizontalBar() const { return m_hbar; }
    QScrollBar *verticalBar() const { return m_vbar; }
    GanttLayout layout() const { return m_layout; }
    bool windowClamped() const { return m_clamped; }
    void jumpToToday(bool animate = true);
    QString bannerText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    ProgrammePlannerPage *m_page;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_modePill;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QLabel *m_clampNotice;
    PlannerGrid *m_grid;
    PlannerGanttChart *m_chart;
    QScrollBar *m_vbar;
    QScrollBar *m_hbar;
    QWidget *m_footerButtons;
    GanttLayout m_layout;
    bool m_clamped = false;
};

} // namespace pellorin
