#include "features/dashboard/presentation/money_section_views.h"
#include "core/theme/dashboard_palette.h"

#include "core/theme/pellorin_theme.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

QColor headlineAccent(const QString &label) {
    const QString lower = label.toLower();
    const bool profit = lower.contains(QLatin1String("profit")) || lower.contains(QLatin1String("margin"));
    return QColor(profit ? profitAccent : incomeAccent);
}

int flowColumns(int width, qsizetype items) {
    const int most = width >= 1100 ? 6 : width >= 850 ? 3 : 2;
    return int(std::max<qsizetype>(1, std::min<qsizetype>(most, items)));
}

QString outgoingsCellText(double amount) {
    return amount == 0 ? QStringLiteral("Not set") : dashboard_texts::moneyExact(amount);
}

QString breakdownMoneyText(double amount, bool signedAmount) {
    return signedAmount ? dashboard_texts::moneySigned(amount) : dashboard_texts::money(amount);
}

namespace money_views {
namespace {

// The soft rounded card the money tiles sit on, in the given surface colours.
void paintTileCard(QWidget *tile, const QColor &fill, const QColor &border) {
    QPainter painter(tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(tile->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
}

ElidingLabel *tileText(const QString &text, const QString &role, const char *name) {
    auto *label = new ElidingLabel(text);
    label->setObjectName(QLatin1String(name));
    setStyleRole(label, "textRole", role);
    return label;
}

} // namespace
} // namespace money_views

FinancialFlowHeading::FinancialFlowHeading(const QString &title, const QString &subtitle, const QColor &colour,
                                           QWidget *parent)
    : QWidget(parent), m_colour(colour), m_title(roleLabel(title, QStringLiteral("title"), false)),
      m_subtitle(roleLabel(subtitle, QStringLiteral("muted"))) {
    setObjectName(QStringLiteral("financialFlowHeading"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    auto *bar = new QFrame;
    bar->setObjectName(QStringLiteral("financialFlowBar"));
    bar->setFixedSize(4, 30);
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, colour);
    bar->setPalette(barPalette);
    layout->addWidget(bar, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);
}

QString FinancialFlowHeading::title() const { return m_title->text(); }

QString FinancialFlowHeading::subtitle() const { return m_subtitle->text(); }

FinancialHeadlineTile::FinancialHeadlineTile(const QString &label, const QString &value, const QString &symbol,
                                             QWidget *parent)
    : QWidget(parent), m_accent(headlineAccent(label)),
      m_label(money_views::tileText(label, QStringLiteral("caption"), "headlineLabel")),
      m_value(money_views::tileText(value, QStringLiteral("title"), "headlineValue")) {
    setObjectName(QStringLiteral("financialHeadlineTile"));
    QFont big = m_value->font();
    big.setPointSizeF(big.pointSizeF() * 1.3);
    big.setBold(true);
    m_value->setFont(big);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(space::items, space::items, space::items, space::items);
    layout->setSpacing(space::items);
    layout->addWidget(portfolioMetricIcon(symbol, m_accent), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    layout->addLayout(texts, 1);
}

QString FinancialHeadlineTile::label() const { return m_label->fullText(); }

QString FinancialHeadlineTile::value() const { return m_value->fullText(); }

void FinancialHeadlineTile::paintEvent(QPaintEvent *) {
    money_views::paintTileCard(this, PortalTheme::softSurface(this), PortalTheme::divider(this));
}

PeriodMetricTile::PeriodMetricTile(const QString &label, const QString &value, const QString &symbol, QWidget *parent)
    : QWidget(parent), m_label(money_views::tileText(label, QStringLiteral("caption"), "periodLabel")),
      m_value(money_views::tileText(value, QStringLiteral("title"), "periodValue")) {
    setObjectName(QStringLiteral("periodMetricTile"));
    // These tiles keep the light look on the dark theme too.
    PellorinTheme::applyTo(this, PellorinTheme::light());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(space::items, space::items, space::items, space::items);
    layout->setSpacing(space::items);
    layout->addWidget(portfolioMetricIcon(symbol, QColor(incomeAccent)), 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::hairline);
    texts->addWidget(m_label);
    texts->addWidget(m_value);
    layout->addLayout(texts, 1);
}

QString PeriodMetricTile::label() const { return m_label->fullText(); }

QString PeriodMetricTile::value() const { return m_value->fullText(); }

void PeriodMetricTile::paintEvent(QPaintEvent *) {
    money_views::paintTileCard(this, PortalTheme::panelBackground(this, true), PortalTheme::divider(this, true));
}

FinancialFlowMetrics::FinancialFlowMetrics(bool headline, const QList<FinancialFlowItem> &items, QWidget *parent)
    : QWidget(parent), m_headline(headline) {
    setObjectName(QStringLiteral("financialFlowMetrics"));
    const qsizetype count = items.size();
    m_grid = new DashboardCardGrid([count](int width) { return flowColumns(width, count); }, flowSpacing);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(m_grid);
    for (const FinancialFlowItem &item : items) {
        if (headline) {
            m_tiles << new FinancialHeadlineTile(item.label, item.value, item.symbol);
        } else {
            m_tiles << new PeriodMetricTile(item.label, item.value, item.symbol);
        }
    }
    m_grid->setCards(m_tiles);
}

FinancialTableHeader::FinancialTableHeader(const QString &text, bool alignRight, QWidget *parent)
    : QLabel(text, parent) {
    setObjectName(QStringLiteral("financialTableHeader"));
    setAlignment((alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    QPalette white = palette();
    white.setColor(QPalette::WindowText, QColor(dashboardpalette::inkOnAccent));
    setPalette(white);
    setStyleSheet(QStringLiteral("color: %1;").arg(QColor(dashboardpalette::inkOnAccent).name()));
}

FinancialOutgoingsTable::FinancialOutgoingsTable(const QList<PeriodCvrSectionTotal> &sections, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("financialOutgoingsTable"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    if (sections.isEmpty()) {
        QLabel *none =
            roleLabel(QStringLiteral("No CVR outgoings are available in this period yet."), QStringLiteral("muted"));
        none->setObjectName(QStringLiteral("outgoingsEmpty"));
        outer->addWidget(none);
        return;
    }
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("outgoingsHeader"));
    header->setAutoFillBackground(true);
    QPalette dark = header->palette();
    dark.setColor(QPalette::Window, PortalTheme::titleText(this, true));
    header->setPalette(dark);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(space::items, space::none, space::items, space::tight);
    grid->setHorizontalSpacing(space::items);
    grid->setVerticalSpacing(space::related);
    auto *headerGrid = new QGridLayout(header);
    headerGrid->setContentsMargins(insets::row);
    headerGrid->setHorizontalSpacing(space::items);
    const QStringList headings{QStringLiteral("CVR summary"), QStringLiteral("Paid / costs entered"),
                               QStringLiteral("Pending / remaining"), QStringLiteral("Forecast outgoing")};
    for (int column = 0; column < 4; ++column) {
        const int stretch = column == 0 ? outgoingsNameStretch : outgoingsAmountStretch;
        headerGrid->addWidget(new FinancialTableHeader(headings.at(column), column > 0), 0, column);
        headerGrid->setColumnStretch(column, stretch);
        grid->setColumnStretch(column, stretch);
    }
    m_rows << headings;
    const auto addRow = [&](const QStringList &texts, bool total) {
        const int row = grid->rowCount();
        for (int column = 0; column < texts.size(); ++column) {
            auto *cell = new ElidingLabel(texts.at(column));
            cell->setObjectName(total ? QStringLiteral("outgoingsTotalCell") : QStringLiteral("outgoingsCell"));
            cell->setAlignment((column > 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            if (total) {
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
            }
            grid->addWidget(cell, row, column);
        }
        m_rows << texts;
    };
    double paid = 0;
    double pending = 0;
    double forecast = 0;
    for (const PeriodCvrSectionTotal &section : sections) {
        addRow({section.label, outgoingsCellText(section.paid), outgoingsCellText(section.pending),
                outgoingsCellText(section.forecast)},
               false);
        paid += section.paid;
        pending += section.pending;
        forecast += section.forecast;
    }
    addRow({QStringLiteral("Total forecast costs"), dashboard_texts::money(paid), dashboard_texts::money(pending),
            dashboard_texts::money(forecast)},
           true);
    outer->setSpacing(space::related);
    outer->addWidget(header);
    outer->addWidget(body);
}

BreakdownMoneyCell::BreakdownMoneyCell(double amount, bool signedAmount, QWidget *parent)
    : ElidingLabel(breakdownMoneyText(amount, signedAmount), parent) {
    setObjectName(QStringLiteral("breakdownMoneyCell"));
}

} // namespace pellorin::dashboard
