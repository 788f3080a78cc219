/*
 * Shows a list of photos as a full-window dark gallery, one zoomable page per photo laid side by
 * side on a stage. The gallery keeps a whole page index and a fractional position; drags and the
 * slide animation move the position, and placePages turns it into page geometry. A page handles
 * the mouse itself while zoomed and otherwise ignores it, so that the event travels up to the
 * gallery and becomes a swipe. Zoom changes come back through zoomedChanged, which the gallery
 * mirrors in m_zoomed to decide whether arrow keys and drags pan or turn pages.
 */
#include "shared/input/site_photo_gallery.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include "core/theme/metrics.h"

namespace pellorin {

namespace {
constexpr int kSlideMs = 180;
// Horizontal drag in pixels needed to turn the page: 59 snaps back, 60 turns.
constexpr qreal kSwipeThreshold = 60;
// Zoom factor for one wheel notch, and for one press of the plus or minus key.
constexpr qreal kWheelStep = 1.25;
} // namespace

namespace detail {

// Index 7 of 5 photos becomes 4, and -1 becomes 0. The empty case is answered first because
// std::clamp needs its lower bound not to exceed the upper.
int clampGalleryIndex(int initialIndex, int count) { return count <= 0 ? 0 : std::clamp(initialIndex, 0, count - 1); }

} // namespace detail

// ---- one zoomable photo ----

PhotoZoomView::PhotoZoomView(const QString &photo, QWidget *parent)
    : QWidget(parent), m_image(new SitePhotoImage(photo, SitePhotoImage::Fit::contain, this)) {
    setObjectName(QStringLiteral("photoZoomView"));
}

// The offset is how far the image's centre lies from the view's centre. Zooming from 1 to 2.5 at
// an anchor 100 right of the centre gives 100 - 100 * 2.5 = -150, so the point that was at 100 is
// still drawn at -150 + 250 = 100. Without an anchor the view's centre stays fixed.
void PhotoZoomView::zoomTo(qreal scale, std::optional<QPointF> anchor) {
    const bool wasZoomed = zoomed();
    const qreal next = std::clamp(scale, minimumScale, maximumScale);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const QPointF at = anchor.value_or(centre) - centre;
    // Keep the point under the anchor where it is: offset' = at - (at - offset) * next / scale.
    m_offset = at - (at - m_offset) * (next / m_scale);
    m_scale = next;
    place();
    // Signals only when the zoomed state flips, and after place(), so listeners see the final
    // geometry and are not called for every wheel step.
    if (wasZoomed != zoomed()) {
        Q_EMIT zoomedChanged(zoomed());
    }
}

void PhotoZoomView::panBy(QPointF delta) {
    if (!zoomed()) {
        return;
    }
    m_offset += delta;
    place();
}

void PhotoZoomView::resetZoom() {
    const bool wasZoomed = zoomed();
    m_scale = 1.0;
    m_offset = {};
    m_dragFrom.reset();
    place();
    if (wasZoomed) {
        Q_EMIT zoomedChanged(false);
    }
}

// Limits the offset and applies it, so whatever changes scale, offset or size has to end here. A
// view 400 wide at scale 2.5 has an image 1000 wide and allows 300 either way; at scale 1 the
// limit is 0, which centres the image again.
void PhotoZoomView::place() {
    const QSizeF scaled = QSizeF(size()) * m_scale;
    // Panning stops where the image's edge meets the view's.
    const qreal limitX = std::max(0.0, (scaled.width() - width()) / 2.0);
    const qreal limitY = std::max(0.0, (scaled.height() - height()) / 2.0);
    m_offset = QPointF(std::clamp(m_offset.x(), -limitX, limitX), std::clamp(m_offset.y(), -limitY, limitY));
    const QPointF topLeft =
        QPointF(width() / 2.0, height() / 2.0) + m_offset - QPointF(scaled.width() / 2.0, scaled.height() / 2.0);
    m_image->setGeometry(QRectF(topLeft, scaled).toRect());
}

void PhotoZoomView::resizeEvent(QResizeEvent *) { place(); }

void PhotoZoomView::wheelEvent(QWheelEvent *event) {
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        event->ignore();
        return;
    }
    // A notch is 120 units, so 120 multiplies the scale by 1.25 and -120 by 0.8. Smaller touchpad
    // deltas give proportionally finer steps.
    zoomTo(m_scale * std::pow(kWheelStep, steps / 120.0), event->position());
    event->accept();
}

void PhotoZoomView::mousePressEvent(QMouseEvent *event) {
    if (!zoomed() || event->button() != Qt::LeftButton) {
        event->ignore(); // unzoomed, a drag is the gallery's swipe
        return;
    }
    m_dragFrom = event->position();
}

void PhotoZoomView::mouseMoveEvent(QMouseEvent *event) {
    // Without a pan under way the move is passed up, as the press was; accepting it here would
    // keep the gallery from following a swipe.
    if (!m_dragFrom) {
        event->ignore();
        return;
    }
    panBy(event->position() - *m_dragFrom);
    m_dragFrom = event->position();
}

