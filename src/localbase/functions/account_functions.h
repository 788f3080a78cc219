#pragma once
// The server-side account functions: account-deletion, update-team-member-login and
// send-user-invite. Each takes the verified caller and the JSON body and answers a status and a
// JSON body; refusals carry an `error` text that the application shows as it stands. The rules
// themselves live in the database (the app_* procedures of the account migrations).

#include "gateway.h"

#include <QHash>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace localbase::functions {

struct FunctionReply {
    int status = 200;
    QJsonObject body;
};

using FunctionHandler = std::function<FunctionReply(Gateway &, const Caller &, const QJsonObject &)>;

FunctionReply accountDeletion(Gateway &gw, const Caller &caller, const QJsonObject &body);
FunctionReply updateTeamMemberLogin(Gateway &gw, const Caller &caller, const QJsonObject &body);
FunctionReply sendUserInvite(Gateway &gw, const Caller &caller, const QJsonObject &body);

// The three functions by their names, for the gateway's function registry.
QHash<QString, FunctionHandler> accountFunctions();

// Whether an invitation link may lead to `address`: the site's or this gateway's own origin.
bool isAllowedRedirect(const Gateway &gw, const QString &address);

} // namespace localbase::functions
