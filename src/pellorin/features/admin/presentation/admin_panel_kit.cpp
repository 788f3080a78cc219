/*
 * Builds the portal's small display widgets out of labels, symbols and boxes painted by hand.
 * Constructors do most of the work: they create the child widgets, place them in layouts that give
 * them a parent, and keep pointers to the parts that are read or changed later. The tinted pieces
 * share one alpha helper, so that a single accent gives both a pale fill and a stronger border.
 * Besides painting, two pieces act on events: RoleLine writes its text when it is polished or its
 * palette changes, and ElidedLine cuts its text again at each resize.
 */
#include "features/admin/presentation/admin_panel_kit.h"

#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/form_fields.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace pellorin::admin {

namespace admin_panel_kit {
namespace {

constexpr int iconSquareSide = 42;

// Works on its own copy, so the caller's colour is unchanged and can be used again at another
// strength. The alpha runs from 0 (clear) to 1 (solid).
QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(alpha);
    return colour;
}

// The label is fixed in logical pixels and the screen's pixel ratio is passed on separately, so a
// symbol of 18 takes 18 by 18 of the layout on a screen of any scale. The label has no parent
// until a layout takes it.
QLabel *symbolLabel(const QString &symbol, const QColor &colour, int pixelSize) {
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(symbol, colour, pixelSize, label->devicePixelRatioF()));
    label->setFixedSize(pixelSize, pixelSize);
    return label;
}

void paintTintedBox(QWidget *widget, const QColor &fill, const QColor &border, int cornerRadius) {
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path. Moving the box in by half a pixel puts the border on
    // whole pixels: at the left edge it covers 0 to 1. Without this, half of it would fall outside
    // the widget and be clipped.
    const QRectF box = QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, cornerRadius, cornerRadius);
}

} // namespace
} // namespace admin_panel_kit

AdminIconSquare::AdminIconSquare(const QString &symbol, const QColor &accent, int side, QWidget *parent)
    : QWidget(parent), m_symbol(symbol), m_accent(accent) {
    setFixedSize(side, side);
}

void AdminIconSquare::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(admin_panel_kit::withAlpha(m_accent, 0.45), 1));
    painter.setBrush(admin_panel_kit::withAlpha(m_accent, 0.14));
    painter.drawRoundedRect(box, radius::card, radius::card);
    // Whole-number division: a side of 42 gives a glyph of 21 and an offset of (42 - 21) / 2 = 10,
    // leaving 10 pixels before the glyph and 11 after it.
    const int glyph = width() / 2;
    const QPixmap pixmap = materialPixmap(m_symbol, m_accent, glyph, devicePixelRatioF());
    painter.drawPixmap(QRect((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph), pixmap);
}

// The body is handed over: the column's layout makes it a child of the panel's content, so it is
// deleted along with that content. A caller that keeps its own pointer must not use it after that.
AdminPanel::AdminPanel(const QString &symbol, const QString &title, const QString &subtitle, QWidget *body,
                       const QColor &accent, QWidget *parent)
    : QWidget(parent), m_body(body) {
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    auto *header = new QHBoxLayout;
    header->setSpacing(space::items);
    header->addWidget(new AdminIconSquare(symbol, accent, admin_panel_kit::iconSquareSide), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(space::hairline);
    titles->addWidget(sizedLabel(title, 18, QFont::Black, QStringLiteral("primary")));
    m_subtitle = roleLabel(subtitle, QStringLiteral("muted"));
    titles->addWidget(m_subtitle);
    // The stretch of 1 gives the titles all the width the icon leaves. The icon is aligned to the
    // top, so it stays beside the title when the texts grow taller than the square.
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addWidget(body);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content));
}

// The constructor has already cut the text in the default font. A later resize, such as the one
// when a layout places the line, measures it again in the font set here.
ElidedLine *elidedLine(const QString &text, int points, QFont::Weight weight, const QString &role) {
    auto *line = new ElidedLine(text);
    QFont font = line->font();
    font.setPointSize(points);
    font.setWeight(weight);
    line->setFont(font);
    setStyleRole(line, "textRole", role);
    return line;
}

