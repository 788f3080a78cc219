// Where each edit of the log goes: a row's store by its kind (lead, notice, project record, design
// record), the checks that refuse a stale or invalid edit before anything is written, and the store
// a new action lands in.

#include "action_log_fixtures.h"
#include "action_log_recording_stores.h"

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "features/action_log/data/action_log_edit_flows.h"
#include "features/action_log/domain/meeting_actions.h"
#include "model/records/data/design_repository.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::actionlog_testing;
using async::waitForTask;

namespace {

// Both fakes are shared pointers held by the fixture and by each context it hands out. A test
// therefore runs a flow through `context()` and afterwards reads from the fixture what that flow
// recorded.
struct FlowFixture {
    std::shared_ptr<RecordingLogWriter> writer = std::make_shared<RecordingLogWriter>();
    std::shared_ptr<RecordingDesignRepository> design = std::make_shared<RecordingDesignRepository>();
    ActionLogEditContext context() const {
        ActionLogEditContext context;
        context.writer = writer;
        context.design = design;
        context.userId = "u-1";
        context.actor = "Ada Admin";
        // The clock is fixed so that dates derived from it can be compared as literal strings,
        // such as the `closed_at` of 2026-06-20 expected below.
        context.clock = [] { return londonTime(2026, 6, 20, 15, 0); };
        return context;
    }
    // Writer calls come first and design calls after them, whatever order they were made in. The
    // joined list proves which calls happened and their order within one store, but not the order
    // between the two.
    QStringList calls() const { return writer->calls + design->calls; }
};

const Project flowProject = projectWith("p-1", "Alpha Court");

ProjectActionItem flowRecord(const QJsonObject &columns = {}) { return recordWith(columns); }

// Stands in for the log's loaded state, keyed by the same row id helpers the log uses. Design rows
// have no index here: the tests pass `flowDesignRow()` straight to a flow.
ActionLogIndexes flowIndexes(const QList<ProjectActionItem> &records, const QList<LeadMeetingAction> &leads = {}) {
    ActionLogIndexes indexes;
    for (const ProjectActionItem &record : records) {
        indexes.actions.insert(log_types::actionRowId(record.id), record);
    }
    for (const LeadMeetingAction &lead : leads) {
        indexes.leads.insert(log_types::leadRowId(lead.leadId), lead);
    }
    return indexes;
}

// Turns the outcome into text so that a refusal can be compared like a value. Only `AppError` is
// caught; another exception type would escape into the test. An error may carry an empty message,
// so callers compare with "saved" rather than checking for empty text.
QString flowFailure(QCoro::Task<ActionLogStore> task) {
    try {
        waitForTask(std::move(task));
        return QStringLiteral("saved");
    } catch (const AppError &error) {
        return error.message();
    }
}

// Owner, evidence and reference are left unset on purpose for the refusal cases, which supply some
// of them through the edits. Version 3 stands for a row that has already been stored, in contrast
// to the 0 of a new one.
DesignRecord flowDesignRow() {
    DesignRecord row;
    row.id = "d-1";
    row.projectId = "p-1";
    row.title = "Fire strategy";
    row.kind = DesignRecordKind::deliverable;
    row.version = 3;
    return row;
}

class TestActionLogEditFlows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test function, so the zone is set before any flow
    // turns the clock into a date.
    void initTestCase() { useLondonTime(); }

