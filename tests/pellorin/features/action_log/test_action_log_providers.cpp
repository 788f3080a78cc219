// The log's providers over a recorded backend: who gets which portfolio, the batched reads of the
// source tables, the cross-project gathering and the single-project log with its refusals.

#include "action_log_fixtures.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/action_log/data/action_document_cache.h"
#include "features/action_log/data/action_log_providers.h"
#include "model/records/data/design_providers.h"
#include "shared/sync/background_sync.h"
#include "state/container.h"

#include "test_registry.h"

#include <stdexcept>

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::actionlog_testing;
using async::waitForTask;

namespace {

// Serves rows of in-memory tables by the read's filters and remembers every read.
class RecordingLogRemote : public ActionLogRemote {
public:
    // Rows by table name. They are served in the order they were put in, as no sorting takes place
    // here.
    QHash<QString, QJsonArray> tables;
    // Table names whose reads throw. The name "tender_margins" stands for the margin procedure
    // instead of a table.
    QSet<QString> failing;
    // Filled before a read can fail, so refused reads are counted as well.
    QList<ActionLogRead> reads;
    QHash<QString, bool> answers;

    // Resolves a column the way the reads name it. A plain name is looked up in the row;
    // "projects.workspace_id" is looked up in the nested object "projects". Whatever follows a "!"
    // in the relation part is dropped, so "projects!x.workspace_id" finds the same value. A
    // missing relation or column gives an undefined value, not an error.
    static QJsonValue columnOf(const QJsonObject &row, const QString &column) {
        const qsizetype dot = column.indexOf('.');
        if (dot < 0) {
            return row.value(column);
        }
        return row.value(column.left(dot).section('!', 0, 0)).toObject().value(column.mid(dot + 1));
    }
    // A value that is no text, such as null or a number, becomes an empty string and so does not
    // match a list of ids.
    static QString textOf(const QJsonValue &value) { return value.isString() ? value.toString() : QString(); }

    QCoro::Task<QJsonArray> readPage(ActionLogRead read, qint64 from, qint64 to) override {
        reads << read;
        if (failing.contains(read.table)) {
            throw AppError("Could not read " + read.table);
        }
        // As the database: the tender table gives its margin column to nobody.
        if (read.table == "intelligence_tenders" &&
            (read.columns == "*" || read.columns.split(',').contains("tender_margin"))) {
            // Makes a provider that asks for the margin column, or for all columns, fail loudly.
            // The names are split at commas, so another column that merely contains the word is
            // not refused.
            throw AppError("permission denied for table intelligence_tenders");
        }
        QJsonArray matched;
        // The copy held in array keeps the rows alive for the whole loop.
        for (const auto array = tables.value(read.table); const QJsonValue &value : array) {
            const QJsonObject row = value.toObject();
            // All kinds of filter are joined with "and": one that does not hold is enough to drop
            // the row.
            bool keep = true;
            // Compares JSON values, type included, while the list filters below compare texts.
            for (const auto &[column, wanted] : read.equal) {
                keep = keep && columnOf(row, column) == wanted;
            }
            for (const auto &[column, values] : read.within) {
                keep = keep && values.contains(textOf(columnOf(row, column)));
            }
            // Here one matching column is enough, for rows that may belong to a project through
            // either of two columns. An empty list means no such filter; without this test any
            // would stay false and drop every row.
            if (!read.withinAny.isEmpty()) {
                bool any = false;
                for (const auto &[column, values] : read.withinAny) {
                    any = any || values.contains(textOf(columnOf(row, column)));
                }
                keep = keep && any;
            }
            for (const QString &column : read.present) {
                // Null and a column that is not there at all both count as absent.
                keep = keep && !columnOf(row, column).isNull() && !columnOf(row, column).isUndefined();
            }
            // A comparison of texts, which orders times correctly as long as they are written in
            // the same ISO form. A row without the column compares as empty and falls below a
            // bound that is not empty.
            if (read.atLeast) {
                keep = keep && textOf(columnOf(row, read.atLeast->first)) >= read.atLeast->second;
            }
            if (keep) {
                matched.append(row);
            }
        }
        QJsonArray page;
        // Both ends are included: from 0 to 99 gives up to 100 rows. A range that starts past the
        // last match gives an empty page.
        for (qint64 i = from; i <= to && i < matched.size(); ++i) {
            page.append(matched.at(i));
        }
        co_return page;
    }
    // A procedure without a set answer is refused, because a missing key gives false.
    QCoro::Task<bool> allowed(QString procedure, QJsonObject) override { co_return answers.value(procedure); }
    // The margins the caller may see, by tender id; a tender left out has none for the caller.
    QHash<QString, double> margins;
    // One entry for each call, added before a failure is thrown, so a test can prove that nobody
    // asked at all.
    QList<QStringList> marginAsks;
    QCoro::Task<QHash<QString, double>> tenderMargins(QStringList tenderIds) override {
        marginAsks << tenderIds;
        if (failing.contains("tender_margins")) {
            throw AppError("Could not read margins");
        }
        // An id without a known margin is left out rather than answered with zero, so the caller
        // can tell "not given" from a margin of 0.
        QHash<QString, double> seen;
        for (const QString &id : tenderIds) {
            if (margins.contains(id)) {
                seen.insert(id, margins.value(id));
            }
        }
        co_return seen;
    }

