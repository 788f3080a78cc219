// Programme snapshots: the entry and its rows as written, read back from the last entry, and the
// search for the programme update that belongs to a site report (under Europe/London, so local days
// and the spring clock change are real).

#include "core/values/instant.h"
#include "model/records/domain/programme_snapshots.h"

#include <QCborArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <ctime>

#include "scoped_time_zone.h"
#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;

namespace {

// The ids p-1 and w-1 set here are what writtenAndReadBack expects on the rows it reads back.
Project psProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.workspaceId = QStringLiteral("w-1");
    return project;
}

// Wraps the rows in an object under "tasks" and returns compact JSON text, because
// programmeStateSnapshotTasks takes the live state as a string. The wrapping object matters:
// rowsFromTheLiveState passes a bare array and gets no rows.
QString psState(const QJsonArray &tasks) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"tasks", tasks}}).toJson(QJsonDocument::Compact));
}

// Builds a minimal snapshot entry whose marker tells the tests which entry a search picked. It
// holds no rows, so tests that read rows back insert "tasks" themselves. The week is a QCborValue
// rather than an integer so that a test can store it as a number or as text such as "Week 12".
QCborMap psEntry(const QString &marker, const QCborValue &week = QCborValue(), const QString &visit = {},
                 const QString &report = {}) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), QStringLiteral("programme_snapshot"));
    entry.insert(QStringLiteral("marker"), marker);
    // A default QCborValue is undefined, which stands for "no week" here and leaves the key out.
    // An empty visit or report id does the same below, so the entry looks like one written when
    // those facts were not known.
    if (!week.isUndefined()) {
        entry.insert(QStringLiteral("week_number"), week);
    }
    if (!visit.isEmpty()) {
        entry.insert(QStringLiteral("visit_date"), visit);
    }
    if (!report.isEmpty()) {
        entry.insert(QStringLiteral("site_report_id"), report);
    }
    return entry;
}

// Makes a record that the source search accepts as a programme update; the "programme-update" tag
// is what qualifies it, as u7 in sourceSearch shows by lacking it. Raising and filing share one
// moment, and a test that needs them apart overwrites raisedAt afterwards. The created text must
// be one Instant::parse accepts, since the result is dereferenced directly.
ProjectActionItem psUpdate(const QString &id, const QString &created, const QCborMap &entry,
                           const QStringList &extraTags = {}) {
    ProjectActionItem record;
    record.id = id;
    record.tags = QStringList{QStringLiteral("mobile"), QStringLiteral("programme-update")} + extraTags;
    record.createdAt = *Instant::parse(created);
    record.raisedAt = record.createdAt;
    record.clientJournal = {entry};
    return record;
}