// Read back from the label, which is the one place the subtitle is kept.
QString AdminPanel::subtitle() const { return m_subtitle->text(); }

void AdminPanel::setSubtitle(const QString &subtitle) { m_subtitle->setText(subtitle); }

SplitStat::SplitStat(const QString &label, const QString &value, std::optional<QColor> valueColour, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::none, space::tight, space::none, space::tight);
    row->setSpacing(space::items);
    m_label = roleLabel(label, QStringLiteral("muted"));
    // A given colour is applied directly; without one the value takes the "primary" text role.
    m_value = valueColour ? tintedLabel(value, 18, QFont::Black, *valueColour, false)
                          : sizedLabel(value, 18, QFont::Black, QStringLiteral("primary"), false);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_label, 1);
    row->addWidget(m_value, 0, Qt::AlignRight | Qt::AlignVCenter);
}

// The text label is left empty here and filled by event(). This is why plainText() puts its answer
// together from the two stored strings and does not read the label.
RoleLine::RoleLine(const QString &role, const QString &description, QWidget *parent)
    : QWidget(parent), m_role(role), m_description(description) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::none, space::tight, space::none, space::tight);
    row->setSpacing(space::related);
    row->addWidget(admin_panel_kit::symbolLabel(QStringLiteral("check_circle"), QColor(adminpalette::green), 18), 0,
                   Qt::AlignTop);
    m_text = new QLabel;
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    row->addWidget(m_text, 1);
}

QString RoleLine::plainText() const { return m_role + QStringLiteral(": ") + m_description; }

// The paragraph's two colours are the theme's where the line is placed, known once it is polished.
bool RoleLine::event(QEvent *event) {
    // The colours are written into the HTML itself, so a changed palette does not reach them until
    // the paragraph is written again.
    if (event->type() == QEvent::Polish || event->type() == QEvent::PaletteChange) {
        // Both texts are escaped because the label reads rich text, where a "<" or "&" of theirs
        // would count as markup. All four values go in with one arg() call, so a "%1" inside a
        // description is left as it stands.
        m_text->setText(QStringLiteral("<span style=\"color:%1; font-weight:800\">%2: </span>"
                                       "<span style=\"color:%3\">%4</span>")
                            .arg(PortalTheme::titleText(this).name(), m_role.toHtmlEscaped(),
                                 PortalTheme::bodyText(this).name(), m_description.toHtmlEscaped()));
    }
    // The event still goes on to QWidget, which has its own work to do for it.
    return QWidget::event(event);
}

NoticeBox::NoticeBox(const QString &text, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::panel);
    m_text = roleLabel(text, QStringLiteral("muted"));
    layout->addWidget(m_text);
}

QString NoticeBox::text() const { return m_text->text(); }

// The label is a child widget, so it is drawn after this and its text lies on top of the tint.
void NoticeBox::paintEvent(QPaintEvent *) {
    const QColor cyan(adminpalette::cyan);
    admin_panel_kit::paintTintedBox(this, admin_panel_kit::withAlpha(cyan, 0.10),
                                    admin_panel_kit::withAlpha(cyan, 0.40), radius::card);
}

NoticeBox *emptyLine(const QString &text) { return new NoticeBox(text); }

