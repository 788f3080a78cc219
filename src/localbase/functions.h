#pragma once
// Server-side functions at /functions/v1/<name>: C++ handlers given the verified caller and the
// JSON body, answering with a status and JSON.
//
// Adding one: write src/localbase/functions/<name>.cpp with a handler and its registration line,
//
//     #include "functions.h"
//     namespace {
//     localbase::FunctionReply sendInvite(localbase::FunctionCall &call) {
//         if (call.caller.role == "anon") return {401, QJsonObject{{"error", "Sign in first"}}};
//         // call.body is the request's JSON; call.gateway gives database connections:
//         // call.gateway.asCaller(call.caller, ...) runs SQL as the caller under RLS.
//         return {200, QJsonObject{{"ok", true}}};
//     }
//     } // namespace
//     LOCALBASE_FUNCTION("send-invite", sendInvite);
//
// Files in functions/ are compiled into the program and register themselves at start-up.

#include "gateway.h"

#include <QJsonValue>

#include <functional>
#include <optional>

namespace localbase {

struct FunctionCall {
    Gateway &gateway;
    const Caller &caller; // verified; role "anon" when no user is signed in
    QJsonValue body;      // undefined when the request had no body
    const HttpRequest &request;
};

struct FunctionReply {
    int status = 200;
    QJsonValue body;
    // When set, sent as it stands instead of `body` (a file rather than JSON).
    std::optional<HttpResponse> raw = std::nullopt;
};

using FunctionHandler = std::function<FunctionReply(FunctionCall &)>;

class FunctionRegistry {
public:
    static FunctionRegistry &instance();
    struct Entry {
        FunctionHandler handler;
        bool needsApiKey = true;
    };
    // Returns true so a registration can initialise a static. A function registered without the
    // API key requirement answers links opened outside the app (a browser sends no key); it then
    // decides itself what the request may see.
    bool add(const QString &name, FunctionHandler handler, bool needsApiKey = true);
    const Entry *find(const QString &name) const;

private:
    QHash<QString, Entry> m_handlers;
};

#define LOCALBASE_FUNCTION_CAT2(a, b) a##b
#define LOCALBASE_FUNCTION_CAT(a, b) LOCALBASE_FUNCTION_CAT2(a, b)
#define LOCALBASE_FUNCTION(name, handler) \
    [[maybe_unused]] static const bool LOCALBASE_FUNCTION_CAT(localbaseFunctionRegistered, __LINE__) = \
        ::localbase::FunctionRegistry::instance().add(QStringLiteral(name), handler)
// A function reached without the API key (see FunctionRegistry::add).
#define LOCALBASE_OPEN_FUNCTION(name, handler) \
    [[maybe_unused]] static const bool LOCALBASE_FUNCTION_CAT(localbaseFunctionRegistered, __LINE__) = \
        ::localbase::FunctionRegistry::instance().add(QStringLiteral(name), handler, false)

} // namespace localbase
