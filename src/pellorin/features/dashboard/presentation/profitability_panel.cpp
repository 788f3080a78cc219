/*
 * Turns the dashboard's project rows into a row of profit tiles, and into a dialog that breaks
 * those figures down by project. New inputs reach setRows, which stores the reporting rows for the
 * button, works out the totals and then shows the empty note, rewrites the tile values or makes
 * new tiles. The breakdown button hands the stored rows to m_open, so what opens matches the
 * latest setRows call. The dialog holds its own copy of the rows, because its lines are made in
 * batches after the constructor has returned.
 */
#include "features/dashboard/presentation/profitability_panel.h"
#include "shared/kit/symbol_label.h"

#include "core/theme/dashboard_palette.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/status_tones.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "shared/kit/buttons.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"
#include "shared/portal/portal_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <iterator>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace profitability_panel {
namespace {

// The sheet set here replaces one already on the label. QColor::name() gives #rrggbb without
// alpha, so a half-transparent red becomes "color: #ff0000;".
void colourText(QWidget *label, const QColor &colour) {
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
}

// The line is returned without a parent; the caller has to put it in a layout, which then gives it
// one.
QFrame *thinDivider() {
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("cvrLineDivider"));
    return line;
}

} // namespace
} // namespace profitability_panel

// An empty `open` falls back to showCvrPortfolioDialog. The column rule reads the panel's width
// when the grid asks, not the width it is handed: 1199 gives two columns and 1200 gives five.
DashboardProfitabilityPanel::DashboardProfitabilityPanel(OpenBreakdown open, QWidget *parent)
    : DashboardSlotPanel(parent), m_open(open ? std::move(open) : OpenBreakdown(showCvrPortfolioDialog)),
      m_button(outlinedButton(QStringLiteral("Project breakdown"), QStringLiteral("checklist"))),
      // Five to a row by the panel's own width (the tiles sit inside its padding).
      m_tiles(new DashboardCardGrid([this](int) { return width() >= fiveTileWidth ? 5 : 2; }, 12)),
      m_empty(roleLabel(QStringLiteral("No project CVRs have been saved yet. Open a project workspace and create its "
                                       "first CVR to begin company profit reporting."),
                        QStringLiteral("muted"))) {
    setObjectName(QStringLiteral("profitabilityPanel"));
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::items);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::items);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(headingLabel(QStringLiteral("CVR profitability")));
    texts->addWidget(roleLabel(QStringLiteral("Latest full-project forecasts for projects included by the current "
                                              "dashboard filters. Pending variations remain excluded."),
                               QStringLiteral("muted")));
    head->addLayout(texts, 1);
    m_button->setObjectName(QStringLiteral("profitabilityBreakdown"));
    // m_reporting is read at the click, so this one connection serves later setRows calls too.
    // OpenBreakdown takes the list by value, so a refresh of the panel does not change what was
    // handed over.
    connect(m_button, &QPushButton::clicked, this, [this] { m_open(this, m_reporting); });
    head->addWidget(m_button, 0, Qt::AlignTop);
    layout->addLayout(head);
    m_tiles->setObjectName(QStringLiteral("profitabilityTiles"));
    layout->addWidget(m_tiles);
    m_empty->setObjectName(QStringLiteral("profitabilityEmpty"));
    auto *emptyBox = new QFrame;
    emptyBox->setObjectName(QStringLiteral("profitabilityEmptyBox"));
    emptyBox->setFrameShape(QFrame::StyledPanel);
    auto *emptyLayout = new QVBoxLayout(emptyBox);
    emptyLayout->setContentsMargins(space::items, space::items, space::items, space::items);
    // This makes the frame the label's parent. setRows relies on it when it shows or hides
    // m_empty->parentWidget(), so the border goes with the text.
    emptyLayout->addWidget(m_empty);
    layout->addWidget(emptyBox);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(body, insets::panel));
    // Runs last because it needs the finished widgets and the note inside its frame. The panel
    // thus starts in its empty state, with the button and the tiles hidden.
    setRows({});
}

