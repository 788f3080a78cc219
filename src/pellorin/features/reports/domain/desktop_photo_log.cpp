/*
 * Picks the photo-log records out of a mixed list of action items, spreads them into one entry per
 * photo, and can fold such entries back into distinct records. The path runs from the record test,
 * through a sort by creation time, to the per-photo expansion. An entry carries its whole record,
 * so folding back needs no lookup in the original list.
 */
#include "features/reports/domain/desktop_photo_log.h"

#include <QSet>

#include <algorithm>

namespace pellorin::reports::desktop_photo_log {

namespace {

QString photoLogWord(const QString &text) { return text.trimmed().toLower(); }

bool hasPhotoLogTag(const ProjectActionItem &record, std::initializer_list<const char *> tags) {
    for (const QString &tag : record.tags) {
        const QString word = photoLogWord(tag);
        for (const char *wanted : tags) {
            if (word == QLatin1String(wanted)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// The drawing test comes first and wins: a record tagged both "photo-log" and "snag-drawing" is
// left out, whatever photos it holds.
bool isPhotoLogRecord(const ProjectActionItem &record) {
    const QString category = photoLogWord(record.category);
    if (category == QLatin1String("site survey drawing") || category == QLatin1String("project drawing") ||
        category == QLatin1String("snag drawing") ||
        hasPhotoLogTag(record, {"site-survey-drawing", "project-drawing", "snag-drawing"})) {
        return false;
    }
    if (record.photoUrls.isEmpty()) {
        return false;
    }
    return category == QLatin1String("photo evidence") || hasPhotoLogTag(record, {"photo-log", "programme-update"});
}

QList<DesktopPhotoLogEntry> entries(const QList<ProjectActionItem> &records) {
    QList<ProjectActionItem> photoRecords;
    for (const ProjectActionItem &record : records) {
        if (isPhotoLogRecord(record)) {
            photoRecords << record;
        }
    }
    // Sorting happens before the expansion, so the photos of one record stay next to each other.
    std::stable_sort(photoRecords.begin(), photoRecords.end(),
                     [](const ProjectActionItem &a, const ProjectActionItem &b) { return a.createdAt < b.createdAt; });
    QList<DesktopPhotoLogEntry> result;
    for (const ProjectActionItem &record : std::as_const(photoRecords)) {
        for (const QString &photo : record.photoUrls) {
            result << DesktopPhotoLogEntry{record, photo};
        }
    }
    return result;
}

QList<ProjectActionItem> recordsOf(const QList<DesktopPhotoLogEntry> &entries) {
    QSet<QString> seen;
    QList<ProjectActionItem> records;
    for (const DesktopPhotoLogEntry &entry : entries) {
        // Records are told apart by id alone; of two with the same id, the first one met is kept.
        if (!seen.contains(entry.record.id)) {
            seen.insert(entry.record.id);
            records << entry.record;
        }
    }
    return records;
}

} // namespace pellorin::reports::desktop_photo_log
