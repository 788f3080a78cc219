/*
 * Ties the settings panels to the stored data and runs the longer actions: saving, picking a logo,
 * requesting account deletion and opening legal pages. Three listeners feed the page with the
 * viewer's membership, the report defaults and the active workspace. Defaults fill the form as
 * long as the marker allows it; user edits set the marker, and a save clears it. The actions are
 * coroutines, so after a wait they check that the page still exists before using it. A full save
 * goes on to the team prompt and then leaves the page.
 */
#include "features/settings/presentation/settings_page.h"
#include <QCoreApplication>
#include "async/detach.h"

#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "core/session/active_workspace.h"
#include "core/session/current_member.h"
#include "core/session/workspace_setup.h"
#include "model/members/data/account_providers.h"
#include "model/members/domain/account_settings.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/programme_print/data/logo_file_picker_native.h"
#include "features/settings/data/settings_logging.h"
#include "features/settings/domain/logo_encoding.h"
#include "features/settings/presentation/account_legal_panel.h"
#include "features/settings/presentation/admin_managed_panel.h"
#include "features/settings/presentation/company_branding_panel.h"
#include "features/settings/presentation/procurement_settings.h"
#include "features/settings/presentation/report_defaults_panel.h"
#include "features/settings/presentation/settings_panel_header.h"
#include "features/settings/presentation/team_prompt_dialog.h"
#include "features/settings/presentation/tooltip_delay.h"
#include "shared/kit/outside_address.h"
#include "shared/kit/provider_attachment.h"
#include "shared/kit/transient_message.h"
#include "shared/portal/desktop_portal_shell.h"
#include "state/provider_scope.h"

#include <QCheckBox>
#include <QCoroFuture>
#include <QFuture>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include "core/theme/metrics.h"

