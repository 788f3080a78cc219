/*
 * Calls server-side functions by POST and turns their replies into JSON values or FunctionError.
 * invoke builds the request without suspending, then hands it to runFunction, which sends it
 * through the core with the current bearer token. The body is decoded before the status is judged,
 * so a failure carries the same kind of data as a success.
 */
#include "backend/functions_client.h"

#include "backend/backend_logging.h"
#include "backend/client_core.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pellorin::backend {

namespace {

// Holds the core by value, so the call can outlive the FunctionsClient that started it.
QCoro::Task<FunctionResponse> runFunction(std::shared_ptr<detail::ClientCore> core, HttpRequest request) {
    HttpResponse reply = co_await core->send(std::move(request));
    FunctionResponse response;
    response.status = reply.status;
    response.data = decodeFunctionBody(reply.header("Content-Type"), reply.body);
    // Redirects fail here too: the transport does not follow them, so a 302 arrives as the reply.
    if (reply.status >= 300) {
        throw FunctionError(response.status, response.data);
    }
    co_return response;
}

} // namespace

QJsonValue decodeFunctionBody(const QByteArray &contentType, const QByteArray &body) {
    if (body.isEmpty()) {
        return QJsonValue::Null;
    }
    // A substring match, so "application/problem+json; charset=utf-8" counts as JSON as well.
    if (contentType.toLower().contains("json")) {
        try {
            return parseJsonNow(body);
        } catch (const std::exception &error) {
            // Announced as JSON but is not: keep the text.
            qCDebug(lcBackend) << "A reply announced as JSON is not JSON:" << error.what();
        }
    }
    return QString::fromUtf8(body);
}

QCoro::Task<FunctionResponse> FunctionsClient::invoke(QString name, QJsonValue body, FunctionHeaders headers,
                                                      std::optional<std::chrono::milliseconds> timeout) const {
    HttpRequest request;
    request.method = "POST";
    QUrl url = m_core->baseUrl();
    // The name is already percent-encoded, with its slashes kept: "a b/c" becomes "a%20b/c".
    // StrictMode takes that text as it is.
    url.setPath(m_core->baseUrl().path() + "/functions/v1/" + QString::fromLatin1(encodePathSegments(name)),
                QUrl::StrictMode);
    request.url = url;
    request.label = "POST /functions/v1/" + name;
    request.timeout = timeout.value_or(m_core->defaultTimeout());
    // A null, number or boolean body matches neither branch and leaves the request without body or
    // Content-Type.
    if (body.isString()) {
        request.setHeader("Content-Type", "text/plain");
        request.body = body.toString().toUtf8();
    } else if (body.isObject() || body.isArray()) {
        request.setHeader("Content-Type", "application/json");
        request.body = body.isObject() ? QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact)
                                       : QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    }
    // Set after the defaults, so a caller can replace Content-Type; apikey, Authorization and
    // X-Client-Info are set later by the core and win over values given here.
    for (const auto &[key, value] : headers.values) {
        request.setHeader(key, value);
    }
    return runFunction(m_core, std::move(request));
}

} // namespace pellorin::backend
