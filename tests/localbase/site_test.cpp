// The web front's files as the gateway serves them, without a database: what a path resolves to
// inside the site folder, what it is refused, its content type and cache headers.

#include "http.h"
#include "site.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "test_registry.h"

using namespace localbase;

namespace {

// Creates the parent folders first, so callers can name nested paths. The file is closed when f
// goes out of scope, so its bytes are written out before a test asks for it.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Names are compared without regard to case, and the first match wins. A missing header gives
// empty bytes, the same as an empty one.
QByteArray headerOf(const HttpResponse &r, const QByteArray &name) {
    for (const auto &[key, value] : r.headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

} // namespace

class SiteTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Set once in initTestCase() and only read after that, so the test functions do not depend on
    // each other.
    SiteConfig m_site;

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        const QString root = m_dir.path() + "/site";
        writeFile(root + "/index.html", "<!doctype html><title>index</title>");
        writeFile(root + "/js/app.js", "export const app = 1;");
        writeFile(root + "/styles.css", "body{}");
        writeFile(root + "/data.xyz", "raw");
        writeFile(root + "/.hidden", "hidden");
        writeFile(root + "/node_modules/kit/index.js", "kit");
        // Outside the folder: reachable only by a way out, which every route must refuse.
        writeFile(m_dir.path() + "/secret.txt", "secret");
        // The target comes first, the link second. One link leads to a file outside the site, the
        // other to the folder around it, so both names exist inside the site and lead out of it.
        QVERIFY(QFile::link(m_dir.path() + "/secret.txt", root + "/leak.txt"));
        QVERIFY(QFile::link(m_dir.path(), root + "/up"));
        // The second and third values come back in /config.json, the fourth in the image sources
        // of the content policy.
        m_site = SiteConfig{root, "/", "anon-key-for-pages", "http://127.0.0.1:5"};
    }

