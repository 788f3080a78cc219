/*
 * Asks the CVR page's questions in dialogs that don't block, and returns each answer as a
 * coroutine result. Two private helpers build the name and the yes/no dialogs, and the show
 * functions around them supply the wording. Each dialog built here follows one path: create, open,
 * suspend until it finishes, then turn the result code into an answer. The page gets them, with
 * dialogs declared elsewhere, as a set of callables that share one guarded parent.
 */
#include "features/cvr/presentation/cvr_page/cvr_page_dialogs.h"

#include "core/platform/dialog_result.h"
#include "core/values/en_gb_format.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/text_labels.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace pellorin::cvr {

namespace {

// The strings are taken by value because the coroutine frame must own them: a reference to a
// caller's temporary could dangle once the question suspends. None means refused, while accepting
// a blank field gives an empty string, so callers have to tell the two apart.
QCoro::Task<std::optional<QString>> askCvrSummaryName(QWidget *parent, QString title, QString initial,
                                                      QString confirm) {
    // The dialog deletes itself on close, so neither this pointer nor the field may be touched
    // after the await below.
    auto *dialog = new DialogFrame(parent, title, 420);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrSummaryNameDialog"));
    dialog->content()->addWidget(wrappedLabel(QStringLiteral("Summary name")));
    auto *field = new QLineEdit(initial);
    field->setObjectName(QStringLiteral("cvrSummaryName"));
    field->setPlaceholderText(QStringLiteral("e.g. Design fees"));
    dialog->content()->addWidget(field);
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, confirm);
    QObject::connect(field, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    // The typed text is kept outside the dialog: it is gone by the time the answer is read.
    auto typed = std::make_shared<QString>(initial);
    // textChanged fires only when the text changes, so the starting copy of the initial name
    // covers an untouched field: opening with "Design fees" and accepting at once still answers
    // "Design fees". The handler holds its own share of the string.
    QObject::connect(field, &QLineEdit::textChanged, dialog, [typed](const QString &text) { *typed = text; });
    // Created before open(), so the waiter is in place before the user can finish the dialog.
    DialogResult finished(dialog);
    // Unlike exec(), open() returns at once, which lets the focus call run with the dialog showing
    // and leaves the event loop free while this coroutine is suspended.
    dialog->open();
    field->setFocus();
    const int result = co_await finished;
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    // Outer spaces are dropped: "  Design fees " becomes "Design fees", and spaces alone become an
    // empty string.
    co_return typed->trimmed();
}

// Shared by both removals. It only reports the choice: the removal itself is left to the caller.
// `keep` labels the refusing button and `name` becomes the dialog's object name, which keeps the
// two removals distinguishable.
QCoro::Task<bool> askCvrConfirmation(QWidget *parent, CvrConfirmPrompt prompt, QString keep, QString name) {
    auto *dialog = new DialogFrame(parent, prompt.title, 480);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(name);
    dialog->content()->addWidget(wrappedLabel(prompt.text));
    dialog->addRejectButton(keep);
    dialog->addAcceptButton(PellorinButton::Kind::destructive, prompt.confirmLabel);
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

} // namespace

QCoro::Task<std::optional<QString>> showAddCvrSummaryDialog(QWidget *parent) {
    QCoro::Task<std::optional<QString>> asking =
        askCvrSummaryName(parent, QStringLiteral("Add CVR summary"), QString(), QStringLiteral("Add summary"));
    co_return co_await std::move(asking);
}

// Accepting without an edit returns the current name, trimmed, rather than none, so an answer
// doesn't prove that the name changed.
QCoro::Task<std::optional<QString>> showRenameCvrSummaryDialog(QWidget *parent, QString currentName) {
    QCoro::Task<std::optional<QString>> asking =
        askCvrSummaryName(parent, QStringLiteral("Rename CVR summary"), currentName, QStringLiteral("Save name"));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> showRemoveCvrSummaryDialog(QWidget *parent, CvrConfirmPrompt prompt) {
    QCoro::Task<bool> asking = askCvrConfirmation(parent, std::move(prompt), QStringLiteral("Keep summary"),
                                                  QStringLiteral("cvrRemoveSummaryDialog"));
    co_return co_await std::move(asking);
}

QCoro::Task<bool> showRemoveCvrLineDialog(QWidget *parent, CvrConfirmPrompt prompt) {
    QCoro::Task<bool> asking = askCvrConfirmation(parent, std::move(prompt), QStringLiteral("Keep row"),
                                                  QStringLiteral("cvrRemoveLineDialog"));
    co_return co_await std::move(asking);
}

// Both dates are printed as given; the next one is not worked out from the first. The dd pattern
// pads the day, so the fifth reads "05".
QString cvrClosePeriodText(const QDate &periodEnding, const QDate &nextPeriodEnding) {
    return formatDatePattern(periodEnding, u"dd MMMM yyyy") +
           QStringLiteral(
               " will be saved as an immutable, read-only snapshot.\n\nThe next live CVR will start with the "
               "current commercial position and a reporting date of ") +
           formatDatePattern(nextPeriodEnding, u"dd MMMM yyyy") +
           QStringLiteral(". You can change that next date afterwards.");
}

// Builds its own frame instead of using the confirmation helper, which has a fixed width of 480
// and passes no third argument to the accept button. True means only that the user agreed; nothing
// is closed or saved here.
QCoro::Task<bool> showCloseCvrPeriodDialog(QWidget *parent, QDate periodEnding, QDate nextPeriodEnding) {
    auto *dialog = new DialogFrame(parent, QStringLiteral("Close this CVR period?"), 560);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("cvrClosePeriodDialog"));
    dialog->content()->addWidget(wrappedLabel(cvrClosePeriodText(periodEnding, nextPeriodEnding)));
    dialog->addRejectButton(QStringLiteral("Cancel"));
    dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Close period"), QStringLiteral("lock"));
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    co_return result == QDialog::Accepted;
}

// With a null parent, or once the parent is destroyed, the callables show nothing and answer at
// once with none or false, the same as a refusal.
CvrPageDialogs cvrPageDialogs(QWidget *parent) {
    QPointer<QWidget> context(parent);
    CvrPageDialogs dialogs;
    // Captures live in the lambda object, not in the coroutine frame. `context` is therefore read
    // only before the await; reading it afterwards would require the callable to have outlived the
    // question.
    dialogs.addSummary = [context]() -> QCoro::Task<std::optional<QString>> {
        if (!context) {
            co_return std::nullopt;
        }
        // Nothing suspends between the check above and this call, so the parent can't vanish in
        // between.
        QCoro::Task<std::optional<QString>> asking = showAddCvrSummaryDialog(context);
        co_return co_await std::move(asking);
    };
    dialogs.renameSummary = [context](QString currentName) -> QCoro::Task<std::optional<QString>> {
        if (!context) {
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<QString>> asking = showRenameCvrSummaryDialog(context, currentName);
        co_return co_await std::move(asking);
    };
    // A missing parent answers false, so a removal is never confirmed by a page that has gone.
    dialogs.removeSummary = [context](CvrConfirmPrompt prompt) -> QCoro::Task<bool> {
        if (!context) {
            co_return false;
        }
        QCoro::Task<bool> asking = showRemoveCvrSummaryDialog(context, prompt);
        co_return co_await std::move(asking);
    };
    dialogs.removeLine = [context](CvrConfirmPrompt prompt) -> QCoro::Task<bool> {
        if (!context) {
            co_return false;
        }
        QCoro::Task<bool> asking = showRemoveCvrLineDialog(context, prompt);
        co_return co_await std::move(asking);
    };
    dialogs.closePeriod = [context](QDate ending, QDate next) -> QCoro::Task<bool> {
        if (!context) {
            co_return false;
        }
        QCoro::Task<bool> asking = showCloseCvrPeriodDialog(context, ending, next);
        co_return co_await std::move(asking);
    };
    dialogs.pickPeriodEnding = [context](QDate initial) -> QCoro::Task<std::optional<QDate>> {
        if (!context) {
            co_return std::nullopt;
        }
        DatePickerOptions options;
        options.helpText = QStringLiteral("CVR PERIOD ENDING");
        // `initial` is passed on without being clamped to the two limit dates.
        QCoro::Task<std::optional<QDate>> picking =
            showPellorinDatePicker(context, initial, QDate(2020, 1, 1), QDate(2100, 1, 1), options);
        co_return co_await std::move(picking);
    };
    dialogs.riskOpportunity =
        [context](std::optional<CvrRiskOpportunity> existing,
                  CvrRiskOpportunityType initialType) -> QCoro::Task<std::optional<CvrRiskOpportunityForm>> {
        if (!context) {
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<CvrRiskOpportunityForm>> asking =
            showCvrRiskOpportunityDialog(context, std::move(existing), initialType);
        co_return co_await std::move(asking);
    };
    dialogs.transfersMenu = [context](qsizetype existing) -> QCoro::Task<std::optional<QString>> {
        if (!context) {
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<QString>> asking = showCvrTransfersMenu(context, existing);
        co_return co_await std::move(asking);
    };
    // The record and form are the question's own copies, moved onwards. What the user entered
    // comes back only as the returned form.
    dialogs.posting = [context](CvrPostingKind kind, CvrRecord record, CvrPostingForm form,
                                bool amending) -> QCoro::Task<std::optional<CvrPostingForm>> {
        if (!context) {
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<CvrPostingForm>> asking =
            showCvrPostingDialog(context, kind, std::move(record), std::move(form), amending);
        co_return co_await std::move(asking);
    };
    dialogs.transferRegister = [context](CvrRegisterAccess access) -> QCoro::Task<std::optional<CvrRegisterEdit>> {
        if (!context) {
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<CvrRegisterEdit>> asking = showCvrTransferRegister(context, std::move(access));
        co_return co_await std::move(asking);
    };
    // This one carries no answer: awaiting it tells the caller only that the showing has ended, or
    // that there was no parent to show it on.
    dialogs.lineHistory = [context](CvrLineHistory which, CvrHistoryAccess access) -> QCoro::Task<> {
        if (!context) {
            co_return;
        }
        QCoro::Task<> showing = showCvrLineHistory(context, which, std::move(access));
        co_await std::move(showing);
    };
    dialogs.initialSetup = [context]() -> QCoro::Task<std::optional<CvrInitialSetupChoice>> {
        if (!context) {
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<CvrInitialSetupChoice>> asking = showInitialCvrSetupDialog(context);
        co_return co_await std::move(asking);
    };
    // None is the refusal, so test whether a value is present rather than comparing with zero.
    dialogs.duplicateChoice = [context](QList<CvrDuplicateChoice> choices,
                                        bool prelimsOnly) -> QCoro::Task<std::optional<int>> {
        if (!context) {
            co_return std::nullopt;
        }
        QCoro::Task<std::optional<int>> asking = showCvrDuplicateChoiceDialog(context, std::move(choices), prelimsOnly);
        co_return co_await std::move(asking);
    };
    // Each callable holds its own copy of the guarded pointer, so the returned set may outlive the
    // parent.
    return dialogs;
}

} // namespace pellorin::cvr
