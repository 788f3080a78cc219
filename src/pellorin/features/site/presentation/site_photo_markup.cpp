/*
 * Turns a photo into a marked-up picture. showMobilePhotoMarkupSheet builds the editor, puts it in
 * a dialog or a bottom sheet by the window's width and waits for that frame to finish. Tool
 * choices reach the canvas through refresh; finished strokes come back through finishStroke, which
 * may wait for a dimension label before committing them. save flattens the canvas, encodes it on a
 * worker and emits saved, whose handler keeps the string and accepts the frame. These steps share
 * m_saving and m_adding, so refresh has to follow a change to either flag.
 */
#include "features/site/presentation/site_photo_markup.h"
#include "async/detach.h"
#include "core/theme/site_palette.h"
#include "features/site/data/site_logging.h"
#include "shared/kit/text_labels.h"
#include <QCoreApplication>

#include "core/platform/dialog_result.h"
#include "core/theme/pellorin_theme.h"
#include "features/site/domain/site_layout.h"
#include "features/site/presentation/site_form_controls.h"
#include "features/site/presentation/site_layout_views.h"
#include "features/site/presentation/site_sheet.h"
#include "features/site/presentation/site_status_views.h"
#include "model/records/domain/photo_markup_rules.h"
#include "model/records/domain/site_values.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/material_symbols.h"
#include "shared/markup/markup_canvas.h"
#include "state/provider_scope.h"

#include "core/theme/metrics.h"
#include <QBoxLayout>
#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QtConcurrent>

namespace pellorin::site {

namespace {

const QColor markupAccent(siteRole::markupAccent);
const QColor markupMuted(siteRole::supportingText);
// Used twice: for the dialog's own geometry and for the width estimate passed to arrangeFor. Both
// must use the same margin, or the first toolbar placement is worked out for the wrong width.
constexpr int wideDialogMargin = 12;

// One toolbar mode. The label is also the tail of the button's object name, so changing it changes
// the name that lookups by object name rely on.
struct MobileMarkupTool {
    markup::MarkupMode mode;
    const char *label;
    const char *symbol;
};
// The order here is the order of m_modeButtons, and refresh pairs the two by index. The
// highlighter entry must be present, because buildToolbar adds the row holding the other modes
// when it reaches that entry.
constexpr MobileMarkupTool mobileMarkupTools[] = {
    {markup::MarkupMode::freehand, "Draw", "draw"},
    {markup::MarkupMode::line, "Line", "horizontal_rule"},
    {markup::MarkupMode::arrow, "Arrow", "arrow_forward"},
    {markup::MarkupMode::dimension, "Measure", "straighten"},
    {markup::MarkupMode::highlighter, "Highlighter", "highlight"},
};

// Draws at 36 by 36 in both states, so selecting a colour never shifts the buttons. The selection
// pen is 4 wide and centred on its ellipse, so at the left edge the ring covers 0 to 4; the
// smaller disc starts at 8, which leaves a transparent gap between them.
QIcon markupColourDisc(QRgb colour, bool selected) {
    QPixmap pixmap(36, 36);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected) {
        painter.setPen(QPen(siteColour(siteRole::onSurface), 4));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(2, 2, 32, 32));
    }
    // The faint outline keeps a disc visible when its fill is close to the surface behind it.
    painter.setPen(QPen(siteColour(siteRole::onSurface, 60 / 255.0), 1));
    painter.setBrush(QColor::fromRgba(colour));
    painter.drawEllipse(selected ? QRectF(8, 8, 20, 20) : QRectF(5, 5, 26, 26));
    return QIcon(pixmap);
}

QToolButton *markupIconButton(const QString &name, const QString &symbol, const QString &tooltip) {
    QToolButton *button = symbolButton(symbol, tooltip);
    button->setObjectName(name);
    button->setIcon(materialIcon(symbol, siteColour(siteRole::onSurface), 22));
    return button;
}

