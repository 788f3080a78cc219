/*
 * Sorts the given rows by start date, turns them into link rows under a coloured header band and
 * puts both into one fixed-width table inside a sideways scroller. Header and lines are laid out
 * separately, so they depend on the same width constants, the same row layout and the same column
 * order. Building a line also records its widget and its texts, so both lists run in the order
 * shown. Without rows the constructor stops at a note, with no table or scroller. A click on a
 * line ends in openLine, which closes the dialog before it navigates.
 */
#include "features/dashboard/presentation/period_breakdown_dialog.h"
#include "features/dashboard/domain/commercial_panels.h"
#include "shared/kit/symbol_label.h"
#include "core/theme/dashboard_palette.h"

#include "core/navigation/app_navigation.h"
#include "features/dashboard/presentation/breakdown_pieces.h"
#include "features/dashboard/presentation/dashboard_portfolio_panels.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "features/dashboard/presentation/money_section_views.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace {

// Header band and lines both use these: the project column stretches three times as far as a money
// column (3 against 1), while the days and arrow columns are fixed pixels.
constexpr int periodProjectFlex = 3;
constexpr int periodDaysWidth = 120;
constexpr int periodArrowWidth = 28;

// The order is a contract with lineFor, which adds its ten cells in this same sequence; a column
// added or moved here has to be added or moved there too, or figures stand under the wrong
// heading.
const QStringList &periodMoneyHeadings() {
    static const QStringList headings{QStringLiteral("Original contract"),  QStringLiteral("Agreed variations"),
                                      QStringLiteral("Pending income"),     QStringLiteral("Approved income"),
                                      QStringLiteral("Paid outgoings"),     QStringLiteral("Pending outgoings"),
                                      QStringLiteral("Forecast outgoings"), QStringLiteral("Forecast profit"),
                                      QStringLiteral("Forecast margin"),    QStringLiteral("CVR status")};
    return headings;
}

// Leaves windowInset free on both sides of the parent's window: 1200 pixels give 1200 - 56 = 1144,
// and 1700 give 1644, capped to 1560. The floor of 480 wins in a narrow window, even when the
// dialog is then wider than the room. Without a parent the maximum is used.
int periodDialogWidth(QWidget *parent) {
    const QWidget *window = parent ? parent->window() : nullptr;
    const int room = window ? window->width() - 2 * PeriodFinancialBreakdownDialog::windowInset
                            : PeriodFinancialBreakdownDialog::maxWidth;
    return std::clamp(room, 480, PeriodFinancialBreakdownDialog::maxWidth);
}

// The same reckoning for the height, between 240 and 720: a window 700 pixels high gives 644.
int periodDialogHeight(QWidget *parent) {
    const QWidget *window = parent ? parent->window() : nullptr;
    const int room = window ? window->height() - 2 * PeriodFinancialBreakdownDialog::windowInset
                            : PeriodFinancialBreakdownDialog::maxHeight;
    return std::clamp(room, 240, PeriodFinancialBreakdownDialog::maxHeight);
}

QHBoxLayout *periodRowLayout(QWidget *row) {
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(insets::row);
    layout->setSpacing(space::related);
    return layout;
}

QWidget *periodHeaderBand() {
    auto *band = new QFrame;
    band->setObjectName(QStringLiteral("periodBreakdownHeader"));
    // A child widget paints its palette's Window colour only with this on; without it the colour
    // set below would not show.
    band->setAutoFillBackground(true);
    QPalette cyan = band->palette();
    cyan.setColor(QPalette::Window, QColor(dashboardpalette::breakdownHighlight));
    band->setPalette(cyan);
    QHBoxLayout *layout = periodRowLayout(band);
    layout->addWidget(breakdownHeaderCell(QStringLiteral("Project")), periodProjectFlex);
    QLabel *days = breakdownHeaderCell(QStringLiteral("Days live"));
    days->setFixedWidth(periodDaysWidth);
    layout->addWidget(days);
    for (const QString &heading : periodMoneyHeadings()) {
        layout->addWidget(breakdownHeaderCell(heading), 1);
    }
    // Keeps room at the right end for the chevron of the lines, which has no heading.
    layout->addSpacing(periodArrowWidth);
    return band;
}

} // namespace

QString PeriodFinancialBreakdownDialog::commercialRoute(const QString &projectId) {
    return QStringLiteral("/projects/") + projectId +
           QStringLiteral("/commercial?from=dashboard-breakdown&type=commercial");
}

