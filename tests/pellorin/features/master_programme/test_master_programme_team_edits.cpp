// The delivery-team chips and the purchase-order pill of the master programme as a programme editor
// uses them: each opens its dialog, and the answer becomes one team write (the project's person and
// the access that follows), the tentative manager and the cover, or a financial statement and the
// project's authorisation values, reported by a message; a failure says what failed.

#include "async/detach.h"
#include "core/errors/app_error.h"
#include "model/programme/data/programme_logging.h"
#include "core/session/active_workspace.h"
#include "core/session/backend_client_provider.h"
#include "core/session/current_member.h"
#include "model/programme/data/company_programme_providers.h"
#include "model/programme/data/company_staff_provider.h"
#include "model/programme/data/master_programme_data_providers.h"
#include "model/programme/data/trial_manager_allocation_storage_shared.h"
#include "features/master_programme/presentation/master_programme_cells.h"
#include "features/master_programme/presentation/company_master_programme_page.h"
#include "features/master_programme/presentation/master_programme_table.h"
#include "features/master_programme/presentation/authorisation_dialogs.h"
#include "features/master_programme/presentation/team_allocation_dialogs.h"
#include "shared/kit/text_labels.h"
#include "shared/kit/transient_message.h"
#include "state/provider_scope.h"

#include "backend/errors.h"
#include "fake_accounts_backend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "composed_app.h"
#include "event_turns.h"
#include "fake_navigation.h"
#include "programme_test_helpers.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::master_programme;
using pellorin::testing::BackendCall;
using pellorin::testing::FakeAccountsBackend;

namespace {

// Ties the ids of a member together: id "sal" gives user id "u-sal" in workspace "w1".
// teamAssignmentRow builds its user_id the same way, so an access row and a staff member made from
// one id belong to the same user.
WorkspaceMember teamEditMember(const QString &id, const QString &name, AccessRole role,
                               CompanyRole companyRole = CompanyRole::user) {
    WorkspaceMember member;
    member.id = id;
    member.userId = QStringLiteral("u-") + id;
    member.workspaceId = QStringLiteral("w1");
    member.storedDisplayName = name;
    member.accessRole = role;
    member.companyRole = companyRole;
    return member;
}

// The cover store's backend: its procedure calls, refused when told.
class TeamCoverRemote : public ResourcePlanRemote {
public:
    // Holds the parameters of each procedure call in order, without the procedure's name, so its
    // size counts the calls whichever procedure was meant.
    QList<QJsonObject> procedures;
    // Reads answer with nothing, so cover that a test needs already stored has to be put on the
    // fixture's project row instead.
    QCoro::Task<QJsonArray> selectRows(QString, QString, QString, QString) override { co_return QJsonArray(); }
    QCoro::Task<std::optional<QJsonValue>> readSharedSetting(QString) override { co_return std::nullopt; }
    QCoro::Task<> writeSharedSetting(QString, QJsonValue, QString) override { co_return; }
    QCoro::Task<> callProcedure(QString, QJsonObject params) override {
        procedures << params;
        co_return;
    }
};

// The fixture's constructor hands these two coroutines to the page as ports, but their bodies read
// the fixture's members, so they are declared here and defined once the class is complete.
class TeamEditsFixture;
QCoro::Task<> recordFakeStatement(TeamEditsFixture *fixture, QString projectId, AuthorisationKind kind, double value);
QCoro::Task<> removeFakeStatement(TeamEditsFixture *fixture, QString projectId, AuthorisationKind kind);

// One page over one project, "p2" in workspace "w1", with the backend, cover store and financial
// statements replaced by recorders. A test first changes the public fields (member, staff, row,
// assignments, the failures), then calls open(), presses something, and reads what was written.
// The provider overrides read those fields when they run, so a change made after the page has
// loaded needs an invalidate to be seen.
class TeamEditsFixture {
public:
    // Declared first and so destroyed last: the host widget holds a pointer to this container and
    // must be gone before it.
    testing::AppContainer container;
    testing::FakeNavigation navigation;
    QWidget host;
    // A QPointer turns null if the page is deleted by other means, so the delete in the destructor
    // cannot free it twice.
    QPointer<MasterProgrammePage> page;
    MasterProgrammeProjectRow row;
    // The person at the table. As a company manager with senior access Max may edit; a test that
    // needs a reader replaces him before open().
    std::optional<WorkspaceMember> member =
        teamEditMember("me", "Max Manager", AccessRole::seniorManager, CompanyRole::manager);
    // The order matters: tests reach into this list by position, with staff[2] being Nia and
    // staff[3] Quinn. Add new people at the end.
    QList<WorkspaceMember> staff{
        teamEditMember("ad", "Ada Admin", AccessRole::seniorManager, CompanyRole::companyAdmin),
        teamEditMember("sal", "Sal Senior", AccessRole::accountManager),
        teamEditMember("nia", "Nia New", AccessRole::qs), teamEditMember("qs", "Quinn Shaw", AccessRole::qs),
        teamEditMember("sam", "Sam Reid", AccessRole::siteManager)};
    // The answer to a select on project_assignments. Left empty, nobody holds access to the
    // project yet.
    QJsonArray assignments;
    // When set, rpc calls are refused with this text, which the page is then expected to show in
    // its failure message.
    std::optional<QString> teamWriteFails;
    std::shared_ptr<FakeAccountsBackend> backend = std::make_shared<FakeAccountsBackend>();
    std::shared_ptr<TeamCoverRemote> cover = std::make_shared<TeamCoverRemote>();
    // The commercial document's statement writes, each with the project writes made before it.
    QStringList statements;
    // When set, recording or removing a statement throws an AppError with this text, after the
    // attempt has been noted in statements.
    std::optional<QString> statementFails;

