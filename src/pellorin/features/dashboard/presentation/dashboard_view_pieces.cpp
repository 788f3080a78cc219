#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "core/theme/dashboard_palette.h"

#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/cached_drop_shadow.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/panel_header.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace {

QColor tintedColour(QColor colour, qreal opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

QFrame *dividerLine() {
    auto *line = new QFrame;
    line->setFixedHeight(1);
    setStyleRole(line, "surface", QStringLiteral("divider"));
    return line;
}

} // namespace

PanelHeader::PanelHeader(const QString &title, const QString &subtitle, QWidget *parent)
    : QWidget(parent), m_title(roleLabel(title, QStringLiteral("title"))),
      m_subtitle(roleLabel(subtitle, QStringLiteral("note"))) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::tight);
    layout->addWidget(m_title);
    layout->addWidget(m_subtitle);
    layout->addSpacing(space::related);
    layout->addWidget(dividerLine());
}

DashboardEmptyState::DashboardEmptyState(const QString &symbol, const QString &title, const QString &message,
                                         const std::optional<QString> &actionLabel, std::function<void()> action,
                                         QWidget *parent)
    : QWidget(parent) {
    setMaximumWidth(maximumBlockWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::page);
    layout->setSpacing(space::related);
    layout->addWidget(new IconTile(symbol, QStringLiteral("accent"), 56), 0, Qt::AlignHCenter);
    auto *titleLabel = roleLabel(title, QStringLiteral("title"));
    titleLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(titleLabel);
    auto *messageLabel = roleLabel(message, QStringLiteral("muted"));
    messageLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(messageLabel);
    if (actionLabel && action) {
        m_action = primaryButton(*actionLabel, QStringLiteral("add"));
        connect(m_action, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
        layout->addWidget(m_action, 0, Qt::AlignHCenter);
    }
}

void DashboardEmptyState::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    askForItsHeight();
}

bool DashboardEmptyState::event(QEvent *event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        askForItsHeight();
    }
    return handled;
}

void DashboardEmptyState::askForItsHeight() {
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > 0 && needed != minimumHeight()) {
        setMinimumHeight(needed);
    }
}

TintedSymbolTile::TintedSymbolTile(Shape shape, const QString &symbol, const QColor &colour, QWidget *parent)
    : QWidget(parent), m_shape(shape), m_symbol(symbol), m_colour(colour) {
    setFixedSize(sizeHint());
    setAccessibleName(symbol);
    if (shape == Shape::cardTitle) {
        // The tile never changes its look, so its shadow is drawn once rather than on every paint.
        auto *shadow = new CachedDropShadowEffect(this);
        shadow->setBlurRadius(14);
        shadow->setOffset(0, 4);
        shadow->setColor(tintedColour(colour, 0.12));
        setGraphicsEffect(shadow);
    }
}

QSize TintedSymbolTile::sizeHint() const {
    switch (m_shape) {
    case Shape::cardTitle: return {36, 36};
    case Shape::metric: return {38, 38};
    case Shape::clear: return {28, 28};
    }
    return {36, 36};
}

void TintedSymbolTile::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath tile;
    int glyph = 20;
    switch (m_shape) {
    case Shape::cardTitle: {
        tile.addRoundedRect(area, 10, 10);
        QLinearGradient fill(area.topLeft(), area.bottomRight());
        fill.setColorAt(0, tintedColour(m_colour, 0.18));
        fill.setColorAt(1, tintedColour(m_colour, 0.08));
        painter.fillPath(tile, fill);
        painter.setPen(QPen(tintedColour(m_colour, 0.18), 1));
        break;
    }
    case Shape::metric:
        tile.addRoundedRect(area, 10, 10);
        painter.fillPath(tile, tintedColour(m_colour, 0.14));
        painter.setPen(QPen(tintedColour(m_colour, 0.28), 1));
        break;
    case Shape::clear:
        tile.addEllipse(area);
        painter.fillPath(tile, tintedColour(m_colour, 0.14));
        painter.setPen(Qt::NoPen);
        glyph = 16;
        break;
    }
    painter.drawPath(tile);
    const QPixmap icon = materialPixmap(m_symbol, m_colour, glyph, devicePixelRatioF());
    if (!icon.isNull()) {
        painter.drawPixmap(QPoint((width() - glyph) / 2, (height() - glyph) / 2), icon);
    }
}

TintedSymbolTile *cardTitleIcon(const QString &symbol, const QColor &accent) {
    return new TintedSymbolTile(TintedSymbolTile::Shape::cardTitle, symbol, accent);
}

TintedSymbolTile *portfolioMetricIcon(const QString &symbol, const QColor &colour) {
    return new TintedSymbolTile(TintedSymbolTile::Shape::metric, symbol, colour);
}

TintedSymbolTile *portfolioClearIcon(const QColor &colour) {
    return new TintedSymbolTile(TintedSymbolTile::Shape::clear, QStringLiteral("check"), colour);
}

ElidingLabel::ElidingLabel(const QString &text, QWidget *parent) : QLabel(text, parent), m_full(text) {
    setWordWrap(false);
    setToolTip(text);
}

void ElidingLabel::setFullText(const QString &text) {
    m_full = text;
    setToolTip(text);
    setText(text);
    if (isVisible()) {
        elide();
    }
}

QSize ElidingLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) + 2, QLabel::minimumSizeHint().height()};
}

