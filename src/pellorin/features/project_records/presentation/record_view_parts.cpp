/*
 * Builds the small widgets that record rows and cards are put together from: tinted boxes, pills,
 * badges, labelled values, metric tiles and a status selector. The tinted pieces rest on
 * TintedBox, which paints its fill and border from one colour, while the texts that need weight
 * share one label helper. The free functions return widgets without a parent, so the caller owns
 * them until they are placed in a layout or given a parent. Category and status colours are looked
 * up from the record domain and the theme, not passed along with the text.
 */
#include "features/project_records/presentation/record_view_parts.h"

#include "core/theme/document_palette.h"
#include "core/theme/series_palette.h"
#include "core/theme/status_tones.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/register_status.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::project_records {

namespace {

QColor withOpacity(QColor colour, qreal opacity) {
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

QPixmap dot(QColor colour, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap starts with undefined content, so it is cleared before the circle is drawn; the
    // corners around the circle stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, 0, size, size));
    return pixmap;
}

QLabel *heavyLabel(const QString &text, int pointDelta) {
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setWeight(QFont::Black);
    // The size is relative to the label's default font but is held at 6 points or more: 9 with a
    // delta of -2 gives 7, while 7 with -2 would give 5 and is raised to 6.
    font.setPointSizeF(std::max(6.0, font.pointSizeF() + pointDelta));
    label->setFont(font);
    return label;
}

} // namespace

TintedBox::TintedBox(QColor colour, qreal fillOpacity, qreal borderOpacity, qreal radius, QWidget *parent)
    : QFrame(parent), m_colour(colour), m_fillOpacity(fillOpacity), m_borderOpacity(borderOpacity), m_radius(radius) { }

// Changes the colour and both opacities but keeps the radius, then schedules a repaint, since the
// values are read only when painting.
void TintedBox::setTint(QColor colour, qreal fillOpacity, qreal borderOpacity) {
    m_colour = colour;
    m_fillOpacity = fillOpacity;
    m_borderOpacity = borderOpacity;
    update();
}

void TintedBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(withOpacity(m_colour, m_borderOpacity), 1));
    painter.setBrush(withOpacity(m_colour, m_fillOpacity));
    // A pen one pixel wide is centred on its path, so the rectangle is drawn in by half a pixel on
    // each side. The border of a box 78 wide then runs from 0.5 to 77.5 and is neither cut at the
    // edge nor smeared over two pixels.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

RecordPill::RecordPill(const QString &text, QColor colour, bool blackText, QWidget *parent)
    : TintedBox(colour, 0.10, 0.28, 999, parent) {
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(space::related, space::hairline, space::related, space::hairline);
    m_label = heavyLabel(text, -2);
    // The text follows the look of the surface the pill is placed on (white on a dark panel, dark on
    // a light one), known only once placed; black when asked for.
    if (blackText) {
        QPalette palette = m_label->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(docpalette::ink));
        m_label->setPalette(palette);
    }
    layout->addWidget(m_label);
    // The size hint is the upper limit for the width and the exact height, so a layout with room
    // to spare does not stretch the pill beyond its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QWidget *recordReferenceBadge(const ProjectActionItem &record) {
    const QColor colour(seriesColour(records::categoryHue(record.category)));
    auto *badge = new TintedBox(colour, 0.12, 0.35, 10);
    badge->setObjectName(QStringLiteral("record-reference"));
    badge->setFixedWidth(78);
    auto *column = new QVBoxLayout(badge);
    column->setContentsMargins(space::tight, space::related, space::tight, space::related);
    column->setSpacing(space::tight);
    auto *icon = new QLabel;
    icon->setPixmap(materialPixmap(records::categoryIcon(record.category), colour, 20));
    icon->setAlignment(Qt::AlignCenter);
    auto *reference = heavyLabel(record.displayReference(), -2);
    reference->setAlignment(Qt::AlignCenter);
    // The badge has a fixed width, so a long reference has to wrap instead of widening it; the
    // stretch below keeps icon and reference at the top when the row is taller.
    reference->setWordWrap(true);
    column->addWidget(icon);
    column->addWidget(reference);
    column->addStretch(1);
    return badge;
}

RecordPill *recordCategoryPill(const QString &category) {
    return new RecordPill(category, seriesColour(records::categoryHue(category)));
}

QWidget *recordMetaItem(const QString &icon, const QString &label, const QString &value, QColor colour) {
    auto *item = new QWidget;
    auto *row = new QHBoxLayout(item);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::tight);
    auto *glyph = new QLabel;
    glyph->setPixmap(materialPixmap(icon, colour, 15));
    auto *text = new QLabel(label + QStringLiteral(": "));
    auto *shown = heavyLabel(value, 0);
    shown->setObjectName(QStringLiteral("record-meta-value"));
    row->addWidget(glyph);
    row->addWidget(text);
    row->addWidget(shown);
    // The icon, label and value are separate widgets, so the joined text is set on their parent
    // for assistive tools to read as one item. The colour reaches only the icon.
    item->setAccessibleName(label + QStringLiteral(": ") + value);
    return item;
}

QWidget *actionMetricTile(const QString &label, const QString &value, QColor colour) {
    auto *tile = new TintedBox(colour, 0.10, 0.28, 8);
    tile->setFixedWidth(116);
    tile->setAccessibleName(label + QStringLiteral(" ") + value);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(space::items, space::items, space::items, space::items);
    column->setSpacing(space::related);
    auto *top = new QHBoxLayout;
    top->setSpacing(space::tight);
    auto *marker = new QLabel;
    marker->setPixmap(dot(colour, 7));
    auto *name = new QLabel(label);
    QFont small = name->font();
    small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    name->setFont(small);
    top->addWidget(marker);
    // The name takes all the spare width, which keeps the dot at the left edge beside it.
    top->addWidget(name, 1);
    column->addLayout(top);
    auto *number = heavyLabel(value, 8);
    number->setObjectName(QStringLiteral("metric-value"));
    column->addWidget(number);
    return tile;
}

ActionStatusSelectField::ActionStatusSelectField(const QString &status, std::function<void(QString)> onChanged,
                                                 QWidget *parent)
    : QComboBox(parent), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("record-status"));
    // As wide as its longest choice, so no status is cut whichever is shown or picked.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setAccessibleName(QStringLiteral("Status"));
    for (const QString &option : records::registerStatuses()) {
        addItem(QIcon(dot(statusToneColour(records::actionStatusTone(option)), 9)), option);
    }
    // The given status goes through the parser and back to text, so it is spelt exactly as one of
    // the options just added; setCurrentText selects only an item whose text matches.
    const QString shown = records::registerStatusText(records::parseRegisterStatus(status));
    setCurrentText(shown);
    // The activated signal comes from a user's choice and not from setCurrentText, so showing a
    // status never reports a change. It also comes when the status already shown is picked again,
    // so the callback can receive an unchanged value.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && m_onChanged) {
            m_onChanged(itemText(index));
        }
    });
}

QLabel *registerSymbol(const QString &symbol, QColor colour, int size) {
    auto *label = new QLabel;
    label->setPixmap(materialPixmap(symbol, colour, size));
    return label;
}

} // namespace pellorin::project_records