    TeamEditsFixture() {
        row.project.id = QStringLiteral("p2");
        // The member at the table reads (and so writes) the project's contract values.
        backend->commercialValues = QJsonArray{QJsonObject{{"project_id", "p2"}}};
        row.project.workspaceId = QStringLiteral("w1");
        row.project.projectName = QStringLiteral("Mill Lane");
        row.project.status = ProjectStatus::active;
        // Quinn's phone number is stored but no email, and no project manager is named at all. The
        // staff chip cases depend on both: "0200" turns up again in the written contact, and the
        // PM chip starts from nobody.
        row.project.quantitySurveyorName = QStringLiteral("Quinn Shaw");
        row.project.quantitySurveyorPhone = QStringLiteral("0200");
        row.project.siteManagerName = QStringLiteral("Sam Reid");
        // Differs from the staff name "Sal Senior" in case and by a trailing space; the manager
        // test still expects the member "sal" to be chosen when the dialog opens.
        row.allocatedManager = QStringLiteral("sal senior ");
        // The bar runs from 30 days ago to 60 days ahead, so today always lies inside it and one
        // cover period can be the current one.
        row.start = QDate::currentDate().addDays(-30);
        row.finish = QDate::currentDate().addDays(60);
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                Workspace workspace;
                workspace.id = QStringLiteral("w1");
                co_return std::optional<Workspace>(workspace);
            }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           // Read when the provider runs and not when it is
                                           // overridden, which lets a test replace the member
                                           // after the fixture is built.
                                           const std::optional<WorkspaceMember> copy = member;
                                           co_return copy;
                                       }));
        container.overrideProvider(
            companyStaffMembersProvider,
            state::FutureProvider<QList<WorkspaceMember>>([this](state::Ref &) -> QCoro::Task<QList<WorkspaceMember>> {
                const QList<WorkspaceMember> copy = staff;
                co_return copy;
            }));
        container.overrideProvider(companyMasterProgrammeProvider,
                                   state::FutureProvider<QList<MasterProgrammeProjectRow>>(
                                       [this](state::Ref &) -> QCoro::Task<QList<MasterProgrammeProjectRow>> {
                                           // Built from the row afresh on each run. The
                                           // purchase-order test relies on this: it edits the row,
                                           // invalidates the provider and gets the new values in
                                           // the table.
                                           const QList<MasterProgrammeProjectRow> copy{row};
                                           co_return copy;
                                       },
                                       state::Lifetime::AutoDispose));
        // Hands out the fixture's own cover object, so the calls made by the page can be read back
        // through f.cover.
        container.overrideProvider(resourcePlanRemoteProvider,
                                   state::Provider<std::shared_ptr<ResourcePlanRemote>>(
                                       [this](state::Ref &) { return std::shared_ptr<ResourcePlanRemote>(cover); }));
        state::setState(container, accountsBackendProvider, std::shared_ptr<AccountsBackend>(backend));
        // Answers the backend calls by kind and target. The refusal is tested first and applies to
        // rpc calls alone, so with teamWriteFails set the page still loads its assignments.
        backend->answer = [this](const BackendCall &call) -> QJsonValue {
            if (call.kind == QLatin1String("rpc") && teamWriteFails) {
                // 42501 is PostgreSQL's code for insufficient privilege, which PostgREST reports
                // with status 403 for a signed-in user.
                throw backend::PostgrestError(QStringLiteral("42501"), *teamWriteFails, {}, {}, 403);
            }
            if (call.kind == QLatin1String("select") && call.target == QLatin1String("project_assignments")) {
                return assignments;
            }
            // A project update is answered with the row it touched, the shape PostgREST gives when
            // the changed rows are asked for.
            if (call.kind == QLatin1String("update") && call.target == QLatin1String("projects")) {
                return QJsonArray{QJsonObject{{"id", "p2"}}};
            }
            // What is left, a team write that is not refused among it, gets an object naming the
            // project.
            return QJsonObject{{"project_id", "p2"}};
        };
        // The ports stand in for the commercial document: the page asks for a statement here, and
        // the fake notes the request together with the project writes made so far.
        MasterProgrammePagePorts ports;
        ports.recordAuthorisation = [this](QString projectId, AuthorisationKind kind, double value) {
            return recordFakeStatement(this, std::move(projectId), kind, value);
        };
        ports.removeAuthorisation = [this](QString projectId, AuthorisationKind kind) {
            return removeFakeStatement(this, std::move(projectId), kind);
        };
        bindPort(container, masterProgrammePagePort, ports);
        // Lets the page, created later as a child of host, find this container. The overrides and
        // ports above are therefore in place before any widget uses them.
        state::attachProviderContainer(&host, &container);
        AppNavigation::setCurrent(&navigation);
        host.resize(1400, 900);
        // The tentative manager is kept outside the container, so it outlives a fixture. Without
        // this, the "TBC" stored by one data row would still be there when the next row starts.
        async::waitForTask(clearTrialManagerAllocation(QStringLiteral("p2"), QStringLiteral("w1")));
    }
    ~TeamEditsFixture() {
        // The page goes first, while the container, the navigation and the host it uses still
        // exist; the members are destroyed only after this body.
        delete page;
        // The current navigation is a global pointer to a member of this fixture and would dangle
        // once the fixture is gone.
        AppNavigation::setCurrent(nullptr);
    }
    // Builds and shows the page, then waits for what loads asynchronously. Call it once the fields
    // are set and before pressing anything.
    void open() {
        page = new MasterProgrammePage(&host);
        page->resize(host.size());
        host.show();
        QTRY_VERIFY(!page->shownProjectIds().isEmpty());
        // The member arrives separately from the rows. A chip pressed before an editor is
        // recognised would act as a reader's chip and open no dialog.
        QTRY_VERIFY(page->isEditor() == isMasterProgrammeEditor(member));
    }
    // Clicks the middle of the chip in the row of "p2". The chips are areas inside the table and
    // not widgets, so the click goes to the viewport at the place the table reports.
    void pressChip(MasterProgrammeTarget chip) {
        MasterProgrammeTableView *table = page->table();
        const QRect rect = table->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::deliveryTeam, chip);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
    }
    template<typename Dialog>
    Dialog *dialog() {
        Dialog *shown = nullptr;
        // QTRY_VERIFY leaves its function with a bare return on failure, which a function
        // returning a pointer cannot contain, so it sits in a lambda of its own. After a timeout
        // the result is null.
        [&] { QTRY_VERIFY((shown = page->findChild<Dialog *>())); }();
        return shown;
    }
    // Gives an empty string while no message is shown, so that QTRY_COMPARE can poll it until the
    // page reports.
    QString message() const {
        const TransientMessage *shown = TransientMessage::current(&host);
        return shown ? shown->text() : QString();
    }
    // The team write: its contact and its changes as "kind id member action", in order.
    const BackendCall *teamWrite() const { return backend->last(QStringLiteral("rpc save_master_programme_team")); }
    // Flattens the last team write into comparable lines: a change without a stored row, whose id
    // is null, reads "save new nia created", and one to an existing row "revoke a3 qs revoked".
    // The list is empty both when there was no write and when the write carried no changes.
    QStringList writtenChanges() const {
        QStringList lines;
        const BackendCall *call = teamWrite();
        if (!call) {
            return lines;
        }
        for (const auto changes = call->values.value("p_changes").toArray(); const QJsonValue &value : changes) {
            const QJsonObject change = value.toObject();
            const QJsonObject audit = change.value("audit").toObject();
            lines << change.value("kind").toString() + " " +
                         (change.value("id").isNull() ? QStringLiteral("new") : change.value("id").toString()) + " " +
                         audit.value("member_id").toString() + " " + audit.value("action").toString();
        }
        return lines;
    }
    // Gives "role name phone email", or an empty string when there was no write or it names no
    // contact. Empty parts keep their separators, so a manager without phone and email ends in two
    // spaces, as in "project_manager Quinn Shaw  ".
    QString writtenContact() const {
        const BackendCall *call = teamWrite();
        if (!call || !call->values.value("p_contact").isObject()) {
            return QString();
        }
        const QJsonObject contact = call->values.value("p_contact").toObject();
        return contact.value("role").toString() + " " + contact.value("name").toString() + " " +
               contact.value("phone").toString() + " " + contact.value("email").toString();
    }
};