namespace pellorin::settings {

// Gathers what the page needs from outside as replaceable functions and texts. The second
// constructor takes any such set, so the page can run with other dialogs or another way of opening
// links.
SettingsPage::Services SettingsPage::Services::standard() {
    const AccountSettings settings = AccountSettings::built();
    Services services;
    services.pickLogo = [](QWidget *context) {
        return programme_print::pickLogoBytes(portOf(context, programme_print::logoFileDialogPort));
    };
    services.confirmDeletion = showAccountDeletionDialog;
    services.deletionReceived = showAccountDeletionReceivedDialog;
    services.teamPrompt = showTeamPromptDialog;
    services.openUrl = openExternalUrl;
    services.websiteAddress = settings.websiteAddress;
    services.supportEmail = settings.supportEmail;
    return services;
}

QString SettingsPage::savedMessage() { return QStringLiteral("Settings saved."); }

QString SettingsPage::adminOnlyMessage() {
    return QStringLiteral("Only a company administrator can change company branding and report defaults.");
}

// Turns the reason into a sentence that fits between two fixed ones. " timed out " becomes "timed
// out.", a text that already ends in a full stop stays as it is, and a blank one gets the default
// wording.
QString SettingsPage::companyCopyFailedMessage(const QString &failure) {
    QString reason = failure.trimmed();
    if (reason.isEmpty()) {
        reason = QStringLiteral("the backend did not answer.");
    } else if (!reason.endsWith(QLatin1Char('.'))) {
        reason += QLatin1Char('.');
    }
    return QStringLiteral("Settings were kept on this computer, but the company copy could not be saved: ") + reason +
           QStringLiteral(" They will be sent again when you next save.");
}

SettingsPage::SettingsPage(QWidget *parent) : SettingsPage(Services::standard(), parent) { }

SettingsPage::SettingsPage(Services services, QWidget *parent) : QWidget(parent), m_services(std::move(services)) {
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(insets::flush);
    column->setSpacing(space::groups);

    // A new company's first administrator is told what this page is for and what comes next.
    m_setupNotice = settingsPanel(QStringLiteral("tune"), workspacesetup::title(), workspacesetup::text(), nullptr);
    m_setupNotice->setObjectName(QStringLiteral("workspaceSetupNotice"));
    // Hidden until updateSetupNotice finds that an administrator and a workspace are known and the
    // set-up is still due.
    m_setupNotice->hide();
    column->addWidget(m_setupNotice);

    m_procurement = new ProcurementSettings;
    column->addWidget(m_procurement);

    m_account = new AccountLegalPanel;
    connect(m_account, &AccountLegalPanel::privacyRequested, this,
            [this] { openLegalPage(QStringLiteral("/privacy/")); });
    connect(m_account, &AccountLegalPanel::termsRequested, this, [this] { openLegalPage(QStringLiteral("/terms/")); });
    // m_isAdmin is read at the click and passed by value, so the request works with the role the
    // user had when it began.
    connect(m_account, &AccountLegalPanel::deletionRequested, this,
            [this] { async::detach(requestAccountDeletion(m_isAdmin), QCoreApplication::instance(), lcSettings); });
    column->addWidget(m_account);

    m_branding = new CompanyBrandingPanel;
    connect(m_branding, &CompanyBrandingPanel::edited, this, &SettingsPage::markChanged);
    connect(m_branding, &CompanyBrandingPanel::chooseLogoRequested, this,
            [this] { async::detach(pickLogo(), QCoreApplication::instance(), lcSettings); });
    // Removing the logo changes the form only; the stored logo goes with the next save.
    connect(m_branding, &CompanyBrandingPanel::removeLogoRequested, this, [this] {
        setLogo(std::nullopt);
        markChanged();
    });
    m_brandingGate = new AdminManagedPanel(m_branding);
    column->addWidget(m_brandingGate);

    m_defaults = new ReportDefaultsPanel;
    connect(m_defaults, &ReportDefaultsPanel::edited, this, &SettingsPage::markChanged);
    m_defaultsGate = new AdminManagedPanel(m_defaults);
    column->addWidget(m_defaultsGate);

    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    m_save = new QPushButton(QStringLiteral("Save settings"));
    m_save->setObjectName(QStringLiteral("saveSettings"));
    m_save->setToolTip(QStringLiteral("Save company branding and programme defaults, then return to the dashboard."));
    m_save->setCursor(Qt::PointingHandCursor);
    setToolTipDelay(m_save, settingsToolTipDelayMs);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this,
            [this] { async::detach(save(), QCoreApplication::instance(), lcSettings); });
    saveRow->addWidget(m_save);
    column->addLayout(saveRow);
    column->addStretch();

    DesktopPortalShell::Options options;
    options.title = QStringLiteral("Settings");
    options.subtitle = QStringLiteral("Company branding and report defaults.");
    options.currentRoute = QStringLiteral("/settings");
    options.showProjectSidebar = false;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(insets::flush);
    layout->addWidget(new DesktopPortalShell(options, body));
    // Comes last, because the handlers installed by follow use the gates, the fields and the
    // notice built above.
    attachToProviderScope(this, [this](state::ProviderContainer &container) { follow(container); });
}

// The three sources can report in any order. The name a company signed up with depends on all of
// them, which is why both fill and updateSetupNotice try to put it in.
void SettingsPage::follow(state::ProviderContainer &container) {
    container.listen(
        currentWorkspaceMemberProvider, this,
        [this](const state::AsyncValue<std::optional<WorkspaceMember>> &member) {
            // Locked while the viewer is loading or cannot be read.
            const auto *value = member.hasError() ? nullptr : member.valuePtr();
            setAdmin(value && value->has_value() && (*value)->isCompanyAdmin());
        },
        true);
    container.listen(
        programmeTitleDefaultsProvider, this,
        [this](const ProgrammeTitleDefaults &defaults) { defaultsArrived(defaults); }, true);
    container.listen(
        activeWorkspaceProvider, this,
        [this](const state::AsyncValue<std::optional<Workspace>> &workspace) {
            const auto *value = workspace.hasError() ? nullptr : workspace.valuePtr();
            workspaceArrived(value && value->has_value() ? std::optional<Workspace>(**value) : std::nullopt);
        },
        true);
}

