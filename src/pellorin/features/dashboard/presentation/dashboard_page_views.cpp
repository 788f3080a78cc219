/*
 * Builds the supporting widgets of the dashboard page: a card grid that reflows with its width,
 * loading placeholders, an error panel and two notice banners. Texts and callbacks come from the
 * owner, and the button handlers pass clicks back through those callbacks. Width drives the
 * layout: a resize picks a column count or a box direction, and existing children are moved rather
 * than made again. The grid also owns its cards' lifetime, so a card missing from the next
 * setCards call is destroyed.
 */
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "shared/kit/symbol_label.h"
#include "core/theme/dashboard_palette.h"

#include "core/navigation/app_navigation.h"
#include "features/dashboard/domain/dashboard_page_rules.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

void dashboardGo(const QString &location) {
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->go(location);
    }
}

// columnsFor is called without a check, so it must hold a function. It runs on setCards and on
// resizes, and a result below 1 is stored as 1 by arrange.
DashboardCardGrid::DashboardCardGrid(Columns columnsFor, int spacing, QWidget *parent)
    : QWidget(parent), m_columnsFor(std::move(columnsFor)), m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(insets::flush);
    m_grid->setSpacing(spacing);
}

void DashboardCardGrid::setCards(const QList<QWidget *> &cards, const QList<int> &shares) {
    // The same cards in the same shares stand where they are: taking every card out of the grid and
    // putting it back would lay the whole grid out again.
    if (cards == m_cards && shares == m_shares && !m_cards.isEmpty()) {
        return;
    }
    for (QWidget *card : std::as_const(m_cards)) {
        if (!cards.contains(card)) {
            // Hidden at once, because deleteLater waits for the event loop and the dropped card
            // would stay painted until then. The delay matters when the call starts from a click
            // inside the card itself, as with the hero's toggle links: the button is still in its
            // click handler. Callers must not use a dropped card again.
            card->hide();
            card->deleteLater();
        }
    }
    // Both lists are stored before arrange runs, since it places the cards from these members.
    m_cards = cards;
    m_shares = shares;
    arrange(m_columnsFor(width()));
}

void DashboardCardGrid::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    const int columns = m_columnsFor(event->size().width());
    if (columns != m_columns) {
        arrange(columns);
    }
}

void DashboardCardGrid::arrange(int columns) {
    m_columns = std::max(1, columns);
    // takeAt hands over the layout item, not the widget, so deleting the item leaves the card and
    // its state alone.
    while (QLayoutItem *item = m_grid->takeAt(0)) {
        delete item;
    }
    // QGridLayout keeps the stretch of columns that no longer hold a widget. Without this reset,
    // going from four columns to two would leave two empty columns still claiming width.
    for (int c = 0; c < m_grid->columnCount(); ++c) {
        m_grid->setColumnStretch(c, 0);
    }
    // A lone last card shares its row with empty space: the row keeps every column of the others.
    const int used = int(std::max<qsizetype>(1, std::min<qsizetype>(m_columns, m_cards.size())));
    // used is the column count capped by the number of cards. Five cards with 99 columns give used
    // = 5 and one row; with 2 columns they fill rows 0, 0, 1, 1 and 2, and the fifth card keeps
    // half the width.
    const bool oneRow = used >= m_cards.size();
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        const int row = int(i / used);
        const int column = int(i % used);
        QWidget *card = m_cards.at(i);
        m_grid->addWidget(card, row, column);
        // A card shows with the grid; it is shown here only while the grid is on screen or when it
        // was hidden on purpose (showing it otherwise would style it before it reaches its window).
        if (isVisible() || (card->isHidden() && card->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
            card->show();
        }
        // Shares count only in a single row: 3, 4, 4, 4, 4 gives the first card 3/19 of the
        // stretch. With several rows, or no share for a card, the columns weigh the same.
        m_grid->setColumnStretch(column, oneRow && i < m_shares.size() ? m_shares.at(i) : 1);
    }
}

DashboardSkeletonPanel::DashboardSkeletonPanel(int height, QWidget *parent) : QWidget(parent), m_height(height) {
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DashboardSkeletonPanel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel outline on whole pixels, so antialiasing does not
    // blur it.
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath panel;
    panel.addRoundedRect(area, 14, 14);
    painter.fillPath(panel, PortalTheme::panelBackground(this));
    painter.setPen(QPen(PortalTheme::divider(this), 1));
    painter.drawPath(panel);
    const QColor bar = PortalTheme::softSurface(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bar);
    const qreal inner = area.width() - 36;
    painter.drawRoundedRect(QRectF(18, 18, inner * 0.35, 14), 7, 7);
    painter.drawRoundedRect(QRectF(18, 42, inner * 0.6, 10), 5, 5);
    if (m_height > 100) {
        // The 84 is the top offset of 66 plus 18 below. A panel 210 high has an area of 209, so
        // the block is 125 high and runs from 66 to 191. The test above uses the height given at
        // construction, which stays the same when the loading state later changes the fixed
        // height.
        painter.drawRoundedRect(QRectF(18, 66, inner, area.height() - 84), 10, 10);
    }
}