// The statement fakes stamp their lines with this count, which is how a test can tell whether the
// statement or the project was written first.
int projectWrites(const FakeAccountsBackend &backend) {
    return int(backend.log().count(QStringLiteral("update projects")));
}

// Notes the request before it may fail, so a refused statement leaves a line too. An LOI of 12500
// on an untouched project gives "record p2 loi-works 12500 after 0", the 0 showing that no project
// write came before it.
QCoro::Task<> recordFakeStatement(TeamEditsFixture *fixture, QString projectId, AuthorisationKind kind, double value) {
    fixture->statements << "record " + projectId + " " + authorisationStatementId(kind) + " " + QString::number(value) +
                               " after " + QString::number(projectWrites(*fixture->backend));
    if (fixture->statementFails) {
        // Thrown inside a coroutine, the error is kept in the task and reaches the page where it
        // awaits the port.
        throw AppError(*fixture->statementFails);
    }
    // This statement is what makes the function a coroutine; without it the body would have to
    // build and return a task itself.
    co_return;
}

// Works like recordFakeStatement but has no value to note, giving "remove p2 main-works after 0".
QCoro::Task<> removeFakeStatement(TeamEditsFixture *fixture, QString projectId, AuthorisationKind kind) {
    fixture->statements << "remove " + projectId + " " + authorisationStatementId(kind) + " after " +
                               QString::number(projectWrites(*fixture->backend));
    if (fixture->statementFails) {
        throw AppError(*fixture->statementFails);
    }
    co_return;
}