    void saveGoesToTheRowsStore() {
        FlowFixture f;
        LeadMeetingAction lead;
        lead.leadId = "l-1";
        const ProjectActionItem record = flowRecord();
        // A notice has the same type as a project record and becomes a row through the same
        // `meetingActionRow`. Here it differs only in its id and source, yet it must reach a
        // different writer call.
        const ProjectActionItem notice = flowRecord({{"id", "notice:e-1"}, {"source", "Project notice register"}});
        const ActionLogIndexes indexes = flowIndexes({record, notice}, {lead});
        const QJsonObject update{{"current_update", "Chased"}};
        QCOMPARE(waitForTask(saveActionRow(f.context(), indexes, lead.row(), update)), ActionLogStore::lead);
        QCOMPARE(waitForTask(saveActionRow(f.context(), indexes, meetingActionRow(record, flowProject), update)),
                 ActionLogStore::projectRecord);
        QCOMPARE(waitForTask(saveActionRow(f.context(), indexes, meetingActionRow(notice, flowProject), update)),
                 ActionLogStore::notice);
        QCOMPARE(waitForTask(saveActionRow(f.context(), indexes, flowDesignRow(), update)), ActionLogStore::design);
        QCOMPARE(f.calls(), (QStringList{"lead l-1", "update r-1", "notice notice:e-1", "save d-1"}));
        // The design record keeps the version it was read at, so the repository's check applies.
        QCOMPARE(f.design->saved.first().version, 3);
        QCOMPARE(f.design->saved.first().currentUpdate, QStringLiteral("Chased"));
    }

    // The log's status word is not the record's: `complete` has to be stored as `Closed`. The
    // closing date comes from the context's clock, and the journal entry is appended, so it is
    // read from the end of the array.
    void completingARecordClosesItWithAJournalEntry() {
        FlowFixture f;
        const ProjectActionItem record = flowRecord({{"status", "Open"}});
        waitForTask(saveActionRow(f.context(), flowIndexes({record}), meetingActionRow(record, flowProject),
                                  {{"status", "complete"}}));
        const QJsonObject patch = f.writer->changes.first();
        QCOMPARE(patch.value("status").toString(), QStringLiteral("Closed"));
        QCOMPARE(patch.value("closed_at").toString(), QStringLiteral("2026-06-20"));
        const QJsonArray journal = patch.value("client_journal").toArray();
        QCOMPARE(journal.last()["type"].toString(), QStringLiteral("project-action-update"));
    }

    // The record already belongs to Sam and the edit sends Sam again. The tag must still be
    // written, so it depends on the owner being sent and not on the name being different.
    void ownerEditAlwaysMarksTheOverride() {
        FlowFixture f;
        const ProjectActionItem record = flowRecord({{"owner_name", "Sam"}});
        waitForTask(saveActionRow(f.context(), flowIndexes({record}), meetingActionRow(record, flowProject),
                                  {{"owner", "Sam"}, {"due_date", QJsonValue()}}));
        QVERIFY(f.writer->changes.first().value("tags").toArray().contains(QJsonValue("meeting-assignee-override")));
    }

