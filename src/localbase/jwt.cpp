/*
 * Signs and checks HMAC-SHA256 tokens made of three base64url parts joined by dots. Signing
 * computes the MAC over the encoded header and payload; verification decodes the parts strictly,
 * computes the same MAC over the text as received, and looks at the expiry only once the signature
 * matches. Claims are filled only for a Valid or Expired result, so a caller has to test the
 * status before using them.
 */
#include "jwt.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <optional>

namespace localbase {

namespace {
constexpr auto b64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray mac(const QByteArray &data, const QByteArray &secret) {
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256);
}

// Constant time, so a forger learns nothing from how long a comparison took.
bool sameBytes(const QByteArray &a, const QByteArray &b) {
    if (a.size() != b.size()) {
        return false;
    }
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

// Strict base64url without padding: only the alphabet's characters, and a length and final
// character that exactly one byte string encodes to. Anything else is no token of ours.
std::optional<QByteArray> decodeStrict(const QByteArray &text) {
    // Four characters carry three bytes, so one left-over character holds just 6 bits and can't
    // end a byte.
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    for (const char ch : text) {
        const bool ok =
            (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
        if (!ok) {
            return std::nullopt;
        }
    }
    auto result = QByteArray::fromBase64Encoding(text, b64 | QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again catches stray bits in the last character: QR holds the same byte as QQ but
    // comes back as QQ, so it is refused.
    if (!result || result.decoded.toBase64(b64) != text) {
        return std::nullopt;
    }
    return result.decoded;
}
} // namespace

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

QByteArray signJwt(const QJsonObject &claims, const QByteArray &secret) {
    static const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(b64);
    QByteArray input = header + '.' + QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(b64);
    return input + '.' + mac(input, secret).toBase64(b64);
}

JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret) {
    JwtCheck out;
    const auto parts = token.split('.');
    if (parts.size() != 3) {
        return out;
    }
    const auto headerBytes = decodeStrict(parts[0]);
    const auto payloadBytes = decodeStrict(parts[1]);
    const auto signature = decodeStrict(parts[2]);
    if (!headerBytes || !payloadBytes || !signature) {
        return out;
    }
    const auto header = QJsonDocument::fromJson(*headerBytes).object();
    // Broken JSON or a missing alg gives an empty string here and ends as Malformed.
    if (header.value("alg").toString() != "HS256") {
        return out;
    }
    const auto payload = QJsonDocument::fromJson(*payloadBytes);
    if (!payload.isObject()) {
        return out;
    }
    const QByteArray expected = mac(parts[0] + '.' + parts[1], secret);
    if (!sameBytes(expected, *signature)) {
        out.status = JwtStatus::BadSignature;
        return out;
    }
    out.claims = payload.object();
    const auto exp = out.claims.value("exp");
    // A token without exp never expires; one whose exp equals the current second already has, and
    // a non-numeric exp reads as 0.
    if (!exp.isUndefined() && qint64(exp.toDouble()) <= nowSeconds()) {
        out.status = JwtStatus::Expired;
        return out;
    }
    out.status = JwtStatus::Valid;
    return out;
}

} // namespace localbase
