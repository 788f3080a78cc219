/*
 * Builds the bar once from its setup, then keeps moving one box of action buttons between two
 * places in a grid. The constructor puts the logo, back button and titles in cell (0, 0) and the
 * buttons in a flow layout inside `m_actionsBox`. `placeActions` chooses the box's cell from the
 * current width, and runs after construction, after each resize and after a help button is added.
 * Painting reads the theme afresh each time, while clicks are only passed on as signals.
 */
#include "shared/portal/portal_top_bar.h"

#include "core/theme/pellorin_theme.h"
#include "core/theme/portal_palette.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

#include <algorithm>

namespace pellorin {

namespace {

constexpr int kBarSidePadding = 28;

} // namespace

// `setup` is moved into `m_setup` first, so everything below reads the member and not the emptied
// parameter.
PortalTopBar::PortalTopBar(Setup setup, QWidget *parent) : QWidget(parent), m_setup(std::move(setup)) {
    const bool dashboard = m_setup.dashboard;
    const bool compact = m_setup.compact;
    const bool dark = PortalTheme::isDark(this);
    setMinimumHeight(compact ? 72 : 84);
    m_topGrid = new QGridLayout(this);
    const int vertical = compact ? 10 : 13;
    m_topGrid->setContentsMargins(kBarSidePadding, vertical, kBarSidePadding, vertical);
    m_topGrid->setHorizontalSpacing(space::groups);
    m_topGrid->setVerticalSpacing(space::related);

    auto *leading = new QHBoxLayout;
    leading->setSpacing(space::items);
    if (m_setup.showLogo) {
        // The icon's height is a quarter of this width in whole pixels: 160 gives 40, 144 gives 36
        // and 142 gives 35.
        const int logoWidth = dashboard ? 144 : compact ? 142 : 160;
        auto *logo = new QToolButton;
        logo->setObjectName(QStringLiteral("topBarLogo"));
        logo->setAutoRaise(true);
        logo->setIcon(QIcon(PellorinLogo::render(logoWidth, !dark, devicePixelRatioF())));
        logo->setIconSize(QSize(logoWidth, logoWidth / 4));
        setStyleRole(logo, "variant", QStringLiteral("plain"));
        logo->setToolTip(m_setup.logoLeadsHome ? QStringLiteral("Dashboard") : QStringLiteral("Pellorin"));
        connect(logo, &QToolButton::clicked, this, &PortalTopBar::logoClicked);
        leading->addWidget(logo);
        auto *divider = new QFrame;
        divider->setFixedSize(1, 34);
        divider->setAttribute(Qt::WA_StyledBackground);
        setStyleRole(divider, "surface", QStringLiteral("divider"));
        leading->addWidget(divider);
    }
    // `m_back` stays null without a tooltip, which is what `backButtonShown` and
    // `backButtonTooltip` test. An empty but present tooltip still makes the button.
    if (m_setup.backTooltip) {
        m_back = new QToolButton;
        m_back->setObjectName(QStringLiteral("portalBack"));
        setStyleRole(m_back, "variant", QStringLiteral("icon"));
        m_back->setIcon(materialIcon(u"arrow_back", PortalTheme::titleText(this), 20));
        m_back->setIconSize(QSize(20, 20));
        m_back->setAccessibleName(QStringLiteral("Back"));
        m_back->setToolTip(*m_setup.backTooltip);
        m_back->setProperty(kTooltipDelayProperty, 550);
        connect(m_back, &QToolButton::clicked, this, &PortalTopBar::backClicked);
        leading->addWidget(m_back);
    }

    auto *titleColumn = new QWidget;
    titleColumn->setMinimumWidth(dashboard ? 180 : 260);
    auto *titles = new QVBoxLayout(titleColumn);
    titles->setContentsMargins(insets::flush);
    titles->setSpacing(space::hairline);
    // `m_title` is declared as a plain QLabel, but the object is always this ElidedLabel; `title`
    // and `setTitle` cast back to it and depend on that.
    auto *title = new ElidedLabel(m_setup.title, QStringLiteral("portalTitle"));
    m_title = title;
    title->setObjectName(QStringLiteral("portalTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(dashboard || compact ? 22 : 24);
    titleFont.setWeight(dashboard ? QFont::Bold : QFont::Black);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    title->setFont(titleFont);
    titles->addWidget(title);
    // A subtitle of nothing but spaces counts as none, and `m_subtitle` then stays null.
    if (!m_setup.subtitle.trimmed().isEmpty()) {
        m_subtitle = new QLabel(m_setup.subtitle);
        m_subtitle->setObjectName(QStringLiteral("portalSubtitle"));
        m_subtitle->setWordWrap(true);
        QFont subFont = m_subtitle->font();
        subFont.setPixelSize(dashboard ? 12 : 14);
        subFont.setWeight(dashboard ? QFont::Medium : QFont::Bold);
        m_subtitle->setFont(subFont);
        // Caps the wrapped text at two lines in a compact bar and four otherwise, with 2 px to
        // spare: at a line spacing of 17 px that is 36 px or 70 px. Longer text cannot make the
        // bar taller.
        m_subtitle->setMaximumHeight(m_subtitle->fontMetrics().lineSpacing() * (compact ? 2 : 4) + 2);
        titles->addWidget(m_subtitle);
    }
    leading->addWidget(titleColumn, 1);

    // Action items: the tools and the page's own actions, in their order.
    m_actionsBox = new QWidget;
    m_actionsFlow = new FlowLayout(m_actionsBox, 8, Qt::AlignRight);
    QList<QWidget *> items;
    auto *refresh = symbolButton(QStringLiteral("refresh"), QStringLiteral("Refresh data"));
    refresh->setObjectName(QStringLiteral("portalRefresh"));
    connect(refresh, &QToolButton::clicked, this, &PortalTopBar::refreshClicked);
    m_refresh = refresh;
    QList<QWidget *> tools{refresh};
    // The dashboard puts its first action before the refresh tool: actions A, B, C give A,
    // refresh, B, C. Other screens give refresh, A, B, C.
    if (dashboard) {
        if (!m_setup.actions.isEmpty()) {
            items.append(m_setup.actions.first());
            items.append(tools);
            items.append(m_setup.actions.mid(1));
        } else {
            qDeleteAll(tools); // with no page actions neither tool shows on the dashboard
            // Cleared because the button has just been deleted; `addHelpButton` reads null as a
            // bar without tools.
            m_refresh = nullptr;
        }
        for (auto *action : m_setup.actions) {
            setStyleRole(action, "compact", QStringLiteral("true")); // the dashboard's compact button look
        }
    } else {
        items.append(tools);
        items.append(m_setup.actions);
    }
    for (auto *item : items) {
        m_actionsFlow->addWidget(item);
    }

    m_topGrid->addLayout(leading, 0, 0);
    // The width is not final yet, so this is a first placement that `resizeEvent` corrects.
    placeActions();
}

// Asks for the full text, as the label may be showing a shortened one.
QString PortalTopBar::title() const { return static_cast<const ElidedLabel *>(m_title)->fullText(); }

void PortalTopBar::setTitle(const QString &title) { static_cast<ElidedLabel *>(m_title)->setFullText(title); }

// Takes over `help`: it either joins the flow or is deleted here, so the caller must not use the
// pointer afterwards unless it knows the bar has a refresh tool. A second call puts its button
// between the refresh tool and the earlier help button.
void PortalTopBar::addHelpButton(QWidget *help) {
    if (!help) {
        return;
    }
    if (!m_refresh || m_actionsFlow->indexOf(m_refresh) < 0) {
        delete help;
        return;
    }
    // The flow keeps insertion order: lay the items out again with the button after the refresh tool.
    QList<QLayoutItem *> items;
    // `takeAt(0)` hands over the layout items without deleting them or their widgets, so the same
    // items can go back in below. The flow must be emptied first, or the items would be added
    // behind those still in it.
    while (QLayoutItem *item = m_actionsFlow->takeAt(0)) {
        items << item;
    }
    for (QLayoutItem *item : items) {
        m_actionsFlow->addItem(item);
        if (item->widget() == m_refresh) {
            m_actionsFlow->addWidget(help);
        }
    }
    // The flow has one more item now, so the box is placed again.
    placeActions();
}

QString PortalTopBar::backButtonTooltip() const { return m_back ? m_back->toolTip() : QString(); }

void PortalTopBar::placeActions() {
    if (!m_topGrid || !m_actionsBox) {
        return;
    }
    // The width between the side paddings. With the default wrap width of 980, a bar 1035 px wide
    // has 979 px inside and wraps, while one of 1036 px does not.
    const int inner = width() - 2 * kBarSidePadding;
    // An empty flow never wraps, so no empty second row adds to the bar's height.
    const bool wrap = m_actionsFlow->count() > 0 && inner < m_setup.actionsWrapWidth;
    // The box leaves its present cell before it is added to another; on the first call it is in
    // none and this does nothing.
    m_topGrid->removeWidget(m_actionsBox);
    if (wrap) {
        m_actionsFlow->setRowAlignment(Qt::AlignLeft);
        // Lifts the cap set by the other branch, so the wrapped row can use the whole width.
        m_actionsBox->setMaximumWidth(QWIDGETSIZE_MAX);
        m_topGrid->addWidget(m_actionsBox, 1, 0);
    } else {
        m_actionsFlow->setRowAlignment(Qt::AlignRight);
        // Keeps the actions from squeezing the title: an inner width of 1200 at the default factor
        // 0.48 allows them 576 px, and the flow breaks into rows within that. `qMax` keeps the cap
        // from going negative when the bar is narrower than its paddings.
        m_actionsBox->setMaximumWidth(qMax(0, int(inner * m_setup.actionsWidthFactor)));
        m_topGrid->addWidget(m_actionsBox, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_actionsWrapped = wrap;
}

void PortalTopBar::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const bool dark = PortalTheme::isDark(this);
    const bool dashboard = m_setup.dashboard;
    const QColor background = !dark       ? portalPalette(false).panelBackground
                              : dashboard ? QColor::fromRgba(topbarpalette::dashboardBackground)
                                          : portalPalette(true).pageBackground;
    painter.fillRect(rect(), background);
    if (dark && !dashboard) {
        QLinearGradient sweep(rect().topLeft(), rect().topRight());
        QColor clear = background;
        QColor cyan = QColor::fromRgba(topbarpalette::sweep);
        cyan.setAlphaF(0.09);
        sweep.setColorAt(0, background);
        // The first two stops are the same colour, so the left 68% stays flat and the tint grows
        // only from there to the right edge. At 1000 px wide it starts at x = 680.
        sweep.setColorAt(0.68, clear);
        sweep.setColorAt(1, cyan);
        // Painted over the solid fill, since the cyan end is only 9% opaque and needs the
        // background beneath it.
        painter.fillRect(rect(), sweep);
    }
    // The bottom rule comes last, so neither fill covers it.
    painter.fillRect(QRect(0, height() - 1, width(), 1),
                     dark ? QColor::fromRgba(topbarpalette::darkRule) : portalPalette(false).divider);
}

// The actions' place depends on the width the bar gets, known only once it is laid out.
void PortalTopBar::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeActions();
}

} // namespace pellorin
