/*
 * Runs a modal dialog for drawing on a photo and hands the flattened, encoded picture back to an
 * awaiting caller. The chosen colour, width and mode, together with m_saving, are the shared
 * state; the choose methods change it and refreshControls() copies it into the canvas and the
 * buttons. A finished stroke comes from the canvas through finishStroke(), which asks for a label
 * first when it is a dimension, and is then committed. save() flattens on the GUI thread, encodes
 * on a worker and accepts only when that gave a result. Code after each wait first checks that the
 * dialog still exists.
 */
#include "features/project_records/presentation/photo_markup_dialog.h"
#include <QCoreApplication>
#include "model/records/data/records_logging.h"
#include "async/detach.h"

#include "core/theme/kit_palette.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/portal_palette.h"
#include "core/theme/series_palette.h"
#include "model/records/domain/inline_images.h"
#include "features/project_records/presentation/action_form_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/transient_message.h"
#include "shared/markup/markup_canvas.h"

#include <QCoroFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

constexpr QRgb dialogBackground = reviewpalette::panelFill;
constexpr QRgb selectedRing = seriesRgb(SeriesHue::Violet);
constexpr QRgb idleRing = reviewpalette::idleRing;
constexpr QRgb modeText = seriesRgb(SeriesHue::Indigo);

QIcon colourDisc(QRgb colour, bool current) {
    QPixmap pixmap(34, 34);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgba(colour));
    painter.setPen(QPen(QColor::fromRgba(current ? selectedRing : idleRing), current ? 3 : 1));
    painter.drawEllipse(QRectF(3, 3, 28, 28));
    return QIcon(pixmap);
}

struct ModeEntry {
    markup::MarkupMode mode;
    const char *label;
    const char *icon;
};
// The order matters: the constructor appends one button per entry to m_modeButtons, and
// refreshControls() pairs buttons and entries by index. The label also becomes part of the
// button's object name.
constexpr ModeEntry modeEntries[] = {
    {markup::MarkupMode::freehand, "Draw", "draw"},
    {markup::MarkupMode::highlighter, "Highlighter", "highlight"},
    {markup::MarkupMode::line, "Line", "horizontal_rule"},
    {markup::MarkupMode::dimension, "Dimension", "straighten"},
};

QToolButton *toolButton(const QString &name, const QString &symbol, const QString &tooltip) {
    QToolButton *button = symbolButton(symbol, tooltip);
    button->setObjectName(name);
    return button;
}

} // namespace

// Width over height of the decoded picture, or 1.4 when there are no bytes or they do not decode.
// It uses the same decoder as the canvas photo, so the ratio belongs to the picture that is drawn
// on. The cast keeps the division from being done in whole numbers, where 300 / 400 would be 0.
double desktopImageAspectRatio(const QString &image) {
    const std::optional<QByteArray> bytes = records::inlineImageBytes(image);
    if (!bytes || bytes->isEmpty()) {
        return 1.4;
    }
    const QImage decoded = records::decodeUprightImage(*bytes);
    if (decoded.isNull() || decoded.height() == 0) {
        return 1.4;
    }
    return double(decoded.width()) / decoded.height();
}

// Taller pictures get a taller canvas: a 3:4 portrait (0.75) gets 560, a square 500 and a 4:3
// landscape (1.33) 430. The limits belong to the wider class, so exactly 0.82 gives 500 and
// exactly 1.15 gives 430. The fallback ratio of 1.4 also gives 430.
int desktopMarkupCanvasHeight(double aspectRatio) {
    if (aspectRatio < 0.82) {
        return 560;
    }
    return aspectRatio < 1.15 ? 500 : 430;
}

