#pragma once

#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QLineEdit;
class QToolButton;

namespace pellorin::action_log {

// "Update owner and due date" for one row of the action log. A lead row picks its owner among the
// workspace's members; any other row types a name. `save` receives the edits ("owner", for a lead
// "owner_member_id", and "due_date" as "yyyy-MM-dd" or null) and answers whether they were stored;
// the dialog closes on yes and stays open otherwise (the caller has said why).
class ActionAssignmentDialog : public DialogFrame {
    Q_OBJECT

public:
    using Save = std::function<QCoro::Task<bool>(QJsonObject)>;

    // `members` (id, display name) only for a lead row.
    ActionAssignmentDialog(QWidget *parent, QString title, QString owner, std::optional<QDate> dueDate,
                           std::optional<QList<QPair<QString, QString>>> members, Save save);

    QCoro::Task<> submit();
    void setDueDate(std::optional<QDate> date);

    QComboBox *memberBox() const { return m_members; }
    QLineEdit *ownerField() const { return m_owner; }
    QPushButton *dueButton() const { return m_due; }
    PellorinButton *saveButton() const { return m_save; }
    bool isSaving() const { return m_saving; }

    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate, QDate, QDate)> pickDate;

private:
    void refresh();
    QCoro::Task<> chooseDueDate();

    Save m_onSave;
    bool m_lead = false;
    QString m_ownerText;
    std::optional<QString> m_memberId;
    std::optional<QDate> m_dueDate;
    bool m_saving = false;

    QComboBox *m_members = nullptr;
    QLineEdit *m_owner = nullptr;
    QPushButton *m_due = nullptr;
    PellorinButton *m_clearDue = nullptr;
    PellorinButton *m_cancel = nullptr;
    PellorinButton *m_save = nullptr;
};

// "Delete action?" with the row's title and what deleting a lead follow-up or another row does.
// Answers true only for "Delete action".
QCoro::Task<bool> confirmDeleteAction(QWidget *parent, QString title, bool leadRow);

} // namespace pellorin::action_log
