#pragma once

#include "model/records/domain/project_action_item.h"

#include <QDate>
#include <QList>
#include <QString>

namespace pellorin::project_records {

// One photo of a record as the register's photo gallery shows it.
struct PhotoEvidenceItem {
    ProjectActionItem record;
    QString photo; // the inline image data URL, trimmed
    int index = 0; // its position in the record's photo list
};

// The photos of the records created on one local calendar day.
struct PhotoEvidenceGroup {
    QDate date;
    QList<PhotoEvidenceItem> items;
};

// Every inline photo of the records, grouped by the local day each record was created, newest day
// first; within a day by record creation time, oldest first, then by position. Drawing records of
// snags, projects and site surveys are left out, and so are photos not yet loaded (storage links).
QList<PhotoEvidenceGroup> photoEvidenceGroups(const QList<ProjectActionItem> &records);

// The distinct records of a day's photos, in the order of their first photo.
QList<ProjectActionItem> photoEvidenceRecords(const PhotoEvidenceGroup &group);

// "1 photo", "2 photos".
QString photoCountText(qsizetype count);

} // namespace pellorin::project_records
