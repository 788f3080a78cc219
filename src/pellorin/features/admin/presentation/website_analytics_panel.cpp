/*
 * Lays out website figures as number tiles, a daily bar chart, two ranked lists and recent visits.
 * The panel's constructor builds it all once from a summary, using helpers that return parentless
 * widgets for the layouts to adopt. In the chart, setDays() works out target heights, the
 * animation moves m_shown from m_from towards m_target, and paintEvent() draws m_shown. Those
 * three lists run parallel to m_days, one entry per bar. Painting and hover both place bars
 * through slotOf(), so they agree on which day is where.
 */
#include "features/admin/presentation/website_analytics_panel.h"

#include "features/admin/presentation/admin_panel_kit.h"
#include "features/admin/presentation/width_columns.h"

#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace pellorin::admin {

namespace {

// Bars stand from 18 to 18 + 86 = 104 high. In the chart's fixed 150 that leaves 46 for the count
// above the tallest bar and the day number below it.
constexpr double stubHeight = 18;
constexpr double growth = 86;
constexpr int rankedItemsShown = 6;
constexpr int recentVisitsShown = 8;

// A soft-surface box with a divider border and rounded corners, drawn under its children.
class AnalyticsSurface : public QWidget {
public:
    // Without a border colour the theme's divider is looked up at each paint, so it follows a
    // theme change; a colour passed in stays fixed.
    explicit AnalyticsSurface(std::optional<QColor> border = std::nullopt) : m_border(border) { }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_border.value_or(PortalTheme::divider(this)), 1));
        painter.setBrush(PortalTheme::softSurface(this));
        // A pen 1 wide is centred on its path, so the half-pixel inset keeps the whole stroke
        // inside the widget: at a width of 100 the outline runs from 0.5 to 99.5.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius::card, radius::card);
    }

private:
    std::optional<QColor> m_border;
};

// A figure tile: the accent bar, the label and the grouped number.
QWidget *metricTile(const QString &label, qint64 value, const QColor &accent) {
    auto *tile = new AnalyticsSurface(accent);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(insets::panel);
    row->setSpacing(space::items);
    auto *bar = new QWidget;
    bar->setFixedSize(4, 34);
    // A plain QWidget doesn't fill its own background by default; with this set it paints the
    // palette's Window colour, which is the accent here.
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, accent);
    bar->setPalette(palette);
    row->addWidget(bar, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(space::tight);
    column->addWidget(roleLabel(label, QStringLiteral("muted"), false));
    column->addWidget(sizedLabel(formatGrouped(value), 25, QFont::Black, QStringLiteral("primary"), false));
    row->addLayout(column, 1);
    return tile;
}

// A titled box of the panel: the title in the heaviest weight and, 12 below, the content.
QWidget *analyticsBox(const QString &title, QWidget *content) {
    auto *box = new AnalyticsSurface;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);
    column->addWidget(sizedLabel(title, 11, QFont::Black, QStringLiteral("primary")));
    column->addWidget(content);
    return box;
}

// Shows the first rankedItemsShown items in the order given, without sorting, so the caller must
// pass them ranked. A shorter list shows whole.
QWidget *rankedList(const QString &title, const QString &emptyText, const QList<WebsiteAnalyticsItem> &items) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    if (items.isEmpty()) {
        column->addWidget(emptyLine(emptyText));
    }
    for (const WebsiteAnalyticsItem &item : items.mid(0, rankedItemsShown)) {
        auto *row = new QHBoxLayout;
        auto *label = new ElidedLine(item.label);
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
        setStyleRole(label, "textRole", QStringLiteral("primary"));
        // The label takes the spare width and the number keeps its own, so a long label is the one
        // to be shortened.
        row->addWidget(label, 1);
        row->addWidget(tintedLabel(formatGrouped(item.views), 11, QFont::Bold, QColor(adminpalette::cyan), false));
        column->addLayout(row);
    }
    // Takes up spare height, so the rows stay at the top when the box is stretched taller than its
    // content.
    column->addStretch(1);
    return analyticsBox(title, content);
}

