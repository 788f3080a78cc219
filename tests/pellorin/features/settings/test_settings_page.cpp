// The settings page with stand-ins for the backend, the dialogs and the file picker: how it fills,
// who may change what, and what each save really did.

#include "app/app_pages.h"
#include "app/router/app_routes.h"
#include "async/timeout.h"
#include "async/wait_for.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "event_turns.h"
#include "fake_accounts_backend.h"
#include "fake_defaults_remote.h"
#include "fake_navigation.h"
#include "core/session/auth_state.h"
#include "core/session/current_member.h"
#include "core/session/workspace_setup.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/programme_print/data/logo_file_picker_native.h"
#include "features/settings/domain/logo_encoding.h"
#include "features/settings/domain/settings_rules.h"
#include "features/settings/presentation/account_legal_panel.h"
#include "features/settings/presentation/admin_managed_panel.h"
#include "features/settings/presentation/company_branding_panel.h"
#include "features/settings/presentation/report_defaults_panel.h"
#include "features/settings/presentation/settings_page.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QHelpEvent>
#include <QScrollArea>
#include <QToolTip>
#include <utility>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::settings;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;
using pellorin::testing::FakeDefaultsRemote;
using pellorin::testing::FakeNavigation;
using pellorin::testing::FakeRead;
using pellorin::testing::runQueuedWork;

namespace {

// Drives a real settings page in a shown window and checks what a user sees against what was
// stored. PageFixture overrides the providers that tell the page its workspace, member and stored
// defaults, and replaces the services it calls, so a click runs through the page's own code and
// ends in a fake that records it. Tests first check `ready`, then wait for the stored defaults to
// appear, act, and compare the form, the message, the navigation log, the local copy and the
// remote's accepted writes. The app settings folder and the current navigation are process-wide,
// so one fixture must be gone before the next is built.
enum class Viewer { admin, manager, user };

// Fills the picture with noise from a fixed seed, so the same size gives the same pixels in every
// run. Noise hardly compresses, which makes a large picture a large file too and gives the size
// limit in pickingALogo something to work on.
QByteArray imageBytes(int width, int height, const char *format) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        // RGB32 keeps one 32-bit value per pixel, so a scan line can be written as QRgb. The
        // format expects the top byte to be 0xff, hence the OR on each value.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Gives one workspace's settings in the form the backend keeps them. The titles differ from the
// fallbacks: the subtitle here is "Works Programme" while a blank field stores "Programme of
// Works", so a test can tell loaded values from defaults. `logoText` goes in as it is, which lets
// a test store text that is not Base64.
QJsonObject storedDefaults(const QString &company, const QString &logoText) {
    return {
        {"companyName", company},        {"subtitle", "Works Programme"}, {"projectManagerTitle", "Contracts Manager"},
        {"siteManagerTitle", "Foreman"}, {"showProgrammeFocus", false},   {"showTradeKey", true},
        {"companyLogoBase64", logoText}, {"revisionReference", "Rev C"},  {"pageSize", "A1"}};
}

// The page in a shown window over stand-ins; the app settings live in a fresh folder.
struct PageFixture {
    // Members are destroyed in reverse order, so the folder outlives everything that may still use
    // it, and the container outlives the window attached to it.
    QTemporaryDir dir;
    testing::AppContainer container;
    // Shared with the storage built in the constructor, so a test can make writes fail or read
    // what was accepted while the page is using it.
    std::shared_ptr<FakeDefaultsRemote> remote = std::make_shared<FakeDefaultsRemote>();
    std::shared_ptr<FakeAccountsBackend> accounts = std::make_shared<FakeAccountsBackend>();
    // What the account deletion function answers.
    QJsonObject deletionReply{{"status", 200}, {"data", QJsonObject{{"ok", true}, {"alreadyPending", false}}}};
    FakeNavigation navigation;
    QWidget window;
    // The window is the page's parent and could delete it first; a QPointer turns null in that
    // case, and deleting null in the destructor does nothing.
    QPointer<SettingsPage> page;
    // The id is part of the local copy's key and of the flag keys, so a random one keeps one
    // fixture's entries apart from another's.
    QString workspaceId = "ws-" + QString::number(QRandomGenerator::global()->generate());

