// How a project record becomes a row of the action log: status, version, assignee, latest update,
// closing, and the columns an edit of the row writes back; and the statement's word on variations.

#include "action_log_fixtures.h"

#include "core/errors/app_error.h"
#include "features/action_log/domain/action_log_types.h"
#include "features/action_log/domain/meeting_actions.h"
#include "model/records/domain/record_register.h"
#include "model/records/domain/record_sections.h"

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::action_log;
using namespace pellorin::actionlog_testing;

namespace {

// Turns the outcome of a call into one string, so a table can hold accepted and refused cases in
// the same column. Only an AppError becomes its message; another exception type passes through and
// fails the running test.
QString refusalOf(const std::function<void()> &call) {
    try {
        call();
    } catch (const AppError &error) {
        return error.message();
    }
    return QStringLiteral("accepted");
}

// Shared by the update, refusal and patch tests. Its type is what marks the entry as the
// statement's, and its two-line comment matters: the first line is the status line that gets
// carried onto later updates, while the second stays with the entry.
const QJsonObject statementEntry{{"type", "financial-statement-update"},
                                 {"financial_status", "Approved"},
                                 {"comment", "Financial statement status: Approved.\nAgreed at meeting 4."},
                                 {"created_at", "2026-05-01T10:00:00Z"}};

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row
// added there. QFETCH finds a column by name and type, so a change to an addColumn call must be
// repeated in the slot that fetches it.
class TestActionLogRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other slots. Later expectations depend on London being
    // the local zone, for example a closed_at of 2026-06-03 that must come out as London midnight.
    void initTestCase() { useLondonTime(); }

