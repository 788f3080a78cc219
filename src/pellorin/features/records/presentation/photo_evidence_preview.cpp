/*
 * Shows evidence pictures as a wrapping row of thumbnails and opens them in a zoomable modal
 * dialog. The constructor decodes the entries and wires each tile's tap and its two badges, by
 * position in the list, to preview, markUp and remove. Both free functions open their dialog
 * through openPicturePreview with their own look; one waits for it to close, the other returns it
 * while it is open. Marking up and removing only call back to the owner: the entries and
 * thumbnails here stay as built, so a change shows once the owner builds a new widget.
 */
#include "features/records/presentation/photo_evidence_preview.h"
#include <QCoreApplication>
#include "features/records/data/records_logging.h"
#include "async/detach.h"

#include "core/theme/portal_palette.h"
#include "features/records/domain/inline_images.h"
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

namespace pellorin {

namespace {

constexpr QSize evidenceTile(108, 74);
constexpr QRgb brokenTileFill = reviewpalette::brokenFill;

// The picture fitted whole inside a margin, zoomed about the centre by the wheel within its limits
// and moved by dragging once it is larger than the view.
class ZoomedPicture : public QWidget {
public:
    // Zoom 1 means the picture fitted inside the margin, and m_zoom starts there, so the limits
    // have to enclose 1. The minimum must also be above 0, because the wheel handler divides by
    // the current zoom.
    ZoomedPicture(QImage image, qreal minimumZoom, qreal maximumZoom, int margin, QColor paper)
        : m_image(std::move(image)), m_minimumZoom(minimumZoom), m_maximumZoom(maximumZoom), m_margin(margin),
          m_paper(paper) {
        setMinimumSize(200, 160);
        setCursor(Qt::OpenHandCursor);
    }
    qreal zoom() const { return m_zoom; }

protected:
    // Fits the picture first, then scales the fitted rectangle about the centre and adds the drag
    // offset. In an 800 x 600 area with its centre at (400, 300), a fitted rectangle of 800 x 450
    // at (0, 75) becomes, at zoom 2, 1600 x 900 at (400 - 800, 300 - 450) = (-400, -150). The
    // margin counts only for the fitting: a zoomed or dragged picture is drawn over it.
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // A fully transparent paper is skipped, which leaves the dialog's own background showing.
        if (m_paper.alpha() > 0) {
            painter.fillRect(rect(), m_paper);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect inner = rect().marginsRemoved(QMargins(m_margin, m_margin, m_margin, m_margin));
        const QRectF fitted = markup::fittedImageRect(m_image.size(), inner.size()).translated(inner.topLeft());
        const QPointF centre = QRectF(inner).center();
        const QRectF zoomed(centre + (fitted.topLeft() - centre) * m_zoom + m_offset, fitted.size() * m_zoom);
        painter.drawImage(zoomed, m_image);
    }
    void wheelEvent(QWheelEvent *event) override {
        const qreal step = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        const qreal zoom = std::clamp(m_zoom * step, m_minimumZoom, m_maximumZoom);
        // Scaling the offset by the same ratio keeps the spot at the centre of the view in place:
        // an offset of 100 becomes 115 as the zoom goes from 1 to 1.15. This has to run before
        // m_zoom is overwritten. At a limit the ratio is 1 and nothing shifts.
        m_offset *= zoom / m_zoom;
        m_zoom = zoom;
        update();
        event->accept();
    }
    void mousePressEvent(QMouseEvent *event) override {
        m_dragFrom = event->position();
        setCursor(Qt::ClosedHandCursor);
    }
    void mouseMoveEvent(QMouseEvent *event) override {
        if (!m_dragFrom) {
            return;
        }
        m_offset += event->position() - *m_dragFrom;
        // The start point follows the pointer even while the clamp below holds the picture still,
        // so the picture moves again as soon as the drag turns back.
        m_dragFrom = event->position();
        // Keep part of the picture in view however far it is dragged.
        const qreal reachX = width() * std::max<qreal>(0.5, m_zoom / 2);
        const qreal reachY = height() * std::max<qreal>(0.5, m_zoom / 2);
        // For a view 800 wide the offset may reach 400 either way up to zoom 1, and 1600 at zoom
        // 4.
        m_offset = QPointF(std::clamp(m_offset.x(), -reachX, reachX), std::clamp(m_offset.y(), -reachY, reachY));
        update();
    }
    void mouseReleaseEvent(QMouseEvent *) override {
        m_dragFrom.reset();
        setCursor(Qt::OpenHandCursor);
    }

private:
    QImage m_image;
    qreal m_minimumZoom;
    qreal m_maximumZoom;
    int m_margin;
    QColor m_paper;
    qreal m_zoom = 1.0;
    // In view pixels from the centred position, at the current zoom.
    QPointF m_offset;
    // Holds a value only between a press and its release; without one, mouse moves are ignored.
    std::optional<QPointF> m_dragFrom;
};

// A picture preview over `context`'s window: the title, a close button (and a divider under them
// where the look asks for one) and the zoomable picture, at most `largest` and `edge` in from the
// window's edges.
struct PicturePreviewLook {
    // Both looks below are filled by position, so a field added or moved here has to be matched in
    // each of them.
    QString objectName;
    QSize largest;
    int edge;
    qreal minimumZoom;
    qreal maximumZoom;
    int margin;
    QColor paper;
    bool divider;
};

// Returns as soon as the dialog is on screen. The dialog deletes itself on closing, so a caller
// must not use the pointer after that. The image has to be a decoded one; both callers turn null
// images away first.
QDialog *openPicturePreview(QWidget *context, const QImage &image, const QString &title,
                            const PicturePreviewLook &look) {
    auto *dialog = new QDialog(context);
    dialog->setObjectName(look.objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    auto *header = new QHBoxLayout;
    header->addWidget(headingLabel(title), 1);
    QToolButton *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);
    if (look.divider) {
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        column->addWidget(divider);
    }
    auto *picture = new ZoomedPicture(image, look.minimumZoom, look.maximumZoom, look.margin, look.paper);
    picture->setObjectName(look.objectName + QStringLiteral("-picture"));
    column->addWidget(picture, 1);
    const QWidget *window = context ? context->window() : nullptr;
    // In a window 1000 x 900, a largest size of 980 x 760 with an edge of 28 gives min(980, 944) x
    // min(760, 844) = 944 x 760. Without a context the largest size is used as it is.
    dialog->resize(window ? std::min(look.largest.width(), window->width() - 2 * look.edge) : look.largest.width(),
                   window ? std::min(look.largest.height(), window->height() - 2 * look.edge) : look.largest.height());
    dialog->open();
    return dialog;
}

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

// Scales until the tile is covered, then centres the surplus outside it: a 400 x 300 image becomes
// 108 x 81 for a 108 x 74 tile and is drawn from y = -3.5.
QPixmap coverTile(const QImage &image, QSize tile) {
    const QImage cover = image.scaled(tile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    QPixmap pixmap(tile);
    // A new pixmap has undefined contents, and the corners outside the rounded clip are not
    // painted later.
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
        // An entry that does not decode still gets a full tile with its badges, so it can be
        // removed like the others.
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
        // Qt hands a click the label does not use to its parent, so a tap on this icon still
        // counts as a tap on the tile.
        auto *expand = new QLabel(tile);
        expand->setPixmap(materialPixmap(u"open_in_full", QColor::fromRgba(overlaypalette::onColour), 14));
        expand->move(4, 4);
        QToolButton *pen = roundBadge(QStringLiteral("edit"), QStringLiteral("Mark up"), tile);
        pen->setObjectName(QStringLiteral("evidence-markup"));
        // 26 is the badge's 22 plus a gap of 4: the pen sits at y = 48 and ends at 70 of 74.
        pen->move(4, evidenceTile.height() - 26);
        pen->setEnabled(bool(m_actions.markUp));
        // The coroutine is given the application object rather than this widget as its context,
        // since the widget may go while the markup dialog is open.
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
    if (const std::optional<QByteArray> bytes = records::safeInlineImageBytes(m_photos.value(index))) {
        async::detach(showActionImagePreview(this, *bytes, QStringLiteral("Evidence")), QCoreApplication::instance(),
                      lcRecords);
    }
}

// Everything needed after the wait is copied first, because the widget may be deleted during it.
// The owner gets the old entry along with the new one, which tells it what to replace; a dismissed
// dialog or an empty result reports nothing.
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

// The bytes and title are taken by value so that the coroutine keeps its own copies. Bytes that do
// not decode complete it at once with no dialog.
QCoro::Task<> showActionImagePreview(QWidget *context, QByteArray bytes, QString title) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        co_return;
    }
    const PicturePreviewLook look{QStringLiteral("action-image-preview"),
                                  QSize(980, 760),
                                  28,
                                  0.7,
                                  4.0,
                                  0,
                                  QColor::fromRgba(overlaypalette::imageBackdrop),
                                  false};
    QDialog *dialog = openPicturePreview(context, image, title, look);
    DialogResult finished(dialog);
    // Nothing may touch the dialog after this wait, as it deletes itself when closed.
    co_await finished;
}

QDialog *showClientPhotoPreview(QWidget *context, const QByteArray &bytes, const QString &title) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        return nullptr;
    }
    const PicturePreviewLook look{
        QStringLiteral("client-photo-preview"), QSize(1100, 780), 24, 0.8, 5.0, 14, Qt::transparent, true};
    return openPicturePreview(context, image, title, look);
}

} // namespace pellorin
