#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pellorin {

// Lower-case hex SHA-256 of the bytes (of the UTF-8 text for the QString form).
QString sha256Hex(const QByteArray &bytes);
QString sha256Hex(const QString &text);

// Standard base64 with padding.
QString toBase64(const QByteArray &bytes);
// Strict: none for characters outside the alphabet or a wrong length.
std::optional<QByteArray> fromBase64(const QString &text);

enum class Base64Padding { Keep, Omit };
// URL-safe base64 ("-" and "_"); padded unless told otherwise (tokens usually omit it).
QString toBase64Url(const QByteArray &bytes, Base64Padding padding = Base64Padding::Keep);
// Accepts the text with or without padding; none when it is not base64url.
std::optional<QByteArray> fromBase64Url(const QString &text);

} // namespace pellorin
