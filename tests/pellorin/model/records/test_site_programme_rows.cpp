// The site app's programme rows read from the planner's state document: the tolerant readers, the
// section keys, the moved bar, the collapse rule, and the whole-number rule the records reader shares.

#include "async/wait_for.h"
#include "core/errors/app_error.h"
#include "core/values/row_reader.h"
#include "model/records/domain/project_action_item.h"
#include "model/records/data/site_programme_tasks.h"

#include <QCborArray>
#include <QCborMap>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "test_registry.h"

using namespace pellorin;
using namespace pellorin::site;

namespace {

// `tasks` goes in last, so it replaces a `tasks` key that `extra` may carry, while the other keys
// of `extra` stay beside it in the document.
QString spDocument(const QJsonArray &tasks, const QJsonObject &extra = {}) {
    QJsonObject document = extra;
    document.insert(QStringLiteral("tasks"), tasks);
    return QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact));
}

// The one row read from a document holding `row` alone.
MobileProgrammeTask spOnly(const QJsonObject &row) {
    // The day is fixed so that no result depends on the clock. If the reader drops the row,
    // value(0) hands back a default-constructed task instead of asserting, so a test then compares
    // against the defaults of MobileProgrammeTask.
    const QList<MobileProgrammeTask> rows = mobileProgrammeTasksFromState(spDocument({row}), QDate(2026, 3, 4));
    return rows.value(0);
}

// QJsonDocument takes an array or an object at the top level, so a bare value such as 55.5 is
// wrapped as [55.5] and taken out again. Malformed text gives an empty array, and with it an
// undefined value.
QJsonValue spJson(const char *text) { return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().first(); }

} // namespace