    // Gives the number of ids asked for in each read of the table, in the order of the reads. It
    // takes the first list filter, or the first alternative when there is no plain one, so a read
    // of that table has to carry at least one of them. A table that was not read gives an empty
    // list.
    QList<int> batchSizes(const QString &table) const {
        QList<int> sizes;
        for (const ActionLogRead &read : reads) {
            if (read.table == table) {
                sizes << int(read.within.isEmpty() ? read.withinAny.first().second.size()
                                                   : read.within.first().second.size());
            }
        }
        return sizes;
    }
};

class FixedDesignRepository : public DesignRepository {
public:
    // The base gets no backend, so records() below is the one read these tests can use.
    FixedDesignRepository() : DesignRepository(nullptr) { }
    QHash<QString, QList<DesignRecord>> byProject;
    // A project without an entry has an empty list of records, not a failure.
    QCoro::Task<QList<DesignRecord>> records(QString projectId) override { co_return byProject.value(projectId); }
};

// The ids fit the rest of the fixture: workspace "w-1" is the active one, and "m-1" and "u-1" are
// the member and user ids that the member rows use. By default the member is active and has no
// commercial access.
WorkspaceMember memberOf(CompanyRole role, bool commercial = false, const QString &status = QStringLiteral("active")) {
    WorkspaceMember member;
    member.id = "m-1";
    member.workspaceId = "w-1";
    member.userId = "u-1";
    member.companyRole = role;
    member.status = status;
    member.canViewCommercial = commercial;
    return member;
}

// The defaults put a project into the active workspace as a running one; a test passes "w-2" to
// place it outside.
QJsonObject projectRow(const QString &id, const QString &name, const QString &status = QStringLiteral("Active"),
                       const QString &workspace = QStringLiteral("w-1")) {
    return {{"id", id},
            {"workspace_id", workspace},
            {"project_name", name},
            {"status", status},
            {"project_manager_name", "Pat Manager"}};
}

// The visibility value marks a project as a tender workspace. Managers reach such a project
// without being assigned to it, which several tests below depend on.
QJsonObject tenderProjectRow(const QString &id, const QString &name) {
    QJsonObject row = projectRow(id, name, "Planned");
    row.insert("project_visibility", "tender_workspace");
    return row;
}

// Replaces the backend, the clock, the workspace, the member and the projects, while the log's own
// providers run for real on top. Tables can be filled after construction because the provider
// shares the same remote object. The member and the visible list are read when their providers
// run, so they are set before the first value().
struct LogFixture {
    state::ProviderContainer container;
    std::shared_ptr<RecordingLogRemote> remote = std::make_shared<RecordingLogRemote>();
    std::shared_ptr<FixedDesignRepository> designs = std::make_shared<FixedDesignRepository>();
    // The default is the widest access, an administrator who may see commercial data; tests that
    // need less replace it.
    std::optional<WorkspaceMember> member = memberOf(CompanyRole::companyAdmin, true);
    QList<Project> visible; // the projects the member's assignments show

    LogFixture() {
        container.overrideProvider(actionLogRemoteProvider,
                                   state::Provider<std::shared_ptr<ActionLogRemote>>(
                                       [r = remote](state::Ref &) { return std::shared_ptr<ActionLogRemote>(r); }));
        container.overrideProvider(designRepositoryProvider,
                                   state::Provider<std::shared_ptr<DesignRepository>>(
                                       [d = designs](state::Ref &) { return std::shared_ptr<DesignRepository>(d); }));
        container.overrideProvider(actionLogClockProvider,
                                   state::Provider<std::function<QDateTime()>>([](state::Ref &) {
                                       // The day is fixed at 16 May 2026, so results that depend
                                       // on today do not change with the date of the run.
                                       return std::function<QDateTime()>([] { return londonTime(2026, 5, 16); });
                                   }));
        container.overrideProvider(
            activeWorkspaceProvider,
            state::FutureProvider<std::optional<Workspace>>([](state::Ref &) -> QCoro::Task<std::optional<Workspace>> {
                co_return Workspace{"w-1", "Quay Build", std::nullopt, std::nullopt};
            }));
        container.overrideProvider(currentWorkspaceMemberProvider,
                                   state::FutureProvider<std::optional<WorkspaceMember>>(
                                       [this](state::Ref &) -> QCoro::Task<std::optional<WorkspaceMember>> {
                                           // Gives back the member as it is when the provider
                                           // runs; a later change to the fixture does not reach an
                                           // answer already given.
                                           const auto copy = member;
                                           co_return copy;
                                       }));
        container.overrideProvider(projectsProvider, state::FutureProvider<QList<Project>>(
                                                         [this](state::Ref &) -> QCoro::Task<QList<Project>> {
                                                             const QList<Project> copy = visible;
                                                             co_return copy;
                                                         }));
        // Answers from the projects table without looking at workspace, role or assignment. A
        // refusal seen in a test therefore comes from the log's own rules, and its message differs
        // from "No such project".
        container.overrideFamily(
            projectProvider,
            state::FutureProviderFamily<Project, QString>([this](state::Ref &, QString id) -> QCoro::Task<Project> {
                for (const auto array = remote->tables.value("projects"); const QJsonValue &row : array) {
                    if (row["id"].toString() == id) {
                        co_return Project::fromJson(row.toObject());
                    }
                }
                throw AppError("No such project");
            }));
    }

    // The subscription keeps the provider in use until its answer is there. Dropping it at the end
    // lets the container release a provider that nobody else listens to. A failed provider makes
    // this throw.
    template<typename P>
    auto value(const P &provider) {
        auto listening = container.listen(provider, [](const auto &) {});
        return waitForTask(container.future(provider));
    }

