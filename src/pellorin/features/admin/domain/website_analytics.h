#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::admin {

// One ranked entry of the website's traffic: a page or a referring source, with its views.
struct WebsiteAnalyticsItem {
    QString label;
    qint64 views = 0;
    bool operator==(const WebsiteAnalyticsItem &) const = default;
};

// The views of one day of the trend; the day is none when the answer gave none that reads.
struct WebsiteDailyViews {
    std::optional<QDateTime> day;
    qint64 views = 0;
    bool operator==(const WebsiteDailyViews &) const = default;
};

// One recent visit: its page, where it came from, on what device and when (none when unknown).
struct WebsiteRecentView {
    QString page;
    QString source;
    QString device;
    std::optional<QDateTime> occurredAt;
    bool operator==(const WebsiteRecentView &) const = default;

    // A page falls back to its path and then "/", a source to "Direct", a device to "Unknown".
    static WebsiteRecentView fromJson(const QJsonObject &map);
};

// The public website's traffic as the backend summarised it. The default value is the empty
// summary: every count 0 and every list empty, what a failed load shows.
struct WebsiteAnalyticsSummary {
    qint64 viewsToday = 0;
    qint64 views7Days = 0;
    qint64 views30Days = 0;
    qint64 uniqueVisitors30Days = 0;
    qint64 sessions30Days = 0;
    QList<WebsiteAnalyticsItem> topPages;
    QList<WebsiteAnalyticsItem> topSources;
    QList<WebsiteDailyViews> dailyViews;
    QList<WebsiteRecentView> recentViews;
    bool operator==(const WebsiteAnalyticsSummary &) const = default;

    // Reads the answer leniently: a count that is no whole number reads 0, a list key holding no
    // list reads empty, list elements that are no objects are dropped, the rest keep their order.
    static WebsiteAnalyticsSummary fromJson(const QJsonObject &map);
};

} // namespace pellorin::admin