    void paths_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path"); // decoded, as the server hands it over
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("body");
        // Expected Cache-Control: no-cache makes the browser check the index again before using
        // it, scripts and styles may be kept for 300 seconds, and a 404 is not stored.
        QTest::addColumn<QByteArray>("cache");
        const QByteArray html = "text/html; charset=utf-8";
        const QByteArray index = "<!doctype html><title>index</title>";
        const QByteArray json = "application/json; charset=utf-8";
        QTest::newRow("site root is the index")
            << QByteArray("GET") << QByteArray("/") << 200 << html << index << QByteArray("no-cache");
        QTest::newRow("index by name") << QByteArray("GET") << QByteArray("/index.html") << 200 << html << index
                                       << QByteArray("no-cache");
        QTest::newRow("a module") << QByteArray("GET") << QByteArray("/js/app.js") << 200
                                  << QByteArray("text/javascript; charset=utf-8") << QByteArray("export const app = 1;")
                                  << QByteArray("public, max-age=300");
        QTest::newRow("a style sheet") << QByteArray("GET") << QByteArray("/styles.css") << 200
                                       << QByteArray("text/css; charset=utf-8") << QByteArray("body{}")
                                       << QByteArray("public, max-age=300");
        // The last part of the path has no extension, so it is taken as a route of the web app and
        // answered with the index and status 200. The same miss with an extension, /js/gone.js
        // below, is a 404, so a missing script does not come back as HTML.
        QTest::newRow("deep app route falls back to the index")
            << QByteArray("GET") << QByteArray("/client-commercial-review/7c1e") << 200 << html << index
            << QByteArray("no-cache");
        QTest::newRow("review path route falls back to the index")
            << QByteArray("GET") << QByteArray("/client-snag-list/7c1e/") << 200 << html << index
            << QByteArray("no-cache");
        // The response object holds the body for HEAD as well.
        QTest::newRow("HEAD answers like GET")
            << QByteArray("HEAD") << QByteArray("/js/app.js") << 200 << QByteArray("text/javascript; charset=utf-8")
            << QByteArray("export const app = 1;") << QByteArray("public, max-age=300");
        QTest::newRow("unknown extension is plain bytes")
            << QByteArray("GET") << QByteArray("/data.xyz") << 200 << QByteArray("application/octet-stream")
            << QByteArray("raw") << QByteArray("public, max-age=300");
        QTest::newRow("missing file with an extension")
            << QByteArray("GET") << QByteArray("/js/gone.js") << 404 << json << QByteArray() << QByteArray("no-store");
        // From the site folder this path leads to the secret.txt that initTestCase() wrote, so the
        // 404 is a refusal and not just a missing file.
        QTest::newRow("dot dot") << QByteArray("GET") << QByteArray("/../secret.txt") << 404 << json << QByteArray()
                                 << QByteArray("no-store");
        QTest::newRow("dot dot inside a route") << QByteArray("GET") << QByteArray("/js/../../secret.txt") << 404
                                                << json << QByteArray() << QByteArray("no-store");
        // What the server makes of /%2e%2e/secret.txt and /js%2f..%2f..%2fsecret.txt.
        QTest::newRow("encoded dot dot") << QByteArray("GET") << percentDecode("/%2e%2e/secret.txt") << 404 << json
                                         << QByteArray() << QByteArray("no-store");
        // Decodes to /js/../../secret.txt, the same path as in the row without encoding: the check
        // has to work on the decoded form.
        QTest::newRow("encoded slashes") << QByteArray("GET") << percentDecode("/js%2f..%2f..%2fsecret.txt") << 404
                                         << json << QByteArray() << QByteArray("no-store");
        QTest::newRow("backslash") << QByteArray("GET") << QByteArray("/..\\secret.txt") << 404 << json << QByteArray()
                                   << QByteArray("no-store");
        // With one slash taken off, the rest is an absolute path. It has no extension, yet it must
        // not fall back to the index as an app route would.
        QTest::newRow("absolute path after the root")
            << QByteArray("GET") << QByteArray("//etc/passwd") << 404 << json << QByteArray() << QByteArray("no-store");
        // Nothing in the path itself looks wrong; only following the link shows that the file lies
        // outside the folder.
        QTest::newRow("link to a file outside")
            << QByteArray("GET") << QByteArray("/leak.txt") << 404 << json << QByteArray() << QByteArray("no-store");
        QTest::newRow("link to a folder outside") << QByteArray("GET") << QByteArray("/up/secret.txt") << 404 << json
                                                  << QByteArray() << QByteArray("no-store");
        // This file and the one in node_modules do exist inside the site, so they are refused for
        // their names and not for their place.
        QTest::newRow("hidden file") << QByteArray("GET") << QByteArray("/.hidden") << 404 << json << QByteArray()
                                     << QByteArray("no-store");
        QTest::newRow("test kit folder") << QByteArray("GET") << QByteArray("/node_modules/kit/index.js") << 404 << json
                                         << QByteArray() << QByteArray("no-store");
        // An existing folder is neither listed nor an error: it is treated like any path without
        // an extension.
        QTest::newRow("a folder is no file")
            << QByteArray("GET") << QByteArray("/js") << 200 << html << index << QByteArray("no-cache");
        // The empty last column means that a 405 has no Cache-Control header.
        QTest::newRow("writes are refused")
            << QByteArray("POST") << QByteArray("/index.html") << 405 << json << QByteArray() << QByteArray();
    }
    void paths() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, cache);
        HttpRequest req;
        req.method = method;
        req.path = path;
        const HttpResponse r = siteResponse(m_site, req);
        QCOMPARE(r.status, status);
        QCOMPARE(headerOf(r, "Content-Type"), type);
        QCOMPARE(headerOf(r, "Cache-Control"), cache);
        // Error rows leave the body empty, so the wording of an error is not fixed here.
        if (!body.isEmpty()) {
            QCOMPARE(r.body, body);
        }
        // Checked for all rows, as "secret" is the content of the file outside. Several refused
        // paths contain the word too, so an error that quoted its path would also fail.
        QVERIFY(!r.body.contains("secret"));
        if (status == 200) {
            QCOMPARE(headerOf(r, "X-Content-Type-Options"), QByteArray("nosniff"));
            QCOMPARE(headerOf(r, "Referrer-Policy"), QByteArray("no-referrer"));
        }
    }

    // The pages learn where to call and with which key from the server, never from their files.
    void configNamesTheBackendAndThePublishableKey() {
        HttpRequest req;
        req.method = "GET";
        req.path = "/config.json";
        // No config.json was written to the site folder, so this answer is built from m_site. The
        // bytes are compared whole: a further field, such as the fourth value of m_site, would
        // fail.
        const HttpResponse r = siteResponse(m_site, req);
        QCOMPARE(r.status, 200);
        QCOMPARE(headerOf(r, "Cache-Control"), QByteArray("no-store"));
        QCOMPARE(r.body, QByteArray(R"({"backendUrl":"/","publishableKey":"anon-key-for-pages"})"));
    }

    // Pages may load photos and call the API at the gateway's address, and nothing else.
    void pagesCarryTheirContentPolicy() {
        HttpRequest req;
        req.method = "GET";
        req.path = "/";
        // The policy is searched for three pieces, so the order of its directives is free, but the
        // image sources must follow each other as written. The address is the fourth value of
        // m_site.
        const QByteArray policy = headerOf(siteResponse(m_site, req), "Content-Security-Policy");
        QVERIFY2(policy.contains("img-src 'self' data: blob: http://127.0.0.1:5"), policy.constData());
        QVERIFY2(policy.contains("frame-ancestors 'none'"), policy.constData());
        QVERIFY2(policy.contains("script-src 'self'"), policy.constData());
    }

    void withoutAFolderNothingIsServed_data() {
        QTest::addColumn<QString>("root");
        QTest::newRow("none given") << QString();
        // Differs from the row above in that a root is set, but no such folder exists.
        QTest::newRow("missing folder") << QString(m_dir.path() + "/nowhere");
    }
    void withoutAFolderNothingIsServed() {
        QFETCH(QString, root);
        HttpRequest req;
        req.method = "GET";
        // One path for each way to an answer: the index, the generated config and a plain file.
        // /config.json needs no file, yet without a folder it must be a 404 as well.
        for (const QByteArray &path : {QByteArray("/"), QByteArray("/config.json"), QByteArray("/app.js")}) {
            req.path = path;
            QCOMPARE(siteResponse(SiteConfig{root, "/", "k", {}}, req).status, 404);
        }
    }

    void apiPrefixesAreNeverSite_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("site");
        QTest::newRow("rest") << QByteArray("/rest/v1/projects") << false;
        QTest::newRow("auth") << QByteArray("/auth/v1/token") << false;
        QTest::newRow("storage") << QByteArray("/storage/v1/object/x") << false;
        QTest::newRow("realtime") << QByteArray("/realtime/v1/websocket") << false;
        QTest::newRow("functions") << QByteArray("/functions/v1/action-review-payload") << false;
        // The prefix counts without anything after it, while /restaurant below is a site path: the
        // match is on the whole first part of the path, not on its first letters.
        QTest::newRow("bare prefix") << QByteArray("/rest") << false;
        QTest::newRow("a review route") << QByteArray("/client-review") << true;
        QTest::newRow("a name that starts like a prefix") << QByteArray("/restaurant") << true;
    }
    void apiPrefixesAreNeverSite() {
        QFETCH(QByteArray, path);
        QFETCH(bool, site);
        // Decided from the path alone; no site folder is involved.
        QCOMPARE(isSitePath(path), site);
    }
};

PELLORIN_TEST_GUILESS_MAIN(SiteTest)
#include "site_test.moc"
