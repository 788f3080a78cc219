// The projects repository against a recording backend: the register read and its status
// write-backs, status changes, creation and its retries, archive, delete and the sign-offs.

#include "fake_accounts_backend.h"

#include "async/wait_for.h"
#include "backend/errors.h"
#include "model/projects/data/projects_providers.h"
#include "model/projects/data/projects_repository.h"

#include <QJsonDocument>

#include "project_rows.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::testing;
using async::waitForTask;

namespace {

// Runs the repository without a network: a test installs an answer function on the fake, which
// returns rows or throws a backend error for a call, and then checks both the result and the
// recorded calls. The error code decides which path the repository takes, such as a smaller
// payload, a lookup of an earlier row or a plain failure. Every Fixture has its own fake, override
// map and fixed date, but the set of status write-backs in flight belongs to the whole process and
// is cleared before each test. Tests with a _data partner run once per row of its table.
backend::PostgrestError refusal(const char *code, const char *message = "refused") {
    return backend::PostgrestError(QString::fromLatin1(code), QString::fromUtf8(message), {}, {}, 400);
}

// A repository over the fake, with its stored overrides in memory.
struct Fixture {
    // Members are initialised in the order they are declared, and the repository's initialiser
    // uses both the fake and the map, so those two must stay above it.
    std::shared_ptr<FakeAccountsBackend> fake = std::make_shared<FakeAccountsBackend>();
    std::shared_ptr<QHash<QString, QString>> stored = std::make_shared<QHash<QString, QString>>();
    // Today is pinned to 10 June 2026. Rows with start dates of 1 and 9 June therefore count as
    // started on whatever day the tests run.
    std::shared_ptr<ProjectsRepository> repository = std::make_shared<ProjectsRepository>(
        fake,
        DetailOverrideStore{[s = stored](const QString &key) -> std::optional<QString> {
                                if (!s->contains(key)) {
                                    return std::nullopt;
                                }
                                return s->value(key);
                            },
                            [s = stored](const QString &key, const QString &text) { s->insert(key, text); }},
        [] { return QDate(2026, 6, 10); });

    // Matches a whole log entry, kind and target with one space between, so "rpc" with
    // "update_project_status" does not count calls to any other procedure.
    int count(const QString &kind, const QString &target) const {
        return static_cast<int>(fake->log().count(kind + " " + target));
    }
};

// Mixes filled, padded and blank fields to show what is sent for each. The request id is constant,
// so a test can call this again just to get the id it expects to see.
ProjectDraft draft() {
    ProjectDraft d;
    d.requestId = QStringLiteral("6f1c2b9e-0000-4000-8000-000000000001");
    d.values.workspaceId = "w1";
    d.values.projectName = "North Yard";
    // Padded on purpose: it has to be sent as "Acme".
    d.values.clientName = "  Acme  ";
    // Only spaces, as are the job number and the address below: each has to be sent as null, not
    // as blank text.
    d.values.clientPhone = "   ";
    d.values.jobNumber = " ";
    d.values.siteAddress = " ";
    d.values.contractValue = 1250000.5;
    // The reduced payload has no column for this, which makes it a good probe for details kept on
    // the device.
    d.values.retentionPercentage = 3;
    d.values.procurementRoute = ProcurementRoute::designBuild;
    return d;
}

} // namespace

