// The log's other sources and its blocks: lead follow-ups from the lead journal, tender phases,
// design closings, behind-programme and notice actions, the groups and their order, and the
// programme and margin summary of a project.

#include "action_log_fixtures.h"

#include "core/errors/app_error.h"
#include "features/action_log/domain/action_groups.h"
#include "features/action_log/domain/action_project_summary.h"
#include "features/action_log/domain/lead_actions.h"
#include "features/action_log/domain/meeting_actions.h"
#include "features/action_log/domain/programme_notice_actions.h"
#include "model/programme/domain/programme_progress.h"

#include "test_registry.h"

using PhaseByProject = QHash<QString, QString>;
// Test columns with these list types go through Qt's meta type system, which has to know a type
// before addColumn and QFETCH can carry it. The macro must stand at global scope, so it spells out
// the full names ahead of the using directives below.
Q_DECLARE_METATYPE(QList<pellorin::action_log::LeadJournalRow>)
Q_DECLARE_METATYPE(QList<pellorin::action_log::ActionMemberRow>)
Q_DECLARE_METATYPE(QList<pellorin::action_log::ActionTenderRow>)
Q_DECLARE_METATYPE(QList<pellorin::action_log::DesignHistoryRow>)

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::actionlog_testing;

namespace {

// Mo Member is listed under a member id and a user id because the two histories sign differently:
// the journal entries below use m-1, the design changes use u-1. The id m-9 is left out on purpose
// of the tests that need an author or owner nobody can name.
const ActionMemberNames sourceNames{{"m-1", "Mo Member"}, {"u-1", "Mo Member"}, {"m-2", "Di Director"}};

// A time in June 2026, given in UTC. London is an hour ahead then, so the default hour 10 shows up
// as 11:00 in the expected closings.
QDateTime utc(int day, int hour = 10) { return QDateTime(QDate(2026, 6, day), QTime(hour, 0), QTimeZone::utc()); }

// A journal entry of lead "a". A test that needs another lead changes leadId afterwards, as
// leadFollowUpsKeepTheLeadsApart does.
LeadJournalRow entryOf(const QString &id, const QString &type, std::optional<QString> summary = std::nullopt,
                       std::optional<QDateTime> completedAt = std::nullopt, const QString &createdBy = QString(),
                       std::optional<QDateTime> dueAt = std::nullopt) {
    LeadJournalRow entry;
    entry.id = id;
    entry.leadId = "a";
    entry.activityType = type;
    entry.summary = summary;
    entry.completedAt = completedAt;
    entry.createdBy = createdBy;
    entry.dueAt = dueAt;
    return entry;
}

// Lead "a", owned by the director, to call the client before its tender on 1 July.
OpenLeadRow leadA() {
    // Midnight UTC on 1 July is 01:00 in London, so the due day is 1 July in both zones.
    return {"a", QString("Quay lead"), "m-2", "Call the client",
            QDateTime(QDate(2026, 7, 1), QTime(0, 0), QTimeZone::utc())};
}

// One line per follow-up: status, update, due day, journal entry, then the closing if any.
QStringList describe(const QList<LeadMeetingAction> &actions) {
    QStringList lines;
    for (const LeadMeetingAction &action : actions) {
        // The due time is turned into local time before its date is taken, and "-" stands for no
        // due time or no journal entry. An expected line can thus tell a missing value from an
        // empty text.
        QString line = action.leadName + "|" + action.owner + "|" + action.status + "|" + action.update + "|" +
                       (action.dueAt ? action.dueAt->toLocalTime().date().toString(Qt::ISODate) : QString("-")) + "|" +
                       action.journalEntryId.value_or("-");
        // The closing part is added only when there is a closing, so a completed action without
        // one gives a shorter line. The closing time is printed in the zone it arrives in: an
        // 11:00 for a 10:00 UTC entry shows that leadMeetingActions has already made it local.
        if (action.closing) {
            line += "|" + action.closing->status + " from " + action.closing->previousStatus + " by " +
                    action.closing->closedBy + " at " + action.closing->closedAt.toString("yyyy-MM-dd HH:mm");
        }
        lines << line;
    }
    return lines;
}

// One step in a design record's history, from one status to another, made by Mo Member through the
// user id u-1. The statuses are raw text as stored, and no previous status means that it was not
// known. The update text of the new state is what comes back as the closing's comment.
DesignHistoryRow changeOf(const QString &record, int day, std::optional<QString> from, const QString &to,
                          bool deleted = false) {
    DesignHistoryRow change;
    change.recordId = record;
    change.changedAt = utc(day);
    change.changedBy = "u-1";
    change.previous.status = from;
    change.current.status = to;
    change.current.deleted = deleted;
    change.current.currentUpdate = "Issued to site";
    return change;
}

// The same idea for closings keyed by record id. A QHash has no fixed order, so the lines are
// sorted before they are compared; without that, a test with several closings could fail from run
// to run.
QStringList describe(const QHash<QString, ActionClosure> &closings) {
    QStringList lines;
    for (auto it = closings.cbegin(); it != closings.cend(); ++it) {
        lines << it.key() + ": " + it->status + " from " + it->previousStatus + " by " + it->closedBy + " at " +
                     it->closedAt.toString("yyyy-MM-dd HH:mm") + " (" + it->comment + ")";
    }
    lines.sort();
    return lines;
}

// A tender tied to a planning project and, if given, to the project it was won as. An empty
// planning id stands for a tender that was never linked to one.
ActionTenderRow tenderOf(const QString &planning, const QString &status, const QString &won = QString()) {
    ActionTenderRow tender;
    tender.id = "t-" + planning;
    tender.planningProjectId = planning;
    tender.wonProjectId = won;
    tender.status = status;
    return tender;
}

// A programme task that runs through May 2026 unless dates are passed. Passing std::nullopt as the
// start is how the tests make an undated task; the end date stays. The planned value is the
// override, and without it the plan has to be worked out from the dates.
ProgrammeTask taskOf(const QString &trade, const QString &type, int actual, std::optional<int> planned,
                     std::optional<QDate> start = QDate(2026, 5, 1), std::optional<QDate> end = QDate(2026, 5, 31),
                     const QString &name = QStringLiteral("Activity")) {
    ProgrammeTask task;
    task.id = trade + name;
    task.taskName = name;
    task.taskType = type;
    task.trade = trade;
    task.progressPercentage = actual;
    task.plannedProgressPercentage = planned;
    task.startDate = start;
    task.endDate = end;
    return task;
}

// A margin record for one financial statement. The margin may be a number or text, and
// QJsonValue::Undefined leaves the key out altogether, which is a different case from storing an
// unreadable value.
QJsonObject cvrRecord(const QString &statement, const QJsonValue &margin) {
    QJsonObject record{{"id", "cvr-" + statement}, {"financial_statement_id", statement}};
    if (!margin.isUndefined()) {
        record.insert("proposed_margin_percent", margin);
    }
    return record;
}

// QTest runs each private slot as a test and feeds it the rows of the slot with the same name plus
// _data, once per row. The two must keep matching names, and each QFETCH must use the name and
// type of a column added there. The tests build their own input and share just the constant
// sourceNames and the time zone set in initTestCase.
class TestActionLogSources : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this once before the other slots. The expected closings and due days are written
    // in London time, so on a machine in another zone they would not match without it.
    void initTestCase() { useLondonTime(); }

