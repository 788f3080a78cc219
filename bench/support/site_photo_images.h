#pragma once

// Photos as the site app stores them, for benchmarks that decode them.

#include <QBuffer>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QString>

namespace pellorin::bench {

// A photo with detail everywhere (gradients and many shapes), so the JPEG is of a realistic size.
inline QImage sitePhoto(int seed, QSize size = QSize(1024, 768)) {
    QImage photo(size, QImage::Format_RGB32);
    QPainter painter(&photo);
    QLinearGradient shade(0, 0, size.width(), size.height());
    shade.setColorAt(0, QColor::fromHsv(seed * 37 % 360, 90, 200));
    shade.setColorAt(1, QColor(0xFF3B4A52));
    painter.fillRect(photo.rect(), shade);
    QRandomGenerator random(seed);
    for (int index = 0; index < 400; ++index) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(random.bounded(size.width()), random.bounded(size.height()), 6 + random.bounded(60),
                                   6 + random.bounded(60)));
    }
    return photo;
}

inline QString jpegDataUrl(const QImage &image, int quality) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace pellorin::bench
