// The project workspace: its money figures, what it shows while the project loads or fails, where the
// module cards lead (with the project handed over or not), and the guarded archive and delete.

#include "features/projects/presentation/project_workspace_page.h"

#include "backend/errors.h"
#include "core/errors/app_error.h"
#include "core/navigation/app_navigation.h"
#include "core/platform/app_settings.h"
#include "core/session/auth_state.h"
#include "model/projects/data/projects_providers.h"
#include "features/projects/domain/project_workspace.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "event_turns.h"
#include "fake_accounts_backend.h"
#include "fake_navigation.h"

#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <utility>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::projects;
using namespace pellorin::testing;

namespace {

// Sets neither contractValue nor originalTenderSum, so the purchase order value is the one the
// money figure falls to: 250000 shows as "GBP 250k". Tests compare against the literal date,
// amount and name, so changing one here means changing those expectations too.
Project workspaceProject(const QString &name = QStringLiteral("Harbourside Clinic")) {
    Project project;
    project.id = QStringLiteral("p1");
    project.workspaceId = QStringLiteral("w1");
    project.projectName = name;
    project.siteAddress = QStringLiteral("4 Quay Street");
    project.status = ProjectStatus::active;
    project.projectStartDate = QDate(2026, 3, 7);
    project.purchaseOrderValue = 250000;
    return project;
}

// One workspace page over a container whose single-project read the test controls, with the
// backend, the navigation and the page's dialogs standing in.
struct WorkspaceFixture {
    // Declared first so that it is destroyed last: the directory the platform settings were
    // pointed at outlives every other member.
    QTemporaryDir dir;
    testing::AppContainer container;
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    FakeNavigation navigation;
    QWidget host;
    // Carries a different name from the default of workspaceProject(), so a test can tell whether
    // the page shows the handed-over project or the one it read.
    std::optional<Project> readAnswer = workspaceProject(QStringLiteral("Read by id"));
    bool readFails = false;
    bool readNeverEnds = false;
    int reads = 0;
    bool confirmAnswer = true;
    // One log for all three dialogs, in call order. Edit and status add one entry each, a
    // confirmation adds three: title, message and button label.
    QStringList asked;
    // A QPointer clears itself if the page is destroyed elsewhere, so the delete in the destructor
    // is then a harmless delete of null.
    QPointer<ProjectWorkspacePage> page;

    // Everything is overridden before the container is attached to the host, and so before open()
    // can build a page that reads from it.
    WorkspaceFixture() {
        pellorin::detail::resetAppPlatform(dir.path());
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        // The lambda looks at the fixture's flags on each read, not when it is installed. A test
        // can therefore change them between reads, as the retry test does, but must set them
        // before the read it wants to affect.
        container.overrideFamily(projectProvider, state::FutureProviderFamily<Project, QString>(
                                                      [this](state::Ref &, QString) -> QCoro::Task<Project> {
                                                          ++reads;
                                                          if (readNeverEnds) {
                                                              // An hour outlasts any test, so the read stays
                                                              // pending and the page keeps whatever it had before.
                                                              // The failure flag is only checked after this wait.
                                                              co_await QCoro::sleepFor(std::chrono::hours(1));
                                                          }
                                                          if (readFails) {
                                                              throw AppError("Project not found");
                                                          }
                                                          // Needs readAnswer to hold a value whenever a read
                                                          // is allowed to finish successfully.
                                                          co_return *readAnswer;
                                                      }));
        // Like the single read above, the list is answered without the backend, so neither adds to
        // the backend's call log that the tests compare exactly.
        container.overrideProvider(
            projectsProvider, state::FutureProvider<QList<Project>>(
                                  [](state::Ref &) -> QCoro::Task<QList<Project>> { co_return QList<Project>(); }));
        // Stores the address of a member in global state, which is why the destructor sets it back
        // to null.
        AppNavigation::setCurrent(&navigation);
        state::attachProviderContainer(&host, &container);
        host.resize(1280, 800);
    }
    // The page goes first, while the container, navigation and log it uses still exist. Left to
    // the host, its parent, it would be deleted only after the members declared below the host
    // were gone.
    ~WorkspaceFixture() {
        delete page;
        AppNavigation::setCurrent(nullptr);
        pellorin::detail::resetAppPlatform({});
    }

