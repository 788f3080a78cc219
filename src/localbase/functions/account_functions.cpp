// The server-side account functions: account-deletion, update-team-member-login and
// send-user-invite. Refusals carry an `error` text that the application shows as it stands. The
// rules themselves live in the database (the app_* procedures of the account migrations), which
// these handlers call with the verified caller's id.

#include "auth.h"
#include "functions.h"
#include "jwt.h"
#include "pg.h"

#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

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

QByteArray textParam(const QJsonValue &value) { return value.isString() ? value.toString().toUtf8() : QByteArray(); }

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

// Calls an admin route of the gateway's own auth API as the service role.
QJsonObject callAuthAdmin(Gateway &gw, const QByteArray &path, const QJsonObject &body, const QString &redirectTo,
                          int &status) {
    const QByteArray serviceToken = signJwt(QJsonObject{{QStringLiteral("role"), QStringLiteral("service_role")},
                                                        {QStringLiteral("exp"), nowSeconds() + 60}},
                                            gw.secret());
    HttpRequest req;
    req.method = "POST";
    req.path = "/auth/v1" + path;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("redirect_to"), redirectTo);
    req.query = query.toString(QUrl::FullyEncoded).toUtf8();
    req.headers.insert("apikey", serviceToken);
    req.headers.insert("authorization", "Bearer " + serviceToken);
    req.headers.insert("content-type", "application/json");
    req.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    const HttpResponse reply = gw.handle(req);
    status = reply.status;
    return QJsonDocument::fromJson(reply.body).object();
}

// What an invitation mail says: who invites whom into which company, and the link.
QString invitationMailBody(const QString &inviter, const QString &company, const QString &link) {
    const QString who = inviter.trimmed().isEmpty() ? company : inviter.trimmed() + QStringLiteral(" of ") + company;
    return QStringLiteral("%1 has invited you to join %2 on Pellorin.\n"
                          "Follow this link to set your password and join:\n%3")
        .arg(who, company, link);
}

// A new person: the auth API creates their account and answers the invitation link, which is mailed
// here with the company and the inviter; its use confirms the address and so makes them a member.
bool inviteNewAccount(Gateway &gw, const QString &email, const QString &company, const QString &inviter,
                      const QString &redirectTo) {
    int status = 0;
    const QJsonObject link = callAuthAdmin(
        gw, "/admin/generate_link",
        {{QStringLiteral("type"), QStringLiteral("invite")}, {QStringLiteral("email"), email}}, redirectTo, status);
    if (status != 200) {
        return false;
    }
    writeOutboxMail(gw, email, QStringLiteral("You have been invited to %1 on Pellorin").arg(company),
                    invitationMailBody(inviter, company, link.value(QLatin1String("action_link")).toString()));
    return true;
}

// The inviting member's name as the team knows it: their display name, else their profile's full
// name, else their login e-mail; empty when the member cannot be read.
QString inviterName(Gateway &gw, const QString &memberId) {
    if (memberId.isEmpty()) {
        return {};
    }
    try {
        auto r = gw.adminConnection().exec(
            "select coalesce(nullif(btrim(m.display_name), ''), nullif(btrim(p.full_name), ''), u.email, '') "
            "from public.workspace_members m left join public.profiles p on p.id = m.user_id "
            "left join auth.users u on u.id = m.user_id where m.id = $1::uuid",
            {memberId.toUtf8()});
        return r.rows() > 0 ? r.text(0, 0) : QString();
    } catch (const PgError &) {
        gw.adminConnection().rollback();
        return {};
    }
}

