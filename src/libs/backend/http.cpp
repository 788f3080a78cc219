#include "backend/http.h"

#include "async/timeout.h"
#include "backend/errors.h"

#include <QCoroFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <coroutine>

namespace pellorin::backend {

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value) {
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray &name) const {
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return header.second;
        }
    }
    return {};
}

QByteArray HttpResponse::header(const QByteArray &name) const {
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            return header.second;
        }
    }
    return {};
}

namespace {

// Waits for a reply to finish, or for its time limit, whichever comes first. On the time limit the
// reply is aborted so that the connection is not left busy. The awaiter is copied by the coroutine
// machinery, so its state lives behind a shared pointer.
class ReplyAwaiter {
    struct State {
        QPointer<QNetworkReply> reply;
        std::chrono::milliseconds limit{0};
        QTimer timer;
        std::unique_ptr<QObject> context;
        std::coroutine_handle<> handle;
        bool timedOut = false;

        void resume() {
            if (!handle) {
                return;
            }
            timer.stop();
            context.reset(); // drops the connections before the coroutine goes on
            // Resumed from the event loop, not from inside the reply's or the timer's signal: the
            // coroutine may end at once and take this state, its timer and the reply with it. No
            // context object: a context gone first would leave the coroutine suspended for ever.
            auto resume = [h = std::exchange(handle, nullptr)] { h.resume(); };
            QTimer::singleShot(0, resume); // clazy:exclude=connect-3arg-lambda
        }
    };

public:
    ReplyAwaiter(QNetworkReply *reply, std::chrono::milliseconds limit) : m_state(std::make_shared<State>()) {
        m_state->reply = reply;
        m_state->limit = limit;
    }

    bool await_ready() const noexcept { return !m_state->reply || m_state->reply->isFinished(); }

    void await_suspend(std::coroutine_handle<> handle) {
        State *state = m_state.get();
        state->handle = handle;
        state->context = std::make_unique<QObject>();
        QObject::connect(state->reply, &QNetworkReply::finished, state->context.get(), [state] { state->resume(); });
        QObject::connect(state->reply, &QObject::destroyed, state->context.get(), [state] { state->resume(); });
        state->timer.setSingleShot(true);
        QObject::connect(&state->timer, &QTimer::timeout, state->context.get(), [state] {
            state->timedOut = true;
            if (state->reply) {
                state->reply->abort();
            }
            state->resume();
        });
        state->timer.start(state->limit);
    }

    // True when the reply finished in time.
    bool await_resume() const noexcept { return !m_state->timedOut; }

private:
    std::shared_ptr<State> m_state;
};

NetworkError::Kind kindOf(QNetworkReply::NetworkError error, const QString &text) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError: return NetworkError::Kind::ConnectionRefused;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError: return NetworkError::Kind::HostLookup;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::OperationCanceledError: return NetworkError::Kind::ConnectionClosed;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError: return NetworkError::Kind::TimedOut;
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError: return NetworkError::Kind::NetworkUnreachable;
    default: break;
    }
    if (text.contains("unreachable", Qt::CaseInsensitive)) {
        return NetworkError::Kind::NetworkUnreachable;
    }
    return NetworkError::Kind::Other;
}

// The service's own words in a gateway's reply, when it gave any.
QString gatewayMessage(const QByteArray &body, int status) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    for (const char *key : {"message", "msg", "error_description", "error"}) {
        if (object.value(key).isString() && !object.value(key).toString().isEmpty()) {
            return object.value(key).toString();
        }
    }
    const QString text = QString::fromUtf8(body.left(200)).trimmed();
    if (!text.isEmpty() && !text.startsWith('<')) {
        return text;
    }
    return "The service is unavailable (HTTP " + QString::number(status) + ").";
}

} // namespace

QCoro::Task<HttpResponse> HttpTransport::send(HttpRequest request) {
    ++m_underWay;
    const auto ended = qScopeGuard([this] { --m_underWay; });
    QNetworkRequest networkRequest(request.url);
    for (const auto &header : request.headers) {
        networkRequest.setRawHeader(header.first, header.second);
    }
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HEAD through its own call: sent as a custom verb, the reply would wait for a body that never comes.
    QNetworkReply *reply = request.method == "HEAD" ? m_manager->head(networkRequest)
                           : request.body.isEmpty() && request.method == "GET"
                               ? m_manager->sendCustomRequest(networkRequest, request.method)
                               : m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        if (r) {
            r->deleteLater();
        }
    });
    QPointer<QNetworkReply> guard(reply);

    ReplyAwaiter awaiter(reply, request.timeout);
    const bool inTime = co_await awaiter;
    if (!inTime) {
        throw pellorin::async::TimeoutError(request.label + " after " + QString::number(request.timeout.count()) +
                                            " ms");
    }
    if (!guard) {
        owner.release();
        throw NetworkError(NetworkError::Kind::ConnectionClosed, "The request was dropped before it finished.");
    }

    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    if (response.status == 0) {
        const QString text = reply->errorString();
        throw NetworkError(kindOf(reply->error(), text), text);
    }
    if (response.status == 502 || response.status == 503 || response.status == 504) {
        throw NetworkError(NetworkError::Kind::ServiceUnavailable, gatewayMessage(response.body, response.status),
                           response.status);
    }
    co_return response;
}

QJsonValue parseJsonNow(const QByteArray &body) {
    if (body.trimmed().isEmpty()) {
        return QJsonValue::Null;
    }
    // Wrapped in an array so that scalar replies (a number, a text, null) parse too.
    QByteArray wrapped;
    wrapped.reserve(body.size() + 2);
    wrapped.append('[').append(body).append(']');
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        throw std::runtime_error("The backend sent a reply that is not valid JSON: " +
                                 error.errorString().toStdString());
    }
    return document.array().at(0);
}

QCoro::Task<QJsonValue> parseJsonBody(QByteArray body) {
    if (body.size() <= largeBodyThreshold) {
        co_return parseJsonNow(body);
    }
    // Exceptions do not cross QtConcurrent as themselves, so the worker hands back its error text.
    QFuture<std::pair<QJsonValue, QString>> future = QtConcurrent::run([body] {
        try {
            return std::pair<QJsonValue, QString>(parseJsonNow(body), QString());
        } catch (const std::exception &e) {
            return std::pair<QJsonValue, QString>(QJsonValue(), QString::fromUtf8(e.what()));
        }
    });
    std::pair<QJsonValue, QString> result = co_await future;
    if (!result.second.isEmpty()) {
        throw std::runtime_error(result.second.toStdString());
    }
    co_return result.first;
}

QByteArray encodePathSegments(const QString &path) {
    QByteArray out;
    const QStringList segments = path.split('/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0) {
            out.append('/');
        }
        out.append(QUrl::toPercentEncoding(segments.at(i)));
    }
    return out;
}

} // namespace pellorin::backend
