/*
 * Builds and drives one line's row in the CVR grid. The constructor lays out the cells in column
 * order, choosing fields or read-only figures by the kind of line; refresh then fills them from
 * cvrLineFigures and remembers what it showed, so that an equal refresh costs little. User edits
 * go the other way: a slot fetches the line through m_actions, changes it and calls
 * m_actions.changed. refresh has to run before the row is used, since it sets the progress that
 * edits rely on and creates the accrual field's state.
 */
#include "features/cvr/presentation/cvr_page/cvr_line_row.h"

#include "core/theme/named_colours.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/metrics.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_cells.h"
#include "features/cvr/presentation/cvr_page/cvr_grid_rules.h"
#include "features/cvr/presentation/cvr_page/cvr_page_library.h"
#include "shared/kit/kit_views.h"
#include "shared/kit/material_symbols.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QToolButton>

#include <cmath>

namespace pellorin {

namespace {

constexpr int cvrCellHeight = 44;

// Escapes the text, so a "<" in a line's description shows as typed instead of being read as
// markup, and turns the line break before a posting detail into a visible one. Rich text also lets
// Qt wrap long tooltips.
QString plainTip(const QString &text) { return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal); }

QString cvrMoneyOfPence(qint64 pence) { return cvrMoney(double(pence) / 100); }

// Zero counts as positive, so a line exactly on budget gets the positive tone.
CvrFigureCell::Tone signedTone(qint64 pence) {
    return pence >= 0 ? CvrFigureCell::Tone::positive : CvrFigureCell::Tone::negative;
}

QLineEdit *cvrMoneyField(const QString &name, const QString &text) {
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    field->setFixedHeight(cvrCellHeight);
    // A hint for on-screen keyboards, not a validator: other characters can still be typed, so the
    // edit slots have to cope with any text.
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return field;
}

// A field with a bold prefix label inside its left inset.
QWidget *cvrPrefixed(QLineEdit *field, QLabel *prefix) {
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(space::none, space::none, space::related, space::none);
    layout->addWidget(field);
    // The label becomes a child of the field, so it is drawn inside it, moves with it and is
    // deleted with it. The parent is set before measuring, as a child can inherit its parent's
    // font.
    prefix->setParent(field);
    prefix->setTextFormat(Qt::PlainText);
    QFont bold = prefix->font();
    bold.setBold(true);
    prefix->setFont(bold);
    prefix->move(10, (cvrCellHeight - prefix->sizeHint().height()) / 2);
    // Starts the typed text to the right of the prefix. This replaces margins set earlier on the
    // field, which is why refreshAccrual sets the accrual field's margins again.
    field->setTextMargins(prefix->sizeHint().width() + 6, 0, 0, 0);
    return holder;
}

} // namespace

// Names the set of cells that the constructor builds. They are not rebuilt later, so a line whose
// kind has changed needs a new row. Labour management requires the labour section, so the possible
// results are "labour", "own" and "own/provisional".
QString CvrLineRow::kindOf(const CvrCostLine &line) {
    return (isCvrLabourManaged(line) ? QStringLiteral("labour") : QStringLiteral("own")) +
           (line.section == CvrSection::provisionalSums ? QStringLiteral("/provisional") : QString());
}

