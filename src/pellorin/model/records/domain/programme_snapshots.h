#pragma once

#include "model/programme/domain/programme_snapshot_rows.h"
#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QCborMap>
#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::site {

// A programme snapshot freezes the site programme as it stood when a programme update was filed, so
// a site report, its pack and its programme PDF show the programme of that visit and not the live
// one. It is a "programme_snapshot" entry of a record's client journal; a record may hold several and
// readers take the last. Its rows are written and read by the programme model
// (programme_snapshot_rows.h) in the column form of the programme task rows.

// The entry: "type", "created_at" (local, without offset), the linked report's id, week and visit
// date when known, and the rows.
QCborMap programmeSnapshotJournalEntry(const QDateTime &savedAt, const std::optional<QString> &siteReportId,
                                       const QList<ProgrammeTask> &tasks, const std::optional<QDateTime> &visitDate,
                                       const std::optional<qint64> &weekNumber);
// The rows of a live programme state document that a snapshot or the programme PDF holds: every row
// with an id (sections and milestones too), planned progress as of `asOf` by the document's working
// calendar, sorted by section order (none as 0) then start (none last). Unusable text gives none.
QList<ProgrammeTask> programmeStateSnapshotTasks(const Project &project, const std::optional<QString> &stateJson,
                                                 const QDate &asOf);

// A copy of the record's last snapshot entry ("type" compared trimmed, any case), or none.
std::optional<QCborMap> latestProgrammeSnapshotEntry(const ProjectActionItem &record);
bool hasProgrammeSnapshot(const ProjectActionItem &record);
// "week_number" as a whole number, a rounded number, or read from its text ("7", "Week 07").
std::optional<qint64> snapshotWeekNumber(const std::optional<QCborMap> &entry);
// The rows of the record's last snapshot (rows without an id dropped), in snapshot order; none
// without a record, a snapshot or a list of rows.
QList<ProgrammeTask> programmeTasksFromSnapshot(const Project &project, const std::optional<ProjectActionItem> &record);
// By section order (none as 0), start, end (none as 1 January 9999) and name.
void sortProgrammeSnapshotTasks(QList<ProgrammeTask> &tasks);

// The programme update whose snapshot belongs to a report: of the updates holding one, newest
// created first, the one tagged with the report or naming it; else the newest of the week (none
// when the week matches none, unless `allowDateFallbackWithWeek`); else the newest whose snapshot
// visit (else raising) falls on the date's local day; else the newest not after the end of that day;
// else none.
std::optional<ProjectActionItem> programmeSnapshotSourceForMeta(const QList<ProjectActionItem> &records,
                                                                const QDateTime &date, const QString &siteReportId,
                                                                const std::optional<qint64> &weekNumber,
                                                                bool allowDateFallbackWithWeek = false);
// The report itself when it holds a snapshot, else the update found for its day, id and week.
std::optional<ProjectActionItem> programmeSnapshotSourceForReport(const ProjectActionItem &report,
                                                                  const QList<ProjectActionItem> &records);
// For a report being drafted: the same search, falling back to the day even with a week.
std::optional<ProjectActionItem> programmeSnapshotSourceForDraftReport(const QList<ProjectActionItem> &records,
                                                                       const QDateTime &visitDate,
                                                                       const QString &reportId,
                                                                       const std::optional<qint64> &weekNumber);
// A copy of the record's (or entry's) last snapshot with the report's id (when not empty), week and
// visit date written in when given; none without one.
std::optional<QCborMap> linkedProgrammeSnapshotEntry(const std::optional<ProjectActionItem> &record,
                                                     const std::optional<QString> &siteReportId = std::nullopt,
                                                     const std::optional<QDateTime> &visitDate = std::nullopt,
                                                     const std::optional<qint64> &weekNumber = std::nullopt);
std::optional<QCborMap> linkedProgrammeSnapshotEntry(const std::optional<QCborMap> &entry,
                                                     const std::optional<QString> &siteReportId,
                                                     const std::optional<QDateTime> &visitDate,
                                                     const std::optional<qint64> &weekNumber);

} // namespace pellorin::site
