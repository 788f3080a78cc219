#pragma once

#include "features/admin/domain/website_analytics.h"

#include <QColor>
#include <QList>
#include <QWidget>

class QVariantAnimation;

namespace pellorin::admin {

class WidthColumns;

namespace website_analytics_panel {
// A bar's height for `views` when the largest day has `largest` (taken as at least 1): an 18 stub
// for nothing, 104 for the largest.
double barHeight(qint64 views, qint64 largest);
// What hovering a bar says: "05 Dec · 3 views", "Day · 1 view" without a day.
QString hoverText(const WebsiteDailyViews &day);
} // namespace website_analytics_panel

// The 14-day trend: one bar per day, in the order received, each with its count above and its day of
// the month below; heights move to new values over 250 ms.
class WebsiteTrendChart : public QWidget {
    Q_OBJECT

public:
    explicit WebsiteTrendChart(QList<WebsiteDailyViews> days, QWidget *parent = nullptr);
    void setDays(QList<WebsiteDailyViews> days);
    QList<double> targetHeights() const { return m_target; }
    QList<double> shownHeights() const { return m_shown; }
    // The bar under a point of the chart, or -1.
    int barAt(const QPoint &point) const;
    QString hoverTextAt(int bar) const;
    QSize sizeHint() const override { return {320, 150}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF slotOf(int bar) const;

    QList<WebsiteDailyViews> m_days;
    QList<double> m_from;
    QList<double> m_shown;
    QList<double> m_target;
    QVariantAnimation *m_animation;
};

// The "Website activity" panel of the owner portal for one traffic summary: five figures, the trend
// with the popular pages and the traffic sources, and the latest visits.
class WebsiteAnalyticsPanel : public QWidget {
    Q_OBJECT

public:
    explicit WebsiteAnalyticsPanel(const WebsiteAnalyticsSummary &analytics, QWidget *parent = nullptr);
    WidthColumns *metrics() const { return m_metrics; }
    WidthColumns *chartRow() const { return m_chartRow; }
    WebsiteTrendChart *chart() const { return m_chart; } // null without days

private:
    WidthColumns *m_metrics;
    WidthColumns *m_chartRow;
    WebsiteTrendChart *m_chart = nullptr;
};

} // namespace pellorin::admin
