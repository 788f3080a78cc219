// The module set-up page: what it shows for each state of the project and its programme, where its
// choices lead, and the programme PDF import from the file choice to the planner's draft.

#include "features/planner/presentation/project_module_setup_page.h"

#include "core/errors/app_error.h"
#include "core/platform/app_settings.h"
#include "model/company/data/programme_defaults_providers.h"
#include "features/planner/data/programme_pdf_import.h"
#include "model/programme/data/programme_providers.h"
#include "model/projects/data/projects_providers.h"
#include "features/planner/presentation/programme_pdf_import_review_dialog.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "async/wait_for.h"
#include "fake_defaults_remote.h"
#include "fake_navigation.h"
#include "programme_pdf_fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QCoroTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <utility>

#include "composed_app.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::planner;

namespace {

// Only these four fields are set, the rest keep the defaults of Project. The drop-down label
// "Northgate School · Pre-start" that sourcesLeaveTheProjectOut expects therefore rests on the
// default status, and changing that default breaks the test.
Project setupProject(const QString &id, const QString &name) {
    Project project;
    project.id = id;
    project.workspaceId = "w1";
    project.projectName = name;
    return project;
}

// The id is fixed, so a list built from copies of this task repeats it; that is enough where tests
// count tasks but not where they follow dependencies. The trade is left unset on purpose for the
// review dialog's line: taskWithoutTradeIsToConfirm needs a task without one.
ProgrammeTask setupTask(const QString &name) {
    ProgrammeTask task;
    task.id = "pdf-import-1";
    task.taskName = name;
    task.summarySection = "Imported programme";
    task.startDate = QDate(2026, 1, 12);
    task.endDate = QDate(2026, 1, 16);
    return task;
}

// One page over a provider container whose project register, programme check and defaults the test
// sets, with the page's outside services standing in and logging what they are asked.
class SetupPageFixture {
public:
    // Members are destroyed in reverse order, so the host goes before the navigation and the
    // container it is attached to, and the directory goes last. Keep that order when adding a
    // member.
    QTemporaryDir dir;
    testing::AppContainer container;
    testing::FakeNavigation navigation;
    QWidget host;
    // The tests open p1, which leaves p2 and p3 as the possible sources. The register override
    // reads this list whenever it runs, so a change made after the page has read it needs an
    // invalidate of projectsProvider to arrive.
    QList<Project> projects{setupProject("p1", "Harbourside Clinic"), setupProject("p2", "Northgate School"),
                            setupProject("p3", "Quay Offices")};
    std::optional<bool> programmeExists = false; // none: still loading
    // Affects the read by id and not the register. A test that wants the failure must also take
    // the project out of the list above, as programmeViews does.
    bool projectFails = false;
    bool slowReads = false; // the register and the project's read answer a little later

    // None stands for a picker the user cancelled.
    std::optional<PickedProgrammePdf> picked;
    // By default one task is found and the review is accepted, so a test that sets nothing but the
    // picked file goes all the way to the planner.
    std::function<QList<ProgrammeTask>(const QByteArray &)> extract = [](const QByteArray &) {
        return QList<ProgrammeTask>{setupTask("Strip out")};
    };
    std::function<bool(QWidget *, const QList<ProgrammeTask> &)> review = [](QWidget *, const QList<ProgrammeTask> &) {
        return true;
    };
    // Holds the calls to the page's services in the order they came. Route changes are kept apart,
    // in the log of the navigation.
    QStringList log;
    // The page is a child of the host. Being a QPointer, this turns null if the page is deleted
    // some other way, and the delete in the destructor then does nothing.
    QPointer<ProjectModuleSetupPage> page;

