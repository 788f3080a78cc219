// REST requests end to end against the test backend: conditions a client sends are never lost.

#include "localbase_common.h"

#include <QUrl>

#include "test_registry.h"

using lbtest::ids;

// Every request here carries the service key. conditionsAreNeverDropped() changes lbq_items and
// seeds it again for each data row, while the cases on lbq_values only read and count on three
// rows with ids 1 to 3 being there already.
class RequestPipelineTest : public QObject {
    Q_OBJECT
    TestClient c;

    // Four items, the first two with parts.
    void seed() {
        // Clears and refills the items so that each data row starts from ids 1 to 4, whatever the
        // one before it deleted or changed. The filter id=gte.0 matches all four seeded ids.
        const QByteArray svc = c.serviceKey;
        QCOMPARE(c.send("DELETE", "/rest/v1/lbq_items?id=gte.0", {}, svc).status, 204);
        QCOMPARE(c.send("POST", "/rest/v1/lbq_items",
                        R"([{"id":1,"k":"a","amount":"1.50"},{"id":2,"k":"b","amount":2},{"id":3,"k":"c","amount":3},
                            {"id":4,"k":"d","amount":4}])",
                        svc)
                     .status,
                 201);
        QCOMPARE(c.send("POST", "/rest/v1/lbq_parts",
                        R"([{"id":10,"item_id":1,"k":"p"},{"id":11,"item_id":2,"k":"q"}])", svc)
                     .status,
                 201);
    }

    QList<qint64> remaining() {
        // Sorted by id, so the result can be compared directly with an expected list.
        const Reply r = c.get("/rest/v1/lbq_items?select=id&order=id", c.serviceKey);
        return ids(r.array());
    }

