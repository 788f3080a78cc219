// The backend client without a real service: query encoding, error reading, session storage, and a
// scripted peer for time-outs, lost connections, request headers and the sign-in protocol.

#include "async/timeout.h"
#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "backend/client_core.h"
#include "backend/http.h"
#include "backend/realtime.h"
#include "backend/table_snapshot.h"

#include "fake_peer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "query_cases.h"
#include "test_registry.h"

using namespace pellorin::backend;
using pellorin::async::waitForTask;
using pellorin::testing::failureOf;
using namespace std::chrono_literals;

namespace {

// Sent as the apikey header and the realtime endpoint's apikey parameter. It is also the bearer
// token and the join's access_token while nobody is signed in, so the tests compare those places
// with this one constant.
const QString anonKey = "publishable-test-key";

// Builds a client of its own for a test. Without a storage argument it gets fresh in-memory
// session storage, so a session from one test can't sign in the next. The 5 s default limit
// matters to tests that set shorter limits on a query: an end well before 5 s shows that the
// query's own limit was used.
std::unique_ptr<BackendClient> clientFor(const QUrl &url, std::shared_ptr<SessionStorage> storage = nullptr,
                                         std::chrono::milliseconds timeout = 5s) {
    BackendClientOptions options;
    options.sessionStorage = storage ? storage : std::make_shared<MemorySessionStorage>();
    options.httpTimeout = timeout;
    options.clientInfo = "test-suite/1.0";
    return std::make_unique<BackendClient>(url, anonKey, options);
}

// Reads a parameter fully decoded, because QUrlQuery's default form may leave some characters
// percent-encoded and the comparison would then depend on the encoding. A missing key gives an
// empty string, and a repeated key gives its first value.
QString decodedParam(const QUrl &url, const QString &key) {
    return QUrlQuery(url).queryItemValue(key, QUrl::FullyDecoded);
}

// Answers the sign-in protocol with numbered tokens: sign-in issues access-1, each refresh the next.
FakePeer::Handler tokenIssuer(std::shared_ptr<int> issued, FakePeer::Handler rest = {}) {
    // The handler holds the counter through a shared pointer, so the test and the handler see the
    // same number however long the peer keeps the handler. Token requests are answered here,
    // before the test's own handler is asked.
    return [issued, rest](const PeerRequest &request) {
        if (request.path() == "/auth/v1/token") {
            // Counting up before the reply is built makes a counter that starts at 0 issue
            // access-1 first and access-2 on the next token request. Tests tell from the number
            // which request a token came from.
            ++*issued;
            return PeerReply::json(200, QJsonObject{{"access_token", "access-" + QString::number(*issued)},
                                                    {"refresh_token", "refresh-" + QString::number(*issued)},
                                                    {"expires_in", 3600},
                                                    {"user", QJsonObject{{"id", "u1"}, {"email", "a@b.c"}}}});
        }
        // An empty handler tests as false, so a test interested only in sign-in needs to supply
        // nothing: its other requests get an empty row list.
        return rest ? rest(request) : PeerReply::raw(200, "[]");
    };
}

// Answers joins as the realtime service does (one id per registered change) and, when asked, heartbeats.
void answerRealtime(FakePeer &peer, bool answerHeartbeats = true) {
    // Messages other than joins and heartbeats, such as phx_leave and access_token, get no answer
    // here. With heartbeats switched off, joins still succeed, so a channel comes up normally and
    // then loses its connection only for want of heartbeat replies.
    peer.onRealtimeMessage([answerHeartbeats](QWebSocket *socket, const QJsonObject &message) {
        const QString event = message.value("event").toString();
        if (event == "phx_join") {
            QJsonArray ids;
            // Numbering restarts at 11 for every join, so the first change a channel registers has
            // id 11 again after a reconnect. The tests rely on this when they send id 11 both
            // before and after a drop; a second registered change would be 12.
            qint64 id = 11;
            for (const auto changesList =
                     message.value("payload").toObject().value("config").toObject().value("postgres_changes").toArray();
                 const QJsonValue &change : changesList) {
                // The reply repeats the registered change with its id added, which tells the
                // client the id that later change messages will carry for it.
                QJsonObject entry = change.toObject();
                entry.insert("id", id++);
                ids.append(entry);
            }
            // The topic and ref are copied from the join, so the client can match this reply to
            // the request it sent.
            FakePeer::send(socket,
                           QJsonObject{{"topic", message.value("topic")},
                                       {"event", "phx_reply"},
                                       {"ref", message.value("ref")},
                                       {"payload", QJsonObject{{"status", "ok"},
                                                               {"response", QJsonObject{{"postgres_changes", ids}}}}}});
        } else if (event == "heartbeat" && answerHeartbeats) {
            // Heartbeats belong to the connection and not to a channel, so the reply goes out on
            // the topic "phoenix" with the ref of the heartbeat it answers.
            FakePeer::send(socket,
                           QJsonObject{{"topic", "phoenix"},
                                       {"event", "phx_reply"},
                                       {"ref", message.value("ref")},
                                       {"payload", QJsonObject{{"status", "ok"}, {"response", QJsonObject()}}}});
        }
    });
}

// Builds a change as the service pushes it. The ref is null because the message answers no
// request, and ids names the registration the change is meant for. An insert or update carries its
// row in record; a delete passes an empty record and puts the key in oldRecord.
QJsonObject changeMessage(const QString &topic, qint64 id, const QString &type, const QJsonObject &record,
                          const QJsonObject &oldRecord = {}) {
    return QJsonObject{{"topic", topic},
                       {"event", "postgres_changes"},
                       {"ref", QJsonValue::Null},
                       {"payload", QJsonObject{{"ids", QJsonArray{id}},
                                               {"data", QJsonObject{{"schema", "public"},
                                                                    {"table", "bc_records"},
                                                                    {"type", type},
                                                                    {"commit_timestamp", "2026-12-16T04:00:00Z"},
                                                                    {"record", record},
                                                                    {"old_record", oldRecord}}}}}};
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. The encoding and error tests look
// at values without sending anything. The transport, function and realtime tests start a FakePeer,
// point a client at its address, and check both what the client returns and what the peer
// recorded. Tests share no members, so each builds its own peer and client.
class TestBackend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ---- query encoding -----------------------------------------------------------------------

    void filterEncoding_data() {
        // Each row holds a query-building step, the URL parameter it should produce and that
        // parameter's decoded value. Expected values are therefore written without
        // percent-encoding, and quotes or backslashes in them belong to the filter syntax.
        QTest::addColumn<Build>("build");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");

        QTest::newRow("eq text with reserved url characters")
            << Build([](RestQuery &q) { q.eq("name", "Smith & Sons = 100% + VAT #1"); }) << "name"
            << "eq.Smith & Sons = 100% + VAT #1";
        QTest::newRow("eq whole number") << Build([](RestQuery &q) { q.eq("id", 42); }) << "id"
                                         << "eq.42";
        // The value is a double beyond the 32-bit range. Formatting with the usual six significant
        // digits would turn it into 1.23457e+10 and so filter on a different amount; a whole
        // number has to come out with all its digits and no exponent.
        QTest::newRow("eq large whole number stays exact")
            << Build([](RestQuery &q) { q.eq("pence", 12345678901.0); }) << "pence"
            << "eq.12345678901";
        QTest::newRow("gte fraction") << Build([](RestQuery &q) { q.gte("rate", 1.5); }) << "rate"
                                      << "gte.1.5";
        QTest::newRow("neq boolean") << Build([](RestQuery &q) { q.neq("done", true); }) << "done"
                                     << "neq.true";
        QTest::newRow("lt and lte dates") << Build([](RestQuery &q) { q.lt("due", "2026-01-31"); }) << "due"
                                          << "lt.2026-01-31";
        QTest::newRow("is null") << Build([](RestQuery &q) { q.is("deleted_at", QJsonValue::Null); }) << "deleted_at"
                                 << "is.null";
        QTest::newRow("like keeps the pattern") << Build([](RestQuery &q) { q.ilike("name", "%north*"); }) << "name"
                                                << "ilike.%north*";
        QTest::newRow("in plain values") << Build([](RestQuery &q) {
            q.in("status", QStringList{"open", "closed"});
        }) << "status"
                                         << "in.(open,closed)";
        // Commas, parentheses and quotes are part of the list syntax, so items containing them are
        // wrapped in double quotes, with inner quotes and backslashes escaped by a backslash. The
        // empty string has to be written as a quoted pair, or it would vanish from the list. Plain
        // items, as in the row above, stay bare.
        QTest::newRow("in values with commas quotes parentheses spaces")
            << Build([](RestQuery &q) {
                   q.in("name", QStringList{"a,b", "say \"hi\"", "f(x)", "two words", "back\\slash", ""});
               })
            << "name"
            << "in.(\"a,b\",\"say \\\"hi\\\"\",\"f(x)\",\"two words\",\"back\\\\slash\",\"\")";
        QTest::newRow("in numbers") << Build([](RestQuery &q) {
            q.in("id", QJsonArray{1, 2, 3});
        }) << "id"
                                    << "in.(1,2,3)";
        QTest::newRow("contains plain array")
            << Build([](RestQuery &q) { q.contains("tags", QJsonArray{"site-report"}); }) << "tags"
            << "cs.{site-report}";
        // An array is written as a PostgreSQL array literal, where braces and commas are syntax
        // and a bare NULL means a null element. The text "NULL" is therefore quoted to stay a
        // text, and the empty string is quoted so that it stays an element.
        QTest::newRow("contains items needing quotes") << Build([](RestQuery &q) {
            q.contains("tags", QJsonArray{"a,b", "c d", "{x}", "q\"", "NULL", ""});
        }) << "tags"
                                                       << "cs.{\"a,b\",\"c d\",\"{x}\",\"q\\\"\",\"NULL\",\"\"}";
        // An object also follows cs. in braces, but it is compact JSON and not an array literal:
        // its keys and texts are always quoted.
        QTest::newRow("contains json object") << Build([](RestQuery &q) {
            q.contains("meta", QJsonObject{{"k", "v"}});
        }) << "meta"
                                              << "cs.{\"k\":\"v\"}";
        QTest::newRow("contained by") << Build([](RestQuery &q) {
            q.containedBy("ids", QJsonArray{1, 2});
        }) << "ids"
                                      << "cd.{1,2}";
        QTest::newRow("overlaps") << Build([](RestQuery &q) {
            q.overlaps("tags", QJsonArray{"a", "b c"});
        }) << "tags"
                                  << "ov.{a,\"b c\"}";
        // The operator decides how an array is written. With eq it becomes an array literal, so an
        // empty array gives {}; with in, as in the next row, it becomes a list in parentheses
        // whose items are quoted only where needed.
        QTest::newRow("not eq empty array")
            << Build([](RestQuery &q) { q.not_("photo_urls", "eq", QJsonArray{}); }) << "photo_urls"
            << "not.eq.{}";
        QTest::newRow("not in list") << Build([](RestQuery &q) {
            q.not_("id", "in", QJsonArray{"x,y", "z"});
        }) << "id"
                                     << "not.in.(\"x,y\",z)";
        // The caller's text is passed on as it is, with only the outer parentheses added. The
        // conditions inside must already be in the protocol's form, and values with reserved
        // characters must be quoted by the caller, as the next row does with quoteListItem.
        QTest::newRow("or as the protocol writes it")
            << Build([](RestQuery &q) { q.or_("photo_urls.not.eq.{},tags.cs.{site-report}"); }) << "or"
            << "(photo_urls.not.eq.{},tags.cs.{site-report})";
        QTest::newRow("or with a quoted value")
            << Build([](RestQuery &q) { q.or_("name.eq." + RestQuery::quoteListItem("Acme, (UK) Ltd") + ",id.eq.7"); })
            << "or"
            << "(name.eq.\"Acme, (UK) Ltd\",id.eq.7)";
        // Naming an embedded table moves the condition to that table's own parameter, tasks.or,
        // and leaves the conditions themselves unprefixed.
        QTest::newRow("or on an embedded table")
            << Build([](RestQuery &q) { q.or_("a.eq.1,b.eq.2", "tasks"); }) << "tasks.or"
            << "(a.eq.1,b.eq.2)";
        QTest::newRow("filter on embedded column")
            << Build([](RestQuery &q) { q.eq("tasks.status", "open"); }) << "tasks.status"
            << "eq.open";
        // Spaces let callers lay out long column lists, but they must not reach the service. Those
        // inside a quoted name are part of the name, so "full name" keeps its space while the ones
        // around commas and parentheses go.
        QTest::newRow("select drops whitespace outside quotes")
            << Build([](RestQuery &q) { q.select(" id, \"full name\" , tasks ( id, title ) "); }) << "select"
            << "id,\"full name\",tasks(id,title)";
        // Repeated calls extend one order parameter, separated by commas, and the first call stays
        // the leading sort key. The position of nulls is written only when set: the first column
        // has no suffix, while true gives nullsfirst and, in the next row, false gives nullslast.
        QTest::newRow("orders accumulate") << Build([](RestQuery &q) {
            q.order("created_at", {.ascending = false}).order("name", {.nullsFirst = true});
        }) << "order"
                                           << "created_at.desc,name.asc.nullsfirst";
        QTest::newRow("order of an embedded table")
            << Build([](RestQuery &q) { q.order("created_at", {.nullsFirst = false, .referencedTable = "tasks"}); })
            << "tasks.order"
            << "created_at.asc.nullslast";
        // Both ends of a range are inclusive. Rows 10 to 19 are ten rows, so the offset is 10 and
        // the limit is 19 - 10 + 1 = 10. The two parameters need a row each, as a table row checks
        // one key.
        QTest::newRow("range sets offset") << Build([](RestQuery &q) { q.range(10, 19); }) << "offset"
                                           << "10";
        QTest::newRow("range sets limit") << Build([](RestQuery &q) { q.range(10, 19); }) << "limit"
                                          << "10";
        QTest::newRow("limit of an embedded table")
            << Build([](RestQuery &q) { q.limit(3, {.referencedTable = "tasks"}); }) << "tasks.limit"
            << "3";
        QTest::newRow("upsert conflict columns") << Build([](RestQuery &q) {
            q.upsert(QJsonObject{{"id", 1}}, {.onConflict = "project_id, kind"});
        }) << "on_conflict"
                                                 << "project_id,kind";
        // Rows in one insert may have different keys. The columns parameter then lists the union,
        // here a and b, so the service knows every column even though no single row names them
        // all.
        QTest::newRow("insert of rows with differing keys names every column") << Build([](RestQuery &q) {
            q.insert(QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"b", 2}}});
        }) << "columns"
                                                                               << "a,b";
    }

    // No query is executed here, so the address is just a base for building URLs and nothing has
    // to listen on it.
    void filterEncoding() {
        QFETCH(Build, build);
        QFETCH(QString, key);
        QFETCH(QString, value);
        auto client = clientFor(QUrl("http://127.0.0.1:1"));
        RestQuery query = client->from("projects");
        build(query);
        const QUrl url = query.url();
        QVERIFY2(url.isValid(), qPrintable(url.errorString()));
        QCOMPARE(decodedParam(url, key), value);
        // The encoded form must survive a trip through text unchanged (what the peer receives).
        QCOMPARE(decodedParam(QUrl::fromEncoded(url.toEncoded()), key), value);
    }

    // Compares the encoded bytes, which the decoded comparison above can't do. A bare & would end
    // the parameter, # would begin the fragment, and + may be read as a space by a form decoder,
    // so they become %26, %23 and %2B, and the space becomes %20. The percent sign itself becomes
    // %25, or the text after it could be taken for an escape.
    void reservedCharactersArePercentEncoded() {
        auto client = clientFor(QUrl("http://127.0.0.1:1"));
        RestQuery query = client->from("projects");
        query.eq("name", "a&b=c+d#e%f g");
        const QByteArray encoded = query.url().toEncoded();
        QVERIFY2(encoded.contains("name=eq.a%26b%3Dc%2Bd%23e%25f%20g"), encoded.constData());
    }

    // The prefer column is compared as a whole string, so the order of its parts counts: return
    // comes first, then resolution or missing, and count last. A reader of the tests can take an
    // empty entry to mean that no such header value is expected.
    void requestShape_data() {
        QTest::addColumn<Build>("build");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        QTest::newRow("select") << Build([](RestQuery &q) { q.select("id"); }) << QByteArray("GET") << QByteArray()
                                << "/rest/v1/projects" << QByteArray();
        QTest::newRow("count only") << Build([](RestQuery &q) { q.select("id").count(Count::Exact).head(); })
                                    << QByteArray("HEAD") << QByteArray("count=exact") << "/rest/v1/projects"
                                    << QByteArray();
        QTest::newRow("insert returns nothing by default") << Build([](RestQuery &q) {
            q.insert(QJsonObject{{"name", "A"}});
        }) << QByteArray("POST") << QByteArray("return=minimal")
                                                           << "/rest/v1/projects" << QByteArray("{\"name\":\"A\"}");
        // A select after an insert does not turn the request into a read: the method and body stay
        // as they were, and only the return preference changes from minimal to representation. The
        // update and delete rows below follow the same rule.
        QTest::newRow("insert then select returns the rows") << Build([](RestQuery &q) {
            q.insert(QJsonObject{{"name", "A"}}).select("id");
        }) << QByteArray("POST") << QByteArray("return=representation")
                                                             << "/rest/v1/projects" << QByteArray("{\"name\":\"A\"}");
        QTest::newRow("upsert ignoring duplicates") << Build([](RestQuery &q) {
            q.upsert(QJsonObject{{"id", 1}}, {.onConflict = "id", .ignoreDuplicates = true});
        }) << QByteArray("POST") << QByteArray("return=minimal,resolution=ignore-duplicates")
                                                    << "/rest/v1/projects" << QByteArray("{\"id\":1}");
        // An upsert without options merges duplicates, and count without an argument asks for the
        // exact count. The row fixes both defaults.
        QTest::newRow("upsert merging with count") << Build([](RestQuery &q) {
            q.upsert(QJsonObject{{"id", 1}}).select().count();
        }) << QByteArray("POST") << QByteArray("return=representation,resolution=merge-duplicates,count=exact")
                                                   << "/rest/v1/projects" << QByteArray("{\"id\":1}");
        // Besides naming the columns in the URL, an insert of rows with differing keys asks for
        // missing=default. Row one has no b and row two no a, and both gaps are to take the
        // column's default and not null.
        QTest::newRow("rows with differing keys take column defaults") << Build([](RestQuery &q) {
            q.insert(QJsonArray{QJsonObject{{"a", 1}}, QJsonObject{{"b", 2}}});
        }) << QByteArray("POST") << QByteArray("return=minimal,missing=default")
                                                                       << "/rest/v1/projects"
                                                                       << QByteArray("[{\"a\":1},{\"b\":2}]");
        QTest::newRow("update") << Build([](RestQuery &q) {
            q.update(QJsonObject{{"status", "Active"}}).eq("id", 3);
        }) << QByteArray("PATCH")
                                << QByteArray("return=minimal") << "/rest/v1/projects"
                                << QByteArray("{\"status\":\"Active\"}");
        QTest::newRow("delete returning rows")
            << Build([](RestQuery &q) { q.remove().eq("id", 3).select("id"); }) << QByteArray("DELETE")
            << QByteArray("return=representation") << "/rest/v1/projects" << QByteArray();
    }

    // The base address has a path and a trailing slash on purpose. The expected path is
    // /base/rest/v1/projects, so the API path must be appended to the existing one, without
    // replacing it and without a double slash.
    void requestShape() {
        QFETCH(Build, build);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, prefer);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        auto client = clientFor(QUrl("http://127.0.0.1:1/base/"));
        RestQuery query = client->from("projects");
        build(query);
        const HttpRequest request = query.request();
        QCOMPARE(request.method, method);
        QCOMPARE(request.header("Prefer"), prefer);
        QCOMPARE(request.url.path(), "/base" + path);
        QCOMPARE(request.body, body);
    }

    // Passing true to request asks for the one-object form, which shows only in the Accept header.
    // The arguments of the procedure call are compared as parsed JSON, and the call must carry no
    // Prefer header, since the preferences of inserts and updates don't belong to it.
    void singleAsksForOneObjectAndRpcPostsItsArguments() {
        auto client = clientFor(QUrl("http://127.0.0.1:1"));
        RestQuery query = client->from("projects");
        query.select("id").eq("id", 1);
        QCOMPARE(query.request(true).header("Accept"), QByteArray("application/vnd.pgrst.object+json"));

        RestQuery call = client->rpc("is_platform_admin", QJsonObject{{"p_user", "u1"}});
        const HttpRequest request = call.request();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.url.path(), QString("/rest/v1/rpc/is_platform_admin"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object(), QJsonObject({{"p_user", "u1"}}));
        QVERIFY(request.header("Prefer").isEmpty());
    }

    // ---- errors -------------------------------------------------------------------------------

    void postgrestErrorFields_data() {
        // A row gives the HTTP status and body of a failed reply, followed by the fields the error
        // must expose. Fields that are null or absent in the body are expected as empty texts.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("hint");

        QTest::newRow("all fields")
            << 409
            << QByteArray("{\"code\":\"23505\",\"message\":\"duplicate key value violates unique constraint "
                          "\\\"p_pkey\\\"\",\"details\":\"Key (id)=(1) already exists.\",\"hint\":null}")
            << "23505"
            << "duplicate key value violates unique constraint \"p_pkey\""
            << "Key (id)=(1) already exists."
            << "";
        QTest::newRow("missing table")
            << 404
            << QByteArray("{\"code\":\"PGRST205\",\"message\":\"Could not find the table 'public.x' in the schema "
                          "cache\",\"details\":null,\"hint\":\"Perhaps you meant the table 'public.y'\"}")
            << "PGRST205"
            << "Could not find the table 'public.x' in the schema cache"
            << ""
            << "Perhaps you meant the table 'public.y'";
        // A body that isn't JSON, such as one written by a proxy, becomes the message itself, so
        // the caller still sees what was said. With an empty body, as in the next row, the message
        // is made from the status so that it is never blank.
        QTest::newRow("text body") << 500 << QByteArray("upstream exploded") << ""
                                   << "upstream exploded"
                                   << ""
                                   << "";
        QTest::newRow("empty body") << 401 << QByteArray() << ""
                                    << "The request failed (HTTP 401)."
                                    << ""
                                    << "";
    }

    // The status is the one passed in, not something read from the body. The text of what() is
    // only required to contain the message, which leaves room for it to say more.
    void postgrestErrorFields() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, details);
        QFETCH(QString, hint);
        const PostgrestError error = postgrestErrorFromReply(status, body);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.message(), message);
        QCOMPARE(error.details(), details);
        QCOMPARE(error.hint(), hint);
        QCOMPARE(error.httpStatus(), status);
        QVERIFY(QString::fromUtf8(error.what()).contains(message));
    }

    // The three services report errors in different shapes. The storage body here carries its own
    // statusCode as the text "404" although the HTTP status is 400, and the number from the body
    // must win.
    void otherErrorShapes() {
        const StorageError storage = storageErrorFromReply(
            400, "{\"statusCode\":\"404\",\"error\":\"not_found\",\"message\":\"Object not found\"}");
        QCOMPARE(storage.statusCode(), 404);
        QCOMPARE(storage.error(), QString("not_found"));
        QCOMPARE(storage.message(), QString("Object not found"));

        // A function's refusal takes its message from the error field of the decoded body, while
        // the whole body stays available through data for callers that need other fields.
        const FunctionError refused(409, QJsonObject{{"error", "A deletion request is already open."}});
        QCOMPARE(refused.message(), QString("A deletion request is already open."));
        QCOMPARE(refused.data().toObject().value("error").toString(), QString("A deletion request is already open."));
        // The content type decides the decoding, and parameters after it, such as charset, must
        // not stop JSON from being recognised. Any text answer becomes a JSON string here, and an
        // empty JSON body becomes null and not a parse error.
        QCOMPARE(decodeFunctionBody("application/json; charset=utf-8", "{\"ok\":true}").toObject().value("ok"),
                 QJsonValue(true));
        QCOMPARE(decodeFunctionBody("text/plain", "done"), QJsonValue("done"));
        QCOMPARE(decodeFunctionBody("application/json", ""), QJsonValue(QJsonValue::Null));
    }

    // Kinds a later attempt may well get past count as transient; Other does not, because nothing
    // is known about its cause. The kind is stored in the table as an int and cast back in the
    // test.
    void transientNetworkFailures_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("transient");
        QTest::newRow("refused") << int(NetworkError::Kind::ConnectionRefused) << true;
        QTest::newRow("host lookup") << int(NetworkError::Kind::HostLookup) << true;
        QTest::newRow("unreachable") << int(NetworkError::Kind::NetworkUnreachable) << true;
        QTest::newRow("closed") << int(NetworkError::Kind::ConnectionClosed) << true;
        QTest::newRow("timed out") << int(NetworkError::Kind::TimedOut) << true;
        QTest::newRow("gateway") << int(NetworkError::Kind::ServiceUnavailable) << true;
        QTest::newRow("other network failure") << int(NetworkError::Kind::Other) << false;
    }

    void transientNetworkFailures() {
        QFETCH(int, kind);
        QFETCH(bool, transient);
        const NetworkError error(NetworkError::Kind(kind), "The network layer's words");
        QCOMPARE(error.isTransient(), transient);
        // The text is the network layer's own, with no marker added for text search.
        QCOMPARE(QString::fromUtf8(error.what()), QString("The network layer's words"));
        QCOMPARE(QString::fromUtf8(pellorin::async::TimeoutError("Loading timed out.").what()),
                 QString("Loading timed out."));
    }

    // ---- transport against a scripted peer ----------------------------------------------------

    void hungRequestTimesOutQuicklyAndIsAborted() {
        // The peer accepts the request and never answers, so only a time limit can end the wait.
        // The query's 300 ms replaces the client's 5 s, and the elapsed bound of 3 s lies between
        // the two: it allows for a slow machine but fails if the client's limit were the one in
        // force.
        FakePeer peer([](const PeerRequest &) { return PeerReply::hang(); });
        auto client = clientFor(peer.url());
        RestQuery query = client->rpc("slow");
        query.timeout(300ms);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(pellorin::testing::timesOut(query.execute()));
        QVERIFY2(clock.elapsed() < 3000, "the time limit must end the wait");
        QTRY_COMPARE_WITH_TIMEOUT(peer.disconnects(), 1, 3000); // the request was aborted, not left open
    }

    // A request is under way from its send until it is answered, fails or runs out of time, so
    // whoever must outlast the callers its replies resume can tell when none is left.
    void requestsAreUnderWayUntilTheyEnd() {
        // One peer serves both cases by path: fast is answered at once, and any other call hangs.
        // It is held by pointer so that the test can destroy it midway and break the remaining
        // connection.
        auto peer = std::make_unique<FakePeer>([](const PeerRequest &request) {
            return request.path().endsWith("/fast") ? PeerReply::raw(200, "[]") : PeerReply::hang();
        });
        auto client = clientFor(peer->url());
        const HttpTransport &transport = client->core()->transport();
        QCOMPARE(transport.underWay(), 0);
        RestQuery timed = client->rpc("slow");
        timed.timeout(400ms);
        RestQuery held = client->rpc("slow");
        RestQuery fast = client->rpc("fast");
        // A QCoro task starts running when the coroutine is called, so both requests begin here
        // and not when they are awaited. The tasks are kept in variables and finished later, which
        // lets the count be checked between the steps.
        auto timesOut = timed.execute();
        auto dropped = held.execute();
        QTRY_COMPARE(transport.underWay(), 2);
        // The fast call has to finish before the 400 ms limit of the first one runs out, or the
        // count below would already have dropped to 1. Keep that limit comfortably longer than a
        // local round trip.
        waitForTask(fast.execute());
        QCOMPARE(transport.underWay(), 2); // the answered one is off; the two hung are still on
        QVERIFY(pellorin::testing::timesOut(std::move(timesOut)));
        QCOMPARE(transport.underWay(), 1);
        peer.reset(); // the connection of the one left goes with the peer
        // The held request still has the client's 5 s limit, so losing the connection is what ends
        // it. It must fail with a NetworkError, and by then it must also have left the count,
        // since a failure ends a request just as an answer does.
        QVERIFY_THROWS_EXCEPTION(NetworkError, waitForTask(std::move(dropped)));
        QCOMPARE(transport.underWay(), 0);
    }

    // A refused or dropped connection has no HTTP answer, so its status is 0. A 503 did arrive as
    // an answer, but it is still reported as a network failure with the status kept, so callers
    // can handle an unavailable service the same way.
    void failuresWithoutAnswer_data() {
        QTest::addColumn<int>("mode"); // 0 dropped, 1 refused, 2 gateway 503
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("httpStatus");
        QTest::newRow("dropped connection") << 0 << int(NetworkError::Kind::ConnectionClosed) << 0;
        QTest::newRow("refused connection") << 1 << int(NetworkError::Kind::ConnectionRefused) << 0;
        QTest::newRow("gateway unavailable") << 2 << int(NetworkError::Kind::ServiceUnavailable) << 503;
    }

    void failuresWithoutAnswer() {
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(int, httpStatus);
        auto peer = std::make_unique<FakePeer>([mode](const PeerRequest &) {
            return mode == 0 ? PeerReply::drop()
                             : PeerReply::json(503, QJsonObject{{"message", "Service is restarting"}});
        });
        // The address is copied while the peer exists, because in mode 1 the peer is destroyed
        // before the client uses it. The port was just in use by this test, which makes a refused
        // connection the expected outcome.
        const QUrl url = peer->url();
        if (mode == 1) {
            peer.reset(); // nothing listens on the port any more
        }
        auto client = clientFor(url);
        RestQuery query = client->from("projects");
        query.select("id");
        try {
            waitForTask(query.rows());
            QFAIL("the call must fail");
        } catch (const NetworkError &e) {
            QCOMPARE(int(e.kind()), kind);
            QCOMPARE(e.httpStatus(), httpStatus);
            QVERIFY(e.isTransient());
            // Only the 503 carries a body, and its message must reach the error. In the other two
            // cases the text is left unchecked, as it comes from the network layer.
            if (mode == 2) {
                QCOMPARE(e.message(), QString("Service is restarting"));
            }
        }
    }

    // The same query object is sent before and after sign-in. The first send must carry the
    // publishable key as bearer and the second access-1, so the token has to be picked when the
    // request goes out and not when the query is built.
    void requestsCarryKeyTokenAndClientInfo() {
        FakePeer peer([](const PeerRequest &request) {
            if (request.path() == "/auth/v1/token") {
                return PeerReply::json(200, QJsonObject{{"access_token", "access-1"},
                                                        {"refresh_token", "refresh-1"},
                                                        {"expires_in", 3600},
                                                        {"user", QJsonObject{{"id", "u1"}, {"email", "a@b.c"}}}});
            }
            return PeerReply::raw(200, "[]");
        });
        auto client = clientFor(peer.url());
        RestQuery query = client->from("projects");
        query.select("id");
        waitForTask(query.rows());
        waitForTask(client->auth().signInWithPassword("a@b.c", "secret"));
        waitForTask(query.rows());

        const QList<PeerRequest> &requests = peer.requests();
        // Three requests are expected: the first read, the sign-in and the second read. The count
        // also shows that signing in triggers no further requests, and it keeps the indexes 0 and
        // 2 used below valid.
        QCOMPARE(requests.size(), 3);
        for (const PeerRequest &request : requests) {
            QCOMPARE(request.headers.value("apikey"), anonKey.toUtf8());
            QCOMPARE(request.headers.value("x-client-info"), QByteArray("test-suite/1.0"));
        }
        QCOMPARE(requests[0].headers.value("authorization"), "Bearer " + anonKey.toUtf8());
        QCOMPARE(requests[2].headers.value("authorization"), QByteArray("Bearer access-1"));
        // What the peer decodes is what was filtered on, reserved characters included.
        QCOMPARE(requests[0].query().queryItemValue("select", QUrl::FullyDecoded), QString("id"));
    }

    // With no row, single fails while maybeSingle succeeds without a value. One row satisfies
    // both, and two rows fail both, since more than one match is an error even where none is
    // allowed. The last column has no effect in the third case, because the call fails before
    // there is a result to inspect.
    void singleAndMaybeSingleCountRows_data() {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<bool>("singleFails");
        QTest::addColumn<bool>("maybeFails");
        QTest::addColumn<bool>("maybeHasRow");
        QTest::newRow("none") << QByteArray("[]") << true << false << false;
        QTest::newRow("one") << QByteArray("[{\"id\":1}]") << false << false << true;
        QTest::newRow("two") << QByteArray("[{\"id\":1},{\"id\":2}]") << true << true << false;
    }

    void singleAndMaybeSingleCountRows() {
        // A peer that ignores the one-object request and always answers with an array.
        QFETCH(QByteArray, rows);
        QFETCH(bool, singleFails);
        QFETCH(bool, maybeFails);
        QFETCH(bool, maybeHasRow);
        FakePeer peer([rows](const PeerRequest &) { return PeerReply::raw(200, rows); });
        auto client = clientFor(peer.url());
        RestQuery query = client->from("projects");
        query.select("id");
        // On success failureOf returns an empty text, which doesn't contain the code, so one
        // comparison covers both outcomes. PGRST116 is the service's own code for a wrong row
        // count, and the client must report it even when it counts the rows itself.
        const QString singleFailure = failureOf(query.single());
        QCOMPARE(singleFailure.contains("PGRST116"), singleFails);
        if (maybeFails) {
            QVERIFY(failureOf(query.maybeSingle()).contains("PGRST116"));
        } else {
            QCOMPARE(waitForTask(query.maybeSingle()).has_value(), maybeHasRow);
        }
    }

    void countComesFromContentRange() {
        FakePeer peer([](const PeerRequest &) {
            PeerReply reply = PeerReply::raw(200, "");
            reply.headers.append(qMakePair(QByteArray("Content-Range"), QByteArray("*/57")));
            return reply;
        });
        auto client = clientFor(peer.url());
        RestQuery query = client->from("projects");
        query.select("id").count().head();
        const RestResponse response = waitForTask(query.execute());
        QCOMPARE(response.count, std::optional<qint64>(57));
        QCOMPARE(peer.requests().first().method, QByteArray("HEAD"));
    }

    // ---- functions ----------------------------------------------------------------------------

    void functionsReturnStatusAndDataAndRefuseWithTheirOwnText() {
        // The function handler sits behind the token issuer, so sign-in works and other requests
        // reach it. It answers by the action in the body: "request" succeeds, and anything else is
        // refused with 409.
        auto issued = std::make_shared<int>(0);
        FakePeer peer(tokenIssuer(issued, [](const PeerRequest &request) {
            if (request.json().value("action").toString() == "request") {
                return PeerReply::json(200, QJsonObject{{"ok", true}, {"alreadyPending", true}});
            }
            return PeerReply::json(409, QJsonObject{{"error", "A deletion request is already open."}});
        }));
        auto client = clientFor(peer.url());
        waitForTask(client->auth().signInWithPassword("a@b.c", "pw"));
        const QJsonObject body{{"action", "request"}, {"scope", "personal_account"}};
        const FunctionResponse response = waitForTask(client->functions().invoke("account-deletion", body));
        QCOMPARE(response.status, 200);
        QCOMPARE(response.data.toObject().value("alreadyPending"), QJsonValue(true));
        const PeerRequest &sent = peer.requests().last();
        QCOMPARE(sent.path(), QString("/functions/v1/account-deletion"));
        // The function call must carry the signed-in user's token, not the publishable key that is
        // used before sign-in.
        QCOMPARE(sent.headers.value("authorization"), QByteArray("Bearer access-1"));
        QCOMPARE(sent.json(), body);

        try {
            // A status outside the success range must surface as an exception with the status and
            // the decoded body, so the caller can show the function's own words.
            waitForTask(client->functions().invoke("account-deletion", QJsonObject{{"action", "other"}}));
            QFAIL("a refusal must fail");
        } catch (const FunctionError &e) {
            QCOMPARE(e.status(), 409);
            QCOMPARE(e.data().toObject().value("error").toString(), QString("A deletion request is already open."));
        }
    }

    // ---- realtime -----------------------------------------------------------------------------

    void realtimeJoinsHearsChangesAndRejoinsAfterADrop() {
        auto issued = std::make_shared<int>(0);
        FakePeer peer(tokenIssuer(issued));
        answerRealtime(peer);
        auto client = clientFor(peer.url());
        // With a single short delay the client reconnects after about 50 ms, which keeps the test
        // well inside its waiting limits.
        client->realtime().setReconnectDelays({50ms});
        // Signing in comes before the channel is opened, so the join must already carry access-1;
        // the token sent later can then only come from the refresh.
        waitForTask(client->auth().signInWithPassword("a@b.c", "pw"));

        QList<PostgresChange> heard;
        QList<ChannelStatus> statuses;
        RealtimeChannel *channel = client->channel("records");
        // The change is registered before subscribe, because registrations travel inside the join
        // message. All is written as "*" there, as the comparison of the registered entry shows.
        channel->onPostgresChanges(PostgresChangeEvent::All, "public", "bc_records", "project_id=eq.7",
                                   [&heard](const PostgresChange &change) { heard << change; });
        channel->subscribe([&statuses](ChannelStatus status, const QString &) { statuses << status; });
        QTRY_COMPARE(statuses.count(ChannelStatus::Subscribed), 1);

        QCOMPARE(peer.realtimeSockets().size(), 1);
        const QUrl endpoint = peer.realtimeSockets().first()->requestUrl();
        QCOMPARE(endpoint.path(), QString("/realtime/v1/websocket"));
        QCOMPARE(QUrlQuery(endpoint).queryItemValue("apikey"), anonKey);
        const QJsonObject join = peer.realtimeMessages("phx_join").first();
        QCOMPARE(join.value("topic").toString(), QString("realtime:records"));
        QCOMPARE(join.value("payload").toObject().value("access_token").toString(), QString("access-1"));
        const QJsonObject registered = join.value("payload")
                                           .toObject()
                                           .value("config")
                                           .toObject()
                                           .value("postgres_changes")
                                           .toArray()
                                           .first()
                                           .toObject();
        QCOMPARE(registered,
                 QJsonObject(
                     {{"event", "*"}, {"schema", "public"}, {"table", "bc_records"}, {"filter", "project_id=eq.7"}}));

        QWebSocket *socket = peer.realtimeSockets().first();
        // Id 99 was not handed out in the join reply, so this change must be dropped. It goes
        // first because messages on one socket arrive in order: if it were delivered, it would be
        // the first one heard, and the check for the title A would fail.
        FakePeer::send(socket, changeMessage("realtime:records", 99, "INSERT", QJsonObject{{"id", 0}})); // not ours
        FakePeer::send(socket, changeMessage("realtime:records", 11, "INSERT", QJsonObject{{"id", 1}, {"title", "A"}}));
        QTRY_COMPARE(heard.size(), 1);
        QCOMPARE(heard.first().eventType, PostgresChangeEvent::Insert);
        QCOMPARE(heard.first().newRecord.value("title").toString(), QString("A"));

        // A refreshed token reaches the joined channel.
        waitForTask(client->auth().refreshSession());
        // The refresh is the second token request, so the issuer hands out access-2. The client
        // has to push it to the open channel by itself, as the join was made with the old token.
        QTRY_COMPARE(peer.realtimeMessages("access_token").size(), 1);
        QCOMPARE(
            peer.realtimeMessages("access_token").first().value("payload").toObject().value("access_token").toString(),
            QString("access-2"));

        // The service drops the connection: the client reconnects and joins again with the current token.
        socket->abort();
        // A second Subscribed status shows that the rejoin was answered, not merely sent. In
        // between, the channel must have reported ChannelError, so its owner learns that changes
        // could have been missed.
        QTRY_COMPARE_WITH_TIMEOUT(statuses.count(ChannelStatus::Subscribed), 2, 5000);
        QVERIFY(statuses.contains(ChannelStatus::ChannelError));
        QCOMPARE(peer.realtimeMessages("phx_join").last().value("payload").toObject().value("access_token").toString(),
                 QString("access-2"));
        // The socket is asked for again because the earlier pointer belongs to the aborted
        // connection. Id 11 is valid here since the peer numbers every join afresh.
        FakePeer::send(peer.realtimeSockets().first(),
                       changeMessage("realtime:records", 11, "DELETE", QJsonObject(), QJsonObject{{"id", 1}}));
        QTRY_COMPARE(heard.size(), 2);
        QCOMPARE(heard.last().eventType, PostgresChangeEvent::Delete);

        // Removing the channel while the connection is open has to tell the service, which the
        // peer sees as one phx_leave.
        client->removeChannel(channel);
        QTRY_COMPARE(peer.realtimeMessages("phx_leave").size(), 1);
    }

    // The peer answers joins but not heartbeats, so the socket looks open while the service seems
    // gone. The client must notice the missing reply, drop the connection and join again. At least
    // two joins are awaited and not exactly two, because each new connection runs into the same
    // silence.
    void unansweredHeartbeatReconnects() {
        FakePeer peer([](const PeerRequest &) { return PeerReply::raw(200, "[]"); });
        answerRealtime(peer, false);
        auto client = clientFor(peer.url());
        client->realtime().setHeartbeatInterval(100ms);
        client->realtime().setReconnectDelays({50ms});
        RealtimeChannel *channel = client->channel("quiet");
        channel->onPostgresChanges(PostgresChangeEvent::Insert, "public", "bc_records", QString(), {});
        channel->subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(peer.realtimeMessages("phx_join").size() >= 2, 5000);
        // Without a user the publishable key stands in for the token.
        QCOMPARE(peer.realtimeMessages("phx_join").first().value("payload").toObject().value("access_token").toString(),
                 anonKey);
    }

    void snapshotAppliesChangesAndReloadsAfterReconnect() {
        // The rows are shared between the test and the handler, and the handler serialises them
        // anew on every request. The test can therefore change the table later and see whether the
        // client reads it again.
        auto serverRows = std::make_shared<QJsonArray>(
            QJsonArray{QJsonObject{{"id", 1}, {"title", "one"}}, QJsonObject{{"id", 2}, {"title", "two"}}});
        FakePeer peer([serverRows](const PeerRequest &request) {
            if (request.path() == "/rest/v1/bc_records") {
                return PeerReply::raw(200, QJsonDocument(*serverRows).toJson(QJsonDocument::Compact));
            }
            return PeerReply::raw(404, "{}");
        });
        answerRealtime(peer);
        auto client = clientFor(peer.url());
        client->realtime().setReconnectDelays({50ms});
        // One filter has to serve two places: the read gets it as the parameter project_id with
        // eq.7, and the join gets it as the text project_id=eq.7. If they differed, the stream
        // would report rows that the read never returned, or miss some that it did.
        TableSnapshot snapshot(
            *client, {.table = "bc_records", .filterColumn = "project_id", .filterValue = 7, .orderColumn = "id"});
        QList<QJsonArray> published;
        connect(&snapshot, &TableSnapshot::rowsChanged, this,
                [&published](const QJsonArray &rows) { published << rows; });
        snapshot.start();
        // The first load must publish exactly once, with both rows. The count of 4 further down
        // builds on this.
        QTRY_COMPARE(published.size(), 1);
        QCOMPARE(published.last().size(), 2);
        QCOMPARE(peer.requests().last().query().queryItemValue("project_id"), QString("eq.7"));
        const QJsonObject join = peer.realtimeMessages("phx_join").first();
        QCOMPARE(join.value("payload")
                     .toObject()
                     .value("config")
                     .toObject()
                     .value("postgres_changes")
                     .toArray()
                     .first()
                     .toObject()
                     .value("filter")
                     .toString(),
                 QString("project_id=eq.7"));

        // The topic is taken from the join message, so the test doesn't depend on how the snapshot
        // names its channel.
        const QString topic = join.value("topic").toString();
        QWebSocket *socket = peer.realtimeSockets().first();
        FakePeer::send(socket, changeMessage(topic, 11, "INSERT", QJsonObject{{"id", 0}, {"title", "zero"}}));
        FakePeer::send(socket, changeMessage(topic, 11, "UPDATE", QJsonObject{{"id", 1}, {"title", "one!"}}));
        FakePeer::send(socket, changeMessage(topic, 11, "DELETE", QJsonObject(), QJsonObject{{"id", 2}}));
        // One publication for the load and one for each of the three changes make four, so every
        // change is published by itself. Row 0 arrives after row 1 was loaded but is expected
        // before it, because the rows are kept sorted by id. Row 2 is removed by the id in the old
        // record alone.
        QTRY_COMPARE(published.size(), 4);
        const QJsonArray expected{QJsonObject{{"id", 0}, {"title", "zero"}}, QJsonObject{{"id", 1}, {"title", "one!"}}};
        QCOMPARE(snapshot.rows(), expected);

        // Changes made while the connection was down are picked up by a fresh read after the rejoin.
        serverRows->append(QJsonObject{{"id", 5}, {"title", "five"}});
        socket->abort();
        // Before the drop the snapshot held rows 0 and 1, while the server's table has 1, 2 and 5.
        // Three rows therefore mean that the fresh read replaced the old content; merging the two
        // would give four.
        QTRY_VERIFY_WITH_TIMEOUT(snapshot.rows().size() == 3, 5000);
        QCOMPARE(snapshot.rows().last().toObject().value("title").toString(), QString("five"));
    }

    // The service says when it may have missed changes (its database was away): a snapshot then
    // reads its rows again; other system messages leave it as it is.
    void snapshotReloadsWhenTheServiceMissedChanges_data() {
        // Only a refetch flag that is present and true asks for a reload. The second row has the
        // same extension and status but no flag, the third has the flag as false, and the last
        // reports an error; none of them may cause a read.
        QTest::addColumn<QJsonObject>("system");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("changes may have been missed")
            << QJsonObject{{"extension", "postgres_changes"}, {"status", "ok"}, {"refetch", true}, {"message", "x"}}
            << true;
        QTest::newRow("subscribed") << QJsonObject{{"extension", "postgres_changes"},
                                                   {"status", "ok"},
                                                   {"message", "Subscribed to PostgreSQL"}}
                                    << false;
        QTest::newRow("refetch false") << QJsonObject{{"status", "ok"}, {"refetch", false}} << false;
        QTest::newRow("an error") << QJsonObject{{"status", "error"}, {"message", "Invalid JWT"}} << false;
    }
    // Whether a reload happened is told by a row that is on the server but is never announced as a
    // change, so only a new read can bring it in.
    void snapshotReloadsWhenTheServiceMissedChanges() {
        QFETCH(QJsonObject, system);
        QFETCH(bool, reloads);
        auto serverRows = std::make_shared<QJsonArray>(QJsonArray{QJsonObject{{"id", 1}, {"title", "one"}}});
        FakePeer peer([serverRows](const PeerRequest &request) {
            if (request.path() == "/rest/v1/bc_records") {
                return PeerReply::raw(200, QJsonDocument(*serverRows).toJson(QJsonDocument::Compact));
            }
            return PeerReply::raw(404, "{}");
        });
        answerRealtime(peer);
        auto client = clientFor(peer.url());
        TableSnapshot snapshot(*client, {.table = "bc_records", .orderColumn = "id"});
        snapshot.start();
        QTRY_COMPARE(snapshot.rows().size(), 1);
        QTRY_COMPARE(peer.realtimeSockets().size(), 1);
        // The snapshot's rows can arrive before its channel is ready. The test waits until the
        // join has been answered, because until then the client does not know the id 11 under
        // which the change is sent.
        QTRY_VERIFY(!client->realtime().channels().isEmpty() && client->realtime().channels().first()->isJoined());
        const QString topic = peer.realtimeMessages("phx_join").first().value("topic").toString();

        // Row 2 is added after the first read has finished, and no change message is sent for it.
        serverRows->append(QJsonObject{{"id", 2}, {"title", "two"}});
        // The message names the channel without its prefix: section(':', 1) returns what follows
        // the first colon, so "realtime:records" would give "records".
        system.insert("channel", topic.section(':', 1));
        QWebSocket *socket = peer.realtimeSockets().first();
        FakePeer::send(
            socket, QJsonObject{{"topic", topic}, {"event", "system"}, {"ref", QJsonValue::Null}, {"payload", system}});
        // A change after it marks how far the socket has come.
        FakePeer::send(socket, changeMessage(topic, 11, "INSERT", QJsonObject{{"id", 3}, {"title", "three"}}));
        QTRY_VERIFY(!snapshot.rows().isEmpty() && snapshot.rows().last().toObject().value("id").toInteger() == 3);
        // With a reload the rows are 1, 2 and 3: the read supplies 2, and the streamed row 3 must
        // survive although the server's table doesn't contain it. Without one they are 1 and 3. In
        // that case the size is right at once, so a late reload has to be ruled out by the wait
        // below.
        QTRY_COMPARE_WITH_TIMEOUT(snapshot.rows().size(), reloads ? 3 : 2, 2000);
        if (!reloads) {
            // Nothing further may happen meanwhile: what follows checks that nothing did.
            QTest::qWait(200);
            QCOMPARE(snapshot.rows().size(), 2);
        }
    }

    // One configured delay must do for any number of attempts, so the client keeps using it when
    // the list is exhausted. Three drops show that it goes on after the first retry has failed
    // too.
    void unreachableRealtimeKeepsRetrying() {
        auto peer = std::make_unique<FakePeer>([](const PeerRequest &) { return PeerReply::raw(200, "[]"); });
        const QUrl url = peer->url();
        peer.reset(); // nothing listens any more
        auto client = clientFor(url);
        client->realtime().setReconnectDelays({20ms});
        // The spy is attached before subscribe opens the connection, so the first failure is
        // counted as well.
        QSignalSpy drops(&client->realtime(), &RealtimeClient::disconnected);
        RealtimeChannel *channel = client->channel("nowhere");
        channel->onPostgresChanges(PostgresChangeEvent::All, "public", "bc_records", QString(), {});
        channel->subscribe();
        QTRY_VERIFY_WITH_TIMEOUT(drops.size() >= 3, 5000);
    }

    // Tests the merge rules on a plain array, without a peer or a running snapshot. In the change
    // values the fifth entry is the new record and the sixth the old one, which is why the delete
    // leaves the fifth empty and names its row in the sixth.
    void snapshotMergeRules() {
        QJsonArray rows{QJsonObject{{"id", "b"}, {"n", 2}}};
        PostgresChange insert{PostgresChangeEvent::Insert, "public", "t", "", QJsonObject{{"id", "a"}, {"n", 1}}, {}};
        TableSnapshot::applyChange(rows, insert, "id");
        TableSnapshot::applyChange(rows, insert, "id"); // heard twice (read and stream): still one row
        QCOMPARE(rows.size(), 2);
        PostgresChange update{PostgresChangeEvent::Update, "public", "t", "", QJsonObject{{"id", "c"}, {"n", 0}}, {}};
        TableSnapshot::applyChange(rows, update, "id"); // an update of an unseen row adds it
        PostgresChange remove{PostgresChangeEvent::Delete, "public", "t", "", {}, QJsonObject{{"id", "zz"}}};
        TableSnapshot::applyChange(rows, remove, "id"); // deleting an unknown row changes nothing
        QCOMPARE(rows.size(), 3);
        // The last argument false asks for descending order. With n being 2 for b, 1 for a and 0
        // for c, the result is b, a, c.
        TableSnapshot::sortRows(rows, "n", false);
        QCOMPARE(rows.first().toObject().value("id").toString(), QString("b"));
        QCOMPARE(rows.last().toObject().value("id").toString(), QString("c"));
    }

    // The instance belongs to the whole process, so this test expects that no other has left one
    // behind. It has to reset it at the end for the same reason.
    void oneClientPerProcess() {
        FakePeer peer([](const PeerRequest &) { return PeerReply::raw(200, "[]"); });
        QVERIFY(!BackendClient::hasInstance());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, BackendClient::instance());
        BackendClient *client = waitForTask(BackendClient::initialize(peer.url(), anonKey));
        QCOMPARE(&BackendClient::instance(), client);
        QVERIFY(!client->auth().currentSession()); // nothing stored: signed out
        // A second initialize must fail while an instance exists, and must not replace it:
        // references handed out earlier would otherwise point to a client that is gone.
        QVERIFY(!failureOf(BackendClient::initialize(peer.url(), anonKey)).isEmpty());
        BackendClient::resetInstance();
        QVERIFY(!BackendClient::hasInstance());
    }

    // ---- reply bodies -------------------------------------------------------------------------

    void bodiesOfEveryKindParse_data() {
        // A JSON text may be a bare number, string, boolean or null, whereas QJsonDocument stands
        // for an object or an array. Procedures can answer with such bare values, so each kind has
        // its row. An empty body counts as null.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QJsonValue>("expected");
        QTest::newRow("number") << QByteArray("42") << QJsonValue(42);
        QTest::newRow("text") << QByteArray("\"done\"") << QJsonValue("done");
        QTest::newRow("boolean") << QByteArray("true") << QJsonValue(true);
        QTest::newRow("null") << QByteArray("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("empty") << QByteArray("") << QJsonValue(QJsonValue::Null);
        QTest::newRow("object") << QByteArray("{\"a\":[1]}") << QJsonValue(QJsonObject{{"a", QJsonArray{1}}});
    }

    void bodiesOfEveryKindParse() {
        QFETCH(QByteArray, body);
        QFETCH(QJsonValue, expected);
        QCOMPARE(waitForTask(parseJsonBody(body)), expected);
    }

    // A raw column comes back as the exact text the body held, and the rest of the answer as
    // always with that column null; a body the quick cut leaves to Qt gives the same answer, and a
    // body that is not JSON fails as it always has.
    void rawColumnsComeBackAsTheirText_data() {
        // The first row shows three cases at once: a document keeps its spacing, a null column
        // gives the text null, and a row without the column has no entry at all. In data the keys
        // come out in alphabetical order, because QJsonObject keeps them sorted.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("data"); // compact text of RestResponse::data
        QTest::addColumn<QStringList>("raw"); // per row: "column=text" joined by "|"
        QTest::newRow("rows, spacing kept")
            << QByteArray(R"([{"id":1,"doc":{ "a" : [1, 2] },"n":"x"},{"doc":null,"id":2},{"id":3}])")
            << QByteArray(R"([{"doc":null,"id":1,"n":"x"},{"doc":null,"id":2},{"id":3}])")
            << QStringList{R"(doc={ "a" : [1, 2] })", "doc=null", ""};
        // An answer that is a single object counts as one row, so a raw column works for
        // procedures too.
        QTest::newRow("a procedure's object answer")
            << QByteArray(R"({"commercial":true,"model_json":{"roles":[]}})")
            << QByteArray(R"({"commercial":true,"model_json":null})") << QStringList{R"(model_json={"roles":[]})"};
        QTest::newRow("an item that is no row")
            << QByteArray(R"([3,{"doc":"t\u00e9"}])") << QByteArray(R"([3,{"doc":null}])")
            << QStringList{"", R"(doc="t\u00e9")"};
        // The number "1." is not in the strict JSON form, so the text can't be kept as it stands.
        // It is written again from the parsed value and comes out as 1, both in the raw column and
        // in data.
        QTest::newRow("left to Qt: texts written from its values")
            << QByteArray(R"([{"doc":{"a":1.},"n":1.}])") << QByteArray(R"([{"doc":null,"n":1}])")
            << QStringList{R"(doc={"a":1})"};
        QTest::newRow("no rows") << QByteArray("[]") << QByteArray("[]") << QStringList();
        QTest::newRow("empty body") << QByteArray("") << QByteArray("null") << QStringList();
    }
    // Both column names are asked for in every case, although a body holds at most one of them; a
    // name that doesn't occur is simply passed over.
    void rawColumnsComeBackAsTheirText() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, raw);
        FakePeer peer([body](const PeerRequest &) { return PeerReply::raw(200, body); });
        auto client = clientFor(peer.url());
        RestQuery query = client->from("documents");
        query.select("id,doc").rawColumns({"doc", "model_json"});
        const RestResponse response = waitForTask(query.execute());
        // The answer may be null or another bare value, which QJsonDocument can't write on its
        // own. It is wrapped in an array and the outer brackets are cut off again: [null] becomes
        // null.
        const QByteArray compact = QJsonDocument(QJsonArray{response.data}).toJson(QJsonDocument::Compact);
        QCOMPARE(compact.mid(1, compact.size() - 2), data);
        QStringList rows;
        for (const RawColumns &row : response.rawRows) {
            QStringList columns;
            for (auto it = row.begin(); it != row.end(); ++it) {
                columns << it.key() + '=' + QString::fromUtf8(it.value());
            }
            // Sorted so that the comparison does not depend on the order in which a row's columns
            // are iterated.
            columns.sort();
            rows << columns.join('|');
        }
        QCOMPARE(rows, raw);
        // The same query without raw columns reads as it always did.
        RestQuery plain = client->from("documents");
        plain.select("id,doc");
        QCOMPARE(waitForTask(plain.execute()).rawRows.size(), 0);
    }

    // A procedure's argument given as text goes into the body exactly as it stands (spacing, number
    // forms and all), beside the other arguments, and reaches the peer so.
    void rawArgumentsGoInTheBodyAsTheyStand_data() {
        // The argument given as text is written after the ordinary ones. Its 2.50 must stay 2.50,
        // which shows that the text is not parsed and written again, as a QJsonValue would give
        // 2.5.
        QTest::addColumn<QJsonObject>("params");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("beside the other arguments")
            << QJsonObject{{"p_project_id", "p1"}} << "p_model_json" << QByteArray(R"({ "b" : [1, 2.50] })")
            << QByteArray(R"({"p_project_id":"p1","p_model_json":{ "b" : [1, 2.50] }})");
        QTest::newRow("the only argument")
            << QJsonObject() << "p_model_json" << QByteArray("[]") << QByteArray(R"({"p_model_json":[]})");
        // A parameter with the same name is taken out first, so the key appears once in the body.
        // Here the object with x disappears, p_a stays, and the given text follows it.
        QTest::newRow("a parameter of the same name replaced")
            << QJsonObject{{"p_model_json", QJsonObject{{"x", 1}}}, {"p_a", 2}} << "p_model_json"
            << QByteArray(R"({"y":2.0})") << QByteArray(R"({"p_a":2,"p_model_json":{"y":2.0}})");
        // Only the value is taken as it stands. The name is still an ordinary JSON key, so its
        // quotes have to be escaped or the body would not parse.
        QTest::newRow("a name escaped as a key")
            << QJsonObject() << "p \"q\"" << QByteArray("null") << QByteArray("{\"p \\\"q\\\"\":null}");
    }
    void rawArgumentsGoInTheBodyAsTheyStand() {
        QFETCH(QJsonObject, params);
        QFETCH(QString, name);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, body);
        // Declared before the peer, whose handler writes to it by reference, so it exists for as
        // long as the handler can run.
        QByteArray received;
        FakePeer peer([&received](const PeerRequest &request) {
            received = request.body;
            return PeerReply::raw(200, R"({"ok":true})");
        });
        auto client = clientFor(peer.url());
        RestQuery call = client->rpc("save_document", params);
        call.rawArgument(name, text);
        // The body is checked twice: as the request is built, and as the peer receives it. The
        // second check shows that nothing on the way to the socket rewrites it.
        const HttpRequest request = call.request();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.body, body);
        QCOMPARE(waitForTask(call.execute()).data.toObject().value("ok"), QJsonValue(true));
        QCOMPARE(received, body);
        // The same call without it writes its parameters as always.
        QCOMPARE(client->rpc("save_document", params).request().body,
                 QJsonDocument(params).toJson(QJsonDocument::Compact));
    }

    // The row's closing brace is missing, so the body is broken after a complete raw column. The
    // extraction must not accept what it has found so far, and both queries must fail with the
    // same text, so callers see no difference when they ask for raw columns.
    void rawColumnsOfABrokenBodyFailAsBefore() {
        FakePeer peer([](const PeerRequest &) { return PeerReply::raw(200, R"([{"doc":{"a":1}])"); });
        auto client = clientFor(peer.url());
        RestQuery plain = client->from("documents");
        plain.select("doc");
        RestQuery raw = client->from("documents");
        raw.select("doc").rawColumns({"doc"});
        const QString failure = failureOf(plain.execute());
        QVERIFY(failure.contains("not valid JSON"));
        QCOMPARE(failureOf(raw.execute()), failure);
    }

    // Builds an array of 20000 small rows, about half a megabyte. The size check keeps the test
    // meaningful: if the threshold were raised above it, the test would fail and not quietly take
    // the path for small bodies.
    void largeBodiesParseOnAWorker() {
        QByteArray big = "[";
        for (int i = 0; i < 20000; ++i) {
            big += (i ? "," : "") + QByteArray("{\"id\":") + QByteArray::number(i) + ",\"name\":\"row\"}";
        }
        big += "]";
        QVERIFY(big.size() > largeBodyThreshold);
        const QJsonValue parsed = waitForTask(parseJsonBody(big));
        QCOMPARE(parsed.toArray().size(), 20000);
        QCOMPARE(parsed.toArray().last().toObject().value("id").toInt(), 19999);

        // Without the closing bracket the error lies at the very end. It has to reach the waiting
        // caller as the same kind of failure that a small body gives.
        QByteArray broken = big;
        broken.chop(1);
        QVERIFY(failureOf(parseJsonBody(broken)).contains("not valid JSON"));
    }

    // ---- session storage ----------------------------------------------------------------------

    void sessionFileIsPrivateAndRoundTrips() {
        QTemporaryDir dir;
        // The parent directory does not exist yet, so the first write has to create it.
        const QString path = dir.filePath("nested/auth-session.json");
        // The umask belongs to the whole process, so the old value is kept and put back after the
        // block. With 0 no permission bits are masked, and a file made with default permissions
        // would be open to everyone; 0600 can then only come from the storage itself.
        const mode_t previous = ::umask(0); // the most permissive umask must not widen the file
        {
            FileSessionStorage storage(path);
            storage.write("k", "secret-token");
            QCOMPARE(storage.read("k"), std::optional<QString>("secret-token"));
            // The word struct is needed because the function stat has the same name as the type
            // and hides it.
            struct stat info { };
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            // The mode also holds the file type, so it is masked with 0777 to compare only the
            // permission bits.
            QCOMPARE(int(info.st_mode & 0777), 0600);
            // The mode is checked again after a second write, since writing a file anew could give
            // it fresh permissions.
            storage.write("other", "x");
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
            QCOMPARE(int(info.st_mode & 0777), 0600);
            storage.remove("k");
            QCOMPARE(storage.read("k"), std::nullopt);
            // A new storage object reads the value from disk, which shows that removing one key
            // kept the other in the file and not just in the first object's memory.
            QCOMPARE(FileSessionStorage(path).read("other"), std::optional<QString>("x"));
        }
        ::umask(previous);
    }

    // Starts from a file that others can read and that holds broken JSON. The mode is set
    // explicitly, because the one the file was created with depends on the umask of the run.
    // Reading must give no value and not throw, so the user is merely signed out, and the file
    // must end up as 0600 even though nothing was written.
    void sessionFileFoundOpenIsNarrowedAndDamageReadsAsNone() {
        QTemporaryDir dir;
        const QString path = dir.filePath("auth-session.json");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{not json");
        file.close();
        ::chmod(QFile::encodeName(path).constData(), 0644);
        FileSessionStorage storage(path);
        QCOMPARE(storage.read("k"), std::nullopt);
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
    }
};

// The class is declared in a source file and not in a header, so its moc code has to be included
// after it.
PELLORIN_TEST_GUILESS_MAIN(TestBackend)
#include "test_backend.moc"
