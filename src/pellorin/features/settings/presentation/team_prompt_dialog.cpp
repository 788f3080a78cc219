#include "features/settings/presentation/team_prompt_dialog.h"

#include "shared/kit/dialog_result.h"
#include "shared/kit/text_labels.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellorin {

QCoro::Task<bool> showTeamPromptDialog(QWidget *parent) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("teamPromptDialog"));
    dialog->setWindowTitle(QStringLiteral("Add your team?"));
    dialog->setMinimumWidth(420);
    auto *layout = new QVBoxLayout(dialog);
    auto *title = headingLabel(QStringLiteral("Add your team?"));
    layout->addWidget(title);
    auto *text = new QLabel(QStringLiteral(
        "If you need additional admins, managers or users, set them up in Team Access now. They will then go "
        "straight to the dashboard when they sign in."));
    text->setWordWrap(true);
    layout->addWidget(text);
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Skip for now"), QDialogButtonBox::RejectRole);
    auto *open = buttons->addButton(QStringLiteral("Open Team Access"), QDialogButtonBox::AcceptRole);
    open->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);

    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

} // namespace pellorin
