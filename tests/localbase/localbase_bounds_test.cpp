// Requests shaped to exhaust the gateway (deep nesting, numbers out of range, bodies the statement
// does not take): each is answered with an error object, and the gateway answers the next request.

#include "localbase_common.h"
#include "private_backend.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "test_registry.h"

using namespace lbtest;

namespace {

using Headers = QList<QPair<QByteArray, QByteArray>>;

// QString::repeated returns an empty string for a count below one, so nested with zero levels
// yields the bare leaf.
QString repeated(const QString &piece, int times) { return piece.repeated(times); }

// `levels` of `open` around `leaf`, each closed by `close`.
QString nested(const QString &open, const QString &leaf, const QString &close, int levels) {
    // A piece may hold several brackets, and then each repeat adds that many levels: "or(and("
    // with "))" at 3500 levels is 7000 parentheses deep. The two pieces have to close each other
    // exactly, or the row would be refused for its syntax and not its depth.
    return repeated(open, levels) + leaf + repeated(close, levels);
}

// A select list that embeds projects and their tasks in turn, `levels` parentheses deep: a query
// the schema answers, so only its depth decides.
QString embedChain(int levels) {
    QString inner = QStringLiteral("id");
    // Builds from the innermost list outwards. The last wrap is i = 1, which is odd, so the
    // outermost embed is lb_tasks whatever the depth, as a query on lb_projects needs. For levels
    // = 2, i = 2 gives "id,lb_projects!…(id)", then i = 1 puts that inside "id,lb_tasks!…( )".
    // Both directions name the same foreign key.
    for (int i = levels; i > 0; --i) {
        const QString rel = i % 2 == 1 ? QStringLiteral("lb_tasks!lb_tasks_project_id_fkey")
                                       : QStringLiteral("lb_projects!lb_tasks_project_id_fkey");
        inner = QStringLiteral("id,%1(%2)").arg(rel, inner);
    }
    return inner;
}

// The leaf is empty, so the innermost array is too: three levels give "[[[]]]". An object or array
// that the caller puts around this adds its own level.
QByteArray jsonArrays(int levels) {
    return nested(QStringLiteral("["), QString(), QStringLiteral("]"), levels).toUtf8();
}

} // namespace

// Runs table-driven requests: a slot ending in _data fills the rows, and Qt Test calls the slot of
// the same name without that ending once for each row. Most tables share addColumns and sendRow.
// The tests that time slow calls against other callers use m_oneThread, a backend of their own, so
// their load stays off the one the other tests talk to.
class LocalbaseBoundsTest : public QObject {
    Q_OBJECT
    TestClient c;
    // One connection thread, so that every client shares it.
    PrivateBackend m_oneThread;

    // Rows are streamed in this order and with exactly these types, and sendRow fetches the values
    // by these names. A change here has to be made in the row lambdas and in sendRow as well.
    void addColumns() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Headers>("headers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code"); // the error object's code; empty for a success
    }

    // Sends the row's request, checks its answer, then that the gateway still serves a plain read.
    void sendRow(const QByteArray &token) {
        // QFETCH reads the current row of the running test, so it works from this helper. A failed
        // check returns from sendRow only; the slots that call it do nothing afterwards, so code
        // added after such a call would still run on a failure.
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(Headers, headers);
        QFETCH(int, status);
        QFETCH(QString, code);
        const Reply r = c.send(method, path, body, token, headers);
        // The status is checked first and the message shows the start of the body, cut to 300
        // bytes because an answer may be long.
        QVERIFY2(r.status == status,
                 qPrintable(QStringLiteral("%1: %2").arg(r.status).arg(QString::fromUtf8(r.body.left(300)))));
        // An empty code skips the look at the body. The storage and user rows of counts_data leave
        // it empty for refusals too, so those are judged by status alone.
        if (!code.isEmpty()) {
            QCOMPARE(r.object().value("code").toString(), code);
            QVERIFY(!r.object().value("message").toString().isEmpty());
        }
        // Sent without the row's token, whatever the row asked for. A gateway that answered the
        // bad request but then died or hung fails here, in the row that caused it.
        const Reply next = c.get("/rest/v1/lb_projects?select=id&limit=1");
        QCOMPARE(next.status, 200);
    }

