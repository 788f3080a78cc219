/*
 * Draws the dashboard's financial statement card and the project-by-project dialog behind it. The
 * card keeps the summaries it was last given, passes the contract, approved and pending amounts to
 * a bridge chart, and shows the net invoiced amount on a bar. Activating the card hands the stored
 * summaries to its open function, which by default shows the dialog. The dialog sorts and totals
 * its own list, groups it by project status and builds the rows in batches while scrolling. Card
 * and rows share the same colour and wording for live and ready data.
 */
#include "features/dashboard/presentation/financial_snapshot.h"
#include "shared/kit/symbol_label.h"

#include "core/theme/dashboard_palette.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/status_tones.h"
#include "features/dashboard/presentation/breakdown_pieces.h"
#include "features/dashboard/presentation/commercial_charts.h"
#include "features/dashboard/presentation/dashboard_page_views.h"
#include "features/dashboard/presentation/dashboard_texts.h"
#include "features/dashboard/presentation/dashboard_view_pieces.h"
#include "features/dashboard/presentation/money_section_views.h"
#include "shared/kit/material_symbols.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_theme.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include "core/theme/metrics.h"

namespace pellorin::dashboard {

namespace financial_snapshot {
namespace {

// Used for the card's pill as well as the dot of each dialog row, so the two cannot disagree about
// what a state looks like.
QColor sourceColour(bool live) { return statusToneColour(live ? StatusTone::Success : StatusTone::Warning); }

QString sourceText(bool live) { return live ? QStringLiteral("Live") : QStringLiteral("Ready"); }

QString rgbaText(const QColor &colour, double opacity) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(opacity);
}

// The state pill of the card: the text in its colour on a tint of it.
void styleStatePill(QLabel *pill, bool live) {
    // One colour serves the text and, at 14 percent opacity, the background, so both change
    // together with the state.
    const QColor colour = sourceColour(live);
    pill->setText(sourceText(live));
    pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 2px 10px; "
                                       "font-weight: bold; }")
                            .arg(colour.name(), rgbaText(colour, 0.14)));
}

QLabel *dotLabel(const QColor &colour, int size) {
    auto *dot = new QLabel;
    dot->setPixmap(dotIcon(colour, size, size - 2).pixmap(size, size));
    dot->setFixedSize(size, size);
    // Keeps the colour readable from the widget, as the pixmap alone does not state it.
    dot->setProperty("dotColour", colour);
    return dot;
}

} // namespace
} // namespace financial_snapshot