    // Turns a failure into its message, so it can be compared like any other value. A provider
    // that succeeds gives "no failure", which shows up plainly in a failed comparison.
    template<typename P>
    QString failureOf(const P &provider) {
        try {
            value(provider);
        } catch (const AppError &error) {
            // The AppError case stands first, so that its own message is returned rather than the
            // general what().
            return error.message();
        } catch (const std::exception &error) {
            return QString::fromUtf8(error.what());
        }
        return QStringLiteral("no failure");
    }
};

// Keeps the order, so the portfolio test checks the sorting too.
QStringList namesOf(const QList<Project> &projects) {
    QStringList names;
    for (const Project &project : projects) {
        names << project.projectName;
    }
    return names;
}

class TestActionLogProviders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests, as the expected times are written in London time while the rows
    // hold UTC.
    void initTestCase() { useLondonTime(); }

    void portfolioByMember_data() {
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("access");
        QTest::addColumn<QStringList>("portfolio");
        // The expected order ignores case: a plain comparison would put "alpha" after "Delta",
        // because small letters sort behind capitals.
        QTest::newRow("administrator") << int(CompanyRole::companyAdmin) << "active" << true
                                       << QStringList{"alpha", "Bravo", "Charlie tender", "Delta"};
        // Two rules at once: the status counts whether written "Active" or "active", and a manager
        // gets the assigned project plus the tender workspace, but neither "alpha" nor "Delta".
        QTest::newRow("manager") << int(CompanyRole::manager) << "Active" << true
                                 << QStringList{"Bravo", "Charlie tender"};
        QTest::newRow("user") << int(CompanyRole::user) << "active" << false << QStringList{};
        // The role alone is not enough: a suspended manager gets the same as a plain user.
        QTest::newRow("inactive manager") << int(CompanyRole::manager) << "suspended" << false << QStringList{};
    }
    void portfolioByMember() {
        QFETCH(int, role);
        QFETCH(QString, status);
        QFETCH(bool, access);
        QFETCH(QStringList, portfolio);
        LogFixture fixture;
        fixture.member = memberOf(CompanyRole(role), false, status);
        // The rows are given out of order, so the expected names come out right only if the
        // provider sorts them.
        fixture.remote->tables["projects"] =
            QJsonArray{projectRow("p-4", "Delta"), projectRow("p-3", "Bravo"),
                       tenderProjectRow("p-2", "Charlie tender"), projectRow("p-1", "alpha")};
        fixture.visible = {Project::fromJson(projectRow("p-3", "Bravo"))};
        QCOMPARE(fixture.value(projectActionLogAccessProvider), access);
        QCOMPARE(namesOf(fixture.value(designPortfolioProjectsProvider)), portfolio);
        // Without access the cross-project log is an empty list and not an error; with access it
        // has at least one group.
        QVERIFY(fixture.value(globalDesignActionsProvider(false)).isEmpty() == !access);
    }

    void batchesOfOneHundredProjects() {
        LogFixture fixture;
        QJsonArray projects;
        for (int i = 0; i < 250; ++i) {
            // The number is padded to three digits, giving ids from p-000 to p-249.
            projects.append(projectRow(QString("p-%1").arg(i, 3, 10, QChar('0')), QString("Project %1").arg(i)));
        }
        fixture.remote->tables["projects"] = projects;
        // A single record among 250 projects shows that the result holds keys just for projects
        // that have rows.
        fixture.remote->tables["project_action_items"] =
            QJsonArray{QJsonObject{{"id", "a-1"}, {"project_id", "p-249"}}};
        const PortfolioRecordsByProject records = fixture.value(portfolioRecordsBatchProvider);
        QCOMPARE(records.keys(), QStringList{"p-249"});
        QCOMPARE(records.value("p-249").first().id, QString("a-1"));
        // 250 ids are split into 100, 100 and 50, so no read carries more than a hundred of them.
        QCOMPARE(fixture.remote->batchSizes("project_action_items"), (QList<int>{100, 100, 50}));
        // The read lists its 23 columns by name; a read of "*" would give 1 here. Adding a column
        // to the provider means changing this number.
        QCOMPARE(fixture.remote->reads.last().columns.split(',').size(), 23);
    }

