/*
 * Drives a running backend over HTTP and WebSocket and checks its REST, auth, storage, realtime
 * and function endpoints against a small fixed data set. The set is seeded once, before the first
 * test, and the tests then run in declaration order against the same database. Those that add
 * projects or tasks delete them again, because later tests compare exact ids and row counts.
 * Table-driven tests get their cases from the matching _data slot, and a role name in each case
 * selects the token to send. Two tests leave the shared server aside: one calls a gateway object
 * in this process, the other starts and stops its own server processes on a temporary folder.
 */
#include "functions.h"
#include "jwt.h"
#include "test_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "test_registry.h"

namespace {

// Owners in the seed rows and subjects of the member tokens. A owns projects 1 and 2, B owns 3 and
// 4, so each has one public and one private project.
const QString userA = QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a");
const QString userB = QStringLiteral("bbbbbbbb-0000-4000-8000-00000000000b");
// A name with a quote, a semicolon and a space, stored as project 4. It shows that such characters
// survive seeding, quoted filter values and embedded output as plain data.
const QString obrien = QStringLiteral("O'Brien; drop");

// The listed characters stay literal because the query syntax itself uses them; the rest is
// escaped as usual. For example "id,name;drop table" becomes "id,name%3Bdrop%20table". Since & and
// = are left alone, a caller has to split a query into its parts before encoding.
QString enc(const QString &s) { return QString::fromUtf8(QUrl::toPercentEncoding(s, "=&(),.*:!>-{}")); }

// Keeps the order of the rows, so comparing the result also checks sorting. A row with no integer
// id comes out as 0, which matches none of the expected lists.
QList<qint64> ids(const QJsonArray &a) {
    QList<qint64> out;
    for (const auto &v : a) out.append(v.toObject().value("id").toInteger());
    return out;
}

} // namespace

// The shared client holds the server address, the keys and the data folder, and its calls carry a
// token per request, so one test can act as several callers. Qt runs the private slots in the
// order they are declared, and the expected counts depend on that.
class LocalbaseTest : public QObject {
    Q_OBJECT
    TestClient c;

    // Maps the role column of the data tables to a token. An empty result stands for a caller who
    // is not signed in. A name other than "anon", "service" and "A" yields member B's token, so a
    // misspelt role would run as B.
    QByteArray tokenFor(const QString &who) {
        if (who == "anon") return {};
        if (who == "service") return c.serviceKey;
        return c.userToken(who == "A" ? userA : userB);
    }

    // Resets both tables to the rows that the expected values below are worked out from. It uses
    // the service key, which row-level security does not restrict, so rows of both owners can be
    // removed and written. A failed check here leaves only this helper, but the failure is still
    // recorded against the running slot.
    void seed() {
        const QByteArray svc = c.serviceKey;
        // Tasks go first because they refer to projects, and the inserts below run the other way
        // round for the same reason. The id=gt.0 filter matches every positive id, so rows left by
        // an earlier run go too.
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_tasks?id=gt.0", {}, svc).status, 204);
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_projects?id=gt.0", {}, svc).status, 204);
        // Budgets are 100, null, 300 and 50. The null, the empty tag list and the empty meta
        // object are there to test how filters and ordering treat missing values. The
        // three-argument arg() fills the markers in one pass, so the inserted text is not searched
        // for further markers.
        const QByteArray projects = QString::fromUtf8(R"([
          {"id":1,"name":"Alpha","owner_id":"%1","is_public":true,"budget":100,"tags":["red","blue"],"meta":{"stage":"tender","site":{"city":"Leeds"}}},
          {"id":2,"name":"Beta","owner_id":"%1","is_public":false,"budget":null,"tags":["blue"],"meta":{"stage":"live"}},
          {"id":3,"name":"Gamma","owner_id":"%2","is_public":false,"budget":300,"tags":[],"meta":{}},
          {"id":4,"name":"%3","owner_id":"%2","is_public":true,"budget":50,"tags":["green"],"meta":{"stage":"live"}}
        ])").arg(userA, userB, obrien).toUtf8();
        QCOMPARE(c.send("POST", "/rest/v1/lb_projects", projects, svc).status, 201);
        // Tasks have two links to projects, project_id and reviewer_project_id, which is what
        // makes an embedding without a hint ambiguous. The done column holds true, false and null,
        // and task 13 has no priority, so comparisons can be checked against nulls.
        const QByteArray tasks = R"([
          {"id":10,"project_id":1,"reviewer_project_id":3,"title":"Dig","done":true,"priority":1},
          {"id":11,"project_id":1,"reviewer_project_id":null,"title":"Pour","done":false,"priority":3},
          {"id":12,"project_id":2,"reviewer_project_id":null,"title":"Frame","done":null,"priority":2},
          {"id":13,"project_id":3,"reviewer_project_id":null,"title":"Roof","done":false,"priority":null},
          {"id":14,"project_id":4,"reviewer_project_id":1,"title":"Tile","done":true,"priority":5}
        ])";
        QCOMPARE(c.send("POST", "/rest/v1/lb_tasks", tasks, svc).status, 201);
    }

