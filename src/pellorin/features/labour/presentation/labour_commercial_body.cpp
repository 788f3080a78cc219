/*
 * Lays out the commercial page and redraws it from a single snapshot that the inputs callback
 * supplies. The constructor builds the lasting parts: statement picker, budget figure, weekly
 * plan, live figures and two host widgets. refresh() fills them, replacing the proposals and
 * tables inside their hosts. The weekly plan has to be filled first, because the live figures and
 * the future labour table use the forecast lines it works out. User actions leave as signals and
 * change nothing here; the owner shows their effect by calling refresh() again.
 */
#include "features/labour/presentation/labour_commercial_body.h"

#include "core/theme/labour_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/en_gb_format.h"
#include "core/values/money.h"
#include "features/labour/presentation/commercial_labour_weekly_plan.h"
#include "features/labour/domain/labour_tracking.h"
#include "features/labour/presentation/labour_page_pieces.h"
#include "features/labour/presentation/labour_tracking_tables.h"
#include "shared/kit/buttons.h"
#include "shared/kit/flow_layout.h"
#include "shared/kit/kit_views.h"
#include "shared/portal/portal_panel.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QResizeEvent>

namespace pellorin::labour {

namespace commercial_body {
namespace {

// Names of labour types pass through here, so the plain text format keeps any markup in them from
// being rendered.
QLabel *textLabel(const QString &text, const QString &role = {}) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    if (!role.isEmpty()) {
        setStyleRole(label, "textRole", role);
    }
    return label;
}

} // namespace
} // namespace commercial_body

// Keeps the callback instead of a copy of the data, so each refresh() asks for the current state.
// The callback may be empty, in which case the page keeps its bare layout.
LabourCommercialBody::LabourCommercialBody(std::function<LabourCommercialInputs()> inputs, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    const QColor accent = QColor::fromRgba(labourpalette::introAccent);
    column->addWidget(new LabourIntroPanel(
        QStringLiteral("calculate"), QStringLiteral("In-house commercial labour plan"),
        QStringLiteral("Starts from the in-house Operational Labour Model. The QS can adjust commercial operatives and "
                       "working days independently, then price the weekly allowance. This costed plan feeds the CVR, "
                       "Team Plan allowance and mobile labour comparison."),
        accent));

    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("labourStatementBar"));
    // A QBoxLayout rather than a QHBoxLayout, because placeMetric() turns its direction on narrow
    // pages.
    m_bar = new QBoxLayout(QBoxLayout::LeftToRight, bar);
    m_bar->setContentsMargins(insets::flush);
    m_bar->setSpacing(space::items);
    auto *choice = new QWidget;
    auto *choiceColumn = new QVBoxLayout(choice);
    choiceColumn->setContentsMargins(insets::flush);
    choiceColumn->setSpacing(space::tight);
    auto *choiceLabel =
        commercial_body::textLabel(QStringLiteral("Financial statement / CVR"), QStringLiteral("caption"));
    choiceColumn->addWidget(choiceLabel);
    m_statements = new QComboBox;
    m_statements->setObjectName(QStringLiteral("labourStatement"));
    m_statements->setAccessibleName(QStringLiteral("Financial statement / CVR"));
    choiceLabel->setBuddy(m_statements);
    choiceColumn->addWidget(m_statements);
    // activated comes from a user's choice and not from code that sets the index. Only the id is
    // sent on: the picker returns to inputs.statementId at the next refresh(), so the owner has to
    // take up the choice for it to last.
    connect(m_statements, &QComboBox::activated, this, [this](int index) {
        const QString id = m_statements->itemData(index).toString();
        if (!id.isEmpty()) {
            Q_EMIT statementChosen(id);
        }
    });
    // The stretch gives the picker the spare width and leaves the budget figure at its own size.
    m_bar->addWidget(choice, 1);
    m_budget = new LabourMetric(QStringLiteral("Labour cost budget"), QString(), QStringLiteral("savings"));
    m_bar->addWidget(m_budget);
    column->addWidget(bar);

    // A lasting host marks the place in the column, so that refresh() can swap the panel inside it
    // without disturbing its neighbours.
    auto *proposals = new QWidget;
    m_proposalsHost = new QVBoxLayout(proposals);
    m_proposalsHost->setContentsMargins(insets::flush);
    column->addWidget(proposals);

    m_plan = new CommercialLabourWeeklyPlan;
    // The plan's signals are passed straight on, so the owner connects to this widget alone.
    connect(m_plan, &CommercialLabourWeeklyPlan::addRequested, this, &LabourCommercialBody::addRoleRequested);
    connect(m_plan->grid(), &CommercialLabourPlanGrid::weekTapped, this, &LabourCommercialBody::weekTapped);
    connect(m_plan->grid(), &CommercialLabourPlanGrid::ratesRequested, this, &LabourCommercialBody::ratesRequested);
    column->addWidget(new PortalPanel(m_plan, insets::page));

    column->addWidget(new LabourIntroPanel(
        QStringLiteral("insights"), QStringLiteral("Actual labour and live forecast"),
        QStringLiteral("Log named operatives against completed and current weeks. Future weeks use the commercial "
                       "weekly plan, with additional in-house labour added only where required. Actual cost and "
                       "forecast-to-complete feed the CVR separately and duplicate trades are combined."),
        accent));
    auto *figures = new QWidget;
    figures->setObjectName(QStringLiteral("labourLiveMetrics"));
    auto *flow = new FlowLayout(figures, space::items);
    flow->setContentsMargins(insets::flush);
    // The order fixes the positions in m_live: refresh() writes costs to date at 0, the future
    // forecast at 1 and the final cost at 2. A card added in between would shift them.
    const QList<std::pair<QString, QString>> cards{
        {QStringLiteral("Costs to date"), QStringLiteral("receipt_long")},
        {QStringLiteral("Future forecast"), QStringLiteral("trending_up")},
        {QStringLiteral("Forecast final cost"), QStringLiteral("flag")},
    };
    for (const auto &[label, symbol] : cards) {
        auto *metric = new LabourMetric(label, QString(), symbol);
        flow->addWidget(metric);
        m_live.append(metric);
    }
    flow->addWidget(new PellorinValueKeyButton(true));
    column->addWidget(figures);
    auto *tables = new QWidget;
    m_tablesHost = new QVBoxLayout(tables);
    m_tablesHost->setContentsMargins(insets::flush);
    column->addWidget(tables);
    // Comes last because refresh() uses the hosts, the plan and the three figures created above.
    refresh();
}