void SettingsPage::setAdmin(bool admin) {
    m_isAdmin = admin;
    m_brandingGate->setEditable(admin);
    m_defaultsGate->setEditable(admin);
    updateSetupNotice();
}

void SettingsPage::workspaceArrived(std::optional<Workspace> workspace) {
    // A different or missing workspace makes the earlier look at the storage worthless. An update
    // of the same workspace keeps the answer and causes no second look.
    if (!workspace || !m_workspace || workspace->id != m_workspace->id) {
        m_nothingStored = false;
        m_storeLookedAt.clear();
    }
    m_workspace = std::move(workspace);
    updateSetupNotice();
}

// The id is taken by value: it has to outlast the wait, during which m_workspace may be replaced.
QCoro::Task<> SettingsPage::lookForStoredDefaults(QString workspaceId) {
    QPointer<SettingsPage> guard(this);
    QPointer<state::ProviderContainer> container(state::providerContainerOf(this));
    if (!container) {
        co_return;
    }
    // The storage says "none" only once the local copy and the backend were both asked.
    const auto storage = container->read(programmeDefaultsStorageProvider);
    const std::optional<QString> text = co_await storage->loadProgrammeDefaultsJson(workspaceId);
    // An answer for a workspace that is no longer the active one is dropped, or it would decide
    // the company name of another.
    if (!guard || !m_workspace || m_workspace->id != workspaceId) {
        co_return;
    }
    // A missing or blank text counts as nothing stored. The call below may then put in the
    // signed-up name; it starts no second look, as this workspace is already noted in
    // m_storeLookedAt.
    m_nothingStored = !text || text->trimmed().isEmpty();
    updateSetupNotice();
}

// True for an administrator with a workspace whose set-up flag is not set; a flag without a value
// counts as not set.
bool SettingsPage::setupDue() const {
    return m_isAdmin && m_workspace &&
           !readMovedAppFlag(workspacesetup::flagKey(m_workspace->id), workspacesetup::formerFlagKey(m_workspace->id))
                .value_or(false);
}

void SettingsPage::updateSetupNotice() {
    const bool due = setupDue();
    m_setupNotice->setVisible(due);
    if (due && m_storeLookedAt != m_workspace->id) {
        // Noted before the look starts, because lookForStoredDefaults calls this method again when
        // it has its answer and would otherwise start over.
        m_storeLookedAt = m_workspace->id;
        async::detach(lookForStoredDefaults(m_workspace->id), QCoreApplication::instance(), lcSettings);
    }
    // Until the set-up is done, a company that has stored no defaults at all (not even a blank name,
    // which shows as an empty field) shows the name it signed up with.
    QLineEdit *name = m_branding->companyNameField();
    // The name goes in only after the form was filled, while the user has changed nothing and the
    // field is empty, so it never replaces typed text. setText leaves the marker unchanged.
    if (due && m_marker.filled && !m_marker.changed && m_nothingStored && name->text().isEmpty()) {
        name->setText(signedUpCompanyName());
    }
}

// setupDue is asked first because it also makes sure that m_workspace holds a value. The result is
// empty in all other cases, so fill can use it as a plain fallback.
QString SettingsPage::signedUpCompanyName() const {
    return setupDue() && m_nothingStored ? cleanLegacyCompanyName(m_workspace->name) : QString();
}

void SettingsPage::defaultsArrived(const ProgrammeTitleDefaults &defaults) {
    // Each arrival gets its own number, whether or not it reaches the form. shouldFill weighs it
    // against the marker, and runSave uses the latest number to note what the form already
    // matches.
    ++m_defaultsNumber;
    if (shouldFill(m_marker, m_defaultsNumber)) {
        fill(defaults);
        m_marker.lastApplied = m_defaultsNumber;
        m_marker.filled = true;
    }
}