    // `which` picks the row under test: 0 is the project record's row, 1 the design row. An empty
    // `message` accepts whatever wording the refusal has.
    void refusedBeforeAnythingIsWritten_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QJsonObject>("edits");
        QTest::addColumn<QString>("message");
        QTest::newRow("record changed since it was read")
            << 0 << QJsonObject{{"current_update", "x"}} << "This action has changed. Refresh first.";
        QTest::newRow("design approved without an owner")
            << 1 << QJsonObject{{"status", "approved"}, {"evidence", "Letter"}} << "";
        // Owner and evidence are both supplied, which leaves the missing reference as the reason
        // to refuse.
        QTest::newRow("design issued without reference")
            << 1 << QJsonObject{{"status", "issued"}, {"owner", "Sam"}, {"evidence", "Letter"}} << "";
    }
    void refusedBeforeAnythingIsWritten() {
        QFETCH(int, which);
        QFETCH(QJsonObject, edits);
        QFETCH(QString, message);
        FlowFixture f;
        const ProjectActionItem record = flowRecord();
        DesignRecord row = which == 0 ? meetingActionRow(record, flowProject) : flowDesignRow();
        if (which == 0) {
            // Only the row is moved back; the indexes still hold the record as it was built. The
            // edit therefore arrives one version behind the record it is checked against.
            row.version -= 1; // the page read an older revision
        }
        const QString failure = flowFailure(saveActionRow(f.context(), flowIndexes({record}), row, edits));
        QVERIFY(failure != QLatin1String("saved"));
        if (!message.isEmpty()) {
            QCOMPARE(failure, message);
        }
        // Covers both stores, so a check that ran after a first write would fail here even if the
        // right error was raised.
        QVERIFY(f.calls().isEmpty());
    }

    // The action is in the indexes like a stored one, yet its first edit must produce a single
    // insert that already holds the new owner, with no update following it. The stored tags keep
    // `programme-review` but lose the unsaved marker, so the row no longer claims to be unstored.
    void unsavedProgrammeActionIsStoredOnItsFirstEdit() {
        FlowFixture f;
        const ProjectActionItem made =
            flowRecord({{"id", "prog-1"}, {"tags", QJsonArray{"programme-review", "programme-review-unsaved"}}});
        waitForTask(
            saveActionRow(f.context(), flowIndexes({made}), meetingActionRow(made, flowProject), {{"owner", "Pat"}}));
        QCOMPARE(f.calls(), QStringList{"insert prog-1"});
        const QJsonObject row = f.writer->inserted.first();
        QCOMPARE(row.value("owner_name").toString(), QStringLiteral("Pat"));
        const QJsonArray tags = row.value("tags").toArray();
        QVERIFY(tags.contains(QJsonValue("programme-review")));
        QVERIFY(!tags.contains(QJsonValue("programme-review-unsaved")));
    }

    // Records and design rows are really deleted. A lead is not: its action is removed by writing
    // another follow-up, with an empty summary and no due date, and the lead itself stays.
    void deleteGoesToTheRowsStore() {
        FlowFixture f;
        LeadMeetingAction lead;
        lead.leadId = "l-1";
        const ProjectActionItem record = flowRecord();
        const ActionLogIndexes indexes = flowIndexes({record}, {lead});
        waitForTask(deleteActionRow(f.context(), indexes, lead.row()));
        waitForTask(deleteActionRow(f.context(), indexes, meetingActionRow(record, flowProject)));
        waitForTask(deleteActionRow(f.context(), indexes, flowDesignRow()));
        QCOMPARE(f.calls(), (QStringList{"lead l-1", "delete r-1", "delete d-1"}));
        const LeadFollowUpWrite removed = f.writer->leads.first();
        QCOMPARE(removed.activityType, QStringLiteral("action_removed"));
        QCOMPARE(removed.summary, QString());
        QVERIFY(!removed.dueAt);
    }

    void newActionLandsByGroupAndArea() {
        FlowFixture f;
        NewLogAction commercial;
        commercial.group.project = flowProject;
        commercial.area = "Commercial";
        commercial.text = "Price the extra piling";
        waitForTask(addLogAction(f.context(), "n-1", commercial));
        NewLogAction design = commercial;
        design.area = "Design";
        waitForTask(addLogAction(f.context(), "n-2", design));
        LeadMeetingAction lead;
        lead.leadId = "l-1";
        lead.status = "complete";
        NewLogAction follow = commercial;
        // Still carries the Commercial area copied from above. A lead in the group outweighs the
        // area, so this lands on the lead and not as a project record.
        follow.group.leadAction = lead;
        waitForTask(addLogAction(f.context(), "n-3", follow));
        // The design save was the second call made but is listed last, because `calls()` puts the
        // writer's calls first.
        QCOMPARE(f.calls(), (QStringList{"insert n-1", "lead l-1", "save n-2"}));
        QCOMPARE(f.writer->inserted.first().value("source").toString(), QStringLiteral("Project Action Log"));
        QCOMPARE(f.writer->inserted.first().value("tags").toArray(), QJsonArray{"commercial-action"});
        // Version 0 marks a design record that has not been stored before.
        QCOMPARE(f.design->saved.first().version, 0);
        // The lead was complete when the action was added, yet the entry is a plain update: adding
        // an action reopens it.
        QCOMPARE(f.writer->leads.first().activityType, QStringLiteral("status_update"));
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestActionLogEditFlows)
#include "test_action_log_edit_flows.moc"
