/*
 * Turns picked image bytes into a logo within a byte and a pixel limit. The image is decoded and
 * turned upright, and the original bytes are returned if they already qualify. Otherwise it is
 * scaled down and encoded again and again, with lower quality or smaller size, until a result
 * fits.
 */
#include "features/settings/domain/logo_encoding.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace pellorin::settings {

namespace {

// An alpha channel alone does not count: the pixels are searched for one that is not fully opaque,
// so an opaque PNG can still become a JPEG.
bool hasTransparency(const QImage &image) {
    if (!image.hasAlphaChannel()) {
        return false;
    }
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) < 255) {
                return true;
            }
        }
    }
    return false;
}

// A negative quality leaves the writer's default. Failure gives an empty array, which callers must
// check because it would pass any size limit.
QByteArray encode(const QImage &image, const char *format, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (quality >= 0) {
        writer.setQuality(quality);
    }
    if (!writer.write(image)) {
        return {};
    }
    return bytes;
}

// Never enlarges. With side 1024, an image of 2000 by 500 becomes 1024 by 256.
QImage fitInside(const QImage &image, int side) {
    if (std::max(image.width(), image.height()) <= side) {
        return image;
    }
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

std::optional<QByteArray> encodeLogoForStorage(const QByteArray &raw, qint64 maxBytes, int maxSide) {
    QByteArray source = raw;
    QBuffer buffer(&source);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format().toLower();
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) {
        return std::nullopt;
    }
    // Already a small PNG or JPEG that needs no turning: keep the user's own file untouched.
    const bool storedFormat = format == "png" || format == "jpeg" || format == "jpg";
    // A file that carries a turn is encoded anew, so that the turn ends up in the pixels
    // themselves.
    if (storedFormat && raw.size() <= maxBytes && std::max(image.width(), image.height()) <= maxSide &&
        reader.transformation() == QImageIOHandler::TransformationNone) {
        return raw;
    }

    const bool transparent = hasTransparency(image);
    image = fitInside(image, maxSide);
    if (!transparent) {
        image = image.convertToFormat(QImage::Format_RGB32); // every pixel is opaque
    }
    // Lower the quality first (JPEG), then the size, until the bytes fit.
    for (int side = std::max(image.width(), image.height()); side >= 1;) {
        // Scaled from the same image each time, not from the previous candidate, so losses do not
        // add up.
        const QImage candidate = fitInside(image, side);
        if (transparent) {
            QByteArray png = encode(candidate, "png", -1);
            if (!png.isEmpty() && png.size() <= maxBytes) {
                return png;
            }
        } else {
            for (int quality = 90; quality >= 40; quality -= 10) {
                QByteArray jpeg = encode(candidate, "jpeg", quality);
                if (!jpeg.isEmpty() && jpeg.size() <= maxBytes) {
                    return jpeg;
                }
            }
        }
        // Sides run 1024, 768, 576 and so on; at 1 the division gives 0, which ends the loop.
        const int next = side * 3 / 4;
        if (next == side) {
            break;
        }
        side = next;
    }
    // Reached when no size fits, for instance with a limit of 0 bytes.
    return std::nullopt;
}

} // namespace pellorin::settings
