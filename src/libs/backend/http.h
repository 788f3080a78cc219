#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace pellorin::backend {

// One request to the service. The transport adds nothing but what is set here.
struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds timeout{30000};
    // Names the call in a time-out's message ("GET /rest/v1/projects"); never holds a token.
    QString label;

    void setHeader(const QByteArray &name, const QByteArray &value);
    QByteArray header(const QByteArray &name) const;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const;
    bool ok() const { return status >= 200 && status < 300; }
};

// Sends requests and waits for their answers under a time limit. A request past its limit is aborted
// and fails with pellorin::async::TimeoutError; one that gets no HTTP answer fails with NetworkError;
// 502, 503 and 504 from a gateway fail with NetworkError too. Every other answer, errors included,
// is returned for the caller to read.
class HttpTransport {
public:
    explicit HttpTransport(QNetworkAccessManager *manager) : m_manager(manager) { }
    QCoro::Task<HttpResponse> send(HttpRequest request);
    QNetworkAccessManager *manager() const { return m_manager; }
    // Requests sent and not yet answered, failed or timed out. A caller that waits on one goes on
    // once it ends, so what it depends on must last until this is zero.
    int underWay() const { return m_underWay; }

private:
    QNetworkAccessManager *m_manager;
    int m_underWay = 0;
};

// Bodies larger than this are parsed on a worker thread; the result is delivered on the caller's thread.
inline constexpr qsizetype largeBodyThreshold = 256 * 1024;

// Parses a JSON reply of any kind (object, array, text, number, true, false, null); an empty body
// reads as null. Throws std::runtime_error for text that is not JSON.
QCoro::Task<QJsonValue> parseJsonBody(QByteArray body);
QJsonValue parseJsonNow(const QByteArray &body);

// Percent-encodes one path segment of a storage object key or function name.
QByteArray encodePathSegments(const QString &path);

} // namespace pellorin::backend