    // One open lead and its journal, newest entry first.
    void leadFollowUps_data() {
        QTest::addColumn<QList<LeadJournalRow>>("journal");
        QTest::addColumn<QStringList>("shown");
        const QString due = "2026-07-01";
        // With an empty journal the lead itself supplies everything: its next action as the
        // update, its tender date as the due day, and no entry id.
        QTest::newRow("no entry: the lead's next action by its tender date")
            << QList<LeadJournalRow>{} << QStringList{"Quay lead|Di Director|open|Call the client|" + due + "|-"};
        // Once there is an entry, the due day comes from the entry alone. This one has none, so
        // the line shows "-" although the lead's tender date is 1 July.
        QTest::newRow("an entry without a summary keeps the next action, not the tender date")
            << QList<LeadJournalRow>{entryOf("j1", "status_update")}
            << QStringList{"Quay lead|Di Director|open|Call the client|-|j1"};
        // From the stored text, the leading "N/A" with its dash and the whole marker line are cut,
        // leaving "Waiting for drawings". The entry's own due time, 3 June, replaces the tender
        // date, and the older entry j1 has no say.
        QTest::newRow("the newest entry's summary, without its closing word and contact marker")
            << QList<LeadJournalRow>{entryOf("j2", "status_update",
                                             QString("N/A \u2014 Waiting for drawings\n[[pellorin-contact:QW5u]]"),
                                             std::nullopt, "m-1", utc(3)),
                                     entryOf("j1", "status_update", QString("Older"))}
            << QStringList{"Quay lead|Di Director|open|Waiting for drawings|2026-06-03|j2"};
        // A removal as the newest entry drops the lead from the result. It does not fall back to
        // the older j1, which still has a summary.
        QTest::newRow("removed") << QList<LeadJournalRow>{entryOf("j2", "action_removed"),
                                                          entryOf("j1", "status_update", QString("x"))}
                                 << QStringList{};
        // Completed, then edited later under the same completion time: the oldest entry with that
        // time names who closed it and what it was before.
        QTest::newRow("completed, closed by the oldest entry of its time")
            << QList<LeadJournalRow>{entryOf("j3", "action_completed:from:Chasing",
                                             QString("Completed \u2014 Tender issued"), utc(2), "m-2"),
                                     entryOf("j2", "action_completed:from:Open", std::nullopt, utc(2), "m-1"),
                                     entryOf("j1", "action_completed:from:Draft", std::nullopt, utc(1), "m-2")}
            << QStringList{"Quay lead|Di Director|complete|Tender issued|-|j3|Complete from Open by Mo Member at "
                           "2026-06-02 11:00"};
        // The closing's author m-9 has no name in sourceNames and the entry type has no ":from:"
        // part, so both the person and the former status read "Not recorded". The action's owner
        // is still the lead's own, Di Director.
        QTest::newRow("not applicable by an unknown member")
            << QList<LeadJournalRow>{entryOf("j1", "action_not_applicable", QString("Dropped"), utc(4), "m-9")}
            << QStringList{"Quay lead|Di Director|notApplicable|Dropped|-|j1|N/A from Not recorded by Not recorded "
                           "at 2026-06-04 11:00"};
        // The status still becomes complete, and the former status is there to read, but without a
        // completion time no closing is made.
        QTest::newRow("completed without a readable time has no closing")
            << QList<LeadJournalRow>{entryOf("j1", "action_completed:from:Open", QString("Done"))}
            << QStringList{"Quay lead|Di Director|complete|Done|-|j1"};
    }
    void leadFollowUps() {
        QFETCH(QList<LeadJournalRow>, journal);
        QFETCH(QStringList, shown);
        QCOMPARE(describe(leadMeetingActions(journal, {leadA()}, "w-1", sourceNames)), shown);
    }

    // Each lead in the order given, with only its own entries; an unnamed lead and an unknown owner.
    void leadFollowUpsKeepTheLeadsApart() {
        OpenLeadRow unnamed{"b", std::nullopt, "m-9", "Send the pack", std::nullopt};
        // The helper ties entries to lead "a", so this one is moved to "b" by hand. Its text must
        // appear on the line of "b" and nowhere else.
        LeadJournalRow ofB = entryOf("j9", "status_update", QString("Pack sent"));
        ofB.leadId = "b";
        const QList<LeadMeetingAction> actions = leadMeetingActions(
            {ofB, entryOf("j1", "status_update", QString("Rang them"))}, {unnamed, leadA()}, "w-1", sourceNames);
        QCOMPARE(describe(actions),
                 (QStringList{"Untitled lead||open|Pack sent|-|j9", "Quay lead|Di Director|open|Rang them|-|j1"}));
        // The row id is the lead id behind "lead:". leadActionGroup keys a lead's closing the same
        // way, and that shared form is what lets a closing be found for its row.
        QCOMPARE(actions.first().row().id, QString("lead:b"));
        QCOMPARE(actions.first().workspaceId, QString("w-1"));
    }

