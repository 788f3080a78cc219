#pragma once

#include "features/action_log/domain/action_log_edits.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace pellorin::action_log {

// "Add project action": one new action for a chosen project or lead. The dialog checks the two
// required inputs and hands the rest to `save`, which decides where the action is stored; a failing
// save keeps the dialog open with every input.
class ProjectActionDialog : public DialogFrame {
    Q_OBJECT

public:
    using Save = std::function<QCoro::Task<>(NewLogAction)>;

    static inline const QString missingInput = QStringLiteral("Choose a project and enter an action.");
    static inline const QString saveFailed =
        QStringLiteral("Could not add this action. Check your project access and connection, then retry.");

    ProjectActionDialog(QWidget *parent, QList<DesignActionGroup> groups, Save save);

    // The group chosen by position in the list given; -1 for none.
    void chooseGroup(int index);
    void chooseArea(const QString &area);
    QCoro::Task<> submit();

    QComboBox *groupBox() const { return m_groupBox; }
    QComboBox *areaBox() const { return m_areaBox; }
    QComboBox *sectionBox() const { return m_sectionBox; }
    QLineEdit *actionField() const { return m_action; }
    QLineEdit *assigneeField() const { return m_assignee; }
    QPlainTextEdit *updateField() const { return m_update; }
    QPushButton *dueButton() const { return m_due; }
    QLabel *leadNote() const { return m_leadNote; }
    QLabel *errorLabel() const { return m_error; }
    PellorinButton *addActionButton() const { return m_add; }
    QString area() const { return m_area; }
    bool isSaving() const { return m_saving; }
    void setDueDate(std::optional<QDate> date);

    // Asks for a due date (initial, first, last); the app's date picker unless a test sets another.
    std::function<QCoro::Task<std::optional<QDate>>(QWidget *, QDate, QDate, QDate)> pickDate;

private:
    void refresh();
    QCoro::Task<> chooseDueDate();

    QList<DesignActionGroup> m_groups;
    Save m_save;
    std::optional<int> m_group;
    QString m_area = QStringLiteral("Operations");
    DesignRecordKind m_section = DesignRecordKind::meeting;
    std::optional<QDate> m_dueDate;
    bool m_saving = false;

    QComboBox *m_groupBox = nullptr;
    QLabel *m_leadNote = nullptr;
    QWidget *m_areaRow = nullptr;
    QComboBox *m_areaBox = nullptr;
    QWidget *m_sectionRow = nullptr;
    QComboBox *m_sectionBox = nullptr;
    QLineEdit *m_action = nullptr;
    QWidget *m_assigneeRow = nullptr;
    QLineEdit *m_assignee = nullptr;
    QPushButton *m_due = nullptr;
    QToolButton *m_clearDue = nullptr;
    QPlainTextEdit *m_update = nullptr;
    QLabel *m_updateCounter = nullptr;
    QLabel *m_error = nullptr;
    PellorinButton *m_cancel = nullptr;
    PellorinButton *m_add = nullptr;
};

} // namespace pellorin::action_log