// The size is worked out from the parent in the base initialiser, before any content exists.
// Subtitle and Close button come before the check for rows, so the empty dialog has them as well.
PeriodFinancialBreakdownDialog::PeriodFinancialBreakdownDialog(QWidget *parent, QList<PeriodCommercialRow> rows,
                                                               std::optional<DashboardReportingPeriod> period)
    : CappedDialogFrame(parent, QStringLiteral("Financial period breakdown"), periodDialogWidth(parent),
                        periodDialogHeight(parent)) {
    setObjectName(QStringLiteral("periodFinancialBreakdownDialog"));
    m_subtitle = (period ? periodRange(*period) : QStringLiteral("All project dates")) +
                 QStringLiteral(" · values apportioned by live calendar days");
    QLabel *subtitle = roleLabel(m_subtitle, QStringLiteral("muted"));
    subtitle->setObjectName(QStringLiteral("periodBreakdownSubtitle"));
    content()->addWidget(subtitle);
    addRejectButton(QStringLiteral("Close"));

    if (rows.isEmpty()) {
        QLabel *empty = roleLabel(QStringLiteral("No dated projects overlap this period."), QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("periodBreakdownEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        content()->addSpacing(space::page);
        content()->addWidget(empty);
        content()->addSpacing(space::page);
        return;
    }
    auto *table = new QWidget;
    table->setObjectName(QStringLiteral("periodBreakdownTable"));
    table->setFixedWidth(tableWidth);
    auto *tableLayout = new QVBoxLayout(table);
    tableLayout->setContentsMargins(insets::flush);
    tableLayout->setSpacing(space::none);
    tableLayout->addWidget(periodHeaderBand());
    bool first = true;
    // The rows are moved into the sort here, so the parameter must not be read after this point;
    // the isEmpty test above has to stay ahead of it.
    for (const PeriodCommercialRow &row : rowsByStartDate(std::move(rows))) {
        // A divider goes in front of every line but the first, so three lines get two dividers and
        // none touches the header.
        if (!first) {
            auto *divider = new QFrame;
            divider->setFrameShape(QFrame::HLine);
            divider->setFixedHeight(1);
            tableLayout->addWidget(divider);
        }
        first = false;
        tableLayout->addWidget(lineFor(periodLine(row)));
    }
    m_scroller = new QScrollArea;
    m_scroller->setObjectName(QStringLiteral("periodBreakdownScroller"));
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table keeps its own width of 2100 rather than being squeezed to the viewport, which is
    // what makes it scroll sideways. A widget that isn't resized by the scroll area needs its size
    // set, hence adjustSize below.
    m_scroller->setWidgetResizable(false);
    m_scroller->setWidget(table);
    table->adjustSize();
    // With the vertical bar off, the scroller must be tall enough for the whole table plus the
    // horizontal bar, or the last lines would be cut off.
    m_scroller->setMinimumHeight(table->sizeHint().height() + m_scroller->horizontalScrollBar()->sizeHint().height());
    content()->addWidget(m_scroller);
}

QWidget *PeriodFinancialBreakdownDialog::lineFor(const FinancialPeriodLine &line) {
    // A copy for the click handler, which runs long after the temporary line passed in by the
    // constructor is gone.
    const QString projectId = line.projectId;
    auto *row = new DashboardLinkRow([this, projectId] { openLine(projectId); });
    row->setObjectName(QStringLiteral("periodBreakdownRow"));
    row->setAccessibleName(line.projectName);
    QHBoxLayout *layout = periodRowLayout(row);

    auto *project = new QWidget;
    auto *projectLayout = new QVBoxLayout(project);
    projectLayout->setContentsMargins(insets::flush);
    projectLayout->setSpacing(space::hairline);
    QLabel *name = roleLabel(line.projectName, QStringLiteral("title"));
    name->setWordWrap(true);
    // Room for two wrapped lines and two spare pixels: a line spacing of 16 gives 34. A longer
    // name is clipped, and the tooltip carries it whole.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    name->setToolTip(line.projectName);
    projectLayout->addWidget(name);
    projectLayout->addWidget(roleLabel(QStringLiteral("Job no. ") + line.jobNumber, QStringLiteral("muted")));
    layout->addWidget(project, periodProjectFlex);

    const QString days = daysLiveText(line, QStringLiteral(" days"));
    auto *daysLabel = new ElidingLabel(days);
    daysLabel->setFixedWidth(periodDaysWidth);
    layout->addWidget(daysLabel);

    QStringList texts{line.projectName, days};
    // Adds a cell to the row and its uncut text to the record in one step, so the two can't drift
    // apart. The captures are references to locals, so neither lambda may outlive this call.
    const auto money = [&](double amount, bool signedAmount) {
        auto *cell = new BreakdownMoneyCell(amount, signedAmount);
        texts << cell->fullText();
        layout->addWidget(cell, 1);
    };
    const auto plain = [&](const QString &text) {
        auto *cell = new ElidingLabel(text);
        texts << text;
        layout->addWidget(cell, 1);
    };
    money(line.contractSum, false);
    money(line.agreedVariations, true);
    money(line.pendingVariations, true);
    money(line.income(), false);
    money(line.paidOutgoings, false);
    money(line.pendingOutgoings, false);
    money(line.forecastOutgoings, false);
    // A missing profit shows as a dash, which keeps it apart from a profit of zero, shown by the
    // plain money cell as "Not set".
    if (const std::optional<double> profit = line.profit()) {
        money(*profit, false);
    } else {
        plain(QStringLiteral("-"));
    }
    const std::optional<double> margin = line.marginPercent();
    plain(margin ? marginText(*margin) : QStringLiteral("-"));
    plain(line.hasCvr ? QStringLiteral("Included") : QStringLiteral("Not prepared"));
    QLabel *arrow = symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 18);
    arrow->setFixedWidth(periodArrowWidth);
    layout->addWidget(arrow);
    // Widget and texts are appended together, so the same index in both lists means the same line.
    m_lines << row;
    m_texts << texts;
    return row;
}

void PeriodFinancialBreakdownDialog::openLine(const QString &projectId) {
    accept();
    // Without a current navigation the click just closes the dialog.
    if (AppNavigation *navigation = AppNavigation::current()) {
        navigation->replace(commercialRoute(projectId));
    }
}

void showPeriodFinancialBreakdownDialog(QWidget *context, QList<PeriodCommercialRow> rows,
                                        std::optional<DashboardReportingPeriod> period) {
    auto *dialog = new PeriodFinancialBreakdownDialog(context, std::move(rows), period);
    // The dialog is opened without blocking, so it has to live on the heap beyond this call; this
    // attribute deletes it once it is closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace pellorin::dashboard
