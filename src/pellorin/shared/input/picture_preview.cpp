/*
 * Decodes picture bytes and shows them in a modal dialog where the picture can be zoomed with the
 * wheel and dragged. Both entry points decode first and open nothing when that fails; otherwise
 * they describe their look in a PicturePreviewLook and leave openPicturePreview to build the
 * dialog around a ZoomedPicture. That widget keeps its view as a zoom factor and an offset: the
 * mouse handlers change them and ask for a repaint, and paintEvent works out the target rectangle
 * afresh.
 */
#include "shared/input/picture_preview.h"

#include "core/platform/dialog_result.h"
#include "core/theme/portal_palette.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/markup/markup_engine.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace pellorin {

namespace {

// The picture fitted whole inside a margin, zoomed about the centre by the wheel within its limits
// and moved by dragging once it is larger than the view.
class ZoomedPicture : public QWidget {
public:
    ZoomedPicture(QImage image, qreal minimumZoom, qreal maximumZoom, int margin, QColor paper)
        : m_image(std::move(image)), m_minimumZoom(minimumZoom), m_maximumZoom(maximumZoom), m_margin(margin),
          m_paper(paper) {
        setMinimumSize(200, 160);
        setCursor(Qt::OpenHandCursor);
    }
    qreal zoom() const { return m_zoom; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        // A fully transparent paper skips the fill, so the dialog's own background shows around
        // the picture.
        if (m_paper.alpha() > 0) {
            painter.fillRect(rect(), m_paper);
        }
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect inner = rect().marginsRemoved(QMargins(m_margin, m_margin, m_margin, m_margin));
        const QRectF fitted = markup::fittedImageRect(m_image.size(), inner.size()).translated(inner.topLeft());
        const QPointF centre = QRectF(inner).center();
        // Scales the fitted corner's distance from the centre, then shifts by the offset. With the
        // centre at 200, the fitted left edge at 50 and zoom 2, the left edge lands at 200 - 150 *
        // 2 = -100.
        const QRectF zoomed(centre + (fitted.topLeft() - centre) * m_zoom + m_offset, fitted.size() * m_zoom);
        painter.drawImage(zoomed, m_image);
    }
    void wheelEvent(QWheelEvent *event) override {
        const qreal step = event->angleDelta().y() > 0 ? 1.15 : 1 / 1.15;
        const qreal zoom = std::clamp(m_zoom * step, m_minimumZoom, m_maximumZoom);
        // Scaling the offset by the same ratio keeps the picture point at the view's centre in
        // place: an offset of 60 becomes 69 when zoom goes from 1 to 1.15. At a zoom limit the
        // ratio is 1 and nothing moves.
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
        // The offset grows by the step since the last event, so the start point has to follow the
        // pointer; otherwise earlier movement would be added again.
        m_dragFrom = event->position();
        // Keep part of the picture in view however far it is dragged.
        const qreal reachX = width() * std::max<qreal>(0.5, m_zoom / 2);
        const qreal reachY = height() * std::max<qreal>(0.5, m_zoom / 2);
        // In a view 400 wide the offset may reach 200 either way up to zoom 1, and 800 at zoom 4.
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
    // 1.0 is the picture fitted whole. This start is not clamped, so the limits passed in have to
    // enclose it.
    qreal m_zoom = 1.0;
    QPointF m_offset;
    std::optional<QPointF> m_dragFrom;
};

// A picture preview over `context`'s window: the title, a close button (and a divider under them
// where the look asks for one) and the zoomable picture, at most `largest` and `edge` in from the
// window's edges.
struct PicturePreviewLook {
    QString objectName;
    QSize largest;
    int edge;
    qreal minimumZoom;
    qreal maximumZoom;
    int margin;
    QColor paper;
    bool divider;
};

QDialog *openPicturePreview(QWidget *context, const QImage &image, const QString &title,
                            const PicturePreviewLook &look) {
    auto *dialog = new QDialog(context);
    dialog->setObjectName(look.objectName);
    // The dialog deletes itself once closed, so a pointer to it must not be used after that
    // without a guard.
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
    // With a window 1000 x 700, a largest size of 980 x 760 and an edge of 28, the dialog becomes
    // 944 x 644. Without a context the largest size is used as it is.
    dialog->resize(window ? std::min(look.largest.width(), window->width() - 2 * look.edge) : look.largest.width(),
                   window ? std::min(look.largest.height(), window->height() - 2 * look.edge) : look.largest.height());
    dialog->open();
    return dialog;
}

} // namespace

QCoro::Task<> showActionImagePreview(QWidget *context, QByteArray bytes, QString title) {
    const QImage image = QImage::fromData(bytes);
    if (image.isNull()) {
        co_return;
    }
    // The values are matched to the struct's fields by position, so reordering the fields means
    // reordering both initialisers.
    const PicturePreviewLook look{QStringLiteral("action-image-preview"),
                                  QSize(980, 760),
                                  28,
                                  0.7,
                                  4.0,
                                  0,
                                  QColor::fromRgba(overlaypalette::imageBackdrop),
                                  false};
    QDialog *dialog = openPicturePreview(context, image, title, look);
    // open() has already returned without running an event loop, so the user cannot close the
    // dialog before the wait on it begins.
    DialogResult finished(dialog);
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
