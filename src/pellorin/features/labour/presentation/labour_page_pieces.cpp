/*
 * Builds the display widgets of the labour page from two shared helpers: a painted tile for a
 * symbol and a label factory that applies wrapping and a text role. The introduction and the
 * metric put their content in an inner widget, wrap that in a PortalPanel and fill themselves with
 * it through a flush outer layout. After construction a metric can take a new value and a table
 * heading a new subtitle. The table heading also watches its own width and turns its layout when
 * it crosses the stacking limit.
 */
#include "features/labour/presentation/labour_page_pieces.h"

#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/material_symbols.h"
#include "shared/portal/portal_panel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>

namespace pellorin::labour {

namespace page_pieces {
namespace {

// The side of the whole tile; the glyph inside it comes out smaller, see paintEvent().
constexpr int introIconSize = 44;
// A glyph size, not a tile size: the metric adds spacing to it to get its tile, and the empty
// state draws its icon at exactly this size.
constexpr int metricIconSize = 22;

// The symbol on a square tinted with its accent at 15 % opacity.
class LabourSymbolTile : public QWidget {
public:
    LabourSymbolTile(const QString &symbol, QColor accent, int side, QWidget *parent = nullptr)
        : QWidget(parent), m_symbol(symbol), m_accent(accent) {
        // Fixed, so a layout cannot stretch the tile out of square.
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The background works on a copy, since the glyph is drawn in the accent itself.
        // setAlphaF() replaces any alpha the accent had; it does not multiply it.
        QColor tint = m_accent;
        tint.setAlphaF(0.15);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawRoundedRect(rect(), radius::control, radius::control);
        // The glyph takes 55 % of the side, in whole pixels. A side of 44 gives 484 / 20 = 24,
        // which leaves (44 - 24) / 2 = 10 on each edge. The multiplication has to come first, as
        // 11 / 20 alone is 0 in integers.
        const int glyph = width() * 11 / 20;
        // Requested on each paint with the current pixel ratio, so a repaint after a move to a
        // screen with another scale uses that screen's ratio.
        const QPixmap icon = materialPixmap(m_symbol, m_accent, glyph, devicePixelRatioF());
        painter.drawPixmap((width() - glyph) / 2, (height() - glyph) / 2, icon);
    }

private:
    QString m_symbol;
    QColor m_accent;
};

// Labels wrap by default so that long text does not force its card wide; a caller that needs a
// single line turns wrapping off again. Inside the function the local variable hides the
// function's own name.
QLabel *label(const QString &text, const QString &role, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    setStyleRole(label, "textRole", role);
    return label;
}

} // namespace
} // namespace page_pieces

QString labourMoney(qint64 pence) { return formatPence(pence); }

LabourIntroPanel::LabourIntroPanel(const QString &symbol, const QString &title, const QString &text, QColor accent,
                                   QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("labourIntroPanel"));
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::groups);
    // Pinned to the top so the symbol stays beside the title when the text below it wraps over
    // several lines.
    row->addWidget(new page_pieces::LabourSymbolTile(symbol, accent, page_pieces::introIconSize), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    auto *heading = page_pieces::label(title, QStringLiteral("title"), inner);
    heading->setObjectName(QStringLiteral("labourIntroTitle"));
    texts->addWidget(heading);
    texts->addWidget(page_pieces::label(text, QStringLiteral("muted"), inner));
    // The stretch gives the texts all the width the fixed tile leaves over.
    row->addLayout(texts, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(inner, insets::panel));
}

LabourMetric::LabourMetric(const QString &label, const QString &value, const QString &symbol,
                           const QString &explanation, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("labourMetric"));
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(new page_pieces::LabourSymbolTile(symbol, QColor::fromRgba(PellorinTheme::accent),
                                                     page_pieces::metricIconSize + space::items),
                   0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    m_label = page_pieces::label(label, QStringLiteral("caption"), inner);
    m_label->setObjectName(QStringLiteral("labourMetricLabel"));
    m_value = page_pieces::label(value, QStringLiteral("title"), inner);
    m_value->setObjectName(QStringLiteral("labourMetricValue"));
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    row->addLayout(texts, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(inner, insets::card, true));
    // Set on the outer widget, so the 190 includes the panel's frame and insets.
    setMinimumWidth(minimumCardWidth);
    // With no explanation there is no tooltip at all, rather than one that merely repeats the
    // label. Here `label` is the parameter, which hides the method of that name.
    if (!explanation.isEmpty()) {
        setToolTip(label + u'\n' + explanation);
    }
}

QString LabourMetric::label() const { return m_label->text(); }
QString LabourMetric::value() const { return m_value->text(); }
void LabourMetric::setValue(const QString &value) { m_value->setText(value); }

// `action` may be null, which leaves a heading of text alone; otherwise the layout makes it a
// child of this widget.
LabourTableHeading::LabourTableHeading(const QString &title, const QString &subtitle, QWidget *action, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("labourTableHeading"));
    // The starting direction has to agree with m_below being false: place() compares against that
    // flag and would otherwise skip a switch that is needed.
    m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::items);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    auto *heading = page_pieces::label(title, QStringLiteral("cardTitle"), this);
    heading->setObjectName(QStringLiteral("labourTableTitle"));
    m_subtitle = page_pieces::label(subtitle, QStringLiteral("muted"), this);
    m_subtitle->setObjectName(QStringLiteral("labourTableSubtitle"));
    texts->addWidget(heading);
    texts->addWidget(m_subtitle);
    m_layout->addLayout(texts, 1);
    if (action) {
        // Left alignment keeps the control at its own width when it is stacked under the texts,
        // instead of filling the row.
        m_layout->addWidget(action, 0, Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void LabourTableHeading::setSubtitle(const QString &subtitle) { m_subtitle->setText(subtitle); }

void LabourTableHeading::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    place(event->size().width());
}

// Acts only when the limit is crossed, so ordinary resizing does not invalidate the layout each
// time. The limit itself still counts as wide: 600 keeps the action on the right, 599 puts it
// below.
void LabourTableHeading::place(int width) {
    const bool below = width < stackBelowWidth;
    if (below == m_below) {
        return;
    }
    m_below = below;
    m_layout->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

LabourEmptyState::LabourEmptyState(const QString &symbol, const QString &text, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("labourEmptyState"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(insets::card);
    row->setSpacing(space::related);
    // This stretch and the one at the end share the spare width equally, which centres the icon
    // and message.
    row->addStretch(1);
    auto *icon = new QLabel(this);
    icon->setPixmap(
        materialPixmap(symbol, PellorinTheme::of(this).mutedText, page_pieces::metricIconSize, devicePixelRatioF()));
    row->addWidget(icon);
    auto *message = page_pieces::label(text, QStringLiteral("muted"), this);
    // A wrapping label prefers a narrower shape, and the stretches would take the remaining width
    // and break a short message over lines.
    message->setWordWrap(false);
    row->addWidget(message);
    row->addStretch(1);
}

} // namespace pellorin::labour
