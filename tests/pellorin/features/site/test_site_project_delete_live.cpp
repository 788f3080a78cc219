// An administrator deletes a project from the site app against the test backend: the hub hands over
// to the project choice and, once the lists have been read again, the project is gone.

#include "features/site/presentation/mobile_site_app_page.h"
#include "features/site/presentation/site_pages.h"
#include "features/site/presentation/site_project_hub.h"
#include "features/site/presentation/site_project_picker.h"
#include "features/site/presentation/site_project_ports.h"
#include "features/site/presentation/site_sheet.h"

#include "async/wait_for.h"
#include "core/backend/client_accounts_backend.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "model/members/data/auth_repository.h"
#include "model/projects/data/projects_repository.h"
#include "core/session/active_workspace.h"
#include "state/provider_scope.h"

#include "backend_http.h"
#include "event_turns.h"
#include "fake_navigation.h"
#include "live_backend.h"
#include "site_fakes.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QUuid>
#include <QVBoxLayout>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;
using namespace pellorin::testing;
using pellorin::async::waitForTask;

namespace {

// The client stays null until initTestCase has obtained it, and cleanupTestCase uses that to tell
// whether there is a process client to end.
class SiteProjectDeleteLiveTest : public QObject {
    Q_OBJECT

    backend::BackendClient *client = nullptr;

    // Reads the projects a user could see in the choice. It also changes the page, since it moves
    // every visible picker to the category that shows all projects. Repeating that is harmless,
    // which matters because the test polls this function until the list is right.
    static QStringList pickerProjectIds(MobileSiteAppPage *page) {
        QStringList ids;
        for (MobileProjectPicker *picker : page->findChildren<MobileProjectPicker *>()) {
            // Visibility is asked relative to the page, so pickers that the page keeps but
            // currently hides are passed over.
            if (!picker->isVisibleTo(page)) {
                continue;
            }
            // Must come before the cards are read: a narrower category could hide a project and
            // make it look deleted.
            picker->chooseCategory(site::SiteProjectFilter::all);
            for (const MobileProjectCard *card : picker->cards()) {
                ids << card->project().id;
            }
        }
        return ids;
    }

private Q_SLOTS:
    void initTestCase() {
        // Stands before the client is fetched, so that the need for the backend is settled first.
        PELLORIN_NEED_TEST_BACKEND();
        client = liveProcessClient();
    }
    void cleanupTestCase() {
        if (client) {
            pellorin::testing::endProcessClient();
        }
    }

