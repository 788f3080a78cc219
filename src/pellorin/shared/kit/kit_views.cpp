/*
 * Draws and assembles the shared visual pieces of the interface, from the key to field colours to
 * loading states, workflow steps and page backgrounds. One function holds the colour, symbol and
 * wording of each value kind, and the value key's menu is built from it on every click. The
 * workflow row has a wide and a narrow form and replaces its child widgets when its width crosses
 * the limit between them. The painted widgets keep little state and redraw from it, with colours
 * taken from the kit palette and the theme.
 */
#include "shared/kit/kit_views.h"
#include "core/theme/kit_palette.h"
#include "core/theme/pellorin_mark.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"

#include <QAccessible>
#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWidgetAction>
#include "core/theme/metrics.h"

namespace pellorin {

// ---- value kinds ----

PellorinValueKindInfo valueKindInfo(PellorinValueKind kind) {
    switch (kind) {
    case PellorinValueKind::manual:
        return {QColor::fromRgba(kitRole::manualValue), QStringLiteral("edit"), QStringLiteral("Manual input"),
                QStringLiteral("A white field is entered and maintained by the user.")};
    case PellorinValueKind::calculated:
        return {QColor::fromRgba(kitRole::calculatedValue), QStringLiteral("functions"), QStringLiteral("Calculated"),
                QStringLiteral("A grey value is calculated by Pellorin from the displayed inputs.")};
    case PellorinValueKind::linked:
        return {QColor::fromRgba(kitRole::linkedValue), QStringLiteral("link"), QStringLiteral("Linked record"),
                QStringLiteral("A pale green value comes from another verified Pellorin record.")};
    case PellorinValueKind::attention:
        return {QColor::fromRgba(kitRole::attentionValue), QStringLiteral("priority_high"),
                QStringLiteral("Action required"),
                QStringLiteral("A pale red value needs review or missing information.")};
    case PellorinValueKind::locked:
        return {QColor::fromRgba(kitRole::lockedValue), QStringLiteral("lock"), QStringLiteral("Closed / locked"),
                QStringLiteral("A muted value belongs to a closed or read-only record.")};
    }
    // Reached by a value outside the cases above, which gets an empty info. With no default in the
    // switch, a compiler can warn about a kind that has no case.
    return {};
}

// The order here is the order of the rows in the value key's menu, and a kind left out of this
// list gets no row there.
QList<PellorinValueKind> allValueKinds() {
    return {PellorinValueKind::manual, PellorinValueKind::calculated, PellorinValueKind::linked,
            PellorinValueKind::attention, PellorinValueKind::locked};
}

PellorinValueKeyButton::PellorinValueKeyButton(bool onDark, QWidget *parent)
    : QPushButton(QStringLiteral("Value key"), parent) {
    setToolTip(QStringLiteral("What the field colours mean"));
    setStyleRole(this, "variant", QStringLiteral("pill"));
    // On a light page the button takes the light theme for itself; on a dark one it keeps the
    // theme it inherits.
    if (!onDark) {
        PellorinTheme::applyTo(this, PellorinTheme::light());
    }
    // The symbol is as tall as a line of the button's font, so the two stay in proportion when the
    // font differs.
    const int size = fontMetrics().height();
    setIcon(
        materialIcon(u"palette", QColor::fromRgba(onDark ? kitRole::valueKeySymbolOnDark : kitRole::inkOnLight), size));
    setIconSize(QSize(size, size));
    // Each click builds a new menu, shown with its corner at the button's bottom left. `popup`
    // returns at once, so the menu must delete itself on closing; otherwise every click would
    // leave one more child on the button.
    connect(this, &QPushButton::clicked, this, [this] {
        QMenu *menu = buildMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(mapToGlobal(QPoint(0, height())));
    });
}

namespace {

// A value kind's fill with its symbol, as the fields that carry it are filled.
class ValueSwatch : public QWidget {
public:
    ValueSwatch(QColor fill, QString symbol) : m_fill(fill), m_symbol(std::move(symbol)) { setFixedSize(34, 34); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // Half a pixel in on each side, so the one-pixel border runs along pixel centres, from 0.5
        // to 33.5 in the 34-pixel square, and is not cut at the edge.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.fillPath(box, m_fill);
        painter.setPen(QPen(QColor::fromRgba(kitRole::swatchBorder), 1));
        painter.drawPath(box);
        const QPixmap icon = materialPixmap(m_symbol, QColor::fromRgba(kitRole::swatchSymbol), 18, devicePixelRatioF());
        if (!icon.isNull()) {
            // An 18-pixel symbol in a 34-pixel square leaves 16, so 8 on each side centres it. The
            // pixmap is asked for at the screen's pixel ratio to stay sharp.
            painter.drawPixmap(QPoint(8, 8), icon);
        }
    }

private:
    QColor m_fill;
    QString m_symbol;
};

} // namespace

QMenu *PellorinValueKeyButton::buildMenu() {
    auto *menu = new QMenu(this);
    PellorinTheme::applyTo(menu, PellorinTheme::light()); // a white menu on any page
    menu->setMinimumWidth(300);
    menu->setMaximumWidth(340);
    auto addItem = [menu](QWidget *content) {
        // The menu owns the action and the action takes over the widget set on it, so deleting the
        // menu frees the header and every row.
        auto *action = new QWidgetAction(menu);
        action->setDefaultWidget(content);
        action->setEnabled(false); // the menu only explains
        menu->addAction(action);
    };
    auto *header = roleLabel(QStringLiteral("Value key"), QStringLiteral("title"), false);
    header->setContentsMargins(insets::row);
    addItem(header);
    for (const auto kind : allValueKinds()) {
        const auto info = valueKindInfo(kind);
        auto *row = new QWidget;
        row->setMinimumHeight(48);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(space::items, space::tight, space::items, space::tight);
        layout->addWidget(new ValueSwatch(info.fill, info.icon), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::none);
        texts->addWidget(roleLabel(info.title, QStringLiteral("title")));
        texts->addWidget(roleLabel(info.description, QStringLiteral("note")));
        layout->addLayout(texts, 1);
        addItem(row);
    }
    return menu;
}

// ---- calculation tooltip ----

QString PellorinCalculationTooltip::tooltipText(const QString &label, const QString &formula, const QString &source) {
    // Label, formula and source each take a line, and a blank source adds none: "Total", "a + b"
    // and " Sheet " give "Total", "a + b" and "Source: Sheet".
    QString text = label + QLatin1Char('\n') + formula;
    if (!source.trimmed().isEmpty()) {
        text += QStringLiteral("\nSource: ") + source.trimmed();
    }
    return text;
}

PellorinCalculationTooltip::PellorinCalculationTooltip(QString label, QString formula, QString source, QWidget *child,
                                                       QWidget *parent)
    : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    if (child) {
        // The layout makes the child part of this widget. A child without a tooltip of its own
        // passes the request up, so pointing at it shows the calculation.
        layout->addWidget(child);
    }
    setToolTip(tooltipText(label, formula, source));
}