// Builds four columns under the painted bridge: contract, two movements and the potential final
// value. The columns are made once; setFigures() runs last because it indexes m_columns 0 to 3,
// and it is also the way later updates arrive.
FinancialBridgeChart::FinancialBridgeChart(double contract, double approved, double pending, QWidget *parent)
    : QWidget(parent), m_painter(new FinancialBridgePainter) {
    setObjectName(QStringLiteral("financialBridgeChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->setSpacing(space::related);
    auto *head = new QHBoxLayout;
    head->addWidget(roleLabel(QStringLiteral("Commercial value bridge"), QStringLiteral("section"), false), 1);
    head->addWidget(roleLabel(QStringLiteral("movement excl. VAT"), QStringLiteral("caption"), false));
    layout->addLayout(head);
    layout->addWidget(m_painter);
    auto *columns = new QHBoxLayout;
    columns->setSpacing(space::tight);
    const QStringList labels{QStringLiteral("Contract / PO"), QStringLiteral("Approved move"),
                             QStringLiteral("Pending move"), QStringLiteral("Potential final")};
    for (int i = 0; i < 4; ++i) {
        // The middle two columns are changes and the outer two are totals. Movements get a wider
        // marker, a tinted box and a third line for their impact.
        const bool movement = i == 1 || i == 2;
        auto *box = new QFrame;
        // setColumn() selects the movement box by this name in its style sheet, so renaming it
        // here alone would lose the tint.
        box->setObjectName(movement ? QStringLiteral("bridgeMovementColumn") : QStringLiteral("bridgeColumn"));
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(space::tight, space::tight, space::tight, space::tight);
        column->setSpacing(space::hairline);
        Column parts;
        parts.marker = new QFrame;
        parts.marker->setFixedSize(movement ? 22 : 12, 4);
        column->addWidget(parts.marker);
        parts.label = roleLabel(labels.at(i), QStringLiteral("caption"));
        // Caps the caption at two lines of text plus 2 pixels: with a line spacing of 14 the limit
        // is 30.
        parts.label->setMaximumHeight(2 * parts.label->fontMetrics().lineSpacing() + 2);
        column->addWidget(parts.label);
        parts.value = new QLabel;
        QFont bold = parts.value->font();
        bold.setBold(true);
        parts.value->setFont(bold);
        column->addWidget(parts.value);
        // The impact label stays null on the two outer columns, and setColumn() and columnTexts()
        // use that to tell the kinds apart.
        if (movement) {
            parts.impact = roleLabel(QString(), QStringLiteral("caption"), false);
            column->addWidget(parts.impact);
        }
        // Keeps the texts at the top of the box, since the outer columns have one line fewer than
        // the movement columns beside them.
        column->addStretch();
        columns->addWidget(box, 1);
        m_columns << parts;
    }
    layout->addLayout(columns);
    setFigures(contract, approved, pending);
}

// Applies one column's colour and texts. The colour is also stored, so markerColours() need not
// read it back from a style sheet. For a column without an impact label, `impact` is ignored.
void FinancialBridgeChart::setColumn(Column &column, const QColor &colour, const QString &value,
                                     const QString &impact) {
    column.colour = colour;
    column.marker->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colour.name()));
    column.value->setText(value);
    if (column.impact) {
        column.impact->setText(impact);
        // The label's parent is the box, because the column layout was installed on it. Selecting
        // by object name confines the background to the box and keeps it off the labels inside.
        column.label->parentWidget()->setStyleSheet(
            QStringLiteral("QFrame#bridgeMovementColumn { background: %1; border-radius: 8px; }")
                .arg(financial_snapshot::rgbaText(colour, 0.10)));
    }
}

// Each movement is measured against the value it changes. With contract 100000, approved 10000 and
// pending -5000, the approved final is 110000; the approved impact is taken on 100000, the pending
// impact on 110000, and the last column shows 105000.
void FinancialBridgeChart::setFigures(double contract, double approved, double pending) {
    m_painter->setFigures(contract, approved, pending);
    const double approvedFinal = contract + approved;
    setColumn(m_columns[0], QColor::fromRgba(dashboardpalette::snapshotContract),
              dashboard_texts::compactMoneyPrecise(contract), {});
    // The colour depends on the movement itself, so it is worked out again on each update; the
    // outer columns keep fixed colours.
    setColumn(m_columns[1], movementColour(approved, dashboardpalette::snapshotApproved),
              dashboard_texts::moneySigned(approved), impactText(approved, contract));
    setColumn(m_columns[2], movementColour(pending, dashboardpalette::snapshotPending),
              dashboard_texts::moneySigned(pending), impactText(pending, approvedFinal));
    setColumn(m_columns[3], QColor::fromRgba(dashboardpalette::snapshotPotential),
              dashboard_texts::compactMoneyPrecise(approvedFinal + pending), {});
}

// Gives three texts for each column, from left to right: label, value and impact. The impact is an
// empty string for the outer columns, so the positions stay the same.
QList<QStringList> FinancialBridgeChart::columnTexts() const {
    QList<QStringList> texts;
    for (const Column &column : m_columns) {
        texts << QStringList{column.label->text(), column.value->text(),
                             column.impact ? column.impact->text() : QString()};
    }
    return texts;
}

QList<QColor> FinancialBridgeChart::markerColours() const {
    QList<QColor> colours;
    for (const Column &column : m_columns) {
        colours << column.colour;
    }
    return colours;
}

