#pragma once

#include "model/projects/domain/project.h"
#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace pellorin::site {

// The site photo log: one record per photo, grouped by the day each was created; batches of photos
// captured in one session and linked to a site visit; which photos belong to which site report; and
// the edits of one photo's detail sheet. Creation times are compared as microsecond counts, never as
// millisecond date-times: a photo created one microsecond after a report is not that report's.

// One photo of one record: the photo value as held in the record's list and its 1-based position.
struct PhotoLogEntry {
    ProjectActionItem record;
    QString photo;
    int position = 1;
};
// One entry per photo, records in the given order and photos in list order.
QList<PhotoLogEntry> photoLogEntries(const QList<ProjectActionItem> &records);
// The records of the log among those read: photo-bearing records that are not drawings or survey
// items, newest creation first.
QList<ProjectActionItem> photoLogRecords(const QList<ProjectActionItem> &records);

// The clock of a capture session, in microseconds since the epoch.
qint64 photoLogClockMicroseconds();

struct CapturedPhoto {
    QString photo; // a JPEG data address
    QString note;  // trimmed, possibly empty
};
struct PhotoCaptureBatch {
    QString name;
    QList<CapturedPhoto> photos;
};

// The record of the photo at zero-based `index` of a batch of `count` started at `startMicros`: id
// and times from startMicros + index, tags "mobile", "photo-log", the session and the site report.
ProjectActionItem photoLogRecord(const Project &project, const QString &batchName, const CapturedPhoto &photo,
                                 int index, int count, qint64 startMicros, const QString &siteReportId,
                                 const QString &reference);
// The next "PH-" reference among the records held and those already saved in the batch: one more
// than the larger of their number of "PH" references and the highest "PH-" and digits held.
QString nextPhotoReference(const QList<ProjectActionItem> &records);
// "Week " and one more than the highest week in the titles of site reports and photo-log records.
QString suggestPhotoLogName(const QList<ProjectActionItem> &records);
// What a batch linked to the report is called: "Week " and its week number, else its title.
QString photoBatchLabel(const ProjectActionItem &report);
// The name a batch is saved under: the typed name trimmed, else the label.
QString photoBatchName(const QString &typed, const QString &label);
// "Saving 3 photos..."
QString photoBatchSavingMessage(int count);
// "3 photos saved to Week 3." or, when any failed, "1 of 2 photos saved to Week 3. 1 could not be
// uploaded; please try those again."
QString photoBatchResultMessage(int saved, int total, const QString &label);
// The diagnostic line of a failed photo: its number and the error text only.
QString photoSaveFailureLine(int number, const QString &error);

// "1 Photo", "3 Photos"; and the lower-case "1 photo", "3 photos".
QString photoSectionLabel(int count);
QString photoCountText(int count);
// Columns of the photo grid: 1 under 320, else width / 160 held within 2 .. 4.
int photoGridColumns(double width);
// The log reads `limit` records; older ones are offered once that many entries are shown.
inline constexpr int photoLogPageSize = 200;
bool offersOlderPhotos(int entryCount, int limit);

// One day of the log: its local calendar day and its entries, latest creation first.
struct PhotoLogDay {
    QDate day;
    QList<PhotoLogEntry> entries;
    QString key() const { return day.toString(QStringLiteral("yyyy-MM-dd")); }
};
// Days latest first.
QList<PhotoLogDay> photoLogDays(const QList<PhotoLogEntry> &entries);
// "Monday\n14 December 2026".
QString photoDayHeading(const QDate &day);
// The tile's two lines: the title (or "Photo log") and "HH:mm · reference".
QString photoTileTitle(const ProjectActionItem &record);
QString photoTileSubline(const ProjectActionItem &record);
// The local calendar day a time falls on.
QDate localDay(const Instant &at);

// The "Link Photos" option's line: the raised day as "d MMMM yyyy" and " · Week N" when it has one.
QString photoVisitOptionSubline(const ProjectActionItem &report);

// ---- site report groups --------------------------------------------------------------------------

// The ids of the report's last "site-report-photo-snapshot" entry (trimmed, blanks dropped; a value
// that is not a list gives none of them); none when the report has no such entry.
std::optional<QSet<QString>> siteReportPhotoSnapshotIds(const ProjectActionItem &report);
// Whether the record's photos belong to the report: its own "site-report:" tag (the report's id or
// the id it was created under offline); another report's tag rules it out; a report with a snapshot
// holds exactly the ids listed; otherwise an untagged record of the report's day created no later
// than the report and after the latest earlier report of that day.
bool photoBelongsToReport(const ProjectActionItem &record, const ProjectActionItem &report,
                          const QList<ProjectActionItem> &reports);
// The report's entries, earliest creation first.
QList<PhotoLogEntry> photoEntriesForReport(const ProjectActionItem &report, const QList<PhotoLogEntry> &entries,
                                           const QList<ProjectActionItem> &reports);

// One choice of the photo log PDF: a site report's photos or a day's unlinked photos.
struct PhotoReportGroup {
    QString title;
    QString dateLabel;
    QList<PhotoLogEntry> entries;
    std::optional<ProjectActionItem> report;
};
// The entries no report claims, by local day of creation, latest day first, earliest entry first.
QList<PhotoReportGroup> photoDateGroupsWithoutReport(const QList<ProjectActionItem> &reports,
                                                     const QList<PhotoLogEntry> &entries);
// The report groups in the given report order, then the day groups; groups without entries left out.
QList<PhotoReportGroup> photoReportGroups(const QList<ProjectActionItem> &reports, const QList<PhotoLogEntry> &entries);
// "12.03.2026 | 3 photos"
QString photoGroupSubline(const PhotoReportGroup &group);
inline constexpr auto noPhotosLoggedMessage = "No photos have been logged yet.";

// The photo records of the entries, each once, in the order of their first entry.
QList<ProjectActionItem> photoRecordsOfEntries(const QList<PhotoLogEntry> &entries);
// What the PDF builder is given: the site report (when there is one), then the photo records.
QList<ProjectActionItem> photoLogPdfRecords(const std::optional<ProjectActionItem> &report,
                                            const QList<ProjectActionItem> &photoRecords);
// "mill-lane-photo-log.pdf"
QString photoLogPdfFileName(const Project &project);

// ---- one photo's detail --------------------------------------------------------------------------

// Starts with "data:image/" once leading and trailing spaces are gone.
bool isMobileInlineImage(const QString &value);
// The note of the entry's photo (none of the plain text of a note without photo sections).
QString photoDetailNote(const PhotoLogEntry &entry);
// The record with the entry's note set (removed when blank), updated now.
ProjectActionItem photoWithNote(const PhotoLogEntry &entry, const QString &note, const Instant &now);
// The record with the new photo in the entry's place (the first equal photo, else its position)
// and the note; none when the photo is no longer there.
std::optional<ProjectActionItem> photoReplaced(const PhotoLogEntry &entry, const QString &newPhoto, const QString &note,
                                               const Instant &now);
// The record without the entry's photo and its note section (the other sections keep their
// numbers); none when it was the last photo, so the record goes.
std::optional<ProjectActionItem> photoRemoved(const PhotoLogEntry &entry, const Instant &now);

inline constexpr auto photoSaveFailedMessage = "The photo could not be saved. Please try again.";
inline constexpr auto photoDeleteFailedMessage = "Could not delete the photo. Please try again.";
inline constexpr auto photosOpenFailedMessage = "The photos could not be opened. Please try again.";

} // namespace pellorin::site
