/*
 * Picks the thread lane of a request from the role its token claims, taken from the Bearer header
 * or else from the apikey header.
 */
#include "answer_lane.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace localbase {

AnswerLane answerLane(const HttpRequest &req) {
    QByteArray token = req.header("authorization");
    // The prefix is 7 characters long, so the size check must come before first(7).
    if (token.size() > 7 && token.first(7).toLower() == "bearer ") {
        token = token.mid(7).trimmed();
    } else {
        token = req.header("apikey");
    }
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3) {
        return AnswerLane::Anonymous;
    }
    const auto claims =
        QByteArray::fromBase64Encoding(parts[1], QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    if (!claims) {
        return AnswerLane::Anonymous;
    }
    // Claims that are not a JSON object give an empty role and so the anonymous lane.
    const QString role = QJsonDocument::fromJson(*claims).object().value(QLatin1StringView("role")).toString();
    return role.isEmpty() || role == QLatin1StringView("anon") ? AnswerLane::Anonymous : AnswerLane::Shared;
}

} // namespace localbase