// The label and the value are child widgets, while the bar has none and is painted by this widget.
// The closing setLine() fills in the value and the bar; the label already has its text.
FinancialBarLine::FinancialBarLine(const QString &label, double value, double scale, const QColor &colour,
                                   QWidget *parent)
    : QWidget(parent), m_colour(colour), m_label(new ElidingLabel(label)), m_value(new QLabel) {
    setObjectName(QStringLiteral("financialBarLine"));
    auto *layout = new QVBoxLayout(this);
    // The bottom margin holds the texts up from the foot of the widget, where paintEvent() draws
    // the bar; reducing it moves them towards the bar.
    layout->setContentsMargins(space::none, space::none, space::none, space::items);
    layout->setSpacing(space::tight);
    auto *line = new QHBoxLayout;
    setStyleRole(m_label, "textRole", QStringLiteral("caption"));
    line->addWidget(m_label, 1);
    QFont bold = m_value->font();
    bold.setBold(true);
    m_value->setFont(bold);
    line->addWidget(m_value);
    layout->addLayout(line);
    setLine(label, value, scale);
}

// Updates the line in place. The cast relies on the constructor having made m_label an
// ElidingLabel, so a different label type there would break it.
void FinancialBarLine::setLine(const QString &label, double value, double scale) {
    static_cast<ElidingLabel *>(m_label)->setFullText(label);
    m_value->setText(dashboard_texts::money(value));
    const double fill = barFill(value, scale);
    // The labels repaint themselves when their text changes, so this widget asks for a repaint
    // only when the bar's fill moves. An exact comparison is enough, as a tiny difference costs no
    // more than one repaint.
    if (fill != m_fill) {
        m_fill = fill;
        update();
    }
}

// Returns the whole text even when the label is showing a shortened one.
QString FinancialBarLine::label() const { return static_cast<ElidingLabel *>(m_label)->fullText(); }

QString FinancialBarLine::valueText() const { return m_value->text(); }

void FinancialBarLine::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The bar takes the full width and the lowest 8 pixels: in a widget 40 high it runs from 32 to
    // 40.
    paintShareTrack(painter, QRectF(0, height() - 8, width(), 8), m_fill, m_colour);
}

// The base class is constructed first and receives a lambda that uses m_open and m_summaries,
// which do not exist yet. That works because the lambda reads them when the row is activated, not
// while it is stored. It also means the dialog gets the latest summaries. An empty `open` falls
// back to showFinancialBreakdownDialog.
FinancialStatementSnapshot::FinancialStatementSnapshot(OpenBreakdown open, QWidget *parent)
    : DashboardLinkRow([this] { m_open(this, m_summaries); }, parent),
      m_open(open ? std::move(open) : OpenBreakdown(showFinancialBreakdownDialog)), m_state(new QLabel),
      m_note(roleLabel(QString(), QStringLiteral("muted"))), m_bridge(new FinancialBridgeChart(0, 0, 0)),
      m_invoiced(new FinancialBarLine(QString(), 0, 1, statusToneColour(StatusTone::Success))) {
    setObjectName(QStringLiteral("financialStatementSnapshot"));
    setAccessibleName(QStringLiteral("Financial statement"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::card);
    layout->setSpacing(space::related);
    auto *head = new QHBoxLayout;
    head->setSpacing(space::related);
    head->addWidget(
        cardTitleIcon(QStringLiteral("account_balance"), QColor::fromRgba(dashboardpalette::snapshotContract)), 0,
        Qt::AlignVCenter);
    head->addWidget(roleLabel(QStringLiteral("Financial statement"), QStringLiteral("title"), false), 1);
    m_state->setObjectName(QStringLiteral("snapshotState"));
    head->addWidget(m_state, 0, Qt::AlignVCenter);
    layout->addLayout(head);
    m_note->setObjectName(QStringLiteral("snapshotNote"));
    layout->addWidget(m_note);
    layout->addWidget(m_bridge);
    layout->addWidget(m_invoiced);
    auto *link = new QHBoxLayout;
    QLabel *linkText = roleLabel(QStringLiteral("View project breakdown"), QStringLiteral("section"), false);
    linkText->setObjectName(QStringLiteral("snapshotLink"));
    link->addWidget(linkText);
    link->addWidget(symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 18));
    link->addStretch();
    layout->addLayout(link);
    layout->addStretch();
    // Gives the card its state without data: no summaries, zero amounts and the "Ready" pill. All
    // the widgets it writes to exist by now.
    setInputs({}, 0, 0, 0, false);
}

