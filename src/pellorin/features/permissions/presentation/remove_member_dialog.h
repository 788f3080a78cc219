#pragma once

#include "core/session/access_records.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDialog>

class QPushButton;

namespace pellorin::permissions::detail {

// "Remove team member?": names the member and says that their project access goes with them.
class RemoveMemberDialog : public DialogFrame {
    Q_OBJECT

public:
    explicit RemoveMemberDialog(const WorkspaceMember &member, QWidget *parent = nullptr);
    QString text() const { return m_text; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    QString m_text;
    QPushButton *m_remove;
    QPushButton *m_cancel;
};

// True only when the user presses "Remove".
QCoro::Task<bool> confirmRemoveMember(QWidget *parent, WorkspaceMember member);

} // namespace pellorin::permissions::detail
