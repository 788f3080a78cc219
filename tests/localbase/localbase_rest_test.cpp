// REST: filters, embedding, ranges, writes, errors, tokens, procedures and function routes.

#include "cluster.h"
#include "functions.h"
#include "gateway.h"
#include "jwt.h"
#include "localbase_common.h"
#include "pg.h"

#include <QJsonDocument>
#include <QUuid>

#include <memory>
#include <vector>

#include "test_registry.h"

using namespace lbtest;

// Sends HTTP requests to a running backend through one shared client and compares status, headers
// and JSON with values worked out by hand from a small set of projects and tasks. Setup loads that
// set once, and the later tests lean on it, so a test that writes has to remove its rows again
// before it ends. Tests in pairs take their rows from the function with the _data suffix. A few
// tests go round HTTP: they build a Gateway in this process, or query the cluster's catalog
// directly.
class LocalbaseRestTest : public QObject {
    Q_OBJECT
    TestClient c;

    // Binds the shared client, so that the data rows can name a caller by a short word ("anon",
    // "A", "B" or "service") and the test bodies turn that word into a token at the moment of
    // sending.
    QByteArray tokenFor(const QString &who) { return lbtest::tokenFor(c, who); }

    // Brings both tables to a known state with the service key, which row-level security does not
    // hold back. The steps are ordered by the foreign keys: tasks point at projects, so tasks are
    // deleted first and inserted last. A failed QCOMPARE returns from this helper at once, leaving
    // the remaining steps undone.
    void seed() {
        const QByteArray svc = c.serviceKey;
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_tasks?id=gt.0", {}, svc).status, 204);
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_projects?id=gt.0", {}, svc).status, 204);
        // Ids are given explicitly because the expected lists in the tests are written in terms of
        // them. The rows differ on purpose: project 2 has a null budget, project 3 has no tags and
        // an empty meta, and each user owns one public and one private project. The three-argument
        // arg() fills %1, %2 and %3 in one pass, so text inside one value is not taken for a
        // placeholder of the next.
        const QByteArray projects = QString::fromUtf8(R"([
          {"id":1,"name":"Alpha","owner_id":"%1","is_public":true,"budget":100,"tags":["red","blue"],"meta":{"stage":"tender","site":{"city":"Leeds"}}},
          {"id":2,"name":"Beta","owner_id":"%1","is_public":false,"budget":null,"tags":["blue"],"meta":{"stage":"live"}},
          {"id":3,"name":"Gamma","owner_id":"%2","is_public":false,"budget":300,"tags":[],"meta":{}},
          {"id":4,"name":"%3","owner_id":"%2","is_public":true,"budget":50,"tags":["green"],"meta":{"stage":"live"}}
        ])")
                                        .arg(userA, userB, obrien)
                                        .toUtf8();
        QCOMPARE(c.send("POST", "/rest/v1/lb_projects", projects, svc).status, 201);
        // The tasks have two foreign keys to projects, project_id and reviewer_project_id, which
        // is what makes an embed without a hint ambiguous. Task 12 has a null done and task 13 a
        // null priority, so that tests on true or on a minimum priority show what null does.
        // Changing a row here changes the expected counts, ids and totals further down.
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
    // Qt Test runs this once before the other slots and skips them if it fails, so an absent
    // backend gives one clear message instead of a failure for each test. Seeding comes last since
    // it needs both the address and the keys.
    void initTestCase() {
        QVERIFY2(!c.url.isEmpty(), "the test backend is not running");
        QVERIFY(!c.secret.isEmpty());
        seed();
    }