// Reads the image once: upright, as the canvas shows it.
QImage markupPhoto(const std::optional<QByteArray> &bytes) {
    if (!bytes) {
        return {};
    }
    QBuffer buffer;
    buffer.setData(*bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the image's metadata. Without it a photo taken sideways
    // would be marked up, and exported, sideways.
    reader.setAutoTransform(true);
    return reader.read();
}

// The wide form's frame: a dark rounded panel 12 from the window's edges.
class MobileMarkupDialog : public QDialog {
public:
    MobileMarkupDialog(QWidget *context, QWidget *editor)
        : QDialog(context ? context->window() : nullptr, Qt::FramelessWindowHint) {
        setObjectName(QStringLiteral("mobilePhotoMarkupDialog"));
        // Above the app's provider container like the window it is parented to: it
        // keeps the container of the screen it opens over.
        if (state::ProviderContainer *container = context ? state::providerContainerOf(context) : nullptr) {
            state::attachProviderContainer(this, container);
        }
        PellorinTheme::applyTo(this, PellorinTheme::dark());
        // Together with the frameless flag this leaves the window's corners clear, so only the
        // rounded panel from paintEvent is seen.
        setAttribute(Qt::WA_TranslucentBackground);
        setModal(true);
        // Placed before the editor joins: its buttons size themselves by the window
        // they show in.
        place();
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(insets::panel);
        column->addWidget(editor);
    }

    // Asked before the dialog closes without a result; a false answer keeps it
    // open.
    void setCloseGuard(std::function<bool()> mayClose) { m_mayClose = std::move(mayClose); }
    // Escape and a window close request both arrive here through QDialog, so one guard covers
    // them. accept() does not ask it, which lets a finished save close the dialog. With no guard
    // set, closing is always allowed.
    void reject() override {
        if (m_mayClose && !m_mayClose()) {
            return;
        }
        QDialog::reject();
    }

protected:
    // Placed again because the parent window may have moved or changed size since construction.
    void showEvent(QShowEvent *event) override {
        place();
        QDialog::showEvent(event);
    }
    // Both geometries are in screen coordinates. A parent window of 1000 by 800 at (100, 50) gives
    // a dialog of 976 by 776 at (112, 62). Without a parent the geometry is left alone.
    void place() {
        if (QWidget *window = parentWidget() ? parentWidget()->window() : nullptr) {
            setGeometry(
                window->geometry().adjusted(wideDialogMargin, wideDialogMargin, -wideDialogMargin, -wideDialogMargin));
        }
    }
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()), 24, 24);
        painter.fillPath(panel, QColor::fromRgba(siteRole::sheet));
    }

private:
    std::function<bool()> m_mayClose;
};

// Takes the options by value so that the coroutine owns its copy of askLabel, and whatever that
// callable captured, for the whole wait, even if the sheet is destroyed meanwhile.
QCoro::Task<std::optional<QString>> askMarkupLabel(MobilePhotoMarkupOptions options, QWidget *context) {
    if (options.askLabel) {
        auto asking = options.askLabel(context);
        co_return co_await std::move(asking);
    }
    auto asking = askMobileDimensionLabel(context);
    co_return co_await std::move(asking);
}

} // namespace