    // All the providers are overridden and the container is attached to the host before open()
    // creates a page, so the page's first read already meets the test's answers. The provider
    // functions capture the fixture itself, which is why a test can still set the fields between
    // building the fixture and opening the page.
    SetupPageFixture() {
        pellorin::detail::resetAppPlatform(dir.path());
        auto storage = ProgrammeDefaultsStorage::create(std::make_shared<testing::FakeDefaultsRemote>());
        container.overrideProvider(
            programmeDefaultsStorageProvider,
            state::Provider<std::shared_ptr<ProgrammeDefaultsStorage>>([storage](state::Ref &) { return storage; }));
        container.overrideProvider(
            projectsProvider,
            state::FutureProvider<QList<Project>>([this](state::Ref &) -> QCoro::Task<QList<Project>> {
                // Without the flag the coroutine runs through with no suspension. With it, 20 ms
                // pass before an answer, long enough for a test to look at what the page shows in
                // the meantime.
                if (slowReads) {
                    co_await QCoro::sleepFor(std::chrono::milliseconds(20));
                }
                // A copy goes out, so a test can edit its own list afterwards without touching
                // what the page has already received.
                co_return QList<Project>(projects);
            }));
        container.overrideFamily(projectProvider, state::FutureProviderFamily<Project, QString>(
                                                      [this](state::Ref &, QString id) -> QCoro::Task<Project> {
                                                          if (slowReads) {
                                                              co_await QCoro::sleepFor(std::chrono::milliseconds(20));
                                                          }
                                                          if (projectFails) {
                                                              throw AppError("Project not found");
                                                          }
                                                          // The name matches no entry of the register, so a
                                                          // check on the shown name can tell whether the page
                                                          // took the project from the register or from this
                                                          // read.
                                                          co_return setupProject(id, "Read by id");
                                                      }));
        container.overrideFamily(programmeStateExistsProvider,
                                 state::ProviderFamily<state::AsyncValue<bool>, QString>(
                                     [this](state::Ref &, QString) -> state::AsyncValue<bool> {
                                         return programmeExists ? state::AsyncValue<bool>::data(*programmeExists)
                                                                : state::AsyncValue<bool>::loading();
                                     }));
        AppNavigation::setCurrent(&navigation);
        state::attachProviderContainer(&host, &container);
        host.resize(1280, 800);
    }
    ~SetupPageFixture() {
        // The page goes first, while the navigation, the container and the callbacks that capture
        // this fixture are all still alive. Left to the host, it would be deleted after the
        // navigation had been reset and after members such as the log were gone.
        delete page;
        AppNavigation::setCurrent(nullptr);
        // Lets go of the temporary directory before the directory removes itself along with the
        // other members.
        pellorin::detail::resetAppPlatform({});
    }

    // The returned functions capture this fixture, so they may not be used after it is gone. Each
    // one writes to the log before it answers, which lets a test check both which steps ran and
    // where the flow stopped.
    ProjectModuleSetupPage::Services services() {
        ProjectModuleSetupPage::Services s;
        s.pickPdf = [this]() -> QCoro::Task<std::optional<PickedProgrammePdf>> {
            log << "pick";
            // The const view makes this a copy, so the fixture keeps its file and a second pick
            // would give the same one.
            co_return std::as_const(picked);
        };
        // The import button's text and state are sampled here, in the middle of the flow, because
        // they are back to normal once the import has ended. The last three values go in through a
        // single arg call, so a percent sign in one of them is not taken for a placeholder of the
        // next.
        s.extractPdf = [this](QByteArray bytes, QString name, QString projectId) -> QCoro::Task<QList<ProgrammeTask>> {
            log << QStringLiteral("extract %1 %2 bytes for %3 while \"%4\"%5")
                       .arg(name)
                       .arg(bytes.size())
                       .arg(projectId, page->importButton()->text(),
                            page->importButton()->isEnabled() ? " enabled" : " disabled");
            co_return extract(bytes);
        };
        s.reviewImport = [this](QWidget *parent, QString name, QList<ProgrammeTask> tasks) -> QCoro::Task<bool> {
            log << QStringLiteral("review %1 with %2 tasks").arg(name).arg(tasks.size());
            co_return review(parent, tasks);
        };
        // The widget is made without a parent, and the tests look it up by its object name beneath
        // the page, so the page has to adopt it. The log entry counts how often a planner was
        // made, which refreshesKeepWhatIsShown relies on.
        s.builderPage = [this](const ProgrammeBuilderRequest &request) -> QWidget * {
            log << "builder in place for " + request.projectId;
            auto *planner = new QWidget;
            planner->setObjectName("planner");
            return planner;
        };
        // A dash marks a value the request left out, which keeps it apart from an empty one. The
        // blank flag is written as 1 or 0.
        s.pushBuilder = [this](const ProgrammeBuilderRequest &request) {
            log << QStringLiteral("push builder %1 blank=%2 source=%3 back=%4 label=%5")
                       .arg(request.projectId)
                       .arg(request.blank)
                       .arg(request.sourceProjectId.value_or("-"), request.backLocation.value_or("-"),
                            request.backLabel.value_or("-"));
        };
        s.openDefaults = [this](QWidget *) { log << "defaults"; };
        return s;
    }