// The line is read here for its id, kind and starting texts, but no pointer to it is kept. Later
// edits ask m_actions.line for it. Most figure cells stay empty until the first refresh.
CvrLineRow::CvrLineRow(const CvrCostLine &line, int rowHeight, CvrLineRowActions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions)), m_lineId(line.id), m_kind(kindOf(line)),
      m_labourManaged(isCvrLabourManaged(line)), m_provisionalSum(line.section == CvrSection::provisionalSums) {
    setObjectName(QStringLiteral("cvr-figures-line-") + line.id);
    setFixedHeight(rowHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(space::related, space::related, space::related, space::related);
    row->setSpacing(space::none);
    // Creates a cell, places it and registers it for setColumnWidth in one step. The order of
    // these calls is the column order on screen.
    const auto figure = [this, row] {
        auto *cell = new CvrFigureCell(cvrCellHeight);
        row->addWidget(cell, 0, Qt::AlignVCenter);
        m_figureColumns.append(cell);
        return cell;
    };
    const auto placed = [this, row](QWidget *cell) {
        row->addWidget(cell, 0, Qt::AlignVCenter);
        m_figureColumns.append(cell);
    };

    // 1 client income
    if (m_provisionalSum) {
        // A provisional sum shows its client income as a figure, so m_clientIncome stays unset,
        // and refresh tests both pointers before using them.
        m_clientIncomeRead = figure();
    } else {
        m_clientIncome = new CvrFollowingField(cvrClientIncomeText(line.clientValue));
        m_clientIncome->setObjectName(QStringLiteral("client-income-") + line.id);
        m_clientIncome->setFixedHeight(cvrCellHeight);
        m_clientIncome->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        m_clientIncome->setToolTip(
            plainTip(QStringLiteral("Enter the baseline amount payable by the client for this "
                                    "package. Approved client variations are shown separately.")));
        // textEdited fires for the user's typing and not for setText, so texts written by the
        // program do not come back as edits.
        connect(m_clientIncome, &QLineEdit::textEdited, this, &CvrLineRow::editClientIncome);
        placed(cvrPrefixed(m_clientIncome, new QLabel(QStringLiteral("£ "))));
    }
    // 2 client variations
    m_clientVariations = figure();
    m_clientVariations->setTappable(true);
    m_clientVariations->setToolTip(
        plainTip(QStringLiteral("Open Financial Statement-linked and manually entered client variations.")));
    connect(m_clientVariations, &CvrFigureCell::tapped, this, [this] {
        // The open callbacks are optional and tested before use. m_actions.changed is called
        // without a test, so it has to be set.
        if (m_actions.openClientVariations) {
            m_actions.openClientVariations();
        }
    });
    // 3 current client value
    m_currentValue = figure();
    // 4 baseline budget
    if (m_labourManaged) {
        m_budgetRead = figure();
    } else {
        m_budgetState.emplace(line.originalBudget);
        m_budget = cvrMoneyField(QStringLiteral("budget-") + line.id, m_budgetState->text());
        m_budget->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        connect(m_budget, &QLineEdit::textEdited, this, &CvrLineRow::editBudget);
        placed(cvrPrefixed(m_budget, new QLabel(QStringLiteral("£ "))));
    }
    // 5 budget adjustment
    m_adjustments = figure();
    // Labour-managed rows get no tap action here, nor on cost to date and still to pay, because
    // those amounts are fed from the labour model.
    if (!m_labourManaged) {
        m_adjustments->setTappable(true);
        connect(m_adjustments, &CvrFigureCell::tapped, this, [this] {
            if (m_actions.openBudgetAdjustments) {
                m_actions.openBudgetAdjustments();
            }
        });
    }
    // 6 revised budget
    m_revisedBudget = figure();
    // 7 cost to date
    m_costToDate = figure();
    if (!m_labourManaged) {
        m_costToDate->setTappable(true);
        m_costToDate->setToolTip(plainTip(QStringLiteral("Add or view dated cost entries")));
        connect(m_costToDate, &CvrFigureCell::tapped, this, [this] {
            if (m_actions.openCostHistory) {
                m_actions.openCostHistory();
            }
        });
    }
    // 8 work completed
    m_workCompleted = figure();
    // 9 accrual
    if (m_labourManaged) {
        m_accrualRead = figure();
    } else {
        // Starts empty because the accrual depends on progress, which arrives with the first
        // refresh.
        m_accrual = cvrMoneyField(QStringLiteral("accrual-") + line.id, QString());
        m_accrual->setTextMargins(0, 0, 24, 0);
        m_accrualPrefix = new QLabel;
        connect(m_accrual, &QLineEdit::textEdited, this, &CvrLineRow::editAccrual);
        // As a child of the field the button sits on top of it and outside any layout, so it has
        // to be placed by hand whenever the field's size changes; the event filter below sees to
        // that.
        m_accrualRestore = new QToolButton(m_accrual);
        m_accrualRestore->setObjectName(QStringLiteral("accrual-restore-") + line.id);
        m_accrualRestore->setAutoRaise(true);
        m_accrualRestore->setCursor(Qt::PointingHandCursor);
        m_accrualRestore->setFixedSize(19, 19);
        connect(m_accrualRestore, &QToolButton::clicked, this, &CvrLineRow::restoreAccrual);
        m_accrual->installEventFilter(this);
        placed(cvrPrefixed(m_accrual, m_accrualPrefix));
    }
    // 10 still to pay
    m_stillToPay = figure();
    if (!m_labourManaged) {
        m_stillToPay->setTappable(true);
        connect(m_stillToPay, &CvrFigureCell::tapped, this, [this] {
            if (m_actions.openCostHistory) {
                m_actions.openCostHistory();
            }
        });
    }
    // 11-13 cost variance, forecast profit, margin
    m_costVariance = figure();
    m_forecastProfit = figure();
    m_margin = figure();
    // 14 notes
    m_notes = new CvrFollowingField(line.notes);
    m_notes->setObjectName(QStringLiteral("notes-") + line.id);
    // The notes field has its own fixed width and is not in m_figureColumns, so setColumnWidth
    // leaves it alone.
    m_notes->setFixedSize(cvrNotesColumnWidth - 8, cvrCellHeight);
    connect(m_notes, &QLineEdit::textEdited, this, &CvrLineRow::editNotes);
    row->addWidget(m_notes, 0, Qt::AlignVCenter);
    row->addSpacing(8);
    // Takes up surplus width, so the cells keep together at the left.
    row->addStretch(1);
}

void CvrLineRow::setColumnWidth(double width) {
    // Widths are cut to whole pixels, so 96.2 and 96.9 both give 96 and the second call returns
    // without touching the layout.
    const int whole = int(std::floor(width));
    if (whole == int(m_columnWidth)) {
        return;
    }
    m_columnWidth = whole;
    for (QWidget *cell : m_figureColumns) {
        cell->setFixedWidth(whole);
    }
}

// `inputs.line` must not be null. The order inside matters: progress and figures are stored before
// the cells and refreshAccrual read them.
void CvrLineRow::refresh(const CvrLineRowInputs &inputs) {
    const CvrCostLine &line = *inputs.line;
    // Copies of the line and context, because the line is edited in place and a reference would
    // compare equal to itself. The width is floored as in setColumnWidth, so a change within one
    // pixel does not force a refresh.
    Shown shown{line, inputs.context, int(std::floor(inputs.columnWidth))};
    if (m_shown && *m_shown == shown) {
        return;
    }
    // Makes the text edit slots return early while the fields are being written.
    m_refreshing = true;
    m_progress = inputs.context.progress;
    setColumnWidth(inputs.columnWidth);
    m_figures = cvrLineFigures(line, inputs.context);
    const CvrLineFigures &f = m_figures;
    // Counts linked and manual variations together, to match the money shown in the same cell.
    const int variationCount = int(inputs.context.credited.size() + line.clientVariationEntries.size());

    if (m_clientIncome) {
        m_clientIncome->follow(cvrClientIncomeText(line.clientValue), cvrClientIncomeText(line.clientValue));
    }
    if (m_clientIncomeRead) {
        m_clientIncomeRead->setContent(cvrMoney(line.clientValue), {}, CvrFigureCell::Tone::plain);
    }
    m_clientVariations->setContent(cvrMoneyOfPence(f.linkedPence + f.manualPence),
                                   cvrClientVariationCountText(variationCount), CvrFigureCell::Tone::linked,
                                   QStringLiteral("verified_user"));
    m_currentValue->setContent(cvrMoneyOfPence(f.currentClientValuePence), f.incomeTransferDetail.value_or(QString()),
                               CvrFigureCell::Tone::plain);
    m_currentValue->setToolTip(plainTip(f.currentValueHover));

    if (m_budget) {
        // The state is told whether the user is in the field and returns a text only when the
        // field should be rewritten, so typing is not overwritten without its say.
        if (const std::optional<QString> text = m_budgetState->refresh(line.originalBudget, m_budget->hasFocus())) {
            m_budget->setText(*text);
        }
    }
    if (m_budgetRead) {
        m_budgetRead->setContent(cvrMoney(line.originalBudget), {}, CvrFigureCell::Tone::plain);
    }
    if (m_labourManaged) {
        m_adjustments->setContent(cvrMoney(line.approvedChanges), {}, CvrFigureCell::Tone::plain);
    } else {
        // One uncosted variation is enough to switch the subtitle, tone, icon and tooltip to the
        // warning together.
        const int uncosted = int(f.uncosted.size());
        m_adjustments->setContent(cvrMoney(line.approvedChanges),
                                  cvrChangeHistorySubtitle(int(line.approvedChangeEntries.size()), uncosted),
                                  uncosted >= 1 ? CvrFigureCell::Tone::warning : CvrFigureCell::Tone::linked,
                                  uncosted >= 1 ? QStringLiteral("warning") : QStringLiteral("checklist"));
        m_adjustments->setToolTip(plainTip(uncosted >= 1 ? cvrUncostedVariationsHover(uncosted, f.uncostedTotal)
                                                         : QStringLiteral("Add or view budget adjustments")));
    }
    m_revisedBudget->setContent(cvrMoneyOfPence(f.revisedBudgetPence), f.budgetTransferDetail.value_or(QString()),
                                CvrFigureCell::Tone::plain);
    m_revisedBudget->setToolTip(plainTip(f.revisedBudgetHover));
    if (m_labourManaged) {
        m_costToDate->setContent(cvrMoney(line.actualCost), {}, CvrFigureCell::Tone::plain);
    } else {
        m_costToDate->setContent(cvrMoney(line.actualCost), cvrCostEntryCountText(int(line.costEntries.size())),
                                 CvrFigureCell::Tone::entries, QStringLiteral("payments"));
    }
    m_workCompleted->setContent(f.workCompletedText, {}, CvrFigureCell::Tone::plain);
    if (m_accrualRead) {
        m_accrualRead->setContent(cvrMoney(line.accruedCost), {}, CvrFigureCell::Tone::plain);
    }
    refreshAccrual(line);
    m_stillToPay->setContent(cvrMoneyOfPence(f.stillToPayPence), f.stillToPaySubtitle, CvrFigureCell::Tone::plain);
    m_stillToPay->setToolTip(plainTip(f.stillToPayHover));
    m_costVariance->setContent(cvrMoneyOfPence(f.costVariancePence), {}, signedTone(f.costVariancePence));
    m_costVariance->setToolTip(plainTip(PellorinCalculationTooltip::tooltipText(
        QStringLiteral("Cost variance"), f.costVarianceFormula, f.costVarianceSource)));
    m_forecastProfit->setContent(cvrMoneyOfPence(f.forecastProfitPence), {}, signedTone(f.forecastProfitPence));
    m_forecastProfit->setToolTip(plainTip(PellorinCalculationTooltip::tooltipText(
        QStringLiteral("Forecast profit"), f.forecastProfitFormula, f.forecastProfitSource)));
    m_margin->setContent(f.marginText, {}, CvrFigureCell::Tone::plain);
    m_margin->setToolTip(plainTip(
        PellorinCalculationTooltip::tooltipText(QStringLiteral("Forecast margin"), f.marginFormula, f.marginSource)));
    m_notes->follow(line.notes, line.notes);
    m_refreshing = false;
    // A focused field may have kept its typed text over the value given: the next refresh looks again.
    const QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus)) {
        m_shown.reset();
    } else {
        // `shown` is moved from here, so it must not be read after this point.
        m_shown = std::move(shown);
    }
}