// After construction m_bytes holds a value exactly when m_canvas is set: empty or undecodable data
// resets it. hasImage, save and the Save button's state depend on that pairing. imageSource is
// still read further down for the aspect ratio, so it must not be moved from in the initialiser
// list.
MobilePhotoMarkupSheet::MobilePhotoMarkupSheet(QString imageSource, QString title, bool wide,
                                               MobilePhotoMarkupOptions options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_bytes(site::bytesFromImageSource(imageSource)), m_wide(wide) {
    setObjectName(QStringLiteral("mobilePhotoMarkupSheet"));
    if (m_bytes && m_bytes->isEmpty()) {
        m_bytes.reset();
    }
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    if (m_wide) {
        auto *header = new QHBoxLayout;
        header->setSpacing(space::items);
        header->addWidget(new MobileIconBadge(QStringLiteral("draw"), markupAccent));
        header->addWidget(sizedLabel(title, 20, QFont::Bold, QStringLiteral("primary")), 1);
        auto *close = textButton(QStringLiteral("Close"), QStringLiteral("close"));
        close->setObjectName(QStringLiteral("photoMarkupClose"));
        close->setToolTip(QStringLiteral("Close"));
        // Only announces the wish to close; the surrounding frame answers with reject, where the
        // close guard decides.
        connect(close, &QPushButton::clicked, this, &MobilePhotoMarkupSheet::cancelled);
        m_close = close;
        header->addWidget(close);
        column->addLayout(header);
    }

    QWidget *surface = nullptr;
    const QImage photo = markupPhoto(m_bytes);
    if (m_bytes && !photo.isNull()) {
        m_canvas = new MarkupCanvas(photo);
        m_canvas->setObjectName(QStringLiteral("photoMarkupCanvas"));
        m_canvas->setTracing({1.25, true});
        // The stroke is not in the canvas's history yet: finishStroke decides whether it is
        // committed or dropped.
        connect(m_canvas, &MarkupCanvas::strokeEnded, this, [this](markup::MarkupStroke stroke) {
            async::detach(finishStroke(std::move(stroke)), QCoreApplication::instance(), lcSite);
        });
        // Keeps the undo, redo and clear buttons in step with the stroke history.
        connect(m_canvas, &MarkupCanvas::changed, this, &MobilePhotoMarkupSheet::refresh);
        surface = m_canvas;
    } else {
        m_bytes.reset();
        auto *broken = new QLabel;
        broken->setObjectName(QStringLiteral("photoMarkupBrokenImage"));
        broken->setAlignment(Qt::AlignCenter);
        broken->setAutoFillBackground(true);
        QPalette white = broken->palette();
        white.setColor(QPalette::Window, siteColour(siteRole::lightField));
        broken->setPalette(white);
        broken->setPixmap(materialPixmap(u"broken_image", siteColour(siteRole::brokenImage), 48));
        surface = broken;
    }
    if (m_wide) {
        surface->setMinimumHeight(160);
        surface->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        // The narrow form fixes the height once, from the window of the parent given at
        // construction, so a caller has to pass that parent here and not only later. Without one,
        // 844 stands in for the height.
        const QWidget *window = parent ? parent->window() : nullptr;
        const int screenHeight = window ? window->height() : 844;
        surface->setFixedHeight(
            int(site::phoneMarkupCanvasHeight(site::markupImageAspectRatio(imageSource), screenHeight)));
    }

    m_body = new QBoxLayout(QBoxLayout::TopToBottom);
    m_body->setSpacing(space::items);
    m_body->addWidget(surface, 1);
    m_toolbar = buildToolbar();
    m_body->addWidget(m_toolbar);
    column->addLayout(m_body, 1);

    auto *saveRow = new QHBoxLayout;
    saveRow->setSpacing(space::related);
    auto *cancel = outlinedButton(QStringLiteral("Cancel"), QStringLiteral("close"));
    cancel->setObjectName(QStringLiteral("photoMarkupCancel"));
    connect(cancel, &QPushButton::clicked, this, &MobilePhotoMarkupSheet::cancelled);
    m_cancel = cancel;
    saveRow->addWidget(cancel);
    m_save = siteActionButton(
        QStringLiteral("Save mark-up"), QStringLiteral("save"),
        [this] { async::detach(save(), QCoreApplication::instance(), lcSite); }, false, markupAccent);
    m_save->setObjectName(QStringLiteral("photoMarkupSave"));
    // The canvas gives way in a short window; the buttons keep their height.
    m_save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cancel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    saveRow->addWidget(m_save, 1);
    column->addLayout(saveRow);
    // Must come last: refresh uses the toolbar, Cancel and Save pointers without null checks.
    refresh();
}

// Creates the buttons and stores them in members, but leaves the colour discs, mode icons, checked
// states and enabled states to refresh.
QWidget *MobilePhotoMarkupSheet::buildToolbar() {
    auto *toolbar = new PanelFrame(site::mobilePanelDecoration());
    toolbar->setObjectName(QStringLiteral("photoMarkupToolbar"));
    auto *toolColumn = new QVBoxLayout(toolbar);
    toolColumn->setContentsMargins(insets::row);
    toolColumn->setSpacing(space::related);

    // Both rows wrap: the toolbar beside the canvas is only 280 wide.
    auto *firstRowHost = new QWidget;
    auto *firstRow = new FlowLayout(firstRowHost, 2);
    firstRow->setContentsMargins(insets::flush);
    m_grid = markupIconButton(QStringLiteral("photoMarkupGrid"), QStringLiteral("grid_on"),
                              QStringLiteral("Hide drawing grid"));
    connect(m_grid, &QToolButton::clicked, this, &MobilePhotoMarkupSheet::toggleGrid);
    firstRow->addWidget(m_grid);
    for (const QRgb colour : mobileMarkupPalette) {
        auto *button = new QToolButton;
        // The name carries the full ARGB value in lower-case hex, alpha first: 0xffffffff gives
        // "photoMarkupColour-ffffffff".
        button->setObjectName(QStringLiteral("photoMarkupColour-") + QString::number(colour, 16));
        button->setAutoRaise(true);
        button->setIconSize(QSize(30, 30));
        connect(button, &QToolButton::clicked, this, [this, colour] { chooseColour(colour); });
        // Appended in palette order, since refresh finds each button's colour by its index.
        m_colourButtons.append(button);
        firstRow->addWidget(button);
    }
    m_undo = markupIconButton(QStringLiteral("photoMarkupUndo"), QStringLiteral("undo"), QStringLiteral("Undo"));
    m_redo = markupIconButton(QStringLiteral("photoMarkupRedo"), QStringLiteral("redo"), QStringLiteral("Redo"));
    m_clear = markupIconButton(QStringLiteral("photoMarkupClear"), QStringLiteral("clear"), QStringLiteral("Clear"));
    connect(m_undo, &QToolButton::clicked, this, &MobilePhotoMarkupSheet::undo);
    connect(m_redo, &QToolButton::clicked, this, &MobilePhotoMarkupSheet::redo);
    connect(m_clear, &QToolButton::clicked, this, &MobilePhotoMarkupSheet::clear);
    firstRow->addWidget(m_undo);
    firstRow->addWidget(m_redo);
    firstRow->addWidget(m_clear);
    toolColumn->addWidget(firstRowHost);

    auto *modeRowHost = new QWidget;
    auto *modeRow = new FlowLayout(modeRowHost, 6);
    modeRow->setContentsMargins(insets::flush);
    for (const MobileMarkupTool &tool : mobileMarkupTools) {
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("photoMarkupMode-") + QString::fromLatin1(tool.label));
        button->setText(QString::fromLatin1(tool.label));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        const markup::MarkupMode mode = tool.mode;
        connect(button, &QToolButton::clicked, this, [this, mode] { chooseMode(mode); });
        m_modeButtons.append(button);
        // The highlighter gets a full-width button under the wrapped row. Its text is replaced
        // after the object name was set, so the name still ends in the short label.
        if (mode == markup::MarkupMode::highlighter) {
            toolColumn->addWidget(modeRowHost);
            button->setText(QStringLiteral("Highlighter\nShade behind linework"));
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            toolColumn->addWidget(button);
        } else {
            modeRow->addWidget(button);
        }
    }

    auto *widthRow = new QHBoxLayout;
    auto *weight = new QLabel;
    weight->setPixmap(materialPixmap(u"line_weight", markupMuted, 20));
    widthRow->addWidget(weight);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(QStringLiteral("photoMarkupWidth"));
    m_slider->setRange(2, 16);
    m_slider->setSingleStep(2);
    m_slider->setPageStep(2);
    m_slider->setTickInterval(2);
    // Set before the signal is connected, so the starting width of 5 is kept as it is and not
    // rounded to an even number by chooseWidth.
    m_slider->setValue(int(m_width));
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // Stops the echo: when chooseWidth moves the slider to the rounded value, m_width already
        // equals it and the handler does nothing.
        if (value != int(m_width)) {
            chooseWidth(value);
        }
    });
    widthRow->addWidget(m_slider, 1);
    toolColumn->addLayout(widthRow);
    return toolbar;
}