class TestProjectsRepository : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt calls this before every test and every data row. A key left in the set by an earlier
    // test, such as one for p1, would stop the next test's write-back for the same project and
    // status.
    void init() { projectsdata::automaticStatusUpdatesInFlight().clear(); }

    void registerReadWritesEachAlignedStatusBackOnce() {
        Fixture f;
        // Holds the answers to the write-backs back, so the second read below happens while the
        // first read's updates are still open.
        f.fake->delays.insert("rpc update_project_status", 50);
        f.fake->answer = [](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select") {
                // p1 and p2 are Planned with start dates before the pinned 10 June, so both need
                // aligning. p3 is already Active and needs nothing, hence two write-backs in all.
                return QJsonArray{row("p1", {{"status", "Planned"}, {"project_start_date", "2026-06-01"}}),
                                  row("p2", {{"status", "Planned"}, {"project_start_date", "2026-06-09"}}),
                                  row("p3", {{"status", "Active"}})};
            }
            return QJsonObject{{"id", call.values.value("p_project_id")}, {"status", call.values.value("p_status")}};
        };
        const auto first = waitForTask(f.repository->listProjects("w1"));
        waitForTask(f.repository->listProjects("w1")); // before the write-backs have answered
        QCOMPARE(first.size(), 3);
        QCOMPARE(first[0].status, ProjectStatus::active);
        // Two, not four: the second read found both updates in flight and sent none. Polled
        // because listProjects does not wait for them.
        QTRY_COMPARE(f.count("rpc", "update_project_status"), 2);
        // The fake goes on answering Planned, so this read finds p1 and p2 out of line again. The
        // count must still be two.
        waitForTask(f.repository->listProjects("w1"));
        QCOMPARE(f.count("rpc", "update_project_status"), 2);
        for (const auto &call : f.fake->calls) {
            if (call.kind == "rpc" && call.target == "update_project_status") {
                QCOMPARE(call.values.value("p_status").toString(), QStringLiteral("Active"));
            }
        }
        // The first recorded call is the register read itself, which has to be limited to the
        // asked workspace.
        const auto select = f.fake->calls.first();
        QCOMPARE(FakeAccountsBackend::filterValue(select, "workspace_id").toString(), QStringLiteral("w1"));
        QVERIFY(select.query.columns.contains("status_changed_at"));
    }

    void failedWriteBackIsSentAgainOnTheNextRead() {
        Fixture f;
        bool failing = true;
        // Captures the flag by reference, so the backend can be made to recover halfway through
        // the test.
        f.fake->answer = [&failing](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select") {
                return QJsonArray{row("p9", {{"status", "Planned"}, {"project_start_date", "2026-06-01"}})};
            }
            if (failing) {
                throw refusal("08006", "connection lost");
            }
            return QJsonObject{{"id", "p9"}, {"status", "Active"}};
        };
        waitForTask(f.repository->listProjects("w1"));
        // The read itself succeeds even though its write-back fails. The sign of the failure is
        // the key, project id and target status, leaving the set, and only after that may a new
        // read try again.
        QTRY_VERIFY(!projectsdata::automaticStatusUpdatesInFlight().contains("p9:active"));
        failing = false;
        waitForTask(f.repository->listProjects("w1"));
        QCOMPARE(f.count("rpc", "update_project_status"), 2);
        // The second attempt is not refused, so its key stays in the set and keeps later reads
        // from sending the same status again.
        QVERIFY(projectsdata::automaticStatusUpdatesInFlight().contains("p9:active"));
    }

    // A large register asks for its contract values once, not a request per hundred projects.
    void aLargeRegisterReadsItsContractValuesInOneRequest() {
        Fixture f;
        f.fake->answer = [](const BackendCall &call) -> QJsonValue {
            if (call.kind == "select") {
                QJsonArray rows;
                // 250 projects would take three requests at a hundred each (100, 100 and 50), so a
                // count of one shows that the read is not split.
                for (int i = 0; i < 250; ++i) {
                    rows.append(row(QStringLiteral("p%1").arg(i), {{"status", "Active"}}));
                }
                return rows;
            }
            return QJsonArray{};
        };
        QCOMPARE(waitForTask(f.repository->listProjects("w1")).size(), 250);
        QCOMPARE(f.count("rpc", "project_commercial_values"), 1);
    }

    // The money columns answered apart from the rows land on their own projects, whether the register
    // is short (merged where it was read) or long (merged on a pooled thread), and whether they came
    // from the procedure or, on a backend without it, from the rows themselves.
    void registerCarriesItsContractValues_data() {
        QTest::addColumn<QJsonArray>("values");
        QTest::addColumn<int>("filler");
        QTest::addColumn<bool>("procedure");
        const QJsonObject p1Values{{"project_id", "p1"},
                                   {"contract_value", 1200000.5},
                                   {"original_tender_sum", 1100000},
                                   {"purchase_order_value", 900000},
                                   {"letter_of_intent_value", 250000}};
        // No row has the id px, so this value has to be dropped without adding a project or
        // disturbing the values of p1.
        const QJsonObject unknown{{"project_id", "px"}, {"contract_value", 5}};
        // Two rows are always answered, so the fillers give registers of 2 and 42 projects, one
        // for each way of merging. With two sources and three sets of values, that makes twelve
        // cases.
        for (const int filler : {0, 40}) {
            for (const bool procedure : {true, false}) {
                const QByteArray shape =
                    QByteArray(filler ? " (long)" : " (short)") + (procedure ? " (procedure)" : " (rows)");
                QTest::newRow("no value answered" + shape) << QJsonArray{} << filler << procedure;
                QTest::newRow("several values of one project" + shape) << QJsonArray{p1Values} << filler << procedure;
                QTest::newRow("a value for an unknown project" + shape)
                    << QJsonArray{unknown, p1Values} << filler << procedure;
            }
        }
    }
    void registerCarriesItsContractValues() {
        QFETCH(QJsonArray, values);
        QFETCH(int, filler);
        QFETCH(bool, procedure);
        Fixture f;
        // The values have to come from the answer function below, because it decides whether the
        // procedure exists and what shape the answer takes.
        f.fake->commercialValuesByAnswer = true;
        f.fake->answer = [values, filler, procedure](const BackendCall &call) -> QJsonValue {
            // Tells the two reads of the table apart by how their column list begins: this one
            // fetches the money columns, the other is the register itself.
            const bool moneyRead = call.kind == "select" && call.query.columns.startsWith("id, contract_value");
            // PGRST202 is the gateway's code for a procedure it cannot find. It should send the
            // repository to the table for the same values.
            if (call.kind == "rpc" && !procedure) {
                throw refusal("PGRST202", "no such procedure");
            }
            if (call.kind == "rpc" || moneyRead) {
                QJsonArray answered;
                for (const QJsonValue &value : values) {
                    QJsonObject o = value.toObject();
                    if (moneyRead) {
                        // A project row names itself by id, not project_id. The key is moved, so
                        // {"project_id": "p1"} becomes {"id": "p1"} with the amounts unchanged.
                        o.insert("id", o.take("project_id"));
                    }
                    answered.append(o);
                }
                return answered;
            }
            QJsonArray rows{row("p1", {{"status", "Active"}}), row("p2", {{"status", "Active"}})};
            for (int i = 0; i < filler; ++i) {
                rows.append(row(QStringLiteral("f%1").arg(i), {{"status", "Active"}}));
            }
            return rows;
        };
        const QList<Project> projects = waitForTask(f.repository->listProjects("w1"));
        // Neither a project without values nor a value without a project may change the number of
        // rows.
        QCOMPARE(projects.size(), 2 + filler);
        const bool p1Answered = !values.isEmpty();
        for (const Project &project : projects) {
            if (project.id == "p1" && p1Answered) {
                QCOMPARE(project.contractValue, std::optional<double>(1200000.5));
                QCOMPARE(project.originalTenderSum, std::optional<double>(1100000));
                QCOMPARE(project.purchaseOrderValue, std::optional<double>(900000));
                QCOMPARE(project.letterOfIntentValue, std::optional<double>(250000));
            } else {
                // Covers p2, the fillers, and p1 when no value was answered: an amount that landed
                // on the wrong project shows up here, with that project's id in the message.
                QVERIFY2(!project.contractValue && !project.originalTenderSum && !project.purchaseOrderValue &&
                             !project.letterOfIntentValue,
                         qPrintable(project.id));
            }
        }
    }

    // A contract value kept on this device overrides the one read only while it is newer than the
    // project's row: the money columns read apart count as columns the row holds.
    void keptContractValueMeetsTheOneRead_data() {
        QTest::addColumn<QString>("savedAt");
        QTest::addColumn<double>("shown");
        QTest::addColumn<bool>("keptAfter");
        // The row changed on 1 June. A value saved on 9 June is newer, so 999 is shown and stays
        // stored.
        QTest::newRow("kept after the row changed") << "2026-06-09T00:00:00.000Z" << 999.0 << true;
        // Saved on 1 May, a month before the row changed, so the 1200000.5 read from the backend
        // wins and the kept value is removed.
        QTest::newRow("kept before the row changed") << "2026-05-01T00:00:00.000Z" << 1200000.5 << false;
    }
    void keptContractValueMeetsTheOneRead() {
        QFETCH(QString, savedAt);
        QFETCH(double, shown);
        QFETCH(bool, keptAfter);
        Fixture f;
        const QString key = "pellorin.projectDetails.v1.p1";
        // The save time is recorded per column, inside the same JSON as the values, which is what
        // lets a single column be outdated on its own.
        f.stored->insert(key,
                         QStringLiteral(R"({"contract_value":999,"saved_at":{"contract_value":"%1"}})").arg(savedAt));
        f.fake->commercialValues = QJsonArray{QJsonObject{{"project_id", "p1"}, {"contract_value", 1200000.5}}};
        f.fake->answer = [](const BackendCall &) -> QJsonValue {
            return QJsonArray{row("p1", {{"status", "Active"}, {"updated_at", "2026-06-01T00:00:00.000Z"}}),
                              row("p2", {{"status", "Active"}})};
        };
        const QList<Project> projects = waitForTask(f.repository->listProjects("w1"));
        QCOMPARE(projects.size(), 2);
        // Picks p1 by id so that the test does not depend on the order the register returns.
        const Project &p1 = projects[0].id == "p1" ? projects[0] : projects[1];
        QCOMPARE(p1.contractValue, std::optional<double>(shown));
        // Reads the store again, since a value that lost must be gone from the device, not merely
        // passed over in this list.
        const QJsonObject kept = QJsonDocument::fromJson(f.stored->value(key).toUtf8()).object();
        QCOMPARE(kept.contains("contract_value"), keptAfter);
    }

    void unreadableRowFailsTheRead() {
        Fixture f;
        f.fake->answer = [](const BackendCall &) -> QJsonValue {
            // The first row is good and the second has a number where the id should be text. The
            // whole read has to fail instead of returning a list with a project missing.
            return QJsonArray{row("p1"), QJsonObject{{"id", 3}}};
        };
        QVERIFY_THROWS_EXCEPTION(RowTypeError, waitForTask(f.repository->listProjects("w1")));
    }

    void expiredOverridesAreWrittenBack() {
        Fixture f;
        const QString key = "pellorin.projectDetails.v1.p1";
        // The override holds the same phone number as the row answered below, so there is nothing
        // left for it to add and the read has to clear it.
        f.stored->insert(key, R"({"client_phone":"0100","saved_at":{"client_phone":"2026-06-10T00:00:00.000Z"}})");
        f.fake->answer = [](const BackendCall &) -> QJsonValue {
            return QJsonArray{row("p1", {{"client_phone", "0100"}, {"status", "Active"}})};
        };
        waitForTask(f.repository->listProjects("w1"));
        const QJsonObject kept = QJsonDocument::fromJson(f.stored->value(key).toUtf8()).object();
        QVERIFY(!kept.contains("client_phone"));
    }

    // Each row names the status asked for, how the procedure responds and the kind of outcome the
    // caller should see.
    void updateStatus_data() {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("procedureFails"); // code, or "" for an answer
        QTest::addColumn<QString>("answeredStatus"); // what the procedure or the row answers
        QTest::addColumn<QString>("outcome");        // ok, completion, backend, notSaved
        QTest::addColumn<bool>("directUpdate");
        // The enum values travel through the table as integers and are cast back when updateStatus
        // is called.
        const int completed = static_cast<int>(ProjectStatus::completed);
        const int active = static_cast<int>(ProjectStatus::active);
        QTest::newRow("procedure") << active << ""
                                   << "Active"
                                   << "ok" << false;
        // 23514 is PostgreSQL's check violation. When completion was asked for, it means that
        // evidence is missing, and the caller gets a completion error with the backend's own text.
        QTest::newRow("completion refused") << completed << "23514"
                                            << ""
                                            << "completion" << false;
        // The same code for a different target has nothing to do with completion, so it must reach
        // the caller as the backend error it is.
        QTest::newRow("same code, another status") << active << "23514"
                                                   << ""
                                                   << "backend" << false;
        // The app ships its migrations: a missing procedure is a fault to report, never a reason to
        // write the row around it.
        QTest::newRow("no procedure") << active << "PGRST202"
                                      << "Active"
                                      << "backend" << false;
        // The call succeeds, but On-Hold comes back where Active was asked for. The answer has to
        // be compared with the request, or this would pass as saved.
        QTest::newRow("procedure answers another status") << active << ""
                                                          << "On-Hold"
                                                          << "notSaved" << false;
        QTest::newRow("access refused") << active << "42501"
                                        << ""
                                        << "backend" << false;
    }
    void updateStatus() {
        QFETCH(int, target);
        QFETCH(QString, procedureFails);
        QFETCH(QString, answeredStatus);
        QFETCH(QString, outcome);
        QFETCH(bool, directUpdate);
        Fixture f;
        // An empty code means that the procedure answers; any other is thrown as a refusal with
        // the text the completion case looks for.
        f.fake->answer = [&](const BackendCall &call) -> QJsonValue {
            if (call.kind == "rpc" && !procedureFails.isEmpty()) {
                throw refusal(procedureFails.toLatin1().constData(), "Record the hand-over documents first.");
            }
            return QJsonObject{{"id", "p1"}, {"status", answeredStatus}};
        };
        QString result = "ok";
        try {
            waitForTask(f.repository->updateStatus("p1", static_cast<ProjectStatus>(target)));
        } catch (const ProjectCompletionException &error) {
            result = "completion";
            QCOMPARE(error.message(), QStringLiteral("Record the hand-over documents first."));
        } catch (const backend::PostgrestError &) {
            // The broad AppError handler stays last, so that it cannot take an exception that one
            // of the more exact handlers should label.
            result = "backend";
        } catch (const AppError &error) {
            // Any other message becomes the result itself, so the comparison that then fails shows
            // what was really thrown.
            result = error.message() == QString::fromUtf8(projectsdata::statusNotSaved) ? "notSaved" : error.message();
        }
        QCOMPARE(result, outcome);
        QCOMPARE(f.count("update", "projects"), directUpdate ? 1 : 0);
        if (directUpdate) {
            const BackendCall update = f.fake->calls.last();
            QVERIFY(update.values.contains("status_changed_at"));
            QCOMPARE(update.query.columns, QStringLiteral("id, status"));
        }
    }

    void createSendsTheFullPayloadOnce() {
        Fixture f;
        // Acts like a table that stores everything it is sent: the inserted values come back with
        // an id added.
        f.fake->answer = [](const BackendCall &call) -> QJsonValue {
            QJsonObject stored = call.values;
            stored.insert("id", "new1");
            return stored;
        };
        const Project created = waitForTask(f.repository->createProject(draft()));
        // One insert, then the contract values. A second insert here would mean that the fallback
        // ran without need.
        QCOMPARE(f.fake->log(), (QStringList{"insert projects", "rpc project_commercial_values"}));
        const QJsonObject sent = f.fake->calls.first().values;
        QCOMPARE(sent.value("status").toString(), QStringLiteral("Planned"));
        QCOMPARE(sent.value("client_name").toString(), QStringLiteral("Acme"));
        // The key has to be present and null. A field left out of the payload would be undefined
        // in Qt's JSON and fail this check.
        QVERIFY(sent.value("client_phone").isNull());
        QVERIFY(sent.value("job_number").isNull());
        QVERIFY(sent.value("site_address").isNull());
        QCOMPARE(sent.value("procurement_route").toString(), QStringLiteral("designBuild"));
        QCOMPARE(sent.value("creation_request_id").toString(), draft().requestId);
        // The draft never sets this field, yet the column is sent: the full payload names empty
        // fields too.
        QVERIFY(sent.contains("quantity_surveyor_email"));
        QCOMPARE(created.id, QStringLiteral("new1"));
        QCOMPARE(created.contractValue, 1250000.5);
        // The details are kept on the device under the id the backend gave, even though the full
        // insert was accepted.
        QVERIFY(f.stored->contains("pellorin.projectDetails.v1.new1"));
    }

    void createFallsBackToTheReducedPayload_data() {
        QTest::addColumn<QString>("code");
        // 42703 is the database's own report of an unknown column, PGRST204 the gateway's for a
        // column missing from its schema cache. The check violation below them has to lead to the
        // same second attempt.
        QTest::newRow("missing column") << "42703";
        QTest::newRow("gateway missing column") << "PGRST204";
        QTest::newRow("status check") << "23514";
    }
    void createFallsBackToTheReducedPayload() {
        QFETCH(QString, code);
        Fixture f;
        f.fake->answer = [&](const BackendCall &call) -> QJsonValue {
            // Only the full payload has a client name, so this refuses the first insert and lets
            // the reduced one through.
            if (call.values.contains("client_name")) {
                throw refusal(code.toLatin1().constData());
            }
            QJsonObject stored = call.values;
            stored.insert("id", "new2");
            return stored;
        };
        const Project created = waitForTask(f.repository->createProject(draft()));
        QCOMPARE(f.fake->log(), (QStringList{"insert projects", "insert projects", "rpc project_commercial_values"}));
        QStringList keys = f.fake->calls[1].values.keys();
        keys.sort();
        // The request id is still among the eight columns. Without it, a repeat of a creation that
        // fell back could not be matched to its row.
        QCOMPARE(keys, (QStringList{"creation_request_id", "handover_status", "project_name", "project_start_date",
                                    "proposed_handover_date", "site_address", "status", "workspace_id"}));
        // What the minimal row cannot hold is kept on this device and shown.
        QCOMPARE(created.clientName, QStringLiteral("Acme"));
        QCOMPARE(created.retentionPercentage, 3.0);
    }

    void createRetryFindsTheEarlierRow() {
        Fixture f;
        f.fake->answer = [](const BackendCall &call) -> QJsonValue {
            if (call.kind == "insert") {
                // 23505 is PostgreSQL's unique violation: an earlier attempt with this request id
                // has already stored its row, although its answer may never have arrived.
                throw refusal("23505", "duplicate key");
            }
            // Answers with the value the lookup filtered by, as the stored row of that request
            // would carry it.
            return row("landed", {{"creation_request_id", call.query.filters.first().value}});
        };
        const Project found = waitForTask(f.repository->createProject(draft()));
        QCOMPARE(found.id, QStringLiteral("landed"));
        // The refusal is followed by a lookup, not by another insert with fewer columns.
        QCOMPARE(f.fake->log(), (QStringList{"insert projects", "single projects", "rpc project_commercial_values"}));
        QCOMPARE(FakeAccountsBackend::filterValue(*f.fake->last("single projects"), "creation_request_id").toString(),
                 draft().requestId);
    }

    void createPassesOtherFailuresOn() {
        Fixture f;
        // 42501 is a lack of privilege, which a smaller payload cannot cure, so there must be no
        // second attempt.
        f.fake->answer = [](const BackendCall &) -> QJsonValue { throw refusal("42501", "not a member"); };
        QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, waitForTask(f.repository->createProject(draft())));
        QCOMPARE(f.fake->log(), QStringList{"insert projects"});
        // Nothing may be kept on the device for a project that was never created.
        QVERIFY(f.stored->isEmpty());
    }

    void updateFallsBackAndKeepsWhatTheBackendCannotHold() {
        Fixture f;
        f.fake->answer = [](const BackendCall &call) -> QJsonValue {
            // Plays a table without the phone column: the full update is refused and the reduced
            // one, which leaves the phone out, is accepted.
            if (call.values.contains("client_phone")) {
                throw refusal("PGRST204", "Could not find the 'client_phone' column");
            }
            return QJsonObject{{"id", "p1"}};
        };
        const Project project = Project::fromJson(row("p1", {{"client_phone", QJsonValue::Null}}));
        ProjectUpdate update;
        update.clientPhone = "0700 111";
        waitForTask(f.repository->updateProject(project, update));
        // Asked first whether the caller reads the contract values, which then stay out of the write.
        QCOMPARE(f.fake->log(), (QStringList{"rpc project_commercial_values", "update projects", "update projects"}));
        QCOMPARE(f.fake->calls.last().values.keys().size(), 5);
        // The row of the older schema has no phone column: the stored one is shown.
        const QJsonObject oldRow = row("p1");
        // Swaps the answer for the read that follows. The phone can now come only from the device,
        // because the row has none.
        f.fake->answer = [&](const BackendCall &) -> QJsonValue { return QJsonArray{oldRow}; };
        const auto listed = waitForTask(f.repository->listProjects("w1"));
        QCOMPARE(listed.first().clientPhone, QStringLiteral("0700 111"));
    }

    // An update that row-level security skips answers no row: it fails instead of looking saved.
    void updateSkippedByAccessRulesFails() {
        Fixture f;
        // A null answer stands for an update that matched no row. No error is thrown, so the
        // repository has to notice the gap itself.
        f.fake->answer = [](const BackendCall &) -> QJsonValue { return QJsonValue(); };
        const Project project = Project::fromJson(row("p1"));
        ProjectUpdate update;
        update.clientPhone = "0700 222";
        try {
            waitForTask(f.repository->updateProject(project, update));
            QFAIL("a skipped update looked saved");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QString::fromUtf8(projectsdata::projectNotSaved));
        }
        // The update asks for the id back. Without a returned column, a skipped write and a saved
        // one would look alike.
        QCOMPARE(f.fake->calls.last().query.columns, QStringLiteral("id"));
    }

    void archiveAndDeleteFailuresCarryTheirMessage() {
        Fixture f;
        // Both operations get the same refusal, and its text has to survive in the error that each
        // of them raises.
        f.fake->answer = [](const BackendCall &) -> QJsonValue {
            throw refusal("42501", "Only a company administrator can delete a project.");
        };
        try {
            waitForTask(f.repository->deleteProject("p1"));
            QFAIL("delete did not fail");
        } catch (const AppError &error) {
            QVERIFY(error.message().contains("Only a company administrator can delete a project."));
        }
        try {
            waitForTask(f.repository->archiveProject("p1"));
            QFAIL("archive did not fail");
        } catch (const AppError &error) {
            QVERIFY(error.message().contains("Only a company administrator"));
        }
        // Deletion goes through a procedure while archiving is an ordinary update of the row, and
        // neither is tried twice after a refusal.
        QCOMPARE(f.fake->log(), (QStringList{"rpc delete_project", "update projects"}));
        QVERIFY(f.fake->calls.last().values.contains("archived_at"));
    }

    void signoffHistory_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("empty"); // else the failure is passed on
        // PGRST205 is the gateway's code for a table it does not know. With no sign-off table
        // there can be no history, so the list is empty rather than an error.
        QTest::newRow("table missing") << "PGRST205" << true;
        // A refusal is different: an empty list would tell the user that there are no sign-offs
        // when they merely may not see them.
        QTest::newRow("access refused") << "42501" << false;
    }
    void signoffHistory() {
        QFETCH(QString, code);
        QFETCH(bool, empty);
        Fixture f;
        f.fake->answer = [&](const BackendCall &) -> QJsonValue { throw refusal(code.toLatin1().constData()); };
        if (empty) {
            QVERIFY(waitForTask(f.repository->listCompletionSignoffs("p1")).isEmpty());
        } else {
            QVERIFY_THROWS_EXCEPTION(backend::PostgrestError, waitForTask(f.repository->listCompletionSignoffs("p1")));
        }
        // Holds in both cases, since the fake records the call even when its answer throws.
        QCOMPARE(f.fake->calls.first().query.limit, 20);
    }

    void verbalSignoff_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("completed") << ""
                                   << "ok";
        // 22023 is an invalid parameter value. Like the refusal below, it carries a message meant
        // for the user, so both become completion errors.
        QTest::newRow("invalid value") << "22023"
                                       << "completion";
        QTest::newRow("refused") << "42501"
                                 << "completion";
        // A lost connection says nothing about the sign-off, so it stays a backend error.
        QTest::newRow("other") << "08006"
                               << "backend";
    }
    void verbalSignoff() {
        QFETCH(QString, code);
        QFETCH(QString, outcome);
        Fixture f;
        f.fake->answer = [&](const BackendCall &) -> QJsonValue {
            if (!code.isEmpty()) {
                throw refusal(code.toLatin1().constData(), "Enter the client name.");
            }
            return QJsonObject{{"id", "p1"}, {"status", "Completed"}};
        };
        QString result = "ok";
        try {
            waitForTask(f.repository->completeWithVerbalClientSignoff(" Ann ", " all good ", "p1", "r1"));
        } catch (const ProjectCompletionException &error) {
            result = "completion";
            QCOMPARE(error.message(), QStringLiteral("Enter the client name."));
        } catch (const backend::PostgrestError &) {
            result = "backend";
        }
        QCOMPARE(result, outcome);
        // Checked for every outcome: the values are trimmed before they are sent, and the request
        // id goes out unchanged so that a repeat can be recognised.
        const QJsonObject sent = f.fake->calls.first().values;
        QCOMPARE(sent.value("p_client_name").toString(), QStringLiteral("Ann"));
        QCOMPARE(sent.value("p_client_comment").toString(), QStringLiteral("all good"));
        QCOMPARE(sent.value("p_request_id").toString(), QStringLiteral("r1"));
    }
};

PELLORIN_TEST_MAIN(TestProjectsRepository)
#include "test_projects_repository.moc"
