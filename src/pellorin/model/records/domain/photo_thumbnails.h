#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace pellorin::site {

// The photo log's tiles: a photo value decoded straight at tile size (the decoder scales while it
// reads, so a 1024-pixel JPEG never becomes a full bitmap), upright, cropped to cover the tile.
// Results are kept in one bounded memory cache keyed by the value's text and the size; a value that
// does not decode gives a null image (and is remembered as such).

inline constexpr qint64 photoThumbnailCacheBytes = 48LL * 1024 * 1024;

QImage photoThumbnail(const QString &photo, QSize tile);
// Only what the cache holds (null when it does not hold it): for painting without decoding.
QImage cachedPhotoThumbnail(const QString &photo, QSize tile);

// The same cache for a whole picture that fits inside `bounds` (a sketch shown uncropped).
QImage photoPicture(const QString &photo, QSize bounds);
QImage cachedPhotoPicture(const QString &photo, QSize bounds);

namespace detail {
void clearPhotoThumbnails();
qsizetype photoThumbnailCount();
} // namespace detail

} // namespace pellorin::site
