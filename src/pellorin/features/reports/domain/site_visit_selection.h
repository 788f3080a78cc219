#pragma once

#include "model/programme/domain/programme_task.h"
#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"
#include "features/reports/domain/desktop_photo_log.h"

#include <QCborMap>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the desktop reports take as one site visit's content: its week number, its own records, the
// open items carried forward to it, its photos and the programme snapshot saved for it. The site
// visit history, the visit notes PDF and the visit report pack all pick by these rules, so a visit
// gives the same content wherever it is opened. The site app keeps rules of its own that differ on
// purpose (a wider site report test, the reference before the details); do not merge the two.
//
// Days are local calendar days; the end of a day is 23:59:59.999 on it.
namespace pellorin::reports::site_visit_selection {

// "site-report:" and the visit's id: the tag its notes and photos carry.
QString linkTag(const ProjectActionItem &visit);

// A week ("week 12", any letter case) or else a site-note number ("SN-007", "SN7") in the text;
// none for a blank text. "Weekly 5" is no week.
std::optional<int> weekNumberFromText(const QString &text);
// The title's number, else the reference's, else the details'.
std::optional<int> weekNumber(const ProjectActionItem &record);

// A site report as the desktop sees it: tag "site-report"; tag "mobile" with a source holding
// "site"; category "site meeting report"; or source "mobile site meeting report" (all normalised).
bool isSiteReport(const ProjectActionItem &record);

// The ids of the visit's last "site-report-photo-snapshot" journal entry (trimmed, blanks dropped);
// none without such an entry, an empty set when its ids are not a list.
std::optional<QSet<QString>> photoSnapshotIds(const ProjectActionItem &visit);
// The visit's photos among `entries`: its link tag keeps, another visit's link tag drops, a photo
// snapshot decides by id, and otherwise the day and creation times do. Oldest record first.
QList<DesktopPhotoLogEntry> photoEntriesForVisit(const ProjectActionItem &visit,
                                                 const QList<DesktopPhotoLogEntry> &entries,
                                                 const QList<ProjectActionItem> &records);
// The records of the visit's photo entries as the photo log takes them: the visit followed by each
// entry's record (repeated once per photo), and the distinct records to print.
struct VisitPhotoLogRecords {
    QList<ProjectActionItem> all;
    QList<ProjectActionItem> printed;
};
VisitPhotoLogRecords photoLogRecordsForVisit(const ProjectActionItem &visit,
                                             const QList<DesktopPhotoLogEntry> &visitEntries);

// The records tagged with the visit's link tag, without automatic programme history, oldest first.
QList<ProjectActionItem> visitItems(const QList<ProjectActionItem> &records, const ProjectActionItem &visit);
// Open actions, RFIs, variations, early warnings and H&S items (category lower-cased, not trimmed)
// raised on or before the visit's day that are neither the visit's, a site report nor a photo-log
// record; by due date (creation time without one), oldest first.
QList<ProjectActionItem> carriedForwardItems(const QList<ProjectActionItem> &records, const ProjectActionItem &visit);

// Programme snapshots in a record's journal: an entry whose trimmed, lower-cased type is
// "programme_snapshot"; the latest is the last in journal order.
bool hasProgrammeSnapshot(const ProjectActionItem &record);
std::optional<QCborMap> latestProgrammeSnapshot(const ProjectActionItem &record);
// The entry's "week_number": an integer, a rounded number, a number text or a week text.
std::optional<int> snapshotWeekNumber(const QCborMap &entry);

// The record whose snapshot belongs to the visit: the visit itself when it holds one, else the
// search below with its raised time, id and week number.
std::optional<ProjectActionItem> programmeSnapshotSource(const ProjectActionItem &visit,
                                                         const QList<ProjectActionItem> &records);
// Among the programme updates holding a snapshot, newest first: one linked to the visit id (tag or
// the snapshot's site report id); else, with a week number, the one of that week only; else one of
// the visit's day, then the newest not after that day's end.
std::optional<ProjectActionItem> programmeSnapshotSourceFor(const QList<ProjectActionItem> &records,
                                                            const QDateTime &visitTime, const QString &visitId,
                                                            std::optional<int> week);
// The snapshot's programme rows with ids, unnamed rows named, the project's ids filled in, sorted by
// section, start, finish and name; empty without a source or rows.
QList<ProgrammeTask> programmeTasksFromSnapshot(const Project &project, const std::optional<ProjectActionItem> &source);

// A visit's history title: "Week 12 - " and the title without its own week label when it has a
// week number, else the title as stored.
QString historyTitle(const ProjectActionItem &visit);
// The title trimmed, without a leading "week 12 -" in any case and spacing; "Site visit" when blank.
QString titleWithoutWeek(const ProjectActionItem &visit);

// Whether the site visit history lists the record: a site report of the project holding a
// programme snapshot in its own journal, or one another record of the project is tagged with.
bool isHistoryEntry(const ProjectActionItem &record, const QList<ProjectActionItem> &projectRecords);
// Whether `a` is listed before `b`: the higher week first, a week before none, then the later
// raised time, then the later creation time.
bool listedBefore(const ProjectActionItem &a, const ProjectActionItem &b);

// One row of the site visit history: the visit, its title and what it holds.
struct HistoryRow {
    ProjectActionItem visit;
    QString title;
    bool hasSnapshotSource = false;
    qsizetype notes = 0;
    qsizetype photos = 0;
    qsizetype carried = 0;
};
// The listed visits of the project among `records`, in listing order, with their counts.
QList<HistoryRow> historyRows(const QString &projectId, const QList<ProjectActionItem> &records);

// The local calendar day of a record time.
QDate localDay(const Instant &instant);

} // namespace pellorin::reports::site_visit_selection