// Reads the inputs once, so all parts of the page show the same state. Without a model it returns
// before touching anything, and whatever was shown stays.
void LabourCommercialBody::refresh() {
    const LabourCommercialInputs inputs = m_inputs ? m_inputs() : LabourCommercialInputs();
    if (!inputs.model) {
        return;
    }
    const ProjectLabourModel &model = *inputs.model;
    {
        // Refilling the picker changes its current index several times, and the blocker keeps
        // those steps from reaching listeners. It ends with this block, so later user choices are
        // heard again.
        const QSignalBlocker quiet(m_statements);
        m_statements->clear();
        for (const LabourStatement &statement : inputs.statements) {
            m_statements->addItem(statement.name, statement.id);
        }
        // findData() gives -1 for an id that is not in the list, which leaves the picker without a
        // selection.
        m_statements->setCurrentIndex(m_statements->findData(inputs.statementId));
    }
    m_budget->setValue(labourMoney(labourStatementBudgetPence(model, inputs.statementId)));

    // The old panel is hidden at once, since deleteLater() leaves it alive until control returns
    // to the event loop and it would otherwise show beside its successor.
    if (m_proposals) {
        m_proposalsHost->removeWidget(m_proposals);
        m_proposals->hide();
        m_proposals->deleteLater(); // it may be running the click that led here
    }
    // Null when there is nothing to propose, which also clears the pointer to the panel just
    // discarded.
    m_proposals = proposalsPanel(inputs);
    if (m_proposals) {
        m_proposalsHost->addWidget(m_proposals);
    }
    // No proposal: the host takes no space.
    m_proposalsHost->parentWidget()->setVisible(m_proposals != nullptr);

    // Has to run before the live figures and refreshTables(), as both read forecastLines() and
    // would otherwise use the previous plan's.
    m_plan->grid()->setPlan(model, inputs.statementId, inputs.weeks, inputs.assignments, inputs.today);
    const LabourLiveFigures live = labourLiveFigures(model, inputs.statementId, m_plan->grid()->forecastLines());
    const QString toDate = labourMoney(live.costsToDatePence);
    const QString future = labourMoney(live.futureForecastPence);
    const QString final = labourMoney(live.forecastFinalCostPence());
    m_live.at(0)->setValue(toDate);
    m_live.at(0)->setToolTip(QStringLiteral("Costs to date\nNamed actual labour entries recorded up to today. Source: "
                                            "Commercial Labour Model actual labour log."));
    m_live.at(1)->setValue(future);
    m_live.at(1)->setToolTip(QStringLiteral("Future forecast\nPredicted future-week labour, including any commercial "
                                            "forecast overrides and additional agency labour."));
    m_live.at(2)->setValue(final);
    // Rebuilds the tables from the same inputs as the figures, so the two agree.
    refreshTables(inputs);
    // Reuses the formatted texts of the two other cards, so the sum in the tooltip reads exactly
    // as they do.
    m_live.at(2)->setToolTip(QStringLiteral("Forecast final cost\n") + toDate + QStringLiteral(" costs to date + ") +
                             future + QStringLiteral(" future forecast = ") + final +
                             QStringLiteral(" forecast final cost. This is the labour value sent to the live CVR."));
}

