#pragma once

#include "shared/input/site_photo_image.h"

#include <QCoroTask>
#include <QDialog>
#include <QStringList>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace pellorin {

// One photo inside the gallery: zoomed with the wheel, "+" and "-" (or a double click), between 1
// and 6 times, and panned by dragging while zoomed. Unzoomed, presses go to the gallery (swipes).
class PhotoZoomView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal minimumScale = 1.0;
    static constexpr qreal maximumScale = 6.0;

    explicit PhotoZoomView(const QString &photo, QWidget *parent = nullptr);

    qreal scale() const { return m_scale; }
    bool zoomed() const { return m_scale > 1.01; }
    // Scales about `anchor` (a point of this view; the centre when none), within 1 .. 6.
    void zoomTo(qreal scale, std::optional<QPointF> anchor = std::nullopt);
    void panBy(QPointF delta);
    void resetZoom();
    SitePhotoImage *image() const { return m_image; }

Q_SIGNALS:
    void zoomedChanged(bool zoomed);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void place();

    SitePhotoImage *m_image;
    qreal m_scale = 1.0;
    QPointF m_offset; // of the scaled image's centre from the view's centre
    std::optional<QPointF> m_dragFrom;
};

// The photos of a record full screen (over the window it opens from): one page per photo, swiped
// by dragging sideways or stepped with the arrow keys and the footer's buttons; swiping stops
// while the photo is zoomed, and a photo always opens unzoomed.
class SitePhotoGallery : public QDialog {
    Q_OBJECT

public:
    SitePhotoGallery(QStringList photos, int initialIndex, QString title, QWidget *parent = nullptr);

    int currentIndex() const { return m_index; }
    int count() const { return int(m_photos.size()); }
    bool isZoomed() const { return m_zoomed; }
    bool swipeEnabled() const { return !m_zoomed; }
    QString headerText() const;
    bool hasFooter() const { return m_footer != nullptr; }
    PhotoZoomView *page(int index) const { return m_pages.value(index); }
    // Moves to a photo (clamped), animated as the buttons do.
    void goTo(int index);
    void next() { goTo(m_index + 1); }
    void previous() { goTo(m_index - 1); }
    // A sideways drag of `distance` pixels released: a page on when far enough and not zoomed.
    void swipe(qreal distance);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placePages();
    void refresh();

    const QStringList m_photos;
    QString m_title;
    int m_index = 0;
    bool m_zoomed = false;
    qreal m_position = 0; // the page shown, fractional while sliding
    qreal m_dragDistance = 0;
    std::optional<QPointF> m_dragFrom;
    QLabel *m_header = nullptr;
    QWidget *m_stage = nullptr;
    QList<PhotoZoomView *> m_pages;
    QWidget *m_footer = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_counter = nullptr;
    QVariantAnimation *m_slide = nullptr;
};

// Opens the gallery over `context`'s window and completes when it closes; an empty list opens
// nothing.
QCoro::Task<> showSitePhotoGallery(QWidget *context, QStringList photos, int initialIndex = 0,
                                   QString title = QStringLiteral("Photos"));

namespace detail {
// The page a gallery opens on: `initialIndex` within 0 .. count - 1.
int clampGalleryIndex(int initialIndex, int count);
} // namespace detail

} // namespace pellorin