// Turns a search result into a comparable text. "none" means the search found no record, while "no
// entry" means it returned a record without a snapshot entry, so a failed comparison shows which
// of the two happened.
QString psMarker(const std::optional<ProjectActionItem> &record) {
    if (!record) {
        return QStringLiteral("none");
    }
    const std::optional<QCborMap> entry = latestProgrammeSnapshotEntry(*record);
    return entry ? entry->value(QStringLiteral("marker")).toString() : QStringLiteral("no entry");
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name, which then runs once per row. The zone guard sits in an optional so that
// it can start in initTestCase, before the first test, and end in cleanupTestCase, after the last.
class TestProgrammeSnapshots : public QObject {
    Q_OBJECT

    std::optional<testing::ScopedTimeZone> m_zone;

private Q_SLOTS:
    // London is on UTC until 29 March 2026 and an hour ahead after it, so early March dates have
    // the same local and UTC day. Tests that need the two days to differ set a zone of their own.
    void initTestCase() { m_zone.emplace("Europe/London"); }
    void cleanupTestCase() { m_zone.reset(); }

    // Rows from the live state: every row with an id, sections and milestones too, with all 24 keys,
    // the colour's low 24 bits, the section's name for its tasks, the status from the actual against
    // the planned, and the order by section order (none as 0) then start (none last).
    void rowsFromTheLiveState() {
        // The rows mix spellings on purpose: a type with spaces and capitals, an order and a
        // progress given as text, and a predecessor given as a number. The colour 16711680 is
        // 0xFF0000. The second colour, 0xFF00FF00, is above the range of a signed 32-bit integer,
        // so it goes in as a double, which holds it exactly. The last row has no id and must not
        // appear in the result.
        const QJsonArray tasks{
            QJsonObject{{"id", "s1"}, {"type", " Section "}, {"name", "Ground floor"}, {"order", 1}},
            QJsonObject{{"id", "t1"},
                        {"name", "  Slab  "},
                        {"sectionId", "s1"},
                        {"order", "1"},
                        {"startDate", "2026-03-02"},
                        {"endDate", "2026-03-06"},
                        {"color", 16711680},
                        {"actual", 100},
                        {"dependencies", QJsonArray{QJsonObject{{"predecessor_id", 7}}}}},
            QJsonObject{{"id", "t2"},
                        {"name", ""},
                        {"color", double(0xFF00FF00)},
                        {"actual", "20"},
                        {"startDate", "2026-03-02"},
                        {"endDate", "2026-03-06"}},
            QJsonObject{{"id", "t3"}, {"type", "Milestone"}, {"name", "Handover"}, {"startDate", "2026-02-01"}},
            QJsonObject{{"name", "No id"}},
        };
        const QList<ProgrammeTask> rows = programmeStateSnapshotTasks(psProject(), psState(tasks), QDate(2026, 3, 4));
        QStringList order;
        for (const ProgrammeTask &row : rows) {
            order << row.id;
        }
        // t3 and t2 have no order and count as 0, with t3 first because 1 February precedes 2
        // March. In order 1, t1 has a start and s1 has none, so the section comes after its own
        // task. The text "1" on t1 has to be read as a number for this to hold.
        QCOMPARE(order, (QStringList{"t3", "t2", "t1", "s1"})); // order 0 first, by start within an order
        const QJsonObject slab = programmeTaskSnapshotJson(rows.at(2));
        // The key count is part of the stored form: a row writes its unknown values as null
        // instead of leaving the keys out.
        QCOMPARE(slab.size(), 24);
        QCOMPARE(slab["task_name"].toString(), QStringLiteral("Slab"));
        QCOMPARE(slab["summary_section"].toString(), QStringLiteral("Ground floor"));
        QCOMPARE(slab["bar_color"].toString(), QStringLiteral("#FF0000"));
        // The actual of 100 decides this. By the planned dates the task is still running on 4
        // March, two days before its end.
        QCOMPARE(slab["status"].toString(), QStringLiteral("complete"));
        QCOMPARE(slab["start_date"].toString(), QStringLiteral("2026-03-02T00:00:00.000"));
        // isNull is false for a missing key, which reads as undefined, so these checks also prove
        // that the keys are present.
        QVERIFY(slab["baseline_start_date"].isNull() && slab["notes"].isNull() && slab["created_at"].isNull());
        // The dependency in the live state names no type, so finish_start is the default filled
        // in.
        QCOMPARE(slab["dependencies"].toArray().first()["type"].toString(), QStringLiteral("finish_start"));
        QCOMPARE(slab["predecessor_ids"].toArray().first().toString(), QStringLiteral("7"));
        const QJsonObject unnamed = programmeTaskSnapshotJson(rows.at(1));
        QCOMPARE(unnamed["task_name"].toString(), QStringLiteral("Unnamed programme row"));
        QCOMPARE(unnamed["bar_color"].toString(), QStringLiteral("#00FF00")); // alpha bits dropped
        // 2 March 2026 is a Monday, so by Wednesday 4 March three of the five days count, today
        // included: 3 / 5 = 60. The actual of 20 lies below that, which makes the status "behind".
        QCOMPARE(unnamed["planned_progress_percentage"].toInt(), 60);         // Mon..Wed of five days
        QCOMPARE(unnamed["status"].toString(), QStringLiteral("behind"));
        // A section row names itself as its section, so it groups with its own tasks.
        QCOMPARE(programmeTaskSnapshotJson(rows.at(3))["summary_section"].toString(), QStringLiteral("Ground floor"));
        QCOMPARE(rows.at(0).taskType, QStringLiteral("milestone"));
        // Valid JSON whose top level is an array holds no "tasks", and the result is an empty
        // list.
        QVERIFY(programmeStateSnapshotTasks(psProject(), QStringLiteral("[1]"), QDate(2026, 3, 4)).isEmpty());
    }

    // Written and read back: the entry carries the report's id, week and visit only when known; the
    // rows read back are the ones written, sorted, and a row without an id is dropped.
    void writtenAndReadBack() {
        // The rows are given as b, then a. Neither has an order, so both count as 0 and the start
        // dates put a (2 March) before b (9 March); the positions checked below rely on this.
        const QList<ProgrammeTask> rows = programmeStateSnapshotTasks(
            psProject(),
            psState({QJsonObject{{"id", "b"}, {"name", "Roof"}, {"startDate", "2026-03-09"}},
                     QJsonObject{{"id", "a"}, {"name", "Walls"}, {"startDate", "2026-03-02"}}}),
            QDate(2026, 3, 4));
        // A date-time built without a zone is local time, so created_at is written without a zone
        // suffix.
        const QDateTime saved(QDate(2026, 3, 4), QTime(10, 30));
        const QCborMap bare = programmeSnapshotJournalEntry(saved, std::nullopt, rows, std::nullopt, std::nullopt);
        QCOMPARE(bare.value(QStringLiteral("created_at")).toString(), QStringLiteral("2026-03-04T10:30:00.000"));
        // Unknown values must leave no key at all. Testing contains, and not the value, also rules
        // out a key written as null.
        QVERIFY(!bare.contains(QStringLiteral("site_report_id")) && !bare.contains(QStringLiteral("week_number")) &&
                !bare.contains(QStringLiteral("visit_date")));
        QCborMap linked = programmeSnapshotJournalEntry(saved, QStringLiteral("r-1"), rows, saved, 7);
        QCOMPARE(linked.value(QStringLiteral("week_number")).toInteger(), qint64(7));
        // value and toArray return copies, so changing the array does not touch the entry until it
        // is inserted again below.
        QCborArray written = linked.value(QStringLiteral("tasks")).toArray();
        // Row a is repeated without its id and appended, giving three stored rows. Two must come
        // back, which shows that a row without an id is skipped without losing the others.
        QCborMap withoutId = written.at(0).toMap();
        withoutId.remove(QStringLiteral("id"));
        written.append(withoutId);
        linked.insert(QStringLiteral("tasks"), written);

        ProjectActionItem record;
        // The rows must come from the last entry. "older" holds none, so reading the first entry
        // would give an empty list.
        record.clientJournal = {psEntry("older"), linked};
        const QList<ProgrammeTask> back = programmeTasksFromSnapshot(psProject(), record);
        QCOMPARE(back.size(), 2);
        QCOMPARE(back[0].id, QStringLiteral("a"));
        QCOMPARE(back[0].projectId, QStringLiteral("p-1"));
        QCOMPARE(back[0].workspaceId, std::optional<QString>(QStringLiteral("w-1")));
        QCOMPARE(back[1].startDate, std::optional<QDate>(QDate(2026, 3, 9)));
        // Without a record there are no rows, so a caller can pass on a search that found nothing.
        QVERIFY(programmeTasksFromSnapshot(psProject(), std::nullopt).isEmpty());
    }

    // Each date of a row is written the way the live state gave it: a plain date as local midnight
    // without zone, a local date-time with its time, a zoned one in UTC with "Z". The row read back
    // names the day the live row named (a zoned text: its UTC day, as everywhere else).
    void datesKeepTheFormTheyWereReadIn_data() {
        // "stored" is the text in the live state, "written" the text the entry must hold for it,
        // and "day" the day named by both the live row and the row read back.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QDate>("day");
        QTest::newRow("plain date") << "2026-03-04"
                                    << "2026-03-04T00:00:00.000" << QDate(2026, 3, 4);
        QTest::newRow("the planner's midnight") << "2026-03-04T00:00:00.000"
                                                << "2026-03-04T00:00:00.000" << QDate(2026, 3, 4);
        QTest::newRow("local time kept") << "2026-03-04T14:30:00"
                                         << "2026-03-04T14:30:00.000" << QDate(2026, 3, 4);
        QTest::newRow("late local time kept") << "2026-03-04T23:45:10.250"
                                              << "2026-03-04T23:45:10.250" << QDate(2026, 3, 4);
        QTest::newRow("UTC kept") << "2026-03-04T23:30:00Z"
                                  << "2026-03-04T23:30:00.000Z" << QDate(2026, 3, 4);
        // 01:00 on 5 March at two hours ahead of UTC is 23:00 UTC on 4 March, so the row's day is
        // the 4th although the stored text names the 5th.
        QTest::newRow("an offset becomes UTC") << "2026-03-05T01:00:00+02:00"
                                               << "2026-03-04T23:00:00.000Z" << QDate(2026, 3, 4);
    }
    // Runs one stored text through the whole path: live state, row, journal entry, row read back,
    // and written once more. The same text is used for the start, the baseline start and the
    // segment starts, so the form has to be kept for each of these dates.
    void datesKeepTheFormTheyWereReadIn() {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QFETCH(QDate, day);
        // The first segment uses camel case keys and the second snake case ones; both must be
        // read. The ends differ in form from the starts to show that each date keeps its own form
        // and does not borrow its neighbour's. No baseline end is given, so that key must be
        // written as null.
        const QJsonArray tasks{QJsonObject{
            {"id", "t1"},
            {"name", "Slab"},
            {"startDate", stored},
            {"endDate", "2026-03-20"},
            {"baselineStartDate", stored},
            {"segments", QJsonArray{QJsonObject{{"startDate", stored}, {"endDate", "2026-03-10"}},
                                    QJsonObject{{"start_date", stored}, {"end_date", "2026-03-20T08:00:00Z"}}}}}};
        const QList<ProgrammeTask> live = programmeStateSnapshotTasks(psProject(), psState(tasks), QDate(2026, 3, 4));
        QCOMPARE(live.size(), 1);
        QCOMPARE(live.first().startDate, std::optional<QDate>(day));
        const QCborMap entry = programmeSnapshotJournalEntry(QDateTime(QDate(2026, 3, 4), QTime(10, 0)), std::nullopt,
                                                             live, std::nullopt, std::nullopt);
        const QCborMap row = entry.value(QStringLiteral("tasks")).toArray().first().toMap();
        QCOMPARE(row.value(QStringLiteral("start_date")).toString(), written);
        QCOMPARE(row.value(QStringLiteral("baseline_start_date")).toString(), written);
        QCOMPARE(row.value(QStringLiteral("end_date")).toString(), QStringLiteral("2026-03-20T00:00:00.000"));
        // A missing key would read as undefined and fail here, so null must really have been
        // written.
        QVERIFY(row.value(QStringLiteral("baseline_end_date")).isNull());
        const QCborArray segments = row.value(QStringLiteral("segments")).toArray();
        QCOMPARE(segments.size(), 2);
        QCOMPARE(segments.at(0).toMap().value(QStringLiteral("start_date")).toString(), written);
        QCOMPARE(segments.at(1).toMap().value(QStringLiteral("start_date")).toString(), written);
        QCOMPARE(segments.at(1).toMap().value(QStringLiteral("end_date")).toString(),
                 QStringLiteral("2026-03-20T08:00:00.000Z"));

        ProjectActionItem record;
        record.clientJournal = {entry};
        const QList<ProgrammeTask> back = programmeTasksFromSnapshot(psProject(), record);
        QCOMPARE(back.size(), 1);
        QCOMPARE(back.first().startDate, std::optional<QDate>(day));
        QCOMPARE(back.first().baselineStartDate, std::optional<QDate>(day));
        QCOMPARE(back.first().segments.first().startDate, day);
        // Written again, a row read back keeps the same form.
        QCOMPARE(programmeTaskSnapshotJson(back.first())["start_date"].toString(), written);
    }

    // A date moved by code after it was read is written as local midnight of its new day, not at
    // the moment it was read from.
    void aMovedDateIsWrittenAtItsNewDay() {
        QList<ProgrammeTask> live = programmeStateSnapshotTasks(
            psProject(), psState({QJsonObject{{"id", "t1"}, {"startDate", "2026-03-04T14:30:00"}}}), QDate(2026, 3, 4));
        // startDate holds a day without a time, so the 14:30 the row was read with is kept apart
        // from it. Writing must notice that the kept moment no longer matches the day; otherwise
        // it would write 4 March again and lose the move.
        live.first().startDate = QDate(2026, 3, 9);
        QCOMPARE(programmeTaskSnapshotJson(live.first())["start_date"].toString(),
                 QStringLiteral("2026-03-09T00:00:00.000"));
    }

    // Rows already stored wrote every date as local midnight; they read as the same days as rows
    // in the form kept now, in any zone.
    void storedFormsReadAsTheSameDays_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QDate>("day");
        // The zones lie on both sides of UTC. In Tokyo 23:30 UTC on 4 March is already 08:30 on
        // the 5th, and in Los Angeles 00:30 UTC on 5 March is still 16:30 on the 4th. Both must
        // read as the day in the text, so converting to local time would fail one of them.
        for (const char *zone : {"America/Los_Angeles", "UTC", "Asia/Tokyo"}) {
            QTest::addRow("%s, plain date", zone) << QByteArray(zone) << "2026-03-04T00:00:00.000"
                                                  << "2026-03-04T00:00:00.000" << QDate(2026, 3, 4);
            QTest::addRow("%s, local time", zone) << QByteArray(zone) << "2026-03-04T00:00:00.000"
                                                  << "2026-03-04T23:30:00.000" << QDate(2026, 3, 4);
            QTest::addRow("%s, late UTC", zone) << QByteArray(zone) << "2026-03-04T00:00:00.000"
                                                << "2026-03-04T23:30:00.000Z" << QDate(2026, 3, 4);
            QTest::addRow("%s, early UTC", zone) << QByteArray(zone) << "2026-03-05T00:00:00.000"
                                                 << "2026-03-05T00:30:00.000Z" << QDate(2026, 3, 5);
        }
    }
    // Puts an older row and a kept row in one entry and requires the same day from both, for the
    // start, the end and the segment start.
    void storedFormsReadAsTheSameDays() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, older);
        QFETCH(QString, kept);
        QFETCH(QDate, day);
        // Replaces London for this test row and must come before the rows are read, since the
        // reading is what may depend on the zone.
        const testing::ScopedTimeZone inZone(zone.constData());
        // Builds a row by hand with just the keys needed, so the older form is tested without
        // going through today's writer. It also shows that a row lacking the other keys can be
        // read.
        const auto stored = [](const QString &id, const QString &date) {
            QCborMap row;
            row.insert(QStringLiteral("id"), id);
            row.insert(QStringLiteral("task_name"), id);
            row.insert(QStringLiteral("start_date"), date);
            row.insert(QStringLiteral("end_date"), date);
            QCborMap segment;
            segment.insert(QStringLiteral("start_date"), date);
            segment.insert(QStringLiteral("end_date"), date);
            row.insert(QStringLiteral("segments"), QCborArray{segment});
            return row;
        };
        QCborMap entry = psEntry("both");
        entry.insert(QStringLiteral("tasks"), QCborArray{stored("a-older", older), stored("b-kept", kept)});
        ProjectActionItem record;
        record.clientJournal = {entry};
        const QList<ProgrammeTask> back = programmeTasksFromSnapshot(psProject(), record);
        QCOMPARE(back.size(), 2);
        for (const ProgrammeTask &task : back) {
            QCOMPARE(task.startDate, std::optional<QDate>(day));
            QCOMPARE(task.endDate, std::optional<QDate>(day));
            QCOMPARE(task.segments.first().startDate, day);
        }
    }

    void latestEntryAndWeek_data() {
        // The week column holds a raw QCborValue because the kind of value is what varies: an
        // integer, a real, a text with spaces, and a text with a word and a leading zero all read
        // as 7.
        QTest::addColumn<QCborValue>("week");
        QTest::addColumn<qint64>("read");
        QTest::newRow("whole number") << QCborValue(7) << qint64(7);
        QTest::newRow("real number") << QCborValue(7.0) << qint64(7);
        QTest::newRow("text") << QCborValue(QStringLiteral(" 7 ")) << qint64(7);
        QTest::newRow("week text") << QCborValue(QStringLiteral("Week 07")) << qint64(7);
    }
    // The entry wanted is the middle one of three. It must beat "earlier" because it comes later,
    // and the entry after it must be passed over because its type is not a snapshot.
    void latestEntryAndWeek() {
        QFETCH(QCborValue, week);
        QFETCH(qint64, read);
        QCborMap later = psEntry("later", week);
        // The type is compared without regard to capitals or surrounding spaces; an exact
        // comparison would pick "earlier" and read week 3.
        later.insert(QStringLiteral("type"), QStringLiteral(" Programme_Snapshot "));
        ProjectActionItem record;
        QCborMap other;
        other.insert(QStringLiteral("type"), QStringLiteral("site-report-photo-snapshot"));
        record.clientJournal = {psEntry("earlier", 3), later, other};
        QVERIFY(hasProgrammeSnapshot(record));
        QCOMPARE(latestProgrammeSnapshotEntry(record)->value(QStringLiteral("marker")).toString(),
                 QStringLiteral("later"));
        QCOMPARE(snapshotWeekNumber(latestProgrammeSnapshotEntry(record)), std::optional<qint64>(read));
    }

    // Which update's snapshot belongs to a report.
    void sourceSearch_data() {
        QTest::addColumn<QString>("search"); // report (no fallback with a week) or draft
        QTest::addColumn<QString>("day");
        // Matched in two ways: against a "site-report:" tag on the update and against
        // site_report_id in its entry. "r-x" matches neither, which leaves the week and the day to
        // decide.
        QTest::addColumn<QString>("reportId");
        QTest::addColumn<int>("week"); // 0: none
        QTest::addColumn<QString>("found");
        // Week 12 is given as well and two other updates have it, yet the tagged one, of week 5,
        // wins: a link to the report comes before the week. The day lies before every update, so
        // the date cannot be what finds it.
        QTest::newRow("tagged with the report") << "report"
                                                << "2026-03-01"
                                                << "r-tag" << 12 << "tagged";
        QTest::newRow("naming the report") << "report"
                                           << "2026-03-01"
                                           << "r-named" << 0 << "named";
        // u3 and u4 are both of week 12, one as a number and one as the text "Week 12". Both
        // count, and the newer, u4, is taken.
        QTest::newRow("newest of the week") << "report"
                                            << "2026-03-01"
                                            << "r-x" << 12 << "week12-new";
        // u5 was visited on this very day, but a week is given and no update has it, so the answer
        // is none. The next row asks the same of the draft search and gets u5.
        QTest::newRow("no update of the week") << "report"
                                               << "2026-03-16"
                                               << "r-x" << 30 << "none";
        QTest::newRow("a draft falls back to its day") << "draft"
                                                       << "2026-03-16"
                                                       << "r-x" << 30 << "on-16th";
        // u5 was filed on 10 March and visited on the 16th; the visit day is the one that matches.
        QTest::newRow("the visit day") << "report"
                                       << "2026-03-16"
                                       << "r-x" << 0 << "on-16th";
        // No update has 20 March as its day. u6 was filed in April, after that day, and u7 is not
        // an update, so u5, filed on 10 March, is the newest left.
        QTest::newRow("newest not after the day") << "report"
                                                  << "2026-03-20"
                                                  << "r-x" << 0 << "on-16th";
        QTest::newRow("all later") << "report"
                                   << "2026-02-01"
                                   << "r-x" << 0 << "none";
        // The visit at 22:30 UTC is 23:30 in London, while the search day is passed as noon.
        // Comparing moments would put the visit after the report and reject u6, so the days have
        // to be compared.
        QTest::newRow("late on the spring clock change") << "report"
                                                         << "2026-03-29"
                                                         << "r-x" << 0 << "clock";
    }
    void sourceSearch() {
        QFETCH(QString, search);
        QFETCH(QString, day);
        QFETCH(QString, reportId);
        QFETCH(int, week);
        QFETCH(QString, found);
        // The list runs in filing order and holds one candidate for each way of matching. u5 and
        // u6 carry visit days that differ from the days they were filed.
        const QList<ProjectActionItem> records{
            psUpdate("u1", "2026-03-02T09:00:00Z", psEntry("tagged", 5), {QStringLiteral("site-report:r-tag")}),
            psUpdate("u2", "2026-03-03T09:00:00Z", psEntry("named", 5, {}, QStringLiteral("r-named"))),
            psUpdate("u3", "2026-03-04T09:00:00Z", psEntry("week12-old", 12)),
            psUpdate("u4", "2026-03-05T09:00:00Z", psEntry("week12-new", QStringLiteral("Week 12"))),
            psUpdate("u5", "2026-03-10T09:00:00Z", psEntry("on-16th", 4, QStringLiteral("2026-03-16T08:00:00.000"))),
            // Visited at 23:30 local on the day the clocks go forward: still that day.
            psUpdate("u6", "2026-04-20T09:00:00Z", psEntry("clock", 4, QStringLiteral("2026-03-29T22:30:00.000Z"))),
            [] {
                // Holds a snapshot entry but loses the programme-update tag. Filed on 18 March, it
                // would win the search for the 20th if the entry alone were enough.
                ProjectActionItem plain = psUpdate("u7", "2026-03-18T09:00:00Z", psEntry("not an update"));
                plain.tags = {QStringLiteral("mobile")};
                return plain;
            }(),
        };
        const QDateTime date(QDate::fromString(day, Qt::ISODate), QTime(12, 0));
        // A week of 0 in the table becomes nullopt, which opens the search by date in
        // programmeSnapshotSourceForMeta.
        const std::optional<qint64> weekNumber = week ? std::optional<qint64>(week) : std::nullopt;
        const std::optional<ProjectActionItem> source =
            search == QLatin1String("draft")
                ? programmeSnapshotSourceForDraftReport(records, date, reportId, weekNumber)
                : programmeSnapshotSourceForMeta(records, date, reportId, weekNumber);
        QCOMPARE(psMarker(source), found);
    }

    // The date fallback compares local days: a report raised near midnight finds the update raised
    // (or visited) on the same local day west and east of UTC, and not one of the same UTC day.
    void theDateFallbackUsesLocalDays_data() {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("updateRaised");
        QTest::addColumn<QString>("updateVisit"); // empty: none, the raising counts
        QTest::addColumn<QString>("reportRaised");
        QTest::addColumn<QString>("found");
        // Los Angeles is eight hours behind UTC in January, Tokyo nine ahead.
        QTest::newRow("west: the same evening, the next UTC day")
            << QByteArray("America/Los_Angeles") << "2026-01-15T06:30:00Z"
            << ""
            << "2026-01-14T18:00:00Z"
            << "that day";
        // The update was raised at 22:30 on 14 January local time and the report at 01:00 on the
        // 15th. They share a UTC day but not a local one, so the day must not match.
        QTest::newRow("west: the same UTC day, the next local day")
            << QByteArray("America/Los_Angeles") << "2026-01-15T06:30:00Z"
            << ""
            << "2026-01-15T09:00:00Z"
            << "earlier";
        // The raising, on 10 January, would not match. The visit is 22:30 on the 14th in local
        // time, the report's day, so a visit date takes precedence over the raising.
        QTest::newRow("west: a visit in UTC") << QByteArray("America/Los_Angeles") << "2026-01-10T12:00:00Z"
                                              << "2026-01-15T06:30:00.000Z"
                                              << "2026-01-14T18:00:00Z"
                                              << "that day";
        QTest::newRow("east: just after local midnight, the previous UTC day")
            << QByteArray("Asia/Tokyo") << "2026-01-14T15:30:00Z"
            << ""
            << "2026-01-15T03:00:00Z"
            << "that day";
        // In Tokyo the update falls at 23:30 on the 14th and the report an hour later, at 00:30 on
        // the 15th.
        QTest::newRow("east: the same UTC day, the next local day")
            << QByteArray("Asia/Tokyo") << "2026-01-14T14:30:00Z"
            << ""
            << "2026-01-14T15:30:00Z"
            << "earlier";
        // The raising has no zone and is local: 00:10 on 15 January in Tokyo. The report's 16:00
        // UTC is 01:00 on that same local day.
        QTest::newRow("east: raised in local time") << QByteArray("Asia/Tokyo") << "2026-01-15T00:10:00"
                                                    << ""
                                                    << "2026-01-14T16:00:00Z"
                                                    << "that day";
        // The update is raised more than 22 hours after the report and still matches, since the
        // day counts and not the order within it.
        QTest::newRow("UTC: late the same day") << QByteArray("UTC") << "2026-01-14T23:30:00Z"
                                                << ""
                                                << "2026-01-14T01:00:00Z"
                                                << "that day";
    }
    void theDateFallbackUsesLocalDays() {
        QFETCH(QByteArray, zone);
        QFETCH(QString, updateRaised);
        QFETCH(QString, updateVisit);
        QFETCH(QString, reportRaised);
        QFETCH(QString, found);
        // Set before any text is parsed, so that a time without a zone is taken in the zone under
        // test.
        const testing::ScopedTimeZone inZone(zone.constData());
        // "that day" was filed weeks later, so only its day can find it; "earlier" is what the
        // search falls back to when the day does not match.
        ProjectActionItem thatDay = psUpdate("u-day", "2026-02-01T09:00:00Z", psEntry("that day", {}, updateVisit));
        // Moves the raising alone; createdAt stays at 1 February, after every report here. That
        // keeps this update out of the fallback to the newest one filed by the report's day.
        thatDay.raisedAt = *Instant::parse(updateRaised);
        ProjectActionItem earlier = psUpdate("u-earlier", "2026-01-01T09:00:00Z", psEntry("earlier"));
        earlier.raisedAt = *Instant::parse(QStringLiteral("2025-12-01T12:00:00Z"));
        // The title names no week and the id matches no update, so the search has to go by date.
        // With "Week 12" in the title, as in the next test, the week would decide instead.
        ProjectActionItem report;
        report.id = QStringLiteral("mobile-site-report-9");
        report.title = QStringLiteral("Site visit");
        report.raisedAt = *Instant::parse(reportRaised);
        QCOMPARE(psMarker(programmeSnapshotSourceForReport(report, {thatDay, earlier})), found);
    }

    // A report that holds its own snapshot is its own source; the linked copy writes in what is given.
    void reportSourceAndLinkedCopy() {
        ProjectActionItem report;
        report.id = QStringLiteral("mobile-site-report-1");
        report.title = QStringLiteral("Week 12 - Site visit");
        report.clientJournal = {psEntry("own")};
        // The list of updates is empty, so the result can come from nowhere but the report, which
        // needs no programme-update tag for this.
        QCOMPARE(psMarker(programmeSnapshotSourceForReport(report, {})), QStringLiteral("own"));
        // Without its own entry the report has to be matched against the updates.
        report.clientJournal.clear();
        const QList<ProjectActionItem> records{psUpdate("u", "2026-03-04T09:00:00Z", psEntry("week", 12))};
        // The report's raising is left unset, so the link is the 12 in its title, matched with the
        // week in the update's entry.
        QCOMPARE(psMarker(programmeSnapshotSourceForReport(report, records)), QStringLiteral("week"));

        const QDateTime visit(QDate(2026, 3, 4), QTime(9, 15));
        const std::optional<QCborMap> copy =
            linkedProgrammeSnapshotEntry(records.first(), QStringLiteral("r-2"), visit, qint64(13));
        QCOMPARE(copy->value(QStringLiteral("site_report_id")).toString(), QStringLiteral("r-2"));
        // The update's entry says 12; the week passed in replaces it in the copy.
        QCOMPARE(copy->value(QStringLiteral("week_number")).toInteger(), qint64(13));
        QCOMPARE(copy->value(QStringLiteral("visit_date")).toString(), QStringLiteral("2026-03-04T09:15:00.000"));
        // With an empty report id and no visit or week, the copy keeps the stored week 12 and
        // gains no site_report_id. An empty id must not be written as if it were a link.
        const std::optional<QCborMap> unchanged = linkedProgrammeSnapshotEntry(records.first(), QString());
        QCOMPARE(unchanged->value(QStringLiteral("week_number")).toInteger(), qint64(12));
        QVERIFY(!unchanged->contains(QStringLiteral("site_report_id")));
        // No update gives no copy, so the result of an empty search can be passed straight in.
        QVERIFY(!linkedProgrammeSnapshotEntry(std::optional<ProjectActionItem>()));
    }
};

// Lets QCborValue serve as a column type in the table of latestEntryAndWeek.
Q_DECLARE_METATYPE(QCborValue)
PELLORIN_TEST_MAIN(TestProgrammeSnapshots)
#include "test_programme_snapshots.moc"
