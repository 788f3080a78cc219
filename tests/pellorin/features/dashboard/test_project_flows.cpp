// The dashboard page's writing flows over stand-ins: where a new project starts for each member,
// the status change with its completion evidence and roll-back, and the lead action journal.

#include "dashboard_fixtures.h"
#include "event_turns.h"
#include "fake_navigation.h"

#include "async/wait_for.h"
#include "core/platform/app_settings.h"
#include "features/dashboard/data/dashboard_page_data.h"
#include "features/dashboard/presentation/dashboard_page.h"
#include "features/dashboard/presentation/dashboard_project_flows.h"
#include "shared/kit/transient_message.h"

#include "composed_app.h"
#include "state/provider_scope.h"

#include "test_registry.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <utility>

using namespace pellorin;
using namespace pellorin::dashboard;
using namespace pellorin::dashboard_testing;
using async::waitForTask;

namespace {

// Runs the dashboard page's new-project, status and lead-action flows and checks them through what
// they leave behind: ordered call logs, navigation entries and the message shown on the page.
// FlowFixture owns a page, its container and the ports that the page calls. FlowServices supplies
// the status and lead flows with lambdas that share one log and one set of preset answers. A test
// that needs its own port sets it on the fixture and calls open() again before it drives the page.
// The data rows hold the expected logs, so the order of steps is tested as well as their presence.
class FlowPageData : public DashboardPageData {
public:
    // Handed out by snapshot() as it stands; the fixture fills it before it builds the first page.
    DashboardPageSnapshot value;
    DashboardPageSnapshot snapshot() const override { return value; }
    void retryAll() override { }
    void retrySupplementary() override { }
    void exitSupportView() override { }
    QCoro::Task<> signOut() override { co_return; }
};

// An unlisted kind gives a member with neither a job title nor a role. The inactive manager keeps
// the manager role and differs only in the "invited" status, so a refusal for that kind comes from
// the status and not from the role.
WorkspaceMember flowMember(const QString &kind) {
    WorkspaceMember member;
    member.id = QStringLiteral("m-1");
    member.workspaceId = QStringLiteral("w-1");
    if (kind == QLatin1String("estimator")) {
        member.jobTitle = QStringLiteral("Senior Estimator");
    } else if (kind == QLatin1String("manager")) {
        member.companyRole = CompanyRole::manager;
    } else if (kind == QLatin1String("inactive manager")) {
        member.companyRole = CompanyRole::manager;
        member.status = QStringLiteral("invited");
    }
    return member;
}

// The fixed id and name reappear in the expected results: "p-1" starts the evidence storage path,
// and "Mill Lane" opens the status messages.
Project flowProject(ProjectStatus status, const QString &workspace = QStringLiteral("w-1")) {
    Project project;
    project.id = QStringLiteral("p-1");
    project.projectName = QStringLiteral("Mill Lane");
    project.workspaceId = workspace;
    project.status = status;
    return project;
}

// With workspaceKnown false the workspace is still loading, which is not the same as loaded and
// empty. The support kind is the reverse case for the member: loaded, but with no value, next to
// the platform admin flag and a support workspace id.
DashboardPageSnapshot flowSnapshot(const QString &kind, bool workspaceKnown = true) {
    DashboardPageSnapshot s;
    s.workspace = workspaceKnown
                      ? state::AsyncValue<std::optional<Workspace>>::data(Workspace{"w-1", "Quay Build", {}, {}})
                      : state::AsyncValue<std::optional<Workspace>>::loading();
    if (kind == QLatin1String("support")) {
        s.member = state::AsyncValue<std::optional<WorkspaceMember>>::data(std::nullopt);
        s.platformAdmin = true;
        s.supportWorkspaceId = QStringLiteral("w-1");
    } else {
        s.member = state::AsyncValue<std::optional<WorkspaceMember>>::data(flowMember(kind));
    }
    // The order and the blank id matter. When the workspace is unknown the form is expected to
    // open for "w-2", so the flow has to pass over the first project, whose workspace id is two
    // spaces.
    s.projects = state::AsyncValue<QList<Project>>::data(
        {flowProject(ProjectStatus::active, QStringLiteral("  ")), flowProject(ProjectStatus::active, "w-2")});
    s.commercial = state::AsyncValue<CommercialPortfolioSummary>::data({});
    s.feature = state::AsyncValue<DashboardFeatureSummary>::data({});
    return s;
}

// No message gives a null QString, which compares equal to "", so a row with an empty expected
// message means that nothing was shown.
QString shownMessage(QWidget *page) {
    TransientMessage *message = TransientMessage::current(page);
    return message ? message->text() : QString();
}

// The port lambdas capture this, and the app navigation holds a pointer to the navigation member,
// so a fixture has to stay at one address for its whole life.
struct FlowFixture {
    QTemporaryDir dir;
    testing::FakeNavigation navigation;
    std::shared_ptr<FlowPageData> data = std::make_shared<FlowPageData>();
    // The page's ties, bound in the container each page is placed in.
    DashboardPagePorts ports;
    // The page is attached to this container by raw pointer, so the container has to outlive the
    // page.
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<DashboardPage> page;
    QStringList calls;
    // Stays empty until the chooser port is called. has_value() therefore tells whether the
    // chooser was offered at all, and the value tells which flag it was given.
    std::optional<bool> preconstructionOnly;
    // The chooser's answer; left empty, it acts as a cancelled chooser.
    std::optional<NewProjectDestination> destination;
    // Runs inside the form port, while the page's openProjectForm() is still waiting for it, so a
    // test can look at the page's state at that moment. It may be left unset.
    std::function<void()> duringForm;

