/*
 * Asks the user the questions around a client's Excel workbook: which statement to export, which
 * one a returned file belongs to, when the client decided, and which file to read. Each dialog is
 * a coroutine that builds its content, waits in a shared helper until the dialog ends, and returns
 * an empty optional when it was not accepted. Button handlers write the answer into shared state
 * before they accept, so the coroutine finds it there when it resumes. The dialog is held through
 * QPointer because it can be destroyed while a coroutine is suspended. Nothing is imported or
 * exported here; the callers get the answers.
 */
#include "features/commercial/presentation/commercial_workbook_dialogs.h"
#include "shared/kit/typed_input_guard.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "model/commercial/data/commercial_logging.h"
#include "core/theme/pellorin_theme.h"
#include "core/theme/metrics.h"
#include "model/commercial/domain/commercial_statement_text.h"
#include "shared/kit/buttons.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/file_contents_picker.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace pellorin::commercial {

namespace workbook_dialogs {
namespace {

QLabel *text(const QString &text, const QString &role = QString()) {
    QLabel *label = nullptr;
    if (role.isEmpty()) {
        label = new QLabel(text);
        label->setWordWrap(true);
    } else {
        label = roleLabel(text, role);
    }
    // Statement names pass through here, and plain text keeps markup in a name from being
    // rendered.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A full-width choice: the name in heavy type over its subtitle.
QPushButton *choice(const QString &name, const QString &title, const QString &subtitle) {
    auto *button = new QPushButton;
    button->setObjectName(name);
    setStyleRole(button, "variant", QStringLiteral("choice"));
    auto *column = new QVBoxLayout(button);
    QLabel *heading = workbook_dialogs::text(title, QStringLiteral("title"));
    // The labels cover the button, so they let the mouse through; otherwise a click on the text
    // would not reach it.
    heading->setAttribute(Qt::WA_TransparentForMouseEvents);
    QLabel *detail = workbook_dialogs::text(subtitle, QStringLiteral("muted"));
    detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(heading);
    column->addWidget(detail);
    // QPushButton takes its size hint from its own text and icon, which are empty here, and
    // ignores a layout placed inside it. Without this minimum the two labels would be squeezed.
    button->setMinimumHeight(column->sizeHint().height());
    return button;
}

QString money(double amount) { return commercial::moneyText(std::abs(amount) < 0.005 ? 0.0 : amount); }

// Opens the dialog, waits for it and removes it; true when accepted.
QCoro::Task<bool> run(QPointer<DialogFrame> dialog) {
    dialog->setWindowModality(Qt::WindowModal);
    // open() returns at once, and control does not go back to the event loop before the wait below
    // begins, so the user cannot close the dialog in between.
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    // The dialog may have gone with its parent during the wait. When it is still there it is
    // deleted later rather than now, as this code may be resumed from within one of the dialog's
    // own signals.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

QString plural(int count, const QString &word) {
    // The word brings its own leading space: 1 with " line" gives "1 line", and 0 gives "0 lines".
    return QString::number(count) + word + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace
} // namespace workbook_dialogs

QCoro::Task<std::optional<CommercialExcelSelection>>
showChooseFinancialStatementForExcelDialog(QWidget *parent, QList<ProjectFinancialStatement> statements) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Choose financial statement"), 520);
    dialog->setObjectName(QStringLiteral("chooseExcelStatementDialog"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    dialog->content()->addWidget(workbook_dialogs::text(
        QStringLiteral("Select the statement you want to produce as a branded Excel workbook.")));
    // Shared between the handlers and this coroutine, so the answer can be read after the dialog
    // and its connections are gone.
    const auto answer = std::make_shared<std::optional<CommercialExcelSelection>>();
    double sum = 0;
    for (const ProjectFinancialStatement &statement : statements) {
        sum += statement.authorisedValue;
    }
    QPushButton *combined =
        workbook_dialogs::choice(QStringLiteral("excelChoiceCombined"), QStringLiteral("Combined project"),
                                 QString::number(statements.size()) + QStringLiteral(" funding packages \u00B7 ") +
                                     workbook_dialogs::money(sum));
    // The answer is stored before accept(), because accepting ends the wait and the coroutine then
    // reads it.
    QObject::connect(combined, &QPushButton::clicked, dialog, [dialog, answer] {
        *answer = CommercialExcelSelection{std::nullopt, true};
        dialog->accept();
    });
    dialog->content()->addWidget(combined);
    for (const ProjectFinancialStatement &statement : statements) {
        QPushButton *choice = workbook_dialogs::choice(QStringLiteral("excelChoice_") + statement.id, statement.name,
                                                       workbook_dialogs::money(statement.authorisedValue));
        // The statement is captured by value: the loop's reference does not outlive its turn,
        // while the click comes later.
        QObject::connect(choice, &QPushButton::clicked, dialog, [dialog, answer, statement] {
            *answer = CommercialExcelSelection{statement, false};
            dialog->accept();
        });
        dialog->content()->addWidget(choice);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    const bool accepted = co_await workbook_dialogs::run(dialog);
    if (!accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

QCoro::Task<std::optional<ProjectFinancialStatement>>
showChooseFinancialStatementForImportDialog(QWidget *parent, QList<ProjectFinancialStatement> statements,
                                            QString workbookStatementId) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Select the financial statement"), 520);
    dialog->setObjectName(QStringLiteral("chooseImportStatementDialog"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    dialog->content()->addWidget(workbook_dialogs::text(
        QStringLiteral("Choose which Pellorin funding package this returned Excel workbook relates to.")));
    const auto answer = std::make_shared<std::optional<ProjectFinancialStatement>>();
    bool matchShown = false;
    for (const ProjectFinancialStatement &statement : statements) {
        // Only the first statement with the workbook's id is marked: with ids A, B, B and a
        // workbook of B, the second button gets the mark and the third does not. The mark changes
        // caption and icon alone, and the user may still pick another statement.
        const bool match = !matchShown && statement.id == workbookStatementId;
        matchShown = matchShown || match;
        auto *button =
            new PellorinButton(PellorinButton::Kind::outlined,
                               match ? statement.name + QStringLiteral(" \u00B7 workbook match") : statement.name,
                               match ? QStringLiteral("thumb_up") : QStringLiteral("table_chart"));
        button->setObjectName(QStringLiteral("importChoice_") + statement.id);
        QObject::connect(button, &QPushButton::clicked, dialog, [dialog, answer, statement] {
            *answer = statement;
            dialog->accept();
        });
        dialog->content()->addWidget(button);
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    const bool accepted = co_await workbook_dialogs::run(dialog);
    // Cancelling gives no statement, even when one was marked as the workbook's match.
    if (!accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

namespace workbook_dialogs {
namespace {

// What the user has picked so far. The date must be there before the dialog can be confirmed; the
// time may stay empty.
struct Timing {
    std::optional<QDate> date;
    std::optional<QTime> time;
};

// Handed by value to the button handlers and the picker coroutines. The copies share one Timing,
// so a pick made through one is seen by all. The button and label pointers are plain and die with
// the dialog, so after a wait `dialog` has to be checked before they are used.
struct TimingView {
    QPointer<DialogFrame> dialog;
    PellorinButton *date = nullptr;
    PellorinButton *time = nullptr;
    PellorinButton *removeTime = nullptr;
    QLabel *error = nullptr;
    std::shared_ptr<Timing> timing;

    void refresh() const {
        date->setText(timing->date ? timing->date->toString(QStringLiteral("dd/MM/yyyy"))
                                   : QStringLiteral("Select required date"));
        time->setText(timing->time ? timing->time->toString(QStringLiteral("HH:mm"))
                                   : QStringLiteral("Add time (optional)"));
        removeTime->setVisible(timing->time.has_value());
    }
};

QCoro::Task<> pickDate(TimingView view) {
    DatePickerOptions options;
    options.helpText = QStringLiteral("Actual approval / response date");
    // A second visit starts from the date picked before, the first one from today.
    const QDate initial = view.timing->date.value_or(QDate::currentDate());
    const std::optional<QDate> picked =
        co_await showPellorinDatePicker(view.dialog, initial, QDate(2000, 1, 1), QDate(2100, 1, 1), options);
    // Checked in this order after the wait: with the dialog gone, the label and buttons below are
    // gone too. A cancelled picker leaves an earlier date as it was.
    if (!view.dialog || !picked) {
        co_return;
    }
    view.timing->date = picked;
    // The error line speaks only of a missing date, so a pick settles it. pickTime leaves it alone
    // for the same reason.
    view.error->clear();
    view.error->hide();
    view.refresh();
}

QCoro::Task<> pickTime(TimingView view) {
    TimePickerOptions options;
    options.helpText = QStringLiteral("Actual approval / response time");
    // Noon is just where the picker opens; the time stays unset until one is confirmed.
    const QTime initial = view.timing->time.value_or(QTime(12, 0));
    const std::optional<QTime> picked = co_await showPellorinTimePicker(view.dialog, initial, options);
    if (!view.dialog || !picked) {
        co_return;
    }
    view.timing->time = picked;
    view.refresh();
}

} // namespace
} // namespace workbook_dialogs

QCoro::Task<std::optional<CommercialExcelImportTiming>>
showImportDecisionTimeDialog(QWidget *parent, QString statementName, int matched, int changed) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Import client Excel response?"), 560);
    dialog->setObjectName(QStringLiteral("importDecisionTimeDialog"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    dialog->content()->addWidget(workbook_dialogs::text(statementName, QStringLiteral("title")));
    // With 1 matched and 3 changed this reads "1 matching line found. 3 lines will be updated with
    // the returned approval status and client comments."
    QLabel *counts = workbook_dialogs::text(
        workbook_dialogs::plural(matched, QStringLiteral(" matching line")) + QStringLiteral(" found. ") +
        workbook_dialogs::plural(changed, QStringLiteral(" line")) +
        QStringLiteral(" will be updated with the returned approval status and client comments."));
    counts->setObjectName(QStringLiteral("importCounts"));
    dialog->content()->addWidget(counts);
    dialog->content()->addWidget(
        workbook_dialogs::text(QStringLiteral("Actual client approval / response"), QStringLiteral("title")));
    dialog->content()->addWidget(workbook_dialogs::text(QStringLiteral(
        "Enter when the client actually made the decision. This is recorded in the financial line, response history, "
        "journal and future exports\u2014not the upload time.")));

    workbook_dialogs::TimingView view;
    view.dialog = dialog;
    view.timing = std::make_shared<workbook_dialogs::Timing>();
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(space::related);
    // The date and time buttons start without a caption; refresh() gives them one that fits the
    // state.
    view.date = new PellorinButton(PellorinButton::Kind::outlined, QString(), QStringLiteral("calendar_today"));
    view.date->setObjectName(QStringLiteral("importDecisionDate"));
    view.time = new PellorinButton(PellorinButton::Kind::outlined, QString(), QStringLiteral("schedule"));
    view.time->setObjectName(QStringLiteral("importDecisionTime"));
    TypedInputGuard::markAsField(view.date);
    TypedInputGuard::markAsField(view.time);
    view.removeTime =
        new PellorinButton(PellorinButton::Kind::text, QStringLiteral("Remove time"), QStringLiteral("close"));
    view.removeTime->setObjectName(QStringLiteral("importRemoveTime"));
    buttons->addWidget(view.date);
    buttons->addWidget(view.time);
    buttons->addWidget(view.removeTime);
    buttons->addStretch(1);
    dialog->content()->addLayout(buttons);
    view.error = workbook_dialogs::text(QString(), QStringLiteral("error"));
    view.error->setObjectName(QStringLiteral("importDecisionError"));
    view.error->hide();
    dialog->content()->addWidget(view.error);
    dialog->content()->addWidget(workbook_dialogs::text(
        QStringLiteral("Contract values, Provisional Sums, Variations and formulas will not be overwritten."),
        QStringLiteral("title")));
    // Sets the first captions and hides "Remove time", as there is no time yet.
    view.refresh();

    // The handlers copy the view, so it has to be complete by this point: a pointer assigned later
    // would still be null in their copies. pickDate also takes it by value, which keeps a copy in
    // the coroutine while the picker is open.
    QObject::connect(view.date, &QPushButton::clicked, dialog,
                     [view] { async::detach(workbook_dialogs::pickDate(view), view.dialog.data(), lcCommercial); });
    QObject::connect(view.time, &QPushButton::clicked, dialog,
                     [view] { async::detach(workbook_dialogs::pickTime(view), view.dialog.data(), lcCommercial); });
    // Clearing the time returns the button to its "Add time" caption and hides this one; the date
    // is not touched.
    QObject::connect(view.removeTime, &QPushButton::clicked, dialog, [view] {
        view.timing->time.reset();
        view.refresh();
    });
    dialog->addRejectButton(QStringLiteral("Cancel"));
    auto *confirm =
        dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Import responses"), QStringLiteral("upload"));
    confirm->setObjectName(QStringLiteral("importResponses"));
    QObject::connect(confirm, &QPushButton::clicked, dialog, [view] {
        // Without a date the dialog stays open and says what is missing, so the user keeps a time
        // already picked.
        if (!view.timing->date) {
            view.error->setText(QStringLiteral("Select the actual approval / response date before importing."));
            view.error->show();
            return;
        }
        view.dialog->accept();
    });
    const std::shared_ptr<workbook_dialogs::Timing> timing = view.timing;
    const bool accepted = co_await workbook_dialogs::run(dialog);
    // The date is tested again because it is dereferenced below; an empty time is passed on as not
    // given.
    if (!accepted || !timing->date) {
        co_return std::nullopt;
    }
    co_return CommercialExcelImportTiming{*timing->date, timing->time};
}

// The picker's answer is handed on unchanged, an empty one included. This function does not look
// into the workbook; it supplies the title, the file filter and the size limit.
QCoro::Task<std::optional<PickedFile>> pickClientWorkbook() {
    co_return co_await pickFileWithContents(QStringLiteral("Import client Excel"), QString(),
                                            QStringLiteral("Excel workbook (*.xlsx)"), clientWorkbookSizeLimit);
}

} // namespace pellorin::commercial
