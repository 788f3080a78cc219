/*
 * Holds the cleaned service address and puts the key, client info and bearer token on outgoing
 * requests. A request enters through send, which chooses the bearer, or through sendWithBearer
 * with one given; both end in the transport. Reply statuses are not judged here, and the
 * transport's exceptions pass through to the caller.
 */
#include "backend/client_core.h"

namespace pellorin::backend::detail {

ClientCore::ClientCore(QUrl baseUrl, QString publishableKey, std::chrono::milliseconds defaultTimeout,
                       QNetworkAccessManager *manager, QByteArray clientInfo)
    : m_baseUrl(std::move(baseUrl)), m_key(std::move(publishableKey)), m_clientInfo(std::move(clientInfo)),
      m_defaultTimeout(defaultTimeout), m_transport(manager) {
    // Trailing slashes go because serviceUrl joins by plain appending: "/api/" and "/rest/v1/x"
    // give "/api/rest/v1/x".
    QString path = m_baseUrl.path();
    while (path.endsWith('/')) {
        path.chop(1);
    }
    m_baseUrl.setPath(path);
    m_baseUrl.setQuery(QString());
    m_baseUrl.setFragment(QString());
}

QUrl ClientCore::serviceUrl(const QString &servicePath) const {
    QUrl url = m_baseUrl;
    url.setPath(m_baseUrl.path() + servicePath, QUrl::TolerantMode);
    return url;
}

void ClientCore::addClientHeaders(HttpRequest &request) const {
    request.setHeader("apikey", m_key.toUtf8());
    request.setHeader("X-Client-Info", m_clientInfo);
}

QCoro::Task<HttpResponse> ClientCore::send(HttpRequest request) {
    if (!m_tokenSource) {
        HttpResponse response = co_await sendWithBearer(std::move(request), m_key);
        co_return response;
    }
    // Asked anew for each request, so a refreshed token is picked up; an empty one falls back to
    // the key.
    const QString token = co_await m_tokenSource();
    const QString bearer = token.isEmpty() ? m_key : token;
    HttpResponse response = co_await sendWithBearer(std::move(request), bearer);
    co_return response;
}

QCoro::Task<HttpResponse> ClientCore::sendWithBearer(HttpRequest request, QString bearer) {
    addClientHeaders(request);
    request.setHeader("Authorization", "Bearer " + bearer.toUtf8());
    HttpResponse response = co_await m_transport.send(std::move(request));
    co_return response;
}

} // namespace pellorin::backend::detail
