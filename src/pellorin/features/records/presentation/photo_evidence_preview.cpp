#include "features/records/presentation/photo_evidence_preview.h"

#include "features/records/domain/inline_images.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_result.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/markup/markup_engine.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace pellorin {

namespace {

constexpr QSize evidenceTile(108, 74);
constexpr QRgb brokenTileFill = 0xFFEFF3FA;

// The picture fitted on white and scaled about the centre by the wheel.
class ZoomedPicture : public QWidget {
public:
    static constexpr qreal minimumZoom = 0.7;
    static constexpr qreal maximumZoom = 4.0;

    explicit ZoomedPicture(QImage image) : m_image(std::move(image)) {
        setObjectName(QStringLiteral("action-image-preview-picture"));
        setMinimumSize(200, 160);
    }
    qreal zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF fitted = markup::fittedImageRect(m_image.size(), size());
        const QPointF centre = rect().center();
        const QRectF zoomed(centre + (fitted.topLeft() - centre) * m_zoom, fitted.size() * m_zoom);
        painter.drawImage(zoomed, m_image);
    }
    void wheelEvent(QWheelEvent *event) override {
        const qreal step = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        m_zoom = std::clamp(m_zoom * step, minimumZoom, maximumZoom);
        update();
        event->accept();
    }

private:
    QImage m_image;
    qreal m_zoom = 1.0;
};

QToolButton *roundBadge(const QString &symbol, const QString &tooltip, QWidget *parent) {
    auto *badge = new QToolButton(parent);
    badge->setIcon(materialIcon(symbol, Qt::white, 14));
    badge->setToolTip(tooltip);
    badge->setFixedSize(22, 22);
    badge->setAutoRaise(true);
    badge->setStyleSheet(QString());
    badge->setProperty("badge", QStringLiteral("round"));
    return badge;
}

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
    flow->setContentsMargins(0, 0, 0, 0);
    for (int index = 0; index < m_photos.size(); ++index) {
        auto *tile = new QToolButton;
        tile->setObjectName(QStringLiteral("evidence-thumbnail"));
        tile->setFixedSize(evidenceTile);
        tile->setIconSize(evidenceTile);
        tile->setAutoRaise(true);
        const std::optional<QByteArray> bytes = records::inlineImageBytes(m_photos[index]);
        const QImage image = bytes ? QImage::fromData(*bytes) : QImage();
        if (image.isNull()) {
            QPixmap broken(evidenceTile);
            broken.fill(QColor::fromRgba(brokenTileFill));
            QPainter painter(&broken);
            const QPixmap icon = materialPixmap(u"broken_image", QColor(0xFF667085), 28);
            painter.drawPixmap((evidenceTile.width() - icon.width()) / 2, (evidenceTile.height() - icon.height()) / 2,
                               icon);
            painter.end();
            tile->setIcon(broken);
        } else {
            tile->setIcon(coverTile(image, evidenceTile));
        }
        connect(tile, &QToolButton::clicked, this, [this, index] { preview(index); });
        auto *expand = new QLabel(tile);
        expand->setPixmap(materialPixmap(u"open_in_full", Qt::white, 14));
        expand->move(4, 4);
        QToolButton *pen = roundBadge(QStringLiteral("edit"), QStringLiteral("Mark up"), tile);
        pen->setObjectName(QStringLiteral("evidence-markup"));
        pen->move(4, evidenceTile.height() - 26);
        pen->setEnabled(bool(m_actions.markUp));
        connect(pen, &QToolButton::clicked, this, [this, index] { markUp(index); });
        QToolButton *close = roundBadge(QStringLiteral("close"), QStringLiteral("Remove"), tile);
        close->setObjectName(QStringLiteral("evidence-remove"));
        close->move(evidenceTile.width() - 26, 4);
        connect(close, &QToolButton::clicked, this, [this, index] { remove(index); });
        flow->addWidget(tile);
    }
}

void PhotoEvidencePreview::preview(int index) {
    if (const std::optional<QByteArray> bytes = records::safeInlineImageBytes(m_photos.value(index))) {
        showActionImagePreview(this, *bytes, QStringLiteral("Evidence"));
    }
}

QCoro::Task<> PhotoEvidencePreview::markUp(int index) {
    if (!m_actions.markUp || index < 0 || index >= m_photos.size()) {
        co_return;
    }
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

QCoro::Task<> showActionImagePreview(QWidget *context, QByteArray bytes, QString title) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        co_return;
    }
    QPointer<QDialog> dialog = new QDialog(context);
    dialog->setObjectName(QStringLiteral("action-image-preview"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    auto *column = new QVBoxLayout(dialog);
    auto *header = new QHBoxLayout;
    QLabel *heading = headingLabel(title);
    header->addWidget(heading, 1);
    QToolButton *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(new ZoomedPicture(image), 1);
    const QWidget *window = context ? context->window() : nullptr;
    dialog->resize(window ? std::min(980, window->width() - 56) : 980,
                   window ? std::min(760, window->height() - 56) : 760);
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
}

} // namespace pellorin
