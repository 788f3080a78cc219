/*
 * Freezes a programme's tasks into a journal entry on a record, and later finds and reads back the
 * entry that belongs to a site report. Tasks come from the programme's state JSON, are written as
 * plain rows under the entry's "tasks", and are rebuilt from there with gaps filled from the
 * project. The search for a source record goes from the strongest link to the weakest: report id,
 * week number, same day, then anything up to the end of that day. Where a record holds several
 * snapshots, the last one in its journal is the one read.
 */
#include "features/site/domain/programme_snapshots.h"

#include "core/values/instant.h"
#include "core/values/json_value_text.h"
#include "core/values/row_reader.h"
#include "model/programme/domain/programme_display_text.h"
#include "model/programme/domain/programme_progress.h"
#include "model/programme/domain/programme_state_values.h"
#include "model/programme/domain/programme_working_calendar.h"
#include "features/site/domain/site_programme_rows.h"
#include "features/site/domain/site_reports.h"
#include "features/site/domain/site_values.h"

#include <QCborArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace pellorin::site {

namespace {

const QString kSnapshotType = QStringLiteral("programme_snapshot");
const QString kUnnamedRow = QStringLiteral("Unnamed programme row");

// Trimming and lower-casing accept a type such as " Programme_Snapshot " as well.
bool psIsSnapshot(const QCborMap &entry) {
    return jsonValueText(entry.value(QStringLiteral("type"))).trimmed().toLower() == kSnapshotType;
}

QJsonValue psDay(const std::optional<QDate> &day) {
    return day ? QJsonValue(programmeStateDateText(*day)) : QJsonValue(QJsonValue::Null);
}

// Keeps an absent value as an explicit JSON null, so the key is still present in the row.
template<typename T>
QJsonValue psOptional(const std::optional<T> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

// "#" and the low 24 bits of a colour number, or none when there is no readable number.
std::optional<QString> psColour(const QJsonValue &value) {
    const std::optional<qint64> colour = rows::tolerantIntOrNull(value);
    if (!colour) {
        return std::nullopt;
    }
    // The mask drops an alpha byte, and the padding keeps six digits: 0xFF0000FF becomes
    // "#0000FF". The unsigned cast lets a negative number, as a signed ARGB value can be, give its
    // low bits in the same way.
    return QLatin1Char('#') +
           QString::number(quint64(*colour) & 0xFFFFFF, 16).rightJustified(6, QLatin1Char('0')).toUpper();
}

// Completion is tested first, so 100 against a plan of 100 is "complete", not "on_track". Below
// that, 40 against 55 is "behind", and 0 against 0 is "on_track".
QString psStatus(int actual, int planned) {
    if (actual >= 100) {
        return QStringLiteral("complete");
    }
    if (actual < planned) {
        return QStringLiteral("behind");
    }
    return actual > planned ? QStringLiteral("ahead") : QStringLiteral("on_track");
}

// The first key with readable text wins. A key that is present but blank does not stop the search,
// so the later spellings still get their turn.
QString psNameOf(const QJsonObject &row) {
    for (const char *key : {"name", "task_name", "taskName"}) {
        const QJsonValue value = row.value(QLatin1String(key));
        if (!value.isUndefined() && !value.isNull()) {
            const QString name = programmeDisplayText(value);
            if (!name.isEmpty()) {
                return name;
            }
        }
    }
    return QString();
}

// Converted to local time because callers compare the result with local calendar days. Missing,
// blank and unreadable dates all come back as no value, which sends the callers to the record's
// own dates.
std::optional<QDateTime> psVisitDate(const std::optional<QCborMap> &entry) {
    if (!entry) {
        return std::nullopt;
    }
    const QString text = jsonValueText(entry->value(QStringLiteral("visit_date"))).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<QDateTime> read = parseDateTime(text);
    return read ? std::optional<QDateTime>(read->toLocalTime()) : std::nullopt;
}

} // namespace

// Writes the row shape that programmeTasksFromSnapshot later hands to ProgrammeTask::fromJson, so
// a key renamed here must still be readable there. The working calendar is not written, so a task
// read back does not get it from the row.
QJsonObject programmeTaskSnapshotJson(const ProgrammeTask &task) {
    QJsonArray segments;
    for (const ProgrammeTaskSegment &segment : task.segments) {
        segments.append(QJsonObject{{"start_date", programmeStateDateText(segment.startDate)},
                                    {"end_date", programmeStateDateText(segment.endDate)},
                                    {"label", psOptional(segment.label)}});
    }
    QJsonArray dependencies;
    for (const ProgrammeTaskDependency &link : task.dependencies) {
        dependencies.append(
            QJsonObject{{"predecessor_id", link.predecessorId}, {"type", link.type}, {"lag_days", link.lagDays}});
    }
    return QJsonObject{
        {"id", task.id},
        {"project_id", task.projectId},
        {"workspace_id", psOptional(task.workspaceId)},
        {"task_name", task.taskName},
        {"task_type", task.taskType},
        {"planned_progress_percentage", task.plannedProgressPercentage.value_or(0)},
        {"summary_section", psOptional(task.summarySection)},
        {"section_order", psOptional(task.sectionOrder)},
        {"trade", task.trade.value_or(QString())},
        {"bar_color", psOptional(task.barColor)},
        {"bar_pattern", psOptional(task.barPattern)},
        {"start_date", psDay(task.startDate)},
        {"end_date", psDay(task.endDate)},
        {"baseline_start_date", psDay(task.baselineStartDate)},
        {"baseline_end_date", psDay(task.baselineEndDate)},
        {"segments", segments},
        {"predecessor_ids", QJsonArray::fromStringList(task.predecessorIds)},
        {"dependencies", dependencies},
        {"is_critical", task.isCritical},
        {"progress_percentage", task.progressPercentage},
        {"status", task.status},
        {"notes", psOptional(task.notes)},
        {"created_at", QJsonValue(QJsonValue::Null)},
        {"updated_at", QJsonValue(QJsonValue::Null)},
    };
}

// Report id, week and visit date are left out when unknown, not written as null. The search in
// programmeSnapshotSourceForMeta uses these three to tie the snapshot to a report.
QCborMap programmeSnapshotJournalEntry(const QDateTime &savedAt, const std::optional<QString> &siteReportId,
                                       const QList<ProgrammeTask> &tasks, const std::optional<QDateTime> &visitDate,
                                       const std::optional<qint64> &weekNumber) {
    QCborMap entry;
    entry.insert(QStringLiteral("type"), kSnapshotType);
    entry.insert(QStringLiteral("created_at"), formatIsoText(savedAt.toLocalTime()));
    if (siteReportId && !siteReportId->isEmpty()) {
        entry.insert(QStringLiteral("site_report_id"), *siteReportId);
    }
    if (weekNumber) {
        entry.insert(QStringLiteral("week_number"), *weekNumber);
    }
    if (visitDate) {
        entry.insert(QStringLiteral("visit_date"), formatIsoText(*visitDate));
    }
    QJsonArray rows;
    for (const ProgrammeTask &task : tasks) {
        // A task without an id would be dropped again on reading, so it is not stored.
        if (!task.id.isEmpty()) {
            rows.append(programmeTaskSnapshotJson(task));
        }
    }
    entry.insert(QStringLiteral("tasks"), QCborArray::fromJsonArray(rows));
    return entry;
}

// Reads the tasks in two passes, since a task names its section by id and that section may stand
// later in the list. Missing, blank or malformed state, or state without a task list, gives an
// empty result. Progress is judged as of the given day, using the document's own working calendar.
QList<ProgrammeTask> programmeStateSnapshotTasks(const Project &project, const std::optional<QString> &stateJson,
                                                 const QDate &asOf) {
    if (!stateJson || stateJson->trimmed().isEmpty()) {
        return {};
    }
    const QJsonDocument decoded = QJsonDocument::fromJson(stateJson->toUtf8());
    if (!decoded.isObject()) {
        return {};
    }
    const QJsonObject document = decoded.object();
    const QJsonValue tasks = document.value(QLatin1String("tasks"));
    if (!tasks.isArray()) {
        return {};
    }
    const ProgrammeWorkingCalendar calendar = ProgrammeWorkingCalendar::fromStateObject(document);
    // The calendar is captured by copy because this test is stored in every task and outlives the
    // function.
    const ProgrammeWorkingDayTest isWorkingDay = [calendar](const QDate &day) { return calendar.isWorkingDate(day); };
    const auto typeOf = [](const QJsonObject &row) {
        return jsonValueText(row.value(QLatin1String("type"))).trimmed().toLower();
    };
    QHash<QString, QString> sectionNames;
    for (const QJsonValue &value : tasks.toArray()) {
        const QJsonObject row = value.toObject();
        if (!value.isObject() || typeOf(row) != QLatin1String("section")) {
            continue;
        }
        const QString id = jsonValueText(row.value(QLatin1String("id")));
        // Sections without an id or a readable name stay out of the map, so tasks pointing to them
        // get no section name.
        const QString name = id.isEmpty() ? QString() : psNameOf(row);
        if (!name.isEmpty()) {
            sectionNames.insert(id, name);
        }
    }
    QList<ProgrammeTask> result;
    for (const QJsonValue &value : tasks.toArray()) {
        if (!value.isObject()) {
            continue;
        }
        const QJsonObject row = value.toObject();
        ProgrammeTask task;
        task.id = jsonValueText(row.value(QLatin1String("id")));
        if (task.id.isEmpty()) {
            continue;
        }
        task.projectId = project.id;
        task.workspaceId = project.workspaceId;
        const QString name = jsonValueText(row.value(QLatin1String("name"))).trimmed();
        task.taskName = name.isEmpty() ? kUnnamedRow : name;
        const QString type = typeOf(row);
        // Any other type, including a missing one, is treated as an ordinary task.
        task.taskType =
            type == QLatin1String("section") || type == QLatin1String("milestone") ? type : QStringLiteral("task");
        const int planned = programmePlannedProgressFromStateRow(row, asOf, isWorkingDay);
        task.plannedProgressPercentage = planned;
        // A section row carries its own name as its section, while other rows take the name looked
        // up from the first pass. An id that matches no named section leaves the field unset.
        if (type == QLatin1String("section")) {
            const QString own = programmeDisplayText(row.value(QLatin1String("name")));
            task.summarySection = own.isEmpty() ? std::nullopt : std::optional<QString>(own);
        } else if (const std::optional<QString> section = rows::textForm(row.value(QLatin1String("sectionId")));
                   section && sectionNames.contains(*section)) {
            task.summarySection = sectionNames.value(*section);
        }
        if (const std::optional<qint64> order = rows::tolerantIntOrNull(row.value(QLatin1String("order")))) {
            // Clamped before narrowing, so an order of 3000000000 becomes INT_MAX instead of
            // wrapping to a negative number and moving to the front.
            task.sectionOrder = int(std::clamp<qint64>(*order, INT_MIN, INT_MAX));
        }
        task.trade = programmeDisplayText(row.value(QLatin1String("trade")));
        task.barColor = psColour(row.value(QLatin1String("color")));
        task.barPattern = rows::textForm(row.value(QLatin1String("pattern")));
        task.startDate = programmestate::stateDate(row.value(QLatin1String("startDate")));
        task.endDate = programmestate::stateDate(row.value(QLatin1String("endDate")));
        task.baselineStartDate = programmestate::stateDate(row.value(QLatin1String("baselineStartDate")));
        task.baselineEndDate = programmestate::stateDate(row.value(QLatin1String("baselineEndDate")));
        task.segments = mobileProgrammeSegments(row.value(QLatin1String("segments")));
        task.dependencies = mobileProgrammeDependencies(row.value(QLatin1String("dependencies")));
        // The plain id list repeats the links in the same order, so the two agree.
        for (const ProgrammeTaskDependency &link : task.dependencies) {
            task.predecessorIds.append(link.predecessorId);
        }
        task.isCritical = row.value(QLatin1String("critical")).toBool(false);
        // Held within 0 to 100 before the status is derived: an actual of 140 is stored as 100 and
        // reads "complete".
        task.progressPercentage =
            int(std::clamp<qint64>(rows::tolerantInt(row.value(QLatin1String("actual"))), 0, 100));
        task.status = psStatus(task.progressPercentage, planned);
        task.notes = rows::textForm(row.value(QLatin1String("notes")));
        task.workingCalendar = isWorkingDay;
        result.append(task);
    }
    // Stands in for a missing start, so undated rows follow those dated before 2099 within the
    // same order. A missing order counts as 0. Rows equal on both keep their place from the
    // document.
    const QDate noStart(2099, 1, 1);
    std::stable_sort(result.begin(), result.end(), [&noStart](const ProgrammeTask &a, const ProgrammeTask &b) {
        const int orderA = a.sectionOrder.value_or(0);
        const int orderB = b.sectionOrder.value_or(0);
        if (orderA != orderB) {
            return orderA < orderB;
        }
        return a.startDate.value_or(noStart) < b.startDate.value_or(noStart);
    });
    return result;
}

// Walks the journal from its end, so position decides which snapshot is latest; the entry's
// "created_at" is not looked at.
std::optional<QCborMap> latestProgrammeSnapshotEntry(const ProjectActionItem &record) {
    for (auto it = record.clientJournal.crbegin(); it != record.clientJournal.crend(); ++it) {
        if (psIsSnapshot(*it)) {
            return *it;
        }
    }
    return std::nullopt;
}

bool hasProgrammeSnapshot(const ProjectActionItem &record) {
    return std::any_of(record.clientJournal.cbegin(), record.clientJournal.cend(), psIsSnapshot);
}

// Accepts the week as a whole number, a fraction or text. A fraction is rounded with halves away
// from zero, so 12.5 gives 13. Text is tried as a whole number before the looser search for a week
// within it.
std::optional<qint64> snapshotWeekNumber(const std::optional<QCborMap> &entry) {
    if (!entry) {
        return std::nullopt;
    }
    const QCborValue week = entry->value(QStringLiteral("week_number"));
    if (week.isInteger()) {
        return week.toInteger();
    }
    if (week.isDouble()) {
        const double number = week.toDouble();
        // Infinity and NaN have no whole number to round to, so they count as no week.
        return std::isfinite(number) ? std::optional<qint64>(std::llround(number)) : std::nullopt;
    }
    const QString text = jsonValueText(week).trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    if (const std::optional<qint64> whole = rows::wholeNumberText(text)) {
        return whole;
    }
    return weekNumberFromText(text);
}

void sortProgrammeSnapshotTasks(QList<ProgrammeTask> &tasks) {
    const QDate none(9999, 1, 1);
    std::stable_sort(tasks.begin(), tasks.end(), [&none](const ProgrammeTask &a, const ProgrammeTask &b) {
        const int orderA = a.sectionOrder.value_or(0);
        const int orderB = b.sectionOrder.value_or(0);
        if (orderA != orderB) {
            return orderA < orderB;
        }
        if (a.startDate.value_or(none) != b.startDate.value_or(none)) {
            return a.startDate.value_or(none) < b.startDate.value_or(none);
        }
        if (a.endDate.value_or(none) != b.endDate.value_or(none)) {
            return a.endDate.value_or(none) < b.endDate.value_or(none);
        }
        return QString::compare(a.taskName, b.taskName) < 0;
    });
}

// Repairs each stored row before parsing, so gaps in a stored row need not cost the task. Without
// a record, a snapshot or a task list the result is empty.
QList<ProgrammeTask> programmeTasksFromSnapshot(const Project &project,
                                                const std::optional<ProjectActionItem> &record) {
    const std::optional<QCborMap> entry = record ? latestProgrammeSnapshotEntry(*record) : std::nullopt;
    if (!entry || !entry->value(QStringLiteral("tasks")).isArray()) {
        return {};
    }
    QList<ProgrammeTask> tasks;
    for (const QCborValue &value : entry->value(QStringLiteral("tasks")).toArray()) {
        if (!value.isMap()) {
            continue;
        }
        QJsonObject row = value.toMap().toJsonObject();
        // Reads through a reference to the row, so it sees the values inserted below as well as
        // the stored ones.
        const auto ownText = [&row](const char *key) { return rows::textForm(row.value(QLatin1String(key))); };
        // A project id in the row is kept; the current project only fills a gap. The workspace
        // follows the same rule, with null when neither has one.
        row.insert(QStringLiteral("project_id"), ownText("project_id").value_or(project.id));
        if (const std::optional<QString> workspace = ownText("workspace_id")) {
            row.insert(QStringLiteral("workspace_id"), *workspace);
        } else {
            row.insert(QStringLiteral("workspace_id"), psOptional(project.workspaceId));
        }
        // An absent id becomes empty text, which lets the row be parsed and then dropped by the id
        // check below.
        row.insert(QStringLiteral("id"), ownText("id").value_or(QString()));
        const QString name = ownText("task_name").value_or(QString()).trimmed();
        row.insert(QStringLiteral("task_name"), name.isEmpty() ? kUnnamedRow : name);
        try {
            ProgrammeTask task = ProgrammeTask::fromJson(row);
            if (!task.id.isEmpty()) {
                tasks.append(task);
            }
        } catch (const RowTypeError &) {
            continue; // a row of the wrong shape is not shown; the others are
        }
    }
    sortProgrammeSnapshotTasks(tasks);
    return tasks;
}

// Each step runs only if the one before found nothing, and the first match within a step is
// returned as a copy. No value means that no candidate fits.
std::optional<ProjectActionItem> programmeSnapshotSourceForMeta(const QList<ProjectActionItem> &records,
                                                                const QDateTime &date, const QString &siteReportId,
                                                                const std::optional<qint64> &weekNumber,
                                                                bool allowDateFallbackWithWeek) {
    // Pointers avoid copying whole records while sorting. They stay valid because the list they
    // point into is not changed here.
    QList<const ProjectActionItem *> candidates;
    for (const ProjectActionItem &record : records) {
        // Both conditions are required. The second also guarantees that the latest entry exists,
        // which the report id step relies on when it reads the entry directly.
        if (record.tags.contains(QStringLiteral("programme-update")) && hasProgrammeSnapshot(record)) {
            candidates.append(&record);
        }
    }
    if (candidates.isEmpty()) {
        return std::nullopt;
    }
    // With the newest first, the first match in each later loop is also the most recently created
    // one.
    std::stable_sort(candidates.begin(), candidates.end(), [](const ProjectActionItem *a, const ProjectActionItem *b) {
        return a->createdAt > b->createdAt;
    });
    const QString reportId = siteReportId.trimmed();
    if (!reportId.isEmpty()) {
        for (const ProjectActionItem *candidate : std::as_const(candidates)) {
            const std::optional<QCborMap> entry = latestProgrammeSnapshotEntry(*candidate);
            // Either link is enough: the report's tag on the record, or the report id stored in
            // its latest snapshot.
            if (candidate->tags.contains(siteReportTag(reportId)) ||
                jsonValueText(entry->value(QStringLiteral("site_report_id"))).trimmed() == reportId) {
                return *candidate;
            }
        }
    }
    if (weekNumber) {
        for (const ProjectActionItem *candidate : std::as_const(candidates)) {
            // A candidate without a readable week cannot match, since the week sought is known to
            // have a value here.
            if (snapshotWeekNumber(latestProgrammeSnapshotEntry(*candidate)) == weekNumber) {
                return *candidate;
            }
        }
        // With a known week and no fallback allowed, the search ends here, so a snapshot of
        // another week is not returned merely because its date fits.
        if (!allowDateFallbackWithWeek) {
            return std::nullopt;
        }
    }
    const QDateTime local = date.toLocalTime();
    for (const ProjectActionItem *candidate : std::as_const(candidates)) {
        const std::optional<QDateTime> visited = psVisitDate(latestProgrammeSnapshotEntry(*candidate));
        // Without a visit date, the day the record was raised stands in.
        const QDate day = visited ? visited->date() : candidate->raisedAt.calendarDate();
        if (day == local.date()) {
            return *candidate;
        }
    }
    // The last resort takes the newest created candidate dated no later than this day. With a
    // report on 10 May, one visited on 12 May is passed over and one from 8 May qualifies. Here
    // the creation time replaces a missing visit date, not the raised date used above.
    const QDateTime endOfDay = mobileEndOfDay(local);
    for (const ProjectActionItem *candidate : std::as_const(candidates)) {
        const std::optional<QDateTime> visited = psVisitDate(latestProgrammeSnapshotEntry(*candidate));
        const QDateTime when = visited ? *visited : candidate->createdAt.toDateTime();
        if (when <= endOfDay) {
            return *candidate;
        }
    }
    return std::nullopt;
}

// A snapshot held by the report itself wins over all others, with no check of its week or date.
// Otherwise the report's raised time serves as the date of the search.
std::optional<ProjectActionItem> programmeSnapshotSourceForReport(const ProjectActionItem &report,
                                                                  const QList<ProjectActionItem> &records) {
    if (hasProgrammeSnapshot(report)) {
        return report;
    }
    return programmeSnapshotSourceForMeta(records, report.raisedAt.toDateTime(), report.id,
                                          siteReportWeekNumber(report));
}

std::optional<ProjectActionItem> programmeSnapshotSourceForDraftReport(const QList<ProjectActionItem> &records,
                                                                       const QDateTime &visitDate,
                                                                       const QString &reportId,
                                                                       const std::optional<qint64> &weekNumber) {
    // The date steps stay open even when the week is known, so a draft can start from an earlier
    // week's programme.
    return programmeSnapshotSourceForMeta(records, visitDate, reportId, weekNumber, true);
}

// Works on a copy, so the stored entry keeps its old links. Values that are given replace those in
// the entry, and absent ones, or an empty report id, leave what is there. The tasks are carried
// over as they are.
std::optional<QCborMap> linkedProgrammeSnapshotEntry(const std::optional<QCborMap> &entry,
                                                     const std::optional<QString> &siteReportId,
                                                     const std::optional<QDateTime> &visitDate,
                                                     const std::optional<qint64> &weekNumber) {
    if (!entry) {
        return std::nullopt;
    }
    QCborMap linked = *entry;
    if (siteReportId && !siteReportId->isEmpty()) {
        linked.insert(QStringLiteral("site_report_id"), *siteReportId);
    }
    if (weekNumber) {
        linked.insert(QStringLiteral("week_number"), *weekNumber);
    }
    if (visitDate) {
        linked.insert(QStringLiteral("visit_date"), formatIsoText(*visitDate));
    }
    return linked;
}

// Takes the record's latest snapshot and passes it to the overload above. A missing record and a
// record without a snapshot both end in no value.
std::optional<QCborMap> linkedProgrammeSnapshotEntry(const std::optional<ProjectActionItem> &record,
                                                     const std::optional<QString> &siteReportId,
                                                     const std::optional<QDateTime> &visitDate,
                                                     const std::optional<qint64> &weekNumber) {
    return linkedProgrammeSnapshotEntry(record ? latestProgrammeSnapshotEntry(*record) : std::nullopt, siteReportId,
                                        visitDate, weekNumber);
}

} // namespace pellorin::site
