#include "features/admin/domain/website_analytics.h"

#include "core/values/instant.h"
#include "core/values/json_value_text.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace pellorin {

namespace {

QList<QJsonObject> objectsOf(const QJsonValue &value) {
    QList<QJsonObject> objects;
    for (const QJsonValue &element : value.toArray()) {
        if (element.isObject()) {
            objects.append(element.toObject());
        }
    }
    return objects;
}

QString labelOr(const QJsonValue &value, const QString &fallback) { return trimmedJsonText(value).value_or(fallback); }

QString pageLabel(const QJsonObject &map) {
    return labelOr(map.value(QLatin1String("page_title")),
                   labelOr(map.value(QLatin1String("path")), QStringLiteral("/")));
}

std::optional<QDateTime> timeOf(const QJsonValue &value) {
    const std::optional<QString> text = trimmedJsonText(value);
    return text ? parseDateTime(*text) : std::nullopt;
}

QList<WebsiteAnalyticsItem> itemsOf(const QJsonValue &value, const std::function<QString(const QJsonObject &)> &label) {
    QList<WebsiteAnalyticsItem> items;
    for (const QJsonObject &map : objectsOf(value)) {
        items.append({label(map), websiteanalytics::countOf(map.value(QLatin1String("views")))});
    }
    return items;
}

} // namespace

namespace websiteanalytics {

qint64 countOf(const QJsonValue &value) {
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        constexpr double largest = double(std::numeric_limits<qint64>::max());
        return std::isfinite(number) && std::abs(number) < largest ? qint64(number) : 0;
    }
    bool ok = false;
    const qint64 count = jsonScalarText(value).trimmed().toLongLong(&ok, 10);
    return ok ? count : 0;
}

} // namespace websiteanalytics

WebsiteRecentView WebsiteRecentView::fromJson(const QJsonObject &map) {
    WebsiteRecentView view;
    view.page = pageLabel(map);
    view.source = labelOr(map.value(QLatin1String("referrer_host")), QStringLiteral("Direct"));
    view.device = labelOr(map.value(QLatin1String("device_type")), QStringLiteral("Unknown"));
    view.occurredAt = timeOf(map.value(QLatin1String("occurred_at")));
    return view;
}

WebsiteAnalyticsSummary WebsiteAnalyticsSummary::fromJson(const QJsonObject &map) {
    using websiteanalytics::countOf;
    WebsiteAnalyticsSummary summary;
    summary.viewsToday = countOf(map.value(QLatin1String("views_today")));
    summary.views7Days = countOf(map.value(QLatin1String("views_7d")));
    summary.views30Days = countOf(map.value(QLatin1String("views_30d")));
    summary.uniqueVisitors30Days = countOf(map.value(QLatin1String("unique_visitors_30d")));
    summary.sessions30Days = countOf(map.value(QLatin1String("sessions_30d")));
    summary.topPages = itemsOf(map.value(QLatin1String("top_pages")), pageLabel);
    summary.topSources = itemsOf(map.value(QLatin1String("top_sources")), [](const QJsonObject &item) {
        return labelOr(item.value(QLatin1String("source")), QStringLiteral("Direct"));
    });
    for (const QJsonObject &day : objectsOf(map.value(QLatin1String("daily_views")))) {
        summary.dailyViews.append(
            {timeOf(day.value(QLatin1String("day"))), countOf(day.value(QLatin1String("views")))});
    }
    for (const QJsonObject &view : objectsOf(map.value(QLatin1String("recent_views")))) {
        summary.recentViews.append(WebsiteRecentView::fromJson(view));
    }
    return summary;
}

} // namespace pellorin