void ElidingLabel::resizeEvent(QResizeEvent *event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidingLabel::elide() {
    const QString shown = fontMetrics().elidedText(m_full, Qt::ElideRight, contentsRect().width());
    if (shown != text()) {
        setText(shown);
    }
}

PortfolioSummaryMetric::PortfolioSummaryMetric(const QString &label, const QString &value, const QColor &colour,
                                               const QString &symbol, bool prominent, QWidget *parent)
    : QWidget(parent), m_label(new ElidingLabel(label)), m_value(new ElidingLabel(value)) {
    setStyleRole(m_label, "textRole", QStringLiteral("caption"));
    setStyleRole(m_value, "textRole", QStringLiteral("title"));
    if (prominent) {
        setMinimumHeight(prominentMinimumHeight);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(insets::row);
        layout->setSpacing(space::items);
        layout->addWidget(portfolioMetricIcon(symbol, colour), 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::hairline);
        texts->addStretch();
        texts->addWidget(m_label);
        texts->addWidget(m_value);
        texts->addStretch();
        layout->addLayout(texts, 1);
        return;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::chip);
    layout->setSpacing(space::tight);
    auto *top = new QHBoxLayout;
    top->setSpacing(space::tight);
    auto *dot = new QLabel;
    dot->setObjectName(QStringLiteral("metricDot"));
    dot->setPixmap(dotIcon(colour, 10, 8).pixmap(10, 10));
    dot->setFixedSize(10, 10);
    top->addWidget(dot, 0, Qt::AlignVCenter);
    top->addWidget(m_label, 1);
    layout->addLayout(top);
    layout->addWidget(m_value);
}

int PortfolioSummaryMetric::naturalWidth() const {
    m_label->ensurePolished();
    m_value->ensurePolished();
    const auto whole = [](const ElidingLabel *text) {
        const QMargins m = text->contentsMargins();
        return text->fontMetrics().horizontalAdvance(text->fullText()) + m.left() + m.right() + 2 * text->margin();
    };
    const QMargins m = layout()->contentsMargins();
    int line = whole(m_value);
    if (auto *dot = findChild<QLabel *>(QStringLiteral("metricDot"))) {
        line = std::max(line, dot->width() + layout()->spacing() + whole(m_label));
    } else {
        line = std::max(line, whole(m_label));
    }
    return m.left() + m.right() + line + 2; // the labels' own rounding
}

FittedValue::FittedValue(const QString &text, QWidget *parent) : QWidget(parent), m_text(text) {
    setToolTip(text);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QFont FittedValue::fittedFont() const {
    QFont fitted = font();
    fitted.setBold(true);
    const int room = contentsRect().width();
    // Hinting makes type narrow in steps: shrink by the shortfall, then a step at a time.
    for (int tries = 0; tries < 40 && room > 0; ++tries) {
        const int needed = QFontMetrics(fitted).horizontalAdvance(m_text);
        if (needed <= room) {
            break;
        }
        const qreal scale = std::min(0.97, qreal(room) / qreal(needed));
        if (fitted.pointSizeF() > 0) {
            if (fitted.pointSizeF() <= 1) {
                break;
            }
            fitted.setPointSizeF(std::max(1.0, fitted.pointSizeF() * scale));
        } else {
            if (fitted.pixelSize() <= 1) {
                break;
            }
            fitted.setPixelSize(std::max(1, std::min(fitted.pixelSize() - 1, int(fitted.pixelSize() * scale))));
        }
    }
    return fitted;
}

QSize FittedValue::sizeHint() const {
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return {metrics.horizontalAdvance(m_text) + 2, metrics.height()};
}

QSize FittedValue::minimumSizeHint() const { return {12, sizeHint().height()}; }

void FittedValue::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setFont(fittedFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

SmallStack::SmallStack(const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent), m_value(new FittedValue(value)) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::hairline);
    layout->addWidget(roleLabel(label, QStringLiteral("caption"), false));
    layout->addWidget(m_value);
}

PortfolioSummaryFrame::Colours PortfolioSummaryFrame::colours(bool dark) {
    const dashboardpalette::SummaryFrame &frame =
        dark ? dashboardpalette::summaryFrameDark : dashboardpalette::summaryFrameLight;
    return Colours{QColor(frame.from), QColor(frame.to), QColor(frame.border)};
}

PortfolioSummaryFrame::PortfolioSummaryFrame(QWidget *parent) : QFrame(parent) {
    setContentsMargins(shadowRoom + space::groups, shadowRoom + space::groups, shadowRoom + space::groups,
                       shadowRoom + space::groups);
}

void PortfolioSummaryFrame::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Colours colours = PortfolioSummaryFrame::colours(PortalTheme::isDark(this));
    const QRectF area = QRectF(rect()).adjusted(shadowRoom, shadowRoom / 2.0, -shadowRoom, -shadowRoom * 1.5);
    // A soft shadow: a few widening rounded outlines of the accent, faint and fainter, below the frame.
    painter.setPen(Qt::NoPen);
    for (int step = shadowRoom; step > 0; --step) {
        QPainterPath ring;
        ring.addRoundedRect(area.adjusted(-step, -step + 3, step, step + 3), 18 + step, 18 + step);
        painter.fillPath(ring, tintedColour(QColor(PellorinTheme::accent), 0.012));
    }
    QPainterPath frame;
    frame.addRoundedRect(area, 18, 18);
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0, colours.from);
    fill.setColorAt(1, colours.to);
    painter.fillPath(frame, fill);
    painter.setPen(QPen(colours.border, 1));
    painter.drawPath(frame);
}

} // namespace pellorin::dashboard
