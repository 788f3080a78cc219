// The dashboard's inbox alerts: what one record's reply or update becomes, how the candidates are
// merged, ordered, cut to 20 and filtered by the reviewed keys, the reviewed-key store with its
// older unscoped key, and the memo that spares a rebuild without new data.

#include "dashboard_fixtures.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/data/inbox_alert_store.h"
#include "features/dashboard/domain/inbox_alerts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;

namespace {

// A fixed clock that the tests pass in as the current time, so ages and minutes do not depend on
// the day the tests run.
const QDateTime alertNow = QDateTime(QDate(2026, 6, 10), QTime(12, 0), Qt::UTC);

Project alertProject(const QString &id, const QString &name) {
    Project project;
    project.id = id;
    project.projectName = name;
    return project;
}

// Builds a record through the same JSON reading as real rows and fills in what a test leaves out.
// The project is set to p-1 in each case, whatever the row says.
ProjectActionItem alertRecord(QJsonObject row) {
    // Without an id of its own a record gets one from its title, such as r-Door. Two records with
    // the same title need explicit ids to differ.
    row.insert("id", row.value("id").toString("r-" + row.value("title").toString()));
    row.insert("project_id", "p-1");
    if (!row.contains("updated_at")) {
        row.insert("updated_at", "2025-01-01T00:00:00Z"); // long before: no linked update
    }
    return ProjectActionItem::fromJson(row);
}

// Puts a project together with its records and tasks, the unit that clientSubmissions and
// linkedUpdates work on.
DashboardFeatureProjectRow alertRow(const Project &project, QList<ProjectActionItem> records,
                                    QList<ProgrammeTask> tasks = {}) {
    DashboardFeatureProjectRow row;
    row.project = project;
    row.records = std::move(records);
    row.tasks = std::move(tasks);
    return row;
}

// Counts back from the fixed clock and writes milliseconds: isoAt(0, 3) is
// 2026-06-10T11:57:00.000Z. The twin records further down rely on the .000 being there.
QString isoAt(int daysBefore, int minutesBefore = 0) {
    return alertNow.addDays(-daysBefore).addSecs(-60 * minutesBefore).toString(Qt::ISODateWithMs);
}

// Keeps the order of the alerts, so comparing the result checks order and content together.
QStringList alertTitles(const QList<DashboardInboxAlert> &alerts) {
    QStringList titles;
    for (const DashboardInboxAlert &alert : alerts) {
        titles.append(alert.notification.title);
    }
    return titles;
}

// The tests share one temporary settings folder, but each test function works in a subfolder of
// its own. A reviewed key stored by one test therefore does not hide alerts in another.
class TestInboxAlerts : public QObject {
    Q_OBJECT