// Someone with an account: they join once they follow the mailed link, which proves that they
// read the invited address. Signing in with a password is not such proof.
bool inviteExistingAccount(Gateway &gw, const QString &email, const QString &company, const QString &inviter,
                           const QString &redirectTo) {
    int status = 0;
    const QJsonObject request{{QStringLiteral("type"), QStringLiteral("magiclink")}, {QStringLiteral("email"), email}};
    const QJsonObject link = callAuthAdmin(gw, "/admin/generate_link", request, redirectTo, status);
    if (status != 200) {
        return false;
    }
    writeOutboxMail(gw, email, QStringLiteral("You have been invited to %1 on Pellorin").arg(company),
                    invitationMailBody(inviter, company, link.value(QLatin1String("action_link")).toString()));
    return true;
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
    QJsonObject change;
    try {
        change = callJson(gw, "select public.app_update_member_login($1::uuid, $2::uuid, $3::uuid, $4, $5)::text",
                          {caller.userId().toUtf8(), *workspace, *member, textParam(body.value(QLatin1String("email"))),
                           textParam(body.value(QLatin1String("displayName")))});
    } catch (const PgError &e) {
        return fromPgError(e);
    }
    if (!change.value(QLatin1String("confirmationNeeded")).toBool()) {
        return FunctionReply{200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("emailChanged"), false}}};
    }
    // The new address becomes the login once its owner follows the mailed link; until then the
    // old address stays the login.
    const QString newEmail = change.value(QLatin1String("newEmail")).toString();
    int status = 0;
    const QJsonObject link = callAuthAdmin(gw, "/admin/generate_link",
                                           {{QStringLiteral("type"), QStringLiteral("email_change_new")},
                                            {QStringLiteral("email"), change.value(QLatin1String("currentEmail"))},
                                            {QStringLiteral("new_email"), newEmail}},
                                           QString(), status);
    if (status == 422) {
        return refusal(409, QStringLiteral("That email address is already used by another Pellorin login."));
    }
    if (status != 200) {
        return refusal(500, QStringLiteral("The login confirmation email could not be sent."));
    }
    const QString company = change.value(QLatin1String("workspaceName")).toString();
    writeOutboxMail(gw, newEmail, QStringLiteral("Confirm your new Pellorin login"),
                    QStringLiteral("%1 has changed your Pellorin login to this address.\n"
                                   "Follow this link to confirm it; until then you sign in with your old address:\n%2")
                        .arg(company, link.value(QLatin1String("action_link")).toString()));
    return FunctionReply{200, QJsonObject{{QStringLiteral("ok"), true},
                                          {QStringLiteral("emailChanged"), false},
                                          {QStringLiteral("confirmationSent"), true}}};
}

FunctionReply sendUserInvite(Gateway &gw, const Caller &caller, const QJsonObject &body) {
    if (!signedIn(caller)) {
        return refusal(401, QStringLiteral("Sign in before inviting team members."));
    }
    const auto workspace = uuidParam(body.value(QLatin1String("workspaceId")));
    if (!workspace || workspace->isNull()) {
        return refusal(400, QStringLiteral("Unknown workspace."));
    }
    // Without an address of its own the link leads to the web application's start.
    const QString redirectTo = body.value(QLatin1String("redirectTo")).toString().trimmed();
    if (!redirectTo.isEmpty() && !isAllowedRedirect(gw.settings(), redirectTo)) {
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
    const QString inviter = inviterName(gw, invitation.value(QLatin1String("invited_by_member_id")).toString());

    bool sent = false;
    try {
        if (invitation.value(QLatin1String("existing_user_id")).isString()) {
            sent = inviteExistingAccount(gw, email, company, inviter, redirectTo);
        } else {
            sent = inviteNewAccount(gw, email, company, inviter, redirectTo);
        }
    } catch (const std::exception &) {
        sent = false;
    }
    if (!sent && invitation.value(QLatin1String("reused")).toBool()) {
        // An invitation sent before stays open: its earlier e-mail may still be used.
        return refusal(500, QStringLiteral("The invitation email could not be sent."));
    }
    if (!sent) {
        // No e-mail went out: the new invitation must not block a second attempt.
        try {
            gw.adminConnection().exec(
                "update public.workspace_invitations set status = 'cancelled' where id = $1::uuid",
                {invitationId.toUtf8()});
        } catch (const PgError &) {
            gw.adminConnection().rollback();
        }
        return refusal(500, QStringLiteral("The invitation email could not be sent."));
    }
    return FunctionReply{200,
                         QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("invitationId"), invitationId}}};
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