void CvrLineRow::refreshAccrual(const CvrCostLine &) {
    // Labour-managed rows have no accrual field, and none of the controls used below exist for
    // them.
    if (!m_accrual) {
        return;
    }
    const CvrLineFigures &f = m_figures;
    // The first pass creates the state and writes its text whatever the focus. Later passes write
    // only when the state returns a text, and then put the cursor at the end.
    if (!m_accrualState) {
        m_accrualState.emplace(f.accrualValue, f.accrualAutomatic);
        m_accrual->setText(m_accrualState->text());
    } else if (const std::optional<QString> text =
                   m_accrualState->refresh(f.accrualValue, f.accrualAutomatic, m_accrual->hasFocus())) {
        m_accrual->setText(*text);
        m_accrual->setCursorPosition(int(text->size()));
    }
    // Red is kept for an automatic accrual below zero; a typed -50 keeps the manual look. The
    // minus then stands in the prefix, before the pound sign.
    const bool red = f.accrualAutomatic && f.accrualValue < 0;
    m_accrualPrefix->setText(red ? QStringLiteral("\u2212£ ") : QStringLiteral("£ "));
    m_accrualPrefix->adjustSize();
    // Measured again on each pass because the prefix widens with the minus sign. The right margin
    // reserves space on the side of the restore control.
    m_accrual->setTextMargins(m_accrualPrefix->width() + 12, 0, 24, 0);
    const char *role = red ? "negative" : (f.accrualAutomatic ? "automatic" : "manual");
    // The palettes are rebuilt only when the role changes. On the first pass the property is unset
    // and reads as an empty string, which matches no role, so the colours are applied then.
    if (m_accrual->property("cvrAccrual").toString() != QLatin1String(role)) {
        m_accrual->setProperty("cvrAccrual", QString::fromLatin1(role));
        const PellorinTheme &theme = PellorinTheme::of(this);
        QPalette palette = m_accrual->palette();
        const QColor ink = red ? theme.tone(QStringLiteral("danger")).ink : theme.onSurface;
        palette.setColor(QPalette::Text, ink);
        palette.setColor(QPalette::Base,
                         f.accrualAutomatic ? theme.tone(QStringLiteral("neutral")).fill : theme.surface);
        m_accrual->setPalette(palette);
        QPalette prefixPalette = m_accrualPrefix->palette();
        prefixPalette.setColor(QPalette::WindowText, ink);
        m_accrualPrefix->setPalette(prefixPalette);
    }
    // Without progress there is no automatic value to go back to, so the control is hidden. With
    // progress it stays visible even when the accrual is automatic, showing a tick instead of the
    // refresh icon.
    const bool restorable = m_progress.has_value();
    m_accrualRestore->setVisible(restorable);
    if (restorable) {
        m_accrualRestore->setIcon(
            materialIcon(f.accrualAutomatic ? u"task_alt" : u"refresh", QColor(namedColour::blue), 15));
        placeAccrualRestore();
        m_accrualRestore->setToolTip(
            plainTip(cvrAccrualHover(f.accrualAutomatic, f.accrualSuggested, f.accrualExplanation)));
    } else {
        m_accrualRestore->setToolTip(QString());
    }
}

