// The settings page against the test backend: an administrator's save reaches the company's
// stored defaults, which another member's page then shows; a member's save stores nothing.

#include "async/wait_for.h"
#include "backend_http.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "event_turns.h"
#include "fake_navigation.h"
#include "core/session/auth_state.h"
#include "model/records/data/design_providers.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/settings/presentation/company_branding_panel.h"
#include "features/settings/presentation/report_defaults_panel.h"
#include "features/settings/presentation/settings_page.h"
#include "live_backend.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::settings;
using namespace pellorin::testing;

namespace {

// One installation of the app signed in as one user: its own settings folder, client and page.
struct Installation {
    QTemporaryDir dir;
    // Declared before the container so that it is destroyed after it: the backends and the
    // repository made below keep a reference or pointer to this client and do not own it.
    std::unique_ptr<backend::BackendClient> client;
    testing::AppContainer container;
    FakeNavigation navigation;
    QWidget window;
    QPointer<SettingsPage> page;
    int prompts = 0;

    // The settings folder and the current navigation are process-wide, so two installations must
    // not be alive together; the test ends the first one's scope before it creates the second.
    explicit Installation(const QString &email) {
        pellorin::detail::resetAppPlatform(dir.path());
        client = liveClient(email);
        backend::BackendClient *raw = client.get();
        state::setState(container, accountsBackendProvider,
                        std::shared_ptr<AccountsBackend>(std::make_shared<ClientAccountsBackend>(*raw)));
        auto storage = ProgrammeDefaultsStorage::create(std::make_shared<ClientProgrammeDefaultsRemote>(*raw));
        container.overrideProvider(
            programmeDefaultsStorageProvider,
            state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>([storage](state::Ref &) { return storage; }));
        container.overrideProvider(designRepositoryProvider,
                                   state::Provider<std::shared_ptr<DesignRepository>>(
                                       [raw](state::Ref &) { return std::make_shared<DesignRepository>(raw); }));
        state::attachProviderContainer(&window, &container);
        AppNavigation::setCurrent(&navigation);
        // The services are the standard ones except for the team prompt. That one counts its calls
        // and says no, so a save goes on to the dashboard without a dialog to be answered.
        SettingsPage::Services services = SettingsPage::Services::standard();
        services.teamPrompt = [this](QWidget *) -> QCoro::Task<bool> {
            ++prompts;
            co_return false;
        };
        page = new SettingsPage(services, &window);
        window.resize(1200, 900);
        window.show();
    }
    // The page goes first, while the container and the client still exist, and the global pointer
    // is cleared before `navigation` is destroyed.
    ~Installation() {
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    // Gives the text of the current message whether or not it is still visible.
    QString message() const {
        auto *current = TransientMessage::current(&window);
        return current ? current->text() : QString();
    }
    // Presses "Save settings"; false when the save does not end.
    [[nodiscard]] bool save() {
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        // Real requests take longer than the default wait allows for, hence 15 seconds.
        const bool ended = QTest::qWaitFor([this] { return !page->isSaving(); }, 15000);
        // Lets work queued at the end of the save run before the caller looks at the message and
        // the navigation log.
        runQueuedWork();
        return ended;
    }
};

} // namespace

// initTestCase creates one company with an administrator and a member, and the test then signs in
// as one after the other. What was stored is read straight from the backend, not through the app.
class TestSettingsPageLive : public QObject {
    Q_OBJECT

    BackendHttp b;
    QString adminEmail, memberEmail, workspaceId;

    // Returns the workspace's row with `settings` and `updated_by` side by side, or an empty
    // object when there is no row. It uses the service key, so the result does not depend on what
    // either user may read.
    QJsonObject storedSettings() {
        const Reply r = b.get("/rest/v1/workspace_branding?select=settings,updated_by&workspace_id=eq." + workspaceId,
                              b.serviceKey);
        return r.rows().isEmpty() ? QJsonObject() : r.rows().first().toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        PELLORIN_NEED_TEST_BACKEND();
        // Fresh addresses for each run, so accounts left by an earlier run do not get in the way
        // of signing up.
        adminEmail = uniqueEmail("settings.admin");
        memberEmail = uniqueEmail("settings.member");
        QByteArray adminToken;
        QString adminId;
        std::tie(adminToken, adminId) =
            b.signUp(adminEmail, {{"full_name", "Sam Admin"}, {"business_name", "Live Build"}});
        workspaceId = b.workspaceOf(adminToken);
        QVERIFY(!b.join(adminId, workspaceId, memberEmail, "Max Member", "user").first.isEmpty());
    }
    void cleanupTestCase() { pellorin::detail::resetAppPlatform({}); }

    void administratorSavesAndMembersSeeIt() {
        {
            Installation admin(adminEmail);
            // Both are needed: the role decides whether the save is let through, and the fields
            // are set only after the form has loaded.
            QTRY_VERIFY_WITH_TIMEOUT(admin.page->viewerIsAdmin() && admin.page->isFilled(), 15000);
            admin.page->brandingPanel()->companyNameField()->setText("Live Build Ltd");
            admin.page->defaultsPanel()->programmeTitleField()->setText("Live Programme");
            QVERIFY(admin.save());
            QCOMPARE(admin.message(), QString("Settings saved."));
            QCOMPARE(admin.navigation.log, QStringList{"go /dashboard"});
            QCOMPARE(admin.prompts, 1);
        }
        const QJsonObject row = storedSettings();
        QCOMPARE(row.value("settings").toObject().value("companyName").toString(), QString("Live Build Ltd"));
        QCOMPARE(row.value("settings").toObject().value("subtitle").toString(), QString("Live Programme"));
        // Kept to compare with the writer after the member's attempt.
        const QString adminWriter = row.value("updated_by").toString();

        // Another member on another computer gets the company's defaults, locked.
        Installation member(memberEmail);
        // This installation has a new, empty settings folder, so the name can only have come from
        // the backend.
        QTRY_COMPARE_WITH_TIMEOUT(member.page->brandingPanel()->companyNameField()->text(), QString("Live Build Ltd"),
                                  15000);
        QCOMPARE(member.page->defaultsPanel()->programmeTitleField()->text(), QString("Live Programme"));
        QVERIFY(!member.page->viewerIsAdmin());
        // setText() works on a locked field, where typing would not, so this tests the refusal in
        // the save itself and not just the locked form.
        member.page->brandingPanel()->companyNameField()->setText("Member Was Here");
        QVERIFY(member.save());
        QCOMPARE(member.message(),
                 QString("Only a company administrator can change company branding and report defaults."));
        QVERIFY(member.navigation.log.isEmpty());
        const QJsonObject after = storedSettings();
        QCOMPARE(after.value("settings").toObject().value("companyName").toString(), QString("Live Build Ltd"));
        // An unchanged writer together with the unchanged name shows that the member's save did
        // not replace the row.
        QCOMPARE(after.value("updated_by").toString(), adminWriter);
    }
};

PELLORIN_TEST_MAIN(TestSettingsPageLive)
#include "test_settings_page_live.moc"