// The three amounts come from the caller and are drawn as given; they are not added up from the
// summaries here. The summaries feed snapshotFigures() and are kept for the dialog. `live` changes
// the pill and the note, not the amounts.
void FinancialStatementSnapshot::setInputs(const QList<CommercialStatementSummary> &summaries, double contract,
                                           double approved, double pending, bool live) {
    m_summaries = summaries;
    m_figures = snapshotFigures(summaries, contract, approved, pending);
    financial_snapshot::styleStatePill(m_state, live);
    m_note->setText(live ? QStringLiteral("Pre-start, active and defects-period projects only.")
                         : QStringLiteral("Commercial statements will populate this view for Pre-start, active and "
                                          "defects-period projects."));
    m_bridge->setFigures(contract, approved, pending);
    // The share is part of the label text: a share of 40 reads "Net invoiced to date · 40% of
    // approved". The bar's length comes separately from the net amount and its scale.
    m_invoiced->setLine(QStringLiteral("Net invoiced to date · ") + QString::number(m_figures.invoicedShare) +
                            QStringLiteral("% of approved"),
                        m_figures.netInvoiced, m_figures.barScale);
}

QString FinancialStatementSnapshot::stateText() const { return m_state->text(); }

QString FinancialStatementSnapshot::note() const { return m_note->text(); }

// Paints the whole card surface here without calling the base class, so the focus state has to be
// shown here too: a focused card uses the hover surface.
void FinancialStatementSnapshot::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
    // widget; on the plain rectangle half of the line would be cut off at the edges.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    painter.fillPath(card, hasFocus() ? PortalTheme::hoverSurface(this) : PortalTheme::softSurface(this));
    painter.setPen(QPen(PortalTheme::divider(this), 1));
    painter.drawPath(card);
}