private Q_SLOTS:
    // If a check fails here, Qt Test runs none of the test functions, so they do not report
    // follow-on errors for a server that is down or tables that were not filled.
    void initTestCase() {
        QVERIFY2(!c.url.isEmpty(), "the test backend is not running");
        QVERIFY(!c.secret.isEmpty());
        seed();
    }

    // Each row gives a caller, a raw query and the project ids expected in ascending order. The
    // queries are written unencoded for legibility; the test encodes them.
    void filters_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        using L = QList<qint64>;
        QTest::newRow("eq") << "service" << "name=eq.Alpha" << L{1};
        QTest::newRow("neq") << "service" << "name=neq.Alpha" << L{2, 3, 4};
        // Project 2 has a null budget and is missing from all four budget comparisons, since
        // comparing null with a number is not true in SQL.
        QTest::newRow("gt") << "service" << "budget=gt.100" << L{3};
        QTest::newRow("gte") << "service" << "budget=gte.100" << L{1, 3};
        QTest::newRow("lt") << "service" << "budget=lt.100" << L{4};
        QTest::newRow("lte") << "service" << "budget=lte.100" << L{1, 4};
        // The asterisk is the wildcard in like patterns, which spares the query a percent sign.
        // The match is case sensitive here, while ilike in the next row finds "Alpha" through
        // "ALP*".
        QTest::newRow("like") << "service" << "name=like.*eta" << L{2};
        QTest::newRow("ilike") << "service" << "name=ilike.ALP*" << L{1};
        QTest::newRow("is null") << "service" << "budget=is.null" << L{2};
        QTest::newRow("not is null") << "service" << "budget=not.is.null" << L{1, 3, 4};
        QTest::newRow("is true") << "service" << "is_public=is.true" << L{1, 4};
        QTest::newRow("in") << "service" << "id=in.(1,3)" << L{1, 3};
        // The double quotes keep the value together inside the list, where a comma or parenthesis
        // would otherwise have a meaning of its own.
        QTest::newRow("in quoted") << "service" << "name=in.(\"O'Brien; drop\",Beta)" << L{2, 4};
        QTest::newRow("not in") << "service" << "id=not.in.(1,3)" << L{2, 4};
        // cs means the column contains the given tags, cd that the column is contained in them,
        // and ov that the two share a tag. Project 3 with its empty list is matched by cd, because
        // an empty set is contained in any set.
        QTest::newRow("cs array") << "service" << "tags=cs.{blue}" << L{1, 2};
        QTest::newRow("cd array") << "service" << "tags=cd.{blue,red}" << L{1, 2, 3};
        QTest::newRow("ov array") << "service" << "tags=ov.{green,red}" << L{1, 4};
        QTest::newRow("cs json") << "service" << "meta=cs.{\"stage\":\"tender\"}" << L{1};
        // The ->> arrow compares the value as text. Projects without the key yield null and drop
        // out, so project 3 with its empty meta is not returned.
        QTest::newRow("json text path") << "service" << "meta->>stage=eq.live" << L{2, 4};
        QTest::newRow("json nested path") << "service" << "meta->site->>city=eq.Leeds" << L{1};
        // Separate parameters are joined with AND: "not Alpha" leaves 2, 3 and 4, and the budget
        // condition then removes 2.
        QTest::newRow("two filters") << "service" << "name=not.eq.Alpha&budget=not.is.null" << L{3, 4};
        QTest::newRow("or") << "service" << "or=(budget.gt.200,name.eq.Beta)" << L{2, 3};
        // The inner group needs both conditions: project 1 is public but its budget of 100 is not
        // below 80, so only 4 passes, and id.eq.3 adds 3.
        QTest::newRow("or with and") << "service" << "or=(and(is_public.is.true,budget.lt.80),id.eq.3)" << L{3, 4};
        QTest::newRow("not or") << "service" << "not.or=(id.eq.1,id.eq.2)" << L{3, 4};
        QTest::newRow("and with or") << "service" << "and=(id.gt.1,or(name.eq.Beta,name.eq.Gamma))" << L{2, 3};
        QTest::newRow("or quoted value") << "service" << "or=(name.eq.\"O'Brien; drop\",id.eq.1)" << L{1, 4};
        // This and the next row must match nothing while still answering 200: the whole text after
        // eq. is compared with the name. If part of it were run as SQL, the first would return
        // rows and the second would empty the table for the tests that follow.
        QTest::newRow("quote injection is data") << "service" << "name=eq.x' or '1'='1" << L{};
        QTest::newRow("statement injection is data") << "service" << "name=eq.Alpha;delete from lb_projects--" << L{};
        // An empty query adds no filter, so the last four rows show purely what row-level security
        // lets each caller read: public rows for anon, public and own rows for a member, all rows
        // for the service key.
        QTest::newRow("anon sees public rows") << "anon" << "" << L{1, 4};
        QTest::newRow("owner A sees own and public") << "A" << "" << L{1, 2, 4};
        QTest::newRow("owner B sees own and public") << "B" << "" << L{1, 3, 4};
        QTest::newRow("service bypasses RLS") << "service" << "" << L{1, 2, 3, 4};
    }
    void filters() {
        QFETCH(QString, who);
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        // The fixed order=id makes the list comparison deterministic, because SQL promises no row
        // order without it.
        QString path = "/rest/v1/lb_projects?select=id&order=id";
        // SkipEmptyParts lets the empty query pass through without adding a stray "&=" to the
        // path.
        for (const QString &part : query.split('&', Qt::SkipEmptyParts)) {
            // Only the first = separates key from value. In "name=eq.x' or '1'='1" the later ones
            // stay in the value, so the filter reaches the server complete.
            const auto eq = part.indexOf('=');
            path += "&" + enc(part.left(eq)) + "=" + enc(part.mid(eq + 1));
        }
        const Reply r = c.get(path, tokenFor(who));
        // Shows the response body when the status is wrong, which carries the server's own error
        // message and saves a second run to find the cause.
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(ids(r.array()), expected);
    }

    // Covers nested selects, aliases, JSON paths and ordering. The expected text is compared as
    // parsed JSON, so key order and spacing are irrelevant, but the order of array elements
    // counts.
    void embedding_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("expected");
        // The name after the exclamation mark picks one of the two foreign keys between the
        // tables. The lb_tasks.order parameter sorts the embedded list and not the parents, hence
        // "Pour" before "Dig".
        QTest::newRow("one-to-many with hint and order")
            << "service" << "lb_projects?select=id,lb_tasks!lb_tasks_project_id_fkey(title)&id=eq.1&lb_tasks.order=title.desc"
            << QByteArray(R"([{"id":1,"lb_tasks":[{"title":"Pour"},{"title":"Dig"}]}])");
        QTest::newRow("many-to-one by column hint with alias")
            << "service" << "lb_tasks?select=title,project:lb_projects!project_id(name)&id=eq.10"
            << QByteArray(R"([{"title":"Dig","project":{"name":"Alpha"}}])");
        // Task 11 has no reviewer_project_id. The to-one embedding then gives null and keeps the
        // row.
        QTest::newRow("second relation by constraint name")
            << "service" << "lb_tasks?select=title,reviewer:lb_projects!lb_tasks_reviewer_fkey(name)&id=in.(10,11)&order=id"
            << QByteArray(R"([{"title":"Dig","reviewer":{"name":"Gamma"}},{"title":"Pour","reviewer":null}])");
        // With !inner a project without a matching task disappears. Project 2 has a task whose
        // done is null and project 3 one that is false, so only 1 and 4 remain. The filter
        // addresses the embedded table by its alias t.
        QTest::newRow("inner join filters parents")
            << "service" << "lb_projects?select=id,t:lb_tasks!lb_tasks_project_id_fkey!inner(id)&t.done=is.true&order=id"
            << QByteArray(R"([{"id":1,"t":[{"id":10}]},{"id":4,"t":[{"id":14}]}])");
        // The same query without !inner: the filter now thins out only the embedded lists, so
        // projects 2 and 3 stay with empty arrays.
        QTest::newRow("left join keeps parents")
            << "service" << "lb_projects?select=id,t:lb_tasks!lb_tasks_project_id_fkey(id)&t.done=is.true&order=id"
            << QByteArray(R"([{"id":1,"t":[{"id":10}]},{"id":2,"t":[]},{"id":3,"t":[]},{"id":4,"t":[{"id":14}]}])");
        QTest::newRow("nested both directions")
            << "service" << "lb_tasks?select=title,p:lb_projects!project_id(name,ts:lb_tasks!lb_tasks_project_id_fkey(title))&id=eq.12"
            << QByteArray(R"([{"title":"Frame","p":{"name":"Beta","ts":[{"title":"Frame"}]}}])");
        // A JSON path without an alias is named after its last key, so meta->>stage appears as
        // "stage". The -> arrow returns JSON, which is why "site" is an object while "city" is a
        // string.
        QTest::newRow("aliases and json paths")
            << "service" << "lb_projects?select=n:name,meta->>stage,city:meta->site->>city,site:meta->site&id=eq.1"
            << QByteArray(R"([{"n":"Alpha","stage":"tender","city":"Leeds","site":{"city":"Leeds"}}])");
        // Anon gets the tasks of the public projects 1 and 4. Tasks 12 and 13 belong to private
        // projects and are left out entirely, not returned with an empty project.
        QTest::newRow("embedded rows obey RLS")
            << "anon" << "lb_tasks?select=title,lb_projects!project_id(name)&order=id"
            << QString::fromUtf8(R"([{"title":"Dig","lb_projects":{"name":"Alpha"}},{"title":"Pour","lb_projects":{"name":"Alpha"}},{"title":"Tile","lb_projects":{"name":"%1"}}])").arg(obrien).toUtf8();
        // Both null placements are spelled out because PostgreSQL's defaults are the opposite:
        // nulls come first in a descending sort and last in an ascending one.
        QTest::newRow("ordering nulls last")
            << "service" << "lb_projects?select=id&order=budget.desc.nullslast" << QByteArray(R"([{"id":3},{"id":1},{"id":4},{"id":2}])");
        QTest::newRow("ordering nulls first")
            << "service" << "lb_projects?select=id&order=budget.asc.nullsfirst" << QByteArray(R"([{"id":2},{"id":4},{"id":1},{"id":3}])");
        // True sorts above false, so the public projects 4 and 1 come first, and the second column
        // decides within each group.
        QTest::newRow("ordering by two columns")
            << "service" << "lb_projects?select=id&order=is_public.desc,id.desc" << QByteArray(R"([{"id":4},{"id":1},{"id":3},{"id":2}])");
    }
    void embedding() {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QByteArray, expected);
        const Reply r = c.get("/rest/v1/" + path, tokenFor(who));
        QVERIFY2(r.status == 200, r.body.constData());
        // Wrapping the expected text in an array and taking its first element yields a QJsonValue,
        // the form in which it can be compared with the parsed reply.
        QCOMPARE(r.json(), QJsonDocument::fromJson("[" + expected + "]").array().first());
    }

    // Checks the ways to ask for part of a result and how the Content-Range header reports it. The
    // totals assume that exactly the four seeded projects exist.
    void rangesAndCounts() {
        const QByteArray svc = c.serviceKey;
        // Skipping one row and taking two gives ids 2 and 3. The header counts positions from zero
        // and includes both ends, so this is 1-2 of 4, and the known total shows that the result
        // is partial, hence 206.
        Reply r = c.get("/rest/v1/lb_projects?select=id&order=id&limit=2&offset=1", svc, {{"Prefer", "count=exact"}});
        QCOMPARE(r.status, 206);
        QCOMPARE(ids(r.array()), (QList<qint64>{2, 3}));
        QCOMPARE(r.header("Content-Range"), QByteArray("1-2/4"));

        // Here the range comes from headers. No count was requested, so the total is an asterisk
        // and the status stays 200 although two more rows exist.
        r = c.get("/rest/v1/lb_projects?select=id&order=id", svc, {{"Range", "0-1"}, {"Range-Unit", "items"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(ids(r.array()), (QList<qint64>{1, 2}));
        QCOMPARE(r.header("Content-Range"), QByteArray("0-1/*"));

        // HEAD delivers the count without the rows: the body has to be empty while the header
        // still describes all four.
        r = c.send("HEAD", "/rest/v1/lb_projects?select=id", {}, svc, {{"Prefer", "count=exact"}});
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.isEmpty());
        QCOMPARE(r.header("Content-Range"), QByteArray("0-3/4"));

        // An empty result has no first or last position, so an asterisk takes the place of the
        // range.
        r = c.get("/rest/v1/lb_projects?select=id&id=gt.100", svc, {{"Prefer", "count=exact"}});
        QCOMPARE(r.header("Content-Range"), QByteArray("*/0"));
    }

    // The Accept header in the test asks for one bare object in place of an array, which the
    // server can honour only when exactly one row matches. The filter id=lt.3 matches projects 1
    // and 2, hence "2 rows" in the details.
    void singleObject_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("details");
        QTest::newRow("one row") << "id=eq.1" << 200 << "";
        QTest::newRow("no row") << "id=eq.999" << 406 << "The result contains 0 rows";
        QTest::newRow("many rows") << "id=lt.3" << 406 << "The result contains 2 rows";
    }
    void singleObject() {
        QFETCH(QString, filter);
        QFETCH(int, status);
        QFETCH(QString, details);
        const Reply r = c.get("/rest/v1/lb_projects?select=id,name&" + filter, c.serviceKey,
                              {{"Accept", "application/vnd.pgrst.object+json"}});
        QCOMPARE(r.status, status);
        if (status == 200) {
            QCOMPARE(r.object(), (QJsonObject{{"id", 1}, {"name", "Alpha"}}));
        } else {
            QCOMPARE(r.object().value("code").toString(), QString("PGRST116"));
            QCOMPARE(r.object().value("details").toString(), details);
        }
    }

    // Walks one member through insert, upsert, update and delete on a project of their own. The
    // steps build on each other: project 20 holds the tasks used further down, and removing it at
    // the end restores the seeded state that the following tests count on.
    void writes() {
        const QByteArray a = c.userToken(userA);
        // Insert with representation and a select on it.
        Reply r = c.post("/rest/v1/lb_projects?select=name,owner_id",
                         QJsonObject{{"id", 20}, {"name", "Delta"}, {"owner_id", userA}}, a,
                         {{"Prefer", "return=representation"}});
        QCOMPARE(r.status, 201);
        // The select parameter applies to the returned rows too, so the id that was sent does not
        // come back.
        QCOMPARE(r.array(), (QJsonArray{QJsonObject{{"name", "Delta"}, {"owner_id", userA}}}));
        // Headers only: the new row's address.
        r = c.post("/rest/v1/lb_projects", QJsonObject{{"id", 21}, {"name", "Epsilon"}, {"owner_id", userA}}, a,
                   {{"Prefer", "return=headers-only"}});
        QCOMPARE(r.status, 201);
        QVERIFY(r.body.isEmpty());
        QCOMPARE(r.header("Location"), QByteArray("/lb_projects?id=eq.21"));
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_projects?id=eq.21", {}, a).status, 204);
        // Minimal return: no body.
        r = c.post("/rest/v1/lb_tasks", QJsonArray{QJsonObject{{"project_id", 20}, {"title", "A"}},
                                                     QJsonObject{{"project_id", 20}, {"title", "B"}}},
                   a);
        // No Prefer header is given, and the default is to return nothing. These two tasks, A and
        // B in project 20, are the rows that the upserts and updates below work on.
        QCOMPARE(r.status, 201);
        QVERIFY(r.body.isEmpty());
        // Rows with differing keys: with missing=default a left-out key takes the column default.
        r = c.post("/rest/v1/lb_projects?columns=id,name,owner_id,tags&select=id,tags",
                   QJsonArray{QJsonObject{{"id", 22}, {"name", "Zeta"}, {"owner_id", userA}, {"tags", QJsonArray{"x"}}},
                              QJsonObject{{"id", 23}, {"name", "Eta"}, {"owner_id", userA}}},
                   a, {{"Prefer", "return=representation,missing=default"}});
        QCOMPARE(r.status, 201);
        // The second row came without tags and gets the column default, an empty array, in place
        // of null.
        QCOMPARE(r.array(), (QJsonArray{QJsonObject{{"id", 22}, {"tags", QJsonArray{"x"}}},
                                        QJsonObject{{"id", 23}, {"tags", QJsonArray{}}}}));
        // Without it the left-out key is NULL, which the NOT NULL column refuses.
        r = c.post("/rest/v1/lb_projects?columns=id,name,owner_id,tags",
                   QJsonArray{QJsonObject{{"id", 24}, {"name", "Theta"}, {"owner_id", userA}}}, a);
        // 23502 is PostgreSQL's code for a not-null violation. The insert failed, so there is no
        // row 24 and the clean-up below names only 22 and 23.
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object().value("code").toString(), QString("23502"));
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_projects?id=in.(22,23)", {}, a).status, 204);
        // Upsert: merge updates the existing row, ignore leaves it.
        r = c.post("/rest/v1/lb_tasks?on_conflict=project_id,title&select=title,priority",
                   QJsonArray{QJsonObject{{"project_id", 20}, {"title", "A"}, {"priority", 9}}}, a,
                   {{"Prefer", "return=representation,resolution=merge-duplicates"}});
        // The status is 201 even though the row already existed and was merely updated. Task A had
        // no priority before; the merge sets it to 9.
        QCOMPARE(r.status, 201);
        QCOMPARE(r.array(), (QJsonArray{QJsonObject{{"title", "A"}, {"priority", 9}}}));
        r = c.post("/rest/v1/lb_tasks?on_conflict=project_id,title",
                   QJsonArray{QJsonObject{{"project_id", 20}, {"title", "A"}, {"priority", 1}}}, a,
                   {{"Prefer", "return=representation,resolution=ignore-duplicates"}});
        // An ignored duplicate is not part of the returned rows, so the representation is empty.
        QCOMPARE(r.array(), QJsonArray{});
        // Update with filters and representation.
        r = c.send("PATCH", "/rest/v1/lb_tasks?project_id=eq.20&title=eq.B&select=title,done", R"({"done":true})", a,
                   {{"Prefer", "return=representation"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array(), (QJsonArray{QJsonObject{{"title", "B"}, {"done", true}}}));
        // Another member's rows are invisible to an update.
        r = c.send("PATCH", "/rest/v1/lb_projects?id=eq.3", R"({"name":"Stolen"})", a, {{"Prefer", "return=representation"}});
        // Row-level security hides project 3 from A, so the update matches nothing. That is a
        // success with an empty result, not an error.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array(), QJsonArray{});
        // A single-object write that touches two rows is refused and undone.
        r = c.send("PATCH", "/rest/v1/lb_tasks?project_id=eq.20", R"({"priority":7})", a,
                   {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        // Tasks A and B both match, which cannot be returned as a single object. The read that
        // follows looks for priority 7 to show that the change was rolled back and not just
        // reported as refused.
        QCOMPARE(r.status, 406);
        r = c.get("/rest/v1/lb_tasks?select=priority&project_id=eq.20&priority=eq.7", a);
        QCOMPARE(r.array(), QJsonArray{});
        // Delete with representation; the cascade removes the tasks.
        r = c.send("DELETE", "/rest/v1/lb_projects?id=eq.20&select=id", {}, a, {{"Prefer", "return=representation"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(ids(r.array()), QList<qint64>{20});
        // Read with the service key, so that an empty result means the tasks are gone and not
        // merely hidden from the caller.
        r = c.get("/rest/v1/lb_tasks?project_id=eq.20", c.serviceKey);
        QCOMPARE(r.array(), QJsonArray{});
    }

    // Each row names a request that has to fail, with its status, code and message. Five-character
    // codes such as 23505 are PostgreSQL's own SQLSTATE values; those starting with PGRST come
    // from the REST layer, before or instead of a database error.
    void errors_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing table") << QByteArray("GET") << "lb_nothing" << QByteArray() << "anon" << 404 << "PGRST205"
                                       << "Could not find the table 'public.lb_nothing' in the schema cache";
        QTest::newRow("missing column in select") << QByteArray("GET") << "lb_projects?select=nope" << QByteArray() << "anon"
                                                  << 400 << "42703" << "column lb_projects.nope does not exist";
        // An unknown key in a body is reported with a different code and wording from an unknown
        // column in a select, so both cases are listed.
        QTest::newRow("missing column in body") << QByteArray("POST") << "lb_projects" << QByteArray(R"({"nope":1})")
                                                << "service" << 400 << "PGRST204"
                                                << "Could not find the 'nope' column of 'lb_projects' in the schema cache";
        // The comma ends the first column name, and everything after it is taken as a second name.
        // The message quotes it in full, which shows that the text was treated as an identifier.
        QTest::newRow("column name injection") << QByteArray("GET") << "lb_projects?select=" + enc("id,name;drop table lb_tasks--")
                                               << QByteArray() << "anon" << 400 << "42703"
                                               << "column lb_projects.name;drop table lb_tasks-- does not exist";
        // A double quote has a meaning in the query syntax, so this is refused while parsing,
        // before any column is looked up.
        QTest::newRow("quote in column name") << QByteArray("GET") << "lb_projects?select=" + enc("na\"me") << QByteArray()
                                              << "anon" << 400 << "PGRST100" << "\"failed to parse (na\"me)\"";
        QTest::newRow("order injection") << QByteArray("GET") << "lb_projects?order=" + enc("id;delete from lb_tasks")
                                         << QByteArray() << "anon" << 400 << "42703"
                                         << "column lb_projects.id;delete from lb_tasks does not exist";
        QTest::newRow("unique violation") << QByteArray("POST") << "lb_projects" << QByteArray(R"({"id":1,"name":"Again"})")
                                          << "service" << 409 << "23505"
                                          << "duplicate key value violates unique constraint \"lb_projects_pkey\"";
        QTest::newRow("foreign key violation") << QByteArray("POST") << "lb_tasks" << QByteArray(R"({"project_id":999,"title":"x"})")
                                               << "service" << 409 << "23503"
                                               << "insert or update on table \"lb_tasks\" violates foreign key constraint \"lb_tasks_project_id_fkey\"";
        QTest::newRow("check violation") << QByteArray("POST") << "lb_projects" << QByteArray(R"({"name":""})") << "service"
                                         << 400 << "23514"
                                         << "new row for relation \"lb_projects\" violates check constraint \"lb_projects_name_check\"";
        // A signed-in member gets 403 for breaking a policy. The next row breaks one as anon and
        // gets 401 with the same code, since signing in might help there.
        QTest::newRow("RLS refuses insert")
            << QByteArray("POST") << "lb_projects" << QString::fromUtf8(R"({"name":"Mine","owner_id":"%1"})").arg(userB).toUtf8()
            << "A" << 403 << "42501" << "new row violates row-level security policy for table \"lb_projects\"";
        QTest::newRow("anon may not insert") << QByteArray("POST") << "lb_projects" << QByteArray(R"({"name":"Anon"})")
                                             << "anon" << 401 << "42501"
                                             << "new row violates row-level security policy for table \"lb_projects\"";
        QTest::newRow("missing function") << QByteArray("POST") << "rpc/lb_nothing" << QByteArray("{}") << "anon" << 404
                                          << "PGRST202" << "Could not find the function public.lb_nothing without parameters in the schema cache";
        // The function raises the error itself, and its message reaches the caller unchanged.
        QTest::newRow("raised error") << QByteArray("POST") << "rpc/lb_fail" << QByteArray(R"({"message":"Bad input"})")
                                      << "anon" << 400 << "22023" << "Bad input";
        // The same embedding as in the cases above but without a hint. Two foreign keys fit, so
        // the server answers 300 and does not pick one.
        QTest::newRow("ambiguous embedding") << QByteArray("GET") << "lb_projects?select=id,lb_tasks(id)" << QByteArray()
                                             << "anon" << 300 << "PGRST201"
                                             << "Could not embed because more than one relationship was found for 'lb_projects' and 'lb_tasks'";
        QTest::newRow("bad operator") << QByteArray("GET") << "lb_projects?id=zz.1" << QByteArray() << "anon" << 400
                                      << "PGRST100" << "\"failed to parse filter (zz.1)\" (line 1, column 1)";
    }
    void errors() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, who);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        const Reply r = c.send(method, "/rest/v1/" + path, body, tokenFor(who));
        QVERIFY2(r.status == status, r.body.constData());
        QCOMPARE(r.object().value("code").toString(), code);
        QCOMPARE(r.object().value("message").toString(), message);
        // The two keys must be present even when they have nothing to say, so that clients can
        // read them without checking first.
        QVERIFY(r.object().contains("details"));
        QVERIFY(r.object().contains("hint"));
        // Nothing a request sent changed the schema or the data.
        QCOMPARE(c.get("/rest/v1/lb_tasks?select=id", c.serviceKey).array().size(), 5);
    }

    // Tokens that must be refused before any table is read. The first has valid claims and a
    // future expiry and is wrong only in its signature; the expired one is signed properly and
    // lies ten seconds in the past.
    void tokens_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const qint64 now = localbase::nowSeconds();
        QTest::newRow("other secret") << localbase::signJwt(QJsonObject{{"role", "authenticated"}, {"sub", userA}, {"exp", now + 60}},
                                                            QByteArray(64, 'x'))
                                      << 401 << "PGRST301";
        QTest::newRow("expired") << c.userToken(userA, -10) << 401 << "PGRST303";
        QTest::newRow("garbage") << QByteArray("not-a-token") << 401 << "PGRST301";
        // A dash makes the client send no key at all. That refusal has no code field, and a
        // missing field reads as an empty string, which is what the row expects.
        QTest::newRow("no apikey") << QByteArray("-") << 401 << "";
    }
    void tokens() {
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        QFETCH(QString, code);
        const Reply r = c.get("/rest/v1/lb_projects", token);
        QCOMPARE(r.status, status);
        QCOMPARE(r.object().value("code").toString(), code);
    }

    // Follows one account from sign-up through refresh and logout. The random part of the address
    // keeps a repeated run against the same database from meeting an account that already exists.
    void authSessions() {
        const QString email = "ann." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        const QJsonObject creds{{"email", email}, {"password", "correct horse"}};
        QJsonObject signupBody = creds;
        signupBody.insert("data", QJsonObject{{"full_name", "Ann"}});
        Reply r = c.post("/auth/v1/signup", signupBody);
        QVERIFY2(r.status == 200, r.body.constData());
        const QString userId = r.object().value("user").toObject().value("id").toString();
        QCOMPARE(r.object().value("user").toObject().value("user_metadata").toObject().value("full_name").toString(), QString("Ann"));
        // Sign-up signs the user in at once on this server. With --confirm-email, as in lifecycle,
        // the same call returns no access token.
        QVERIFY(!r.object().value("access_token").toString().isEmpty());

        // One refused request together with the status and the message it must produce.
        struct Case { QJsonObject body; QString path; int status; QString msg; };
        // The short password goes with a new address, so that its length of 7 is the reason for
        // the refusal and not the existing account. A wrong password and an unknown address give
        // the same status and message, so the reply does not tell whether an account exists.
        const QList<Case> failures = {
            {signupBody, "/auth/v1/signup", 422, "User already registered"},
            {QJsonObject{{"email", "short." + email}, {"password", "1234567"}}, "/auth/v1/signup", 422, "Password should be at least 8 characters."},
            {QJsonObject{{"email", email}, {"password", "wrong horse"}}, "/auth/v1/token?grant_type=password", 400, "Invalid login credentials"},
            {QJsonObject{{"email", "nobody@example.com"}, {"password", "correct horse"}}, "/auth/v1/token?grant_type=password", 400, "Invalid login credentials"},
        };
        for (const Case &f : failures) {
            r = c.post(f.path, f.body);
            QCOMPARE(r.status, f.status);
            QCOMPARE(r.object().value("msg").toString(), f.msg);
        }

        r = c.post("/auth/v1/token?grant_type=password", creds);
        QCOMPARE(r.status, 200);
        const QByteArray access = r.object().value("access_token").toString().toUtf8();
        const QString refresh1 = r.object().value("refresh_token").toString();
        // The access token is a member for REST.
        r = c.post("/rest/v1/rpc/lb_whoami", QJsonObject{}, access);
        // The id the database function sees comes from the token, so it has to equal the one
        // returned at sign-up.
        QCOMPARE(r.object().value("uid").toString(), userId);

        // Refresh rotates; reusing a spent token ends the whole session.
        r = c.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", refresh1}});
        QCOMPARE(r.status, 200);
        const QString refresh2 = r.object().value("refresh_token").toString();
        QVERIFY(refresh2 != refresh1);
        // The first refresh token was exchanged above and is spent. Presenting it again also ends
        // the session, which is why refresh2, unused until then, is refused in the following step.
        r = c.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", refresh1}});
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object().value("msg").toString(), QString("Invalid Refresh Token: Already Used"));
        r = c.post("/auth/v1/token?grant_type=refresh_token", QJsonObject{{"refresh_token", refresh2}});
        QCOMPARE(r.status, 400);

        // A new sign-in: read and change the user, then log out.
        r = c.post("/auth/v1/token?grant_type=password", creds);
        const QByteArray token = r.object().value("access_token").toString().toUtf8();
        r = c.send("PUT", "/auth/v1/user", R"({"data":{"company":"Quarry Ltd"}})", token);
        QCOMPARE(r.status, 200);
        // The update is merged into the stored metadata: full_name from sign-up stays beside the
        // new key.
        QCOMPARE(r.object().value("user_metadata").toObject(), (QJsonObject{{"full_name", "Ann"}, {"company", "Quarry Ltd"}}));
        r = c.get("/auth/v1/user", token);
        QCOMPARE(r.object().value("email").toString(), email);
        QCOMPARE(c.send("POST", "/auth/v1/logout", {}, token).status, 204);
        // The same token that worked a moment ago is refused after logout, so its session is
        // checked on the server and not just its signature. That is a 403, while a request without
        // a user token gets 401.
        r = c.get("/auth/v1/user", token);
        QCOMPARE(r.status, 403);
        r = c.get("/auth/v1/user");
        QCOMPARE(r.status, 401);
        QCOMPARE(r.object().value("msg").toString(), QString("Auth session missing!"));
    }

    // Resets a password through the mailed link, first with tokens in the redirect and then with
    // PKCE, where the redirect carries a code. The steps depend on their order, as each link and
    // code is used up on the way.
    void authRecovery() {
        const QString email = "bob." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        QCOMPARE(c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "first password"}}).status, 200);
        QCOMPARE(c.post("/auth/v1/recover?redirect_to=" + enc("http://app.test/reset-password"), QJsonObject{{"email", email}}).status, 200);
        const QString link = c.lastMailLink(email);
        QVERIFY2(link.contains("type=recovery"), qPrintable(link));
        // Takes the link apart so that the request goes through the client to its own server
        // address. FullyEncoded keeps the escapes of the query as they were mailed.
        const QString path = QUrl(link).path() + "?" + QUrl(link).query(QUrl::FullyEncoded);
        Reply r = c.send("GET", path, {}, "-");
        QCOMPARE(r.status, 303);
        const QUrl landing(QString::fromUtf8(r.header("Location")));
        QCOMPARE(landing.path(), QString("/reset-password"));
        // The tokens are in the part after the #, which browsers do not send to the server. It is
        // formatted like a query string, so QUrlQuery can read it.
        const QUrlQuery fragment(landing.fragment());
        const QByteArray token = fragment.queryItemValue("access_token").toUtf8();
        QVERIFY(!token.isEmpty());
        QCOMPARE(c.send("PUT", "/auth/v1/user", R"({"password":"second password"})", token).status, 200);
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "second password"}}).status, 200);
        // The old password has to stop working, otherwise the reset would merely have added a
        // second one.
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "first password"}}).status, 400);
        // A link works once.
        r = c.send("GET", path, {}, "-");
        // A used link still redirects to the application, but with an error code in place of the
        // tokens.
        QVERIFY(QString::fromUtf8(r.header("Location")).contains("error_code=otp_expired"));

        // With PKCE the link yields a code that only the verifier's holder can exchange.
        const QByteArray verifier = "a-long-random-verifier-of-enough-length-0123456789";
        // The s256 challenge is the SHA-256 hash of the verifier in URL-safe Base64 without
        // padding, so 32 bytes become 43 characters. With padding or the standard alphabet the
        // server's own calculation would not match.
        const QString challenge = QString::fromLatin1(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                                          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
        QCOMPARE(c.post("/auth/v1/recover", QJsonObject{{"email", email}, {"code_challenge", challenge}, {"code_challenge_method", "s256"}}).status, 200);
        const QString pkceLink = c.lastMailLink(email);
        r = c.send("GET", QUrl(pkceLink).path() + "?" + QUrl(pkceLink).query(QUrl::FullyEncoded), {}, "-");
        // Here the value is read from the query and not from the fragment.
        const QString code = QUrlQuery(QUrl(QString::fromUtf8(r.header("Location")))).queryItemValue("code");
        QVERIFY(!code.isEmpty());
        // A wrong verifier is refused but does not use up the code: the exchange with the right
        // verifier below still succeeds. After that the code is spent, and the same request gives
        // 404.
        r = c.post("/auth/v1/token?grant_type=pkce", QJsonObject{{"auth_code", code}, {"code_verifier", "wrong-verifier"}});
        QCOMPARE(r.status, 403);
        const QJsonObject exchange{{"auth_code", code}, {"code_verifier", QString::fromLatin1(verifier)}};
        r = c.post("/auth/v1/token?grant_type=pkce", exchange);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user").toObject().value("email").toString(), email);
        QCOMPARE(c.post("/auth/v1/token?grant_type=pkce", exchange).status, 404);
    }

    // The admin endpoints refuse an ordinary member and accept the service key. Each call is made
    // both ways with the same body, so the token is the only difference.
    void authAdmin() {
        const QString email = "cat." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        Reply r = c.post("/auth/v1/admin/users", QJsonObject{{"email", email}, {"password", "admin made"}, {"email_confirm", true}},
                         c.userToken(userA));
        QCOMPARE(r.status, 403);
        QCOMPARE(r.object().value("msg").toString(), QString("User not allowed"));
        r = c.post("/auth/v1/admin/users", QJsonObject{{"email", email}, {"password", "admin made"}, {"email_confirm", true}},
                   c.serviceKey);
        QCOMPARE(r.status, 200);
        const QString id = r.object().value("id").toString();
        // Sign-in works straight away because the account was created with email_confirm set.
        // After the deletion the same credentials are refused.
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "admin made"}}).status, 200);
        QCOMPARE(c.send("DELETE", "/auth/v1/admin/users/" + id, {}, c.serviceKey).status, 200);
        QCOMPARE(c.post("/auth/v1/token?grant_type=password", QJsonObject{{"email", email}, {"password", "admin made"}}).status, 400);

        const QString invited = "dan." + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@example.com";
        QCOMPARE(c.post("/auth/v1/invite", QJsonObject{{"email", invited}}, c.userToken(userA)).status, 403);
        QCOMPARE(c.post("/auth/v1/invite", QJsonObject{{"email", invited}}, c.serviceKey).status, 200);
        const QString link = c.lastMailLink(invited);
        QVERIFY(link.contains("type=invite"));
        // Accepts the invitation by posting the token from the link, the alternative to opening
        // the link itself. The reply is JSON with the user, not a redirect.
        r = c.post("/auth/v1/verify", QJsonObject{{"type", "invite"}, {"token_hash", QUrlQuery(QUrl(link)).queryItemValue("token")}});
        QCOMPARE(r.status, 200);
        QCOMPARE(r.object().value("user").toObject().value("email").toString(), invited);
    }

    // Takes one file through upload, reading, signing, listing and removal as its owner, and tries
    // the same steps as others. The first folder of the path is the owner's id, which the storage
    // policies compare with the caller. The space in the name checks that encoding is handled
    // alike on all these paths.
    void storageAccess() {
        const QByteArray a = c.userToken(userA);
        const QByteArray b = c.userToken(userB);
        const QString obj = "/storage/v1/object/lb-private/" + userA + "/reports/week 1.pdf";
        const QList<QPair<QByteArray, QByteArray>> pdf{{"Content-Type", "application/pdf"}};
        // Removes a file left by an interrupted run, since the first upload below expects the name
        // to be free. The result is not checked because usually there is nothing to remove.
        c.send("DELETE", "/storage/v1/object/lb-private", QString::fromUtf8(R"({"prefixes":["%1/reports/week 1.pdf"]})").arg(userA).toUtf8(), a);
        Reply r = c.send("POST", obj, "%PDF-1 first", a, pdf);
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.object().value("Key").toString(), "lb-private/" + userA + "/reports/week 1.pdf");
        // Without x-upsert an existing object is not overwritten. The read further down must
        // return the text of the third upload, "second", and not that of this one.
        QCOMPARE(c.send("POST", obj, "%PDF-1 again", a, pdf).status, 409);
        QCOMPARE(c.send("POST", obj, "%PDF-1 second", a, {{"Content-Type", "application/pdf"}, {"x-upsert", "true"}}).status, 200);
        r = c.get(obj, a);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("%PDF-1 second"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/pdf"));
        // Others, anon and writes into another member's folder are refused by the policies.
        QCOMPARE(c.get(obj, b).status, 404);
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-private/" + userA + "/x.txt", "x", {}).status, 403);
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-private/" + userB + "/x.txt", "x", a).status, 403);

        // Signed links work without keys, only for the object they were made for.
        QCOMPARE(c.post("/storage/v1/object/sign/lb-private/" + userA + "/reports/week 1.pdf", QJsonObject{{"expiresIn", 60}}, b).status, 404);
        r = c.post("/storage/v1/object/sign/lb-private/" + userA + "/reports/week 1.pdf", QJsonObject{{"expiresIn", 60}}, a);
        QCOMPARE(r.status, 200);
        // The returned path is relative to the storage root, so /storage/v1 is put in front before
        // it is used.
        const QString signedUrl = r.object().value("signedURL").toString();
        r = c.send("GET", "/storage/v1" + signedUrl, {}, "-");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("%PDF-1 second"));
        QString forged = signedUrl;
        // Changes the object name but keeps the token. The name is searched for in its encoded
        // form; if it were not found, the link would stay valid and the expected 400 would not
        // come.
        forged.replace("week%201.pdf", "other.pdf");
        QCOMPARE(c.send("GET", "/storage/v1" + forged, {}, "-").status, 400);

        // Listing shows the folder level.
        r = c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA}}, a);
        QCOMPARE(r.status, 200);
        // The list gives one level, so the file in the subfolder appears as a single "reports"
        // entry. A refused upload that had been stored anyway would show up here as a second one.
        QCOMPARE(r.array().size(), 1);
        QCOMPARE(r.array().first().toObject().value("name").toString(), QString("reports"));
        r = c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA + "/reports"}}, a);
        QCOMPARE(r.array().first().toObject().value("name").toString(), QString("week 1.pdf"));
        QCOMPARE(c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA}}, b).array().size(), 0);

        // Public buckets serve without keys; private ones never do.
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-public/pub.txt", "hello", a, {{"Content-Type", "text/plain"}, {"x-upsert", "true"}}).status, 200);
        QCOMPARE(c.send("GET", "/storage/v1/object/public/lb-public/pub.txt", {}, "-").body, QByteArray("hello"));
        QCOMPARE(c.send("GET", "/storage/v1/object/public/lb-private/" + userA + "/reports/week 1.pdf", {}, "-").status, 404);

        // Removal obeys RLS too.
        const QByteArray prefixes = QString::fromUtf8(R"({"prefixes":["%1/reports/week 1.pdf"]})").arg(userA).toUtf8();
        // Rows that B may not delete are skipped without an error, so the reply is an empty list.
        // A's request with the same body then removes one object, which proves that B's left it in
        // place.
        QCOMPARE(c.send("DELETE", "/storage/v1/object/lb-private", prefixes, b).array().size(), 0);
        QCOMPARE(c.send("DELETE", "/storage/v1/object/lb-private", prefixes, a).array().size(), 1);
        QCOMPARE(c.get(obj, a).status, 404);
        // The file itself must be gone from the disk, not just its database row. This needs the
        // server's data folder to be reachable from the test.
        QVERIFY(!QFile::exists(c.dataDir + "/storage/lb-private/" + userA + "/reports/week 1.pdf"));
    }

    // Object names that try to leave the bucket folder or do not form a proper path. The marker %1
    // stands for A's id, so that some of them start in an existing kind of folder.
    void storagePaths_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "../escape.txt";
        QTest::newRow("parent inside") << "%1/../../escape.txt";
        QTest::newRow("encoded parent") << "%2e%2e/escape.txt";
        QTest::newRow("absolute") << "/escape.txt";
        QTest::newRow("empty segment") << "%1//escape.txt";
        QTest::newRow("nul") << "%1/esc%00ape.txt";
        QTest::newRow("backslash") << "%1/..\\escape.txt";
    }
    void storagePaths() {
        QFETCH(QString, name);
        // Uses replace and not arg(), because arg() would take the %2 in "%2e%2e" for a place
        // marker and spoil the encoded name.
        const QString path = QString(name).replace("%1", userA);
        // Sent with the service key, so the refusal has to come from the check of the path and not
        // from a policy.
        const Reply r = c.send("POST", "/storage/v1/object/lb-private/" + path, "x", c.serviceKey, {{"Content-Type", "text/plain"}});
        QVERIFY2(r.status == 400 || r.status == 404, r.body.constData());
        // A status alone would not show that nothing was written. These are the places the names
        // would lead to: "../escape.txt" and "%1/../../escape.txt" both end in the storage folder,
        // "/escape.txt" in the bucket folder.
        QVERIFY(!QFile::exists(c.dataDir + "/storage/escape.txt"));
        QVERIFY(!QFile::exists(c.dataDir + "/escape.txt"));
        QVERIFY(!QFile::exists(c.dataDir + "/storage/lb-private/escape.txt"));
    }

    // Tests function calls on a gateway object in this process, without a network connection. It
    // gets the shared server's secret, so tokens made by the client are valid here as well.
    void functions() {
        localbase::Settings settings;
        localbase::Gateway gw(settings, c.secret, {}, {});
        // The registry is shared by the whole process. The static variable makes the registration
        // happen once, even if this slot is run again.
        static const bool registered = localbase::FunctionRegistry::instance().add("lb-echo", [](localbase::FunctionCall &call) {
            if (call.caller.role == "anon") return localbase::FunctionReply{401, QJsonObject{{"error", "Sign in first"}}};
            return localbase::FunctionReply{200, QJsonObject{{"user", call.caller.userId()}, {"got", call.body}}};
        });
        QVERIFY(registered);
        // Builds the request a client would send: the anon key as apikey, and an authorization
        // header only when there is a token. Leaving it out is how a case runs as anon.
        auto call = [&](const QString &name, const QByteArray &token, const QByteArray &body) {
            localbase::HttpRequest req;
            req.method = "POST";
            req.path = "/functions/v1/" + name.toUtf8();
            req.headers.insert("apikey", c.anonKey);
            if (!token.isEmpty()) req.headers.insert("authorization", "Bearer " + token);
            req.body = body;
            return gw.handle(req);
        };
        auto r = call("lb-echo", c.userToken(userA), R"({"n":1})");
        QCOMPARE(r.status, 200);
        QCOMPARE(QJsonDocument::fromJson(r.body).object(), (QJsonObject{{"user", userA}, {"got", QJsonObject{{"n", 1}}}}));
        // This 401 comes from the function itself, which ran and saw the role anon. In the case
        // with the token signed by another secret further down, the token is what is refused.
        QCOMPARE(call("lb-echo", {}, {}).status, 401);
        r = call("lb-missing", {}, {});
        QCOMPARE(r.status, 404);
        QVERIFY(QJsonDocument::fromJson(r.body).isObject());
        QCOMPARE(call("lb-echo", localbase::signJwt(QJsonObject{{"role", "authenticated"}}, "other"), {}).status, 401);
        // Valid token but broken JSON: the caller gets 400.
        QCOMPARE(call("lb-echo", c.userToken(userA), "{not json").status, 400);
    }

    // Subscribes two channels on one socket, changes rows over REST and checks which changes
    // arrive. Delivery is asynchronous, so the waiting macros, which keep the event loop running,
    // are needed wherever a message is expected.
    void realtime() {
        QWebSocket ws;
        QStringList received;
        // Collects all messages in order of arrival. The checks below search the list and rely on
        // its order when they look at the last entry.
        connect(&ws, &QWebSocket::textMessageReceived, this, [&](const QString &m) { received.append(m); });
        QString wsUrl = c.url;
        wsUrl.replace("http://", "ws://");
        ws.open(QUrl(wsUrl + "/realtime/v1/websocket?vsn=1.0.0&apikey=" + QString::fromLatin1(c.anonKey)));
        QTRY_COMPARE_WITH_TIMEOUT(ws.state(), QAbstractSocket::ConnectedState, 5000);
        auto sendMsg = [&](const QJsonObject &o) { ws.sendTextMessage(QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact))); };
        // Returns the first message with this event and topic, or an empty object if none has come
        // yet, which lets the waiting macros poll it.
        auto find = [&](const QString &event, const QString &topic) {
            for (const QString &m : received) {
                const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                if (o.value("event").toString() == event && o.value("topic").toString() == topic) return o;
            }
            return QJsonObject();
        };
        // Member B subscribes to inserts; a second channel filters updates to one row.
        sendMsg(QJsonObject{{"topic", "realtime:inserts"}, {"event", "phx_join"}, {"ref", "1"}, {"join_ref", "1"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.userToken(userB))},
                                                    {"config", QJsonObject{{"postgres_changes", QJsonArray{QJsonObject{
                                                        {"event", "INSERT"}, {"schema", "public"}, {"table", "lb_projects"}}}}}}}}});
        sendMsg(QJsonObject{{"topic", "realtime:one"}, {"event", "phx_join"}, {"ref", "2"}, {"join_ref", "2"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.serviceKey)},
                                                    {"config", QJsonObject{{"postgres_changes", QJsonArray{QJsonObject{
                                                        {"event", "UPDATE"}, {"schema", "public"}, {"table", "lb_projects"},
                                                        {"filter", "id=eq.31"}}}}}}}}});
        sendMsg(QJsonObject{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "3"}, {"payload", QJsonObject{}}});
        // Waits for the answers to both joins before any row is written; a change made before a
        // subscription is in place could be missed.
        QTRY_VERIFY_WITH_TIMEOUT(!find("phx_reply", "realtime:inserts").isEmpty() && !find("phx_reply", "realtime:one").isEmpty()
                                     && !find("phx_reply", "phoenix").isEmpty(), 5000);
        QCOMPARE(find("phx_reply", "realtime:inserts").value("payload").toObject().value("status").toString(), QString("ok"));

        const QByteArray svc = c.serviceKey;
        // Clears rows an interrupted run may have left, which would make the inserts below fail
        // with a duplicate key.
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(30,31,32,33)", {}, svc);
        // Hidden from B (private, owned by A), then visible (public), then a row only for the filter.
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 30}, {"name", "Hidden"}, {"owner_id", userA}}, svc).status, 201);
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 31}, {"name", "Shown"}, {"is_public", true}}, svc).status, 201);
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 32}, {"name", "Other"}, {"is_public", true}}, svc).status, 201);
        // Updates two rows, of which only 31 matches the filter of the second channel. The first
        // channel subscribed to inserts and must not report either.
        QCOMPARE(c.send("PATCH", "/rest/v1/lb_projects?id=in.(31,32)", R"({"budget":5})", svc).status, 204);
        QTRY_VERIFY_WITH_TIMEOUT(!find("postgres_changes", "realtime:one").isEmpty(), 5000);
        auto changes = [&] {
            return std::count_if(received.begin(), received.end(), [](const QString &m) {
                return QJsonDocument::fromJson(m.toUtf8()).object().value("event").toString() == "postgres_changes";
            });
        };
        // Two inserts that B may see, 31 and 32, plus one filtered update make 3. A change to the
        // hidden row 30 would have raised the count.
        QTRY_COMPARE_WITH_TIMEOUT(changes(), 3, 5000);
        QStringList inserted;
        QList<qint64> updated;
        for (const QString &m : received) {
            const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
            if (o.value("event").toString() != "postgres_changes") continue;
            const QJsonObject data = o.value("payload").toObject().value("data").toObject();
            // Splits the changes by channel, as both use the same event name. Inserts are compared
            // by name and in order, updates by id.
            if (o.value("topic").toString() == "realtime:inserts") inserted.append(data.value("record").toObject().value("name").toString());
            else updated.append(data.value("record").toObject().value("id").toInteger());
            QVERIFY(!o.value("payload").toObject().value("ids").toArray().isEmpty());
        }
        QCOMPARE(inserted, (QStringList{"Shown", "Other"}));
        QCOMPARE(updated, QList<qint64>{31});

        // A refreshed token changes what the channel may see; a forged one is refused.
        sendMsg(QJsonObject{{"topic", "realtime:inserts"}, {"event", "access_token"}, {"ref", "4"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(localbase::signJwt(
                                                         QJsonObject{{"role", "service_role"}}, "forged"))}}}});
        // The refusal has to be the newest message, so nothing else may arrive between the request
        // and this check.
        QTRY_VERIFY_WITH_TIMEOUT(!find("system", "realtime:inserts").isEmpty() &&
                                     received.last().contains("Invalid JWT"), 5000);
        sendMsg(QJsonObject{{"topic", "realtime:inserts"}, {"event", "access_token"}, {"ref", "5"},
                            {"payload", QJsonObject{{"access_token", QString::fromLatin1(c.userToken(userA))}}}});
        // Messages on one socket are handled in order: once the heartbeat after it is answered, the
        // server holds the new token, and the insert below cannot overtake it.
        sendMsg(QJsonObject{{"topic", "phoenix"}, {"event", "heartbeat"}, {"ref", "6"}, {"payload", QJsonObject{}}});
        // Looks for ref 6, because the answer to the first heartbeat is already in the list and
        // has the same event and topic.
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(received.begin(), received.end(), [](const QString &m) {
                                     const QJsonObject o = QJsonDocument::fromJson(m.toUtf8()).object();
                                     return o.value("event").toString() == "phx_reply" && o.value("ref").toString() == "6";
                                 }), 5000);
        // Private and owned by A, like row 30, which B did not receive. That it arrives now shows
        // that the channel uses A's token, and the count goes from 3 to 4.
        QCOMPARE(c.post("/rest/v1/lb_projects", QJsonObject{{"id", 33}, {"name", "Private A"}, {"owner_id", userA}}, svc).status, 201);
        QTRY_COMPARE_WITH_TIMEOUT(changes(), 4, 5000);
        QVERIFY(received.last().contains("Private A"));
        // Leaves the four seeded projects as they were for the tests that follow.
        c.send("DELETE", "/rest/v1/lb_projects?id=in.(30,31,32,33)", {}, svc);
    }

    // A wrong key must not lead to an open connection. There is no event to wait for when
    // something is expected not to happen, so the test gives the handshake a fixed 300 ms.
    void realtimeNeedsKey() {
        QWebSocket ws;
        QString wsUrl = c.url;
        wsUrl.replace("http://", "ws://");
        ws.open(QUrl(wsUrl + "/realtime/v1/websocket?vsn=1.0.0&apikey=wrong"));
        QTest::qWait(300);
        QVERIFY(ws.state() != QAbstractSocket::ConnectedState);
    }

    // A private instance: start on a new folder, refuse a second serve, confirm-email sign-ups,
    // statement time limit, the mail command, restart on the existing folder, recovery from a crash.
    void lifecycle() {
        // The path of the server program comes from the environment. If it is not set, the path is
        // empty and the check below stops the test.
        const QString program = qEnvironmentVariable("PELLORIN_LOCALBASE_PROGRAM");
        QVERIFY(QFile::exists(program));
        QTemporaryDir tmp;
        // The database runs as the postgres user when the tests run as root: it must reach the folder.
        QFile::setPermissions(tmp.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther);
        // The folder does not exist yet, so the first start also covers setting up a new database.
        const QString dir = tmp.path() + "/data";
        // Starts a server and reports whether it got ready. Port 0 lets the system choose a free
        // port, so the address has to be read from the env file afterwards. The first start and
        // both restarts use the same arguments.
        auto startServe = [&](QProcess &p) {
            p.start(program, {"serve", "--data", dir, "--port", "0", "--confirm-email", "--statement-timeout", "300",
                              "--extra-migrations", QStringLiteral(LOCALBASE_TEST_SCHEMA_DIR)});
            QByteArray out;
            // Waits up to 600 rounds of 100 ms, about a minute. The output is gathered across
            // rounds because the "ready on" text may arrive in pieces, and the loop ends early if
            // the process has exited.
            for (int i = 0; i < 600 && !out.contains("ready on"); ++i) {
                p.waitForReadyRead(100);
                out += p.readAllStandardOutput();
                if (p.state() == QProcess::NotRunning) break;
            }
            return out.contains("ready on");
        };
        QProcess serve;
        QVERIFY2(startServe(serve), serve.readAllStandardError().constData());
        TestClient priv;
        QFile env(dir + "/env");
        QVERIFY(env.open(QIODevice::ReadOnly));
        // The file holds keys, so neither the group nor others may read it.
        QCOMPARE(env.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        for (const QByteArray &line : env.readAll().split('\n')) {
            // 21 and 26 are the lengths of the two prefixes including the equals sign. They have
            // to change together with the names.
            if (line.startsWith("PELLORIN_BACKEND_URL=")) priv.url = QString::fromUtf8(line.mid(21));
            if (line.startsWith("PELLORIN_BACKEND_ANON_KEY=")) priv.anonKey = line.mid(26);
        }
        priv.dataDir = dir;

        QProcess second;
        // Uses the folder the first server is holding. It must exit by itself with an error and
        // leave the first one running, which the requests below depend on.
        second.start(program, {"serve", "--data", dir, "--port", "0"});
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.readAllStandardError().contains("already serving"));

        const QJsonObject creds{{"email", "eve@example.com"}, {"password", "long enough"}};
        Reply r = priv.post("/auth/v1/signup", creds);
        QCOMPARE(r.status, 200);
        // With --confirm-email the sign-up succeeds but gives no session, and the password is
        // refused until the mailed link has been opened.
        QVERIFY(!r.object().contains("access_token"));
        r = priv.post("/auth/v1/token?grant_type=password", creds);
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object().value("msg").toString(), QString("Email not confirmed"));
        const QString link = priv.lastMailLink("eve@example.com");
        QVERIFY(link.contains("type=signup"));
        QCOMPARE(priv.send("GET", QUrl(link).path() + "?" + QUrl(link).query(QUrl::FullyEncoded), {}, "-").status, 303);
        QCOMPARE(priv.post("/auth/v1/token?grant_type=password", creds).status, 200);

        // The function is asked to run for 3 seconds, longer than the limit set at the start.
        // 57014 is PostgreSQL's code for a cancelled query.
        r = priv.post("/rest/v1/rpc/lb_slow", QJsonObject{{"seconds", 3}});
        QCOMPARE(r.status, 500);
        QCOMPARE(r.object().value("code").toString(), QString("57014"));

        QProcess mail;
        mail.start(program, {"mail", "--data", dir});
        QVERIFY(mail.waitForFinished(10000));
        QVERIFY(mail.readAllStandardOutput().contains("To: eve@example.com"));

        QProcess stop;
        // Stops the server from another process that knows only the data folder. The server must
        // then end with exit code 0 and remove its env file.
        stop.start(program, {"stop", "--data", dir});
        QVERIFY(stop.waitForFinished(60000));
        QVERIFY(serve.waitForFinished(30000));
        QCOMPARE(serve.exitCode(), 0);
        QVERIFY(!QFile::exists(dir + "/env"));

        // The existing folder starts again with its data; a crash leaves nothing that blocks a restart.
        QProcess again;
        QVERIFY2(startServe(again), again.readAllStandardError().constData());
        // Ends the server without giving it a chance to clean up, so whatever it keeps in the
        // folder while running is still there for the next start.
        again.kill();
        QVERIFY(again.waitForFinished(10000));
        QProcess third;
        QVERIFY2(startServe(third), third.readAllStandardError().constData());
        QFile env2(dir + "/env");
        QVERIFY(env2.open(QIODevice::ReadOnly));
        // The port is new after each start, so the address is read again, from the first line of
        // the file. The anon key is kept from the first start, so this also needs the keys to
        // survive a restart.
        priv.url = QString::fromUtf8(env2.readAll().split('\n').first().mid(21));
        // Signing in with the account made before the stop and the crash shows that its data and
        // confirmation are still there.
        QCOMPARE(priv.post("/auth/v1/token?grant_type=password", creds).status, 200);
        // Asks the server to end, in contrast to the kill above, and expects a clean exit.
        third.terminate();
        QVERIFY(third.waitForFinished(30000));
        QCOMPARE(third.exitCode(), 0);
    }

    // Function calls with each way of passing arguments and each kind of result. The counts assume
    // the five seeded tasks, so earlier tests must have removed theirs.
    void rpc_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("expected");
        // Without an argument all tasks count, including task 13, which has no priority.
        QTest::newRow("scalar, default argument") << QByteArray("POST") << "lb_task_count" << QByteArray("{}") << "service" << QByteArray("5");
        // Priorities are 1, 3, 2, null and 5. At least 3 leaves two tasks, and at least 2 in the
        // next case leaves three; the null is not counted in either.
        QTest::newRow("scalar, named argument") << QByteArray("POST") << "lb_task_count" << QByteArray(R"({"min_priority":3})")
                                                << "service" << QByteArray("2");
        QTest::newRow("scalar by GET") << QByteArray("GET") << "lb_task_count?min_priority=2" << QByteArray() << "service"
                                       << QByteArray("3");
        QTest::newRow("set of rows with select and order")
            << QByteArray("POST") << "lb_projects_tagged?select=id,name&order=id.desc" << QByteArray(R"({"tag":"blue"})")
            << "service" << QByteArray(R"([{"id":2,"name":"Beta"},{"id":1,"name":"Alpha"}])");
        // Projects 1 and 2 carry the tag, but 2 is private. The function does not widen what anon
        // may read.
        QTest::newRow("rows under RLS") << QByteArray("POST") << "lb_projects_tagged?select=id" << QByteArray(R"({"tag":"blue"})")
                                        << "anon" << QByteArray(R"([{"id":1}])");
        QTest::newRow("json result sees the caller")
            << QByteArray("POST") << "lb_whoami" << QByteArray() << "A"
            << QString::fromUtf8(R"({"role":"authenticated","uid":"%1"})").arg(userA).toUtf8();
        // The text is compared with the tags and matches none, so the result is an empty set and
        // not an error.
        QTest::newRow("argument with quotes is data")
            << QByteArray("POST") << "lb_projects_tagged?select=id" << QByteArray("{\"tag\":\"x'); drop table lb_tasks; --\"}")
            << "service" << QByteArray("[]");
    }
    void rpc() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, who);
        QFETCH(QByteArray, expected);
        const Reply r = c.send(method, "/rest/v1/rpc/" + path, body, tokenFor(who));
        QVERIFY2(r.status == 200, r.body.constData());
        // Some expected results are bare values such as 5. Inside an array they become a complete
        // JSON document, so numbers, objects and lists can all be compared in the same way.
        QCOMPARE(r.json(), QJsonDocument::fromJson("[" + expected + "]").array().first());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the generated moc code has to be included
// below it, where the class is already known.
PELLORIN_TEST_GUILESS_MAIN(LocalbaseTest)
#include "localbase_test.moc"
