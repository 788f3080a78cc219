// The server-side account functions: account-deletion, update-team-member-login and
// send-user-invite. Refusals carry an `error` text that the application shows as it stands. The
// rules themselves live in the database (the app_* procedures of the account migrations), which
// these handlers call with the verified caller's id.

#include "cluster.h"
#include "functions.h"
#include "jwt.h"
#include "pg.h"

#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <atomic>

namespace localbase {

namespace {

FunctionReply refusal(int status, const QString &message) {
    return FunctionReply{status, QJsonObject{{QStringLiteral("error"), message}}};
}

// The database's refusal, with a status that matches its kind.
FunctionReply fromPgError(const PgError &e) {
    int status = 500;
    if (e.sqlState == "42501") {
        status = 403;
    } else if (e.sqlState == "22023" || e.sqlState == "22P02" || e.sqlState == "23514") {
        status = 400;
    } else if (e.sqlState == "23505") {
        status = 409;
    }
    return refusal(status, e.message);
}

bool signedIn(const Caller &caller) {
    return caller.role == QLatin1String("authenticated") && !QUuid::fromString(caller.userId()).isNull();
}

// A uuid parameter: null for a missing value, none (refused) for text that is no uuid.
std::optional<QByteArray> uuidParam(const QJsonValue &value) {
    if (value.isUndefined() || value.isNull()) {
        return QByteArray();
    }
    const QUuid id = QUuid::fromString(value.toString());
    if (!value.isString() || id.isNull()) {
        return std::nullopt;
    }
    return id.toByteArray(QUuid::WithoutBraces);
}

QByteArray textParam(const QJsonValue &value) {
    return value.isString() ? value.toString().toUtf8() : QByteArray();
}

QJsonObject callJson(Gateway &gw, const QByteArray &sql, const PgParams &params) {
    PgConnection &c = gw.adminConnection();
    try {
        const PgResult r = c.exec(sql, params);
        return QJsonDocument::fromJson(r.value(0, 0)).object();
    } catch (...) {
        c.rollback();
        throw;
    }
}

std::atomic<int> mailCounter{0};

void writeMail(Gateway &gw, const QString &to, const QString &subject, const QString &body) {
    QDir().mkpath(gw.outboxPath());
    const QString name = QStringLiteral("%1-i%2.eml")
                             .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmsszzz")))
                             .arg(mailCounter.fetch_add(1), 6, 10, QLatin1Char('0'));
    const QString text = QStringLiteral("To: %1\nSubject: %2\nDate: %3\n\n%4\n")
                             .arg(to, subject, QDateTime::currentDateTimeUtc().toString(Qt::RFC2822Date), body);
    writePrivateFile(gw.outboxPath() + QLatin1Char('/') + name, text.toUtf8());
}

// Creates the invited account and mails its invitation link, through the gateway's own auth API.
HttpResponse inviteNewAccount(Gateway &gw, const QString &email, const QString &redirectTo) {
    const QByteArray serviceToken =
        signJwt(QJsonObject{{QStringLiteral("role"), QStringLiteral("service_role")},
                            {QStringLiteral("exp"), nowSeconds() + 60}},
                gw.secret());
    HttpRequest req;
    req.method = "POST";
    req.path = "/auth/v1/invite";
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("redirect_to"), redirectTo);
    req.query = query.toString(QUrl::FullyEncoded).toUtf8();
    req.headers.insert("apikey", serviceToken);
    req.headers.insert("authorization", "Bearer " + serviceToken);
    req.headers.insert("content-type", "application/json");
    req.body = QJsonDocument(QJsonObject{{QStringLiteral("email"), email}}).toJson(QJsonDocument::Compact);
    return gw.handle(req);
}

QString origin(const QUrl &url) {
    return url.scheme().toLower() + QStringLiteral("://") + url.authority().toLower();
}

// Whether an invitation link may lead to `address`: the site's or this gateway's own origin.
bool isAllowedRedirect(const Gateway &gw, const QString &address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return false;
    }
    for (const QString &allowed : {gw.settings().siteUrl, gw.settings().publicUrl}) {
        const QUrl base(allowed);
        if (base.isValid() && !base.host().isEmpty() && origin(base) == origin(url)) {
            return true;
        }
    }
    return false;
}

FunctionReply accountDeletion(Gateway &gw, const Caller &caller, const QJsonObject &body) {
    if (!signedIn(caller)) {
        return refusal(401, QStringLiteral("Sign in before requesting an account deletion."));
    }
    if (body.value(QLatin1String("action")).toString() != QLatin1String("request")) {
        return refusal(400, QStringLiteral("Unknown account deletion action."));
    }
    const auto workspace = uuidParam(body.value(QLatin1String("workspaceId")));
    if (!workspace) {
        return refusal(400, QStringLiteral("Unknown workspace."));
    }
    try {
        const QJsonObject result =
            callJson(gw, "select public.app_request_account_deletion($1::uuid, $2, $3::uuid, $4)::text",
                     {caller.userId().toUtf8(), textParam(body.value(QLatin1String("scope"))), *workspace,
                      textParam(body.value(QLatin1String("note")))});
        return FunctionReply{200, result};
    } catch (const PgError &e) {
        return fromPgError(e);
    }
}