AdminStatePanel::AdminStatePanel(const QString &symbol, const QString &title, const QString &message, QWidget *parent)
    : QWidget(parent), m_title(title), m_message(message) {
    auto *content = new QWidget;
    auto *centre = new QVBoxLayout(content);
    centre->setAlignment(Qt::AlignCenter);
    auto *inner = new QWidget;
    // On a wide panel the column stops at 560 and the layout around it keeps it in the middle; on
    // a narrower one it shrinks with the panel.
    inner->setMaximumWidth(560);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(admin_panel_kit::symbolLabel(symbol, QColor(adminpalette::violet), 46), 0, Qt::AlignHCenter);
    QLabel *heading = sizedLabel(title, 22, QFont::Black, QStringLiteral("primary"));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    QLabel *text = roleLabel(message, QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    centre->addWidget(inner);
    auto *panel = new PortalPanel(content);
    panel->setFixedHeight(260);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(panel);
}

// m_full holds the whole text, while QLabel's own text() returns the cut one, so callers that need
// the original must use fullText().
ElidedLine::ElidedLine(const QString &text, QWidget *parent) : QLabel(parent), m_full(text) {
    setWordWrap(false);
    setToolTip(text);
    elide();
}

void ElidedLine::setFullText(const QString &text) {
    // The same text again costs no measuring and no repaint, which counts where rows are refilled
    // at each keystroke.
    if (text == m_full) {
        return;
    }
    m_full = text;
    setToolTip(text);
    elide();
}

// QLabel would ask for the width of the text it shows now, and a layout could then not make the
// line narrower. A minimum of 0 lets it shrink, and the height stays that of the label.
QSize ElidedLine::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

void ElidedLine::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

// Cuts from m_full and not from the text on show, so a line that grows wider gets its words back.
// The width is taken as at least 1, also while the widget has none.
void ElidedLine::elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(width(), 1))); }

MetricCard::MetricCard(const QString &symbol, const QString &label, const QString &value, const QString &caption,
                       const QColor &accent, QWidget *parent)
    : QWidget(parent), m_accent(accent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::panel);
    column->setSpacing(space::tight);
    column->addWidget(new AdminIconSquare(symbol, accent, admin_panel_kit::iconSquareSide));
    column->addSpacing(space::related);
    column->addWidget(roleLabel(label, QStringLiteral("muted")));
    m_value = sizedLabel(value, 25, QFont::Black, QStringLiteral("primary"), false);
    column->addWidget(m_value);
    // Without a caption no line is added and m_caption stays null, so users of captionText() must
    // check it.
    if (!caption.isEmpty()) {
        m_caption = new ElidedLine(caption);
        QFont font = m_caption->font();
        font.setPointSize(12);
        m_caption->setFont(font);
        setStyleRole(m_caption, "textRole", QStringLiteral("muted"));
        column->addWidget(m_caption);
    }
}

void MetricCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom margin leaves room for the shadow, which is the same box moved down by 3. In a
    // card 100 high the box runs from 0.5 to 96.5 and the shadow from 3.5 to 99.5, still inside
    // the widget. The shadow is painted first so that the card covers all but its lower edge.
    const QRectF box = QRectF(rect()).adjusted(1.5, 0.5, -1.5, -3.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(admin_panel_kit::withAlpha(m_accent, 0.10)); // the faint accent shadow
    painter.drawRoundedRect(box.translated(0, 3), radius::card, radius::card);
    painter.setPen(QPen(admin_panel_kit::withAlpha(m_accent, 0.55), 1));
    painter.setBrush(PortalTheme::softSurface(this));
    painter.drawRoundedRect(box, radius::card, radius::card);
}

AdminTextField::AdminTextField(const QString &hint, const QString &symbol, std::optional<Qt::InputMethodHints> keyboard,
                               int lines, QWidget *parent)
    : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::related);
    // Beside several lines the symbol sits at the top, next to the first one; beside a single line
    // it is centred.
    row->addWidget(admin_panel_kit::symbolLabel(symbol, PortalTheme::bodyText(this), 20), 0,
                   lines > 1 ? Qt::AlignTop : Qt::AlignVCenter);
    // A count of 0 or less still gives one line. The same number is passed twice to the field.
    const int shown = std::max(lines, 1);
    m_field = new TextField(hint, shown, shown, keyboard);
    QFont font = m_field->editor()->font();
    font.setWeight(QFont::DemiBold);
    m_field->editor()->setFont(font);
    row->addWidget(m_field, 1);
}

QString AdminTextField::text() const { return m_field->text(); }

void AdminTextField::setText(const QString &text) { m_field->setText(text); }

} // namespace pellorin::admin
