// Every reader of the saved programme state document outside the planner, given the same loosely
// written documents: what each makes of missing keys, numbers as text, values of the wrong kind and
// the keys older copies use. The readers disagree on some of these cases and each keeps its own
// reading; the expected texts were worked by hand from each reader's rules and hold them to it.

#include "features/action_log/domain/programme_notice_actions.h"
#include "features/dashboard/domain/programme_state_tasks.h"
#include "features/labour/domain/labour_programme_calendar.h"
#include "features/master_programme/domain/master_programme_links.h"
#include "features/reports/data/report_programme_rows.h"
#include "features/reports/domain/site_visit_selection.h"
#include "model/records/domain/programme_actuals.h"
#include "model/records/domain/programme_snapshots.h"
#include "features/site/domain/site_procurement.h"
#include "model/programme/domain/site_programme_rows.h"
#include "model/commercial/domain/cvr_sources.h"
#include "model/commercial/domain/procurement_schedule.h"
#include "model/preconstruction/domain/retained_record.h"

#include "core/values/tolerant_json.h"
#include "scoped_time_zone.h"
#include "test_registry.h"

#include <QCborArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <exception>
#include <functional>

using namespace pellorin;

namespace {
namespace programmestatereaderstest {

// One loosely written document: a row for each tolerant case (see the expected texts).
const QString looseDocument = QStringLiteral(R"({
 "workingWeekDays": "6", "workBankHolidays": true,
 "extraWorkingDates": ["2026-03-08", 5],
 "nonWorkingPeriods": [{"startDate": "2026-03-10", "endDate": "2026-03-10", "reason": " Shutdown "}, 3],
 "programmeMovements": [{"id": "m-1", "taskId": 2}, "junk"],
 "unknownKey": {"kept": [1, 2.5, "x"]},
 "tasks": [
  {"id": 1, "name": " Groundworks ", "type": "Section", "startDate": "2026-03-02T00:00:00.000",
   "endDate": "2026-03-20T00:00:00.000", "color": 4281908728},
  {"id": "2", "name": "  Walls   east ", "type": "task", "trade": " Brickwork ", "startDate": "2026-03-02",
   "endDate": "2026-03-13T00:00:00.000", "baselineStartDate": "2026-03-03", "actual": " 40 ", "sectionId": 1,
   "critical": true, "order": "3", "color": "0xFF0000", "pattern": "hatched", "plannedOverride": "30", "notes": 5,
   "segments": [{"startDate": "2026-03-02", "endDate": "2026-03-04", "label": " A "}, 7,
                {"start_date": "2026-03-09", "end_date": "2026-03-13"}],
   "dependencies": [{"predecessorId": 1, "type": " start_start ", "lagDays": "2"},
                    {"predecessor_id": "1", "lag_days": 3}, {"predecessorId": null, "predecessor_id": "9"}, "junk"]},
  {"id": 3.6, "task_name": "Roof", "type": "MILESTONE", "trade": 5, "startDate": "2026-03-02T23:30:00-05:00",
   "endDate": 20260303, "actual": 40.6, "critical": null, "plannedOverride": 30.5},
  "not a row",
  {"id": "abc", "name": {"name": "Nested"}, "type": " Summary ", "trade": "Unallocated", "startDate": "2026-03-16",
   "endDate": "2026-03-18", "actual": "abc", "sectionId": "1"},
  {"name": "No id", "trade": "Electrical", "start_date": "2026-03-05", "end_date": "2026-03-06", "startDate": null,
   "endDate": "2026-03-06", "actual": 150, "type": null, "task_type": "section"},
  {"id": "0x1F", "name": "", "taskName": "Fit out", "trade": "electrical ", "startDate": "2026-03-03T00:30:00+02:00",
   "endDate": " 2026-03-04 ", "actual": -5, "critical": false, "segments": "none", "order": 2.5, "color": "teal"},
  {"id": 8, "name": "Split", "trade": "Brickwork", "startDate": "2026-03-16", "endDate": "2026-03-20", "actual": 100,
   "segments": [{"startDate": "2026-03-16", "endDate": "2026-03-17"},
                {"startDate": "bad", "start_date": "2026-03-19", "endDate": "2026-03-20"}]}
 ]})");

// A section whose "critical" is text: the readers that check the flag of every row refuse it.
const QString sectionFlagDocument = QStringLiteral(R"({"tasks": [
  {"id": 1, "type": "section", "name": "S", "critical": "yes", "startDate": "2026-03-02", "endDate": "2026-03-03"},
  {"id": 2, "name": "T", "trade": "Roofing", "startDate": "2026-03-02", "endDate": "2026-03-03"}]})");
// A task whose "critical" is a number.
const QString taskFlagDocument = QStringLiteral(R"({"tasks": [
  {"id": 2, "name": "T", "trade": "Roofing", "startDate": "2026-03-02", "endDate": "2026-03-03", "critical": 1}]})");

// The position in this list is part of the test tags: documentShapes builds "shape 0" to "shape 6"
// from it, and expectedFor is keyed by those tags. A new shape therefore goes at the end, since
// inserting one earlier would pair the later documents with the wrong expected texts. Entry 0 is
// an engaged optional holding a default-constructed string, which differs from the "shape -1"
// case, where no text is passed at all.
const QStringList shapeDocuments = {QString(),
                                    QStringLiteral("  "),
                                    QStringLiteral("not json"),
                                    QStringLiteral("[1]"),
                                    QStringLiteral(R"({"tasks": {}})"),
                                    QStringLiteral(R"({"tasks": []})"),
                                    QStringLiteral("{}")};

// The ids set here surface in the expected texts as "p-1" and "<w-1>". The captured and meeting
// helpers pass "p-1" as a literal instead of taking this project, so a change of id has to be made
// there and in the expected texts together.
Project readersProject() {
    Project project;
    project.id = QStringLiteral("p-1");
    project.workspaceId = QStringLiteral("w-1");
    project.projectName = QStringLiteral("Dock Road");
    return project;
}

// An absent date prints as "-", while an optional holding an invalid QDate would print as an empty
// string, because QDate::toString gives no text for an invalid date. The two cases stay
// distinguishable in the output. Plain QDate arguments convert to the optional, so the same helper
// serves every caller.
QString day(const std::optional<QDate> &date) { return date ? date->toString(Qt::ISODate) : QStringLiteral("-"); }
// The angle brackets separate an empty text, "<>", from an absent one, "-", and make outer spaces
// visible, as in "< A >". Several readers differ only in this respect: for the first section the
// dashboard gives "<>" as the summary section where the reports reader gives "<Groundworks>".
QString opt(const std::optional<QString> &text) { return text ? QLatin1Char('<') + *text + QLatin1Char('>') : "-"; }
// Numbers need no brackets, since a present number can't be mistaken for the lone "-" of an absent
// one. A negative value still shows its digits.
QString opt(const std::optional<int> &number) { return number ? QString::number(*number) : QStringLiteral("-"); }

// Flattens one task to a line of 23 columns parted by "|", so that a whole reading can be compared
// as a single text and a difference in one column shows up at once. The values aren't escaped: a
// "|" inside a name would look like an extra column, so test documents should avoid that
// character.
QString describeTask(const ProgrammeTask &task) {
    QStringList segments;
    for (const ProgrammeTaskSegment &segment : task.segments) {
        // A segment reads start~end followed directly by its label, so "2026-03-02~2026-03-04< A
        // >" has an untrimmed label and "2026-03-09~2026-03-13-" has none. The final "-" there is
        // the absent label and not part of the date.
        segments << day(segment.startDate) + QLatin1Char('~') + day(segment.endDate) + opt(segment.label);
    }
    QStringList links;
    for (const ProgrammeTaskDependency &link : task.dependencies) {
        // The five parts are predecessor, type, lag in days, predecessor segment and successor
        // segment. "1/ start_start /2/-/-" thus shows a lag of 2 read from the text "2", a type
        // whose spaces were kept, and no segment index on either side.
        links << link.predecessorId + QLatin1Char('/') + link.type + QLatin1Char('/') + QString::number(link.lagDays) +
                     QLatin1Char('/') + opt(link.predecessorSegmentIndex) + QLatin1Char('/') +
                     opt(link.successorSegmentIndex);
    }
    // The order of this list is the column order of the expected texts, so adding, removing or
    // moving a field means rewriting each expected task line. The calendar is reduced to "cal" or
    // "nocal": the task lines prove only that one was attached. Its contents are checked through
    // the site rows, which print the calendar in full.
    return QStringList{task.id,
                       task.projectId,
                       opt(task.workspaceId),
                       task.taskName,
                       task.taskType,
                       opt(task.plannedProgressPercentage),
                       task.workingCalendar ? QStringLiteral("cal") : QStringLiteral("nocal"),
                       opt(task.summarySection),
                       opt(task.sectionOrder),
                       opt(task.trade),
                       opt(task.barColor),
                       opt(task.barPattern),
                       day(task.startDate),
                       day(task.endDate),
                       day(task.baselineStartDate),
                       day(task.baselineEndDate),
                       QLatin1Char('[') + segments.join(QLatin1Char(',')) + QLatin1Char(']'),
                       QLatin1Char('[') + task.predecessorIds.join(QLatin1Char(',')) + QLatin1Char(']'),
                       QLatin1Char('[') + links.join(QLatin1Char(',')) + QLatin1Char(']'),
                       task.isCritical ? QStringLiteral("critical") : QStringLiteral("-"),
                       QString::number(task.progressPercentage),
                       task.status,
                       opt(task.notes)}
        .join(QLatin1Char('|'));
}