    // A refresh pulse reads the batch again; only rows that differ reach the providers built on it.
    void pulseRebuildsOnlyWhenTheRowsChanged_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QJsonObject>("changes");
        // A full record as the starting point; two cases below change one field each and leave the
        // rest alone.
        const QJsonObject record{
            {"id", "a-1"},
            {"project_id", "p-1"},
            {"title", "Chase drawings"},
            {"raised_at", "2026-05-01"},
            {"created_at", "2026-05-01T08:00:00Z"},
            {"updated_at", "2026-05-01T09:30:00.123456Z"},
            {"client_journal", QJsonArray{QJsonObject{{"type", "contractor"}, {"comment", "Chased"}}}}};
        // The document is the raw text here, and the change sits inside that text.
        QTest::newRow("delay document") << "delay_eot_states"
                                        << QJsonObject{{"project_id", "p-1"}, {"state_json", R"({"events": []})"}}
                                        << QJsonObject{{"state_json", R"({"events": [{"id": "e1"}]})"}};
        // The document stays the same and just the row's time moves by one second, which still has
        // to count as a change.
        QTest::newRow("delay document's time")
            << "delay_eot_states"
            << QJsonObject{{"project_id", "p-1"}, {"updated_at", "2026-05-01T09:00:00Z"}, {"state_json", "{}"}}
            << QJsonObject{{"updated_at", "2026-05-01T09:00:01Z"}};
        // The times differ in the last microsecond, .123456 against .123457. Parsed into a
        // QDateTime both would be .123, since it holds milliseconds, so the difference shows only
        // if the finer part is kept.
        QTest::newRow("record's update time")
            << "project_action_items" << record << QJsonObject{{"updated_at", "2026-05-01T09:30:00.123457Z"}};
        // The change lies two levels down, in the comment of a journal entry, so comparing the top
        // fields by identity or count would miss it.
        QTest::newRow("record's journal")
            << "project_action_items" << record
            << QJsonObject{
                   {"client_journal", QJsonArray{QJsonObject{{"type", "contractor"}, {"comment", "Chased again"}}}}};
        const QJsonObject task{{"id", "t-1"},
                               {"project_id", "p-1"},
                               {"task_name", "Drainage"},
                               {"progress_percentage", 40},
                               {"start_date", "2026-05-01"},
                               {"end_date", "2026-05-31"}};
        QTest::newRow("task's progress") << "programme_tasks" << task << QJsonObject{{"progress_percentage", 45}};
        QTest::newRow("task's end") << "programme_tasks" << task << QJsonObject{{"end_date", "2026-06-30"}};
        // A tender row reaches its project through planning_project_id, as it has no project_id.
        QTest::newRow("tender's status") << "intelligence_tenders"
                                         << QJsonObject{{"id", "t-1"},
                                                        {"planning_project_id", "p-1"},
                                                        {"status", "submitted"}}
                                         << QJsonObject{{"status", "won"}};
    }
    void pulseRebuildsOnlyWhenTheRowsChanged() {
        QFETCH(QString, table);
        QFETCH(QJsonObject, row);
        QFETCH(QJsonObject, changes);
        LogFixture fixture;
        fixture.remote->tables["projects"] = QJsonArray{projectRow("p-1", "Alpha")};
        fixture.remote->tables[table] = QJsonArray{row};
        // Generic because each batch provider has its own result type. A failed check leaves just
        // this lambda, which is enough as nothing follows the call in the test.
        const auto check = [&](const auto &batch) {
            int heard = 0;
            // The listener counts the changes that reach it and also keeps the provider in use, so
            // a pulse has something to refresh.
            auto listening = fixture.container.listen(batch, [&heard](const auto &) { ++heard; });
            QCOMPARE(waitForTask(fixture.container.future(batch)).size(), 1);
            // The first answer may already have notified the listener, so the count at this point
            // is the baseline for later comparisons.
            const int settled = heard;
            // Raises the pulse counter, on which the batch providers depend, and lets the pending
            // events run so the new read can finish.
            const auto pulse = [&fixture] {
                state::updateState(fixture.container, backgroundSyncPulseProvider, [](int n) { return n + 1; });
                QCoreApplication::processEvents();
            };
            const qsizetype readsBefore = fixture.remote->reads.size();
            pulse();
            // One project makes one batch, so a pulse costs exactly one more read.
            QCOMPARE(fixture.remote->reads.size(), readsBefore + 1); // read again ...
            QCOMPARE(heard, settled);                                // ... and nothing changed

            // The changes are laid over the original row, which leaves its other fields as they
            // were; any difference found afterwards comes from the changed ones.
            for (auto it = changes.begin(); it != changes.end(); ++it) {
                row.insert(it.key(), it.value());
            }
            fixture.remote->tables[table] = QJsonArray{row};
            // Taken after the table has changed but before the pulse, so it still holds the old
            // rows. Without a pulse the provider does not notice the new table.
            const auto before = waitForTask(fixture.container.future(batch));
            pulse();
            QTRY_VERIFY(heard > settled);
            QVERIFY(waitForTask(fixture.container.future(batch)) != before);
        };
        // Picks the provider that reads the table named in the test data; tenders are the
        // remaining case.
        if (table == "delay_eot_states") {
            check(portfolioDelaysBatchProvider);
        } else if (table == "project_action_items") {
            check(portfolioRecordsBatchProvider);
        } else if (table == "programme_tasks") {
            check(portfolioProgrammeTasksBatchProvider);
        } else {
            check(portfolioTendersBatchProvider);
        }
    }

    // What the workspace reads of leads, members and design history reaches the log as read: an
    // unreadable completion time closes nothing, a change without a record or a snapshot is none.
    void workspaceRowsReachTheLog() {
        LogFixture fixture;
        // The second member has no user, so the names hold two keys for Mo, by member and by user
        // id, but one for Di.
        fixture.remote->tables["workspace_members"] = QJsonArray{
            QJsonObject{{"id", "m-1"}, {"workspace_id", "w-1"}, {"user_id", "u-1"}, {"display_name", "Mo"}},
            QJsonObject{{"id", "m-2"}, {"workspace_id", "w-1"}, {"user_id", QJsonValue::Null}, {"display_name", "Di"}}};
        // The first lead names its owner by member id. The second has no name and no owner but a
        // next action, so it needs the substitutes checked below.
        fixture.remote->tables["intelligence_opportunities"] =
            QJsonArray{QJsonObject{{"id", "l-1"},
                                   {"workspace_id", "w-1"},
                                   {"canonical_name", "Quay lead"},
                                   {"owner_member_id", "m-2"},
                                   {"origin", "imported"},
                                   {"stage", "qualified"},
                                   {"expected_tender_at", "2026-07-01"}},
                       QJsonObject{{"id", "l-2"},
                                   {"workspace_id", "w-1"},
                                   {"canonical_name", QJsonValue::Null},
                                   {"origin", "imported"},
                                   {"stage", "pursuing"},
                                   {"next_action", "Send the pack"}}};
        // The first entry has a completion time that cannot be read and a summary with a prefix.
        // The second is properly completed, and its creator is given as a user id instead of a
        // member id.
        fixture.remote->tables["intelligence_pursuit_activities"] =
            QJsonArray{QJsonObject{{"id", "j-2"},
                                   {"workspace_id", "w-1"},
                                   {"opportunity_id", "l-1"},
                                   {"activity_type", "action_completed:from:Open"},
                                   {"summary", "Completed \u2014 Sent"},
                                   {"completed_at", "not a time"},
                                   {"created_by", "m-1"},
                                   {"due_at", "2026-06-01T09:00:00Z"}},
                       QJsonObject{{"id", "j-1"},
                                   {"workspace_id", "w-1"},
                                   {"opportunity_id", "l-2"},
                                   {"activity_type", "action_completed:from:Chasing"},
                                   {"completed_at", "2026-05-14T09:00:00Z"},
                                   {"created_by", "u-1"}}};
        // Nests the workspace under "projects", where the fake backend finds a dotted column. The
        // two parameters are what the three history rows differ in.
        const auto historyOf = [](const QJsonValue &record, const QJsonValue &current) {
            return QJsonObject{{"record_id", record},
                               {"projects", QJsonObject{{"workspace_id", "w-1"}}},
                               {"changed_at", "2026-05-15T10:00:00Z"},
                               {"changed_by", "m-2"},
                               {"previous", QJsonObject{{"status", "open"}}},
                               {"current", current}};
        };
        // One row lacks its record, one has plain text where the snapshot object belongs, and the
        // third is complete, so just d-2 can yield a closing.
        fixture.remote->tables["project_design_history"] =
            QJsonArray{historyOf(QJsonValue::Null, QJsonObject{{"status", "complete"}}), historyOf("d-1", "complete"),
                       historyOf("d-2", QJsonObject{{"status", "issued"}})};

        QCOMPARE(fixture.value(actionMemberNamesProvider),
                 (ActionMemberNames{{"m-1", "Mo"}, {"u-1", "Mo"}, {"m-2", "Di"}}));
        const QList<LeadMeetingAction> leads = fixture.value(leadMeetingActionsProvider);
        QCOMPARE(leads.size(), 2);
        QCOMPARE(leads.at(0).leadName, QString("Quay lead"));
        // The id m-2 has been turned into the member's name.
        QCOMPARE(leads.at(0).owner, QString("Di"));
        QCOMPARE(leads.at(0).update, QString("Sent"));
        // 09:00 UTC in June is 10:00 in London, where summer time applies; the closing times below
        // shift by the same hour.
        QCOMPARE(leads.at(0).dueAt, std::optional<QDateTime>(londonTime(2026, 6, 1, 10, 0)));
        QVERIFY(!leads.at(0).closing);
        QCOMPARE(leads.at(1).leadName, QString("Untitled lead"));
        // The completed entry of this lead has no summary, and the update shown is the lead's next
        // action.
        QCOMPARE(leads.at(1).update, QString("Send the pack"));
        QVERIFY(leads.at(1).closing);
        QCOMPARE(leads.at(1).closing->closedBy, QString("Mo"));
        // The former status is taken from the activity type: "action_completed:from:Chasing" gives
        // "Chasing".
        QCOMPARE(leads.at(1).closing->previousStatus, QString("Chasing"));
        QCOMPARE(leads.at(1).closing->closedAt, londonTime(2026, 5, 14, 10, 0));

        const QHash<QString, ActionClosure> closings = fixture.value(workspaceDesignClosuresProvider);
        QCOMPARE(closings.keys(), QStringList{"d-2"});
        // The entry was changed by m-2, whose name comes from the member rows.
        QCOMPARE(closings.value("d-2").closedBy, QString("Di"));
        QCOMPARE(closings.value("d-2").closedAt, londonTime(2026, 5, 15, 11, 0));
    }

    void commercialRowsNeedCommercialAccess() {
        LogFixture fixture;
        fixture.member = memberOf(CompanyRole::manager, false);
        fixture.remote->tables["projects"] = QJsonArray{projectRow("p-1", "Alpha")};
        fixture.visible = {Project::fromJson(projectRow("p-1", "Alpha"))};
        // A statement does exist, so the empty result below is due to the member's rights and not
        // to missing data.
        fixture.remote->tables["commercial_statements"] =
            QJsonArray{QJsonObject{{"project_id", "p-1"}, {"statement_json", QJsonObject{}}}};
        QVERIFY(fixture.value(portfolioStatementsBatchProvider).isEmpty());
        QVERIFY(fixture.value(portfolioTendersBatchProvider).isEmpty());
        // Stronger than an empty result: the statements table was not even read for this member.
        QVERIFY(fixture.remote->batchSizes("commercial_statements").isEmpty());
        const ActionProjectSummary summary = fixture.value(
            actionProjectSummaryProvider(ActionSummaryProject{Project::fromJson(projectRow("p-1", "Alpha"))}));
        QVERIFY(!summary.canViewCommercial);
        // The summary is still built for such a member, but without the margin.
        QVERIFY(!summary.proposedMargin);
    }

    void failedCommercialReadLeavesTheProgrammeLine() {
        LogFixture fixture;
        fixture.remote->tables["projects"] = QJsonArray{projectRow("p-1", "Alpha")};
        fixture.remote->tables["programme_tasks"] = QJsonArray{
            QJsonObject{{"id", "t-1"}, {"project_id", "p-1"}, {"task_name", "Drainage"}, {"progress_percentage", 40}}};
        // The default member may see commercial data, so the statements are asked for and the
        // failure really happens.
        fixture.remote->failing = {"commercial_statements"};
        const ActionProjectSummary summary = fixture.value(
            actionProjectSummaryProvider(ActionSummaryProject{Project::fromJson(projectRow("p-1", "Alpha"))}));
        // The failed read is shown as unavailable instead of as a missing margin, and it does not
        // take the programme line with it. The task has no dates, so nothing is planned, while its
        // 40 percent appear as actual.
        QCOMPARE(summary.marginLabel(), QString("Margin: unavailable - refresh to retry"));
        QCOMPARE(summary.programmeLabel(), QString("Programme: Not set planned / 40.0% actual"));
    }

    // The tender margin comes from its procedure only, and only to members who may see margins;
    // both the portfolio and the single-project log show what the procedure gave.
    void tenderMarginThroughItsProcedure_data() {
        QTest::addColumn<bool>("commercial");
        QTest::addColumn<bool>("visible"); // the procedure gives this caller the tender's margin
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QString>("portfolio");
        QTest::addColumn<QString>("single");
        const QString shown = "Margin: 12.5% proposed / Not set forecast";
        // Shown when the procedure answers without a margin for this tender; the case fails if the
        // value from the tender table is used instead.
        const QString fallback = "Margin: 15.0% proposed / Not set forecast";
        QTest::newRow("commercial member") << true << true << false << shown << shown;
        QTest::newRow("margin withheld by the database") << true << false << false << fallback << fallback;
        // The margin exists and the procedure would give it, so the dash comes from the member's
        // missing commercial access alone.
        QTest::newRow("no commercial access") << false << true << false << QString("-") << QString("-");
        // The two logs differ when the margin read fails: the portfolio goes on and marks the
        // margin as unavailable, while the single-project log fails as a whole.
        QTest::newRow("margin read failed") << true << true << true << "Margin: unavailable - refresh to retry"
                                            << "fails";
    }
    void tenderMarginThroughItsProcedure() {
        QFETCH(bool, commercial);
        QFETCH(bool, visible);
        QFETCH(bool, failing);
        QFETCH(QString, portfolio);
        QFETCH(QString, single);
        LogFixture fixture;
        fixture.member = memberOf(CompanyRole::manager, commercial);
        fixture.remote->tables["projects"] = QJsonArray{projectRow("p-1", "Alpha")};
        fixture.visible = {Project::fromJson(projectRow("p-1", "Alpha"))};
        // The tender belongs to p-1 through won_project_id, while its planning project is another
        // one. The 99.0 in the row is a bait: if it ever reached a label, none of the expected
        // texts would match.
        fixture.remote->tables["intelligence_tenders"] = QJsonArray{QJsonObject{{"id", "t-1"},
                                                                                {"workspace_id", "w-1"},
                                                                                {"planning_project_id", "p-5"},
                                                                                {"won_project_id", "p-1"},
                                                                                {"status", "won"},
                                                                                {"tender_margin", 99.0}}};
        if (visible) {
            fixture.remote->margins.insert("t-1", 12.5);
        }
        if (failing) {
            fixture.remote->failing = {"tender_margins"};
        }
        // A summary that hides commercial data becomes "-", so a missing summary and a missing
        // right read the same.
        const auto labelOf = [](const DesignActionGroup &group) {
            return group.summary && group.summary->canViewCommercial ? group.summary->marginLabel() : QString("-");
        };
        const QList<DesignActionGroup> groups = fixture.value(globalDesignActionsProvider(false));
        QCOMPARE(groups.size(), 1);
        QCOMPARE(labelOf(groups.first()), portfolio);
        const auto own = projectDesignActionsProvider(qMakePair(QString("p-1"), false));
        // In the failing case the message of the error is compared in place of a label, because
        // there is no group to take one from.
        QCOMPARE(single == "fails" ? fixture.failureOf(own) : labelOf(fixture.value(own).first()),
                 single == "fails" ? QString("Could not read margins") : single);
        // Members without commercial access never ask for a margin.
        QCOMPARE(fixture.remote->marginAsks.isEmpty(), !commercial);
        // Whoever asks does so for this one tender, without repeats or foreign ids, in the
        // portfolio and in the single log.
        for (const QStringList &asked : fixture.remote->marginAsks) {
            QCOMPARE(asked, QStringList{"t-1"});
        }
    }

    void gatheringAcrossThePortfolio() {
        LogFixture fixture;
        // One project for each phase that is not a lead: running, completed, a tender with a won
        // tender row and a tender without any.
        fixture.remote->tables["projects"] =
            QJsonArray{projectRow("p-1", "Alpha"), projectRow("p-2", "Done", "Completed"),
                       tenderProjectRow("p-3", "Harbour tender"), tenderProjectRow("p-4", "Lone tender")};
        fixture.remote->tables["intelligence_tenders"] = QJsonArray{
            QJsonObject{{"id", "t-1"}, {"workspace_id", "w-1"}, {"planning_project_id", "p-3"}, {"status", "won"}}};
        // The second lead is already won, so it gives no group. The first is linked to p-3 and
        // still gets a group of its own.
        fixture.remote->tables["intelligence_opportunities"] =
            QJsonArray{QJsonObject{{"id", "l-1"},
                                   {"workspace_id", "w-1"},
                                   {"canonical_name", "Quay lead"},
                                   {"origin", "imported"},
                                   {"stage", "qualified"},
                                   {"health_project_id", "p-3"}},
                       QJsonObject{{"id", "l-2"}, {"workspace_id", "w-1"}, {"origin", "imported"}, {"stage", "won"}}};
        // Planned is 50 and actual is 0, so the task counts as behind and adds a row named after
        // its trade, "Groundworks".
        const QString programme = QStringLiteral(
            R"({"tasks": [{"id": "t1", "name": "Drainage", "trade": "Groundworks", "actual": 0, "plannedOverride": 50,
                           "startDate": "2026-05-01", "endDate": "2026-05-31"}]})");
        // The completed project gets the same programme, to show that it yields neither a
        // programme row nor a summary there.
        fixture.remote->tables["programme_states"] =
            QJsonArray{QJsonObject{{"project_id", "p-1"}, {"state_json", programme}},
                       QJsonObject{{"project_id", "p-2"}, {"state_json", programme}}};
        // The document is a JSON object here, while the programme above is text; both forms have
        // to be understood.
        fixture.remote->tables["delay_eot_states"] = QJsonArray{QJsonObject{
            {"project_id", "p-1"},
            {"updated_at", "2026-05-10T09:00:00.000001Z"},
            {"state_json",
             QJsonObject{{"events", QJsonArray{QJsonObject{{"id", "e1"}, {"status", "Sent to client"}}}}}}}};
        // Both a-3 and a-4 belong to the tender p-3, but just a-4 has the source
        // "Preconstruction", and it is the one expected in the log.
        fixture.remote->tables["project_action_items"] = QJsonArray{
            QJsonObject{{"id", "a-1"}, {"project_id", "p-1"}, {"title", "Chase drawings"}},
            QJsonObject{{"id", "a-2"}, {"project_id", "p-2"}, {"title", "Final account"}},
            QJsonObject{{"id", "a-3"}, {"project_id", "p-3"}, {"title", "Site walk"}},
            QJsonObject{{"id", "a-4"}, {"project_id", "p-3"}, {"title", "Bid review"}, {"source", "Preconstruction"}}};

        QList<DesignActionGroup> groups = fixture.value(globalDesignActionsProvider(false));
        QCOMPARE(groups.size(), 5); // four projects, one open lead
        // Sorted by the log's own comparison, so the expected list also checks the order of
        // phases: leads, tendering, pre-start, active, completed.
        std::sort(groups.begin(), groups.end(), compareActionGroups);
        QStringList summary;
        for (const DesignActionGroup &group : groups) {
            QStringList rows;
            for (const DesignRecord &row : group.allRows()) {
                rows << row.title;
            }
            // Packs a group into one line of phase, project name, row titles and programme label,
            // with "-" for a group without a summary.
            summary << group.phase() + "|" + group.project.projectName + "|" + rows.join(",") + "|" +
                           (group.summary ? group.summary->programmeLabel() : QString("-"));
        }
        QCOMPARE(summary, (QStringList{"Leads|Quay lead|Lead follow-up|-", "Tendering|Lone tender||-",
                                       "Pre-start|Harbour tender|Bid review|-",
                                       "Active|Alpha|Chase drawings,Groundworks \u2014 behind programme,Project notice|"
                                       "Programme: 50.0% planned / 0.0% actual",
                                       "Completed|Done|Final account|-"}));
    }

    void singleProjectLog() {
        LogFixture fixture;
        // The last project lies in another workspace; it exists, so the refusal below cannot come
        // from a failed lookup.
        fixture.remote->tables["projects"] =
            QJsonArray{projectRow("p-1", "Alpha"), tenderProjectRow("p-3", "Harbour tender"),
                       projectRow("p-9", "Elsewhere", "Active", "w-2")};
        fixture.remote->tables["project_action_items"] =
            QJsonArray{QJsonObject{{"id", "a-1"}, {"project_id", "p-1"}, {"title", "Chase drawings"}}};
        // Both entries close the same record, the later one first. The closing kept must be the
        // one of 15 May, not that of 15 April.
        fixture.remote->tables["project_design_history"] =
            QJsonArray{QJsonObject{{"record_id", "d-1"},
                                   {"project_id", "p-1"},
                                   {"changed_at", "2026-05-15T10:00:00Z"},
                                   {"previous", QJsonObject{{"status", "open"}}},
                                   {"current", QJsonObject{{"status", "complete"}}}},
                       QJsonObject{{"record_id", "d-1"},
                                   {"project_id", "p-1"},
                                   {"changed_at", "2026-04-15T10:00:00Z"},
                                   {"previous", QJsonObject{{"status", "open"}}},
                                   {"current", QJsonObject{{"status", "issued"}}}}};
        DesignRecord design;
        design.id = "d-1";
        design.projectId = "p-1";
        design.title = "Fire strategy";
        design.status = DesignRecordStatus::complete;
        // The design records come from their repository and not from the tables, and the log has
        // to join both sources.
        fixture.designs->byProject.insert("p-1", {design});

        // An administrator opens a project that the screen's list does not hold.
        const QList<DesignActionGroup> own =
            fixture.value(projectDesignActionsProvider(qMakePair(QString("p-1"), false)));
        QCOMPARE(own.size(), 1);
        // One project action and one design record.
        QCOMPARE(own.first().allRows().size(), 2);
        QVERIFY(own.first().closings.contains("d-1"));
        QCOMPARE(own.first().closings.value("d-1").closedAt, londonTime(2026, 5, 15, 11, 0));
        QVERIFY(own.first().summary);
        QCOMPARE(fixture.failureOf(projectDesignActionsProvider(qMakePair(QString("p-9"), false))),
                 QString("Project review is unavailable"));

        // A tender workspace without a tender row is tendering; once its tender is won it is pre-start.
        QCOMPARE(fixture.value(projectDesignActionsProvider(qMakePair(QString("p-3"), false))).first().phase(),
                 QString("Tendering"));
        // Filling the table alone changes nothing for sources already loaded, so the family is
        // invalidated before the log is asked again.
        fixture.remote->tables["intelligence_tenders"] =
            QJsonArray{QJsonObject{{"id", "t-1"}, {"planning_project_id", "p-3"}, {"status", "won"}}};
        fixture.container.invalidateFamily(projectActionSourcesProvider);
        QCOMPARE(fixture.value(projectDesignActionsProvider(qMakePair(QString("p-3"), true))).first().phase(),
                 QString("Pre-start"));
    }

    // Many rows, so the decoding is spread over threads: every row gets its own document back,
    // shared texts included, text that is no object stays text, and a second read decodes only
    // what changed.
    void documentCacheDecodesEveryRow() {
        ActionDocumentCache cache;
        const QString column = QStringLiteral("state_json");
        QList<QJsonObject> rows;
        for (int i = 0; i < 40; ++i) {
            // Of the 40 rows, the 4 numbers ending in 9 hold text that is no document, the other
            // 16 odd ones share one text, and the 20 even ones have a text of their own.
            const QString text = i % 10 == 9 ? QStringLiteral("not a document")
                                 : i % 2     ? QStringLiteral(R"({"shared": true})")
                                             : QStringLiteral(R"({"row": %1})").arg(i);
            rows << QJsonObject{{"project_id", QString::number(i)}, {"state_json", text}};
        }
        // The value of this last row is a number, which has to pass through as it is.
        rows << QJsonObject{{"project_id", "no-text"}, {"state_json", 5}};
        // Kept for comparing after the decoding, to prove that the input list still holds its
        // texts.
        const QList<QJsonObject> original = rows;
        // The cases are tested in the order in which the rows were built. changedRow is the index
        // of the one row expected to hold the new document, and -1 means none. The project id is
        // compared as well, so a document put into the wrong row is noticed.
        const auto check = [&column](const QList<QJsonObject> &decoded, int changedRow) {
            QCOMPARE(decoded.size(), 41);
            for (int i = 0; i < 40; ++i) {
                const QJsonValue value = decoded.at(i).value(column);
                QCOMPARE(decoded.at(i).value("project_id").toString(), QString::number(i));
                if (i % 10 == 9) {
                    QCOMPARE(value.toString(), QString("not a document"));
                } else if (i == changedRow) {
                    QCOMPARE(value.toObject().value("changed").toBool(), true);
                } else if (i % 2) {
                    QCOMPARE(value.toObject().value("shared").toBool(), true);
                } else {
                    QCOMPARE(value.toObject().value("row").toInt(), i);
                }
            }
            QCOMPARE(decoded.at(40).value(column).toInt(), 5);
        };
        check(cache.decodeColumn("delay_eot_states", rows, column), -1);
        QCOMPARE(rows, original); // the caller's rows are not written through

        // Row 4 is even and had a text of its own, so just this one row may differ in the second
        // result.
        rows[4].insert(column, QStringLiteral(R"({"changed": true})"));
        check(cache.decodeColumn("delay_eot_states", rows, column), 4);
    }

    void managerOutsideTheProjectIsRefused() {
        LogFixture fixture;
        fixture.member = memberOf(CompanyRole::manager, false);
        fixture.remote->tables["projects"] =
            QJsonArray{projectRow("p-1", "Alpha"), tenderProjectRow("p-3", "Harbour tender")};
        // The visible list is empty, so the manager is not assigned to this ordinary project and
        // is refused.
        QCOMPARE(fixture.failureOf(actionLogProjectProvider("p-1")), QString("Project review is unavailable"));
        QCOMPARE(fixture.value(actionLogProjectProvider("p-3")).projectName, QString("Harbour tender"));
        // A plain user may not review even a tender workspace.
        LogFixture plain;
        plain.member = memberOf(CompanyRole::user, false);
        // The same rows as before, so the refusal is down to the role alone.
        plain.remote->tables["projects"] = fixture.remote->tables["projects"];
        QCOMPARE(plain.failureOf(actionLogProjectProvider("p-3")), QString("Project review is unavailable"));
    }
};

} // namespace

// These tests make no widgets. The class with Q_OBJECT is declared in this source file, so its
// generated meta-object code is included after it.
PELLORIN_TEST_GUILESS_MAIN(TestActionLogProviders)
#include "test_action_log_providers.moc"
