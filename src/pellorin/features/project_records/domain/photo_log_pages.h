#pragma once

#include "model/records/domain/project_action_item.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace pellorin::project_records {

// The photo log's photos, its pages and its notes: which photo goes where, numbered, before any
// of it is drawn.

// One photo placed in the log.
struct PhotoLogPhoto {
    ProjectActionItem record;
    // Its place among the record's photo values, from 1, blank values counted: it picks the note.
    qsizetype photoIndex = 1;
    QString source;
    // Prepared for the page; none when the photo is unavailable (never portrait then).
    std::optional<QByteArray> bytes;
    bool portrait = false;
};

// One photo page: up to four photos of one day (none on the page of an empty log).
struct PhotoLogPage {
    std::optional<QDate> day;
    QList<PhotoLogPhoto> entries;
    int firstNumber = 1; // the number of its first photo in the whole log
    bool continued = false;
    bool portraitLayout = false;
};

// One card of the notes section.
struct PhotoLogNote {
    PhotoLogPhoto entry;
    int number = 1;
    QString note; // never empty
};

// A drawing record: its images are plans, not photos.
bool isPlanDrawingRecord(const ProjectActionItem &record);
// Taller than wide once upright; no bytes, or bytes that do not decode, are not portrait.
bool isPortraitPhoto(const std::optional<QByteArray> &bytes);
// "Project photo record" without a report, else "Week 12 - Site meeting notes - 03/02/2026" (or
// without the week part when the report names no week).
QString photoLogVisitLabel(const std::optional<ProjectActionItem> &report);

// The photos of the records in the given order, drawings left out, blank values skipped (not yet
// prepared).
QList<PhotoLogPhoto> photoLogPhotos(const QList<ProjectActionItem> &records);
// Newest record first; photos created at the same time keep their order.
QList<PhotoLogPhoto> photoLogOrder(QList<PhotoLogPhoto> photos);
// The pages of the ordered photos: by local day of creation, newest day first; a page takes the
// next four photos of its day, or two when any of those four is portrait.
QList<PhotoLogPage> photoLogPages(const QList<PhotoLogPhoto> &ordered);
// The photos of the ordered list that have a note, with their numbers.
QList<PhotoLogNote> photoLogNotes(const QList<PhotoLogPhoto> &ordered);

} // namespace pellorin::project_records