// Replaces both tables as one widget. The model is used without a check, so the caller must have
// made sure it is set, as refresh() does.
void LabourCommercialBody::refreshTables(const LabourCommercialInputs &inputs) {
    if (m_tables) {
        m_tablesHost->removeWidget(m_tables);
        m_tables->hide();
        m_tables->deleteLater(); // it may be running the click that led here
    }
    auto *tables = new QWidget;
    auto *column = new QVBoxLayout(tables);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);
    const ProjectLabourModel &model = *inputs.model;
    const QList<LabourActualEntry> entries = labourStatementEntries(model, inputs.statementId);
    // The week keys come from the entries and today; the same list goes to the panel and to the
    // choice of the week in force, so the two cannot disagree.
    const QStringList weeks = labourActualWeekKeys(entries, inputs.today);
    LabourActualLogActions actual;
    // The actions are plain callbacks handed to the panels, with no connection that would end
    // along with this widget. The guarded pointer turns them into no-ops once it is destroyed.
    QPointer<LabourCommercialBody> self(this);
    // The key is passed on as it comes, including no key at all; the choice shows only after the
    // owner supplies it as inputs.actualWeek.
    actual.chooseWeek = [self](std::optional<QString> key) {
        if (self) {
            Q_EMIT self->actualWeekChosen(std::move(key));
        }
    };
    actual.add = [self](QDate week) {
        if (self) {
            Q_EMIT self->addActualRequested(week);
        }
    };
    actual.edit = [self](QString id) {
        if (self) {
            Q_EMIT self->editActualRequested(id);
        }
    };
    actual.remove = [self](QString id) {
        if (self) {
            Q_EMIT self->deleteActualRequested(id);
        }
    };
    // The chosen week goes through labourActualWeekInForce() together with the available weeks and
    // today, instead of being used as it stands.
    column->addWidget(labourActualLogPanel(
        model, entries, weeks, labourActualWeekInForce(inputs.actualWeek, weeks, inputs.today), inputs.today, actual));
    LabourFutureLabourActions future;
    future.add = [self] {
        if (self) {
            Q_EMIT self->addForecastRequested();
        }
    };
    future.edit = [self](LabourForecastLine line) {
        if (self) {
            Q_EMIT self->editForecastRequested(line);
        }
    };
    future.remove = [self](LabourForecastLine line) {
        if (self) {
            Q_EMIT self->deleteForecastRequested(line);
        }
    };
    // Uses the lines the grid worked out in its last setPlan(), so the table and the live figures
    // share one forecast.
    column->addWidget(labourFutureLabourPanel(m_plan->grid()->forecastLines(), future));
    // Remembered so that the next call can take this widget out again.
    m_tables = tables;
    m_tablesHost->addWidget(tables);
}