DesktopPhotoMarkupDialog::DesktopPhotoMarkupDialog(QWidget *parent, QString image, QString title, Options options)
    : QDialog(parent), m_options(std::move(options)), m_bytes(records::inlineImageBytes(image)) {
    setObjectName(QStringLiteral("desktop-photo-markup"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // finishStroke() calls askLabel without testing it, so it has to be filled here when the
    // options leave it out.
    if (!m_options.askLabel) {
        m_options.askLabel = askDimensionLabel;
    }
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor::fromRgba(dialogBackground));
    setPalette(colours);
    setAutoFillBackground(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::items);

    auto *header = new QHBoxLayout;
    auto *pen = new QLabel;
    pen->setPixmap(materialPixmap(u"edit", QColor(modeText), 24));
    header->addWidget(pen);
    auto *heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("markup-title"));
    QFont headingFont = heading->font();
    headingFont.setPixelSize(20);
    headingFont.setWeight(QFont::Black);
    heading->setFont(headingFont);
    header->addWidget(heading, 1);
    m_close = toolButton(QStringLiteral("markup-close"), QStringLiteral("close"), QStringLiteral("Close"));
    connect(m_close, &QToolButton::clicked, this, &DesktopPhotoMarkupDialog::reject);
    header->addWidget(m_close);
    column->addLayout(header);

    const QImage photo = m_bytes ? records::decodeUprightImage(*m_bytes) : QImage();
    const int canvasHeight = desktopMarkupCanvasHeight(desktopImageAspectRatio(image));
    // m_canvas is made only when the entry held image bytes. Otherwise it stays null, which is why
    // the handlers and refreshControls() test it before use.
    if (m_bytes) {
        // The height the picture's proportions ask for, or what the header, toolbar and buttons
        // leave of the dialog when that is less.
        m_canvas = new MarkupCanvas(photo);
        m_canvas->setMinimumHeight(minimumCanvasHeight);
        m_canvas->setMaximumHeight(canvasHeight);
        m_canvas->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        connect(m_canvas, &MarkupCanvas::strokeEnded, this, [this](markup::MarkupStroke stroke) {
            async::detach(finishStroke(std::move(stroke)), QCoreApplication::instance(), lcRecords);
        });
        // Undo and redo availability lives in the canvas model, so the buttons have to be brought
        // up to date whenever the canvas reports a change.
        connect(m_canvas, &MarkupCanvas::changed, this, &DesktopPhotoMarkupDialog::refreshControls);
        column->addWidget(m_canvas, 1);
    } else {
        auto *broken = new QLabel;
        broken->setObjectName(QStringLiteral("markup-broken-image"));
        broken->setAlignment(Qt::AlignCenter);
        broken->setPixmap(materialPixmap(u"broken_image", QColor::fromRgba(reviewpalette::faint), 48));
        broken->setMinimumHeight(std::min(canvasHeight, 240));
        column->addWidget(broken, 1);
    }

    auto *toolbar = new QFrame;
    toolbar->setObjectName(QStringLiteral("markup-toolbar"));
    toolbar->setFrameShape(QFrame::StyledPanel);
    auto *toolColumn = new QVBoxLayout(toolbar);
    auto *firstRowHost = new QWidget;
    auto *firstRow = new FlowLayout(firstRowHost, 6);
    firstRow->setContentsMargins(insets::flush);
    m_grid = toolButton(QStringLiteral("markup-grid"), QStringLiteral("grid_off"), QStringLiteral("Hide drawing grid"));
    connect(m_grid, &QToolButton::clicked, this, &DesktopPhotoMarkupDialog::toggleGrid);
    firstRow->addWidget(m_grid);
    // Buttons are appended in palette order because refreshControls() finds each button's colour
    // by its index. It also paints the discs, so no icon is set here.
    for (const QRgb colour : markupPalette) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("markup-colour-") + QString::number(colour, 16));
        button->setIconSize(QSize(34, 34));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, colour] { chooseColour(colour); });
        m_colourButtons.append(button);
        firstRow->addWidget(button);
    }
    for (const ModeEntry &entry : modeEntries) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("markup-mode-") + QString::fromLatin1(entry.label));
        button->setText(QString::fromLatin1(entry.label));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        setStyleRole(button, "variant", QStringLiteral("segment"));
        setStyleRole(button, "compact", QStringLiteral("true"));
        const markup::MarkupMode mode = entry.mode;
        // A click toggles a checkable button by itself, so clicking the current mode would switch
        // its button off. chooseMode() ends in refreshControls(), which sets the checked state of
        // all mode buttons from m_mode and so keeps exactly the current one on.
        connect(button, &QToolButton::clicked, this, [this, mode] { chooseMode(mode); });
        m_modeButtons.append(button);
        firstRow->addWidget(button);
    }
    m_undo = toolButton(QStringLiteral("markup-undo"), QStringLiteral("undo"), QStringLiteral("Undo"));
    m_redo = toolButton(QStringLiteral("markup-redo"), QStringLiteral("redo"), QStringLiteral("Redo"));
    m_clear = toolButton(QStringLiteral("markup-clear"), QStringLiteral("clear"), QStringLiteral("Clear"));
    connect(m_undo, &QToolButton::clicked, this, [this] {
        if (m_canvas) {
            m_canvas->undo();
        }
    });
    connect(m_redo, &QToolButton::clicked, this, [this] {
        if (m_canvas) {
            m_canvas->redo();
        }
    });
    connect(m_clear, &QToolButton::clicked, this, [this] {
        if (m_canvas) {
            m_canvas->clear();
        }
    });
    firstRow->addWidget(m_undo);
    firstRow->addWidget(m_redo);
    firstRow->addWidget(m_clear);
    toolColumn->addWidget(firstRowHost);
    auto *secondRow = new QHBoxLayout;
    auto *weight = new QLabel;
    weight->setPixmap(materialPixmap(u"line_weight", QColor(modeText), 20));
    secondRow->addWidget(weight);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("markup-width"));
    m_slider->setRange(1, 8); // 2 .. 16 in steps of 2
    m_slider->setPageStep(1);
    // The value is set before the signal is connected. The other way round it could call
    // chooseWidth() and so refreshControls(), which uses m_cancel and m_save before they have been
    // created below.
    m_slider->setValue(m_width / 2);
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) { chooseWidth(step * 2); });
    secondRow->addWidget(m_slider, 1);
    toolColumn->addLayout(secondRow);
    column->addWidget(toolbar);

    auto *buttons = new QHBoxLayout;
    m_cancel = outlinedButton(QStringLiteral("Cancel"), QStringLiteral("close"));
    m_cancel->setObjectName(QStringLiteral("markup-cancel"));
    connect(m_cancel, &QPushButton::clicked, this, &DesktopPhotoMarkupDialog::reject);
    m_save = primaryButton(QStringLiteral("Save sketch"), QStringLiteral("save"));
    m_save->setObjectName(QStringLiteral("markup-save"));
    connect(m_save, &QPushButton::clicked, this,
            [this] { async::detach(save(), QCoreApplication::instance(), lcRecords); });
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_save, 1);
    column->addLayout(buttons);

    // Stays 56 smaller than the parent's window in each direction, between 360 and 1040 wide and
    // 360 and 820 high. A window of 800 x 600 gives 744 x 544, and one of 1400 x 900 gives the
    // full 1040 x 820.
    if (QWidget *window = parent ? parent->window() : nullptr) {
        resize(std::max(360, std::min(1040, window->width() - 56)),
               std::max(360, std::min(820, window->height() - 56)));
    } else {
        resize(1040, 820);
    }
    // The first refreshControls() runs through this call. It has to come last, since it uses every
    // button, the slider and the canvas, and it gives the canvas its starting tool.
    chooseMode(m_mode);
}