    // The callbacks capture the fixture by pointer, so it has to outlive the page. None of them
    // suspends, and a QCoro task starts running when called, so the log entry is there as soon as
    // the call returns.
    ProjectWorkspacePage::Services services() {
        ProjectWorkspacePage::Services s;
        s.editProject = [this](QWidget *, Project project) -> QCoro::Task<> {
            asked << "edit " + project.projectName;
            co_return;
        };
        s.statusSheet = [this](QWidget *, ProjectStatus status, QString id) -> QCoro::Task<> {
            asked << "status " + projectstatus::label(status) + " " + id;
            co_return;
        };
        s.confirm = [this](QWidget *, QString title, QString message, QString label,
                           bool destructive) -> QCoro::Task<bool> {
            // The destructive flag is folded into the label entry, so "Delete (destructive)"
            // checks both at once and a plain "Archive" proves the flag was not set.
            asked << title << message << label + (destructive ? " (destructive)" : "");
            co_return std::as_const(confirmAnswer);
        };
        return s;
    }

    // The id is fixed at "p1", matching workspaceProject(). Meant to be called once per fixture: a
    // second call would overwrite the pointer and leave the first page to be deleted by the host,
    // after the other members it uses.
    ProjectWorkspacePage *open(std::optional<Project> handedOver = std::nullopt) {
        page = new ProjectWorkspacePage(QStringLiteral("p1"), std::move(handedOver), services(), &host);
        return page;
    }
};

class ProjectWorkspacePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void moneyFigures_data() {
        QTest::addColumn<QVariant>("amount"); // null: none
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QVariant() << "Not set";
        QTest::newRow("zero") << QVariant(double(0.0)) << "Not set";
        QTest::newRow("a million") << QVariant(double(1000000)) << "GBP 1.0m";
        QTest::newRow("millions") << QVariant(double(3400000)) << "GBP 3.4m";
        // 1250000 is 1.25 million, which a binary double holds exactly, so this is a true tie.
        // Rounding half to even would give 1.2.
        QTest::newRow("half a tenth rounds up") << QVariant(double(1250000)) << "GBP 1.3m";
        // The unit is chosen from the amount before rounding: 999999 is below a million, so it is
        // counted in thousands, and 999.999 then rounds to 1000.
        QTest::newRow("just under a million") << QVariant(double(999999)) << "GBP 1000k";
        QTest::newRow("thousands") << QVariant(double(1200)) << "GBP 1k";
        // Another exact tie: 2.5 thousand gives 3, where half to even would give 2.
        QTest::newRow("half a thousand rounds up") << QVariant(double(2500)) << "GBP 3k";
        QTest::newRow("under a thousand") << QVariant(double(999)) << "GBP 999";
        QTest::newRow("pence round away from zero") << QVariant(double(12.5)) << "GBP 13";
        // Negative amounts are never shortened to k or m, however large they are.
        QTest::newRow("negative in full") << QVariant(double(-2500)) << "GBP -2500";
        QTest::newRow("negative million in full") << QVariant(double(-1500000)) << "GBP -1500000";
    }
    void moneyFigures() {
        QFETCH(QVariant, amount);
        QFETCH(QString, text);
        // Only the invalid QVariant of the "none" row is null. The zero row passes a real 0.0, so
        // the two reach "Not set" from different inputs.
        QCOMPARE(projects::project_workspace::money(amount.isNull() ? std::nullopt
                                                                    : std::optional<double>(amount.toDouble())),
                 text);
    }

    // Fills in the fields from last choice to first, so each assignment has to displace the one
    // before: the tender sum 900, then the purchase order 250000, then the contract value 0.
    void contractFigureTakesTheFirstValuePresent() {
        Project project;
        project.originalTenderSum = 900;
        QCOMPARE(projects::project_workspace::contractFigure(project), std::optional<double>(900));
        project.purchaseOrderValue = 250000;
        QCOMPARE(projects::project_workspace::contractFigure(project), std::optional<double>(250000));
        project.contractValue = 0; // present but nothing: shown as not set, not passed over
        QCOMPARE(projects::project_workspace::money(projects::project_workspace::contractFigure(project)),
                 QStringLiteral("Not set"));
    }

