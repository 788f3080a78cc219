#include "features/settings/presentation/account_deletion_dialog.h"

#include "shared/kit/dialog_result.h"
#include "shared/kit/text_labels.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellorin {

namespace detail {

QString deletionReceivedText(const QString &supportEmail) {
    return QStringLiteral("Pellorin will verify the request and normally complete it within 30 days. You may continue "
                          "to use the account until deletion is completed. Contact ") +
           supportEmail + QStringLiteral(" if you need to withdraw the request.");
}

} // namespace detail

QCoro::Task<std::optional<AccountDeletionChoice>> showAccountDeletionDialog(QWidget *parent, bool mayDeleteWorkspace) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("accountDeletionDialog"));
    dialog->setWindowTitle(QStringLiteral("Request account deletion?"));
    dialog->setMinimumWidth(460);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = headingLabel(QStringLiteral("Request account deletion?"));
    layout->addWidget(title);
    layout->addWidget(wrappedLabel(QStringLiteral(
        "Pellorin will verify the request and delete your personal account and associated personal data unless "
        "limited records must be retained by law.")));

    QCheckBox *workspace = nullptr;
    if (mayDeleteWorkspace) {
        workspace = new QCheckBox(QStringLiteral("Also request deletion of the company workspace"));
        workspace->setObjectName(QStringLiteral("deleteWorkspaceBox"));
        layout->addWidget(workspace);
        auto *line = wrappedLabel(
            QStringLiteral("Choose this only if you are authorised to close the company workspace for every user."));
        line->setContentsMargins(24, 0, 0, 0);
        layout->addWidget(line);
    }

    auto *noteLabel = new QLabel(QStringLiteral("Optional note"));
    auto *note = new QPlainTextEdit;
    note->setObjectName(QStringLiteral("deletionNote"));
    note->setPlaceholderText(QStringLiteral("Anything Pellorin should know when verifying the request"));
    // Two lines high at first, growing to four.
    const int lineHeight = QFontMetrics(note->font()).lineSpacing();
    note->setMinimumHeight(lineHeight * 2 + 12);
    note->setMaximumHeight(lineHeight * 4 + 12);
    layout->addWidget(noteLabel);
    layout->addWidget(note);

    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Keep account"), QDialogButtonBox::RejectRole);
    auto *submit = buttons->addButton(QStringLiteral("Submit deletion request"), QDialogButtonBox::AcceptRole);
    submit->setObjectName(QStringLiteral("submitDeletion"));
    submit->setStyleSheet(QStringLiteral("QPushButton { background: #8B1A1A; color: white; padding: 6px 14px; "
                                         "border-radius: 6px; }"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (!dialog) {
        co_return std::nullopt;
    }
    std::optional<AccountDeletionChoice> choice;
    if (result == QDialog::Accepted) {
        choice = AccountDeletionChoice{workspace && workspace->isChecked(), note->toPlainText()};
    }
    dialog->deleteLater();
    co_return choice;
}

QCoro::Task<> showAccountDeletionReceivedDialog(QWidget *parent, bool alreadyPending, QString supportEmail) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("accountDeletionReceivedDialog"));
    const QString heading = alreadyPending ? QStringLiteral("Request already received") : QStringLiteral("Request received");
    dialog->setWindowTitle(heading);
    dialog->setMinimumWidth(420);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = headingLabel(heading);
    title->setObjectName(QStringLiteral("dialogTitle"));
    layout->addWidget(title);
    auto *text = wrappedLabel(detail::deletionReceivedText(supportEmail));
    text->setObjectName(QStringLiteral("dialogText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    layout->addWidget(buttons);

    DialogResult finished(dialog);
    dialog->open();
    co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
}

} // namespace pellorin
