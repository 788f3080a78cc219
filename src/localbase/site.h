#pragma once
// The web front the review links open: the files of one folder, served read-only at the gateway's
// own address beside the API routes, with the small config the pages start from.

#include "http_server.h"

#include <QByteArray>
#include <QString>

namespace localbase {

struct SiteConfig {
    QString root;              // the folder served; empty serves nothing
    QByteArray backendUrl;     // what the pages call; "/" is this gateway at the page's own origin
    QByteArray publishableKey; // the anon key, which the pages send; never the service key
    QByteArray mediaOrigin;    // where signed photo and PDF links lead (the gateway's public address)
};

// Whether `path` (decoded, without the query) belongs to the site rather than to an API route.
bool isSitePath(const QByteArray &path);

// The answer to a GET or HEAD of `path`: a file inside the folder, `/config.json`, or the folder's
// index.html for an app route (a path whose last segment has no extension). Anything that names a
// file outside the folder (a `..` or `.` segment, a hidden name, a backslash, a link leading out) is
// 404, as is a missing file. Other methods are 405.
HttpResponse siteResponse(const SiteConfig &site, const HttpRequest &req);

// The content type of a file by its extension; application/octet-stream when unknown.
QByteArray siteContentType(const QString &fileName);

} // namespace localbase