void CvrLineRow::placeAccrualRestore() {
    // Keeps the control 9 pixels from the right edge and 3 from the bottom: in a field of 120 by
    // 44 the 19 pixel button lands at 92, 22.
    m_accrualRestore->move(m_accrual->width() - 9 - m_accrualRestore->width(),
                           m_accrual->height() - 3 - m_accrualRestore->height());
}

bool CvrLineRow::eventFilter(QObject *watched, QEvent *event) {
    // The restore control keeps to the field's right inset as the column width changes.
    if (watched == m_accrual && event->type() == QEvent::Resize && m_accrualRestore) {
        placeAccrualRestore();
    }
    // The event is passed on rather than consumed, so the field still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void CvrLineRow::editClientIncome(const QString &text) {
    // Fetched anew for each edit, since the row keeps no pointer. An unset callback or a null line
    // ends the edit without a change.
    CvrCostLine *line = m_actions.line ? m_actions.line() : nullptr;
    if (!line || m_refreshing) {
        return;
    }
    line->clientValue = cvrParse(text);
    // Passes on the formatted value rather than the raw text, in the same form that refresh gives
    // to follow().
    m_clientIncome->typed(cvrClientIncomeText(line->clientValue));
    // Called last, so whoever reacts finds the line already updated.
    m_actions.changed();
}

