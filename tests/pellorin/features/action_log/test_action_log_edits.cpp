// What the log's edits write: a lead follow-up's journal entry and lead change, a new action's
// record or design record, and the add dialog's areas and default assignee.

#include "action_log_fixtures.h"

#include "features/action_log/domain/action_log_edits.h"

#include "test_registry.h"

// Test data columns hold their values through Qt's meta-type system, which this makes the lead
// type known to. The macro has to stand outside any namespace and ahead of the first use as a
// column.
Q_DECLARE_METATYPE(pellorin::action_log::LeadMeetingAction)

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::actionlog_testing;

namespace {

// Passed in as the current time, so the expected timestamps can be literals. In London this is
// 15:00, as British Summer Time is one hour ahead of UTC in June.
const QDateTime editsNow = QDateTime(QDate(2026, 6, 20), QTime(14, 0), QTimeZone::utc());

// The closing is optional and separate from the status, so a caller wanting a completed lead
// passes both `complete` and true. Its time, 10 June, lies ten days before `editsNow`, which lets
// a test tell a kept completion from a fresh one.
LeadMeetingAction editsLead(const QString &status, bool withClosing) {
    LeadMeetingAction lead;
    lead.leadId = "lead-1";
    lead.workspaceId = "w-1";
    lead.update = "Call back the client";
    lead.status = status;
    lead.journalEntryId = "entry-9";
    lead.dueAt = QDateTime(QDate(2026, 6, 25), QTime(9, 0), QTimeZone::utc());
    if (withClosing) {
        ActionClosure closing;
        closing.closedAt = QDateTime(QDate(2026, 6, 10), QTime(8, 30), QTimeZone::utc());
        // Supplies the `:from:open` ending of the activity type when a lead that is already
        // complete is updated.
        closing.previousStatus = "open";
        lead.closing = closing;
    }
    return lead;
}

// The flag decides which areas the group offers, so a test must choose it to match the area it
// adds to.
DesignActionGroup editsGroup(bool preconstruction) {
    DesignActionGroup group;
    group.project = projectWith("p-1", "Alpha Court");
    group.preconstruction = preconstruction;
    return group;
}

class TestActionLogEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows turn on whether a key is present in the edits. A key left out keeps the lead's
    // value, while a key sent empty or null clears it. Empty expected text stands for a value that
    // is not written.
    void leadFollowUpEntry_data() {
        QTest::addColumn<LeadMeetingAction>("lead");
        QTest::addColumn<QJsonObject>("edits");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("completedAt");
        QTest::addColumn<QString>("dueAt");
        const QString keptDue = "2026-06-25T09:00:00.000000Z";
        const QString nowText = "2026-06-20T14:00:00.000000Z";
        QTest::newRow("update of an open lead")
            << editsLead("open", false) << QJsonObject{{"current_update", "Chased"}} << "status_update"
            << "Chased" << QString() << keptDue;
        // No update is sent, so the summary falls back on the lead's own text behind the
        // completion prefix, and the completion time is the current one.
        QTest::newRow("completing closes now")
            << editsLead("open", false) << QJsonObject{{"status", "complete"}} << "action_completed:from:open"
            << "Completed \u2014 Call back the client" << nowText << keptDue;
        // The edit has no status, so the lead's `complete` still applies. The entry must repeat
        // the completion with its first time, 08:30 on 10 June; using the current time would move
        // the completion to 20 June.
        QTest::newRow("update of a completed lead keeps its completion")
            << editsLead("complete", true) << QJsonObject{{"current_update", "Signed"}} << "action_completed:from:open"
            << "Completed \u2014 Signed"
            << "2026-06-10T08:30:00.000000Z" << keptDue;
        QTest::newRow("not applicable") << editsLead("open", false)
                                        << QJsonObject{{"status", "notApplicable"}, {"current_update", "Dropped"}}
                                        << "action_not_applicable:from:open"
                                        << "N/A \u2014 Dropped" << nowText << keptDue;
        // The empty update gives an empty summary and does not fall back on the lead's text, and
        // the null due date drops 25 June.
        QTest::newRow("removed with an empty update and no due date")
            << editsLead("open", false)
            << QJsonObject{{"removed", true}, {"current_update", ""}, {"due_date", QJsonValue()}} << "action_removed"
            << QString() << QString() << QString();
        // The date is passed on as sent, without a time, unlike the kept due date, which is
        // written in full with microseconds.
        QTest::newRow("a new due date") << editsLead("open", false) << QJsonObject{{"due_date", "2026-07-01"}}
                                        << "status_update"
                                        << "Call back the client" << QString() << "2026-07-01";
    }
    void leadFollowUpEntry() {
        QFETCH(LeadMeetingAction, lead);
        QFETCH(QJsonObject, edits);
        QFETCH(QString, activity);
        QFETCH(QString, summary);
        QFETCH(QString, completedAt);
        QFETCH(QString, dueAt);
        const LeadFollowUpWrite write = leadFollowUpWrite(lead, edits, editsNow);
        QCOMPARE(write.activityType, activity);
        QCOMPARE(write.summary, summary);
        // Absent and empty are folded together here, because the text columns of the table cannot
        // express a missing value.
        QCOMPARE(write.completedAt.value_or(QString()), completedAt);
        QCOMPARE(write.dueAt.value_or(QString()), dueAt);
        // The write names the journal entry the edit was based on, taken from the lead and not
        // from the edits, and hands it to the procedure as well.
        QCOMPARE(write.expectedJournalEntryId, std::optional<QString>("entry-9"));
        const QJsonObject params = write.procedureParams();
        QCOMPARE(params.value("p_summary").toString(), summary);
        QCOMPARE(params.value("p_expected_entry_id").toString(), QStringLiteral("entry-9"));
        // None of the rows sends an owner, so the flag has to stay off in each of them.
        QVERIFY(!params.value("p_set_owner").toBool());
    }

