#pragma once

#include <QByteArray>

#include <optional>

namespace pellorin::settings {

// Limits of a company logo: it is kept in the backend and in every member's settings, and drawn
// in document headers, so it stays small.
inline constexpr qint64 maxLogoBytes = 1024 * 1024;
inline constexpr int maxLogoSide = 1024;

// The picked logo made fit for storing: at most `maxBytes` long with its longer side at most
// `maxSide` pixels (scaled down keeping its aspect ratio). An image with transparency stays PNG,
// any other becomes JPEG at the highest quality that fits. A PNG or JPEG already within the limits
// is kept as it is. None when the bytes cannot be decoded as an image.
std::optional<QByteArray> encodeLogoForStorage(const QByteArray &raw, qint64 maxBytes = maxLogoBytes,
                                               int maxSide = maxLogoSide);

} // namespace pellorin::settings
