// What a standard client of the hosted protocol sends works here too: form uploads, the 2.0.0
// realtime serializer, casts in select lists, and bucket management with the service key.

#include "localbase_common.h"

#include <QWebSocket>

#include "test_registry.h"

using namespace lbtest;

namespace {

// A member of its own, so that its folder is apart from the other storage tests'.
const QString userC = QStringLiteral("cccccccc-0000-4000-8000-00000000000c");

// A multipart/form-data body as standard clients build it: cacheControl first, then the file.
QByteArray formBody(const QByteArray &boundary, const QByteArray &cacheControl, const QByteArray &type,
                    const QByteArray &content) {
    // The CRLF in front of a delimiter belongs to the delimiter, not to the part, so content that
    // itself ends in CRLF must come back whole. The blank line after the part headers is what
    // starts the content, and the trailing "--" marks the last delimiter.
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n" + cacheControl +
           "\r\n--" + boundary +
           "\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\nContent-Type: " + type + "\r\n\r\n" +
           content + "\r\n--" + boundary + "--\r\n";
}

} // namespace

// The slots share one client and one running backend, whose rows and objects outlast a run. Slots
// that write therefore use fixed ids and names and first delete what an earlier run may have left.
class ConformanceTest : public QObject {
    Q_OBJECT
    TestClient c;

private Q_SLOTS:
    // A failed check in initTestCase makes Qt Test skip the slots that follow, so an absent
    // backend shows up as one clear failure.
    void initTestCase() { QVERIFY2(!c.url.isEmpty(), "the test backend is not running"); }

