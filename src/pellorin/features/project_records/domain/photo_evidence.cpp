/*
 * Turns a flat list of records into a day-by-day gallery of their inline images. Groups are first
 * collected in input order, then the photos inside each are sorted, and last the groups
 * themselves. photoEvidenceRecords reads one finished group, so its result follows the order set
 * here.
 */
#include "features/project_records/domain/photo_evidence.h"

#include "core/values/count_text.h"
#include "model/records/domain/record_kinds.h"

#include <QSet>

#include <algorithm>

namespace pellorin::project_records {

namespace {

// The day depends on the machine's time zone: 23:30 UTC falls on the next day where local time is
// an hour ahead.
QDate localCreationDay(const ProjectActionItem &record) { return record.createdAt.toDateTime().toLocalTime().date(); }

} // namespace

QList<PhotoEvidenceGroup> photoEvidenceGroups(const QList<ProjectActionItem> &records) {
    QList<PhotoEvidenceGroup> groups;
    for (const ProjectActionItem &record : records) {
        if (records::isSnagDrawingItem(record) || records::isSiteSurveyDrawingItem(record)) {
            continue;
        }
        const QDate day = localCreationDay(record);
        PhotoEvidenceGroup *group = nullptr;
        for (qsizetype index = 0; index < record.photoUrls.size(); ++index) {
            const QString photo = record.photoUrls[index].trimmed();
            if (!photo.startsWith(QLatin1String("data:image/"))) {
                continue;
            }
            // The group is found or made at the first accepted photo, so a record without inline
            // images leaves no empty day. The pointer stays valid for the rest of the record, as
            // the list grows at most once per record.
            if (!group) {
                const auto found =
                    std::find_if(groups.begin(), groups.end(),
                                 [&day](const PhotoEvidenceGroup &candidate) { return candidate.date == day; });
                group = found != groups.end() ? &*found : &groups.emplaceBack(PhotoEvidenceGroup{day, {}});
            }
            group->items.append({record, photo, int(index)});
        }
    }
    for (PhotoEvidenceGroup &group : groups) {
        std::stable_sort(group.items.begin(), group.items.end(),
                         [](const PhotoEvidenceItem &a, const PhotoEvidenceItem &b) {
                             // Two records created at the same instant interleave by position:
                             // first photos of both, then second photos.
                             if (a.record.createdAt != b.record.createdAt) {
                                 return a.record.createdAt < b.record.createdAt;
                             }
                             return a.index < b.index;
                         });
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const PhotoEvidenceGroup &a, const PhotoEvidenceGroup &b) { return a.date > b.date; });
    return groups;
}

QList<ProjectActionItem> photoEvidenceRecords(const PhotoEvidenceGroup &group) {
    QList<ProjectActionItem> out;
    QSet<QString> seen;
    for (const PhotoEvidenceItem &item : group.items) {
        if (!seen.contains(item.record.id)) {
            seen.insert(item.record.id);
            out.append(item.record);
        }
    }
    return out;
}

QString photoCountText(qsizetype count) { return countText(count, QStringLiteral("photo"), QStringLiteral("photos")); }

} // namespace pellorin::project_records
