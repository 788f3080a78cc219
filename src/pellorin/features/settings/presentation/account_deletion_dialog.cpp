/*
 * Shows the dialogs around an account deletion request, as coroutines that resume once the user
 * closes them. The first collects the choice and an optional note and only returns them;
 * submitting is left to the caller. The second confirms receipt. Both hold their dialog in a
 * QPointer, since it can be destroyed while the coroutine waits.
 */
#include "features/settings/presentation/account_deletion_dialog.h"

#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"

#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPointer>
#include <QVBoxLayout>
#include "core/theme/metrics.h"

namespace pellorin::settings {

namespace detail {

QString deletionReceivedText(const QString &supportEmail) {
    return QStringLiteral("Pellorin will verify the request and normally complete it within 30 days. You may continue "
                          "to use the account until deletion is completed. Contact ") +
           supportEmail + QStringLiteral(" if you need to withdraw the request.");
}

} // namespace detail

QCoro::Task<std::optional<AccountDeletionChoice>> showAccountDeletionDialog(QWidget *parent, bool mayDeleteWorkspace) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Request account deletion?"), 500);
    dialog->setObjectName(QStringLiteral("accountDeletionDialog"));
    QVBoxLayout *layout = dialog->content();
    layout->addWidget(wrappedLabel(QStringLiteral(
        "Pellorin will verify the request and delete your personal account and associated personal data unless "
        "limited records must be retained by law.")));

    // Stays null when the option is not offered, which the answer below reads as "not requested".
    QCheckBox *workspace = nullptr;
    if (mayDeleteWorkspace) {
        workspace = new QCheckBox(QStringLiteral("Also request deletion of the company workspace"));
        workspace->setObjectName(QStringLiteral("deleteWorkspaceBox"));
        layout->addWidget(workspace);
        auto *line = roleLabel(
            QStringLiteral("Choose this only if you are authorised to close the company workspace for every user."),
            QStringLiteral("note"));
        line->setContentsMargins(space::sections, space::none, space::none, space::none);
        layout->addWidget(line);
    }

    auto *noteLabel = roleLabel(QStringLiteral("Optional note"), QStringLiteral("caption"), false);
    auto *note = new QPlainTextEdit;
    note->setObjectName(QStringLiteral("deletionNote"));
    note->setPlaceholderText(QStringLiteral("Anything Pellorin should know when verifying the request"));
    noteLabel->setBuddy(note);
    // Two lines high at first, growing with what is typed to four; the field's frame comes on top.
    const int lineHeight = QFontMetrics(note->font()).lineSpacing();
    constexpr int kFieldFrame = 28; // padding and border of a text field
    // With a line spacing of 16 pixels the field starts at 2 * 16 + 28 = 60 and grows to at most 4
    // * 16 + 28 = 92.
    note->setFixedHeight(2 * lineHeight + kFieldFrame);
    // The dialog is the connection's context, so the slot ends with it and the captured frame
    // pointer cannot outlive it.
    QObject::connect(note, &QPlainTextEdit::textChanged, dialog, [note, lineHeight, frame = dialog.data()] {
        // A plain text edit's document reports its height in lines, not pixels, and wrapped lines
        // count too. Beyond four lines the field scrolls.
        const int lines = qBound(2, int(note->document()->size().height()), 4);
        note->setFixedHeight(lines * lineHeight + kFieldFrame);
        frame->fitToContent();
    });
    layout->addWidget(noteLabel);
    layout->addWidget(note);

    dialog->addRejectButton(QStringLiteral("Keep account"));
    auto *submit = dialog->addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Submit deletion request"),
                                           QStringLiteral("delete"));
    submit->setObjectName(QStringLiteral("submitDeletion"));

    // Set up before the dialog opens, so that it is in place by the time the user can close it.
    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // If the dialog is gone, the checkbox and the note went with it, so this must come before
    // either is read. It counts as no choice.
    if (!dialog) {
        co_return std::nullopt;
    }
    std::optional<AccountDeletionChoice> choice;
    if (result == QDialog::Accepted) {
        // The note is passed on as typed, untrimmed and possibly empty.
        choice = AccountDeletionChoice{workspace && workspace->isChecked(), note->toPlainText()};
    }
    // Deleted through the event loop, because the dialog's own closing code may still be running
    // when the coroutine resumes.
    dialog->deleteLater();
    co_return choice;
}

// The address is taken by value, so the coroutine owns its copy. Nothing is returned: however the
// dialog closes, the caller simply continues.
QCoro::Task<> showAccountDeletionReceivedDialog(QWidget *parent, bool alreadyPending, QString supportEmail) {
    const QString heading =
        alreadyPending ? QStringLiteral("Request already received") : QStringLiteral("Request received");
    QPointer<DialogFrame> dialog = new DialogFrame(parent, heading, 460);
    dialog->setObjectName(QStringLiteral("accountDeletionReceivedDialog"));
    auto *text = wrappedLabel(detail::deletionReceivedText(supportEmail));
    text->setObjectName(QStringLiteral("dialogText"));
    // Lets the user select and copy the support address.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    dialog->content()->addWidget(text);
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Done"));

    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
}

} // namespace pellorin::settings
