/*
 * Asks for confirmation before a member is removed and reports the answer as a bool; the removal
 * itself is left to the caller.
 */
#include "features/permissions/presentation/remove_member_dialog.h"

#include "features/permissions/presentation/team_panel_kit.h"
#include "shared/kit/text_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace pellorin::permissions::detail {

RemoveMemberDialog::RemoveMemberDialog(const WorkspaceMember &member, QWidget *parent)
    : DialogFrame(parent, QStringLiteral("Remove team member?"), 440),
      m_text(member.displayName() + QStringLiteral(" will be removed from this company workspace and their active "
                                                   "project access will be revoked.")) {
    setObjectName(QStringLiteral("removeMemberDialog"));
    content()->addWidget(wrappedLabel(m_text));
    m_cancel = addRejectButton(QStringLiteral("Cancel"));
    m_remove = addAcceptButton(PellorinButton::Kind::destructive, QStringLiteral("Remove"), QStringLiteral("delete"));
}

// The member is taken by value so that it stays valid while the coroutine is suspended.
QCoro::Task<bool> confirmRemoveMember(QWidget *parent, WorkspaceMember member) {
    auto *dialog = new RemoveMemberDialog(member, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // After this wait the dialog may already be deleted because of WA_DeleteOnClose, so the answer
    // is read from the outcome and the pointer is not used again.
    const int outcome = co_await dialogOutcome(dialog);
    co_return outcome == QDialog::Accepted;
}

} // namespace pellorin::permissions::detail