// ---- spinner and loading state ----

PellorinSpinner::PellorinSpinner(int size, qreal stroke, QWidget *parent)
    : QWidget(parent), m_size(size), m_stroke(stroke) {
    setFixedSize(size, size);
}

void PellorinSpinner::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Zero means no timer is running. A show event can come again without a hide between, and
    // starting another timer then would lose the id needed to stop the first.
    if (!m_timer) {
        m_timer = startTimer(16);
    }
}

void PellorinSpinner::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    // A hidden spinner has no timer, so it does not wake the event loop; the angle is kept and the
    // turn goes on from there when shown again.
    if (m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
}

void PellorinSpinner::timerEvent(QTimerEvent *event) {
    if (event->timerId() == m_timer) {
        // Six degrees a tick makes a full turn in 60 ticks of 16 ms, just under a second. The
        // remainder keeps the angle between 0 and 354.
        m_angle = (m_angle + 6) % 360;
        update();
    }
}

void PellorinSpinner::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the outline, so the circle is drawn in from the edge: at size 34 and
    // stroke 3 it is 28 wide and its ink ends 1.5 pixels inside the widget.
    const QRectF box = QRectF(rect()).adjusted(m_stroke, m_stroke, -m_stroke, -m_stroke);
    painter.setPen(QPen(QColor::fromRgba(kitRole::spinnerTrack), m_stroke));
    painter.drawEllipse(box);
    painter.setPen(QPen(QColor::fromRgba(PellorinTheme::accent), m_stroke, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock. The minus sign
    // makes the arc turn clockwise: at angle 90 it starts at six o'clock, with its 100 degrees
    // trailing behind.
    painter.drawArc(box, -m_angle * 16, 100 * 16);
}

PellorinLoadingState::PellorinLoadingState(QString title, std::optional<QString> detail, QWidget *parent)
    : QWidget(parent) {
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    auto *box = new QWidget;
    box->setMaximumWidth(420);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(space::sections, space::page, space::sections, space::page);
    column->setSpacing(space::items);
    auto *spinner = new PellorinSpinner(34, 3);
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    m_title = roleLabel(title, QStringLiteral("loadingTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    // A detail that is absent or only spaces gets no label, so no empty line is left under the
    // title.
    if (detail && !detail->trimmed().isEmpty()) {
        m_detail = roleLabel(*detail, QStringLiteral("note"));
        m_detail->setAlignment(Qt::AlignCenter);
        column->addWidget(m_detail);
    }
    // Equal stretches on both sides keep the box in the middle of whatever width there is.
    outer->addStretch();
    outer->addWidget(box);
    outer->addStretch();
    // Assistive technology announces the loading state by its title.
    setAccessibleName(title);
    setAccessibleDescription(QStringLiteral("live region"));
}

// ---- workflow row ----

namespace {
// A step's two-digit number, as wide as the widest two digits in its font: the digits of the font
// differ in width, and the title column and detail after it would stand a pixel or two apart from
// one step to the next.
class WorkflowStepNumberLabel : public QLabel {
public:
    using QLabel::QLabel;

    // Both hints are widened, since a layout reads the minimum as well as the preferred size and
    // could otherwise squeeze steps to different widths.
    QSize sizeHint() const override { return steady(QLabel::sizeHint()); }
    QSize minimumSizeHint() const override { return steady(QLabel::minimumSizeHint()); }

private:
    QSize steady(QSize size) const {
        // The room a label wants for a text is its ink's box as well as its advance: both, for the
        // widest digits, whatever this step's digits are.
        int widest = 0;
        // Doubled digits are enough for the advance: that of 47 is the mean of those of 44 and 77,
        // so it cannot pass the wider one, kerning aside.
        for (char digit = '0'; digit <= '9'; ++digit) {
            const QString digits(2, QLatin1Char(digit));
            widest =
                std::max({widest, fontMetrics().horizontalAdvance(digits), fontMetrics().boundingRect(digits).width()});
        }
        const QMargins margins = contentsMargins();
        // The label's margin lies on both sides, hence twice, while the contents margins are added
        // side by side. One pixel is spare, and the height stays as QLabel gave it.
        size.setWidth(widest + 1 + margins.left() + margins.right() + 2 * margin());
        return size;
    }
};
} // namespace

PreconstructionWorkflowRow::PreconstructionWorkflowRow(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)) {
    if (m_options.onTap) {
        setCursor(Qt::PointingHandCursor);
    }
    // Built at once so that the row has content and a size before its first resize; the limit must
    // match the one in resizeEvent.
    rebuild(width() >= 760);
}

// The first match wins: a label given by the caller, then "Not required", then the ready state. A
// step both ready and not required therefore reads "Not required".
QString PreconstructionWorkflowRow::statusText() const {
    if (m_options.statusLabel) {
        return *m_options.statusLabel;
    }
    if (m_options.notRequired) {
        return QStringLiteral("Not required");
    }
    return m_options.ready ? QStringLiteral("Ready") : QStringLiteral("To complete");
}

QString PreconstructionWorkflowRow::numberText() const {
    // Padded with zeros to two digits: 7 gives "07", 12 stays "12", and a longer number is not
    // cut.
    return QStringLiteral("%1").arg(m_options.number, 2, 10, QLatin1Char('0'));
}

QString PreconstructionWorkflowRow::titleLine() const {
    // The wide form has a label of its own for the number; the narrow one puts it before the
    // title, as in "07  Title".
    return m_wide ? m_options.title : numberText() + QStringLiteral("  ") + m_options.title;
}

QString PreconstructionWorkflowRow::subtitleLine() const {
    return m_options.detail + QStringLiteral(" \u00B7 ") + statusText();
}

void PreconstructionWorkflowRow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const bool wide = width() >= 760;
    // Rebuilding deletes and recreates the children, so it is done when the form changes and not
    // at every resize.
    if (wide != m_wide) {
        rebuild(wide);
    }
}

void PreconstructionWorkflowRow::mouseReleaseEvent(QMouseEvent *event) {
    // A tap counts when the left button is let go inside the row, so dragging off before letting
    // go cancels it. Other releases go on to the base class.
    if (m_options.onTap && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        m_options.onTap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PreconstructionWorkflowRow::rebuild(bool wide) {
    // `m_built` lets the first call through even when `m_wide` already has the value asked for.
    if (m_built && wide == m_wide) {
        return;
    }
    // Set before the labels are made, because titleLine reads it to decide whether the number
    // belongs in the title.
    m_wide = wide;
    m_built = true;
    // The status button comes from the options and is used again in the new form. It is taken out
    // of the row first, or the deletion below would destroy it with the other children.
    if (m_options.statusButton) {
        m_options.statusButton->setParent(nullptr);
    }
    // Direct children only: each deletes its own descendants, and a list that held those too would
    // delete them twice.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // A widget holds one layout at a time, so the old one must go before the new one can be
    // installed. On the first build there is none, and deleting null does nothing.
    delete layout();
    auto *row = new QHBoxLayout(this);
    if (wide) {
        setFixedHeight(64);
        setMinimumHeight(64);
        row->setContentsMargins(space::items, space::none, space::items, space::none);
        row->setSpacing(space::items);
        row->addWidget(m_options.ready ? new IconTile(QStringLiteral("check"), QStringLiteral("success"), 38)
                                       : new IconTile(m_options.icon, QStringLiteral("accent"), 38));
        auto *number = new WorkflowStepNumberLabel(numberText());
        number->setObjectName(QStringLiteral("workflowNumber"));
        setStyleRole(number, "textRole", QStringLiteral("note"));
        row->addWidget(number);
        // Title and detail each on one line, ending in an ellipsis where the column or row cuts them.
        auto *title = new ElidedLabel(m_options.title, QStringLiteral("title"));
        // The title and the status carry the same object names in both forms, so a lookup by name
        // finds them whichever form is built.
        title->setObjectName(QStringLiteral("workflowTitle"));
        // The column holds the width: a label that may be cut is one its layout gives no room of its
        // own, and the detail would be laid over it.
        auto *titleColumn = new QWidget;
        titleColumn->setFixedWidth(245);
        auto *titleLine = new QHBoxLayout(titleColumn);
        titleLine->setContentsMargins(insets::flush);
        titleLine->addWidget(title);
        row->addWidget(titleColumn);
        auto *detail = new ElidedLabel(m_options.detail);
        detail->setObjectName(QStringLiteral("workflowDetail"));
        // The detail alone has a stretch factor, so it takes the width the other parts leave.
        row->addWidget(detail, 1);
        // The pill's tone follows the ready flag alone, whatever its text says: a step that is not
        // required and not ready is neutral.
        auto *status = new Pill(statusText(), m_options.ready ? QStringLiteral("success") : QStringLiteral("neutral"));
        status->setObjectName(QStringLiteral("workflowStatus"));
        status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the detail gives way, not the pill
        row->addWidget(status, 0, Qt::AlignVCenter);
        if (m_options.statusButton) {
            row->addWidget(m_options.statusButton, 0, Qt::AlignVCenter);
        }
        auto *arrow = new IconTile(QStringLiteral("chevron_right"), QStringLiteral("neutral"), 24);
        row->addWidget(arrow);
    } else {
        // Undoes the fixed height of the wide form, which set both limits to 64; without this the
        // wrapped subtitle would have no room to grow.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        row->setContentsMargins(insets::chip);
        row->addWidget(new IconTile(m_options.icon, QStringLiteral("accent"), 38), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *title = roleLabel(titleLine(), QStringLiteral("title"));
        title->setObjectName(QStringLiteral("workflowTitle"));
        // Detail and status share one wrapping text here, where the wide form has a label and a
        // pill.
        auto *subtitle = new QLabel(subtitleLine());
        subtitle->setObjectName(QStringLiteral("workflowStatus"));
        subtitle->setWordWrap(true);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        row->addLayout(texts, 1);
        if (m_options.statusButton) {
            row->addWidget(m_options.statusButton);
        }
    }
}

// ---- logo ----

QPixmap PellorinLogo::render(int width, bool dark, qreal devicePixelRatio) {
    return pellorinMark(width, dark, devicePixelRatio);
}

QByteArray PellorinLogo::reportPng() { return pellorinReportLogoPng(); }

PellorinLogo::PellorinLogo(int width, bool dark, QWidget *parent) : QLabel(parent), m_dark(dark) {
    setPixmap(render(width, dark, devicePixelRatioF()));
    // The logo's box is four times as wide as high: 200 gives 50. Widths under 4 would divide to
    // 0, so the height is held at 1 or more.
    setFixedSize(width, qMax(1, width / 4));
    setAccessibleName(QStringLiteral("Pellorin"));
}

// ---- ambient background ----

PellorinAmbientBackground::PellorinAmbientBackground(QWidget *child, QColor colour, bool subtle, QWidget *parent)
    : QWidget(parent), m_child(child), m_colour(colour), m_subtle(subtle) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::none);
    if (child) {
        layout->addWidget(child);
    }
}

void PellorinAmbientBackground::setColour(QColor colour) {
    m_colour = colour;
    // The colour is read when painting, so a repaint is all a change needs.
    update();
}

void PellorinAmbientBackground::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The plain colour goes down first on every theme, and the glow is laid over it on a dark one.
    painter.fillRect(rect(), m_colour);
    if (!PellorinTheme::of(this).isDark) {
        return;
    }
    // A cyan glow just beyond the top-right corner. Alignment (x, y) maps -1..1 onto the box; the
    // radius is a share of the shorter side, as the gradient it imitates measures it.
    const qreal ax = m_subtle ? 1.15 : 1.08;
    const qreal ay = m_subtle ? -1.08 : -1.02;
    const qreal radius = (m_subtle ? 1.05 : 1.18) * qMin(width(), height());
    const qreal opacity = m_subtle ? 0.09 : 0.12;
    // On a 400 by 200 box that is not subtle, the centre falls at (416, -2) and the radius is 1.18
    // times 200, or 236.
    const QPointF centre(width() / 2.0 * (1 + ax), height() / 2.0 * (1 + ay));
    QRadialGradient glow(centre, radius);
    QColor cyan = QColor::fromRgba(kitRole::ambientGlow);
    cyan.setAlphaF(opacity);
    QColor clear = m_colour;
    clear.setAlphaF(0);
    glow.setColorAt(0, cyan);
    // The glow has faded out at 72 percent of the radius, about 170 pixels for a radius of 236.
    // Past the radius the last stop goes on, so filling the whole box leaves the rest unchanged.
    glow.setColorAt(0.72, clear);
    glow.setColorAt(1, clear);
    painter.fillRect(rect(), glow);
}

// ---- sketch grid ----

void SketchGridGuidePainter::paint(QPainter &painter, const QSizeF &size) {
    // Saved and restored around the drawing, so the caller's painter gets its own pen back.
    painter.save();
    painter.setPen(QPen(QColor::fromRgba(lineColour), 0.5));
    // Lines start on the left and top edges and stop short of the far ones, so an empty size draws
    // nothing. The step must be above zero for the loops to end.
    for (qreal x = 0; x < size.width(); x += pitch) {
        painter.drawLine(QPointF(x, 0), QPointF(x, size.height()));
    }
    for (qreal y = 0; y < size.height(); y += pitch) {
        painter.drawLine(QPointF(0, y), QPointF(size.width(), y));
    }
    painter.restore();
}

SketchGridGuide::SketchGridGuide(QWidget *parent) : QWidget(parent) {
    // Laid over other widgets, the grid lets clicks through to them, and with no background of its
    // own it leaves them visible between the lines.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SketchGridGuide::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    SketchGridGuidePainter::paint(painter, size());
}

} // namespace pellorin