// Rows keep the order the reader returned them in, so sorting is under test too. The site snapshot
// rows, for example, come out as 1, 3.6, abc, 8, 2, 0x1F: the rows without a section order stand
// before the two with order 3. An empty list gives an empty text, which matches what expectedFor
// returns for a tag it doesn't list.
QString describeTasks(const QList<ProgrammeTask> &tasks) {
    QStringList lines;
    for (const ProgrammeTask &task : tasks) {
        lines << describeTask(task);
    }
    return lines.join(QLatin1Char('\n'));
}

// Gives texts such as "6 days bank [2026-03-08] [2026-03-10~2026-03-10<Shutdown>]", where " bank"
// appears only when bank holidays are worked. A document that sets none of the calendar keys is
// expected as "5 days [] []", which pins the defaults as well.
QString describeCalendar(const ProgrammeWorkingCalendar &calendar) {
    QStringList extras;
    for (const QDate &date : calendar.extraWorkingDates) {
        extras << day(date);
    }
    // Sorting frees the text from the order in which the calendar happens to hold its extra dates.
    // ISO dates sort by time when sorted as text, so the result is also chronological. The
    // non-working periods below are left unsorted, so their order is compared as the reader gave
    // it.
    extras.sort();
    QStringList periods;
    for (const ProgrammeNonWorkingPeriod &period : calendar.nonWorkingPeriods) {
        periods << day(period.startDate) + QLatin1Char('~') + day(period.endDate) + opt(period.reason);
    }
    // The week length is filled in first, and the three texts then go in through one call. That
    // call replaces %2, %3 and %4 in a single pass, so a reason containing something like "%3"
    // would be printed as it stands. With chained single calls it could be taken for a place
    // marker.
    return QStringLiteral("%1 days%2 [%3] [%4]")
        .arg(calendar.workingWeekDays)
        .arg(calendar.workBankHolidays ? QStringLiteral(" bank") : QString(), extras.join(QLatin1Char(',')),
             periods.join(QLatin1Char(',')));
}