    // Each row gives a caller, a query in its plain unencoded form and the project ids that must
    // come back. The ids are listed in ascending order because filters() asks for order=id and
    // compares the lists position by position.
    void filters_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("expected");
        using L = QList<qint64>;
        QTest::newRow("eq") << "service"
                            << "name=eq.Alpha" << L{1};
        QTest::newRow("neq") << "service"
                             << "name=neq.Alpha" << L{2, 3, 4};
        // The comparison is strict, so project 1 with a budget of exactly 100 stays out. Project 2
        // is out of this and the other budget comparisons because comparing null gives neither
        // true nor false.
        QTest::newRow("gt") << "service"
                            << "budget=gt.100" << L{3};
        QTest::newRow("gte") << "service"
                             << "budget=gte.100" << L{1, 3};
        QTest::newRow("lt") << "service"
                            << "budget=lt.100" << L{4};
        QTest::newRow("lte") << "service"
                             << "budget=lte.100" << L{1, 4};
        // The operator ends at the first dot and the rest, 100.5, is the value. Were the value cut
        // at its own dot, the filter would read budget < 100 and lose project 1, whose budget is
        // 100; projects 1 and 4 together show that the whole number arrived.
        QTest::newRow("value with a decimal point") << "service"
                                                    << "budget=lt.100.5" << L{1, 4};
        QTest::newRow("text value with dots") << "service"
                                              << "name=eq.a.b" << L{};
        // Here the dots separate not, gt and the value, and the value has one more of its own. Of
        // the budgets 100, null, 300 and 50 only 50 is not above 99.5; the null one stays out
        // because the negation of an unknown result is still unknown.
        QTest::newRow("not with a dotted value") << "service"
                                                 << "budget=not.gt.99.5" << L{4};
        // The asterisk is the wildcard in the URL, in place of SQL's percent sign, which would
        // need encoding. The pattern is anchored at both ends, so the name must end in "eta": Beta
        // does, Gamma does not.
        QTest::newRow("like") << "service"
                              << "name=like.*eta" << L{2};
        QTest::newRow("ilike") << "service"
                               << "name=ilike.ALP*" << L{1};
        QTest::newRow("is null") << "service"
                                 << "budget=is.null" << L{2};
        // Null is tested with is, not with eq, and the negation goes in front of the operator.
        // This row is the exact complement of the one before it: together they cover the four
        // projects.
        QTest::newRow("not is null") << "service"
                                     << "budget=not.is.null" << L{1, 3, 4};
        QTest::newRow("is true") << "service"
                                 << "is_public=is.true" << L{1, 4};
        QTest::newRow("in") << "service"
                            << "id=in.(1,3)" << L{1, 3};
        // Double quotes keep a list item in one piece, so the apostrophe, semicolon and space
        // belong to the name. The quotes themselves must be taken off before comparing, otherwise
        // project 4 would not match.
        QTest::newRow("in quoted") << "service"
                                   << "name=in.(\"O'Brien; drop\",Beta)" << L{2, 4};
        QTest::newRow("not in") << "service"
                                << "id=not.in.(1,3)" << L{2, 4};
        // Contains: the column must hold every listed tag. Projects 1 (red, blue) and 2 (blue) do.
        QTest::newRow("cs array") << "service"
                                  << "tags=cs.{blue}" << L{1, 2};
        // Contained in, the other way round from the row above: each tag of the row must be in the
        // list. Project 3 matches although it has no tags, as an empty array is contained in any
        // array; project 4 fails on green.
        QTest::newRow("cd array") << "service"
                                  << "tags=cd.{blue,red}" << L{1, 2, 3};
        // Overlap asks for at least one tag in common: project 1 shares red and project 4 shares
        // green. An empty array overlaps nothing, so project 3 is out here although it passed the
        // row above.
        QTest::newRow("ov array") << "service"
                                  << "tags=ov.{green,red}" << L{1, 4};
        QTest::newRow("cs json") << "service"
                                 << "meta=cs.{\"stage\":\"tender\"}" << L{1};
        QTest::newRow("json text path") << "service"
                                        << "meta->>stage=eq.live" << L{2, 4};
        // A single arrow steps into the object and keeps JSON, the double arrow takes the last
        // step as text. Only project 1 has a site; for the others the path gives null, which
        // equals nothing, so they drop out without an error.
        QTest::newRow("json nested path") << "service"
                                          << "meta->site->>city=eq.Leeds" << L{1};
        // Separate query parameters are joined by AND. The first leaves projects 2, 3 and 4, the
        // second then removes 2 for its null budget.
        QTest::newRow("two filters") << "service"
                                     << "name=not.eq.Alpha&budget=not.is.null" << L{3, 4};
        // Inside a logic tree the column is separated from the operator by a dot instead of an
        // equals sign. Project 3 passes by its budget of 300. Project 2 passes by name, although
        // its null budget leaves the other arm unknown.
        QTest::newRow("or") << "service"
                            << "or=(budget.gt.200,name.eq.Beta)" << L{2, 3};
        // A nested group counts as one arm. Of the public projects 1 and 4 only 4 has a budget
        // under 80, and the second arm adds project 3.
        QTest::newRow("or with and") << "service"
                                     << "or=(and(is_public.is.true,budget.lt.80),id.eq.3)" << L{3, 4};
        // Commas separate the arms and only the first two dots of an arm are separators, so the
        // values are 50.5 and a.b.c. Cut at the dot, budget < 50 would miss project 4, whose
        // budget is 50.
        QTest::newRow("dotted values in a logic tree") << "service"
                                                       << "or=(budget.lt.50.5,name.eq.a.b.c)" << L{4};
        QTest::newRow("not or") << "service"
                                << "not.or=(id.eq.1,id.eq.2)" << L{3, 4};
        QTest::newRow("and with or") << "service"
                                     << "and=(id.gt.1,or(name.eq.Beta,name.eq.Gamma))" << L{2, 3};
        // The same quoting as in a list, read here by the logic tree: the quoted text is one value
        // and the comma after its closing quote starts the next arm.
        QTest::newRow("or quoted value") << "service"
                                         << "or=(name.eq.\"O'Brien; drop\",id.eq.1)" << L{1, 4};
        // The quotes and the second and third equals signs are part of the name looked for. If any
        // of it reached the statement as SQL, the condition would hold for each row; as a value it
        // matches none, so the list is empty with status 200.
        QTest::newRow("quote injection is data") << "service"
                                                 << "name=eq.x' or '1'='1" << L{};
        // Text after the semicolon stays in the compared value too. The empty answer shows that
        // the whole string was compared, since a value cut at the semicolon would have found
        // Alpha.
        QTest::newRow("statement injection is data") << "service"
                                                     << "name=eq.Alpha;delete from lb_projects--" << L{};
        // From here on the query is empty and the caller alone decides the answer. Without an
        // identity only the public projects 1 and 4 are visible; A adds its private project 2 and
        // B its private project 3.
        QTest::newRow("anon sees public rows") << "anon"
                                               << "" << L{1, 4};
        QTest::newRow("owner A sees own and public") << "A"
                                                     << "" << L{1, 2, 4};
        QTest::newRow("owner B sees own and public") << "B"
                                                     << "" << L{1, 3, 4};
        QTest::newRow("service bypasses RLS") << "service"
                                              << "" << L{1, 2, 3, 4};
    }
    // Builds the URL from the row, sends it as the named caller and compares ids. The base path
    // always selects id and orders by it, so a row needs to state nothing but its filters.
    void filters() {
        QFETCH(QString, who);
        QFETCH(QString, query);
        QFETCH(QList<qint64>, expected);
        QString path = "/rest/v1/lb_projects?select=id&order=id";
        // The query is split at & before anything is encoded, so a data row cannot use & inside a
        // value. Each part is cut at its first equals sign and both halves are encoded separately;
        // later equals signs remain in the value. An empty query gives no parts and leaves the
        // base path as it is.
        for (const QString &part : query.split('&', Qt::SkipEmptyParts)) {
            const auto eq = part.indexOf('=');
            path += "&" + enc(part.left(eq)) + "=" + enc(part.mid(eq + 1));
        }
        const Reply r = c.get(path, tokenFor(who));
        // The status is checked with the body as the message, so a refused filter shows the
        // server's error text instead of a bare mismatch of lists.
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(ids(r.array()), expected);
    }

    // A connection keeps the role and claims of its last caller between requests: callers taking
    // turns on it (two users of one role among them) each see their own rows.
    void callersInTurnSeeTheirOwnRows() {
        using L = QList<qint64>;
        const QHash<QString, L> expected{
            {"anon", L{1, 4}}, {"A", L{1, 2, 4}}, {"B", L{1, 3, 4}}, {"service", L{1, 2, 3, 4}}};
        // The order matters more than the callers: A twice in a row reuses the same identity, A
        // then B changes the user within one role, and the steps to and from anon and service
        // change the role itself. A claim left over from the previous turn would show as another
        // caller's rows.
        const QStringList turns{"A", "A", "B", "anon", "A", "service", "B", "B", "anon", "A", "B", "A"};
        for (const QString &who : turns) {
            const Reply r = c.get("/rest/v1/lb_projects?select=id&order=id", tokenFor(who));
            QVERIFY2(r.status == 200, r.body.constData());
            QVERIFY2(ids(r.array()) == expected.value(who), qPrintable(who));
        }
    }

    // Paths are appended to the REST root as written, without encoding, so they must already be
    // valid in a URL. The expected JSON is compared by structure: spacing and the order of keys do
    // not count, the order of rows does.
    void embedding_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("expected");
        // The hint after the exclamation mark names the foreign key to follow, needed because two
        // of them link the tables. The order parameter prefixed with the embed's name sorts the
        // children alone: Pour before Dig, descending by title.
        QTest::newRow("one-to-many with hint and order")
            << "service"
            << "lb_projects?select=id,lb_tasks!lb_tasks_project_id_fkey(title)&id=eq.1&lb_tasks.order=title.desc"
            << QByteArray(R"([{"id":1,"lb_tasks":[{"title":"Pour"},{"title":"Dig"}]}])");
        // The hint may also be the name of the referencing column. Seen from a task there is one
        // project at most, so the embed is an object and not an array, and the alias in front of
        // the colon becomes its key.
        QTest::newRow("many-to-one by column hint with alias")
            << "service"
            << "lb_tasks?select=title,project:lb_projects!project_id(name)&id=eq.10"
            << QByteArray(R"([{"title":"Dig","project":{"name":"Alpha"}}])");
        // Follows the other foreign key. Task 10 has project 3 as its reviewer project and gets
        // Gamma; task 11 has none and keeps its row, with null in place of the object.
        QTest::newRow("second relation by constraint name")
            << "service"
            << "lb_tasks?select=title,reviewer:lb_projects!lb_tasks_reviewer_fkey(name)&id=in.(10,11)&order=id"
            << QByteArray(R"([{"title":"Dig","reviewer":{"name":"Gamma"}},{"title":"Pour","reviewer":null}])");
        // With !inner a parent needs at least one child that passes the child filter. Tasks 10 and
        // 14 are the done ones, so projects 1 and 4 remain. The filter addresses the embed by its
        // alias t.
        QTest::newRow("inner join filters parents")
            << "service"
            << "lb_projects?select=id,t:lb_tasks!lb_tasks_project_id_fkey!inner(id)&t.done=is.true&order=id"
            << QByteArray(R"([{"id":1,"t":[{"id":10}]},{"id":4,"t":[{"id":14}]}])");
        // The same request without !inner: the filter now only thins out the children. Projects 2
        // and 3 stay with an empty array, because task 12 has a null done and task 13 a false one.
        QTest::newRow("left join keeps parents")
            << "service"
            << "lb_projects?select=id,t:lb_tasks!lb_tasks_project_id_fkey(id)&t.done=is.true&order=id"
            << QByteArray(R"([{"id":1,"t":[{"id":10}]},{"id":2,"t":[]},{"id":3,"t":[]},{"id":4,"t":[{"id":14}]}])");
        // Goes from a task up to its project and from there down to the project's tasks, so Frame
        // appears at both ends. The path is written as two adjacent literals that join to
        // id=eq.12.
        QTest::newRow("nested both directions")
            << "service"
            << "lb_tasks?select=title,p:lb_projects!project_id(name,ts:lb_tasks!lb_tasks_project_id_fkey(title))&id=eq."
               "12"
            << QByteArray(R"([{"title":"Frame","p":{"name":"Beta","ts":[{"title":"Frame"}]}}])");
        // Without an alias a path takes its last step as the key, so meta->>stage answers under
        // "stage". Taken with the single arrow, site stays an object, while city comes as plain
        // text.
        QTest::newRow("aliases and json paths")
            << "service"
            << "lb_projects?select=n:name,meta->>stage,city:meta->site->>city,site:meta->site&id=eq.1"
            << QByteArray(R"([{"n":"Alpha","stage":"tender","city":"Leeds","site":{"city":"Leeds"}}])");
        // An anonymous caller gets tasks 10, 11 and 14, those of the public projects. Frame and
        // Roof belong to private ones and do not appear, not even as a row with a null project.
        QTest::newRow("embedded rows obey RLS")
            << "anon"
            << "lb_tasks?select=title,lb_projects!project_id(name)&order=id"
            << QString::fromUtf8(
                   R"([{"title":"Dig","lb_projects":{"name":"Alpha"}},{"title":"Pour","lb_projects":{"name":"Alpha"}},{"title":"Tile","lb_projects":{"name":"%1"}}])")
                   .arg(obrien)
                   .toUtf8();
        // The place of nulls is stated instead of left to the database, where descending order
        // would put them first. Budgets run 300, 100, 50, null, hence projects 3, 1, 4, 2.
        QTest::newRow("ordering nulls last") << "service"
                                             << "lb_projects?select=id&order=budget.desc.nullslast"
                                             << QByteArray(R"([{"id":3},{"id":1},{"id":4},{"id":2}])");
        QTest::newRow("ordering nulls first") << "service"
                                              << "lb_projects?select=id&order=budget.asc.nullsfirst"
                                              << QByteArray(R"([{"id":2},{"id":4},{"id":1},{"id":3}])");
        // True sorts after false, so descending order puts the public projects first. The second
        // key decides within each half: 4 before 1, then 3 before 2.
        QTest::newRow("ordering by two columns") << "service"
                                                 << "lb_projects?select=id&order=is_public.desc,id.desc"
                                                 << QByteArray(R"([{"id":4},{"id":1},{"id":3},{"id":2}])");
    }
    // Runs one path and compares the whole answer, so a surplus key or row fails as surely as an
    // absent one.
    void embedding() {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QByteArray, expected);
        const Reply r = c.get("/rest/v1/" + path, tokenFor(who));
        QVERIFY2(r.status == 200, r.body.constData());
        // QJsonDocument holds an array or an object, so the expected text is wrapped in brackets
        // and its first element taken. This gives a value of the same kind as the reply's JSON,
        // whatever that kind is.
        QCOMPARE(r.json(), QJsonDocument::fromJson("[" + expected + "]").array().first());
    }

    // Checks how paging is reported. Content-Range has the form first-last/total with positions
    // counted from 0, and an asterisk stands for a part that is not known or does not exist.
    void rangesAndCounts() {
        const QByteArray svc = c.serviceKey;
        Reply r = c.get("/rest/v1/lb_projects?select=id&order=id&limit=2&offset=1", svc, {{"Prefer", "count=exact"}});
        // Offset 1 skips project 1 and limit 2 takes projects 2 and 3, which are positions 1 and 2
        // out of 4. The status is 206 because a total was asked for and the page is smaller than
        // it.
        QCOMPARE(r.status, 206);
        QCOMPARE(ids(r.array()), (QList<qint64>{2, 3}));
        QCOMPARE(r.header("Content-Range"), QByteArray("1-2/4"));

        // The Range header is another way to page, with both ends included, so 0-1 means two rows.
        // No count is requested here, so the total is an asterisk and the status stays 200
        // although more rows exist.
        r = c.get("/rest/v1/lb_projects?select=id&order=id", svc, {{"Range", "0-1"}, {"Range-Unit", "items"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(ids(r.array()), (QList<qint64>{1, 2}));
        QCOMPARE(r.header("Content-Range"), QByteArray("0-1/*"));

        // HEAD answers the headers that GET would give and no body, so a client can learn the
        // total, 4, without transferring a row.
        r = c.send("HEAD", "/rest/v1/lb_projects?select=id", {}, svc, {{"Prefer", "count=exact"}});
        QCOMPARE(r.status, 200);
        QVERIFY(r.body.isEmpty());
        QCOMPARE(r.header("Content-Range"), QByteArray("0-3/4"));

        // With no rows there is no first or last position, so the range itself becomes an asterisk
        // while the counted total is 0.
        r = c.get("/rest/v1/lb_projects?select=id&id=gt.100", svc, {{"Prefer", "count=exact"}});
        QCOMPARE(r.header("Content-Range"), QByteArray("*/0"));
    }

    // An inner embed drops the parents it has no row for from the total too: the count is of the
    // rows the same filters and joins keep, before paging; a left embed's filter drops none.
    void countsUnderInnerEmbeds_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("rows"); // ids of the rows answered (none for HEAD)
        QTest::addColumn<QByteArray>("range");
        // The alias t and the foreign key hint are common to the rows below, which add either
        // !inner or nothing, then the child columns. The filter t.done refers to this alias and
        // must change with it.
        const QString tasks = QStringLiteral("t:lb_tasks!lb_tasks_project_id_fkey");
        const QString doneTasks = "lb_projects?select=id," + tasks + "!inner(id)&t.done=is.true&order=id";
        QTest::newRow("child filter") << QByteArray("GET") << doneTasks << QList<qint64>{1, 4} << QByteArray("0-1/2");
        // Projects 1 and 4 have a done task. Offset 1 leaves the second of them, so the range is
        // 1-1 while the total stays 2: the count is taken over the filtered parents, not over the
        // page.
        QTest::newRow("child filter, paged")
            << QByteArray("GET") << doneTasks + "&limit=1&offset=1" << QList<qint64>{4} << QByteArray("1-1/2");
        // A filter on the parent narrows the same set: of projects 1 and 4, only 1 has an id below
        // 4, and the total falls to 1 with it.
        QTest::newRow("child and parent filter")
            << QByteArray("GET") << doneTasks + "&id=lt.4" << QList<qint64>{1} << QByteArray("0-0/1");
        QTest::newRow("HEAD") << QByteArray("HEAD") << doneTasks << QList<qint64>{} << QByteArray("0-1/2");
        // The join in the other direction: tasks whose project is public. Tasks 10 and 11 belong
        // to project 1 and task 14 to project 4, so the total is 3.
        QTest::newRow("to-one embed")
            << QByteArray("GET") << "lb_tasks?select=id,p:lb_projects!project_id!inner(id)&p.is_public=is.true&order=id"
            << QList<qint64>{10, 11, 14} << QByteArray("0-2/3");
        // The inner condition passes up two levels. A project needs a task that itself has a
        // reviewer project: task 10 has project 3 and task 14 has project 1, so projects 1 and 4
        // remain.
        QTest::newRow("inner within inner")
            << QByteArray("GET")
            << "lb_projects?select=id," + tasks + "!inner(id,r:lb_projects!lb_tasks_reviewer_fkey!inner(id))&order=id"
            << QList<qint64>{1, 4} << QByteArray("0-1/2");
        QTest::newRow("left embed keeps every parent")
            << QByteArray("GET") << "lb_projects?select=id," + tasks + "(id)&t.done=is.true&order=id"
            << QList<qint64>{1, 2, 3, 4} << QByteArray("0-3/4");
    }
    // Checks the total against the rows in one request, so that a count worked out apart from the
    // joins would show up.
    void countsUnderInnerEmbeds() {
        QFETCH(QByteArray, method);
        QFETCH(QString, query);
        QFETCH(QList<qint64>, rows);
        QFETCH(QByteArray, range);
        const Reply r = c.send(method, "/rest/v1/" + query, {}, c.serviceKey, {{"Prefer", "count=exact"}});
        // Both codes are accepted because the paged row answers part of its total and the others
        // answer all of it. The range below tells them apart more exactly than the status.
        QVERIFY2(r.status == 200 || r.status == 206, r.body.constData());
        if (method == "GET") {
            QCOMPARE(ids(r.array()), rows);
        }
        QCOMPARE(r.header("Content-Range"), range);
    }

    // The three rows cover one match, none and more than one. The filters run against the seeded
    // projects: ids below 3 are 1 and 2, hence "2 rows" in the details.
    void singleObject_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("details");
        QTest::newRow("one row") << "id=eq.1" << 200 << "";
        QTest::newRow("no row") << "id=eq.999" << 406 << "The result contains 0 rows";
        QTest::newRow("many rows") << "id=lt.3" << 406 << "The result contains 2 rows";
    }
    // The Accept header asks for a bare object instead of an array, which makes sense for exactly
    // one row. Any other number is refused with 406 and the code PGRST116, and the details state
    // how many rows were found.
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

    // One story in which the steps build on each other: project 20 is made first, tasks A and B go
    // under it, and the upserts, updates and refusals then work on those two. The final delete
    // takes the tasks along, which returns the tables to the seeded rows that later tests count. A
    // failure halfway leaves rows behind for those tests.
    void writes() {
        const QByteArray a = c.userToken(userA);
        // Insert with representation and a select on it.
        Reply r = c.post("/rest/v1/lb_projects?select=name,owner_id",
                         QJsonObject{{"id", 20}, {"name", "Delta"}, {"owner_id", userA}}, a,
                         {{"Prefer", "return=representation"}});
        // The select on the URL shapes the returned row, so the id that was sent does not come
        // back.
        QCOMPARE(r.status, 201);
        QCOMPARE(r.array(), (QJsonArray{QJsonObject{{"name", "Delta"}, {"owner_id", userA}}}));
        // Headers only: the new row's address.
        r = c.post("/rest/v1/lb_projects", QJsonObject{{"id", 21}, {"name", "Epsilon"}, {"owner_id", userA}}, a,
                   {{"Prefer", "return=headers-only"}});
        QCOMPARE(r.status, 201);
        QVERIFY(r.body.isEmpty());
        // The address is built from the primary key of the new row. Project 21 exists for this
        // check alone and is deleted straight away.
        QCOMPARE(r.header("Location"), QByteArray("/lb_projects?id=eq.21"));
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_projects?id=eq.21", {}, a).status, 204);
        // Minimal return: no body.
        r = c.post("/rest/v1/lb_tasks",
                   QJsonArray{QJsonObject{{"project_id", 20}, {"title", "A"}},
                              QJsonObject{{"project_id", 20}, {"title", "B"}}},
                   a);
        // Without a Prefer header a write answers 201 and an empty body. These two tasks have no
        // priority given, which the single-object step later makes use of.
        QCOMPARE(r.status, 201);
        QVERIFY(r.body.isEmpty());
        // Rows with differing keys: with missing=default a left-out key takes the column default.
        r = c.post("/rest/v1/lb_projects?columns=id,name,owner_id,tags&select=id,tags",
                   QJsonArray{QJsonObject{{"id", 22}, {"name", "Zeta"}, {"owner_id", userA}, {"tags", QJsonArray{"x"}}},
                              QJsonObject{{"id", 23}, {"name", "Eta"}, {"owner_id", userA}}},
                   a, {{"Prefer", "return=representation,missing=default"}});
        QCOMPARE(r.status, 201);
        // Project 22 keeps the tag it was sent with, and 23 gets an empty array from the column
        // default. The columns parameter lists tags for both rows, so without missing=default the
        // second would carry a null.
        QCOMPARE(r.array(), (QJsonArray{QJsonObject{{"id", 22}, {"tags", QJsonArray{"x"}}},
                                        QJsonObject{{"id", 23}, {"tags", QJsonArray{}}}}));
        // Without it the left-out key is NULL, which the NOT NULL column refuses.
        r = c.post("/rest/v1/lb_projects?columns=id,name,owner_id,tags",
                   QJsonArray{QJsonObject{{"id", 24}, {"name", "Theta"}, {"owner_id", userA}}}, a);
        // 23502 is PostgreSQL's code for a null in a NOT NULL column. Project 24 is therefore
        // never stored, and the delete below names only 22 and 23.
        QCOMPARE(r.status, 400);
        QCOMPARE(r.object().value("code").toString(), QString("23502"));
        QCOMPARE(c.send("DELETE", "/rest/v1/lb_projects?id=in.(22,23)", {}, a).status, 204);
        // Upsert: merge updates the existing row, ignore leaves it.
        r = c.post("/rest/v1/lb_tasks?on_conflict=project_id,title&select=title,priority",
                   QJsonArray{QJsonObject{{"project_id", 20}, {"title", "A"}, {"priority", 9}}}, a,
                   {{"Prefer", "return=representation,resolution=merge-duplicates"}});
        // The conflict target is the pair project_id and title, so task A of project 20 is found
        // and its priority becomes 9. The status is 201 even though no row was added.
        QCOMPARE(r.status, 201);
        QCOMPARE(r.array(), (QJsonArray{QJsonObject{{"title", "A"}, {"priority", 9}}}));
        r = c.post("/rest/v1/lb_tasks?on_conflict=project_id,title",
                   QJsonArray{QJsonObject{{"project_id", 20}, {"title", "A"}, {"priority", 1}}}, a,
                   {{"Prefer", "return=representation,resolution=ignore-duplicates"}});
        // A row that was skipped is not part of the representation, so the answer is an empty
        // array and not the stored task.
        QCOMPARE(r.array(), QJsonArray{});
        // Update with filters and representation.
        r = c.send("PATCH", "/rest/v1/lb_tasks?project_id=eq.20&title=eq.B&select=title,done", R"({"done":true})", a,
                   {{"Prefer", "return=representation"}});
        // Both filters must hold, so B alone is changed. The representation is read after the
        // update and shows the new value of done.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array(), (QJsonArray{QJsonObject{{"title", "B"}, {"done", true}}}));
        // Another member's rows are invisible to an update.
        r = c.send("PATCH", "/rest/v1/lb_projects?id=eq.3", R"({"name":"Stolen"})", a,
                   {{"Prefer", "return=representation"}});
        // Project 3 belongs to the other user and is private, so the update finds no row. That is
        // a success with an empty result, not a refusal: a caller cannot tell a hidden project
        // from one that does not exist.
        QCOMPARE(r.status, 200);
        QCOMPARE(r.array(), QJsonArray{});
        // A single-object write that touches two rows is refused and undone.
        r = c.send("PATCH", "/rest/v1/lb_tasks?project_id=eq.20", R"({"priority":7})", a,
                   {{"Prefer", "return=representation"}, {"Accept", "application/vnd.pgrst.object+json"}});
        // Both tasks match while one object was asked for. The number of rows is known only after
        // the update has run, so refusing has to include undoing it.
        QCOMPARE(r.status, 406);
        // Looks for the value the refused update tried to set. A has priority 9 and B has none, so
        // a row with 7 could come only from a change that was not undone.
        r = c.get("/rest/v1/lb_tasks?select=priority&project_id=eq.20&priority=eq.7", a);
        QCOMPARE(r.array(), QJsonArray{});
        // Delete with representation; the cascade removes the tasks.
        r = c.send("DELETE", "/rest/v1/lb_projects?id=eq.20&select=id", {}, a, {{"Prefer", "return=representation"}});
        QCOMPARE(r.status, 200);
        QCOMPARE(ids(r.array()), QList<qint64>{20});
        // Reads with the service key on purpose: for the owner an empty list could also mean
        // hidden rows, here it means that they are gone.
        r = c.get("/rest/v1/lb_tasks?project_id=eq.20", c.serviceKey);
        QCOMPARE(r.array(), QJsonArray{});
    }

    // Each row holds a whole request and the status, code and message it must produce. Codes
    // beginning with PGRST are the REST layer's own, the five-character ones are PostgreSQL's
    // error codes. Messages are compared in full, so a change of wording is a failure.
    void errors_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("who");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing table") << QByteArray("GET") << "lb_nothing" << QByteArray() << "anon" << 404
                                       << "PGRST205"
                                       << "Could not find the table 'public.lb_nothing' in the schema cache";
        QTest::newRow("missing column in select")
            << QByteArray("GET") << "lb_projects?select=nope" << QByteArray() << "anon" << 400 << "42703"
            << "column lb_projects.nope does not exist";
        // An unknown column in a body is reported with a different code and wording from one in a
        // select, which has PostgreSQL's 42703, so a client can tell the two apart.
        QTest::newRow("missing column in body")
            << QByteArray("POST") << "lb_projects" << QByteArray(R"({"nope":1})") << "service" << 400 << "PGRST204"
            << "Could not find the 'nope' column of 'lb_projects' in the schema cache";
        // The comma separates two columns, and all that follows it is taken as one name. The
        // message repeats that name complete with its semicolon, which shows it was looked up as
        // an identifier and not run.
        QTest::newRow("column name injection")
            << QByteArray("GET") << "lb_projects?select=" + enc("id,name;drop table lb_tasks--") << QByteArray()
            << "anon" << 400 << "42703"
            << "column lb_projects.name;drop table lb_tasks-- does not exist";
        // A double quote would end a quoted identifier, so this name is refused while the request
        // is being parsed, with PGRST100, and not as an unknown column.
        QTest::newRow("quote in column name")
            << QByteArray("GET") << "lb_projects?select=" + enc("na\"me") << QByteArray() << "anon" << 400 << "PGRST100"
            << "\"failed to parse (na\"me)\"";
        QTest::newRow("order injection") << QByteArray("GET") << "lb_projects?order=" + enc("id;delete from lb_tasks")
                                         << QByteArray() << "anon" << 400 << "42703"
                                         << "column lb_projects.id;delete from lb_tasks does not exist";
        // Project 1 is seeded, so its id is already taken. This violation and the foreign key one
        // below answer 409, while the check constraint further down answers 400.
        QTest::newRow("unique violation") << QByteArray("POST") << "lb_projects"
                                          << QByteArray(R"({"id":1,"name":"Again"})") << "service" << 409 << "23505"
                                          << "duplicate key value violates unique constraint \"lb_projects_pkey\"";
        QTest::newRow("foreign key violation")
            << QByteArray("POST") << "lb_tasks" << QByteArray(R"({"project_id":999,"title":"x"})") << "service" << 409
            << "23503"
            << "insert or update on table \"lb_tasks\" violates foreign key constraint \"lb_tasks_project_id_fkey\"";
        QTest::newRow("check violation")
            << QByteArray("POST") << "lb_projects" << QByteArray(R"({"name":""})") << "service" << 400 << "23514"
            << "new row for relation \"lb_projects\" violates check constraint \"lb_projects_name_check\"";
        // A is signed in but names B as the owner, which the policy does not allow. The row after
        // it has the same code, 42501, but an anonymous caller, and gets 401 instead of 403: the
        // status depends on whether the caller has signed in.
        QTest::newRow("RLS refuses insert")
            << QByteArray("POST") << "lb_projects"
            << QString::fromUtf8(R"({"name":"Mine","owner_id":"%1"})").arg(userB).toUtf8() << "A" << 403 << "42501"
            << "new row violates row-level security policy for table \"lb_projects\"";
        QTest::newRow("anon may not insert")
            << QByteArray("POST") << "lb_projects" << QByteArray(R"({"name":"Anon"})") << "anon" << 401 << "42501"
            << "new row violates row-level security policy for table \"lb_projects\"";
        QTest::newRow("missing function")
            << QByteArray("POST") << "rpc/lb_nothing" << QByteArray("{}") << "anon" << 404 << "PGRST202"
            << "Could not find the function public.lb_nothing without parameters in the schema cache";
        // An error raised inside a procedure keeps its own code and message on the way out, so the
        // text sent in comes back word for word.
        QTest::newRow("raised error") << QByteArray("POST") << "rpc/lb_fail" << QByteArray(R"({"message":"Bad input"})")
                                      << "anon" << 400 << "22023"
                                      << "Bad input";
        // Both foreign keys fit an embed without a hint, and the server answers 300 instead of
        // picking one. The hints in the embedding rows are there to avoid this.
        QTest::newRow("ambiguous embedding")
            << QByteArray("GET") << "lb_projects?select=id,lb_tasks(id)" << QByteArray() << "anon" << 300 << "PGRST201"
            << "Could not embed because more than one relationship was found for 'lb_projects' and 'lb_tasks'";
        // The text after the equals sign is quoted back in the message, so zz is reported as part
        // of the filter and not as a column.
        QTest::newRow("bad operator") << QByteArray("GET") << "lb_projects?id=zz.1" << QByteArray() << "anon" << 400
                                      << "PGRST100"
                                      << "\"failed to parse filter (zz.1)\" (line 1, column 1)";
    }
    // Sends the request and checks the error object as a whole, then looks at the data.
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
        // The keys must be present even when they have nothing to say, so the check is on their
        // presence and not on a value.
        QVERIFY(r.object().contains("details"));
        QVERIFY(r.object().contains("hint"));
        // Nothing a request sent changed the schema or the data.
        QCOMPARE(c.get("/rest/v1/lb_tasks?select=id", c.serviceKey).array().size(), 5);
    }

    // A write that asks for what this server does not honour under handling=strict, or sends a body
    // it would not read as its sender meant, is refused and leaves nothing behind; one that asks to be
    // rolled back is answered as if it had committed and then undone.
    void writesOnlyAsAsked_data() {
        // The committed column is separate from the status because the two can differ: a rolled
        // back write answers 201 and still must leave no row.
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("committed");
        const QByteArray json("application/json");
        QTest::newRow("strict, unknown") << json << QByteArray("handling=strict, foo=bar") << 400 << "PGRST122"
                                         << false;
        QTest::newRow("strict, unsupported")
            << json << QByteArray("handling=strict, timezone=UTC, return=minimal") << 400 << "PGRST122" << false;
        // The preference return is known but the value is not, and under strict handling that is
        // refused just like an unknown name. The order of the preferences does not matter either:
        // handling comes last here and first in the rows above.
        QTest::newRow("strict, unknown value")
            << json << QByteArray("return=everything, handling=strict") << 400 << "PGRST122" << false;
        QTest::newRow("strict, all known")
            << json << QByteArray("handling=strict, return=representation") << 201 << QString() << true;
        // Without handling=strict a preference that is not understood is skipped, and the write
        // goes through.
        QTest::newRow("lenient, unknown") << json << QByteArray("foo=bar") << 201 << QString() << true;
        QTest::newRow("rolled back") << json << QByteArray("tx=rollback, return=representation") << 201 << QString()
                                     << false;
        QTest::newRow("strict, rolled back")
            << json << QByteArray("handling=strict, tx=rollback") << 201 << QString() << false;
        QTest::newRow("committed as said") << json << QByteArray("tx=commit") << 201 << QString() << true;
        // A parameter after the media type must not turn JSON into an unknown type, so the
        // comparison has to be on the type itself. No Prefer header is sent with this row or the
        // ones after it.
        QTest::newRow("JSON with a charset")
            << QByteArray("application/json; charset=utf-8") << QByteArray() << 201 << QString() << true;
        QTest::newRow("plain text") << QByteArray("text/plain") << QByteArray() << 415 << "PGRST107" << false;
        QTest::newRow("CSV") << QByteArray("text/csv") << QByteArray() << 415 << "PGRST107" << false;
        QTest::newRow("form") << QByteArray("application/x-www-form-urlencoded") << QByteArray() << 415 << "PGRST107"
                              << false;
    }
    // Posts one project under the row's conditions, checks the answer, then reads back whether the
    // project was stored.
    void writesOnlyAsAsked() {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, prefer);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(bool, committed);
        // The name comes from the data row's tag, so a project left over from one row cannot be
        // counted for another. Tags contain spaces and commas, which is why the name goes through
        // enc() in the URLs below.
        const QString name = QStringLiteral("asked %1").arg(QString::fromUtf8(QTest::currentDataTag()));
        const QByteArray body = QJsonDocument(QJsonObject{{"name", name}, {"is_public", true}}).toJson();
        QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", contentType}};
        if (!prefer.isEmpty()) {
            headers.append({"Prefer", prefer});
        }
        const Reply r = c.send("POST", "/rest/v1/lb_projects", body, c.serviceKey, headers);
        QVERIFY2(r.status == status, r.body.constData());
        if (!code.isEmpty()) {
            QCOMPARE(r.object().value("code").toString(), code);
        }
        // The answer must say that the rollback was applied, since the status and body look the
        // same as for a committed write.
        if (prefer.contains("tx=rollback")) {
            QVERIFY(r.header("Preference-Applied").contains("tx=rollback"));
        }
        // A rolled back write with return=representation is checked here too: the row is answered
        // as it stood inside the transaction.
        if (prefer.contains("return=representation") && status == 201) {
            QCOMPARE(r.array().first().toObject().value("name").toString(), name);
        }
        const QString stored = "/rest/v1/lb_projects?select=id&name=eq." + enc(name);
        // Read in a separate request, so it sees committed data only.
        QCOMPARE(c.get(stored, c.serviceKey).array().size(), committed ? 1 : 0);
        // Removes the project where one was stored and matches nothing otherwise. Tests that list
        // the projects without a filter depend on it.
        c.send("DELETE", "/rest/v1/lb_projects?name=eq." + enc(name), {}, c.serviceKey);
    }

    // A call asked to be rolled back is answered as it ran, and what it wrote is undone.
    void callsRolledBack() {
        const QByteArray svc = c.serviceKey;
        const Reply r = c.send("POST", "/rest/v1/rpc/lb_add_project", R"({"p_name":"called back"})", svc,
                               {{"Prefer", "tx=rollback"}});
        QVERIFY2(r.status == 200, r.body.constData());
        // A positive number shows that the procedure really ran and gave its result. The count
        // below then shows that the row it added did not outlive the call.
        QVERIFY(r.json().toInteger() > 0);
        QVERIFY(r.header("Preference-Applied").contains("tx=rollback"));
        QCOMPARE(c.get("/rest/v1/lb_projects?select=id&name=eq." + enc("called back"), svc).array().size(), 0);
    }

    // A company's administrator may name only a member of their own company as a member's manager;
    // another company's member and a member that does not exist are refused alike.
    void managersStayInTheirCompany() {
        QList<QString> users;
        QByteArray adminToken;
        // Signs up two users through the auth endpoint. The random part of the address lets the
        // test run again on the same data without meeting an address already taken. Only the first
        // user's token is kept, as the second never makes a request.
        for (int i = 0; i < 2; ++i) {
            const QString email = "manager" + QString::number(i) + "." +
                                  QUuid::createUuid().toString(QUuid::Id128).left(8) + "@example.com";
            const Reply r = c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "correct horse"}});
            QCOMPARE(r.status, 200);
            users.append(r.object().value("user").toObject().value("id").toString());
            if (i == 0) {
                adminToken = r.object().value("access_token").toString().toUtf8();
            }
        }
        const QString own = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString other = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString admin = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString colleague = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString stranger = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // Makes two companies with SQL instead of requests. The second user is a member of both,
        // once as the colleague and once as the stranger, so the refusal below has to come from
        // the membership's company and not from the person. The first user's id is bound to
        // :'value', which psql quotes as a literal; an empty result means that no error was
        // reported.
        const QString setup =
            runSql(c,
                   QStringLiteral(
                       "insert into public.workspaces (id, name) values ('%1', 'Own Ltd'), ('%2', 'Other Ltd');\n"
                       "insert into public.workspace_members (id, workspace_id, user_id, role, company_role) values "
                       "('%3', '%1', :'value', 'admin', 'company_admin'), ('%4', '%1', '%6', 'member', 'user'), "
                       "('%5', '%2', '%6', 'member', 'user');\n")
                       .arg(own, other, admin, colleague, stranger, users[1])
                       .toUtf8(),
                   users[0]);
        QVERIFY2(setup.isEmpty(), qPrintable(setup));
        // Asks, as the administrator, to set the manager of the colleague's membership. The row
        // being changed stays the same in the three calls, so the named manager is the only thing
        // that varies.
        auto point = [&](const QString &manager) {
            return c.send("PATCH", "/rest/v1/workspace_members?id=eq." + colleague,
                          QJsonDocument(QJsonObject{{"manager_member_id", manager}}).toJson(), adminToken);
        };
        const Reply foreign = point(stranger);
        const Reply missing = point(QUuid::createUuid().toString(QUuid::WithoutBraces));
        QVERIFY2(foreign.status == 400, foreign.body.constData());
        // Status, code and message are compared with each other and not with fixed texts. If they
        // differed, the answer would tell the administrator whether a membership id exists in
        // another company.
        QCOMPARE(missing.status, foreign.status);
        QCOMPARE(missing.object().value("code"), foreign.object().value("code"));
        QCOMPARE(missing.object().value("message"), foreign.object().value("message"));
        // The counterpart of the two refusals: a manager from the same company is accepted, so
        // they were not caused by a general lack of rights. No representation is asked for, hence
        // 204.
        const Reply fine = point(admin);
        QVERIFY2(fine.status == 204, fine.body.constData());
    }

    // A project's money columns are read only through the commercial check: a member who sees the
    // project reads every other column, a read naming them (or all columns) is refused, and the
    // procedure answers them to the commercial member alone; a member without the right cannot
    // change them either.
    void projectMoneyColumnsNeedTheCommercialRight() {
        QList<QString> users;
        QList<QByteArray> tokens;
        // The order of sign-up gives the roles: index 0 becomes the company's administrator in the
        // setup below and index 1 an ordinary member.
        for (int i = 0; i < 2; ++i) {
            const QString email = "money" + QString::number(i) + "." +
                                  QUuid::createUuid().toString(QUuid::Id128).left(8) + "@example.com";
            const Reply r = c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "correct horse"}});
            QCOMPARE(r.status, 200);
            users.append(r.object().value("user").toObject().value("id").toString());
            tokens.append(r.object().value("access_token").toString().toUtf8());
        }
        // References into the list, which must not grow or change after this point or they would
        // be left dangling.
        const QByteArray &commercial = tokens[0];
        const QByteArray &viewer = tokens[1];
        const QString workspace = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString project = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString viewerMember = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The viewer is given can_edit on the project but no company role. That separates the two
        // rights: whatever is refused later is refused for want of the commercial right, not
        // because the project is out of reach.
        const QString setup = runSql(
            c,
            QStringLiteral(
                "insert into public.workspaces (id, name) values ('%1', 'Money Ltd');\n"
                "insert into public.workspace_members (workspace_id, user_id, role, company_role) values "
                "('%1', :'value', 'admin', 'company_admin');\n"
                "insert into public.workspace_members (id, workspace_id, user_id) values ('%3', '%1', '%4');\n"
                "insert into public.projects (id, workspace_id, project_name, contract_value, original_tender_sum, "
                "purchase_order_value, letter_of_intent_value) values ('%2', '%1', 'Money Yard', 1000, 900, 800, "
                "700);\n"
                "insert into public.project_assignments (project_id, workspace_id, member_id, user_id, can_edit) "
                "values ('%2', '%1', '%3', '%4', true);\n")
                .arg(workspace, project, viewerMember, users[1])
                .toUtf8(),
            users[0]);
        QVERIFY2(setup.isEmpty(), qPrintable(setup));
        // Ends in an open select, so that the loop can append each set of columns to it.
        const QString row = "/rest/v1/projects?id=eq." + project + "&select=";
        // Both tokens go through the same refusals. The commercial member also has to use the
        // procedure, since reading the columns from the table is closed to either of them.
        for (const QByteArray &token : tokens) {
            // Covers the four money columns, one of them next to a harmless column, and the
            // asterisk. One column without permission makes the whole read fail; it is not quietly
            // left out of the rows.
            for (const char *columns :
                 {"contract_value", "id,original_tender_sum", "purchase_order_value", "letter_of_intent_value", "*"}) {
                const Reply refused = c.get(row + QLatin1String(columns), token);
                QVERIFY2(refused.status == 401 || refused.status == 403, refused.body.constData());
                QCOMPARE(refused.object().value("code").toString(), QStringLiteral("42501"));
            }
            // The other columns of the same row remain readable for both, which shows that the
            // project itself is visible and the refusals concern the columns.
            const Reply plain = c.get(row + "id,project_name,current_valuation", token);
            QCOMPARE(plain.status, 200);
            QCOMPARE(plain.array().size(), 1);
        }
        // Calls the procedure with a list holding this one project. An empty token makes the call
        // anonymous.
        auto values = [&](const QByteArray &token) {
            return c.post("/rest/v1/rpc/project_commercial_values", QJsonObject{{"p_project_ids", QJsonArray{project}}},
                          token);
        };
        const Reply answered = values(commercial);
        QCOMPARE(answered.status, 200);
        QCOMPARE(answered.array().size(), 1);
        const QJsonObject money = answered.array().first().toObject();
        QCOMPARE(money.value("project_id").toString(), project);
        QCOMPARE(money.value("contract_value").toDouble(), 1000.0);
        QCOMPARE(money.value("letter_of_intent_value").toDouble(), 700.0);
        // The viewer gets a success with no rows, while an anonymous caller gets the error 42501.
        // Code that uses the procedure has to handle both outcomes.
        QCOMPARE(values(viewer).array().size(), 0);
        QCOMPARE(values({}).object().value("code").toString(), QStringLiteral("42501")); // anonymous

        // The viewer edits the project's other columns, never the money ones.
        const QString target = "/rest/v1/projects?id=eq." + project;
        // The representation is requested so that the number of changed rows can be seen. The
        // callers add select=id, because answering all columns would read the money columns and be
        // refused for that reason alone.
        auto patch = [&](const QString &path, const QJsonObject &set, const QByteArray &token) {
            return c.send("PATCH", path, QJsonDocument(set).toJson(QJsonDocument::Compact), token,
                          {{"Content-Type", "application/json"}, {"Prefer", "return=representation"}});
        };
        const Reply renamed = patch(target + "&select=id", QJsonObject{{"project_name", "Money Yard 2"}}, viewer);
        QVERIFY2(renamed.status == 200 && renamed.array().size() == 1, renamed.body.constData());
        // The viewer can rename the project but not set its value. The amount is read back as the
        // commercial member and must still be 1000, so the refusal is checked by its effect and
        // not only by its code.
        const Reply changed = patch(target + "&select=id", QJsonObject{{"contract_value", 1}}, viewer);
        QCOMPARE(changed.object().value("code").toString(), QStringLiteral("42501"));
        QCOMPARE(values(commercial).array().first().toObject().value("contract_value").toDouble(), 1000.0);
        // The same request from the commercial member succeeds and the procedure then answers
        // 1200, so the refusal above depended on the caller and not on the column being closed to
        // updates.
        QCOMPARE(patch(target + "&select=id", QJsonObject{{"contract_value", 1200}}, commercial).status, 200);
        QCOMPARE(values(commercial).array().first().toObject().value("contract_value").toDouble(), 1200.0);
    }

    // The client review token is kept only as its hash: the statement's row and every read of it
    // hold no working link. Each link asked for is a new token and the one before is refused at
    // once; members who do not share the link can neither rotate nor read it, and change nothing.
    void commercialReviewTokenIsKeptHashed() {
        QList<QString> users;
        QList<QByteArray> tokens;
        // As in the money test, index 0 becomes the administrator and index 1 the member without
        // commercial rights.
        for (int i = 0; i < 2; ++i) {
            const QString email = "review" + QString::number(i) + "." +
                                  QUuid::createUuid().toString(QUuid::Id128).left(8) + "@example.com";
            const Reply r = c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "correct horse"}});
            QCOMPARE(r.status, 200);
            users.append(r.object().value("user").toObject().value("id").toString());
            tokens.append(r.object().value("access_token").toString().toUtf8());
        }
        const QByteArray &admin = tokens[0];
        const QByteArray &viewer = tokens[1]; // sees the project, not its commercial figures
        const QString workspace = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString project = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QString viewerMember = QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The project gets an empty statement, since the review pages answer a statement and need
        // one to exist. The viewer is assigned to the project, so the refusals later on are about
        // the commercial right and not about access to the project.
        const QString setup = runSql(
            c,
            QStringLiteral(
                "insert into public.workspaces (id, name) values ('%1', 'Review Ltd');\n"
                "insert into public.workspace_members (workspace_id, user_id, role, company_role) values "
                "('%1', :'value', 'admin', 'company_admin');\n"
                "insert into public.workspace_members (id, workspace_id, user_id) values ('%3', '%1', '%4');\n"
                "insert into public.projects (id, workspace_id, project_name) values ('%2', '%1', 'Review Yard');\n"
                "insert into public.project_assignments (project_id, workspace_id, member_id, user_id) values "
                "('%2', '%1', '%3', '%4');\n"
                "insert into public.commercial_statements (project_id, statement_json) values ('%2', '{}');\n")
                .arg(workspace, project, viewerMember, users[1])
                .toUtf8(),
            users[0]);
        QVERIFY2(setup.isEmpty(), qPrintable(setup));
        const QJsonObject on{{"p_project_id", project}};
        auto call = [&](const char *function, const QByteArray &token) {
            return c.post(QStringLiteral("/rest/v1/rpc/") + QLatin1String(function), on, token);
        };
        // Tries a link the way a client would, without signing in: the project id and the link's
        // token are the only proof. Both the status and the statement in the body are required, so
        // an answer without the statement counts as not opening.
        auto opens = [&](const QString &link) {
            const Reply r = c.post("/rest/v1/rpc/commercial_statement_for_review",
                                   QJsonObject{{"p_project_id", project}, {"p_token", link}}, {});
            return r.status == 200 && r.object().contains("statement_json");
        };
        const Reply first = call("commercial_review_token", admin);
        QCOMPARE(first.status, 200);
        const QString shared = first.json().toString();
        // The procedure answers the token itself, as a JSON string of 64 characters. This is the
        // only place the text can be got from, as the table below keeps its hash.
        QCOMPARE(shared.size(), 64);
        QVERIFY(opens(shared));
        // Stored as its SHA-256, and nowhere as sent.
        QCOMPARE(
            runSql(c,
                   QStringLiteral("select 1 / count(*)::int from app_private.commercial_review_tokens "
                                  "where project_id = '%1' and token_hash = sha256(convert_to(:'value', 'UTF8'));\n"
                                  "select 1 / (1 - count(*)::int) from public.commercial_statements s "
                                  "where strpos(s::text, :'value') > 0;\n")
                       .arg(project)
                       .toUtf8(),
                   shared),
            QString());
        // Searches the raw body and not a certain column, so the token is noticed wherever in the
        // row it might appear, even with the service key.
        QVERIFY(!c.get("/rest/v1/commercial_statements?project_id=eq." + project, c.serviceKey)
                     .body.contains(shared.toUtf8()));

        // Rotating refuses the old link at once; the new one opens the review and takes answers.
        const Reply rotated = call("rotate_commercial_review_token", admin);
        QCOMPARE(rotated.status, 200);
        const QString fresh = rotated.json().toString();
        QVERIFY(fresh.size() == 64 && fresh != shared);
        // The old link is tried before the new one: opening must fail as soon as the rotation has
        // been answered, with no period in which both work.
        QVERIFY(!opens(shared));
        QVERIFY(opens(fresh));
        // Sends a client's answers without signing in and returns only the "ok" member. A refused
        // link gives false there, so a caller has to look at the body.
        auto submit = [&](const QString &link) {
            return c
                .post("/rest/v1/rpc/submit_commercial_review",
                      QJsonObject{{"p_project_id", project}, {"p_token", link}, {"p_statement_json", QJsonObject{}}},
                      {})
                .object()
                .value("ok");
        };
        QCOMPARE(submit(shared), QJsonValue(false));
        QCOMPARE(submit(fresh), QJsonValue(true));

        // A member without the commercial right may neither rotate nor read a link, nor revoke it.
        for (const char *function : {"rotate_commercial_review_token", "revoke_commercial_review_token"}) {
            // Both procedures that change the link are tried by the viewer and by an anonymous
            // caller. The code is 42501 for either; the status is checked for the viewer, who is
            // signed in and gets 403.
            const Reply refused = call(function, viewer);
            QVERIFY2(refused.status == 403, refused.body.constData());
            QCOMPARE(refused.object().value("code").toString(), QStringLiteral("42501"));
            QCOMPARE(call(function, {}).object().value("code").toString(), QStringLiteral("42501")); // anonymous
        }
        // Asking for a link to share is answered with null instead of an error. The link must
        // still open afterwards, since this same procedure replaces the token when a sharer calls
        // it.
        QVERIFY(call("commercial_review_token", viewer).json().isNull());
        QVERIFY(opens(fresh));

        // Asking for a link to share makes a new one, as the stored one cannot be read back.
        const QString again = call("commercial_review_token", admin).json().toString();
        // The call that gave the first link is repeated, and the result differs from the one in
        // use. Asking again is therefore not a harmless read: it withdraws the link already sent
        // out.
        QVERIFY(again.size() == 64 && again != fresh);
        QVERIFY(!opens(fresh));
        QVERIFY(opens(again));
        // A sharer may ask whether a link is still the live one; nobody else learns anything.
        auto isLive = [&](const QString &link, const QByteArray &token) {
            // Takes the link as an argument and answers true or false, so a sharer who still has
            // the text can test it without replacing it.
            return c.post("/rest/v1/rpc/commercial_review_token_is_live",
                          QJsonObject{{"p_project_id", project}, {"p_token", link}}, token);
        };
        QCOMPARE(isLive(again, admin).json(), QJsonValue(true));
        QCOMPARE(isLive(fresh, admin).json(), QJsonValue(false));
        // The viewer is told false for a link that does work, the same answer as for a dead one,
        // so the procedure reveals nothing about the link. An anonymous caller gets an error
        // instead.
        QCOMPARE(isLive(again, viewer).json(), QJsonValue(false));
        QCOMPARE(isLive(again, {}).object().value("code").toString(), QStringLiteral("42501"));

        // Revoking withdraws every link until a new one is made.
        QCOMPARE(call("revoke_commercial_review_token", admin).status, 204);
        // The latest link was live a moment ago, so its refusal is the effect of the revocation.
        // The procedure returns no value, hence the 204 above.
        QVERIFY(!opens(again));
    }

    // Tokens that must be turned away, with two codes to tell apart: PGRST303 for one past its
    // time and PGRST301 for one that does not verify. The rows after the first four start from a
    // valid token and change its text slightly, as a decoder that skips odd characters would take
    // them for the original.
    void tokens_data() {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        const qint64 now = localbase::nowSeconds();
        // The claims are in order and the expiry is a minute ahead, so the signing secret is the
        // only thing wrong with this token.
        QTest::newRow("other secret") << localbase::signJwt(
                                             QJsonObject{{"role", "authenticated"}, {"sub", userA}, {"exp", now + 60}},
                                             QByteArray(64, 'x'))
                                      << 401 << "PGRST301";
        QTest::newRow("expired") << c.userToken(userA, -10) << 401 << "PGRST303";
        QTest::newRow("garbage") << QByteArray("not-a-token") << 401 << "PGRST301";
        // The expected code is empty because the test reads it with toString(), which gives an
        // empty string when the body has no such member.
        QTest::newRow("no apikey") << QByteArray("-") << 401 << "";
        // A valid token with bytes added to its signature is another text: never the same token.
        const QByteArray valid = c.userToken(userA);
        QTest::newRow("signature with !! appended") << valid + "!!" << 401 << "PGRST301";
        QTest::newRow("signature with = appended") << valid + "=" << 401 << "PGRST301";
        QTest::newRow("signature with == appended") << valid + "==" << 401 << "PGRST301";
        // The space goes four characters before the end, inside the signature, where a decoder
        // that ignores white space would not notice it.
        QTest::newRow("signature with a space inside")
            << QByteArray(valid).insert(valid.size() - 4, ' ') << 401 << "PGRST301";
        // A 32-byte signature ends in a character with 2 spare bits: setting one decodes to the same bytes.
        static const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        QByteArray lastBitsChanged = valid;
        // 32 bytes are 256 bits, and 43 characters of 6 bits hold 258, so the lowest two bits of
        // the last character carry nothing. Flipping the lowest one turns, for example, A (0) into
        // B (1): the text differs and the decoded bytes do not.
        lastBitsChanged.back() = alphabet[alphabet.indexOf(valid.back()) ^ 1];
        QTest::newRow("signature with changed spare bits") << lastBitsChanged << 401 << "PGRST301";
        QByteArray payloadPadded = valid;
        // The search starts after the first dot and finds the second, so the equals sign lands at
        // the end of the payload. The signature covers the encoded text, not the decoded claims,
        // so even a change that decodes alike has to be refused.
        payloadPadded.insert(valid.indexOf('.', valid.indexOf('.') + 1), "=");
        QTest::newRow("payload with = inside") << payloadPadded << 401 << "PGRST301";
    }
    // Sends one read per row. The table named in it is readable to an anonymous caller, so a 401
    // can only be about the token: a bad one is refused and does not fall back to anonymous
    // rights.
    void tokens() {
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        QFETCH(QString, code);
        const Reply r = c.get("/rest/v1/lb_projects", token);
        QCOMPARE(r.status, status);
        QCOMPARE(r.object().value("code").toString(), code);
    }
    // A connection thread keeps the tokens it has accepted, but only up to each one's end.
    void tokenRefusedOnceItsLifetimeEnds() {
        // The token lives for two seconds. The end is worked out after the token was made, so it
        // is not earlier than the token's own expiry.
        const QByteArray token = c.userToken(userA, 2);
        const qint64 end = localbase::nowSeconds() + 2;
        // The first request makes the token known to the server and the second finds it already
        // accepted, which is the state in which the expiry could be overlooked.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(c.get("/rest/v1/lb_projects?select=id", token).status, 200);
        }
        // Waits until the clock is strictly past the end, checking repeatedly for at most five
        // seconds. The same token must then fail with the code for an expired one.
        QTRY_VERIFY_WITH_TIMEOUT(localbase::nowSeconds() > end, 5000);
        const Reply r = c.get("/rest/v1/lb_projects?select=id", token);
        QCOMPARE(r.status, 401);
        QCOMPARE(r.object().value("code").toString(), QString("PGRST303"));
    }

    // Tests the function routes on a Gateway in this process, so that a function can be registered
    // for the test. It gets the running backend's secret, which makes the client's tokens valid
    // here, and no connection strings.
    void functions() {
        localbase::Settings settings;
        localbase::Gateway gw(settings, c.secret, {}, {});
        // The registry is one object for the whole process, and a static variable is initialised
        // once, so a second run of this test does not register the same name again.
        static const bool registered =
            localbase::FunctionRegistry::instance().add("lb-echo", [](localbase::FunctionCall &call) {
                // The function decides for itself who may call it: an anonymous caller reaches it
                // and is turned away here, not by the route. Anyone else gets back the user id and
                // the parsed body.
                if (call.caller.role == "anon")
                    return localbase::FunctionReply{401, QJsonObject{{"error", "Sign in first"}}};
                return localbase::FunctionReply{200, QJsonObject{{"user", call.caller.userId()}, {"got", call.body}}};
            });
        QVERIFY(registered);
        // Builds the request by hand. The anon key is always sent and the authorization header
        // only with a token, so leaving the token out means an anonymous caller and not a request
        // without a key.
        auto call = [&](const QString &name, const QByteArray &token, const QByteArray &body) {
            localbase::HttpRequest req;
            req.method = "POST";
            req.path = "/functions/v1/" + name.toUtf8();
            req.headers.insert("apikey", c.anonKey);
            if (!token.isEmpty())
                req.headers.insert("authorization", "Bearer " + token);
            req.body = body;
            return gw.handle(req);
        };
        auto r = call("lb-echo", c.userToken(userA), R"({"n":1})");
        QCOMPARE(r.status, 200);
        QCOMPARE(QJsonDocument::fromJson(r.body).object(),
                 (QJsonObject{{"user", userA}, {"got", QJsonObject{{"n", 1}}}}));
        // This 401 comes from the registered function. The one for the token signed with another
        // secret has the same status, but that token is a signed-in role and would have been
        // echoed had it been accepted.
        QCOMPARE(call("lb-echo", {}, {}).status, 401);
        r = call("lb-missing", {}, {});
        QCOMPARE(r.status, 404);
        // An unknown function also answers with a JSON object, so a client can read the error in
        // the same way as the others.
        QVERIFY(QJsonDocument::fromJson(r.body).isObject());
        QCOMPARE(call("lb-echo", localbase::signJwt(QJsonObject{{"role", "authenticated"}}, "other"), {}).status, 401);
        // The token is valid, so the body that is not JSON is the only cause for the 400.
        QCOMPARE(call("lb-echo", c.userToken(userA), "{not json").status, 400);
    }

    // Every function of the schema the API exposes that a request role may call, apart from the test
    // schema's own (lb_, bc_): the access helpers that policies run as the caller, and the procedures
    // the app calls. Anything else (an extension's function, a slip in a migration's grants) is a
    // procedure anyone with that role could run.
    void functionsRequestRolesMayCall_data() {
        // The lists are exact: a function that is added, dropped or given another argument has to
        // be changed here as well. An entry is written as PostgreSQL prints the signature, with
        // argument names and types, and the entries stand in the order in which the query sorts
        // them. Long signatures are split over adjacent literals, which join into a single entry.
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("allowed");
        // What can be called without signing in. The procedures that take a p_token argument
        // appear here because the person following a link has no account.
        QTest::newRow("anon")
            << QStringLiteral("anon")
            << QStringList{
                   "app_is_active_status(p_status text)",
                   "app_is_admin_role(p_company_role text, p_role text)",
                   "app_is_client_write()",
                   "app_is_manager_role(p_company_role text, p_role text)",
                   "app_is_removed_status(p_status text)",
                   "app_normalise_role(p_text text)",
                   "app_proven_email()",
                   "app_settings_allowed(p_id text, p_access text)",
                   "app_settings_scope_id(p_id text, p_scope text)",
                   "can_access_project(p_project_id uuid, p_flag text)",
                   "can_allocate_workspace_projects(p_workspace_id uuid)",
                   "can_manage_workspace_users(p_workspace_id uuid)",
                   "can_see_workspace_portfolio(p_workspace_id uuid)",
                   "client_report_pack_for_token(p_token text)",
                   "commercial_review_pdf(p_project_id uuid, p_token text, p_financial_statement text)",
                   "commercial_statement_for_review(p_project_id uuid, p_token text)",
                   "has_project_access(p_project_id uuid, p_workspace_id uuid, p_flag text)",
                   "has_workspace_membership(p_workspace_id uuid)",
                   "is_active_workspace_member(p_workspace_id uuid)",
                   "is_company_admin(p_workspace_id uuid)",
                   "is_own_assignee(p_member_id uuid, p_user_id uuid)",
                   "is_platform_admin()",
                   "is_project_creator_with_access(p_project_id uuid, p_created_by uuid)",
                   "submit_commercial_review(p_project_id uuid, p_token text, p_statement_json jsonb)",
                   "submit_project_action_review(p_project_id uuid, p_token text, p_responder text, "
                   "p_signature text, p_updates jsonb)",
                   "submit_project_trade_snag_review(p_project_id uuid, p_token text, p_responder "
                   "text, p_signature text, p_updates jsonb)",
                   "workspace_company_role(p_workspace_id uuid)",
               };
        // A list complete in itself, not an addition to the one above: whatever a signed-in role
        // may also call as anon is repeated. A function open to both roles therefore needs an
        // entry in each.
        QTest::newRow("authenticated")
            << QStringLiteral("authenticated")
            << QStringList{
                   "admin_create_subscriber_company(p_company_name text, p_admin_name text, p_admin_email text, "
                   "p_admin_title text, p_admin_phone text, p_notes text)",
                   "admin_delete_subscriber_company(p_workspace_id uuid)",
                   "admin_storage_usage()",
                   "admin_subscriber_usage(p_days integer)",
                   "admin_update_subscriber_company(p_workspace_id uuid, p_company_name text, p_admin_name text, "
                   "p_admin_email text, p_admin_title text, p_billing_name text, p_billing_email text, p_billing_phone "
                   "text, p_notes text)",
                   "app_is_active_status(p_status text)",
                   "app_is_admin_role(p_company_role text, p_role text)",
                   "app_is_client_write()",
                   "app_is_manager_role(p_company_role text, p_role text)",
                   "app_is_removed_status(p_status text)",
                   "app_is_tender_workspace_project(p_project_id uuid, p_workspace_id uuid)",
                   "app_normalise_role(p_text text)",
                   "app_other_active_admins(p_workspace_id uuid, p_member_id uuid)",
                   "app_proven_email()",
                   "app_remove_team_member(p_workspace_id uuid, p_member_id uuid)",
                   "app_settings_allowed(p_id text, p_access text)",
                   "app_settings_scope_id(p_id text, p_scope text)",
                   "app_update_team_member(p_workspace_id uuid, p_member_id uuid, p_company_role text, p_access_role "
                   "text, "
                   "p_role text, p_display_name text, p_job_title text, p_member_phone text, p_invited_email text, "
                   "p_can_assign_projects boolean, p_can_manage_users boolean, p_contact_names text[], p_contact_name "
                   "text, "
                   "p_contact_phone text, p_contact_email text)",
                   "archive_tender(p_tender_id uuid, p_status text, p_note text)",
                   "award_tender(p_tender_id uuid, p_proposed_start date, p_proposed_handover date, p_project_manager "
                   "text, "
                   "p_programme_source text, p_note text)",
                   "can_access_project(p_project_id uuid, p_flag text)",
                   "can_allocate_workspace_projects(p_workspace_id uuid)",
                   "can_approve_design(p_project_id uuid)",
                   "can_edit_master_programme(p_workspace_id uuid)",
                   "can_edit_project_feature(target_project_id uuid, target_feature text)",
                   "can_edit_team_sheet(p_workspace_id uuid)",
                   "can_manage_preconstruction(p_workspace_id uuid)",
                   "can_manage_procurement(p_workspace_id uuid)",
                   "can_manage_resource_plan(p_workspace_id uuid)",
                   "can_manage_workspace_users(p_workspace_id uuid)",
                   "can_see_workspace_portfolio(p_workspace_id uuid)",
                   "can_view_retained_tender_record(p_workspace_id uuid)",
                   "can_write_delay_document(p_project_id uuid)",
                   "can_write_programme(p_project_id uuid)",
                   "capture_tender_award_baseline(p_tender_id uuid)",
                   "client_report_pack_for_token(p_token text)",
                   "commercial_review_pdf(p_project_id uuid, p_token text, p_financial_statement text)",
                   "commercial_review_token(p_project_id uuid)",
                   "commercial_review_token_is_live(p_project_id uuid, p_token text)",
                   "commercial_statement_for_review(p_project_id uuid, p_token text)",
                   "commercial_statement_variations(p_project_id uuid)",
                   "complete_project_defects_workflow(p_project_id uuid, p_workflow jsonb)",
                   "complete_project_with_verbal_signoff(p_project_id uuid, p_client_name text, p_client_comment text, "
                   "p_request_id uuid)",
                   "delete_project(p_project_id uuid)",
                   "delete_project_record_group(p_project_id uuid, p_ids text[])",
                   "ensure_lead_health_workspace(p_opportunity_id uuid)",
                   "ensure_project_action_review_token(p_project_id uuid, p_review_type text, p_snag_list text)",
                   "ensure_self_serve_company_admin_access(p_workspace_id uuid)",
                   "ensure_tender_planning_workspace(p_tender_id uuid)",
                   "get_website_analytics_summary()",
                   "has_project_access(p_project_id uuid, p_workspace_id uuid, p_flag text)",
                   "has_workspace_membership(p_workspace_id uuid)",
                   "is_active_workspace_member(p_workspace_id uuid)",
                   "is_company_admin(p_workspace_id uuid)",
                   "is_intelligence_workspace_member(p_workspace_id uuid)",
                   "is_own_assignee(p_member_id uuid, p_user_id uuid)",
                   "is_platform_admin()",
                   "is_project_creator_with_access(p_project_id uuid, p_created_by uuid)",
                   "issue_bid_decision_pack(p_tender_id uuid, p_pack jsonb, p_approver_user_id uuid, p_approver_name "
                   "text, "
                   "p_cc jsonb, p_recommendation text, p_summary text)",
                   "merge_commercial_statement_variations(p_project_id uuid, p_read_revision text, p_variations jsonb, "
                   "p_provisional_sums jsonb, p_removed_variations jsonb)",
                   "merge_tender_workflow_exceptions(p_tender_id uuid, p_set jsonb, p_remove text[])",
                   "project_commercial_values(p_project_ids uuid[])",
                   "project_labour_model(p_project_id uuid)",
                   "promote_tender_planning_workspace(p_tender_id uuid)",
                   "publish_team_plan(p_workspace_id uuid, p_week_start text)",
                   "read_user_notification(p_id uuid)",
                   "receive_tender_from_lead(p_workspace_id uuid, p_opportunity_id uuid, p_name text, p_client_name "
                   "text, "
                   "p_value numeric, p_return_at timestamp with time zone, p_contact_name text, p_contact_phone text, "
                   "p_contact_email text, p_site_address text, p_workstream text, p_region text, p_project_type text, "
                   "p_notes text, p_proposed_start date, p_proposed_handover date)",
                   "record_bid_director_response(p_tender_id uuid, p_decision text, p_notes text)",
                   "record_subscriber_usage_day(p_workspace_id uuid, p_device_group text)",
                   "replace_company_checklist_template(p_workspace_id uuid, p_sheet_key text, p_entries jsonb, "
                   "p_expected_version integer)",
                   "replace_project_site_manager_cover(p_project_id uuid, p_periods jsonb)",
                   "replace_resource_leave(p_workspace_id uuid, p_role_key text, p_person_name text, p_periods jsonb)",
                   "respond_bid_approval(p_notification_id uuid, p_decision text, p_notes text)",
                   "revoke_commercial_review_token(p_project_id uuid)",
                   "revoke_project_action_review_token(p_project_id uuid, p_review_type text, p_snag_list text)",
                   "rotate_commercial_review_token(p_project_id uuid)",
                   "save_lead_follow_up(p_opportunity_id uuid, p_workspace_id uuid, p_expected_entry_id uuid, "
                   "p_activity_type text, p_summary text, p_due_at timestamp with time zone, "
                   "p_completed_at timestamp with time zone, p_set_owner boolean, p_owner_member_id uuid)",
                   "save_master_programme_team(p_project_id uuid, p_contact jsonb, p_changes jsonb)",
                   "save_project_labour_model(p_project_id uuid, p_model_json jsonb)",
                   "save_team_sheet_week(p_workspace_id uuid, p_week_start text, p_assignments jsonb)",
                   "save_tender_team(p_tender_id uuid, p_revoke jsonb, p_save jsonb, p_team_member_count integer, "
                   "p_summary text)",
                   "set_project_current_valuation(p_project_id uuid, p_value numeric)",
                   "set_tender_workflow_step(p_tender_id uuid, p_step text, p_status text, p_note text)",
                   "shift_programme_task_dates(p_project_id uuid, p_days integer)",
                   "shift_project_schedule(p_project_id uuid, p_days integer, p_new_start date, p_new_completion "
                   "date, p_status text, p_read_start date)",
                   "site_procurement_schedule(p_project_id uuid)",
                   "submit_commercial_review(p_project_id uuid, p_token text, p_statement_json jsonb)",
                   "submit_project_action_review(p_project_id uuid, p_token text, p_responder text, p_signature text, "
                   "p_updates jsonb)",
                   "submit_project_trade_snag_review(p_project_id uuid, p_token text, p_responder text, p_signature "
                   "text, "
                   "p_updates jsonb)",
                   "sync_tender_planning_workspace(p_tender_id uuid)",
                   "tender_margins(p_tender_ids uuid[])",
                   "update_project_status(p_project_id uuid, p_status text)",
                   "update_tender(p_tender_id uuid, p_fields jsonb, p_event_type text, p_summary text, p_workflow_set "
                   "jsonb, "
                   "p_workflow_remove text[])",
                   "validate_project_completion(p_project_id uuid, p_workflow jsonb)",
                   "withdraw_client_report_pack(p_pack_id uuid)",
                   "workspace_company_role(p_workspace_id uuid)",
               };
    }
    void functionsRequestRolesMayCall() {
        QFETCH(QString, role);
        QFETCH(QStringList, allowed);
        // Asks the catalog directly over a database connection, since a request could show whether
        // one known function can be called but not which others there are.
        localbase::PgConnection db(localbase::Cluster(c.dataDir).conninfo("postgres"));
        QVERIFY(db.ok());
        // The schemas the API exposes: the one REST serves (the others offer no procedure calls).
        const localbase::PgResult r = db.exec(R"(
            select p.proname || '(' || pg_get_function_identity_arguments(p.oid) || ')'
            from pg_proc p join pg_namespace n on n.oid = p.pronamespace
            where n.nspname = 'public' and has_function_privilege($1, p.oid, 'execute')
              and p.prorettype not in ('trigger'::regtype, 'event_trigger'::regtype)
              and p.proname !~ '^(lb|bc)_'
            order by 1)",
                                              {role.toUtf8()});
        QStringList callable;
        for (int i = 0; i < r.rows(); ++i) {
            callable.append(r.text(i, 0));
        }
        // Compares the whole lists, so both a surplus function and one that has lost its grant are
        // failures. If the query itself failed it would yield no rows, which differs from either
        // list.
        QCOMPARE(callable, allowed);
    }

    // No extension's function is within reach of a request role in any schema it may use (the
    // procedural language's own handlers live with the system's and are no procedures).
    void extensionsOutOfReach() {
        localbase::PgConnection db(localbase::Cluster(c.dataDir).conninfo("postgres"));
        QVERIFY(db.ok());
        // In pg_depend the type 'e' marks an object as belonging to an extension. A function
        // counts as reachable only if the role may both use its schema and execute it, so closing
        // either one is enough. The expected result is zero for each role.
        for (const QByteArray &role : {QByteArray("anon"), QByteArray("authenticated")}) {
            const localbase::PgResult r = db.exec(R"(
                select count(*) from pg_proc p
                  join pg_namespace n on n.oid = p.pronamespace
                  join pg_depend d on d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e'
                 where n.nspname <> 'pg_catalog' and has_schema_privilege($1, n.oid, 'usage')
                   and has_function_privilege($1, p.oid, 'execute'))",
                                                  {role});
            QCOMPARE(r.value(0, 0), QByteArray("0"));
        }
    }

    // The expected JSON may be a bare number, an object or an array, depending on what the
    // procedure returns.
    void rpc_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("expected");
        // An empty argument object leaves min_priority to its default, and the result covers all
        // five tasks, including task 13 without a priority.
        QTest::newRow("scalar, default argument")
            << QByteArray("POST") << "lb_task_count" << QByteArray("{}") << "service" << QByteArray("5");
        // Priorities are 1, 3, 2, null and 5, so a minimum of 3 leaves tasks 11 and 14. In the row
        // after it the argument comes as a query parameter, and a minimum of 2 adds task 12.
        QTest::newRow("scalar, named argument") << QByteArray("POST") << "lb_task_count"
                                                << QByteArray(R"({"min_priority":3})") << "service" << QByteArray("2");
        QTest::newRow("scalar by GET") << QByteArray("GET") << "lb_task_count?min_priority=2" << QByteArray()
                                       << "service" << QByteArray("3");
        // The rows a procedure returns can be shaped and sorted like those of a table. Projects 1
        // and 2 have the tag blue and come in descending order.
        QTest::newRow("set of rows with select and order")
            << QByteArray("POST") << "lb_projects_tagged?select=id,name&order=id.desc"
            << QByteArray(R"({"tag":"blue"})") << "service"
            << QByteArray(R"([{"id":2,"name":"Beta"},{"id":1,"name":"Alpha"}])");
        // The same call as an anonymous caller loses project 2, which is private: the procedure
        // does not lift the row policies.
        QTest::newRow("rows under RLS") << QByteArray("POST") << "lb_projects_tagged?select=id"
                                        << QByteArray(R"({"tag":"blue"})") << "anon" << QByteArray(R"([{"id":1}])");
        QTest::newRow("json result sees the caller")
            << QByteArray("POST") << "lb_whoami" << QByteArray() << "A"
            << QString::fromUtf8(R"({"role":"authenticated","uid":"%1"})").arg(userA).toUtf8();
        // The quote and bracket would close a call if the argument were pasted into the statement.
        // As a value it is a tag no project has, so the result is an empty array.
        QTest::newRow("argument with quotes is data")
            << QByteArray("POST") << "lb_projects_tagged?select=id"
            << QByteArray("{\"tag\":\"x'); drop table lb_tasks; --\"}") << "service" << QByteArray("[]");
    }
    // Sends the call by the row's method and compares the whole result. The expected text is
    // wrapped in an array for parsing, which a bare number needs.
    void rpc() {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, who);
        QFETCH(QByteArray, expected);
        const Reply r = c.send(method, "/rest/v1/rpc/" + path, body, tokenFor(who));
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.json(), QJsonDocument::fromJson("[" + expected + "]").array().first());
    }

    // Reads that a connection thread runs together: each is answered as its own caller, whoever
    // came before it on the connection, and a read that fails changes nothing for the others.
    void readsRunTogether_data() {
        // An entry is a caller, optionally followed by a colon and a kind of failing read. The
        // rows place the failures first, in the middle and twice in one round, as an error in a
        // transaction would spoil the reads after it unless each one is set apart.
        QTest::addColumn<QStringList>("round"); // who, then the query; "bad" reads with a value that is no id
        const QStringList order = {"A", "B", "anon", "A", "service", "A"};
        QTest::newRow("callers alternate") << order;
        QTest::newRow("one caller") << QStringList{"B", "B", "B"};
        QTest::newRow("a read fails among them") << QStringList{"A", "B:bad", "anon", "A"};
        QTest::newRow("the first read fails") << QStringList{"anon:bad", "A", "B"};
        QTest::newRow("two reads fail") << QStringList{"A:bad", "B", "anon:bad", "A"};
        QStringList many;
        for (int i = 0; i < 70; ++i) {
            // Repeats the six callers up to 70 entries, with a failing read at index 66, near the
            // end, so that a failure also falls in the later part of a long round.
            many.append(i == 66 ? "B:bad" : order[i % order.size()]);
        }
        QTest::newRow("more reads than one batch takes") << many;
        // The role has no right to this table, so the read fails on permission and not on its
        // value. The reads on either side must still answer with their own rows.
        QTest::newRow("a read its role may not make") << QStringList{"A", "anon:secrets", "B"};
    }
    // Drives the gateway's two steps by hand: first each request is turned into deferred work,
    // then the whole round is run in one call. Over HTTP it would be left to timing whether
    // requests met in one round.
    void readsRunTogether() {
        QFETCH(QStringList, round);
        const QHash<QString, QList<qint64>> visible = {
            {"anon", {1, 4}}, {"A", {1, 2, 4}}, {"B", {1, 3, 4}}, {"service", {1, 2, 3, 4}}};
        const localbase::Cluster cluster(c.dataDir);
        localbase::Gateway gw(localbase::Settings(), c.secret, cluster.conninfo("authenticator"),
                              cluster.conninfo("postgres"));
        // Turns an entry into a request. For "B:bad" the caller is B and the kind is bad; an entry
        // without a colon has an empty kind and is a normal read.
        auto request = [&](const QString &entry) {
            const QString who = entry.section(':', 0, 0);
            const QString kind = entry.section(':', 1);
            localbase::HttpRequest req;
            req.method = "GET";
            req.path = kind == "secrets" ? "/rest/v1/lb_secrets" : "/rest/v1/lb_projects";
            // The word none is no number, but that is found out only when the database converts
            // it, so the read is accepted into the round and fails there. The normal query stops
            // at id 4, which limits it to the seeded projects.
            req.query = kind == "bad" ? "select=id&id=eq.none" : "select=id&id=lte.4&order=id";
            req.headers.insert("apikey", c.anonKey);
            if (const QByteArray token = tokenFor(who); !token.isEmpty()) {
                req.headers.insert("authorization", "Bearer " + token);
            }
            return req;
        };
        // Twice: the second round starts on a session the first one left.
        for (int pass = 0; pass < 2; ++pass) {
            // The first vector owns the work and the second holds plain pointers to it in the same
            // order. The pointers stay valid while the first one grows, as moving a unique_ptr
            // does not move its object, but the owner has to outlive the run.
            std::vector<std::unique_ptr<localbase::DeferredWork>> work;
            std::vector<localbase::DeferredWork *> run;
            for (const QString &entry : round) {
                work.push_back(localbase::deferRest(gw, request(entry)));
                // A null here would mean that the request was not taken for deferring. The failing
                // reads must be taken as well, since their errors are meant to arise during the
                // run.
                QVERIFY2(work.back(), qPrintable(entry));
                run.push_back(work.back().get());
            }
            // Runs the round and fills in the response of each piece of work. The loop after it
            // matches responses to entries by position.
            gw.runQueries(run);
            for (qsizetype i = 0; i < round.size(); ++i) {
                const QString who = round[i].section(':', 0, 0);
                const QString kind = round[i].section(':', 1);
                const localbase::HttpResponse &r = work[size_t(i)]->response;
                const QJsonDocument body = QJsonDocument::fromJson(r.body);
                if (kind.isEmpty()) {
                    QVERIFY2(r.status == 200, r.body.constData());
                    QCOMPARE(ids(body.array()), visible.value(who));
                } else {
                    // A bad value gives 400 with 22P02, PostgreSQL's code for text that cannot be
                    // converted. The forbidden table gives 42501, and the status is 401 because
                    // the one row that uses it asks as anon.
                    QCOMPARE(r.status, kind == "bad" ? 400 : 401);
                    QCOMPARE(body.object().value("code").toString(), kind == "bad" ? "22P02" : "42501");
                }
            }
        }
        // A read answered alone afterwards runs as its own caller too.
        const localbase::HttpResponse after = gw.handle(request("anon"));
        // The round may have ended with another user's identity on the session. The single read
        // that follows must see the anonymous caller's projects 1 and 4 and nothing of what that
        // user could see.
        QCOMPARE(ids(QJsonDocument::fromJson(after.body).array()), visible.value("anon"));
    }

    // Only table reads whose caller and statement are known up front wait for their round; the
    // handler answers everything else, refusals included.
    void readsAnsweredAtOnce_data() {
        // Each row is a request that must not be deferred, together with the status the ordinary
        // handler gives it. An empty token means that only the anon key is sent.
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<int>("status");
        // The write is refused for the anonymous caller, as in the errors test, so the project in
        // its body is not stored.
        QTest::newRow("a write") << QByteArray("POST") << QByteArray("/rest/v1/lb_projects") << QByteArray()
                                 << QByteArray() << 401;
        QTest::newRow("a function") << QByteArray("GET") << QByteArray("/rest/v1/rpc/lb_whoami") << QByteArray()
                                    << QByteArray() << 200;
        // Three parts separated by dots have the outline of a token, but there is nothing valid in
        // them. The caller cannot be established, so there is no identity under which the read
        // could wait.
        QTest::newRow("a token that does not verify")
            << QByteArray("GET") << QByteArray("/rest/v1/lb_projects") << QByteArray() << QByteArray("x.y.z") << 401;
        // The column is looked up before a statement exists, so this error is known at once. It
        // differs from a bad value, which passes this stage and fails in the database.
        QTest::newRow("an unknown column") << QByteArray("GET") << QByteArray("/rest/v1/lb_projects")
                                           << QByteArray("select=nope") << QByteArray() << 400;
        QTest::newRow("no table") << QByteArray("GET") << QByteArray("/rest/v1/") << QByteArray() << QByteArray()
                                  << 404;
    }
    // Checks both halves of the arrangement: deferRest() declines by returning null, and handle()
    // then answers the same request completely. A caller can therefore try the first and fall back
    // on the second.
    void readsAnsweredAtOnce() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, token);
        QFETCH(int, status);
        const localbase::Cluster cluster(c.dataDir);
        localbase::Gateway gw(localbase::Settings(), c.secret, cluster.conninfo("authenticator"),
                              cluster.conninfo("postgres"));
        localbase::HttpRequest req;
        req.method = method;
        req.path = path;
        req.query = query;
        req.headers.insert("apikey", c.anonKey);
        if (!token.isEmpty()) {
            req.headers.insert("authorization", "Bearer " + token);
        }
        // Only the write needs a body. Its content type is set as well, since a body of another
        // type would be refused for that and not for the caller's rights.
        if (method == "POST") {
            req.headers.insert("content-type", "application/json");
            req.body = R"({"name":"Never"})";
        }
        QVERIFY(!localbase::deferRest(gw, req));
        const localbase::HttpResponse r = gw.handle(req);
        QVERIFY2(r.status == status, r.body.constData());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the code that moc generates for it has to
// be included here, after the class. Without it the meta-object would be undefined when linking,
// and Qt Test finds the slots to run through that object.
PELLORIN_TEST_GUILESS_MAIN(LocalbaseRestTest)
#include "localbase_rest_test.moc"
