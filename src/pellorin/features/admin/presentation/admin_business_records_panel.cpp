/*
 * Draws the expenses and the reserve pots as two collapsible lists and opens the record dialog to
 * add or edit an entry. Once attached to a provider scope, the panel listens to one provider per
 * list, and a value that arrives clears and rebuilds the matching list. The add buttons and the
 * edit buttons on the rows all run edit(), which waits for the dialog and then calls the owner's
 * callback. Nothing here writes a stored change into a list directly: it appears when the provider
 * delivers new rows.
 */
#include "features/admin/presentation/admin_business_records_panel.h"

#include "features/admin/data/admin_logging.h"
#include "features/admin/data/platform_accounting_providers.h"
#include "features/admin/domain/platform_accounting.h"
#include "features/admin/presentation/admin_business_record_dialog.h"

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "core/theme/admin_palette.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "shared/kit/buttons.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/text_labels.h"
#include "shared/portal/portal_panel.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace pellorin::admin {

namespace admin_business_records_panel {
namespace {

// Takes items from the front until takeAt() gives null, leaving the layout empty but ready for
// reuse. Only widgets placed directly in the layout are disposed of, so a list entry has to be a
// single widget rather than a nested layout.
void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // deleteLater() waits for the event loop, so the old row is hidden at once to keep it
            // from showing among the new ones. The delay also lets a click handler of that row
            // finish before its button goes.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller, and deleting it does not delete the widget
        // it held.
        delete item;
    }
}

QProgressBar *progressBar() {
    auto *bar = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy indicator, as there is no progress figure to give.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    return bar;
}

// Empty when the state carries no error, as when it has simply no value; the caller's fixed
// sentence then stands alone.
QString loadFailure(const state::AsyncValue<QList<QJsonObject>> &rows) {
    return rows.error() ? failureMessage(rows.error()) : QString();
}

} // namespace
} // namespace admin_business_records_panel

ReserveStatusMark::ReserveStatusMark(QString status, QColor colour, QWidget *parent)
    : QWidget(parent), m_status(std::move(status)), m_colour(std::move(colour)) {
    setFixedSize(12, 12);
    // The colour says nothing to a screen reader, so the status word is given as the accessible
    // name. It is read from the member because the parameter has been moved from.
    setAccessibleName(m_status);
}

void ReserveStatusMark::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour);
    // One pixel is taken off each side, so the 12 by 12 widget holds a circle 10 across and its
    // smoothed edge is not cut off.
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
}

RecordsSection::RecordsSection(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent) {
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::related);
    m_toggle = textButton(title, QStringLiteral("expand_more"));
    m_toggle->setObjectName(title);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    column->addWidget(roleLabel(subtitle, QStringLiteral("muted")));
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(insets::flush);
    m_bodyLayout->setSpacing(space::related);
    column->addWidget(m_body);
    // A section starts closed, matching the "expand_more" symbol given to the toggle above.
    m_body->hide();
    connect(m_toggle, &QPushButton::clicked, this, [this] { setExpanded(!expanded()); });
}

// Asks for the section's own hidden flag, not isVisible(), which is also false while a parent is
// not shown. The toggle therefore works correctly from the state last set, even before the window
// appears.
bool RecordsSection::expanded() const { return !m_body->isHidden(); }

