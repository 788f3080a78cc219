// The owner portal's figures as read from the backend's answers and written for the screen:
// website traffic, subscriber usage and file storage.

#include "features/admin/domain/storage_usage.h"
#include "features/admin/domain/subscriber_usage.h"
#include "features/admin/domain/website_analytics.h"
#include "features/admin/presentation/website_analytics_panel.h"

#include "core/errors/app_error.h"

#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace pellorin;
using namespace pellorin::admin;

namespace {

// Text that is not valid JSON, or whose top level is not an object, gives an empty object and no
// error. A typing mistake in a literal therefore shows up as missing values in the test that uses
// it.
QJsonObject objectOf(const char *json) { return QJsonDocument::fromJson(json).object(); }

// A complete and valid row. The strictness tests spoil one key at a time, so a refusal can be
// traced to that key.
const char *usageRow =
    R"({"workspace_id":"w1","device_group":"desktop","active_days":1,"active_members":2,"member_days":3,"last_used_on":"2026-06-05"})";

} // namespace

// These tests call the reading and formatting functions directly with literal input, so they need
// neither a window nor a backend, and a failure points at the function itself.
class TestAdminFigures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Website counts are read leniently: whatever cannot be understood becomes 0 and does not fail
    // the answer. Fractions are cut towards zero, so 12.9 gives 12 and -2.5 gives -2, not -3.
    void analyticsCounts_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("count");
        QTest::newRow("integer") << QJsonValue(12) << qint64(12);
        QTest::newRow("text") << QJsonValue("12") << qint64(12);
        QTest::newRow("fraction") << QJsonValue(12.9) << qint64(12);
        QTest::newRow("negative fraction") << QJsonValue(-2.5) << qint64(-2);
        QTest::newRow("not a number") << QJsonValue("n/a") << qint64(0);
        // Text counts only when it is a whole number. It is not cut like a numeric fraction, so
        // "12.5" gives 0 while the number 12.5 would give 12.
        QTest::newRow("fraction text") << QJsonValue("12.5") << qint64(0);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << qint64(0);
        QTest::newRow("null") << QJsonValue() << qint64(0);
    }
    void analyticsCounts() {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, count);
        QJsonObject answer;
        // An undefined value stands for an absent key, so nothing is inserted and the reader meets
        // an object without it.
        if (!value.isUndefined()) {
            answer.insert("views_today", value);
        }
        QCOMPARE(WebsiteAnalyticsSummary::fromJson(answer).viewsToday, count);
    }

    void analyticsLabelsAndLists() {
        const WebsiteAnalyticsSummary summary = WebsiteAnalyticsSummary::fromJson(objectOf(R"({
            "views_7d": 7, "views_30d": "30", "unique_visitors_30d": 4, "sessions_30d": 5,
            "top_pages": [{"page_title": " Pricing ", "path": "/pricing", "views": 3},
                          {"page_title": "  ", "path": "/about", "views": 2},
                          {"views": 1}, "not an object"],
            "top_sources": [{"source": null, "views": 4}, {"source": "news.example", "views": 2}],
            "daily_views": [{"day": "2026-12-04", "views": 0}, {"day": "soon", "views": 2}],
            "recent_views": [{"path": "/", "occurred_at": "2026-12-05T09:00:00Z"},
                             {"page_title": "Home", "referrer_host": "x.example", "device_type": "mobile"}],
            "total_page_views": 99})"));
        QCOMPARE(summary.views7Days, 7);
        QCOMPARE(summary.views30Days, 30);
        QCOMPARE(summary.uniqueVisitors30Days, 4);
        QCOMPARE(summary.sessions30Days, 5);
        // Four entries give three items. The title is trimmed, a blank title falls back to the
        // path, an entry with neither becomes "/", and the entry that is not an object is dropped.
        const QList<WebsiteAnalyticsItem> pages{{"Pricing", 3}, {"/about", 2}, {"/", 1}};
        QCOMPARE(summary.topPages, pages);
        const QList<WebsiteAnalyticsItem> sources{{"Direct", 4}, {"news.example", 2}};
        QCOMPARE(summary.topSources, sources);
        // A day that cannot be read does not remove its row: the views are kept and just the date
        // is left without a value.
        QCOMPARE(summary.dailyViews.size(), 2);
        QCOMPARE(summary.dailyViews[0].day->date(), QDate(2026, 12, 4));
        QCOMPARE(summary.dailyViews[1].day, std::nullopt);
        const WebsiteRecentView first = summary.recentViews[0];
        QCOMPARE(first.page, QStringLiteral("/"));
        QCOMPARE(first.source, QStringLiteral("Direct"));
        QCOMPARE(first.device, QStringLiteral("Unknown"));
        // The trailing Z is honoured, so the time is held as UTC and does not depend on the zone
        // of the machine running the test.
        QCOMPARE(first.occurredAt, QDateTime(QDate(2026, 12, 5), QTime(9, 0), Qt::UTC));
        QCOMPARE(summary.recentViews[1].page, QStringLiteral("Home"));
        QCOMPARE(summary.recentViews[1].device, QStringLiteral("mobile"));
        QCOMPARE(summary.recentViews[1].occurredAt, std::nullopt);
        // A list key that holds no list reads empty.
        QCOMPARE(WebsiteAnalyticsSummary::fromJson(objectOf(R"({"top_pages": {"a": 1}})")).topPages.size(), 0);
    }

    void barHeightsAndHover() {
        // No views on the busiest day must not lead to a division by zero; the bar keeps its
        // minimum height.
        QCOMPARE(website_analytics_panel::barHeight(0, 0), 18.0);
        QCOMPARE(website_analytics_panel::barHeight(7, 7), 104.0);
        // Half of the maximum lies midway between the limits: 18 plus half of 86 is 61.
        QCOMPARE(website_analytics_panel::barHeight(5, 10), 61.0);
        const QDateTime day(QDate(2026, 12, 5), QTime(0, 0));
        QCOMPARE(website_analytics_panel::hoverText({day, 1}), QStringLiteral("05 Dec · 1 view"));
        QCOMPARE(website_analytics_panel::hoverText({day, 0}), QStringLiteral("05 Dec · 0 views"));
        // Without a date the word "Day" takes its place, and thousands are grouped with a comma.
        QCOMPARE(website_analytics_panel::hoverText({std::nullopt, 1200}), QStringLiteral("Day · 1,200 views"));
    }

    // Each noun follows its own count, and only exactly 1 is singular; 0 takes the plural.
    void usageLines_data() {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<qint64>("members");
        QTest::addColumn<qint64>("memberDays");
        QTest::addColumn<QString>("text");
        QTest::newRow("one of each") << qint64(1) << qint64(1) << qint64(1)
                                     << "1 active day · 1 member · 1 member-day · Last used 5 Jun 2026";
        QTest::newRow("none") << qint64(0) << qint64(0) << qint64(0)
                              << "0 active days · 0 members · 0 member-days · Last used 5 Jun 2026";
        QTest::newRow("several") << qint64(3) << qint64(2) << qint64(5)
                                 << "3 active days · 2 members · 5 member-days · Last used 5 Jun 2026";
    }
    void usageLines() {
        QFETCH(qint64, days);
        QFETCH(qint64, members);
        QFETCH(qint64, memberDays);
        QFETCH(QString, text);
        const SubscriberUsageGroup group{"w1", "desktop", days, members, memberDays, QDate(2026, 6, 5)};
        QCOMPARE(subscriber_usage::deviceUsageText(group), text);
        // No group at all differs from a group with zeros, which still gets its full line as in
        // the row "none".
        QCOMPARE(subscriber_usage::deviceUsageText(std::nullopt), QStringLiteral("No recorded activity"));
    }

    // Every key is required with its type: one bad row refuses the whole answer.
    void usageRowsAreStrict_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("no workspace") << "workspace_id" << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("numeric workspace") << "workspace_id" << QJsonValue(7);
        QTest::newRow("days as text") << "active_days" << QJsonValue("1");
        QTest::newRow("fraction of members") << "active_members" << QJsonValue(1.5);
        QTest::newRow("null member-days") << "member_days" << QJsonValue();
        QTest::newRow("not a date") << "last_used_on" << QJsonValue("yesterday");
    }
    void usageRowsAreStrict() {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QJsonObject bad = objectOf(usageRow);
        // Removing the key tests absence, which is a different case from a key that is present and
        // null.
        if (value.isUndefined()) {
            bad.remove(key);
        } else {
            bad.insert(key, value);
        }
        // The valid row comes first, so a reader that kept what it had read up to the bad row
        // would fail here.
        QVERIFY_THROWS_EXCEPTION(RowTypeError, subscriber_usage::groupsFromRows(QJsonArray{objectOf(usageRow), bad}));
        // The same valid row on its own is accepted, which shows that the refusal above is due to
        // the changed key. A single object in place of the list is refused too.
        QCOMPARE(subscriber_usage::groupsFromRows(QJsonArray{objectOf(usageRow)}).size(), 1);
        QVERIFY_THROWS_EXCEPTION(RowTypeError, subscriber_usage::groupsFromRows(QJsonValue(objectOf(usageRow))));
    }

    void usageIndexKeepsTheLaterRow() {
        QJsonObject later = objectOf(usageRow);
        later.insert("active_days", 9);
        const auto index =
            subscriber_usage::indexed(subscriber_usage::groupsFromRows(QJsonArray{objectOf(usageRow), later}));
        // Both rows share workspace and device group, so they compete for one entry: the 9 of the
        // later row replaces the 1 of the earlier.
        QCOMPARE(index.value("w1").value("desktop").activeDays, 9);
    }

    // Units step by 1024 and trailing zeros are dropped, so 1536 gives "1.5 KB" and 1024 gives "1
    // KB". Zero is a case of its own and is written in GB, not in bytes.
    void sizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << "0 GB";
        QTest::newRow("bytes") << qint64(1023) << "1023 B";
        QTest::newRow("one KB") << qint64(1024) << "1 KB";
        QTest::newRow("a KB and a half") << qint64(1536) << "1.5 KB";
        QTest::newRow("one MB") << qint64(1048576) << "1 MB";
        QTest::newRow("two decimals") << qint64(1288490189) << "1.2 GB";
        // The LL suffix makes the multiplication 64-bit; in a 32-bit int the product would
        // overflow. Unlike view counts, sizes get no thousands separator.
        QTest::newRow("large GB without grouping") << qint64(1234LL * 1073741824) << "1234 GB";
        QTest::newRow("five GB") << qint64(5368709120) << "5 GB";
    }
    void sizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(storage_usage::formatSize(bytes), text);
    }

    // With a quota of 100 GB the stored gigabytes read directly as hundredths. 120 GB would be 1.2
    // but is capped at 1.0, and a quota of 0 gives 0.0 instead of a division by zero.
    void storageLevels_data() {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<qint64>("quota");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("level");
        const qint64 gb = 1073741824;
        QTest::newRow("0.79") << 79 * gb << 100 * gb << 0.79 << int(storage_usage::StorageLevel::normal);
        QTest::newRow("0.8") << 80 * gb << 100 * gb << 0.8 << int(storage_usage::StorageLevel::near);
        QTest::newRow("0.95") << 95 * gb << 100 * gb << 0.95 << int(storage_usage::StorageLevel::full);
        QTest::newRow("over the quota") << 120 * gb << 100 * gb << 1.0 << int(storage_usage::StorageLevel::full);
        QTest::newRow("no quota") << 5 * gb << qint64(0) << 0.0 << int(storage_usage::StorageLevel::normal);
    }
    void storageLevels() {
        QFETCH(qint64, stored);
        QFETCH(qint64, quota);
        QFETCH(double, ratio);
        QFETCH(int, level);
        const double shown = storage_usage::fillRatio(stored, quota);
        // A relative comparison is useless when one side is 0, as in the row without a quota, so 1
        // is added to both sides.
        QVERIFY(qFuzzyCompare(1 + shown, 1 + ratio));
        // The level is taken from the computed ratio and not the expected one, so 80 of 100 has to
        // reach the limit of 0.8 after the real division.
        QCOMPARE(int(storage_usage::levelOf(shown)), level);
    }

    void storageAnswer() {
        const StorageUsage usage = StorageUsage::fromJson(objectOf(R"({
            "stored_bytes": 1536.7, "quota_bytes": 107374182400, "as_of": "2026-12-05T10:15:00Z",
            "objects": 12, "unknown_sizes": 1,
            "months": [{"month": "2026-12-01", "sampled_days": 1, "average_bytes": 2048.9, "retained_upload_bytes": 10},
                       {"month": "2026-11-01", "sampled_days": 0, "average_bytes": null, "retained_upload_bytes": 0}]})"));
        // Fractional byte counts are cut, not rounded: 1536.7 gives 1536, and the average of
        // 2048.9 gives 2048.
        QCOMPARE(usage.storedBytes, 1536);
        // 100 GB is beyond the range of 32 bits, so this also checks that the quota is kept in a
        // wider type.
        QCOMPARE(usage.quotaBytes, 107374182400);
        QCOMPARE(usage.asOf, QDateTime(QDate(2026, 12, 5), QTime(10, 15), Qt::UTC));
        QCOMPARE(usage.unknownSizes, 1);
        QCOMPARE(usage.months.size(), 2);
        QCOMPARE(usage.months[0].month, QDate(2026, 12, 1));
        QCOMPARE(usage.months[0].averageBytes, std::optional<qint64>(2048));
        // A null average remains without a value, so that the screen can tell a month with no
        // readings from one that stored nothing.
        QCOMPARE(usage.months[1].averageBytes, std::nullopt);
    }
};

PELLORIN_TEST_MAIN(TestAdminFigures)
#include "test_admin_figures.moc"
