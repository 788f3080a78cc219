/*
 * Reads the website's traffic answer into a WebsiteAnalyticsSummary without rejecting it for a
 * missing or odd value. The helpers filter lists down to objects, choose labels with fallbacks and
 * read times, and both fromJson methods are built on them. Page labels come from the same helper
 * in the ranking and in the recent views, so one page is named alike in both.
 */
#include "features/admin/domain/website_analytics.h"

#include "core/values/instant.h"
#include "core/values/json_number.h"
#include "core/values/json_value_text.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace pellorin::admin {

namespace {

// toArray gives an empty array for anything that is no list, so missing keys need no check by the
// callers.
QList<QJsonObject> objectsOf(const QJsonValue &value) {
    QList<QJsonObject> objects;
    for (const auto elements = value.toArray(); const QJsonValue &element : elements) {
        if (element.isObject()) {
            objects.append(element.toObject());
        }
    }
    return objects;
}

QString labelOr(const QJsonValue &value, const QString &fallback) { return trimmedJsonText(value).value_or(fallback); }

// The path, or "/" without one, is worked out first and serves as the title's fallback: no title
// with the path "/pricing" gives "/pricing".
QString pageLabel(const QJsonObject &map) {
    return labelOr(map.value(QLatin1String("page_title")),
                   labelOr(map.value(QLatin1String("path")), QStringLiteral("/")));
}

// None covers both a missing text and one that parseDateTime cannot read.
std::optional<QDateTime> timeOf(const QJsonValue &value) {
    const std::optional<QString> text = trimmedJsonText(value);
    return text ? parseDateTime(*text) : std::nullopt;
}

// The caller supplies the label rule because pages and sources name themselves by different keys.
// An object without a usable label or count is still kept, with the fallback label and 0 views, so
// the ranking keeps its length and order.
QList<WebsiteAnalyticsItem> itemsOf(const QJsonValue &value, const std::function<QString(const QJsonObject &)> &label) {
    QList<WebsiteAnalyticsItem> items;
    for (const QJsonObject &map : objectsOf(value)) {
        items.append(
            {label(map), jsonWhole(map.value(QLatin1String("views")), 0, Fraction::truncated, NumberText::whole)});
    }
    return items;
}

} // namespace

WebsiteRecentView WebsiteRecentView::fromJson(const QJsonObject &map) {
    WebsiteRecentView view;
    view.page = pageLabel(map);
    view.source = labelOr(map.value(QLatin1String("referrer_host")), QStringLiteral("Direct"));
    view.device = labelOr(map.value(QLatin1String("device_type")), QStringLiteral("Unknown"));
    view.occurredAt = timeOf(map.value(QLatin1String("occurred_at")));
    return view;
}

WebsiteAnalyticsSummary WebsiteAnalyticsSummary::fromJson(const QJsonObject &map) {
    WebsiteAnalyticsSummary summary;
    summary.viewsToday = jsonWhole(map.value(QLatin1String("views_today")), 0, Fraction::truncated, NumberText::whole);
    summary.views7Days = jsonWhole(map.value(QLatin1String("views_7d")), 0, Fraction::truncated, NumberText::whole);
    summary.views30Days = jsonWhole(map.value(QLatin1String("views_30d")), 0, Fraction::truncated, NumberText::whole);
    summary.uniqueVisitors30Days =
        jsonWhole(map.value(QLatin1String("unique_visitors_30d")), 0, Fraction::truncated, NumberText::whole);
    summary.sessions30Days =
        jsonWhole(map.value(QLatin1String("sessions_30d")), 0, Fraction::truncated, NumberText::whole);
    summary.topPages = itemsOf(map.value(QLatin1String("top_pages")), pageLabel);
    summary.topSources = itemsOf(map.value(QLatin1String("top_sources")), [](const QJsonObject &item) {
        return labelOr(item.value(QLatin1String("source")), QStringLiteral("Direct"));
    });
    // A day whose date does not read keeps its views, so the trend does not lose a point.
    for (const QJsonObject &day : objectsOf(map.value(QLatin1String("daily_views")))) {
        summary.dailyViews.append(
            {timeOf(day.value(QLatin1String("day"))),
             jsonWhole(day.value(QLatin1String("views")), 0, Fraction::truncated, NumberText::whole)});
    }
    // Each object goes through the view's own reader, which fills in "Direct" and "Unknown" where
    // the source or device is missing.
    for (const QJsonObject &view : objectsOf(map.value(QLatin1String("recent_views")))) {
        summary.recentViews.append(WebsiteRecentView::fromJson(view));
    }
    return summary;
}

} // namespace pellorin::admin