void CvrLineRow::editBudget(const QString &text) {
    CvrCostLine *line = m_actions.line ? m_actions.line() : nullptr;
    if (!line || m_refreshing) {
        return;
    }
    // m_progress is the value from the last refresh. If it is empty the accrual stays as it is,
    // though a forecast that is not overridden still moves.
    applyCvrBaselineBudget(*line, m_budgetState->edit(text), m_progress);
    m_actions.changed();
}

void CvrLineRow::editAccrual(const QString &text) {
    CvrCostLine *line = m_actions.line ? m_actions.line() : nullptr;
    if (!line || m_refreshing) {
        return;
    }
    // Any typing here, even of the same amount, turns the accrual into a manual override. It needs
    // the state that the first refreshAccrual creates.
    applyCvrManualAccrual(*line, m_accrualState->edit(text));
    m_actions.changed();
}

void CvrLineRow::restoreAccrual() {
    CvrCostLine *line = m_actions.line ? m_actions.line() : nullptr;
    // Progress is checked here because restoreCvrAutomaticAccrual takes a plain value. The field's
    // text is not set in this slot; it follows with the next refresh.
    if (!line || !m_progress) {
        return;
    }
    restoreCvrAutomaticAccrual(*line, *m_progress);
    m_actions.changed();
}

void CvrLineRow::editNotes(const QString &text) {
    CvrCostLine *line = m_actions.line ? m_actions.line() : nullptr;
    if (!line || m_refreshing) {
        return;
    }
    line->notes = text;
    // Notes are passed on exactly as typed, with no parsing or trimming, so the line and the field
    // hold the same text.
    m_notes->typed(text);
    m_actions.changed();
}

} // namespace pellorin