// Keeps the toolbar's side and its width limits together. bodyWidth is the editor's width, while
// screen is the size of the window behind the dialog. In the narrow form the toolbar always goes
// underneath.
void MobilePhotoMarkupSheet::arrangeFor(QSize screen, int bodyWidth) {
    m_beside = m_wide && site::markupToolbarBeside(screen, bodyWidth);
    m_body->setDirection(m_beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    if (m_beside) {
        m_toolbar->setFixedWidth(site::markupSideToolbarWidth);
    } else {
        // setFixedWidth had set both the minimum and the maximum, so both have to be released
        // before the toolbar can fill the width again.
        m_toolbar->setMinimumWidth(0);
        m_toolbar->setMaximumWidth(QWIDGETSIZE_MAX);
    }
}

void MobilePhotoMarkupSheet::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (m_wide) {
        const QWidget *frame = window();
        // Measures the window behind the dialog, as the first placement did, since the dialog
        // itself is smaller. It falls back to the editor's own window when there is no parent
        // behind it.
        const QWidget *over = frame && frame->parentWidget() ? frame->parentWidget()->window() : frame;
        const bool beside = site::markupToolbarBeside(over ? over->size() : size(), width());
        // Rearranges only when the answer flips, so ordinary resizing does not touch the layout
        // direction again.
        if (beside != m_beside) {
            arrangeFor(over ? over->size() : size(), width());
        }
    }
}

