/*
 * Serves cover tiles and whole fitted pictures from one shared memo, decoding on a miss. A request
 * builds its key, looks it up, and otherwise decodes the source bytes and stores the result; the
 * cached variants stop after the lookup. Both kinds count against the same byte limit.
 */
#include "model/records/domain/photo_thumbnails.h"

#include "model/records/domain/bounded_memo.h"
#include "model/records/domain/cover_tile.h"
#include "model/records/domain/site_values.h"

#include <QCryptographicHash>

#include <algorithm>

namespace pellorin::site {

namespace {

BoundedMemo<QString, QImage> &thumbnailMemo() {
    static BoundedMemo<QString, QImage> memo(photoThumbnailCacheBytes);
    return memo;
}

// The value's own text is too long to keep as a key: its SHA-256 with its length and the size.
QString thumbnailKey(const QString &photo, QSize tile, QLatin1StringView mode = QLatin1StringView("cover")) {
    // The whole text is hashed on each call, even for a hit. A 160 x 120 tile gets a key ending in
    // "/160x120/cover".
    const QByteArray digest = QCryptographicHash::hash(photo.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest) + QLatin1Char('/') + QString::number(photo.size()) + QLatin1Char('/') +
           QString::number(tile.width()) + QLatin1Char('x') + QString::number(tile.height()) + QLatin1Char('/') + mode;
}

QImage decodeAtTileSize(const QString &photo, QSize tile) {
    const std::optional<QByteArray> bytes = bytesFromImageSource(photo);
    return bytes ? records::decodeCoverTile(*bytes, tile) : QImage();
}

} // namespace

QImage photoThumbnail(const QString &photo, QSize tile) {
    const QString key = thumbnailKey(photo, tile);
    // A remembered failure is a hit too: the optional is filled, but its image is null.
    if (std::optional<QImage> found = thumbnailMemo().find(key)) {
        return *found;
    }
    QImage image = decodeAtTileSize(photo, tile);
    // A null image has no bytes, so it is charged 64 to make remembered failures count against the
    // limit.
    thumbnailMemo().insert(key, image, std::max<qint64>(64, image.sizeInBytes()));
    return image;
}

QImage cachedPhotoThumbnail(const QString &photo, QSize tile) {
    // A miss and a remembered failure look the same to the caller.
    return thumbnailMemo().find(thumbnailKey(photo, tile)).value_or(QImage());
}

QImage photoPicture(const QString &photo, QSize bounds) {
    // The "fit" mode keeps this picture apart from a cropped tile of the same size.
    const QString key = thumbnailKey(photo, bounds, QLatin1StringView("fit"));
    if (std::optional<QImage> found = thumbnailMemo().find(key)) {
        return *found;
    }
    const std::optional<QByteArray> bytes = bytesFromImageSource(photo);
    QImage image = bytes ? records::decodeFittingInside(*bytes, bounds) : QImage();
    thumbnailMemo().insert(key, image, std::max<qint64>(64, image.sizeInBytes()));
    return image;
}

QImage cachedPhotoPicture(const QString &photo, QSize bounds) {
    return thumbnailMemo().find(thumbnailKey(photo, bounds, QLatin1StringView("fit"))).value_or(QImage());
}

namespace detail {
void clearPhotoThumbnails() { thumbnailMemo().clear(); }
qsizetype photoThumbnailCount() { return thumbnailMemo().size(); }
} // namespace detail

} // namespace pellorin::site
