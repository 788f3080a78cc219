#pragma once

#include "model/records/domain/project_action_item.h"

#include <QList>
#include <QString>

#include <optional>

namespace pellorin::project_records {

// One entry of a company checklist template: a key, a title and a category.
struct ChecklistEntry {
    QString key;
    QString title;
    std::optional<QString> category;
};

// The record id an entry gets in a project: the same every time, so applying a template twice
// creates nothing the second time.
QString checklistRecordId(const QString &projectId, const QString &entryKey);

// The records to create for the chosen entries, in entry order. An entry is skipped when the
// project already holds its id (also as the creation id of a stored record's create tag, since the
// backend gives inserted rows ids of its own) or a record of the same title and category.
QList<ProjectActionItem> checklistImportRecords(const QList<ProjectActionItem> &existing,
                                                const QList<ChecklistEntry> &entries, const QString &projectId,
                                                const std::optional<QString> &workspaceId, const Instant &now);

} // namespace pellorin::project_records
