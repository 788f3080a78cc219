#include "site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace localbase {

namespace {

constexpr qint64 siteMaxFileBytes = 16LL * 1024 * 1024;

HttpResponse siteNotFound() {
    HttpResponse r = HttpResponse::json(404, R"({"message":"no Route matched with those values"})");
    r.setHeader("Cache-Control", "no-store");
    return r;
}

// Headers every page and file carries. Review links hold their token in the address: no referrer
// leaves the page, and the pages may not be framed by another site.
void siteSecureHeaders(HttpResponse &r, const SiteConfig &site, bool page) {
    r.setHeader("X-Content-Type-Options", "nosniff");
    r.setHeader("Referrer-Policy", "no-referrer");
    if (page) {
        QByteArray media = site.mediaOrigin.isEmpty() ? QByteArray() : " " + site.mediaOrigin;
        r.setHeader("Content-Security-Policy",
                    "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data: blob:" + media +
                        "; connect-src 'self'" + media +
                        "; object-src 'none'; base-uri 'none'; frame-ancestors 'none'");
        r.setHeader("X-Frame-Options", "DENY");
    }
}

// The file a site path names, or empty when the path may not name one. Segments are checked one by
// one on the decoded path, so an encoded `%2e%2e` or `%2f` is judged as what it decodes to.
QString siteRelativeFile(const QByteArray &path) {
    const QString text = QString::fromUtf8(path);
    if (text.contains(QChar(0)) || text.contains(u'\\') || !text.startsWith(u'/')) {
        return QString();
    }
    QStringList kept = text.mid(1).split(u'/');
    if (kept.size() > 1 && kept.last().isEmpty()) {
        kept.removeLast(); // a route written with a closing slash
    }
    for (const QString &segment : kept) {
        // ".", ".." and hidden names (".git", ".env") are never served, nor is the test kit; an
        // empty segment ("//etc") would make the rest read as an absolute path.
        if (segment.isEmpty() || segment.startsWith(u'.') || segment == QLatin1String("node_modules")) {
            return QString();
        }
    }
    return kept.join(u'/');
}

// The canonical path of `relative` inside the canonical `root`, or empty when it is not a regular
// file there (missing, a folder, or a link that leads outside).
QString siteFileInside(const QString &root, const QString &relative) {
    const QFileInfo info(root + u'/' + relative);
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(root + u'/') || !QFileInfo(canonical).isFile()) {
        return QString();
    }
    return canonical;
}

HttpResponse siteFileResponse(const SiteConfig &site, const QString &file) {
    QFile f(file);
    if (f.size() > siteMaxFileBytes || !f.open(QIODevice::ReadOnly)) {
        return siteNotFound();
    }
    HttpResponse r;
    r.status = 200;
    r.body = f.readAll();
    const QByteArray type = siteContentType(file);
    const bool page = type.startsWith("text/html");
    r.setHeader("Content-Type", type);
    // Pages are checked on every load, so a fixed script reaches the next visitor at once; the
    // scripts and styles they name may be kept a little while.
    r.setHeader("Cache-Control", page ? "no-cache" : "public, max-age=300");
    siteSecureHeaders(r, site, page);
    return r;
}

HttpResponse siteConfigResponse(const SiteConfig &site) {
    const QJsonObject config{{"backendUrl", QString::fromUtf8(site.backendUrl)},
                             {"publishableKey", QString::fromUtf8(site.publishableKey)}};
    HttpResponse r = HttpResponse::json(200, QJsonDocument(config).toJson(QJsonDocument::Compact));
    r.setHeader("Cache-Control", "no-store");
    siteSecureHeaders(r, site, false);
    return r;
}

} // namespace

bool isSitePath(const QByteArray &path) {
    for (const char *api : {"/rest/", "/auth/", "/storage/", "/realtime/", "/functions/"}) {
        const QByteArray prefix(api);
        if (path.startsWith(prefix) || path == prefix.chopped(1)) {
            return false;
        }
    }
    return true;
}

QByteArray siteContentType(const QString &fileName) {
    static const QHash<QString, QByteArray> types{
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"webp", "image/webp"},
        {"ico", "image/x-icon"},
        {"woff2", "font/woff2"},
        {"txt", "text/plain; charset=utf-8"},
    };
    return types.value(QFileInfo(fileName).suffix().toLower(), "application/octet-stream");
}

HttpResponse siteResponse(const SiteConfig &site, const HttpRequest &req) {
    if (req.method != "GET" && req.method != "HEAD") {
        HttpResponse r = HttpResponse::json(405, R"({"message":"method not allowed"})");
        r.setHeader("Allow", "GET, HEAD");
        return r;
    }
    const QString root = site.root.isEmpty() ? QString() : QFileInfo(site.root).canonicalFilePath();
    if (root.isEmpty()) {
        return siteNotFound();
    }
    if (req.path == "/config.json") {
        return siteConfigResponse(site);
    }
    const QByteArray path = req.path == "/" ? QByteArray("/index.html") : req.path;
    if (req.path != "/" && siteRelativeFile(path).isEmpty()) {
        return siteNotFound();
    }
    const QString relative = siteRelativeFile(path);
    if (const QString file = siteFileInside(root, relative); !file.isEmpty()) {
        return siteFileResponse(site, file);
    }
    // An app route (/client-commercial-review/<id>, /client-snag-list/<id>): the pages route
    // themselves. A name with an extension is a file that is not there.
    if (QFileInfo(relative).suffix().isEmpty()) {
        if (const QString index = siteFileInside(root, QStringLiteral("index.html")); !index.isEmpty()) {
            return siteFileResponse(site, index);
        }
    }
    return siteNotFound();
}

} // namespace localbase