// Qt Test runs each private slot as a test, and a slot named like another with _data added feeds
// that one its rows. Renaming one half of such a pair without the other breaks the link, and the
// QFETCH calls then find no data.
class TestSiteProgrammeRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // `json` holds JSON source, so a text case carries its own quotes inside the C++ string. Where
    // `none` is true, `value` is 0, because that is what the plain reader falls back to.
    void wholeNumbers_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("value");
        QTest::addColumn<bool>("none");
        QTest::newRow("half up away from zero") << "55.5" << qint64(56) << false;
        QTest::newRow("half down away from zero") << "-55.5" << qint64(-56) << false;
        QTest::newRow("text with spaces") << "\" 42 \"" << qint64(42) << false;
        QTest::newRow("a plus sign") << "\"+7\"" << qint64(7) << false;
        // The 0x prefix switches to base 16: 1 * 16 + 10 = 26.
        QTest::newRow("hexadecimal") << "\"0x1A\"" << qint64(26) << false;
        // A leading zero must not switch to octal, where 055 would be 5 * 8 + 5 = 45.
        QTest::newRow("a leading zero is decimal") << "\"055\"" << qint64(55) << false;
        // Rounding applies to JSON numbers and not to text: the number 55.5 gives 56, yet the text
        // "5.5" is unreadable as a whole number.
        QTest::newRow("a fraction as text") << "\"5.5\"" << qint64(0) << true;
        QTest::newRow("two signs") << "\"+-5\"" << qint64(0) << true;
        QTest::newRow("null") << "null" << qint64(0) << true;
        // A boolean is not taken as 1 or 0, so a stray true cannot turn into a count.
        QTest::newRow("a boolean") << "true" << qint64(0) << true;
    }
    void wholeNumbers() {
        QFETCH(QString, json);
        QFETCH(qint64, value);
        QFETCH(bool, none);
        const QJsonValue read = spJson(json.toUtf8().constData());
        QCOMPARE(rows::tolerantInt(read), value);
        // A result of 0 alone does not tell a stored zero from an unreadable value, so the
        // optional reader is checked as well: it must be empty exactly where the row says so.
        QCOMPARE(rows::tolerantIntOrNull(read).has_value(), !none);
        // The records reader reads its whole numbers by the same rule.
        QCborMap row;
        row.insert(QStringLiteral("id"), QStringLiteral("r-1"));
        row.insert(QStringLiteral("project_id"), QStringLiteral("p-1"));
        // The record is built from a CBOR map, so the JSON value is converted first. Its field has
        // no empty state in this check: null, true and "5.5" must all arrive as 0.
        row.insert(QStringLiteral("delay_days_claimed"), QCborValue::fromJsonValue(read));
        QCOMPARE(ProjectActionItem::fromJson(row).delayDaysClaimed, value);
    }

    // Each row gives one programme row as JSON, the field to look at and the text that field
    // should show. `field` has to be one of the names rowFields() branches on.
    void rowFields_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        // Progress is held to 0..100: 140 comes out as 100, and -5 in the next row as 0.
        QTest::newRow("actual above 100") << R"({"actual":140})"
                                          << "actual"
                                          << "100";
        QTest::newRow("actual below 0") << R"({"actual":-5})"
                                        << "actual"
                                        << "0";
        QTest::newRow("actual half") << R"({"actual":62.5})"
                                     << "actual"
                                     << "63";
        QTest::newRow("actual as text") << R"({"actual":"62"})"
                                        << "actual"
                                        << "62";
        // The whole-number rule applies before the range: "62.5" as text is unreadable and gives
        // 0, whereas the number 62.5 above gives 63.
        QTest::newRow("actual as fraction text") << R"({"actual":"62.5"})"
                                                 << "actual"
                                                 << "0";
        QTest::newRow("override rounded") << R"({"plannedOverride":40.4})"
                                          << "override"
                                          << "40";
        // Unlike `actual`, the override has an empty state, so unreadable text leaves it unset and
        // does not become an override of 0.
        QTest::newRow("override unreadable") << R"({"plannedOverride":"x"})"
                                             << "override"
                                             << "none";
        // A `name` that is present but empty still stops the search, so `task_name` is not
        // consulted and the placeholder is shown. The null in the next row counts as absent and
        // lets "Roof" through.
        QTest::newRow("an empty name wins") << R"({"name":"","task_name":"Roof"})"
                                            << "name"
                                            << "Unnamed programme row";
        QTest::newRow("a null name gives way") << R"({"name":null,"task_name":"Roof"})"
                                               << "name"
                                               << "Roof";
        QTest::newRow("no type") << R"({})"
                                 << "type"
                                 << "task";
        // The leading space survives, so a type stored with stray spaces will not equal the bare
        // word in a later comparison.
        QTest::newRow("type lower-cased, not trimmed") << R"({"type":" MileStone"})"
                                                       << "type"
                                                       << " milestone";
        QTest::newRow("numeric predecessor, default type") << R"({"dependencies":[{"predecessor_id":7}]})"
                                                           << "links"
                                                           << "7";
        // The first link is lost although it has a usable `predecessor_id`, because the empty
        // `predecessorId` takes precedence. The text "x" is skipped as it is no object, which
        // leaves 4.
        QTest::newRow("an empty predecessorId drops the link")
            << R"({"dependencies":[{"predecessorId":"","predecessor_id":"9"},{"predecessorId":"4"},"x"]})"
            << "links"
            << "4";
        // One segment may mix the two key spellings. The second segment has a start and no end, so
        // it is left out and not treated as a one-day segment.
        QTest::newRow("segment with both spellings")
            << R"({"segments":[{"start_date":"2026-03-02","endDate":"2026-03-03"},{"startDate":"2026-03-09"}]})"
            << "segments"
            << "2026-03-02..2026-03-03";
        // 23:30 at two hours behind UTC is 01:30 UTC on the next day, so the day becomes 5 March
        // even though the text says the 4th.
        QTest::newRow("zoned date is its UTC day") << R"({"startDate":"2026-03-04T23:30:00-02:00"})"
                                                   << "start"
                                                   << "2026-03-05";
    }
    void rowFields() {
        QFETCH(QString, row);
        QFETCH(QString, field);
        QFETCH(QString, shown);
        const MobileProgrammeTask task = spOnly(QJsonDocument::fromJson(row.toUtf8()).object());
        // A field name that matches no branch leaves this empty. No data row expects empty text,
        // so a misspelt name fails the comparison and does not pass unnoticed.
        QString value;
        if (field == QLatin1String("actual")) {
            value = QString::number(task.actual);
        } else if (field == QLatin1String("override")) {
            value = task.plannedOverride ? QString::number(*task.plannedOverride) : QStringLiteral("none");
        } else if (field == QLatin1String("name")) {
            value = task.name;
        } else if (field == QLatin1String("type")) {
            value = task.type;
        } else if (field == QLatin1String("links")) {
            value = task.predecessorIds.join(u',');
        } else if (field == QLatin1String("segments")) {
            // Segments are written as start..end joined by commas, so one comparison covers their
            // number, their order and both dates.
            QStringList parts;
            for (const ProgrammeTaskSegment &segment : task.segments) {
                parts << segment.startDate.toString(Qt::ISODate) + QStringLiteral("..") +
                             segment.endDate.toString(Qt::ISODate);
            }
            value = parts.join(u',');
        } else if (field == QLatin1String("start")) {
            value = task.startDate ? task.startDate->toString(Qt::ISODate) : QStringLiteral("none");
        }
        QCOMPARE(value, shown);
    }

    // Section rows name their tasks by the stored id exactly and count towards the source index;
    // entries that are not objects do not.
    void sectionsAndOrder() {
        // The section is typed "Section" with a capital to show that case is ignored. It takes
        // index 0, the bare text takes none, and the tasks 10, 11 and 12 take 1, 2 and 3.
        const QJsonArray tasks{QJsonObject{{"id", "s1"}, {"type", "Section"}, {"name", "Ground floor"}},
                               QStringLiteral("not a row"),
                               QJsonObject{{"id", 10}, {"sectionId", "s1"}, {"name", "Slab"}},
                               QJsonObject{{"id", 11}, {"sectionId", " s1 "}, {"name", "Walls"}},
                               QJsonObject{{"id", 12}, {"name", "Roof"}, {"critical", true}}};
        const QList<MobileProgrammeTask> rows = mobileProgrammeTasksFromState(spDocument(tasks), QDate(2026, 3, 4));
        // A failed QCOMPARE leaves the test function, so checking the size first keeps the
        // indexing below within the list. Three rows also means the section itself is not returned
        // as a task.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].id, QStringLiteral("10"));
        QCOMPARE(rows[0].sectionName, std::optional<QString>(QStringLiteral("Ground floor")));
        QCOMPARE(rows[0].sectionKey(), QStringLiteral("section:s1"));
        QCOMPARE(rows[0].sourceIndex, 1);
        // The name lookup uses " s1 " as stored and finds no section, while the key trims it. The
        // row is therefore grouped with Slab under section:s1 but carries no section name of its
        // own.
        QCOMPARE(rows[1].sectionName, std::nullopt);
        QCOMPARE(rows[1].sectionKey(), QStringLiteral("section:s1"));
        // A task without a section falls into one shared group under this fixed key.
        QCOMPARE(rows[2].sectionKey(), QStringLiteral("programme-works"));
        QCOMPARE(rows[2].sourceIndex, 3);
        QVERIFY(rows[2].critical && !rows[0].critical);
    }

    void unusableDocumentsGiveNoRows_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("blank") << "  ";
        QTest::newRow("not JSON") << "{tasks";
        QTest::newRow("not an object") << "[1,2]";
        QTest::newRow("tasks not a list") << R"({"tasks":{"a":1}})";
        // One bad value empties the whole result: the row with id 1 is readable, yet it is not
        // returned because the next row has text where a boolean belongs.
        QTest::newRow("critical as text") << R"({"tasks":[{"id":1},{"id":2,"critical":"yes"}]})";
    }
    void unusableDocumentsGiveNoRows() {
        QFETCH(QString, text);
        QVERIFY(mobileProgrammeTasksFromState(text, QDate(2026, 3, 4)).isEmpty());
        // A document that is absent altogether behaves like an unreadable one. This check does not
        // use `text`, so it repeats for each data row.
        QVERIFY(mobileProgrammeTasksFromState(std::nullopt, QDate(2026, 3, 4)).isEmpty());
    }

    // The loader hands the storage's failure on, so the screen can show its load error.
    void aFailingReadReachesTheCaller() {
        const ProgrammeStateReader failing = [](QString) -> QCoro::Task<std::optional<QString>> {
            throw AppError(QStringLiteral("offline and no copy"));
            // Never reached, but needed: the keyword makes the lambda a coroutine. Without it the
            // exception would leave the call itself and not travel inside the task to whoever
            // awaits it.
            co_return std::nullopt;
        };
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 async::waitForTask(loadMobileProgrammeTasks(failing, QStringLiteral("p-1"), {})));
        // The same loader with a read that succeeds, so the exception above is known to come from
        // the reader and not from the loader's own handling.
        const ProgrammeStateReader stored = [](QString) -> QCoro::Task<std::optional<QString>> {
            co_return spDocument({QJsonObject{{"id", 1}, {"name", "Slab"}}});
        };
        QCOMPARE(async::waitForTask(loadMobileProgrammeTasks(stored, QStringLiteral("p-1"), QDate(2026, 3, 4))).size(),
                 1);
    }

    // The programme PDF's rows: the source's snapshot when it has rows, else the live programme unless
    // the caller wants the visit's own programme only.
    void programmePdfRows() {
        Project project;
        project.id = QStringLiteral("p-1");
        // Counts how often the live programme is read, which shows whether a source was consulted
        // and not just which rows came back. The reader holds it by reference, so it has to
        // outlive the tasks.
        int reads = 0;
        const ProgrammeStateReader live = [&reads](QString) -> QCoro::Task<std::optional<QString>> {
            ++reads;
            co_return spDocument({QJsonObject{{"id", "live"}, {"name", "Live row"}}});
        };
        QCborMap row;
        row.insert(QStringLiteral("id"), QStringLiteral("saved"));
        row.insert(QStringLiteral("task_name"), QStringLiteral("Saved row"));
        // A snapshot is a journal entry recognised by its `type`, with its rows under `tasks`. The
        // row inside uses `task_name`, and its id differs from the live one so that the ids alone
        // reveal the source.
        QCborMap entry;
        entry.insert(QStringLiteral("type"), QStringLiteral("programme_snapshot"));
        entry.insert(QStringLiteral("tasks"), QCborArray{row});
        ProjectActionItem visit;
        visit.clientJournal = {entry};
        const auto ids = [](const QList<ProgrammeTask> &tasks) {
            QStringList out;
            for (const ProgrammeTask &task : tasks) {
                out << task.id;
            }
            return out;
        };
        const QDate day(2026, 3, 4);
        QCOMPARE(ids(async::waitForTask(loadMobileProgrammePdfTasks(live, project, day, visit))), QStringList{"saved"});
        // With a snapshot that has rows, the live reader must not be called at all.
        QCOMPARE(reads, 0);
        QCOMPARE(ids(async::waitForTask(loadMobileProgrammePdfTasks(live, project, day, std::nullopt))),
                 QStringList{"live"});
        // The last argument turns the live fallback off. The count stays at 1 from the call
        // before, so the empty list comes from skipping the read and not from reading and
        // discarding.
        QVERIFY(async::waitForTask(loadMobileProgrammePdfTasks(live, project, day, std::nullopt, false)).isEmpty());
        QCOMPARE(reads, 1);
    }

    // A split bar moved three days: its segments move with it and its planned progress is worked
    // out again for the day given (Mon 2 March to Fri 6 March 2026 and Mon 9 to Tue 10, five-day week).
    void aMovedSplitBar() {
        // The outer dates span both segments, with the weekend of 7 and 8 March as the gap between
        // them.
        const QJsonObject row{
            {"id", 1},
            {"startDate", "2026-03-02"},
            {"endDate", "2026-03-10"},
            {"actual", 30},
            {"segments",
             QJsonArray{QJsonObject{{"startDate", "2026-03-02"}, {"endDate", "2026-03-06"}},
                        QJsonObject{{"startDate", "2026-03-09"}, {"endDate", "2026-03-10"}, {"label", "Second fix"}}}}};
        const QDate today(2026, 3, 6);
        const MobileProgrammeTask task = mobileProgrammeTasksFromState(spDocument({row}), today).value(0);
        QCOMPARE(task.plannedProgress, 71); // 5 of its 7 working days are on or before Friday
        // The start goes from 2 to 5 March and the end from 10 to 13, so both ends move three
        // calendar days and the bar keeps its length.
        const MobileProgrammeTask moved = task.copyWith(QDate(2026, 3, 5), QDate(2026, 3, 13), today);
        QCOMPARE(moved.segments.size(), 2);
        QCOMPARE(moved.segments[0].startDate, QDate(2026, 3, 5));
        // Segments shift by calendar days, not working days: Friday 6 plus three is Monday 9. The
        // first segment now runs across a weekend and holds three working days instead of five.
        QCOMPARE(moved.segments[0].endDate, QDate(2026, 3, 9));
        QCOMPARE(moved.segments[1].startDate, QDate(2026, 3, 12));
        QCOMPARE(moved.segments[1].label, std::optional<QString>(QStringLiteral("Second fix")));
        // 2 / 5 = 40%: Thu 5, Fri 6 and Mon 9 in the first segment, Thu 12 and Fri 13 in the
        // second. Counting the whole span from 5 to 13 March would give 2 of 7, about 29%, so this
        // value also proves that the gap between segments is left out.
        QCOMPARE(moved.plannedProgress, 40); // Thu 5 and Fri 6 of its 5 working days now
        // Reported progress is carried over as it stands; moving the bar recalculates the planned
        // figure alone.
        QCOMPARE(moved.actual, 30);
        QCOMPARE(task.segments[0].startDate, QDate(2026, 3, 2)); // the old row is unchanged
    }

    // A group starts closed when its rows are all at 0 or all at 100, and an empty group counts as
    // closed too. A mix such as 100 and 0 is work under way for the group, even though neither row
    // is itself part done.
    void collapseRule_data() {
        QTest::addColumn<QList<int>>("actuals");
        QTest::addColumn<bool>("collapsed");
        QTest::newRow("empty group") << QList<int>() << true;
        QTest::newRow("not started") << QList<int>{0, 0} << true;
        QTest::newRow("in progress") << QList<int>{0, 40} << false;
        QTest::newRow("one finished, one not started") << QList<int>{100, 0} << false;
        QTest::newRow("all finished") << QList<int>{100, 100} << true;
    }
    void collapseRule() {
        QFETCH(QList<int>, actuals);
        QFETCH(bool, collapsed);
        QList<MobileProgrammeTask> rows;
        for (int actual : actuals) {
            // Only `actual` is set; the other fields keep their defaults, so the expected results
            // rest on progress alone.
            MobileProgrammeTask row;
            row.actual = actual;
            rows.append(row);
        }
        QCOMPARE(mobileProgrammeSectionStartsCollapsed(rows), collapsed);
    }
};

// The Q_OBJECT class is defined in a .cpp, so the generated moc code has to be included after it.
// Without that include the class's meta-object would be undefined at link time.
PELLORIN_TEST_MAIN(TestSiteProgrammeRows)
#include "test_site_programme_rows.moc"
