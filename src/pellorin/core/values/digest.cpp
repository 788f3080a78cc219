/*
 * Hashes bytes with SHA-256 and converts between bytes and base64 text, and the decoders return
 * none instead of a partial result.
 */
#include "core/values/digest.h"

#include <QCryptographicHash>

namespace pellorin {

QString sha256Hex(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString sha256Hex(const QString &text) { return sha256Hex(text.toUtf8()); }

QString toBase64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

std::optional<QByteArray> fromBase64(const QString &text) {
    const auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Qt's abort option still accepts text whose padding was left off, so the length is tested as
    // well: "QQ==" decodes, "QQ" gives none.
    if (!result || text.size() % 4 != 0) {
        return std::nullopt;
    }
    return *result;
}

QString toBase64Url(const QByteArray &bytes, Base64Padding padding) {
    QByteArray::Base64Options options = QByteArray::Base64UrlEncoding;
    if (padding == Base64Padding::Omit) {
        options |= QByteArray::OmitTrailingEquals;
    }
    return QString::fromLatin1(bytes.toBase64(options));
}

std::optional<QByteArray> fromBase64Url(const QString &text) {
    QByteArray data = text.toLatin1();
    // One character left over carries six bits, less than a byte, so no padding could complete it.
    if (data.size() % 4 == 1) {
        return std::nullopt;
    }
    // Restores omitted padding: "QQ" becomes "QQ==", "QUI" becomes "QUI=".
    while (data.size() % 4 != 0) {
        data.append('=');
    }
    const auto result =
        QByteArray::fromBase64Encoding(data, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) {
        return std::nullopt;
    }
    return *result;
}

} // namespace pellorin
