#pragma once

#include "features/permissions/domain/team_rules.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDialog>
#include <QMap>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellorin::permissions::detail {

// "Edit team member": company role, name, login e-mail, phone, project functions, job title and
// the user-management switch of one member. Every change of its values redraws its controls.
class MemberEditorDialog : public DialogFrame {
    Q_OBJECT

public:
    MemberEditorDialog(const WorkspaceMember &member, const std::optional<WorkspaceMember> &viewer,
                       QWidget *parent = nullptr);

    const MemberEditorValues &values() const { return m_values; }
    MemberEditResult editResult() const { return m_values.result(); }

    QComboBox *roleBox() const { return m_role; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *jobTitleField() const { return m_jobTitle; }
    QPushButton *functionChip(TeamSpecialism specialism) const { return m_chips.value(specialism); }
    QCheckBox *manageUsersSwitch() const { return m_manageUsers; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void redraw();

    MemberEditorValues m_values;
    QComboBox *m_role;
    QLineEdit *m_name;
    QLineEdit *m_email;
    QLineEdit *m_phone;
    QLineEdit *m_jobTitle;
    QMap<TeamSpecialism, QPushButton *> m_chips;
    QCheckBox *m_manageUsers;
    QPushButton *m_save;
    QPushButton *m_cancel;
};

// Opens the editor over `parent`; the edited values when the user saves, none otherwise.
QCoro::Task<std::optional<MemberEditResult>> showMemberEditor(QWidget *parent, WorkspaceMember member,
                                                              std::optional<WorkspaceMember> viewer);

} // namespace pellorin::permissions::detail
