// The labour model page's working copy over a fake server: a load the editor must not save over
// ends as a load error, a burst of edits makes one save after the pause, edits during a save make
// exactly one follow-up, a failed save says so and stays unsaved, and closing saves what is left
// once, after the save still running.

#include "features/labour/data/labour_model_session.h"

#include "async/timeout.h"
#include "core/errors/app_error.h"

#include "model/programme/domain/team_sheet_assignment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include "in_memory_labour_remote.h"
#include "labour_fixtures.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::labour;
using namespace pellorin::testing;
using namespace std::chrono_literals;

namespace {

const QString sessionProject = QStringLiteral("p-session");

using SessionRemote = InMemoryLabourRemote;

QStringList savedRoleNames(const QJsonObject &document) {
    QStringList names;
    for (const auto roles = document.value(QStringLiteral("roles")).toArray(); const QJsonValue &role : roles) {
        names << role.toObject().value(QStringLiteral("name")).toString();
    }
    return names;
}

class TestLabourModelSession : public QObject {
    Q_OBJECT

    std::shared_ptr<SessionRemote> remote;
    QHash<QString, QString> copies;
    int afterSaves = 0;

    // What the page reads beside the model.
    std::optional<QString> statementJson;
    std::optional<QString> cachedStatementJson;
    std::optional<QString> programmeJson;
    std::optional<QString> activeWorkspace;
    QStringList teamSheetsRead;
    TeamSheetWorkspaceState teamSheet;

    static QCoro::Task<std::optional<QString>> answerText(std::optional<QString> text) { co_return text; }
    static QCoro::Task<TeamSheetWorkspaceState> answerSheet(TeamSheetWorkspaceState state) { co_return state; }

    LabourModelSources sources() {
        LabourModelSources sources;
        sources.statements.cachedDocumentJson = [this](const QString &) { return cachedStatementJson; };
        sources.statements.documentJson = [this](QString) { return answerText(statementJson); };
        // Each "statements" key of the document is one statement; a text that is not an object holds
        // none, as the commercial model's reader has it.
        sources.statements.statements = [](const Project &, const std::optional<QString> &text) {
            QList<LabourStatement> statements;
            const QJsonObject document = QJsonDocument::fromJson(text.value_or(QString()).toUtf8()).object();
            for (const auto ids = document.value(QStringLiteral("statements")).toArray(); const QJsonValue &id : ids) {
                statements.append({id.toString(), id.toString().toUpper()});
            }
            return statements;
        };
        sources.programmeJson = [this](QString) { return answerText(programmeJson); };
        sources.activeWorkspaceId = [this] { return answerText(activeWorkspace); };
        sources.teamSheet = [this](QString workspaceId) {
            teamSheetsRead << workspaceId;
            return answerSheet(teamSheet);
        };
        return sources;
    }

    std::shared_ptr<LabourModelSession> open(std::chrono::milliseconds saveDelay = 700ms, bool commercial = false,
                                             std::optional<QString> workspaceId = QStringLiteral("w1")) {
        LabourModelCopyStore store{
            [this](const QString &key) -> std::optional<QString> {
                return copies.contains(key) ? std::optional<QString>(copies.value(key)) : std::nullopt;
            },
            [this](QString key, QString text) { return writeCopy(std::move(key), std::move(text)); }};
        auto storage = std::make_shared<ProjectLabourModelStorage>(
            remote, QStringLiteral("u1"),
            LabourCvrSync{[this](ProjectLabourModel) { return writeCopy(QStringLiteral("cvr"), QString()); }},
            std::move(store));
        LabourModelSession::Options options;
        options.projectId = sessionProject;
        options.saveDelay = saveDelay;
        options.afterSave = [this] { ++afterSaves; };
        options.commercial = commercial;
        options.today = [] { return QDate(2025, 6, 11); };
        options.sources = sources();
        auto session = LabourModelSession::create(std::move(options), std::move(storage));
        Project project;
        project.id = sessionProject;
        project.projectName = QStringLiteral("Session project");
        project.workspaceId = workspaceId;
        session->ensureLoaded(project);
        return session;
    }
    QCoro::Task<> writeCopy(QString key, QString text) {
        copies.insert(key, text);
        co_return;
    }
    static void rename(LabourModelSession &session, const QString &name) {
        session.model().roles.first().name = name;
        session.changed();
    }

private Q_SLOTS:
    void init() {
        remote = std::make_shared<SessionRemote>();
        ProjectLabourModel model = ProjectLabourModel::blank(sessionProject);
        model.roles = {labourRole(QStringLiteral("r1"), QStringLiteral("Joiner"), QStringLiteral("main-works"), 30)};
        remote->stored = QJsonDocument::fromJson(model.toJsonText()).object();
        copies.clear();
        afterSaves = 0;
        remote->readTakes = 0ms;
        statementJson.reset();
        cachedStatementJson.reset();
        programmeJson.reset();
        activeWorkspace.reset();
        teamSheetsRead.clear();
        teamSheet = {};
    }