    // What the stand-ins were asked and answer.
    QStringList opened;
    int prompts = 0;
    // True sends the page to "/team-access" after the save; false lets it go on to the dashboard.
    bool promptAnswer = false;
    QList<bool> deletionOffers; // mayDeleteWorkspace of each deletion dialog
    // What the deletion dialog answers. Reset it to play a user who closes the dialog without
    // confirming.
    std::optional<AccountDeletionChoice> deletionChoice = AccountDeletionChoice{true, "Closing"};
    // One entry for each receipt shown after a request: whether a request was already pending, and
    // the support address passed along.
    QList<QPair<bool, QString>> received;
    // Empty until a test sets it. Calling an empty std::function throws, so set it before pressing
    // the choose button.
    std::function<QCoro::Task<std::optional<QByteArray>>()> picker;

    // `flag`: an app flag set before the page opens; `workspace`: the active workspace's id.
    explicit PageFixture(Viewer viewer, QJsonObject stored = {}, const QString &flag = {},
                         const QString &workspace = {}) {
        // Has to come before the flag below is written and before the page reads any setting, or
        // both would use the folder of an earlier fixture.
        pellorin::detail::resetAppPlatform(dir.path());
        if (!workspace.isEmpty())
            workspaceId = workspace;
        if (!flag.isEmpty())
            async::waitForTask(writeAppFlag(flag));
        remote->userId = "u1";
        remote->writeDelayMs = 2;
        // Without `stored` no read is registered under the workspace's key, which is how a test
        // gets a company that has not stored any defaults.
        if (!stored.isEmpty())
            remote->reads.insert("workspace_branding/" + workspaceId, FakeRead{QJsonValue(stored)});
        // The provider functions run later, so they capture their own copy of the id and not a
        // reference to something in this constructor.
        const QString id = workspaceId;
        container.overrideProvider(activeWorkspaceProvider,
                                   state::FutureProvider<std::optional<Workspace>>(
                                       [id](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                                           // The workspace's own name is what the company field
                                           // shows while nothing is stored;
                                           // signedUpNameUntilTheSetUpIsDone relies on "Acme
                                           // Build" here.
                                           co_return Workspace{id, "Acme Build", {}, {}};
                                       }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [viewer, id](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           WorkspaceMember member;
                                           member.id = "m1";
                                           member.workspaceId = id;
                                           // The same user id as in the remote and in the accounts
                                           // backend, so the three agree on who is signed in.
                                           member.userId = "u1";
                                           member.companyRole = viewer == Viewer::admin     ? CompanyRole::companyAdmin
                                                                : viewer == Viewer::manager ? CompanyRole::manager
                                                                                            : CompanyRole::user;
                                           co_return member;
                                       }));
        // Created once and captured, so the provider hands out this same storage however often it
        // is evaluated.
        auto storage = ProgrammeDefaultsStorage::create(remote);
        container.overrideProvider(
            programmeDefaultsStorageProvider,
            state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>([storage](state::Ref &) { return storage; }));
        accounts->user = SignedInUser{"u1", "ann@acme.example"};
        // Holds the reply back long enough for deletionRequest to see the button in its
        // "Submitting..." state.
        accounts->delays["invoke"] = 20;
        // Reads `deletionReply` at the moment of the call, so a test may change it after the
        // fixture is built. Calls of another kind get a JSON null.
        accounts->answer = [this](const BackendCall &c) {
            return c.kind == "invoke" ? QJsonValue(deletionReply) : QJsonValue();
        };
        navigation.at = "/settings";
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(accounts));
        // The overrides, the backend and the navigation are all in place before the page is
        // created below, so its first reads already meet them.
        state::attachProviderContainer(&window, &container);
        AppNavigation::setCurrent(&navigation);

