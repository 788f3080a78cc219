/*
 * Builds the money headings, tiles, outgoings table and breakdown cells of the dashboard from
 * labels, amounts and ready-made value texts. FinancialFlowMetrics makes one tile per item, lays
 * the tiles out in a grid whose column count follows the width, and later refreshes their values
 * by position. Both tile kinds share the same card painter and label builder.
 * FinancialOutgoingsTable turns section totals into rows of text, compares them with the rows it
 * last showed, and then adjusts its cells and rewrites the texts that differ. Its header and cells
 * appear with the first non-empty sections, so code touching them must allow for their absence.
 */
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

// The match is a case-blind substring test, so "Gross Margin" and "Profitability" both get the
// profit accent, while an empty label falls through to the income one. Rewording a label can
// therefore change its tile's colour.
QColor headlineAccent(const QString &label) {
    const QString lower = label.toLower();
    const bool profit = lower.contains(QLatin1String("profit")) || lower.contains(QLatin1String("margin"));
    return QColor(profit ? profitAccent : incomeAccent);
}

// The width sets a ceiling, which the item count then lowers: at width 900 the ceiling is 3, so
// two items give 2 columns and five give 3. No items still gives 1, so the result is usable as a
// column count.
int flowColumns(int width, qsizetype items) {
    // The limits are inclusive: 1100 gives 6, 1099 gives 3 and 849 gives 2.
    const int most = width >= 1100 ? 6 : width >= 850 ? 3 : 2;
    return int(std::max<qsizetype>(1, std::min<qsizetype>(most, items)));
}

