/*
 * Turns chosen checklist entries into new project records, leaving out those the project already
 * has. The function stores nothing: it compares the entries with the records passed in and returns
 * the ones to create. Repeated imports are recognised through ids derived from project and entry
 * key, with title and category as a second test.
 */
#include "features/project_records/domain/checklist_import.h"

#include "core/values/ids.h"
#include "model/records/domain/record_kinds.h"
#include "model/records/domain/record_references.h"

#include <QCborMap>
#include <QSet>

namespace pellorin::project_records {

namespace { }

// The id is a name-based UUID, so equal input gives an equal id. Project "p1" and key "k7" give
// the name "pellorin:p1:company-action:k7". Changing this text would change the ids, and entries
// imported earlier would no longer be recognised by id.
QString checklistRecordId(const QString &projectId, const QString &entryKey) {
    return uuidV5Url(QStringLiteral("pellorin:") + projectId + QStringLiteral(":company-action:") + entryKey);
}

QList<ProjectActionItem> checklistImportRecords(const QList<ProjectActionItem> &existing,
                                                const QList<ChecklistEntry> &entries, const QString &projectId,
                                                const std::optional<QString> &workspaceId, const Instant &now) {
    QSet<QString> knownIds;
    for (const ProjectActionItem &record : existing) {
        knownIds.insert(record.id);
        for (const QString &id : records::creationIdsOf(record)) {
            knownIds.insert(id);
        }
    }
    // An exact, case-sensitive comparison against the existing records only; records made during
    // this call are caught by id alone.
    const auto sameTitleAndCategory = [&existing](const QString &title, const QString &category) {
        for (const ProjectActionItem &record : existing) {
            if (record.title == title && record.category == category) {
                return true;
            }
        }
        return false;
    };
    QList<ProjectActionItem> created;
    for (const ChecklistEntry &entry : entries) {
        const QString id = checklistRecordId(projectId, entry.key);
        // The default is filled in before the comparison, so an entry without a category matches
        // an existing "Action" record of the same title.
        const QString category = entry.category.value_or(QStringLiteral("Action"));
        if (knownIds.contains(id) || sameTitleAndCategory(entry.title, category)) {
            continue;
        }
        ProjectActionItem record;
        record.id = id;
        record.projectId = projectId;
        record.workspaceId = workspaceId;
        record.title = entry.title;
        record.category = category;
        record.status = QStringLiteral("Open");
        record.priority = QStringLiteral("Amber");
        record.riskAllocation = QStringLiteral("TBC / under review");
        record.ownerType = records::ownerTypeFor(category);
        record.source = QStringLiteral("Company checklist template");
        record.raisedAt = now;
        record.createdAt = now;
        record.updatedAt = now;
        record.delayDaysClaimed = 0;
        record.delayDaysAgreed = 0;
        record.costImpact = QCborValue(qint64(0));
        record.requiresClientResponse = false;
        record.clientStatus = QStringLiteral("Pending");
        if (category == QLatin1String("Site survey")) {
            QCborMap meta;
            meta.insert(QStringLiteral("type"), QStringLiteral("site-survey-meta"));
            meta.insert(QStringLiteral("report_title"), QStringLiteral("Company site survey checklist"));
            // The date is the local day of `now`: 23:30 UTC in a zone one hour ahead gives the
            // following day.
            meta.insert(QStringLiteral("report_date"),
                        now.toUtc().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")));
            record.clientJournal = {meta};
            record.tags = {QStringLiteral("site-survey")};
        }
        // Added at once, so a key that occurs twice in `entries` creates one record.
        knownIds.insert(id);
        created.append(record);
    }
    return created;
}

} // namespace pellorin::project_records