DashboardLoadingState::DashboardLoadingState(QWidget *parent)
    : QWidget(parent), m_left(new DashboardSkeletonPanel(210)), m_right(new DashboardSkeletonPanel(210)) {
    setObjectName(QStringLiteral("dashboardLoadingState"));
    setAccessibleName(QStringLiteral("Loading dashboard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::groups);
    layout->addWidget(new DashboardSkeletonPanel(84));
    layout->addWidget(new DashboardSkeletonPanel(260));
    m_pair = new QBoxLayout(QBoxLayout::LeftToRight);
    m_pair->setSpacing(space::groups);
    m_pair->addWidget(m_left);
    m_pair->addWidget(m_right);
    layout->addLayout(m_pair);
    layout->addStretch();
    // Needs m_pair and both panels, so it comes after they are set up; later resizes repeat the
    // choice.
    arrange();
}

bool DashboardLoadingState::sideBySide() const { return m_pair->direction() == QBoxLayout::LeftToRight; }

QList<DashboardSkeletonPanel *> DashboardLoadingState::pairPanels() const { return {m_left, m_right}; }

void DashboardLoadingState::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    arrange();
}

void DashboardLoadingState::arrange() {
    // Exactly 760 still counts as side by side.
    const bool beside = width() >= sideBySideWidth;
    m_pair->setDirection(beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (DashboardSkeletonPanel *panel : {m_left, m_right}) {
        panel->setFixedHeight(beside ? 210 : 180);
    }
}

DashboardError::DashboardError(std::function<void()> retry, QWidget *parent)
    : QWidget(parent), m_retry(primaryButton(QStringLiteral("Try again"), QStringLiteral("refresh"))) {
    setObjectName(QStringLiteral("dashboardError"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setSpacing(space::related);
    layout->addWidget(symbolLabel(QStringLiteral("cloud_off"), PortalTheme::mutedText(this), 36), 0, Qt::AlignHCenter);
    QLabel *title = headingLabel(QStringLiteral("The dashboard could not be loaded"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    QLabel *text =
        roleLabel(QStringLiteral("Check the connection and try again. No project information has been changed."),
                  QStringLiteral("muted"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addWidget(m_retry, 0, Qt::AlignHCenter);
    // The callback moves into the connection, and an empty one makes the click do nothing. With
    // this as context, the connection ends with the widget.
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry) {
            retry();
        }
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::page));
}

DashboardSupplementaryDataBanner::DashboardSupplementaryDataBanner(bool commercialFailed, bool featureFailed,
                                                                   std::function<void()> retry, QWidget *parent)
    : QWidget(parent), m_text(wrappedLabel(QString())),
      m_retry(outlinedButton(QStringLiteral("Retry data"), QStringLiteral("refresh"))) {
    setObjectName(QStringLiteral("dashboardSupplementaryBanner"));
    auto *body = new QWidget;
    m_row = new QBoxLayout(QBoxLayout::LeftToRight, body);
    m_row->setContentsMargins(insets::flush);
    m_row->setSpacing(space::items);
    auto *lead = new QHBoxLayout;
    lead->setSpacing(space::related);
    lead->addWidget(symbolLabel(QStringLiteral("warning"), QColor(dashboardpalette::caution), 22), 0, Qt::AlignTop);
    lead->addWidget(m_text, 1);
    m_row->addLayout(lead, 1);
    m_row->addWidget(m_retry, 0, Qt::AlignLeft | Qt::AlignVCenter);
    connect(m_retry, &QPushButton::clicked, this, [retry = std::move(retry)] {
        if (retry) {
            retry();
        }
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::card));
    // Fills the label that was created empty, through the same path that later changes use.
    setFailures(commercialFailed, featureFailed);
}

void DashboardSupplementaryDataBanner::setFailures(bool commercialFailed, bool featureFailed) {
    m_text->setText(supplementaryBannerText(commercialFailed, featureFailed));
}

QString DashboardSupplementaryDataBanner::text() const { return m_text->text(); }

bool DashboardSupplementaryDataBanner::buttonBeside() const { return m_row->direction() == QBoxLayout::LeftToRight; }

void DashboardSupplementaryDataBanner::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Decided from the new width: 619 puts the button below the text, 620 beside it.
    m_row->setDirection(event->size().width() < besideWidth ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

SupportViewBanner::SupportViewBanner(const QString &companyName, std::function<void()> exit, QWidget *parent)
    : QWidget(parent), m_company(roleLabel(companyName, QStringLiteral("muted"))),
      m_exit(outlinedButton(QStringLiteral("Exit support view"), QStringLiteral("close"))) {
    setObjectName(QStringLiteral("supportViewBanner"));
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    row->addWidget(symbolLabel(QStringLiteral("manage_accounts"), PortalTheme::titleText(this), 26), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(headingLabel(QStringLiteral("Viewing subscriber company as Pellorin support")));
    texts->addWidget(m_company);
    row->addLayout(texts, 1);
    row->addWidget(m_exit, 0, Qt::AlignVCenter);
    connect(m_exit, &QPushButton::clicked, this, [exit = std::move(exit)] {
        if (exit) {
            exit();
        }
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::card));
}

void SupportViewBanner::setCompanyName(const QString &name) { m_company->setText(name); }

QString SupportViewBanner::companyName() const { return m_company->text(); }

} // namespace pellorin::dashboard
