// The owner portal's backend against the test backend: who reads the summary's tables, and the
// three procedures' refusals and figures. Figures are checked inside a transaction that is rolled
// back, so the rows other tests write at the same time neither disturb them nor are disturbed.

#include "backend_http.h"

#include "cluster.h"
#include "pg.h"

#include "test_registry.h"

#include <QJsonDocument>
#include <QtTest>

using namespace pellorin::testing;

namespace {

// The procedures asked this way return one JSON value, found in the first column of the first row.
// Text that is not JSON gives an empty object, whose figures read as 0 and so miss the values
// expected.
QJsonObject jsonOf(const localbase::PgResult &result) { return QJsonDocument::fromJson(result.value(0, 0)).object(); }

// A database session that speaks as one signed-in user inside its own transaction.
class AsUser {
public:
    // With `repeatable` the transaction keeps one snapshot, so two readings can be compared
    // without other sessions' commits showing between them.
    AsUser(const QString &userId, bool repeatable = false)
        : m_db(localbase::Cluster(TestBackend::dataDir()).conninfo("postgres")) {
        m_db.exec(repeatable ? "begin isolation level repeatable read" : "begin");
        // The claims name the user the procedures see as the caller. The last argument, true, ties
        // the setting to the current transaction, so it must follow `begin` and ends with the
        // rollback.
        m_db.exec(
            "select set_config('request.jwt.claims', $1, true)",
            {QJsonDocument(QJsonObject{{"sub", userId}, {"role", "authenticated"}}).toJson(QJsonDocument::Compact)});
    }
    // Runs before the connection member is destroyed, and also when a failed check leaves the test
    // early, so seeded rows are not committed.
    ~AsUser() { m_db.exec("rollback"); }
    bool ok() const { return m_db.ok(); }
    // As the owner (seeding rows).
    localbase::PgResult seed(const QByteArray &sql, const localbase::PgParams &params = {}) {
        return m_db.exec(sql, params);
    }
    // As the user.
    localbase::PgResult ask(const QByteArray &sql, const localbase::PgParams &params = {}) {
        // The connection belongs to the owner, who would pass by grants that a signed-in user is
        // held to, so the role is switched for this one statement. If that statement fails,
        // PostgreSQL refuses further ones in the transaction until it is rolled back.
        m_db.exec("set local role authenticated");
        localbase::PgResult result = m_db.exec(sql, params);
        // Back to the owner, so that a later seed() may write again; the result was taken before
        // the switch.
        m_db.exec("reset role");
        return result;
    }

private:
    localbase::PgConnection m_db;
};

} // namespace

class TestAdminBackendLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    // Three callers: the administrators of two separate companies, and a platform administrator.
    // The two companies are what lets a test tell "my rows" from "everyone's".
    QByteArray admin, outsider, platform;
    QString adminId, outsiderId, platformId, workspaceId, outsiderWorkspaceId;

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        std::tie(admin, adminId) =
            b.signUp(uniqueEmail("portal.admin"), {{"full_name", "Ann Admin"}, {"business_name", "Portal Build"}});
        std::tie(outsider, outsiderId) =
            b.signUp(uniqueEmail("portal.other"), {{"full_name", "Otto"}, {"business_name", "Other Portal Co"}});
        // Signed up without a business name, as this account stands for platform staff; its rights
        // come from the platform_admins row added below.
        std::tie(platform, platformId) = b.signUp(uniqueEmail("portal.staff"), {});
        QVERIFY(!admin.isEmpty() && !outsider.isEmpty() && !platform.isEmpty());
        QCOMPARE(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", platformId}}, b.serviceKey).status,
                 201);
        // Without these ids the ownership checks would compare with an empty string, so setup
        // stops here if either is missing.
        workspaceId = b.workspaceOf(admin);
        outsiderWorkspaceId = b.workspaceOf(outsider);
        QVERIFY(!workspaceId.isEmpty() && !outsiderWorkspaceId.isEmpty());
    }

    // A platform administrator reads every table of the summary, its own administrators included; a
    // company administrator reads only their own company's rows and no administrator at all.
    void summaryTables_data() {
        QTest::addColumn<QString>("table");
        QTest::newRow("workspaces") << "workspaces";
        QTest::newRow("workspace_members") << "workspace_members";
        QTest::newRow("projects") << "projects";
        QTest::newRow("workspace_invitations") << "workspace_invitations";
        QTest::newRow("platform_admins") << "platform_admins";
        QTest::newRow("account_deletion_requests") << "account_deletion_requests";
    }
    void summaryTables() {
        QFETCH(QString, table);
        // As the summary reads them: a project's commercial columns are not among what it reads.
        const QString columns = table == QLatin1String("projects") ? "id,workspace_id,created_at" : "*";
        const Reply asPlatform = b.get("/rest/v1/" + table + "?select=" + columns, platform);
        QCOMPARE(asPlatform.status, 200);
        const Reply asAdmin = b.get("/rest/v1/" + table + "?select=" + columns, admin);
        QCOMPARE(asAdmin.status, 200);
        // Who sees this table does not depend on a company, so it is checked apart. The company
        // administrator is not refused but gets status 200 with no rows.
        if (table == QLatin1String("platform_admins")) {
            QVERIFY(asPlatform.body.contains(platformId.toUtf8()));
            QCOMPARE(asAdmin.rows().size(), 0);
            return;
        }
        // A company's own row carries its id as `id`; the other tables refer to it as
        // `workspace_id`.
        const QString column =
            table == QLatin1String("workspaces") ? QStringLiteral("id") : QStringLiteral("workspace_id");
        // The list is named in the loop's head so that it lives as long as the loop; being const,
        // it is walked without making a copy of its data.
        for (const auto list = asAdmin.rows(); const QJsonValue &row : list) {
            const QString owner = row.toObject().value(column).toString();
            // A row that names no workspace passes, since it shows nothing of another company.
            QVERIFY2(owner.isEmpty() || owner == workspaceId, qPrintable(table + " shows " + owner));
        }
        // Signing up gave both companies rows in these two tables. The others may be empty, so
        // nothing is demanded of their content.
        if (table == QLatin1String("workspaces") || table == QLatin1String("workspace_members")) {
            QVERIFY(asPlatform.body.contains(outsiderWorkspaceId.toUtf8()));
            QVERIFY(asPlatform.body.contains(workspaceId.toUtf8()));
        }
    }

    // Nobody writes the administrators from a client.
    void administratorsAreGrantedOnTheServerOnly() {
        // Being a platform administrator does not include the right to appoint another one; that
        // takes the service key, as in initTestCase.
        QVERIFY(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", adminId}}, platform).status >= 400);
        QVERIFY(b.send("POST", "/rest/v1/platform_admins", QJsonObject{{"user_id", adminId}}, admin).status >= 400);
        // The raw page views are closed even to the platform administrator, who gets the figures
        // through the summary procedure.
        QVERIFY(b.get("/rest/v1/website_page_views?select=id", platform).status >= 400);
    }

    void proceduresRefuseOthers_data() {
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<QJsonObject>("args");
        QTest::addColumn<bool>("anonymous");
        // Each procedure is tried by both kinds of caller, which makes 2 x 3 = 6 rows.
        for (const bool anonymous : {false, true}) {
            const char *who = anonymous ? "anonymous" : "company administrator";
            QTest::addRow("analytics, %s", who) << "get_website_analytics_summary" << QJsonObject() << anonymous;
            QTest::addRow("usage, %s", who) << "admin_subscriber_usage" << QJsonObject{{"p_days", 30}} << anonymous;
            QTest::addRow("storage, %s", who) << "admin_storage_usage" << QJsonObject() << anonymous;
        }
    }
    void proceduresRefuseOthers() {
        QFETCH(QString, procedure);
        QFETCH(QJsonObject, args);
        QFETCH(bool, anonymous);
        // An empty token sends the call without a signed-in user.
        const Reply r = b.rpc(procedure, args, anonymous ? QByteArray() : admin);
        // The status depends on the caller, 401 for one not signed in and 403 for one who lacks
        // the right, while the database code below is the same for both.
        QVERIFY2(r.status == 401 || r.status == 403, r.body.constData());
        // PostgreSQL's code for insufficient privilege, which shows that the call was refused for
        // want of rights and not for a bad argument.
        QCOMPARE(r.code(), QStringLiteral("42501"));
    }

    void usagePeriods_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("status");
        QTest::newRow("30") << 30 << 200;
        QTest::newRow("90") << 90 << 200;
        QTest::newRow("365") << 365 << 200;
        // A short period and zero are both refused with an error, not rounded to a period on
        // offer.
        QTest::newRow("7") << 7 << 400;
        QTest::newRow("0") << 0 << 400;
    }
    void usagePeriods() {
        QFETCH(int, days);
        QFETCH(int, status);
        const Reply r = b.rpc("admin_subscriber_usage", {{"p_days", days}}, platform);
        QCOMPARE(r.status, status);
        if (status != 200) {
            // PostgreSQL's code for an invalid parameter value: this caller has the right to ask,
            // so the number of days is what was refused.
            QCOMPARE(r.code(), QStringLiteral("22023"));
        }
    }

    // Today, 7 and 30 days by London's calendar, distinct visitors and sessions, and 14 days oldest
    // first with the empty ones included.
    void analyticsOverSeededViews() {
        AsUser db(platformId);
        QVERIFY(db.ok());
        // The figures cover the whole site, so exact counts need an empty table. The rollback
        // brings the deleted rows back.
        db.seed("delete from public.website_page_views");
        // Each view is placed at noon in London, counted back from London's today, so neither
        // midnight nor a clock change can move it to a neighbouring day. Empty strings become null
        // through nullif.
        const QByteArray insert = R"(
            insert into public.website_page_views (occurred_at, path, page_title, referrer_host, device_type, visitor_id, session_id)
            select ((now() at time zone 'Europe/London')::date - $1::int + time '12:00') at time zone 'Europe/London',
                   $2, nullif($3, ''), nullif($4, ''), 'desktop', $5, $6)";
        // The ages sit on the edges of the periods: 0, 0, 3 and 6 days make 4 views in 7 days, 7
        // and 29 bring the 30 days to 6, and 30 falls outside, so it counts in the total of 7
        // alone. Without it there are visitors v1 to v4 and sessions s1 to s5.
        const QList<localbase::PgParams> views{{"0", "/", "Home", "", "v1", "s1"},
                                               {"0", "/pricing", "Pricing", "news.example", "v1", "s1"},
                                               {"3", "/", "Home", "news.example", "v2", "s2"},
                                               {"6", "/about", "", "", "v2", "s3"},
                                               {"7", "/", "Home", "", "v3", "s4"},
                                               {"29", "/", "Home", "", "v4", "s5"},
                                               {"30", "/", "Home", "", "v5", "s6"}};
        for (const localbase::PgParams &view : views) {
            db.seed(insert, view);
        }
        const QJsonObject summary = jsonOf(db.ask("select public.get_website_analytics_summary()"));
        QCOMPARE(summary.value("views_today").toInt(), 2);
        QCOMPARE(summary.value("views_7d").toInt(), 4);
        QCOMPARE(summary.value("views_30d").toInt(), 6);
        QCOMPARE(summary.value("unique_visitors_30d").toInt(), 4);
        QCOMPARE(summary.value("sessions_30d").toInt(), 5);
        QCOMPARE(summary.value("total_page_views").toInt(), 7);
        const QJsonArray days = summary.value("daily_views").toArray();
        QCOMPARE(days.size(), 14);
        QCOMPARE(days.last().toObject().value("views").toInt(), 2);
        // Today is index 13, so n days ago is 13 - n: one view three days ago, and yesterday
        // present with 0.
        QCOMPARE(days[13 - 3].toObject().value("views").toInt(), 1);
        QCOMPARE(days[13 - 1].toObject().value("views").toInt(), 0);
        // Compared as text, which follows the calendar for dates written year first.
        QVERIFY(days.first().toObject().value("day").toString() < days.last().toObject().value("day").toString());
        const QJsonArray pages = summary.value("top_pages").toArray();
        QCOMPARE(pages.first().toObject().value("path").toString(), QStringLiteral("/"));
        // The home page was seen 0, 3, 7 and 29 days ago; the view 30 days old would make it 5.
        QCOMPARE(pages.first().toObject().value("views").toInt(), 4);
        const QJsonArray sources = summary.value("top_sources").toArray();
        QCOMPARE(sources.first().toObject().value("views").toInt(), 4); // direct visits, no source
        QVERIFY(sources.first().toObject().value("source").isNull());
        const QJsonArray recent = summary.value("recent_views").toArray();
        // The recent list is not limited to 30 days: all seven views are in it, with the oldest,
        // of the home page, at the end.
        QCOMPARE(recent.size(), 7);
        QCOMPARE(recent.last().toObject().value("path").toString(), QStringLiteral("/"));
    }

    // Two members' desktop and mobile days; the 30-day period takes today and the 29 days before.
    void usageCounts() {
        AsUser db(platformId);
        QVERIFY(db.ok());
        // Usage days are counted in UTC, unlike the page views, which go by London's calendar.
        const QByteArray insert = R"(
            insert into public.subscriber_usage_days (workspace_id, user_id, usage_date, device_group)
            values ($1, $2, (now() at time zone 'utc')::date - $3::int, $4))";
        // For 30 days, desktop has the distinct days 0, 1 and 29, so 3 active days, and 4 member
        // days because two users share day 1. The row 30 days back is just outside.
        const QList<localbase::PgParams> days{{workspaceId.toUtf8(), adminId.toUtf8(), "0", "desktop"},
                                              {workspaceId.toUtf8(), adminId.toUtf8(), "1", "desktop"},
                                              {workspaceId.toUtf8(), outsiderId.toUtf8(), "1", "desktop"},
                                              {workspaceId.toUtf8(), outsiderId.toUtf8(), "29", "desktop"},
                                              {workspaceId.toUtf8(), outsiderId.toUtf8(), "30", "desktop"},
                                              {workspaceId.toUtf8(), adminId.toUtf8(), "2", "mobile_tablet"}};
        for (const localbase::PgParams &day : days) {
            // A row for the same workspace, user, day and device may exist already; removing it
            // first keeps the insert from clashing with it or counting twice.
            db.seed("delete from public.subscriber_usage_days where workspace_id = $1 and user_id = $2 "
                    "and usage_date = (now() at time zone 'utc')::date - $3::int and device_group = $4",
                    day);
            db.seed(insert, day);
        }
        // The last column is today as the database sees it in UTC, so last_used_on is checked
        // without this machine's clock. Ordering by device group puts desktop in row 0 and
        // mobile_tablet in row 1.
        const QByteArray read = "select device_group, active_days, active_members, member_days, last_used_on, "
                                "to_char((now() at time zone 'utc')::date, 'YYYY-MM-DD') "
                                "from public.admin_subscriber_usage($1) where workspace_id = $2 order by device_group";
        const localbase::PgResult month = db.ask(read, {"30", workspaceId.toUtf8()});
        QCOMPARE(month.rows(), 2);
        QCOMPARE(month.text(0, 0), QStringLiteral("desktop"));
        QCOMPARE(month.text(0, 1), QStringLiteral("3"));
        QCOMPARE(month.text(0, 2), QStringLiteral("2"));
        QCOMPARE(month.text(0, 3), QStringLiteral("4"));
        QCOMPARE(month.text(0, 4), month.text(0, 5));
        QCOMPARE(month.text(1, 0), QStringLiteral("mobile_tablet"));
        QCOMPARE(month.text(1, 1), QStringLiteral("1"));
        // The longer period takes in the day 30 days back as well: active days go from 3 to 4 and
        // member days from 4 to 5.
        const localbase::PgResult quarter = db.ask(read, {"90", workspaceId.toUtf8()});
        QCOMPARE(quarter.text(0, 1), QStringLiteral("4"));
        QCOMPARE(quarter.text(0, 3), QStringLiteral("5"));
    }

    // The gateway takes the day's reading as it starts, before anyone asks for the figures.
    void theGatewayTakesTheDaysReading() {
        AsUser db(platformId);
        QVERIFY(db.ok());
        // Just a count, made as the owner. The procedure is not called here, and storageTotals
        // rolls its own work back, so the reading found is not from that test.
        const localbase::PgResult readings = db.seed("select count(*) from public.platform_storage_readings "
                                                     "where reading_date = (now() at time zone 'Europe/London')::date");
        QCOMPARE(readings.text(0, 0), QStringLiteral("1"));
    }

    // Totals over every object, one without a recorded size, and one reading a day however often
    // the figures are asked for.
    void storageTotals() {
        // One snapshot for both calls, so an upload by another test cannot enter the differences,
        // while this transaction's own inserts still show.
        AsUser db(platformId, true);
        QVERIFY(db.ok());
        const QJsonObject before = jsonOf(db.ask("select public.admin_storage_usage()"));
        // A random part in the name keeps the bucket from colliding with one that another run is
        // adding.
        const QByteArray bucket = "portal-live-" + QUuid::createUuid().toString(QUuid::Id128).left(8).toUtf8();
        db.seed("insert into storage.buckets (id, name) values ($1, $1)", {bucket});
        // One object of 1000 bytes and one whose metadata has no size: the second must raise the
        // object count and the unknown sizes but add nothing to the bytes.
        db.seed("insert into storage.objects (bucket_id, name, metadata) values ($1, 'a.pdf', '{\"size\": 1000}'), "
                "($1, 'b.pdf', '{}')",
                {bucket});
        const QJsonObject after = jsonOf(db.ask("select public.admin_storage_usage()"));
        // The storage holds other objects too, so the growth is checked and not the totals.
        // toInteger reads 64 bits, where toInt would give 0 for a total beyond the int range.
        QCOMPARE(after.value("stored_bytes").toInteger() - before.value("stored_bytes").toInteger(), 1000);
        QCOMPARE(after.value("objects").toInteger() - before.value("objects").toInteger(), 2);
        QCOMPARE(after.value("unknown_sizes").toInteger() - before.value("unknown_sizes").toInteger(), 1);
        // 100 x 1024 x 1024 x 1024 bytes, too large for a 32-bit integer.
        QCOMPARE(after.value("quota_bytes").toInteger(), 107374182400LL);
        QVERIFY(!after.value("as_of").toString().isEmpty());
        const QJsonArray months = after.value("months").toArray();
        QCOMPARE(months.size(), 12);
        // Newest month first, so index 0 is the current month, where the objects just inserted
        // must appear.
        QVERIFY(months[0].toObject().value("month").toString() > months[1].toObject().value("month").toString());
        QCOMPARE(months[0].toObject().value("retained_upload_bytes").toInteger() -
                     before.value("months").toArray()[0].toObject().value("retained_upload_bytes").toInteger(),
                 1000);
        QVERIFY(months[0].toObject().value("sampled_days").toInt() >= 1);
        QVERIFY(!months[0].toObject().value("average_bytes").isNull());
        // The figures were asked for twice above, and the count made in the same transaction would
        // show a second reading if either call had added one.
        const localbase::PgResult readings = db.seed("select count(*) from public.platform_storage_readings "
                                                     "where reading_date = (now() at time zone 'Europe/London')::date");
        QCOMPARE(readings.text(0, 0), QStringLiteral("1"));
    }
};

PELLORIN_TEST_MAIN(TestAdminBackendLive)
#include "test_admin_backend_live.moc"
