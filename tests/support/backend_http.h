#pragma once

// A small blocking client of the test backend's HTTP interface: the access tests act through it as
// each kind of user, and live tests set up their companies with it.

#include "test_backend.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>

namespace pellorin::testing {

struct Reply {
    int status = 0;
    QByteArray body;
    QJsonValue json() const { return QJsonDocument::fromJson("[" + body + "]").array().first(); }
    QJsonArray rows() const { return json().toArray(); }
    QJsonObject object() const { return json().toObject(); }
    QString code() const { return object().value("code").toString(); }
    QString message() const { return object().value("message").toString(); }
};

class BackendHttp {
public:
    QString url = TestBackend::url().toString();
    QByteArray anonKey = TestBackend::anonKey().toUtf8();
    QByteArray serviceKey = TestBackend::serviceKey();

    Reply send(const QByteArray &method, const QString &path, const QJsonValue &body, const QByteArray &token,
               const QByteArray &prefer = "return=representation") {
        QNetworkRequest req(QUrl(url + path));
        req.setRawHeader("apikey", anonKey);
        if (!token.isEmpty())
            req.setRawHeader("Authorization", "Bearer " + token);
        if (!prefer.isEmpty())
            req.setRawHeader("Prefer", prefer);
        QByteArray data;
        if (!body.isUndefined()) {
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            data = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                  : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        }
        QNetworkReply *r = nam.sendCustomRequest(req, method, data);
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
        r->deleteLater();
        return out;
    }
    Reply get(const QString &path, const QByteArray &token) { return send("GET", path, QJsonValue::Undefined, token); }
    // Opens a full address the way a browser follows a link: GET, no keys, no redirects followed.
    Reply openLink(const QString &address) {
        QNetworkRequest req{QUrl(address, QUrl::StrictMode)};
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *r = nam.get(req);
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        Reply out{r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll()};
        r->deleteLater();
        return out;
    }
    Reply rpc(const QString &name, const QJsonObject &args, const QByteArray &token) {
        return send("POST", "/rest/v1/rpc/" + name, args, token, {});
    }

    // A new account; the session's access token and the user id.
    QPair<QByteArray, QString> signUp(const QString &email, const QJsonObject &data) {
        const Reply r = send("POST", "/auth/v1/signup",
                             QJsonObject{{"email", email}, {"password", testPassword}, {"data", data}}, {}, {});
        if (r.status != 200)
            qWarning() << "sign-up failed" << r.body;
        return {r.object().value("access_token").toString().toUtf8(),
                r.object().value("user").toObject().value("id").toString()};
    }

    // A password sign-in; the session's access token and the user id (both empty when refused).
    QPair<QByteArray, QString> signIn(const QString &email, const QString &password) {
        const Reply r = send("POST", "/auth/v1/token?grant_type=password",
                             QJsonObject{{"email", email}, {"password", password}}, {}, {});
        return {r.object().value("access_token").toString().toUtf8(),
                r.object().value("user").toObject().value("id").toString()};
    }

    // The workspace of the signed-in user's first membership.
    QString workspaceOf(const QByteArray &token) {
        return get("/rest/v1/workspace_members?select=workspace_id", token).rows().first()["workspace_id"].toString();
    }

    // The id of the user's (first) membership row, read as the service.
    QString memberRowOf(const QString &userId) {
        return get("/rest/v1/workspace_members?select=id&user_id=eq." + userId, serviceKey)
            .rows()
            .first()["id"]
            .toString();
    }

    // Invites `email` to the workspace on behalf of `callerId`, as the invitation function records
    // it; the invitation's reply.
    Reply invite(const QString &callerId, const QString &workspaceId, const QString &email, const QString &companyRole,
                 const QString &accessRole = QStringLiteral("site_manager")) {
        return rpc("app_send_user_invite",
                   {{"p_caller", callerId},
                    {"p_workspace_id", workspaceId},
                    {"p_email", email},
                    {"p_display_name", QJsonValue::Null},
                    {"p_job_title", QJsonValue::Null},
                    {"p_contact_phone", QJsonValue::Null},
                    {"p_company_role", companyRole},
                    {"p_access_role", accessRole}},
                   serviceKey);
    }

    // A colleague who joins the workspace through an invitation: invited by `callerId`, signed up
    // as `fullName`, and a member once they have shown that they read the invited mailbox. The
    // proven session's access token (empty when a step failed) and the user id.
    QPair<QByteArray, QString> join(const QString &callerId, const QString &workspaceId, const QString &email,
                                    const QString &fullName, const QString &companyRole,
                                    const QString &accessRole = QStringLiteral("site_manager")) {
        const Reply invited = invite(callerId, workspaceId, email, companyRole, accessRole);
        if (invited.status != 200) {
            qWarning() << "invitation failed" << invited.body;
            return {};
        }
        const QString userId = signUp(email, {{"full_name", fullName}}).second;
        return {proveMailbox(email), userId};
    }

    // Follows the newest link mailed to `email`, as a browser would, and answers the address it
    // lands on (empty when there is no such mail, or its link is not of `type` when one is given).
    QString followMailedLink(const QString &email, const QString &type = {}) {
        QString link;
        QDir outbox(TestBackend::dataDir() + "/outbox");
        for (const QString &name : outbox.entryList({"*.eml"}, QDir::Files, QDir::Name | QDir::Reversed)) {
            QFile f(outbox.filePath(name));
            if (f.open(QIODevice::ReadOnly) && f.readLine().trimmed() == "To: " + email.toUtf8()) {
                static const QRegularExpression verifyLink("(http\\S+/auth/v1/verify\\S+)");
                link = verifyLink.match(QString::fromUtf8(f.readAll())).captured(1);
                break;
            }
        }
        if (link.isEmpty() || (!type.isEmpty() && !link.contains("type=" + type)))
            return {};
        QNetworkRequest req{QUrl(link)};
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *r = nam.get(req);
        QEventLoop loop;
        QObject::connect(r, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        const QString landing = QString::fromUtf8(r->rawHeader("Location"));
        r->deleteLater();
        return landing;
    }

    // The access token a landing address carries, or empty.
    static QByteArray tokenOf(const QString &landing) {
        return QUrlQuery(QUrl(landing).fragment()).queryItemValue("access_token").toUtf8();
    }

    // Shows that the owner of an account reads its mailbox, as invitations require: follows a
    // mailed recovery link and sets the password again. Answers the new session's access token.
    QByteArray proveMailbox(const QString &email, const QString &password = testPassword) {
        if (send("POST", "/auth/v1/recover", QJsonObject{{"email", email}}, {}, {}).status != 200)
            return {};
        const QByteArray token = tokenOf(followMailedLink(email.toLower()));
        const QJsonObject change{{"password", password}};
        return !token.isEmpty() && send("PUT", "/auth/v1/user", change, token, {}).status == 200 ? token : QByteArray();
    }

private:
    QNetworkAccessManager nam;
};

} // namespace pellorin::testing
