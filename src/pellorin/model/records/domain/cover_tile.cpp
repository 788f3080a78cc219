#include "model/records/domain/cover_tile.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace pellorin::records {

namespace {

// Reads the picture upright, scaled while it is read so that it reaches `target` in the given mode
// (never up); the upright stored size goes to `fullSize` when given.
QImage readScaled(const QByteArray &bytes, QSize target, Qt::AspectRatioMode mode, QSize *fullSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    QSize source = reader.size();
    if (source.isValid() && !source.isEmpty()) {
        if (turned) {
            source.transpose();
        }
        if (fullSize) {
            *fullSize = source;
        }
        const QSize wanted = source.scaled(target, mode);
        if (wanted.width() < source.width()) {
            QSize scaled = wanted;
            if (turned) {
                scaled.transpose();
            }
            reader.setScaledSize(scaled);
        }
    }
    return reader.read();
}

} // namespace

QImage decodeFittingInside(const QByteArray &bytes, QSize bounds, QSize *fullSize) {
    if (bytes.isEmpty() || bounds.isEmpty()) {
        return {};
    }
    return readScaled(bytes, bounds, Qt::KeepAspectRatio, fullSize);
}

QSize uprightImageSize(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    if (!size.isValid() || size.isEmpty()) {
        return {};
    }
    if (reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) {
        size.transpose();
    }
    return size;
}

QImage decodeForDrawingAt(const QByteArray &bytes, QSize size) {
    if (bytes.isEmpty() || size.isEmpty()) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
    QSize stored = reader.size();
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize upright = turned ? stored.transposed() : stored;
        // Halve while the result still covers `size`: a JPEG reader makes such halvings while it
        // decodes, at a fraction of the cost of a full decode, and the painter does the rest.
        int factor = 1;
        while (factor < 8 && upright.width() / (factor * 2) >= size.width() &&
               upright.height() / (factor * 2) >= size.height()) {
            factor *= 2;
        }
        if (factor > 1) {
            reader.setScaledSize(stored / factor);
        }
    }
    return reader.read();
}

QImage decodeCoverTile(const QByteArray &bytes, QSize tile) {
    if (bytes.isEmpty() || tile.isEmpty()) {
        return {};
    }
    // Cover the tile: scale so both sides reach it, never up.
    QImage image = readScaled(bytes, tile, Qt::KeepAspectRatioByExpanding, nullptr);
    if (image.isNull()) {
        return {};
    }
    const QSize covering = image.size().scaled(tile, Qt::KeepAspectRatioByExpanding);
    if (covering.width() < image.width()) {
        image = image.scaled(covering, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    const int x = std::max(0, (image.width() - tile.width()) / 2);
    const int y = std::max(0, (image.height() - tile.height()) / 2);
    return image.copy(x, y, std::min(tile.width(), image.width()), std::min(tile.height(), image.height()));
}

} // namespace pellorin::records