// Builds one row per proposal, or returns null so that refresh() can hide the host. It too needs
// inputs.model to be set. The returned panel gets its parent when refresh() adds it to the host
// layout.
QWidget *LabourCommercialBody::proposalsPanel(const LabourCommercialInputs &inputs) {
    const QList<LabourExtensionProposal> proposals = labourExtensionProposals(*inputs.model, inputs.statementId);
    if (proposals.isEmpty()) {
        return nullptr;
    }
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);
    column->addWidget(commercial_body::textLabel(QStringLiteral("Proposed additional weeks"), QStringLiteral("title")));
    column->addWidget(commercial_body::textLabel(
        QStringLiteral("New or revised PM labour beyond the original calendar. Review at the "
                       "existing trade rate. Accepting updates the forecast, not the original "
                       "CVR baseline."),
        QStringLiteral("muted")));
    for (const LabourExtensionProposal &proposal : proposals) {
        // The rates are those of the chosen statement, so the same proposal can be priced
        // differently under another one.
        const LabourRoleCosting costing = proposal.role.costing(inputs.statementId);
        const int operatives = proposal.week.quantity;
        const int days = int(proposal.week.workingDays.size());
        // Rounded to pence once, after the whole product: 2 operatives × 5 days × 8 hours × 25
        // pounds is 2000 pounds, or 200000 pence. The amount below splits that into pounds and a
        // two-digit remainder, so 200005 pence reads "£2000.05".
        const qint64 cost = penceOf(operatives * days * costing.hoursPerDay * costing.hourlyRate);
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("labourProposal"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(insets::flush);
        line->setSpacing(space::items);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(space::tight);
        auto *heading = commercial_body::textLabel(proposal.role.name + QStringLiteral(" \u00B7 w/c ") +
                                                       formatDatePattern(proposal.week.weekStart, u"d MMM yyyy"),
                                                   QStringLiteral("section"));
        texts->addWidget(heading);
        // Pounds and pence without grouping, as the proposal's review has always shown them.
        const QString amount = QStringLiteral("\u00A3%1.%2").arg(cost / 100).arg(cost % 100, 2, 10, QLatin1Char('0'));
        auto *detail = commercial_body::textLabel(QString::number(operatives) + QStringLiteral(" operatives \u00D7 ") +
                                                  QString::number(days) + QStringLiteral(" days \u00B7 ") + amount);
        detail->setObjectName(QStringLiteral("labourProposalDetail"));
        texts->addWidget(detail);
        // The stretch lets the texts take the spare width and keeps the two buttons at the end of
        // the row.
        line->addLayout(texts, 1);
        auto *accept = primaryButton(QStringLiteral("Review & accept"), QStringLiteral("check"));
        accept->setObjectName(QStringLiteral("labourProposalAccept"));
        auto *decline = outlinedButton(QStringLiteral("Decline proposal"), QStringLiteral("close"));
        decline->setObjectName(QStringLiteral("labourProposalDecline"));
        // The proposal is captured by value, because the list it comes from is gone by the time a
        // button is clicked. Both handlers only report the decision, and the row stays until a
        // later refresh() drops it.
        connect(accept, &QPushButton::clicked, this, [this, proposal] { Q_EMIT proposalAccepted(proposal); });
        connect(decline, &QPushButton::clicked, this, [this, proposal] { Q_EMIT proposalDeclined(proposal); });
        line->addWidget(accept);
        line->addWidget(decline);
        column->addWidget(row);
    }
    auto *panel = new PortalPanel(box, insets::page);
    panel->setObjectName(QStringLiteral("labourProposals"));
    return panel;
}

// Follows the width from the event, so the statement bar is arranged anew whenever the page is
// resized.
void LabourCommercialBody::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeMetric(event->size().width());
}

// Puts the budget figure under the picker on narrow pages. A width of exactly stackBelowWidth
// still counts as wide.
void LabourCommercialBody::placeMetric(int width) {
    const bool below = width < stackBelowWidth;
    // Most resizes do not cross the limit, and returning here spares them a new layout. This
    // relies on m_below matching the direction the bar currently has.
    if (below == m_below) {
        return;
    }
    m_below = below;
    m_bar->setDirection(below ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

} // namespace pellorin::labour