    // Null is a real value here: it unassigns the lead. The separate flag is what tells that apart
    // from an edit that does not mention the owner, since both would otherwise carry no member id.
    void ownerIsWrittenOnlyWhenSent() {
        const LeadMeetingAction lead = editsLead("open", false);
        const LeadFollowUpWrite unassign = leadFollowUpWrite(lead, {{"owner_member_id", QJsonValue()}}, editsNow);
        QVERIFY(unassign.setsOwner);
        QVERIFY(unassign.procedureParams().value("p_owner_member_id").isNull());
        const LeadFollowUpWrite assign = leadFollowUpWrite(lead, {{"owner_member_id", "m-2"}}, editsNow);
        QCOMPARE(assign.procedureParams().value("p_owner_member_id").toString(), QStringLiteral("m-2"));
    }

    // `entries` is the expected journal length. An empty update writes no entry, so a new record
    // starts with either none or one.
    void newRecordPerArea_data() {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("entries");
        QTest::newRow("operations") << "Operations"
                                    << ""
                                    << "Project Action Log" << QStringList{} << 0;
        QTest::newRow("commercial") << "Commercial"
                                    << "Priced"
                                    << "Project Action Log" << QStringList{"commercial-action"} << 1;
        QTest::newRow("preconstruction") << "Preconstruction"
                                         << ""
                                         << "Preconstruction" << QStringList{} << 0;
    }
    void newRecordPerArea() {
        QFETCH(QString, area);
        QFETCH(QString, update);
        QFETCH(QString, source);
        QFETCH(QStringList, tags);
        QFETCH(int, entries);
        NewLogAction action;
        // The group's flag is derived from the area, so the two agree in each row.
        action.group = editsGroup(area == "Preconstruction");
        action.area = area;
        action.text = "Issue the scaffold drawings";
        // Only spaces: the name has to be trimmed before it is tested for being empty, or a blank
        // owner would be stored in place of null.
        action.assignedTo = "  ";
        action.update = update;
        const ProjectActionItem record = newLogActionRecord("n-1", action, editsNow, "u-1", "Ada Admin");
        const QCborMap row = record.toDatabaseJson();
        QCOMPARE(row.value("source").toString(), source);
        QCOMPARE(record.tags, tags);
        QCOMPARE(row.value("category").toString(), QStringLiteral("Action"));
        QCOMPARE(row.value("owner_type").toString(), QStringLiteral("Contractor"));
        QVERIFY(row.value("owner_name").isNull());
        QCOMPARE(row.value("risk_allocation").toString(), QStringLiteral("Under review"));
        QCOMPARE(row.value("raised_at").toString(), QStringLiteral("2026-06-20"));
        QVERIFY(row.value("due_at").isNull());
        QCOMPARE(row.value("workspace_id").toString(), QStringLiteral("w-1"));
        QCOMPARE(record.clientJournal.size(), entries);
        // The first entry is read only when one is expected, since taking the first element of an
        // empty list is not allowed.
        if (entries) {
            const QCborMap entry = record.clientJournal.first();
            QCOMPARE(entry.value("type").toString(), QStringLiteral("project-action-update"));
            QCOMPARE(entry.value("comment").toString(), update);
            QCOMPARE(entry.value("responder").toString(), QStringLiteral("Ada Admin"));
            QCOMPARE(entry.value("user_id").toString(), QStringLiteral("u-1"));
        }
    }