void DesktopPhotoMarkupDialog::chooseColour(QRgb colour) {
    m_colour = colour;
    refreshControls();
}

void DesktopPhotoMarkupDialog::chooseMode(markup::MarkupMode mode) {
    m_mode = mode;
    refreshControls();
}

void DesktopPhotoMarkupDialog::chooseWidth(int width) {
    // Whole-number division rounds down to an even width before the clamp: 7 becomes 6, 1 becomes
    // 0 and then 2, and 20 becomes 16.
    m_width = std::clamp(width / 2 * 2, 2, 16);
    if (m_slider->value() != m_width / 2) {
        // This emits valueChanged and enters chooseWidth() again with the same even width. The
        // slider then already matches, so the second call does not set it and the recursion ends.
        m_slider->setValue(m_width / 2);
    }
    refreshControls();
}

void DesktopPhotoMarkupDialog::toggleGrid() {
    if (m_canvas && !m_saving) {
        m_canvas->setGridVisible(!m_canvas->gridVisible());
    }
    refreshControls();
}

// Brings the canvas and all controls in line with the current state. Whatever changes the colour,
// width, mode, grid or m_saving has to call it afterwards, or the display and the drawing tool
// keep the old values.
void DesktopPhotoMarkupDialog::refreshControls() {
    if (m_canvas) {
        m_canvas->setTool(m_colour, m_width, m_mode);
        m_canvas->setDrawingEnabled(!m_saving);
    }
    const bool gridShown = m_canvas && m_canvas->gridVisible();
    // The icon and tooltip name what a click will do, not the present state: a visible grid shows
    // the symbol for switching it off.
    m_grid->setIcon(materialIcon(gridShown ? u"grid_off" : u"grid_on", QColor(modeText)));
    m_grid->setToolTip(gridShown ? QStringLiteral("Hide drawing grid") : QStringLiteral("Show drawing grid"));
    m_grid->setEnabled(!m_saving && m_canvas);
    for (int index = 0; index < m_colourButtons.size(); ++index) {
        m_colourButtons[index]->setIcon(colourDisc(markupPalette[index], markupPalette[index] == m_colour));
    }
    for (int index = 0; index < m_modeButtons.size(); ++index) {
        const bool current = modeEntries[index].mode == m_mode;
        QToolButton *button = m_modeButtons[index];
        button->setChecked(current);
        // The face and the label come from the style sheet's segment look; the symbol follows it.
        button->setIcon(materialIcon(QString::fromLatin1(modeEntries[index].icon),
                                     QColor::fromRgba(current ? kitRole::inkOnDark : kitRole::secondarySymbolOnDark),
                                     18));
    }
    // Clear shares the undo test, so both are available exactly when the model has something to
    // undo.
    const bool hasStrokes = m_canvas && m_canvas->model().canUndo();
    m_undo->setEnabled(hasStrokes && !m_saving);
    m_redo->setEnabled(m_canvas && m_canvas->model().canRedo() && !m_saving);
    m_clear->setEnabled(hasStrokes && !m_saving);
    m_slider->setEnabled(!m_saving);
    m_close->setEnabled(!m_saving);
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving && m_bytes.has_value());
    m_save->setText(m_saving ? QStringLiteral("Saving...") : QStringLiteral("Save sketch"));
}