private Q_SLOTS:
    void initTestCase() {
        // A failure in initTestCase keeps the other tests from running, so a missing backend is
        // reported once and not row by row.
        QVERIFY2(!c.url.isEmpty(), "the test backend is not running");
        QVERIFY2(m_oneThread.start({"--connection-threads", "1"}), qPrintable(m_oneThread.log()));
    }

    // The rows sit on both sides of the bound for queries: 16 levels are answered and 17 refused,
    // for select lists and for logic trees. The rows with thousands of levels check that the
    // refusal comes before deep recursion could use up the stack.
    void nesting_data() {
        addColumns();
        const QString projects = QStringLiteral("/rest/v1/lb_projects?");
        // The filter rows write one pair of parentheses outside nested, so the count passed is one
        // less than the depth: "or 17 deep" passes 16 and "or 16 deep" passes 15. The quoted row
        // has 100 opening parentheses, far past the bound, and succeeds because they are part of a
        // value.
        auto get = [&](const char *name, const QString &query, int status, const QString &code) {
            QTest::newRow(name) << QByteArray("GET") << projects + query << QByteArray() << Headers{} << status << code;
        };
        get("select embedded 6000 deep", "select=" + nested("lb_tasks(", "id", ")", 6000), 400, "PGRST100");
        get("select 17 deep", "select=" + embedChain(17), 400, "PGRST100");
        get("select 16 deep", "select=" + embedChain(16), 200, {});
        get("cast under 6000 embeds", "select=" + nested("lb_tasks(", "id::text", ")", 6000), 400, "PGRST100");
        get("or 7000 deep", "or=(" + nested("or(", "id.eq.1", ")", 6999) + ")", 400, "PGRST100");
        get("not.and and or alternating 7000 deep", "not.and=(" + nested("or(and(", "id.eq.1", "))", 3500) + ")", 400,
            "PGRST100");
        get("or 17 deep", "or=(" + nested("or(", "id.eq.1", ")", 16) + ")", 400, "PGRST100");
        get("or 16 deep", "or=(" + nested("or(", "id.eq.1", ")", 15) + ")", 200, {});
        get("or on an embedded level 7000 deep",
            "select=id,lb_tasks!lb_tasks_project_id_fkey(id)&lb_tasks.or=(" + nested("and(", "id.eq.1", ")", 6999) +
                ")",
            400, "PGRST100");
        get("in list 5000 deep", "id=in." + nested("(", "1", ")", 5000), 400, "PGRST100");
        get("quoted parentheses do not count", "name=in.(\"" + repeated("(", 100) + "\",Alpha)", 200, {});

        auto write = [&](const char *name, const QByteArray &method, const QString &path, const QByteArray &body,
                         int status, const QString &code) {
            QTest::newRow(name) << method << path << body << Headers{} << status << code;
        };
        // The object around the document is a level too, so this body is 1001 deep.
        write("insert with a document 1000 deep", "POST", "/rest/v1/lbb_rows", "{\"doc\":" + jsonArrays(1000) + "}",
              400, "PGRST100");
        // Here the array of rows and the row object both add a level, which makes 5002.
        write("insert of rows 5000 deep", "POST", "/rest/v1/lbb_rows", "[{\"doc\":" + jsonArrays(5000) + "}]", 400,
              "PGRST100");
        // With its object this body is 61 levels deep and is stored, so bodies have a wider bound
        // than the 16 levels of a query. The accepted rows really are written to lbb_rows.
        write("insert with a document 60 deep", "POST", "/rest/v1/lbb_rows", "{\"doc\":" + jsonArrays(60) + "}", 201,
              {});
        // 2000 brackets would be refused as nesting, as the 1000 deep document is. Inside a string
        // they are text, so the depth count has to follow JSON quoting.
        write("brackets inside strings do not count", "POST", "/rest/v1/lbb_rows",
              "{\"note\":\"" + QByteArray(2000, '[') + "\"}", 201, {});
        write("update with a document 1000 deep", "PATCH", "/rest/v1/lbb_rows?id=eq.0",
              "{\"doc\":" + jsonArrays(1000) + "}", 400, "PGRST100");
        // Arguments of a call are held to a depth bound like rows are, and the refusal comes in
        // place of whatever lb_fail would answer.
        write("call with an argument 1000 deep", "POST", "/rest/v1/rpc/lb_fail",
              "{\"message\":" + jsonArrays(1000) + "}", 400, "PGRST100");
    }
    void nesting() { sendRow(c.serviceKey); }

    void counts_data() {
        addColumns();
        // The path already has a query string, so each query added below starts with "&". Rows
        // that need another select list append a second select parameter.
        const QString projects = QStringLiteral("/rest/v1/lb_projects?select=id&order=id");
        // The bound is 2147483647, the largest 32-bit signed integer, and is itself accepted.
        // Offset and range start are added: 2147483647 with "5-9" starts at 2147483652 and is
        // refused. With offset 9223372036854775807 the same sum passes 64 bits, so it must not
        // wrap round to a negative number that looks small. A range that ends before it starts is
        // well formed but cannot be met, hence 416 and not 400.
        auto get = [&](const char *name, const QString &query, const Headers &headers, int status,
                       const QString &code) {
            QTest::newRow(name) << QByteArray("GET") << projects + query << QByteArray() << headers << status << code;
        };
        get("negative limit", "&limit=-1", {}, 400, "PGRST100");
        get("negative offset", "&offset=-1", {}, 400, "PGRST100");
        get("limit with a sign", "&limit=+2", {}, 400, "PGRST100");
        get("fractional limit", "&limit=1.5", {}, 400, "PGRST100");
        get("limit beyond any row count", "&limit=3000000000", {}, 400, "PGRST100");
        get("offset of twenty digits", "&offset=99999999999999999999", {}, 400, "PGRST100");
        get("limit at its bound", "&limit=2147483647", {}, 200, {});
        get("offset at its bound", "&offset=2147483647", {}, 200, {});
        get("embedded negative limit", "&select=id,lb_tasks!lb_tasks_project_id_fkey(id)&lb_tasks.limit=-5", {}, 400,
            "PGRST100");
        get("offset and range adding up past the bound", "&offset=2147483647", {{"Range", "5-9"}}, 400, "PGRST100");
        get("offset and range adding up past 64 bits", "&offset=9223372036854775807", {{"Range", "5-9"}}, 400,
            "PGRST100");
        get("non-numeric range", "", {{"Range", "items=abc"}}, 400, "PGRST100");
        get("negative range", "", {{"Range", "items=-1-5"}}, 400, "PGRST100");
        get("range end of twenty digits", "", {{"Range", "items=0-99999999999999999999"}}, 400, "PGRST100");
        get("range start beyond the bound", "", {{"Range", "3000000000-"}}, 400, "PGRST100");
        get("array index wider than an int", "&meta->tags->9223372036854775807=eq.x", {}, 400, "PGRST100");
        get("array index of twenty digits", "&select=id,meta->99999999999999999999", {}, 200, {});
        get("array index from the end", "&meta->tags->>-1=eq.x", {}, 200, {});
        get("range ending before it starts", "", {{"Range", "5-2"}}, 416, "PGRST103");
        get("open range", "", {{"Range", "items=1-"}}, 200, {});

        // Passes an empty code, so sendRow checks only the status of these rows.
        auto list = [&](const char *name, const QByteArray &body, int status) {
            QTest::newRow(name) << QByteArray("POST") << QStringLiteral("/storage/v1/object/list/lb-public") << body
                                << Headers{} << status << QString();
        };
        list("listing from offset -1", R"({"prefix":"","offset":-1})", 400);
        list("listing a limit of -1", R"({"prefix":"","limit":-1})", 400);
        list("listing from a fractional offset", R"({"prefix":"","offset":1.5})", 400);
        // The text would read as a number, but the type counts: an offset has to be a JSON number.
        list("listing from an offset in text", R"({"prefix":"","offset":"5"})", 400);
        // Valid JSON and a whole number, but far beyond 64 bits (about 9.2e18), so it has to be
        // refused before it is converted to an integer.
        list("listing from offset 1e30", R"({"prefix":"","offset":1e30})", 400);
        // Each value fits in a signed 64-bit integer, but their sum of 1.8e19 does not. Checking
        // them one at a time would let this through.
        list("listing whose window passes 64 bits",
             R"({"prefix":"","offset":9000000000000000000,"limit":9000000000000000000})", 400);
        // The sum is 4294967294, too wide for 32 bits but not for 64, so this is a valid window
        // that merely lies past the last object.
        list("listing far past the end", R"({"prefix":"","offset":2147483647,"limit":2147483647})", 200);

        auto users = [&](const char *name, const QString &query, int status) {
            QTest::newRow(name) << QByteArray("GET") << "/auth/v1/admin/users" + query << QByteArray() << Headers{}
                                << status << QString();
        };
        users("users page -1", "?page=-1", 400);
        users("users page of twenty digits", "?page=99999999999999999999", 400);
        users("users per page 0", "?per_page=0", 400);
        users("users per page in words", "?per_page=ten", 400);
        users("users second page of ten", "?page=2&per_page=10", 200);
    }
    void counts() { sendRow(c.serviceKey); }

    // A body that names no column is a row of every column's default, as many as it holds.
    void defaultsOnlyRows_data() {
        // These rows have their own columns, because the test needs a Prefer header and a row
        // count where sendRow needs a status and a code.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("prefer");
        QTest::addColumn<int>("added");
        // This preference has to stay first in the header: the test recognises rows that return a
        // body by the way the value starts.
        const QByteArray shown = "return=representation";
        QTest::newRow("object") << QByteArray("{}") << shown << 1;
        QTest::newRow("array of one") << QByteArray("[{}]") << shown << 1;
        QTest::newRow("array of three") << QByteArray("[{},{},{}]") << shown << 3;
        // Nothing is added, yet the answer is still expected to be 201, with an empty array.
        QTest::newRow("empty array") << QByteArray("[]") << shown << 0;
        QTest::newRow("missing keys take defaults") << QByteArray("[{},{}]") << shown + ",missing=default" << 2;
        // The body gives no key that could match an existing row, so the upsert adds one.
        QTest::newRow("upsert") << QByteArray("{}") << shown + ",resolution=merge-duplicates" << 1;
        QTest::newRow("minimal answer") << QByteArray("[{}]") << QByteArray("return=minimal") << 1;
    }
    void defaultsOnlyRows() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, prefer);
        QFETCH(int, added);
        const auto count = [&] {
            const Reply r = c.get("/rest/v1/lbb_rows?select=id&limit=0", c.serviceKey, {{"Prefer", "count=exact"}});
            return r.header("Content-Range").split('/').value(1).toInt();
        };
        // Only the difference counts, so rows left by other tests do no harm. Nothing else may
        // write to lbb_rows between the two counts.
        const int before = count();
        const Reply r = c.send("POST", "/rest/v1/lbb_rows", body, c.serviceKey, {{"Prefer", prefer}});
        QVERIFY2(r.status == 201, r.body.constData());
        if (prefer.startsWith("return=representation")) {
            const QJsonArray written = r.array();
            QCOMPARE(written.size(), added);
            for (const auto &row : written) {
                // The row was sent without a note or an id, so both values must come from the
                // table's defaults. A missing id would read as 0 and fail the next check.
                QCOMPARE(row.toObject().value("note").toString(), QStringLiteral("blank"));
                QVERIFY(row.toObject().value("id").toInteger() > 0);
            }
        }
        // Checks the table itself and not the answer, which is the only proof for the row that
        // asks for a minimal answer.
        QCOMPARE(count(), before + added);
    }

    // A view whose rows come from an aggregate takes no write: the caller is told so, not that
    // the backend failed.
    void writesToAReadOnlyView_data() {
        addColumns();
        const QString view = QStringLiteral("/rest/v1/project_variation_financial_summary");
        // The requests that change existing rows carry a filter, and the PUT body repeats the
        // filter's id, so the refusal is about the view and not about a badly formed request.
        const QString one = view + "?project_id=eq.00000000-0000-4000-8000-000000000000";
        auto row = [&](const char *name, const QByteArray &method, const QString &path, const QByteArray &body) {
            QTest::newRow(name) << method << path << body << Headers{} << 405 << QStringLiteral("PGRST105");
        };
        row("insert", "POST", view, R"({"project_name":"x"})");
        row("insert of defaults", "POST", view, "{}");
        row("upsert", "PUT", one, R"({"project_id":"00000000-0000-4000-8000-000000000000"})");
        row("update", "PATCH", one, R"({"project_name":"x"})");
        row("delete", "DELETE", one, {});
    }
    void writesToAReadOnlyView() { sendRow(c.serviceKey); }
    // Qt Test finds rows by the slot's name, so running the same table for a second caller takes a
    // forwarding _data slot. The member must get the same 405 and code as the service key.
    void writesToAReadOnlyViewAsMember_data() { writesToAReadOnlyView_data(); }
    void writesToAReadOnlyViewAsMember() { sendRow(c.userToken(userA)); }

    // An extension's functions are no procedures of the API, whoever calls.
    void extensionFunctions_data() {
        addColumns();
        auto call = [&](const char *name, const QString &function, const QByteArray &body) {
            QTest::newRow(name) << QByteArray("POST") << "/rest/v1/rpc/" + function << body << Headers{} << 404
                                << QStringLiteral("PGRST202");
        };
        call("crypt", "crypt", R"({"":"$2a$31$abcdefghijklmnopqrstuv"})");
        call("crypt with names", "crypt", R"({"password":"x","salt":"$2a$31$abcdefghijklmnopqrstuv"})");
        call("gen_salt", "gen_salt", R"({"":"bf"})");
        call("digest", "digest", R"({"":"x"})");
        call("gen_random_bytes", "gen_random_bytes", R"({"":1000})");
        // Written out because the lambda above only posts: a function must be just as unknown when
        // called by GET.
        QTest::newRow("gen_salt by GET") << QByteArray("GET") << QStringLiteral("/rest/v1/rpc/gen_salt") << QByteArray()
                                         << Headers{} << 404 << QStringLiteral("PGRST202");
    }
    // Uses an empty token, while extensionFunctionsAsMember repeats the rows with a member's
    // token. Signing in must not make the functions appear.
    void extensionFunctions() { sendRow({}); }
    void extensionFunctionsAsMember_data() { extensionFunctions_data(); }
    void extensionFunctionsAsMember() { sendRow(c.userToken(userA)); }

    // A call that takes long holds up no other client of its connection thread: the other's answer
    // comes while the slow one is still running, whoever makes either.
    void slowCallsHoldUpNoOtherClient_data() {
        // The caller columns hold names that tokenFor turns into tokens when the test runs.
        QTest::addColumn<QString>("slowCaller");
        QTest::addColumn<QString>("otherCaller");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        const QString read = QStringLiteral("/rest/v1/lb_projects?select=id&limit=1");
        QTest::newRow("anonymous call, member's read") << "anon"
                                                       << "A" << QByteArray("GET") << read << QByteArray() << 200;
        QTest::newRow("anonymous call, anonymous read") << "anon"
                                                        << "anon" << QByteArray("GET") << read << QByteArray() << 200;
        QTest::newRow("anonymous call, service write")
            << "anon"
            << "service" << QByteArray("POST") << QStringLiteral("/rest/v1/lbb_rows") << QByteArray("{}") << 201;
        QTest::newRow("member's call, anonymous call")
            << "A"
            << "anon" << QByteArray("POST") << QStringLiteral("/rest/v1/rpc/lb_task_count") << QByteArray("{}") << 200;
        // The sign-in is meant to fail: 400 is its proper answer, and what matters is that it
        // arrives while the slow call runs.
        QTest::newRow("member's call, sign-in attempt")
            << "A"
            << "anon" << QByteArray("POST") << QStringLiteral("/auth/v1/token?grant_type=password")
            << QByteArray(R"({"email":"nobody@example.com","password":"wrong-password"})") << 400;
    }
    void slowCallsHoldUpNoOtherClient() {
        QFETCH(QString, slowCaller);
        QFETCH(QString, otherCaller);
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // With a single connection thread both requests are bound to share it. With more threads
        // they could land on different ones, and the test would pass without showing anything.
        TestClient &one = m_oneThread.client();
        // Declared before the reply so that it is destroyed after it. The manager is the reply's
        // parent and would otherwise delete it first, leaving the unique_ptr to delete it again.
        QNetworkAccessManager nam;
        QNetworkRequest req(QUrl(one.url + "/rest/v1/rpc/lb_slow"));
        req.setRawHeader("apikey", one.anonKey);
        const QByteArray token = tokenFor(one, slowCaller);
        // A caller with an empty token is known by the apikey header alone.
        if (!token.isEmpty()) {
            req.setRawHeader("Authorization", "Bearer " + token);
        }
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // The post only queues the request; the wait that follows runs the event loop, which sends
        // it.
        std::unique_ptr<QNetworkReply> slow(nam.post(req, QByteArray(R"({"seconds":1.5})")));
        // Long enough for the call to reach the database; far shorter than the call itself.
        QTest::qWait(300);
        // If the slow call had already ended, for instance with an error, the later check would
        // blame the other request for a delay it never had.
        QVERIFY(!slow->isFinished());
        // About 1.2 of the 1.5 seconds are left at this point, and the answer has to arrive within
        // them.
        const Reply other = one.send(method, path, body, tokenFor(one, otherCaller));
        QVERIFY2(other.status == status, other.body.constData());
        QVERIFY2(!slow->isFinished(), "the other request waited for the slow call");
        QTRY_VERIFY_WITH_TIMEOUT(slow->isFinished(), 10000);
        // The slow call must also end well: being cut off to make room for the other one would not
        // do.
        QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    }

    // However many slow calls callers with only the publishable key start, a member's call still
    // finds a thread: it is answered while all of theirs are running.
    void anonymousCallsLeaveMembersThreads() {
        TestClient &one = m_oneThread.client();
        QNetworkAccessManager nam;
        // Declared after the manager, so the replies are destroyed before it.
        std::vector<std::unique_ptr<QNetworkReply>> slow;
        for (int i = 0; i < 6; ++i) {
            // One connection each: the client opens up to six to a host.
            QNetworkRequest req(QUrl(one.url + "/rest/v1/rpc/lb_slow"));
            // No Authorization header is set, so these calls come with the publishable key alone.
            req.setRawHeader("apikey", one.anonKey);
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            slow.emplace_back(nam.post(req, QByteArray(R"({"seconds":1.5})")));
        }
        // Long enough for the slow calls to reach the database; far shorter than the calls.
        QTest::qWait(300);
        // Sent through the client and not through nam, whose connections to this host are all
        // taken by the slow calls; there it would wait on the test's side and say nothing about
        // the backend.
        const Reply member = one.send("POST", "/rest/v1/rpc/lb_task_count", "{}", tokenFor(one, "A"));
        QVERIFY2(member.status == 200, member.body.constData());
        // All six have to be running still. If even one had ended, the member's call might have
        // been given the thread it freed.
        for (const auto &r : slow) {
            QVERIFY2(!r->isFinished(), "the member's call waited for the anonymous ones");
        }
        for (const auto &r : slow) {
            // The calls need not run side by side: one after another they take about 9 seconds,
            // which the 15 allow for.
            QTRY_VERIFY_WITH_TIMEOUT(r->isFinished(), 15000);
            QCOMPARE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        }
    }

    // Statements started with only the publishable key stop sooner than a member's.
    void statementTimeLimits_data() {
        QTest::addColumn<QString>("who");
        // The limit is compared as the text the function returns, such as "3s", so the unit has to
        // match too.
        QTest::addColumn<QString>("limit");
        QTest::newRow("anonymous") << "anon"
                                   << "3s";
        QTest::newRow("member") << "A"
                                << "8s";
        QTest::newRow("service") << "service"
                                 << "8s";
    }
    void statementTimeLimits() {
        QFETCH(QString, who);
        QFETCH(QString, limit);
        // Both ways of calling a function must apply the caller's limit. The POST sends an empty
        // argument object and the GET sends no body.
        for (const QByteArray &method : {QByteArray("POST"), QByteArray("GET")}) {
            const Reply r =
                c.send(method, "/rest/v1/rpc/lb_statement_timeout", method == "POST" ? "{}" : "", tokenFor(c, who));
            QVERIFY2(r.status == 200, r.body.constData());
            // The answer is a bare JSON string. Any other kind of value turns into an empty string
            // here and fails the comparison.
            QCOMPARE(r.json().toString(), limit);
        }
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included after
// it.
PELLORIN_TEST_GUILESS_MAIN(LocalbaseBoundsTest)
#include "localbase_bounds_test.moc"
