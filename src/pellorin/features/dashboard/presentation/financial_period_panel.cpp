/*
 * Shows a reporting period's income, outgoings and profit, and starts the PDF and Excel exports
 * for it. The widgets are built once; after that, new inputs replace the stored period, rows,
 * workspace and callbacks together, and one refresh derives the displayed figures from the rows.
 * The button handlers read that stored state when clicked, so they need no reconnecting after an
 * update. The exports are coroutines that may finish after the panel has gone, so they check it
 * again before showing a message. Resizing changes where the buttons stand and leaves the figures
 * alone.
 */
#include "features/dashboard/presentation/financial_period_panel.h"
#include "features/dashboard/domain/project_controls.h"
#include "features/dashboard/domain/commercial_panels.h"
#include "features/dashboard/data/dashboard_logging.h"
#include "async/detach.h"
#include "core/theme/dashboard_palette.h"

#include "core/errors/app_error.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/money_section_views.h"
#include "features/dashboard/presentation/period_breakdown_dialog.h"
#include "shared/kit/buttons.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/portal_panel.h"
#include "state/provider_scope.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace {

const QColor periodIncomeGreen(dashboardpalette::periodIncome);
// Colours both the Outgoings heading and the period line under the panel's title, so a change here
// shows in two places.
const QColor periodOutgoingsBlue(dashboardpalette::periodOutgoings);

} // namespace

