#pragma once

#include "model/programme/domain/planner_calendar.h"
#include "features/planner/domain/planner_commands.h"
#include "features/planner/domain/planner_view.h"
#include "features/planner/presentation/planner_painters.h"

#include <QAbstractSlider>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollBar;
class QVariantAnimation;

namespace pellorin::planner {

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
    // How far a link handle has turned to its chosen look: 1 chosen, 0 not; in between while the
    // look changes (140 ms).
    static constexpr int handleFadeMs = 140;
    double handleSelection(const DependencyLinkPoint &point) const;
    // The layer over the bars that names every arrow for a screen reader; hidden with the arrows.
    QWidget *arrowLayer() const { return m_arrowLayer; }

Q_SIGNALS:
    void wheelScrolled(int dx, int dy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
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
    QWidget *m_arrowLayer;
    QString m_arrowNames;
    // The handle that was chosen before the current one, fading back while the new one fills.
    std::optional<DependencyLinkPoint> m_handleFadingOut;
    QVariantAnimation *m_handleFade;
    // A bar being dragged.
    std::optional<qint64> m_dragRow;
    double m_pressX = 0;
    double m_dragDx = 0;
    bool m_dragged = false;
    QTimer m_longPress;
};

// The chart's own horizontal scrollbar: a pill-shaped track along the foot of the chart with a pill
// thumb as wide as the share of the dates in view (never under 56). A press on the track brings the
// thumb's middle to the pointer; a drag moves the dates by the thumb's travel. The value is the
// chart's offset in pixels, the page step its viewport width.
class GanttHorizontalScrollbar : public QAbstractSlider {
    Q_OBJECT

public:
    static constexpr int barHeight = 18;
    static constexpr int inset = 3;
    static constexpr double minimumThumb = 56;

    explicit GanttHorizontalScrollbar(QWidget *parent = nullptr);

    // Left edge and width of the thumb on a track of the given width.
    static QPair<double, double> thumbSpan(double track, double viewport, double maxOffset, double offset);
    QRectF thumbRect() const;
    bool canScroll() const { return maximum() > minimum(); }
    QColor thumbColour() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void sliderChange(SliderChange change) override;

private:
    void jumpTo(double x);

    bool m_dragging = false;
    double m_lastX = 0;
    double m_dragOffset = 0; // kept unrounded so that small moves add up
};

// The main panel: header with the mode pill and today legend, the link-mode banner, the grid beside
// the chart with one vertical scroll, and the footers.
class PlannerGanttPanel : public QWidget {
    Q_OBJECT

public:
    explicit PlannerGanttPanel(ProgrammePlannerPage *page, QWidget *parent = nullptr);

    void refresh();
    // The view the panel is shown in changed its width (a scroll bar came or went) while the panel
    // kept its own: the header and chart follow what now shows.
    void followShownWidth() { relayout(); }
    PlannerGrid *grid() const { return m_grid; }
    PlannerGanttChart *chart() const { return m_chart; }
    GanttHorizontalScrollbar *horizontalBar() const { return m_hbar; }
    QScrollBar *verticalBar() const { return m_vbar; }
    GanttLayout layout() const { return m_layout; }
    bool windowClamped() const { return m_clamped; }
    void jumpToToday(bool animate = true);
    QString bannerText() const;
    // Below 600 wide the window has no room for one header line: titles, pill and legend stack.
    static constexpr int stackedHeaderWidth = 600;
    bool headerStacked() const;
    QLabel *modePill() const { return m_modePill; }
    QPushButton *todayLegend() const { return m_today; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();
    // The width the page shows of the panel: its own, or less when the page scrolls it sideways.
    int shownWidth() const;
    void arrangeHeader();

    ProgrammePlannerPage *m_page;
    QBoxLayout *m_header;
    QPointer<QWidget> m_window; // whose width decides the header's shape
    QPushButton *m_today;
    QLabel *m_title;
    QLabel *m_subtitle;
    QLabel *m_modePill;
    QWidget *m_banner;
    QLabel *m_bannerText;
    QLabel *m_clampNotice;
    PlannerGrid *m_grid;
    PlannerGanttChart *m_chart;
    QScrollBar *m_vbar;
    GanttHorizontalScrollbar *m_hbar;
    QWidget *m_footerButtons;
    GanttLayout m_layout;
    bool m_clamped = false;
};

} // namespace pellorin::planner
