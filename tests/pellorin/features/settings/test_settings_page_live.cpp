// The settings page against the test backend: an administrator's save reaches the company's
// stored defaults, which another member's page then shows; a member's save stores nothing.

#include "../permissions/backend_http.h"

#include "async/wait_for.h"
#include "backend/backend_client.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "features/auth/data/account_providers.h"
#include "features/design/data/design_providers.h"
#include "features/programme/data/programme_defaults_providers.h"
#include "features/settings/presentation/company_branding_panel.h"
#include "features/settings/presentation/report_defaults_panel.h"
#include "features/settings/presentation/settings_page.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "test_registry.h"

using namespace pellorin;
using namespace accounts_testing;

namespace {

struct Navigation : AppNavigation {
    QStringList log;
    QString location() const override { return "/settings"; }
    void go(const QString &l) override { log << "go " + l; }
    void replace(const QString &l) override { log << "replace " + l; }
    void push(const QString &l) override { log << "push " + l; }
    bool canPop() const override { return false; }
    void pop() override {}
};

// One installation of the app signed in as one user: its own settings folder, client and page.
struct Installation {
    QTemporaryDir dir;
    std::unique_ptr<backend::BackendClient> client;
    state::ProviderContainer container;
    Navigation navigation;
    QWidget window;
    QPointer<SettingsPage> page;
    int prompts = 0;

    Installation(const Backend &b, const QString &email) {
        detail::resetAppPlatform(dir.path());
        backend::BackendClientOptions options;
        options.sessionStorage = std::make_shared<backend::MemorySessionStorage>();
        client = std::make_unique<backend::BackendClient>(QUrl(b.url), QString::fromUtf8(b.anonKey), options);
        async::waitForTask(client->auth().signInWithPassword(email, "correct horse"));
        backend::BackendClient *raw = client.get();
        state::setState(container, accountsBackendProvider,
                        std::shared_ptr<AccountsBackend>(std::make_shared<ClientAccountsBackend>(*raw)));
        auto storage = ProgrammeDefaultsStorage::create(std::make_shared<ClientProgrammeDefaultsRemote>(*raw));
        container.overrideProvider(programmeDefaultsStorageProvider,
                                   state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>(
                                       [storage](state::Ref &) { return storage; }));
        container.overrideProvider(designRepositoryProvider, state::Provider<std::shared_ptr<DesignRepository>>(
                                                                 [raw](state::Ref &) { return std::make_shared<DesignRepository>(raw); }));
        state::attachProviderContainer(&window, &container);
        AppNavigation::setCurrent(&navigation);
        SettingsPage::Services services = SettingsPage::Services::standard();
        services.teamPrompt = [this](QWidget *) -> QCoro::Task<bool> {
            ++prompts;
            co_return false;
        };
        page = new SettingsPage(services, &window);
        window.resize(1200, 900);
        window.show();
    }
    ~Installation() {
        delete page;
        AppNavigation::setCurrent(nullptr);
    }
    QString message() const {
        auto *current = TransientMessage::current(&window);
        return current ? current->text() : QString();
    }
    void save() {
        QTest::mouseClick(page->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 15000);
        QTest::qWait(50);
    }
};

} // namespace

class TestSettingsPageLive : public QObject {
    Q_OBJECT

    Backend b;
    QString adminEmail, memberEmail, workspaceId;

    QJsonObject storedSettings() {
        const Reply r = b.get("/rest/v1/workspace_branding?select=settings,updated_by&workspace_id=eq." + workspaceId,
                              b.serviceKey);
        return r.rows().isEmpty() ? QJsonObject() : r.rows().first().toObject();
    }

private Q_SLOTS:
    void initTestCase() {
        if (b.url.isEmpty()) QSKIP("no test backend");
        adminEmail = uniqueEmail("settings.admin");
        memberEmail = uniqueEmail("settings.member");
        QByteArray adminToken;
        QString adminId;
        std::tie(adminToken, adminId) = b.signUp(adminEmail, {{"full_name", "Sam Admin"}, {"business_name", "Live Build"}});
        workspaceId = b.get("/rest/v1/workspace_members?select=workspace_id", adminToken).rows().first()["workspace_id"].toString();
        const Reply invite = b.rpc("app_send_user_invite",
                                   {{"p_caller", adminId}, {"p_workspace_id", workspaceId}, {"p_email", memberEmail},
                                    {"p_display_name", QJsonValue::Null}, {"p_job_title", QJsonValue::Null},
                                    {"p_contact_phone", QJsonValue::Null}, {"p_company_role", "user"},
                                    {"p_access_role", "site_manager"}},
                                   b.serviceKey);
        QCOMPARE(invite.status, 200);
        b.signUp(memberEmail, {{"full_name", "Max Member"}});
        // The invitation is accepted once the member shows that they read the invited mailbox.
        QVERIFY(!b.proveMailbox(memberEmail).isEmpty());
    }
    void cleanupTestCase() { detail::resetAppPlatform({}); }

    void administratorSavesAndMembersSeeIt() {
        {
            Installation admin(b, adminEmail);
            QTRY_VERIFY_WITH_TIMEOUT(admin.page->viewerIsAdmin() && admin.page->isFilled(), 15000);
            admin.page->brandingPanel()->companyNameField()->setText("Live Build Ltd");
            admin.page->defaultsPanel()->programmeTitleField()->setText("Live Programme");
            admin.save();
            QCOMPARE(admin.message(), QString("Settings saved."));
            QCOMPARE(admin.navigation.log, QStringList{"go /dashboard"});
            QCOMPARE(admin.prompts, 1);
        }
        const QJsonObject row = storedSettings();
        QCOMPARE(row.value("settings").toObject().value("companyName").toString(), QString("Live Build Ltd"));
        QCOMPARE(row.value("settings").toObject().value("subtitle").toString(), QString("Live Programme"));
        const QString adminWriter = row.value("updated_by").toString();

        // Another member on another computer gets the company's defaults, locked.
        Installation member(b, memberEmail);
        QTRY_COMPARE_WITH_TIMEOUT(member.page->brandingPanel()->companyNameField()->text(), QString("Live Build Ltd"), 15000);
        QCOMPARE(member.page->defaultsPanel()->programmeTitleField()->text(), QString("Live Programme"));
        QVERIFY(!member.page->viewerIsAdmin());
        member.page->brandingPanel()->companyNameField()->setText("Member Was Here");
        member.save();
        QCOMPARE(member.message(), QString("Only a company administrator can change company branding and report defaults."));
        QVERIFY(member.navigation.log.isEmpty());
        const QJsonObject after = storedSettings();
        QCOMPARE(after.value("settings").toObject().value("companyName").toString(), QString("Live Build Ltd"));
        QCOMPARE(after.value("updated_by").toString(), adminWriter);
    }
};

PELLORIN_TEST_MAIN(TestSettingsPageLive)
#include "test_settings_page_live.moc"