    // One member can give two keys, the member id and the user id, both leading to the trimmed
    // name. A name that is blank after trimming adds neither key, so a later lookup finds nothing
    // instead of an empty name.
    void memberNames_data() {
        QTest::addColumn<QList<ActionMemberRow>>("members");
        QTest::addColumn<ActionMemberNames>("names");
        QTest::newRow("by member and by user id, trimmed")
            << QList<ActionMemberRow>{{"m-1", QString("u-1"), "  Mo Member "}}
            << ActionMemberNames{{"m-1", "Mo Member"}, {"u-1", "Mo Member"}};
        QTest::newRow("without a user id") << QList<ActionMemberRow>{{"m-2", std::nullopt, "Di Director"}}
                                           << ActionMemberNames{{"m-2", "Di Director"}};
        QTest::newRow("a blank name names nobody")
            << QList<ActionMemberRow>{{"m-3", QString("u-3"), "   "}, {"m-4", QString("u-4"), ""}}
            << ActionMemberNames{};
    }
    void memberNames() {
        QFETCH(QList<ActionMemberRow>, members);
        QFETCH(ActionMemberNames, names);
        QCOMPARE(actionMemberNames(members), names);
    }

    // The stored status is matched whatever its case: "Submitted" and "WITHDRAWN" are both
    // understood. Lost and withdrawn tenders share one phase, a won tender moves on to pre-start,
    // and a tender with no status counts as tendering.
    void tenderPhase_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("phase");
        QTest::newRow("submitted") << "Submitted"
                                   << "Submitted";
        QTest::newRow("won") << "won"
                             << "Pre-start";
        QTest::newRow("lost") << "lost"
                              << "Lost / withdrawn";
        QTest::newRow("withdrawn") << "WITHDRAWN"
                                   << "Lost / withdrawn";
        QTest::newRow("on hold") << "on_hold"
                                 << "On hold";
        QTest::newRow("estimating") << "estimating"
                                    << "Tendering";
        QTest::newRow("none") << ""
                              << "Tendering";
    }
    void tenderPhase() {
        QFETCH(QString, status);
        QFETCH(QString, phase);
        QCOMPARE(tenderActionPhase(status), phase);
    }

    void tenderPhases_data() {
        QTest::addColumn<QStringList>("healthProjects");
        QTest::addColumn<QList<ActionTenderRow>>("tenders");
        QTest::addColumn<PhaseByProject>("phases");
        // A project from the health list starts in the phase "Leads". The next row shows that a
        // tender for the same project replaces that phase while p-2, which has no tender, keeps
        // it.
        QTest::newRow("a lead's health workspace")
            << QStringList{"p-1"} << QList<ActionTenderRow>{} << PhaseByProject{{"p-1", "Leads"}};
        QTest::newRow("the tender's phase wins over the lead's")
            << QStringList{"p-1", "p-2"} << QList<ActionTenderRow>{tenderOf("p-1", "won")}
            << PhaseByProject{{"p-1", "Pre-start"}, {"p-2", "Leads"}};
        // The tender was won as p-7, yet p-7 gets no phase here. The key is the planning project
        // p-1.
        QTest::newRow("only the planning project takes the phase")
            << QStringList{} << QList<ActionTenderRow>{tenderOf("p-1", "submitted", "p-7")}
            << PhaseByProject{{"p-1", "Submitted"}};
        // With an empty planning id there is no project to key by, so the result stays empty.
        // Neither an empty key nor the won project p-7 may appear.
        QTest::newRow("a tender without a planning project")
            << QStringList{} << QList<ActionTenderRow>{tenderOf("", "won", "p-7")} << PhaseByProject{};
    }
    void tenderPhases() {
        QFETCH(QStringList, healthProjects);
        QFETCH(QList<ActionTenderRow>, tenders);
        QFETCH(PhaseByProject, phases);
        QCOMPARE(tenderActionPhases(healthProjects, tenders), phases);
    }

    // Newest change first; only the newest closing of each record counts.
    void designClosings_data() {
        QTest::addColumn<QList<DesignHistoryRow>>("history");
        QTest::addColumn<QStringList>("closings");
        // The status names are taken from designstatus::label, so the test follows the wording
        // used on screen, while the rest of the line, with 10:00 UTC shown as 11:00, is fixed
        // here.
        const QString issued = "d-1: " + designstatus::label(DesignRecordStatus::issued) + " from " +
                               designstatus::label(DesignRecordStatus::open) +
                               " by Mo Member at 2026-06-04 11:00 (Issued to site)";
        // Read from the top, day 5 goes to open and is no closing, day 4 goes from open to issued
        // and is the one reported, and day 3 is older and ignored. The record is open again by
        // now, but designClosures still returns the closing; it does not judge the present state.
        QTest::newRow("re-opened since its newest closing")
            << QList<DesignHistoryRow>{changeOf("d-1", 5, QString("complete"), "open"),
                                       changeOf("d-1", 4, QString("open"), "issued"),
                                       changeOf("d-1", 3, QString("open"), "complete")}
            << QStringList{issued};
        // Complete to complete changes nothing about being closed, so it must not name whoever
        // saved last as the one who closed the record.
        QTest::newRow("a re-save is no closing")
            << QList<DesignHistoryRow>{changeOf("d-1", 4, QString("complete"), "complete")} << QStringList{};
        // The status step alone would count as a closing, so the deleted flag is what keeps it
        // out.
        QTest::newRow("a deleted record is not closed")
            << QList<DesignHistoryRow>{changeOf("d-1", 4, QString("open"), "complete", true)} << QStringList{};
        QTest::newRow("an open status is no closing")
            << QList<DesignHistoryRow>{changeOf("d-1", 4, QString("open"), "inReview")} << QStringList{};
        // A missing former status does not stop the closing from counting. It is shown as "Not
        // recorded", and approved is among the statuses that close a record.
        QTest::newRow("a status before unknown")
            << QList<DesignHistoryRow>{changeOf("d-4", 4, std::nullopt, "approved")}
            << QStringList{"d-4: " + designstatus::label(DesignRecordStatus::approved) +
                           " from Not recorded by Mo Member at 2026-06-04 11:00 (Issued to site)"};
        // The change time is optional in a history row, and clearing it stands for one that could
        // not be read.
        DesignHistoryRow undated = changeOf("d-2", 4, QString("open"), "complete");
        undated.changedAt.reset();
        // The newest closing has no time and is passed over, and the search goes on to the older
        // one: withdrawn on day 1. If the undated row ended the search, the record would have no
        // closing at all.
        QTest::newRow("an unreadable change time, then an older closing")
            << QList<DesignHistoryRow>{undated, changeOf("d-2", 1, QString("open"), "withdrawn")}
            << QStringList{"d-2: " + designstatus::label(DesignRecordStatus::withdrawn) + " from " +
                           designstatus::label(DesignRecordStatus::open) +
                           " by Mo Member at 2026-06-01 11:00 (Issued to site)"};
    }
    void designClosings() {
        QFETCH(QList<DesignHistoryRow>, history);
        QFETCH(QStringList, closings);
        QCOMPARE(describe(designClosures(history, sourceNames)), closings);
    }

    void designClosingsOfOneProjectsRecords() {
        const QList<DesignHistoryRow> history{changeOf("d-1", 4, QString("open"), "issued"),
                                              changeOf("d-4", 4, QString("inReview"), "approved")};
        // The third argument limits the result to the record ids given, here d-4, although d-1 has
        // a proper closing too. The name map is empty, so even the known id u-1 comes out as "Not
        // recorded".
        const auto closings = designClosures(history, {}, QSet<QString>{"d-4"});
        QCOMPARE(closings.keys(), QStringList{"d-4"});
        QCOMPARE(closings.value("d-4").closedBy, QString("Not recorded"));
    }

    // A task is late when its actual progress is below its planned progress on 16 May; 50 against
    // 50 is on plan. Section and summary rows group other tasks and are left out in any letter
    // case. A task without a start date is not late either, even with 0 done of 50 planned by
    // override.
    void lateTasks_data() {
        QTest::addColumn<ProgrammeTask>("task");
        QTest::addColumn<bool>("late");
        QTest::newRow("behind") << taskOf("Brick", "task", 20, 50) << true;
        QTest::newRow("finished") << taskOf("Brick", "task", 100, 100) << false;
        QTest::newRow("on plan") << taskOf("Brick", "task", 50, 50) << false;
        QTest::newRow("section in any case") << taskOf("Brick", "SECTION", 0, 50) << false;
        QTest::newRow("summary") << taskOf("Brick", "Summary", 0, 50) << false;
        QTest::newRow("undated") << taskOf("Brick", "task", 0, 50, std::nullopt) << false;
        // Without an override the plan comes from the dates: half-way through May.
        QTest::newRow("planned from the dates") << taskOf("Brick", "task", 10, std::nullopt) << true;
    }
    void lateTasks() {
        QFETCH(ProgrammeTask, task);
        QFETCH(bool, late);
        // Late tasks are gathered into one action per trade, so a single task gives one action if
        // it is late and none if it is not.
        const QList<ProjectActionItem> actions =
            programmeMeetingActions(projectWith("p-1", "Quay"), {task}, {}, londonTime(2026, 5, 16));
        QCOMPARE(actions.size(), late ? 1 : 0);
    }

    // Tasks are joined by trade, with outer spaces and letter case ignored: "Groundworks" and
    // "groundworks " become one action, and the blank trade becomes "Unallocated trade". Three
    // late tasks therefore give two actions.
    void programmeActionsPerTrade() {
        const Project project = projectWith("p-1", "Quay");
        const QDateTime now = londonTime(2026, 5, 16, 10, 0);
        const QList<ProgrammeTask> tasks{
            taskOf("Groundworks", "task", 10, 60, QDate(2026, 5, 1), QDate(2026, 6, 10), "Drainage"),
            taskOf("  ", "task", 0, 30, QDate(2026, 5, 1), QDate(2026, 5, 20), "Survey"),
            taskOf("groundworks ", "task", 5, 40, QDate(2026, 5, 1), QDate(2026, 5, 25), " "),
        };
        const QList<ProjectActionItem> actions = programmeMeetingActions(project, tasks, {}, now);
        // QCOMPARE leaves the test when it fails, so this check must stay ahead of first() and
        // last(), which need a list that is not empty.
        QCOMPARE(actions.size(), 2);
        const ProjectActionItem &ground = actions.first();
        // The ids are fixed texts because a stored copy is matched to the freshly built action by
        // id, as the last part of this test shows. If the way the id is made changed, copies
        // already stored would no longer be found and their owner, dates and journal would be lost
        // from view.
        QCOMPARE(ground.id, QString("46a70231-8742-5abc-8101-0fc60ccc697f"));
        QCOMPARE(ground.title, QString("Groundworks \u2014 behind programme"));
        // The task ending on 25 May comes before the one ending on 10 June, the reverse of the
        // input order. Its blank name is replaced with "Programme activity".
        QCOMPARE(ground.details, std::optional<QString>("Programme activity: 5% complete against 40% planned.\n"
                                                        "Drainage: 10% complete against 60% planned."));
        QCOMPARE(ground.ownerName, std::optional<QString>("Pat Manager"));
        QCOMPARE(ground.dueAt->calendarDate(), QDate(2026, 5, 16));
        // The second tag marks an action that has no stored copy yet. It is gone from the tags
        // once a stored copy is passed in below.
        QCOMPARE(ground.tags, (QStringList{"programme-review", "programme-review-unsaved"}));
        QCOMPARE(ground.status, QString("Behind programme"));
        QCOMPARE(actions.last().id, QString("051fcad8-8f71-52be-a4e1-e80a754c87b8"));
        QCOMPARE(actions.last().title, QString("Unallocated trade \u2014 behind programme"));
        // Another project's action for the same trade has its own id.
        QCOMPARE(programmeMeetingActions(projectWith("p-2", "Dock"), tasks, {}, now).first().id,
                 QString("6e589872-75a0-5be5-8cc6-9c6ca6b10629"));

        // A stored copy lends its owner, dates, journal and tags.
        const ProjectActionItem stored =
            recordWith({{"id", ground.id},
                        {"owner_name", "Site Sam"},
                        {"due_at", "2026-06-01"},
                        {"tags", QJsonArray{"programme-review", "meeting-assignee-override", "programme-review"}},
                        {"client_journal",
                         QJsonArray{QJsonObject{{"type", "project-action-update"}, {"comment", "Recovering"}}}}});
        // The same tasks again, now with the stored copy. What a person entered must win over the
        // generated values, or each rebuild would undo the change of owner and due date.
        const ProjectActionItem kept = programmeMeetingActions(project, tasks, {stored}, now).first();
        QCOMPARE(kept.ownerName, std::optional<QString>("Site Sam"));
        QCOMPARE(kept.dueAt->calendarDate(), QDate(2026, 6, 1));
        // The tags come from the stored copy, with the repeated "programme-review" reduced to one
        // and the order of first appearance kept. The tag for an unsaved action is not added.
        QCOMPARE(kept.tags, (QStringList{"programme-review", "meeting-assignee-override"}));
        QCOMPARE(kept.updatedAt, stored.updatedAt);
        // The update is not a field of its own: it is read from the comment of the stored
        // project-action-update journal entry.
        QCOMPARE(meetingActionUpdate(kept), QString("Recovering"));
    }

    void tasksFromTheProgrammeDocument() {
        // The list mixes good and bad entries. An entry needs an id, which may be a number, so the
        // one with just a name and the bare 5 are skipped without spoiling the others.
        const QJsonObject state = jsonObject(R"({"workingWeekDays": 7, "tasks": [
            {"id": "t1", "name": "Frame", "type": "task", "trade": "Carpentry", "actual": 99.9,
             "plannedOverride": "40", "startDate": "2026-05-01T00:00:00.000", "endDate": "2026-05-10T00:00:00.000"},
            {"id": 7, "actual": "100"},
            {"name": "no id"}, 5]})");
        const QList<ProgrammeTask> tasks = programmeMeetingTasksFromState("p-1", state);
        // Two of the four entries remain. This has to hold before at(0) and at(1) are read, since
        // at() must not be given an index outside the list.
        QCOMPARE(tasks.size(), 2);
        // Progress is cut down to a whole number, not rounded: 99.9 gives 99. Rounded to 100, the
        // task would look finished, and the status checked next would no longer be in_progress.
        QCOMPARE(tasks.at(0).progressPercentage, 99);
        QCOMPARE(tasks.at(0).status, QString("in_progress"));
        QCOMPARE(tasks.at(0).plannedProgressPercentage, std::optional<int>(40));
        QCOMPARE(tasks.at(0).startDate, std::optional<QDate>(QDate(2026, 5, 1)));
        // The calendar is an optional function, so it is checked before it is called; calling an
        // empty one would not give a usable answer.
        QVERIFY(tasks.at(0).workingCalendar);
        QVERIFY((*tasks.at(0).workingCalendar)(QDate(2026, 5, 3))); // a Sunday, worked on a 7-day week
        QCOMPARE(tasks.at(1).id, QString("7"));
        // An entry without a name gets this text. Its progress is stored as the text "100", which
        // is read as a number and makes the task complete.
        QCOMPARE(tasks.at(1).taskName, QString("Programme item"));
        QCOMPARE(tasks.at(1).status, QString("complete"));
        QVERIFY(programmeMeetingTasksFromState("p-1", QJsonObject{}).isEmpty());
    }

    // The planned-progress override as the core rule takes it: whole numbers, as numbers or text; a
    // fraction or empty text overrides nothing.
    void plannedOverridesFromTheDocument_data() {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<std::optional<int>>("override");
        QTest::newRow("number") << QJsonValue(55) << std::optional<int>(55);
        QTest::newRow("whole text") << QJsonValue("40") << std::optional<int>(40);
        QTest::newRow("fraction") << QJsonValue(40.5) << std::optional<int>();
        QTest::newRow("fraction as text") << QJsonValue("40.5") << std::optional<int>();
        QTest::newRow("empty text") << QJsonValue("") << std::optional<int>();
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined) << std::optional<int>();
    }
    void plannedOverridesFromTheDocument() {
        QFETCH(QJsonValue, stored);
        QFETCH(std::optional<int>, override);
        QJsonObject row{{"id", "t1"}, {"startDate", "2026-05-01T00:00:00.000"}, {"endDate", "2026-05-10T00:00:00.000"}};
        // Leaving the key out is its own case, apart from storing an empty text, and both must
        // give no override.
        if (!stored.isUndefined()) {
            row.insert("plannedOverride", stored);
        }
        const QJsonObject state{{"tasks", QJsonArray{row}}};
        const QList<ProgrammeTask> tasks = programmeMeetingTasksFromState("p-1", state);
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks.first().plannedProgressPercentage, override);
        // The same reading as the programme's own planned progress.
        if (override) {
            // This is compared only where there is an override, because without one the programme
            // works out a figure from the dates and there is nothing to match. Treating each day
            // as a working day keeps the calendar out of the comparison.
            QCOMPARE(programmePlannedProgressFromStateRow(row, QDate(2026, 5, 5), [](const QDate &) { return true; }),
                     *override);
        }
    }

    // A notice shows in the action log once it has gone to the client. Those not yet sent, merely
    // logged, settled or withdrawn stay out, and so does an event with no status, so a gap in the
    // data does not put a notice before the meeting.
    void liveNotices_data() {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<bool>("shown");
        QTest::newRow("sent to client") << QJsonValue("Sent to client") << true;
        QTest::newRow("missing status") << QJsonValue(QJsonValue::Undefined) << false;
        for (const char *status : {"Draft", "Open", "Potential", "Logged only", "Closed", "Accepted / agreed", "Agreed",
                                   "Approved", "Rejected", "Withdrawn", "Superseded"}) {
            QTest::newRow(status) << QJsonValue(status) << false;
        }
    }
    void liveNotices() {
        QFETCH(QJsonValue, status);
        QFETCH(bool, shown);
        // The event has an id in each row, because an event without one is skipped whatever its
        // status. A hidden notice is then down to the status alone.
        QJsonObject event{{"id", "e1"}};
        if (!status.isUndefined()) {
            event.insert("status", status);
        }
        const Instant revision = *Instant::parse("2026-06-01T08:00:00.654321Z");
        QCOMPARE(projectNoticeActions("p-1", QJsonObject{{"events", QJsonArray{event}}}, revision).size(),
                 shown ? 1 : 0);
    }

    void noticeActionCarriesTheDocumentRevision() {
        // The first event has a live status and no id, so its absence from the result can only
        // come from the missing id. The second fills in the fields that the action is built from.
        const QJsonObject state = jsonObject(R"({"events": [
            {"status": "Sent to client"},
            {"id": "e2", "status": "Notice issued", "title": "Late access", "reference": "EW-2",
             "eventDate": "2026-05-20", "responseDueDate": "2026-06-10", "submissionType": "Early warning",
             "cause": "Client access", "actionRequired": "Agree dates", "claimUpdate": "Awaiting reply",
             "meetingAssignee": "Site Sam"}]})");
        // The revision has digits down to the microsecond. The row's version is compared with them
        // at the end, so a path that kept only milliseconds would turn .654321 into .654 and fail.
        const Instant revision = *Instant::parse("2026-06-01T08:00:00.654321Z");
        const QList<ProjectActionItem> notices = projectNoticeActions("p-1", state, revision);
        QCOMPARE(notices.size(), 1); // an event without an id is skipped
        const ProjectActionItem &notice = notices.first();
        QCOMPARE(notice.id, QString("notice:e2"));
        QVERIFY(isFormalNoticeAction(notice));
        QCOMPARE(notice.raisedAt.calendarDate(), QDate(2026, 5, 20));
        QCOMPARE(notice.dueAt->calendarDate(), QDate(2026, 6, 10));
        // The details are the submission type, the cause and the action required, in that order,
        // one per line. The claim update is kept apart and becomes the row's current update.
        QCOMPARE(notice.details, std::optional<QString>("Early warning\nClient access\nAgree dates"));
        // The tag says that the owner was chosen for the meeting. It follows from meetingAssignee
        // being filled in, and that name is the row's owner below.
        QCOMPARE(notice.tags, QStringList{"meeting-assignee-override"});
        // The event says nothing about risk, so this is the value a notice gets by default.
        QCOMPARE(notice.riskAllocation, QString("Under review"));
        const DesignRecord row = meetingActionRow(notice, projectWith("p-1", "Quay"));
        QCOMPARE(row.owner, QString("Site Sam"));
        QCOMPARE(row.currentUpdate, QString("Awaiting reply"));
        // The event has no version of its own; all notices live in one document, so the row
        // carries the document's revision.
        QCOMPARE(row.version, revision.utcMicroseconds());
    }

    // An action's fields are written back under the event's own keys: owner to meetingAssignee,
    // current_update to claimUpdate and due_date to nextReviewDate. Whatever else the document
    // holds must come through unchanged.
    void noticePatchTouchesOnlyItsThreeKeys() {
        const QJsonObject state = jsonObject(R"({"projectName": "Quay", "events": [
            {"id": "e1", "claimUpdate": "Old", "nextReviewDate": "2026-06-01", "status": "Sent to client"},
            {"id": "e2", "claimUpdate": "Other"}]})");
        // A status is passed along with the owner, but it is not one of the keys that may be
        // written. The event must still say "Sent to client" afterwards.
        const QJsonObject patched =
            patchProjectNoticeState(state, "notice:e1", {{"owner", "Site Sam"}, {"status", "complete"}});
        // The expected document is the original with the one new key. Qt's JSON objects and arrays
        // are values, so the changed event has to be put back into the array and the array into
        // the document. Comparing whole documents also catches a change to e2 or to the project
        // name.
        QJsonObject expected = state;
        QJsonArray events = state.value("events").toArray();
        QJsonObject first = events.at(0).toObject();
        first.insert("meetingAssignee", "Site Sam");
        events.replace(0, first);
        expected.insert("events", events);
        QCOMPARE(patched, expected);
        const QJsonObject dated =
            patchProjectNoticeState(state, "notice:e1", {{"current_update", "New"}, {"due_date", "2026-07-01"}});
        QCOMPARE(dated.value("events").toArray().at(0).toObject().value("claimUpdate").toString(), QString("New"));
        QCOMPARE(dated.value("events").toArray().at(0).toObject().value("nextReviewDate").toString(),
                 QString("2026-07-01"));
        // A notice that has gone from the document is an error with a message for the user, not a
        // silent no-op; otherwise the change would seem to be saved. QFAIL ends the test if no
        // exception comes.
        try {
            patchProjectNoticeState(state, "notice:e9", {{"owner", "X"}});
            QFAIL("a missing notice was patched");
        } catch (const AppError &error) {
            QCOMPARE(error.message(), QString("Notice no longer exists"));
        }
    }

    void groupLeavesOutChecksWhoseSourceStands() {
        DesignRecord design;
        design.id = "d-1";
        design.projectId = "p-1";
        design.title = "Fire strategy";
        ProjectGroupSources sources;
        sources.project = projectWith("p-1", "Quay");
        sources.designRecords = {design};
        sources.now = londonTime(2026, 6, 1);
        // A health check may name the record or action it was raised from. h-1 points to design
        // d-1 and h-2 to action a-1, both in the group, so the two would repeat them and are left
        // out. h-3 points to h-9, which is not there, so it stays as the one trace of that matter.
        sources.meetingActions = {
            recordWith({{"id", "a-1"}}),
            recordWith({{"id", "h-1"}, {"tags", QJsonArray{"project-health-check", "health-source-design:d-1"}}}),
            recordWith({{"id", "h-2"}, {"tags", QJsonArray{"project-health-check", "health-source-action:a-1"}}}),
            recordWith({{"id", "h-3"}, {"tags", QJsonArray{"project-health-check", "health-source-action:h-9"}}}),
            recordWith({{"id", "c-1"}, {"status", "Closed"}, {"closed_at", "2026-05-30"}})};
        // d-other is not a record of this project, so its closing must not reach the group.
        sources.designClosings = {{"d-1", ActionClosure{}}, {"d-other", ActionClosure{}}};
        const DesignActionGroup group = assembleProjectGroup(sources, {});
        QStringList ids;
        for (const ProjectActionItem &action : group.actions) {
            ids << action.id;
        }
        QCOMPARE(ids, (QStringList{"a-1", "h-3", "c-1"}));
        // Two closings remain: the one passed in for d-1 and one made from the closed action c-1,
        // whose key has "action:" in front like its row id.
        QCOMPARE(group.closings.size(), 2);
        QVERIFY(group.closings.contains("d-1") && group.closings.contains("action:c-1"));
        QCOMPARE(group.phase(), QString("Active"));
        // The rows are the one design record followed by the three actions that were kept, so
        // index 1 is the first action.
        QCOMPARE(group.allRows().size(), 4);
        QCOMPARE(group.allRows().at(1).id, QString("action:a-1"));
    }

    // Three stored actions, one late task and one notice go in. An active project shows four: a-1,
    // a-2, the generated programme action and the notice, while the stored programme copy is not
    // listed by itself. A completed or archived project loses the programme action and the notice,
    // which leaves two. A tender workspace keeps a-2 alone, the one whose source is
    // Preconstruction.
    void programmeAndNoticesOnlyForLiveProjects_data() {
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("tender");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QString>("phase");
        QTest::newRow("active") << ProjectStatus::active << false << false << 4 << "Active";
        QTest::newRow("completed") << ProjectStatus::completed << false << false << 2 << "Completed";
        QTest::newRow("archived") << ProjectStatus::onHold << true << false << 2 << "On hold";
        // A tender workspace keeps only preconstruction records and checks.
        QTest::newRow("tender workspace") << ProjectStatus::active << false << true << 1 << "Tendering";
    }
    void programmeAndNoticesOnlyForLiveProjects() {
        QFETCH(ProjectStatus, status);
        QFETCH(bool, archived);
        QFETCH(bool, tender);
        QFETCH(int, actions);
        QFETCH(QString, phase);
        ProjectGroupSources sources;
        sources.project = projectWith("p-1", "Quay", status);
        if (archived) {
            // Being archived is a date on the project, not a status. The phase in that row still
            // comes from the status, "On hold".
            sources.project.archivedAt = londonTime(2026, 1, 1);
        }
        sources.tenderWorkspace = tender;
        sources.now = londonTime(2026, 5, 16);
        sources.meetingActions = {recordWith({{"id", "a-1"}}),
                                  recordWith({{"id", "a-2"}, {"source", "Preconstruction"}}),
                                  recordWith({{"id", "stored"}, {"tags", QJsonArray{"programme-review"}}})};
        // At 0 of 50 this task is late on 16 May, so it would give an action wherever the
        // programme is taken into account. Its absence is then due to the kind of project.
        sources.programmeTasks = {taskOf("Brick", "task", 0, 50)};
        sources.noticeActions = {recordWith({{"id", "notice:e1"}})};
        const DesignActionGroup group = assembleProjectGroup(sources, {});
        QCOMPARE(group.actions.size(), actions);
        QCOMPARE(group.phase(), phase);
        QCOMPARE(group.preconstruction, tender);
    }

    void groupsSortByPhaseThenName() {
        const auto groupOf = [](const QString &name, std::optional<QString> phase, ProjectStatus status) {
            DesignActionGroup group;
            group.project = projectWith(name, name, status);
            // A phase set here is used in place of the one from the project's status. Lead and Odd
            // both have the status planned, yet they sort by the phase they were given.
            group.explicitPhase = phase;
            return group;
        };
        // The groups are given out of order, so the result depends on the comparison. The phase
        // counts before the name: Odd comes ahead of Lead, and Defect ahead of Done follows their
        // phases.
        QList<DesignActionGroup> groups{groupOf("beta", std::nullopt, ProjectStatus::active),
                                        groupOf("Alpha", std::nullopt, ProjectStatus::active),
                                        groupOf("Lead", QString("Leads"), ProjectStatus::planned),
                                        groupOf("Odd", QString("Unheard of"), ProjectStatus::planned),
                                        groupOf("Done", std::nullopt, ProjectStatus::completed),
                                        groupOf("Defect", std::nullopt, ProjectStatus::defectsPeriod)};
        std::sort(groups.begin(), groups.end(), compareActionGroups);
        QStringList order;
        for (const DesignActionGroup &group : groups) {
            order << group.project.projectName;
        }
        QCOMPARE(order, (QStringList{"Odd", "Lead", "Alpha", "beta", "Defect", "Done"}));
        QCOMPARE(actionPhaseOrder("Lost / withdrawn"), 8);
        // The phase name must match exactly. "leads" in lower case is unknown and gets -1, as does
        // "Unheard of" above, which is why Odd sorts before the known phases.
        QCOMPARE(actionPhaseOrder("leads"), -1);

        LeadMeetingAction lead;
        lead.leadId = "l-1";
        lead.leadName = "Harbour";
        lead.workspaceId = "w-1";
        lead.status = "complete";
        // An empty closure is enough here: what counts is that the action has one, and the group
        // then files it under the id of the lead's row.
        lead.closing = ActionClosure{};
        const DesignActionGroup leadGroup = leadActionGroup(lead);
        QCOMPARE(leadGroup.project.id, QString("lead:l-1"));
        QCOMPARE(leadGroup.phase(), QString("Leads"));
        QVERIFY(leadGroup.preconstruction);
        QCOMPARE(leadGroup.closings.keys(), QStringList{"lead:l-1"});
        // The action holds its status as text, and the row holds it as a design status, so this
        // checks the step from one to the other.
        QCOMPARE(leadGroup.allRows().first().status, DesignRecordStatus::complete);
    }

    void visibleRowsFilterAndOrder() {
        const auto rowOf = [](const QString &id, const QString &title, std::optional<QDate> due, const QString &owner) {
            DesignRecord row;
            row.id = id;
            row.title = title;
            row.dueDate = due;
            row.owner = owner;
            row.ribaStage = DesignStage::technical;
            return row;
        };
        // The ids give the expected order, and the rows are listed in reverse, so an unsorted
        // result cannot pass.
        const QList<DesignRecord> rows{
            rowOf("3", "undated", std::nullopt, "Ann"), rowOf("2", "Beta", QDate(2026, 6, 2), "Ann"),
            rowOf("1", "alpha", QDate(2026, 6, 2), "Bob"), rowOf("0", "Early", QDate(2026, 6, 1), "Ann")};
        const auto ids = [](const QList<DesignRecord> &kept) {
            QStringList out;
            for (const DesignRecord &row : kept) {
                out << row.id;
            }
            return out;
        };
        // A search text of spaces counts as no search. Rows go by due date, with the undated one
        // last. Those due on the same day go by title without regard to case: "alpha" comes before
        // "Beta", where a plain character comparison would put the capital first.
        QCOMPARE(ids(visibleDesignActions(rows, std::nullopt, "   ", DesignStage::technical)),
                 (QStringList{"0", "1", "2", "3"}));
        QCOMPARE(ids(visibleDesignActions(rows, QString("Ann"))), (QStringList{"0", "2", "3"}));
        // The search text is trimmed and its case ignored, and the owner is among the fields
        // searched: no title contains "bob".
        QCOMPARE(ids(visibleDesignActions(rows, std::nullopt, " BOB ")), QStringList{"1"});
        // The kind's label is searched too.
        QCOMPARE(ids(visibleDesignActions(rows, std::nullopt, designkind::label(DesignRecordKind::brief))).size(), 4);
        // The rows are all at the technical stage, so asking for briefing leaves nothing.
        QVERIFY(visibleDesignActions(rows, std::nullopt, {}, DesignStage::briefing).isEmpty());
    }

    void programmeMeans_data() {
        QTest::addColumn<QList<ProgrammeTask>>("tasks");
        QTest::addColumn<QString>("label");
        QTest::newRow("no tasks") << QList<ProgrammeTask>{} << "Programme: Not set planned / Not set actual";
        QTest::newRow("only grouping rows")
            << QList<ProgrammeTask>{taskOf("A", "Summary", 10, 20), taskOf("A", "SECTION", 30, 40)}
            << "Programme: Not set planned / Not set actual";
        // The planned mean takes dated tasks alone, so the override of 20 on these two does not
        // count and the plan reads "Not set". The actual mean needs no dates: 10 and 25 give 17.5.
        QTest::newRow("undated tasks") << QList<ProgrammeTask>{taskOf("A", "task", 10, 20, std::nullopt),
                                                               taskOf("A", "task", 25, 20, std::nullopt)}
                                       << "Programme: Not set planned / 17.5% actual";
        // The two means cover different tasks. Planned uses the dated one, giving 20.0 without the
        // 33, actual uses both, giving 17.5, and the summary row with 90 is in neither.
        QTest::newRow("dated and undated")
            << QList<ProgrammeTask>{taskOf("A", "task", 10, 20), taskOf("A", "task", 25, 33, std::nullopt),
                                    taskOf("A", "summary", 90, 90)}
            << "Programme: 20.0% planned / 17.5% actual";
    }
    void programmeMeans() {
        QFETCH(QList<ProgrammeTask>, tasks);
        QFETCH(QString, label);
        const ActionProjectSummary summary = buildActionProjectSummary(
            projectWith("p-1", "Quay"), tasks, londonTime(2026, 5, 16), std::nullopt, false, std::nullopt);
        QCOMPARE(summary.programmeLabel(), label);
        // With the commercial flag false and no document, neither margin is filled in. Not even
        // the 15.0% that proposedMargin expects as a last resort may appear.
        QVERIFY(!summary.proposedMargin && !summary.forecastMargin);
    }

    void proposedMargin_data() {
        QTest::addColumn<QJsonArray>("records");
        QTest::addColumn<std::optional<double>>("tenderMargin");
        QTest::addColumn<QString>("proposed");
        const std::optional<double> none;
        // The sources have an order: margin records first, then the tender margin, then 15. The
        // rows that follow take these steps one at a time.
        QTest::newRow("nothing") << QJsonArray{} << none << "15.0%";
        QTest::newRow("tender margin") << QJsonArray{} << std::optional<double>(12) << "12.0%";
        // The record's 12.34 wins over the tender margin of 9. It is read from text and shown to
        // one decimal, 12.3.
        QTest::newRow("one record") << QJsonArray{cvrRecord("s-1", "12.34")} << std::optional<double>(9) << "12.3%";
        // A margin that is no number counts as 15 instead of 0, so bad text does not make the
        // project look as if it earned nothing.
        QTest::newRow("one record, not a number") << QJsonArray{cvrRecord("s-1", "twelve")} << none << "15.0%";
        // Each margin is weighted by the authorised value of its statement: 20 times 300000 plus
        // 10 times 100000 is 7000000, and divided by 400000 that is 17.5. A plain mean would give
        // 15.0.
        QTest::newRow("weighted") << QJsonArray{cvrRecord("s-1", 20), cvrRecord("s-2", 10)} << none << "17.5%";
        // Both statements are worth 0, so there is nothing to divide by. As the margins agree, the
        // common value 11 can still be shown.
        QTest::newRow("no weight, equal margins")
            << QJsonArray{cvrRecord("zero-a", 11), cvrRecord("zero-b", 11)} << none << "11.0%";
        QTest::newRow("no weight, missing counts as 15")
            << QJsonArray{cvrRecord("zero-a", 15), cvrRecord("zero-b", QJsonValue::Undefined)} << none << "15.0%";
        // With no weights and margins of 11 and 12 there is no fair way to choose, so the result
        // is "Not set" instead of a mean or the default.
        QTest::newRow("no weight, differing")
            << QJsonArray{cvrRecord("zero-a", 11), cvrRecord("zero-b", 12)} << none << "Not set";
    }
    void proposedMargin() {
        QFETCH(QJsonArray, records);
        QFETCH(std::optional<double>, tenderMargin);
        QFETCH(QString, proposed);
        // The records find their weight here through the statement id. The two statements worth 0
        // exist for the rows without a weight; since they add nothing to the total, they do not
        // disturb the others.
        const QJsonObject document{
            {"financial_statements",
             QJsonArray{QJsonObject{{"id", "s-1"}, {"name", "Main"}, {"authorised_value", 300000}},
                        QJsonObject{{"id", "s-2"}, {"name", "Extra"}, {"authorised_value", 100000}},
                        QJsonObject{{"id", "zero-a"}, {"name", "Nil A"}, {"authorised_value", 0}},
                        QJsonObject{{"id", "zero-b"}, {"name", "Nil B"}, {"authorised_value", 0}}}},
            {"cvr_records", records}};
        const ActionProjectSummary summary =
            buildActionProjectSummary(projectWith("p-1", "Quay"), {}, londonTime(2026, 5, 16), tenderMargin, true,
                                      StoredCommercialDocument::ofJson(document));
        QCOMPARE(ActionProjectSummary::percentage(summary.proposedMargin), proposed);
        QVERIFY(summary.canViewCommercial);
    }

    void marginLabels() {
        ActionProjectSummary summary;
        summary.proposedMargin = 15;
        QCOMPARE(summary.marginLabel(), QString("Margin: 15.0% proposed / Not set forecast"));
        // The margin of 15 is still set, and the label must nevertheless say that it is
        // unavailable. The flag comes before any value, so a figure that may be out of date is not
        // shown.
        summary.commercialUnavailable = true;
        QCOMPARE(summary.marginLabel(), QString("Margin: unavailable - refresh to retry"));
    }
};

} // namespace

// The test class is declared in this .cpp file, so its moc output has to be included after the
// class, in the line below. Without it the meta object that QTest uses to find the slots would be
// undefined at link time.
PELLORIN_TEST_GUILESS_MAIN(TestActionLogSources)
#include "test_action_log_sources.moc"
