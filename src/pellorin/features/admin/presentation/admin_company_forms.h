#pragma once

#include "features/admin/domain/admin_dashboard_summary.h"
#include "features/admin/domain/subscriber_company.h"

#include "shared/kit/dialog_frame.h"
#include "state/container.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace pellorin {
class PellorinButton;
} // namespace pellorin

namespace pellorin::admin {

class AdminDashboardRepository;
class AdminTextField;

// The control column's "Manual company setup" panel: its button opens the set-up form in a dialog
// and, once a company was made, says so.
class AdminManualSetupLauncher : public QWidget {
    Q_OBJECT

public:
    explicit AdminManualSetupLauncher(QWidget *parent = nullptr);
    PellorinButton *openButton() const { return m_open; }
    // Opens the form and waits for it to close.
    QCoro::Task<> openSetup();

private:
    PellorinButton *m_open;
};

// The form that makes a customer company by hand with its first administrator's contact. No
// e-mail is sent. Accepts its dialog once the company exists; on a failure it stays as typed.
class AdminCompanySetupDialog : public DialogFrame {
    Q_OBJECT

public:
    AdminCompanySetupDialog(std::shared_ptr<AdminDashboardRepository> repository, state::ProviderContainer *container,
                            QWidget *parent);
    bool creating() const { return m_creating; }
    PellorinButton *createButton() const { return m_create; }
    AdminTextField *companyName() const { return m_companyName; }
    AdminTextField *adminName() const { return m_adminName; }
    AdminTextField *adminEmail() const { return m_adminEmail; }
    AdminTextField *adminTitle() const { return m_adminTitle; }
    AdminTextField *adminPhone() const { return m_adminPhone; }
    AdminTextField *notes() const { return m_notes; }
    // Creates the company from the entries (what "Create company" runs).
    QCoro::Task<> createCompany();

private:
    void setCreating(bool creating);

    std::shared_ptr<AdminDashboardRepository> m_repository;
    QPointer<state::ProviderContainer> m_container;
    AdminTextField *m_companyName;
    AdminTextField *m_adminName;
    AdminTextField *m_adminEmail;
    AdminTextField *m_adminTitle;
    AdminTextField *m_adminPhone;
    AdminTextField *m_notes;
    PellorinButton *m_create;
    bool m_creating = false;
};

// Corrects a customer company: its name, first administrator and billing contact. Accepted once
// saved; "Cancel" rejects it. A save carries on when the dialog is closed by other means.
class AdminEditSubscriberDialog : public DialogFrame {
    Q_OBJECT

public:
    AdminEditSubscriberDialog(AdminSubscriberRow row, std::shared_ptr<AdminDashboardRepository> repository,
                              QWidget *parent);
    bool saving() const { return m_saving; }
    PellorinButton *saveButton() const { return m_save; }
    PellorinButton *cancelButton() const { return m_cancel; }
    // The entries as they stand.
    SubscriberCompanyEdit entries() const;
    AdminTextField *field(const QString &label) const;
    // Saves the entries (what "Save" runs).
    QCoro::Task<> save();

private:
    void setSaving(bool saving);

    AdminSubscriberRow m_row;
    std::shared_ptr<AdminDashboardRepository> m_repository;
    QList<AdminTextField *> m_fields;
    PellorinButton *m_save;
    PellorinButton *m_cancel;
    bool m_saving = false;
};

// Opens the set-up form over `parent`'s window: true once a company was made, none otherwise.
QCoro::Task<std::optional<bool>> showManualCompanySetupDialog(QWidget *parent);
// Opens the company editor for the row: true once saved, none otherwise.
QCoro::Task<std::optional<bool>> showEditSubscriberDialog(QWidget *parent, AdminSubscriberRow row);

} // namespace pellorin::admin