    QTemporaryDir m_settings;

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }
    void init() {
        // Qt Test calls init before each test function and again for each data row. The subfolder
        // is named after the function, so the rows of one test share their settings and must write
        // what they depend on.
        pellorin::detail::resetAppPlatform(m_settings.path() + "/" + QTest::currentTestFunction());
        async::waitForTask(initialiseAppPlatform());
    }
    // Runs after the last test, while the temporary folder still exists, and points the platform
    // away from it before it is deleted.
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    // Each row is one record and the single submission it must become. The first two have only the
    // client fields of the record; the others have a journal, from which the reply is taken.
    void submissionOfARecord_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("created");
        QTest::newRow("response without journal, named") << QJsonObject{{"title", "Door"},
                                                                        {"client_responded_at", "2026-06-01T09:00:00Z"},
                                                                        {"client_responder", " Jo "},
                                                                        {"client_status", "Accepted"}}
                                                         << "Action tracker"
                                                         << "Jo"
                                                         << "Accepted"
                                                         << "Door"
                                                         << "/projects/p-1/actions"
                                                         << "2026-06-01T09:00:00Z";
        // A client status of spaces counts as missing and gives Pending, and a reply without any
        // name is from Client.
        QTest::newRow("response without journal or names: the record's client status")
            << QJsonObject{{"title", "Door"}, {"client_responded_at", "2026-06-01T09:00:00Z"}, {"client_status", " "}}
            << "Action tracker"
            << "Client"
            << "Pending"
            << "Door"
            << "/projects/p-1/actions"
            << "2026-06-01T09:00:00Z";
        // The entry type is trimmed and compared without regard to case, so " Trade " is a trade
        // reply. The Snag category changes both the source label and the route.
        QTest::newRow("trade reply on a snag without names")
            << QJsonObject{{"title", "Skirting"},
                           {"category", "Snag"},
                           {"client_journal",
                            QJsonArray{QJsonObject{
                                {"type", " Trade "}, {"status", "Fixed"}, {"created_at", "2026-06-02T10:00:00Z"}}}}}
            << "Trade snag reply"
            << "Trade"
            << "Fixed"
            << "Skirting"
            << "/projects/p-1/snag-list"
            << "2026-06-02T10:00:00Z";
        // The meta entry is no reply, but it supplies the title from its list type and date, in
        // place of the record's own title. The signature goes before the responder as sender, and
        // a reply without a status reads Pending.
        QTest::newRow("snag list named from its meta entry")
            << QJsonObject{{"title", "Skirting"},
                           {"category", "Snag"},
                           {"client_journal", QJsonArray{QJsonObject{{"type", "snag-meta"},
                                                                     {"list_type", "Internal"},
                                                                     {"list_date", "2025-03-05"}},
                                                         QJsonObject{{"type", "client"},
                                                                     {"signature", "J. Bloggs"},
                                                                     {"responder", "Jo"},
                                                                     {"created_at", "2026-06-02T10:00:00Z"}}}}}
            << "Snag list"
            << "J. Bloggs"
            << "Pending"
            << "Internal snag list - 5 Mar 25"
            << "/projects/p-1/snag-list"
            << "2026-06-02T10:00:00Z";
        // The note is the latest entry, on 9 June, but is not a reply. Among the replies 3 June
        // beats 1 May, and the time "soon" cannot be read and loses to both. The record has no
        // category, so its title is what marks it as an RFI.
        QTest::newRow("newest reply wins; an unreadable time counts as oldest")
            << QJsonObject{{"title", "RFI 12 steel"},
                           {"client_journal",
                            QJsonArray{
                                QJsonObject{
                                    {"type", "client"}, {"status", "Older"}, {"created_at", "2026-05-01T10:00:00Z"}},
                                QJsonObject{{"type", "note"},
                                            {"status", "Not a reply"},
                                            {"created_at", "2026-06-09T10:00:00Z"}},
                                QJsonObject{{"type", "client"}, {"status", "Undated"}, {"created_at", "soon"}},
                                QJsonObject{
                                    {"type", "CLIENT"}, {"status", "Newest"}, {"created_at", "2026-06-03T10:00:00Z"}}}}}
            << "RFI schedule"
            << "Client"
            << "Newest"
            << "RFI 12 steel"
            << "/projects/p-1/actions"
            << "2026-06-03T10:00:00Z";
    }
    // One record gives one submission, however many replies its journal holds.
    void submissionOfARecord() {
        QFETCH(QJsonObject, row);
        const DashboardFeatureProjectRow projectRow = alertRow(alertProject("p-1", "Quay"), {alertRecord(row)});
        const QList<DashboardClientSubmission> items = dashboard::clientSubmissions(projectRow);
        QCOMPARE(items.size(), 1);
        QTEST(items[0].sourceLabel, "source");
        QTEST(items[0].submittedBy, "sender");
        QTEST(items[0].status, "status");
        QTEST(items[0].title, "title");
        QTEST(items[0].route, "route");
        QFETCH(QString, created);
        // Compares points in time and not text, so the way a time is written does not matter.
        QCOMPARE(items[0].createdAt, QDateTime::fromString(created, Qt::ISODate));
        QCOMPARE(items[0].projectName, QString("Quay"));
    }

    // A journal alone is not enough. This one holds just a note, and the record has no client
    // response time either.
    void recordsWithoutAReplyAreNoSubmission() {
        const auto row = alertRow(
            alertProject("p-1", "Quay"),
            {alertRecord({{"title", "Quiet"}, {"client_journal", QJsonArray{QJsonObject{{"type", "note"}}}}})});
        QVERIFY(dashboard::clientSubmissions(row).isEmpty());
    }

    // The records here have no reply and count only through their update time. One of 31 days ago
    // is dropped and one of 29 days ago is kept, so the age limit lies between the two.
    void linkedUpdates_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("status"); // empty: no linked update
        QTest::addColumn<QString>("route");
        QTest::newRow("31 days ago") << QJsonObject{{"title", "Old"}, {"updated_at", isoAt(31)}} << ""
                                     << "";
        QTest::newRow("29 days ago, closed")
            << QJsonObject{{"title", "Done"}, {"status", "Closed"}, {"updated_at", isoAt(29)}} << "Closed"
            << "/projects/p-1/actions";
        // A client sign-off goes before the record's own status, which still says Open.
        QTest::newRow("signed off reads closed") << QJsonObject{{"title", "Signed"},
                                                                {"status", "Open"},
                                                                {"client_status", "Signed off"},
                                                                {"updated_at", isoAt(1)}}
                                                 << "Closed"
                                                 << "/projects/p-1/actions";
        // The snag-list tag is enough for the snag route, even though the category is Defect. No
        // status is given, and that reads Open.
        QTest::newRow("snag by tag") << QJsonObject{{"title", "Tap"},
                                                    {"category", "Defect"},
                                                    {"tags", QJsonArray{"snag-list"}},
                                                    {"updated_at", isoAt(2)}}
                                     << "Open"
                                     << "/projects/p-1/snag-list";
        QTest::newRow("diary by category")
            << QJsonObject{{"title", "Mon"}, {"category", " Daily Site Diary "}, {"updated_at", isoAt(2)}} << "Open"
            << "/projects/p-1/actions";
        // Recent enough, but its category is not one that is followed, so nothing comes out.
        QTest::newRow("site note is not followed")
            << QJsonObject{{"title", "Note"}, {"category", "Site note"}, {"updated_at", isoAt(2)}} << ""
            << "";
    }
    void linkedUpdates() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, status);
        const auto items =
            dashboard::linkedUpdates(alertRow(alertProject("p-1", "Quay"), {alertRecord(row)}), alertNow);
        // An empty status in the data row stands for no item. Checking the count first also keeps
        // items[0] from being read in an empty list.
        QCOMPARE(items.size(), status.isEmpty() ? 0 : 1);
        if (!status.isEmpty()) {
            QCOMPARE(items[0].status, status);
            QTEST(items[0].route, "route");
            QCOMPARE(items[0].submittedBy, QString("Pellorin automation"));
            // The label is the trimmed category, or Action for a record without one.
            QCOMPARE(items[0].sourceLabel, row.value("category").toString("Action").trimmed());
        }
    }

    void programmeRowsWithAnUpdateTime() {
        ProgrammeTask recent;
        recent.taskName = "Roof";
        recent.progressPercentage = 40;
        // An update time three days back lies inside the age limit, so only the missing time of
        // the other task can be what keeps that one out.
        recent.updatedAt = Instant::parse(isoAt(3));
        ProgrammeTask fromDocument; // no update time: never an item
        fromDocument.taskName = "Walls";
        const auto items =
            dashboard::linkedUpdates(alertRow(alertProject("p-1", "Quay"), {}, {recent, fromDocument}), alertNow);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].sourceLabel, QString("Programme"));
        QCOMPARE(items[0].status, QString("40% complete"));
        QCOMPARE(items[0].route, QString("/projects/p-1/programme"));
    }

    // The key joins project, source, title, time and sender. Cutting the time to the minute turns
    // 09:07:42.512 into 09:07:00.000, so two updates within a minute get the same key.
    void groupKeyCutsToTheMinuteFromItsOwnFields() {
        DashboardClientSubmission item{
            "p-1", "Quay", QDateTime(QDate(2026, 3, 5), QTime(9, 7, 42, 512), Qt::UTC), "Jo", "CVR", "Title", "s", "r"};
        QCOMPARE(item.groupKey(), QString("p-1|CVR|Title|2026-03-05T09:07:00.000|Jo"));
        // The same clock reading an hour east of UTC gives the same key. The time is written as
        // its own fields show it; converting to UTC first would have given 08:07.
        item.createdAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7), Qt::OffsetFromUTC, 3600);
        QCOMPARE(item.groupKey(), QString("p-1|CVR|Title|2026-03-05T09:07:00.000|Jo"));
    }

    void assembly_data() {
        QTest::addColumn<int>("records");  // actions updated a minute apart, newest first
        QTest::addColumn<int>("reviewed"); // how many of the newest are already reviewed
        QTest::addColumn<int>("first");    // number of the first shown (1 is the newest)
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing") << 0 << 0 << 0 << 0;
        QTest::newRow("25 give the newest 20") << 25 << 0 << 1 << 20;
        // Reviewed alerts are taken out before the cut to 20. Removing 5 of 25 leaves items 6 to
        // 25, a full list; cutting first would have left only 15.
        QTest::newRow("newest 5 reviewed give 6 to 25") << 25 << 5 << 6 << 20;
        QTest::newRow("fewer than 20") << 7 << 2 << 3 << 5;
    }
    // Asks for the alerts twice: once with nothing reviewed, to learn the keys of the newest ones,
    // and again with those keys marked.
    void assembly() {
        QFETCH(int, records);
        QFETCH(int, reviewed);
        QFETCH(int, first);
        QFETCH(int, shown);
        const Project project = alertProject("p-1", "Quay");
        QList<ProjectActionItem> items;
        for (int n = records; n >= 1; --n) { // oldest first in the list: the order comes from the times
            // Item n was updated n minutes before the fixed clock, so item 1 is the newest.
            items.append(alertRecord({{"title", QString("Item %1").arg(n)}, {"updated_at", isoAt(0, n)}}));
        }
        const DashboardFeatureSummary summary({alertRow(project, items)});
        QSet<QString> reviewedKeys;
        const auto all = dashboard::inboxAlerts(std::nullopt, summary, {project}, {}, alertNow);
        // The first list is itself cut to 20, so a data row can mark at most 20 alerts as
        // reviewed.
        for (int n = 0; n < reviewed; ++n) {
            reviewedKeys.insert(all[n].notification.key);
        }
        const auto alerts = dashboard::inboxAlerts(std::nullopt, summary, {project}, reviewedKeys, alertNow);
        QStringList expected;
        for (int n = first; n < first + shown; ++n) {
            expected.append(QString("Quay · Item %1").arg(n));
        }
        QCOMPARE(alertTitles(alerts), expected);
    }

    // Gives each source a different age, from one day to four, so the expected order shows the
    // merge across sources and not the order in which they were added.
    void everySourceMergedNewestFirstOncePerKey() {
        const Project quay = alertProject("p-1", "Quay");
        const Project mill = alertProject("p-2", "Mill");
        // Two records of one project, same category and title, updated in the same minute: one alert.
        const auto twin = [](const QString &id, const QString &at) {
            return alertRecord({{"id", id}, {"title", "Twin"}, {"updated_at", at}});
        };
        // The second twin is 40 seconds later, at 12:00:40, in the same minute as the first. Their
        // keys are equal and one alert is left.
        const DashboardFeatureSummary features(
            {alertRow(quay, {twin("a", isoAt(1)), twin("b", isoAt(1).replace(":00.000", ":40.000"))})});
        CommercialPortfolioSummary commercial;
        CommercialStatementSummary quaySummary;
        quaySummary.projectId = "p-1";
        quaySummary.projectName = "Quay";
        quaySummary.clientSubmissions = {{"Valuation 3", "Approved", "Client QS", alertNow.addDays(-2)}};
        // No forecast cost is set here, so the status reads Updated. The Mill summary has 1234.5
        // and shows it as £1,234.50.
        quaySummary.cvrUpdatedAt = alertNow.addDays(-3);
        CommercialStatementSummary millSummary;
        millSummary.projectId = "p-2";
        millSummary.projectName = "Mill";
        millSummary.cvrUpdatedAt = alertNow.addDays(-4);
        millSummary.cvrForecastCost = 1234.5;
        CommercialStatementSummary goneSummary; // not among the projects: dropped
        goneSummary.projectId = "p-9";
        goneSummary.projectName = "Gone";
        // At one day old it would stand near the top of the list if it were not dropped, so its
        // absence cannot be due to its age.
        goneSummary.cvrUpdatedAt = alertNow.addDays(-1);
        commercial.summaries = {quaySummary, millSummary, goneSummary};

        const auto alerts = dashboard::inboxAlerts(commercial, features, {quay, mill}, {}, alertNow);
        QStringList lines;
        for (const DashboardInboxAlert &alert : alerts) {
            lines.append(alert.notification.title + " / " + alert.notification.message + " / " +
                         alert.notification.sourceLabel + " / " + alert.route);
            QVERIFY(alert.notification.unread);
        }
        QCOMPARE(lines,
                 QStringList({
                     "Quay · Twin / Pellorin automation · Open / Action / /projects/p-1/actions",
                     "Quay · Valuation 3 / Client QS · Approved / Commercial review / /projects/p-1/commercial",
                     "Quay · Commercial forecast updated / Pellorin automation · Updated / CVR / /projects/p-1/cvr",
                     "Mill · Commercial forecast updated / Pellorin automation · Forecast cost £1,234.50 / CVR / "
                     "/projects/p-2/cvr",
                 }));
        // Without either summary, as before any data has loaded, the list is empty and the call
        // does not fail.
        QVERIFY(dashboard::inboxAlerts(std::nullopt, std::nullopt, {quay}, {}, alertNow).isEmpty());
    }

    void reviewedKeyStore() {
        // The scope becomes part of a settings key. It is trimmed, and each run of other
        // characters turns into one underscore.
        QCOMPARE(dashboard::reviewedSubmissionStorageKey(" ws 1/user 7 "),
                 QString("pellorin.dashboard.reviewed_client_submissions.v1.ws_1_user_7"));
        // Letters, digits, hyphen, dot and underscore stay. The slashes, the accented letter and
        // the space form one run and give a single underscore.
        QCOMPARE(dashboard::reviewedSubmissionStorageKey("w-1.u_2//é x"),
                 QString("pellorin.dashboard.reviewed_client_submissions.v1.w-1.u_2_x"));

        const QString legacy = "pellorin.dashboard.reviewed_client_submissions";
        const QString scoped = dashboard::reviewedSubmissionStorageKey("w1/u1");
        async::waitForTask(writeAppSetting(legacy, R"(["old-b","old-a"])"));
        // Nothing is stored for the scope yet, so the older list is read. The result is a set, and
        // the order in the stored text does not matter.
        QCOMPARE(dashboard::reviewedClientSubmissionKeys("w1/u1"), QSet<QString>({"old-a", "old-b"}));
        // The first mark copies the older list into the scope; from then on the scope alone counts.
        dashboard::markClientSubmissionReviewed("w1/u1", "new");
        // The stored list is sorted: old-b came first in the older text and comes last here. The
        // setting is read straight after the mark without waiting, so a mark must be visible at
        // once.
        QCOMPARE(readAppSetting(scoped), std::optional<QString>(R"(["new","old-a","old-b"])"));
        // Changes the older list afterwards. If it were still read, "other" would appear in the
        // next result.
        async::waitForTask(writeAppSetting(legacy, R"(["other"])"));
        QCOMPARE(dashboard::reviewedClientSubmissionKeys("w1/u1"), QSet<QString>({"new", "old-a", "old-b"}));
        // Marking writes to the scope and leaves the older list as it was.
        QCOMPARE(readAppSetting(legacy), std::optional<QString>(R"(["other"])"));
    }

    void unreadableReviewedTextReadsAsNone_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << "  ";
        QTest::newRow("not JSON") << "[oops";
        // This is valid JSON but not a list, so it is treated like text that cannot be parsed.
        QTest::newRow("an object") << R"({"a":1})";
    }
    void unreadableReviewedTextReadsAsNone() {
        QFETCH(QString, text);
        async::waitForTask(writeAppSetting(dashboard::reviewedSubmissionStorageKey("s"), text));
        // A readable older list is stored as well. The empty result shows that a value in the
        // scope, even an unreadable one, stops the older list from being used.
        async::waitForTask(writeAppSetting("pellorin.dashboard.reviewed_client_submissions", R"(["legacy"])"));
        QVERIFY(dashboard::reviewedClientSubmissionKeys("s").isEmpty());
    }

    // Counts how often the memo works the alerts out. Each step changes one input, so a count that
    // does not move, or moves too early, points to the input concerned.
    void memoWorksOutAgainOnlyForNewData() {
        const Project project = alertProject("p-1", "Quay");
        const QList<Project> projects{project};
        const std::optional<DashboardFeatureSummary> features =
            DashboardFeatureSummary({alertRow(project, {alertRecord({{"title", "A"}, {"updated_at", isoAt(1)}}),
                                                        alertRecord({{"title", "B"}, {"updated_at", isoAt(2)}})})});
        const std::optional<CommercialPortfolioSummary> commercial = CommercialPortfolioSummary{};
        DashboardInboxAlertsMemo memo;
        const auto first = memo.alerts(commercial, features, projects, "w/u", alertNow);
        QCOMPARE(alertTitles(first), QStringList({"Quay · A", "Quay · B"}));
        // A rebuild with the same data, copies of it and a later second of the same minute.
        const std::optional<DashboardFeatureSummary> copy = features;
        // The clock moves from 12:00:00 to 12:00:30, still in the same minute, so the earlier
        // result is handed back.
        QCOMPARE(memo.alerts(commercial, copy, QList<Project>(projects), "w/u", alertNow.addSecs(30)), first);
        QCOMPARE(memo.computations(), 1);
        // A reviewed key, another scope, new data and a later minute each work it out again.
        dashboard::markClientSubmissionReviewed("w/u", first[0].notification.key);
        QCOMPARE(alertTitles(memo.alerts(commercial, features, projects, "w/u", alertNow)), QStringList({"Quay · B"}));
        QCOMPARE(memo.computations(), 2);
        // Nothing has been reviewed in this scope, so both alerts are back.
        QCOMPARE(memo.alerts(commercial, features, projects, "w/v", alertNow).size(), 2);
        QCOMPARE(memo.computations(), 3);
        const std::optional<DashboardFeatureSummary> empty = DashboardFeatureSummary();
        QCOMPARE(memo.alerts(commercial, empty, projects, "w/v", alertNow).size(), 0);
        QCOMPARE(memo.computations(), 4);
        // Sixty seconds later is 12:01, a new minute. The result would again be empty, so only the
        // count can show that it was worked out anew.
        memo.alerts(commercial, empty, projects, "w/v", alertNow.addSecs(60));
        QCOMPARE(memo.computations(), 5);
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestInboxAlerts)
#include "test_inbox_alerts.moc"