    void handedOverProjectShowsBeforeTheReadEnds() {
        WorkspaceFixture f;
        f.readNeverEnds = true;
        ProjectWorkspacePage *page = f.open(workspaceProject());
        // Plain comparisons with no event loop turn in between: the handed-over project has to be
        // on screen when the constructor returns.
        QCOMPARE(page->view(), ProjectWorkspacePage::View::workspace);
        QCOMPARE(page->shownProject()->projectName, QStringLiteral("Harbourside Clinic"));
        QCOMPARE(page->metricValues(), QStringList({"Active", "7 Mar 2026", "Not set", "GBP 250k"}));
        // Being handed a project does not save the read; it has already started, exactly once.
        QCOMPARE(f.reads, 1);
    }

    void readProjectReplacesTheHandedOverOne() {
        WorkspaceFixture f;
        ProjectWorkspacePage *page = f.open(workspaceProject());
        QTRY_COMPARE(page->shownProject()->projectName, QStringLiteral("Read by id"));
    }

    void withoutAProjectTheFrameSaysItIsOpening() {
        WorkspaceFixture f;
        f.readNeverEnds = true;
        ProjectWorkspacePage *page = f.open();
        QCOMPARE(page->view(), ProjectWorkspacePage::View::loading);
        // With no project there is nothing to act on, so the action must be absent, not merely
        // disabled.
        QVERIFY(!page->actionButton("Archive"));
    }

    void failedReadShowsTheErrorFrameAndRetryReadsAgain() {
        WorkspaceFixture f;
        f.readFails = true;
        ProjectWorkspacePage *page = f.open(workspaceProject());
        // The error frame wins even though a project was handed over and could still have been
        // shown.
        QTRY_COMPARE(page->view(), ProjectWorkspacePage::View::error);
        QVERIFY(page->retryButton());
        f.readFails = false;
        // Counted after the failure has settled, so the final check measures only what the click
        // caused: one more read, no fewer and no more.
        const int before = f.reads;
        page->retryButton()->click();
        QTRY_COMPARE(page->view(), ProjectWorkspacePage::View::workspace);
        QCOMPARE(f.reads, before + 1);
    }

    void missingSiteAddressReadsAsWorkspace() {
        WorkspaceFixture f;
        Project project = workspaceProject();
        // Blanks alone count as no address, the same as an empty one.
        project.siteAddress = QStringLiteral("   ");
        f.readAnswer = project;
        ProjectWorkspacePage *page = f.open();
        QTRY_COMPARE(page->view(), ProjectWorkspacePage::View::workspace);
        auto *shell = page->frame();
        QVERIFY(shell);
        QStringList texts;
        for (QLabel *label : shell->findChildren<QLabel *>()) {
            // Takes both the tooltip and the text of each label, so the wording is found in either
            // place. The checks below match a whole entry, not part of one.
            texts << label->toolTip() << label->text();
        }
        QVERIFY(texts.contains("Project workspace"));
        QVERIFY(texts.contains("No site address recorded"));
    }

