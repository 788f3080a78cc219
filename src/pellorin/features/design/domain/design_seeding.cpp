/*
 * Compares design records with a project's register and converts between records and the JSON
 * entries of a company template. Built-in templates are filtered straight against the register,
 * while company entries are first built into records and then filtered. Both paths use the same
 * presence check and differ only in how titles compare. The functions return new lists, leave
 * their inputs as they were and save nothing.
 */
#include "features/design/domain/design_seeding.h"

#include "core/errors/app_error.h"
#include "core/values/ids.h"
#include "core/values/json_value_text.h"
#include "model/records/domain/design_management_templates.h"

#include <QJsonValue>

namespace pellorin::design {

bool isDesignRecordPresent(const DesignRecord &candidate, const QList<DesignRecord> &registerRecords,
                           DesignTitleMatch match) {
    const Qt::CaseSensitivity sensitivity =
        match == DesignTitleMatch::ignoringCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const DesignRecord &record : registerRecords) {
        // The id decides on its own, so a register record that was retitled later still counts as
        // present when the same id is built again.
        if (record.id == candidate.id) {
            return true;
        }
        // The kind has to match as well: a meeting titled "Facade" does not hide a deliverable
        // titled "Facade". With ignoringCase "FACADE" also matches; with exact it does not.
        if (record.kind == candidate.kind && record.title.compare(candidate.title, sensitivity) == 0) {
            return true;
        }
    }
    return false;
}

QList<DesignRecord> suggestedDesignChecklist(const QString &projectId, const QList<DesignRecord> &registerRecords) {
    QList<DesignRecord> candidates;
    for (const DesignRecord &entry : designManagementTemplates(projectId)) {
        if (!isDesignRecordPresent(entry, registerRecords, DesignTitleMatch::ignoringCase)) {
            candidates.append(entry);
        }
    }
    return candidates;
}

QList<QJsonObject> designCompanyTemplateEntries(const QList<DesignRecord> &registerRecords) {
    QList<QJsonObject> entries;
    for (const DesignRecord &record : registerRecords) {
        // A record without a stage still gets the `riba_stage` key, holding an explicit null, so
        // every entry has the same five keys.
        entries.append(QJsonObject{
            {QStringLiteral("key"), record.id},
            {QStringLiteral("title"), record.title},
            {QStringLiteral("kind"), designkind::name(record.kind)},
            {QStringLiteral("package"), record.package},
            {QStringLiteral("riba_stage"),
             record.ribaStage ? QJsonValue(designstage::name(*record.ribaStage)) : QJsonValue(QJsonValue::Null)},
        });
    }
    return entries;
}

DesignRecord designRecordFromCompanyEntry(const QString &projectId, const QJsonObject &entry) {
    const QJsonValue kindValue = entry.value(QStringLiteral("kind"));
    const std::optional<DesignRecordKind> kind =
        kindValue.isString() ? designkind::fromName(kindValue.toString()) : std::nullopt;
    const QJsonValue title = entry.value(QStringLiteral("title"));
    // Only title and kind are required. A package that is absent or not a string simply becomes
    // empty text further down.
    if (!kind || !title.isString()) {
        throw AppError(QStringLiteral("A company template item has no title or no known register."));
    }
    const QJsonValue key = entry.value(QStringLiteral("key"));
    const QString keyText = jsonScalarText(key);
    DesignRecord record;
    // The same project and key give the same id each time, so adding an entry again is caught by
    // the id check even if its title has changed since. The project id in the name keeps the ids
    // of two projects apart.
    record.id = uuidV5Url(QStringLiteral("pellorin:") + projectId + QStringLiteral(":company-design:") + keyText);
    record.projectId = projectId;
    record.kind = *kind;
    record.title = title.toString();
    record.package = entry.value(QStringLiteral("package")).toString();
    record.ribaStage = designstage::fromName(entry.value(QStringLiteral("riba_stage")).toString());
    record.status = DesignRecordStatus::open;
    record.version = 0;
    return record;
}

QList<DesignRecord> designRecordsFromCompanyEntries(const QString &projectId, const QList<QJsonObject> &entries,
                                                    const QList<DesignRecord> &registerRecords) {
    QList<DesignRecord> built;
    for (const QJsonObject &entry : entries) {
        built.append(designRecordFromCompanyEntry(projectId, entry));
    }
    QList<DesignRecord> fresh;
    for (const DesignRecord &record : built) {
        if (!isDesignRecordPresent(record, registerRecords, DesignTitleMatch::exact)) {
            fresh.append(record);
        }
    }
    return fresh;
}

} // namespace pellorin::design