// Commits a stroke at once, except a dimension, which waits for its label. The stroke is taken by
// value so that it lives in the coroutine during that wait. An answer of spaces counts as none and
// drops the stroke, while " 2.5m " is stored as "2.5m".
QCoro::Task<> DesktopPhotoMarkupDialog::finishStroke(markup::MarkupStroke stroke) {
    if (stroke.mode == markup::MarkupMode::dimension) {
        const QPointer<DesktopPhotoMarkupDialog> self(this);
        const std::optional<QString> answer = co_await m_options.askLabel(this);
        if (!self || !answer || answer->trimmed().isEmpty() || !self->m_canvas) {
            co_return; // dropped; the redo stack stays as it was
        }
        stroke.label = answer->trimmed();
        self->m_canvas->commit(std::move(stroke));
        co_return;
    }
    m_canvas->commit(std::move(stroke));
}

QCoro::Task<> DesktopPhotoMarkupDialog::save() {
    if (m_saving || !m_canvas || !m_bytes || m_canvas->size().isEmpty()) {
        co_return;
    }
    const QPointer<DesktopPhotoMarkupDialog> self(this);
    // Set before the first wait, so a second click on save returns at the guard above. The refresh
    // also turns off drawing and the other controls until the encoding is done.
    m_saving = true;
    refreshControls();
    const QImage flattened = m_canvas->exportImage();
    std::optional<QString> encoded;
    if (!flattened.isNull()) {
        // The worker gets its own copies of the encoder and the image and never touches the
        // dialog, which may be destroyed while it runs.
        const auto encode = m_options.encode;
        QFuture<std::optional<QString>> encoding = QtConcurrent::run([encode, flattened] { return encode(flattened); });
        encoded = co_await encoding;
    }
    if (!self) {
        co_return;
    }
    m_saving = false;
    refreshControls();
    // A flattened image that was null skips the encoding and ends here too, as does an encoder
    // that returned nothing. The dialog stays open with its controls enabled again, so the user
    // can retry or cancel.
    if (!encoded || encoded->isEmpty()) {
        showTransientMessage(this, QString::fromUtf8(saveFailedMessage));
        co_return;
    }
    // Stored before accept(), because closing the dialog lets the waiting caller go on and read
    // the result.
    m_result = *encoded;
    accept();
}