    // Every card shows the whole of its description, on as many lines as it needs, in one column
    // and in two dense ones.
    void launcherCardsShowWholeDescriptions_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("one column") << 700;
        QTest::newRow("two dense columns") << 1050;
    }
    void launcherCardsShowWholeDescriptions() {
        QFETCH(int, width);
        WorkspaceFixture f;
        ProjectModuleLauncher launcher("p1", [](const ProjectModuleCard &) {});
        launcher.resize(width, 1400);
        launcher.show();
        // Heights mean something only once the window is exposed and laid out; before that the
        // comparison below would measure unsettled geometry.
        QVERIFY(QTest::qWaitForWindowExposed(&launcher));
        QList<ProjectModuleCard> cards =
            projects::project_workspace::operationsCards("p1") + projects::project_workspace::commercialCards("p1");
        for (QWidget *card : launcher.cards()) {
            const auto *description = card->findChild<QLabel *>(QStringLiteral("moduleCardDescription"));
            QVERIFY(description);
            // Two groups may hold a card of the same title; each keeps its own description.
            const auto spec = std::find_if(cards.begin(), cards.end(), [&](const auto &c) {
                return c.title == card->accessibleName() && c.description == description->text();
            });
            // Has to come before the next check, which dereferences spec for its message.
            QVERIFY2(spec != cards.end(), qPrintable(card->accessibleName() + ": " + description->text()));
            // heightForWidth gives the height the wrapped text needs at the label's actual width.
            // A label shorter than that cuts off its last lines.
            QVERIFY2(description->height() >= description->heightForWidth(description->width()),
                     qPrintable(spec->title + QStringLiteral(": the description needs more lines than it has")));
        }
    }

    void launcherSwitchesToTwoDenseColumnsAt1050() {
        WorkspaceFixture f;
        ProjectModuleLauncher launcher("p1", [](const ProjectModuleCard &) {});
        // One pixel either side of the switch, then back again, so the launcher must also return
        // to one column. The card count is compared in both layouts to catch cards lost or doubled
        // when they are rearranged.
        launcher.resize(1049, 900);
        launcher.show();
        QVERIFY(QTest::qWaitForWindowExposed(&launcher));
        QVERIFY(!launcher.twoColumns());
        QCOMPARE(launcher.cards().size(), 16);
        launcher.resize(1050, 900);
        QTRY_VERIFY(launcher.twoColumns());
        QCOMPARE(launcher.cards().size(), 16);
        launcher.resize(1049, 900);
        QTRY_VERIFY(!launcher.twoColumns());
    }

    void moduleCardsPushOrReplaceAndHandOverTheProject_data() {
        QTest::addColumn<QString>("title");
        // The expected navigation log entry: push or replace, then the path, then "with" and the
        // type when an object travels along.
        QTest::addColumn<QString>("move");
        QTest::newRow("action log over the workspace") << "Project Review & Actions"
                                                       << "push /project-action-log?project=p1";
        QTest::newRow("programme") << "Programme"
                                   << "replace /projects/p1/programme";
        QTest::newRow("snag list with the project") << "Snag List"
                                                    << "replace /projects/p1/snag-list with pellorin::Project";
        QTest::newRow("commercial actions with the project") << "Commercial Actions / RFIs"
                                                             << "replace /projects/p1/actions with pellorin::Project";
        QTest::newRow("commercial reports") << "Reports"
                                            << "replace /projects/p1/reports?section=commercial";
    }
    void moduleCardsPushOrReplaceAndHandOverTheProject() {
        QFETCH(QString, title);
        QFETCH(QString, move);
        WorkspaceFixture f;
        // Keeps the handed-over project in place, so the name checked at the end cannot turn into
        // "Read by id" halfway.
        f.readNeverEnds = true;
        ProjectWorkspacePage *page = f.open(workspaceProject());
        QList<ProjectModuleCard> cards =
            projects::project_workspace::operationsCards("p1") + projects::project_workspace::commercialCards("p1");
        // Takes the first card with the title, operations before commercial. A row for a title
        // that both groups hold would get the operations card.
        const auto card = std::find_if(cards.begin(), cards.end(), [&](const auto &c) { return c.title == title; });
        QVERIFY(card != cards.end());
        page->openModule(*card);
        // Compares the whole log, so a second move would fail as well as a wrong one.
        QCOMPARE(f.navigation.log, QStringList{move});
        if (card->handsOverProject) {
            QCOMPARE(f.navigation.handedOver.first().value<Project>().projectName,
                     QStringLiteral("Harbourside Clinic"));
        }
    }

    void statusBadgeAndEditOpenTheirDialogsForTheProject() {
        WorkspaceFixture f;
        f.readNeverEnds = true;
        ProjectWorkspacePage *page = f.open(workspaceProject());
        page->openStatusSheet();
        page->actionButton("Edit project")->click();
        QCOMPARE(f.asked, QStringList({"status Active p1", "edit Harbourside Clinic"}));
    }

    void cancelledConfirmationWritesNothing_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("archive") << true;
        QTest::newRow("delete") << false;
    }
    void cancelledConfirmationWritesNothing() {
        QFETCH(bool, archive);
        WorkspaceFixture f;
        f.readNeverEnds = true;
        f.confirmAnswer = false;
        ProjectWorkspacePage *page = f.open(workspaceProject());
        page->actionButton(archive ? "Archive" : "Delete")->click();
        // The checks below are for things that did not happen. Without letting queued work run
        // first, they could pass before a wrong write had its chance.
        runQueuedWork();
        // Three entries are one confirmation, so the question was really asked, and only once.
        QCOMPARE(f.asked.size(), 3);
        QVERIFY(f.backend->calls.isEmpty());
        QVERIFY(f.navigation.log.isEmpty());
    }

    void archiveAsksThenWritesAndLeavesForTheRegister() {
        WorkspaceFixture f;
        f.readNeverEnds = true;
        // An update is answered with the changed row's id and any other call with a null value.
        f.backend->answer = [](const BackendCall &call) -> QJsonValue {
            return call.kind == "update" ? QJsonValue(QJsonObject{{"id", "p1"}}) : QJsonValue();
        };
        ProjectWorkspacePage *page = f.open(workspaceProject());
        page->actionButton("Archive")->click();
        // Waits for the move to the register; the log, question and backend call are compared
        // after it.
        QTRY_COMPARE(f.navigation.log, QStringList{"replace /projects"});
        QCOMPARE(f.asked, QStringList({"Archive project?",
                                       "This will remove Harbourside Clinic from the live project register without "
                                       "permanently deleting it.",
                                       "Archive"}));
        QCOMPARE(f.backend->log(), QStringList{"update projects"});
        QVERIFY(f.backend->calls.first().values.contains("archived_at"));
        // archived_at is the only column sent, so archiving cannot overwrite other fields with the
        // page's copy of them.
        QCOMPARE(f.backend->calls.first().values.size(), 1);
    }

    void deleteAsksDestructivelyThenCallsTheProcedure() {
        WorkspaceFixture f;
        f.readNeverEnds = true;
        ProjectWorkspacePage *page = f.open(workspaceProject());
        page->actionButton("Delete")->click();
        QTRY_COMPARE(f.navigation.log, QStringList{"replace /projects"});
        // Skips the title and checks the message and the button, whose suffix shows that this
        // question, unlike the archive one, is marked destructive.
        QCOMPARE(f.asked.mid(1),
                 QStringList({"This permanently deletes Harbourside Clinic and its linked project records. Use "
                              "archive if you may need it later.",
                              "Delete (destructive)"}));
        // Deletion is a single procedure call, with no separate table writes from the page.
        QCOMPARE(f.backend->log(), QStringList{"rpc delete_project"});
        QCOMPARE(f.backend->calls.first().values.value("p_project_id").toString(), QStringLiteral("p1"));
    }

    void failedWriteStaysOnThePageAndSaysWhy_data() {
        QTest::addColumn<bool>("archive");
        QTest::addColumn<QString>("message");
        QTest::newRow("archive refused") << true
                                         << "The project was not archived. permission denied for table projects";
        QTest::newRow("delete refused") << false << "The project was not deleted. permission denied for table projects";
    }
    void failedWriteStaysOnThePageAndSaysWhy() {
        QFETCH(bool, archive);
        QFETCH(QString, message);
        WorkspaceFixture f;
        f.readNeverEnds = true;
        f.host.show();
        f.backend->answer = [](const BackendCall &) -> QJsonValue {
            // 42501 is PostgreSQL's code for insufficient privilege. The expected text is the
            // page's own sentence followed by this error's message, without the code.
            throw backend::PostgrestError("42501", "permission denied for table projects", {}, {}, 403);
        };
        ProjectWorkspacePage *page = f.open(workspaceProject());
        // Qt does not show a child added to a parent that is already visible, so the page needs
        // its own show().
        page->show();
        page->actionButton(archive ? "Archive" : "Delete")->click();
        QTRY_VERIFY(TransientMessage::current(page));
        QCOMPARE(TransientMessage::current(page)->text(), message);
        // The user stays where they were, with the project still on screen, and can try again.
        QVERIFY(f.navigation.log.isEmpty());
        QCOMPARE(page->view(), ProjectWorkspacePage::View::workspace);
    }
};

} // namespace

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// here, after the definition.
PELLORIN_TEST_MAIN(ProjectWorkspacePageTest)
#include "test_project_workspace_page.moc"