void MobilePhotoMarkupSheet::chooseColour(QRgb colour) {
    m_colour = colour;
    refresh();
}

void MobilePhotoMarkupSheet::chooseMode(markup::MarkupMode mode) {
    m_mode = mode;
    refresh();
}

// Rounds odd widths up to the next even one and keeps the result within 2 to 16: 7 becomes (7 + 1)
// / 2 * 2 = 8, and 8 stays 8 because 9 / 2 is cut to 4.
void MobilePhotoMarkupSheet::chooseWidth(int width) {
    m_width = std::clamp((width + 1) / 2 * 2, 2, 16);
    // m_width is assigned first on purpose: setValue emits valueChanged at once, and the handler
    // compares against it.
    if (m_slider->value() != int(m_width)) {
        m_slider->setValue(int(m_width));
    }
    refresh();
}

void MobilePhotoMarkupSheet::toggleGrid() {
    // Unlike undo, redo and clear, the grid may be switched while a label is being asked, because
    // it does not alter the strokes.
    if (m_canvas && !m_saving) {
        m_canvas->setGridVisible(!m_canvas->gridVisible());
    }
    refresh();
}

// Does not call refresh itself; like redo and clear it relies on the canvas's changed signal for
// that. The flag checks repeat the button states because these methods are public and can be
// called without a button.
void MobilePhotoMarkupSheet::undo() {
    if (m_canvas && !m_saving && !m_adding) {
        m_canvas->undo();
    }
}

void MobilePhotoMarkupSheet::redo() {
    if (m_canvas && !m_saving && !m_adding) {
        m_canvas->redo();
    }
}

void MobilePhotoMarkupSheet::clear() {
    if (m_canvas && !m_saving && !m_adding) {
        m_canvas->clear();
    }
}

// The one place where state becomes visible: it pushes the tool to the canvas and derives every
// control's state from the members. It can be called repeatedly, and a method that changes a flag
// or a tool choice has to call it afterwards.
void MobilePhotoMarkupSheet::refresh() {
    const bool busy = m_saving || m_adding;
    if (m_canvas) {
        m_canvas->setTool(m_colour, m_width, m_mode);
        m_canvas->setDrawingEnabled(!busy);
    }
    const bool gridShown = m_canvas && m_canvas->gridVisible();
    // Icon and tooltip name what the next click does, not the present state.
    m_grid->setIcon(materialIcon(gridShown ? u"grid_off" : u"grid_on", siteColour(siteRole::onSurface), 22));
    m_grid->setToolTip(gridShown ? QStringLiteral("Hide drawing grid") : QStringLiteral("Show drawing grid"));
    m_grid->setEnabled(m_canvas && !m_saving);
    for (qsizetype index = 0; index < m_colourButtons.size(); ++index) {
        m_colourButtons[index]->setIcon(
            markupColourDisc(mobileMarkupPalette[index], mobileMarkupPalette[index] == m_colour));
    }
    for (qsizetype index = 0; index < m_modeButtons.size(); ++index) {
        // Sets the check mark from m_mode, because a click on a checkable button toggles it by
        // itself. Clicking the current mode would otherwise leave no mode checked.
        const bool current = mobileMarkupTools[index].mode == m_mode;
        QToolButton *button = m_modeButtons[index];
        button->setChecked(current);
        button->setIcon(materialIcon(QString::fromLatin1(mobileMarkupTools[index].symbol),
                                     current ? siteColour(siteRole::onSurface) : markupMuted, 18));
    }
    // Undo and Clear share this condition: both need at least one stroke to take back.
    const bool strokes = m_canvas && m_canvas->model().canUndo();
    m_undo->setEnabled(strokes && !busy);
    m_redo->setEnabled(m_canvas && m_canvas->model().canRedo() && !busy);
    m_clear->setEnabled(strokes && !busy);
    m_slider->setEnabled(!m_saving);
    // Null in the narrow form, where the surrounding shell has the close button.
    if (m_close) {
        m_close->setEnabled(!m_saving);
    }
    m_cancel->setEnabled(!m_saving);
    m_save->setText(m_saving   ? QStringLiteral("Saving...")
                    : m_adding ? QStringLiteral("Adding...")
                               : QStringLiteral("Save mark-up"));
    // Needs no strokes, so a photo without any marks can be saved too.
    m_save->setEnabled(!busy && m_bytes.has_value());
}