private Q_SLOTS:
    // When this check fails Qt Test skips the test functions of the class, so a backend that is
    // down is reported once and not case by case.
    void initTestCase() { QVERIFY2(!c.url.isEmpty(), "the test backend is not running"); }

    // A condition on a level that no embedded resource uses is refused, never dropped: a write
    // must not run with fewer conditions than the client sent.
    void conditionsAreNeverDropped_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // The ids still in the table after the request. For a refused request that must be all
        // four, which shows that the 400 came without a partial write.
        QTest::addColumn<QList<qint64>>("left");
        using L = QList<qint64>;
        const L all{1, 2, 3, 4};
        // Without its one filter this delete would have no condition at all and would empty the
        // table.
        QTest::newRow("delete, filter on an unknown level")
            << QByteArray("DELETE") << "other.k=eq.zzz" << QByteArray() << 400 << "PGRST108" << all;
        // Here id=eq.1 is valid by itself: dropping just the nested condition would delete row 1,
        // so one usable filter must not excuse an unusable one.
        QTest::newRow("delete, nested unknown level")
            << QByteArray("DELETE") << "id=eq.1&a.b.k=eq.x" << QByteArray() << 400 << "PGRST108" << all;
        QTest::newRow("patch, filter on an unknown level")
            << QByteArray("PATCH") << "other.k=eq.zzz" << QByteArray() << 400 << "PGRST108" << all;
        QTest::newRow("delete, order on an unknown level")
            << QByteArray("DELETE") << "other.order=k" << QByteArray() << 400 << "PGRST108" << all;
        QTest::newRow("delete, limit on an unknown level")
            << QByteArray("DELETE") << "other.limit=1" << QByteArray() << 400 << "PGRST108" << all;
        QTest::newRow("delete, logic on an unknown level")
            << QByteArray("DELETE") << "other.or=(k.eq.a,k.eq.b)" << QByteArray() << 400 << "PGRST108" << all;
        // The select names lbq_parts, but with no Prefer header no rows are returned and so
        // nothing is embedded. The filter on that level then has no use and is refused like one on
        // an unknown level.
        QTest::newRow("delete, embed filter without a representation")
            << QByteArray("DELETE") << "select=id,lbq_parts(k)&lbq_parts.k=eq.p" << QByteArray() << 400 << "PGRST108"
            << all;
        // With a representation asked for, the embed exists and takes the filter. No part has k =
        // zzz, yet item 1 is still deleted: a filter on the embedded level must not narrow the
        // rows that are written.
        QTest::newRow("delete, embed filter shapes the representation only")
            << QByteArray("DELETE") << "id=eq.1&select=id,lbq_parts(k)&lbq_parts.k=eq.zzz"
            << QByteArray("return=representation") << 200 << QString() << L{2, 3, 4};
        QTest::newRow("delete, root filter")
            << QByteArray("DELETE") << "k=eq.b" << QByteArray() << 204 << QString() << L{1, 3, 4};
        // Descending order puts 4 and 3 first, and the limit of 2 deletes just those.
        QTest::newRow("delete, limited by order")
            << QByteArray("DELETE") << "order=id.desc&limit=2" << QByteArray() << 204 << QString() << L{1, 2};
        // id=gt.1 leaves 2, 3 and 4; the offset skips 2 and the limit takes 3, so 1, 2 and 4
        // remain. Filter, order, offset and limit all have to act for this result.
        QTest::newRow("delete, limited with a filter") << QByteArray("DELETE") << "id=gt.1&order=id&limit=1&offset=1"
                                                       << QByteArray() << 204 << QString() << L{1, 2, 4};
        QTest::newRow("patch, limited by order")
            << QByteArray("PATCH") << "order=id&limit=1" << QByteArray() << 204 << QString() << all;
        QTest::newRow("read, filter on an unknown level")
            << QByteArray("GET") << "other.k=eq.zzz" << QByteArray() << 400 << "PGRST108" << all;
    }
    void conditionsAreNeverDropped() {
        QFETCH(QByteArray, method);
        QFETCH(QString, query);
        QFETCH(QByteArray, prefer);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QList<qint64>, left);
        seed();
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!prefer.isEmpty()) {
            headers.append({"Prefer", prefer});
        }
        // Only PATCH needs a body; the value "changed" is not among the seeded ones, so it marks
        // the rows that the update reached.
        const QByteArray body = method == "PATCH" ? QByteArray(R"({"k":"changed"})") : QByteArray();
        const Reply r = c.send(method, "/rest/v1/lbq_items?" + query, body, c.serviceKey, headers);
        QVERIFY2(r.status == status, r.body.constData());
        if (!code.isEmpty()) {
            QCOMPARE(r.object().value("code").toString(), code);
        }
        QCOMPARE(remaining(), left);
        // An update leaves the ids as they were, so remaining() cannot tell which rows it touched.
        // A second read by the new value can.
        if (method == "PATCH" && status == 204) {
            // Only the first row by id changed.
            const Reply changed = c.get("/rest/v1/lbq_items?select=id&k=eq.changed", c.serviceKey);
            QCOMPARE(ids(changed.array()), QList<qint64>{1});
        }
    }

    // Rows are written as JSON by the gateway; where the client asks for a total the database writes
    // them. Both must give the same bytes, for values of every kind.
    void rowsAreWrittenAsTheDatabaseWritesThem_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("every column") << "select=*";
        QTest::newRow("casts") << "select=id::text,n::text,r::numeric,ts::date,arr::text,code::text";
        QTest::newRow("json paths") << "select=a:jb->a,b:jb->b,c:jb->b->>c,j:j->a,first:j->a->0";
        // The encoded name decodes to a quoted one with an escaped quote and a space in it, and x
        // is an alias for the column t.
        QTest::newRow("quoted name and alias") << "select=id,%22we%5C%22ird%20key%22,x:t";
    }
    void rowsAreWrittenAsTheDatabaseWritesThem() {
        QFETCH(QString, query);
        // The order is fixed because the two answers are compared byte for byte; rows in another
        // order would differ without any fault in how they are written.
        const QByteArray path = "/rest/v1/lbq_values?order=id&" + query.toUtf8();
        const Reply written = c.send("GET", path, {}, c.serviceKey);
        QVERIFY2(written.status == 200, written.body.constData());
        const Reply counted = c.send("GET", path, {}, c.serviceKey, {{"Prefer", "count=exact"}});
        QVERIFY2(counted.status == 200, counted.body.constData());
        QCOMPARE(written.body, counted.body);
        // Guards against two answers that agree only because both are empty.
        QCOMPARE(written.array().size(), 3);
    }

    // Reads of one shape share their statement: each still answers for its own values, whichever
    // of them came first.
    void readsOfOneShapeBindTheirOwnValues_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("rows");
        using L = QList<qint64>;
        // The keys come as 1, 3, 2 with the same shape of query, so a statement that kept the
        // value of an earlier read would answer with the wrong row.
        QTest::newRow("key 1") << "id=eq.1" << L{1};
        QTest::newRow("key 3") << "id=eq.3" << L{3};
        QTest::newRow("key 2") << "id=eq.2" << L{2};
        QTest::newRow("negated") << "id=not.eq.2" << L{1, 3};
        QTest::newRow("negated, another key") << "id=not.eq.3" << L{1, 2};
        // The bound on i8 lets rows 1 and 3 through. With id=gte.1 both stay, with id=gte.2 only 3
        // does, so the two values must each land in their own place.
        QTest::newRow("two values") << "i8=lt.9007199254740994&id=gte.1" << L{1, 3};
        QTest::newRow("two values, the other way") << "i8=lt.9007199254740994&id=gte.2" << L{3};
        QTest::newRow("text") << "v=eq.short" << L{1};
        // Nothing after the dot is still a value: the condition compares with the empty text and
        // finds row 3, it is not left out.
        QTest::newRow("empty text") << "v=eq." << L{3};
        QTest::newRow("encoded text") << "code=eq.a%22b" << L{3};
        // The plus is decoded to a space before the value is bound, and no row has that code.
        QTest::newRow("a plus is a space") << "code=eq.a+b" << L{};
    }
    void readsOfOneShapeBindTheirOwnValues() {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, rows);
        const Reply r = c.get("/rest/v1/lbq_values?select=id&order=id&" + query, c.serviceKey);
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(ids(r.array()), rows);
    }

    // The preference applied is named in the server's own words, and only when it is one it knows.
    void preferenceAppliedNamesOnlyKnownValues_data() {
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QByteArray>("applied");
        QTest::newRow("minimal") << QByteArray("return=minimal") << QByteArray("return=minimal");
        QTest::newRow("representation") << QByteArray("return=representation") << QByteArray("return=representation");
        // An empty expectation stands for no Preference-Applied header. Echoing the client's text
        // would let it write into the response headers, as the next row tries with a second field.
        QTest::newRow("unknown value") << QByteArray("return=evil") << QByteArray();
        QTest::newRow("value with a field after it") << QByteArray("return=minimal;Set-Cookie: a=1") << QByteArray();
    }
    void preferenceAppliedNamesOnlyKnownValues() {
        QFETCH(QByteArray, prefer);
        QFETCH(QByteArray, applied);
        // The seeded ids are all positive, so id=eq.-1 matches nothing: the update runs and
        // answers without changing data that other cases use.
        const Reply r =
            c.send("PATCH", "/rest/v1/lbq_items?id=eq.-1", R"({"k":"none"})", c.serviceKey, {{"Prefer", prefer}});
        QVERIFY2(r.status == 200 || r.status == 204, r.body.constData());
        QCOMPARE(r.header("Preference-Applied"), applied);
    }

    // Calls answer with the status the hosted service gives them.
    void calls_data() {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer"); // the body, or the error code
        // The array in v is passed as the variadic arguments: three elements, so the count is 3,
        // and a single value comes back as bare JSON with no array or object around it.
        QTest::newRow("variadic arguments")
            << "lb_count_all" << QByteArray(R"({"v":[4,5,6]})") << 200 << QByteArray("3");
        // An SQLSTATE of PT followed by three digits sets the HTTP status, so PT402 becomes 402.
        QTest::newRow("status chosen by the procedure")
            << "lb_refuse" << QByteArray(R"({"reason":"pay first"})") << 402 << QByteArray("PT402");
        QTest::newRow("a procedure is not exposed")
            << "lb_procedure" << QByteArray(R"({"a":1})") << 404 << QByteArray("PGRST202");
        // The function exists but has no parameter w. It is looked up by name and argument names
        // together, so this gives the same code as a function that is not found.
        QTest::newRow("arguments it does not take")
            << "lb_count_all" << QByteArray(R"({"w":[1]})") << 404 << QByteArray("PGRST202");
    }
    void calls() {
        QFETCH(QString, function);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        const Reply r = c.send("POST", "/rest/v1/rpc/" + function, body, c.serviceKey);
        QVERIFY2(r.status == status, r.body.constData());
        if (status == 200) {
            QCOMPARE(r.body, answer);
        } else {
            QCOMPARE(r.object().value("code").toString().toUtf8(), answer);
        }
    }
};

PELLORIN_TEST_GUILESS_MAIN(RequestPipelineTest)
#include "request_pipeline_test.moc"