// Zero counts as an amount nobody has entered. The test is exact, so a tiny non-zero amount is
// still formatted as money.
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
    // The half-pixel inset keeps the one-pixel border inside the widget. For a width of 100 the
    // path runs from 0.5 to 99.5, and the stroke covers 0 to 100 without being clipped.
    card.addRoundedRect(QRectF(tile->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(card, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
}

// The label has no parent yet; it gets one when the caller's layout takes it in.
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
    // A plain frame leaves its background to the parent, so without this the Window colour set
    // below would not show.
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, colour);
    bar->setPalette(barPalette);
    // Aligned to the top, the bar stays beside the title when the texts grow taller than its 30
    // pixels.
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
    // Scales whatever size the label's font has at this point, so 10 points become 13.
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

void FinancialHeadlineTile::setValue(const QString &value) {
    if (m_value->fullText() != value) {
        m_value->setFullText(value);
    }
}

// The colours are looked up at paint time and not stored, so a repaint picks up whatever the theme
// then gives.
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

void PeriodMetricTile::setValue(const QString &value) {
    if (m_value->fullText() != value) {
        m_value->setFullText(value);
    }
}

void PeriodMetricTile::paintEvent(QPaintEvent *) {
    money_views::paintTileCard(this, PortalTheme::panelBackground(this, true), PortalTheme::divider(this, true));
}

FinancialFlowMetrics::FinancialFlowMetrics(bool headline, const QList<FinancialFlowItem> &items, QWidget *parent)
    : QWidget(parent), m_headline(headline) {
    setObjectName(QStringLiteral("financialFlowMetrics"));
    // Copied into the lambda by value, because the grid can ask for columns again after this
    // constructor has returned. With four items, widths of 1200, 900 and 600 give 4, 3 and 2
    // columns.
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

// Values are matched to tiles by position, in the order of the items given at construction. With
// four tiles and three values the fourth tile keeps its old text; surplus values are ignored.
void FinancialFlowMetrics::setValues(const QStringList &values) {
    for (qsizetype i = 0; i < m_tiles.size() && i < values.size(); ++i) {
        if (auto *headlineTile = qobject_cast<FinancialHeadlineTile *>(m_tiles.at(i))) {
            headlineTile->setValue(values.at(i));
        } else if (auto *periodTile = qobject_cast<PeriodMetricTile *>(m_tiles.at(i))) {
            periodTile->setValue(values.at(i));
        }
    }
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
    // A style sheet colour wins over the palette, so this keeps the heading's colour even where an
    // inherited sheet sets another for labels.
    setStyleSheet(QStringLiteral("color: %1;").arg(QColor(dashboardpalette::inkOnAccent).name()));
}

FinancialOutgoingsTable::FinancialOutgoingsTable(const QList<PeriodCvrSectionTotal> &sections, QWidget *parent)
    : QWidget(parent),
      m_none(roleLabel(QStringLiteral("No CVR outgoings are available in this period yet."), QStringLiteral("muted"))) {
    setObjectName(QStringLiteral("financialOutgoingsTable"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->setSpacing(space::related);
    m_none->setObjectName(QStringLiteral("outgoingsEmpty"));
    outer->addWidget(m_none);
    // Must come after the layout exists, because the first non-empty sections add the header and
    // body to it. An empty list here leaves just the message.
    setSections(sections);
}

// Runs once, from setSections. Header and body are separate grids, so spacing and stretch have to
// be changed in both or the columns drift apart.
void FinancialOutgoingsTable::makeHeaderAndBody() {
    m_header = new QFrame;
    m_header->setObjectName(QStringLiteral("outgoingsHeader"));
    m_header->setAutoFillBackground(true);
    QPalette dark = m_header->palette();
    // The theme's title text colour serves as the background here, giving a dark band behind the
    // heading texts.
    dark.setColor(QPalette::Window, PortalTheme::titleText(this, true));
    m_header->setPalette(dark);
    m_body = new QWidget;
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(space::items, space::none, space::items, space::tight);
    m_grid->setHorizontalSpacing(space::items);
    m_grid->setVerticalSpacing(space::related);
    auto *headerGrid = new QGridLayout(m_header);
    headerGrid->setContentsMargins(insets::row);
    headerGrid->setHorizontalSpacing(space::items);
    const QStringList headings = outgoingsHeadings();
    for (int column = 0; column < 4; ++column) {
        const int stretch = column == 0 ? outgoingsNameStretch : outgoingsAmountStretch;
        headerGrid->addWidget(new FinancialTableHeader(headings.at(column), column > 0), 0, column);
        headerGrid->setColumnStretch(column, stretch);
        m_grid->setColumnStretch(column, stretch);
    }
    layout()->addWidget(m_header);
    layout()->addWidget(m_body);
}

// The order here is the column order of the section and totals rows too. Another column means
// changing those rows and both loops that count to four.
QStringList FinancialOutgoingsTable::outgoingsHeadings() {
    return {QStringLiteral("CVR summary"), QStringLiteral("Paid / costs entered"),
            QStringLiteral("Pending / remaining"), QStringLiteral("Forecast outgoing")};
}

// Builds the whole table as text first, then brings the widgets into line with it. Two sections
// give four rows: headings, two sections and totals, the last three of which have cells.
void FinancialOutgoingsTable::setSections(const QList<PeriodCvrSectionTotal> &sections) {
    QList<QStringList> rows;
    if (!sections.isEmpty()) {
        rows << outgoingsHeadings();
        double paid = 0;
        double pending = 0;
        double forecast = 0;
        for (const PeriodCvrSectionTotal &section : sections) {
            rows << QStringList{section.label, outgoingsCellText(section.paid), outgoingsCellText(section.pending),
                                outgoingsCellText(section.forecast)};
            // Adds the raw amounts and not the cell texts, so a "Not set" cell counts as zero.
            paid += section.paid;
            pending += section.pending;
            forecast += section.forecast;
        }
        // Totals bypass outgoingsCellText, so a total of zero is shown as money and not as "Not
        // set".
        rows << QStringList{QStringLiteral("Total forecast costs"), dashboard_texts::money(paid),
                            dashboard_texts::money(pending), dashboard_texts::money(forecast)};
    }
    const bool empty = rows.isEmpty();
    // The header and the cells are made with the first sections and kept, hidden while there are none.
    if (!empty && !m_header) {
        makeHeaderAndBody();
    }
    m_none->setVisible(empty);
    // Null until the first sections arrive. The body is made together with the header, so one test
    // covers both.
    if (m_header) {
        m_header->setVisible(!empty);
        m_body->setVisible(!empty);
    }
    // Equal rows mean the cells already show these texts. This holds because m_rows is updated
    // whenever the cells are, including when the table empties.
    if (rows == m_rows) {
        return;
    }
    // Has to run before the loop below, which expects a line of cells for every row after the
    // headings.
    setRowCount(empty ? 0 : sections.size());
    // The header is the first of the rows; the cells hold the rest, the totals last.
    for (qsizetype row = 1; row < rows.size(); ++row) {
        const QList<ElidingLabel *> &cells = m_cells.at(row - 1);
        for (qsizetype column = 0; column < cells.size(); ++column) {
            if (cells.at(column)->fullText() != rows.at(row).at(column)) {
                cells.at(column)->setFullText(rows.at(row).at(column));
            }
        }
    }
    m_rows = rows;
}

// Going from two sections to three keeps two lines, drops the old totals and adds a section line
// and new totals. Going from three to one keeps one line, drops three and adds totals. Zero
// removes everything, totals included.
void FinancialOutgoingsTable::setRowCount(qsizetype sections) {
    const qsizetype wanted = sections == 0 ? 0 : sections + 1;
    if (m_cells.size() == wanted) {
        return;
    }
    // The totals row is bold and last: the section rows stay, the totals are made again below them.
    const qsizetype kept = m_cells.isEmpty() ? 0 : std::min(m_cells.size() - 1, sections);
    while (m_cells.size() > kept) {
        // Deleting a widget also takes it out of its layout, which frees the grid row for the
        // cells made below.
        for (ElidingLabel *cell : m_cells.takeLast()) {
            delete cell;
        }
    }
    while (m_cells.size() < wanted) {
        // Read before the new line is appended: once as many lines exist as there are sections,
        // the next one is the totals.
        const bool total = m_cells.size() == sections;
        // The grid row equals the index in m_cells, which setSections relies on when it fills
        // cells by position.
        const int row = int(m_cells.size());
        QList<ElidingLabel *> cells;
        for (int column = 0; column < 4; ++column) {
            // Cells start blank; setSections writes their texts right after this method returns.
            auto *cell = new ElidingLabel(QString());
            cell->setObjectName(total ? QStringLiteral("outgoingsTotalCell") : QStringLiteral("outgoingsCell"));
            cell->setAlignment((column > 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            if (total) {
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
            }
            m_grid->addWidget(cell, row, column);
            cells << cell;
        }
        m_cells << cells;
    }
}

// The amount is turned into text once, for the base label, and is not kept in this constructor.
BreakdownMoneyCell::BreakdownMoneyCell(double amount, bool signedAmount, QWidget *parent)
    : ElidingLabel(breakdownMoneyText(amount, signedAmount), parent) {
    setObjectName(QStringLiteral("breakdownMoneyCell"));
}

} // namespace pellorin::dashboard
