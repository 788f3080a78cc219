/*
 * Builds the modal questions about financial statements, pending variations and review links, and
 * gives each answer back through a coroutine. The form dialogs share one path: fill a DialogFrame,
 * open it window-modal, await its result, then schedule its deletion if it still exists. Their
 * button handlers write the answer into a shared value before accepting, and the waiting coroutine
 * reads that value only after an accepted close. The two plain confirmations just fill in a
 * ConfirmQuestion and pass it to askToConfirm.
 */
#include "features/commercial/presentation/commercial_dialogs.h"

#include "async/detach.h"
#include "core/platform/dialog_result.h"
#include "model/commercial/data/commercial_logging.h"
#include "core/theme/pellorin_theme.h"
#include "core/values/ids.h"
#include "shared/kit/dialog_frame.h"
#include "shared/kit/dialogs.h"
#include "shared/kit/transient_message.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

namespace pellorin::commercial {

namespace commercial_dialogs {
namespace {

// One message covers both fields, because financialStatementFromFields answers none without saying
// which of them failed.
const QString kStatementFieldsError = QStringLiteral("Enter a name and value above GBP 0.");

// Statement names and record titles come in as data, so the format is fixed to plain text: a name
// such as "<b>Fit-out</b>" shows its characters instead of being rendered as markup.
QLabel *text(const QString &text) {
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// Takes the name by value: the coroutine is suspended while the question is open, and a reference
// could outlive the caller's string.
QCoro::Task<bool> confirmDelete(QWidget *parent, QString name) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Delete financial statement?"), 440);
    dialog->setObjectName(QStringLiteral("confirmDeleteFinancialStatement"));
    dialog->content()->addWidget(
        commercial_dialogs::text(QStringLiteral("This will permanently remove \u201C") + name +
                                 QStringLiteral("\u201D and its linked provisional sums, variations and "
                                                "valuation or invoice entries.")));
    dialog->addRejectButton(QStringLiteral("Keep statement"));
    dialog
        ->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Delete statement"),
                          QStringLiteral("delete"))
        ->setObjectName(QStringLiteral("confirmDeleteStatement"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    DialogResult finished(dialog);
    const int result = co_await finished;
    // The frame is a child of the parent's window and can be destroyed with it during the wait,
    // which the QPointer shows as null.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

using StatementAnswer = std::shared_ptr<std::optional<FinancialStatementDialogResult>>;

// "Delete statement": on confirmation, while the first dialog is still open, it closes with the
// deletion.
QCoro::Task<> askDelete(QPointer<DialogFrame> dialog, QString name, StatementAnswer answer) {
    // The first dialog is the parent here, so the question stacks on top of it and blocks it until
    // answered.
    const bool confirmed = co_await commercial_dialogs::confirmDelete(dialog, std::move(name));
    // The first dialog may have been closed or destroyed while the question was open. Accepting it
    // then would act on a dead or finished dialog, so the confirmation is ignored.
    if (confirmed && dialog && dialog->isVisible()) {
        *answer = FinancialStatementDialogResult{true, std::nullopt};
        // Comes after the answer is set, since accepting ends the wait in
        // showFinancialStatementDialog, which then reads the shared value.
        dialog->accept();
    }
}

} // namespace
} // namespace commercial_dialogs

std::optional<ProjectFinancialStatement>
financialStatementFromFields(const QString &name, const QString &value,
                             const std::optional<ProjectFinancialStatement> &existing) {
    const QString trimmedName = name.trimmed();
    QString number = value;
    // Commas are dropped wherever they stand, without checking the grouping: "1,250.50" reads as
    // 1250.5 and "12,50" as 1250.
    number.remove(u',');
    bool ok = false;
    const double amount = number.trimmed().toDouble(&ok);
    // Written as !(amount > 0) so that NaN, which fails every comparison, is turned down along
    // with zero and negative values. A name of spaces only is empty after trimming and fails too.
    if (trimmedName.isEmpty() || !ok || !(amount > 0)) {
        return std::nullopt;
    }
    ProjectFinancialStatement statement;
    // An edit keeps the id and the source, so the result still stands for the same statement; only
    // a new one gets a stamped id.
    statement.id = existing ? existing->id : QStringLiteral("statement-") + QString::number(uniqueMicrosecondStamp());
    statement.name = trimmedName;
    statement.authorisedValue = amount;
    statement.source = existing ? existing->source : QStringLiteral("custom");
    return statement;
}

QCoro::Task<std::optional<FinancialStatementDialogResult>>
showFinancialStatementDialog(QWidget *parent, std::optional<ProjectFinancialStatement> existing) {
    // From here the presence of `existing` decides the title, the starting field texts and whether
    // deletion can be offered.
    QPointer<DialogFrame> dialog = new DialogFrame(
        parent, existing ? QStringLiteral("Edit financial statement") : QStringLiteral("Add financial statement"), 440);
    dialog->setObjectName(QStringLiteral("financialStatementDialog"));
    PellorinTheme::applyTo(dialog, PellorinTheme::light());
    dialog->content()->addWidget(commercial_dialogs::text(QStringLiteral(
        "Name this client funding pot or package, then enter its current authorised value excluding VAT.")));
    dialog->content()->addWidget(commercial_dialogs::text(QStringLiteral("Statement name")));
    auto *name = new QLineEdit(existing ? existing->name : QString());
    name->setObjectName(QStringLiteral("statementName"));
    name->setPlaceholderText(QStringLiteral("e.g. CAPEX Strip-out"));
    dialog->content()->addWidget(name);
    dialog->content()->addWidget(commercial_dialogs::text(QStringLiteral("Authorised value excl. VAT")));
    // The 'f' format never writes an exponent. The default format would turn 1250000 into
    // "1.25e+06", whose "e" and "+" the validator below does not allow.
    auto *value = new QLineEdit(existing ? QString::number(existing->authorisedValue, 'f', -1) : QString());
    value->setObjectName(QStringLiteral("statementValue"));
    value->addAction(new QAction(QStringLiteral("GBP "), value), QLineEdit::LeadingPosition);
    // Limits the characters only, not their order: "1-2" or "-5" can be typed, and is refused on
    // saving by financialStatementFromFields.
    value->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\-]*")), value));
    dialog->content()->addWidget(value);
    auto *error = commercial_dialogs::text(QString());
    error->setObjectName(QStringLiteral("statementError"));
    setStyleRole(error, "textRole", QStringLiteral("error"));
    error->hide();
    dialog->content()->addWidget(error);