void PhotoZoomView::mouseReleaseEvent(QMouseEvent *event) {
    if (!m_dragFrom) {
        event->ignore();
        return;
    }
    m_dragFrom.reset();
}

void PhotoZoomView::mouseDoubleClickEvent(QMouseEvent *event) {
    if (zoomed()) {
        resetZoom();
    } else {
        zoomTo(2.5, event->position());
    }
}

// ---- the gallery ----

SitePhotoGallery::SitePhotoGallery(QStringList photos, int initialIndex, QString title, QWidget *parent)
    : QDialog(parent), m_photos(std::move(photos)), m_title(std::move(title)) {
    setObjectName(QStringLiteral("sitePhotoGallery"));
    setWindowTitle(m_title);
    PellorinTheme::applyTo(this, PellorinTheme::dark());
    m_index = detail::clampGalleryIndex(initialIndex, count());
    m_position = m_index;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::none);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(space::groups, space::related, space::related, space::related);
    m_header = roleLabel(QString(), QStringLiteral("title"), false);
    m_header->setObjectName(QStringLiteral("galleryHeader"));
    header->addWidget(m_header, 1);
    auto *close = symbolButton(QStringLiteral("close"), QStringLiteral("Close photos"));
    close->setObjectName(QStringLiteral("galleryClose"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    column->addLayout(header);

    auto *hint = roleLabel(QStringLiteral("Swipe for more photos. Pinch to zoom."), QStringLiteral("muted"), false);
    hint->setObjectName(QStringLiteral("galleryHint"));
    hint->setContentsMargins(space::groups, space::none, space::groups, space::related);
    column->addWidget(hint);

    m_stage = new QWidget;
    m_stage->setObjectName(QStringLiteral("galleryStage"));
    m_stage->installEventFilter(this);
    for (const QString &photo : m_photos) {
        auto *page = new PhotoZoomView(photo, m_stage);
        connect(page, &PhotoZoomView::zoomedChanged, this, [this, page](bool zoomed) {
            // Only the page on show may change the gallery's zoom state.
            if (m_pages.value(m_index) == page && m_zoomed != zoomed) {
                m_zoomed = zoomed;
                refresh();
            }
        });
        m_pages.append(page);
    }
    column->addWidget(m_stage, 1);

    // A single photo gets no footer, so the buttons and counter exist only together with m_footer.
    if (count() > 1) {
        m_footer = new QWidget;
        m_footer->setObjectName(QStringLiteral("galleryFooter"));
        auto *footer = new QHBoxLayout(m_footer);
        footer->setContentsMargins(space::groups, space::related, space::groups, space::items);
        footer->addStretch(1);
        m_previous = symbolButton(QStringLiteral("chevron_left"), QStringLiteral("Previous photo"));
        m_previous->setObjectName(QStringLiteral("galleryPrevious"));
        connect(m_previous, &QToolButton::clicked, this, &SitePhotoGallery::previous);
        footer->addWidget(m_previous);
        m_counter = roleLabel(QString(), QStringLiteral("muted"), false);
        m_counter->setObjectName(QStringLiteral("galleryCounter"));
        m_counter->setAlignment(Qt::AlignCenter);
        footer->addWidget(m_counter);
        m_next = symbolButton(QStringLiteral("chevron_right"), QStringLiteral("Next photo"));
        m_next->setObjectName(QStringLiteral("galleryNext"));
        connect(m_next, &QToolButton::clicked, this, &SitePhotoGallery::next);
        footer->addWidget(m_next);
        footer->addStretch(1);
        column->addWidget(m_footer);
    }

    m_slide = new QVariantAnimation(this);
    m_slide->setDuration(kSlideMs);
    m_slide->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_position = value.toReal();
        placePages();
    });
    setFocusPolicy(Qt::StrongFocus);
    refresh();
}

QString SitePhotoGallery::headerText() const {
    return QStringLiteral("%1 %2 of %3").arg(m_title).arg(m_index + 1).arg(count());
}

void SitePhotoGallery::goTo(int index) {
    const int target = detail::clampGalleryIndex(index, count());
    if (target == m_index) {
        return;
    }
    // Resetting while m_index still names the old page lets its zoomedChanged pass the check in
    // the constructor's handler.
    if (auto *leaving = m_pages.value(m_index)) {
        leaving->resetZoom();
    }
    m_index = target;
    m_zoomed = false;
    m_slide->stop();
    // Starts from the current position rather than the old index, so a page already dragged to
    // 2.25, or caught in mid-slide, carries on to 3 without a jump.
    m_slide->setStartValue(m_position);
    m_slide->setEndValue(qreal(m_index));
    m_slide->start();
    refresh();
}

