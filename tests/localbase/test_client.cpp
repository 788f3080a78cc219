/*
 * Wraps HTTP exchanges with the gateway as blocking calls that hand back a plain Reply. The
 * constructor takes the address, keys and data folder from the environment and the signing secret
 * from that folder. Requests then run through `send`, which spins a local event loop until the
 * network reply finishes. The mail and token helpers make no request: they work from the data
 * folder and the secret.
 */
#include "test_client.h"

#include "jwt.h"

#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QFile>
#include <QNetworkReply>
#include <QTimer>

QJsonValue Reply::json() const {
    // The brackets let a bare scalar parse: `true` becomes `[true]` and yields true. An empty or
    // malformed body gives an undefined value, which object() and array() turn into empty ones.
    const auto doc = QJsonDocument::fromJson("[" + body + "]");
    return doc.array().first();
}

TestClient::TestClient() {
    url = qEnvironmentVariable("PELLORIN_BACKEND_URL");
    anonKey = qgetenv("PELLORIN_BACKEND_ANON_KEY");
    serviceKey = qgetenv("PELLORIN_BACKEND_SERVICE_KEY");
    dataDir = qEnvironmentVariable("PELLORIN_LOCALBASE_DATA");
    QFile f(dataDir + "/jwt_secret");
    // Trimmed so that a trailing newline does not become part of the signing key. When the file
    // cannot be opened, the secret stays empty.
    if (f.open(QIODevice::ReadOnly))
        secret = f.readAll().trimmed();
}

Reply TestClient::send(const QByteArray &method, const QString &path, const QByteArray &body, const QByteArray &token,
                       const QList<QPair<QByteArray, QByteArray>> &headers) {
    QNetworkRequest req(QUrl(url + path));
    if (token != "-")
        req.setRawHeader("apikey", anonKey);
    if (!token.isEmpty() && token != "-")
        req.setRawHeader("Authorization", "Bearer " + token);
    if (!body.isEmpty())
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    for (const auto &[k, v] : headers)
        req.setRawHeader(k, v);
    // Redirects come back as they are, so a test can check the 3xx status and its location header.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HEAD through its own call: as a custom verb the client would wait for a body.
    QNetworkReply *r = method == "HEAD" ? nam_.head(req) : nam_.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Ends the wait after 20 seconds; a reply with no HTTP status by then reports status 0.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    Reply out;
    out.status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = r->readAll();
    for (const auto &[k, v] : r->rawHeaderPairs())
        out.headers.insert(k.toLower(), v);
    r->deleteLater();
    return out;
}

Reply TestClient::post(const QString &path, const QJsonValue &body, const QByteArray &token,
                       const QList<QPair<QByteArray, QByteArray>> &headers) {
    const QByteArray b = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                        : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    return send("POST", path, b, token, headers);
}

QString TestClient::lastMailLink(const QString &to) const {
    QDir outbox(dataDir + "/outbox");
    const QStringList files = outbox.entryList({"*.eml"}, QDir::Files, QDir::Name | QDir::Reversed);
    for (const QString &f : files) {
        QFile file(outbox.filePath(f));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        if (!text.startsWith("To: " + to + "\n"))
            continue;
        static const QRegularExpression link(QStringLiteral("https?://\\S+"));
        return link.match(text).captured(0);
    }
    return {};
}

QByteArray TestClient::userToken(const QString &userId, qint64 lifetime) const {
    const qint64 now = localbase::nowSeconds();
    // A negative lifetime gives a token that has already expired.
    return localbase::signJwt(QJsonObject{{"sub", userId},
                                          {"role", "authenticated"},
                                          {"aud", "authenticated"},
                                          {"iat", now},
                                          {"exp", now + lifetime}},
                              secret);
}
