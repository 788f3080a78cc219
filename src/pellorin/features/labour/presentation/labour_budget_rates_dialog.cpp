/*
 * Builds the budget rates dialog and waits for it as a coroutine, so the caller gets the new
 * costing or nothing without blocking the event loop. The two text fields hold the input, and a
 * shared flag says whether the cost is per hour or per day. Edits and basis changes run refresh(),
 * which redraws the calculated costs. Saving checks the fields, stores an hourly rate in a shared
 * answer and accepts the dialog, after which the coroutine resumes and returns that answer.
 */
#include "features/labour/presentation/labour_budget_rates_dialog.h"

#include "core/platform/dialog_result.h"
#include "core/theme/metrics.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/money.h"
#include "features/labour/domain/labour_number_text.h"
#include "features/labour/presentation/labour_page_pieces.h"
#include "shared/kit/dialog_frame.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::labour {

namespace budget_rates {
namespace {

// Plain text format shows any markup in a text literally instead of rendering it.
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
} // namespace budget_rates

// Takes a field the caller has made and places it under the returned box, which becomes its parent
// through the layouts. The title joins the box before the prefix does, an order
// showBudgetRatesDialog() relies on to find the title.
QWidget *labourDialogField(QLineEdit *field, const QString &label, const QString &hint, bool numeric,
                           const QString &prefix) {
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::tight);
    auto *title = budget_rates::textLabel(label);
    title->setBuddy(field);
    column->addWidget(title);
    auto *row = new QHBoxLayout;
    row->setSpacing(space::tight);
    if (!prefix.isEmpty()) {
        row->addWidget(budget_rates::textLabel(prefix + u' ', QStringLiteral("muted")));
    }
    field->setAccessibleName(label);
    field->setPlaceholderText(hint);
    // This only advises an on-screen keyboard and restricts nothing, so callers still have to
    // parse and check the text.
    field->setInputMethodHints(numeric ? Qt::ImhFormattedNumbersOnly : Qt::ImhNone);
    row->addWidget(field, 1);
    column->addLayout(row);
    return box;
}