// The close and cancel buttons come through here, and QDialog sends Escape and closing the window
// here as well. Ignoring them during a save keeps the dialog open until the encoding has been
// dealt with.
void DesktopPhotoMarkupDialog::reject() {
    if (!m_saving) {
        QDialog::reject();
    }
}

QCoro::Task<std::optional<QString>> showDesktopPhotoMarkupDialog(QWidget *parent, QString image, QString title) {
    QPointer<DesktopPhotoMarkupDialog> dialog =
        new DesktopPhotoMarkupDialog(parent, std::move(image), std::move(title));
    // The awaiter is created before open(), so it is in place by the time the dialog can finish.
    // open() returns at once, and the coroutine waits without a nested event loop.
    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    if (!dialog) {
        co_return std::nullopt;
    }
    // The result is copied out first. deleteLater() then keeps the dialog alive until control is
    // back in the event loop, so any of its own code still running can finish.
    std::optional<QString> result = dialog->result();
    dialog->deleteLater();
    co_return result;
}

// Asks for the text of a dimension and returns it trimmed, or nothing when the prompt is cancelled
// or destroyed. Accepting a blank field returns an empty string, which finishStroke() treats like
// a cancel.
QCoro::Task<std::optional<QString>> askDimensionLabel(QWidget *parent) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Dimension label"), 400);
    dialog->setObjectName(QStringLiteral("dimension-label-prompt"));
    applyActionFormTheme(dialog, true);
    auto *caption = new QLabel(QStringLiteral("Dimension / quantity"));
    QFont font = caption->font();
    font.setWeight(QFont::ExtraBold);
    caption->setFont(font);
    dialog->content()->addWidget(caption);
    auto *field = new QLineEdit;
    field->setObjectName(QStringLiteral("dimension-label-field"));
    field->setPlaceholderText(QStringLiteral("e.g. 2.5m, 10m2, 2no."));
    dialog->content()->addWidget(field);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *add = dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Add"));
    add->setObjectName(QStringLiteral("dimension-label-add"));
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    DialogResult finished(dialog);
    dialog->open();
    field->setFocus();
    const int result = co_await finished;
    // The field belongs to the dialog, so this test must come before its text is read.
    if (!dialog) {
        co_return std::nullopt;
    }
    const QString text = field->text().trimmed();
    dialog->deleteLater();
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return text;
}

} // namespace pellorin::project_records