// Shows the first recentVisitsShown views in the order given. The empty case returns early with a
// column of its own, since a widget can have just one layout and the flow would otherwise take
// that place.
QWidget *recentActivity(const QList<WebsiteRecentView> &views) {
    auto *content = new QWidget;
    if (views.isEmpty()) {
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(insets::flush);
        column->addWidget(emptyLine(QStringLiteral("New website visits will appear here.")));
        return analyticsBox(QStringLiteral("Recent website activity"), content);
    }
    auto *flow = new FlowLayout(content, 10);
    flow->setContentsMargins(insets::flush);
    for (const WebsiteRecentView &view : views.mid(0, recentVisitsShown)) {
        auto *tile = new AnalyticsSurface;
        // The bounds keep a short page name from making a sliver of a tile and a long one from
        // taking over the row.
        tile->setMinimumWidth(210);
        tile->setMaximumWidth(310);
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(insets::card);
        column->setSpacing(space::tight);
        auto *page = new ElidedLine(view.page);
        QFont font = page->font();
        font.setBold(true);
        page->setFont(font);
        setStyleRole(page, "textRole", QStringLiteral("primary"));
        column->addWidget(page);
        // The time is converted to the reader's zone before formatting. A view without a time
        // reads "Just now".
        const QString when = view.occurredAt ? formatDateTimePattern(view.occurredAt->toLocalTime(), u"dd MMM HH:mm")
                                             : QStringLiteral("Just now");
        auto *detail = new ElidedLine(view.device + QStringLiteral(" · ") + view.source + QStringLiteral(" · ") + when);
        setStyleRole(detail, "textRole", QStringLiteral("muted"));
        column->addWidget(detail);
        flow->addWidget(tile);
    }
    return analyticsBox(QStringLiteral("Recent website activity"), content);
}

} // namespace

namespace website_analytics_panel {

// Scales a day against the busiest one: 50 views with a largest of 200 give 18 + 86 × 0.25 = 39.5.
// A largest of 0 counts as 1, which avoids dividing by zero and leaves each bar of an all-zero
// period at the stub. Negative views count as 0. The height stays within 104 only while `largest`
// is at least `views`.
double barHeight(qint64 views, qint64 largest) {
    const double most = double(std::max<qint64>(largest, 1));
    return stubHeight + growth * double(std::max<qint64>(views, 0)) / most;
}

// Gives text such as "05 Mar · 1 view" or "05 Mar · 0 views"; a day without a date starts with
// "Day" instead.
QString hoverText(const WebsiteDailyViews &day) {
    const QString when = day.day ? formatDateTimePattern(*day.day, u"dd MMM") : QStringLiteral("Day");
    return when + QStringLiteral(" · ") + formatGrouped(day.views) +
           (day.views == 1 ? QStringLiteral(" view") : QStringLiteral(" views"));
}

} // namespace website_analytics_panel

WebsiteTrendChart::WebsiteTrendChart(QList<WebsiteDailyViews> days, QWidget *parent)
    : QWidget(parent), m_animation(new QVariantAnimation(this)) {
    setFixedHeight(150);
    setMouseTracking(true);
    m_animation->setDuration(250);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const double progress = value.toDouble();
        for (int bar = 0; bar < m_shown.size(); ++bar) {
            // Blends from the start height to the target: from 18 to 104, a progress of 0.5 shows
            // 61. At 1 the bar stands exactly on its target.
            m_shown[bar] = m_from.value(bar, stubHeight) + (m_target[bar] - m_from.value(bar, stubHeight)) * progress;
        }
        update();
    });
    // Comes after the animation is set up, because setDays() uses it. The chart isn't visible yet,
    // so these first bars take their full height without moving.
    setDays(std::move(days));
}