// Takes the summaries by value because it sorts them. Totals cover the full list and are ready at
// once, while the rows are left to BatchedRows, so a long list does not delay opening.
FinancialBreakdownDialog::FinancialBreakdownDialog(QWidget *parent, QList<CommercialStatementSummary> summaries)
    : CappedDialogFrame(parent, QStringLiteral("Project commercial breakdown"), 980, 680) {
    setObjectName(QStringLiteral("financialBreakdownDialog"));
    // Projects with equal names keep the order they came in. The QString comparison is
    // case-sensitive, so "Zeta" sorts before "alpha".
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const CommercialStatementSummary &a, const CommercialStatementSummary &b) {
                         return a.projectName < b.projectName;
                     });
    QLabel *subtitle =
        roleLabel(QStringLiteral("Portfolio totals split by project. Open a row to review the commercial module."),
                  QStringLiteral("muted"));
    subtitle->setObjectName(QStringLiteral("financialBreakdownSubtitle"));
    content()->addWidget(subtitle);
    addRejectButton(QStringLiteral("Close"));

    double contract = 0;
    double approved = 0;
    double pending = 0;
    double potential = 0;
    // Approved is a running value, the contract plus its approved movement, while pending is the
    // movement alone. A contract of 100 with 10 approved and 5 pending adds 100, 110 and 5 to the
    // first three totals; the potential comes from the summary's own calculation.
    for (const CommercialStatementSummary &summary : std::as_const(summaries)) {
        contract += summary.contractSum;
        approved += summary.contractSum + summary.approvedMovement;
        pending += summary.pendingMovement;
        potential += summary.potentialFinalAccount();
    }
    auto *pills = new QHBoxLayout;
    pills->setSpacing(space::related);
    const QList<std::pair<QString, double>> totals{{QStringLiteral("Contract"), contract},
                                                   {QStringLiteral("Approved"), approved},
                                                   {QStringLiteral("Pending"), pending},
                                                   {QStringLiteral("Potential"), potential}};
    for (const auto &[label, amount] : totals) {
        // The total pill: its label followed by the amount.
        auto *pill = new Pill(label + QStringLiteral(" ") + dashboard_texts::money(amount));
        pill->setObjectName(QStringLiteral("breakdownTotalPill"));
        pills->addWidget(pill);
        m_totals << pill;
    }
    pills->addStretch();
    content()->addLayout(pills);

    // The weights 3, 1, 1, 1, 1 must match the stretches given to the cells of each row below, or
    // the headings drift away from their columns.
    QWidget *header = breakdownHeaderRow({{QStringLiteral("Project"), 3},
                                          {QStringLiteral("Contract"), 1},
                                          {QStringLiteral("Approved"), 1},
                                          {QStringLiteral("Pending"), 1},
                                          {QStringLiteral("Potential"), 1},
                                          {QStringLiteral("Source"), 0}});
    // Index 5 is the Source heading, counted from zero in the list above, so adding or moving a
    // column means changing it. It has no stretch and takes the same fixed width as the source
    // cell in the rows.
    if (QLayoutItem *source = header->layout()->itemAt(5)) {
        source->widget()->setFixedWidth(sourceWidth);
    }
    content()->addWidget(header);

    // An empty list still shows the pills with zero totals and the column headings. The
    // constructor ends here, so no list and no BatchedRows are made.
    if (summaries.isEmpty()) {
        QLabel *empty = roleLabel(QStringLiteral("No projects are available yet."), QStringLiteral("muted"));
        empty->setObjectName(QStringLiteral("financialBreakdownEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        content()->addWidget(empty);
        return;
    }
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(insets::flush);
    listLayout->setSpacing(space::none);
    // Each status group's header, then its summaries; built as they scroll into view.
    struct Entry {
        // An entry without a summary is a group header. The count matters for headers alone;
        // project entries carry 0.
        ProjectStatus status;
        qsizetype count = 0;
        std::optional<CommercialStatementSummary> summary;
    };
    // The row builder runs after this constructor has returned, when a local list would be gone.
    // The lambda shares ownership of the entries, and each entry holds its own copy of the
    // summary.
    auto entries = std::make_shared<QList<Entry>>();
    for (const FinancialStatusBucket &bucket : financialRowsByStatus(summaries)) {
        // Flattens the groups into one list that can be indexed: groups of 3 and 2 projects give 7
        // entries, with headers at 0 and 4.
        entries->append(Entry{bucket.status, bucket.summaries.size(), std::nullopt});
        for (const CommercialStatementSummary &summary : bucket.summaries) {
            entries->append(Entry{bucket.status, 0, summary});
        }
    }
    content()->addWidget(list);
    // The number passed is that of entries, headers included, not of projects. The builder is
    // called with an entry's index and appends to the list's layout, so it depends on being called
    // in ascending order.
    m_batches = new BatchedRows(
        scrollArea(), entries->size(),
        [this, entries, listLayout](qsizetype i) {
            const Entry &entry = entries->at(i);
            if (!entry.summary) {
                listLayout->addWidget(new BreakdownStatusHeader(entry.status, entry.count));
                return;
            }
            {
                const CommercialStatementSummary &summary = *entry.summary;
                // Built per row and captured by value, because the click comes long after this
                // call has ended.
                const QString route = QStringLiteral("/projects/") + summary.projectId +
                                      QStringLiteral("/commercial?from=dashboard-breakdown&type=commercial");
                auto *row = new DashboardLinkRow([this, route] {
                    // Closes the dialog before navigating, so that it does not stay open over the
                    // project's screen.
                    accept();
                    dashboardGo(route);
                });
                row->setObjectName(QStringLiteral("financialBreakdownRow"));
                // Also the first text returned by rowTexts(), which reads the name from here and
                // not from the label.
                row->setAccessibleName(summary.projectName);
                auto *cells = new QHBoxLayout(row);
                cells->setContentsMargins(insets::row);
                cells->setSpacing(space::related);
                auto *name = new ElidingLabel(summary.projectName);
                name->setObjectName(QStringLiteral("breakdownProject"));
                setStyleRole(name, "textRole", QStringLiteral("title"));
                cells->addWidget(name, 3);
                cells->addWidget(new BreakdownMoneyCell(summary.contractSum, false), 1);
                // Shows the contract including approved movement, like the Approved total above;
                // the next cell shows the pending movement by itself.
                cells->addWidget(new BreakdownMoneyCell(summary.contractSum + summary.approvedMovement, false), 1);
                cells->addWidget(new BreakdownMoneyCell(summary.pendingMovement, true), 1);
                cells->addWidget(new BreakdownMoneyCell(summary.potentialFinalAccount(), false), 1);
                auto *source = new QWidget;
                source->setObjectName(QStringLiteral("breakdownSource"));
                source->setFixedWidth(sourceWidth);
                auto *sourceLayout = new QHBoxLayout(source);
                sourceLayout->setContentsMargins(insets::flush);
                sourceLayout->setSpacing(space::tight);
                sourceLayout->addWidget(
                    financial_snapshot::dotLabel(financial_snapshot::sourceColour(summary.hasStatement), 10), 0,
                    Qt::AlignVCenter);
                auto *sourceLabel = new QLabel(financial_snapshot::sourceText(summary.hasStatement));
                // rowTexts() finds the label by this name, so the two must change together.
                sourceLabel->setObjectName(QStringLiteral("breakdownSourceText"));
                sourceLayout->addWidget(sourceLabel, 1);
                cells->addWidget(source);
                QLabel *chevron = symbolLabel(QStringLiteral("chevron_right"), PortalTheme::mutedText(this), 18);
                chevron->setFixedWidth(chevronWidth);
                cells->addWidget(chevron, 0, Qt::AlignVCenter);
                listLayout->addWidget(row);
                auto *divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                divider->setObjectName(QStringLiteral("breakdownDivider"));
                listLayout->addWidget(divider);
                // Holds the rows built so far, without the group headers, so its size grows as the
                // user scrolls and may be smaller than the number of projects.
                m_rows << row;
            }
        },
        this);
}

// The texts come in the order the pills were made: Contract, Approved, Pending, Potential.
QStringList FinancialBreakdownDialog::totalTexts() const {
    QStringList texts;
    for (const QLabel *pill : m_totals) {
        texts << pill->text();
    }
    return texts;
}

// Collects the project name, the four amounts from left to right and the source text. The amounts
// follow the order in which the cells were added to the row, and each is given in full even if the
// cell shows a shortened form.
QStringList FinancialBreakdownDialog::rowTexts(const DashboardLinkRow *row) {
    QStringList texts{row->accessibleName()};
    for (const BreakdownMoneyCell *cell : row->findChildren<BreakdownMoneyCell *>()) {
        texts << cell->fullText();
    }
    if (const auto *source = row->findChild<QLabel *>(QStringLiteral("breakdownSourceText"))) {
        texts << source->text();
    }
    return texts;
}

// Without a context nothing opens. The dialog is made with `context` as its parent and deletes
// itself when closed, so no caller has to keep it. open() returns at once instead of waiting for
// the user.
void showFinancialBreakdownDialog(QWidget *context, QList<CommercialStatementSummary> summaries) {
    if (!context) {
        return;
    }
    auto *dialog = new FinancialBreakdownDialog(context, std::move(summaries));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace pellorin::dashboard