    ProjectModuleSetupPage *open(ProjectModuleSetupPage::Options options,
                                 std::optional<ProjectModuleSetupPage::Services> replaced = std::nullopt) {
        page = new ProjectModuleSetupPage(std::move(options), replaced ? *replaced : services(), &host);
        page->resize(host.size());
        host.show();
        page->show();
        return page;
    }
    // No project is handed over here, so the page has to read p1 itself. The module is left at its
    // default, which gives the programme's page.
    ProjectModuleSetupPage *openProgramme(std::optional<QString> returnLocation = std::nullopt) {
        ProjectModuleSetupPage::Options options;
        options.projectId = "p1";
        options.returnLocation = std::move(returnLocation);
        return open(options);
    }

    // Gives an empty string when no message is up, so an empty expected text in a data row means
    // that the page must stay silent.
    QString message() const {
        const TransientMessage *shown = TransientMessage::current(page);
        return shown ? shown->text() : QString();
    }
    // QComboBox sends activated for a user's choice and not for setCurrentIndex, so the signal is
    // sent by hand. This also makes choosing the entry that is already current count as a choice,
    // as in choose(0) on a fresh box.
    void choose(int index) {
        QComboBox *box = page->sourceBox();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
};

// Tests that open a page build their own fixture, so nothing carries over from one to the next.
// The page fills in as its providers answer; hence a test first waits with a QTRY macro for the
// widget or value it needs, and then checks the rest with plain comparisons.
class TestProjectModuleSetupPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty mode or source stands for an absent one, since the test function turns it into none
    // before the call.
    void builderRoutes_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("hasReturn");
        QTest::addColumn<QString>("route");
        QTest::newRow("blank") << "blank"
                               << "" << false << "/projects/P/programme/builder?mode=blank";
        // Coming from the breakdown adds two fixed parameters after the mode; the return address
        // itself does not become part of the route.
        QTest::newRow("blank from the breakdown")
            << "blank"
            << "" << true << "/projects/P/programme/builder?mode=blank&from=dashboard-breakdown&type=programme";
        QTest::newRow("duplicate sends no mode") << ""
                                                 << "S" << false << "/projects/P/programme/builder?source=S";
        QTest::newRow("import") << "pdf-import"
                                << "" << false << "/projects/P/programme/builder?mode=pdf-import";
        QTest::newRow("nothing") << ""
                                 << "" << false << "/projects/P/programme/builder";
        // The space becomes a plus and the ampersand %26. Left as it is, the ampersand would end
        // the source at "a b" and start another parameter.
        QTest::newRow("source encoded") << ""
                                        << "a b&c" << false << "/projects/P/programme/builder?source=a+b%26c";
    }
    void builderRoutes() {
        QFETCH(QString, mode);
        QFETCH(QString, source);
        QFETCH(bool, hasReturn);
        QFETCH(QString, route);
        const auto given = [](const QString &text) {
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        };
        QCOMPARE(projectmodule::programmeBuilderRoute("P", given(mode), given(source), hasReturn), route);
    }

    // The route segment is not derived from the module's name: projectEvents leads to delay-log.
    // The lookup by name is exact about case, so "Programme" with a capital finds nothing instead
    // of falling back to some module.
    void moduleTexts() {
        QCOMPARE(projectmodule::route("p1", ProjectModuleType::projectEvents), QString("/projects/p1/delay-log"));
        QCOMPARE(projectmodule::statusBody(ProjectModuleType::variations, "Quay Offices"),
                 QString("Choose how the variation and provisional sum register for Quay Offices should be created."));
        QCOMPARE(projectmodule::fromName("projectEvents"), std::optional(ProjectModuleType::projectEvents));
        QCOMPARE(projectmodule::fromName("Programme"), std::nullopt);
    }

    void programmeViews_data() {
        QTest::addColumn<int>("exists"); // -1 loading, 0 no, 1 yes
        QTest::addColumn<bool>("projectFails");
        QTest::addColumn<int>("view");
        QTest::newRow("no programme: workbench") << 0 << false << int(ProjectModuleSetupPage::View::setup);
        QTest::newRow("programme: planner in place") << 1 << false << int(ProjectModuleSetupPage::View::builder);
        QTest::newRow("check still loading") << -1 << false << int(ProjectModuleSetupPage::View::programmeWaiting);
        // The programme check answers "no" here, which alone would give the workbench, so the row
        // proves that the failed project read takes precedence.
        QTest::newRow("project unreadable") << 0 << true << int(ProjectModuleSetupPage::View::error);
    }
    void programmeViews() {
        QFETCH(int, exists);
        QFETCH(bool, projectFails);
        QFETCH(int, view);
        SetupPageFixture f;
        // Turns the column into the three states of the check: -1 becomes none and so loading, 0
        // becomes false, 1 becomes true.
        f.programmeExists = exists < 0 ? std::nullopt : std::optional<bool>(exists == 1);
        f.projectFails = projectFails;
        f.projects = {setupProject("p2", "Northgate School")}; // p1 is read by id
        auto *page = f.openProgramme();
        // Once the view has settled, its widgets must agree with it: the planner stands there only
        // when a programme exists, and the import button is null unless the workbench is up.
        QTRY_COMPARE(int(page->view()), view);
        QCOMPARE(page->findChild<QWidget *>("planner") != nullptr, exists == 1);
        QCOMPARE(page->importButton() != nullptr, exists == 0 && !projectFails);
    }

