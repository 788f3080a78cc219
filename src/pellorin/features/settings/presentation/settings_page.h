#pragma once

#include "features/settings/domain/settings_rules.h"
#include "core/session/workspace.h"
#include "features/settings/presentation/account_deletion_dialog.h"
#include "state/container.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;

namespace pellorin {
struct ProgrammeTitleDefaults;
} // namespace pellorin

namespace pellorin::settings {

class AccountLegalPanel;
class AdminManagedPanel;
class CompanyBrandingPanel;
class ProcurementSettings;
class ReportDefaultsPanel;

// The company's settings at "/settings": the project workflow preference, account and legal
// matters, and the branding and report defaults every issued programme and report uses. Branding
// and defaults belong to the workspace; only a company administrator may change them.
class SettingsPage : public QWidget {
    Q_OBJECT

public:
    // What the page opens and asks outside itself; tests put stand-ins in their place.
    struct Services {
        std::function<QCoro::Task<std::optional<QByteArray>>(QWidget *context)> pickLogo;
        std::function<QCoro::Task<std::optional<AccountDeletionChoice>>(QWidget *, bool)> confirmDeletion;
        std::function<QCoro::Task<>(QWidget *, bool, QString)> deletionReceived;
        std::function<QCoro::Task<bool>(QWidget *)> teamPrompt;
        std::function<QCoro::Task<bool>(QString)> openUrl;
        QString websiteAddress; // the product web site: privacy notice and terms live under it
        QString supportEmail;

        static Services standard();
    };

    explicit SettingsPage(QWidget *parent = nullptr);
    explicit SettingsPage(Services services, QWidget *parent = nullptr);

    // Page operations, run by the buttons.
    QCoro::Task<> save();
    QCoro::Task<> pickLogo();
    QCoro::Task<> requestAccountDeletion(bool mayDeleteWorkspace);

    // The form's state, for the screen's own tests.
    bool isChanged() const { return m_marker.changed; }
    bool isFilled() const { return m_marker.filled; }
    bool isSubmitting() const { return m_submitting; }
    // From "Save settings" until the save has shown its outcome (and moved on, when it does).
    bool isSaving() const { return m_saving; }
    bool viewerIsAdmin() const { return m_isAdmin; }
    std::optional<QByteArray> logo() const { return m_logo; }
    CompanyBrandingPanel *brandingPanel() const { return m_branding; }
    ReportDefaultsPanel *defaultsPanel() const { return m_defaults; }
    AccountLegalPanel *accountPanel() const { return m_account; }
    AdminManagedPanel *brandingGate() const { return m_brandingGate; }
    AdminManagedPanel *defaultsGate() const { return m_defaultsGate; }
    ProcurementSettings *procurementPanel() const { return m_procurement; }
    QPushButton *saveButton() const { return m_save; }
    QWidget *setupNotice() const { return m_setupNotice; }

    // Messages of the save outcomes.
    static QString savedMessage();
    static QString adminOnlyMessage();
    static QString companyCopyFailedMessage(const QString &failure);

private:
    void follow(state::ProviderContainer &container);
    void defaultsArrived(const ProgrammeTitleDefaults &defaults);
    void fill(const ProgrammeTitleDefaults &defaults);
    ProgrammeTitleDefaults formDefaults(const ProgrammeTitleDefaults &current) const;
    void markChanged();
    void setLogo(std::optional<QByteArray> logo);
    void setAdmin(bool admin);
    void workspaceArrived(std::optional<Workspace> workspace);
    bool setupDue() const; // an administrator whose workspace's set-up has not been done here
    QString signedUpCompanyName() const;
    void updateSetupNotice();
    // Asks the defaults storage whether anything was ever stored for the workspace.
    QCoro::Task<> lookForStoredDefaults(QString workspaceId);
    void setSubmitting(bool submitting);
    void openLegalPage(const QString &path);
    QCoro::Task<> runSave();
    QCoro::Task<bool> offerTeamAccess();

    Services m_services;
    bool m_isAdmin = false;
    bool m_submitting = false;
    bool m_saving = false;
    FillMarker m_marker;
    quint64 m_defaultsNumber = 0; // every value the defaults provider hands out gets the next number
    std::optional<QByteArray> m_logo;
    std::optional<Workspace> m_workspace;
    bool m_nothingStored = false; // the storage was asked and holds no defaults for the workspace
    QString m_storeLookedAt;      // the workspace whose storage was (or is being) asked

    ProcurementSettings *m_procurement = nullptr;
    AccountLegalPanel *m_account = nullptr;
    CompanyBrandingPanel *m_branding = nullptr;
    ReportDefaultsPanel *m_defaults = nullptr;
    AdminManagedPanel *m_brandingGate = nullptr;
    AdminManagedPanel *m_defaultsGate = nullptr;
    QPushButton *m_save = nullptr;
    QWidget *m_setupNotice = nullptr;
};

} // namespace pellorin::settings