    // The order counts: the platform gets the temporary directory before it is initialised, and
    // the ports and the snapshot are filled before open() builds a page over them.
    explicit FlowFixture(const DashboardPageSnapshot &snapshot) {
        pellorin::detail::resetAppPlatform(dir.path());
        waitForTask(initialiseAppPlatform());
        AppNavigation::setCurrent(&navigation);
        ports.chooseNewProjectDestination = [this](QWidget *,
                                                   bool only) -> QCoro::Task<std::optional<NewProjectDestination>> {
            preconstructionOnly = only;
            // std::as_const makes this a const lvalue, so the preset answer is copied and not
            // moved out, and it is still there for a later call.
            co_return std::as_const(destination);
        };
        ports.openProjectForm = [this](QWidget *, std::optional<QString> workspace,
                                       ProjectStatus status) -> QCoro::Task<> {
            // One entry per opened form, for example "form w-1 planned". A missing workspace would
            // read "none", so it can't be mistaken for a blank id.
            calls << QStringLiteral("form ") + workspace.value_or("none") + QLatin1Char(' ') +
                         projectstatus::valueName(status);
            if (duringForm) {
                duringForm();
            }
            co_return;
        };
        data->value = snapshot;
        open();
    }
    // A new page over the data, in a new composed container that binds `ports`.
    void open() {
        // The old page goes first, because the next line destroys the container it is attached to.
        page.reset();
        container = testing::composedContainer();
        bindPort(*container, dashboardPagePort, ports);
        page = std::make_unique<DashboardPage>(QString(), data);
        state::attachProviderContainer(page.get(), container.get());
        page->resize(1280, 800);
        page->show();
    }
    // Teardown runs in reverse: the page, then the container it points to, then the global
    // navigation pointer, which would otherwise dangle once the navigation member is gone. Members
    // are destroyed after this body, so the temporary directory still exists when the platform is
    // reset.
    ~FlowFixture() {
        page.reset();
        container.reset();
        AppNavigation::setCurrent(nullptr);
        pellorin::detail::resetAppPlatform({});
    }
};

// Stand-ins for every service of the status and lead flows; each call is logged.
struct FlowServices {
    QStringList log;
    // Empty stands for a cancelled status chooser.
    std::optional<ProjectStatus> chosen;
    // Empty stands for a cancelled evidence dialog. A selection without a file is a different
    // answer: the status change then goes ahead.
    std::optional<project_records::CompletionEvidenceSelection> evidence;
    // The workflow document that load returns. This default reads back as stage 1 in the save
    // entries; after a reset there is no document, and the saves show stage 0.
    std::optional<QString> stored = QStringLiteral(R"({"stage":"meeting_scheduled"})");
    QString failing; // the step that throws
    LeadJournalMap journal;
    // Empty makes fetchJournal throw, while an empty list would be a successful fetch with no
    // entries.
    std::optional<QList<LeadActionJournalEntry>> fetched;
    QList<LeadActionJournalEntry> dialogSaw;
    std::optional<preconstruction::pipeline_follow_up::LeadActionUpdate> update;
    // Stays empty until storeJournal succeeds, so it also tells whether anything was stored.
    std::optional<LeadJournalMap> storedJournal;
    // A fixed clock with 123 milliseconds, so that the expected timestamps and local ids are exact
    // and a loss of the milliseconds would show.
    QDateTime now = QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0, 123), Qt::UTC);

    // Logs before it throws, so a failing step still appears in the log. Only the first word is
    // matched: with failing set to "status", the step "status defectsPeriod" is logged and then
    // throws "status refused", the text that ends the expected message. An empty failing matches
    // no step, since each name begins with a word.
    void step(const QString &name) {
        log << name;
        if (failing == name.section(QLatin1Char(' '), 0, 0)) {
            throw AppError(name.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" refused"));
        }
    }

    // Each call builds a new set of lambdas over the same object, so the log and the answers are
    // shared between sets, and this object has to outlive any flow that uses them.
    DashboardProjectFlowServices services() {
        DashboardProjectFlowServices s;
        s.chooseStatus = [this](QWidget *, Project) -> QCoro::Task<std::optional<ProjectStatus>> {
            // The chooser writes no log entry, which is why a cancelled change is expected to
            // leave the log completely empty.
            co_return std::as_const(chosen);
        };
        s.chooseEvidence = [this](QWidget *,
                                  Project) -> QCoro::Task<std::optional<project_records::CompletionEvidenceSelection>> {
            // Logged directly and not through step(), so the failing setting has no effect on this
            // dialog.
            log << QStringLiteral("evidence asked");
            co_return std::as_const(evidence);
        };
        s.files.uploadPdf = [this](QByteArray, QString folder, QString name, QString project) -> QCoro::Task<QString> {
            step(QStringLiteral("upload ") + folder + QLatin1Char('/') + name);
            // Builds the path that later entries must repeat: project "p-1" and name "pc.pdf" give
            // "p-1/completion-evidence/1-pc.pdf". The save entry has to carry this path, and a
            // roll-back has to delete it.
            co_return project + QStringLiteral("/completion-evidence/1-") + name;
        };
        s.files.deleteFiles = [this](QStringList paths) -> QCoro::Task<> {
            step(QStringLiteral("delete ") + paths.join(','));
            co_return;
        };
        s.files.saveWorkflow = [this](QString, QString json) -> QCoro::Task<> {
            // The JSON is parsed with the app's own reader, so the log compares the stage and the
            // documents and does not depend on key order or spacing.
            const DefectsWorkflowState state = defectsWorkflowStateFromJson(json);
            QStringList documents;
            for (const ProjectCompletionEvidence &document : state.handoverDocuments) {
                documents << document.storagePath + QLatin1Char('@') + document.uploadedAt.toString(Qt::ISODateWithMs);
            }
            // A state without documents still leaves the space after the stage, hence the expected
            // entries "save 1 " and "save 0 " with a trailing space.
            step(QStringLiteral("save ") + QString::number(int(state.stage)) + QLatin1Char(' ') + documents.join(','));
            co_return;
        };
        s.loadWorkflow = [this](QString) -> QCoro::Task<std::optional<QString>> {
            step(QStringLiteral("load"));
            co_return std::as_const(stored);
        };
        s.updateStatus = [this](QString, ProjectStatus status) -> QCoro::Task<> {
            step(QStringLiteral("status ") + projectstatus::valueName(status));
            co_return;
        };
        s.journal = [this] { return journal; };
        s.fetchJournal = [this](QString lead) -> QCoro::Task<QList<LeadActionJournalEntry>> {
            step(QStringLiteral("fetch ") + lead);
            // The fetch is logged before this check, so a failed fetch leaves the same log entry
            // as a successful one.
            if (!fetched) {
                throw AppError(QStringLiteral("offline"));
            }
            co_return *fetched;
        };
        s.askLeadAction = [this](QWidget *, PotentialLeadSummary, QList<LeadActionJournalEntry> entries)
            -> QCoro::Task<std::optional<preconstruction::pipeline_follow_up::LeadActionUpdate>> {
            // Keeps the entries the dialog was given, which shows whether the fetched or the local
            // journal reached it. The dialog itself is not logged.
            dialogSaw = entries;
            co_return std::as_const(update);
        };
        s.addJournalEntry = [this](preconstruction::pipeline_follow_up::LeadActionUpdate u, QString lead,
                                   QString workspace) -> QCoro::Task<LeadActionJournalEntry> {
            step(QStringLiteral("add ") + lead + QLatin1Char(' ') + workspace + QLatin1Char(' ') + u.summary);
            LeadActionJournalEntry entry;
            // This id marks the entry as the one the service returned; finding it in the stored
            // journal shows that the flow keeps the returned entry and not one it made itself.
            entry.id = QStringLiteral("server-1");
            entry.summary = u.summary;
            co_return entry;
        };
        s.storeJournal = [this](LeadJournalMap map) -> QCoro::Task<> {
            step(QStringLiteral("store"));
            // Set only after the step has passed, so a refused store leaves storedJournal empty.
            storedJournal = map;
            co_return;
        };
        s.now = [this] { return now; };
        return s;
    }
};