void SettingsPage::fill(const ProgrammeTitleDefaults &defaults) {
    // setText and setChecked do not count as the user's changes (they emit no textEdited / clicked).
    const QString stored = cleanLegacyCompanyName(defaults.companyName);
    m_branding->companyNameField()->setText(stored.isEmpty() ? signedUpCompanyName() : stored);
    m_defaults->programmeTitleField()->setText(defaults.subtitle);
    m_defaults->projectManagerTitleField()->setText(defaults.projectManagerTitle);
    m_defaults->siteManagerTitleField()->setText(defaults.siteManagerTitle);
    m_defaults->programmeFocusSwitch()->setChecked(defaults.showProgrammeFocus);
    m_defaults->tradeKeySwitch()->setChecked(defaults.showTradeKey);
    // Goes through setLogo directly, without markChanged, since this logo comes from the store and
    // not from the user.
    setLogo(defaults.companyLogoBytes());
}

ProgrammeTitleDefaults SettingsPage::formDefaults(const ProgrammeTitleDefaults &current) const {
    ProgrammeTitleDefaults next = current; // every field the page does not edit rides along
    next.companyName = clean(m_branding->companyNameField()->text(), QStringLiteral("Pellorin"));
    next.subtitle = clean(m_defaults->programmeTitleField()->text(), QStringLiteral("Programme of Works"));
    next.projectManagerTitle = clean(m_defaults->projectManagerTitleField()->text(), QStringLiteral("Project Manager"));
    next.siteManagerTitle = clean(m_defaults->siteManagerTitleField()->text(), QStringLiteral("Site Manager"));
    next.showProgrammeFocus = m_defaults->programmeFocusSwitch()->isChecked();
    next.showTradeKey = m_defaults->tradeKeySwitch()->isChecked();
    // Base64 is plain ASCII, so the conversion loses nothing; 3,000 bytes become 4,000 characters.
    // No logo is stored as an empty string.
    next.companyLogoBase64 = m_logo ? QString::fromLatin1(m_logo->toBase64()) : QString();
    return next;
}

void SettingsPage::markChanged() { m_marker.changed = true; }

// Keeps the two copies in step: formDefaults saves m_logo, while the panel shows what it was
// given. A logo set on the panel alone would not be saved.
void SettingsPage::setLogo(std::optional<QByteArray> logo) {
    m_logo = std::move(logo);
    m_branding->setLogo(m_logo);
}

// The flag turns away further requests in requestAccountDeletion, and the panel shows the same
// state on its button.
void SettingsPage::setSubmitting(bool submitting) {
    m_submitting = submitting;
    m_account->setSubmitting(submitting);
}

void SettingsPage::openLegalPage(const QString &path) {
    // Without an address or a way to open it, the click does nothing.
    if (m_services.websiteAddress.trimmed().isEmpty() || !m_services.openUrl) {
        return;
    }
    AccountSettings site;
    site.websiteAddress = m_services.websiteAddress.trimmed();
    // A failure to open says so, with the address to copy.
    async::detach(openOutsideAddress(this, site.websitePage(path), m_services.openUrl), QCoreApplication::instance(),
                  lcSettings);
}

// Ends in one of three ways: a cancelled dialog changes nothing, a file that cannot be read or
// encoded brings a message, and a usable logo goes into the form. It is not stored until the user
// saves.
QCoro::Task<> SettingsPage::pickLogo() {
    QPointer<SettingsPage> guard(this);
    std::optional<QByteArray> picked;
    bool unreadable = false;
    try {
        picked = co_await m_services.pickLogo(this);
    } catch (const std::exception &) {
        // Remembered apart from the empty result, which on its own means that the user cancelled.
        unreadable = true;
    }
    if (!guard) {
        co_return;
    }
    if (!unreadable && !picked) {
        co_return; // cancelled
    }
    // The logo goes to the backend and to every member's settings: keep it small. A large photo
    // takes a moment to scale, so that runs beside the event loop.
    std::optional<QByteArray> stored;
    if (picked) {
        // Off while the encoding runs, so a second pick cannot start in the meantime and be
        // overwritten by this one.
        m_branding->chooseLogoButton()->setEnabled(false);
        // The worker captures its own QByteArray and never touches the page, which may be closed
        // before it finishes. The data is shared, so the copy costs little.
        const QByteArray raw = *picked;
        QFuture<std::optional<QByteArray>> encoding = QtConcurrent::run([raw] { return encodeLogoForStorage(raw); });
        stored = co_await encoding;
        if (!guard) {
            co_return;
        }
        m_branding->chooseLogoButton()->setEnabled(true);
    }
    // Reached both when the picker threw, with nothing to encode, and when the encoder gave no
    // result.
    if (!stored) {
        showTransientMessage(this, QString::fromLatin1(programme_print::unreadableLogoMessage));
        co_return; // the previous logo stays
    }
    setLogo(std::move(stored));
    markChanged();
}

