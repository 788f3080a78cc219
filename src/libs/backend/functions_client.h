#pragma once

#include "backend/errors.h"

#include <QByteArray>
#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace pellorin::backend {

namespace detail {
class ClientCore;
}

// A function's reply: its status and its body decoded as JSON when it says so (else its text, or
// null when empty).
struct FunctionResponse {
    int status = 0;
    QJsonValue data;
};

struct FunctionHeaders {
    QList<QPair<QByteArray, QByteArray>> values = {};
};

// Server-side functions, called with the signed-in user's token. A reply with status 300 or more
// fails with FunctionError carrying the status and the decoded reply, so that callers can read the
// function's own `error` text.
class FunctionsClient {
public:
    explicit FunctionsClient(std::shared_ptr<detail::ClientCore> core) : m_core(std::move(core)) { }

    QCoro::Task<FunctionResponse> invoke(QString name, QJsonValue body = QJsonValue::Null, FunctionHeaders headers = {},
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) const;

private:
    std::shared_ptr<detail::ClientCore> m_core;
};

// Decodes a function's reply body by its content type.
QJsonValue decodeFunctionBody(const QByteArray &contentType, const QByteArray &body);

} // namespace pellorin::backend
