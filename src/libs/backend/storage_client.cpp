/*
 * Builds the HTTP requests for the objects of one storage bucket and decodes the answers. A
 * StorageBucket operation tidies its paths, gets a request from storageRequest with the bucket's
 * time limit, and hands it to one of the run coroutines, which sends it through sendStorage and
 * shapes the reply. Refusals become a StorageError in sendStorage, so the code after it handles
 * only successful replies. getPublicUrl is the exception: it puts an address together without
 * sending anything.
 */
#include "backend/storage_client.h"

#include "backend/client_core.h"

#include <QJsonDocument>

namespace pellorin::backend {

namespace {

// The core is taken as a shared pointer by value, so it stays alive while the coroutine is
// suspended, even if the bucket object that started the call is gone.
QCoro::Task<HttpResponse> sendStorage(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    HttpResponse reply = co_await core->send(std::move(request));
    if (!reply.ok()) {
        throw storageErrorFromReply(reply.status, reply.body);
    }
    co_return reply;
}

// `encodedPath` must already be percent-encoded and have no leading slash: it is appended right
// after "/storage/v1/", and strict mode takes the escapes as they are.
HttpRequest storageRequest(const detail::ClientCore &core, QByteArray method, const QByteArray &encodedPath,
                           std::optional<std::chrono::milliseconds> limit) {
    HttpRequest request;
    request.method = method;
    QUrl url = core.baseUrl();
    url.setPath(core.baseUrl().path() + "/storage/v1/" + QString::fromLatin1(encodedPath), QUrl::StrictMode);
    request.url = url;
    // The label keeps just the first two path parts: "object/sign/photos/a.jpg" gives
    // "object/sign", and "object/photos/a.jpg" gives "object/photos". The object's own name stays
    // out of it.
    request.label = QString::fromLatin1(method) + " /storage/v1/" + QString::fromLatin1(encodedPath).section('/', 0, 1);
    // A limit set on the bucket wins over the client's default.
    request.timeout = limit.value_or(core.defaultTimeout());
    return request;
}

void setJsonBody(HttpRequest &request, const QJsonObject &body) {
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// Strips every slash at both ends, so "//a/b/" becomes "a/b"; doubled slashes inside stay. Callers
// join the result to the bucket name with a single slash.
QString cleanPath(QString path) {
    while (path.startsWith('/')) {
        path.remove(0, 1);
    }
    while (path.endsWith('/')) {
        path.chop(1);
    }
    return path;
}

// The service answers with a path relative to /storage/v1 (or, from some versions, a full address).
QUrl absoluteSignedUrl(const detail::ClientCore &core, const QString &signedPath) {
    const QUrl given(signedPath);
    // A scheme marks a full address, which is returned unchanged.
    if (given.isValid() && !given.scheme().isEmpty()) {
        return given;
    }
    QUrl url = core.baseUrl();
    const QString relative = signedPath.startsWith('/') ? signedPath : '/' + signedPath;
    // The query is split off first, because setPath would escape the "?" as part of the path.
    // "/object/sign/b/a.jpg?token=x" gives a path ending in "a.jpg" and the query "token=x".
    const qsizetype query = relative.indexOf('?');
    url.setPath(core.baseUrl().path() + "/storage/v1" + relative.left(query < 0 ? relative.size() : query),
                QUrl::TolerantMode);
    if (query >= 0) {
        url.setQuery(relative.mid(query + 1), QUrl::TolerantMode);
    }
    return url;
}

QCoro::Task<QString> runUpload(std::shared_ptr<detail::ClientCore> core, HttpRequest request, QString fallbackKey) {
    HttpResponse reply = co_await sendStorage(core, std::move(request));
    const QJsonObject object = QJsonDocument::fromJson(reply.body).object();
    // Without a text "Key" in the reply, the result is the bucket and path the caller uploaded to.
    co_return object.value("Key").toString(fallbackKey);
}

QCoro::Task<QByteArray> runDownload(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    HttpResponse reply = co_await sendStorage(core, std::move(request));
    co_return reply.body;
}

QCoro::Task<QUrl> runSign(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    HttpResponse reply = co_await sendStorage(core, std::move(request));
    const QJsonObject object = QJsonDocument::fromJson(reply.body).object();
    // Both spellings of the field are accepted; "signedURL" wins when it holds text.
    const QString signedPath = object.value("signedURL").toString(object.value("signedUrl").toString());
    // A successful reply can still lack the address. Without this check the caller would get a
    // bare "/storage/v1/" address.
    if (signedPath.isEmpty()) {
        throw StorageError("The storage service sent no signed address.", reply.status, QString());
    }
    co_return absoluteSignedUrl(*core, signedPath);
}

QCoro::Task<QList<SignedUrl>> runSignMany(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    HttpResponse reply = co_await sendStorage(core, std::move(request));
    QList<SignedUrl> urls;
    for (const auto items = QJsonDocument::fromJson(reply.body).array(); const QJsonValue &item : items) {
        const QJsonObject object = item.toObject();
        SignedUrl url;
        url.path = object.value("path").toString();
        url.error = object.value("error").toString();
        const QString signedPath = object.value("signedURL").toString(object.value("signedUrl").toString());
        // One refused path does not fail the batch: its entry keeps an empty signedUrl beside the
        // service's error text, so callers check each entry.
        if (!signedPath.isEmpty()) {
            url.signedUrl = absoluteSignedUrl(*core, signedPath);
        }
        urls << url;
    }
    co_return urls;
}

QCoro::Task<QJsonArray> runArray(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    HttpResponse reply = co_await sendStorage(core, std::move(request));
    QJsonValue data = co_await parseJsonBody(std::move(reply.body));
    // An answer that is not an array comes back as an empty one.
    co_return data.toArray();
}

} // namespace

// The message is the first non-empty of the "message" field, the "error" field or, when that is
// not text, the trimmed body, and last a general sentence. A plain "Bad gateway" body is thus
// shown as it is, and an empty one with 502 still names the status.
StorageError storageErrorFromReply(int status, const QByteArray &body) {
    const QJsonObject object = QJsonDocument::fromJson(body).object();
    QString message = object.value("message").toString();
    if (message.isEmpty()) {
        message = object.value("error").toString(QString::fromUtf8(body).trimmed());
    }
    if (message.isEmpty()) {
        message = "The storage service refused the request (HTTP " + QString::number(status) + ").";
    }
    // The service reports its own status code as text ("404"); the HTTP status stands in for it.
    const QJsonValue reported = object.value("statusCode");
    // Text that is not a number converts to 0, just like a missing field, and then the HTTP status
    // is used. An HTTP 400 whose body says "404" is reported as 404.
    int statusCode = reported.isString() ? reported.toString().toInt() : reported.toInt();
    if (statusCode == 0) {
        statusCode = status;
    }
    return StorageError(message, statusCode, object.value("error").toString());
}

StorageBucket::StorageBucket(std::shared_ptr<detail::ClientCore> core, QString bucket)
    : m_core(std::move(core)), m_bucket(std::move(bucket)) { }

// The limit stays on this bucket for the requests built afterwards; one already built holds its
// own copy.
StorageBucket &StorageBucket::timeout(std::chrono::milliseconds limit) {
    m_timeout = limit;
    return *this;
}

QCoro::Task<QString> StorageBucket::upload(QString path, QByteArray bytes, QString contentType, bool upsert,
                                           int cacheSeconds) const {
    // The tidied path serves both the address and the fallback key, so the two name the same
    // object.
    const QString objectPath = cleanPath(path);
    HttpRequest request =
        storageRequest(*m_core, "POST", "object/" + encodePathSegments(m_bucket + '/' + objectPath), m_timeout);
    request.setHeader("Content-Type", contentType.toUtf8());
    request.setHeader("x-upsert", upsert ? "true" : "false");
    // The lifetime is in seconds: 3600 sends "max-age=3600".
    request.setHeader("cache-control", "max-age=" + QByteArray::number(cacheSeconds));
    request.body = bytes;
    return runUpload(m_core, std::move(request), m_bucket + '/' + objectPath);
}

QCoro::Task<QByteArray> StorageBucket::download(QString path) const {
    HttpRequest request =
        storageRequest(*m_core, "GET", "object/" + encodePathSegments(m_bucket + '/' + cleanPath(path)), m_timeout);
    return runDownload(m_core, std::move(request));
}

QCoro::Task<QUrl> StorageBucket::createSignedUrl(QString path, int expiresInSeconds) const {
    HttpRequest request = storageRequest(
        *m_core, "POST", "object/sign/" + encodePathSegments(m_bucket + '/' + cleanPath(path)), m_timeout);
    setJsonBody(request, QJsonObject{{"expiresIn", expiresInSeconds}});
    return runSign(m_core, std::move(request));
}

QCoro::Task<QList<SignedUrl>> StorageBucket::createSignedUrls(QStringList paths, int expiresInSeconds) const {
    // Here only the bucket is in the address. The paths travel in the JSON body, so they are
    // tidied but not percent-encoded.
    HttpRequest request = storageRequest(*m_core, "POST", "object/sign/" + encodePathSegments(m_bucket), m_timeout);
    QJsonArray cleaned;
    for (const QString &path : paths) {
        cleaned.append(cleanPath(path));
    }
    setJsonBody(request, QJsonObject{{"expiresIn", expiresInSeconds}, {"paths", cleaned}});
    return runSignMany(m_core, std::move(request));
}

// No request is made, so an address comes back whether or not the object exists.
QUrl StorageBucket::getPublicUrl(const QString &path) const {
    QUrl url = m_core->baseUrl();
    url.setPath(m_core->baseUrl().path() + "/storage/v1/object/public/" +
                    QString::fromLatin1(encodePathSegments(m_bucket + '/' + cleanPath(path))),
                QUrl::StrictMode);
    return url;
}

// The paths go in the body of the DELETE, under "prefixes". An empty list still sends the request,
// with an empty array.
QCoro::Task<QJsonArray> StorageBucket::remove(QStringList paths) const {
    HttpRequest request = storageRequest(*m_core, "DELETE", "object/" + encodePathSegments(m_bucket), m_timeout);
    QJsonArray prefixes;
    for (const QString &path : paths) {
        prefixes.append(cleanPath(path));
    }
    setJsonBody(request, QJsonObject{{"prefixes", prefixes}});
    return runArray(m_core, std::move(request));
}

QCoro::Task<QJsonArray> StorageBucket::list(QString prefix, ListOptions options) const {
    HttpRequest request = storageRequest(*m_core, "POST", "object/list/" + encodePathSegments(m_bucket), m_timeout);
    // "/photos/" and "photos" list the same place, and "/" becomes the empty prefix. Limit and
    // offset are passed on unchecked.
    setJsonBody(request, QJsonObject{{"prefix", cleanPath(prefix)},
                                     {"limit", options.limit},
                                     {"offset", options.offset},
                                     {"search", options.search},
                                     {"sortBy", QJsonObject{{"column", options.sortColumn},
                                                            {"order", options.ascending ? "asc" : "desc"}}}});
    return runArray(m_core, std::move(request));
}

} // namespace pellorin::backend