// Runs after a completed save and returns whether to go to the team page. Failures to read the
// workspace or to write a flag are logged and not passed on, because the settings are already
// stored and the user should still move on.
QCoro::Task<bool> SettingsPage::offerTeamAccess() {
    QPointer<SettingsPage> guard(this);
    QPointer<state::ProviderContainer> container(state::providerContainerOf(this));
    if (!container) {
        co_return false;
    }
    std::optional<Workspace> workspace;
    try {
        const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
        workspace = co_await container->future(active);
    } catch (...) {
        qCWarning(lcSettings) << "Reading the active workspace failed:" << failureMessage(std::current_exception());
    }
    if (!guard || !workspace) {
        co_return false;
    }
    // The set-up has been done: the dashboard does not ask for it again.
    try {
        // Written before the prompt, so the set-up counts as done whatever the user answers there.
        co_await writeAppFlag(workspacesetup::flagKey(workspace->id));
    } catch (...) {
        qCWarning(lcSettings) << "Storing the set-up flag failed:" << failureMessage(std::current_exception());
    }
    if (!guard) {
        co_return false;
    }
    // Reads the flag again, so the notice goes away as soon as the flag is stored.
    updateSetupNotice();
    const QString key = teamPromptKey(workspace->id);
    if (readMovedAppFlag(key, formerTeamPromptKey(workspace->id)).value_or(false)) {
        co_return false;
    }
    // Nothing after this wait uses the page. The flag is therefore written even if the page was
    // closed while the prompt was open.
    const bool open = co_await m_services.teamPrompt(this);
    // Shown once per workspace on this installation, whatever the answer.
    try {
        co_await writeAppFlag(key);
    } catch (...) {
        qCWarning(lcSettings) << "Storing the team prompt flag failed:" << failureMessage(std::current_exception());
    }
    co_return open;
}

QCoro::Task<> SettingsPage::save() {
    // One save at a time: a second press would otherwise offer the team prompt twice.
    if (m_saving) {
        co_return;
    }
    QPointer<SettingsPage> guard(this);
    m_saving = true;
    // The work sits in a method of its own so that its many early returns all come back here,
    // where the flag is cleared once.
    co_await runSave();
    if (guard) {
        m_saving = false;
    }
}

