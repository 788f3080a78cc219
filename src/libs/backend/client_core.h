#pragma once

#include "backend/http.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin::backend::detail {

// What every part of the client shares: the service address, the publishable key, the default time
// limit and the transport. Query builders and channels keep it alive while their calls run.
class ClientCore {
public:
    ClientCore(QUrl baseUrl, QString publishableKey, std::chrono::milliseconds defaultTimeout,
               QNetworkAccessManager *manager, QByteArray clientInfo);

    QUrl serviceUrl(const QString &servicePath) const; // "/rest/v1/projects" -> full address
    QUrl baseUrl() const { return m_baseUrl; }
    QString publishableKey() const { return m_key; }
    QByteArray clientInfo() const { return m_clientInfo; }
    std::chrono::milliseconds defaultTimeout() const { return m_defaultTimeout; }
    HttpTransport &transport() { return m_transport; }

    // The bearer token for the next request: the session's access token (refreshed first when it is
    // about to expire) or the publishable key when nobody is signed in.
    void setTokenSource(std::function<QCoro::Task<QString>()> source) { m_tokenSource = std::move(source); }

    // Adds apikey, Authorization and X-Client-Info and sends with the current bearer token.
    QCoro::Task<HttpResponse> send(HttpRequest request);
    // The same with the given bearer token (the publishable key, or a token not yet in the session).
    QCoro::Task<HttpResponse> sendWithBearer(HttpRequest request, QString bearer);
    // The headers of `send` without the token, for requests that carry their own.
    void addClientHeaders(HttpRequest &request) const;

private:
    QUrl m_baseUrl;
    QString m_key;
    QByteArray m_clientInfo;
    std::chrono::milliseconds m_defaultTimeout;
    HttpTransport m_transport;
    std::function<QCoro::Task<QString>()> m_tokenSource;
};

} // namespace pellorin::backend::detail