FunctionReply updateTeamMemberLogin(Gateway &gw, const Caller &caller, const QJsonObject &body) {
    if (!signedIn(caller)) {
        return refusal(401, QStringLiteral("Sign in before changing a team member's login."));
    }
    const auto workspace = uuidParam(body.value(QLatin1String("workspaceId")));
    const auto member = uuidParam(body.value(QLatin1String("memberId")));
    if (!workspace || !member || workspace->isNull() || member->isNull()) {
        return refusal(400, QStringLiteral("That team member is not part of this company workspace."));
    }
    try {
        const QJsonObject result =
            callJson(gw, "select public.app_update_member_login($1::uuid, $2::uuid, $3::uuid, $4, $5)::text",
                     {caller.userId().toUtf8(), *workspace, *member, textParam(body.value(QLatin1String("email"))),
                      textParam(body.value(QLatin1String("displayName")))});
        return FunctionReply{200, QJsonObject{{QStringLiteral("ok"), true},
                                              {QStringLiteral("emailChanged"), result.value(QLatin1String("emailChanged"))}}};
    } catch (const PgError &e) {
        return fromPgError(e);
    }
}

FunctionReply sendUserInvite(Gateway &gw, const Caller &caller, const QJsonObject &body) {
    if (!signedIn(caller)) {
        return refusal(401, QStringLiteral("Sign in before inviting team members."));
    }
    const auto workspace = uuidParam(body.value(QLatin1String("workspaceId")));
    if (!workspace || workspace->isNull()) {
        return refusal(400, QStringLiteral("Unknown workspace."));
    }
    const QString redirectTo = body.value(QLatin1String("redirectTo")).toString().trimmed();
    if (!isAllowedRedirect(gw, redirectTo)) {
        return refusal(400, QStringLiteral("The invitation link must lead to the Pellorin web application."));
    }
    QJsonObject invitation;
    try {
        invitation = callJson(
            gw, "select public.app_send_user_invite($1::uuid, $2::uuid, $3, $4, $5, $6, $7, $8)::text",
            {caller.userId().toUtf8(), *workspace, textParam(body.value(QLatin1String("email"))),
             textParam(body.value(QLatin1String("displayName"))), textParam(body.value(QLatin1String("jobTitle"))),
             textParam(body.value(QLatin1String("contactPhone"))), textParam(body.value(QLatin1String("companyRole"))),
             textParam(body.value(QLatin1String("accessRole")))});
    } catch (const PgError &e) {
        return fromPgError(e);
    }
    const QString invitationId = invitation.value(QLatin1String("id")).toString();
    const QString email = invitation.value(QLatin1String("invited_email")).toString();
    const QString company = invitation.value(QLatin1String("workspace_name")).toString();

    bool sent = false;
    try {
        if (invitation.value(QLatin1String("existing_user_id")).isString()) {
            // An existing account joins when it next signs in.
            writeMail(gw, email, QStringLiteral("You have been invited to %1 on Pellorin").arg(company),
                      QStringLiteral("%1 has invited you to its company team on Pellorin.\n"
                                     "Sign in to accept:\n%2")
                          .arg(company, redirectTo));
            sent = true;
        } else {
            sent = inviteNewAccount(gw, email, redirectTo).status == 200;
        }
    } catch (const std::exception &) {
        sent = false;
    }
    if (!sent) {
        // No e-mail went out: the invitation must not block a second attempt.
        try {
            gw.adminConnection().exec(
                "update public.workspace_invitations set status = 'cancelled' where id = $1::uuid",
                {invitationId.toUtf8()});
        } catch (const PgError &) {
            gw.adminConnection().rollback();
        }
        return refusal(500, QStringLiteral("The invitation email could not be sent."));
    }
    return FunctionReply{200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("invitationId"), invitationId}}};
}

QJsonObject bodyOf(const FunctionCall &call) { return call.body.toObject(); }

} // namespace

} // namespace localbase

LOCALBASE_FUNCTION("account-deletion", [](localbase::FunctionCall &call) {
    return localbase::accountDeletion(call.gateway, call.caller, localbase::bodyOf(call));
});
LOCALBASE_FUNCTION("update-team-member-login", [](localbase::FunctionCall &call) {
    return localbase::updateTeamMemberLogin(call.gateway, call.caller, localbase::bodyOf(call));
});
LOCALBASE_FUNCTION("send-user-invite", [](localbase::FunctionCall &call) {
    return localbase::sendUserInvite(call.gateway, call.caller, localbase::bodyOf(call));
});