// The counterpart of describeTask for the site rows, whose fields differ: they carry the row's
// position in the source and their own copy of the calendar. Id, name, type and trade are plain
// texts here, so an empty one leaves nothing between two bars, as for the Roof row's trade or the
// id of the "No id" row.
QString describeMobileTasks(const QList<site::MobileProgrammeTask> &rows) {
    QStringList lines;
    for (const site::MobileProgrammeTask &row : rows) {
        QStringList segments;
        for (const ProgrammeTaskSegment &segment : row.segments) {
            segments << day(segment.startDate) + QLatin1Char('~') + day(segment.endDate) + opt(segment.label);
        }
        // The column order must match the expected site rows. The source index deserves care: in
        // the loose document the section takes 0 without being listed, Walls has 1 and Roof 2, and
        // the row "abc" has 3 although it is fifth in the array, because the text "not a row"
        // ahead of it takes no number.
        lines << QStringList{row.id,
                             row.name,
                             row.type,
                             QString::number(row.actual),
                             QString::number(row.plannedProgress),
                             day(row.startDate),
                             day(row.endDate),
                             row.trade,
                             QLatin1Char('[') + segments.join(QLatin1Char(',')) + QLatin1Char(']'),
                             opt(row.plannedOverride),
                             opt(row.sectionId),
                             opt(row.sectionName),
                             QString::number(row.sourceIndex),
                             QLatin1Char('[') + row.predecessorIds.join(QLatin1Char(',')) + QLatin1Char(']'),
                             row.critical ? QStringLiteral("critical") : QStringLiteral("-"),
                             describeCalendar(row.calendar)}
                     .join(QLatin1Char('|'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Walks the separate key list and looks each date up, so the text shows the order the reader
// recorded. For the loose document that is brickwork, 5, electrical, the order in which those
// trades first appear among the rows, whereas sorting would have put 5 first.
QString describeStarts(const ProcurementTradeStarts &starts) {
    QStringList parts;
    for (const QString &key : starts.keys) {
        parts << key + QLatin1Char('=') + day(starts.values.value(key));
    }
    return parts.join(QLatin1Char(','));
}

// QMap iterates in key order, so the text is stable without sorting. Four fixed decimals keep the
// comparison free of the last digits of floating point arithmetic while still telling a weighted
// mean from a rounded one: 57.6471 and 40.6000 would both lose their meaning as whole numbers.
QString describeProgress(const QMap<QString, double> &progress) {
    QStringList parts;
    for (auto it = progress.cbegin(); it != progress.cend(); ++it) {
        parts << it.key() + QLatin1Char('=') + QString::number(it.value(), 'f', 4);
    }
    return parts.join(QLatin1Char(','));
}

// Prints the span of the calendar and then each week with its working weekdays run together, which
// stays readable because a weekday is one digit from 1 for Monday to 7 for Sunday. A week with no
// working day would still be listed, with nothing after its colon.
QString describeLabour(const labour::LabourProgrammeCalendar &calendar) {
    QStringList weeks;
    for (const QDate &week : calendar.weeks()) {
        QStringList days;
        for (const int weekday : calendar.workingDaysForWeek(week)) {
            days << QString::number(weekday);
        }
        weeks << day(week) + QLatin1Char(':') + days.join(QString());
    }
    // With neither start nor end and no weeks this yields "-~- ", including the space at the end.
    // That space belongs to the expected texts for the document shapes, so an editor that strips
    // it inside the raw strings would break those cases.
    return day(calendar.start()) + QLatin1Char('~') + day(calendar.end()) + QLatin1Char(' ') +
           weeks.join(QLatin1Char(','));
}

// QJsonObject writes its keys in sorted order, so the compact text doesn't depend on the order in
// which a reader inserted them. The expected JSON texts rely on this and must list their keys
// alphabetically.
QString compactRows(const QJsonArray &array) {
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// This reader takes a parsed state, so the text is parsed here first. The optional is handed on as
// it is: the reader meets an absent state both when there is no text and when parsing yields no
// object. Its rows are JSON objects and not tasks, so they are compared as JSON, and an empty
// result is "[]" instead of an empty text.
QString capturedRows(const std::optional<QString> &text) {
    const std::optional<QJsonObject> state = text ? parseJsonObject(*text) : std::nullopt;
    QJsonArray rows;
    for (const QJsonObject &row : programmeTasksFromCapturedState(state, QStringLiteral("p-1"))) {
        rows.append(row);
    }
    return compactRows(rows);
}

// Unlike the captured reader, this one takes a plain object, so an absent or unparsable document
// reaches it as an empty object. The two cases can't be told apart in its results, and each is
// expected to give no tasks.
QString meetingTasks(const std::optional<QString> &text) {
    const std::optional<QJsonObject> state = text ? parseJsonObject(*text) : std::nullopt;
    return describeTasks(
        action_log::programmeMeetingTasksFromState(QStringLiteral("p-1"), state.value_or(QJsonObject())));
}

// Turns a thrown exception into ordinary text, so that the message itself can be an expected
// result. Only the readings expected to refuse a document by throwing are passed through here. The
// others are called directly, and an exception from one of them would leave the test function
// instead of becoming a comparison.
QString failureOf(const std::function<QString()> &read) {
    try {
        return read();
    } catch (const std::exception &error) {
        return QStringLiteral("threw: ") + QString::fromUtf8(error.what());
    }
}

// Applies one set of edits, the percentages and a date move, to any of the documents. The move
// takes row 2 from 2-13 March to 9-20 March, so both deltas come out as 7 days. The name, trade
// and old dates are supplied here and not read from the document, which is why the recorded
// movement says "Walls" and "Brickwork" even for the flag documents, whose row 2 is "T" with the
// trade Roofing.
QString actualsOf(const std::optional<QString> &text) {
    site::MobileProgrammeDateAdjustment change;
    change.taskId = QStringLiteral("2");
    change.taskName = QStringLiteral("Walls");
    change.trade = QStringLiteral("Brickwork");
    change.oldStart = QDate(2026, 3, 2);
    change.oldEnd = QDate(2026, 3, 13);
    change.revisedStart = QDate(2026, 3, 9);
    change.revisedEnd = QDate(2026, 3, 20);
    change.reason = QStringLiteral("Rain");
    change.responsibility = QStringLiteral("Weather");
    // This is a local time, so it needs the London zone that the calling tests set beforehand. In
    // early March London is on GMT, which makes 09:00 local the "2026-03-04T09:00:00.000Z" of the
    // expected movements and the 1772614800000000 microseconds in their ids. Under another zone
    // both would change.
    change.changedAt = QDateTime(QDate(2026, 3, 4), QTime(9, 0));
    change.moveLinkedRows = true;
    // The first two ids name rows that must follow the move by the same 7 days: Roof goes from 3
    // to 10 March, and row 0x1F from 2-4 to 9-11 March. "missing" matches no row and must leave no
    // movement behind. In the flag documents none of the three exists, so only the movement of row
    // 2 is recorded.
    change.linkedRowIds = {QStringLiteral("3.6"), QStringLiteral("0x1F"), QStringLiteral("missing")};
    // The values lie on both sides of the valid range on purpose: 120 is expected to be stored as
    // 100 and -10 as 0. The empty key guards the row without an id, whose progress must stay at
    // 150 and not become 20. Rows not named here keep the progress they had, even -5.
    const QMap<QString, int> percentages{
        {QStringLiteral("2"), 55}, {QStringLiteral("3.6"), 120}, {QStringLiteral("abc"), -10}, {QString(), 20}};
    // "none" marks a reader that returned no document, which differs from one returned without
    // changes. An object with an empty task list shows the contrast: it comes back with an empty
    // programmeMovements list added, while an object with no task list at all gives "none". The
    // lambda holds references to locals, which is sound because failureOf runs it before
    // returning.
    return failureOf(
        [&] { return site::programmeStateWithActuals(text, percentages, {change}).value_or(QStringLiteral("none")); });
}

// A record whose last programme snapshot holds loosely written rows in the task-row form.
const QString snapshotRows = QStringLiteral(R"([
  {"id": 5, "task_name": 7, "project_id": 9, "workspace_id": null, "start_date": "2026-03-02",
   "end_date": "2026-03-04T00:00:00.000", "section_order": 2, "segments": [{"start_date": "2026-03-02",
   "end_date": "2026-03-03", "label": null}], "dependencies": [{"predecessor_id": "a", "lag_days": 1}]},
  {"id": "a", "task_name": "  Walls ", "project_id": "p-x", "trade": "Brickwork", "start_date": "2026-03-01",
   "progress_percentage": 40, "status": "behind", "planned_progress_percentage": 50, "is_critical": true},
  {"id": "", "task_name": "No id"},
  {"id": "b", "task_name": "Bad", "segments": 5},
  "junk"])");

// Wraps the given rows in a journal entry as a record would store them. Rows that aren't a valid
// JSON array become an empty list without any error, so a slip in the row text would show up as
// missing tasks in the results.
ProjectActionItem snapshotRecord(const QString &rows) {
    // The type is written with outer spaces and capitals, so both snapshot readers must trim it
    // and ignore case to find the entry at all.
    QJsonObject entry{{QStringLiteral("type"), QStringLiteral(" Programme_Snapshot ")},
                      {QStringLiteral("tasks"), QJsonDocument::fromJson(rows.toUtf8()).array()}};
    ProjectActionItem record;
    record.id = QStringLiteral("r-1");
    // The note entry comes first so that a reader has to pass over entries of another type. The
    // snapshot goes through a CBOR map, the form the journal holds, so the readers meet values
    // converted from JSON to CBOR and not the JSON itself.
    record.clientJournal = {QCborMap{{QStringLiteral("type"), QStringLiteral("note")}},
                            QCborMap::fromJsonObject(entry)};
    return record;
}

// Chains two steps: the site reader turns the document into tasks, and the journal writer turns
// those into a saved entry. The result is compared as JSON, which exposes fields that describeTask
// leaves out, such as the time of day in a start date. Roof's start appears here as
// "2026-03-03T04:30:00.000Z", where the task line shows only 3 March.
QString snapshotEntryOf(const std::optional<QString> &text) {
    QList<ProgrammeTask> tasks = site::programmeStateSnapshotTasks(readersProject(), text, QDate(2026, 3, 9));
    // A task without an id is appended whatever the document holds, and the writer must drop it.
    // Even the documents that yield no rows test this: their entry is expected with an empty task
    // list.
    ProgrammeTask unsaved;
    unsaved.taskName = QStringLiteral("No id: left out");
    tasks << unsaved;
    // The creation time is 10:00 and the visit 08:00 on the same day, so the two can't be swapped
    // unnoticed. The 7 is the week number and has nothing to do with the 7 days used for the shift
    // reader.
    const QCborMap entry =
        site::programmeSnapshotJournalEntry(QDateTime(QDate(2026, 3, 9), QTime(10, 0)), QStringLiteral("r-1"), tasks,
                                            QDateTime(QDate(2026, 3, 9), QTime(8, 0)), 7);
    return QString::fromUtf8(QJsonDocument(entry.toJsonObject()).toJson(QJsonDocument::Compact));
}

// Maps a reader's name to a call and a description, so that one data-driven test body can serve
// all of them. The names must agree with allReaders and with the tags in expectedFor. The text
// stays optional because some readers treat an absent document differently from an unreadable one.
QString readWith(const QString &reader, const std::optional<QString> &text) {
    const Project project = readersProject();
    // Planned progress is measured on this date, so the expected percentages depend on it. The
    // first section runs from 2 to 20 March with 17 working days: six-day weeks, Sunday 8 March
    // added, and 10 March taken out. Eight of them have passed by the end of 9 March, and 8 / 17
    // gives the expected 47. The snapshot entry helper uses the same date on its own account.
    const QDate asOf(2026, 3, 9);
    // The dashboard turns ids into whole numbers: 3.6 becomes 4 and "0x1F" becomes 31, while the
    // rows "abc" and "No id" are left out. It gives no segments or links, and progress below zero
    // stays at -5.
    if (reader == QLatin1String("dashboard")) {
        return describeTasks(dashboard::tasksFromState(project, text));
    }
    // The reports reader agrees with the dashboard on ids and rows but also fills in the section
    // name, segments and dependencies. Only entries with the camel-case keys count: of the two
    // segments of row 2 that are objects, just the one with startDate is kept, with its label
    // trimmed to "A", and of its links just the first.
    if (reader == QLatin1String("reports")) {
        return describeTasks(reports::report_programme_rows::tasksFromSavedState(project, text));
    }
    // This reader keeps ids as text, so 3.6 and "0x1F" survive, and it lists the row without an
    // id. The section itself is left out but lends its name to rows 2 and abc. Inner spaces in
    // names are collapsed, the nested name is unwrapped to "Nested", and progress is held to
    // 0-100, so 150 becomes 100 and -5 becomes 0.
    if (reader == QLatin1String("site rows")) {
        return describeMobileTasks(site::mobileProgrammeTasksFromState(text, asOf));
    }
    // From the same module as the site rows, yet with other results: the section is listed, the
    // row without an id is dropped, and the nested name stays as JSON text. The status weighs
    // progress against the plan: 40 against 30 is "ahead", 41 against 100 is "behind", 0 against 0
    // is "on_track", and 100 is "complete".
    if (reader == QLatin1String("site snapshot rows")) {
        return describeTasks(site::programmeStateSnapshotTasks(project, text, asOf));
    }
    // The days are picked to probe segments. On 3 March three trades are at work, while 5 March
    // falls between the two segments of Walls and 18 March between those of Split, so both are
    // expected to give nothing. On 10 March Brickwork is still given although the calendar closes
    // that day, so this reader goes by the dates of the work alone.
    if (reader.startsWith(QLatin1String("site trades on "))) {
        // The prefix is 15 characters long, so mid(15) leaves "3 March" and the first section is
        // "3". The month word isn't read: the date is built in March 2026 whatever the name says.
        // Within this block the number also hides the day() helper.
        const int day = reader.mid(15).section(QLatin1Char(' '), 0, 0).toInt();
        return site::plannedProcurementTradesOnDate(text, QDate(2026, 3, day)).join(QLatin1Char(','));
    }
    // Trades are keyed in lower case and each keeps its earliest start, so brickwork is 2 March
    // from Walls and not 16 March from Split. Electrical is also 2 March, because 00:30 at +02:00
    // on 3 March is still the evening before in London. "Unallocated" is not treated as a trade
    // here.
    if (reader == QLatin1String("procurement starts")) {
        return describeStarts(procurementTradeStartsFromProgrammeState(text));
    }
    // Here "Unallocated" does count as a trade, and the numeric trade 5 is taken as text.
    // "Electrical" and "electrical " merge into one entry that keeps the spelling met first in the
    // document.
    if (reader == QLatin1String("cvr trades")) {
        return programmeTradesFromState(text).join(QLatin1Char(','));
    }
    // Progress is a mean weighted by calendar days. Brickwork has 12 days at 40 and 5 days at 100,
    // and (480 + 500) / 17 is 57.6471. Electrical has 3 days at -5, counted as 0, and the row
    // without a usable start, counted as 1 day at 150, held to 100: 100 / 4 is 25.
    if (reader == QLatin1String("cvr progress")) {
        return describeProgress(programmeTradeProgressFromState(text));
    }
    // The loose document exercises each calendar rule in one week. The first shows 1234567, as the
    // extra date adds Sunday to the six-day week. The second shows 13456, since Tuesday 10 March
    // is closed. The third stops at 12345 because the programme ends on Friday 20 March.
    if (reader == QLatin1String("labour")) {
        return describeLabour(labour::LabourProgrammeCalendar::fromStateJson(text));
    }
    // The meeting reader leaves names, types and trades untrimmed and ignores the critical flag,
    // so even row 2 prints "-". It cuts 40.6 down to 40 where other readers round to 41, and any
    // row short of 100 is "in_progress", including those at 0.
    if (reader == QLatin1String("meeting")) {
        return meetingTasks(text);
    }
    // The captured rows carry dates over exactly as written, even the number 20260303 and the text
    // "bad". Progress given as the text " 40 " counts as 0 here, while the number 40.6 becomes 41
    // and 150 is kept, with the status "complete".
    if (reader == QLatin1String("captured")) {
        return capturedRows(text);
    }
    // Moves the document by 7 days and returns it as text, with unknown keys and stray entries
    // intact. Dates under camel-case keys move, baselines included, while a segment with only
    // start_date and end_date stays put, and so do the calendar's own dates. An absent text is
    // passed as an empty one, so both are expected to fail with the same message.
    if (reader == QLatin1String("shift")) {
        return failureOf([&] { return master_programme::shiftProgrammeStateJson(text.value_or(QString()), 7); });
    }
    // No failureOf here, because actualsOf already wraps the call itself.
    if (reader == QLatin1String("actuals")) {
        return actualsOf(text);
    }
    if (reader == QLatin1String("snapshot entry")) {
        return snapshotEntryOf(text);
    }
    // A name that matches no branch gives this text, which equals no expected text and isn't
    // empty. A mistyped or unhandled reader name therefore fails, even where expectedFor has no
    // entry and returns an empty text.
    return QStringLiteral("unknown reader");
}

// Each data function loops over this list, so one more name adds one loose document case, two flag
// cases and eight shape cases. A new reader needs a branch in readWith as well, and an entry in
// expectedFor for each case in which it returns any text.
const QStringList allReaders = {QStringLiteral("dashboard"),
                                QStringLiteral("reports"),
                                QStringLiteral("site rows"),
                                QStringLiteral("site snapshot rows"),
                                QStringLiteral("site trades on 3 March"),
                                QStringLiteral("site trades on 5 March"),
                                QStringLiteral("site trades on 10 March"),
                                QStringLiteral("site trades on 18 March"),
                                QStringLiteral("procurement starts"),
                                QStringLiteral("cvr trades"),
                                QStringLiteral("cvr progress"),
                                QStringLiteral("labour"),
                                QStringLiteral("meeting"),
                                QStringLiteral("captured"),
                                QStringLiteral("shift"),
                                QStringLiteral("actuals"),
                                QStringLiteral("snapshot entry")};

// What each reader gave for each case, by case (reader, then the document); none listed: nothing.
// Worked by hand from the readers' rules, and the readers as they stood before the one reader of the
// document gave the same.
QString expectedFor(const QString &tag) {
    // Built on the first call and kept for the whole run. Tags are the bare reader name, or the
    // name with ", section flag", ", task flag" or ", shape N" added, while the snapshot tags are
    // asked for by snapshotRowsRead alone. Line breaks inside the raw strings are part of the
    // expected text, so continuation rows must start in the first column: indenting them would
    // make the comparison fail.
    static const QHash<QString, QString>
        expected =
            {
                {QStringLiteral("dashboard"),
                 QStringLiteral(
                     R"(1|p-1|<w-1>|Groundworks|section|-|cal|<>|1|<Not set>|<#38BDF8>|<solid>|2026-03-02|2026-03-20|2026-03-02|2026-03-20|[]|[]|[]|-|0|not_started|-
2|p-1|<w-1>|Walls   east|task|30|cal|<>|3|<Brickwork>|<#FF0000>|<hatched>|2026-03-02|2026-03-13|2026-03-03|2026-03-13|[]|[]|[]|critical|40|in_progress|-
4|p-1|<w-1>|Programme item|milestone|31|cal|<>|4|<5>|<#6C63FF>|<solid>|2026-03-03|2026-03-03|2026-03-03|2026-03-03|[]|[]|[]|-|41|in_progress|-
31|p-1|<w-1>|Programme item|task|-|cal|<>|3|<electrical>|<#6C63FF>|<solid>|2026-03-02|2026-03-04|2026-03-02|2026-03-04|[]|[]|[]|-|-5|not_started|-
8|p-1|<w-1>|Split|task|-|cal|<>|8|<Brickwork>|<#6C63FF>|<solid>|2026-03-16|2026-03-20|2026-03-16|2026-03-20|[]|[]|[]|-|100|complete|-)")},
                {QStringLiteral("reports"),
                 QStringLiteral(
                     R"(1|p-1|<w-1>|Groundworks|section|-|cal|<Groundworks>|1|<Not set>|<#38BDF8>|<solid>|2026-03-02|2026-03-20|2026-03-02|2026-03-20|[]|[]|[]|-|0|not_started|-
2|p-1|<w-1>|Walls   east|task|30|cal|<Groundworks>|3|<Brickwork>|<#FF0000>|<hatched>|2026-03-02|2026-03-13|2026-03-03|2026-03-13|[2026-03-02~2026-03-04<A>]|[1]|[1/start_start/2/-/-]|critical|40|in_progress|-
4|p-1|<w-1>|Programme item|milestone|31|cal|-|4|<5>|<#6C63FF>|<solid>|2026-03-03|2026-03-03|2026-03-03|2026-03-03|[]|[]|[]|-|41|in_progress|-
31|p-1|<w-1>|Programme item|task|-|cal|-|3|<electrical>|<#6C63FF>|<solid>|2026-03-02|2026-03-04|2026-03-02|2026-03-04|[]|[]|[]|-|-5|not_started|-
8|p-1|<w-1>|Split|task|-|cal|-|8|<Brickwork>|<#6C63FF>|<solid>|2026-03-16|2026-03-20|2026-03-16|2026-03-20|[2026-03-16~2026-03-17<>]|[]|[]|-|100|complete|-)")},
                {QStringLiteral("site rows"),
                 QStringLiteral(
                     R"(2|Walls east|task|40|30|2026-03-02|2026-03-13|Brickwork|[2026-03-02~2026-03-04< A >,2026-03-09~2026-03-13-]|30|<1>|<Groundworks>|1|[1,1]|critical|6 days bank [2026-03-08] [2026-03-10~2026-03-10<Shutdown>]
3.6|Roof|milestone|41|100|2026-03-03|2026-03-03||[]|31|-|-|2|[]|-|6 days bank [2026-03-08] [2026-03-10~2026-03-10<Shutdown>]
abc|Nested| summary |0|0|2026-03-16|2026-03-18|Unallocated|[]|-|<1>|<Groundworks>|3|[]|-|6 days bank [2026-03-08] [2026-03-10~2026-03-10<Shutdown>]
|No id|task|100|0|-|2026-03-06|Electrical|[]|-|-|-|4|[]|-|6 days bank [2026-03-08] [2026-03-10~2026-03-10<Shutdown>]
0x1F|Unnamed programme row|task|0|100|2026-03-02|2026-03-04|electrical|[]|-|-|-|5|[]|-|6 days bank [2026-03-08] [2026-03-10~2026-03-10<Shutdown>]
8|Split|task|100|0|2026-03-16|2026-03-20|Brickwork|[2026-03-16~2026-03-17-,2026-03-19~2026-03-20-]|-|-|-|6|[]|-|6 days bank [2026-03-08] [2026-03-10~2026-03-10<Shutdown>])")},
                {QStringLiteral("site snapshot rows"),
                 QStringLiteral(
                     R"(1|p-1|<w-1>|Groundworks|section|47|cal|<Groundworks>|-|<>|<#38BDF8>|-|2026-03-02|2026-03-20|-|-|[]|[]|[]|-|0|behind|-
3.6|p-1|<w-1>|Unnamed programme row|milestone|100|cal|-|-|<>|-|-|2026-03-03|2026-03-03|-|-|[]|[]|[]|-|41|behind|-
abc|p-1|<w-1>|{"name":"Nested"}|task|0|cal|<Groundworks>|-|<Unallocated>|-|-|2026-03-16|2026-03-18|-|-|[]|[]|[]|-|0|on_track|-
8|p-1|<w-1>|Split|task|0|cal|-|-|<Brickwork>|-|-|2026-03-16|2026-03-20|-|-|[2026-03-16~2026-03-17-,2026-03-19~2026-03-20-]|[]|[]|-|100|complete|-
2|p-1|<w-1>|Walls   east|task|30|cal|<Groundworks>|3|<Brickwork>|<#FF0000>|<hatched>|2026-03-02|2026-03-13|2026-03-03|-|[2026-03-02~2026-03-04< A >,2026-03-09~2026-03-13-]|[1,1]|[1/ start_start /2/-/-,1/finish_start/3/-/-]|critical|40|ahead|<5>
0x1F|p-1|<w-1>|Unnamed programme row|task|100|cal|-|3|<electrical>|-|-|2026-03-02|2026-03-04|-|-|[]|[]|[]|-|0|behind|-)")},
                {QStringLiteral("site trades on 3 March"), QStringLiteral(R"(5,Brickwork,electrical)")},
                {QStringLiteral("site trades on 10 March"), QStringLiteral(R"(Brickwork)")},
                {QStringLiteral("procurement starts"),
                 QStringLiteral(R"(brickwork=2026-03-02,5=2026-03-03,electrical=2026-03-02)")},
                {QStringLiteral("cvr trades"), QStringLiteral(R"(5,Brickwork,Electrical,Unallocated)")},
                {QStringLiteral("cvr progress"),
                 QStringLiteral(R"(5=40.6000,brickwork=57.6471,electrical=25.0000,unallocated=0.0000)")},
                {QStringLiteral("labour"),
                 QStringLiteral(R"(2026-03-02~2026-03-20 2026-03-02:1234567,2026-03-09:13456,2026-03-16:12345)")},
                {QStringLiteral("meeting"),
                 QStringLiteral(
                     R"(1|p-1|-| Groundworks |Section|-|cal|-|-|-|-|-|2026-03-02|2026-03-20|-|-|[]|[]|[]|-|0|in_progress|-
2|p-1|-|  Walls   east |task|30|cal|-|-|< Brickwork >|-|-|2026-03-02|2026-03-13|-|-|[]|[]|[]|-|40|in_progress|-
3.6|p-1|-|Programme item|MILESTONE|-|cal|-|-|<5>|-|-|2026-03-03|2026-03-03|-|-|[]|[]|[]|-|40|in_progress|-
abc|p-1|-|{"name":"Nested"}| Summary |-|cal|-|-|<Unallocated>|-|-|2026-03-16|2026-03-18|-|-|[]|[]|[]|-|0|in_progress|-
0x1F|p-1|-||task|-|cal|-|-|<electrical >|-|-|2026-03-02|2026-03-04|-|-|[]|[]|[]|-|-5|in_progress|-
8|p-1|-|Split|task|-|cal|-|-|<Brickwork>|-|-|2026-03-16|2026-03-20|-|-|[]|[]|[]|-|100|complete|-)")},
                {QStringLiteral("captured"),
                 QStringLiteral(
                     R"([{"end_date":"2026-03-20T00:00:00.000","id":"1","is_critical":false,"progress_percentage":0,"project_id":"p-1","segments":[],"start_date":"2026-03-02T00:00:00.000","status":"not_started","task_name":" Groundworks ","task_type":"Section"},{"baseline_start_date":"2026-03-03","end_date":"2026-03-13T00:00:00.000","id":"2","is_critical":true,"progress_percentage":0,"project_id":"p-1","segments":[{"end_date":"2026-03-04","label":" A ","start_date":"2026-03-02"},{}],"start_date":"2026-03-02","status":"not_started","task_name":"  Walls   east ","task_type":"task","trade":" Brickwork "},{"end_date":20260303,"id":"3.6","is_critical":false,"progress_percentage":41,"project_id":"p-1","segments":[],"start_date":"2026-03-02T23:30:00-05:00","status":"in_progress","task_name":"Programme activity","task_type":"MILESTONE","trade":"5"},{"end_date":"2026-03-18","id":"abc","is_critical":false,"progress_percentage":0,"project_id":"p-1","segments":[],"start_date":"2026-03-16","status":"not_started","task_name":"Programme activity","task_type":" Summary ","trade":"Unallocated"},{"end_date":"2026-03-06","id":"","is_critical":false,"progress_percentage":150,"project_id":"p-1","segments":[],"start_date":null,"status":"complete","task_name":"No id","task_type":"task","trade":"Electrical"},{"end_date":" 2026-03-04 ","id":"0x1F","is_critical":false,"progress_percentage":-5,"project_id":"p-1","segments":[],"start_date":"2026-03-03T00:30:00+02:00","status":"not_started","task_name":"","task_type":"task","trade":"electrical "},{"end_date":"2026-03-20","id":"8","is_critical":false,"progress_percentage":100,"project_id":"p-1","segments":[{"end_date":"2026-03-17","start_date":"2026-03-16"},{"end_date":"2026-03-20","start_date":"bad"}],"start_date":"2026-03-16","status":"complete","task_name":"Split","task_type":"task","trade":"Brickwork"}])")},
                {QStringLiteral("shift"), QStringLiteral(
                                              R"({"extraWorkingDates":["2026-03-08",5],"nonWorkingPeriods":[{"endDate":"2026-03-10","reason":" Shutdown ","startDate":"2026-03-10"},3],"programmeMovements":[{"id":"m-1","taskId":2},"junk"],"tasks":[{"color":4281908728,"endDate":"2026-03-27T00:00:00.000","id":1,"name":" Groundworks ","startDate":"2026-03-09T00:00:00.000","type":"Section"},{"actual":" 40 ","baselineStartDate":"2026-03-10T00:00:00.000","color":"0xFF0000","critical":true,"dependencies":[{"lagDays":"2","predecessorId":1,"type":" start_start "},{"lag_days":3,"predecessor_id":"1"},{"predecessorId":null,"predecessor_id":"9"},"junk"],"endDate":"2026-03-20T00:00:00.000","id":"2","name":"  Walls   east ","notes":5,"order":"3","pattern":"hatched","plannedOverride":"30","sectionId":1,"segments":[{"endDate":"2026-03-11T00:00:00.000","label":" A ","startDate":"2026-03-09T00:00:00.000"},7,{"end_date":"2026-03-13","start_date":"2026-03-09"}],"startDate":"2026-03-09T00:00:00.000","trade":" Brickwork ","type":"task"},{"actual":40.6,"critical":null,"endDate":20260303,"id":3.6,"plannedOverride":30.5,"startDate":"2026-03-10T04:30:00.000Z","task_name":"Roof","trade":5,"type":"MILESTONE"},"not a row",{"actual":"abc","endDate":"2026-03-25T00:00:00.000","id":"abc","name":{"name":"Nested"},"sectionId":"1","startDate":"2026-03-23T00:00:00.000","trade":"Unallocated","type":" Summary "},{"actual":150,"endDate":"2026-03-13T00:00:00.000","end_date":"2026-03-06","name":"No id","startDate":null,"start_date":"2026-03-05","task_type":"section","trade":"Electrical","type":null},{"actual":-5,"color":"teal","critical":false,"endDate":"2026-03-11T00:00:00.000","id":"0x1F","name":"","order":2.5,"segments":"none","startDate":"2026-03-09T22:30:00.000Z","taskName":"Fit out","trade":"electrical "},{"actual":100,"endDate":"2026-03-27T00:00:00.000","id":8,"name":"Split","segments":[{"endDate":"2026-03-24T00:00:00.000","startDate":"2026-03-23T00:00:00.000"},{"endDate":"2026-03-27T00:00:00.000","startDate":"bad","start_date":"2026-03-19"}],"startDate":"2026-03-23T00:00:00.000","trade":"Brickwork"}],"unknownKey":{"kept":[1,2.5,"x"]},"workBankHolidays":true,"workingWeekDays":"6"})")},
                {QStringLiteral("actuals"),
                 QStringLiteral(
                     R"({"extraWorkingDates":["2026-03-08",5],"nonWorkingPeriods":[{"endDate":"2026-03-10","reason":" Shutdown ","startDate":"2026-03-10"},3],"programmeMovements":[{"id":"m-1","taskId":2},{"changedAt":"2026-03-04T09:00:00.000Z","finishDeltaDays":7,"id":"mobile-programme-move-1772614800000000-2","newEndDate":"2026-03-20T00:00:00.000","newStartDate":"2026-03-09T00:00:00.000","oldEndDate":"2026-03-13T00:00:00.000","oldStartDate":"2026-03-02T00:00:00.000","reason":"Responsibility: Weather. Reason: Rain","startDeltaDays":7,"taskId":2,"taskName":"Walls","trade":"Brickwork"},{"changedAt":"2026-03-04T09:00:00.000Z","finishDeltaDays":7,"id":"mobile-programme-move-1772614800000000-3.6","newEndDate":"2026-03-10T00:00:00.000","newStartDate":"2026-03-10T00:00:00.000","oldEndDate":"2026-03-03T00:00:00.000","oldStartDate":"2026-03-03T00:00:00.000","reason":"Responsibility: Weather. Reason: Linked follow-on adjustment from Walls. Rain","startDeltaDays":7,"taskId":349397619,"taskName":"Linked programme row","trade":"Brickwork"},{"changedAt":"2026-03-04T09:00:00.000Z","finishDeltaDays":7,"id":"mobile-programme-move-1772614800000000-0x1F","newEndDate":"2026-03-11T00:00:00.000","newStartDate":"2026-03-09T00:00:00.000","oldEndDate":"2026-03-04T00:00:00.000","oldStartDate":"2026-03-02T00:00:00.000","reason":"Responsibility: Weather. Reason: Linked follow-on adjustment from Walls. Rain","startDeltaDays":7,"taskId":628204918,"taskName":"Linked programme row","trade":"electrical"}],"tasks":[{"color":4281908728,"endDate":"2026-03-20T00:00:00.000","id":1,"name":" Groundworks ","startDate":"2026-03-02T00:00:00.000","type":"Section"},{"actual":55,"baselineStartDate":"2026-03-03","color":"0xFF0000","critical":true,"dependencies":[{"lagDays":"2","predecessorId":1,"type":" start_start "},{"lag_days":3,"predecessor_id":"1"},{"predecessorId":null,"predecessor_id":"9"},"junk"],"endDate":"2026-03-20T00:00:00.000","id":"2","name":"  Walls   east ","notes":5,"order":"3","pattern":"hatched","plannedOverride":"30","sectionId":1,"segments":[{"endDate":"2026-03-11T00:00:00.000","label":" A ","startDate":"2026-03-09T00:00:00.000"},7,{"end_date":"2026-03-13","start_date":"2026-03-09"}],"startDate":"2026-03-09T00:00:00.000","trade":" Brickwork ","type":"task"},{"actual":100,"critical":null,"endDate":"2026-03-10T00:00:00.000","id":3.6,"plannedOverride":30.5,"startDate":"2026-03-10T00:00:00.000","task_name":"Roof","trade":5,"type":"MILESTONE"},"not a row",{"actual":0,"endDate":"2026-03-18","id":"abc","name":{"name":"Nested"},"sectionId":"1","startDate":"2026-03-16","trade":"Unallocated","type":" Summary "},{"actual":150,"endDate":"2026-03-06","end_date":"2026-03-06","name":"No id","startDate":null,"start_date":"2026-03-05","task_type":"section","trade":"Electrical","type":null},{"actual":-5,"color":"teal","critical":false,"endDate":"2026-03-11T00:00:00.000","id":"0x1F","name":"","order":2.5,"segments":"none","startDate":"2026-03-09T00:00:00.000","taskName":"Fit out","trade":"electrical "},{"actual":100,"endDate":"2026-03-20","id":8,"name":"Split","segments":[{"endDate":"2026-03-17","startDate":"2026-03-16"},{"endDate":"2026-03-20","startDate":"bad","start_date":"2026-03-19"}],"startDate":"2026-03-16","trade":"Brickwork"}],"unknownKey":{"kept":[1,2.5,"x"]},"workBankHolidays":true,"workingWeekDays":"6"})")},
                {QStringLiteral("snapshot entry"),
                 QStringLiteral(
                     "{\"created_at\":\"2026-03-09T10:00:00.000\",\"site_report_id\":\"r-1\",\"tasks\":[{\"bar_c"
                     "olor\":\"#38BDF8\",\"bar_pattern\":null,\"baseline_end_date\":null,\"baseline_start_date\""
                     ":null,\"created_at\":null,\"dependencies\":[],\"end_date\":\"2026-03-20T00:00:00.000\",\"i"
                     "d\":\"1\",\"is_critical\":false,\"notes\":null,\"planned_progress_percentage\":47,\"predec"
                     "essor_ids\":[],\"progress_percentage\":0,\"project_id\":\"p-1\",\"section_order\":null,\"s"
                     "egments\":[],\"start_date\":\"2026-03-02T00:00:00.000\",\"status\":\"behind\",\"summary_se"
                     "ction\":\"Groundworks\",\"task_name\":\"Groundworks\",\"task_type\":\"section\",\"trade\":"
                     "\"\",\"updated_at\":null,\"workspace_id\":\"w-1\"},{\"bar_color\":null,\"bar_pattern\":nul"
                     "l,\"baseline_end_date\":null,\"baseline_start_date\":null,\"created_at\":null,\"dependenci"
                     "es\":[],\"end_date\":\"2026-03-03T00:00:00.000\",\"id\":\"3.6\",\"is_critical\":false,\"no"
                     "tes\":null,\"planned_progress_percentage\":100,\"predecessor_ids\":[],\"progress_percentag"
                     "e\":41,\"project_id\":\"p-1\",\"section_order\":null,\"segments\":[],\"start_date\":\"2026"
                     "-03-03T04:30:00.000Z\",\"status\":\"behind\",\"summary_section\":null,\"task_name\":\"Unna"
                     "med programme row\",\"task_type\":\"milestone\",\"trade\":\"\",\"updated_at\":null,\"works"
                     "pace_id\":\"w-1\"},{\"bar_color\":null,\"bar_pattern\":null,\"baseline_end_date\":null,\"b"
                     "aseline_start_date\":null,\"created_at\":null,\"dependencies\":[],\"end_date\":\"2026-03-1"
                     "8T00:00:00.000\",\"id\":\"abc\",\"is_critical\":false,\"notes\":null,\"planned_progress_pe"
                     "rcentage\":0,\"predecessor_ids\":[],\"progress_percentage\":0,\"project_id\":\"p-1\",\"sec"
                     "tion_order\":null,\"segments\":[],\"start_date\":\"2026-03-16T00:00:00.000\",\"status\":\""
                     "on_track\",\"summary_section\":\"Groundworks\",\"task_name\":\"{\\\"name\\\":\\\"Nested\\\""
                     "}\",\"task_type\":\"task\",\"trade\":\"Unallocated\",\"updated_at\":null,\"workspace_id\":"
                     "\"w-1\"},{\"bar_color\":null,\"bar_pattern\":null,\"baseline_end_date\":null,\"baseline_st"
                     "art_date\":null,\"created_at\":null,\"dependencies\":[],\"end_date\":\"2026-03-20T00:00:00"
                     ".000\",\"id\":\"8\",\"is_critical\":false,\"notes\":null,\"planned_progress_percentage\":0"
                     ",\"predecessor_ids\":[],\"progress_percentage\":100,\"project_id\":\"p-1\",\"section_order"
                     "\":null,\"segments\":[{\"end_date\":\"2026-03-17T00:00:00.000\",\"label\":null,\"start_dat"
                     "e\":\"2026-03-16T00:00:00.000\"},{\"end_date\":\"2026-03-20T00:00:00.000\",\"label\":null,"
                     "\"start_date\":\"2026-03-19T00:00:00.000\"}],\"start_date\":\"2026-03-16T00:00:00.000\",\""
                     "status\":\"complete\",\"summary_section\":null,\"task_name\":\"Split\",\"task_type\":\"tas"
                     "k\",\"trade\":\"Brickwork\",\"updated_at\":null,\"workspace_id\":\"w-1\"},{\"bar_color\":\""
                     "#FF0000\",\"bar_pattern\":\"hatched\",\"baseline_end_date\":null,\"baseline_start_date\":\""
                     "2026-03-03T00:00:00.000\",\"created_at\":null,\"dependencies\":[{\"lag_days\":2,\"predeces"
                     "sor_id\":\"1\",\"type\":\" start_start \"},{\"lag_days\":3,\"predecessor_id\":\"1\",\"type"
                     "\":\"finish_start\"}],\"end_date\":\"2026-03-13T00:00:00.000\",\"id\":\"2\",\"is_critical\""
                     ":true,\"notes\":\"5\",\"planned_progress_percentage\":30,\"predecessor_ids\":[\"1\",\"1\"]"
                     ",\"progress_percentage\":40,\"project_id\":\"p-1\",\"section_order\":3,\"segments\":[{\"en"
                     "d_date\":\"2026-03-04T00:00:00.000\",\"label\":\" A \",\"start_date\":\"2026-03-02T00:00:0"
                     "0.000\"},{\"end_date\":\"2026-03-13T00:00:00.000\",\"label\":null,\"start_date\":\"2026-03"
                     "-09T00:00:00.000\"}],\"start_date\":\"2026-03-02T00:00:00.000\",\"status\":\"ahead\",\"sum"
                     "mary_section\":\"Groundworks\",\"task_name\":\"Walls   east\",\"task_type\":\"task\",\"tra"
                     "de\":\"Brickwork\",\"updated_at\":null,\"workspace_id\":\"w-1\"},{\"bar_color\":null,\"bar"
                     "_pattern\":null,\"baseline_end_date\":null,\"baseline_start_date\":null,\"created_at\":nul"
                     "l,\"dependencies\":[],\"end_date\":\"2026-03-04T00:00:00.000\",\"id\":\"0x1F\",\"is_critic"
                     "al\":false,\"notes\":null,\"planned_progress_percentage\":100,\"predecessor_ids\":[],\"pro"
                     "gress_percentage\":0,\"project_id\":\"p-1\",\"section_order\":3,\"segments\":[],\"start_da"
                     "te\":\"2026-03-02T22:30:00.000Z\",\"status\":\"behind\",\"summary_section\":null,\"task_na"
                     "me\":\"Unnamed programme row\",\"task_type\":\"task\",\"trade\":\"electrical\",\"updated_a"
                     "t\":null,\"workspace_id\":\"w-1\"}],\"type\":\"programme_snapshot\",\"visit_date\":\"2026-"
                     "03-09T08:00:00.000\",\"week_number\":7}")},
                {QStringLiteral("site snapshot"),
                 QStringLiteral(
                     R"(a|p-x|<w-1>|Walls|task|50|nocal|-|-|<Brickwork>|-|-|2026-03-01|-|-|-|[]|[]|[]|critical|40|behind|-
5|9|<w-1>|7|task|-|nocal|-|2|-|-|-|2026-03-02|2026-03-04|-|-|[2026-03-02~2026-03-03-]|[]|[a/finish_start/1/-/-]|-|0|not_started|-)")},
                {QStringLiteral("reports snapshot"),
                 QStringLiteral(R"(threw: Programme task field "segments" must be a list.)")},
                {QStringLiteral("reports snapshot, readable"),
                 QStringLiteral(
                     R"(a|p-x|<w-1>|Walls|task|50|nocal|-|-|<Brickwork>|-|-|2026-03-01|-|-|-|[]|[]|[]|critical|40|behind|-
b|p-1|<w-1>|Bad|task|-|nocal|-|-|-|-|-|-|-|-|-|[]|[]|[]|-|0|not_started|-)")},
                {QStringLiteral("site rows, section flag"),
                 QStringLiteral(R"(2|T|task|0|100|2026-03-02|2026-03-03|Roofing|[]|-|-|-|1|[]|-|5 days [] [])")},
                {QStringLiteral("site snapshot rows, section flag"),
                 QStringLiteral(
                     R"(1|p-1|<w-1>|S|section|100|cal|<S>|-|<>|-|-|2026-03-02|2026-03-03|-|-|[]|[]|[]|-|0|behind|-
2|p-1|<w-1>|T|task|100|cal|-|-|<Roofing>|-|-|2026-03-02|2026-03-03|-|-|[]|[]|[]|-|0|behind|-)")},
                {QStringLiteral("site snapshot rows, task flag"),
                 QStringLiteral(
                     R"(2|p-1|<w-1>|T|task|100|cal|-|-|<Roofing>|-|-|2026-03-02|2026-03-03|-|-|[]|[]|[]|-|0|behind|-)")},
                {QStringLiteral("site trades on 3 March, section flag"), QStringLiteral(R"(Roofing)")},
                {QStringLiteral("site trades on 3 March, task flag"), QStringLiteral(R"(Roofing)")},
                {QStringLiteral("procurement starts, section flag"), QStringLiteral(R"(roofing=2026-03-02)")},
                {QStringLiteral("procurement starts, task flag"), QStringLiteral(R"(roofing=2026-03-02)")},
                {QStringLiteral("cvr trades, section flag"), QStringLiteral(R"(Roofing)")},
                {QStringLiteral("cvr trades, task flag"), QStringLiteral(R"(Roofing)")},
                {QStringLiteral("cvr progress, section flag"), QStringLiteral(R"(roofing=0.0000)")},
                {QStringLiteral("cvr progress, task flag"), QStringLiteral(R"(roofing=0.0000)")},
                {QStringLiteral("labour, section flag"), QStringLiteral(R"(2026-03-02~2026-03-03 2026-03-02:12)")},
                {QStringLiteral("labour, task flag"), QStringLiteral(R"(2026-03-02~2026-03-03 2026-03-02:12)")},
                {QStringLiteral("meeting, section flag"),
                 QStringLiteral(
                     R"(1|p-1|-|S|section|-|cal|-|-|-|-|-|2026-03-02|2026-03-03|-|-|[]|[]|[]|-|0|in_progress|-
2|p-1|-|T|task|-|cal|-|-|<Roofing>|-|-|2026-03-02|2026-03-03|-|-|[]|[]|[]|-|0|in_progress|-)")},
                {QStringLiteral("meeting, task flag"),
                 QStringLiteral(
                     R"(2|p-1|-|T|task|-|cal|-|-|<Roofing>|-|-|2026-03-02|2026-03-03|-|-|[]|[]|[]|-|0|in_progress|-)")},
                {QStringLiteral("captured, section flag"),
                 QStringLiteral(
                     R"([{"end_date":"2026-03-03","id":"1","is_critical":false,"progress_percentage":0,"project_id":"p-1","segments":[],"start_date":"2026-03-02","status":"not_started","task_name":"S","task_type":"section"},{"end_date":"2026-03-03","id":"2","is_critical":false,"progress_percentage":0,"project_id":"p-1","segments":[],"start_date":"2026-03-02","status":"not_started","task_name":"T","task_type":"task","trade":"Roofing"}])")},
                {QStringLiteral("captured, task flag"),
                 QStringLiteral(
                     R"([{"end_date":"2026-03-03","id":"2","is_critical":false,"progress_percentage":0,"project_id":"p-1","segments":[],"start_date":"2026-03-02","status":"not_started","task_name":"T","task_type":"task","trade":"Roofing"}])")},
                {QStringLiteral("shift, section flag"),
                 QStringLiteral(
                     R"({"tasks":[{"critical":"yes","endDate":"2026-03-10T00:00:00.000","id":1,"name":"S","startDate":"2026-03-09T00:00:00.000","type":"section"},{"endDate":"2026-03-10T00:00:00.000","id":2,"name":"T","startDate":"2026-03-09T00:00:00.000","trade":"Roofing"}]})")},
                {QStringLiteral("shift, task flag"),
                 QStringLiteral(
                     R"({"tasks":[{"critical":1,"endDate":"2026-03-10T00:00:00.000","id":2,"name":"T","startDate":"2026-03-09T00:00:00.000","trade":"Roofing"}]})")},
                {QStringLiteral("actuals, section flag"),
                 QStringLiteral(
                     R"({"programmeMovements":[{"changedAt":"2026-03-04T09:00:00.000Z","finishDeltaDays":7,"id":"mobile-programme-move-1772614800000000-2","newEndDate":"2026-03-20T00:00:00.000","newStartDate":"2026-03-09T00:00:00.000","oldEndDate":"2026-03-13T00:00:00.000","oldStartDate":"2026-03-02T00:00:00.000","reason":"Responsibility: Weather. Reason: Rain","startDeltaDays":7,"taskId":2,"taskName":"Walls","trade":"Brickwork"}],"tasks":[{"critical":"yes","endDate":"2026-03-03","id":1,"name":"S","startDate":"2026-03-02","type":"section"},{"actual":55,"endDate":"2026-03-20T00:00:00.000","id":2,"name":"T","startDate":"2026-03-09T00:00:00.000","trade":"Roofing"}]})")},
                {QStringLiteral("actuals, task flag"),
                 QStringLiteral(
                     R"({"programmeMovements":[{"changedAt":"2026-03-04T09:00:00.000Z","finishDeltaDays":7,"id":"mobile-programme-move-1772614800000000-2","newEndDate":"2026-03-20T00:00:00.000","newStartDate":"2026-03-09T00:00:00.000","oldEndDate":"2026-03-13T00:00:00.000","oldStartDate":"2026-03-02T00:00:00.000","reason":"Responsibility: Weather. Reason: Rain","startDeltaDays":7,"taskId":2,"taskName":"Walls","trade":"Brickwork"}],"tasks":[{"actual":55,"critical":1,"endDate":"2026-03-20T00:00:00.000","id":2,"name":"T","startDate":"2026-03-09T00:00:00.000","trade":"Roofing"}]})")},
                {QStringLiteral("snapshot entry, section flag"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[{"bar_color":null,"bar_pattern":null,"baseline_end_date":null,"baseline_start_date":null,"created_at":null,"dependencies":[],"end_date":"2026-03-03T00:00:00.000","id":"1","is_critical":false,"notes":null,"planned_progress_percentage":100,"predecessor_ids":[],"progress_percentage":0,"project_id":"p-1","section_order":null,"segments":[],"start_date":"2026-03-02T00:00:00.000","status":"behind","summary_section":"S","task_name":"S","task_type":"section","trade":"","updated_at":null,"workspace_id":"w-1"},{"bar_color":null,"bar_pattern":null,"baseline_end_date":null,"baseline_start_date":null,"created_at":null,"dependencies":[],"end_date":"2026-03-03T00:00:00.000","id":"2","is_critical":false,"notes":null,"planned_progress_percentage":100,"predecessor_ids":[],"progress_percentage":0,"project_id":"p-1","section_order":null,"segments":[],"start_date":"2026-03-02T00:00:00.000","status":"behind","summary_section":null,"task_name":"T","task_type":"task","trade":"Roofing","updated_at":null,"workspace_id":"w-1"}],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("snapshot entry, task flag"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[{"bar_color":null,"bar_pattern":null,"baseline_end_date":null,"baseline_start_date":null,"created_at":null,"dependencies":[],"end_date":"2026-03-03T00:00:00.000","id":"2","is_critical":false,"notes":null,"planned_progress_percentage":100,"predecessor_ids":[],"progress_percentage":0,"project_id":"p-1","section_order":null,"segments":[],"start_date":"2026-03-02T00:00:00.000","status":"behind","summary_section":null,"task_name":"T","task_type":"task","trade":"Roofing","updated_at":null,"workspace_id":"w-1"}],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("labour, shape -1"), QStringLiteral(R"(-~- )")},
                {QStringLiteral("labour, shape 0"), QStringLiteral(R"(-~- )")},
                {QStringLiteral("labour, shape 1"), QStringLiteral(R"(-~- )")},
                {QStringLiteral("labour, shape 2"), QStringLiteral(R"(-~- )")},
                {QStringLiteral("labour, shape 3"), QStringLiteral(R"(-~- )")},
                {QStringLiteral("labour, shape 4"), QStringLiteral(R"(-~- )")},
                {QStringLiteral("labour, shape 5"), QStringLiteral(R"(-~- )")},
                {QStringLiteral("labour, shape 6"), QStringLiteral(R"(-~- )")},
                {QStringLiteral("captured, shape -1"), QStringLiteral(R"([])")},
                {QStringLiteral("captured, shape 0"), QStringLiteral(R"([])")},
                {QStringLiteral("captured, shape 1"), QStringLiteral(R"([])")},
                {QStringLiteral("captured, shape 2"), QStringLiteral(R"([])")},
                {QStringLiteral("captured, shape 3"), QStringLiteral(R"([])")},
                {QStringLiteral("captured, shape 4"), QStringLiteral(R"([])")},
                {QStringLiteral("captured, shape 5"), QStringLiteral(R"([])")},
                {QStringLiteral("captured, shape 6"), QStringLiteral(R"([])")},
                {QStringLiteral("shift, shape -1"),
                 QStringLiteral(R"(threw: The saved programme could not be read: illegal value)")},
                {QStringLiteral("shift, shape 0"),
                 QStringLiteral(R"(threw: The saved programme could not be read: illegal value)")},
                {QStringLiteral("shift, shape 1"),
                 QStringLiteral(R"(threw: The saved programme could not be read: illegal value)")},
                {QStringLiteral("shift, shape 2"),
                 QStringLiteral(R"(threw: The saved programme could not be read: illegal value)")},
                {QStringLiteral("shift, shape 3"), QStringLiteral(R"([1])")},
                {QStringLiteral("shift, shape 4"), QStringLiteral(R"({"tasks":{}})")},
                {QStringLiteral("shift, shape 5"), QStringLiteral(R"({"tasks":[]})")},
                {QStringLiteral("shift, shape 6"), QStringLiteral(R"({})")},
                {QStringLiteral("actuals, shape -1"), QStringLiteral(R"(none)")},
                {QStringLiteral("actuals, shape 0"), QStringLiteral(R"(none)")},
                {QStringLiteral("actuals, shape 1"), QStringLiteral(R"(none)")},
                {QStringLiteral("actuals, shape 2"),
                 QStringLiteral(R"(threw: The programme could not be read: illegal value)")},
                {QStringLiteral("actuals, shape 3"), QStringLiteral(R"(none)")},
                {QStringLiteral("actuals, shape 4"), QStringLiteral(R"(none)")},
                {QStringLiteral("actuals, shape 5"), QStringLiteral(R"({"programmeMovements":[],"tasks":[]})")},
                {QStringLiteral("actuals, shape 6"), QStringLiteral(R"(none)")},
                {QStringLiteral("snapshot entry, shape -1"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("snapshot entry, shape 0"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("snapshot entry, shape 1"), QStringLiteral(R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("snapshot entry, shape 2"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("snapshot entry, shape 3"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("snapshot entry, shape 4"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("snapshot entry, shape 5"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
                {QStringLiteral("snapshot entry, shape 6"),
                 QStringLiteral(
                     R"({"created_at":"2026-03-09T10:00:00.000","site_report_id":"r-1","tasks":[],"type":"programme_snapshot","visit_date":"2026-03-09T08:00:00.000","week_number":7})")},
            };
    // A tag without an entry gives an empty string, and that is a real expectation: the reader
    // must return nothing. The dashboard, for instance, has no entry for either flag document,
    // since it refuses both. A misspelled tag in the table shows itself by a failing case whose
    // expected text is empty.
    return expected.value(tag);
}

// Qt Test finds the private slots through the meta-object and runs each one as a test. A slot
// whose name ends in _data only supplies the rows for the slot it is named after, so the two must
// be renamed together.
class TestProgrammeStateReaders : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looseDocumentReads_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("expected");
        for (const QString &reader : allReaders) {
            // The tag is the reader's name, which is also the key of its expected text, so a
            // failure names the reader directly. The values are streamed in the order the columns
            // were added, and their types must match those columns.
            QTest::newRow(qPrintable(reader)) << reader << expectedFor(reader);
        }
    }
    void looseDocumentReads() {
        // Documents with an offset in a date are read in local time, so the zone decides the day.
        // Roof starts at 23:30 at -05:00 on 2 March, which is 04:30 on 3 March in London but still
        // 2 March in New York. The object must be a named local declared before the reading, so
        // that the zone holds until the test function ends.
        testing::ScopedTimeZone london("Europe/London");
        QFETCH(QString, reader);
        QFETCH(QString, expected);
        const QString actual = readWith(reader, looseDocument);
        // The full text is printed before the comparison because QCOMPARE leaves the function when
        // it fails. noquote keeps line breaks and quotation marks as they are, so the output can
        // be set beside the raw strings in expectedFor.
        if (actual != expected) {
            qWarning().noquote().nospace() << "\n=== " << QTest::currentDataTag() << "\n" << actual << "\n===";
        }
        QCOMPARE(actual, expected);
    }

    // The two snapshot readers get the same record, and a row whose segments are a number parts
    // them: the site reader drops that row and goes on, while the reports reader refuses the whole
    // snapshot. A third reading with that row mended shows what the reports reader makes of the
    // others.
    void snapshotRowsRead() {
        testing::ScopedTimeZone london("Europe/London");
        const Project project = readersProject();
        // Two of the five rows survive. The row with an empty id, the one with bad segments and
        // the stray text are dropped. Row "a" comes before row 5 although it is written after it.
        // Row 5 has its numeric name and project turned into the texts "7" and "9", and its null
        // workspace falls back to the project's "w-1".
        const QString site = describeTasks(site::programmeTasksFromSnapshot(project, snapshotRecord(snapshotRows)));
        const QString siteExpected = expectedFor(QStringLiteral("site snapshot"));
        if (site != siteExpected) {
            qWarning().noquote().nospace() << "\n=== site snapshot\n" << site << "\n===";
        }
        // Wrapped in failureOf because a refusal is the expected outcome here, and the exact
        // message is compared.
        const QString reports = failureOf([&] {
            return describeTasks(
                reports::site_visit_selection::programmeTasksFromSnapshot(project, snapshotRecord(snapshotRows)));
        });
        const QString reportsExpected = expectedFor(QStringLiteral("reports snapshot"));
        if (reports != reportsExpected) {
            qWarning().noquote().nospace() << "\n=== reports snapshot\n" << reports << "\n===";
        }
        QString withoutBadRow = snapshotRows;
        // The search text must match snapshotRows character for character, including the space
        // after the colon. If it doesn't, replace changes nothing, and the reading below would
        // throw outside failureOf.
        withoutBadRow.replace(QStringLiteral(R"("segments": 5)"), QStringLiteral(R"("segments": [])"));
        // Rows a and b are now expected, with b taking its project and workspace from the project
        // passed in. Row 5, whose id, name and project are numbers, is left out by this reader
        // without an exception, although the site reader accepts it.
        const QString reportsReadable = describeTasks(
            reports::site_visit_selection::programmeTasksFromSnapshot(project, snapshotRecord(withoutBadRow)));
        const QString reportsReadableExpected = expectedFor(QStringLiteral("reports snapshot, readable"));
        if (reportsReadable != reportsReadableExpected) {
            qWarning().noquote().nospace() << "\n=== reports snapshot, readable\n" << reportsReadable << "\n===";
        }
        // The comparisons come last because the first one to fail ends the function. By then each
        // reading that differs has already been printed, so one run shows all the differences.
        QCOMPARE(site, siteExpected);
        QCOMPARE(reports, reportsExpected);
        QCOMPARE(reportsReadable, reportsReadableExpected);
    }

    void flagDocumentReads_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("expected");
        // Two rows per reader, one for a bad flag on a section and one for a bad flag on a task,
        // since some readers check only one of the two. The site rows reader shows why: it still
        // lists task 2 when the section's flag is text, but gives nothing when the task's own flag
        // is a number.
        for (const QString &reader : allReaders) {
            const QString section = reader + QStringLiteral(", section flag");
            const QString task = reader + QStringLiteral(", task flag");
            QTest::newRow(qPrintable(section)) << reader << sectionFlagDocument << expectedFor(section);
            QTest::newRow(qPrintable(task)) << reader << taskFlagDocument << expectedFor(task);
        }
    }
    void flagDocumentReads() {
        testing::ScopedTimeZone london("Europe/London");
        QFETCH(QString, reader);
        QFETCH(QString, document);
        QFETCH(QString, expected);
        // A flag that is null or false is accepted in the loose document, so what is tested here
        // is a value of the wrong kind. Readers that don't refuse it treat the row as not
        // critical, or, like the shift and actuals readers, write the odd value back unchanged.
        const QString actual = readWith(reader, document);
        if (actual != expected) {
            qWarning().noquote().nospace() << "\n=== " << QTest::currentDataTag() << "\n" << actual << "\n===";
        }
        QCOMPARE(actual, expected);
    }

    void documentShapes_data() {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("expected");
        for (const QString &reader : allReaders) {
            // Starts at -1 to include the case without any text, which gives eight cases for each
            // reader. The cast lets the loop compare two ints, whatever integer type the list uses
            // for its size.
            for (int shape = -1; shape < int(shapeDocuments.size()); ++shape) {
                const QString tag = reader + QStringLiteral(", shape ") + QString::number(shape);
                // Most readers have no entry for these tags and are held to returning nothing.
                // Those with entries are labour, captured, shift, actuals and snapshot entry,
                // whose output has some fixed text even when there are no rows, or which report an
                // error.
                QTest::newRow(qPrintable(tag)) << reader << shape << expectedFor(tag);
            }
        }
    }
    void documentShapes() {
        testing::ScopedTimeZone london("Europe/London");
        QFETCH(QString, reader);
        QFETCH(int, shape);
        QFETCH(QString, expected);
        // The column holds an index instead of the text so that absence can be expressed: -1
        // becomes an empty optional. The explicit std::optional around the list entry is needed
        // because the two branches of the conditional must share a type, and a bare QString and
        // std::nullopt have none in common.
        const std::optional<QString> text = shape < 0 ? std::nullopt : std::optional<QString>(shapeDocuments.at(shape));
        // The readers that return a document differ most here. The shift reader throws for absent,
        // blank and malformed text but hands "[1]" back as it is. The actuals reader throws only
        // for "not json" and gives "none" for absent or blank text, for an array and for an object
        // without a task list.
        const QString actual = readWith(reader, text);
        if (actual != expected) {
            qWarning().noquote().nospace() << "\n=== " << QTest::currentDataTag() << "\n" << actual << "\n===";
        }
        QCOMPARE(actual, expected);
    }
};

} // namespace programmestatereaderstest

using programmestatereaderstest::TestProgrammeStateReaders;

} // namespace

// The class is named without its namespace, which the using declaration above makes possible. The
// moc output is included after the class because the class is local to this source file: a
// separately compiled moc file couldn't see its definition.
PELLORIN_TEST_GUILESS_MAIN(TestProgrammeStateReaders)
#include "test_programme_state_readers.moc"
