// client-report-pack: where a client's report pack link leads. Opened as a plain link (GET, no
// keys), it sends the browser on to the web application with the token as its `clientReportPack`
// value, whatever the token: the viewer asks the backend what the token opens. The token is never
// logged.

#include "functions.h"

#include <QUrl>

namespace localbase {

namespace {

FunctionReply clientReportPackRedirect(FunctionCall &call) {
    if (call.request.method != "GET" && call.request.method != "HEAD") {
        return FunctionReply{405, QJsonObject{{QStringLiteral("error"), QStringLiteral("Method not allowed")}}};
    }
    const QUrl site(call.gateway.settings().siteUrl.trimmed(), QUrl::StrictMode);
    if (!site.isValid() || site.isRelative() || site.host().isEmpty()) {
        return FunctionReply{
            500, QJsonObject{{QStringLiteral("error"), QStringLiteral("The report pack viewer address is not set.")}}};
    }
    QString token;
    for (const auto &[key, value] : parseQuery(call.request.query)) {
        if (key == QLatin1String("token")) {
            token = value;
            break;
        }
    }
    // The token is query-encoded whole: every character outside the unreserved set is escaped, so
    // nothing in it can end the value or add a parameter.
    QUrl target = site;
    QString query = site.query(QUrl::FullyEncoded);
    if (!query.isEmpty()) {
        query += u'&';
    }
    query += QStringLiteral("clientReportPack=") + QString::fromLatin1(QUrl::toPercentEncoding(token));
    target.setQuery(query, QUrl::StrictMode);
    HttpResponse redirect;
    redirect.status = 302;
    redirect.setHeader("Location", target.toString(QUrl::FullyEncoded).toUtf8());
    redirect.setHeader("Cache-Control", "no-store");
    redirect.setHeader("Referrer-Policy", "no-referrer");
    return FunctionReply{302, QJsonValue(), redirect};
}

} // namespace

LOCALBASE_OPEN_FUNCTION("client-report-pack", clientReportPackRedirect);

} // namespace localbase
