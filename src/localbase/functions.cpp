/*
 * Keeps the table of named handlers and answers requests under /functions/v1 from it. A request is
 * looked up by name, authenticated, its body parsed, and then handed to the handler. The handler's
 * reply or exception becomes the HTTP response.
 */
#include "functions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace localbase {

FunctionRegistry &FunctionRegistry::instance() {
    // Built on first use, so registrations run by static initialisers in other source files find
    // it ready in whatever order they run.
    static FunctionRegistry registry;
    return registry;
}

bool FunctionRegistry::add(const QString &name, FunctionHandler handler, bool needsApiKey) {
    // A second registration under the same name replaces the first.
    m_handlers.insert(name, Entry{std::move(handler), needsApiKey});
    return true;
}

const FunctionRegistry::Entry *FunctionRegistry::find(const QString &name) const {
    auto it = m_handlers.constFind(name);
    return it == m_handlers.constEnd() ? nullptr : &*it;
}

namespace {
HttpResponse reply(int status, const QJsonValue &body) {
    QByteArray text;
    if (body.isObject()) {
        text = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    } else if (body.isArray()) {
        text = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    } else if (!body.isUndefined()) {
        // A JSON document holds only an object or array, so a scalar is wrapped and the brackets
        // cut off again: [true] becomes true.
        text = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
        text = text.mid(1, text.size() - 2);
    }
    return HttpResponse::json(status, text);
}
} // namespace

HttpResponse handleFunctions(Gateway &gw, const HttpRequest &req) {
    QString name = QString::fromUtf8(req.path.mid(int(qstrlen("/functions/v1"))));
    while (name.startsWith('/')) {
        name.remove(0, 1);
    }
    while (name.endsWith('/')) {
        name.chop(1);
    }
    const FunctionRegistry::Entry *entry = FunctionRegistry::instance().find(name);
    Caller caller;
    HttpResponse error;
    // An unknown name requires the key too, so a caller without one gets the authentication error
    // rather than the 404.
    if (!gw.authenticate(req, caller, error, !entry || entry->needsApiKey)) {
        return error;
    }
    if (!entry) {
        return reply(404, QJsonObject{{"code", "NOT_FOUND"}, {"message", "Requested function was not found"}});
    }
    QJsonValue body;
    if (!req.body.trimmed().isEmpty()) {
        QJsonParseError err{};
        // The brackets let a bare scalar body parse.
        const auto doc = QJsonDocument::fromJson("[" + req.body + "]", &err);
        if (err.error != QJsonParseError::NoError) {
            return reply(400, QJsonObject{{"code", "BAD_REQUEST"}, {"message", "The request body is not valid JSON"}});
        }
        body = doc.array().first();
    }
    FunctionCall call{gw, caller, body, req};
    try {
        const FunctionReply out = entry->handler(call);
        return out.raw ? *out.raw : reply(out.status, out.body);
    } catch (const PgError &e) {
        return pgErrorResponse(e, caller.role == "anon");
    } catch (const std::exception &) {
        // The exception's text stays out of the answer.
        return reply(500, QJsonObject{{"code", "FUNCTION_FAILED"}, {"message", "The function failed"}});
    }
}

} // namespace localbase