// Commits a finished stroke, asking for a label first if it is a dimension. Other modes run
// through without suspending, so they are committed before the call returns. A stroke that arrives
// while another is being added is dropped.
QCoro::Task<> MobilePhotoMarkupSheet::finishStroke(markup::MarkupStroke stroke) {
    if (m_adding || !m_canvas) {
        co_return;
    }
    const QPointer<MobilePhotoMarkupSheet> self(this);
    m_adding = true;
    refresh();
    if (stroke.mode == markup::MarkupMode::dimension) {
        // Hands over a copy; the local stroke is kept to receive the label and be committed.
        m_canvas->setPending(stroke);
        auto asking = askMarkupLabel(m_options, this);
        const std::optional<QString> answer = co_await std::move(asking);
        // The sheet can be destroyed while the prompt is open. No member may be touched after the
        // wait until this check has passed.
        if (!self) {
            co_return;
        }
        m_canvas->setPending(std::nullopt);
        // Cancelling and entering only spaces end the same way, with an empty label; " 2.5m "
        // becomes "2.5m".
        const QString label = answer.value_or(QString()).trimmed();
        if (label.isEmpty()) {
            m_adding = false; // a dimension without its label goes; the redo stack stays
            refresh();
            co_return;
        }
        stroke.label = label;
    }
    // Cleared before the commit, so a refresh set off by the canvas already sees the editor as
    // free.
    m_adding = false;
    m_canvas->commit(std::move(stroke));
    refresh();
}

// Leaves early, with no flag changed and no signal sent, when there is nothing to save from or
// another step is running. Once savingChanged(true) is out, savingChanged(false) follows unless
// the sheet is destroyed during the wait.
QCoro::Task<> MobilePhotoMarkupSheet::save() {
    if (m_adding || m_saving || !m_canvas || !m_bytes) {
        co_return;
    }
    // A stroke may still be under the pointer; it is ended first so that it is part of the
    // picture. A QCoro task runs at once up to its first suspension, so a dimension has already
    // set m_adding by the next check.
    if (m_canvas->model().active()) {
        m_canvas->endStroke();
        if (m_adding) {
            co_return; // a dimension waits for its label first
        }
    }
    if (m_canvas->size().isEmpty()) {
        co_return;
    }
    const QPointer<MobilePhotoMarkupSheet> self(this);
    m_saving = true;
    refresh();
    Q_EMIT savingChanged(true);
    // The strokes are drawn again from the model at the export ratio, not
    // captured from the screen.
    const QImage flattened = m_canvas->exportImage();
    const std::function<QString(QImage)> encode =
        m_options.encode ? m_options.encode : std::function<QString(QImage)>(site::markupJpegDataUrl);
    // The worker gets copies of the callable and the image and touches no member, so it can finish
    // even if the sheet is gone. A custom encode must therefore be able to run off the GUI thread.
    QFuture<QString> encoding = QtConcurrent::run([encode, flattened] { return encode(flattened); });
    const QString stored = co_await encoding;
    if (!self) {
        co_return;
    }
    // The editor is usable again before the outcome is reported. An empty string sends no saved
    // signal, so the frame stays open with the strokes still in place.
    m_saving = false;
    refresh();
    Q_EMIT savingChanged(false);
    if (!stored.isEmpty()) {
        Q_EMIT saved(stored);
    }
}