// The order matters: build() adds to m_layout, and showFigures() writes to the widgets build()
// made. The panel is therefore complete before the first inputs arrive, showing the figures of an
// empty row list and no period.
FinancialPeriodPanel::FinancialPeriodPanel(QWidget *parent) : DashboardSlotPanel(parent) {
    setObjectName(QStringLiteral("financialPeriodPanel"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    m_content = new QWidget;
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(insets::flush);
    m_layout->setSpacing(space::items);
    outer->addWidget(new PortalPanel(m_content, insets::panel));
    build();
    showFigures();
}

// Looks the port up through this widget. Both exports call it inside their try block and before
// their first co_await, so a std::exception from the lookup becomes a failure message and `this`
// is not used after a suspension.
FinancialPeriodExportSources FinancialPeriodPanel::exportSources() {
    return portOf(this, financialPeriodExportSourcesPort);
}

void FinancialPeriodPanel::setInputs(const DashboardPanelInputs &inputs) {
    // With the page or the view missing, the whole update is dropped and the panel keeps its
    // previous figures and callbacks.
    if (!inputs.page || !inputs.view) {
        return;
    }
    setPeriod(inputs.period, inputs.view->periodRows, inputs.page->workspaceId, inputs.pickPeriod, inputs.clearPeriod);
}

// Replaces all five inputs before refreshing, so the figures are not drawn from a new period with
// old rows. Either callback may be empty, because the click handlers test it first.
void FinancialPeriodPanel::setPeriod(std::optional<DashboardReportingPeriod> period, QList<PeriodCommercialRow> rows,
                                     std::optional<QString> workspaceId, std::function<void()> pick,
                                     std::function<void()> clear) {
    m_period = period;
    m_rows = std::move(rows);
    m_workspaceId = std::move(workspaceId);
    m_pickAction = std::move(pick);
    m_clearAction = std::move(clear);
    showFigures();
}

// Runs once, from the constructor; a second run would add a second set of widgets to m_layout.
// Widgets whose content changes later are kept in members, the others are left to their layouts.
void FinancialPeriodPanel::build() {
    auto *top = new QWidget;
    m_top = new QBoxLayout(QBoxLayout::LeftToRight, top);
    m_top->setContentsMargins(insets::flush);
    m_top->setSpacing(space::items);
    auto *heading = new QWidget;
    auto *headingLayout = new QVBoxLayout(heading);
    headingLayout->setContentsMargins(insets::flush);
    headingLayout->setSpacing(space::tight);
    headingLayout->addWidget(roleLabel(QStringLiteral("Financial Period"), QStringLiteral("title")));
    headingLayout->addWidget(
        roleLabel(QStringLiteral("Income, forecast costs and commercial performance."), QStringLiteral("muted")));
    m_periodLine = new QLabel;
    m_periodLine->setObjectName(QStringLiteral("financialPeriodLine"));
    // Works on a copy of the label's own palette, so the colours other than the text colour stay
    // as they were.
    QPalette accent = m_periodLine->palette();
    accent.setColor(QPalette::WindowText, periodOutgoingsBlue);
    m_periodLine->setPalette(accent);
    QFont bold = m_periodLine->font();
    bold.setBold(true);
    m_periodLine->setFont(bold);
    headingLayout->addWidget(m_periodLine);
    m_top->addWidget(heading, 1);

    m_actions = new QWidget;
    m_actions->setObjectName(QStringLiteral("financialPeriodActions"));
    // One row of buttons: a wrapping layout would make the whole dashboard column size by
    // height-for-width, and the column's other panels then get less height than they need.
    auto *flow = new QHBoxLayout(m_actions);
    flow->setContentsMargins(insets::flush);
    flow->setSpacing(space::related);
    // The leading stretch takes the spare width and pushes the buttons to the right edge.
    flow->addStretch(1);
    m_breakdown = outlinedButton(QStringLiteral("Project breakdown"), QStringLiteral("checklist"));
    // Reads m_rows and m_period at the click, so the dialog opens with the latest inputs. Unlike
    // the exports, the breakdown stays available without a period.
    connect(m_breakdown, &QPushButton::clicked, this,
            [this] { showPeriodFinancialBreakdownDialog(this, m_rows, m_period); });
    flow->addWidget(m_breakdown);
    m_pdf = outlinedButton(QStringLiteral("Export PDF"), QStringLiteral("picture_as_pdf"));
    // A click handler cannot await the task, so it is handed to async::detach with this panel and
    // the dashboard's log category.
    connect(m_pdf, &QPushButton::clicked, this, [this] { async::detach(exportPdf(), this, lcDashboard); });
    flow->addWidget(m_pdf);
    m_excel = outlinedButton(QStringLiteral("Export Excel"), QStringLiteral("grid_on"));
    connect(m_excel, &QPushButton::clicked, this, [this] { async::detach(exportExcel(), this, lcDashboard); });
    flow->addWidget(m_excel);
    m_clear = outlinedButton(QStringLiteral("Clear period"), QStringLiteral("close"));
    connect(m_clear, &QPushButton::clicked, this, [this] {
        if (m_clearAction) {
            m_clearAction();
        }
    });
    flow->addWidget(m_clear);
    m_pick = primaryButton(QStringLiteral("Select reporting period"), QStringLiteral("calendar_month"));
    connect(m_pick, &QPushButton::clicked, this, [this] {
        if (m_pickAction) {
            m_pickAction();
        }
    });
    flow->addWidget(m_pick);
    m_top->addWidget(m_actions, 0);
    m_layout->addWidget(top);
    // Needs m_top and m_actions, both set above. It gives a starting arrangement that later resize
    // events correct.
    placeActions();

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    m_layout->addWidget(divider);

    // The values start empty and are filled by position in showFigures(), so the order of these
    // four titles must match the list given to setValues() there. The income metrics below follow
    // the same rule.
    m_headline = new FinancialFlowMetrics(
        true, {{QStringLiteral("Approved income total"), QString(), QStringLiteral("account_balance")},
               {QStringLiteral("Forecast outgoings total"), QString(), QStringLiteral("payments")},
               {QStringLiteral("Forecast profit"), QString(), QStringLiteral("trending_up")},
               {QStringLiteral("Forecast margin"), QString(), QStringLiteral("insights")}});
    m_layout->addWidget(m_headline);
    m_coverage = roleLabel(QString(), QStringLiteral("muted"));
    m_coverage->setObjectName(QStringLiteral("financialPeriodCoverage"));
    m_layout->addWidget(m_coverage);
    m_layout->addWidget(new FinancialFlowHeading(
        QStringLiteral("Income"), QStringLiteral("What the company is being paid by clients."), periodIncomeGreen));
    m_income = new FinancialFlowMetrics(
        false, {{QStringLiteral("Original contract sum"), QString(), QStringLiteral("description")},
                {QStringLiteral("Agreed variations"), QString(), QStringLiteral("task_alt")},
                {QStringLiteral("Pending variations · excluded"), QString(), QStringLiteral("hourglass_empty")}});
    m_layout->addWidget(m_income);
    m_layout->addWidget(new FinancialFlowHeading(
        QStringLiteral("Outgoings"),
        QStringLiteral("Paid costs and the remaining forecast cost, split by every CVR summary."),
        periodOutgoingsBlue));
    m_outgoings = new FinancialOutgoingsTable({});
    m_layout->addWidget(m_outgoings);
    m_note = roleLabel(QStringLiteral("Values are apportioned by calendar days inside the selected period. Paid "
                                      "outgoings are costs entered in each CVR; pending outgoings are the "
                                      "remaining forecast cost. Profit includes only projects with a saved CVR."),
                       QStringLiteral("muted"));
    m_note->setObjectName(QStringLiteral("financialPeriodNote"));
    m_layout->addWidget(m_note);
}

// Derives all amounts from m_rows. Without a period the amounts still show, but the exports are
// disabled and the clear button and the note are hidden.
void FinancialPeriodPanel::showFigures() {
    // The widgets stay; each takes its new text only when it differs, so an answer that moves one
    // figure sets that figure and leaves the rest of the panel as it was laid out and styled.
    const FinancialPeriodFigures figures = periodFigures(m_rows);
    // Generic because it serves both the period label and the pick button, which share text() and
    // setText() but not a type.
    const auto setText = [](auto *widget, const QString &text) {
        if (widget->text() != text) {
            widget->setText(text);
        }
    };
    setText(m_periodLine, panelPeriodLabel(m_period) + QStringLiteral(" · ") + projectCount(figures.projects) +
                              QStringLiteral(" shown"));
    // Matches the early return in exportPdf() and exportExcel(): without a period there is nothing
    // to export, and the tooltip tells the user why.
    m_pdf->setEnabled(m_period.has_value());
    m_pdf->setToolTip(m_period ? QStringLiteral("Create a branded PDF of this financial period.")
                               : QStringLiteral("Select a reporting period before creating the PDF."));
    m_excel->setEnabled(m_period.has_value());
    m_excel->setToolTip(m_period ? QStringLiteral("Download a branded Excel report for this financial period.")
                                 : QStringLiteral("Select a reporting period before creating the Excel report."));
    m_clear->setVisible(m_period.has_value());
    setText(m_pick, m_period ? QStringLiteral("Change reporting period") : QStringLiteral("Select reporting period"));
    m_headline->setValues(
        {dashboard_texts::money(figures.approvedIncome()), dashboard_texts::money(figures.forecastOutgoings()),
         dashboard_texts::money(figures.forecastProfit()), marginText(figures.forecastMarginPercent())});
    // The first number is projects with a saved CVR, the second is the projects shown: 3 and 5
    // give "3 of 5 projects".
    setText(m_coverage, QStringLiteral("CVR coverage: %1 of %2 projects. Forecast costs, profit and margin cover "
                                       "projects with a saved CVR.")
                            .arg(figures.cvrProjects)
                            .arg(figures.projects));
    m_income->setValues({dashboard_texts::money(figures.contractSum),
                         dashboard_texts::moneySigned(figures.agreedVariations),
                         dashboard_texts::moneySigned(figures.pendingVariations)});
    m_outgoings->setSections(figures.sections);
    m_note->setVisible(m_period.has_value());
}

// Puts the actions beside the heading from wideWidth on and below it otherwise. At 1200 pixels
// they stand beside it and may take 780; at 1099 they go underneath with no cap.
void FinancialPeriodPanel::placeActions() {
    if (!m_top || !m_actions) {
        return;
    }
    m_beside = width() >= wideWidth;
    m_top->setDirection(m_beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The cap leaves the heading at least about a third of the row. QWIDGETSIZE_MAX lifts it again
    // when stacked, otherwise the limit from an earlier wide layout would remain.
    m_actions->setMaximumWidth(m_beside ? int(width() * 0.65) : QWIDGETSIZE_MAX);
}

void FinancialPeriodPanel::resizeEvent(QResizeEvent *event) {
    DashboardSlotPanel::resizeEvent(event);
    placeActions();
}

QString FinancialPeriodPanel::periodLine() const { return m_periodLine ? m_periodLine->text() : QString(); }

QString FinancialPeriodPanel::coverageLine() const { return m_coverage ? m_coverage->text() : QString(); }

// Asks for the note's own hidden flag instead of isVisible(), which would also be false whenever
// the panel itself is not on screen.
bool FinancialPeriodPanel::noteShown() const { return !m_note->isHidden(); }

// Takes copies of the period, rows and workspace before the first co_await, because setPeriod()
// may replace them or the panel may be destroyed while the account managers load. Both awaited
// steps thus work on the same inputs.
QCoro::Task<> FinancialPeriodPanel::exportExcel() {
    if (!m_period) {
        co_return;
    }
    QPointer<FinancialPeriodPanel> self(this);
    const DashboardReportingPeriod period = *m_period;
    const QList<PeriodCommercialRow> rows = m_rows;
    const std::optional<QString> workspaceId = m_workspaceId;
    // The outcome is recorded here and reported after the try block, so that success and failure
    // pass the same check on the panel.
    std::optional<QString> failure;
    bool written = false;
    try {
        const FinancialPeriodExportSources sources = exportSources();
        const QMap<QString, QString> names = co_await financialPeriodAccountManagers(sources, workspaceId);
        written = co_await downloadFinancialPeriodExcel(sources, names, period, rows, workspaceId);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    // The QPointer is null once the panel is destroyed. A hidden panel reports nothing either,
    // though the export itself has already run its course.
    if (!self || !self->isVisible()) {
        co_return;
    }
    if (failure) {
        showTransientMessage(self, QStringLiteral("Financial period Excel report could not be created. ") + *failure);
    } else if (written) {
        showTransientMessage(self, QStringLiteral("Financial period Excel report downloaded."));
    }
}

// Reports failures alone; a preview that completes shows no message from here.
QCoro::Task<> FinancialPeriodPanel::exportPdf() {
    if (!m_period) {
        co_return;
    }
    QPointer<FinancialPeriodPanel> self(this);
    std::optional<QString> failure;
    try {
        const FinancialPeriodExportSources sources = exportSources();
        co_await previewFinancialPeriodPdf(sources, *m_period, m_rows, m_workspaceId);
    } catch (const std::exception &error) {
        failure = failureMessage(error);
    }
    // Tests `self` first, since the panel may have been destroyed during the await.
    if (self && self->isVisible() && failure) {
        showTransientMessage(self, QStringLiteral("Financial period PDF could not be created. ") + *failure);
    }
}

} // namespace pellorin::dashboard
