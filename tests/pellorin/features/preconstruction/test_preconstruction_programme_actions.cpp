// The checks and writes behind the master programme's add, edit and archive dialogs: what the
// typed texts read as, what the edit dialog opens with, the columns, workflow patch and event
// summary an edit sends, and the notes an archive stores (London time).

#include "model/preconstruction/domain/programme_row_actions.h"

#include <QTest>

#include <ctime>

#include "test_registry.h"

using namespace pellorin;

namespace {

// The user id is the member id with "u-" in front, so m1 gets u-m1. The two never match, and a
// check that expects "m1" fails if the code under test hands back the user id instead.
WorkspaceMember actionsMember(const QString &id, const QString &name, const QString &title) {
    WorkspaceMember member;
    member.id = id;
    member.userId = "u-" + id;
    member.storedDisplayName = name;
    member.jobTitle = title;
    return member;
}

// Return Friday 14 Aug 2026 15:30 (BST), a design step stored by another screen.
PreconstructionProgrammeRow actionsRow() {
    PreconstructionProgrammeRow row;
    row.id = "t1";
    row.name = "Harbour School";
    row.estimator = "Eve Estimator";
    row.durationWeeks = 3;
    // A QDateTime built this way is in local time, so the instant it stands for depends on the
    // time zone set in initTestCase. With London time, 15:30 on 14 August is 14:30 UTC, which
    // editWrites expects in the sent columns.
    row.returnAt = QDateTime(QDate(2026, 8, 14), QTime(15, 30));
    row.receivedAt = row.returnAt.addDays(-20);
    // One entry belongs to the programme edit and one does not. The tests use the pair to show
    // that an edit touches the scope and leaves "step:design" out of its patch.
    row.workflow = {{"step:design", "done"}, {"preconstruction_programme_scope", "Roof and envelope"}};
    return row;
}

// Built during static initialisation, before initTestCase sets the time zone. That is harmless
// because members hold no dates. Eve's name equals the row's estimator, so matching by name gives
// m2, while m1 can be reached only by a stored id or an explicit pick.
const QList<WorkspaceMember> actionsEstimators{actionsMember("m1", "Al Pricing", "Estimator"),
                                               actionsMember("m2", "Eve Estimator", "Head of Estimating")};

// Calls the domain functions directly, with no page, repository or backend. The add and edit
// checks return a variant holding either a refusal text or the finished write. The tests unpack it
// with std::get, which throws if the other alternative is held.
class TestMasterProgrammeActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Qt Test runs initTestCase before the other slots, so their local times are read as
        // London time. tzset makes the C library take up the changed variable; without the pair,
        // the UTC text in editWrites and the clock-change case in addChecks would depend on the
        // machine.
        qputenv("TZ", "Europe/London");
        tzset();
    }

    void typedTexts_data() {
        QTest::addColumn<QString>("text");
        // The -1 marker works because no row has -1 as its real value; the negative row uses -3. A
        // new row with the text "-1" would be taken for unreadable text.
        QTest::addColumn<double>("value"); // -1: not a number
        QTest::addColumn<int>("weeks");
        // The same text goes to both readers. As a duration it gives the fallback of 4 weeks, not
        // the upper limit of 26, so the duration reader does not accept the pound sign and commas
        // that the value reader does.
        QTest::newRow("pound sign and commas") << "£1,250,000" << 1250000.0 << 4;
        QTest::newRow("spaces round a whole number") << " 7 " << 7.0 << 7;
        // As a duration this falls back to 4 weeks. Cutting it to 1250 and then limiting it would
        // have given 26.
        QTest::newRow("decimal") << "1250.50" << 1250.5 << 4;
        QTest::newRow("a suffix is not a number") << "1.2m" << -1.0 << 4;
        QTest::newRow("empty") << "" << -1.0 << 4;
        // Zero is a readable number, so it is raised to the minimum of 1 week instead of falling
        // back to 4.
        QTest::newRow("zero") << "0" << 0.0 << 1;
        QTest::newRow("beyond 26 weeks") << "52" << 52.0 << 26;
        // The value reader returns -3 as it stands. Refusing a negative value is left to
        // checkAddTender, which the "negative value" row of addChecks covers.
        QTest::newRow("negative") << "-3" << -3.0 << 1;
    }
    void typedTexts() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(int, weeks);
        const std::optional<double> read = readTenderValue(text);
        if (value == -1.0) {
            QVERIFY(!read);
        } else {
            // Comparing two optionals makes an unexpectedly empty result a plain test failure,
            // with nothing dereferenced.
            QCOMPARE(read, std::optional<double>(value));
        }
        QCOMPARE(readDurationWeeks(text), weeks);
    }

    void addChecks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("handoverShift"); // days after the start; none below -100
        QTest::addColumn<QString>("refusal");
        const QString invalid = "Enter a project name, client and valid tender value.";
        QTest::newRow("start without hand-over") << "Quay"
                                                 << "County"
                                                 << "500" << -1000 << QString();
        // The same day is allowed and one day earlier is not, so the boundary lies between these
        // two rows.
        QTest::newRow("hand-over on the start day") << "Quay"
                                                    << "County"
                                                    << "500" << 0 << QString();
        QTest::newRow("hand-over a day early") << "Quay"
                                               << "County"
                                               << "500" << -1 << "Anticipated H/O cannot be before anticipated SOS.";
        QTest::newRow("blank client") << "Quay"
                                      << "  "
                                      << "500" << -1000 << invalid;
        QTest::newRow("negative value") << "Quay"
                                        << "County"
                                        << "-5" << -1000 << invalid;
    }
    void addChecks() {
        QFETCH(QString, name);
        QFETCH(QString, client);
        QFETCH(QString, value);
        QFETCH(int, handoverShift);
        QFETCH(QString, refusal);
        // The late hour matters. 28 times 24 hours from 23:30 GMT on 10 March ends at 00:30 BST on
        // 8 April, a day too late. Counting calendar days gives 7 April, and the time is then set
        // to noon whatever the starting time was.
        AddTenderEntry entry = AddTenderEntry::initial(QDateTime(QDate(2026, 3, 10), QTime(23, 30)));
        QCOMPARE(entry.returnAt, QDateTime(QDate(2026, 4, 7), QTime(12, 0))); // 28 calendar days, across 29 March
        entry.name = name;
        entry.client = client;
        entry.value = value;
        entry.start = QDate(2027, 3, 1);
        // A shift of -1000 leaves the hand-over unset, while -1 gives 28 February 2027, the day
        // before the start.
        if (handoverShift > -100) {
            entry.handover = QDate(2027, 3, 1).addDays(handoverShift);
        }
        const auto checked = checkAddTender(entry, "w1");
        if (!refusal.isEmpty()) {
            QCOMPARE(std::get<QString>(checked), refusal);
            return;
        }
        const AddTenderWrite write = std::get<AddTenderWrite>(checked);
        QCOMPARE(write.workspaceId, QString("w1"));
        // Both sides are optional, so for the row without a hand-over this also checks that the
        // write does not make one up.
        QCOMPARE(write.handover, entry.handover);
        QCOMPARE(write.start, entry.start);
    }

    void editOpensWith_data() {
        // The "-" marker keeps a missing entry apart from a stored text, since the two reach the
        // dialog by different routes.
        QTest::addColumn<QString>("storedScope"); // "-": no entry
        QTest::addColumn<QString>("storedEstimatorId");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("estimatorId"); // empty: none
        QTest::newRow("stored scope and the row's estimator by name") << " Roofing " << QString() << "Roofing"
                                                                      << "m2";
        QTest::newRow("TBC in capitals opens empty") << " TBC " << QString() << QString() << "m2";
        QTest::newRow("placeholder text opens empty")
            << "Scope Summary To Be Confirmed" << QString() << QString() << "m2";
        QTest::newRow("no entry") << "-" << QString() << QString() << "m2";
        // The row still names Eve, who is m2, so m1 can come only from the stored id.
        QTest::newRow("stored member id wins over the name") << "-"
                                                             << "m1" << QString() << "m1";
        // The id "gone" matches neither offered member, so the choice falls back to the row's
        // estimator name and finds m2.
        QTest::newRow("stored id of someone not offered: the name") << "-"
                                                                    << "gone" << QString() << "m2";
    }
    void editOpensWith() {
        QFETCH(QString, storedScope);
        QFETCH(QString, storedEstimatorId);
        QFETCH(QString, scope);
        QFETCH(QString, estimatorId);
        PreconstructionProgrammeRow row = actionsRow();
        // actionsRow stores a scope of its own. Without this removal the "no entry" row would open
        // with "Roof and envelope".
        row.workflow.remove("preconstruction_programme_scope");
        if (storedScope != "-") {
            row.workflow.insert("preconstruction_programme_scope", storedScope);
        }
        if (!storedEstimatorId.isEmpty()) {
            row.workflow.insert("lead_estimator_member_id", storedEstimatorId);
        }
        const EditProgrammeEntry entry = EditProgrammeEntry::initial(row, actionsEstimators);
        QCOMPARE(entry.scope, scope);
        QCOMPARE(entry.estimatorMemberId.value_or(QString()), estimatorId);
        QCOMPARE(entry.duration, QString("3"));
        QCOMPARE(entry.returnAt, row.returnAt);

        // Nobody offered: none, whatever the row carries.
        QVERIFY(!EditProgrammeEntry::initial(row, {}).estimatorMemberId);
    }

    // Sam's title has no estimating role and he is dropped. The other three stay in the order they
    // were given: m1, b, m2. Sorting by name would have put Eve before Pat.
    void estimatorsOffered() {
        const QList<WorkspaceMember> members{actionsMember("a", "Sam Site", "Site Manager"), actionsEstimators.at(0),
                                             actionsMember("b", "Pat", "Estimating Manager"), actionsEstimators.at(1)};
        QStringList ids;
        for (const WorkspaceMember &member : programmeEstimators(members)) {
            ids << member.id;
        }
        QCOMPARE(ids, (QStringList{"m1", "b", "m2"}));
    }

    void editWrites() {
        const PreconstructionProgrammeRow row = actionsRow();
        EditProgrammeEntry entry = EditProgrammeEntry::initial(row, actionsEstimators);
        entry.estimatorMemberId = "m1";
        // An empty duration does not keep the row's 3 weeks. It reads as the fallback of 4, which
        // then appears in both the summary and the patch.
        entry.duration = "";
        // A blank scope is not stored as blank text; its key goes into the patch's remove list.
        entry.scope = "  ";
        // 14 Aug 15:30 picked as 21 Aug keeps its time.
        entry.returnAt = withPickedDay(entry.returnAt, QDate(2026, 8, 21));
        QCOMPARE(entry.returnAt, QDateTime(QDate(2026, 8, 21), QTime(15, 30)));
        entry.start = QDate(2026, 11, 2);
        entry.handover = QDate(2026, 11, 2);

        const EditProgrammeWrite write =
            std::get<EditProgrammeWrite>(checkProgrammeEdit(row, entry, actionsEstimators));
        QCOMPARE(write.tenderId, QString("t1"));
        // The whole object is compared, so an extra column would fail too. The return date is sent
        // as a UTC instant, 15:30 BST becoming 14:30Z, while start and hand-over are plain dates
        // without a time zone.
        QCOMPARE(write.fields, (QJsonObject{{"tender_return_at", "2026-08-21T14:30:00.000000Z"},
                                            {"lead_estimator_name", "Al Pricing"},
                                            {"proposed_start_date", "2026-11-02"},
                                            {"proposed_handover_date", "2026-11-02"}}));
        QCOMPARE(write.eventType, QString("preconstruction_programme_updated"));
        QCOMPARE(write.summary, QString("Pre-construction programme updated. Al Pricing; tender return 21 Aug 2026; "
                                        "duration 4 weeks; proposed SOS 2 Nov 2026; proposed H/O 2 Nov 2026."));
        // The patch names only the edit's own entries; the rest of the stored map is left to the database.
        QCOMPARE(write.workflow.set, (QMap<QString, QString>{{"preconstruction_programme_duration_weeks", "4"},
                                                             {"lead_estimator_member_id", "m1"}}));
        QCOMPARE(write.workflow.remove, QStringList{"preconstruction_programme_scope"});
        QVERIFY(!write.workflow.set.contains("step:design"));

        // A hand-over a day before the start is refused.
        entry.handover = QDate(2026, 11, 1);
        // The entry is otherwise the one accepted above, with its start on 2 November, so the
        // hand-over date alone causes the refusal.
        QCOMPARE(std::get<QString>(checkProgrammeEdit(row, entry, actionsEstimators)),
                 QString("Proposed handover cannot be before Start on Site."));
    }

    void archiveNotes_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("stored");
        QTest::newRow("lost without a note") << "lost"
                                             << "  "
                                             << "Tender recorded as lost.";
        QTest::newRow("withdrawn without a note") << "withdrawn" << QString() << "Tender withdrawn.";
        QTest::newRow("a note is trimmed") << "lost"
                                           << " Client awarded to another contractor "
                                           << "Client awarded to another contractor";
    }
    void archiveNotes() {
        QFETCH(QString, outcome);
        QFETCH(QString, note);
        QFETCH(QString, stored);
        // The outcome is passed on unchanged as the status, and it also picks the default text
        // when the trimmed note is empty.
        const ArchiveTenderWrite write = archiveTenderWrite(actionsRow(), outcome, note);
        QCOMPARE(write.tenderId, QString("t1"));
        QCOMPARE(write.status, outcome);
        QCOMPARE(write.note, stored);
    }
};

} // namespace

PELLORIN_TEST_GUILESS_MAIN(TestMasterProgrammeActions)
#include "test_preconstruction_programme_actions.moc"
