/*
 * Asks an administrator whether to open Team Access and suspends the calling coroutine until the
 * dialog finishes. The dialog is opened without blocking, and its result code is turned into a
 * plain yes or no.
 */
#include "features/settings/presentation/team_prompt_dialog.h"

#include "shared/kit/dialog_frame.h"
#include "core/platform/dialog_result.h"
#include "shared/kit/text_labels.h"

#include <QPointer>
#include <QVBoxLayout>

namespace pellorin::settings {

QCoro::Task<bool> showTeamPromptDialog(QWidget *parent) {
    QPointer<DialogFrame> dialog = new DialogFrame(parent, QStringLiteral("Add your team?"), 460);
    dialog->setObjectName(QStringLiteral("teamPromptDialog"));
    dialog->content()->addWidget(wrappedLabel(QStringLiteral(
        "If you need additional admins, managers or users, set them up in Team Access now. They will then go "
        "straight to the dashboard when they sign in.")));
    // Skipping is the quiet way out; opening Team Access is the page's suggestion.
    dialog->addRejectButton(QStringLiteral("Skip for now"));
    dialog->addAcceptButton(PellorinButton::Kind::primary, QStringLiteral("Open Team Access"), QStringLiteral("group"));

    DialogResult finished(dialog);
    dialog->open();
    const int result = co_await finished;
    // The parent may have been destroyed during the wait and taken the dialog with it; the
    // QPointer is null then and there is nothing left to delete.
    if (dialog) {
        dialog->deleteLater();
    }
    co_return result == QDialog::Accepted;
}

} // namespace pellorin::settings