// Inputs without a view leave the panel showing what it had.
void DashboardProfitabilityPanel::setInputs(const DashboardPanelInputs &inputs) {
    if (inputs.view) {
        setRows(inputs.view->periodRows);
    }
}

void DashboardProfitabilityPanel::setRows(const QList<PeriodCommercialRow> &rows) {
    // Stored ahead of the early return below, so the list the button passes on is replaced even
    // when nothing reports.
    m_reporting = reportingRows(rows);
    const ProfitabilityFigures figures = profitabilityFigures(rows);
    const bool reporting = figures.reporting > 0;
    m_button->setVisible(reporting);
    m_tiles->setVisible(reporting);
    m_empty->parentWidget()->setVisible(!reporting);
    if (!reporting) {
        // With the list emptied, the size test further down fails next time (0 against 5). New
        // tiles are then made instead of values being written into tiles that have left the grid.
        m_metrics.clear();
        m_tiles->setCards({});
        return;
    }
    // One tone, taken from the total margin, colours both the profit and the margin tile; the
    // other three take the accent.
    const QColor marginColour = statusToneColour(marginTone(figures.forecastMargin));
    const QColor accent = QColor::fromRgba(dashboardpalette::snapshotContract);
    struct Tile {
        QString label;
        QString value;
        QString symbol;
        bool marginColoured;
    };
    // The order counts: the in-place update pairs tiles[i] with m_metrics[i]. The first value
    // reads "3 of 8" when three of eight rows report.
    const Tile tiles[] = {
        {QStringLiteral("CVRs reporting"),
         QString::number(figures.reporting) + QStringLiteral(" of ") + QString::number(figures.rows),
         QStringLiteral("checklist"), false},
        {QStringLiteral("Current agreed value"), dashboard_texts::money(figures.agreedValue),
         QStringLiteral("payments"), false},
        {QStringLiteral("Forecast final cost"), dashboard_texts::money(figures.forecastCost),
         QStringLiteral("request_quote"), false},
        {QStringLiteral("Forecast profit"), dashboard_texts::money(figures.forecastProfit),
         QStringLiteral("trending_up"), true},
        {QStringLiteral("Forecast margin"), marginText(figures.forecastMargin), QStringLiteral("insights"), true},
    };
    // The same tiles in the same colours take the new values in place: a change of filter then
    // rewrites five labels instead of making five tiles and their style sheets again.
    if (m_metrics.size() == qsizetype(std::size(tiles)) && m_marginColour == marginColour) {
        // Labels and symbols are the same literals on each call, and the colour has just been
        // compared, so the value is the one part that can differ.
        for (qsizetype i = 0; i < m_metrics.size(); ++i) {
            m_metrics.at(i)->valueText()->setFullText(tiles[i].value);
        }
        return;
    }
    // Kept for the comparison in the next call. It has to change together with m_metrics, since it
    // stands for the colour those tiles were made with.
    m_marginColour = marginColour;
    m_metrics.clear();
    QList<QWidget *> cards;
    for (const Tile &tile : tiles) {
        auto *metric = new PortfolioSummaryMetric(tile.label, tile.value, tile.marginColoured ? marginColour : accent,
                                                  tile.symbol, true);
        // The colour given to the constructor is not relied on for the figure itself: the value
        // label of the two margin tiles is coloured here, and the other value labels keep their
        // own colour.
        if (tile.marginColoured) {
            profitability_panel::colourText(metric->valueText(), marginColour);
        }
        m_metrics << metric;
        cards << metric;
    }
    m_tiles->setCards(cards);
}