// Can be called while bars are still moving: the new run starts from the heights on screen, so
// nothing jumps. Bars are matched by position, not by date.
void WebsiteTrendChart::setDays(QList<WebsiteDailyViews> days) {
    m_days = std::move(days);
    qint64 largest = 0;
    for (const WebsiteDailyViews &day : std::as_const(m_days)) {
        largest = std::max(largest, day.views);
    }
    // Taken before the resize, so its size is the old number of bars and tells the loop below
    // where the new ones begin. Going from 14 days to 16 sets bars 14 and 15 to the stub; with
    // fewer days the loop doesn't run.
    m_from = m_shown;
    m_target.clear();
    for (const WebsiteDailyViews &day : std::as_const(m_days)) {
        m_target.append(website_analytics_panel::barHeight(day.views, largest));
    }
    m_shown.resize(m_target.size());
    for (int bar = int(m_from.size()); bar < m_shown.size(); ++bar) {
        m_shown[bar] = stubHeight; // a new bar grows from the stub
    }
    // Copied again so that the start heights include the new bars and match the targets in number.
    m_from = m_shown;
    // start() does nothing on a running animation, so it must be stopped to begin again from 0.
    // When the chart is hidden, this also keeps an earlier run from overwriting the heights set
    // below.
    m_animation->stop();
    if (!isVisible()) {
        // Figures that arrive before the chart is on screen are drawn as they are: growing bars
        // nobody saw start would only make the first look at the page change under the reader.
        m_shown = m_target;
        update();
        return;
    }
    m_animation->start();
}

// Each day gets an equal share of the width over the full height: 14 days in 700 give slots of 50,
// with bar 2 starting at 100. Without days the divisor is 1.
QRectF WebsiteTrendChart::slotOf(int bar) const {
    const double slot = double(width()) / double(std::max<qsizetype>(m_days.size(), 1));
    return QRectF(slot * bar, 0, slot, height());
}

// Tests the whole slot, so the space above a short bar counts as that bar. QRectF includes its
// edges, so a point on a shared edge goes to the left bar. Returns -1 when no slot holds the
// point.
int WebsiteTrendChart::barAt(const QPoint &point) const {
    for (int bar = 0; bar < m_days.size(); ++bar) {
        if (slotOf(bar).contains(point)) {
            return bar;
        }
    }
    return -1;
}

// An index out of range, including the -1 from barAt(), gives an empty string.
QString WebsiteTrendChart::hoverTextAt(int bar) const {
    return bar >= 0 && bar < m_days.size() ? website_analytics_panel::hoverText(m_days[bar]) : QString();
}

