/*
 * Makes small, centrally cropped pictures of photos held as text and keeps them in one memo shared
 * by the whole process. A request looks in the memo first and decodes only on a miss, while a
 * second entry point only looks and never decodes. Both build the same key from photo and tile
 * size, so one photo has a separate entry for each size.
 */
#include "features/site/domain/photo_thumbnails.h"

#include "features/records/domain/bounded_memo.h"
#include "features/site/domain/site_values.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

#include <algorithm>

namespace pellorin::site {

namespace {

BoundedMemo<QString, QImage> &thumbnailMemo() {
    static BoundedMemo<QString, QImage> memo(photoThumbnailCacheBytes);
    return memo;
}

// The value's own text is too long to keep as a key: its SHA-256 with its length and the size.
QString thumbnailKey(const QString &photo, QSize tile) {
    const QByteArray digest = QCryptographicHash::hash(photo.toUtf8(), QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest) + QLatin1Char('/') + QString::number(photo.size()) + QLatin1Char('/') +
           QString::number(tile.width()) + QLatin1Char('x') + QString::number(tile.height());
}

QImage decodeAtTileSize(const QString &photo, QSize tile) {
    const std::optional<QByteArray> bytes = bytesFromImageSource(photo);
    // An empty tile is refused here, before any decoding.
    if (!bytes || bytes->isEmpty() || tile.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize source = reader.size();
    if (source.isValid() && !source.isEmpty()) {
        // The reader reports the size as stored, before the automatic turn. This bit is set for
        // every quarter turn, mirrored or not, so the sides are swapped to compare with the tile
        // as seen.
        if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
            source.transpose();
        }
        // Cover the tile: scale so both sides reach it, never up.
        const QSize covering = source.scaled(tile, Qt::KeepAspectRatioByExpanding);
        if (covering.width() < source.width()) {
            QSize scaled = covering;
            // The reader scales before it turns, so the size goes back to the stored orientation.
            if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
                scaled.transpose();
            }
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    // Still needed when the reader could not tell the size beforehand and decoded in full.
    const QSize covering = image.size().scaled(tile, Qt::KeepAspectRatioByExpanding);
    if (covering.width() < image.width()) {
        image = image.scaled(covering, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // Crops the middle: 4000x3000 for a 100x100 tile is scaled to 133x100 and cut from x = 16. A
    // picture smaller than the tile stays smaller.
    const int x = std::max(0, (image.width() - tile.width()) / 2);
    const int y = std::max(0, (image.height() - tile.height()) / 2);
    return image.copy(x, y, std::min(tile.width(), image.width()), std::min(tile.height(), image.height()));
}

} // namespace

QImage photoThumbnail(const QString &photo, QSize tile) {
    const QString key = thumbnailKey(photo, tile);
    if (std::optional<QImage> found = thumbnailMemo().find(key)) {
        return *found;
    }
    QImage image = decodeAtTileSize(photo, tile);
    // A failed decode is stored too, as a null image, so it need not be tried again. The minimum
    // of 64 gives such an entry a cost although it has no bytes.
    thumbnailMemo().insert(key, image, std::max<qint64>(64, image.sizeInBytes()));
    return image;
}

// A null image means either that nothing is stored for this size or that decoding failed earlier.
QImage cachedPhotoThumbnail(const QString &photo, QSize tile) {
    return thumbnailMemo().find(thumbnailKey(photo, tile)).value_or(QImage());
}

namespace detail {
void clearPhotoThumbnails() { thumbnailMemo().clear(); }
qsizetype photoThumbnailCount() { return thumbnailMemo().size(); }
} // namespace detail

} // namespace pellorin::site