QCoro::Task<> SettingsPage::runSave() {
    QPointer<SettingsPage> guard(this);
    QPointer<state::ProviderContainer> container(state::providerContainerOf(this));
    if (!container) {
        co_return;
    }
    // Only an administrator's save stores anything; say so instead of pretending.
    if (!m_isAdmin) {
        showTransientMessage(this, adminOnlyMessage());
        co_return;
    }
    // Starts from the defaults now in force and lays the form over them. Both are read before the
    // first wait, so the save works on one fixed set of values.
    const ProgrammeTitleDefaults next = formDefaults(container->read(programmeTitleDefaultsProvider));
    // Refused and failed saves store nothing; a save the backend did not take is in force on this
    // computer and is sent again with the next save.
    enum class Outcome { saved, keptLocally, notSaved } outcome = Outcome::notSaved;
    QString message;
    try {
        auto &controller = state::notifierOf(*container, programmeTitleDefaultsProvider);
        const ProgrammeDefaultsSaveOutcome result = co_await controller.save(next);
        // A normal return does not yet mean that the company copy was stored. The result tells a
        // full save from one kept on this computer, and an exception means that nothing was
        // stored.
        outcome = result.storedRemotely ? Outcome::saved : Outcome::keptLocally;
        if (!result.storedRemotely) {
            message = companyCopyFailedMessage(result.failureMessage);
        }
    } catch (const AppError &refusal) {
        // A refusal is shown in its own words; other errors get an introduction first.
        message = refusal.message();
    } catch (const std::exception &error) {
        message = QStringLiteral("Settings could not be saved: ") + failureMessage(error);
    }
    if (!guard) {
        co_return;
    }
    if (outcome != Outcome::notSaved) {
        // The form now matches the defaults in force: fresh defaults may fill it again.
        m_nothingStored = false;
        m_marker.changed = false;
        // Defaults that have arrived up to now, including those this save may have caused, count
        // as already in the form.
        m_marker.lastApplied = m_defaultsNumber;
    }
    // A save kept locally also stops here, so the user stays on the page and can press save again.
    if (outcome != Outcome::saved) {
        showTransientMessage(this, message);
        co_return;
    }

    const bool openTeam = co_await offerTeamAccess();
    if (!guard) {
        co_return;
    }
    // Fetched before the navigation, while the page is still there to ask for its window.
    QPointer<QWidget> window(this->window());
    if (auto *navigation = AppNavigation::current()) {
        navigation->go(openTeam ? QStringLiteral("/team-access") : QStringLiteral("/dashboard"));
    }
    // The page may be gone once the next one is shown; the message belongs to the window.
    if (window) {
        showTransientMessage(window, savedMessage());
    }
}

// Asks for confirmation, sends the request and then shows the receipt. m_submitting is checked
// before the dialog and again after it, because a second request could have been confirmed while
// this one waited for its answer.
QCoro::Task<> SettingsPage::requestAccountDeletion(bool mayDeleteWorkspace) {
    if (m_submitting) {
        co_return;
    }
    QPointer<SettingsPage> guard(this);
    const std::optional<AccountDeletionChoice> choice = co_await m_services.confirmDeletion(this, mayDeleteWorkspace);
    if (!guard || !choice || m_submitting) {
        co_return;
    }
    QPointer<state::ProviderContainer> container(state::providerContainerOf(this));
    if (!container) {
        co_return;
    }
    // Set after the last early return, so each path from here on reaches the reset at the end.
    setSubmitting(true);
    try {
        std::optional<QString> workspaceId;
        try {
            const state::FutureProvider<std::optional<Workspace>> active = activeWorkspaceProvider;
            const std::optional<Workspace> workspace = co_await container->future(active);
            if (workspace) {
                workspaceId = workspace->id;
            }
        } catch (...) {
            // A workspace that cannot be read does not stop the request; it goes out without a
            // workspace id.
            qCWarning(lcSettings) << "Reading the active workspace failed:" << failureMessage(std::current_exception());
        }
        // The container is checked again because it may have gone during the wait. The lack of a
        // repository is thrown, so it reaches the user through the same message as other failures.
        const auto repository = container ? container->read(authRepositoryProvider) : nullptr;
        if (!repository) {
            throw AppError(QString::fromLatin1(noBackendMessage));
        }
        // The choice counts only if the caller was allowed to make it: a ticked workspace deletion
        // with mayDeleteWorkspace false is sent as false.
        const bool deleteWorkspace = mayDeleteWorkspace && choice->deleteWorkspace;
        std::optional<QString> note = choice->note;
        const bool alreadyPending = co_await repository->requestAccountDeletion(workspaceId, deleteWorkspace, note);
        if (guard) {
            QString support = m_services.supportEmail;
            // The button stays at "Submitting..." until this dialog is done, since the reset comes
            // after the wait. The dialog functions belong to the page, so they are used only while
            // it exists.
            co_await m_services.deletionReceived(this, alreadyPending, support);
        }
    } catch (const std::exception &error) {
        if (guard) {
            showTransientMessage(this, failureMessage(error));
        }
    }
    if (guard) {
        setSubmitting(false);
    }
}

} // namespace pellorin::settings
