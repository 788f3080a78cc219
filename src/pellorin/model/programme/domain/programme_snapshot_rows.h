#pragma once

#include "model/programme/domain/programme_task.h"

#include <QCborMap>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin {

// The rows of a programme snapshot: the site programme as it stood when a programme update was
// filed, kept under "tasks" of the snapshot entry of a record's client journal, each row in the
// column form of the programme task rows, so that ProgrammeTask::fromJson reads them back. The
// entry's other keys (its type, time, report, week and visit date) belong to the journal and are
// read where the journal is.

// One row with all 24 keys, null where the task has no value. Each date is written in the form it
// was read in: a plain date as local midnight without zone ("2026-03-04T00:00:00.000"), a local
// date-time with its time, a zoned one in UTC with "Z"; a date set by code as local midnight.
QJsonObject programmeTaskSnapshotJson(const ProgrammeTask &task);
// The entry with the tasks that have an id as its rows, in the given order.
void writeProgrammeSnapshotRows(QCborMap &entry, const QList<ProgrammeTask> &tasks);
// The entry's map rows in stored order (as JSON); none when it holds no list of rows.
std::optional<QList<QJsonObject>> programmeSnapshotRows(const QCborMap &entry);

// What a snapshot row takes from its project where it holds no value of its own.
struct ProgrammeSnapshotRowDefaults {
    QString projectId;
    std::optional<QString> workspaceId; // none: null
};
// Which stored values count as a row's own project, workspace, id and name: any value but null
// (a number as its text), or text only.
enum class ProgrammeSnapshotRowTexts { anyValue, textOnly };

// The row as a task: its own project and workspace, else the defaults; its own id, else ""; its own
// name trimmed, else "Unnamed programme row". Throws RowTypeError for a row of the wrong shape
// (ProgrammeTask::fromJson).
ProgrammeTask programmeTaskFromSnapshotRow(QJsonObject row, const ProgrammeSnapshotRowDefaults &defaults,
                                           ProgrammeSnapshotRowTexts texts);

} // namespace pellorin