QCoro::Task<std::optional<QString>> showMobilePhotoMarkupSheet(QWidget *context, QString imageSource, QString title,
                                                               MobilePhotoMarkupOptions options) {
    // Decided once for this editor: later resizing can move the toolbar but does not swap the
    // dialog for a bottom sheet.
    const bool wide = MobileTwoPaneLayout::isWideOf(context);
    QWidget *window = context ? context->window() : nullptr;
    auto *editor = new MobilePhotoMarkupSheet(imageSource, title, wide, std::move(options), window);
    // The window was passed as parent so that the constructor could read its height. The editor is
    // detached here and then handed to the frame built below.
    editor->setParent(nullptr);
    QPointer<QDialog> frame;
    // A save under way is waited for: closing then would drop what was drawn, and
    // the save closes the editor with the mark-up itself.
    const QPointer<MobilePhotoMarkupSheet> drawing(editor);
    // Holds a guarded pointer because the frame keeps this callable and may still ask after the
    // editor has gone. Only a running save blocks closing.
    const std::function<bool()> mayClose = [drawing] { return !drawing || !drawing->saving(); };
    if (wide) {
        auto *dialog = new MobileMarkupDialog(context, editor);
        dialog->setCloseGuard(mayClose);
        frame = dialog;
        if (window) {
            const QRect inner =
                window->rect().adjusted(wideDialogMargin, wideDialogMargin, -wideDialogMargin, -wideDialogMargin);
            // Estimates the editor's width before any layout has run: a window 1000 wide leaves
            // 976 inside the margins and 940 for the body. resizeEvent checks the choice again
            // with the real width.
            editor->arrangeFor(window->size(), inner.width() - 36);
        }
    } else {
        auto *shell = new MobileBottomSheetShell(context, QStringLiteral("draw"), markupAccent, title, editor);
        shell->setCloseGuard(mayClose);
        // The shell's button lies outside the editor, so refresh cannot disable it; the signal
        // does that during a save.
        QObject::connect(editor, &MobilePhotoMarkupSheet::savingChanged, shell->closeButton(),
                         [close = shell->closeButton()](bool saving) { close->setEnabled(!saving); });
        frame = shell;
    }
    frame->setObjectName(wide ? QStringLiteral("mobilePhotoMarkupDialog") : QStringLiteral("mobilePhotoMarkup"));
    // Shared between this coroutine and the saved handler. It stays without a value unless a save
    // succeeds, so every other way of closing returns none.
    auto result = std::make_shared<std::optional<QString>>();
    QObject::connect(editor, &MobilePhotoMarkupSheet::saved, frame, [frame, result](const QString &picture) {
        *result = picture;
        frame->accept();
    });
    QObject::connect(editor, &MobilePhotoMarkupSheet::cancelled, frame, &QDialog::reject);
    // Created before open(), so it is in place by the time the dialog can finish.
    DialogResult finished(frame);
    frame->open();
    co_await finished;
    // The frame may have been destroyed together with its parent window during the wait; the
    // guarded pointer is then null. Otherwise deleting it takes the editor along.
    if (frame) {
        frame->deleteLater();
    }
    co_return std::optional<QString>(*result);
}

// The default for an empty askLabel option. finishStroke trims the answer again, as a custom
// prompt may return untrimmed text.
QCoro::Task<std::optional<QString>> askMobileDimensionLabel(QWidget *context) {
    QCoro::Task<std::optional<QString>> asking = askMobileText(
        context, QStringLiteral("Dimension label"), QStringLiteral("Dimension / quantity"),
        QStringLiteral("e.g. 2.5m, 10m2, 2no."), QStringLiteral("Add"), QStringLiteral("mobileDimensionLabel"));
    co_return co_await std::move(asking);
}

} // namespace pellorin::site
