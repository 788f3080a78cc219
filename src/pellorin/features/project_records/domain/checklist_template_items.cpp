/*
 * Turns checklist entries into the JSON items of a template and back, keeping the order and number
 * of the list. Both directions spell out the same three keys, so a key renamed in one must be
 * renamed in the other.
 */
#include "features/project_records/domain/checklist_template_items.h"

namespace pellorin::project_records {

QList<QJsonObject> checklistTemplateItems(const QList<ChecklistEntry> &entries) {
    QList<QJsonObject> items;
    for (const ChecklistEntry &entry : entries) {
        items.append(QJsonObject{{QStringLiteral("key"), entry.key},
                                 {QStringLiteral("title"), entry.title},
                                 {QStringLiteral("category"), entry.category.value_or(QString())}});
    }
    return items;
}

QList<ChecklistEntry> checklistEntriesOfTemplateItems(const QList<QJsonObject> &items) {
    QList<ChecklistEntry> entries;
    for (const QJsonObject &item : items) {
        // A missing or null "category" is not a string and gives no category, while "" gives an
        // empty one.
        const QJsonValue category = item.value(QStringLiteral("category"));
        entries.append(
            ChecklistEntry{item.value(QStringLiteral("key")).toString(), item.value(QStringLiteral("title")).toString(),
                           category.isString() ? std::optional<QString>(category.toString()) : std::nullopt});
    }
    return entries;
}

} // namespace pellorin::project_records