    // The file part is stored with its own content type and the form's cacheControl; x-upsert decides
    // whether an existing object is replaced.
    void formUploads() {
        const QByteArray token = c.userToken(userC);
        const QString path = "/storage/v1/object/lb-private/" + userC + "/form.png";
        const QByteArray boundary = "----formboundary7MA4YWxk";
        // The length is given because the text is binary: 30 written bytes plus the literal's
        // closing zero make 31. The CRLF and dashes inside look like the start of a delimiter, so
        // a parser that cuts at "\r\n--" without comparing the boundary would shorten the file.
        const QByteArray first("\x89PNG\r\n\x1a\n\r\n--not-the-boundary\r\n", 31);
        const QList<QPair<QByteArray, QByteArray>> form{{"Content-Type", "multipart/form-data; boundary=" + boundary}};
        // The result is not checked, as there may be nothing to delete. A leftover object would
        // turn the first upload's 200 into a 409.
        c.send("DELETE", path, {}, token);

        Reply r = c.send("POST", path, formBody(boundary, "120", "image/png", first), token, form);
        QVERIFY2(r.status == 200, r.body.constData());
        Reply back = c.get(path, token);
        QCOMPARE(back.status, 200);
        QCOMPARE(back.body, first);
        QCOMPARE(back.header("content-type"), QByteArray("image/png"));
        const Reply listed = c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userC}}, token);
        QJsonObject meta;
        for (const auto entries = listed.array(); const QJsonValue &entry : entries) {
            // If the listing lacks the object, meta stays empty and the comparisons below fail, so
            // no separate check for a match is needed.
            if (entry.toObject().value("name") == QJsonValue("form.png")) {
                meta = entry.toObject().value("metadata").toObject();
            }
        }
        // The form sends the bare number of seconds, "120", and the listing shows it as the
        // directive "max-age=120".
        QCOMPARE(meta.value("cacheControl").toString(), QString("max-age=120"));
        QCOMPARE(meta.value("mimetype").toString(), QString("image/png"));
        // The size is that of the file part alone, 31 bytes, without the delimiters and part
        // headers around it.
        QCOMPARE(meta.value("size").toInteger(), qint64(first.size()));

        const QByteArray second = "second version";
        // Without x-upsert a second upload to the same path is a conflict, and the read after it
        // proves that the refused body replaced nothing.
        r = c.send("POST", path, formBody(boundary, "60", "text/plain", second), token, form);
        QCOMPARE(r.status, 409);
        QCOMPARE(c.get(path, token).body, first);
        auto upsert = form;
        upsert.append(qMakePair(QByteArray("x-upsert"), QByteArray("true")));
        r = c.send("POST", path, formBody(boundary, "60", "text/plain", second), token, upsert);
        QVERIFY2(r.status == 200, r.body.constData());
        back = c.get(path, token);
        QCOMPARE(back.body, second);
        QCOMPARE(back.header("content-type"), QByteArray("text/plain"));

        // The body opens a part but never reaches a closing "--x--", so it has to be refused as
        // malformed instead of being stored cut short.
        r = c.send("POST", "/storage/v1/object/lb-private/" + userC + "/broken.png", "--x\r\nno end", token,
                   {{"Content-Type", "multipart/form-data; boundary=x"}});
        QCOMPARE(r.status, 400);
    }

    // A client on the 2.0.0 serializer has its join answered with the binding ids it then finds in
    // the change events, all as array frames.
    void realtimeArrayFrames() {
        const QByteArray svc = c.serviceKey;
        c.send("DELETE", "/rest/v1/lbq_events?id=eq.700", {}, svc);
        QWebSocket ws;
        QList<QJsonArray> frames;
        // Connected before open(), so that no early frame is missed. A message that is not a JSON
        // array is kept as an empty one, which find() passes over because its fields read as empty
        // strings.
        connect(&ws, &QWebSocket::textMessageReceived, this,
                [&](const QString &t) { frames.append(QJsonDocument::fromJson(t.toUtf8()).array()); });
        // The URL is copied first because replace() changes the string in place, and c.url is
        // still needed for the HTTP calls.
        ws.open(QUrl(QString(c.url).replace("http://", "ws://") +
                     "/realtime/v1/websocket?vsn=2.0.0&apikey=" + QString::fromLatin1(c.anonKey)));
        QTRY_COMPARE_WITH_TIMEOUT(ws.state(), QAbstractSocket::ConnectedState, 5000);
        auto sendFrame = [&](const QJsonArray &f) {
            ws.sendTextMessage(QString::fromUtf8(QJsonDocument(f).toJson(QJsonDocument::Compact)));
        };
        // Fields 2 and 3 of a frame are topic and event. The frames are never cleared, so this
        // gives the earliest match, or an empty array as long as there is none, which is what the
        // waits below poll for.
        auto find = [&](const QString &event, const QString &topic) {
            for (const QJsonArray &f : frames) {
                if (f.at(3).toString() == event && f.at(2).toString() == topic) {
                    return f;
                }
            }
            return QJsonArray();
        };
        const QJsonObject binding{
            {"event", "INSERT"}, {"schema", "public"}, {"table", "lbq_events"}, {"filter", "k=eq.rt2"}};
        // Field 0 is the join's reference and field 1 the message's own; the reply must repeat
        // both.
        sendFrame({"4", "4", "realtime:v2", "phx_join",
                   QJsonObject{{"access_token", QString::fromLatin1(svc)},
                               {"config", QJsonObject{{"postgres_changes", QJsonArray{binding}}}}}});
        // A heartbeat belongs to no channel, so its join reference is null, and its reply is told
        // apart by the topic "phoenix" and the reference "5".
        sendFrame({QJsonValue(), "5", "phoenix", "heartbeat", QJsonObject{}});
        // The wait runs the event loop, without which no frame would be delivered, and it accepts
        // the two replies in either order.
        QTRY_VERIFY_WITH_TIMEOUT(!find("phx_reply", "realtime:v2").isEmpty() && !find("phx_reply", "phoenix").isEmpty(),
                                 5000);
        const QJsonArray reply = find("phx_reply", "realtime:v2");
        QCOMPARE(reply.at(0).toString(), QString("4"));
        QCOMPARE(reply.at(1).toString(), QString("4"));
        const QJsonObject payload = reply.at(4).toObject();
        QCOMPARE(payload.value("status").toString(), QString("ok"));
        const QJsonObject server =
            payload.value("response").toObject().value("postgres_changes").toArray().first().toObject();
        // The server's entry may hold more than was sent, such as the id, but what was sent must
        // come back unchanged.
        for (const QString &key : binding.keys()) {
            QCOMPARE(server.value(key), binding.value(key));
        }
        // A missing id reads as 0, so the check for a positive value catches that too.
        const qint64 id = server.value("id").toInteger();
        QVERIFY(id > 0);
        QCOMPARE(find("phx_reply", "phoenix").at(1).toString(), QString("5"));

        // Inserted after the join was answered, so that the binding is in place by then. The row's
        // k is "rt2", which passes the binding's filter k=eq.rt2.
        QCOMPARE(c.post("/rest/v1/lbq_events", QJsonObject{{"id", 700}, {"k", "rt2"}}, svc).status, 201);
        QTRY_VERIFY_WITH_TIMEOUT(!find("postgres_changes", "realtime:v2").isEmpty(), 5000);
        const QJsonArray change = find("postgres_changes", "realtime:v2");
        QVERIFY(change.at(0).isNull());
        const QJsonObject event = change.at(4).toObject();
        // One binding was joined, so the event names exactly the one id that the join's reply gave
        // out.
        QCOMPARE(event.value("ids").toArray(), QJsonArray{id});
        QCOMPARE(event.value("data").toObject().value("record").toObject().value("k").toString(), QString("rt2"));
    }

    // Type names in casts resolve as the database resolves them.
    void casts_data() {
        QTest::addColumn<QString>("select");
        QTest::addColumn<QByteArray>("expected");
        // The row's amount is 1.50, and the database rounds it to 2 in a cast to int, where
        // cutting it off would give 1. The id cast to text comes back as a JSON string.
        QTest::newRow("int alias") << "id::text,amount::int" << QByteArray(R"([{"id":"710","amount":2}])");
        QTest::newRow("numeric to text") << "amount::text" << QByteArray(R"([{"amount":"1.50"}])");
        // Both sides are compared as parsed JSON, where 1.50 equals 1.5; this row tells a number
        // from a string, not one count of decimals from another.
        QTest::newRow("numeric stays a number") << "amount::numeric" << QByteArray(R"([{"amount":1.50}])");
        QTest::newRow("alias with cast") << "n:amount::float8" << QByteArray(R"([{"n":1.5}])");
    }
    void casts() {
        QFETCH(QString, select);
        QFETCH(QByteArray, expected);
        const QByteArray svc = c.serviceKey;
        // The slot runs once per data row and inserts the same id each time, so the row of the
        // previous round has to go first.
        c.send("DELETE", "/rest/v1/lbq_events?id=eq.710", {}, svc);
        QCOMPARE(c.send("POST", "/rest/v1/lbq_events", R"({"id":710,"k":"cast","amount":"1.50"})", svc).status, 201);
        const Reply r = c.get("/rest/v1/lbq_events?id=eq.710&select=" + select, svc);
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.json(), QJsonDocument::fromJson(expected).array());
    }

    void unknownCastType() {
        const Reply r = c.get("/rest/v1/lbq_events?select=id::nosuchtype", c.serviceKey);
        QCOMPARE(r.status, 400);
        // 42704 is PostgreSQL's code for an undefined object, passed on to the client with a 400.
        QCOMPARE(r.object().value("code").toString(), QString("42704"));
    }

    // The service role manages buckets; members and the public key may not.
    void buckets() {
        const QByteArray svc = c.serviceKey;
        const QString bucket = "lbq-managed";
        // Emptied before it is deleted, since a bucket that still holds objects refuses deletion
        // with 409, as shown further down. Neither result is checked, because the bucket may not
        // exist.
        c.post("/storage/v1/bucket/" + bucket + "/empty", QJsonObject{}, svc);
        c.send("DELETE", "/storage/v1/bucket/" + bucket, {}, svc);
        const QJsonObject create{{"name", bucket},
                                 {"public", true},
                                 {"file_size_limit", 1000},
                                 {"allowed_mime_types", QJsonArray{"text/plain"}}};
        // The refused attempts come before the allowed one: had either created the bucket after
        // all, the service key's request would get 409 instead of 200.
        QCOMPARE(c.post("/storage/v1/bucket", create, c.userToken(userA)).status, 403);
        QCOMPARE(c.post("/storage/v1/bucket", create, {}).status, 403);
        Reply r = c.post("/storage/v1/bucket", create, svc);
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.object().value("name").toString(), bucket);
        QCOMPARE(c.post("/storage/v1/bucket", create, svc).status, 409);

        r = c.get("/storage/v1/bucket/" + bucket, svc);
        QCOMPARE(r.object().value("public").toBool(), true);
        QCOMPARE(r.object().value("file_size_limit").toInteger(), qint64(1000));
        QCOMPARE(r.object().value("allowed_mime_types").toArray(), QJsonArray{"text/plain"});
        bool listed = false;
        const Reply all = c.get("/storage/v1/bucket", svc);
        // Other buckets may exist, so the list is searched and not compared as a whole. The bucket
        // was created with a name alone, and its id is expected to equal that name.
        for (const auto bs = all.array(); const auto &b : bs) {
            listed = listed || b.toObject().value("id").toString() == bucket;
        }
        QVERIFY2(listed, all.body.constData());

        r = c.send("PUT", "/storage/v1/bucket/" + bucket, R"({"public":false})", svc);
        QCOMPARE(r.object().value("message").toString(), QString("Successfully updated"));
        r = c.get("/storage/v1/bucket/" + bucket, svc);
        QCOMPARE(r.object().value("public").toBool(), false);
        QCOMPARE(r.object().value("file_size_limit").toInteger(), qint64(1000)); // untouched

        // The bucket's own limits apply to uploads into it.
        QCOMPARE(
            c.send("POST", "/storage/v1/object/" + bucket + "/a.txt", "hello", svc, {{"Content-Type", "text/plain"}})
                .status,
            200);
        // The content is the same as in the accepted upload, so the type, which is not on the
        // bucket's list, is what brings the 415.
        QCOMPARE(c.send("POST", "/storage/v1/object/" + bucket + "/b.bin", "hello", svc,
                        {{"Content-Type", "application/octet-stream"}})
                     .status,
                 415);
        // The accepted a.txt is still inside, so deletion is refused until the bucket has been
        // emptied.
        QCOMPARE(c.send("DELETE", "/storage/v1/bucket/" + bucket, {}, svc).status, 409);
        r = c.post("/storage/v1/bucket/" + bucket + "/empty", QJsonObject{}, svc);
        QCOMPARE(r.object().value("message").toString(), QString("Successfully emptied"));
        // To a member the bucket looks absent, hence 404 and not the 403 that creating gives. That
        // it does still exist is shown by the service key's deletion right after.
        QCOMPARE(c.send("DELETE", "/storage/v1/bucket/" + bucket, {}, c.userToken(userA)).status, 404);
        r = c.send("DELETE", "/storage/v1/bucket/" + bucket, {}, svc);
        QCOMPARE(r.object().value("message").toString(), QString("Successfully deleted"));
        QCOMPARE(c.get("/storage/v1/bucket/" + bucket, svc).status, 404);
    }
};

PELLORIN_TEST_GUILESS_MAIN(ConformanceTest)
#include "conformance_test.moc"