void RecordsSection::setExpanded(bool expanded) {
    m_body->setVisible(expanded);
    m_toggle->setSymbol(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
}

// Only a JSON number counts as an amount: a stored 0 is shown as money, while null, an absent key
// or a string gives `missing`. The cast drops any fraction of a penny, so 1250.9 is shown as 1250
// pence.
QString AdminBusinessRecordsPanel::moneyOr(const QJsonValue &pence, const QString &missing) {
    return pence.isDouble() ? accountingMoney(static_cast<qint64>(pence.toDouble())) : missing;
}

// The comparison is exact and case-sensitive; any status other than "Red" or "Green", an empty one
// included, gets amber.
QColor AdminBusinessRecordsPanel::statusColour(const QString &status) {
    if (status == QLatin1String("Red")) {
        return QColor(adminpalette::red);
    }
    if (status == QLatin1String("Green")) {
        return QColor(adminpalette::green);
    }
    return QColor(adminpalette::warningAmber);
}

AdminBusinessRecordsPanel::AdminBusinessRecordsPanel(std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent), m_onChanged(std::move(onChanged)) {
    setObjectName(QStringLiteral("adminBusinessRecordsPanel"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::items);

    m_expenses = new RecordsSection(QStringLiteral("Expenses & outgoings"),
                                    QStringLiteral("Supplier costs, credits and private receipts"));
    m_addExpense = outlinedButton(QStringLiteral("Add expense or supplier credit"), QStringLiteral("add"));
    connect(m_addExpense, &QPushButton::clicked, this,
            [this] { async::detach(edit(false, std::nullopt), this, lcAdmin); });
    // The button sits in the section's body, beside the list's own layout, so clearing the list on
    // a new value leaves it in place.
    m_expenses->body()->addWidget(m_addExpense, 0, Qt::AlignLeft);
    m_expenseList = new QVBoxLayout;
    m_expenseList->setSpacing(space::related);
    m_expenses->body()->addLayout(m_expenseList);
    column->addWidget(m_expenses);

    m_pots = new RecordsSection(
        QStringLiteral("Reserve pots"),
        QStringLiteral("Manual targets and recorded balances \u2014 company and personal kept separate"));
    m_pots->body()->addWidget(roleLabel(
        QStringLiteral("These are planning records, not a bank connection. Pot transfers do not count as expenses. "
                       "Blank figures mean not configured; a \u00A30 target must be entered explicitly. Tax targets "
                       "need accountant review."),
        QStringLiteral("muted")));
    m_potList = new QVBoxLayout;
    m_potList->setSpacing(space::related);
    m_pots->body()->addLayout(m_potList);
    m_addPot = outlinedButton(QStringLiteral("Add another pot"), QStringLiteral("add"));
    connect(m_addPot, &QPushButton::clicked, this, [this] { async::detach(edit(true, std::nullopt), this, lcAdmin); });
    m_pots->body()->addWidget(m_addPot, 0, Qt::AlignLeft);
    column->addWidget(m_pots);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(insets::flush);
    outer->addWidget(new PortalPanel(content));
    // Comes after the sections are built because the listeners fill m_expenseList and m_potList,
    // which must exist before either one runs.
    attachToProviderScope(this, [this](state::ProviderContainer &container) {
        m_container = &container;
        container.listen(
            platformExpensesProvider, this,
            [this](const state::AsyncValue<QList<QJsonObject>> &rows) { renderExpenses(rows); }, true);
        container.listen(
            platformReservePotsProvider, this,
            [this](const state::AsyncValue<QList<QJsonObject>> &rows) { renderPots(rows); }, true);
    });
}

// The row is taken by value, so the coroutine keeps its own copy even if the list it came from is
// rebuilt while the dialog is open.
QCoro::Task<> AdminBusinessRecordsPanel::edit(bool potMode, std::optional<QJsonObject> row) {
    // The panel can be destroyed while the dialog is open; after the wait, members are reached
    // only through this pointer once it has been tested.
    QPointer<AdminBusinessRecordsPanel> self(this);
    try {
        // The answer is dropped on purpose of the contract: the callback below runs after a cancel
        // too, and also after a failure, which is only logged.
        co_await showBusinessRecordDialog(this, potMode, std::move(row));
    } catch (...) {
        qCWarning(lcAdmin) << "The record dialog did not open:" << failureMessage(std::current_exception());
    }
    if (!self) {
        co_return;
    }
    // What the dialog stored reaches both lists through the accounting repository.
    if (self->m_onChanged) {
        self->m_onChanged();
    }
}

// Builds one row: an optional mark, the two texts taking all spare width, and the edit button.
// `lead` may be null, as it is for expenses. The tooltip doubles as the button's object name, so
// buttons within one list share a name and are told apart by their row.
QWidget *AdminBusinessRecordsPanel::recordLine(const QString &title, const QString &subtitle, const QString &tooltip,
                                               QWidget *lead, std::function<void()> onEdit) {
    auto *line = new QWidget;
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(insets::flush);
    row->setSpacing(space::items);
    if (lead) {
        row->addWidget(lead, 0, Qt::AlignTop);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(space::tight);
    texts->addWidget(sizedLabel(title, 11, QFont::Bold, QStringLiteral("primary")));
    texts->addWidget(roleLabel(subtitle, QStringLiteral("muted")));
    row->addLayout(texts, 1);
    QToolButton *editButton = symbolButton(QStringLiteral("edit"), tooltip);
    editButton->setObjectName(tooltip);
    connect(editButton, &QToolButton::clicked, this, std::move(onEdit));
    row->addWidget(editButton, 0, Qt::AlignTop);
    return line;
}

void AdminBusinessRecordsPanel::renderExpenses(const state::AsyncValue<QList<QJsonObject>> &rows) {
    admin_business_records_panel::clearLayout(m_expenseList);
    // Loading is tested first, so a loading state shows just the bar whatever else it carries. The
    // value is read only after the error and no-value cases have returned.
    if (rows.isLoading()) {
        m_expenseList->addWidget(admin_business_records_panel::progressBar());
        return;
    }
    if (rows.hasError() || !rows.hasValue()) {
        m_expenseList->addWidget(roleLabel(QStringLiteral("Expenses could not be loaded. ") +
                                               admin_business_records_panel::loadFailure(rows),
                                           QStringLiteral("error")));
        return;
    }
    const QList<QJsonObject> &expenses = rows.value();
    if (expenses.isEmpty()) {
        m_expenseList->addWidget(roleLabel(QStringLiteral("No expenses recorded"), QStringLiteral("muted")));
        return;
    }
    for (const QJsonObject &expense : expenses) {
        const bool credit = expense.value(QStringLiteral("entry_kind")).toString() == QLatin1String("supplier_credit");
        // A missing amount is shown as zero here, unlike in the pots, where it is named as
        // missing. The sign is not changed for a credit: 1250 pence reads the same for both kinds,
        // and only the word "credit" marks the difference.
        const QString title = expense.value(QStringLiteral("supplier")).toString() + QStringLiteral(" \u00B7 ") +
                              moneyOr(expense.value(QStringLiteral("gross_pence")), accountingMoney(0)) +
                              (credit ? QStringLiteral(" credit") : QString());
        QString subtitle = expense.value(QStringLiteral("invoice_date")).toString() + QStringLiteral(" \u00B7 ") +
                           expense.value(QStringLiteral("category")).toString() + QStringLiteral(" \u00B7 ") +
                           (expense.value(QStringLiteral("is_paid")).toBool() ? QStringLiteral("Paid / settled")
                                                                              : QStringLiteral("Unpaid / unsettled"));
        if (expense.value(QStringLiteral("is_qa")).toBool()) {
            subtitle += QStringLiteral(" \u00B7 QA ONLY \u2014 excluded from accounts");
        }
        // The handler captures its own copy of the expense, since the loop's reference does not
        // outlive this call.
        m_expenseList->addWidget(recordLine(title, subtitle, QStringLiteral("Edit expense"), nullptr,
                                            [this, expense] { async::detach(edit(false, expense), this, lcAdmin); }));
    }
    // A list at the limit may have been cut short, so the note appears even when there are exactly
    // that many entries. The figure in the text is written out and does not follow the constant.
    if (expenses.size() == PlatformAccountingRepository::expenseListLimit) {
        m_expenseList->addWidget(roleLabel(
            QStringLiteral("Showing the latest 200 entries. Accounting exports include all matching entries."),
            QStringLiteral("muted")));
    }
}

void AdminBusinessRecordsPanel::renderPots(const state::AsyncValue<QList<QJsonObject>> &rows) {
    admin_business_records_panel::clearLayout(m_potList);
    if (rows.isLoading()) {
        m_potList->addWidget(admin_business_records_panel::progressBar());
        return;
    }
    if (rows.hasError() || !rows.hasValue()) {
        m_potList->addWidget(roleLabel(QStringLiteral("Reserve pots could not be loaded. ") +
                                           admin_business_records_panel::loadFailure(rows),
                                       QStringLiteral("error")));
        return;
    }
    // There is no message for an empty result; the section then shows just its note and the add
    // button.
    for (const QJsonObject &pot : reservePotsToList(rows.value())) {
        const QString status = reserveFundingStatus(pot);
        QString title = pot.value(QStringLiteral("label")).toString() + QStringLiteral(" \u00B7 ") +
                        pot.value(QStringLiteral("scope")).toString();
        if (pot.value(QStringLiteral("is_qa")).toBool()) {
            title += QStringLiteral(" \u00B7 QA ONLY");
        }
        // No value means the shortfall cannot be told and reads "Unknown", which is kept apart
        // from a shortfall of zero, shown as an amount.
        const std::optional<qint64> shortfall = reserveShortfall(pot);
        const QString subtitle =
            QStringLiteral("Target: ") +
            moneyOr(pot.value(QStringLiteral("target_pence")), QStringLiteral("Not configured")) +
            QStringLiteral(" \u00B7 Recorded balance: ") +
            moneyOr(pot.value(QStringLiteral("recorded_balance_pence")), QStringLiteral("Not recorded")) +
            QStringLiteral(" \u00B7 Shortfall: ") +
            (shortfall ? accountingMoney(*shortfall) : QStringLiteral("Unknown")) + QLatin1Char('\n') +
            pot.value(QStringLiteral("basis_note")).toString();
        QWidget *line = recordLine(title, subtitle, QStringLiteral("Set pot target and balance"),
                                   new ReserveStatusMark(status, statusColour(status)),
                                   [this, pot] { async::detach(edit(true, pot), this, lcAdmin); });
        // Names the row after its key, so a pot_key of "tax" gives "pot:tax" and the row can be
        // found without relying on its label.
        line->setObjectName(QStringLiteral("pot:") + pot.value(QStringLiteral("pot_key")).toString());
        m_potList->addWidget(line);
    }
}

} // namespace pellorin::admin
