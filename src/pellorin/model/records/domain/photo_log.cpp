/*
 * Builds the records of photos taken on site, spreads records into one entry per photo, arranges
 * the entries by day or by site report, and prepares edits to single photos. An entry carries a
 * copy of its record, the photo text and the photo's position counted from 1, and that position
 * links the photo to its section of the evidence note. photoBelongsToReport is the one rule on
 * which photos a report owns, and every report grouping goes through it. The edit functions return
 * changed copies and save nothing.
 */
#include "model/records/domain/photo_log.h"

#include "core/values/date_forms.h"
#include "core/values/json_value_text.h"
#include "model/records/domain/record_annotations.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"
#include "model/records/domain/record_text.h"
#include "model/records/domain/site_pdf_names.h"
#include "model/records/domain/site_reports.h"

#include <QCborArray>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <map>

namespace pellorin::site {

namespace {

// True for a tag to any report, not one in particular; photoBelongsToReport uses it to keep
// records tagged elsewhere out of its guesses by time.
bool hasAnyReportTag(const ProjectActionItem &record) {
    return std::any_of(record.tags.cbegin(), record.tags.cend(),
                       [](const QString &tag) { return tag.startsWith(QLatin1String("site-report:")); });
}

QString countedNoun(int count, const QString &one) {
    return QString::number(count) + QLatin1Char(' ') + one + (count == 1 ? QString() : QStringLiteral("s"));
}

// Photos of one record share its creation time. The stable sort keeps them in position order in
// both directions, so photo 1 stays ahead of photo 2 even with the latest first.
void sortByCreation(QList<PhotoLogEntry> &entries, bool latestFirst) {
    std::stable_sort(entries.begin(), entries.end(), [latestFirst](const PhotoLogEntry &a, const PhotoLogEntry &b) {
        return latestFirst ? a.record.createdAt > b.record.createdAt : a.record.createdAt < b.record.createdAt;
    });
}

// A fixed locale, so day and month names are English whatever language the machine is set to.
const QLocale &ukLocale() {
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

} // namespace

QList<PhotoLogEntry> photoLogEntries(const QList<ProjectActionItem> &records) {
    QList<PhotoLogEntry> entries;
    for (const ProjectActionItem &record : records) {
        for (qsizetype index = 0; index < record.photoUrls.size(); ++index) {
            // The position starts at 1 while the list index starts at 0. A record without photos
            // adds no entry.
            entries.append(PhotoLogEntry{record, record.photoUrls[index], int(index + 1)});
        }
    }
    return entries;
}

QList<ProjectActionItem> photoLogRecords(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> kept;
    for (const ProjectActionItem &record : records) {
        if (records::isPhotoLogItem(record)) {
            kept.append(record);
        }
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt > b.createdAt; });
    return kept;
}

qint64 photoLogClockMicroseconds() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

ProjectActionItem photoLogRecord(const Project &project, const QString &batchName, const CapturedPhoto &photo,
                                 int index, int count, qint64 startMicros, const QString &siteReportId,
                                 const QString &reference) {
    // Each photo of a batch gets its own microsecond, which keeps ids distinct and lets a sort by
    // creation restore the batch order: a start of 1000 with three photos gives 1000, 1001 and
    // 1002. The index therefore counts from 0 and must not repeat within a batch.
    const qint64 t = startMicros + index;
    const Instant at = Instant::fromUtcMicroseconds(t);
    ProjectActionItem record;
    record.id = QStringLiteral("mobile-photo-log-") + QString::number(t);
    record.projectId = project.id;
    record.workspaceId = project.workspaceId;
    record.reference = reference;
    record.source = QStringLiteral("Mobile photo log");
    record.category = QStringLiteral("Photo evidence");
    record.title = batchName;
    record.details = count == 1 ? QStringLiteral("Site photo logged.")
                                : QStringLiteral("Site photo %1 of %2 logged.").arg(index + 1).arg(count);
    record.ownerType = QStringLiteral("Contractor");
    // The site manager is preferred and the project manager is the fallback. The one name then
    // fills owner, company and raised by alike.
    const std::optional<QString> owner =
        records::text(project.siteManagerName) ? records::text(project.siteManagerName) : project.projectManagerName;
    record.ownerName = owner;
    record.ownerCompany = owner;
    record.raisedBy = owner;
    record.raisedAt = at;
    record.status = QStringLiteral("Closed");
    record.priority = QStringLiteral("Green");
    record.riskAllocation = QStringLiteral("No immediate risk");
    record.costImpact = QCborValue(qint64(0));
    record.requiresClientResponse = false;
    const QString note = photo.note.trimmed();
    if (!note.isEmpty()) {
        // The note is filed under photo 1 because each record made here holds exactly one photo,
        // whatever its place in the batch.
        record.evidenceNote = setPhotoNoteForIndex(std::nullopt, 1, note);
    }
    record.photoUrls = {photo.photo};
    record.clientStatus = QStringLiteral("Pending");
    // The session tag uses the batch's start, not this photo's own time, so all photos of one
    // batch share it. The report tag ties the record to its visit.
    record.tags = {QStringLiteral("mobile"), QStringLiteral("photo-log"),
                   QStringLiteral("photo-session:") + QString::number(startMicros), siteReportTag(siteReportId)};
    record.createdAt = at;
    record.updatedAt = at;
    return record;
}

QString nextPhotoReference(const QList<ProjectActionItem> &records) {
    return records::nextReferenceForPrefix(records, QStringLiteral("PH"));
}

QString suggestPhotoLogName(const QList<ProjectActionItem> &records) {
    qint64 highest = 0;
    for (const ProjectActionItem &record : records) {
        // Only the titles of site reports and photo logs count: with "Week 11" and "Week 12"
        // present the suggestion is "Week 13", and with no week found it is "Week 1".
        if (records::isSiteReportItem(record) || records::hasTag(record, QStringLiteral("photo-log"))) {
            highest = std::max(highest, weekNumberFromText(record.title).value_or(0));
        }
    }
    return QStringLiteral("Week ") + QString::number(highest + 1);
}

QString photoBatchLabel(const ProjectActionItem &report) {
    const std::optional<qint64> week = siteReportWeekNumber(report);
    // Falls back to the report's title when no week number is found.
    return week ? QStringLiteral("Week ") + QString::number(*week) : report.title;
}

QString photoBatchName(const QString &typed, const QString &label) {
    const QString name = typed.trimmed();
    return name.isEmpty() ? label : name;
}

QString photoBatchSavingMessage(int count) {
    return QStringLiteral("Saving ") + countedNoun(count, QStringLiteral("photo")) + QStringLiteral("...");
}

QString photoBatchResultMessage(int saved, int total, const QString &label) {
    // With 3 of 5 saved, 2 failed and the longer message is used; when all are saved the short one
    // is.
    const int failed = total - saved;
    if (failed > 0) {
        return QStringLiteral("%1 of %2 photos saved to %3. %4 could not be uploaded; please try those again.")
            .arg(saved)
            .arg(total)
            .arg(label)
            .arg(failed);
    }
    return countedNoun(saved, QStringLiteral("photo")) + QStringLiteral(" saved to ") + label + QLatin1Char('.');
}

QString photoSaveFailureLine(int number, const QString &error) {
    return QStringLiteral("Mobile photo log image ") + QString::number(number) + QStringLiteral(" failed to save: ") +
           error;
}

QString photoSectionLabel(int count) { return countedNoun(count, QStringLiteral("Photo")); }

QString photoCountText(int count) { return countedNoun(count, QStringLiteral("photo")); }

int photoGridColumns(double width) {
    // Below 320 there is one column. From there each column takes 160, held between 2 and 4: a
    // width of 480 gives 3 and a width of 1000 would give 6 but is cut to 4.
    if (width < 320) {
        return 1;
    }
    return std::clamp(int(width / 160), 2, 4);
}

// A list that exactly fills the limit cannot be told from one that was cut off, so older photos
// are offered then as well.
bool offersOlderPhotos(int entryCount, int limit) { return entryCount >= limit; }

QDate localDay(const Instant &at) { return at.toUtc().toLocalTime().date(); }

QList<PhotoLogDay> photoLogDays(const QList<PhotoLogEntry> &entries) {
    // The reversed order puts the newest day first when the map is walked.
    std::map<QDate, QList<PhotoLogEntry>, std::greater<QDate>> byDay;
    for (const PhotoLogEntry &entry : entries) {
        byDay[localDay(entry.record.createdAt)].append(entry);
    }
    QList<PhotoLogDay> days;
    for (auto &[day, dayEntries] : byDay) {
        sortByCreation(dayEntries, true);
        days.append(PhotoLogDay{day, dayEntries});
    }
    return days;
}

// The weekday stands on a line of its own, as in "Tuesday" above "3 February 2026".
QString photoDayHeading(const QDate &day) { return ukLocale().toString(day, QStringLiteral("dddd\nd MMMM yyyy")); }

QString photoTileTitle(const ProjectActionItem &record) {
    const QString title = record.title.trimmed();
    return title.isEmpty() ? QStringLiteral("Photo log") : title;
}

QString photoTileSubline(const ProjectActionItem &record) {
    return record.createdAt.toUtc().toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral(" · ") +
           record.displayReference();
}

QString photoVisitOptionSubline(const ProjectActionItem &report) {
    QString line = ukLocale().toString(report.raisedAt.calendarDate(), QStringLiteral("d MMMM yyyy"));
    if (const std::optional<qint64> week = siteReportWeekNumber(report)) {
        line += QStringLiteral(" · Week ") + QString::number(*week);
    }
    return line;
}

std::optional<QSet<QString>> siteReportPhotoSnapshotIds(const ProjectActionItem &report) {
    // The journal is read from its end, so the last snapshot entry wins and earlier ones are
    // ignored.
    for (auto entry = report.clientJournal.crbegin(); entry != report.clientJournal.crend(); ++entry) {
        if (jsonValueText(entry->value(QStringLiteral("type"))) != QLatin1String("site-report-photo-snapshot")) {
            continue;
        }
        QSet<QString> ids;
        const QCborValue listed = entry->value(QStringLiteral("photo_record_ids"));
        if (listed.isArray()) {
            for (const QCborValue &item : listed.toArray()) {
                const QString id = jsonValueText(item).trimmed();
                if (!id.isEmpty()) {
                    ids.insert(id);
                }
            }
        }
        // A snapshot without usable ids returns an empty set, which is not the same as none: the
        // report then owns no untagged photos, whereas none lets photoBelongsToReport fall back to
        // days and times.
        return ids;
    }
    return std::nullopt;
}

// Decides from the strongest evidence down: a link to this report, a tag to some other report, the
// report's own snapshot, and only then the day and creation time. Each step settles the matter
// when it applies, so reordering them would let a guess by time override an explicit link.
bool photoBelongsToReport(const ProjectActionItem &record, const ProjectActionItem &report,
                          const QList<ProjectActionItem> &reports) {
    if (isLinkedToReport(record, report)) {
        return true;
    }
    if (hasAnyReportTag(record)) {
        return false;
    }
    if (const std::optional<QSet<QString>> snapshot = siteReportPhotoSnapshotIds(report)) {
        return snapshot->contains(record.id);
    }
    const QDate reportDay = localDay(report.raisedAt);
    // The record stays in if either its raised or its created day matches the day the report was
    // raised.
    if (localDay(record.raisedAt) != reportDay && localDay(record.createdAt) != reportDay) {
        return false;
    }
    // Microsecond counts: a record created at the report's very instant belongs, one a microsecond
    // later does not.
    const qint64 created = record.createdAt.utcMicroseconds();
    const qint64 reportCreated = report.createdAt.utcMicroseconds();
    if (created > reportCreated) {
        return false;
    }
    // Looks for the nearest report before this one on the same day. A photo belongs after that
    // report and up to this one: with reports created at 10:00 and 15:00, a photo from 12:00 goes
    // to the second, one from exactly 10:00 to the first, and one from 15:01 to neither.
    std::optional<qint64> earlier;
    for (const ProjectActionItem &other : reports) {
        const qint64 otherCreated = other.createdAt.utcMicroseconds();
        if (other.id != report.id && localDay(other.raisedAt) == reportDay && otherCreated < reportCreated &&
            (!earlier || otherCreated > *earlier)) {
            earlier = otherCreated;
        }
    }
    return !earlier || created > *earlier;
}

QList<PhotoLogEntry> photoEntriesForReport(const ProjectActionItem &report, const QList<PhotoLogEntry> &entries,
                                           const QList<ProjectActionItem> &reports) {
    QList<PhotoLogEntry> belonging;
    for (const PhotoLogEntry &entry : entries) {
        if (photoBelongsToReport(entry.record, report, reports)) {
            belonging.append(entry);
        }
    }
    // Oldest first here, unlike the day view in photoLogDays, which shows the latest first.
    sortByCreation(belonging, false);
    return belonging;
}

QList<PhotoReportGroup> photoDateGroupsWithoutReport(const QList<ProjectActionItem> &reports,
                                                     const QList<PhotoLogEntry> &entries) {
    std::map<QDate, QList<PhotoLogEntry>, std::greater<QDate>> byDay;
    for (const PhotoLogEntry &entry : entries) {
        // A photo counts as claimed once any report owns it. The ownership test may itself walk
        // all reports, so the work grows quickly with their number.
        const bool claimed = std::any_of(reports.cbegin(), reports.cend(), [&](const ProjectActionItem &report) {
            return photoBelongsToReport(entry.record, report, reports);
        });
        if (!claimed) {
            byDay[localDay(entry.record.createdAt)].append(entry);
        }
    }
    QList<PhotoReportGroup> groups;
    for (auto &[day, dayEntries] : byDay) {
        sortByCreation(dayEntries, false);
        groups.append(PhotoReportGroup{QStringLiteral("Photo log - ") + formatDateDotted(day),
                                       QStringLiteral("Photos not linked to a site visit report"), dayEntries,
                                       std::nullopt});
    }
    return groups;
}

// Reports keep the order they are given in, and those without photos are left out. Each report is
// tested on its own, so a record linked to two reports appears under both.
QList<PhotoReportGroup> photoReportGroups(const QList<ProjectActionItem> &reports,
                                          const QList<PhotoLogEntry> &entries) {
    QList<PhotoReportGroup> groups;
    for (const ProjectActionItem &report : reports) {
        QList<PhotoLogEntry> belonging = photoEntriesForReport(report, entries, reports);
        if (!belonging.isEmpty()) {
            groups.append(PhotoReportGroup{report.title, formatDateDotted(report.raisedAt.calendarDate()),
                                           std::move(belonging), report});
        }
    }
    // Comes last, so photos that no report owns follow the report groups, newest day first.
    groups.append(photoDateGroupsWithoutReport(reports, entries));
    return groups;
}

QString photoGroupSubline(const PhotoReportGroup &group) {
    return group.dateLabel + QStringLiteral(" | ") + photoCountText(int(group.entries.size()));
}

QList<ProjectActionItem> photoRecordsOfEntries(const QList<PhotoLogEntry> &entries) {
    QList<ProjectActionItem> records;
    QSet<QString> seen;
    for (const PhotoLogEntry &entry : entries) {
        // A record with several photos has several entries; it is taken once, at its first
        // appearance.
        if (!seen.contains(entry.record.id)) {
            seen.insert(entry.record.id);
            records.append(entry.record);
        }
    }
    return records;
}

QList<ProjectActionItem> photoLogPdfRecords(const std::optional<ProjectActionItem> &report,
                                            const QList<ProjectActionItem> &photoRecords) {
    QList<ProjectActionItem> handed;
    if (report) {
        // The report, when there is one, leads the list and the photo records follow in their
        // given order.
        handed.append(*report);
    }
    handed.append(photoRecords);
    return handed;
}

QString photoLogPdfFileName(const Project &project) {
    return sitePdfSlug(project.projectName) + QStringLiteral("-photo-log.pdf");
}

bool isMobileInlineImage(const QString &value) { return value.trimmed().startsWith(QLatin1String("data:image/")); }

QString photoDetailNote(const PhotoLogEntry &entry) {
    return photoNoteForIndex(entry.record.evidenceNote, entry.position, false);
}

// Only the section for this photo's position is set, on an edited copy; the entry itself does not
// change.
ProjectActionItem photoWithNote(const PhotoLogEntry &entry, const QString &note, const Instant &now) {
    ProjectActionItem record = entry.record.editedCopy();
    record.evidenceNote = setPhotoNoteForIndex(record.evidenceNote, entry.position, note);
    record.updatedAt = now;
    return record;
}

std::optional<ProjectActionItem> photoReplaced(const PhotoLogEntry &entry, const QString &newPhoto, const QString &note,
                                               const Instant &now) {
    QStringList photos = entry.record.photoUrls;
    // The photo is looked up by its text first. If it is not found, its position is used when it
    // lies within the list: position 2 means index 1. When neither works there is nothing to
    // replace and none is returned.
    qsizetype target = photos.indexOf(entry.photo);
    if (target < 0 && entry.position >= 1 && entry.position <= photos.size()) {
        target = entry.position - 1;
    }
    if (target < 0) {
        return std::nullopt;
    }
    photos[target] = newPhoto;
    ProjectActionItem record = photoWithNote(entry, note, now);
    // Set last because photoWithNote starts again from the entry's record, which still holds the
    // old photo.
    record.photoUrls = photos;
    return record;
}

std::optional<ProjectActionItem> photoRemoved(const PhotoLogEntry &entry, const Instant &now) {
    QStringList photos = entry.record.photoUrls;
    // Takes out only the first equal photo, so a picture stored twice in the record keeps its
    // other copy.
    photos.removeOne(entry.photo);
    // None means that no photo would be left, so the caller has to decide what becomes of the
    // record itself.
    if (photos.isEmpty()) {
        return std::nullopt;
    }
    ProjectActionItem record = entry.record.editedCopy();
    record.photoUrls = photos;
    // The photo's note section goes with it, so its text is not left behind for a photo that has
    // been removed.
    record.evidenceNote = removePhotoNoteForIndex(record.evidenceNote, entry.position);
    record.updatedAt = now;
    return record;
}

} // namespace pellorin::site
