/*
 * Shows project-control totals as cards that open a breakdown when activated. The panel makes its
 * card widgets once, from default totals, and later inputs go through setInputs and setFigures,
 * which hand new texts to the same widgets by position. That works as long as featureCards gives
 * its cards in the same order for any totals. The latest summary is kept in m_summary, and a card
 * passes it on together with its own kind.
 */
#include "features/dashboard/presentation/project_controls_panel.h"
#include "shared/kit/symbol_label.h"

#include "core/theme/pellorin_theme.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "features/dashboard/presentation/feature_breakdown_dialog.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

// Lays out the card with empty labels and lets setCard fill them at the end. Title, symbol,
// accent, accessible name and `open` are set here alone, so a card widget stays with the kind it
// was made for.
FeatureSummaryCard::FeatureSummaryCard(const FeatureCard &card, std::function<void()> open, QWidget *parent)
    : DashboardLinkRow(std::move(open), parent), m_accent(dashboardAccentColour(card.accent)), m_value(new QLabel),
      m_caption(roleLabel(QString(), QStringLiteral("caption"), false)) {
    setObjectName(QStringLiteral("featureCard"));
    setAccessibleName(card.title);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::card);
    layout->setSpacing(space::tight);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::related);
    head->addWidget(cardTitleIcon(card.symbol, m_accent), 0, Qt::AlignVCenter);
    auto *title = new ElidingLabel(card.title);
    title->setObjectName(QStringLiteral("featureCardTitle"));
    setStyleRole(title, "textRole", QStringLiteral("title"));
    head->addWidget(title, 1);
    head->addWidget(symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 20), 0,
                    Qt::AlignVCenter);
    layout->addLayout(head);
    m_value->setObjectName(QStringLiteral("featureCardValue"));
    setStyleRole(m_value, "textRole", QStringLiteral("title"));
    // The font is taken after the style role is set and enlarged from there: a 10 point title
    // becomes an 18 point headline.
    QFont headlineFont = m_value->font();
    headlineFont.setPointSizeF(headlineFont.pointSizeF() * 1.8);
    headlineFont.setWeight(QFont::Black);
    m_value->setFont(headlineFont);
    layout->addWidget(m_value);
    m_caption->setObjectName(QStringLiteral("featureCardCaption"));
    layout->addWidget(m_caption);
    // Four line labels are made whatever the card holds. Their order in m_lines is the order of
    // card.lines.
    for (int i = 0; i < 4; ++i) {
        auto *line = new QHBoxLayout;
        line->setSpacing(space::related);
        auto *dot = new QLabel;
        dot->setPixmap(dotIcon(m_accent, 8, 6).pixmap(8, 8));
        dot->setFixedSize(8, 8);
        line->addWidget(dot, 0, Qt::AlignVCenter);
        auto *text = new ElidingLabel(QString());
        text->setObjectName(QStringLiteral("featureCardLine"));
        setStyleRole(text, "textRole", QStringLiteral("muted"));
        line->addWidget(text, 1);
        layout->addLayout(line);
        m_lines << text;
    }
    setCard(card);
}

// Title, symbol and accent are left alone. The loop stops at the shorter of the two lists: a fifth
// line is ignored, and a label without a new line keeps its text.
void FeatureSummaryCard::setCard(const FeatureCard &card) {
    // Only changed texts are set: a panel rebuild hands most of them unchanged.
    if (m_value->text() != card.value) {
        m_value->setText(card.value);
    }
    if (m_caption->text() != card.caption) {
        m_caption->setText(card.caption);
    }
    for (qsizetype i = 0; i < m_lines.size() && i < card.lines.size(); ++i) {
        if (m_lines.at(i)->fullText() != card.lines.at(i)) {
            m_lines.at(i)->setFullText(card.lines.at(i));
        }
    }
}

QString FeatureSummaryCard::headline() const { return m_value->text(); }

QString FeatureSummaryCard::caption() const { return m_caption->text(); }

// Reads the full texts rather than the elided ones, so the result does not depend on how wide the
// card is.
QStringList FeatureSummaryCard::lines() const {
    QStringList texts;
    for (const ElidingLabel *line : m_lines) {
        texts << line->fullText();
    }
    return texts;
}

// Draws the card's surface and outline itself, without the base class. The half-pixel inset puts
// the 1 px pen on pixel centres: a card 200 wide is outlined from 0.5 to 199.5. Focus is shown by
// the hover surface.
void FeatureSummaryCard::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(path, hasFocus() ? PortalTheme::hoverSurface(this) : PortalTheme::softSurface(this));
    painter.setPen(QPen(PortalTheme::divider(this), 1));
    painter.drawPath(path);
}

// An empty `open` falls back to showFeatureBreakdownDialog. The cards exist before the first
// inputs arrive, so setFigures has widgets to write to.
ProjectControlsPanel::ProjectControlsPanel(OpenBreakdown open, QWidget *parent)
    : DashboardSlotPanel(parent), m_open(open ? std::move(open) : OpenBreakdown(showFeatureBreakdownDialog)),
      m_grid(new DashboardCardGrid([](int width) { return cardColumns(width); }, cardSpacing)) {
    setObjectName(QStringLiteral("projectControlsPanel"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    layout->addWidget(
        new PanelHeader(QStringLiteral("Project Controls"),
                        QStringLiteral("Select a card to see the project-by-project detail behind each live total.")));
    layout->addWidget(m_grid);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::panel));

    QList<QWidget *> cards;
    for (const FeatureCard &card : featureCards(DashboardFeatureTotals{}, true)) {
        // The kind is copied because `card` refers to an element of a list that is gone after the
        // loop, while the click comes later.
        const DashboardFeatureBreakdown kind = card.kind;
        // m_summary is read through `this` at the click, so the card opens the figures last set
        // and not those it was made with.
        auto *widget = new FeatureSummaryCard(card, [this, kind] { m_open(this, m_summary, kind); });
        m_cards << widget;
        cards << widget;
    }
    m_grid->setCards(cards);
}

// Both the page and the view are needed; if either is missing, the cards keep their last figures.
void ProjectControlsPanel::setInputs(const DashboardPanelInputs &inputs) {
    if (!inputs.page || !inputs.view) {
        return;
    }
    setFigures(inputs.view->featureRows, inputs.page->featureLoading, inputs.page->cachedFeatureTotals);
}

void ProjectControlsPanel::setFigures(DashboardFeatureSummary summary, bool loading,
                                      std::optional<DashboardFeatureTotals> cached) {
    // After this move the argument must not be read again, which is why the totals below are taken
    // from the member.
    m_summary = std::move(summary);
    const DashboardFeatureTotals totals = shownTotals(m_summary, loading, cached);
    const QList<FeatureCard> cards = featureCards(totals, headlinesLoading(loading, cached));
    // Cards and widgets are paired by index; the second bound keeps a longer list of cards from
    // running past the widgets.
    for (qsizetype i = 0; i < cards.size() && i < m_cards.size(); ++i) {
        m_cards.at(i)->setCard(cards.at(i));
    }
}

} // namespace pellorin::dashboard