    void newDesignRecordIsInsertedOpen() {
        NewLogAction action;
        action.group = editsGroup(false);
        action.area = "Design";
        // The section chosen for the action becomes the kind of the design record.
        action.section = DesignRecordKind::change;
        action.text = "Value engineer the facade";
        action.assignedTo = "Dee Designer";
        action.dueDate = QDate(2026, 7, 1);
        const DesignRecord record = newLogDesignRecord("n-2", action);
        QCOMPARE(record.version, 0);
        QCOMPARE(record.kind, DesignRecordKind::change);
        QCOMPARE(record.status, DesignRecordStatus::open);
        QCOMPARE(record.owner, QStringLiteral("Dee Designer"));
        // `validate()` yields nothing when the record is acceptable, so a new record must pass its
        // own checks as built.
        QVERIFY(!record.validate());
    }

    // The line break belongs to the update: without one, the text must stand alone with no
    // trailing break.
    void leadAddReopensWithTheUpdateOnItsOwnLine_data() {
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("followUp");
        QTest::newRow("with update") << "Left a message"
                                     << "Book a site visit\nLeft a message";
        QTest::newRow("without update") << ""
                                        << "Book a site visit";
    }
    void leadAddReopensWithTheUpdateOnItsOwnLine() {
        QFETCH(QString, update);
        QFETCH(QString, followUp);
        NewLogAction action;
        action.text = "Book a site visit";
        action.update = update;
        const QJsonObject edits = newLeadActionEdits(action);
        QCOMPARE(edits.value("status").toString(), QStringLiteral("open"));
        QCOMPARE(edits.value("current_update").toString(), followUp);
        // The action has no due date, and that is sent as an explicit null. Leaving the key out
        // would keep the lead's old date of 25 June, as the follow-up rows above show.
        QVERIFY(edits.contains("due_date") && edits.value("due_date").isNull());
        // Reopening a completed lead writes a plain update.
        const LeadFollowUpWrite write = leadFollowUpWrite(editsLead("complete", true), edits, editsNow);
        // The same lead with no status in the edits would be written as
        // `action_completed:from:open`. The `open` sent here overrides that, and the old
        // completion time must go with it.
        QCOMPARE(write.activityType, QStringLiteral("status_update"));
        QCOMPARE(write.summary, followUp);
        QVERIFY(!write.completedAt);
    }

    void areasAndDefaultAssignee() {
        const DesignActionGroup delivery = editsGroup(false);
        const DesignActionGroup tender = editsGroup(true);
        QCOMPARE(projectActionAreas(delivery), (QStringList{"Operations", "Commercial", "Design"}));
        QCOMPARE(projectActionAreas(tender), (QStringList{"Preconstruction", "Design"}));
        // Matches the first area in the list for the same group.
        QCOMPARE(projectActionDefaultArea(tender), QStringLiteral("Preconstruction"));
        QCOMPARE(projectActionDefaultAssignee(delivery, "Commercial"), QStringLiteral("Quinn Surveyor"));
        QCOMPARE(projectActionDefaultAssignee(delivery, "Design"), QStringLiteral("Pat Manager"));
        DesignActionGroup unnamed = delivery;
        // With no surveyor named, the default is empty. It does not fall back on the name that the
        // Design area gets.
        unnamed.project.quantitySurveyorName.reset();
        QCOMPARE(projectActionDefaultAssignee(unnamed, "Commercial"), QString());
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestActionLogEdits)
#include "test_action_log_edits.moc"