LeadActionJournalEntry flowEntry(const QString &id) {
    LeadActionJournalEntry entry;
    entry.id = id;
    entry.summary = QStringLiteral("Entry ") + id;
    return entry;
}

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// Each run builds its own fixture, so no page, log or answer carries over between rows.
class TestProjectFlows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useLondonTime(); }

    void destinationsByRole_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("preconstructionOnly");
        QTest::newRow("estimator") << "estimator" << true << true;
        QTest::newRow("manager") << "manager" << true << false;
        QTest::newRow("support view without a member") << "support" << true << false;
        // The last column is not read in this row, because the chooser is never offered.
        QTest::newRow("inactive manager") << "inactive manager" << false << false;
    }
    void destinationsByRole() {
        QFETCH(bool, preconstructionOnly);
        QFETCH(QString, kind);
        QFETCH(bool, offered);
        FlowFixture fixture(flowSnapshot(kind));
        // The destination is left empty, so the chooser is cancelled once it has been asked; only
        // the question and its flag matter here.
        waitForTask(fixture.page->openProjectForm());
        QCOMPARE(fixture.preconstructionOnly.has_value(), offered);
        if (offered) {
            QCOMPARE(*fixture.preconstructionOnly, preconstructionOnly);
            QVERIFY(shownMessage(fixture.page.get()).isEmpty());
        } else {
            QCOMPARE(
                shownMessage(fixture.page.get()),
                QStringLiteral("Only company admins, managers and Preconstruction team members can add projects."));
        }
        QCOMPARE(new_project::destinationRows(true).size(), 3);
        QCOMPARE(new_project::destinationRows(false).size(), 7);
    }

    void destinationOutcome_data() {
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("workspaceKnown");
        QTest::addColumn<QStringList>("navigation");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("tender submitted routes") << int(NewProjectDestination::tenderSubmitted) << true
                                                 << QStringList{"go /pre-construction?add=submitted"} << QStringList();
        QTest::newRow("lead routes") << int(NewProjectDestination::lead) << true
                                     << QStringList{"go /pre-construction?section=leads&add=lead"} << QStringList();
        QTest::newRow("pre-start opens the form")
            << int(NewProjectDestination::preStart) << true << QStringList() << QStringList{"form w-1 planned"};
        // The workspace is still loading here, so the id has to come from the projects: the blank
        // one is skipped and "w-2" is used.
        QTest::newRow("unknown workspace: the first project's")
            << int(NewProjectDestination::defects) << false << QStringList() << QStringList{"form w-2 defectsPeriod"};
    }
    void destinationOutcome() {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, navigation);
        QFETCH(int, destination);
        QFETCH(bool, workspaceKnown);
        FlowFixture fixture(flowSnapshot(QStringLiteral("manager"), workspaceKnown));
        fixture.destination = NewProjectDestination(destination);
        bool openingWhileForm = false;
        // Samples the flag from inside the form call; after waitForTask returns it would already
        // be down again.
        fixture.duringForm = [&] { openingWhileForm = fixture.page->isOpeningProjectForm(); };
        waitForTask(fixture.page->openProjectForm());
        QCOMPARE(fixture.navigation.log, navigation);
        QCOMPARE(fixture.calls, calls);
        // Covers both outcomes: a row that opens the form must have seen the flag raised, and a
        // row that only navigates never runs duringForm, so the flag stays false beside an empty
        // calls list.
        QCOMPARE(openingWhileForm, !fixture.calls.isEmpty());
        QVERIFY(!fixture.page->isOpeningProjectForm());
    }

    void cancelledChooserOpensNothing() {
        FlowFixture fixture(flowSnapshot(QStringLiteral("manager")));
        waitForTask(fixture.page->openProjectForm());
        // Shows that the chooser was reached, so the two empty logs below come from the cancel and
        // not from a refused member.
        QVERIFY(fixture.preconstructionOnly.has_value());
        QVERIFY(fixture.calls.isEmpty());
        QVERIFY(fixture.navigation.log.isEmpty());
    }

    void statusChange_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("chosen");       // -1: cancelled
        QTest::addColumn<QString>("evidence"); // "", "cancel", "no file", "file"
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("storedDocument");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("message");

        const int active = int(ProjectStatus::active);
        const int defects = int(ProjectStatus::defectsPeriod);
        // Stage 1 comes from the default stored document, and the time is the fixed clock in UTC.
        // Rows without a stored document spell out "save 0" instead.
        const QString saved = QStringLiteral("save 1 p-1/completion-evidence/1-pc.pdf@2026-05-04T10:00:00.123Z");
        QTest::newRow("active to on hold asks nothing")
            << active << int(ProjectStatus::onHold) << ""
            << "" << true << QStringList{"status onHold"} << "Mill Lane moved to On-Hold.";
        QTest::newRow("planned to defects asks nothing")
            << int(ProjectStatus::planned) << defects << ""
            << "" << true << QStringList{"status defectsPeriod"} << "Mill Lane moved to Defects Period.";
        // Cancelling the evidence stops the whole change: no status step follows and no message is
        // shown.
        QTest::newRow("evidence cancelled changes nothing") << active << defects << "cancel"
                                                            << "" << true << QStringList{"evidence asked"} << "";
        QTest::newRow("evidence without a file changes only the status")
            << active << defects << "no file"
            << "" << true << QStringList{"evidence asked", "status defectsPeriod"}
            << "Mill Lane moved to Defects Period.";
        // The status is updated last, after the file and the workflow are stored, so a failure
        // there leaves only the evidence to undo.
        QTest::newRow("evidence stored, then the status")
            << active << defects << "file"
            << "" << true
            << QStringList{"evidence asked", "upload completion-evidence/pc.pdf", "load", saved, "status defectsPeriod"}
            << "Mill Lane moved to Defects Period.";
        // The roll-back deletes the uploaded file and then saves the earlier workflow: stage 1 as
        // before, with no documents. There is no second load, so it works from the state read
        // before the save.
        QTest::newRow("a failed status update rolls the evidence back")
            << active << defects << "file"
            << "status" << true
            << QStringList{"evidence asked",       "upload completion-evidence/pc.pdf",       "load",   saved,
                           "status defectsPeriod", "delete p-1/completion-evidence/1-pc.pdf", "save 1 "}
            << "Project status could not be updated. status refused";
        // With nothing stored before, the roll-back still writes a state, at stage 0 and without
        // documents.
        QTest::newRow("without a document the empty state goes back")
            << active << defects << "file"
            << "status" << false
            << QStringList{"evidence asked",
                           "upload completion-evidence/pc.pdf",
                           "load",
                           "save 0 p-1/completion-evidence/1-pc.pdf@2026-05-04T10:00:00.123Z",
                           "status defectsPeriod",
                           "delete p-1/completion-evidence/1-pc.pdf",
                           "save 0 "}
            << "Project status could not be updated. status refused";
        // The upload is the first step that writes, so its failure leaves nothing to undo: no
        // load, save, delete or status entry follows.
        QTest::newRow("a failed upload stores nothing")
            << active << defects << "file"
            << "upload" << true << QStringList{"evidence asked", "upload completion-evidence/pc.pdf"}
            << "Project status could not be updated. upload refused";
        QTest::newRow("the same status does nothing") << active << active << ""
                                                      << "" << true << QStringList() << "";
        QTest::newRow("a cancelled chooser does nothing") << active << -1 << ""
                                                          << "" << true << QStringList() << "";
    }
    void statusChange() {
        QFETCH(QString, message);
        QFETCH(QStringList, log);
        QFETCH(int, current);
        QFETCH(bool, storedDocument);
        QFETCH(QString, failing);
        QFETCH(QString, evidence);
        QFETCH(int, chosen);
        FlowFixture fixture(flowSnapshot(QStringLiteral("manager")));
        FlowServices fakes;
        fakes.chosen = chosen < 0 ? std::nullopt : std::optional(ProjectStatus(chosen));
        fakes.failing = failing;
        if (!storedDocument) {
            fakes.stored.reset();
        }
        // Both "cancel" and an empty cell leave the answer unset. The log tells them apart,
        // because "evidence asked" appears only when the flow got as far as the dialog.
        if (evidence == QLatin1String("no file") || evidence == QLatin1String("file")) {
            project_records::CompletionEvidenceSelection selection;
            if (evidence == QLatin1String("file")) {
                selection.fileName = QStringLiteral("pc.pdf");
                selection.bytes = QByteArray("%PDF-1.4");
            }
            fakes.evidence = selection;
        }
        // The port receives a plain QWidget, so it is cast back to the page type that the flow
        // takes. The call thus runs from the page through the port into the real flow, with only
        // the services replaced.
        fixture.ports.changeProjectStatus = [&fakes](QWidget *page, Project project) {
            return dashboard::changeProjectStatus(qobject_cast<DashboardPage *>(page), project, fakes.services());
        };
        // The constructor has already opened a page with the earlier ports, so a new page and
        // container are needed for this one to be used.
        fixture.open();
        waitForTask(fixture.page->changeProjectStatus(flowProject(ProjectStatus(current))));
        QCOMPARE(fakes.log, log);
        QCOMPARE(shownMessage(fixture.page.get()), message);
    }

    void statusChangeAfterThePageWent() {
        auto fixture = std::make_unique<FlowFixture>(flowSnapshot(QStringLiteral("manager")));
        FlowServices fakes;
        fakes.chosen = ProjectStatus::onHold;
        DashboardProjectFlowServices services = fakes.services();
        // Destroys the page while the flow is waiting for the chooser, then still answers with a
        // new status. Going from active to on hold asks for no evidence, so a flow that carried on
        // would log "status onHold"; the empty log shows that it stopped.
        services.chooseStatus = [&fixture](QWidget *, Project) -> QCoro::Task<std::optional<ProjectStatus>> {
            fixture->page.reset();
            co_return ProjectStatus::onHold;
        };
        waitForTask(dashboard::changeProjectStatus(fixture->page.get(), flowProject(ProjectStatus::active), services));
        QVERIFY(fakes.log.isEmpty());
    }

    void leadAction_data() {
        QTest::addColumn<QString>("leadId");
        QTest::addColumn<bool>("workspaceKnown");
        QTest::addColumn<bool>("fetchWorks");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("dialogSaw");
        QTest::addColumn<QStringList>("stored"); // the lead's entries as stored
        QTest::addColumn<QString>("message");
        QTest::newRow("fetched journal replaces the local one")
            << "l-1" << true << true << QStringList{"fetch l-1", "add l-1 w-1 Called", "store"} << QStringList{"remote"}
            << QStringList{"remote", "server-1"} << "Harbour School action journal updated.";
        // The failed fetch is not reported: the dialog opens with the local entries, the new entry
        // is added after them, and the usual success message is shown.
        QTest::newRow("a failed fetch keeps the local entries")
            << "l-1" << true << false << QStringList{"fetch l-1", "add l-1 w-1 Called", "store"} << QStringList{"local"}
            << QStringList{"local", "server-1"} << "Harbour School action journal updated.";
        // The missing workspace matters only when saving. The journal is still fetched and the
        // dialog still opens, but nothing is added or stored.
        QTest::newRow("no workspace") << "l-1" << false << true << QStringList{"fetch l-1"} << QStringList{"remote"}
                                      << QStringList()
                                      << "Lead action could not be saved: No active company workspace is available.";
    }
    void leadAction() {
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, dialogSaw);
        QFETCH(QStringList, log);
        QFETCH(bool, fetchWorks);
        QFETCH(bool, workspaceKnown);
        QFETCH(QString, leadId);
        FlowFixture fixture(flowSnapshot(QStringLiteral("manager"), workspaceKnown));
        FlowServices fakes;
        // The second lead is there because the journal is stored as one whole map: updating one
        // lead must leave the entries of the others in place.
        fakes.journal = {{leadId, {flowEntry("local")}}, {QStringLiteral("other"), {flowEntry("kept")}}};
        if (fetchWorks) {
            fakes.fetched = QList<LeadActionJournalEntry>{flowEntry("remote")};
        }
        fakes.update = preconstruction::pipeline_follow_up::LeadActionUpdate{QStringLiteral("Called"), std::nullopt,
                                                                             true, std::nullopt};
        fixture.ports.updateLeadAction = [&fakes](QWidget *page, PotentialLeadSummary lead) {
            return dashboard::updatePotentialLeadAction(qobject_cast<DashboardPage *>(page), lead, fakes.services());
        };
        fixture.open();
        PotentialLeadSummary lead;
        lead.id = leadId;
        lead.name = QStringLiteral("Harbour School");
        waitForTask(fixture.page->updateLeadAction(lead));
        QCOMPARE(fakes.log, log);
        QStringList saw;
        for (const auto &entry : std::as_const(fakes.dialogSaw)) {
            saw << entry.id;
        }
        QCOMPARE(saw, dialogSaw);

        // An empty expected list means that the store was never reached, not that an empty journal
        // was stored.
        QCOMPARE(fakes.storedJournal.has_value(), !stored.isEmpty());
        if (fakes.storedJournal) {
            QStringList ids;
            for (const auto &entry : fakes.storedJournal->value(leadId)) {
                ids << entry.id;
            }
            QCOMPARE(ids, stored);
            QCOMPARE(fakes.storedJournal->value(QStringLiteral("other")).first().id, QStringLiteral("kept"));
        }
        QCOMPARE(shownMessage(fixture.page.get()), message);
    }

    // A lead with a "preview-" id is expected to skip both the fetch and the add, so it succeeds
    // even though the workspace is unknown, the setting that stops an ordinary lead.
    void previewLeadStaysLocal() {
        FlowFixture fixture(flowSnapshot(QStringLiteral("manager"), false));
        FlowServices fakes;
        fakes.update = preconstruction::pipeline_follow_up::LeadActionUpdate{
            QStringLiteral("Met on site"), QDate(2026, 6, 1), true, QStringLiteral("Sam")};
        PotentialLeadSummary lead;
        lead.id = QStringLiteral("preview-7");
        lead.name = QStringLiteral("Preview lead");
        waitForTask(dashboard::updatePotentialLeadAction(fixture.page.get(), lead, fakes.services()));
        // Checked first because the next line reads storedJournal, which has a value only once
        // "store" has run.
        QCOMPARE(fakes.log, QStringList{"store"});
        // value(0) gives a default entry when the list is empty, so a missing entry shows up as a
        // failed comparison below and not as an index out of range.
        const LeadActionJournalEntry entry = fakes.storedJournal->value(lead.id).value(0);
        // The local id is the clock in milliseconds times 1000: 10:00:00.123 UTC on 4 May 2026 is
        // 1777888800123, which gives "local-1777888800123000".
        QCOMPARE(entry.id, QStringLiteral("local-") + QString::number(fakes.now.toMSecsSinceEpoch() * 1000));
        QCOMPARE(entry.summary, QStringLiteral("Met on site"));
        QCOMPARE(entry.contactName, std::optional<QString>(QStringLiteral("Sam")));
        // Compared as a local date because London is an hour ahead of UTC in June: midnight on 1
        // June there is 23:00 UTC on 31 May, so a UTC date could be a day early.
        QCOMPARE(entry.nextFollowUpAt->toLocalTime().date(), QDate(2026, 6, 1));
        QCOMPARE(shownMessage(fixture.page.get()), QStringLiteral("Preview lead action journal updated."));
    }
};

} // namespace

PELLORIN_TEST_MAIN(TestProjectFlows)
#include "test_project_flows.moc"
