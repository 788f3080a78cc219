#pragma once

#include "core/theme/site_palette.h"
#include "shared/markup/markup_engine.h"

#include <QCoroTask>
#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QLabel;
class QSlider;
class QToolButton;

namespace pellorin {
class MarkupCanvas;
class PellorinButton;
} // namespace pellorin

namespace pellorin::site {

// The site app's mark-up colours, in toolbar order: rose, amber, green, blue,
// white, black.
inline constexpr const auto &mobileMarkupPalette = siteRole::markupPens;

struct MobilePhotoMarkupOptions {
    // Asks for a dimension's label: the trimmed text, none when cancelled. The
    // site prompt when empty.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *)> askLabel;
    // Stores the flattened picture (on a worker): a data address, empty when it
    // cannot.
    std::function<QString(QImage)> encode;
};

// The site app's mark-up editor over a photo or a sketch page: draw, line,
// arrow, measure and highlighter strokes with one pointer, undo, redo and
// clear. Saving flattens the strokes (never the guide grid) over the photo on
// white and hands back a JPEG data address; the strokes themselves are never
// kept. While a stroke is being added (its dimension label asked) or the
// picture saved, no new stroke, undo, redo, clear or save is taken.
class MobilePhotoMarkupSheet : public QWidget {
    Q_OBJECT

public:
    MobilePhotoMarkupSheet(QString imageSource, QString title, bool wide, MobilePhotoMarkupOptions options = {},
                           QWidget *parent = nullptr);

    MarkupCanvas *canvas() const { return m_canvas; }
    bool hasImage() const { return m_bytes.has_value(); }
    bool saving() const { return m_saving; }
    bool adding() const { return m_adding; }
    markup::MarkupMode mode() const { return m_mode; }
    QRgb colour() const { return m_colour; }
    qreal strokeWidth() const { return m_width; }
    void chooseColour(QRgb colour);
    void chooseMode(markup::MarkupMode mode);
    void chooseWidth(int width);
    void toggleGrid();
    void undo();
    void redo();
    void clear();
    QCoro::Task<> save();
    // Lays the toolbar beside the canvas or under it (wide form), by the space it
    // has.
    void arrangeFor(QSize screen, int bodyWidth);
    bool toolbarBeside() const { return m_beside; }

Q_SIGNALS:
    void saved(QString dataUrl);
    void cancelled();
    void savingChanged(bool saving);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QCoro::Task<> finishStroke(markup::MarkupStroke stroke);
    void refresh();
    QWidget *buildToolbar();

    MobilePhotoMarkupOptions m_options;
    std::optional<QByteArray> m_bytes;
    bool m_wide;
    MarkupCanvas *m_canvas = nullptr;
    QBoxLayout *m_body = nullptr;
    QWidget *m_toolbar = nullptr;
    QRgb m_colour = mobileMarkupPalette[0];
    qreal m_width = 5;
    markup::MarkupMode m_mode = markup::MarkupMode::freehand;
    bool m_saving = false;
    bool m_adding = false;
    bool m_beside = false;
    QList<QToolButton *> m_colourButtons;
    QList<QToolButton *> m_modeButtons;
    QToolButton *m_grid = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    QToolButton *m_clear = nullptr;
    QSlider *m_slider = nullptr;
    QWidget *m_close = nullptr;
    QWidget *m_cancel = nullptr;
    PellorinButton *m_save = nullptr;
};

// The editor over `context`'s window: a bottom sheet on narrow windows, a
// dialog 12 from the window's edges on wide ones (never closed by dragging).
// The marked-up picture, or none when it is closed without saving.
QCoro::Task<std::optional<QString>> showMobilePhotoMarkupSheet(QWidget *context, QString imageSource,
                                                               QString title = QStringLiteral("Mark up photo"),
                                                               MobilePhotoMarkupOptions options = {});

// The site's "Dimension label" prompt: the trimmed text on "Add", none on
// "Cancel" or dismissal.
QCoro::Task<std::optional<QString>> askMobileDimensionLabel(QWidget *context);

} // namespace pellorin::site