// A negative distance is a drag to the left and brings the next photo. A short drag, or one past
// either end, puts the current page straight back without animation.
void SitePhotoGallery::swipe(qreal distance) {
    if (m_zoomed || std::abs(distance) < kSwipeThreshold) {
        m_position = m_index;
        placePages();
        return;
    }
    if (distance < 0 && m_index + 1 < count()) {
        goTo(m_index + 1);
    } else if (distance > 0 && m_index > 0) {
        goTo(m_index - 1);
    } else {
        m_position = m_index;
        placePages();
    }
}

void SitePhotoGallery::refresh() {
    m_header->setText(headerText());
    if (m_footer) {
        m_counter->setText(QStringLiteral("%1 / %2").arg(m_index + 1).arg(count()));
        m_previous->setEnabled(m_index > 0);
        m_next->setEnabled(m_index + 1 < count());
    }
    placePages();
}

// A page's place is its index minus the position, in stage widths. At position 2.25 and width 400,
// page 2 sits at -100 and page 3 at 300, while pages 1 and 4 are a full width or more away and
// hidden.
void SitePhotoGallery::placePages() {
    const int width = m_stage->width();
    for (int i = 0; i < m_pages.size(); ++i) {
        const qreal at = i - m_position;
        const bool inView = std::abs(at) < 1.0;
        m_pages.at(i)->setGeometry(qRound(at * width), 0, width, m_stage->height());
        m_pages.at(i)->setVisible(inView);
    }
}

// The layout can resize the stage separately from the dialog, so its own resize events have to lay
// the pages out again too.
bool SitePhotoGallery::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_stage && event->type() == QEvent::Resize) {
        placePages();
    }
    return QDialog::eventFilter(watched, event);
}

void SitePhotoGallery::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    placePages();
}

void SitePhotoGallery::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), PellorinTheme::dark().pageBackground);
}

void SitePhotoGallery::keyPressEvent(QKeyEvent *event) {
    PhotoZoomView *page = m_pages.value(m_index);
    switch (event->key()) {
    case Qt::Key_Right:
        if (m_zoomed) {
            // Moving the image left brings its right-hand part into view; the other arrows work
            // the same way.
            page->panBy({-40, 0});
        } else {
            next();
        }
        return;
    case Qt::Key_Left:
        if (m_zoomed) {
            page->panBy({40, 0});
        } else {
            previous();
        }
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_zoomed) {
            page->panBy({0, event->key() == Qt::Key_Up ? 40.0 : -40.0});
        }
        return;
    case Qt::Key_Plus:
    // Plus and equals share a key on many keyboards, so zooming in works without Shift.
    case Qt::Key_Equal: page->zoomTo(page->scale() * kWheelStep); return;
    case Qt::Key_Minus: page->zoomTo(page->scale() / kWheelStep); return;
    case Qt::Key_0: page->resetZoom(); return;
    // Leaves other keys to QDialog, which closes on Escape.
    default: QDialog::keyPressEvent(event);
    }
}

void SitePhotoGallery::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton && !m_zoomed) {
        m_dragFrom = event->position();
        m_dragDistance = 0;
    }
}

void SitePhotoGallery::mouseMoveEvent(QMouseEvent *event) {
    if (!m_dragFrom || m_zoomed || m_stage->width() <= 0) {
        return;
    }
    m_dragDistance = event->position().x() - m_dragFrom->x();
    // Dragging 100 left on a stage 400 wide moves page 2 to position 2.25. The clamp stops the
    // pages at the first and last photo, while m_dragDistance keeps the full distance for swipe().
    m_position = std::clamp(m_index - m_dragDistance / m_stage->width(), 0.0, qreal(count() - 1));
    placePages();
}

void SitePhotoGallery::mouseReleaseEvent(QMouseEvent *) {
    if (!m_dragFrom) {
        return;
    }
    m_dragFrom.reset();
    // Called for short drags as well, since swipe() is what returns a partly moved page to its
    // place.
    swipe(m_dragDistance);
}

QCoro::Task<> showSitePhotoGallery(QWidget *context, QStringList photos, int initialIndex, QString title) {
    if (photos.isEmpty() || !context) {
        co_return;
    }
    QWidget *window = context->window();
    // The window owns the gallery and may be destroyed during the wait, taking the gallery with
    // it; the QPointer then becomes null.
    QPointer<SitePhotoGallery> gallery =
        new SitePhotoGallery(std::move(photos), initialIndex, std::move(title), window);
    // Frameless and given the window's own geometry, the gallery covers the window exactly.
    gallery->setWindowFlag(Qt::FramelessWindowHint);
    gallery->setGeometry(window->geometry());
    gallery->setWindowModality(Qt::WindowModal);
    gallery->open();
    DialogResult finished(gallery);
    co_await finished;
    // Closing only hides this dialog, so it is deleted here if it still exists.
    if (gallery) {
        gallery->deleteLater();
    }
}

} // namespace pellorin
