#pragma once

#include "features/permissions/domain/team_rules.h"
#include "shared/kit/buttons.h"

#include <QMap>
#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pellorin {
class PellorinSpinner;
} // namespace pellorin

namespace pellorin::permissions { }

namespace pellorin::permissions::detail {

// The invitation form: who the person is, their company role and their project functions. The
// form's contents stay here between redraws of the page; the page sends them.
class InvitePanel : public QWidget {
    Q_OBJECT

public:
    explicit InvitePanel(QWidget *parent = nullptr);

    InviteForm form() const;
    // Empties the four fields and the ticked functions; the chosen company role stays.
    void clearForm();
    // "Admin" can be chosen only by a company administrator.
    void setViewerIsAdmin(bool admin);
    void setSending(bool sending);
    bool sending() const { return m_sending; }

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *jobTitleField() const { return m_jobTitle; }
    QComboBox *roleBox() const { return m_role; }
    QCheckBox *functionBox(TeamSpecialism specialism) const { return m_functions.value(specialism); }
    QPushButton *saveButton() const { return m_save; }
    bool sectionsSideBySide() const { return m_sideBySide; }
    int controlColumns() const { return m_controlColumns; }
    int functionColumns() const { return m_functionColumns; }

Q_SIGNALS:
    void saveRequested();
    // Any change of the form's contents.
    void draftChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *fieldBlock(const QString &title, QWidget *field);
    void arrange();
    void placeControls(int columns);
    void placeFunctions(int columns);

    QLineEdit *m_name;
    QLineEdit *m_email;
    QLineEdit *m_phone;
    QLineEdit *m_jobTitle;
    QComboBox *m_role;
    QMap<TeamSpecialism, QCheckBox *> m_functions;
    PellorinButton *m_save;
    PellorinSpinner *m_spinner;
    QList<QWidget *> m_controlBlocks;
    QBoxLayout *m_sections = nullptr;
    QWidget *m_personSection = nullptr;
    QWidget *m_functionSection = nullptr;
    QGridLayout *m_controlGrid = nullptr;
    QGridLayout *m_functionGrid = nullptr;
    bool m_sending = false;
    bool m_sideBySide = false;
    int m_controlColumns = 0;
    int m_functionColumns = 0;
};

} // namespace pellorin::permissions::detail
