/*
 * Writes programme tasks as JSON rows into a CBOR snapshot entry and turns such rows back into
 * tasks. Writing runs from programmeTaskSnapshotJson for each task to writeProgrammeSnapshotRows,
 * which converts the whole list to CBOR. Reading takes two steps: programmeSnapshotRows extracts
 * the raw rows, then programmeTaskFromSnapshotRow fills in the identity and name of one row before
 * ProgrammeTask::fromJson parses it.
 */
#include "model/programme/domain/programme_snapshot_rows.h"

#include "model/programme/domain/programme_progress.h"
#include "model/programme/domain/programme_state_values.h"

#include <QCborArray>
#include <QJsonArray>

namespace pellorin {

namespace {

const QLatin1StringView psrRowsKey("tasks");

// A date in the form it was read in: a local time as written, a zoned one in UTC with "Z"; local
// midnight for a plain date, one set by code, or one whose moment no longer falls on its day.
QString psrDayText(const QDate &day, const ProgrammeDateReadFrom &readFrom) {
    // The original moment is used only while it still falls on the task's day. If a start read as
    // 4 March is later set to 6 March, the days differ and local midnight of 6 March is written;
    // without the comparison the old date would come back.
    if (readFrom && readFrom->isValid() && readFrom->calendarDate() == day) {
        return readFrom->toIsoText();
    }
    return programmeStateDateText(day);
}

QJsonValue psrDay(const std::optional<QDate> &day, const ProgrammeDateReadFrom &readFrom) {
    return day ? QJsonValue(psrDayText(*day, readFrom)) : QJsonValue(QJsonValue::Null);
}

// Writes null instead of leaving the key out, so a row has the same keys whatever the task holds.
template<typename T>
QJsonValue psrOptional(const std::optional<T> &value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject programmeTaskSnapshotJson(const ProgrammeTask &task) {
    QJsonArray segments;
    for (const ProgrammeTaskSegment &segment : task.segments) {
        segments.append(QJsonObject{{"start_date", psrDayText(segment.startDate, segment.startReadFrom)},
                                    {"end_date", psrDayText(segment.endDate, segment.endReadFrom)},
                                    {"label", psrOptional(segment.label)}});
    }
    QJsonArray dependencies;
    for (const ProgrammeTaskDependency &link : task.dependencies) {
        dependencies.append(
            QJsonObject{{"predecessor_id", link.predecessorId}, {"type", link.type}, {"lag_days", link.lagDays}});
    }
    // Planned progress and trade are the exceptions to null for no value: they are written as 0
    // and as empty text, so a reader can't tell them from a real 0 or a blank trade.
    return QJsonObject{
        {"id", task.id},
        {"project_id", task.projectId},
        {"workspace_id", psrOptional(task.workspaceId)},
        {"task_name", task.taskName},
        {"task_type", task.taskType},
        {"planned_progress_percentage", task.plannedProgressPercentage.value_or(0)},
        {"summary_section", psrOptional(task.summarySection)},
        {"section_order", psrOptional(task.sectionOrder)},
        {"trade", task.trade.value_or(QString())},
        {"bar_color", psrOptional(task.barColor)},
        {"bar_pattern", psrOptional(task.barPattern)},
        {"start_date", psrDay(task.startDate, task.startReadFrom)},
        {"end_date", psrDay(task.endDate, task.endReadFrom)},
        {"baseline_start_date", psrDay(task.baselineStartDate, task.baselineStartReadFrom)},
        {"baseline_end_date", psrDay(task.baselineEndDate, task.baselineEndReadFrom)},
        {"segments", segments},
        {"predecessor_ids", QJsonArray::fromStringList(task.predecessorIds)},
        {"dependencies", dependencies},
        {"is_critical", task.isCritical},
        {"progress_percentage", task.progressPercentage},
        {"status", task.status},
        {"notes", psrOptional(task.notes)},
        {"created_at", QJsonValue(QJsonValue::Null)},
        {"updated_at", QJsonValue(QJsonValue::Null)},
    };
}

void writeProgrammeSnapshotRows(QCborMap &entry, const QList<ProgrammeTask> &tasks) {
    QJsonArray rows;
    for (const ProgrammeTask &task : tasks) {
        if (!task.id.isEmpty()) {
            rows.append(programmeTaskSnapshotJson(task));
        }
    }
    // Replaces rows already in the entry and leaves its other keys alone.
    entry.insert(QString(psrRowsKey), QCborArray::fromJsonArray(rows));
}

std::optional<QList<QJsonObject>> programmeSnapshotRows(const QCborMap &entry) {
    const QCborValue stored = entry.value(QString(psrRowsKey));
    // A missing key also fails this test. None therefore means no list, while a stored empty list
    // gives an empty result.
    if (!stored.isArray()) {
        return std::nullopt;
    }
    QList<QJsonObject> rows;
    for (const QCborValue &value : stored.toArray()) {
        // Entries that aren't maps are skipped, so an index in the result can be lower than the
        // stored one.
        if (value.isMap()) {
            rows.append(value.toMap().toJsonObject());
        }
    }
    return rows;
}

ProgrammeTask programmeTaskFromSnapshotRow(QJsonObject row, const ProgrammeSnapshotRowDefaults &defaults,
                                           ProgrammeSnapshotRowTexts texts) {
    // Reads from the row being edited, so each key has to be read before its replacement is
    // inserted.
    const auto own = [&row, texts](const char *key) {
        const ProgrammeStateValue value(row.value(QLatin1StringView(key)));
        return texts == ProgrammeSnapshotRowTexts::anyValue ? value.text() : value.writtenText();
    };
    row.insert(QStringLiteral("project_id"), own("project_id").value_or(defaults.projectId));
    const std::optional<QString> workspace = own("workspace_id");
    row.insert(QStringLiteral("workspace_id"), workspace ? QJsonValue(*workspace) : psrOptional(defaults.workspaceId));
    row.insert(QStringLiteral("id"), own("id").value_or(QString()));
    const QString name = own("task_name").value_or(QString()).trimmed();
    // The test comes after trimming, so a name of spaces alone also gets the placeholder.
    row.insert(QStringLiteral("task_name"), name.isEmpty() ? QStringLiteral("Unnamed programme row") : name);
    return ProgrammeTask::fromJson(row);
}

} // namespace pellorin
