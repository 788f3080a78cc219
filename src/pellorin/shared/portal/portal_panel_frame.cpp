#include "shared/portal/portal_panel_frame.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <cmath>
#include <vector>

namespace pellorin {

namespace {

constexpr int kFaceRadius = 14;

// The pieces' sides: each corner piece holds the whole of a corner's curves (the face's and the
// widest ring's reach 24 in from a side, 30 up from the bottom), so what lies between two corner
// pieces is straight and the same all along. Edge tiles are kTile long.
constexpr int kPieceLeft = 32;
constexpr int kPieceRight = 32;
constexpr int kPieceTop = 32;
constexpr int kPieceBottom = 40;
constexpr int kTile = 64;
constexpr int kSampleWidth = kPieceLeft + kTile + kPieceRight;
constexpr int kSampleHeight = kPieceTop + kTile + kPieceBottom;
// Looks kept at once: the light and dark panels at a scale or two.
constexpr std::size_t kKeptSamples = 8;

// A panel of the sample's size painted in one pass, from which the pieces are cut.
const QImage &ppfSample(const PortalPanelLook &look, qreal scale) {
    struct Kept {
        PortalPanelLook look;
        qreal scale;
        QImage image;
    };
    static std::vector<Kept> kept;
    for (const Kept &entry : kept) {
        if (entry.look == look && entry.scale == scale) {
            return entry.image;
        }
    }
    if (kept.size() == kKeptSamples) {
        kept.erase(kept.begin());
    }
    const int side = int(scale);
    QImage image(kSampleWidth * side, kSampleHeight * side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintPortalPanelFrame(painter, QRect(0, 0, kSampleWidth, kSampleHeight), look);
    }
    kept.push_back(Kept{look, scale, std::move(image)});
    return kept.back().image;
}

} // namespace

void paintPortalPanelFrame(QPainter &painter, const QRect &bounds, const PortalPanelLook &look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(bounds).adjusted(kPortalPanelShadowSide - 0.5, 0.5, -kPortalPanelShadowSide + 0.5,
                                                 -kPortalPanelShadowBottom + 0.5);
    // A soft shadow offset 6 downwards, drawn as fading rings. An opaque face covers the rings'
    // middle, so only the band around it is filled: a tall panel would otherwise blend every ring
    // over its whole face. The cross kept out lies wholly inside the rounded face.
    painter.save();
    if (look.face.alpha() == 255) {
        const QRect inner = panel.toRect();
        QRegion band(bounds);
        band -= QRect(inner.left() + 2, inner.top() + 15, inner.width() - 4, inner.height() - 30);
        band -= QRect(inner.left() + 15, inner.top() + 2, inner.width() - 30, inner.height() - 4);
        painter.setClipRegion(band, Qt::IntersectClip);
    }
    const int rings = look.blur / 2;
    for (int i = rings; i >= 1; --i) {
        QColor ring = look.shadow;
        ring.setAlphaF(look.shadow.alphaF() * (1.0 - double(i) / (rings + 1)) / 2.5);
        QPainterPath path;
        const double spread = i * 0.7;
        path.addRoundedRect(panel.translated(0, 6).adjusted(-spread, -spread, spread, spread), kFaceRadius + spread,
                            kFaceRadius + spread);
        painter.fillPath(path, ring);
    }
    painter.restore();
    QPainterPath face;
    face.addRoundedRect(panel, kFaceRadius, kFaceRadius);
    painter.fillPath(face, look.face);
    painter.setPen(QPen(look.border, 1));
    painter.drawPath(face);
    painter.restore();
}

void paintPortalPanelFrameFromPieces(QPainter &painter, const QRect &bounds, const PortalPanelLook &look,
                                     const QRect &exposed, qreal scale) {
    if (bounds.width() < kPieceLeft + kPieceRight || bounds.height() < kPieceTop + kPieceBottom ||
        look.face.alpha() != 255 || scale < 1 || scale != std::round(scale)) {
        paintPortalPanelFrame(painter, bounds, look);
        return;
    }
    const QRect area = exposed.intersected(bounds);
    if (area.isEmpty()) {
        return;
    }
    const QImage &sample = ppfSample(look, scale);
    const int side = int(scale);
    // Copies the sample's piece `from` (in the sample's own units) to `to` in the panel.
    const auto piece = [&](const QRect &from, const QPoint &to) {
        const QRect target(bounds.topLeft() + to, from.size());
        if (target.intersects(area)) {
            painter.drawImage(QPointF(target.topLeft()), sample,
                              QRectF(from.x() * side, from.y() * side, from.width() * side, from.height() * side));
        }
    };
    const int right = bounds.width() - kPieceRight;
    const int bottom = bounds.height() - kPieceBottom;
    const int sampleRight = kSampleWidth - kPieceRight;
    const int sampleBottom = kSampleHeight - kPieceBottom;

    // Only the tiles the exposed area reaches.
    const int firstColumn = kPieceLeft + std::max(0, (area.left() - bounds.left() - kPieceLeft) / kTile * kTile);
    for (int x = firstColumn; x < right && bounds.left() + x <= area.right(); x += kTile) {
        const int length = std::min(kTile, right - x);
        piece(QRect(kPieceLeft, 0, length, kPieceTop), QPoint(x, 0));
        piece(QRect(kPieceLeft, sampleBottom, length, kPieceBottom), QPoint(x, bottom));
    }
    const int firstRow = kPieceTop + std::max(0, (area.top() - bounds.top() - kPieceTop) / kTile * kTile);
    for (int y = firstRow; y < bottom && bounds.top() + y <= area.bottom(); y += kTile) {
        const int length = std::min(kTile, bottom - y);
        piece(QRect(0, kPieceTop, kPieceLeft, length), QPoint(0, y));
        piece(QRect(sampleRight, kPieceTop, kPieceRight, length), QPoint(right, y));
    }
    piece(QRect(0, 0, kPieceLeft, kPieceTop), QPoint(0, 0));
    piece(QRect(sampleRight, 0, kPieceRight, kPieceTop), QPoint(right, 0));
    piece(QRect(0, sampleBottom, kPieceLeft, kPieceBottom), QPoint(0, bottom));
    piece(QRect(sampleRight, sampleBottom, kPieceRight, kPieceBottom), QPoint(right, bottom));

    const QRect middle(bounds.left() + kPieceLeft, bounds.top() + kPieceTop, right - kPieceLeft, bottom - kPieceTop);
    painter.fillRect(middle.intersected(area), look.face);
}

} // namespace pellorin