    // The device's copy opens read-only with the cached statements, then the server's copy and
    // statements replace it.
    void aCachedCopyShowsReadOnlyUntilTheServersArrives() {
        ProjectLabourModel cached = ProjectLabourModel::blank(sessionProject);
        cached.roles = {labourRole(QStringLiteral("r0"), QStringLiteral("Cached joiner"))};
        copies.insert(
            ProjectLabourModelStorage::localKey(sessionProject),
            QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("user"), QStringLiteral("u1")},
                                                        {QStringLiteral("model"),
                                                         QJsonDocument::fromJson(cached.toJsonText()).object()}})
                                  .toJson()));
        cachedStatementJson = QStringLiteral(R"({"statements":["cached"]})");
        statementJson = QStringLiteral(R"({"statements":["s1","s2"]})");
        remote->readTakes = 100ms;
        auto session = open();
        QVERIFY(session->hasModel() && session->isLoading());
        QCOMPARE(session->model().roles.first().name, QStringLiteral("Cached joiner"));
        QVERIFY(!session->isEditable());
        QCOMPARE(session->selectedStatementId(), QStringLiteral("cached"));
        QTRY_VERIFY(session->isEditable());
        QCOMPARE(session->model().roles.first().name, QStringLiteral("Joiner"));
        QCOMPARE(session->selectedStatementId(), QStringLiteral("s1"));
        QCOMPARE(session->statements().size(), 2);
    }

    // Without statements the commercial side is the whole project's; a document that is not an
    // object counts as none.
    void theFirstStatementIsSelected_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("selected");
        QTest::newRow("two statements") << R"({"statements":["loi-works","main-works"]})"
                                        << "loi-works";
        QTest::newRow("no document") << QString() << "project-statement";
        QTest::newRow("not an object") << "[1]"
                                       << "project-statement";
    }
    void theFirstStatementIsSelected() {
        QFETCH(QString, document);
        QFETCH(QString, selected);
        statementJson = document.isNull() ? std::nullopt : std::optional<QString>(document);
        auto session = open();
        QTRY_VERIFY(session->isEditable());
        QCOMPARE(session->selectedStatementId(), selected);
    }

    // The team sheet is the project's workspace's, else the active workspace's, else none.
    void theTeamSheetIsTheWorkspaces_data() {
        QTest::addColumn<QString>("projectWorkspace");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QStringList>("read");
        QTest::newRow("the project's") << "w1"
                                       << "w9" << QStringList{"w1"};
        QTest::newRow("blank: the active one") << "  "
                                               << "w9" << QStringList{"w9"};
        QTest::newRow("none at all") << QString() << QString() << QStringList{};
    }
    void theTeamSheetIsTheWorkspaces() {
        QFETCH(QString, projectWorkspace);
        QFETCH(QString, active);
        QFETCH(QStringList, read);
        activeWorkspace = active.isNull() ? std::nullopt : std::optional<QString>(active);
        TeamSheetOperative operative;
        operative.id = QStringLiteral("op1");
        teamSheet.operatives = {operative};
        auto session =
            open(700ms, true, projectWorkspace.isNull() ? std::nullopt : std::optional<QString>(projectWorkspace));
        QTRY_VERIFY(session->isEditable());
        QCOMPARE(teamSheetsRead, read);
        QCOMPARE(session->teamSheet().operatives.size(), read.isEmpty() ? 0 : 1);
    }

    // The commercial view books the team sheet's assignments as actual labour on load: the model
    // opens unsaved and is saved after the pause.
    void theCommercialLoadBooksTheTeamSheet() {
        statementJson = QStringLiteral(R"({"statements":["main-works"]})");
        TeamSheetAssignment assignment;
        assignment.weekStart = QDate(2025, 6, 9);
        assignment.projectId = sessionProject;
        assignment.operativeId = QStringLiteral("op1");
        assignment.operativeName = QStringLiteral("Sam Lee");
        assignment.jobDescription = QStringLiteral("Joiner");
        assignment.days = TeamSheetDaySet::fromList({1, 2});
        TeamSheetOperative operative;
        operative.id = QStringLiteral("op1");
        operative.resourceType = QStringLiteral("site_operative");
        teamSheet = {{assignment}, {operative}, {}};
        auto session = open(200ms, true);
        QTRY_VERIFY(session->isEditable());
        QCOMPARE(session->model().actualEntries.size(), 1);
        QCOMPARE(session->model().actualEntries.first().statementId, QStringLiteral("main-works"));
        QVERIFY(!session->isSaved());
        QTRY_COMPARE(remote->saved.size(), 1);
        QTRY_VERIFY(session->isSaved());
    }

    // Choosing another statement the first time gives it a commercial plan and books its Team Plan
    // actuals, and saves; choosing it again changes nothing and saves nothing.
    void anotherStatementIsPlannedAndBookedOnce() {
        statementJson = QStringLiteral(R"({"statements":["main-works","loi-works"]})");
        TeamSheetAssignment assignment;
        assignment.weekStart = QDate(2025, 6, 9);
        assignment.projectId = sessionProject;
        assignment.operativeId = QStringLiteral("op1");
        assignment.operativeName = QStringLiteral("Sam Lee");
        assignment.jobDescription = QStringLiteral("Joiner");
        assignment.days = TeamSheetDaySet::fromList({1, 2});
        TeamSheetOperative operative;
        operative.id = QStringLiteral("op1");
        operative.resourceType = QStringLiteral("site_operative");
        teamSheet = {{assignment}, {operative}, {}};
        auto session = open(100ms, true);
        QTRY_VERIFY(session->isEditable());
        QTRY_VERIFY(session->isSaved());
        const qsizetype saves = remote->saved.size();
        QVERIFY(!session->model().roles.first().commercialWeeks.contains(QStringLiteral("loi-works")));

        QVERIFY(session->selectStatement(QStringLiteral("loi-works")));
        QCOMPARE(session->selectedStatementId(), QStringLiteral("loi-works"));
        QVERIFY(session->model().roles.first().commercialWeeks.contains(QStringLiteral("loi-works")));
        QCOMPARE(session->model().actualEntries.size(), 2);
        QCOMPARE(session->model().actualEntries.last().statementId, QStringLiteral("loi-works"));
        QTRY_COMPARE(remote->saved.size(), saves + 1);
        QTRY_VERIFY(session->isSaved());

        QVERIFY(!session->selectStatement(QStringLiteral("loi-works")));
        QVERIFY(!session->selectStatement(QStringLiteral("main-works")));
        QVERIFY(session->isSaved());
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(200);
        QCOMPARE(remote->saved.size(), saves + 1);
        QVERIFY(!session->selectStatement(QString()));
        QCOMPARE(session->selectedStatementId(), QStringLiteral("main-works"));
    }

    // Programme dates that moved lay the operational plan on the programme's weeks: the model opens
    // unsaved and is saved after the pause; a programme the plan already follows changes nothing.
    void aRebaseOnLoadSavesAfterThePause() {
        programmeJson = QStringLiteral(R"({"tasks":[{"startDate":"2025-06-09","endDate":"2025-06-20"}]})");
        auto session = open(200ms);
        QTRY_VERIFY(session->isEditable());
        QCOMPARE(session->model().planningWeeks, (QList<QDate>{QDate(2025, 6, 9), QDate(2025, 6, 16)}));
        QVERIFY(!session->isSaved());
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(100);
        QCOMPARE(remote->saved.size(), 0);
        QTRY_COMPARE(remote->saved.size(), 1);
        QTRY_VERIFY(session->isSaved());

        remote->stored = remote->saved.first();
        auto again = open(200ms);
        QTRY_VERIFY(again->isEditable());
        QVERIFY(again->isSaved());
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(300);
        QCOMPARE(remote->saved.size(), 1);
    }

    // What is written passes through the reader's limits; the screen keeps what was typed.
    void theSavedCopyIsLimitedWhileTheScreenKeepsItsValues() {
        auto session = open(5s);
        QTRY_VERIFY(session->isEditable());
        session->model().roles.first().weeks.insert(labourWeek(QDate(2025, 6, 9), 5000));
        session->changed();
        session->save(false);
        QTRY_COMPARE(remote->saved.size(), 1);
        const ProjectLabourModel written = ProjectLabourModel::fromJson(remote->saved.first());
        QCOMPARE(written.roles.first().weeks.find(QDate(2025, 6, 9))->quantity, 999);
        QCOMPARE(session->model().roles.first().weeks.find(QDate(2025, 6, 9))->quantity, 5000);
    }

    // A model that only stands in for the stored one opens with a load error and is never saved.
    void aStandInModelIsNeverSaved_data() {
        QTest::addColumn<bool>("failRead");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("read failed, no copy") << true << false;
        QTest::newRow("stored document unreadable") << false << true;
    }
    void aStandInModelIsNeverSaved() {
        QFETCH(bool, failRead);
        QFETCH(bool, unreadable);
        remote->failRead = failRead;
        if (unreadable) {
            remote->stored = QJsonObject{{QStringLiteral("project_id"), sessionProject},
                                         {QStringLiteral("roles"), QStringLiteral("not a list")}};
        }
        auto session = open();
        QTRY_VERIFY(!session->isLoading());
        QVERIFY(session->loadError());
        QVERIFY(!session->isEditable());
        session->save(true);
        session->close();
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(50);
        QVERIFY(remote->saved.isEmpty());
    }

    // A stored model loads editable and saved; three quick edits make one save after the pause.
    void aBurstOfEditsMakesOneSaveAfterThePause() {
        auto session = open(300ms);
        QTRY_VERIFY(session->isEditable());
        QVERIFY(session->isSaved());
        QCOMPARE(session->model().roles.first().name, QStringLiteral("Joiner"));
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            rename(*session, name);
            // Each edit comes within the save delay of the one before.
            QTest::qWait(100);
        }
        QVERIFY(!session->isSaved());
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(100);
        QCOMPARE(remote->saved.size(), 0); // 200 ms after the last edit
        QTRY_COMPARE(remote->saved.size(), 1);
        QCOMPARE(savedRoleNames(remote->saved.first()), QStringList{QStringLiteral("C")});
        QTRY_VERIFY(session->isSaved());
        QCOMPARE(afterSaves, 1);
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(400);
        QCOMPARE(remote->saved.size(), 1);
    }

    // Edits during a save make exactly one more save, of the last edit, started as the first ends.
    void editsDuringASaveMakeOneFollowUp() {
        remote->saveTakes = 200ms;
        auto session = open(5s);
        QTRY_VERIFY(session->isEditable());
        rename(*session, QStringLiteral("First"));
        session->save(false);
        QVERIFY(session->isSaving());
        rename(*session, QStringLiteral("Second"));
        rename(*session, QStringLiteral("Third"));
        session->save(true); // folded into the same follow-up
        QTRY_COMPARE(remote->saved.size(), 2);
        QCOMPARE(savedRoleNames(remote->saved.at(0)), QStringList{QStringLiteral("First")});
        QCOMPARE(savedRoleNames(remote->saved.at(1)), QStringList{QStringLiteral("Third")});
        QTRY_VERIFY(session->isSaved());
        // Nothing further may happen meanwhile: what follows checks that nothing did.
        QTest::qWait(300);
        QCOMPARE(remote->saved.size(), 2);
    }

    // Save when saved saves again and says so.
    void saveWhenSavedConfirms() {
        auto session = open();
        QTRY_VERIFY(session->isEditable());
        QSignalSpy messages(session.get(), &LabourModelSession::messageReported);
        session->save(true);
        QTRY_COMPARE(remote->saved.size(), 1);
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Labour model saved."));
        QCOMPARE(messages.first().at(1).value<std::chrono::milliseconds>(), std::chrono::milliseconds(4000));
    }

    // A failed save says why and leaves the model unsaved; closing then saves it once, silently,
    // after the save still running.
    void aFailedSaveStaysUnsavedAndClosingSavesOnce() {
        remote->refuseSaves = 1;
        remote->saveTakes = 100ms;
        auto session = open(5s);
        QTRY_VERIFY(session->isEditable());
        QSignalSpy messages(session.get(), &LabourModelSession::messageReported);
        rename(*session, QStringLiteral("Refused"));
        session->save(true);
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(),
                 QStringLiteral("The labour model could not be saved. connection lost"));
        QVERIFY(!session->isSaved());
        QVERIFY(remote->saved.isEmpty());

        rename(*session, QStringLiteral("Running"));
        session->save(false);
        rename(*session, QStringLiteral("Last"));
        std::weak_ptr<LabourModelSession> alive = session;
        session->close();
        session.reset(); // the page has gone; the session lives on for its last save
        QTRY_COMPARE(remote->saved.size(), 2);
        QCOMPARE(savedRoleNames(remote->saved.at(0)), QStringList{QStringLiteral("Running")});
        QCOMPARE(savedRoleNames(remote->saved.at(1)), QStringList{QStringLiteral("Last")});
        QTRY_VERIFY(alive.expired());
        QCOMPARE(messages.size(), 1);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestLabourModelSession)
#include "test_labour_model_session.moc"
