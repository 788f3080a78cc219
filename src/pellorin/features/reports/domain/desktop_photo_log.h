#pragma once

#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

// The desktop reports' photo log: which records' photos belong to it, one entry per photo. The site
// app's own photo rule is another.
namespace pellorin::reports {

// One photo of one photo-log record: the record and one element of its photo list.
struct DesktopPhotoLogEntry {
    ProjectActionItem record;
    QString photo;
};

namespace desktop_photo_log {

// Not a drawing (by category or tag), holding photos, and photo evidence by category or a photo-log
// or programme-update record by tag. Categories and tags are compared trimmed and lower-cased.
bool isPhotoLogRecord(const ProjectActionItem &record);
// The photo-log records by creation time, oldest first (ties keep their order), one entry per photo
// in list order, each photo as stored (blanks included).
QList<DesktopPhotoLogEntry> entries(const QList<ProjectActionItem> &records);
// The records of `entries`, each once, in the entries' order.
QList<ProjectActionItem> recordsOf(const QList<DesktopPhotoLogEntry> &entries);

} // namespace desktop_photo_log
} // namespace pellorin::reports