        // The functions below capture the fixture itself, so the page that holds them must not
        // outlive it; the destructor sees to that.
        SettingsPage::Services services;
        services.pickLogo = [this](QWidget *) { return picker(); };
        services.confirmDeletion = [this](QWidget *,
                                          bool mayDelete) -> QCoro::Task<std::optional<AccountDeletionChoice>> {
            // Recorded before the answer is given, so a declined dialog still leaves its entry.
            deletionOffers << mayDelete;
            // From a const object the result can only be copied, so the choice stays in place for
            // a further dialog.
            co_return std::as_const(deletionChoice);
        };
        services.deletionReceived = [this](QWidget *, bool pending, QString support) -> QCoro::Task<> {
            received << qMakePair(pending, support);
            co_return;
        };
        services.teamPrompt = [this](QWidget *) -> QCoro::Task<bool> {
            ++prompts;
            co_return std::as_const(promptAnswer);
        };
        services.openUrl = [this](QString url) -> QCoro::Task<bool> {
            opened << url;
            co_return true;
        };
        // Ends in a slash; legalPagesOpenOnTheWebSite expects exactly one slash between this
        // address and the page name.
        services.websiteAddress = "https://pellorin.example/";
        services.supportEmail = "support@pellorin.example";
        page = new SettingsPage(services, &window);
        window.resize(1200, 900);
        // isVisible() is true only when every parent is shown as well, so without this the checks
        // on notices, buttons and messages would fail.
        window.show();
        // Ready once the viewer is known; every test checks it first.
        ready = QTest::qWaitFor([this, viewer] { return page->viewerIsAdmin() == (viewer == Viewer::admin); });
    }
    // Stays false when the wait in the constructor runs out. A QVERIFY there would return from the
    // constructor and let the test carry on, so the result is kept for the test itself to check.
    bool ready = false;
    // The body runs before the members are destroyed: the page goes while the container and the
    // captured fields still exist, and the global pointer is cleared before `navigation` is gone.
    ~PageFixture() {
        delete page;
        AppNavigation::setCurrent(nullptr);
    }