    // The window is counted in calendar days, not in spans of 24 hours. From 20 June 15:00 it
    // reaches back to 6 June 00:00, although that is 15 hours more than fourteen full days, and
    // both ends are included.
    void closingIsRecentForFourteenCalendarDays_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("closedAt");
        QTest::addColumn<bool>("recent");
        const QDateTime summer = londonTime(2026, 6, 20, 15, 0);
        QTest::newRow("midnight fourteen days ago") << summer << londonTime(2026, 6, 6, 0, 0) << true;
        QTest::newRow("one second earlier") << summer << londonTime(2026, 6, 5, 23, 59, 59) << false;
        // A closing time later than now is not recent, so the check needs an upper bound as well
        // as the start of the window.
        QTest::newRow("after now") << summer << summer.addSecs(1) << false;
        QTest::newRow("exactly now") << summer << summer << true;
        // The clocks go back on 25 October: the window still starts at local midnight.
        const QDateTime autumn = londonTime(2026, 11, 1, 9, 0);
        // Midnight on 18 October is still summer time, 23:00 UTC on the 17th. Taking 14 times 24
        // hours from midnight on 1 November would land on 01:00 summer time on the 18th and
        // wrongly leave this closing out.
        QTest::newRow("midnight before the clock change") << autumn << londonTime(2026, 10, 18, 0, 0) << true;
        QTest::newRow("a second before it") << autumn << londonTime(2026, 10, 17, 23, 59, 59) << false;
        // The same instant as the midnight row, but its UTC date reads 17 October. Comparing the
        // date as given, without going through local time, would drop it from the window.
        QTest::newRow("given in UTC") << autumn << londonTime(2026, 10, 18, 0, 0).toUTC() << true;
    }
    void closingIsRecentForFourteenCalendarDays() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, closedAt);
        QFETCH(bool, recent);
        // Only closedAt is set, so the answer has to come from the time alone and not from who
        // closed the action or whether a journal entry recorded it.
        ActionClosure closure;
        closure.closedAt = closedAt;
        QCOMPARE(closure.recent(now), recent);
    }

    // The stored status is only the starting point: a client sign-off turns an open action
    // complete, and the programme-review tag outranks even Closed.
    void rowStatusAndVersion_data() {
        QTest::addColumn<QJsonObject>("columns");
        QTest::addColumn<DesignRecordStatus>("status");
        QTest::newRow("open") << QJsonObject{{"status", "Open"}} << DesignRecordStatus::open;
        QTest::newRow("closed") << QJsonObject{{"status", "Closed"}} << DesignRecordStatus::complete;
        QTest::newRow("no action required")
            << QJsonObject{{"status", "No action required"}} << DesignRecordStatus::notApplicable;
        // The spaces around the client's words are deliberate: the sign-off must be recognised
        // after trimming, and it wins over a stored status of Open.
        QTest::newRow("signed off by the client")
            << QJsonObject{{"status", "Open"}, {"client_status", " Signed off "}} << DesignRecordStatus::complete;
        // Programme actions show as revise whatever their stored status, so the tag has to be
        // looked at before the status word.
        QTest::newRow("programme action, even closed")
            << QJsonObject{{"status", "Closed"}, {"tags", QJsonArray{"programme-review"}}}
            << DesignRecordStatus::revise;
    }
    void rowStatusAndVersion() {
        QFETCH(QJsonObject, columns);
        QFETCH(DesignRecordStatus, status);
        // The table gives only the columns that matter to a row; the fixture fills in the rest,
        // such as the id r-1, which the log prefixes to make action:r-1.
        const DesignRecord row = meetingActionRow(recordWith(columns), projectWith("p-1", "Quay"));
        QCOMPARE(row.status, status);
        QCOMPARE(row.id, QString("action:r-1"));
        QCOMPARE(row.kind, DesignRecordKind::team);
        // The microseconds the backend sent survive: the save compares them.
        QCOMPARE(row.version, Instant::parse("2026-06-01T09:30:00.123456Z")->utcMicroseconds());
        // The comparison above parses the same text on both sides, so it would still pass if
        // parsing itself cut the time to milliseconds. The remainder catches that: .123456 seconds
        // must leave 456, where a millisecond value would leave 0.
        QVERIFY(row.version % 1000 == 456);
    }

    // A stored owner_name is not enough to make someone the assignee. It counts when the action
    // was raised or reassigned in the log, or is a health check; otherwise the project's quantity
    // surveyor takes commercial actions and its project manager the rest.
    void assigneePrecedence_data() {
        QTest::addColumn<QJsonObject>("columns");
        QTest::addColumn<bool>("withManagers");
        QTest::addColumn<QString>("assignee");
        // Site Sam is stored as owner but nothing marks him as chosen, so the project manager is
        // still named.
        QTest::newRow("project manager by default") << QJsonObject{{"owner_name", "Site Sam"}} << true << "Pat Manager";
        QTest::newRow("quantity surveyor for a variation")
            << QJsonObject{{"category", "Variation"}, {"owner_name", "Site Sam"}} << true << "Quinn Surveyor";
        // No category is given here: a commercial reference alone is enough to send the action to
        // the quantity surveyor.
        QTest::newRow("quantity surveyor for a commercial reference")
            << QJsonObject{{"linked_commercial_reference", "VO-3"}} << true << "Quinn Surveyor";
        QTest::newRow("chosen in the log")
            << QJsonObject{{"owner_name", "Site Sam"}, {"tags", QJsonArray{"meeting-assignee-override"}}} << true
            << "Site Sam";
        QTest::newRow("raised in the log")
            << QJsonObject{{"owner_name", "Site Sam"}, {"source", "Project Action Log"}} << true << "Site Sam";
        // A name of spaces counts as no choice, even though the source would otherwise let the
        // owner stand. The default applies instead of a blank assignee.
        QTest::newRow("blank choice falls back")
            << QJsonObject{{"owner_name", "  "}, {"source", "Project Action Log"}} << true << "Pat Manager";
        QTest::newRow("health check keeps its owner")
            << QJsonObject{{"owner_name", "Hal Health"}, {"tags", QJsonArray{"project-health-check"}}} << true
            << "Hal Health";
        // With no owner and no managers the result is an empty string, not a refusal.
        QTest::newRow("nobody at all") << QJsonObject{} << false << "";
    }
    void assigneePrecedence() {
        QFETCH(QJsonObject, columns);
        QFETCH(bool, withManagers);
        QFETCH(QString, assignee);
        Project project = projectWith("p-1", "Quay");
        // Both names are cleared together, so neither default can stand in for the other in the
        // row that expects nobody.
        if (!withManagers) {
            project.projectManagerName.reset();
            project.quantitySurveyorName.reset();
        }
        QCOMPARE(meetingActionAssignee(recordWith(columns), project), assignee);
    }

    // The update shown is the comment of the last journal entry whose type counts as an update. If
    // an earlier statement entry exists, its status line is put in front, so a newer comment does
    // not hide the financial status.
    void latestUpdateCarriesTheStatementLine_data() {
        QTest::addColumn<QJsonArray>("journal");
        QTest::addColumn<QString>("update");
        const QJsonObject trade{{"type", "trade"}, {"comment", "Scaffold booked"}};
        // Placed last in the journal on purpose: an internal entry is not an update type, so the
        // search must go on back to the trade entry before it.
        const QJsonObject note{{"type", "internal"}, {"comment", "Not an update"}};
        QTest::newRow("no journal") << QJsonArray{} << "";
        QTest::newRow("last update type wins") << QJsonArray{trade, note} << "Scaffold booked";
        // When the statement entry is itself the latest update, its whole comment is shown, both
        // lines, with nothing added in front.
        QTest::newRow("statement entry last")
            << QJsonArray{trade, statementEntry} << "Financial statement status: Approved.\nAgreed at meeting 4.";
        // Only the first line of the statement's comment is carried over. "Agreed at meeting 4."
        // belongs to the older entry and is left behind when the trade entry supplies the text.
        QTest::newRow("statement line put in front")
            << QJsonArray{statementEntry, trade} << "Financial statement status: Approved.\nScaffold booked";
        // The later comment already opens with the status line, so adding it again would show it
        // twice.
        QTest::newRow("line already in front")
            << QJsonArray{statementEntry, QJsonObject{{"type", "project-action-update"},
                                                      {"comment", "Financial statement status: Approved.\nChased"}}}
            << "Financial statement status: Approved.\nChased";
    }
    void latestUpdateCarriesTheStatementLine() {
        QFETCH(QJsonArray, journal);
        QFETCH(QString, update);
        QCOMPARE(meetingActionUpdate(recordWith({{"client_journal", journal}})), update);
    }

    // Generated lines are removed from the top of the text only, and removal ends at the first
    // line that is neither generated nor blank. What is left is the note a person typed.
    void programmeNoteDropsGeneratedLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("note");
        // A progress line, a blank line and the request for an update are all skipped, so text
        // with no typed words gives an empty note.
        QTest::newRow("only generated lines")
            << "Brickwork: 40% complete against 55% planned.\n\nPM update required: reason for delay, recovery "
               "measures and recovery date."
            << "";
        // Records may still hold the older wording, with decimals and the gap spelled out (30 less
        // 10.5 is 19.5), so both forms must be recognised.
        QTest::newRow("older generated form")
            << "Roof: 10.5% actual / 30% planned (19.5 percentage points behind)\nCrane down two days"
            << "Crane down two days";
        // The second line has the generated form but follows typed text, so it stays. Filtering
        // every line would cut pieces out of what a person wrote.
        QTest::newRow("the first other line stops it") << "Windows late\nGlazing: 0% complete against 20% planned."
                                                       << "Windows late\nGlazing: 0% complete against 20% planned.";
        // Matching is exact on case, so a line that merely resembles the generated one is kept as
        // typed.
        QTest::newRow("case matters") << "glazing: 0% COMPLETE against 20% planned."
                                      << "glazing: 0% COMPLETE against 20% planned.";
    }
    void programmeNoteDropsGeneratedLines() {
        QFETCH(QString, text);
        QFETCH(QString, note);
        QCOMPARE(programmeMeetingNote(text), note);
    }

    // A closing is read from the journal entry that recorded it, if there is one, and otherwise
    // pieced together from the closed_at column. The recorded flag tells the two apart.
    void closingFromJournalElseClosedDate() {
        const ActionMemberNames names{{"u-1", "Una User"}};
        const QJsonObject closingEntry{{"type", "project-action-update"},
                                       {"status", "Closed"},
                                       {"previous_status", "Open"},
                                       {"comment", "Done"},
                                       {"user_id", "u-1"},
                                       {"responder", "Someone"},
                                       {"completed_at", "2026-06-02T08:00:00Z"}};
        const auto recorded = operationalActionClosure(
            recordWith({{"status", "Closed"}, {"client_journal", QJsonArray{closingEntry}}}), names);
        QVERIFY(recorded);
        QVERIFY(recorded->recorded);
        // The entry's 08:00 UTC is 09:00 in London in June; the comparison is between instants, so
        // either zone describes the same closing.
        QCOMPARE(recorded->closedAt, londonTime(2026, 6, 2, 9, 0));
        // The entry carries both a user id and a responder. The name looked up by id wins over the
        // responder text written at the time.
        QCOMPARE(recorded->closedBy, QString("Una User"));
        QCOMPARE(recorded->previousStatus, QString("Open"));
        QCOMPARE(recorded->comment, QString("Done"));

        // Without a user id the responder's name is used, and a missing previous status reads "Not
        // recorded" instead of being left empty.
        QJsonObject byResponder = closingEntry;
        byResponder.remove("user_id");
        byResponder.remove("previous_status");
        const auto named = operationalActionClosure(
            recordWith({{"status", "Closed"}, {"client_journal", QJsonArray{byResponder}}}), names);
        QCOMPARE(named->closedBy, QString("Someone"));
        QCOMPARE(named->previousStatus, QString("Not recorded"));

        // The contractor entry does not record a closing, so the date comes from closed_at, read
        // as London midnight. The journal can still supply the comment, but who closed the action
        // stays unknown.
        const auto dated = operationalActionClosure(
            recordWith({{"status", "Closed"},
                        {"closed_at", "2026-06-03"},
                        {"client_journal", QJsonArray{QJsonObject{{"type", "contractor"}, {"comment", "Fixed"}}}}}),
            names);
        QVERIFY(dated);
        QVERIFY(!dated->recorded);
        QCOMPARE(dated->closedAt, londonTime(2026, 6, 3, 0, 0));
        QCOMPARE(dated->closedBy, QString("Not recorded"));
        QCOMPARE(dated->comment, QString("Fixed"));

        // A closed action with neither a closing entry nor a date yields no closure at all, so
        // callers must test the result before reading it.
        QVERIFY(!operationalActionClosure(recordWith({{"status", "Closed"}}), names));
        // The status is decisive: a closed_at left on an action that is open again must not make
        // it look closed.
        QVERIFY(!operationalActionClosure(recordWith({{"status", "Open"}, {"closed_at", "2026-06-03"}}), names));
    }

    // Two separate questions are asked of the same record: whether it belongs in the log, and
    // whether it is shown regardless of other limits. The answers can differ in both directions,
    // so neither may be derived from the other.
    void meetingActionMembership_data() {
        QTest::addColumn<QJsonObject>("columns");
        QTest::addColumn<bool>("inLog");
        QTest::addColumn<bool>("alwaysShown");
        QTest::newRow("an open action") << QJsonObject{} << true << true;
        // The word is found anywhere in the category and in any case, so a longer category such as
        // this one is still kept out of the log.
        QTest::newRow("drawing in any case") << QJsonObject{{"category", "Site Survey DRAWING"}} << false << false;
        // The tag keeps the record out of the log, yet the second check still answers true. That
        // answer alone does not say the record belongs there.
        QTest::newRow("drawing tag") << QJsonObject{{"tags", QJsonArray{"snag-drawing"}}} << false << true;
        // Compare with the last row: health-removed, added to the health check tag, takes the
        // record out of the log and also flips the second answer to true.
        QTest::newRow("removed check") << QJsonObject{{"tags", QJsonArray{"project-health-check", "health-removed"}}}
                                       << false << true;
        QTest::newRow("photo log") << QJsonObject{{"category", "Photo log"}} << true << false;
        QTest::newRow("draft") << QJsonObject{{"status", "Draft"}} << true << false;
        QTest::newRow("closed") << QJsonObject{{"status", "Closed"}} << true << false;
        QTest::newRow("a check") << QJsonObject{{"tags", QJsonArray{"project-health-check"}}} << true << false;
    }
    void meetingActionMembership() {
        QFETCH(QJsonObject, columns);
        QFETCH(bool, inLog);
        QFETCH(bool, alwaysShown);
        const ProjectActionItem record = recordWith(columns);
        QCOMPARE(isMeetingActionRecord(record), inLog);
        QCOMPARE(alwaysShowMeetingAction(record), alwaysShown);
        // A missing record must be accepted and gives false, so callers need no check of their own
        // first.
        QVERIFY(!alwaysShowMeetingAction(std::nullopt));
    }

    // The log reads a stored record's kind and status as the records register does: the same
    // kind word, the register section that holds it, the same status words.
    void kindAndStatusAsTheRegisterReadsThem_data() {
        QTest::addColumn<QJsonObject>("columns");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("status");
        QTest::addColumn<DesignRecordStatus>("rowStatus");
        // The category says Action, but the snag-list tag decides the kind, so both the displayed
        // section and the register link follow the tag.
        QTest::newRow("snag by its tag") << QJsonObject{{"category", "Action"}, {"tags", QJsonArray{"snag-list"}}}
                                         << "Operations · Snag"
                                         << "Snag List"
                                         << "Open" << DesignRecordStatus::open;
        // The stored status stays Open; the client's sign-off alone makes the displayed word
        // Closed and the row complete.
        QTest::newRow("snag the client signed off")
            << QJsonObject{{"category", "Snag"}, {"status", "Open"}, {"client_status", "Signed off"}}
            << "Operations · Snag"
            << "Snag List"
            << "Closed" << DesignRecordStatus::complete;
        // Status words are trimmed and matched without regard to case, then shown in the
        // register's own spelling.
        QTest::newRow("RFI awaiting a response, as typed")
            << QJsonObject{{"category", "RFI"}, {"status", " awaiting response "}} << "Operations · RFI"
            << "RFIs"
            << "Awaiting response" << DesignRecordStatus::open;
        QTest::newRow("diary entry by its tag")
            << QJsonObject{{"category", "Site note"}, {"tags", QJsonArray{"daily-site-diary"}}, {"status", "Issued"}}
            << "Operations · Daily site diary"
            << "Daily Site Diary"
            << "Issued" << DesignRecordStatus::open;
        QTest::newRow("older word for open")
            << QJsonObject{{"category", "Action"}, {"status", "Reopened"}} << "Operations · Action"
            << "Actions"
            << "Open" << DesignRecordStatus::open;
        QTest::newRow("older word for closed")
            << QJsonObject{{"category", "H&S"}, {"status", "completed"}} << "Operations · H&S"
            << "H&S"
            << "Closed" << DesignRecordStatus::complete;
        QTest::newRow("no action required, as typed")
            << QJsonObject{{"category", "Variation"}, {"status", "no action required"}} << "Commercial · Variation"
            << "Variations"
            << "No action required" << DesignRecordStatus::notApplicable;
        // An unrecognised status falls back to Open rather than being shown as stored, so such an
        // action is not taken for a finished one.
        QTest::newRow("status the register does not know")
            << QJsonObject{{"category", "RFI"}, {"status", "Pending"}} << "Operations · RFI"
            << "RFIs"
            << "Open" << DesignRecordStatus::open;
        // A null category is read as an ordinary Action.
        QTest::newRow("no stored category") << QJsonObject{{"category", QJsonValue()}} << "Operations · Action"
                                            << "Actions"
                                            << "Open" << DesignRecordStatus::open;
        // Unlike status words, categories are matched with their case: "RFI" has a section but
        // "rfi" does not. The kind is then shown as typed, and the link goes to the page of every
        // record.
        QTest::newRow("category without a section") << QJsonObject{{"category", "rfi"}} << "Operations · rfi"
                                                    << "All"
                                                    << "Open" << DesignRecordStatus::open;
    }
    void kindAndStatusAsTheRegisterReadsThem() {
        QFETCH(QJsonObject, columns);
        QFETCH(QString, section);
        QFETCH(QString, original);
        QFETCH(QString, status);
        QFETCH(DesignRecordStatus, rowStatus);
        const ProjectActionItem record = recordWith(columns);
        QCOMPARE(meetingActionSection(record), section);
        QCOMPARE(meetingActionOriginalSection(record), original);
        QCOMPARE(meetingActionStatus(record), status);
        QCOMPARE(meetingActionRow(record, projectWith("p-1", "Quay")).status, rowStatus);
        // The register agrees: the section the log links to holds the record, and the register
        // shows the same status.
        const auto sections = records::recordSections();
        // The label is the only tie between the log's link and the register, so renaming a section
        // there without changing the log makes this search come up empty.
        const auto linked = std::find_if(sections.cbegin(), sections.cend(),
                                         [&original](const records::RecordSection &s) { return s.label == original; });
        QVERIFY(linked != sections.cend());
        QVERIFY(original == "All" || linked->matches(record)); // "All" is the page of every record
        QCOMPARE(records::actionDisplayStatus(record), status);
    }

    void sectionsAndDates() {
        QCOMPARE(meetingActionSection(recordWith({{"category", "Early warning"}})),
                 QString("Commercial \u00B7 Early warning"));
        QCOMPARE(meetingActionSection(recordWith({{"category", "RFI"}})), QString("Operations \u00B7 RFI"));
        // A Variation normally falls under Commercial, but the Preconstruction source takes
        // precedence for the group while the category still names the kind.
        QCOMPARE(meetingActionSection(recordWith({{"category", "Variation"}, {"source", "Preconstruction"}})),
                 QString("Preconstruction \u00B7 Variation"));
        QCOMPARE(meetingActionOriginalSection(recordWith({{"category", "Early warning"}})), QString("Early Warnings"));
        QCOMPARE(meetingActionOriginalSection(recordWith({{"category", "early warning"}})), QString("All"));
        // The last day counts: seven days from 1 June reach 8 June, and 9 June is outside. Without
        // a number of days there is no limit, which is why a date in 2027 still shows.
        const QDate today(2026, 6, 1);
        QVERIFY(meetingDateVisible(QDate(2026, 6, 8), 7, today, false));
        // The final argument is true here to show that it decides only for actions without a date
        // and cannot bring back one beyond the range.
        QVERIFY(!meetingDateVisible(QDate(2026, 6, 9), 7, today, true));
        QVERIFY(meetingDateVisible(QDate(2027, 1, 1), std::nullopt, today, false));
        QCOMPARE(meetingDateVisible(std::nullopt, 7, today, true), true);
        QCOMPARE(meetingDateVisible(std::nullopt, 7, today, false), false);
    }

    // The log sends its own status words, such as complete, and the patch translates them into
    // stored ones. Columns whose value does not change are left out of the patch.
    void patchWritesStatusAndJournal_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QJsonValue>("status");   // undefined: not written
        QTest::addColumn<QJsonValue>("closedAt"); // undefined: not written
        QTest::addColumn<bool>("completed");      // the entry carries completed_at
        QTest::newRow("close") << "Open"
                               << "complete" << QJsonValue("Closed") << QJsonValue("2026-06-01") << true;
        QTest::newRow("not applicable") << "Open"
                                        << "notApplicable" << QJsonValue("No action required")
                                        << QJsonValue("2026-06-01") << true;
        // Reopening must write an explicit null to clear closed_at. Leaving the key out would mean
        // no change, and the old closing date would stay.
        QTest::newRow("reopen") << "Closed"
                                << "open" << QJsonValue("Open") << QJsonValue(QJsonValue::Null) << false;
        // The log's complete is already what Closed means, so neither status nor date is written
        // again. The comment still makes a journal entry, but without completed_at, so the action
        // does not appear to be closed a second time.
        QTest::newRow("unchanged") << "Closed"
                                   << "complete" << QJsonValue(QJsonValue::Undefined)
                                   << QJsonValue(QJsonValue::Undefined) << false;
    }
    void patchWritesStatusAndJournal() {
        QFETCH(QString, stored);
        QFETCH(QString, wanted);
        QFETCH(QJsonValue, status);
        QFETCH(QJsonValue, closedAt);
        QFETCH(bool, completed);
        // Chosen so the local and UTC dates differ. The closed_at column must take the London
        // date, 1 June, while the entry's created_at is in UTC and falls on 31 May.
        const QDateTime now = londonTime(2026, 6, 1, 0, 30); // 23:30 UTC the day before
        const ProjectActionItem record = recordWith({{"status", stored}});
        const QJsonObject patch =
            meetingActionPatch(record, {{"status", wanted}, {"current_update", "Chased"}}, now, "u-9", "Pat");
        // Looking up a missing key in a QJsonObject gives an undefined value, which differs from
        // null. One comparison therefore covers a written value, a cleared column and a column
        // left alone.
        QCOMPARE(patch.value("status"), status);
        QCOMPARE(patch.value("closed_at"), closedAt);
        const QJsonArray journal = patch.value("client_journal").toArray();
        QCOMPARE(journal.size(), 1);
        const QJsonObject entry = journal.first().toObject();
        QCOMPARE(entry.value("type").toString(), QString("project-action-update"));
        // The entry names a status even when the patch does not change it; in that case the stored
        // word is repeated, so status and previous_status are equal.
        QCOMPARE(entry.value("status").toString(), status.isString() ? status.toString() : stored);
        QCOMPARE(entry.value("previous_status").toString(), stored);
        QCOMPARE(entry.value("comment").toString(), QString("Chased"));
        QCOMPARE(entry.value("responder").toString(), QString("Pat"));
        QCOMPARE(entry.value("user_id").toString(), QString("u-9"));
        QCOMPARE(entry.value("created_at").toString(), QString("2026-05-31T23:30:00.000000Z"));
        QCOMPARE(entry.contains("completed_at"), completed);
    }

    void patchWithoutUpdateOrStatusChangeWritesNoEntry() {
        // The tags hold a duplicate and a programme-review-unsaved marker. Saving the row drops
        // the marker, keeps one "a" and adds the override tag, because the owner was changed in
        // the log.
        const ProjectActionItem record =
            recordWith({{"status", "Open"}, {"tags", QJsonArray{"a", "programme-review-unsaved", "a"}}});
        const QJsonObject patch =
            meetingActionPatch(record, {{"status", "open"}, {"owner", "Site Sam"}, {"due_date", "2026-07-01"}},
                               londonTime(2026, 6, 1), "u-1");
        // QJsonObject returns its keys sorted, so the exact list also proves that no status,
        // closed_at or client_journal was written. An entry needs a comment or a real change of
        // status.
        QCOMPARE(patch.keys(), (QStringList{"due_at", "owner_name", "tags"}));
        QCOMPARE(patch.value("tags").toArray(), (QJsonArray{"a", "meeting-assignee-override"}));
        // An assignee already chosen once is not tagged twice.
        const ProjectActionItem chosen = recordWith({{"tags", QJsonArray{"meeting-assignee-override"}}});
        QCOMPARE(meetingActionPatch(chosen, {{"owner", "B"}}, londonTime(2026, 6, 1), "u-1").value("tags").toArray(),
                 QJsonArray{"meeting-assignee-override"});
    }

    // Refusals are compared by their full message, so rewording one in the domain code also means
    // changing it here.
    void patchRefusals_data() {
        QTest::addColumn<QJsonObject>("columns");
        QTest::addColumn<QJsonObject>("changes");
        QTest::addColumn<QString>("outcome");
        // The two lengths sit on either side of the limit: 500 characters are accepted and 501
        // refused.
        const QString longest(500, QChar('x'));
        const QString tooLong(501, QChar('x'));
        QTest::newRow("500 characters") << QJsonObject{} << QJsonObject{{"current_update", longest}} << "accepted";
        QTest::newRow("501 characters") << QJsonObject{} << QJsonObject{{"current_update", tooLong}}
                                        << "Keep meeting updates within 500 characters";
        QTest::newRow("programme action any length") << QJsonObject{{"tags", QJsonArray{"programme-review"}}}
                                                     << QJsonObject{{"current_update", tooLong}} << "accepted";
        // The exemption comes from the statement entry already in the record's journal, not from
        // anything in the new text.
        QTest::newRow("statement update any length") << QJsonObject{{"client_journal", QJsonArray{statementEntry}}}
                                                     << QJsonObject{{"current_update", tooLong}} << "accepted";
        QTest::newRow("unknown status") << QJsonObject{} << QJsonObject{{"status", "approved"}}
                                        << "Unsupported action status";
        // The tag ties this health check to design record d-1, which owns its completion. Closing
        // it from the log would let the two disagree.
        QTest::newRow("check following a design record")
            << QJsonObject{{"tags", QJsonArray{"project-health-check", "health-source-design:d-1"}}}
            << QJsonObject{{"status", "complete"}} << "Update completion in the linked source record.";
    }
    void patchRefusals() {
        QFETCH(QJsonObject, columns);
        QFETCH(QJsonObject, changes);
        QFETCH(QString, outcome);
        const ProjectActionItem record = recordWith(columns);
        QCOMPARE(refusalOf([&] { meetingActionPatch(record, changes, londonTime(2026, 6, 1), "u-1"); }), outcome);
    }

    // Undoes on saving what reading adds. The status line shown in front of an update is removed
    // again, and statement entries are not written back, so text that came from the statement does
    // not end up stored as a person's words.
    void patchTakesTheStatementLineOffAndDropsStatementEntries() {
        const ProjectActionItem record = recordWith(
            {{"client_journal", QJsonArray{QJsonObject{{"type", "client"}, {"comment", "Seen"}}, statementEntry}}});
        const QJsonObject patch =
            meetingActionPatch(record, {{"current_update", "Financial statement status: Approved.\n  Priced"}},
                               londonTime(2026, 6, 1), "u-1");
        const QJsonArray journal = patch.value("client_journal").toArray();
        QCOMPARE(journal.size(), 2);
        QCOMPARE(journal.at(0).toObject().value("type").toString(), QString("client"));
        // The two spaces before "Priced" go together with the status line, leaving only the typed
        // text.
        QCOMPARE(journal.at(1).toObject().value("comment").toString(), QString("Priced"));
    }

    // A statement's variation becomes a journal entry on the record named by its source_action_id.
    // The entry is placed by time among the existing ones, so the order in each expected list
    // matters as much as the text.
    void statementUpdatesOfVariations_data() {
        QTest::addColumn<QJsonArray>("variations");
        QTest::addColumn<QStringList>("journal"); // type:comment of each entry after the update
        // The padded status must be trimmed, and the empty client comment must add nothing after
        // "Accepted." Both dates fall between the journal's entries of 1 and 4 May, so the
        // statement entry lands in the middle.
        const QJsonObject variation{{"source_action_id", "r-1"},
                                    {"status", " Approved "},
                                    {"comments", "Priced at 4k"},
                                    {"client_status", "Accepted"},
                                    {"client_comment", ""},
                                    {"contractor_updated_at", "2026-05-02T10:00:00Z"},
                                    {"client_responded_at", "2026-05-03T10:00:00Z"}};
        QTest::newRow("one matching variation")
            << QJsonArray{variation}
            << QStringList{"contractor:Raised",
                           "financial-statement-update:Financial statement status: Approved.\n"
                           "Priced at 4k\nClient response: Accepted.",
                           "client:Later"};
        // With two variations naming the same record there is no single answer to show, so neither
        // is added.
        QTest::newRow("two matching variations")
            << QJsonArray{variation, variation} << QStringList{"contractor:Raised", "client:Later"};
        // A match with no status, comments or client response produces no entry, rather than an
        // empty one.
        QJsonObject silent{{"source_action_id", "r-1"}};
        QTest::newRow("nothing to say") << QJsonArray{silent} << QStringList{"contractor:Raised", "client:Later"};
        // Both times are removed, since either one left in place could still date the entry.
        QJsonObject undated = variation;
        undated.remove("contractor_updated_at");
        undated.remove("client_responded_at");
        // An entry without a readable time counts as 1900 and goes first; ties put the statement first.
        // Only variation records take statement updates, whatever else a variation names.
        QTest::newRow("variation naming a record of another kind")
            << QJsonArray{QJsonObject{{"source_action_id", "r-2"}, {"status", "Approved"}}, QJsonValue("not an object")}
            << QStringList{"contractor:Raised", "client:Later"};
        QTest::newRow("undated statement sorts first")
            << QJsonArray{undated}
            << QStringList{"financial-statement-update:Financial statement status: Approved.\nPriced at 4k\nClient "
                           "response: Accepted.",
                           "contractor:Raised", "client:Later"};
    }
    void statementUpdatesOfVariations() {
        QFETCH(QJsonArray, variations);
        QFETCH(QStringList, journal);
        const ProjectActionItem variation = recordWith(
            {{"category", "Variation"},
             {"client_journal",
              QJsonArray{
                  QJsonObject{{"type", "contractor"}, {"comment", "Raised"}, {"created_at", "2026-05-01T09:00:00Z"}},
                  QJsonObject{{"type", "client"}, {"comment", "Later"}, {"created_at", "2026-05-04T09:00:00Z"}}}}});
        // An RFI with its own id, passed along with the variation, shows whether updates stay with
        // the record they are meant for.
        const ProjectActionItem other = recordWith({{"id", "r-2"}, {"category", "RFI"}});
        const StoredCommercialDocument statement =
            StoredCommercialDocument::ofJson(QJsonObject{{"variations", variations}});
        const QList<ProjectActionItem> updated = variationStatementUpdates({variation, other}, statement);
        // The portfolio indexes each statement once; the indexed form must read it the same way.
        const QList<ProjectActionItem> indexed =
            variationStatementUpdates({variation, other}, statementVariationsBySource(statement));
        // A failed QCOMPARE returns from the slot, so the loop below does not index past the end
        // of a shorter list.
        QCOMPARE(indexed.size(), updated.size());
        for (qsizetype i = 0; i < updated.size(); ++i) {
            QCOMPARE(indexed.at(i).clientJournal, updated.at(i).clientJournal);
        }
        QStringList entries;
        for (const QCborMap &entry : updated.first().clientJournal) {
            entries << entry.value(QStringLiteral("type")).toString() + ":" +
                           entry.value(QStringLiteral("comment")).toString();
        }
        QCOMPARE(entries, journal);
        // The result keeps the order of the input, so last is the RFI. Its journal must be
        // unchanged even in the row where a variation names r-2 directly.
        QCOMPARE(updated.last().clientJournal, other.clientJournal);
    }
};

} // namespace

// The moc file is included after the class because a Q_OBJECT class declared in a .cpp file needs
// its generated code in the same translation unit.
PELLORIN_TEST_GUILESS_MAIN(TestActionLogRules)
#include "test_action_log_rules.moc"