    void anAdministratorDeletesAProject() {
        auto accounts = std::make_shared<ClientAccountsBackend>(*client);
        AuthRepository auth(accounts,
                            {"http://localhost:3000/terms", QString(64, 'a'), "http://localhost:3000/privacy"},
                            "http://localhost:3000");
        // The address is unique to each run, so that a backend that still holds earlier accounts
        // does not turn the sign-up down. The sign-up must come first: the workspace and both
        // projects below belong to this new account.
        waitForTask(auth.signUp(true, "Hub Co", uniqueEmail("hub.admin"), "Hana Hub", testPassword, "0700 3"));

        QTemporaryDir dir;
        // Moves the app's settings into the temporary directory, so the test neither reads nor
        // leaves settings elsewhere.
        pellorin::detail::resetAppPlatform(dir.path());
        testing::AppContainer container;
        const std::optional<Workspace> workspace = waitForTask(container.future(activeWorkspaceProvider));
        QVERIFY(workspace);
        const auto repository = std::make_shared<ProjectsRepository>(accounts);
        // Each call makes its own request id, so the two creations are separate requests and
        // neither can be taken for a repeat of the other.
        const auto create = [&](const QString &name) {
            ProjectDraft draft;
            draft.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
            draft.values.workspaceId = workspace->id;
            draft.values.projectName = name;
            draft.values.status = ProjectStatus::active;
            return waitForTask(repository->createProject(draft));
        };
        const Project doomed = create(QStringLiteral("Doomed Depot"));
        // The second project shows that the deletion took the chosen project and nothing else.
        // With one project alone, an emptied list would look the same as a correct one.
        const Project kept = create(QStringLiteral("Kept Clinic"));

        registerSitePages();
        QStringList asked;
        // Only the confirmation is driven; the other project screens are not reached.
        bindPort(container, siteProjectPort,
                 SiteProjectPorts{
                     {}, {}, {}, [&asked](QWidget *, QString title, QString message, QString) -> QCoro::Task<bool> {
                         // Records the question and agrees at once. Title and message are appended
                         // together, so the later comparison with two texts also shows that it was
                         // asked once.
                         asked << title << message;
                         co_return true;
                     }});
        FakeNavigation navigation;
        // Sets a global pointer to a local object; it has to be cleared again before this function
        // ends.
        AppNavigation::setCurrent(&navigation);
        MobileSiteAppPage::Services services;
        auto queue = std::make_shared<FakeQueuePort>();
        // The shared pointer is captured by value, so the page gets the same queue however often
        // it asks for it.
        services.queue = [queue](state::ProviderContainer &) { return queue; };
        services.clock = []() -> std::unique_ptr<SiteFlushClock> { return std::make_unique<FakeFlushClock>(); };
        QWidget window;
        state::attachProviderContainer(&window, &container);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        // Opened on the doomed project directly, so the hub is the first screen to wait for and no
        // choice has to be made.
        auto *page = new MobileSiteAppPage(doomed.id, services);
        layout->addWidget(page);
        window.resize(390, 844);
        window.show();

        MobileProjectHub *hub = nullptr;
        // The search is repeated inside the condition because the hub appears once the page has
        // loaded its data. The long limit allows for a real backend.
        QTRY_VERIFY_WITH_TIMEOUT((hub = page->findChild<MobileProjectHub *>()) && hub->isVisibleTo(page), 20000);
        QTRY_VERIFY(hub->statusButton());
        hub->statusButton()->click();
        MobileBottomSheetShell *sheet = nullptr;
        // Searched for from the window and not from the page, so it is found wherever in the
        // window the sheet is attached.
        QTRY_VERIFY((sheet = window.findChild<MobileBottomSheetShell *>(QStringLiteral("mobileProjectStatusSheet"))));
        QPushButton *remove = sheet->findChild<QPushButton *>(QStringLiteral("mobileDeleteProject"));
        QVERIFY(remove);
        remove->click();

        // The cleared selection marks the hand-over from the hub to the project choice. It is
        // awaited first because the checks below describe the state after it.
        QTRY_VERIFY_WITH_TIMEOUT(!page->selectedProjectId(), 20000);
        QCOMPARE(asked, (QStringList{"Delete project permanently?",
                                     "Delete \u201CDoomed Depot\u201D and its linked project records? This cannot be "
                                     "undone."}));
        QCOMPARE(navigation.log.constLast(), QStringLiteral("replace keeping the page /mobile"));
        // Polled, because the lists are read again after the hand-over and may show the deleted
        // project for a while.
        QTRY_COMPARE_WITH_TIMEOUT(pickerProjectIds(page), QStringList{kept.id}, 20000);
        QList<QString> stored;
        // Asks the repository directly, so the result does not rest on what the page happens to
        // display.
        for (const Project &project : waitForTask(repository->listProjects(workspace->id))) {
            stored << project.id;
        }
        QCOMPARE(stored, QList<QString>{kept.id});

        // The page goes first, while the navigation, the container and the settings it was built
        // with still exist.
        delete page;
        // The fake navigation is a local and is about to be destroyed, so the global pointer must
        // not keep its address.
        AppNavigation::setCurrent(nullptr);
        // Takes the settings off the temporary directory before that directory is removed with its
        // object.
        pellorin::detail::resetAppPlatform({});
    }
};

} // namespace

PELLORIN_TEST_MAIN(SiteProjectDeleteLiveTest)
#include "test_site_project_delete_live.moc"
