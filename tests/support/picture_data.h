#pragma once

// Pictures for tests that hand images around as the records keep them: encoded bytes, or an image data
// address ("data:image/png;base64,...").

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLatin1String>
#include <QSize>
#include <QString>

namespace pellorin::testing {

// A plain picture of one colour, encoded in `format` ("PNG", "JPEG", ...).
inline QByteArray pictureBytes(QSize size, QColor fill, const char *format = "PNG") {
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Any bytes as an image data address of the given subtype ("png", "jpeg").
inline QString imageDataUrl(const QByteArray &bytes, QLatin1String type = QLatin1String("png")) {
    return QStringLiteral("data:image/") + type + QStringLiteral(";base64,") + QString::fromLatin1(bytes.toBase64());
}

// A plain PNG picture as an image data address.
inline QString pictureDataUrl(int width, int height, QColor fill = Qt::gray) {
    return imageDataUrl(pictureBytes(QSize(width, height), fill));
}

} // namespace pellorin::testing
