// Storage: uploads, policies, signed links, listing, paths that try to leave the bucket, header
// values and who else on the machine can read the stored files.

#include "cluster.h"
#include "localbase_common.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QTcpSocket>
#include <QUuid>

#include <sys/stat.h>

#include "test_registry.h"

using namespace lbtest;

namespace {

// The 36 characters are hex digits and hyphens, so the result works as a path segment without
// escaping and as a uuid in SQL. Its first eight characters come before the first hyphen, which is
// why left(8) gives plain hex digits.
QString unique() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// The permission bits of a file or folder.
int modeOf(const QString &path) {
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits. A
    // path that cannot be read gives -1, which equals no expected mode, so a missing file fails a
    // comparison instead of passing it.
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// Each case drives the running gateway over HTTP and then looks at the result from several sides:
// the status, what a second request reads back, and often the file itself under c.dataDir/storage,
// so the tests must run where that folder can be reached. Qt Test runs the slots in the order they
// are declared, on one instance, and calls a slot once per row of its _data function. Most names
// contain unique(), which keeps rows and repeated runs apart; storageAccess uses fixed names and
// depends on running early.
class LocalbaseStorageTest : public QObject {
    Q_OBJECT
    TestClient c;

    // Sends an upload with one header value exactly as given (a network library would refuse or
    // rewrite some of them) and answers the status.
    int rawUpload(const QString &object, const QByteArray &headerName, const QByteArray &headerValue) {
        // Only the host and port of the gateway's address are used; the Host header below is
        // fixed. A failed connection answers -1, which no row expects as a status.
        const QUrl base(c.url);
        QTcpSocket socket;
        socket.connectToHost(base.host(), quint16(base.port()));
        if (!socket.waitForConnected(5000)) {
            return -1;
        }
        const QByteArray body = "hello";
        // The slash is left out of the escaping so that the path keeps its segments, while the
        // header value goes out byte for byte, a CR or NUL included. No Content-Type is added
        // here, so a row that tests that header sends it exactly once.
        socket.write("POST " + QUrl::toPercentEncoding(object, "/") +
                     " HTTP/1.1\r\nHost: localhost\r\napikey: " + c.anonKey + "\r\nAuthorization: Bearer " +
                     c.userToken(userA) + "\r\n" + headerName + ": " + headerValue +
                     "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        QByteArray reply;
        // The status line is all that is needed, so reading stops at the first line end. Each wait
        // lasts at most five seconds, and a closed connection ends the loop too.
        while (!reply.contains("\r\n") && socket.waitForReadyRead(5000)) {
            reply += socket.readAll();
        }
        // In "HTTP/1.1 400 Bad Request" the second word is the status. An empty reply has no
        // second word and gives 0, which matches no expected status.
        return reply.split(' ').value(1).toInt();
    }

    // Sends a request with its target exactly as given (percent-escapes and all) and answers the
    // status and body.
    QPair<int, QByteArray> rawRequest(const QByteArray &method, const QByteArray &target, const QByteArray &token,
                                      const QByteArray &body) {
        const QUrl base(c.url);
        QTcpSocket socket;
        socket.connectToHost(base.host(), quint16(base.port()));
        if (!socket.waitForConnected(5000)) {
            return {-1, {}};
        }
        // The target is not escaped here: "%80" in a name leaves as those three characters, so the
        // gateway does the decoding that is being tested.
        socket.write(method + " " + target + " HTTP/1.1\r\nHost: localhost\r\napikey: " + c.anonKey +
                     "\r\nAuthorization: Bearer " + token + "\r\nContent-Type: text/plain\r\nContent-Length: " +
                     QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        QByteArray reply;
        // The body is wanted as well, so this reads until the gateway closes the connection. The
        // "Connection: close" header brings that about; on a connection kept open the last wait
        // would run its full five seconds.
        while (socket.waitForReadyRead(5000)) {
            reply += socket.readAll();
        }
        // The body starts after the blank line that ends the headers, four bytes past the place
        // where it is found.
        return {reply.split(' ').value(1).toInt(), reply.mid(reply.indexOf("\r\n\r\n") + 4)};
    }

    // Empty until the first row of listingOptions fills it, then the folder's path without a slash
    // at the end. It outlives a row because all rows run on the same instance.
    QString m_listingFolder; // objects uploaded once for the listing cases

private Q_SLOTS:
    // Qt Test calls this before the other slots, and a failure here skips them all, so a backend
    // that is not running gives one clear message instead of a failure in every case.
    void initTestCase() {
        QVERIFY2(!c.url.isEmpty(), "the test backend is not running");
        QVERIFY(!c.secret.isEmpty());
    }

    // One object is followed through its whole life, and each step needs the one before: stored,
    // refused as a duplicate, replaced, read, signed, listed and removed. From the replacement on,
    // every successful read must give "second".
    void storageAccess() {
        const QByteArray a = c.userToken(userA);
        const QByteArray b = c.userToken(userB);
        const QString obj = "/storage/v1/object/lb-private/" + userA + "/reports/week 1.pdf";
        const QList<QPair<QByteArray, QByteArray>> pdf{{"Content-Type", "application/pdf"}};
        // The object's name is fixed, so one left by an interrupted run would turn the first
        // upload into a 409. The answer is not checked, as there is usually nothing to remove.
        c.send("DELETE", "/storage/v1/object/lb-private",
               QString::fromUtf8(R"({"prefixes":["%1/reports/week 1.pdf"]})").arg(userA).toUtf8(), a);
        Reply r = c.send("POST", obj, "%PDF-1 first", a, pdf);
        QVERIFY2(r.status == 200, r.body.constData());
        QCOMPARE(r.object().value("Key").toString(), "lb-private/" + userA + "/reports/week 1.pdf");
        // Without x-upsert a second upload to the same name is a conflict; with it, the next
        // request replaces the bytes.
        QCOMPARE(c.send("POST", obj, "%PDF-1 again", a, pdf).status, 409);
        QCOMPARE(
            c.send("POST", obj, "%PDF-1 second", a, {{"Content-Type", "application/pdf"}, {"x-upsert", "true"}}).status,
            200);
        r = c.get(obj, a);
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("%PDF-1 second"));
        QCOMPARE(r.header("Content-Type"), QByteArray("application/pdf"));
        // Others, anon and writes into another member's folder are refused by the policies.
        QCOMPARE(c.get(obj, b).status, 404);
        // A refused write answers 403, but the refused read above answers 404, the same as for an
        // object that does not exist, so the reader does not learn that it is there.
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-private/" + userA + "/x.txt", "x", {}).status, 403);
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-private/" + userB + "/x.txt", "x", a).status, 403);

        // Signed links work without keys, only for the object they were made for.
        QCOMPARE(c.post("/storage/v1/object/sign/lb-private/" + userA + "/reports/week 1.pdf",
                        QJsonObject{{"expiresIn", 60}}, b)
                     .status,
                 404);
        // Signing needs the right to read the object: the other member got 404 for the same
        // request just above.
        r = c.post("/storage/v1/object/sign/lb-private/" + userA + "/reports/week 1.pdf",
                   QJsonObject{{"expiresIn", 60}}, a);
        QCOMPARE(r.status, 200);
        const QString signedUrl = r.object().value("signedURL").toString();
        // The signed address is relative to /storage/v1, so that prefix has to be put in front
        // before it can be requested.
        r = c.send("GET", "/storage/v1" + signedUrl, {}, "-");
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, QByteArray("%PDF-1 second"));
        QString forged = signedUrl;
        // Only the object's name changes; the token stays as it was issued. The search text relies
        // on the space being written as %20. If it were not found, the link would stay valid,
        // answer 200 and fail the next check, so the test cannot pass by accident.
        forged.replace("week%201.pdf", "other.pdf");
        QCOMPARE(c.send("GET", "/storage/v1" + forged, {}, "-").status, 400);

        // Listing shows the folder level.
        r = c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA}}, a);
        QCOMPARE(r.status, 200);
        // The stored object is userA/reports/week 1.pdf, and a listing of userA gives just the
        // next level, the folder "reports". The count of one holds only while nothing else lies in
        // this member's folder, so this case has to run before those that leave objects there,
        // such as headerValues.
        QCOMPARE(r.array().size(), 1);
        QCOMPARE(r.array().first().toObject().value("name").toString(), QString("reports"));
        r = c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA + "/reports"}}, a);
        QCOMPARE(r.array().first().toObject().value("name").toString(), QString("week 1.pdf"));
        QCOMPARE(c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", userA}}, b).array().size(), 0);

        // Public buckets serve without keys; private ones never do.
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-public/pub.txt", "hello", a,
                        {{"Content-Type", "text/plain"}, {"x-upsert", "true"}})
                     .status,
                 200);
        // Nothing here removes pub.txt, which is why its upload carries x-upsert: without it a
        // second run would get 409.
        QCOMPARE(c.send("GET", "/storage/v1/object/public/lb-public/pub.txt", {}, "-").body, QByteArray("hello"));
        QCOMPARE(c.send("GET", "/storage/v1/object/public/lb-private/" + userA + "/reports/week 1.pdf", {}, "-").status,
                 404);

        // Removal obeys RLS too.
        const QByteArray prefixes = QString::fromUtf8(R"({"prefixes":["%1/reports/week 1.pdf"]})").arg(userA).toUtf8();
        // The answer lists the objects removed. The other member's request removes nothing, and
        // the owner's request after it still finds one object to remove, which shows that the
        // first one left the row alone.
        QCOMPARE(c.send("DELETE", "/storage/v1/object/lb-private", prefixes, b).array().size(), 0);
        QCOMPARE(c.send("DELETE", "/storage/v1/object/lb-private", prefixes, a).array().size(), 1);
        QCOMPARE(c.get(obj, a).status, 404);
        // The disk is checked at once, without a retry, so a removal through the API must have
        // taken the file away by now.
        QVERIFY(!QFile::exists(c.dataDir + "/storage/lb-private/" + userA + "/reports/week 1.pdf"));
    }

    // The refused rows carry bytes that could end a header early or that form no media type. For
    // them the served column stays empty, since headerValues reads it only after a 200.
    void headerValues_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("served"); // the Content-Type it is served with, when stored, when stored
        QTest::newRow("bare CR in the media type")
            << QByteArray("Content-Type") << QByteArray("text/plain\rSet-Cookie: a=b") << 400 << QByteArray();
        // The length is given because the text contains a NUL: ten characters, the NUL and the x
        // make 12. Without it the array would end at the NUL and hold a valid "text/plain".
        QTest::newRow("NUL in the media type")
            << QByteArray("Content-Type") << QByteArray("text/plain\0x", 12) << 400 << QByteArray();
        QTest::newRow("bare CR in another header")
            << QByteArray("x-upsert") << QByteArray("true\rSet-Cookie: a=b") << 400 << QByteArray();
        QTest::newRow("no media type") << QByteArray("Content-Type") << QByteArray("text plain") << 400 << QByteArray();
        // The type is served in lower case and without its parameters, so "Text/Plain;
        // charset=utf-8" comes back as "text/plain".
        QTest::newRow("media type with parameters")
            << QByteArray("Content-Type") << QByteArray("Text/Plain; charset=utf-8") << 200 << QByteArray("text/plain");
    }
    void headerValues() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        QFETCH(int, status);
        QFETCH(QByteArray, served);
        // A fresh name for each row means that the read below can only find what this row stored.
        const QString object = "/storage/v1/object/lb-private/" + userA + "/header-" + unique() + ".txt";
        QCOMPARE(rawUpload(object, name, value), status);
        const Reply r = c.get(object, c.userToken(userA));
        // A refused upload must leave no object, so reading it gives 404 and not an object with a
        // repaired type.
        QCOMPARE(r.status, status == 200 ? 200 : 404);
        if (status == 200) {
            QCOMPARE(r.header("Content-Type"), served);
        }
        // This is checked for refused rows as well: the text after the bare CR must not turn into
        // a header of its own in the answer.
        QVERIFY(r.header("Set-Cookie").isEmpty());
    }

    // Stored files are for the server alone; a refused upload leaves nothing on the disk.
    void filesArePrivateAndRefusalsTouchNothing() {
        // The folder name is new in each run, so finding it on the disk after the refusals could
        // only mean that one of them had created it.
        const QString folder = "private-" + unique();
        const QString object = "/storage/v1/object/lb-private/" + userA + "/" + folder + "/deep/x.txt";
        // Another member and the anonymous key are refused before any folder is made.
        QCOMPARE(c.send("POST", object, "x", c.userToken(userB), {{"Content-Type", "text/plain"}}).status, 403);
        QCOMPARE(c.send("POST", object, "x", {}, {{"Content-Type", "text/plain"}}).status, 403);
        // The first segment here is a new id that belongs to neither member, so being signed in is
        // not enough to open a new top folder.
        const QString stranger = "/storage/v1/object/lb-private/" + unique() + "/x.txt";
        QCOMPARE(c.send("POST", stranger, "x", c.userToken(userB), {{"Content-Type", "text/plain"}}).status, 403);
        QVERIFY(!QFileInfo::exists(c.dataDir + "/storage/lb-private/" + userA + "/" + folder));
        // Split at the slashes, the path gives an empty part, "storage", "v1", "object",
        // "lb-private" and then the new id, so part 5 is the folder that must not exist.
        QVERIFY(!QFileInfo::exists(c.dataDir + "/storage/lb-private/" + stranger.section('/', 5, 5)));

        QCOMPARE(c.send("POST", object, "x", c.userToken(userA), {{"Content-Type", "text/plain"}}).status, 200);
        const QString stored = c.dataDir + "/storage/lb-private/" + userA + "/" + folder + "/deep/x.txt";
        QCOMPARE(modeOf(stored), 0600);
        // The folders need the execute bit for the server to enter them, hence 0700 where the file
        // has 0600. The list includes the folders made on the way to the upload and the outbox,
        // which lies outside the storage folder.
        for (const QString &dir :
             {c.dataDir + "/storage", c.dataDir + "/storage/lb-private",
              c.dataDir + "/storage/lb-private/" + userA + "/" + folder,
              c.dataDir + "/storage/lb-private/" + userA + "/" + folder + "/deep", c.dataDir + "/outbox"}) {
            QCOMPARE(modeOf(dir), 0700);
        }
        // Replacing a file keeps it private.
        const QList<QPair<QByteArray, QByteArray>> replace{{"Content-Type", "text/plain"}, {"x-upsert", "true"}};
        // A replacement may be written as a new file with permissions of its own, so the mode is
        // checked again after it.
        QCOMPARE(c.send("POST", object, "y", c.userToken(userA), replace).status, 200);
        QCOMPARE(modeOf(stored), 0600);
    }

    // A year is 365 * 24 * 60 * 60 = 31536000 seconds and is still allowed; one second more is
    // refused. The column is a double because JSON numbers are, and because 1e15 does not fit in a
    // 32-bit int.
    void signedLinkLifetime_data() {
        QTest::addColumn<double>("expiresIn");
        QTest::addColumn<int>("status");
        QTest::newRow("a minute") << 60.0 << 200;
        QTest::newRow("one year") << 31536000.0 << 200;
        QTest::newRow("a second more than a year") << 31536001.0 << 400;
        QTest::newRow("1e15 seconds") << 1e15 << 400;
        QTest::newRow("none") << 0.0 << 400;
    }
    void signedLinkLifetime() {
        QFETCH(double, expiresIn);
        QFETCH(int, status);
        const QString name = userA + "/signed-" + unique() + ".txt";
        // The object is really stored first, so a 400 from the signing request is about the
        // lifetime and not about a missing object.
        QCOMPARE(c.send("POST", "/storage/v1/object/lb-private/" + name, "x", c.userToken(userA),
                        {{"Content-Type", "text/plain"}})
                     .status,
                 200);
        const Reply r = c.post("/storage/v1/object/sign/lb-private/" + name, QJsonObject{{"expiresIn", expiresIn}},
                               c.userToken(userA));
        QCOMPARE(r.status, status);
        // A refusal must not carry a link along with its error, so the field is there exactly when
        // the status is 200.
        QCOMPARE(r.object().contains("signedURL"), status == 200);
    }

    // Stored files are served from the API's own origin: never sniffed, always sandboxed, and saved
    // rather than shown unless they are pictures (not SVG) or PDF, on every way of reading them.
    void servedFilesCannotActAsPages_data() {
        // Three routes and nine types make 27 rows, named like "member, text/html", so a failure
        // shows at once which way of reading lacks a header.
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("attachment");
        const QList<std::pair<QByteArray, bool>> types{
            {"text/html", true},       {"image/svg+xml", true},   {"text/plain", true},
            {"application/xml", true}, {"text/javascript", true}, {"application/octet-stream", true},
            {"image/png", false},      {"image/jpeg", false},     {"application/pdf", false}};
        for (const QString &route : {QStringLiteral("member"), QStringLiteral("signed"), QStringLiteral("public")}) {
            for (const auto &[type, attachment] : types) {
                QTest::addRow("%s, %s", qPrintable(route), type.constData()) << type << route << attachment;
            }
        }
    }
    void servedFilesCannotActAsPages() {
        QFETCH(QByteArray, type);
        QFETCH(QString, route);
        QFETCH(bool, attachment);
        const bool isPublic = route == "public";
        // A member writes to the private bucket under a folder named by the member's own id, while
        // the public bucket takes the name at its top level.
        const QString name = isPublic ? "served-" + unique() : userA + "/served-" + unique();
        const QString bucket = isPublic ? "lb-public" : "lb-private";
        // The bytes are a page with a script whatever type is declared. A browser that guessed
        // from the content would run it even as image/png, which is what the nosniff header
        // prevents.
        const QByteArray body = "<html><script>alert(document.domain)</script></html>";
        QCOMPARE(c.send("POST", "/storage/v1/object/" + bucket + "/" + name, body, c.userToken(userA),
                        {{"Content-Type", type}})
                     .status,
                 200);
        Reply r;
        if (route == "member") {
            r = c.get("/storage/v1/object/authenticated/" + bucket + "/" + name, c.userToken(userA));
        } else if (route == "signed") {
            // Only the making of the link is done as the member; the link itself is then opened
            // without a key.
            const Reply link = c.post("/storage/v1/object/sign/" + bucket + "/" + name, QJsonObject{{"expiresIn", 60}},
                                      c.userToken(userA));
            QCOMPARE(link.status, 200);
            r = c.send("GET", "/storage/v1" + link.object().value("signedURL").toString(), {}, "-");
        } else {
            r = c.send("GET", "/storage/v1/object/public/" + bucket + "/" + name, {}, "-");
        }
        QCOMPARE(r.status, 200);
        QCOMPARE(r.body, body);
        QCOMPARE(r.header("Content-Type"), type);
        QCOMPARE(r.header("X-Content-Type-Options"), QByteArray("nosniff"));
        QCOMPARE(r.header("Content-Security-Policy"), QByteArray("sandbox"));
        // This works both ways: a page or script must be offered as a download, and a PNG, JPEG or
        // PDF must not be.
        QCOMPARE(r.header("Content-Disposition").startsWith("attachment"), attachment);
    }

    // A name whose bytes cannot be stored where it says is refused before anything is written, and
    // leaves neither a row nor a file; the gateway answers the next request.
    // A name that is not valid UTF-8 is refused: read leniently, two different names would name one
    // object.
    void namesMustBeUtf8_data() {
        // The names are percent-escapes that rawRequest sends untouched, so these exact bytes
        // reach the gateway's decoder.
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("a lone continuation byte") << QByteArray("bad%80name.txt") << 400;
        QTest::newRow("an invalid byte") << QByteArray("bad%FFname.txt") << 400;
        // E2 announces a sequence of three bytes, but after 82 comes the letter n. The valid row
        // below has the missing AC, which completes U+20AC.
        QTest::newRow("a cut sequence") << QByteArray("bad%E2%82name.txt") << 400;
        // Decoded without the check for the shortest form, C0 AF gives 0x2F, a slash. The name
        // would then gain a folder separator that was not visible as one in the request.
        QTest::newRow("an overlong slash") << QByteArray("bad%C0%AFname.txt") << 400;
        // ED A0 80 decodes to 0xD800, half of a UTF-16 pair, which is not a character by itself
        // and is not allowed in UTF-8.
        QTest::newRow("a surrogate") << QByteArray("bad%ED%A0%80name.txt") << 400;
        QTest::newRow("valid UTF-8") << QByteArray("good%E2%82%ACname.txt") << 200;
    }
    void namesMustBeUtf8() {
        QFETCH(QByteArray, name);
        QFETCH(int, status);
        // The folder is new for each row, so the listing below must show exactly one entry after a
        // success and none after a refusal.
        const QByteArray folder = userA.toUtf8() + "/utf8-" + unique().toUtf8();
        const QByteArray a = c.userToken(userA);
        const auto [uploaded, body] =
            rawRequest("POST", "/storage/v1/object/lb-private/" + folder + "/" + name, a, "x");
        QVERIFY2(uploaded == status, body.constData());
        const Reply listed =
            c.post("/storage/v1/object/list/lb-private", QJsonObject{{"prefix", QString::fromUtf8(folder)}}, a);
        QCOMPARE(listed.array().size(), status == 200 ? 1 : 0);
        // Reading a malformed name is refused with 400 and not 404: the name is judged before any
        // object is looked up.
        QCOMPARE(rawRequest("GET", "/storage/v1/object/lb-private/" + folder + "/" + name, a, {}).first,
                 status == 200 ? 200 : 400);
    }

    // A listing is sorted by the column and order asked for, as the database orders them (a folder
    // has no timestamps: last ascending, first descending); options this server would answer
    // otherwise (a search, an unknown column or order) are refused, never ignored.
    void listingOptions_data() {
        // The folder "d" stands for d/inner.txt and is listed as one entry. The rows for refused
        // options have no names, because listingOptions returns before comparing them.
        QTest::addColumn<QJsonObject>("options");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("names");
        const QStringList byName{"a.txt", "b.txt", "c.txt", "d"};
        const QStringList byCreation{"b.txt", "a.txt", "c.txt", "d"}; // uploaded in that order
        auto sort = [](const char *column, const char *order) {
            return QJsonObject{{"sortBy", QJsonObject{{"column", column}, {"order", order}}}};
        };
        // The list is taken by value, so reversing it leaves byName and byCreation as they were
        // for the rows that follow.
        auto reversed = [](QStringList l) {
            std::reverse(l.begin(), l.end());
            return l;
        };
        QTest::newRow("no options") << QJsonObject{} << 200 << byName;
        QTest::newRow("as the app asks, empty search")
            << QJsonObject{{"search", ""}, {"sortBy", QJsonObject{{"column", "name"}, {"order", "asc"}}}} << 200
            << byName;
        QTest::newRow("name descending") << sort("name", "desc") << 200 << reversed(byName);
        QTest::newRow("created ascending") << sort("created_at", "asc") << 200 << byCreation;
        QTest::newRow("created descending") << sort("created_at", "desc") << 200 << reversed(byCreation);
        // No order is given, so ascending is expected. Nothing is replaced after its upload, so
        // the update order is the creation order b, a, c, d; skipping one and taking two leaves
        // a.txt and c.txt.
        QTest::newRow("updated, paged") << QJsonObject{{"sortBy", QJsonObject{{"column", "updated_at"}}},
                                                       {"offset", 1},
                                                       {"limit", 2}}
                                        << 200 << QStringList{"a.txt", "c.txt"};
        QTest::newRow("a search") << QJsonObject{{"search", "a"}} << 400 << QStringList{};
        QTest::newRow("a search that is not text") << QJsonObject{{"search", 1}} << 400 << QStringList{};
        QTest::newRow("an unknown column") << sort("size", "asc") << 400 << QStringList{};
        QTest::newRow("a column that is not text")
            << QJsonObject{{"sortBy", QJsonObject{{"column", 3}}}} << 400 << QStringList{};
        QTest::newRow("an unknown order") << sort("name", "down") << 400 << QStringList{};
        QTest::newRow("sortBy that is not an object") << QJsonObject{{"sortBy", "name"}} << 400 << QStringList{};
    }
    void listingOptions() {
        QFETCH(QJsonObject, options);
        QFETCH(int, status);
        QFETCH(QStringList, names);
        const QByteArray a = c.userToken(userA);
        // The first row uploads the objects and later rows reuse them. The upload order b, a, c is
        // what byCreation expects, so the two lists must be changed together.
        if (m_listingFolder.isEmpty()) {
            m_listingFolder = userA + "/listing-" + unique();
            for (const char *name : {"b.txt", "a.txt", "c.txt", "d/inner.txt"}) {
                const QString path = "/storage/v1/object/lb-private/" + m_listingFolder + "/" + name;
                QCOMPARE(c.send("POST", path, "x", a, {{"Content-Type", "text/plain"}}).status, 200);
            }
        }
        // The row's options are a local copy, so adding the prefix does not alter the data table.
        options.insert("prefix", m_listingFolder);
        const Reply r = c.post("/storage/v1/object/list/lb-private", options, a);
        QVERIFY2(r.status == status, r.body.constData());
        if (status != 200) {
            // A refused option has to be explained: an error without a message would leave the
            // caller guessing.
            QVERIFY(!r.object().value("message").toString().isEmpty());
            return;
        }
        QStringList listed;
        for (const auto entries = r.array(); const QJsonValue &entry : entries) {
            listed.append(entry.toObject().value("name").toString());
        }
        // The lists are compared in order and length, so a wrong sort, a missing entry and an
        // extra one all fail here.
        QCOMPARE(listed, names);
    }

    // A bucket is emptied only by a caller who may change it; anyone else is refused, and nothing
    // goes. A refusal by the policies names none of their internal helpers.
    void refusalsSayWhatHappened() {
        const QByteArray a = c.userToken(userA);
        const QString object = "/storage/v1/object/lb-private/" + userA + "/kept-" + unique() + ".txt";
        QCOMPARE(c.send("POST", object, "kept", a, {{"Content-Type", "text/plain"}}).status, 200);
        const Reply emptied = c.post("/storage/v1/bucket/lb-private/empty", QJsonObject{}, a);
        // Either status is accepted, since a caller without the right to the bucket may be told
        // that it is forbidden or that it is not there. Reading the object back below proves that
        // nothing was removed.
        QVERIFY2(emptied.status == 403 || emptied.status == 404, emptied.body.constData());
        QVERIFY(emptied.object().value("message").toString() != "Successfully emptied");
        QCOMPARE(c.get(object, a).body, QByteArray("kept"));

        for (const QString &bucket :
             {QStringLiteral("project-media"), QStringLiteral("commercial-breakdown-attachments"),
              QStringLiteral("lb-private")}) {
            // No token is passed. A bucket may answer such a caller with an empty list or with an
            // error, but the text must not contain the schema or function names that a raw
            // database error would bring along.
            const Reply listed = c.post("/storage/v1/object/list/" + bucket, QJsonObject{{"prefix", ""}});
            QVERIFY2(listed.status == 200 || listed.status == 400 || listed.status == 403, listed.body.constData());
            QVERIFY2(!listed.body.contains("app_private") && !listed.body.contains("function"),
                     listed.body.constData());
            if (listed.status == 200) {
                QCOMPARE(listed.array().size(), 0);
            }
        }
    }

    // A deleted company, or a deleted or withdrawn client report pack, takes what it stored: the
    // object rows in the same transaction, then their bytes; a withdrawn pack's link opens nothing.
    // Deleting a company that does not exist is "not found".
    void deletedOwnersTakeTheirFiles() {
        // The account is new in each run, so the signup does not meet an address that is already
        // taken.
        const QString email = "platform." + unique().left(8) + "@example.com";
        const Reply signup = c.post("/auth/v1/signup", QJsonObject{{"email", email}, {"password", "correct horse"}});
        QCOMPARE(signup.status, 200);
        const QString adminId = signup.object().value("user").toObject().value("id").toString();
        // The token is issued before the account becomes a platform admin in the SQL below. It
        // still has to work for the deletion at the end, so the right must be looked up at the
        // time of the call and not read from the token.
        const QByteArray admin = signup.object().value("access_token").toString().toUtf8();
        const QString company = unique();
        const QString project = unique();
        // A share token here is 64 characters: the first eight of the filler are replaced by eight
        // hex digits, as in "3f2a91c0" followed by 56 times "a". The second token is filled with
        // "b", so the two always differ.
        const QString deletedPack = QString(64, u'a').replace(0, 8, unique().left(8).remove('-'));
        const QString withdrawnPack = QString(64, u'b').replace(0, 8, unique().left(8).remove('-'));
        // runSql answers the error text, empty on success. The ids are filled in as %1 to %4,
        // while the user's id is passed separately and quoted by :'value'.
        const QString setup =
            runSql(c,
                   QStringLiteral("insert into public.platform_admins (user_id) values (:'value');\n"
                                  "insert into public.workspaces (id, name) values ('%1', 'Gone Ltd');\n"
                                  "insert into public.projects (id, workspace_id, project_name) "
                                  "values ('%2', '%1', 'Gone');\n"
                                  "insert into public.client_report_packs (project_id, share_token) "
                                  "values ('%2', '%3'), ('%2', '%4');\n")
                       .arg(company, project, deletedPack, withdrawnPack)
                       .toUtf8(),
                   adminId);
        QVERIFY2(setup.isEmpty(), qPrintable(setup));
        const QByteArray svc = c.serviceKey;
        // The files are tied to their owners by their paths alone: the photo by the project's id,
        // each PDF by the project's id and the pack's share token.
        const QString photo = "project-media/" + project + "/photo.txt";
        const QString deletedPdf = "client-report-packs/" + project + "/" + deletedPack + "/report.pdf";
        const QString withdrawnPdf = "client-report-packs/" + project + "/" + withdrawnPack + "/report.pdf";
        QCOMPARE(c.send("POST", "/storage/v1/object/" + photo, "photo", svc, {{"Content-Type", "text/plain"}}).status,
                 200);
        for (const QString &pdf : {deletedPdf, withdrawnPdf}) {
            QCOMPARE(
                c.send("POST", "/storage/v1/object/" + pdf, "%PDF", svc, {{"Content-Type", "application/pdf"}}).status,
                200);
            // The link is opened once while the pack is live, so the 404 further down can only
            // come from the deletion or withdrawal.
            QCOMPARE(c.get("/storage/v1/object/public/" + pdf, "-").status, 200);
        }
        auto stored = [&](const QString &object) { return QFileInfo::exists(c.dataDir + "/storage/" + object); };
        QVERIFY(stored(photo) && stored(deletedPdf) && stored(withdrawnPdf));

        // The deletion is made straight in the database, without a storage request, so the
        // object's row and file have to follow from the pack's row.
        QVERIFY(
            runSql(c, "delete from public.client_report_packs where share_token = :'value'", deletedPack).isEmpty());
        // The public link must fail at once, because the object's row went with the pack. The
        // bytes are removed afterwards, so the disk is polled for up to five seconds.
        QCOMPARE(c.get("/storage/v1/object/public/" + deletedPdf, "-").status, 404);
        QTRY_VERIFY_WITH_TIMEOUT(!stored(deletedPdf), 5000);

        QVERIFY(runSql(c, "update public.client_report_packs set withdrawn_at = now() where share_token = :'value'",
                       withdrawnPack)
                    .isEmpty());
        QCOMPARE(c.get("/storage/v1/object/public/" + withdrawnPdf, "-").status, 404);
        QTRY_VERIFY_WITH_TIMEOUT(!stored(withdrawnPdf), 5000);
        const Reply opened =
            c.post("/rest/v1/rpc/client_report_pack_for_token", QJsonObject{{"p_token", withdrawnPack}});
        // A withdrawn token is no error: the call answers 200 with a JSON null, so both the status
        // and the value are checked.
        QCOMPARE(opened.status, 200);
        QVERIFY(opened.json().isNull());

        // The id is well formed but belongs to no company, so the admin passes the rights check
        // and the 404 is about the company.
        const Reply unknown =
            c.post("/rest/v1/rpc/admin_delete_subscriber_company", QJsonObject{{"p_workspace_id", unique()}}, admin);
        QVERIFY2(unknown.status == 404, unknown.body.constData());
        const Reply deleted =
            c.post("/rest/v1/rpc/admin_delete_subscriber_company", QJsonObject{{"p_workspace_id", company}}, admin);
        QVERIFY2(deleted.status == 204 || deleted.status == 200, deleted.body.constData());
        // The photo is asked for with the key that stored it, so the 404 means that the row is
        // gone and not that this reader was refused.
        QCOMPARE(c.get("/storage/v1/object/" + photo, svc).status, 404);
        QTRY_VERIFY_WITH_TIMEOUT(!stored(photo), 5000);
    }

    // In both path columns %1 stands for a folder that is new for each row. The status 400 is for
    // names that could never be stored, 409 for names that clash with something already there.
    void unstorableNamesLeaveNothing_data() {
        QTest::addColumn<QString>("taken"); // stored first; empty for none
        QTest::addColumn<QString>("name");  // then this one
        QTest::addColumn<bool>("upsert");
        QTest::addColumn<int>("status");
        const QString segment300(300, u'x');
        const QString segment256(256, u'x');
        const QString segment255(255, u'x');
        QTest::newRow("a 300-character segment") << QString() << "%1/" + segment300 << false << 400;
        QTest::newRow("a 300-character folder") << QString() << "%1/" + segment300 + "/f.txt" << false << 400;
        QTest::newRow("a 256-character segment") << QString() << "%1/" + segment256 << false << 400;
        // The limit counts bytes, not characters: 86 characters of three bytes each make 258,
        // which is over 255. The rows with 256 and 255 plain characters mark the exact boundary.
        QTest::newRow("86 three-byte characters") << QString() << "%1/" + QString(86, QChar(0x20ac)) << false << 400;
        QTest::newRow("a 255-character segment") << QString() << "%1/" + segment255 << false << 200;
        QTest::newRow("a file where a folder is") << "%1/f.txt"
                                                  << "%1/f.txt/inner.txt" << false << 409;
        // Upsert replaces an object of the same name; it must not turn a file into a folder, or a
        // folder into a file, so the conflict stays.
        QTest::newRow("a file where a folder is, upsert") << "%1/f.txt"
                                                          << "%1/f.txt/inner.txt" << true << 409;
        QTest::newRow("a file two levels up") << "%1/f.txt"
                                              << "%1/f.txt/a/b.txt" << false << 409;
        QTest::newRow("a folder where a file is") << "%1/d/x.txt"
                                                  << "%1/d" << false << 409;
        QTest::newRow("a folder where a file is, upsert") << "%1/d/x.txt"
                                                          << "%1/d" << true << 409;
        QTest::newRow("beside a file") << "%1/d/x.txt"
                                       << "%1/d/y.txt" << false << 200;
    }
    void unstorableNamesLeaveNothing() {
        QFETCH(QString, taken);
        QFETCH(QString, name);
        QFETCH(bool, upsert);
        QFETCH(int, status);
        const QString folder = userA + "/names-" + unique();
        const QByteArray a = c.userToken(userA);
        const QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/plain"},
                                                           {"x-upsert", upsert ? "true" : "false"}};
        if (!taken.isEmpty()) {
            // The first object goes up with the same headers as the second, and its success is
            // checked; otherwise a later 409 or 404 would prove nothing.
            QCOMPARE(c.send("POST", "/storage/v1/object/lb-private/" + taken.arg(folder), "first", a, headers).status,
                     200);
        }
        const QString object = "/storage/v1/object/lb-private/" + name.arg(folder);
        const Reply r = c.send("POST", object, "second", a, headers);
        QVERIFY2(r.status == status, r.body.constData());
        const Reply read = c.get(object, a);
        const QString file = c.dataDir + "/storage/lb-private/" + name.arg(folder);
        if (status == 200) {
            QCOMPARE(read.body, QByteArray("second"));
            return;
        }
        QCOMPARE(read.status, 404);
        // This asks for a file and not for mere existence, because in the rows that try to store
        // "%1/d" a folder of that name is rightly there.
        QVERIFY(!QFileInfo(file).isFile());
        // Leaving out the last segment gives the parent folder, so "names-…/f.txt/inner.txt" is
        // looked for in a listing of "names-…/f.txt".
        const Reply listed = c.post("/storage/v1/object/list/lb-private",
                                    QJsonObject{{"prefix", name.arg(folder).section('/', 0, -2)}}, a);
        QCOMPARE(listed.status, 200);
        for (const auto entries = listed.array(); const QJsonValue &entry : entries) {
            // A folder of that name may be listed; no object is.
            const QJsonObject object = entry.toObject();
            // A folder entry has a null id and a stored object does not. An entry with the refused
            // name therefore passes only if it is a folder.
            QVERIFY(object.value("name").toString() != name.arg(folder).section('/', -1) ||
                    object.value("id").isNull());
        }
        if (!taken.isEmpty()) {
            // The object that was there first must keep its bytes, with upsert too.
            QCOMPARE(c.get("/storage/v1/object/lb-private/" + taken.arg(folder), a).body, QByteArray("first"));
        }
    }

    // However a row goes (a request, or a deletion in the database such as a cascade from a project
    // or record), its file goes with it; a name stored again afterwards keeps its new bytes.
    void filesFollowTheirRows_data() {
        // The values choose the branch in filesFollowTheirRows; the last of them, "empty", is
        // taken by the final else there.
        QTest::addColumn<QString>("how");
        QTest::newRow("removed through the API") << "api";
        QTest::newRow("deleted in the database") << "sql";
        QTest::newRow("a folder's rows deleted in the database") << "sql-folder";
        QTest::newRow("bucket emptied") << "empty";
    }
    void filesFollowTheirRows() {
        QFETCH(QString, how);
        const QString folder = "follow-" + unique();
        // Emptying removes everything in a bucket, so that row gets a bucket of its own and leaves
        // lb-public alone. It is created public, as the last read goes through the public route.
        const QString bucket = how == "empty" ? "lb-empty-" + unique().left(8) : QStringLiteral("lb-public");
        c.userToken(userA);
        if (how == "empty") {
            QCOMPARE(c.post("/storage/v1/bucket", QJsonObject{{"id", bucket}, {"name", bucket}, {"public", true}},
                            c.serviceKey)
                         .status,
                     200);
        }
        // One object lies directly in the folder and one a level deeper, so the folder can only
        // disappear if the emptied subfolder does too.
        const QStringList names{folder + "/a.txt", folder + "/sub/b.txt"};
        for (const QString &name : names) {
            QCOMPARE(c.send("POST", "/storage/v1/object/" + bucket + "/" + name, "bytes", c.serviceKey,
                            {{"Content-Type", "text/plain"}})
                         .status,
                     200);
            // The file must be on the disk first, or its absence later would not show that
            // anything was removed.
            QVERIFY(QFile::exists(c.dataDir + "/storage/" + bucket + "/" + name));
        }
        if (how == "api") {
            const QJsonObject body{{"prefixes", QJsonArray{names.at(0), names.at(1)}}};
            QCOMPARE(c.send("DELETE", "/storage/v1/object/" + bucket, QJsonDocument(body).toJson(), c.serviceKey)
                         .array()
                         .size(),
                     2);
        } else if (how == "sql") {
            // Here each row goes in a statement of its own, while the "sql-folder" row deletes
            // both in one, so that several files must follow from a single statement.
            for (const QString &name : names) {
                const QString error =
                    runSql(c, "delete from storage.objects where bucket_id = 'lb-public' and name = :'value';", name);
                QVERIFY2(error.isEmpty(), qPrintable(error));
            }
        } else if (how == "sql-folder") {
            // The pattern becomes "follow-…/%" and matches a.txt as well as sub/b.txt. The
            // folder's name has only letters, digits and hyphens, so the added % is the only
            // wildcard.
            const QString error = runSql(
                c, "delete from storage.objects where bucket_id = 'lb-public' and name like :'value' || '/%';", folder);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        } else {
            QCOMPARE(c.post("/storage/v1/bucket/" + bucket + "/empty", QJsonObject{}, c.serviceKey).status, 200);
        }
        // The file may go a little after its row, so its absence is waited for and not expected at
        // once.
        for (const QString &name : names) {
            QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(c.dataDir + "/storage/" + bucket + "/" + name), 5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(c.dataDir + "/storage/" + bucket + "/" + folder), 5000);
        // Stored again under the same name: the new bytes stay.
        QCOMPARE(c.send("POST", "/storage/v1/object/" + bucket + "/" + names.at(0), "again", c.serviceKey,
                        {{"Content-Type", "text/plain"}})
                     .status,
                 200);
        // What is under way settles first; nothing marks when it has.
        QTest::qWait(200);
        // A late removal meant for the old object would hit the new file, which has the same path.
        // Reading after the pause, and comparing the bytes, would show that.
        QCOMPARE(c.send("GET", "/storage/v1/object/public/" + bucket + "/" + names.at(0), {}, "-").body,
                 QByteArray("again"));
    }

    // Each name would land outside its proper folder, or be ambiguous, if it were joined to the
    // bucket's path unchecked. For example, "%1/../../escape.txt" climbs out of the member's
    // folder and then out of lb-private, and ends in the storage folder.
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
        // Plain replacement is used because arg() treats %2 as a placeholder too and would put the
        // member's id into "%2e%2e", destroying the escape that the row is about.
        const QString path = QString(name).replace("%1", userA);
        // The upload uses the service key and not a member's token, so that the refusal comes from
        // the path and not from a member's policy.
        const Reply r = c.send("POST", "/storage/v1/object/lb-private/" + path, "x", c.serviceKey,
                               {{"Content-Type", "text/plain"}});
        QVERIFY2(r.status == 400 || r.status == 404, r.body.constData());
        // The three places are where the names would end up: one level above the bucket, two
        // levels above it, and the top of the bucket if a leading slash were dropped. A refusal
        // status alone would not show that nothing was written there.
        QVERIFY(!QFile::exists(c.dataDir + "/storage/escape.txt"));
        QVERIFY(!QFile::exists(c.dataDir + "/escape.txt"));
        QVERIFY(!QFile::exists(c.dataDir + "/storage/lb-private/escape.txt"));
    }
};

PELLORIN_TEST_GUILESS_MAIN(LocalbaseStorageTest)
#include "localbase_storage_test.moc"