// The name and costing are taken by value because the coroutine outlives the call: a reference
// could dangle once it suspends.
QCoro::Task<std::optional<LabourRoleCosting>> showBudgetRatesDialog(QWidget *parent, QString roleName,
                                                                    LabourRoleCosting costing) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, roleName + QStringLiteral(" \u00B7 budget rates"), 440);
    dialog->setObjectName(QStringLiteral("labourBudgetRatesDialog"));
    // Closing deletes the dialog with its fields, so the code after the wait reads only the result
    // and the shared answer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->content()->addWidget(
        budget_rates::textLabel(QStringLiteral("Set the cost of one operative. The weekly budget uses the "
                                               "operatives and working days selected in the plan."),
                                QStringLiteral("muted")));

    auto *basisRow = new QWidget(dialog);
    auto *basis = new QHBoxLayout(basisRow);
    basis->setContentsMargins(insets::flush);
    basis->setSpacing(space::tight);
    auto *group = new QButtonGroup(basisRow);
    auto *hourly = new QPushButton(QStringLiteral("Hourly rate"), basisRow);
    auto *daily = new QPushButton(QStringLiteral("Day rate"), basisRow);
    hourly->setObjectName(QStringLiteral("labourRatesHourly"));
    daily->setObjectName(QStringLiteral("labourRatesDaily"));
    for (QPushButton *choice : {hourly, daily}) {
        choice->setCheckable(true);
        setStyleRole(choice, "variant", QStringLiteral("segment"));
        group->addButton(choice);
        basis->addWidget(choice);
    }
    group->setExclusive(true);
    // Matches the starting state of onDaily below and the hourly rate that fills the cost field.
    hourly->setChecked(true);
    dialog->content()->addWidget(basisRow);

    auto *hours = new QLineEdit(labourDecimalText(costing.hoursPerDay), dialog);
    hours->setObjectName(QStringLiteral("labourRatesHours"));
    dialog->content()->addWidget(labourDialogField(hours, QStringLiteral("Hours per operative day"), {}, true));
    auto *cost = new QLineEdit(labourDecimalText(costing.hourlyRate), dialog);
    cost->setObjectName(QStringLiteral("labourRatesCost"));
    QWidget *costField =
        labourDialogField(cost, QStringLiteral("Cost per operative hour"), {}, true, QStringLiteral("\u00A3"));
    // Finds the title rather than the pound sign, as the title is the box's first child label.
    // choose() rewords it when the basis changes.
    auto *costLabel = costField->findChild<QLabel *>();
    dialog->content()->addWidget(costField);

    auto *live = new QWidget(dialog);
    auto *liveColumn = new QVBoxLayout(live);
    liveColumn->setContentsMargins(insets::flush);
    liveColumn->setSpacing(space::tight);
    liveColumn->addWidget(
        budget_rates::textLabel(QStringLiteral("Calculated cost per operative"), QStringLiteral("caption")));
    auto *perDay = budget_rates::textLabel(QString(), QStringLiteral("title"));
    perDay->setObjectName(QStringLiteral("labourRatesPerDay"));
    liveColumn->addWidget(perDay);
    auto *perHour = budget_rates::textLabel(QString(), QStringLiteral("primary"));
    perHour->setObjectName(QStringLiteral("labourRatesPerHour"));
    liveColumn->addWidget(perHour);
    liveColumn->addWidget(
        budget_rates::textLabel(QStringLiteral("Weekly budget = operatives \u00D7 selected days \u00D7 daily cost. "
                                               "Saved to CVR baseline costs."),
                                QStringLiteral("muted")));
    dialog->content()->addWidget(live);
    auto *error = budget_rates::textLabel(
        QStringLiteral("Enter hours greater than 0 and no more than 24, and a non-negative cost rate."),
        QStringLiteral("error"));
    error->setObjectName(QStringLiteral("labourRatesError"));
    error->hide();
    dialog->content()->addWidget(error);

    // Shared through a pointer because the lambdas capture by copy; refresh, choose and the save
    // handler must all see the same basis.
    auto onDaily = std::make_shared<bool>(false);
    // Shows both costs whichever one is typed. With 8 hours, an hourly 25 gives 200 a day, and a
    // daily 200 gives 25 an hour. On the day basis, hours of 0 show an hourly cost of 0 instead of
    // dividing by zero.
    const auto refresh = [hours, cost, perDay, perHour, onDaily] {
        const double h = parseLabourNumber(hours->text());
        const double c = parseLabourNumber(cost->text());
        const double dayCost = *onDaily ? c : h * c;
        const double hourCost = *onDaily ? (h > 0 ? c / h : 0) : c;
        perDay->setText(labourMoney(penceOf(dayCost)) + QStringLiteral(" / day"));
        perHour->setText(labourDecimalText(h) + QStringLiteral(" hours \u00D7 ") + labourMoney(penceOf(hourCost)) +
                         QStringLiteral(" / hour"));
    };
    // Fills the labels for the opening values, since textChanged is connected only afterwards.
    refresh();
    QObject::connect(hours, &QLineEdit::textChanged, dialog, refresh);
    QObject::connect(cost, &QLineEdit::textChanged, dialog, refresh);
    // Switches the basis and converts the typed cost so that its worth stays the same: at 8 hours,
    // 25 an hour becomes 200 a day and back. A click on the basis already in force returns early,
    // or the cost would be converted twice.
    const auto choose = [hours, cost, costLabel, onDaily, refresh](bool toDaily) {
        if (*onDaily == toDaily) {
            return;
        }
        const double h = parseLabourNumber(hours->text());
        const double c = parseLabourNumber(cost->text());
        *onDaily = toDaily;
        // The flag is already changed here, because setText() can run refresh() at once and the
        // new number must be read on the new basis. Without positive hours the number stays and
        // only its meaning changes.
        if (h > 0) {
            cost->setText(labourDecimalText(toDaily ? c * h : c / h));
        }
        costLabel->setText(toDaily ? QStringLiteral("Cost per operative day")
                                   : QStringLiteral("Cost per operative hour"));
        cost->setAccessibleName(costLabel->text());
        // Needed when the cost text was left alone, as no textChanged then redraws the results.
        refresh();
    };
    QObject::connect(hourly, &QPushButton::clicked, dialog, [choose] { choose(false); });
    QObject::connect(daily, &QPushButton::clicked, dialog, [choose] { choose(true); });

    // Stays empty until a save passes the checks.
    auto answer = std::make_shared<std::optional<LabourRoleCosting>>();
    dialog->addRejectButton(QStringLiteral("Cancel"));
    PellorinButton *save = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Save budget rates"));
    save->setObjectName(QStringLiteral("labourRatesSave"));
    QObject::connect(save, &QPushButton::clicked, dialog,
                     [dialog = dialog.data(), hours, cost, error, onDaily, answer, costing] {
                         const double h = parseLabourNumber(hours->text());
                         const double c = parseLabourNumber(cost->text());
                         // 24 hours and a cost of 0 are accepted, 0 hours are not. Refusing 0 also
                         // protects the division by h below.
                         if (h <= 0 || h > 24 || c < 0) {
                             error->show();
                             // Fits the dialog again now that the message takes up room.
                             dialog->fitToContent();
                             return;
                         }
                         *answer = costing.copyWith(*onDaily ? c / h : c, h);
                         // The answer is written before this call, because accepting lets the
                         // waiting coroutine go on to read it. A daily 200 over 8 hours is stored
                         // as 25 an hour.
                         dialog->accept();
                     });
    DialogResult finished(dialog);
    // open() returns at once without a nested event loop; the coroutine then suspends until the
    // dialog finishes.
    dialog->open();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

} // namespace pellorin::labour