// The purchase-order columns of the last project write.
QString writtenAuthorisation(const FakeAccountsBackend &backend) {
    // Only the latest write is read, and "none" stands for no project write at all, which the
    // refusal tests rely on.
    const BackendCall *call = backend.last(QStringLiteral("update projects"));
    if (!call) {
        return QStringLiteral("none");
    }
    // A null column prints as "-", which keeps an authorisation that is not there apart from one
    // of 0. QString::number gives six significant digits, so 52500 prints in full while 1234567
    // would become "1.23457e+06".
    const auto money = [&](const char *column) {
        const QJsonValue value = call->values.value(QLatin1String(column));
        return value.isNull() ? QStringLiteral("-") : QString::number(value.toDouble());
    };
    return call->values.value("purchase_order_reference").toString() + " job " +
           call->values.value("job_number").toString() + " loi " + money("letter_of_intent_value") + " po " +
           money("purchase_order_value") + " contract " + money("contract_value");
}

// Finds a dialog by object name, for those opened as a plain QDialog, where the fixture's dialog()
// goes by type. It waits in the same way and gives null after a timeout.
QDialog *openedTeamDialog(QWidget *page, const QString &name) {
    QDialog *shown = nullptr;
    [&] { QTRY_VERIFY((shown = page->findChild<QDialog *>(name))); }();
    return shown;
}

// Matches the whole label and returns the first button that has it. Null means the entry is not
// offered, which some tests assert, so it does not wait: the dialog must be open already.
QPushButton *entryNamed(QWidget *dialog, const QString &text) {
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (writtenText(button) == text) {
            return button;
        }
    }
    return nullptr;
}

// An access row in the form the backend selects it, always for project "p2" in "w1" to match the
// fixture. The role and the scope are given separately because either can mark a row as the
// manager's.
QJsonObject teamAssignmentRow(const QString &id, const QString &memberId, const QString &role, const QString &scope) {
    return {{"id", id},
            {"project_id", "p2"},
            {"workspace_id", "w1"},
            {"member_id", memberId},
            {"user_id", "u-" + memberId},
            {"assignment_role", role},
            {"assignment_scope", scope},
            {"can_view", true}};
}

} // namespace

