/*
 * Draws a wrapping row of thumbnails from a list of encoded image strings and turns clicks on them
 * into callbacks. The constructor decodes every entry once, on the thread that builds the widget,
 * and ties each tile and its badges to the entry's index. preview(), markUp() and remove() look
 * the entry up again by that index, which stays good because m_photos is not edited after
 * construction. Removal and markup are only reported through the actions; the row itself keeps
 * showing the list it was made with.
 */
#include "features/project_records/presentation/photo_evidence_preview.h"
#include "shared/input/picture_preview.h"
#include <QCoreApplication>
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "core/theme/portal_palette.h"
#include "model/records/domain/inline_images.h"
#include "shared/kit/buttons.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/picture_button.h"
#include "shared/kit/text_labels.h"
#include "shared/markup/markup_engine.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

constexpr QSize evidenceTile(108, 74);
constexpr QRgb brokenTileFill = reviewpalette::brokenFill;

QToolButton *roundBadge(const QString &symbol, const QString &tooltip, QWidget *parent) {
    auto *badge = new QToolButton(parent);
    badge->setIcon(materialIcon(symbol, QColor::fromRgba(overlaypalette::onColour), 14));
    badge->setToolTip(tooltip);
    badge->setFixedSize(22, 22);
    badge->setAutoRaise(true);
    badge->setStyleSheet(QString());
    badge->setProperty("badge", QStringLiteral("round"));
    return badge;
}

// Scales until the picture covers both sides of the tile, centres it and lets the clip cut the
// overhang. A 400 x 300 picture becomes 108 x 81 on the 108 x 74 tile and is drawn at (0, -3.5),
// losing a strip at the top and bottom. The transparent fill keeps the corners outside the rounded
// clip see-through.
QPixmap coverTile(const QImage &image, QSize tile) {
    const QImage cover = image.scaled(tile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap pixmap(tile);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), tile), 8, 8);
    painter.setClipPath(clip);
    painter.drawImage(QPointF((tile.width() - cover.width()) / 2.0, (tile.height() - cover.height()) / 2.0), cover);
    return pixmap;
}

} // namespace

PhotoEvidencePreview::PhotoEvidencePreview(QStringList photos, Actions actions, QWidget *parent)
    : QWidget(parent), m_photos(std::move(photos)), m_actions(std::move(actions)) {
    setObjectName(QStringLiteral("photo-evidence-preview"));
    auto *flow = new FlowLayout(this, 10);
    flow->setContentsMargins(insets::flush);
    for (int index = 0; index < m_photos.size(); ++index) {
        const std::optional<QByteArray> bytes = records::inlineImageBytes(m_photos[index]);
        const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
        QPixmap picture;
        // An entry without image bytes and one whose bytes do not decode both arrive here as a
        // null image.
        if (image.isNull()) {
            picture = QPixmap(evidenceTile);
            picture.fill(QColor::fromRgba(brokenTileFill));
            QPainter painter(&picture);
            const QPixmap icon = materialPixmap(u"broken_image", QColor::fromRgba(reviewpalette::muted), 28);
            painter.drawPixmap((evidenceTile.width() - icon.width()) / 2, (evidenceTile.height() - icon.height()) / 2,
                               icon);
        } else {
            picture = coverTile(image, evidenceTile);
        }
        auto *tile = new PictureButton(picture, evidenceTile);
        tile->setObjectName(QStringLiteral("evidence-thumbnail"));
        connect(tile, &QAbstractButton::clicked, this, [this, index] { preview(index); });
        auto *expand = new QLabel(tile);
        expand->setPixmap(materialPixmap(u"open_in_full", QColor::fromRgba(overlaypalette::onColour), 14));
        expand->move(4, 4);
        QToolButton *pen = roundBadge(QStringLiteral("edit"), QStringLiteral("Mark up"), tile);
        pen->setObjectName(QStringLiteral("evidence-markup"));
        // The badges are 22 square, so starting 26 before the far edge leaves a margin of 4: here
        // y is 74 - 26 = 48 and the badge ends at 70.
        pen->move(4, evidenceTile.height() - 26);
        pen->setEnabled(bool(m_actions.markUp));
        connect(pen, &QToolButton::clicked, this,
                [this, index] { async::detach(markUp(index), QCoreApplication::instance(), lcRecords); });
        QToolButton *close = roundBadge(QStringLiteral("close"), QStringLiteral("Remove"), tile);
        close->setObjectName(QStringLiteral("evidence-remove"));
        close->move(evidenceTile.width() - 26, 4);
        connect(close, &QToolButton::clicked, this, [this, index] { remove(index); });
        flow->addWidget(tile);
    }
}

void PhotoEvidencePreview::preview(int index) {
    // value() gives an empty string for an index out of range, where operator[] would need a valid
    // one.
    if (const std::optional<QByteArray> bytes = records::safeInlineImageBytes(m_photos.value(index))) {
        async::detach(showActionImagePreview(this, *bytes, QStringLiteral("Evidence")), QCoreApplication::instance(),
                      lcRecords);
    }
}

QCoro::Task<> PhotoEvidencePreview::markUp(int index) {
    if (!m_actions.markUp || index < 0 || index >= m_photos.size()) {
        co_return;
    }
    // The widget may be destroyed while the markup dialog is open. The entry and the callback are
    // therefore copied before the wait, and self is tested before the answer is passed on. The
    // callback gets the old entry together with the new image, so its owner can tell which one to
    // replace.
    const QPointer<PhotoEvidencePreview> self(this);
    const QString entry = m_photos[index];
    const auto onMarkedUp = m_actions.onMarkedUp;
    const std::optional<QString> marked = co_await m_actions.markUp(this, entry, QStringLiteral("Mark up evidence"));
    if (self && marked && !marked->isEmpty() && onMarkedUp) {
        onMarkedUp(entry, *marked);
    }
}

void PhotoEvidencePreview::remove(int index) {
    if (m_actions.onRemove && index >= 0 && index < m_photos.size()) {
        m_actions.onRemove(m_photos[index]);
    }
}

} // namespace pellorin::project_records
