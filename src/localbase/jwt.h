#pragma once
// HS256 tokens: signing and verification with the instance's secret.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace localbase {

enum class JwtStatus { Valid, Malformed, BadSignature, Expired };

struct JwtCheck {
    JwtStatus status = JwtStatus::Malformed;
    QJsonObject claims;
};

QByteArray signJwt(const QJsonObject &claims, const QByteArray &secret);
JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret);
qint64 nowSeconds();

} // namespace localbase