// Tooltips are handled here because the text depends on the bar under the pointer, which one fixed
// widget tooltip can't express. Returning true ends the handling; other events go on to QWidget.
bool WebsiteTrendChart::event(QEvent *event) {
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int bar = barAt(help->pos());
        if (bar >= 0) {
            QToolTip::showText(help->globalPos(), hoverTextAt(bar), this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}

void WebsiteTrendChart::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor violet(adminpalette::violet);
    QFont countFont = font();
    countFont.setPointSize(10);
    const QFontMetrics countMetrics(countFont);
    const QFontMetrics dayMetrics(font());
    // The height of the day number plus a gap of 4, taken off the bottom of each slot even when a
    // day has no date, so all bars share one baseline.
    const double dayRow = dayMetrics.height() + 4;
    for (int bar = 0; bar < m_days.size(); ++bar) {
        const QRectF slot = slotOf(bar);
        // Takes 55% of the slot within limits: a slot of 50 gives 27.5, one of 100 stops at 28,
        // and one of 5 is held at 4, so bars stay visible when crowded.
        const double barWidth = std::clamp(slot.width() * 0.55, 4.0, 28.0);
        const double height = m_shown.value(bar, stubHeight);
        const double bottom = slot.bottom() - dayRow;
        // Measured up from the baseline, so a growing bar moves its top while its foot stays put.
        const QRectF shape(slot.center().x() - barWidth / 2, bottom - height, barWidth, height);
        QPainterPath path;
        path.setFillRule(Qt::WindingFill); // the square foot overlaps the rounded shape
        // Never more than half the width, so the two top corners don't overlap: a bar 4 wide gets
        // a radius of 2.
        const double corner = std::min(6.0, barWidth / 2);
        path.addRoundedRect(shape, corner, corner);
        path.addRect(shape.adjusted(0, corner, 0, 0)); // square bottom corners
        painter.fillPath(path, violet);
        painter.setFont(countFont);
        painter.setPen(PortalTheme::bodyText(this));
        // The count sits 2 above the bar's current top and so rises with it. It gives the day's
        // real views from the start, not a number that grows with the animation.
        painter.drawText(
            QRectF(slot.left(), shape.top() - countMetrics.height() - 2, slot.width(), countMetrics.height()),
            Qt::AlignCenter, formatGrouped(m_days[bar].views));
        if (m_days[bar].day) {
            painter.setFont(font());
            painter.drawText(QRectF(slot.left(), bottom + 4, slot.width(), dayMetrics.height()), Qt::AlignCenter,
                             formatDateTimePattern(*m_days[bar].day, u"dd"));
        }
    }
}

WebsiteAnalyticsPanel::WebsiteAnalyticsPanel(const WebsiteAnalyticsSummary &analytics, QWidget *parent)
    : QWidget(parent) {
    const QColor cyan(adminpalette::cyan);
    const QColor violet(adminpalette::violet);
    const QColor green(adminpalette::green);
    const QColor yellow(adminpalette::yellow);
    m_metrics = new WidthColumns({metricTile(QStringLiteral("Today"), analytics.viewsToday, cyan),
                                  metricTile(QStringLiteral("Last 7 days"), analytics.views7Days, violet),
                                  metricTile(QStringLiteral("Last 30 days"), analytics.views30Days, green),
                                  metricTile(QStringLiteral("Unique visitors"), analytics.uniqueVisitors30Days, yellow),
                                  metricTile(QStringLiteral("Sessions"), analytics.sessions30Days, cyan)},
                                 {{1120, 5}, {680, 3}}, 10, 10);

    QWidget *trend = nullptr;
    // m_chart is assigned only when there are daily views, so code using it must allow for its
    // absence.
    if (analytics.dailyViews.isEmpty()) {
        auto *empty = new QWidget;
        // The same height as the chart, so the box takes as much room with or without data.
        empty->setFixedHeight(150);
        auto *centre = new QVBoxLayout(empty);
        centre->setContentsMargins(insets::flush);
        centre->addWidget(emptyLine(QStringLiteral("No website activity recorded.")), 0, Qt::AlignVCenter);
        trend = analyticsBox(QStringLiteral("14-day website trend"), empty);
    } else {
        m_chart = new WebsiteTrendChart(analytics.dailyViews);
        trend = analyticsBox(QStringLiteral("14-day website trend"), m_chart);
    }
    m_chartRow =
        new WidthColumns({trend,
                          rankedList(QStringLiteral("Popular pages · 30 days"),
                                     QStringLiteral("Website page activity will appear here."), analytics.topPages),
                          rankedList(QStringLiteral("Traffic sources · 30 days"),
                                     QStringLiteral("Traffic sources will appear here."), analytics.topSources)},
                         {{980, 3}}, 12, 12, {2, 1, 1});

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    // Automatic spacing is off because the two gaps differ: 18 under the figures and 14 under the
    // chart row.
    column->setSpacing(space::none);
    column->addWidget(m_metrics);
    column->addSpacing(18);
    column->addWidget(m_chartRow);
    column->addSpacing(14);
    column->addWidget(recentActivity(analytics.recentViews));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new AdminPanel(QStringLiteral("insights"), QStringLiteral("Website activity"),
                                    QStringLiteral("Anonymous visits to the public Pellorin website only. No form "
                                                   "content or personal details are collected."),
                                    body, cyan));
}

} // namespace pellorin::admin
