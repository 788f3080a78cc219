#pragma once

#include "features/master_programme/domain/master_programme_authorisations.h"
#include "shared/kit/dialog_frame.h"

#include <QCoroTask>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pellorin::master_programme {

// The purchase-order dialogs of the master programme. Each answers one value, or none when closed
// without a choice; nothing is written here.

// "Enter LOI value" / "Enter PO value": the job number and the net value authorised. What cannot be
// saved keeps it open with the field errors under their fields.
class AuthorisationValueDialog : public DialogFrame {
    Q_OBJECT

public:
    AuthorisationValueDialog(Project project, AuthorisationKind kind, QWidget *parent);

    QLineEdit *jobNumberField() const { return m_jobNumber; }
    QLineEdit *valueField() const { return m_value; }
    QPushButton *saveButton() const { return m_save; }
    // The text under each field; empty when it has no error.
    QString jobNumberError() const;
    QString valueError() const;
    std::optional<AuthorisationAnswer> answer() const { return m_answer; }

private:
    void save();

    QLineEdit *m_jobNumber = nullptr;
    QLineEdit *m_value = nullptr;
    QLabel *m_jobNumberError = nullptr;
    QLabel *m_valueError = nullptr;
    QPushButton *m_save = nullptr;
    std::optional<AuthorisationAnswer> m_answer;
};

// "Update PO status": the three states, the current one marked, and the removal of each recorded
// authorisation.
QCoro::Task<std::optional<PurchaseOrderStatusAction>> choosePurchaseOrderAction(QWidget *context, Project project);
QCoro::Task<std::optional<AuthorisationAnswer>> requestAuthorisationValue(QWidget *context, Project project,
                                                                          AuthorisationKind kind);

} // namespace pellorin::master_programme