// Sets up the fixed parts of the dialog and an empty list, then leaves the lines to BatchedRows.
// `list` has to be in the content before lines are built into its layout.
CvrPortfolioDialog::CvrPortfolioDialog(QWidget *parent, const QList<PeriodCommercialRow> &reportingRows)
    : CappedDialogFrame(parent, QStringLiteral("Project profitability breakdown"), 1020, 720) {
    setObjectName(QStringLiteral("cvrPortfolioDialog"));
    QLabel *subtitle = roleLabel(QStringLiteral("Approved income against each project’s latest forecast final cost."),
                                 QStringLiteral("muted"));
    subtitle->setObjectName(QStringLiteral("cvrPortfolioSubtitle"));
    content()->addWidget(subtitle);
    addRejectButton(QStringLiteral("Close"));
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(insets::flush);
    listLayout->setSpacing(space::none);
    content()->addWidget(list);
    // The lines are built as they scroll into view.
    m_batches = new BatchedRows(
        scrollArea(), reportingRows.size(),
        [this, reportingRows, listLayout](qsizetype i) {
            const CommercialStatementSummary &summary = reportingRows.at(i).fullSummary;
            // A summary without its own project id falls back to the id of the row's project, so
            // the link still has a target.
            const QString projectId = summary.projectId.isEmpty() ? reportingRows.at(i).project.id : summary.projectId;
            // A missing margin counts as 0, both for the tone of the dot and figure and for the
            // printed percentage.
            const double margin = summary.forecastMarginPercent().value_or(0);
            const QColor colour = statusToneColour(marginTone(margin));
            auto *line = new DashboardLinkRow([this, projectId] {
                // The dialog closes before the page changes, so it does not stay open over the
                // page it led to.
                accept();
                dashboardGo(QStringLiteral("/projects/") + projectId + QStringLiteral("/cvr"));
            });
            line->setObjectName(QStringLiteral("cvrPortfolioLine"));
            line->setAccessibleName(summary.projectName);
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(space::related, space::related, space::related, space::related);
            row->setSpacing(space::items);
            auto *dot = new QLabel;
            dot->setObjectName(QStringLiteral("marginDot"));
            dot->setPixmap(dotIcon(colour, 12, 10).pixmap(12, 12));
            dot->setFixedSize(12, 12);
            // A pixmap does not tell which colour it was drawn in, so the colour is also kept as a
            // property that can be read back.
            dot->setProperty("marginColour", colour);
            row->addWidget(dot, 0, Qt::AlignVCenter);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(space::hairline);
            auto *title = new ElidingLabel(summary.projectName);
            title->setObjectName(QStringLiteral("cvrLineTitle"));
            setStyleRole(title, "textRole", QStringLiteral("title"));
            texts->addWidget(title);
            // The agreed value is the contract sum plus approved movement: 100000 and 5000 are
            // shown as 105000. A missing forecast cost is printed as 0.
            auto *detail = new ElidingLabel(
                QStringLiteral("Agreed ") + dashboard_texts::money(summary.contractSum + summary.approvedMovement) +
                QStringLiteral(" · Cost ") + dashboard_texts::money(summary.cvrForecastCost.value_or(0)));
            detail->setObjectName(QStringLiteral("cvrLineSubtitle"));
            setStyleRole(detail, "textRole", QStringLiteral("muted"));
            texts->addWidget(detail);
            row->addLayout(texts, 1);
            auto *figure = new QLabel(dashboard_texts::money(summary.forecastProfit().value_or(0)) +
                                      QStringLiteral(" · ") + marginText(margin));
            figure->setObjectName(QStringLiteral("cvrLineFigure"));
            profitability_panel::colourText(figure, colour);
            row->addWidget(figure, 0, Qt::AlignVCenter);
            row->addWidget(symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 18), 0,
                           Qt::AlignVCenter);
            // The divider goes above each line except the first, so four lines have three
            // dividers. Deciding by index also works while later lines are still unbuilt.
            if (i > 0) {
                listLayout->addWidget(profitability_panel::thinDivider());
            }
            listLayout->addWidget(line);
            m_lines << line;
        },
        this);
}

// Without a context nothing opens.
void showCvrPortfolioDialog(QWidget *context, const QList<PeriodCommercialRow> &reportingRows) {
    if (!context) {
        return;
    }
    auto *dialog = new CvrPortfolioDialog(context, reportingRows);
    // No pointer to the dialog is kept, so closing it has to delete it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() makes the dialog modal to its window and comes straight back, where exec() would run
    // an event loop of its own here.
    dialog->open();
}

} // namespace pellorin::dashboard
