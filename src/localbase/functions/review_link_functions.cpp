// send-action-review-link: mails a client or trade review link, or a client report pack link, to the
// recipient the member names. Only a link of this system (the web application's address with a
// review key and a token, or this backend's pack link with a pack's token) for a project the caller
// may share is sent; the mail goes to the outbox like every mail of localbase.

#include "auth.h"
#include "functions.h"
#include "pg.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

namespace localbase {

namespace {

FunctionReply linkRefusal(int status, const QString &message) {
    return FunctionReply{status, QJsonObject{{QStringLiteral("error"), message}}};
}

// The review key of a review link (the launch addresses of the client and trade reviews), empty for
// any other address.
QString reviewKeyOf(const QUrl &url) {
    const QUrlQuery query(url);
    for (const char *key : {"clientActionsReview", "clientRfiSchedule", "clientActionTracker", "clientSnagList",
                            "tradeSnagList", "clientReview"}) {
        if (query.hasQueryItem(QString::fromLatin1(key))) {
            return QString::fromLatin1(key);
        }
    }
    return QString();
}

// Whether the address is this backend's client report pack link: its public address with the path
// of the function that opens a pack.
bool isReportPackLink(const Settings &settings, const QUrl &url) {
    const QUrl backend(settings.publicUrl, QUrl::StrictMode);
    if (!backend.isValid() || backend.host().isEmpty() || !url.userInfo().isEmpty() || !url.fragment().isEmpty()) {
        return false;
    }
    const auto origin = [](const QUrl &address) {
        return address.scheme().toLower() + QStringLiteral("://") + address.host().toLower() + QLatin1Char(':') +
               QString::number(address.port(-1));
    };
    QString base = backend.path();
    while (base.endsWith(u'/')) {
        base.chop(1);
    }
    return origin(backend) == origin(url) && url.path() == base + QStringLiteral("/functions/v1/client-report-pack");
}

FunctionReply sendActionReviewLink(Gateway &gw, const Caller &caller, const QJsonObject &body) {
    if (caller.role != QLatin1String("authenticated") || QUuid::fromString(caller.userId()).isNull()) {
        return linkRefusal(401, QStringLiteral("Sign in before sending review links."));
    }
    const QString email = body.value(QLatin1String("email")).toString().trimmed();
    static const QRegularExpression plausible(QStringLiteral("^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"));
    if (!plausible.match(email).hasMatch()) {
        return linkRefusal(400, QStringLiteral("Enter a valid email address."));
    }
    const QString address = body.value(QLatin1String("url")).toString().trimmed();
    const QUrl url(address, QUrl::StrictMode);
    const QString token = QUrlQuery(url).queryItemValue(QStringLiteral("token"));
    const bool packLink = url.isValid() && isReportPackLink(gw.settings(), url);
    const bool reviewLink = url.isValid() && isAllowedRedirect(gw.settings(), address) && !reviewKeyOf(url).isEmpty();
    if (!(packLink || reviewLink) || token.isEmpty()) {
        return linkRefusal(400, QStringLiteral("Only review links of Pellorin can be sent."));
    }
    bool allowed = false;
    try {
        allowed = gw.asCaller(caller, [&](PgConnection &c) {
            const PgResult r = c.exec(packLink ? "select app_private.can_share_client_report_pack($1)"
                                               : "select app_private.can_share_review_link($1)",
                                      {token.toUtf8()});
            return r.value(0, 0) == "t";
        });
    } catch (const PgError &) {
        allowed = false;
    }
    if (!allowed) {
        return linkRefusal(403, QStringLiteral("You cannot share review links of this project."));
    }
    if (packLink) {
        writeOutboxMail(gw, email, QStringLiteral("Your progress reports from Pellorin"),
                        QStringLiteral("Reports have been shared with you on Pellorin.\n\nOpen the reports:\n%1\n")
                            .arg(url.toString(QUrl::FullyEncoded)));
    } else {
        writeOutboxMail(gw, email, QStringLiteral("A review from Pellorin is waiting for you"),
                        QStringLiteral("You have been asked to review items on Pellorin.\n\nOpen the review:\n%1\n")
                            .arg(url.toString(QUrl::FullyEncoded)));
    }
    return FunctionReply{200, QJsonObject{{QStringLiteral("ok"), true}}};
}

} // namespace

} // namespace localbase

LOCALBASE_FUNCTION("send-action-review-link", [](localbase::FunctionCall &call) {
    return localbase::sendActionReviewLink(call.gateway, call.caller, call.body.toObject());
});