    QLineEdit *company() const { return page->brandingPanel()->companyNameField(); }
    QLineEdit *title() const { return page->defaultsPanel()->programmeTitleField(); }
    QLineEdit *firstContact() const { return page->defaultsPanel()->projectManagerTitleField(); }
    QLineEdit *secondContact() const { return page->defaultsPanel()->siteManagerTitleField(); }
    // Gives an empty text both when there is no message and when the last one is hidden, so
    // comparing with an empty string means that nothing is on screen.
    QString message() const {
        auto *current = TransientMessage::current(&window);
        return current && current->isVisible() ? current->text() : QString();
    }
    // Reads the defaults through the container, as the rest of the app would, and not from the
    // form; the two differ while an edit is unsaved.
    ProgrammeTitleDefaults current() { return container.read(programmeTitleDefaultsProvider); }
    // Presses "Save settings" and waits until the save has run its course; false when it does not.
    [[nodiscard]] bool save() {
        // qWaitFor tests its condition before it waits, so a save that is turned down within the
        // click counts as ended at once. Whether it succeeded must be checked separately.
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        return QTest::qWaitFor([this] { return !page->isSaving(); });
    }
    // Works through key events, so the field emits textEdited as it does for a user, which
    // setText() would not. An empty `text` just clears the field.
    void replaceText(QLineEdit *edit, const QString &text) {
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(edit, text);
    }
    // Reads what was written to this computer's settings for the workspace; empty when nothing
    // was, so a contains() check on it is then false.
    QString localCopy() const {
        return readAppSetting("pellorin.programmeTitleDefaults.v1." + workspaceId).value_or(QString());
    }
};

} // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The last fixture has removed its temporary folder by now, so the platform must not keep
    // pointing at it.
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void fillsFromStoredDefaults_data() {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<bool>("validLogo");
        QTest::newRow("company and logo") << "  Acme Build Ltd "
                                          << "Acme Build Ltd" << true;
        // This is the name that a blank field is stored as, see
        // blankFieldsAndRemovedLogoStoreFallbacks. Showing it as empty makes a blank field come
        // back blank.
        QTest::newRow("placeholder name shows empty") << "Pellorin"
                                                      << "" << true;
        QTest::newRow("old demo name shows empty") << "Ostrey Projects"
                                                   << "" << false;
    }
    void fillsFromStoredDefaults() {
        QFETCH(QString, storedName);
        QFETCH(QString, shownName);
        QFETCH(bool, validLogo);
        const QByteArray logo = imageBytes(40, 20, "png");
        // The star and the exclamation mark are outside the Base64 alphabet, so that text must
        // give no logo at all while the other fields still load.
        PageFixture f(Viewer::admin, storedDefaults(storedName, validLogo ? logo.toBase64() : "not*base64!"));
        QVERIFY(f.ready);
        // Waits on the title because its stored value is never blank or equal to the fallback. The
        // company name is expected empty in two rows and could match before anything has loaded.
        QTRY_COMPARE(f.title()->text(), QString("Works Programme"));
        QCOMPARE(f.company()->text(), shownName);
        QCOMPARE(f.firstContact()->text(), QString("Contracts Manager"));
        QCOMPARE(f.secondContact()->text(), QString("Foreman"));
        QVERIFY(!f.page->defaultsPanel()->programmeFocusSwitch()->isChecked());
        QVERIFY(f.page->defaultsPanel()->tradeKeySwitch()->isChecked());
        // The stored image must come back byte for byte, not encoded anew.
        QCOMPARE(f.page->logo(), validLogo ? std::optional<QByteArray>(logo) : std::nullopt);
        QCOMPARE(f.page->brandingPanel()->removeLogoButton()->isVisible(), validLogo);
        QVERIFY(f.page->isFilled());
        // Filling the fields from code must not count as an edit, or the form would stop following
        // refreshed defaults.
        QVERIFY(!f.page->isChanged());
    }

    // A new company's administrator is told what the set-up is, and a company that has stored no
    // defaults yet shows the name it signed up with; a stored name, even a blank one, wins.
    void signedUpNameUntilTheSetUpIsDone_data() {
        QTest::addColumn<QString>("storedName"); // none: nothing stored for the workspace
        QTest::addColumn<bool>("setUpDone");
        QTest::addColumn<QString>("shownName");
        // A null string stands for "nothing stored" and is told from an empty one by isNull() in
        // the test.
        QTest::newRow("nothing stored") << QString() << false << "Acme Build";
        QTest::newRow("blank name stored") << "Pellorin" << false << "";
        QTest::newRow("nothing stored, set-up done") << QString() << true << "";
    }
    void signedUpNameUntilTheSetUpIsDone() {
        QFETCH(QString, storedName);
        QFETCH(bool, setUpDone);
        QFETCH(QString, shownName);
        // Chosen here and not by the fixture, because the set-up flag's key contains the id and
        // has to be known before the page opens.
        const QString workspace = "ws-setup-" + QString::number(QRandomGenerator::global()->generate());
        PageFixture f(Viewer::admin, storedName.isNull() ? QJsonObject() : storedDefaults(storedName, ""),
                      setUpDone ? workspacesetup::flagKey(workspace) : QString(), workspace);
        QVERIFY(f.ready);
        QTRY_VERIFY(f.page->isFilled());
        // Long enough for the stored defaults and the look into the store to have arrived.
        QTRY_COMPARE(f.company()->text(), shownName);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(100);
        // In the rows that expect an empty name the comparison before the wait can pass straight
        // away; this one catches a name filled in late.
        QCOMPARE(f.company()->text(), shownName);
        QCOMPARE(f.page->setupNotice()->isVisible(), !setUpDone);
        QVERIFY(!f.page->isChanged());
    }

    void brandingLockedForOtherMembers_data() {
        QTest::addColumn<Viewer>("viewer");
        QTest::newRow("administrator") << Viewer::admin;
        QTest::newRow("manager") << Viewer::manager;
        QTest::newRow("user") << Viewer::user;
    }
    void brandingLockedForOtherMembers() {
        QFETCH(Viewer, viewer);
        const bool admin = viewer == Viewer::admin;
        PageFixture f(viewer);
        QVERIFY(f.ready);
        // Both gates follow the same rule: the lock notice is shown exactly when the panel cannot
        // be edited.
        for (AdminManagedPanel *gate : {f.page->brandingGate(), f.page->defaultsGate()}) {
            QCOMPARE(gate->isEditable(), admin);
            QCOMPARE(gate->lockNotice()->isVisible(), !admin);
            QCOMPARE(gate->panel()->isEnabled(), admin);
        }
        // The field is not locked by itself; a disabled parent disables its children in Qt, so the
        // panel's state must reach it.
        QCOMPARE(f.company()->isEnabled(), admin);
        // "Save settings" stays enabled for everyone; the workspace choice is offered to administrators.
        QVERIFY(f.page->saveButton()->isEnabled());
        // With no choice the dialog counts as closed, so the click records the offer and sends no
        // request.
        f.deletionChoice.reset();
        QTest::mouseClick(f.page->accountPanel()->deletionButton(), Qt::LeftButton);
        QTRY_COMPARE(f.deletionOffers, QList<bool>{admin});
    }

    // Only a real save says "Settings saved." and moves on; everything else says what happened and
    // keeps the page.
    void saveOutcomes_data() {
        QTest::addColumn<Viewer>("viewer");
        QTest::addColumn<QString>("backendFailure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("navigation");
        QTest::addColumn<bool>("storedLocally");
        QTest::addColumn<bool>("storedRemotely");
        QTest::newRow("user") << Viewer::user << QString()
                              << "Only a company administrator can change company branding and report defaults."
                              << QStringList() << false << false;
        QTest::newRow("manager") << Viewer::manager << QString()
                                 << "Only a company administrator can change company branding and report defaults."
                                 << QStringList() << false << false;
        // The one row in which the two stores differ: the local copy is kept, the company copy is
        // not, and the page neither moves on nor asks about the team.
        QTest::newRow("administrator, backend refuses")
            << Viewer::admin << "permission denied for table workspace_branding"
            << "Settings were kept on this computer, but the company copy could not be saved: permission denied for "
               "table workspace_branding. They will be sent again when you next save."
            << QStringList() << true << false;
        QTest::newRow("administrator") << Viewer::admin << QString() << "Settings saved."
                                       << QStringList{"go /dashboard"} << true << true;
    }
    void saveOutcomes() {
        QFETCH(Viewer, viewer);
        QFETCH(QString, backendFailure);
        QFETCH(QString, message);
        QFETCH(QStringList, navigation);
        QFETCH(bool, storedLocally);
        QFETCH(bool, storedRemotely);
        PageFixture f(viewer, storedDefaults("Acme Build", ""));
        QVERIFY(f.ready);
        QTRY_COMPARE(f.company()->text(), QString("Acme Build"));
        // Set after the form has loaded, so it affects the save below and not the reading of the
        // stored defaults.
        f.remote->failEveryWrite = backendFailure;
        // A locked form cannot be typed in; the value is set as a stale edit would leave it.
        f.company()->setText("Renamed Ltd");
        QVERIFY(f.save());
        QCOMPARE(f.message(), message);
        QCOMPARE(f.navigation.log, navigation);
        QCOMPARE(f.localCopy().contains("Renamed Ltd"), storedLocally);
        QCOMPARE(f.remote->accepted->size(), storedRemotely ? 1 : 0);
        // When a member is turned down, the defaults seen by the rest of the app must keep the old
        // name even though the field shows the new one.
        QCOMPARE(f.current().companyName, storedLocally ? QString("Renamed Ltd") : QString("Acme Build"));
        // The team prompt belongs to a save that reached the company copy; a save kept on this
        // computer alone must not bring it up.
        QCOMPARE(f.prompts, storedRemotely ? 1 : 0);
    }

    void companyCopyIsSentAgainWithTheNextSave() {
        PageFixture f(Viewer::admin, storedDefaults("Acme Build", ""));
        QVERIFY(f.ready);
        QTRY_COMPARE(f.company()->text(), QString("Acme Build"));
        f.remote->failEveryWrite = "network unreachable";
        f.replaceText(f.company(), "Acme Renamed");
        QVERIFY(f.save());
        QVERIFY(f.navigation.log.isEmpty());
        QVERIFY(f.remote->accepted->isEmpty());
        f.remote->failEveryWrite.clear();
        // Nothing was edited between the two saves, yet the second must still send the renamed
        // company. A page that skipped unchanged forms would break this.
        QVERIFY(f.save());
        QCOMPARE(f.remote->accepted->size(), 1);
        QCOMPARE(f.remote->lastKeptSettings().value("companyName").toString(), QString("Acme Renamed"));
        QCOMPARE(f.navigation.log, QStringList{"go /dashboard"});
        QCOMPARE(f.message(), QString("Settings saved."));
    }

    void blankFieldsAndRemovedLogoStoreFallbacks() {
        PageFixture f(Viewer::admin, storedDefaults("Acme Build", imageBytes(30, 30, "png").toBase64()));
        QVERIFY(f.ready);
        QTRY_VERIFY(f.page->logo().has_value());
        // Three spaces are typed rather than nothing, so this also checks that a field of blanks
        // counts as empty.
        for (QLineEdit *edit : {f.company(), f.title(), f.firstContact(), f.secondContact()}) {
            f.replaceText(edit, "   ");
        }
        QTest::mouseClick(f.page->brandingPanel()->removeLogoButton(), Qt::LeftButton);
        QVERIFY(!f.page->logo());
        // isHidden() tells that the button itself was hidden, whatever the state of its parents.
        QVERIFY(f.page->brandingPanel()->removeLogoButton()->isHidden());
        QVERIFY(f.save());
        const QJsonObject settings = f.remote->lastKeptSettings();
        QCOMPARE(settings.value("companyName").toString(), QString("Pellorin"));
        QCOMPARE(settings.value("subtitle").toString(), QString("Programme of Works"));
        QCOMPARE(settings.value("projectManagerTitle").toString(), QString("Project Manager"));
        QCOMPARE(settings.value("siteManagerTitle").toString(), QString("Site Manager"));
        // The logo must be stored as an empty text. A key left out would read as an undefined
        // value, which is not equal to it.
        QCOMPARE(settings.value("companyLogoBase64"), QJsonValue(""));
        // Fields the page does not edit ride along.
        QCOMPARE(settings.value("revisionReference").toString(), QString("Rev C"));
        QCOMPARE(settings.value("pageSize").toString(), QString("A1"));
        QVERIFY(!f.current().companyLogoBytes());

        // Opened again, the fallback company name shows as an empty field.
        auto *again = new SettingsPage(SettingsPage::Services::standard(), &f.window);
        // A child added to a window that is already visible stays hidden until it is shown itself.
        again->show();
        QTRY_VERIFY(again->isFilled());
        QCOMPARE(again->brandingPanel()->companyNameField()->text(), QString());
        QCOMPARE(again->defaultsPanel()->programmeTitleField()->text(), QString("Programme of Works"));
        // Removed here, while the fixture is complete, and not left for the window to delete
        // during the fixture's own teardown.
        delete again;
    }

    void teamPromptOncePerWorkspace() {
        PageFixture f(Viewer::admin);
        QVERIFY(f.ready);
        // The first save asks, gets yes and goes to the team page; the second finds the flag and
        // goes to the dashboard without asking. The fake navigation just logs, so the same page
        // can be saved twice.
        f.promptAnswer = true;
        QVERIFY(f.save());
        QCOMPARE(f.prompts, 1);
        QCOMPARE(f.navigation.log, QStringList{"go /team-access"});
        QCOMPARE(readAppFlag(settings::teamPromptKey(f.workspaceId)), std::optional<bool>(true));
        QVERIFY(f.save());
        QCOMPARE(f.prompts, 1);
        QCOMPARE(f.navigation.log, (QStringList{"go /team-access", "go /dashboard"}));
    }

    void typedTextSurvivesRefreshedDefaults() {
        PageFixture f(Viewer::admin, storedDefaults("Acme Build", ""));
        QVERIFY(f.ready);
        QTRY_COMPARE(f.company()->text(), QString("Acme Build"));
        // Saving through this controller plays a change of the defaults that does not come from
        // the form.
        auto &controller = state::notifierOf(f.container, programmeTitleDefaultsProvider);

        f.replaceText(f.company(), "Typed Name");
        QVERIFY(f.page->isChanged());
        ProgrammeTitleDefaults fresh = f.current();
        fresh.companyName = "Someone Else";
        fresh.subtitle = "Other Title";
        async::waitForTask(controller.save(fresh));
        QCOMPARE(f.company()->text(), QString("Typed Name"));
        // The title was not touched, but one edit holds back the whole form: it keeps "Works
        // Programme" and does not take "Other Title".
        QCOMPARE(f.title()->text(), QString("Works Programme"));

        QVERIFY(f.save());
        QVERIFY(!f.page->isChanged());
        // The typed name wins over "Someone Else", which was saved while the form was being
        // edited.
        QCOMPARE(f.remote->lastKeptSettings().value("companyName").toString(), QString("Typed Name"));
        // Saved, the form follows fresh defaults again.
        ProgrammeTitleDefaults later = f.current();
        later.companyName = "Later Name";
        async::waitForTask(controller.save(later));
        QCOMPARE(f.company()->text(), QString("Later Name"));
    }

    void togglingASwitchMarksTheFormChanged() {
        PageFixture f(Viewer::admin, storedDefaults("Acme Build", ""));
        QVERIFY(f.ready);
        QTRY_VERIFY(f.page->isFilled());
        QVERIFY(!f.page->isChanged());
        QTest::mouseClick(f.page->defaultsPanel()->tradeKeySwitch(), Qt::LeftButton);
        QVERIFY(f.page->isChanged());
        QVERIFY(f.save());
        // The stored value was true, so one click gives false. Comparing with a JSON false also
        // fails when the key is missing, which toBool() would hide.
        QCOMPARE(f.remote->lastKeptSettings().value("showTradeKey"), QJsonValue(false));
    }

    void pickingALogo_data() {
        QTest::addColumn<int>("answer"); // 0 cancel, 1 bytes, 2 picker failure
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("replaced");
        QTest::addColumn<QString>("message");
        const QString unreadable = "The selected logo could not be read. Choose a PNG or JPEG image.";
        QTest::newRow("cancelled") << 0 << QByteArray() << false << QString();
        // Larger than the page keeps, so it has to be scaled down: 1024 / 2400 of the width leaves
        // 1800 * 1024 / 2400 = 768 for the height.
        QTest::newRow("large photo made small") << 1 << imageBytes(2400, 1800, "jpeg") << true << QString();
        // Starts like an image file but cannot be decoded, so going by the first bytes would not
        // be enough.
        QTest::newRow("not an image") << 1 << QByteArray("GIF89a? no, just text") << false << unreadable;
        // Here the picker itself fails instead of returning bytes; the user must get the same
        // message as for an unreadable image.
        QTest::newRow("empty file") << 2 << QByteArray() << false << unreadable;
    }
    void pickingALogo() {
        QFETCH(int, answer);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, replaced);
        QFETCH(QString, message);
        const QByteArray previous = imageBytes(20, 20, "png");
        PageFixture f(Viewer::admin, storedDefaults("Acme Build", previous.toBase64()));
        QVERIFY(f.ready);
        QTRY_VERIFY(f.page->logo().has_value());
        // The captures live in the lambda object and not in the coroutine, so it is kept in the
        // fixture, which lasts longer than the pick.
        f.picker = [answer, bytes]() -> QCoro::Task<std::optional<QByteArray>> {
            // Thrown inside a coroutine, the error is kept in the task and reaches the page where
            // it awaits the picker.
            if (answer == 2)
                throw programme_print::LogoFileError();
            if (answer == 0)
                co_return std::nullopt;
            co_return bytes;
        };
        QTest::mouseClick(f.page->brandingPanel()->chooseLogoButton(), Qt::LeftButton);
        // The button rests while the picked image is prepared.
        QTRY_VERIFY_WITH_TIMEOUT(f.page->brandingPanel()->chooseLogoButton()->isEnabled(), 10000);
        QCOMPARE(f.message(), message);
        QCOMPARE(f.page->isChanged(), replaced);
        QVERIFY(f.page->logo());
        if (!replaced) {
            // A cancelled or failed pick must leave the earlier logo exactly as it was.
            QCOMPARE(*f.page->logo(), previous);
            return;
        }
        const QImage held = QImage::fromData(*f.page->logo());
        // Checked on the encoded bytes, since a picture within the pixel limit can still make too
        // large a file.
        QVERIFY(f.page->logo()->size() <= maxLogoBytes);
        QCOMPARE(held.size(), QSize(1024, 768));
    }

    void deletionRequest_data() {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("dialog"); // "new", "pending" or empty
        QTest::addColumn<QString>("message");
        QTest::newRow("recorded") << QJsonValue(QJsonObject{{"ok", true}, {"alreadyPending", false}}) << 200 << "new"
                                  << QString();
        QTest::newRow("already pending") << QJsonValue(QJsonObject{{"ok", true}, {"alreadyPending", true}}) << 200
                                         << "pending" << QString();
        QTest::newRow("refused") << QJsonValue(QJsonObject{{"error", "Deletion requests are paused."}}) << 400
                                 << QString() << "Deletion requests are paused.";
    }
    void deletionRequest() {
        QFETCH(QJsonValue, reply);
        QFETCH(int, status);
        QFETCH(QString, dialog);
        QFETCH(QString, message);
        PageFixture f(Viewer::admin);
        QVERIFY(f.ready);
        // The function's status and its body travel together; a status of 400 makes the page show
        // the body's error text instead of a receipt.
        f.deletionReply = QJsonObject{{"status", status}, {"data", reply}};
        QPushButton *button = f.page->accountPanel()->deletionButton();
        QTest::mouseClick(button, Qt::LeftButton);
        // Waited for, because the request starts after the dialog's answer; the delayed reply
        // keeps this state up while the button is checked.
        QTRY_VERIFY(f.page->isSubmitting());
        QCOMPARE(button->text(), QString("Submitting..."));
        QVERIFY(!button->isEnabled());
        QTRY_VERIFY(!f.page->isSubmitting());
        QCOMPARE(button->text(), QString("Request account deletion"));
        QVERIFY(button->isEnabled());
        // Exactly one call for one click.
        QCOMPARE(f.accounts->log(), QStringList{"invoke account-deletion"});
        const QJsonObject body = f.accounts->calls.first().values;
        // The fixture's choice asks for the workspace to be deleted too, and that is what turns
        // into this scope; its note is passed on unchanged.
        QCOMPARE(body.value("scope").toString(), QString("company_workspace"));
        QCOMPARE(body.value("workspaceId").toString(), f.workspaceId);
        QCOMPARE(body.value("note").toString(), QString("Closing"));
        if (dialog.isEmpty()) {
            QVERIFY(f.received.isEmpty());
        } else {
            // The flag is true for "pending" alone, so a first request and a repeated one give
            // different receipts.
            QCOMPARE(f.received, (QList<QPair<bool, QString>>{{dialog == "pending", "support@pellorin.example"}}));
        }
        QCOMPARE(f.message(), message);
    }

    void deletionDeclinedSendsNothing() {
        PageFixture f(Viewer::user);
        QVERIFY(f.ready);
        f.deletionChoice.reset();
        QTest::mouseClick(f.page->accountPanel()->deletionButton(), Qt::LeftButton);
        QTRY_COMPARE(f.deletionOffers, QList<bool>{false});
        // Gives a request that was wrongly queued the chance to show up before the check that
        // there is none.
        runQueuedWork();
        QVERIFY(f.accounts->calls.isEmpty());
        QVERIFY(!f.page->isSubmitting());
    }

    void toolTipsOpenAfterTheirDelay() {
        PageFixture f(Viewer::admin);
        QVERIFY(f.ready);
        QPushButton *save = f.page->saveButton();
        // Wrapped texts settle their heights in posted layout requests, and the top bar places its
        // help button once the page is shown: let them all run before the pointer is placed on the
        // button.
        testing::runQueuedWork();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The page scrolls, so the button may lie outside the visible part, where the pointer
        // could not rest on it.
        f.page->findChild<QScrollArea *>()->ensureWidgetVisible(save);
        QTest::mouseMove(save);
        // Sent by hand, so the test does not depend on the platform's own hover timing.
        QHelpEvent ask(QEvent::ToolTip, QPoint(5, 5), save->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(save, &ask);
        QVERIFY(!QToolTip::isVisible()); // held back, not shown at the platform's own moment
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(),
                 QString("Save company branding and programme defaults, then return to the dashboard."));
        // The tool tip is shared by the whole application and would otherwise still be open in the
        // next test.
        QToolTip::hideText();
    }

    // The route table's "/settings" leads to this page once the app's pages are registered.
    void settingsRouteShowsThePage() {
        // Needs no fixture: it checks the registration and the route table, which have to use the
        // same page name for the route to work.
        registerAppPages();
        QVERIFY(isAppPageRegistered("SettingsPage"));
        const auto &table = appRouteTable();
        QVERIFY(std::any_of(table.begin(), table.end(), [](const AppRouteEntry &row) {
            return row.path == "/settings" && row.page == "SettingsPage";
        }));
    }

    void legalPagesOpenOnTheWebSite() {
        PageFixture f(Viewer::user);
        QVERIFY(f.ready);
        QTest::mouseClick(f.page->accountPanel()->privacyButton(), Qt::LeftButton);
        QTest::mouseClick(f.page->accountPanel()->termsButton(), Qt::LeftButton);
        // The expected list follows the order of the two clicks, and an ordinary member is enough
        // to open both pages.
        QTRY_COMPARE(f.opened, (QStringList{"https://pellorin.example/privacy/", "https://pellorin.example/terms/"}));
        // The ampersand is shown, not taken for a shortcut letter.
        QVERIFY(QKeySequence::mnemonic(f.page->accountPanel()->termsButton()->text()).isEmpty());
    }
};

PELLORIN_TEST_MAIN(TestSettingsPage)
#include "test_settings_page.moc"
