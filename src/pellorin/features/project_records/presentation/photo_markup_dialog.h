#pragma once

#include "core/theme/series_palette.h"
#include "shared/markup/markup_engine.h"

#include <QCoroTask>
#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>
#include <optional>

class QSlider;
class QToolButton;

namespace pellorin {
class MarkupCanvas;
class PellorinButton;
} // namespace pellorin

namespace pellorin::project_records {

// The colours of the markup toolbar, in its order: rose, orange, green, blue, black, white.
inline constexpr QRgb markupPalette[] = {seriesRgb(SeriesHue::Rose),  seriesRgb(SeriesHue::Orange),
                                         seriesRgb(SeriesHue::Green), seriesRgb(SeriesHue::Blue),
                                         seriesRgb(SeriesHue::Black), seriesRgb(SeriesHue::White)};

struct DesktopPhotoMarkupOptions {
    // Asks for a dimension's label; none when dismissed. The app's prompt when empty.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *)> askLabel;
    // Encodes the flattened picture (on a worker); none when it cannot.
    std::function<std::optional<QString>(QImage)> encode = markup::pngDataUrl;
};

// The desktop markup dialog: draw over a photo or a sketch page with pen, highlighter, straight
// line or labelled dimension, undo, redo and clear, and keep the result as a new PNG data address.
// It stores nothing itself.
class DesktopPhotoMarkupDialog : public QDialog {
    Q_OBJECT

public:
    using Options = DesktopPhotoMarkupOptions;

    DesktopPhotoMarkupDialog(QWidget *parent, QString image, QString title,
                             DesktopPhotoMarkupOptions options = DesktopPhotoMarkupOptions());

    MarkupCanvas *canvas() const { return m_canvas; }
    bool saving() const { return m_saving; }
    const std::optional<QString> &result() const { return m_result; }
    void chooseColour(QRgb colour);
    void chooseMode(markup::MarkupMode mode);
    void chooseWidth(int width);
    void toggleGrid();
    QCoro::Task<> save();

    // The least height the canvas keeps in a short window.
    static constexpr int minimumCanvasHeight = 120;
    static constexpr auto saveFailedMessage = "The marked-up image could not be saved. Please try again.";

public Q_SLOTS:
    void reject() override;

private:
    QCoro::Task<> finishStroke(markup::MarkupStroke stroke);
    void refreshControls();

    Options m_options;
    std::optional<QByteArray> m_bytes;
    MarkupCanvas *m_canvas = nullptr;
    QRgb m_colour = markupPalette[0];
    int m_width = 5;
    markup::MarkupMode m_mode = markup::MarkupMode::freehand;
    bool m_saving = false;
    std::optional<QString> m_result;
    QList<QToolButton *> m_colourButtons;
    QList<QToolButton *> m_modeButtons;
    QToolButton *m_grid = nullptr;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_close = nullptr;
    QSlider *m_slider = nullptr;
    PellorinButton *m_cancel = nullptr;
    PellorinButton *m_save = nullptr;
};

// Width over height of the picture a data address holds; 1.4 when it gives no picture.
double desktopImageAspectRatio(const QString &image);
// The canvas height for a picture's aspect ratio: 560 below 0.82, 500 below 1.15, else 430.
int desktopMarkupCanvasHeight(double aspectRatio);

// The dialog over `parent`'s window: the marked-up picture, none when dismissed.
QCoro::Task<std::optional<QString>> showDesktopPhotoMarkupDialog(QWidget *parent, QString image, QString title);

// The "Dimension label" prompt in the light record form style: the trimmed text on "Add", none on
// "Cancel" or dismissal.
QCoro::Task<std::optional<QString>> askDimensionLabel(QWidget *parent);

} // namespace pellorin::project_records
