#pragma once

#include "features/project_records/domain/checklist_import.h"

#include <QJsonObject>
#include <QList>

namespace pellorin::project_records {

// A register section's entries as the company checklist templates store their items, and back: an
// item holds "key", "title" and "category" (text; empty when the entry has none). An item read back
// has a category only when its "category" is text, so an entry without one comes back with an
// empty category.
QList<QJsonObject> checklistTemplateItems(const QList<ChecklistEntry> &entries);
QList<ChecklistEntry> checklistEntriesOfTemplateItems(const QList<QJsonObject> &items);

} // namespace pellorin::project_records
