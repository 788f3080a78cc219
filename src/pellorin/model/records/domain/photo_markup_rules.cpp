/*
 * Measures photos for the mark-up canvas and turns pictures into the JPEG text that gets stored.
 * Both storing paths end in markupJpegDataUrl: a flattened picture goes there directly, while
 * encoded bytes are first decoded by mobilePhotoDataUrl. The functions share no state, and a
 * picture that cannot be read gives a fallback value.
 */
#include "model/records/domain/photo_markup_rules.h"

#include "model/records/domain/site_values.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace pellorin::site {

double markupImageAspectRatio(const QString &imageSource) {
    const std::optional<QByteArray> bytes = bytesFromImageSource(imageSource);
    if (!bytes || bytes->isEmpty()) {
        return 1.6;
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // The reader can often tell the size without decoding the pixels; the full read is kept for
    // formats that report none.
    QSize size = reader.size();
    if (!size.isValid()) {
        size = reader.read().size();
    }
    if (!size.isValid() || size.height() == 0) {
        return 1.6;
    }
    return double(size.width()) / size.height();
}

double phoneMarkupCanvasHeight(double aspectRatio, double screenHeight) {
    const double wanted = aspectRatio < 0.82 ? 560 : aspectRatio < 1.15 ? 460 : 340;
    const double most = 0.64 * screenHeight;
    // On a short screen the floor drops to the ceiling, because std::clamp needs its bounds in
    // order: a height of 300 makes both 192.
    const double least = std::min(240.0, most);
    return std::clamp(wanted, least, most);
}

bool markupToolbarBeside(QSize screen, int bodyWidth) {
    return screen.width() > screen.height() && bodyWidth >= markupToolbarBesideMinimumWidth;
}

QString markupJpegDataUrl(const QImage &flattened) {
    if (flattened.isNull()) {
        return {};
    }
    QImage image = flattened;
    // Pictures are only ever shrunk: 4000 x 3000 becomes 1024 x 768.
    if (std::max(image.width(), image.height()) > markupStoredLongestSide) {
        image = image.width() >= image.height()
                    ? image.scaledToWidth(markupStoredLongestSide, Qt::SmoothTransformation)
                    : image.scaledToHeight(markupStoredLongestSide, Qt::SmoothTransformation);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(markupJpegQuality);
    // JPEG has no alpha channel, so the picture is made opaque before writing.
    if (!writer.write(image.convertToFormat(QImage::Format_RGB32))) {
        return {};
    }
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

QString mobilePhotoDataUrl(const QByteArray &encoded) {
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    const QString jpeg = image.isNull() ? QString() : markupJpegDataUrl(image);
    // An empty text means that either decoding or the JPEG writing failed.
    if (jpeg.isEmpty()) {
        return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(encoded.toBase64());
    }
    return jpeg;
}

} // namespace pellorin::site