// Each test builds its own fixture, so the slots can run in any order. The usual course is to
// press, answer the dialog, wait for the message and then compare what was written.
class TestMasterProgrammeTeamEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and data row, when the fixture on the test's
    // stack is already gone, so work still queued does not run into the next case.
    void cleanup() { testing::runQueuedWork(); }

    // The AM chip: the manager editor offers TBC and the senior managers a manager may choose.
    void theAllocatedManagerChip_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("tentative");
        QTest::addColumn<QString>("message");
        // TBC takes away both rows: a1, which is the manager's by role, and a2, a QS row that is
        // the manager's by scope. The tentative manager becomes "TBC".
        QTest::newRow("TBC") << "TBC" << QString() << QStringList{"revoke a1 sal revoked", "revoke a2 qs revoked"}
                             << "TBC"
                             << "Account Manager is now TBC for Mill Lane. No dashboard access has been "
                                "assigned.";
        // Sal already holds a1, so it is updated and no new row is created. The row a2 is saved as
        // well, where TBC would revoke it, and the tentative manager ends up empty.
        QTest::newRow("a senior manager")
            << "Sal Senior" << QString() << QStringList{"save a1 sal updated", "save a2 qs updated"} << QString()
            << "Sal Senior now manages Mill Lane. It will appear on their dashboard.";
        // The changes equal those of the accepted case because the call is logged even though it
        // is refused. The tentative column is "earlier" both as the value stored beforehand and as
        // the one expected afterwards: a refused write must not clear it.
        QTest::newRow("refused") << "Sal Senior"
                                 << "Only programme editors may change project access."
                                 << QStringList{"save a1 sal updated", "save a2 qs updated"} << "earlier"
                                 << "Allocated Account Manager could not be updated. Only programme editors may "
                                    "change project access.";
    }
    void theAllocatedManagerChip() {
        QFETCH(QString, choice);
        QFETCH(QString, failure);
        QFETCH(QStringList, changes);
        QFETCH(QString, tentative);
        QFETCH(QString, message);
        TeamEditsFixture f;
        if (!failure.isEmpty()) {
            f.teamWriteFails = failure;
            // Has to come after the fixture is built, whose constructor clears the stored manager.
            async::waitForTask(saveTrialManagerAllocation(tentative, QStringLiteral("p2"), QStringLiteral("w1")));
        }
        f.assignments = {teamAssignmentRow("a1", "sal", "account_manager", "shared_manager"),
                         teamAssignmentRow("a2", "qs", "qs", "primary_manager")};
        f.open();
        f.pressChip(MasterProgrammeTarget::accountManager);
        auto *dialog = f.dialog<AllocatedManagerEditorDialog>();
        QStringList offered;
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>()) {
            offered << radio->text();
        }
        // A manager is offered no administrators; the stored manager is chosen already.
        QCOMPARE(offered, QStringList({"TBC", "Sal Senior"}));
        QCOMPARE(dialog->selectedId(), std::optional<QString>(QStringLiteral("sal")));
        // The click on "Sal Senior" hits a radio button that is chosen already, so that case shows
        // that confirming the stored manager still makes a team write.
        for (QRadioButton *radio : dialog->findChildren<QRadioButton *>()) {
            if (radio->text() == choice) {
                radio->click();
            }
        }
        dialog->updateButton()->click();
        // The message is the only thing waited for. Once it is shown the write has been answered,
        // so the comparisons below can be made directly.
        QTRY_COMPARE(f.message(), message);
        QCOMPARE(f.writtenChanges(), changes);
        // The manager's write changes access only and names no contact on the project.
        QCOMPARE(f.writtenContact(), QString());
        // A project without a stored tentative manager gives an empty string here, which is what
        // the accepted case expects.
        QCOMPARE(loadTrialManagerAllocations(QStringLiteral("w1")).value(QStringLiteral("p2")), tentative);
    }

    // The PM and QS chips: the staff editor's choice is named on the project with the access that
    // follows, in one write.
    void theStaffChips_data() {
        // The chip travels as an int and is cast back in the test, which spares the enum from
        // being registered as a Qt metatype.
        QTest::addColumn<int>("chip");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QStringList>("changes");
        QTest::addColumn<QString>("message");
        // Nia holds no access row, so hers is new, and Quinn's a3 is revoked. The phone number
        // stays the project's "0200"; the trailing space is the empty email.
        QTest::newRow("a new quantity surveyor")
            << int(MasterProgrammeTarget::quantitySurveyor) << "Nia New"
            << "quantity_surveyor Nia New 0200 " << QStringList{"save new nia created", "revoke a3 qs revoked"}
            << "Nia New is now the Quantity Surveyor for Mill Lane. Project details and future PDFs will use this "
               "allocation.";
        // TBC fills the name, phone and email alike, so the earlier phone number does not stay
        // behind. Nobody gains access and Quinn loses his.
        QTest::newRow("TBC as quantity surveyor")
            << int(MasterProgrammeTarget::quantitySurveyor) << "TBC"
            << "quantity_surveyor TBC TBC TBC" << QStringList{"revoke a3 qs revoked"}
            << "TBC is now the Quantity Surveyor for Mill Lane. Project details and future PDFs will use this "
               "allocation.";
        // Quinn already has access through a3, so the write names him on the project and carries
        // no access change. Phone and email are both empty, hence the two trailing spaces.
        QTest::newRow("a project manager where there was none")
            << int(MasterProgrammeTarget::projectManager) << "Quinn Shaw"
            << "project_manager Quinn Shaw  " << QStringList{}
            << "Quinn Shaw is now the Project Manager for Mill Lane. Project details and future PDFs will use this "
               "allocation.";
    }
    void theStaffChips() {
        QFETCH(int, chip);
        QFETCH(QString, choice);
        QFETCH(QString, contact);
        QFETCH(QStringList, changes);
        QFETCH(QString, message);
        TeamEditsFixture f;
        // Quinn is the project's QS by name and holds QS access.
        f.staff[3].accessRole = AccessRole::projectManager;
        f.staff[3].jobTitle = QStringLiteral("Quantity surveyor");
        f.assignments = {teamAssignmentRow("a3", "qs", "qs", "assigned_user")};
        f.open();
        f.pressChip(MasterProgrammeTarget(chip));
        auto *dialog = f.dialog<StaffEditorDialog>();
        QStringList listed;
        for (int i = 0; i < dialog->candidateList()->count(); ++i) {
            // An entry's text has several lines with the name on the first, so only the part
            // before the first line break is compared.
            listed << dialog->candidateList()->item(i)->text().section(QLatin1Char('\n'), 0, 0);
        }
        QVERIFY2(listed.contains(choice), qPrintable(listed.join(',')));
        // The names were gathered in list order, so the position in listed is also the row in the
        // dialog. The check above keeps indexOf from giving -1.
        dialog->choose(int(listed.indexOf(choice)));
        dialog->saveButton()->click();
        QTRY_COMPARE(f.message(), message);
        QCOMPARE(f.writtenContact(), contact);
        QCOMPARE(f.writtenChanges(), changes);
    }

    // The SM chip opens the cover plan; what it answers is stored as cover, and the manager of today
    // is named on the project.
    void theSiteManagerChipSavesTheCoverPlan_data() {
        QTest::addColumn<bool>("removeAll");
        QTest::addColumn<int>("storedPeriods");
        QTest::addColumn<QString>("contact");
        QTest::addColumn<QString>("message");
        // Emptying the plan still calls the cover procedure once, with no periods, and neither
        // renames the site manager nor changes access.
        QTest::newRow("an emptied plan") << true << 0 << QString() << "Site Manager allocation updated for Mill Lane.";
        // Nia is the contact because her period, from today to ten days ahead, is the one that
        // contains today.
        QTest::newRow("three periods") << false << 3 << "site_manager Nia New  "
                                       << "3 Site Manager cover periods saved for Mill Lane.";
    }
    void theSiteManagerChipSavesTheCoverPlan() {
        QFETCH(bool, removeAll);
        QFETCH(int, storedPeriods);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        TeamEditsFixture f;
        const QDate today = QDate::currentDate();
        // staff[2] is Nia, a QS in the fixture, who becomes a site manager for this test.
        f.staff[2].accessRole = AccessRole::siteManager;
        f.assignments = {teamAssignmentRow("a4", "sam", "site_manager", "assigned_user")};
        if (storedPeriods == 3) {
            // The three periods follow each other without gap or overlap across the bar: day -30
            // to -1, 0 to 10 and 11 to 60. The last is TBC, which names nobody to give access to.
            f.row.siteManagerCoverPeriods = {{QStringLiteral("Sam Reid"), today.addDays(-30), today.addDays(-1)},
                                             {QStringLiteral("Nia New"), today, today.addDays(10)},
                                             {QStringLiteral("TBC"), today.addDays(11), today.addDays(60)}};
        }
        f.open();
        f.pressChip(MasterProgrammeTarget::siteManager);
        auto *dialog = f.dialog<SiteManagerCoverDialog>();
        if (removeAll) {
            // Without stored cover the plan starts from the project's site manager over the whole bar.
            QCOMPARE(dialog->periods(), QList<SiteManagerCoverPeriod>({{"Sam Reid", f.row.start, f.row.finish}}));
            dialog->removePeriod(0);
        }
        dialog->findChild<QPushButton *>(QStringLiteral("saveSiteManagerCover"))->click();
        QTRY_COMPARE(f.message(), message);
        // One call carries the whole plan; the periods are not stored one by one.
        QCOMPARE(f.cover->procedures.size(), 1);
        QCOMPARE(f.cover->procedures.first().value("p_periods").toArray().size(), storedPeriods);
        QCOMPARE(f.writtenContact(), contact);
        // Nia has a login and no access yet; Sam keeps his while he is named in the plan.
        QCOMPARE(f.writtenChanges(), storedPeriods == 3 ? QStringList{"save new nia created"} : QStringList{});
    }

    // An LOI on a project without values, then the PO beside it: each statement is written before
    // the project, and the PO dialog names the LOI it adds to.
    void thePurchaseOrderPillRecordsAnLoiThenAPo() {
        TeamEditsFixture f;
        f.open();
        // Looks up the pill at each press, since the table is reloaded between the two and its
        // layout may have changed.
        const auto pressPill = [&] {
            const QRect pill = f.page->table()->targetRect(QStringLiteral("p2"), MasterProgrammeColumn::purchaseOrder,
                                                           MasterProgrammeTarget::purchaseOrder);
            QTest::mouseClick(f.page->table()->viewport(), Qt::LeftButton, {}, pill.center());
        };
        pressPill();
        QDialog *status = openedTeamDialog(f.page, QStringLiteral("purchaseOrderStatusDialog"));
        QCOMPARE(status->windowTitle(), QStringLiteral("Update PO status"));
        QCOMPARE(writtenText(status->findChild<QPushButton *>(QStringLiteral("currentPurchaseOrderStatus"))),
                 QStringLiteral("Awaiting PO"));
        // There is no authorisation yet, so there is nothing to remove.
        QVERIFY(!status->findChild<QPushButton *>(QStringLiteral("removeAuthorisation")));
        entryNamed(status, QStringLiteral("LOI Received"))->click();
        auto *loi = f.dialog<AuthorisationValueDialog>();
        QCOMPARE(loi->windowTitle(), QStringLiteral("Enter LOI value"));
        loi->jobNumberField()->setText(QStringLiteral("3523"));
        // Typed with a thousands separator; the statement below shows it was read as 12500.
        loi->valueField()->setText(QStringLiteral("12,500"));
        loi->saveButton()->click();
        QTRY_COMPARE(f.message(), QStringLiteral("Mill Lane is now LOI Received. Project status will move to Active on "
                                                 "its start-on-site date."));
        QCOMPARE(f.statements, QStringList({"record p2 loi-works 12500 after 0"}));
        // With only an LOI, the contract value is the LOI value and the PO stays null.
        QCOMPARE(writtenAuthorisation(*f.backend),
                 QStringLiteral("LOI Received job 3523 loi 12500 po - contract 12500"));

        // The fake backend records writes without applying them, so the test puts the written
        // values on the row itself and has the provider read it again.
        f.row.project.purchaseOrderReference = QStringLiteral("LOI Received");
        f.row.project.jobNumber = QStringLiteral("3523");
        f.row.project.letterOfIntentValue = 12500;
        f.row.project.contractValue = 12500;
        f.container.invalidate(companyMasterProgrammeProvider);
        // Waits until the table holds the reloaded row. Pressed sooner, the pill would open the
        // dialog on the project without an LOI.
        QTRY_VERIFY(f.page->table()->lines()->lines().first().row.project.letterOfIntentValue.has_value());
        pressPill();
        status = openedTeamDialog(f.page, QStringLiteral("purchaseOrderStatusDialog"));
        QVERIFY(entryNamed(status, QStringLiteral("Remove LOI and its financial statement")));
        QVERIFY(!entryNamed(status, QStringLiteral("Remove PO and its financial statement")));
        entryNamed(status, QStringLiteral("PO Received"))->click();
        auto *po = f.dialog<AuthorisationValueDialog>();
        QCOMPARE(po->windowTitle(), QStringLiteral("Enter PO value"));
        QStringList texts;
        for (QLabel *label : po->findChildren<QLabel *>()) {
            texts << label->text();
        }
        QVERIFY2(texts.contains(QStringLiteral("Enter the net PO value excluding the existing LOI of GBP 12,500.00. "
                                               "Pellorin will add both authorisations together.")),
                 qPrintable(texts.join('|')));
        QVERIFY(texts.contains(QStringLiteral("PO value excl. VAT and LOI")));
        QCOMPARE(po->jobNumberField()->text(), QStringLiteral("3523"));
        // A value of 0 is refused inside the dialog, which stays open with its error, so the same
        // dialog takes the second value. The currency prefix and the separator in "GBP 40,000" are
        // accepted.
        po->valueField()->setText(QStringLiteral("0"));
        po->saveButton()->click();
        QCOMPARE(po->valueError(), QStringLiteral("Enter a valid value above GBP 0."));
        po->valueField()->setText(QStringLiteral("GBP 40,000"));
        po->saveButton()->click();
        QTRY_COMPARE(f.message(), QStringLiteral("Mill Lane is now PO Received. Project status will move to Active on "
                                                 "its start-on-site date."));
        // "after 1" counts the LOI's project write from before, so the PO statement came ahead of
        // the second one.
        QCOMPARE(f.statements.last(), QStringLiteral("record p2 main-works 40000 after 1"));
        // The contract value is the sum of both authorisations: 12500 + 40000 = 52500.
        QCOMPARE(writtenAuthorisation(*f.backend),
                 QStringLiteral("PO Received job 3523 loi 12500 po 40000 contract 52500"));
    }

    // A statement the commercial document refuses leaves the project as it was (no project write),
    // so that choosing the status again records both.
    void aRefusedStatementLeavesTheProjectAsItWas() {
        TeamEditsFixture f;
        f.statementFails = QStringLiteral("You do not have permission to change this Financial Statement.");
        f.open();
        // The edit does not finish until its dialogs are answered, so it is detached and the test
        // goes on to answer them; waiting for it here would never end.
        async::detach(f.page->editPoStatus(QStringLiteral("p2")), f.page, lcProgramme);
        QDialog *status = openedTeamDialog(f.page, QStringLiteral("purchaseOrderStatusDialog"));
        entryNamed(status, QStringLiteral("LOI Received"))->click();
        auto *loi = f.dialog<AuthorisationValueDialog>();
        // "TBC" is accepted as a job number, so the dialog lets the save through and the refusal
        // comes from the statement.
        loi->jobNumberField()->setText(QStringLiteral("TBC"));
        loi->valueField()->setText(QStringLiteral("9000"));
        loi->saveButton()->click();
        QTRY_COMPARE(f.message(), QStringLiteral("PO status could not be updated. You do not have permission to "
                                                 "change this Financial Statement."));
        QCOMPARE(writtenAuthorisation(*f.backend), QStringLiteral("none"));
    }

    void removingThePo_data() {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("message");
        // Taking the PO of 40000 off the contract of 52500 leaves the LOI's 12500, and the
        // reference falls back to "LOI Received".
        QTest::newRow("with an LOI left") << false << "LOI Received job 3523 loi 12500 po - contract 12500"
                                          << "PO and its dashboard row were removed.";
        QTest::newRow("a refused removal")
            << true << "none"
            << "PO status could not be updated. This Financial Statement has changed since it was "
               "opened.";
    }
    void removingThePo() {
        QFETCH(bool, fails);
        QFETCH(QString, written);
        QFETCH(QString, message);
        TeamEditsFixture f;
        f.row.project.purchaseOrderReference = QStringLiteral("yes");
        f.row.project.jobNumber = QStringLiteral("3523");
        f.row.project.letterOfIntentValue = 12500;
        f.row.project.purchaseOrderValue = 40000;
        f.row.project.contractValue = 52500;
        // The refusal is set before the page opens, but it takes effect only when the statement is
        // removed, after the confirmation.
        if (fails) {
            f.statementFails = QStringLiteral("This Financial Statement has changed since it was opened.");
        }
        f.open();
        async::detach(f.page->editPoStatus(QStringLiteral("p2")), f.page, lcProgramme);
        QDialog *status = openedTeamDialog(f.page, QStringLiteral("purchaseOrderStatusDialog"));
        // A stored "yes" is PO received.
        QCOMPARE(writtenText(status->findChild<QPushButton *>(QStringLiteral("currentPurchaseOrderStatus"))),
                 QStringLiteral("PO Received"));
        entryNamed(status, QStringLiteral("Remove PO and its financial statement"))->click();
        QDialog *confirm = openedTeamDialog(f.page, QStringLiteral("masterProgrammeConfirm"));
        QCOMPARE(confirm->windowTitle(), QStringLiteral("Remove PO?"));
        QVERIFY(entryNamed(confirm, QStringLiteral("Remove PO")));
        // Accepting the dialog stands for pressing its "Remove PO" button, whose presence is
        // checked just above.
        confirm->accept();
        QTRY_COMPARE(f.message(), message);
        // Holds for both data rows, because the fake notes the removal before it refuses. The 0
        // shows that the statement is removed before the project is written.
        QCOMPARE(f.statements, QStringList({"remove p2 main-works after 0"}));
        QCOMPARE(writtenAuthorisation(*f.backend), written);
    }

    // Choosing the state the project is in changes nothing.
    void theCurrentStatusChangesNothing() {
        TeamEditsFixture f;
        f.row.project.purchaseOrderReference = QStringLiteral(" Yes ");
        f.open();
        async::detach(f.page->editPoStatus(QStringLiteral("p2")), f.page, lcProgramme);
        QDialog *status = openedTeamDialog(f.page, QStringLiteral("purchaseOrderStatusDialog"));
        status->findChild<QPushButton *>(QStringLiteral("currentPurchaseOrderStatus"))->click();
        // Nothing is expected to happen, so there is no message to wait for. Running the queued
        // work gives a wrongly opened dialog or a write the chance to appear before the checks for
        // their absence.
        testing::runQueuedWork();
        QVERIFY(!f.page->findChild<AuthorisationValueDialog *>());
        QCOMPARE(f.statements, QStringList());
        QCOMPARE(writtenAuthorisation(*f.backend), QStringLiteral("none"));
    }

    // A reader's chips are the line: they open the programme, never an editor.
    void aReadersChipOpensTheProgramme() {
        TeamEditsFixture f;
        // Replaced before open(), which then waits for the page to agree that this member is no
        // editor. The company role is left at its default of plain user.
        f.member = teamEditMember("me", "Mel Member", AccessRole::siteManager);
        f.open();
        f.pressChip(MasterProgrammeTarget::accountManager);
        // As the chip must open no dialog, the queued work is run first, so that the check does
        // not pass merely because a dialog was still on its way.
        testing::runQueuedWork();
        QVERIFY(!f.page->findChild<AllocatedManagerEditorDialog *>());
        // The whole log is compared, so the press leads to exactly one navigation.
        QCOMPARE(f.navigation.log, QStringList({"go /projects/p2/programme"}));
    }
};

// The test class with Q_OBJECT is declared in this .cpp, so the code moc generates for it has to
// be included after the class.
PELLORIN_TEST_MAIN(TestMasterProgrammeTeamEdits)
#include "test_master_programme_team_edits.moc"