    // A refresh that changes nothing on show keeps the frame: the planner in place is not made again
    // under the user, nor an open drop-down replaced.
    void refreshesKeepWhatIsShown_data() {
        QTest::addColumn<bool>("programmeExists");
        QTest::newRow("planner in place") << true;
        QTest::newRow("workbench") << false;
    }
    // The register is changed and read again behind an open page. The proof has two halves: the
    // new data must have reached the page, and the widget on show must still be the same object.
    void refreshesKeepWhatIsShown() {
        QFETCH(bool, programmeExists);
        SetupPageFixture f;
        f.programmeExists = programmeExists;
        auto *page = f.openProgramme();
        // The two candidates are p2 and p3. They are loaded with the planner in place as well, so
        // this wait serves both rows.
        QTRY_VERIFY(page->candidates().size() == 2);
        // A QPointer turns null when its widget is deleted, so a frame that was rebuilt fails the
        // check below even if an identical one took its place.
        const QPointer<QWidget> shown = programmeExists ? page->findChild<QWidget *>("planner") : page->sourceBox();
        QVERIFY(shown);
        f.projects[1].jobNumber = "J-77"; // read again, shown nowhere
        // The drop-down lists source names, so with the workbench a new name would be a real
        // change on show and a rebuild would be justified. The name is therefore changed for the
        // planner's row alone.
        if (programmeExists) {
            f.projects[2].projectName = "Quay Offices Phase 2"; // a source name: not shown with the planner
        }
        f.container.invalidate(projectsProvider);
        // Waiting for the new job number makes sure that the refresh has arrived. Without it the
        // checks below could pass simply because nothing had happened yet.
        QTRY_COMPARE(page->candidates().first().jobNumber, std::optional<QString>("J-77"));
        QCOMPARE(f.log.count("builder in place for p1"), programmeExists ? 1 : 0);
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
    }

    // Of the three projects p1 is the one being set up, so two remain and index 1 is p3. Having
    // entries in the box does not count as a choice: the duplicate button stays disabled, with its
    // hint as text, until the user picks one.
    void sourcesLeaveTheProjectOut() {
        SetupPageFixture f;
        auto *page = f.openProgramme();
        QTRY_VERIFY(page->sourceBox() && page->sourceBox()->count() == 2);
        QCOMPARE(page->sourceBox()->itemText(0), QString("Northgate School · Pre-start"));
        QCOMPARE(page->duplicateButton()->text(), QString("Choose source first"));
        QVERIFY(!page->duplicateButton()->isEnabled());
        f.choose(1);
        QCOMPARE(page->selectedSource(), std::optional<QString>("p3"));
        QCOMPARE(page->duplicateButton()->text(), QString("Duplicate programme"));
        page->duplicateButton()->click();
        QCOMPARE(f.navigation.log, QStringList{"replace /projects/p1/programme/builder?source=p3"});
    }

