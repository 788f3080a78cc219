/*
 * Shrinks in two stages: the reader scales while decoding when it knows the size up front, and a
 * second pass handles whatever is still too large before the middle is cut out.
 */
#include "features/records/domain/cover_tile.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace pellorin::records {

QImage decodeCoverTile(const QByteArray &bytes, QSize tile) {
    if (bytes.isEmpty() || tile.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    QSize source = reader.size();
    if (source.isValid() && !source.isEmpty()) {
        if (turned) {
            // The reader reports and scales the stored, unturned picture. For a 100x100 tile, a
            // stored 4000x3000 photo counts as 3000x4000, covers at 100x133 and is requested as
            // 133x100.
            source.transpose();
        }
        // Cover the tile: scale so both sides reach it, never up.
        const QSize covering = source.scaled(tile, Qt::KeepAspectRatioByExpanding);
        if (covering.width() < source.width()) {
            QSize scaled = covering;
            if (turned) {
                scaled.transpose();
            }
            reader.setScaledSize(scaled);
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return {};
    }
    const QSize covering = image.size().scaled(tile, Qt::KeepAspectRatioByExpanding);
    if (covering.width() < image.width()) {
        image = image.scaled(covering, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    // A picture narrower or lower than the tile keeps that side whole, so the result can be
    // smaller than the tile.
    const int x = std::max(0, (image.width() - tile.width()) / 2);
    const int y = std::max(0, (image.height() - tile.height()) / 2);
    return image.copy(x, y, std::min(tile.width(), image.width()), std::min(tile.height(), image.height()));
}

} // namespace pellorin::records