    // Held by this coroutine, the button handlers and askDelete together, so whichever finishes
    // last still has a valid place to write or read.
    const auto answer = std::make_shared<std::optional<FinancialStatementDialogResult>>();
    if (existing && existing->source == QLatin1String("custom")) {
        auto *remove =
            dialog->addButton(PellorinButton::Kind::text, QStringLiteral("Delete statement"), QStringLiteral("delete"));
        remove->setObjectName(QStringLiteral("deleteStatement"));
        QObject::connect(remove, &QPushButton::clicked, dialog, [dialog, storedName = existing->name, answer] {
            // A clicked handler cannot await, so the confirmation runs as a detached coroutine. It
            // gets its own copies of the name and the answer pointer and does not depend on the
            // handler's captures.
            async::detach(commercial_dialogs::askDelete(dialog, storedName, answer), dialog, lcCommercial);
        });
    }
    dialog->addRejectButton(QStringLiteral("Cancel"));
    auto *save = dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Save statement"));
    save->setObjectName(QStringLiteral("saveStatement"));
    QObject::connect(save, &QPushButton::clicked, dialog, [dialog, name, value, error, existing, answer] {
        // Only fields that read as a statement close the dialog. Otherwise the error label appears
        // and the typed text stays for correction.
        if (const auto statement = financialStatementFromFields(name->text(), value->text(), existing)) {
            *answer = FinancialStatementDialogResult{false, statement};
            dialog->accept();
        } else {
            error->setText(commercial_dialogs::kStatementFieldsError);
            error->show();
        }
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    name->setFocus();
    DialogResult finished(dialog);
    const int result = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    // Cancelling drops whatever the shared answer holds. An accepted close means that either Save
    // or a confirmed deletion has filled it.
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

// Uses the same shared answer as the statement dialog, here a plain string: it is written only by
// the button handler, and returned only after an accepted close.
QCoro::Task<std::optional<QString>> showMarkNotRequiredDialog(QWidget *parent, ProjectActionItem record) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Mark variation as not required?"), 480);
    dialog->setObjectName(QStringLiteral("markNotRequiredDialog"));
    QLabel *heading = commercial_dialogs::text(record.displayReference() + QStringLiteral(" \u2014 ") + record.title);
    setStyleRole(heading, "textRole", QStringLiteral("title"));
    dialog->content()->addWidget(heading);
    dialog->content()->addWidget(commercial_dialogs::text(
        QStringLiteral("The item will leave the pending commercial queue. The site user will see your comment "
                       "in the mobile Variation Review and know not to proceed.")));
    dialog->content()->addWidget(commercial_dialogs::text(QStringLiteral("QS comment")));
    auto *comment = new QPlainTextEdit;
    comment->setObjectName(QStringLiteral("qsComment"));
    comment->setPlaceholderText(QStringLiteral("Explain why this variation is not required."));
    const int line = comment->fontMetrics().lineSpacing();
    // Keeps the field between three and five text lines high, with 12 pixels on top: a line
    // spacing of 16 gives 60 to 92 pixels. Longer comments scroll.
    comment->setMinimumHeight(line * 3 + 12);
    comment->setMaximumHeight(line * 5 + 12);
    dialog->content()->addWidget(comment);
    const auto answer = std::make_shared<QString>();
    dialog->addRejectButton(QStringLiteral("Cancel"));
    auto *mark =
        dialog->addButton(PellorinButton::Kind::primary, QStringLiteral("Mark not required"), QStringLiteral("cancel"));
    mark->setObjectName(QStringLiteral("markNotRequired"));
    QObject::connect(mark, &QPushButton::clicked, dialog, [dialog, comment, answer] {
        const QString text = comment->toPlainText().trimmed();
        // Tested after trimming, so a comment of spaces or blank lines counts as empty.
        if (text.isEmpty()) {
            showTransientMessage(dialog, QStringLiteral("Enter a QS comment first."));
            return;
        }
        *answer = text;
        dialog->accept();
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    comment->setFocus();
    DialogResult finished(dialog);
    const int result = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    if (result != QDialog::Accepted) {
        co_return std::nullopt;
    }
    co_return *answer;
}

// Not a coroutine itself: it hands on the task from askToConfirm, and the question is moved in
// because the local one ends with this function.
QCoro::Task<bool> confirmReloadLatestStatement(QWidget *parent) {
    ConfirmQuestion question;
    question.title = QStringLiteral("Reload the latest version?");
    question.message =
        QStringLiteral("Your unsaved edits on this computer will be replaced by the latest saved Financial Statement.");
    question.confirmLabel = QStringLiteral("Reload");
    question.dialogName = QStringLiteral("confirmReloadStatement");
    question.confirmName = QStringLiteral("confirmReload");
    return askToConfirm(parent, std::move(question));
}

QCoro::Task<bool> confirmNewClientReviewLink(QWidget *parent) {
    ConfirmQuestion question;
    question.title = QStringLiteral("Make a new review link?");
    question.message = QStringLiteral("The link you shared before will stop working at once. Send the client the new "
                                      "link to keep their review open.");
    question.confirmLabel = QStringLiteral("Make new link");
    // Names the cancel button after its effect, since cancelling leaves the shared link working;
    // the reload question sets no such label.
    question.cancelLabel = QStringLiteral("Keep current link");
    question.dialogName = QStringLiteral("confirmNewReviewLink");
    question.confirmName = QStringLiteral("confirmNewReviewLinkAccept");
    return askToConfirm(parent, std::move(question));
}

} // namespace pellorin::commercial