    // The strip shows what the programme will pull through, and "Defaults" opens the editor.
    void workbenchDefaultsStrip() {
        SetupPageFixture f;
        auto *page = f.openProgramme();
        QTRY_VERIFY(page->importButton());
        QStringList chips;
        QPushButton *defaults = nullptr;
        for (QLabel *label : page->findChildren<QLabel *>()) {
            // A chip is recognised by its "pill" property and read through its tool tip. Hidden
            // labels are skipped so that they cannot add to the list.
            if (label->isVisible() && label->property("pill").isValid()) {
                chips << label->toolTip();
            }
        }
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
            if (button->isVisible() && button->text().trimmed() == "Defaults") {
                defaults = button;
            }
        }
        // The order of the chips is compared too. The extra parentheses are needed because the
        // preprocessor does not treat braces as grouping and would split the macro's arguments at
        // the commas.
        QCOMPARE(chips,
                 (QStringList{"Project: Harbourside Clinic", "Address: Project address", "Title: Programme of Works",
                              "Format: A3 Landscape", "Logo: Blank if unset", "Trade key: On"}));
        QVERIFY(defaults);
        defaults->click();
        QCOMPARE(f.log, QStringList{"defaults"});
    }

    // A long project name keeps the workbench's lead to two lines, cut with an ellipsis.
    void longNameLeadIsClampedToTwoLines() {
        SetupPageFixture f;
        // The phrase has 55 characters, so six of them make a name of 330, too long for two lines
        // at the host's width. It is set before the page opens, so the first read already brings
        // it.
        f.projects[0].projectName = QString("Harbourside Medical Centre Refurbishment and Extension ").repeated(6);
        auto *page = f.openProgramme();
        QTRY_VERIFY(page->importButton());
        QLabel *lead = nullptr;
        for (QLabel *label : page->findChildren<QLabel *>()) {
            // The label is found by its tool tip, which keeps the whole sentence; the end of the
            // sentence is missing from the visible text, as that is what gets cut.
            if (label->isVisible() && label->toolTip().endsWith("title page defaults automatically.")) {
                lead = label;
            }
        }
        QVERIFY(lead);
        // One line break means two lines. The last check covers the room given to the label: the
        // text could be cut correctly and still be squeezed into the height of a single line.
        QTRY_COMPARE(lead->text().count('\n'), 1);
        QVERIFY(lead->text().endsWith(QChar(0x2026)));
        QVERIFY(lead->height() >= 2 * lead->fontMetrics().lineSpacing());
    }

    // With no other project in the register the box stays in place, empty and disabled, and the
    // button beside it cannot be used either.
    void aloneInTheWorkspaceOffersNoSource() {
        SetupPageFixture f;
        f.projects = {setupProject("p1", "Harbourside Clinic")};
        auto *page = f.openProgramme();
        QTRY_VERIFY(page->sourceBox());
        QCOMPARE(page->sourceBox()->count(), 0);
        QVERIFY(!page->sourceBox()->isEnabled());
        QVERIFY(!page->duplicateButton()->isEnabled());
    }

    void openingTheBuilder_data() {
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<bool>("fromTender");
        QTest::addColumn<QString>("returnLocation");
        QTest::addColumn<QStringList>("navigation");
        QTest::addColumn<QStringList>("pushed");
        QTest::newRow("by address") << false << false << ""
                                    << QStringList{"replace /projects/p1/programme/builder?mode=blank"}
                                    << QStringList{};
        // The return address only decides that the two breakdown parameters are added; unlike in
        // the tender row, it is not passed on itself.
        QTest::newRow("by address from the breakdown")
            << false << false << "/dashboard?breakdown=programme"
            << QStringList{"replace /projects/p1/programme/builder?mode=blank&from=dashboard-breakdown&type=programme"}
            << QStringList{};
        // From a tender nothing may reach the navigation log. The builder is pushed on top
        // instead, and the request carries the way back together with its label.
        QTest::newRow("from a tender: pushed")
            << true << true << "/pre-construction?tender=t1" << QStringList{}
            << QStringList{"push builder p1 blank=1 source=- back=/pre-construction?tender=t1 "
                           "label=Back to pre-construction tender"};
    }
    // Presses the blank button and then the page's own way out. The second row has a return
    // address, yet its action button still leads to the project overview, so the address does not
    // change that button.
    void openingTheBuilder() {
        QFETCH(bool, handedOver);
        QFETCH(bool, fromTender);
        QFETCH(QString, returnLocation);
        QFETCH(QStringList, navigation);
        QFETCH(QStringList, pushed);
        SetupPageFixture f;
        ProjectModuleSetupPage::Options options;
        options.projectId = "p1";
        options.openedFromTender = fromTender;
        if (handedOver) {
            options.project = setupProject("p1", "Harbourside Clinic");
        }
        if (!returnLocation.isEmpty()) {
            options.returnLocation = returnLocation;
        }
        auto *page = f.open(options);
        QTRY_VERIFY(page->blankButton());
        page->blankButton()->click();
        // Has to be compared before the action button is pressed, because that click adds its own
        // entry to the same log.
        QCOMPARE(f.navigation.log, navigation);
        QCOMPARE(f.log.filter("push"), pushed);
        QCOMPARE(page->actionButton()->text(), fromTender ? QString("Tender workspace") : QString("Project overview"));
        page->actionButton()->click();
        QCOMPARE(f.navigation.log.last(), fromTender ? QString("pop") : QString("replace /projects/p1"));
    }

    void handedOverProjectShowsAtOnceAndIsReadAgain() {
        SetupPageFixture f;
        ProjectModuleSetupPage::Options options;
        options.projectId = "p1";
        options.project = setupProject("p1", "Harbourside (as handed over)");
        // Must be set before the page opens. The delayed reads guarantee that the two checks after
        // opening see the handed-over project and nothing newer.
        f.slowReads = true;
        auto *page = f.open(options);
        // Deliberately a plain comparison with no waiting: the name has to be right as soon as the
        // page exists.
        QCOMPARE(page->shownProject()->projectName, QString("Harbourside (as handed over)"));
        QCOMPARE(int(page->view()), int(ProjectModuleSetupPage::View::setup));
        // The register's name wins in the end. Had the page settled for the read by id, it would
        // say "Read by id".
        QTRY_COMPARE(page->shownProject()->projectName, QString("Harbourside Clinic"));
    }

    // For the variations module the choices change the page's status title and lead nowhere, which
    // the empty navigation log confirms at the end. A later choice replaces an earlier one: first
    // blank, then duplicated.
    void otherModulesRecordTheChoiceOnly() {
        SetupPageFixture f;
        ProjectModuleSetupPage::Options options;
        options.projectId = "p1";
        options.module = ProjectModuleType::variations;
        auto *page = f.open(options);
        // The button is tested first because it is null until the workbench is built, and the box
        // is then safe to ask for its count.
        QTRY_VERIFY(page->blankButton() && page->sourceBox()->count() == 2);
        QCOMPARE(page->statusTitle(), QString("Not set up"));
        QCOMPARE(page->blankButton()->text(), QString("Create blank variation register"));
        page->blankButton()->click();
        QCOMPARE(page->statusTitle(), QString("Blank variation register created"));
        // Creating a blank register does not choose a source, so duplicating remains closed until
        // the next step.
        QVERIFY(!page->duplicateButton()->isEnabled());
        f.choose(0);
        page->duplicateButton()->click();
        QCOMPARE(page->statusTitle(), QString("Duplicated from Northgate School"));
        // The source leaves the register: the status no longer names it.
        f.projects.removeAt(1);
        // The title falls back to the word "project", so the source's name is looked up in the
        // current register and not remembered from the click.
        f.container.invalidate(projectsProvider);
        QTRY_COMPARE(page->statusTitle(), QString("Duplicated from project"));
        QVERIFY(f.navigation.log.isEmpty());
    }

    // The rows follow the flow from step to step, and the expected steps show where each one
    // stops. Columns past that point have no effect: the cancelled row says one task and accepted,
    // but neither is reached.
    void importFlow_data() {
        QTest::addColumn<qint64>("size"); // -1: picker cancelled
        QTest::addColumn<int>("found");   // tasks the extraction finds; -1: it fails
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("navigation");
        // The placeholder takes the byte count of the row. The quoted part is what the fixture
        // sampled during extraction, so these rows also prove that the button is disabled and
        // renamed while the file is read.
        const QString extracting = "extract plan.pdf %1 bytes for p1 while \"Reading programme…\" disabled";
        QTest::newRow("cancelled") << qint64(-1) << 1 << true << "" << QStringList{"pick"} << QStringList{};
        QTest::newRow("empty file") << qint64(0) << 1 << true << "The selected PDF could not be read."
                                    << QStringList{"pick"} << QStringList{};
        // 8 MiB is 8 × 1024 × 1024 = 8388608 bytes and the limit is inclusive: this size is
        // refused before extraction, while the next row, one byte smaller, goes through to the
        // review.
        QTest::newRow("one byte over 8 MiB") << qint64(8388609) << 1 << true << "Please choose a PDF smaller than 8 MB."
                                             << QStringList{"pick"} << QStringList{};
        QTest::newRow("exactly 8 MiB is read")
            << qint64(8388608) << 1 << false << ""
            << QStringList{"pick", extracting.arg(8388608), "review plan.pdf with 1 tasks"} << QStringList{};
        QTest::newRow("no activities") << qint64(10) << 0 << true << "No programme activities were found in this PDF."
                                       << QStringList{"pick", extracting.arg(10)} << QStringList{};
        // The row has the same steps as the one with no activities, and just the message tells the
        // two apart. Neither opens the review.
        QTest::newRow("extraction fails")
            << qint64(10) << -1 << true << "The selected PDF could not be opened. It may be damaged or not a PDF."
            << QStringList{"pick", extracting.arg(10)} << QStringList{};
        QTest::newRow("review cancelled")
            << qint64(10) << 2 << false << "" << QStringList{"pick", extracting.arg(10), "review plan.pdf with 2 tasks"}
            << QStringList{};
        QTest::newRow("accepted") << qint64(10) << 2 << true << ""
                                  << QStringList{"pick", extracting.arg(10), "review plan.pdf with 2 tasks"}
                                  << QStringList{"replace /projects/p1/programme/builder?mode=pdf-import"};
    }
    void importFlow() {
        QFETCH(qint64, size);
        QFETCH(int, found);
        QFETCH(bool, accepted);
        QFETCH(QString, message);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, navigation);
        SetupPageFixture f;
        if (size >= 0) {
            // Above the limit the bytes stay empty while the size is still given, which is how the
            // real picker answers, as choosingAFile shows. The refusal must therefore go by the
            // size.
            f.picked = PickedProgrammePdf{"plan.pdf", size,
                                          size <= programmePdfSizeLimit ? QByteArray(size, 'x') : QByteArray()};
        }
        f.extract = [found](const QByteArray &) {
            // Thrown inside the extraction coroutine, the error surfaces where the page awaits it,
            // and its text is what the user must see.
            if (found < 0) {
                throw AppError(QString::fromUtf8(programmePdfDamagedMessage));
            }
            return QList<ProgrammeTask>(found, setupTask("Strip out"));
        };
        f.review = [accepted](QWidget *, const QList<ProgrammeTask> &) { return accepted; };
        auto *page = f.openProgramme();
        QTRY_VERIFY(page->importButton());
        // Runs the whole flow to its end, so the checks after it need no waiting.
        async::waitForTask(page->importProgrammePdf());
        QCOMPARE(f.log, steps);
        QCOMPARE(f.message(), message);
        QCOMPARE(f.navigation.log, navigation);
        // The draft is kept exactly when the flow went on to the planner.
        QCOMPARE(f.container.read(programmePdfImportDraftProvider("p1")).size(), navigation.isEmpty() ? 0 : found);
        // The button must be usable again after each of these outcomes, including the one where
        // extraction throws.
        QVERIFY(!page->isImporting());
        QCOMPARE(page->importButton()->text(), QString("Choose PDF programme"));
        QVERIFY(page->importButton()->isEnabled());
    }

    // The request says neither blank nor a source, so the draft is what brings the imported tasks
    // to the builder: it holds the one task from the fixture's default extraction. As with the
    // blank choice from a tender, the route is left alone.
    void acceptedImportFromATenderPushesTheBuilder() {
        SetupPageFixture f;
        f.picked = PickedProgrammePdf{"plan.pdf", 10, QByteArray(10, 'x')};
        ProjectModuleSetupPage::Options options;
        options.projectId = "p1";
        options.project = setupProject("p1", "Harbourside Clinic");
        options.openedFromTender = true;
        options.returnLocation = "/pre-construction?tender=t1";
        auto *page = f.open(options);
        QTRY_VERIFY(page->importButton());
        async::waitForTask(page->importProgrammePdf());
        QCOMPARE(f.log.filter("push"), QStringList{"push builder p1 blank=0 source=- back=/pre-construction?tender=t1 "
                                                   "label=Back to pre-construction tender"});
        QVERIFY(f.navigation.log.isEmpty());
        QCOMPARE(f.container.read(programmePdfImportDraftProvider("p1")).size(), 1);
    }

    // A generated programme PDF read for real, reviewed in the real dialog and handed to the planner.
    void importOfAGeneratedProgramme() {
        SetupPageFixture f;
        const QByteArray pdf = testing::programmePdf(testing::sampleProgrammeRows(), {true, true});
        f.picked = PickedProgrammePdf{"Harbourside programme.pdf", pdf.size(), pdf};
        // Picking stays with the fixture, which supplies the generated file; just the extraction
        // and the review are swapped for the real ones. They write nothing to the fixture's log,
        // so the checks below use the dialog, the draft and the navigation.
        ProjectModuleSetupPage::Services services = f.services();
        services.extractPdf = ProgrammePdfImportService::extract;
        services.reviewImport = showProgrammePdfImportReviewDialog;
        ProjectModuleSetupPage::Options options;
        options.projectId = "p1";
        options.returnLocation = "/dashboard?breakdown=programme";
        auto *page = f.open(options, services);
        QTRY_VERIFY(page->importButton());

        QString summary;
        QStringList listed;
        QTimer answer;
        // The dialog opens while the import is being awaited further down, so it has to be
        // answered from the event loop. The timer looks for it every 10 ms and is started before
        // the wait; started after it, nothing would ever press the button.
        QObject::connect(&answer, &QTimer::timeout, &answer, [&] {
            if (auto *dialog = page->findChild<ProgrammePdfImportReviewDialog *>()) {
                // Stopped before the click, so that a tick arriving while the dialog closes cannot
                // answer it a second time. The texts are read first for the same reason: the click
                // ends the dialog.
                answer.stop();
                summary = dialog->summaryText();
                listed = dialog->listedTasks();
                for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                    if (button->text().trimmed() == "Review in planner") {
                        button->click();
                    }
                }
            }
        });
        answer.start(10);
        async::waitForTask(page->importProgrammePdf());

        QCOMPARE(summary, QString("Harbourside programme.pdf\n6 activities found · 05/01/2026 to 20/02/2026"));
        QCOMPARE(listed.at(2), QString("Strip out\nImported programme · Demolition · 12/01/2026–16/01/2026"));
        // What the planner will find under this project's id. The tasks must keep the order in
        // which they were listed.
        const QList<ProgrammeTask> draft = f.container.read(programmePdfImportDraftProvider("p1"));
        QStringList names;
        for (const ProgrammeTask &task : draft) {
            names << task.taskName;
        }
        QCOMPARE(names, (QStringList{"Site set-up", "Start on site", "Strip out", "Partitions", "Suspended ceilings",
                                     "Handover"}));
        // Index 3 is Partitions. Its link names another task by the id given during the import, so
        // dependencies survive the way from the PDF to the draft.
        QCOMPARE(draft.at(3).dependencies.first().predecessorId, QString("pdf-import-3"));
        QCOMPARE(f.navigation.log, QStringList{"replace /projects/p1/programme/builder?mode=pdf-import"
                                               "&from=dashboard-breakdown&type=programme"});
    }

    // The platform's dialog, driven as a user would: a file the import would refuse for its size is
    // never loaded, and each choice gets the refusal (or none) the page shows.
    void choosingAFile_data() {
        // The size is what the picker reports and the loaded count is what it holds in memory. The
        // last two rows both load nothing but get different refusals, which works because the size
        // is reported truthfully even when the content is not read.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("loaded");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("small") << qint64(3) << qint64(3) << "";
        QTest::newRow("exactly 8 MiB") << qint64(8388608) << qint64(8388608) << "";
        QTest::newRow("one byte over") << qint64(8388609) << qint64(0) << "Please choose a PDF smaller than 8 MB.";
        QTest::newRow("empty") << qint64(0) << qint64(0) << "The selected PDF could not be read.";
    }
    void choosingAFile() {
        QFETCH(qint64, size);
        QFETCH(qint64, loaded);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString path = dir.filePath("Harbourside programme.pdf");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Sets the length without writing any content, as these checks depend on the size alone.
        QVERIFY(file.resize(size));
        file.close();
        QString filter;
        QObject answering; // the answer goes with this test, should the dialog never open
        // Queued before the picker is called, so it runs as soon as the event loop turns with the
        // dialog open. If the active modal widget is not a QFileDialog the cast gives null,
        // nothing is chosen and the filter stays empty.
        QTimer::singleShot(0, &answering, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                filter = dialog->nameFilters().join(';');
                dialog->selectFile(path);
                // QFileDialog declares accept as protected, so it is invoked by name through the
                // meta-object system.
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        const auto picked = async::waitForTask(pickProgrammePdf());
        QCOMPARE(filter, QString("PDF files (*.pdf *.PDF)"));
        // Guards the lines below, which look into the optional.
        QVERIFY(picked);
        QCOMPARE(picked->name, QString("Harbourside programme.pdf"));
        QCOMPARE(picked->size, size);
        QCOMPARE(qint64(picked->bytes.size()), loaded);
        QCOMPARE(programmePdfRefusal(*picked).value_or(QString()), refusal);
    }

    // The line is built by a static function, so no dialog is needed. A missing trade is spelt out
    // for the user to confirm instead of leaving a gap between the separators.
    void taskWithoutTradeIsToConfirm() {
        ProgrammeTask task = setupTask("Unlisted works");
        QCOMPARE(ProgrammePdfImportReviewDialog::detailLine(task),
                 QString("Imported programme · Trade to confirm · 12/01/2026–16/01/2026"));
        task.trade = "Joinery";
        QCOMPARE(ProgrammePdfImportReviewDialog::detailLine(task),
                 QString("Imported programme · Joinery · 12/01/2026–16/01/2026"));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProjectModuleSetupPage)
#include "test_project_module_setup_page.moc"
