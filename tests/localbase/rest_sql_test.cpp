// The REST request pipeline without a database: a query is parsed, planned against a small
// catalog and rendered; the statement text and its parameters are compared whole.

#include "catalog.h"
#include "rest_plan.h"
#include "rest_request.h"
#include "rest_sql.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "test_registry.h"

using namespace localbase;
using namespace localbase::rest;

namespace {

// The two tables the planner knows in these cases. The columns of items differ in type so that the
// rendering can be told apart: in the expected SQL at and tags go through to_json, while price and
// code are selected as they are, and we"ird needs its quote doubled.
Catalog fixtureCatalog() {
    Catalog cat;
    cat.schema = "public";
    Table items{"public",
                "items",
                {{"id", "bigint"},
                 {"name", "text"},
                 {"meta", "jsonb"},
                 {"we\"ird", "text"},
                 {"at", "timestamp with time zone"},
                 {"tags", "text[]", true},
                 {"price", "numeric(12,2)"},
                 {"code", "character varying(8)"}},
                {"id"}};
    Table parts{"public", "parts", {{"id", "bigint"}, {"item_id", "bigint"}, {"k", "text"}}, {"id"}};
    cat.tables.insert("items", items);
    cat.tables.insert("parts", parts);
    // parts.item_id points to items.id, which is what allows parts(k) inside a read of items. No
    // key leads from items to itself, so items(id) there is refused with PGRST200.
    cat.foreignKeys.append({"parts_item_id_fkey", "parts", {"item_id"}, "items", {"id"}});
    return cat;
}

// Types as the database would name them.
QString knownType(const QString &written) {
    // Stands in for the lookup in the database: int becomes integer, and a name not listed gives a
    // null string, which the planner turns into error 42704.
    static const QHash<QString, QString> names{
        {"int", "integer"}, {"text", "text"}, {"numeric", "numeric"}, {"date", "date"}};
    return names.value(written);
}

HttpRequest request(const QByteArray &method, const QByteArray &query, const QByteArray &body = {}) {
    HttpRequest r;
    r.method = method;
    r.path = "/rest/v1/items";
    r.query = query;
    r.body = body;
    return r;
}

// Takes a request through parsing, planning and rendering as one call. Reads and writes part ways
// by method: GET is planned by read(), all else by mutate(). request() sets no headers, so nothing
// rendered here has a Prefer value. A refusal leaves as a RestError, which refused() catches.
Statement render(const QByteArray &method, const QByteArray &query, const QByteArray &body = {}) {
    const Catalog cat = fixtureCatalog();
    const Planner planner(cat, knownType);
    const HttpRequest req = request(method, query, body);
    const ApiRequest api = parseApiRequest(req);
    if (method == "GET") {
        return renderRead(planner.read("items", api), api.prefer.countExact);
    }
    return renderMutation(planner.mutate("items", method, body, api));
}

} // namespace

class RestSqlTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statements_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sql");
        // Values in the order of their numbers in the SQL: the first belongs to $1, the second to
        // $2.
        QTest::addColumn<QList<QByteArray>>("params");
        using P = QList<QByteArray>;
        QTest::newRow("one row by key")
            << QByteArray("GET") << QByteArray("select=id,name&id=eq.5") << QByteArray()
            << R"(select _lb0."id" as "id", _lb0."name" as "name" from "public"."items" _lb0 where _lb0."id" = $1)"
            << P{"5"};
        // Keys in the path are bound as text, array indexes are printed as numbers. Numbering
        // follows the SQL from left to right: k from the select is $1, then tags and a from the
        // filter are $2 and $3. With no alias given, the last step of the path names the column,
        // here "-1".
        QTest::newRow("json path: keys bound, indexes printed from integers")
            << QByteArray("GET") << QByteArray("select=x:meta->0->>k,meta->-1&meta->tags->>2=eq.a") << QByteArray()
            << R"(select ((_lb0."meta"->(0))->>($1::text)) as "x", (_lb0."meta"->(-1)) as "-1" from "public"."items" _lb0 where ((_lb0."meta"->($2::text))->>(2)) = $3)"
            << P{"k", "tags", "a"};
        QTest::newRow("casts name the database's type")
            << QByteArray("GET") << QByteArray("select=id::int,name::text") << QByteArray()
            << R"(select (_lb0."id")::integer as "id", (_lb0."name")::text as "name" from "public"."items" _lb0)"
            << P{};
        // The quotes inside the list hold b,c together, so there are two values and not three. A
        // name cannot be bound as a parameter, so its own quote is doubled in the text instead.
        QTest::newRow("quotes in names are doubled, values bound")
            << QByteArray("GET") << QByteArray("select=%22we%5C%22ird%22&%22we%5C%22ird%22=in.(a,%22b,c%22)")
            << QByteArray()
            << R"(select _lb0."we""ird" as "we""ird" from "public"."items" _lb0 where _lb0."we""ird" in ($1, $2))"
            << P{"a", "b,c"};
        // The filter on parts sits inside the lateral subquery next to the join condition, so it
        // thins out the parts and not the items. The left join and the coalesce keep an item
        // without matching parts, with an empty array. The limit belongs to the outer query.
        QTest::newRow("embedded rows with their own filter and count")
            << QByteArray("GET") << QByteArray("select=id,parts(k)&parts.k=eq.p&order=id.desc&limit=2") << QByteArray()
            << R"(select _lb0."id" as "id", coalesce(_lb3.v, '[]'::json) as "parts" from "public"."items" _lb0 left join lateral (select json_agg(_lb2) as v from (select _lb1."k" as "k" from "public"."parts" _lb1 where _lb1."k" = $1 and _lb1."item_id" = _lb0."id") _lb2) _lb3 on true order by _lb0."id" desc limit $2::bigint)"
            << P{"p", "2"};
        QTest::newRow("dates, arrays and casts to them are converted by the database")
            << QByteArray("GET") << QByteArray("select=at,tags,price,code,name::date&limit=1") << QByteArray()
            << R"(select to_json(_lb0."at") as "at", to_json(_lb0."tags") as "tags", _lb0."price" as "price", _lb0."code" as "code", to_json((_lb0."name")::date) as "name" from "public"."items" _lb0 limit $1::bigint)"
            << P{"1"};
        // DELETE has no order or limit in PostgreSQL, so the rows are first picked by a subselect
        // that carries filter, order and limit, and then deleted by their ctid.
        QTest::newRow("delete of a page keeps every condition")
            << QByteArray("DELETE") << QByteArray("name=eq.a&order=id&limit=1") << QByteArray()
            << R"(with _lbm as (delete from "public"."items" _lbu where _lbu.ctid = any(array(select _lb0.ctid from "public"."items" _lb0 where _lb0."name" = $1 order by _lb0."id" asc limit $2::bigint)) returning 1) select '[]', count(*) from _lbm)"
            << P{"a", "1"};
        // The filter is bound first, so the id is $1 and the whole body is $2. Only the column
        // present in the body is set. No representation was asked for, so select=name leaves no
        // trace and the statement yields '[]' and the row count.
        QTest::newRow("update returns what was asked")
            << QByteArray("PATCH") << QByteArray("id=eq.1&select=name") << QByteArray(R"({"name":"b"})")
            << R"(with _lbm as (update "public"."items" _lbu set "name" = _lbp."name" from json_populate_record(null::"public"."items", $2::json) _lbp where _lbu."id" = $1 returning 1) select '[]', count(*) from _lbm)"
            << P{"1", R"({"name":"b"})"};
    }
    void statements() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(QString, sql);
        QFETCH(QList<QByteArray>, params);
        const Statement st = render(method, query, body);
        // The text is compared in full, down to spaces and the numbers in the aliases, so a change
        // in how statements are rendered means new expected texts here.
        QCOMPARE(QString::fromUtf8(st.text), sql);
        QCOMPARE(st.params, params);
    }

    // Rows come back as text for the gateway to write, except where the client asked for a total:
    // then the database writes the JSON and counts in the same statement.
    void rowsAsTextUnlessCounted() {
        const Catalog cat = fixtureCatalog();
        const Planner planner(cat, knownType);
        HttpRequest req = request("GET", "select=id,at&id=gt.1");
        QVERIFY(renderRead(planner.read("items", parseApiRequest(req)), false).textRows);
        // The name is in lower case, the form in which the parser finds it.
        req.headers.insert("prefer", "count=exact");
        const ApiRequest counted = parseApiRequest(req);
        // The render call below is given true directly, so this is the check that the header was
        // read.
        QVERIFY(counted.prefer.countExact);
        const Statement st = renderRead(planner.read("items", counted), true);
        QVERIFY(!st.textRows);
        // The filter appears twice, once for the rows and once for the total, and each use binds
        // its own copy: $1 and $2 both hold "1".
        QCOMPARE(
            QString::fromUtf8(st.text),
            R"(select _lbw.*, (select count(*) from "public"."items" _lb1 where _lb1."id" > $2) from (select '[' || coalesce(string_agg(row_to_json(_lbr)::text, ','), '') || ']', count(*) from (select _lb0."id" as "id", _lb0."at" as "at" from "public"."items" _lb0 where _lb0."id" > $1) _lbr) _lbw)");
        QCOMPARE(st.params, (PgParams{"1", "1"}));
    }

    // Only values bound as they are sent are taken out of a query; filling them back in gives the
    // query again.
    void queryTemplates_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QList<QByteArray>>("values");
        using V = QList<QByteArray>;
        // The operator stays in the text, with its not. if there is one, and the value after it is
        // replaced by the byte \x01. Only the first '=' separates name and value, and the value
        // stays encoded as a%20b=c, so that filling it in restores the same bytes.
        QTest::newRow("comparisons") << QByteArray("select=id&id=eq.5&n=not.lte.-1&k=gt.a%20b=c")
                                     << QByteArray("select=id&id=eq.\x01&n=not.lte.\x01&k=gt.\x01")
                                     << V{"5", "-1", "a%20b=c"};
        // One empty value, not none: the mark is there and needs something to fill it.
        QTest::newRow("empty value") << QByteArray("id=eq.") << QByteArray("id=eq.\x01") << V{""};
        QTest::newRow("operators whose values are read are kept")
            << QByteArray("id=in.(1,2)&k=like.a*&k=is.null&k=cs.{a}")
            << QByteArray("id=in.(1,2)&k=like.a*&k=is.null&k=cs.{a}") << V{};
        // order=eq.1 looks like a comparison, but order is a reserved word and so is not taken as
        // a column.
        QTest::newRow("embedded levels, JSON paths and reserved words are kept")
            << QByteArray("parts.k=eq.p&meta->a=eq.1&order=eq.1&limit=1&or=(id.eq.1)")
            << QByteArray("parts.k=eq.p&meta->a=eq.1&order=eq.1&limit=1&or=(id.eq.1)") << V{};
        // A \x01 that came with the query could not be told from a mark, and filling would put a
        // value in the wrong place. So nothing is taken out, not even the 2 of the second
        // condition.
        QTest::newRow("a query holding the mark is kept whole")
            << QByteArray("id=eq.\x01&n=eq.2") << QByteArray("id=eq.\x01&n=eq.2") << V{};
        QTest::newRow("empty parts") << QByteArray("&id=eq.1&") << QByteArray("&id=eq.\x01&") << V{"1"};
    }
    void queryTemplates() {
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, text);
        QFETCH(QList<QByteArray>, values);
        const QueryTemplate t = queryTemplate(query);
        QCOMPARE(t.text, text);
        QCOMPARE(t.values, values);
        // Run for the rows without values too, where filling must return the text unchanged.
        QCOMPARE(fillQueryTemplate(t.text, t.values), query);
    }

    // What the planner refuses, before any SQL exists.
    void refused_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        // 42703 is PostgreSQL's code for an undefined column and 42704 the one for an undefined
        // object such as a type. The planner answers with them from the catalog and the type
        // lookup alone.
        QTest::newRow("unknown column") << QByteArray("GET") << QByteArray("select=nope") << 400 << "42703";
        // PostgreSQL text cannot hold a NUL byte, so it is refused while the request is read, in a
        // name as in a JSON key.
        QTest::newRow("NUL in an alias") << QByteArray("GET") << QByteArray("select=a%00b:name") << 400 << "PGRST100";
        QTest::newRow("NUL in a JSON key")
            << QByteArray("GET") << QByteArray("select=meta->a%00b") << 400 << "PGRST100";
        QTest::newRow("type the database does not know")
            << QByteArray("GET") << QByteArray("select=id::nosuchtype") << 400 << "42704";
        // parts is a real table with a key to items, yet this request does not embed it, so its
        // filter has no level to act on.
        QTest::newRow("filter on a level nothing embeds")
            << QByteArray("DELETE") << QByteArray("parts.k=eq.x") << 400 << "PGRST108";
        QTest::newRow("unknown relationship")
            << QByteArray("GET") << QByteArray("select=id,items(id)") << 400 << "PGRST200";
    }
    void refused() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        QFETCH(QString, code);
        try {
            render(method, query);
            // Reached only when render() did not throw.
            QFAIL("the request was planned");
        } catch (const RestError &e) {
            QCOMPARE(e.response.status, status);
            QCOMPARE(QJsonDocument::fromJson(e.response.body).object().value("code").toString(), code);
        }
    }
};

PELLORIN_TEST_GUILESS_MAIN(RestSqlTest)
#include "rest_sql_test.moc"
